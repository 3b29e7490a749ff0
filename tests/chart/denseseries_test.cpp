// Series with many points to a pixel column paint runs of points at once:
// the pictures must be those of drawing every point by itself, for every
// kind and the settings that decide whether a run may be shortened.
#include "chart/series/ChColumnScan.h"
#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "chart/engine/ChMarks.h"
#include "chart/series/SeriesArea.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesLine.h"
#include "tests/chart/ChartRig.h"
#include "tests/support/Artifacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Crowded data: a slow wave with a fast one on top, some 30 points to a
// column of the 400-pixel chart, crossing zero.
double Wave(int i) { return 50 * std::sin(i * 0.0015) + 25 * std::sin(i * 0.21) + 10 * std::sin(i * 1.7); }

struct TCase {
    const char* Name;
    std::function<TChartSeries*(TComponent*)> Make;
    // Changes the chart after the series is in (axis ranges).
    std::function<void(TChart*)> Chart = nullptr;
    int Points = 12000;
    // Every NullEvery-th point (from the sixth) is null; 0: none.
    int NullEvery = 0;
    // The wave along the horizontal axis, the points' order along the
    // vertical one (for bars lying across).
    bool Across = false;
};

TChartSeries* Line(TComponent* O) { return new TLineSeries(O); }
TAreaSeries* Area(TComponent* O)
{
    auto* S = new TAreaSeries(O);
    // Colours of their own, so that an outline painted in the wrong order
    // shows.
    S->AreaLinesPen()->SetColor(clBlue);
    S->LinePen()->SetColor(clLime);
    return S;
}
// A solid fill alone.
TChartSeries* FillOnly(TComponent* O)
{
    auto* S = Area(O);
    S->LinePen()->SetVisible(false);
    S->AreaLinesPen()->SetVisible(false);
    return S;
}
TFastLineSeries* Fast(TComponent* O)
{
    auto* S = new TFastLineSeries(O);
    S->SetDrawAllPoints(true);
    return S;
}

// Bars without marks (12,000 marks would be most of the drawing), of the
// kind given, with Set applied.
template <class TKind>
std::function<TChartSeries*(TComponent*)> Bars(std::function<void(TKind*)> Set = nullptr)
{
    return [Set](TComponent* O) -> TChartSeries* {
        auto* S = new TKind(O);
        S->Marks()->SetVisible(false);
        if (Set)
            Set(S);
        return S;
    };
}
const auto NoOutline = [](TCustomBarSeries* S) { S->BarPen()->SetVisible(false); };
// The outline in the fill's colour.
const auto SameOutline = [](TCustomBarSeries* S) { S->BarPen()->SetColor(clRed); };

const TCase Cases[] = {
    {"line", Line},
    {"line_each_point_coloured", [](TComponent* O) { auto* S = Line(O); S->SetColorEachPoint(true); return S; }},
    {"line_wide_pen", [](TComponent* O) { auto* S = static_cast<TLineSeries*>(Line(O)); S->LinePen()->SetWidth(2); return S; }},
    {"line_dashed", [](TComponent* O) { auto* S = static_cast<TLineSeries*>(Line(O)); S->LinePen()->SetStyle(psDash); return S; }},
    {"line_with_pointers", [](TComponent* O) { auto* S = static_cast<TLineSeries*>(Line(O)); S->Pointer()->SetVisible(true); return S; }},
    {"line_shadow", [](TComponent* O) { auto* S = static_cast<TLineSeries*>(Line(O)); S->Shadow()->SetSize(3); return S; }},
    {"line_nulls", Line, nullptr, 12000, 997},
    {"line_zoomed", Line, [](TChart* C) { C->BottomAxis()->SetMinMax(3000, 3400); }},
    {"line_inverted", Line, [](TChart* C) { C->BottomAxis()->SetInverted(true); }},
    {"line_few_points", Line, nullptr, 500},
    // Two or three points to a column: runs in a column between segments.
    {"line_some_points_to_a_column", Line, nullptr, 900},
    {"line_some_points_to_a_column_zoomed", Line, [](TChart* C) { C->LeftAxis()->SetMinMax(-20, 20); }, 900},
    {"fast_line", [](TComponent* O) -> TChartSeries* { return Fast(O); }},
    {"fast_line_few_points", [](TComponent* O) -> TChartSeries* { return Fast(O); }, nullptr, 500},
    {"fast_line_first_of_column", [](TComponent* O) -> TChartSeries* { auto* S = Fast(O); S->SetDrawAllPoints(false); return S; }},
    {"fast_line_zoomed", [](TComponent* O) -> TChartSeries* { return Fast(O); }, [](TChart* C) { C->BottomAxis()->SetMinMax(3000, 3400); }},
    {"fast_line_wide_pen", [](TComponent* O) -> TChartSeries* { auto* S = Fast(O); S->LinePen()->SetWidth(3); return S; }},
    {"fast_line_nulls_break", [](TComponent* O) -> TChartSeries* { auto* S = Fast(O); S->SetIgnoreNulls(false); return S; }, nullptr, 12000, 997},
    // Nulls inside the runs of a column, and a sweep of fewer points than
    // columns with gaps, as the live plots draw.
    {"fast_line_many_nulls", [](TComponent* O) -> TChartSeries* { auto* S = Fast(O); S->SetIgnoreNulls(false); return S; }, nullptr, 12000, 7},
    {"fast_line_first_of_column_nulls", [](TComponent* O) -> TChartSeries* {
         auto* S = Fast(O);
         S->SetIgnoreNulls(false);
         S->SetDrawAllPoints(false);
         return S;
     }, nullptr, 12000, 7},
    {"fast_line_sparse_nulls", [](TComponent* O) -> TChartSeries* { auto* S = Fast(O); S->SetIgnoreNulls(false); return S; }, nullptr, 300, 11},
    {"fast_line_nulls_drawn", [](TComponent* O) -> TChartSeries* { return Fast(O); }, nullptr, 12000, 7},
    {"area", [](TComponent* O) -> TChartSeries* { return Area(O); }},
    {"area_about_zero", [](TComponent* O) -> TChartSeries* {
         auto* S = Area(O);
         S->SetUseYOrigin(true);
         S->SetYOrigin(0);
         return S;
     }},
    {"area_no_outline", [](TComponent* O) -> TChartSeries* { auto* S = Area(O); S->AreaLinesPen()->SetVisible(false); return S; }},
    {"area_no_top_line", [](TComponent* O) -> TChartSeries* { auto* S = Area(O); S->LinePen()->SetVisible(false); return S; }},
    {"area_filled_to_zero_only", [](TComponent* O) -> TChartSeries* {
         auto* S = Area(O);
         S->SetUseYOrigin(true);
         S->SetYOrigin(0);
         S->LinePen()->SetVisible(false);
         S->AreaLinesPen()->SetVisible(false);
         return S;
     }, nullptr, 900},
    // A solid fill alone: filled as one polygon along the points, within
    // the chart and partly beyond it.
    {"area_fill_only", FillOnly},
    {"area_fill_only_few_points", FillOnly, nullptr, 300},
    {"area_fill_only_zoomed", FillOnly,
     [](TChart* C) { C->BottomAxis()->SetMinMax(3000, 3400); C->LeftAxis()->SetMinMax(-20, 40); }, 6000},
    {"area_fill_only_inside_zoomed", FillOnly,
     [](TChart* C) { C->BottomAxis()->SetMinMax(300.5, 700.5); C->LeftAxis()->SetMinMax(-100, 100); }, 900},
    {"area_hatched", [](TComponent* O) -> TChartSeries* { auto* S = Area(O); S->SetAreaBrushStyle(bsDiagCross); return S; }},
    {"area_zoomed", [](TComponent* O) -> TChartSeries* { return Area(O); }, [](TChart* C) { C->BottomAxis()->SetMinMax(3000, 3400); C->LeftAxis()->SetMinMax(-20, 40); }},
    {"area_each_point_coloured", [](TComponent* O) -> TChartSeries* { auto* S = Area(O); S->SetColorEachPoint(true); return S; }},
    {"points", [](TComponent* O) -> TChartSeries* { return new TPointSeries(O); }},
    {"points_circles", [](TComponent* O) -> TChartSeries* {
         auto* S = new TPointSeries(O);
         S->Pointer()->SetStyle(psCircle);
         return S;
     }},
    {"points_on_one_another", [](TComponent* O) -> TChartSeries* { return new TPointSeries(O); }, nullptr, 100000},
    {"points_small", [](TComponent* O) -> TChartSeries* {
         auto* S = new TPointSeries(O);
         S->Pointer()->SetHorizSize(1);
         S->Pointer()->SetVertSize(1);
         return S;
     }},
    {"points_zoomed", [](TComponent* O) -> TChartSeries* { return new TPointSeries(O); }, [](TChart* C) { C->BottomAxis()->SetMinMax(3000, 3400); }},
    // Bars: an outline of another colour than the fill, of the fill's and
    // none; from a thousand to a column down to wide bars; zero-height bars
    // (a line each) among them on an axis of whole pixels per value.
    {"bars", Bars<TBarSeries>()},
    {"bars_same_outline", Bars<TBarSeries>(SameOutline)},
    {"bars_no_outline", Bars<TBarSeries>(NoOutline)},
    {"bars_no_outline_many", Bars<TBarSeries>(NoOutline), nullptr, 100000},
    {"bars_same_outline_some_to_a_column", Bars<TBarSeries>(SameOutline), nullptr, 900},
    {"bars_few", Bars<TBarSeries>(), nullptr, 60},
    {"bars_few_no_outline", Bars<TBarSeries>(NoOutline), nullptr, 60},
    {"bars_full_width", Bars<TBarSeries>([](TBarSeries* S) { S->SetBarWidthPercent(100); }), nullptr, 90},
    {"bars_zero_high", Bars<TBarSeries>(SameOutline), [](TChart* C) { C->LeftAxis()->SetMinMax(-2, 2); }, 3000},
    {"bars_zoomed", Bars<TBarSeries>(), [](TChart* C) { C->BottomAxis()->SetMinMax(3000, 3400); C->LeftAxis()->SetMinMax(-20, 40); }},
    {"bars_inverted", Bars<TBarSeries>(SameOutline), [](TChart* C) { C->BottomAxis()->SetInverted(true); }},
    {"bars_not_from_origin", Bars<TBarSeries>([](TBarSeries* S) { S->SetUseYOrigin(false); })},
    {"bars_from_an_origin_above", Bars<TBarSeries>([](TBarSeries* S) { S->SetYOrigin(30); }), nullptr, 3000},
    {"bars_wide_outline", Bars<TBarSeries>([](TBarSeries* S) { S->BarPen()->SetWidth(2); }), nullptr, 900},
    {"bars_hatched", Bars<TBarSeries>([](TBarSeries* S) { S->BarBrush()->SetStyle(bsDiagCross); }), nullptr, 900},
    {"bars_nulls", Bars<TBarSeries>(SameOutline), nullptr, 12000, 97},
    {"bars_self_stacked", Bars<TBarSeries>([](TBarSeries* S) { S->SetMultiBar(mbSelfStack); }), nullptr, 900},
    // Blue bars stacked on the red ones: bars of one column that do not
    // touch.
    {"bars_stacked", Bars<TBarSeries>(SameOutline),
     [](TChart* C) {
         auto* S = static_cast<TBarSeries*>(Bars<TBarSeries>()(C->Owner()));
         S->SetSeriesColor(clBlue);
         S->BarPen()->SetColor(clBlue);
         C->AddSeries(S);
         S->SetMultiBar(mbStacked);
         for (int i = 0; i < 12000; ++i)
             S->AddXY(i, 20 + Wave(i * 7));
     }},
    {"bars_lying", Bars<THorizBarSeries>(), nullptr, 12000, 0, true},
    {"bars_lying_same_outline", Bars<THorizBarSeries>(SameOutline), nullptr, 12000, 0, true},
    {"bars_lying_no_outline", Bars<THorizBarSeries>(NoOutline), nullptr, 3000, 0, true},
    {"bars_lying_few", Bars<THorizBarSeries>(), nullptr, 40, 0, true},
};

void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DenseSeries : public ::testing::TestWithParam<TCase> {};

std::unique_ptr<TBitmap> Render(const TCase& Case, bool EveryPoint)
{
    TFormChartRig R;
    R.Chart->SetColor(clWhite);
    R.Chart->Title()->SetVisible(false);
    TChartSeries* S = Case.Make(R.Form.get());
    S->SetSeriesColor(clRed);
    R.Chart->AddSeries(S);
    for (int i = 0; i < Case.Points; ++i) {
        if (Case.Across)
            S->AddXY(Wave(i), i);
        else
            S->AddXY(i, Wave(i));
        if (Case.NullEvery > 0 && i % Case.NullEvery == 5)
            S->SetNull(i);
    }
    if (Case.Chart)
        Case.Chart(R.Chart);
    R.Chart->ChartCanvas()->DrawEveryPoint = EveryPoint;
    return R.Chart->ChCreateBitmap(clWhite, R.Chart->GetRectangle(), pfDevice);
}

TEST_P(DenseSeries, PaintsThePixelsOfDrawingEveryPoint)
{
    const TCase& Case = GetParam();
    const auto Runs = Render(Case, false);
    const auto Every = Render(Case, true);
    ASSERT_EQ(Runs->Width(), Every->Width());
    int Differ = 0, FirstX = -1, FirstY = -1;
    for (int Y = 0; Y < Every->Height(); ++Y)
        for (int X = 0; X < Every->Width(); ++X)
            if (PixelOf(*Runs, X, Y) != PixelOf(*Every, X, Y) && Differ++ == 0) {
                FirstX = X;
                FirstY = Y;
            }
    if (Differ > 0) {
        Runs->SaveToFile(Artifact("dense_") + Case.Name + "_runs.png");
        Every->SaveToFile(Artifact("dense_") + Case.Name + "_every.png");
    }
    EXPECT_EQ(Differ, 0) << "first at " << FirstX << "," << FirstY;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DenseSeries, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& I) { return std::string(I.param.Name); });

// ChScanColumns over the points (Xs, Ys) reports the columns, points and
// rows found from every point's own pixels.
void ExpectColumnsOf(TChartAxis* H, TChartAxis* V, const std::vector<double>& Xs, const std::vector<double>& Ys)
{
    const int N = static_cast<int>(Xs.size());
    std::vector<int> PX(N), PY(N);
    H->PosValues(true, Xs.data(), N, PX.data());
    V->PosValues(false, Ys.data(), N, PY.data());
    using TColumn = std::tuple<int, int, int, int, int, int, int>;
    std::vector<TColumn> Expected, Found;
    for (int First = 0; First < N;) {
        int Last = First, Lo = INT_MAX, Hi = INT_MIN;
        for (; Last + 1 < N && PX[Last + 1] == PX[First]; ++Last) {
            int A, B;
            ChColumnSegmentRows(PY[Last], PY[Last + 1], A, B);
            if (A <= B) {
                Lo = std::min(Lo, A);
                Hi = std::max(Hi, B);
            }
        }
        Expected.emplace_back(PX[First], First, Last, PY[First], PY[Last], Lo, Hi);
        First = Last + 1;
    }
    ASSERT_TRUE(ChCanScanColumns(H, V, Xs.data(), 0, N - 1));
    std::vector<int> Scratch;
    ChScanColumns(H, V, Xs.data(), Ys.data(), 0, N - 1, Scratch,
                  [&](int X, int First, int Last, int YFirst, int YLast, int Lo, int Hi) {
                      Found.emplace_back(X, First, Last, YFirst, YLast, Lo, Hi);
                  });
    ASSERT_EQ(Found.size(), Expected.size());
    for (size_t i = 0; i < Found.size(); ++i)
        EXPECT_EQ(Found[i], Expected[i]) << "column " << i;
}

// Columns found from the edges' values must hold just the points whose own
// pixel is that column, even for values a few bits either side of an edge,
// and the rows must be those of the path through them (the last point's row
// only when the path covers it).
class ColumnScan : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(ColumnScan, FindsTheColumnsAndRowsOfEveryPoint)
{
    const auto [HorizInverted, VertInverted] = GetParam();
    TFormChartRig R;
    auto* S = new TLineSeries(R.Form.get());
    R.Chart->AddSeries(S);
    S->AddXY(0, 0);
    R.Chart->BottomAxis()->SetMinMax(0, 37);
    R.Chart->LeftAxis()->SetMinMax(-3, 5);
    R.Chart->BottomAxis()->SetInverted(HorizInverted);
    R.Chart->LeftAxis()->SetInverted(VertInverted);
    R.Chart->ChCreateBitmap(clWhite, R.Chart->GetRectangle(), pfDevice);
    TChartAxis* H = R.Chart->BottomAxis();
    TChartAxis* V = R.Chart->LeftAxis();
    std::vector<double> Xs, Ys;
    for (int P = std::min(H->PixelStart(), H->PixelEnd()) - 1; P <= std::max(H->PixelStart(), H->PixelEnd()); ++P) {
        double E;
        ASSERT_TRUE(H->PixelEdge(true, P, E));
        double Lo = E, Hi = E;
        for (int k = 0; k < 3; ++k) {
            Lo = std::nextafter(Lo, -1e300);
            Hi = std::nextafter(Hi, 1e300);
        }
        for (double X = Lo; X <= Hi; X = std::nextafter(X, 1e300))
            Xs.push_back(X);
    }
    std::sort(Xs.begin(), Xs.end());
    const int N = static_cast<int>(Xs.size());
    // Rows that often end a column on its highest or lowest point; then
    // values a few bits either side of the rows' edges, climbing a row
    // every few points with a step back now and then, so that a column
    // often ends in its highest or lowest row, alone or after others in
    // it, and leaves it and comes back; then those among values far off
    // the axis (all drawn at the coordinates' limit).
    std::vector<double> RowEdges;
    for (int P = std::min(V->PixelStart(), V->PixelEnd()); P <= std::max(V->PixelStart(), V->PixelEnd()); ++P) {
        double E;
        ASSERT_TRUE(V->PixelEdge(false, P, E));
        RowEdges.push_back(E);
    }
    const auto Nudged = [](double E, int Bits) {
        for (; Bits > 0; --Bits)
            E = std::nextafter(E, 1e300);
        for (; Bits < 0; ++Bits)
            E = std::nextafter(E, -1e300);
        return E;
    };
    for (int Pattern = 0; Pattern < 3; ++Pattern) {
        Ys.clear();
        for (size_t i = 0; i < Xs.size(); ++i) {
            const double Near = Nudged(RowEdges[(i / 3 + (i % 11 == 4 ? 1 : 0)) % RowEdges.size()],
                                       static_cast<int>(i * 5 % 7) - 3);
            const double Far = i % 2 ? 1e200 : 3e200;
            Ys.push_back(Pattern == 0 ? -3 + static_cast<double>((i * 7 + i / 5) % 9) : Pattern == 2 && i % 3 == 0 ? Far : Near);
        }
        SCOPED_TRACE("pattern " + std::to_string(Pattern));
        ExpectColumnsOf(H, V, Xs, Ys);
    }
    // Too few points to a column: a point at a time costs less.
    std::vector<double> Sparse;
    for (int P = std::min(H->PixelStart(), H->PixelEnd()); P < std::max(H->PixelStart(), H->PixelEnd()); ++P) {
        double A, B;
        H->PixelEdge(true, P, A);
        H->PixelEdge(true, P + 1, B);
        for (int k = 0; k < ChScanMinPointsPerColumn - 1; ++k)
            Sparse.push_back(std::min(A, B) + std::abs(B - A) * (k + 0.5) / (ChScanMinPointsPerColumn - 1));
    }
    std::sort(Sparse.begin(), Sparse.end());
    EXPECT_FALSE(ChCanScanColumns(H, V, Sparse.data(), 0, static_cast<int>(Sparse.size()) - 1));
    // Values out of order are not taken.
    std::swap(Xs[10], Xs[40]);
    EXPECT_FALSE(ChCanScanColumns(H, V, Xs.data(), 0, N - 1));
}

INSTANTIATE_TEST_SUITE_P(Axes, ColumnScan, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

} // namespace
