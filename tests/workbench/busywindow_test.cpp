// The analyzer's stream while the window is busy for seconds: the analyzer
// streams at the link's full rate and never sends a frame again, so what
// comes while the window cannot read must wait for it, whole.
#include "tests/workbench/RecordingRig.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/serial/ApdComPort.h"
#include "platform/graphics/Printers.h"
#include "reports/BasicTextReport.h"
#include "tests/support/PdfTools.h"
#include "tests/support/ReportDialogs.h"
#include "tests/support/SilentPrintServer.h"
#include "tests/workbench/DialogRig.h"
#include "workbench/Trendtestfunctions.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

uint16_t CounterOfFrame(const Bytes& F) { return static_cast<uint16_t>(F.at(21) << 8 | F.at(22)); }

bool IsWaveform(const Bytes& F) { return F.size() > 22 && F[1] == '?'; }

// The waveform counters' jumps in Frames, each as the samples missing.
std::vector<int> CounterGaps(const std::vector<Bytes>& Frames)
{
    std::vector<int> Gaps;
    std::optional<uint16_t> Last;
    for (const Bytes& F : Frames) {
        if (!IsWaveform(F))
            continue;
        if (Last && CounterOfFrame(F) != static_cast<uint16_t>(*Last + 1))
            Gaps.push_back(static_cast<uint16_t>(CounterOfFrame(F) - *Last - 1));
        Last = CounterOfFrame(F);
    }
    return Gaps;
}

// The window records the simulator's stream at the link's full rate (a
// waveform frame every 7 ms), keeping every frame the line carries.
void StartRecordingAtFullRate(RecordingRig& R)
{
    R.StartSim();
    R.Sim.SetKeepSent(true);
    {
        auto L = R.Sim.Lock();
        R.Sim.Device().WaveformPeriodMs = 7;
    }
    R.ConnectAtOwnRate();
    ASSERT_TRUE(ProcessUntil([&] { return Probe(*R.Form).SampleTime() > 5; }, 10000));
    R.Action("actnSaveFile")->Execute();
    ASSERT_TRUE(Probe(*R.Form).Recording());
    ASSERT_TRUE(ProcessUntil([&] { return Probe(*R.Form).RecordedCount() > 20; }, 10000));
}

// The stream frames of the recording.
std::vector<Bytes> RecordedFrames(const std::string& FileName)
{
    std::vector<Bytes> Frames;
    for (const TDataFileRecord& Rec : ReadDataFile(FileName))
        if (IsFrameRecord(Rec))
            Frames.push_back(FrameOf(Rec));
    return Frames;
}

// Records the simulator's stream at the link's full rate (a waveform frame
// every 7 ms: some 3,600 of the 3,840 bytes a second at 38,400 baud) while
// Busy holds the window's thread, then checks the recording: every frame
// the line carried up to the end of Busy is in it, in order; the waveform
// counters jump only where the line itself lost frames, and the recording
// keeps each such gap where it is, as the status bar says it.
void RecordThrough(RecordingRig& R, const std::function<void()>& Busy)
{
    ASSERT_NO_FATAL_FAILURE(StartRecordingAtFullRate(R));

    Busy();

    // Everything the line carried while the window was busy, and while it
    // caught up (a line that stayed full lost on meanwhile), reaches the
    // recording: the frames come in order, so all of it has once a later
    // sample has.
    std::vector<Bytes> SentThen;
    for (int Round = 0; Round < 2; ++Round) {
        SentThen = R.Sim.Carried();
        uint16_t LastSent = 0;
        for (const Bytes& F : SentThen)
            if (IsWaveform(F))
                LastSent = CounterOfFrame(F);
        EXPECT_TRUE(ProcessUntil([&] { return Probe(*R.Form).SampleTime() > LastSent; }, 60000))
            << "the last sample shown is " << Probe(*R.Form).SampleTime() << ", the last sent " << LastSent;
    }
    R.Action("actnCloseFile")->Execute();

    const auto Records = ReadDataFile(R.FileName);
    std::vector<Bytes> Frames;
    std::vector<std::string> LossesKept;
    for (const TDataFileRecord& Rec : Records) {
        if (IsFrameRecord(Rec))
            Frames.push_back(FrameOf(Rec));
        else if (Rec.RecordType == drtComments)
            LossesKept.push_back(GetRecordField(Rec.Payload, 0));
    }
    EXPECT_EQ(CompareWithSent(Frames, SentThen, SentThen.size(), true), "");
    std::vector<Bytes> SentSince;
    for (auto It = std::find(SentThen.begin(), SentThen.end(), Frames.at(0)); It != SentThen.end(); ++It)
        SentSince.push_back(*It);
    const std::vector<int> LineLost = CounterGaps(SentSince);
    EXPECT_EQ(CounterGaps(Frames), LineLost);
    std::vector<std::string> LossesSaid;
    for (int Missing : LineLost)
        LossesSaid.push_back("Analyzer data lost: about " + std::to_string(Missing) + " samples");
    EXPECT_EQ(LossesKept, LossesSaid);
    const std::string Status = Find<TStatusBar>(R.Form.get(), "StatusBar")->Panels()->Items(4)->Text();
    EXPECT_EQ(Status.rfind("Analyzer data lost at ", 0) == 0, !LineLost.empty()) << Status;
}

// The window's thread held far longer than the port's buffer holds the
// stream (some 9 s) on a line that holds about a second, as a serial
// port's driver does: the port keeps what it read, the line loses what
// came while both were full, and nothing else is lost.
void HoldOnALineThatHoldsASecond(int Seconds)
{
    RecordingRig R;
    R.Sim.SetLineHolds(4000);
    RecordThrough(R, [Seconds] { std::this_thread::sleep_for(std::chrono::seconds(Seconds)); });
}

}  // namespace

TEST(BusyWindow, SecondsHeldBusyLoseNoFrameOfTheRecording)
{
    RecordingRig R;
    RecordThrough(R, [] { std::this_thread::sleep_for(std::chrono::seconds(3)); });
}

// A line that holds about a second of the stream, as a serial port's
// driver does: the port is emptied while the window is held far longer.
TEST(BusyWindow, SixSecondsHeldOnALineThatHoldsASecondLoseNoFrame)
{
    HoldOnALineThatHoldsASecond(6);
}

TEST(BusyWindow, HeldTenSecondsAtTheFullRateLosesOnlyWhatTheLineLost)
{
    HoldOnALineThatHoldsASecond(10);
}

TEST(BusyWindow, HeldFourteenSecondsAtTheFullRateLosesOnlyWhatTheLineLost)
{
    HoldOnALineThatHoldsASecond(14);
}

TEST(BusyWindow, HeldTwentySecondsAtTheFullRateLosesOnlyWhatTheLineLost)
{
    HoldOnALineThatHoldsASecond(20);
}

TEST(BusyWindow, PrintingTheLongTrendReportLosesNoFrameOfTheRecording)
{
    WorkbenchDialogs D;
    RecordingRig R;
    TTrendTest T;
    TParameterStruct P;
    P.SetSlot(TParameterStruct::SlotOf(parPIP), 15);
    T.Start(parPIP, 10, 20, P);
    for (int i = 0; i < 1001; ++i) {
        P.SetSlot(TParameterStruct::SlotOf(parPIP), static_cast<float>(100 + i));
        T.AddParameters(P);
    }
    T.Stop();
    if (!rptBasicText)
        rptBasicText = new TrptBasicText(Application);
    const std::string Pdf = R.Dir + "/trend.pdf";
    RecordThrough(R, [&] {
        DialogAnswers Print;
        Print.PrintToFile(Pdf);
        Printer()->SetFileName(Pdf);
        rptBasicText->PrintTrendReport(false, "Trend bench", "123456", T);
        Printer()->SetFileName("");
    });
    EXPECT_GT(PdfInfo(Pdf).Pages, 200);
}

// A print server that takes the connection and never answers (a stopped
// scheduler): File > Print says so within seconds and offers the PDF file,
// and the stream and its recording go on meanwhile, whole (the window froze
// for minutes and the analyzer's data was lost).
TEST(BusyWindow, PrintingWithAPrintServerThatNeverAnswersLosesNoFrame)
{
    WorkbenchDialogs D;
    RecordingRig R;
    const TSilentPrintServer Server;
    int64_t Asked = -1;
    std::string Said;
    RecordThrough(R, [&] {
        DialogAnswers Answers;
        Answers.MessageKeys("\r");
        Answers.On(TDialogKind::MessageBox, [&](const TDialogRequest& Q, TDialogAnswer&) {
            Asked = MonotonicMs();
            Said = Q.Text;
            return false;   // noted; the keys answer it
        });
        Find<TPageControl>(R.Form.get(), "PageControl")
            ->SetActivePage(Find<TTabSheet>(R.Form.get(), "tsFullTest"));
        const int64_t Start = MonotonicMs();
        R.Action("actnPrintReport")->Execute();
        ASSERT_GE(Asked, 0) << "nothing said";
        EXPECT_LT(Asked - Start, 5000) << "ms to the message";
        EXPECT_EQ(Answers.Count(TDialogKind::Print), 0);
    });
    const std::string Pdf = Printer()->FileName();
    Printer()->SetFileName("");
    EXPECT_EQ(Said, "The print server " + Server.Socket + " does not answer.\nPrint to the PDF file " + Pdf + "?");
    EXPECT_GE(PdfInfo(Pdf).Pages, 1);
}

// Samples the analyzer sent that never arrived (its counter jumps ahead)
// are said where the user sees it.
TEST(BusyWindow, SamplesMissingFromTheStreamAreSaidInTheStatusBar)
{
    MainRig R;
    R.StartSim();
    R.ConnectAtOwnRate();
    ASSERT_TRUE(ProcessUntil([&] { return Probe(*R.Form).SampleTime() > 5; }, 10000));
    auto* Panel = Find<TStatusBar>(R.Form.get(), "StatusBar")->Panels()->Items(4);
    EXPECT_EQ(Panel->Text(), "");
    {
        auto L = R.Sim.Lock();
        R.Sim.Device().SampleCounter = static_cast<uint16_t>(R.Sim.Device().SampleCounter + 40);
    }
    EXPECT_TRUE(ProcessUntil([&] { return Panel->Text().rfind("Analyzer data lost at ", 0) == 0; }, 2000))
        << Panel->Text();
}

// A window that cannot keep up at all loses what the port held, and says
// so where the user sees it.
TEST(BusyWindow, DataDiscardedIsSaidInTheStatusBar)
{
    MainRig R;
    R.Build();
    auto* Panel = Find<TStatusBar>(R.Form.get(), "StatusBar")->Panels()->Items(4);
    EXPECT_EQ(Panel->Text(), "");
    static_cast<TDeviceLink&>(*R.Form).AnalyzerDataLost();
    EXPECT_EQ(Panel->Text().rfind("Analyzer data lost at ", 0), 0u) << Panel->Text();
}

// The window's thread held while the line carries frames, then the port or
// the recording ends before the window took them: what the port's reading
// thread read of the line is in the recording all the same.
TEST(BusyWindow, WhatThePortReadWhileTheWindowWasHeldIsRecordedBeforeTheEnd)
{
    const struct {
        const char* Name;
        bool Unplug;   // the analyzer is unplugged during the hold
        std::function<void(RecordingRig&)> End;
    } Cases[] = {
        {"unplugged, then the file closed", true,
         [](RecordingRig& R) {
             auto* Port = Find<TApdComPort>(R.Form.get(), "CommPort");
             ASSERT_TRUE(ProcessUntil([&] { return !Port->Open(); }, 5000));
             R.Action("actnCloseFile")->Execute();
         }},
        {"the file closed", false, [](RecordingRig& R) { R.Action("actnCloseFile")->Execute(); }},
        {"the window closed", false, [](RecordingRig& R) { R.Form->Close(); }},
        {"the program left by File > Exit", false,
         [](RecordingRig& R) { Find<TMenuItem>(R.Form.get(), "Exit1")->Click(); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        RecordingRig R;
        ASSERT_NO_FATAL_FAILURE(StartRecordingAtFullRate(R));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const auto Carried = R.Sim.Carried();
        if (C.Unplug)
            R.Sim.HangUp();
        // Long enough for the reading thread to have read the line.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        C.End(R);
        ASSERT_FALSE(Probe(*R.Form).Recording());
        EXPECT_EQ(CompareWithSent(RecordedFrames(R.FileName), Carried, Carried.size(), true), "");
    }
}
