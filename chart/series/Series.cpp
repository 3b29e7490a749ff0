#include "chart/series/Series.h"
#include "chart/series/ChColumnScan.h"

#include "chart/engine/ChConst.h"
#include "chart/engine/ChMarks.h"
#include "chart/engine/ChProcs.h"
#include "chart/engine/ChAxisPanel.h"

#include <algorithm>
#include <climits>

TFastLineSeries::TFastLineSeries(TComponent* AOwner) : TCustomLineSeries(AOwner)
{
    // A sweep leaving the axis on the right still draws its last segment;
    // an attached function puts its result at both ends.
    IncludeOuterPoint = true;
    FunctionCentrePoint = false;
}

void TFastLineSeries::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TFastLineSeries*>(Source)) {
        TFastLineSeriesFields::operator=(*S);
        // The recolourable pen is always at hand here, so the copy can use it too.
        SetFastPen(S->FFastPen);
    }
    TCustomLineSeries::Assign(Source);
}

void TFastLineSeries::SetPen(TChartPen* Value)
{
    TCustomLineSeries::SetPen(Value);
    SetSeriesColor(LinePen()->Color());
}

void TFastLineSeries::SetSeriesColor(TColor Value)
{
    TCustomLineSeries::SetSeriesColor(Value);
    LinePen()->SetColor(Value);
}

void TFastLineSeries::SetFastPen(bool Value)
{
    if (ChSetDCPenColor != nullptr)
        FFastPen = Value;
}

// ------------------------------------------------------------------ positions and pens

void TFastLineSeries::CalcPosition(int ValueIndex, int& X, int& Y)
{
    X = GetHorizAxis()->HorizPosValue(XValues()->Value(ValueIndex));
    Y = GetVertAxis()->VertPosValue(YValues()->Value(ValueIndex));
}

void TFastLineSeries::DoMove(int X, int Y)
{
    TCanvas3D* C = ParentChart()->ChartCanvas();
    if (ParentChart()->View3D())
        C->MoveTo3D(X, Y, MiddleZ);
    else
        C->MoveTo(X, Y);
}

void TFastLineSeries::LineToPoint(int X, int Y)
{
    TCanvas3D* C = ParentChart()->ChartCanvas();
    if (ParentChart()->View3D())
        C->LineTo3D(X, Y, MiddleZ);
    else
        C->LineTo(X, Y);
}

void TFastLineSeries::PrepareCanvas()
{
    TCanvas3D* C = ParentChart()->ChartCanvas();
    C->AssignVisiblePen(LinePen());
    ParentChart()->CheckPenWidth(C->Pen);
    C->Brush->SetStyle(bsClear);
    C->SetBackMode(cbmTransparent);
}

void TFastLineSeries::SelectIncrementalPen()
{
    TCanvas3D* C = ParentChart()->ChartCanvas();
    if (!FFastPen) {
        C->AssignVisiblePen(LinePen());
        return;
    }
    TCanvas* DC = C->Handle();
    TPen* P = DC->Pen();
    P->SetStyle(psSolid);
    P->SetWidth(1);
    P->SetMode(pmCopy);
    ChSetDCPenColor(DC, LinePen()->Color());
}

bool TFastLineSeries::SegmentInsideChart(const TPoint& A, const TPoint& B) const
{
    // The pixels a full pass lets series draw on (inside the chart
    // rectangle's edges), less what a wide pen adds around the line.
    const TRect& R = ParentChart()->ChartRect;
    const int Half = FFastPen ? 0 : LinePen()->Width() / 2;
    const auto Inside = [&](const TPoint& P) {
        return P.X > R.Left + Half && P.X < R.Right - Half && P.Y > R.Top + Half && P.Y < R.Bottom - Half;
    };
    return Inside(A) && Inside(B);
}

// ------------------------------------------------------------------ drawing

void TFastLineSeries::NotifyNewValue(TChartSeries* Sender, int ValueIndex)
{
    if (FAutoRepaint) {
        TCustomLineSeries::NotifyNewValue(Sender, ValueIndex);
        return;
    }
    // Without a chart the point is only stored; a hidden series shows nothing.
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart == nullptr || GetHorizAxis() == nullptr || GetVertAxis() == nullptr || !Active())
        return;
    CalcPosition(ValueIndex > 0 ? ValueIndex - 1 : 0, FLastPoint.X, FLastPoint.Y);
    TPoint New;
    CalcPosition(ValueIndex, New.X, New.Y);
    if (FLastPoint.X == New.X && (!FDrawAllPoints || FLastPoint.Y == New.Y))
        return;

    TCanvas3D* C = Chart->ChartCanvas();
    SelectIncrementalPen();
    // A value beyond the axes must not draw over labels and panel: such a
    // segment is clipped as the next full pass will clip it.
    bool Clipped = false;
    if (!SegmentInsideChart(FLastPoint, New)) {
        Chart->ClipToSeriesArea();
        Clipped = true;
    }
    const TPoint From = FLastPoint;
    DoMove(FLastPoint.X, FLastPoint.Y);
    DrawValueTo(ValueIndex, New.X, New.Y);
    if (Clipped)
        C->UnClipRectangle();
    if (!Chart->AxisBehind()) {
        // The axes stand in front of the series: a pass draws their grid
        // and lines over the segment, and so must the segment's drawing.
        // Its pixels lie within its ends (and a stair's corner) and what a
        // wide pen adds around them.
        const TPoint A = C->Calculate3DPosition(From, MiddleZ), B = C->Calculate3DPosition(New, MiddleZ);
        const int Extra = FFastPen ? 0 : LinePen()->Width() / 2 + 1;
        TRect Touched{std::min(A.X, B.X) - Extra, std::min(A.Y, B.Y) - Extra, std::max(A.X, B.X) + Extra + 1,
                      std::max(A.Y, B.Y) + Extra + 1};
        if (Clipped && !Chart->View3D()) {   // and within the series area
            const TRect& R = Chart->ChartRect;
            IntersectRect(Touched, Touched, TRect{R.Left, R.Top, R.Right + 1, R.Bottom + 1});
        }
        Chart->DrawAxisLinesOver(Touched);
    }
}

void TFastLineSeries::DrawValue(int ValueIndex)
{
    int X, Y;
    CalcPosition(ValueIndex, X, Y);
    if (X == FLastPoint.X && (!FDrawAllPoints || Y == FLastPoint.Y))
        return;
    DrawValueTo(ValueIndex, X, Y);
}

void TFastLineSeries::DrawValueTo(int ValueIndex, int X, int Y)
{
    if (MovesTo(ValueIndex))
        DoMove(X, Y);
    else {
        if (FStairs) {
            if (FInvertedStairs)
                LineToPoint(FLastPoint.X, Y);
            else
                LineToPoint(X, FLastPoint.Y);
        }
        LineToPoint(X, Y);
    }
    FLastPoint = {X, Y};
}

bool TFastLineSeries::CanDrawColumnRuns()
{
    TCustomAxisPanel* Chart = ParentChart();
    TCanvas3D* C = Chart->ChartCanvas();
    if (C->DrawEveryPoint || C->Metafiling || Chart->View3D() || FStairs || LastVisibleIndex - FirstVisibleIndex < 2)
        return false;
    // Without a colour every point is null: each moves the pen alone.
    if (!FIgnoreNulls && !HasValueColors() && SeriesColor() == clNone)
        return false;
    return ChThinSolidPen(C->Pen);
}

void TFastLineSeries::DrawAllValues()
{
    PrepareCanvas();
    const int First = FirstVisibleIndex;
    CalcPosition(First > 0 ? First - 1 : First, FLastPoint.X, FLastPoint.Y);
    DoMove(FLastPoint.X, FLastPoint.Y);
    if (!CanDrawColumnRuns()) {
        if (First > 0)
            DrawValue(First);
        for (int i = First + 1; i <= LastVisibleIndex; ++i)
            DrawValue(i);
        return;
    }
    // The segments that run down one column paint one unbroken span of its
    // rows: drawn as one line when the path leaves the column.
    TCanvas3D* C = ParentChart()->ChartCanvas();
    FLineBatch.Begin(C);
    int Lo = INT_MAX, Hi = INT_MIN;
    const auto Flush = [&] {
        if (Lo > Hi)
            return;
        FLineBatch.MoveTo(FLastPoint.X, Lo);
        FLineBatch.LineTo(FLastPoint.X, Hi + 1);
        FLineBatch.MoveTo(FLastPoint.X, FLastPoint.Y);
        Lo = INT_MAX;
        Hi = INT_MIN;
    };
    // A null point moves the pen where another would draw: the run of its
    // column so far is drawn first. Only a series with colours of its points
    // has any (the series colour itself is not clNone here).
    const bool Nulls = !FIgnoreNulls && HasValueColors();
    const auto Step = [&](int Index, int X, int Y) {
        const bool Draws = X != FLastPoint.X || (FDrawAllPoints && Y != FLastPoint.Y);
        if (!Draws)
            return;
        if (Nulls && MovesTo(Index)) {
            Flush();
            FLineBatch.MoveTo(X, Y);
            FLastPoint = {X, Y};
        } else if (X != FLastPoint.X) {
            Flush();
            FLineBatch.LineTo(X, Y);
            FLastPoint = {X, Y};
        } else {
            int A, B;
            ChColumnSegmentRows(FLastPoint.Y, Y, A, B);
            Lo = std::min(Lo, A);
            Hi = std::max(Hi, B);
            FLastPoint.Y = Y;
        }
    };
    FLineBatch.MoveTo(FLastPoint.X, FLastPoint.Y);
    const double* const Xs = XValues()->Values().data();
    const double* const Ys = YValues()->Values().data();
    TChartAxis* const Horiz = GetHorizAxis();
    TChartAxis* const Vert = GetVertAxis();
    // The points that go on down the column of the point before, one by one;
    // then, with ascending X values, a column at a time.
    int From = First > 0 ? First : First + 1;
    const bool Scan = !Nulls && ChCanScanColumns(Horiz, Vert, Xs, From, LastVisibleIndex);
    for (; From <= LastVisibleIndex; ++From) {
        const int X = Horiz->HorizPosValue(Xs[From]);
        if (X != FLastPoint.X)
            break;
        Step(From, X, Vert->VertPosValue(Ys[From]));
    }
    const auto Column = [&](int X, int, int, int YFirst, int YLast, int RunLo, int RunHi) {
        Flush();
        FLineBatch.LineTo(X, YFirst);
        FLastPoint = {X, YFirst};
        if (FDrawAllPoints) {
            Lo = RunLo;
            Hi = RunHi;
            FLastPoint.Y = YLast;
        }
    };
    if (Scan && From <= LastVisibleIndex)
        ChScanColumns(Horiz, Vert, Xs, Ys, From, LastVisibleIndex, FPixels, Column);
    else if (From <= LastVisibleIndex) {
        const int Count = LastVisibleIndex - From + 1;
        FPixels.resize(static_cast<size_t>(2 * Count));
        int* const PX = FPixels.data();
        int* const PY = PX + Count;
        Horiz->PosValues(true, Xs + From, Count, PX);
        Vert->PosValues(false, Ys + From, Count, PY);
        for (int k = 0; k < Count; ++k)
            Step(From + k, PX[k], PY[k]);
    }
    Flush();
    FLineBatch.End();
}

void TFastLineSeries::DrawMark(int ValueIndex, const std::string& Text, TSeriesMarkPosition* Position)
{
    Marks()->ApplyArrowLength(Position);
    TCustomLineSeries::DrawMark(ValueIndex, Text, Position);
}

void TFastLineSeries::CalcHorizMargins(int& LeftMargin, int& RightMargin)
{
    TCustomLineSeries::CalcHorizMargins(LeftMargin, RightMargin);
    const int W = LinePen()->Width();
    LeftMargin += W - (W - 2) / 2;
    RightMargin += W - (W - 2) / 2;
}

void TFastLineSeries::CalcVerticalMargins(int& TopMargin, int& BottomMargin)
{
    TCustomLineSeries::CalcVerticalMargins(TopMargin, BottomMargin);
    const int W = LinePen()->Width();
    TopMargin += W - (W - 2) / 2;
    BottomMargin += W - (W - 2) / 2;
}

void TFastLineSeries::PrepareLegendCanvas(int ValueIndex, TColor& BackColor, TBrushStyle& BrushStyle)
{
    PrepareCanvas();
}

void TFastLineSeries::DrawLegendShape(int ValueIndex, const TRect& Rect)
{
    ParentChart()->ChartCanvas()->DoHorizLine(Rect.Left, Rect.Right, (Rect.Top + Rect.Bottom) / 2);
}

int TFastLineSeries::Clicked(int X, int Y)
{
    if (FirstVisibleIndex < 0 || LastVisibleIndex < 0)
        return -1;
    if (ParentChart() != nullptr)
        ParentChart()->ChartCanvas()->Calculate2DPosition(X, Y, MiddleZ);
    const TPoint P{X, Y};
    int QX = 0, QY = 0;
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
        const int PX = CalcXPos(i);
        const int PY = CalcYPos(i);
        if (PX == X && PY == Y)
            return i;
        if (i > FirstVisibleIndex && PointInLine(P, PX, PY, QX, QY))
            return i - 1;
        QX = PX;
        QY = PY;
    }
    return -1;
}

// ------------------------------------------------------------------ gallery

void TFastLineSeries::CreateSubGallery(const TChartSubGalleryProc& AddSubChart)
{
    TCustomLineSeries::CreateSubGallery(AddSubChart);
    AddSubChart(ChMsg_Marks);
    AddSubChart(ChMsg_Dotted);
    AddSubChart(ChMsg_Stairs);
}

void TFastLineSeries::SetSubGallery(int Index)
{
    switch (Index) {
    case 1:
        Marks()->SetVisible(true);
        break;
    case 2:
        LinePen()->SetSmallDots(true);
        break;
    case 3:
        SetStairs(true);
        break;
    default:
        break;
    }
}
