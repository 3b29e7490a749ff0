// The commands the user sends the analyzer from the menus and the tool bar:
// zeroing, flow port, breath detection and its threshold, barometric
// pressure, the flow linearization tables, the firmware loader and the gas
// settings; and the analyzer's settings they start from, as it reported
// them. Each command holds the window's device-command lock while it waits
// for the analyzer, and tells the user when the analyzer did not take it.
// It makes the actions that run the commands and opens the dialogs they
// run; the window places the actions in its menus and tool bar. What they
// need to know of the analyzer (connected, its kind, its firmware) they ask
// the connection (TAnalyzerState).
#pragma once

#include "analyzer/Types.h"
#include "workbench/AnalyzerState.h"
#include "workbench/DeviceCommandLock.h"

#include <cstdint>
#include <string>
#include <vector>

class TAction;
class TActionList;
class TApdComPort;
class TComponent;
class TLiveData;
class TOpenDialog;
class TSaveDialog;
class TZEBBSerialProtocol;

// The analyzer's settings as it reported them last.
struct TAnalyzerSettings {
    TCorrectionMode FCorrectionMode = 0;
    TGasType FGasType = 0;
    // None reported yet: every value NoValue.
    TGasProperties FInspGas{NoValue, NoValue, NoValue, NoValue};
    TGasProperties FExpGas{NoValue, NoValue, NoValue, NoValue};
    float FAmbientTemp = NoValue;
    int32_t FFlowPort = 0;
    float FBreathThreshold = NoValue;   // none reported yet
};

// The menus the device commands fill; the window names them and places them.
enum TDeviceCommandMenu {
    dmZeroing,        // Zeroing
    dmOxygen,         // Zeroing > Oxygen
    dmZeroPopup,      // the Zero All button's drop-down
    dmFlowPort,       // Setup > Flow Port
    dmZeroingMode,    // Setup > Zeroing
    dmBreathDetect,   // Setup > Breath Detect
    dmBreathModes,    // the breath-detect button's drop-down
    dmGas,            // Setup, the gas and pressure settings
    dmFlowTables,     // Calibration > the flow tables
};

// The actions of the device commands, made by TDeviceCommands::Create.
struct TDeviceCommandActions {
    // Zeroing.
    TAction* actnZeroAll = nullptr;
    TAction* actnZeroFlow = nullptr;
    TAction* actnZeroHPress = nullptr;
    TAction* actnZeroLPress = nullptr;
    TAction* actnZeroVolume = nullptr;
    TAction* actnZeroOxygen21 = nullptr;
    TAction* actnZeroOxygen100 = nullptr;
    // Setup.
    TAction* actnFlowPortHigh = nullptr;
    TAction* actnFlowPortLow = nullptr;
    TAction* actnZeroAuto = nullptr;
    TAction* actnZeroManual = nullptr;
    TAction* actnBDBiDi = nullptr;
    TAction* actnBDUniInsp = nullptr;
    TAction* actnBDUniExp = nullptr;
    TAction* actnBDNone = nullptr;
    TAction* actnBDThreshold = nullptr;
    TAction* actnGasSettings = nullptr;
    TAction* actnAdvancedGasSettings = nullptr;
    TAction* actnGasCalculator = nullptr;
    TAction* actnBarometricPressure = nullptr;
    // File and calibration.
    TAction* actnLoadFirmware = nullptr;
    TAction* actnReadHighFlowTable = nullptr;
    TAction* actnReadLowFlowTable = nullptr;
    TAction* actnLoadHighFlowTable = nullptr;
    TAction* actnLoadLowFlowTable = nullptr;
};

class TDeviceCommands {
public:
    // A command of one byte the analyzer acknowledges, run by its action:
    // its codes go out in order, after the user confirmed the text (none
    // asked when null); a code the analyzer did not take ends it.
    struct TByteCommand {
        TAction* TDeviceCommandActions::*Action;
        const char* Name;
        const char* Caption;
        bool (TZEBBSerialProtocol::*Send)(char Code);
        const char* Codes;
        const char* Confirmation;
    };

    // The flow linearization tables: '1' low flow, '2' high flow.
    static constexpr char LowFlowTable = '1';
    static constexpr char HighFlowTable = '2';

    // Gate is the window's device-command lock.
    TDeviceCommands(TDeviceCommandGate& Gate, TAnalyzerState& Analyzer, const TLiveData& LiveData);
    TDeviceCommands(const TDeviceCommands&) = delete;
    TDeviceCommands& operator=(const TDeviceCommands&) = delete;

    // Makes the commands' actions in List, owned by Owner.
    void Create(TComponent& Owner, TActionList& List);
    const TDeviceCommandActions& Actions() const { return FActions; }
    // Every action Create made, a row of the commands' tables each: what the
    // device-command lock holds.
    std::vector<TAction*> EveryAction() const;
    // The actions only an analyzer with the current firmware takes (the
    // device kind dkAnalyzer): off for a handheld and for older firmware.
    std::vector<TAction*> CurrentFirmwareActions() const;
    // The items of Menu in their order; a null one is a dividing line.
    std::vector<TAction*> MenuItems(TDeviceCommandMenu Menu) const;

    // The link and the table file dialogs the commands use.
    void Bind(TZEBBSerialProtocol& Protocol, TApdComPort& Port, TSaveDialog& SaveTable, TOpenDialog& OpenTable);

    TAnalyzerSettings& Settings() { return FSettings; }
    const TAnalyzerSettings& Settings() const { return FSettings; }

    // A one-byte command, as its action runs it.
    void RunByteCommand(const TByteCommand& Command);
    // The threshold chosen in the Breath Detect dialog, in hundredths.
    void BreathThreshold(const TAction& Action);
    // Sent only for 500 < mmHg < 800.
    void actnBarometricPressureExecute(const TAction& Action);
    // Reads a flow table from the analyzer into a file the user chooses,
    // or loads one from a file into the analyzer.
    void actnReadHighFlowTableExecute() { ReadFlowTable(HighFlowTable); }
    void actnReadLowFlowTableExecute() { ReadFlowTable(LowFlowTable); }
    void actnLoadHighFlowTableExecute() { LoadFlowTable(HighFlowTable); }
    void actnLoadLowFlowTableExecute() { LoadFlowTable(LowFlowTable); }
    void actnLoadFirmwareExecute();
    // Each sends only what the user changed. The basic dialog's button runs
    // Advanced Gas Settings, the advanced dialog's runs the Gas Calculator,
    // each under the lock the first one holds.
    void actnGasSettingsExecute(const TAction& Action, const TAction& Advanced, const TAction& Calculator);
    void actnAdvancedGasSettingsExecute(const TAction& Action, const TAction& Calculator);
    void actnGasCalculatorExecute(const TAction& Action);

private:
    void ReadFlowTable(char Table);
    void LoadFlowTable(char Table);

    // After a command the analyzer must acknowledge: true when it did (or
    // nothing went out); otherwise the user is told that Action was not
    // done and why (no port open, no answer, refused each time).
    bool CommandAnswered(const TAction& Action, bool Acked);
    // Sends each record that differs from the stored one, then 'Y' 'U' when
    // one was sent.
    void SendChangedGasRecords(const TAction& Action, const TGasProperties& Insp, const TGasProperties& Exp);

    TDeviceCommandGate& FGate;
    TAnalyzerState& FAnalyzer;
    const TLiveData& FLiveData;
    TZEBBSerialProtocol* FProtocol = nullptr;
    TApdComPort* FPort = nullptr;
    TSaveDialog* FSaveTable = nullptr;
    TOpenDialog* FOpenTable = nullptr;
    TAnalyzerSettings FSettings;
    TDeviceCommandActions FActions;
};
