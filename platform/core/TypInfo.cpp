/*
 * Keeps a process-wide registry of class references keyed by lower-cased name, and builds each
 * class's table of published properties on first request. Properties copies the parent's table,
 * then runs the publish callback, which adds entries through Add or overrides inherited ones
 * through Redeclare; both go through Place. Name lookups ignore letter case throughout. TIdentMap
 * pairs ordinal values with names.
 */
#include "platform/core/TypInfo.h"

#include "platform/core/Classes.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

bool SameName(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
           });
}

std::string Key(std::string_view Name)
{
    std::string K(Name);
    for (char& C : K)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return K;
}

bool IsIdent(std::string_view S)
{
    if (S.empty() || !(std::isalpha(static_cast<unsigned char>(S[0])) || S[0] == '_'))
        return false;
    return std::all_of(S.begin(), S.end(),
                       [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; });
}

// Words of the form text that cannot name a property.
bool IsReserved(std::string_view S)
{
    return SameName(S, "object") || SameName(S, "end") || SameName(S, "item");
}

std::map<std::string, TClass>& Registry()
{
    // A function-local static is constructed on first call, so RegisterClass calls made from other
    // static initializers find the map ready.
    static std::map<std::string, TClass> R;
    return R;
}

}  // namespace

// ------------------------------------------------------------------ TClassRef

TClassRef::TClassRef(const char* Name, TClass Parent, TCreateFn Create, TPublishFn Publish)
    : FName(Name), FParent(Parent), FCreate(Create), FPublish(Publish)
{
}

TClassRef::~TClassRef() = default;

bool TClassRef::InheritsFrom(TClass AClass) const
{
    // The walk starts at the class itself, so every class inherits from itself; a null AClass
    // never matches.
    for (TClass C = this; C; C = C->FParent)
        if (C == AClass)
            return true;
    return false;
}

bool TClassRef::ClassNameIs(std::string_view Name) const
{
    return SameName(FName, Name);
}

TComponent* TClassRef::Create(TComponent* Owner) const
{
    if (!FCreate)
        throw Exception("Cannot create an instance of class " + FName);
    return FCreate(Owner);
}

const std::vector<const TPropInfo*>& TClassRef::Properties() const
{
    if (!FTable) {
        // FBuilding catches a build that reaches this same class again, for example a publish
        // callback asking for its own properties, and throws instead of recursing forever.
        if (FBuilding)
            throw std::logic_error("The property table of " + FName + " uses itself");
        FBuilding = true;
        try {
            auto Table = std::make_unique<TPropTable>(this);
            // The parent's entries go in first so that Place can replace them by name.
            if (FParent)
                Table->Inherit(FParent->Properties());
            if (FPublish)
                FPublish(*Table);
            // The table is cached only after a full build; on an exception FBuilding is cleared
            // and a later call rebuilds from scratch.
            FTable = std::move(Table);
        } catch (...) {
            FBuilding = false;
            throw;
        }
        FBuilding = false;
    }
    return FTable->All();
}

const TPropInfo* TClassRef::FindProperty(std::string_view Name) const
{
    Properties();
    return FTable->Find(Name);
}

// ------------------------------------------------------------------ registry

void RegisterClass(TClass AClass)
{
    if (!AClass)
        return;
    // Keys are lower-cased, so registering the same TClass again is a no-op, while a different
    // class whose name differs only in case throws.
    auto [It, Added] = Registry().emplace(Key(AClass->ClassName()), AClass);
    if (!Added && It->second != AClass)
        throw std::logic_error("A class named " + AClass->ClassName() + " is already registered");
}

void RegisterClasses(std::initializer_list<TClass> Classes)
{
    for (TClass C : Classes)
        RegisterClass(C);
}

void UnRegisterClass(TClass AClass)
{
    if (!AClass)
        return;
    auto It = Registry().find(Key(AClass->ClassName()));
    // Erases only when the entry is this very class, leaving another class registered under the
    // same name in place.
    if (It != Registry().end() && It->second == AClass)
        Registry().erase(It);
}

TClass GetClass(std::string_view ClassName)
{
    auto It = Registry().find(Key(ClassName));
    return It == Registry().end() ? nullptr : It->second;
}

TClass FindClass(std::string_view ClassName)
{
    TClass C = GetClass(ClassName);
    if (!C)
        throw EClassNotFound("Class " + std::string(ClassName) + " not found");
    return C;
}

// ------------------------------------------------------------------ TIdentMap

TIdentMap TIdentMap::Names(std::initializer_list<const char*> Names)
{
    TIdentMap M;
    int64_t V = 0;
    // Values follow list order from 0, so BooleanIdentMap has False = 0 and True = 1.
    for (const char* N : Names)
        M.FEntries.push_back({V++, N});
    return M;
}

const char* TIdentMap::ToIdent(int64_t Value) const
{
    for (const TIdentMapEntry& E : FEntries)
        if (E.Value == Value)
            return E.Name;
    return nullptr;
}

bool TIdentMap::ToValue(std::string_view Ident, int64_t& Value) const
{
    for (const TIdentMapEntry& E : FEntries)
        if (SameName(E.Name, Ident)) {
            Value = E.Value;
            return true;
        }
    return false;
}

const TIdentMap& BooleanIdentMap()
{
    static const TIdentMap M = TIdentMap::Names({"False", "True"});
    return M;
}

// ------------------------------------------------------------------ tables

bool TPropInfo::IsDefault(TObject* Instance) const
{
    // A component property counts as default exactly when it holds no component, whatever default
    // was declared.
    if (FKind == tkComponent)
        return GetComponent(Instance) == nullptr;
    if (!FHasDefault || IsAlias())
        return false;
    // A custom predicate, when set, replaces the comparison with the stored default.
    if (FIsDefaultOf)
        return FIsDefaultOf(Instance);
    switch (FKind) {
    case tkInteger:
    case tkEnumeration:
    case tkSet:
        return GetOrd(Instance) == FDefaultOrd;
    case tkFloat:
        return GetFloat(Instance) == FDefaultFloat;
    case tkString:
        return GetString(Instance) == FDefaultString;
    case tkClass:
    case tkComponent:
        break;
    }
    return false;
}

const TPropInfo* TPropTable::Find(std::string_view Name) const
{
    for (const TPropInfo* P : FAll)
        if (SameName(P->Name(), Name))
            return P;
    return nullptr;
}

TPropInfo& TPropTable::Place(std::unique_ptr<TPropInfo> Info)
{
    TPropInfo* P = Info.get();
    // Publishing one name twice within the same class throws, even when the case differs.
    for (const auto& Own : FOwn)
        if (SameName(Own->Name(), P->Name()))
            throw std::logic_error(FOwner->ClassName() + " publishes " + P->Name() + " twice");
    FOwn.push_back(std::move(Info));
    // An own entry overriding an inherited one takes its slot, keeping the inherited order; new
    // names are appended.
    for (const TPropInfo*& Slot : FAll)
        if (SameName(Slot->Name(), P->Name())) {
            Slot = P;
            return *P;
        }
    FAll.push_back(P);
    return *P;
}

TPropInfo& TPropTable::Add(const std::string& Name, TTypeKind Kind)
{
    if (!IsIdent(Name) || IsReserved(Name))
        throw std::logic_error(FOwner->ClassName() + ": \"" + Name + "\" cannot name a property");
    auto Info = std::make_unique<TPropInfo>();
    Info->FName = Name;
    Info->FKind = Kind;
    return Place(std::move(Info));
}

TPropInfo& TPropTable::Redeclare(const std::string& Name)
{
    const TPropInfo* Old = Find(Name);
    bool Own = false;
    for (const auto& O : FOwn)
        Own = Own || O.get() == Old;
    // Only an inherited, non-alias entry can be redeclared; Place then puts the copy into the
    // inherited slot.
    if (!Old || Own || Old->IsAlias())
        throw std::logic_error(FOwner->ClassName() + " redeclares " + Name + ", which it does not inherit");
    return Place(std::make_unique<TPropInfo>(*Old));
}

const TPropInfo* GetPropInfo(const TObject* Instance, std::string_view Name)
{
    // A null instance gives nullptr rather than throwing.
    return Instance ? Instance->ClassType()->FindProperty(Name) : nullptr;
}

const TPropInfo* GetPropInfo(TClass AClass, std::string_view Name)
{
    return AClass ? AClass->FindProperty(Name) : nullptr;
}
