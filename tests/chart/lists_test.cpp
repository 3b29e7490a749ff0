// The chart's series list (drawing order, groups), its axes lists and what
// the chart answers about its series and axes.
#include "chart/axes/ChAxesList.h"
#include "chart/axes/ChAxisTitle.h"
#include "chart/axes/ChCustomAxes.h"
#include "chart/axes/ChDepthAxis.h"
#include "chart/engine/ChEngine.h"
#include "tests/chart/ChartRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Test chart with 3D turned off; it inherits the Invalidations counter and the Events record that
// the tests read.
class TListChart : public TCountingChart {
public:
    TListChart()
    {
        SetView3D(false);
        Invalidations = 0;
    }
    // Makes an ownerless series, names it and adds it to the chart. An empty name stays empty, and
    // SeriesTitleOrName then answers "Series" plus the series' one-based position, as
    // NamesForChoiceLists shows.
    TChartSeries* NewSeries(const std::string& Name = {})
    {
        auto* S = new TChartSeries(nullptr);
        S->SetName(Name);
        AddSeries(S);
        return S;
    }
};

}  // namespace

// Put overwrites one slot of the drawing order. Unlike ExchangeSeries, it neither invalidates the
// chart nor raises a series event. An index outside 0 .. Count-1 throws EListError and leaves the
// list as it was.
TEST(SeriesList, PutChangesTheDrawingOrderSilently)
{
    TListChart Chart;
    TChartSeries* A = Chart.NewSeries("A");
    TChartSeries* B = Chart.NewSeries("B");
    Chart.Invalidations = 0;
    Chart.Events.clear();
    Chart.SeriesList().Put(0, B);
    Chart.SeriesList().Put(1, A);
    EXPECT_EQ(Chart.Series(0), B);
    EXPECT_EQ(Chart.Series(1), A);
    EXPECT_EQ(Chart.Invalidations, 0);
    EXPECT_TRUE(Chart.Events.empty());

    // With two series the valid indices are 0 and 1, so both 2 and -1 throw.
    EXPECT_THROW(Chart.SeriesList().Put(2, A), EListError);
    EXPECT_THROW(Chart.SeriesList().Put(-1, A), EListError);
    EXPECT_EQ(Chart.SeriesCount(), 2);
    EXPECT_EQ(Chart.Series(0), B);
}

// Swapping A (index 0) and C (index 2) leaves B in the middle and also swaps their order inside
// the group. Exactly one seSwap event and one invalidation are reported.
TEST(SeriesList, ExchangingSeriesSwapsListAndGroupAndTellsTheChart)
{
    TListChart Chart;
    TChartSeries* A = Chart.NewSeries("A");
    TChartSeries* B = Chart.NewSeries("B");
    TChartSeries* C = Chart.NewSeries("C");
    TSeriesGroup* G = Chart.SeriesList().AddGroup("pair");
    G->Add(A);
    G->Add(C);
    Chart.Invalidations = 0;
    Chart.Events.clear();
    Chart.ExchangeSeries(A, C);
    EXPECT_EQ(Chart.Series(0), C);
    EXPECT_EQ(Chart.Series(1), B);
    EXPECT_EQ(Chart.Series(2), A);
    EXPECT_EQ(G->Series()[0], C);
    EXPECT_EQ(G->Series()[1], A);
    EXPECT_EQ(Chart.Events, (std::vector<TChartSeriesEvent>{seSwap}));
    EXPECT_EQ(Chart.Invalidations, 1);
    // Contains answers the index of the group that holds the series, or -1. B was never put in a
    // group; A is in group 0.
    EXPECT_EQ(Chart.SeriesList().SeriesGroups().Contains(B), -1);
    EXPECT_EQ(Chart.SeriesList().SeriesGroups().Contains(A), 0);

    // a series that leaves the chart leaves its groups too
    delete A;
    EXPECT_EQ(G->Series().Count(), 1);
}

TEST(SeriesList, GroupsShowAndHideTogether)
{
    TListChart Chart;
    EXPECT_TRUE(Chart.SeriesList().AllActive());
    TChartSeries* A = Chart.NewSeries();
    TChartSeries* B = Chart.NewSeries();
    TSeriesGroup* G = Chart.SeriesList().AddGroup("both");
    EXPECT_EQ(G->Name(), "both");
    EXPECT_EQ(G->Active(), gaYes);
    G->Add(A);
    G->Add(B);
    B->SetActive(false);
    EXPECT_EQ(G->Active(), gaSome);
    EXPECT_FALSE(Chart.SeriesList().AllActive());
    G->SetActive(gaSome);
    EXPECT_TRUE(A->Active());
    G->Hide();
    EXPECT_FALSE(A->Active());
    EXPECT_FALSE(B->Active());
    EXPECT_EQ(G->Active(), gaNo);
    G->Show();
    EXPECT_EQ(G->Active(), gaYes);
    Chart.SeriesList().SetAllActive(false);
    EXPECT_EQ(Chart.CountActiveSeries(), 0);

    TCustomSeriesList Other;
    Other.Add(B);
    // SetSeries replaces the membership with the other list's contents: A and B before, only B
    // after.
    G->SetSeries(Other);
    EXPECT_EQ(G->Series().Count(), 1);
    EXPECT_EQ(G->Series()[0], B);
}

// With true, FillSeriesItems lists each series' title, else its name, else "Series" and its
// one-based position, and stores the series as the item's object. With false it lists raw names,
// which are empty for an unnamed series and ignore a title.
TEST(SeriesList, NamesForChoiceLists)
{
    TListChart Chart;
    TChartSeries* First = Chart.NewSeries();
    TChartSeries* Named = Chart.NewSeries("Pressure");
    TChartSeries* Titled = Chart.NewSeries("Volume");
    Titled->SetTitle("Volume (mL)");
    TChartSeries* Fourth = Chart.NewSeries();
    EXPECT_EQ(SeriesTitleOrName(Fourth), "Series4");

    TStringList Items;
    FillSeriesItems(&Items, &Chart.SeriesList(), true);
    EXPECT_EQ(Items.Text(), "Series1\nPressure\nVolume (mL)\nSeries4\n");
    EXPECT_EQ(Items.Objects(0), First);
    Items.Clear();
    FillSeriesItems(&Items, &Chart.SeriesList(), false);
    EXPECT_EQ(Items.Strings(1), Named->Name());
    EXPECT_EQ(Items.Strings(2), "Volume");
    EXPECT_EQ(Items.Strings(0), "");
}

// The standard axes fill indices 0 to 5 in this order. Custom axes are appended after them and
// leave the list again when deleted.
TEST(AxesList, StandardAxesComeFirstAndCustomAxesFollow)
{
    TListChart Chart;
    TChartAxes& L = Chart.AxesList();
    ASSERT_EQ(L.Count(), 6);
    const TChartAxis* Expected[] = {Chart.BottomAxis(), Chart.TopAxis(), Chart.LeftAxis(),
                                    Chart.RightAxis(), Chart.DepthAxis(), Chart.DepthTopAxis()};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(L[i], Expected[i]) << i;
    EXPECT_TRUE(Chart.BottomAxis()->Horizontal());
    EXPECT_TRUE(Chart.TopAxis()->OtherSide());
    EXPECT_FALSE(Chart.DepthAxis()->Visible());
    EXPECT_EQ(Chart.LeftAxis()->Title()->Angle(), 90);
    EXPECT_EQ(Chart.RightAxis()->Title()->Angle(), 270);
    EXPECT_FALSE(Chart.LeftAxis()->IsCustom());

    TChartAxis* Custom = Chart.CustomAxes().Add();
    EXPECT_EQ(L.IndexOf(Custom), 6);
    EXPECT_TRUE(Custom->IsCustom());
    EXPECT_THROW(Chart.CustomAxes().Get(1), EListError);
    Chart.CustomAxes().Delete(0);
    EXPECT_EQ(L.Count(), 6);

    Chart.LeftAxis()->SetMinMax(1, 2);
    // Reset returns the left axis to automatic scaling, minimum included, after the fixed range
    // set just before.
    L.Reset();
    EXPECT_TRUE(Chart.LeftAxis()->Automatic());
    EXPECT_TRUE(Chart.LeftAxis()->AutomaticMinimum());
}

// A custom axis with a MasterAxis takes the master's range when the master's range is set. An axis
// without one keeps its own, and ResetScales for the right axis leaves it at 7 .. 9.
TEST(AxesList, CustomAxesFollowTheirMaster)
{
    TListChart Chart;
    TChartAxis* Follower = Chart.CustomAxes().Add();
    TChartAxis* Free = Chart.CustomAxes().Add();
    Follower->MasterAxis = Chart.LeftAxis();
    Free->SetMinMax(7, 9);
    Chart.LeftAxis()->SetMinMax(-3, 4);
    EXPECT_EQ(Follower->Minimum(), -3);
    EXPECT_EQ(Follower->Maximum(), 4);
    EXPECT_EQ(Free->Minimum(), 7);
    Chart.CustomAxes().ResetScales(Chart.RightAxis());
    EXPECT_EQ(Free->Maximum(), 9);
}

// The plot spans pixels 101 .. 301 for values 0 .. 200, so one value is one pixel and 0.5 maps to
// 101.5. The normal path rounds the sum, giving 102. With FastCalc the offset 0.5 is rounded to 0
// first and added to 101. Both results agree with halves going to the even neighbour.
TEST(AxesList, FastCalcRoundsTheOffsetBeforeAddingIt)
{
    TListChart Chart;
    Chart.LayOut({101, 0, 301, 100});
    TChartAxis* Axis = Chart.BottomAxis();
    Axis->SetMinMax(0, 200);
    Axis->InternalCalcPositions();
    Axis->AdjustMaxMin();
    EXPECT_EQ(Axis->HorizPosValue(0.5), 102);  // Round(101.5)
    Chart.AxesList().SetFastCalc(true);
    EXPECT_EQ(Axis->HorizPosValue(0.5), 101);  // 101 + Round(0.5)
}

TEST(AxisPanel, WhatTheChartAnswersAboutSeriesAndAxes)
{
    TListChart Chart;
    for (TChartAxis* A : {Chart.LeftAxis(), Chart.RightAxis(), Chart.TopAxis(), Chart.BottomAxis()})
        EXPECT_TRUE(Chart.CalcIsAxisVisible(A));
    EXPECT_FALSE(Chart.CalcIsAxisVisible(Chart.DepthAxis()));
    EXPECT_EQ(Chart.InternalMinMax(Chart.LeftAxis(), true, false), 0);
    EXPECT_EQ(Chart.GetAxisSeries(Chart.LeftAxis()), nullptr);

    TChartSeries* A = Chart.NewSeries();
    TChartSeries* B = Chart.NewSeries();
    for (double V : {3.0, -1.0})
        A->Add(V);
    for (double V : {2.0, 8.0, 5.0})
        B->Add(V);
    // Once series exist, only axes that some series uses are visible; the new series are bound to
    // the left and bottom axes.
    EXPECT_TRUE(Chart.CalcIsAxisVisible(Chart.LeftAxis()));
    EXPECT_FALSE(Chart.CalcIsAxisVisible(Chart.RightAxis()));
    EXPECT_FALSE(Chart.CalcIsAxisVisible(Chart.TopAxis()));
    EXPECT_EQ(Chart.MinYValue(Chart.LeftAxis()), -1);
    EXPECT_EQ(Chart.MaxYValue(Chart.LeftAxis()), 8);
    // Values added without X get their index as X, so B's three points reach X = 2.
    EXPECT_EQ(Chart.MaxXValue(Chart.BottomAxis()), 2);
    EXPECT_EQ(Chart.GetMaxValuesCount(), 3);
    // GetAxisSeries answers the first series bound to the axis; GetAxisSeriesMaxPoints answers the
    // one with the most points (B has 3, A has 2).
    EXPECT_EQ(Chart.GetAxisSeries(Chart.LeftAxis()), A);
    EXPECT_EQ(Chart.GetAxisSeriesMaxPoints(Chart.LeftAxis()), B);

    // an inactive series counts only while no active one is bound
    B->SetActive(false);
    // B is inactive and A is active, so only A's values count and its maximum is 3.
    EXPECT_EQ(Chart.MaxYValue(Chart.LeftAxis()), 3);
    A->SetActive(false);
    EXPECT_EQ(Chart.MaxYValue(Chart.LeftAxis()), 8);
    EXPECT_EQ(Chart.GetAxisSeries(Chart.LeftAxis()), A);

    Chart.FreeAllSeries([B](TChartSeries* S) { return S == B; });
    EXPECT_EQ(Chart.SeriesCount(), 1);
    EXPECT_EQ(Chart.Series(0), A);
}

// Each new series takes the first palette colour that no series uses yet; once all are used it
// takes the last entry.
TEST(AxisPanel, PaletteColoursForNewSeries)
{
    TListChart Chart;
    Chart.CustomPalette = {clRed, clGreen, clBlue};
    EXPECT_EQ(Chart.NewSeries()->SeriesColor(), clRed);
    EXPECT_EQ(Chart.NewSeries()->SeriesColor(), clGreen);
    EXPECT_EQ(Chart.NewSeries()->SeriesColor(), clBlue);
    EXPECT_EQ(Chart.NewSeries()->SeriesColor(), clBlue);  // all in use: the last entry
    // GetDefaultColor answers by index and not by use: index 4 gives clGreen, while a new series
    // would now get clBlue.
    EXPECT_EQ(Chart.GetDefaultColor(4), clGreen);

    Chart.CustomPalette = {clYellow, clAqua};
    // ColorPaletteChanged recolours the existing series from the new palette in list order.
    Chart.ColorPaletteChanged();
    EXPECT_EQ(Chart.Series(0)->SeriesColor(), clYellow);
    EXPECT_EQ(Chart.Series(1)->SeriesColor(), clAqua);
}

TEST(AxisPanel, MultiLineTextWidth)
{
    TListChart Chart;
    int Lines = -1;
    EXPECT_EQ(Chart.MultiLineTextWidth("", Lines), 0);
    EXPECT_EQ(Lines, 0);
    const int Wide = Chart.ChartCanvas()->TextWidth("wider line");
    // Text is split at \r and the width is that of the widest line. A trailing \r adds no line, so
    // this text has two lines.
    EXPECT_EQ(Chart.MultiLineTextWidth("a\rwider line\r", Lines), Wide);
    EXPECT_EQ(Lines, 2);
    EXPECT_EQ(Chart.MultiLineTextWidth("a\r\rb", Lines), Chart.ChartCanvas()->TextWidth("a"));
    // An empty line between two separators still counts: a, an empty line and b make three.
    EXPECT_EQ(Lines, 3);
}

// Destroying the panel frees the series added to it, and no listener hears anything.
TEST(AxisPanel, ADestroyedChartFreesItsSeriesWithoutTellingListeners)
{
    class TCounter : public IChEventListener {
    public:
        void ReceiveEvent(TChEvent*) override { ++Heard; }
        int Heard = 0;
    } Counter;
    auto Chart = std::make_unique<TCustomAxisPanel>(nullptr);
    Chart->Listeners.Add(&Counter);
    for (int i = 0; i < 3; ++i) {
        auto* S = new TChartSeries(nullptr);
        Chart->AddSeries(S);
        S->Add(i);
    }
    // Taken after the additions, so only events raised during destruction could change the count.
    const int Before = Counter.Heard;
    Chart.reset();
    EXPECT_EQ(Counter.Heard, Before);
}
