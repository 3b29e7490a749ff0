// Gradient settings and the canvas's gradient fill in all ten directions.
#include "chart/canvas/ChCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

struct TComponents {
    // Each channel is a 0..255 value taken after ColorToRGB.
    int R, G, B;
};

TComponents ComponentsOf(TColor Color)
{
    const TColor C = ColorToRGB(Color);
    return {GetRValue(C), GetGValue(C), GetBValue(C)};
}

TColor GrayOf(TColor Color)
{
    const TComponents C = ComponentsOf(Color);
    // The integer average truncates. Example: (10, 20, 31) gives 61 / 3 = 20.
    const int G = (C.R + C.G + C.B) / 3;
    return RGB(G, G, G);
}

// Colour I of N between Start and End. Balance 50 is linear; other values
// bend the curve. N of 0 or less (no room for a second colour) is Start.
TColor BandColor(const TComponents& Start, const TComponents& End, int I, int N, int Balance)
{
    if (N <= 0)
        return RGB(Start.R, Start.G, Start.B);
    auto Mix = [&](int C0, int C1) {
        const int D = C1 - C0;
        // The linear branch truncates toward zero. Example: 0 to 255 with I = 1 and N = 3 gives
        // 85.
        if (Balance == 50)
            return C0 + D * I / N;
        // F is ((1 + I) / (1 + N)) raised to Balance * 0.015 + 0.5, so Balance 0 gives exponent
        // 0.5 and Balance 100 gives 2.0. At I = N, F is 1 and the result is End. At I = 0, F is 1
        // / (1 + N), not 0, so the first band is only close to Start.
        const double F = std::exp(std::log((1.0 + I) / (1.0 + N)) * (Balance * 0.015 + 0.5));
        return C0 + ChRound(D * F);
    };
    return RGB(Mix(Start.R, End.R), Mix(Start.G, End.G), Mix(Start.B, End.B));
}

// Radial fill from Start in the centre to End at the rim of R.
void PaintRadial(TChCanvas* Canvas, const TRect& ARect, TColor StartColor, TColor EndColor, int Balance, int RadialX,
                 int RadialY)
{
    // The whole rectangle is first filled with EndColor. Concentric ellipses then go from the
    // largest ring, I = N, down to I = 0, each smaller one painting over the centre of the last,
    // so StartColor ends up in the middle.
    const TRect R = OrientRectangle(ARect);
    const int W = R.Right - R.Left, H = R.Bottom - R.Top;
    if (W <= 0 || H <= 0)
        return;
    Canvas->ClipRectangle(R);
    // At most 255 rings. HX and HY are the half-size growth per ring, so ring N spans W by H.
    // Example: W = 100, H = 50 gives N = 100, HX = 0.5, HY = 0.25.
    int N = std::min(255, std::max(W, H));
    const double HX = W / 2.0 / N, HY = H / 2.0 / N;
    const TComponents C0 = ComponentsOf(StartColor);
    const TComponents C1 = ComponentsOf(EndColor);
    const double DR = C1.R - C0.R, DG = C1.G - C0.G, DB = C1.B - C0.B;

    const TPenStyle OldPenStyle = Canvas->Pen->Style();
    const TColor OldBrushColor = Canvas->Brush->Color();
    const TBrushStyle OldBrushStyle = Canvas->Brush->Style();
    Canvas->Pen->SetStyle(psClear);
    Canvas->Brush->SetStyle(bsSolid);
    Canvas->Brush->SetColor(ColorToRGB(EndColor));
    Canvas->FillRect(R);

    // Steps keeps the undecremented count as the linear divisor. When W or H is odd, N drops by
    // one, so the largest drawn ring sits one step short of EndColor and of full size.
    const int Steps = N;
    if (W % 2 != 0 || H % 2 != 0)
        --N;
    // RadialX and RadialY shift the centre away from the middle of the rectangle, plus one pixel
    // on each axis.
    const double CX = RadialX + 1 + (R.Left + R.Right) / 2.0;
    const double CY = RadialY + 1 + (R.Top + R.Bottom) / 2.0;
    for (int I = N; I >= 0; --I) {
        TColor Color;
        if (Balance == 50) {
            auto Part = [&](int C, double D) { return static_cast<uint8_t>(C + ChRound(I * D / Steps)); };
            Color = RGB(Part(C0.R, DR), Part(C0.G, DG), Part(C0.B, DB));
        } else {
            // The non-linear branch uses the same power curve as BandColor.
            const double F = std::pow((1.0 + I) / (1.0 + N), Balance * 0.015 + 0.5);
            auto Part = [&](int C, double D) { return static_cast<uint8_t>(C + ChRound(F * D)); };
            Color = RGB(Part(C0.R, DR), Part(C0.G, DG), Part(C0.B, DB));
        }
        // The colour goes to the device-context brush on the handle, not to the Brush property.
        // The clear pen leaves the ellipses without outlines.
        ChSetDCBrushColor(Canvas->Handle(), Color);
        Canvas->Ellipse(ChRound(CX - I * HX), ChRound(CY - I * HY), ChRound(CX + I * HX), ChRound(CY + I * HY));
    }
    // Pen style, brush style and brush colour are put back, since the brush colour was overwritten
    // with EndColor for the background fill.
    Canvas->Pen->SetStyle(OldPenStyle);
    Canvas->Brush->SetStyle(OldBrushStyle);
    Canvas->Brush->SetColor(OldBrushColor);
    Canvas->UnClipRectangle();
}

} // namespace

// ------------------------------------------------------------------ gradient settings

TCustomChGradient::TCustomChGradient(TNotifyEvent AOnChange) : OnChange(std::move(AOnChange)) {}

// Only the TCustomChGradientFields part is copied from another gradient, and Changed is not
// called. Any other source goes to TPersistent::Assign.
void TCustomChGradient::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TCustomChGradient*>(Source);
    if (Other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    TCustomChGradientFields::operator=(*Other);
}

void TCustomChGradient::Changed()
{
    if (OnChange)
        OnChange(this);
}

template <class T> void TCustomChGradient::SetAndNotify(T& Field, T Value)
{
    // OnChange fires only when the new value differs, so setting the same value twice notifies
    // once.
    if (Field != Value) {
        Field = Value;
        Changed();
    }
}

void TCustomChGradient::SetBalance(int Value) { SetAndNotify(FBalance, Value); }
void TCustomChGradient::SetDirection(TGradientDirection Value) { SetAndNotify(FDirection, Value); }
void TCustomChGradient::SetEndColor(TColor Value) { SetAndNotify(FEndColor, Value); }
void TCustomChGradient::SetStartColor(TColor Value) { SetAndNotify(FStartColor, Value); }
void TCustomChGradient::SetRadialX(int Value) { SetAndNotify(FRadialX, Value); }
void TCustomChGradient::SetRadialY(int Value) { SetAndNotify(FRadialY, Value); }
void TCustomChGradient::SetVisible(bool Value) { SetAndNotify(FVisible, Value); }

void TCustomChGradient::SetMidColor(TColor Value)
{
    // clNone switches the middle colour off but leaves FMidColor as it was. Any other colour
    // switches it on, and Changed fires only if the flag or the colour actually changes.
    if (Value == clNone) {
        if (FMidFlag) {
            FMidFlag = false;
            Changed();
        }
        return;
    }
    if (!FMidFlag || FMidColor != Value) {
        FMidFlag = true;
        FMidColor = Value;
        Changed();
    }
}

void TCustomChGradient::UseMiddleColor()
{
    // The middle colour is switched on without changing the stored FMidColor.
    if (!FMidFlag) {
        FMidFlag = true;
        Changed();
    }
}

void TChFontGradient::Assign(TPersistent* Source)
{
    // FOutline is copied only from another TChFontGradient. TChGradient::Assign then handles the
    // rest.
    if (auto* Other = dynamic_cast<TChFontGradient*>(Source))
        FOutline = Other->FOutline;
    TChGradient::Assign(Source);
}

void TChFontGradient::SetOutline(bool Value)
{
    if (FOutline != Value) {
        FOutline = Value;
        Changed();
    }
}

// ------------------------------------------------------------------ painting a gradient

void TCustomChGradient::Draw(TChCanvas* Canvas, const TRect& R, int RoundRectSize)
{
    TColor Start = FStartColor, End = FEndColor, Middle = FMidColor;
    // On a monochrome canvas all three colours are replaced by their grey averages before
    // painting.
    if (Canvas->Monochrome()) {
        Start = GrayOf(Start);
        End = GrayOf(End);
        Middle = GrayOf(Middle);
    }
    if (RoundRectSize > 0)
        Canvas->ClipRectangle(R, RoundRectSize);

    // A radial gradient ignores the middle colour and always uses FBalance and the radial offsets.
    if (FDirection == gdRadial)
        PaintRadial(Canvas, R, Start, End, FBalance, FRadialX, FRadialY);
    else if (FMidFlag && FDirection != gdDiagonalUp && FDirection != gdDiagonalDown) {
        const int YM = (R.Top + R.Bottom) / 2;
        const int XM = (R.Left + R.Right) / 2;
        const TRect Upper{R.Left, R.Top, R.Right, YM}, Lower{R.Left, YM, R.Right, R.Bottom};
        const TRect LeftPart{R.Left, R.Top, XM, R.Bottom}, RightPart{XM, R.Top, R.Right, R.Bottom};
        switch (FDirection) {
        case gdTopBottom:
            // GradientFill paints gdTopBottom with its start colour at the bottom edge. Start
            // therefore lands at the bottom, Middle at the centre line and End at the top, and the
            // other three cases pair the halves the same way for their own directions.
            Canvas->GradientFill(Upper, Middle, End, gdTopBottom, 50);
            Canvas->GradientFill(Lower, Start, Middle, gdTopBottom, 50);
            break;
        case gdBottomTop:
            Canvas->GradientFill(Upper, Start, Middle, gdBottomTop, 50);
            Canvas->GradientFill(Lower, Middle, End, gdBottomTop, 50);
            break;
        case gdLeftRight:
            Canvas->GradientFill(LeftPart, Middle, End, gdLeftRight, 50);
            Canvas->GradientFill(RightPart, Start, Middle, gdLeftRight, 50);
            break;
        case gdRightLeft:
            Canvas->GradientFill(LeftPart, Start, Middle, gdRightLeft, 50);
            Canvas->GradientFill(RightPart, Middle, End, gdRightLeft, 50);
            break;
        default:
            Canvas->GradientFill(R, Start, End, FDirection, 50);
            break;
        }
    } else
        Canvas->GradientFill(R, Start, End, FDirection, FBalance);

    if (RoundRectSize > 0)
        Canvas->UnClipRectangle();
}

void TCustomChGradient::Draw(TChCanvas* Canvas, const TFourPoints& P)
{
    // The gradient is clipped to the quadrilateral and painted over its bounding rectangle, with
    // no rounded clip.
    Canvas->ClipPolygon(P.data(), 4);
    Draw(Canvas, RectFromPolygon(P.data(), 4), 0);
    Canvas->UnClipRectangle();
}

void TCustomChGradient::Draw(TCanvas3D* Canvas, const TFourPoints& P, int Z)
{
    // The four corners are projected at depth Z, then painted through the flat-polygon overload.
    const TFourPoints Projected = {Canvas->Calculate3DPosition(P[0], Z), Canvas->Calculate3DPosition(P[1], Z),
                                   Canvas->Calculate3DPosition(P[2], Z), Canvas->Calculate3DPosition(P[3], Z)};
    Draw(static_cast<TChCanvas*>(Canvas), Projected);
}

void TCustomChGradient::Draw(TCanvas3D* Canvas, const TPointArray& Points, int Z, bool Is3D)
{
    TRect R;
    // In 3D the clip uses the projected points. The painted rectangle is CalcRect3D of the
    // unprojected bounds at Z.
    if (Is3D) {
        TPointArray Projected(Points.size());
        for (size_t I = 0; I < Points.size(); ++I)
            Projected[I] = Canvas->Calculate3DPosition(Points[I], Z);
        Canvas->ClipPolygon(Projected, static_cast<int>(Projected.size()));
        R = Canvas->CalcRect3D(PolygonBounds(Points), Z);
    } else {
        Canvas->ClipPolygon(Points, static_cast<int>(Points.size()));
        R = PolygonBounds(Points);
    }
    Draw(static_cast<TChCanvas*>(Canvas), R, 0);
    Canvas->UnClipRectangle();
}

void TCustomChGradient::DrawRadial(TChCanvas* Canvas, const TRect& R)
{
    // This path applies no monochrome greying and no clipping of its own.
    PaintRadial(Canvas, R, FStartColor, FEndColor, FBalance, FRadialX, FRadialY);
}

// ------------------------------------------------------------------ the canvas fill

void TChCanvas3D::GradientFill(const TRect& ARect, TColor StartColor, TColor EndColor, TGradientDirection Direction,
                               int Balance)
{
    const TRect R = OrientRectangle(ARect);
    // Radial fills here ignore the Balance argument and use 50 with no centre offset.
    if (Direction == gdRadial) {
        PaintRadial(this, R, StartColor, EndColor, 50, 0, 0);
        return;
    }
    // The reversed directions swap colours so that one painting routine serves each pair. After
    // the swap, C0 is always painted at index 0 of the routine's sweep.
    switch (Direction) {
    case gdBottomTop:
    case gdRightLeft:
    case gdFromCenter:
    case gdFromTopLeft:
    case gdFromBottomLeft:
        std::swap(StartColor, EndColor);
        break;
    default:
        break;
    }
    const TComponents C0 = ComponentsOf(StartColor);
    const TComponents C1 = ComponentsOf(EndColor);
    const int W = R.Right - R.Left, H = R.Bottom - R.Top;

    // The brush is saved and then restored at the end, and its bitmap is cleared so the fills are
    // solid. Band skips empty areas and resets the device-context brush colour only when it
    // differs from the last one set.
    TBrush SavedBrush;
    SavedBrush.Assign(Brush);
    Brush->SetBitmap(nullptr);
    Brush->SetStyle(bsSolid);
    TColor Current = clNone;
    auto Band = [&](const TRect& Area, TColor Color) {
        if (Area.Right <= Area.Left || Area.Bottom <= Area.Top)
            return;
        if (Color != Current) {
            ChSetDCBrushColor(Handle(), Color);
            Current = Color;
        }
        ReferenceCanvas->FillRect(Area);
    };
    auto ColorAt = [&](int I, int N) { return BandColor(C0, C1, I, N, Balance); };

    switch (Direction) {
    case gdTopBottom:
    case gdBottomTop:
    case gdLeftRight:
    case gdRightLeft: {
        const bool Vertical = Direction == gdTopBottom || Direction == gdBottomTop;
        const int A = Vertical ? H : W;
        // At most 256 bands. Band C covers from A * C / Steps to A * (C + 1) / Steps, measured
        // from the bottom or right edge, and the product is computed in 64 bits. Example: A = 512
        // gives 2-pixel bands. When A is 1 or less, N is 0 or negative and nothing is painted.
        const int Steps = std::min(A, 256);
        const int N = Steps - 1;
        if (N <= 0)
            break;
        int Before = 0;
        for (int C = 0; C < Steps; ++C) {
            const int E = static_cast<int>(static_cast<int64_t>(A) * (C + 1) / Steps);
            if (Vertical)
                Band({R.Left, R.Bottom - E, R.Right, R.Bottom - Before}, ColorAt(C, N));
            else
                Band({R.Right - E, R.Top, R.Right - Before, R.Bottom}, ColorAt(C, N));
            Before = E;
        }
        break;
    }
    case gdFromCenter: {
        // Rectangle outlines shrink inward from the edge, and ring k takes index Row + Col. Row
        // and Col stop growing at H / 2 and W / 2. Example: W = 10, H = 4 gives N = 7 and indices
        // 0, 2, 4, 5, 6, 7, so the last ring reaches C1.
        const int N = W / 2 + H / 2;
        int Row = 0, Col = 0;
        while (true) {
            const TColor Color = ColorAt(Row + Col, N);
            const int Top = R.Top + Row, Bottom = R.Bottom - Row;
            const int Left = R.Left + Col, Right = R.Right - Col;
            Band({Left, Top, Left + 1, Bottom}, Color);
            Band({Right - 1, Top, Right, Bottom}, Color);
            Band({Left, Top, Right, Top + 1}, Color);
            Band({Left, Bottom - 1, Right, Bottom}, Color);
            if (Row >= H / 2 && Col >= W / 2)
                break;
            if (Row < H / 2)
                ++Row;
            if (Col < W / 2)
                ++Col;
        }
        break;
    }
    case gdFromTopLeft:
    case gdFromBottomLeft: {
        const bool FromTop = Direction == gdFromTopLeft;
        // Each pass adds one column and one row to the staircase painted out from the corner, both
        // in colour X + J. The corner gets C0 and the far corner reaches index W + H = N. The loop
        // stops once X == W and J == H.
        const int N = W + H;
        int X = 0, J = 0;
        int Y = FromTop ? R.Top : R.Bottom;
        while (true) {
            const TColor Color = ColorAt(X + J, N);
            if (X < W) {
                if (FromTop)
                    Band({R.Left + X, R.Top, R.Left + X + 1, Y}, Color);
                else
                    Band({R.Left + X, Y, R.Left + X + 1, R.Bottom}, Color);
            }
            if (J < H) {
                ++J;
                const int RowY = FromTop ? Y : Y - 1;
                Band({R.Left, RowY, R.Left + std::min(X + 1, W), RowY + 1}, Color);
                if (FromTop ? Y < R.Bottom : Y > R.Top)
                    Y += FromTop ? 1 : -1;
            }
            if (X < W)
                ++X;
            if (J == H && X == W)
                break;
        }
        break;
    }
    case gdDiagonalUp:
    case gdDiagonalDown: {
        const bool Up = Direction == gdDiagonalUp;
        // Steps lines are drawn, each from P to Q. P climbs the left edge then runs along the far
        // horizontal edge; Q runs along the near edge then climbs the right edge.
        const int Steps = W + H;
        const int N = std::min(255, Steps - 1);
        TPen SavedPen;
        SavedPen.Assign(Pen);
        Pen->SetWidth(1);
        Pen->SetStyle(psSolid);
        Pen->SetMode(pmCopy);
        TPoint P{R.Left, Up ? R.Bottom : R.Top};
        TPoint Q = P;
        for (int C = 0; C < Steps; ++C) {
            ChSetDCPenColor(Handle(), ColorAt(static_cast<int>(static_cast<int64_t>(C) * N / Steps), N));
            ReferenceCanvas->MoveTo(P.X, P.Y);
            ReferenceCanvas->LineTo(Q.X, Q.Y);
            if (Q.X < R.Right)
                ++Q.X;
            else if (Up ? Q.Y > R.Top : Q.Y < R.Bottom)
                Q.Y += Up ? -1 : 1;
            if (Up ? P.Y > R.Top : P.Y < R.Bottom)
                P.Y += Up ? -1 : 1;
            else if (P.X < R.Right)
                ++P.X;
        }
        // The pen is restored from its copy, which undoes the width, style and mode set for the
        // lines.
        Pen->Assign(&SavedPen);
        break;
    }
    default:
        break;
    }
    Brush->Assign(&SavedBrush);
}
