// Framed chart shapes: geometry, lazily created shadow and gradient, copying,
// and what a shape draws with its shadow, brush, corners and transparency.
#include "chart/engine/ChProcs.h"
#include "platform/application/Application.h"
#include "tests/chart/ChartRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A white panel without bevel that draws one shape.
class TShapePanel : public TCustomChPanel {
public:
    // Passing the panel as the shape's parent is what lets changes to the shape mark this panel
    // stale, as the repaint test below checks.
    TShapePanel() : TCustomChPanel(nullptr), Shape(this)
    {
        // With no bevel and a white colour, every pixel the shape does not cover reads white,
        // which the shadow test compares against.
        SetBevelOuter(bvNone);
        SetColor(clWhite);
    }
    void InternalDraw(const TRect& R) override
    {
        // The solid white erase means any non-white pixel at a sampled point was put there by the
        // shape or its shadow.
        ChartCanvas()->Brush->SetStyle(bsSolid);
        ChartCanvas()->Brush->SetColor(clWhite);
        ChartCanvas()->EraseBackground(R);
        Shape.DrawRectRotated(Shape.ShapeBounds, Angle, 0);
    }
    TChShape Shape;
    double Angle = 0;
};

}  // namespace

TEST(ChartShape, RectToFourPointsTurnsAboutTheCentre)
{
    TFourPoints P;
    // A 10 by 10 square turned 90 degrees about its centre (5,5) covers the same square, but the
    // first corner moves from (0,0) to (0,10) and the rest follow in turn.
    RectToFourPoints({0, 0, 10, 10}, 90, P);
    EXPECT_EQ(P, (TFourPoints{TPoint{0, 10}, TPoint{0, 0}, TPoint{10, 0}, TPoint{10, 10}}));
    // At angle 0 the corners come back unturned, starting top-left and going clockwise: (0,0),
    // (20,0), (20,10), (0,10).
    RectToFourPoints({0, 0, 20, 10}, 0, P);
    EXPECT_EQ(P, (TFourPoints{TPoint{0, 0}, TPoint{20, 0}, TPoint{20, 10}, TPoint{0, 10}}));
}

TEST(ChartShape, SizeShadowAndGradientBehaveAsProperties)
{
    TChShape S(nullptr);
    S.ShapeBounds = {10, 10, 20, 20};
    // Width and height keep Left and Top and move the far edges: Right becomes 10+50=60 and Bottom
    // becomes 10+5=15.
    S.SetWidth(50);
    S.SetHeight(5);
    EXPECT_EQ(S.ShapeBounds, (TRect{10, 10, 60, 15}));
    EXPECT_EQ(S.Brush()->Color(), clDefault);
    EXPECT_TRUE(S.Pen()->Visible());
    EXPECT_EQ(S.Color(), clWhite);

    // Size and colour still read their defaults of 3 and black while the shape reports no shadow.
    EXPECT_FALSE(S.HasShadow());
    EXPECT_EQ(S.ShadowSize(), 3);
    EXPECT_EQ(S.ShadowColor(), clBlack);
    EXPECT_FALSE(S.Shadow()->IsColorStored());
    EXPECT_FALSE(S.Shadow()->IsHorizStored());
    // A size of 5 differs from the default horizontal offset, so that offset is now stored.
    S.SetShadowSize(5);
    EXPECT_TRUE(S.Shadow()->IsHorizStored());

    TChShape Plain(nullptr);
    S.Gradient()->SetVisible(true);
    S.SetBevel(bvRaised);
    // Assigning from a plain shape clears the gradient and shadow the target had built, and resets
    // the bevel, instead of leaving them in place.
    S.Assign(&Plain);
    EXPECT_FALSE(S.HasGradient());
    EXPECT_FALSE(S.HasShadow());
    EXPECT_EQ(S.Bevel(), bvNone);

    // Once the source's gradient differs in its start colour, Assign gives the target a gradient
    // and copies that colour into it.
    Plain.Gradient()->SetStartColor(clRed);
    S.Assign(&Plain);
    ASSERT_TRUE(S.HasGradient());
    EXPECT_EQ(S.Gradient()->StartColor(), clRed);
}

TEST(ChartShape, ChangesRepaintTheParentPanel)
{
    EnsureApplication();
    TShapePanel P;
    struct TStep {
        const char* Name;
        std::function<void()> Change;
        bool Repaints;
    };
    // Repaints says whether a change must leave the panel stale; setting a value it already has,
    // such as visible again or the same red, must not.
    const TStep Steps[] = {
        {"visible unchanged", [&] { P.Shape.SetVisible(true); }, false},
        {"hidden", [&] { P.Shape.Hide(); }, true},
        {"colour", [&] { P.Shape.SetColor(clRed); }, true},
        {"colour unchanged", [&] { P.Shape.SetColor(clRed); }, false},
        {"font", [&] { P.Shape.Font()->SetColor(clBlue); }, true},
        {"brush", [&] { P.Shape.Brush()->SetStyle(bsCross); }, true},
        {"shadow", [&] { P.Shape.Shadow()->SetColor(clRed); }, true},
        {"transparency", [&] { P.Shape.SetTransparency(30); }, true},
    };
    for (const TStep& S : Steps) {
        // Drawing before each step clears the stale state, so each change is judged on its own.
        DrawOnce(P);
        ASSERT_FALSE(IsStale(P)) << S.Name;
        S.Change();
        EXPECT_EQ(IsStale(P), S.Repaints) << S.Name;
    }
}

TEST(ChartShape, ShadowIsDrawnOnlyForOpaqueSquareUnrotatedFilledShapes)
{
    EnsureApplication();
    struct TCase {
        const char* Name;
        bool Transparent;
        TChartObjectShapeStyle Style;
        TBrushStyle Brush;
        double Angle;
        int Transparency;
        bool Body, Shadow;
    };
    // A shadow is expected only for an opaque shape with a solid brush at angle 0 and square
    // corners; with transparency 50, round corners still get one.
    const TCase Cases[] = {
        {"plain", false, fosRectangle, bsSolid, 0, 0, true, true},
        {"transparent", true, fosRectangle, bsSolid, 0, 0, false, false},
        {"round corners", false, fosRoundRectangle, bsSolid, 0, 0, true, false},
        {"clear brush", false, fosRectangle, bsClear, 0, 0, false, false},
        {"rotated", false, fosRectangle, bsSolid, 30, 0, true, false},
        {"translucent round", false, fosRoundRectangle, bsSolid, 0, 50, true, true},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        TShapePanel P;
        // The body is sampled at (50,40), the centre of these bounds, and the shadow at (79,61),
        // just past the bottom edge at 60.
        P.Shape.ShapeBounds = {20, 20, 80, 60};
        P.Shape.SetColor(clBlue);
        P.Shape.Pen()->SetColor(clBlue);
        P.Shape.SetTransparent(K.Transparent);
        P.Shape.SetShapeStyle(K.Style);
        P.Shape.Brush()->SetStyle(K.Brush);
        P.Shape.SetTransparency(K.Transparency);
        P.Shape.Shadow()->SetColor(clRed);
        P.Angle = K.Angle;
        TBitmap B(120, 100);
        P.NonBufferDraw(B.Canvas(), {0, 0, 120, 100});
        const TColor Body = PixelOf(B, 50, 40);
        // Below the bottom-right corner, inside the shadow's offset of 3.
        const TColor Shadow = PixelOf(B, 79, 61);
        // These checks compare against the white background, not exact colours, because a
        // translucent body is blended with it.
        EXPECT_EQ(Body != clWhite, K.Body);
        EXPECT_EQ(Shadow != clWhite, K.Shadow);
        // Only an opaque body must be exactly blue; at transparency 50 its colour is a mix.
        if (K.Transparency == 0) {
            EXPECT_EQ(Body, K.Body ? clBlue : clWhite);
        }
    }
}
