// What the reports read of the main window, through TReportSource alone:
// the records match what the screen shows.
#include "tests/workbench/MainRig.h"
#include "tests/support/WaveformSamples.h"

#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/controls/StdCtrls.h"
#include "reports/Reportsource.h"
#include "tests/support/Components.h"

namespace {

void Sample(TMainForm& F, int32_t Counter, float Flow)
{
    F.Measurements().NewWaveformSample(WaveformSample(Counter, Flow, 10 * Flow, 2));
}

std::string CaptionOf(TMainForm& F, const std::string& Name)
{
    TLabel* L = Find<TLabel>(&F, Name);
    return L ? L->Caption() : "<none>";
}

}  // namespace

TEST(ReportSource, RecordsAreWhatTheScreenShows)
{
    MainRig R;
    R.Ini("Settings", "Print Header", "Bench 7");
    R.Build();
    TMainForm& F = *R.Form;
    F.SetSerialNumber("123456");
    // Thirty samples with flows 1 to 30 give the flow plot a minimum of 1, a maximum of 30 and a
    // current value of 30, which the checks below compare against.
    for (int i = 1; i <= 30; ++i)
        Sample(F, i, static_cast<float>(i));
    const TParameterStruct Params;
    F.Measurements().NewParameters(Params);

    const TReportSource& Source = Probe(F).ReportSource();
    EXPECT_EQ(Source.PrintHeader(), "Bench 7");
    EXPECT_EQ(Source.SerialNumber(), "123456");
    // This compares addresses, so it checks that the source hands back the window's own statistics
    // object and not a copy of it.
    EXPECT_EQ(&Source.SignalStats(sigFlow), &F.SignalStats(sigFlow));
    EXPECT_EQ(Source.SignalStats(sigFlow).Current(), 30);
    // Only value 21 of the default parameters is compared, which shows that the last parameters
    // passed to the measurements are what the source reports.
    EXPECT_EQ(Source.LastParameters().GetValue(21), Params.GetValue(21));

    // Each row pairs a plot index with its chart's name and the suffix its labels share, so one
    // loop checks all three monitor plots against the window.
    const struct {
        int Plot;
        const char* Chart;
        const char* Suffix;
    } Monitors[] = {{0, "chartMonitor1", "Monitor1"}, {1, "chartMonitor2", "Monitor2"}, {2, "chartMonitor3", "Monitor3"}};
    for (const auto& M : Monitors) {
        SCOPED_TRACE(M.Chart);
        const TPlotReportRecord Rec = Source.MonitorPlotRecord(M.Plot);
        EXPECT_EQ(Rec.Chart, Find<TChart>(&F, M.Chart));
        EXPECT_EQ(Rec.Title, CaptionOf(F, std::string("lblTitle") + M.Suffix));
        EXPECT_EQ(Rec.Units, CaptionOf(F, std::string("lblUnits2") + M.Suffix));
        EXPECT_EQ(Rec.Current, CaptionOf(F, std::string("lblCurr") + M.Suffix));
        EXPECT_EQ(Rec.Min, CaptionOf(F, std::string("lblMin") + M.Suffix));
        EXPECT_EQ(Rec.Max, CaptionOf(F, std::string("lblMax") + M.Suffix));
        EXPECT_EQ(Rec.Avg, CaptionOf(F, std::string("lblAvg") + M.Suffix));
    }
    // The flow plot: the labels as the samples left them.
    EXPECT_EQ(Source.MonitorPlotRecord(0).Title, "Flow");
    // The labels show two decimals, so the largest flow of 30 reads "30.00" and the smallest of 1
    // reads "1.00".
    EXPECT_EQ(Source.MonitorPlotRecord(0).Max, "30.00");
    EXPECT_EQ(Source.MonitorPlotRecord(0).Min, "1.00");

    const TPlotReportRecord Loop = Source.LoopPlotRecord(1);
    EXPECT_EQ(Loop.Chart, Find<TChart>(&F, "chartLoop2"));
    EXPECT_EQ(Loop.Title, "Volume / Pressure");
    EXPECT_EQ(Source.LoopPlotRecord(0).Title, "Flow / Volume");

    // The trend and leak tests write their own lines.
    EXPECT_EQ(Source.TrendTestSource(), &Probe(F).TrendTest());
    EXPECT_EQ(Source.LeakTestSource(), &Probe(F).LeakTest());
    EXPECT_EQ(Source.LeakTestSource()->PlotRecord().Chart, Find<TChart>(&F, "chartLeakTest"));
}

TEST(ReportSource, WhilePrintingThePlotsTakeNoPoints)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    TReportSource& Source = Probe(F).ReportSource();
    Sample(F, 1, 1);
    // The point count is taken after one sample, so the comparisons below only measure the sample
    // that arrives while printing.
    const int Before = Probe(F).MonitorPlot(0).ActiveSeries()->Count();
    Source.SetPrinting(true);
    EXPECT_TRUE(Probe(F).Printing());
    Sample(F, 2, 2);
    EXPECT_EQ(Probe(F).MonitorPlot(0).ActiveSeries()->Count(), Before);
    Source.SetPrinting(false);
    // Once printing is switched off, the next sample adds points again, so the count must climb
    // past the one taken before printing.
    Sample(F, 3, 3);
    EXPECT_GT(Probe(F).MonitorPlot(0).ActiveSeries()->Count(), Before);
}
