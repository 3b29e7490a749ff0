// One loop plot: a chart with four fast line series used in rotation. Each
// breath marker starts the next series; the three before it stay visible in
// the shadow colour under the current loop.
#pragma once

#include "analyzer/Types.h"
#include "platform/graphics/Graphics.h"
#include "reports/Reportsource.h"

#include <cstdint>
#include <string>

class TChart;
class TFastLineSeries;
class TLabel;

class TLoopPlotInfo {
public:
    // Points one loop keeps (60 s of samples): without breath markers the
    // oldest points go, a block at a time.
    static constexpr int MaxLoopPoints = 3000;
    static constexpr int LoopPointsDropped = 500;

    // Series 1 takes the first loop.
    void Attach(TChart* Chart, TFastLineSeries* Series1, TFastLineSeries* Series2, TFastLineSeries* Series3,
                TFastLineSeries* Series4, TLabel* Title);
    // clNone as shadow keeps the shadow colour.
    void SetColours(TColor Active, TColor Shadow);
    // X and Y in display units; NewLoop at a breath marker. True when this
    // point started a loop and the rotation came back to the first series,
    // or ended the first loop drawn since the plot was cleared (the ranges
    // of what it showed before, a file's, are no longer the trace's).
    bool AddPoint(float X, float Y, bool NewLoop);
    // The data jumps (playback skipped): the next point is joined to none
    // before it.
    void BreakTrace() { FInGap = true; }
    void Clear();
    // The display unit of the signal along x (or y) changed from From to
    // To: the points drawn, the previous loops' too, and that axis's range
    // are converted.
    void ConvertX(TUnitCode From, TUnitCode To) { ConvertAlong(true, From, To); }
    void ConvertY(TUnitCode From, TUnitCode To) { ConvertAlong(false, From, To); }
    // Both axes from the pairs (either order) plus 5 % on each side; equal
    // bounds on either axis change neither.
    void SetRanges(float X1, float Y1, float X2, float Y2, bool ClearPlot);
    void SetTitle(const std::string& Text);
    void SetBottomAxisTitle(const std::string& Text);
    void SetLeftAxisTitle(const std::string& Text);

    // The plot's state and bindings.
    TFastLineSeries* ActiveSeries() const { return FActiveSeries; }
    int32_t Rotation() const { return FRotation; }
    // The last five good points, 0 the newest.
    float HistoryX(int I) const { return FHistoryX[I]; }
    float HistoryY(int I) const { return FHistoryY[I]; }
    TChart* Chart() const { return FChart; }
    TLabel* TitleLabel() const { return FTitleLabel; }
    // The chart and the title, as a report shows them.
    TPlotReportRecord PlotRecord() const;

private:
    TFastLineSeries* FActiveSeries = nullptr;
    TFastLineSeries* FSeries[4] = {};
    int32_t FRotation = 0;
    TColor FActiveColour = clRed;
    TColor FShadowColour = clGray;
    float FHistoryX[5] = {};
    float FHistoryY[5] = {};
    TChart* FChart = nullptr;
    TLabel* FTitleLabel = nullptr;
    // The last point added was a gap: the loop resumes without a line
    // from it.
    bool FInGap = false;
    // Cleared since the last rescale: the end of the next loop drawn
    // rescales.
    bool FRescaleDue = false;

    void ConvertAlong(bool AlongX, TUnitCode From, TUnitCode To);
};
