// A recording when things go wrong for real: the disk fills up (a file-size
// limit in a child process), the program is asked to end (SIGTERM) or is
// killed (SIGKILL) while it records from the simulator.
//
// The child is this test program itself, started again with one test of the
// RecordingChild suite and its instructions in the environment; run on its
// own (without them) a child test does nothing.
#include "tests/workbench/RecordingRig.h"

#include "tests/support/ChildTest.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextFiles.h"
#include "tests/support/Waits.h"
#include "platform/application/Signals.h"
#include "workbench/Appforms.h"

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const ChildDirVar = "OZ_RECORD_CHILD_DIR";

bool WaitFor(const std::function<bool()>& Pred, int Ms)
{
    return WaitUntil(Pred, Ms);
}

int64_t SizeOf(const std::string& Name)
{
    std::error_code Ec;
    const auto S = std::filesystem::file_size(Name, Ec);
    return Ec ? -1 : static_cast<int64_t>(S);
}

// The one ".part" file of a recording in Folder; "" when there is none.
std::string PartFileIn(const std::string& Folder)
{
    const auto Names = PartFilesIn(Folder);
    return Names.size() == 1 ? Names[0] : "";
}

std::vector<Bytes> FramesIn(const std::vector<TDataFileRecord>& Records)
{
    std::vector<Bytes> Out;
    for (const auto& R : Records)
        if (IsFrameRecord(R))
            Out.push_back(FrameOf(R));
    return Out;
}

// The main window of a child, in the folder the parent named.
struct ChildWindow {
    std::string Dir = ChildVar(ChildDirVar);
    TMainFormOptions Options;
    std::unique_ptr<TMainForm> Form;
    UserAnswers User;
    std::string Target() const { return Dir + "/Signals/run.zrp"; }
    void Build()
    {
        Options.ExeName = Dir + "/ozezudo";
        std::ofstream(Dir + "/ozezudo.portable");   // its "Signals" beside it
        Form = std::make_unique<TMainForm>(nullptr, Options);
        MainForm = Form.get();
        User.SaveName = Target();
    }
    ~ChildWindow()
    {
        MainForm = nullptr;
    }
};

}  // namespace

// ------------------------------------------------------------ the children

TEST(RecordingChild, RecordsUntilTheDiskIsFull)
{
    if (ChildVar(ChildDirVar).empty())
        GTEST_SKIP() << "started by RecordingShutdown";
    ChildWindow C;
    C.Build();
    C.User.MessageAnswer = mrYes;   // replace an older file of that name
    Find<TAction>(C.Form.get(), "actnSaveFile")->Execute();
    ASSERT_TRUE(Probe(*C.Form).Recording());
    C.User.Messages.clear();
    Bytes F(25, 0);
    F[0] = ':';
    F[1] = '?';
    F[2] = 25;
    for (int i = 0; i < 100; ++i) {
        F[22] = static_cast<uint8_t>(i);
        C.Form->Recorder().RecordMessage('W', 25, F.data());
    }
    EXPECT_FALSE(Probe(*C.Form).Recording());
    // Told once, after the frame that failed was handled.
    ProcessUntil([&] { return !C.User.Messages.empty(); }, 3000);
    ProcessFor(100);
    std::string Told = std::to_string(C.User.Messages.size()) + " message(s)\n";
    for (const auto& M : C.User.Messages)
        Told += M + "\n";
    WriteFileText(C.Dir + "/told", Told);
}

TEST(RecordingChild, RecordsFromTheAnalyzerUntilSignalled)
{
    if (ChildVar(ChildDirVar).empty())
        GTEST_SKIP() << "started by RecordingShutdown";
    ChildWindow C;
    C.Options.PortOverride = std::stoi(ChildVar("OZ_RECORD_CHILD_PORT"));
    C.Build();
    SetApplicationMainForm(C.Form.get());
    ZebbSer->SetBaudIfOpen(38400);
    Find<TAction>(C.Form.get(), "actnSerialModeBoth")->Execute();
    ASSERT_TRUE(ProcessUntil([&] { return Probe(*C.Form).SampleTime() > 5; }, 10000));
    CloseMainFormOnTerminationSignal();
    Find<TAction>(C.Form.get(), "actnSaveFile")->Execute();
    ASSERT_TRUE(Probe(*C.Form).Recording());
    if (ChildVar("OZ_RECORD_CHILD_ANNOTATE") == "1") {
        // The user is typing a note when the program is told to end or dies.
        ASSERT_TRUE(ProcessUntil([&] { return Probe(*C.Form).RecordedCount() >= 40; }, 10000));
        C.User.WhileAnnotating = [&] {
            WriteFileText(C.Dir + "/recording", "");
            while (!Application->Terminated())
                ProcessFor(5);
        };
        Find<TAction>(C.Form.get(), "actnAnnotate")->Execute();
    } else {
        WriteFileText(C.Dir + "/recording", "");
        Application->Run();
    }
    WriteFileText(C.Dir + "/closed", "");
}

TEST(RecordingChild, SignalledWhileTheRecordDialogIsUp)
{
    if (ChildVar(ChildDirVar).empty())
        GTEST_SKIP() << "started by RecordingShutdown";
    ChildWindow C;
    C.Build();
    SetApplicationMainForm(C.Form.get());
    CloseMainFormOnTerminationSignal();
    C.User.MessageAnswer = mrYes;   // replace the older recording of that name
    // The header is being typed when the program is told to end.
    C.User.Dialogs.Form("dlgRecord", mrOk, [&](TComponent*) {
        WriteFileText(C.Dir + "/dialog", "");
        while (!Application->Terminated())
            ProcessFor(5);
    });
    Find<TAction>(C.Form.get(), "actnSaveFile")->Execute();
    EXPECT_FALSE(Probe(*C.Form).Recording());
    WriteFileText(C.Dir + "/closed", "");
    SetTerminationSignalHandler(nullptr);
    SetApplicationMainForm(nullptr);
}

// ------------------------------------------------------------ the parents

TEST(RecordingShutdown, AFullDiskStopsTheRecordingOnWholeRecordsAndIsToldOnce)
{
    struct Case {
        const char* Name;
        bool TargetExists;
    };
    for (const Case& K : {Case{"new name", false}, Case{"name of an older file", true}}) {
        SCOPED_TRACE(K.Name);
        TTempDir D("ozrc");
        std::filesystem::create_directories(D / "Signals");
        const std::string Target = D / "Signals/run.zrp";
        if (K.TargetExists)
            WriteFileText(Target, "older recording");
        // Room for 20 records and part of the 21st.
        const pid_t Pid = StartChildTest("RecordingChild.RecordsUntilTheDiskIsFull",
                                     {std::string(ChildDirVar) + "=" + D.Path()}, 20 * 132 + 60);
        const int Status = WaitChild(Pid, 60000);
        ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;

        const std::string Told = FileText(D / "told");
        EXPECT_EQ(Told.rfind("1 message(s)\n", 0), 0u) << Told;
        EXPECT_NE(Told.find("File too large"), std::string::npos) << Told;
        const std::string Kept = K.TargetExists ? PartFileIn(D / "Signals") : Target;
        ASSERT_NE(Kept, "");
        EXPECT_NE(Told.find("\"" + Kept + "\""), std::string::npos) << Told;
        EXPECT_EQ(SizeOf(Kept), 20 * 132);
        const auto Records = ReadDataFile(Kept);
        EXPECT_EQ(TypesOf(Records), "!TJIH" + std::string(15, 'W'));
        if (K.TargetExists) {
            EXPECT_EQ(FileText(Target), "older recording");
        } else {
            EXPECT_TRUE(PartFilesIn(D / "Signals").empty());
        }
    }
}

TEST(RecordingShutdown, EveryAcknowledgedFrameIsInTheFileWhenTheProgramEndsOrDies)
{
    struct Case {
        const char* Name;
        int Signal;
        bool Annotating;
    };
    const Case Cases[] = {{"SIGTERM", SIGTERM, false},
                          {"SIGTERM while a note is typed", SIGTERM, true},
                          {"SIGKILL", SIGKILL, false},
                          {"SIGKILL while a note is typed", SIGKILL, true}};
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        TTempDir D("ozrc");
        sim::AnalyzerSim Sim;
        ASSERT_TRUE(Sim.Start());
        Sim.SetKeepSent(true);
        const std::string Target = D / "Signals/run.zrp";
        const pid_t Pid = StartChildTest("RecordingChild.RecordsFromTheAnalyzerUntilSignalled",
                                     {std::string(ChildDirVar) + "=" + D.Path(),
                                      "OZ_RECORD_CHILD_PORT=" + std::to_string(DeviceToPortNumber(Sim.SlavePath())),
                                      std::string("OZ_RECORD_CHILD_ANNOTATE=") + (K.Annotating ? "1" : "0")});
        const std::string Signals = D / "Signals";
        bool Recording = WaitFor([&] { return FileExists(D / "recording"); }, 20000) &&
                         WaitFor([&] { return SizeOf(PartFileIn(Signals)) >= 40 * 132; }, 10000);
        const int AckedBefore = Sim.AcksReceived();
        if (K.Annotating) {   // frames come and are acknowledged while the note is typed
            EXPECT_TRUE(WaitFor([&] { return Sim.AcksReceived() > AckedBefore + 10; }, 300));
        }
        const int Acked = Sim.AcksReceived();
        const std::string Part = PartFileIn(Signals);
        ::kill(Pid, K.Signal);
        const int Status = WaitChild(Pid, 30000);
        ASSERT_TRUE(Recording);
        Sim.Stop();

        std::string Kept = Target;
        if (K.Signal == SIGKILL) {
            EXPECT_TRUE(WIFSIGNALED(Status)) << Status;
            Kept = Part;
            EXPECT_FALSE(FileExists(Target));
        } else {
            EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
            EXPECT_TRUE(FileExists(D / "closed"));
            EXPECT_TRUE(PartFilesIn(Signals).empty());
        }
        EXPECT_EQ(SizeOf(Kept) % 132, 0);
        const auto Records = ReadDataFile(Kept);
        const std::string Types = TypesOf(Records);
        EXPECT_EQ(Types.substr(0, 5), "!TJIH");
        EXPECT_EQ(Types.find_first_not_of("Wps", 5), std::string::npos) << Types;
        EXPECT_EQ(CompareWithSent(FramesIn(Records), Sim.Sent(), static_cast<size_t>(Acked), true), "");
    }
}

// A request to end the program (a logout, a service stop) while the user
// fills in the record dialog: the recording never started, so it replaces
// nothing; the older recording the user agreed to replace is still there,
// and nothing else is left behind.
TEST(RecordingShutdown, ARecordingEndedBeforeItStartedReplacesNothing)
{
    TTempDir D("ozrc");
    const std::string Signals = D / "Signals";
    std::filesystem::create_directories(Signals);
    WriteFileText(Signals + "/run.zrp", "older recording");
    const pid_t Pid =
        StartChildTest("RecordingChild.SignalledWhileTheRecordDialogIsUp", {std::string(ChildDirVar) + "=" + D.Path()});
    const bool Up = WaitFor([&] { return FileExists(D / "dialog"); }, 20000);
    ::kill(Pid, SIGTERM);
    const int Status = WaitChild(Pid, 30000);
    ASSERT_TRUE(Up);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
    EXPECT_TRUE(FileExists(D / "closed"));
    EXPECT_EQ(FileText(Signals + "/run.zrp"), "older recording");
    EXPECT_TRUE(PartFilesIn(Signals).empty());
}
