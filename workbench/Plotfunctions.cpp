/*
 * Helpers shared by the plots. AddPointOrGap feeds one series and uses a flag the caller keeps
 * between calls to tell a gap from drawn points. ConvertPlottedValues and ConvertAxisRange turn a
 * plot's stored values and its axis into a new display unit, and both return at once when the unit
 * is unchanged. KeepLabelsApart sets a label gap of at least 1 on all four axes. PlotReportRecord
 * collects a chart and its label texts for a report, taking empty text for any label that is null.
 */
#include "workbench/Plotfunctions.h"

#include "analyzer/Units.h"
#include "chart/engine/ChAxis.h"
#include "chart/engine/ChValueList.h"
#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/controls/StdCtrls.h"

#include <algorithm>

void AddPointOrGap(TFastLineSeries& Series, double X, double Y, bool Gap, TColor Colour, bool& InGap)
{
    if (Gap) {
        // A clNone point moves the pen without drawing, so no segment is drawn into or across the
        // gap.
        Series.AddXY(X, Y, "", clNone);
        InGap = true;
        return;
    }
    // Example: a gap at (5, 0) followed by a good value at (6, 10) adds (6, 10) in clNone and then
    // (6, 10) in Colour, so the trace starts again at 6 without a line from 5.
    if (InGap) {
        Series.AddXY(X, Y, "", clNone);
        InGap = false;
    }
    Series.AddXY(X, Y, "", Colour);
}

void ConvertPlottedValues(TChartValueList& Values, TUnitCode From, TUnitCode To)
{
    // The same unit on both sides changes nothing and does not repaint.
    if (From == To)
        return;
    for (int i = 0; i < Values.Count(); ++i)
        Values.StoreValue(i, ConvertUnits(From, To, static_cast<float>(Values.Value(i))));
    if (TChartSeries* Series = Values.HostSeries())
        Series->Repaint();
}

void ConvertAxisRange(TChartAxis& Axis, TUnitCode From, TUnitCode To)
{
    if (From == To)
        return;
    const double Min = Axis.Minimum();
    const double Max = Axis.Maximum();
    const double NewMin = ConvertUnits(From, To, static_cast<float>(Min));
    const double NewMax = ConvertUnits(From, To, static_cast<float>(Max));
    // The step is scaled by the ratio of the spans, so the axis keeps the same number of steps.
    // Example: 0 to 10 with step 2, converted by a factor of 10, becomes 0 to 100 with step 20.
    // When either span is not positive, the old step is kept.
    if (Max > Min && NewMax > NewMin)
        Axis.SetDesiredIncrement(Axis.Increment() * (NewMax - NewMin) / (Max - Min));
    Axis.SetMinMax(NewMin, NewMax);
}

namespace {

std::string LabelCaption(const TLabel* Label)
{
    return Label ? Label->Caption() : std::string();
}

}  // namespace

void KeepLabelsApart(TChart* Chart)
{
    // LabelsSeparation can be 0 or less; the gap is raised to at least 1.
    for (TChartAxis* A : {Chart->LeftAxis(), Chart->RightAxis(), Chart->TopAxis(), Chart->BottomAxis()})
        A->SetLabelsGap(std::max(1, A->LabelsSeparation()));
}

TPlotReportRecord PlotReportRecord(TChart* Chart, const TLabel* Title, const TLabel* Units, const TLabel* Current,
                                   const TLabel* Min, const TLabel* Max, const TLabel* Avg)
{
    TPlotReportRecord R;
    R.Chart = Chart;
    R.Title = LabelCaption(Title);
    R.Units = LabelCaption(Units);
    R.Current = LabelCaption(Current);
    R.Min = LabelCaption(Min);
    R.Max = LabelCaption(Max);
    R.Avg = LabelCaption(Avg);
    return R;
}
