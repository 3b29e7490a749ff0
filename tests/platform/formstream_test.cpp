// Class references, published-property tables and the form stream: forms
// written and read back byte for byte, defaults and older names, references,
// and the reader's refusal of damaged forms.
#include "FormTestClasses.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/streaming/Filer.h"
#include "platform/controls/Menus.h"
#include "platform/streaming/PublishedProps.h"
#include "platform/streaming/Streams.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Another class of a registered class's name.
namespace clash {
// Has the same class name as the registered TTestThing but is a different class, so RegisterClass
// can be shown to refuse it while the registry keeps the first entry.
class TTestThing : public TComponent {
    OZ_CLASS(TTestThing, TComponent);

public:
    using TComponent::TComponent;
};
}  // namespace clash

namespace {

// A control with the platform's published control properties.
class TTestControl : public TCustomControl {
    // Publishes nothing of its own, so anything it writes comes from the property tables of
    // TCustomControl and its ancestors.
    OZ_CLASS(TTestControl, TCustomControl);

public:
    using TCustomControl::TCustomControl;
};

// A control that also shows the control properties concrete classes
// publish.
class TTestShowingControl : public TCustomControl {
    // Used to check that the control properties concrete classes publish are written, read back
    // and left out when they hold their defaults.
    OZ_CLASS(TTestShowingControl, TCustomControl);

public:
    using TCustomControl::TCustomControl;

    // Each PublishX call adds that property's entry to this class's table. Written forms list
    // properties in table order, ancestors first, which fixes the line order the expected texts in
    // these tests depend on.
    static void Publish(TPublisher<TTestShowingControl>& P)
    {
        PublishAnchors(P);
        PublishConstraints(P);
        PublishCtl3D(P);
        PublishDragCursor(P);
        PublishDragKind(P);
        PublishDragMode(P);
        PublishParentCtl3D(P);
        PublishParentFont(P);
        PublishParentShowHint(P);
        PublishPopupMenu(P);
        PublishTabOrder(P);
    }
};

// Builds its font in Arial 14, as an instrument's scale does.
class TTestFontOwner : public TComponent {
    OZ_CLASS(TTestFontOwner, TComponent);

public:
    // KeepAsDefaults after setting name and size makes this font, not the platform's default font,
    // the base the writer compares against. An untouched owner therefore writes no Font lines at
    // all.
    explicit TTestFontOwner(TComponent* AOwner) : TComponent(AOwner)
    {
        FFont.SetName("Arial");
        FFont.SetSize(14);
        FFont.KeepAsDefaults();
    }
    TFont* Font() { return &FFont; }
    // Published as an object property, so its fields are written and read as Font.Name,
    // Font.Height and so on, not as a single value.
    static void Publish(TPublisher<TTestFontOwner>& P) { P.Object("Font", &TTestFontOwner::Font); }

private:
    TFont FFont;
};

// Every test using this fixture registers the test classes first, because the reader finds a
// form's classes by name and refuses any class that is not registered.
class FormStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Safe to call before each test: registering the same classes again does nothing.
        RegisterTestClasses();
        // The classes local to this file are registered here too, since they are not in
        // RegisterTestClasses.
        RegisterClasses({TTestControl::StaticClass(), TTestShowingControl::StaticClass(),
                         TTestFontOwner::StaticClass()});
    }
};

// Returns the exact bytes WriteComponent puts in a memory stream, so tests can compare a written
// form with an expected text byte for byte.
std::string Write(TComponent* C)
{
    TMemoryStream S;
    S.WriteComponent(C);
    return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

// Loads Text into a fresh memory stream, rewinds it and reads one component. With Into set, the
// reader fills that existing component, which the caller already owns, so the returned pointer
// stays empty. Otherwise the pointer takes ownership of the new root. A read that throws passes
// the exception on and returns nothing.
std::unique_ptr<TComponent> Read(const std::string& Text, TComponent* Into = nullptr)
{
    TMemoryStream S;
    S.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
    // ReadComponent starts at the current position, which WriteBuffer has left at the end, so the
    // stream must be rewound first.
    S.SetPosition(0);
    TComponent* C = S.ReadComponent(Into);
    return std::unique_ptr<TComponent>(Into ? nullptr : C);
}

// Looks a component up by name among the components Owner owns and casts it to T. A missing
// component or one of another class records a test failure and yields null, so callers that
// dereference the result should assert first.
template <class T>
T* Child(TComponent* Owner, const std::string& Name)
{
    auto* C = dynamic_cast<T*>(Owner->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
}

// A form with every kind of value: nested owned components, sub-objects,
// a collection, references (one to the root, one two levels down, one from
// a collection item), binary bytes, a list, enumerations, sets and texts
// needing escapes.
std::unique_ptr<TTestThing> FullForm()
{
    // The writer turns Root into the first line of FullText, so each value set below has to match
    // that text.
    auto Root = std::make_unique<TTestThing>(nullptr);
    Root->SetName("Root");
    auto* Child1 = new TTestThing(Root.get());
    Child1->SetName("Child1");
    auto* Grand = new TTestDerived(Child1);
    Grand->SetName("Grand");
    Grand->SetNote("deep");
    // TTestDerived's own default Count is 7, so 0 is not the default and "Count = 0" appears under
    // Grand.
    Grand->SetCount(0);
    auto* Child2 = new TTestThing(Root.get());
    Child2->SetName("Child2");
    // A reference back to the root is written under the root's own name, "Partner = Root".
    Child2->SetPartner(Root.get());
    // tsNone is not TTestThing's default shape, so it is written.
    Child2->SetShape(tsNone);

    Root->SetCount(-42);
    // This is -(2^53 + 1), which a double cannot hold exactly, so the value must survive as a
    // 64-bit integer from text to value and back.
    Root->SetBig(-9007199254740993);
    // 255 is the top of Small's published range, 0 to 255.
    Root->SetSmall(255);
    Root->SetActive(true);
    Root->SetShape(tsSquare);
    Root->SetOptions(TTestOptions{toSecond, toThird});
    // 0.1 has no exact binary form, so the written "0.1" must read back to the same double.
    Root->SetRatio(0.1);
    // The quotes, backslash, line break, tab, control byte and lone high byte each turn into an
    // escape in FullText, while the valid multi-byte sequence is written unchanged.
    Root->SetCaption(std::string("Flow \"in\" \xC2\xB5L\\s\n\t\x01 \xFF"));
    Root->SetColor(clRed);
    Root->Part()->SetSize(9);
    Root->Part()->Font()->SetStyle(TFontStyles{fsBold, fsUnderline});
    // The colour has no name, so it is written as a number: 1 + 2*256 + 3*65536 = 197121.
    Root->Part()->Font()->SetColor(RGB(1, 2, 3));
    Root->Part()->Font()->SetName("Arial");
    Root->Part()->Pen()->SetWidth(3);
    Root->Part()->Pen()->SetStyle(psDot);
    auto* I0 = static_cast<TTestItem*>(Root->Items()->Add());
    I0->SetValue(-2.5);
    // Child2 is written after Items, so reading this target needs a reference that is resolved
    // only after the whole form has been read.
    I0->SetTarget(Child2);
    auto* I1 = static_cast<TTestItem*>(Root->Items()->Add());
    I1->SetText("second");
    Root->Lines()->Add("one");
    // An empty line is still written, as "", so Lines keeps a count of two.
    Root->Lines()->Add("");
    // Grand is owned by Child1, not by Root, so the reference is written as the path
    // "Child1.Grand".
    Root->SetBuddy(Grand);
    // The bytes are I*7 truncated to 8 bits: 0, 7, 14 and so on up to 252 at I=36. At I=37, 259
    // wraps to 3, which is the "03" in the second blob line of FullText. The first line holds 32
    // bytes, the second the remaining 8.
    for (int I = 0; I < 40; ++I)
        Root->Blob().push_back(static_cast<uint8_t>(I * 7));
    Root->Points() = {1, -2, 3};
    Child1->SetRatio(1e300);
    // Checks both ends of the range: 1e300 is written as "1E300", and INT64_MIN keeps its exact
    // digits.
    Child1->SetBig(INT64_MIN);
    return Root;
}

// The layout FullText expects: a component's own properties come first, in table order, not the
// order they were set; sub-object fields are flattened as Part.Font.Name; a collection sits in
// <...>, lists in (...) and binary in {...}; owned children come last, each in its own object
// block, indented two spaces per level.
const char* const FullText =
    "object Root: TTestThing\n"
    "  Count = -42\n"
    "  Big = -9007199254740993\n"
    "  Small = 255\n"
    "  Active = True\n"
    "  Shape = tsSquare\n"
    "  Options = [toSecond, toThird]\n"
    "  Ratio = 0.1\n"
    "  Caption = \"Flow \\\"in\\\" \xC2\xB5L\\\\s\\n\\t\\x01 \\xFF\"\n"
    "  Color = clRed\n"
    "  Part.Size = 9\n"
    "  Part.Font.Color = 197121\n"
    "  Part.Font.Name = \"Arial\"\n"
    "  Part.Font.Style = [fsBold, fsUnderline]\n"
    "  Part.Pen.Style = psDot\n"
    "  Part.Pen.Width = 3\n"
    "  Items = <\n"
    "    item\n"
    "      Value = -2.5\n"
    "      Target = Child2\n"
    "    end\n"
    "    item\n"
    "      Text = \"second\"\n"
    "    end>\n"
    "  Lines.Strings = (\n"
    "    \"one\"\n"
    "    \"\")\n"
    "  Buddy = Child1.Grand\n"
    "  Blob = {\n"
    "    00070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D9\n"
    "    E0E7EEF5FC030A11}\n"
    "  Points = (\n"
    "    1\n"
    "    -2\n"
    "    3)\n"
    "  object Child1: TTestThing\n"
    "    Big = -9223372036854775808\n"
    "    Ratio = 1E300\n"
    "    object Grand: TTestDerived\n"
    "      Count = 0\n"
    "      Note = \"deep\"\n"
    "    end\n"
    "  end\n"
    "  object Child2: TTestThing\n"
    "    Shape = tsNone\n"
    "    Partner = Root\n"
    "  end\n"
    "end\n";

}  // namespace

// ------------------------------------------------------------ class references

TEST(ClassReference, NamesParentsAndVirtualConstructor)
{
    // TObject holds no data members, so a class's identity has to come from the virtual ClassType
    // and not from a stored field.
    EXPECT_EQ(sizeof(TObject), sizeof(void*)) << "TObject carries no data";

    TTestDerived D(nullptr);
    TObject* O = &D;
    EXPECT_EQ(O->ClassName(), "TTestDerived");
    EXPECT_EQ(O->ClassType(), TTestDerived::StaticClass());
    EXPECT_EQ(TTestDerived::StaticClass()->ClassParent(), TTestThing::StaticClass());
    EXPECT_EQ(TTestThing::StaticClass()->ClassParent(), TComponent::StaticClass());
    EXPECT_EQ(TComponent::StaticClass()->ClassParent()->ClassParent(), TObject::StaticClass());
    EXPECT_EQ(TObject::StaticClass()->ClassParent(), nullptr);
    EXPECT_TRUE(O->InheritsFrom(TTestThing::StaticClass()));
    EXPECT_TRUE(O->InheritsFrom(TPersistent::StaticClass()));
    EXPECT_FALSE(TTestThing::StaticClass()->InheritsFrom(TTestDerived::StaticClass()));
    // ClassNameIs ignores case: "ttestthing" matches.
    EXPECT_TRUE(TTestThing::StaticClass()->ClassNameIs("ttestthing"));

    // A class that declares nothing answers with its nearest declaring ancestor.
    TTestUndeclared U(nullptr);
    // TTestUndeclared is a TTestThing in the test classes. Its name and class reference are those
    // of TTestThing.
    EXPECT_EQ(U.ClassName(), "TTestThing");

    // Platform classes answer for themselves.
    TFont F;
    TStringList L;
    EXPECT_EQ(F.ClassName(), "TFont");
    // Platform classes report their parent classes by name too, not only the test classes.
    EXPECT_EQ(F.ClassType()->ClassParent()->ClassName(), "TGraphicsObject");
    EXPECT_EQ(L.ClassName(), "TStringList");
    EXPECT_EQ(L.ClassType()->ClassParent()->ClassName(), "TStrings");

    // The virtual constructor makes the class it belongs to, owned by Owner.
    TComponent Owner(nullptr);
    // Create on a class reference runs that class's own constructor, which is why Count below is
    // TTestDerived's 7 and not TTestThing's default.
    TComponent* C = TTestDerived::StaticClass()->Create(&Owner);
    EXPECT_EQ(C->ClassType(), TTestDerived::StaticClass());
    EXPECT_EQ(C->Owner(), &Owner);
    EXPECT_EQ(static_cast<TTestDerived*>(C)->Count(), 7) << "its own constructor ran";
    // TFont and TStrings cannot be made by class reference, and Create on such a class throws
    // rather than returning null.
    EXPECT_FALSE(TFont::StaticClass()->CanCreate());
    EXPECT_FALSE(TStrings::StaticClass()->CanCreate());
    EXPECT_THROW(TFont::StaticClass()->Create(nullptr), Exception);
}

TEST(ClassReference, RegistryFindsRegisteredClassesByName)
{
    RegisterTestClasses();
    // Registering again is neither an error nor a second entry.
    RegisterTestClasses();   // twice does nothing
    // Class lookup ignores case, as "TTESTTHING" shows.
    EXPECT_EQ(GetClass("TTESTTHING"), TTestThing::StaticClass());
    EXPECT_EQ(FindClass("TTestDerived"), TTestDerived::StaticClass());
    // GetClass answers null for an unknown name, while FindClass throws EClassNotFound.
    EXPECT_EQ(GetClass("TTestUnregistered"), nullptr);
    EXPECT_THROW(FindClass("TTestUnregistered"), EClassNotFound);

    // Another class under a registered name is refused.
    EXPECT_THROW(RegisterClass(clash::TTestThing::StaticClass()), std::logic_error);
    // The refused registration leaves the first class under that name in place.
    EXPECT_EQ(GetClass("TTestThing"), TTestThing::StaticClass());
    RegisterClass(TTestUnregistered::StaticClass());
    EXPECT_EQ(FindClass("TTestUnregistered"), TTestUnregistered::StaticClass());
    // After UnRegisterClass the name is unknown again, so later tests see TTestUnregistered as not
    // registered, which the damaged-form case "unknown class TTestUnregistered" relies on.
    UnRegisterClass(TTestUnregistered::StaticClass());
    EXPECT_EQ(GetClass("TTestUnregistered"), nullptr);
}

// -------------------------------------------------------------- property tables

TEST(PropertyTable, AncestorsFirstAndRedeclaredInPlace)
{
    TTestDerived D(nullptr);
    // The table of the instance's real class, inherited entries included.
    const auto& Props = D.ClassType()->Properties();
    std::vector<std::string> Names;
    for (const TPropInfo* P : Props)
        Names.push_back(P->Name());
    ASSERT_GE(Names.size(), 4u);
    // TComponent's Tag comes first and TTestDerived's own Note last. Count keeps its place at 1
    // even though TTestDerived declares a different default for it: a redeclared property replaces
    // its entry in place instead of being added again.
    EXPECT_EQ(Names.front(), "Tag") << "TComponent's property first";
    EXPECT_EQ(Names[1], "Count");
    EXPECT_EQ(Names.back(), "Note");

    // Property lookup ignores case.
    const TPropInfo* Count = GetPropInfo(&D, "count");
    ASSERT_NE(Count, nullptr);
    EXPECT_EQ(Count, Props[1]);
    // IsDefault compares the instance's value with the default stored in that property entry. D's
    // Count is 7, which is the default in TTestDerived's entry.
    EXPECT_TRUE(Count->IsDefault(&D)) << "TTestDerived's default is 7";
    TTestThing T(nullptr);
    // Checked on the same D with Count 7, TTestThing's entry for Count says false, because the
    // default belongs to each class's entry and TTestThing's default is not 7.
    EXPECT_FALSE(GetPropInfo(&T, "Count")->IsDefault(&D));
    EXPECT_EQ(GetPropInfo(&T, "Note"), nullptr);

    const TPropInfo* Small = GetPropInfo(&T, "Small");
    EXPECT_EQ(Small->Kind(), tkInteger);
    // The range is what makes the reader refuse "Small = -1" as out of range among the
    // damaged-form cases.
    EXPECT_EQ(Small->MinValue(), 0);
    EXPECT_EQ(Small->MaxValue(), 255);
    EXPECT_EQ(GetPropInfo(&T, "Options")->Kind(), tkSet);
    EXPECT_EQ(GetPropInfo(&T, "Active")->Kind(), tkEnumeration);
    EXPECT_EQ(GetPropInfo(&T, "Part")->Kind(), tkClass);
    EXPECT_EQ(GetPropInfo(&T, "Buddy")->Kind(), tkComponent);
    // Aliases are the older names: they are read but never written, as the Amount and PartSize
    // reads below show.
    EXPECT_TRUE(GetPropInfo(&T, "Amount")->IsAlias());
    EXPECT_EQ(GetPropInfo(&T, "PartSize")->AliasOf(), "Part.Size");

    // The accessors reach the instance's values.
    GetPropInfo(&T, "Shape")->SetOrd(&T, tsSquare);
    EXPECT_EQ(T.Shape(), tsSquare);
    GetPropInfo(&T, "Caption")->SetString(&T, "x");
    EXPECT_EQ(T.Caption(), "x");
    EXPECT_EQ(GetPropInfo(&T, "Part")->GetObject(&T), T.Part());

    // Platform persistent classes chain like any other.
    TFont F;
    EXPECT_TRUE(GetPropInfo(&F, "Height")->IsDefault(&F));
    F.SetSize(12);
    EXPECT_FALSE(GetPropInfo(&F, "Height")->IsDefault(&F));
    // Size is worked out from Height, so only Height is stored. Setting Size to 12 changes Height
    // away from its default.
    EXPECT_FALSE(GetPropInfo(&F, "Size")->IsStored(&F)) << "Size is read, Height stored";
}

TEST(PropertyTable, MisdeclaredTablesAreRefused)
{
    // Publishes Tag twice. The duplicate is caught only when the table is first built, in
    // Properties() below, and not when the class is declared.
    class TBad : public TComponent {
        OZ_CLASS(TBad, TComponent);

    public:
        using TComponent::TComponent;
        static void Publish(TPublisher<TBad>& P)
        {
            P.Integer("Tag", &TBad::Tag, &TBad::SetTag);
            P.Integer("Tag", &TBad::Tag, &TBad::SetTag);
        }
    };
    // "End" matches the form keyword "end", since names in a form ignore case, so a property of
    // that name could not be told apart from the end of a block.
    class TReserved : public TComponent {
        OZ_CLASS(TReserved, TComponent);

    public:
        using TComponent::TComponent;
        static void Publish(TPublisher<TReserved>& P) { P.Integer("End", &TReserved::Tag, &TReserved::SetTag); }
    };
    // Both bad tables are refused with std::logic_error at the first call to Properties().
    EXPECT_THROW(TBad::StaticClass()->Properties(), std::logic_error);
    EXPECT_THROW(TReserved::StaticClass()->Properties(), std::logic_error);
}

// ------------------------------------------------------------------ round trips

TEST_F(FormStream, EveryKindOfValueRoundTripsByteForByte)
{
    auto Root = FullForm();
    // The exact expected text, so any change in order, spacing or number format shows here.
    const std::string Text = Write(Root.get());
    EXPECT_EQ(Text, FullText);

    auto Copy = Read(Text);
    ASSERT_NE(Copy, nullptr);
    // Writing the copy again gives the same bytes, so nothing is lost or reordered by a round
    // trip.
    EXPECT_EQ(Write(Copy.get()), Text);

    auto* R = dynamic_cast<TTestThing*>(Copy.get());
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->Caption(), Root->Caption()) << "escapes and a stray byte come back";
    // Exact equality: the text written for 0.1 reads back to the very same double.
    EXPECT_EQ(R->Ratio(), 0.1);
    EXPECT_EQ(R->Options(), (TTestOptions{toSecond, toThird}));
    EXPECT_EQ(R->Part()->Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(R->Blob(), Root->Blob());
    EXPECT_EQ(R->Points(), Root->Points());
    EXPECT_EQ(R->Lines()->Count(), 2);
    ASSERT_EQ(R->Items()->Count(), 2);

    auto* Child1 = Child<TTestThing>(R, "Child1");
    auto* Child2 = Child<TTestThing>(R, "Child2");
    auto* Grand = Child<TTestDerived>(Child1, "Grand");
    // A block nested inside Child1's block comes back owned by Child1, not by the root.
    EXPECT_EQ(Grand->Owner(), Child1) << "nested as owned";
    EXPECT_EQ(Grand->Count(), 0);
    // Buddy and Target were written as names and must point at the new copies, not at the
    // originals in Root.
    EXPECT_EQ(R->Buddy(), Grand);
    EXPECT_EQ(R->Item(0)->Target(), Child2);
    EXPECT_EQ(Child2->Partner(), R);
    EXPECT_EQ(Child1->Big(), INT64_MIN);

    // Loaded once each, after the references were resolved, and the loading
    // state ends with it.
    for (TTestThing* T : {R, Child1, Child2, static_cast<TTestThing*>(Grand)}) {
        EXPECT_EQ(T->LoadedCount(), 1) << T->Name();
        EXPECT_TRUE(T->WasLoading()) << T->Name();
        EXPECT_FALSE(T->ComponentState().Contains(csLoading)) << T->Name();
    }
    // The Buddy seen inside Loaded is already Grand, so references are resolved before any Loaded
    // call.
    EXPECT_EQ(R->BuddyWhenLoaded(), Grand);
}

TEST_F(FormStream, DefaultsAreNotWrittenAndOlderNamesOnlyRead)
{
    TTestThing Fresh(nullptr);
    Fresh.SetName("Fresh");
    // An assigned event handler is not part of the form and adds nothing to the written text.
    Fresh.OnChange = [](TObject*) {};
    // Properties at their defaults are not written, so a fresh component writes only its object
    // and end lines.
    EXPECT_EQ(Write(&Fresh), "object Fresh: TTestThing\nend\n");

    TTestDerived D(nullptr);
    // With no name, the object line has only the class.
    EXPECT_EQ(Write(&D), "object TTestDerived\nend\n") << "7 is its own default";
    D.SetCount(0);
    EXPECT_EQ(Write(&D), "object TTestDerived\n  Count = 0\nend\n");

    // Old names (Amount, PartSize), names in other case (oldflag, shape) and an enumeration value
    // in capitals are all accepted.
    auto Old = Read("object Old: TTestThing\n"
                    "  Amount = 4\n"
                    "  PartSize = 8\n"
                    "  oldflag = true\n"
                    "  shape = TSSQUARE\n"
                    "end");
    auto* T = static_cast<TTestThing*>(Old.get());
    EXPECT_EQ(T->Count(), 4);
    EXPECT_EQ(T->Part()->Size(), 8);
    EXPECT_TRUE(T->Active());
    EXPECT_EQ(T->Shape(), tsSquare);
    // The current names are written back, in table order, and Part.Size after the component's own
    // values.
    EXPECT_EQ(Write(T), "object Old: TTestThing\n"
                        "  Count = 4\n"
                        "  Active = True\n"
                        "  Shape = tsSquare\n"
                        "  Part.Size = 8\n"
                        "end\n");

    // A colour by name or number; floats from integers; special floats.
    auto V = Read("object V: TTestThing\n Color = 255 Ratio = 2 Part.Font.Color = clwindowtext\nend\n");
    auto* W = static_cast<TTestThing*>(V.get());
    EXPECT_EQ(W->Color(), clRed);
    EXPECT_EQ(W->Ratio(), 2.0);
    EXPECT_EQ(W->Part()->Font()->Color(), clWindowText);
    W->SetRatio(std::numeric_limits<double>::infinity());
    // Infinity is written as INF and reads back as infinity, so the second write matches the
    // first.
    EXPECT_NE(Write(W).find("Ratio = INF\n"), std::string::npos);
    EXPECT_EQ(Write(Read(Write(W)).get()), Write(W));

    // Floats keep every bit, the smallest and largest included.
    for (double X : {5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, -1e-5, 123456789012345678.0, 3.0}) {
        W->SetRatio(X);
        auto Back = Read(Write(W));
        EXPECT_EQ(static_cast<TTestThing*>(Back.get())->Ratio(), X) << Write(W);
    }
}

TEST(Collection, ItemsBelongToTheirCollection)
{
    TComponent Owner(nullptr);
    // Both collections make TTestItem entries through the same factory and share one owner.
    TCollection A(&Owner, MakeCollectionItem<TTestItem>), B(&Owner, MakeCollectionItem<TTestItem>);
    EXPECT_EQ(A.Owner(), &Owner);
    auto* I0 = static_cast<TTestItem*>(A.Add());
    auto* I1 = static_cast<TTestItem*>(A.Add());
    I1->SetText("one");
    EXPECT_EQ(I1->Index(), 1);
    // FindItemID finds an item by its ID, which keeps pointing at the same item when the index
    // changes.
    EXPECT_EQ(A.FindItemID(I1->ID()), I1);
    // Moving I1 to index 0 shifts I0 to 1.
    I1->SetIndex(0);
    EXPECT_EQ(A.Items(0), I1);
    // SetCollection takes the item out of A and appends it to B.
    I0->SetCollection(&B);
    EXPECT_EQ(A.Count(), 1);
    EXPECT_EQ(B.Items(0), I0);
    delete I1;   // an item leaves its collection when freed
    EXPECT_EQ(A.Count(), 0);
    // With the collection empty, index 0 is out of range and throws.
    EXPECT_THROW(A.Items(0), Exception);
    A.Insert(0);
    B.Clear();
    EXPECT_EQ(B.Count(), 0);
}

TEST_F(FormStream, ReadingIntoAnExistingComponentReusesItsChildren)
{
    TTestThing Root(nullptr);
    auto* Kept = new TTestThing(&Root);
    Kept->SetName("Kept");
    // Read is given Root, so Root is filled in place and Read's returned pointer stays empty.
    Read("object Root: TTestThing\n"
         "  Count = 3\n"
         "  object Kept: TTestThing\n"
         "    Count = 5\n"
         "  end\n"
         "  object Added: TTestDerived\n"
         "  end\n"
         "end\n",
         &Root);
    // The name in the text matches, and Root keeps it.
    EXPECT_EQ(Root.Name(), "Root");
    EXPECT_EQ(Root.Count(), 3);
    // Kept is reused instead of being duplicated, and Added is created, so Root ends with two
    // components.
    EXPECT_EQ(Root.ComponentCount(), 2);
    EXPECT_EQ(Root.FindComponent("Kept"), Kept);
    EXPECT_EQ(Kept->Count(), 5);
    EXPECT_NE(dynamic_cast<TTestDerived*>(Root.FindComponent("Added")), nullptr);

    // A component that frees its own child before reading gets the stored one.
    TTestHolder Holder(nullptr);
    // The stored Embedded ends up as Holder's single component, carrying the stored Count of 9.
    Read("object Holder: TTestHolder\n"
         "  object Embedded: TTestThing\n"
         "    Count = 9\n"
         "  end\n"
         "end\n",
         &Holder);
    ASSERT_EQ(Holder.ComponentCount(), 1);
    EXPECT_EQ(static_cast<TTestThing*>(Holder.Components(0))->Count(), 9);

    // A form of another class is refused.
    TTestThing Other(nullptr);
    // The text names TTestHolder but Other is a TTestThing, so the reader refuses it with
    // EReadError.
    EXPECT_THROW(Read("object X: TTestHolder\nend\n", &Other), EReadError);
}

TEST_F(FormStream, ReferencesResolveByNameAfterTheWholeForm)
{
    // Named before it is read; by the path of its owners, or as an older
    // writer named a component whose owner the reader changes: by the one
    // component of that name inside the blocks of the names before it.
    auto F = Read("object Root: TTestThing\n"
                  "  Buddy = Later\n"
                  "  Partner = Inner\n"
                  "  object Later: TTestThing\n"
                  "    Buddy = nil\n"
                  "    Partner = Root.Later.Inner\n"
                  "    object Inner: TTestThing\n"
                  "      Partner = Later.Inner\n"
                  "    end\n"
                  "  end\n"
                  "end\n");
    // Buddy = Later and Partner = Inner sit above the blocks that define them, so they can be
    // matched only after the whole form is read.
    auto* R = static_cast<TTestThing*>(F.get());
    auto* Later = Child<TTestThing>(R, "Later");
    auto* Inner = Child<TTestThing>(Later, "Inner");
    EXPECT_EQ(R->Buddy(), Later);
    EXPECT_EQ(R->Partner(), Inner);
    EXPECT_EQ(Later->Partner(), Inner);
    // Inner refers to itself through the path Later.Inner.
    EXPECT_EQ(Inner->Partner(), Inner);

    // A name that finds no component, or two, is an error naming the
    // property and the name; so is a component the property does not take.
    const std::string Head = "object Root: TTestThing\n"
                             "  object A: TTestThing\n    object X: TTestThing\n    end\n  end\n"
                             "  object B: TTestThing\n    object X: TTestThing\n    end\n  end\n"
                             "  object H: TTestHolder\n  end\n";
    // The message line is 12: Head is 11 lines (the Root line, four lines each for A and B with
    // their X, and two for H), so the added property line is the twelfth.
    const std::pair<std::string, std::string> Cases[] = {
        {"  Partner = Nowhere\n", "Root.Partner: Nowhere names no component of the form (line 12)"},
        {"  Items = < item Target = A.Nowhere end >\n",
         "Root.Items[0].Target: A.Nowhere names no component of the form (line 12)"},
        {"  Partner = X\n", "Root.Partner: X names more than one component of the form (line 12)"},
        {"  Partner = H\n", "Root.Partner: H is a TTestHolder, which Partner does not take (line 12)"},
    };
    // Each case is a form with one bad reference. Read has to throw EReadError with exactly the
    // message given, and reaching ADD_FAILURE means the read succeeded.
    for (const auto& [Line, Message] : Cases) {
        try {
            Read(Head + Line + "end\n");
            ADD_FAILURE() << Line;
        } catch (const EReadError& E) {
            EXPECT_EQ(E.what(), Message);
        }
    }
    // A and B each hold an X, so "X" alone is ambiguous, but the path B.X names exactly one
    // component.
    EXPECT_NO_THROW(Read(Head + "  Partner = B.X\nend\n"));
}

// A reference the form cannot hold is said when the form is written, with
// the component and property that hold it, what it refers to and what to do;
// nothing is written.
TEST_F(FormStream, AReferenceTheFormCannotHoldIsSaidWhenWritten)
{
    TTestThing Root(nullptr);
    Root.SetName("Root");
    auto* Inner = new TTestThing(&Root);
    Inner->SetName("Inner");
    // Unnamed has no name, so neither it nor anything under it can be named by a path.
    auto* Unnamed = new TTestThing(Inner);
    auto* InsideUnnamed = new TTestThing(Unnamed);
    InsideUnnamed->SetName("Deep");
    // Outsider and Stray are not owned by Root, so they are not in the form.
    TTestThing Outsider(nullptr);
    Outsider.SetName("Outsider");
    TTestThing Stray(nullptr);
    struct Case {
        std::function<void()> Set;
        std::string Message;
    };
    const Case Cases[] = {
        {[&] { Root.SetBuddy(&Outsider); },
         "Root.Buddy refers to Outsider, which is not in the form: clear it, or save the form that holds both"},
        {[&] { Inner->SetBuddy(&Stray); },
         "Root.Inner.Buddy refers to a TTestThing without a name, which is not in the form: clear it, or save the "
         "form that holds both"},
        {[&] { Inner->SetPartner(Unnamed); }, "Root.Inner.Partner refers to a TTestThing without a name: name it"},
        {[&] { static_cast<TTestItem*>(Root.Items()->Add())->SetTarget(InsideUnnamed); },
         "Root.Items[0].Target refers to Deep, inside a component without a name: name it"},
    };
    for (const Case& C : Cases) {
        // Every reference is cleared first so that only the case being run sets a bad one.
        Root.SetBuddy(nullptr);
        Inner->SetBuddy(nullptr);
        Inner->SetPartner(nullptr);
        Root.Items()->Clear();
        C.Set();
        TMemoryStream S;
        try {
            // The writer has to throw EWriteError with "Cannot write the form: " followed by the
            // case's message.
            S.WriteComponent(&Root);
            ADD_FAILURE() << C.Message;
        } catch (const EWriteError& E) {
            EXPECT_EQ(E.what(), "Cannot write the form: " + C.Message);
        }
        // The stream is still empty after the failed write.
        EXPECT_EQ(S.Size(), 0);
    }
}

TEST_F(FormStream, StreamPositionEndsAfterTheFormAndFilesAreReplacedWhole)
{
    TTestThing A(nullptr), B(nullptr);
    A.SetName("A");
    A.SetCount(1);
    B.SetName("B");
    B.SetCount(2);
    TMemoryStream S;
    // Two forms one after the other in a single stream.
    S.WriteComponent(&A);
    S.WriteComponent(&B);
    S.SetPosition(0);
    // Each ReadComponent stops right after its own form's end, so the second read starts at B's
    // form and the position ends at the stream's size.
    std::unique_ptr<TComponent> RA(S.ReadComponent(nullptr));
    std::unique_ptr<TComponent> RB(S.ReadComponent(nullptr));
    EXPECT_EQ(RA->Name(), "A");
    EXPECT_EQ(static_cast<TTestThing*>(RB.get())->Count(), 2);
    EXPECT_EQ(S.Position(), S.Size());

    // The process id in the folder name keeps concurrent test runs from sharing files.
    const auto Dir = std::filesystem::temp_directory_path() / ("formstream" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    const std::string File = (Dir / "form.txt").string();
    WriteComponentFile(File, &A);
    std::unique_ptr<TComponent> FA(ReadComponentFile(File, nullptr));
    EXPECT_EQ(Write(FA.get()), Write(&A));

    // A form that cannot be written leaves the file as it was, with no
    // temporary file beside it.
    TTestThing Bad(nullptr);
    // A name with spaces cannot be written as an identifier, so writing this form fails.
    Bad.SetName("not an identifier");
    EXPECT_THROW(WriteComponentFile(File, &Bad), EWriteError);
    std::ifstream In(File);
    // The file still has A's text, and the folder holds only form.txt: the failed write left no
    // other file behind.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), Write(&A));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 1);

    // Text appended after A's form makes reading the file fail with EReadError.
    std::ofstream(File, std::ios::app) << "\n  object\n";
    EXPECT_THROW(ReadComponentFile(File, nullptr), EReadError);
    std::filesystem::remove_all(Dir);
}

TEST_F(FormStream, ControlsStoreTheirPlatformProperties)
{
    TTestControl Panel(nullptr);
    Panel.SetName("Panel");
    Panel.SetBounds(5, 6, 70, 80);
    Panel.SetAlign(alTop);
    Panel.SetVisible(false);
    Panel.Font()->SetStyle(TFontStyles{fsItalic});
    Panel.SetCursor(crHandPoint);
    auto* Inner = new TTestControl(&Panel);
    Inner->SetName("Inner");
    Inner->SetParent(&Panel);
    // Inner gets its own colour while Panel keeps its default colour.
    Inner->SetColor(clYellow);

    const std::string Text = Write(&Panel);
    // Panel's colour is not written; Inner's is written together with ParentColor = False.
    EXPECT_EQ(Text.find("\n  Color"), std::string::npos) << "the parent's colour is not stored";
    EXPECT_NE(Text.find("    Color = clYellow\n    ParentColor = False\n"), std::string::npos) << Text;
    auto Copy = Read(Text);
    auto* P = static_cast<TTestControl*>(Copy.get());
    EXPECT_EQ(P->BoundsRect(), Bounds(5, 6, 70, 80));
    EXPECT_EQ(P->Align(), alTop);
    EXPECT_FALSE(P->Visible());
    EXPECT_EQ(P->Cursor(), crHandPoint);
    EXPECT_TRUE(P->Font()->Style().Contains(fsItalic));
    auto* I = Child<TTestControl>(P, "Inner");
    // Inner was owned by Panel and read inside its block, so it gets P as its parent as well.
    EXPECT_EQ(I->Parent(), P) << "a control read inside a windowed control becomes its child";
    EXPECT_EQ(I->Color(), clYellow);
    EXPECT_EQ(Write(P), Text);
}

// Bounds no window can have, from a damaged or hostile form, are taken as
// the nearest it can have.
TEST_F(FormStream, GeometryBeyondWhatAControlHoldsIsClamped)
{
    // Each out-of-range coordinate or size is brought into [-MaxControlExtent, MaxControlExtent],
    // and a negative size becomes 0. For example Height = -2147483648 becomes 0 and Top =
    // 2147483647 becomes MaxControlExtent.
    auto Copy = Read("object Panel: TTestControl\n"
                     "  Left = -2147483648\n  Width = 100\n  Height = 100\n"
                     "  object Inner: TTestControl\n"
                     "    Left = -2147483648\n    Top = 2147483647\n    Width = 0\n    Height = -2147483648\n"
                     "  end\n"
                     "  object Wide: TTestControl\n"
                     "    Left = 2147483647\n    Width = 2147483647\n    Height = 2147483647\n"
                     "  end\n"
                     "end\n");
    auto* P = static_cast<TTestControl*>(Copy.get());
    EXPECT_EQ(P->BoundsRect(), Bounds(-MaxControlExtent, 0, 100, 100));
    EXPECT_EQ(Child<TTestControl>(P, "Inner")->BoundsRect(), Bounds(-MaxControlExtent, MaxControlExtent, 0, 0));
    EXPECT_EQ(Child<TTestControl>(P, "Wide")->BoundsRect(),
              Bounds(MaxControlExtent, 0, MaxControlExtent, MaxControlExtent));
}

TEST_F(FormStream, ControlPropertiesOfConcreteClassesAndMenusReadBack)
{
    TTestShowingControl Fresh(nullptr);
    Fresh.SetName("Fresh");
    // Even at their defaults, a control's Left, Top, Width and Height are written.
    EXPECT_EQ(Write(&Fresh), "object Fresh: TTestShowingControl\n"
                             "  Left = 0\n  Top = 0\n  Width = 0\n  Height = 0\n"
                             "end\n")
        << "nothing at its default";

    TTestShowingControl Panel(nullptr);
    Panel.SetName("Panel");
    Panel.SetBounds(0, 0, 200, 100);
    auto* Menu = new TPopupMenu(&Panel);
    Menu->SetName("Menu1");
    Menu->SetAlignment(TPopupAlignment::paRight);
    // Menu items are owned by the panel, not by the menu, yet they are written nested under the
    // menu they hang in.
    auto* File = new TMenuItem(&Panel);
    File->SetName("File1");
    File->SetCaption("&File");
    // The shortcut is written as a number, 16467, not as a key name.
    File->SetShortCut(ShortCut('S', {ssCtrl}));
    Menu->Items()->Add(File);
    auto* Recent = new TMenuItem(&Panel);
    Recent->SetName("Recent1");
    Recent->SetRadioItem(true);
    Recent->SetChecked(true);
    File->Add(Recent);
    auto* A = new TTestShowingControl(&Panel);
    A->SetName("A");
    A->SetParent(&Panel);
    A->SetBounds(10, 10, 50, 20);
    A->SetAnchors({akLeft, akRight});
    A->Constraints()->SetMinWidth(40);
    A->SetCtl3D(false);
    A->SetDragCursor(crNo);
    A->SetDragKind(dkDock);
    A->SetDragMode(dmAutomatic);
    A->SetShowHint(true);
    A->SetPopupMenu(Menu);
    auto* B = new TTestShowingControl(&Panel);
    B->SetName("B");
    B->SetParent(&Panel);
    // B takes tab order 0, which moves A, placed first at 0, to 1. That is why the text below has
    // TabOrder = 1 under A.
    B->SetTabOrder(0);

    const std::string Text = Write(&Panel);
    // Setting ShowHint and Ctl3D also writes ParentShowHint = False and ParentCtl3D = False, and
    // the popup menu is written by name.
    EXPECT_EQ(Text, "object Panel: TTestShowingControl\n"
                    "  Left = 0\n  Top = 0\n  Width = 200\n  Height = 100\n"
                    "  object Menu1: TPopupMenu\n"
                    "    Alignment = paRight\n"
                    "    object File1: TMenuItem\n"
                    "      Caption = \"&File\"\n"
                    "      ShortCut = 16467\n"
                    "      object Recent1: TMenuItem\n"
                    "        Checked = True\n"
                    "        RadioItem = True\n"
                    "      end\n"
                    "    end\n"
                    "  end\n"
                    "  object A: TTestShowingControl\n"
                    "    Left = 10\n    Top = 10\n    Width = 50\n    Height = 20\n"
                    "    ShowHint = True\n"
                    "    Anchors = [akLeft, akRight]\n"
                    "    Constraints.MinWidth = 40\n"
                    "    Ctl3D = False\n"
                    "    DragCursor = crNo\n"
                    "    DragKind = dkDock\n"
                    "    DragMode = dmAutomatic\n"
                    "    ParentCtl3D = False\n"
                    "    ParentShowHint = False\n"
                    "    PopupMenu = Menu1\n"
                    "    TabOrder = 1\n"
                    "  end\n"
                    "  object B: TTestShowingControl\n"
                    "    Left = 0\n    Top = 0\n    Width = 0\n    Height = 0\n"
                    "    TabOrder = 0\n"
                    "  end\n"
                    "end\n");

    auto Copy = Read(Text);
    auto* P = static_cast<TTestShowingControl*>(Copy.get());
    auto* MenuBack = Child<TPopupMenu>(P, "Menu1");
    auto* ABack = Child<TTestShowingControl>(P, "A");
    ASSERT_TRUE(MenuBack && ABack);
    // The popup menu reference points at the copy read in this form.
    EXPECT_EQ(ABack->PopupMenu(), MenuBack);
    EXPECT_EQ(ABack->Anchors(), (TAnchors{akLeft, akRight}));
    EXPECT_EQ(ABack->Constraints()->MinWidth(), 40);
    EXPECT_FALSE(ABack->Ctl3D());
    EXPECT_EQ(ABack->DragKind(), dkDock);
    EXPECT_EQ(ABack->TabOrder(), 1);
    EXPECT_EQ(Child<TTestShowingControl>(P, "B")->TabOrder(), 0);
    // The entries hang where they hung, owned by the form as before.
    ASSERT_EQ(MenuBack->Items()->Count(), 1);
    TMenuItem* FileBack = MenuBack->Items()->Items(0);
    // The entry hanging in the menu is the component of that name owned by the form.
    EXPECT_EQ(FileBack, P->FindComponent("File1"));
    EXPECT_EQ(FileBack->Caption(), "&File");
    EXPECT_EQ(FileBack->ShortCut(), ShortCut('S', {ssCtrl}));
    ASSERT_EQ(FileBack->Count(), 1);
    EXPECT_TRUE(FileBack->Items(0)->Checked());
    EXPECT_EQ(Write(P), Text);
}

// Applying each TabOrder as its control is read would let later controls push the earlier ones
// along. Taking the stored values only after the last control gives A through D exactly 0 to 3.
TEST_F(FormStream, StoredTabOrderIsTakenOnceAllControlsAreRead)
{
    // An order that placing each control as it comes would get wrong.
    auto Form = Read("object Panel: TTestShowingControl\n"
                     "  object C: TTestShowingControl\n    TabOrder = 2\n  end\n"
                     "  object D: TTestShowingControl\n    TabOrder = 3\n  end\n"
                     "  object B: TTestShowingControl\n    TabOrder = 1\n  end\n"
                     "  object A: TTestShowingControl\n    TabOrder = 0\n  end\n"
                     "end\n");
    const std::pair<const char*, int> Expected[] = {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}};
    for (const auto& [Name, Place] : Expected)
        EXPECT_EQ(Child<TTestShowingControl>(Form.get(), Name)->TabOrder(), Place) << Name;
}

TEST_F(FormStream, FontsAreStoredAgainstTheDefaultsTheirOwnerBuilds)
{
    // Built in Arial 14: untouched it stores nothing; set to the platform's
    // default font it stores what differs from Arial 14.
    TTestFontOwner Owner(nullptr);
    // The owner's own font is the default, so nothing is written.
    EXPECT_EQ(Write(&Owner), "object TTestFontOwner\nend\n");
    TFont Platform;
    // After Assign from the platform's default font, only Height and Name differ from what the
    // owner built, so only those two are written.
    Owner.Font()->Assign(&Platform);
    const std::string Text = Write(&Owner);
    EXPECT_EQ(Text, "object TTestFontOwner\n  Font.Height = -11\n  Font.Name = \"MS Sans Serif\"\nend\n");
    auto Back = Read(Text);
    EXPECT_TRUE(static_cast<TTestFontOwner*>(Back.get())->Font()->SameAs(Platform));

    // A control that follows its parent's font stores none; one with its
    // own stores it against the platform's default, and reads back so
    // whatever its parent's font is.
    TTestShowingControl Panel(nullptr);
    Panel.SetName("Panel");
    Panel.Font()->SetName("Arial");
    Panel.Font()->SetSize(12);
    auto* Follows = new TTestShowingControl(&Panel);
    Follows->SetName("Follows");
    Follows->SetParent(&Panel);
    auto* Own = new TTestShowingControl(&Panel);
    Own->SetName("Own");
    Own->SetParent(&Panel);
    // Own starts from the platform's default font and adds bold, so only Font.Style is written,
    // together with ParentFont = False.
    Own->Font()->Assign(&Platform);
    Own->Font()->SetStyle(TFontStyles{fsBold});
    const std::string Form = Write(&Panel);
    // Follows keeps its parent's font and writes no Font lines. Its block goes from its bounds
    // straight to TabOrder.
    EXPECT_NE(Form.find("  object Follows: TTestShowingControl\n"
                        "    Left = 0\n    Top = 0\n    Width = 0\n    Height = 0\n"
                        "    TabOrder = 0\n"),
              std::string::npos)
        << Form;
    EXPECT_NE(Form.find("    Font.Style = [fsBold]\n    ParentFont = False\n"), std::string::npos) << Form;
    auto Copy = Read(Form);
    auto* FollowsBack = Child<TTestShowingControl>(Copy.get(), "Follows");
    auto* OwnBack = Child<TTestShowingControl>(Copy.get(), "Own");
    EXPECT_TRUE(FollowsBack->ParentFont());
    // Read back, Follows takes Panel's font and Own gets the font it was written with.
    EXPECT_TRUE(FollowsBack->Font()->SameAs(*Panel.Font()));
    EXPECT_FALSE(OwnBack->ParentFont());
    EXPECT_TRUE(OwnBack->Font()->SameAs(*Own->Font())) << OwnBack->Font()->Name() << " " << OwnBack->Font()->Size();
    EXPECT_EQ(Write(Copy.get()), Form);
}

// ------------------------------------------------------------ damaged forms

TEST_F(FormStream, DamagedFormsRaiseReadErrorsNamingWhatAndWhere)
{
    const std::string Head = "object Root: TTestThing\n";
    // 300 bytes, longer than the 255-byte limit on names and numbers.
    const std::string Long(300, 'a');
    struct TCase {
        std::string Text;
        std::string Message;
    };
    // Each message is looked for as a part of E.what(), so cases that leave out the line number or
    // the path still match.
    const std::vector<TCase> Cases = {
        {"", "a form begins with \"object\", not the end of the form (line 1)"},
        {"object Root: TNoSuch\nend\n", "Root: unknown class TNoSuch (line 1)"},
        {"object Root: TTestUnregistered\nend\n", "unknown class TTestUnregistered (line 1)"},
        {"object Root: TTestPart\nend\n", "unknown class TTestPart"},
        {"object\n= 1\nend\n", "a name or class name expected, not '=' (line 2)"},
        {"object A.B: TTestThing\nend\n", "plain identifiers (line 1)"},
        {Head + "  Colr = 1\nend\n", "Root.Colr: unknown property Colr of TTestThing (line 2)"},
        {Head + "  Count = \"x\"\nend\n", "Root.Count: an integer expected, not a string (line 2)"},
        {Head + "  Count 1\nend\n", "Root.Count: '=' expected, not the number 1 (line 2)"},
        {Head + "  Count = 2147483648\nend\n", "Root.Count: the value 2147483648 is out of range (line 2)"},
        {Head + "  Small = -1\nend\n", "Root.Small: the value -1 is out of range"},
        {Head + "  Big = 9223372036854775808\nend\n", "Root.Big: the number 9223372036854775808 is out of range"},
        {Head + "  Color = clPink\nend\n", "Root.Color: unknown value clPink"},
        {Head + "  Shape = tsOval\nend\n", "Root.Shape: unknown value tsOval (line 2)"},
        {Head + "  Shape = 1\nend\n", "Root.Shape: a name expected, not the number 1"},
        {Head + "  Active = Yes\nend\n", "Root.Active: unknown value Yes"},
        {Head + "  Options = [toFirst, toFourth]\nend\n", "Root.Options: unknown set element toFourth"},
        {Head + "  Options = [toFirst toSecond]\nend\n", "Root.Options: ',' expected, not 'toSecond'"},
        {Head + "  Ratio = 1e999\nend\n", "Root.Ratio: the number 1e999 is out of range"},
        {Head + "  Ratio = 1.\nend\n", "digits expected after the decimal point (line 2)"},
        {Head + "  Ratio = 1.5x\nend\n", "a malformed number (line 2)"},
        {Head + "  Caption = \"abc\nend\n", "Root.Caption: a line break inside a string (line 2)"},
        {Head + "  Caption = \"abc", "the form ends inside a string"},
        {Head + "  Caption = \"\\q\"\nend\n", "unknown escape \\q"},
        {Head + "  Caption = \"\\x4\"\nend\n", "\\x takes two hexadecimal digits"},
        {Head + "  Caption = \"\xC3(\"\nend\n", "a string that is not UTF-8"},
        {Head + "  Caption = Root\nend\n", "Root.Caption: a string expected, not 'Root'"},
        {Head + "  Blob = {0A1}\nend\n", "Root.Blob: an odd number of hexadecimal digits (line 2)"},
        {Head + "  Blob = {0G}\nend\n", "Root.Blob: 'G' in a binary value"},
        {Head + "  Blob = {00\n", "the form ends inside a binary value (line 3)"},
        {Head + "  Blob = 5\nend\n", "Root.Blob: a binary value expected, not the number 5"},
        {Head + "  Points = (1 \"two\")\nend\n", "Root.Points: an integer expected, not a string"},
        {Head + "  Points = 5\nend\n", "Root.Points: '(' expected, not the number 5"},
        {Head + "  Points = (1 2\nend\n", "Root.Points: the form ends inside a list (line 4)"},
        {Head + "  OldFlag = 1\nend\n", "Root.OldFlag: True or False expected"},
        {Head + "  Part = 5\nend\n", "Root.Part: Part is an object: give its properties as Part.Name"},
        {Head + "  Part.Sz = 1\nend\n", "Root.Part.Sz: unknown property Sz of TTestPart (line 2)"},
        {Head + "  Count.X = 1\nend\n", "Count has no properties of its own"},
        {Head + "  Part.Font.Style = [fsBold\nend\n", "',' expected, not 'end' (line 3)"},
        {Head + "  Items = < item Value = 1 >\nend\n", "Root.Items[0]: a property or end expected, not '>' (line 2)"},
        {Head + "  Items = < Value = 1 >\nend\n", "Root.Items: item or '>' expected, not 'Value'"},
        {Head + "  Items = <>\n  Items = <>\nend\n", "Root.Items: the collection is given twice (line 3)"},
        {Head + "  Items = < item Text = 5 end >\nend\n", "Root.Items[0].Text: a string expected"},
        {Head + "  Buddy = \"Root\"\nend\n", "Root.Buddy: a component name expected"},
        {Head + "  Limit = -1\nend\n", "Root.Limit: Limit must not be negative (line 2)"},
        {Head + "  item = 1\nend\n", "item outside a collection"},
        {Head + "  Count = 1\n", "Root: the form ends inside the block (line 3)"},
        {Head + "  Count = 1\n  object C: TTestThing\n", "Root.C: the form ends inside the block"},
        {Head + "  object C: TTestThing\n  end\n  object C: TTestThing\n  end\nend\n",
         "Root: the component C appears twice (line 4)"},
        {Head + "  object C: TNoSuch\n  end\nend\n", "Root: unknown class TNoSuch (line 2)"},
        {Head + "  " + Long + " = 1\nend\n", "a name longer than 255 bytes (line 2)"},
        {Head + "  Count = " + std::string(300, '1') + "\nend\n", "a number longer than 255 bytes"},
        {Head + "  Caption = \"" + std::string(FormMaxStringLength + 2, 'x') + "\"\nend\n", "a string longer than"},
        {Head + "  Points = " + std::string(100, '(') + std::string(100, ')') + "\nend\n", "nesting deeper than 64"},
        {Head + "  Count = 1 \x01\nend\n", "unexpected byte 0x01 (line 2)"},
        {Head + std::string("  Count = 1\0\nend\n", 17), "unexpected byte 0x00"},
        {Head + "  Count = 1 ;\nend\n", "unexpected character ';'"},
        {Head + "end end\n", ""},   // text after the form is the stream's business, not an error
    };
    for (const TCase& C : Cases) {
        if (C.Message.empty()) {
            // An empty message marks text that must read without an error.
            EXPECT_NO_THROW(Read(C.Text));
            continue;
        }
        try {
            Read(C.Text);
            ADD_FAILURE() << "no error for: " << C.Text.substr(0, 200);
        } catch (const EReadError& E) {
            EXPECT_NE(std::string(E.what()).find(C.Message), std::string::npos)
                << "for: " << C.Text.substr(0, 200) << "\n got: " << E.what();
        }
    }

    // Nesting blocks deeper than the limit.
    std::string Deep;
    // One level deeper than FormMaxDepth, with each block properly closed, is still refused.
    for (int I = 0; I < FormMaxDepth + 1; ++I)
        Deep += "object C" + std::to_string(I) + ": TTestThing\n";
    for (int I = 0; I < FormMaxDepth + 1; ++I)
        Deep += "end\n";
    EXPECT_THROW(Read(Deep), EReadError);
}

TEST_F(FormStream, EveryCutOfAValidFormIsRefusedWithoutLeaks)
{
    const std::string Text = FullText;
    // rfind finds the start of the last "end". Every cut before Whole + 3 ends the text before the
    // form is complete, and the cut at Whole + 3 is the whole form without its last line break.
    const size_t Whole = Text.rfind("end");
    for (size_t N = 0; N < Whole + 3; ++N)
        EXPECT_THROW(Read(Text.substr(0, N)), EReadError) << "cut at " << N;
    EXPECT_NO_THROW(Read(Text.substr(0, Whole + 3)));
}

TEST_F(FormStream, AFailedReadFreesWhatItCreatedAndEndsLoading)
{
    TTestThing Root(nullptr);
    auto* Kept = new TTestThing(&Root);
    Kept->SetName("Kept");
    // New and Newer are created, Kept's Count is read, and then tsOval fails.
    EXPECT_THROW(Read("object Root: TTestThing\n"
                      "  object New: TTestThing\n"
                      "    object Newer: TTestThing\n"
                      "    end\n"
                      "  end\n"
                      "  object Kept: TTestThing\n"
                      "    Count = 4\n"
                      "    Shape = tsOval\n"
                      "  end\n"
                      "end\n",
                      &Root),
                 EReadError);
    // Only Kept is left: the New and Newer components created during the read are freed.
    ASSERT_EQ(Root.ComponentCount(), 1);
    EXPECT_EQ(Root.Components(0), Kept);
    // What was read into an existing component before the failure stays.
    EXPECT_EQ(Kept->Count(), 4) << "what was read stays";
    EXPECT_FALSE(Root.ComponentState().Contains(csLoading));
    EXPECT_FALSE(Kept->ComponentState().Contains(csLoading));
    // The failed read makes no Loaded calls.
    EXPECT_EQ(Kept->LoadedCount(), 0);
}
