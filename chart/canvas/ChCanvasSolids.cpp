// Solids and curved shapes of the chart canvas, drawn as projected polygons:
// cubes, cones and cylinders, pyramids, ellipses in depth, arrows, pie
// slices, donuts and pictures laid onto a plane.
#include "chart/canvas/ChCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

// (A - Origin) x (B - Origin), with a x b = a.x * b.y - b.x * a.y.
int64_t Cross(const TPoint& A, const TPoint& B, const TPoint& Origin)
{
    // The subtraction and product are done in 64 bits so large coordinates cannot overflow. The
    // sign gives the winding of the projected triangle, which the callers use as their facing
    // test.
    const int64_t AX = static_cast<int64_t>(A.X) - Origin.X, AY = static_cast<int64_t>(A.Y) - Origin.Y;
    const int64_t BX = static_cast<int64_t>(B.X) - Origin.X, BY = static_cast<int64_t>(B.Y) - Origin.Y;
    return AX * BY - BX * AY;
}

// The colour a solid darkens from: the brush colour of a solid brush, else
// the colour of the gaps of a hatched brush.
TColor BaseColorOf(TChCanvas* Canvas)
{
    return Canvas->Brush->Style() == bsSolid ? Canvas->Brush->Color() : Canvas->BackColor();
}

void RestoreBaseColor(TChCanvas* Canvas, TColor Base)
{
    // Writes Base back to the same place BaseColorOf read it from: the brush colour for a solid
    // brush, otherwise the back colour.
    if (Canvas->Brush->Style() == bsSolid)
        Canvas->Brush->SetColor(Base);
    else
        Canvas->SetBackColor(Base);
}

} // namespace

// ------------------------------------------------------------------ cube

void TChCanvas3D::Cube(int Left, int Right, int Top, int Bottom, int Z0, int Z1, bool DarkSides)
{
    // With a clear brush every face is drawn. Otherwise each face is drawn only when its projected
    // winding passes its test.
    const bool Clear = Brush->Style() == bsClear;
    const TColor Base = BaseColorOf(this);
    const TFourPoints& P = FQuadPoints;
    // P is a reference to FQuadPoints, so Front always tests the quad assigned most recently.
    auto Front = [&]() { return Cross(P[3], P[1], P[2]); };

    FQuadPoints = FourPointsFromRect({Left, Top, Right, Bottom}, Z0);
    // The front face at Z0 is drawn when it faces the viewer; otherwise the back face at Z1 is
    // drawn in its place.
    if (Clear || Front() > 0)
        PolygonFour();
    else {
        FQuadPoints = FourPointsFromRect({Left, Top, Right, Bottom}, Z1);
        PolygonFour();
    }

    FQuadPoints = {Calculate3DPosition(Right, Top, Z0), Calculate3DPosition(Right, Top, Z1),
                   Calculate3DPosition(Right, Bottom, Z1), Calculate3DPosition(Right, Bottom, Z0)};
    if (Clear || Front() > 0) {
        // Side faces darken by DarkerColorQuantity and the top and bottom faces by
        // DarkColorQuantity, each measured from Base. The first face uses the brush as it was on
        // entry.
        if (DarkSides)
            InternalDark(Base, DarkerColorQuantity);
        PolygonFour();
    }

    FQuadPoints = {Calculate3DPosition(Left, Top, Z0), Calculate3DPosition(Left, Top, Z1),
                   Calculate3DPosition(Left, Bottom, Z1), Calculate3DPosition(Left, Bottom, Z0)};
    if (Clear || Cross(P[3], P[1], P[0]) > 0) {
        if (DarkSides)
            InternalDark(Base, DarkerColorQuantity);
        PolygonFour();
    }

    FQuadPoints = {Calculate3DPosition(Left, Top, Z0), Calculate3DPosition(Right, Top, Z0),
                   Calculate3DPosition(Right, Top, Z1), Calculate3DPosition(Left, Top, Z1)};
    if (Clear || Cross(P[0], P[2], P[1]) > 0) {
        if (DarkSides)
            InternalDark(Base, DarkColorQuantity);
        PolygonFour();
    }

    FQuadPoints = {Calculate3DPosition(Left, Bottom, Z0), Calculate3DPosition(Left, Bottom, Z1),
                   Calculate3DPosition(Right, Bottom, Z1), Calculate3DPosition(Right, Bottom, Z0)};
    // The bottom quad's corners run in the opposite order to the top's, so it is drawn when the
    // Front test is negative.
    if (Clear || Front() < 0) {
        if (DarkSides)
            InternalDark(Base, DarkColorQuantity);
        PolygonFour();
    }
}

// ------------------------------------------------------------------ cones and cylinders

void TChCanvas3D::Cylinder(bool Vertical, int Left, int Top, int Right, int Bottom, int Z0, int Z1, bool Dark3D)
{
    ConeImpl(Vertical, Left, Top, Right, Bottom, Z0, Z1, Dark3D, 100);
}

void TChCanvas3D::Cone(bool Vertical, int Left, int Top, int Right, int Bottom, int Z0, int Z1, bool Dark3D,
                       int ConePercent)
{
    // A ConePercent of 0 selects ChDefaultConePercent.
    ConeImpl(Vertical, Left, Top, Right, Bottom, Z0, Z1, Dark3D, ConePercent == 0 ? ChDefaultConePercent : ConePercent);
}

void TChCanvas3D::ConeImpl(bool Vertical, int Left, int Top, int Right, int Bottom, int Z0, int Z1, bool Dark3D,
                           int ConePercent)
{
    // At least three sides are used. Step is the angle between neighbouring rim points.
    const int N = std::max(ChNumCylinderSides, 3);
    const double Step = 2 * M_PI / N;
    const int RZ = (Z1 - Z0) / 2;
    const int ZC = (Z1 + Z0) / 2;
    const TColor Base = BaseColorOf(this);

    int R, C, H, NarrowAt, BaseAt;
    // A vertical solid has its base along the larger Y and its narrow end along the smaller Y. A
    // horizontal one has its narrow end at the larger X and its base H to the left of it.
    if (Vertical) {
        R = (Right - Left) / 2;
        C = (Right + Left) / 2;
        H = std::abs(Bottom - Top);
        NarrowAt = std::min(Top, Bottom);
        BaseAt = NarrowAt + H;
    } else {
        R = (Bottom - Top) / 2;
        C = (Bottom + Top) / 2;
        H = std::abs(Right - Left);
        NarrowAt = std::max(Left, Right);
        BaseAt = NarrowAt - H;
    }
    // The narrow-end radii are ConePercent percent of the base radii, so 100 gives a cylinder.
    // Example: R = 40 at 25 percent gives 10.
    const int NarrowR = ChRound(R * ConePercent * 0.01);
    const int NarrowRZ = ChRound(RZ * ConePercent * 0.01);

    // Rim point I (1..N) at the given radii, at depth or position At.
    auto RimPoint = [&](int I, int Radius, int RadiusZ, int At) {
        // When A is 0 (I = 4 for vertical solids, 5 for horizontal ones), the point lies on the
        // centre line across and at depth ZC - RadiusZ.
        const double A = (I - (Vertical ? 4 : 5)) * Step;
        const int Across = C + ChRound(Radius * std::sin(A));
        const int Z = ZC - ChRound(RadiusZ * std::cos(A));
        return Vertical ? TPoint3D{Across, At, Z} : TPoint3D{At, Across, Z};
    };
    auto BasePoint = [&](int I) { return Calculate3DPosition(RimPoint(I, R, RZ, BaseAt)); };
    auto NarrowPoint = [&](int I) { return Calculate3DPosition(RimPoint(I, NarrowR, NarrowRZ, NarrowAt)); };

    TPoint P0 = NarrowPoint(1);
    TPoint P1 = BasePoint(1);
    const uint8_t DarkStep = static_cast<uint8_t>(256 / (2 * N));
    // Each side strip joins two neighbouring rim points on the base and narrow ends, and is drawn
    // only when ChCull returns false. With Dark3D, strip K darkens by DarkStep * (K - 2) from
    // Base. Example: N = 16 gives DarkStep 8 and 112 on the last strip.
    for (int K = 2; K <= N; ++K) {
        const TPoint P2 = BasePoint(K);
        const TPoint P3 = NarrowPoint(K);
        if (!ChCull(P0, P1, P2)) {
            if (Dark3D)
                InternalDark(Base, static_cast<uint8_t>(DarkStep * (K - 2)));
            const TPoint Side[4] = {P0, P1, P2, P3};
            Polygon(Side, 4);
        }
        P0 = P3;
        P1 = P2;
    }
    // The strip between rim points N and 1 is drawn only for a full cylinder.
    if (ConePercent == 100) {
        const TPoint P2 = BasePoint(1);
        const TPoint P3 = NarrowPoint(1);
        if (!ChCull(P0, P1, P2)) {
            const TPoint Side[4] = {P0, P1, P2, P3};
            Polygon(Side, 4);
        }
    }

    // The cap at the narrow end; a horizontal solid whose end plane faces
    // away shows its cap at Left instead.
    int CapAt = NarrowAt;
    // The test projects a small triangle lying in the plane x = 0 and lets ChCull decide which end
    // is visible.
    if (!Vertical && ChCull(Calculate3DPosition(0, 0, 0), Calculate3DPosition(0, 10, 0), Calculate3DPosition(0, 10, 10)))
        CapAt = Left;
    // The cap has N points at the narrow-end radii, so a narrow cone gets a small cap.
    TPointArray Cap(static_cast<size_t>(N));
    for (int I = 1; I <= N; ++I)
        Cap[static_cast<size_t>(I - 1)] = Calculate3DPosition(RimPoint(I, NarrowR, NarrowRZ, CapAt));
    if (Dark3D)
        InternalDark(Base, DarkColorQuantity);
    Polygon(Cap);
}

// ------------------------------------------------------------------ pyramids

void TChCanvas3D::Pyramid(bool Vertical, int Left, int Top, int Right, int Bottom, int Z0, int Z1, bool DarkSides)
{
    const int ZC = (Z0 + Z1) / 2;
    const int XC = (Left + Right) / 2;
    const TColor Base = BaseColorOf(this);
    auto Triangle = [this](const TPoint& A, const TPoint& B, const TPoint& C) {
        const TPoint P[3] = {A, B, C};
        Polygon(P, 3);
    };
    if (Vertical) {
        // A flat pyramid, with Top == Bottom here or Left == Right below, draws nothing.
        if (Top != Bottom) {
            const TPoint A = Calculate3DPosition(XC, Top, ZC);
            const TPoint B00 = Calculate3DPosition(Left, Bottom, Z0);
            const TPoint B10 = Calculate3DPosition(Right, Bottom, Z0);
            const TPoint B01 = Calculate3DPosition(Left, Bottom, Z1);
            const TPoint B11 = Calculate3DPosition(Right, Bottom, Z1);
            // The apex sits at the middle of the base in X and depth. Up means the apex is above
            // the base on screen. The front triangle is always drawn, and the other faces appear
            // when their ChCull result matches Up.
            const bool Up = Top < Bottom;
            Triangle(B00, A, B10);
            if (ChCull(B00, A, B01) != Up)
                Triangle(B00, A, B01);
            // Darkening starts only after the front and left triangles, so those keep the incoming
            // brush colour.
            if (DarkSides)
                InternalDark(Base, DarkerColorQuantity);
            if (ChCull(B10, A, B11) == Up)
                Triangle(B10, A, B11);
            if (Up && ChCull(A, B01, B11))
                Triangle(A, B01, B11);
            const bool BaseCull = ChCull(B00, B10, B01);
            // The base rectangle is drawn when its ChCull result agrees with Up, i.e. when it
            // faces the viewer.
            if ((BaseCull && Up) || (!BaseCull && !Up)) {
                if (DarkSides)
                    InternalDark(Base, DarkColorQuantity);
                RectangleY(Left, Bottom, Right, Z0, Z1);
            }
        }
    } else if (Left != Right) {
        // A horizontal pyramid points right, with its apex at Right and its base rectangle at
        // Left.
        const TPoint A = Calculate3DPosition(Right, (Top + Bottom) / 2, ZC);
        const TPoint B00 = Calculate3DPosition(Left, Top, Z0);
        const TPoint B10 = Calculate3DPosition(Left, Bottom, Z0);
        const TPoint B01 = Calculate3DPosition(Left, Top, Z1);
        const TPoint B11 = Calculate3DPosition(Left, Bottom, Z1);
        const bool Fwd = Left < Right;
        Triangle(B00, A, B10);
        if (ChCull(B01, A, B11) != Fwd)
            Triangle(B01, A, B11);
        if (DarkSides)
            InternalDark(Base, DarkColorQuantity);
        if (ChCull(B00, A, B01) != Fwd)
            Triangle(B00, A, B01);
        if (ChCull(B11, A, B10) != Fwd)
            Triangle(B11, A, B10);
        const bool BaseCull = ChCull(B00, B10, B01);
        if ((BaseCull && Fwd) || (!BaseCull && !Fwd)) {
            if (DarkSides)
                InternalDark(Base, DarkerColorQuantity);
            RectangleZ(Left, Top, Bottom, Z0, Z1);
        }
    }
}

void TChCanvas3D::PyramidTrunc(const TRect& R, int StartZ, int EndZ, int TruncX, int TruncZ)
{
    // The top face is centred on XM and ZM, with half-width TruncX and half-depth TruncZ; a TruncX
    // of 0 leaves it out. Whichever of the base and top faces lies farther back is drawn first,
    // and the nearer one last.
    const int XM = (R.Left + R.Right) / 2;
    const int ZM = (StartZ + EndZ) / 2;
    auto BaseFace = [&]() { RectangleY(R.Left, R.Bottom, R.Right, StartZ, EndZ); };
    auto TopFace = [&]() {
        if (TruncX != 0)
            RectangleY(XM - TruncX, R.Top, XM + TruncX, ZM - TruncZ, ZM + TruncZ);
    };
    if (R.Top < R.Bottom)
        BaseFace();
    else
        TopFace();

    // Back slanted face, between the top edge at ZM + TruncZ and the base at EndZ.
    TFourPoints Face = {TPoint{XM - TruncX, R.Top}, TPoint{XM + TruncX, R.Top}, TPoint{R.Right, R.Bottom},
                        TPoint{R.Left, R.Bottom}};
    // A slanted face is projected with its top edge at TopZ and its lower edge at BaseZ. The front
    // and back faces have opposite orientation, so ChCull is compared with TopZ >= BaseZ.
    auto SlantVisible = [&](int TopZ, int BaseZ) {
        const TPoint A = Calculate3DPositionFloat(Face[0].X, Face[0].Y, TopZ);
        const TPoint B = Calculate3DPositionFloat(Face[1].X, Face[1].Y, TopZ);
        const TPoint C = Calculate3DPositionFloat(Face[2].X, Face[2].Y, BaseZ);
        return ChCull(A, B, C) == (TopZ >= BaseZ);
    };
    if (SlantVisible(ZM + TruncZ, EndZ))
        PlaneFour3D(Face, ZM + TruncZ, EndZ);

    // Left face.
    {
        const TPoint P[4] = {Calculate3DPosition(XM - TruncX, R.Top, ZM - TruncZ),
                             Calculate3DPosition(XM - TruncX, R.Top, ZM + TruncZ),
                             Calculate3DPosition(R.Left, R.Bottom, EndZ), Calculate3DPosition(R.Left, R.Bottom, StartZ)};
        // The left face shows when ChCull is true and the right face when it is false, because the
        // two are mirror images.
        if (ChCull(P[3], P[2], P[1]))
            Polygon(P, 4);
    }

    // Front slanted face.
    Face = {TPoint{XM - TruncX, R.Top}, TPoint{XM + TruncX, R.Top}, TPoint{R.Right, R.Bottom}, TPoint{R.Left, R.Bottom}};
    if (SlantVisible(ZM - TruncZ, StartZ))
        PlaneFour3D(Face, ZM - TruncZ, StartZ);

    // Right face.
    {
        const TPoint P[4] = {Calculate3DPosition(XM + TruncX, R.Top, ZM - TruncZ),
                             Calculate3DPosition(XM + TruncX, R.Top, ZM + TruncZ),
                             Calculate3DPosition(R.Right, R.Bottom, EndZ), Calculate3DPosition(R.Right, R.Bottom, StartZ)};
        if (!ChCull(P[3], P[2], P[1]))
            Polygon(P, 4);
    }

    if (R.Top < R.Bottom)
        TopFace();
    else
        BaseFace();
}

// ------------------------------------------------------------------ ellipses and spheres

void TChCanvas3D::Sphere(int X, int Y, int Z, double Radius)
{
    // A sphere is drawn as a flat circle at depth Z, with the radius rounded.
    const int R = ChRound(Radius);
    EllipseWithZ(X - R, Y - R, X + R, Y + R, Z);
}

void TChCanvas3D::EllipseWithZ(int X1, int Y1, int X2, int Y2, int Z)
{
    // Under orthographic projection, the two projected corners bound a plain screen ellipse.
    if (UseOrthoProjection) {
        const TPoint A = Calculate3DPosition(X1, Y1, Z);
        const TPoint B = Calculate3DPosition(X2, Y2, Z);
        Ellipse(A.X, A.Y, B.X, B.Y);
        return;
    }
    if (!FMode3D) {
        // Outside 3D mode a plain ellipse is drawn, with its right and bottom edges extended by
        // one pixel.
        Ellipse(X1, Y1, X2 + 1, Y2 + 1);
        return;
    }
    const int XC = (X1 + X2) / 2, YC = (Y1 + Y2) / 2;
    const int RX = (X2 - X1) / 2, RY = (Y2 - Y1) / 2;
    TPointArray Rim(64);
    // 64 rim points are used. The angles run I * 2 pi / 63, so point 63 lands back at (XC, YC +
    // RY), where point 0 started.
    Rim[0] = Calculate3DPosition(XC, Y2, Z);
    for (int I = 1; I < 64; ++I) {
        const double T = I * 2 * M_PI / 63;
        Rim[static_cast<size_t>(I)] = Calculate3DPositionFloat(XC + std::sin(T) * RX, YC + std::cos(T) * RY, Z);
    }
    // The fill is a fan of 63 triangles from the centre, drawn with a clear pen so the fan edges
    // stay invisible. The outline is then traced as a polyline.
    if (Brush->Style() != bsClear) {
        const TPenStyle OldStyle = Pen->Style();
        Pen->SetStyle(psClear);
        const TPoint Centre = Calculate3DPosition(XC, YC, Z);
        for (size_t I = 0; I < 63; ++I) {
            const TPoint Fan[3] = {Centre, Rim[I], Rim[I + 1]};
            Polygon(Fan, 3);
        }
        Pen->SetStyle(OldStyle);
    }
    if (Pen->Style() != psClear)
        Polyline(Rim);
}

void TCanvas3D::RotatedEllipse(int Left, int Top, int Right, int Bottom, int Z, double Angle)
{
    const double CX = (Left + Right) / 2.0, CY = (Top + Bottom) / 2.0;
    const double RX = CX - Left, RY = CY - Top;
    const double A = Angle * ChPiStep;
    TPointArray P(64);
    for (int I = 0; I < 64; ++I) {
        const double T = I * 2 * M_PI / 63;
        const double U = std::sin(T) * RX, V = std::cos(T) * RY;
        // Each rim point is rotated by Angle * ChPiStep about the centre in 2D. The fill and
        // outline then go through the Z overloads, with the same 63-triangle fan.
        P[static_cast<size_t>(I)] = {ChRound(std::cos(A) * U + std::sin(A) * V + CX),
                                     ChRound(-std::sin(A) * U + std::cos(A) * V + CY)};
    }
    if (Brush->Style() != bsClear) {
        const TPenStyle OldStyle = Pen->Style();
        Pen->SetStyle(psClear);
        const TPoint Centre{ChRound(CX), ChRound(CY)};
        for (size_t K = 0; K < 63; ++K) {
            const TPoint Fan[3] = {Centre, P[K], P[K + 1]};
            PolygonWithZ(Fan, 3, Z);
        }
        Pen->SetStyle(OldStyle);
    }
    if (Pen->Style() != psClear)
        Polyline(P, Z);
}

// ------------------------------------------------------------------ arrows

void TChCanvas3D::Arrow(bool Filled, const TPoint& FromPoint, const TPoint& ToPoint, int HeadWidth, int HeadHeight,
                        int Z)
{
    const double DX = ToPoint.X - FromPoint.X;
    // Y is flipped so the angle is measured with Y pointing up. Along and Across rotate points
    // into a frame where the arrow runs along the first axis, and Back maps them back and projects
    // them at Z.
    const double DY = FromPoint.Y - ToPoint.Y;
    const double Len = std::sqrt(DX * DX + DY * DY);
    if (Len == 0)
        return;
    // The head is at most as long as the arrow itself.
    const double L = std::min(HeadHeight, ChRound(Len));
    const double S = DY / Len, C = DX / Len;
    auto Along = [&](const TPoint& P) { return P.X * C - P.Y * S; };
    auto Across = [&](const TPoint& P) { return P.X * S + P.Y * C; };
    auto Back = [&](double A, double Q) {
        return Calculate3DPosition(ChRound(A * C + Q * S), ChRound(-A * S + Q * C), Z);
    };
    const double A1 = Along(ToPoint), Q = Across(ToPoint);
    const double Half = HeadWidth / 2.0;
    const TPoint To = Calculate3DPosition(ToPoint, Z);
    const TPoint Head1 = Back(A1 - L, Q - Half);
    const TPoint Head2 = Back(A1 - L, Q + Half);
    if (!Filled) {
        const TPoint From = Calculate3DPosition(FromPoint, Z);
        MoveTo(From.X, From.Y);
        LineTo(To.X, To.Y);
        LineTo(Head2.X, Head2.Y);
        MoveTo(To.X, To.Y);
        LineTo(Head1.X, Head1.Y);
        return;
    }
    const double W = HeadWidth / 4.0;
    const double A0 = Along(FromPoint);
    // The filled outline has seven points: a shaft HeadWidth / 2 wide, then the head. Example:
    // (0,0) to (100,0) with HeadWidth 20 and HeadHeight 30 gives head corners at x = 70, y = ±10,
    // and shaft edges at y = ±5.
    const TPoint P[7] = {Back(A0, Q + W), Back(A0, Q - W), Back(A1 - L, Q - W), Head1, To, Head2, Back(A1 - L, Q + W)};
    Polygon(P, 7);
}

// ------------------------------------------------------------------ pies and donuts

void TChCanvas3D::PolygonWithGradient(const TPointArray& Points, TCustomChGradient* Gradient)
{
    if (Gradient == nullptr) {
        Polygon(Points);
        return;
    }
    // The gradient fills the polygon's bounding rectangle under a polygon clip. The outline is
    // then drawn with a clear brush if the pen is visible.
    ClipPolygon(Points, static_cast<int>(Points.size()));
    Gradient->Draw(this, RectFromPolygon(Points.data(), static_cast<int>(Points.size())));
    UnClipRectangle();
    if (Pen->Style() != psClear) {
        const TBrushStyle OldStyle = Brush->Style();
        Brush->SetStyle(bsClear);
        Polygon(Points);
        Brush->SetStyle(OldStyle);
    }
}

void TChCanvas3D::Pie3D(int XCenter, int YCenter, int XRadius, int YRadius, int Z0, int Z1, double StartAngle,
                        double EndAngle, bool DarkSides, bool DrawSides, int DonutPercent,
                        TCustomChGradient* Gradient)
{
    // About one point per two degrees, capped at 96 and never fewer than 2. Example: 90 degrees
    // gives 45 + 2 = 47 points. Angles run counter-clockwise on screen, because Y is subtracted.
    const int N = std::min(ChRound(std::fabs(EndAngle - StartAngle) * 180.0 / M_PI / 2.0), 94) + 2;
    const double AngleStep = (EndAngle - StartAngle) / (N - 1);
    // With DonutPercent 0, every inner point falls on the centre.
    const double RXI = DonutPercent * XRadius * 0.01, RYI = DonutPercent * YRadius * 0.01;

    TPointArray Front(static_cast<size_t>(N)), Back(static_cast<size_t>(N));
    TPointArray InnerFront(static_cast<size_t>(N)), InnerBack(static_cast<size_t>(N));
    for (int I = 0; I < N; ++I) {
        const double A = StartAngle + I * AngleStep;
        const double X = XCenter + XRadius * std::cos(A), Y = YCenter - YRadius * std::sin(A);
        Front[static_cast<size_t>(I)] = Calculate3DPositionFloat(X, Y, Z1);
        Back[static_cast<size_t>(I)] = Calculate3DPositionFloat(X, Y, Z0);
        double IX = XCenter, IY = YCenter;
        if (DonutPercent > 0) {
            IX = XCenter + RXI * std::cos(A);
            IY = YCenter - ChRound(RYI * std::sin(A));
        }
        InnerFront[static_cast<size_t>(I)] = Calculate3DPositionFloat(IX, IY, Z1);
        InnerBack[static_cast<size_t>(I)] = Calculate3DPositionFloat(IX, IY, Z0);
    }
    const TColor Base = BaseColorOf(this);
    const size_t Last = static_cast<size_t>(N - 1);

    // The donut's inner wall is one polygon: the front inner arc reversed, then the back inner
    // arc.
    if (DonutPercent > 0) {
        TPointArray Wall;
        for (size_t I = N; I-- > 0;)
            Wall.push_back(InnerFront[I]);
        Wall.insert(Wall.end(), InnerBack.begin(), InnerBack.end());
        if (DarkSides)
            InternalDark(Base, 32);
        Polygon(Wall);
    }
    // A cut face is drawn at the end or the start of the arc, depending on which side of FOriginX
    // its front outer point projects to.
    if (DrawSides) {
        auto Side = [&](size_t I) {
            if (DarkSides)
                InternalDark(Base, 32);
            const TPoint P[4] = {InnerFront[I], Front[I], Back[I], InnerBack[I]};
            Polygon(P, 4);
        };
        if (Front[Last].X < FOriginX)
            Side(Last);
        if (Front[0].X > FOriginX)
            Side(0);
    }
    // Base is restored so the top face is not darkened.
    RestoreBaseColor(this, Base);

    // The top face starts at inner point 0, follows the outer arc, then returns along the inner
    // arc, or stops at the centre for a pie.
    TPointArray Face;
    Face.push_back(InnerFront[0]);
    Face.insert(Face.end(), Front.begin(), Front.end());
    if (DonutPercent > 0)
        for (size_t I = N; I-- > 0;)
            Face.push_back(InnerFront[I]);
    PolygonWithGradient(Face, Gradient);

    // The outer wall shows where the rim runs to the right on the screen.
    auto WallPiece = [&](size_t From, size_t To) {
        // A wall piece is the front rim from From to To followed by the back rim from To back to
        // From.
        TPointArray Wall(Front.begin() + static_cast<std::ptrdiff_t>(From), Front.begin() + static_cast<std::ptrdiff_t>(To) + 1);
        for (size_t I = To + 1; I-- > From;)
            Wall.push_back(Back[I]);
        if (DarkSides)
            InternalDark(Base, 32);
        PolygonWithGradient(Wall, Gradient);
    };
    // The first visible piece starts just before the first point whose projected X grows and ends
    // where X stops growing. If X never grows, no outer wall is drawn.
    size_t First = 1;
    while (First <= Last && Front[First].X <= Front[First - 1].X)
        ++First;
    if (First > Last)
        return;
    size_t End = First + 1;
    while (End <= Last && Front[End].X >= Front[End - 1].X)
        ++End;
    --End;
    WallPiece(First - 1, End);
    // When the arc ends while X is growing again, a second piece covers that final increasing run,
    // found by walking back from the last point.
    if (End < Last && Front[Last].X > Front[Last - 1].X) {
        size_t K = Last;
        while (K > 1 && Front[K].X > Front[K - 1].X)
            --K;
        WallPiece(K, Last);
    }
}

void TChCanvas3D::Donut(int XCenter, int YCenter, int XRadius, int YRadius, double StartAngle, double EndAngle,
                        double HolePercent)
{
    // The ring sector as one polygon: the outer arc counter-clockwise, then the
    // inner arc back, about one point per degree.
    const double RXI = HolePercent * XRadius * 0.01, RYI = HolePercent * YRadius * 0.01;
    // One step per degree, rounded up and kept between 1 and 720. Example: 90 degrees gives 91
    // outer points.
    const int Steps = std::clamp(static_cast<int>(std::ceil(std::fabs(EndAngle - StartAngle) * 180.0 / M_PI)), 1, 720);
    auto Outer = [&](double A) {
        return TPoint{XCenter + ChRound(XRadius * std::cos(A)), YCenter - ChRound(YRadius * std::sin(A))};
    };
    auto Inner = [&](double A) { return TPoint{XCenter + ChRound(RXI * std::cos(A)), YCenter - ChRound(RYI * std::sin(A))}; };
    TPointArray P;
    for (int I = 0; I <= Steps; ++I)
        P.push_back(Outer(StartAngle + (EndAngle - StartAngle) * I / Steps));
    // When the hole is smaller than a pixel and its end points coincide, the inner arc collapses
    // to one point, which makes a plain pie slice.
    if (Inner(EndAngle) == Inner(StartAngle) && RXI < 1 && RYI < 1)
        P.push_back(Inner(EndAngle));
    else
        for (int I = Steps; I >= 0; --I)
            P.push_back(Inner(StartAngle + (EndAngle - StartAngle) * I / Steps));
    Polygon(P);
}

// ------------------------------------------------------------------ pictures in depth

void TCanvas3D::StretchDraw(const TRect& R, TGraphic* Graphic, int Z)
{
    if (Graphic == nullptr || Graphic->Empty())
        return;
    // The pen is left as psClear after the call.
    Pen->SetStyle(psClear);
    TBitmap* Bitmap = dynamic_cast<TBitmap*>(Graphic);
    std::unique_ptr<TBitmap> Temporary;
    // A graphic that is not a bitmap is first drawn into a temporary bitmap of its own size.
    if (Bitmap == nullptr) {
        Temporary = std::make_unique<TBitmap>(Graphic->Width(), Graphic->Height());
        Graphic->Draw(Temporary->Canvas(), {0, 0, Graphic->Width(), Graphic->Height()});
        Bitmap = Temporary.get();
    }
    const double SY = static_cast<double>(R.Bottom - R.Top) / Bitmap->Height();
    const double SX = static_cast<double>(R.Right - R.Left) / Bitmap->Width();
    for (int J = 0; J < Bitmap->Height(); ++J) {
        const uint32_t* Line = Bitmap->ScanLine(J);
        // Each source pixel becomes a quad whose edges are the rounded multiples of the scale
        // factor. Example: a 2-pixel-wide bitmap stretched to 10 gets edges at 0, 5 and 10.
        const int Y0 = R.Top + ChRound(J * SY), Y1 = R.Top + ChRound((J + 1) * SY);
        for (int I = 0; I < Bitmap->Width(); ++I) {
            const int X0 = R.Left + ChRound(I * SX), X1 = R.Left + ChRound((I + 1) * SX);
            const uint32_t Pixel = Line[I];
            // Each quad is filled through the device-context brush with the pixel's red, green and
            // blue bytes.
            ChSetDCBrushColor(Handle(), RGB((Pixel >> 16) & 0xFF, (Pixel >> 8) & 0xFF, Pixel & 0xFF));
            const TPoint P[4] = {Calculate3DPosition(X0, Y0, Z), Calculate3DPosition(X1, Y0, Z),
                                 Calculate3DPosition(X1, Y1, Z), Calculate3DPosition(X0, Y1, Z)};
            Polygon(P, 4);
        }
    }
}
