// The chart canvas over the platform canvas: state, 2-D primitives, the
// buffered drawing pass, clipping and the 3-D projection.
#include "chart/canvas/ChCanvas.h"

#include <algorithm>
#include <cmath>

// Starts the font zoom at 100.0, the value that stays when InitWindow gets no view options.
TChCanvas3D::TChCanvas3D()
{
    FontZoomFactor = 100.0;
}

TChCanvas3D::~TChCanvas3D()
{
    // Frees the buffer bitmap through DeleteBitmap, so the canvas is unbound from the bitmap's
    // canvas before that canvas goes away.
    DeleteBitmap();
}

// ------------------------------------------------------------------ state

TColor TChCanvas3D::BackColor()
{
    return ReferenceCanvas->BackgroundColor();
}

TCanvasBackMode TChCanvas3D::BackMode()
{
    // Any device mode other than bkOpaque reads as cbmTransparent, so cbmNone is never returned
    // here.
    return ReferenceCanvas->BackgroundMode() == bkOpaque ? cbmOpaque : cbmTransparent;
}

int TChCanvas3D::TextAlign()
{
    return static_cast<int>(ReferenceCanvas->TextAlign());
}

void TChCanvas3D::SetBackColor(TColor Color)
{
    // The colour goes through ColorToRGB before it reaches the device, as it does in SetPixel.
    ReferenceCanvas->SetBackgroundColor(ColorToRGB(Color));
}

void TChCanvas3D::SetBackMode(TCanvasBackMode Mode)
{
    // The device knows only the two modes; cbmNone leaves the mode alone.
    if (Mode == cbmTransparent)
        ReferenceCanvas->SetBackgroundMode(bkTransparent);
    else if (Mode == cbmOpaque)
        ReferenceCanvas->SetBackgroundMode(bkOpaque);
}

void TChCanvas3D::SetTextAlign(int Align)
{
    ReferenceCanvas->SetTextAlign(static_cast<unsigned>(Align));
}

TColor TChCanvas3D::GetPixel(int X, int Y)
{
    return ReferenceCanvas->Pixels(X, Y);
}

void TChCanvas3D::SetPixel(int X, int Y, TColor Color)
{
    ReferenceCanvas->SetPixels(X, Y, ColorToRGB(Color));
}

void TChCanvas3D::SetMonochrome(bool Value)
{
    // Setting the same value returns early with no repaint.
    if (FMonochromeFlag == Value)
        return;
    FMonochromeFlag = Value;
    // A changed mode marks the buffered image stale, so ReDrawBitmap will not reuse a picture
    // drawn in the old mode.
    FBufferStale = true;
    if (View3DOptions != nullptr)
        View3DOptions->Repaint();
}

void TChCanvas3D::SetUseBuffer(bool Value)
{
    // Setting the same value returns early and leaves the bitmap and binding untouched.
    if (FBuffered == Value)
        return;
    FBuffered = Value;
    // Turning buffering off frees the bitmap, and DeleteBitmap unbinds the canvas if it was
    // drawing there; the next InitWindow binds the destination canvas. Turning it on with a bitmap
    // already present rebinds to that bitmap; with none, InitWindow creates it.
    if (!Value && FBufferBitmap) {
        DeleteBitmap();
        FBufferStale = true;
    } else if (Value && FBufferBitmap)
        SetCanvas(FBufferBitmap->Canvas());
}

// ------------------------------------------------------------------ 2-D primitives

void TChCanvas3D::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    ReferenceCanvas->Arc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TChCanvas3D::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    ReferenceCanvas->Pie(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TChCanvas3D::Draw(int X, int Y, TGraphic* Graphic)
{
    // Null and empty graphics are skipped; StretchDraw below skips only null.
    if (Graphic != nullptr && !Graphic->Empty())
        ReferenceCanvas->Draw(X, Y, Graphic);
}

void TChCanvas3D::StretchDraw(const TRect& R, TGraphic* Graphic)
{
    if (Graphic != nullptr)
        ReferenceCanvas->StretchDraw(R, Graphic);
}

void TChCanvas3D::Ellipse(int X1, int Y1, int X2, int Y2)
{
    ReferenceCanvas->Ellipse(X1, Y1, X2, Y2);
}

void TChCanvas3D::FillRect(const TRect& R)
{
    ReferenceCanvas->FillRect(R);
}

void TChCanvas3D::EraseBackground(const TRect& R)
{
    // Paints the rectangle with the current brush, the same as FillRect.
    ReferenceCanvas->FillRect(R);
}

void TChCanvas3D::MoveTo(int X, int Y)
{
    ReferenceCanvas->MoveTo(X, Y);
}

void TChCanvas3D::LineTo(int X, int Y)
{
    ReferenceCanvas->LineTo(X, Y);
}

void TChCanvas3D::Line(int X0, int Y0, int X1, int Y1)
{
    // The pen's current position ends at (X1, Y1), so a following LineTo continues from the end
    // point.
    ReferenceCanvas->MoveTo(X0, Y0);
    ReferenceCanvas->LineTo(X1, Y1);
}

void TChCanvas3D::Lines(const TPoint* Ends, int Count)
{
    ReferenceCanvas->Lines(Ends, Count);
}

void TChCanvas3D::DoHorizLine(int X0, int X1, int Y)
{
    Line(X0, Y, X1, Y);
}

void TChCanvas3D::DoVertLine(int X, int Y0, int Y1)
{
    Line(X, Y0, X, Y1);
}

void TChCanvas3D::Rectangle(int X0, int Y0, int X1, int Y1)
{
    ReferenceCanvas->Rectangle(X0, Y0, X1, Y1);
}

void TChCanvas3D::Rectangles(const TRect* Rects, int Count)
{
    ReferenceCanvas->Rectangles(Rects, Count);
}

void TChCanvas3D::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    ReferenceCanvas->RoundRect(X1, Y1, X2, Y2, X3, Y3);
}

void TChCanvas3D::Polyline(const TPoint* Points, int Count)
{
    ReferenceCanvas->Polyline(Points, Count);
}

void TChCanvas3D::Polygon(const TPoint* Points, int Count)
{
    ReferenceCanvas->Polygon(Points, Count);
}

void TChCanvas3D::ClipRectangle(const TRect& R)
{
    ClipCanvas(ReferenceCanvas, R);
}

void TChCanvas3D::UnClipRectangle()
{
    UnClipCanvas(ReferenceCanvas);
}

// ------------------------------------------------------------------ the drawing pass

TRect TChCanvas3D::InitWindow(TCanvas* DestCanvas, TView3DOptions* Options, TColor ABackColor,
                              bool Is3D, const TRect& UserRect)
{
    Bounds = UserRect;
    View3DOptions = Options;
    // The font zoom is only replaced when options are given; otherwise the earlier value stays.
    if (Options != nullptr)
        FontZoomFactor = Options->FontZoom();

    FMode3D = Is3D;
    // The projection state is reset on every pass, so a 2-D pass draws with no ortho shift and a
    // zoom of 1.
    UseOrthoProjection = false;
    FZoomScale = 1.0;
    if (Is3D) {
        if (Options != nullptr) {
            UseOrthoProjection = Options->Orthogonal();
            if (UseOrthoProjection) {
                int A = Options->OrthoAngle();
                // Angles above 90 are mirrored: 120 becomes 60 with FOrthoDX set to -1, so depth
                // then runs leftwards instead of rightwards.
                if (A > 90) {
                    FOrthoDX = -1;
                    A = 180 - A;
                } else
                    FOrthoDX = 1;
                const double C = std::cos(A * ChPiStep);
                // FOrthoDY is the tangent of the angle, the vertical shift per unit of depth; at
                // 45 it is 1. Near 90, where the cosine falls below 0.01, it is held at 1 rather
                // than growing without bound.
                FOrthoDY = C < 0.01 ? 1.0 : std::sin(A * ChPiStep) / C;
            }
            // The zoom is a percentage: 150 gives a scale of 1.5.
            FZoomScale = Options->Zoom() * 0.01;
            FZoomFonts = Options->ZoomText();
        }
        // Only the rotated projection needs the sines and cosines; the ortho path uses FOrthoDX
        // and FOrthoDY alone.
        if (!UseOrthoProjection)
            CalcTrigValues();
    }

    if (FBuffered) {
        // Negative widths or heights clamp to 0, so an inverted rectangle yields an empty bitmap
        // instead of a negative size.
        const int W = std::max(UserRect.Right - UserRect.Left, 0);
        const int H = std::max(UserRect.Bottom - UserRect.Top, 0);
        if (!FBufferBitmap)
            FBufferBitmap = std::make_unique<TBitmap>();
        FBufferBitmap->SetSize(W, H);
        // The bitmap canvas's change handlers are cleared, so drawing into the buffer does not
        // fire them.
        FBufferBitmap->Canvas()->OnChange = nullptr;
        FBufferBitmap->Canvas()->OnChanging = nullptr;
        SetCanvas(FBufferBitmap->Canvas());
        // Drawing goes into a bitmap of the rectangle's size, so callers get a rectangle at the
        // origin; ShowImage later copies the bitmap back at UserRect's corner.
        return {0, 0, W, H};
    }
    SetCanvas(DestCanvas);
    return UserRect;
}

void TChCanvas3D::CalcTrigValues()
{
    // Elevation and rotation are negated and tilt is not; with no options all three angles are 0
    // (sines 0, cosines 1).
    const int E = View3DOptions != nullptr ? -View3DOptions->Elevation() : 0;
    const int R = View3DOptions != nullptr ? -View3DOptions->Rotation() : 0;
    const int T = View3DOptions != nullptr ? View3DOptions->Tilt() : 0;
    // Perspective is switched off here, and only Projection turns it back on, so Projection must
    // run after this call.
    FPerspectiveOn = false;
    FPerspectiveScale = 0;
    FSinElevation = std::sin(E * ChPiStep);
    FCosElevation = std::cos(E * ChPiStep);
    FSinRotation = std::sin(R * ChPiStep);
    FCosRotation = std::cos(R * ChPiStep);
    FSinTilt = std::sin(T * ChPiStep);
    FCosTilt = std::cos(T * ChPiStep);
    FTiltOn = T != 0;

    const double sE = FSinElevation, cE = FCosElevation, sR = FSinRotation, cR = FCosRotation;
    const double sT = FSinTilt, cT = FCosTilt;
    // These six coefficients serve only Calculate2DPosition, which divides by K3 and K2.
    FInverseK1 = cR * sT;
    // K2 and K3 are divisors and are floored at 0.00001. At a rotation of 90 the cosine is 0,
    // which would make K2 zero.
    FInverseK2 = std::max(cR * cT, 0.00001);
    FInverseK3 = std::max(sE * sR * sT + cE * cT, 0.00001);
    FInverseK4 = cT * sE * sR - cE * sT;
    FInverseK5 = cE * sR * sT - cT * sE;
    FInverseK6 = cE * cT * sR + sE * sT;
}

void TChCanvas3D::Projection(int MaxDepth, const TRect& ABounds, const TRect& Rect)
{
    // The scene turns around the rectangle's centre, moved by CentreOffset; depth is centred at
    // half of MaxDepth, so MaxDepth 100 with no offset gives 50.
    RectCenter(Rect, FCentreX, FCentreY);
    FCentreX += ChRound(CentreOffset.X);
    FCentreY += ChRound(CentreOffset.Y);
    FCentreZ = ChRound(MaxDepth * 0.5 + CentreOffset.Z);
    // The origin is where the turned centre lands on screen: the centre plus the view's horizontal
    // and vertical offsets.
    FOriginX = FCentreX;
    FOriginY = FCentreY;
    if (View3DOptions != nullptr) {
        FOriginX += View3DOptions->HorizOffset();
        FOriginY += View3DOptions->VertOffset();
        const int Width = Rect.Right - Rect.Left;
        // An empty rectangle has no perspective (it would divide by zero).
        FPerspectiveOn = View3DOptions->Perspective() > 0 && Width > 0;
        if (FPerspectiveOn)
            FPerspectiveScale = View3DOptions->Perspective() * FZoomScale * (1.0 / 150.0) / Width;
    }
}

void TChCanvas3D::ShowImage(TCanvas* DestCanvas, TCanvas* DefaultCanvas, const TRect& UserRect)
{
    // Clearing the stale flag after the copy lets ReDrawBitmap reuse this image until something
    // marks it stale again.
    if (FBuffered && FBufferBitmap) {
        TransferBitmap(UserRect.Left, UserRect.Top, DestCanvas);
        FBufferStale = false;
    }
    // The canvas is rebound to DefaultCanvas whether or not a buffer was shown.
    SetCanvas(DefaultCanvas);
}

bool TChCanvas3D::ReDrawBitmap()
{
    // False tells the caller it must draw the chart again, because there is no image or the image
    // no longer matches the state.
    if (FBufferStale || !FBufferBitmap)
        return false;
    // The buffer is painted at 0,0 on whatever canvas is currently bound.
    TransferBitmap(0, 0, ReferenceCanvas);
    return true;
}

void TChCanvas3D::PolygonFour()
{
    // Draws whatever the caller last put into FQuadPoints, with the current pen and brush.
    ReferenceCanvas->Polygon(FQuadPoints.data(), 4);
}

void TChCanvas3D::DeleteBitmap()
{
    if (!FBufferBitmap)
        return;
    TCanvas* BitmapCanvas = FBufferBitmap->Canvas();
    // Any clip saved for the bitmap's canvas is dropped before the bitmap is freed.
    ChForgetSavedClip(BitmapCanvas);
    // Never leave the canvas bound to a surface that is gone.
    if (ReferenceCanvas == BitmapCanvas)
        SetCanvas(nullptr);
    FBufferBitmap.reset();
}

void TChCanvas3D::TransferBitmap(int X, int Y, TCanvas* Canvas)
{
    if (FBufferBitmap && Canvas != nullptr)
        Canvas->Draw(X, Y, FBufferBitmap.get());
}

// ------------------------------------------------------------------ projection

TPoint TChCanvas3D::Calculate3DPosition(int X, int Y, int Z)
{
    // In plain 2-D the integer point is returned as given, with no zoom or offset.
    if (!UseOrthoProjection && !FMode3D)
        return {X, Y};
    // Without tilt the rotated form gives the same numbers (cos 0 = 1, sin 0 = 0).
    return Calculate3DPositionFloat(X, Y, Z);
}

TPoint TChCanvas3D::Calculate3DPositionFloat(double X, double Y, int Z)
{
    if (UseOrthoProjection)
        return {ChRound(((X - FCentreX) + Z * FOrthoDX) * FZoomScale) + FOriginX,
                ChRound(((Y - FCentreY) - Z * FOrthoDY) * FZoomScale) + FOriginY};
    if (!FMode3D)
        return {ChRound(X), ChRound(Y)};
    const double XC = X - FCentreX;
    const double YC = Y - FCentreY;
    const double ZC = static_cast<double>(Z) - FCentreZ;
    // D is the depth after turning about the vertical axis by the rotation.
    const double D = ZC * FCosRotation - XC * FSinRotation;
    double S = FZoomScale;
    if (FPerspectiveOn)
        S = FZoomScale / ((FCosElevation * D + YC * FSinElevation) * FPerspectiveScale + 1);
    const double A = XC * FCosRotation + ZC * FSinRotation;
    const double B = YC * FCosElevation - FSinElevation * D;
    // Tilt turns the result in the screen plane. With all angles at 0, A is XC and B is YC, so the
    // point is its offset from the centre times the zoom, plus the origin.
    return {ChRound((FCosTilt * A - FSinTilt * B) * S) + FOriginX, ChRound((FCosTilt * B + FSinTilt * A) * S) + FOriginY};
}

void TChCanvas3D::Calculate2DPosition(int& X, int& Y, int Z)
{
    // With a zoom of 0 there is no inverse, and X and Y are left as given; they are also unchanged
    // in plain 2-D.
    if (FZoomScale == 0)
        return;
    const double Q = 1.0 / FZoomScale;
    const int X0 = X;
    const int Y0 = Y;
    if (UseOrthoProjection) {
        // This undoes the ortho mapping above: the origin offset is removed and the zoom divided
        // out, then the depth shift is taken back.
        X = ChRound((X0 - FOriginX) * Q - Z * FOrthoDX) + FCentreX;
        Y = ChRound((Y0 - FOriginY) * Q + Z * FOrthoDY) + FCentreY;
    } else if (FMode3D) {
        const double ZC = static_cast<double>(Z) - FCentreZ;
        // The rotated inverse is solved for one fixed depth with the K coefficients from
        // CalcTrigValues. Each line uses the other axis's untouched input, held in X0 and Y0,
        // because X is overwritten first.
        X = ChRound(((X0 - FOriginX) * Q - ZC * FInverseK5 - (Y0 - FCentreY) * FInverseK1) / FInverseK3) + FCentreX;
        Y = ChRound(((Y0 - FOriginY) * Q - ZC * FInverseK6 - (X0 - FCentreX) * FInverseK4) / FInverseK2) + FCentreY;
    }
}

void TChCanvas3D::DisableRotation()
{
    // Calls must pair: a second DisableRotation before EnableRotation would save the already-false
    // mode and lose the real one.
    FSavedMode3D = FMode3D;
    FMode3D = false;
}

void TChCanvas3D::EnableRotation()
{
    FMode3D = FSavedMode3D;
}

// ------------------------------------------------------------------ 3-D lines and planes

TColor TChCanvas3D::GetPixel3D(int X, int Y, int Z)
{
    const TPoint P = Calculate3DPosition(X, Y, Z);
    return GetPixel(P.X, P.Y);
}

void TChCanvas3D::SetPixel3D(int X, int Y, int Z, TColor Color)
{
    const TPoint P = Calculate3DPosition(X, Y, Z);
    // A pen width of 1 or less sets a single pixel; wider pens draw a filled dot.
    if (Pen->Width() <= 1)
        SetPixel(P.X, P.Y, Color);
    else {
        // A dot as wide as the pen, in the pen's own colour (a line of no
        // length paints nothing on every device).
        const int W = Pen->Width();
        const TPenStyle OldPen = Pen->Style();
        const TColor OldColor = Brush->Color();
        const TBrushStyle OldStyle = Brush->Style();
        Brush->SetStyle(bsSolid);
        Brush->SetColor(Pen->Color());
        Pen->SetStyle(psClear);
        // The dot is centred on the projected point: a width of 4 at (10,10) fills the ellipse
        // from (8,8) to (12,12).
        const int Left = P.X - W / 2, Top = P.Y - W / 2;
        ReferenceCanvas->Ellipse(Left, Top, Left + W, Top + W);
        // The pen style and the brush style and colour are put back afterwards, so the caller's
        // drawing state is unchanged.
        Pen->SetStyle(OldPen);
        Brush->SetStyle(OldStyle);
        Brush->SetColor(OldColor);
    }
}

void TChCanvas3D::MoveTo3D(int X, int Y, int Z)
{
    const TPoint P = Calculate3DPosition(X, Y, Z);
    ReferenceCanvas->MoveTo(P.X, P.Y);
}

void TChCanvas3D::LineTo3D(int X, int Y, int Z)
{
    const TPoint P = Calculate3DPosition(X, Y, Z);
    ReferenceCanvas->LineTo(P.X, P.Y);
}

void TChCanvas3D::LineWithZ(int X0, int Y0, int X1, int Y1, int Z)
{
    // Like the other 3-D lines below, this leaves the pen's current position at the projected end
    // point.
    MoveTo3D(X0, Y0, Z);
    LineTo3D(X1, Y1, Z);
}

void TChCanvas3D::HorizLine3D(int Left, int Right, int Y, int Z)
{
    MoveTo3D(Left, Y, Z);
    LineTo3D(Right, Y, Z);
}

void TChCanvas3D::VertLine3D(int X, int Top, int Bottom, int Z)
{
    MoveTo3D(X, Top, Z);
    LineTo3D(X, Bottom, Z);
}

void TChCanvas3D::ZLine3D(int X, int Y, int Z0, int Z1)
{
    MoveTo3D(X, Y, Z0);
    LineTo3D(X, Y, Z1);
}

void TChCanvas3D::RectangleWithZ(const TRect& R, int Z)
{
    FQuadPoints = FourPointsFromRect(R, Z);
    PolygonFour();
}

void TChCanvas3D::RectangleY(int Left, int Y, int Right, int Z0, int Z1)
{
    // A horizontal face at height Y. The corners go around the quad, so the polygon never crosses
    // itself.
    FQuadPoints = {Calculate3DPosition(Left, Y, Z0), Calculate3DPosition(Right, Y, Z0),
                   Calculate3DPosition(Right, Y, Z1), Calculate3DPosition(Left, Y, Z1)};
    PolygonFour();
}

void TChCanvas3D::RectangleZ(int X, int Top, int Bottom, int Z0, int Z1)
{
    // A vertical face at X, spanning Top to Bottom and Z0 to Z1.
    FQuadPoints = {Calculate3DPosition(X, Top, Z0), Calculate3DPosition(X, Top, Z1),
                   Calculate3DPosition(X, Bottom, Z1), Calculate3DPosition(X, Bottom, Z0)};
    PolygonFour();
}

void TChCanvas3D::PlaneWithZ(const TPoint& P1, const TPoint& P2, const TPoint& P3, const TPoint& P4, int Z)
{
    FQuadPoints = {Calculate3DPosition(P1, Z), Calculate3DPosition(P2, Z), Calculate3DPosition(P3, Z),
                   Calculate3DPosition(P4, Z)};
    PolygonFour();
}

void TChCanvas3D::Plane3D(const TPoint& A, const TPoint& B, int Z0, int Z1)
{
    FQuadPoints = {Calculate3DPosition(A, Z0), Calculate3DPosition(B, Z0), Calculate3DPosition(B, Z1),
                   Calculate3DPosition(A, Z1)};
    PolygonFour();
}

void TChCanvas3D::PlaneFour3D(TFourPoints& Points, int Z0, int Z1)
{
    // The first two points lie at Z0 and the last two at Z1, so Points must already be ordered
    // around the face.
    FQuadPoints = {Calculate3DPositionFloat(Points[0].X, Points[0].Y, Z0),
                   Calculate3DPositionFloat(Points[1].X, Points[1].Y, Z0),
                   Calculate3DPositionFloat(Points[2].X, Points[2].Y, Z1),
                   Calculate3DPositionFloat(Points[3].X, Points[3].Y, Z1)};
    PolygonFour();
}

void TChCanvas3D::PolygonWithZ(const TPoint* Points, int Count, int Z)
{
    // A negative count gives an empty array, so nothing is projected.
    TPointArray Projected(static_cast<size_t>(std::max(Count, 0)));
    for (int I = 0; I < Count; ++I)
        Projected[static_cast<size_t>(I)] = Calculate3DPosition(Points[I], Z);
    Polygon(Projected);
}

void TChCanvas3D::Polyline(const TPoint* Points, int Count, int Z)
{
    TPointArray Projected(static_cast<size_t>(std::max(Count, 0)));
    for (int I = 0; I < Count; ++I)
        Projected[static_cast<size_t>(I)] = Calculate3DPosition(Points[I], Z);
    Polyline(Projected);
}

void TChCanvas3D::TriangleWithZ(const TPoint& P1, const TPoint& P2, const TPoint& P3, int Z)
{
    const TPoint P[3] = {Calculate3DPosition(P1, Z), Calculate3DPosition(P2, Z), Calculate3DPosition(P3, Z)};
    Polygon(P, 3);
}

void TChCanvas3D::Triangle3D(const std::array<TPoint3D, 3>& Points, const std::array<TColor, 3>& Colors)
{
    const TPoint P[3] = {Calculate3DPosition(Points[0]), Calculate3DPosition(Points[1]),
                         Calculate3DPosition(Points[2])};
    // Only the first colour is used. It replaces the brush colour unless the brush is clear, and
    // that change stays after the call.
    if (Brush->Style() != bsClear)
        Brush->SetColor(Colors[0]);
    Polygon(P, 3);
}

void TChCanvas3D::ClipCube(const TRect& R, int MinZ, int MaxZ)
{
    if (!FMode3D) {
        // In 2-D the clip is inset by one pixel on the left, top and bottom edges, but not on the
        // right.
        ClipRectangle({R.Left + 1, R.Top + 1, R.Right, R.Bottom - 1});
        return;
    }
    // The eight corners of the box are projected, and their convex hull becomes the clip outline.
    TPointArray P = {Calculate3DPosition(R.Left, R.Bottom, MinZ), Calculate3DPosition(R.Left, R.Bottom, MaxZ),
                     Calculate3DPosition(R.Left, R.Top, MaxZ),    Calculate3DPosition(R.Right, R.Top, MaxZ),
                     Calculate3DPosition(R.Right, R.Top, MinZ),   Calculate3DPosition(R.Right, R.Bottom, MinZ),
                     Calculate3DPosition(R.Left, R.Top, MinZ),    Calculate3DPosition(R.Right, R.Bottom, MaxZ)};
    ConvexHull(P);
    // The count is taken after ConvexHull, since the hull may hold fewer points than the eight
    // corners.
    ClipPolygon(P, static_cast<int>(P.size()));
}
