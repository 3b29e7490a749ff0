/*
 * Turns a component tree into form text and reads it back. TWriterImpl first plans the owner each
 * component will get once read, then writes an "object Name: Class … end" block per component with
 * its stored properties, collections, references and DefineProperties data, all into FOut, which
 * TWriter hands to the stream in one buffer only after the whole tree succeeded. Values a
 * DefineProperties callback writes pass through TWriter's Write* methods into TWriterImpl::Value,
 * which enforces one value or one balanced list per defined property. TReader parses through a
 * TFormReader made for each ReadRootComponent call and destroyed when it returns, so its Read*
 * methods work only inside that call.
 */
#include "platform/streaming/Filer.h"

#include "platform/core/Collections.h"
#include "platform/streaming/FormLexer.h"
#include "platform/streaming/FormReader.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace {

// Binary data is written 32 bytes, 64 hex digits, to a line.
constexpr int HexBytesPerLine = 32;

// Adds ".0" when FloatToStr gives neither a point nor an exponent, so 3.0, shown as "3", is
// written "3.0" and stays a float token rather than an integer; non-finite values are left as
// FloatToStr writes them.
std::string FloatToken(double Value)
{
    std::string S = FloatToStr(Value);
    if (std::isfinite(Value) && S.find_first_of(".E") == std::string::npos)
        S += ".0";
    return S;
}

// Quotes S. Quote, backslash, newline, CR and tab get backslash escapes; other bytes below 0x20 or
// from 0x7F become \x and two uppercase hex digits, so 0x07 gives "\x07".
void AppendEscaped(std::string& Out, const std::string& S)
{
    static const char Hex[] = "0123456789ABCDEF";
    Out += '"';
    size_t I = 0;
    while (I < S.size()) {
        const auto C = static_cast<unsigned char>(S[I]);
        // A byte from 0x80 that starts a sequence Utf8CharSize measures as longer than one byte is
        // copied with its sequence unchanged; a size of 1 falls through to the \x escape.
        if (C >= 0x80) {
            const size_t N = Utf8CharSize(S, I);
            if (N > 1) {
                Out.append(S, I, N);
                I += N;
                continue;
            }
        }
        switch (C) {
        case '"': Out += "\\\""; break;
        case '\\': Out += "\\\\"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        default:
            if (C < 0x20 || C >= 0x7F) {
                Out += "\\x";
                Out += Hex[C >> 4];
                Out += Hex[C & 15];
            } else {
                Out += static_cast<char>(C);
            }
        }
        ++I;
    }
    Out += '"';
}

}  // namespace

// ===================================================================== writer

class TWriterImpl {
public:
    // Keeps the public writer so DefineProperties callbacks can be given &FW.
    explicit TWriterImpl(TWriter& W) : FW(W) {}

    void WriteRoot(TComponent* Root)
    {
        FRoot = Root;
        // Owners must be planned before anything is written: Reference and PathOf read FReadOwner.
        PlanOwners(Root);
        WriteComponent(Root, 0);
    }

    // Cleared and sent to the stream by TWriter::WriteRootComponent; on a failure nothing reaches
    // the stream.
    std::string FOut;

    // The defined property being written.
    bool FInProperty = false;
    // Top-level values written in the current defined property; DefineProperty requires exactly 1.
    int FValues = 0;
    // Lists open in the current defined property; their items do not count in FValues.
    int FListDepth = 0;
    // Path prefix and indent level of the object whose DefineProperties runs, set by
    // WriteProperties.
    std::string FPrefix;
    // The full path of the defined property, used in WriteReference's message.
    std::string FPropertyName;
    int FLevel = 0;

    void Fail(const std::string& Message) const { throw EWriteError("Cannot write the form: " + Message); }

    // Two spaces per level.
    void Indent(int Level) { FOut.append(static_cast<size_t>(Level) * 2, ' '); }

    // Components, collections, collection items and lists all count toward one depth, so
    // FormMaxDepth bounds their nesting together; every Enter needs a Leave.
    void Enter()
    {
        if (++FDepth > FormMaxDepth)
            Fail("nesting deeper than " + std::to_string(FormMaxDepth));
    }
    void Leave() { --FDepth; }

    void BeginProperty(const std::string& Path, int Level)
    {
        // The message shows only the first 64 characters of an overlong path.
        if (Path.size() > FormMaxIdentLength)
            Fail("property path " + Path.substr(0, 64) + "... too long");
        Indent(Level);
        FOut += Path;
        FOut += " = ";
    }

    // One value of a defined property: the property's only value, or an item
    // of the list being written, on its own line.
    void Value(const std::string& Text)
    {
        // A Write* call outside a DefineProperties callback's data is refused here.
        if (!FInProperty)
            Fail("a value outside a property");
        // An item inside lists goes on its own line, indented FLevel + FListDepth steps: inside
        // one list of a property at level 2, 3 steps, 6 spaces.
        if (FListDepth == 0) {
            ++FValues;
        } else {
            FOut += '\n';
            Indent(FLevel + FListDepth);
        }
        FOut += Text;
    }

    void DefineProperty(const std::string& Name, const TWriterProc& WriteData)
    {
        BeginProperty(FPrefix + Name, FLevel);
        // The rollbacks restore the previous values on return and on a throw.
        TValueRollback<bool> InProperty(FInProperty, true);
        TValueRollback<std::string> PropertyName(FPropertyName, FPrefix + Name);
        FValues = 0;
        FListDepth = 0;
        // A callback that leaves lists open has raised FDepth through their Enter calls; it is put
        // back before failing. Writing two integers gives "X wrote 2 values".
        const int Depth = FDepth;
        WriteData(&FW);
        if (FValues != 1 || FListDepth != 0) {
            FDepth = Depth;
            Fail(FPrefix + Name + " wrote " + std::to_string(FValues) + " values");
        }
        FOut += '\n';
    }

    void DefineBinaryProperty(const std::string& Name, const TStreamProc& WriteData)
    {
        static const char Hex[] = "0123456789ABCDEF";
        TMemoryStream Data;
        // The callback fills a memory stream first; its bytes are then written as hex inside
        // braces, and no data gives "{}".
        WriteData(&Data);
        BeginProperty(FPrefix + Name, FLevel);
        FOut += '{';
        const uint8_t* P = Data.Memory();
        const auto N = static_cast<size_t>(Data.Size());
        const size_t LineCount = N / HexBytesPerLine + 1;
        // Two digits per byte plus, per line, a newline and the indentation: 40 bytes make two
        // lines, of 32 and 8 bytes.
        FOut.reserve(FOut.size() + 2 * N + LineCount * (2 * static_cast<size_t>(FLevel) + 4) + 4);
        for (size_t I = 0; I < N; ++I) {
            if (I % HexBytesPerLine == 0) {
                FOut += '\n';
                Indent(FLevel + 1);
            }
            FOut += Hex[P[I] >> 4];
            FOut += Hex[P[I] & 15];
        }
        FOut += "}\n";
    }

    // A component the property Path of the block being written refers to,
    // as the reader will find it; EWriteError when the form cannot hold it.
    std::string Reference(TComponent* Target, const std::string& Path) const
    {
        std::string Why;
        const std::string Name = PathOf(Target, Why);
        // The message joins the block and the property, as "Form1.Chart1.Source refers to …".
        if (Name.empty())
            Fail(FWhere + "." + Path + " refers to " + Why);
        return Name;
    }

private:
    // The owner the reader will give each component written inside the
    // root's block: the enclosing block's GetChildOwner (nil: the root),
    // which need not be the owner it has now (a chart's series may belong
    // to the form, a report chart's to its printable). References name
    // their targets by these owners. Two components of one name would be
    // read as one: refused.
    void PlanOwners(TComponent* Root)
    {
        // Keyed by planned owner and lowercased name, so names differing only in case also clash.
        std::set<std::pair<TComponent*, std::string>> Names;
        // A std::function so the lambda can call itself.
        std::function<void(TComponent*, int)> Plan = [&](TComponent* Parent, int Depth) {
            Parent->GetChildren(
                [&](TComponent* Child) {
                    // Skipping planned children also ends the walk when a component is reached
                    // again.
                    if (FReadOwner.count(Child) || Child == Root)
                        return;   // written twice: WriteComponent says so
                    TComponent* Owner = Parent->GetChildOwner();
                    // A parent that hands its children to its own owner hands them, once read, to
                    // whatever owner the parent itself is planned to get.
                    if (Owner && Owner == Parent->Owner() && Owner != Parent)
                        Owner = ReadOwnerOf(Parent);
                    if (!Owner)
                        Owner = Root;
                    FReadOwner[Child] = Owner;
                    if (!Child->Name().empty() && !Names.insert({Owner, LowerCase(Child->Name())}).second)
                        Fail("two components named " + Child->Name() + " would belong to " +
                             (Owner && !Owner->Name().empty() ? Owner->Name() : std::string("one owner")));
                    // Deeper children are not planned; WriteComponent fails there anyway.
                    if (Depth < FormMaxDepth)   // deeper: WriteComponent refuses
                        Plan(Child, Depth + 1);
                },
                Root);
        };
        Plan(Root, 1);
    }

    // The owner C has once read: planned, or its owner now.
    TComponent* ReadOwnerOf(TComponent* C) const
    {
        const auto It = FReadOwner.find(C);
        // Components the plan did not reach, the root among them, keep their present owner.
        return It != FReadOwner.end() ? It->second : C->Owner();
    }

    void WriteComponent(TComponent* C, int Level)
    {
        Enter();
        // An unnamed component appears in messages by its class name.
        const std::string Named = C->Name().empty() ? C->ClassName() : C->Name();
        TValueRollback<std::string> Where(FWhere, Level == 0 ? Named : FWhere + "." + Named);
        // FWritten catches a component reached as a child twice, which PlanOwners let pass.
        if (!FWritten.insert(C).second)
            Fail(C->Name() + " is a child twice");
        // An empty name is allowed and written as "object ClassName" alone.
        if (!C->Name().empty() && !TFormLexer::IsSimpleIdent(C->Name()))
            Fail("the name \"" + C->Name() + "\" is not an identifier");
        if (C->Name().size() > FormMaxIdentLength)
            Fail("the name " + C->Name().substr(0, 64) + "... is too long");
        Indent(Level);
        FOut += "object ";
        if (!C->Name().empty())
            FOut += C->Name() + ": ";
        FOut += C->ClassName();
        FOut += '\n';
        // Properties come before children, both one level deeper.
        WriteProperties(C, "", Level + 1);
        C->GetChildren([&](TComponent* Child) { WriteComponent(Child, Level + 1); }, FRoot);
        Indent(Level);
        FOut += "end\n";
        Leave();
    }

    void WriteProperties(TPersistent* Obj, const std::string& Prefix, int Level)
    {
        for (const TPropInfo* P : Obj->ClassType()->Properties()) {
            // Aliases and properties not stored are left out.
            if (P->IsAlias() || !P->IsStored(Obj))
                continue;
            const std::string Path = Prefix + P->Name();
            switch (P->Kind()) {
            case tkClass: {
                TPersistent* Sub = P->GetObject(Obj);
                if (!Sub)
                    break;
                if (auto* Items = dynamic_cast<TCollection*>(Sub)) {
                    // An empty collection is not written; otherwise "Path = <…>".
                    if (Items->Count() > 0) {
                        BeginProperty(Path, Level);
                        WriteCollection(Items, Path, Level);
                        FOut += '\n';
                    }
                } else {
                    // Other objects are flattened into dotted paths at the same level, as
                    // "Font.Size = 10"; the 1 counts the dot.
                    if (Path.size() + 1 > FormMaxIdentLength)
                        Fail("property path " + Path.substr(0, 64) + "... too long");
                    WriteProperties(Sub, Path + ".", Level);
                }
                break;
            }
            case tkComponent: {
                TComponent* Target = P->GetComponent(Obj);
                if (!Target)
                    break;
                // A component property is written as the target's bare dotted path from the root.
                const std::string Name = Reference(Target, Path);
                BeginProperty(Path, Level);
                FOut += Name + '\n';
                break;
            }
            default:
                // Values equal to the default are left out.
                if (P->IsDefault(Obj))
                    break;
                BeginProperty(Path, Level);
                FOut += ValueText(P, Obj);
                FOut += '\n';
            }
        }
        // Defined properties of Obj are written with the same prefix and indentation as its
        // published ones; both are put back afterwards.
        TValueRollback<std::string> KeepPrefix(FPrefix, Prefix);
        TValueRollback<int> KeepLevel(FLevel, Level);
        Obj->DefineProperties(&FW);
    }

    void WriteCollection(TCollection* Items, const std::string& Path, int Level)
    {
        Enter();
        FOut += '<';
        for (int I = 0; I < Items->Count(); ++I) {
            Enter();
            // Names the item in messages, as "Form1.Chart1.Series[2]".
            TValueRollback<std::string> Where(FWhere, FWhere + "." + Path + "[" + std::to_string(I) + "]");
            FOut += '\n';
            Indent(Level + 1);
            FOut += "item\n";
            WriteProperties(Items->Items(I), "", Level + 2);
            Indent(Level + 1);
            // The closing '>' follows the last "end" on its line; the caller adds the newline.
            FOut += "end";
            Leave();
        }
        FOut += '>';
        Leave();
    }

    std::string ValueText(const TPropInfo* P, TObject* Obj) const
    {
        switch (P->Kind()) {
        case tkInteger: {
            const int64_t V = P->GetOrd(Obj);
            // A name from the ident map when V has one, else decimal.
            if (P->Idents())
                if (const char* Name = P->Idents()->ToIdent(V))
                    return Name;
            return std::to_string(V);
        }
        case tkEnumeration: {
            const int64_t V = P->GetOrd(Obj);
            const char* Name = P->Idents()->ToIdent(V);
            // An enumeration must have a name for its value.
            if (!Name)
                Fail(P->Name() + " holds " + std::to_string(V) + ", which has no name");
            return Name;
        }
        case tkSet: {
            const auto Bits = static_cast<uint64_t>(P->GetOrd(Obj));
            std::string S = "[";
            uint64_t Named = 0;
            // Set bits are listed from bit 0 up, joined by ", "; no bits give "[]".
            for (int B = 0; B < 64; ++B) {
                if (!(Bits & (uint64_t{1} << B)))
                    continue;
                const char* Name = P->Idents()->ToIdent(B);
                // The first set bit without a name stops the scan, so Named then differs from Bits
                // and the write fails.
                if (!Name)
                    break;
                if (S.size() > 1)
                    S += ", ";
                S += Name;
                Named |= uint64_t{1} << B;
            }
            if (Named != Bits)
                Fail(P->Name() + " holds an element that has no name");
            return S + "]";
        }
        case tkFloat:
            return FloatToken(P->GetFloat(Obj));
        case tkString: {
            std::string S;
            AppendEscaped(S, P->GetString(Obj));
            return S;
        }
        // Handled by WriteProperties, never here.
        case tkClass:
        case tkComponent:
            break;
        }
        return std::string();
    }

    // The names from the root to Target along the owners it will have once
    // read; "" when Target cannot be named from the root, and Why says
    // which component it is and why.
    std::string PathOf(TComponent* Target, std::string& Why) const
    {
        const std::string Which = Target->Name().empty() ? "a " + Target->ClassName() + " without a name"
                                                         : Target->Name();
        std::vector<std::string> Names;
        TComponent* C = Target;
        bool Planned = false;
        // The root is named by its own name; any other target's path starts below the root, as
        // "Chart1.Series1".
        if (C == FRoot) {
            Names.push_back(C->Name());
        } else {
            // Climbs the owners each component will have once read; Planned records whether any of
            // them came from the plan.
            for (; C && C != FRoot; C = ReadOwnerOf(C)) {
                Names.push_back(C->Name());
                Planned = Planned || FReadOwner.count(C);
            }
            // The chain ended at null without meeting the root.
            if (C != FRoot) {
                Why = Which + ", which is not in the form: clear it, or save the form that holds both";
                return std::string();
            }
        }
        std::string Path;
        // From the root down; the last name reached is the target's own, which gets no "inside" in
        // the message.
        for (auto It = Names.rbegin(); It != Names.rend(); ++It) {
            if (!TFormLexer::IsSimpleIdent(*It)) {
                const std::string Inside = It->empty() ? "a component without a name" : "\"" + *It + "\"";
                Why = Which + (It == std::prev(Names.rend()) ? std::string() : ", inside " + Inside) +
                      (It->empty() ? ": name it" : ": rename it");
                return std::string();
            }
            if (!Path.empty())
                Path += '.';
            Path += *It;
        }
        if (Path.size() > FormMaxIdentLength) {
            Why = Which + ", whose path is longer than " + std::to_string(FormMaxIdentLength) +
                  " bytes: shorten the names";
            return std::string();
        }
        // A component the reader does not create must be found where it is.
        if (!Planned && TFormReader::FindByPath(FRoot, Path) != Target) {
            Why = Which + ", which " + Path + " would not find: rename it";
            return std::string();
        }
        return Path;
    }

    TWriter& FW;
    TComponent* FRoot = nullptr;
    std::string FWhere;   // the block being written, as "Chart1.Series1"
    int FDepth = 0;
    std::set<TComponent*> FWritten;
    std::map<TComponent*, TComponent*> FReadOwner;
};

// The impl keeps a reference to this writer, so the writer must outlive it, which owning it
// ensures.
TWriter::TWriter(TStream* Stream) : FStream(Stream), FImpl(std::make_unique<TWriterImpl>(*this))
{
}

TWriter::~TWriter() = default;

void TWriter::WriteRootComponent(TComponent* Root)
{
    FRoot = Root;
    // FOut is cleared so a writer used again starts from empty text.
    FImpl->FOut.clear();
    FImpl->WriteRoot(Root);
    FStream->WriteBuffer(FImpl->FOut.data(), static_cast<int64_t>(FImpl->FOut.size()));
}

void TWriter::DefineProperty(const std::string& Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData)
{
    // The reader callback is unused here; nothing is written unless there is data and a callback.
    if (HasData && WriteData)
        FImpl->DefineProperty(Name, WriteData);
}

void TWriter::DefineBinaryProperty(const std::string& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData)
{
    if (HasData && WriteData)
        FImpl->DefineBinaryProperty(Name, WriteData);
}

void TWriter::WriteInteger(int64_t Value)
{
    FImpl->Value(std::to_string(Value));
}

void TWriter::WriteFloat(double Value)
{
    FImpl->Value(FloatToken(Value));
}

void TWriter::WriteString(const std::string& Value)
{
    std::string S;
    AppendEscaped(S, Value);
    FImpl->Value(S);
}

void TWriter::WriteIdent(const std::string& Value)
{
    // Dotted names (paths of components) are identifiers too.
    bool Ok = Value.size() <= FormMaxIdentLength;
    // Checks each dotted part; Start may equal the size, so a trailing dot, as "Chart1.", yields
    // an empty part to check.
    for (size_t Start = 0; Ok && Start <= Value.size();) {
        const size_t Dot = std::min(Value.find('.', Start), Value.size());
        Ok = TFormLexer::IsSimpleIdent(std::string_view(Value).substr(Start, Dot - Start));
        Start = Dot + 1;
    }
    if (!Ok)
        FImpl->Fail("\"" + Value + "\" is not an identifier");
    FImpl->Value(Value);
}

void TWriter::WriteBoolean(bool Value)
{
    FImpl->Value(Value ? "True" : "False");
}

void TWriter::WriteReference(TComponent* Target)
{
    if (!Target)
        FImpl->Fail(FImpl->FPropertyName + " refers to no component");
    // Unlike a published component property, a defined reference is written as a quoted string.
    WriteString(FImpl->Reference(Target, FImpl->FPropertyName));
}

void TWriter::WriteListBegin()
{
    // The "(" is the property's one value, or an item of the enclosing list.
    FImpl->Value("(");
    FImpl->Enter();
    ++FImpl->FListDepth;
}

void TWriter::WriteListEnd()
{
    if (FImpl->FListDepth == 0)
        FImpl->Fail("a list ends that did not begin");
    --FImpl->FListDepth;
    FImpl->Leave();
    // ')' follows the last item on its line, without a newline.
    FImpl->FOut += ')';
}

// ===================================================================== reader

TReader::TReader(TStream* Stream) : FStream(Stream)
{
}

TReader::~TReader() = default;

void TReader::SetLoading(TComponent* Component, bool Value)
{
    if (Value)
        Component->FState << csLoading;
    else
        Component->FState >> csLoading;
}

TComponent* TReader::ReadRootComponent(TComponent* Root)
{
    FNotes.clear();
    FImpl = std::make_unique<TFormReader>(*this);
    // Runs on return and on a throw, so after ReadRootComponent every Read* call fails with "No
    // form is being read".
    TScopeExit Done([this] {
        FImpl.reset();
        FRoot = nullptr;
    });
    return FImpl->ReadRoot(FStream, Root);
}

void TReader::ReadData(TComponent* Instance)
{
    // ReadData needs a form being read; DefineProperty and DefineBinaryProperty below are silently
    // ignored without one.
    if (!FImpl)
        throw EReadError("ReadData outside a form being read");
    FImpl->ReadData(Instance);
}

void TReader::DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc&, bool)
{
    if (FImpl)
        FImpl->DefineProperty(Name, ReadData);
}

void TReader::DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc&, bool)
{
    if (FImpl)
        FImpl->DefineBinaryProperty(Name, ReadData);
}

namespace {
TFormReader& Active(const std::unique_ptr<TFormReader>& Impl)
{
    if (!Impl)
        throw EReadError("No form is being read");
    return *Impl;
}
}  // namespace

// Looks at the next token without taking it; the end of the text and unknown symbols give vaNull.
TValueType TReader::NextValue()
{
    const TFormLexer::TToken& T = Active(FImpl).Peek();
    switch (T.Kind) {
    case TFormLexer::TKind::Integer: return vaInteger;
    case TFormLexer::TKind::Float: return vaFloat;
    case TFormLexer::TKind::String: return vaString;
    case TFormLexer::TKind::Ident: return vaIdent;
    case TFormLexer::TKind::Eof: return vaNull;
    case TFormLexer::TKind::Symbol:
        switch (T.Symbol) {
        case '[': return vaSet;
        case '(': return vaList;
        case '<': return vaCollection;
        case '{': return vaBinary;
        default: return vaNull;
        }
    }
    return vaNull;
}

int TReader::ReadInteger()
{
    const int64_t V = Active(FImpl).ReadInt64();
    // ReadInteger takes only the 32-bit range: 3000000000 fails, though ReadInt64 accepts it.
    if (V < std::numeric_limits<int32_t>::min() || V > std::numeric_limits<int32_t>::max())
        FImpl->Fail("the value " + std::to_string(V) + " is out of range");
    return static_cast<int>(V);
}

int64_t TReader::ReadInt64()
{
    return Active(FImpl).ReadInt64();
}

double TReader::ReadFloat()
{
    return Active(FImpl).ReadFloat();
}

std::string TReader::ReadString()
{
    return Active(FImpl).ReadString();
}

std::string TReader::ReadIdent()
{
    TFormReader& R = Active(FImpl);
    const std::string S = R.ExpectIdent("a name");
    // ExpectIdent may give a name starting with '-', which is refused as a name here.
    if (S[0] == '-')
        R.Fail("a name expected, not " + S);
    return S;
}

bool TReader::ReadBoolean()
{
    return Active(FImpl).ReadBoolean();
}

void TReader::ReadListBegin()
{
    Active(FImpl).Expect('(');
    FImpl->Enter();
}

bool TReader::EndOfList()
{
    TFormReader& R = Active(FImpl);
    // Fails at the end of the text instead of letting a caller's loop run on; true when ')' comes
    // next.
    if (R.Peek().Kind == TFormLexer::TKind::Eof)
        R.Fail("the form ends inside a list");
    return R.PeekSymbol(')');
}

void TReader::ReadListEnd()
{
    Active(FImpl).Expect(')');
    FImpl->Leave();
}

void TReader::ReadReference(const std::function<void(TComponent*)>& Bind, TMissingReference Missing)
{
    Active(FImpl).ReadReference(Bind, Missing);
}

int TReader::Line() const
{
    // 0 when no form is being read.
    return FImpl ? FImpl->Line() : 0;
}

void TReader::Error(const std::string& Message) const
{
    // Without a reader the message is thrown as it is, without the reader's context.
    if (!FImpl)
        throw EReadError(Message);
    FImpl->Fail(Message);
}

// ====================================================================== files

void WriteComponentFile(const std::string& FileName, TComponent* Instance)
{
    // Commit is reached only when WriteComponent did not throw.
    TAtomicFileStream File(FileName);
    File.WriteComponent(Instance);
    File.Commit();
}

TComponent* ReadComponentFile(const std::string& FileName, TComponent* Instance, std::vector<std::string>* Notes)
{
    TFileStream File(FileName, fmOpenRead);
    // The size is checked before the whole file is loaded into memory.
    if (File.Size() > FormMaxSize)
        throw EReadError(FileName + ": the form is larger than " + std::to_string(FormMaxSize) + " bytes");
    TMemoryStream Text;
    Text.LoadFromStream(&File);
    TComponent* Result = nullptr;
    TReader Reader(&Text);
    try {
        Result = Reader.ReadRootComponent(Instance);
    } catch (const EReadError& E) {
        // The file name is put in front of the reader's message.
        throw EReadError(FileName + ": " + E.what());
    }
    const auto* P = Text.Memory();
    // After the root's block only whitespace may remain; Position is where the reader stopped.
    for (int64_t I = Text.Position(); I < Text.Size(); ++I)
        if (P[I] != ' ' && P[I] != '\t' && P[I] != '\r' && P[I] != '\n') {
            // A component the reader created, because no Instance was given, is deleted before the
            // throw.
            if (!Instance)
                delete Result;
            throw EReadError(FileName + ": text after the end of the form");
        }
    // Each note gets the file name in front, as errors do.
    if (Notes)
        for (const std::string& Note : Reader.Notes())
            Notes->push_back(FileName + ": " + Note);
    return Result;
}
