// The window's side of the plot layout (workbench/PlotLayout.h): each
// panel's inner layout and the maximize buttons forwarded; the monitor
// plots' popup menu (signal, unit, automatic and manual scale, time span,
// clearing), the global unit dialog, rescaling every plot and the loops'
// manual scale.
#include "workbench/Main.h"

#include "analyzer/Units.h"
#include "chart/panel/Chart.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "workbench/PlotScale.h"
#include "workbench/TimeScale.h"
#include "workbench/UnitSelect.h"

#include <algorithm>
#include <utility>

namespace {

// The display units the popup offers for a signal: Count codes from First.
struct TUnitFamily {
    // The family's codes are consecutive: the popup shows First, First+1, and so on up to
    // First+Count-1.
    TUnitCode First;
    int Count;
};

// Signals with no convertible units, and any id not listed (including -1), get a count of 0, which
// keeps the Units submenu hidden. For example, sigVolume gives ucLiters with 3, so the menu offers
// ucLiters, ucLiters+1 and ucLiters+2.
TUnitFamily UnitFamilyOf(int Signal)
{
    switch (Signal) {
    case sigFlow:
        return {ucLPM, 5};
    case sigVolume:
        return {ucLiters, 3};
    case sigAirwayPressure:
    case sigLowPressure:
    case sigHighPressure:
        return {ucCmH2O, 9};
    case sigTemperature:
        return {ucKelvin, 3};
    default:
        return {ucNone, 0};
    }
}

// Only these three channels make a monitor plot's popup offer the leak test, and only they are
// proposed to the leak page as its channel.
bool IsPressure(int Signal)
{
    return Signal == sigAirwayPressure || Signal == sigLowPressure || Signal == sigHighPressure;
}

// Used as the scale dialog's axis caption: the signal's long name followed by its current display
// unit in parentheses.
std::string AxisCaption(const TSignalStats& S)
{
    return S.LongName() + " (" + S.DisplayUnitName() + ")";
}

}  // namespace

// ------------------------------------------------------------------ layout

void TMainForm::PageControlResize(TObject* Sender)
{
    ResizePlots();
}

// The statistics column has the same width in all four panels, because it is taken from the widest
// title-plus-unit pair. For example, a title 90 px wide with a unit 30 px wide gives 90+5+30+6 =
// 131, which beats the 110 minimum; in an 800 px panel the column then starts at 669 and the chart
// is 663 px wide.
void TMainForm::LayoutPlotPanel(int Panel)
{
    // Chart on the left, statistics column on the right: title and unit,
    // the current value with its unit, then minimum, maximum and average
    // after their captions, in the order the printout lists them.
    TPanel* P = pnlSigPlots[Panel];
    const int W = P->Width();
    // The statistics column is wide enough for a title with its unit.
    int Column = 110;
    for (int p = 0; p < 4; ++p)
        Column = std::max(Column, lblTitleMonitor[p]->Width() + 5 + lblUnits1Monitor[p]->Width() + 6);
    // A panel narrower than the column puts the column at 0 and gives the chart no width rather
    // than a negative one.
    const int X = std::max(0, W - Column);
    TChart* const Charts[4] = {chartMonitor1, chartMonitor2, chartMonitor3, chartLeakTest};
    // Panel 3 is the leak chart; the 2 px margin on each side is why 4 is taken from the height.
    Charts[Panel]->SetBounds(2, 2, std::max(0, X - 6), std::max(0, P->Height() - 4));
    // The unit stands 5 pixels right of the title, on its line.
    TLabel* const Title = lblTitleMonitor[Panel];
    Title->SetBounds(X, 4, Title->Width(), Title->Height());
    lblUnits1Monitor[Panel]->SetBounds(X + Title->Width() + 5, 4, lblUnits1Monitor[Panel]->Width(),
                                       lblUnits1Monitor[Panel]->Height());
    constexpr int ValueLeft = 32;
    constexpr int CurrentWidth = 64;
    lblCurrMonitor[Panel]->SetBounds(X, 22, CurrentWidth, 16);
    lblUnits2Monitor[Panel]->SetBounds(X + CurrentWidth + 4, 22, lblUnits2Monitor[Panel]->Width(),
                                       lblUnits2Monitor[Panel]->Height());
    const std::pair<TLabel*, TLabel*> Rows[3] = {{lblMinCaption[Panel], lblMinMonitor[Panel]},
                                                 {lblMaxCaption[Panel], lblMaxMonitor[Panel]},
                                                 {lblAvgCaption[Panel], lblAvgMonitor[Panel]}};
    // Minimum, maximum and average rows are 16 px apart from 44, so Top ends at 92 and the buttons
    // sit at 96. Each value is 73 px wide (105 minus 32).
    int Top = 44;
    for (const auto& [Caption, Value] : Rows) {
        Caption->SetBounds(X, Top, Caption->Width(), Caption->Height());
        Value->SetBounds(X + ValueLeft, Top, 105 - ValueLeft, 16);
        Top += 16;
    }
    // The buttons right below the readings, whole in the first-start window.
    btnMonitorMenu[Panel]->SetBounds(X, Top + 4, 30, 20);
    btnMonitorMax[Panel]->SetBounds(X + 34, Top + 4, 30, 20);
}

// Loop 0 is the first loop panel and any other value the second; the chart starts at 48, below the
// title and the menu button.
void TMainForm::LayoutLoopPanel(int Loop)
{
    TPanel* P = Loop == 0 ? pnlLoop1 : pnlLoop2;
    TChart* Chart = Loop == 0 ? chartLoop1 : chartLoop2;
    Chart->SetBounds(2, 48, std::max(0, P->Width() - 4), std::max(0, P->Height() - 52));
    (Loop == 0 ? lblLoopTitle1 : lblLoopTitle2)->SetBounds(8, 4, 200, 16);
    (Loop == 0 ? btnLoop1Menu : btnLoop2Menu)->SetBounds(8, 24, 30, 20);
}

void TMainForm::btnMonitor1MaxClick(TObject* Sender)
{
    FPlotLayout.TogglePlotMaximized(0);
}

void TMainForm::btnMonitor2MaxClick(TObject* Sender)
{
    FPlotLayout.TogglePlotMaximized(1);
}

void TMainForm::btnMonitor3MaxClick(TObject* Sender)
{
    FPlotLayout.TogglePlotMaximized(2);
}

void TMainForm::btnMonitor4MaxClick(TObject* Sender)
{
    FPlotLayout.TogglePlotMaximized(3);
}

// ---------------------------------------------------------- monitor popup

void TMainForm::PopupMonitorMenu(int Plot, const TControl* Control, TPoint At, TPopupAlignment Alignment)
{
    // The plot index rides in the menu's Tag, set before Popup, because the popup event and every
    // item handler read it back through AddressedPlot.
    menuMonitorPopup->SetTag(Plot);
    menuMonitorPopup->SetAlignment(Alignment);
    // At is in the control's client coordinates; the menu needs screen coordinates.
    const TPoint P = Control->ClientToScreen(At);
    menuMonitorPopup->Popup(P.X, P.Y);
}

void TMainForm::btnMonitor1MenuClick(TObject* Sender)
{
    // Buttons open the menu at their bottom-right corner with right alignment, while right-clicks
    // on a chart open it at the mouse point with left alignment.
    PopupMonitorMenu(0, btnMonitorMenu[0], TPoint{btnMonitorMenu[0]->Width(), btnMonitorMenu[0]->Height()},
                     TPopupAlignment::paRight);
}

void TMainForm::btnMonitor2MenuClick(TObject* Sender)
{
    PopupMonitorMenu(1, btnMonitorMenu[1], TPoint{btnMonitorMenu[1]->Width(), btnMonitorMenu[1]->Height()},
                     TPopupAlignment::paRight);
}

void TMainForm::btnMonitor3MenuClick(TObject* Sender)
{
    PopupMonitorMenu(2, btnMonitorMenu[2], TPoint{btnMonitorMenu[2]->Width(), btnMonitorMenu[2]->Height()},
                     TPopupAlignment::paRight);
}

void TMainForm::btnMonitor4MenuClick(TObject* Sender)
{
    PopupMonitorMenu(3, btnMonitorMenu[3], TPoint{btnMonitorMenu[3]->Width(), btnMonitorMenu[3]->Height()},
                     TPopupAlignment::paRight);
}

void TMainForm::chartMonitor1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbRight)
        PopupMonitorMenu(0, chartMonitor1, TPoint{X, Y}, TPopupAlignment::paLeft);
}

void TMainForm::chartMonitor2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbRight)
        PopupMonitorMenu(1, chartMonitor2, TPoint{X, Y}, TPopupAlignment::paLeft);
}

void TMainForm::chartMonitor3MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbRight)
        PopupMonitorMenu(2, chartMonitor3, TPoint{X, Y}, TPopupAlignment::paLeft);
}

void TMainForm::chartLeakTestMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbRight)
        PopupMonitorMenu(3, chartLeakTest, TPoint{X, Y}, TPopupAlignment::paLeft);
}

// Only tags 0 to 2 name a monitor plot. The leak chart's tag 3, and any other value, give -1,
// which every handler takes to mean there is no monitor plot to act on.
int TMainForm::AddressedPlot() const
{
    const intptr_t Plot = menuMonitorPopup->Tag();
    return Plot >= 0 && Plot < 3 ? static_cast<int>(Plot) : -1;
}

void TMainForm::menuMonitorPopupPopup(TObject* Sender)
{
    // Indexed by signal id; the null entry at index 5 has no menu action, so that signal is never
    // checked.
    TAction* const SignalActions[SignalCount] = {actnFlow, actnVolume, actnAPress, actnLPress, actnHPress,
                                                 nullptr,  actnOxygen, actnTemp,   actnRelHum};
    const int Plot = AddressedPlot();
    // The leak plot has no monitor binding: it offers the leak test only.
    mnuMonitorSignal->SetVisible(Plot >= 0);
    mnuMonitorRescale->SetVisible(Plot >= 0);
    mnuMonitorClear->SetVisible(Plot >= 0);
    mnuLeakTestPop->SetVisible(Plot < 0);
    // Every check is cleared first so that the previous popup's choices never carry over to this
    // plot.
    for (TAction* A : SignalActions)
        if (A)
            A->SetChecked(false);
    // The leak plot's switch counts among them.
    FLeakPage.Actions().actnSigLeakTest->SetChecked(false);
    menuUnits->SetVisible(false);
    // Tag 0 marks an action as having no unit, and the unit handler ignores it.
    for (TAction* A : actnUnit) {
        A->SetVisible(false);
        A->SetChecked(false);
        A->SetTag(0);
    }
    if (Plot < 0)
        return;

    const int S = FLiveData.MonitorPlot(Plot).SignalId();
    // The id comes from the plot's binding and is checked against the table's bounds before it
    // indexes it.
    if (S >= 0 && S < SignalCount && SignalActions[S])
        SignalActions[S]->SetChecked(true);
    const TUnitFamily Family = UnitFamilyOf(S);
    if (Family.Count > 0) {
        const TUnitCode Shown = FLiveData.SignalStats(S).DisplayUnit();
        // For flow ({ucLPM, 5}), actnUnit[0] to actnUnit[4] get ucLPM to ucLPM+4, and the one
        // equal to the shown unit is checked; the other entries stay hidden from the reset above.
        for (int u = 0; u < Family.Count; ++u) {
            const TUnitCode Code = Family.First + u;
            actnUnit[u]->SetCaption(UnitName(Code));
            actnUnit[u]->SetVisible(true);
            actnUnit[u]->SetTag(Code);
            actnUnit[u]->SetChecked(Code == Shown);
        }
        menuUnits->SetVisible(true);
    }
    // On a pressure plot the leak-test item comes back, and the leak page is handed this signal as
    // its channel.
    if (IsPressure(S)) {
        mnuLeakTestPop->SetVisible(true);
        FLeakPage.ProposeChannel(S);
    }
    actnAutoScale->SetChecked(!FLiveData.SignalScale(S).Manual);
}

void TMainForm::SelectMonitorSignal(int Signal)
{
    // A popup raised on the leak plot addresses no monitor plot, so a signal choice made from it
    // changes nothing.
    const int Plot = AddressedPlot();
    if (Plot < 0)
        return;
    FPlotLayout.SelectMonitorSignal(Plot, Signal);
}

void TMainForm::MonitorSignalChosen()
{
    // A handheld record is drawn again for the plots as they are now.
    if (FShownRecord)
        ShowHandheldRecord(*FShownRecord);
}

void TMainForm::actnFlowExecute(TObject* Sender)
{
    SelectMonitorSignal(sigFlow);
}

void TMainForm::actnVolumeExecute(TObject* Sender)
{
    SelectMonitorSignal(sigVolume);
}

void TMainForm::actnAPressExecute(TObject* Sender)
{
    SelectMonitorSignal(sigAirwayPressure);
}

void TMainForm::actnLPressExecute(TObject* Sender)
{
    SelectMonitorSignal(sigLowPressure);
}

void TMainForm::actnHPressExecute(TObject* Sender)
{
    SelectMonitorSignal(sigHighPressure);
}

void TMainForm::actnOxygenExecute(TObject* Sender)
{
    SelectMonitorSignal(sigOxygen);
}

void TMainForm::actnTempExecute(TObject* Sender)
{
    SelectMonitorSignal(sigTemperature);
}

void TMainForm::actnRelHumExecute(TObject* Sender)
{
    SelectMonitorSignal(sigRelHumidity);
}

void TMainForm::actnUnit1Execute(TObject* Sender)
{
    // One handler serves all the unit actions: the code comes from the sending action's Tag, which
    // the popup set. A missing sender or a Tag of 0 does nothing.
    const auto* Action = dynamic_cast<const TComponent*>(Sender);
    const TUnitCode Code = Action ? static_cast<TUnitCode>(Action->Tag()) : 0;
    const int Plot = AddressedPlot();
    if (Code <= 0 || Plot < 0)
        return;
    // The unit is the signal's: every plot, loop and label showing it, and
    // the settings file, follow.
    FLiveData.SetDisplayUnit(FLiveData.MonitorPlot(Plot).SignalId(), Code);
    // The titles are refreshed for the new unit, then only the addressed plot is rescaled.
    actnUpdateMonitorTitles->Execute();
    AutoScaleMonitorPlot(Plot);
}

void TMainForm::actnAutoScaleExecute(TObject* Sender)
{
    const int Plot = AddressedPlot();
    if (Plot < 0)
        return;
    // Back to automatic takes effect at the next wrap.
    const int S = FLiveData.MonitorPlot(Plot).SignalId();
    // This flips the signal's flag, so a manual scale becomes automatic and an automatic one
    // becomes manual.
    FLiveData.SetSignalScaleManual(S, !FLiveData.SignalScale(S).Manual);
}

void TMainForm::actnManualScaleExecute(TObject* Sender)
{
    const int Plot = AddressedPlot();
    // The scale dialog may not exist; without it the action does nothing.
    if (Plot < 0 || !dlgPlotScale)
        return;
    const int S = FLiveData.MonitorPlot(Plot).SignalId();
    dlgPlotScale->SetScale(FLiveData.SignalScale(S));
    // Monitor plots pass true with one axis caption and an empty second one; the loop version
    // passes false with both captions.
    if (!dlgPlotScale->Execute(true, AxisCaption(FLiveData.SignalStats(S)), ""))
        return;
    // The scale is applied only if the dialog was confirmed.
    FLiveData.ScaleMonitorPlotByHand(Plot, dlgPlotScale->Scale());
}

void TMainForm::actnTimeExecute(TObject* Sender)
{
    // From the main menu after the leak plot's popup, plot 0's span is the
    // one proposed.
    const int Plot = std::max(0, AddressedPlot());
    if (!dlgTimeScale || !dlgTimeScale->Execute(FLiveData.MonitorPlot(Plot).GetTimeSpan()))
        return;
    // The span is shared, so every plot's title and scale are refreshed after it changes.
    FLiveData.SetTimeSpan(dlgTimeScale->Seconds());
    actnUpdateMonitorTitles->Execute();
    actnRescalePlots->Execute();
}

void TMainForm::actnClearMonitorSeriesExecute(TObject* Sender)
{
    const int Plot = AddressedPlot();
    if (Plot >= 0)
        FLiveData.ClearMonitorPlot(Plot);
}

void TMainForm::actnRescalePlotsExecute(TObject* Sender)
{
    // Only the three monitor plots and the two loops are rescaled; the leak chart keeps its own
    // axes.
    for (int p = 0; p < 3; ++p)
        AutoScaleMonitorPlot(p);
    AutoScaleFlowVolumeLoop();
    AutoScaleVolumePressureLoop();
}

void TMainForm::actnUnitsExecute(TObject* Sender)
{
    if (!dlgUnitSelect)
        return;
    // The dialog starts from the six current units; on cancel nothing changes. The argument order
    // must match the getters read below.
    if (!dlgUnitSelect->Execute(FLiveData.SignalStats(sigFlow).DisplayUnit(), FLiveData.SignalStats(sigVolume).DisplayUnit(),
                                FLiveData.SignalStats(sigAirwayPressure).DisplayUnit(),
                                FLiveData.SignalStats(sigLowPressure).DisplayUnit(),
                                FLiveData.SignalStats(sigHighPressure).DisplayUnit(),
                                FLiveData.SignalStats(sigTemperature).DisplayUnit()))
        return;
    // Each unit set here applies wherever that signal is shown, and the titles and scales are
    // refreshed afterwards.
    FLiveData.SetDisplayUnit(sigFlow, dlgUnitSelect->FlowUnit());
    FLiveData.SetDisplayUnit(sigVolume, dlgUnitSelect->VolumeUnit());
    FLiveData.SetDisplayUnit(sigAirwayPressure, dlgUnitSelect->APressUnit());
    FLiveData.SetDisplayUnit(sigLowPressure, dlgUnitSelect->LPressUnit());
    FLiveData.SetDisplayUnit(sigHighPressure, dlgUnitSelect->HPressUnit());
    FLiveData.SetDisplayUnit(sigTemperature, dlgUnitSelect->TemperatureUnit());
    actnUpdateMonitorTitles->Execute();
    actnRescalePlots->Execute();
}

// ------------------------------------------------------- loop manual scale

void TMainForm::actnManualScaleLoopExecute(TObject* Sender)
{
    // A menu Tag of 1 means the second loop, and anything else the first. Loop 0 plots flow
    // against volume; loop 1 plots volume against airway pressure.
    const int Loop = menuLoopPopup->Tag() == 1 ? 1 : 0;
    if (!dlgPlotScale)
        return;
    const TSignalStats& Y = FLiveData.SignalStats(Loop == 0 ? sigFlow : sigVolume);
    const TSignalStats& X = FLiveData.SignalStats(Loop == 0 ? sigVolume : sigAirwayPressure);
    dlgPlotScale->SetScale(FLiveData.LoopScale(Loop));
    if (!dlgPlotScale->Execute(false, AxisCaption(Y), AxisCaption(X)))
        return;
    FLiveData.ScaleLoopByHand(Loop, dlgPlotScale->Scale());
}
