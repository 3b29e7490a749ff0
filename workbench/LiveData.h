// The live measurement: what the analyzer's samples and breath records
// build up (signal and parameter statistics, the last breath record, the
// latest sample's counter and breath marker) and the monitor and loop plot
// records that draw them, with their scales. It is the analyzer link's
// measurement side (the device's identity and status go from the link to
// the window, the raw frames to the recording, not through here). The reports read it as their
// TReportSource.
//
// It owns no control: the plot records hold the window's charts, series and
// labels without owning them, and what else a sample or record changes on
// screen (the Full Test page, the tests) the window does when told through
// TLiveDataView.
#pragma once

#include "analyzer/Measurementlink.h"
#include "analyzer/Parameterstruct.h"
#include "analyzer/Signalstats.h"
#include "analyzer/Types.h"
#include "reports/Reportsource.h"
#include "workbench/LiveDataView.h"
#include "workbench/Loopfunctions.h"
#include "workbench/Monitorfunctions.h"

#include <cstdint>
#include <string>

class TChart;
class TFastLineSeries;
class TLabel;

class TLiveData : public TMeasurementLink, public TReportSource {
public:
    // The statistics set up with their names and units, the scales not
    // manual, the loops' start scales; no plot bound yet.
    TLiveData();
    TLiveData(const TLiveData&) = delete;
    TLiveData& operator=(const TLiveData&) = delete;

    // Told about every sample and record; may be null (nothing is told).
    void SetView(TLiveDataView* View) { FView = View; }
    // The tests whose reports TReportSource lends; null while none.
    void SetTestSources(const TTestReportSource* Trend, const TLeakTestReportSource* Leak);

    // ------------------------------------------------- the measurement link
    // A sample: into the nine signal statistics and the four parameter
    // statistics fed from the waveform, its counter and breath marker kept,
    // a point on every plot (unless a report prints), the view told.
    void NewWaveformSample(TWaveformSample Sample) override;
    // A record: into the parameter statistics (but oxygen, barometric
    // pressure and time), kept as the last one, the view told.
    void NewParameters(TParameterStruct Params) override;

    // ------------------------------------------------------ TReportSource
    std::string PrintHeader() const override { return FPrintHeader; }
    std::string SerialNumber() const override { return FSerialNumber; }
    const TSignalStats& SignalStats(int Id) const override { return FSignalStats[Id]; }
    // The last breath record, with the barometric pressure of the latest
    // waveform sample (the record carries none; the Full Test page shows it).
    TParameterStruct LastParameters() const override;
    // The last breath record as it came.
    const TParameterStruct& LastRecord() const { return FLastParameters; }
    TPlotReportRecord MonitorPlotRecord(int Plot) const override { return FMonitorPlots[Plot].PlotRecord(); }
    TPlotReportRecord LoopPlotRecord(int Loop) const override { return FLoopPlots[Loop].PlotRecord(); }
    const TTestReportSource* TrendTestSource() const override { return FTrendTest; }
    const TLeakTestReportSource* LeakTestSource() const override { return FLeakTest; }
    // Ending, the live traces go on after a gap when samples came meanwhile
    // (they were not drawn); a stream that held still (a played file) goes
    // on joined.
    void SetPrinting(bool Value) override;

    bool Printing() const { return FPrinting; }
    void SetPrintHeader(const std::string& Text) { FPrintHeader = Text; }
    void SetSerialNumber(const std::string& Text) { FSerialNumber = Text; }

    // ------------------------------------------------------------ the data
    // Signal ids 0 to MaxSignals - 1 (SignalStats above), parameter ids 0 to
    // ParameterCount - 1.
    const TSignalStats& ParamStats(int Id) const { return FParamStats[Id]; }
    // Shows signal Id in Unit: its statistics, and the points the monitor
    // plots and loops showing it drew already, converted.
    void SetDisplayUnit(int Id, TUnitCode Unit);
    // The unit the settings file keeps for signal Id, before anything is
    // drawn: its statistics only.
    void SetSavedDisplayUnit(int Id, TUnitCode Unit) { FSignalStats[Id].SetDisplayUnit(Unit); }
    // The statistics of signal Id restart at its next value.
    void ResetSignalStats(int Id) { FSignalStats[Id].Reset(); }
    // The statistics of signal (parameter) Id become Stored, as a handheld
    // record kept them.
    void RestoreSignalStats(int Id, const TSignalStats& Stored) { FSignalStats[Id].Restore(Stored); }
    void RestoreParamStats(int Id, const TSignalStats& Stored) { FParamStats[Id].Restore(Stored); }
    // The counter and breath marker of the latest sample.
    int32_t SampleTime() const { return FSampleTime; }
    uint8_t SampleMarker() const { return FSampleMarker; }
    // Every signal and parameter statistic restarts at its next value.
    void ClearStatistics();
    // The stack length of every parameter statistic.
    void SetStackSize(int Breaths);

    // ------------------------------------------------------------ the plots
    // Monitor plots 0 to 2, loops 0 and 1; the scales by signal id and loop.
    const TMonitorPlotInfo& MonitorPlot(int Plot) const { return FMonitorPlots[Plot]; }
    const TLoopPlotInfo& LoopPlot(int Loop) const { return FLoopPlots[Loop]; }
    const TPlotScale& SignalScale(int Id) const { return FSignalScales[Id]; }
    const TPlotScale& LoopScale(int Loop) const { return FLoopScales[Loop]; }

    // The window's controls a plot draws on (not owned). Monitor plot P
    // shows Signal on Chart, drawn in Colour by its two series in turn (the
    // previous sweep grey), and its statistics in the seven labels.
    void AttachMonitorPlot(int Plot, int Signal, TColor Colour, TChart* Chart, TFastLineSeries* SeriesA,
                           TFastLineSeries* SeriesB);
    void AttachMonitorLabels(int Plot, TLabel* Title, TLabel* Units, TLabel* Units2, TLabel* Max, TLabel* Min,
                             TLabel* Avg, TLabel* Current);
    // Loop L on Chart, drawn in Colour by its four series in turn (the
    // earlier loops grey), titled Title in TitleLabel, on its scale's ranges.
    void AttachLoopPlot(int Loop, TColor Colour, TChart* Chart, TFastLineSeries* Series1, TFastLineSeries* Series2,
                        TFastLineSeries* Series3, TFastLineSeries* Series4, TLabel* TitleLabel,
                        const std::string& Title);

    // Monitor plot P shows Signal from now on, the user's choice; its sweep
    // is emptied, the axis keeps its range until the next wrap.
    void ShowSignal(int Plot, int Signal);
    // Monitor plot P shows Signal while the record on the plots is shown
    // (a handheld record holds another signal than the user chose): the
    // user's choice stays, and the plot shows it again once the plots are
    // cleared for new data.
    void ShowSignalOfRecord(int Plot, int Signal);
    // Every monitor plot keeps (or not) the previous sweep beside the new.
    void SetShowPrevious(bool Value);
    // Every monitor plot sweeps Seconds wide; what they drew stays.
    void SetTimeSpan(float Seconds);
    // The points of one monitor plot (the sweep goes on where it is), of
    // one loop.
    void ClearMonitorPlot(int Plot);
    void ClearLoop(int Loop);

    // Signal Id (loop L) scaled by hand, or automatically again from its
    // next automatic scaling; the range stays as it is until then.
    void SetSignalScaleManual(int Id, bool Manual) { FSignalScales[Id].Manual = Manual; }
    void SetLoopScaleManual(int Loop, bool Manual) { FLoopScales[Loop].Manual = Manual; }
    // The user's scale for the signal monitor plot P shows: its bounds put in
    // order and widened to the signal's minimum span, the axis of this plot
    // alone set to them at once (others showing the signal keep theirs until
    // they rescale, which none does while the signal is scaled by hand), and
    // kept as the signal's manual scale.
    void ScaleMonitorPlotByHand(int Plot, const TPlotScale& Scale);
    // The user's scale for loop L, each pair in order, the larger value
    // upper: kept as the loop's manual scale and set on both axes.
    void ScaleLoopByHand(int Loop, const TPlotScale& Scale);

    // The latest sample as a point on each monitor and loop plot, each
    // rescaled when its sweep wrapped or its loops came round, then the
    // monitor labels. Nothing while a report prints.
    void UpdateSignals();
    // Maximum and minimum labels every time, current and average every 25th.
    void UpdateMonitorSignals();
    // The current and average labels as well, now.
    void RefreshMonitorLabels();
    // Titles and units of the monitor plots, the loops' axis titles, then
    // the monitor labels; the view is told.
    void UpdateMonitorTitles();
    // Every monitor label from its signal's statistics as they stand.
    void ShowMonitorStatistics();
    // The Y range of a monitor plot from its signal's minimum and maximum,
    // unless the signal is scaled by hand.
    void AutoScaleMonitorPlot(int Plot);
    // The Y range a plot starts with, until its first wrap: what its signal
    // usually spans, in the signal's display unit.
    void SetStartRange(int Plot);
    // The Y axis of a monitor plot widened to take its signal's minimum and
    // maximum, unless the signal is scaled by hand (a trace that left it).
    void WidenMonitorPlot(int Plot);
    // Both axes of a loop from its signals' ranges, the Y range scaled by
    // YFactor first, unless the loop is scaled by hand.
    void AutoScaleLoop(int Loop, int XSignal, int YSignal, float YFactor);
    void AutoScaleFlowVolumeLoop();
    void AutoScaleVolumePressureLoop();
    // Every plot emptied for new data: the monitor sweeps start again at the
    // left, each showing the user's choice again (with its titles), and the
    // loops rescale at the end of the next loop drawn.
    void ClearPlots();
    // The data jumps (playback moved, points not drawn while printing): no
    // plot joins the next point to the last.
    void BreakTraces();

private:
    TLiveDataView* FView = nullptr;
    const TTestReportSource* FTrendTest = nullptr;
    const TLeakTestReportSource* FLeakTest = nullptr;

    TSignalStats FSignalStats[MaxSignals];
    TSignalStats FParamStats[ParameterCount];
    TParameterStruct FLastParameters;
    int32_t FSampleTime = 0;
    uint8_t FSampleMarker = 0;
    TMonitorPlotInfo FMonitorPlots[3];
    // The user's choice for each monitor plot: what it shows, except while
    // a record's signal is shown there (the plots start on signal 0).
    int FChosenSignals[3] = {};
    TLoopPlotInfo FLoopPlots[2];
    TPlotScale FSignalScales[MaxSignals];
    TPlotScale FLoopScales[2];
    // Samples since the current and average labels last changed.
    int32_t FLabelRefreshCount = 0;
    // A report borrows the charts: no points are drawn.
    bool FPrinting = false;
    // A sample came while printing and was not drawn.
    bool FMissedWhilePrinting = false;
    std::string FPrintHeader;
    std::string FSerialNumber;

    // The monitor labels' texts are the statistics' own formatting; this
    // sets the four of plot P (Every: current and average too).
    void ShowPlotStatistics(TMonitorPlotInfo& Plot, bool Every);
};
