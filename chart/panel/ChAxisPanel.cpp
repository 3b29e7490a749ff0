// The axis panel's series, axes and tools, and the data sources of its
// series.
#include "chart/engine/ChAxisPanel.h"

#include "chart/axes/ChAxesList.h"
#include "chart/axes/ChAxisGridPen.h"
#include "chart/axes/ChAxisTitle.h"
#include "chart/axes/ChCustomAxes.h"
#include "chart/axes/ChDepthAxis.h"
#include "chart/engine/ChDataSources.h"
#include "chart/engine/ChFunctions.h"
#include "chart/tools/ChCustomTool.h"
#include "chart/tools/ChToolList.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <memory>
#include <string>

// ------------------------------------------------------------------ TCustomAxisPanel

TCustomAxisPanel::TCustomAxisPanel(TComponent* AOwner) : TCustomChPanelExtended(AOwner)
{
    RepaintOnChange = false;
    FTools = std::make_unique<TChartTools>(this);
    FSeriesList = std::make_unique<TChartSeriesList>(this);
    FAxesList = std::make_unique<TChartAxes>(this);
    FCustomAxes = std::make_unique<TChartCustomAxes>(this);

    FBottomAxis = new TChartAxis(this);
    FBottomAxis->SetHorizontal(true);
    FTopAxis = new TChartAxis(this);
    FTopAxis->SetHorizontal(true);
    FTopAxis->SetOtherSide(true);
    // The top axis, like the right one below, is placed on the far side at Z position 100, and its
    // grid also gets Z 100. UnstoredZ holds that same 100.
    FTopAxis->SetZPosition(100);
    FTopAxis->Grid()->SetZ(100);
    FTopAxis->Grid()->UnstoredZ = 100;
    FLeftAxis = new TChartAxis(this);
    FLeftAxis->Title()->SetAngle(90);
    FLeftAxis->Title()->DefaultAngle = 90;
    FRightAxis = new TChartAxis(this);
    FRightAxis->Title()->SetAngle(270);
    FRightAxis->Title()->DefaultAngle = 270;
    FRightAxis->SetOtherSide(true);
    FRightAxis->SetZPosition(100);
    FRightAxis->Grid()->SetZ(100);
    FRightAxis->Grid()->UnstoredZ = 100;
    // Both depth axes start hidden. IsDepth routes them elsewhere: CalcIsAxisVisible shows them
    // only in 3D, and InternalMinMax takes their range from the series' Z values instead of X or
    // Y.
    FDepthAxis = new TChartDepthAxis(this);
    FDepthAxis->SetVisible(false);
    FDepthAxis->IsDepth = true;
    FDepthAxis->SetCalcPosValue();
    FDepthAxis->SetOtherSide(true);
    FDepthTopAxis = new TChartDepthAxis(this);
    FDepthTopAxis->SetVisible(false);
    FDepthTopAxis->IsDepth = true;
    FDepthTopAxis->SetCalcPosValue();
    RepaintOnChange = true;
}

TCustomAxisPanel::~TCustomAxisPanel()
{
    // FFreeing must be set first. BroadcastSeriesEvent returns early while it is true, so freeing
    // the series sends no seRemove events during destruction.
    FFreeing = true;
    // The series are freed while FSeriesList still exists, because FreeAllSeries walks the list
    // through SeriesCount and Series.
    FreeAllSeries();
    FAxesList->Clear();
    FCustomAxes.reset();
    FAxesList.reset();
    FSeriesList.reset();
    FDesignerHook.reset();
    FTools->Clear();
    FTools.reset();
}

bool TCustomAxisPanel::CheckMouseSeries(int X, int Y)
{
    // Every active series is asked, so that each keeps its enter and leave
    // state.
    bool Over = false;
    // The result is true if any active series reports the mouse over it.
    for (int i = SeriesCount() - 1; i >= 0; --i)
        if (Series(i)->Active() && Series(i)->CheckMouse(X, Y))
            Over = true;
    return Over;
}

int TCustomAxisPanel::CountActiveSeries() const
{
    int Result = 0;
    for (int i = 0; i < SeriesCount(); ++i)
        if (Series(i)->Active())
            ++Result;
    return Result;
}

TChartSeries* TCustomAxisPanel::AddSeries(TChartSeries* ASeries)
{
    ASeries->SetParentChart(this);
    return ASeries;
}

TChartSeries* TCustomAxisPanel::AddSeries(TClass SeriesClass)
{
    // A null class, a class outside TChartSeries or one that cannot be created throws, naming the
    // class or "nil".
    if (SeriesClass == nullptr || !SeriesClass->InheritsFrom(TChartSeries::StaticClass()) || !SeriesClass->CanCreate())
        throw ChartException((SeriesClass ? SeriesClass->ClassName() : std::string("nil")) + " is not a series class");
    // The series is created with the panel's Owner, not the panel. The unique_ptr frees it if
    // AddSeries throws, and gives it up only once it has been added.
    std::unique_ptr<TComponent> Made(SeriesClass->Create(Owner()));
    auto* Series = static_cast<TChartSeries*>(Made.get());
    AddSeries(Series);
    Made.release();
    return Series;
}

void TCustomAxisPanel::InternalAddSeries(TChartSeries* ASeries)
{
    // A series already in the list is ignored, so adding twice keeps a single entry and sends no
    // second seAdd.
    if (FSeriesList->IndexOf(ASeries) >= 0)
        return;
    // The base class's SetParentChart is called directly, bypassing the series' own override, and
    // only when the parent differs.
    if (ASeries->ParentChart() != this)
        ASeries->TCustomChartElement::SetParentChart(this);
    ASeries->Added();
    FSeriesList->Add(ASeries);
    BroadcastSeriesEvent(ASeries, seAdd);
    Invalidate();
}

void TCustomAxisPanel::RemoveSeries(TChartSeries* ASeries)
{
    const int Index = FSeriesList->IndexOf(ASeries);
    if (Index < 0)
        return;
    // seRemove goes out before the series leaves the list and its group, so listeners still find
    // it there.
    BroadcastSeriesEvent(ASeries, seRemove);
    ASeries->Removed();
    FSeriesList->Remove(ASeries);
    FSeriesList->SeriesGroups().RemoveSeries(ASeries);
    Invalidate();
}

void TCustomAxisPanel::FreeAllSeries(const std::function<bool(TChartSeries*)>& OfClass)
{
    // An empty OfClass frees every series. Otherwise only the series it accepts are freed.
    int i = 0;
    while (i < SeriesCount()) {
        TChartSeries* S = Series(i);
        if (OfClass && !OfClass(S)) {
            ++i;
            continue;
        }
        // i is not advanced after a delete, so the loop counts on S having left the series list,
        // which brings the next series into slot i.
        S->SetParentChart(nullptr);
        delete S;
    }
}

void TCustomAxisPanel::ExchangeSeries(int Index1, int Index2)
{
    FSeriesList->Exchange(Index1, Index2);
    // After the exchange, S1 is the series now at Index1, which was at Index2 before.
    TChartSeries* S1 = Series(Index1);
    TChartSeries* S2 = Series(Index2);
    // Only S1's group is checked, and the two series swap inside it only when both belong to it.
    // Listeners get seSwap with no series.
    const int Group = FSeriesList->SeriesGroups().Contains(S1);
    if (Group >= 0) {
        TCustomSeriesList& L = FSeriesList->SeriesGroups().Get(Group)->Series();
        const int A = L.IndexOf(S1);
        const int B = L.IndexOf(S2);
        if (A >= 0 && B >= 0)
            L.Exchange(A, B);
    }
    BroadcastSeriesEvent(nullptr, seSwap);
    Invalidate();
}

void TCustomAxisPanel::ExchangeSeries(TChartSeries* Series1, TChartSeries* Series2)
{
    ExchangeSeries(FSeriesList->IndexOf(Series1), FSeriesList->IndexOf(Series2));
}

int TCustomAxisPanel::GetMaxValuesCount() const
{
    // The result is 0 when no series is active.
    int Result = 0;
    for (int i = 0; i < SeriesCount(); ++i)
        if (Series(i)->Active())
            Result = std::max(Result, Series(i)->Count());
    return Result;
}

bool TCustomAxisPanel::NoActiveSeries(TChartAxis* Axis) const
{
    // With no series at all this is true, as it is when every series bound to Axis is inactive.
    for (int i = 0; i < SeriesCount(); ++i)
        if (Series(i)->Active() && Series(i)->AssociatedToAxis(Axis))
            return false;
    return true;
}

TChartSeries* TCustomAxisPanel::GetAxisSeries(TChartAxis* Axis) const
{
    // When no active series uses Axis, inactive series count too, so the axis still gets a series.
    // Otherwise only active ones are considered, and the first match in list order wins.
    const bool AnySeries = NoActiveSeries(Axis);
    for (int i = 0; i < SeriesCount(); ++i) {
        TChartSeries* S = Series(i);
        if ((AnySeries || S->Active()) && S->AssociatedToAxis(Axis))
            return S;
    }
    return nullptr;
}

TChartSeries* TCustomAxisPanel::GetAxisSeriesMaxPoints(TChartAxis* Axis) const
{
    const bool AnySeries = NoActiveSeries(Axis);
    TChartSeries* Result = nullptr;
    for (int i = 0; i < SeriesCount(); ++i) {
        TChartSeries* S = Series(i);
        if ((AnySeries || S->Active()) && S->AssociatedToAxis(Axis))
            if (Result == nullptr || S->Count() > Result->Count())
                Result = S;
    }
    return Result;
}

bool TCustomAxisPanel::IsAxisVisible(TChartAxis* Axis) const
{
    return Axis->VisibleInPass();
}

bool TCustomAxisPanel::CalcIsAxisVisible(TChartAxis* Axis) const
{
    // Depth axes ignore the series and follow View3D alone.
    if (!FAxisVisible || !Axis->Visible())
        return false;
    if (Axis->IsDepth)
        return View3D();
    bool Result = true;
    // Active series are walked in order. The first one that does not use axes hides the axis
    // unless an earlier active series is associated with it. With no active series the axis stays
    // visible.
    for (int i = 0; i < SeriesCount(); ++i) {
        TChartSeries* S = Series(i);
        if (!S->Active())
            continue;
        if (!S->UseAxis())
            return false;
        Result = S->AssociatedToAxis(Axis);
        if (Result)
            break;
    }
    return Result;
}

// The extreme value the series bound to Axis put on it; 0 without any.
double TCustomAxisPanel::InternalMinMax(TChartAxis* Axis, bool IsMin, bool IsX) const
{
    if (Axis->IsDepth) {
        // Without value labels each z order sits on a whole number with half a unit to spare. For
        // example, MaxZOrder 2 gives -0.5 to 2.5.
        if (Axis->CalcLabelStyle() != talValue)
            return IsMin ? -0.5 : MaxZOrder + 0.5;
        bool Any = false;
        double Result = 0;
        // Every active series counts here, empty or not, and the result is 0 when none is active.
        for (int i = 0; i < SeriesCount(); ++i) {
            TChartSeries* S = Series(i);
            if (!S->Active())
                continue;
            const double V = IsMin ? S->MinZValue() : S->MaxZValue();
            if (!Any || (IsMin ? V < Result : V > Result))
                Result = V;
            Any = true;
        }
        return Result;
    }
    if (FMaxPointsPerPage > 0) {
        // With paging the paged dimension shows the points of the page.
        TChartSeries* S = GetAxisSeries(Axis);
        // The paged dimension is X when the axis series has YMandatory set, or when no series is
        // bound. Otherwise it is Y.
        const bool PagedIsX = S == nullptr || S->YMandatory();
        if (IsX == PagedIsX) {
            TChartSeries* T = GetAxisSeriesMaxPoints(Axis);
            if (T == nullptr || T->Count() == 0)
                return 0;
            int First = 0, Last = 0;
            T->CalcFirstLastPage(First, Last);
            TChartValueList* L = IsX ? T->XValues() : T->YValues();
            // The page's range comes from the series with the most points, read at the first and
            // last index of the current page.
            if (IsMin)
                return L->Value(First);
            const int N = Last - First + 1;
            // A short last page is stretched to the width of a full page. For example, 10 per page
            // and 4 points from 30 to 33 gives 30 + 3*10/4 = 37.5. With equal ends at 30 it gives
            // 30 + 10/4 = 32.5.
            if (!FScaleLastPage && N < FMaxPointsPerPage) {
                const double A = L->Value(First), B = L->Value(Last);
                return B == A ? A + static_cast<double>(FMaxPointsPerPage) / N
                              : A + (B - A) * FMaxPointsPerPage / N;
            }
            return L->Value(Last);
        }
    }
    const bool AnySeries = NoActiveSeries(Axis);
    bool Any = false;
    double Result = 0;
    for (int i = 0; i < SeriesCount(); ++i) {
        TChartSeries* S = Series(i);
        // Series without points are skipped. A series counts when it is bound to both axes of that
        // direction or its own axis is Axis.
        if (S->Count() == 0 || !(AnySeries || S->Active()))
            continue;
        const bool Bound = IsX ? (S->HorizAxis() == aBothHorizAxis || S->GetHorizAxis() == Axis)
                               : (S->VertAxis() == aBothVertAxis || S->GetVertAxis() == Axis);
        if (!Bound)
            continue;
        double V;
        if (IsX)
            V = IsMin ? S->MinXValue() : S->MaxXValue();
        else
            V = IsMin ? S->MinYValue() : S->MaxYValue();
        if (!Any || (IsMin ? V < Result : V > Result))
            Result = V;
        Any = true;
    }
    return Result;
}

int TCustomAxisPanel::MultiLineTextWidth(const std::string& Text, int& NumLines)
{
    NumLines = 0;
    // Empty text gives width 0 and 0 lines.
    if (Text.empty())
        return 0;
    int Result = 0;
    size_t Start = 0;
    // The text is cut at each ChLineSeparator and each piece is measured. A trailing separator
    // adds no empty line, but a leading one does. For example, "<sep>ab" counts 2 lines, while
    // "ab<sep>" counts 1.
    while (Start <= Text.size()) {
        size_t End = Text.find(ChLineSeparator, Start);
        if (End == std::string::npos)
            End = Text.size();
        if (End == Text.size() && Start == Text.size())
            break;
        Result = std::max(Result, ChartCanvas()->TextWidth(Text.substr(Start, End - Start)));
        ++NumLines;
        Start = End + 1;
    }
    return Result;
}

int TCustomAxisPanel::MaxTextWidth()
{
    int Result = 0;
    int Lines = 0;
    // Labels of every series count, active or not, unlike MaxMarkWidth below. The line counts are
    // not used.
    for (int i = 0; i < SeriesCount(); ++i) {
        TLabelsList& L = Series(i)->Labels();
        for (int j = 0; j < L.Count(); ++j)
            Result = std::max(Result, MultiLineTextWidth(L.GetLabel(j), Lines));
    }
    return Result;
}

int TCustomAxisPanel::MaxMarkWidth()
{
    int Result = 0;
    for (int i = 0; i < SeriesCount(); ++i)
        if (Series(i)->Active())
            Result = std::max(Result, Series(i)->MaxMarkWidth());
    return Result;
}

TColor TCustomAxisPanel::GetDefaultColor(int Index) const
{
    // A custom palette repeats cyclically. Index 5 with 3 colors takes color 2.
    if (!CustomPalette.empty())
        return CustomPalette[static_cast<size_t>(Index) % CustomPalette.size()];
    return ::GetDefaultColor(Index);
}

TColor TCustomAxisPanel::GetFreeSeriesColor(bool CheckBackground, TChartSeries* ASeries)
{
    // The custom palette wins over ColorPalette. When both are empty, clSeriesDefault is returned.
    const TColorArray& Palette = CustomPalette.empty() ? ColorPalette : CustomPalette;
    if (Palette.empty())
        return clSeriesDefault;
    // Every color but the last is checked in turn. The last is the fallback, returned without any
    // check.
    for (size_t i = 0; i + 1 < Palette.size(); ++i)
        if (IsFreeSeriesColor(Palette[i], CheckBackground, ASeries))
            return Palette[i];
    return Palette.back();
}

bool TCustomAxisPanel::IsFreeSeriesColor(TColor AColor, bool CheckBackground, TChartSeries* ASeries)
{
    for (int i = 0; i < SeriesCount(); ++i) {
        TChartSeries* S = Series(i);
        // ASeries is skipped, so a series never blocks its own color.
        if (S != ASeries && S->SeriesColor() == AColor)
            return false;
    }
    return !CheckBackground || AColor != GetBackColor();
}

void TCustomAxisPanel::ColorPaletteChanged()
{
    // Only series whose color is not stored get a new one. Each pick sees the colors all series
    // hold at that moment, both those already re-picked and those not yet reached.
    for (int i = 0; i < SeriesCount(); ++i) {
        TChartSeries* S = Series(i);
        if (!S->IsColorStored())
            S->ChangeInternalColor(GetFreeSeriesColor(true, S));
    }
}

void TCustomAxisPanel::BroadcastSeriesEvent(TChartSeries* ASeries, TChartSeriesEvent Event)
{
    if (FFreeing)
        return;
    TChSeriesEvent E;
    E.Event = Event;
    E.Series = ASeries;
    BroadcastChEvent(&E);
}

void TCustomAxisPanel::BroadcastToolEvent(TChartToolEvent Event)
{
    // Only active tools get the event, in list order.
    for (int i = 0; i < FTools->Count(); ++i)
        if (FTools->Get(i)->Active())
            FTools->Get(i)->ChartEvent(Event);
}

// ------------------------------------------------------------------ data sources of the series

void TCustomAxisPanel::CheckDatasource(TChartSeries* ASeries)
{
    // Nothing is filled while the series is loading.
    if (ASeries->IsLoading())
        return;
    // With a data source, only a series or a TChSeriesSource is acted on. Any other component
    // returns without adding sample values or running a function.
    if (TComponent* C = ASeries->DataSource()) {
        if (auto* S = dynamic_cast<TChartSeries*>(C))
            ASeries->AddValues(S);
        else if (auto* Source = dynamic_cast<TChSeriesSource*>(C))
            Source->Refresh();
        return;
    }
    TChFunction* F = ASeries->AttachedFunction();
    // A function that needs no source refills the series from scratch, with the clear and the new
    // points inside one update batch.
    if (F != nullptr && F->NoSourceRequired()) {
        TUpdateGuard<TChartSeries> Batch(*ASeries);
        ASeries->Clear();
        F->AddPoints(nullptr);
    } else if (!ASeries->ManualData && ASeries->CanAddRandomPoints()) {
        ASeries->FillSampleValues(ASeries->NumSampleValues());
    }
}

bool TCustomAxisPanel::IsValidDataSource(TChartSeries* ASeries, TComponent* Component)
{
    // A series is never its own source. Components of any other kind are rejected.
    if (auto* S = dynamic_cast<TChartSeries*>(Component))
        return S != ASeries && ASeries->IsValidSeriesSource(S);
    if (auto* Source = dynamic_cast<TChSeriesSource*>(Component))
        return Source->Available(this);
    return false;
}

// A series source that filled ASeries lets go of it.
void TCustomAxisPanel::RemovedDataSource(TChartSeries* ASeries, TComponent* Component)
{
    // Only a source that is currently filling ASeries is detached.
    if (auto* Source = dynamic_cast<TChSeriesSource*>(Component); Source != nullptr && Source->Series() == ASeries)
        Source->SetSeries(nullptr);
}

void TCustomAxisPanel::CheckOtherSeries(TChartSeries* Dest, TChartSeries* Source)
{
    // A null source is accepted. Otherwise the call throws if any data source of Source takes data
    // from Dest.
    if (Source == nullptr)
        return;
    for (int i = 0; i < Source->DataSources().Count(); ++i)
        if (TakesDataFrom(Source->DataSources()[i], Dest))
            throw ChartException(ChMsg_CircularSeries);
}
