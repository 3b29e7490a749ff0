// The grid pen of an axis: its depth and whether the grid lies between the
// ticks.
#include "chart/axes/ChAxisGridPen.h"

void TAxisGridPen::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TAxisGridPen*>(Source)) {
        FZPosition = S->FZPosition;
        FCentered = S->FCentered;
    }
    TDottedGrayPen::Assign(Source);
}

void TAxisGridPen::SetZ(double Value)
{
    if (Value == FZPosition)
        return;
    FZPosition = Value;
    if (OnChange)
        OnChange(this);
}

void TAxisGridPen::SetCentered(bool Value)
{
    if (Value == FCentered)
        return;
    FCentered = Value;
    if (OnChange)
        OnChange(this);
}
