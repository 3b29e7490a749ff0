// What a series does in the chart's drawing pass: its visible points, its
// marks, its legend texts and symbols, and paging; the mouse over a series.
#include "chart/engine/ChSeries.h"

#include "chart/engine/ChAxis.h"
#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChMarks.h"
#include "chart/engine/ChSeriesGroups.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cmath>

// ------------------------------------------------------------------ one series in the pass

void TChartSeries::CalcFirstLastVisibleIndex()
{
    // Both indexes start at -1, the "nothing visible" state: DrawSeries returns at once when
    // FirstVisibleIndex stays -1, and DrawAllValues draws nothing while LastVisibleIndex is below
    // FirstVisibleIndex.
    FirstVisibleIndex = -1;
    LastVisibleIndex = -1;
    if (Count() == 0)
        return;
    const int N = Count() - 1;
    TChartValueList* List = NotMandatoryValueList();
    // Without a visible-range pass, with unordered values or with no chart, every point from 0 to
    // Count()-1 counts as visible.
    if (!CalcVisibleRange || List->Order() == loNone || ParentChart() == nullptr) {
        FirstVisibleIndex = 0;
        LastVisibleIndex = N;
        return;
    }
    // The non-mandatory values run along the horizontal axis when Y is mandatory and along the
    // vertical axis otherwise.
    TChartAxis* A = YMandatory() ? GetHorizAxis() : GetVertAxis();
    if (A == nullptr) {
        FirstVisibleIndex = 0;
        LastVisibleIndex = N;
        return;
    }
    const TRect& R = ParentChart()->ChartRect;
    int MinEdge, MaxEdge;
    // MinEdge is the pixel edge where the axis has its smallest value and MaxEdge where it has its
    // largest: left and bottom normally, swapped when the axis is inverted.
    if (A->Horizontal()) {
        MinEdge = A->Inverted() ? R.Right : R.Left;
        MaxEdge = A->Inverted() ? R.Left : R.Right;
    } else {
        MinEdge = A->Inverted() ? R.Top : R.Bottom;
        MaxEdge = A->Inverted() ? R.Bottom : R.Top;
    }
    const double Min = A->CalcPosPoint(MinEdge);
    const double Max = A->CalcPosPoint(MaxEdge);
    // A linear scan: the first point whose value reaches Min is the first visible one, so a point
    // just left of the area is not included.
    for (int i = 0; i <= N; ++i)
        if (List->Value(i) >= Min) {
            FirstVisibleIndex = i;
            break;
        }
    // When no value reaches Min, every point lies before the area, and LastVisibleIndex stays -1.
    if (FirstVisibleIndex == -1)
        return;
    // When even the last value is within Max, every point from FirstVisibleIndex to the end is
    // visible.
    if (List->Last() <= Max) {
        LastVisibleIndex = N;
        return;
    }
    LastVisibleIndex = N;
    // The first value at or beyond Max is kept as the last point, so a point just past the edge
    // can still be drawn.
    for (int i = FirstVisibleIndex; i <= N; ++i)
        if (List->Value(i) >= Max) {
            LastVisibleIndex = i;
            break;
        }
    // Example: values 0, 10, 20, 30 with Min 5 and Max 25 give First 1 and, at first, Last 3;
    // without IncludeOuterPoint, 30 > 25 steps Last back to 2. With values 0 and 30 this can leave
    // Last below First.
    if (!IncludeOuterPoint && List->Value(LastVisibleIndex) > Max)
        --LastVisibleIndex;
}

void TChartSeries::CalcFirstLastPage(int& First, int& Last)
{
    if (Count() == 0) {
        First = Last = -1;
        return;
    }
    // MaxPointsPerPage of zero or less, or no chart, turns paging off, and the whole series is one
    // page.
    const int M = ParentChart() != nullptr ? ParentChart()->MaxPointsPerPage() : 0;
    if (M <= 0) {
        First = 0;
        Last = Count() - 1;
        return;
    }
    // Page() counts from 1. Example: Count 25, M 10, page 3 gives First 20 and Last 29, which the
    // step below cuts to 20 + 25 % 10 - 1 = 24.
    First = M * (ParentChart()->Page() - 1);
    // A page past the end falls back to M * (Count / M - 1). Example: Count 25, M 10, page 5 gives
    // First 10 and Last 19; with Count 15 it gives First 0.
    if (First >= Count())
        First = M * std::max(0, Count() / M - 1);
    Last = First + M - 1;
    if (Last >= Count())
        Last = First + Count() % M - 1;
}

// For a Y-mandatory series the horizontal axis direction decides, and InvertedRotation flips it.
// Otherwise only the vertical axis decides.
bool TChartSeries::DrawValuesForward()
{
    const bool Inverted = ParentChart() != nullptr && ParentChart()->InvertedRotation;
    if (YMandatory()) {
        const bool Forward = GetHorizAxis() == nullptr || !GetHorizAxis()->Inverted();
        return Inverted ? !Forward : Forward;
    }
    return GetVertAxis() == nullptr || !GetVertAxis()->Inverted();
}

// ValueIndex is not used: the result depends only on the chart's InvertedRotation.
bool TChartSeries::DrawSeriesForward(int ValueIndex)
{
    return ParentChart() == nullptr || !ParentChart()->InvertedRotation;
}

void TChartSeries::DrawAllValues()
{
    // This also covers the case where CalcFirstLastVisibleIndex stepped LastVisibleIndex back
    // below FirstVisibleIndex.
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
    // ZOrder -1 means automatic. In 3D each such series takes the next slot after the chart's
    // MaxZOrder, so the order of calls across series sets their depth order. In 2D every automatic
    // series sits at 0.
    if (ZOrder == -1) {
        if (Chart->View3D()) {
            ++Chart->MaxZOrder;
            ComputedZOrder = Chart->MaxZOrder;
        } else {
            ComputedZOrder = 0;
        }
    } else {
        // A fixed ZOrder only raises MaxZOrder, so automatic series handled later are placed
        // behind it; ComputedZOrder for a fixed value comes from SetZOrder.
        Chart->MaxZOrder = std::max(Chart->MaxZOrder, ZOrder);
    }
}

void TChartSeries::SetZOrder(int Value)
{
    SetIntegerProperty(ZOrder, Value);
    // An automatic ZOrder (-1) maps to slot 0 until CalcZOrder assigns a real slot.
    ComputedZOrder = ZOrder == -1 ? 0 : ZOrder;
}

void TChartSeries::CalcDepthPositions()
{
    const int W = ParentChart()->SeriesWidth3D;
    // Example: SeriesWidth3D 10 and slot 2 give StartZ 20. Depth -1 fills the slot (EndZ 30,
    // MiddleZ 25); Depth 4 gives EndZ 24 and MiddleZ 22.
    StartZ = W * ComputedZOrder;
    EndZ = StartZ + (Depth == -1 ? W : Depth);
    MiddleZ = (StartZ + EndZ) / 2;
    // Marks are drawn at the middle depth of the series.
    Marks()->ZPos = MiddleZ;
}

bool TChartSeries::MoreSameZOrder()
{
    TCustomAxisPanel* Chart = ParentChart();
    // Sharing a depth slot only counts when the chart gives each series its own ZOrder.
    if (!Chart->ZOrderPerSeries)
        return false;
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartSeries* S = Chart->Series(i);
        if (S != this && S->Active() && S->GetZOrder() == GetZOrder())
            return true;
    }
    return false;
}

bool TChartSeries::FirstInZOrder()
{
    // An inactive series is never first, so it never draws a shared slot.
    if (!Active())
        return false;
    TCustomAxisPanel* Chart = ParentChart();
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartSeries* S = Chart->Series(i);
        // The loop returns true on reaching this series, unless an earlier active series with the
        // same ZOrder returned false first.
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
    // Clips only when the chart allows it, and reports whether it did, so UnClipRectangle runs
    // only after a real clip.
    auto Clip = [&]() {
        if (!Chart->CanClip())
            return false;
        Chart->ClipToSeriesArea();
        return true;
    };
    // Marks are drawn after the points are unclipped. They are clipped again only when the marks
    // ask for it.
    auto DrawOwnMarks = [&](TChartSeries* S) {
        if (S->Count() == 0 || !S->Marks()->Visible())
            return;
        const bool Clipped = S->Marks()->Clip() && Clip();
        S->DrawMarks();
        if (Clipped)
            C->UnClipRectangle();
    };

    if (!Chart->View3D() || !MoreSameZOrder()) {
        CalcFirstLastVisibleIndex();
        if (FirstVisibleIndex == -1)
            return;
        // DoBeforeDrawValues and DoAfterDrawValues run only when some point is visible, because of
        // the early return above.
        DoBeforeDrawValues();
        // Points are clipped to the series area only for series that use axes.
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
    // The scan starts at this series: as the first in its slot, no earlier active series shares
    // its ZOrder.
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
        // Only active series of the same ZOrder with a visible point join the group, and each gets
        // DoBeforeDrawValues once.
        Group.push_back(S);
        // The range runs from the largest FirstVisibleIndex to the largest LastVisibleIndex.
        // Example: series visible 2..8 and 4..10 are drawn together over 4..10.
        First = std::max(First, S->FirstVisibleIndex);
        Last = std::max(Last, S->LastVisibleIndex);
        S->DoBeforeDrawValues();
        // One clip covers the whole group.
        if (!Clipped && Chart->ClipPoints())
            Clipped = Clip();
    }
    if (First != -1 && Last >= First) {
        // The direction comes from this series alone and applies to every series in the group.
        const bool Forward = DrawValuesForward();
        for (int k = 0; k <= Last - First; ++k) {
            const int i = Forward ? First + k : Last - k;
            // Where DrawSeriesForward is false, series are drawn in reverse list order for that
            // index.
            const bool Reverse = !DrawSeriesForward(i) && i < Count();
            for (int g = 0; g < static_cast<int>(Group.size()); ++g) {
                TChartSeries* S = Group[static_cast<size_t>(Reverse ? Group.size() - 1 - g : g)];
                // A shorter series simply misses the indexes it has no point for.
                if (S->Count() > i)
                    S->DrawValue(i);
            }
        }
    }
    if (Clipped)
        C->UnClipRectangle();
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
    // Every is kept at least 1 so the modulo never divides by zero. It counts absolute indexes:
    // with 3, only points 0, 3, 6 and so on get marks.
    const int Every = std::max(1, M->DrawEvery());
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) {
        if (i % Every != 0 || IsNull(i))
            continue;
        // An empty text, including one emptied by OnGetMarkText, means no mark for that point.
        const std::string Text = GetMarkText(i);
        if (Text.empty())
            continue;
        TChCustomShape* Item = M->MarkItem(i);
        if (!Item->Visible())
            continue;
        C->AssignFont(Item->Font());
        // Without native 3D text, the font is scaled by the 3D zoom: size 10 at zoom 150 becomes
        // 15, and never less than 1.
        if (Chart->View3D() && !C->Supports3DText() && Chart->View3DOptions()->ZoomText() &&
            Chart->View3DOptions()->Zoom() != 100)
            C->Font->SetSize(std::max(1, static_cast<int>(
                                             std::nearbyint(C->Font->Size() * Chart->View3DOptions()->Zoom() * 0.01))));
        int Lines = 0;
        // One "W" width is added as padding, and the height is the line count times the font
        // height.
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
        Position.ArrowEnd = {CalcXPos(i), CalcYPos(i)};
        Position.ArrowStart = Position.ArrowEnd;
        // The box is centred on the point horizontally and ends at the point's row. In the example
        // above its top-left is at (X-25, Y-13).
        Position.BoxTopLeft = {Position.ArrowEnd.X - W / 2, Position.ArrowEnd.Y - H + 1};
        if (Symbol) {
            const int F = C->GetFontHeight();
            const int Left = Position.BoxTopLeft.X + 2, Top = Position.ArrowEnd.Y - H + 3;
            // The symbol is a square one font-height wide, 2 pixels inside the box's left and top
            // edges.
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
    // The share is of absolute values: for values 10, -30 and 60, T is 100 and -30 gives 30. A
    // total of zero gives 100.
    const double Percent = T != 0 ? std::fabs(GetMarkValue(ValueIndex)) * 100 / T : 100;
    std::string Text = FormatFloat(PercentFormat(), Percent);
    if (AddTotal) {
        // With AddTotal, the total is formatted with ValueFormat and put into the percent-of
        // message, which has its own variant for multi-line marks.
        const std::string Fmt = Marks()->MultiLine() ? ChMsg_DefaultPercentOf2 : ChMsg_DefaultPercentOf;
        Text = Format(Fmt.c_str(), Text.c_str(), FormatFloat(ValueFormat(), T).c_str());
    }
    return Text;
}

std::string TChartSeries::GetMarkText(int ValueIndex)
{
    // Parts of combined styles are joined by the line separator for multi-line marks and by a
    // space otherwise.
    const std::string Sep = Marks()->MultiLine() ? std::string(1, ChLineSeparator) : std::string(" ");
    const std::string V = FormatFloat(ValueFormat(), GetMarkValue(ValueIndex));
    std::string L = XLabel(ValueIndex);
    // A point with no label uses its formatted value as the label.
    if (L.empty())
        L = V;
    auto XText = [&]() {
        const double X = NotMandatoryValueList()->Value(ValueIndex);
        // The X value follows the horizontal axis's label format when there is an axis, and
        // ValueFormat otherwise.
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
        // Legend text keeps its column separators only for multi-line marks; otherwise they become
        // spaces.
        if (!Marks()->MultiLine())
            std::replace(Text.begin(), Text.end(), ChColumnSeparator, ' ');
        break;
    case smsPercentTotal: Text = MarkPercent(ValueIndex, true); break;
    case smsLabelPercentTotal: Text = L + Sep + MarkPercent(ValueIndex, true); break;
    case smsXValue: Text = XText(); break;
    case smsXY: Text = XText() + Sep + V; break;
    }
    // The handler sees the text last and may replace it. A style outside the switch leaves it
    // empty.
    if (OnGetMarkText)
        OnGetMarkText(this, ValueIndex, Text);
    return Text;
}

// ------------------------------------------------------------------ legend items

std::string TChartSeries::LegendString(int LegendIndex, TLegendTextStyle TextStyle)
{
    const int i = LegendToValueIndex(LegendIndex);
    const std::string Label = XLabel(i);
    // The plain style returns the label alone, before any value is formatted.
    if (TextStyle == ltsPlain)
        return Label;
    const double Value = GetMarkValue(i);
    const std::string Sep(1, ChColumnSeparator);
    const std::string V = MandatoryValueList()->DateTime() ? FormatDateTime(DateTimeDefaultFormat(Value), Value)
                                                           : FormatFloat(ValueFormat(), Value);
    const double T = MandatoryValueList()->TotalABS();
    // Unlike MarkPercent, the value keeps its sign here: -30 of an absolute total of 100 gives
    // -30. A zero total gives 100.
    const std::string P = FormatFloat(PercentFormat(), T != 0 ? Value * 100 / T : 100);
    auto X = [&]() {
        const double XV = XValues()->Value(i);
        return GetHorizAxis() != nullptr ? GetHorizAxis()->LabelValue(XV) : FormatFloat(ValueFormat(), XV);
    };
    switch (TextStyle) {
    // In the four label styles an empty label leaves only the value or percent, with no separator.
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
    // Index -1 stands for the whole series. It is skipped when each point has its own colour.
    if (ValueIndex == -1 && ColorEachPoint())
        return;
    TCustomAxisPanel* Chart = ParentChart();
    // RepaintOnChange is given false while Quiet lives.
    TValueRollback<bool> Quiet(Chart->RepaintOnChange, false);
    TCanvas3D* C = Chart->ChartCanvas();
    const TColor Color = ValueIndex == -1 ? GetSeriesColor() : LegendItemColor(ValueIndex);
    C->Brush->SetColor(Color);
    // A clNone colour draws nothing, though the canvas brush has already taken it.
    if (Color == clNone)
        return;
    TColor Back = Chart->LegendColor;
    TBrushStyle Style = Brush()->Style();
    C->AssignVisiblePen(Pen());
    // PrepareLegendCanvas may change the background and brush style passed to it.
    PrepareLegendCanvas(ValueIndex, Back, Style);
    if (Chart->LegendPen != nullptr)
        C->AssignVisiblePen(Chart->LegendPen);
    // clSeriesDefault falls back to the legend colour, then to the chart's own colour.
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
    // The guard puts the old style back on every way out of this method.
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
    // A symbol the same colour as the legend background gets a second, hollow rectangle as an
    // outline. The outline is white on black, and the pen colour is restored after.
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
    // With no cursor and no enter or leave handler, nothing is tracked and FMouseInside is left as
    // it was.
    if (Cursor == crDefault && !OnMouseEnter && !OnMouseLeave)
        return false;
    if (Clicked(X, Y) == -1) {
        // The leave handler fires once when the mouse moves off, not on each move outside.
        if (FMouseInside) {
            FMouseInside = false;
            if (OnMouseLeave)
                OnMouseLeave(this);
        }
        return false;
    }
    if (Cursor != crDefault && FParent != nullptr)
        FParent->SetCursor(Cursor);
    // The enter handler fires once per entry, on the first move over a point.
    if (!FMouseInside) {
        FMouseInside = true;
        if (OnMouseEnter)
            OnMouseEnter(this);
    }
    return true;
}
