// The handheld unit's records: the directory and the download against the
// simulated handheld, the handheld files they make, and importing them
// through the live-data callbacks.
#include "platform/controls/Buttons.h"
#include "platform/serial/ApdComPort.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/DialogHook.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"
#include "platform/core/ScopeGuard.h"
#include "platform/controls/StdCtrls.h"
#include "platform/application/Timer.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/FileFaults.h"
#include "tests/workbench/DataFileRig.h"
#include "tests/workbench/DialogRig.h"
#include "tests/workbench/MainRig.h"
#include "tools/analyzer-sim/SimEncode.h"
#include "tools/analyzer-sim/SimScripts.h"
#include "workbench/DataFileExport.h"
#include "workbench/DataFileRecord.h"
#include "workbench/FileDownload.h"
#include "workbench/Zrmobilefilerecord.h"
#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "tests/support/Artifacts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The handheld file text of an image, built here byte by byte.
std::string TokensOf(const std::vector<uint8_t>& Image)
{
    std::string S;
    char T[8];
    for (uint8_t B : Image) {
        std::snprintf(T, sizeof T, "0x%02X ", B);
        S += T;
    }
    return S;
}

std::string ReadFile(const std::string& Name)
{
    std::ifstream F(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(F), {});
}

void WriteFile(const std::string& Name, const std::string& Text)
{
    std::ofstream F(Name, std::ios::binary);
    F << Text;
}

TDateTime RecordTime(const sim::SimHandheldRecord& R)
{
    return EncodeDate(static_cast<uint16_t>(2000 + R.Year), R.Month, R.Day) + EncodeTime(R.Hour, R.Minute, R.Second, 0);
}

// Answers the dialogs of a test: the folder browser with Folder (or Cancel
// when it is empty), the overwrite question as Overwrite says, other boxes
// with OK; OnMessage sees each message box first.
struct Answers {
    std::string Folder;
    int Overwrite = mrYes;
    std::string OpenName;   // the open dialog's choice; Cancel when empty
    std::vector<std::string> Messages;
    int FolderQuestions = 0;
    std::function<void(const std::string&)> OnMessage;
    DialogAnswers Dialogs;

    Answers()
    {
        Dialogs.On([this](const TDialogRequest& Q, TDialogAnswer& A) {
            Messages.push_back(Q.Text);
            if (OnMessage)
                OnMessage(Q.Text);
            A.ModalResult = Q.Text.rfind("File already exists.", 0) == 0 ? Overwrite : mrOk;
            return true;
        });
        Dialogs.On(TDialogKind::OpenFile, [this](const TDialogRequest&, TDialogAnswer& A) {
            A.ModalResult = OpenName.empty() ? mrCancel : mrOk;
            A.FileName = OpenName;
            return true;
        });
        Dialogs.On(TDialogKind::BrowseFolder, [this](const TDialogRequest&, TDialogAnswer& A) {
            ++FolderQuestions;
            A.ModalResult = Folder.empty() ? mrCancel : mrOk;
            A.FileName = Folder;
            return true;
        });
    }
};

// The main window connected to a simulated handheld holding Records, with
// the download dialog.
struct HandheldRig {
    MainRig R;
    std::unique_ptr<TdlgFileDownload> Dlg;
    std::string Out;

    explicit HandheldRig(const std::vector<sim::SimFile>& Files)
    {
        {
            auto L = R.Sim.Lock();
            R.Sim.Device().Kind = sim::DeviceKind::Handheld;
            R.Sim.Device().Files = Files;
        }
        R.StartSim();
        // Connected at the simulator's rate, as a handheld.
        R.ConnectAtOwnRate();
        R.Form->ConfigureForDevice(2, "1.05.14");
        Dlg = std::make_unique<TdlgFileDownload>(nullptr, ZebbSer);
        dlgFileDownload = Dlg.get();
        Out = R.Dir + "/out";
        std::filesystem::create_directory(Out);
    }
    ~HandheldRig() { Dlg.reset(); }

    TCheckListBox* List() { return Find<TCheckListBox>(Dlg.get(), "FileList"); }
    // Asks for the directory as the menu does; true once Lines lines show.
    bool ShowDirectory(int Lines)
    {
        Find<TAction>(R.Form.get(), "actnDownloadFiles")->Execute();
        return ProcessUntil([&] { return List()->Count() == Lines && R.Got('I').size() >= 1; });
    }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> L;
        for (int i = 0; i < List()->Count(); ++i)
            L.push_back(List()->Items()->Strings(i));
        return L;
    }
    void CheckAll()
    {
        for (int i = 0; i < List()->Count(); ++i)
            List()->SetChecked(i, true);
    }
    void Download() { Find<TButton>(Dlg.get(), "btnDownload")->Click(); }
    bool Ready()
    {
        return Find<TButton>(Dlg.get(), "btnDownload")->Enabled() && List()->Enabled() &&
               !Find<TProgressBar>(Dlg.get(), "ProgressBar")->Visible() && !Dlg->Downloading();
    }
};

sim::SimFile FileOf(sim::SimHandheldRecord R, const std::string& Name)
{
    R.Name = Name;
    return sim::HandheldFile(R);
}

}  // namespace

// ----------------------------------------------------------------- directory

TEST(HandheldDirectory, ListsValidEntriesUncheckedAndDropsBlanksFromNames)
{
    HandheldRig H({sim::HandheldFile(sim::DemoHandheldRecord(0)), sim::HandheldFile(sim::DemoHandheldRecord(1)),
                   sim::HandheldFile(sim::DemoHandheldRecord(2))});
    TMainForm& F = *H.R.Form;
    SetApplicationMainForm(&F);
    F.SetBounds(120, 90, 900, 600);
    F.Show();
    Find<TTimer>(&F, "tmrStartHandshake")->SetEnabled(false);   // connected already
    ASSERT_TRUE(H.ShowDirectory(3));
    // The dialog opens over the main window, not at the screen's corner
    // over the menu bar.
    EXPECT_NEAR(H.Dlg->Left() + H.Dlg->Width() / 2, F.Left() + F.Width() / 2, 2);
    EXPECT_NEAR(H.Dlg->Top() + H.Dlg->Height() / 2, F.Top() + F.Height() / 2, 2);
    EXPECT_GT(H.Dlg->Top(), F.Top() + F.Height() - F.ClientHeight());
    SetApplicationMainForm(nullptr);
    EXPECT_EQ(H.Lines(), (std::vector<std::string>{"(0)  VentTest1  10/Jun/2024 09:00 a",
                                                   "(1)  VentTest2  11/Jun/2024 10:00 a",
                                                   "(2)  LeakCheck  12/Jun/2024 11:00 a"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(H.List()->Checked(i));
    EXPECT_TRUE(H.Dlg->Visible());
    EXPECT_EQ(H.Dlg->FormStyle(), fsStayOnTop);
    EXPECT_EQ(H.Dlg->Caption(), "File Download");
    EXPECT_FALSE(Find<TProgressBar>(H.Dlg.get(), "ProgressBar")->Visible());
}

TEST(HandheldDirectory, EmptyDirectoryDownloadsNothingAndIsReadyAtOnce)
{
    HandheldRig H({});
    Answers A;
    A.Folder = H.Out;
    Find<TAction>(H.R.Form.get(), "actnDownloadFiles")->Execute();
    ASSERT_TRUE(ProcessUntil([&] { return H.Dlg->FileInfo(0).Name.empty() && H.R.Got('I').size() == 1; }));
    ProcessFor(100);
    EXPECT_EQ(H.List()->Count(), 0);
    H.Download();
    EXPECT_TRUE(H.Ready());
    EXPECT_EQ(A.FolderQuestions, 0);
    EXPECT_TRUE(A.Messages.empty());
    EXPECT_TRUE(std::filesystem::is_empty(H.Out));
}

// An empty list says why it is empty: no port open, no handheld answering
// on it, or a handheld without records; a list with records says nothing.
TEST(HandheldDirectory, WithoutAHandheldTheDialogSaysWhy)
{
    enum TLine { lnClosed, lnSilent, lnAnswers };
    const struct {
        const char* What;
        TLine Line;
        int Records;
        std::string Says;   // the start of the status line
    } Cases[] = {
        {"no port open", lnClosed, 2, "No serial port is open, so no handheld was asked for its records"},
        {"no handheld answering", lnSilent, 2, "No handheld answers on the serial port, so no record can be listed"},
        {"no records", lnAnswers, 0, "The handheld holds no records."},
        {"records", lnAnswers, 2, ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        std::vector<sim::SimFile> Files;
        for (int i = 0; i < C.Records; ++i)
            Files.push_back(sim::HandheldFile(sim::DemoHandheldRecord(i)));
        HandheldRig H(Files);
        if (C.Line == lnClosed) {
            Find<TApdComPort>(H.R.Form.get(), "CommPort")->SetOpen(false);
            ProcessFor(20);
        }
        H.R.Sim.SetSilent(C.Line == lnSilent);
        Find<TAction>(H.R.Form.get(), "actnDownloadFiles")->Execute();
        auto* Status = Find<TLabel>(H.Dlg.get(), "lblStatus");
        // The directory comes in while the dialog shows.
        if (C.Line == lnAnswers) {
            ASSERT_TRUE(ProcessUntil([&] { return H.List()->Count() == C.Records && Status->Caption() == C.Says; }));
        }
        EXPECT_TRUE(H.Dlg->Visible());
        EXPECT_EQ(H.List()->Count(), C.Line == lnAnswers ? C.Records : 0);
        EXPECT_EQ(Status->Caption().rfind(C.Says, 0), 0u) << Status->Caption();
        EXPECT_EQ(Status->Caption().empty(), C.Says.empty()) << Status->Caption();
    }
}

// ------------------------------------------------------------------ download

// Two files downloaded end to end: each file holds the tokens of the
// simulator's image, 80,000 bytes, dated with the record's date and time,
// named after the record with ".zrm" for its extension; the imported file
// gives back the encoder's values. The end of the download is told: how
// many files were saved, and where.
TEST(HandheldDownload, FilesHoldTheImageAsTokensWithTheRecordsTime)
{
    const sim::SimHandheldRecord Vent = sim::DemoHandheldRecord(0);
    sim::SimHandheldRecord Leak = sim::DemoHandheldRecord(2);
    Leak.Minute = 41;
    Leak.Second = 17;
    HandheldRig H({FileOf(Vent, "Run.1"), FileOf(Leak, "Test")});
    ASSERT_TRUE(H.ShowDirectory(2));
    H.CheckAll();
    Answers A;
    A.Folder = H.Out;
    H.Download();
    EXPECT_TRUE(H.Ready());
    EXPECT_EQ(A.Messages, std::vector<std::string>{"The download has ended: 2 files were saved in \"" + H.Out + "\"."});
    EXPECT_EQ(A.FolderQuestions, 1);
    const auto& Asked = A.Dialogs.Asked();
    const auto Browse = std::find_if(Asked.begin(), Asked.end(),
                                     [](const TDialogRequest& Q) { return Q.Kind == TDialogKind::BrowseFolder; });
    ASSERT_NE(Browse, Asked.end());
    EXPECT_EQ(Browse->InitialDir, H.Dlg->Directory());
    EXPECT_EQ(Find<TProgressBar>(H.Dlg.get(), "ProgressBar")->Position(), 100);

    const struct {
        const char* File;
        const sim::SimHandheldRecord* Record;
        std::string Name;
    } Want[] = {{"Run.zrm", &Vent, "Run.1"}, {"Test.zrm", &Leak, "Test"}};
    for (const auto& W : Want) {
        const std::string Path = H.Out + "/" + W.File;
        sim::SimHandheldRecord R = *W.Record;
        R.Name = W.Name;
        const std::string Text = ReadFile(Path);
        EXPECT_EQ(Text.size(), 80000u) << W.File;
        EXPECT_TRUE(Text == TokensOf(sim::HandheldImage(R))) << W.File;
        TDateTime Age = 0;
        ASSERT_TRUE(FileAge(Path, Age));
        EXPECT_NEAR(Age, RecordTime(R), 0.5 / SecsPerDay) << W.File;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(H.Out), {}), 2);

    // Round trip: the downloaded file imports the encoder's values.
    TZRMobSavedRecord Rec;
    ASSERT_EQ(Rec.LoadFromFile(H.Out + "/Run.zrm"), zrRead);
    EXPECT_EQ(Rec.Name(), "Run.1");
    EXPECT_NEAR(Rec.DateTime(), RecordTime(Vent), 1e-6);
    EXPECT_EQ(Rec.SampleCount(), 1500);
    for (int k : {0, 1, 700, 1499}) {
        const TWaveformSample S = Rec.GetSample(k);
        EXPECT_NEAR(S.Flow, Vent.Samples[k].Flow, 0.0051) << k;
        EXPECT_NEAR(S.Volume, Vent.Samples[k].Volume, 0.051) << k;
        EXPECT_NEAR(S.AirwayPressure, Vent.Samples[k].Pressure, 0.051) << k;
        EXPECT_NEAR(S.HighPressure, Vent.Samples[k].HighPressure, 0.0051) << k;
        EXPECT_EQ(S.LowPressure, NoValue);
    }
    ASSERT_TRUE(H.R.Form->ImportHandheldFile(H.Out + "/Run.zrm"));
    const TSignalStats& Flow = H.R.Form->SignalStats(sigFlow);
    EXPECT_NEAR(Flow.MinValue(), Vent.Flow.Min, 0.0051);
    EXPECT_NEAR(Flow.MaxValue(), Vent.Flow.Max, 0.0051);
    EXPECT_NEAR(Flow.MeanValue(), Vent.Flow.Mean, 0.0051);
    EXPECT_NEAR(Probe(*H.R.Form).ParamStats(parTidalVolume1).MaxValue(), Vent.TidalVolume.Max, 0.051);
    EXPECT_NEAR(H.R.Form->LastParameters().GetValue(parPIP), Vent.LastBreath.PIP, 0.051);
}

// A failed file is told and the next one still comes; Cancel on the
// overwrite question keeps that file only; a name with '/' or without one
// of its own stays inside the folder; a record without a valid date keeps
// the time it was written. The download holds the device commands and
// "Download Files" meanwhile leaves the directory alone.
TEST(HandheldDownload, FailuresAndRefusalsSkipOneFileOnly)
{
    sim::SimHandheldRecord Bad = sim::DemoHandheldRecord(1);
    Bad.Month = 13;
    std::vector<sim::SimFile> Files = {FileOf(sim::DemoHandheldRecord(0), "Lost"),
                                       FileOf(sim::DemoHandheldRecord(0), "Kept.x"),
                                       FileOf(sim::DemoHandheldRecord(1), "../up"), FileOf(Bad, "..")};
    Files[0].DropBlocks = {17};
    HandheldRig H(Files);
    ASSERT_TRUE(H.ShowDirectory(4));
    H.CheckAll();
    WriteFile(H.Out + "/Kept.zrm", "old");
    Answers A;
    A.Folder = H.Out;
    A.Overwrite = mrNo;
    const size_t DirectoryRequests = H.R.Got('I').size();
    bool SawLock = false;
    A.OnMessage = [&](const std::string& Text) {
        if (Text != "ERROR: Could Not Download File")
            return;
        // Between two files: the menu command is held, and run anyway it
        // only brings the dialog to the front.
        TAction* Menu = Find<TAction>(H.R.Form.get(), "actnDownloadFiles");
        SawLock = H.Dlg->Downloading() && H.R.Form->DeviceCommandRunning() && !Menu->Enabled() &&
                  !Find<TAction>(H.R.Form.get(), "actnSerialModeBoth")->Enabled();
        H.R.Form->actnDownloadFilesExecute(nullptr);
        EXPECT_EQ(H.List()->Count(), 4);
        EXPECT_TRUE(H.Dlg->FileInfo(3).Valid);
    };
    const TDateTime Before = Now();
    H.Download();
    EXPECT_TRUE(H.Ready());
    EXPECT_TRUE(SawLock);
    EXPECT_FALSE(H.R.Form->DeviceCommandRunning());
    EXPECT_EQ(A.Messages, (std::vector<std::string>{"ERROR: Could Not Download File",
                                                    "File already exists.  'Kept.zrm' Overwrite?",
                                                    "The download has ended: 2 files were saved in \"" + H.Out +
                                                        "\".\n1 file already there was kept as it was.\n"
                                                        "1 file was not saved (said above)."}));
    // Every box belongs to the download window (which stays on top), so it
    // opens in front of it; the overwrite is a question.
    for (const TDialogRequest& Q : A.Dialogs.Asked()) {
        if (Q.Kind != TDialogKind::MessageBox)
            continue;
        EXPECT_EQ(Q.Dialog, H.Dlg.get()) << Q.Text;
        if (Q.Text.rfind("File already exists.", 0) == 0) {
            EXPECT_EQ(Q.Caption, "Confirmation");
            EXPECT_EQ(Q.Buttons, mbYesNo.Bits());
        }
    }
    EXPECT_EQ(ReadFile(H.Out + "/Kept.zrm"), "old");
    EXPECT_FALSE(std::filesystem::exists(H.Out + "/Lost.zrm"));
    EXPECT_EQ(ReadFile(H.Out + "/..zrm").size(), 80000u);
    EXPECT_FALSE(std::filesystem::exists(H.R.Dir + "/up.zrm"));
    EXPECT_EQ(ReadFile(H.Out + "/handheld-3.zrm").size(), 80000u);
    TDateTime Age = 0;
    ASSERT_TRUE(FileAge(H.Out + "/handheld-3.zrm", Age));
    EXPECT_GE(Age, Before - 2.0 / SecsPerDay);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(H.Out), {}), 3);
    // The menu command during the download asked for no directory.
    size_t Requests = 0;
    for (const sim::Frame& F : H.R.Got('I'))
        Requests += !F.Payload.empty() && F.Payload[0] == 'L';
    EXPECT_EQ(DirectoryRequests, 1u);
    EXPECT_EQ(Requests, 1u);
}

// The analyzer goes away while the second of three records comes in: the
// download stops at once and one box says which record was saved and where,
// which were not, and that the analyzer went away; only the records still
// to come stay ticked, and the dialog is ready again.
TEST(HandheldDownload, AnUnplugSaysWhatWasSavedAndWhatWasNot)
{
    std::vector<sim::SimFile> Files = {FileOf(sim::DemoHandheldRecord(0), "First"),
                                       FileOf(sim::DemoHandheldRecord(1), "Second"),
                                       FileOf(sim::DemoHandheldRecord(2), "Third")};
    Files[1].DropBlocks = {640};   // the second never comes whole
    HandheldRig H(Files);
    ASSERT_TRUE(H.ShowDirectory(3));
    H.CheckAll();
    Answers A;
    A.Folder = H.Out;
    std::chrono::steady_clock::time_point Unplugged{};
    TTimer Unplug(nullptr);
    Unplug.SetInterval(1);
    Unplug.OnTimer = [&](TObject*) {
        if (Unplugged == std::chrono::steady_clock::time_point{} && std::filesystem::exists(H.Out + "/First.zrm")) {
            H.R.Sim.HangUp();
            Unplugged = std::chrono::steady_clock::now();
        }
    };
    Unplug.SetEnabled(true);

    H.Download();

    ASSERT_NE(Unplugged, std::chrono::steady_clock::time_point{});
    EXPECT_LT(std::chrono::steady_clock::now() - Unplugged, std::chrono::seconds(2));
    EXPECT_EQ(A.Messages, std::vector<std::string>{"The analyzer went away during the download, so it was stopped: "
                                                   "1 file was saved in \"" + H.Out + "\" (First.zrm).\n"
                                                   "2 files were not saved: (1) Second, (2) Third."});
    EXPECT_EQ(ReadFile(H.Out + "/First.zrm").size(), 80000u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(H.Out), {}), 1);
    EXPECT_TRUE(H.Ready());
    EXPECT_FALSE(H.List()->Checked(0));
    EXPECT_TRUE(H.List()->Checked(1));
    EXPECT_TRUE(H.List()->Checked(2));
}

// While another device command waits for its acknowledgement, Download
// starts nothing: the two would share the analyzer's replies.
TEST(HandheldDownload, WaitsForAnotherDeviceCommand)
{
    HandheldRig H({FileOf(sim::DemoHandheldRecord(0), "Run")});
    ASSERT_TRUE(H.ShowDirectory(1));
    H.CheckAll();
    Answers A;
    A.Folder = H.Out;
    {
        TDeviceCommandLock Busy(H.R.Form->DeviceCommandGate());
        H.Download();
        EXPECT_EQ(A.FolderQuestions, 0);
        EXPECT_TRUE(std::filesystem::is_empty(H.Out));
    }
    H.Download();
    EXPECT_EQ(A.FolderQuestions, 1);
    EXPECT_FALSE(std::filesystem::is_empty(H.Out));
}

TEST(HandheldDownload, FileNamesStayInsideTheFolder)
{
    const struct {
        const char* Name;
        int Index;
        const char* File;
    } Cases[] = {
        {"Run.1", 0, "Run.zrm"},      {"Test", 1, "Test.zrm"},       {"a.b.c", 2, "a.b.zrm"},
        {"a/b", 3, "a_b.zrm"},        {"../x", 4, "..zrm"}    ,       {"", 5, "handheld-5.zrm"},
        {".", 6, "handheld-6.zrm"},   {"..", 7, "handheld-7.zrm"},   {"/", 8, "_.zrm"},
    };
    for (const auto& C : Cases) {
        TZRMobFileInfo E;
        E.Name = C.Name;
        E.Index = C.Index;
        EXPECT_EQ(HandheldFileName(E), C.File) << C.Name;
    }
}

// A file that cannot be written is told by name and nothing is left behind.
TEST(HandheldDownload, UnwritableFileIsToldByName)
{
    MainRig R;
    TdlgFileDownload Dlg(nullptr, nullptr);
    Answers A;
    TZRMobFileInfo E;
    E.Name = "Rec";
    E.DateTime = EncodeDate(2024, 6, 1);
    const std::string Missing = R.Dir + "/no-such-folder";
    EXPECT_EQ(Dlg.SaveImage(std::vector<uint8_t>(ZrmImageSize, 1), E, Missing), siFailed);
    ASSERT_EQ(A.Messages.size(), 1u);
    EXPECT_NE(A.Messages[0].find(Missing + "/Rec.zrm"), std::string::npos) << A.Messages[0];
    EXPECT_FALSE(std::filesystem::exists(Missing));

    // Confirmed, an existing file is replaced whole.
    const std::string Into = R.Dir + "/Downloads";
    std::filesystem::create_directory(Into);
    WriteFile(Into + "/Rec.zrm", "old");
    EXPECT_EQ(Dlg.SaveImage(std::vector<uint8_t>(ZrmImageSize, 0xAB), E, Into), siSaved);
    EXPECT_EQ(ReadFile(Into + "/Rec.zrm"), TokensOf(std::vector<uint8_t>(ZrmImageSize, 0xAB)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Into), {}), 1);
}

// -------------------------------------------------------------------- import

namespace {

struct ImportRig {
    MainRig R;
    Answers A;
    ImportRig() { R.Build(); }
    std::string Write(const sim::SimHandheldRecord& Rec, const std::string& Name = "rec.zrm")
    {
        const std::string Path = R.Dir + "/" + Name;
        WriteFile(Path, TokensOf(sim::HandheldImage(Rec)));
        return Path;
    }
};

sim::SimHandheldRecord Breathing()
{
    sim::SimHandheldRecord R = sim::DemoHandheldRecord(0);
    R.Flow = {-77.7, 88.8, 12.34, 5.5};
    return R;
}

int DrawnPoints(TComponent* Form, const char* Series)
{
    TFastLineSeries* S = Find<TFastLineSeries>(Form, Series);
    int N = 0;
    for (int i = 0; i < S->Count(); ++i)
        N += !S->IsNull(i);
    return N;
}

}  // namespace

// The samples go through the live path (one sweep step each), the stored
// statistics replace the computed ones and the monitor labels show them at
// once.
TEST(HandheldImport, LabelsShowTheStoredStatistics)
{
    ImportRig I;
    TMainForm& F = *I.R.Form;
    const sim::SimHandheldRecord Rec = Breathing();
    Find<TToolSpeedButton>(&F, "btnPIPSelect")->Click();
    ASSERT_TRUE(F.ImportHandheldFile(I.Write(Rec)));
    EXPECT_TRUE(I.A.Messages.empty());
    EXPECT_EQ(Probe(F).SampleTime(), 1499);
    EXPECT_EQ(Probe(F).MonitorPlot(0).SweepPos(), 1500);
    EXPECT_GT(DrawnPoints(&F, "seriesMonitor1_1"), 1400);
    const TSignalStats& Flow = F.SignalStats(sigFlow);
    EXPECT_FLOAT_EQ(Flow.MinValue(), -77.7f);
    EXPECT_FLOAT_EQ(Flow.MaxValue(), 88.8f);
    EXPECT_FLOAT_EQ(Flow.MeanValue(), 12.34f);
    EXPECT_FALSE(Flow.ResetPending());
    EXPECT_EQ(Find<TLabel>(&F, "lblMinMonitor1")->Caption(), Flow.FormatMin(false));
    EXPECT_EQ(Find<TLabel>(&F, "lblMaxMonitor1")->Caption(), Flow.FormatMax(false));
    EXPECT_EQ(Find<TLabel>(&F, "lblAvgMonitor1")->Caption(), Flow.FormatMean(false));
    EXPECT_EQ(Find<TLabel>(&F, "lblCurrMonitor1")->Caption(), Flow.FormatSmoothed(false));
    EXPECT_EQ(Find<TLabel>(&F, "lblAvgMonitor1")->Caption(), Flow.FormatValue(12.34f, false));
    EXPECT_EQ(Find<TLabel>(&F, "lblCurrMonitor1")->Caption(), Flow.FormatValue(5.5f, false));

    // The Full Test details, once shown, show the stored statistics of the
    // chosen parameter.
    auto* Pages = Find<TPageControl>(&F, "PageControl");
    Pages->SetActivePage(Find<TTabSheet>(&F, "tsFullTest"));
    const TSignalStats& PIP = Probe(F).ParamStats(parPIP);
    EXPECT_NEAR(PIP.MaxValue(), Rec.PIP.Max, 0.051);
    EXPECT_EQ(Find<TLabel>(&F, "lblFullDetailMax")->Caption(), PIP.FormatMax(false));
    EXPECT_EQ(Find<TLabel>(&F, "lblFullDetailAvg")->Caption(), PIP.FormatMean(false));
    Pages->SetActivePage(Find<TTabSheet>(&F, "tsMonitor"));

    // The plots are fitted to the record.
    const TChartAxis* Axis = Find<TChart>(&F, "chartMonitor1")->LeftAxis();
    EXPECT_LE(Axis->Minimum(), -77.7);
    EXPECT_GE(Axis->Maximum(), 88.8);
    EXPECT_LT(Axis->Maximum(), 120);
    EXPECT_GE(Find<TChart>(&F, "chartMonitor2")->LeftAxis()->Maximum(), Rec.Pressure.Max);

    // A picture of the monitor page after the import, for a person.
    F.SetBounds(10, 10, 900, 600);
    F.Show();
    ProcessFor(100);
    std::unique_ptr<TBitmap> Image(F.GetFormImage());
    ASSERT_TRUE(Image);
    Image->SaveToFile(Artifact("workbench-handheld-import.png"));
}

// After the import the Full Test page's list and its detailed view tell the
// same values, for the parameters the handheld stores statistics of and for
// those it keeps only the last breath of (the tidal volume the page shows).
TEST(HandheldImport, FullTestListAndDetailAgree)
{
    ImportRig I;
    TMainForm& F = *I.R.Form;
    const sim::SimHandheldRecord Rec = Breathing();
    ASSERT_TRUE(F.ImportHandheldFile(I.Write(Rec)));
    Find<TPageControl>(&F, "PageControl")->SetActivePage(Find<TTabSheet>(&F, "tsFullTest"));
    const std::pair<const char*, const char*> Fields[] = {
        {"btnTVSelect", "lblTV"},   {"btnMVSelect", "lblMV"},   {"btnPIPSelect", "lblPIP"},
        {"btnTiSelect", "lblTi"},   {"btnTiHSelect", "lblTiHold"}, {"btnRRSelect", "lblRR"},
    };
    for (const auto& [Button, Value] : Fields) {
        Find<TToolSpeedButton>(&F, Button)->Click();
        const std::string Listed = Find<TLabel>(&F, Value)->Caption();
        EXPECT_EQ(Find<TLabel>(&F, "lblFullDetailCurrent")->Caption(), Listed) << Button;
        EXPECT_EQ(Listed.find("-----"), std::string::npos) << Button << ": " << Listed;
    }
    // The tidal volume of the last breath, with its statistics from it.
    const TSignalStats& TV = Probe(F).ParamStats(parTidalVolume2);
    EXPECT_NEAR(TV.Current(), Rec.LastBreath.TidalVolumeInsp, 0.051);
    EXPECT_NEAR(TV.MeanValue(), Rec.LastBreath.TidalVolumeInsp, 0.051);
}

// Statistics the handheld does not store wait for their next value: live
// data after the import counts from it alone, and the stored ones carry on.
TEST(HandheldImport, UnstoredStatisticsStartAfreshWithTheNextValue)
{
    ImportRig I;
    TMainForm& F = *I.R.Form;
    sim::SimHandheldRecord Rec = Breathing();
    Rec.Oxygen = {};   // stored as absent
    TWaveformSample Live;
    Live.BaroPressure = 700;
    Live.Oxygen = 30;
    F.Measurements().NewWaveformSample(Live);   // before the import
    ASSERT_TRUE(F.ImportHandheldFile(I.Write(Rec)));
    EXPECT_EQ(F.SignalStats(sigBaroPressure).FormatMean(false), "-----");
    EXPECT_EQ(F.SignalStats(sigOxygen).FormatMax(false), "-----");
    Live.BaroPressure = 760;
    Live.Oxygen = 21;
    Live.Flow = 100;
    F.Measurements().NewWaveformSample(Live);
    EXPECT_FLOAT_EQ(F.SignalStats(sigBaroPressure).MinValue(), 760);
    EXPECT_FLOAT_EQ(F.SignalStats(sigBaroPressure).MeanValue(), 760);
    EXPECT_FLOAT_EQ(Probe(F).ParamStats(parBaroPressure).MeanValue(), 760);
    EXPECT_FLOAT_EQ(F.SignalStats(sigOxygen).MinValue(), 21);
    EXPECT_FLOAT_EQ(F.SignalStats(sigFlow).MaxValue(), 100);
    EXPECT_FLOAT_EQ(F.SignalStats(sigFlow).MinValue(), -77.7f);
}

// Images from the encoder, one change each, and what the import makes of
// them.
TEST(HandheldImport, ImagesTable)
{
    struct Case {
        const char* What;
        std::function<void(sim::SimHandheldRecord&)> Change;
        std::function<void(const TZRMobSavedRecord&, TMainForm&)> Check;
    };
    const Case Cases[] = {
        {"pressure mode 3 is low pressure",
         [](sim::SimHandheldRecord& R) {
             R.PressureMode = 3;
             R.Pressure = {1, 9, 4, 3};
         },
         [](const TZRMobSavedRecord& Rec, TMainForm& F) {
             EXPECT_EQ(Rec.GetSample(10).AirwayPressure, NoValue);
             EXPECT_NEAR(Rec.GetSample(10).LowPressure, Rec.Sample(10).Pressure, 1e-6);
             EXPECT_FLOAT_EQ(F.SignalStats(sigLowPressure).MaxValue(), 9);
             EXPECT_EQ(F.SignalStats(sigAirwayPressure).FormatMax(false), "-----");
         }},
        {"another mode is airway pressure",
         [](sim::SimHandheldRecord& R) { R.PressureMode = 2; },
         [](const TZRMobSavedRecord& Rec, TMainForm& F) {
             EXPECT_EQ(Rec.GetSample(10).LowPressure, NoValue);
             EXPECT_NE(Rec.GetSample(10).AirwayPressure, NoValue);
             EXPECT_GT(DrawnPoints(&F, "seriesMonitor2_1"), 1400);
             EXPECT_EQ(F.SignalStats(sigLowPressure).FormatMax(false), "-----");
         }},
        {"an absent flow leaves a gap",
         [](sim::SimHandheldRecord& R) { R.Samples[5].Flow = sim::kAbsent; },
         [](const TZRMobSavedRecord& Rec, TMainForm& F) {
             EXPECT_EQ(Rec.GetSample(5).Flow, NoValue);
             EXPECT_NE(Rec.GetSample(6).Flow, NoValue);
             TFastLineSeries* S = Find<TFastLineSeries>(&F, "seriesMonitor1_1");
             int Nulls = 0;
             for (int i = 0; i < S->Count(); ++i)
                 Nulls += S->IsNull(i);
             EXPECT_EQ(Nulls, 2);   // the gap and the first point after it
         }},
        {"Ti 1 s and Te 2 s give 1:2.00",
         [](sim::SimHandheldRecord& R) {
             R.LastBreath.InspTime = 1.0;
             R.LastBreath.ExpTime = 2.0;
         },
         [](const TZRMobSavedRecord& Rec, TMainForm& F) {
             EXPECT_FLOAT_EQ(F.LastParameters().GetValue(parIERatio), -2.0f);
             EXPECT_EQ(F.LastParameters().ValueText(parIERatio, false), "1:2.00");
         }},
        {"Ti 3 s and Te 1.5 s give 2.00:1",
         [](sim::SimHandheldRecord& R) {
             R.LastBreath.InspTime = 3.0;
             R.LastBreath.ExpTime = 1.5;
         },
         [](const TZRMobSavedRecord& Rec, TMainForm& F) {
             EXPECT_FLOAT_EQ(F.LastParameters().GetValue(parIERatio), 2.0f);
         }},
        {"Te 0 gives no ratio",
         [](sim::SimHandheldRecord& R) {
             R.LastBreath.InspTime = 1.0;
             R.LastBreath.ExpTime = 0;
         },
         [](const TZRMobSavedRecord& Rec, TMainForm& F) {
             EXPECT_EQ(F.LastParameters().GetValue(parIERatio), NoValue);
             EXPECT_EQ(F.LastParameters().GetValue(parMinAirwayPressure), NoValue);
         }},
        {"name bytes outside 0x21..0x7E are dropped",
         [](sim::SimHandheldRecord& R) { R.Name = std::string("A b\x7F" "c\x01" "d\xC3", 8); },
         [](const TZRMobSavedRecord& Rec, TMainForm&) { EXPECT_EQ(Rec.Name(), "Abcd"); }},
        {"an invalid date gives date-time 0",
         [](sim::SimHandheldRecord& R) {
             R.Day = 31;
             R.Month = 2;
         },
         [](const TZRMobSavedRecord& Rec, TMainForm& F) {
             EXPECT_EQ(Rec.DateTime(), 0);
             EXPECT_EQ(Probe(F).SampleTime(), 1499);
         }},
        {"a count above 1,500 delivers 1,500 samples",
         [](sim::SimHandheldRecord& R) { R.SampleCount = 40000; },
         [](const TZRMobSavedRecord& Rec, TMainForm& F) {
             EXPECT_EQ(Rec.SampleCount(), 1500);
             EXPECT_EQ(Probe(F).SampleTime(), 1499);
             EXPECT_EQ(Rec.GetSample(1500).Flow, NoValue);
             EXPECT_EQ(Rec.GetSample(1500).SampleCounter, 0);
         }},
        {"a short count delivers its samples only",
         [](sim::SimHandheldRecord& R) { R.SampleCount = 30; },
         [](const TZRMobSavedRecord& Rec, TMainForm& F) {
             EXPECT_EQ(Probe(F).SampleTime(), 29);
             EXPECT_EQ(Rec.GetSample(29).SampleCounter, 29);
             EXPECT_EQ(Rec.GetSample(29).Flags[2], 1);
             EXPECT_EQ(Rec.GetSample(29).Flags[0] + Rec.GetSample(29).Flags[1], 0);
             EXPECT_EQ(Rec.GetSample(30).Flags[2], 0);
         }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        ImportRig I;
        sim::SimHandheldRecord R = Breathing();
        C.Change(R);
        const std::string Path = I.Write(R);
        TZRMobSavedRecord Rec;
        ASSERT_EQ(Rec.LoadFromFile(Path), zrRead);
        ASSERT_TRUE(I.R.Form->ImportHandheldFile(Path));
        C.Check(Rec, *I.R.Form);
    }
}

// The simulated handheld's leak check (LeakCheck.zrm) holds low pressure,
// decaying from 30 to 20 cmH2O: the plot that showed airway pressure shows
// it, with its statistics beside it, and airway pressure has none. When a
// plot shows low pressure already, the record is drawn there, and the plot
// of airway pressure stays empty with no statistics beside it. A record of
// airway pressure changes no plot.
TEST(HandheldImport, ALeakCheckShowsItsLowPressure)
{
    const struct {
        const char* What;
        int LowBefore;   // the plot showing low pressure before, -1: none
        sim::SimHandheldRecord Record;
        int Signals[3];  // what the plots show afterwards
        int Held;        // the plot the record's pressure is drawn on
    } Cases[] = {
        {"leak check", -1, sim::DemoHandheldRecord(2), {sigFlow, sigLowPressure, sigVolume}, 1},
        {"low pressure shown", 2, sim::DemoHandheldRecord(2), {sigFlow, sigAirwayPressure, sigLowPressure}, 2},
        {"airway record", -1, sim::DemoHandheldRecord(0), {sigFlow, sigAirwayPressure, sigVolume}, 1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        ImportRig I;
        TMainForm& F = *I.R.Form;
        if (C.LowBefore >= 0) {
            Find<TButton>(&F, "btnMonitor" + std::to_string(C.LowBefore + 1) + "Menu")->Click();
            ProcessFor(20);
            Find<TAction>(&F, "actnLPress")->Execute();
        }
        ASSERT_TRUE(F.ImportHandheldFile(I.Write(C.Record, "LeakCheck.zrm")));
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(Probe(F).MonitorPlot(p).SignalId(), C.Signals[p]) << p;
        const std::string Held = std::to_string(C.Held + 1);
        const int Signal = C.Signals[C.Held];
        const TSignalStats& Shown = F.SignalStats(Signal);
        EXPECT_GT(DrawnPoints(&F, ("seriesMonitor" + Held + "_1").c_str()), 1400);
        EXPECT_EQ(Find<TLabel>(&F, "lblMinMonitor" + Held)->Caption(), Shown.FormatMin(false));
        EXPECT_EQ(Find<TLabel>(&F, "lblMaxMonitor" + Held)->Caption(), Shown.FormatMax(false));
        EXPECT_EQ(Find<TLabel>(&F, "lblTitleMonitor" + Held)->Caption(), Shown.LongName());
        EXPECT_EQ(F.SignalStats(Signal == sigLowPressure ? sigAirwayPressure : sigLowPressure).FormatMax(false),
                  "-----");
        if (Signal == sigLowPressure) {
            EXPECT_EQ(Shown.FormatMin(false), "20.0");
            EXPECT_EQ(Shown.FormatMax(false), "30.0");
        }
        if (C.Signals[1] == sigAirwayPressure && Signal == sigLowPressure) {
            EXPECT_EQ(DrawnPoints(&F, "seriesMonitor2_1"), 0);
            EXPECT_EQ(Find<TLabel>(&F, "lblMaxMonitor2")->Caption(), "-----");
        }
    }
}

namespace {

// A recording of the analyzer's breathing, airway pressure included, as
// the program writes one.
void WriteBreathing(const std::string& Name)
{
    std::vector<TDataFileRecord> Records;
    for (uint16_t k = 0; k < 600; ++k) {
        const Bytes F = sim::BuildFrame('?', sim::WaveformPayload(sim::SyntheticSample(k), k, false));
        Records.push_back(MakeDataRecord(drtWaveform, static_cast<uint8_t>(F.size()), F.data(), 0));
    }
    datafile::WriteRecords(Name, Records);
}

// Monitor plot Plot (0-2) turned to the signal of Action, as the user turns
// it from the plot's "..." menu.
void TurnPlot(TMainForm& F, int Plot, const char* Action)
{
    Find<TButton>(&F, "btnMonitor" + std::to_string(Plot + 1) + "Menu")->Click();
    ProcessFor(20);
    Find<TAction>(&F, Action)->Execute();
}

// Plays the open data file to its end, one timer tick after the other.
void PlayToEnd(TMainForm& F)
{
    TTimer* Timer = Find<TTimer>(&F, "tmrPlayback");
    for (int i = 0; i < 70; ++i)
        Timer->OnTimer(Timer);
}

// What the monitor plots show: each plot's signal, title and statistics,
// and every point of its two series.
std::string MonitorPlots(TMainForm& F)
{
    std::string S;
    for (int p = 0; p < 3; ++p) {
        const std::string N = std::to_string(p + 1);
        S += std::to_string(Probe(F).MonitorPlot(p).SignalId());
        for (const char* Label : {"lblTitleMonitor", "lblUnits1Monitor", "lblMaxMonitor", "lblMinMonitor"})
            S += " " + Find<TLabel>(&F, Label + N)->Caption();
        for (const char* Series : {"_1", "_2"}) {
            TFastLineSeries* Line = Find<TFastLineSeries>(&F, "seriesMonitor" + N + Series);
            S += "\n";
            for (int i = 0; i < Line->Count(); ++i)
                S += Line->IsNull(i) ? " -" : " " + std::to_string(Line->YValues()->Value(i));
        }
        S += "\n";
    }
    return S;
}

}  // namespace

// A leak check opened from File Open shows its low pressure where the user
// chose airway pressure, but only while it is open: closed or replaced (by
// a recording or another handheld record), the plot shows the user's choice
// again with its title laid out anew, and a recording plays there as in a
// window that never showed the leak check. A signal the user picks for the
// plot meanwhile is the user's choice from then on. The settings file
// saved at close is the one a window that never showed the record saves.
TEST(HandheldImport, ALeakChecksPlotReturnsToTheUsersChoice)
{
    std::string PlayedAlone;
    std::string SettingsAlone;
    {
        ImportRig I;
        TMainForm& F = *I.R.Form;
        I.A.OpenName = I.R.Dir + "/Run.zrp";
        WriteBreathing(I.A.OpenName);
        Find<TAction>(&F, "actnOpenFile")->Execute();
        PlayToEnd(F);
        ASSERT_EQ(DrawnPoints(&F, "seriesMonitor2_1"), 600);
        PlayedAlone = MonitorPlots(F);
        F.Close();
        SettingsAlone = ReadFile(I.R.IniName());
    }
    ASSERT_NE(SettingsAlone, "");

    const struct {
        const char* What;
        const char* Picked;   // the user's pick while the record is shown, "": none
        const char* Ending;   // "close", "open" (a recording, through the Open dialog), "import"
        int After;            // what plot 2 shows then
    } Cases[] = {
        {"Close File", "", "close", sigAirwayPressure},
        {"a recording opened", "", "open", sigAirwayPressure},
        {"a record of airway pressure imported", "", "import", sigAirwayPressure},
        {"volume picked, then Close File", "actnVolume", "close", sigVolume},
        {"low pressure picked, then Close File", "actnLPress", "close", sigLowPressure},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        ImportRig I;
        TMainForm& F = *I.R.Form;
        I.A.OpenName = I.Write(sim::DemoHandheldRecord(2), "LeakCheck.zrm");
        Find<TAction>(&F, "actnOpenFile")->Execute();
        ASSERT_EQ(Probe(F).MonitorPlot(1).SignalId(), sigLowPressure);
        EXPECT_EQ(Find<TLabel>(&F, "lblTitleMonitor2")->Caption(), F.SignalStats(sigLowPressure).LongName());
        EXPECT_EQ(Find<TLabel>(&F, "lblMinMonitor2")->Caption(), "20.0");
        EXPECT_EQ(Find<TLabel>(&F, "lblMaxMonitor2")->Caption(), "30.0");
        EXPECT_GT(DrawnPoints(&F, "seriesMonitor2_1"), 1400);
        if (*C.Picked) {
            Find<TButton>(&F, "btnMonitor2Menu")->Click();
            ProcessFor(20);
            Find<TAction>(&F, C.Picked)->Execute();
        }
        const std::string Ending = C.Ending;
        if (Ending == "close") {
            Find<TAction>(&F, "actnCloseFile")->Execute();
        } else if (Ending == "open") {
            I.A.OpenName = I.R.Dir + "/Run.zrp";
            WriteBreathing(I.A.OpenName);
            Find<TAction>(&F, "actnOpenFile")->Execute();
            ASSERT_TRUE(Probe(F).PlayingFile());
            PlayToEnd(F);
            EXPECT_EQ(MonitorPlots(F), PlayedAlone);
        } else {
            ASSERT_TRUE(F.ImportHandheldFile(I.Write(sim::DemoHandheldRecord(0), "Breath.zrm")));
        }
        const int Signals[3] = {sigFlow, C.After, sigVolume};
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(Probe(F).MonitorPlot(p).SignalId(), Signals[p]) << p;
        const TLabel* Title = Find<TLabel>(&F, "lblTitleMonitor2");
        EXPECT_EQ(Title->Caption(), F.SignalStats(C.After).LongName());
        // The statistics column is as wide as the title with its unit.
        const TLabel* Units = Find<TLabel>(&F, "lblUnits1Monitor2");
        EXPECT_EQ(Units->Left(), Title->Left() + Title->Width() + 5);
        EXPECT_LE(Units->Left() + Units->Width(), Find<TPanel>(&F, "pnlSigPlots2")->Width());
        F.Close();
        EXPECT_EQ(ReadFile(I.R.IniName()), SettingsAlone);
    }
}

// A leak check opened while no monitor plot shows airway or low pressure
// (the user turned them to other signals) is drawn on the plot the user then
// turns to low pressure, or to airway pressure, with its title and
// statistics agreeing; closed, the plots keep the user's choices.
TEST(HandheldImport, ALeakCheckIsDrawnWhateverTheLayout)
{
    for (const char* Turned : {"actnLPress", "actnAPress"}) {
        SCOPED_TRACE(Turned);
        ImportRig I;
        TMainForm& F = *I.R.Form;
        TurnPlot(F, 1, "actnOxygen");
        I.A.OpenName = I.Write(sim::DemoHandheldRecord(2), "LeakCheck.zrm");
        Find<TAction>(&F, "actnOpenFile")->Execute();
        ASSERT_EQ(Probe(F).DataFileName(), I.A.OpenName);
        for (int p = 0; p < 3; ++p)
            EXPECT_NE(Probe(F).MonitorPlot(p).SignalId(), sigLowPressure) << p;

        TurnPlot(F, 2, Turned);
        EXPECT_EQ(Probe(F).MonitorPlot(2).SignalId(), sigLowPressure);
        const TSignalStats& Low = F.SignalStats(sigLowPressure);
        EXPECT_GT(DrawnPoints(&F, "seriesMonitor3_1"), 1400);
        EXPECT_EQ(Find<TLabel>(&F, "lblTitleMonitor3")->Caption(), Low.LongName());
        EXPECT_EQ(Find<TLabel>(&F, "lblMinMonitor3")->Caption(), "20.0");
        EXPECT_EQ(Find<TLabel>(&F, "lblMaxMonitor3")->Caption(), "30.0");
        const float Current = std::stof(Find<TLabel>(&F, "lblCurrMonitor3")->Caption());
        const float Mean = std::stof(Find<TLabel>(&F, "lblAvgMonitor3")->Caption());
        EXPECT_GE(Current, 20.0f);
        EXPECT_LE(Current, 30.0f);
        EXPECT_GT(Mean, 20.0f);
        EXPECT_LT(Mean, 30.0f);

        Find<TAction>(&F, "actnCloseFile")->Execute();
        const int Chosen = std::string(Turned) == "actnLPress" ? sigLowPressure : sigAirwayPressure;
        const int Signals[3] = {sigFlow, sigOxygen, Chosen};
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(Probe(F).MonitorPlot(p).SignalId(), Signals[p]) << p;
        EXPECT_EQ(Find<TLabel>(&F, "lblTitleMonitor3")->Caption(), F.SignalStats(Chosen).LongName());
    }
}

// A leak check holds no high pressure (0 throughout). Opened on a layout
// that shows high pressure but neither airway nor low pressure, its low
// pressure is drawn on the high pressure's plot, named there with its
// statistics, rather than a flat 0.00 that says nothing of it; closed, the
// plot shows high pressure again. A record that holds high pressure leaves
// that plot to it.
TEST(HandheldImport, ARecordWithoutHighPressureIsDrawnOnItsPlot)
{
    const struct {
        const char* What;
        sim::SimHandheldRecord Record;
        int Shown;   // what the second plot shows while the record is open
    } Cases[] = {
        {"leak check", sim::DemoHandheldRecord(2), sigLowPressure},
        {"record with high pressure", sim::DemoHandheldRecord(0), sigHighPressure},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        ImportRig I;
        TMainForm& F = *I.R.Form;
        TurnPlot(F, 1, "actnHPress");
        I.A.OpenName = I.Write(C.Record, "Record.zrm");
        Find<TAction>(&F, "actnOpenFile")->Execute();
        ASSERT_EQ(Probe(F).DataFileName(), I.A.OpenName);
        EXPECT_EQ(Probe(F).MonitorPlot(1).SignalId(), C.Shown);
        const TSignalStats& Shown = F.SignalStats(C.Shown);
        EXPECT_EQ(Find<TLabel>(&F, "lblTitleMonitor2")->Caption(), Shown.LongName());
        EXPECT_EQ(Find<TLabel>(&F, "lblMaxMonitor2")->Caption(), Shown.FormatMax(false));
        EXPECT_GT(DrawnPoints(&F, "seriesMonitor2_1"), 1400);
        if (C.Shown == sigLowPressure) {
            EXPECT_EQ(Find<TLabel>(&F, "lblMinMonitor2")->Caption(), "20.0");
            EXPECT_EQ(Find<TLabel>(&F, "lblMaxMonitor2")->Caption(), "30.0");
        }
        Find<TAction>(&F, "actnCloseFile")->Execute();
        EXPECT_EQ(Probe(F).MonitorPlot(1).SignalId(), sigHighPressure);
    }
}

// A record opened after a live leak test (or while one runs: it ends), whose
// plot stood in the third row or filled the page, is drawn where the user
// sees it: the leak plot
// gives its row back and stays hidden while the file is open (Show Leak Plot
// waits meanwhile), and a recording played does the same. Start Leak Test
// on the file is refused with a message saying why, and starts nothing.
// Closed, the leak plot can be shown again.
TEST(HandheldImport, ARecordIsDrawnWhereTheLeakPlotStood)
{
    const struct {
        const char* What;
        bool Maximized;   // the leak plot fills the page
        bool Recording;   // a recording is played instead of a record
        bool Running;     // the live test still runs when the file opens
    } Cases[] = {
        {"record, leak plot in the third row", false, false, false},
        {"record, leak plot filling the page", true, false, false},
        {"recording, leak plot in the third row", false, true, false},
        {"record, the live test still running", false, false, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        ImportRig I;
        TestDialogs Tests;
        TMainForm& F = *I.R.Form;
        // The user's layout: airway pressure in the third row.
        TurnPlot(F, 1, "actnVolume");
        TurnPlot(F, 2, "actnAPress");
        int LeakDialogs = 0;
        I.A.Dialogs.Form("dlgStartLeakTest", mrNone, [&](TComponent* Form) {
            ++LeakDialogs;
            Find<TButton>(Form, "btnOK")->Click();
        });
        Find<TAction>(&F, "actnLeakTest")->Execute();
        ASSERT_EQ(LeakDialogs, 1);
        if (!C.Running)
            Find<TAction>(&F, "actnEndLeakTest")->Execute();
        ASSERT_EQ(Probe(F).LeakTest().IsRunning(), C.Running);
        ASSERT_TRUE(Probe(F).LeakPlotShown());
        if (C.Maximized) {
            Find<TButton>(&F, "btnMonitor4Max")->Click();
            ASSERT_TRUE(Probe(F).PlotMaximized());
        }

        const std::string Name = C.Recording ? "Run.zrp" : "LeakCheck.zrm";
        I.A.OpenName = I.R.Dir + "/" + Name;
        if (C.Recording)
            WriteBreathing(I.A.OpenName);
        else
            I.Write(sim::DemoHandheldRecord(2), Name);
        Find<TAction>(&F, "actnOpenFile")->Execute();
        ASSERT_EQ(Probe(F).DataFileName(), I.A.OpenName);
        if (C.Recording)
            PlayToEnd(F);
        EXPECT_FALSE(Probe(F).LeakTest().IsRunning());
        EXPECT_FALSE(Find<TAction>(&F, "actnEndLeakTest")->Enabled());
        EXPECT_FALSE(Probe(F).LeakPlotShown());
        EXPECT_FALSE(Probe(F).PlotMaximized());
        for (const char* Row : {"pnlSigPlots1", "pnlSigPlots2", "pnlSigPlots3"})
            EXPECT_TRUE(Find<TPanel>(&F, Row)->Visible()) << Row;
        EXPECT_FALSE(Find<TPanel>(&F, "pnlSigPlots4")->Visible());
        EXPECT_EQ(Probe(F).MonitorPlot(2).SignalId(), C.Recording ? sigAirwayPressure : sigLowPressure);
        EXPECT_GE(DrawnPoints(&F, "seriesMonitor3_1"), 600);
        EXPECT_FALSE(Find<TAction>(&F, "actnSigLeakTest")->Enabled());

        const size_t Told = I.A.Messages.size();
        Find<TAction>(&F, "actnLeakTest")->Execute();
        EXPECT_EQ(LeakDialogs, 1);
        EXPECT_FALSE(Probe(F).LeakTest().IsRunning());
        ASSERT_EQ(I.A.Messages.size(), Told + 1);
        EXPECT_NE(I.A.Messages.back().find("it cannot run on \"" + Name + "\""), std::string::npos)
            << I.A.Messages.back();
        EXPECT_NE(I.A.Messages.back().find("File > Close File"), std::string::npos) << I.A.Messages.back();

        Find<TAction>(&F, "actnCloseFile")->Execute();
        EXPECT_TRUE(Find<TAction>(&F, "actnSigLeakTest")->Enabled());
    }
}

// A file that is missing, short or broken is refused by name and the
// window keeps what it showed. A file of other text is said to be no
// handheld record, with where it stops making sense.
TEST(HandheldImport, BrokenFilesChangeNothing)
{
    ImportRig I;
    TMainForm& F = *I.R.Form;
    ASSERT_TRUE(F.ImportHandheldFile(I.Write(Breathing())));
    const std::string Good = TokensOf(sim::HandheldImage(Breathing()));
    const std::string NotRecord = "It is not a handheld record: its number ";
    const struct {
        const char* What;
        std::string Text;   // "-": no file at all
        TZrmReadResult Result;
        std::string Says;   // "": not looked at
    } Cases[] = {
        {"missing", "-", zrMissing, ""},
        {"empty", "", zrTooFewNumbers, ""},
        {"one number short", Good.substr(0, Good.size() - 5), zrTooFewNumbers, ""},
        {"not a number", "0xZZ " + Good, zrBadNumber, NotRecord + "1 of 16000, at character 1, reads \"0xZZ\""},
        {"too large", "4294967296 " + Good, zrBadNumber,
         NotRecord + "1 of 16000, at character 1, reads \"4294967296\""},
        {"a decimal point", Good.substr(0, 100) + "1.5 " + Good, zrBadNumber,
         NotRecord + "21 of 16000, at character 101, reads \"1.5\""},
        {"another text", "\n\n" + Good.substr(0, 10) + "Hello,\x01world-and-all-of-it " + Good, zrBadNumber,
         NotRecord + "3 of 16000, at character 13, reads \"Hello,?world-and-all...\""},
    };
    const float Max = F.SignalStats(sigFlow).MaxValue();
    for (const auto& C : Cases) {
        const std::string Path = I.R.Dir + "/broken.zrm";
        std::filesystem::remove(Path);
        if (C.Text != "-")
            WriteFile(Path, C.Text);
        I.A.Messages.clear();
        TZRMobSavedRecord Rec;
        EXPECT_EQ(Rec.LoadFromFile(Path), C.Result) << C.What;
        EXPECT_EQ(Rec.PressureMode(), -1) << C.What;
        EXPECT_FALSE(F.ImportHandheldFile(Path)) << C.What;
        ASSERT_EQ(I.A.Messages.size(), 1u) << C.What;
        EXPECT_NE(I.A.Messages[0].find(Path), std::string::npos) << C.What;
        EXPECT_NE(I.A.Messages[0].find(C.Says), std::string::npos) << I.A.Messages[0];
        EXPECT_EQ(F.SignalStats(sigFlow).MaxValue(), Max) << C.What;
        EXPECT_EQ(Probe(F).SampleTime(), 1499) << C.What;
    }
}

// A file of two records, the second appended, imports the first and says
// what was left out.
TEST(HandheldImport, ASecondRecordAppendedIsSaid)
{
    ImportRig I;
    TMainForm& F = *I.R.Form;
    const std::string Good = TokensOf(sim::HandheldImage(Breathing()));
    const std::string Path = I.R.Dir + "/two.zrm";
    WriteFile(Path, Good + "\n" + Good);
    I.A.Messages.clear();
    ASSERT_TRUE(F.ImportHandheldFile(Path));
    EXPECT_EQ(Probe(F).SampleTime(), 1499);
    ASSERT_EQ(I.A.Messages.size(), 1u);
    EXPECT_EQ(I.A.Messages[0], "The handheld file '" + Path + "' holds more than its record. The file holds 16000 more "
                               "numbers after its record (a second record appended); only the first record is read.");
    I.A.Messages.clear();
    WriteFile(Path, Good + "\n\n");
    ASSERT_TRUE(F.ImportHandheldFile(Path));
    EXPECT_TRUE(I.A.Messages.empty());
}

// File > Extract on a handheld file tabulates its record: one signal line
// per stored sample, one parameter line of its last breath, the first line
// of each with the record's date and time. A file that is no handheld
// record is refused with the reason, and no export is claimed.
TEST(HandheldImport, ExtractActionsTabulateTheRecord)
{
    ImportRig I;
    TMainForm& F = *I.R.Form;
    const sim::SimHandheldRecord Sim = Breathing();
    I.A.OpenName = I.Write(Sim, "Run.zrm");
    Find<TAction>(&F, "actnExtractSignalFile")->Execute();
    Find<TAction>(&F, "actnExtractParameterFile")->Execute();
    EXPECT_EQ(I.A.Messages, (std::vector<std::string>{"Signal File Extracted to \"" + I.R.Dir + "/Run.sig\".",
                                                      "Parameter File Extracted to \"" + I.R.Dir + "/Run.par\"."}));

    TZRMobSavedRecord Rec;
    ASSERT_EQ(Rec.LoadFromFile(I.A.OpenName), zrRead);
    ASSERT_EQ(Rec.SampleCount(), 1500);
    const std::string When = "\t" + DateTimeToStr(RecordTime(Sim)) + "\r\n";
    std::string Signals = ExportHeaderLine(ekSignals) + "\r\n";
    for (int k = 0; k < Rec.SampleCount(); ++k)
        Signals += SignalSampleLine(Rec.GetSample(k)) + (k == 0 ? When : "\r\n");
    EXPECT_TRUE(ReadFile(I.R.Dir + "/Run.sig") == Signals);
    EXPECT_EQ(ReadFile(I.R.Dir + "/Run.par"),
              ExportHeaderLine(ekParameters) + "\r\n" + ParameterLine(Rec.Parameters()) + When);

    // A second record appended is left out and said, as File > Open says it.
    I.A.Messages.clear();
    I.A.OpenName = I.R.Dir + "/Two.zrm";
    const std::string Good = TokensOf(sim::HandheldImage(Sim));
    WriteFile(I.A.OpenName, Good + "\n" + Good);
    Find<TAction>(&F, "actnExtractParameterFile")->Execute();
    EXPECT_EQ(I.A.Messages, (std::vector<std::string>{
                                "Parameter File Extracted to \"" + I.R.Dir + "/Two.par\".\nThe handheld file '" +
                                I.A.OpenName + "' holds more than its record. The file holds 16000 more numbers after "
                                               "its record (a second record appended); only the first record is read."}));
    EXPECT_EQ(ReadFile(I.R.Dir + "/Two.par"), ReadFile(I.R.Dir + "/Run.par"));

    I.A.Messages.clear();
    I.A.OpenName = I.R.Dir + "/Short.zrm";
    WriteFile(I.A.OpenName, "0x01 0x02");
    Find<TAction>(&F, "actnExtractSignalFile")->Execute();
    ASSERT_EQ(I.A.Messages.size(), 1u);
    EXPECT_NE(I.A.Messages[0].find("could not be exported"), std::string::npos) << I.A.Messages[0];
    EXPECT_NE(I.A.Messages[0].find(ZrmReadResultText(zrTooFewNumbers)), std::string::npos) << I.A.Messages[0];
    EXPECT_FALSE(std::filesystem::exists(I.R.Dir + "/Short.sig"));
}

// What is no handheld file, however it was chosen, is refused at once by
// its name and what it is: a FIFO nobody writes, a link to a device that
// never ends, a file larger than any handheld record.
TEST(HandheldImport, WhatIsNoHandheldFileIsRefusedUnread)
{
    ImportRig I;
    TMainForm& F = *I.R.Form;
    ASSERT_TRUE(F.ImportHandheldFile(I.Write(Breathing())));
    TestFifo Fifo(I.R.Dir + "/fifo.zrm");
    ::symlink("/dev/zero", (I.R.Dir + "/zero.zrm").c_str());
    std::filesystem::create_directory(I.R.Dir + "/folder.zrm");
    ::symlink((I.R.Dir + "/loop.zrm").c_str(), (I.R.Dir + "/loop.zrm").c_str());
    const std::string Good = TokensOf(sim::HandheldImage(Breathing()));
    WriteFile(I.R.Dir + "/big.zrm", Good + std::string(ZrmMaxFileSize, ' '));
    const struct {
        const char* Name;
        TZrmReadResult Result;
        const char* Told;
    } Cases[] = {
        {"fifo.zrm", zrNotAFile, "It is a FIFO (named pipe), not a regular file."},
        {"zero.zrm", zrNotAFile, "It is a device, not a regular file."},
        {"folder.zrm", zrNotAFile, "It is a folder."},
        {"loop.zrm", zrUnreadable, "The file cannot be read: Too many levels of symbolic links."},
        {"big.zrm", zrTooLarge, "The file is too large for a handheld record."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Path = I.R.Dir + "/" + C.Name;
        const auto Start = std::chrono::steady_clock::now();
        TZRMobSavedRecord Rec;
        EXPECT_EQ(Rec.LoadFromFile(Path), C.Result);
        I.A.Messages.clear();
        EXPECT_FALSE(F.ImportHandheldFile(Path));
        EXPECT_EQ(I.A.Messages,
                  std::vector<std::string>{"The handheld file '" + Path + "' could not be imported. " + C.Told});
        EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
        EXPECT_EQ(Probe(F).SampleTime(), 1499);
    }
    EXPECT_FALSE(Fifo.ReaderWaited());
}

// A handheld file the user may not read is refused with the system's
// reason, and the window keeps what it showed.
TEST(HandheldImport, AFileThatMayNotBeReadIsRefusedWithTheReason)
{
    ImportRig I;
    TMainForm& F = *I.R.Form;
    const std::string Path = I.Write(Breathing());
    ASSERT_TRUE(F.ImportHandheldFile(Path));
    ::chmod(Path.c_str(), 0200);
    I.A.Messages.clear();
    {
        // Root reads everything: the file is read as another user.
        const bool Root = ::geteuid() == 0;
        if (Root) {
            ASSERT_EQ(::setegid(65534), 0);
            ASSERT_EQ(::seteuid(65534), 0);
        }
        TScopeExit Back([Root] {
            if (Root && (::seteuid(0) != 0 || ::setegid(0) != 0))
                std::abort();
        });
        EXPECT_FALSE(F.ImportHandheldFile(Path));
    }
    EXPECT_EQ(I.A.Messages, std::vector<std::string>{"The handheld file '" + Path +
                                                     "' could not be imported. The file cannot be read: "
                                                     "Permission denied."});
    EXPECT_EQ(Probe(F).SampleTime(), 1499);
}

// Numbers as "%i" reads them, kept as their low byte.
TEST(HandheldImport, TokensReadAsScanfIntegers)
{
    const struct {
        const char* Token;
        int Byte;   // -1: refused
    } Cases[] = {
        {"0x1F", 0x1F},      {"0X1f", 0x1F},      {"31", 31},          {"037", 31},        {"0", 0},
        {"-1", 0xFF},        {"+0x10", 0x10},     {"0x1234", 0x34},    {"4294967295", 0xFF},
        {"-2147483648", 0},  {"0x", -1},          {"0xG1", -1},        {"08", -1},         {"1.5", -1},
        {"4294967296", -1},  {"-2147483649", -1}, {"abc", -1},         {"--1", -1},        {"-", -1},
        {"0x100000000", -1},
    };
    std::string Rest;
    for (size_t i = 1; i < ZrmImageSize; ++i)
        Rest += "\t0x00\n";
    for (const auto& C : Cases) {
        std::vector<uint8_t> Image;
        const TZrmReadResult Result = ParseZrmText(std::string(C.Token) + Rest, Image);
        if (C.Byte < 0) {
            EXPECT_EQ(Result, zrBadNumber) << C.Token;
            EXPECT_TRUE(Image.empty()) << C.Token;
        } else {
            ASSERT_EQ(Result, zrRead) << C.Token;
            ASSERT_EQ(Image.size(), ZrmImageSize);
            EXPECT_EQ(Image[0], C.Byte) << C.Token;
        }
    }
    // What follows the 16,000th number is not looked at.
    std::vector<uint8_t> Image;
    EXPECT_EQ(ParseZrmText("7" + Rest + " junk", Image), zrRead);
    EXPECT_EQ(ZrmFileText(Image).substr(0, 10), "0x07 0x00 ");
}
