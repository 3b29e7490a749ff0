// Playing data files back through the main window: the round trip from a
// recording of the simulator, the dispatch of each record type, the
// transport and speed controls, and the failures a user must hear about.
#include "tests/support/DialogAnswers.h"
#include "tests/workbench/DataFileRig.h"
#include "tests/workbench/RecordingRig.h"

#include "analyzer/Units.h"
#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/ImgList.h"
#include "platform/graphics/Printers.h"
#include "platform/application/Timer.h"
#include "tools/analyzer-sim/SimScripts.h"
#include "tests/support/Artifacts.h"
#include "tests/support/ReportDialogs.h"
#include "workbench/TrendTestSettings.h"

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace datafile;

// The main window without the analyzer, the open dialog answered with
// OpenName, and message boxes with OK unless a test says otherwise.
struct PlaybackRig : MainRig {
    std::string OpenName;
    DialogAnswers Dialogs;
    PlaybackRig()
    {
        CreateRecordingDialogs();
        Dialogs.On(TDialogKind::OpenFile, [this](const TDialogRequest&, TDialogAnswer& An) {
            An.ModalResult = OpenName.empty() ? mrCancel : mrOk;
            An.FileName = OpenName;
            return true;
        });
        Dialogs.Messages(mrOk);
    }
    std::vector<std::string> Messages() const { return Dialogs.MessageTexts(); }
    TAction* Action(const char* Name) { return Find<TAction>(Form.get(), Name); }
    TTimer* Timer() { return Find<TTimer>(Form.get(), "tmrPlayback"); }
    // One tick of the playback timer, as the clock would fire it.
    void Tick() { Timer()->OnTimer(Timer()); }
    std::string Memo(const char* Name) { return Find<TMemo>(Form.get(), Name)->Text(); }
    // Writes the records under Name in the window's folder and opens it.
    std::string Play(const std::string& Name, const std::vector<TDataFileRecord>& Records, size_t ExtraBytes = 0)
    {
        OpenName = Dir + "/" + Name;
        WriteRecords(OpenName, Records, ExtraBytes);
        Action("actnOpenFile")->Execute();
        return OpenName;
    }
};

// The window's live-data results a replay must give back: statistics of
// every signal and parameter, and the texts of the monitor and Full Test
// labels.
std::map<std::string, std::string> LiveResults(TMainForm& F)
{
    std::map<std::string, std::string> Out;
    for (int i = 0; i < SignalCount; ++i) {
        const TSignalStats& S = F.SignalStats(i);
        Out["signal " + std::to_string(i)] = S.FormatMean(false) + " " + S.FormatMax(false) + " " +
                                             S.FormatMin(false) + " " + S.FormatSmoothed(false) + " n=" +
                                             std::to_string(S.MeanCount());
    }
    for (int Id = 0; Id < ParameterCount; ++Id) {
        const TSignalStats& S = Probe(F).ParamStats(Id);
        Out["param " + std::to_string(Id)] = S.FormatMean(false) + " " + S.FormatMax(false) + " " +
                                             S.FormatMin(false) + " n=" + std::to_string(S.MeanCount());
    }
    for (int i = 0; i < F.ComponentCount(); ++i) {
        auto* L = dynamic_cast<TLabel*>(F.Components(i));
        if (!L || !L->Parent())
            continue;
        for (TWinControl* P = L->Parent(); P; P = P->Parent()) {
            const std::string N = P->Name();
            if (N == "pnlSigPlots1" || N == "pnlSigPlots2" || N == "pnlSigPlots3" || N == "tsFullTest") {
                Out[L->Name()] = L->Caption();
                break;
            }
        }
    }
    return Out;
}

// The monitor labels' current and average as the statistics stand, however
// many samples came since they last changed: they change on every 25th
// update, and 25 title updates in a row hold one.
void ShowEveryLabel(TMainForm& F)
{
    for (int i = 0; i < 25; ++i)
        Find<TAction>(&F, "actnUpdateMonitorTitles")->Execute();
}

}  // namespace

// End to end: the simulator's script recorded by the program, played back
// at the top speed, leaves the window as the live frames left it.
TEST(Playback, RecordingOfTheSimulatorPlaysBackToTheSameResults)
{
    RecordingRig R;
    ASSERT_TRUE(R.ShowConnected(5));
    TMainForm& F = *R.Form;
    R.Action("actnSerialModeNone")->Execute();
    ProcessFor(100);

    R.Action("actnSaveFile")->Execute();
    ASSERT_TRUE(Probe(F).Recording());
    R.Action("actnResetEveryting")->Execute();
    size_t WaveCount = 0;
    size_t ParamCount = 0;
    {
        auto L = R.Sim.Lock();
        sim::SimDevice& D = R.Sim.Device();
        D.Waveform = sim::PressureDecay(30, 20, 3);
        WaveCount = D.Waveform.size();
        D.WaveformLoop = false;
        D.WaveformNext = 0;
        D.Parameters = sim::TidalVolumeRecords({500, 520, 480, 510});
        ParamCount = D.Parameters.size();
        D.ParametersLoop = false;
        D.ParametersNext = 0;
        D.ParameterPeriodMs = 100;
    }
    R.Action("actnSerialModeBoth")->Execute();
    ASSERT_TRUE(ProcessUntil(
        [&] {
            auto L = R.Sim.Lock();
            return R.Sim.Device().WaveformNext >= WaveCount && R.Sim.Device().ParametersNext >= ParamCount;
        },
        15000));
    // The last of them may still be on their way: until the window has
    // every one (checked below).
    ProcessUntil([&] {
        return F.SignalStats(sigLowPressure).MeanCount() >= static_cast<double>(WaveCount) &&
               Probe(F).ParamStats(parTidalVolume2).MeanCount() >= static_cast<double>(ParamCount);
    });
    R.Action("actnSerialModeNone")->Execute();
    ProcessFor(100);
    ShowEveryLabel(F);
    const auto Live = LiveResults(F);
    EXPECT_GT(F.SignalStats(sigLowPressure).MeanCount(), static_cast<double>(WaveCount) - 1);
    const std::string TimeText = dlgRecord->TimeText();
    R.Action("actnCloseFile")->Execute();
    const auto Records = ReadDataFile(R.FileName);
    const std::string Types = TypesOf(Records);
    ASSERT_EQ(Types.substr(0, 5), "!TJIH");
    EXPECT_GE(std::count(Types.begin(), Types.end(), 'W'), static_cast<long>(WaveCount));
    EXPECT_GE(std::count(Types.begin(), Types.end(), 'p'), static_cast<long>(ParamCount));
    EXPECT_EQ(F.SignalStats(sigLowPressure).Max(), NoValue);   // closing cleared them

    // Played at speed 20 (1 ms).
    {
        DialogAnswers Open;   // the rest as the recording rig answers
        Open.OpenFile(R.FileName);
        R.Sim.ClearReceived();
        Find<TScrollBar>(&F, "scrollSpeed")->SetPosition(20);
        EXPECT_EQ(Find<TTimer>(&F, "tmrPlayback")->Interval(), 1u);
        R.Action("actnOpenFile")->Execute();
    }
    ASSERT_TRUE(Probe(F).PlayingFile());
    EXPECT_TRUE(Find<TPanel>(&F, "pnlSideBar")->Visible());
    // Opening switched the analyzer's output off.
    const auto Modes = R.Got('M');
    ASSERT_FALSE(Modes.empty());
    EXPECT_EQ(Modes.back().Payload, Bytes{'0'});
    ASSERT_TRUE(
        ProcessUntil([&] { return Probe(F).PlaybackPosition() == static_cast<int64_t>(Records.size()); }, 20000));
    ProcessFor(50);
    ShowEveryLabel(F);
    const auto Played = LiveResults(F);
    for (const auto& [Key, Value] : Live)
        EXPECT_EQ(Played.at(Key), Value) << Key;
    EXPECT_EQ(Probe(F).FileInfo(0), "run.zrp");
    EXPECT_EQ(Probe(F).FileInfo(1), TimeText);
    EXPECT_EQ(Probe(F).FileInfo(2), "Subject:       Bob");
    EXPECT_EQ(Probe(F).FileInfo(3), "Investigator:  Ann");
    const std::string Info = Find<TMemo>(&F, "pnlFileInfo")->Text();
    EXPECT_NE(Info.find("Subject:       Bob"), std::string::npos) << Info;
    EXPECT_NE(Info.find("first second"), std::string::npos) << Info;
    const std::string Events = Find<TMemo>(&F, "CommentMemo")->Text();
    EXPECT_NE(Events.find(TimeText), std::string::npos) << Events;
    EXPECT_NE(Events.find("Time Stamp"), std::string::npos) << Events;

    ProcessFor(150);
    EXPECT_GT(SaveFormPicture(F, "workbench-playback.png"), 1000u);
}

// Each record type, played from a hand-built file.
TEST(Playback, EachRecordTypeReachesItsLinesCallbacksAndDecoders)
{
    struct Case {
        const char* Name;
        TDataFileRecord Record;
        std::function<void(TMainForm&)> Check;
    };
    const Case Cases[] = {
        {"time stamp", MakeTextRecord(drtTimeStamp, "10:11:12", 0),
         [](TMainForm& F) {
             EXPECT_EQ(Probe(F).Event(0), "10:11:12");
             EXPECT_EQ(Probe(F).Event(1), "Time Stamp");
             EXPECT_EQ(Probe(F).FileInfo(1), "10:11:12");
             EXPECT_EQ(Find<TMemo>(&F, "CommentMemo")->Lines()->Strings(0), "10:11:12");
         }},
        {"notes", MakeFieldsRecord(drtNotes, "a", "b", "", "d", 0),
         [](TMainForm& F) {
             EXPECT_EQ(Probe(F).FileInfo(4), "a");
             EXPECT_EQ(Probe(F).FileInfo(5), "b");
             EXPECT_EQ(Probe(F).FileInfo(6), "");
             EXPECT_EQ(Probe(F).FileInfo(7), "d");
         }},
        {"investigator", MakeTextRecord(drtInvestigator, "Investigator:  Ann", 0),
         [](TMainForm& F) { EXPECT_EQ(Probe(F).FileInfo(3), "Investigator:  Ann"); }},
        {"subject", MakeTextRecord(drtSubject, "Subject:       Bob", 0),
         [](TMainForm& F) {
             EXPECT_EQ(Probe(F).FileInfo(2), "Subject:       Bob");
             EXPECT_EQ(Find<TMemo>(&F, "pnlFileInfo")->Lines()->Strings(2), "Subject:       Bob");
         }},
        {"comments", MakeFieldsRecord(drtComments, "c0", "c1", "c2", "c3", 0),
         [](TMainForm& F) {
             EXPECT_EQ(Probe(F).Event(1), "c0");
             EXPECT_EQ(Probe(F).Event(4), "c3");
         }},
        {"parameters", ParamRecord(drtParameters, 100, 200, 150),
         [](TMainForm& F) {
             EXPECT_EQ(F.DeviceKind(), dkAnalyzer);
             EXPECT_FLOAT_EQ(F.LastParameters().GetValue(parRespiratoryRate), 15);
             EXPECT_FLOAT_EQ(F.LastParameters().GetValue(parIERatio), -2);
         }},
        {"old parameters", ParamRecord(drtParametersOld, 10, 20, 15),
         [](TMainForm& F) {
             EXPECT_EQ(F.DeviceKind(), dkAnalyzerOldFirmware);
             EXPECT_FLOAT_EQ(F.LastParameters().GetValue(parRespiratoryRate), 15);
             EXPECT_FLOAT_EQ(F.LastParameters().GetValue(parInspTime), 1);
         }},
        {"waveform", WaveRecord(7, -500),
         [](TMainForm& F) {
             EXPECT_EQ(Probe(F).SampleTime(), 7);
             EXPECT_FLOAT_EQ(F.SignalStats(sigFlow).Current(), -5);
         }},
        {"bench status", StatusRecord(drtBenchStatus, 2),
         [](TMainForm& F) {
             EXPECT_EQ(Probe(F).CorrectionMode(), 2);
             EXPECT_EQ(F.DeviceKind(), dkAnalyzer);
         }},
        {"handheld status", StatusRecord(drtHandheldStatus, 1),
         [](TMainForm& F) {
             EXPECT_EQ(Probe(F).CorrectionMode(), 1);
             EXPECT_EQ(F.DeviceKind(), dkHandheld);
         }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        PlaybackRig R;
        R.Build();
        R.Play("case.zrp", {C.Record});
        ASSERT_TRUE(Probe(*R.Form).PlayingFile());
        R.Tick();
        EXPECT_EQ(Probe(*R.Form).PlaybackPosition(), 1);
        C.Check(*R.Form);
    }

    // A marker and a handheld status frame as the recorder marks it change
    // nothing at all.
    PlaybackRig R;
    R.Build();
    const Bytes Status(31, 0xF2);
    R.Play("nothing.zrp", {MakeMarkerRecord(0), MakeDataRecord(drtHandheldStatusFrame, 31, Status.data(), 0)});
    const TDeviceKind Kind = R.Form->DeviceKind();
    const int Mode = Probe(*R.Form).CorrectionMode();
    R.Tick();
    EXPECT_EQ(Probe(*R.Form).PlaybackPosition(), 2);
    EXPECT_EQ(R.Form->DeviceKind(), Kind);
    EXPECT_EQ(Probe(*R.Form).CorrectionMode(), Mode);
    EXPECT_EQ(R.Form->SignalStats(sigFlow).MeanCount(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Probe(*R.Form).Event(i), "");
    EXPECT_EQ(Probe(*R.Form).FileInfo(0), "nothing.zrp");
    EXPECT_EQ(Probe(*R.Form).FileInfo(1), "");
}

// The side bar, as a played file fills it: the information memo shows the
// file's name, its time, subject and investigator, then the four notes on
// one line, each followed by a blank; the events memo the time stamp and
// the four comments likewise. Clearing leaves the blanks.
TEST(SideBar, FileInformationAndEventPanels)
{
    PlaybackRig R;
    R.Build();
    TMainForm& F = *R.Form;
    auto* Info = Find<TMemo>(&F, "pnlFileInfo");
    auto* Events = Find<TMemo>(&F, "CommentMemo");
    EXPECT_TRUE(Info->ReadOnly());
    EXPECT_TRUE(Events->ReadOnly());

    R.Play("file.zrp", {MakeTextRecord(drtTimeStamp, "00:01:30", 0), MakeTextRecord(drtSubject, "Subject", 0),
                        MakeTextRecord(drtInvestigator, "Investigator", 0),
                        MakeFieldsRecord(drtNotes, "a", "b", "", "c", 0),
                        MakeFieldsRecord(drtComments, "one", "", "three", "", 0)});
    R.Tick();
    const char* const Shown[5] = {"file.zrp", "00:01:30", "Subject", "Investigator", "a b  c "};
    ASSERT_EQ(Info->Lines()->Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Info->Lines()->Strings(i), Shown[i]) << i;
    ASSERT_EQ(Events->Lines()->Count(), 2);
    EXPECT_EQ(Events->Lines()->Strings(0), "00:01:30");
    EXPECT_EQ(Events->Lines()->Strings(1), "one  three  ");

    Find<TAction>(&F, "actnClearFileInfo")->Execute();
    ASSERT_EQ(Info->Lines()->Count(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Info->Lines()->Strings(i), "") << i;
    EXPECT_EQ(Info->Lines()->Strings(4), "    ");
    Find<TAction>(&F, "actnClearEvents")->Execute();
    ASSERT_EQ(Events->Lines()->Count(), 2);
    EXPECT_EQ(Events->Lines()->Strings(0), "");
    EXPECT_EQ(Events->Lines()->Strings(1), "    ");
    EXPECT_EQ(Probe(F).Event(1), "");
}

TEST(Playback, TransportControlsMoveOnWholeRecords)
{
    PlaybackRig R;
    R.Build();
    TMainForm& F = *R.Form;
    R.Play("blocks.zrp", ThreeBlocks(), 50);   // and a partial record at the end
    ASSERT_TRUE(Probe(F).PlayingFile());
    // The part record is said when the file opens.
    ASSERT_EQ(R.Messages().size(), 1u);
    EXPECT_NE(R.Messages()[0].find("ends in a record cut short (50 of its 132 bytes)"), std::string::npos)
        << R.Messages()[0];
    EXPECT_TRUE(R.Timer()->Enabled());
    EXPECT_TRUE(Find<TPanel>(&F, "pnlSideBar")->Visible());
    EXPECT_TRUE(R.Action("actnCloseFile")->Enabled());
    R.Tick();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 10);
    EXPECT_EQ(Probe(F).SampleTime(), 5);

    // Stop, then Play from the first record with empty boxes.
    R.Action("actnStop")->Execute();
    EXPECT_FALSE(R.Timer()->Enabled());
    EXPECT_EQ(Probe(F).PlaybackPosition(), 0);
    EXPECT_EQ(R.Memo("pnlFileInfo").find("Subject"), std::string::npos);
    EXPECT_EQ(Probe(F).FileInfo(2), "");
    EXPECT_EQ(Probe(F).Event(0), "");
    R.Action("actnPlay")->Execute();
    EXPECT_TRUE(R.Timer()->Enabled());
    EXPECT_EQ(Probe(F).PlaybackPosition(), 0);
    R.Tick();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 10);
    EXPECT_EQ(Probe(F).Event(0), "t1");

    // Pause and Play go on from the same place.
    R.Action("actnPause")->Execute();
    EXPECT_FALSE(R.Timer()->Enabled());
    EXPECT_TRUE(Probe(F).PlaybackPaused());
    R.Action("actnPlay")->Execute();
    EXPECT_TRUE(R.Timer()->Enabled());
    EXPECT_EQ(Probe(F).PlaybackPosition(), 10);
    EXPECT_EQ(Probe(F).Event(0), "t1");   // not cleared
    R.Tick();
    EXPECT_FALSE(Probe(F).PlaybackPaused());
    EXPECT_EQ(Probe(F).PlaybackPosition(), 20);

    // Skip back: after the nearest earlier marker; from before the second
    // record, the start.
    R.Action("actnSkipBack")->Execute();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 18);
    R.Action("actnAllBackward")->Execute();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 0);
    R.Action("actnSkipBack")->Execute();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 0);
    R.Action("actnSkipFwd")->Execute();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 1);
    R.Action("actnSkipBack")->Execute();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 0);

    // Skip forward from the last marker reaches the end; End is the last
    // whole record, and skip back from there lands on a record boundary.
    R.Action("actnAllBackward")->Execute();
    R.Action("actnSkipFwd")->Execute();
    R.Action("actnSkipFwd")->Execute();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 11);
    R.Action("actnSkipFwd")->Execute();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 18);
    R.Action("actnSkipFwd")->Execute();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 24);
    R.Action("actnAllBackward")->Execute();
    R.Action("actnAllForward")->Execute();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 24);
    R.Action("actnSkipBack")->Execute();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 18);
    R.Tick();
    EXPECT_EQ(Probe(F).Event(0), "t3");
    EXPECT_EQ(Probe(F).SampleTime(), 15);
    EXPECT_EQ(Probe(F).PlaybackPosition(), 24);
}

// Skipping, rewinding or going to the start moves playback elsewhere in the
// file: the monitor plots and the loops take the next record as the start
// of a new stretch of trace (a move, not a line from the last one).
TEST(Playback, JumpsLeaveAGapInThePlots)
{
    // Four blocks of a marker and four samples; the third block's counters
    // jump far ahead.
    std::vector<TDataFileRecord> Records;
    uint16_t Counter = 1;
    for (int Block = 0; Block < 4; ++Block) {
        Records.push_back(MakeMarkerRecord(0));
        if (Block == 3)
            Counter = 700;
        for (int i = 0; i < 4; ++i)
            Records.push_back(WaveRecord(Counter++, static_cast<int16_t>(100 * (Block + 1))));
    }
    struct Case {
        const char* Action;
        int Times;
    };
    const Case Cases[] = {{"actnSkipFwd", 2}, {"actnSkipBack", 1}, {"actnAllBackward", 1}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Action);
        PlaybackRig R;
        R.Build();
        TMainForm& F = *R.Form;
        R.Play("jumps.zrp", Records);
        R.Tick();   // the first two blocks
        ASSERT_EQ(Probe(F).PlaybackPosition(), 10);
        TFastLineSeries* Monitor = Probe(F).MonitorPlot(0).ActiveSeries();
        TFastLineSeries* Loop = Probe(F).LoopPlot(0).ActiveSeries();
        const int MonitorBefore = Monitor->Count();
        const int LoopBefore = Loop->Count();
        for (int i = 0; i < C.Times; ++i)
            R.Action(C.Action)->Execute();
        R.Tick();
        ASSERT_EQ(Probe(F).MonitorPlot(0).ActiveSeries(), Monitor);
        ASSERT_EQ(Probe(F).LoopPlot(0).ActiveSeries(), Loop);
        for (TFastLineSeries* S : {Monitor, Loop}) {
            const int Before = S == Monitor ? MonitorBefore : LoopBefore;
            ASSERT_GT(S->Count(), Before + 1);
            EXPECT_FALSE(S->IsNull(Before - 1));
            // The pen moves to the first point after the jump, then draws.
            EXPECT_TRUE(S->IsNull(Before));
            EXPECT_EQ(S->XValue(Before), S->XValue(Before + 1));
            EXPECT_EQ(S->YValue(Before), S->YValue(Before + 1));
            for (int i = Before + 1; i < S->Count(); ++i)
                EXPECT_FALSE(S->IsNull(i)) << i;
        }
    }
    // Played straight through, the blocks join up.
    PlaybackRig R;
    R.Build();
    R.Play("jumps.zrp", Records);
    R.Tick();
    R.Tick();
    TFastLineSeries* S = Probe(*R.Form).MonitorPlot(0).ActiveSeries();
    for (int i = 1; i < S->Count(); ++i)
        EXPECT_FALSE(S->IsNull(i)) << i;
}

// While a dialog that hides or interrupts the replay is up, the replay
// holds where it stands, the timer ticking on: the print set-up (answered,
// with a report printed after it) and a message box answered. Afterwards it
// goes on from there, the sweep one joined trace with no sample left out.
// Behind a form of the program's own, shown to the user, it plays on.
TEST(Playback, DialogsThatHideTheReplayHoldItWhereItStands)
{
    std::vector<TDataFileRecord> Records;
    for (uint16_t Counter = 1; Counter <= 1000; ++Counter)
        Records.push_back(WaveRecord(Counter, static_cast<int16_t>(Counter)));
    PlaybackRig R;
    R.Build();
    TMainForm& F = *R.Form;
    Find<TScrollBar>(&F, "scrollSpeed")->SetPosition(20);   // a tick every millisecond
    R.Play("held.zrp", Records);
    R.Tick();
    ASSERT_EQ(Probe(F).PlaybackPosition(), 10);

    // Records played while each dialog was up.
    std::vector<int64_t> PlayedMeanwhile;
    {
        Printer()->SetFileName(R.Dir + "/monitor.pdf");
        DialogAnswers Print;
        Print.PrintToFile(R.Dir + "/monitor.pdf");
        Print.On(TDialogKind::Print, [&](const TDialogRequest&, TDialogAnswer&) {
            const int64_t Opened = Probe(F).PlaybackPosition();
            ProcessFor(100);
            R.Tick();
            PlayedMeanwhile.push_back(Probe(F).PlaybackPosition() - Opened);
            return false;   // the rule before answers
        });
        F.PrintReport(rkMonitor, false);
        Printer()->SetFileName("");
        Printer()->ResetDeviceMode();
    }
    EXPECT_TRUE(FileExists(R.Dir + "/monitor.pdf"));
    {
        TForm Shown(nullptr);
        TTimer User(nullptr);
        User.SetInterval(5);
        const int64_t Opened = Probe(F).PlaybackPosition();
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitCeilingMs(5000));
        // Closed once the replay has moved on (or when it never does), well before
        // it reaches the file's end, however slow the machine.
        User.OnTimer = [&](TObject*) {
            if (Probe(F).PlaybackPosition() == Opened && std::chrono::steady_clock::now() < Deadline)
                return;
            User.SetEnabled(false);
            PlayedMeanwhile.push_back(Probe(F).PlaybackPosition() - Opened);
            Shown.SetModalResult(mrOk);
        };
        EXPECT_EQ(Shown.ShowModal(), mrOk);
    }
    {
        DialogAnswers Question;
        Question.On(TDialogKind::MessageBox, [&](const TDialogRequest&, TDialogAnswer& A) {
            const int64_t Opened = Probe(F).PlaybackPosition();
            ProcessFor(50);
            PlayedMeanwhile.push_back(Probe(F).PlaybackPosition() - Opened);
            A.ModalResult = mrOk;
            return true;
        });
        MessageDlg("A question", mtConfirmation, TMsgDlgButtons{mbOK});
    }
    ASSERT_EQ(PlayedMeanwhile.size(), 3u);
    EXPECT_EQ(PlayedMeanwhile[0], 0);   // print set-up
    EXPECT_GT(PlayedMeanwhile[1], 0);   // the program's own form
    EXPECT_EQ(PlayedMeanwhile[2], 0);   // message box
    EXPECT_LT(Probe(F).PlaybackPosition(), 1000);
    EXPECT_TRUE(R.Timer()->Enabled());

    ASSERT_TRUE(ProcessUntil([&] { return Probe(F).PlaybackPosition() == 1000; }, 5000));
    TFastLineSeries* Sweep = Probe(F).MonitorPlot(0).ActiveSeries();
    ASSERT_EQ(Sweep->Count(), 1000);
    for (int i = 1; i < Sweep->Count(); ++i) {
        EXPECT_FALSE(Sweep->IsNull(i)) << i;
        EXPECT_NEAR(Sweep->XValue(i) - Sweep->XValue(i - 1), 0.02, 1e-4) << i;
    }
}

// The trend test's dialog, a form of the program's own, goes on receiving
// the replay while it is open: its current value follows the file's breath
// records.
TEST(Playback, TheTrendTestDialogShowsTheReplayedValues)
{
    std::vector<TDataFileRecord> Records;
    for (uint16_t Ti = 100; Ti < 400; ++Ti)
        Records.push_back(ParamRecord(drtParameters, Ti, 200));
    PlaybackRig R;
    R.Build();
    TMainForm& F = *R.Form;
    TdlgTrendTest Trend(nullptr);
    dlgTrendTest = &Trend;
    Find<TScrollBar>(&F, "scrollSpeed")->SetPosition(20);   // a tick every millisecond
    R.Play("trend.zrp", Records);
    R.Tick();
    std::vector<std::string> Shown;
    R.Dialogs.Form("dlgTrendTest", mrCancel, [&](TComponent* Form) {
        Find<TComboBox>(Form, "cbTrendParam")->SetItemIndex(12);   // In. Time
        for (int i = 0; i < 2; ++i) {
            const int64_t From = Probe(F).PlaybackPosition();
            ProcessUntil([&] { return Probe(F).PlaybackPosition() > From; }, 2000);
            Shown.push_back(Find<TLabel>(Form, "eCurrentValue")->Caption());
        }
    });
    Find<TAction>(&F, "actnTrendTest")->Execute();
    dlgTrendTest = nullptr;
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_NE(Shown[0], Shown[1]);
    EXPECT_NE(Shown[1], "-----");
}

TEST(Playback, AtTheEndContinuousPlayWrapsInTheSameTickElseTheLastRecordPlaysOnce)
{
    PlaybackRig R;
    R.Build();
    TMainForm& F = *R.Form;
    R.Play("blocks.zrp", ThreeBlocks());
    // Without continuous play: records 20 to 23, then rest at the end.
    ASSERT_FALSE(Probe(F).LoopPlayback());
    EXPECT_TRUE(Find<TSpeedButton>(&F, "btnLoopPlayBlack")->Visible());
    EXPECT_FALSE(Find<TSpeedButton>(&F, "btnLoopPlayRed")->Visible());
    R.Tick();
    R.Tick();
    const double Before = F.SignalStats(sigFlow).MeanCount();
    R.Tick();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 24);
    EXPECT_EQ(F.SignalStats(sigFlow).MeanCount(), Before + 4);
    EXPECT_EQ(Probe(F).SampleTime(), 15);
    R.Tick();
    EXPECT_EQ(F.SignalStats(sigFlow).MeanCount(), Before + 4);
    EXPECT_TRUE(R.Timer()->Enabled());

    // With it: the statistics restart and the first ten records play.
    Find<TSpeedButton>(&F, "btnLoopPlayBlack")->Click();
    EXPECT_TRUE(Probe(F).LoopPlayback());
    EXPECT_TRUE(Find<TSpeedButton>(&F, "btnLoopPlayRed")->Visible());
    EXPECT_FALSE(Find<TSpeedButton>(&F, "btnLoopPlayBlack")->Visible());
    R.Tick();
    EXPECT_EQ(Probe(F).PlaybackPosition(), 10);
    EXPECT_EQ(F.SignalStats(sigFlow).MeanCount(), 5);
    EXPECT_EQ(Probe(F).SampleTime(), 5);
    EXPECT_EQ(Probe(F).Event(0), "t1");
}

// The transport buttons show pictures of their own, one each, with their
// hints; the Loop buttons and the speed bar sit on the row below them.
TEST(Playback, TransportButtonsShowPictures)
{
    PlaybackRig R;
    R.Build();
    TToolBar* Bar = Find<TToolBar>(R.Form.get(), "tbPlayback");
    ASSERT_NE(Bar, nullptr);
    EXPECT_FALSE(Bar->ShowCaptions());
    ASSERT_NE(Bar->Images(), nullptr);
    const std::pair<const char*, const char*> Buttons[] = {
        {"btnPlay", "Play"},   {"btnPause", "Pause"},         {"btnStop", "Stop"}, {"btnAllBackward", "Start"},
        {"btnSkipBack", "Rewind"}, {"btnSkipFwd", "Fast Forward"}, {"btnAllForward", "End"},
    };
    std::set<int> Pictures;
    for (const auto& [Name, Hint] : Buttons) {
        TToolButton* B = Find<TToolButton>(R.Form.get(), Name);
        ASSERT_NE(B, nullptr) << Name;
        EXPECT_EQ(B->Parent(), Bar) << Name;
        EXPECT_FALSE(B->InOverflow()) << Name;
        EXPECT_EQ(B->Hint(), Hint) << Name;
        EXPECT_GE(B->ImageIndex(), 0) << Name;
        EXPECT_LT(B->ImageIndex(), Bar->Images()->Count()) << Name;
        Pictures.insert(B->ImageIndex());
    }
    EXPECT_EQ(Pictures.size(), 7u);
    const int Below = Bar->Top() + Bar->Height();
    for (const char* Name : {"btnLoopPlayBlack", "scrollSpeed", "lblSpeed"})
        EXPECT_GE(Find<TControl>(R.Form.get(), Name)->Top(), Below) << Name;
}

TEST(Playback, SpeedBarSetsTheTimerInterval)
{
    PlaybackRig R;
    R.Build();
    auto* Speed = Find<TScrollBar>(R.Form.get(), "scrollSpeed");
    EXPECT_EQ(Speed->Position(), 10);
    EXPECT_EQ(Find<TLabel>(R.Form.get(), "lblSpeed")->Caption(), "190");
    const std::pair<int, unsigned> Table[] = {{1, 370}, {2, 350}, {10, 190}, {19, 10}, {20, 1}, {15, 90}};
    for (const auto& [Position, Interval] : Table) {
        Speed->SetPosition(Position);
        EXPECT_EQ(R.Timer()->Interval(), Interval) << Position;
        EXPECT_EQ(Find<TLabel>(R.Form.get(), "lblSpeed")->Caption(), std::to_string(Interval));
    }
}

TEST(Playback, HandheldFilesOfAnyCaseGoToTheImportOthersPlay)
{
    const std::pair<const char*, bool> Names[] = {
        {"a.zrm", false}, {"b.ZRM", false}, {"c.Zrm", false}, {"d.zrp", true}, {"e.dat", true}};
    for (const auto& [Name, Plays] : Names) {
        SCOPED_TRACE(Name);
        PlaybackRig R;
        R.Build();
        R.Play(Name, {MakeMarkerRecord(0)});
        EXPECT_EQ(Probe(*R.Form).PlayingFile(), Plays);
        EXPECT_EQ(R.Timer()->Enabled(), Plays);
        // Not a handheld file: the import refuses it by name, and leaves
        // nothing open.
        ASSERT_EQ(R.Messages().size(), Plays ? 0u : 1u);
        if (!Plays) {
            EXPECT_NE(R.Messages()[0].find(Name), std::string::npos) << R.Messages()[0];
        }
        EXPECT_EQ(Probe(*R.Form).DataFileName(), Plays ? R.OpenName : "");
        EXPECT_EQ(Find<TStatusBar>(R.Form.get(), "StatusBar")->Panels()->Items(0)->Text(),
                  Plays ? R.OpenName : NoPortStatus);
        EXPECT_EQ(R.Action("actnCloseFile")->Enabled(), Plays);
    }
}

TEST(Playback, AFileThatCannotBeOpenedIsReportedAndNothingPlays)
{
    PlaybackRig R;
    R.Build();
    // A socket is there like a file, but no file can be opened on it.
    R.OpenName = R.Dir + "/socket.zrp";
    const int Socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(Socket, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::snprintf(Address.sun_path, sizeof Address.sun_path, "%s", R.OpenName.c_str());
    ASSERT_EQ(::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
    R.Action("actnOpenFile")->Execute();
    ::close(Socket);
    EXPECT_FALSE(Probe(*R.Form).PlayingFile());
    EXPECT_FALSE(R.Timer()->Enabled());
    EXPECT_FALSE(R.Action("actnCloseFile")->Enabled());
    EXPECT_EQ(Probe(*R.Form).DataFileName(), "");
    ASSERT_EQ(R.Messages().size(), 1u);
    EXPECT_NE(R.Messages()[0].find("socket.zrp"), std::string::npos) << R.Messages()[0];
}

TEST(Playback, ClosingAPlayedFileGivesTheDeviceKindBack)
{
    PlaybackRig R;
    R.Build();
    TMainForm& F = *R.Form;
    ASSERT_EQ(F.DeviceKind(), dkAnalyzer);
    R.Play("hh.zrp", {StatusRecord(drtHandheldStatus, 1), ParamRecord(drtParametersOld, 10, 20, 15)});
    R.Tick();
    EXPECT_EQ(F.DeviceKind(), dkAnalyzerOldFirmware);
    R.Action("actnCloseFile")->Execute();
    EXPECT_FALSE(Probe(F).PlayingFile());
    EXPECT_FALSE(R.Timer()->Enabled());
    EXPECT_EQ(F.DeviceKind(), dkAnalyzer);
    EXPECT_EQ(Probe(F).FileInfo(0), "");
}

namespace {

// The analyzer's firmware as its identity replies give it, and the
// parameter scaling that firmware sends.
void SetFirmware(sim::AnalyzerSim& Sim, bool Old)
{
    auto L = Sim.Lock();
    sim::SimDevice& D = Sim.Device();
    D.VersionText = Old ? "01.05.13" : "01.08.09";
    D.Version[0] = 1;
    D.Version[1] = Old ? 5 : 8;
    D.Version[2] = Old ? 13 : 9;
    D.OldFirmwareScaling = Old;
}

// The columns "Breath Rate" and "In. Time (sec)" of each line of a
// parameter table after its heading.
std::set<std::pair<std::string, std::string>> RateAndInspTime(const std::string& Table)
{
    std::set<std::pair<std::string, std::string>> Out;
    std::istringstream In(Table);
    std::string Line;
    std::getline(In, Line);
    while (std::getline(In, Line)) {
        std::vector<std::string> Columns;
        std::istringstream Fields(Line);
        for (std::string Field; std::getline(Fields, Field, '\t');)
            Columns.push_back(Field);
        if (Columns.size() > 12)
            Out.emplace(Columns[9], Columns[12]);
    }
    return Out;
}

// Plays the recording at the top speed through its Count records.
void PlayToTheEnd(RecordingRig& R, size_t Count)
{
    TMainForm& F = *R.Form;
    {
        DialogAnswers Open;   // the rest as the recording rig answers
        Open.OpenFile(R.FileName);
        Find<TScrollBar>(&F, "scrollSpeed")->SetPosition(20);
        R.Action("actnOpenFile")->Execute();
    }
    ASSERT_TRUE(Probe(F).PlayingFile());
    ASSERT_TRUE(ProcessUntil([&] { return Probe(F).PlaybackPosition() == static_cast<int64_t>(Count); }, 20000));
}

}  // namespace

// The simulator as an analyzer of old firmware sends breaths of 12 per
// minute and 1.5 s inspiration. Recorded, their export and their playback
// with an analyzer of current firmware connected show what the analyzer
// sent, as the live page did.
TEST(Playback, AnOldFirmwareRecordingKeepsItsScalingInTheExportAndThePlayback)
{
    RecordingRig R;
    R.StartSim();
    SetFirmware(R.Sim, true);
    {
        auto L = R.Sim.Lock();
        R.Sim.Device().ParameterPeriodMs = 40;
    }
    R.Connect();
    TMainForm& F = *R.Form;
    ASSERT_EQ(F.DeviceKind(), dkAnalyzerOldFirmware);
    R.Action("actnSerialModeBoth")->Execute();
    Find<TPageControl>(&F, "PageControl")->SetActivePage(Find<TTabSheet>(&F, "tsFullTest"));
    auto Label = [&F](const char* Name) { return Find<TLabel>(&F, Name)->Caption(); };
    auto ShowsTheAnalyzersBreaths = [&] {
        return Label("lblTi").find("1.50") != std::string::npos && Label("lblRR").find("12.0") != std::string::npos;
    };
    ASSERT_TRUE(ProcessUntil([&] { return F.LastParameters().GetValue(parInspTime) != NoValue; }, 10000));
    EXPECT_TRUE(ShowsTheAnalyzersBreaths()) << Label("lblTi") << " " << Label("lblRR");

    R.Action("actnSaveFile")->Execute();
    ASSERT_TRUE(Probe(F).Recording());
    ASSERT_TRUE(ProcessUntil([&] { return Probe(F).RecordedCount() > 60; }, 10000));
    R.Action("actnCloseFile")->Execute();
    const auto Records = ReadDataFile(R.FileName);
    const std::string Types = TypesOf(Records);
    EXPECT_GT(std::count(Types.begin(), Types.end(), 'P'), 3);
    EXPECT_EQ(std::count(Types.begin(), Types.end(), 'p'), 0);

    ASSERT_TRUE(ExportDataFile(R.FileName, ekParameters));
    std::string Table;
    ReadWholeFile(R.Dir + "/Signals/run.par", Table);
    EXPECT_EQ(RateAndInspTime(Table), (std::set<std::pair<std::string, std::string>>{{"12.0", "1.50"}})) << Table;

    // An analyzer of current firmware connected, the recording played.
    R.Action("actnSerialModeNone")->Execute();
    SetFirmware(R.Sim, false);
    R.Action("actnInitCommunications")->Execute();
    ASSERT_EQ(F.DeviceKind(), dkAnalyzer);
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd(R, Records.size()));
    EXPECT_FLOAT_EQ(F.LastParameters().GetValue(parInspTime), 1.5f);
    EXPECT_FLOAT_EQ(F.LastParameters().GetValue(parRespiratoryRate), 12.0f);
    EXPECT_TRUE(ShowsTheAnalyzersBreaths()) << Label("lblTi") << " " << Label("lblRR");
    R.Action("actnCloseFile")->Execute();
    EXPECT_EQ(F.DeviceKind(), dkAnalyzer);
}

TEST(Playback, ExtractActionsWriteTheTablesAndTellTheUser)
{
    PlaybackRig R;
    R.Build();
    R.OpenName = R.Dir + "/run.zrp";
    WriteRecords(R.OpenName, {WaveRecord(1, 250), ParamRecord(drtParameters, 100, 200, 150)});
    R.Action("actnExtractSignalFile")->Execute();
    R.Action("actnExtractParameterFile")->Execute();
    EXPECT_EQ(R.Messages(), (std::vector<std::string>{"Signal File Extracted to \"" + R.Dir + "/run.sig\".",
                                                      "Parameter File Extracted to \"" + R.Dir + "/run.par\"."}));
    EXPECT_TRUE(FileExists(R.Dir + "/run.sig"));
    EXPECT_TRUE(FileExists(R.Dir + "/run.par"));

    // A refused overwrite says nothing further; a cancelled dialog nothing.
    R.Dialogs.Messages(mrNo);
    R.Action("actnExtractSignalFile")->Execute();
    ASSERT_EQ(R.Messages().size(), 3u);
    EXPECT_EQ(R.Messages()[2], "File \"run.sig\" already exists.  Overwrite?");
    R.OpenName.clear();
    R.Action("actnExtractParameterFile")->Execute();
    EXPECT_EQ(R.Messages().size(), 3u);
    EXPECT_FALSE(Probe(*R.Form).PlayingFile());

    // A file that ends in a part record says what the table leaves out, in
    // the words File > Open says it.
    R.OpenName = R.Dir + "/part.zrp";
    WriteRecords(R.OpenName, {WaveRecord(1, 250), ParamRecord(drtParameters, 100, 200, 150)}, 50);
    R.Action("actnExtractSignalFile")->Execute();
    ASSERT_EQ(R.Messages().size(), 4u);
    EXPECT_EQ(R.Messages()[3], "Signal File Extracted to \"" + R.Dir + "/part.sig\".\nThe data file \"" + R.OpenName +
                                   "\" ends in a record cut short (50 of its 132 bytes), as a recording that was "
                                   "interrupted leaves it. That part record is left out; the 2 whole records before "
                                   "it are extracted.");
}

// Open and save reset the live displays whether or not a file was open, and
// a file opened while the analyzer streams is shown alone: no sweep, scale
// or statistic keeps live values. Closing it gives the analyzer's output
// back in the mode it ran in.
TEST(Playback, OpenOrSaveWhileTheAnalyzerStreamsResetsTheDisplaysAndCloseGivesTheOutputBack)
{
    PlaybackRig R;
    R.StartSim();
    R.ConnectAtOwnRate();
    TMainForm& F = *R.Form;
    const TSignalStats& Flow = F.SignalStats(sigFlow);
    TChartSeries* Sweep = Find<TChart>(&F, "chartMonitor1")->Series(0);
    auto Streaming = [&] { return Flow.MeanCount() > 20 && Sweep->Count() > 20; };
    ASSERT_TRUE(ProcessUntil(Streaming, 5000));
    ASSERT_FALSE(R.Action("actnCloseFile")->Enabled());

    // Save, cancelled at its dialog: no file was open, the displays reset.
    {
        UserAnswers User;   // the save dialog cancelled
        R.Action("actnSaveFile")->Execute();
    }
    EXPECT_TRUE(Flow.ResetPending());
    EXPECT_EQ(Sweep->Count(), 0);
    ASSERT_TRUE(ProcessUntil(Streaming, 5000));

    R.Play("three.zrp", {WaveRecord(1, 1234), WaveRecord(2, 1234), WaveRecord(3, 1234)});
    {
        auto L = R.Sim.Lock();
        EXPECT_EQ(R.Sim.Device().SerialMode, '0');
    }
    EXPECT_TRUE(Flow.ResetPending());
    EXPECT_EQ(Sweep->Count(), 0);
    ProcessFor(100);   // any live frame still under way
    R.Tick();
    EXPECT_EQ(Flow.MeanCount(), 3);
    EXPECT_NEAR(Flow.Max(), 12.34, 1e-4);
    EXPECT_EQ(Sweep->Count(), 3);

    R.Action("actnCloseFile")->Execute();
    {
        auto L = R.Sim.Lock();
        EXPECT_EQ(R.Sim.Device().SerialMode, '3');
    }
    EXPECT_TRUE(R.Action("actnSerialModeBoth")->Checked());
    const int32_t Closed = Probe(F).SampleTime();
    EXPECT_TRUE(ProcessUntil([&] { return Probe(F).SampleTime() > Closed + 10; }, 5000));

    // A handheld file that is cut short is refused: nothing is open, and
    // the analyzer's stream is shown again.
    R.OpenName = R.Dir + "/cut.zrm";
    std::ofstream(R.OpenName) << "0x01 0x02";
    R.Action("actnOpenFile")->Execute();
    ASSERT_EQ(R.Messages().size(), 1u);
    EXPECT_NE(R.Messages()[0].find("could not be imported"), std::string::npos) << R.Messages()[0];
    EXPECT_EQ(Probe(F).DataFileName(), "");
    EXPECT_EQ(Find<TStatusBar>(&F, "StatusBar")->Panels()->Items(0)->Text(), "");
    EXPECT_FALSE(R.Action("actnCloseFile")->Enabled());
    {
        auto L = R.Sim.Lock();
        EXPECT_EQ(R.Sim.Device().SerialMode, '3');
    }
    EXPECT_TRUE(ProcessUntil(Streaming, 5000));

    // A user who had the output off keeps it off.
    R.Action("actnSerialModeNone")->Execute();
    R.Play("again.zrp", {WaveRecord(1, 1234)});
    R.Action("actnCloseFile")->Execute();
    auto L = R.Sim.Lock();
    EXPECT_EQ(R.Sim.Device().SerialMode, '0');
}

// Samples the analyzer sent that never arrived while a recording ran are
// kept where they were lost ('!', 'T' and a comments record before the
// first frame after the gap), and playback shows them among the events.
TEST(Playback, SamplesLostWhileRecordingAreShownWhereTheyWereLost)
{
    RecordingRig R;
    R.StartSim();
    R.ConnectAtOwnRate();
    TMainForm& F = *R.Form;
    ASSERT_TRUE(ProcessUntil([&] { return Probe(F).SampleTime() > 5; }, 10000));
    R.Action("actnSaveFile")->Execute();
    ASSERT_TRUE(ProcessUntil([&] { return Probe(F).RecordedCount() > 20; }, 10000));
    {
        auto L = R.Sim.Lock();
        R.Sim.Device().SampleCounter = static_cast<uint16_t>(R.Sim.Device().SampleCounter + 40);
    }
    const int64_t Before = Probe(F).RecordedCount();
    ASSERT_TRUE(ProcessUntil([&] { return Probe(F).RecordedCount() > Before + 20; }, 10000));
    R.Action("actnCloseFile")->Execute();

    const auto Records = ReadDataFile(R.FileName);
    const auto Counter = [](const TDataFileRecord& Rec) {
        return static_cast<uint16_t>(Rec.Payload[21] << 8 | Rec.Payload[22]);
    };
    std::vector<size_t> Kept;
    for (size_t i = 0; i < Records.size(); ++i)
        if (Records[i].RecordType == drtComments)
            Kept.push_back(i);
    ASSERT_EQ(Kept.size(), 1u) << TypesOf(Records);
    const size_t At = Kept[0];
    ASSERT_GE(At, 3u);
    EXPECT_EQ(Records[At - 2].RecordType, drtMarker);
    EXPECT_EQ(Records[At - 1].RecordType, drtTimeStamp);
    size_t Last = At - 3;
    while (Last > 0 && Records[Last].RecordType != drtWaveform)
        --Last;
    size_t Next = At + 1;
    while (Next < Records.size() && Records[Next].RecordType != drtWaveform)
        ++Next;
    ASSERT_LT(Next, Records.size());
    const int Missing = static_cast<uint16_t>(Counter(Records[Next]) - Counter(Records[Last]) - 1);
    EXPECT_GE(Missing, 39);
    const std::string Text = "Analyzer data lost: about " + std::to_string(Missing) + " samples";
    EXPECT_EQ(GetRecordField(Records[At].Payload, 0), Text);

    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd(R, Records.size()));
    const std::string Events = Find<TMemo>(&F, "CommentMemo")->Text();
    EXPECT_NE(Events.find(GetRecordField(Records[At - 1].Payload, 0)), std::string::npos) << Events;
    EXPECT_NE(Events.find(Text), std::string::npos) << Events;
}
