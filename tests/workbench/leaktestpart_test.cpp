// The leak test page alone, without a main window: started from its dialog
// on the channel its action proposes, fed pressure samples through the
// live data on a held clock, ended by its test time or by hand, with a view
// that keeps what the page asks of the window.
#include "workbench/LeakTestPage.h"

#include "platform/controls/ActnList.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/LookOut.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/ScopeGuard.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/WaveformSamples.h"
#include "tests/workbench/PartHost.h"
#include "tests/workbench/TestClocks.h"
#include "widgets/IcNumEdit.h"
#include "workbench/LeakTestDialog.h"
#include "workbench/LiveData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct ViewLog : TLeakTestView, TLeakPlotSlot {
    int Shown = 0;
    int Printed = 0;
    int LaidOut = 0;
    bool Plot = false;
    void ShowLeakTestPage() override { ++Shown; }
    void PrintLeakReport() override { ++Printed; }
    void LayOutPlotPanels() override { ++LaidOut; }
    bool LeakPlotShown() const override { return Plot; }
    void SetLeakPlotShown(bool Value) override { Plot = Value; }
    std::string ShownDataFile() const override { return ""; }
};

struct PartRig : PartHost {
    MonotonicClock Clock{MonotonicClock::Held};
    ViewLog View;
    TLiveData LiveData;
    TLookOutPage* Page = new TLookOutPage(&Owner);
    TLeakTestPage Leak{View, View, LiveData};
    std::unique_ptr<TdlgStartLeakTest> Dlg = std::make_unique<TdlgStartLeakTest>(nullptr);
    // The program's dialog, if one was made, comes back afterwards.
    TValueRollback<TdlgStartLeakTest*> DlgBack{dlgStartLeakTest, Dlg.get()};
    int32_t Counter = 0;
    // The channel the dialog showed when it opened.
    std::string ShownChannel;

    PartRig()
    {
        Leak.CreateActions(Owner, *List);
        Leak.Create(Owner, *Page);
        LeakTest = Leak.Actions().actnLeakTest;
        SigLeakTest = Leak.Actions().actnSigLeakTest;
    }
    TAction* LeakTest = nullptr;
    TAction* SigLeakTest = nullptr;
    // Runs the start action, the dialog answered with Result after setting
    // the compliance and the test time.
    void Start(int Result, double Compliance, const std::string& Time)
    {
        DialogAnswers Answers;
        Answers.Forms(Result, [&](TObject* Form) {
                auto* F = dynamic_cast<TComponent*>(Form);
                ShownChannel = Find<TComboBox>(F, "cbLeakPressureChannel")->Text();
                Find<TIcNumSpin>(F, "eLeakCompliance")->SetValue(Compliance);
                Find<TMaskEdit>(F, "eLeakTestTime")->SetText(Time);
            }).Messages(mrOk);
        LeakTest->Execute();
    }
    // One waveform sample 20 ms after the last, as the window hands it on.
    void Sample(float AirwayPressure)
    {
        Clock.Advance(20);
        TWaveformSample S = WaveformSample(++Counter, 0, 0, 0);
        S.AirwayPressure = AirwayPressure;
        LiveData.NewWaveformSample(S);
        Leak.Test().AddSample();
        Action("actnUpdateLeakTest")->Execute();
    }
    std::string Text(const char* Label) { return Find<TLabel>(&Owner, Label)->Caption(); }
};

}  // namespace

// The start action proposes the channel its tag names; cancelled, nothing
// starts. A test on airway pressure falling 10 cmH2O in its 10 s with
// 2 mL/cmH2O shows the plot and the page, follows the samples and ends by
// itself with a leak of about 1 cmH2O/s and 20 mL lost; Print asks the
// view for the report; a test ended by hand gives the button back to the
// start.
TEST(LeakTestPart, RunsFromItsDialogToItsResults)
{
    PartRig R;
    EXPECT_FALSE(R.Page->Enabled());
    EXPECT_FALSE(R.SigLeakTest->Enabled());
    EXPECT_FALSE(R.Action("actnPrintLeakTest")->Enabled());
    R.LeakTest->SetTag(sigAirwayPressure);
    R.Sample(30);
    R.Start(mrCancel, 2, "0:00:10");
    EXPECT_EQ(R.ShownChannel, "Airway Pressure");
    EXPECT_FALSE(R.Page->Enabled());
    EXPECT_EQ(R.Leak.Test().Source(), nullptr);
    EXPECT_EQ(R.View.Shown, 0);

    R.Start(mrOk, 2, "0:00:10");
    ASSERT_TRUE(R.Leak.Test().IsRunning());
    EXPECT_EQ(R.Leak.Test().Source(), &R.LiveData.SignalStats(sigAirwayPressure));
    EXPECT_TRUE(R.Page->Enabled());
    EXPECT_EQ(R.View.Shown, 1);
    EXPECT_EQ(R.View.LaidOut, 1);
    EXPECT_TRUE(R.View.Plot);
    EXPECT_EQ(R.SigLeakTest->Caption(), "Hide Leak Plot");
    EXPECT_TRUE(R.Action("actnEndLeakTest")->Enabled());
    EXPECT_EQ(Find<TButton>(&R.Owner, "btnEndLeakTest")->Action(), R.Action("actnEndLeakTest"));

    // The plot switch hides and shows it.
    R.SigLeakTest->Execute();
    EXPECT_FALSE(R.View.Plot);
    EXPECT_EQ(R.SigLeakTest->Caption(), "Show Leak Plot");
    R.SigLeakTest->Execute();
    EXPECT_TRUE(R.View.Plot);

    R.Sample(29.98f);
    EXPECT_EQ(Find<TLabel>(&R.Owner, "lblFinalLeakLabel")->Caption(), "Current Pressure:");
    for (int i = 2; i <= 500; ++i)
        R.Sample(30 - 10 * i / 500.0f);
    ASSERT_FALSE(R.Leak.Test().IsRunning());
    EXPECT_NEAR(R.Leak.Test().GetLeakRate(), 1.0f, 0.05f);
    EXPECT_NEAR(R.Leak.Test().GetVolumeLost(), 20.0f, 1.0f);
    EXPECT_EQ(R.Text("lblLeakRate"), R.Leak.Test().LeakRateText(true));
    EXPECT_NE(R.Text("lblLeakRate").find("cmH2O/sec"), std::string::npos);
    EXPECT_EQ(R.Text("lblLeakVolumeLost"), R.Leak.Test().VolumeLostText(true));
    EXPECT_EQ(R.Text("lblLeakElapsedTime"), "00:00:10");
    EXPECT_EQ(Find<TLabel>(&R.Owner, "lblFinalLeakLabel")->Caption(), "Final Pressure:");
    EXPECT_FALSE(R.Action("actnEndLeakTest")->Enabled());

    ASSERT_TRUE(R.Action("actnPrintLeakTest")->Enabled());
    R.Action("actnPrintLeakTest")->Execute();
    EXPECT_EQ(R.View.Printed, 1);

    // A second test ended by hand: the results stand and the button starts
    // a test again.
    R.Start(mrOk, 2, "0:00:10");
    ASSERT_TRUE(R.Leak.Test().IsRunning());
    EXPECT_EQ(R.View.Shown, 2);
    R.Sample(25);
    R.Action("actnEndLeakTest")->Execute();
    EXPECT_FALSE(R.Leak.Test().IsRunning());
    EXPECT_FALSE(R.Action("actnEndLeakTest")->Enabled());
    EXPECT_EQ(Find<TLabel>(&R.Owner, "lblFinalLeakLabel")->Caption(), "Final Pressure:");
    EXPECT_EQ(Find<TButton>(&R.Owner, "btnEndLeakTest")->Action(), R.LeakTest);
    EXPECT_EQ(R.View.Shown, 3);
    EXPECT_TRUE(R.Action("actnPrintLeakTest")->Enabled());
}

// The test's actions are its own, in the list it was given: the start and
// the refresh enabled, the plot switch, the end and the print only once a
// test ran; the page's first button starts. The start proposes the channel
// last named (low pressure at first, and for any channel but the three
// pressures).
TEST(LeakTestPart, ItsActionsAreItsOwnAndProposeTheNamedChannel)
{
    PartRig R;
    const TLeakTestActions& Own = R.Leak.Actions();
    const struct {
        TAction* Action;
        const char* Name;
        bool Enabled;
    } Made[] = {{Own.actnLeakTest, "actnLeakTest", true},
                {Own.actnUpdateLeakTest, "actnUpdateLeakTest", true},
                {Own.actnSigLeakTest, "actnSigLeakTest", false},
                {Own.actnEndLeakTest, "actnEndLeakTest", false},
                {Own.actnPrintLeakTest, "actnPrintLeakTest", false}};
    for (const auto& M : Made) {
        ASSERT_EQ(R.Action(M.Name), M.Action) << M.Name;
        EXPECT_EQ(M.Action->ActionList(), R.List) << M.Name;
        EXPECT_EQ(M.Action->Enabled(), M.Enabled) << M.Name;
    }
    EXPECT_EQ(Own.actnLeakTest->Caption(), "Start Leak Test");
    EXPECT_EQ(Find<TButton>(&R.Owner, "btnEndLeakTest")->Action(), Own.actnLeakTest);
    EXPECT_EQ(Find<TButton>(&R.Owner, "btnShowHideLeakPlot")->Action(), Own.actnSigLeakTest);

    R.Start(mrCancel, 2, "0:00:10");
    EXPECT_EQ(R.ShownChannel, "Low Pressure");
    const struct {
        int Named;
        const char* Shown;
    } Cases[] = {{sigHighPressure, "High Pressure"},
                 {sigAirwayPressure, "Airway Pressure"},
                 {sigLowPressure, "Low Pressure"},
                 {sigFlow, "Low Pressure"}};
    for (const auto& C : Cases) {
        R.Leak.ProposeChannel(C.Named);
        R.Start(mrCancel, 2, "0:00:10");
        EXPECT_EQ(R.ShownChannel, C.Shown) << C.Named;
    }
    EXPECT_EQ(R.Leak.Test().Source(), nullptr);
}
