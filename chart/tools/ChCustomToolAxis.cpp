// A chart tool that works on one axis.
#include "chart/tools/ChCustomToolAxis.h"

#include "chart/axes/ChAxesList.h"
#include "chart/engine/ChAxis.h"
#include "chart/engine/ChAxisPanel.h"

void TChCustomToolAxis::SetAxis(TChartAxis* Value)
{
    if (FAxis == Value)
        return;
    FAxis = Value;
    // The tool moves to its axis's chart; a nil axis takes it off its chart.
    SetParentChart(Value != nullptr ? Value->ParentChart() : nullptr);
    Repaint();
}

int TChCustomToolAxis::AxisID() const
{
    // -1 when there is no axis or the axis has no chart.
    if (FAxis == nullptr || FAxis->ParentChart() == nullptr)
        return -1;
    return FAxis->ParentChart()->AxesList().IndexOf(FAxis);
}

void TChCustomToolAxis::ReadAxisID(int Value)
{
    // A negative or too large ID, or a tool with no chart yet, leaves the axis as it was.
    if (FParent != nullptr && Value >= 0 && Value < FParent->AxesList().Count())
        SetAxis(FParent->AxesList().Get(Value));
}
