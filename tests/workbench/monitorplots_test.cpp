// The three sweeping monitor plots: sweep position and wrap, the shadow
// sweep, the Y range taken at each wrap, gaps for absent values, the label
// cadence and titles; end to end with the simulator, with a picture of both
// plot pages and the CPU time the live path takes.
#include "tests/workbench/MainRig.h"
#include "tests/support/WaveformSamples.h"
#include "tests/support/Components.h"

#include "chart/axes/ChAxisTitle.h"
#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "reports/Reportfunctions.h"
#include "tests/support/Artifacts.h"
#include "tests/support/ChartPixels.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/ProcessEvents.h"
#include "tests/workbench/DialogRig.h"
#include "tests/workbench/PlotPixelRun.h"
#include "widgets/IcNumEdit.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct PlotRig {
    MainRig R;
    TMainForm* F = nullptr;
    PlotRig()
    {
        R.Build();
        F = R.Form.get();
    }
    void Sample(int32_t Counter, float Flow, float Volume = 0, float Pressure = 0, bool Marker = false)
    {
        F->Measurements().NewWaveformSample(WaveformSample(Counter, Flow, Volume, Pressure, Marker));
    }
};

std::string Caption(TLabel* L)
{
    return L->Caption();
}

double ThreadCpuSeconds()
{
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return T.tv_sec + T.tv_nsec * 1e-9;
}

double ProcessCpuSeconds()
{
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return T.tv_sec + T.tv_nsec * 1e-9;
}

}  // namespace

// A 30 s sweep with the counter rising by one: positions 1 to 1500 fill the
// first series, the 1501st sample wraps to x = 0 in the other series, which
// starts at the last y; the finished sweep turns grey behind the new one
// and the Y axis is worked out from the flow statistics.
TEST(MonitorPlots, SweepWrapsAndRescalesFromTheStatistics)
{
    PlotRig P;
    TMainForm& F = *P.F;
    const TMonitorPlotInfo& Plot = Probe(F).MonitorPlot(0);
    TFastLineSeries* First = Find<TFastLineSeries>(&F, "seriesMonitor1_1");
    TFastLineSeries* Second = Find<TFastLineSeries>(&F, "seriesMonitor1_2");
    // Flow runs -30 .. 60 in steps of 10.
    auto Flow = [](int i) { return static_cast<float>((i % 10) * 10 - 30); };
    for (int i = 0; i < 1500; ++i)
        P.Sample(i, Flow(i));
    EXPECT_EQ(Plot.SweepPos(), 1500);
    EXPECT_EQ(Plot.ActiveSeries(), First);
    ASSERT_EQ(First->Count(), 1500);
    EXPECT_NEAR(First->XValue(0), 0.02, 1e-9);
    EXPECT_NEAR(First->XValue(1499), 30.0, 1e-6);
    EXPECT_EQ(Second->Count(), 0);
    // No wrap yet: the axis keeps its start range, -100 .. 100 LPM plus 5 %.
    EXPECT_NEAR(Find<TChart>(&F, "chartMonitor1")->LeftAxis()->Minimum(), -110, 1e-4);

    P.Sample(1500, 25);
    EXPECT_EQ(Plot.SweepPos(), 0);
    EXPECT_EQ(Plot.ActiveSeries(), Second);
    EXPECT_EQ(Plot.InactiveSeries(), First);
    ASSERT_EQ(Second->Count(), 2);
    EXPECT_DOUBLE_EQ(Second->XValue(0), 0);
    EXPECT_DOUBLE_EQ(Second->YValue(0), Flow(1499));
    EXPECT_DOUBLE_EQ(Second->XValue(1), 0);
    EXPECT_DOUBLE_EQ(Second->YValue(1), 25);
    EXPECT_EQ(First->SeriesColor(), clGray);
    EXPECT_EQ(Second->SeriesColor(), clBlue);
    EXPECT_TRUE(First->Active());
    EXPECT_EQ(Find<TChart>(&F, "chartMonitor1")->Series(0), First);
    EXPECT_EQ(Find<TChart>(&F, "chartMonitor1")->Series(1), Second);
    // min -30, max 60, plus 5 %: -34.5 .. 64.5 stored; the axis adds its own
    // 5 % of 99: -39.45 .. 69.45.
    EXPECT_NEAR(Probe(F).SignalScale(sigFlow).YLower, -34.5, 1e-4);
    EXPECT_NEAR(Probe(F).SignalScale(sigFlow).YUpper, 64.5, 1e-4);
    EXPECT_NEAR(Find<TChart>(&F, "chartMonitor1")->LeftAxis()->Minimum(), -39.45, 1e-4);
    EXPECT_NEAR(Find<TChart>(&F, "chartMonitor1")->LeftAxis()->Maximum(), 69.45, 1e-4);
    EXPECT_NEAR(Find<TChart>(&F, "chartMonitor1")->BottomAxis()->Maximum(), 30, 1e-9);

    // The next wrap gives the first series back, cleared.
    for (int i = 1501; i <= 3001; ++i)
        P.Sample(i, 1);
    EXPECT_EQ(Plot.ActiveSeries(), First);
    EXPECT_EQ(First->Count(), 2);
    EXPECT_EQ(Find<TChart>(&F, "chartMonitor1")->Series(1), First);
}

// A shown plot draws each new point's segment alone, the whole chart again
// only when its range changes (at the wrap, and for a value beyond the axis,
// which widens it): what it shows, through gaps, such a value and a wrap
// with its new range, is what a full redraw of the same points shows, pixel
// for pixel, after every tenth sample. So with the grid in front of the
// trace, where a pass draws the grid over the trace and the segment's
// drawing must do the same where it crosses a grid line.
TEST(MonitorPlots, SweepDrawnPointByPointShowsTheFullRedrawsPixels)
{
    const std::vector<TChartGridStyle> Grids = ChartGridStyles();
    for (const TChartGridStyle& Grid : Grids) {
        SCOPED_TRACE(Grid.Name);
        PlotRig P;
        TMainForm& F = *P.F;
        F.Show();
        TChart* Chart = Find<TChart>(&F, "chartMonitor1");
        Grid.ApplyTo(*Chart);
        ASSERT_TRUE(ProcessUntil([&] { return !IsStale(*Chart); }, 5000));
        const auto Flow = [](int i) {
            if ((i >= 100 && i < 104) || (i >= 360 && i < 363))
                return NoValue;
            if (i == 340)
                return -900.0f;   // beyond the range taken at the wrap
            return static_cast<float>((i * 37) % 160 - 60);
        };
        // The counter in steps of five: the sweep wraps at the 300th sample.
        // The first samples set the plot up (its time axis).
        int Repaints = 0;
        std::vector<int> Differing;   // sample counts
        for (int i = 0; i < 420; ++i) {
            P.Sample(i * 5, Flow(i));
            if (i % 10 == 9) {
                Repaints += i > 10 && IsStale(*Chart);
                ProcessUntil([&] { return !IsStale(*Chart); }, 2000);
                if (PixelsApartFromAFullRedraw(*Chart) != 0)
                    Differing.push_back(i + 1);
            }
        }
        EXPECT_EQ(Repaints, 2) << "once the sweep runs, the wrap and the widening alone draw the chart again";
        EXPECT_EQ(Differing, std::vector<int>()) << "samples after which the pixels differ";
        std::vector<TColor> Redrawn;
        EXPECT_EQ(PixelsApartFromAFullRedraw(*Chart, &Redrawn), 0);
        EXPECT_NE(std::count(Redrawn.begin(), Redrawn.end(), clBlue), 0) << "the sweep is drawn";
    }
}

// A smooth breathing signal (a sine with a ripple, absent values, breath
// markers, a spike far beyond the axis just after the first wrap) drawn
// point by point on the three monitor plots shows what a full redraw of
// them shows, after every tenth sample: where the trace crosses the grid and
// starts again at the left edge, at several widths and counter steps, under
// the program's own grid behind the traces and grids in front of them; and
// with the program's own redraws alone in between, over a whole sweep.
TEST(MonitorPlots, SmoothSignalSweepsShowTheFullRedrawsPixels)
{
    const std::vector<TChartGridStyle> Grids = ChartGridStyles();
    const std::vector<std::string> Charts{"chartMonitor1", "chartMonitor2", "chartMonitor3"};
    struct Case {
        int FormWidth, CounterStep;
        std::optional<TChartGridStyle> Grid;   // none: the program's own
        int Samples, CheckEvery;
    };
    // The sanitized build runs the first, the analyzer's own counter step.
    const Case Cases[] = {
        {1000, 1, std::nullopt, 1750, 10},
        {1200, 5, Grids[1], 550, 10},
        {800, 2, std::nullopt, 1000, 10},
        {1460, 3, Grids[3], 750, 10},
        {660, 1, Grids[2], 1750, 10},
        {1000, 1, std::nullopt, 3100, 300},
    };
    for (size_t K = 0; K < (SanitizedBuild ? 1 : std::size(Cases)); ++K) {
        const Case& C = Cases[K];
        SCOPED_TRACE("form " + std::to_string(C.FormWidth) + " wide, counter step " + std::to_string(C.CounterStep) +
                     ", " + (C.Grid ? C.Grid->Name : "the program's own grid"));
        const TPlotPixelResult R =
            RunPlotPixels({"tsMonitor", Charts, C.FormWidth, C.CounterStep, C.Grid, C.Samples, C.CheckEvery});
        EXPECT_EQ(R.Differing, std::vector<std::string>()) << "the charts apart from a full redraw";
        EXPECT_EQ(R.Checks, 3 * (C.Samples / C.CheckEvery));
        EXPECT_EQ(R.Traced, 3) << "every sweep and its shadow drawn";
    }
}

// The sweep advances by the counter's difference; a counter that repeats or
// goes back (restart, 16-bit overflow) advances it by one tick.
TEST(MonitorPlots, SweepFollowsTheSampleCounter)
{
    struct Case {
        int32_t A, B;
        int32_t Pos;
    };
    const Case Cases[] = {
        {0, 100, 101},    // a jump of 100 ticks: 2 s in one step
        {5, 5, 2},        // repeated
        {100, 50, 2},     // backwards
        {65535, 0, 2},    // overflow
        {0, 1, 2},
    };
    for (const Case& C : Cases) {
        PlotRig P;
        P.Sample(C.A, 1);
        P.Sample(C.B, 1);
        const TMonitorPlotInfo& Plot = Probe(*P.F).MonitorPlot(0);
        EXPECT_EQ(Plot.SweepPos(), C.Pos) << C.A << " -> " << C.B;
        EXPECT_NEAR(Plot.ActiveSeries()->XValue(1), C.Pos * 0.02, 1e-6) << C.A << " -> " << C.B;
    }
}

// With "Show Previous Monitor Data" off only the new sweep shows after a
// wrap; switching it back on keeps the shadow at the next wrap.
TEST(MonitorPlots, ShowPreviousDataHidesTheShadowSweep)
{
    PlotRig P;
    TMainForm& F = *P.F;
    ASSERT_TRUE(Find<TAction>(&F, "actnShowPreviousData")->Checked());
    Find<TAction>(&F, "actnShowPreviousData")->Execute();
    EXPECT_FALSE(Find<TAction>(&F, "actnShowPreviousData")->Checked());
    for (int i = 0; i <= 1500; ++i)
        P.Sample(i, 1);
    for (int p = 0; p < 3; ++p) {
        EXPECT_FALSE(Probe(F).MonitorPlot(p).InactiveSeries()->Active()) << p;
        EXPECT_TRUE(Probe(F).MonitorPlot(p).ActiveSeries()->Active()) << p;
    }
    Find<TAction>(&F, "actnShowPreviousData")->Execute();
    for (int i = 1501; i <= 3001; ++i)
        P.Sample(i, 1);
    EXPECT_TRUE(Probe(F).MonitorPlot(0).InactiveSeries()->Active());
    EXPECT_TRUE(Probe(F).MonitorPlot(0).ActiveSeries()->Active());
}

// The settings file's choice reaches the plots at start.
TEST(MonitorPlots, ShowPreviousDataFromTheSettingsFile)
{
    MainRig R;
    R.Ini("Settings", "Monitor Shadow Series", "0");
    R.Build();
    EXPECT_FALSE(Find<TAction>(R.Form.get(), "actnShowPreviousData")->Checked());
    for (int p = 0; p < 3; ++p)
        EXPECT_FALSE(Probe(*R.Form).MonitorPlot(p).ShowPrevious());
}

// A wrap leaves the axis alone while the signal is scaled by hand, and while
// its statistics have seen no value yet.
TEST(MonitorPlots, WrapKeepsTheAxisWhenManualOrWithoutStatistics)
{
    struct Case {
        bool Manual;
        float Flow;
    };
    for (const Case C : {Case{true, 5}, Case{false, NoValue}}) {
        PlotRig P;
        TMainForm& F = *P.F;
        if (C.Manual) {
            // The flow plot's menu: automatic scaling off.
            Find<TButton>(&F, "btnMonitor1Menu")->Click();
            ProcessFor(20);
            Find<TAction>(&F, "actnAutoScale")->Execute();
        }
        const TPlotScale Kept = Probe(F).SignalScale(sigFlow);
        ASSERT_EQ(Kept.Manual, C.Manual);
        for (int i = 0; i <= 1500; ++i)
            P.Sample(i, C.Flow);
        EXPECT_EQ(Probe(F).MonitorPlot(0).SweepPos(), 0);
        EXPECT_NEAR(Find<TChart>(&F, "chartMonitor1")->LeftAxis()->Minimum(), -110, 1e-4) << C.Manual;
        EXPECT_NEAR(Find<TChart>(&F, "chartMonitor1")->LeftAxis()->Maximum(), 110, 1e-4) << C.Manual;
        EXPECT_FLOAT_EQ(Probe(F).SignalScale(sigFlow).YUpper, Kept.YUpper) << C.Manual;
    }
}

// Closing a file puts every automatic plot back on what its signal usually
// spans: a handheld record at rest had fitted the flow plot to a hair's
// breadth, and the live trace after it must not wait a sweep to be seen.
// From then on an automatic axis follows a trace that leaves it at once,
// above or below, not at the next wrap; an axis scaled by hand stays.
TEST(MonitorPlots, AnAutomaticAxisFollowsATraceThatLeavesIt)
{
    PlotRig P;
    TMainForm& F = *P.F;
    const TChartAxis* Axis = Find<TChart>(&F, "chartMonitor1")->LeftAxis();
    for (int i = 0; i < 50; ++i)
        P.Sample(i, 0.1f);
    F.AutoScaleMonitorPlot(0);   // as an imported record fits it
    ASSERT_LT(Axis->Maximum(), 2);

    F.actnCloseFileExecute(nullptr);
    EXPECT_NEAR(Axis->Minimum(), -110, 1e-4);
    EXPECT_NEAR(Axis->Maximum(), 110, 1e-4);

    const struct {
        float Flow;
        bool Manual;
        double Min, Max;   // the axis after the sample
    } Steps[] = {
        {150, false, -110, 150},    // above: widened with this point
        {-160, false, -160, 150},   // below
        {20, false, -160, 150},     // inside: as it was
        {500, true, -160, 150},     // scaled by hand: stays
    };
    int32_t Counter = 100;
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.Flow);
        if (S.Manual != Probe(F).SignalScale(sigFlow).Manual) {
            // The flow plot's menu: automatic scaling off.
            Find<TButton>(&F, "btnMonitor1Menu")->Click();
            ProcessFor(20);
            Find<TAction>(&F, "actnAutoScale")->Execute();
        }
        ASSERT_EQ(Probe(F).SignalScale(sigFlow).Manual, S.Manual);
        P.Sample(++Counter, S.Flow);
        EXPECT_NE(Probe(F).MonitorPlot(0).SweepPos(), 0);   // no wrap
        EXPECT_LE(Axis->Minimum(), S.Min);
        EXPECT_GE(Axis->Maximum(), S.Max);
        EXPECT_LT(Axis->Maximum() - Axis->Minimum(), 1.3 * (S.Max - S.Min));
    }
}

// An absent value leaves a gap: the sweep advances, the pen moves without
// drawing, the trace resumes at the next value without a line from the gap,
// and NoValue is never stored as a point or as the last y.
TEST(MonitorPlots, AbsentValueLeavesAGap)
{
    PlotRig P;
    TMainForm& F = *P.F;
    const float In[] = {10, 20, NoValue, NoValue, 30, 40};
    for (int i = 0; i < 6; ++i) {
        P.Sample(i, In[i]);
        if (i == 3) {
            EXPECT_FLOAT_EQ(Probe(F).MonitorPlot(0).LastY(), 20);
        }
    }
    struct Point {
        double X, Y;
        bool Null;
    };
    const Point Want[] = {{0.02, 10, false}, {0.04, 20, false}, {0.06, 20, true}, {0.08, 20, true},
                          {0.10, 30, true},  {0.10, 30, false}, {0.12, 40, false}};
    TFastLineSeries* S = Find<TFastLineSeries>(&F, "seriesMonitor1_1");
    ASSERT_EQ(S->Count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(S->XValue(i), Want[i].X, 1e-6) << i;
        EXPECT_DOUBLE_EQ(S->YValue(i), Want[i].Y) << i;
        EXPECT_EQ(S->IsNull(i), Want[i].Null) << i;
    }
    EXPECT_FALSE(S->IgnoreNulls());
    EXPECT_FLOAT_EQ(Probe(F).MonitorPlot(0).LastY(), 40);

    // A wrap on an absent value seeds the new sweep with the last good y.
    for (int i = 6; i < 1500; ++i)
        P.Sample(i, 3);
    P.Sample(1500, NoValue);
    TFastLineSeries* New = Find<TFastLineSeries>(&F, "seriesMonitor1_2");
    ASSERT_EQ(New->Count(), 2);
    EXPECT_DOUBLE_EQ(New->YValue(0), 3);
    EXPECT_FALSE(New->IsNull(0));
    EXPECT_TRUE(New->IsNull(1));
    EXPECT_DOUBLE_EQ(New->YValue(1), 3);
}

// Maximum and minimum follow every sample; current and average change on
// every 25th only. The window's title updates count in that cadence too, so
// the first change comes within 25 samples of its start.
TEST(MonitorPlots, LabelsRefreshOnTheirCadence)
{
    PlotRig P;
    TMainForm& F = *P.F;
    TLabel* Max = Find<TLabel>(&F, "lblMaxMonitor1");
    TLabel* Min = Find<TLabel>(&F, "lblMinMonitor1");
    TLabel* Current = Find<TLabel>(&F, "lblCurrMonitor1");
    TLabel* Average = Find<TLabel>(&F, "lblAvgMonitor1");
    int Counter = 0;
    while (Caption(Average) == "-----") {
        ASSERT_LT(Counter, 25) << "no refresh in 25 samples";
        P.Sample(++Counter, 1);
        EXPECT_EQ(Caption(Max), "1.00");
    }
    EXPECT_EQ(Caption(Average), "1.00");
    const std::string Shown = Caption(Current);
    EXPECT_EQ(Shown, F.SignalStats(sigFlow).FormatSmoothed(false));
    // The next 24 move the maximum and minimum alone.
    for (int Value = 2; Value <= 25; ++Value) {
        P.Sample(++Counter, static_cast<float>(Value));
        EXPECT_EQ(Caption(Max), std::to_string(Value) + ".00");
    }
    EXPECT_EQ(Caption(Min), "1.00");
    EXPECT_EQ(Caption(Average), "1.00");
    EXPECT_EQ(Caption(Current), Shown);
    P.Sample(++Counter, 26);
    EXPECT_NE(Caption(Average), "1.00");
    EXPECT_EQ(Caption(Current), F.SignalStats(sigFlow).FormatSmoothed(false));
    EXPECT_NE(Caption(Current), Shown);
}

// A statistic's label written some other way shows the statistic again,
// though the statistic did not change.
TEST(MonitorPlots, LabelWrittenElsewhereShowsTheStatisticAgain)
{
    TLabel Max(nullptr);
    TMonitorPlotInfo Plot;
    Plot.AttachLabels(nullptr, nullptr, nullptr, &Max, nullptr, nullptr, nullptr);
    TSignalStats Stats;
    Stats.Setup("Flow", "Flow", ucLPM, ucLPM, -1, 2);
    Stats.AddSample(25);
    Plot.ShowMax(Stats);
    ASSERT_EQ(Caption(&Max), "25.00");
    Plot.SetMaxText("-----");
    Plot.ShowMax(Stats);
    EXPECT_EQ(Caption(&Max), "25.00");
}

// While a report prints, samples reach the statistics but no plot and no
// monitor label.
TEST(MonitorPlots, PrintingTakesNoPoints)
{
    PlotRig P;
    TMainForm& F = *P.F;
    Probe(F).ReportSource().SetPrinting(true);
    for (int i = 0; i < 30; ++i)
        P.Sample(i, 5, 100, 10, i == 10);
    EXPECT_FLOAT_EQ(F.SignalStats(sigFlow).Current(), 5);
    for (int p = 0; p < 3; ++p)
        for (int s = 0; s < 2; ++s)
            EXPECT_EQ(Find<TFastLineSeries>(&F, "seriesMonitor" + std::to_string(p + 1) + "_" + std::to_string(s + 1))
                          ->Count(),
                      0);
    for (int l = 0; l < 2; ++l)
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(Find<TFastLineSeries>(&F, "seriesLoop" + std::to_string(l + 1) + "_" + std::to_string(s + 1))->Count(),
                      0);
    EXPECT_EQ(Caption(Find<TLabel>(&F, "lblMaxMonitor1")), "-----");
    Probe(F).ReportSource().SetPrinting(false);
    P.Sample(30, 5);
    // The trace goes on after a gap for the samples not drawn.
    TFastLineSeries* Sweep = Find<TFastLineSeries>(&F, "seriesMonitor1_1");
    ASSERT_EQ(Sweep->Count(), 2);
    EXPECT_TRUE(Sweep->IsNull(0));
    EXPECT_FALSE(Sweep->IsNull(1));
    EXPECT_EQ(Caption(Find<TLabel>(&F, "lblMaxMonitor1")), "5.00");
}

// Beside each plot, the leak plot too, the statistics read as the printout
// lists them: the current value with its unit, then "Min:", "Max:" and
// "Avg:" each before its value on one line.
TEST(MonitorPlots, StatisticsCaptionedInThePrintoutsOrder)
{
    PlotRig P;
    TMainForm& F = *P.F;
    for (int i = 0; i < 30; ++i)
        P.Sample(i, static_cast<float>(i % 9), 2, 3);
    for (int p = 0; p < 4; ++p) {
        const std::string S = p < 3 ? "Monitor" + std::to_string(p + 1) : std::string("LeakTest");
        SCOPED_TRACE(S);
        auto L = [&](const std::string& Name) { return Find<TLabel>(&F, "lbl" + Name + S); };
        const std::pair<TLabel*, TLabel*> Rows[4] = {{L("Curr"), L("Units2")},
                                                     {L("MinCaption"), L("Min")},
                                                     {L("MaxCaption"), L("Max")},
                                                     {L("AvgCaption"), L("Avg")}};
        EXPECT_EQ(Rows[1].first->Caption(), "Min:");
        EXPECT_EQ(Rows[2].first->Caption(), "Max:");
        EXPECT_EQ(Rows[3].first->Caption(), "Avg:");
        std::vector<std::string> Screen;
        int Top = L("Title")->Top();
        for (const auto& [Left, Right] : Rows) {
            // Each row on its own line below the one before, the caption
            // (or the value) before what follows it.
            EXPECT_EQ(Left->Top(), Right->Top()) << Left->Name();
            EXPECT_GT(Left->Top(), Top) << Left->Name();
            EXPECT_LE(Left->Left() + Left->Width(), Right->Left()) << Left->Name();
            Top = Left->Top();
            Screen.push_back(Left->Caption() + " " + Right->Caption());
        }
        TStringList Printed;
        AddPlotStats(&Printed, p < 3 ? Probe(F).ReportSource().MonitorPlotRecord(p) : Probe(F).LeakTest().PlotRecord());
        ASSERT_EQ(Printed.Count(), 5);
        EXPECT_EQ(Printed.Get(1), "");
        EXPECT_EQ(Screen, (std::vector<std::string>{Printed.Get(0), Printed.Get(2), Printed.Get(3), Printed.Get(4)}));
    }
}

// Titles and units of the plots and the loop axes come from the shown
// signals and follow a change of display unit.
TEST(MonitorPlots, TitlesAndUnits)
{
    PlotRig P;
    TMainForm& F = *P.F;
    const char* const Titles[3] = {"Flow", "Airway Pressure", "Volume"};
    const char* const Units[3] = {"LPM", "cmH2O", "mL"};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(Caption(Find<TLabel>(&F, "lblTitleMonitor" + std::to_string(p + 1))), Titles[p]);
        EXPECT_EQ(Caption(Find<TLabel>(&F, "lblUnits1Monitor" + std::to_string(p + 1))), Units[p]);
        EXPECT_EQ(Caption(Find<TLabel>(&F, "lblUnits2Monitor" + std::to_string(p + 1))), Units[p]);
        const TLabel* Title = Find<TLabel>(&F, "lblTitleMonitor" + std::to_string(p + 1));
        EXPECT_EQ(Find<TLabel>(&F, "lblUnits1Monitor" + std::to_string(p + 1))->Left(),
                  Title->Left() + Title->Width() + 5);
    }
    EXPECT_EQ(Find<TChart>(&F, "chartLoop1")->LeftAxis()->Title()->Caption(), "Flow (LPM)");
    EXPECT_EQ(Find<TChart>(&F, "chartLoop1")->BottomAxis()->Title()->Caption(), "Volume (mL)");
    EXPECT_EQ(Find<TChart>(&F, "chartLoop2")->LeftAxis()->Title()->Caption(), "Volume (mL)");
    EXPECT_EQ(Find<TChart>(&F, "chartLoop2")->BottomAxis()->Title()->Caption(), "Airway Pressure (cmH2O)");
    EXPECT_EQ(Find<TChart>(&F, "chartMonitor1")->BottomAxis()->Title()->Caption(), "Seconds");

    ShowPlotInUnit(F, 1, ucMBar);
    EXPECT_EQ(Caption(Find<TLabel>(&F, "lblUnits1Monitor2")), "mBar");
    EXPECT_EQ(Find<TChart>(&F, "chartLoop2")->BottomAxis()->Title()->Caption(), "Airway Pressure (mBar)");
}

// The plot record on a chart of its own: Y range and time span.
TEST(MonitorPlots, YRangeAndTimeSpan)
{
    TChart Chart(nullptr);
    TFastLineSeries A(nullptr), B(nullptr);
    A.SetParentChart(&Chart);
    B.SetParentChart(&Chart);
    TMonitorPlotInfo Plot;
    Plot.Attach(&Chart, &A, &B);
    Chart.LeftAxis()->SetMinMax(-1, 1);

    struct RangeCase {
        float A, B, Min, Max;
    };
    for (const RangeCase C : {RangeCase{5, -5, -5.5f, 5.5f}, RangeCase{3, 3, -5.5f, 5.5f},
                              RangeCase{0, 100, -5, 105}}) {
        Plot.SetYRange(C.A, C.B, false);
        EXPECT_NEAR(Chart.LeftAxis()->Minimum(), C.Min, 1e-5) << C.A << ' ' << C.B;
        EXPECT_NEAR(Chart.LeftAxis()->Maximum(), C.Max, 1e-5) << C.A << ' ' << C.B;
    }

    struct SpanCase {
        float Seconds, Span;
    };
    for (const SpanCase C : {SpanCase{0, 30}, SpanCase{-4, 30}, SpanCase{10, 10}}) {
        Chart.BottomAxis()->SetMinMax(3, 4);
        Plot.SetTimeSpan(C.Seconds, false);
        EXPECT_FLOAT_EQ(Plot.GetTimeSpan(), C.Span) << C.Seconds;
        EXPECT_DOUBLE_EQ(Chart.BottomAxis()->Minimum(), 0) << C.Seconds;
        EXPECT_NEAR(Chart.BottomAxis()->Maximum(), C.Span, 1e-6) << C.Seconds;
    }
    // A 10 s span wraps after position 500, and clearing with reset starts
    // the sweep over at position 1.
    for (int i = 0; i < 500; ++i)
        EXPECT_FALSE(Plot.AddPoint(1, i));
    EXPECT_TRUE(Plot.AddPoint(1, 500));
    Plot.SetTimeSpan(10, true);
    EXPECT_EQ(Plot.SweepPos(), 0);
    EXPECT_EQ(A.Count() + B.Count(), 0);
    Plot.AddPoint(1, 7);
    EXPECT_EQ(Plot.SweepPos(), 1);

    // Unbound, only the record changes.
    TMonitorPlotInfo Loose;
    Loose.SetYRange(1, 2, true);
    Loose.SetTimeSpan(12, true);
    EXPECT_FLOAT_EQ(Loose.GetTimeSpan(), 12);
    EXPECT_FALSE(Loose.AddPoint(1, 1));
}

namespace {

// One breath of 100 samples (1 s at the simulator's rate), inspiration the
// first third, with the breath marker on its first sample.
std::vector<sim::SimSample> Breath()
{
    const double Pi = 3.14159265358979;
    std::vector<sim::SimSample> Out;
    for (int Ph = 0; Ph < 100; ++Ph) {
        sim::SimSample S;
        if (Ph < 33) {
            S.Flow = 40 * std::sin(Pi * Ph / 33.0);
            S.AirwayPressure = 5 + 15 * std::sin(Pi * Ph / 66.0);
        } else {
            S.Flow = -30 * std::sin(Pi * (Ph - 33) / 67.0);
            S.AirwayPressure = 5 + 15 * std::exp(-(Ph - 33) / 10.0);
        }
        S.Volume = 250 * (1 - std::cos(2 * Pi * Ph / 100.0));
        S.Breath = Ph == 0;
        Out.push_back(S);
    }
    return Out;
}

void SavePage(TMainForm& F, TTabSheet* Page, const std::string& File)
{
    Find<TPageControl>(&F, "PageControl")->SetActivePage(Page);
    ProcessFor(150);
    EXPECT_GT(SaveFormPicture(F, File), 1000u);
}

}  // namespace

// The simulator's breaths on both plot pages: the sweeps wrap and take
// their range from the data, the loops rotate and rescale at the fourth
// breath. The pictures are for a person to look at.
TEST(MonitorPlots, SimulatorBreathsOnBothPages)
{
    MainRig R;
    {
        auto L = R.Sim.Lock();
        R.Sim.Device().Waveform = Breath();
        R.Sim.Device().ParameterPeriodMs = 1000;
    }
    ASSERT_TRUE(R.ShowConnected(10));
    TMainForm& F = *R.Form;
    // The shortest sweep the time dialog takes, 10 s (500 ticks: a wrap
    // every 5 s of the simulator's stream), and every display started again
    // at the left.
    WorkbenchDialogs D;
    {
        DialogAnswers A;
        A.Forms(mrOk, [](TComponent* Dlg) { Find<TIcNumSpin>(Dlg, "eTime")->SetText("10"); });
        Find<TAction>(&F, "actnTime")->Execute();
    }
    Find<TAction>(&F, "actnResetEveryting")->Execute();
    const int32_t Start = Probe(F).SampleTime();
    ASSERT_TRUE(ProcessUntil([&] { return Probe(F).SampleTime() - Start > 650; }, 20000));

    // The flow plot wrapped and took flow's range: -30 .. 40 and margins.
    EXPECT_LT(Find<TChart>(&F, "chartMonitor1")->LeftAxis()->Minimum(), -30);
    EXPECT_GT(Find<TChart>(&F, "chartMonitor1")->LeftAxis()->Maximum(), 40);
    EXPECT_LT(Find<TChart>(&F, "chartMonitor1")->LeftAxis()->Maximum(), 50);
    EXPECT_GT(Probe(F).MonitorPlot(0).ActiveSeries()->Count(), 0);
    EXPECT_GT(Probe(F).MonitorPlot(0).InactiveSeries()->Count(), 200);
    // Four breath markers rescaled the loops: volume 0 .. 500 across loop 0.
    EXPECT_LT(Find<TChart>(&F, "chartLoop1")->BottomAxis()->Minimum(), 0);
    EXPECT_GT(Find<TChart>(&F, "chartLoop1")->BottomAxis()->Maximum(), 500);
    EXPECT_LT(Find<TChart>(&F, "chartLoop1")->BottomAxis()->Maximum(), 600);
    int Filled = 0;
    for (int s = 0; s < 4; ++s)
        Filled += Find<TFastLineSeries>(&F, "seriesLoop1_" + std::to_string(s + 1))->Count() > 50;
    EXPECT_GE(Filled, 3);

    SavePage(F, Find<TTabSheet>(&F, "tsMonitor"), "workbench-monitor-plots.png");
    SavePage(F, Find<TTabSheet>(&F, "tsLoop"), "workbench-loop-plots.png");
}

// The whole path from the serial line to the plots with the window shown,
// the simulator streaming waveforms at 100 samples a second and parameter
// records: CPU time of the window's thread per second of stream, reported;
// only a generous bound is asserted so a loaded machine does not fail it.
TEST(MonitorPlots, LivePathCpuLoad)
{
    MainRig R;
    {
        auto L = R.Sim.Lock();
        R.Sim.Device().ParameterPeriodMs = 1000;
    }
    ASSERT_TRUE(R.ShowConnected(20));
    TMainForm& F = *R.Form;

    const int32_t Counter0 = Probe(F).SampleTime();
    const double Thread0 = ThreadCpuSeconds();
    const double Process0 = ProcessCpuSeconds();
    const auto Wall0 = std::chrono::steady_clock::now();
    // The window's loop: events handled as they come, the thread asleep in
    // between (a 5 ms nap stands for the blocking wait of the real loop).
    while (std::chrono::steady_clock::now() - Wall0 < std::chrono::seconds(5)) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Wall0).count();
    const double Thread = ThreadCpuSeconds() - Thread0;
    const double Process = ProcessCpuSeconds() - Process0;
    const int32_t Samples = Probe(F).SampleTime() - Counter0;

    int32_t SimCounter = 0;
    {
        auto L = R.Sim.Lock();
        SimCounter = R.Sim.Device().SampleCounter;
    }
    const int32_t Lag = SimCounter - 1 - Probe(F).SampleTime();
    const double Streamed = Samples / 100.0;
    std::printf("live path: %d samples (%.2f s of stream) in %.2f s; window thread %.1f ms CPU per streamed "
                "second (%.1f %% of a core); whole process with the simulator %.1f %%; lag %d samples\n",
                Samples, Streamed, Wall, 1000 * Thread / Streamed, 100 * Thread / Streamed, 100 * Process / Wall,
                Lag);
    RecordProperty("window_thread_cpu_percent", static_cast<int>(100 * Thread / Streamed + 0.5));
    // Keeping up: nearly every sample of the 5 s arrived and none is queued.
    EXPECT_GT(Samples, 0.8 * 100 * Wall);
    EXPECT_LT(Lag, 50);
    EXPECT_LT(Thread / Streamed, 0.5);
}
