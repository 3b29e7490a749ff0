/*
 * Gathers each waveform sample and breath record into signal and parameter statistics, and draws
 * the latest sample onto three monitor plots and two loop plots. NewWaveformSample fills the
 * statistics first, then UpdateSignals adds the points, rescales or widens axes from the
 * statistics just updated, and refreshes the labels. FSignalScales and FLoopScales hold ranges in
 * each signal's display unit; their Manual flag stops every automatic rescale, and SetDisplayUnit
 * converts them along with the drawn points. While FPrinting is set no points are drawn, and
 * SetPrinting(false) then breaks the traces if samples were skipped.
 */
#include "workbench/LiveData.h"

#include "analyzer/Functions.h"
#include "analyzer/Gasfunctions.h"
#include "analyzer/Units.h"

#include <iterator>
#include <utility>

namespace {

// Minimum and maximum of a signal with 5 % added on each side, at least
// the signal's minimum span wide. False while either is still unknown: no
// value since the last reset, or only absent ones.
bool PaddedRange(const TSignalStats& S, float Factor, float& Lo, float& Hi)
{
    // Lo and Hi are written before the check, so they hold the raw extremes even when false is
    // returned.
    Lo = S.MinValue();
    Hi = S.MaxValue();
    if (S.ResetPending() || Lo == NoValue || Hi == NoValue)
        return false;
    // Factor scales before padding, so the margin is 5 % of the scaled span: 0 to 100 with Factor
    // 1.05 gives 0 to 105, M 5.25, then -5.25 to 110.25.
    Lo *= Factor;
    Hi *= Factor;
    const float M = (Hi - Lo) * 0.05f;
    Lo -= M;
    Hi += M;
    EnsureMinSpan(Lo, Hi, S.MinSpanValue());
    return true;
}

}  // namespace

TLiveData::TLiveData()
{
    // Signal statistics (display units may be replaced by the settings file).
    for (int i = 0; i < SignalCount; ++i)
        SetupSignalStats(FSignalStats[i], i);

    // Parameter statistics.
    for (int Id = 0; Id < ParameterCount; ++Id) {
        // Each parameter starts with its own unit passed twice; the three Setup calls below run
        // after this loop, so they replace its setup for oxygen, temperature and humidity,
        // temperature alone getting two different units.
        const TUnitCode Unit = TParameterStruct::GetUnitCode(Id);
        FParamStats[Id].Setup(TParameterStruct::NameText(Id), TParameterStruct::ShortNameText(Id), Unit, Unit,
                              TParameterStruct::GetDecimals(Id), -1.0f);
    }
    // The I:E ratio statistic is flagged as a ratio; the other parameters keep the loop's setup.
    FParamStats[parIERatio].SetIsRatio(true);
    FParamStats[parOxygen].Setup("Oxygen", "O2", ucPercent, ucPercent, -1, -1.0f);
    FParamStats[parTemperature].Setup("Temperature", "Temp", ucKelvin, ucCelsius, -1, -1.0f);
    FParamStats[parRelHumidity].Setup("Relative Humidity", "RH", ucPercent, ucPercent, -1, -1.0f);

    for (int i = 0; i < SignalCount; ++i)
        FSignalScales[i].Manual = false;
    // The loops' start scales; AttachLoopPlot sets the axes from these, and Manual false lets the
    // first automatic loop rescale replace them.
    FLoopScales[0] = TPlotScale{false, 50, -50, 1, 0};
    FLoopScales[1] = TPlotScale{false, 1, 0, 10, -10};
}

void TLiveData::SetTestSources(const TTestReportSource* Trend, const TLeakTestReportSource* Leak)
{
    FTrendTest = Trend;
    FLeakTest = Leak;
}

// ------------------------------------------------------- samples and records

void TLiveData::NewWaveformSample(TWaveformSample Sample)
{
    // A view that takes the sample gets it alone: statistics, counter, marker and plots stay as
    // they were, and SampleAdded is not called.
    if (FView && FView->TakesSample(Sample))
        return;
    // The order must follow the signal ids, the same order as the start-range table in
    // SetStartRange.
    const float Values[SignalCount] = {Sample.Flow,        Sample.Volume,       Sample.AirwayPressure,
                                       Sample.LowPressure, Sample.HighPressure, Sample.BaroPressure,
                                       Sample.Oxygen,      Sample.Temperature,  Sample.RelHumidity};
    for (int i = 0; i < SignalCount; ++i)
        FSignalStats[i].AddSample(Values[i]);
    // Oxygen and barometric pressure reach the parameter statistics only from here, which is why
    // NewParameters skips them.
    FParamStats[parOxygen].AddSample(Sample.Oxygen);
    FParamStats[parBaroPressure].AddSample(Sample.BaroPressure);
    FParamStats[parTemperature].AddSample(Sample.Temperature);
    FParamStats[parRelHumidity].AddSample(Sample.RelHumidity);
    FSampleTime = Sample.SampleCounter;
    // A nonzero first flag marks a new breath; UpdateSignals starts a new loop on it.
    FSampleMarker = Sample.Flags[0];
    // Statistics come first so that a rescale triggered by this point already includes its value.
    UpdateSignals();
    if (FView)
        FView->SampleAdded();
}

void TLiveData::NewParameters(TParameterStruct Params)
{
    if (FView && FView->TakesParameters(Params))
        return;
    for (int Id = 0; Id < std::ssize(ParamSlots); ++Id) {
        if (Id == parOxygen || Id == parBaroPressure)
            continue;  // these two come from the waveform samples
        FParamStats[Id].AddSample(Params.GetValue(Id));
    }
    // The record is kept whole; LastParameters overlays the barometric pressure when asked.
    FLastParameters = Params;
    if (FView)
        FView->ParametersAdded(Params);
}

TParameterStruct TLiveData::LastParameters() const
{
    TParameterStruct Params = FLastParameters;
    // The record's barometric slot is replaced by the current value of the statistic fed from the
    // waveform samples.
    Params.SetSlot(TParameterStruct::SlotOf(parBaroPressure), FParamStats[parBaroPressure].Current());
    return Params;
}

void TLiveData::ClearStatistics()
{
    // After a reset PaddedRange fails until new values arrive, so an automatic rescale falls back
    // to the start range.
    for (TSignalStats& S : FSignalStats)
        S.Reset();
    for (TSignalStats& S : FParamStats)
        S.Reset();
}

void TLiveData::SetStackSize(int Breaths)
{
    // Only parameter statistics get the stack length; signal statistics are untouched.
    for (TSignalStats& S : FParamStats)
        S.SetStackSize(Breaths);
}

// ------------------------------------------------------------------ printing

void TLiveData::SetPrinting(bool Value)
{
    // Traces break only when printing ends and a sample was skipped, so the first new point is not
    // joined to the last one drawn before printing.
    if (FPrinting && !Value && FMissedWhilePrinting)
        BreakTraces();
    FPrinting = Value;
    // Cleared on every call, so a new print run starts with no missed samples.
    FMissedWhilePrinting = false;
}

// --------------------------------------------------------------------- plots

void TLiveData::UpdateSignals()
{
    // A report borrows the charts while it prints.
    if (FPrinting) {
        // The sample is already in the statistics; only the drawing is skipped.
        FMissedWhilePrinting = true;
        return;
    }
    for (int p = 0; p < 3; ++p) {
        TMonitorPlotInfo& Plot = FMonitorPlots[p];
        const float Y = FSignalStats[Plot.SignalId()].CurrentIn(-1);
        // A plot scaled automatically rescales when its sweep wraps, and
        // widens at once when its trace leaves the axis.
        if (Plot.AddPoint(Y, FSampleTime))
            AutoScaleMonitorPlot(p);
        else if (!FSignalScales[Plot.SignalId()].Manual && Plot.OffAxis(Y))
            WidenMonitorPlot(p);
    }
    const float Flow = FSignalStats[sigFlow].CurrentIn(-1);
    const float Volume = FSignalStats[sigVolume].CurrentIn(-1);
    const float Pressure = FSignalStats[sigAirwayPressure].CurrentIn(-1);
    // Any nonzero marker starts a new loop on both loop plots.
    const bool NewLoop = FSampleMarker != 0;
    // Volume is X and flow is Y; AddPoint returns true on a new loop that brings its rotation back
    // to the first series (every fourth loop) or on the first new loop after a Clear once points
    // were drawn.
    if (FLoopPlots[0].AddPoint(Volume, Flow, NewLoop))
        AutoScaleFlowVolumeLoop();
    if (FLoopPlots[1].AddPoint(Pressure, Volume, NewLoop))
        AutoScaleVolumePressureLoop();
    // Labels are refreshed after the points so they show this sample.
    UpdateMonitorSignals();
}

void TLiveData::ShowPlotStatistics(TMonitorPlotInfo& Plot, bool Every)
{
    const TSignalStats& S = FSignalStats[Plot.SignalId()];
    // Current and average change only on the 25th call; maximum and minimum change on every call.
    if (Every) {
        Plot.ShowCurrent(S);
        Plot.ShowAvg(S);
    }
    Plot.ShowMax(S);
    Plot.ShowMin(S);
}

void TLiveData::UpdateMonitorSignals()
{
    // Starting at 0, calls 1 to 24 give false and the 25th gives true and resets the count, so
    // current and average change once per 25 samples.
    const bool Every = ++FLabelRefreshCount >= 25;
    if (Every)
        FLabelRefreshCount = 0;
    for (TMonitorPlotInfo& Plot : FMonitorPlots)
        ShowPlotStatistics(Plot, Every);
}

void TLiveData::RefreshMonitorLabels()
{
    // Set to 24 so that the next increment reaches 25: current and average refresh now and the
    // count starts again.
    FLabelRefreshCount = 24;
    UpdateMonitorSignals();
}

void TLiveData::ShowMonitorStatistics()
{
    for (TMonitorPlotInfo& Plot : FMonitorPlots)
        ShowPlotStatistics(Plot, true);
}

void TLiveData::UpdateMonitorTitles()
{
    for (TMonitorPlotInfo& Plot : FMonitorPlots) {
        const TSignalStats& S = FSignalStats[Plot.SignalId()];
        Plot.SetTitle(S.LongName());
        Plot.SetUnits(S.DisplayUnitName());
    }
    auto AxisTitle = [this](int Signal) {
        const TSignalStats& S = FSignalStats[Signal];
        return S.LongName() + " (" + S.DisplayUnitName() + ")";
    };
    FLoopPlots[0].SetLeftAxisTitle(AxisTitle(sigFlow));
    FLoopPlots[0].SetBottomAxisTitle(AxisTitle(sigVolume));
    FLoopPlots[1].SetLeftAxisTitle(AxisTitle(sigVolume));
    FLoopPlots[1].SetBottomAxisTitle(AxisTitle(sigAirwayPressure));
    // Units changed, so the labels are rewritten in the new unit.
    UpdateMonitorSignals();
    if (FView)
        FView->MonitorTitlesChanged();
}

void TLiveData::SetStartRange(int Plot)
{
    // Before a signal has a range of its own, its plot shows what such a
    // signal usually spans, in its display unit (base units here).
    struct TStartRange {
        float Lo;
        float Hi;
    };
    // Ranges are in each signal's base unit, indexed by signal id in the order of the Values array
    // in NewWaveformSample.
    static const TStartRange Ranges[SignalCount] = {
        {-100, 100},             // flow, LPM
        {-100, 1000},            // volume, mL
        {-10, 60},               // airway pressure, cmH2O
        {-10, 60},               // low pressure, cmH2O
        {0, 80},                 // high pressure, PSI
        {600, 800},              // barometric pressure, mmHg
        {0, 100},                // oxygen, %
        {273.15f, 323.15f},      // temperature, K (0 to 50 deg C)
        {0, 100},                // relative humidity, %
    };
    const int S = FMonitorPlots[Plot].SignalId();
    // A manually scaled signal keeps its axis; an id outside the table is ignored.
    if (S < 0 || S >= SignalCount || FSignalScales[S].Manual)
        return;
    const TSignalStats& Stats = FSignalStats[S];
    // Base to display unit: the temperature row, 273.15 to 323.15 K, becomes 0 to 50 when shown in
    // degrees Celsius.
    const float Lo = ConvertUnits(Stats.BaseUnit(), Stats.DisplayUnit(), Ranges[S].Lo);
    const float Hi = ConvertUnits(Stats.BaseUnit(), Stats.DisplayUnit(), Ranges[S].Hi);
    // Only the axis: the signal's scale is a measured (or the user's) range.
    FMonitorPlots[Plot].SetYRange(Lo, Hi, false);
}

void TLiveData::AutoScaleMonitorPlot(int Plot)
{
    const int S = FMonitorPlots[Plot].SignalId();
    if (FSignalScales[S].Manual)
        return;
    float Lo, Hi;
    if (!PaddedRange(FSignalStats[S], 1.0f, Lo, Hi)) {
        // Nothing measured yet (a unit changed before the first values).
        SetStartRange(Plot);
        return;
    }
    FMonitorPlots[Plot].SetYRange(Lo, Hi, false);
    // The padded range is handed, high first, to SetPlotScale along with the signal's kept scale.
    SetPlotScale(FSignalScales[S], Hi, Lo);
}

void TLiveData::WidenMonitorPlot(int Plot)
{
    const int S = FMonitorPlots[Plot].SignalId();
    float Lo, Hi;
    // Unlike AutoScaleMonitorPlot, there is no start-range fallback: without a measured range the
    // axis stays as it is.
    if (!FSignalScales[S].Manual && PaddedRange(FSignalStats[S], 1.0f, Lo, Hi))
        FMonitorPlots[Plot].WidenYRange(Lo, Hi);
}

void TLiveData::AutoScaleLoop(int Loop, int XSignal, int YSignal, float YFactor)
{
    if (FLoopScales[Loop].Manual)
        return;
    float XLo, XHi, YLo, YHi;
    // Both signals need a measured range; if either lacks one, the axes and the kept scale stay
    // unchanged.
    if (!PaddedRange(FSignalStats[XSignal], 1.0f, XLo, XHi) || !PaddedRange(FSignalStats[YSignal], YFactor, YLo, YHi))
        return;
    FLoopPlots[Loop].SetRanges(XLo, YLo, XHi, YHi, false);
    ::SetLoopScale(FLoopScales[Loop], YHi, YLo, XHi, XLo);
}

void TLiveData::AutoScaleFlowVolumeLoop()
{
    AutoScaleLoop(0, sigVolume, sigFlow, 1.0f);
}

void TLiveData::AutoScaleVolumePressureLoop()
{
    // Volume's range is stretched by 1.05 before padding: 0 to 500 mL becomes 0 to 525, then
    // -26.25 to 551.25.
    AutoScaleLoop(1, sigAirwayPressure, sigVolume, 1.05f);
}

void TLiveData::SetDisplayUnit(int Id, TUnitCode Unit)
{
    TSignalStats& Stats = FSignalStats[Id];
    const TUnitCode Old = Stats.DisplayUnit();
    Stats.SetDisplayUnit(Unit);
    // The statistics take the unit first; an unchanged unit skips every conversion below.
    if (Old == Unit)
        return;
    for (TMonitorPlotInfo& Plot : FMonitorPlots)
        if (Plot.SignalId() == Id)
            Plot.ConvertValues(Old, Unit);
    // The kept scales are in the display unit, as the axes are: a scale
    // typed by hand keeps its place on the trace in the new unit.
    const auto Convert = [Old, Unit](float& Lower, float& Upper) {
        Lower = ConvertUnits(Old, Unit, Lower);
        Upper = ConvertUnits(Old, Unit, Upper);
    };
    // Converted whether manual or automatic, since both live in the display unit.
    Convert(FSignalScales[Id].YLower, FSignalScales[Id].YUpper);
    // The flow/volume loop draws flow over volume, the volume/pressure
    // loop volume over airway pressure.
    if (Id == sigVolume) {
        FLoopPlots[0].ConvertX(Old, Unit);
        FLoopPlots[1].ConvertY(Old, Unit);
        Convert(FLoopScales[0].XLower, FLoopScales[0].XUpper);
        Convert(FLoopScales[1].YLower, FLoopScales[1].YUpper);
    } else if (Id == sigFlow) {
        FLoopPlots[0].ConvertY(Old, Unit);
        Convert(FLoopScales[0].YLower, FLoopScales[0].YUpper);
    } else if (Id == sigAirwayPressure) {
        FLoopPlots[1].ConvertX(Old, Unit);
        Convert(FLoopScales[1].XLower, FLoopScales[1].XUpper);
    }
}

void TLiveData::AttachMonitorPlot(int Plot, int Signal, TColor Colour, TChart* Chart, TFastLineSeries* SeriesA,
                                  TFastLineSeries* SeriesB)
{
    TMonitorPlotInfo& P = FMonitorPlots[Plot];
    P.SetSignalId(Signal);
    // Attaching sets the user's choice as well, so ClearPlots returns this plot to Signal.
    FChosenSignals[Plot] = Signal;
    P.SetColours(Colour, clGray);
    P.Attach(Chart, SeriesA, SeriesB);
}

void TLiveData::AttachMonitorLabels(int Plot, TLabel* Title, TLabel* Units, TLabel* Units2, TLabel* Max, TLabel* Min,
                                    TLabel* Avg, TLabel* Current)
{
    FMonitorPlots[Plot].AttachLabels(Title, Units, Units2, Max, Min, Avg, Current);
}

void TLiveData::AttachLoopPlot(int Loop, TColor Colour, TChart* Chart, TFastLineSeries* Series1,
                               TFastLineSeries* Series2, TFastLineSeries* Series3, TFastLineSeries* Series4,
                               TLabel* TitleLabel, const std::string& Title)
{
    TLoopPlotInfo& L = FLoopPlots[Loop];
    L.SetColours(Colour, clGray);
    L.Attach(Chart, Series1, Series2, Series3, Series4, TitleLabel);
    L.SetTitle(Title);
    const TPlotScale& Scale = FLoopScales[Loop];
    // The axes start from the kept scale: the start scale or the last manual or automatic one.
    L.SetRanges(Scale.XLower, Scale.YLower, Scale.XUpper, Scale.YUpper, false);
}

void TLiveData::ShowSignal(int Plot, int Signal)
{
    FChosenSignals[Plot] = Signal;
    ShowSignalOfRecord(Plot, Signal);
}

void TLiveData::ShowSignalOfRecord(int Plot, int Signal)
{
    // FChosenSignals is left alone, so ClearPlots later puts the user's choice back.
    FMonitorPlots[Plot].SetSignalId(Signal);
    FMonitorPlots[Plot].Clear(false);
}

void TLiveData::SetShowPrevious(bool Value)
{
    for (TMonitorPlotInfo& Plot : FMonitorPlots)
        Plot.SetShowPrevious(Value);
}

void TLiveData::SetTimeSpan(float Seconds)
{
    for (TMonitorPlotInfo& Plot : FMonitorPlots)
        Plot.SetTimeSpan(Seconds, false);
}

void TLiveData::ClearMonitorPlot(int Plot)
{
    FMonitorPlots[Plot].Clear(false);
}

void TLiveData::ClearLoop(int Loop)
{
    FLoopPlots[Loop].Clear();
}

void TLiveData::ScaleMonitorPlotByHand(int Plot, const TPlotScale& Scale)
{
    const int S = FMonitorPlots[Plot].SignalId();
    TPlotScale& Kept = FSignalScales[S];
    // Every field, X bounds included, is copied; Manual is forced true whatever Scale held.
    Kept = Scale;
    Kept.Manual = true;
    // High and low typed the wrong way round are put in order before the
    // minimum span widens the range.
    float Lo = Scale.YLower;
    float Hi = Scale.YUpper;
    // Typed 10 and -5 become -5 and 10.
    if (Lo > Hi)
        std::swap(Lo, Hi);
    EnsureMinSpan(Lo, Hi, FSignalStats[S].MinSpanValue());
    FMonitorPlots[Plot].SetYRange(Lo, Hi, false);
    // The kept scale receives the ordered, widened bounds, not the typed ones.
    SetPlotScale(Kept, Hi, Lo);
}

void TLiveData::ScaleLoopByHand(int Loop, const TPlotScale& Scale)
{
    TPlotScale& Kept = FLoopScales[Loop];
    Kept = Scale;
    Kept.Manual = true;
    // Kept in order, the larger value upper, as automatic scaling keeps it.
    ::SetLoopScale(Kept, Scale.YUpper, Scale.YLower, Scale.XUpper, Scale.XLower);
    FLoopPlots[Loop].SetRanges(Kept.XLower, Kept.YLower, Kept.XUpper, Kept.YUpper, false);
}

void TLiveData::ClearPlots()
{
    bool Returned = false;
    for (int p = 0; p < 3; ++p) {
        TMonitorPlotInfo& Plot = FMonitorPlots[p];
        // True once any plot was showing a record's signal; the titles are then rewritten below.
        Returned = Returned || Plot.SignalId() != FChosenSignals[p];
        Plot.SetSignalId(FChosenSignals[p]);
        Plot.Clear(true);
    }
    for (TLoopPlotInfo& Loop : FLoopPlots)
        Loop.Clear(true);
    if (Returned)
        UpdateMonitorTitles();
}

void TLiveData::BreakTraces()
{
    // Every plot, monitor and loop alike, starts its next point unjoined.
    for (TMonitorPlotInfo& Plot : FMonitorPlots)
        Plot.BreakTrace();
    for (TLoopPlotInfo& Loop : FLoopPlots)
        Loop.BreakTrace();
}
