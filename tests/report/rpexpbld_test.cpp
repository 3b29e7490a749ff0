/*
 * Exercises the expression builder dialog: editing, validation, the function list, and the
 * parameter, data-field and variable pages it opens. When a builder is shown modally through
 * GetExpression, the fixture's Drive callback runs inside it. DialogAnswers replies OK to every
 * message box and records its text, so Validate's result is read back through Messages(). A page
 * waits inside the click that opens it, so the steps a user would take there are scheduled
 * beforehand on a TUser, whose timer runs each step once its condition holds. That waiting click
 * has to return before a test checks that the TUser has run every step.
 */
#include "report/dialogs/RpEnvEd.h"
#include "report/dialogs/RpExpBld.h"
#include "report/dialogs/RpExprEditor.h"
#include "tests/support/Components.h"

#include "platform/application/Application.h"
#include "platform/data/DBTables.h"
#include "platform/controls/DialogHook.h"
#include "platform/graphics/Graphics.h"
#include "platform/application/Timer.h"
#include "report/RpExpr.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/Artifacts.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using TState = TRpExpressionBuilder::TPageState;

// What the user does while the builder waits on one of its pages: each step
// runs on a later timer tick, once its condition holds. A step runs as a
// queued call, not in the timer's handler, so a step that opens a nested wait
// leaves the timer ticking for the steps that follow.
class TUser {
public:
    TUser()
    {
        // Ticks as often as the timer allows; each step is polled for, not triggered.
        FTimer.SetInterval(1);
        FTimer.OnTimer = [this](TObject*) {
            // Steps run one at a time and in order: nothing more is queued while one waits to run,
            // and a step whose condition fails holds back all the steps after it.
            if (FQueued || FSteps.empty() || !FSteps.front().first())
                return;
            FQueued = true;
            // The step is moved out before pop_front destroys its slot; FQueued clears before the
            // step runs, so a step that opens a new wait lets the next step be queued during it.
            QueueToMainThread([this, Step = std::move(FSteps.front().second)] {
                FQueued = false;
                Step();
            });
            FSteps.pop_front();
        };
    }
    void Then(std::function<bool()> Ready, std::function<void()> Step)
    {
        // Conditions and steps usually capture by reference, so whatever they read must outlive
        // the TUser.
        FSteps.emplace_back(std::move(Ready), std::move(Step));
    }
    // The step runs once a page of B waits (its main page is disabled).
    void OnPage(TRpExpressionBuilder& B, std::function<void()> Step)
    {
        Then([&B] { return !Find<TPanel>(&B, "MainPage")->Enabled(); }, std::move(Step));
    }
    // True as soon as the last step has started, since FQueued clears before the step runs.
    bool Done() const { return FSteps.empty() && !FQueued; }

private:
    TTimer FTimer{nullptr};
    bool FQueued = false;
    std::deque<std::pair<std::function<bool()>, std::function<void()>>> FSteps;
};

// Picks the list entry Text as the user's click does; false when absent.
bool PickItem(TListBox* List, const std::string& Text)
{
    // IndexOf gives -1 when the text is absent; that index is still set and the click handler
    // still runs.
    const int Index = List->Items()->IndexOf(Text);
    List->SetItemIndex(Index);
    if (List->OnClick)
        List->OnClick(List);
    return Index >= 0;
}

std::vector<std::string> Items(const TListBox* List)
{
    std::vector<std::string> Result;
    for (int I = 0; I < List->Count(); ++I)
        Result.push_back(List->Items()->Strings(I));
    return Result;
}

// The builder another builder holds embedded, nullptr when none.
TRpExpressionBuilder* EmbeddedIn(TRpExpressionBuilder& Outer)
{
    // Only the first builder child counts.
    for (int I = 0; I < Outer.ControlCount(); ++I)
        if (auto* B = dynamic_cast<TRpExpressionBuilder*>(Outer.Controls(I)))
            return B;
    return nullptr;
}

class ExpressionBuilder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearAnsweredDialogs();
        // Every message box is answered OK, and its text is recorded for Messages().
        Answers.Messages(mrOk);
        // The environment editor, opened by Modify variables, runs DriveEnvironment when one is
        // set.
        Answers.Dialog<TRpEnvironmentEditor>(TDialogKind::ModalForm, mrOk, [this](TRpEnvironmentEditor& E) {
            if (DriveEnvironment)
                DriveEnvironment(E);
        });
        // Answering with mrNone keeps whatever result the clicks inside Drive set.
        Answers.Dialog<TRpExpressionBuilder>(TDialogKind::ModalForm, mrNone,   // what the clicks left
                                             [this](TRpExpressionBuilder& B) {
                                                 if (Drive)
                                                     Drive(B);
                                             });
    }

    // Types Text into the builder's edit with the caret at its end.
    static void Type(TRpExpressionBuilder& B, const std::string& Text)
    {
        B.Edit()->SetText(Text);
        // Operator and function buttons insert at the caret, so it is placed at the end.
        B.Edit()->SetSelStart(static_cast<int>(Text.size()));
    }

    std::function<void(TRpExpressionBuilder&)> Drive;
    std::function<void(TRpEnvironmentEditor&)> DriveEnvironment;
    DialogAnswers Answers;
    std::vector<std::string> Messages() const { return Answers.MessageTexts(); }
};

}  // namespace

TEST_F(ExpressionBuilder, AcceptedExpressionComesBackOnOneLineAndCancelEmptiesIt)
{
    struct TCase {
        const char* Typed;
        const char* Button;
        bool Accepted;
        const char* Returned;
    } Cases[] = {
        {"1 +\n2", "OK", true, "1 +2"},
        {"'a' +\r\n'b' +\r'c'", "OK", true, "'a' +'b' +'c'"},
        {"2*21", "Cancel", false, ""},
    };
    for (const TCase& C : Cases) {
        std::string Shown;
        int Selected = -1;
        // A fresh Drive for each case reads what the builder first shows, then types the case's
        // text.
        Drive = [&](TRpExpressionBuilder& B) {
            Shown = B.Edit()->Text();
            Selected = B.Edit()->SelLength();
            B.Edit()->SetText(C.Typed);
            Find<TButton>(&B, C.Button)->Click();
        };
        // OLD shows that the builder opens on the current text, fully selected, and that Cancel
        // empties it rather than keeping it.
        std::string Expression = "OLD";
        // Line breaks of every kind are dropped, not turned into blanks: "1 +" and "2" on two
        // lines come back as "1 +2".
        EXPECT_EQ(GetExpression("", Expression, nullptr, nullptr, nullptr), C.Accepted) << C.Typed;
        EXPECT_EQ(Expression, C.Returned) << C.Typed;
        EXPECT_EQ(Shown, "OLD");
        EXPECT_EQ(Selected, 3);
    }
}

TEST_F(ExpressionBuilder, OperatorButtonsInsertTheirCaptionBetweenBlanksAtTheCaret)
{
    TRpExpressionBuilder B(nullptr);
    const std::pair<const char*, const char*> Cases[] = {
        {"AddPlus", "a + b"},        {"AddMinus", "a - b"},         {"AddMul", "a * b"},
        {"AddDiv", "a / b"},         {"AddEqual", "a = b"},         {"AddSmaller", "a < b"},
        {"AddLarger", "a > b"},      {"AddNotEqual", "a <> b"},     {"AddLessEqual", "a <= b"},
        {"AddGreaterEqual", "a >= b"}, {"AddNot", "a Not b"},        {"AddAnd", "a And b"},
        {"AddOr", "a Or b"},
    };
    for (const auto& [Button, Expected] : Cases) {
        // In "ab" with the caret after "a", " + " goes in, giving "a + b"; the caret then sits
        // before "b", at 5 - 1 = 4.
        B.Edit()->SetText("ab");
        B.Edit()->SetSelStart(1);
        Find<TButton>(&B, Button)->Click();
        EXPECT_EQ(B.Edit()->Text(), Expected);
        EXPECT_EQ(B.Edit()->SelStart(), static_cast<int>(std::string(Expected).size()) - 1) << Button;
    }
    // A selection is replaced.
    B.Edit()->SetText("a?b");
    B.Edit()->SetSelStart(1);
    B.Edit()->SetSelLength(1);
    Find<TButton>(&B, "AddPlus")->Click();
    EXPECT_EQ(B.Edit()->Text(), "a + b");
    Find<TButton>(&B, "Clear")->Click();
    EXPECT_EQ(B.Edit()->Text(), "");
}

TEST_F(ExpressionBuilder, ValidateShowsTheResultOrTheError)
{
    TRpExpressionBuilder B(nullptr);
    const std::pair<const char*, const char*> Cases[] = {
        {"2*21", "There are no errors. The result is : 42"},
        {"2*\n21", "There are no errors. The result is : 42"},
        {"1/4", "There are no errors. The result is : 0.25"},
        {"'x'+'y'", "There are no errors. The result is : xy"},
        {"1<2", "There are no errors. The result is : True"},
        {"''", "ERROR: "},
    };
    // Each Validate shows exactly one message; line breaks do not matter, and the empty string
    // literal yields the bare "ERROR: " prefix.
    for (const auto& [Typed, Shown] : Cases) {
        // Clears the recorded messages, so each case sees only its own.
        Answers.ForgetAsked();
        B.Edit()->SetText(Typed);
        Find<TButton>(&B, "ValidateBtn")->Click();
        ASSERT_EQ(Messages().size(), 1u) << Typed;
        EXPECT_EQ(Messages()[0], Shown) << Typed;
    }
    Answers.ForgetAsked();
    B.Edit()->SetText("NOSUCHNAME");
    Find<TButton>(&B, "ValidateBtn")->Click();
    ASSERT_EQ(Messages().size(), 1u);
    // An unknown name gives the prefix followed by some explanation.
    EXPECT_EQ(Messages()[0].rfind("ERROR: ", 0), 0u);
    EXPECT_GT(Messages()[0].size(), std::string("ERROR: ").size());
}

TEST_F(ExpressionBuilder, CategoriesListTheirFunctionsInRegistryOrder)
{
    TRpExpressionBuilder B(nullptr);
    EXPECT_EQ(Items(Find<TListBox>(&B, "Categories")),
              (std::vector<std::string>{"All", "Date & time", "Math & trig", "Statistical", "Database", "Logical",
                                        "Information", "Other"}));
    // The first category lists every library entry.
    EXPECT_EQ(Find<TListBox>(&B, "AvailableFunc")->Count(), RpFunctionLibrary()->Count());
    // Indexes into the Categories list: 3 is Statistical, 4 Database (which has no functions), 1
    // Date & time.
    const std::pair<int, std::vector<std::string>> Cases[] = {
        {3, {"SUM", "COUNT", "MAX", "MIN", "AVERAGE"}},
        {4, {}},
        {1, {"TIME", "DATE"}},
    };
    auto* Categories = Find<TListBox>(&B, "Categories");
    for (const auto& [Category, Names] : Cases) {
        Categories->SetItemIndex(Category);
        // The handler is called directly, as a user's click would, to refresh the function list.
        Categories->OnClick(Categories);
        EXPECT_EQ(Items(Find<TListBox>(&B, "AvailableFunc")), Names) << Category;
        // The first function is selected, or none when the list is empty.
        EXPECT_EQ(Find<TListBox>(&B, "AvailableFunc")->ItemIndex(), Names.empty() ? -1 : 0);
    }
    // The heading and explanation of the entry picked, split at the bar.
    Categories->SetItemIndex(0);
    Categories->OnClick(Categories);
    ASSERT_TRUE(PickItem(Find<TListBox>(&B, "AvailableFunc"), "COPY"));
    EXPECT_EQ(Find<TLabel>(&B, "FuncName")->Caption(), "COPY(<X>, <St>,<Len>)");
    const std::string& Description =
        RpFunctionLibrary()->GetEntry(RpFunctionLibrary()->IndexOf("COPY"))->Description();
    // The two labels joined with a bar rebuild the library's description exactly.
    EXPECT_EQ(Find<TLabel>(&B, "FuncName")->Caption() + "|" + Find<TLabel>(&B, "FuncDescription")->Caption(),
              Description);
    // An index one past the last clears both labels.
    B.SelectFunc(Find<TListBox>(&B, "AvailableFunc")->Count());
    EXPECT_EQ(Find<TLabel>(&B, "FuncName")->Caption(), "");
    EXPECT_EQ(Find<TLabel>(&B, "FuncDescription")->Caption(), "");
}

// The first argument is written in a builder that opens inside the
// parameter page; its OK must answer that builder only, not close the one
// it sits in.
TEST_F(ExpressionBuilder, FunctionIsInsertedWithTheParametersEnteredForIt)
{
    std::vector<std::string> Labels;
    int ScrollStep = 0;
    int ScrollExtent = 0;
    std::string InnerHeading;
    TModalResult OuterResultAfterInner = -1;
    // Steps in order: pick COPY on the function page; on the parameter page read its labels and
    // scroll bar and open a builder for argument 1; answer that inner builder; then fill arguments
    // 2 and 3 and accept.
    Drive = [&](TRpExpressionBuilder& B) {
        TUser User;
        User.OnPage(B, [&] {
            ASSERT_TRUE(PickItem(Find<TListBox>(&B, "AvailableFunc"), "COPY"));
            Find<TButton>(&B, "FunctionOKBtn")->Click();
        });
        User.Then([&] { return B.FindComponent("ParamEdit2") != nullptr; },
                  [&] {
                      for (int P = 0; P < 3; ++P)
                          Labels.push_back(Find<TLabel>(&B, "ParamLabel" + std::to_string(P))->Caption());
                      TControlScrollBar* Bar = Find<TScrollBox>(&B, "FuncParamSB")->VertScrollBar();
                      ScrollStep = Bar->Increment();
                      ScrollExtent = Bar->Extent();
                      Find<TButton>(&B, "ParamButton0")->Click();
                  });
        User.Then([&] { return EmbeddedIn(B) != nullptr; },
                  [&] {
                      TRpExpressionBuilder* Inner = EmbeddedIn(B);
                      InnerHeading = Find<TLabel>(Inner, "Heading")->Caption();
                      Inner->Edit()->SetText("'abc'");
                      Find<TButton>(Inner, "OK")->Click();
                  });
        User.Then([&] { return EmbeddedIn(B) == nullptr; },
                  [&] {
                      // Read after the inner OK: mrNone here shows the outer builder was not
                      // closed by it.
                      OuterResultAfterInner = B.ModalResult();
                      Find<TEdit>(&B, "ParamEdit1")->SetText("1");
                      Find<TEdit>(&B, "ParamEdit2")->SetText("2");
                      Find<TButton>(&B, "FuncParamOkBtn")->Click();
                  });
        // The edit is emptied, so the function makes up the whole result.
        Type(B, "");
        // Waits here until the TUser steps have ended the function page.
        Find<TButton>(&B, "InsertFunctionBtn")->Click();
        EXPECT_TRUE(User.Done());
        EXPECT_EQ(B.FindComponent("ParamEdit0"), nullptr);   // the page's controls are gone
        Find<TButton>(&B, "OK")->Click();
    };
    std::string Expression;
    EXPECT_TRUE(GetExpression("", Expression, nullptr, nullptr, nullptr));
    // Arguments are joined by commas without blanks.
    EXPECT_EQ(Expression, "COPY('abc',1,2)");
    EXPECT_EQ(Labels, (std::vector<std::string>{"Argument 1 - text Value", "Argument 2 - numeric value",
                                                "Argument 3 - numeric value"}));
    EXPECT_EQ(InnerHeading, "Enter 1. parameter for COPY(<X>, <St>,<Len>)");
    EXPECT_EQ(ScrollStep, 40);
    EXPECT_EQ(ScrollExtent, 3 * 40) << "40 pixels a letter";
    EXPECT_EQ(OuterResultAfterInner, mrNone);
}

TEST_F(ExpressionBuilder, FunctionWithoutArgumentsOrWithCancelledParameters)
{
    struct TCase {
        const char* Function;
        bool CancelParameters;
        const char* Inserted;
    } Cases[] = {
        {"COUNT", false, "COUNT"},
        {"SUM", false, "SUM(Price)"},
        {"SUM", true, ""},
    };
    for (const TCase& C : Cases) {
        TRpExpressionBuilder B(nullptr);
        TUser User;
        User.OnPage(B, [&] {
            ASSERT_TRUE(PickItem(Find<TListBox>(&B, "AvailableFunc"), C.Function));
            Find<TButton>(&B, "FunctionOKBtn")->Click();
        });
        // COUNT takes no arguments, so no parameter page opens and no step waits for one.
        if (std::string(C.Function) != "COUNT")
            User.Then([&] { return B.FindComponent("ParamEdit0") != nullptr; },
                      [&] {
                          Find<TEdit>(&B, "ParamEdit0")->SetText("Price");
                          // Cancelling the parameter page drops the whole function, not just the
                          // argument.
                          Find<TButton>(&B, C.CancelParameters ? "FuncArgCancelBtn" : "FuncParamOkBtn")->Click();
                      });
        Find<TButton>(&B, "InsertFunctionBtn")->Click();
        EXPECT_TRUE(User.Done());
        EXPECT_EQ(B.Edit()->Text(), C.Inserted) << C.Function;
        // The main page is enabled again once the wait ends, whichever way it ended.
        EXPECT_TRUE(Find<TPanel>(&B, "MainPage")->Enabled());
    }
}

// Closing the window while a page waits ends that wait too.
TEST_F(ExpressionBuilder, ClosingTheBuilderWhileAPageWaitsCancelsIt)
{
    bool Returned = false;
    Drive = [&](TRpExpressionBuilder& B) {
        TUser User;
        // Closes the window while the variable page waits.
        User.OnPage(B, [&] { B.Close(); });
        Type(B, "1");
        Find<TButton>(&B, "InsertVariableBtn")->Click();
        // Reached only because the close ended the wait inside the click.
        Returned = true;
        EXPECT_EQ(B.Edit()->Text(), "1");
    };
    std::string Expression = "1";
    EXPECT_FALSE(GetExpression("", Expression, nullptr, nullptr, nullptr));
    EXPECT_TRUE(Returned);
    // A closed builder counts as cancelled, so Expression is emptied.
    EXPECT_EQ(Expression, "");
}

namespace {

// A report form holding the query ORDERS (CITY, QTY) on a database in memory.
class OrdersForm {
public:
    OrdersForm()
    {
        auto* Db = new TDatabase(&Form);
        Db->SetDatabaseName(":memory:");
        // A single row, Lyon and 2, which Validate's expected result below depends on.
        Db->ExecSQL("CREATE TABLE ORDERS (CITY VARCHAR(20), QTY INTEGER);"
                    "INSERT INTO ORDERS VALUES ('Lyon', 2);");
        auto* Q = new TQuery(&Form);
        Q->SetName("ORDERS");
        Q->SetDatabase(Db);
        Q->SQL()->SetText("SELECT * FROM ORDERS");
        // Opened here so the builder can list its fields.
        Q->Open();
    }
    TForm Form{nullptr};
};

}  // namespace

TEST_F(ExpressionBuilder, DatabaseFieldNeedsBothADatasetAndAField)
{
    OrdersForm Orders;
    struct TCase {
        int Field;   // -1: none selected
        bool Accept;
        const char* Inserted;
    } Cases[] = {{0, true, "ORDERS.CITY"}, {1, true, "ORDERS.QTY"}, {-1, true, ""}, {0, false, ""}};
    // Case -1 clears the field selection, so OK inserts nothing; Cancel inserts nothing either.
    for (const TCase& C : Cases) {
        TRpExpressionBuilder B(nullptr);
        B.SetReportForm(&Orders.Form);
        // FillLists reads the data sets from the report form set just before.
        B.FillLists();
        EXPECT_EQ(Items(Find<TListBox>(&B, "AvailableDatasets")), std::vector<std::string>{"ORDERS"});
        EXPECT_EQ(Items(Find<TListBox>(&B, "AvailableFields")), (std::vector<std::string>{"CITY", "QTY"}));
        TUser User;
        User.OnPage(B, [&] {
            Find<TListBox>(&B, "AvailableFields")->SetItemIndex(C.Field);
            Find<TButton>(&B, C.Accept ? "DataFieldOKBtn" : "DataFieldCancelBtn")->Click();
        });
        Find<TButton>(&B, "InsertDataFieldBtn")->Click();
        EXPECT_TRUE(User.Done());
        EXPECT_EQ(B.Edit()->Text(), C.Inserted) << C.Field;
    }
    // Validate reads the fields of the listed data sets.
    TRpExpressionBuilder B(nullptr);
    B.SetReportForm(&Orders.Form);
    B.FillLists();
    B.Edit()->SetText("ORDERS.CITY+'/'+STR(QTY)");
    Find<TButton>(&B, "ValidateBtn")->Click();
    // QTY resolves without its data set name: 'Lyon' + '/' + STR(2) gives Lyon/2.
    EXPECT_EQ(Messages(), std::vector<std::string>{"There are no errors. The result is : Lyon/2"});
}

TEST_F(ExpressionBuilder, VariablePageListsLocalThenGlobalNames)
{
    TRpEvEnvironment Local;
    Local.AddFunction("Rate", "1+2");
    Local.AddFunction("Title", "'x'");
    TRpExpressionBuilder B(nullptr);
    B.SetEnvironment(&Local);
    B.FillLists();
    // Local names come uppercased and before every global name.
    std::vector<std::string> Expected{"RATE", "TITLE"};
    const TRpEvEnvironment* Global = RpGlobalEnvironment();
    for (int I = 0; I < Global->Count(); ++I)
        Expected.push_back(Global->Strings(I));
    ASSERT_GT(Global->Count(), 0);
    EXPECT_EQ(Items(Find<TListBox>(&B, "AvailableVariables")), Expected);
    // The first entry is selected at once, and its expression, 1+2, is shown.
    EXPECT_EQ(Find<TListBox>(&B, "AvailableVariables")->ItemIndex(), 0);
    EXPECT_EQ(Find<TLabel>(&B, "VariableValue")->Caption(), "1+2");
    ASSERT_TRUE(PickItem(Find<TListBox>(&B, "AvailableVariables"), Global->Strings(0)));
    EXPECT_EQ(Find<TLabel>(&B, "VariableValue")->Caption(), Global->Functions(0)->Expression());

    TUser User;
    User.OnPage(B, [&] {
        ASSERT_TRUE(PickItem(Find<TListBox>(&B, "AvailableVariables"), "TITLE"));
        auto* Variables = Find<TListBox>(&B, "AvailableVariables");
        // A double-click on TITLE accepts the page and inserts the name.
        Variables->OnDblClick(Variables);
    });
    Find<TButton>(&B, "InsertVariableBtn")->Click();
    EXPECT_EQ(B.Edit()->Text(), "TITLE");

    // "Modify variables" opens the environment editor on the builder's
    // environment, the global one allowed, and lists the names again.
    bool GlobalAllowed = false;
    DriveEnvironment = [&](TRpEnvironmentEditor& E) {
        EXPECT_EQ(E.WorkingEnvironment(), &Local);
        GlobalAllowed = Find<TRadioButton>(&E, "GlobalCB")->Enabled();
        Local.AddFunction("Extra", "3");
    };
    // When the editor returns, the list is filled again: EXTRA follows RATE and TITLE at index 2,
    // before the global names.
    Find<TButton>(&B, "ModifyVariables")->Click();
    EXPECT_TRUE(GlobalAllowed);
    EXPECT_EQ(Find<TListBox>(&B, "AvailableVariables")->Items()->Strings(2), "EXTRA");
}

TEST_F(ExpressionBuilder, ExpressionEditorOpensTheBuilderOnItsExpression)
{
    TRpExprEditorForm Editor(nullptr);
    // Cancel first, then OK, on the same editor and its Value edit.
    for (const bool Accept : {false, true}) {
        std::string Shown;
        Drive = [&](TRpExpressionBuilder& B) {
            Shown = B.Edit()->Text();
            B.Edit()->SetText("2*21");
            Find<TButton>(&B, Accept ? "OK" : "Cancel")->Click();
        };
        Find<TEdit>(&Editor, "Value")->SetText("1+1");
        Find<TSpeedButton>(&Editor, "ShowExprBuilder")->Click();
        EXPECT_EQ(Shown, "1+1");
        // Cancel leaves the editor's value untouched.
        EXPECT_EQ(Find<TEdit>(&Editor, "Value")->Text(), Accept ? "2*21" : "1+1");
    }
}

TEST_F(ExpressionBuilder, MainPageScreenshot)
{
    OrdersForm Orders;
    Drive = [&](TRpExpressionBuilder& B) {
        // With the caret at the end, " + " and then "1" are appended to the given expression.
        B.Edit()->SetSelStart(static_cast<int>(B.Edit()->Text().size()));
        Find<TButton>(&B, "AddPlus")->Click();
        B.Edit()->SetSelText("1");
        Application->ProcessMessages();
        std::unique_ptr<TBitmap> Image(B.GetFormImage());
        ASSERT_NE(Image, nullptr);
        EXPECT_EQ(Image->Width(), 378);
        Image->SaveToFile(Artifact("report-expression-builder.png"));
        // Cancel closes the builder; the result of GetExpression is not checked.
        Find<TButton>(&B, "Cancel")->Click();
    };
    std::string Expression = "IF(ORDERS.QTY > 1, 'Many ' + ORDERS.CITY, COPY(ORDERS.CITY, 1, 3))";
    GetExpression("", Expression, &Orders.Form, nullptr, nullptr);
}
