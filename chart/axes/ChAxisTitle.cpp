// An axis title: its caption and angle.
#include "chart/axes/ChAxisTitle.h"

void TChartAxisTitle::SetCaption(const std::string& Value)
{
    if (FCaption != Value) {
        FCaption = Value;
        Repaint();
    }
}

void TChartAxisTitle::SetAngle(int Value)
{
    if (FAngle != Value) {
        FAngle = Value;
        Repaint();
    }
}

void TChartAxisTitle::Assign(TPersistent* Source)
{
    // Caption and angle are copied only from another title, and without repainting. Every source
    // still goes on to the shape's own Assign.
    if (auto* S = dynamic_cast<TChartAxisTitle*>(Source)) {
        FAngle = S->FAngle;
        FCaption = S->FCaption;
    }
    TChCustomShape::Assign(Source);
}
