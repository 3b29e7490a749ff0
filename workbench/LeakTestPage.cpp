// The leak test page: its controls and the test's start, plot switch,
// refresh and end.
#include "workbench/LeakTestPage.h"

#include "platform/controls/ActnList.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/LookOut.h"
#include "platform/controls/StdCtrls.h"
#include "workbench/LeakTestDialog.h"
#include "workbench/LiveData.h"
#include "workbench/PartAction.h"

#include <cstdint>
#include <string>

// Makes the five actions. Each lambda calls back into this page, so the actions run the page's
// methods for as long as they exist.
void TLeakTestPage::CreateActions(TComponent& Owner, TActionList& List)
{
    TLeakTestActions& A = FActions;
    A.actnLeakTest = NewPartAction(Owner, List, "actnLeakTest", "Start Leak Test", [this] { actnLeakTestExecute(); });
    // The channel proposed to the dialog starts as low pressure; ProposeChannel replaces it.
    A.actnLeakTest->SetTag(sigLowPressure);
    A.actnUpdateLeakTest = NewPartAction(Owner, List, "actnUpdateLeakTest", "Update Leak Test",
                                         [this] { actnUpdateLeakTestExecute(); });
    A.actnSigLeakTest = NewPartAction(Owner, List, "actnSigLeakTest", "Leak Test",
                                      [this] { actnSigLeakTestExecute(); });
    A.actnEndLeakTest = NewPartAction(Owner, List, "actnEndLeakTest", "End Leak Test",
                                      [this] { actnEndLeakTestExecute(); });
    A.actnPrintLeakTest = NewPartAction(Owner, List, "actnPrintLeakTest", "Print",
                                        [this] { actnPrintLeakTestExecute(); });
    // Disabled until the first test.
    A.actnSigLeakTest->SetEnabled(false);
    A.actnEndLeakTest->SetEnabled(false);
    A.actnPrintLeakTest->SetEnabled(false);
}

// Must run after CreateActions, because the buttons take their actions from FActions.
void TLeakTestPage::Create(TComponent& Owner, TLookOutPage& Page)
{
    lopLeakTest = &Page;
    // Three buttons, then the results as caption and value lines, packed
    // so that the page fits the side bar of the smallest window.
    btnEndLeakTest = NewControl<TButton>(&Owner, &Page, "btnEndLeakTest", "", 8, 4, 142, 25);
    // The first button starts as "Start Leak Test". A successful start switches it to the end
    // action, and EndTest switches it back.
    btnEndLeakTest->SetAction(FActions.actnLeakTest);
    btnShowHideLeakPlot = NewControl<TButton>(&Owner, &Page, "btnShowHideLeakPlot", "", 8, 32, 142, 25);
    btnShowHideLeakPlot->SetAction(FActions.actnSigLeakTest);
    btnShowHideLeakPlot->SetCaption("Show Leak Plot");
    btnPrintLeakTest = NewControl<TButton>(&Owner, &Page, "btnPrintLeakTest", "", 8, 60, 142, 25);
    btnPrintLeakTest->SetAction(FActions.actnPrintLeakTest);

    // Both groups are made with height 0, and each gets its real height from Top once its pairs
    // are placed.
    gbLeakPressure = NewControl<TGroupBox>(&Owner, &Page, "gbLeakPressure", "Pressure", 4, 90, 150, 0);
    lblFinalLeakLabel = NewControl<TLabel>(&Owner, gbLeakPressure, "lblFinalLeakLabel", "Final Pressure:", 8, 0);
    // Each caption with its value on the line below, a line as high as the
    // labels' font needs; a group ends below its last value.
    const int Line = lblFinalLeakLabel->Height();
    int Top = 0;
    auto Pair = [&Owner, &Top, Line](TLabel* Caption, TLabel*& Field, const std::string& Name) {
        Caption->SetTop(Top);
        Field = NewControl<TLabel>(&Owner, Caption->Parent(), Name, "-----", 16, Top + Line);
        Top += 2 * Line + 4;
    };
    // An unnamed caption at the left edge; Pair sets its top.
    auto Caption = [&Owner](TGroupBox* Box, const std::string& Text) {
        return NewControl<TLabel>(&Owner, Box, "", Text, 8, 0);
    };
    Top = 16;
    Pair(lblFinalLeakLabel, lblLeakCurrentPressure, "lblLeakCurrentPressure");
    Pair(Caption(gbLeakPressure, "Initial Pressure:"), lblLeakStartPressure, "lblLeakStartPressure");
    Pair(Caption(gbLeakPressure, "Leak Rate:"), lblLeakRate, "lblLeakRate");
    Pair(Caption(gbLeakPressure, "Elapsed Time:"), lblLeakElapsedTime, "lblLeakElapsedTime");
    gbLeakPressure->SetHeight(Top);

    // The volume group starts 4 pixels below the pressure group's bottom edge.
    gbLeakVolume = NewControl<TGroupBox>(&Owner, &Page, "gbLeakVolume", "Volume", 4,
                                         gbLeakPressure->Top() + gbLeakPressure->Height() + 4, 150, 0);
    Top = 16;
    Pair(Caption(gbLeakVolume, "Compliance:"), lblLeakCompliance, "lblLeakCompliance");
    Pair(Caption(gbLeakVolume, "Volume Lost:"), lblLeakVolumeLost, "lblLeakVolumeLost");
    gbLeakVolume->SetHeight(Top);

    // The page stays disabled until a test starts.
    Page.SetEnabled(false);
}

// Stores any signal without checking; the start action later replaces a non-pressure signal with
// low pressure.
void TLeakTestPage::ProposeChannel(int Signal)
{
    FActions.actnLeakTest->SetTag(Signal);
}

void TLeakTestPage::actnLeakTestExecute()
{
    if (!dlgStartLeakTest)
        return;
    const std::string Shown = FView.ShownDataFile();
    if (!Shown.empty()) {
        MessageDlg(ApplicationMainForm(),
                   "A leak test follows the analyzer's live pressure: it cannot run on \"" + ExtractFileName(Shown) +
                       "\", which is shown now.\nClose the file (File > Close File) to start a leak test.",
                   mtInformation, TMsgDlgButtons{mbOK});
        return;
    }
    // The Tag holds the channel proposed by ProposeChannel or CreateActions.
    intptr_t Channel = FActions.actnLeakTest->Tag();
    if (Channel != sigAirwayPressure && Channel != sigLowPressure && Channel != sigHighPressure)
        Channel = sigLowPressure;
    dlgStartLeakTest->SetChannel(static_cast<int32_t>(Channel));
    // Each start proposes the channel's display unit, which replaces the unit chosen last time.
    // The compliance and test time keep their last values.
    dlgStartLeakTest->SetUnit(FLiveData.SignalStats(Channel).DisplayUnit());
    // After Cancel or an unreadable time, nothing starts and the previous test's results stay on
    // the page.
    if (!dlgStartLeakTest->Execute())
        return;
    // The test keeps a pointer to the channel's statistics inside FLiveData and reads its live
    // pressure from them at every sample.
    FTest.Start(&FLiveData.SignalStats(dlgStartLeakTest->Channel()), dlgStartLeakTest->Compliance(),
                    dlgStartLeakTest->TestTime(), dlgStartLeakTest->Unit());
    // The title names the channel now: the statistics columns widen for it
    // (the panels' sizes need not change, so their resize would not).
    FView.LayOutPlotPanels();
    // From the first start on, the page, the end action and the plot switch are enabled, the plot
    // is shown, and the first button ends the test.
    lopLeakTest->SetEnabled(true);
    FView.ShowLeakTestPage();
    FActions.actnEndLeakTest->SetEnabled(true);
    FActions.actnSigLeakTest->SetEnabled(true);
    ShowPlot(true);
    btnEndLeakTest->SetAction(FActions.actnEndLeakTest);
    FActions.actnPrintLeakTest->SetEnabled(true);
}

// Toggles from the slot's current state rather than from a stored flag, so it stays in step with
// whatever else shows or hides the plot.
void TLeakTestPage::actnSigLeakTestExecute()
{
    ShowPlot(!FSlot.LeakPlotShown());
}

void TLeakTestPage::ShowPlot(bool Value)
{
    // Showing or hiding the leak plot ends a maximized view.
    FSlot.SetLeakPlotShown(Value);
    // The caption names the next step, so the action always offers the opposite of the current
    // state.
    FActions.actnSigLeakTest->SetCaption(Value ? "Hide Leak Plot" : "Show Leak Plot");
}

// Copies the test's texts into the value labels after every sample.
void TLeakTestPage::actnUpdateLeakTestExecute()
{
    // The page shows its dashes until the first test.
    if (!FTest.Source())
        return;
    lblLeakCurrentPressure->SetCaption(FTest.FinalPressureText(true));
    lblLeakStartPressure->SetCaption(FTest.InitialPressureText(true));
    lblLeakRate->SetCaption(FTest.LeakRateText(true));
    lblLeakElapsedTime->SetCaption(FTest.ElapsedTimeText());
    lblLeakCompliance->SetCaption(FTest.ComplianceText(true));
    lblLeakVolumeLost->SetCaption(FTest.VolumeLostText(true));
    if (FTest.IsRunning()) {
        lblFinalLeakLabel->SetCaption("Current Pressure:");
    } else {
        lblFinalLeakLabel->SetCaption("Final Pressure:");
        FActions.actnEndLeakTest->SetEnabled(false);
    }
}

// The user's end: the test stops with its results kept, the page is brought forward, and the plot
// switch is enabled.
void TLeakTestPage::actnEndLeakTestExecute()
{
    EndTest();
    FView.ShowLeakTestPage();
    FActions.actnSigLeakTest->SetEnabled(true);
}

// Stop takes one more sample first, so the labels refreshed next show the final reading.
void TLeakTestPage::EndTest()
{
    FTest.Stop();
    actnUpdateLeakTestExecute();
    FActions.actnEndLeakTest->SetEnabled(false);
    btnEndLeakTest->SetAction(FActions.actnLeakTest);
    FActions.actnPrintLeakTest->SetEnabled(true);
}

// Only a running test is ended, so an ended test's results and buttons are left as they are.
void TLeakTestPage::EndRunningTest()
{
    if (FTest.IsRunning())
        EndTest();
}

// Hides the leak plot if it is shown, and disables the switch while the file is shown.
void TLeakTestPage::DataFileOpened()
{
    if (FSlot.LeakPlotShown())
        ShowPlot(false);
    FActions.actnSigLeakTest->SetEnabled(false);
}

void TLeakTestPage::DataFileClosed()
{
    // Enabled from the first test on.
    FActions.actnSigLeakTest->SetEnabled(FTest.Source() != nullptr);
}

// The window prints the report; the test supplies its lines and plot through its report source.
void TLeakTestPage::actnPrintLeakTestExecute()
{
    FView.PrintLeakReport();
}
