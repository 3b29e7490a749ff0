// The repaint of an 800 x 400 2-D chart of one series of 1,000, 10,000,
// 100,000 or 1,000,000 points (a thousandth apart in X) against the most
// widely used Qt plotting library drawing the same data at the same size in
// the same process: a line (ours as the line series and as the
// fast line series drawing all points, theirs with its default adaptive
// sampling), an area filled down to zero without an outline on either side
// (theirs without its adaptive sampling, which for a filled graph of more
// points than pixel columns fills only parts of the area), and points
// (theirs as squares of the pointer's size), and bars from zero (theirs as
// wide as ours, a pixel at these sizes; ours without an outline, and with
// the outline the bars have by default in their own colour, theirs without
// one: the same pixels). Their plot takes our chart's rectangle and axis
// ranges, so both map the values to the same pixels; the areas and the bars
// are compared before the rounds and must paint as many pixels (but for a
// thousandth, rounded apart at the edges), or the benchmark fails.
// Each iteration runs one repaint of ours and one replot of theirs back to
// back; "ratio" is the median of the ratios of the pairs, "allocs/repaint"
// the heap allocations of ours.
#include "AllocationCount.h"
#include "PlotPeers.h"
#include "SideBySide.h"
#include "chart/engine/ChMarks.h"
#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesArea.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesLine.h"
#include "platform/application/Application.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QImage>
#include <QMargins>
#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Width = 800, Height = 400;

double XOf(int i) { return i * 0.001; }
double YOf(double X) { return 100 * std::sin(X * 3) + 20 * std::sin(X * 47); }

enum TKind { kLine, kFastLine, kArea, kPoint, kBar, kOutlinedBar };

TChartSeries* NewSeries(TKind Kind, TComponent* Owner)
{
    switch (Kind) {
    case kLine: return new TLineSeries(Owner);
    case kFastLine: {
        auto* S = new TFastLineSeries(Owner);
        S->SetDrawAllPoints(true);
        return S;
    }
    case kArea: {
        // Filled down to zero without an outline, as theirs is drawn.
        auto* S = new TAreaSeries(Owner);
        S->SetUseYOrigin(true);
        S->SetYOrigin(0);
        S->LinePen()->SetVisible(false);
        S->AreaLinesPen()->SetVisible(false);
        return S;
    }
    case kPoint: return new TPointSeries(Owner);
    case kBar:
    case kOutlinedBar: {
        auto* S = new TBarSeries(Owner);
        S->Marks()->SetVisible(false);
        if (Kind == kBar)
            S->BarPen()->SetVisible(false);
        else
            S->BarPen()->SetColor(clRed);
        return S;
    }
    }
    return nullptr;
}

struct TOurs : TOurChart {
    TOurs(TKind Kind, int Count) : TOurChart(Width, Height)
    {
        S = NewSeries(Kind, Form.get());
        S->SetSeriesColor(clRed);
        for (int i = 0; i < Count; ++i)
            S->AddXY(XOf(i), YOf(XOf(i)));
        Chart->AddSeries(S);
        Repaint();
    }
    TChartSeries* S = nullptr;
};

bool IsBar(TKind Kind) { return Kind == kBar || Kind == kOutlinedBar; }

struct TTheirs : TPeerPlot {
    // On Ours' chart rectangle and axis ranges.
    TTheirs(TKind Kind, int Count, const TOurs& Ours) : TPeerPlot(Width, Height)
    {
        QVector<double> X(Count), Y(Count);
        for (int i = 0; i < Count; ++i) {
            X[i] = XOf(i);
            Y[i] = YOf(X[i]);
        }
        if (IsBar(Kind))
            AddBars(X, Y, static_cast<TCustomBarSeries*>(Ours.S)->BarPixels() + 1);
        else
            AddGraph(Kind, X, Y);
        const TRect R = Ours.Chart->ChartRect;
        Plot.axisRect()->setAutoMargins(QCP::msNone);
        Plot.axisRect()->setMargins(QMargins(R.Left, R.Top, Width - R.Right, Height - R.Bottom));
        Plot.xAxis->setRange(Ours.Chart->BottomAxis()->Minimum(), Ours.Chart->BottomAxis()->Maximum());
        Plot.yAxis->setRange(Ours.Chart->LeftAxis()->Minimum(), Ours.Chart->LeftAxis()->Maximum());
        Replot();
    }
    void AddGraph(TKind Kind, const QVector<double>& X, const QVector<double>& Y)
    {
        QCPGraph* G = Plot.addGraph();
        G->setPen(Kind == kArea ? QPen(Qt::NoPen) : QPen(Qt::red));
        if (Kind == kArea) {
            G->setBrush(QBrush(Qt::red));
            G->setAdaptiveSampling(false);
        }
        if (Kind == kPoint) {
            G->setLineStyle(QCPGraph::lsNone);
            // The pointer: a 9 x 9 red square with a black outline.
            G->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(Qt::black), QBrush(Qt::red), 9));
        }
        G->setData(X, Y, true);
    }
    // Red bars from zero, Pixels wide, without an outline.
    void AddBars(const QVector<double>& X, const QVector<double>& Y, int Pixels)
    {
        auto* B = new QCPBars(Plot.xAxis, Plot.yAxis);
        B->setWidthType(QCPBars::wtAbsolute);
        B->setWidth(Pixels);
        B->setPen(QPen(Qt::NoPen));
        B->setBrush(QBrush(Qt::red));
        B->setData(X, Y, true);
    }
};

// How many pixels of each picture are the series' red.
long OurRedPixels(TOurs& Ours)
{
    TBitmap B(Width, Height);
    Ours.Chart->Draw(B.Canvas(), {0, 0, Width, Height});
    long N = 0;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            N += (B.ScanLine(Y)[X] & 0xFFFFFFu) == 0xFF0000u;
    return N;
}

long TheirRedPixels(TTheirs& Theirs)
{
    const QImage I = Theirs.Plot.toPixmap(Width, Height).toImage().convertToFormat(QImage::Format_RGB32);
    long N = 0;
    for (int Y = 0; Y < I.height(); ++Y)
        for (int X = 0; X < I.width(); ++X)
            N += (I.pixel(X, Y) & 0xFFFFFFu) == 0xFF0000u;
    return N;
}

void Compare(benchmark::State& State, TKind Kind)
{
    const int Count = static_cast<int>(State.range(0));
    TOurs Ours(Kind, Count);
    TTheirs Theirs(Kind, Count, Ours);
    if (Kind == kArea || IsBar(Kind)) {
        // The same area: as many red pixels, but for a thousandth that the
        // two round differently at the edges (an outline on one side alone
        // is several thousandths at 1,000 points, more at more).
        const long Mine = OurRedPixels(Ours), Peer = TheirRedPixels(Theirs);
        if (std::abs(Mine - Peer) * 1000 > Mine) {
            State.SkipWithError(("the two areas differ: " + std::to_string(Mine) + " red pixels in ours, " +
                                 std::to_string(Peer) + " in theirs").c_str());
            return;
        }
        State.counters["red_pixels"] = static_cast<double>(Mine);
    }
    double OursTotal = 0, TheirsTotal = 0;
    long Allocations = 0;
    std::vector<double> Ratios;
    TAlternation Alternation;
    for (auto _ : State) {
        const auto [A, B] = Alternation.Round(
            [&] {
                const long Before = AllocationCount();
                const double T = Seconds([&] { Ours.Repaint(); });
                Allocations += AllocationCount() - Before;
                return T;
            },
            [&] { return Seconds([&] { Theirs.Replot(); }); });
        OursTotal += A;
        TheirsTotal += B;
        Ratios.push_back(A / B);
    }
    const double N = static_cast<double>(State.iterations());
    State.counters["ours_us"] = OursTotal / N * 1e6;
    State.counters["qcp_us"] = TheirsTotal / N * 1e6;
    State.counters["allocs/repaint"] = static_cast<double>(Allocations) / N;
    State.counters["ratio"] = Median(Ratios);
}

void BM_LineVsQCustomPlot(benchmark::State& State) { Compare(State, kLine); }
void BM_FastLineVsQCustomPlot(benchmark::State& State) { Compare(State, kFastLine); }
void BM_AreaVsQCustomPlot(benchmark::State& State) { Compare(State, kArea); }
void BM_PointVsQCustomPlot(benchmark::State& State) { Compare(State, kPoint); }
void BM_BarVsQCustomPlot(benchmark::State& State) { Compare(State, kBar); }
void BM_OutlinedBarVsQCustomPlot(benchmark::State& State) { Compare(State, kOutlinedBar); }
BENCHMARK(BM_LineVsQCustomPlot)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FastLineVsQCustomPlot)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AreaVsQCustomPlot)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PointVsQCustomPlot)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BarVsQCustomPlot)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OutlinedBarVsQCustomPlot)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
