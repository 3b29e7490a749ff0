// The connect handshake, the serial output mode, the About box and the
// shut-down, against the analyzer simulator on a pseudo-terminal.
#include "tests/support/BootLoaderClock.h"
#include "tests/support/ChildTest.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/EchoingPty.h"
#include "tests/support/HexFiles.h"
#include "tests/support/PortFaults.h"
#include "tests/support/PrivateHome.h"
#include "tests/support/PtyPeer.h"
#include "tests/support/QuickTimeOuts.h"
#include "tests/support/Waits.h"
#include "tests/workbench/MainRig.h"
#include "tests/workbench/RecordingRig.h"
#include "tests/support/Components.h"

#include "analyzer/dialogs/FlashLoadDialog.h"

#include "analyzer/dialogs/SearchComm.h"
#include "analyzer/dialogs/SelectComm.h"

#include "platform/testing/KeyStrokes.h"
#include "platform/core/ScopeGuard.h"
#include "platform/serial/ApdComPort.h"
#include "platform/serial/SerialLocks.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/application/Timer.h"
#include "platform/core/SysUtils.h"
#include "widgets/IcNumEdit.h"
#include "workbench/About.h"
#include "workbench/Threshold.h"
#include "tests/support/Artifacts.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The rates the program tried, as the analyzer's side of the line heard them.
class BaudWatch {
public:
    explicit BaudWatch(sim::AnalyzerSim& Sim) : FSim(Sim) { FSim.ClearRatesHeard(); }
    std::vector<int> Rates() const { return FSim.RatesHeard(); }

private:
    sim::AnalyzerSim& FSim;
};

std::string Payload(const sim::Frame& F)
{
    return std::string(F.Payload.begin(), F.Payload.end());
}

// What is written to standard error while it lives.
class StderrTap {
public:
    StderrTap() : FFile(std::tmpfile())
    {
        std::fflush(stderr);
        FSaved = ::dup(2);
        ::dup2(::fileno(FFile), 2);
    }
    ~StderrTap()
    {
        Restore();
        std::fclose(FFile);
    }
    StderrTap(const StderrTap&) = delete;
    StderrTap& operator=(const StderrTap&) = delete;
    std::string Text()
    {
        Restore();
        std::string Out;
        std::rewind(FFile);
        for (int C; (C = std::fgetc(FFile)) != EOF;)
            Out += static_cast<char>(C);
        return Out;
    }

private:
    void Restore()
    {
        std::fflush(stderr);
        if (FSaved >= 0) {
            ::dup2(FSaved, 2);
            ::close(FSaved);
            FSaved = -1;
        }
    }
    std::FILE* FFile;
    int FSaved = -1;
};

// Builds the window on Port (as --port names it) with every message box
// answered; the messages and what went to standard error.
struct PortOpenAttempt {
    std::vector<std::string> Messages;
    std::string Stderr;
    bool Open = false;
};

// A test run as root goes on as a user who is not root (nobody), in a home
// of its own that it hands over first.
void BecomeNobodyWhenRoot()
{
    if (::geteuid() != 0)
        return;
    ASSERT_TRUE(GiveHomeTo(65534, 65534));
    ASSERT_EQ(::setgid(65534), 0);
    ASSERT_EQ(::setuid(65534), 0);
}

PortOpenAttempt OpenAtStart(MainRig& R, int Port)
{
    R.Options.PortOverride = Port;
    DialogAnswers Answers(mrOk);
    StderrTap Tap;
    R.Build();
    PortOpenAttempt A;
    A.Stderr = Tap.Text();
    A.Messages = Answers.MessageTexts();
    A.Open = Find<TApdComPort>(R.Form.get(), "CommPort")->Open();
    return A;
}

void ExpectSaid(const PortOpenAttempt& A, const std::vector<std::string>& Says)
{
    ASSERT_EQ(A.Messages.size(), 1u);
    for (const std::string& S : Says)
        EXPECT_NE(A.Messages[0].find(S), std::string::npos) << S << " in\n" << A.Messages[0];
    EXPECT_NE(A.Stderr.find("ozezudo: " + A.Messages[0] + "\n"), std::string::npos) << A.Stderr;
    EXPECT_FALSE(A.Open);
}

std::string StatusText(TMainForm& F)
{
    return Find<TStatusBar>(&F, "StatusBar")->Panels()->Items(0)->Text();
}

// The About box's four lines as Help > About shows them.
std::vector<std::string> AboutLines(TMainForm& F)
{
    TdlgAbout About(nullptr);
    dlgAbout = &About;
    std::vector<std::string> Lines;
    DialogAnswers Answers;
    Answers.Form("dlgAbout", mrOk, [&](TComponent* Form) {
        for (const char* Name : {"ProductName", "WVersion", "FVersion", "lblDevSN"})
            Lines.push_back(Find<TLabel>(Form, Name)->Caption());
    });
    Find<TAction>(&F, "actnAbout")->Execute();
    dlgAbout = nullptr;
    return Lines;
}

// Communications > Search on the simulator's line alone, without the pause
// after a find, while it lives.
struct SimSearch {
    TdlgSearchCommPorts Dialog{nullptr, ZebbSer};
    explicit SimSearch(int Port)
    {
        dlgSearchCommPorts = &Dialog;
        Dialog.SetFoundPauseMs(50);
        Dialog.SetPortLister([Port] { return std::vector<int32_t>{Port}; });
    }
    ~SimSearch() { dlgSearchCommPorts = nullptr; }
    SimSearch(const SimSearch&) = delete;
    SimSearch& operator=(const SimSearch&) = delete;
};

// File > Load Flash answered as the user answers it: Code and then Text
// chosen with the Browse buttons, then OK; the dialog closes by its timer
// once the load is over. Every message box is answered Answer (the offer of
// a search among them). What the user was told.
std::vector<std::string> LoadFlash(TMainForm& F, const std::string& Code, const std::string& Text, int Answer)
{
    DialogAnswers Answers;
    Answers.Messages(Answer);
    std::vector<std::string> Files = {Code, Text};
    Answers.On(TDialogKind::OpenFile, [&](const TDialogRequest&, TDialogAnswer& A) {
        A.FileName = Files.front();
        A.ModalResult = mrOk;
        Files.erase(Files.begin());
        return true;
    });
    Answers.Form("dlgFlashLoad", mrNone, [&](TComponent* Form) {
        Find<TButton>(Form, "btnCodeFile")->Click();
        Find<TButton>(Form, "btnTextFile")->Click();
        Find<TButton>(Form, "btnOk")->Click();
        TTimer* Done = Find<TTimer>(Form, "tmrDone");
        Done->OnTimer(Done);
    });
    EXPECT_TRUE(Find<TAction>(&F, "actnLoadFirmware")->Execute());
    return Answers.MessageTexts();
}

// A window connected to the simulator at its own rate, with the flash-load
// dialog and Search on the simulator's line, and a folder for the firmware
// files with the text file every load takes.
struct FirmwareRig {
    MainRig R;
    std::unique_ptr<TdlgFlashLoad> Flash;
    std::unique_ptr<SimSearch> Search;
    TTempDir Dir{"firmware"};
    const std::string TextFile = Dir.Write("text.hex", MakeHexFile(2, 1).Text);

    void Connect()
    {
        ASSERT_TRUE(R.Sim.Start());
        R.Sim.SetNakOtherRates(true);   // probes at other rates fail at once
        R.Options.PortOverride = DeviceToPortNumber(R.Sim.SlavePath());
        R.ConnectAtOwnRate();
        Flash = std::make_unique<TdlgFlashLoad>(nullptr, ZebbSer);
        dlgFlashLoad = Flash.get();
        Search = std::make_unique<SimSearch>(R.Options.PortOverride);
    }
    ~FirmwareRig() { dlgFlashLoad = nullptr; }
    // Loads Code; the boot loader refuses its third record each time when
    // Fails. The offer of a search is answered No. What the user was told.
    std::vector<std::string> Load(const std::string& Code, bool Fails = false)
    {
        if (Fails)
            R.Sim.BootLoader().NakRecord(2, 5);
        BootLoaderClock Clock(R.Sim,
                              [this] { return Find<TLabel>(Flash.get(), "Label2")->Caption().rfind("Flashing", 0) == 0; });
        return LoadFlash(*R.Form, Code, TextFile, mrNo);
    }
};

}  // namespace

// A port that cannot be opened at start is said in a message box and on
// standard error: which port, what the system answered and what the user
// can do. The window starts all the same, with the port closed.
TEST(PortFailure, MissingAndBusyPortsSayWhichAndWhy)
{
    BusyPort Busy;
    ASSERT_TRUE(Busy.Ok());
    const int Missing = MissingUsbPortNumber();
    const struct {
        int Port;
        std::vector<std::string> Says;
    } Cases[] = {
        {Missing, {"The serial port " + PortNumberToDevice(Missing) + " could not be opened: no such device.",
                   "plugged in", "Communications > Comm Port"}},
        {Busy.Number(),
         {"The serial port " + Busy.Device() + " could not be opened: it is in use by another program.\nClose",
          "Communications > Comm Port"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Says[0]);
        MainRig R;
        const PortOpenAttempt A = OpenAtStart(R, C.Port);
        ExpectSaid(A, C.Says);
        EXPECT_FALSE(Probe(*R.Form).Connected());
    }
    EXPECT_TRUE(Busy.Ok());
}

// A device node the user may not open: permission denied, and how to join
// the dialout group. Run in a child that is not root (root may open any
// node), on a pseudo-terminal nobody may read or write.
TEST(PortFailureChild, PermissionDenied)
{
    const std::string Device = ChildVar("OZ_DENIED_PORT");
    if (Device.empty())
        GTEST_SKIP() << "started by PortFailure.PermissionDeniedSaysHowToJoinDialout";
    ASSERT_NO_FATAL_FAILURE(BecomeNobodyWhenRoot());
    MainRig R;
    const PortOpenAttempt A = OpenAtStart(R, DeviceToPortNumber(Device));
    ExpectSaid(A, {"The serial port " + Device + " could not be opened: permission denied.",
                   "sudo adduser $USER dialout", "log out and log in again"});
}

TEST(PortFailure, PermissionDeniedSaysHowToJoinDialout)
{
    TPtyPeer Peer;
    ASSERT_TRUE(Peer.Ok());
    ASSERT_EQ(::chmod(Peer.DevicePath().c_str(), 0), 0);
    EXPECT_TRUE(RunChildTest("PortFailureChild.PermissionDenied", {"OZ_DENIED_PORT=" + Peer.DevicePath()}));
}

// A lock file for the port that a program which has ended left behind, and
// which this user may not remove (another user's, in the shared lock
// folder, which is sticky): the port is not said to be in use, but what
// holds it, whose it is and how to remove it. Run in a child that is not
// root, on a pseudo-terminal anyone may use, with a lock folder of the
// test's own: sticky and the file root's where the test runs as root, else
// a folder no one but root may change.
TEST(PortFailureChild, StaleLock)
{
    const std::string Device = ChildVar("OZ_STALE_LOCK_PORT");
    if (Device.empty())
        GTEST_SKIP() << "started by PortFailure.StaleLockOfAnotherUserSaysWhoseAndHowToRemoveIt";
    ASSERT_NO_FATAL_FAILURE(BecomeNobodyWhenRoot());
    SetSerialLockFolder(ChildVar("OZ_LOCK_FOLDER"));
    TScopeExit SystemFolder([] { SetSerialLockFolder(""); });
    const std::string Lock = SerialLockFile(Device);
    MainRig R;
    const PortOpenAttempt A = OpenAtStart(R, DeviceToPortNumber(Device));
    ExpectSaid(A, {"The serial port " + Device + " could not be opened: a lock file left by a program that has "
                   "ended holds it.",
                   "The lock file " + Lock + " belongs to " + ChildVar("OZ_LOCK_OWNER") + ";",
                   "(process " + ChildVar("OZ_LOCK_PID") + ") has ended, and nothing has the port open.",
                   "    sudo rm " + Lock + "\n", "Communications > Comm Port"});
    ASSERT_EQ(A.Messages.size(), 1u);
    EXPECT_EQ(A.Messages[0].find("in use"), std::string::npos) << A.Messages[0];
}

TEST(PortFailure, StaleLockOfAnotherUserSaysWhoseAndHowToRemoveIt)
{
    TPtyPeer Peer;
    ASSERT_TRUE(Peer.Ok());
    ASSERT_EQ(::chmod(Peer.DevicePath().c_str(), 0666), 0);
    TTempDir Folder("ozlock");
    // The id of a process that has ended: a child that is waited for.
    const pid_t Ended = ::fork();
    if (Ended == 0)
        ::_exit(0);
    ASSERT_GT(Ended, 0);
    ASSERT_EQ(::waitpid(Ended, nullptr, 0), Ended);
    // As the serial library writes it: the id, the program, the machine.
    char Host[256] = {};
    ASSERT_EQ(::gethostname(Host, sizeof Host - 1), 0);
    SetSerialLockFolder(Folder.Path());
    const std::string Lock = SerialLockFile(Peer.DevicePath());
    SetSerialLockFolder("");
    Folder.Write(Lock.substr(Folder.Path().size() + 1), std::to_string(Ended) + "\nozezudo\n" + Host + "\n");
    const bool Root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(Folder.Path().c_str(), Root ? 01777 : 0555), 0);
    TScopeExit Writable([&] { ::chmod(Folder.Path().c_str(), 0700); });
    const passwd* Owner = ::getpwuid(::geteuid());
    ASSERT_NE(Owner, nullptr);
    EXPECT_TRUE(RunChildTest("PortFailureChild.StaleLock",
                             {"OZ_STALE_LOCK_PORT=" + Peer.DevicePath(), "OZ_LOCK_FOLDER=" + Folder.Path(),
                              "OZ_LOCK_PID=" + std::to_string(Ended), "OZ_LOCK_OWNER=" + std::string(Owner->pw_name)}));
    EXPECT_TRUE(std::filesystem::exists(Lock)) << "the lock file is the user's to remove";
}

// A silent analyzer on a port that is there stays connected. A port that
// goes away (the line hung up under the program) ends the connection: the
// status bar says the analyzer is gone, the commands that need it are
// disabled (those that find it again are not) and About shows no identity.
// Opening a port changes none of that; the analyzer answering again does.
TEST(PortGone, TheWindowSaysTheAnalyzerIsGoneUntilItAnswersAgain)
{
    MainRig R;
    ASSERT_TRUE(R.Sim.Start());
    R.Sim.SetNakOtherRates(true);   // probes at other rates fail at once
    R.Options.PortOverride = DeviceToPortNumber(R.Sim.SlavePath());
    R.Connect();
    TMainForm& F = *R.Form;
    ASSERT_TRUE(Probe(F).Connected());
    R.Sim.SetSilent(true);
    ProcessFor(300);
    EXPECT_TRUE(Probe(F).Connected());
    EXPECT_EQ(StatusText(F), "");

    // The port it went away from: the simulator started again may get
    // another terminal.
    const std::string Gone = R.Sim.SlavePath();
    R.Sim.HangUp();
    auto* Port = Find<TApdComPort>(&F, "CommPort");
    ASSERT_TRUE(ProcessUntil([&] { return !Port->Open(); }, 5000));
    const std::vector<TAction*> NeedIt = ActionsNamed(
        &F, {"actnZeroAll", "actnZeroFlow", "actnZeroHPress", "actnZeroLPress", "actnZeroOxygen21",
             "actnSerialModeBoth", "actnBDThreshold", "actnBarometricPressure", "actnGasSettings",
             "actnGasCalculator", "actnLoadFirmware"});
    const std::vector<TAction*> FindIt = ActionsNamed(&F, {"actnSearchComm", "actnSelectPort", "actnAbout"});
    auto ExpectGone = [&](const char* When) {
        SCOPED_TRACE(When);
        EXPECT_FALSE(Probe(F).Connected());
        EXPECT_EQ(StatusText(F), "Analyzer gone: " + Gone + " went away");
        for (TAction* A : NeedIt)
            EXPECT_FALSE(A->Enabled()) << A->Name();
        for (TAction* A : FindIt)
            EXPECT_TRUE(A->Enabled()) << A->Name();
        EXPECT_EQ(AboutLines(F)[2], "Device Version (analyzer gone)");
        EXPECT_EQ(AboutLines(F)[3], "Device Serial Number (analyzer gone)");
    };
    ExpectGone("hung up");
    {
        DialogAnswers Answers(mrOk);
        EXPECT_FALSE(Find<TAction>(&F, "actnZeroAll")->Execute());
        EXPECT_TRUE(Answers.MessageTexts().empty());
    }

    R.Sim.SetSilent(false);
    ASSERT_TRUE(R.Sim.Start());
    TPortSettings Settings = ZebbSer->GetPortSettings();
    Settings.ComNumber = DeviceToPortNumber(R.Sim.SlavePath());
    ASSERT_EQ(F.OpenCommPort(Settings), opOpened);
    ExpectGone("port opened again");

    Find<TAction>(&F, "actnInitCommunications")->Execute();
    EXPECT_TRUE(Probe(F).Connected());
    EXPECT_EQ(StatusText(F), "");
    for (TAction* A : NeedIt)
        EXPECT_TRUE(A->Enabled()) << A->Name();
    EXPECT_EQ(AboutLines(F)[2], "Device Version 01.08.09");
    EXPECT_EQ(AboutLines(F)[3], "Device Serial Number 123456");
}

// The port goes away while a recording runs: the recording stays open with
// what it has, and the status bar says so, whole. Closing the recording
// leaves a whole file, and the status bar still says the analyzer is gone.
TEST(PortGone, ARecordingKeepsWhatItHas)
{
    MainRig R;
    UserAnswers User;
    User.SaveName = R.Dir + "/Signals/run.zrp";
    R.StartSim();
    R.ConnectAtOwnRate();
    TMainForm& F = *R.Form;
    ASSERT_TRUE(ProcessUntil([&] { return Probe(F).SampleTime() > 5; }, 10000));
    Find<TAction>(&F, "actnSaveFile")->Execute();
    ASSERT_TRUE(ProcessUntil([&] { return Probe(F).RecordedCount() > 30; }, 10000));

    R.Sim.HangUp();
    auto* Port = Find<TApdComPort>(&F, "CommPort");
    ASSERT_TRUE(ProcessUntil([&] { return !Port->Open(); }, 5000));
    EXPECT_FALSE(Probe(F).Connected());
    EXPECT_TRUE(Probe(F).Recording());
    const std::string Gone = "Analyzer gone: " + R.Sim.SlavePath() + " went away";
    EXPECT_EQ(StatusText(F), Gone + " - run.zrp keeps what was recorded");
    auto* Bar = Find<TStatusBar>(&F, "StatusBar");
    Bar->Canvas()->SetFont(Bar->Font());
    const TRect Panel = Bar->PanelRect(0);
    // The panel's room for text: its width less the gap and the margins.
    EXPECT_GE(Panel.Right - Panel.Left - 6, Bar->Canvas()->TextWidth(StatusText(F)));
    const int64_t Recorded = Probe(F).RecordedCount();
    EXPECT_TRUE(User.Messages.empty());

    Find<TAction>(&F, "actnCloseFile")->Execute();
    EXPECT_EQ(static_cast<int64_t>(ReadDataFile(User.SaveName).size()), Recorded);
    EXPECT_EQ(StatusText(F), Gone);
}

// A bench analyzer that listens at 38,400 baud only: probes at 2,400, 19,200
// and 38,400, output switched to both, then version and serial number (read
// twice), and the identity reaches the window.
TEST(Handshake, BenchAnalyzerAtItsOwnRate)
{
    MainRig R;
    R.StartSim();
    R.Build();
    BaudWatch Watch(R.Sim);
    Find<TAction>(R.Form.get(), "actnInitCommunications")->Execute();
    EXPECT_EQ(Watch.Rates(), (std::vector<int>{2400, 19200, 38400}));
    // The connect reply itself asks for the version ('J') before the
    // handshake goes on; each serial-number reading takes two registers.
    EXPECT_EQ(R.Types(), "GJMJEEEE");
    ASSERT_EQ(R.Got('M').size(), 1u);
    EXPECT_EQ(Payload(R.Got('M')[0]), "3");
    EXPECT_TRUE(Probe(*R.Form).Connected());
    EXPECT_EQ(R.Form->DeviceVersion(), "01.08.09");
    EXPECT_EQ(R.Form->SerialNumber(), "123456");
    EXPECT_EQ(R.Form->DeviceKind(), dkAnalyzer);
    EXPECT_TRUE(Find<TAction>(R.Form.get(), "actnSerialModeBoth")->Checked());
    EXPECT_TRUE(Find<TMenuItem>(R.Form.get(), "mnuFlowPort")->Visible());
    EXPECT_FALSE(Find<TMenuItem>(R.Form.get(), "mnuZRMobile")->Visible());
}

// A handheld reads its serial number from memory instead of the registers,
// and the menus switch to the handheld's.
TEST(Handshake, HandheldReadsMemorySerialAndSwitchesMenus)
{
    MainRig R;
    {
        auto L = R.Sim.Lock();
        R.Sim.Device().Kind = sim::DeviceKind::Handheld;
    }
    R.StartSim();
    R.Connect();
    EXPECT_TRUE(Probe(*R.Form).Connected());
    EXPECT_EQ(R.Form->DeviceKind(), dkHandheld);
    EXPECT_EQ(R.Got('E').size(), 0u);
    // Both readings ask for the same memory, so they show as one type here.
    EXPECT_EQ(R.Types(), "GJMJr");
    EXPECT_GE(R.Got('r').size(), 2u);
    EXPECT_EQ(R.Form->SerialNumber(), "HH0012345");
    EXPECT_TRUE(Find<TMenuItem>(R.Form.get(), "mnuZRMobile")->Visible());
    EXPECT_FALSE(Find<TMenuItem>(R.Form.get(), "mnuFlowPort")->Visible());
    EXPECT_FALSE(Find<TMenuItem>(R.Form.get(), "mnuZeroingMode")->Visible());
    EXPECT_FALSE(Find<TMenuItem>(R.Form.get(), "mnuCalibVIDuri")->Visible());
    EXPECT_FALSE(R.Form->ActionWanted(Find<TAction>(R.Form.get(), "actnLoadFirmware")));
    EXPECT_FALSE(R.Form->ActionWanted(Find<TAction>(R.Form.get(), "actnZeroFlow")));
    EXPECT_TRUE(R.Form->ActionWanted(Find<TAction>(R.Form.get(), "actnDownloadFiles")));
}

// An analyzer answering at 2,400 baud gets no 19,200 probe; the connection
// is judged at 38,400, where it does not listen, so it is not connected and
// closing sends it nothing.
TEST(Handshake, AnsweredAt2400SkipsTheMiddleRate)
{
    MainRig R;
    {
        auto L = R.Sim.Lock();
        R.Sim.Device().ConnectBaud = 2400;
    }
    R.StartSim();
    R.Build();
    BaudWatch Watch(R.Sim);
    Find<TAction>(R.Form.get(), "actnInitCommunications")->Execute();
    EXPECT_EQ(Watch.Rates(), (std::vector<int>{2400, 38400}));
    EXPECT_FALSE(Probe(*R.Form).Connected());
    // Not connected: no version or serial-number reading of its own.
    ASSERT_TRUE(WaitUntil([&R] { return R.Sim.HeardAll(); }));
    EXPECT_EQ(R.Types(), "GJ");
    R.Sim.ClearReceived();
    R.Form->Close();
    ProcessFor(100);
    ASSERT_TRUE(WaitUntil([&R] { return R.Sim.HeardAll(); }));   // what it sent is heard by now
    EXPECT_EQ(R.Types(), "");
}

// A bench analyzer whose identity reply is lost (the version never comes)
// is connected but not identified: the user is told so and offered a
// search, which identifies it when the reply gets through. (The handshake
// tells the same way.)
TEST(Handshake, AnAnalyzerThatWasNotIdentifiedIsToldAndSearchIsOffered)
{
    std::atomic<bool> Lose{true};   // outlives the simulator's thread
    MainRig R;
    R.Sim.OnCommand('J', [&Lose](sim::AnalyzerSim& S, const sim::Frame&) {
        const std::string Text = "01.08.09";
        if (!Lose)
            S.Reply('j', sim::Bytes(Text.begin(), Text.end()));
    });
    ASSERT_TRUE(R.Sim.Start());
    R.Sim.SetNakOtherRates(true);   // probes at other rates fail at once
    R.Build();
    SimSearch Search(DeviceToPortNumber(R.Sim.SlavePath()));
    DialogAnswers Answers;
    Answers.On(TDialogKind::MessageBox, [&](const TDialogRequest&, TDialogAnswer& A) {
        Lose = false;   // the line is quiet again when the user searches
        A.ModalResult = mrYes;
        return true;
    });
    Find<TAction>(R.Form.get(), "actnSearchComm")->Execute();
    ASSERT_EQ(Answers.MessageTexts().size(), 1u);
    const std::string Told = Answers.MessageTexts()[0];
    for (const std::string& Says : {"The analyzer on " + R.Sim.SlavePath() + " answered but did not say which "
                                    "analyzer it is", std::string("Search for the analyzer now (Communications > Search)?")})
        EXPECT_NE(Told.find(Says), std::string::npos) << Told;
    EXPECT_TRUE(Probe(*R.Form).Connected());
    EXPECT_EQ(R.Form->DeviceVersion(), "01.08.09");
    EXPECT_EQ(R.Form->DeviceKind(), dkAnalyzer);
    EXPECT_FALSE(Find<TMenuItem>(R.Form.get(), "mnuZRMobile")->Visible());
    EXPECT_EQ(Answers.MessageTexts().size(), 1u);
}

// With the port closed the handshake sends nothing and changes nothing.
TEST(Handshake, ClosedPortDoesNothing)
{
    MainRig R;
    R.Build();
    Find<TAction>(R.Form.get(), "actnInitCommunications")->Execute();
    EXPECT_FALSE(Probe(*R.Form).Connected());
    EXPECT_EQ(R.Form->DeviceVersion(), "");
    EXPECT_EQ(R.Form->DeviceKind(), dkAnalyzer);
    EXPECT_FALSE(Find<TAction>(R.Form.get(), "actnSerialModeBoth")->Checked());
}

// An empty version reply leaves a connected analyzer's kind alone (it would
// otherwise read as the oldest firmware and get the old parameter scaling),
// and the version the connect reply gave.
TEST(Handshake, EmptyVersionReplyKeepsTheKind)
{
    MainRig R;
    R.Build();
    R.Form->ConfigureForDevice(1, "01.08.09");
    R.Form->SetDeviceVersion("");
    EXPECT_EQ(R.Form->DeviceKind(), dkAnalyzer);
    EXPECT_EQ(R.Form->DeviceVersion(), "01.08.09");
    EXPECT_TRUE(Find<TMenuItem>(R.Form.get(), "mnuFlowPort")->Visible());
}

// The serial-mode commands: each sends its code and checks itself, even
// when the analyzer does not acknowledge; then it says it was not done.
TEST(SerialMode, SendsItsCodeAndChecksItself)
{
    MainRig R;
    R.StartSim();
    R.Build();
    ZebbSer->SetBaudIfOpen(38400);
    struct Case {
        const char* Action;
        const char* Code;
    };
    const Case Cases[] = {{"actnSerialModeWaveform", "1"},
                          {"actnSerialModeParameters", "2"},
                          {"actnSerialModeNone", "0"},
                          {"actnSerialModeBoth", "3"}};
    for (const Case& C : Cases) {
        R.Sim.ClearReceived();
        TAction* A = Find<TAction>(R.Form.get(), C.Action);
        ASSERT_TRUE(A->Execute());
        ASSERT_EQ(R.Got('M').size(), 1u) << C.Code;
        EXPECT_EQ(Payload(R.Got('M')[0]), C.Code);
        for (TAction* B : ActionsNamed(R.Form.get(), {"actnSerialModeBoth", "actnSerialModeWaveform",
                                                      "actnSerialModeParameters", "actnSerialModeNone"}))
            EXPECT_EQ(B->Checked(), A == B) << C.Code << " " << B->Name();
    }
    R.Sim.SetSilent(true);
    QuickTimeOuts Quick;
    DialogAnswers Answers(mrOk);
    Find<TAction>(R.Form.get(), "actnSerialModeWaveform")->Execute();
    EXPECT_TRUE(Find<TAction>(R.Form.get(), "actnSerialModeWaveform")->Checked());
    EXPECT_FALSE(Find<TAction>(R.Form.get(), "actnSerialModeBoth")->Checked());
    ASSERT_EQ(Answers.MessageTexts().size(), 1u);
    EXPECT_EQ(Answers.MessageTexts()[0].rfind("\"Waveform\" was not done: the analyzer on " + R.Sim.SlavePath() +
                                                  " did not answer.",
                                              0),
              0u)
        << Answers.MessageTexts()[0];
}

// While a serial-mode command waits for the analyzer, the other device
// commands cannot start; afterwards they can again.
TEST(SerialMode, OtherDeviceCommandsWaitTheirTurn)
{
    MainRig R;
    R.StartSim();
    R.ConnectAtOwnRate();
    R.Sim.SetSilent(true);
    bool Seen = false;
    bool OthersEnabled = true;
    bool AboutEnabled = false;
    TTimer Probe(nullptr);
    Probe.SetInterval(30);
    Probe.OnTimer = [&](TObject*) {
        Probe.SetEnabled(false);
        Seen = true;
        OthersEnabled = false;
        for (TAction* A : ActionsNamed(R.Form.get(), {"actnSerialModeNone", "actnSelectPort", "actnInitCommunications"}))
            OthersEnabled = OthersEnabled || A->Enabled();
        AboutEnabled = Find<TAction>(R.Form.get(), "actnAbout")->Enabled();
        // A second command started now would not run.
        EXPECT_FALSE(Find<TAction>(R.Form.get(), "actnSerialModeNone")->Execute());
    };
    Probe.SetEnabled(true);
    {
        DialogAnswers Answers(mrOk);   // the analyzer did not take it
        Find<TAction>(R.Form.get(), "actnSerialModeWaveform")->Execute();
    }
    EXPECT_TRUE(Seen);
    EXPECT_FALSE(OthersEnabled);
    EXPECT_TRUE(AboutEnabled) << "not a device command";
    EXPECT_TRUE(Find<TAction>(R.Form.get(), "actnSerialModeNone")->Enabled());
    EXPECT_TRUE(Find<TAction>(R.Form.get(), "actnSelectPort")->Enabled());
}

// Closing a connected window stops the analyzer's output ('M' 'X') before
// the port closes, saves the settings and ends the protocol's waits.
TEST(Shutdown, ConnectedCloseStopsOutputAndSaves)
{
    MainRig R;
    R.StartSim();
    R.ConnectAtOwnRate();
    ASSERT_TRUE(Probe(*R.Form).Connected());
    R.Sim.ClearReceived();
    R.Form->Close();
    ASSERT_TRUE(R.Got('M').size() >= 1u) << R.Types();
    EXPECT_EQ(Payload(R.Got('M').back()), "X");
    EXPECT_FALSE(Find<TApdComPort>(R.Form.get(), "CommPort")->Open());
    EXPECT_TRUE(ZebbSer->Closing());
    EXPECT_EQ(R.IniValue("Settings", "Flow Unit"), "10");
}

// A device that went away cannot be switched off; the settings are saved
// all the same.
TEST(Shutdown, SavesEvenWhenTheAnalyzerIsGone)
{
    MainRig R;
    R.StartSim();
    R.ConnectAtOwnRate();
    ASSERT_TRUE(Probe(*R.Form).Connected());
    R.Sim.HangUp();
    ASSERT_TRUE(ProcessUntil([&R] { return !Find<TApdComPort>(R.Form.get(), "CommPort")->Open(); }));
    R.Form->SetBounds(30, 40, 700, 500);
    R.Form->Close();
    EXPECT_EQ(R.IniValue("Window Settings", "Width"), "700");
    EXPECT_EQ(R.IniValue("Window Settings", "Top"), "40");
}

// Exit from the menu ends every protocol wait before the window closes.
TEST(Shutdown, ExitEndsProtocolWaits)
{
    MainRig R;
    R.Build();
    Find<TMenuItem>(R.Form.get(), "Exit1")->Click();
    EXPECT_TRUE(ZebbSer->Closing());
    EXPECT_FALSE(R.Form->Visible());
}

// Communications > Search: an analyzer found is connected as after the
// handshake (output on, identity read). A later search that finds nothing
// (the analyzer stopped answering) says so and keeps the connection: the
// port reopened, the stream going on, nothing new saved as the user's port.
TEST(SearchComm, FindsTheAnalyzerAndAFailedSearchKeepsTheConnection)
{
    MainRig R;
    ASSERT_TRUE(R.Sim.Start());
    R.Sim.SetNakOtherRates(true);   // probes at other rates fail at once
    R.Build();
    TMainForm& F = *R.Form;
    auto* Port = Find<TApdComPort>(&F, "CommPort");
    ASSERT_FALSE(Port->Open());
    const int SimPort = DeviceToPortNumber(R.Sim.SlavePath());
    SimSearch Search(SimPort);
    DialogAnswers Answers;
    Answers.Messages(mrOk);

    Find<TAction>(&F, "actnSearchComm")->Execute();
    EXPECT_TRUE(Answers.MessageTexts().empty());
    EXPECT_TRUE(Probe(F).Connected());
    EXPECT_TRUE(Find<TAction>(&F, "actnSerialModeBoth")->Checked());
    EXPECT_EQ(F.SerialNumber(), "123456");
    EXPECT_EQ(F.DeviceVersion(), "01.08.09");
    ASSERT_TRUE(Port->Open());
    EXPECT_EQ(Port->Baud(), 38400);
    ASSERT_TRUE(ProcessUntil([&] { return Probe(F).SampleTime() > 5; }, 5000));

    R.Sim.SetNakFrames(1000);   // every probe at the analyzer's rate is refused
    Search.Dialog.SetPortLister([] { return std::vector<int32_t>{DeviceToPortNumber("/dev/ttyUSB98")}; });
    Find<TAction>(&F, "actnSearchComm")->Execute();
    ASSERT_EQ(Answers.MessageTexts().size(), 1u);
    const std::string Told = Answers.MessageTexts()[0];
    EXPECT_NE(Told.find(R.Sim.SlavePath() + " is in use again."), std::string::npos) << Told;
    EXPECT_TRUE(Probe(F).Connected());
    ASSERT_TRUE(Port->Open());
    EXPECT_EQ(Port->ComNumber(), SimPort);
    EXPECT_EQ(Port->Baud(), 38400);
    const int32_t After = Probe(F).SampleTime();
    EXPECT_TRUE(ProcessUntil([&] { return Probe(F).SampleTime() > After + 5; }, 5000));
    F.Close();
    EXPECT_EQ(R.IniValue("Communications", "Comm"), "<none>");
}

// Search on a noisy line (junk between frames, frames in pieces) says what
// happened, in one message, whatever the user answers to it: found and
// identified says nothing more (an identity reply lost now and then is asked
// for again); a line that answers but whose replies cannot be read (every
// probe refused, every reply garbled) says so and what to check; a line
// where nothing answers says that. An analyzer not identified that was
// connected before is not said again beside it. (Found but not identified:
// Handshake.AnAnalyzerThatWasNotIdentifiedIsToldAndSearchIsOffered.)
TEST(SearchComm, OnANoisyLineSaysWhatHappened)
{
    std::atomic<int> Lose{0};   // identity replies still to lose; outlives the simulator's thread
    MainRig R;
    R.Sim.OnCommand('J', [&Lose](sim::AnalyzerSim& S, const sim::Frame&) {
        const std::string Text = "01.08.09";
        if (Lose.fetch_sub(1) <= 0)
            S.Reply('j', sim::Bytes(Text.begin(), Text.end()));
    });
    ASSERT_TRUE(R.Sim.Start());
    R.Sim.SetNakOtherRates(true);   // probes at other rates fail at once
    R.Sim.SetGarbage(true);
    R.Sim.SetSplitWrites(true);
    R.Build();
    TMainForm& F = *R.Form;
    SimSearch Search(DeviceToPortNumber(R.Sim.SlavePath()));
    const std::string Unreadable = "Something answers on " + R.Sim.SlavePath() + ", but its replies cannot be read";
    const struct {
        const char* What;
        int Lost;       // identity replies lost
        int Refused;    // frames the analyzer refuses (the search's probes)
        int Garbled;    // frames the analyzer sends with a wrong checksum
        bool Silent;
        std::string Says;   // "": nothing
        const char* Version;
    } Cases[] = {
        {"found, identified after two identity replies were lost", 2, 0, 0, false, "", "01.08.09"},
        {"every probe refused", 1000, 1000, 0, false, Unreadable, ""},
        {"every reply garbled", 0, 0, 100000, false, Unreadable, ""},
        {"nothing answers", 0, 0, 0, true, "No analyzer answered on the ports searched (" + R.Sim.SlavePath() + ")",
         ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Lose = C.Lost;
        F.ConfigureForDevice(1, "");   // not identified yet
        R.Sim.SetNakFrames(C.Refused);
        R.Sim.SetBadChecksums(C.Garbled);
        R.Sim.SetSilent(C.Silent);
        std::optional<QuickTimeOuts> Quick;   // a silent line's time-outs
        if (C.Silent)
            Quick.emplace();
        DialogAnswers Answers;
        Answers.Messages(mrYes);   // an offer to search again would go round once more
        Find<TAction>(&F, "actnSearchComm")->Execute();
        const std::vector<std::string> Told = Answers.MessageTexts();
        ASSERT_EQ(Told.size(), C.Says.empty() ? 0u : 1u) << (Told.empty() ? "" : Told.back());
        if (!C.Says.empty()) {
            EXPECT_EQ(Told[0].rfind(C.Says, 0), 0u) << Told[0];
            EXPECT_NE(Told[0].find(R.Sim.SlavePath() + " is in use again."), std::string::npos) << Told[0];
        }
        if (C.Says == Unreadable) {
            EXPECT_NE(Told[0].find("Check that the cable"), std::string::npos) << Told[0];
        }
        EXPECT_TRUE(Probe(F).Connected());
        EXPECT_EQ(F.DeviceVersion(), C.Version);
        R.Sim.SetNakFrames(0);
        R.Sim.SetBadChecksums(0);
        R.Sim.SetSilent(false);
    }
}

// An analyzer that answers nothing from the start: the status bar says no
// analyzer answers on its port and how to search for one. A command that
// needs an answer says it was not done and why (no answer, refused each
// time it was sent, no port open), once, and sends nothing more. Once the
// analyzer answers (a search finds it) the status bar says nothing of it,
// and the commands go through without a word.
TEST(SilentAnalyzer, TheWindowAndItsCommandsSayThatNothingAnswers)
{
    MainRig R;
    ASSERT_TRUE(R.Sim.Start());
    R.Sim.SetNakOtherRates(true);
    R.Sim.SetSilent(true);
    const std::string Port = R.Sim.SlavePath();
    R.Options.PortOverride = DeviceToPortNumber(Port);
    // Quick once the simulator has handled what it was sent: its refusals
    // and its answers to the search come inside the program's waits.
    QuickTimeOuts Quick([&R] { return R.Sim.HeardAll(); });
    R.Connect();
    TMainForm& F = *R.Form;
    EXPECT_FALSE(Probe(F).Connected());
    EXPECT_EQ(StatusText(F), "No analyzer answers on " + Port + " - find it with Communications > Search");

    const std::string NoAnswer = " was not done: the analyzer on " + Port + " did not answer.";
    const std::string Refused = " was not done: the analyzer on " + Port + " refused the command each time it was sent";
    const struct {
        const char* Action;
        int Refuse;   // frames the analyzer refuses; 0: it answers nothing
        std::string Says;
        std::string Sent;   // the zero codes that went out
    } Cases[] = {
        {"actnZeroAll", 0, "\"Zero All\"" + NoAnswer, "2"},
        {"actnZeroFlow", 0, "\"Zero Flow\"" + NoAnswer, "F"},
        {"actnFlowPortHigh", 1000, "\"High Flow Port\"" + Refused, ""},
        {"actnBDBiDi", 0, "\"Bi-Directional\"" + NoAnswer, ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Action);
        R.Sim.SetSilent(C.Refuse == 0);
        R.Sim.SetNakFrames(C.Refuse);
        // The last command's last try may still be on a busy machine's line.
        ASSERT_TRUE(WaitUntil([&R] { return R.Sim.HeardAll(); }));
        R.Sim.ClearReceived();
        DialogAnswers Answers(mrOk);
        TAction* A = Find<TAction>(&F, C.Action);
        EXPECT_TRUE(A->Enabled());
        A->Execute();
        const std::vector<std::string> Told = Answers.MessageTexts();
        ASSERT_FALSE(Told.empty());
        EXPECT_EQ(Told.size(), std::string(C.Action) == "actnZeroAll" ? 2u : 1u);   // the confirmation first
        EXPECT_EQ(Told.back().rfind(C.Says, 0), 0u) << Told.back();
        EXPECT_NE(Told.back().find("Communications > Search"), std::string::npos) << Told.back();
        std::string Codes;
        for (const sim::Frame& Z : R.Got('Z'))
            if (Codes.empty() || Codes.back() != static_cast<char>(Z.Payload.at(0)))
                Codes += static_cast<char>(Z.Payload.at(0));
        EXPECT_EQ(Codes, C.Sent);
    }
    EXPECT_EQ(StatusText(F), "No analyzer answers on " + Port + " - find it with Communications > Search");

    R.Sim.SetSilent(false);
    R.Sim.SetNakFrames(0);
    {
        SimSearch Search(DeviceToPortNumber(Port));
        DialogAnswers Answers(mrOk);
        Find<TAction>(&F, "actnSearchComm")->Execute();
        EXPECT_TRUE(Answers.MessageTexts().empty());
    }
    EXPECT_TRUE(Probe(F).Connected());
    EXPECT_EQ(StatusText(F), "");
    DialogAnswers Answers(mrOk);
    Find<TAction>(&F, "actnZeroAll")->Execute();
    EXPECT_EQ(Answers.MessageTexts().size(), 1u);   // the confirmation alone
}

// With no port open at start the status bar says so and how to choose one,
// and a command says so too. A port opened later ends it; a port that
// cannot be opened leaves it.
TEST(SilentAnalyzer, NoPortOpenIsSaidFromTheStart)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    EXPECT_EQ(StatusText(F), NoPortStatus);
    {
        DialogAnswers Answers(mrOk);
        Find<TAction>(&F, "actnZeroFlow")->Execute();
        ASSERT_EQ(Answers.MessageTexts().size(), 1u);
        EXPECT_EQ(Answers.MessageTexts()[0].rfind("\"Zero Flow\" was not done: no serial port is open.", 0), 0u);
        EXPECT_NE(Answers.MessageTexts()[0].find("Communications > Comm Port"), std::string::npos);
    }
    TPortSettings Settings = ZebbSer->GetPortSettings();
    {
        DialogAnswers Answers(mrOk);
        Settings.ComNumber = MissingUsbPortNumber();
        EXPECT_NE(F.OpenCommPort(Settings), opOpened);
    }
    EXPECT_EQ(StatusText(F), NoPortStatus);
    ASSERT_TRUE(R.Sim.Start());
    Settings.ComNumber = DeviceToPortNumber(R.Sim.SlavePath());
    ASSERT_EQ(F.OpenCommPort(Settings), opOpened);
    EXPECT_EQ(StatusText(F), "");
}

// A device that only echoes what it is sent is no analyzer: the handshake at
// start says what Search says of it, and does not call it an analyzer.
TEST(SilentAnalyzer, AnEchoingDeviceIsSaidAsSearchSaysIt)
{
    TEchoingPty Echo;
    ASSERT_TRUE(Echo.Ok());
    const std::string Port = Echo.DevicePath();
    QuickTimeOuts Quick([&Echo] { return Echo.EchoedAll(); });   // nothing but the echo answers
    std::vector<std::string> AtStart;
    std::vector<std::string> FromSearch;
    {
        MainRig R;
        R.Options.PortOverride = DeviceToPortNumber(Port);
        DialogAnswers Answers;
        Answers.Messages(mrNo);
        R.Connect();
        AtStart = Answers.MessageTexts();
        EXPECT_FALSE(Probe(*R.Form).Connected());
        SimSearch Search(R.Options.PortOverride);
        DialogAnswers Searched(mrOk);
        Find<TAction>(R.Form.get(), "actnSearchComm")->Execute();
        FromSearch = Searched.MessageTexts();
    }
    const std::string Says = "Something answers on " + Port + ", but its replies cannot be read: the line garbles "
                             "them, or it is no analyzer.";
    ASSERT_EQ(FromSearch.size(), 1u);
    EXPECT_EQ(FromSearch[0].rfind(Says, 0), 0u) << FromSearch[0];
    ASSERT_EQ(AtStart.size(), 1u);
    EXPECT_EQ(AtStart[0].rfind(Says, 0), 0u) << AtStart[0];
    EXPECT_EQ(AtStart[0].find("answered but did not say"), std::string::npos) << AtStart[0];
}

// What comes back from a device that echoes is our own frame, never the
// analyzer's answer: Zero All, a serial mode, the threshold and Load Flash
// each say they were not done (the load that nothing took it and that no
// analyzer is there), and the status bar goes on saying that no analyzer
// answers, with nothing disabled as if a firmware were lost.
TEST(SilentAnalyzer, AnEchoAnswersNoCommand)
{
    TEchoingPty Echo;
    ASSERT_TRUE(Echo.Ok());
    const std::string Port = Echo.DevicePath();
    MainRig R;
    R.Options.PortOverride = DeviceToPortNumber(Port);
    QuickTimeOuts Quick([&Echo] { return Echo.EchoedAll(); });
    {
        DialogAnswers Answers(mrOk);
        R.Connect();
    }
    TMainForm& F = *R.Form;
    const std::string Silent = "No analyzer answers on " + Port + " - find it with Communications > Search";
    ASSERT_EQ(StatusText(F), Silent);
    TdlgThreshold Threshold(nullptr);
    TdlgFlashLoad Flash(nullptr, ZebbSer);
    dlgThreshold = &Threshold;
    dlgFlashLoad = &Flash;
    const TScopeExit Gone([] {
        dlgThreshold = nullptr;
        dlgFlashLoad = nullptr;
    });
    TTempDir Dir("firmware");
    const std::string Text = Dir.Write("text.hex", MakeHexFile(2, 1).Text);
    const std::string Code = Dir.Write("code.hex", MakeHexFile(3, 2).Text);

    const std::string NoAnswer = " was not done: the analyzer on " + Port + " did not answer.";
    const struct {
        const char* Action;
        std::string Says;   // how the last message starts
    } Cases[] = {
        {"actnZeroAll", "\"Zero All\"" + NoAnswer},
        {"actnSerialModeBoth", "\"Both\"" + NoAnswer},
        {"actnBDThreshold", "\"Threshold\"" + NoAnswer},
        {"actnLoadFirmware", "Flash File " + Text + ": record 1 came back exactly as it was sent, and nothing "
                                                    "answered it."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Action);
        std::vector<std::string> Told;
        if (std::string(C.Action) == "actnLoadFirmware") {
            Told = LoadFlash(F, Code, Text, mrOk);
        } else {
            DialogAnswers Answers(mrOk);
            Answers.Form("dlgThreshold", mrNone, [](TComponent* Form) {
                auto* Field = Find<TIcNumSpin>(Form, "eThreshold");
                Field->SetFocus();
                Field->SelectAll();
                TypeKeys(Field, "1.5");
                Find<TButton>(Form, "btnOK")->Click();
            });
            EXPECT_TRUE(Find<TAction>(&F, C.Action)->Execute());
            Told = Answers.MessageTexts();
        }
        ASSERT_FALSE(Told.empty());
        EXPECT_EQ(Told.back().rfind(C.Says, 0), 0u) << Told.back();
        EXPECT_EQ(Told.back().find("erased"), std::string::npos) << Told.back();
        EXPECT_FALSE(Probe(F).Connected());
        EXPECT_EQ(StatusText(F), Silent);
        EXPECT_TRUE(Find<TAction>(&F, "actnZeroAll")->Enabled());
    }
}

// Communications > Comm Port offers the port in use, also a pseudo-terminal
// named on the command line that the system does not list.
TEST(SelectComm, OffersThePortInUse)
{
    MainRig R;
    R.StartSim();
    R.Build();
    TSelectCommPortDlg Select(nullptr);
    SelectCommPortDlg = &Select;
    std::string Shown;
    DialogAnswers Answers;
    Answers.On([&](const TDialogRequest&, TDialogAnswer& Ans) {
        Shown = Find<TComboBox>(&Select, "PortList")->Text();
        Ans.ModalResult = mrCancel;
        return true;
    });
    Find<TAction>(R.Form.get(), "actnSelectPort")->Execute();
    EXPECT_EQ(Shown, R.Sim.SlavePath());
    EXPECT_TRUE(Find<TApdComPort>(R.Form.get(), "CommPort")->Open());
    SelectCommPortDlg = nullptr;
}

// The About box before any connection, and after one.
TEST(About, ShowsTheIdentityReadAtConnect)
{
    MainRig R;
    R.Build();
    EXPECT_EQ(AboutLines(*R.Form), (std::vector<std::string>{"Zephra for Windows", "Software Version 2.01.07",
                                                             "Device Version ", "Device Serial Number "}));
    R.Form->SetDeviceVersion("01.08.09");
    R.Form->SetSerialNumber("123456");
    const std::vector<std::string> Lines = AboutLines(*R.Form);
    EXPECT_EQ(Lines[2], "Device Version 01.08.09");
    EXPECT_EQ(Lines[3], "Device Serial Number 123456");
}

// Showing the window connects it; a picture of it streaming, for a person
// to look at.
TEST(Screenshot, MainWindowConnected)
{
    MainRig R;
    {
        auto L = R.Sim.Lock();
        R.Sim.Device().Status.ZeroMode = 0;
        R.Sim.Device().Status.Correction = 2;
    }
    ASSERT_TRUE(R.ShowConnected(50));
    EXPECT_EQ(R.Form->SerialNumber(), "123456");
    R.Sim.SendStatus();
    ProcessFor(100);
    std::unique_ptr<TBitmap> Image(R.Form->GetFormImage());
    ASSERT_TRUE(Image);
    EXPECT_EQ(Image->Width(), R.Form->ClientWidth());
    const std::string Name = Artifact("workbench-main-window.png");
    Image->SaveToFile(Name);
    EXPECT_TRUE(std::filesystem::file_size(Name) > 1000);
}

// A firmware load says what it came to. A code file refused for a bad
// record sends nothing: the analyzer keeps its firmware, stays connected
// and streams on, and nobody is told it restarts. A load that ran through
// says the analyzer restarts and offers a search. A cancelled load says
// nothing.
TEST(FirmwareLoad, SaysWhatTheLoadCameTo)
{
    FirmwareRig Rig;
    ASSERT_NO_FATAL_FAILURE(Rig.Connect());
    MainRig& R = Rig.R;
    TMainForm& F = *R.Form;
    TTempDir& Dir = Rig.Dir;
    const std::string& TextFile = Rig.TextFile;
    const std::string GoodCode = Dir.Write("good.hex", MakeHexFile(3, 2).Text);
    // Type 06 with its checksum right: a record the loader refuses.
    const std::string BadCode = Dir.Write("bad.hex", MakeRecord(0x10, 6, {1, 2}).Line + MakeHexFile(3, 2).Text);
    const struct {
        const char* What;
        std::string Code;   // "": the dialog is cancelled
        int Answer;         // to the offer of a search
        bool Connected;
        std::string Says;   // "": nothing
    } Cases[] = {
        {"cancelled", "", mrYes, true, ""},
        {"refused", BadCode, mrYes, true,
         "record type 06 is none of 00 to 05.\nNothing was sent to the analyzer: it keeps the firmware it has"},
        {"loaded, no search", GoodCode, mrNo, false, "The analyzer restarts now and must be found again"},
        {"loaded, search", GoodCode, mrYes, true, "The analyzer restarts now and must be found again"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        DialogAnswers Answers;
        Answers.Messages(C.Answer);
        std::vector<std::string> Files = {C.Code, TextFile};
        Answers.On(TDialogKind::OpenFile, [&](const TDialogRequest&, TDialogAnswer& A) {
            A.FileName = Files.front();
            A.ModalResult = A.FileName.empty() ? mrCancel : mrOk;
            Files.erase(Files.begin());
            return true;
        });
        Answers.Form("dlgFlashLoad", mrNone, [&](TComponent* Form) {
            if (C.Code.empty()) {
                Find<TButton>(Form, "btnCancel")->Click();
                return;
            }
            Find<TButton>(Form, "btnCodeFile")->Click();
            Find<TButton>(Form, "btnTextFile")->Click();
            BootLoaderClock Clock(R.Sim,
                                  [&] { return Find<TLabel>(Form, "Label2")->Caption().rfind("Flashing", 0) == 0; });
            Find<TButton>(Form, "btnOk")->Click();
            TTimer* Done = Find<TTimer>(Form, "tmrDone");
            Done->OnTimer(Done);
        });
        R.Sim.ClearReceived();
        const int32_t Before = Probe(F).SampleTime();
        ASSERT_TRUE(Find<TAction>(&F, "actnLoadFirmware")->Execute());
        const std::vector<std::string> Told = Answers.MessageTexts();
        ASSERT_EQ(Told.size(), C.Says.empty() ? 0u : 1u);
        if (!C.Says.empty()) {
            EXPECT_NE(Told[0].find(C.Says), std::string::npos) << Told[0];
        }
        EXPECT_EQ(Probe(F).Connected(), C.Connected);
        EXPECT_EQ(R.Got('G').empty(), C.Answer != mrYes || C.Code != GoodCode) << R.Types();
        if (C.Connected) {
            EXPECT_TRUE(ProcessUntil([&] { return Probe(F).SampleTime() > Before + 5; }, 5000));
        }
    }
}

// A load that stopped after the flash was erased leaves an analyzer that
// runs nothing: the status bar says so and the commands that need it are
// disabled (Load Flash and Search stay), so Zero All cannot blame the cable.
// The analyzer identifying itself again ends it. A load that runs through
// ends it too; the analyzer then restarts, and until a search finds it the
// status bar says so and the commands that need it wait.
TEST(FirmwareLoad, AnErasedFlashIsSaidUntilTheFirmwareIsBack)
{
    FirmwareRig Rig;
    ASSERT_NO_FATAL_FAILURE(Rig.Connect());
    MainRig& R = Rig.R;
    TMainForm& F = *R.Form;
    TTempDir& Dir = Rig.Dir;
    const std::string Code = Dir.Write("code.hex", MakeHexFile(3, 2).Text);
    const std::vector<TAction*> NeedIt =
        ActionsNamed(&F, {"actnZeroAll", "actnZeroFlow", "actnSerialModeBoth", "actnBDThreshold",
                          "actnBarometricPressure", "actnGasSettings", "actnGasCalculator", "actnReadHighFlowTable"});
    const std::vector<TAction*> FindIt = ActionsNamed(&F, {"actnLoadFirmware", "actnSearchComm", "actnSelectPort"});
    auto Load = [&](bool Fails) { return Rig.Load(Code, Fails); };
    const std::string Lost = "The analyzer holds no whole firmware - load it again with File > Load Flash";
    auto ExpectWaiting = [&](const std::string& Status) {
        EXPECT_FALSE(Probe(F).Connected());
        EXPECT_EQ(StatusText(F), Status);
        for (TAction* A : NeedIt)
            EXPECT_FALSE(A->Enabled()) << A->Name();
        for (TAction* A : FindIt)
            EXPECT_TRUE(A->Enabled()) << A->Name();
    };
    auto ExpectLost = [&] { ExpectWaiting(Lost); };
    auto ExpectBack = [&] {
        EXPECT_EQ(StatusText(F), "");
        for (TAction* A : NeedIt)
            EXPECT_TRUE(A->Enabled()) << A->Name();
    };

    {
        SCOPED_TRACE("failed, then identified by a search");
        const std::vector<std::string> Told = Load(true);
        ASSERT_EQ(Told.size(), 1u);
        EXPECT_NE(Told[0].find("holds no whole firmware now"), std::string::npos) << Told[0];
        ExpectLost();
        {
            DialogAnswers Answers(mrOk);
            R.Sim.ClearReceived();
            EXPECT_FALSE(Find<TAction>(&F, "actnZeroAll")->Execute());
            EXPECT_TRUE(Answers.MessageTexts().empty());
            EXPECT_EQ(R.Types(), "");
        }
        // Switched off and on, the analyzer runs and is found again.
        R.Sim.BootLoader().Restart();
        {
            DialogAnswers Answers(mrOk);
            ASSERT_TRUE(Find<TAction>(&F, "actnSearchComm")->Execute());
        }
        EXPECT_TRUE(Probe(F).Connected());
        ExpectBack();
    }
    {
        SCOPED_TRACE("failed, then loaded");
        Load(true);
        ExpectLost();
        const std::vector<std::string> Told = Load(false);
        ASSERT_EQ(Told.size(), 1u);
        EXPECT_NE(Told[0].find("The analyzer restarts now"), std::string::npos) << Told[0];
        // The search offered was declined: nothing is found yet.
        ExpectWaiting("The analyzer restarts with its new firmware - find it with Communications > Search");
        {
            DialogAnswers Answers(mrOk);
            ASSERT_TRUE(Find<TAction>(&F, "actnSearchComm")->Execute());
            EXPECT_TRUE(Answers.MessageTexts().empty());
        }
        EXPECT_TRUE(Probe(F).Connected());
        ExpectBack();
    }
}

// After a load that stopped with the flash erased, a load that sends
// nothing (a file refused, or the port gone) says the analyzer still holds
// no whole firmware, never that it keeps what it has; the status bar goes
// on saying so.
TEST(FirmwareLoad, ALoadThatSendsNothingLeavesTheFirmwareLost)
{
    const struct {
        const char* What;
        bool PortGone;
        std::string Says;
    } Cases[] = {
        {"a record refused", false, "record type 06 is none of 00 to 05."},
        {"the port gone", true, "The analyzer is not connected; no firmware was loaded."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        FirmwareRig Rig;
        ASSERT_NO_FATAL_FAILURE(Rig.Connect());
        TMainForm& F = *Rig.R.Form;
        const std::string Code = Rig.Dir.Write("code.hex", MakeHexFile(3, 2).Text);
        // Type 06 with its checksum right: a record the loader refuses.
        const std::string Refused = Rig.Dir.Write("bad.hex", MakeRecord(0x10, 6, {1, 2}).Line + MakeHexFile(3, 2).Text);
        Rig.Load(Code, true);
        if (C.PortGone) {
            Rig.R.Sim.HangUp();
            auto* Port = Find<TApdComPort>(&F, "CommPort");
            ASSERT_TRUE(ProcessUntil([&] { return !Port->Open(); }, 5000));
        }
        const std::vector<std::string> Told = Rig.Load(C.PortGone ? Code : Refused);
        ASSERT_EQ(Told.size(), 1u);
        EXPECT_NE(Told[0].find(C.Says), std::string::npos) << Told[0];
        EXPECT_NE(Told[0].find("still holds no whole firmware"), std::string::npos) << Told[0];
        EXPECT_EQ(Told[0].find("keeps the firmware"), std::string::npos) << Told[0];
        EXPECT_EQ(StatusText(F), "The analyzer holds no whole firmware - load it again with File > Load Flash");
    }
}
