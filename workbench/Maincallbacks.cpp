// The main window's side of the analyzer link: what a sample or record
// changes on the pages besides the live data, and the callbacks through
// which the device identity and its status arrive; the monitor titles and
// the loop popup menu.
#include "workbench/Main.h"

#include "analyzer/Functions.h"
#include "chart/panel/Chart.h"
#include "platform/controls/ComCtrls.h"
#include "platform/core/SysUtils.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "workbench/SyrCalDialog.h"

bool TMainForm::TakesSample(const TWaveformSample& Sample)
{
    if (!FSyringeCalActive)
        return false;
    // The syringe dialog takes the samples while it runs.
    if (dlgSyrCal)
        dlgSyrCal->AddSample(Sample);
    return true;
}

bool TMainForm::TakesParameters(const TParameterStruct& Params)
{
    if (!FSyringeCalActive)
        return false;
    // The syringe dialog takes the records while it runs.
    if (dlgSyrCal)
        dlgSyrCal->AddParameters(Params);
    return true;
}

void TMainForm::SampleAdded()
{
    FFullTest.actnUpdateFullTestExecute();
    FLeakPage.Test().AddSample();
    FLeakPage.actnUpdateLeakTestExecute();
}

void TMainForm::ParametersAdded(const TParameterStruct& Params)
{
    FFullTest.actnUpdateFullTestExecute();
    // The record as the Full Test page and the reports show it: with the
    // barometric pressure, which comes with the waveform samples.
    FTrendPage.Test().AddParameters(FLiveData.LastParameters());
    FTrendPage.actnUpdateTrendTestExecute();
}

void TMainForm::ConfigureForDevice(int Kind, const std::string& Version)
{
    FConnection.Identify(Kind, Version);
    const bool Handheld = FConnection.DeviceKind() == dkHandheld;
    const bool Analyzer = FConnection.DeviceKind() == dkAnalyzer;
    mnuZRMobile->SetVisible(Handheld);
    SetActionEnabled(actnDownloadFiles, Handheld);
    mnuFlowPort->SetVisible(Analyzer);
    mnuCalibVIDuri->SetVisible(Analyzer);
    mnuZeroingMode->SetVisible(Analyzer);
    for (TAction* A : FCommands.CurrentFirmwareActions())
        SetActionEnabled(A, Analyzer);
}

void TMainForm::SetDeviceVersion(const std::string& Text)
{
    // No reply says nothing about the firmware: the version and kind the
    // connect reply gave stay (an empty text would read as the oldest
    // firmware, and the About box would lose the version).
    if (Text.empty())
        return;
    ConfigureForDevice(FConnection.DeviceKind() == dkHandheld ? 2 : 1, Text);
    FConnection.FirmwareBack();
}

void TMainForm::SetSerialNumber(const std::string& Text)
{
    FLiveData.SetSerialNumber(Text);
}

void TMainForm::SetInspGas(TGasProperties Gas)
{
    FCommands.Settings().FInspGas = Gas;
}

void TMainForm::SetExpGas(TGasProperties Gas)
{
    FCommands.Settings().FExpGas = Gas;
}

void TMainForm::SetAmbientTemp(float Kelvin)
{
    FCommands.Settings().FAmbientTemp = Kelvin;
}

void TMainForm::SetDeviceKind(uint8_t Kind)
{
    FConnection.SetDeviceKind(static_cast<TDeviceKind>(Kind));
}

void TMainForm::SetGasType(int GasType)
{
    FCommands.Settings().FGasType = GasType;
}

void TMainForm::SetBreathThreshold(float Threshold)
{
    FCommands.Settings().FBreathThreshold = Threshold;
}

void TMainForm::SetCorrectionMode(int Mode)
{
    FCommands.Settings().FCorrectionMode = Mode;
    const char* Text = Mode == 0 ? "ATP" : Mode == 1 ? "STPD0" : Mode == 2 ? "BTPS" : "STPD21";
    StatusBar->Panels()->Items(2)->SetText(Text);
}

void TMainForm::ShowSerialMode(int Mode)
{
    FConnection.ShowSerialMode(Mode);
}

void TMainForm::AnalyzerDataLost()
{
    StatusBar->Panels()->Items(4)->SetText("Analyzer data lost at " + FormatDateTime("hh:mm:ss", Now()));
    ShowFileStatus();
}

void TMainForm::ShowZeroMode(int Mode)
{
    Cmd().actnZeroAuto->SetChecked(false);
    Cmd().actnZeroManual->SetChecked(false);
    if (Mode == 0) {
        Cmd().actnZeroAuto->SetChecked(true);
        StatusBar->Panels()->Items(1)->SetText("Automatic Zero");
    } else {
        Cmd().actnZeroManual->SetChecked(true);
        StatusBar->Panels()->Items(1)->SetText("Manual Zero");
    }
}

void TMainForm::ShowFlowPort(int Port)
{
    Cmd().actnFlowPortHigh->SetChecked(false);
    Cmd().actnFlowPortLow->SetChecked(false);
    FCommands.Settings().FFlowPort = Port;
    TStatusPanel* Panel = StatusBar->Panels()->Items(3);
    if (FConnection.DeviceKind() == dkHandheld) {
        Panel->SetText(Port == 1 ? "High Flow" : Port == 3 ? "Low Press" : Port == 4 ? "Low Flow" : "No Sensor");
    } else if (Port != 0) {
        Cmd().actnFlowPortHigh->SetChecked(true);
        Panel->SetText("High Flow");
    } else {
        Cmd().actnFlowPortLow->SetChecked(true);
        Panel->SetText("Low Flow");
    }
}

void TMainForm::ShowBreathDetectMode(int Mode)
{
    FBreathDetectMode = Mode;
    for (TAction* A : {Cmd().actnBDBiDi, Cmd().actnBDNone, Cmd().actnBDUniInsp, Cmd().actnBDUniExp})
        A->SetChecked(false);
    TAction* Checked = Cmd().actnBDBiDi;
    int Image = 8;
    if (Mode == 0) {
        Checked = Cmd().actnBDNone;
        Image = 11;
    } else if (Mode == 2) {
        Checked = Cmd().actnBDUniInsp;
        Image = 9;
    } else if (Mode == 3) {
        Checked = Cmd().actnBDUniExp;
        Image = 10;
    }
    Checked->SetChecked(true);
    btnBreathDetect->SetImageIndex(Image);
}

void TMainForm::StatusReceived(uint8_t Extra)
{
}

// ------------------------------------------------------ monitor and loop plots

void TMainForm::actnUpdateMonitorTitlesExecute(TObject* Sender)
{
    FLiveData.UpdateMonitorTitles();
}

void TMainForm::MonitorTitlesChanged()
{
    // Titles and units change the statistics column's width.
    LayOutPlotPanels();
}

void TMainForm::actnShowPreviousDataExecute(TObject* Sender)
{
    actnShowPreviousData->SetChecked(!actnShowPreviousData->Checked());
    FShowPrevious = actnShowPreviousData->Checked();
    FLiveData.SetShowPrevious(FShowPrevious);
    // The plot the popup menu addressed last starts afresh.
    actnClearMonitorSeries->Execute();
}

// ------------------------------------------------------------ loop popup menu

namespace {

// Pops the menu up for a loop at a point in Control's client coordinates,
// the menu's left or right edge there.
void PopupForLoop(TPopupMenu* Menu, int Loop, const TControl* Control, TPoint At,
                  TPopupAlignment Alignment = TPopupAlignment::paLeft)
{
    Menu->SetTag(Loop);
    const TPoint P = Control->ClientToScreen(At);
    Menu->SetAlignment(Alignment);
    Menu->Popup(P.X, P.Y);
}

}  // namespace

void TMainForm::btnLoop1MenuClick(TObject* Sender)
{
    PopupForLoop(menuLoopPopup, 0, btnLoop1Menu, TPoint{btnLoop1Menu->Width(), btnLoop1Menu->Height()}, TPopupAlignment::paRight);
}

void TMainForm::btnLoop2MenuClick(TObject* Sender)
{
    PopupForLoop(menuLoopPopup, 1, btnLoop2Menu, TPoint{btnLoop2Menu->Width(), btnLoop2Menu->Height()}, TPopupAlignment::paRight);
}

void TMainForm::chartLoop1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbRight)
        PopupForLoop(menuLoopPopup, 0, chartLoop1, TPoint{X, Y});
}

void TMainForm::chartLoop2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbRight)
        PopupForLoop(menuLoopPopup, 1, chartLoop2, TPoint{X, Y});
}

namespace {

int LoopOf(const TPopupMenu* Menu)
{
    return Menu->Tag() == 1 ? 1 : 0;
}

}  // namespace

void TMainForm::menuLoopPopupPopup(TObject* Sender)
{
    actnAutoScaleLoop->SetChecked(!FLiveData.LoopScale(LoopOf(menuLoopPopup)).Manual);
}

void TMainForm::actnAutoScaleLoopExecute(TObject* Sender)
{
    // Back to automatic takes effect at the next automatic scaling.
    const int Loop = LoopOf(menuLoopPopup);
    FLiveData.SetLoopScaleManual(Loop, !FLiveData.LoopScale(Loop).Manual);
}

void TMainForm::actnClearLoopExecute(TObject* Sender)
{
    FLiveData.ClearLoop(LoopOf(menuLoopPopup));
}
