// The chart's drawing pass (background, titles and legend, walls, axes,
// series, marks) and what a series does in it: its visible points, its marks,
// its legend texts and symbols, and paging.
#include "chart/ChEngine.h"
#include "chart/ChMarks.h"
#include "platform/ScopeGuard.h"

#include <algorithm>
#include <cmath>

// ------------------------------------------------------------------ panel settings

void TCustomAxisPanel::ReCalcWidthHeight()
{
    // The size is the plain edge difference, so a rect from Left 10 to Right 110 gives width 100.
    // Any code that moves FChartRect must call this so the cached width, height and centre follow
    // it, as CalcAxisLayout does after shrinking the rect.
    FChartWidth = FChartRect.Right - FChartRect.Left;
    FChartHeight = FChartRect.Bottom - FChartRect.Top;
    RectCenter(FChartRect, FChartXCenter, FChartYCenter);
}

void TCustomAxisPanel::Set3DPercent(int Value)
{
    // Only 1 through 100 inclusive are accepted; 0 or 101 throw before the property is touched, so
    // the old percent stays. The message is formatted with the bounds 1 and 100.
    if (Value < 1 || Value > 100)
        throw Exception(Format(ChMsg_3dPercent.c_str(), 1, 100));
    SetIntegerProperty(FChart3DPercent, Value);
}

void TCustomAxisPanel::SetMaxPointsPerPage(int Value)
{
    // Zero is allowed and means no paging: NumPages then reports a single page, and
    // CalcFirstLastPage spans all points.
    if (Value < 0)
        throw ChartException(ChMsg_MaxPointsPerPage);
    SetIntegerProperty(FMaxPointsPerPage, Value);
    // A smaller page size raises the page count and a larger one lowers it; if the current page is
    // now past the last, it is pulled back to the last. The change-page event is broadcast
    // afterwards even when the page number did not change.
    if (const int Pages = NumPages(); Pages < FPage)
        SetPage(Pages);
    BroadcastChEventClass<TChartChangePage>();
}

void TCustomAxisPanel::SetPage(int Value)
{
    // The value is clamped into 1..NumPages, upper bound first, and NumPages is at least 1: 7 with
    // 3 pages becomes 3, and 0 becomes 1.
    const int Pages = NumPages();
    if (Value > Pages)
        Value = Pages;
    if (Value < 1)
        Value = 1;
    // When the clamped value equals the current page, there is no property change, no event and no
    // OnPageChange call.
    if (Value == FPage)
        return;
    SetIntegerProperty(FPage, Value);
    BroadcastChEventClass<TChartChangePage>();
    if (OnPageChange)
        OnPageChange(this);
}

int TCustomAxisPanel::NumPages() const
{
    // Without a positive page size, or with no series, everything fits on one page.
    if (FMaxPointsPerPage < 1 || SeriesCount() == 0)
        return 1;
    // The first series' orientation decides which pair of axes is counted: top and bottom when it
    // has mandatory Y values, left and right otherwise.
    const bool Horiz = Series(0)->YMandatory();
    // For one axis, the largest point count among active series tied to it is divided by the page
    // size and rounded up: 25 points at 10 per page give 2 + 1 = 3 pages.
    auto PagesOf = [&](TChartAxis* Axis) {
        int N = 0;
        for (int i = 0; i < SeriesCount(); ++i)
            if (Series(i)->Active() && Series(i)->AssociatedToAxis(Axis))
                N = std::max(N, Series(i)->Count());
        // An axis with no points still counts as one page, so the result is never below 1.
        if (N <= 0)
            return 1;
        return N / FMaxPointsPerPage + (N % FMaxPointsPerPage != 0 ? 1 : 0);
    };
    if (Horiz)
        return std::max(PagesOf(TopAxis()), PagesOf(BottomAxis()));
    return std::max(PagesOf(LeftAxis()), PagesOf(RightAxis()));
}

void TCustomAxisPanel::PrintPages(int FromPage, int ToPage)
{
    // The page loop runs inside one print job, so every page goes to the same printer P.
    RunPrintJob([&](TPrinter* P) {
        // Zero for either bound means open-ended: ToPage 0 prints up to the last page, and
        // FromPage 0 starts at page 1. Both are captured by reference, so the defaults are filled
        // in inside the job.
        if (ToPage == 0)
            ToPage = NumPages();
        if (FromPage == 0)
            FromPage = 1;
        // The page shown before printing is put back when the job body ends, also when
        // PrintPartial throws.
        const int Saved = FPage;
        const TScopeExit Restore([&] { SetPage(Saved); });
        // The print rectangle is taken once and reused for each page.
        const TRect R = ChartPrintRect();
        for (int Number = FromPage; Number <= ToPage; ++Number) {
            // SetPage broadcasts the change-page event, so each series sees the new page before
            // PrintPartial draws it.
            SetPage(Number);
            PrintPartial(R);
            // A new sheet is started only between pages, never after the last one: printing pages
            // 2 to 4 issues two NewPage calls.
            if (Number < ToPage)
                P->NewPage();
        }
    });
}

// The pointer is not stored; the panel's existing axis receives Assign(Value), and the same holds
// for the three setters below.
void TCustomAxisPanel::SetLeftAxis(TChartAxis* Value) { LeftAxis()->Assign(Value); }
void TCustomAxisPanel::SetRightAxis(TChartAxis* Value) { RightAxis()->Assign(Value); }
void TCustomAxisPanel::SetTopAxis(TChartAxis* Value) { TopAxis()->Assign(Value); }
void TCustomAxisPanel::SetBottomAxis(TChartAxis* Value) { BottomAxis()->Assign(Value); }

TChartSeries* TCustomAxisPanel::SeriesLegend(int ItemIndex, bool OnlyActive) const
{
    // Legend items are counted only over series shown in the legend, and only over active ones
    // when OnlyActive is set. With series B hidden from the legend, ItemIndex 1 picks series C. An
    // index past the last item returns nullptr.
    int Found = 0;
    for (int i = 0; i < SeriesCount(); ++i) {
        TChartSeries* S = Series(i);
        if (!S->ShowInLegend() || (OnlyActive && !S->Active()))
            continue;
        if (Found == ItemIndex)
            return S;
        ++Found;
    }
    return nullptr;
}

std::string TCustomAxisPanel::SeriesTitleLegend(int SeriesIndex, bool OnlyActive) const
{
    TChartSeries* S = SeriesLegend(SeriesIndex, OnlyActive);
    // The result is an empty string when no series matches the index.
    return S != nullptr ? SeriesTitleOrName(S) : std::string();
}

void TCustomAxisPanel::DoOnAfterDraw()
{
    // Each DoOn hook calls its handler only when one is assigned, passing the panel as sender;
    // InternalDraw calls these hooks at fixed points of the pass.
    if (OnAfterDraw)
        OnAfterDraw(this);
}

void TCustomAxisPanel::DoOnBeforeDrawAxes()
{
    if (OnBeforeDrawAxes)
        OnBeforeDrawAxes(this);
}

void TCustomAxisPanel::DoOnBeforeDrawChart()
{
    if (OnBeforeDrawChart)
        OnBeforeDrawChart(this);
}

void TCustomAxisPanel::DoOnBeforeDrawSeries()
{
    if (OnBeforeDrawSeries)
        OnBeforeDrawSeries(this);
}

bool TCustomAxisPanel::DrawBackWallAfter(int Z)
{
    // In 2D there is no back wall to reorder.
    if (!View3D())
        return false;
    // The four corners of the chart rectangle at depth Z are handed to ChCull, and the result is
    // true when that face is not culled. InternalDraw checks depth DepthWidth to flip the series
    // order, and DrawAxes checks depth 0 to hold back the bottom axis.
    return !ChCull(ChartCanvas()->FourPointsFromRect(ChartRect, Z));
}

void TCustomAxisPanel::CalcSize3DWalls()
{
    // In 2D all four depth sizes are zero, so CalcDepthPositions puts every series at Z 0.
    if (!View3D()) {
        SeriesWidth3D = SeriesHeight3D = DepthWidth = DepthHeight = 0;
        return;
    }
    // The 3D percent is taken in thousandths of the chart width and doubled for perspective views:
    // 15 percent on a 600-pixel chart gives 600 * 0.015 = 9 pixels when orthogonal, 18 otherwise.
    double A = FChart3DPercent * 0.001;
    if (!View3DOptions()->Orthogonal())
        A *= 2;
    SeriesWidth3D = static_cast<int>(std::nearbyint(ChartWidth * A));
    // A ratio above 1 divides the width by that ratio, and the height is then the width times the
    // ratio: with ratio 2, a width of 18 becomes 9 and the height 18.
    const double R = View3DOptions()->CalcOrthoRatio();
    if (R > 1)
        SeriesWidth3D = static_cast<int>(std::nearbyint(SeriesWidth3D / R));
    SeriesHeight3D = static_cast<int>(std::nearbyint(SeriesWidth3D * R));
    // With per-series depth, the total depth holds one slot per Z order from 0 to MaxZOrder;
    // otherwise it is a single slot. MaxZOrder 2 gives 3 slots, and MaxZOrder -1 still gives 1.
    const int S = ZOrderPerSeries ? std::max(1, MaxZOrder + 1) : 1;
    DepthHeight = S * SeriesHeight3D;
    DepthWidth = S * SeriesWidth3D;
}

// ------------------------------------------------------------------ the pass

void TCustomAxisPanel::InternalDraw(const TRect& UserRect)
{
    // RepaintOnChange is held false for the pass through a TValueRollback, so property changes
    // made while drawing do not ask for another repaint.
    TValueRollback<bool> Quiet(RepaintOnChange, false);
    TCanvas3D* C = ChartCanvas();
    // The active series are collected once, and every later step of the pass works on this list in
    // SeriesList order.
    std::vector<TChartSeries*> Active;
    for (int i = 0; i < SeriesCount(); ++i)
        if (Series(i)->Active())
            Active.push_back(Series(i));

    InvertedRotation = false;
    if (View3D()) {
        TView3DOptions* O = View3DOptions();
        // Rotation counts as inverted when an orthogonal view leans past 90 degrees or a
        // perspective view is rotated below 180; DrawValuesForward and DrawSeriesForward read this
        // flag.
        InvertedRotation = O->Orthogonal() ? O->OrthoAngle() > 90 : O->Rotation() < 180;
    }
    TRect R = UserRect;
    // Without full rotation, the background, titles and legend are painted before the walls and
    // axes are laid out. With it, they wait until after Projection below.
    const bool FullRotation = C->SupportsFullRotation();
    if (!FullRotation)
        PanelPaint(R);
    BroadcastToolEvent(cteBeforeDraw);
    DoOnBeforeDrawChart();
    for (TChartSeries* S : Active)
        S->DoBeforeDrawChart();
    if (!FullRotation)
        DrawTitlesAndLegend(true);

    // Z orders are counted afresh each pass. With per-series depth, MaxZOrder starts at -1 and
    // CalcZOrder raises it, so two series with ZOrder -1 get 0 and 1 and MaxZOrder ends at 1.
    MaxZOrder = 0;
    const bool PerSeries = ZOrderPerSeries && View3D();
    if (PerSeries) {
        MaxZOrder = -1;
        for (TChartSeries* S : Active)
            S->CalcZOrder();
    }
    // Unless the depth axis is inverted, each series' slot is mirrored as MaxZOrder minus its Z
    // order: with MaxZOrder 1, the series of order 0 lands in slot 1 and vice versa. Without
    // per-series depth, all series share slot 0.
    if (!DepthAxis()->Inverted())
        for (TChartSeries* S : Active)
            S->ComputedZOrder = PerSeries ? MaxZOrder - S->GetZOrder() : 0;

    CalcWallsRect();
    // R keeps the walls rectangle from before the axes shrink ChartRect; the full-rotation branch
    // paints the panel against it.
    R = ChartRect;
    CalcAxisLayout();

    // Every active series gets its depth slot from SeriesWidth3D before the axis margins are
    // computed and the projection is set.
    for (TChartSeries* S : Active)
        S->CalcDepthPositions();
    CalcAxisMargins();

    C->Projection(DepthWidth, PanelBounds, ChartRect);
    if (FullRotation) {
        // ChartRect is swapped to R only while the panel and titles are painted, then restored so
        // the series draw in the laid-out area.
        const TRect Saved = ChartRect;
        FChartRect = R;
        PanelPaint(UserRect);
        DrawTitlesAndLegend(true);
        FChartRect = Saved;
    }
    DrawWalls();
    // The axes are drawn once, either before the series (behind them) or after them.
    if (AxisBehind()) {
        BroadcastToolEvent(cteBeforeDrawAxes);
        DrawAxes();
    }
    BroadcastToolEvent(cteBeforeDrawSeries);
    DoOnBeforeDrawSeries();

    // Series normally go in list order. An inverted depth axis reverses that, and a back wall
    // drawn after reverses it again, so both together give list order.
    bool Backward = DepthAxis()->Inverted();
    if (DrawBackWallAfter(DepthWidth))
        Backward = !Backward;
    if (!Backward) {
        for (TChartSeries* S : Active)
            S->DrawSeries();
    } else {
        for (auto It = Active.rbegin(); It != Active.rend(); ++It)
            (*It)->DrawSeries();
    }
    BroadcastToolEvent(cteAfterDrawSeries);
    if (!AxisBehind()) {
        BroadcastToolEvent(cteBeforeDrawAxes);
        DrawAxes();
    }
    DrawTitlesAndLegend(false);
    if (Zoom()->Active)
        DrawZoomRectangle();
    BroadcastToolEvent(cteAfterDraw);
    // ResetState runs before the after-draw handler, so OnAfterDraw sees the reset canvas.
    C->ResetState();
    DoOnAfterDraw();
}

void TCustomAxisPanel::CalcAxisLayout()
{
    // The first loop sets visibility and ranges for every axis; positions need both, so they are
    // computed in a second loop.
    for (int i = 0; i < AxesList().Count(); ++i) {
        TChartAxis* A = AxesList()[i];
        A->FVisibleInPass = CalcIsAxisVisible(A);
        A->AdjustMaxMin();
    }
    for (int i = 0; i < AxesList().Count(); ++i)
        AxesList()[i]->InternalCalcPositions();
    // Each visible axis carves its space out of the inner rectangle in list order, and the result
    // is intersected with what is left. An empty intersection is ignored, so one axis cannot
    // shrink the plot to nothing. The flag j < 5 is passed for the first five axes in the list.
    TRect Inner = ChartRect;
    for (int j = 0; j < AxesList().Count(); ++j) {
        TChartAxis* A = AxesList()[j];
        if (!A->FVisibleInPass)
            continue;
        TRect T = Inner;
        A->CalcRect(T, j < 5);
        const TRect X{std::max(T.Left, Inner.Left), std::max(T.Top, Inner.Top), std::min(T.Right, Inner.Right),
                      std::min(T.Bottom, Inner.Bottom)};
        if (X.Left < X.Right && X.Top < X.Bottom)
            Inner = X;
    }
    // Positions are computed again because the plot area has changed size.
    FChartRect = Inner;
    ReCalcWidthHeight();
    for (int i = 0; i < AxesList().Count(); ++i)
        AxesList()[i]->InternalCalcPositions();
}

void TCustomAxisPanel::ClipToSeriesArea()
{
    TRect R = ChartRect;
    // The clip is one pixel taller at the bottom and covers the full depth, so points drawn on the
    // bottom edge are kept.
    ++R.Bottom;
    ChartCanvas()->ClipCube(R, 0, DepthWidth);
}

void TCustomAxisPanel::DrawAxes()
{
    if (!AxisVisible())
        return;
    DoOnBeforeDrawAxes();
    // When the back wall at depth 0 is drawn after, the bottom axis is skipped here.
    const bool BottomLater = DrawBackWallAfter(0);
    for (int i = 0; i < AxesList().Count(); ++i) {
        TChartAxis* A = AxesList()[i];
        if (!A->VisibleInPass() || (A == BottomAxis() && BottomLater))
            continue;
        A->Draw(true);
    }
}

void TCustomAxisPanel::CalcAxisMargins()
{
    // For each axis, every active series tied to it reports the pixel margin it needs at each end,
    // and the largest is kept. A margin applies only to an end whose bound is automatic, so a
    // fixed minimum ignores left or bottom needs.
    for (int i = 0; i < AxesList().Count(); ++i) {
        TChartAxis* A = AxesList()[i];
        TRect M{0, 0, 0, 0};
        for (int s = 0; s < SeriesCount(); ++s) {
            TChartSeries* S = Series(s);
            if (!S->Active() || !S->AssociatedToAxis(A))
                continue;
            if (A->Horizontal()) {
                int L = 0, R = 0;
                S->CalcHorizMargins(L, R);
                if (A->AutomaticMinimum())
                    M.Left = std::max(M.Left, L);
                if (A->AutomaticMaximum())
                    M.Right = std::max(M.Right, R);
            } else {
                int T = 0, B = 0;
                S->CalcVerticalMargins(T, B);
                if (A->AutomaticMaximum())
                    M.Top = std::max(M.Top, T);
                if (A->AutomaticMinimum())
                    M.Bottom = std::max(M.Bottom, B);
            }
        }
        // The axis' own offsets are added to the end where its minimum or maximum sits: the
        // minimum is left for horizontal axes and bottom for vertical ones, and inversion swaps
        // the sides. MinimumOffset 5 on an inverted horizontal axis adds 5 to M.Right.
        if (A->Horizontal()) {
            (A->Inverted() ? M.Right : M.Left) += A->MinimumOffset();
            (A->Inverted() ? M.Left : M.Right) += A->MaximumOffset();
        } else {
            (A->Inverted() ? M.Top : M.Bottom) += A->MinimumOffset();
            (A->Inverted() ? M.Bottom : M.Top) += A->MaximumOffset();
        }
        A->AdjustMaxMinRect(M);
    }
}

// ------------------------------------------------------------------ one series in the pass

void TChartSeries::CalcFirstLastVisibleIndex()
{
    // Both indices stay -1 for an empty series; FirstVisibleIndex -1 tells DrawSeries to skip it.
    FirstVisibleIndex = -1;
    LastVisibleIndex = -1;
    if (Count() == 0)
        return;
    const int N = Count() - 1;
    TChartValueList* List = NotMandatoryValueList();
    // Without ordered X values, with range checking off, or with no chart, every point counts as
    // visible.
    if (!CalcVisibleRange || List->Order() == loNone || ParentChart() == nullptr) {
        FirstVisibleIndex = 0;
        LastVisibleIndex = N;
        return;
    }
    TChartAxis* A = YMandatory() ? GetHorizAxis() : GetVertAxis();
    if (A == nullptr) {
        FirstVisibleIndex = 0;
        LastVisibleIndex = N;
        return;
    }
    // The axis values at the plot's minimum and maximum edges form the visible range. The edges
    // are swapped on inverted axes, so Min is always the value at the axis' minimum end.
    const TRect& R = ParentChart()->ChartRect;
    int MinEdge, MaxEdge;
    if (A->Horizontal()) {
        MinEdge = A->Inverted() ? R.Right : R.Left;
        MaxEdge = A->Inverted() ? R.Left : R.Right;
    } else {
        MinEdge = A->Inverted() ? R.Top : R.Bottom;
        MaxEdge = A->Inverted() ? R.Bottom : R.Top;
    }
    const double Min = A->CalcPosPoint(MinEdge);
    const double Max = A->CalcPosPoint(MaxEdge);
    // First is the first value at or above Min. If there is none, the series lies wholly before
    // the range and both indices stay -1.
    for (int i = 0; i <= N; ++i)
        if (List->Value(i) >= Min) {
            FirstVisibleIndex = i;
            break;
        }
    if (FirstVisibleIndex == -1)
        return;
    // If the last value is within range, every point from First on is visible.
    if (List->Last() <= Max) {
        LastVisibleIndex = N;
        return;
    }
    // Otherwise Last is the first value at or past Max, which keeps one outer point. Without
    // IncludeOuterPoint it steps back when that value lies strictly beyond Max: values 0, 10, 20,
    // 30 with Max 15 give index 2, then 1. Last can drop below First, which DrawAllValues treats
    // as nothing to draw.
    LastVisibleIndex = N;
    for (int i = FirstVisibleIndex; i <= N; ++i)
        if (List->Value(i) >= Max) {
            LastVisibleIndex = i;
            break;
        }
    if (!IncludeOuterPoint && List->Value(LastVisibleIndex) > Max)
        --LastVisibleIndex;
}

void TChartSeries::CalcFirstLastPage(int& First, int& Last)
{
    if (Count() == 0) {
        First = Last = -1;
        return;
    }
    // The page size comes from the chart; with no chart or a size of zero, there is one page with
    // every point.
    const int M = ParentChart() != nullptr ? ParentChart()->MaxPointsPerPage() : 0;
    if (M <= 0) {
        First = 0;
        Last = Count() - 1;
        return;
    }
    // Page p starts at M*(p-1). With 25 points and M 10, page 3 gives First 20, and Last 29 is cut
    // to 20 + 5 - 1 = 24. Page 4 would start at 30, past the end, so it falls back to 10 * (2 - 1)
    // = 10, giving 10..19.
    First = M * (ParentChart()->Page() - 1);
    if (First >= Count())
        First = M * std::max(0, Count() / M - 1);
    Last = First + M - 1;
    if (Last >= Count())
        Last = First + Count() % M - 1;
}

bool TChartSeries::DrawValuesForward()
{
    // Values run forward unless their axis is inverted. For series with mandatory Y, an inverted
    // rotation flips this once more, so an inverted horizontal axis seen in inverted rotation
    // draws forward again. Vertical series ignore rotation.
    const bool Inverted = ParentChart() != nullptr && ParentChart()->InvertedRotation;
    if (YMandatory()) {
        const bool Forward = GetHorizAxis() == nullptr || !GetHorizAxis()->Inverted();
        return Inverted ? !Forward : Forward;
    }
    return GetVertAxis() == nullptr || !GetVertAxis()->Inverted();
}

bool TChartSeries::DrawSeriesForward(int ValueIndex)
{
    // ValueIndex is not consulted; only the chart's rotation decides.
    return ParentChart() == nullptr || !ParentChart()->InvertedRotation;
}

void TChartSeries::DrawAllValues()
{
    // An inverted range is skipped. DrawSeries calls this only after checking that
    // FirstVisibleIndex is not -1.
    if (LastVisibleIndex < FirstVisibleIndex)
        return;
    if (DrawValuesForward())
        for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i)
            DrawValue(i);
    else
        for (int i = LastVisibleIndex; i >= FirstVisibleIndex; --i)
            DrawValue(i);
}

void TChartSeries::CalcZOrder()
{
    TCustomAxisPanel* Chart = ParentChart();
    // An automatic Z order (-1) takes the next slot above MaxZOrder in 3D, while an explicit one
    // only raises MaxZOrder. From -1, two automatic series followed by an explicit 3 give slots 0
    // and 1 and MaxZOrder 3.
    if (ZOrder == -1) {
        if (Chart->View3D()) {
            ++Chart->MaxZOrder;
            ComputedZOrder = Chart->MaxZOrder;
        } else {
            ComputedZOrder = 0;
        }
    } else {
        Chart->MaxZOrder = std::max(Chart->MaxZOrder, ZOrder);
    }
}

void TChartSeries::SetZOrder(int Value)
{
    SetIntegerProperty(ZOrder, Value);
    // ComputedZOrder is 0 for an automatic Z order until CalcZOrder assigns a slot in the next
    // pass.
    ComputedZOrder = ZOrder == -1 ? 0 : ZOrder;
}

void TChartSeries::CalcDepthPositions()
{
    const int W = ParentChart()->SeriesWidth3D;
    // The series occupies slot ComputedZOrder, and its depth is its own Depth or one slot width
    // when Depth is -1. Width 9, slot 2 and Depth -1 give StartZ 18, EndZ 27 and MiddleZ 22 by
    // integer division; the marks sit at MiddleZ.
    StartZ = W * ComputedZOrder;
    EndZ = StartZ + (Depth == -1 ? W : Depth);
    MiddleZ = (StartZ + EndZ) / 2;
    Marks()->ZPos = MiddleZ;
}

bool TChartSeries::MoreSameZOrder()
{
    TCustomAxisPanel* Chart = ParentChart();
    // Another active series can share this one's Z order only with per-series depth.
    if (!Chart->ZOrderPerSeries)
        return false;
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartSeries* S = Chart->Series(i);
        if (S != this && S->Active() && S->GetZOrder() == GetZOrder())
            return true;
    }
    return false;
}

// The result is true for the first active series in list order with this Z order; an inactive
// series is never first.
bool TChartSeries::FirstInZOrder()
{
    if (!Active())
        return false;
    TCustomAxisPanel* Chart = ParentChart();
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartSeries* S = Chart->Series(i);
        if (S == this)
            return true;
        if (S->Active() && S->GetZOrder() == GetZOrder())
            return false;
    }
    return true;
}

void TChartSeries::DrawSeries()
{
    TCustomAxisPanel* Chart = ParentChart();
    TCanvas3D* C = Chart->ChartCanvas();
    // Clip reports whether a clip was actually set, so the matching UnClipRectangle is called only
    // then.
    auto Clip = [&]() {
        if (!Chart->CanClip())
            return false;
        Chart->ClipToSeriesArea();
        return true;
    };
    auto DrawOwnMarks = [&](TChartSeries* S) {
        if (S->Count() == 0 || !S->Marks()->Visible())
            return;
        // Marks clip to the series area only when their own Clip option is on and the chart allows
        // clipping.
        const bool Clipped = S->Marks()->Clip() && Clip();
        S->DrawMarks();
        if (Clipped)
            C->UnClipRectangle();
    };

    // In 2D, or when no other active series shares the Z order, the series draws alone: visible
    // range, then values, then marks, between its before and after hooks.
    if (!Chart->View3D() || !MoreSameZOrder()) {
        CalcFirstLastVisibleIndex();
        if (FirstVisibleIndex == -1)
            return;
        DoBeforeDrawValues();
        // Values are clipped only for series drawn against axes, and only when the chart clips
        // points.
        const bool Clipped = UseAxis() && Chart->ClipPoints() && Clip();
        DrawAllValues();
        if (Clipped)
            C->UnClipRectangle();
        DrawOwnMarks(this);
        DoAfterDrawValues();
        return;
    }

    // Series sharing one depth slot are drawn point by point together, by
    // the first of them.
    if (!FirstInZOrder())
        return;
    // Group gathers this series and every later active series with the same Z order that has
    // visible points. The merged range takes the largest first index and the largest last index,
    // so ranges 0..5 and 2..8 give 2..8.
    const int Me = Chart->SeriesList().IndexOf(this);
    std::vector<TChartSeries*> Group;
    int First = -1, Last = -1;
    bool Clipped = false;
    for (int i = Me; i < Chart->SeriesCount(); ++i) {
        TChartSeries* S = Chart->Series(i);
        if (!S->Active() || S->GetZOrder() != GetZOrder())
            continue;
        S->CalcFirstLastVisibleIndex();
        if (S->FirstVisibleIndex == -1)
            continue;
        Group.push_back(S);
        First = std::max(First, S->FirstVisibleIndex);
        Last = std::max(Last, S->LastVisibleIndex);
        S->DoBeforeDrawValues();
        // One clip is set for the whole group, by the first member that reaches this step with
        // clipping on, regardless of UseAxis.
        if (!Clipped && Chart->ClipPoints())
            Clipped = Clip();
    }
    if (First != -1 && Last >= First) {
        const bool Forward = DrawValuesForward();
        // Index i walks the merged range in this series' direction. At each index the group draws
        // in list order, or reversed when rotation is inverted and this series has that index. A
        // member with fewer points than i + 1 is skipped.
        for (int k = 0; k <= Last - First; ++k) {
            const int i = Forward ? First + k : Last - k;
            const bool Reverse = !DrawSeriesForward(i) && i < Count();
            for (int g = 0; g < static_cast<int>(Group.size()); ++g) {
                TChartSeries* S = Group[static_cast<size_t>(Reverse ? Group.size() - 1 - g : g)];
                if (S->Count() > i)
                    S->DrawValue(i);
            }
        }
    }
    if (Clipped)
        C->UnClipRectangle();
    // Marks come after all values of all members, so no later value paints over an earlier
    // member's marks; each member's after hook follows its marks.
    for (TChartSeries* S : Group) {
        DrawOwnMarks(S);
        S->DoAfterDrawValues();
    }
}

// ------------------------------------------------------------------ marks

void TChartSeries::DrawMarks()
{
    TCustomAxisPanel* Chart = ParentChart();
    TCanvas3D* C = Chart->ChartCanvas();
    TSeriesMarks* M = Marks();
    TSeriesMarkPosition Position;
    // A DrawEvery below 1 is treated as 1. With 3, only indices 0, 3, 6 and so on get marks,
    // counted from index 0 and not from the first visible point.
    const int Every = std::max(1, M->DrawEvery());
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
        if (i % Every != 0 || IsNull(i))
            continue;
        const std::string Text = GetMarkText(i);
        if (Text.empty())
            continue;
        TChCustomShape* Item = M->MarkItem(i);
        if (!Item->Visible())
            continue;
        C->AssignFont(Item->Font());
        // When 3D zoom is applied and the canvas cannot draw 3D text, the font is scaled by the
        // zoom percentage, never below 1: size 10 at zoom 150 becomes 15.
        if (Chart->View3D() && !C->Supports3DText() && Chart->View3DOptions()->ZoomText() &&
            Chart->View3DOptions()->Zoom() != 100)
            C->Font->SetSize(std::max(1, static_cast<int>(
                                             std::nearbyint(C->Font->Size() * Chart->View3DOptions()->Zoom() * 0.01))));
        int Lines = 0;
        // The box width is the widest line plus one W, and the height is the line count times the
        // font height. A symbol adds font height minus 4 to the width. A visible pen adds twice
        // its width to both sizes; without one, the height gets 1.
        int W = Chart->MultiLineTextWidth(Text, Lines) + C->TextWidth("W");
        int H = Lines * C->GetFontHeight();
        const bool Symbol = M->SymbolShown();
        if (Symbol)
            W += C->GetFontHeight() - 4;
        C->AssignVisiblePen(Item->Pen());
        int P = 1;
        if (Item->Pen()->Visible()) {
            P = 2 * Item->Pen()->Width();
            W += P;
        }
        H += P;
        Position.BoxWidth = W;
        Position.BoxHeight = H;
        // The arrow has zero length here, with start and end both at the point. The box is centred
        // on the point's X, and its bottom lies one pixel below the point.
        Position.ArrowEnd = {CalcXPos(i), CalcYPos(i)};
        Position.ArrowStart = Position.ArrowEnd;
        Position.BoxTopLeft = {Position.ArrowEnd.X - W / 2, Position.ArrowEnd.Y - H + 1};
        if (Symbol) {
            const int F = C->GetFontHeight();
            // The symbol square, one font height wide, sits 2 pixels in from the box's left edge
            // and 2 below its top.
            const int Left = Position.BoxTopLeft.X + 2, Top = Position.ArrowEnd.Y - H + 3;
            M->Symbol()->ShapeBounds = {Left, Top, Left + F, Top + F};
        }
        DrawMark(i, Text, &Position);
    }
}

void TChartSeries::DrawMark(int ValueIndex, const std::string& Text, TSeriesMarkPosition* Position)
{
    Marks()->InternalDraw(ValueIndex, GetValueColor(ValueIndex), Position, Text);
}

std::string TChartSeries::MarkPercent(int ValueIndex, bool AddTotal)
{
    const double T = MandatoryValueList()->TotalABS();
    // The percent is the absolute value over the total of absolute values, so -25 of a total of
    // 100 shows 25; a zero total shows 100.
    const double Percent = T != 0 ? std::fabs(GetMarkValue(ValueIndex)) * 100 / T : 100;
    std::string Text = FormatFloat(PercentFormat(), Percent);
    if (AddTotal) {
        // With AddTotal, the percentage is formatted together with the total, using the multi-line
        // message when marks are multi-line.
        const std::string Fmt = Marks()->MultiLine() ? ChMsg_DefaultPercentOf2 : ChMsg_DefaultPercentOf;
        Text = Format(Fmt.c_str(), Text.c_str(), FormatFloat(ValueFormat(), T).c_str());
    }
    return Text;
}

std::string TChartSeries::GetMarkText(int ValueIndex)
{
    // Parts of a composite mark are joined by the line separator when marks are multi-line, else
    // by a space.
    const std::string Sep = Marks()->MultiLine() ? std::string(1, ChLineSeparator) : std::string(" ");
    const std::string V = FormatFloat(ValueFormat(), GetMarkValue(ValueIndex));
    std::string L = XLabel(ValueIndex);
    // A point without a label uses its value text as the label.
    if (L.empty())
        L = V;
    auto XText = [&]() {
        const double X = NotMandatoryValueList()->Value(ValueIndex);
        return GetHorizAxis() != nullptr ? GetHorizAxis()->LabelValue(X) : FormatFloat(ValueFormat(), X);
    };
    std::string Text;
    switch (Marks()->Style()) {
    case smsValue: Text = V; break;
    case smsPercent: Text = MarkPercent(ValueIndex, false); break;
    case smsLabel: Text = L; break;
    case smsLabelPercent: Text = L + Sep + MarkPercent(ValueIndex, false); break;
    case smsLabelValue: Text = L + Sep + V; break;
    case smsLegend:
        Text = ParentChart() != nullptr ? ParentChart()->FormattedValueLegend(this, ValueIndex) : std::string();
        // A single-line legend mark turns column separators into spaces.
        if (!Marks()->MultiLine())
            std::replace(Text.begin(), Text.end(), ChColumnSeparator, ' ');
        break;
    case smsPercentTotal: Text = MarkPercent(ValueIndex, true); break;
    case smsLabelPercentTotal: Text = L + Sep + MarkPercent(ValueIndex, true); break;
    case smsXValue: Text = XText(); break;
    case smsXY: Text = XText() + Sep + V; break;
    }
    // OnGetMarkText may rewrite the text; an empty result makes DrawMarks skip the mark.
    if (OnGetMarkText)
        OnGetMarkText(this, ValueIndex, Text);
    return Text;
}

// ------------------------------------------------------------------ legend items

std::string TChartSeries::LegendString(int LegendIndex, TLegendTextStyle TextStyle)
{
    // The legend position is mapped to a value index first, and every style reads that point.
    const int i = LegendToValueIndex(LegendIndex);
    const std::string Label = XLabel(i);
    if (TextStyle == ltsPlain)
        return Label;
    const double Value = GetMarkValue(i);
    const std::string Sep(1, ChColumnSeparator);
    const std::string V = MandatoryValueList()->DateTime() ? FormatDateTime(DateTimeDefaultFormat(Value), Value)
                                                           : FormatFloat(ValueFormat(), Value);
    const double T = MandatoryValueList()->TotalABS();
    // Unlike MarkPercent, the value keeps its sign here: -25 of an absolute total of 100 shows
    // -25; a zero total gives 100.
    const std::string P = FormatFloat(PercentFormat(), T != 0 ? Value * 100 / T : 100);
    auto X = [&]() {
        const double XV = XValues()->Value(i);
        return GetHorizAxis() != nullptr ? GetHorizAxis()->LabelValue(XV) : FormatFloat(ValueFormat(), XV);
    };
    switch (TextStyle) {
    // Styles that include the label fall back to the bare number when the label is empty;
    // otherwise the parts are joined by the column separator.
    case ltsLeftValue: return Label.empty() ? V : V + Sep + Label;
    case ltsRightValue: return Label.empty() ? V : Label + Sep + V;
    case ltsLeftPercent: return Label.empty() ? P : P + Sep + Label;
    case ltsRightPercent: return Label.empty() ? P : Label + Sep + P;
    case ltsXValue: return X();
    case ltsValue: return V;
    case ltsPercent: return P;
    case ltsXAndValue: return X() + Sep + V;
    case ltsXAndPercent: return X() + Sep + P;
    default: return Label;
    }
}

void TChartSeries::DrawLegend(int ValueIndex, const TRect& Rect)
{
    // Index -1 draws the series' own entry, which is skipped for series coloured point by point.
    if (ValueIndex == -1 && ColorEachPoint())
        return;
    TCustomAxisPanel* Chart = ParentChart();
    TValueRollback<bool> Quiet(Chart->RepaintOnChange, false);
    TCanvas3D* C = Chart->ChartCanvas();
    const TColor Color = ValueIndex == -1 ? GetSeriesColor() : LegendItemColor(ValueIndex);
    C->Brush->SetColor(Color);
    // The brush colour is set before this check; clNone means no symbol is drawn.
    if (Color == clNone)
        return;
    TColor Back = Chart->LegendColor;
    TBrushStyle Style = Brush()->Style();
    C->AssignVisiblePen(Pen());
    // PrepareLegendCanvas may change the background and brush style for this entry; the chart's
    // LegendPen, when set, replaces the series pen.
    PrepareLegendCanvas(ValueIndex, Back, Style);
    if (Chart->LegendPen != nullptr)
        C->AssignVisiblePen(Chart->LegendPen);
    // clSeriesDefault falls back to the legend colour, then to the chart colour.
    if (Back == clSeriesDefault) {
        Back = Chart->LegendColor;
        if (Back == clSeriesDefault)
            Back = Chart->Color();
    }
    // The series' own brush takes the symbol's style for the symbol only.
    const TBrushStyle OldStyle = Brush()->Style();
    const bool ChangeStyle = Style != OldStyle;
    if (ChangeStyle)
        Brush()->SetStyle(Style);
    // The series' brush style is put back when the method returns, after the shape has been drawn.
    TScopeExit RestoreStyle([&] {
        if (ChangeStyle)
            Brush()->SetStyle(OldStyle);
    });
    Chart->SetBrushCanvas(C->Brush->Color(), Brush(), Back);
    DrawLegendShape(ValueIndex, Rect);
}

void TChartSeries::DrawLegendShape(int ValueIndex, const TRect& Rect)
{
    TCanvas3D* C = ParentChart()->ChartCanvas();
    C->Rectangle(Rect);
    // A symbol filled in the legend's own colour gets a second, hollow outline, drawn in white
    // when the fill is black; the pen colour is restored afterwards.
    if (C->Brush->Color() == ParentChart()->LegendColor) {
        const TColor OldPen = C->Pen->Color();
        if (C->Brush->Color() == clBlack)
            C->Pen->SetColor(clWhite);
        C->Brush->SetStyle(bsClear);
        C->Rectangle(Rect);
        C->Pen->SetColor(OldPen);
    }
}

// ------------------------------------------------------------------ the mouse over a series

bool TChartSeries::CheckMouse(int X, int Y)
{
    // With the default cursor and no enter or leave handler, the series ignores the mouse.
    if (Cursor == crDefault && !OnMouseEnter && !OnMouseLeave)
        return false;
    // Clicked returning -1 means the point is over no value. OnMouseLeave then fires once, on the
    // change from inside to outside.
    if (Clicked(X, Y) == -1) {
        if (FMouseInside) {
            FMouseInside = false;
            if (OnMouseLeave)
                OnMouseLeave(this);
        }
        return false;
    }
    // Over a value, the series' cursor is set on the parent at every call, while OnMouseEnter
    // fires only on entering.
    if (Cursor != crDefault && FParent != nullptr)
        FParent->SetCursor(Cursor);
    if (!FMouseInside) {
        FMouseInside = true;
        if (OnMouseEnter)
            OnMouseEnter(this);
    }
    return true;
}
