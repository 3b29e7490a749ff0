// The value lists of a series.
#include "chart/engine/ChValueList.h"

#include "chart/engine/ChProcs.h"
#include "chart/engine/ChSeries.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>

// ------------------------------------------------------------------ TChartValueList

TChartValueList::TChartValueList(TChartSeries* AOwner, const std::string& AName) : FOwner(AOwner), FName(AName)
{
    // The list registers itself in the owner's value lists. This is why ReplaceList removes the
    // new list before reusing a slot.
    if (FOwner != nullptr)
        FOwner->ValuesList().Add(this);
    // A new list starts empty and counts as ordered.
    ClearValues();
}

TChartValueList::~TChartValueList() = default;

void TChartValueList::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TChartValueList*>(Source)) {
        // Only the settings are copied, not the values. The order state is reset, since the order
        // setting may differ.
        TChartValueListFields::operator=(*S);
        FOrderState = osUnknown;
    }
}

void TChartValueList::Grow()
{
    // Rebase follows every change of storage.
    FValues.resize(FValues.size() + ChDefaultCapacity);
    Rebase();
}

void TChartValueList::GrowFront()
{
    // Front room is at least the current count. With Room 100, values that began at FFirst 0 now
    // start at 100.
    const size_t Room = static_cast<size_t>(std::max(ChDefaultCapacity, FCount));
    TChartValues Wider(Room + FValues.size());
    const auto Live = FValues.begin() + FFirst;
    std::copy(Live, Live + FCount, Wider.begin() + static_cast<std::ptrdiff_t>(Room) + FFirst);
    FValues.swap(Wider);
    FFirst += static_cast<int>(Room);
    Rebase();
}

bool TChartValueList::HoldsOrder() const
{
    for (int i = 0; i < FCount; ++i) {
        const double V = Value(i);
        // A NaN value makes the whole list count as unordered. Equal neighbours keep the order.
        if (std::isnan(V))
            return false;
        if (i > 0 && (FOrder == loDescending ? V > Value(i - 1) : V < Value(i - 1)))
            return false;
    }
    return true;
}

// After the values equal to P: the place the scan from the end finds.
int TChartValueList::PlaceBefore(double P)
{
    // Whether the list holds its order is worked out once and cached until a change resets it.
    if (FOrderState == osUnknown)
        FOrderState = HoldsOrder() ? osOrdered : osUnordered;
    const auto First = FValues.begin() + FFirst;
    if (FOrderState == osOrdered) {
        // upper_bound places P after any equal values. In [1, 3, 3, 5], a 3 goes to index 3.
        const auto It = FOrder == loAscending ? std::upper_bound(First, First + FCount, P)
                                              : std::upper_bound(First, First + FCount, P, std::greater<double>());
        return static_cast<int>(It - First);
    }
    // The scan from the end reaches the same place without relying on order.
    int t = FCount - 1;
    if (FOrder == loAscending)
        while (t >= 0 && Value(t) > P)
            --t;
    else
        while (t >= 0 && Value(t) < P)
            --t;
    return t + 1;
}

int TChartValueList::AddChartValue(double P)
{
    int Index = FCount;
    if (FOrder != loNone) {
        // The search runs only when P would break the order against the last value. Any other
        // value is appended.
        if (FCount > 0 && (FOrder == loAscending ? P < Last() : P > Last()))
            Index = PlaceBefore(P);
        // NaN fails every comparison, so it is appended and marks the list unordered.
        if (std::isnan(P))
            FOrderState = osUnordered;
    }
    InsertAt(Index, P);
    return Index;
}

void TChartValueList::InsertAt(int Index, double Value)
{
    // With FCount 10, inserting at 2 shifts the two values in front down one place, while
    // inserting at 8 shifts the two behind up.
    if (Index == FCount) {
        if (FFirst + FCount >= Capacity())
            Grow();
    } else if (Index < FCount - Index && (FFirst > 0 || Index == 0)) {
        // The values before Index are fewer: they move down one place.
        if (FFirst == 0)
            GrowFront();
        const auto Start = FValues.begin() + FFirst;
        std::move(Start, Start + Index, Start - 1);
        --FFirst;
        Rebase();
    } else {
        if (FFirst + FCount >= Capacity())
            Grow();
        const auto Start = FValues.begin() + FFirst;
        std::move_backward(Start + Index, Start + FCount, Start + FCount + 1);
    }
    Slot(Index) = Value;
    ++FCount;
    FStatsDirty = true;
}

void TChartValueList::InsertChartValue(int Index, double Value)
{
    InsertAt(Index, Value);
    // A value inserted at an arbitrary position may break the order.
    FOrderState = osUnknown;
}

void TChartValueList::Delete(int ValueIndex)
{
    Delete(ValueIndex, 1);
}

void TChartValueList::Delete(int Start, int Quantity)
{
    // The range is clamped. Start -2 with Quantity 5 deletes indices 0 to 2, and an empty range
    // does nothing.
    const int First = std::max(Start, 0);
    const int Last = std::min(Start + std::max(Quantity, 0), FCount);
    if (First >= Last)
        return;
    const auto Live = FValues.begin() + FFirst;
    std::move(Live + Last, Live + FCount, Live + First);
    FCount -= Last - First;
    FStatsDirty = true;
    // Deleting keeps an ordered list ordered. Only an unordered list is rechecked, since removals
    // can restore its order.
    if (FOrderState == osUnordered)
        FOrderState = osUnknown;
}

void TChartValueList::ClearValues()
{
    FCount = 0;
    FFirst = 0;
    // Swapping with an empty vector releases the storage.
    TChartValues().swap(FValues);
    Rebase();
    FStatsDirty = true;
    FOrderState = osOrdered;
}

void TChartValueList::Scroll()
{
    if (FCount > 1) {
        const auto Live = FValues.begin() + FFirst;
        std::rotate(Live, Live + 1, Live + FCount);
        FOrderState = osUnknown;
    }
}

void TChartValueList::SetOrder(TChartListOrder Value)
{
    FOrder = Value;
    FOrderState = osUnknown;
}

void TChartValueList::StoreValue(int Index, double Value)
{
    Slot(Index) = Value;
    FStatsDirty = true;
    FOrderState = osUnknown;
}

void TChartValueList::SetValue(int Index, double Value)
{
    StoreValue(Index, Value);
    if (FOwner != nullptr)
        FOwner->NotifyValue(veModify, Index);
}

// Non-finite values (a broken reading) take no part in the statistics, so
// that they never reach an axis range.
void TChartValueList::RecalcStats()
{
    FCount = std::min(FCount, Capacity());
    // With no finite values, all four statistics are 0.
    FMaxValue = FMinValue = FTotal = FTotalABS = 0;
    bool Any = false;
    for (int i = 0; i < FCount; ++i) {
        const double V = Value(i);
        if (!std::isfinite(V))
            continue;
        // The first finite value sets both extremes, which keeps the else-if chain correct for
        // later values.
        if (!Any) {
            FMinValue = FMaxValue = V;
            Any = true;
        } else if (V < FMinValue) {
            FMinValue = V;
        } else if (V > FMaxValue) {
            FMaxValue = V;
        }
        FTotal += V;
        FTotalABS += std::fabs(V);
    }
    FStatsDirty = false;
}

double TChartValueList::MaxValue()
{
    if (FStatsDirty)
        RecalcStats();
    return FMaxValue;
}

double TChartValueList::MinValue()
{
    if (FStatsDirty)
        RecalcStats();
    return FMinValue;
}

double TChartValueList::Total()
{
    if (FStatsDirty)
        RecalcStats();
    return FTotal;
}

double TChartValueList::TotalABS()
{
    if (FStatsDirty)
        RecalcStats();
    return FTotalABS;
}

void TChartValueList::ReduceTotalABS(double Amount)
{
    if (FStatsDirty)
        RecalcStats();
    // The reduction lasts only until the next change marks the statistics dirty and a
    // recalculation replaces it.
    FTotalABS -= Amount;
}

int TChartValueList::Locate(double Value, int FirstIndex, int LastIndex) const
{
    FirstIndex = std::max(FirstIndex, 0);
    LastIndex = std::min(LastIndex, FCount - 1);
    // Equality is exact, so NaN is never found.
    for (int i = FirstIndex; i <= LastIndex; ++i)
        if (this->Value(i) == Value)
            return i;
    return -1;
}

void TChartValueList::Exchange(int Index1, int Index2)
{
    std::swap(Slot(Index1), Slot(Index2));
    FStatsDirty = true;
    FOrderState = osUnknown;
    if (FOwner != nullptr)
        FOwner->NotifyValue(veModify, Index1);
}

void TChartValueList::FillSequence()
{
    for (int i = 0; i < FCount; ++i)
        Slot(i) = i;
    FStatsDirty = true;
    FOrderState = osUnknown;
    if (FOwner != nullptr)
        FOwner->NotifyValue(veModify, 0);
}

int TChartValueList::CompareValueIndex(int A, int B) const
{
    const double VA = Value(A);
    const double VB = Value(B);
    int Result = VA < VB ? -1 : (VA > VB ? 1 : 0);
    return FOrder == loDescending ? -Result : Result;
}

void TChartValueList::Sort()
{
    if (FOrder == loNone || FCount < 2)
        return;
    ChSort(0, FCount - 1, [this](int A, int B) { return CompareValueIndex(A, B); },
           [this](int A, int B) {
               // With an owner, whole points are swapped so that every list of the series stays
               // aligned.
               if (FOwner != nullptr)
                   FOwner->SwapValueIndex(A, B);
               else
                   std::swap(Slot(A), Slot(B));
           });
    FStatsDirty = true;
    FOrderState = osUnknown;
}

std::string TChartValueList::ToString(int Index) const
{
    return FloatToStr(Value(Index));
}

void TChartValueList::SetDateTime(bool Value)
{
    // The owner's property setter stores the flag.
    if (FOwner != nullptr)
        FOwner->SetBooleanProperty(FDateTime, Value);
    else
        FDateTime = Value;
}

void TChartValueList::InitDateTime(bool Value)
{
    // Both the current flag and its default are set, bypassing the owner.
    FDateTime = Value;
    FDefaultDateTime = Value;
}

void TChartValueList::SetValueSource(const std::string& Value)
{
    if (FValueSource != Value) {
        FValueSource = Value;
        if (FOwner != nullptr)
            FOwner->CheckDataSource();
    }
}

void TChartValueList::ReadMultiplier(double Value)
{
    if (Value != 1)
        ShowMessageUser("Error: Multiplier property is obsolete.\r\n\r\n"
                        "Please enable the Multiplier property in the chart library's build options "
                        "and rebuild the library.");
}

int TChartValueLists::IndexOf(const TChartValueList* List) const
{
    auto It = std::find(FItems.begin(), FItems.end(), List);
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

void TChartValueLists::Remove(TChartValueList* List)
{
    // Every occurrence is erased.
    FItems.erase(std::remove(FItems.begin(), FItems.end(), List), FItems.end());
}

void TChartValueLists::Clear()
{
    std::vector<TChartValueList*> Items;
    // The vector is emptied before the lists are deleted, so nothing reachable from the list
    // refers to a freed list meanwhile.
    Items.swap(FItems);
    for (TChartValueList* List : Items)
        delete List;
}
