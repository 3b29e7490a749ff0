// A chart tool that works on one series.
#include "chart/tools/ChCustomToolSeries.h"

#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChSeries.h"

TChCustomToolSeries::~TChCustomToolSeries()
{
    // Asks the series not to send this tool its removal notification any more.
    if (FSeries != nullptr)
        FSeries->RemoveFreeNotification(this);
}

void TChCustomToolSeries::SetSeries(TChartSeries* Value)
{
    ReplaceReference(FSeries, Value);
}

void TChCustomToolSeries::Notification(TComponent* AComponent, TOperation Operation)
{
    TChCustomTool::Notification(AComponent, Operation);
    // When the series is freed first, the pointer is cleared, so the destructor and the axis
    // getters skip it.
    if (Operation == opRemove && AComponent == FSeries) {
        FSeries = nullptr;
    }
}

TChartAxis* TChCustomToolSeries::GetHorizAxis() const
{
    // With no series, the chart's bottom axis (the left axis for GetVertAxis), or nullptr without
    // a chart.
    if (FSeries != nullptr)
        return FSeries->GetHorizAxis();
    return FParent != nullptr ? FParent->BottomAxis() : nullptr;
}

TChartAxis* TChCustomToolSeries::GetVertAxis() const
{
    if (FSeries != nullptr)
        return FSeries->GetVertAxis();
    return FParent != nullptr ? FParent->LeftAxis() : nullptr;
}
