/*
 * Implements the shared painting settings. TIcValInd::Draw sizes a box from the width of FormatStr
 * in its font, places it by a Pos code, and draws the caption, bevel and placeholder text. Draw
 * also records FValueRect and FTextMargin, which DrawValue needs, so Draw has to run first.
 * TIcSBevel::Change recomputes FBorderWidth and, for round bevels, the 30 x 30 ring shading that
 * PaintRoundBevel needs. TBarSettings paints the bar and its XORed text into reused bitmaps and
 * copies the result to the target in one step.
 */
#include "widgets/_IcClassPaint.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"

#include <algorithm>

namespace {

// Clips Canvas to the ellipse in R for the scope.
class TEllipseClip {
public:
    // The clip state is saved before the ellipse is selected, and the destructor restores it, so
    // drawing after the scope is unclipped. Copying is deleted so that the restore happens only
    // once.
    TEllipseClip(TCanvas* Canvas, const TRect& R) : FCanvas(Canvas), FSaved(Canvas->SaveClip())
    {
        Canvas->SelectClipEllipse(R);
    }
    ~TEllipseClip() { FCanvas->RestoreClip(FSaved); }
    TEllipseClip(const TEllipseClip&) = delete;
    TEllipseClip& operator=(const TEllipseClip&) = delete;

private:
    TCanvas* FCanvas;
    TCanvas::TClipState FSaved;
};

}  // namespace

// --------------------------------------------------------------- TIcValInd

TIcValInd::TIcValInd()
{
    FBevel.SetColorFrom(RGB(115, 115, 115));
    FBevel.SetColorTo(clWhite);
    FFont.SetColor(clLime);
    FFont.SetName("Arial");
    FFont.SetStyle({fsBold});
    FFont.SetSize(10);
    // Called after the four font settings above.
    FFont.KeepAsDefaults();
    IcBindChange(FBevel, *this);
    IcBindChange(FCaption, *this);
    IcBindChange(FFont, *this);
    IcBindChange(FTxtSpacing, *this);
}

void TIcValInd::SetFont(TFont* Value)
{
    // A null font, or the read-out's own font, is ignored.
    if (Value && Value != &FFont)
        FFont.Assign(Value);
}

void TIcValInd::Draw(TCanvas* Canvas, const TPoint& P, toPos Pos)
{
    if (!FVisible || !Canvas)
        return;
    Canvas->Font()->Assign(&FFont);
    const int h = Canvas->TextHeight(FFormatStr);
    // For example, a text height of 14 gives a margin of 2. With a text width of 40, a bevel width
    // of 1 and no spacing, W = 40 + 2 + 4 = 46 and H = 14 + 2 = 16.
    FTextMargin = h / 7;
    const int Bw = FBevel.Width();
    const int W = Canvas->TextWidth(FFormatStr) + 2 * Bw + 2 * FTextMargin + FTxtSpacing.Left() + FTxtSpacing.Right();
    const int H = h + 2 * Bw + FTxtSpacing.Top() + FTxtSpacing.Bottom();
    const int x = FOffsetX + P.X;
    const int y = FOffsetY + P.Y;
    // Pos is read as row * 3 + column. The column (0 left, 1 centre, 2 right) picks Left and the
    // row picks Top. For Pos 4 with W 46, Left = x + 1 - 23.
    const int Left = Pos % 3 == 0 ? x + 1 : Pos % 3 == 1 ? x + 1 - W / 2 : x - W + 1;
    const int Top = Pos / 3 == 0 ? y : Pos / 3 == 1 ? y - H / 2 : y - H;
    TRect Box = Bounds(Left, Top, W, H);
    FValueRect = Box;

    if (FCaption.Visible()) {
        // The caption sits against the box: its anchor is the opposite point.
        Canvas->Font()->Assign(FCaption.Font());
        Canvas->Brush()->SetStyle(bsClear);
        const int Cx = Box.Left + W / 2 + FCaption.OffsetX();
        const int Cy = Box.Top + H / 2 + FCaption.OffsetY();
        const int L = Box.Left + FCaption.OffsetX();
        const int R = Box.Right + FCaption.OffsetX();
        const int T = Box.Top + FCaption.OffsetY();
        const int B = Box.Bottom + FCaption.OffsetY();
        const std::string& S = FCaption.Text();
        switch (FCaption.Pos()) {
        case toTopLeft: IcTextOut(Canvas, L, T, S, toBotLeft); break;
        case toTopCenter: IcTextOut(Canvas, Cx, T, S, toBotCenter); break;
        case toTopRight: IcTextOut(Canvas, R, T, S, toBotRight); break;
        // This is the one case that also moves one pixel left.
        case toMidLeft: IcTextOut(Canvas, L - 1, Cy, S, toMidRight); break;
        case toMidCenter: IcTextOut(Canvas, Cx, Cy, S, toMidCenter); break;
        case toMidRight: IcTextOut(Canvas, R, Cy, S, toMidLeft); break;
        case toBotLeft: IcTextOut(Canvas, L, B, S, toTopLeft); break;
        case toBotCenter: IcTextOut(Canvas, Cx, B, S, toTopCenter); break;
        case toBotRight: IcTextOut(Canvas, R, B, S, toTopRight); break;
        }
        Canvas->Font()->Assign(&FFont);
    }

    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(FColor);
    Canvas->FillRect(Box);
    Frame3D(Canvas, Box, FBevel.ColorFrom(), FBevel.ColorTo(), Bw);
    // The format itself stands in for the value until DrawValue.
    IcTextOut(Canvas, Box.Right - FTextMargin + 1 - FTxtSpacing.Right(), Box.Top + FTxtSpacing.Top(), FFormatStr,
              toTopRight);
    // The final value rectangle is the box shrunk by TxtSpacing. Both DrawValue's bitmap size and
    // its position come from it.
    FValueRect = FTxtSpacing.SetOffset(Box);
}

void TIcValInd::DrawValue(TCanvas* Canvas, double Value)
{
    // An empty value rectangle means Draw has not laid out a box, so nothing is drawn.
    if (!FVisible || !Canvas || FValueRect.IsEmpty())
        return;
    const int W = FValueRect.Width();
    const int H = FValueRect.Height();
    FValueBitmap.SetSize(W, H);
    TCanvas* C = FValueBitmap.Canvas();
    // The font is reassigned only when it differs, since the bitmap is reused across calls.
    if (!C->Font()->SameAs(FFont))
        C->Font()->Assign(&FFont);
    C->Pen()->SetColor(FColor);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(FColor);
    C->FillRect(Rect(0, 0, W, H));
    // The value is formatted and drawn off-screen, then copied in one piece. This covers the old
    // value without first clearing the target.
    IcTextOut(C, W - FTextMargin + 1, 0, FormatFloat(FFormatStr, Value), toTopRight);
    Canvas->Draw(FValueRect.Left, FValueRect.Top, &FValueBitmap);
}

// --------------------------------------------------------------- TIcSBevel

TIcSBevel::TIcSBevel()
{
    FOffset.OnChange = [this](TObject* Sender) { ParamChange(Sender); };
    FSurfaceGrad.OnChange = [this](TObject* Sender) { ParamChange(Sender); };
    // With the default blNone no line allowance applies, so this matches what Change computes.
    FBorderWidth = FSpacing + FWidth;
}

void TIcSBevel::SetWidth(int Value)
{
    if (Value >= 0)
        IcStoreChanged(*this, FWidth, Value);
}

void TIcSBevel::ParamChange(TObject* /*Sender*/)
{
    Change();
}

void TIcSBevel::Change()
{
    // For example, Spacing 5, Width 2 and blBoth give 5 + 2 + 2 = 9.
    FBorderWidth = FSpacing + FWidth;
    if (FBevelLine == blOuter || FBevelLine == blInner)
        FBorderWidth += 1;
    else if (FBevelLine == blBoth)
        FBorderWidth += 2;
    if (FRound) {
        // The bitmap is made once and then regraded on every Change. It uses the shadow colours
        // from the top left.
        if (!FRoundFace)
            FRoundFace = std::make_unique<TBitmap>(30, 30);
        IcGradFill(FRoundFace->Canvas(), Rect(0, 0, 30, 30), FColorShadowFrom, FColorShadowTo, gsTopLeft);
    }
    // The base Change runs last, so listeners see the updated border width and shading.
    TIcPersistent::Change();
}

void TIcSBevel::PaintGradBevel(TCanvas* Canvas, TRect& Rect, bool Raised, bool Fill, TColor Color)
{
    IcPaintGradFrames(Canvas, Rect, FWidth, FColorHighLightFrom, FColorHighLightTo, FColorShadowFrom, FColorShadowTo,
                      Raised, Fill, Color);
}

// The outline lines in PenColor (Rect inside the frame, shrunk past the
// inner line), then Spacing and Offset.
void TIcSBevel::PaintLines(TCanvas* Canvas, TRect& Rect, const TRect& Outer)
{
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(FPenColor);
    Canvas->Brush()->SetStyle(bsClear);
    // The inner line is drawn on Rect and then stepped over. The outer line uses the untouched
    // outer rectangle.
    if (FBevelLine == blInner || FBevelLine == blBoth) {
        Canvas->Rectangle(Rect);
        IcBorder(Rect, 1);
    }
    if (FBevelLine == blOuter || FBevelLine == blBoth)
        Canvas->Rectangle(Outer);
    IcBorder(Rect, FSpacing);
    Rect = FOffset.SetOffset(Rect);
}

void TIcSBevel::PaintFilledBevel(TCanvas* Canvas, TRect& Rect)
{
    const TRect Outer = Rect;
    // An outer line takes the outermost pixel, so the gradient frame starts one pixel inside it.
    const int LineOffset = (FBevelLine == blOuter || FBevelLine == blBoth) ? 1 : 0;
    Canvas->Pen()->SetWidth(1);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(FColor);
    Canvas->FillRect(Rect);
    TRect Inner = Rect;
    // The surface lies inside Width plus the line allowance. For Width 2 with blBoth, that is 4
    // pixels in from the edge.
    IcBorder(Inner, FBorderWidth - FSpacing);
    IcBorder(Rect, LineOffset);
    PaintGradBevel(Canvas, Rect, FStyle == bsRaised, true, FColor);
    if (FSurfaceGrad.Visible())
        IcGradFill(Canvas, Inner, FSurfaceGrad.ColorFrom(), FSurfaceGrad.ColorTo(), FSurfaceGrad.Style());
    // The lines are drawn last, over both the frame and the surface gradient.
    PaintLines(Canvas, Rect, Outer);
}

void TIcSBevel::PaintBevel(TCanvas* Canvas, TRect& Rect)
{
    const TRect Outer = Rect;
    const int LineOffset = (FBevelLine == blOuter || FBevelLine == blBoth) ? 1 : 0;
    Canvas->Brush()->SetStyle(bsClear);
    IcBorder(Rect, LineOffset);
    PaintGradBevel(Canvas, Rect, FStyle == bsRaised, false, FColor);
    PaintLines(Canvas, Rect, Outer);
}

void TIcSBevel::PaintRoundBevel(TCanvas* Canvas, TRect& Rect, int DX, int DY)
{
    // PaintRoundBevel depends on an earlier Change with Round set, because that is what creates
    // FRoundFace.
    if (!Canvas || Rect.Width() <= 4 || !FRound || !FRoundFace)
        return;
    // The width is used as the diameter; Rect's height is not read.
    const int d = Rect.Width();
    TBitmap Ring(d, d);
    TCanvas* C = Ring.Canvas();
    // Lowered: the shading turned upside down.
    C->StretchDraw(FStyle == bsLowered ? ::Rect(d, d, 0, 0) : ::Rect(0, 0, d, d), FRoundFace.get());
    TRect Face = ::Rect(0, 0, d, d);
    IcBorder(Face, FWidth);
    // Border adds 1 for each line drawn below. It therefore ends equal to what Change puts in
    // FBorderWidth.
    int Border = FWidth + FSpacing;
    C->Pen()->SetWidth(1);
    if (FBevelLine == blOuter || FBevelLine == blBoth) {
        C->Pen()->SetColor(FPenColor);
        C->Brush()->SetStyle(bsClear);
        C->Ellipse(0, 0, d, d);
        IcBorder(Face, 1);
        ++Border;
    }
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(FColor);
    if (FBevelLine == blInner || FBevelLine == blBoth) {
        C->Pen()->SetColor(FPenColor);
        ++Border;
    } else {
        // Without an inner line the pen takes the face colour, so the face ellipse shows no
        // outline.
        C->Pen()->SetColor(FColor);
    }
    if (!FSurfaceGrad.Visible())
        C->Ellipse(Face);
    {
        // The clip is moved into canvas coordinates by DX, DY and grown by one pixel to the right
        // and bottom. It keeps the square ring bitmap's corners off the canvas. The block ends the
        // clip before the gradient step sets its own.
        TRect Clip = Rect;
        OffsetRect(Clip, DX, DY);
        ++Clip.Right;
        ++Clip.Bottom;
        TEllipseClip Round(Canvas, Clip);
        Canvas->StretchDraw(Rect, &Ring);
    }
    if (FSurfaceGrad.Visible()) {
        // The surface gradient is painted straight onto the canvas, clipped to the ellipse inside
        // the bevel width.
        TRect Surface = Rect;
        IcBorder(Surface, FWidth);
        TRect Clip = Surface;
        OffsetRect(Clip, DX, DY);
        TEllipseClip Round(Canvas, Clip);
        IcGradFill(Canvas, Surface, FSurfaceGrad.ColorFrom(), FSurfaceGrad.ColorTo(), FSurfaceGrad.Style());
        if (FBevelLine == blInner || FBevelLine == blBoth) {
            Canvas->Pen()->SetWidth(1);
            Canvas->Pen()->SetColor(FPenColor);
            Canvas->Brush()->SetStyle(bsClear);
            Canvas->Ellipse(Surface);
        }
    }
    // Rect ends as the face inside the ring, moved by Offset.
    IcBorder(Rect, Border);
    Rect = FOffset.SetOffset(Rect);
}

void TIcSBevel::AssignTo(TPersistent* Dest)
{
    auto* D = dynamic_cast<TIcSBevel*>(Dest);
    // Any other destination is handled by the base class.
    if (!D) {
        TIcPersistent::AssignTo(Dest);
        return;
    }
    // Only the plain fields are copied by this slice assignment. FRound and the ring shading stay
    // the destination's own. Change then recomputes its border width and shading.
    static_cast<TIcSBevelFields&>(*D) = *this;
    D->FOffset.Assign(&FOffset);
    D->FSurfaceGrad.Assign(&FSurfaceGrad);
    D->Change();
}

// ------------------------------------------------------------ TBarSettings

TBarSettings::TBarSettings()
{
    FFont.SetColor(clBtnHighlight);
    FFont.KeepAsDefaults();
    // The bar's frame defaults to a lowered bevel that is 1 pixel wide with no spacing.
    FBevel.SetStyle(bsLowered);
    FBevel.SetSpacing(0);
    FBevel.SetWidth(1);
    IcBindChange(FFont, *this);
    IcBindChange(FBevel, *this);
}

void TBarSettings::SetFont(TFont* Value)
{
    if (Value && Value != &FFont)
        FFont.Assign(Value);
}

void TBarSettings::SetBevel(TIcSBevel* Value)
{
    if (!Value || Value == &FBevel)
        return;
    FBevel.Assign(Value);
    Change();
}

void TBarSettings::SetMinWidth(int Value)
{
    // An equal value still reports a change.
    if (Value <= 0)
        return;
    FMinWidth = Value;
    Change();
}

void TBarSettings::SetMinHeight(int Value)
{
    if (Value <= 0)
        return;
    FMinHeight = Value;
    Change();
}

void TBarSettings::PaintBar(TCanvas* Canvas, int PPT)
{
    // A square bar counts as vertical.
    Paint(Canvas, PPT, FBarRect.Height() >= FBarRect.Width());
}

void TBarSettings::PaintHBar(TCanvas* Canvas, int PPT)
{
    Paint(Canvas, PPT, false);
}

void TBarSettings::PaintVBar(TCanvas* Canvas, int PPT)
{
    Paint(Canvas, PPT, true);
}

void TBarSettings::Paint(TCanvas* Canvas, int PPT, bool Vertical)
{
    const int w = FBarRect.Right - FBarRect.Left;
    const int h = FBarRect.Bottom - FBarRect.Top;
    // The size is recorded even when nothing is painted.
    FBarWidth = w;
    FBarHeight = h;
    if (!Canvas || w <= 0 || h <= 0)
        return;
    // Positions beyond the scale are drawn at its ends.
    PPT = std::clamp(PPT, 0, 1000);
    const int Origin = std::clamp(FOrigin, 0, 1000);

    FBarBitmap.SetSize(w, h);
    TCanvas* C = FBarBitmap.Canvas();
    C->Pen()->SetWidth(1);
    C->Pen()->SetStyle(psSolid);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(FBkColor);
    C->FillRect(Rect(0, 0, w, h));
    // With opUseSectorCol the sector colour replaces Color for every style.
    const TColor Fill = FOptions.Contains(opUseSectorCol) ? FSectorColor : FColor;
    C->Pen()->SetColor(Fill);
    C->Brush()->SetColor(Fill);
    // Fills the positions From..To-1 along the bar (x, or y from the top).
    auto Span = [&](int From, int To) {
        // Swapping lets a bidirectional bar below its origin fill from PPT up to the origin.
        if (From > To)
            std::swap(From, To);
        C->FillRect(Vertical ? Rect(0, From, w, To) : Rect(From, 0, To, h));
    };
    auto Separator = [&](int At) {
        C->MoveTo(Vertical ? 0 : At, Vertical ? At : 0);
        C->LineTo(Vertical ? w : At, Vertical ? At : h);
    };
    const int Len = Vertical ? h : w;
    auto At = [](int Value, float f) { return IcRound(Value * static_cast<double>(f)); };
    switch (FStyle) {
    case bsBar: {
        const float f = static_cast<float>(Len) / 1000.0f;
        // For example, Len 200 and PPT 500 give f = 0.2 and End 100. With opBidir and Origin 250,
        // Start is 50, so the span is 50..100. A vertical bar is measured up from the bottom.
        const int End = At(PPT, f);
        const int Start = FOptions.Contains(opBidir) ? At(Origin, f) : 0;
        if (Vertical)
            Span(h - End, h - Start);
        else
            Span(Start, End);
        break;
    }
    case bsPoint: {
        // The 3-pixel marker's scale is shortened by 3 so that it stays inside the bar. With Len
        // 203 and PPT 1000, x is 200 and the marker covers 200..203.
        const float f = static_cast<float>(Len - 3) / 1000.0f;
        const int x = At(PPT, f);
        if (Vertical)
            Span(h - x - 3, h - x);
        else
            Span(x, x + 3);
        break;
    }
    case bsLED_Bar: {
        // Each segment is 4 pixels: m is how many fit and n how many are lit. For w 100, m is 25
        // and PPT 480 lights 12. Then x0 = (101 - 100) / 2 = 0, the fill covers 0..48, and
        // background separators are drawn at 3, 7, … 47.
        const float f = static_cast<float>(Len) / 4000.0f;
        const int m = At(1000, f);
        const int n = At(PPT, f);
        if (n <= 0)
            break;
        if (Vertical) {
            // Off centres the m segments in the bar's height.
            const int Off = (h - 4 * m) / 2;
            Span(h - Off - 4 * n, h - Off - 1);
            C->Pen()->SetColor(FBkColor);
            for (int i = 1; i <= n; ++i)
                Separator(h - Off - 4 * i - 1);
        } else {
            const int x0 = (w + 1 - 4 * m) / 2;
            Span(x0, x0 + 4 * n);
            C->Pen()->SetColor(FBkColor);
            for (int i = 1; i <= n; ++i)
                Separator(x0 + 4 * i - 1);
        }
        break;
    }
    }
    if (FOptions.Contains(opValue))
        PaintText(Vertical);
    // The finished bitmap, including any text, reaches the canvas in one copy.
    Canvas->Draw(FBarRect.Left, FBarRect.Top, &FBarBitmap);
}

// The value text XORed over the bar: it shows inverted against bar and
// background alike.
void TBarSettings::PaintText(bool Vertical)
{
    const int w = FBarBitmap.Width();
    const int h = FBarBitmap.Height();
    FTextBitmap.SetSize(w, h);
    TCanvas* T = FTextBitmap.Canvas();
    T->Brush()->SetStyle(bsSolid);
    // The text bitmap is black where there is no text. XOR with black leaves the bar's pixels
    // unchanged, so only the text pixels are inverted.
    T->Brush()->SetColor(clBlack);
    T->FillRect(Rect(0, 0, w, h));
    if (!T->Font()->SameAs(FFont))
        T->Font()->Assign(&FFont);
    T->Font()->SetColor(clBtnHighlight);
    T->Brush()->SetStyle(bsClear);
    const int Cx = w / 2;
    const int Cy = h / 2;
    const bool WithUnit = FOptions.Contains(opUnit);
    if (!Vertical) {
        IcTextOut(T, Cx, Cy, WithUnit ? FValueText + " " + FUnitText : FValueText, toMidCenter);
    } else if (WithUnit) {
        IcTextOut(T, Cx, Cy, FValueText, toBotCenter);
        IcTextOut(T, Cx, Cy, FUnitText, toTopCenter);
    } else {
        IcTextOut(T, Cx, Cy, FValueText, toMidCenter);
    }
    TCanvas* C = FBarBitmap.Canvas();
    C->SetCopyMode(cmSrcInvert);
    // The normal copy mode is restored even if the draw throws.
    TScopeExit Copy([C] { C->SetCopyMode(cmSrcCopy); });
    C->Draw(0, 0, &FTextBitmap);
}

void TBarSettings::AssignTo(TPersistent* Dest)
{
    auto* D = dynamic_cast<TBarSettings*>(Dest);
    if (!D) {
        TIcPersistent::AssignTo(Dest);
        return;
    }
    // The plain fields are copied whole, the font and bevel through their own Assign, and then one
    // change is reported.
    static_cast<TBarSettingsFields&>(*D) = *this;
    D->FFont.Assign(&FFont);
    D->FBevel.Assign(&FBevel);
    D->Change();
}
