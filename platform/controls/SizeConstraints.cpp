/*
 * Each setter clamps a negative value to 0, returns early when nothing changes, moves the opposite
 * bound so min and max never cross, then fires OnChange; Constrain applies the bounds, and Assign
 * copies all four fields with one OnChange.
 */
#include "platform/controls/SizeConstraints.h"

#include <algorithm>

namespace {

// Value within Min and Max; a Max of 0 bounds nothing.
int Bounded(int Value, int Min, int Max)
{
    // Max is applied before Min, so Min would win if they crossed; e.g. Value 50, Min 10, Max 0
    // gives 50.
    if (Max > 0)
        Value = std::min(Value, Max);
    return std::max(Value, Min);
}

}  // namespace

void TSizeConstraints::SetMaxHeight(int Value)
{
    Value = std::max(Value, 0);
    if (Value == FMaxHeight)
        return;
    FMaxHeight = Value;
    // E.g. with FMinHeight 100, SetMaxHeight(80) lowers it to 80; SetMaxHeight(0) leaves it alone.
    if (Value > 0 && Value < FMinHeight)
        FMinHeight = Value;
    Change();
}

void TSizeConstraints::SetMaxWidth(int Value)
{
    Value = std::max(Value, 0);
    if (Value == FMaxWidth)
        return;
    FMaxWidth = Value;
    if (Value > 0 && Value < FMinWidth)
        FMinWidth = Value;
    Change();
}

void TSizeConstraints::SetMinHeight(int Value)
{
    Value = std::max(Value, 0);
    if (Value == FMinHeight)
        return;
    FMinHeight = Value;
    if (FMaxHeight > 0 && Value > FMaxHeight)
        FMaxHeight = Value;
    Change();
}

void TSizeConstraints::SetMinWidth(int Value)
{
    Value = std::max(Value, 0);
    if (Value == FMinWidth)
        return;
    FMinWidth = Value;
    if (FMaxWidth > 0 && Value > FMaxWidth)
        FMaxWidth = Value;
    Change();
}

void TSizeConstraints::Constrain(int& Width, int& Height) const
{
    Width = Bounded(Width, FMinWidth, FMaxWidth);
    Height = Bounded(Height, FMinHeight, FMaxHeight);
}

void TSizeConstraints::Assign(TPersistent* Source)
{
    if (auto* C = dynamic_cast<TSizeConstraints*>(Source)) {
        if (C == this)
            return;
        // Copies the fields directly, so none of the setters' adjustments run.
        TSizeConstraintsFields::operator=(*C);
        Change();
        return;
    }
    TPersistent::Assign(Source);
}

void TSizeConstraints::Change()
{
    if (OnChange)
        OnChange(this);
}
