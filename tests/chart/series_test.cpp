// Series: adding, deleting and clearing points with labels and colours,
// notifications to the chart and to linked series, batching, colours,
// axes and moving between charts.
#include "chart/axes/ChCustomAxes.h"
#include "chart/engine/ChEngine.h"
#include "chart/engine/ChMarks.h"
#include "tests/chart/ChartRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Gathers the X values in index order, so a whole ordering can be checked as one vector.
std::vector<double> Xs(TChartSeries& S)
{
    std::vector<double> R;
    for (int i = 0; i < S.Count(); ++i)
        R.push_back(S.XValue(i));
    return R;
}

// Gathers the labels in index order, with "" for unlabelled points.
std::vector<std::string> LabelsOf(TChartSeries& S)
{
    std::vector<std::string> R;
    for (int i = 0; i < S.Count(); ++i)
        R.push_back(S.XLabel(i));
    return R;
}

}  // namespace

TEST(Series, AscendingInsertionMovesColoursAndLabelsAlong)
{
    TChartSeries S(nullptr);
    // AddXY returns the index where the point lands. With the default X order, points are kept
    // sorted by X.
    EXPECT_EQ(S.AddXY(0, 10, "a", clRed), 0);
    EXPECT_EQ(S.AddXY(2, 30), 1);
    // Passes either when no colour list was made for the uncoloured point, or when the list covers
    // both points.
    EXPECT_FALSE(S.HasValueColors() && S.ValueColorCount() != 2);
    // X=1 falls between 0 and 2, so it takes index 1. The X=2 point moves to index 2, together
    // with its empty label and default colour.
    EXPECT_EQ(S.AddXY(1, 20, "b", clBlue), 1);
    EXPECT_EQ(Xs(S), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(S.YValue(2), 30);
    EXPECT_EQ(LabelsOf(S), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(S.InternalColor(0), clRed);
    EXPECT_EQ(S.InternalColor(1), clBlue);
    // A point added without a colour reports clSeriesDefault.
    EXPECT_EQ(S.InternalColor(2), clSeriesDefault);

    TChartSeries Plain(nullptr);
    Plain.AddXY(0, 1);
    Plain.AddXY(1, 2);
    // A series never given a colour or a label keeps no colour list and no labels.
    EXPECT_FALSE(Plain.HasValueColors());
    EXPECT_EQ(Plain.Labels().Count(), 0);
}

// Points added in the reverse of the X order each go before all others;
// their Y values, labels and colours go with them.
TEST(Series, DescendingPointsKeepTheirValuesLabelsAndColours)
{
    TChartSeries S(nullptr);
    const int N = 3000;
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(S.AddXY(N - i, i, i % 7 == 0 ? std::to_string(i) : "", i % 5 == 0 ? clRed : clSeriesDefault), 0);
    ASSERT_EQ(S.Count(), N);
    for (int k = 0; k < N; ++k) {
        const int i = N - 1 - k;   // the point added i-th sits at k
        // For example, k=0 holds the last point added, i=2999, whose X is 1.
        ASSERT_EQ(S.XValue(k), N - i);
        ASSERT_EQ(S.YValue(k), i);
        ASSERT_EQ(S.XLabel(k), i % 7 == 0 ? std::to_string(i) : "");
        ASSERT_EQ(S.InternalColor(k), i % 5 == 0 ? clRed : clSeriesDefault);
    }
}

TEST(Series, RefusedAddReturnsMinusOne)
{
    TChartSeries S(nullptr);
    S.AddXY(0, 1);
    int AfterAdd = 0;
    S.OnAfterAdd = [&](TChartSeries*, int) { ++AfterAdd; };
    // OnBeforeAdd returning false refuses the point. AddXY and Add then both return -1, add no
    // point, skip OnAfterAdd and create no colour list, even though clRed was given.
    S.OnBeforeAdd = [](TChartSeries*) { return false; };
    EXPECT_EQ(S.AddXY(5, 5, "x", clRed), -1);
    EXPECT_EQ(S.Add(3), -1);
    EXPECT_EQ(S.Count(), 1);
    EXPECT_EQ(AfterAdd, 0);
    EXPECT_FALSE(S.HasValueColors());
}

// A series with a third value list hands that value on with the point; the
// list takes it at the point's ordered place, and plain AddXY gives it 0.
TEST(Series, FurtherValueListsTakeTheirValuesWithThePoint)
{
    TChartSeries S(nullptr);
    // X order is set to ascending explicitly, so the indices below follow X.
    S.XValues()->SetOrder(loAscending);
    // A value list created with the series as its owner becomes a further list and grows with each
    // point added.
    auto* Size = new TChartValueList(&S, "Size");
    const double Three[] = {3.5};
    // AddPoint takes further values in list order. X=2 is the first point, so it lands at index 0.
    EXPECT_EQ(S.AddPoint(2, 20, Three, "b"), 0);
    const double One[] = {1.5, 99};
    // X=1 sorts before 2, so it lands at 0 and pushes 3.5 to index 1. Only one further list
    // exists, so only 1.5 is taken.
    EXPECT_EQ(S.AddPoint(1, 10, One), 0);
    // Plain AddXY has no further values, so Size gets 0 at index 2.
    EXPECT_EQ(S.AddXY(3, 30), 2);
    EXPECT_EQ(Size->Count(), 3);
    EXPECT_EQ(Size->Value(0), 1.5);
    EXPECT_EQ(Size->Value(1), 3.5);
    EXPECT_EQ(Size->Value(2), 0);
    EXPECT_EQ(S.YValue(1), 20);
    EXPECT_EQ(S.XLabel(1), "b");
}

TEST(Series, AddTakesThePointCountAsPosition)
{
    TChartSeries S(nullptr);
    // With loNone, points stay in the order they were added.
    S.XValues()->SetOrder(loNone);
    for (double V : {5.0, 6.0, 7.0})
        S.Add(V);
    // Add uses the current count as X. The first three points get X 0, 1 and 2. After the delete,
    // X 1 and 2 remain, and Add(8) meets a count of 2, so X 2 appears twice.
    S.Delete(0);
    S.Add(8);
    EXPECT_EQ(Xs(S), (std::vector<double>{1, 2, 2}));

    TChartSeries H(nullptr);
    // For a horizontal series the count goes to Y and the added value to X, and the mark value is
    // read from X.
    H.SetHorizontal();
    H.Add(4);
    H.Add(9);
    EXPECT_EQ(H.YValue(1), 1);
    EXPECT_EQ(H.XValue(1), 9);
    EXPECT_EQ(H.GetMarkValue(1), 9);
}

TEST(Series, NullPointsAreMarkedByTheirColour)
{
    TChartSeries S(nullptr);
    S.Add(4);
    // AddNull returns the new index, stores Y as 0 and keeps the label.
    EXPECT_EQ(S.AddNull("gap"), 1);
    S.Add(6);
    EXPECT_EQ(S.YValue(1), 0);
    EXPECT_EQ(S.XLabel(1), "gap");
    EXPECT_FALSE(S.IsNull(0));
    EXPECT_TRUE(S.IsNull(1));
    // SetNull(1, false) clears the null mark. SetNull(2), given no flag, marks point 2 as null.
    S.SetNull(1, false);
    EXPECT_FALSE(S.IsNull(1));
    S.SetNull(2);
    EXPECT_TRUE(S.IsNull(2));

    S.SetValueColor(0, clGreen);
    // ColorRange recolours points 0 and 1, whose Y values 4 and 0 lie within 0..10. Point 2, with
    // Y 6, is in range too but keeps clNone, the colour that marks it null.
    S.ColorRange(S.YValues(), 0, 10, clYellow);
    EXPECT_EQ(S.InternalColor(0), clYellow);
    EXPECT_EQ(S.InternalColor(1), clYellow);
    EXPECT_EQ(S.InternalColor(2), clNone);
    // Index 3 is past the last point, so SetValueColor throws EListError.
    EXPECT_THROW(S.SetValueColor(3, clRed), EListError);
}

TEST(Series, DeleteOutOfRangeRaisesAndChangesNothing)
{
    TChartSeries S(nullptr);
    for (double V : {1.0, 2.0, 3.0})
        S.Add(V, "l");
    // Both the past-end index 3 and -1 throw ChartException, whose message quotes the index and
    // the valid range 0 to 2.
    for (int Index : {3, -1}) {
        try {
            S.Delete(Index);
            ADD_FAILURE() << Index;
        } catch (const ChartException& E) {
            EXPECT_EQ(std::string(E.what()),
                      "Series Delete: ValueIndex " + std::to_string(Index) + " out of bounds (0 to 2).");
        }
    }
    EXPECT_EQ(S.Count(), 3);
    // Deleting the middle point shifts the last one down, and the labels list shrinks to match.
    S.Delete(1);
    EXPECT_EQ(S.YValue(1), 3);
    EXPECT_EQ(S.Labels().Count(), 2);
}

TEST(Series, DeletingARangeIsClipped)
{
    struct Case {
        int Start, Quantity;
        bool RemoveGap;
        std::vector<double> X;
        std::vector<std::string> Labels;
    };
    // Each case starts from X 0..3 labelled a..d, with point 2 red. The range is clipped to
    // existing points: start -1 with quantity 2 removes only index 0, start 4 removes nothing, and
    // quantity 100 stops at the end. With RemoveGap, the later points' X values drop by the
    // quantity removed, so d goes from 3 to 1.
    const Case Cases[] = {
        {1, 2, false, {0, 3}, {"a", "d"}},
        {2, 100, false, {0, 1}, {"a", "b"}},
        {-1, 2, false, {1, 2, 3}, {"b", "c", "d"}},
        {4, 1, false, {0, 1, 2, 3}, {"a", "b", "c", "d"}},
        {0, 0, false, {0, 1, 2, 3}, {"a", "b", "c", "d"}},
        {1, 2, true, {0, 1}, {"a", "d"}},
    };
    for (const Case& C : Cases) {
        TChartSeries S(nullptr);
        const char* Names[] = {"a", "b", "c", "d"};
        for (int i = 0; i < 4; ++i)
            S.AddXY(i, i * 10, Names[i], i == 2 ? clRed : clSeriesDefault);
        S.Delete(C.Start, C.Quantity, C.RemoveGap);
        EXPECT_EQ(Xs(S), C.X) << C.Start << "," << C.Quantity;
        EXPECT_EQ(LabelsOf(S), C.Labels) << C.Start << "," << C.Quantity;
        // The colour list never holds more entries than there are points.
        EXPECT_LE(S.ValueColorCount(), S.Count());
    }
    TChartSeries S(nullptr);
    // Deleting the only coloured point drops the colour list altogether.
    S.AddXY(0, 0, "", clRed);
    S.Delete(0, 1);
    EXPECT_FALSE(S.HasValueColors());
}

TEST(Series, ClearOnAnInactiveSeriesStillTellsButDoesNotRepaint)
{
    TCountingChart Chart;
    auto* S = new TChartSeries(nullptr);
    auto* WithClear = new TChartSeries(nullptr);
    auto* WithoutClear = new TChartSeries(nullptr);
    Chart.AddSeries(S);
    // Both followers are linked to S. WithoutClear follows inserts only, while WithClear keeps its
    // default options.
    WithClear->InternalAddDataSource(S);
    WithoutClear->InternalAddDataSource(S);
    WithoutClear->RecalcOptions = rOnInsert;
    // The insert reaches WithClear together with its label and colour.
    S->Add(1, "x", clRed);
    ASSERT_EQ(WithClear->Count(), 1);
    ASSERT_EQ(WithClear->XLabel(0), "x");
    ASSERT_EQ(WithClear->InternalColor(0), clRed);
    S->SetActive(false);
    int Cleared = 0;
    S->OnClearValues = [&](TChartSeries*) { ++Cleared; };
    Chart.Invalidations = 0;
    // Clearing an inactive series still fires OnClearValues and empties WithClear, but does not
    // invalidate the chart. WithoutClear does not follow a clear, so it keeps its point.
    S->Clear();
    EXPECT_EQ(Chart.Invalidations, 0);
    EXPECT_EQ(Cleared, 1);
    EXPECT_EQ(S->Count(), 0);
    EXPECT_EQ(WithClear->Count(), 0);
    EXPECT_EQ(WithoutClear->Count(), 1);
    S->SetActive(true);
    Chart.Invalidations = 0;
    // Once the series is active again, a clear invalidates the chart once.
    S->Clear();
    EXPECT_EQ(Chart.Invalidations, 1);
    // Deleting the source takes it out of the follower's data source list.
    delete S;
    EXPECT_TRUE(WithClear->DataSources().Count() == 0);
    delete WithClear;
    delete WithoutClear;
}

TEST(Series, LinkedSeriesFollowByTheirOptions)
{
    struct Case {
        TSeriesRecalcOptions Options;
        std::vector<double> After;
    };
    // source: add 1, 2, 3; delete index 0; change value 1 to 9
    const Case Cases[] = {
        {rOnAll, {2, 9}},
        {rOnInsert, {1, 2, 3}},
        {rOnInsert | rOnDelete, {2, 3}},
        {rOnModify, {2, 9}},
        {0, {}},
    };
    for (const Case& C : Cases) {
        TChartSeries Source(nullptr);
        TChartSeries Linked(nullptr);
        // rOnInsert alone misses the delete and the change. Adding rOnDelete misses only the
        // change. rOnModify alone still ends up equal to the source, and 0 follows nothing.
        Linked.RecalcOptions = C.Options;
        Linked.InternalAddDataSource(&Source);
        for (double V : {1.0, 2.0, 3.0})
            Source.Add(V);
        Source.Delete(0);
        Source.YValues()->SetValue(1, 9);
        std::vector<double> Ys;
        for (int i = 0; i < Linked.Count(); ++i)
            Ys.push_back(Linked.YValue(i));
        EXPECT_EQ(Ys, C.After) << int(C.Options);
    }
}

TEST(Series, UpdateBatchSendsOneRefresh)
{
    TCountingChart Chart;
    auto* S = new TChartSeries(nullptr);
    Chart.AddSeries(S);
    TChartSeries Linked(nullptr);
    Linked.InternalAddDataSource(S);
    int AfterAdd = 0;
    S->OnAfterAdd = [&](TChartSeries*, int) { ++AfterAdd; };
    Chart.Events.clear();
    Chart.Invalidations = 0;

    // Inside the batch the follower stays empty and OnAfterAdd does not fire.
    S->BeginUpdate();
    S->AddArray({1, 2, 3});
    S->Add(4);
    EXPECT_EQ(Linked.Count(), 0);
    // EndUpdate sends a single seDataChanged, with no invalidation, and the follower catches up to
    // all four points.
    S->EndUpdate();

    EXPECT_EQ(AfterAdd, 0);
    EXPECT_EQ(Chart.Count(seDataChanged), 1);
    EXPECT_EQ(Chart.Invalidations, 0);
    EXPECT_EQ(Linked.Count(), 4);
    EXPECT_EQ(S->UpdateDepth, 0);
    // An extra EndUpdate keeps the depth at 0 and sends nothing more.
    S->EndUpdate();
    EXPECT_EQ(S->UpdateDepth, 0);
    EXPECT_EQ(Chart.Count(seDataChanged), 1);

    // Outside a batch, each add fires OnAfterAdd, invalidates once and reaches the follower.
    S->Add(5);
    EXPECT_EQ(AfterAdd, 1);
    EXPECT_EQ(Chart.Invalidations, 1);
    EXPECT_EQ(Linked.Count(), 5);
    delete S;
}

TEST(Series, ColoursFallBackToSeriesThenPalette)
{
    TChartSeries S(nullptr);
    S.Add(1);
    S.Add(2, "", clRed);
    EXPECT_EQ(S.SeriesColor(), clSeriesDefault);
    S.SetSeriesColor(clGreen);
    EXPECT_TRUE(S.IsColorStored());
    // A point without a colour of its own shows the series colour, while the red point keeps red.
    EXPECT_EQ(S.GetValueColor(0), clGreen);
    EXPECT_EQ(S.GetValueColor(1), clRed);
    S.SetColorEachPoint(true);
    // With ColorEachPoint, each point takes the default colour for its index, including indices
    // past the end of the series, such as 21.
    EXPECT_EQ(S.GetValueColor(0), GetDefaultColor(0));
    EXPECT_EQ(S.GetValueColor(21), GetDefaultColor(21));

    TCountingChart Chart;
    Chart.CustomPalette = {clAqua, clFuchsia};
    auto* T = new TChartSeries(nullptr);
    Chart.AddSeries(T);
    // Joining a chart with a custom palette gives the series the first palette colour, and that
    // colour is not counted as stored.
    EXPECT_EQ(T->SeriesColor(), clAqua);
    EXPECT_FALSE(T->IsColorStored());
    T->SetColorEachPoint(true);
    T->Add(1);
    T->Add(2);
    T->Add(3);
    // The points cycle through the two-entry palette: index 2 gives 2 mod 2 = 0, so aqua, and
    // index 1 gives fuchsia.
    EXPECT_EQ(T->GetValueColor(2), clAqua);
    EXPECT_EQ(T->GetValueColor(1), clFuchsia);

    // the palette colour it already shows is not stored as its own
    Chart.Events.clear();
    T->SetSeriesColor(clAqua);
    EXPECT_FALSE(T->IsColorStored());
    EXPECT_EQ(Chart.Count(seChangeColor), 0);
    // A colour that differs from the palette's is stored and sends one seChangeColor.
    T->SetSeriesColor(clMaroon);
    EXPECT_TRUE(T->IsColorStored());
    EXPECT_EQ(Chart.Count(seChangeColor), 1);

    auto* U = new TChartSeries(nullptr);
    Chart.AddSeries(U);
    EXPECT_EQ(U->SeriesColor(), clAqua);  // clMaroon is not in the palette
    delete T;
    delete U;
}

TEST(Series, LabelsListSlots)
{
    TLabelsList L(nullptr);
    // Setting slot 1 grows the list to two slots.
    L.SetLabel(1, "b");
    EXPECT_EQ(L.Count(), 2);
    // An empty label beyond the end does not grow the list, while a non-empty one at 5 grows it to
    // six and pads the gaps with "".
    L.SetLabel(5, "");
    EXPECT_EQ(L.Count(), 2);
    L.SetLabel(5, "a");
    EXPECT_EQ(L.Count(), 6);
    EXPECT_EQ(L.GetLabel(3), "");
    // Reading past the end gives "" rather than an error.
    EXPECT_EQ(L.GetLabel(99), "");
    // The lookup is case-sensitive by default; passing false makes "A" match "a".
    EXPECT_EQ(L.IndexOfLabel("A"), -1);
    EXPECT_EQ(L.IndexOfLabel("A", false), 5);
    // Inserting at 0 shifts every label up by one, so "b" moves to slot 2.
    L.InsertLabel(0, "z");
    EXPECT_EQ(L.GetLabel(2), "b");
    // Emptying an existing slot keeps the slot, so the count stays at 7.
    L.SetLabel(2, "");
    EXPECT_EQ(L.GetLabel(2), "");
    EXPECT_EQ(L.Count(), 7);
    // Slot 7 is past the end, so DeleteLabel throws.
    EXPECT_THROW(L.DeleteLabel(7), EListError);
    L.DeleteLabel(0);
    EXPECT_EQ(L.GetLabel(5), "a");

    TLabelsList Empty(nullptr);
    // An empty label inserted beyond the end is ignored. A non-empty one at 2 pads the list to
    // three slots.
    Empty.InsertLabel(3, "");
    EXPECT_EQ(Empty.Count(), 0);
    Empty.InsertLabel(2, "q");
    EXPECT_EQ(Empty.Count(), 3);
    TLabelsList Copy(nullptr);
    // Assign copies every slot, so the copy has six slots with "a" at 5.
    Copy.Assign(L);
    EXPECT_EQ(Copy.GetLabel(5), "a");
    EXPECT_EQ(Copy.Count(), 6);
}

TEST(Series, AxesOfASeries)
{
    TCountingChart Chart;
    // The layout gives the axes a 100-pixel extent, which the pixel checks below depend on.
    Chart.LayOut({0, 0, 100, 100});
    auto* S = new TChartSeries(nullptr);
    Chart.AddSeries(S);
    S->AddXY(5, 50);
    // aBothHorizAxis ties the series to both the bottom and the top axis, and GetHorizAxis reports
    // the bottom one.
    S->SetHorizAxis(aBothHorizAxis);
    EXPECT_EQ(S->GetHorizAxis(), Chart.BottomAxis());
    EXPECT_TRUE(S->AssociatedToAxis(Chart.TopAxis()));
    EXPECT_TRUE(S->AssociatedToAxis(Chart.BottomAxis()));
    EXPECT_FALSE(S->AssociatedToAxis(Chart.RightAxis()));
    Chart.BottomAxis()->SetMinMax(0, 10);
    Chart.TopAxis()->SetMinMax(0, 100);
    Chart.LeftAxis()->SetMinMax(0, 50);
    // Positions are recomputed after the limits change, so that the pixel conversions use the new
    // limits.
    for (TChartAxis* A : {Chart.BottomAxis(), Chart.TopAxis(), Chart.LeftAxis()}) {
        A->InternalCalcPositions();
        A->AdjustMaxMin();
    }
    // X=5 on the bottom axis, 0..10 over 100 px, maps to pixel 50. Y=50 is the maximum of the left
    // axis, 0..50, so it maps to pixel 0.
    EXPECT_EQ(S->CalcXPos(0), 50);
    EXPECT_EQ(S->CalcYPos(0), 0);
    EXPECT_EQ(S->XScreenToValue(50), 5);

    S->SetVertAxis(aRightAxis);
    EXPECT_EQ(S->GetVertAxis(), Chart.RightAxis());
    TChartAxis* Custom = Chart.CustomAxes().Add();
    // Setting a custom axis switches VertAxis to aCustomVertAxis. Choosing a standard axis
    // afterwards clears the custom one.
    S->SetCustomVertAxis(Custom);
    EXPECT_EQ(S->VertAxis(), aCustomVertAxis);
    EXPECT_EQ(S->GetVertAxis(), Custom);
    S->SetVertAxis(aLeftAxis);
    EXPECT_EQ(S->CustomVertAxis(), nullptr);
    delete S;
}

TEST(Series, MovingBetweenChartsKeepsPointsAndTellsBoth)
{
    TCountingChart A;
    TCountingChart B;
    auto* S = new TChartSeries(nullptr);
    A.AddSeries(S);
    S->AddXY(1, 2, "p", clRed);
    S->SetSeriesColor(clNavy);
    A.Events.clear();
    // Setting the chart the series already belongs to sends no events.
    S->SetParentChart(&A);
    EXPECT_TRUE(A.Events.empty());

    // Adding the series to B moves it there: A gets seRemove, B gets seAdd, and the series takes
    // B's axes while keeping its points, label and colours.
    B.AddSeries(S);
    EXPECT_EQ(A.SeriesCount(), 0);
    EXPECT_EQ(B.SeriesCount(), 1);
    EXPECT_EQ(A.Count(seRemove), 1);
    EXPECT_EQ(B.Count(seAdd), 1);
    EXPECT_EQ(S->GetHorizAxis(), B.BottomAxis());
    EXPECT_EQ(S->Count(), 1);
    EXPECT_EQ(S->XLabel(0), "p");
    EXPECT_EQ(S->InternalColor(0), clRed);
    EXPECT_EQ(S->SeriesColor(), clNavy);

    // Deleting the series removes it from B.
    delete S;
    EXPECT_EQ(B.SeriesCount(), 0);
}

TEST(Series, ElementWritersRepaintOnlyOnChange)
{
    TCountingChart Chart;
    auto* S = new TChartSeries(nullptr);
    Chart.AddSeries(S);
    Chart.Invalidations = 0;
    Chart.Events.clear();
    // Setting Active to the value it already has still sends seChangeActive, but does not repaint.
    S->SetActive(true);
    EXPECT_EQ(Chart.Invalidations, 0);
    EXPECT_EQ(Chart.Count(seChangeActive), 1);
    // Each SetTitle sends seChangeTitle, but only the first, which changes the title, repaints.
    S->SetTitle("Flow");
    S->SetTitle("Flow");
    EXPECT_EQ(Chart.Invalidations, 1);
    EXPECT_EQ(Chart.Count(seChangeTitle), 2);
    // Writing back the current value format or pen width does not repaint; a new pen width does.
    S->SetValueFormat(S->ValueFormat());
    S->Pen()->SetWidth(S->Pen()->Width());
    EXPECT_EQ(Chart.Invalidations, 1);
    S->Pen()->SetWidth(3);
    EXPECT_EQ(Chart.Invalidations, 2);

    TComponent NotAChart(nullptr);
    // A parent component that is not a chart is ignored, and the series stays on Chart.
    S->SetParentComponent(&NotAChart);
    EXPECT_EQ(S->ParentChart(), &Chart);
    EXPECT_EQ(S->GetParentComponent(), &Chart);

    // A series with no chart accepts these writes and a Repaint without error.
    TChartSeries Alone(nullptr);
    Alone.SetActive(false);
    Alone.SetTitle("t");
    Alone.Repaint();
    EXPECT_FALSE(Alone.Active());
    EXPECT_EQ(Alone.Title(), "t");

    // Style bits outside ChSeriesStyleMask are dropped.
    Alone.SetStyle(0xFF);
    EXPECT_EQ(Alone.Style(), ChSeriesStyleMask);
    TChartSeries Copy(nullptr);
    EXPECT_FALSE(Copy.IsStyleStored());
    EXPECT_FALSE(Copy.IsIdentifierStored());
    Alone.SetIdentifier("id");
    // Assign copies the title, Active, the identifier and the stored style.
    Copy.Assign(&Alone);
    EXPECT_EQ(Copy.Title(), "t");
    EXPECT_FALSE(Copy.Active());
    EXPECT_EQ(Copy.Identifier(), "id");
    EXPECT_TRUE(Copy.IsStyleStored());
    TChartValueList NotAnElement(nullptr, "n");
    // Assigning from an object that is not a series element throws EConvertError.
    EXPECT_THROW(Copy.Assign(&NotAnElement), EConvertError);
    delete S;
}

TEST(Series, MarksFollowThePoints)
{
    TChartSeries S(nullptr);
    // The default marks are hidden, show labels and are drawn on every point.
    EXPECT_FALSE(S.Marks()->Visible());
    EXPECT_EQ(S.Marks()->Style(), smsLabel);
    EXPECT_EQ(S.Marks()->DrawEvery(), 1);
    for (double V : {1.0, 2.0, 3.0})
        S.Add(V);
    TSeriesMarkPosition P;
    P.BoxWidth = 7;
    // Gives point 2 a custom mark position.
    S.Marks()->Positions().Put(2, P);
    EXPECT_TRUE(S.Marks()->Positions().ExistCustom());
    EXPECT_EQ(S.Marks()->Positions().Get(0), nullptr);
    S.Marks()->Items(1)->SetColor(clRed);
    // A point without a mark item of its own gets the shared Marks object.
    EXPECT_EQ(S.Marks()->MarkItem(0), S.Marks());
    // Deleting point 0 shifts the custom position from 2 to 1 and the red item from 1 to 0.
    S.Delete(0);
    EXPECT_EQ(S.Marks()->Positions().Get(1)->BoxWidth, 7);
    EXPECT_EQ(S.Marks()->MarkItem(0)->Color(), clRed);
    // Making position 1 automatic removes the only custom position.
    S.Marks()->Positions().Automatic(1);
    EXPECT_FALSE(S.Marks()->Positions().ExistCustom());
    // Clear empties both the positions and the mark items.
    S.Clear();
    EXPECT_EQ(S.Marks()->Positions().Count(), 0);
    EXPECT_EQ(S.Marks()->ItemsList().Count(), 0);
}

TEST(Series, SortingAListReordersWholePoints)
{
    TChartSeries S(nullptr);
    // With loNone, the points stay in the order added: X 3, 1, 2.
    S.XValues()->SetOrder(loNone);
    S.AddXY(3, 30, "c");
    S.AddXY(1, 10, "a", clRed);
    S.AddXY(2, 20, "b");
    S.XValues()->SetOrder(loAscending);
    // Sort reorders whole points, so the Y values, labels and colours move together with X.
    S.XValues()->Sort();
    EXPECT_EQ(Xs(S), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(S.YValue(0), 10);
    EXPECT_EQ(S.YValue(2), 30);
    EXPECT_EQ(LabelsOf(S), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(S.InternalColor(0), clRed);
    EXPECT_EQ(S.InternalColor(2), clSeriesDefault);
}
