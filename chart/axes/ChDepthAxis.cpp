// The depth axes: they invert together, and label values only where a
// series has depth.
#include "chart/axes/ChDepthAxis.h"

#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChSeries.h"

void TChartDepthAxis::SetInverted(bool Value)
{
    TChartAxis::SetInverted(Value);
    TCustomAxisPanel* Chart = ParentChart();
    TChartAxis* Other = this == Chart->DepthAxis() ? Chart->DepthTopAxis() : Chart->DepthAxis();
    if (Other != nullptr && Other != this)
        Other->FInverted = Value;
}

TAxisLabelStyle TChartDepthAxis::InternalCalcLabelStyle()
{
    TCustomAxisPanel* Chart = ParentChart();
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartSeries* S = Chart->Series(i);
        if (S->Active() && S->MaxZValue() != S->MinZValue())
            return talValue;
    }
    return talText;
}
