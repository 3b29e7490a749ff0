/*
 * Implements the object model and the string lists. A TComponent owns the components created on it
 * and frees them newest first when destroyed. It also keeps a two-way free-notification list so
 * either side can unhook the other. TStrings builds most list operations on a few abstract ones
 * (Count, Get, Insert, Delete, Clear) plus optional object slots. TStringList stores items in a
 * vector, keeps them ordered when sorted, and raises OnChanging and OnChange around each change
 * unless an update batch is open.
 */
#include "platform/core/Classes.h"

#include "platform/streaming/Filer.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cctype>

TClass TObject::StaticClass()
{
    // Built once, on the first call, and then returned by address.
    static const TClassRef Ref = TClassRef::Make<TObject, void>("TObject");
    return &Ref;
}

TClass TObject::ClassType() const
{
    return StaticClass();
}

void TPersistent::Assign(TPersistent* Source)
{
    // The base version always raises; overrides handle the sources they know and fall back here
    // for the rest.
    throw EConvertError("Cannot assign a " + std::string(Source ? "object" : "nil") +
                        " to this object");
}

TComponent::TComponent(TComponent* AOwner)
{
    // Joining the owner goes through InsertComponent, so the owner sees opInsert.
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Set first, so the components notified below already see Destroying() as true.
    FState << csDestroying;
    // Tell everyone who asked, then forget them; a component being told may
    // remove itself from the list, so work on a copy.
    const auto notifies = FFreeNotifies;
    FFreeNotifies.clear();
    for (TComponent* c : notifies) {
        c->Notification(this, opRemove);
        // Dropping this from the other side's list keeps that component from notifying a freed one
        // later.
        auto& back = c->FFreeNotifies;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
    }
    // Free what this component owns, newest first.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        FComponents.pop_back();
        // Clearing FOwner first stops the child's own destructor from calling RemoveComponent on
        // this.
        c->FOwner = nullptr;
        delete c;
    }
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& Value)
{
    FName = Value;
}

TComponent* TComponent::FindComponent(const std::string& AName) const
{
    // An empty name never matches, so unnamed components cannot be found.
    if (AName.empty())
        return nullptr;
    for (TComponent* c : FComponents) {
        const std::string& n = c->Name();
        // Compares bytes case-insensitively with tolower and returns the first match in ownership
        // order.
        if (n.size() == AName.size() &&
            std::equal(n.begin(), n.end(), AName.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return c;
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent)
{
    // A component moved between owners leaves the old one first, and the old owner gets opRemove.
    if (AComponent->FOwner)
        AComponent->FOwner->RemoveComponent(AComponent);
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
    // A component this one does not own is ignored.
    if (it == FComponents.end())
        return;
    FComponents.erase(it);
    AComponent->FOwner = nullptr;
    Notification(AComponent, opRemove);
}

void TComponent::FreeNotification(TComponent* AComponent)
{
    // Null and self are ignored, and neither list gets duplicates.
    if (!AComponent || AComponent == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    // Both directions, so that whichever goes first unhooks the other.
    if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
        AComponent->FFreeNotifies.end())
        AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent)
{
    if (!AComponent)
        return;
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent),
                        FFreeNotifies.end());
    auto& back = AComponent->FFreeNotifies;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::Notification(TComponent*, TOperation)
{
}

void TComponent::SetDesigning(bool Value)
{
    if (Value)
        FState << csDesigning;
    else
        FState >> csDesigning;
    // Passes the same flag down through every owned component, recursively.
    for (TComponent* C : FComponents)
        C->SetDesigning(Value);
}

void TComponent::SetSubComponent(bool Value)
{
    if (Value)
        FState << csSubComponent;
    else
        FState >> csSubComponent;
}

void TComponent::GetChildren(const TGetChildProc& Proc, TComponent*)
{
    // The Root argument is not used by this default.
    for (TComponent* C : FComponents)
        if (!C->FState.Contains(csSubComponent) && !C->HasParent())
            Proc(C);
}

TComponent* TComponent::GetChildOwner()
{
    return this;
}

void TComponent::ReadState(TReader* Reader)
{
    Reader->ReadData(this);
}

void TComponent::Loaded()
{
    FState >> csLoading;
}

void TComponent::Publish(TPublisher<TComponent>& P)
{
    P.Integer("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

// ================================================================ TStrings

namespace {
int compareNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Bytes are compared after tolower; the first difference decides. For "abc" against "ABD",
        // 'c' minus 'd' gives -1. On equal prefixes the shorter string sorts first, so "ab" is
        // less than "abc".
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x - y;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
}  // namespace

void TStrings::CheckIndex(int Index, int Limit) const
{
    // Limit is exclusive; inserts pass Count()+1 so that appending at Count is allowed.
    if (Index < 0 || Index >= Limit)
        throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TStrings::Put(int Index, const std::string& S)
{
    // The object is read before Delete drops it, then reinserted with the new string at the same
    // index.
    TObject* o = GetObject(Index);
    const TUpdateGuard<TStrings> Batch(*this);
    Delete(Index);
    InsertObject(Index, S, o);
}

TObject* TStrings::GetObject(int) const
{
    // Lists without object slots return nullptr and ignore PutObject.
    return nullptr;
}

void TStrings::PutObject(int, TObject*)
{
}

void TStrings::InsertObject(int Index, const std::string& S, TObject* AObject)
{
    Insert(Index, S);
    PutObject(Index, AObject);
}

int TStrings::Add(const std::string& S)
{
    // Inserts at Count, so the returned index is the old count.
    const int i = Count();
    Insert(i, S);
    return i;
}

int TStrings::AddObject(const std::string& S, TObject* AObject)
{
    const int i = Add(S);
    if (i >= 0)
        PutObject(i, AObject);
    return i;
}

void TStrings::AddStrings(const TStrings* Strings)
{
    if (!Strings)
        return;
    // Copy first: Strings may be this list.
    std::vector<std::pair<std::string, TObject*>> items;
    for (int i = 0; i < Strings->Count(); ++i)
        items.emplace_back(Strings->Get(i), Strings->GetObject(i));
    // Each added item goes inside one update batch.
    BeginUpdate();
    for (const auto& [s, o] : items)
        AddObject(s, o);
    EndUpdate();
}

void TStrings::Assign(TPersistent* Source)
{
    if (auto* src = dynamic_cast<TStrings*>(Source)) {
        // Without this check, Clear would empty the source before it is copied.
        if (src == this)
            return;
        BeginUpdate();
        Clear();
        AddStrings(src);
        EndUpdate();
        return;
    }
    // Sources that are not string lists reach the base version, which raises.
    TPersistent::Assign(Source);
}

void TStrings::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    // Both indices are checked before anything changes. NewIndex applies after the delete:
    // Move(0,2) on a,b,c deletes a, then inserts it at 2, giving b,c,a.
    CheckIndex(CurIndex, Count());
    CheckIndex(NewIndex, Count());
    BeginUpdate();
    const std::string s = Get(CurIndex);
    TObject* o = GetObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
    EndUpdate();
}

void TStrings::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1, Count());
    CheckIndex(Index2, Count());
    BeginUpdate();
    // The first item's string and object are saved before they are overwritten.
    const std::string s = Get(Index1);
    TObject* o = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s);
    PutObject(Index2, o);
    EndUpdate();
}

int TStrings::CompareStrings(const std::string& S1, const std::string& S2) const
{
    return compareNoCase(S1, S2);
}

int TStrings::IndexOf(const std::string& S) const
{
    // Linear search through the virtual CompareStrings, so a string list's case setting applies.
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), S) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == AObject)
            return i;
    return -1;
}

std::string TStrings::Names(int Index) const
{
    const std::string s = Get(Index);
    // Splits at the first '=': "a=b=c" gives name "a" and value "b=c". A line without '=' gives
    // empty strings for both.
    const size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int Index) const
{
    const std::string s = Get(Index);
    const size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

int TStrings::IndexOfName(const std::string& Name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string s = Get(i);
        const size_t eq = s.find('=');
        // Lines without '=' are skipped, and names are compared through CompareStrings.
        if (eq != std::string::npos && CompareStrings(s.substr(0, eq), Name) == 0)
            return i;
    }
    return -1;
}

std::string TStrings::Values(const std::string& Name) const
{
    const int i = IndexOfName(Name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValues(const std::string& Name, const std::string& Value)
{
    const int i = IndexOfName(Name);
    // An empty value deletes the line, a missing name appends one, and an existing name has its
    // line replaced.
    if (Value.empty()) {
        if (i >= 0)
            Delete(i);
    } else if (i < 0) {
        Add(Name + '=' + Value);
    } else {
        Put(i, Name + '=' + Value);
    }
}

std::string TStrings::Text() const
{
    std::string t;
    // Every line, the last included, ends in '\n': a,b gives "a\nb\n", and an empty list gives "".
    for (int i = 0; i < Count(); ++i)
        t += Get(i) + '\n';
    return t;
}

void TStrings::SetText(const std::string& Value)
{
    const TUpdateGuard<TStrings> Batch(*this);
    Clear();
    size_t p = 0;
    while (p < Value.size()) {
        size_t e = p;
        while (e < Value.size() && Value[e] != '\n' && Value[e] != '\r')
            ++e;
        Add(Value.substr(p, e - p));
        // CR LF counts as one break. A final break adds no empty line, while inner empty lines
        // stay: "a\n\nb" gives a, "" and b.
        if (e < Value.size() && Value[e] == '\r' && e + 1 < Value.size() && Value[e + 1] == '\n')
            ++e;
        p = e + 1;
    }
}

std::string TStrings::CommaText() const
{
    std::string t;
    for (int i = 0; i < Count(); ++i) {
        const std::string s = Get(i);
        if (i > 0)
            t += ',';
        // Empty items and items holding a space, comma, quote or tab are quoted, with inner quotes
        // doubled: a, "b c" and "" become a,"b c","".
        const bool quote = s.empty() || s.find_first_of(" ,\"\t") != std::string::npos;
        if (!quote) {
            t += s;
            continue;
        }
        t += '"';
        for (char c : s) {
            if (c == '"')
                t += '"';
            t += c;
        }
        t += '"';
    }
    return t;
}

void TStrings::SetCommaText(const std::string& Value)
{
    BeginUpdate();
    Clear();
    size_t p = 0;
    const size_t n = Value.size();
    // Any byte at or below space counts as a blank, and blanks separate items as commas do: "a b"
    // gives a and b.
    auto skipBlanks = [&] {
        while (p < n && static_cast<unsigned char>(Value[p]) <= ' ')
            ++p;
    };
    skipBlanks();
    while (p < n) {
        std::string item;
        if (Value[p] == '"') {
            ++p;
            while (p < n) {
                if (Value[p] == '"') {
                    // A doubled quote inside quotes stands for one quote character.
                    if (p + 1 < n && Value[p + 1] == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += Value[p++];
            }
            // Text right after the closing quote, up to a blank or comma, is added to the same
            // item.
            while (p < n && Value[p] != ',' && static_cast<unsigned char>(Value[p]) > ' ')
                item += Value[p++];
        } else {
            while (p < n && Value[p] != ',' && static_cast<unsigned char>(Value[p]) > ' ')
                item += Value[p++];
        }
        Add(item);
        skipBlanks();
        // Adjacent commas yield empty items: "a,,b" gives a, "" and b.
        if (p < n && Value[p] == ',') {
            ++p;
            skipBlanks();
            if (p >= n)
                Add(std::string());   // a trailing comma ends with an empty item
        }
    }
    EndUpdate();
}

void TStrings::LoadFromFile(const std::string& FileName)
{
    std::string data, error;
    if (!ReadWholeFile(FileName, data, error, MaxFileSize))
        throw EFileError(error);
    // A leading UTF-8 byte order mark is dropped before the text is split into lines.
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0)
        data.erase(0, 3);
    SetText(data);
}

void TStrings::SaveToFile(const std::string& FileName) const
{
    std::string error;
    // Writes Text(), so each line in the file ends with '\n'.
    if (!WriteFileAtomic(FileName, Text(), error, {}))
        throw EFileError("Cannot create file \"" + FileName + "\": " + error);
}

void TStrings::DefineProperties(TFiler* Filer)
{
    TPersistent::DefineProperties(Filer);
    Filer->DefineProperty(
        "Strings",
        [this](TReader* Reader) {
            BeginUpdate();
            // EndUpdate runs even when the reader raises partway through the list.
            TScopeExit Done([this] { EndUpdate(); });
            Clear();
            Reader->ReadListBegin();
            while (!Reader->EndOfList())
                Add(Reader->ReadString());
            Reader->ReadListEnd();
        },
        [this](TWriter* Writer) {
            Writer->WriteListBegin();
            for (int I = 0; I < Count(); ++I)
                Writer->WriteString(Get(I));
            Writer->WriteListEnd();
        },
        Count() > 0);
}

void TStrings::BeginUpdate()
{
    // SetUpdateState is told only when the outermost batch starts, and again when it ends.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    // An EndUpdate with no open batch is ignored.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool)
{
}

// ============================================================= TStringList

void TStringList::Changing()
{
    // During BeginUpdate the count is still 0 when SetUpdateState(true) runs. OnChanging therefore
    // fires once at the batch start, while changes inside the batch stay silent.
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed()
{
    // During EndUpdate the count has already dropped to 0, so OnChange fires once when the batch
    // ends.
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::SetUpdateState(bool Updating)
{
    if (Updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(const std::string& S1, const std::string& S2) const
{
    // Case-sensitive order is std::string byte order.
    if (FCaseSensitive)
        return S1 < S2 ? -1 : S1 > S2 ? 1 : 0;
    return compareNoCase(S1, S2);
}

std::string TStringList::Get(int Index) const
{
    CheckIndex(Index, Count());
    return FItems[static_cast<size_t>(Index)].S;
}

void TStringList::Put(int Index, const std::string& S)
{
    if (FSorted)
        throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(Index, Count());
    Changing();
    FItems[static_cast<size_t>(Index)].S = S;
    Changed();
}

TObject* TStringList::GetObject(int Index) const
{
    CheckIndex(Index, Count());
    return FItems[static_cast<size_t>(Index)].Object;
}

void TStringList::PutObject(int Index, TObject* AObject)
{
    CheckIndex(Index, Count());
    Changing();
    FItems[static_cast<size_t>(Index)].Object = AObject;
    Changed();
}

void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject)
{
    // Performs no checks; its callers check the sorted state and the index first.
    Changing();
    FItems.insert(FItems.begin() + Index, TItem{S, AObject});
    Changed();
}

void TStringList::Insert(int Index, const std::string& S)
{
    // Goes through InsertObject, so the sorted-list refusal and the bounds check apply.
    InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(int Index, const std::string& S, TObject* AObject)
{
    if (FSorted)
        throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(Index, Count() + 1);
    InsertItem(Index, S, AObject);
}

void TStringList::Delete(int Index)
{
    CheckIndex(Index, Count());
    Changing();
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TStringList::Clear()
{
    if (FItems.empty())
        return;
    Changing();
    FItems.clear();
    Changed();
}

int TStringList::Add(const std::string& S)
{
    if (!FSorted) {
        InsertItem(Count(), S, nullptr);
        return Count() - 1;
    }
    int index = 0;
    // Find returns the first equal item, or the place S would go. dupIgnore returns the existing
    // index without adding, and dupError raises.
    if (Find(S, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            throw EStringListError("String list does not allow duplicates");
        // dupAccept: after the equal ones
        while (index < Count() && CompareStrings(FItems[static_cast<size_t>(index)].S, S) == 0)
            ++index;
    }
    InsertItem(index, S, nullptr);
    return index;
}

int TStringList::IndexOf(const std::string& S) const
{
    if (!FSorted)
        return TStrings::IndexOf(S);
    int index = 0;
    return Find(S, index) ? index : -1;
}

bool TStringList::Find(const std::string& S, int& Index) const
{
    // First of the equal items, or where S would go.
    int lo = 0, hi = Count();
    // Lower-bound binary search. For a,c,e and "d": mid 1 ("c" < "d") gives lo 2, then mid 2 ("e")
    // gives hi 2. Index is 2 and the result is false.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareStrings(FItems[static_cast<size_t>(mid)].S, S) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    Index = lo;
    return lo < Count() && CompareStrings(FItems[static_cast<size_t>(lo)].S, S) == 0;
}

void TStringList::Sort()
{
    Changing();
    // A stable sort keeps equal items in their earlier order.
    std::stable_sort(FItems.begin(), FItems.end(), [this](const TItem& a, const TItem& b) {
        return CompareStrings(a.S, b.S) < 0;
    });
    Changed();
}

void TStringList::SetSorted(bool Value)
{
    if (Value == FSorted)
        return;
    // Sorting happens before the flag is set; turning sorting off keeps the current order.
    if (Value)
        Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value)
{
    if (Value == FCaseSensitive)
        return;
    FCaseSensitive = Value;
    // A new comparison can change the order, so a sorted list is sorted again.
    if (FSorted)
        Sort();
}
