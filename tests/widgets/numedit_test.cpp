// The numeric edit and spin edit as dialogs use them: commits and when
// OnValueChanged fires, limits and their flags, bad input, masks, steps, the
// buttons' state, the parent's colour, a long text beside the buttons, and
// drops on the spin edit and drags of it.
#include "tests/support/DialogAnswers.h"
#include "widgets/IcNumEdit.h"

#include "platform/application/Application.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/testing/KeyStrokes.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "tests/support/Artifacts.h"
#include "tests/support/ChildTest.h"
#include "tests/support/DragMouse.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

class NumEdit : public ::testing::Test {
protected:
    std::unique_ptr<TIcNumSpin> E;
    int Changed = 0;
    void SetUp() override
    {
        EnsureApplication();
        E = std::make_unique<TIcNumSpin>(nullptr);
        E->OnValueChanged = [this](TObject*) { ++Changed; };
    }
    // What a user's typing does: the text changes, the field checks it.
    void Type(const std::string& S) { E->SetText(S); }
    void Enter()
    {
        char key = '\r';
        E->WidgetKeyPress(key);
    }
    void Key(uint16_t K)
    {
        E->WidgetKeyDown(K, {});
    }
    bool UpEnabled() const { return E->Button()->UpButton()->Enabled(); }
    bool DownEnabled() const { return E->Button()->DownButton()->Enabled(); }
};

TEST_F(NumEdit, StartsAtZeroWithoutAnEvent)
{
    EXPECT_EQ(E->Value(), 0.0);
    EXPECT_EQ(E->Text(), "0");
    EXPECT_EQ(E->State(), esNormal);
    EXPECT_EQ(Changed, 0);
    EXPECT_EQ(E->Color(), clWindow);
}

TEST_F(NumEdit, TypingOnlyChecksAndEnterCommits)
{
    Type("12.5");
    EXPECT_EQ(E->State(), esEditing);
    EXPECT_EQ(E->Value(), 0.0);
    EXPECT_FALSE(UpEnabled());
    EXPECT_FALSE(DownEnabled());
    Enter();
    EXPECT_EQ(E->State(), esNormal);
    EXPECT_EQ(E->Value(), 12.5);
    EXPECT_EQ(E->Text(), "12.5");
    EXPECT_EQ(Changed, 1);
    EXPECT_TRUE(UpEnabled());
    // The same text again: no event.
    Type("12.5");
    EXPECT_EQ(E->State(), esNormal);
    Enter();
    EXPECT_EQ(Changed, 1);
}

TEST_F(NumEdit, CommittedTextsPerMask)
{
    struct Case { const char* Mask; const char* Typed; double Value; const char* Shown; };
    const Case cases[] = {
        {"#0.#", "2k", 2000, "2000"},
        {"#0.#", "5m", 0.0050000002374872565, "0"},
        {"#0.#", "1E3", 1000, "1000"},
        {"#0.#", "%12", 12, "12"},
        {"#0.0#", "3.14159", 3.14159, "3.14"},
        {"#0.00#", "2.5", 2.5, "2.50"},
        {"#0.000#", "0.12345", 0.12345, "0.1235"},
        {"#0.00", "7", 7, "7.00"},
        {"#0.0", "-1.25", -1.25, "-1.3"},
    };
    for (const Case& c : cases) {
        E->SetFormatStr(c.Mask);
        Type(c.Typed);
        Enter();
        EXPECT_EQ(E->Value(), c.Value) << c.Typed;
        EXPECT_EQ(E->Text(), c.Shown) << c.Typed;
    }
}

// Code and the spin buttons are held at the limits; an entry the user typed
// past them is refused as typed (the limit in its place would be a number
// nobody typed), and the user hears why.
TEST_F(NumEdit, LimitsHoldCodeAndStepsAndRefuseEntriesPastThem)
{
    DialogAnswers Answers(mrOk);
    E->SetMaxValue(100);
    E->SetOptions({eoLimitMin, eoLimitMax});
    // Writing Options commits, and the first commit after construction
    // reports the text.
    EXPECT_EQ(Changed, 1);
    Changed = 0;
    EXPECT_TRUE(E->LimitLo());
    EXPECT_FALSE(DownEnabled());
    Type("250");
    Enter();
    EXPECT_EQ(E->Value(), 0.0);
    EXPECT_EQ(E->Text(), "250");
    EXPECT_EQ(E->State(), esError);
    EXPECT_EQ(E->SelText(), "250");
    EXPECT_EQ(Changed, 0);
    EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{IcLimitRefusal("250", "from 0 to 100")});
    E->SetValue(250);
    EXPECT_EQ(E->Value(), 100.0);
    EXPECT_EQ(E->Text(), "100");
    EXPECT_TRUE(E->LimitUp());
    EXPECT_FALSE(E->LimitLo());
    EXPECT_EQ(Changed, 1);
    EXPECT_FALSE(UpEnabled());
    EXPECT_TRUE(DownEnabled());

    // Moving the limit re-evaluates the flag: the button comes back.
    E->SetMaxValue(200);
    EXPECT_FALSE(E->LimitUp());
    EXPECT_TRUE(UpEnabled());
    // Dropping the option clears its flag too.
    E->SetMaxValue(100);
    EXPECT_TRUE(E->LimitUp());
    E->SetOptions({eoLimitMin});
    EXPECT_FALSE(E->LimitUp());
    EXPECT_TRUE(UpEnabled());
}

TEST_F(NumEdit, SetValueFiresOnlyWhenTheShownTextChanges)
{
    E->SetValue(0);
    EXPECT_EQ(Changed, 0);
    E->SetValue(5);
    EXPECT_EQ(Changed, 1);
    E->SetValue(5.01);   // shows "5" again under "#0.#"
    EXPECT_EQ(Changed, 1);
    EXPECT_EQ(E->Value(), 5.01);
    E->SetMaxValue(5);
    E->SetOptions({eoLimitMax});
    E->SetValue(9);
    EXPECT_EQ(E->Value(), 5.0);
    EXPECT_EQ(Changed, 1);
}

TEST_F(NumEdit, AsIntAndAsSingleRespectTheLimits)
{
    E->SetMaxValue(10);
    E->SetOptions({eoLimitMax});
    E->SetValueAsInt(50);
    EXPECT_EQ(E->Value(), 10.0);
    EXPECT_TRUE(E->LimitUp());
    E->SetValueAsSingle(20.0f);
    EXPECT_EQ(E->Value(), 10.0);
}

TEST_F(NumEdit, BadInputIsMarkedAndKeepsTheValue)
{
    DialogAnswers Answers(mrOk);
    E->SetValue(3);
    const int beeps = IcBeepCount();
    struct Case { const char* Text; int SelStart; int SelLength; };
    const Case cases[] = {{"1x2y3", 1, 3}, {"1.2.3", 3, 1}, {"-e5", 0, 3}, {"1e400", 0, 5}};
    for (const Case& c : cases) {
        Type(c.Text);
        EXPECT_EQ(E->State(), esError) << c.Text;
        EXPECT_EQ(E->Color(), clRed) << c.Text;
        // Marked once the entry is to be taken, and said.
        Enter();
        EXPECT_EQ(E->SelStart(), c.SelStart) << c.Text;
        EXPECT_EQ(E->SelLength(), c.SelLength) << c.Text;
        EXPECT_EQ(E->Value(), 3.0) << c.Text;
        EXPECT_FALSE(UpEnabled());
        ASSERT_FALSE(Answers.MessageTexts().empty());
        EXPECT_EQ(Answers.MessageTexts().back(),
                  IcNumberRefusal(c.Text, std::string(c.Text).substr(c.SelStart, c.SelLength)));
        Type("3");
    }
    EXPECT_EQ(Answers.MessageTexts().size(), 4u);
    EXPECT_GT(IcBeepCount(), beeps);
    EXPECT_EQ(E->State(), esNormal);
    EXPECT_TRUE(UpEnabled());
}

// "2,5" is refused, not read as 25: the value kept, and the entry refused
// with a message, once, that says '.' is the decimal point, the comma
// marked. A good entry afterwards is taken.
TEST_F(NumEdit, ACommaThatGroupsNoThousandsIsRefusedWithAMessage)
{
    E->SetValue(5);
    DialogAnswers Answers(mrOk);
    Type("2,5");
    EXPECT_NE(E->State(), esNormal);
    EXPECT_TRUE(Answers.MessageTexts().empty()) << "typing only shows it";
    Enter();
    Enter();   // the same entry again: no second message
    EXPECT_EQ(E->State(), esError);
    EXPECT_EQ(E->SelStart(), 1);
    EXPECT_EQ(E->SelLength(), 1);
    EXPECT_EQ(E->Value(), 5.0);
    EXPECT_EQ(E->Text(), "2,5");
    ASSERT_EQ(Answers.MessageTexts().size(), 1u);
    EXPECT_EQ(Answers.MessageTexts()[0], IcCommaRefusal("2,5"));
    EXPECT_NE(Answers.MessageTexts()[0].find("'.' is the decimal point"), std::string::npos);
    Type("2.5");
    Enter();
    EXPECT_EQ(E->Value(), 2.5);
    EXPECT_EQ(E->Text(), "2.5");
    EXPECT_EQ(Answers.MessageTexts().size(), 1u);
}

// Keys typed one at a time into a field holding 5, in the locale the child
// runs in. A comma stays where it was typed: it is never selected for the
// next key to replace ("2,5" once became 25). Commas that digits to come
// may still make thousands groups are no error while typing; any other
// refused comma shows as an error at once. Return then takes the entry or
// refuses it with the message a pasted entry gets, the comma marked.
TEST(NumEditTypedChild, CommasStayAsTyped)
{
    const std::string Locale = ChildLocale();
    if (Locale.empty())
        GTEST_SKIP() << "started by NumEditTyped.CommasInTheLocalesThatWriteThem";
    const bool DecimalComma = Locale != "C";
    ASSERT_EQ(LocaleUsesDecimalComma(), DecimalComma);
    struct Case {
        const char* Keys;
        TNumEditState Typing;   // the state after the keys, without decimal commas
        double Taken;           // the value Return takes there; 5 when it refuses
    };
    const Case Cases[] = {
        {"2,5", esEditing, 5},    {"7,5", esEditing, 5},      {"12,3", esEditing, 5},
        {"0,250", esError, 5},    {"00,500", esError, 5},     {"-0,001", esError, 5},
        {"2,5000", esError, 5},   {"1,000", esEditing, 1000}, {"1,000.5", esEditing, 1000.5},
        {"2.5", esEditing, 2.5},
    };
    EnsureApplication();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Keys);
        const std::string Keys = C.Keys;
        const bool Comma = Keys.find(',') != std::string::npos;
        TForm Form(nullptr);
        auto* E = new TIcNumSpin(&Form);
        E->SetParent(&Form);
        E->SetValue(5);
        Form.Show();
        E->SelectAll();
        DialogAnswers Answers(mrOk);
        TypeKeys(E, Keys);
        EXPECT_EQ(E->Text(), Keys);
        EXPECT_EQ(E->State(), DecimalComma && Comma ? esError : C.Typing);
        EXPECT_EQ(E->Value(), 5.0);

        TypeKeys(E, "\r");
        const double Taken = DecimalComma && Comma ? 5 : C.Taken;
        EXPECT_EQ(E->Value(), Taken);
        if (Taken != 5) {
            EXPECT_EQ(E->State(), esNormal);
            EXPECT_TRUE(Answers.MessageTexts().empty());
            continue;
        }
        EXPECT_EQ(E->Text(), Keys);
        EXPECT_EQ(E->State(), esError);
        EXPECT_EQ(E->SelText(), ",");
        EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{IcCommaRefusal(Keys)});
    }
}

TEST(NumEditTyped, CommasInTheLocalesThatWriteThem)
{
    EXPECT_TRUE(RunChildTestInLocales("NumEditTypedChild.CommasStayAsTyped", {"C", "de_DE.UTF-8"}));
}

// Keys typed one at a time into a field of 0 to 100 holding 5, then Return.
// Text that is not one number stays as typed while it is typed (the bad
// part is never selected for the next key to replace: "2.5.1" once became
// 2.51 with only a beep) and is refused at Return with a message, the bad
// part marked. Blanks around a number are no part of it. A number past the
// limits is refused as typed, all of it marked, and the message names the
// limits. Return again on the same entry refuses again with a beep and says
// nothing more.
TEST(NumEditTyped, AnEntryIsTheNumberTypedOrTheUserIsTold)
{
    struct Case {
        const char* Keys;
        const char* Shown;    // after Return
        double Taken;         // 5 when refused
        const char* Marked;   // refused: the bad part, marked at Return
        std::string Told;
    };
    const Case Cases[] = {
        {"2.5.1", "2.5.1", 5, ".", IcNumberRefusal("2.5.1", ".")},
        {"2 5", "2 5", 5, " ", IcNumberRefusal("2 5", " ")},
        {"12x", "12x", 5, "x", IcNumberRefusal("12x", "x")},
        {" 2.5 ", "2.5", 2.5, "", ""},
        {"100", "100", 100, "", ""},
        {"0", "0", 0, "", ""},
        {"1000", "1000", 5, "1000", IcLimitRefusal("1000", "from 0 to 100")},
        {"-5", "-5", 5, "-5", IcLimitRefusal("-5", "from 0 to 100")},
        {"100.01", "100.01", 5, "100.01", IcLimitRefusal("100.01", "from 0 to 100")},
    };
    EnsureApplication();
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string("\"") + C.Keys + "\"");
        TForm Form(nullptr);
        auto* E = new TIcNumSpin(&Form);
        E->SetParent(&Form);
        E->SetMaxValue(100);
        E->SetOptions({eoLimitMin, eoLimitMax});
        E->SetValue(5);
        Form.Show();
        E->SelectAll();
        DialogAnswers Answers(mrOk);
        TypeKeys(E, C.Keys);
        EXPECT_EQ(E->Text(), C.Keys);
        EXPECT_EQ(E->SelLength(), 0);
        EXPECT_EQ(E->Value(), 5.0);

        TypeKeys(E, "\r");
        EXPECT_EQ(E->Text(), C.Shown);
        EXPECT_EQ(E->Value(), C.Taken);
        EXPECT_EQ(E->State(), *C.Marked ? esError : esNormal);
        EXPECT_EQ(E->SelText(), C.Marked);
        const std::vector<std::string> Told = C.Told.empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{C.Told};
        EXPECT_EQ(Answers.MessageTexts(), Told);
        if (*C.Marked) {
            const int Beeps = IcBeepCount();
            TypeKeys(E, "\r");
            EXPECT_EQ(Answers.MessageTexts(), Told);
            EXPECT_EQ(E->Value(), 5.0);
            EXPECT_EQ(E->SelText(), C.Marked);
            EXPECT_GT(IcBeepCount(), Beeps);
        }
    }
}

TEST_F(NumEdit, EscRestoresTheCommittedText)
{
    E->SetValue(4);
    Type("44");
    Key(VK_ESCAPE);
    EXPECT_EQ(E->Text(), "4");
    EXPECT_EQ(E->State(), esNormal);
    // The next keystroke is checked again.
    Type("45");
    EXPECT_EQ(E->State(), esEditing);
}

TEST_F(NumEdit, StepsFromTheCommittedValue)
{
    int changes = 0;
    E->OnChange = [&](TObject*) { ++changes; };
    E->SetValue(2);
    Key(VK_UP);
    EXPECT_EQ(E->Value(), 3.0);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(E->Value(), 1.0);
    EXPECT_EQ(changes, 3);

    E->SetOptions({eoMultiply});
    E->SetIncrement(10);
    E->SetValue(2);
    E->UpClick(E.get());
    EXPECT_EQ(E->Value(), 20.0);
    E->SetValue(2);
    E->DownClick(E.get());
    EXPECT_DOUBLE_EQ(E->Value(), 0.2);
    E->SetValue(0);
    E->UpClick(E.get());
    EXPECT_EQ(E->Value(), 10.0);

    // At its limit the up arrow neither steps nor beeps but fires OnChange.
    E->SetOptions({eoLimitMax});
    E->SetMaxValue(10);
    const int beeps = IcBeepCount();
    changes = 0;
    Key(VK_UP);
    EXPECT_EQ(E->Value(), 10.0);
    EXPECT_EQ(IcBeepCount(), beeps);
    EXPECT_EQ(changes, 1);
}

TEST_F(NumEdit, AStepThatLeavesTheTextAsItWasDoesNotSwallowTheNextKeystroke)
{
    E->SetIncrement(0.01f);
    E->SetValue(5);
    E->UpClick(E.get());   // 5.01 still shows "5"
    EXPECT_EQ(E->Text(), "5");
    EXPECT_GT(E->Value(), 5.0);
    Type("7");
    EXPECT_EQ(E->State(), esEditing);
    EXPECT_FALSE(UpEnabled());
}

TEST_F(NumEdit, SpinGrowsToItsMinimumHeightAndKeepsTheButtonsAtTheRight)
{
    E->SetBounds(0, 0, 80, 5);
    EXPECT_EQ(E->Height(), E->GetMinHeight());
    E->SetBounds(0, 0, 80, 40);
    EXPECT_EQ(E->Button()->Width(), 15);
    EXPECT_EQ(E->Button()->Left(), 80 - 15 - 4);
    EXPECT_EQ(E->Button()->Height(), 36);
    EXPECT_EQ(E->Button()->UpButton()->Height(), 18);
}

TEST_F(NumEdit, BasesAndTheirRenderings)
{
    E->SetEditBase(ebInt);
    Type("2147483647");
    Enter();
    EXPECT_EQ(E->ValueAsInt(), 2147483647);
    EXPECT_EQ(E->ValueAsHex(), "7FFFFFFF");
    Type("3G");
    Enter();
    EXPECT_EQ(E->Text(), "2147483647");

    E->SetEditBase(ebFloat);
    E->SetValue(26.6);
    const int before = Changed;
    E->SetEditBase(ebHex);
    EXPECT_EQ(E->Text(), "1B");
    EXPECT_EQ(Changed, before);

    E->SetEditBase(ebBin);
    E->SetDigitsBool(3);
    E->SetValue(256);
    EXPECT_EQ(E->Text(), "100000000");   // the digit count never drops bits
    E->SetValue(5);
    EXPECT_EQ(E->Text(), "0101");
}

TEST_F(NumEdit, DisablingGreysBothButtonsAndALimitKeepsOneGrey)
{
    E->SetMaxValue(10);
    E->SetOptions({eoLimitMax});
    E->SetValue(10);
    E->SetEnabled(false);
    EXPECT_FALSE(UpEnabled());
    EXPECT_FALSE(DownEnabled());
    E->SetValue(3);
    EXPECT_FALSE(UpEnabled());
    EXPECT_FALSE(DownEnabled());
    E->SetValue(10);
    E->SetEnabled(true);
    EXPECT_FALSE(UpEnabled());
    EXPECT_TRUE(DownEnabled());
}

TEST_F(NumEdit, EditorDisabledSwallowsTyping)
{
    E->SetEditorEnabled(false);
    char key = '5';
    const int beeps = IcBeepCount();
    E->WidgetKeyPress(key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(IcBeepCount(), beeps + 1);
}

// Two numbers on a panel and OK; OK commits the fields first.
class TdlgNumber : public TForm {
public:
    explicit TdlgNumber(TComponent* Owner) : TForm(Owner)
    {
        SetName("dlgNumber");
        SetClientWidth(200);
        SetClientHeight(90);
        auto* Panel = new TPanel(this);
        Panel->SetParent(this);
        Panel->SetBounds(0, 0, 100, 90);
        eNumber = Spin(Panel, "eNumber", 10);
        eOther = Spin(Panel, "eOther", 50);
        btnOK = new TButton(this);
        btnOK->SetName("btnOK");
        btnOK->SetParent(this);
        btnOK->SetModalResult(mrOk);
        btnOK->SetBounds(110, 10, 75, 25);
        btnOK->SetCaption("OK");
        IcCommitNumEditsOnOk(this);
        DoCreate();
    }
    bool Execute(double& Number, double& Other)
    {
        eNumber->SetValue(Number);
        eOther->SetValue(Other);
        if (ShowModal() != mrOk)
            return false;
        Number = eNumber->Value();
        Other = eOther->Value();
        return true;
    }
    TIcNumSpin* eNumber;
    TIcNumSpin* eOther;
    TButton* btnOK;

private:
    TIcNumSpin* Spin(TWinControl* Parent, const char* Name, int Top)
    {
        auto* E = new TIcNumSpin(this);
        E->SetName(Name);
        E->SetParent(Parent);
        E->SetFormatStr("#0.0");
        E->SetBounds(10, Top, 80, 24);
        return E;
    }
};

TEST(NumSpinInDialog, ValueTypedBeforeOkIsKept)
{
    EnsureApplication();
    TdlgNumber dlg(nullptr);
    DialogAnswers answers;
    answers.Forms(mrOk, [&](TComponent*) {
        dlg.eNumber->SetText(std::string("42.5"));   // typed, no Enter
        std::unique_ptr<TBitmap> shot(dlg.GetFormImage());
        shot->SaveToFile(Artifact("widgets_numspin_typing.png"));
    });
    double n = 1;
    double other = 2;
    EXPECT_TRUE(dlg.Execute(n, other));
    EXPECT_EQ(n, 42.5);
    EXPECT_EQ(other, 2.0);
}

// OK with a refused entry: every other field is committed, the dialog stays
// open with the first refused field focused and its bad text marked; a
// refused field the user cannot reach keeps its value and blocks nothing.
TEST(NumSpinInDialog, ARefusedEntryKeepsTheDialogOpenAtThatField)
{
    EnsureApplication();
    TdlgNumber dlg(nullptr);
    DialogAnswers answers;
    answers.Messages(mrOk);
    int round = 0;
    double otherAtRefusal = 0;
    std::string marked;
    bool focused = false;
    answers.Forms(mrOk, [&](TComponent*) {
        Application->ProcessMessages();   // the dialog comes up
        if (round++ == 0) {
            dlg.eNumber->SelectAll();
            TypeKeys(dlg.eNumber, "2,5");
            dlg.eOther->SelectAll();
            TypeKeys(dlg.eOther, "7");
            return;
        }
        otherAtRefusal = dlg.eOther->Value();
        marked = dlg.eNumber->SelText();
        focused = dlg.eNumber->Focused();
        TypeKeys(dlg.eNumber, ".");   // in place of the marked comma
    });
    double n = 1;
    double other = 2;
    EXPECT_TRUE(dlg.Execute(n, other));
    EXPECT_EQ(round, 2);
    EXPECT_EQ(otherAtRefusal, 7.0);
    EXPECT_EQ(marked, ",");
    EXPECT_TRUE(focused);
    EXPECT_EQ(n, 2.5);
    EXPECT_EQ(other, 7.0);

    // Out of reach: hidden with a bad text left in it.
    answers.Reset();
    answers.Forms(mrOk, [&](TComponent*) {
        dlg.eOther->SetText(std::string("7x"));
        dlg.eOther->SetVisible(false);
    });
    EXPECT_TRUE(dlg.Execute(n, other));
    EXPECT_EQ(other, 7.0);
}

}  // namespace

namespace {

// A form with two pages: the field under test on the first, with its
// limits 0 to 100, a button to take the keyboard next to it, and a plain
// field on the second.
struct TwoPages {
    TForm Form{nullptr};
    TPageControl* Pages = new TPageControl(&Form);
    TTabSheet* First = new TTabSheet(&Form);
    TTabSheet* Second = new TTabSheet(&Form);
    TIcNumSpin* Field = new TIcNumSpin(&Form);
    TButton* Next = new TButton(&Form);

    explicit TwoPages(bool Holds)
    {
        EnsureApplication();
        Form.SetBounds(20, 20, 300, 200);
        Pages->SetParent(&Form);
        Pages->SetBounds(0, 0, 300, 150);
        for (TTabSheet* Page : {First, Second})
            Page->SetPageControl(Pages);
        Pages->SetActivePage(First);
        Field->SetParent(First);
        Field->SetBounds(10, 10, 80, 24);
        Field->SetMaxValue(100);
        Field->SetOptions({eoLimitMin, eoLimitMax});
        Field->SetValue(5);
        Next->SetParent(First);
        Next->SetBounds(10, 50, 75, 25);
        if (Holds)
            IcHoldNumEdits(&Form);
        Form.Show();
        Application->ProcessMessages();
        Field->SetFocus();
        Field->SelectAll();
    }
};

// A field that holds its entries never takes what nobody typed: left blank
// it stays blank, and left on a page turned away with a number past its
// limits it keeps the number, refused, without a word; OK (IcCommitNumEdits)
// then turns back to its page, says why once and marks it. A sign or a
// point alone is no entry either. Any other field keeps the library's rule:
// "0" for a blank or a sign alone, the limit for a number past it.
TEST(NumSpinHeld, ABlankOrARefusedEntryLeftIsKeptAsTyped)
{
    struct Case {
        bool Holds;
        const char* Keys;     // typed in place of "5"
        bool TurnPage;        // left by turning the page, else by Tab
        const char* Left;     // the text once left
        double Value;
        bool Taken;           // IcCommitNumEdits takes it
        std::string Told;
    };
    const Case Cases[] = {
        {false, "\b", false, "0", 0, true, ""},
        {true, "\b", false, "", 5, false, IcBlankRefusal()},
        {true, " ", false, " ", 5, false, IcBlankRefusal()},
        {false, "150", true, "100", 100, true, ""},
        {true, "150", true, "150", 5, false, IcLimitRefusal("150", "from 0 to 100")},
        {true, "\b", true, "", 5, false, IcBlankRefusal()},
        {true, "50", true, "50", 50, true, ""},
        // A sign or a point alone: 0 by the library's rule, no entry to a
        // field that holds its entries.
        {false, "-", false, "0", 0, true, ""},
        {true, "-", false, "-", 5, false, IcBlankRefusal()},
        {true, "+", false, "+", 5, false, IcBlankRefusal()},
        {true, ".", true, ".", 5, false, IcBlankRefusal()},
        {true, "-.", false, "-.", 5, false, IcBlankRefusal()},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Holds ? "holds " : "") + "\"" + C.Keys + (C.TurnPage ? "\", page turned" : "\", Tab"));
        TwoPages T(C.Holds);
        DialogAnswers Answers(mrOk);
        TypeKeys(T.Field, C.Keys);
        if (C.TurnPage)
            T.Pages->SetActivePage(T.Second);
        else
            TypeKeys(T.Field, "\t");
        EXPECT_FALSE(T.Field->Focused());
        EXPECT_EQ(T.Field->Text(), C.Left);
        EXPECT_EQ(T.Field->Value(), C.Value);
        EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{}) << "told while the field was left";

        EXPECT_EQ(IcCommitNumEdits(&T.Form), C.Taken);
        EXPECT_EQ(T.Field->Value(), C.Value);
        if (C.Taken) {
            EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(T.Pages->ActivePage(), T.First);
        EXPECT_TRUE(T.Field->Focused());
        EXPECT_EQ(T.Field->Text(), C.Left);
        EXPECT_EQ(T.Field->State(), esError);
        EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{C.Told});
        // Once told, OK again only beeps.
        EXPECT_FALSE(IcCommitNumEdits(&T.Form));
        EXPECT_EQ(Answers.MessageTexts().size(), 1u);
    }
}

// A value never reported shows blank and stays blank: Esc (in a form
// without a cancel button) and a restore bring the blank back, not the
// value the field held before; a value set by code ends the blank, the
// value held before included. A field on a page whose tab is hidden is out
// of the user's reach: OK commits it as any field.
TEST(NumSpinHeld, ANeverReportedValueStaysBlankUntilOneIsGiven)
{
    TwoPages T(true);
    DialogAnswers Answers(mrOk);
    T.Field->ClearValue();
    EXPECT_FALSE(T.Field->HasValue());
    EXPECT_EQ(T.Field->Text(), "");
    TypeKeys(T.Field, "7\x1b");
    EXPECT_EQ(T.Field->Text(), "");
    TypeKeys(T.Field, "7");
    T.Field->RestoreValue();
    EXPECT_EQ(T.Field->Text(), "");
    T.Field->SetValue(5);
    EXPECT_TRUE(T.Field->HasValue());
    EXPECT_EQ(T.Field->Text(), "5");

    TypeKeys(T.Field, "\b150");
    T.First->SetTabVisible(false);
    T.Pages->SetActivePage(T.Second);
    EXPECT_TRUE(IcCommitNumEdits(&T.Form));
    EXPECT_EQ(T.Field->Value(), 100);
    EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{});
}

TEST(NumEditColour, WithParentColorTheParentsNewColourIsTheNormalBackground)
{
    EnsureApplication();
    TPanel panel(nullptr);
    panel.SetColor(clCream);
    auto* e = new TIcNumSpin(&panel);
    e->SetParent(&panel);
    e->SetParentColor(true);
    EXPECT_EQ(e->ColorDefault(), clCream);
    panel.SetColor(clYellow);
    EXPECT_EQ(e->ColorDefault(), clYellow);
    EXPECT_EQ(e->Color(), clYellow);
    // Editing shows its own colour; the commit brings the parent's back.
    e->SetText(std::string("5"));
    EXPECT_EQ(e->Color(), clLime);
    char enter = '\r';
    e->WidgetKeyPress(enter);
    EXPECT_EQ(e->Color(), clYellow);
    // The state's colour is the edit's own now: the parent no longer leads.
    EXPECT_FALSE(e->ParentColor());
    panel.SetColor(clAqua);
    EXPECT_EQ(e->ColorDefault(), clYellow);
    EXPECT_EQ(e->Color(), clYellow);
}

// The 65-pixel spin edit of the dialogs holding eleven digits: the text
// scrolls so that its end (where the caret is) stands just left of the
// buttons, and nothing of it lies under them.
TEST(NumSpinLook, TheTextEndsLeftOfTheButtons)
{
    EnsureApplication();
    TForm form(nullptr);
    form.SetClientWidth(100);
    form.SetClientHeight(40);
    auto* e = new TIcNumSpin(&form);
    e->SetParent(&form);
    const int left = 10;
    const int top = 8;
    e->SetBounds(left, top, 65, e->Height());
    e->SetValue(88888888888.0);
    ASSERT_EQ(e->Text(), "88888888888");
    std::unique_ptr<TBitmap> shown(form.GetFormImage());
    shown->SaveToFile(Artifact("widgets_numspin_long_text.png"));

    // What lies under the buttons shows with them out of the way.
    e->Button()->SetVisible(false);
    std::unique_ptr<TBitmap> under(form.GetFormImage());
    TCanvas* c = under->Canvas();
    auto isText = [&](int X, int Y) {
        const TColor p = c->Pixels(left + X, top + Y);
        return GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 100;
    };
    const int buttonLeft = e->Button()->Left();
    int lastTextColumn = -1;
    for (int x = 2; x < e->Width() - 2; ++x)
        for (int y = 2; y < e->Height() - 2; ++y)
            if (isText(x, y))
                lastTextColumn = x;
    EXPECT_LT(lastTextColumn, buttonLeft) << "text under the buttons";
    EXPECT_GE(lastTextColumn, buttonLeft - 4) << "the end of the text is scrolled out of sight";
}

// A drop on the spin edit: its text takes it; over its buttons the button
// is the target (and listens to nothing) unless it is greyed, when the
// button pair takes it. Dragged itself, the edit keeps its text.
TEST(NumSpinDrag, TheTextAndAGreyedButtonTakeDropsAnEnabledButtonDoesNot)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 200);
    auto* Spin = new TIcNumSpin(&Form);
    Spin->SetParent(&Form);
    Spin->SetBounds(10, 10, 120, 24);
    Spin->SetOptions({eoLimitMin});
    auto* Panel = new TPanel(&Form);
    Panel->SetParent(&Form);
    Panel->SetBounds(10, 100, 50, 50);
    Panel->SetDragMode(dmAutomatic);
    Form.Show();
    TIcSpinButton* Pair = Spin->Button();
    ASSERT_FALSE(Pair->DownButton()->Enabled());
    ASSERT_TRUE(Pair->UpButton()->Enabled());
    std::vector<std::string> Log;
    auto Where = [&](TObject* Target) {
        return std::string(Target == Spin ? "edit" : Target == Pair ? "pair" : Target ? "other" : "none");
    };
    auto At = [](int X, int Y) { return " " + std::to_string(X) + "," + std::to_string(Y); };
    for (TControl* C : std::initializer_list<TControl*>{Spin, Pair}) {
        C->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool&) {};
        C->OnDragDrop = [&](TObject* Sender, TObject* Source, int X, int Y) {
            Log.push_back(Where(Sender) + (Source == Panel ? " takes the panel" : " ?") + At(X, Y));
        };
    }
    Panel->OnEndDrag = [&](TObject*, TObject* Target, int X, int Y) { Log.push_back("end on " + Where(Target) + At(X, Y)); };

    DragAndDrop(Panel, {5, 5}, Spin, 10, 12);
    TIcTimerSpeedBtn* Down = Pair->DownButton();
    DragAndDrop(Panel, {5, 5}, Down, 3, 2);
    DragAndDrop(Panel, {5, 5}, Pair->UpButton(), 3, 2);
    const std::string InPair = At(Down->Left() + 3, Down->Top() + 2);
    EXPECT_EQ(Log, (std::vector<std::string>{"edit takes the panel 10,12", "end on edit 10,12",
                                             "pair takes the panel" + InPair, "end on pair" + InPair,
                                             "end on none 0,0"}));

    Log.clear();
    const std::string Text = Spin->Text();
    Spin->SetDragMode(dmAutomatic);
    Spin->OnEndDrag = [&](TObject*, TObject* Target, int X, int Y) {
        Log.push_back(std::string(Target == Panel ? "edit ends on the panel" : "?") + At(X, Y));
    };
    Panel->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool&) {};
    DragAndDrop(Spin, {20, 10}, Panel, 7, 8);
    EXPECT_EQ(Log, std::vector<std::string>{"edit ends on the panel 7,8"});
    EXPECT_EQ(Spin->Text(), Text);
}

}  // namespace
