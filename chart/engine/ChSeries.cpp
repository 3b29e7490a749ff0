// Series: points with labels and colours, notifications, the axes of a
// series and its place in a chart; the unit routines that name a series.
#include "chart/engine/ChSeries.h"

#include "chart/engine/ChAxis.h"
#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChDataSources.h"
#include "chart/engine/ChFunctions.h"
#include "chart/engine/ChMarks.h"
#include "chart/engine/ChSeriesGroups.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <utility>

// ------------------------------------------------------------------ TChartSeries: life

TChartSeries::TChartSeries(TComponent* AOwner) : TCustomChartSeries(AOwner)
{
    // The X list is the default not-mandatory list and is set ascending. AddPoint and
    // AddChartValue insert into every other list at the index that AddChartValue on this list
    // returns.
    FXValues = new TChartValueList(this, ChMsg_ValuesX);
    FXValues->SetOrder(loAscending);
    // Until SetHorizontal swaps the roles, X holds the positions and Y (the mandatory list) holds
    // the values.
    FNotMandatory = FXValues;
    FYValues = new TChartValueList(this, ChMsg_ValuesY);
    FMandatory = FYValues;
    FMarks = std::make_unique<TSeriesMarks>(this);
    FValueFormat = ChMsg_DefValueFormat;
    FPercentFormat = ChMsg_DefPercentFormat;
}

// The destructor loops start value lists at index 2, so the first two entries of FValuesList are
// taken to be these X and Y lists.
TChartSeries::~TChartSeries()
{
    // Set before anything else, so IsDestroying answers true for everything the teardown below
    // triggers.
    FDestroying = true;
    if (TChFunction* F = FFunction) {
        // FFunction is cleared before the free-notification link is dropped and the function is
        // deleted, so nothing reached during the delete still sees it as attached.
        FFunction = nullptr;
        F->RemoveFreeNotification(this);
        delete F;
    }
    RemoveAllLinkedSeries();
    // The sources are copied and the list is emptied with InheritedClear before any source is
    // handled, so the loop below walks a list that cannot change under it.
    std::vector<TComponent*> Sources;
    for (int i = 0; i < FDataSources.Count(); ++i)
        Sources.push_back(FDataSources[i]);
    FDataSources.InheritedClear();
    for (TComponent* Source : Sources) {
        Source->RemoveFreeNotification(this);
        // A series source that still points at this series is detached from it.
        if (auto* S = dynamic_cast<TChSeriesSource*>(Source); S != nullptr && S->Series() == this)
            S->SetSeries(nullptr);
        // Only sources that this series owns are deleted; the others merely lose the notification
        // link.
        if (Source->Owner() == this)
            delete Source;
    }
    // A copy is taken because RemoveDataSource on a linked series can change what the linked list
    // holds while it is walked.
    std::vector<TChartSeries*> Linked;
    for (int i = 0; i < FLinkedSeries.Count(); ++i)
        Linked.push_back(FLinkedSeries[i]);
    for (TChartSeries* L : Linked)
        L->RemoveDataSource(this);
    FLinkedSeries.Clear();
    // FLinkedSeries is already empty here, so the veClear that Clear sends reaches no linked
    // series.
    Clear();
    SetParentChart(nullptr);
    FMarks.reset();
    FValueColors.reset();
    FLabels.Clear();
    FValuesList.Clear();
}

// ------------------------------------------------------------------ adding

int TChartSeries::AddXY(double X, double Y, const std::string& Label, TColor Color)
{
    return AddPoint(X, Y, {}, Label, Color);
}

int TChartSeries::AddPoint(double X, double Y, std::span<const double> More, const std::string& Label, TColor Color)
{
    // A handler that answers false vetoes the point: nothing is stored, no event fires and -1
    // comes back.
    if (OnBeforeAdd && !OnBeforeAdd(this))
        return -1;
    const int Index = FXValues->AddChartValue(X);
    FYValues->InsertChartValue(Index, Y);
    // Lists from the third on take More in order, with 0 where More runs short. With four lists
    // and More = {5}, list 2 gets 5 and list 3 gets 0.
    for (int i = 2; i < FValuesList.Count(); ++i) {
        const size_t k = static_cast<size_t>(i - 2);
        FValuesList[i]->InsertChartValue(Index, k < More.size() ? More[k] : 0.0);
    }
    // The colour deque can be shorter than the point count. It is padded with defaults up to Index
    // first; for example, size 3 and Index 5 pads to 5, and the insert makes 6.
    if (FValueColors) {
        if (static_cast<int>(FValueColors->size()) < Index)
            FValueColors->resize(static_cast<size_t>(Index), clSeriesDefault);
        FValueColors->insert(FValueColors->begin() + Index, Color);
    } else if (Color != clSeriesDefault) {
        FValueColors = std::make_unique<std::deque<TColor>>(static_cast<size_t>(Count()), clSeriesDefault);
        (*FValueColors)[static_cast<size_t>(Index)] = Color;
    }
    // The label list stays empty until some point has a label. After that every point inserts one,
    // so label indices keep matching point indices.
    if (!Label.empty() || FLabels.Count() > 0)
        FLabels.InsertLabel(Index, Label);
    // Inside a BeginUpdate batch, per-point events are skipped; the outermost EndUpdate refreshes
    // the linked series instead.
    if (UpdateDepth == 0)
        NotifyNewValue(this, Index);
    return Index;
}

int TChartSeries::Add(double Value, const std::string& Label, TColor Color)
{
    // Value goes to the mandatory list, and the other list gets the next position. With 3 points,
    // Add(7) becomes AddXY(3, 7); after SetHorizontal it becomes AddXY(7, 3).
    if (FYMandatory)
        return AddXY(FXValues->Count(), Value, Label, Color);
    return AddXY(Value, FYValues->Count(), Label, Color);
}

int TChartSeries::AddX(double Value, const std::string& Label, TColor Color)
{
    // Y takes the point count before the add, so the Y values run 0, 1, 2 and so on.
    return AddXY(Value, Count(), Label, Color);
}

int TChartSeries::AddY(double Value, const std::string& Label, TColor Color)
{
    return AddXY(Count(), Value, Label, Color);
}

int TChartSeries::AddArray(const std::vector<double>& Values)
{
    TUpdateGuard<TChartSeries> Batch(*this);
    for (double V : Values)
        Add(V, {}, clSeriesDefault);
    // Each value goes through Add, so it lands in the mandatory list. The result is the number of
    // values given, not an index.
    return static_cast<int>(Values.size());
}

int TChartSeries::AddChartValue(TChartSeries* Source, int ValueIndex)
{
    double X = Source->GetxValue(ValueIndex);
    double Y = Source->GetyValue(ValueIndex);
    // When the two series differ in orientation, X and Y are swapped, so the value that Source
    // treats as mandatory stays mandatory here.
    if (Source->FYMandatory != FYMandatory)
        std::swap(X, Y);
    const int j = FXValues->AddChartValue(X);
    FYValues->InsertChartValue(j, Y);
    // Extra lists are matched by their position in the list, not by name; a list that Source lacks
    // gets 0. Colours, labels and events are left to the callers.
    for (int k = 2; k < FValuesList.Count(); ++k) {
        const double V = k < Source->FValuesList.Count() ? Source->FValuesList[k]->Value(ValueIndex) : 0.0;
        FValuesList[k]->InsertChartValue(j, V);
    }
    return j;
}

void TChartSeries::AddedValue(TChartSeries* Source, int ValueIndex)
{
    // This is reached through NotifyValue on veAdd, for a linked series without a function and
    // with rOnInsert set.
    const int j = AddChartValue(Source, ValueIndex);
    if (Source->FValueColors && ValueIndex < static_cast<int>(Source->FValueColors->size())) {
        if (!FValueColors)
            FValueColors = std::make_unique<std::deque<TColor>>(static_cast<size_t>(Count() - 1), clSeriesDefault);
        if (static_cast<int>(FValueColors->size()) < j)
            FValueColors->resize(static_cast<size_t>(j), clSeriesDefault);
        FValueColors->insert(FValueColors->begin() + j, (*Source->FValueColors)[static_cast<size_t>(ValueIndex)]);
    } else if (FValueColors) {
        FValueColors->insert(FValueColors->begin() + std::min(j, static_cast<int>(FValueColors->size())),
                             clSeriesDefault);
    }
    // A label is copied only when the source has one at that index.
    if (ValueIndex < Source->FLabels.Count())
        FLabels.InsertLabel(j, Source->FLabels.GetLabel(ValueIndex));
    // This is called whatever the batch depth is. NotifyValue itself returns early while
    // UpdateDepth > 0, but OnAfterAdd still fires.
    NotifyNewValue(this, j);
}

// Rebuilds every point from Source: through the attached function, else
// as a copy of Source's points with their colours and labels.
void TChartSeries::AddValues(TChartSeries* Source)
{
    {
        TUpdateGuard<TChartSeries> Batch(*this);
        Clear();
        if (FFunction != nullptr) {
            // The date-time flags are copied so that the function's output is treated like the
            // source's.
            FXValues->SetDateTime(Source->FXValues->DateTime());
            FYValues->SetDateTime(Source->FYValues->DateTime());
            FFunction->AddPoints(Source);
        } else if (IsValidSourceOf(Source)) {
            for (int i = 0; i < Source->Count(); ++i) {
                const int j = AddChartValue(Source, i);
                const TColor C = Source->InternalColor(i);
                if (C != clSeriesDefault) {
                    // GrowColors runs after the point is added, so its Count() entries include
                    // slot j.
                    if (!FValueColors)
                        GrowColors();
                    (*FValueColors)[static_cast<size_t>(j)] = C;
                } else if (FValueColors) {
                    // Points without a colour of their own still get a default slot while the
                    // deque exists, so later colours keep their indices.
                    FValueColors->insert(FValueColors->begin() + std::min(j, static_cast<int>(FValueColors->size())),
                                         clSeriesDefault);
                }
                const std::string L = Source->XLabel(i);
                if (!L.empty() || FLabels.Count() > 0)
                    FLabels.InsertLabel(j, L);
            }
        }
    }
    // The repaint runs once, after the guard's scope has closed.
    Repaint();
}

// ------------------------------------------------------------------ changing and deleting

void TChartSeries::SetXValue(int Index, double Value)
{
    // The value is stored at its slot and only a repaint follows; no event reaches the linked
    // series.
    FXValues->StoreValue(Index, Value);
    Repaint();
}

void TChartSeries::SetYValue(int Index, double Value)
{
    FYValues->StoreValue(Index, Value);
    Repaint();
}

void TChartSeries::Delete(int ValueIndex)
{
    // The message gets the index and the last valid index. With 3 points, Delete(5) reports 5 and
    // 2.
    if (ValueIndex < 0 || ValueIndex >= Count())
        throw ChartException(Format(ChMsg_SeriesDelete.c_str(), ValueIndex, Count() - 1));
    // The point is removed from every value list, X and Y included.
    for (int i = 0; i < FValuesList.Count(); ++i)
        FValuesList[i]->Delete(ValueIndex);
    // Colours and labels are touched only when their shorter lists reach that index.
    if (FValueColors && ValueIndex < static_cast<int>(FValueColors->size()))
        FValueColors->erase(FValueColors->begin() + ValueIndex);
    if (ValueIndex < FLabels.Count())
        FLabels.DeleteLabel(ValueIndex);
    FMarks->Positions().DeleteRange(ValueIndex, 1);
    FMarks->ItemsList().DeleteRange(ValueIndex, 1);
    // Passes the index on, so linked series with rOnDelete delete the same index through
    // DeletedValue.
    NotifyValue(veDelete, ValueIndex);
    if (Active())
        Repaint();
}

// The range is clipped to the points the series holds.
void TChartSeries::Delete(int Start, int Quantity, bool RemoveGap)
{
    if (Start >= Count())
        return;
    // Clipping example: Count 10, Start -3, Quantity 5 gives Last = min(2, 10) = 2, Start 0 and
    // Quantity 2, so points 0 and 1 go. Start 8 with Quantity 5 deletes 2 points.
    const int Last = std::min(Start + std::max(Quantity, 0), Count());
    Start = std::max(Start, 0);
    Quantity = std::max(Last - Start, 0);
    for (int i = 0; i < FValuesList.Count(); ++i)
        FValuesList[i]->Delete(Start, Quantity);
    if (Quantity >= 1) {
        if (FValueColors) {
            const int Last = std::min(Start + Quantity, static_cast<int>(FValueColors->size()));
            if (Start < Last)
                FValueColors->erase(FValueColors->begin() + Start, FValueColors->begin() + Last);
            // An emptied deque is dropped, so HasValueColors answers false again.
            if (FValueColors->empty())
                FValueColors.reset();
        }
        // Labels are deleted from the end down, so each deletion leaves the indices still to be
        // deleted in place.
        for (int i = std::min(Start + Quantity, FLabels.Count()) - 1; i >= Start; --i)
            FLabels.DeleteLabel(i);
        FMarks->Positions().DeleteRange(Start, Quantity);
    }
    // Passes -1 because a range has no single index.
    NotifyValue(veDelete, -1);
    if (Active())
        Repaint();
    // FillSequence on the not-mandatory list runs after the events and the repaint.
    if (RemoveGap)
        FNotMandatory->FillSequence();
}

// Empties the data only; Clear adds the reset, the events and the repaint.
void TChartSeries::ClearLists()
{
    for (int i = 0; i < FValuesList.Count(); ++i)
        FValuesList[i]->ClearValues();
    FValueColors.reset();
    FLabels.Clear();
    FMarks->Clear();
}

void TChartSeries::Clear()
{
    // With both ends at -1, VisibleCount is -1 - (-1) + 1 = 0.
    FirstVisibleIndex = -1;
    LastVisibleIndex = -1;
    ClearLists();
    if (OnClearValues)
        OnClearValues(this);
    NotifyValue(veClear, 0);
    // The attached function is cleared after the linked series have been told.
    if (FFunction != nullptr)
        FFunction->Clear();
    // There is no repaint while the parent chart is being destroyed.
    if (Active() && FParent != nullptr && !FParent->Destroying())
        Repaint();
}

void TChartSeries::NotifyNewValue(TChartSeries* Sender, int ValueIndex)
{
    if (OnAfterAdd)
        OnAfterAdd(Sender, ValueIndex);
    NotifyValue(veAdd, ValueIndex);
    if (Active())
        Repaint();
}

void TChartSeries::NotifyValue(TValueEvent ValueEvent, int ValueIndex)
{
    // Events are dropped during a batch; the veRefresh that the outermost EndUpdate sends makes
    // each linked series rebuild through AddValues.
    if (UpdateDepth > 0)
        return;
    for (int i = 0; i < FLinkedSeries.Count(); ++i) {
        TChartSeries* L = FLinkedSeries[i];
        switch (ValueEvent) {
        case veClear:
            if (L->RecalcOptions & rOnClear)
                L->Clear();
            break;
        case veAdd:
            // A linked series with an attached function gets no single-point inserts or deletes.
            if ((L->RecalcOptions & rOnInsert) && L->FFunction == nullptr)
                L->AddedValue(this, ValueIndex);
            break;
        case veDelete:
            if ((L->RecalcOptions & rOnDelete) && L->FFunction == nullptr)
                L->DeletedValue(this, ValueIndex);
            break;
        case veModify:
            if (L->RecalcOptions & rOnModify)
                L->AddValues(this);
            break;
        case veRefresh:
            // veRefresh ignores RecalcOptions and always rebuilds.
            L->AddValues(this);
            break;
        }
    }
}

void TChartSeries::EndUpdate()
{
    // Unmatched calls are ignored. After two BeginUpdate calls, the first EndUpdate leaves 1 and
    // only the second refreshes.
    if (UpdateDepth <= 0)
        return;
    if (--UpdateDepth == 0)
        RefreshSeries();
}

void TChartSeries::RefreshSeries()
{
    NotifyValue(veRefresh, 0);
    // The chart is told too, as seDataChanged.
    if (FParent != nullptr)
        FParent->BroadcastSeriesEvent(this, seDataChanged);
}

// Exchanges two points in every value list, with their colours, labels
// and marks.
void TChartSeries::SwapValueIndex(int A, int B)
{
    for (int i = 0; i < FValuesList.Count(); ++i) {
        TChartValueList* L = FValuesList[i];
        const double VA = L->Value(A);
        L->StoreValue(A, L->Value(B));
        L->StoreValue(B, VA);
    }
    if (FValueColors) {
        // The deque is padded so that both indices exist: A = 2 and B = 7 with size 4 grow it to
        // 8.
        const int Needed = std::max(A, B) + 1;
        if (static_cast<int>(FValueColors->size()) < Needed)
            FValueColors->resize(static_cast<size_t>(Needed), clSeriesDefault);
        std::swap((*FValueColors)[static_cast<size_t>(A)], (*FValueColors)[static_cast<size_t>(B)]);
    }
    FLabels.Exchange(A, B);
    FMarks->Positions().Exchange(A, B);
    FMarks->ItemsList().Exchange(A, B);
}

void TChartSeries::SetXValues(TChartValueList* Value)
{
    FXValues->Assign(Value);
    Repaint();
}

void TChartSeries::SetYValues(TChartValueList* Value)
{
    FYValues->Assign(Value);
    Repaint();
}

// Only the roles change; no stored value moves.
void TChartSeries::SetHorizontal()
{
    FMandatory = FXValues;
    FNotMandatory = FYValues;
    FYMandatory = false;
}

TChartValueList* TChartSeries::GetYValueList(const std::string& AName)
{
    // The search is case-insensitive and covers the extra lists only. An unknown name gives the Y
    // list, so the result is never nil.
    const std::string Wanted = UpperCase(AName);
    for (int i = 2; i < FValuesList.Count(); ++i)
        if (UpperCase(FValuesList[i]->Name()) == Wanted)
            return FValuesList[i];
    return FYValues;
}

// ------------------------------------------------------------------ colours

void TChartSeries::SetSeriesColor(TColor Value)
{
    // A series still on its automatic colour that is given that same colour stays unset, so
    // IsColorStored remains false.
    if (FSeriesColor == clSeriesDefault && Value == FAutoColor)
        return;
    SetColorProperty(FSeriesColor, Value);
    FAutoColor = FSeriesColor;
    NotifyColorChanged();
}

void TChartSeries::ChangeInternalColor(TColor Value)
{
    // Setting the automatic colour first means that, for an unset series, SetSeriesColor returns
    // at once. Only the automatic colour changes, with no notification, which is why Added
    // notifies itself.
    FAutoColor = Value;
    SetSeriesColor(Value);
}

TColor TChartSeries::InternalColor(int ValueIndex) const
{
    if (FValueColors && ValueIndex >= 0 && ValueIndex < static_cast<int>(FValueColors->size()))
        return (*FValueColors)[static_cast<size_t>(ValueIndex)];
    return clSeriesDefault;
}

TColor TChartSeries::GetValueColor(int ValueIndex)
{
    // Order of choice: the point's own colour (clNone included, which makes IsNull true), then the
    // series colour unless ColorEachPoint is set, then the chart's colour for that index, then the
    // unit default.
    const TColor Own = InternalColor(ValueIndex);
    if (Own != clSeriesDefault)
        return Own;
    if (!FColorEachPoint)
        return SeriesColor();
    if (FParent != nullptr)
        return FParent->GetDefaultColor(ValueIndex);
    return ::GetDefaultColor(ValueIndex);
}

void TChartSeries::GrowColors()
{
    FValueColors = std::make_unique<std::deque<TColor>>(static_cast<size_t>(Count()), clSeriesDefault);
}

void TChartSeries::SetValueColor(int ValueIndex, TColor Color)
{
    // Clearing the colour of a series with no colour deque does nothing.
    if (!FValueColors && Color == clSeriesDefault)
        return;
    if (!FValueColors)
        GrowColors();
    // EListError is raised for an index outside the deque, which GrowColors sized to Count().
    if (ValueIndex < 0 || ValueIndex >= static_cast<int>(FValueColors->size()))
        throw EListError(Format("List index out of bounds (%d)", ValueIndex));
    (*FValueColors)[static_cast<size_t>(ValueIndex)] = Color;
    Repaint();
}

void TChartSeries::ColorRange(TChartValueList* AValueList, double FromValue, double ToValue, TColor AColor)
{
    for (int i = 0; i < AValueList->Count(); ++i) {
        const double V = AValueList->Value(i);
        // Bounds are inclusive, and null points keep clNone.
        if (V >= FromValue && V <= ToValue && !IsNull(i))
            SetValueColor(i, AColor);
    }
    Repaint();
}

void TChartSeries::NotifyColorChanged()
{
    if (FParent != nullptr)
        FParent->BroadcastSeriesEvent(this, seChangeColor);
    RepaintDesigner();
}

// ------------------------------------------------------------------ axes

void TChartSeries::SetHorizAxis(THorizAxis Value)
{
    if (FHorizAxis == Value)
        return;
    FHorizAxis = Value;
    // Outside loading, choosing a non-custom axis forgets the custom one.
    if (Value != aCustomHorizAxis && !Loading)
        FCustomHorizAxis = nullptr;
    RecalcGetAxis();
    Repaint();
}

void TChartSeries::SetVertAxis(TVertAxis Value)
{
    if (FVertAxis == Value)
        return;
    FVertAxis = Value;
    if (Value != aCustomVertAxis && !Loading)
        FCustomVertAxis = nullptr;
    RecalcGetAxis();
    Repaint();
}

void TChartSeries::SetCustomHorizAxis(TChartAxis* Value)
{
    FCustomHorizAxis = Value;
    // A nil custom axis falls back to the bottom axis.
    FHorizAxis = Value != nullptr ? aCustomHorizAxis : aBottomAxis;
    RecalcGetAxis();
    Repaint();
}

void TChartSeries::SetCustomVertAxis(TChartAxis* Value)
{
    FCustomVertAxis = Value;
    FVertAxis = Value != nullptr ? aCustomVertAxis : aLeftAxis;
    RecalcGetAxis();
    Repaint();
}

void TChartSeries::RecalcGetAxis()
{
    // Without a chart, both resolved axes are nil. The Calc and ScreenToValue routines below call
    // through them unchecked, so they need the series to be in a chart.
    if (FParent == nullptr) {
        FGetHorizAxis = nullptr;
        FGetVertAxis = nullptr;
        return;
    }
    // aBothHorizAxis and a custom choice without an axis both resolve to the bottom axis; the
    // vertical side falls back to the left axis the same way.
    if (FHorizAxis == aTopAxis)
        FGetHorizAxis = FParent->TopAxis();
    else if (FHorizAxis == aCustomHorizAxis && FCustomHorizAxis != nullptr)
        FGetHorizAxis = FCustomHorizAxis;
    else
        FGetHorizAxis = FParent->BottomAxis();
    if (FVertAxis == aRightAxis)
        FGetVertAxis = FParent->RightAxis();
    else if (FVertAxis == aCustomVertAxis && FCustomVertAxis != nullptr)
        FGetVertAxis = FCustomVertAxis;
    else
        FGetVertAxis = FParent->LeftAxis();
}

bool TChartSeries::AssociatedToAxis(TChartAxis* Axis)
{
    if (!UseAxis() || Axis == nullptr)
        return false;
    // A "both" setting matches every axis of that direction.
    if (Axis->Horizontal())
        return FHorizAxis == aBothHorizAxis || Axis == FGetHorizAxis;
    return FVertAxis == aBothVertAxis || Axis == FGetVertAxis;
}

TChartValueList* TChartSeries::ValueListOfAxis(TChartAxis* Axis)
{
    if (!AssociatedToAxis(Axis))
        return nullptr;
    // The list is picked by axis direction, not by mandatory role.
    return Axis->Horizontal() ? FXValues : FYValues;
}

int TChartSeries::CalcXPos(int ValueIndex)
{
    return FGetHorizAxis->HorizPosValue(GetxValue(ValueIndex));
}

int TChartSeries::CalcYPos(int ValueIndex)
{
    return FGetVertAxis->VertPosValue(GetyValue(ValueIndex));
}

int TChartSeries::CalcXPosValue(double Value) { return FGetHorizAxis->HorizPosValue(Value); }
int TChartSeries::CalcYPosValue(double Value) { return FGetVertAxis->VertPosValue(Value); }
int TChartSeries::CalcXSizeValue(double Value) { return FGetHorizAxis->CalcSizeValue(Value); }
int TChartSeries::CalcYSizeValue(double Value) { return FGetVertAxis->CalcSizeValue(Value); }
double TChartSeries::XScreenToValue(int ScreenPos) { return FGetHorizAxis->CalcPosPoint(ScreenPos); }
double TChartSeries::YScreenToValue(int ScreenPos) { return FGetVertAxis->CalcPosPoint(ScreenPos); }
void TChartSeries::GetCursorValues(double& X, double& Y)
{
    // X and Y are 0 without a chart.
    X = Y = 0;
    if (FParent == nullptr)
        return;
    const TPoint P = FParent->GetCursorPos();
    X = XScreenToValue(P.X);
    Y = YScreenToValue(P.Y);
}

int TChartSeries::GetCursorValueIndex()
{
    if (FParent == nullptr)
        return -1;
    const TPoint P = FParent->GetCursorPos();
    // The base Clicked answers -1; the series kinds override it.
    return Clicked(P.X, P.Y);
}

std::string TChartSeries::XValueToText(double Value) { return FGetHorizAxis->LabelValue(Value); }
std::string TChartSeries::YValueToText(double Value) { return FGetVertAxis->LabelValue(Value); }

// ------------------------------------------------------------------ marks

void TChartSeries::SetMarks(TSeriesMarks* Value)
{
    // The settings are copied into the series' own marks object; Value is not kept.
    FMarks->Assign(Value);
}

int TChartSeries::MaxMarkWidth()
{
    // The result is 0 when no mark is visible.
    int Result = 0;
    for (int i = 0; i < Count(); ++i)
        if (FMarks->MarkItem(i)->Visible())
            Result = std::max(Result, FMarks->TextWidth(i));
    return Result;
}

// ------------------------------------------------------------------ chart membership and sources

void TChartSeries::SetParentChart(TCustomAxisPanel* Value)
{
    // Setting the same chart again is a no-op. The series is removed from the old chart before the
    // base class sees the new one.
    if (Value == FParent)
        return;
    if (FParent != nullptr)
        FParent->RemoveSeries(this);
    TCustomChartSeries::SetParentChart(Value);
    FMarks->SetParent(Value);
    // With a chart, its InternalAddSeries takes over; without one, RecalcGetAxis clears both
    // resolved axes.
    if (Value != nullptr)
        Value->InternalAddSeries(this);
    else
        RecalcGetAxis();
}

void TChartSeries::Added()
{
    if (FSeriesColor == clSeriesDefault) {
        // FParent is used unchecked, so this assumes the series is already in a chart. See
        // ChangeInternalColor for the explicit notification.
        ChangeInternalColor(FParent->GetFreeSeriesColor(true, nullptr));
        NotifyColorChanged();
    }
    RecalcGetAxis();
    CheckDataSource();
}

void TChartSeries::Removed()
{
    // If the chart shows this series' cursor, the chart's saved cursor is put back.
    if (FParent != nullptr && FParent->Cursor() == Cursor)
        FParent->SetCursor(FParent->SavedCursor);
    RemoveAllLinkedSeries();
    TCustomChartSeries::Removed();
}

void TChartSeries::CheckDataSource()
{
    // Skipped during a batch or without a chart.
    if (UpdateDepth == 0 && FParent != nullptr)
        FParent->CheckDatasource(this);
}

void TChartSeries::AddLinkedSeries(TChartSeries* Series)
{
    // A series is added only once, however often it is given.
    if (FLinkedSeries.IndexOf(Series) < 0)
        FLinkedSeries.Add(Series);
}

void TChartSeries::RemoveLinkedSeries(TChartSeries* Series)
{
    FLinkedSeries.Remove(Series);
}

void TChartSeries::RemoveAllLinkedSeries()
{
    // Only data sources that are series hold this series in their linked lists.
    for (int i = 0; i < FDataSources.Count(); ++i)
        if (auto* S = dynamic_cast<TChartSeries*>(FDataSources[i]))
            S->RemoveLinkedSeries(this);
}

// A freed function is forgotten; a freed data source is let go of.
void TChartSeries::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomChartSeries::Notification(AComponent, Operation);
    // Only removals matter here.
    if (Operation != opRemove)
        return;
    if (AComponent == FFunction)
        FFunction = nullptr;
    else if (FDataSources.IndexOf(AComponent) >= 0)
        FDataSources.Remove(AComponent);
}

// ------------------------------------------------------------------ unit routines

std::string SeriesTitleOrName(TChartSeries* ASeries)
{
    if (!ASeries->Title().empty())
        return ASeries->Title();
    if (!ASeries->Name().empty())
        return ASeries->Name();
    // An untitled, unnamed third series gives ChMsg_Series followed by "3"; with no chart the
    // result is empty.
    if (ASeries->ParentChart() != nullptr)
        return ChMsg_Series + std::to_string(ASeries->ParentChart()->SeriesList().IndexOf(ASeries) + 1);
    return {};
}

void FillSeriesItems(TStrings* Items, TCustomSeriesList* List, bool UseTitles)
{
    TUpdateGuard<TStrings> Batch(*Items);
    for (int i = 0; i < List->Count(); ++i) {
        TChartSeries* S = List->Get(i);
        // Each item carries its series as the item's object.
        Items->AddObject(UseTitles ? SeriesTitleOrName(S) : S->Name(), S);
    }
}
