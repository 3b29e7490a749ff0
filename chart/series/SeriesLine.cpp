/*
 * Gives the line, horizontal line and point series their defaults, published properties, copying
 * rules and gallery variants on top of the line-and-area base. Constructors set the drawing mode:
 * a joined line, or pointers only. Assign applies that mode again after the base copy, so a copied
 * source cannot change it. Each CreateSubGallery lists its variant names after the base's entry at
 * index 0. The matching SetSubGallery maps the same positions back to settings, so each pair of
 * lists must stay in step.
 */
#include "chart/series/SeriesLine.h"

#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChMarks.h"
#include "platform/streaming/PublishedProps.h"

// ------------------------------------------------------------------ TLineSeries

TLineSeries::TLineSeries(TComponent* AOwner) : TCustomSeries(AOwner)
{
    // Joined points make this a line; the pointer is hidden below so only the line shows.
    SetJoinPoints(true);
    FunctionCentrePoint = false;
    Pointer()->SetVisible(false);
}

void TLineSeries::Publish(TPublisher<TLineSeries>& P)
{
    using S = TLineSeries;
    P.Object("Brush", &S::Brush);
    P.Boolean("ClickableLine", &S::ClickableLine, &S::SetClickableLine).Default(true);
    P.Boolean("ColorEachLine", &S::ColorEachLine, &S::SetColorEachLine).Default(true);
    P.Boolean("Dark3D", &S::Dark3D, &S::SetDark3D).Default(true);
    P.Boolean("InvertedStairs", &S::InvertedStairs, &S::SetInvertedStairs).Default(false);
    P.Enumeration("LineBrush", &S::LineBrush, &S::SetLineBrush, BrushStyleIdents()).Default(bsSolid);
    P.Integer("LineHeight", &S::LineHeight, &S::SetLineHeight).Default(0);
    P.Object("LinePen", &S::LinePen);
    P.Object("OutLine", &S::OutLine);
    P.Object("Pointer", &S::Pointer);
    P.Enumeration("Stacked", &S::Stacked, &S::SetStacked, CustomSeriesStackIdents()).Default(cssNone);
    P.Boolean("Stairs", &S::Stairs, &S::SetStairs).Default(false);
}

void TLineSeries::Assign(TPersistent* Source)
{
    // The base copy runs first, then the line's mode is forced again: area drawing off and points
    // joined, whatever the source had.
    TCustomSeries::Assign(Source);
    // A null source or a source of another class hides the pointer. A TLineSeries source keeps
    // whatever pointer visibility the base copy left.
    if (Source == nullptr || Source->ClassType() != ClassType())
        Pointer()->SetVisible(false);
    SetDrawArea(false);
    SetJoinPoints(true);
}

void TLineSeries::PrepareLegendCanvas(int ValueIndex, TColor& BackColor, TBrushStyle& BrushStyle)
{
    // The legend swatch takes the line pen and the line brush style. BackColor is left as the
    // caller passed it.
    ParentChart()->ChartCanvas()->AssignVisiblePen(LinePen());
    BrushStyle = LineBrush();
}

void TLineSeries::CreateSubGallery(const TChartSubGalleryProc& AddSubChart)
{
    TCustomSeries::CreateSubGallery(AddSubChart);
    // SetSubGallery maps index 1 to the first text here (Stairs) through 8 (Outline). The base's
    // entry sits at index 0.
    for (const std::string* Text : {&ChMsg_Stairs, &ChMsg_Points, &ChMsg_Height, &ChMsg_Hollow, &ChMsg_Colors,
                                    &ChMsg_Marks, &ChMsg_NoBorder, &ChMsg_Outline})
        AddSubChart(*Text);
}

void TLineSeries::SetSubGallery(int Index)
{
    // Index 0 and unknown indexes leave the series unchanged. Each other case turns on one feature
    // over the defaults: for example, 3 gives a 5-pixel line height and 4 clears the line brush.
    switch (Index) {
    case 1: SetStairs(true); break;
    case 2: Pointer()->SetVisible(true); break;
    case 3: SetLineHeight(5); break;
    case 4: SetLineBrush(bsClear); break;
    case 5: SetColorEachPoint(true); break;
    case 6: Marks()->SetVisible(true); break;
    case 7: LinePen()->SetVisible(false); break;
    case 8: OutLine()->SetVisible(true); break;
    default: break;
    }
}

// ------------------------------------------------------------------ THorizLineSeries

THorizLineSeries::THorizLineSeries(TComponent* AOwner) : TLineSeries(AOwner)
{
    // Swaps the axes. X values keep insertion order and Y values are kept ascending, so the points
    // run along the vertical positions.
    SetHorizontal();
    CalcVisibleRange = false;
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loAscending);
}

void THorizLineSeries::DrawMark(int ValueIndex, const std::string& Text, TSeriesMarkPosition* Position)
{
    // Shifts the mark box sideways by the callout length plus distance. Example: length 8 and
    // distance 2 give L=10. Right of the origin, the box moves 10 plus half its width to the
    // right. Left of it, L=-10-BoxWidth, so the box moves 10 plus half its width to the left. The
    // arrow start moves 2 toward the box.
    TMarksCallout* C = Marks()->Callout();
    int L = C->Length() + C->Distance();
    const bool LeftOfOrigin = Position->ArrowStart.X < GetOriginPos(ValueIndex);
    if (LeftOfOrigin)
        L = -L - Position->BoxWidth;
    Position->BoxTopLeft.X += L + Position->BoxWidth / 2;
    Position->BoxTopLeft.Y += Position->BoxHeight / 2;
    Position->ArrowEnd.X += L;
    Position->ArrowStart.X += LeftOfOrigin ? -C->Distance() : C->Distance();
    TLineSeries::DrawMark(ValueIndex, Text, Position);
}

// The marks sit beside the points, so the room they need is their width.
int THorizLineSeries::CalcMarkLength()
{
    return MaxMarkWidth();
}

// ------------------------------------------------------------------ TPointSeries

TPointSeries::TPointSeries(TComponent* AOwner) : TCustomSeries(AOwner)
{
    // Pointer-only mode holds from construction. The callout length is zeroed both as set and as
    // the unstored value, so a mark has no arrow length.
    SetFixed();
    TMarksCallout* C = Marks()->Callout();
    C->SetLength(0);
    C->UnstoredLength = 0;
}

void TPointSeries::Publish(TPublisher<TPointSeries>& P)
{
    using S = TPointSeries;
    P.Boolean("ClickableLine", &S::ClickableLine, &S::SetClickableLine).Default(true);
    P.Object("Pointer", &S::Pointer);
    P.Enumeration("Stacked", &S::Stacked, &S::SetStacked, CustomSeriesStackIdents()).Default(cssNone);
    P.Integer("Transparency", &S::Transparency, &S::SetTransparency).Default(0);
}

void TPointSeries::SetFixed()
{
    Pointer()->SetVisible(true);
    SetDrawArea(false);
    SetJoinPoints(false);
    SetClickableLine(false);
}

void TPointSeries::Assign(TPersistent* Source)
{
    // The base copy may bring line, area or click settings from any series. SetFixed restores the
    // pointer-only mode whatever the source.
    TCustomSeries::Assign(Source);
    SetFixed();
}

void TPointSeries::SetColorEachPoint(bool Value)
{
    TCustomSeries::SetColorEachPoint(Value);
    // This runs only when colouring is turned on: the pointer colour resets to the series default
    // so each point's colour can show. Turning it off leaves the pointer colour alone.
    if (Value)
        Pointer()->SetColor(clSeriesDefault);
}

// Transparency is held only by the pointer; the series stores no separate value.
TChTransparency TPointSeries::GetTransparency()
{
    return Pointer()->Transparency();
}

void TPointSeries::SetTransparency(TChTransparency Value)
{
    Pointer()->SetTransparency(Value);
}

void TPointSeries::CreateSubGallery(const TChartSubGalleryProc& AddSubChart)
{
    // Indexes run as follows: 0 is the base's entry and 1 to 5 are these five. Only with
    // CanDoExtra do 6 to 12 add the pointer shapes, so a subclass returning false shows six
    // entries.
    TCustomSeries::CreateSubGallery(AddSubChart);
    for (const std::string* Text : {&ChMsg_Colors, &ChMsg_Marks, &ChMsg_Hollow, &ChMsg_NoBorder, &ChMsg_Gradient})
        AddSubChart(*Text);
    if (!CanDoExtra())
        return;
    for (const std::string* Text : {&ChMsg_Point2D, &ChMsg_Triangle, &ChMsg_Star, &ChMsg_Circle, &ChMsg_DownTri,
                                    &ChMsg_Cross, &ChMsg_Diamond})
        AddSubChart(*Text);
}

void TPointSeries::SetSubGallery(int Index)
{
    TSeriesPointer* P = Pointer();
    switch (Index) {
    // Cases 1 to 5 apply to every subclass. The switch below is skipped when CanDoExtra is false,
    // matching the shorter list CreateSubGallery offers.
    case 1: SetColorEachPoint(true); return;
    case 2: Marks()->SetVisible(true); return;
    case 3: P->Brush()->SetStyle(bsClear); return;
    case 4: P->Pen()->SetVisible(false); return;
    case 5: P->Gradient()->SetVisible(true); return;
    default: break;
    }
    if (!CanDoExtra())
        return;
    switch (Index) {
    case 6: P->SetDraw3D(false); break;
    case 7: P->SetStyle(psTriangle); break;
    case 8: P->SetStyle(psStar); break;
    // The circle variant also enlarges the pointer to 8 by 8.
    case 9:
        P->SetStyle(psCircle);
        P->SetHorizSize(8);
        P->SetVertSize(8);
        break;
    case 10: P->SetStyle(psDownTriangle); break;
    case 11: P->SetStyle(psCross); break;
    case 12: P->SetStyle(psDiamond); break;
    default: break;
    }
}

void TPointSeries::PrepareForGallery(bool IsEnabled)
{
    TCustomSeries::PrepareForGallery(IsEnabled);
    PrepareGalleryPointer();
}

void TPointSeries::PrepareGalleryPointer()
{
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart == nullptr)
        return;
    // Example: a 50-pixel-wide thumbnail gets pointers of size 6, while a 49-pixel one gets size
    // 4.
    const int Size = Chart->Width() > 49 ? 6 : 4;
    Pointer()->SetHorizSize(Size);
    Pointer()->SetVertSize(Size);
    // Series(1) is the chart's second series, so in a two-series thumbnail the pointers differ by
    // shape.
    if (Chart->SeriesCount() > 1 && Chart->Series(1) == this)
        Pointer()->SetStyle(psTriangle);
}
