// Groups of series and the chart's series list.
#include "chart/engine/ChSeriesGroups.h"

#include "chart/engine/ChSeries.h"

TSeriesGroupActive TSeriesGroup::Active() const
{
    int Count = 0;
    for (int i = 0; i < FSeries.Count(); ++i)
        if (FSeries[i]->Active())
            ++Count;
    // An empty group counts as gaYes, because 0 active equals 0 members.
    if (Count == FSeries.Count())
        return gaYes;
    return Count == 0 ? gaNo : gaSome;
}

void TSeriesGroup::SetActive(TSeriesGroupActive Value)
{
    // gaSome cannot be set, and a state the group already has changes nothing.
    if (Value == gaSome || Value == Active())
        return;
    for (int i = 0; i < FSeries.Count(); ++i)
        FSeries[i]->SetActive(Value == gaYes);
}

void TSeriesGroup::SetSeries(const TCustomSeriesList& Value)
{
    // The list is replaced, not merged: the old members are dropped first.
    FSeries.Clear();
    for (int i = 0; i < Value.Count(); ++i)
        FSeries.Add(Value[i]);
}

TSeriesGroup* TSeriesGroups::Add(TCustomAxisPanel* Chart)
{
    // The group is owned by FItems; the returned pointer lasts as long as this collection keeps
    // it.
    FItems.push_back(std::make_unique<TSeriesGroup>(Chart));
    return FItems.back().get();
}

int TSeriesGroups::Contains(const TChartSeries* Series) const
{
    // Returns the index of the first group holding Series, or -1 when no group holds it.
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)]->Series().IndexOf(Series) >= 0)
            return i;
    return -1;
}

void TSeriesGroups::RemoveSeries(const TChartSeries* Series)
{
    // Remove is repeated until it returns a negative index, so a series listed twice in one group
    // goes entirely.
    for (auto& G : FItems)
        while (G->Series().Remove(const_cast<TChartSeries*>(Series)) >= 0) {
        }
}

TSeriesGroup* TChartSeriesList::AddGroup(const std::string& Name)
{
    // Each new group is built on this list's Owner chart. Names are not checked for duplicates.
    TSeriesGroup* G = FGroups.Add(Owner);
    G->SetName(Name);
    return G;
}

bool TChartSeriesList::AllActive() const
{
    // An empty list counts as all active.
    for (int i = 0; i < Count(); ++i)
        if (!Get(i)->Active())
            return false;
    return true;
}

void TChartSeriesList::SetAllActive(bool Value)
{
    for (int i = 0; i < Count(); ++i)
        Get(i)->SetActive(Value);
}
