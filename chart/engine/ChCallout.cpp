/*
 * Holds the callout pieces of series marks and pointers: the name tables for their enumerations
 * and the objects that draw and stream them. TCallout draws a link from From to To with its Arrow
 * pen, either plain or with a line or solid head. With no head it also draws its pointer shape at
 * From. TMarksCallout adds a Length that pushes a mark's box and arrow end upward.
 * TSeriesMarksSymbol only sets up and publishes a shape's defaults.
 */
#include "chart/engine/ChCallout.h"

#include "chart/engine/ChMarks.h"
#include "chart/engine/ChSeries.h"

// Off by default. When set, Draw swaps an arrow pen that matches the point colour or the chart
// background for black or white.
bool ChCheckMarkArrowColor = false;

const TIdentMap& ArrowHeadStyleIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"ahNone", "ahLine", "ahSolid"});
    return Map;
}

namespace {

const TIdentMap& BevelCutIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"bvNone", "bvLowered", "bvRaised", "bvSpace"});
    return Map;
}

const TIdentMap& ShapeStyleIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"fosRectangle", "fosRoundRectangle"});
    return Map;
}

} // namespace

// ------------------------------------------------------------------ TCallout

TCallout::TCallout(TChartSeries* ASeries) : TSeriesPointer(ASeries)
{
    // Any change to the arrow pen is passed on through CanvasChanged.
    FArrow = std::make_unique<TWhitePen>([this](TObject* Sender) { CanvasChanged(Sender); });
    // These settings match the defaults Publish declares below.
    SetInflateMargins(true);
    SetKeepGradientEnd(true);
    ChangeStyle(psRectangle);
    Change3D(false);
    Brush()->SetColor(clBlack);
}

TCallout::~TCallout() = default;

void TCallout::Publish(TPublisher<TCallout>& P)
{
    P.Object("Arrow", &TCallout::Arrow);
    P.Enumeration("ArrowHead", &TCallout::ArrowHead, &TCallout::SetArrowHead, ArrowHeadStyleIdents()).Default(ahNone);
    P.Integer("ArrowHeadSize", &TCallout::ArrowHeadSize, &TCallout::SetArrowHeadSize).Default(8);
    P.Integer("Distance", &TCallout::Distance, &TCallout::SetDistance).Default(0);
    P.Redeclare("Draw3D").Default(false);
    P.Redeclare("InflateMargins").Default(true);
    P.Redeclare("Style").Default(psRectangle);
    P.Redeclare("Visible").Default(true);
}

void TCallout::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TCallout*>(Source)) {
        // Copies the plain callout fields first. The arrow pen is then assigned separately, since
        // it is held by pointer.
        TCalloutFields::operator=(*S);
        FArrow->Assign(S->FArrow.get());
    }
    TSeriesPointer::Assign(Source);
}

void TCallout::SetArrowHead(TArrowHeadStyle Value)
{
    if (FArrowHead == Value)
        return;
    FArrowHead = Value;
    Repaint();
}

void TCallout::Draw(TColor AColor, const TPoint& From, const TPoint& To, int Z)
{
    // With no chart there is no canvas, so nothing is drawn.
    TCustomChPanel* Chart = Parent();
    if (Chart == nullptr)
        return;
    TCanvas3D* C = Chart->ChartCanvas();
    const bool Is3D = Chart->View3D();
    if (FArrow->Visible()) {
        C->Brush->SetStyle(bsClear);
        Prepare();
        const TColor ChartColor = ColorToRGB(Chart->Color());
        // Example: on a black chart, a black arrow gets a white pen instead.
        if (ChCheckMarkArrowColor && (FArrow->Color() == AColor || FArrow->Color() == ChartColor))
            C->AssignVisiblePenColor(FArrow.get(), ChartColor == clBlack ? clWhite : clBlack);
        else
            C->AssignVisiblePen(FArrow.get());
        switch (FArrowHead) {
        case ahLine:
            // To is passed before From, the reverse of the plain line below. Both head styles use
            // the same length and width.
            C->Arrow(false, To, From, FArrowHeadSize, FArrowHeadSize, Z);
            break;
        case ahSolid:
            C->Arrow(true, To, From, FArrowHeadSize, FArrowHeadSize, Z);
            break;
        case ahNone:
            // In 3D the line is drawn at depth Z, otherwise flat.
            if (Is3D)
                C->LineWithZ(From, To, Z);
            else
                C->Line(From, To);
            break;
        }
    }
    // The pointer shape is drawn only with a headless arrow. It is drawn whether or not the arrow
    // itself was visible.
    if (FArrowHead == ahNone && Visible()) {
        Prepare();
        // In 3D, From is projected at depth Z before the shape is centred on it.
        const TPoint P = Is3D ? C->Calculate3DPosition(From, Z) : From;
        DrawPointer(C, false, P.X, P.Y, HorizSize(), VertSize(), Color(), Style());
    }
}

// ------------------------------------------------------------------ TMarksCallout

TMarksCallout::TMarksCallout(TChartSeries* ASeries) : TCallout(ASeries)
{
    SetVisible(false);
    Arrow()->SetColor(clWhite);
}

void TMarksCallout::Publish(TPublisher<TMarksCallout>& P)
{
    P.Integer("Length", &TMarksCallout::Length, &TMarksCallout::SetLength).Stored(&TMarksCallout::IsLengthStored);
    P.Redeclare("Visible").Default(false);
}

void TMarksCallout::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TMarksCallout*>(Source))
        FLength = S->FLength;
    TCallout::Assign(Source);
}

void TMarksCallout::SetLength(int Value)
{
    // With a series, the change goes through the series' own integer setter. Without one, the
    // field is set directly.
    if (Series() != nullptr)
        Series()->SetIntegerProperty(FLength, Value);
    else
        FLength = Value;
}

void TMarksCallout::ApplyArrowLength(TSeriesMarkPosition* Position) const
{
    // Example: Length 8 and Distance 2 move the box's top-left and the arrow end 10 pixels toward
    // lower Y. The arrow start moves 2 pixels.
    const int D = FLength + Distance();
    Position->BoxTopLeft.Y -= D;
    Position->ArrowEnd.Y -= D;
    Position->ArrowStart.Y -= Distance();
}

// ------------------------------------------------------------------ TSeriesMarksSymbol

TSeriesMarksSymbol::TSeriesMarksSymbol(TCustomChPanel* Panel) : TChCustomShape(Panel)
{
    SetVisible(false);
    SetTransparent(false);
    Shadow()->SetSize(1);
    // DefaultSize is set to the same 1 as the size.
    Shadow()->DefaultSize = 1;
}

void TSeriesMarksSymbol::Publish(TPublisher<TSeriesMarksSymbol>& P)
{
    using S = TSeriesMarksSymbol;
    P.Enumeration("Bevel", &S::Bevel, &S::SetBevel, BevelCutIdents()).Default(bvNone);
    P.Integer("BevelWidth", &S::BevelWidth, &S::SetBevelWidth).Default(2);
    P.Object("Brush", &S::Brush);
    P.Object("Frame", &S::Pen);
    P.Object("Gradient", &S::Gradient);
    // Streams that name "Pen" are read as "Frame".
    P.Alias("Pen", "Frame");
    P.Object("Shadow", &S::Shadow);
    P.Enumeration("ShapeStyle", &S::ShapeStyle, &S::SetShapeStyle, ShapeStyleIdents()).Default(fosRectangle);
    P.Integer("Transparency", &S::Transparency, &S::SetTransparency).Default(0);
    P.Boolean("Visible", &S::Visible, &S::SetVisible);
}
