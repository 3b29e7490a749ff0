// The trend test page alone, without a main window: started from its dialog
// on the live data's last record, followed record by record, its running
// time on its timer, ended with the Results page and printed through its
// view.
#include "workbench/TrendTestPage.h"

#include "analyzer/Parameterstruct.h"
#include "platform/application/Timer.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/LookOut.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/ScopeGuard.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/ParameterRecords.h"
#include "tests/workbench/PartHost.h"
#include "tests/workbench/TestClocks.h"
#include "workbench/FullTestPage.h"
#include "workbench/LiveData.h"
#include "workbench/TrendTestSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct ViewLog : TTrendTestView {
    int Shown = 0;
    int Printed = 0;
    void ShowTrendTestPage() override { ++Shown; }
    void PrintTrendReport() override { ++Printed; }
};

struct PartRig : PartHost {
    ViewLog View;
    TLiveData LiveData;
    // Proposes its selected parameter, tidal volume, to the dialog.
    TFullTestPage FullTest{LiveData};
    TLookOutPage* Page = new TLookOutPage(&Owner);
    TTrendTestPage Trend{View, LiveData, FullTest};
    std::unique_ptr<TdlgTrendTest> Dlg = std::make_unique<TdlgTrendTest>(nullptr);
    // The program's dialog, if one was made, comes back afterwards.
    TValueRollback<TdlgTrendTest*> DlgBack{dlgTrendTest, Dlg.get()};

    PartRig()
    {
        Trend.CreateActions(Owner, *List);
        Trend.Create(Owner, *Page);
    }
    // A record reaches the live data and the test, as the window hands it on.
    void Feed(float TidalVolume)
    {
        LiveData.NewParameters(ParameterRecord(parTidalVolume2, TidalVolume));
        Trend.Test().AddParameters(LiveData.LastParameters());
        Action("actnUpdateTrendTest")->Execute();
    }
    std::string Text(const char* Label) { return Find<TLabel>(&Owner, Label)->Caption(); }
    TNotebook* Notebook() { return Find<TNotebook>(&Owner, "nbkTrendTest"); }
};

}  // namespace

// The test's actions are its own, in the list it was given, enabled from
// the start. Cancelled, the dialog starts nothing; accepted, the test runs
// on the limits it proposed round the live value, the Testing page follows
// every record and the timer the running time; the end shows the Results
// page, whose Print asks the view for the report.
TEST(TrendTestPart, RunsFromItsDialogToItsResults)
{
    MonotonicClock Clock(MonotonicClock::Held);
    PartRig R;
    const TTrendTestActions& Own = R.Trend.Actions();
    const std::pair<TAction*, const char*> Made[] = {{Own.actnTrendTest, "actnTrendTest"},
                                                     {Own.actnUpdateTrendTest, "actnUpdateTrendTest"},
                                                     {Own.actnEndTrendTest, "actnEndTrendTest"}};
    for (const auto& [Action, Name] : Made) {
        ASSERT_EQ(R.Action(Name), Action) << Name;
        EXPECT_EQ(Action->ActionList(), R.List) << Name;
        EXPECT_TRUE(Action->Enabled()) << Name;
    }
    EXPECT_EQ(Own.actnTrendTest->Caption(), "Trend Test");
    EXPECT_EQ(Find<TButton>(&R.Owner, "btnEndTrendTest")->Action(), Own.actnEndTrendTest);
    // Records before any test leave the page's dashes.
    R.Feed(490);
    EXPECT_EQ(R.Text("lblTrendCurrentValue"), "-----");
    R.LiveData.NewParameters(ParameterRecord(parTidalVolume2, 500));
    EXPECT_FALSE(R.Page->Enabled());
    {
        DialogAnswers Answers;
        Answers.Forms(mrCancel).Messages(mrOk);
        R.Action("actnTrendTest")->Execute();
    }
    EXPECT_FALSE(R.Page->Enabled());
    EXPECT_FALSE(R.Trend.Test().IsRunning());
    EXPECT_EQ(R.Text("lblTrendParameter"), "-----");
    EXPECT_EQ(R.View.Shown, 0);

    {
        DialogAnswers Answers;
        Answers.Forms(mrOk).Messages(mrOk);
        R.Action("actnTrendTest")->Execute();
    }
    ASSERT_TRUE(R.Trend.Test().IsRunning());
    EXPECT_EQ(R.Trend.Test().ParamId(), parTidalVolume2);
    EXPECT_TRUE(R.Page->Enabled());
    EXPECT_EQ(R.View.Shown, 1);
    EXPECT_EQ(R.Notebook()->ActivePage(), "Testing");
    EXPECT_EQ(R.Text("lblTrendInitialValue"), "500.0");
    EXPECT_EQ(R.Text("lblTrendMinLimit"), "475.0");
    EXPECT_EQ(R.Text("lblTrendMaxLimit"), "525.0");
    EXPECT_EQ(R.Text("lblTrendIncidentNumber"), "0");

    R.Feed(510);
    EXPECT_EQ(R.Text("lblTrendCurrentValue"), "510.0");
    EXPECT_EQ(R.Text("lblTrendIncidentNumber"), "0");
    R.Feed(600);
    EXPECT_EQ(R.Text("lblTrendCurrentValue"), "600.0");
    EXPECT_EQ(R.Text("lblTrendIncidentNumber"), "1");
    EXPECT_EQ(R.Text("lblTrendTestNumber"), R.Trend.Test().TestCountText());

    // The running time follows the clock on the page's timer.
    TTimer* Timer = Find<TTimer>(&R.Owner, "tmrTrendTest");
    EXPECT_TRUE(Timer->Enabled());
    Clock.Advance(61'000);
    Timer->OnTimer(Timer);
    EXPECT_EQ(R.Text("lblTrendRunningTime"), "00:01:01");

    Find<TButton>(&R.Owner, "btnEndTrendTest")->Click();
    EXPECT_FALSE(R.Trend.Test().IsRunning());
    EXPECT_EQ(R.Notebook()->ActivePage(), "Results");
    EXPECT_EQ(R.View.Shown, 2);
    EXPECT_EQ(R.Text("lblTrendReportParameter"), R.Text("lblTrendParameter"));
    EXPECT_EQ(R.Text("lblTrendElapsedTime"), "00:01:01");
    EXPECT_EQ(R.Text("lblTrendReportIncidentNumber"), "1");
    // Stopped, the running time stands.
    Clock.Advance(60'000);
    Timer->OnTimer(Timer);
    EXPECT_EQ(R.Text("lblTrendRunningTime"), "00:01:01");

    Find<TButton>(&R.Owner, "btnPrintTrend")->Click();
    EXPECT_EQ(R.View.Printed, 1);
    R.Trend.StopTimer();
    EXPECT_FALSE(Timer->Enabled());
}
