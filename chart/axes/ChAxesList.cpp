// The chart's list of axes.
#include "chart/axes/ChAxesList.h"

#include "chart/engine/ChAxis.h"
#include "chart/engine/ChAxisPanel.h"

#include <algorithm>

// Linear search by pointer; an axis that is not listed gives -1.
int TChartAxes::IndexOf(const TChartAxis* Axis) const
{
    auto It = std::find(FItems.begin(), FItems.end(), Axis);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

// Only the first occurrence is erased, and an axis that is not listed is ignored.
void TChartAxes::Remove(TChartAxis* Axis)
{
    auto It = std::find(FItems.begin(), FItems.end(), Axis);
    if (It != FItems.end())
        FItems.erase(It);
}

// Each axis picks its mapping functions again, because SetCalcPosValue reads FastCalc when it
// chooses them.
void TChartAxes::SetFastCalc(bool Value)
{
    FFastCalc = Value;
    for (TChartAxis* A : FItems)
        A->SetCalcPosValue();
}

void TChartAxes::Reset()
{
    for (TChartAxis* A : FItems)
        A->SetAutomatic(true);
}

// Custom axes are owned by their collection; they only leave the list here.
void TChartAxes::Clear()
{
    // The owned axes are collected first because an axis's destructor removes it from its chart's
    // AxesList, which would shift FItems during a walk over it.
    std::vector<TChartAxis*> Own;
    for (TChartAxis* A : FItems)
        if (!A->IsCustomItem)
            Own.push_back(A);
    for (TChartAxis* A : Own)
        delete A;
    FItems.clear();
}

bool TChartAxes::Behind() const { return Chart->AxisBehind(); }

void TChartAxes::SetBehind(bool Value) { Chart->SetAxisBehind(Value); }

bool TChartAxes::Visible() const { return Chart->AxisVisible(); }

void TChartAxes::SetVisible(bool Value) { Chart->SetAxisVisible(Value); }
