/*
 * Draws the marker at a series point, flat or as a 3-D solid, with an optional gradient fill and
 * transparency. Properties are published by Publish. Most setters go through the parent panel's
 * property setters when there is a parent, and otherwise just store. Draw takes the canvas and the
 * 3-D flag from the parent chart. DrawPointer opens a blending region when transparent, DrawShape
 * draws the outline or solid, and FillGradient then paints the gradient clipped to the shape.
 * Depth comes from the owning series' StartZ, MiddleZ and EndZ, and margins can grow to fit the
 * marker's half sizes.
 */
#include "chart/engine/ChSeriesPointer.h"

#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChConst.h"
#include "chart/engine/ChSeries.h"
#include "platform/core/ScopeGuard.h"
#include "platform/streaming/PublishedProps.h"

#include <algorithm>
#include <array>
#include <initializer_list>

const TIdentMap& SeriesPointerStyleIdents()
{
    // The names are listed in the same order as the TSeriesPointerStyle enumerators.
    static const TIdentMap Map = TIdentMap::Names({"psRectangle", "psCircle", "psTriangle", "psDownTriangle",
                                                   "psCross", "psDiagCross", "psStar", "psDiamond", "psSmallDot",
                                                   "psNothing", "psLeftTriangle", "psRightTriangle"});
    return Map;
}

TSeriesPointer::TSeriesPointer(TChartSeries* ASeries) : FSeries(ASeries)
{
    // Without a series there is no parent. Draw and Prepare then do nothing, and SetBoolean and
    // SetInteger store directly.
    if (ASeries != nullptr)
        SetParent(ASeries->ParentChart());
    // Any change to the gradient reaches the pointer through CanvasChanged.
    FGradient = std::make_unique<TChGradient>([this](TObject* Sender) { CanvasChanged(Sender); });
}

TSeriesPointer::~TSeriesPointer() = default;

void TSeriesPointer::Publish(TPublisher<TSeriesPointer>& P)
{
    P.Object("Brush", &TSeriesPointer::Brush);
    P.Boolean("Dark3D", &TSeriesPointer::Dark3D, &TSeriesPointer::SetDark3D).Default(true);
    P.Boolean("Draw3D", &TSeriesPointer::Draw3D, &TSeriesPointer::SetDraw3D).Default(true);
    P.Object("Gradient", &TSeriesPointer::Gradient);
    // Both half sizes default to 4 and both 3-D flags to true. Style, InflateMargins and Visible
    // declare no default here.
    P.Integer("HorizSize", &TSeriesPointer::HorizSize, &TSeriesPointer::SetHorizSize).Default(4);
    P.Boolean("InflateMargins", &TSeriesPointer::InflateMargins, &TSeriesPointer::SetInflateMargins);
    P.Object("Pen", &TSeriesPointer::Pen);
    P.Enumeration("Style", &TSeriesPointer::Style, &TSeriesPointer::SetStyle, SeriesPointerStyleIdents());
    P.Integer("Transparency", &TSeriesPointer::Transparency, &TSeriesPointer::SetTransparency).Default(0);
    P.Integer("VertSize", &TSeriesPointer::VertSize, &TSeriesPointer::SetVertSize).Default(4);
    P.Boolean("Visible", &TSeriesPointer::Visible, &TSeriesPointer::SetVisible);
}

void TSeriesPointer::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TSeriesPointer*>(Source)) {
        // The plain fields are copied through the base struct's assignment. The gradient lives
        // behind a unique_ptr, so it is assigned separately. The base Assign still runs for any
        // source, including one that is not a pointer.
        TSeriesPointerFields::operator=(*S);
        FGradient->Assign(S->FGradient.get());
    }
    TChCustomShapeBrushPen::Assign(Source);
}

// ------------------------------------------------------------------ setters

void TSeriesPointer::SetBoolean(bool& Field, bool Value)
{
    // With a parent, the panel's SetBooleanProperty does the store.
    if (Parent() != nullptr)
        Parent()->SetBooleanProperty(Field, Value);
    else
        Field = Value;
}

void TSeriesPointer::SetInteger(int& Field, int Value)
{
    if (Parent() != nullptr)
        Parent()->SetIntegerProperty(Field, Value);
    else
        Field = Value;
}

namespace {

void CheckPointerSize(int Value)
{
    // The check runs before SetInteger, so a rejected size leaves the field unchanged.
    if (Value <= 0)
        throw ChartException(ChMsg_CheckPointerSize);
}

} // namespace

void TSeriesPointer::SetHorizSize(int Value)
{
    CheckPointerSize(Value);
    SetInteger(FHorizSize, Value);
}

void TSeriesPointer::SetVertSize(int Value)
{
    CheckPointerSize(Value);
    SetInteger(FVertSize, Value);
}

void TSeriesPointer::SetStyle(TSeriesPointerStyle Value)
{
    // Style bypasses the parent's property setter. It repaints itself, and only when the value
    // really changed.
    if (FStyle == Value)
        return;
    FStyle = Value;
    Repaint();
}

void TSeriesPointer::SetTransparency(TChTransparency Value)
{
    SetInteger(FTransparency, Value);
}

// ------------------------------------------------------------------ depth and margins

int TSeriesPointer::GetStartZ() const { return FSeries != nullptr ? FSeries->StartZ : 0; }
// MiddleZ is the depth used for the sphere's centre and the small dot.
int TSeriesPointer::GetMiddleZ() const { return FSeries != nullptr ? FSeries->MiddleZ : 0; }
int TSeriesPointer::GetEndZ() const { return FSeries != nullptr ? FSeries->EndZ : 0; }

void TSeriesPointer::CalcHorizMargins(int& LeftMargin, int& RightMargin) const
{
    // Margins only grow. With HorizSize 4, a LeftMargin of 3 becomes 5, while a LeftMargin of 8
    // stays 8.
    if (!Visible() || !FInflateMargins)
        return;
    LeftMargin = std::max(LeftMargin, FHorizSize + 1);
    RightMargin = std::max(RightMargin, FHorizSize + 1);
}

void TSeriesPointer::CalcVerticalMargins(int& TopMargin, int& BottomMargin) const
{
    if (!Visible() || !FInflateMargins)
        return;
    TopMargin = std::max(TopMargin, FVertSize + 1);
    BottomMargin = std::max(BottomMargin, FVertSize + 1);
}

// ------------------------------------------------------------------ drawing

void TSeriesPointer::PrepareCanvas(TCanvas3D* Canvas, TColor ColorValue)
{
    TChartPen* P = Pen();
    if (P->Visible()) {
        // A pen left at clSeriesDefault takes the point's colour. A hidden pen becomes psClear, so
        // no outline is drawn.
        if (P->Color() == clSeriesDefault)
            Canvas->AssignVisiblePenColor(P, ColorValue);
        else
            Canvas->AssignVisiblePen(P);
    } else
        Canvas->Pen->SetStyle(psClear);
    TColor C = Brush()->Color();
    // A default brush colour becomes the point's colour only for a solid brush. Other brush styles
    // are drawn in black.
    if (C == clSeriesDefault)
        C = Brush()->Style() == bsSolid ? ColorValue : clBlack;
    Canvas->AssignBrushColor(Brush(), C, ColorValue);
}

void TSeriesPointer::Prepare()
{
    // The pointer's own brush colour stands in for the default colours here.
    if (Parent() != nullptr)
        PrepareCanvas(Parent()->ChartCanvas(), Color());
}

void TSeriesPointer::Draw(int X, int Y)
{
    Draw(X, Y, Color(), FStyle);
}

void TSeriesPointer::Draw(int X, int Y, TColor AColor, TSeriesPointerStyle AStyle)
{
    if (Parent() != nullptr)
        DrawPointer(Parent()->ChartCanvas(), Parent()->View3D(), X, Y, FHorizSize, FVertSize, AColor, AStyle);
}

void TSeriesPointer::DrawPointer(TCanvas3D* Canvas, bool Is3D, int X, int Y, int H, int V, TColor AColor,
                                 TSeriesPointerStyle AStyle)
{
    TChBlend* Blend = nullptr;
    // The blend box covers the marker, with one pixel added right and bottom because those edges
    // are exclusive.
    if (FTransparency > 0) {
        TRect R{X - H, Y - V, X + H + 1, Y + V + 1};
        const bool Solid = Is3D && FDraw3D && Canvas->View3DOptions != nullptr &&
                           Canvas->View3DOptions->Orthogonal();
        // An orthogonal 3-D cube recedes right and up by its depth. With X 10, H 4 and depth 6,
        // the box spans 6 to 21.
        if (AStyle == psRectangle && Solid) {
            const int Depth = GetEndZ() - GetStartZ();
            R.Right += Depth;
            R.Top -= Depth;
        }
        Blend = Canvas->BeginBlending(Canvas->RectFromRectZ(R, GetStartZ()), FTransparency);
    }
    // Blending is closed even if drawing throws.
    TScopeExit Finish([&] {
        if (Blend != nullptr)
            Canvas->EndBlending(Blend);
    });
    // The shape is drawn first, so the gradient lands on top of the brush fill.
    DrawShape(Canvas, Is3D, X, Y, H, V, AStyle);
    if (FGradient->Visible())
        FillGradient(Canvas, Is3D, X, Y, H, V, AColor, AStyle);
}

void TSeriesPointer::DrawShape(TCanvas3D* Canvas, bool Is3D, int X, int Y, int H, int V, TSeriesPointerStyle AStyle)
{
    // The marker spans 2H + 1 pixels across. Calls that take exclusive right and bottom edges
    // therefore get R + 1 and B + 1.
    const int L = X - H, R = X + H, T = Y - V, B = Y + V;
    const int Z = GetStartZ();
    // Projected places the polygon at the series' start depth, while Flat ignores depth.
    const auto Projected = [&](std::initializer_list<TPoint> Points) {
        Canvas->PolygonWithZ(Points.begin(), static_cast<int>(Points.size()), Z);
    };
    const auto Flat = [&](std::initializer_list<TPoint> Points) {
        Canvas->Polygon(Points.begin(), static_cast<int>(Points.size()));
    };
    const auto Cross = [&] {
        if (Is3D) {
            Canvas->VertLine3D(X, T, B + 1, Z);
            Canvas->HorizLine3D(L, R + 1, Y, Z);
        } else {
            Canvas->DoVertLine(X, T, B + 1);
            Canvas->DoHorizLine(L, R + 1, Y);
        }
    };
    // The second diagonal runs from R to L - 1 to mirror the first, which ends at R + 1.
    const auto DiagCross = [&] {
        if (Is3D) {
            Canvas->LineWithZ(L, T, R + 1, B + 1, Z);
            Canvas->LineWithZ(R, T, L - 1, B + 1, Z);
        } else {
            Canvas->Line(L, T, R + 1, B + 1);
            Canvas->Line(R, T, L - 1, B + 1);
        }
    };

    switch (AStyle) {
    case psRectangle:
        // In 3-D a rectangle becomes a cube from StartZ to EndZ when Draw3D is on, and otherwise a
        // flat rectangle at StartZ.
        if (!Is3D)
            Canvas->Rectangle(L, T, R + 1, B + 1);
        else if (FDraw3D)
            Canvas->Cube(L, R, T, B, Z, GetEndZ(), FDark3D);
        else
            Canvas->RectangleWithZ({L, T, R + 1, B + 1}, Z);
        break;
    case psCircle:
        if (!Is3D)
            Canvas->Ellipse(L, T, R, B);
        else if (FDraw3D && Canvas->SupportsFullRotation())
            Canvas->Sphere(X, Y, GetMiddleZ(), H);
        else
            Canvas->EllipseWithZ(L, T, R, B, Z);
        break;
    case psTriangle:
        if (!Is3D)
            Flat({{L, B}, {R, B}, {X, T}});
        else if (FDraw3D)
            Canvas->Pyramid(true, L, T, R, B, Z, GetEndZ(), FDark3D);
        else
            Projected({{L, B}, {R, B}, {X, T}});
        break;
    case psDownTriangle:
        if (!Is3D)
            Flat({{L, T}, {R, T}, {X, B}});
        else if (FDraw3D)
            Canvas->Pyramid(true, L, B, R, T, Z, GetEndZ(), FDark3D);
        else
            Projected({{L, T}, {R, T}, {X, B}});
        break;
    case psCross:
        Cross();
        break;
    case psDiagCross:
        DiagCross();
        break;
    case psStar:
        Cross();
        DiagCross();
        break;
    case psDiamond:
        if (Is3D)
            Projected({{L, Y}, {X, T}, {R, Y}, {X, B}});
        else
            Flat({{L, Y}, {X, T}, {R, Y}, {X, B}});
        break;
    case psSmallDot:
        if (Is3D)
            Canvas->SetPixel3D(X, Y, GetMiddleZ(), Canvas->Brush->Color());
        else
            Canvas->SetPixel(X, Y, Canvas->Brush->Color());
        break;
    case psNothing:
        break;
    case psLeftTriangle:
        if (Is3D)
            Projected({{L, Y}, {R, B}, {R, T}});
        else
            Flat({{L, Y}, {R, B}, {R, T}});
        break;
    case psRightTriangle:
        if (Is3D)
            Projected({{R, Y}, {L, B}, {L, T}});
        else
            Flat({{R, Y}, {L, B}, {L, T}});
        break;
    }
}

void TSeriesPointer::FillGradient(TCanvas3D* Canvas, bool Is3D, int X, int Y, int H, int V, TColor AColor,
                                  TSeriesPointerStyle AStyle)
{
    const int PenWidth = Pen()->Visible() ? Pen()->Width() : 0;
    // Only the left and top edges are inset by the pen width. With X 10, H 4 and a pen width of 1,
    // the box spans 7 to 14.
    TRect G{X - H + PenWidth, Y - V + PenWidth, X + H, Y + V};
    if (!FKeepGradientEnd) {
        // Taking the point's colour is part of drawing, not a change.
        if (Parent() != nullptr) {
            // The end colour is set on every draw unless KeepGradientEnd is on. RepaintOnChange is
            // off only while it is set and is restored afterwards, so drawing does not trigger
            // another repaint.
            TValueRollback<bool> Quiet(Parent()->RepaintOnChange, false);
            FGradient->SetEndColor(AColor);
        } else
            FGradient->SetEndColor(AColor);
    }
    const int Z = GetStartZ();
    const bool Perspective = Is3D && Canvas->View3DOptions != nullptr && !Canvas->View3DOptions->Orthogonal();
    // Under perspective a rectangle no longer projects to an upright box. The gradient is drawn
    // through its four projected corners instead, with right and bottom also inset.
    if (Perspective && AStyle == psRectangle) {
        G.Right -= PenWidth;
        G.Bottom -= PenWidth;
        FGradient->Draw(Canvas, Canvas->FourPointsFromRect(G, Z));
        return;
    }
    if (Is3D)
        G = Canvas->CalcRect3D(G, Z);
    const int L = X - H, R = X + H, T = Y - V, B = Y + V;
    const auto At = [&](int PX, int PY) { return Is3D ? Canvas->Calculate3DPosition(PX, PY, Z) : TPoint{PX, PY}; };
    // Each triangle corner is projected, the triangle is clipped, and the gradient is painted over
    // its bounding rectangle.
    const auto Triangle = [&](std::array<TPoint, 3> P) {
        for (TPoint& Q : P)
            Q = At(Q.X, Q.Y);
        Canvas->ClipPolygon(P.data(), 3);
        FGradient->Draw(Canvas, RectFromTriangle(P));
        Canvas->UnClipRectangle();
    };
    switch (AStyle) {
    case psRectangle:
        // Clipping keeps the gradient inside the rectangle or ellipse.
        Canvas->ClipRectangle(G);
        FGradient->Draw(Canvas, G);
        Canvas->UnClipRectangle();
        break;
    case psCircle:
        Canvas->ClipEllipse(G);
        FGradient->Draw(Canvas, G);
        Canvas->UnClipRectangle();
        break;
    case psDiamond:
        // The diamond's four projected corners are passed straight to the gradient, with no
        // clipping.
        FGradient->Draw(Canvas, TFourPoints{At(L, Y), At(X, T), At(R, Y), At(X, B)});
        break;
    case psLeftTriangle:
        Triangle({TPoint{L, Y}, TPoint{R, B}, TPoint{R, T}});
        break;
    case psRightTriangle:
        Triangle({TPoint{R, Y}, TPoint{L, B}, TPoint{L, T}});
        break;
    case psTriangle:
        // The up and down triangles get a gradient only while Draw3D is off, even when the chart
        // is flat.
        if (!FDraw3D)
            Triangle({TPoint{L, B}, TPoint{R, B}, TPoint{X, T}});
        break;
    case psDownTriangle:
        if (!FDraw3D)
            Triangle({TPoint{L, T}, TPoint{R, T}, TPoint{X, B}});
        break;
    // Crosses, stars, dots and psNothing get no gradient.
    default:
        break;
    }
}
