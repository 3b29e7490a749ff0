// Where a series' points come from (other series, series sources, an
// attached function, sample values), which series follow it, how one series
// is copied into another and how points are sorted by their labels.
#include "chart/engine/ChSeries.h"

#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChDataSources.h"
#include "chart/engine/ChFunctions.h"
#include "chart/engine/ChMarks.h"
#include "chart/engine/ChSeriesGroups.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

int RoundToInt(double Value)
{
    const double R = std::nearbyint(Value);
    // The value is rounded in the current rounding mode (by default 2.5 gives 2) and then clamped
    // into the int range, so 3e9 gives 2147483647.
    return static_cast<int>(std::clamp(R, -2147483647.0, 2147483647.0));
}

}  // namespace

bool TakesDataFrom(const TComponent* Series, const TChartSeries* Source)
{
    // This is a depth-first walk over data sources. The result is true when Source is Series
    // itself or is reachable from it. Components that are not series are compared but not
    // expanded, and Seen stops cycles.
    std::vector<const TComponent*> Pending{Series};
    std::unordered_set<const TComponent*> Seen;
    while (!Pending.empty()) {
        const TComponent* C = Pending.back();
        Pending.pop_back();
        if (C == Source)
            return true;
        auto* S = dynamic_cast<const TChartSeries*>(C);
        if (S == nullptr || !Seen.insert(S).second)
            continue;
        for (int i = 0; i < S->DataSources().Count(); ++i)
            Pending.push_back(S->DataSources()[i]);
    }
    return false;
}

// ------------------------------------------------------------------ data sources of a series

void TChartSeries::SetDataSource(TComponent* Value)
{
    // A nil value drops every data source.
    if (Value != nullptr)
        InternalSetDataSource(Value, true);
    else
        InternalRemoveDataSource(nullptr);
}

void TChartSeries::CheckNewDataSource(TComponent* Component)
{
    // Checks run in this order: there must be a parent, the parent must accept the component, and
    // a series source goes through the parent's CheckOtherSeries.
    if (FParent == nullptr)
        throw ChartException(ChMsg_SeriesSetDataSource);
    if (!FParent->IsValidDataSource(this, Component))
        throw ChartException(Format(ChMsg_SeriesInvDataSource.c_str(), Component->Name().c_str()));
    if (auto* S = dynamic_cast<TChartSeries*>(Component))
        FParent->CheckOtherSeries(this, S);
}

int TChartSeries::InternalSetDataSource(TComponent* Component, bool ClearOthers)
{
    CheckNewDataSource(Component);
    // An existing entry returns -1 at once, without clearing the others or calling
    // CheckDataSource.
    if (FDataSources.IndexOf(Component) >= 0)
        return -1;
    // While loading, sources accumulate so that a stored list of several can be read back.
    if (ClearOthers && !IsLoading())
        FDataSources.Clear();
    InternalAddDataSource(Component);
    CheckDataSource();
    return FDataSources.IndexOf(Component);
}

// A series source that filled another series (or none) fills this one
// from now on; the other series lets go of it.
int TChartSeries::InternalAddDataSource(TComponent* Component)
{
    if (Component == nullptr)
        return -1;
    // InheritedAdd bypasses the list's own Add. Any data source turns ManualData off.
    FDataSources.InheritedAdd(Component);
    ManualData = false;
    Component->FreeNotification(this);
    if (auto* S = dynamic_cast<TChartSeries*>(Component)) {
        S->AddLinkedSeries(this);
    } else if (auto* Source = dynamic_cast<TChSeriesSource*>(Component); Source != nullptr && Source->FSeries != this) {
        // The source is closed while it changes series, and reopened only if it was active.
        const bool WasActive = Source->Active();
        Source->Close();
        if (TChartSeries* Other = Source->FSeries) {
            // Ownership moves only when the former series owned the source.
            if (Source->Owner() == Other) {
                Other->RemoveComponent(Source);
                InsertComponent(Source);
            }
            // The former series loses the source, so one series source never feeds two series.
            Other->FDataSources.InheritedRemove(Source);
            Other->RemoveFreeNotification(Source);
        }
        Source->FSeries = this;
        FreeNotification(Source);
        if (WasActive)
            Source->Open();
    }
    return FDataSources.Count() - 1;
}

void TChartSeries::InternalRemoveDataSource(TComponent* Component)
{
    if (IsDestroying())
        return;
    // Only nil, or the first source, clears the whole list. Any other removal just rechecks the
    // data source.
    if (Component == nullptr || Component == DataSource())
        FDataSources.Clear();
    CheckDataSource();
}

// Called for every entry taken out of the list.
void TChartSeries::DataSourceRemoved(TComponent* Component)
{
    if (auto* S = dynamic_cast<TChartSeries*>(Component))
        S->RemoveLinkedSeries(this);
    if (FParent != nullptr && !IsDestroying())
        FParent->RemovedDataSource(this, Component);
    auto* Source = dynamic_cast<TChSeriesSource*>(Component);
    // A series source that still fills this series keeps its notification link.
    if (Source == nullptr || Source->FSeries != this)
        RemoveFreeNotification(Component);
    InternalRemoveDataSource(Component);
}

void TChartSeries::CheckOtherSeries(TChartSeries* Source)
{
    if (FParent != nullptr)
        FParent->CheckOtherSeries(this, Source);
}

bool TChartSeries::IsValidSeriesSource(TChartSeries* Value)
{
    // With no function attached, any series is accepted.
    return FFunction == nullptr || FFunction->IsValidSource(Value);
}

// The old function is freed; a function taken from another series leaves it.
void TChartSeries::SetFunction(TChFunction* Value)
{
    if (Value == FFunction)
        return;
    if (TChFunction* Old = FFunction) {
        // The field and the back pointer are cleared before the delete, so the series never holds
        // a freed function.
        FFunction = nullptr;
        Old->FParentSeries = nullptr;
        RemoveFreeNotification(Old);
        delete Old;
    }
    if (Value != nullptr) {
        // Taking a function from another series leaves that series without one.
        if (TChartSeries* Former = Value->FParentSeries; Former != nullptr && Former != this) {
            Former->FFunction = nullptr;
            Former->RemoveFreeNotification(Value);
        }
        FFunction = Value;
        Value->FParentSeries = this;
        Value->FreeNotification(this);
        ManualData = false;
    }
    CheckDataSource();
}

void TChartSeries::SetColorSource(const std::string& Value)
{
    if (FColorSource != Value) {
        FColorSource = Value;
        CheckDataSource();
    }
}

void TChartSeries::SetXLabelsSource(const std::string& Value)
{
    if (FXLabelsSource != Value) {
        FXLabelsSource = Value;
        CheckDataSource();
    }
}

// ------------------------------------------------------------------ copying

void TChartSeries::Assign(TPersistent* Source)
{
    auto* S = dynamic_cast<TChartSeries*>(Source);
    if (S == nullptr) {
        TCustomChartSeries::Assign(Source);
        return;
    }
    if (S == this)
        return;
    TCustomChartSeries::Assign(Source);
    AssignFormat(S);
    // The source's function is passed on only when this series has none yet.
    if (S->FFunction != nullptr && FFunction == nullptr)
        S->FFunction->SetParentSeries(this);
    ManualData = S->ManualData;
    if (S->FDataSources.Count() > 0) {
        FDataSources.Clear();
        // The sources are copied into a snapshot first, because InternalAddDataSource removes a
        // series source from S's own list during the loop.
        std::vector<TComponent*> Sources;
        for (int i = 0; i < S->FDataSources.Count(); ++i)
            Sources.push_back(S->FDataSources[i]);
        // A source that is this series, or that takes its data from it,
        // would make the copy feed itself.
        for (TComponent* C : Sources)
            if (!TakesDataFrom(C, this))
                InternalAddDataSource(C);
    } else if (S->ManualData || !S->ComponentState().Contains(csDesigning)) {
        // Without sources, values are copied only for manual data or outside design time.
        AssignValues(S);
    }
    CheckDataSource();
}

void TChartSeries::AssignFormat(TChartSeries* Source)
{
    // The format copy starts by dropping all data sources.
    SetDataSource(nullptr);
    if (FYMandatory == Source->FYMandatory) {
        FXValues->Assign(Source->FXValues);
        FYValues->Assign(Source->FYValues);
    } else {
        // When the two series differ in YMandatory, the X and Y formats swap, so each mandatory
        // list keeps the mandatory format.
        FXValues->Assign(Source->FYValues);
        FYValues->Assign(Source->FXValues);
    }
    FXLabelsSource = Source->FXLabelsSource;
    FColorSource = Source->FColorSource;
    // Lists from the third on are copied pairwise, up to the shorter of the two counts.
    for (int k = 2; k < FValuesList.Count() && k < Source->FValuesList.Count(); ++k)
        FValuesList[k]->Assign(Source->FValuesList[k]);
    FMarks->Assign(Source->FMarks.get());
    FSeriesColor = Source->FSeriesColor;
    ChangeInternalColor(Source->AutoColor());
    FColorEachPoint = Source->FColorEachPoint;
    FValueFormat = Source->FValueFormat;
    FPercentFormat = Source->FPercentFormat;
    FCustomHorizAxis = Source->FCustomHorizAxis;
    FHorizAxis = Source->FHorizAxis;
    FCustomVertAxis = Source->FCustomVertAxis;
    FVertAxis = Source->FVertAxis;
    RecalcOptions = Source->RecalcOptions;
    Cursor = Source->Cursor;
    Depth = Source->Depth;
    // The axes are recomputed after all axis fields have been copied.
    RecalcGetAxis();
}

void TChartSeries::ReplaceList(TChartValueList* OldList, TChartValueList* NewList)
{
    // NewList is taken out first, so it can never appear twice once it fills OldList's slot.
    FValuesList.Remove(NewList);
    const int Index = FValuesList.IndexOf(OldList);
    if (Index < 0)
        return;
    NewList->SetName(OldList->Name());
    if (OldList == FXValues)
        FXValues = NewList;
    if (OldList == FYValues)
        FYValues = NewList;
    if (OldList == FMandatory)
        FMandatory = NewList;
    if (OldList == FNotMandatory)
        FNotMandatory = NewList;
    // NewList takes over OldList's name, roles and slot. OldList is then deleted.
    FValuesList.Put(Index, NewList);
    delete OldList;
}

// ------------------------------------------------------------------ ordering

void TChartSeries::SortByLabels(TChartListOrder Order)
{
    if (Order == loNone)
        return;
    {
        // CompareLabelIndex reads LabelSortOrder, so it holds the requested direction only while
        // the sort runs.
        TValueRollback<TChartListOrder> Sorting(LabelSortOrder, Order);
        if (Count() > 1)
            ChSort(0, Count() - 1, [this](int A, int B) { return CompareLabelIndex(A, B); },
                   [this](int A, int B) { SwapValueIndex(A, B); });
    }
    LabelSortOrder = loNone;
    // The points are renumbered 0, 1, 2 and so on, spacing them evenly in their new order.
    FNotMandatory->FillSequence();
    Repaint();
}

int TChartSeries::CompareLabelIndex(int A, int B) const
{
    // std::string compares bytes, so "B" sorts before "a" and "10" before "9".
    const int C = XLabel(A).compare(XLabel(B));
    const int Result = C < 0 ? -1 : (C > 0 ? 1 : 0);
    return LabelSortOrder == loDescending ? -Result : Result;
}

void TChartSeries::CheckOrder()
{
    if (FMandatory->Order() == loNone)
        return;
    FMandatory->Sort();
    // Points are renumbered only when the non-mandatory list has no ValueSource to take its values
    // from.
    if (FNotMandatory->ValueSource().empty())
        FNotMandatory->FillSequence();
    Repaint();
}

// ------------------------------------------------------------------ sample values

bool TChartSeries::CanAddRandomPoints() const
{
    // Sample points can be added at design time, or at run time when ChRandomAtRunTime is set.
    return ChRandomAtRunTime || ComponentState().Contains(csDesigning);
}

int TChartSeries::RandomValue(int Range)
{
    return Random(Range);
}

TChartSeries::TRandomBounds TChartSeries::RandomBounds(int NumValues)
{
    double MinX, MaxX, MinY, MaxY;
    if (FParent != nullptr && FParent->GetMaxValuesCount() > 0) {
        MinY = FParent->MinYValue(GetVertAxis());
        MaxY = FParent->MaxYValue(GetVertAxis());
        if (MinY == MaxY)
            MaxY = MinY == 0 ? 1000 : 2 * MinY;
        MinX = FParent->MinXValue(GetHorizAxis());
        MaxX = FParent->MaxXValue(GetHorizAxis());
        if (MinX == MaxX)
            MaxX = MinX == 0 ? NumValues - 1 : 2 * MinX;
        if (!FYMandatory) {
            // For a series without a mandatory Y, X and Y swap, so the walk runs along the other
            // axis.
            std::swap(MinX, MinY);
            std::swap(MaxX, MaxY);
        }
    } else {
        MinY = 0;
        MaxY = 1000;
        // On an empty chart, Y spans 0..1000. X starts at today's date for date-time values, or 0
        // otherwise, and spans NumValues - 1.
        MinX = FXValues->DateTime() ? static_cast<double>(Date()) : 0.0;
        MaxX = MinX + NumValues - 1;
    }
    TRandomBounds B;
    // The step spreads the points across the range. MinX 0, MaxX 9 and 10 points give a step of 1.
    B.StepX = NumValues > 1 ? (MaxX - MinX) / (NumValues - 1) : MaxX - MinX;
    // DifY is clamped to the int range, so RoundToInt and RandomValue get a representable range.
    B.DifY = std::clamp(MaxY - MinY, -2147483647.0, 2147483647.0);
    B.MinY = MinY;
    B.StartY = MinY + RandomValue(RoundToInt(B.DifY));
    B.StartX = MinX;
    return B;
}

void TChartSeries::FillSampleValues(int NumValues)
{
    // A negative count raises ChartException, and zero means the series' own default count.
    if (NumValues < 0)
        throw ChartException(ChMsg_FillSample);
    if (NumValues == 0)
        NumValues = NumSampleValues();
    Clear();
    {
        TUpdateGuard<TChartSeries> Batch(*this);
        SetRandSeed(static_cast<uint32_t>(Random(7774444)));
        AddSampleValues(NumValues, false);
        // CheckOrder sorts inside the batch, before the update ends.
        CheckOrder();
    }
    ManualData = false;
    Repaint();
}

// A random walk kept non-negative.
int TChartSeries::AddSampleValues(int NumValues, bool OnlyMandatory)
{
    const TRandomBounds B = RandomBounds(NumValues);
    // Steps are a quarter of the range, using integer division. DifY 1000 gives t = 250, so each
    // point moves from the last by RandomValue(250) - 125.
    const int t = RoundToInt(B.DifY) / 4;
    double y = B.StartY;
    double x = B.StartX;
    int Result = -1;
    for (int i = 0; i < NumValues; ++i) {
        // fabs reflects a step below zero back up, so the walk stays non-negative.
        y = std::fabs(RandomValue(t) + y - t / 2);
        // With OnlyMandatory, only the mandatory value is added and x is ignored.
        if (OnlyMandatory)
            Result = Add(y);
        else if (FYMandatory)
            Result = AddXY(x, y);
        else
            Result = AddXY(y, x);
        x += B.StepX;
    }
    // The result is the index of the last added point, or -1 when NumValues is 0.
    return Result;
}

void TChartSeries::PrepareForGallery(bool IsEnabled)
{
    FillSampleValues(4);
    FMarks->SetVisible(false);
    FMarks->Font()->SetSize(7);
    FMarks->SetDrawEvery(2);
    SetColorEachPoint(false);
    if (!IsEnabled)
        SetSeriesColor(clSilver);
    else if (FParent != nullptr)
        SetSeriesColor(FParent->GetDefaultColor(FParent->SeriesList().IndexOf(this) == 0 ? clChGallery1
                                                                                         : clChGallery2));
    else
        SetSeriesColor(::GetDefaultColor(clChGallery1));
}
