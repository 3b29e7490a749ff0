// The live data without a window: samples and breath records into the
// statistics, the plot records and the report source; and the analyzer's
// stream from the simulator on a pseudo-terminal, through the link.
#include "workbench/LiveData.h"

#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "tests/support/CommandRig.h"
#include "tests/support/ProcessEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TWaveformSample SampleOf(float Flow, int32_t Counter = 0, uint8_t Marker = 0)
{
    TWaveformSample S;
    S.Flow = Flow;
    S.Volume = 10 * Flow;
    S.AirwayPressure = 2 * Flow;
    S.LowPressure = 3;
    S.HighPressure = 40;
    S.BaroPressure = 755;
    S.Oxygen = 21;
    S.Temperature = 303.15f;
    S.RelHumidity = 45;
    S.SampleCounter = Counter;
    S.Flags[0] = Marker;
    return S;
}

// Records what the live data tells its window, with the statistic as it
// stands at that moment; takes samples and records while Take is set.
class RecordingView : public TLiveDataView {
public:
    explicit RecordingView(const TLiveData& Data) : FData(Data) {}
    bool Take = false;
    std::vector<float> FlowAtSample;
    std::vector<float> PIPAtRecord;
    int Taken = 0;

    bool TakesSample(const TWaveformSample&) override { return Take && ++Taken; }
    bool TakesParameters(const TParameterStruct&) override { return Take && ++Taken; }
    void SampleAdded() override { FlowAtSample.push_back(FData.SignalStats(sigFlow).Current()); }
    void MonitorTitlesChanged() override {}
    void ParametersAdded(const TParameterStruct& Params) override
    {
        PIPAtRecord.push_back(FData.ParamStats(parPIP).Current());
        EXPECT_EQ(Params.GetValue(parPIP), PIPAtRecord.back());
    }

private:
    const TLiveData& FData;
};

}  // namespace

// Every waveform value lands in its signal statistic, four of them in the
// parameter statistics too; a record's values in the parameter statistics,
// but oxygen and barometric pressure, which only the waveform feeds. The
// report source reads what the samples and records left.
TEST(LiveDataModel, SamplesAndRecordsBuildTheStatistics)
{
    TLiveData D;
    D.NewWaveformSample(SampleOf(12.5f, 77, 1));
    const struct {
        int Signal;
        float Value;
    } Signals[] = {{sigFlow, 12.5f},      {sigVolume, 125},      {sigAirwayPressure, 25}, {sigLowPressure, 3},
                   {sigHighPressure, 40}, {sigBaroPressure, 755}, {sigOxygen, 21},        {sigTemperature, 303.15f},
                   {sigRelHumidity, 45}};
    for (const auto& C : Signals) {
        SCOPED_TRACE(C.Signal);
        EXPECT_FLOAT_EQ(D.SignalStats(C.Signal).Current(), C.Value);
    }
    EXPECT_FLOAT_EQ(D.ParamStats(parOxygen).Current(), 21);
    EXPECT_FLOAT_EQ(D.ParamStats(parBaroPressure).Current(), 755);
    EXPECT_FLOAT_EQ(D.ParamStats(parTemperature).Current(), 303.15f);
    EXPECT_FLOAT_EQ(D.ParamStats(parRelHumidity).Current(), 45);
    EXPECT_EQ(D.SampleTime(), 77);
    EXPECT_EQ(D.SampleMarker(), 1);

    TParameterStruct P;
    P.SetSlot(TParameterStruct::SlotOf(parPIP), 23);
    P.SetSlot(TParameterStruct::SlotOf(parOxygen), 50);
    P.SetSlot(TParameterStruct::SlotOf(parBaroPressure), 600);
    D.NewParameters(P);
    EXPECT_FLOAT_EQ(D.ParamStats(parPIP).Current(), 23);
    EXPECT_FLOAT_EQ(D.ParamStats(parOxygen).Current(), 21);
    EXPECT_FLOAT_EQ(D.ParamStats(parBaroPressure).Current(), 755);
    EXPECT_FLOAT_EQ(D.LastRecord().GetValue(parBaroPressure), 600);
    // The report's record carries the waveform's barometric pressure.
    const TReportSource& Source = D;
    EXPECT_FLOAT_EQ(Source.LastParameters().GetValue(parBaroPressure), 755);
    EXPECT_FLOAT_EQ(Source.LastParameters().GetValue(parPIP), 23);
    EXPECT_EQ(&Source.SignalStats(sigFlow), &D.SignalStats(sigFlow));

    D.SetPrintHeader("Ward 3");
    D.SetSerialNumber("123456");
    EXPECT_EQ(Source.PrintHeader(), "Ward 3");
    EXPECT_EQ(Source.SerialNumber(), "123456");
    // Nothing bound, no tests: empty records, no test sources.
    EXPECT_EQ(Source.MonitorPlotRecord(0).Chart, nullptr);
    EXPECT_EQ(Source.MonitorPlotRecord(2).Max, "");
    EXPECT_EQ(Source.LoopPlotRecord(1).Title, "");
    EXPECT_EQ(Source.TrendTestSource(), nullptr);
    EXPECT_EQ(Source.LeakTestSource(), nullptr);

    D.ClearStatistics();
    EXPECT_EQ(D.SignalStats(sigFlow).FormatMax(false), "-----");
    EXPECT_EQ(D.ParamStats(parPIP).FormatMax(false), "-----");
    D.NewWaveformSample(SampleOf(4, 78));
    EXPECT_EQ(D.SignalStats(sigFlow).FormatMax(false), "4.00");
}

// The window hears of each sample and record once it is in the statistics;
// while it takes them (the syringe calibration), the live data keeps none.
TEST(LiveDataModel, TheViewFollowsOrTakesEachSample)
{
    TLiveData D;
    RecordingView View(D);
    D.SetView(&View);
    TParameterStruct P;
    P.SetSlot(TParameterStruct::SlotOf(parPIP), 18);

    View.Take = true;
    D.NewWaveformSample(SampleOf(5, 10));
    D.NewParameters(P);
    EXPECT_EQ(View.Taken, 2);
    EXPECT_TRUE(View.FlowAtSample.empty());
    EXPECT_TRUE(View.PIPAtRecord.empty());
    EXPECT_EQ(D.SampleTime(), 0);
    EXPECT_EQ(D.SignalStats(sigFlow).FormatCurrent(false), "-----");
    EXPECT_EQ(D.ParamStats(parPIP).FormatCurrent(false), "-----");

    View.Take = false;
    D.NewWaveformSample(SampleOf(5, 11));
    D.NewWaveformSample(SampleOf(6, 12));
    D.NewParameters(P);
    EXPECT_EQ(View.FlowAtSample, (std::vector<float>{5, 6}));
    EXPECT_EQ(View.PIPAtRecord, (std::vector<float>{18}));
    EXPECT_EQ(D.SampleTime(), 12);
}

// Bound to charts and labels of its own, a monitor plot takes a point per
// sample and its labels the statistics' texts (minimum and maximum every
// sample, current and average every 25th); while a report prints, the
// statistics go on but the plots stand still, and they resume after a gap.
TEST(LiveDataModel, PlotsDrawUnlessAReportPrints)
{
    TForm Screen(nullptr);
    auto* Chart = new TChart(&Screen);
    Chart->SetParent(&Screen);
    TFastLineSeries* Series[2];
    for (auto*& S : Series) {
        S = new TFastLineSeries(&Screen);
        S->SetParentChart(Chart);
    }
    TLabel* Labels[7];
    for (auto*& L : Labels) {
        L = new TLabel(&Screen);
        L->SetParent(&Screen);
    }
    TLiveData D;
    D.AttachMonitorPlot(0, sigFlow, clBlue, Chart, Series[0], Series[1]);
    D.AttachMonitorLabels(0, Labels[0], Labels[1], Labels[2], Labels[3], Labels[4], Labels[5], Labels[6]);
    TLabel* Max = Labels[3];
    TLabel* Current = Labels[6];
    D.UpdateMonitorTitles();
    EXPECT_EQ(D.MonitorPlotRecord(0).Title, "Flow");
    EXPECT_EQ(D.MonitorPlotRecord(0).Units, "LPM");

    // The titles were the labels' first refresh: the 24th sample is the
    // 25th.
    for (int i = 1; i <= 23; ++i)
        D.NewWaveformSample(SampleOf(static_cast<float>(i), i));
    EXPECT_EQ(Series[0]->Count(), 23);
    EXPECT_EQ(Max->Caption(), "23.00");
    EXPECT_EQ(Current->Caption(), "");   // not yet written
    D.NewWaveformSample(SampleOf(24, 24));
    EXPECT_EQ(Current->Caption(), "7.00");   // the first 13 values' mean
    const std::string CurrentShown = Current->Caption();

    D.SetPrinting(true);
    for (int i = 25; i <= 60; ++i)
        D.NewWaveformSample(SampleOf(static_cast<float>(i), i));
    EXPECT_EQ(Series[0]->Count(), 24);
    EXPECT_EQ(Max->Caption(), "24.00");
    EXPECT_EQ(Current->Caption(), CurrentShown);
    EXPECT_FLOAT_EQ(D.SignalStats(sigFlow).Max(), 60);

    D.SetPrinting(false);
    D.NewWaveformSample(SampleOf(61, 61));
    // The gap's pen move, then the point.
    EXPECT_EQ(Series[0]->Count(), 26);
    EXPECT_EQ(Max->Caption(), "61.00");
    const TPlotReportRecord Rec = D.MonitorPlotRecord(0);
    EXPECT_EQ(Rec.Chart, Chart);
    EXPECT_EQ(Rec.Max, "61.00");
    EXPECT_EQ(Rec.Min, "1.00");
}

namespace {

// A chart with Count fast line series on a form that owns them.
TChart* ChartWithSeries(TForm& Screen, int Count, TFastLineSeries** Series)
{
    auto* Chart = new TChart(&Screen);
    Chart->SetParent(&Screen);
    for (int i = 0; i < Count; ++i) {
        Series[i] = new TFastLineSeries(&Screen);
        Series[i]->SetParentChart(Chart);
    }
    return Chart;
}

}  // namespace

// The user's scale of a monitor plot: its bounds put in order and widened
// to the signal's minimum span, on that plot's axis alone (with the plot's
// 5 % margin), and kept as the signal's manual scale, which no wrap undoes;
// back to automatic, the next wrap fits the axis to the signal again.
TEST(LiveDataModel, MonitorPlotScaledByHand)
{
    TForm Screen(nullptr);
    TFastLineSeries* Series[2][2];
    TChart* Charts[2] = {ChartWithSeries(Screen, 2, Series[0]), ChartWithSeries(Screen, 2, Series[1])};
    TLiveData D;
    for (int p = 0; p < 2; ++p)
        D.AttachMonitorPlot(p, sigAirwayPressure, clBlue, Charts[p], Series[p][0], Series[p][1]);
    D.SetTimeSpan(0.1f);   // a wrap every sixth sample
    TChartAxis* Axis = Charts[0]->LeftAxis();
    TChartAxis* Other = Charts[1]->LeftAxis();
    const double OtherMin = Other->Minimum();
    const double OtherMax = Other->Maximum();

    // Airway pressure spans at least 2 cmH2O.
    const struct {
        float Upper, Lower;   // as typed
        float Hi, Lo;         // kept
    } Cases[] = {
        {40, 20, 40, 20},
        {20, 40, 40, 20},   // the wrong way round
        {31, 30, 31.5f, 29.5f},
        {30, 30, 31, 29},
    };
    for (const auto& C : Cases) {
        TPlotScale Typed;
        Typed.YUpper = C.Upper;
        Typed.YLower = C.Lower;
        D.ScaleMonitorPlotByHand(0, Typed);
        const TPlotScale& Kept = D.SignalScale(sigAirwayPressure);
        EXPECT_TRUE(Kept.Manual) << C.Upper << " " << C.Lower;
        EXPECT_FLOAT_EQ(Kept.YUpper, C.Hi) << C.Upper << " " << C.Lower;
        EXPECT_FLOAT_EQ(Kept.YLower, C.Lo) << C.Upper << " " << C.Lower;
        const float Margin = (C.Hi - C.Lo) * 0.05f;
        EXPECT_NEAR(Axis->Minimum(), C.Lo - Margin, 1e-4) << C.Upper << " " << C.Lower;
        EXPECT_NEAR(Axis->Maximum(), C.Hi + Margin, 1e-4) << C.Upper << " " << C.Lower;
        EXPECT_EQ(Other->Minimum(), OtherMin);
        EXPECT_EQ(Other->Maximum(), OtherMax);
    }

    // Pressures of 2 to 100 cmH2O through two wraps.
    for (int i = 1; i <= 12; ++i)
        D.NewWaveformSample(SampleOf(static_cast<float>(i), i));
    EXPECT_NEAR(Axis->Minimum(), 28.9, 1e-4);
    EXPECT_NEAR(Axis->Maximum(), 31.1, 1e-4);

    D.SetSignalScaleManual(sigAirwayPressure, false);
    EXPECT_FALSE(D.SignalScale(sigAirwayPressure).Manual);
    EXPECT_NEAR(Axis->Minimum(), 28.9, 1e-4);   // until the next wrap
    for (int i = 13; i <= 18; ++i)
        D.NewWaveformSample(SampleOf(static_cast<float>(i), i));
    EXPECT_LT(Axis->Minimum(), 2);
    EXPECT_GT(Axis->Maximum(), 36);
    EXPECT_FLOAT_EQ(D.SignalScale(sigAirwayPressure).YUpper, 36 + 34 * 0.05f);
}

// The user's scale of a loop: each pair put in order, the larger value
// upper, on both axes, kept as the loop's manual scale, which a loop coming
// round leaves alone.
TEST(LiveDataModel, LoopScaledByHand)
{
    TForm Screen(nullptr);
    TFastLineSeries* Series[4];
    TChart* Chart = ChartWithSeries(Screen, 4, Series);
    auto* Title = new TLabel(&Screen);
    Title->SetParent(&Screen);
    TLiveData D;
    D.AttachLoopPlot(0, clRed, Chart, Series[0], Series[1], Series[2], Series[3], Title, "Flow / Volume");

    TPlotScale Typed;
    Typed.YUpper = -50;
    Typed.YLower = 150;
    Typed.XUpper = 0;
    Typed.XLower = 800;
    D.ScaleLoopByHand(0, Typed);
    const TPlotScale& Kept = D.LoopScale(0);
    EXPECT_TRUE(Kept.Manual);
    EXPECT_FLOAT_EQ(Kept.YUpper, 150);
    EXPECT_FLOAT_EQ(Kept.YLower, -50);
    EXPECT_FLOAT_EQ(Kept.XUpper, 800);
    EXPECT_FLOAT_EQ(Kept.XLower, 0);
    EXPECT_NEAR(Chart->LeftAxis()->Minimum(), -60, 1e-4);
    EXPECT_NEAR(Chart->LeftAxis()->Maximum(), 160, 1e-4);
    EXPECT_NEAR(Chart->BottomAxis()->Minimum(), -40, 1e-4);
    EXPECT_NEAR(Chart->BottomAxis()->Maximum(), 840, 1e-4);

    // Four breaths bring the rotation back to the first loop.
    for (int i = 1; i <= 40; ++i)
        D.NewWaveformSample(SampleOf(static_cast<float>(i), i, i % 10 == 0));
    EXPECT_EQ(D.LoopPlot(0).Rotation(), 0);
    EXPECT_NEAR(Chart->LeftAxis()->Minimum(), -60, 1e-4);
    EXPECT_NEAR(Chart->BottomAxis()->Maximum(), 840, 1e-4);
    EXPECT_TRUE(D.LoopScale(0).Manual);
}

// A unit change carries the scales typed by hand into the new unit with
// the trace: the kept bounds, which the manual-scale dialog shows, and the
// axes, which a wrap leaves alone.
TEST(LiveDataModel, ScalesTypedByHandFollowAUnitChange)
{
    TForm Screen(nullptr);
    TFastLineSeries* Series[6];
    TChart* Monitor = ChartWithSeries(Screen, 2, Series);
    TChart* Loop = ChartWithSeries(Screen, 4, Series + 2);
    auto* Title = new TLabel(&Screen);
    Title->SetParent(&Screen);
    TLiveData D;
    D.AttachMonitorPlot(0, sigVolume, clBlue, Monitor, Series[0], Series[1]);
    D.AttachLoopPlot(0, clRed, Loop, Series[2], Series[3], Series[4], Series[5], Title, "Flow / Volume");
    D.SetTimeSpan(0.1f);   // a wrap every sixth sample

    const TUnitCode Litres = 15, Millilitres = 17;
    D.SetDisplayUnit(sigVolume, Litres);
    TPlotScale Typed;
    Typed.YUpper = 0.8f;
    Typed.YLower = 0;
    D.ScaleMonitorPlotByHand(0, Typed);
    Typed.YUpper = 60;   // flow, LPM
    Typed.YLower = -60;
    Typed.XUpper = 0.8f;   // volume
    Typed.XLower = 0;
    D.ScaleLoopByHand(0, Typed);

    D.SetDisplayUnit(sigVolume, Millilitres);
    const TPlotScale& Kept = D.SignalScale(sigVolume);
    EXPECT_TRUE(Kept.Manual);
    EXPECT_NEAR(Kept.YUpper, 800, 1e-3);
    EXPECT_NEAR(Kept.YLower, 0, 1e-3);
    EXPECT_NEAR(D.LoopScale(0).XUpper, 800, 1e-3);
    EXPECT_NEAR(D.LoopScale(0).YUpper, 60, 1e-3) << "flow keeps its unit";
    for (int i = 1; i <= 12; ++i)
        D.NewWaveformSample(SampleOf(static_cast<float>(i), i));
    EXPECT_NEAR(Monitor->LeftAxis()->Maximum(), 840, 1e-2);
    EXPECT_NEAR(Loop->BottomAxis()->Maximum(), 840, 1e-2);
    EXPECT_NEAR(Loop->LeftAxis()->Maximum(), 66, 1e-2);
}

// A monitor plot switched to another signal starts empty where its sweep
// stands, keeps its axis until the next wrap, and draws the new signal.
TEST(LiveDataModel, MonitorPlotShowsAnotherSignal)
{
    TForm Screen(nullptr);
    TFastLineSeries* Series[2];
    TChart* Chart = ChartWithSeries(Screen, 2, Series);
    TLiveData D;
    D.AttachMonitorPlot(0, sigFlow, clBlue, Chart, Series[0], Series[1]);
    for (int i = 1; i <= 3; ++i)
        D.NewWaveformSample(SampleOf(static_cast<float>(i), i));
    const double Min = Chart->LeftAxis()->Minimum();
    const int32_t Sweep = D.MonitorPlot(0).SweepPos();

    D.ShowSignal(0, sigVolume);
    EXPECT_EQ(D.MonitorPlot(0).SignalId(), sigVolume);
    EXPECT_EQ(Series[0]->Count() + Series[1]->Count(), 0);
    EXPECT_EQ(D.MonitorPlot(0).SweepPos(), Sweep);
    EXPECT_EQ(Chart->LeftAxis()->Minimum(), Min);
    D.NewWaveformSample(SampleOf(4, 4));
    ASSERT_EQ(D.MonitorPlot(0).ActiveSeries()->Count(), 1);
    EXPECT_FLOAT_EQ(D.MonitorPlot(0).ActiveSeries()->YValues()->Value(0), 40);
}

// A new time span: every monitor plot sweeps that wide, its bottom axis
// too, and what the plots drew stays; a sweep already past the new width
// wraps at its next point, then every time it passes the width again. A
// span of zero is no span: the plots keep theirs.
TEST(LiveDataModel, TimeSpanOfEveryMonitorPlot)
{
    TForm Screen(nullptr);
    TFastLineSeries* Series[3][2];
    TChart* Charts[3];
    const int Signals[3] = {sigFlow, sigAirwayPressure, sigVolume};
    TLiveData D;
    for (int p = 0; p < 3; ++p) {
        Charts[p] = ChartWithSeries(Screen, 2, Series[p]);
        D.AttachMonitorPlot(p, Signals[p], clBlue, Charts[p], Series[p][0], Series[p][1]);
    }
    for (int i = 1; i <= 10; ++i)
        D.NewWaveformSample(SampleOf(static_cast<float>(i), i));

    D.SetTimeSpan(0.1f);   // five ticks of 20 ms
    for (int p = 0; p < 3; ++p) {
        EXPECT_FLOAT_EQ(D.MonitorPlot(p).GetTimeSpan(), 0.1f) << p;
        EXPECT_NEAR(Charts[p]->BottomAxis()->Maximum(), 0.1, 1e-6) << p;
        EXPECT_EQ(Series[p][0]->Count(), 10) << p;
        EXPECT_EQ(D.MonitorPlot(p).SweepPos(), 10) << p;
    }
    D.NewWaveformSample(SampleOf(11, 11));
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(D.MonitorPlot(p).SweepPos(), 0) << p;
        EXPECT_EQ(D.MonitorPlot(p).ActiveSeries(), Series[p][1]) << p;
        EXPECT_EQ(Series[p][0]->Count(), 10) << p;
    }
    for (int i = 12; i <= 16; ++i)
        D.NewWaveformSample(SampleOf(static_cast<float>(i), i));
    EXPECT_EQ(D.MonitorPlot(0).ActiveSeries(), Series[0][1]);
    D.NewWaveformSample(SampleOf(17, 17));
    EXPECT_EQ(D.MonitorPlot(0).ActiveSeries(), Series[0][0]);

    D.SetTimeSpan(0);
    for (int p = 0; p < 3; ++p)
        EXPECT_FLOAT_EQ(D.MonitorPlot(p).GetTimeSpan(), 0.1f) << p;
}

// Clearing empties what it names and no more: one monitor plot, whose
// sweep goes on where it stands; one loop; every plot, the sweeps then
// starting again at the left. The statistics are not the plots': they keep
// what they saw until they are cleared themselves.
TEST(LiveDataModel, ClearingEmptiesWhatItNames)
{
    TForm Screen(nullptr);
    TFastLineSeries* Monitor[2][2];
    TFastLineSeries* Loops[2][4];
    TLiveData D;
    const int Signals[2] = {sigFlow, sigVolume};
    for (int p = 0; p < 2; ++p) {
        TChart* Chart = ChartWithSeries(Screen, 2, Monitor[p]);
        D.AttachMonitorPlot(p, Signals[p], clBlue, Chart, Monitor[p][0], Monitor[p][1]);
    }
    for (int l = 0; l < 2; ++l) {
        TChart* Chart = ChartWithSeries(Screen, 4, Loops[l]);
        auto* Title = new TLabel(&Screen);
        Title->SetParent(&Screen);
        D.AttachLoopPlot(l, clRed, Chart, Loops[l][0], Loops[l][1], Loops[l][2], Loops[l][3], Title, "Loop");
    }
    const auto LoopPoints = [&](int l) {
        int N = 0;
        for (TFastLineSeries* S : Loops[l])
            N += S->Count();
        return N;
    };
    for (int i = 1; i <= 10; ++i)
        D.NewWaveformSample(SampleOf(static_cast<float>(i), i));
    const int LoopDrawn = LoopPoints(0);
    ASSERT_GT(LoopDrawn, 0);
    ASSERT_EQ(LoopPoints(1), LoopDrawn);

    D.ClearMonitorPlot(0);
    EXPECT_EQ(Monitor[0][0]->Count() + Monitor[0][1]->Count(), 0);
    EXPECT_EQ(Monitor[1][0]->Count(), 10);
    D.NewWaveformSample(SampleOf(11, 11));
    ASSERT_EQ(Monitor[0][0]->Count(), 1);
    EXPECT_NEAR(Monitor[0][0]->XValue(0), 11 * 0.02, 1e-6);

    D.ClearLoop(1);
    EXPECT_EQ(LoopPoints(1), 0);
    EXPECT_GT(LoopPoints(0), LoopDrawn);

    D.ClearPlots();
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(Monitor[p][0]->Count() + Monitor[p][1]->Count(), 0) << p;
    EXPECT_EQ(LoopPoints(0) + LoopPoints(1), 0);
    D.NewWaveformSample(SampleOf(12, 12));
    ASSERT_EQ(Monitor[1][0]->Count(), 1);
    EXPECT_NEAR(Monitor[1][0]->XValue(0), 0.02, 1e-6);
    EXPECT_FLOAT_EQ(D.SignalStats(sigFlow).Max(), 12);
    EXPECT_FLOAT_EQ(D.SignalStats(sigFlow).Min(), 1);
}

namespace {

// The live data as the analyzer link's measurement side, on the simulator;
// the device's identity and status go to the rig's recording window, the
// link's device side, which takes the raw frames as its frame recorder too.
class LiveDataOnTheLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rig.Proto->SetLinks(&Data, &Device, &Device);
        Data.SetView(&View);
        Rig.Start();
    }

    // The link goes before the live data it calls.
    TLiveData Data;
    RecordingView View{Data};
    CommandRig Rig;
    FakeMainWindow& Device = Rig.Window;
};

}  // namespace

// Connected to an analyzer of old firmware, the stream's samples and
// records build the live data's statistics, decoded with the kind the
// device side holds; identity and raw frames reach the device side, the
// samples and records do not.
TEST_F(LiveDataOnTheLink, StreamBuildsTheStatistics)
{
    {
        auto L = Rig.Sim.Lock();
        sim::SimDevice& D = Rig.Sim.Device();
        D.VersionText = "01.05.13";
        D.OldFirmwareScaling = true;
        sim::SimSample S;
        S.Flow = 12.5;
        S.Volume = 321;
        S.Oxygen = 40;
        S.Breath = true;
        D.Waveform = {S};
        D.WaveformPeriodMs = 2;
        D.ParameterPeriodMs = 20;
    }
    Rig.Proto->SendFrame('G', 0, nullptr);
    ASSERT_TRUE(Rig.Proto->ConnectReply());
    EXPECT_EQ(Device.Kind, dkAnalyzerOldFirmware);
    const uint8_t Both[1] = {'3'};
    Rig.Proto->SendFrame('M', 1, Both);
    ASSERT_TRUE(Rig.Proto->Acked());
    ASSERT_TRUE(ProcessUntil([&] { return View.FlowAtSample.size() > 3 && !View.PIPAtRecord.empty(); }));
    EXPECT_NEAR(Data.SignalStats(sigFlow).Current(), 12.5, 0.05);
    EXPECT_NEAR(Data.SignalStats(sigVolume).Current(), 321, 0.5);
    EXPECT_NEAR(Data.ParamStats(parOxygen).Current(), 40, 0.1);
    EXPECT_EQ(Data.SampleMarker(), 1);
    // The old firmware's scaling, as the device side's kind asked.
    EXPECT_FLOAT_EQ(Data.LastRecord().Slot(12), 12.0f);
    EXPECT_FLOAT_EQ(Data.LastRecord().Slot(13), 1.5f);
    ASSERT_FALSE(Device.Calls.empty());
    EXPECT_EQ(Device.Calls[0], "ConfigureForDevice 1 01.05.13");
    int Recorded = 0;
    for (const std::string& C : Device.Calls) {
        EXPECT_NE(C, "NewWaveformSample");
        EXPECT_NE(C, "NewParameters");
        Recorded += C.rfind("RecordMessage", 0) == 0;
    }
    EXPECT_GT(Recorded, 0);

    Device.Calls.clear();
    {
        auto L = Rig.Sim.Lock();
        Rig.Sim.Device().Status.GasType = 3;
    }
    Rig.Sim.SendStatus();
    // The stream goes on meanwhile: its raw frames come between.
    ASSERT_TRUE(ProcessUntil([&] {
        return std::find(Device.Calls.begin(), Device.Calls.end(), "StatusReceived 0") != Device.Calls.end();
    }));
    EXPECT_NE(std::find(Device.Calls.begin(), Device.Calls.end(), "SetGasType 3"), Device.Calls.end());
}
