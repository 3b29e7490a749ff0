// Series pointers, callouts and the marks' callout and symbol: the pixels
// of each pointer shape, its margins and size checks, blending, gradient
// fill, the legend symbol, arrows, arrow length and overlapping marks.
#include "chart/engine/ChCallout.h"
#include "chart/engine/ChMarks.h"
#include "chart/panel/Chart.h"
#include "chart/series/SeriesCustom.h"
#include "chart/series/SeriesLine.h"
#include "platform/core/ScopeGuard.h"
#include "tests/chart/ChartRig.h"
#include "tests/support/Artifacts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A canvas that counts the blending sections it opens and closes.
class TBlendCountingCanvas : public TChCanvas3D {
public:
    TChBlend* BeginBlending(const TRect& R, int Transparency) override
    {
        // Counts the section, keeps its rectangle for the tests to compare, then hands on to the
        // base canvas so the blend is still really drawn.
        ++Begun;
        LastBlendRect = R;
        return TChCanvas3D::BeginBlending(R, Transparency);
    }
    void EndBlending(TChBlend* Blend) override
    {
        // Counted separately from Begun so a test can check that each opened section is closed
        // again.
        ++Ended;
        TChCanvas3D::EndBlending(Blend);
    }
    // Both counts add up over every draw on the same pass; they are never reset.
    int Begun = 0;
    int Ended = 0;
    TRect LastBlendRect;
};

// A buffered W x H pass on a white page (2-D, or orthogonal 3-D with the
// given depth), read back pixel by pixel.
struct TPointerPass {
    // Options is a member beside the canvas because InitWindow is handed its address, so it must
    // live as long as the pass.
    TBlendCountingCanvas Canvas;
    TView3DOptions Options{nullptr};
    explicit TPointerPass(int W = 120, int H = 90, bool Is3D = false)
    {
        Canvas.InitWindow(nullptr, &Options, clWhite, Is3D, {0, 0, W, H});
        Canvas.Projection(40, {0, 0, W, H}, {0, 0, W, H});
        // A clear pen lets the white fill paint no outline, so Inked later sees only what Draw
        // adds.
        Canvas.Pen->SetStyle(psClear);
        Canvas.Brush->SetColor(clWhite);
        Canvas.FillRect({0, 0, W, H});
    }
    TColor Pixel(int X, int Y) { return PixelOf(*Canvas.BufferBitmap(), X, Y); }
    // Blending leaves white a shade off white: only real ink counts.
    bool Inked(int X, int Y)
    {
        const TColor C = Pixel(X, Y);
        // A channel below 250 counts as ink; a blended near-white such as 252, 252, 252 does not.
        return GetRValue(C) < 250 || GetGValue(C) < 250 || GetBValue(C) < 250;
    }
    // Bounding box of everything not white; empty when nothing is.
    TRect InkedBounds()
    {
        // Starts as an impossible box, so the first inked pixel sets all four edges; Right and
        // Bottom are exclusive, one past the last inked pixel.
        TRect R{1 << 20, 1 << 20, -1, -1};
        for (int Y = 0; Y < Canvas.BufferBitmap()->Height(); ++Y)
            for (int X = 0; X < Canvas.BufferBitmap()->Width(); ++X)
                if (Inked(X, Y)) {
                    R.Left = std::min(R.Left, X);
                    R.Top = std::min(R.Top, Y);
                    R.Right = std::max(R.Right, X + 1);
                    R.Bottom = std::max(R.Bottom, Y + 1);
                }
        // Right still -1 means no pixel was inked, and the empty TRect lets tests compare against
        // TRect{}.
        return R.Right < 0 ? TRect{} : R;
    }
    void Draw(TSeriesPointer& P, int X, int Y, int H, int V, TSeriesPointerStyle Style, bool Is3D = false)
    {
        // PrepareCanvas runs before DrawPointer and sets the canvas up for the point's colour; the
        // rectangle test shows the brush then paints red.
        P.PrepareCanvas(&Canvas, clRed);
        P.DrawPointer(&Canvas, Is3D, X, Y, H, V, clRed, Style);
    }
    // Artifact gives the file's path; the pictures are kept for a person to look at.
    void Save(const std::string& Name) { Canvas.BufferBitmap()->SaveToFile(Artifact(Name)); }
};

} // namespace

// ------------------------------------------------------------------ shapes

TEST(SeriesPointerShape, RectangleCoversItsHalfSizesAndNothingBeside)
{
    TPointerPass Pass;
    TSeriesPointer P(nullptr);
    Pass.Draw(P, 50, 40, 3, 2, psRectangle);
    // Centre (50, 40) with half sizes 3 and 2 inks X 47 to 53 and Y 38 to 42 inclusive, which
    // gives the exclusive bounds {47, 38, 54, 43}.
    EXPECT_EQ(Pass.InkedBounds(), (TRect{47, 38, 54, 43}));
    EXPECT_EQ(Pass.Pixel(47, 38), clBlack) << "the pen outlines it";
    EXPECT_EQ(Pass.Pixel(53, 42), clBlack);
    EXPECT_EQ(Pass.Pixel(50, 40), clRed) << "the brush takes the point's colour";
}

TEST(SeriesPointerShape, DiamondFillsItsFourCorners)
{
    TPointerPass Pass;
    TSeriesPointer P(nullptr);
    Pass.Draw(P, 50, 40, 3, 2, psDiamond);
    // The corners are the midpoints of the box's edges: 50 - 3, 40 - 2, 50 + 3 and 40 + 2.
    for (TPoint Corner : {TPoint{47, 40}, TPoint{50, 38}, TPoint{53, 40}, TPoint{50, 42}})
        EXPECT_TRUE(Pass.Inked(Corner.X, Corner.Y)) << Corner.X << "," << Corner.Y;
    EXPECT_EQ(Pass.InkedBounds(), (TRect{47, 38, 54, 43}));
    EXPECT_FALSE(Pass.Inked(47, 38)) << "the rectangle's corner stays empty";
}

// Every style stays inside the pointer's box; the crosses draw strokes
// through the centre only, the dot one pixel, nothing draws nothing.
TEST(SeriesPointerShape, EveryStyleStaysInsideItsBox)
{
    struct TCase {
        TSeriesPointerStyle Style;
        TRect Bounds;
    };
    // Half sizes of 4 about (50, 40) give X 46 to 54 and Y 36 to 44 inclusive, so the exclusive
    // right and bottom are 55 and 45.
    const TRect Box{46, 36, 55, 45};
    const TCase Cases[] = {
        {psRectangle, Box},
        {psCircle, {46, 36, 54, 44}},   // the ellipse leaves out its right and bottom edge
        {psTriangle, Box},        {psDownTriangle, Box}, {psCross, Box},          {psDiagCross, Box},
        {psStar, Box},            {psDiamond, Box},      {psLeftTriangle, Box},   {psRightTriangle, Box},
        {psSmallDot, {50, 40, 51, 41}},
        {psNothing, {}},
    };
    for (const TCase& C : Cases) {
        // Names the style in any failure, since every case runs the same checks.
        SCOPED_TRACE(SeriesPointerStyleIdents().ToIdent(C.Style));
        TPointerPass Pass;
        TSeriesPointer P(nullptr);
        Pass.Draw(P, 50, 40, 4, 4, C.Style);
        EXPECT_EQ(Pass.InkedBounds(), C.Bounds);
    }
    // A fresh pass, so the star's pixels are not mixed with those of the styles before it.
    TPointerPass Pass;
    TSeriesPointer P(nullptr);
    Pass.Draw(P, 50, 40, 4, 4, psStar);
    // (50, 37) lies on the vertical stroke, (47, 40) on the horizontal one, and (47, 37) and (53,
    // 37) on the two diagonals.
    for (TPoint Stroke : {TPoint{50, 37}, TPoint{47, 40}, TPoint{47, 37}, TPoint{53, 37}})
        EXPECT_TRUE(Pass.Inked(Stroke.X, Stroke.Y)) << "four strokes of the star";
    // (48, 37) lies between the vertical and the diagonal strokes, so it must stay white.
    EXPECT_FALSE(Pass.Inked(48, 37));
}

TEST(SeriesPointerShape, NothingWithTransparencyOpensAndClosesItsBlending)
{
    TPointerPass Pass;
    TSeriesPointer P(nullptr);
    P.SetTransparency(50);
    Pass.Draw(P, 50, 40, 3, 2, psNothing);
    // Even a style that draws nothing opens and closes the blend once when transparency is set.
    EXPECT_EQ(Pass.Canvas.Begun, 1);
    EXPECT_EQ(Pass.Canvas.Ended, 1);
    // The pointer's box as the screen sees it, right and bottom edges included.
    EXPECT_EQ(Pass.Canvas.LastBlendRect, (TRect{47, 38, 55, 44}));
    EXPECT_EQ(Pass.InkedBounds(), TRect{});
    // Opaque pointers blend nothing.
    P.SetTransparency(0);
    Pass.Draw(P, 50, 40, 3, 2, psRectangle);
    // Still 1 after the second draw, because the count carries over on the same pass and the
    // opaque rectangle adds none.
    EXPECT_EQ(Pass.Canvas.Begun, 1);
}

TEST(SeriesPointerShape, TransparentPointerLetsTheBackgroundThrough)
{
    TPointerPass Pass;
    TSeriesPointer P(nullptr);
    // With the pen hidden, the centre pixel shows only the blended fill.
    P.Pen()->SetVisible(false);
    P.SetTransparency(50);
    Pass.Draw(P, 50, 40, 4, 4, psRectangle);
    const TColor C = Pass.Pixel(50, 40);
    // Red 255, 0, 0 at 50 % over white 255, 255, 255 keeps red at 255 and halves green to about
    // 128; the tolerance of 2 covers rounding.
    EXPECT_EQ(GetRValue(C), 255);
    EXPECT_NEAR(GetGValue(C), 128, 2) << "half red, half white";
}

TEST(SeriesPointerShape, GradientRunsToThePointColourUnlessItKeepsItsEnd)
{
    for (bool Keep : {false, true}) {
        SCOPED_TRACE(Keep ? "keeps its end" : "takes the point's colour");
        TPointerPass Pass;
        TSeriesPointer P(nullptr);
        P.Gradient()->SetVisible(true);
        P.Gradient()->SetStartColor(clWhite);
        P.Gradient()->SetEndColor(clBlue);
        P.Gradient()->SetDirection(gdTopBottom);
        // When the end is not kept, drawing overwrites the gradient's end colour with the point's
        // colour, which the next check reads back after the draw.
        P.SetKeepGradientEnd(Keep);
        Pass.Draw(P, 50, 40, 10, 10, psRectangle);
        EXPECT_EQ(P.Gradient()->EndColor(), Keep ? clBlue : clRed);
        // Inside the pen the fill changes from top to bottom.
        EXPECT_NE(Pass.Pixel(50, 32), Pass.Pixel(50, 48));
        // (40, 40) is the left edge, 50 - 10, where the pen draws.
        EXPECT_EQ(Pass.Pixel(40, 40), clBlack) << "the outline stays";
    }
}

TEST(SeriesPointerShape, EveryStyleIn2DAnd3DForAPerson)
{
    // The 3-D pass is taller because it draws two rows: one with Draw3D set and one without.
    TPointerPass Pass(480, 170, true);
    TPointerPass Flat(480, 80);
    TSeriesPointer P(nullptr);
    P.Gradient()->SetStartColor(clWhite);
    for (int s = psRectangle; s <= psRightTriangle; ++s) {
        const auto Style = static_cast<TSeriesPointerStyle>(s);
        // Each style value moves 38 pixels to the right, which with half sizes of 12 leaves gaps
        // between neighbours.
        const int X = 20 + s * 38;
        // Gradient visibility is switched on and off around each draw, so only the flat row at Y
        // 60 uses the gradient.
        P.Gradient()->SetVisible(false);
        Flat.Draw(P, X, 25, 12, 12, Style);
        P.Gradient()->SetVisible(true);
        Flat.Draw(P, X, 60, 12, 12, Style);
        P.Gradient()->SetVisible(false);
        P.SetDraw3D(true);
        Pass.Draw(P, X, 70, 12, 12, Style, true);
        P.SetDraw3D(false);
        Pass.Draw(P, X, 130, 12, 12, Style, true);
    }
    Flat.Save("series_pointer_styles_2d.png");
    Pass.Save("series_pointer_styles_3d.png");
    // The one pixel check is (20, 70), the centre of the 3-D row for style value 0; the rest is
    // for a person to inspect in the saved images.
    EXPECT_TRUE(Pass.Inked(20, 70));
}

// ------------------------------------------------------------------ sizes and margins

TEST(SeriesPointerSettings, SizeOfZeroOrLessIsRefusedAndKept)
{
    TSeriesPointer P(nullptr);
    for (int Bad : {0, -3}) {
        // try and FAIL are used rather than EXPECT_THROW here so the exception's message can be
        // checked as well.
        try {
            P.SetHorizSize(Bad);
            FAIL() << "accepted " << Bad;
        } catch (const ChartException& E) {
            EXPECT_STREQ(E.what(), "Pointer size must be greater than zero");
        }
        EXPECT_THROW(P.SetVertSize(Bad), ChartException);
    }
    // The default of 4 survives both refused values.
    EXPECT_EQ(P.HorizSize(), 4);
    EXPECT_EQ(P.VertSize(), 4);
    P.SetHorizSize(7);
    EXPECT_EQ(P.HorizSize(), 7);
}

TEST(SeriesPointerSettings, VisiblePointerWidensTheMarginsToSizePlusOne)
{
    TSeriesPointer P(nullptr);
    P.SetHorizSize(3);
    P.SetVertSize(6);
    int L = 2, R = 9, T = 0, B = 0;
    // With HorizSize 3 the left margin of 2 rises to 3 + 1 = 4, while the right margin of 9 is
    // already above 4 and stays.
    P.CalcHorizMargins(L, R);
    // VertSize 6 raises both margins from 0 to 6 + 1 = 7.
    P.CalcVerticalMargins(T, B);
    EXPECT_EQ(L, 4);
    EXPECT_EQ(R, 9) << "a larger margin stays";
    EXPECT_EQ(T, 7);
    EXPECT_EQ(B, 7);
    // The first pass hides the pointer and the second keeps it visible but turns margin inflation
    // off; either way both margins stay 0.
    for (int Off = 0; Off < 2; ++Off) {
        TSeriesPointer Q(nullptr);
        if (Off == 0)
            Q.SetVisible(false);
        else
            Q.SetInflateMargins(false);
        int A = 0, Z = 0;
        Q.CalcHorizMargins(A, Z);
        EXPECT_EQ(A + Z, 0);
    }
}

TEST(SeriesPointerSettings, AssignCopiesShapeAndSizes)
{
    TSeriesPointer A(nullptr), B(nullptr);
    A.SetStyle(psStar);
    A.SetHorizSize(9);
    A.SetDark3D(false);
    A.SetTransparency(30);
    A.Gradient()->SetVisible(true);
    A.Brush()->SetColor(clLime);
    A.SetVisible(false);
    // The last check reads Visible, set false last, to show that visibility is copied too and not
    // only the drawing settings.
    B.Assign(&A);
    EXPECT_EQ(B.Style(), psStar);
    EXPECT_EQ(B.HorizSize(), 9);
    EXPECT_FALSE(B.Dark3D());
    EXPECT_EQ(B.Transparency(), 30);
    EXPECT_TRUE(B.Gradient()->Visible());
    // Color is expected to equal the colour set on the brush.
    EXPECT_EQ(B.Color(), clLime);
    EXPECT_FALSE(B.Visible());
}

TEST(SeriesPointerSettings, PublishedDefaultsOfPointerAndCallouts)
{
    TSeriesPointer P(nullptr);
    TMarksCallout M(nullptr);
    struct TCase {
        TObject* Object;
        const char* Name;
        bool Default;
    };
    // Every case expects true: each property either holds its default or is not stored.
    for (const TCase& C : {TCase{&P, "Dark3D", true}, TCase{&P, "Draw3D", true}, TCase{&P, "HorizSize", true},
                           TCase{&P, "Transparency", true}, TCase{&M, "Draw3D", true}, TCase{&M, "Visible", true},
                           TCase{&M, "ArrowHeadSize", true}, TCase{&M, "Length", true}}) {
        SCOPED_TRACE(C.Name);
        const TPropInfo* Info = GetPropInfo(C.Object, C.Name);
        ASSERT_NE(Info, nullptr);
        // A property counts as default if it equals its default or would not be written at all.
        EXPECT_EQ(Info->IsDefault(C.Object) || !Info->IsStored(C.Object), C.Default);
    }
    EXPECT_FALSE(M.Draw3D());
    EXPECT_FALSE(M.Visible());
    EXPECT_EQ(M.Arrow()->Color(), clWhite);
    EXPECT_EQ(M.Color(), clBlack);
    // Changing Length from its default must make it stored.
    M.SetLength(5);
    EXPECT_TRUE(GetPropInfo(&M, "Length")->IsStored(&M));
    // The callout of the marks is a subclass of TCallout.
    EXPECT_EQ(TMarksCallout::StaticClass()->ClassParent(), TCallout::StaticClass());
}

// ------------------------------------------------------------------ legend symbol

TEST(SeriesPointerLegend, HalfSizesFromTheRectangleCappedByThePointer)
{
    struct TCase {
        int Size;
        TRect Rect;
        bool DrawPen;
        TRect Inked;
    };
    const TCase Cases[] = {
        // 12 x 9 at (100, 100), centre (106, 104): half sizes 4 x 3 with a
        // pen, 7 x 5 capped to 4 x 4 without.
        {4, {100, 100, 112, 109}, true, {102, 101, 111, 108}},
        {4, {100, 100, 112, 109}, false, {102, 100, 111, 109}},
        // 30 x 20, centre (115, 110), a 12 x 12 pointer: 10 x 6 with a pen,
        // 16 x 11 capped to 12 x 11 without.
        {12, {100, 100, 130, 120}, true, {105, 104, 126, 117}},
        {12, {100, 100, 130, 120}, false, {103, 99, 128, 122}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Size << (C.DrawPen ? " with pen" : " without pen"));
        TFormChartRig Rig;
        // The series is given the form as owner.
        auto* S = new TPointSeries(Rig.Form.get());
        S->Pointer()->SetHorizSize(C.Size);
        S->Pointer()->SetVertSize(C.Size);
        Rig.Chart->AddSeries(S);
        // The chart's own canvas is reset to a white 200 x 200 page, so the legend is the only ink
        // in the scanned area.
        TChCanvas3D* Canvas = dynamic_cast<TChCanvas3D*>(Rig.Chart->ChartCanvas());
        TView3DOptions Options(nullptr);
        Canvas->InitWindow(nullptr, &Options, clWhite, false, {0, 0, 200, 200});
        Canvas->Projection(0, {0, 0, 200, 200}, {0, 0, 200, 200});
        Canvas->Pen->SetStyle(psClear);
        Canvas->Brush->SetColor(clWhite);
        Canvas->FillRect({0, 0, 200, 200});
        // Draws the legend symbol in red into C.Rect, with or without its pen.
        ChPointerDrawLegend(S->Pointer(), clRed, C.Rect, C.DrawPen);
        TRect R{1 << 20, 1 << 20, -1, -1};
        // The window 80..149 x 80..139 holds every case's rectangle, including the 12 x 12 pointer
        // that reaches up to Y 99 and out to X 127.
        for (int Y = 80; Y < 140; ++Y)
            for (int X = 80; X < 150; ++X)
                if (PixelOf(*Canvas->BufferBitmap(), X, Y) != clWhite) {
                    R.Left = std::min(R.Left, X);
                    R.Top = std::min(R.Top, Y);
                    R.Right = std::max(R.Right, X + 1);
                    R.Bottom = std::max(R.Bottom, Y + 1);
                }
        // The inked right edge is centre + half size + 1, for example 106 + 4 + 1 = 111 in the
        // first case.
        EXPECT_EQ(R, C.Inked);
    }
}

// ------------------------------------------------------------------ marks callout

TEST(MarksCallout, ApplyArrowLengthLiftsBoxAndArrowEndByLengthAndDistance)
{
    TLineSeries S(nullptr);
    TSeriesMarks* M = S.Marks();
    TSeriesMarkPosition P;
    P.ArrowStart = {50, 100};
    P.ArrowEnd = {50, 100};
    P.BoxTopLeft = {40, 90};
    // The callout has not been read yet, so ApplyArrowLength leaves every point as it was.
    M->ApplyArrowLength(&P);
    EXPECT_EQ(P.BoxTopLeft.Y, 90) << "no callout, nothing moves";
    M->SetArrowLength(5);
    M->Callout()->SetDistance(3);
    M->ApplyArrowLength(&P);
    // The box's top moves up by length plus distance: 90 - 5 - 3 = 82; its X stays 40.
    EXPECT_EQ(P.BoxTopLeft, (TPoint{40, 82}));
    // The arrow end moves the same amount, 100 - 8 = 92.
    EXPECT_EQ(P.ArrowEnd, (TPoint{50, 92}));
    // The arrow start moves only by the distance: 100 - 3 = 97.
    EXPECT_EQ(P.ArrowStart, (TPoint{50, 97}));
}

TEST(MarksCallout, ReadOnDemandFreedByNilAndCopiedWithTheMarks)
{
    TLineSeries A(nullptr), B(nullptr);
    EXPECT_FALSE(A.Marks()->HasCallout());
    EXPECT_FALSE(A.Marks()->HasSymbol());
    // Reading ArrowLength creates the callout, and 8 is its length; the next line checks that it
    // now exists.
    EXPECT_EQ(A.Marks()->ArrowLength(), 8);
    EXPECT_TRUE(A.Marks()->HasCallout());
    A.Marks()->SetCallout(nullptr);
    EXPECT_FALSE(A.Marks()->HasCallout());
    // Setting the length makes a callout again after it was freed.
    A.Marks()->SetArrowLength(12);
    A.Marks()->Symbol()->SetVisible(true);
    B.Marks()->Assign(A.Marks());
    EXPECT_EQ(B.Marks()->ArrowLength(), 12);
    // SymbolShown is true because the symbol was set visible on A before the copy.
    EXPECT_TRUE(B.Marks()->SymbolShown());
    A.Marks()->SetCallout(nullptr);
    B.Marks()->Assign(A.Marks());
    EXPECT_FALSE(B.Marks()->HasCallout()) << "a source without callout frees ours";
}

TEST(MarksCallout, OverlappingMarksArePushedApart)
{
    TLineSeries S(nullptr);
    TSeriesMarks* M = S.Marks();
    // With no shadow and no frame, the box takes exactly 30 x 12 pixels, which the worked tops
    // below depend on.
    M->Shadow()->SetSize(0);
    M->Pen()->SetVisible(false);
    TSeriesMarkPosition First;
    First.BoxTopLeft = {10, 50};
    First.BoxWidth = 30;
    First.BoxHeight = 12;
    First.ArrowEnd = {25, 62};
    // Stores First as the position of mark 0, the one the later AntiOverlap calls push against.
    M->UsePosition(0, First);

    struct TCase {
        int Top;
        int ExpectedTop;
    };
    // Starting higher, a mark moves up above the first; starting level or
    // lower, it moves down below it; clear of it, it stays.
    for (const TCase& C : {TCase{55, 62}, TCase{50, 62}, TCase{45, 38}, TCase{70, 70}}) {
        SCOPED_TRACE(C.Top);
        TSeriesMarkPosition P;
        P.BoxTopLeft = {20, C.Top};
        P.BoxWidth = 30;
        P.BoxHeight = 12;
        P.ArrowEnd = {35, C.Top + 12};
        M->AntiOverlap(0, 1, &P);
        EXPECT_EQ(P.BoxTopLeft.Y, C.ExpectedTop);
        EXPECT_EQ(P.ArrowEnd.Y, C.ExpectedTop + 12) << "the arrow end moves with the box";
    }
    // The frame counts with the box.
    M->Pen()->SetVisible(true);
    M->Pen()->SetWidth(2);
    TSeriesMarkPosition P;
    P.BoxTopLeft = {10, 50};
    P.BoxWidth = 30;
    P.BoxHeight = 12;
    M->AntiOverlap(0, 1, &P);
    // A 2-pixel frame adds to the height: 50 + 12 + 2 = 64.
    EXPECT_EQ(P.BoxTopLeft.Y, 64);
}

// A series with a visible callout arrow draws it from the point to its
// mark box; its head sits on the point.
TEST(MarksCallout, ArrowsWithLineAndSolidHeads)
{
    struct TCase {
        TArrowHeadStyle Head;
        const char* File;
    };
    for (const TCase& C : {TCase{ahNone, "marks_arrow_none.png"}, TCase{ahLine, "marks_arrow_line.png"},
                           TCase{ahSolid, "marks_arrow_solid.png"}}) {
        SCOPED_TRACE(C.File);
        TFormChartRig Rig;
        Rig.Chart->SetColor(clWhite);
        Rig.Chart->BackWall()->SetVisible(false);
        Rig.Chart->LeftAxis()->SetMinMax(0, 100);
        Rig.Chart->BottomAxis()->SetMinMax(0, 10);
        auto* S = new TLineSeries(Rig.Form.get());
        S->SetSeriesColor(clGreen);
        S->AddXY(5, 40);
        S->Marks()->SetVisible(true);
        // A length of 40 runs the arrow up from the point, so Y - 20 is halfway along it.
        S->Marks()->SetArrowLength(40);
        S->Marks()->Arrow()->SetColor(clBlue);
        S->Marks()->Arrow()->SetWidth(1);
        S->Marks()->Callout()->SetArrowHead(C.Head);
        S->Marks()->Callout()->SetArrowHeadSize(10);
        Rig.Chart->AddSeries(S);
        const auto Image = Rig.Chart->ChCreateBitmap(clWhite, Rig.Chart->GetRectangle(), pfDevice);
        Image->SaveToFile(Artifact(C.File));
        // PX and PY turn the point's values into pixel positions.
        const int X = Rig.PX(5), Y = Rig.PY(40);
        // The shaft halfway up: a line, or a filled band with a blue edge.
        EXPECT_EQ(PixelOf(*Image, X, Y - 20), C.Head == ahSolid ? clBlack : clBlue);
        // Beside the tip the head's wings show; a plain arrow has none.
        int Head = 0;
        // Looks 3 to 8 pixels above the tip and 2 to 3 pixels to each side of the shaft, where a
        // line head's wings or a solid head's blue edge fall.
        for (int DY = 3; DY <= 8; ++DY)
            for (int DX : {-3, -2, 2, 3})
                Head += PixelOf(*Image, X + DX, Y - DY) == clBlue;
        EXPECT_EQ(Head > 0, C.Head != ahNone);
        if (C.Head == ahSolid) {
            EXPECT_EQ(PixelOf(*Image, X, Y - 4), clBlack) << "the head is filled with the callout's brush";
        }
    }
}

TEST(MarksCallout, ArrowColourCheckOnlyWhenAsked)
{
    for (bool Check : {false, true}) {
        SCOPED_TRACE(Check ? "checked" : "as set");
        TFormChartRig Rig;
        Rig.Chart->SetColor(clWhite);
        Rig.Chart->BackWall()->SetVisible(false);
        Rig.Chart->LeftAxis()->SetMinMax(0, 100);
        Rig.Chart->BottomAxis()->SetMinMax(0, 10);
        auto* S = new TLineSeries(Rig.Form.get());
        S->AddXY(5, 40);
        S->Marks()->SetVisible(true);
        S->Marks()->SetArrowLength(40);
        Rig.Chart->AddSeries(S);
        // ChCheckMarkArrowColor is set to Check before the chart is rendered.
        TValueRollback<bool> Flag(ChCheckMarkArrowColor, Check);
        const auto Image = Rig.Chart->ChCreateBitmap(clWhite, Rig.Chart->GetRectangle(), pfDevice);
        // The arrow's colour is left at its default, so as set it stays white on the white page
        // and only the check makes it black.
        EXPECT_EQ(PixelOf(*Image, Rig.PX(5), Rig.PY(40) - 20), Check ? clBlack : clWhite);
    }
}

TEST(MarksSymbol, SymbolWidensTheBoxAndShowsThePointColour)
{
    TFormChartRig Rig;
    Rig.Chart->SetColor(clWhite);
    Rig.Chart->BackWall()->SetVisible(false);
    Rig.Chart->LeftAxis()->SetMinMax(0, 100);
    Rig.Chart->BottomAxis()->SetMinMax(0, 10);
    auto* S = new TLineSeries(Rig.Form.get());
    S->AddXY(5, 40, "", clFuchsia);
    S->Marks()->SetVisible(true);
    Rig.Chart->AddSeries(S);
    // A first render fills in the marks' positions, which gives the box width without the symbol.
    Rig.Chart->ChCreateBitmap(clWhite, Rig.Chart->GetRectangle(), pfDevice);
    const int Plain = S->Marks()->Positions().Get(0)->BoxWidth;
    S->Marks()->Symbol()->SetVisible(true);
    const auto Image = Rig.Chart->ChCreateBitmap(clWhite, Rig.Chart->GetRectangle(), pfDevice);
    Image->SaveToFile(Artifact("marks_symbol.png"));
    const TSeriesMarkPosition* P = S->Marks()->Positions().Get(0);
    // The name is the test's own; the expected widening is Height() + 5 - 4, so a symbol 12 pixels
    // high would widen the box by 13.
    const int FontHeight = S->Marks()->Symbol()->Height() + 5;
    EXPECT_EQ(P->BoxWidth, Plain + FontHeight - 4);
    const TRect& R = S->Marks()->Symbol()->ShapeBounds;
    // The symbol's shape starts 4 pixels inside the box's left edge.
    EXPECT_EQ(R.Left, P->BoxTopLeft.X + 4);
    // The shape's centre pixel takes the point's own colour, fuchsia, not the series colour.
    EXPECT_EQ(PixelOf(*Image, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2), clFuchsia);
}
