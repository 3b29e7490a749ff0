// The chart's custom axes.
#include "chart/axes/ChCustomAxes.h"

#include "chart/engine/ChAxis.h"

TChartAxis* TChartCustomAxes::Get(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(Format("List index out of bounds (%d)", Index));
    return FItems[static_cast<size_t>(Index)].get();
}

TChartAxis* TChartCustomAxes::Add()
{
    FItems.push_back(std::make_unique<TChartAxis>(FChart));
    FItems.back()->IsCustomItem = true;
    return FItems.back().get();
}

void TChartCustomAxes::Delete(int Index)
{
    // Get is called here only for its bounds check: a bad index throws EListError before erase can
    // run past the end.
    Get(Index);
    FItems.erase(FItems.begin() + Index);
}

void TChartCustomAxes::ResetScales(TChartAxis* Axis)
{
    // Gives every custom axis whose master is Axis the master's current range. Axis itself is
    // skipped, even when it names itself as its own master.
    for (auto& A : FItems)
        if (A->MasterAxis == Axis && A.get() != Axis)
            A->SetMinMax(Axis->Minimum(), Axis->Maximum());
}
