/*
 * Shows the syringe calibration and verification dialog. AddSample feeds flow samples into a
 * scrolling plot and into inspiratory and expiratory flow statistics. AddParameters feeds each
 * parameter set into the tidal-volume statistics, the stroke count and the volume fields, which
 * UpdateVolumes compares against the syringe volume. Execute resets all of this, picks the page
 * and the role of the second button, then runs the dialog modally. FManualScale is shared by the
 * popup menu and AddSample; while it is set, a sample with Flags[0] no longer rescales the axes.
 * Zero sends two zero commands through FLink when it is not null.
 */
#include "workbench/SyrCalDialog.h"

#include "analyzer/Functions.h"
#include "analyzer/Serialfunctions.h"
#include "analyzer/Units.h"
#include "chart/axes/ChAxisTitle.h"
#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "widgets/IcNumEdit.h"
#include "workbench/PlotScale.h"
#include "workbench/Plotfunctions.h"
#include "workbench/TimeScale.h"

#include <cmath>

TdlgSyrCal* dlgSyrCal = nullptr;

namespace {

// Samples are drawn 20 ms apart on the x axis.
constexpr float SampleSeconds = 0.02f;
// Flows within ±0.5 L/min count towards neither flow statistic.
constexpr float FlowDeadBand = 0.5f;  // L/min
// Plot indexes restart at 5 after every clear, so the first point is drawn at 0.1 s.
constexpr int FirstSampleIndex = 5;

bool Present(float Value)
{
    // Both the NoValue sentinel and NaN or infinite floats count as absent.
    return Value != NoValue && std::isfinite(Value);
}

// Peak flow per time with "0.0"; "-----" when either is absent or the time
// is 0.
std::string FlowPerTime(float Flow, float Seconds)
{
    // A peak of 60 L/min over 1.5 s gives "40.0"; a zero time gives the absent text instead of a
    // division.
    if (!Present(Flow) || !Present(Seconds) || Seconds == 0)
        return NoValueText;
    return FormatFloat("0.0", Flow / Seconds);
}

std::string Peak(float Flow)
{
    return Present(Flow) ? FormatFloat("0.0", Flow) : std::string(NoValueText);
}

TLabel* StaticLabel(TWinControl* Parent, const std::string& Text, int Left, int Top)
{
    return NewControl<TLabel>(Parent, Parent, "", Text, Left, Top);
}

TLabel* ValueLabel(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top,
                   int Width = 120)
{
    // Value labels show the absent text until a value arrives.
    return NewControl<TLabel>(Owner, Parent, Name, NoValueText, Left, Top, Width);
}

TEdit* ReadOnlyEdit(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top)
{
    auto* E = NewControl<TEdit>(Owner, Parent, Name, "", Left, Top, 70);
    E->SetReadOnly(true);
    return E;
}

}  // namespace

TdlgSyrCal::TdlgSyrCal(TComponent* Owner, TZEBBSerialProtocol* Link) : TForm(Owner), FLink(Link)
{
    SetName("dlgSyrCal");
    SetCaption("Syringe Calibration");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(620);
    SetClientHeight(470);

    // Index 0 collects inspiratory (positive) flow and index 1 expiratory (negative) flow, as
    // AddSample sorts them.
    FFlowStats[0].Setup("Flow", "Flow", ucLPM, ucLPM, -1, -1.0f);
    FFlowStats[1].Setup("Flow", "Flow", ucLPM, ucLPM, -1, -1.0f);
    // Index 0 is parTidalVolume2, the inspiratory volume, and index 1 is parTidalVolume1, the
    // expiratory one, matching AddParameters and UpdateVolumes.
    const int VolumeIds[2] = {parTidalVolume2, parTidalVolume1};
    for (int i = 0; i < 2; ++i) {
        const int Id = VolumeIds[i];
        const TUnitCode Unit = TParameterStruct::GetUnitCode(Id);
        FVolumeStats[i].Setup(TParameterStruct::NameText(Id), TParameterStruct::ShortNameText(Id), Unit, Unit,
                              TParameterStruct::GetDecimals(Id), -1.0f);
    }
    // Matches the initial axis set below, so the scale dialog first shows what is plotted.
    FScale.YLower = -100;
    FScale.YUpper = 100;

    // The flow plot.
    // Plot, flows, then the page of the run: the verification page needs
    // the room of its two four-row groups.
    pnlPlot = NewControl<TPanel>(this, this, "pnlPlot", "", 8, 8, 604, 212);
    pnlPlot->SetBevelOuter(bvLowered);
    lblFlowTitle = NewControl<TLabel>(this, pnlPlot, "lblFlowTitle", "Flow", 8, 6);
    lblFlowUnits = NewControl<TLabel>(this, pnlPlot, "lblFlowUnits", "(LPM)", 8, 24);
    btnMenu = NewControl<TButton>(this, pnlPlot, "btnMenu", "...", 8, 182, 40, 22);
    chartMonitor1 = NewControl<TChart>(this, pnlPlot, "chartMonitor1", "", 60, 2, 540, 206);
    chartMonitor1->SetView3D(false);
    chartMonitor1->Legend()->SetVisible(false);
    chartMonitor1->Zoom()->SetAllow(false);
    chartMonitor1->SetAllowPanning(pmNone);
    KeepLabelsApart(chartMonitor1);
    chartMonitor1->BottomAxis()->Title()->SetCaption("Seconds");
    chartMonitor1->BottomAxis()->SetAutomatic(false);
    chartMonitor1->LeftAxis()->SetAutomatic(false);
    // The x axis starts 20 seconds wide until automatic scaling sets it from the inspiratory and
    // expiratory times.
    SetBottomAxis(20);
    SetLeftAxis(-100, 100);
    seriesMonitor1_1 = new TFastLineSeries(this);
    seriesMonitor1_1->SetName("seriesMonitor1_1");
    seriesMonitor1_1->SetParentChart(chartMonitor1);

    menuPopup = new TPopupMenu(this);
    menuPopup->SetName("menuPopup");
    auto Item = [this](TMenuItem*& Field, const std::string& Name, const std::string& Text) {
        Field = new TMenuItem(this);
        Field->SetName(Name);
        Field->SetCaption(Text);
        menuPopup->Items()->Add(Field);
    };
    Item(mnitAutoScale, "mnitAutoScale", "Auto-Rescale");
    Item(mnitManualScale, "mnitManualScale", "Manual Scale");
    Item(mnitTimeScale, "mnitTimeScale", "Time Scale");
    menuPopup->OnPopup = [this](TObject* Sender) { menuPopupPopup(Sender); };
    mnitAutoScale->OnClick = [this](TObject* Sender) { mnitAutoScaleClick(Sender); };
    mnitManualScale->OnClick = [this](TObject* Sender) { mnitManualScaleClick(Sender); };
    mnitTimeScale->OnClick = [this](TObject* Sender) { mnitTimeScaleClick(Sender); };
    btnMenu->OnClick = [this](TObject* Sender) { btnMenuClick(Sender); };
    // A right click on the chart opens the same menu at the pointer.
    chartMonitor1->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        chartMonitor1MouseDown(Sender, Button, Shift, X, Y);
    };

    // Peak and average flows, strokes.
    auto* Flows = NewControl<TPanel>(this, this, "pnlFlows", "", 8, 224, 604, 44);
    Flows->SetBevelOuter(bvNone);
    StaticLabel(Flows, "Inspiratory", 4, 2);
    StaticLabel(Flows, "Peak:", 90, 2);
    // The peaks end before the "Avg:" beside them.
    lblPosMax = ValueLabel(this, Flows, "lblPosMax", 130, 2, 76);
    StaticLabel(Flows, "Avg:", 210, 2);
    lblPosAvg = ValueLabel(this, Flows, "lblPosAvg", 250, 2);
    StaticLabel(Flows, "Expiratory", 4, 22);
    StaticLabel(Flows, "Peak:", 90, 22);
    lblNegMax = ValueLabel(this, Flows, "lblNegMax", 130, 22, 76);
    StaticLabel(Flows, "Avg:", 210, 22);
    lblNegAvg = ValueLabel(this, Flows, "lblNegAvg", 250, 22);
    StaticLabel(Flows, "Strokes:", 400, 12);
    lblNStrokes = ValueLabel(this, Flows, "lblNStrokes", 460, 12);

    // The two pages, their tabs hidden.
    PageControl = NewControl<TPageControl>(this, this, "PageControl", "", 8, 272, 604, 156);
    // With the tabs hidden, only Execute switches pages, by its Calibrate argument.
    auto Sheet = [this](TTabSheet*& Field, const std::string& Name) {
        Field = new TTabSheet(this);
        Field->SetName(Name);
        Field->SetPageControl(PageControl);
        Field->SetTabVisible(false);
    };
    Sheet(tsCalibration, "tsCalibration");
    Sheet(tsVerification, "tsVerification");

    StaticLabel(tsCalibration, "Click Accept when the tidal volumes agree with the syringe volume.", 8, 6);
    StaticLabel(tsCalibration, "Syringe Volume (ml):", 8, 32);
    // Read-only: on the calibration page the syringe volume comes from Execute or from the
    // verification spin.
    eSyrVol = ReadOnlyEdit(this, tsCalibration, "eSyrVol", 200, 28);
    StaticLabel(tsCalibration, "Inspiratory Tidal Volume (ml):", 8, 60);
    eTVi = ReadOnlyEdit(this, tsCalibration, "eTVi", 200, 56);
    lblInspPDiff = ValueLabel(this, tsCalibration, "lblInspPDiff", 280, 60);
    StaticLabel(tsCalibration, "Expiratory Tidal Volume (ml):", 8, 88);
    eTVe = ReadOnlyEdit(this, tsCalibration, "eTVe", 200, 84);
    lblExpPDiff = ValueLabel(this, tsCalibration, "lblExpPDiff", 280, 88);

    StaticLabel(tsVerification, "Syringe Volume (ml):", 8, 8);
    // A change takes effect only when it is positive; see eSyringeVolumeValueChanged.
    eSyringeVolume = NewControl<TIcNumSpin>(this, tsVerification, "eSyringeVolume", "", 130, 4, 80);
    eSyringeVolume->SetFormatStr("#0.#");
    eSyringeVolume->SetIncrement(1);
    eSyringeVolume->SetMinValue(0);
    eSyringeVolume->SetOptions({eoLimitMin});
    eSyringeVolume->OnValueChanged = [this](TObject* Sender) { eSyringeVolumeValueChanged(Sender); };
    auto Group = [this](TGroupBox*& Field, const std::string& Name, const std::string& Text, int Left,
                        TLabel*& Curr, TLabel*& Min, TLabel*& Max, TLabel*& Avg, const std::string& Side) {
        Field = NewControl<TGroupBox>(this, tsVerification, Name, Text, Left, 30, 230, 96);
        StaticLabel(Field, "Current:", 8, 18);
        Curr = ValueLabel(this, Field, "lbl" + Side + "Curr", 70, 18);
        StaticLabel(Field, "Min:", 8, 36);
        Min = ValueLabel(this, Field, "lbl" + Side + "Min", 70, 36);
        StaticLabel(Field, "Max:", 8, 54);
        Max = ValueLabel(this, Field, "lbl" + Side + "Max", 70, 54);
        StaticLabel(Field, "Avg:", 8, 72);
        Avg = ValueLabel(this, Field, "lbl" + Side + "Avg", 70, 72);
    };
    Group(gbInsp, "gbInsp", "Inspiratory Tidal Volume (ml)", 4, lblInspCurr, lblInspMin, lblInspMax, lblInspAvg,
          "Insp");
    Group(gbExp, "gbExp", "Expiratory Tidal Volume (ml)", 240, lblExpCurr, lblExpMin, lblExpMax, lblExpAvg, "Exp");
    btnClearStats = NewControl<TButton>(this, tsVerification, "btnClearStats", "Clear Volumes", 480, 40, 100, 25);
    btnZero = NewControl<TButton>(this, tsVerification, "btnZero", "Zero", 480, 76, 100, 25);
    btnClearStats->OnClick = [this](TObject* Sender) { btnClearStatsClick(Sender); };
    btnZero->OnClick = [this](TObject* Sender) { btnZeroClick(Sender); };

    OKBtn = NewControl<TButton>(this, this, "OKBtn", "OK", 436, 436, 80, 25);
    OKBtn->SetModalResult(mrOk);
    OKBtn->SetDefault(true);
    CancelBtn = NewControl<TButton>(this, this, "CancelBtn", "Cancel", 528, 436, 80, 25);
    CancelBtn->SetModalResult(mrCancel);

    PageControl->SetActivePage(tsCalibration);
    // OK takes only a syringe volume typed as a number within its limits.
    IcHoldNumEdits(this);
    IcCommitNumEditsOnOk(this);
    DoCreate();
}

TSyrCalClose TdlgSyrCal::Execute(float Volume, bool Calibrate)
{
    // A non-positive Volume keeps the syringe volume of the previous run.
    if (Volume > 0)
        FSyringeVolume = Volume;
    eSyringeVolume->SetValue(FSyringeVolume);

    // Everything from the previous run is cleared before showing, so no statistic carries over
    // between calls.
    FParams.Clear();
    for (TSignalStats& S : FFlowStats)
        S.Reset();
    for (TSignalStats& S : FVolumeStats)
        S.Reset();
    FStrokes = 0;
    ClearPlot();
    UpdateVolumes();

    if (Calibrate) {
        PageControl->SetActivePage(tsCalibration);
        OKBtn->SetCaption("Accept");
        CancelBtn->SetCaption("Cancel");
        CancelBtn->SetModalResult(mrCancel);
        // In calibration Esc presses Cancel; the verification branch switches this off.
        CancelBtn->SetCancel(true);
        SetCaption("Syringe Calibration");
    } else {
        PageControl->SetActivePage(tsVerification);
        OKBtn->SetCaption("OK");
        // Its own result: closing the window in any other way is not a
        // request to calibrate.
        CancelBtn->SetCaption("Calibrate");
        CancelBtn->SetModalResult(mrCalibrate);
        CancelBtn->SetCancel(false);
        SetCaption("Syringe Verification");
    }
    const TModalResult Result = ShowModal();
    if (Result == mrOk)
        return scOK;
    // mrCalibrate counts only in verification. Any other result that is not OK, such as closing
    // the window, gives scClosed.
    return !Calibrate && Result == mrCalibrate ? scCalibrate : scClosed;
}

void TdlgSyrCal::ClearPlot()
{
    seriesMonitor1_1->Clear();
    // The plot starts again at x = 0.1 s.
    FSampleIndex = FirstSampleIndex;
}

void TdlgSyrCal::SetLeftAxis(float Lower, float Upper)
{
    chartMonitor1->LeftAxis()->SetMinMax(Lower, Upper);
    // Five divisions: -90 to 120 gives ticks every 42.
    chartMonitor1->LeftAxis()->SetDesiredIncrement((Upper - Lower) * 0.2);
}

void TdlgSyrCal::SetBottomAxis(float Span)
{
    chartMonitor1->BottomAxis()->SetMinMax(0, Span);
    chartMonitor1->BottomAxis()->SetDesiredIncrement(Span * 0.2);
}

void TdlgSyrCal::EnableZero()
{
    if (!btnZero->Enabled()) {
        btnZero->SetEnabled(true);
        btnZero->SetCaption("Zero");
    }
}

void TdlgSyrCal::AddSample(TWaveformSample Sample)
{
    const float Flow = Sample.Flow;
    if (Present(Flow)) {
        // For example, 0.3 L/min goes to neither statistic, 12 goes to index 0 and -12 goes to
        // index 1.
        if (Flow > FlowDeadBand)
            FFlowStats[0].AddSample(Flow);
        else if (Flow < -FlowDeadBand)
            FFlowStats[1].AddSample(Flow);
    }
    // Any incoming sample re-enables Zero after a zeroing.
    EnableZero();

    // Flags[0] starts a new sweep: the axes are rescaled when scaling is automatic, the flow
    // statistics restart and the plot is redrawn from the left.
    if (Sample.Flags[0]) {
        if (!FManualScale) {
            const float Lowest = FFlowStats[1].MinValue();
            const float Highest = FFlowStats[0].MaxValue();
            if (Present(Lowest) && Present(Highest)) {
                // Half again beyond the extremes of the sweep just ended: a minimum of -60 and a
                // maximum of 80 give -90 to 120.
                FScale.YLower = Lowest * 1.5f;
                FScale.YUpper = Highest * 1.5f;
                SetLeftAxis(FScale.YLower, FScale.YUpper);
            }
            const float Ti = FParams.GetValue(parInspTime);
            const float Te = FParams.GetValue(parExpTime);
            if (Present(Ti) && Present(Te) && Ti > 0 && Te > 0) {
                // Five cycles of Ti + Te: Ti 1 s and Te 2 s give a 15-second window.
                FTimeSpan = (Ti + Te) * 5;
                SetBottomAxis(FTimeSpan);
            }
        }
        FFlowStats[0].Reset();
        FFlowStats[1].Reset();
        ClearPlot();
        // The ten samples before the marker are replayed oldest first at indexes 5 to 14, so the
        // new sample lands at 15 (0.3 s) with its lead-in visible.
        for (int i = 9; i >= 0; --i)
            PlotPoint(FSampleIndex++, FFlowHistory[i]);
    }
    PlotPoint(FSampleIndex++, Flow);
    // Shifts the ten-sample history so that index 0 holds the newest sample.
    for (int i = 9; i > 0; --i)
        FFlowHistory[i] = FFlowHistory[i - 1];
    FFlowHistory[0] = Flow;

    // Labels refresh only when the index is a multiple of 5, that is every 0.1 s of plot time.
    if (FSampleIndex % 5 == 0) {
        lblPosMax->SetCaption(FFlowStats[0].FormatMax(false));
        lblPosAvg->SetCaption(FFlowStats[0].FormatMean(false));
        lblNegMax->SetCaption(FFlowStats[1].FormatMin(false));
        lblNegAvg->SetCaption(FFlowStats[1].FormatMean(false));
    }
}

void TdlgSyrCal::PlotPoint(int32_t Index, float Flow)
{
    // Without breath markers the x position only grows: the newest points
    // are kept.
    if (seriesMonitor1_1->Count() >= MaxPlotPoints)
        seriesMonitor1_1->Delete(0, PlotPointsDropped);
    seriesMonitor1_1->AddXY(Index * SampleSeconds, Flow, "", seriesMonitor1_1->SeriesColor());
}

void TdlgSyrCal::AddParameters(TParameterStruct Params)
{
    // Kept whole, because UpdateVolumes and the next automatic rescale read their values from it.
    FParams = Params;
    EnableZero();
    const float TVi = Params.GetValue(parTidalVolume2);
    const float TVe = Params.GetValue(parTidalVolume1);
    // Zero or absent volumes are left out of the statistics, but the stroke is still counted
    // below.
    if (Present(TVi) && TVi > 0)
        FVolumeStats[0].AddSample(TVi);
    if (Present(TVe) && TVe > 0)
        FVolumeStats[1].AddSample(TVe);
    ++FStrokes;
    UpdateVolumes();

    const float PeakInsp = Params.GetValue(parPeakInspFlow);
    const float PeakExp = Params.GetValue(parPeakExpFlow);
    // These overwrite the same four labels that AddSample fills every fifth sample, so each shows
    // whichever wrote last. Here "Avg" is the peak flow divided by the phase time.
    lblPosMax->SetCaption(Peak(PeakInsp));
    lblPosAvg->SetCaption(FlowPerTime(PeakInsp, Params.GetValue(parInspTime)));
    lblNegMax->SetCaption(Peak(PeakExp));
    lblNegAvg->SetCaption(FlowPerTime(PeakExp, Params.GetValue(parExpTime)));
}

void TdlgSyrCal::UpdateVolumes()
{
    // The syringe volume is shown with no decimals.
    eSyrVol->SetText(FormatFloat("0", FSyringeVolume));
    eTVe->SetText(FParams.ValueText(parTidalVolume1, false));
    eTVi->SetText(FParams.ValueText(parTidalVolume2, false));
    lblExpPDiff->SetCaption(
        FormatPercentDifference(FSyringeVolume, FParams.GetValue(parTidalVolume1), "0.0", false) + " % diff");
    lblInspPDiff->SetCaption(
        FormatPercentDifference(FSyringeVolume, FParams.GetValue(parTidalVolume2), "0.0", false) + " % diff");

    // Each line pairs the statistic's text with its difference from the syringe volume in
    // brackets.
    auto Line = [this](float Value, const std::string& Text) {
        return Text + " (" + FormatPercentDifference(FSyringeVolume, Value, "0.0", true) + ")";
    };
    const TSignalStats& I = FVolumeStats[0];
    // Until a first volume arrives the current value is absent: no
    // difference from the syringe either.
    auto Current = [](const TSignalStats& S) { return S.ResetPending() ? NoValue : S.CurrentIn(S.DisplayUnit()); };
    lblInspCurr->SetCaption(Line(Current(I), I.FormatCurrent(false)));
    lblInspMax->SetCaption(Line(I.MaxValue(), I.FormatMax(false)));
    lblInspMin->SetCaption(Line(I.MinValue(), I.FormatMin(false)));
    lblInspAvg->SetCaption(Line(I.MeanValue(), I.FormatMean(false)));
    const TSignalStats& E = FVolumeStats[1];
    lblExpCurr->SetCaption(Line(Current(E), E.FormatCurrent(false)));
    lblExpMax->SetCaption(Line(E.MaxValue(), E.FormatMax(false)));
    lblExpMin->SetCaption(Line(E.MinValue(), E.FormatMin(false)));
    lblExpAvg->SetCaption(Line(E.MeanValue(), E.FormatMean(false)));
    lblNStrokes->SetCaption(IntToStr(FStrokes));
}

void TdlgSyrCal::eSyringeVolumeValueChanged(TObject* Sender)
{
    const float V = static_cast<float>(eSyringeVolume->Value());
    // Zero, which the spin allows, is ignored, so the previous positive volume stays.
    if (V > 0) {
        FSyringeVolume = V;
        UpdateVolumes();
    }
}

void TdlgSyrCal::btnClearStatsClick(TObject* Sender)
{
    // Only the volume statistics, the stroke count and the plot restart; the flow statistics run
    // on until the next sweep.
    FStrokes = 0;
    FVolumeStats[0].Reset();
    FVolumeStats[1].Reset();
    UpdateVolumes();
    ClearPlot();
}

void TdlgSyrCal::btnZeroClick(TObject* Sender)
{
    // Nothing happens unless the user confirms with OK.
    if (MessageDlg("Disconnect flow.  Click Ok to zero.", mtInformation, TMsgDlgButtons{mbOK, mbCancel}) != mrOk)
        return;
    btnZero->SetEnabled(false);
    btnZero->SetCaption("Please Wait");
    // Statistics gathered before zeroing are dropped.
    btnClearStatsClick(Sender);
    if (FLink) {
        // The commands go out only when a link was given. In either case the button shows "Please
        // Wait" until a sample or parameter set re-enables it.
        FLink->SendZero('2');
        FLink->SendZero('b');
    }
    // A sample received while the commands waited may have enabled it.
    btnZero->SetEnabled(false);
    btnZero->SetCaption("Please Wait");
}

void TdlgSyrCal::btnMenuClick(TObject* Sender)
{
    // The menu is aligned right at the button's lower right corner.
    menuPopup->SetAlignment(TPopupAlignment::paRight);
    const TPoint P = btnMenu->ClientToScreen(TPoint{btnMenu->Width(), btnMenu->Height()});
    menuPopup->Popup(P.X, P.Y);
}

void TdlgSyrCal::chartMonitor1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Only the right button opens the menu.
    if (Button != mbRight)
        return;
    menuPopup->SetAlignment(TPopupAlignment::paLeft);
    const TPoint P = chartMonitor1->ClientToScreen(TPoint{X, Y});
    menuPopup->Popup(P.X, P.Y);
}

void TdlgSyrCal::menuPopupPopup(TObject* Sender)
{
    // Time Scale shows checked together with Manual Scale, because choosing either one turns
    // automatic scaling off.
    mnitManualScale->SetChecked(FManualScale);
    mnitTimeScale->SetChecked(FManualScale);
    mnitAutoScale->SetChecked(!FManualScale);
}

void TdlgSyrCal::mnitManualScaleClick(TObject* Sender)
{
    // Without the shared scale dialog the item does nothing.
    if (!dlgPlotScale)
        return;
    dlgPlotScale->SetScale(FScale);
    // On cancel the scale and the automatic mode stay as they were.
    if (!dlgPlotScale->Execute(true, "Flow (LPM)", ""))
        return;
    FScale = dlgPlotScale->Scale();
    // Stops AddSample from rescaling either axis automatically.
    FManualScale = true;
    SetLeftAxis(FScale.YLower, FScale.YUpper);
}

void TdlgSyrCal::mnitAutoScaleClick(TObject* Sender)
{
    // Only the flag changes; the axes keep their range until the next sweep start rescales them.
    FManualScale = false;
}

void TdlgSyrCal::mnitTimeScaleClick(TObject* Sender)
{
    if (!dlgTimeScale || !dlgTimeScale->Execute(FTimeSpan))
        return;
    // The span is also kept for the next call of the time dialog. Automatic mode goes off, so a
    // sweep start no longer replaces it.
    FTimeSpan = dlgTimeScale->Seconds();
    SetBottomAxis(FTimeSpan);
    FManualScale = true;
}
