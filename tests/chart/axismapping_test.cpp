// Axis pixel mapping: values to pixels and back on horizontal, vertical,
// inverted and logarithmic axes, saturation, the pixel span and the
// axis's place around the chart rectangle.
#include "chart/axes/ChAxesList.h"
#include "chart/axes/ChAxisTitle.h"
#include "chart/axes/ChCustomAxes.h"
#include "chart/engine/ChEngine.h"
#include "tests/support/PlaceAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Panel built with no owner and 2-D view; its chart rectangle is assigned directly, so every pixel
// below follows from the rectangle alone and no layout pass runs.
class TMapChart : public TCustomAxisPanel {
public:
    TMapChart() : TCustomAxisPanel(nullptr)
    {
        SetView3D(false);
        // The rectangle starts at 100..500 across (400 px) and 50..250 down (200 px); all the
        // expected pixels in the tests below are worked from these two spans.
        LayOut({100, 50, 500, 250});
    }
    // The chart rectangle a layout would have given.
    void LayOut(const TRect& R)
    {
        // FChartRect is followed at once by ReCalcWidthHeight, so the rectangle and the sizes
        // computed from it are never set apart.
        FChartRect = R;
        ReCalcWidthHeight();
    }
};

}  // namespace

TEST(AxisMapping, ValuesToPixelsAtBothEnds)
{
    struct Case {
        bool Horizontal, Inverted;
        double Min, Max, Value;
        int Pixel;
    };
    // Worked numbers: horizontal 0..10 gives 40 px per unit, so 2.5 lands at 100 + 100 = 200, or
    // 500 - 100 = 400 when inverted. On 0..8, 0.5 is 0.5 × 50 = 25 px, giving 125. Vertical 0..100
    // gives 2 px per unit measured up from 250, so 25 lands at 200, or 50 + 50 = 100 when
    // inverted.
    const Case Cases[] = {
        {true, false, 0, 10, 2.5, 200},
        {true, true, 0, 10, 2.5, 400},
        {true, false, 0, 10, 0, 100},
        {true, false, 0, 10, 10, 500},
        {true, true, 0, 10, 0, 500},
        {true, true, 0, 10, 10, 100},
        {true, false, 0, 8, 0.5, 125},    // 25 exactly
        {true, false, 0, 800, 1, 100},    // 0.5 rounds to even
        {true, false, 0, 800, 3, 102},    // 1.5 rounds to even
        {false, false, 0, 100, 25, 200},
        {false, false, 0, 100, 0, 250},
        {false, false, 0, 100, 100, 50},
        {false, true, 0, 100, 25, 100},
        {false, true, 0, 100, 0, 50},
        {false, true, 0, 100, 100, 250},
    };
    // Each case runs with fast calculation off and on; both paths must yield the same integer
    // pixel, ties included.
    for (bool Fast : {false, true}) {
        for (const Case& C : Cases) {
            // A fresh chart per case, so no range, inversion or fast-calc setting carries over
            // from the case before.
            TMapChart Chart;
            Chart.AxesList().SetFastCalc(Fast);
            TChartAxis* Axis = C.Horizontal ? Chart.BottomAxis() : Chart.LeftAxis();
            Place(Axis, C.Min, C.Max, C.Inverted);
            const int Got = C.Horizontal ? Axis->HorizPosValue(C.Value) : Axis->VertPosValue(C.Value);
            EXPECT_EQ(Got, C.Pixel) << "fast " << Fast << " value " << C.Value << " inverted " << C.Inverted;
            // CalcPosValue picks the direction from the axis itself and must agree with the
            // direction-specific call above.
            EXPECT_EQ(Axis->CalcPosValue(C.Value), C.Pixel);
        }
    }
}

TEST(AxisMapping, PixelsSaturateInsteadOfOverflowing)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const int Limit = CoordinateLimit;
    // The limit is pinned to 2^26 - 1, so a change to CoordinateLimit shows up here before it
    // shows up in the saturation cases.
    ASSERT_EQ(Limit, 67108863);
    struct Case {
        double Min, Max, Value;
        int X, Y;
    };
    // Screen Y grows downward, so a huge positive value clamps to +Limit on X but -Limit on Y. A
    // 1e-10 range gives about 4e12 px per unit, which overflows an int even for a value of 1. NaN
    // goes to -Limit on both axes.
    const Case Cases[] = {
        {0, 10, 1e300, Limit, -Limit},
        {0, 10, -1e300, -Limit, Limit},
        {0, 1e-10, 1, Limit, -Limit},
        {0, 1e-10, -1, -Limit, Limit},
        {0, 10, NaN, -Limit, -Limit},
    };
    for (bool Fast : {false, true}) {
        for (const Case& C : Cases) {
            TMapChart Chart;
            Chart.AxesList().SetFastCalc(Fast);
            Place(Chart.BottomAxis(), C.Min, C.Max);
            Place(Chart.LeftAxis(), C.Min, C.Max);
            EXPECT_EQ(Chart.BottomAxis()->HorizPosValue(C.Value), C.X) << "fast " << Fast << " " << C.Value;
            EXPECT_EQ(Chart.LeftAxis()->VertPosValue(C.Value), C.Y) << "fast " << Fast << " " << C.Value;
        }
    }
    TMapChart Chart;
    Place(Chart.BottomAxis(), 0, 1e-10);
    // Sizes saturate as well: 1e300 across a 1e-10 range clamps to +Limit instead of wrapping.
    EXPECT_EQ(Chart.BottomAxis()->CalcSizeValue(1e300), Limit);
}

TEST(AxisMapping, ZeroRangeMapsToTheCentre)
{
    TMapChart Chart;
    TChartAxis* Axis = Chart.BottomAxis();
    Place(Axis, 0, 10);
    // SetScale(3, 3) leaves a range of zero. Every value then maps to the span centre, (100 + 500)
    // / 2 = 300, and every size maps to 0.
    Axis->SetScale(3, 3);
    EXPECT_EQ(Axis->PixelCenter(), 300);
    for (double V : {-1e9, 3.0, 7.0})
        EXPECT_EQ(Axis->HorizPosValue(V), 300);
    EXPECT_EQ(Axis->CalcSizeValue(5), 0);
}

TEST(AxisMapping, LogarithmicAxesMapNonPositiveValuesToTheMinimumEnd)
{
    struct Case {
        bool Horizontal, Inverted;
        double Value;
        int Pixel;
    };
    // For 1..1000, three decades share 400 px, about 133.3 each: 10 maps to 233, or 500 - 133 =
    // 367 when inverted. Vertically 66.7 px per decade gives 250 - 66.7 = 183, or 50 + 66.7 = 117
    // when inverted. Zero and negative values go to the minimum end: 100, 250, or the opposite end
    // when inverted.
    const Case Cases[] = {
        {true, false, 10, 233},
        {true, false, 1000, 500},
        {true, false, 0, 100},
        {true, false, -5, 100},
        {true, true, 0, 500},
        {true, true, 10, 367},
        {false, false, 10, 183},
        {false, false, 0, 250},
        {false, true, 0, 50},
        {false, true, 10, 117},
    };
    for (const Case& C : Cases) {
        TMapChart Chart;
        TChartAxis* Axis = C.Horizontal ? Chart.BottomAxis() : Chart.LeftAxis();
        Place(Axis, 1, 1000, C.Inverted);
        // Logarithmic is switched on only after the range is placed; a minimum of 1 passes the
        // non-negative check that SetLogarithmic makes.
        Axis->SetLogarithmic(true);
        EXPECT_EQ(Axis->CalcPosValue(C.Value), C.Pixel) << C.Horizontal << C.Inverted << " " << C.Value;
    }
}

TEST(AxisMapping, LogarithmicAxisBelowOneKeepsItsDirection)
{
    // A scale from 0 to 0.5 starts one step of the base below the maximum,
    // for the mapping and for the labels alike.
    TMapChart Chart;
    TChartAxis* Axis = Chart.BottomAxis();
    Place(Axis, 0, 0.5);
    Axis->SetLogarithmic(true);
    // The floor is 0.5 / 10 = 0.05, one base-10 step below the maximum. Pixels 100..500 then cover
    // 0.05..0.5 geometrically.
    EXPECT_DOUBLE_EQ(Axis->LogScaleFloor(), 0.05);
    EXPECT_EQ(Axis->HorizPosValue(0.05), 100);
    EXPECT_EQ(Axis->HorizPosValue(0.5), 500);
    EXPECT_LT(Axis->HorizPosValue(0.1), Axis->HorizPosValue(0.2));
    // Pixel 300 is the middle of the span, and on a log scale the middle is the geometric mean,
    // sqrt(0.05 × 0.5) ≈ 0.158.
    EXPECT_NEAR(Axis->CalcPosPoint(300), std::sqrt(0.05 * 0.5), 1e-12);

    // with a positive minimum the floor is the minimum itself
    Place(Axis, 2, 200);
    // InternalCalcRange runs again so the floor is taken from the new range; without it the 0.05
    // of the old range would stay.
    Axis->InternalCalcRange();
    EXPECT_DOUBLE_EQ(Axis->LogScaleFloor(), 2);
}

TEST(AxisMapping, PixelsBackToValues)
{
    TMapChart Chart;
    TChartAxis* Left = Chart.LeftAxis();
    Place(Left, -1.7, 3.3);
    // On a vertical axis PixelStart is the top pixel, so it maps back to the maximum, and exactly
    // so.
    EXPECT_EQ(Left->CalcPosPoint(Left->PixelStart()), 3.3);
    EXPECT_DOUBLE_EQ(Left->CalcPosPoint(Left->PixelEnd()), -1.7);

    for (bool Inverted : {false, true}) {
        for (TChartAxis* Axis : {Chart.BottomAxis(), Chart.LeftAxis()}) {
            Place(Axis, -1.7, 3.3, Inverted);
            // One pixel's worth of value: 5 / 400 = 0.0125 on the bottom axis and 5 / 200 = 0.025
            // on the left. A round trip may be off by at most that.
            const double OnePixel = Axis->ScaleRange() / Axis->PixelSize();
            for (double V : {-1.7, -0.3, 0.0, 1.234, 3.3})
                EXPECT_NEAR(Axis->CalcPosPoint(Axis->CalcPosValue(V)), V, OnePixel) << V;
        }
    }

    // A rectangle of zero width leaves no pixels to divide by; CalcPosPoint then returns 0 rather
    // than a value from the range.
    Chart.LayOut({100, 50, 100, 250});
    Place(Chart.BottomAxis(), 1, 2);
    EXPECT_EQ(Chart.BottomAxis()->CalcPosPoint(100), 0);
}

TEST(AxisMapping, SpanFollowsStartAndEndPositions)
{
    TMapChart Chart;
    Chart.LayOut({20, 0, 420, 300});
    TChartAxis* Axis = Chart.BottomAxis();
    // Start and end positions are percents of the rectangle width: 20 + 50 % of 400 = 220, and 20
    // + 100 % = 420.
    Axis->SetStartPosition(50);
    Axis->SetEndPosition(100);
    // InternalCalcPositions turns the new percents into pixels; the span getters below read what
    // it stored.
    Axis->InternalCalcPositions();
    EXPECT_EQ(Axis->PixelStart(), 220);
    EXPECT_EQ(Axis->PixelEnd(), 420);
    EXPECT_EQ(Axis->PixelSize(), 200);
    EXPECT_EQ(Axis->PixelCenter(), 320);
}

TEST(AxisMapping, PositionPercentMovesTheLineIntoTheChart)
{
    const TRect R{0, 0, 300, 200};
    struct Case {
        bool Horizontal, OtherSide;
        TChUnits Units;
        int Edge;
    };
    // 10 % of the 300-px width is 30 and of the 200-px height is 20. Each axis moves inward from
    // its own edge: left 0 + 30, right 300 - 30, bottom 200 - 20, top 0 + 20. In pixel units the
    // move is 10 px itself.
    const Case Cases[] = {
        {false, false, muPercent, 30},   // left axis moves right
        {false, true, muPercent, 270},   // right axis moves left
        {true, false, muPercent, 180},   // bottom axis moves up
        {true, true, muPercent, 20},     // top axis moves down
        {false, false, muPixels, 10},
    };
    for (const Case& C : Cases) {
        TMapChart Chart;
        // An axis added through CustomAxes is the kind these position settings act on, and it
        // reports IsCustom.
        TChartAxis* Axis = Chart.CustomAxes().Add();
        Axis->SetHorizontal(C.Horizontal);
        Axis->SetOtherSide(C.OtherSide);
        Axis->SetPosUnits(C.Units);
        Axis->SetPositionPercent(10);
        EXPECT_EQ(Axis->ApplyPosition(Axis->GetRectangleEdge(R), R), C.Edge);
        EXPECT_TRUE(Axis->IsCustom());
    }
}

TEST(AxisMapping, LayoutCutsLabelsTicksAndTitleFromTheRectangle)
{
    TMapChart Chart;
    TChartAxis* Bottom = Chart.BottomAxis();
    Bottom->SetLabelsSize(20);
    TRect R = Chart.ChartRect;
    Bottom->CalcRect(R, true);
    // axis pen 2 + 1, ticks 4; no title caption
    EXPECT_EQ(R, (TRect{100, 50, 500, 223}));
    EXPECT_EQ(Bottom->LabelsPos(), 230);

    Bottom->Title()->SetCaption("Time");
    Bottom->SetTitleSize(15);
    R = Chart.ChartRect;
    Bottom->CalcRect(R, true);
    // A 15-px title takes another 15 from the bottom: 223 - 15 = 208.
    EXPECT_EQ(R.Bottom, 208);
    EXPECT_EQ(Bottom->TitlePos(), 235);
    EXPECT_EQ(Bottom->LabelsPos(), 215);

    TChartAxis* Left = Chart.LeftAxis();
    Left->SetLabelsSize(30);
    R = Chart.ChartRect;
    // With false as the second argument the rectangle is left untouched; only the axis's own
    // positions are computed.
    Left->CalcRect(R, false);
    EXPECT_EQ(R, Chart.ChartRect);
    EXPECT_EQ(Left->AxisLinePos(), 100);
    // Labels end 7 px left of the line (pen 3 + ticks 4): 100 - 7 = 93. The title sits a further
    // 30 (the labels size) out: 63.
    EXPECT_EQ(Left->LabelsPos(), 93);
    EXPECT_EQ(Left->TitlePos(), 63);
}

TEST(AxisMapping, ClickHitsTheAxisLineWithAGap)
{
    TMapChart Chart;
    TChartAxis* Left = Chart.LeftAxis();
    Left->SetLabelsSize(30);
    Place(Left, 0, 10);
    TRect R = Chart.ChartRect;
    Left->CalcRect(R, false);
    struct Case {
        int X;
        bool Hit;
    };
    // The axis line is at 100 and the labels end at 93. Clicks at 93..102 hit, while 92 and 104
    // miss, so the reach is not the same on both sides.
    const Case Cases[] = {{102, true}, {104, false}, {93, true}, {92, false}, {100, true}};
    for (const Case& C : Cases)
        EXPECT_EQ(Left->Clicked(C.X, 150), C.Hit) << C.X;
    // Y 260 is below the rectangle's bottom at 250, so even a click on the line's X misses.
    EXPECT_FALSE(Left->Clicked(100, 260));
    // An axis the layout hides is never hit.
    Left->SetVisible(false);
    // CalcAxisLayout is what recomputes VisibleInPass; SetVisible(false) alone is not what the
    // checks below read.
    Chart.CalcAxisLayout();
    EXPECT_FALSE(Left->VisibleInPass());
    EXPECT_FALSE(Left->Clicked(Left->AxisLinePos(), 150));
}

TEST(AxisMapping, DepthPositions)
{
    TMapChart Chart;
    TChartAxis* Axis = Chart.BottomAxis();
    Axis->SetZPosition(0);
    // A Z position of 0 is kept as 0.01 and counts as not stored.
    EXPECT_EQ(Axis->ZPosition(), 0.01);
    EXPECT_FALSE(Axis->IsZStored());
    Axis->SetZPosition(40);
    // The 3-D sizes of a pass: one series' depth is the whole percent of
    // the 400-pixel-wide chart rectangle, a tenth of it.
    Chart.SetView3D(true);
    Chart.Set3DPercent(100);
    Chart.CalcSize3DWalls();
    ASSERT_EQ(Chart.DepthWidth, 40);
    Axis->InternalCalcRange();
    // DepthPixel is the Z percent of the depth width: 40 % of 40 = 16. It needs InternalCalcRange
    // after the 3-D sizes change.
    EXPECT_EQ(Axis->DepthPixel(), 16);
    EXPECT_TRUE(Axis->IsZStored());
    // Only an axis whose Z was set to a non-default value reports it as stored; the top axis was
    // never touched.
    EXPECT_FALSE(Chart.TopAxis()->IsZStored());
}
