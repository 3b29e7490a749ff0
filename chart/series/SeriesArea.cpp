/*
 * Publishes, copies and sets up area series and their horizontal variant. There is no separate
 * stacking field: MultiArea reads and writes the inherited Stacked setting. When UseYOrigin is on,
 * the fixed origin sets the pixel the area fills to and widens the value range given to the axes:
 * on Y for an upright series, on X for a horizontal one. Gallery setup runs the base preparation
 * first and then makes the gradient visible, ending in the series colour.
 */
#include "chart/series/SeriesArea.h"

#include "chart/engine/ChMarks.h"
#include "chart/engine/ChAxis.h"
#include "chart/engine/ChAxisPanel.h"
#include "platform/streaming/PublishedProps.h"

#include <algorithm>

// Names in the order of TMultiArea, so each name's index is its enum value; MultiArea is published
// with this map.
const TIdentMap& MultiAreaIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"maNone", "maStacked", "maStacked100"});
    return Map;
}

// ------------------------------------------------------------------ TAreaSeries

TAreaSeries::TAreaSeries(TComponent* AOwner) : TCustomSeries(AOwner)
{
    // The area and the join between points come on at construction, and points are drawn without a
    // pointer.
    SetDrawArea(true);
    FunctionCentrePoint = false;
    Pointer()->SetVisible(false);
}

void TAreaSeries::Publish(TPublisher<TAreaSeries>& P)
{
    using S = TAreaSeries;
    P.Boolean("ColorEachLine", &S::ColorEachLine, &S::SetColorEachLine).Default(true);
    P.Object("Gradient", &S::Gradient);
    P.Enumeration("AreaBrush", &S::AreaBrush, &S::SetAreaBrushStyle, BrushStyleIdents()).Default(bsSolid);
    P.Object("AreaChartBrush", &S::AreaChartBrush);
    P.Integer("AreaColor", &S::AreaColor, &S::SetAreaColor).Idents(ColorIdents()).Default(clSeriesDefault);
    P.Object("AreaLinesPen", &S::AreaLinesPen);
    P.Boolean("ClickableLine", &S::ClickableLine, &S::SetClickableLine).Default(true);
    P.Boolean("Dark3D", &S::Dark3D, &S::SetDark3D).Default(true);
    // The constructor turns the area on; a form stores it against False.
    P.Boolean("DrawArea", &S::DrawArea, &S::SetDrawArea).Default(false);
    P.Boolean("InvertedStairs", &S::InvertedStairs, &S::SetInvertedStairs).Default(false);
    P.Object("LinePen", &S::LinePen);
    P.Enumeration("MultiArea", &S::MultiArea, &S::SetMultiArea, MultiAreaIdents()).Default(maNone);
    P.Object("Pointer", &S::Pointer);
    P.Boolean("Stairs", &S::Stairs, &S::SetStairs).Default(false);
    P.Integer("Transparency", &S::Transparency, &S::SetTransparency).Default(0);
    P.Boolean("UseYOrigin", &S::UseYOrigin, &S::SetUseYOrigin).Default(false);
    P.Float("YOrigin", &S::YOrigin, &S::SetYOrigin);
}

void TAreaSeries::Assign(TPersistent* Source)
{
    // The base copy runs first, then the area and joined line are forced back on, so a copy taken
    // from any series still draws as a filled area.
    TCustomSeries::Assign(Source);
    SetDrawArea(true);
    SetJoinPoints(true);
    auto* S = dynamic_cast<TAreaSeries*>(Source);
    // Related holds when either series' class is the other's or derives from it; the origin is
    // copied only then, otherwise the pointer is hidden.
    const bool Related = Source != nullptr && (Source->ClassType()->InheritsFrom(ClassType()) ||
                                               ClassType()->InheritsFrom(Source->ClassType()));
    if (S != nullptr && Related) {
        FUseYOrigin = S->FUseYOrigin;
        FYOrigin = S->FYOrigin;
    } else
        Pointer()->SetVisible(false);
}

TMultiArea TAreaSeries::MultiArea() const
{
    // cssOverlap, cssNone and any other Stacked value read as maNone.
    switch (Stacked()) {
    case cssStack: return maStacked;
    case cssStack100: return maStacked100;
    default: return maNone;
    }
}

void TAreaSeries::SetMultiArea(TMultiArea Value)
{
    // An unchanged mode skips SetStacked.
    if (Value == MultiArea())
        return;
    SetStacked(Value == maStacked ? cssStack : Value == maStacked100 ? cssStack100 : cssNone);
}

int TAreaSeries::GetOriginPos(int ValueIndex)
{
    // With a fixed origin the area fills to that value's pixel on the value axis, whatever the
    // point.
    if (FUseYOrigin)
        return CalcPosValue(FYOrigin);
    return TCustomSeries::GetOriginPos(ValueIndex);
}

double TAreaSeries::MaxYValue()
{
    const double Result = TCustomSeries::MaxYValue();
    // Example: the largest Y is 8 and YOrigin is 10, so 10 is returned and the axis reaches the
    // origin. Only an upright series widens Y.
    return FUseYOrigin && !IsHorizontal() ? std::max(Result, FYOrigin) : Result;
}

double TAreaSeries::MinYValue()
{
    const double Result = TCustomSeries::MinYValue();
    return FUseYOrigin && !IsHorizontal() ? std::min(Result, FYOrigin) : Result;
}

double TAreaSeries::MaxXValue()
{
    const double Result = TCustomSeries::MaxXValue();
    // A horizontal series keeps its values on X, so the origin widens the X range instead.
    return FUseYOrigin && IsHorizontal() ? std::max(Result, FYOrigin) : Result;
}

double TAreaSeries::MinXValue()
{
    const double Result = TCustomSeries::MinXValue();
    return FUseYOrigin && IsHorizontal() ? std::min(Result, FYOrigin) : Result;
}

bool TAreaSeries::DrawSeriesForward(int ValueIndex)
{
    // Stacked areas run forward unless a mandatory axis exists and is inverted.
    if (MultiArea() != maNone)
        return MandatoryAxis() == nullptr || !MandatoryAxis()->Inverted();
    return TCustomSeries::DrawSeriesForward(ValueIndex);
}

void TAreaSeries::PrepareLegendCanvas(int ValueIndex, TColor& BackColor, TBrushStyle& BrushStyle)
{
    TCanvas3D* C = ParentChart()->ChartCanvas();
    // The legend fill is the area brush colour, worked out from the canvas brush colour.
    BackColor = GetAreaBrushColor(C->Brush->Color());
    C->AssignVisiblePen(AreaLinesPen());
    BrushStyle = AreaChartBrush()->Style();
}

void TAreaSeries::DrawLegendShape(int ValueIndex, const TRect& Rect)
{
    if (Gradient()->Visible())
        Gradient()->Draw(ParentChart()->ChartCanvas(), Rect);
    else
        TCustomSeries::DrawLegendShape(ValueIndex, Rect);
}

void TAreaSeries::CreateSubGallery(const TChartSubGalleryProc& AddSubChart)
{
    TCustomSeries::CreateSubGallery(AddSubChart);
    // The order fixes the indices of SetSubGallery: Stairs is 1 and so on, up to Gradient at 9.
    for (const std::string* Text : {&ChMsg_Stairs, &ChMsg_Marks, &ChMsg_Colors, &ChMsg_Hollow, &ChMsg_NoLines,
                                    &ChMsg_Stack, &ChMsg_Stack100, &ChMsg_Points, &ChMsg_Gradient})
        AddSubChart(*Text);
}

void TAreaSeries::SetSubGallery(int Index)
{
    // Index 0 and any index not listed change nothing.
    switch (Index) {
    case 1: SetStairs(true); break;
    case 2: Marks()->SetVisible(true); break;
    case 3: SetColorEachPoint(true); break;
    case 4: SetAreaBrushStyle(bsClear); break;
    case 5: AreaLinesPen()->SetVisible(false); break;
    case 6: SetMultiArea(maStacked); break;
    case 7: SetMultiArea(maStacked100); break;
    case 8: Pointer()->SetVisible(true); break;
    case 9: Gradient()->SetVisible(true); break;
    default: break;
    }
}

void TAreaSeries::PrepareForGallery(bool IsEnabled)
{
    TCustomSeries::PrepareForGallery(IsEnabled);
    PrepareGalleryGradient();
}

void TAreaSeries::PrepareGalleryGradient()
{
    Gradient()->SetVisible(true);
    Gradient()->SetEndColor(SeriesColor());
}

// ------------------------------------------------------------------ THorizAreaSeries

THorizAreaSeries::THorizAreaSeries(TComponent* AOwner) : TAreaSeries(AOwner)
{
    SetHorizontal();
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loAscending);
    Gradient()->SetDirection(gdRightLeft);
}

void THorizAreaSeries::DrawMark(int ValueIndex, const std::string& Text, TSeriesMarkPosition* Position)
{
    // L is how far right of its point a mark stands: the callout length plus its distance.
    TMarksCallout* C = Marks()->Callout();
    const int L = C->Length() + C->Distance();
    const int A = Position->ArrowEnd.Y;
    // Example: L is 12, the distance is 2 and the box is 40 wide. The box is centred on the arrow
    // end's row and shifted right by 32, the arrow end moves right by 12, and the arrow start
    // stays on the same row and moves right by 2.
    Position->BoxTopLeft.Y = A - Position->BoxHeight / 2;
    Position->BoxTopLeft.X += L + Position->BoxWidth / 2;
    Position->ArrowEnd.X += L;
    Position->ArrowStart.Y = A;
    Position->ArrowStart.X += C->Distance();
    TAreaSeries::DrawMark(ValueIndex, Text, Position);
}
