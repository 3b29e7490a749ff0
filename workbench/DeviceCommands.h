// The commands the user sends the analyzer from the menus and the tool bar:
// zeroing, flow port, breath detection and its threshold, barometric
// pressure, the flow linearization tables, the firmware loader and the gas
// settings; and the analyzer's settings they start from, as it reported
// them. Each command holds the window's device-command lock while it waits
// for the analyzer, and tells the user when the analyzer did not take it.
// It opens the dialogs it runs; the window owns the actions and wires them
// here.
#pragma once

#include "analyzer/Types.h"

#include <cstdint>
#include <string>

class TAction;
class TApdComPort;
class TLiveData;
class TOpenDialog;
class TSaveDialog;
class TZEBBSerialProtocol;

// What the device commands ask of the window that runs them; the main
// window implements it.
class TDeviceCommandsView {
public:
    virtual ~TDeviceCommandsView() = default;
    // A command starts or ends: while one runs, the others are disabled.
    // They nest.
    virtual void DeviceCommandStarts() = 0;
    virtual void DeviceCommandEnds() = 0;
    virtual bool Connected() const = 0;
    virtual TDeviceKind DeviceKind() const = 0;
    // The analyzer stopped streaming under a firmware load: no longer
    // connected until it is found again.
    virtual void AnalyzerRestarts() = 0;
    // Tells What and asks whether to search for the analyzer now.
    virtual bool OfferSearch(const std::string& What) = 0;
};

// The analyzer's settings as it reported them last.
struct TAnalyzerSettings {
    TCorrectionMode CorrectionMode = 0;
    TGasType GasType = 0;
    TGasProperties InspGas;
    TGasProperties ExpGas;
    float AmbientTemp = 0;
    int32_t FlowPort = 0;
    float BreathThreshold = NoValue;   // none reported yet
};

class TDeviceCommands {
public:
    // A command of one byte the analyzer acknowledges, run by the action of
    // that name: its codes go out in order, after the user confirmed the
    // text (none asked when null); a code the analyzer did not take ends it.
    struct TByteCommand {
        const char* Action;
        bool (TZEBBSerialProtocol::*Send)(char Code);
        const char* Codes;
        const char* Confirmation;
    };
    static const TByteCommand ByteCommands[15];

    // The flow linearization tables: '1' low flow, '2' high flow.
    static constexpr char LowFlowTable = '1';
    static constexpr char HighFlowTable = '2';

    TDeviceCommands(TDeviceCommandsView& View, const TLiveData& LiveData);
    TDeviceCommands(const TDeviceCommands&) = delete;
    TDeviceCommands& operator=(const TDeviceCommands&) = delete;

    // The link and the table file dialogs the commands use.
    void Bind(TZEBBSerialProtocol& Protocol, TApdComPort& Port, TSaveDialog& SaveTable, TOpenDialog& OpenTable);

    TAnalyzerSettings& Settings() { return FSettings; }
    const TAnalyzerSettings& Settings() const { return FSettings; }

    // The one-byte command of ByteCommands that Action runs.
    void RunByteCommand(const TAction& Action);
    // The threshold chosen in the Breath Detect dialog, in hundredths.
    void BreathThreshold(const TAction& Action);
    // Sent only for 500 < mmHg < 800.
    void BarometricPressure(const TAction& Action);
    // Reads a flow table from the analyzer into a file the user chooses,
    // or loads one from a file into the analyzer.
    void ReadFlowTable(char Table);
    void LoadFlowTable(char Table);
    void LoadFirmware();
    // Each sends only what the user changed. The basic dialog's button runs
    // Advanced, the advanced dialog's runs Calculator.
    void GasSettings(const TAction& Action, TAction& Advanced);
    void AdvancedGasSettings(const TAction& Action, TAction& Calculator);
    void GasCalculator(const TAction& Action);

private:
    // The device-command lock for one command.
    class TLock {
    public:
        explicit TLock(TDeviceCommandsView& View) : FView(View) { FView.DeviceCommandStarts(); }
        ~TLock() { FView.DeviceCommandEnds(); }
        TLock(const TLock&) = delete;
        TLock& operator=(const TLock&) = delete;

    private:
        TDeviceCommandsView& FView;
    };

    // After a command the analyzer must acknowledge: true when it did (or
    // nothing went out); otherwise the user is told that Action was not
    // done and why (no port open, no answer, refused each time).
    bool CommandAnswered(const TAction& Action, bool Acked);
    // Sends each record that differs from the stored one, then 'Y' 'U' when
    // one was sent.
    void SendChangedGasRecords(const TAction& Action, const TGasProperties& Insp, const TGasProperties& Exp);

    TDeviceCommandsView& FView;
    const TLiveData& FLiveData;
    TZEBBSerialProtocol* FProtocol = nullptr;
    TApdComPort* FPort = nullptr;
    TSaveDialog* FSaveTable = nullptr;
    TOpenDialog* FOpenTable = nullptr;
    TAnalyzerSettings FSettings;
};
