// Framed chart elements: fill brush, outline pen, bevel, shadow, gradient,
// rounded corners, translucency and rotation.
#include "chart/engine/ChProcs.h"

#include <cmath>
#include <numbers>

void RectToFourPoints(const TRect& R, double Angle, TFourPoints& Points)
{
    int Cx, Cy;
    RectCenter(R, Cx, Cy);
    // The rect is rotated about its centre by Angle degrees. At 90°, S=1 and C=0, so a corner 10
    // right of the centre maps to 10 above it. Points go in the order top-left, top-right,
    // bottom-right, bottom-left.
    const double Radians = Angle * std::numbers::pi / 180.0;
    const double S = std::sin(Radians);
    const double C = std::cos(Radians);
    const auto Turn = [&](int X, int Y) {
        const double Dx = X - Cx;
        const double Dy = Y - Cy;
        return TPoint{ChRound(Dx * C + Dy * S) + Cx, ChRound(-Dx * S + Dy * C) + Cy};
    };
    Points[0] = Turn(R.Left, R.Top);
    Points[1] = Turn(R.Right, R.Top);
    Points[2] = Turn(R.Right, R.Bottom);
    Points[3] = Turn(R.Left, R.Bottom);
}

// ------------------------------------------------------------------ brush and pen

TChCustomShapeBrushPen::TChCustomShapeBrushPen() : TChCustomShapeBrushPen(std::make_unique<TChartBrush>()) {}

TChCustomShapeBrushPen::TChCustomShapeBrushPen(std::unique_ptr<TChartBrush> ABrush)
    : FBrush(std::move(ABrush)), FPen(std::make_unique<TChartPen>())
{
    // Shapes start solid in clDefault, and changes to both the brush and pen are routed to
    // CanvasChanged.
    FBrush->SetColor(clDefault);
    FBrush->SetStyle(bsSolid);
    FBrush->OnChange = [this](TObject* Sender) { CanvasChanged(Sender); };
    FPen->OnChange = [this](TObject* Sender) { CanvasChanged(Sender); };
}

TChCustomShapeBrushPen::~TChCustomShapeBrushPen() = default;

void TChCustomShapeBrushPen::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TChCustomShapeBrushPen*>(Source);
    // Non-shape sources fall back to TPersistent::Assign. FVisible is copied directly, bypassing
    // SetVisible and any parent handling.
    if (Other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    if (Other == this)
        return;
    FBrush->Assign(Other->Brush());
    FPen->Assign(Other->Pen());
    FVisible = Other->FVisible;
}

void TChCustomShapeBrushPen::SetVisible(bool Value)
{
    // With a parent, the change is handed to the panel's property setter; without one, the value
    // is just stored.
    if (FParent != nullptr)
        FParent->SetBooleanProperty(FVisible, Value);
    else
        FVisible = Value;
}

void TChCustomShapeBrushPen::Repaint()
{
    // Without a parent, Repaint does nothing.
    if (FParent != nullptr)
        FParent->Invalidate();
}

// ------------------------------------------------------------------ the shape

TChCustomShape::TChCustomShape(TCustomChPanel* Panel) : TChCustomShapeBrushPen()
{
    // The parent is set before Init, so both constructors leave the shape attached with a font
    // ready.
    SetParent(Panel);
    Init();
}

TChCustomShape::TChCustomShape(TCustomChPanel* Panel, std::unique_ptr<TChartBrush> ABrush)
    : TChCustomShapeBrushPen(std::move(ABrush))
{
    SetParent(Panel);
    Init();
}

void TChCustomShape::Init()
{
    FFont = std::make_unique<TChFont>([this](TObject* Sender) { CanvasChanged(Sender); });
}

TChCustomShape::~TChCustomShape() = default;

// This is the factory used by Gradient() on first access. The change callback is attached there,
// not here.
std::unique_ptr<TChGradient> TChCustomShape::CreateGradient()
{
    return std::make_unique<TChGradient>();
}

void TChCustomShape::InitShadow(TChShadow* AShadow)
{
    // Shadows start black with size 3, and the same values are recorded as the defaults.
    AShadow->SetColor(clBlack);
    AShadow->SetSize(3);
    AShadow->DefaultColor = clBlack;
    AShadow->DefaultSize = 3;
}

TChShadow* TChCustomShape::Shadow()
{
    if (!FShadow) {
        FShadow = std::make_unique<TChShadow>();
        InitShadow(FShadow.get());
        FShadow->OnChange = [this](TObject* Sender) { CanvasChanged(Sender); };
    }
    return FShadow.get();
}

void TChCustomShape::SetShadow(TChShadow* Value)
{
    // This follows the same pattern as SetGradient: null frees the shadow, the shadow it already
    // holds is skipped, and anything else is copied in.
    if (Value == nullptr)
        FShadow.reset();
    else if (Value != FShadow.get())
        Shadow()->Assign(Value);
}

TChGradient* TChCustomShape::Gradient()
{
    if (!FGradient) {
        FGradient = CreateGradient();
        FGradient->OnChange = [this](TObject* Sender) { CanvasChanged(Sender); };
    }
    return FGradient.get();
}

void TChCustomShape::SetGradient(TChGradient* Value)
{
    if (Value == nullptr)
        FGradient.reset();
    else if (Value != FGradient.get())
        Gradient()->Assign(Value);
}

void TChCustomShape::SetBevel(TBevelCut Value)
{
    if (FBevel != Value) {
        FBevel = Value;
        Repaint();
    }
}

void TChCustomShape::SetBevelWidth(int Value)
{
    if (FBevelWidth != Value) {
        FBevelWidth = Value;
        Repaint();
    }
}

void TChCustomShape::SetShapeStyle(TChartObjectShapeStyle Value)
{
    if (FShapeStyle != Value) {
        FShapeStyle = Value;
        Repaint();
    }
}

void TChCustomShape::SetTransparency(TChTransparency Value)
{
    if (FTransparency != Value) {
        FTransparency = Value;
        Repaint();
    }
}

void TChCustomShape::SetColor(TColor Value)
{
    if (Parent() != nullptr)
        Parent()->SetColorProperty(FColor, Value);
    else
        FColor = Value;
}

void TChCustomShape::SetTransparent(bool Value)
{
    if (Parent() != nullptr)
        Parent()->SetBooleanProperty(FTransparent, Value);
    else
        FTransparent = Value;
}

void TChCustomShape::Assign(TPersistent* Source)
{
    if (auto* Other = dynamic_cast<TChCustomShape*>(Source)) {
        if (Other == this)
            return;
        // The fields, font, gradient and shadow follow the source. The gradient and shadow are
        // freed when the source has none. The base Assign then copies the brush, pen and
        // visibility.
        TChCustomShapeFields::operator=(*Other);
        FFont->Assign(Other->Font());
        SetGradient(Other->FGradient.get());
        SetShadow(Other->FShadow.get());
    }
    TChCustomShapeBrushPen::Assign(Source);
}

void TChCustomShape::DrawOutline(TCanvas3D* C, const TRect& R, double Angle, int Z)
{
    // Only a positive angle rotates; zero or negative angles draw unrotated. Rounded corners
    // (radius 16) appear only on canvases without full rotation when the style is not
    // fosRectangle.
    if (Angle > 0) {
        TFourPoints P;
        RectToFourPoints(R, Angle, P);
        C->Polygon(P);
    } else if (C->SupportsFullRotation())
        C->RectangleWithZ(R, Z);
    else if (FShapeStyle == fosRectangle)
        C->Rectangle(R);
    else
        C->RoundRect(R, 16, 16);
}

void TChCustomShape::DrawRectRotated(const TRect& Rect, double Angle, int Z)
{
    // Transparent shapes, and shapes with no parent, draw nothing.
    if (FTransparent || Parent() == nullptr)
        return;
    TCanvas3D* C = Parent()->ChartCanvas();

    TChBlend* Blend = nullptr;
    if (FTransparency > 0) {
        TRect Area = Rect;
        // For a rotated shape, the blend area is the bounding box of the four rotated corners.
        if (Angle != 0) {
            TFourPoints P;
            RectToFourPoints(Rect, Angle, P);
            Area = RectFromPolygon(P.data(), 4);
        }
        Blend = C->BeginBlending(Area, FTransparency);
    }

    // Shadows are drawn only under a non-clear brush. The solid shadow via Draw is used only for
    // unrotated rectangles, and on the front plane when the canvas cannot fully rotate.
    if (FShadow && FShadow->Size() != 0 && Brush()->Style() != bsClear) {
        if (Angle == 0 && FShapeStyle == fosRectangle) {
            const bool Front = !C->SupportsFullRotation();
            if (Front)
                C->FrontPlaneBegin();
            FShadow->Draw(C, Rect, Z);
            if (Front)
                C->FrontPlaneEnd();
        }
        if (FTransparency > 0) {
            // A translucent shape's shadow is the outline itself, offset and filled with the
            // shadow colour. With a shadow size of 3 and a visible pen of width 2, it shifts by 5.
            int Dx = FShadow->HorizSize();
            int Dy = FShadow->VertSize();
            if (FShadow->Size() > 0 && Pen()->Visible()) {
                Dx += Pen()->Width();
                Dy += Pen()->Width();
            }
            C->Pen->SetStyle(psClear);
            C->Brush->SetStyle(bsSolid);
            C->Brush->SetColor(FShadow->Color());
            TRect Moved = Rect;
            OffsetRect(Moved, Dx, Dy);
            TChBlend* ShadowBlend = nullptr;
            if (FShadow->Transparency() > 0)
                ShadowBlend = C->BeginBlending(Moved, FShadow->Transparency());
            DrawOutline(C, Moved, Angle, Z);
            if (ShadowBlend != nullptr)
                C->EndBlending(ShadowBlend);
        }
    }

    if (FGradient && FGradient->Visible()) {
        if (Angle <= 0) {
            if (C->SupportsFullRotation()) {
                C->GradientZ = Z;
                FGradient->Draw(C, Rect);
                C->GradientZ = 0;
            } else
                FGradient->Draw(C, Rect, FShapeStyle == fosRoundRectangle ? 16 : 0);
        } else {
            TFourPoints P;
            RectToFourPoints(Rect, Angle, P);
            if (C->SupportsFullRotation())
                FGradient->Draw(C, P, Z);
            else
                FGradient->Draw(static_cast<TChCanvas*>(C), P);
        }
        // The brush is cleared after the gradient so the outline that follows does not paint over
        // it.
        C->Brush->SetStyle(bsClear);
    } else
        C->AssignBrush(Brush(), FColor);

    C->AssignVisiblePen(Pen());
    DrawOutline(C, Rect, Angle, Z);

    if (Angle == 0) {
        // Bevels are drawn only unrotated, and on a copy of Rect.
        TRect R = Rect;
        DrawBevel(C, FBevel, R, FBevelWidth, 0);
    }
    if (Blend != nullptr)
        C->EndBlending(Blend);
}

// ------------------------------------------------------------------ frame width and positioned shapes

int ShapeFrameWidth(TChCustomShape* Shape, bool CheckDefaultColor)
{
    int F = 0;
    TChartPen* P = Shape->Pen();
    // With CheckDefaultColor, a pen in clDefault contributes 0. A bevel overrides the pen width,
    // so a pen of 2 with a bevel of 4 gives 4.
    if (P->Visible() && !(CheckDefaultColor && P->Color() == clDefault))
        F = P->Width();
    if (Shape->Bevel() != bvNone)
        F = Shape->BevelWidth();
    return F;
}


void TChCustomShapePosition::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TChCustomShapePosition*>(Source)) {
        FCustomPosition = S->FCustomPosition;
        if (FCustomPosition) {
            // This keeps this shape's own size and moves it to the source's corner. A 100x40 shape
            // copying Left 10 and Top 20 becomes {10,20,110,60}.
            const int W = ShapeBounds.Right - ShapeBounds.Left, H = ShapeBounds.Bottom - ShapeBounds.Top;
            ShapeBounds = {S->Left(), S->Top(), S->Left() + W, S->Top() + H};
        }
    }
    TChCustomShape::Assign(Source);
}

void TChCustomShapePosition::SetCustomPosition(bool Value)
{
    if (Parent() != nullptr)
        Parent()->SetBooleanProperty(FCustomPosition, Value);
    else
        FCustomPosition = Value;
}

void TChCustomShapePosition::SetLeft(int Value)
{
    // Setting Left switches to custom position directly, without going through the parent, and
    // moves only the left edge.
    FCustomPosition = true;
    if (Parent() != nullptr)
        Parent()->SetIntegerProperty(ShapeBounds.Left, Value);
    else
        ShapeBounds.Left = Value;
}

void TChCustomShapePosition::SetTop(int Value)
{
    // As with SetLeft, this forces custom position and moves only the top edge.
    FCustomPosition = true;
    if (Parent() != nullptr)
        Parent()->SetIntegerProperty(ShapeBounds.Top, Value);
    else
        ShapeBounds.Top = Value;
}

