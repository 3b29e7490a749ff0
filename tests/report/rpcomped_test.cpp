/*
 * Exercises the report settings editor against an A4 report in millimetres with a 10 mm top
 * margin. It covers how the editor shows the report's values, and how it formats or refuses typed
 * numbers. It checks that numeric edits filter keys, and that page, band, frame, font and unit
 * settings go back to the report through SetValues or the Apply and OK buttons. It also covers
 * ownership of the editor's list of available data sets. SetRpReport fills the edits from the
 * report, so it runs after the settings; report changes made later need GetValues to reach the
 * edits.
 */
#include "report/dialogs/RpCompEd.h"

#include "platform/application/Application.h"
#include "platform/controls/DialogHook.h"
#include "platform/testing/KeyStrokes.h"
#include "report/RpPrntr.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/Artifacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class CompEd : public ::testing::Test {
protected:
    void SetUp() override
    {
        R.SetUnits(TRpUnit::MM);
        R.Page()->SetPaperSize(TRpPaperSize::A4);
        R.Page()->SetTopMargin(10);
        // Empties the recorded dialog list so each test sees only the messages it causes.
        ClearAnsweredDialogs();
        Ed.SetRpReport(&R);
    }

    // Declared first, so it is constructed before and destroyed after the report and editor,
    // answering with mrOk any dialog raised in between.
    DialogAnswers Answers{mrOk};

    // The report is declared before the editor, so the editor is destroyed first while the report
    // it points to still exists.
    TRpReport R{nullptr};
    TRpCompEd Ed{nullptr};
};

TEST_F(CompEd, ShowsTheReportAndHoldsEveryPaperSorted)
{
    EXPECT_EQ(Ed.Caption(), "Report Settings");
    EXPECT_EQ(Find<TEdit>(&Ed, "Topmargin")->Text(), "10.00");
    EXPECT_EQ(Find<TComboBox>(&Ed, "PaperSize")->Text(), RpPaperName(TRpPaperSize::A4));
    std::vector<std::string> Names;
    for (int I = 0; I < Find<TComboBox>(&Ed, "PaperSize")->Items()->Count(); ++I)
        Names.push_back(Find<TComboBox>(&Ed, "PaperSize")->Items()->Strings(I));
    // 28 paper names, in the byte order std::is_sorted uses by default.
    EXPECT_EQ(Names.size(), 28u);
    EXPECT_TRUE(std::is_sorted(Names.begin(), Names.end()));
    std::unique_ptr<TBitmap> Shot(Ed.GetFormImage());
    Shot->SaveToFile(Artifact("report_settings.png"));
    // The heading: the caption on a navy shape with the picture at its end.
    TCanvas* C = Shot->Canvas();
    // (350, 4) lies on the navy heading shape, away from the picture.
    EXPECT_EQ(C->Pixels(350, 4), clNavy);
    const TPaintBox* Picture = Find<TPaintBox>(&Ed, "HeadingPicture");
    int Drawn = 0;
    for (int Y = Picture->Top(); Y < Picture->Top() + Picture->Height(); ++Y)
        for (int X = Picture->Left(); X < Picture->Left() + Picture->Width(); ++X)
            Drawn += C->Pixels(X, Y) != clNavy ? 1 : 0;
    // More than 200 non-navy pixels inside the picture's bounds means it was painted over the
    // shape.
    EXPECT_GT(Drawn, 200);
    EXPECT_EQ(Find<TLabel>(&Ed, "HeadingLabel")->Font()->Color(), clWhite);
}

TEST_F(CompEd, LeavingANumericEditFormatsOrRefuses)
{
    struct Case {
        const char* Typed;
        const char* Shown;
        const char* Message;   // "" none
    };
    // 999.999 is accepted and shown rounded to two places as 1000.00. 1000.5 and 1500 are refused
    // as too big, and an unparsable entry is refused with its text quoted. Each refusal brings
    // back the 10.00 the edit held on entering.
    for (const Case& C : {Case{"999.999", "1000.00", ""}, Case{"12.5", "12.50", ""},
                          Case{"1000.5", "10.00", "Value too big"}, Case{"1500", "10.00", "Value too big"},
                          Case{"x", "10.00", "'x' is not a valid floating point value"}}) {
        ClearAnsweredDialogs();
        // Set before EditEnter, because the text at entry is what a refused value restores.
        Find<TEdit>(&Ed, "Topmargin")->SetText("10.00");
        Ed.EditEnter(Find<TEdit>(&Ed, "Topmargin"));
        Find<TEdit>(&Ed, "Topmargin")->SetText(C.Typed);
        Ed.EditExit(Find<TEdit>(&Ed, "Topmargin"));
        EXPECT_EQ(Find<TEdit>(&Ed, "Topmargin")->Text(), C.Shown) << C.Typed;
        // An empty Message means no dialog may appear for that entry.
        if (*C.Message) {
            ASSERT_EQ(AnsweredDialogs().size(), 1u) << C.Typed;
            EXPECT_EQ(AnsweredDialogs()[0].Text, C.Message);
        } else {
            EXPECT_TRUE(AnsweredDialogs().empty()) << C.Typed;
        }
    }
}

TEST_F(CompEd, ColumnsStopAtOneAndApplyKeepsOnlyTheTwoOptions)
{
    // Down leaves Columns at its lower bound of 1, and Up then steps by one to 2.
    Find<TSpeedButton>(&Ed, "ColumnsDown")->Click();
    EXPECT_EQ(Find<TEdit>(&Ed, "Columns")->Text(), "1");
    Find<TSpeedButton>(&Ed, "ColumnsUp")->Click();
    EXPECT_EQ(Find<TEdit>(&Ed, "Columns")->Text(), "2");

    R.SetOptions({TRpReportOption::Compression, TRpReportOption::FirstPageHeader});
    // GetValues reloads the edits and check boxes from the report after its options were changed.
    Ed.GetValues();
    Find<TEdit>(&Ed, "Columns")->SetText("3");
    Find<TEdit>(&Ed, "Topmargin")->SetText("25.00");
    Find<TCheckBox>(&Ed, "LastPageFooter")->SetChecked(true);
    Find<TButton>(&Ed, "ApplyBtn")->Click();
    // Apply writes the options from the two page header and footer check boxes alone, so
    // Compression, set before, is not among the result.
    EXPECT_EQ(R.Options(), (TRpReportOptions{TRpReportOption::FirstPageHeader, TRpReportOption::LastPageFooter}));
    EXPECT_EQ(R.Page()->Columns(), 3);
    EXPECT_DOUBLE_EQ(static_cast<double>(R.Page()->TopMargin()), 25);
    EXPECT_EQ(R.Page()->PaperSize(), TRpPaperSize::A4);
    // After Apply the edit shows the top margin formatted to two decimals.
    EXPECT_EQ(Find<TEdit>(&Ed, "Topmargin")->Text(), "25.00");
}

TEST_F(CompEd, BandsExistExactlyWhenTickedAndTakeTheirLength)
{
    // In these tests band 1 is the title band and band 4 the detail band.
    R.Bands()->SetHasTitle(true);
    R.Bands()->GetBand(1)->Size()->SetHeight(20);
    Ed.GetValues();
    EXPECT_TRUE(Find<TCheckBox>(&Ed, "Title")->Checked());
    EXPECT_EQ(Find<TEdit>(&Ed, "TitleLength")->Text(), "20.00");
    EXPECT_FALSE(Find<TCheckBox>(&Ed, "Detail")->Checked());
    // An unticked band shows an empty length.
    EXPECT_EQ(Find<TEdit>(&Ed, "DetailLength")->Text(), "");

    Find<TCheckBox>(&Ed, "Title")->SetChecked(false);   // title goes
    Find<TCheckBox>(&Ed, "Detail")->SetChecked(true);    // detail comes with its length
    Find<TEdit>(&Ed, "DetailLength")->SetText("15");
    Find<TCheckBox>(&Ed, "PageFooter")->SetChecked(true);    // page footer keeps its own height
    Ed.SetValues();
    EXPECT_FALSE(R.Bands()->HasTitle());
    ASSERT_TRUE(R.Bands()->HasDetail());
    // The detail band takes the 15 typed into its length edit.
    EXPECT_DOUBLE_EQ(static_cast<double>(R.Bands()->GetBand(4)->Size()->Height()), 15);
    EXPECT_TRUE(R.Bands()->HasPageFooter());
}

TEST_F(CompEd, FrameFontAndUnitsGoToTheReport)
{
    EXPECT_EQ(Find<TComboBox>(&Ed, "FontSize")->Items()->Count(), 16);
    // Pen width goes down to 0, and Up brings it back to 1, which the frame width check below
    // expects.
    Find<TSpeedButton>(&Ed, "PenWidthDown")->Click();
    EXPECT_EQ(Find<TEdit>(&Ed, "PageFramePenWidth")->Text(), "0");
    Find<TSpeedButton>(&Ed, "PenWidthUp")->Click();
    Find<TCheckBox>(&Ed, "PageFrameTop")->SetChecked(true);
    // Queues the colour dialog's answer, OK with 0x0000FF, which ChangeColor passes on as the
    // frame colour.
    Answers.ColorDialog(mrOk, 0x0000FF);
    Find<TButton>(&Ed, "ChangeColor")->Click();
    Find<TComboBox>(&Ed, "FontSize")->SetText("14");
    // Item 1 of the Units combo stands for inches, as the last check shows.
    Find<TComboBox>(&Ed, "Units")->SetItemIndex(1);
    Ed.SetValues();
    EXPECT_TRUE(R.Frame()->DrawTop());
    // Only the ticked top side is drawn; the left side stays off.
    EXPECT_FALSE(R.Frame()->DrawLeft());
    EXPECT_EQ(R.Frame()->Width(), 1);
    EXPECT_EQ(R.Frame()->Color(), 0x0000FFu);
    EXPECT_EQ(R.Font()->Size(), 14);
    EXPECT_EQ(R.Units(), TRpUnit::Inches);
}

TEST_F(CompEd, ControlsSitInTheirGroups)
{
    const struct {
        const char* Name;
        const char* Group;
    } Cases[] = {{"PaperSize", "Paper size"}, {"PageWidth", "Paper size"},     {"OrientationCB", "Paper size"},
                 {"Topmargin", "Margins"},    {"Columns", "Margins"},          {"FontName", "Other"},
                 {"Units", "Other"},          {"PageFrameTop", "Page frame"},  {"FrameColor", "Page frame"},
                 {"PageFramePenWidth", "Page frame"}, {"PageHeader", "Bands"}, {"PageFooterLength", "Bands"},
                 {"LastPageFooter", "Bands"}};
    for (const auto& K : Cases) {
        // Each control's direct parent must be a group box with the given caption; a control
        // nested inside another container would fail the cast.
        const TControl* C = Find<TControl>(&Ed, K.Name);
        ASSERT_NE(C, nullptr);
        auto* Group = dynamic_cast<TGroupBox*>(C->Parent());
        ASSERT_NE(Group, nullptr) << K.Name;
        EXPECT_EQ(Group->Caption(), K.Group) << K.Name;
    }
    EXPECT_EQ(Find<TLabel>(&Ed, "HeadingLabel")->Caption(), "Report Settings");
    // 210 by 297 are the A4 width and length in millimetres, shown to two decimals.
    EXPECT_EQ(Find<TEdit>(&Ed, "PageWidth")->Text(), "210.00");
    EXPECT_EQ(Find<TEdit>(&Ed, "PageLength")->Text(), "297.00");
}

TEST_F(CompEd, NumericEditsTakeDigitsThePointAndBackspaceOnly)
{
    // Every numeric field, the FontSize combo included, passes digits, the point and backspace
    // unchanged. It swallows any other key by setting Key to 0 and returning true.
    for (const char* Name :
         {"Topmargin", "PageWidth", "Columns", "FontSize", "PageFramePenWidth", "ColumnHeaderLength"}) {
        TWinControl* Edit = Find<TWinControl>(&Ed, Name);
        for (const char Typed : {'0', '7', '9', '.', '\b'}) {
            char Key = Typed;
            Edit->WidgetKeyPress(Key);
            EXPECT_EQ(Key, Typed) << Edit->Name() << " " << static_cast<int>(Typed);
        }
        for (const char Typed : {'a', '-', ',', ' ', 'e', '+'}) {
            char Key = Typed;
            EXPECT_TRUE(Edit->WidgetKeyPress(Key)) << Edit->Name() << " " << Typed;
            EXPECT_EQ(Key, 0);
        }
    }
    // Enter checks the value as leaving the edit does.
    TEdit* Left = Find<TEdit>(&Ed, "LeftMargin");
    const std::string Before = Left->Text();
    // EditEnter records the current text as the value a refusal restores.
    Ed.EditEnter(Left);
    Left->SetText("2000");
    char Enter = '\r';
    // Return validates as leaving the edit does: 2000 is refused and the old text comes back,
    // while 7.5 is taken and shown as 7.50.
    Left->WidgetKeyPress(Enter);
    EXPECT_EQ(Left->Text(), Before);
    EXPECT_EQ(AnsweredDialogs().back().Text, "Value too big");
    Left->SetText("7.5");
    Left->WidgetKeyPress(Enter);
    EXPECT_EQ(Left->Text(), "7.50");
    // A refused value brings back the text of the edit it was typed in.
    TEdit* Columns = Find<TEdit>(&Ed, "Columns");
    // Columns was entered holding 1, so the refused 5000 restores 1, not the LeftMargin text
    // recorded earlier.
    Ed.EditEnter(Columns);
    Columns->SetText("5000");
    Columns->WidgetKeyPress(Enter);
    EXPECT_EQ(Columns->Text(), "1");
}

// Keys typed one at a time into a shown editor, then OK by Return, OK by a
// click or Apply: a value refused is said, stays as typed and marked in its
// edit, which keeps the focus, and nothing reaches the report; the editor
// stays open. Corrected, the same key applies it.
TEST_F(CompEd, OkAndApplyCheckEveryEditAndStayAtTheFirstRefused)
{
    struct Case {
        const char* Edit;
        const char* Typed;
        const char* Confirm;   // "\r", "OK" or "Apply"
        const char* Told;
    };
    // Each confirm path (Return, OK and Apply) is paired with too-big or malformed numbers across
    // margin, band length, columns and pen width edits.
    const Case Cases[] = {
        {"Topmargin", "1500", "\r", "Value too big"},
        {"Topmargin", "2..5", "\r", "'2..5' is not a valid floating point value"},
        {"Topmargin", "1500", "OK", "Value too big"},
        {"BottomMargin", "2..5", "Apply", "'2..5' is not a valid floating point value"},
        {"DetailLength", "1000.5", "OK", "Value too big"},
        {"Columns", "3..", "Apply", "'3..' is not a valid floating point value"},
        {"PageFramePenWidth", "2..", "\r", "'2..' is not a valid floating point value"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Edit) + " \"" + C.Typed + "\" " + (*C.Confirm == '\r' ? "Return" : C.Confirm));
        // Report values are reset each case so the unchanged-report checks below compare against
        // known numbers.
        R.Page()->SetTopMargin(10);
        R.Page()->SetBottomMargin(10);
        R.Page()->SetColumns(1);
        R.Frame()->SetWidth(1);
        R.Bands()->SetHasBand(4, true);
        R.Bands()->GetBand(4)->Size()->SetHeight(20);
        // A new editor each time, shown as a window is first shown.
        TRpCompEd Editor(nullptr);
        Editor.SetRpReport(&R);
        Editor.Show();
        // Lets the shown window handle its pending messages before an edit is focused.
        Application->ProcessMessages();   // the editor comes up
        auto* Edit = Find<TEdit>(&Editor, C.Edit);
        Edit->SetFocus();
        // Selecting all makes the typed keys replace the whole existing text.
        Edit->SelectAll();
        ClearAnsweredDialogs();
        // Return is typed into the edit itself; otherwise the button named by Confirm plus "Btn"
        // is clicked, OKBtn or ApplyBtn.
        const auto Confirm = [&] {
            if (*C.Confirm == '\r')
                TypeKeys(Edit, "\r");
            else
                Find<TButton>(&Editor, std::string(C.Confirm) + "Btn")->Click();
        };
        TypeKeys(Edit, C.Typed);
        Confirm();
        ASSERT_EQ(AnsweredDialogs().size(), 1u);
        EXPECT_EQ(AnsweredDialogs()[0].Text, C.Told);
        EXPECT_TRUE(Editor.Visible());
        EXPECT_EQ(Edit->Text(), C.Typed);
        // The refused text is left selected, so the next keys typed replace it.
        EXPECT_EQ(Edit->SelText(), C.Typed);
        EXPECT_TRUE(Edit->Focused());
        EXPECT_EQ(R.Page()->TopMargin(), 10);
        EXPECT_EQ(R.Page()->BottomMargin(), 10);
        EXPECT_EQ(R.Page()->Columns(), 1);
        EXPECT_EQ(R.Frame()->Width(), 1);
        EXPECT_EQ(R.Bands()->GetBand(4)->Size()->Height(), 20);
        // Again: refused again.
        Confirm();
        EXPECT_TRUE(Editor.Visible());
        EXPECT_EQ(R.Page()->TopMargin(), 10);
        // Corrected: taken.
        TypeKeys(Edit, "3");
        Confirm();
        // OK and Return close the editor once values are taken; Apply leaves it open.
        EXPECT_EQ(Editor.Visible(), std::string(C.Confirm) == "Apply");
    }
    // The last case corrected the pen width to 3 by Return, so the frame width shows the corrected
    // value reached the report.
    EXPECT_EQ(R.Frame()->Width(), 3);
}

// The editor starts with an empty list of available data sets and keeps the
// list it is given, freeing the one it held; the last one goes with it.
TEST(CompEdDataSets, KeepsTheGivenListAndFreesTheOneItHeld)
{
    // A string list that sets the caller's flag when destroyed, to observe when the editor frees
    // it.
    struct TWatchedList : TStringList {
        explicit TWatchedList(bool& AFreed) : Freed(AFreed) {}
        ~TWatchedList() override { Freed = true; }
        bool& Freed;
    };
    bool FirstFreed = false, SecondFreed = false;
    {
        TRpCompEd Ed(nullptr);
        ASSERT_NE(Ed.AvailableDataSets(), nullptr);
        EXPECT_EQ(Ed.AvailableDataSets()->Count(), 0);
        auto First = std::make_unique<TWatchedList>(FirstFreed);
        First->Add("Orders");
        First->Add("Cities");
        TStrings* Given = First.get();
        // Ownership moves into the editor; Given keeps only a raw pointer to compare identity.
        Ed.SetAvailableDataSets(std::move(First));
        EXPECT_EQ(Ed.AvailableDataSets(), Given);
        EXPECT_EQ(Ed.AvailableDataSets()->Text(), "Orders\nCities\n");
        // Replacing the list frees the previously held one at once, and the new empty list is
        // kept.
        Ed.SetAvailableDataSets(std::make_unique<TWatchedList>(SecondFreed));
        EXPECT_TRUE(FirstFreed);
        EXPECT_FALSE(SecondFreed);
        EXPECT_EQ(Ed.AvailableDataSets()->Count(), 0);
    }
    // Destroying the editor frees the list it held last.
    EXPECT_TRUE(SecondFreed);
}
