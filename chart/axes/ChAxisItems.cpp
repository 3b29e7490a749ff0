// The custom label items of an axis.
#include "chart/axes/ChAxisItems.h"

#include "chart/engine/ChAxis.h"
#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChEngineBase.h"

// Comparing first means that setting the value it already holds causes no repaint; SetText below
// works the same way.
void TAxisItem::SetValue(double Value)
{
    if (Value != FValue) {
        FValue = Value;
        Repaint();
    }
}

void TAxisItem::SetText(const std::string& Value)
{
    if (Value != FText) {
        FText = Value;
        Repaint();
    }
}

TAxisItem* TAxisItems::Item(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[static_cast<size_t>(Index)].get();
}

// The item is built with its owner's chart panel and this list as its owner. The value is written
// straight to the field, so building the item asks for no repaint. The list owns the item; the
// returned pointer stays valid until Clear runs or the list is destroyed.
TAxisItem* TAxisItems::Add(double Value)
{
    auto Item = std::make_unique<TAxisItem>(Axis->ParentChart(), this);
    Item->OwnerDefaultTransparent = true;
    Item->SetTransparent(true);
    Item->FValue = Value;
    FItems.push_back(std::move(Item));
    return FItems.back().get();
}

TAxisItem* TAxisItems::Add(double Value, const std::string& Text)
{
    // The text is written straight to the field rather than through SetText, so adding an item
    // never repaints.
    TAxisItem* Item = Add(Value);
    Item->FText = Text;
    return Item;
}

void TAxisItems::Clear()
{
    // Destroying the items leaves every pointer returned by Add or Item dangling.
    FItems.clear();
    if (Axis->ParentChart() != nullptr)
        Axis->ParentChart()->Invalidate();
}

void TAxisItems::CopyFrom(const TAxisItems& Source)
{
    // Without this guard, Clear would empty the source before the loop could read it.
    if (&Source == this)
        return;
    Clear();
    for (const auto& Item : Source.FItems)
        Add(Item->FValue, Item->FText);
}
