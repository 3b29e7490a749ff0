// A chart tool and its place in a chart.
#include "chart/tools/ChCustomTool.h"

#include "chart/engine/ChAxisPanel.h"
#include "chart/tools/ChToolList.h"

TChCustomTool::~TChCustomTool()
{
    // Takes the tool out of its chart's list, so that list keeps no pointer to it once it is
    // freed.
    if (FParent != nullptr)
        FParent->Tools().Remove(this);
    FParent = nullptr;
}

void TChCustomTool::SetParentChart(TCustomAxisPanel* Value)
{
    if (Value == FParent)
        return;
    if (FParent != nullptr) {
        FParent->Tools().Remove(this);
        // Only a tool removed from every chart repaints the old one; a tool that moves just joins
        // the new chart's list below.
        if (Value == nullptr)
            FParent->Repaint();
    }
    TCustomChartElement::SetParentChart(Value);
    if (Value != nullptr)
        Value->Tools().Append(this);
}
