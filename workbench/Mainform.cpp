// The main window's components: actions, main menu, popup menus, tool bar,
// status bar, pages, side bar, timers, file dialogs and the serial port.
#include "workbench/Main.h"

#include "chart/axes/ChAxisTitle.h"
#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/serial/ApdComPort.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/LookOut.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/application/Timer.h"
#include "workbench/Plotfunctions.h"
#include "workbench/Toolimages.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Creates a menu item owned by Owner and bound to Action through SetAction, with no caption or
// click handler of its own. It is appended after Parent's existing items, so the order of the
// calls is the order of the menu.
TMenuItem* AddItem(TComponent* Owner, TMenuItem* Parent, TBasicAction* Action)
{
    auto* Item = new TMenuItem(Owner);
    Item->SetAction(Action);
    Parent->Add(Item);
    return Item;
}

// Creates a plain captioned item, which callers use as a submenu or as the Exit entry. Name is
// applied only when it is non-empty, so dividers and the loop popup's Rescale submenu stay
// unnamed.
TMenuItem* AddSub(TComponent* Owner, TMenuItem* Parent, const std::string& Caption, const std::string& Name = "")
{
    auto* Item = new TMenuItem(Owner);
    if (!Name.empty())
        Item->SetName(Name);
    Item->SetCaption(Caption);
    Parent->Add(Item);
    return Item;
}

// A caption of "-" is the divider form that AddItems also produces for a null entry.
void AddLine(TComponent* Owner, TMenuItem* Parent)
{
    AddSub(Owner, Parent, "-");
}

// A part's menu items in their order, a null one a dividing line.
void AddItems(TComponent* Owner, TMenuItem* Parent, const std::vector<TAction*>& Items)
{
    // Null pointers in the list become dividers in place. For example, {actnA, nullptr, actnB}
    // yields actnA, a line, then actnB.
    for (TAction* A : Items) {
        if (A)
            AddItem(Owner, Parent, A);
        else
            AddLine(Owner, Parent);
    }
}

// Every chart on the form is made here, so each one is flat (no 3D view) and goes through
// KeepLabelsApart before the caller adds anything to it.
TChart* NewChart(TComponent* Owner, TWinControl* Parent, const std::string& Name)
{
    auto* C = NewControl<TChart>(Owner, Parent, Name);
    C->SetView3D(false);
    KeepLabelsApart(C);
    return C;
}

// A live plot: fixed axes, no legend, no zoom; the ranges are the
// plots' own.
void PlotChartDefaults(TChart* Chart)
{
    // Only the monitor and loop charts get these settings. The leak chart is made by NewChart
    // alone, so it keeps its legend, zoom and panning.
    Chart->Legend()->SetVisible(false);
    Chart->Zoom()->SetAllow(false);
    Chart->SetAllowPanning(pmNone);
    // This only sets the starting vertical range. Nothing else here changes it.
    Chart->LeftAxis()->SetMinMax(-1, 1);
}

TFastLineSeries* NewSeries(TComponent* Owner, TChart* Chart, const std::string& Name)
{
    // The series is owned by Owner but drawn by Chart once SetParentChart attaches it. The name is
    // set first, while the series is still detached.
    auto* S = new TFastLineSeries(Owner);
    S->SetName(Name);
    S->SetParentChart(Chart);
    return S;
}

}  // namespace

// Builds the action through the three-argument call, which leaves OnExecute empty, and then
// installs Run. The closure owns the moved function and drops the Sender argument, so Run takes no
// parameters.
TAction* TMainForm::NewAction(TAction*& Field, const std::string& Name, const std::string& Caption,
                              std::function<void()> Run)
{
    NewAction(Field, Name, Caption);
    Field->OnExecute = [Run = std::move(Run)](TObject*) { Run(); };
    return Field;
}

// Field is a reference to the form's member, so the member itself receives the new action. The
// action is owned by the form and joins ActionList, which must already exist. A null Handler
// leaves OnExecute empty, and the loop at the end of CreateActions then disables that action.
TAction* TMainForm::NewAction(TAction*& Field, const std::string& Name, const std::string& Caption,
                              void (TMainForm::*Handler)(TObject*))
{
    Field = new TAction(this);
    Field->SetName(Name);
    Field->SetCaption(Caption);
    Field->SetActionList(ActionList);
    if (Handler)
        Field->OnExecute = [this, Handler](TObject* Sender) { (this->*Handler)(Sender); };
    return Field;
}

// The order matters. ActionList comes first because every NewAction and each part's CreateActions
// adds to it. The disabling loop runs after all actions, the parts' included, exist.
// RegisterDeviceCommands runs last because it reads actions from FCommands and the connection.
void TMainForm::CreateActions()
{
    ActionList = new TActionList(this);
    ActionList->SetName("ActionList");
    // File.
    NewAction(actnSaveFile, "actnSaveFile", "Save Data File");
    NewAction(actnOpenFile, "actnOpenFile", "Open File");
    NewAction(actnCloseFile, "actnCloseFile", "Close File");
    NewAction(actnFileControls, "actnFileControls", "View File Controls", &TMainForm::actnFileControlsExecute);
    // The update handler is attached separately because NewAction only sets OnExecute.
    actnFileControls->OnUpdate = [this](TObject* Sender) { actnFileControlsUpdate(Sender); };
    NewAction(actnTimedBreaks, "actnTimedBreaks", "Timed Breaks");
    NewAction(actnExtractSignalFile, "actnExtractSignalFile", "Extract Signal File");
    NewAction(actnExtractParameterFile, "actnExtractParameterFile", "Extract Parameter File");
    // The device commands make their own (zeroing, flow port, breath
    // detection, gas settings, barometric pressure, firmware, flow tables).
    FCommands.Create(*this, *ActionList);
    NewAction(actnPrintReport, "actnPrintReport", "Print", &TMainForm::actnPrintReportExecute);
    // Communications.
    // The connection makes its own (serial mode, port, search, handshake).
    FConnection.CreateActions(*this, *ActionList);
    FPlotLayout.CreateActions(*this, *ActionList);
    NewAction(actnDownloadFiles, "actnDownloadFiles", "Download Files", &TMainForm::actnDownloadFilesExecute);
    // Statistics.
    NewAction(actnClearAll, "actnClearAll", "Clear Statistics", &TMainForm::actnClearAllExecute);
    actnClearAll->SetHint("Clear All Statistics");
    // One handler clears each signal's statistics; the Tag names the signal.
    const struct {
        // A reference member, so writing through C.Field in the loop sets the form's own action
        // pointer even though the table itself is const.
        TAction*& Field;
        const char* Name;
        const char* Caption;
        int Signal;
    } SignalClears[] = {
        {actnClearFlowStats, "actnClearFlowStats", "Clear Flow", sigFlow},
        {actnClearVolumeStats, "actnClearVolumeStats", "Clear Volume", sigVolume},
        {actnClearAPressStats, "actnClearAPressStats", "Clear Airway Pressure", sigAirwayPressure},
        {actnClearLPressStats, "actnClearLPressStats", "Clear Low Pressure", sigLowPressure},
        {actnClearHPressStats, "actnClearHPressStats", "Clear High Pressure", sigHighPressure},
        {actnClearOxygenStats, "actnClearOxygenStats", "Clear Oxygen", sigOxygen},
        {actnClearTemperatureStats, "actnClearTemperatureStats", "Clear Temperature", sigTemperature},
        {actnClearRelHumStats, "actnClearRelHumStats", "Clear Relative Humidity", sigRelHumidity},
    };
    // The Tag carries the signal to the shared handler, which passes it to
    // FLiveData.ResetSignalStats. For example, actnClearOxygenStats gets Tag sigOxygen, so running
    // it resets only the oxygen statistics.
    for (const auto& C : SignalClears)
        NewAction(C.Field, C.Name, C.Caption, &TMainForm::actnClearSignalStatsExecute)->SetTag(C.Signal);
    // Zeroing.
    // Setup.
    NewAction(actnUnits, "actnUnits", "&Units", &TMainForm::actnUnitsExecute);
    NewAction(actnPrintHeader, "actnPrintHeader", "Printout Header", &TMainForm::actnPrintHeaderExecute);
    // Test settings.
    // The Full Test page, the trend test and the leak test make their own
    // (the stacked test, the tests' starts and ends, the pages' refreshes,
    // the leak plot's switch).
    FFullTest.CreateActions(*this, *ActionList);
    FTrendPage.CreateActions(*this, *ActionList);
    FLeakPage.CreateActions(*this, *ActionList);
    NewAction(actnShowPreviousData, "actnShowPreviousData", "Show Previous Monitor Data",
              &TMainForm::actnShowPreviousDataExecute);
    NewAction(actnTime, "actnTime", "Time Scale", &TMainForm::actnTimeExecute);
    // Calibration.
    NewAction(actnSyringeCalibration, "actnSyringeCalibration", "Syringe Calibration",
              &TMainForm::actnSyringeCalibrationExecute);
    NewAction(actnSyringeVerification, "actnSyringeVerification", "Syringe Verification",
              &TMainForm::actnSyringeVerificationExecute);
    // Help and tool bar.
    NewAction(actnAbout, "actnAbout", "About", &TMainForm::actnAboutExecute);
    NewAction(actnRescalePlots, "actnRescalePlots", "Rescale", &TMainForm::actnRescalePlotsExecute);
    // Without a menu item.
    NewAction(actnInitFromIni, "actnInitFromIni", "Init From Ini", &TMainForm::actnInitFromIniExecute);
    NewAction(actnSaveIniSettings, "actnSaveIniSettings", "Save Ini Settings",
              &TMainForm::actnSaveIniSettingsExecute);
    NewAction(actnUpdateSignals, "actnUpdateSignals", "Update Signals", &TMainForm::actnUpdateSignalsExecute);
    NewAction(actnUpdateMonitorTitles, "actnUpdateMonitorTitles", "Update Monitor Titles",
              &TMainForm::actnUpdateMonitorTitlesExecute);
    NewAction(actnUpdateMonitorSignals, "actnUpdateMonitorSignals", "Update Monitor Signals",
              &TMainForm::actnUpdateMonitorSignalsExecute);
    NewAction(actnAutoScaleLoop, "actnAutoScaleLoop", "Auto Re-scale", &TMainForm::actnAutoScaleLoopExecute);
    NewAction(actnManualScaleLoop, "actnManualScaleLoop", "Manual Scale", &TMainForm::actnManualScaleLoopExecute);
    NewAction(actnClearLoop, "actnClearLoop", "Clear", &TMainForm::actnClearLoopExecute);
    NewAction(actnLockCalDiag, "actnLockCalDiag", "Lock Calibration", &TMainForm::actnLockCalDiagExecute);
    // Monitor popup menu.
    NewAction(actnFlow, "actnFlow", "Flow", &TMainForm::actnFlowExecute);
    NewAction(actnVolume, "actnVolume", "Volume", &TMainForm::actnVolumeExecute);
    NewAction(actnAPress, "actnAPress", "Airway Pressure", &TMainForm::actnAPressExecute);
    NewAction(actnLPress, "actnLPress", "Low Pressure", &TMainForm::actnLPressExecute);
    NewAction(actnHPress, "actnHPress", "High Pressure", &TMainForm::actnHPressExecute);
    NewAction(actnOxygen, "actnOxygen", "Oxygen", &TMainForm::actnOxygenExecute);
    NewAction(actnTemp, "actnTemp", "Temperature", &TMainForm::actnTempExecute);
    NewAction(actnRelHum, "actnRelHum", "Relative Humidity", &TMainForm::actnRelHumExecute);
    // Makes nine actions, actnUnit1 through actnUnit9 (u + 1 gives names 1 to 9), all with empty
    // captions here and all running actnUnit1Execute. The menuUnits popup later lists them in this
    // order.
    for (int u = 0; u < 9; ++u)
        NewAction(actnUnit[u], "actnUnit" + std::to_string(u + 1), "", &TMainForm::actnUnit1Execute);
    NewAction(actnAutoScale, "actnAutoScale", "Auto Re-scale", &TMainForm::actnAutoScaleExecute);
    NewAction(actnManualScale, "actnManualScale", "Manual Scale", &TMainForm::actnManualScaleExecute);
    NewAction(actnClearMonitorSeries, "actnClearMonitorSeries", "Clear", &TMainForm::actnClearMonitorSeriesExecute);
    // Full Test page (the page makes its own detail and selection actions).
    NewAction(actnResetEveryting, "actnResetEveryting", "Reset Everything", &TMainForm::actnResetEverytingExecute);
    // Side bar (the file lines make their own).
    FFileLines.CreateActions(*this, *ActionList);

    // This is the only action that starts checked.
    actnShowPreviousData->SetChecked(true);

    // Commands whose unit is not part of the program yet stand disabled.
    for (int i = 0; i < ActionList->ActionCount(); ++i) {
        auto* A = dynamic_cast<TAction*>(ActionList->Actions(i));
        if (A && !A->OnExecute)
            A->SetEnabled(false);
    }
    // This must run after every device, connection and form action above exists, because the lists
    // it builds point at them.
    RegisterDeviceCommands();
}

// Builds FDeviceCommands from the command part's own list plus eleven connection and form actions.
// FAnalyzerCommands is that list minus four actions. Every device command is marked true in
// FWanted, and then each is passed to ApplyActionState.
void TMainForm::RegisterDeviceCommands()
{
    const TConnectionActions& L = Conn();
    // The device commands' own table, so a command added there waits too.
    FDeviceCommands = FCommands.EveryAction();
    FDeviceCommands.insert(FDeviceCommands.end(),
                           {L.actnSerialModeBoth, L.actnSerialModeWaveform, L.actnSerialModeParameters,
                            L.actnSerialModeNone, L.actnSelectPort, L.actnSearchComm, L.actnInitCommunications,
                            actnDownloadFiles, actnPrintHeader, actnSyringeCalibration, actnSyringeVerification});
    // Port selection, port search, handshake and the printout header are kept out of
    // FAnalyzerCommands; every other device command goes into both lists. For example,
    // actnSyringeCalibration is in both, while actnSelectPort is only in FDeviceCommands.
    for (TAction* A : FDeviceCommands)
        if (A != L.actnSelectPort && A != L.actnSearchComm && A != L.actnInitCommunications && A != actnPrintHeader)
            FAnalyzerCommands.push_back(A);
    // FWanted is keyed by the action pointer. Every device command starts as wanted.
    for (TAction* A : FDeviceCommands)
        FWanted[A] = true;
    for (TAction* A : FDeviceCommands)
        ApplyActionState(A);
}

// This depends on CreateActions having run, since every item binds an existing action. The popup
// menus made here are needed later by CreateToolBar and by FFullTest.Create in CreatePages.
void TMainForm::CreateMenus()
{
    MainMenu = new TMainMenu(this);
    MainMenu->SetName("MainMenu");
    TMenuItem* Root = MainMenu->Items();

    TMenuItem* File = AddSub(this, Root, "&File", "mnuFile");
    AddItem(this, File, actnSaveFile);
    AddItem(this, File, actnOpenFile);
    AddItem(this, File, actnCloseFile);
    AddLine(this, File);
    AddItem(this, File, actnFileControls);
    AddItem(this, File, actnTimedBreaks);
    AddLine(this, File);
    AddItem(this, File, actnExtractSignalFile);
    AddItem(this, File, actnExtractParameterFile);
    AddLine(this, File);
    AddItem(this, File, Cmd().actnLoadFirmware);
    AddLine(this, File);
    AddItem(this, File, actnPrintReport);
    AddLine(this, File);
    // Exit is the one File entry without an action. Its click goes straight to Exit1Click.
    mnuExit = AddSub(this, File, "E&xit", "Exit1");
    mnuExit->OnClick = [this](TObject* Sender) { Exit1Click(Sender); };

    TMenuItem* Comm = AddSub(this, Root, "&Communications", "mnuCommunications");
    // The connection supplies its items in order, with null entries that AddItems turns into
    // dividers.
    AddItems(this, Comm, FConnection.MenuItems());

    // Kept as a field, unlike most top-level menus, which are only local pointers.
    mnuZRMobile = AddSub(this, Root, "&DA Ziviro", "mnuZRMobile");
    AddItem(this, mnuZRMobile, actnDownloadFiles);

    TMenuItem* Stats = AddSub(this, Root, "Statistics", "mnuStatistics");
    AddItem(this, Stats, actnClearAll);
    AddLine(this, Stats);
    // This same list of eight clear actions appears again in popStatistics, so both menus bind the
    // same action objects.
    for (TAction* A : {actnClearFlowStats, actnClearVolumeStats, actnClearAPressStats, actnClearLPressStats,
                       actnClearHPressStats, actnClearOxygenStats, actnClearTemperatureStats, actnClearRelHumStats})
        AddItem(this, Stats, A);

    TMenuItem* Zero = AddSub(this, Root, "&Zeroing", "mnuZeroing");
    // FCommands hands out each menu group by its dm key. The oxygen group gets its own submenu
    // below the zeroing items.
    AddItems(this, Zero, FCommands.MenuItems(dmZeroing));
    AddItems(this, AddSub(this, Zero, "Oxygen", "mnuOxygen"), FCommands.MenuItems(dmOxygen));

    TMenuItem* Setup = AddSub(this, Root, "&Setup", "mnuSetup");
    // The Flow Port and Zeroing mode submenus are kept as fields. The Breath Detect submenu is
    // only filled and not kept.
    mnuFlowPort = AddSub(this, Setup, "&Flow Port", "mnuFlowPort");
    AddItems(this, mnuFlowPort, FCommands.MenuItems(dmFlowPort));
    mnuZeroingMode = AddSub(this, Setup, "&Zeroing", "mnuZeroingMode");
    AddItems(this, mnuZeroingMode, FCommands.MenuItems(dmZeroingMode));
    AddItems(this, AddSub(this, Setup, "B&reath Detect", "mnuBreathDetect"), FCommands.MenuItems(dmBreathDetect));
    // The gas items go directly into Setup, not into a submenu.
    AddItems(this, Setup, FCommands.MenuItems(dmGas));
    AddItem(this, Setup, actnUnits);
    AddItem(this, Setup, actnPrintHeader);

    TMenuItem* Tests = AddSub(this, Root, "&Test Settings", "mnuTestSettings");
    // These three test actions belong to the parts that created them and are reached through each
    // part's Actions().
    AddItem(this, Tests, FFullTest.Actions().actnStackedTest);
    AddItem(this, Tests, FTrendPage.Actions().actnTrendTest);
    AddItem(this, Tests, FLeakPage.Actions().actnLeakTest);
    TMenuItem* Plots = AddSub(this, Tests, "Monitor Plots", "mnuMonitorPlots");
    AddItem(this, Plots, actnShowPreviousData);
    AddLine(this, Plots);
    AddItem(this, Plots, actnTime);

    menuCalibration = AddSub(this, Root, "Calibration", "menuCalibration");
    AddItem(this, menuCalibration, actnSyringeCalibration);
    AddItem(this, menuCalibration, actnSyringeVerification);
    AddLine(this, menuCalibration);
    mnuCalibVIDuri = AddSub(this, menuCalibration, "VI Duri", "mnuCalibVIDuri");
    AddItems(this, mnuCalibVIDuri, FCommands.MenuItems(dmFlowTables));

    TMenuItem* Help = AddSub(this, Root, "&Help", "mnuHelp");
    // The Help menu begins with a divider, placed before About.
    AddLine(this, Help);
    AddItem(this, Help, actnAbout);

    // The main menu is attached only after all of its items are filled in.
    SetMenu(MainMenu);

    // Popup menus.
    auto NewPopup = [this](TPopupMenu*& Field, const std::string& Name) {
        Field = new TPopupMenu(this);
        Field->SetName(Name);
    };
    NewPopup(menuMonitorPopup, "menuMonitorPopup");
    NewPopup(menuLoopPopup, "menuLoopPopup");
    NewPopup(popFullTest, "popFullTest");
    NewPopup(popZeroMenu, "popZeroMenu");
    NewPopup(popStatistics, "popStatistics");
    NewPopup(popBreathDetect, "popBreathDetect");

    // The zero popup gets its own command group, separate from the Zeroing menu's groups.
    AddItems(this, popZeroMenu->Items(), FCommands.MenuItems(dmZeroPopup));

    AddItem(this, popStatistics->Items(), actnClearAll);
    AddLine(this, popStatistics->Items());
    for (TAction* A : {actnClearFlowStats, actnClearVolumeStats, actnClearAPressStats, actnClearLPressStats,
                       actnClearHPressStats, actnClearOxygenStats, actnClearTemperatureStats, actnClearRelHumStats})
        AddItem(this, popStatistics->Items(), A);

    // The breath detect popup uses the dmBreathModes group, not the Setup submenu's dmBreathDetect
    // group.
    AddItems(this, popBreathDetect->Items(), FCommands.MenuItems(dmBreathModes));

    // popFullTest starts with these two items. It is passed on to FFullTest.Create in CreatePages.
    AddItem(this, popFullTest->Items(), FFullTest.Actions().actnStackedTest);
    AddLine(this, popFullTest->Items());
    AddItem(this, popFullTest->Items(), actnClearAll);

    // The monitor plots' popup: signal, units, scales, clearing and the
    // leak test of a pressure plot.
    mnuMonitorSignal = AddSub(this, menuMonitorPopup->Items(), "Signal", "mnuMonitorSignal");
    for (TAction* A : {actnFlow, actnVolume, actnAPress, actnLPress, actnHPress, actnOxygen, actnTemp, actnRelHum})
        AddItem(this, mnuMonitorSignal, A);
    menuUnits = AddSub(this, menuMonitorPopup->Items(), "&Units", "menuUnits");
    // All nine unit actions are added in array order.
    for (TAction* A : actnUnit)
        AddItem(this, menuUnits, A);
    mnuMonitorRescale = AddSub(this, menuMonitorPopup->Items(), "Rescale", "mnuMonitorRescale");
    AddItem(this, mnuMonitorRescale, actnAutoScale);
    AddItem(this, mnuMonitorRescale, actnManualScale);
    AddItem(this, mnuMonitorRescale, actnTime);
    // AddItem returns the item, so it can be named afterwards and kept as a field.
    mnuMonitorClear = AddItem(this, menuMonitorPopup->Items(), actnClearMonitorSeries);
    mnuMonitorClear->SetName("mnuMonitorClear");
    // The leak test action is the same one used in Test Settings, so both entries run and show the
    // same action.
    mnuLeakTestPop = AddItem(this, menuMonitorPopup->Items(), FLeakPage.Actions().actnLeakTest);
    mnuLeakTestPop->SetName("mnuLeakTestPop");
    // menuMonitorPopupPopup runs each time this popup opens.
    menuMonitorPopup->OnPopup = [this](TObject* Sender) { menuMonitorPopupPopup(Sender); };

    // This submenu is unnamed and not kept, because no name argument is passed.
    TMenuItem* Rescale = AddSub(this, menuLoopPopup->Items(), "Rescale");
    AddItem(this, Rescale, actnAutoScaleLoop);
    AddItem(this, Rescale, actnManualScaleLoop);
    AddItem(this, menuLoopPopup->Items(), actnClearLoop);
    menuLoopPopup->OnPopup = [this](TObject* Sender) { menuLoopPopupPopup(Sender); };
}

// Each SVG's position in the list is its image index, so index i shows ToolImageSvg(i). The
// actions must already exist, since their ImageIndex is set here.
void TMainForm::CreateToolImages()
{
    // The pictures of the tool bar, indexed by the actions (and the
    // breath-detect button, which switches among 8 to 11).
    ToolImages = new TImageList(this);
    ToolImages->SetName("ToolImages");
    ToolImages->SetWidth(16);
    ToolImages->SetHeight(16);
    for (int i = 0; i < ToolImageCount(); ++i)
        ToolImages->AddSvg(ToolImageSvg(i));
    // For example, actnRescalePlots shows picture 7. The four breath detect modes take 8 to 11,
    // the range the breath detect button switches among, and the threshold action takes 12.
    const std::pair<TAction*, int> Indices[] = {
        {actnSaveFile, 0},       {actnOpenFile, 1},          {actnCloseFile, 2},        {actnPrintReport, 3},
        {actnFileControls, 4},   {Cmd().actnZeroAll, 5},     {actnClearAll, 6},         {actnRescalePlots, 7},
        {Cmd().actnBDBiDi, 8},   {Cmd().actnBDUniInsp, 9},   {Cmd().actnBDUniExp, 10},  {Cmd().actnBDNone, 11},
        {Cmd().actnBDThreshold, 12},
    };
    for (auto [Action, Index] : Indices)
        Action->SetImageIndex(Index);
}

void TMainForm::CreateToolBar()
{
    // The image list must exist before SetImages refers to it.
    CreateToolImages();
    ToolBar = NewControl<TToolBar>(this, this, "ToolBar");
    ToolBar->SetAlign(alTop);
    ToolBar->SetHeight(40);
    ToolBar->SetButtonHeight(36);
    ToolBar->SetImages(ToolImages);
    ToolBar->SetShowCaptions(true);
    ToolBar->SetButtonWidth(40);

    // Count numbers both buttons and separators. The save, open and close buttons are ToolButton1
    // to ToolButton3, the first separator is ToolButton4, and the breath detect button is made as
    // ToolButton14 before it is renamed.
    int Count = 0;
    // A null Action makes a bare button. A DropDown menu turns it into a drop-down button with
    // that popup attached.
    auto Button = [this, &Count](TAction* Action, TPopupMenu* DropDown = nullptr) {
        auto* B = NewControl<TToolButton>(this, ToolBar, "ToolButton" + std::to_string(++Count));
        if (Action)
            B->SetAction(Action);
        if (DropDown) {
            B->SetStyle(tbsDropDown);
            B->SetDropdownMenu(DropDown);
        }
        return B;
    };
    auto Separator = [this, &Count] {
        auto* B = NewControl<TToolButton>(this, ToolBar, "ToolButton" + std::to_string(++Count));
        B->SetStyle(tbsSeparator);
    };
    Button(actnSaveFile);
    Button(actnOpenFile);
    Button(actnCloseFile);
    Separator();
    Button(actnPrintReport);
    Separator();
    Button(actnFileControls);
    Separator();
    Button(Cmd().actnZeroAll, popZeroMenu);
    Separator();
    Button(actnClearAll, popStatistics);
    Button(actnRescalePlots);
    Separator();
    // Having no action, this button gets its name, caption, starting image 8 and click handler by
    // hand.
    btnBreathDetect = Button(nullptr, popBreathDetect);
    btnBreathDetect->SetName("btnBreathDetect");
    btnBreathDetect->SetCaption("Bi-Directional");
    btnBreathDetect->SetImageIndex(8);
    // Clicking the button body always runs the bi-directional mode. The other modes are reached
    // through popBreathDetect.
    btnBreathDetect->OnClick = [this](TObject*) { Cmd().actnBDBiDi->Execute(); };
    // The button runs the bi-directional mode: it is as enabled as that is.
    Cmd().actnBDBiDi->RegisterClient(btnBreathDetect,
                                     [this](TBasicAction*) { btnBreathDetect->SetEnabled(Cmd().actnBDBiDi->Enabled()); });
    // The button copies the action's enabled state here at creation as well as through the
    // registered callback.
    btnBreathDetect->SetEnabled(Cmd().actnBDBiDi->Enabled());
    Button(Cmd().actnBDThreshold);
    // The buttons are arranged once, after all fifteen have been added.
    ToolBar->ArrangeButtons();
}

// The leak panel starts hidden, and FFullTest.Create and FPlotLayout.Bind come only after the
// panels and popups they use exist. The page area's resize handler is attached last, so building
// the pages triggers no layout through it.
void TMainForm::CreatePages()
{
    PageControl = NewControl<TPageControl>(this, this, "PageControl");
    PageControl->SetAlign(alClient);

    auto Sheet = [this](TTabSheet*& Field, const std::string& Name, const std::string& Caption) {
        Field = new TTabSheet(this);
        Field->SetName(Name);
        Field->SetCaption(Caption);
        Field->SetPageControl(PageControl);
    };
    Sheet(tsMonitor, "tsMonitor", "Monitor Plots");
    Sheet(tsLoop, "tsLoop", "Loop Plots");
    Sheet(tsFullTest, "tsFullTest", "Full Test");
    Sheet(tsDebug, "tsDebug", "Debug");
    Sheet(tsPrintTest, "tsPrintTest", "Print Test");

    // Monitor page: three plot rows and the leak plot, each a panel with its
    // chart area, seven labels and two buttons.
    static const char* const Suffix[4] = {"1", "2", "3", "LeakTest"};
    // p runs from 0 to 3. The last panel is the leak plot: its labels take the suffix "LeakTest"
    // without "Monitor", while its buttons use N. For example, p = 3 gives lblTitleLeakTest and
    // btnMonitor4Menu, and p = 0 gives lblTitleMonitor1 and btnMonitor1Menu.
    for (int p = 0; p < 4; ++p) {
        const std::string S = Suffix[p];
        const std::string N = std::to_string(p + 1);
        auto* Panel = NewControl<TPanel>(this, tsMonitor, "pnlSigPlots" + N);
        Panel->SetCaption("");
        Panel->SetBevelOuter(bvLowered);
        pnlSigPlots[p] = Panel;
        // The monitor charts have fixed axes with the time along the bottom;
        // the leak plot's series comes with the leak test.
        TChart* Chart = NewChart(this, Panel, p < 3 ? "chartMonitor" + N : std::string("chartLeakTest"));
        (p == 0 ? chartMonitor1 : p == 1 ? chartMonitor2 : p == 2 ? chartMonitor3 : chartLeakTest) = Chart;
        // Only the three monitor charts get the plot defaults, the "Seconds" axis title and two
        // series each. For example, p = 1 makes seriesMonitor2_1 and seriesMonitor2_2.
        if (p < 3) {
            PlotChartDefaults(Chart);
            Chart->BottomAxis()->Title()->SetCaption("Seconds");
            for (int s = 0; s < 2; ++s)
                seriesMonitor[p][s] = NewSeries(this, Chart, "seriesMonitor" + N + "_" + std::to_string(s + 1));
        }
        lblTitleMonitor[p] = NewControl<TLabel>(this, Panel, "lblTitle" + std::string(p < 3 ? "Monitor" : "") + S, "");
        lblUnits1Monitor[p] = NewControl<TLabel>(this, Panel, "lblUnits1" + std::string(p < 3 ? "Monitor" : "") + S, "");
        lblUnits2Monitor[p] = NewControl<TLabel>(this, Panel, "lblUnits2" + std::string(p < 3 ? "Monitor" : "") + S, "");
        lblMaxMonitor[p] = NewControl<TLabel>(this, Panel, "lblMax" + std::string(p < 3 ? "Monitor" : "") + S, "-----");
        lblMinMonitor[p] = NewControl<TLabel>(this, Panel, "lblMin" + std::string(p < 3 ? "Monitor" : "") + S, "-----");
        lblAvgMonitor[p] = NewControl<TLabel>(this, Panel, "lblAvg" + std::string(p < 3 ? "Monitor" : "") + S, "-----");
        lblCurrMonitor[p] = NewControl<TLabel>(this, Panel, "lblCurr" + std::string(p < 3 ? "Monitor" : "") + S, "-----");
        // The current value stands right-aligned before its unit.
        lblCurrMonitor[p]->SetAutoSize(false);
        // Auto-size is off so the label keeps the width it is given, and the right justification
        // lines the number up against the unit label.
        lblCurrMonitor[p]->SetAlignment(taRightJustify);
        lblMinCaption[p] = NewControl<TLabel>(this, Panel, "lblMinCaption" + std::string(p < 3 ? "Monitor" : "") + S, "Min:");
        lblMaxCaption[p] = NewControl<TLabel>(this, Panel, "lblMaxCaption" + std::string(p < 3 ? "Monitor" : "") + S, "Max:");
        lblAvgCaption[p] = NewControl<TLabel>(this, Panel, "lblAvgCaption" + std::string(p < 3 ? "Monitor" : "") + S, "Avg:");
        btnMonitorMenu[p] = NewControl<TButton>(this, Panel, "btnMonitor" + N + "Menu", "...");
        btnMonitorMax[p] = NewControl<TButton>(this, Panel, "btnMonitor" + N + "Max", "+");
        // p is captured by value, so each panel's resize lays out only its own index.
        Panel->OnResize = [this, p](TObject*) { LayoutPlotPanel(p); };
    }
    // The leak panel is the only monitor panel that starts hidden.
    pnlSigPlots[3]->SetVisible(false);
    // Each button gets its own member handler, indexed 1 to 4, with 4 being the leak panel's.
    btnMonitorMenu[0]->OnClick = [this](TObject* Sender) { btnMonitor1MenuClick(Sender); };
    btnMonitorMenu[1]->OnClick = [this](TObject* Sender) { btnMonitor2MenuClick(Sender); };
    btnMonitorMenu[2]->OnClick = [this](TObject* Sender) { btnMonitor3MenuClick(Sender); };
    btnMonitorMenu[3]->OnClick = [this](TObject* Sender) { btnMonitor4MenuClick(Sender); };
    btnMonitorMax[0]->OnClick = [this](TObject* Sender) { btnMonitor1MaxClick(Sender); };
    btnMonitorMax[1]->OnClick = [this](TObject* Sender) { btnMonitor2MaxClick(Sender); };
    btnMonitorMax[2]->OnClick = [this](TObject* Sender) { btnMonitor3MaxClick(Sender); };
    btnMonitorMax[3]->OnClick = [this](TObject* Sender) { btnMonitor4MaxClick(Sender); };
    chartMonitor1->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        chartMonitor1MouseDown(Sender, Button, Shift, X, Y);
    };
    chartMonitor2->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        chartMonitor2MouseDown(Sender, Button, Shift, X, Y);
    };
    chartMonitor3->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        chartMonitor3MouseDown(Sender, Button, Shift, X, Y);
    };
    chartLeakTest->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        chartLeakTestMouseDown(Sender, Button, Shift, X, Y);
    };

    // Loop page.
    auto LoopPanel = [this](TPanel*& Field, const std::string& Name) {
        Field = NewControl<TPanel>(this, tsLoop, Name);
        Field->SetCaption("");
        Field->SetBevelOuter(bvLowered);
    };
    LoopPanel(pnlLoop1, "pnlLoop1");
    LoopPanel(pnlLoop2, "pnlLoop2");
    chartLoop1 = NewChart(this, pnlLoop1, "chartLoop1");
    chartLoop2 = NewChart(this, pnlLoop2, "chartLoop2");
    // Each loop chart gets the plot defaults and four series. For example, l = 1 makes
    // seriesLoop2_1 through seriesLoop2_4.
    for (int l = 0; l < 2; ++l) {
        TChart* Chart = l == 0 ? chartLoop1 : chartLoop2;
        PlotChartDefaults(Chart);
        for (int s = 0; s < 4; ++s)
            seriesLoop[l][s] =
                NewSeries(this, Chart, "seriesLoop" + std::to_string(l + 1) + "_" + std::to_string(s + 1));
    }
    lblLoopTitle1 = NewControl<TLabel>(this, pnlLoop1, "lblLoopTitle1", "Flow / Volume");
    lblLoopTitle2 = NewControl<TLabel>(this, pnlLoop2, "lblLoopTitle2", "Volume / Pressure");
    btnLoop1Menu = NewControl<TButton>(this, pnlLoop1, "btnLoop1Menu", "...");
    btnLoop2Menu = NewControl<TButton>(this, pnlLoop2, "btnLoop2Menu", "...");
    btnLoop1Menu->OnClick = [this](TObject* Sender) { btnLoop1MenuClick(Sender); };
    btnLoop2Menu->OnClick = [this](TObject* Sender) { btnLoop2MenuClick(Sender); };
    chartLoop1->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        chartLoop1MouseDown(Sender, Button, Shift, X, Y);
    };
    chartLoop2->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        chartLoop2MouseDown(Sender, Button, Shift, X, Y);
    };
    pnlLoop1->OnResize = [this](TObject*) { LayoutLoopPanel(0); };
    pnlLoop2->OnResize = [this](TObject*) { LayoutLoopPanel(1); };

    // Needs tsFullTest, the trend test action from FTrendPage and the filled popFullTest, all
    // created earlier.
    FFullTest.Create(*this, *tsFullTest, *FTrendPage.Actions().actnTrendTest, *popFullTest);
    TPlotLayoutControls Plots;
    Plots.PageArea = tsMonitor;
    // All four monitor panels are copied, including the hidden leak panel. The Full Test panel
    // comes from FFullTest, so it must already be created.
    std::copy(std::begin(pnlSigPlots), std::end(pnlSigPlots), Plots.SigPlots);
    Plots.Loops[0] = pnlLoop1;
    Plots.Loops[1] = pnlLoop2;
    Plots.FullTest = FFullTest.Panel();
    FPlotLayout.Bind(Plots);

    // Debug page.
    memoDebug = NewControl<TMemo>(this, tsDebug, "memoDebug");
    memoDebug->SetAlign(alLeft);
    memoDebug->SetWidth(250);
    lblZRPSN = NewControl<TLabel>(this, tsDebug, "lblZRPSN", "");
    lblZRPSN->SetAlign(alTop);
    memoFileList = NewControl<TMemo>(this, tsDebug, "memoFileList");
    memoFileList->SetAlign(alClient);
    memoFileList->SetReadOnly(true);

    // Side bar, hidden until a file is played or a test runs.
    pnlSideBar = NewControl<TPanel>(this, this, "pnlSideBar");
    pnlSideBar->SetAlign(alLeft);
    pnlSideBar->SetWidth(160);
    pnlSideBar->SetCaption("");
    pnlSideBar->SetVisible(false);
    LookOutBar = NewControl<TLookOutBar>(this, pnlSideBar, "LookOutBar");
    LookOutBar->SetAlign(alClient);
    auto Page = [this](TLookOutPage*& Field, const std::string& Name, const std::string& Caption) {
        Field = NewControl<TLookOutPage>(this, LookOutBar, Name);
        Field->SetCaption(Caption);
    };
    Page(lopFileControls, "lopFileControls", "File Controls");
    Page(lopTrendTest, "lopTrendTest", "Trend Test");
    Page(lopLeakTest, "lopLeakTest", "Leak Test");
    CreateFileControlsPage();

    // From here on every change of the page area lays the plots out again.
    PageControl->OnResize = [this](TObject* Sender) { PageControlResize(Sender); };
}

// Steps run in dependency order: actions, then menus and popups, then the tool bar, which uses the
// popups, then the status bar and the pages. Timers, dialogs and the serial port come last,
// because nothing above refers to them.
void TMainForm::CreateComponents()
{
    CreateActions();
    CreateMenus();
    CreateToolBar();

    StatusBar = NewControl<TStatusBar>(this, this, "StatusBar");
    StatusBar->SetAlign(alBottom);
    StatusBar->SetHeight(20);
    // Five status panels, created in order. The first is the data file panel and the last is the
    // data-lost panel; the three in between are fixed at 100, 75 and 100.
    for (int W : {FileStatusWidth, 100, 75, 100, DataLostStatusWidth})
        StatusBar->Panels()->Add()->SetWidth(W);
    // The data file's path gives way to the panels after it.
    StatusBar->Panels()->Items(0)->SetElideMiddle(true);

    CreatePages();

    // Both timers are created disabled, with intervals of 50 ms and 100 ms. Nothing here gives
    // them a handler or starts them.
    tmrStartHandshake = new TTimer(this);
    tmrStartHandshake->SetName("tmrStartHandshake");
    tmrStartHandshake->SetEnabled(false);
    tmrStartHandshake->SetInterval(50);
    tmrRelayout = new TTimer(this);
    tmrRelayout->SetName("tmrRelayout");
    tmrRelayout->SetEnabled(false);
    tmrRelayout->SetInterval(100);

    // These only create and name each dialog. No filters or options are set here.
    auto Open = [this](TOpenDialog*& Field, const std::string& Name) {
        Field = new TOpenDialog(this);
        Field->SetName(Name);
    };
    auto Save = [this](TSaveDialog*& Field, const std::string& Name) {
        Field = new TSaveDialog(this);
        Field->SetName(Name);
    };
    Open(dlgFileOpen, "dlgFileOpen");
    Save(dlgFileSave, "dlgFileSave");
    Save(dlgSaveTable, "dlgSaveTable");
    Open(dlgOpenTable, "dlgOpenTable");

    // With AutoOpen and PromptForPort off, the port stays closed until it is opened explicitly and
    // shows no port prompt of its own.
    CommPort = new TApdComPort(this);
    CommPort->SetName("CommPort");
    CommPort->SetAutoOpen(false);
    CommPort->SetPromptForPort(false);
}
