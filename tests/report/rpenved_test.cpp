/*
 * Drives the user-defined functions editor through EditEnvironment as a modal dialog answered by
 * DialogAnswers, on the Functions list of a fresh report holding PAGENUMBER, COLUMNNUMBER and
 * REPORTTITLE. Each test passes a Drive callback that runs while the editor is shown. Clicks that
 * themselves wait, such as Add or opening the embedded expression builder, are answered by work
 * queued to the main thread beforehand, which then runs during that wait. Results are read both
 * from the grid inside Drive and from the environment afterwards.
 */
#include "report/dialogs/RpEnvEd.h"
#include "report/dialogs/RpExpBld.h"

#include "platform/application/Application.h"
#include "platform/controls/DialogHook.h"
#include "platform/graphics/Graphics.h"
#include "platform/core/ScopeGuard.h"
#include "report/RpReport.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/ProcessEvents.h"
#include "tests/support/Artifacts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the expression builder the editor embeds was asked.
struct TBuilderQuestion {
    // The builder's heading caption, the text its edit opened with, and the control it was placed
    // in.
    std::string Heading;
    std::string Offered;
    TControl* Parent = nullptr;
};

// Answers the builder the editor embeds, once it is open: keeps what it was
// asked, types Expression and presses its OK.
void AnswerBuilder(TRpEnvironmentEditor& F, const std::string& Expression, TBuilderQuestion& Asked)
{
    // Re-queues itself until F holds a builder that is waiting; F, Asked and the click that waits
    // must outlive every retry, since they are captured by reference.
    QueueToMainThread([&F, Expression, &Asked] {
        TRpExpressionBuilder* B = nullptr;
        for (int I = 0; I < F.ControlCount() && !B; ++I)
            B = dynamic_cast<TRpExpressionBuilder*>(F.Controls(I));
        if (!B || B->MainState() != TRpExpressionBuilder::TPageState::Waiting) {
            AnswerBuilder(F, Expression, Asked);   // not waiting yet
            return;
        }
        // Recorded before typing, so Offered is what the builder opened with.
        Asked = {Find<TLabel>(B, "Heading")->Caption(), B->Edit()->Text(), B->Parent()};
        B->Edit()->SetText(Expression);
        // OK ends the builder's wait, so the click that opened it can return.
        Find<TButton>(B, "OK")->Click();
    });
}

// Opens the editor on a report's Functions (PAGENUMBER, COLUMNNUMBER,
// REPORTTITLE) and lets Drive work its controls while it is shown.
class EnvironmentEditor : public ::testing::Test {
protected:
    // Forgets dialogs answered in earlier tests, so the counts start fresh.
    void SetUp() override { ClearAnsweredDialogs(); }

    void Edit(TRpEvEnvironment* Environment, bool AllowGlobal, std::function<void(TRpEnvironmentEditor&)> Drive)
    {
        // Registered before the call; the answer runs Drive while the form is shown, then closes
        // it with mrOk.
        Answers.Dialog<TRpEnvironmentEditor>(TDialogKind::ModalForm, mrOk, [Drive](TRpEnvironmentEditor& Form) {
            EXPECT_EQ(Form.Caption(), "User Defined Functions Edtor");
            Drive(Form);
        });
        // The count has to rise, or Drive never ran and its expectations passed unchecked.
        const int Before = Answers.Count(TDialogKind::ModalForm);
        EditEnvironment(Environment, AllowGlobal, nullptr);
        EXPECT_GT(Answers.Count(TDialogKind::ModalForm), Before) << "the editor was shown";
    }

    DialogAnswers Answers;

    static TStringGrid* Grid(TRpEnvironmentEditor& F) { return Find<TStringGrid>(&F, "UDFGrid"); }

    // The grid's rows below the heading, as "NAME=expression".
    static std::vector<std::string> Rows(TRpEnvironmentEditor& F)
    {
        std::vector<std::string> Out;
        // Row 0 is the Name/Expression heading.
        for (int Row = 1; Row < Grid(F)->RowCount(); ++Row)
            Out.push_back(Grid(F)->Cells(0, Row) + "=" + Grid(F)->Cells(1, Row));
        return Out;
    }

    TRpReport Report{nullptr};
    // Initialised from Report, so it must stay declared after Report.
    TRpEvEnvironment* Functions = Report.Functions();
};

const std::vector<std::string> ReportRows = {"PAGENUMBER=0", "COLUMNNUMBER=0", "REPORTTITLE=''"};

}  // namespace

TEST_F(EnvironmentEditor, NewEntryAddsToTheListOnOkOnly)
{
    struct {
        const char* What;
        const char* Button;
        bool Added;
    } const Cases[] = {{"OK", "NewOKBtn", true}, {"Cancel", "NewCancelBtn", false}};
    for (const auto& C : Cases) {
        // Each case starts without TAX, so the entry added by the OK case does not carry into the
        // Cancel case.
        Functions->DeleteFunction("TAX");
        TBuilderQuestion Asked;
        std::vector<std::string> Shown;
        Edit(Functions, true, [&](TRpEnvironmentEditor& F) {
            auto* NewEntry = Find<TGroupBox>(&F, "NewEntryGB");
            auto* Add = Find<TButton>(&F, "AddBtn");
            // Answered while "&Add" waits for the group's OK or Cancel.
            QueueToMainThread([&] {
                EXPECT_TRUE(NewEntry->Visible());
                for (const char* B : {"AddBtn", "EditBtn", "DeleteBtn", "VariableOKBtn"})
                    EXPECT_FALSE(Find<TButton>(&F, B)->Visible()) << B;
                Find<TEdit>(&F, "Name")->SetText("tax");
                // Queued before the Expression button's click, which waits for the builder's OK.
                AnswerBuilder(F, "0.2", Asked);
                Find<TButton>(&F, "ExpressionBtn")->Click();
                EXPECT_EQ(Asked.Parent, &F) << "the builder sits in the editor";
                Find<TButton>(&F, C.Button)->Click();
            });
            Add->Click();
            EXPECT_FALSE(NewEntry->Visible()) << C.What;
            EXPECT_TRUE(Add->Visible()) << C.What;
            EXPECT_TRUE(Find<TButton>(&F, "VariableOKBtn")->Visible()) << C.What;
            Shown = Rows(F);
        });
        // The builder's heading shows the name as typed, while the entry is stored as TAX.
        EXPECT_EQ(Asked.Heading, "tax") << C.What;
        std::vector<std::string> Expected = ReportRows;
        if (C.Added)
            Expected.push_back("TAX=0.2");
        EXPECT_EQ(Shown, Expected) << C.What;
        const int Index = Functions->IndexOf("TAX");
        // IndexOf gives -1 when the name is absent.
        ASSERT_EQ(Index >= 0, C.Added) << C.What;
        if (C.Added) {
            EXPECT_EQ(Functions->Functions(Index)->Expression(), "0.2");
        }
    }
}

TEST_F(EnvironmentEditor, ClosingTheDialogEndsTheWaitForANewEntry)
{
    Edit(Functions, true, [&](TRpEnvironmentEditor& F) {
        // Runs during Add's wait; closing the form must end that wait without storing the typed
        // name.
        QueueToMainThread([&] {
            Find<TEdit>(&F, "Name")->SetText("LOST");
            F.Close();
        });
        Find<TButton>(&F, "AddBtn")->Click();
        EXPECT_TRUE(Find<TButton>(&F, "AddBtn")->Visible());
    });
    EXPECT_EQ(Functions->IndexOf("LOST"), -1);
}

TEST_F(EnvironmentEditor, ExpressionCellsChangeTheEntryOnlyWhenNoReportRuns)
{
    enum TWay { Typed, EditButton, DoubleClick };
    struct {
        const char* What;
        bool Running;
        TWay Way;
        std::string Cell;
        std::string Entry;
    } const Cases[] = {
        {"typed", false, Typed, "5", "5"},
        {"typed during a run", true, Typed, "0", "0"},
        {"&Edit", false, EditButton, "PAGENUMBER+1", "PAGENUMBER+1"},
        {"&Edit during a run", true, EditButton, "0", "0"},
        {"double-click", false, DoubleClick, "PAGENUMBER+1", "PAGENUMBER+1"},
    };
    for (const auto& C : Cases) {
        // Each case starts with COLUMNNUMBER, grid row 2, at 0 (row 1 is PAGENUMBER).
        Functions->SetExpression(Functions->IndexOf("COLUMNNUMBER"), "0");
        if (C.Running)
            Functions->Prepare();
        // Unprepares even when an assertion leaves the case early.
        TScopeExit EndRun([&] {
            if (C.Running)
                Functions->Unprepare();
        });
        // The entry object at index 1, compared afterwards to show that a run keeps its prepared
        // entry.
        TRpEvEmbeddedFunction* Before = Functions->Functions(1);
        TBuilderQuestion Asked;
        std::string Cell;
        Edit(Functions, true, [&](TRpEnvironmentEditor& F) {
            TStringGrid* G = Grid(F);
            G->SetRow(2);
            const TRect R = G->CellRect(1, 2);
            // Every way except typing goes through the builder, which is answered with
            // PAGENUMBER+1.
            if (C.Way != Typed)
                AnswerBuilder(F, "PAGENUMBER+1", Asked);
            if (C.Way == EditButton)
                Find<TButton>(&F, "EditBtn")->Click();
            else if (C.Way == DoubleClick)
                G->WidgetMouseDown(mbLeft, {ssDouble}, R.Left + 5, R.Top + 5, true);
            else
                G->SetEditText(1, 2, "5");
            Cell = G->Cells(1, 2);
        });
        // During a run neither the cell nor the entry changes; both stay 0.
        EXPECT_EQ(Cell, C.Cell) << C.What;
        EXPECT_EQ(Functions->Functions(1)->Expression(), C.Entry) << C.What;
        if (C.Way != Typed) {
            EXPECT_EQ(Asked.Heading, "COLUMNNUMBER") << C.What;
            EXPECT_EQ(Asked.Offered, "0") << C.What;
        }
        if (C.Running) {
            EXPECT_EQ(Functions->Functions(1), Before) << "the run keeps reading the prepared entry";
            continue;
        }
        // The replaced entry is what an expression now reads.
        Functions->Prepare();
        TScopeExit EndCheck([&] { Functions->Unprepare(); });
        TRpEvaluator Evaluator;
        Evaluator.SetEnvironment(Functions);
        const TRpEvResult Result = Evaluator.Calculate("COLUMNNUMBER");
        EXPECT_EQ(Result.Kind(), resInt) << C.What;
        // PAGENUMBER's expression is 0, so PAGENUMBER+1 gives 1; the typed case gives 5.
        EXPECT_EQ(RpEvResultToInt(Result), C.Entry == "5" ? 5 : 1) << C.What;
    }
}

TEST_F(EnvironmentEditor, AnEmptyListHasNothingToEdit)
{
    // Nothing to edit opens no builder (one would wait for an answer here).
    TRpEvEnvironment Empty;
    Edit(&Empty, true, [&](TRpEnvironmentEditor& F) {
        // Only the heading row.
        EXPECT_EQ(Grid(F)->RowCount(), 1);
        // None of these may add an entry or open a builder.
        Find<TButton>(&F, "EditBtn")->Click();
        Grid(F)->SetEditText(0, 1, "ghost");
        Grid(F)->SetEditText(1, 1, "1");
    });
    EXPECT_EQ(Empty.Count(), 0);
}

TEST_F(EnvironmentEditor, NameCellsRenameInUpperCaseButNeverToATakenName)
{
    struct {
        std::string Typed;
        std::string Name;
    } const Cases[] = {{"pageNo", "PAGENO"}, {"ReportTitle", "REPORTTITLE"}, {"Title", "TITLE"}};
    // Cases run in order on the same list: PAGENUMBER becomes PAGENO, then REPORTTITLE is refused,
    // then TITLE is accepted.
    for (const auto& C : Cases) {
        std::string Cell;
        Edit(Functions, true, [&](TRpEnvironmentEditor& F) {
            Grid(F)->SetEditText(0, 1, C.Typed);
            Cell = Grid(F)->Cells(0, 1);
        });
        if (C.Name == "REPORTTITLE") {
            // Taken by the third entry: the first keeps its name.
            EXPECT_EQ(Cell, "PAGENO");
            EXPECT_EQ(Functions->Strings(0), "PAGENO");
        } else {
            EXPECT_EQ(Cell, C.Name);
            EXPECT_EQ(Functions->Strings(0), C.Name);
        }
        // Renaming never touches the expression.
        EXPECT_EQ(Functions->Functions(0)->Expression(), "0");
    }
    EXPECT_EQ(Functions->Strings(2), "REPORTTITLE");
}

TEST_F(EnvironmentEditor, TheRadioButtonsChooseTheListTheGridShows)
{
    std::vector<std::string> Global;
    // A snapshot of the global list, in the grid's NAME=expression form.
    for (int i = 0; i < RpGlobalEnvironment()->Count(); ++i)
        Global.push_back(RpGlobalEnvironment()->Strings(i) + "=" + RpGlobalEnvironment()->Functions(i)->Expression());
    struct {
        const char* What;
        TRpEvEnvironment* Environment;
        bool AllowGlobal;
        bool LocalEnabled, GlobalEnabled, GlobalChecked;
    } const Cases[] = {
        {"local and global", Functions, true, true, true, false},
        {"local only", Functions, false, true, false, false},
        {"no environment", nullptr, true, false, true, true},
    };
    // With a null environment only the global list can be shown, so it is checked from the start.
    for (const auto& C : Cases) {
        Edit(C.Environment, C.AllowGlobal, [&](TRpEnvironmentEditor& F) {
            auto* Local = Find<TRadioButton>(&F, "LocalCB");
            auto* GlobalCB = Find<TRadioButton>(&F, "GlobalCB");
            EXPECT_EQ(Local->Enabled(), C.LocalEnabled) << C.What;
            EXPECT_EQ(GlobalCB->Enabled(), C.GlobalEnabled) << C.What;
            EXPECT_EQ(GlobalCB->Checked(), C.GlobalChecked) << C.What;
            EXPECT_EQ(Grid(F)->Cells(0, 0), "Name");
            EXPECT_EQ(Grid(F)->Cells(1, 0), "Expression");
            EXPECT_EQ(Rows(F), C.GlobalChecked ? Global : ReportRows) << C.What;
            // Without a local list there is nothing to switch to.
            if (!C.Environment)
                return;
            GlobalCB->SetChecked(true);
            EXPECT_EQ(Rows(F), Global) << C.What;
            Local->SetChecked(true);
            EXPECT_EQ(Rows(F), ReportRows) << C.What;
        });
    }
}

TEST_F(EnvironmentEditor, Screenshot)
{
    Functions->AddFunction("TAX", "0.2");
    // Shown without a modal wait, through the constructor rather than EditEnvironment, so it can
    // be captured.
    TRpEnvironmentEditor F(nullptr, Functions, true);
    F.Show();
    // Lets events run first, so the form is painted before its picture is saved.
    ProcessFor(150);
    EXPECT_GT(SaveFormPicture(F, "report-environment-editor.png"), 1000u);
}
