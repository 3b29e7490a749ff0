// The line-and-area series base: settings, stacking, margins, marks, hit
// test and legend symbol. Its drawing is in SeriesCustomDraw.cpp.
#include "chart/series/SeriesCustom.h"

#include "chart/engine/ChMarks.h"
#include "chart/engine/ChAxis.h"
#include "chart/engine/ChAxisPanel.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// The identifiers of TCustomSeriesStack in the enum's order, so position 2 names cssStack; the map
// is built on the first call and shared after it.
const TIdentMap& CustomSeriesStackIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"cssNone", "cssOverlap", "cssStack", "cssStack100"});
    return Map;
}

// ------------------------------------------------------------------ life

TCustomSeries::TCustomSeries(TComponent* AOwner) : TCustomLineSeries(AOwner)
{
    IncludeOuterPoint = true;
    // Every owned outline, shadow, brush and gradient reports its changes through this callback,
    // so editing any of them reaches CanvasChanged of this series.
    const auto Changed = [this](TObject* Sender) { CanvasChanged(Sender); };
    FPointer = std::make_unique<TSeriesPointer>(this);
    FAreaLinesPen = CreateChartPen();
    FOutLine = std::make_unique<TChartHiddenPen>(Changed);
    FShadow = std::make_unique<TChShadow>(Changed);
    FAreaChartBrush = std::make_unique<TChartBrush>(Changed);
    FGradient = std::make_unique<TChGradient>(Changed);
}

TCustomSeries::~TCustomSeries()
{
    FGradient.reset();
    FAreaChartBrush.reset();
    FAreaLinesPen.reset();
    FShadow.reset();
    FOutLine.reset();
    FPointer.reset();
}

// Only another TCustomSeries gives up its settings: the plain fields are copied together through
// the fields struct, while the owned objects copy through their own Assign, so this series keeps
// its own instances. The base Assign runs for any source.
void TCustomSeries::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TCustomSeries*>(Source)) {
        TCustomSeriesFields::operator=(*S);
        FAreaChartBrush->Assign(S->FAreaChartBrush.get());
        FAreaLinesPen->Assign(S->FAreaLinesPen.get());
        FPointer->Assign(S->FPointer.get());
        FOutLine->Assign(S->FOutLine.get());
        FShadow->Assign(S->FShadow.get());
        FTransparency = S->FTransparency;
        FGradient->Assign(S->FGradient.get());
    }
    TCustomLineSeries::Assign(Source);
}

void TCustomSeries::SetParentChart(TCustomAxisPanel* Value)
{
    // The pointer's parent must follow the chart: ChPointerDrawLegend finds its canvas through
    // Pointer->Parent() and draws nothing without one.
    TCustomLineSeries::SetParentChart(Value);
    FPointer->SetParent(Value);
}

void TCustomSeries::SetTransparency(TChTransparency Value)
{
    SetIntegerProperty(FTransparency, Value);
}

// ------------------------------------------------------------------ stacking

void TCustomSeries::SetStacked(TCustomSeriesStack Value)
{
    // An unchanged value returns before anything else, so the other series are not touched and
    // nothing repaints.
    if (FStacked == Value)
        return;
    FStacked = Value;
    if (TCustomAxisPanel* Chart = ParentChart())
        for (int i = 0; i < Chart->SeriesCount(); ++i) {
            auto* S = dynamic_cast<TCustomSeries*>(Chart->Series(i));
            // InheritsFrom(S->ClassType()) matches series of this class or of a class this one
            // derives from. Their FStacked is written directly, so they neither spread the value
            // again nor repaint one by one; the single Repaint below covers all of them.
            if (S != nullptr && S != this && ClassType()->InheritsFrom(S->ClassType()))
                S->FStacked = Value;
        }
    Repaint();
}

// The sign of this series' own value picks which side is summed. A value of 0 counts as positive,
// and zero values never add anything.
double TCustomSeries::PointOrigin(int ValueIndex, bool SumAll)
{
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart == nullptr)
        return 0;
    const bool Negative = MandatoryValueList()->Value(ValueIndex) < 0;
    double Result = 0;
    // Chart order defines the stack. Without SumAll the loop stops at this series, so only earlier
    // series count. Example: earlier values 3, -2 and 5 give an origin of 8 for a value of 4, and
    // an origin of -2 for a value of -1.
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartSeries* S = Chart->Series(i);
        if (!SumAll && S == this)
            break;
        if (!S->Active() || S->Count() <= ValueIndex || !dynamic_cast<TCustomSeries*>(S) || !SameClass(S))
            continue;
        const double V = S->GetOriginValue(ValueIndex);
        if (Negative ? V < 0 : V > 0)
            Result += V;
    }
    return Result;
}

// cssStack places origin plus value, clamped by min to the axis's PixelEnd. Otherwise the share of
// the same-sign total is placed. Example: values 2, 3 and 5 give a total of 10, so the second
// series' top sits at (2+3)*100/10 = 50.
int TCustomSeries::CalcStackedPos(int ValueIndex, double Value)
{
    TChartAxis* Axis = MandatoryAxis();
    if (FStacked == cssStack)
        return std::min(CalcPosValue(PointOrigin(ValueIndex, false) + Value), Axis->PixelEnd());
    const double Total = PointOrigin(ValueIndex, true);
    // A zero total cannot be divided, so every point goes to PixelEnd.
    if (Total == 0)
        return Axis->PixelEnd();
    return CalcPosValue((PointOrigin(ValueIndex, false) + Value) * 100 / Total);
}

int TCustomSeries::CalcXPos(int ValueIndex)
{
    // A horizontal series stacks along X and a vertical one along Y; the other coordinate comes
    // from the base unchanged.
    if (IsHorizontal() && IsStacked())
        return CalcStackedPos(ValueIndex, XValues()->Value(ValueIndex));
    return TCustomLineSeries::CalcXPos(ValueIndex);
}

int TCustomSeries::CalcYPos(int ValueIndex)
{
    if (!IsHorizontal() && IsStacked())
        return CalcStackedPos(ValueIndex, YValues()->Value(ValueIndex));
    return TCustomLineSeries::CalcYPos(ValueIndex);
}

int TCustomSeries::GetOriginPos(int ValueIndex)
{
    // A stacked area ends where the series below it tops out, which is its stacked position with a
    // value of 0.
    if (IsStacked())
        return CalcStackedPos(ValueIndex, 0);
    // Unstacked, the origin is the vertical axis's PixelEnd, or PixelStart when that axis is
    // inverted. A horizontal series uses the opposite ends of the horizontal axis.
    if (!IsHorizontal())
        return GetVertAxis()->Inverted() ? GetVertAxis()->PixelStart() : GetVertAxis()->PixelEnd();
    return GetHorizAxis()->Inverted() ? GetHorizAxis()->PixelEnd() : GetHorizAxis()->PixelStart();
}

// Only a vertical series alters the Y range. cssStack100 fixes it at 100, and cssStack widens it
// to the highest stacked top. cssNone and cssOverlap keep the base range.
double TCustomSeries::MaxYValue()
{
    double Result = TCustomLineSeries::MaxYValue();
    if (IsHorizontal())
        return Result;
    if (FStacked == cssStack100)
        return 100;
    if (FStacked == cssStack)
        for (int i = 0; i < Count(); ++i)
            Result = std::max(Result, PointOrigin(i, false) + YValues()->Value(i));
    return Result;
}

// This is the lower bound matching MaxYValue: 0 for cssStack100, and the lowest stacked top for
// cssStack.
double TCustomSeries::MinYValue()
{
    double Result = TCustomLineSeries::MinYValue();
    if (IsHorizontal())
        return Result;
    if (FStacked == cssStack100)
        return 0;
    if (FStacked == cssStack)
        for (int i = 0; i < Count(); ++i)
            Result = std::min(Result, PointOrigin(i, false) + YValues()->Value(i));
    return Result;
}

// This mirrors MaxYValue for horizontal series, whose values run along X.
double TCustomSeries::MaxXValue()
{
    double Result = TCustomLineSeries::MaxXValue();
    if (!IsHorizontal())
        return Result;
    if (FStacked == cssStack100)
        return 100;
    if (FStacked == cssStack)
        for (int i = 0; i < Count(); ++i)
            Result = std::max(Result, PointOrigin(i, false) + XValues()->Value(i));
    return Result;
}

// A horizontal stack's values run along X: its smallest stacked value
// widens the horizontal axis, as its largest does.
double TCustomSeries::MinXValue()
{
    double Result = TCustomLineSeries::MinXValue();
    if (!IsHorizontal())
        return Result;
    if (FStacked == cssStack100)
        return 0;
    if (FStacked == cssStack)
        for (int i = 0; i < Count(); ++i)
            Result = std::min(Result, PointOrigin(i, false) + XValues()->Value(i));
    return Result;
}

// Stacked series share one depth: the last one opened, or a new one when
// no series has taken a depth yet.
void TCustomSeries::CalcZOrder()
{
    TCustomAxisPanel* Chart = ParentChart();
    if (FStacked == cssNone || Chart->MaxZOrder < 0) {
        TCustomLineSeries::CalcZOrder();
        return;
    }
    ComputedZOrder = Chart->MaxZOrder;
}

// ------------------------------------------------------------------ margins and marks

int TCustomSeries::CalcMarkLength()
{
    TMarksCallout* C = Marks()->Callout();
    return C->Length() + C->Distance();
}

// The pointer's margins come first. A joined line can only widen them: stairs to the line pen's
// width, and a visible outline to its own width.
void TCustomSeries::InternalCalcMargin(bool CheckMarks, bool Horizontal, int& First, int& Second)
{
    if (Horizontal)
        FPointer->CalcHorizMargins(First, Second);
    else
        FPointer->CalcVerticalMargins(First, Second);
    if (FJoinPoints) {
        if (FStairs) {
            First = std::max(First, LinePen()->Width());
            Second = std::max(Second, LinePen()->Width());
        }
        if (FOutLine->Visible()) {
            First = std::max(First, FOutLine->Width());
            Second = std::max(Second, FOutLine->Width());
        }
    }
    // Marks add room only when CheckMarks is set. The callers pass it so that marks count in the
    // horizontal margins of horizontal series and in the vertical margins of vertical ones.
    if (CheckMarks && Marks()->Visible()) {
        // Marks stand above a vertical series' points, right of a horizontal one's.
        int& Far = IsHorizontal() ? Second : First;
        Far = std::max(Far, CalcMarkLength());
    }
}

void TCustomSeries::CalcHorizMargins(int& LeftMargin, int& RightMargin)
{
    LeftMargin = RightMargin = 0;
    InternalCalcMargin(IsHorizontal(), true, LeftMargin, RightMargin);
}

void TCustomSeries::CalcVerticalMargins(int& TopMargin, int& BottomMargin)
{
    TopMargin = BottomMargin = 0;
    InternalCalcMargin(!IsHorizontal(), false, TopMargin, BottomMargin);
    // A 3-D line without an area keeps at least LineHeight pixels below it.
    if (FLineHeight > 0 && !FDrawArea && ParentChart() != nullptr && ParentChart()->View3D())
        BottomMargin = std::max(BottomMargin, FLineHeight);
}

void TCustomSeries::DrawMark(int ValueIndex, const std::string& Text, TSeriesMarkPosition* Position)
{
    // Marks are placed at the series' front depth. The arrow length is applied only for vertical
    // series, before the base positions the mark.
    Marks()->ZPos = StartZ;
    if (!IsHorizontal())
        Marks()->ApplyArrowLength(Position);
    TCustomLineSeries::DrawMark(ValueIndex, Text, Position);
}

// ------------------------------------------------------------------ hit test

bool TCustomSeries::ClickedPointer(int ValueIndex, int PointX, int PointY, int X, int Y)
{
    // PreparePointer runs first so that a kind's per-point setup decides the sizes checked below.
    // The test is strict: with a HorizSize of 4 and a PointX of 100, X values from 97 to 103 hit.
    PreparePointer(ValueIndex);
    const TSeriesPointerStyle Style = OnGetPointerStyle ? OnGetPointerStyle(this, ValueIndex) : FPointer->Style();
    return Style != psNothing && std::abs(X - PointX) < FPointer->HorizSize() &&
           std::abs(Y - PointY) < FPointer->VertSize();
}

int TCustomSeries::Clicked(int X, int Y)
{
    TCustomAxisPanel* Chart = ParentChart();
    // The click is mapped onto the plane at StartZ before any test, so 3-D offsets do not shift
    // the hit. A hit found by the base wins.
    if (Chart != nullptr)
        Chart->ChartCanvas()->Calculate2DPosition(X, Y, StartZ);
    const int Base = TCustomLineSeries::Clicked(X, Y);
    if (Base != -1)
        return Base;
    if (FirstVisibleIndex < 0 || LastVisibleIndex < 0)
        return -1;
    const TPoint P{X, Y};
    const bool Is3D = Chart != nullptr && Chart->View3D();
    int QX = 0, QY = 0;
    // QX and QY hold the previous point's pixel. Segment tests therefore start at the second
    // visible point, and a segment hit returns the index of the segment's first point.
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex && i < Count(); ++i) {
        const int PX = CalcXPos(i), PY = CalcYPos(i);
        if (FPointer->Visible() && ClickedPointer(i, PX, PY, X, Y)) {
            if (OnClickPointer)
                OnClickPointer(this, i, X, Y);
            return i;
        }
        if (PX == X && PY == Y)
            return i;
        if (i > FirstVisibleIndex && FClickableLine) {
            bool OnLine;
            // In 3-D the segment is a parallelogram pushed back by the chart's 3-D width (to the
            // right) and height (upward).
            if (Is3D) {
                const int DX = Chart->SeriesWidth3D, DY = Chart->SeriesHeight3D;
                OnLine = PointInPolygon(P, {{PX, PY}, {PX + DX, PY - DY}, {QX + DX, QY - DY}, {QX, QY}});
            } else if (FStairs) {
                // Normal stairs run horizontally at the previous Y, then vertically at X. Inverted
                // stairs run vertically at the previous X first.
                if (FInvertedStairs)
                    OnLine = PointInLine(P, QX, QY, QX, PY) || PointInLine(P, QX, PY, PX, PY);
                else
                    OnLine = PointInLine(P, QX, QY, PX, QY) || PointInLine(P, PX, QY, PX, PY);
            } else
                OnLine = PointInLine(P, QX, QY, PX, PY);
            if (OnLine)
                return i - 1;
            // The quadrilateral lies between the segment and the origins of both points; for a
            // horizontal series the origins lie on X.
            if (FDrawArea) {
                const int O1 = GetOriginPos(i), O0 = GetOriginPos(i - 1);
                const std::vector<TPoint> Area = IsHorizontal()
                                                     ? std::vector<TPoint>{{QX, QY}, {PX, PY}, {O1, PY}, {O0, QY}}
                                                     : std::vector<TPoint>{{QX, QY}, {PX, PY}, {PX, O1}, {QX, O0}};
                if (PointInPolygon(P, Area))
                    return i - 1;
            }
        }
        QX = PX;
        QY = PY;
    }
    return -1;
}

// ------------------------------------------------------------------ legend

void TCustomSeries::DrawLegendShape(int ValueIndex, const TRect& Rect)
{
    TCustomAxisPanel* Chart = ParentChart();
    TCanvas3D* C = Chart->ChartCanvas();
    // An index of -1 asks for the series' own symbol and uses the series colour instead of an
    // item's colour.
    const TColor Color = ValueIndex == -1 ? SeriesColor() : LegendItemColor(ValueIndex);
    const int Middle = (Rect.Top + Rect.Bottom) / 2;
    // A chart legend pen replaces the line's pen, so LinePrepareCanvas is skipped when one is set.
    const bool DefaultPen = Chart->LegendPen == nullptr;
    if (FPointer->Visible()) {
        if (FJoinPoints) {
            if (DefaultPen)
                LinePrepareCanvas(C, Color);
            C->DoHorizLine(Rect.Left, Rect.Right, Middle);
        }
        ChPointerDrawLegend(FPointer.get(), Color, Rect, LinePen()->Visible());
        return;
    }
    // Unjoined points and areas use the base symbol. A plain line shows as a rectangle in 3-D and
    // as a centred horizontal line in 2-D.
    if (!FJoinPoints || FDrawArea) {
        TCustomLineSeries::DrawLegendShape(ValueIndex, Rect);
        return;
    }
    if (DefaultPen)
        LinePrepareCanvas(C, Color);
    if (Chart->View3D())
        C->Rectangle(Rect);
    else
        C->DoHorizLine(Rect.Left, Rect.Right, Middle);
}

void ChPointerDrawLegend(TSeriesPointer* Pointer, TColor AColor, const TRect& Rect, bool DrawPen)
{
    auto* Chart = dynamic_cast<TCustomAxisPanel*>(Pointer->Parent());
    if (Chart == nullptr)
        return;
    TCanvas3D* C = Chart->ChartCanvas();
    Pointer->PrepareCanvas(C, AColor);
    // A legend pen overrides DrawPen with its own visibility.
    if (Chart->LegendPen != nullptr) {
        C->AssignVisiblePen(Chart->LegendPen);
        DrawPen = Chart->LegendPen->Visible();
    }
    const int W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
    // Example: a 30 x 12 rectangle gives 10 x 4 with a pen and 16 x 7 without one. A pointer whose
    // HorizSize is 5 then caps the width at 5.
    int HorizSize = DrawPen ? W / 3 : W / 2 + 1;
    int VertSize = DrawPen ? H / 3 : H / 2 + 1;
    HorizSize = std::min(HorizSize, Pointer->HorizSize());
    VertSize = std::min(VertSize, Pointer->VertSize());
    Pointer->DrawPointer(C, false, (Rect.Left + Rect.Right) / 2, (Rect.Top + Rect.Bottom) / 2, HorizSize, VertSize,
                         AColor, Pointer->Style());
}
