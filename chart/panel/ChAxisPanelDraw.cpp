// The chart's drawing pass: background, titles and legend, walls, axes,
// series and marks, and the settings and paging it follows.
#include "chart/engine/ChAxisPanel.h"

#include "chart/axes/ChAxesList.h"
#include "chart/axes/ChDepthAxis.h"
#include "chart/engine/ChMarks.h"
#include "chart/tools/ChCustomTool.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cmath>

// ------------------------------------------------------------------ panel settings

void TCustomAxisPanel::ReCalcWidthHeight()
{
    FChartWidth = FChartRect.Right - FChartRect.Left;
    FChartHeight = FChartRect.Bottom - FChartRect.Top;
    // The width and height are plain differences, so an empty rectangle gives 0.
    RectCenter(FChartRect, FChartXCenter, FChartYCenter);
}

void TCustomAxisPanel::Set3DPercent(int Value)
{
    // Only values from 1 to 100 are accepted. Anything else throws with that range in the message.
    if (Value < 1 || Value > 100)
        throw Exception(Format(ChMsg_3dPercent.c_str(), 1, 100));
    SetIntegerProperty(FChart3DPercent, Value);
}

void TCustomAxisPanel::SetMaxPointsPerPage(int Value)
{
    // 0 turns paging off, since NumPages then returns 1.
    if (Value < 0)
        throw ChartException(ChMsg_MaxPointsPerPage);
    SetIntegerProperty(FMaxPointsPerPage, Value);
    // The current page is pulled back when it lies past the new page count. The page-change event
    // is sent even if nothing changed.
    if (const int Pages = NumPages(); Pages < FPage)
        SetPage(Pages);
    BroadcastChEventClass<TChartChangePage>();
}

void TCustomAxisPanel::SetPage(int Value)
{
    const int Pages = NumPages();
    // The page is clamped to 1..NumPages. A value that ends up unchanged sends no event and calls
    // no handler.
    if (Value > Pages)
        Value = Pages;
    if (Value < 1)
        Value = 1;
    if (Value == FPage)
        return;
    SetIntegerProperty(FPage, Value);
    BroadcastChEventClass<TChartChangePage>();
    if (OnPageChange)
        OnPageChange(this);
}

int TCustomAxisPanel::NumPages() const
{
    if (FMaxPointsPerPage < 1 || SeriesCount() == 0)
        return 1;
    // The first series, active or not, decides whether the horizontal or the vertical axes are
    // paged.
    const bool Horiz = Series(0)->YMandatory();
    auto PagesOf = [&](TChartAxis* Axis) {
        int N = 0;
        for (int i = 0; i < SeriesCount(); ++i)
            if (Series(i)->Active() && Series(i)->AssociatedToAxis(Axis))
                N = std::max(N, Series(i)->Count());
        if (N <= 0)
            return 1;
        // This is ceiling division. For example, 25 points at 10 per page gives 2 + 1 = 3 pages.
        return N / FMaxPointsPerPage + (N % FMaxPointsPerPage != 0 ? 1 : 0);
    };
    if (Horiz)
        return std::max(PagesOf(TopAxis()), PagesOf(BottomAxis()));
    return std::max(PagesOf(LeftAxis()), PagesOf(RightAxis()));
}

void TCustomAxisPanel::PrintPages(int FromPage, int ToPage)
{
    RunPrintJob([&](TPrinter* P) {
        // 0 means up to the last page, or from the first page.
        if (ToPage == 0)
            ToPage = NumPages();
        if (FromPage == 0)
            FromPage = 1;
        const int Saved = FPage;
        // The page shown before printing is restored even if printing throws.
        const TScopeExit Restore([&] { SetPage(Saved); });
        const TRect R = ChartPrintRect();
        for (int Number = FromPage; Number <= ToPage; ++Number) {
            SetPage(Number);
            PrintPartial(R);
            // A new sheet is started between pages, never after the last one.
            if (Number < ToPage)
                P->NewPage();
        }
    });
}

void TCustomAxisPanel::SetLeftAxis(TChartAxis* Value) { LeftAxis()->Assign(Value); }

void TCustomAxisPanel::SetRightAxis(TChartAxis* Value) { RightAxis()->Assign(Value); }

void TCustomAxisPanel::SetTopAxis(TChartAxis* Value) { TopAxis()->Assign(Value); }

void TCustomAxisPanel::SetBottomAxis(TChartAxis* Value) { BottomAxis()->Assign(Value); }

TChartSeries* TCustomAxisPanel::SeriesLegend(int ItemIndex, bool OnlyActive) const
{
    int Found = 0;
    for (int i = 0; i < SeriesCount(); ++i) {
        TChartSeries* S = Series(i);
        // ItemIndex counts only series shown in the legend, and only active ones when OnlyActive
        // is set. Null is returned past the end.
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
    return S != nullptr ? SeriesTitleOrName(S) : std::string();
}

void TCustomAxisPanel::DoOnAfterDraw()
{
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
    // This is always false in 2D. In 3D it is true when the chart rectangle at depth Z is not
    // culled.
    if (!View3D())
        return false;
    return !ChCull(ChartCanvas()->FourPointsFromRect(ChartRect, Z));
}

void TCustomAxisPanel::CalcSize3DWalls()
{
    if (!View3D()) {
        SeriesWidth3D = SeriesHeight3D = DepthWidth = DepthHeight = 0;
        return;
    }
    // For example, a percent of 15 and a width of 500 give 7.5, rounded to 8, when orthogonal. It
    // is doubled to 15 otherwise.
    double A = FChart3DPercent * 0.001;
    if (!View3DOptions()->Orthogonal())
        A *= 2;
    SeriesWidth3D = static_cast<int>(std::nearbyint(ChartWidth * A));
    const double R = View3DOptions()->CalcOrthoRatio();
    // A ratio above 1 shrinks the width first, so the height, which is the width times the ratio,
    // stays near the unshrunk width.
    if (R > 1)
        SeriesWidth3D = static_cast<int>(std::nearbyint(SeriesWidth3D / R));
    SeriesHeight3D = static_cast<int>(std::nearbyint(SeriesWidth3D * R));
    // With a z order per series, the depth covers MaxZOrder + 1 series, never fewer than 1.
    const int S = ZOrderPerSeries ? std::max(1, MaxZOrder + 1) : 1;
    DepthHeight = S * SeriesHeight3D;
    DepthWidth = S * SeriesWidth3D;
}

// ------------------------------------------------------------------ the pass

void TCustomAxisPanel::InternalDraw(const TRect& UserRect)
{
    // Repainting on change stays off for the whole pass and is restored on exit.
    TValueRollback<bool> Quiet(RepaintOnChange, false);
    TCanvas3D* C = ChartCanvas();
    // The active series are collected once, so the whole pass uses the same set.
    std::vector<TChartSeries*> Active;
    for (int i = 0; i < SeriesCount(); ++i)
        if (Series(i)->Active())
            Active.push_back(Series(i));

    InvertedRotation = false;
    if (View3D()) {
        TView3DOptions* O = View3DOptions();
        InvertedRotation = O->Orthogonal() ? O->OrthoAngle() > 90 : O->Rotation() < 180;
    }
    TRect R = UserRect;
    // When the canvas rotates fully, the panel and the titles wait until after the projection is
    // set.
    const bool FullRotation = C->SupportsFullRotation();
    if (!FullRotation)
        PanelPaint(R);
    BroadcastToolEvent(cteBeforeDraw);
    DoOnBeforeDrawChart();
    for (TChartSeries* S : Active)
        S->DoBeforeDrawChart();
    if (!FullRotation)
        DrawTitlesAndLegend(true);

    MaxZOrder = 0;
    const bool PerSeries = ZOrderPerSeries && View3D();
    if (PerSeries) {
        // MaxZOrder starts at -1 before the series compute their z orders.
        MaxZOrder = -1;
        for (TChartSeries* S : Active)
            S->CalcZOrder();
    }
    // ComputedZOrder is rewritten only when the depth axis is not inverted. Then it is the series'
    // distance from the largest z order, or 0 without per-series depth.
    if (!DepthAxis()->Inverted())
        for (TChartSeries* S : Active)
            S->ComputedZOrder = PerSeries ? MaxZOrder - S->GetZOrder() : 0;

    CalcWallsRect();
    // R keeps the walls' rectangle before CalcAxisLayout shrinks ChartRect. The full-rotation
    // paint below uses it.
    R = ChartRect;
    CalcAxisLayout();

    for (TChartSeries* S : Active)
        S->CalcDepthPositions();
    CalcAxisMargins();

    C->Projection(DepthWidth, PanelBounds, ChartRect);
    if (FullRotation) {
        const TRect Saved = ChartRect;
        FChartRect = R;
        PanelPaint(UserRect);
        DrawTitlesAndLegend(true);
        FChartRect = Saved;
    }
    DrawWalls();
    // Axes behind the series are drawn before them, otherwise after them.
    if (AxisBehind()) {
        BroadcastToolEvent(cteBeforeDrawAxes);
        DrawAxes();
    }
    BroadcastToolEvent(cteBeforeDrawSeries);
    DoOnBeforeDrawSeries();

    // The series are drawn back to front. The order reverses when the depth axis is inverted or
    // the back wall is drawn after, and both together cancel out.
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
    C->ResetState();
    DoOnAfterDraw();
}

void TCustomAxisPanel::CalcAxisLayout()
{
    for (int i = 0; i < AxesList().Count(); ++i) {
        TChartAxis* A = AxesList()[i];
        // All visibilities and ranges are settled before any positions are computed.
        A->FVisibleInPass = CalcIsAxisVisible(A);
        A->AdjustMaxMin();
    }
    for (int i = 0; i < AxesList().Count(); ++i)
        AxesList()[i]->InternalCalcPositions();
    TRect Inner = ChartRect;
    // Each visible axis trims the inner rectangle in list order. A cut that would leave the
    // rectangle empty is ignored. The second argument of CalcRect is true for the first five
    // entries.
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
    FChartRect = Inner;
    ReCalcWidthHeight();
    // Positions are computed again because ChartRect has now shrunk.
    for (int i = 0; i < AxesList().Count(); ++i)
        AxesList()[i]->InternalCalcPositions();
}

void TCustomAxisPanel::ClipToSeriesArea()
{
    TRect R = ChartRect;
    // The clip reaches one pixel below ChartRect and spans the depth from 0 to DepthWidth.
    ++R.Bottom;
    ChartCanvas()->ClipCube(R, 0, DepthWidth);
}

void TCustomAxisPanel::DrawAxisLinesOver(const TRect& R)
{
    // This applies only when the axes are drawn over the series. The clip is removed on every
    // exit.
    if (AxisBehind() || !AxisVisible() || R.Left >= R.Right || R.Top >= R.Bottom)
        return;
    TCanvas3D* C = ChartCanvas();
    C->ClipRectangle(R);
    const TScopeExit UnClip([C] { C->UnClipRectangle(); });
    const bool BottomLater = DrawBackWallAfter(0);
    for (int i = 0; i < AxesList().Count(); ++i)
        if (DrawnInAxesPass(AxesList()[i], BottomLater))
            AxesList()[i]->DrawTicksGridAndLine();
}

bool TCustomAxisPanel::DrawnInAxesPass(TChartAxis* A, bool BottomLater) const
{
    // The bottom axis is left out when the back wall is drawn after at depth 0.
    return A->VisibleInPass() && !(A == BottomAxis() && BottomLater);
}

void TCustomAxisPanel::DrawAxes()
{
    if (!AxisVisible())
        return;
    DoOnBeforeDrawAxes();
    const bool BottomLater = DrawBackWallAfter(0);
    for (int i = 0; i < AxesList().Count(); ++i)
        if (DrawnInAxesPass(AxesList()[i], BottomLater))
            AxesList()[i]->Draw(true);
}

void TCustomAxisPanel::CalcAxisMargins()
{
    for (int i = 0; i < AxesList().Count(); ++i) {
        TChartAxis* A = AxesList()[i];
        TRect M{0, 0, 0, 0};
        // Each side takes the largest margin among active series bound to the axis, and only on a
        // side whose end is automatic. On a vertical axis, top is the maximum and bottom the
        // minimum.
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
        // The offsets go to the minimum and maximum sides: left and right horizontally, bottom and
        // top vertically. The sides swap when the axis is inverted.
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
