// The device commands: what each sends, the dialogs they run, and what the
// user is told when the analyzer did not take one.
#include "workbench/DeviceCommands.h"

#include "analyzer/Functions.h"
#include "analyzer/Gasfunctions.h"
#include "analyzer/Serialfunctions.h"
#include "analyzer/dialogs/AdvancedGasSettings.h"
#include "analyzer/dialogs/BasicGasSettings.h"
#include "analyzer/dialogs/CalculatorGasSettings.h"
#include "analyzer/dialogs/FlashLoadDialog.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/serial/ApdComPort.h"
#include "workbench/CommandAnswered.h"
#include "workbench/Entrydialogs.h"
#include "workbench/LiveData.h"
#include "workbench/PartAction.h"
#include "workbench/Threshold.h"

#include <cmath>
#include <iterator>

namespace {

// The analyzer takes a barometric pressure as whole mmHg (0.5 added, then
// truncated) strictly between 500 and 800: with the entry's one decimal,
// from 500.5 (501) to 799.4 (799).
constexpr double MinBaroPressure = 500.5;
constexpr double MaxBaroPressure = 799.4;
// These are the counts the rounded entry must fall between. They are checked again after the
// dialog, next to the entry limits above.
constexpr int32_t LowestBaroCount = 501;
constexpr int32_t HighestBaroCount = 799;

// Whole kelvin or percent as the gas dialogs are handed them; NoValue, whole
// already, stays NoValue.
int32_t Whole(float Value)
{
    // NaN and infinity become 0. Other values are cut toward zero, so 37.9 gives 37 and -0.5 gives
    // 0.
    return std::isfinite(Value) ? static_cast<int32_t>(std::trunc(Value)) : 0;
}
// Guarantees NoValue survives the trip through int32_t unchanged, so Whole hands the dialogs
// NoValue as it was.
static_assert(static_cast<float>(static_cast<int32_t>(NoValue)) == NoValue);

bool GasChanged(const TGasProperties& Stored, const TGasProperties& Chosen)
{
    // Only the four properties that GasPropertiesChanged is given take part in the comparison.
    return GasPropertiesChanged(Stored, Chosen.Temperature, Chosen.RelHumidity, Chosen.Viscosity, Chosen.MolWeight);
}

bool SendGasRecord(TZEBBSerialProtocol& Protocol, uint8_t Channel, const TGasProperties& Gas)
{
    // Returns the protocol's acknowledgement. The caller passes it to CommandAnswered.
    return Protocol.SendGasProperties(Channel, Gas.Temperature, Gas.RelHumidity, Gas.Viscosity, Gas.MolWeight);
}

}  // namespace

using TActions = TDeviceCommandActions;
using TProtocol = TZEBBSerialProtocol;

namespace {

// Every one-byte command, a row per action.
constexpr TDeviceCommands::TByteCommand ByteCommands[] = {
    // Zeroing.
    {&TActions::actnZeroAuto, "actnZeroAuto", "Automatic Zeroing", &TProtocol::SendZero, "1", nullptr},
    {&TActions::actnZeroManual, "actnZeroManual", "Manual Zeroing", &TProtocol::SendZero, "0", nullptr},
    {&TActions::actnZeroAll, "actnZeroAll", "Zero All", &TProtocol::SendZero, "2b",
     "Disconnect pressure from the High and \r\nLow Pressure ports.  Click Ok to zero."},
    {&TActions::actnZeroFlow, "actnZeroFlow", "Zero &Flow", &TProtocol::SendZero, "F", nullptr},
    {&TActions::actnZeroHPress, "actnZeroHPress", "Zero &High Pressure", &TProtocol::SendZero, "H",
     "Disconnect pressure from the High Pressure port.  \r\nClick Ok to zero."},
    {&TActions::actnZeroLPress, "actnZeroLPress", "Zero &Low Pressure", &TProtocol::SendZero, "L",
     "Disconnect pressure from the Low Pressure port.  \r\nClick Ok to zero."},
    {&TActions::actnZeroVolume, "actnZeroVolume", "Zero &Volume", &TProtocol::SendZero, "V", nullptr},
    {&TActions::actnZeroOxygen21, "actnZeroOxygen21", "Zero &Oxygen 21%", &TProtocol::SendZero, "O", nullptr},
    {&TActions::actnZeroOxygen100, "actnZeroOxygen100", "&Calibrate Oxygen 100%", &TProtocol::SendZero, "C",
     nullptr},
    // Flow port.
    {&TActions::actnFlowPortHigh, "actnFlowPortHigh", "High Flow Port", &TProtocol::SendFlowPort, "2", nullptr},
    {&TActions::actnFlowPortLow, "actnFlowPortLow", "Low Flow Port", &TProtocol::SendFlowPort, "1", nullptr},
    // Breath detection.
    {&TActions::actnBDBiDi, "actnBDBiDi", "Bi-Directional", &TProtocol::SendBreathDetectMode, "1", nullptr},
    {&TActions::actnBDUniInsp, "actnBDUniInsp", "Inspiratory Only", &TProtocol::SendBreathDetectMode, "2", nullptr},
    {&TActions::actnBDUniExp, "actnBDUniExp", "Expiratory Only", &TProtocol::SendBreathDetectMode, "3", nullptr},
    {&TActions::actnBDNone, "actnBDNone", "Off", &TProtocol::SendBreathDetectMode, "0", nullptr},
};

// A command with a handler of its own: Run runs it on the commands.
struct TOwnCommand {
    // A pointer to a TDeviceCommandActions member lets a constexpr row name an action before any
    // action exists. Create assigns through it.
    TAction* TActions::*Action;
    const char* Name;
    const char* Caption;
    // A plain function pointer keeps the table constexpr. The captureless lambdas below convert to
    // it.
    void (*Run)(TDeviceCommands& Commands);
};

// Every command with a handler of its own, a row per action: every other
// action of TDeviceCommandActions is a one-byte command.
constexpr TOwnCommand OwnCommands[] = {
    {&TActions::actnBDThreshold, "actnBDThreshold", "Threshold",
     [](TDeviceCommands& D) { D.BreathThreshold(*D.Actions().actnBDThreshold); }},
    {&TActions::actnGasSettings, "actnGasSettings", "&Gas Settings",
     [](TDeviceCommands& D) {
         // The Gas Settings handler is also given the advanced and calculator actions, so its
         // dialog can open them nested under its own lock.
         D.actnGasSettingsExecute(*D.Actions().actnGasSettings, *D.Actions().actnAdvancedGasSettings,
                                  *D.Actions().actnGasCalculator);
     }},
    {&TActions::actnAdvancedGasSettings, "actnAdvancedGasSettings", "Advanced Gas Settings",
     [](TDeviceCommands& D) {
         D.actnAdvancedGasSettingsExecute(*D.Actions().actnAdvancedGasSettings, *D.Actions().actnGasCalculator);
     }},
    {&TActions::actnGasCalculator, "actnGasCalculator", "Gas Calculator",
     [](TDeviceCommands& D) { D.actnGasCalculatorExecute(*D.Actions().actnGasCalculator); }},
    {&TActions::actnBarometricPressure, "actnBarometricPressure", "Barometric Pressure",
     [](TDeviceCommands& D) { D.actnBarometricPressureExecute(*D.Actions().actnBarometricPressure); }},
    {&TActions::actnLoadFirmware, "actnLoadFirmware", "Load Flash",
     [](TDeviceCommands& D) { D.actnLoadFirmwareExecute(); }},
    {&TActions::actnReadHighFlowTable, "actnReadHighFlowTable", "Download High Flow Table",
     [](TDeviceCommands& D) { D.actnReadHighFlowTableExecute(); }},
    {&TActions::actnReadLowFlowTable, "actnReadLowFlowTable", "Download Low Flow Table",
     [](TDeviceCommands& D) { D.actnReadLowFlowTableExecute(); }},
    {&TActions::actnLoadHighFlowTable, "actnLoadHighFlowTable", "Load High Flow Table",
     [](TDeviceCommands& D) { D.actnLoadHighFlowTableExecute(); }},
    {&TActions::actnLoadLowFlowTable, "actnLoadLowFlowTable", "Load Low Flow Table",
     [](TDeviceCommands& D) { D.actnLoadLowFlowTableExecute(); }},
};

// The commands only an analyzer with the current firmware takes: a handheld
// and older firmware have them off.
constexpr TAction* TActions::*CurrentFirmwareCommands[] = {
    &TActions::actnLoadFirmware, &TActions::actnFlowPortHigh, &TActions::actnFlowPortLow,
    &TActions::actnZeroAuto,     &TActions::actnZeroManual,   &TActions::actnZeroFlow,
    &TActions::actnZeroHPress,   &TActions::actnZeroLPress,   &TActions::actnZeroVolume,
    &TActions::actnBDBiDi,       &TActions::actnBDUniInsp,    &TActions::actnBDUniExp,
    &TActions::actnBDNone,
};

// The menus' items, each menu's in order; a null action is a dividing line.
struct TMenuRow {
    TDeviceCommandMenu Menu;
    // A menu's rows keep their table order. One action may sit in several menus; actnZeroAll, for
    // example, is in dmZeroing and dmZeroPopup.
    TAction* TActions::*Action;
};
constexpr TMenuRow MenuRows[] = {
    {dmZeroing, &TActions::actnZeroAll},
    {dmZeroing, nullptr},
    {dmZeroing, &TActions::actnZeroFlow},
    {dmZeroing, &TActions::actnZeroHPress},
    {dmZeroing, &TActions::actnZeroLPress},
    {dmZeroing, &TActions::actnZeroVolume},
    {dmOxygen, &TActions::actnZeroOxygen21},
    {dmOxygen, &TActions::actnZeroOxygen100},
    {dmZeroPopup, &TActions::actnZeroAll},
    {dmZeroPopup, nullptr},
    {dmZeroPopup, &TActions::actnZeroFlow},
    {dmZeroPopup, &TActions::actnZeroVolume},
    {dmZeroPopup, &TActions::actnZeroLPress},
    {dmZeroPopup, &TActions::actnZeroHPress},
    {dmZeroPopup, &TActions::actnZeroOxygen21},
    {dmFlowPort, &TActions::actnFlowPortHigh},
    {dmFlowPort, &TActions::actnFlowPortLow},
    {dmZeroingMode, &TActions::actnZeroAuto},
    {dmZeroingMode, &TActions::actnZeroManual},
    {dmBreathDetect, &TActions::actnBDBiDi},
    {dmBreathDetect, &TActions::actnBDUniInsp},
    {dmBreathDetect, &TActions::actnBDUniExp},
    {dmBreathDetect, &TActions::actnBDNone},
    {dmBreathDetect, nullptr},
    {dmBreathDetect, &TActions::actnBDThreshold},
    {dmBreathModes, &TActions::actnBDBiDi},
    {dmBreathModes, &TActions::actnBDUniInsp},
    {dmBreathModes, &TActions::actnBDUniExp},
    {dmBreathModes, &TActions::actnBDNone},
    {dmGas, &TActions::actnGasSettings},
    {dmGas, &TActions::actnGasCalculator},
    {dmGas, &TActions::actnBarometricPressure},
    {dmFlowTables, &TActions::actnReadHighFlowTable},
    {dmFlowTables, &TActions::actnReadLowFlowTable},
    {dmFlowTables, nullptr},
    {dmFlowTables, &TActions::actnLoadHighFlowTable},
    {dmFlowTables, &TActions::actnLoadLowFlowTable},
};

// How many rows of ByteCommands and OwnCommands make Action.
constexpr int TimesMade(TAction* TActions::*Action)
{
    // Evaluated at compile time by the static_asserts below.
    int Times = 0;
    for (const TDeviceCommands::TByteCommand& C : ByteCommands)
        Times += C.Action == Action;
    for (const TOwnCommand& C : OwnCommands)
        Times += C.Action == Action;
    return Times;
}

// Holds only when every row's action appears exactly once across both tables.
constexpr bool NoActionMadeTwice()
{
    for (const TDeviceCommands::TByteCommand& C : ByteCommands)
        if (TimesMade(C.Action) != 1)
            return false;
    for (const TOwnCommand& C : OwnCommands)
        if (TimesMade(C.Action) != 1)
            return false;
    return true;
}

static_assert(NoActionMadeTwice(), "an action has two rows in ByteCommands or OwnCommands");
// TDeviceCommandActions holds actions only: its size counts them. With none
// made twice, as many made as it holds is every one of them made.
static_assert(std::size(ByteCommands) + std::size(OwnCommands) == sizeof(TActions) / sizeof(TAction*),
              "an action of TDeviceCommandActions has no row in ByteCommands or OwnCommands");

}  // namespace

// Only the references are stored here. The actions exist only after Create, and the protocol, port
// and table dialogs only after Bind.
TDeviceCommands::TDeviceCommands(TDeviceCommandGate& Gate, TAnalyzerState& Analyzer, const TLiveData& LiveData)
    : FGate(Gate), FAnalyzer(Analyzer), FLiveData(LiveData)
{
}

void TDeviceCommands::Create(TComponent& Owner, TActionList& List)
{
    // Each lambda captures a row of a namespace-scope table, which lasts for the whole program.
    for (const TByteCommand& C : ByteCommands)
        FActions.*C.Action = NewPartAction(Owner, List, C.Name, C.Caption, [this, &C] { RunByteCommand(C); });
    for (const TOwnCommand& C : OwnCommands)
        FActions.*C.Action = NewPartAction(Owner, List, C.Name, C.Caption, [this, &C] { C.Run(*this); });
}

std::vector<TAction*> TDeviceCommands::EveryAction() const
{
    // The byte commands come first, then the own commands, each in table order.
    std::vector<TAction*> Every;
    for (const TByteCommand& C : ByteCommands)
        Every.push_back(FActions.*C.Action);
    for (const TOwnCommand& C : OwnCommands)
        Every.push_back(FActions.*C.Action);
    return Every;
}

std::vector<TAction*> TDeviceCommands::CurrentFirmwareActions() const
{
    std::vector<TAction*> Actions;
    for (TAction* TActions::*A : CurrentFirmwareCommands)
        Actions.push_back(FActions.*A);
    return Actions;
}

std::vector<TAction*> TDeviceCommands::MenuItems(TDeviceCommandMenu Menu) const
{
    std::vector<TAction*> Items;
    for (const TMenuRow& R : MenuRows)
        if (R.Menu == Menu)
            Items.push_back(R.Action ? FActions.*R.Action : nullptr);
    return Items;
}

void TDeviceCommands::Bind(TZEBBSerialProtocol& Protocol, TApdComPort& Port, TSaveDialog& SaveTable,
                           TOpenDialog& OpenTable)
{
    // Bind must come before any command runs, because every handler dereferences these pointers.
    FProtocol = &Protocol;
    FPort = &Port;
    FSaveTable = &SaveTable;
    FOpenTable = &OpenTable;
    FSaveTable->SetFilter("VI Duri Linearization Table|*.zrb");
    FSaveTable->SetFileName("noname.zrb");
    FSaveTable->SetDefaultExt("zrb");
    TOpenOptions Save = FSaveTable->Options();
    // The save dialog asks before replacing a table, and the open dialog accepts only existing
    // files.
    Save << ofOverwritePrompt;
    FSaveTable->SetOptions(Save);
    FOpenTable->SetFilter("VI Duri Linearization Table|*.zrb|All Files|*.*");
    TOpenOptions Open = FOpenTable->Options();
    Open << ofFileMustExist;
    FOpenTable->SetOptions(Open);
}

// ------------------------------------------------------- unanswered commands

bool TDeviceCommands::CommandAnswered(const TAction& Action, bool Acked)
{
    // Whether the command may go on depends on the shared CommandAnswered, given the action, the
    // acknowledgement, the protocol and the port.
    return ::CommandAnswered(Action, Acked, *FProtocol, *FPort);
}

// --------------------------------------------------------- one-byte commands

void TDeviceCommands::RunByteCommand(const TByteCommand& C)
{
    // The confirmation is asked before the lock is taken, and Cancel sends nothing.
    if (C.Confirmation && MessageDlg(C.Confirmation, mtInformation, TMsgDlgButtons{mbOK, mbCancel}) != mrOk)
        return;
    const TDeviceCommandLock Lock(FGate);
    // Each character of Codes is sent in turn: "2b" sends '2' and then 'b'. The first command not
    // answered stops the rest.
    for (const char* Code = C.Codes; *Code; ++Code)
        if (!CommandAnswered(*(FActions.*C.Action), (FProtocol->*C.Send)(*Code)))
            return;
}

// ------------------------------------------------------------ threshold

void TDeviceCommands::BreathThreshold(const TAction& Action)
{
    // Without its dialog the action does nothing.
    if (!dlgThreshold)
        return;
    const TDeviceCommandLock Lock(FGate);
    // The dialog keeps the threshold within what the analyzer takes.
    if (!dlgThreshold->Execute(FSettings.FFlowPort, FAnalyzer.DeviceKind(), FSettings.FBreathThreshold))
        return;
    // The dialog's threshold is turned into a whole count by TruncatedCount with 2, and that count
    // is sent.
    const int32_t Hundredths = TruncatedCount(dlgThreshold->Threshold(), 2);
    CommandAnswered(Action, FProtocol->SendBreathThreshold(Hundredths));
}

// ------------------------------------------------------ barometric pressure

void TDeviceCommands::actnBarometricPressureExecute(const TAction& Action)
{
    if (!dlgValueEntry)
        return;
    const TDeviceCommandLock Lock(FGate);
    const TSignalStats& Baro = FLiveData.SignalStats(sigBaroPressure);
    dlgValueEntry->SetCaption("Barometric Pressure");
    dlgValueEntry->SetLabel("Barometric Pressure (mmHg):");
    // No reading yet (the line is silent): nothing to show as one.
    const float Current = Baro.Current();
    // A reading of NoValue or zero shows an empty field. Any other reading is shown in the
    // signal's display unit.
    dlgValueEntry->SetValue(Current == NoValue || Current == 0 ? NoValue : Baro.CurrentIn(Baro.DisplayUnit()));
    // The field keeps the entry within what the analyzer takes.
    if (!dlgValueEntry->Execute(MinBaroPressure, MaxBaroPressure))
        return;
    // An entry of 760.4 rounds to 760, which is then checked against the counts before it is sent.
    const int32_t Count = dlgValueEntry->GetRoundedValue();
    if (Count < LowestBaroCount || Count > HighestBaroCount)
        return;
    // The count goes out as calibration 'B'.
    CommandAnswered(Action, FProtocol->SendCalibration('B', Count));
}

// ------------------------------------------------- linearization tables

void TDeviceCommands::ReadFlowTable(char Table)
{
    // A handheld or a disconnected analyzer gets no dialog at all.
    if (FAnalyzer.DeviceKind() == dkHandheld || !FAnalyzer.Connected())
        return;
    const TDeviceCommandLock Lock(FGate);
    const bool Low = Table == LowFlowTable;
    FSaveTable->SetTitle(Low ? "Save Low Flow Linearization Table As" : "Save High Flow Linearization Table As");
    // The name is suggested from the serial number plus " LF.zrb" or " HF.zrb".
    FSaveTable->SetFileName(FLiveData.SerialNumber() + (Low ? " LF.zrb" : " HF.zrb"));
    if (!FSaveTable->Execute())
        return;
    const std::string Chosen = FSaveTable->FileName();
    // The extension is forced to .zrb, so "table.txt" is written as "table.zrb". The save dialog's
    // overwrite prompt never saw that name.
    const std::string FileName = ChangeFileExt(Chosen, ".zrb");
    // The dialog asked about the name chosen; the name written may differ.
    if (FileName != Chosen && FileExists(FileName) &&
        MessageDlg(ExtractFileName(FileName) + " already exists.\nDo you want to replace it?", mtWarning,
                   mbYesNo) != mrYes)
        return;
    // Only ftWritten counts as saved. Any other outcome shows FlowTableError's reason.
    if (FProtocol->ReadFlowTable(Table, FileName) == ftWritten)
        MessageDlg("Linearization Table Saved.", mtInformation, TMsgDlgButtons{mbOK});
    else
        MessageDlg("Error Reading Linearization Table\n" + FProtocol->FlowTableError(), mtError,
                   TMsgDlgButtons{mbOK});
}

void TDeviceCommands::LoadFlowTable(char Table)
{
    if (FAnalyzer.DeviceKind() == dkHandheld || !FAnalyzer.Connected())
        return;
    const TDeviceCommandLock Lock(FGate);
    FOpenTable->SetTitle(Table == LowFlowTable ? "Open Low Flow Linearization Table"
                                               : "Open High Flow Linearization Table");
    if (!FOpenTable->Execute())
        return;
    // A false return shows the protocol's reason instead of the success message.
    if (FProtocol->LoadFlowTable(Table, FOpenTable->FileName()))
        MessageDlg("Linearization Table Loaded.", mtInformation, TMsgDlgButtons{mbOK});
    else
        MessageDlg("Error Loading Linearization Table\n" + FProtocol->FlowTableError(), mtError,
                   TMsgDlgButtons{mbOK});
}

// ------------------------------------------------------------- firmware

void TDeviceCommands::actnLoadFirmwareExecute()
{
    if (!dlgFlashLoad)
        return;
    // The lock is released before the outcome is handled, so the actions are enabled again before
    // FirmwareLost or AnalyzerRestarts run.
    TFlashLoadResult Result = flNothingSent;
    {
        const TDeviceCommandLock Lock(FGate);
        // The dialog is told whether the firmware is already known to be lost.
        Result = dlgFlashLoad->Execute(FAnalyzer.FirmwareIsLost());
    }
    switch (Result) {
    case flNothingSent:
    case flNoAnswer:
    case flPortGoneBeforeErase:
        // Nothing reached an analyzer's flash: what it held before it holds
        // now, and the link is as it was (the dialog said why).
        return;
    case flFailed:
    case flPortGone:
        // The boot loader holds an erased flash: nothing streams, and the
        // dialog said the firmware must be loaded again.
        FAnalyzer.FirmwareLost();
        return;
    case flLoaded:
        break;
    }
    // The analyzer restarts with the new firmware, and the line stands at
    // the boot loader's rate: nothing streams until it is found again.
    FAnalyzer.AnalyzerRestarts();
    FAnalyzer.OfferSearch("The firmware load has ended. The analyzer restarts now and must be found again before it "
                "sends data: wait until it has restarted, then search for it.");
}

// ------------------------------------------------------------ gas settings

void TDeviceCommands::actnGasSettingsExecute(const TAction& Action, const TAction& Advanced,
                                             const TAction& Calculator)
{
    if (!dlgGasSettings)
        return;
    const TDeviceCommandLock Lock(FGate);
    // Run here, under this lock: the lock disables the action itself.
    dlgGasSettings->actnAdvancedGasSettingsExecute = [this, &Advanced, &Calculator] {
        actnAdvancedGasSettingsExecute(Advanced, Calculator);
    };
    // The dialog is handed whole numbers; its answer is compared with what
    // it was handed, so confirming it unchanged sends nothing.
    const int32_t GasTemp = Whole(FSettings.FInspGas.Temperature);
    const int32_t RelHum = Whole(FSettings.FInspGas.RelHumidity);
    const int32_t Ambient = Whole(FSettings.FAmbientTemp);
    if (!dlgGasSettings->Execute(FSettings.FGasType, GasTemp, RelHum, Ambient, FSettings.FCorrectionMode))
        return;
    // A setting the analyzer did not take ends the sending, said once.
    auto Took = [this, &Action](bool Acked) { return CommandAnswered(Action, Acked); };
    // Settings go out in order: gas type, correction mode, gas temperature, ambient temperature,
    // humidity. The first one not answered stops those after it.
    if (dlgGasSettings->GasType() != FSettings.FGasType && !Took(FProtocol->SendGasType(dlgGasSettings->GasType())))
        return;
    // The stored mode is compared by its combo index, the form the dialog answers in.
    if (dlgGasSettings->CorrectionMode() != CorrectionModeComboIndex(FSettings.FCorrectionMode) &&
        !Took(FProtocol->SendCorrectionMode(dlgGasSettings->CorrectionMode())))
        return;
    // One temperature is sent to both channels, inspiratory first. The expiratory one is sent only
    // if the inspiratory one was taken.
    if (dlgGasSettings->GasTemp() != GasTemp &&
        !(Took(FProtocol->SendGasTemperature(TZEBBSerialProtocol::ChannelInsp, dlgGasSettings->GasTemp())) &&
          Took(FProtocol->SendGasTemperature(TZEBBSerialProtocol::ChannelExp, dlgGasSettings->GasTemp()))))
        return;
    if (dlgGasSettings->AmbientTemp() != Ambient &&
        !Took(FProtocol->SendGasTemperature(TZEBBSerialProtocol::ChannelAmbient, dlgGasSettings->AmbientTemp())))
        return;
    // This is the last step, so no return follows. The expiratory humidity is sent only once the
    // inspiratory one was taken.
    if (dlgGasSettings->RelHumidity() != RelHum &&
        Took(FProtocol->SendGasHumidity(TZEBBSerialProtocol::ChannelInsp, dlgGasSettings->RelHumidity())))
        Took(FProtocol->SendGasHumidity(TZEBBSerialProtocol::ChannelExp, dlgGasSettings->RelHumidity()));
}

void TDeviceCommands::actnAdvancedGasSettingsExecute(const TAction& Action, const TAction& Calculator)
{
    if (!dlgAdvGasSettings)
        return;
    const TDeviceCommandLock Lock(FGate);
    // Run here, under this lock: the lock disables the action itself.
    dlgAdvGasSettings->actnGasCalculatorExecute = [this, &Calculator] { actnGasCalculatorExecute(Calculator); };
    const int32_t Ambient = Whole(FSettings.FAmbientTemp);
    if (!dlgAdvGasSettings->Execute(FSettings.FInspGas, FSettings.FExpGas, Ambient, FSettings.FCorrectionMode))
        return;
    // Changes are found before anything is sent, so the final 'U' depends on what differed, not on
    // what was acknowledged.
    const bool InspChanged = GasChanged(FSettings.FInspGas, dlgAdvGasSettings->InspGas());
    const bool ExpChanged = GasChanged(FSettings.FExpGas, dlgAdvGasSettings->ExpGas());
    auto Took = [this, &Action](bool Acked) { return CommandAnswered(Action, Acked); };
    if (InspChanged &&
        !Took(SendGasRecord(*FProtocol, TZEBBSerialProtocol::ChannelInsp, dlgAdvGasSettings->InspGas())))
        return;
    if (ExpChanged && !Took(SendGasRecord(*FProtocol, TZEBBSerialProtocol::ChannelExp, dlgAdvGasSettings->ExpGas())))
        return;
    // The ambient temperature is compared with the whole number the dialog was handed.
    if (dlgAdvGasSettings->AmbientTemp() != Ambient &&
        !Took(FProtocol->SendGasTemperature(TZEBBSerialProtocol::ChannelAmbient, dlgAdvGasSettings->AmbientTemp())))
        return;
    if (dlgAdvGasSettings->CorrectionMode() != CorrectionModeComboIndex(FSettings.FCorrectionMode) &&
        !Took(FProtocol->SendCorrectionMode(dlgAdvGasSettings->CorrectionMode())))
        return;
    // 'U' follows only when a gas record changed and every earlier send was answered.
    if (InspChanged || ExpChanged)
        Took(FProtocol->SendGasLetter('U'));
}

void TDeviceCommands::actnGasCalculatorExecute(const TAction& Action)
{
    if (!dlgGasCalculator)
        return;
    const TDeviceCommandLock Lock(FGate);
    if (!dlgGasCalculator->Execute(760))
        return;
    // The calculator's results go through the same send path as the advanced settings.
    SendChangedGasRecords(Action, dlgGasCalculator->InspResult(), dlgGasCalculator->ExpResult());
}

void TDeviceCommands::SendChangedGasRecords(const TAction& Action, const TGasProperties& Insp,
                                            const TGasProperties& Exp)
{
    const bool InspChanged = GasChanged(FSettings.FInspGas, Insp);
    const bool ExpChanged = GasChanged(FSettings.FExpGas, Exp);
    auto Took = [this, &Action](bool Acked) { return CommandAnswered(Action, Acked); };
    // The inspiratory record goes before the expiratory one. An unanswered one stops those after
    // it, including the 'U'.
    if (InspChanged && !Took(SendGasRecord(*FProtocol, TZEBBSerialProtocol::ChannelInsp, Insp)))
        return;
    if (ExpChanged && !Took(SendGasRecord(*FProtocol, TZEBBSerialProtocol::ChannelExp, Exp)))
        return;
    // Nothing is sent when neither result differs from the stored gases.
    if (InspChanged || ExpChanged)
        Took(FProtocol->SendGasLetter('U'));
}
