// The trend test page: its controls, its timer and the test's start,
// refresh and end.
#include "workbench/TrendTestPage.h"

#include "platform/application/Timer.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/LookOut.h"
#include "platform/controls/StdCtrls.h"
#include "workbench/FullTestPage.h"
#include "workbench/LiveData.h"
#include "workbench/PartAction.h"
#include "workbench/TrendTestSettings.h"

#include <functional>
#include <initializer_list>
#include <utility>

// Each action runs the matching method of this page through the list. The End button takes its
// caption and handler from actnEndTrendTest.
void TTrendTestPage::CreateActions(TComponent& Owner, TActionList& List)
{
    FActions.actnTrendTest = NewPartAction(Owner, List, "actnTrendTest", "Trend Test",
                                           [this] { actnTrendTestExecute(); });
    FActions.actnUpdateTrendTest = NewPartAction(Owner, List, "actnUpdateTrendTest", "Update Trend Test",
                                                 [this] { actnUpdateTrendTestExecute(); });
    FActions.actnEndTrendTest = NewPartAction(Owner, List, "actnEndTrendTest", "End Trend Test",
                                              [this] { actnEndTrendTestExecute(); });
}

// Create must follow CreateActions, because the End button is bound to FActions.actnEndTrendTest
// here.
void TTrendTestPage::Create(TComponent& Owner, TLookOutPage& Page)
{
    lopTrendTest = &Page;
    tmrTrendTest = new TTimer(&Owner);
    tmrTrendTest->SetName("tmrTrendTest");
    // The timer ticks every 250 ms from creation onward; each tick only touches the running-time
    // label, and only while a test runs. StopTimer turns it off.
    tmrTrendTest->SetInterval(250);
    tmrTrendTest->SetEnabled(true);
    tmrTrendTest->OnTimer = [this](TObject*) { tmrTrendTestTimer(); };

    nbkTrendTest = NewControl<TNotebook>(&Owner, lopTrendTest, "nbkTrendTest");
    nbkTrendTest->SetAlign(alClient);
    nbkTrendTest->Pages()->Clear();
    // The page names "Testing" and "Results" are what SetActivePage selects later, so renaming
    // them breaks the switches in the start and end actions.
    nbkTrendTest->Pages()->Add("Testing");
    nbkTrendTest->Pages()->Add("Results");
    nbkTrendTest->SetPageIndex(0);

    // Caption and value label pairs down a page, each value on the line
    // below its caption, a line as high as the labels' font needs: the page
    // fits the side bar of the smallest window.
    auto Rows = [&Owner](TWinControl* Page, std::initializer_list<std::pair<const char*, TLabel**>> Pairs,
                       std::initializer_list<const char*> Names) {
        // Names must list at least as many entries as Pairs, in the same order, because one name
        // is consumed for each pair. With a label height of 13, rows start at Top 4, 34 and 64,
        // and the value for the first sits at 17. The returned Top lies below the last row, where
        // the page's button goes.
        int Top = 4;
        auto Name = Names.begin();
        for (const auto& [Caption, Field] : Pairs) {
            // The caption label has no name; its height sets the line spacing for the rows.
            const int Line = NewControl<TLabel>(&Owner, Page, "", Caption, 8, Top)->Height();
            *Field = NewControl<TLabel>(&Owner, Page, *Name++, "-----", 16, Top + Line);
            Top += 2 * Line + 4;
        }
        return Top;
    };
    TPage* Testing = nbkTrendTest->Page(0);
    int Top = Rows(Testing,
                   {{"Parameter:", &lblTrendParameter},
                    {"Initial Value:", &lblTrendInitialValue},
                    {"Current Value:", &lblTrendCurrentValue},
                    {"Minimum Limit:", &lblTrendMinLimit},
                    {"Maximum Limit:", &lblTrendMaxLimit},
                    {"Difference:", &lblTrendPercentDifference},
                    {"Tests:", &lblTrendTestNumber},
                    {"Incidents:", &lblTrendIncidentNumber},
                    {"Running Time:", &lblTrendRunningTime}},
                   {"lblTrendParameter", "lblTrendInitialValue", "lblTrendCurrentValue", "lblTrendMinLimit",
                    "lblTrendMaxLimit", "lblTrendPercentDifference", "lblTrendTestNumber", "lblTrendIncidentNumber",
                    "lblTrendRunningTime"});
    // The empty caption is filled from the bound action.
    btnEndTrendTest = NewControl<TButton>(&Owner, Testing, "btnEndTrendTest", "", 8, Top, 140, 25);
    btnEndTrendTest->SetAction(FActions.actnEndTrendTest);

    TPage* Results = nbkTrendTest->Page(1);
    Top = Rows(Results,
               {{"Parameter:", &lblTrendReportParameter},
                {"Start Time:", &lblTrendStartTime},
                {"End Time:", &lblTrendEndTime},
                {"Elapsed Time:", &lblTrendElapsedTime},
                {"Initial Value:", &lblTrendReportInitialValue},
                {"Minimum Limit:", &lblTrendReportMinLimit},
                {"Maximum Limit:", &lblTrendReportMaxLimit},
                {"Tests:", &lblTrendReportTestNumber},
                {"Incidents:", &lblTrendReportIncidentNumber}},
               {"lblTrendReportParameter", "lblTrendStartTime", "lblTrendEndTime", "lblTrendElapsedTime",
                "lblTrendReportInitialValue", "lblTrendReportMinLimit", "lblTrendReportMaxLimit",
                "lblTrendReportTestNumber", "lblTrendReportIncidentNumber"});
    btnPrintTrend = NewControl<TButton>(&Owner, Results, "btnPrintTrend", "Print", 8, Top, 140, 25);
    btnPrintTrend->OnClick = [this](TObject* Sender) { btnPrintTrendClick(Sender); };

    // The page stays disabled until a test is started.
    lopTrendTest->SetEnabled(false);
}

void TTrendTestPage::actnTrendTestExecute()
{
    if (!dlgTrendTest)
        return;
    // Nothing starts if the trend dialog does not exist yet or is closed without OK.
    if (!dlgTrendTest->Execute(FFullTest.SelectedParam(), FLiveData.LastParameters()))
        return;
    FTest.Start(dlgTrendTest->ParamId(), dlgTrendTest->MinLimit(), dlgTrendTest->MaxLimit(),
                     dlgTrendTest->Params());
    lopTrendTest->SetEnabled(true);
    FView.ShowTrendTestPage();
    nbkTrendTest->SetActivePage("Testing");
    // Fills the Testing labels at once rather than waiting for the next update.
    actnUpdateTrendTestExecute();
}

void TTrendTestPage::actnUpdateTrendTestExecute()
{
    // The dialog is refreshed with the latest parameters even before any test has started.
    if (dlgTrendTest)
        dlgTrendTest->UpdateDisplay(FLiveData.LastParameters());
    // The page shows its dashes until the first test.
    if (FTest.ParamId() < 0)
        return;
    lblTrendParameter->SetCaption(FTest.ParameterShortNameText());
    lblTrendInitialValue->SetCaption(FTest.InitialValueText(-1, false));
    lblTrendCurrentValue->SetCaption(FTest.CurrentValueText(-1, false));
    lblTrendMinLimit->SetCaption(FTest.MinLimitText());
    lblTrendMaxLimit->SetCaption(FTest.MaxLimitText());
    lblTrendPercentDifference->SetCaption(FTest.PercentDifferenceText(-1, true));
    lblTrendTestNumber->SetCaption(FTest.TestCountText());
    lblTrendIncidentNumber->SetCaption(FTest.IncidentCountText());
    lblTrendRunningTime->SetCaption(FTest.ElapsedTimeText());
}

void TTrendTestPage::tmrTrendTestTimer()
{
    // Only the running time changes between updates, so the timer refreshes that label alone and
    // skips it once the test stops.
    if (FTest.IsRunning())
        lblTrendRunningTime->SetCaption(FTest.ElapsedTimeText());
}

void TTrendTestPage::actnEndTrendTestExecute()
{
    // Stopping comes first so that the results page reads the end time and elapsed time of the
    // finished test.
    FTest.Stop();
    lblTrendReportParameter->SetCaption(FTest.ParameterShortNameText());
    lblTrendStartTime->SetCaption(FTest.StartTimeText());
    lblTrendEndTime->SetCaption(FTest.EndTimeText());
    lblTrendElapsedTime->SetCaption(FTest.ElapsedTimeText());
    lblTrendReportInitialValue->SetCaption(FTest.InitialValueText(-1, false));
    lblTrendReportMinLimit->SetCaption(FTest.MinLimitText());
    lblTrendReportMaxLimit->SetCaption(FTest.MaxLimitText());
    lblTrendReportTestNumber->SetCaption(FTest.TestCountText());
    lblTrendReportIncidentNumber->SetCaption(FTest.IncidentCountText());
    nbkTrendTest->SetActivePage("Results");
    FView.ShowTrendTestPage();
}

void TTrendTestPage::btnPrintTrendClick(TObject*)
{
    FView.PrintTrendReport();
}

void TTrendTestPage::StopTimer()
{
    // Once the timer is disabled, the running-time label no longer updates by itself; nothing in
    // this page turns the timer back on.
    tmrTrendTest->SetEnabled(false);
}
