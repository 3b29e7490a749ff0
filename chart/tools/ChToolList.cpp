// The chart's list of tools.
#include "chart/tools/ChToolList.h"

#include "chart/tools/ChCustomTool.h"

TChCustomTool* TChartTools::Add(TChCustomTool* Tool)
{
    // The tool adds itself to its chart's list through SetParentChart; nothing is pushed here.
    Tool->SetParentChart(Owner);
    return Tool;
}

void TChartTools::Clear()
{
    while (!FItems.empty()) {
        TChCustomTool* Tool = FItems.front();
        const size_t Before = FItems.size();
        // A parented tool removes itself from its chart's list as it is deleted.
        delete Tool;
        // If the list did not shrink, the front entry is dropped here, so each pass shortens the
        // list by one and the loop ends.
        if (FItems.size() == Before)
            FItems.erase(FItems.begin());
    }
}

void TChartTools::SetActive(bool Value)
{
    for (TChCustomTool* Tool : FItems)
        Tool->SetActive(Value);
}

void TChartTools::Remove(TChCustomTool* Tool)
{
    auto It = std::find(FItems.begin(), FItems.end(), Tool);
    if (It != FItems.end())
        FItems.erase(It);
}

// -1 when the tool is not in the list.
int TChartTools::IndexOf(const TChCustomTool* Tool) const
{
    auto It = std::find(FItems.begin(), FItems.end(), Tool);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}
