// A list of series.
#include "chart/engine/ChSeriesList.h"

#include "chart/engine/ChEngineBase.h"
#include "chart/engine/ChSeries.h"

#include <algorithm>

void TCustomSeriesList::Put(int Index, TChartSeries* Series)
{
    // Both ends are checked, and the bad index goes into the EListError message. Get and
    // operator[] do no check at all.
    if (Index < 0 || Index >= Count())
        throw EListError(Format("List index out of bounds (%d)", Index));
    FItems[static_cast<size_t>(Index)] = Series;
}

int TCustomSeriesList::Add(TChartSeries* Series)
{
    FItems.push_back(Series);
    return Count() - 1;
}

void TCustomSeriesList::Insert(int Index, TChartSeries* Series)
{
    // Insert clamps the index instead of raising an error: -3 inserts at the front, and Count() +
    // 5 appends.
    FItems.insert(FItems.begin() + std::clamp(Index, 0, Count()), Series);
}

void TCustomSeriesList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError(Format("List index out of bounds (%d)", Index));
    FItems.erase(FItems.begin() + Index);
}

int TCustomSeriesList::Remove(TChartSeries* Series)
{
    // Only the first match is erased. The result is its former index, or -1 when the series was
    // absent and nothing changed.
    const int Index = IndexOf(Series);
    if (Index >= 0)
        FItems.erase(FItems.begin() + Index);
    return Index;
}

int TCustomSeriesList::IndexOf(const TChartSeries* Series) const
{
    auto It = std::find(FItems.begin(), FItems.end(), Series);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

void TCustomSeriesList::Exchange(int Index1, int Index2)
{
    // at() raises std::out_of_range on a bad index rather than EListError.
    std::swap(FItems.at(static_cast<size_t>(Index1)), FItems.at(static_cast<size_t>(Index2)));
}

void TCustomSeriesList::ClearValues()
{
    // This empties the values of every listed series and leaves the list's entries in place.
    for (TChartSeries* S : FItems)
        S->Clear();
}
