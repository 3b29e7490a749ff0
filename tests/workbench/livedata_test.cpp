// Samples, breath-parameter records, device identity and status reaching
// the main window: live from the simulator and through the callbacks.
#include "tests/workbench/MainRig.h"
#include "tests/support/Components.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"

#include <cmath>

namespace {

// Returns the text of status-bar panel I; the tests read panel 1 for the zero mode, 2 for the
// correction and 3 for the flow port.
std::string Panel(TMainForm& F, int I)
{
    return Find<TStatusBar>(&F, "StatusBar")->Panels()->Items(I)->Text();
}

}  // namespace

// The analyzer's stream reaches the statistics: every waveform value in its
// signal statistic (and four in the parameter statistics), every record's
// values in the parameter statistics and as the last record.
TEST(LiveData, StreamReachesTheStatistics)
{
    MainRig R;
    {
        // The lock is held only while the device fields are written; the block ends, releasing it,
        // before StartSim runs the simulator.
        auto L = R.Sim.Lock();
        sim::SimSample S;
        S.Flow = 12.5;
        S.Volume = 321;
        S.AirwayPressure = 7.5;
        S.Oxygen = 40;
        S.Temperature = 300;
        S.RelHumidity = 55;
        S.BaroPressure = 750;
        // A waveform of one sample, so each value the statistics show can be checked against the
        // single value set here.
        R.Sim.Device().Waveform = {S};
        R.Sim.Device().ParameterPeriodMs = 50;
        sim::SimParameters P;
        P.PIP = 23;
        P.Rate = 14;
        R.Sim.Device().Parameters = {P};
    }
    R.StartSim();
    R.ConnectAtOwnRate();
    TMainForm& F = *R.Form;
    // Waits up to 3000 for a parameter record and for a sample time past 5, so that several
    // samples have passed through the statistics before anything is checked.
    ASSERT_TRUE(ProcessUntil(
        [&] { return Probe(F).ParamStats(parPIP).Current() != NoValue && Probe(F).SampleTime() > 5; }, 3000));
    EXPECT_NEAR(F.SignalStats(sigFlow).Current(), 12.5, 0.05);
    EXPECT_NEAR(F.SignalStats(sigVolume).Current(), 321, 0.5);
    EXPECT_NEAR(F.SignalStats(sigAirwayPressure).Current(), 7.5, 0.05);
    EXPECT_NEAR(F.SignalStats(sigOxygen).Current(), 40, 0.1);
    EXPECT_NEAR(Probe(F).ParamStats(parOxygen).Current(), 40, 0.1);
    EXPECT_NEAR(Probe(F).ParamStats(parBaroPressure).Current(), 750, 0.5);
    EXPECT_NEAR(Probe(F).ParamStats(parTemperature).Current(), 300, 0.1);
    EXPECT_NEAR(Probe(F).ParamStats(parRelHumidity).Current(), 55, 0.1);
    // FormatMax(false) writes two decimals, so a maximum of 12.5 reads "12.50".
    EXPECT_EQ(F.SignalStats(sigFlow).FormatMax(false), "12.50");
    // Only the display unit's name is checked here, not a converted temperature value.
    EXPECT_EQ(F.SignalStats(sigTemperature).DisplayUnitName(), "deg C");
    EXPECT_NEAR(Probe(F).ParamStats(parPIP).Current(), 23, 0.05);
    EXPECT_NEAR(Probe(F).ParamStats(parRespiratoryRate).Current(), 14, 0.05);
    EXPECT_NEAR(F.LastParameters().GetValue(parPIP), 23, 0.05);
}

// A status frame from the analyzer sets the status fields, the checks of the
// menus and the status-bar texts.
TEST(LiveData, StatusFrameSetsChecksAndStatusBar)
{
    MainRig R;
    {
        auto L = R.Sim.Lock();
        sim::SimStatus& S = R.Sim.Device().Status;
        S.FlowPort = 0;
        S.ZeroMode = 1;
        S.Correction = 3;
        S.BreathDetect = 2;
        S.BreathThreshold = 1.5;
        S.AmbientTemp = 295;
    }
    R.StartSim();
    R.Build();
    // Sets the port speed before the status frame is sent, so the frame travels at 38400.
    ZebbSer->SetBaudIfOpen(38400);
    R.Sim.SendStatus();
    TMainForm& F = *R.Form;
    // The correction panel stays empty until the status frame has been handled, so a non-empty
    // panel 2 marks its arrival.
    ASSERT_TRUE(ProcessUntil([&] { return !Panel(F, 2).empty(); }, 2000));
    // ZeroMode 1 shows as manual zero, Correction 3 as "STPD21", and FlowPort 0 as "Low Flow".
    EXPECT_EQ(Panel(F, 1), "Manual Zero");
    EXPECT_EQ(Panel(F, 2), "STPD21");
    EXPECT_EQ(Panel(F, 3), "Low Flow");
    EXPECT_TRUE(Find<TAction>(&F, "actnZeroManual")->Checked());
    EXPECT_FALSE(Find<TAction>(&F, "actnZeroAuto")->Checked());
    EXPECT_TRUE(Find<TAction>(&F, "actnFlowPortLow")->Checked());
    EXPECT_TRUE(Find<TAction>(&F, "actnBDUniInsp")->Checked());
    EXPECT_TRUE(Find<TAction>(&F, "actnSerialModeNone")->Checked());
    EXPECT_EQ(Probe(F).BreathDetectMode(), 2);
    EXPECT_NEAR(Probe(F).BreathThreshold(), 1.5, 0.01);
    EXPECT_NEAR(Probe(F).AmbientTemp(), 295, 0.1);
}

// Device identity: the kind from the reply and the version, and the menus
// and actions each kind enables.
TEST(DeviceKind, IdentitySwitchesMenusAndActions)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    struct Case {
        int Kind;
        const char* Version;
        TDeviceKind Expected;
    };
    // Kind 1 below version 1.05.14 is the old firmware. "01.08.09" must still count as an
    // analyzer, although as plain text it sorts before "1.05.14". For kind 2 the version plays no
    // part, even when it is empty.
    const Case Cases[] = {{1, "1.05.13", dkAnalyzerOldFirmware},
                          {1, "1.05.14", dkAnalyzer},
                          {2, "1.05.14", dkHandheld},
                          {2, "", dkHandheld},
                          {1, "01.08.09", dkAnalyzer}};
    for (const Case& C : Cases) {
        // Every case reconfigures the same form, so each one also checks that the previous kind's
        // menus and actions are switched back.
        F.ConfigureForDevice(C.Kind, C.Version);
        SCOPED_TRACE(std::to_string(C.Kind) + " " + C.Version);
        EXPECT_EQ(F.DeviceKind(), C.Expected);
        EXPECT_EQ(F.DeviceVersion(), C.Version);
        // The old-firmware analyzer is neither kind here, so its case expects both the handheld
        // and the analyzer menus to be hidden.
        const bool Handheld = C.Expected == dkHandheld;
        const bool Analyzer = C.Expected == dkAnalyzer;
        EXPECT_EQ(Find<TMenuItem>(&F, "mnuZRMobile")->Visible(), Handheld);
        EXPECT_EQ(F.ActionWanted(Find<TAction>(&F, "actnDownloadFiles")), Handheld);
        EXPECT_EQ(F.ActionWanted(Find<TAction>(&F, "actnLoadFirmware")), Analyzer);
        EXPECT_EQ(Find<TMenuItem>(&F, "mnuFlowPort")->Visible(), Analyzer);
        EXPECT_EQ(Find<TMenuItem>(&F, "mnuZeroingMode")->Visible(), Analyzer);
        EXPECT_EQ(Find<TMenuItem>(&F, "mnuCalibVIDuri")->Visible(), Analyzer);
        for (TAction* A : ActionsNamed(&F, {"actnFlowPortHigh", "actnFlowPortLow", "actnZeroAuto", "actnZeroManual",
                                            "actnZeroFlow", "actnZeroHPress", "actnZeroLPress", "actnZeroVolume",
                                            "actnBDBiDi", "actnBDUniInsp", "actnBDUniExp", "actnBDNone"}))
            EXPECT_EQ(F.ActionWanted(A), Analyzer) << A->Name();
        // Not switched by the kind.
        EXPECT_TRUE(F.ActionWanted(Find<TAction>(&F, "actnZeroAll")));
    }
}

// The status setters at the edges of their codes.
TEST(DeviceStatus, SettersAtTheirEdges)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;

    // Serial mode 2 checks the parameters action.
    F.ShowSerialMode(2);
    EXPECT_TRUE(Find<TAction>(&F, "actnSerialModeParameters")->Checked());
    // Code 4 matches none of the four modes, so every serial-mode action ends up unchecked.
    F.ShowSerialMode(4);
    for (TAction* A : ActionsNamed(&F, {"actnSerialModeBoth", "actnSerialModeWaveform", "actnSerialModeParameters",
                                        "actnSerialModeNone"}))
        EXPECT_FALSE(A->Checked()) << A->Name();

    struct CorrectionCase {
        int Mode;
        const char* Text;
    };
    // Codes 0 to 3 each have their own text. The out-of-range 7 shows the same "STPD21" as 3.
    for (const CorrectionCase& C : {CorrectionCase{0, "ATP"}, {1, "STPD0"}, {2, "BTPS"}, {3, "STPD21"}, {7, "STPD21"}}) {
        F.SetCorrectionMode(C.Mode);
        EXPECT_EQ(Panel(F, 2), C.Text) << C.Mode;
    }

    struct PortCase {
        TDeviceKind Kind;
        int Port;
        const char* Text;
        bool High;
        bool Low;
    };
    // The same code means different ports by kind. For an analyzer, 2 is high and 0 is low. For a
    // handheld, 1 is high flow, 3 low pressure, 4 low flow and 2 no sensor. A handheld never
    // checks either flow-port action.
    const PortCase Ports[] = {{dkAnalyzer, 2, "High Flow", true, false},   {dkAnalyzer, 0, "Low Flow", false, true},
                              {dkHandheld, 1, "High Flow", false, false},  {dkHandheld, 3, "Low Press", false, false},
                              {dkHandheld, 4, "Low Flow", false, false},   {dkHandheld, 2, "No Sensor", false, false}};
    for (const PortCase& C : Ports) {
        // The kind is set before the port because the panel text and the action checks depend on
        // it.
        F.SetDeviceKind(static_cast<uint8_t>(C.Kind));
        F.ShowFlowPort(C.Port);
        SCOPED_TRACE(std::to_string(C.Kind) + "/" + std::to_string(C.Port));
        EXPECT_EQ(Panel(F, 3), C.Text);
        EXPECT_EQ(Find<TAction>(&F, "actnFlowPortHigh")->Checked(), C.High);
        EXPECT_EQ(Find<TAction>(&F, "actnFlowPortLow")->Checked(), C.Low);
        // The stored port is the raw code, whatever text it produced.
        EXPECT_EQ(Probe(F).FlowPort(), C.Port);
    }

    struct BreathCase {
        int Mode;
        const char* Checked;
        int Image;
    };
    // An unknown mode such as 9 falls back to bidirectional detection, with its check and image 8.
    const BreathCase Modes[] = {{0, "actnBDNone", 11},
                                {1, "actnBDBiDi", 8},
                                {2, "actnBDUniInsp", 9},
                                {3, "actnBDUniExp", 10},
                                {9, "actnBDBiDi", 8}};
    for (const BreathCase& C : Modes) {
        F.ShowBreathDetectMode(C.Mode);
        for (TAction* A : ActionsNamed(&F, {"actnBDBiDi", "actnBDNone", "actnBDUniInsp", "actnBDUniExp"}))
            EXPECT_EQ(A->Checked(), A->Name() == C.Checked) << C.Mode << " " << A->Name();
        EXPECT_EQ(Find<TToolButton>(&F, "btnBreathDetect")->ImageIndex(), C.Image) << C.Mode;
    }

    F.ShowZeroMode(0);
    EXPECT_EQ(Panel(F, 1), "Automatic Zero");
    EXPECT_TRUE(Find<TAction>(&F, "actnZeroAuto")->Checked());
    // Zero mode 5 shows as manual, just like 1; only 0 gives automatic zero.
    F.ShowZeroMode(5);
    EXPECT_EQ(Panel(F, 1), "Manual Zero");
    EXPECT_FALSE(Find<TAction>(&F, "actnZeroAuto")->Checked());
}

// Samples without values leave the statistics' extremes alone. (While the
// syringe calibration takes the stream, the window's statistics stand
// still: syringe_test.cpp, against the simulator.)
TEST(LiveData, AbsentValuesLeaveTheExtremesAlone)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    // These samples go straight into the form's measurements, without the simulator or the serial
    // link.
    TWaveformSample S;
    S.Flow = 30;
    S.SampleCounter = 7;
    F.Measurements().NewWaveformSample(S);
    // The second sample carries no flow value but does set the marker flag.
    S.Flow = NoValue;
    S.Flags[0] = 1;
    S.SampleCounter = 8;
    F.Measurements().NewWaveformSample(S);
    // The current flow becomes NoValue, while the maximum keeps the 30 seen in the first sample.
    EXPECT_EQ(F.SignalStats(sigFlow).Current(), NoValue);
    EXPECT_EQ(F.SignalStats(sigFlow).FormatMax(false), "30.00");
    // Sample time and marker still follow the latest sample, even though its flow value is absent.
    EXPECT_EQ(Probe(F).SampleTime(), 8);
    EXPECT_EQ(Probe(F).SampleMarker(), 1);
}
