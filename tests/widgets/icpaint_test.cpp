// The value indicator, the bevels and the bars, by numbers and pixels, and a
// gallery of them for people to look at.
#include "widgets/_IcClassPaint.h"

#include "platform/application/Application.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/Artifacts.h"
#include "tests/support/Bitmaps.h"
#include "tests/support/PinnedFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The box (Right, Bottom exclusive) of pixels other than Background;
// empty when there are none.
TRect InkBox(TBitmap& B, TColor Background, const TRect& Within)
{
    // The box starts inverted, so the first ink pixel sets all four sides. Left still at INT_MAX
    // means no ink was found.
    TRect R{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = Within.Top; y < Within.Bottom; ++y)
        for (int x = Within.Left; x < Within.Right; ++x)
            if (B.Canvas()->Pixels(x, y) != Background) {
                R.Left = std::min(R.Left, x);
                R.Top = std::min(R.Top, y);
                // Adds 1 so that Right and Bottom are exclusive, matching TRect.
                R.Right = std::max(R.Right, x + 1);
                R.Bottom = std::max(R.Bottom, y + 1);
            }
    return R.Left == INT_MAX ? TRect{} : R;
}

// ----------------------------------------------------------- value indicator

TEST(IcValInd, BoxIsSizedFromTheFormatAndAnchoredAtItsPoint)
{
    const TColor Grey = RGB(200, 200, 200);
    auto B = FilledBitmap(200, 100, Grey);
    TIcValInd V;
    TCanvas* C = B->Canvas();
    C->Font()->Assign(V.Font());
    // Pins the font metrics that every number below depends on: "##0.0" measures 33 x 15.
    ASSERT_EQ(C->TextHeight("##0.0"), 15);
    ASSERT_EQ(C->TextWidth("##0.0"), 33);

    V.Draw(C, Point(100, 50), toMidCenter);
    // The box spans x 81..121 and y 41..59. Its width is 33 of text plus 2 of margin and 2 of
    // frame on each side: 33 + 4 + 4 = 41.
    EXPECT_EQ(InkBox(*B, Grey, Rect(0, 0, 200, 100)), Rect(81, 41, 122, 60));
    EXPECT_EQ(V.TextMargin(), 2);
    // The value rectangle is 37 x 15: the text width plus a margin of 2 on each side, and only the
    // text height vertically.
    EXPECT_EQ(V.ValueRect(), Rect(83, 43, 120, 58));
    // Two frame pixels dark at the top-left, light at the bottom-right.
    EXPECT_EQ(C->Pixels(81, 41), RGB(115, 115, 115));
    EXPECT_EQ(C->Pixels(82, 50), RGB(115, 115, 115));
    EXPECT_EQ(C->Pixels(121, 59), clWhite);
    EXPECT_EQ(C->Pixels(120, 58), clWhite);
    EXPECT_EQ(C->Pixels(84, 44), clBlack);
    // The placeholder: the format itself, right-aligned at the margin.
    const TRect Text = InkBox(*B, clBlack, V.ValueRect());
    EXPECT_NEAR(Text.Right, 119, 2);
    EXPECT_NEAR(Text.Width(), 32, 3);

    struct Case { toPos Pos; TPoint TopLeft; };
    // The inked top-left for each anchor. For example, toTopRight puts the box's exclusive right
    // edge at 60 + 41 = 101, and toBotCenter puts its exclusive bottom at 31 + 19 = 50.
    const Case cases[] = {
        {toTopLeft, {101, 50}}, {toTopRight, {60, 50}}, {toBotCenter, {81, 31}}, {toMidRight, {60, 41}},
    };
    for (const Case& c : cases) {
        auto D = FilledBitmap(200, 100, Grey);
        TIcValInd Other;
        Other.Draw(D->Canvas(), Point(100, 50), c.Pos);
        EXPECT_EQ(InkBox(*D, Grey, Rect(0, 0, 200, 100)).TopLeft(), c.TopLeft) << c.Pos;
    }
    // The offsets move the anchor.
    auto O = FilledBitmap(200, 100, Grey);
    // Offsets of -10 and +5 move the centred box from (81, 41) to (71, 46).
    V.SetOffsetX(-10);
    V.SetOffsetY(5);
    V.Draw(O->Canvas(), Point(100, 50), toMidCenter);
    EXPECT_EQ(InkBox(*O, Grey, Rect(0, 0, 200, 100)), Rect(71, 46, 112, 65));
}

TEST(IcValInd, DrawValueWritesTheFormattedValueRightAlignedAndNothingElse)
{
    auto B = FilledBitmap(200, 100, clWhite);
    TIcValInd V;
    TCanvas* C = B->Canvas();
    V.Draw(C, Point(100, 50), toMidCenter);
    TBitmap Before;
    // A snapshot to compare against, so DrawValue can be shown to touch only the value rectangle.
    Before.Assign(B.get());
    V.DrawValue(C, 12.34);

    const TRect Inside = V.ValueRect();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (!Inside.Contains(Point(x, y))) {
                ASSERT_EQ(C->Pixels(x, y), Before.Canvas()->Pixels(x, y)) << x << "," << y;
            }
    // The text is "12.3" (not the placeholder, not 12.34), its right end at
    // the margin.
    C->Font()->Assign(V.Font());
    const TRect Ink = InkBox(*B, clBlack, Inside);
    // The ink's width matches "12.3" and is clearly narrower than "12.34", which shows the value
    // is written with one decimal.
    EXPECT_NEAR(Ink.Width(), C->TextWidth("12.3"), 2);
    EXPECT_LT(Ink.Width(), C->TextWidth("12.34") - 4);
    // InkBox's Right is exclusive, hence the +1 against the margin.
    EXPECT_NEAR(Ink.Right, Inside.Right - V.TextMargin() + 1, 2);

    // Hidden, or before Draw set the rectangle: nothing.
    TIcValInd Fresh;
    auto E = FilledBitmap(50, 50, clWhite);
    Fresh.DrawValue(E->Canvas(), 1.0);
    EXPECT_EQ(InkBox(*E, clWhite, Rect(0, 0, 50, 50)), TRect{});
    // Once hidden, neither DrawValue nor Draw may change a pixel.
    V.SetVisible(false);
    Before.Assign(B.get());
    V.DrawValue(C, 99.9);
    V.Draw(C, Point(10, 10), toTopLeft);
    EXPECT_TRUE(B->SameImage(Before));
}

TEST(IcValInd, CaptionSitsAgainstTheBox)
{
    struct Case { toPos Pos; const char* Where; };
    const Case cases[] = {
        {toTopLeft, "above"}, {toTopCenter, "above"}, {toTopRight, "above"},
        {toMidLeft, "left"}, {toMidRight, "right"},
        {toBotLeft, "below"}, {toBotCenter, "below"}, {toBotRight, "below"},
    };
    for (const Case& c : cases) {
        auto B = FilledBitmap(240, 120, clWhite);
        TIcValInd V;
        V.Caption()->SetText("Flow");
        V.Caption()->SetPos(c.Pos);
        V.Draw(B->Canvas(), Point(120, 60), toMidCenter);
        // The value box's extent when drawn at (120, 60) with toMidCenter.
        const TRect Box = Rect(101, 51, 141, 70);
        const TRect Ink = InkBox(*B, clWhite, Rect(0, 0, 240, 120));
        const std::string Where = c.Where;
        TRect Caption = Ink;
        if (Where == "above") {
            EXPECT_LT(Ink.Top, Box.Top) << c.Pos;
            // Ink above the box's top row must belong to the caption alone.
            Caption = InkBox(*B, clWhite, Rect(0, 0, 240, Box.Top));
            EXPECT_LE(Caption.Bottom, Box.Top) << c.Pos;
        } else if (Where == "below") {
            EXPECT_GT(Ink.Bottom, Box.Bottom) << c.Pos;
            Caption = InkBox(*B, clWhite, Rect(0, Box.Bottom, 240, 120));
        } else if (Where == "left") {
            Caption = InkBox(*B, clWhite, Rect(0, 0, Box.Left, 120));
            EXPECT_LE(Caption.Right, Box.Left - 1) << c.Pos;
        } else {
            Caption = InkBox(*B, clWhite, Rect(Box.Right, 0, 240, 120));
        }
        EXPECT_FALSE(Caption.IsEmpty()) << c.Pos;
        // Above or below the box, the positions whose value mod 3 is 0 put the caption's left edge
        // on the box's, and those with value mod 3 equal to 2 put its right edge there. The side
        // positions are excluded.
        if (c.Pos % 3 == 0 && c.Pos != toMidLeft) {
            EXPECT_NEAR(Caption.Left, Box.Left, 2) << c.Pos;
        }
        if (c.Pos % 3 == 2 && c.Pos != toMidRight) {
            EXPECT_NEAR(Caption.Right, Box.Right, 2) << c.Pos;
        }
    }
}

// -------------------------------------------------------------------- bevel

TEST(IcSBevel, FacesShrinkByTheBorderWidthLinesSpacingAndOffset)
{
    struct Case { TBevelLine Line; int Border; };
    // With no lines the border is 7 pixels, and each bevel line adds one.
    const Case cases[] = {{blNone, 7}, {blOuter, 8}, {blInner, 8}, {blBoth, 9}};
    for (const Case& c : cases) {
        TIcSBevel Bevel;
        Bevel.SetBevelLine(c.Line);
        EXPECT_EQ(Bevel.BorderWidth(), c.Border) << c.Line;
        // Judging by the expected face, the first value offsets the top, the second the left, the
        // third the right and the fourth the bottom. For blNone the face is (9, 8, 50, 49).
        Bevel.Offset()->Write(1, 2, 3, 4);
        for (bool Filled : {false, true}) {
            auto B = ::FilledBitmap(60, 60, clWhite);
            TRect R = Rect(0, 0, 60, 60);
            if (Filled)
                Bevel.PaintFilledBevel(B->Canvas(), R);
            else
                Bevel.PaintBevel(B->Canvas(), R);
            EXPECT_EQ(R, Rect(c.Border + 2, c.Border + 1, 60 - c.Border - 3, 60 - c.Border - 4)) << c.Line;
            const bool Outer = c.Line == blOuter || c.Line == blBoth;
            // Row 0 is inked black only when there is an outer line.
            EXPECT_EQ(B->Canvas()->Pixels(30, 0), Outer ? clBlack : clWhite) << c.Line;
            // Only the filled bevel paints the face in clBtnFace; the plain one leaves it white.
            EXPECT_EQ(B->Canvas()->Pixels(30, 30), Filled ? ColorToRGB(clBtnFace) : clWhite) << c.Line;
        }
    }
}

TEST(IcSBevel, FilledBevelShowsTheSurfaceGradientInsideTheFrame)
{
    auto B = FilledBitmap(40, 40, clWhite);
    TIcSBevel Bevel;
    // With zero spacing, the face starts right inside the 2-pixel frame at (2, 2, 38, 38).
    Bevel.SetSpacing(0);
    Bevel.SurfaceGrad()->SetVisible(true);
    Bevel.SurfaceGrad()->SetColorFrom(clBlack);
    Bevel.SurfaceGrad()->SetColorTo(clRed);
    TRect R = Rect(0, 0, 40, 40);
    Bevel.PaintFilledBevel(B->Canvas(), R);
    EXPECT_EQ(R, Rect(2, 2, 38, 38));
    // The gradient runs from black on the face's top row (y = 2) to nearly red on its bottom row
    // (y = 37).
    EXPECT_EQ(B->Canvas()->Pixels(20, 2), clBlack);
    EXPECT_GT(GetRValue(B->Canvas()->Pixels(20, 37)), 200);
    EXPECT_EQ(B->Canvas()->Pixels(20, 1), clWhite) << "frame: highlight";
}

TEST(IcSBevel, RoundBevelNeedsARoundFaceAndMoreThanFourPixels)
{
    TIcSBevel Bevel;
    // The round face only exists after SetRound(true). Without it, PaintRoundBevel leaves R
    // unchanged and draws nothing.
    EXPECT_EQ(Bevel.RoundFace(), nullptr);
    auto B = FilledBitmap(60, 60, clWhite);
    TRect R = Rect(0, 0, 60, 60);
    Bevel.PaintRoundBevel(B->Canvas(), R, 0, 0);
    EXPECT_EQ(R, Rect(0, 0, 60, 60)) << "not round";

    Bevel.SetRound(true);
    ASSERT_NE(Bevel.RoundFace(), nullptr);
    // The round face is 30 pixels wide, whatever rectangle is painted later.
    EXPECT_EQ(Bevel.RoundFace()->Width(), 30);
    // A rectangle only 4 pixels wide is too small, so R stays as it is and nothing is inked.
    R = Rect(10, 10, 14, 40);
    Bevel.PaintRoundBevel(B->Canvas(), R, 0, 0);
    EXPECT_EQ(R, Rect(10, 10, 14, 40));
    EXPECT_EQ(InkBox(*B, clWhite, Rect(0, 0, 60, 60)), TRect{});

    // The ring's shading is made again at every change.
    Bevel.SetColorShadowFrom(clBlack);
    Bevel.SetColorShadowTo(clWhite);
    // The face's shading is rebuilt as soon as the shadow colours change, with no paint in
    // between.
    EXPECT_LT(GetRValue(Bevel.RoundFace()->Canvas()->Pixels(0, 0)), 10);
    EXPECT_GT(GetRValue(Bevel.RoundFace()->Canvas()->Pixels(29, 29)), 230);

    // Raised: dark at the top-left of the ring; lowered: turned over.
    for (TBevelStyle Style : {bsRaised, bsLowered}) {
        Bevel.SetStyle(Style);
        auto Face = FilledBitmap(60, 60, clYellow);
        R = Rect(0, 0, 60, 60);
        Bevel.PaintRoundBevel(Face->Canvas(), R, 0, 0);
        // The face shrinks by 7 on each side, the same as the blNone border width above.
        EXPECT_EQ(R, Rect(7, 7, 53, 53));
        // Sums the red of two pixels on the ring's top and left edges, to compare them with the
        // bottom and right.
        const int TopLeft = GetRValue(Face->Canvas()->Pixels(30, 1)) + GetRValue(Face->Canvas()->Pixels(1, 30));
        const int BottomRight = GetRValue(Face->Canvas()->Pixels(30, 58)) + GetRValue(Face->Canvas()->Pixels(58, 30));
        if (Style == bsRaised) {
            EXPECT_LT(TopLeft, BottomRight);
        } else {
            EXPECT_GT(TopLeft, BottomRight);
        }
        EXPECT_EQ(Face->Canvas()->Pixels(30, 30), ColorToRGB(clBtnFace));
        // The corner lies outside the round clip, so the yellow must survive, and the clip must be
        // removed afterwards.
        EXPECT_EQ(Face->Canvas()->Pixels(1, 1), clYellow) << "outside the round clip";
        EXPECT_FALSE(Face->Canvas()->HasClip());
    }
}

TEST(IcSBevel, CopiesIntoAnotherBevelOnly)
{
    TIcSBevel A, B;
    A.SetStyle(bsLowered);
    A.SetBevelLine(blBoth);
    A.SetPenColor(clRed);
    A.Offset()->SetLeft(3);
    A.SurfaceGrad()->SetStyle(gsDiamond1);
    int Changes = 0;
    // Counts change notifications, to show that Assign reports the copy.
    B.OnChange = [&](TObject*) { ++Changes; };
    B.Assign(&A);
    EXPECT_EQ(B.Style(), bsLowered);
    EXPECT_EQ(B.BevelLine(), blBoth);
    // BorderWidth is not set directly; it follows from the copied blBoth: 7 + 2 = 9.
    EXPECT_EQ(B.BorderWidth(), 9);
    EXPECT_EQ(B.PenColor(), clRed);
    EXPECT_EQ(B.Offset()->Left(), 3);
    EXPECT_EQ(B.SurfaceGrad()->Style(), gsDiamond1);
    EXPECT_GE(Changes, 1);
    TBarSettings Bar;
    // Assigning between a bevel and bar settings throws EConvertError in either direction.
    EXPECT_THROW(B.Assign(&Bar), EConvertError);
    EXPECT_THROW(Bar.Assign(&B), EConvertError);
}

// --------------------------------------------------------------------- bars

// Bar at PPT in a W x H rectangle at (2, 3) of a white bitmap.
std::unique_ptr<TBitmap> PaintedBar(TBarSettings& Bar, int W, int H, int PPT)
{
    // Leaves a white margin of 2 on each side and 3 above and below, so pixels just outside the
    // bar can be checked.
    auto B = FilledBitmap(W + 4, H + 6, clWhite);
    Bar.SetBarRect(Bounds(2, 3, W, H));
    Bar.PaintBar(B->Canvas(), PPT);
    return B;
}

// Takes bar-relative coordinates. The tests treat clLime as the lit colour and black as the bar's
// background.
bool Lit(TBitmap& B, int X, int Y) { return B.Canvas()->Pixels(X + 2, Y + 3) == clLime; }

TEST(IcBar, WiderThanTallIsHorizontalElseVertical)
{
    struct Case { int W; int H; bool Vertical; };
    // A square bar counts as vertical.
    const Case cases[] = {{100, 20, false}, {20, 100, true}, {20, 20, true}};
    for (const Case& c : cases) {
        TBarSettings Bar;
        auto B = PaintedBar(Bar, c.W, c.H, 500);
        EXPECT_EQ(Bar.BarWidth(), c.W);
        EXPECT_EQ(Bar.BarHeight(), c.H);
        // Half the bar lit: the left half, or the lower half.
        EXPECT_TRUE(Lit(*B, 0, c.H - 1)) << c.W << "x" << c.H;
        EXPECT_EQ(Lit(*B, c.W - 1, 0), false) << c.W << "x" << c.H;
        EXPECT_EQ(Lit(*B, 0, 0), !c.Vertical) << c.W << "x" << c.H;
        EXPECT_EQ(Lit(*B, c.W - 1, c.H - 1), c.Vertical) << c.W << "x" << c.H;
        // The pixels just right of and just below the bar must stay white.
        EXPECT_EQ(B->Canvas()->Pixels(c.W + 2, 3), clWhite);
        EXPECT_EQ(B->Canvas()->Pixels(2, c.H + 3), clWhite);
    }
}

TEST(IcBar, LedSegmentsAreThreePixelsWithOneGap)
{
    TBarSettings Bar;
    Bar.SetStyle(bsLED_Bar);
    auto B = PaintedBar(Bar, 120, 10, 500);
    for (int x = 0; x < 120; ++x)
        ASSERT_EQ(Lit(*B, x, 5), x < 59 && x % 4 != 3) << x;
    // y = 8 is bar row 5, and x 59 and 60 lie past the lit part, showing the background.
    EXPECT_EQ(B->Canvas()->Pixels(2 + 59, 8), clBlack);
    EXPECT_EQ(B->Canvas()->Pixels(2 + 60, 8), clBlack);

    struct Case { int W; int PPT; int First; int Segments; };
    // 100 pixels hold 25 four-pixel segments. At 0 none are lit. A 101-wide bar still has 25
    // segments, with its first one at x = 1, so the spare column is at the left.
    const Case cases[] = {{100, 1000, 0, 25}, {100, 0, 0, 0}, {101, 1000, 1, 25}};
    for (const Case& c : cases) {
        auto L = PaintedBar(Bar, c.W, 8, c.PPT);
        int Segments = 0;
        int First = -1;
        for (int x = 0; x < c.W; ++x)
            if (Lit(*L, x, 4) && (x == 0 || !Lit(*L, x - 1, 4))) {
                ++Segments;
                if (First < 0)
                    First = x;
            }
        EXPECT_EQ(Segments, c.Segments) << c.W << " at " << c.PPT;
        if (c.Segments > 0) {
            EXPECT_EQ(First, c.First) << c.W << " at " << c.PPT;
        }
    }

    // Vertical: from the bottom up, a gap row below each segment.
    auto V = PaintedBar(Bar, 8, 40, 1000);
    for (int y = 0; y < 40; ++y)
        ASSERT_EQ(Lit(*V, 4, y), y % 4 != 3) << y;
}

TEST(IcBar, BidirectionalBarsFillBetweenOriginAndValue)
{
    TBarSettings Bar;
    Bar.SetOptions({opBidir});
    // With an origin of 500 on a 200-pixel bar, the fill starts at x = 100. 200 reaches x = 40 and
    // 800 reaches x = 160, while 500 itself lights nothing.
    Bar.SetOrigin(500);
    struct Case { int PPT; int From; int To; };
    const Case cases[] = {{200, 40, 100}, {800, 100, 160}, {500, 100, 100}};
    for (const Case& c : cases) {
        auto B = PaintedBar(Bar, 200, 10, c.PPT);
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(Lit(*B, x, 5), x >= c.From && x < c.To) << c.PPT << " at " << x;
    }
    // Vertical bars count from the bottom, so 200 lies at y = 160 and the fill runs from the
    // origin at 100 down to it.
    auto V = PaintedBar(Bar, 10, 200, 200);
    for (int y = 0; y < 200; ++y)
        ASSERT_EQ(Lit(*V, 5, y), y >= 100 && y < 160) << y;
}

TEST(IcBar, PositionsBeyondTheScaleAreDrawnAtItsEnds)
{
    TBarSettings Bar;
    Bar.SetStyle(bsLED_Bar);
    Bar.SetOptions({opBidir});
    Bar.SetOrigin(-7);
    const auto Start = std::chrono::steady_clock::now();
    // The one-second bound keeps the work from growing with the value. The result must match a
    // full bar at 1000, as -50 must match 0.
    auto Huge = PaintedBar(Bar, 100, 10, 2000000000);
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(1));
    auto Full = PaintedBar(Bar, 100, 10, 1000);
    EXPECT_TRUE(Huge->SameImage(*Full));
    auto Below = PaintedBar(Bar, 100, 10, -50);
    auto Zero = PaintedBar(Bar, 100, 10, 0);
    EXPECT_TRUE(Below->SameImage(*Zero));

    Bar.SetStyle(bsBar);
    // An origin beyond the scale behaves as the far end: at 500, the fill runs from x = 50 to the
    // right end.
    Bar.SetOrigin(100000);
    auto Origin = PaintedBar(Bar, 100, 10, 500);
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(Lit(*Origin, x, 5), x >= 50) << x;

    // An empty bar rectangle paints nothing.
    auto E = FilledBitmap(20, 20, clWhite);
    for (const TRect& R : {Rect(5, 5, 5, 15), Rect(5, 5, 15, 5), Rect(15, 15, 5, 5)}) {
        Bar.SetBarRect(R);
        Bar.PaintBar(E->Canvas(), 500);
    }
    EXPECT_EQ(InkBox(*E, clWhite, Rect(0, 0, 20, 20)), TRect{});
}

TEST(IcBar, MarkerAndSectorColour)
{
    TBarSettings Bar;
    Bar.SetStyle(bsPoint);
    auto B = PaintedBar(Bar, 103, 6, 500);
    // The marker is 3 pixels wide, starting at x = 50 for 500 on a 103-pixel bar.
    for (int x = 0; x < 103; ++x)
        ASSERT_EQ(Lit(*B, x, 2), x >= 50 && x < 53) << x;
    Bar.SetStyle(bsBar);
    Bar.SetOptions({opUseSectorCol});
    Bar.SetSectorColor(clRed);
    auto S = PaintedBar(Bar, 100, 6, 300);
    // At 300 on 100 pixels, x = 10 is in the lit part and takes the sector colour, while x = 40 is
    // past it and shows the background.
    EXPECT_EQ(S->Canvas()->Pixels(2 + 10, 3 + 2), clRed);
    EXPECT_EQ(S->Canvas()->Pixels(2 + 40, 3 + 2), clBlack);
}

TEST(IcBar, ValueTextShowsInvertedOverBarAndBackground)
{
    TBarSettings Bar;
    Bar.SetValueText("50.0");
    Bar.SetUnitText("%");
    Bar.Font()->SetStyle({fsBold});
    Bar.Font()->SetSize(12);
    // The same bar without opValue and opUnit, to serve as a baseline for the XOR comparison
    // below.
    auto Plain = PaintedBar(Bar, 200, 24, 500);
    Bar.SetOptions({opValue, opUnit});
    auto B = PaintedBar(Bar, 200, 24, 500);
    // The text is XORed in: every changed pixel differs from the plain bar by
    // a grey level (white text, anti-aliased edges), so full text pixels
    // are magenta over the lime bar and white over the black background.
    int Magenta = 0, White = 0;
    TRect Changed{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x) {
            const TColor P = B->Canvas()->Pixels(x + 2, y + 3);
            const TColor D = P ^ Plain->Canvas()->Pixels(x + 2, y + 3);
            if (D == 0)
                continue;
            ASSERT_TRUE(GetRValue(D) == GetGValue(D) && GetGValue(D) == GetBValue(D)) << x << "," << y;
            // At 500 the left half, x < 100, is lit, so magenta counts text over the bar and white
            // counts text over the background.
            Magenta += P == clFuchsia && x < 100;
            White += P == clWhite && x >= 100;
            Changed = Rect(std::min(Changed.Left, x), std::min(Changed.Top, y), std::max(Changed.Right, x + 1),
                           std::max(Changed.Bottom, y + 1));
        }
    EXPECT_GT(Magenta, 10);
    EXPECT_GT(White, 10);
    // "50.0 %" centred on the bar.
    Bar.Font()->SetColor(clBtnHighlight);
    TBitmap Measure(1, 1);
    Measure.Canvas()->Font()->Assign(Bar.Font());
    const int TextW = Measure.Canvas()->TextWidth("50.0 %");
    // Centred means the changed box's Left + Right is close to the bar's width of 200.
    EXPECT_NEAR(Changed.Left + Changed.Right, 200, 4);
    EXPECT_NEAR(Changed.Width(), TextW, 4);

    // Vertical with a unit: the value above the middle, the unit below.
    auto V = PaintedBar(Bar, 40, 80, 0);
    const TRect Above = InkBox(*V, clBlack, Rect(2, 3, 42, 43));
    const TRect Below = InkBox(*V, clBlack, Rect(2, 43, 42, 83));
    EXPECT_FALSE(Above.IsEmpty());
    EXPECT_FALSE(Below.IsEmpty());
    // "50.0" is wider than "%", so the upper ink should be the wider of the two.
    EXPECT_GT(Above.Width(), Below.Width());
}

TEST(IcBar, SettersAndCopies)
{
    TBarSettings Bar;
    int Changes = 0;
    Bar.OnChange = [&](TObject*) { ++Changes; };
    Bar.SetMinWidth(0);
    Bar.SetMinHeight(-2);
    // Values below 5 are ignored, the minimum stays 5, and no change is reported.
    EXPECT_EQ(Bar.minWidth(), 5);
    EXPECT_EQ(Bar.minHeight(), 5);
    EXPECT_EQ(Changes, 0);
    Bar.SetMinWidth(7);
    Bar.SetMinWidth(7);
    // OnChange fires on every set, even when the value doesn't change.
    EXPECT_EQ(Changes, 2) << "an equal value reports too";

    TObject* Sender = nullptr;
    Bar.OnChange = [&](TObject* S) { Sender = S; };
    Bar.Font()->SetSize(14);
    // Changes to the font or the bevel reach OnChange with the sub-object as the sender.
    EXPECT_EQ(Sender, Bar.Font());
    Bar.Bevel()->SetWidth(3);
    EXPECT_EQ(Sender, Bar.Bevel());

    TIcSBevel Deep;
    Deep.SetSpacing(4);
    // SetBevel copies the given bevel's settings and reports with the bar itself as the sender.
    Bar.SetBevel(&Deep);
    EXPECT_EQ(Bar.Bevel()->Spacing(), 4);
    EXPECT_EQ(Sender, &Bar);

    TBarSettings Copy;
    Bar.SetStyle(bsLED_Bar);
    Bar.SetOptions({opValue, opBidir});
    Bar.SetBkColor(clNavy);
    // Assign copies the nested font and bevel settings too, not only the bar's own fields.
    Copy.Assign(&Bar);
    EXPECT_EQ(Copy.Style(), bsLED_Bar);
    EXPECT_EQ(Copy.Options(), (TBarOptions{opValue, opBidir}));
    EXPECT_EQ(Copy.BkColor(), clNavy);
    EXPECT_EQ(Copy.minWidth(), 7);
    EXPECT_EQ(Copy.Font()->Size(), 14);
    EXPECT_EQ(Copy.Bevel()->Spacing(), 4);
}

// ------------------------------------------------------------------ gallery

TEST(IcPaintGallery, EveryGradientLedBevelBarAndReadOut)
{
    // Draws one of everything and saves it as a picture for people to inspect. This test makes no
    // assertions.
    auto G = FilledBitmap(900, 480, ColorToRGB(clBtnFace));
    TCanvas* C = G->Canvas();
    C->Font()->SetName("Arial");
    C->Font()->SetSize(8);
    C->Brush()->SetStyle(bsClear);

    // Gradients, two rows of seven.
    for (int s = gsHorizontal1; s <= gsTopRight; ++s) {
        // Seven per row: s % 7 picks the column and s / 7 the row.
        const TRect R = Bounds(10 + (s % 7) * 125, 20 + (s / 7) * 80, 110, 60);
        IcGradFill(C, R, RGB(20, 40, 160), RGB(240, 240, 200), static_cast<TGradientStyle>(s));
        C->Brush()->SetStyle(bsClear);
        C->Font()->SetColor(clBlack);
        C->TextOut(R.Left, R.Bottom + 1, "style " + std::to_string(s));
    }

    // LEDs on and off.
    TLED Led;
    for (int s = sRound; s <= sRectangle; ++s) {
        Led.SetShape(static_cast<TLEDShape>(s));
        for (int On = 0; On < 2; ++On) {
            // Each shape gets a 60-pixel column, with its off and on states side by side.
            Led.SetDrawRect(Bounds(10 + s * 60 + On * 24, 210, 20, 20));
            Led.Draw(C, On == 1);
        }
    }

    // Bevels: button bevels, filled and plain, round raised and lowered.
    TIcBtnBevel Btn;
    for (int Raised = 0; Raised < 2; ++Raised) {
        TRect R = Bounds(380 + Raised * 60, 200, 50, 40);
        Btn.PaintBevel(C, R, Raised == 1, true, clBtnFace);
    }
    TIcSBevel Bevel;
    Bevel.SetWidth(4);
    Bevel.SetBevelLine(blBoth);
    Bevel.SurfaceGrad()->SetVisible(true);
    TRect R = Bounds(510, 190, 70, 60);
    Bevel.PaintFilledBevel(C, R);
    Bevel.SurfaceGrad()->SetVisible(false);
    R = Bounds(590, 190, 70, 60);
    Bevel.PaintBevel(C, R);
    Bevel.SetColorShadowFrom(RGB(60, 60, 60));
    Bevel.SetColorShadowTo(clWhite);
    Bevel.SetColor(RGB(250, 250, 235));
    Bevel.SetRound(true);
    for (int Lowered = 0; Lowered < 2; ++Lowered) {
        Bevel.SetStyle(Lowered ? bsLowered : bsRaised);
        R = Bounds(680 + Lowered * 100, 180, 90, 90);
        Bevel.PaintRoundBevel(C, R, 0, 0);
    }

    // Bars in every style and direction, with value texts.
    TBarSettings Bar;
    Bar.SetValueText("62.5");
    Bar.SetUnitText("%");
    Bar.SetOrigin(400);
    const TBarStyle Styles[] = {bsBar, bsLED_Bar, bsPoint};
    for (int i = 0; i < 3; ++i) {
        Bar.SetStyle(Styles[i]);
        // Only the plain bar is bidirectional about the origin of 400; the others fill from the
        // start.
        Bar.SetOptions(i == 0 ? TBarOptions{opValue, opUnit, opBidir} : TBarOptions{opValue, opUnit});
        Bar.SetBarRect(Bounds(10, 290 + i * 34, 200, 24));
        Bar.PaintBar(C, 625);
        Bar.SetBarRect(Bounds(230 + i * 50, 290, 40, 160));
        Bar.PaintBar(C, 625);
    }
    Bar.SetStyle(bsBar);
    Bar.SetOptions({opValue, opBidir});
    Bar.SetBarRect(Bounds(10, 400, 200, 24));
    Bar.SetValueText("-30.0");
    // 250 lies below the origin of 400, so this bar fills backward from it, shown with a negative
    // value text.
    Bar.PaintBar(C, 250);

    // Read-outs with captions around them.
    const toPos Captions[] = {toTopLeft, toTopCenter, toMidLeft, toMidRight, toBotCenter, toBotRight};
    for (int i = 0; i < 6; ++i) {
        TIcValInd V;
        V.Caption()->SetText("Flow");
        V.Caption()->SetPos(Captions[i]);
        V.Draw(C, Point(460 + (i % 3) * 150, 340 + (i / 3) * 90), toMidCenter);
        // Each read-out gets its own value, 12.34 times its index plus one.
        V.DrawValue(C, 12.34 * (i + 1));
    }
    G->SaveToFile(Artifact("widgets_gallery_drawing.png"));
}

}  // namespace
