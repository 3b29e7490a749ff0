// The main window: its menus, actions and pages, the analyzer link's device
// side (identity and status: TDeviceLink), the settings file and the
// connection. The live measurement (statistics, last breath record, the
// plot records and their scales) is its TLiveData (workbench/LiveData.h):
// the protocol object delivers samples and records there, and the reports
// read it. The recording (the data file, timed breaks, annotations, time
// marks, interrupted recordings) is its TRecording (workbench/Recording.h):
// the protocol object hands it the raw frames. The link to the analyzer
// (port, handshake, identity read, serial mode, port choice and search, and
// what is known of the link) is its TConnection (workbench/Connection.h).
// The plot pages' layout, with the signal each monitor plot shows, is its
// TPlotLayout (workbench/PlotLayout.h). The device commands, the playback,
// the side bar's file lines, the Full Test page and the leak and trend
// tests are parts of their own (TDeviceCommands FCommands, TPlayback
// FPlayback, TFileInfoLines FFileLines, TFullTestPage FFullTest,
// TLeakTestPage FLeakPage, TTrendTestPage FTrendPage). Each part keeps its
// state, handlers and actions and reaches the window through a small view
// it declares; the window places the actions in its menus, from the lists
// the parts keep of them, and in its tool bar. A part that asks another is
// handed it: the device commands and the playback ask the connection what
// it knows of the analyzer (TAnalyzerState, the device kind's one owner),
// the leak test shows its plot in the plot layout's slot (TLeakPlotSlot),
// the playback writes the file lines (TPlayedLines) and tells the Full
// Test page when it restarts the statistics (TStatisticsShown).
//
// The window's bodies are split over several units:
//   Main.cpp           life cycle (constructor, show, close, exit), the
//                      device-command lock
//   Mainform.cpp       the window's components (menus, tool bar, pages, ...)
//   Mainsettings.cpp   the settings file
//   Maincallbacks.cpp  what a sample or record changes on the pages besides
//                      the live data, device identity and status, the
//                      monitor titles' layout, the shadow sweeps' switch,
//                      the loop popup menu
//   Mainconnection.cpp status panel 0 and the commands that wait for the
//                      analyzer, as the connection (TConnection,
//                      workbench/Connection.h) says; the About box
//   Mainplots.cpp      each plot panel's inner layout and the maximize
//                      buttons (the pages' layout is TPlotLayout), the
//                      monitor popup menu, units and scales
//   Mainfulltest.cpp   the statistics actions and the reset of every live
//                      display (the Full Test page is TFullTestPage,
//                      workbench/FullTestPage.h)
//   Mainsidebar.cpp    the side bar and its File Controls page (the file
//                      lines on it are TFileInfoLines, workbench/
//                      FileInfoLines.h)
//   Mainrecording.cpp  the recording's actions (save, annotate, time marks,
//                      timed breaks, close file), buttons and timers
//   Mainleaktest.cpp   the leak plot and the wiring of the leak and trend
//                      tests (they are TLeakTestPage, workbench/
//                      LeakTestPage.h, and TTrendTestPage, workbench/
//                      TrendTestPage.h), showing a side-bar page
//   Mainhandheld.cpp   the handheld's file download and record import
//   Mainplayback.cpp   opening and closing a played data file (the playback
//                      is TPlayback, workbench/Playback.h) and the text
//                      export of data files
//   Maindebug.cpp      the Debug page's controls and buttons, the unlock
//                      action
//   Mainsyringe.cpp    syringe calibration and verification, the service
//                      password
//   Mainprint.cpp      printing and the printout header
#pragma once

#include "analyzer/Devicelink.h"
#include "analyzer/Measurementlink.h"
#include "analyzer/Parameterstruct.h"
#include "analyzer/Signalstats.h"
#include "analyzer/Types.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "reports/Reportsource.h"
#include "workbench/Connection.h"
#include "workbench/ConnectionView.h"
#include "workbench/DeviceCommands.h"
#include "workbench/FileInfoLines.h"
#include "workbench/FullTestPage.h"
#include "workbench/LeakTestPage.h"
#include "workbench/LiveData.h"
#include "workbench/Playback.h"
#include "workbench/PlaybackView.h"
#include "workbench/PlotLayout.h"
#include "workbench/PlotLayoutView.h"
#include "workbench/Recording.h"
#include "workbench/RecordingView.h"
#include "workbench/TrendTestPage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TApdComPort;
class TButton;
class TComboBox;
class TEdit;
class TImageList;
class TIniFile;
class TLabel;
class TLookOutBar;
class TLookOutPage;
class TMainMenu;
class TMemo;
class TMenuItem;
class TNotebook;
class TOpenDialog;
class TPageControl;
class TPanel;
class TPopupMenu;
class TProtocolLogMemo;
class TSaveDialog;
class TScrollBar;
class TScrollBox;
class TSpeedButton;
class TStatusBar;
class TTabSheet;
class TTimer;
class TToolBar;
class TToolButton;
class TToolSpeedButton;
class TZEBBSerialProtocol;
class TZRMobSavedRecord;
class TChart;
class TFastLineSeries;

// Where the window keeps its files and which port it opens at start.
struct TMainFormOptions {
    // Full name of the program file: the settings file and the "Signals"
    // folder are found from it.
    std::string ExeName;
    // Non-zero: open this port at start instead of the settings file's
    // "Comm" port; it is not written back as the user's port.
    int32_t PortOverride = 0;
};

class TMainForm : public TForm,
                  public TDeviceLink,
                  private TLiveDataView,
                  private TRecordingView,
                  private TConnectionView,
                  private TPlotLayoutView,
                  private TDeviceCommandGate,
                  private TPlaybackView,
                  private TTrendTestView,
                  private TLeakTestView {
    // The tests read and set the window's private state through it
    // (tests/workbench/MainProbe.h).
    friend struct TMainFormProbe;

public:
    // The program's own version (About, --version).
    static constexpr const char* ProgramVersion = "2.01.07";
    // Status panel 0's width (the data file's name), and what a panel takes
    // beside its text.
    static constexpr int FileStatusWidth = 350;
    static constexpr int StatusPanelPadding = 12;
    // Status panel 4's width while it says nothing ("Analyzer data lost
    // at ..." once the analyzer's data was lost).
    static constexpr int DataLostStatusWidth = 220;

    explicit TMainForm(TComponent* Owner);
    TMainForm(TComponent* Owner, const TMainFormOptions& Options);
    ~TMainForm() override;

    // ------------------------------------------------- live data, state
    // The live measurement's statistics and last record (workbench/LiveData.h).
    const TLiveData& LiveData() const { return FLiveData; }
    // Where samples and breath records go, as the analyzer link delivers
    // them (playback and the handheld import feed it the same way).
    TMeasurementLink& Measurements() { return FLiveData; }
    // Where the analyzer link hands every waveform, parameter and handheld
    // status frame before the frame is acknowledged (workbench/Recording.h).
    TFrameRecorder& Recorder() { return FRecording; }
    const TSignalStats& SignalStats(int Id) const { return FLiveData.SignalStats(Id); }
    TParameterStruct LastParameters() const { return FLiveData.LastParameters(); }
    const std::string& SoftwareVersion() const { return FSoftwareVersion; }
    const std::string& DeviceVersion() const { return FConnection.DeviceVersion(); }
    // The connection keeps it (TConnection::DeviceKind).
    TDeviceKind DeviceKind() const override { return FConnection.DeviceKind(); }
    std::string SerialNumber() const { return FLiveData.SerialNumber(); }
    // The analyzer answered the handshake on the open port.
    bool Connected() const { return FConnection.Connected(); }
    // The analyzer's port went away under a connection or a recording, and
    // no analyzer has answered since.
    bool AnalyzerIsGone() const { return FConnection.AnalyzerIsGone(); }
    std::string PrintHeader() const { return FLiveData.PrintHeader(); }
    // The leak plot takes the third monitor row. Setting it restores a
    // maximized plot and lays the page out again.
    void SetLeakPlotShown(bool Value) { FPlotLayout.SetLeakPlotShown(Value); }

    // The program's folder, ending with '/'.
    std::string ProgramDir() const { return FProgramDir; }

    // ------------------------------------------------------ life cycle
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // The window's size changed (the user, the window manager maximizing
    // it): the plots are laid out again at once and once more when the
    // window has settled, so they always fill its final size.
    void FormResize(TObject* Sender);
    void Exit1Click(TObject* Sender);

    // ----------------------------------------------------------- settings
    void actnInitFromIniExecute(TObject* Sender);
    void actnSaveIniSettingsExecute(TObject* Sender);

    // ------------------------------------------------ device identity and status
    void ConfigureForDevice(int Kind, const std::string& Version) override;
    void SetDeviceKind(uint8_t Kind) override;
    void SetCorrectionMode(int Mode) override;
    void SetInspGas(TGasProperties Gas) override;
    void SetExpGas(TGasProperties Gas) override;
    void SetAmbientTemp(float Kelvin) override;
    void SetGasType(int GasType) override;
    void SetBreathThreshold(float Threshold) override;
    void ShowBreathDetectMode(int Mode) override;
    void ShowZeroMode(int Mode) override;
    void ShowSerialMode(int Mode) override;
    void ShowFlowPort(int Port) override;
    void StatusReceived(uint8_t Extra) override;
    void ShowDeviceVersion(const std::string& Version) override;
    // Said in status panel 4 until the program ends.
    void AnalyzerDataLost() override;
    void SetSerialNumber(const std::string& Text);
    void SetDeviceVersion(const std::string& Text);

    // ---------------------------------------------- monitor and loop plots
    // Every waveform sample: a point on each monitor and loop plot.
    void actnUpdateSignalsExecute(TObject* Sender) { FLiveData.UpdateSignals(); }
    // Maximum and minimum labels every sample, current and average every
    // 25th.
    void actnUpdateMonitorSignalsExecute(TObject* Sender) { FLiveData.UpdateMonitorSignals(); }
    void actnUpdateMonitorTitlesExecute(TObject* Sender);
    void actnShowPreviousDataExecute(TObject* Sender);
    void AutoScaleMonitorPlot(int Plot) { FLiveData.AutoScaleMonitorPlot(Plot); }
    void SetStartRange(int Plot) { FLiveData.SetStartRange(Plot); }
    void AutoScaleFlowVolumeLoop() { FLiveData.AutoScaleFlowVolumeLoop(); }
    void AutoScaleVolumePressureLoop() { FLiveData.AutoScaleVolumePressureLoop(); }
    // The loop popup menu; its Tag names the loop addressed (0 or 1).
    void btnLoop1MenuClick(TObject* Sender);
    void btnLoop2MenuClick(TObject* Sender);
    void chartLoop1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void chartLoop2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void menuLoopPopupPopup(TObject* Sender);
    void actnAutoScaleLoopExecute(TObject* Sender);
    void actnManualScaleLoopExecute(TObject* Sender);
    void actnClearLoopExecute(TObject* Sender);

    // ------------------------------- plot layout, monitor popup, units, scales
    // Lays out the plot pages from the page area (the tab sheet's client
    // size): monitor rows of (H - 3) / 3 unless a plot is maximized, loop
    // panels of (W - 2) / 2 with a 2-pixel gap. Every change of the page
    // size comes here (PageControlResize).
    void PageControlResize(TObject* Sender);
    // Maximize or restore one plot panel (4 the leak plot).
    void btnMonitor1MaxClick(TObject* Sender);
    void btnMonitor2MaxClick(TObject* Sender);
    void btnMonitor3MaxClick(TObject* Sender);
    void btnMonitor4MaxClick(TObject* Sender);
    // The monitor popup menu; its Tag names the plot addressed (0-2, 3 the
    // leak plot, which offers only the leak test).
    void btnMonitor1MenuClick(TObject* Sender);
    void btnMonitor2MenuClick(TObject* Sender);
    void btnMonitor3MenuClick(TObject* Sender);
    void btnMonitor4MenuClick(TObject* Sender);
    void chartMonitor1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void chartMonitor2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void chartMonitor3MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void chartLeakTestMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void menuMonitorPopupPopup(TObject* Sender);
    void actnFlowExecute(TObject* Sender);
    void actnVolumeExecute(TObject* Sender);
    void actnAPressExecute(TObject* Sender);
    void actnLPressExecute(TObject* Sender);
    void actnHPressExecute(TObject* Sender);
    void actnOxygenExecute(TObject* Sender);
    void actnTempExecute(TObject* Sender);
    void actnRelHumExecute(TObject* Sender);
    // The nine unit actions; the sender's Tag is the unit code.
    void actnUnit1Execute(TObject* Sender);
    void actnAutoScaleExecute(TObject* Sender);
    void actnManualScaleExecute(TObject* Sender);
    void actnTimeExecute(TObject* Sender);
    void actnClearMonitorSeriesExecute(TObject* Sender);
    void actnRescalePlotsExecute(TObject* Sender);
    void actnUnitsExecute(TObject* Sender);

    // ---------------------- statistics actions (the Full Test page is FFullTest)
    void actnClearAllExecute(TObject* Sender);
    // The eight signals' clears; the sender's Tag is the signal id.
    void actnClearSignalStatsExecute(TObject* Sender);
    // Clears every statistic, the monitor and loop plots and the Full Test
    // page (closing a data file runs it).
    void actnResetEverytingExecute(TObject* Sender);

    // ---------------------------------------------------------- side bar
    void actnFileControlsExecute(TObject* Sender);
    void actnFileControlsUpdate(TObject* Sender);

    // ------------------------------------------------------- connection
    // The connection's (workbench/Connection.h), as the settings and the
    // command line name the port.
    TOpenPortResult OpenCommPort(TPortSettings Settings);
    void actnAboutExecute(TObject* Sender);
    void actnLockCalDiagExecute(TObject* Sender);

    // ------------------------------------------------- device commands
    // The window's device-command lock (workbench/DeviceCommandLock.h),
    // for what talks to the analyzer from outside it (the handheld's
    // download).
    TDeviceCommandGate& DeviceCommandGate() { return *this; }
    bool DeviceCommandRunning() const { return FDeviceCommandDepth > 0; }
    // Enables or disables an action as the device kind asks; a device
    // command stays disabled while another one runs and comes back when it
    // ends. An action with no handler (its unit is not part of the program
    // yet) stays disabled.
    void SetActionEnabled(TAction* Action, bool Value);
    // What the device kind asks for, whatever runs now.
    bool ActionWanted(TAction* Action) const;

    // ------------------------------------------------------- recording
    // (Mainrecording.cpp) The window's TRecording writes the data file; the
    // actions run the dialogs and hand it what the user entered.
    void actnSaveFileExecute(TObject* Sender);
    void actnAnnotateExecute(TObject* Sender);
    void actnMarkTimeExecute(TObject* Sender);
    void actnTimedBreaksExecute(TObject* Sender);
    void actnCloseFileExecute(TObject* Sender);

private:
    void CreateRecordingComponents();
    // Shows the report of a recording that stopped, once no frame is being
    // handled.
    void TellLater() override;
    void tmrRecordReportTimer(TObject* Sender);

    TRecording FRecording;
    // Offers those of the "Signals" folder once the window has painted.
    TTimer* tmrOfferRecordings = nullptr;
    TTimer* tmrRecordReport = nullptr;
    TAction* actnAnnotate = nullptr;
    TAction* actnMarkTime = nullptr;
    TButton* btnRecord = nullptr;
    TButton* btnAnnotate = nullptr;
    TButton* btnMarkTime = nullptr;

public:
    // ------------------------------------------------- handheld records
    // Mainhandheld.cpp. Shows the download dialog with a fresh directory,
    // or brings it to the front while a download runs.
    void actnDownloadFilesExecute(TObject* Sender);
    // Feeds a handheld file's samples and last breath through the live
    // callbacks and then puts the handheld's own statistics in place. A
    // file that cannot be read is refused with a message naming it, and
    // nothing changes; false then.
    bool ImportHandheldFile(const std::string& FileName);

private:
    // The record's samples, last breath and statistics on the plots and
    // pages, from empty plots.
    void ShowHandheldRecord(const TZRMobSavedRecord& Record);
    // The handheld record on the plots until the file is closed: a signal
    // the user picks for a monitor plot meanwhile shows it again, so that
    // its pressure is drawn on the plot that is to show it.
    std::unique_ptr<TZRMobSavedRecord> FShownRecord;

public:
    // ------------------------------------------------- playback, export
    // Mainplayback.cpp. A data file plays in FPlayback (workbench/
    // Playback.h); the window opens and closes it. The text export writes a
    // data file's tables.
    void actnOpenFileExecute(TObject* Sender);
    void actnExtractSignalFileExecute(TObject* Sender);
    void actnExtractParameterFileExecute(TObject* Sender);

private:
    // The transport's components.
    void CreatePlaybackComponents();
    // The playback's view: a file to open.
    void OpenFile() override { actnOpenFileExecute(actnOpenFile); }
    // The analyzer's output, switched off while a file is open, runs in the
    // mode it ran in before.
    void GiveOutputBack();
    // A file chosen to open that could not be: nothing is left open.
    void OpenRefused();
    void ExtractFile(int Kind, const std::string& Done);

    // The serial-mode action the analyzer ran in when an open switched its
    // output off; null while the output is not held off for a file.
    TAction* FOutputBeforeFile = nullptr;

    // ------------------------------------------------- device commands
    // The commands themselves (zeroing, flow port, breath detection,
    // barometric pressure, linearization tables, firmware, gas settings) are
    // FCommands (workbench/DeviceCommands.h); here the Debug page (Maindebug.cpp) and the syringe
    // calibration (Mainsyringe.cpp). Each holds the device-command lock
    // while it waits for the analyzer.
public:
    // The service text that shows the Calibration menu (never stored, never
    // shown).
    static constexpr const char* CalibrationPassword = "ZRservice";
    // Debug page: unit table, clear the protocol log, the serial numbers.
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void Button6Click(TObject* Sender);
    // Syringe calibration (size entry, 'C' 'F', the dialog, accept or
    // reject) and verification (the dialog; its "Calibrate" button runs
    // the calibration). A size outside 1 to 65,535 mL is refused.
    void actnSyringeCalibrationExecute(TObject* Sender);
    void actnSyringeVerificationExecute(TObject* Sender);
    // Asks for the service password; the right one shows the Calibration
    // menu until the program ends.
    void actnUnlockCalDiagExecute(TObject* Sender);

private:
    // The Debug page's controls, the unlock action.
    void CreateDeviceCommandComponents();
    // The device-command lock.
    void DeviceCommandStarts() override;
    void DeviceCommandEnds() override;
    // The device commands' actions, placed in the menus and the tool bar.
    const TDeviceCommandActions& Cmd() const { return FCommands.Actions(); }
    TAction* actnUnlockCalDiag = nullptr;
    TComboBox* cbUnits = nullptr;
    TEdit* eTestValue = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button4 = nullptr;
    TButton* Button5 = nullptr;
    TButton* Button6 = nullptr;
    TLabel* Label29 = nullptr;
    // ---------------------------------------------- end of device commands

private:
    // ------------------------------------------------------- components
    // Reached from outside by name (FindComponent), as the user would.
    // Pages.
    TPageControl* PageControl = nullptr;
    TTabSheet* tsMonitor = nullptr;
    TTabSheet* tsLoop = nullptr;
    TTabSheet* tsFullTest = nullptr;
    TTabSheet* tsDebug = nullptr;
    TTabSheet* tsPrintTest = nullptr;

    // Monitor page: three monitor plots and the leak plot. The leak plot's
    // series belongs to the leak test.
    TPanel* pnlSigPlots[4] = {};
    TChart* chartMonitor1 = nullptr;
    TChart* chartMonitor2 = nullptr;
    TChart* chartMonitor3 = nullptr;
    TChart* chartLeakTest = nullptr;
    TFastLineSeries* seriesMonitor[3][2] = {};
    TFastLineSeries* seriesLeakTest = nullptr;
    // Per plot (1-3, 4 the leak plot): title, two unit labels, maximum,
    // minimum, average and current value, and the captions of minimum,
    // maximum and average.
    TLabel* lblTitleMonitor[4] = {};
    TLabel* lblUnits1Monitor[4] = {};
    TLabel* lblUnits2Monitor[4] = {};
    TLabel* lblMaxMonitor[4] = {};
    TLabel* lblMinMonitor[4] = {};
    TLabel* lblAvgMonitor[4] = {};
    TLabel* lblCurrMonitor[4] = {};
    TLabel* lblMinCaption[4] = {};
    TLabel* lblMaxCaption[4] = {};
    TLabel* lblAvgCaption[4] = {};
    TButton* btnMonitorMenu[4] = {};
    TButton* btnMonitorMax[4] = {};

    // Loop page.
    TPanel* pnlLoop1 = nullptr;
    TPanel* pnlLoop2 = nullptr;
    TChart* chartLoop1 = nullptr;
    TChart* chartLoop2 = nullptr;
    TFastLineSeries* seriesLoop[2][4] = {};
    TLabel* lblLoopTitle1 = nullptr;
    TLabel* lblLoopTitle2 = nullptr;
    TButton* btnLoop1Menu = nullptr;
    TButton* btnLoop2Menu = nullptr;

    // Debug page.
    TMemo* memoDebug = nullptr;
    TMemo* memoFileList = nullptr;   // the protocol log
    TLabel* lblZRPSN = nullptr;

    // Side bar.
    TPanel* pnlSideBar = nullptr;
    TLookOutBar* LookOutBar = nullptr;
    TLookOutPage* lopFileControls = nullptr;
    TLookOutPage* lopTrendTest = nullptr;
    TLookOutPage* lopLeakTest = nullptr;

    TToolBar* ToolBar = nullptr;
    TImageList* ToolImages = nullptr;
    TToolButton* btnBreathDetect = nullptr;
    TStatusBar* StatusBar = nullptr;
    TMainMenu* MainMenu = nullptr;
    TMenuItem* mnuZRMobile = nullptr;
    TMenuItem* mnuFlowPort = nullptr;
    TMenuItem* mnuZeroingMode = nullptr;
    TMenuItem* menuCalibration = nullptr;
    TMenuItem* mnuCalibVIDuri = nullptr;
    TMenuItem* mnuExit = nullptr;
    TPopupMenu* menuMonitorPopup = nullptr;
    TMenuItem* mnuMonitorSignal = nullptr;
    TMenuItem* menuUnits = nullptr;
    TMenuItem* mnuMonitorRescale = nullptr;
    TMenuItem* mnuMonitorClear = nullptr;
    TMenuItem* mnuLeakTestPop = nullptr;
    TPopupMenu* menuLoopPopup = nullptr;
    TPopupMenu* popFullTest = nullptr;
    TPopupMenu* popZeroMenu = nullptr;
    TPopupMenu* popStatistics = nullptr;
    TPopupMenu* popBreathDetect = nullptr;
    TTimer* tmrStartHandshake = nullptr;   // runs the handshake once the window painted
    TTimer* tmrRelayout = nullptr;         // lays the plots out once the window settled
    TOpenDialog* dlgFileOpen = nullptr;
    TSaveDialog* dlgFileSave = nullptr;
    TSaveDialog* dlgSaveTable = nullptr;
    TOpenDialog* dlgOpenTable = nullptr;
    TApdComPort* CommPort = nullptr;

    // ---------------------------------------------------------- actions
    TActionList* ActionList = nullptr;
    // File.
    TAction* actnSaveFile = nullptr;
    TAction* actnOpenFile = nullptr;
    TAction* actnCloseFile = nullptr;
    TAction* actnFileControls = nullptr;
    TAction* actnTimedBreaks = nullptr;
    TAction* actnExtractSignalFile = nullptr;
    TAction* actnExtractParameterFile = nullptr;
    TAction* actnPrintReport = nullptr;
    // Communications (the serial mode, port and search are the connection's).
    TAction* actnDownloadFiles = nullptr;
    // Statistics.
    TAction* actnClearAll = nullptr;
    TAction* actnClearFlowStats = nullptr;
    TAction* actnClearVolumeStats = nullptr;
    TAction* actnClearAPressStats = nullptr;
    TAction* actnClearLPressStats = nullptr;
    TAction* actnClearHPressStats = nullptr;
    TAction* actnClearOxygenStats = nullptr;
    TAction* actnClearTemperatureStats = nullptr;
    TAction* actnClearRelHumStats = nullptr;
    // Zeroing.
    // Setup.
    TAction* actnUnits = nullptr;
    TAction* actnPrintHeader = nullptr;
    // Test settings (the stacked, trend and leak tests' are their parts').
    TAction* actnShowPreviousData = nullptr;
    TAction* actnTime = nullptr;
    // Calibration.
    TAction* actnSyringeCalibration = nullptr;
    TAction* actnSyringeVerification = nullptr;
    // Help and tool bar.
    TAction* actnAbout = nullptr;
    TAction* actnRescalePlots = nullptr;
    // Without a menu item.
    TAction* actnInitFromIni = nullptr;
    TAction* actnSaveIniSettings = nullptr;
    TAction* actnUpdateSignals = nullptr;
    TAction* actnUpdateMonitorTitles = nullptr;
    TAction* actnUpdateMonitorSignals = nullptr;
    // Loop popup menu.
    TAction* actnAutoScaleLoop = nullptr;
    TAction* actnManualScaleLoop = nullptr;
    TAction* actnClearLoop = nullptr;
    TAction* actnLockCalDiag = nullptr;
    // Monitor popup menu.
    TAction* actnFlow = nullptr;
    TAction* actnVolume = nullptr;
    TAction* actnAPress = nullptr;
    TAction* actnLPress = nullptr;
    TAction* actnHPress = nullptr;
    TAction* actnOxygen = nullptr;
    TAction* actnTemp = nullptr;
    TAction* actnRelHum = nullptr;
    TAction* actnUnit[9] = {};   // actnUnit1 .. actnUnit9
    TAction* actnAutoScale = nullptr;
    TAction* actnManualScale = nullptr;
    TAction* actnClearMonitorSeries = nullptr;
    // Full Test page (its own actions are the page's).
    TAction* actnResetEveryting = nullptr;

    // ----------------------------------------------------------- fields
    std::unique_ptr<TIniFile> FIniFile;
    // The live measurement and the plot records that show it: the
    // statistics (FSignalStats, FParamStats), FLastParameters, FSampleTime,
    // FSampleMarker, FMonitorPlots, FLoopPlots, FSignalScales, FLoopScales,
    // FLabelRefreshCount, FPrinting, FPrintHeader and FSerialNumber.
    TLiveData FLiveData;
    // The link to the analyzer and what it knows of it, the device kind
    // among it (workbench/Connection.h).
    TConnection FConnection{*this, DeviceCommandGate(), FRecording};
    // The device commands and the analyzer's settings they start from
    // (workbench/DeviceCommands.h).
    TDeviceCommands FCommands{DeviceCommandGate(), FConnection, FLiveData};
    // The side bar's file lines (workbench/FileInfoLines.h), which a
    // played file fills.
    TFileInfoLines FFileLines;
    // The Full Test page (workbench/FullTestPage.h).
    TFullTestPage FFullTest{FLiveData};
    // Playing a data file back (workbench/Playback.h).
    TPlayback FPlayback{*this, FLiveData, FFileLines, FConnection, FFullTest};
    // The plot pages' layout and the signal each monitor plot shows
    // (workbench/PlotLayout.h).
    TPlotLayout FPlotLayout{*this, FLiveData};
    std::string FSignalsDir;
    bool FSyringeCalActive = false;
    std::string FSoftwareVersion;
    int32_t FBreathDetectMode = 0;
    std::string FDataFileName;
    bool FShowPrevious = true;

    // What a sample or record changes besides the live data: the Full Test
    // page and the tests, or only the syringe dialog while it runs; the
    // plot panels laid out for new monitor titles.
    bool TakesSample(const TWaveformSample& Sample) override;
    bool TakesParameters(const TParameterStruct& Params) override;
    void SampleAdded() override;
    void ParametersAdded(const TParameterStruct& Params) override;
    void MonitorTitlesChanged() override;


    void CreateComponents();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateToolImages();
    void CreatePages();
    void CreateFileControlsPage();
    // The chart, labels and buttons inside one plot panel, from its size.
    void LayoutPlotPanel(int Panel);
    void LayoutLoopPanel(int Loop);
    // Opens the monitor popup for plot Plot at a point of Control's client:
    // right-aligned below a menu button, left-aligned at the mouse.
    void PopupMonitorMenu(int Plot, const TControl* Control, TPoint At, TPopupAlignment Alignment);
    // The monitor plot the popup addressed last; -1 for the leak plot.
    int AddressedPlot() const;
    void SelectMonitorSignal(int Signal);
    // Every plot page laid out from the pages' present sizes.
    void LayoutPlots();
    void RegisterDeviceCommands();
    void ApplyActionState(TAction* Action);
    // Status panel 0: what the connection says of the link and the data
    // file (TConnection::StatusText), the panel as wide as the text; and
    // the room panel 4 takes when it says the analyzer's data was lost,
    // inside the window while panel 0's text leaves room for it.
    void ShowFileStatus();
    // The connection's view: what it reads of the analyzer goes to the
    // device identity, and what it says of the link to the status bar and
    // the commands that wait for the analyzer.
    void DeviceVersionRead(const std::string& Version) override { SetDeviceVersion(Version); }
    void SerialNumberRead(const std::string& Serial) override { SetSerialNumber(Serial); }
    void ConnectionChanged() override;
    // The plot layout's view: a handheld record shown is drawn again.
    void MonitorSignalChosen() override;
    void ResizePlots() { FPlotLayout.actnResizePlotsExecute(); }
    // The connection's actions, placed in the menus.
    const TConnectionActions& Conn() const { return FConnection.Actions(); }

    TAction* NewAction(TAction*& Field, const std::string& Name, const std::string& Caption,
                       void (TMainForm::*Handler)(TObject*) = nullptr);
    // An action that runs Run, a feature's handler.
    TAction* NewAction(TAction*& Field, const std::string& Name, const std::string& Caption,
                       std::function<void()> Run);

    std::string FIniFileName;
    std::string FStartingIniFileName;   // read until FIniFileName exists
    std::string FProgramDir;
    int32_t FPortOverride = 0;
    std::unique_ptr<TZEBBSerialProtocol> FProtocol;
    std::unique_ptr<TProtocolLogMemo> FLogAdapter;
    std::vector<TAction*> FDeviceCommands;
    // The commands that talk to the analyzer, disabled while it is gone
    // (the device commands but those that find it and the printout header).
    std::vector<TAction*> FAnalyzerCommands;
    std::map<TAction*, bool> FWanted;
    int FDeviceCommandDepth = 0;
    bool FShown = false;

    // ------------------------------------------------ trend and leak tests
    // (Mainleaktest.cpp) The tests and their pages are TLeakTestPage
    // (workbench/LeakTestPage.h) and TTrendTestPage (workbench/
    // TrendTestPage.h); here their wiring.
    // The leak test and its side-bar page.
    TLeakTestPage FLeakPage{*this, FPlotLayout, FLiveData};
    void ShowLeakTestPage() override { ShowSideBarPage(lopLeakTest); }
    void PrintLeakReport() override { PrintReport(rkLeak, false); }
    void LayOutPlotPanels() override;
    std::string ShownDataFile() const override
    {
        return FPlayback.FileOpen() || FShownRecord ? FDataFileName : std::string();
    }
    // The trend test, its side-bar page and its timer.
    TTrendTestPage FTrendPage{*this, FLiveData, FFullTest};
    void ShowTrendTestPage() override { ShowSideBarPage(lopTrendTest); }
    void PrintTrendReport() override { PrintReport(rkTrend, false); }

    // Binds the leak test to its plot and labels and builds both tests'
    // side-bar pages.
    void CreateTestPages();
    // Shows the side bar (View File Controls checked) with Page open.
    void ShowSideBarPage(TLookOutPage* Page);

    // ------------------------------------------------------------ printing
    // (Mainprint.cpp) Every printout goes through PrintReport: the report
    // form (made on the first print) reads the live data and prints after
    // the printer set-up dialog, or previews. The live plots stand still
    // meanwhile and move again however the run ends.
public:
    void PrintReport(TReportKind Kind, bool Preview);
    // "Print" in the File menu: the report of the active page (Full Test,
    // Monitor Plots, Loop Plots); any other page prints nothing.
    void actnPrintReportExecute(TObject* Sender);
    // "Printout Header": edited in the string-entry dialog, stored in the
    // settings file at once and, for a connected analyzer that is not a
    // handheld, sent to the analyzer (its first 40 characters).
    void actnPrintHeaderExecute(TObject* Sender);
    // ------------------------------------------------------- printing end
};

extern TMainForm* MainForm;
