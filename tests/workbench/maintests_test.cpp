// The leak and trend tests in the main window: started from their dialogs,
// fed through NewWaveformSample and NewParameters on the test clocks, their
// side-bar pages and the leak plot; end to end against the simulator
// streaming a pressure decay and tidal volumes.
#include "tests/workbench/MainRig.h"

#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/LookOut.h"
#include "platform/testing/KeyStrokes.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"
#include "platform/application/Timer.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/StringLines.h"
#include "tests/workbench/DialogRig.h"
#include "tests/workbench/TestClocks.h"
#include "tools/analyzer-sim/SimScripts.h"
#include "widgets/IcNumEdit.h"
#include "workbench/LeakTestDialog.h"
#include "workbench/TrendTestSettings.h"
#include "tests/support/Artifacts.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>

namespace {

std::string Text(TMainForm& F, const std::string& Name)
{
    TLabel* L = Find<TLabel>(&F, Name);
    return L ? L->Caption() : "<none>";
}

void LowPressure(TMainForm& F, float Value)
{
    // Static, so the counter keeps rising across every test in the run; each sample gets a
    // strictly larger counter than any before it, even after the form is rebuilt. Airway pressure
    // is held at 5 and every other field keeps its default.
    static int32_t Counter = 0;
    TWaveformSample S;
    S.LowPressure = Value;
    S.AirwayPressure = 5;
    S.SampleCounter = ++Counter;
    F.Measurements().NewWaveformSample(S);
}

TParameterStruct TidalVolume(float Value)
{
    // Only the tidal volume slot is set; SlotOf maps the parameter id to its slot in the record.
    TParameterStruct P;
    P.SetSlot(TParameterStruct::SlotOf(parTidalVolume2), Value);
    return P;
}

// Runs "Start Leak Test" answering its dialog.
void StartLeakTest(TMainForm& F, int UnitRow, double Compliance, const std::string& Time)
{
    // The answers are registered before Execute, which opens the leak test dialog; the form answer
    // picks the unit row, compliance and time and closes with OK, and any message box that follows
    // is answered OK too.
    DialogAnswers Answers;
    Answers.Forms(mrOk, [&](TObject* Form) {
            auto* D = dynamic_cast<TComponent*>(Form);
            Pick(Find<TComboBox>(D, "cbLeakPressureUnits"), UnitRow);
            Find<TIcNumSpin>(D, "eLeakCompliance")->SetValue(Compliance);
            Find<TMaskEdit>(D, "eLeakTestTime")->SetText(Time);
        }).Messages(mrOk);
    Find<TAction>(&F, "actnLeakTest")->Execute();
}

std::vector<std::string> LinesOf(const TTestReportSource& Source)
{
    TStringList L;
    // The report source writes into a string list; the global overload then splits it into lines.
    Source.AddReportLines(&L, false);
    // Qualified with :: so the overload taking the string list is called, not this one.
    return ::LinesOf(L);
}

// Connected at the analyzer's own rate (no slow probes), shown at 900 x 600.
void ConnectAndShow(MainRig& R)
{
    // The simulator runs before the form connects to it.
    R.StartSim();
    R.ConnectAtOwnRate();
    R.Form->SetBounds(10, 10, 900, 600);
    R.Form->Show();
    // Already connected: no second handshake.
    Find<TTimer>(R.Form.get(), "tmrStartHandshake")->SetEnabled(false);
}

void SaveForm(TMainForm& F, const std::string& File)
{
    // Messages are processed for 150 ms so the form has repainted before it is captured; more than
    // 1000 from the save shows that a picture was written.
    ProcessFor(150);
    EXPECT_GT(SaveFormPicture(F, File), 1000u);
}

}  // namespace

TEST(MainLeakTest, StartFollowAndEnd)
{
    MonotonicClock Clock;
    TestDialogs Dialogs;
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    // The leak test's actions and controls start disabled and its readings show dashes until a
    // test runs.
    auto* Sig = Find<TAction>(&F, "actnSigLeakTest");
    auto* End = Find<TAction>(&F, "actnEndLeakTest");
    auto* Print = Find<TAction>(&F, "actnPrintLeakTest");
    auto* Page = Find<TLookOutPage>(&F, "lopLeakTest");
    auto* BtnEnd = Find<TButton>(&F, "btnEndLeakTest");
    EXPECT_FALSE(Page->Enabled());
    EXPECT_FALSE(Sig->Enabled());
    EXPECT_FALSE(Print->Enabled());
    EXPECT_EQ(BtnEnd->Caption(), "Start Leak Test");
    EXPECT_EQ(Find<TButton>(&F, "btnShowHideLeakPlot")->Caption(), "Show Leak Plot");
    for (const char* L : {"lblLeakCurrentPressure", "lblLeakStartPressure", "lblLeakRate", "lblLeakVolumeLost"})
        EXPECT_EQ(Text(F, L), "-----") << L;

    // A low pressure of 40 arrives before the test starts; it is the value the test starts from.
    LowPressure(F, 40);
    // Unit row 1 shows mmHg (the title and units label below), with compliance 1.5 and a test time
    // of 20 s.
    StartLeakTest(F, 1, 1.5, "0:00:20");
    EXPECT_TRUE(Probe(F).LeakTest().IsRunning());
    EXPECT_EQ(Probe(F).LeakTest().Source(), &F.SignalStats(sigLowPressure));
    // The page, the side bar and the plot in the third row.
    EXPECT_TRUE(Page->Enabled());
    EXPECT_TRUE(Find<TPanel>(&F, "pnlSideBar")->Visible());
    EXPECT_TRUE(Find<TAction>(&F, "actnFileControls")->Checked());
    EXPECT_EQ(Find<TLookOutBar>(&F, "LookOutBar")->ActivePage(), Page);
    EXPECT_TRUE(Probe(F).LeakPlotShown());
    EXPECT_TRUE(Find<TPanel>(&F, "pnlSigPlots4")->Visible());
    EXPECT_FALSE(Find<TPanel>(&F, "pnlSigPlots3")->Visible());
    EXPECT_EQ(Find<TButton>(&F, "btnShowHideLeakPlot")->Caption(), "Hide Leak Plot");
    EXPECT_EQ(BtnEnd->Caption(), "End Leak Test");
    EXPECT_TRUE(End->Enabled());
    EXPECT_TRUE(Print->Enabled());
    EXPECT_EQ(Text(F, "lblTitleLeakTest"), "Leak Test (Low Pressure)");
    EXPECT_EQ(Text(F, "lblUnits2LeakTest"), "mmHg");

    // Nineteen samples a second apart: the elapsed time reaches 19 s, one short of the test time,
    // so the test still runs and the label reads Current Pressure.
    for (int i = 1; i < 20; ++i) {
        Clock.Advance(1000);
        LowPressure(F, 40);
    }
    EXPECT_EQ(Text(F, "lblFinalLeakLabel"), "Current Pressure:");
    // 40 cmH2O is 29.4 mmHg at about 1.36 cmH2O per mmHg.
    EXPECT_EQ(Text(F, "lblLeakStartPressure"), "29.4 mmHg");
    EXPECT_EQ(Text(F, "lblLeakElapsedTime"), "00:00:19");
    // The twentieth second reaches the test time, so this sample ends the test at 34 cmH2O, shown
    // as 25.0 mmHg.
    Clock.Advance(1000);
    LowPressure(F, 34);
    EXPECT_FALSE(Probe(F).LeakTest().IsRunning());
    EXPECT_EQ(Text(F, "lblFinalLeakLabel"), "Final Pressure:");
    EXPECT_EQ(Text(F, "lblLeakCurrentPressure"), "25.0 mmHg");
    // The rate: (29.4 - 25.0) mmHg over 20 s = 0.22 mmHg/sec.
    EXPECT_EQ(Text(F, "lblLeakRate"), "0.22 mmHg/sec");
    EXPECT_EQ(Text(F, "lblLeakCompliance"), "1.5 ml/cmH2O");
    // Volume lost: compliance 1.5 ml/cmH2O times the drop of 40 - 34 = 6 cmH2O = 9.0 mL.
    EXPECT_EQ(Text(F, "lblLeakVolumeLost"), "9.0 mL");
    EXPECT_FALSE(End->Enabled());
    EXPECT_EQ(Probe(F).LeakTest().Series()->ParentChart(), Find<TChart>(&F, "chartLeakTest"));
    // A point per sample; the one that ended the test is not plotted.
    EXPECT_EQ(Probe(F).LeakTest().Series()->Count(), 19);

    const TReportSource& Source = Probe(F).ReportSource();
    EXPECT_EQ(LinesOf(*Source.LeakTestSource())[2], "Final Pressure:   25.0 mmHg");
    EXPECT_EQ(LinesOf(*Source.LeakTestSource())[5], "Test Time:        00:00:20");

    // A second test ended by hand after 5 s: the time actually run.
    StartLeakTest(F, 0, 2, "0:10:00");
    EXPECT_TRUE(End->Enabled());
    for (int i = 0; i < 5; ++i) {
        Clock.Advance(1000);
        LowPressure(F, 33);
    }
    // Ending by hand stops the test, restores the Start caption and records the 5 s actually run
    // rather than the time set.
    Find<TAction>(&F, "actnEndLeakTest")->Execute();
    EXPECT_FALSE(Probe(F).LeakTest().IsRunning());
    EXPECT_FALSE(End->Enabled());
    EXPECT_EQ(BtnEnd->Caption(), "Start Leak Test");
    EXPECT_EQ(Text(F, "lblFinalLeakLabel"), "Final Pressure:");
    EXPECT_EQ(Text(F, "lblLeakElapsedTime"), "00:00:05");
    EXPECT_EQ(LinesOf(*Source.LeakTestSource())[5], "Test Time:        00:00:05");
    EXPECT_EQ(LinesOf(*Source.LeakTestSource())[0], "Leak Test on Low Pressure (cmH2O)");
}

TEST(MainLeakTest, ShowHidePlotEndsAMaximizedView)
{
    MonotonicClock Clock;
    TestDialogs Dialogs;
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    F.SetBounds(10, 10, 900, 600);
    // A sample first, so the test has a pressure to start from.
    LowPressure(F, 30);
    StartLeakTest(F, 0, 1, "0:01:00");
    auto* Sig = Find<TAction>(&F, "actnSigLeakTest");
    auto* Button = Find<TButton>(&F, "btnShowHideLeakPlot");
    ASSERT_TRUE(Probe(F).LeakPlotShown());

    // Toggling the leak plot off gives its row back to the third plot panel.
    Sig->Execute();
    EXPECT_FALSE(Probe(F).LeakPlotShown());
    EXPECT_EQ(Button->Caption(), "Show Leak Plot");
    EXPECT_TRUE(Find<TPanel>(&F, "pnlSigPlots3")->Visible());
    EXPECT_FALSE(Find<TPanel>(&F, "pnlSigPlots4")->Visible());

    // Maximizing a plot, then toggling the leak plot, ends the maximized view and shows the first
    // row again along with the leak plot.
    Find<TButton>(&F, "btnMonitor2Max")->Click();
    ASSERT_TRUE(Probe(F).PlotMaximized());
    Sig->Execute();
    EXPECT_FALSE(Probe(F).PlotMaximized());
    EXPECT_TRUE(Probe(F).LeakPlotShown());
    EXPECT_EQ(Button->Caption(), "Hide Leak Plot");
    EXPECT_TRUE(Find<TPanel>(&F, "pnlSigPlots1")->Visible());
    EXPECT_TRUE(Find<TPanel>(&F, "pnlSigPlots4")->Visible());
    EXPECT_FALSE(Find<TPanel>(&F, "pnlSigPlots3")->Visible());

    // The popup of an airway pressure plot names its channel.
    Find<TAction>(&F, "actnLeakTest")->SetTag(sigAirwayPressure);
    DialogAnswers Answers;
    Answers.Forms(mrOk, [](TObject*) {}).Messages(mrOk);
    Find<TAction>(&F, "actnLeakTest")->Execute();
    EXPECT_EQ(Probe(F).LeakTest().Source(), &F.SignalStats(sigAirwayPressure));
    EXPECT_EQ(Text(F, "lblTitleLeakTest"), "Leak Test (Airway Pressure)");
}

TEST(MainLeakTest, ABadTestTimeStartsNothing)
{
    TestDialogs Dialogs;
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    LowPressure(F, 30);
    DialogAnswers Answers;
    Answers.Forms(mrOk, [](TObject* Form) {
            // 24 hours is out of range for a time of day, so the dialog's time cannot be encoded.
            Find<TMaskEdit>(dynamic_cast<TComponent*>(Form), "eLeakTestTime")->SetText("24:00:00");
        }).Messages(mrOk);
    Find<TAction>(&F, "actnLeakTest")->Execute();
    ASSERT_EQ(Answers.MessageTexts().size(), 1u);
    // rfind at position 0 checks that the message starts with this text.
    EXPECT_EQ(Answers.MessageTexts()[0].rfind("Invalid argument to time encode", 0), 0u);
    // A refused time leaves everything as before the dialog: no test, page disabled, plot and side
    // bar hidden.
    EXPECT_FALSE(Probe(F).LeakTest().IsRunning());
    EXPECT_FALSE(Find<TLookOutPage>(&F, "lopLeakTest")->Enabled());
    EXPECT_FALSE(Probe(F).LeakPlotShown());
    EXPECT_FALSE(Find<TPanel>(&F, "pnlSideBar")->Visible());
}

TEST(MainTrendTest, StartCountAndEnd)
{
    MonotonicClock Clock;
    TestDialogs Dialogs;
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    auto* Page = Find<TLookOutPage>(&F, "lopTrendTest");
    EXPECT_FALSE(Page->Enabled());
    // A live tidal volume before the dialog opens; the dialog preselects it and proposes limits
    // from it.
    F.Measurements().NewParameters(TidalVolume(500));

    // While the dialog is open, records keep arriving: the proposed limits
    // follow the live value until one is edited.
    std::string Follow, Kept, Preselected;
    {
        DialogAnswers Answers;
        Answers.Forms(mrOk, [&](TObject* Form) {
                auto* D = dynamic_cast<TComponent*>(Form);
                Preselected = Find<TComboBox>(D, "cbTrendParam")->Text();
                // The proposed limits are the live value ±5 %: 600 gives 570.0 .. 630.0.
                F.Measurements().NewParameters(TidalVolume(600));
                Follow = Find<TIcNumSpin>(D, "eMin")->Text() + " " + Find<TIcNumSpin>(D, "eMax")->Text();
                // Once the maximum is edited it stays at 650 while the minimum still follows 500
                // to 475.0.
                Find<TIcNumSpin>(D, "eMax")->SetValue(650);
                F.Measurements().NewParameters(TidalVolume(500));
                Kept = Find<TIcNumSpin>(D, "eMin")->Text() + " " + Find<TIcNumSpin>(D, "eMax")->Text();
                // The maximum given at OK is 525, so the test runs on 475 .. 525.
                Find<TIcNumSpin>(D, "eMax")->SetValue(525);
            }).Messages(mrOk);
        Find<TAction>(&F, "actnTrendTest")->Execute();
    }
    EXPECT_EQ(Preselected, "Tidal Volume");
    EXPECT_EQ(Follow, "570.0 630.0");
    EXPECT_EQ(Kept, "475.0 650.0");
    ASSERT_TRUE(Probe(F).TrendTest().IsRunning());
    EXPECT_EQ(Probe(F).TrendTest().ParamId(), parTidalVolume2);
    EXPECT_FLOAT_EQ(Probe(F).TrendTest().MinLimit(), 475);
    EXPECT_FLOAT_EQ(Probe(F).TrendTest().MaxLimit(), 525);
    EXPECT_TRUE(Page->Enabled());
    EXPECT_TRUE(Find<TPanel>(&F, "pnlSideBar")->Visible());
    EXPECT_EQ(Find<TLookOutBar>(&F, "LookOutBar")->ActivePage(), Page);
    EXPECT_EQ(Find<TNotebook>(&F, "nbkTrendTest")->ActivePage(), "Testing");

    // Six records, each counted as a test: 500 and 525 pass (the bounds are inclusive), while
    // 525.1 above, the absent value and 474.9 below are the three incidents.
    for (float V : {500.0f, 525.0f, 525.1f, NoValue, 474.9f, 490.0f})
        F.Measurements().NewParameters(TidalVolume(V));
    EXPECT_EQ(Text(F, "lblTrendParameter"), "TV");
    EXPECT_EQ(Text(F, "lblTrendInitialValue"), "500.0");
    EXPECT_EQ(Text(F, "lblTrendCurrentValue"), "490.0");
    EXPECT_EQ(Text(F, "lblTrendMinLimit"), "475.0");
    EXPECT_EQ(Text(F, "lblTrendMaxLimit"), "525.0");
    // (490 - 500) / 500 = -2.0 %, from the initial value to the current one.
    EXPECT_EQ(Text(F, "lblTrendPercentDifference"), "-2.0 %");
    EXPECT_EQ(Text(F, "lblTrendTestNumber"), "6");
    EXPECT_EQ(Text(F, "lblTrendIncidentNumber"), "3");

    // The running time every 250 ms.
    Clock.Advance(83'000);
    Find<TTimer>(&F, "tmrTrendTest")->OnTimer(nullptr);
    EXPECT_EQ(Text(F, "lblTrendRunningTime"), "00:01:23");

    Find<TAction>(&F, "actnEndTrendTest")->Execute();
    EXPECT_FALSE(Probe(F).TrendTest().IsRunning());
    EXPECT_EQ(Find<TNotebook>(&F, "nbkTrendTest")->ActivePage(), "Results");
    EXPECT_EQ(Text(F, "lblTrendReportParameter"), "TV");
    EXPECT_EQ(Text(F, "lblTrendElapsedTime"), "00:01:23");
    EXPECT_EQ(Text(F, "lblTrendReportInitialValue"), "500.0");
    EXPECT_EQ(Text(F, "lblTrendReportMinLimit"), "475.0");
    EXPECT_EQ(Text(F, "lblTrendReportMaxLimit"), "525.0");
    EXPECT_EQ(Text(F, "lblTrendReportTestNumber"), "6");
    EXPECT_EQ(Text(F, "lblTrendReportIncidentNumber"), "3");
    // Stopped: the timer leaves the running time alone; records no longer
    // count.
    Clock.Advance(5000);
    Find<TTimer>(&F, "tmrTrendTest")->OnTimer(nullptr);
    EXPECT_EQ(Text(F, "lblTrendRunningTime"), "00:01:23");
    F.Measurements().NewParameters(TidalVolume(100));
    // Records after the end do not count: the test count stays 6.
    EXPECT_EQ(Probe(F).TrendTest().TestCount(), 6);

    const TReportSource& Source = Probe(F).ReportSource();
    const auto Lines = LinesOf(*Source.TrendTestSource());
    ASSERT_GE(Lines.size(), 3u);
    EXPECT_EQ(Lines[0], "Trend Test on Tidal Volume");
    // The report gives the maximum first, then the minimum.
    EXPECT_EQ(Lines[1], "Values accepted between 525.0 and 475.0");
    EXPECT_EQ(Lines[2], "3 incidents in 6 tests");
    // Seven lines plus 14 for each of the three incidents.
    EXPECT_EQ(Lines.size(), 7u + 3 * 14);
}

// The minimum typed key by key while breath records arrive: it stays as
// typed, the caret in it, while the maximum follows the stream; a maximum
// spun by its button stays too. OK with the minimum above the maximum is
// refused with a message and starts nothing; once the band holds, the test
// runs on the limits the user gave.
TEST(MainTrendTest, ATypedOrSpunLimitStaysAndAnEmptyBandStartsNothing)
{
    TestDialogs Dialogs;
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    F.Measurements().NewParameters(TidalVolume(520));

    struct {
        std::vector<std::string> MinTyping;
        std::string MaxFollowing;
        bool Focused = false;
        int Caret = 0;
        bool RunningAtRefusal = true;
        std::string MinAtRefusal, MarkedAtRefusal, MaxSpun, MaxTyped;
    } Seen;
    DialogAnswers Answers;
    Answers.Messages(mrOk);
    // The form answer runs once per showing of the dialog; the round tells the first showing from
    // the one that follows the refusal.
    int Round = 0;
    Answers.Forms([&](TComponent* D) {
        Application->ProcessMessages();   // the dialog comes up
        auto* Min = Find<TIcNumSpin>(D, "eMin");
        auto* Max = Find<TIcNumSpin>(D, "eMax");
        // First round: the minimum is selected and typed over one key at a time, a record arriving
        // after each key.
        if (Round++ == 0) {
            Min->SetFocus();
            Min->SelectAll();
            const float Stream[] = {510, 500, 500};
            for (size_t i = 0; i < 3; ++i) {
                // The i-th character of "600", so the keys are 6, 0, 0 while the stream brings
                // 510, 500, 500.
                TypeKeys(Min, std::string(1, "600"[i]));
                F.Measurements().NewParameters(TidalVolume(Stream[i]));
                Seen.MinTyping.push_back(Min->Text());
            }
            // The maximum still follows the stream: 500 + 5 % = 525.0.
            Seen.MaxFollowing = Max->Text();
            Seen.Focused = Min->Focused();
            Seen.Caret = Min->SelStart();
            // OK with 600 above 525: refused with a message, and the dialog comes up again.
            return mrOk;   // 600 above 525
        }
        // Second round: no test yet, and the refused minimum is shown formatted and selected.
        Seen.RunningAtRefusal = Probe(F).TrendTest().IsRunning();
        Seen.MinAtRefusal = Min->Text();
        Seen.MarkedAtRefusal = Min->Focused() ? Min->SelText() : "<not focused>";
        // One click of the up button spins 525 to 526; the record of 480 that follows leaves it as
        // spun.
        Max->Button()->UpButton()->Click();
        F.Measurements().NewParameters(TidalVolume(480));
        Seen.MaxSpun = Max->Text();
        Max->SetFocus();
        Max->SelectAll();
        // The maximum typed as 700 key by key stays as typed while records of 470 arrive.
        for (char C : std::string("700")) {
            TypeKeys(Max, std::string(1, C));
            F.Measurements().NewParameters(TidalVolume(470));
        }
        Seen.MaxTyped = Max->Text();
        return mrOk;
    });
    Find<TAction>(&F, "actnTrendTest")->Execute();

    EXPECT_EQ(Seen.MinTyping, (std::vector<std::string>{"6", "60", "600"}));
    EXPECT_EQ(Seen.MaxFollowing, "525.0");
    EXPECT_TRUE(Seen.Focused);
    EXPECT_EQ(Seen.Caret, 3);
    // Exactly two rounds: the refusal reopened the dialog once and the second OK closed it.
    EXPECT_EQ(Round, 2) << "the empty band closed the dialog";
    EXPECT_FALSE(Seen.RunningAtRefusal);
    EXPECT_EQ(Seen.MinAtRefusal, "600.0");
    EXPECT_EQ(Seen.MarkedAtRefusal, "600.0");
    EXPECT_EQ(Answers.MessageTexts(),
              std::vector<std::string>{"The minimum, 600.0, is above the maximum, 525.0: no value could pass the "
                                       "test.\nSet a minimum at or below the maximum."});
    EXPECT_EQ(Seen.MaxSpun, "526.0");
    EXPECT_EQ(Seen.MaxTyped, "700");
    ASSERT_TRUE(Probe(F).TrendTest().IsRunning());
    EXPECT_FLOAT_EQ(Probe(F).TrendTest().MinLimit(), 600);
    EXPECT_FLOAT_EQ(Probe(F).TrendTest().MaxLimit(), 700);
    const auto Lines = LinesOf(*Probe(F).ReportSource().TrendTestSource());
    ASSERT_GE(Lines.size(), 2u);
    EXPECT_EQ(Lines[1], "Values accepted between 700.0 and 600.0");
}

// Every incident keeps the barometric pressure the Full Test page shows: the
// breath record carries none (it comes with the waveform samples), and the
// trend report printed "Baro P -----" for each incident.
TEST(MainTrendTest, IncidentsKeepTheBarometricPressureOfTheSamples)
{
    TestDialogs Dialogs;
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    TWaveformSample S;
    // The barometric pressure comes only with the waveform sample; the breath records carry none.
    S.BaroPressure = 760;
    S.SampleCounter = 1;
    F.Measurements().NewWaveformSample(S);
    // 500 proposes limits of 475 .. 525, so both records that follow are incidents.
    F.Measurements().NewParameters(TidalVolume(500));
    {
        DialogAnswers Answers;
        Answers.Forms(mrOk).Messages(mrOk);
        Find<TAction>(&F, "actnTrendTest")->Execute();
    }
    for (float V : {600.0f, 700.0f})
        F.Measurements().NewParameters(TidalVolume(V));
    ASSERT_EQ(Probe(F).TrendTest().IncidentCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Probe(F).TrendTest().Incident(i).GetValue(parBaroPressure), 760) << i;
    const auto Lines = LinesOf(*Probe(F).ReportSource().TrendTestSource());
    // Two report lines, one per incident, show the barometric pressure.
    EXPECT_EQ(std::count_if(Lines.begin(), Lines.end(),
                            [](const std::string& L) { return std::regex_search(L, std::regex("Baro P +760 mmHg")); }),
              2);
}

// End to end: the simulator streams a pressure decay; a leak test of 2 s on
// the low pressure follows it on the real clock.
TEST(MainLeakTest, SimulatorPressureDecay)
{
    TestDialogs Dialogs;
    MainRig R;
    {
        // The device script is set under the simulator's lock, before the form connects.
        auto L = R.Sim.Lock();
        R.Sim.Device().Waveform = sim::PressureDecay(30, 20, 10);
    }
    ConnectAndShow(R);
    TMainForm& F = *R.Form;
    // Waits until samples have streamed for a while, so the low pressure has a value to start
    // from.
    ASSERT_TRUE(ProcessUntil([&] { return Probe(F).SampleTime() > 20; }, 10000));
    // Unit row 0, compliance 2, and a test of 2 s.
    StartLeakTest(F, 0, 2, "0:00:02");
    ASSERT_TRUE(Probe(F).LeakTest().IsRunning());
    const float Initial = Probe(F).LeakTest().InitialPressure();
    // The start lies within the decay, allowing a little slack at both ends.
    EXPECT_GT(Initial, 19.9f);
    EXPECT_LT(Initial, 30.1f);
    // The test ends by itself on the real clock.
    ASSERT_TRUE(ProcessUntil([&] { return !Probe(F).LeakTest().IsRunning(); }, 10000));
    const float Final = Probe(F).LeakTest().FinalPressure();
    // Falling all the while (the decay restarts at 30 after its end: a
    // restart within the test gives a negative loss, so look at its sign
    // only when it did not restart).
    EXPECT_NE(Final, NoValue);
    if (Final < Initial) {
        EXPECT_GT(Probe(F).LeakTest().LeakRate(), 0);
        // Volume lost is the pressure drop times the compliance of 2.
        EXPECT_NEAR(Probe(F).LeakTest().GetVolumeLost(), (Initial - Final) * 2, 0.01);
    }
    // Many points: a point per sample streamed during the 2 s.
    EXPECT_GT(Probe(F).LeakTest().Series()->Count(), 50);
    EXPECT_EQ(Text(F, "lblFinalLeakLabel"), "Final Pressure:");
    EXPECT_NE(Text(F, "lblLeakRate"), "-----");
    EXPECT_TRUE(Find<TPanel>(&F, "pnlSigPlots4")->Visible());
    SaveForm(F, "workbench-leak-test.png");
}

// End to end: tidal volumes from the simulator's parameter script.
TEST(MainTrendTest, SimulatorTidalVolumes)
{
    TestDialogs Dialogs;
    MainRig R;
    {
        auto L = R.Sim.Lock();
        // One record of 500, not repeated, one every 100 ms.
        R.Sim.Device().Parameters = sim::TidalVolumeRecords({500});
        R.Sim.Device().ParametersLoop = false;
        R.Sim.Device().ParameterPeriodMs = 100;
        // Breath records alone: on a loaded machine the records would
        // otherwise wait behind seconds of waveform frames.
        R.Sim.Device().WaveformPeriodMs = 0;
    }
    ConnectAndShow(R);
    TMainForm& F = *R.Form;
    // Waits until the 500 has arrived, so the dialog proposes limits from it.
    ASSERT_TRUE(ProcessUntil([&] { return F.LastParameters().GetValue(parTidalVolume2) == 500; }, 10000));
    {
        DialogAnswers Answers;
        Answers.Forms(mrOk).Messages(mrOk);
        Find<TAction>(&F, "actnTrendTest")->Execute();
    }
    ASSERT_TRUE(Probe(F).TrendTest().IsRunning());
    // The default limits are 500 ± 5 %.
    EXPECT_FLOAT_EQ(Probe(F).TrendTest().MinLimit(), 475);
    EXPECT_FLOAT_EQ(Probe(F).TrendTest().MaxLimit(), 525);
    {
        auto L = R.Sim.Lock();
        // The same six values as the stream fed by hand above, so the counts and the percent
        // difference come out the same.
        for (const auto& P : sim::TidalVolumeRecords({500, 525, 525.1, sim::kAbsent, 474.9, 490}))
            R.Sim.Device().Parameters.push_back(P);
    }
    // Waits until all six records have been counted.
    ASSERT_TRUE(ProcessUntil([&] { return Probe(F).TrendTest().TestCount() >= 6; }, 10000));
    EXPECT_EQ(Text(F, "lblTrendIncidentNumber"), "3");
    EXPECT_EQ(Text(F, "lblTrendPercentDifference"), "-2.0 %");
    Find<TAction>(&F, "actnEndTrendTest")->Execute();
    // The results page keeps the count once the test has ended.
    EXPECT_EQ(Text(F, "lblTrendReportIncidentNumber"), "3");
    SaveForm(F, "workbench-trend-results.png");
}
