// The leak test page: its controls and the test's start, plot switch,
// refresh and end.
#include "workbench/LeakTestPage.h"

#include "platform/controls/ActnList.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/LookOut.h"
#include "platform/controls/StdCtrls.h"
#include "workbench/LeakTestDialog.h"
#include "workbench/LiveData.h"

#include <cstdint>
#include <string>

void TLeakTestPage::Create(TComponent& Owner, TLookOutPage& Page, const TLeakTestActions& Actions)
{
    FActions = Actions;
    lopLeakTest = &Page;
    auto NewAction = [&Owner, &Actions](TAction*& Field, const char* Name, const char* Caption) {
        Field = new TAction(&Owner);
        Field->SetName(Name);
        Field->SetCaption(Caption);
        Field->SetActionList(Actions.LeakTest->ActionList());
    };
    NewAction(actnEndLeakTest, "actnEndLeakTest", "End Leak Test");
    NewAction(actnPrintLeakTest, "actnPrintLeakTest", "Print");
    actnEndLeakTest->OnExecute = [this](TObject*) { End(); };
    actnPrintLeakTest->OnExecute = [this](TObject*) { FView.PrintLeakReport(); };
    FActions.LeakTest->OnExecute = [this](TObject*) { Start(); };
    FActions.SigLeakTest->OnExecute = [this](TObject*) { TogglePlot(); };
    FActions.UpdateLeakTest->OnExecute = [this](TObject*) { Update(); };
    FActions.LeakTest->SetEnabled(true);
    FActions.UpdateLeakTest->SetEnabled(true);
    // Disabled until the first test.
    FActions.SigLeakTest->SetEnabled(false);
    actnEndLeakTest->SetEnabled(false);
    actnPrintLeakTest->SetEnabled(false);

    // Three buttons, then the results as caption and value lines, packed
    // so that the page fits the side bar of the smallest window.
    btnEndLeakTest = NewControl<TButton>(&Owner, &Page, "btnEndLeakTest", "", 8, 4, 142, 25);
    btnEndLeakTest->SetAction(FActions.LeakTest);
    btnShowHideLeakPlot = NewControl<TButton>(&Owner, &Page, "btnShowHideLeakPlot", "", 8, 32, 142, 25);
    btnShowHideLeakPlot->SetAction(FActions.SigLeakTest);
    btnShowHideLeakPlot->SetCaption("Show Leak Plot");
    btnPrintLeakTest = NewControl<TButton>(&Owner, &Page, "btnPrintLeakTest", "", 8, 60, 142, 25);
    btnPrintLeakTest->SetAction(actnPrintLeakTest);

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
    auto Caption = [&Owner](TGroupBox* Box, const std::string& Text) {
        return NewControl<TLabel>(&Owner, Box, "", Text, 8, 0);
    };
    Top = 16;
    Pair(lblFinalLeakLabel, lblLeakCurrentPressure, "lblLeakCurrentPressure");
    Pair(Caption(gbLeakPressure, "Initial Pressure:"), lblLeakStartPressure, "lblLeakStartPressure");
    Pair(Caption(gbLeakPressure, "Leak Rate:"), lblLeakRate, "lblLeakRate");
    Pair(Caption(gbLeakPressure, "Elapsed Time:"), lblLeakElapsedTime, "lblLeakElapsedTime");
    gbLeakPressure->SetHeight(Top);

    gbLeakVolume = NewControl<TGroupBox>(&Owner, &Page, "gbLeakVolume", "Volume", 4,
                                         gbLeakPressure->Top() + gbLeakPressure->Height() + 4, 150, 0);
    Top = 16;
    Pair(Caption(gbLeakVolume, "Compliance:"), lblLeakCompliance, "lblLeakCompliance");
    Pair(Caption(gbLeakVolume, "Volume Lost:"), lblLeakVolumeLost, "lblLeakVolumeLost");
    gbLeakVolume->SetHeight(Top);

    Page.SetEnabled(false);
}

void TLeakTestPage::Start()
{
    if (!dlgStartLeakTest)
        return;
    intptr_t Channel = FActions.LeakTest->Tag();
    if (Channel != sigAirwayPressure && Channel != sigLowPressure && Channel != sigHighPressure)
        Channel = sigLowPressure;
    dlgStartLeakTest->SetChannel(static_cast<int32_t>(Channel));
    dlgStartLeakTest->SetUnit(FLiveData.SignalStats(Channel).DisplayUnit());
    if (!dlgStartLeakTest->Execute())
        return;
    FTest.Start(&FLiveData.SignalStats(dlgStartLeakTest->Channel()), dlgStartLeakTest->Compliance(),
                    dlgStartLeakTest->TestTime(), dlgStartLeakTest->Unit());
    // The title names the channel now: the statistics columns widen for it
    // (the panels' sizes need not change, so their resize would not).
    FView.LayOutPlotPanels();
    lopLeakTest->SetEnabled(true);
    FView.ShowLeakTestPage();
    actnEndLeakTest->SetEnabled(true);
    FActions.SigLeakTest->SetEnabled(true);
    ShowPlot(true);
    btnEndLeakTest->SetAction(actnEndLeakTest);
    actnPrintLeakTest->SetEnabled(true);
}

void TLeakTestPage::TogglePlot()
{
    ShowPlot(!FView.LeakPlotShown());
}

void TLeakTestPage::ShowPlot(bool Value)
{
    // Showing or hiding the leak plot ends a maximized view.
    FView.SetLeakPlotShown(Value);
    FActions.SigLeakTest->SetCaption(Value ? "Hide Leak Plot" : "Show Leak Plot");
}

void TLeakTestPage::Update()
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
        actnEndLeakTest->SetEnabled(false);
    }
}

void TLeakTestPage::End()
{
    FTest.Stop();
    Update();
    actnEndLeakTest->SetEnabled(false);
    FView.ShowLeakTestPage();
    btnEndLeakTest->SetAction(FActions.LeakTest);
    actnPrintLeakTest->SetEnabled(true);
    FActions.SigLeakTest->SetEnabled(true);
}
