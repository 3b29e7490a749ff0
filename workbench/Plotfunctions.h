// What the monitor and loop plots share: adding one point to the series
// that receives them, or a gap where a value is absent.
#pragma once

#include "analyzer/Types.h"
#include "platform/graphics/Graphics.h"
#include "reports/Reportsource.h"

#include <string>

class TChart;
class TChartAxis;
class TChartValueList;
class TFastLineSeries;
class TLabel;

// Gap false: a point at (X, Y) in Colour; the first point after a gap
// first moves the pen there, so the trace resumes without a line from the
// gap. Gap true: the pen moves to (X, Y) without drawing (the caller passes
// the last good point, so no axis or report meets NoValue). InGap is the
// plot's own flag, kept from one call to the next.
void AddPointOrGap(TFastLineSeries& Series, double X, double Y, bool Gap, TColor Colour, bool& InGap);

// A change of display unit from From to To: the values a plot drew, and
// the range of the axis they stand on, in the new unit, so the picture
// stays as it was under the new unit's numbers and no trace shows two
// units. The chart is drawn again.
void ConvertPlottedValues(TChartValueList& Values, TUnitCode From, TUnitCode To);
void ConvertAxisRange(TChartAxis& Axis, TUnitCode From, TUnitCode To);

// The axis labels of one of the program's plots stand at least the gap
// their axis's LabelsSeparation asks for apart, never touching, whatever
// room the window leaves them (fewer labels on an even step where it is
// small).
void KeepLabelsApart(TChart* Chart);

// A plot as a report shows it: its chart and the texts of its labels as
// they stand (empty for a label not bound).
TPlotReportRecord PlotReportRecord(TChart* Chart, const TLabel* Title, const TLabel* Units = nullptr,
                                   const TLabel* Current = nullptr, const TLabel* Min = nullptr,
                                   const TLabel* Max = nullptr, const TLabel* Avg = nullptr);
