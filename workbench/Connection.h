// The link to the analyzer as the user runs it: opening the serial port,
// the connect handshake and the analyzer's identity read after it, the
// serial output mode, choosing and searching the port, and what is known of
// the link (connected, gone, silent, firmware lost) with the status text
// that says it. It makes the Communications actions and runs them under the
// device-command lock; the window places them in its menus and shows what
// the connection says. What it knows of the analyzer, the device kind among
// it, the parts that ask read through TAnalyzerState.
#pragma once

#include "analyzer/Types.h"
#include "workbench/AnalyzerState.h"

#include <string>
#include <vector>

class TAction;
class TActionList;
class TApdComPort;
class TComponent;
class TConnectionView;
class TDeviceCommandGate;
class TRecording;
class TZEBBSerialProtocol;

// The connection's actions, made by TConnection::CreateActions.
struct TConnectionActions {
    // The serial output mode: both streams, waveforms, parameters, none.
    TAction* actnSerialModeBoth = nullptr;
    TAction* actnSerialModeWaveform = nullptr;
    TAction* actnSerialModeParameters = nullptr;
    TAction* actnSerialModeNone = nullptr;
    TAction* actnSelectPort = nullptr;
    TAction* actnSearchComm = nullptr;
    // The connect handshake (run once the window has painted).
    TAction* actnInitCommunications = nullptr;
};

class TConnection final : public TAnalyzerState {
public:
    // The analyzer's version is asked up to IdentityTries times as the
    // handshake ends.
    static constexpr int IdentityTries = 3;

    // A Recording running keeps the analyzer said gone when it goes away
    // unconnected.
    TConnection(TConnectionView& View, TDeviceCommandGate& Gate, const TRecording& Recording)
        : FView(View), FGate(Gate), FRecording(Recording)
    {
    }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    // Makes the actions in List, owned by Owner.
    void CreateActions(TComponent& Owner, TActionList& List);
    const TConnectionActions& Actions() const { return FActions; }
    // The Communications menu's items in their order; a null one is a
    // dividing line.
    std::vector<TAction*> MenuItems() const;
    // The protocol and its port; the port's close comes here.
    void Bind(TZEBBSerialProtocol& Protocol, TApdComPort& Port);

    // ----------------------------------------------------------- state
    // The analyzer answered the handshake on the open port.
    bool Connected() const override { return FConnected; }
    // The analyzer's port went away under a connection or a recording, and
    // no analyzer has answered since.
    bool AnalyzerIsGone() const { return !FGonePort.empty(); }
    // A firmware load erased the flash and failed: the commands that need a
    // running analyzer wait for a load that succeeds or for its identity.
    bool FirmwareIsLost() const override { return FFirmwareLost; }
    // A firmware load ran through: the analyzer restarts with it, and the
    // commands that need it wait until it is found again.
    bool AnalyzerRestarting() const { return FRestarting; }
    // The analyzer's version as it said it last; "" while it is not known.
    const std::string& DeviceVersion() const { return FDeviceVersion; }
    // The analyzer as the link says it: a handheld (dkHandheld), an
    // analyzer with the current firmware, or with firmware older than
    // 1.05.14 (dkAnalyzerOldFirmware), which scales its breath records
    // apart. An analyzer until one says otherwise.
    TDeviceKind DeviceKind() const override { return FDeviceKind; }
    // A handheld's status frame, or a played record, names the kind.
    void SetDeviceKind(TDeviceKind Kind) override { FDeviceKind = Kind; }
    // The analyzer named itself (Kind 2 a handheld, else an analyzer) with
    // its firmware's Version, which decides an analyzer's kind.
    void Identify(int Kind, const std::string& Version);
    // What status panel 0 says: the data file's name, or that the analyzer
    // is gone, holds no whole firmware, restarts after a load or that none
    // answers (with the file open), or with no file open that no port is
    // open.
    std::string StatusText(const std::string& DataFileName, bool Recording) const;

    // ------------------------------------------------------ port, link
    TOpenPortResult OpenCommPort(TPortSettings Settings);
    // The port closed; when the device went away under a connection or a
    // recording, the analyzer is gone.
    void CommPortPortClose();
    // The analyzer answered (a probe, a command, a search): connected, and
    // a lost one is no longer said.
    void AnalyzerAnswered();
    // A firmware load ran through and the analyzer restarts with it: no
    // longer connected, and said so, until it is found again.
    void AnalyzerRestarts() override;
    // A firmware load stopped after the flash was erased.
    void FirmwareLost() override;
    // The analyzer has whole firmware again (a load succeeded, it said its
    // version).
    void FirmwareBack();
    // The analyzer's version (asked up to IdentityTries times) and serial
    // number, handed to the view; true when the version came.
    bool ReadDeviceIdentity();
    // Tells What and asks whether to search for the analyzer now; true when
    // the search ran. Called with no device command running.
    bool OfferSearch(const std::string& What) override;
    // The serial mode the analyzer said it streams in (0-3): its action
    // checked.
    void ShowSerialMode(int Mode);
    // The program switches the analyzer's output to the mode of Mode (one
    // of the serial-mode actions), as for a data file opened or closed:
    // its action checked, and nothing said when the analyzer does not
    // take it. Nothing is sent while that action is disabled (another
    // device command waits, or the analyzer cannot take it).
    void SwitchSerialMode(TAction* Mode);

    // ---------------------------------------------------------- actions
    void actnSelectPortExecute();
    void actnSearchCommExecute();
    void actnInitCommunicationsExecute();
    // The user's choice of the output mode: said when the analyzer does not
    // take it, as a device command is.
    void actnSerialModeBothExecute() { SerialModeChosen(FActions.actnSerialModeBoth); }
    void actnSerialModeWaveformExecute() { SerialModeChosen(FActions.actnSerialModeWaveform); }
    void actnSerialModeParametersExecute() { SerialModeChosen(FActions.actnSerialModeParameters); }
    void actnSerialModeNoneExecute() { SerialModeChosen(FActions.actnSerialModeNone); }

private:
    // The device went away: no longer connected, its identity forgotten.
    void AnalyzerGone();
    // A connected analyzer whose version never came: says so and offers a
    // search.
    void TellIfNotIdentified();
    // Sends the output mode of Own ('M' and its code), Own checked; true
    // when the analyzer acknowledged it.
    bool SerialModeExecute(TAction* Own);
    void SerialModeChosen(TAction* Own);

    TConnectionView& FView;
    TDeviceCommandGate& FGate;
    const TRecording& FRecording;
    TZEBBSerialProtocol* FProtocol = nullptr;
    TApdComPort* FPort = nullptr;
    TConnectionActions FActions;
    bool FConnected = false;
    std::string FDeviceVersion;
    TDeviceKind FDeviceKind = dkAnalyzer;
    // The port the analyzer went away from; "" while it is not gone.
    std::string FGonePort;
    // The port the last handshake got no answer on; "" once one answers.
    std::string FSilentPort;
    bool FFirmwareLost = false;
    bool FRestarting = false;
};
