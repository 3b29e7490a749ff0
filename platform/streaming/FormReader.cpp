/*
 * Reads a form into components. ReadRoot loads the text through the lexer, reads the root's
 * header, and then creates the root or checks the one given. ReadComponentState hands each
 * component to its ReadState, which calls back into ReadData to walk that block's properties and
 * nested blocks. SetPath follows older names and dotted sub-objects to a published property or to
 * DefineProperties. Component references are queued as fixups and resolved by path once the whole
 * text is read. Loaded then runs in reading order. A free-notification tracker purges freed
 * components from every list, and on a fault the components this read created are freed.
 */
#include "platform/streaming/FormReader.h"

#include "platform/core/Collections.h"
#include "platform/core/ScopeGuard.h"
#include "platform/streaming/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TypInfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Bounds the chain of older names that SetPath follows: two names that alias each other fail after
// 8 steps instead of recursing forever.
constexpr int MaxAliasSteps = 8;

// The class of Instance or one of its ancestors is named Name.
bool IsOfClassNamed(const TObject* Instance, std::string_view Name)
{
    // Walks from the class up through its ancestors, so a form storing a class reads into an
    // instance of any class derived from it.
    for (TClass C = Instance->ClassType(); C; C = C->ClassParent())
        if (C->ClassNameIs(Name))
            return true;
    return false;
}

}  // namespace

// ------------------------------------------------------------------ tracker

TFormReader::TReadTracker::~TReadTracker()
{
    // Each component still tracked stops notifying, so none calls back into a destroyed tracker.
    for (TComponent* C : FAlive)
        RemoveFreeNotification(C);
}

void TFormReader::TReadTracker::Track(TComponent* C)
{
    // insert reports false for a component already tracked, so FreeNotification is asked only once
    // per component.
    if (FAlive.insert(C).second)
        FreeNotification(C);
}

void TFormReader::TReadTracker::Notification(TComponent* C, TOperation Operation)
{
    // erase returns the count removed, so OnGone runs only for components still tracked, and only
    // once each.
    if (Operation == opRemove && FAlive.erase(C) && OnGone)
        OnGone(C);
}

// ------------------------------------------------------------------- reader

TFormReader::TFormReader(TReader& R) : FR(R)
{
    // A component freed during the read (by a ReadState or a setter)
    // leaves no trace: its address may come back as another component.
    FTracker.OnGone = [this](TComponent* C) {
        // Every container keyed or listed by component drops the address: the read states, block
        // parents, created and Loaded lists, and fixups made inside it.
        FRead.erase(C);
        FBlockParent.erase(C);
        auto Drop = [C](std::vector<TComponent*>& List) { List.erase(std::remove(List.begin(), List.end(), C), List.end()); };
        Drop(FCreated);
        Drop(FLoadedList);
        FFixups.erase(std::remove_if(FFixups.begin(), FFixups.end(), [C](const TFixup& F) { return F.Component == C; }),
                      FFixups.end());
    };
}

TComponent* TFormReader::FindByPath(TComponent* Root, std::string_view Path)
{
    // The first part is looked up among Root's owned components and then against Root's own name;
    // each later part among the previous component's. With root Chart1, "Chart1.Series1" first
    // finds the root by its name, then Series1 owned by it.
    TComponent* C = nullptr;
    size_t Start = 0;
    // The test is <= so the part after the last dot, where Dot is clipped to the size, is looked
    // up too.
    while (Start <= Path.size()) {
        const size_t Dot = std::min(Path.find('.', Start), Path.size());
        const std::string Part(Path.substr(Start, Dot - Start));
        if (!C) {
            C = Root->FindComponent(Part);
            if (!C && TFormLexer::SameWord(Part, Root->Name()))
                C = Root;
        } else {
            C = C->FindComponent(Part);
        }
        if (!C)
            return nullptr;
        Start = Dot + 1;
    }
    return C;
}

// ---- errors and notes

// The component and the property being read, as "Chart1.Series1.DataSource".
std::string TFormReader::Where() const
{
    // Collection items add "[n]" to the last property, so a place reads "Chart1.Axes[0].Minimum".
    std::string Where = FWhere;
    for (const std::string& P : FProps)
        Where += (Where.empty() ? "" : ".") + P;
    return Where;
}

void TFormReader::Fail(const std::string& Message, int Line) const
{
    const std::string Place = Where();
    // FFailed is set before throwing, so Guard passes the reader's own errors through instead of
    // wrapping them again.
    FFailed = true;
    throw EReadError((Place.empty() ? "" : Place + ": ") + Message + " (line " + std::to_string(Line) + ")");
}

// What the read leaves out, said as a fault is, for the caller to tell.
void TFormReader::Note(const std::string& Message, int Line)
{
    const std::string Place = Where();
    // A note has the same shape as a fault's message and is added to the TReader's list.
    FR.FNotes.push_back((Place.empty() ? "" : Place + ": ") + Message + " (line " + std::to_string(Line) + ")");
}

// Runs code of the components (setters, ReadState, Loaded...): what it
// raises becomes an EReadError naming the place.
template <class F>
void TFormReader::Guard(F Action)
{
    // An EReadError from the reader's own Fail passes through unchanged. One raised by component
    // code, or any std::exception, is raised again through Fail so it names the place.
    try {
        Action();
    } catch (const EReadError& E) {
        if (FFailed)
            throw;
        Fail(E.what());
    } catch (const std::exception& E) {
        Fail(E.what());
    }
}

// ---- values

void TFormReader::Expect(char S)
{
    // The token is taken even when it is wrong; the read fails then anyway.
    const TToken T = FLex.Next();
    if (T.Kind != TKind::Symbol || T.Symbol != S)
        Fail(std::string("'") + S + "' expected, not " + TFormLexer::Describe(T));
}

std::string TFormReader::ExpectIdent(const char* What)
{
    TToken T = FLex.Next();
    if (T.Kind != TKind::Ident)
        Fail(std::string(What) + " expected, not " + TFormLexer::Describe(T));
    return std::move(T.Text);
}

int64_t TFormReader::ReadInt64()
{
    const TToken T = FLex.Next();
    if (T.Kind != TKind::Integer)
        Fail("an integer expected, not " + TFormLexer::Describe(T));
    return ParseInt(T.Text);
}

int64_t TFormReader::ParseInt(const std::string& S)
{
    int64_t V = 0;
    // from_chars takes the lexer's optional '-' and digits. "9223372036854775808" is out of range
    // for int64_t and fails.
    const auto R = std::from_chars(S.data(), S.data() + S.size(), V);
    if (R.ec != std::errc() || R.ptr != S.data() + S.size())
        Fail("the number " + S + " is out of range");
    return V;
}

double TFormReader::ReadFloat()
{
    const TToken T = FLex.Next();
    if (T.Kind == TKind::Ident) {
        // NAN and INF arrive as identifiers, and "-INF" is one token from the lexer. Any other
        // identifier falls to the fault below.
        if (TFormLexer::SameWord(T.Text, "NAN"))
            return std::numeric_limits<double>::quiet_NaN();
        if (TFormLexer::SameWord(T.Text, "INF"))
            return std::numeric_limits<double>::infinity();
        if (TFormLexer::SameWord(T.Text, "-INF"))
            return -std::numeric_limits<double>::infinity();
    }
    if (T.Kind != TKind::Integer && T.Kind != TKind::Float)
        Fail("a number expected, not " + TFormLexer::Describe(T));
    double V = 0;
    const auto R = std::from_chars(T.Text.data(), T.Text.data() + T.Text.size(), V);
    // Overflow such as "1e999" is reported out of range, and isfinite rejects any infinite result,
    // so infinities enter only through the INF words.
    if (R.ec != std::errc() || R.ptr != T.Text.data() + T.Text.size() || !std::isfinite(V))
        Fail("the number " + T.Text + " is out of range");
    return V;
}

std::string TFormReader::ReadString()
{
    TToken T = FLex.Next();
    if (T.Kind != TKind::String)
        Fail("a string expected, not " + TFormLexer::Describe(T));
    return std::move(T.Text);
}

void TFormReader::ReadReference(const std::function<void(TComponent*)>& Bind, TMissingReference Missing)
{
    // The component being read owns the fixup, so no reference can be read outside a block.
    if (FStack.empty())
        Fail("a reference outside a component");
    // The line is taken from the token ahead before it is read, so a later fault about this
    // reference points at it.
    const int Line = FLex.Peek().Line;
    const std::string Path = ReadString();
    // An empty path passes only when missing references may be left out; ResolveFixups then notes
    // it.
    if (Path.empty() && Missing == mrRefused)
        Fail("a component name expected, not \"\"", Line);
    // No instance or property is stored: Bind receives the target instead of a published setter.
    FFixups.push_back({FStack.back(), nullptr, nullptr, Path, Where(), Line, Bind, Missing});
}

bool TFormReader::ReadBoolean()
{
    const TToken T = FLex.Next();
    if (T.Kind == TKind::Ident && TFormLexer::SameWord(T.Text, "True"))
        return true;
    if (T.Kind == TKind::Ident && TFormLexer::SameWord(T.Text, "False"))
        return false;
    Fail("True or False expected, not " + TFormLexer::Describe(T));
}

void TFormReader::Enter()
{
    // FDepth counts open blocks, lists, collections and items, so the 65th level fails.
    if (++FDepth > FormMaxDepth)
        Fail("nesting deeper than " + std::to_string(FormMaxDepth));
}

// Passes over one value, checking its form.
void TFormReader::SkipValue()
{
    // Checks a value's form without giving it meaning. ValueEnd uses it to find where a defined
    // property's value ends.
    const TToken T = FLex.Next();
    switch (T.Kind) {
    case TKind::Integer:
    case TKind::Float:
    case TKind::String:
    case TKind::Ident:
        return;
    case TKind::Eof:
        Fail("a value expected, not the end of the form");
    case TKind::Symbol:
        break;
    }
    switch (T.Symbol) {
    case '[':
        // Either "[]" or identifiers separated by commas; "[a,]" fails at the next ExpectIdent.
        if (FLex.PeekSymbol(']')) {
            FLex.Next();
            return;
        }
        for (;;) {
            ExpectIdent("a set element");
            if (FLex.PeekSymbol(']')) {
                FLex.Next();
                return;
            }
            Expect(',');
        }
    case '(':
        Enter();
        // Lists nest through recursion, and Enter bounds how deep it can go.
        while (!FLex.PeekSymbol(')')) {
            if (FLex.Peek().Kind == TKind::Eof)
                Fail("the form ends inside a list");
            SkipValue();
        }
        FLex.Next();
        Leave();
        return;
    case '<':
        Enter();
        while (!FLex.PeekSymbol('>')) {
            // Items hold only "Path = value" pairs; an object block inside one fails at
            // ExpectIdent or '='.
            if (!FLex.PeekWord("item"))
                Fail("item or '>' expected, not " + TFormLexer::Describe(FLex.Peek()));
            FLex.Next();
            Enter();
            while (!FLex.PeekWord("end")) {
                ExpectIdent("a property");
                Expect('=');
                SkipValue();
            }
            FLex.Next();
            Leave();
        }
        FLex.Next();
        Leave();
        return;
    case '{':
        FLex.ReadHex(nullptr);
        return;
    default:
        Fail("a value expected, not " + TFormLexer::Describe(T));
    }
}

// Where the value ahead ends, the reading position left as it was.
size_t TFormReader::ValueEnd()
{
    // Lexer position and depth are saved and put back, so the look-ahead leaves no trace. For "(
    // "a" "b" )" the result is the offset just after ')'.
    const TFormLexer::TMark Mark = FLex.Mark();
    const int Depth = FDepth;
    SkipValue();
    const size_t End = FLex.Consumed();
    FLex.Restore(Mark);
    FDepth = Depth;
    return End;
}

// ---- a form

TComponent* TFormReader::ReadRoot(TStream* Stream, TComponent* Instance)
{
    // Load reads to the end of the stream, so the start is kept in order to set the position after
    // the form once it is read.
    const int64_t Start = Stream->Position();
    FLex.Load(Stream);

    if (!FLex.PeekWord("object"))
        Fail("a form begins with \"object\", not " + TFormLexer::Describe(FLex.Peek()));
    FLex.Next();
    std::string Name, ClassName;
    ReadHeader(Name, ClassName);
    Enter();
    // Faults name the root by its name, or by its class when it has none.
    FWhere = Name.empty() ? ClassName : Name;

    // A root created here is owned by Made until success. On a fault, unwinding frees it; a root
    // the caller gave is never freed.
    std::unique_ptr<TComponent> Made;
    TComponent* Root = Instance;
    if (Root) {
        if (!IsOfClassNamed(Root, ClassName))
            Fail("the form holds a " + ClassName + ", not a " + Root->ClassName());
    } else {
        TClass C = CreatableClass(ClassName);
        Guard([&] { Made.reset(C->Create(nullptr)); });
        Root = Made.get();
    }
    FR.FRoot = Root;
    // Tracking starts before anything runs, so a component freed during the read is noticed.
    FTracker.Track(Root);
    try {
        if (!Name.empty())
            Guard([&] { Root->SetName(Name); });
        ReadComponentState(Root);
        Leave();
        // Blanks and one line break after the last "end" count as the form's, before references
        // are resolved.
        FLex.SkipLineEnd();
        ResolveFixups();
        CallLoaded();
    } catch (...) {
        // Components created inside are freed newest first. Every component still alive that was
        // read, created or not, leaves csLoading.
        FreeCreated();
        for (TComponent* C : FLoadedList)
            if (FTracker.Alive(C))
                TReader::SetLoading(C, false);
        throw;
    }
    // The stream is left just after the form's text, not at its end where Load left it.
    Stream->Seek(Start + static_cast<int64_t>(FLex.Consumed()), soBeginning);
    return Made ? Made.release() : Root;
}

void TFormReader::ReadData(TComponent* Instance)
{
    // ReadData runs only for the component whose ReadState is running, and only once:
    // ReadComponentState enters it as false, and the first call sets it true.
    if (!FRead.count(Instance) || FRead[Instance])
        Fail("ReadData of a component whose block is not being read");
    FRead[Instance] = true;
    for (;;) {
        // T refers to the lexer's peeked token; ReadChild and ReadProperty take it themselves.
        const TToken& T = FLex.Peek();
        if (T.Kind == TKind::Eof)
            Fail("the form ends inside the block");
        if (T.Kind != TKind::Ident)
            Fail("a property, object or end expected, not " + TFormLexer::Describe(T));
        if (TFormLexer::SameWord(T.Text, "end")) {
            FLex.Next();
            return;
        }
        if (TFormLexer::SameWord(T.Text, "object"))
            ReadChild(Instance);
        else
            ReadProperty(Instance);
    }
}

// ---- defined properties

void TFormReader::DefineProperty(const std::string& Name, const TReaderProc& ReadData)
{
    // DefineProperties announces every defined property. Only the first whose name matches the
    // property being read acts. One without ReadData is passed over, so the property stays
    // unknown.
    if (FDefDone || !ReadData || !TFormLexer::SameWord(Name, FDefName))
        return;
    FDefDone = true;
    // The end is found first so the reader can check that the callback took exactly one value. For
    // ("a" "b"), a callback that reads the list's start and one string fails here.
    const size_t End = ValueEnd();
    Guard([&] { ReadData(&FR); });
    if (FLex.Consumed() != End)
        Fail("the value was not read whole");
}

void TFormReader::DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData)
{
    if (FDefDone || !ReadData || !TFormLexer::SameWord(Name, FDefName))
        return;
    FDefDone = true;
    // The bytes are decoded into a memory stream set back to 0, so ReadData sees them all; "{}"
    // gives an empty stream.
    const TToken T = FLex.Next();
    if (T.Kind != TKind::Symbol || T.Symbol != '{')
        Fail("a binary value expected, not " + TFormLexer::Describe(T));
    std::vector<uint8_t> Bytes;
    FLex.ReadHex(&Bytes);
    TMemoryStream Data;
    if (!Bytes.empty())
        Data.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    Data.SetPosition(0);
    Guard([&] { ReadData(&Data); });
}

// ---- blocks

void TFormReader::ReadHeader(std::string& Name, std::string& ClassName)
{
    // A header is "Name: Class" or just "Class".
    std::string First = ExpectIdent("a name or class name");
    if (FLex.PeekSymbol(':')) {
        FLex.Next();
        Name = std::move(First);
        ClassName = ExpectIdent("a class name");
    } else {
        ClassName = std::move(First);
    }
    // The lexer's identifiers may carry dots or a leading '-', which names and class names may
    // not.
    if ((!Name.empty() && !TFormLexer::IsSimpleIdent(Name)) || !TFormLexer::IsSimpleIdent(ClassName))
        Fail("a component name and class name are plain identifiers");
}

TClass TFormReader::CreatableClass(const std::string& ClassName)
{
    TClass C = GetClass(ClassName);
    if (!C)
        Fail("unknown class " + ClassName);
    if (!C->CanCreate())
        Fail("class " + ClassName + " cannot be created");
    return C;
}

void TFormReader::ReadChild(TComponent* Parent)
{
    FLex.Next();   // object
    std::string Name, ClassName;
    ReadHeader(Name, ClassName);
    Enter();
    // A child belongs to its parent's GetChildOwner, or to the root when that is nil. A component
    // of that name already owned there is read into instead of a new one.
    TComponent* Owner = Parent->GetChildOwner();
    if (!Owner)
        Owner = FR.FRoot;
    TComponent* Child = Name.empty() ? nullptr : Owner->FindComponent(Name);
    const std::string SavedWhere = FWhere;
    if (Child) {
        // A component already read and still alive appearing again is a duplicate.
        if (FRead.count(Child) && FTracker.Alive(Child))
            Fail("the component " + Name + " appears twice");
        if (!IsOfClassNamed(Child, ClassName))
            Fail(Name + " is a " + Child->ClassName() + ", not a " + ClassName);
        // A component that existed before the read is tracked but never put in FCreated, so a
        // fault does not free it.
        FTracker.Track(Child);
        FWhere += "." + Name;
    } else {
        TClass C = CreatableClass(ClassName);
        // A new child enters FCreated at once. It is named before SetParentComponent runs.
        Guard([&] { Child = C->Create(Owner); });
        FTracker.Track(Child);
        FCreated.push_back(Child);
        FWhere += "." + (Name.empty() ? ClassName : Name);
        if (!Name.empty())
            Guard([&] { Child->SetName(Name); });
        Guard([&] { Child->SetParentComponent(Parent); });
    }
    // Both maps feed FindAsSaved: the block each component was read inside, and every named
    // component by its lower-cased name.
    FBlockParent[Child] = Parent;
    if (!Name.empty())
        FNamed[LowerCase(Name)].push_back(Child);
    ReadComponentState(Child);
    FWhere = SavedWhere;
    Leave();
}

void TFormReader::ReadComponentState(TComponent* C)
{
    // csLoading is set and the component listed before ReadState, so Loaded runs in the order
    // blocks open, a parent before its children.
    TReader::SetLoading(C, true);
    FLoadedList.push_back(C);
    FRead[C] = false;
    // The top of FStack owns the references read during this ReadState.
    FStack.push_back(C);
    Guard([&] { C->ReadState(&FR); });
    FStack.pop_back();
    // A ReadState that returned without calling ReadData leaves the block unread, unless it freed
    // the component.
    if (FTracker.Alive(C) && !FRead[C])
        Fail(C->ClassName() + " did not read its block");
}

// ---- properties

void TFormReader::ReadProperty(TPersistent* Obj)
{
    TToken Path = FLex.Next();
    // The grammar reserves "item" for collections, so it cannot name a property here.
    if (TFormLexer::SameWord(Path.Text, "item"))
        Fail("item outside a collection");
    // The property goes on FProps so faults inside its value name it.
    FProps.push_back(Path.Text);
    Expect('=');
    SetPath(Obj, Path.Text, 0);
    FProps.pop_back();
}

void TFormReader::SetPath(TPersistent* Obj, std::string_view Path, int Aliases)
{
    // Older names are resolved first, keeping the rest of the path. If OldTitle stands for Title,
    // "OldTitle.Caption" becomes "Title.Caption" with one alias step used.
    const size_t Dot = Path.find('.');
    const std::string_view Head = Path.substr(0, Dot);
    const TPropInfo* P = GetPropInfo(Obj, Head);
    if (P && P->IsAlias()) {
        if (Aliases >= MaxAliasSteps)
            Fail("older names lead too far");
        std::string Target = P->AliasOf();
        if (Dot != std::string_view::npos)
            Target += Path.substr(Dot);
        SetPath(Obj, Target, Aliases + 1);
        return;
    }
    // A dotted path must pass through a published object property whose object exists. The rest is
    // resolved against that object with the same alias budget.
    if (Dot != std::string_view::npos) {
        if (!P)
            Fail("unknown property " + std::string(Head) + " of " + Obj->ClassName());
        if (P->Kind() != tkClass)
            Fail(std::string(Head) + " has no properties of its own");
        TPersistent* Sub = nullptr;
        Guard([&] { Sub = P->GetObject(Obj); });
        if (!Sub)
            Fail(std::string(Head) + " is not there");
        SetPath(Sub, Path.substr(Dot + 1), Aliases);
        return;
    }
    if (P) {
        ReadValue(Obj, P);
        return;
    }
    // The name and flag are saved and set for this lookup, and TValueRollback puts them back
    // afterwards. A defined property read inside another's value therefore leaves the outer lookup
    // intact.
    TValueRollback<std::string> Name(FDefName, std::string(Path));
    TValueRollback<bool> Done(FDefDone, false);
    Guard([&] { Obj->DefineProperties(&FR); });
    if (!FDefDone)
        Fail("unknown property " + std::string(Path) + " of " + Obj->ClassName());
}

void TFormReader::ReadValue(TPersistent* Obj, const TPropInfo* P)
{
    switch (P->Kind()) {
    case tkInteger: {
        const TToken T = FLex.Next();
        int64_t V = 0;
        // A number or one of the property's identifiers (clRed) is accepted. Both are checked
        // against the range; without Idents, identifiers are refused.
        if (T.Kind == TKind::Integer) {
            V = ParseInt(T.Text);
        } else if (T.Kind == TKind::Ident && P->Idents()) {
            if (!P->Idents()->ToValue(T.Text, V))
                Fail("unknown value " + T.Text);
        } else {
            Fail("an integer expected, not " + TFormLexer::Describe(T));
        }
        if (V < P->MinValue() || V > P->MaxValue())
            Fail("the value " + std::to_string(V) + " is out of range");
        Guard([&] { P->SetOrd(Obj, V); });
        return;
    }
    case tkEnumeration: {
        const TToken T = FLex.Next();
        int64_t V = 0;
        if (T.Kind != TKind::Ident)
            Fail("a name expected, not " + TFormLexer::Describe(T));
        // Enumerations and Booleans are taken by name only, never by number.
        if (!P->Idents()->ToValue(T.Text, V))
            Fail("unknown value " + T.Text);
        Guard([&] { P->SetOrd(Obj, V); });
        return;
    }
    case tkSet: {
        Expect('[');
        // Each element sets the bit of its ordinal: elements of ordinals 0 and 1 give 3. Naming an
        // element twice changes nothing.
        uint64_t Bits = 0;
        if (FLex.PeekSymbol(']')) {
            FLex.Next();
        } else {
            for (;;) {
                const std::string E = ExpectIdent("a set element");
                int64_t V = 0;
                if (!P->Idents()->ToValue(E, V))
                    Fail("unknown set element " + E);
                Bits |= uint64_t{1} << V;
                if (FLex.PeekSymbol(']')) {
                    FLex.Next();
                    break;
                }
                Expect(',');
            }
        }
        Guard([&] { P->SetOrd(Obj, static_cast<int64_t>(Bits)); });
        return;
    }
    case tkFloat: {
        // An integer is taken too: "Scale = 1" gives 1.0.
        const double V = ReadFloat();
        Guard([&] { P->SetFloat(Obj, V); });
        return;
    }
    case tkString: {
        const std::string V = ReadString();
        Guard([&] { P->SetString(Obj, V); });
        return;
    }
    case tkComponent: {
        const TToken T = FLex.Next();
        // "-X" lexes as an identifier but names no component. nil clears the property at once.
        if (T.Kind != TKind::Ident || T.Text[0] == '-')
            Fail("a component name expected, not " + TFormLexer::Describe(T));
        if (TFormLexer::SameWord(T.Text, "nil")) {
            Guard([&] { P->SetComponent(Obj, nullptr); });
            return;
        }
        // Any other name is bound only after the whole form is read, so Series1 can refer to
        // Series2, whose block comes later.
        FFixups.push_back({FStack.back(), Obj, P, T.Text, Where(), T.Line, {}});
        return;
    }
    case tkClass: {
        TPersistent* Sub = nullptr;
        Guard([&] { Sub = P->GetObject(Obj); });
        // An object property is written directly only as a collection in angle brackets; other
        // sub-objects take dotted paths.
        auto* Items = dynamic_cast<TCollection*>(Sub);
        if (!Items || !FLex.PeekSymbol('<'))
            Fail(P->Name() + " is an object: give its properties as " + P->Name() + ".Name");
        ReadCollection(Items);
        return;
    }
    }
}

void TFormReader::ReadCollection(TCollection* Items)
{
    FLex.Next();   // <
    Enter();
    // A collection given twice fails instead of clearing the items read the first time.
    if (!FCollections.insert(Items).second)
        Fail("the collection is given twice");
    Items->BeginUpdate();
    // EndUpdate runs on a fault too. Clear comes first, so the items are exactly those read.
    TScopeExit Done([Items] { Items->EndUpdate(); });
    Guard([&] { Items->Clear(); });
    for (int Index = 0;; ++Index) {
        if (FLex.PeekSymbol('>')) {
            FLex.Next();
            break;
        }
        if (!FLex.PeekWord("item"))
            Fail("item or '>' expected, not " + TFormLexer::Describe(FLex.Peek()));
        FLex.Next();
        Enter();
        TCollectionItem* Item = nullptr;
        Guard([&] { Item = Items->Add(); });
        // The index is appended for faults ("Axes[1]") and removed at the item's end; rfind finds
        // the suffix just added.
        FProps.back() += "[" + std::to_string(Index) + "]";
        for (;;) {
            const TToken& T = FLex.Peek();
            if (T.Kind == TKind::Ident && TFormLexer::SameWord(T.Text, "end")) {
                FLex.Next();
                break;
            }
            if (T.Kind != TKind::Ident)
                Fail("a property or end expected, not " + TFormLexer::Describe(T));
            ReadProperty(Item);
        }
        FProps.back().erase(FProps.back().rfind('['));
        Leave();
    }
    Leave();
}

// ---- the end of the form

void TFormReader::ResolveFixups()
{
    // The list is copied because Bind or SetComponent may free components, whose OnGone erases
    // entries from FFixups.
    const std::vector<TFixup> List = FFixups;   // a setter may free components
    for (const TFixup& F : List) {
        if (!FTracker.Alive(F.Component))
            continue;
        // The place and line saved with the reference are restored, so a fault points at the
        // reference and not the end of the form.
        FWhere = F.Where;
        FProps.clear();
        FLex.SetLine(F.Line);
        // Only a left-out reference can be empty; ReadReference refuses the others, and published
        // references are identifiers.
        if (F.Name.empty()) {
            Note("an entry without a name was left out", F.Line);
            continue;
        }
        // Lookups run in order: path from the root, then, for Bind only and a name without dots,
        // the reading component's owner, then FindAsSaved.
        TComponent* Target = FindByPath(FR.FRoot, F.Name);
        // An older writer named a defined property's component among those
        // of its component's owner, by its name alone.
        if (!Target && F.Bind && F.Component->Owner() && F.Name.find('.') == std::string::npos)
            Target = F.Component->Owner()->FindComponent(F.Name);
        std::string Why;
        if (!Target && !(Target = FindAsSaved(F.Name, Why))) {
            if (F.Missing == mrRefused)
                Fail(F.Name + " " + Why);
            Note("the entry " + F.Name + " was left out: it " + Why, F.Line);
            continue;
        }
        if (F.Bind) {
            Guard([&] { F.Bind(Target); });
            continue;
        }
        // SetComponent reports whether the property takes the target's class.
        bool Taken = false;
        Guard([&] { Taken = F.Prop->SetComponent(F.Instance, Target); });
        if (!Taken)
            Fail(F.Name + " is a " + Target->ClassName() + ", which " + F.Prop->Name() + " does not take");
    }
}

// A name the owners of the form as read do not find, as an older writer
// wrote it: by the owners its target had when the form was saved, which are
// not always those the reader gives (a block's components belong to the
// enclosing block's child owner). Each name then finds the one component of
// that name owned by the one before it or read inside its block; nil, and
// why in Why, when one finds none or several.
TComponent* TFormReader::FindAsSaved(const std::string& Path, std::string& Why)
{
    // A path such as "Panel1.Button1", where Button1 was read inside Panel1's block but is owned
    // by the root, fails FindByPath. Here Panel1 is found under the root, and Button1 because its
    // block parent is Panel1.
    TComponent* From = FR.FRoot;
    size_t Start = 0;
    while (Start <= Path.size()) {
        const size_t Dot = std::min(Path.find('.', Start), Path.size());
        const std::string Part = Path.substr(Start, Dot - Start);
        std::set<TComponent*> Found;
        if (TComponent* C = From->FindComponent(Part))
            Found.insert(C);
        // The root matches its own name only as the first part.
        if (Start == 0 && TFormLexer::SameWord(Part, From->Name()))
            Found.insert(From);
        if (const auto It = FNamed.find(LowerCase(Part)); It != FNamed.end())
            for (TComponent* C : It->second) {
                if (!FTracker.Alive(C) || !TFormLexer::SameWord(C->Name(), Part))
                    continue;   // gone, or another at its address
                // The loop climbs block parents, so a component read anywhere inside From's block,
                // at any depth, counts.
                for (auto P = FBlockParent.find(C); P != FBlockParent.end(); P = FBlockParent.find(P->second))
                    if (P->second == From) {
                        Found.insert(C);
                        break;
                    }
            }
        // Found is a set, so one component reached by several routes counts once. Each step needs
        // exactly one.
        if (Found.size() != 1) {
            Why = Found.empty() ? "names no component of the form" : "names more than one component of the form";
            return nullptr;
        }
        From = *Found.begin();
        Start = Dot + 1;
    }
    return From;
}

void TFormReader::CallLoaded()
{
    // The list is copied because Loaded may free components.
    const std::vector<TComponent*> List = FLoadedList;
    for (TComponent* C : List) {
        if (!FTracker.Alive(C))
            continue;
        // Faults from Loaded name the component alone.
        FWhere = C->Name().empty() ? C->ClassName() : C->Name();
        Guard([&] { C->Loaded(); });
        // If a later Loaded fails, ReadRoot's handler clears csLoading on the rest.
        if (FTracker.Alive(C))
            TReader::SetLoading(C, false);
    }
}

// After a fault: the components this read created, newest first.
void TFormReader::FreeCreated()
{
    // A component freed together with an earlier one has already left FCreated through OnGone. The
    // Alive check skips any no longer tracked.
    while (!FCreated.empty()) {
        TComponent* C = FCreated.back();
        FCreated.pop_back();
        if (FTracker.Alive(C))
            delete C;
    }
}
