// The main window's trend test: the side-bar page "Trend Test" with its
// "Testing" and "Results" pages, the actions that start, follow and end the
// test, and the running time.
#include "workbench/Main.h"

#include "platform/controls/Controlbuilder.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/LookOut.h"
#include "platform/controls/StdCtrls.h"
#include "platform/application/Timer.h"
#include "workbench/TrendTestSettings.h"

// Builds a notebook with two pages: "Testing" at index 0 and "Results" at index 1. The strings
// given to Add are the names SetActivePage uses later, so they must match. The page stays disabled
// until the first test starts.
void TMainForm::CreateTrendTestPage()
{
    nbkTrendTest = NewControl<TNotebook>(this, lopTrendTest, "nbkTrendTest");
    nbkTrendTest->SetAlign(alClient);
    // Clear drops any pages the notebook starts with, so the two added pages are indexes 0 and 1.
    nbkTrendTest->Pages()->Clear();
    nbkTrendTest->Pages()->Add("Testing");
    nbkTrendTest->Pages()->Add("Results");
    nbkTrendTest->SetPageIndex(0);

    // Caption and value label pairs down a page, each value on the line
    // below its caption, a line as high as the labels' font needs: the page
    // fits the side bar of the smallest window.
    auto Rows = [this](TWinControl* Page, std::initializer_list<std::pair<const char*, TLabel**>> Pairs,
                       std::initializer_list<const char*> Names) {
        // Names must hold at least as many entries as Pairs, since Name++ is not checked. With a
        // label height of 13, a caption sits at 4 and its value at 17. The next caption sits at 4
        // + 26 + 4 = 34. The returned Top lies just below the last value, where the button goes.
        int Top = 4;
        auto Name = Names.begin();
        for (const auto& [Caption, Field] : Pairs) {
            // Line is the caption label's own height, so the row spacing follows the font.
            const int Line = NewControl<TLabel>(this, Page, "", Caption, 8, Top)->Height();
            *Field = NewControl<TLabel>(this, Page, *Name++, "-----", 16, Top + Line);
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
    // The button has no caption of its own and runs actnEndTrendTest.
    btnEndTrendTest = NewControl<TButton>(this, Testing, "btnEndTrendTest", "", 8, Top, 140, 25);
    btnEndTrendTest->SetAction(actnEndTrendTest);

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
    btnPrintTrend = NewControl<TButton>(this, Results, "btnPrintTrend", "Print", 8, Top, 140, 25);
    // Print has no action; a click goes straight to btnPrintTrendClick.
    btnPrintTrend->OnClick = [this](TObject* Sender) { btnPrintTrendClick(Sender); };

    lopTrendTest->SetEnabled(false);
}

void TMainForm::actnTrendTestExecute(TObject* Sender)
{
    if (!dlgTrendTest)
        return;
    // The dialog opens on the parameter selected in the full test and the last live values.
    // Cancelling leaves the page and any earlier test as they were.
    if (!dlgTrendTest->Execute(FFullTest.SelectedParam(), FLiveData.LastParameters()))
        return;
    FTrendTest.Start(dlgTrendTest->ParamId(), dlgTrendTest->MinLimit(), dlgTrendTest->MaxLimit(),
                     dlgTrendTest->Params());
    lopTrendTest->SetEnabled(true);
    ShowSideBarPage(lopTrendTest);
    nbkTrendTest->SetActivePage("Testing");
    // Fills the labels at once instead of waiting for the next update.
    actnUpdateTrendTest->Execute();
}

void TMainForm::actnUpdateTrendTestExecute(TObject* Sender)
{
    // The dialog is refreshed even when no test has started yet.
    if (dlgTrendTest)
        dlgTrendTest->UpdateDisplay(FLiveData.LastParameters());
    // The page shows its dashes until the first test.
    if (FTrendTest.ParamId() < 0)
        return;
    lblTrendParameter->SetCaption(FTrendTest.ParameterShortNameText());
    lblTrendInitialValue->SetCaption(FTrendTest.InitialValueText(-1, false));
    lblTrendCurrentValue->SetCaption(FTrendTest.CurrentValueText(-1, false));
    lblTrendMinLimit->SetCaption(FTrendTest.MinLimitText());
    lblTrendMaxLimit->SetCaption(FTrendTest.MaxLimitText());
    lblTrendPercentDifference->SetCaption(FTrendTest.PercentDifferenceText(-1, true));
    lblTrendTestNumber->SetCaption(FTrendTest.TestCountText());
    lblTrendIncidentNumber->SetCaption(FTrendTest.IncidentCountText());
    lblTrendRunningTime->SetCaption(FTrendTest.ElapsedTimeText());
}

// The timer refreshes only the running time, and only while the test runs; the other labels change
// through actnUpdateTrendTest.
void TMainForm::tmrTrendTestTimer(TObject* Sender)
{
    if (FTrendTest.IsRunning())
        lblTrendRunningTime->SetCaption(FTrendTest.ElapsedTimeText());
}

void TMainForm::actnEndTrendTestExecute(TObject* Sender)
{
    // Stop comes first, so the end time and elapsed time copied below are final. The Testing
    // labels keep their last values.
    FTrendTest.Stop();
    lblTrendReportParameter->SetCaption(FTrendTest.ParameterShortNameText());
    lblTrendStartTime->SetCaption(FTrendTest.StartTimeText());
    lblTrendEndTime->SetCaption(FTrendTest.EndTimeText());
    lblTrendElapsedTime->SetCaption(FTrendTest.ElapsedTimeText());
    lblTrendReportInitialValue->SetCaption(FTrendTest.InitialValueText(-1, false));
    lblTrendReportMinLimit->SetCaption(FTrendTest.MinLimitText());
    lblTrendReportMaxLimit->SetCaption(FTrendTest.MaxLimitText());
    lblTrendReportTestNumber->SetCaption(FTrendTest.TestCountText());
    lblTrendReportIncidentNumber->SetCaption(FTrendTest.IncidentCountText());
    nbkTrendTest->SetActivePage("Results");
    // The side bar is brought back to this page in case another page was showing.
    ShowSideBarPage(lopTrendTest);
}

void TMainForm::btnPrintTrendClick(TObject* Sender)
{
    PrintReport(rkTrend, false);
}
