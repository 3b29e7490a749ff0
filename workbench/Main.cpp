// The main window's life cycle: building the live-data records and the
// protocol object, showing, closing and leaving the program.
#include "workbench/Main.h"

#include "analyzer/Protocollogmemo.h"
#include "analyzer/Serialfunctions.h"
#include "chart/panel/Chart.h"
#include "platform/serial/ApdComPort.h"
#include "platform/application/Application.h"
#include "platform/controls/ComCtrls.h"
#include "platform/core/SysUtils.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/application/IniFiles.h"
#include "platform/graphics/Printers.h"
#include "platform/controls/StdCtrls.h"
#include "platform/application/Timer.h"
#include "workbench/FileDownload.h"
#include "workbench/Zrmobilefilerecord.h"


TMainForm* MainForm = nullptr;

namespace {

// The protocol log goes to a memo that keeps about 1,000 lines.
class TMemoLog : public TProtocolLogMemo {
public:
    explicit TMemoLog(TMemo* Memo) : FMemo(Memo) {}
    int LineCount() const override { return FMemo->Lines()->Count(); }
    void DeleteFirstLine() override
    {
        if (FMemo->Lines()->Count() > 0)
            FMemo->Lines()->Delete(0);
    }
    void AddLine(const std::string& Line) override { FMemo->Lines()->Add(Line); }

private:
    TMemo* FMemo;
};

}  // namespace

TMainForm::TMainForm(TComponent* Owner) : TMainForm(Owner, TMainFormOptions{Application->ExeName(), 0}) {}

TMainForm::TMainForm(TComponent* Owner, const TMainFormOptions& Options) : TForm(Owner)
{
    SetName("MainForm");
    SetCaption("RO Ziv Ozezudo");
    SetBounds(10, 10, 640, 480);
    FPortOverride = Options.PortOverride;
    FProgramDir = ExtractFilePath(Options.ExeName);
    if (FProgramDir.empty())
        FProgramDir = "./";
    const TProgramDataPaths Paths = ProgramDataPaths(Options.ExeName);
    FIniFileName = Paths.IniFileName;
    FStartingIniFileName = Paths.StartingIniFileName;

    CreateComponents();
    CreateRecordingComponents();
    CreatePlaybackComponents();
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
    tmrRelayout->OnTimer = [this](TObject*) {
        tmrRelayout->SetEnabled(false);
        // The aligned controls from the window's settled size, then the plots.
        Realign();
        LayoutPlots();
    };
    tmrStartHandshake->OnTimer = [this](TObject*) {
        tmrStartHandshake->SetEnabled(false);
        if (Conn().actnInitCommunications->Enabled())
            Conn().actnInitCommunications->Execute();
    };

    FSyringeCalActive = false;
    FSoftwareVersion = ProgramVersion;

    // The monitor plots, each over 30 s.
    static const int Shown[3] = {sigFlow, sigAirwayPressure, sigVolume};
    static const TColor Colours[3] = {clBlue, clRed, clGreen};
    TChart* const MonitorCharts[3] = {chartMonitor1, chartMonitor2, chartMonitor3};
    for (int p = 0; p < 3; ++p) {
        FLiveData.AttachMonitorPlot(p, Shown[p], Colours[p], MonitorCharts[p], seriesMonitor[p][0],
                                    seriesMonitor[p][1]);
        FLiveData.AttachMonitorLabels(p, lblTitleMonitor[p], lblUnits1Monitor[p], lblUnits2Monitor[p], lblMaxMonitor[p],
                                      lblMinMonitor[p], lblAvgMonitor[p], lblCurrMonitor[p]);
    }
    FLiveData.SetTimeSpan(30);

    // The loop plots; they start on their scales' ranges until their first
    // automatic scaling.
    static const TColor LoopColours[2] = {clRed, clBlue};
    static const char* const LoopTitles[2] = {"Flow / Volume", "Volume / Pressure"};
    TChart* const LoopCharts[2] = {chartLoop1, chartLoop2};
    TLabel* const LoopTitleLabels[2] = {lblLoopTitle1, lblLoopTitle2};
    for (int l = 0; l < 2; ++l)
        FLiveData.AttachLoopPlot(l, LoopColours[l], LoopCharts[l], seriesLoop[l][0], seriesLoop[l][1], seriesLoop[l][2],
                                 seriesLoop[l][3], LoopTitleLabels[l], LoopTitles[l]);

    // The leak test draws in the leak chart; both tests get their side-bar
    // pages.
    CreateTestPages();
    // The Debug page's controls and the unlock action.
    CreateDeviceCommandComponents();

    // The help file is named after the program.
    Application->SetHelpFile(ChangeFileExt(Options.ExeName, ".HLP"));

    FSignalsDir = Paths.SignalsDir;
    ForceDirectories(FSignalsDir);

    FProtocol = std::make_unique<TZEBBSerialProtocol>(CommPort);
    ZebbSer = FProtocol.get();
    FLogAdapter = std::make_unique<TMemoLog>(memoFileList);
    FProtocol->SetLogMemo(FLogAdapter.get());
    // The port's hooks: what arrives goes to the protocol, its close to the
    // connection.
    FConnection.Bind(*FProtocol, *CommPort);
    FCommands.Bind(*FProtocol, *CommPort, *dlgSaveTable, *dlgOpenTable);
    FPlayback.SetProtocol(*FProtocol);
    // Samples and records go to the live data, the device's identity and
    // status to the window, the raw frames to the recording.
    FLiveData.SetView(this);
    FLiveData.SetTestSources(&FTrendPage.Test(), &FLeakPage.Test());
    FRecording.SetView(this);
    FProtocol->SetLinks(&FLiveData, this, &FRecording);

    actnInitFromIni->Execute();
    // No port open at start is said at once.
    ShowFileStatus();
    FLiveData.SetShowPrevious(FShowPrevious);
    for (int p = 0; p < 3; ++p)
        FLiveData.SetStartRange(p);

    PageControl->SetActivePage(tsMonitor);
    ResizePlots();
    actnUpdateMonitorTitles->Execute();
    actnLockCalDiag->Execute();

    tsDebug->SetTabVisible(false);
    tsPrintTest->SetTabVisible(false);

    DoCreate();
}

TMainForm::~TMainForm()
{
    // The controls outlive this part of the window: their resize events
    // must not reach its layout any more.
    PageControl->OnResize = nullptr;
    tsFullTest->OnShow = nullptr;
    for (TPanel* Panel : pnlSigPlots)
        Panel->OnResize = nullptr;
    pnlLoop1->OnResize = nullptr;
    pnlLoop2->OnResize = nullptr;
    if (CommPort) {
        CommPort->OnTriggerAvail = nullptr;
        CommPort->OnPortClose = nullptr;
    }
    if (FProtocol) {
        FProtocol->SetClosing(true);
        FProtocol->SetLinks(nullptr, nullptr, nullptr);
        try {
            if (CommPort && CommPort->Open())
                CommPort->SetOpen(false);
        } catch (...) {
            FProtocol->LogCaught("Port not closed with the window");
        }
        FProtocol->SetLogMemo(nullptr);
    }
    if (ZebbSer == FProtocol.get())
        ZebbSer = nullptr;
    FProtocol.reset();
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::LayoutPlots()
{
    ResizePlots();
}

void TMainForm::FormResize(TObject* Sender)
{
    LayoutPlots();
    ShowFileStatus();
    tmrRelayout->SetEnabled(false);
    tmrRelayout->SetEnabled(true);
}

void TMainForm::FormShow(TObject* Sender)
{
    LayoutPlots();
    tmrRelayout->SetEnabled(true);
    dlgFileOpen->SetInitialDir(FSignalsDir);
    dlgFileSave->SetInitialDir(FSignalsDir);
    dlgSaveTable->SetInitialDir(FProgramDir);
    dlgOpenTable->SetInitialDir(FProgramDir);
    if (dlgFileDownload)
        dlgFileDownload->SetDirectory(FSignalsDir);
    // A report printed to a file is proposed beside the data files.
    Printer()->SetFileFolder(FSignalsDir);
    // The handshake waits for the analyzer; it starts once the window has
    // painted, and the window keeps handling events while it waits.
    if (!FShown) {
        FShown = true;
        tmrStartHandshake->SetEnabled(true);
        tmrOfferRecordings->SetEnabled(true);   // what a killed recording left
    }
}

void TMainForm::FormCloseQuery(TObject* Sender, bool& CanClose)
{
    // The program ends: the analyzer's output is stopped at the close, not
    // switched on again for a file that closes now.
    FOutputBeforeFile = nullptr;
    actnCloseFileExecute(Sender);
    CanClose = true;
}

void TMainForm::Exit1Click(TObject* Sender)
{
    FProtocol->SetClosing(true);
    Close();
}

void TMainForm::FormClose(TObject* Sender, TCloseAction& Action)
{
    tmrStartHandshake->SetEnabled(false);
    tmrRelayout->SetEnabled(false);
    // Stopping the analyzer's output may fail (a lost device, a port gone);
    // the settings are saved all the same.
    try {
        if (FConnection.Connected()) {
            FProtocol->Reset();
            FProtocol->SendSerialMode('X');
        }
    } catch (...) {
        FProtocol->LogCaught("Analyzer output not stopped at close");
    }
    FProtocol->SetClosing(true);
    FTrendPage.StopTimer();
    // Settings that cannot be stored are not lost without a word; the
    // program closes all the same.
    try {
        actnSaveIniSettings->Execute();
    } catch (const std::exception& E) {
        MessageDlg("The settings could not be saved.\n" + std::string(E.what()), mtError, TMsgDlgButtons{mbOK});
    }
    try {
        FProtocol->ClosePort();
    } catch (...) {
        FProtocol->LogCaught("Port not closed at close");
    }
    // Closing the application's main form ends the application; the
    // program entry then frees the forms.
}

// ---------------------------------------------------------- device commands

void TMainForm::DeviceCommandStarts()
{
    if (FDeviceCommandDepth++ == 0)
        for (TAction* A : FDeviceCommands)
            ApplyActionState(A);
}

void TMainForm::DeviceCommandEnds()
{
    if (--FDeviceCommandDepth == 0)
        for (TAction* A : FDeviceCommands)
            ApplyActionState(A);
}

void TMainForm::SetActionEnabled(TAction* Action, bool Value)
{
    FWanted[Action] = Value;
    ApplyActionState(Action);
}

bool TMainForm::ActionWanted(TAction* Action) const
{
    const auto It = FWanted.find(Action);
    return It == FWanted.end() ? Action->Enabled() : It->second;
}

void TMainForm::ApplyActionState(TAction* Action)
{
    bool Enabled = ActionWanted(Action) && static_cast<bool>(Action->OnExecute);
    for (TAction* A : FDeviceCommands)
        if (A == Action && FDeviceCommandDepth > 0)
            Enabled = false;
    // Load Flash stays while the firmware is lost or the analyzer restarts
    // after a load: it brings the firmware back, or loads another.
    const bool Waiting = AnalyzerIsGone() || ((FConnection.FirmwareIsLost() || FConnection.AnalyzerRestarting()) &&
                                              Action != Cmd().actnLoadFirmware);
    if (Waiting)
        for (TAction* A : FAnalyzerCommands)
            if (A == Action)
                Enabled = false;
    Action->SetEnabled(Enabled);
}

void TMainForm::ShowDeviceVersion(const std::string& Version)
{
    MessageDlg(Version, mtInformation, TMsgDlgButtons{mbOK});
}
