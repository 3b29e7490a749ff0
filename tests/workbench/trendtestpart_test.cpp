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
#include "tests/workbench/TestClocks.h"
#include "workbench/FullTestPage.h"
#include "workbench/LiveData.h"
#include "workbench/TrendTestSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TParameterStruct Record(int32_t Id, float Value)
{
    TParameterStruct P;
    P.SetSlot(TParameterStruct::SlotOf(Id), Value);
    return P;
}

struct ViewLog : TTrendTestView {
    int Shown = 0;
    int Printed = 0;
    void ShowTrendTestPage() override { ++Shown; }
    void PrintTrendReport() override { ++Printed; }
};

struct PartRig {
    ViewLog View;
    TLiveData LiveData;
    // Proposes its selected parameter, tidal volume, to the dialog.
    TFullTestPage FullTest{LiveData};
    TComponent Owner{nullptr};
    TActionList* List = new TActionList(&Owner);
    TLookOutPage* Page = new TLookOutPage(&Owner);
    TAction* TrendTest = new TAction(&Owner);
    TAction* UpdateTrendTest = new TAction(&Owner);
    TTrendTestPage Trend{View, LiveData, FullTest};
    std::unique_ptr<TdlgTrendTest> Dlg = std::make_unique<TdlgTrendTest>(nullptr);
    // The program's dialog, if one was made, comes back afterwards.
    TValueRollback<TdlgTrendTest*> DlgBack{dlgTrendTest, Dlg.get()};

    PartRig()
    {
        TrendTest->SetActionList(List);
        UpdateTrendTest->SetActionList(List);
        Trend.Create(Owner, *Page, {TrendTest, UpdateTrendTest});
    }
    // A record reaches the live data and the test, as the window hands it on.
    void Feed(float TidalVolume)
    {
        LiveData.NewParameters(Record(parTidalVolume2, TidalVolume));
        Trend.Test().AddParameters(LiveData.LastParameters());
        UpdateTrendTest->Execute();
    }
    std::string Text(const char* Label) { return Find<TLabel>(&Owner, Label)->Caption(); }
    TNotebook* Notebook() { return Find<TNotebook>(&Owner, "nbkTrendTest"); }
};

}  // namespace

// Cancelled, the dialog starts nothing; accepted, the test runs on the
// limits it proposed round the live value, the Testing page follows every
// record and the timer the running time; the end shows the Results page,
// whose Print asks the view for the report.
TEST(TrendTestPart, RunsFromItsDialogToItsResults)
{
    MonotonicClock Clock(MonotonicClock::Held);
    PartRig R;
    R.LiveData.NewParameters(Record(parTidalVolume2, 500));
    EXPECT_FALSE(R.Page->Enabled());
    {
        DialogAnswers Answers;
        Answers.Forms(mrCancel).Messages(mrOk);
        R.TrendTest->Execute();
    }
    EXPECT_FALSE(R.Page->Enabled());
    EXPECT_FALSE(R.Trend.Test().IsRunning());
    EXPECT_EQ(R.Text("lblTrendParameter"), "-----");
    EXPECT_EQ(R.View.Shown, 0);

    {
        DialogAnswers Answers;
        Answers.Forms(mrOk).Messages(mrOk);
        R.TrendTest->Execute();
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

    Find<TAction>(&R.Owner, "actnEndTrendTest")->Execute();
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
