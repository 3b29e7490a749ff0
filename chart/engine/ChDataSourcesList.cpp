// The data sources of one series.
#include "chart/engine/ChDataSourcesList.h"

#include "chart/engine/ChSeries.h"

int TDataSourcesList::IndexOf(const TComponent* Component) const
{
    auto It = std::find(FItems.begin(), FItems.end(), Component);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

int TDataSourcesList::Add(TComponent* Component)
{
    return Series->InternalSetDataSource(Component, false);
}

bool TDataSourcesList::InheritedRemove(TComponent* Component)
{
    const int Index = IndexOf(Component);
    if (Index < 0)
        return false;
    FItems.erase(FItems.begin() + Index);
    return true;
}

void TDataSourcesList::Remove(TComponent* Component)
{
    if (InheritedRemove(Component))
        Series->DataSourceRemoved(Component);
}

// Entries go from the last to the first, each let go of by the series.
void TDataSourcesList::Clear()
{
    Series->RemoveAllLinkedSeries();
    while (!FItems.empty()) {
        TComponent* C = FItems.back();
        FItems.pop_back();
        Series->DataSourceRemoved(C);
    }
    if (!Series->ManualData)
        Series->Clear();
}
