// The Full Test page: value labels with their units, the statistics
// actions, selecting the parameter of the detail panel, the stacked test and
// the reset of every live display; end to end with the simulator, with a
// picture of the page.
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/ParameterRecords.h"
#include "tests/support/WaveformSamples.h"
#include "tests/workbench/DialogRig.h"
#include "tests/workbench/MainRig.h"

#include "analyzer/Parameterstruct.h"
#include "chart/series/Series.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/StdCtrls.h"
#include "platform/application/Timer.h"
#include "widgets/IcNumEdit.h"
#include "tests/support/Artifacts.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

TWaveformSample Sample(int32_t Counter, float Oxygen = 21, float Temperature = 300, float RelHumidity = 40)
{
    TWaveformSample S = WaveformSample(Counter, 10, 0.2f, 5);
    S.Oxygen = Oxygen;
    S.BaroPressure = 760;
    S.Temperature = Temperature;
    S.RelHumidity = RelHumidity;
    return S;
}

std::string Text(TMainForm& F, const std::string& Label)
{
    return Find<TLabel>(&F, Label)->Caption();
}

const char* const ValueLabels[] = {"lblMV",    "lblTV",   "lblBase", "lblPIF",  "lblPEF",  "lblPIP",
                                   "lblPEEP",  "lblIPP",  "lblMAP",  "lblRR",   "lblTiHold", "lblTeHold",
                                   "lblTi",    "lblTe",   "lblComp", "lblOxy",  "lblIE",   "lblBaroP",
                                   "lblMinP",  "lblTrigP", "lblTemp", "lblRelHum"};

// The page in front: a page not shown is left as it is.
void ShowFullTestPage(TMainForm& F)
{
    Find<TPageControl>(&F, "PageControl")->SetActivePage(Find<TTabSheet>(&F, "tsFullTest"));
}

// The texts of the page's value labels and detail panel.
std::vector<std::string> PageTexts(TMainForm& F)
{
    std::vector<std::string> Texts;
    for (const char* L : ValueLabels)
        Texts.push_back(Text(F, L));
    for (const char* L : {"lblFullDetailTitle", "lblFullDetailCurrent", "lblFullDetailAvg", "lblFullDetailMin",
                          "lblFullDetailMax", "lblStacked", "lblNStacked"})
        Texts.push_back(Text(F, L));
    return Texts;
}

// Part of a stream: environment values changing with every sample, a
// breath record every tenth.
void Feed(TMainForm& F, int Part)
{
    for (int i = 0; i < 30; ++i) {
        const int N = Part * 30 + i;
        const float V = static_cast<float>(N);
        F.Measurements().NewWaveformSample(Sample(N + 1, 21 + V * 0.3f, 300 + V * 0.1f, 40 + V));
        if (i % 10 == 9)
            F.Measurements().NewParameters(ParameterRecord({{parTidalVolume2, 400 + V},
                                                   {parPIP, 20 + V * 0.5f},
                                                   {parIERatio, -2.0f},
                                                   {parRespiratoryRate, 12.0f + static_cast<float>(Part)}}));
    }
}

}  // namespace

// While another page is in front the page's labels are left as they are;
// shown again, by code or by the user's click on its tab, it shows the
// texts of a page that was in front all along.
TEST(FullTest, PageNotShownIsBroughtUpToDateWhenShown)
{
    std::vector<std::vector<std::string>> AllAlong;
    {
        MainRig R;
        R.Build();
        ShowFullTestPage(*R.Form);
        for (int Part = 0; Part < 3; ++Part) {
            Feed(*R.Form, Part);
            AllAlong.push_back(PageTexts(*R.Form));
        }
    }
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    auto* Pages = Find<TPageControl>(&F, "PageControl");
    for (int Part = 0; Part < 3; ++Part) {
        SCOPED_TRACE(Part);
        Pages->SetActivePage(Find<TTabSheet>(&F, Part == 1 ? "tsLoop" : "tsMonitor"));
        const std::vector<std::string> Before = PageTexts(F);
        Feed(F, Part);
        EXPECT_EQ(PageTexts(F), Before) << "left as it is while not shown";
        if (Part == 2)
            Pages->WidgetTabClicked(Find<TTabSheet>(&F, "tsFullTest")->PageIndex());
        else
            ShowFullTestPage(F);
        EXPECT_EQ(Pages->ActivePage(), Find<TTabSheet>(&F, "tsFullTest"));
        EXPECT_EQ(PageTexts(F), AllAlong[static_cast<size_t>(Part)]);
    }
    EXPECT_EQ(Text(F, "lblTV"), "489.0 mL");
}

// Each value label shows the latest value and its unit: one decimal for a
// tidal volume in mL, the I:E ratio as 1:r with two decimals and a blank
// unit; the environment values come from the samples.
TEST(FullTest, ValueLabelsShowTheLatestValueWithItsUnit)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    ShowFullTestPage(F);
    // 22 labels, each with its caption beside it; 1 and 21 have none.
    int Bound = 0;
    for (int Id = 0; Id < ParameterCount; ++Id)
        Bound += Probe(F).FullTestInfo(Id).ValueLabel() != nullptr;
    EXPECT_EQ(Bound, 22);
    EXPECT_EQ(Probe(F).FullTestInfo(parTidalVolume1).ValueLabel(), nullptr);
    EXPECT_EQ(Probe(F).FullTestInfo(parTime).ValueLabel(), nullptr);
    EXPECT_EQ(Probe(F).FullTestInfo(parPIP).ValueLabel(), Find<TLabel>(&F, "lblPIP"));
    EXPECT_EQ(Find<TGroupBox>(&F, "gbFullDetail")->Caption(), "Detailed View");

    // (the ratio reads "1:-----")
    for (const char* L : ValueLabels)
        EXPECT_NE(Text(F, L).find("-----"), std::string::npos) << L;

    F.Measurements().NewParameters(
        ParameterRecord({{parTidalVolume2, 500}, {parIERatio, -2.0f}, {parRespiratoryRate, 12}}));
    EXPECT_EQ(Text(F, "lblTV"), "500.0 mL");
    // The ratio's unit is a blank.
    const std::string RatioUnit = Probe(F).ParamStats(parIERatio).DisplayUnitName();
    EXPECT_EQ(RatioUnit.find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(Text(F, "lblIE"), "1:2.00 " + RatioUnit);
    F.Measurements().NewParameters(ParameterRecord({{parTidalVolume2, 480}, {parIERatio, 2.0f}}));
    EXPECT_EQ(Text(F, "lblTV"), "480.0 mL");
    EXPECT_EQ(Text(F, "lblIE"), "2.00:1 " + RatioUnit);
    // An absent value shows dashes, with the unit.
    EXPECT_EQ(Text(F, "lblRR").substr(0, 6), "----- ");

    F.Measurements().NewWaveformSample(Sample(1, 21.5f));
    EXPECT_EQ(Text(F, "lblOxy").find("21.5"), 0u) << Text(F, "lblOxy");
    // The detail panel shows tidal volume from the start.
    EXPECT_EQ(Text(F, "lblFullDetailTitle"), Probe(F).ParamStats(parTidalVolume2).LongName() + ":");
    EXPECT_EQ(Text(F, "lblFullDetailCurrent"), "480.0 mL");
    EXPECT_EQ(Text(F, "lblFullDetailMax"), "500.0");
    EXPECT_EQ(Text(F, "lblFullDetailMin"), "480.0");
    EXPECT_EQ(Text(F, "lblFullDetailAvg"), "490.0");
}

// "Clear Statistics" shows dashes everywhere (with the units) until the
// next sample or record; a single signal's clear leaves the parameters fed
// from it alone.
TEST(FullTest, ClearStatisticsShowsDashesUntilTheNextValue)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    ShowFullTestPage(F);
    F.Measurements().NewWaveformSample(Sample(1));
    F.Measurements().NewParameters(ParameterRecord({{parTidalVolume2, 500}, {parPIP, 20}, {parIERatio, -2.0f}}));
    ASSERT_EQ(Text(F, "lblTV"), "500.0 mL");

    Find<TAction>(&F, "actnClearOxygenStats")->Execute();
    EXPECT_TRUE(F.SignalStats(sigOxygen).ResetPending());
    EXPECT_FALSE(Probe(F).ParamStats(parOxygen).ResetPending());
    EXPECT_FALSE(F.SignalStats(sigFlow).ResetPending());
    // Each signal's clear clears that signal alone.
    const std::pair<const char*, int> Clears[] = {
        {"actnClearFlowStats", sigFlow},           {"actnClearVolumeStats", sigVolume},
        {"actnClearAPressStats", sigAirwayPressure}, {"actnClearLPressStats", sigLowPressure},
        {"actnClearHPressStats", sigHighPressure},   {"actnClearOxygenStats", sigOxygen},
        {"actnClearTemperatureStats", sigTemperature}, {"actnClearRelHumStats", sigRelHumidity},
    };
    for (const auto& [Action, Signal] : Clears) {
        SCOPED_TRACE(Action);
        F.Measurements().NewWaveformSample(Sample(1));
        bool Before[MaxSignals];
        for (int i = 0; i < MaxSignals; ++i)
            Before[i] = F.SignalStats(i).ResetPending();
        Find<TAction>(&F, Action)->Execute();
        for (int i = 0; i < MaxSignals; ++i)
            EXPECT_EQ(F.SignalStats(i).ResetPending(), i == Signal || Before[i]) << i;
    }

    Find<TAction>(&F, "actnClearAll")->Execute();
    EXPECT_EQ(Find<TAction>(&F, "actnClearAll")->Hint(), "Clear All Statistics");
    for (int i = 0; i < MaxSignals; ++i)
        EXPECT_TRUE(F.SignalStats(i).ResetPending()) << i;
    // Nothing changes at once; the next refresh shows the dashes.
    EXPECT_EQ(Text(F, "lblTV"), "500.0 mL");
    Find<TAction>(&F, "actnUpdateFullTest")->Execute();
    // (the ratio reads "1:-----")
    for (const char* L : ValueLabels)
        EXPECT_NE(Text(F, L).find("-----"), std::string::npos) << L;
    EXPECT_EQ(Text(F, "lblTV"), "----- mL");
    EXPECT_EQ(Text(F, "lblFullDetailMax"), "-----");

    // A sample brings back the environment values, a record the others.
    F.Measurements().NewWaveformSample(Sample(2, 30));
    EXPECT_EQ(Text(F, "lblOxy").find("30"), 0u) << Text(F, "lblOxy");
    EXPECT_EQ(Text(F, "lblTV"), "----- mL");
    F.Measurements().NewParameters(ParameterRecord({{parTidalVolume2, 450}}));
    EXPECT_EQ(Text(F, "lblTV"), "450.0 mL");
    EXPECT_EQ(Text(F, "lblFullDetailMax"), "450.0");
}

// A selection button selects its parameter for the detail panel: O2
// Percent can be neither stacked nor trended, tidal volume can; a second
// click on the selected button changes nothing.
TEST(FullTest, SelectionButtonsChooseTheDetailedParameter)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    auto* TV = Find<TToolSpeedButton>(&F, "btnTVSelect");
    auto* Oxy = Find<TToolSpeedButton>(&F, "btnOxySelect");
    auto* Stack = Find<TSpeedButton>(&F, "btnStack");
    auto* Trend = Find<TSpeedButton>(&F, "btnTrend");
    EXPECT_EQ(TV->ToolType(), ttClose);
    EXPECT_EQ(Oxy->ToolType(), ttMaximize);
    EXPECT_EQ(Oxy->Tag(), parOxygen);
    // No entry is selected at start, so the first click runs in full.
    for (int Id = 0; Id < ParameterCount; ++Id)
        EXPECT_FALSE(Probe(F).FullTestInfo(Id).Selected());
    EXPECT_EQ(Probe(F).SelectedParam(), parTidalVolume2);

    F.Measurements().NewWaveformSample(Sample(1, 40));
    Oxy->Click();
    EXPECT_EQ(Probe(F).SelectedParam(), parOxygen);
    EXPECT_TRUE(Probe(F).FullTestInfo(parOxygen).Selected());
    EXPECT_EQ(Oxy->ToolType(), ttClose);
    EXPECT_EQ(TV->ToolType(), ttMaximize);
    EXPECT_FALSE(Stack->Enabled());
    EXPECT_FALSE(Trend->Enabled());
    for (const char* L : {"lblStackLabel", "lblStacked", "lblNStacked"})
        EXPECT_FALSE(Find<TLabel>(&F, L)->Visible()) << L;
    EXPECT_EQ(Text(F, "lblFullDetailTitle"), Probe(F).ParamStats(parOxygen).LongName() + ":");
    EXPECT_EQ(Text(F, "lblFullDetailCurrent").find("40"), 0u);

    // Again: nothing changes (the detail panel is not even refreshed).
    Find<TLabel>(&F, "lblFullDetailTitle")->SetCaption("untouched");
    Oxy->Click();
    EXPECT_EQ(Text(F, "lblFullDetailTitle"), "untouched");
    EXPECT_EQ(Oxy->ToolType(), ttClose);
    EXPECT_EQ(Probe(F).SelectedParam(), parOxygen);

    TV->Click();
    EXPECT_EQ(TV->ToolType(), ttClose);
    EXPECT_EQ(Oxy->ToolType(), ttMaximize);
    EXPECT_FALSE(Probe(F).FullTestInfo(parOxygen).Selected());
    EXPECT_TRUE(Stack->Enabled());
    EXPECT_TRUE(Trend->Enabled());
    ProcessFor(20);  // the actions' idle update leaves the buttons as they are
    EXPECT_TRUE(Stack->Enabled());
    for (const char* L : {"lblStackLabel", "lblStacked", "lblNStacked"})
        EXPECT_TRUE(Find<TLabel>(&F, L)->Visible()) << L;

    Find<TAction>(&F, "actnClearSelections")->Execute();
    EXPECT_EQ(TV->ToolType(), ttMaximize);
    EXPECT_FALSE(Probe(F).FullTestInfo(parTidalVolume2).Selected());
}

// The stacked test: the dialog proposes the current length, its Default
// button gives 5, Cancel changes nothing; a length of 3 shows (3) and the
// stacked value waits for two more records after the change.
TEST(FullTest, StackedTestSumsTheChosenNumberOfBreaths)
{
    MainRig R;
    WorkbenchDialogs D;
    R.Build();
    TMainForm& F = *R.Form;
    ShowFullTestPage(F);
    for (float V : {400.0f, 410.0f})
        F.Measurements().NewParameters(ParameterRecord({{parTidalVolume2, V}}));
    const int32_t Before = Probe(F).BreathsToStack();

    std::string Proposed;
    {
        DialogAnswers A;
        A.Forms(mrCancel, [&](TComponent* D) {
                auto* E = Find<TIcNumSpin>(D, "eStackTest");
                Proposed = E->Text();
                Find<TButton>(D, "btnDefault")->Click();
                EXPECT_EQ(E->ValueAsInt(), 5);
            });
        Find<TAction>(&F, "actnStackedTest")->Execute();
        EXPECT_EQ(A.Count(TDialogKind::ModalForm), 1);
    }
    EXPECT_EQ(Proposed, std::to_string(Before));
    EXPECT_EQ(Probe(F).BreathsToStack(), Before);

    {
        DialogAnswers A;
        A.Forms(mrOk, [](TComponent* D) { Find<TIcNumSpin>(D, "eStackTest")->SetText("3"); });
        Find<TAction>(&F, "actnStackedTest")->Execute();
    }
    EXPECT_EQ(Probe(F).BreathsToStack(), 3);
    for (int Id = 0; Id < ParameterCount; ++Id)
        EXPECT_EQ(Probe(F).ParamStats(Id).StackSize(), 3) << Id;
    EXPECT_EQ(Text(F, "lblNStacked"), "(3)");
    EXPECT_EQ(Text(F, "lblStacked"), "-----");
    F.Measurements().NewParameters(ParameterRecord({{parTidalVolume2, 420}}));
    EXPECT_EQ(Text(F, "lblStacked"), "-----");
    F.Measurements().NewParameters(ParameterRecord({{parTidalVolume2, 430}}));
    EXPECT_EQ(Text(F, "lblStacked"), "1260.0");

    // Beyond the limits the entry is refused as typed with a message, and
    // the dialog stays open: the stack stays as it was (here cancelled
    // then), never set to a limit nobody typed.
    for (const char* Typed : {"40", "0", "1000"}) {
        DialogAnswers A;
        A.Messages(mrOk);
        A.Forms([&A, Typed](TComponent* D) {
            if (A.Count(TDialogKind::ModalForm) > 0)
                return static_cast<int>(mrCancel);
            Find<TIcNumSpin>(D, "eStackTest")->SetText(Typed);
            return static_cast<int>(mrOk);
        });
        Find<TAction>(&F, "actnStackedTest")->Execute();
        EXPECT_EQ(Probe(F).BreathsToStack(), 3) << Typed;
        EXPECT_EQ(A.Count(TDialogKind::ModalForm), 2) << Typed;
        EXPECT_EQ(A.MessageTexts(), std::vector<std::string>{IcLimitRefusal(Typed, "from 1 to 25")}) << Typed;
    }
}

// Resetting every live display: statistics, monitor plots with their
// labels, the Full Test page and both loops.
TEST(FullTest, ResetEverythingClearsEveryLiveDisplay)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    ShowFullTestPage(F);
    for (int i = 1; i <= 20; ++i)
        F.Measurements().NewWaveformSample(Sample(i));
    F.Measurements().NewParameters(ParameterRecord({{parTidalVolume2, 500}}));
    ASSERT_GT(Find<TFastLineSeries>(&F, "seriesMonitor1_1")->Count(), 0);
    ASSERT_GT(Find<TFastLineSeries>(&F, "seriesLoop1_1")->Count(), 0);

    Find<TAction>(&F, "actnResetEveryting")->Execute();
    for (int p = 0; p < 3; ++p) {
        const std::string N = std::to_string(p + 1);
        EXPECT_EQ(Find<TFastLineSeries>(&F, "seriesMonitor" + N + "_1")->Count(), 0) << p;
        EXPECT_EQ(Find<TFastLineSeries>(&F, "seriesMonitor" + N + "_2")->Count(), 0) << p;
        EXPECT_EQ(Probe(F).MonitorPlot(p).SweepPos(), 0) << p;
        for (const char* L : {"lblCurrMonitor", "lblAvgMonitor", "lblMaxMonitor", "lblMinMonitor"})
            EXPECT_EQ(Text(F, L + N), "-----") << L << N;
    }
    EXPECT_EQ(Find<TFastLineSeries>(&F, "seriesLoop1_1")->Count(), 0);
    EXPECT_EQ(Find<TFastLineSeries>(&F, "seriesLoop2_1")->Count(), 0);
    EXPECT_EQ(Text(F, "lblTV"), "----- mL");
    EXPECT_EQ(Text(F, "lblOxy").substr(0, 5), "-----");
}

// With the simulator: every value label is filled from the analyzer's
// samples and records; a picture of the page.
TEST(FullTest, PageFilledByTheAnalyzer)
{
    MainRig R;
    {
        auto L = R.Sim.Lock();
        R.Sim.Device().ParameterPeriodMs = 300;
    }
    R.StartSim();
    R.ConnectAtOwnRate();
    TMainForm& F = *R.Form;
    F.SetBounds(10, 10, 900, 600);
    F.Show();
    // Already connected: no second handshake.
    Find<TTimer>(&F, "tmrStartHandshake")->SetEnabled(false);
    Find<TPageControl>(&F, "PageControl")->SetActivePage(Find<TTabSheet>(&F, "tsFullTest"));
    ASSERT_TRUE(ProcessUntil([&] { return Text(F, "lblTV").substr(0, 5) != "-----"; }, 15000));
    ProcessFor(100);
    for (const char* L : {"lblTV", "lblMV", "lblPIP", "lblRR", "lblOxy", "lblTemp"})
        EXPECT_NE(Text(F, L).substr(0, 5), "-----") << L;
    EXPECT_GT(SaveFormPicture(F, "workbench-full-test-page.png"), 1000u);
}
