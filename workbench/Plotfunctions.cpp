#include "workbench/Plotfunctions.h"

#include "chart/Series.h"
#include "platform/StdCtrls.h"

void AddPointOrGap(TFastLineSeries& Series, double X, double Y, bool Gap, TColor Colour, bool& InGap)
{
    if (Gap) {
        Series.AddXY(X, Y, "", clNone);
        InGap = true;
        return;
    }
    if (InGap) {
        Series.AddXY(X, Y, "", clNone);
        InGap = false;
    }
    Series.AddXY(X, Y, "", Colour);
}

namespace {

std::string LabelCaption(const TLabel* Label)
{
    return Label ? Label->Caption() : std::string();
}

}  // namespace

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
