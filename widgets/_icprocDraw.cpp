// The drawing procedures of the shared unit: gradients, 3-D ellipses and
// bevels, LEDs, sectors, the stand-alone scale, pointers and arrows, and the
// geometry they need.
#include "widgets/_icproc.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Colour steps of a gradient: band k of n is C1 + k x (C2 - C1) / n per
// channel, the step held in single precision and the sum kept in 8 bits.
struct TGradient {
    // Start colour's red, green and blue channels, each 0..255.
    int C1[3];
    // Signed per-channel difference To minus From, so each entry lies in -255..255.
    int D[3];
    int Steps;   // the largest channel difference, at least 1

    // Both colours go through ColorToRGB first so that system colours resolve to RGB. Steps
    // becomes the largest absolute channel difference. For example, from (0,0,0) to (200,100,50)
    // gives D = (200,100,50) and Steps 200, while equal colours leave Steps at 1.
    TGradient(TColor From, TColor To)
    {
        const TColor A = ColorToRGB(From);
        const TColor B = ColorToRGB(To);
        const int a[3] = {GetRValue(A), GetGValue(A), GetBValue(A)};
        const int b[3] = {GetRValue(B), GetGValue(B), GetBValue(B)};
        Steps = 1;
        for (int c = 0; c < 3; ++c) {
            C1[c] = a[c];
            D[c] = b[c] - a[c];
            Steps = std::max(Steps, std::abs(D[c]));
        }
    }

    // The step D/N is computed in float with N held to at least 1, then multiplied by K in double.
    // The result is either truncated together with the start value or rounded by IcRound and added
    // to it. Only the low 8 bits are kept, so a value past 255 wraps instead of clamping. Example:
    // C1 10, D 100, N 3, K 2 gives a step of 33.33 and an offset of 66.67, so truncation yields 76
    // and rounding yields 77.
    int Channel(int c, double K, int N, bool Truncate) const
    {
        const float Step = static_cast<float>(D[c]) / static_cast<float>(std::max(N, 1));
        const double Offset = K * static_cast<double>(Step);
        const long long V = Truncate ? static_cast<long long>(std::trunc(C1[c] + Offset))
                                     : C1[c] + static_cast<long long>(IcRound(Offset));
        return static_cast<int>(V & 0xFF);
    }
    // K may be fractional, since the corner styles pass half steps. Rounding is the default; only
    // the band styles ask for truncation.
    TColor Color(double K, int N, bool Truncate = false) const
    {
        return RGB(Channel(0, K, N, Truncate), Channel(1, K, N, Truncate), Channel(2, K, N, Truncate));
    }
};

// A colour as a pixel of TBitmap::ScanLine.
uint32_t ToPixel(TColor C)
{
    // Alpha is forced to full, red lands in bits 16-23, green in 8-15 and blue in 0-7.
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(C)) << 16) | (static_cast<uint32_t>(GetGValue(C)) << 8) |
           static_cast<uint32_t>(GetBValue(C));
}

// The band styles paint one colour per row (horizontal) or per column
// (vertical): Line holds them, unset places keep C2.
void PaintLines(TBitmap& Bmp, const std::vector<uint32_t>& Line, bool Rows)
{
    const int W = Bmp.Width();
    // When Rows is set, Line holds one entry per row and each row is filled with its entry.
    // Otherwise Line holds one entry per column and is copied whole into every row. Its size must
    // match the bitmap's height or width accordingly, as IcGradFill sizes it.
    for (int y = 0; y < Bmp.Height(); ++y) {
        uint32_t* Row = Bmp.ScanLine(y);
        if (Rows)
            std::fill(Row, Row + W, Line[static_cast<size_t>(y)]);
        else
            std::copy(Line.begin(), Line.end(), Row);
    }
}

// Out-of-range positions are dropped, so the pattern functions may step past either end of the
// line.
void SetLine(std::vector<uint32_t>& Line, int At, TColor C)
{
    if (At >= 0 && At < static_cast<int>(Line.size()))
        Line[static_cast<size_t>(At)] = ToPixel(C);
}

// gsHorizontal1 / gsVertical1: bands of Size div n from the start.
void Bands(const TGradient& G, std::vector<uint32_t>& Line)
{
    const int Size = static_cast<int>(Line.size());
    // Capping the step count at the line length keeps every band at least one pixel wide. n is
    // then recomputed as the number of whole bands that fit. Example: Size 100 and Steps 30 give n
    // 30, Band 3, then n 33. Size 10 and Steps 200 give Band 1.
    int n = std::min(G.Steps, Size);
    const int Band = Size / n;
    n = std::max(1, Size / Band);
    // k runs to n inclusive, so the last band carries the full To colour. Because n is Size / Band
    // rounded down, (n + 1) x Band always exceeds Size, and this extra band covers any remainder.
    // SetLine drops the pixels past the end.
    for (int k = 0; k <= n; ++k) {
        const TColor C = G.Color(k, n, true);
        for (int i = 0; i < Band; ++i)
            SetLine(Line, k * Band + i, C);
    }
}

// gsHorizontal2 / gsVertical2: C1 in the middle, C2 at both ends.
void Middle(const TGradient& G, std::vector<uint32_t>& Line)
{
    // The middle index n gets C1, and each step k paints both n + k and n - k toward C2. Example:
    // a length of 9 gives n 4, and indices 0 and 8 get K 4, the To colour. A length of 10 gives n
    // 5: index 0 gets K 5, index 10 is dropped, and index 9 ends at K 4.
    const int n = std::max(1, static_cast<int>(Line.size()) / 2);
    SetLine(Line, n, G.Color(0, n));
    for (int k = 1; k <= n; ++k) {
        SetLine(Line, n + k, G.Color(k, n));
        SetLine(Line, n - k, G.Color(k, n));
    }
}

// gsHorizontal3 / gsVertical3: C1 a third of the way, C2 at the far end.
void Third(const TGradient& G, std::vector<uint32_t>& Line)
{
    const int Size = static_cast<int>(Line.size());
    // n is about two thirds of the length and c is the one-third point. Example: Size 30 gives n
    // IcRound(20.1) = 20 and c 10. Index 29 gets K 19 of 20, and the left side stops at index 0
    // with K 10, halfway to C2.
    const int n = std::max(1, static_cast<int>(IcRound(Size * 0.67)));
    const int c = Size / 3;
    SetLine(Line, c, G.Color(0, n));
    for (int k = 1; k <= n; ++k) {
        SetLine(Line, c + k, G.Color(k, n));
        if (c - k >= 0)
            SetLine(Line, c - k, G.Color(k, n));
    }
}

// Outline and fill share one colour, so each filled shape shows no separate border.
void PenAndBrush(TCanvas* C, TColor Color)
{
    C->Pen()->SetColor(Color);
    C->Brush()->SetColor(Color);
}

// Steps filled ellipses are drawn from K = Steps, the To colour, inward to K = 1, each one over
// the last, so the centre ends closest to C1. Each step's radius is W / Steps x f. With f 0.5 the
// outermost ellipse just spans the bitmap; with 0.695 or 0.82 the outer rings reach past its
// edges.
void Elliptic(TCanvas* C, const TGradient& G, int W, int H, TGradientStyle Style)
{
    const float f = Style == gsElliptic1 ? 0.5f : Style == gsElliptic2 ? 0.695f : 0.82f;
    TPoint c = IcCenterPoint(Rect(0, 0, W, H));
    if (Style == gsElliptic3)
        c = Point(c.X - W / 4 + 1, c.Y - H / 4 + 1);
    const float rx = static_cast<float>(W) / static_cast<float>(G.Steps) * f;
    const float ry = static_cast<float>(H) / static_cast<float>(G.Steps) * f;
    for (int k = G.Steps; k >= 1; --k) {
        PenAndBrush(C, G.Color(k, G.Steps));
        const int a = IcRound(k * static_cast<double>(rx));
        const int b = IcRound(k * static_cast<double>(ry));
        C->Ellipse(c.X - a, c.Y - b, c.X + a, c.Y + b);
    }
}

// Rectangles of half-size k x W / (2 x Steps) by k x H / (2 x Steps) are drawn from the outermost
// inward. The loop ends with k = 0, a rectangle of zero half-size at the centre in C1. The extra
// pixel on right and bottom adds one pixel past c + a and c + b.
void Rectangles(TCanvas* C, const TGradient& G, int W, int H)
{
    const TPoint c = IcCenterPoint(Rect(0, 0, W, H));
    const float rx = static_cast<float>(W) / static_cast<float>(G.Steps) / 2.0f;
    const float ry = static_cast<float>(H) / static_cast<float>(G.Steps) / 2.0f;
    for (int k = G.Steps; k >= 0; --k) {
        PenAndBrush(C, G.Color(k, G.Steps));
        const int a = IcRound(k * static_cast<double>(rx));
        const int b = IcRound(k * static_cast<double>(ry));
        C->Rectangle(c.X - a, c.Y - b, c.X + a + 1, c.Y + b + 1);
    }
}

void Diamonds(TCanvas* C, const TGradient& G, int W, int H, TGradientStyle Style)
{
    const TPoint c = IcCenterPoint(Rect(0, 0, W, H));
    // Only outlines are drawn, one closed four-point polyline per k. gsDiamond1 takes n of at
    // least half the larger side, so half-diagonals reach W/2 by H/2 and touch the bitmap edges.
    // gsDiamond2 takes n of at least the larger side, with half-diagonals up to W by H, so the
    // outer diamonds run past the corners. Either way rx and ry stay at most 1, so neighbouring
    // outlines are no more than about a pixel apart.
    const int M = std::max(W, H);
    int n;
    float rx, ry;
    if (Style == gsDiamond1) {
        n = std::max(M / 2, G.Steps);
        rx = static_cast<float>(W) / static_cast<float>(n) / 2.0f;
        ry = static_cast<float>(H) / static_cast<float>(n) / 2.0f;
    } else {
        n = std::max(M, G.Steps);
        rx = static_cast<float>(W) / static_cast<float>(n);
        ry = static_cast<float>(H) / static_cast<float>(n);
    }
    for (int k = n; k >= 1; --k) {
        C->Pen()->SetColor(G.Color(k, n));
        const int a = IcRound(k * static_cast<double>(rx));
        const int b = IcRound(k * static_cast<double>(ry));
        C->Polyline({{c.X, c.Y - b}, {c.X + a, c.Y}, {c.X, c.Y + b}, {c.X - a, c.Y}, {c.X, c.Y - b}});
    }
    // The loop stops at k = 1, so the centre pixel gets C1 here.
    C->SetPixels(c.X, c.Y, G.Color(0, n));
}

// gsTopLeft and its mirror gsTopRight: anti-diagonal lines from each corner,
// meeting at the diagonal in the middle colour.
void Corners(TCanvas* C, const TGradient& G, int W, int H, bool Left)
{
    // n is the larger side, so x and y each advance at most one pixel per k. From the start
    // corner, line k joins the side edge at y to the top at x in colour K = k / 2. From the
    // opposite corner, the mirrored line gets K = n - k / 2. At k = n both meet at K = n / 2 on
    // the diagonal. Example: W 100, H 50 give n 100, dx 1, dy 0.5, and k 40 gives x 40, y 20.
    const int n = std::max(W, H);
    const float dx = static_cast<float>(W) / static_cast<float>(n);
    const float dy = static_cast<float>(H) / static_cast<float>(n);
    for (int k = 0; k <= n; ++k) {
        const int x = IcRound(k * static_cast<double>(dx));
        const int y = IcRound(k * static_cast<double>(dy));
        C->Pen()->SetColor(G.Color(k / 2.0, n));
        C->MoveTo(Left ? 0 : W, y);
        C->LineTo(Left ? x : W - x, -1);
        C->Pen()->SetColor(G.Color(n - k / 2.0, n));
        C->MoveTo(Left ? W : 0, H - y);
        C->LineTo(Left ? W - x : x, H);
    }
}

}  // namespace

// The gradient is rendered once into a W x H bitmap and then stretched into R, so every pattern
// works in coordinates starting at 0. A null canvas or an empty R draws nothing.
void IcGradFill(TCanvas* Canvas, const TRect& R, TColor C1, TColor C2, TGradientStyle Style)
{
    const int W = R.Width();
    const int H = R.Height();
    if (!Canvas || W <= 0 || H <= 0)
        return;
    TBitmap Bmp(W, H);
    const TGradient G(C1, C2);
    const TColor From = ColorToRGB(C1);
    const TColor To = ColorToRGB(C2);
    // Colours that are equal after ColorToRGB fill the whole bitmap with one colour, whatever the
    // Style.
    if (From == To) {
        PaintLines(Bmp, std::vector<uint32_t>(static_cast<size_t>(H), ToPixel(From)), true);
    } else if (Style <= gsVertical3) {
        const bool Rows = Style <= gsHorizontal3;
        std::vector<uint32_t> Line(static_cast<size_t>(Rows ? H : W), ToPixel(To));
        switch (Style) {
        case gsHorizontal1: case gsVertical1: Bands(G, Line); break;
        case gsHorizontal2: case gsVertical2: Middle(G, Line); break;
        default: Third(G, Line); break;
        }
        PaintLines(Bmp, Line, Rows);
    } else {
        TCanvas* C = Bmp.Canvas();
        C->Pen()->SetWidth(1);
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(To);
        // The drawn styles start from a bitmap filled with To, so area outside the outermost shape
        // stays at C2.
        C->FillRect(Rect(0, 0, W, H));
        switch (Style) {
        case gsElliptic1: case gsElliptic2: case gsElliptic3: Elliptic(C, G, W, H, Style); break;
        case gsRectangle: Rectangles(C, G, W, H); break;
        case gsDiamond1: case gsDiamond2: Diamonds(C, G, W, H, Style); break;
        case gsTopLeft: Corners(C, G, W, H, true); break;
        default: Corners(C, G, W, H, false); break;
        }
    }
    Canvas->StretchDraw(R, &Bmp);
}

void IcCircleGradFill(TCanvas* Canvas, const TRect& R, TColor C1, TColor C2)
{
    const int W = R.Width();
    if (!Canvas || W <= 0 || R.Height() <= 0)
        return;
    const TGradient G(C1, C2);
    const int e = IcRound(W * 0.22);
    const int n = std::max(1, 2 * W - 2 * e);
    Canvas->Pen()->SetWidth(1);
    for (int k = 0; k <= n; ++k) {
        Canvas->Pen()->SetColor(G.Color(k, n));
        Canvas->MoveTo(R.Left + e + k - 1, R.Top);
        Canvas->LineTo(R.Left - 1, R.Top + e + k);
    }
}

void Ic3DEllipse(TCanvas* Canvas, const TPoint& Offset, const TPoint& Center, int RX, int RY, TBitmap* Bitmap,
                 TColor FrameColor, bool Upright, bool Framed)
{
    if (!Canvas || RX < 1 || RY < 1)
        return;
    // The face bitmap is 2RX x 2RY, and Bitmap is stretched into it over a reversed rectangle when
    // not Upright. The optional frame is a 2-pixel ellipse ring in FrameColor.
    const int W = 2 * RX;
    const int H = 2 * RY;
    TBitmap Face(W, H);
    TCanvas* F = Face.Canvas();
    F->StretchDraw(Upright ? Rect(0, 0, W, H) : Rect(W, H, 0, 0), Bitmap);
    if (Framed) {
        F->Brush()->SetStyle(bsClear);
        F->Pen()->SetWidth(2);
        F->Pen()->SetColor(FrameColor);
        F->Ellipse(1, 1, W + 1, H + 1);
    }
    const TRect E = Rect(Center.X - RX, Center.Y - RY, Center.X + RX, Center.Y + RY);
    TRect Clip = E;
    // The clip ellipse is moved by Offset plus one pixel, while Draw uses the unmoved rectangle
    // around Center.
    OffsetRect(Clip, Offset.X + 1, Offset.Y + 1);
    // The caller's clip is saved before the ellipse clip is selected. TScopeExit restores it even
    // if Draw throws.
    const TCanvas::TClipState Saved = Canvas->SaveClip();
    TScopeExit Restore([&] { Canvas->RestoreClip(Saved); });
    Canvas->SelectClipEllipse(Clip);
    Canvas->Draw(E.Left, E.Top, &Face);
}

// Three filled ellipses are painted in order. The first is the full ellipse in the dark colour.
// The second is cut 2 pixels at right and bottom, in the light colour. The third is the face,
// inset one more at top-left. Light thus shows top-left and dark bottom-right; Raised false swaps
// the two. R is left as the face rectangle for the caller to draw inside.
void IcEllipse3D(TCanvas* Canvas, TRect& R, TColor Color, bool Raised)
{
    const TColor Light = Raised ? clBtnHighlight : clBtnShadow;
    const TColor Dark = Raised ? clBtnShadow : clBtnHighlight;
    Canvas->Pen()->SetWidth(1);
    Canvas->Brush()->SetStyle(bsSolid);
    PenAndBrush(Canvas, Dark);
    Canvas->Ellipse(R);
    PenAndBrush(Canvas, Light);
    Canvas->Ellipse(R.Left, R.Top, R.Right - 2, R.Bottom - 2);
    PenAndBrush(Canvas, Color);
    Canvas->Ellipse(R.Left + 1, R.Top + 1, R.Right - 2, R.Bottom - 2);
    R = Rect(R.Left + 1, R.Top + 1, R.Right - 2, R.Bottom - 2);
}

void IcCircleAtPoint(TCanvas* Canvas, const TPoint& P, int Radius, TColor /*OutlineColor*/, TColor FillColor)
{
    // The circle is 2r + 1 pixels across with a highlight outline. Half of that outline is then
    // redrawn in shadow colour, between radials toward the upper-right and lower-left.
    // OutlineColor is not read.
    const int r = Radius;
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(FillColor);
    Canvas->Pen()->SetColor(clBtnHighlight);
    Canvas->Ellipse(P.X - r, P.Y - r, P.X + r + 1, P.Y + r + 1);
    Canvas->Pen()->SetColor(clBtnShadow);
    Canvas->Arc(P.X - r, P.Y - r, P.X + r + 1, P.Y + r + 1, P.X + r + 2, P.Y - r, P.X - r, P.Y + r + 1);
}

void IcBtnBevel(TCanvas* Canvas, TRect& R, bool Raised, bool Fill, TColor Color)
{
    const TColor LightGrey = RGB(210, 210, 210);
    if (Fill) {
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(Color);
        Canvas->FillRect(R);
    }
    // The second Frame3D of each pair gets R as the first call leaves it. When sunken, the colour
    // pairs of the raised case are swapped.
    if (Raised) {
        Frame3D(Canvas, R, clBtnHighlight, clBlack, 1);
        Frame3D(Canvas, R, LightGrey, clBtnShadow, 1);
    } else {
        Frame3D(Canvas, R, clBlack, clBtnHighlight, 1);
        Frame3D(Canvas, R, clBtnShadow, LightGrey, 1);
    }
}

void IcThumb(TCanvas* Canvas, const TPoint& P, int Size, bool /*Unused*/, bool Wide, TColor Color)
{
    // The box has half-extents of Size/2 along the long axis and 20% of Size across, horizontal
    // when Wide. Example: Size 50 and Wide give half-extents 25 and 10, a 51 x 21 box, and an
    // IcBorder amount of 2. A shadow-coloured thumb gets a shadow outline instead of black.
    const int Long = Size / 2;
    const int Short = IcRound(Size * 0.2);
    const int hx = Wide ? Long : Short;
    const int hy = Wide ? Short : Long;
    TRect Box = Rect(P.X - hx, P.Y - hy, P.X + hx + 1, P.Y + hy + 1);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clBtnFace);
    Canvas->FillRect(Box);
    const TColor Outline = Color == clBtnShadow ? clBtnShadow : clBlack;
    Frame3D(Canvas, Box, clBtnShadow, Outline, 1);
    Frame3D(Canvas, Box, clBtnHighlight, clBtnShadow, 1);
    IcBorder(Box, Size / 25);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(Outline);
    Canvas->Brush()->SetColor(Color);
    Canvas->Rectangle(Box);
}

void IcDrawLED(TCanvas* Canvas, const TRect& R, TLEDShape Shape, TColor PenColor, TColor FillColor)
{
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(PenColor);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(FillColor);
    // Arrow vertices use Right - 1 and Bottom - 1 so they sit on R's last inside pixel, and the
    // point lies at half the width or height. A Shape not listed draws nothing.
    const int hw = R.Width() / 2;
    const int hh = R.Height() / 2;
    switch (Shape) {
    case sRound: {
        Canvas->Ellipse(R);
        // A highlight on the upper-left quarter.
        Canvas->Pen()->SetColor(clBtnHighlight);
        // The highlight pen is an eighth of the LED's width thick. It follows an arc on R inset by
        // a fifth of the width, between radials toward top-centre and left-middle.
        Canvas->Pen()->SetWidth(R.Width() / 8);
        TRect A = R;
        IcBorder(A, R.Width() / 5);
        Canvas->Arc(A.Left, A.Top, A.Right, A.Bottom, R.Left + hw, R.Top, R.Left, R.Top + hh);
        break;
    }
    case sArrowLeft:
        Canvas->Polygon({{R.Left, R.Top + hh}, {R.Right - 1, R.Top}, {R.Right - 1, R.Bottom - 1}});
        break;
    case sArrowRight:
        Canvas->Polygon({{R.Left, R.Top}, {R.Right - 1, R.Top + hh}, {R.Left, R.Bottom - 1}});
        break;
    case sArrowUp:
        Canvas->Polygon({{R.Left + hw, R.Top}, {R.Right - 1, R.Bottom - 1}, {R.Left, R.Bottom - 1}});
        break;
    case sArrowDown:
        Canvas->Polygon({{R.Left, R.Top}, {R.Right - 1, R.Top}, {R.Left + hw, R.Bottom - 1}});
        break;
    case sRectangle:
        Canvas->RoundRect(R.Left, R.Top, R.Right, R.Bottom, 1, 1);
        break;
    }
}

void IcRoundSector(TCanvas* Canvas, const TRect& R, float StartAngle, float Sweep)
{
    if (!Canvas || R.Width() <= 0 || R.Height() <= 0 || !(std::fabs(Sweep) > 0.0f))
        return;
    // A negative sweep becomes the same sector measured from its other end. For example, start 90
    // with sweep -30 becomes start 60 with sweep 30. A zero or NaN sweep has already returned.
    if (Sweep < 0.0f) {
        StartAngle += Sweep;
        Sweep = -Sweep;
    }
    if (Sweep >= 360.0f) {
        Canvas->Ellipse(R);
        return;
    }
    // The pie runs counter-clockwise from the radial through the first point
    // to the radial through the second: from the sector's end back to its
    // start.
    const TPoint c = IcCenterPoint(R);
    // Top lies the larger side's length above the centre, outside the ellipse, so the rotated
    // points serve only as directions.
    const TPoint Top = Point(c.X, c.Y - std::max(R.Width(), R.Height()));
    const TPoint End = IcRotate(Top, c, StartAngle + Sweep, true);
    const TPoint Start = IcRotate(Top, c, StartAngle, true);
    if (End == Start) {
        // One radial: the platform would fill the whole ellipse, right only
        // for a sweep that all but closes the circle.
        if (Sweep >= 180.0f)
            Canvas->Ellipse(R);
        return;
    }
    Canvas->Pie(R.Left, R.Top, R.Right, R.Bottom, End.X, End.Y, Start.X, Start.Y);
}

void IcHorizScala(TCanvas* Canvas, const std::string& Labels, TRect& R, int Steps, int SubSteps, bool LabelsAbove)
{
    Steps = std::max(1, Steps);
    SubSteps = std::max(1, SubSteps);
    int MaxW = 0;
    int TextH = 0;
    IcGetMaxTokenSize(Canvas, MaxW, TextH, Labels);
    // The widest label is reserved from the width, and the step is rounded down to whole
    // sub-steps. Moving R.Left then centres the scale. Example: width 420, widest label 20, Steps
    // 4, SubSteps 5 give SubW 20 and StepW 100, and R.Left moves right by 10.
    const int SubW = (R.Width() - MaxW) / (Steps * SubSteps);
    const int StepW = SubW * SubSteps;
    R.Left += (R.Width() - Steps * StepW) / 2;
    // The baseline and major ticks are TextH/8 thick, at least 1; the minor ticks are one pixel.
    const int p = std::max(1, TextH / 8);
    int L, Tb, Tc, B;
    // With labels above, the label row comes first and the ticks hang down to the baseline B. With
    // labels below, the baseline comes first, with ticks and labels at fixed offsets 7, 14 and 17
    // under it.
    if (LabelsAbove) {
        L = R.Top + 1;
        Tb = L + TextH + 3;
        Tc = Tb + TextH / 3;
        B = Tc + TextH / 3;
    } else {
        B = R.Top + 1;
        Tc = B + 7;
        Tb = B + 14;
        L = B + 17;
    }
    TPen* Pen = Canvas->Pen();
    Pen->SetWidth(p);
    Canvas->MoveTo(R.Left, B);
    Canvas->LineTo(R.Left + Steps * StepW, B);
    // IcStrToken consumes one ';'-separated label per major tick, Steps + 1 in all, and the last
    // one goes at the right end.
    std::string Rest = Labels;
    for (int i = 0; i < Steps; ++i) {
        const int x = R.Left + i * StepW;
        Pen->SetWidth(p);
        Canvas->MoveTo(x, Tb);
        Canvas->LineTo(x, B);
        IcTextOut(Canvas, x, L, IcStrToken(Rest, ';'), toTopCenter);
        Pen->SetWidth(1);
        for (int j = 0; j < SubSteps; ++j) {
            Canvas->MoveTo(x + j * SubW, Tc);
            Canvas->LineTo(x + j * SubW, B);
        }
    }
    const int Last = R.Left + Steps * StepW;
    IcTextOut(Canvas, Last, L, IcStrToken(Rest, ';'), toTopCenter);
    Pen->SetWidth(p);
    Canvas->MoveTo(Last, Tb);
    Canvas->LineTo(Last, B);
    // R becomes the span from the first to the last major tick, starting at Tb. Its bottom depends
    // on the label side, ready for the caller's next layout.
    R = Rect(R.Left, Tb, Last, LabelsAbove ? Tb + TextH - 2 : L + TextH);
}

void IcDrawHPointer(TCanvas* Canvas, const TRect& R, int PPT, int HalfWidth, int Length, bool /*Unused*/)
{
    // PPT counts thousandths of R's width, so PPT 250 on a width of 400 puts the tip 100 pixels
    // in. The triangle's base lies Length below the tip and is 2 x HalfWidth wide.
    const TPoint Tip = Point(R.Left + IcRound(PPT * static_cast<long double>(R.Right - R.Left) / 1000), R.Top);
    Canvas->Polygon({Tip, {Tip.X - HalfWidth, R.Top + Length}, {Tip.X + HalfWidth, R.Top + Length}});
}

void IcArrowSettings(TPoint& Header, int /*N*/, uint8_t B0, uint8_t B1, uint8_t B2, uint8_t B3)
{
    // X takes B0 as its low byte and B1 as its high byte, and Y takes B2 and B3 the same way; N is
    // not read. IcArrowDraw reads the low byte of X as the point count.
    Header.X = B0 | (B1 << 8);
    Header.Y = B2 | (B3 << 8);
}

void IcArrowDraw(TCanvas* Canvas, float Angle, std::span<const TPoint> Src, std::span<TPoint> Dst, bool Clockwise)
{
    if (Src.size() < 2 || Dst.size() < 2)
        return;
    // The header's count never reaches past either list.
    const size_t n = std::min({static_cast<size_t>(Src[0].X & 0xFF), Src.size() - 1, Dst.size() - 1});
    Dst[0] = Src[0];
    Dst[1] = Src[1];
    for (size_t i = 2; i <= n; ++i)
        Dst[i] = IcRotate(Src[i], Src[1], Angle, Clockwise);
    if (Canvas && n >= 2)
        Canvas->Polygon(Dst.data() + 2, static_cast<int>(n - 1));
}

float IcGetAngle(const TPoint& P, const TPoint& Center)
{
    // The angle is in degrees, clockwise from straight up on screen: above gives 0, right 90,
    // below 180, left 270. Example: P one pixel up and right of Center gives -(-45) - 180 + 180 =
    // 45. The 0.0001 keeps each divisor nonzero.
    double a;
    if (P.Y == Center.Y)
        a = Center.X > P.X ? Pi / 2 : -Pi / 2;
    else if (P.Y > Center.Y)
        a = std::atan((P.X - Center.X) / (Center.Y - P.Y + 0.0001));
    else if (Center.X > P.X)
        a = Pi - std::atan((Center.X - P.X) / (Center.Y - P.Y + 0.0001));
    else
        a = -std::atan((Center.X - P.X) / (Center.Y - P.Y + 0.0001)) - Pi;
    return static_cast<float>(a * 180.0 / Pi + 180.0);
}

bool IcInCircle(int X, int Y, const TRect& R)
{
    const double cx = (R.Left + R.Right) / 2.0;
    const double cy = (R.Top + R.Bottom) / 2.0;
    // R's width serves as the diameter even when R is not square, and points on the edge count as
    // inside.
    return std::hypot(X - cx, Y - cy) <= (R.Right - R.Left) / 2.0;
}

TRect IcMakeSquare(const TRect& R)
{
    const int s = std::min(R.Width(), R.Height());
    return Rect(R.Left, R.Top, R.Left + s, R.Top + s);
}

TRect IcMakeCenterSquare(const TRect& R)
{
    // Leftover odd pixels go to the right or bottom, so a 10 x 7 R gives a 7 x 7 square starting
    // at Left + 1.
    const int s = std::min(R.Width(), R.Height());
    const int x = R.Left + (R.Width() - s) / 2;
    const int y = R.Top + (R.Height() - s) / 2;
    return Rect(x, y, x + s, y + s);
}
