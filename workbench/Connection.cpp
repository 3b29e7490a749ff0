// The connection: opening the port, the connect handshake, the analyzer's
// identity, the serial output mode, the port's choice and search, and the
// status text.
#include "workbench/Connection.h"

#include "analyzer/Functions.h"
#include "analyzer/Serialfunctions.h"
#include "analyzer/dialogs/SearchComm.h"
#include "analyzer/dialogs/SelectComm.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Dialogs.h"
#include "platform/core/SysUtils.h"
#include "platform/serial/ApdComPort.h"
#include "platform/serial/SerialPorts.h"
#include "workbench/CommandAnswered.h"
#include "workbench/ConnectionView.h"
#include "workbench/DeviceCommandLock.h"
#include "workbench/PartAction.h"
#include "workbench/Recording.h"

#include <cstdio>

void TConnection::CreateActions(TComponent& Owner, TActionList& List)
{
    TConnectionActions& A = FActions;
    A.actnSerialModeBoth = NewPartAction(Owner, List, "actnSerialModeBoth", "&Both",
                                         [this] { actnSerialModeBothExecute(); });
    A.actnSerialModeWaveform = NewPartAction(Owner, List, "actnSerialModeWaveform", "&Waveform",
                                             [this] { actnSerialModeWaveformExecute(); });
    A.actnSerialModeParameters = NewPartAction(Owner, List, "actnSerialModeParameters", "&Parameters",
                                               [this] { actnSerialModeParametersExecute(); });
    A.actnSerialModeNone = NewPartAction(Owner, List, "actnSerialModeNone", "&None",
                                         [this] { actnSerialModeNoneExecute(); });
    A.actnSelectPort = NewPartAction(Owner, List, "actnSelectPort", "Comm Port", [this] { actnSelectPortExecute(); });
    A.actnSearchComm = NewPartAction(Owner, List, "actnSearchComm", "Search", [this] { actnSearchCommExecute(); });
    A.actnInitCommunications = NewPartAction(Owner, List, "actnInitCommunications", "Init Communications",
                                             [this] { actnInitCommunicationsExecute(); });
}

void TConnection::Bind(TZEBBSerialProtocol& Protocol, TApdComPort& Port)
{
    FProtocol = &Protocol;
    FPort = &Port;
    FPort->OnTriggerAvail = [this](TObject*, uint16_t Count) { FProtocol->CommPortTriggerAvail(Count); };
    FPort->OnPortClose = [this](TObject*) { CommPortPortClose(); };
}

// ------------------------------------------------------------------ state

std::string TConnection::StatusText(const std::string& DataFileName, bool Recording) const
{
    std::string Text = DataFileName;
    if (!FGonePort.empty()) {
        Text = "Analyzer gone: " + FGonePort + " went away";
        if (!DataFileName.empty())
            Text += " - " + ExtractFileName(DataFileName) + (Recording ? " keeps what was recorded" : "");
    } else if (FFirmwareLost) {
        Text = "The analyzer holds no whole firmware - load it again with File > Load Flash";
        if (!DataFileName.empty())
            Text += " - " + ExtractFileName(DataFileName);
    } else if (FRestarting) {
        Text = "The analyzer restarts with its new firmware - find it with Communications > Search";
        if (!DataFileName.empty())
            Text += " - " + ExtractFileName(DataFileName);
    } else if (!FSilentPort.empty()) {
        Text = "No analyzer answers on " + FSilentPort + " - find it with Communications > Search";
        if (!DataFileName.empty())
            Text += " - " + ExtractFileName(DataFileName);
    } else if (DataFileName.empty() && !(FPort && FPort->Open())) {
        Text = "No serial port is open - choose the analyzer's port with Communications > Comm Port";
    }
    return Text;
}

// -------------------------------------------------------------- port, link

TOpenPortResult TConnection::OpenCommPort(TPortSettings Settings)
{
    if (FPort->Open()) {
        FPort->FlushInBuffer();
        FPort->FlushOutBuffer();
    }
    // The protocol closes the port, waits for the close to complete and
    // opens it again with every setting.
    FPort->SetAutoOpen(false);
    // A port opened is no analyzer found: a lost one stays said until one
    // answers.
    const TOpenPortResult Result = FProtocol->OpenPort(Settings);
    if (Result != opOpened && !FProtocol->OpenPortError().empty()) {
        // Said where a user looks at once, and where a start from a
        // terminal leaves a trace.
        std::fprintf(stderr, "ozezudo: %s\n", FProtocol->OpenPortError().c_str());
        MessageDlg(FProtocol->OpenPortError(), mtError, TMsgDlgButtons{mbOK});
    }
    FView.ConnectionChanged();
    return Result;
}

void TConnection::CommPortPortClose()
{
    FPort->SetPromptForPort(true);
    if (FPort->DeviceWentAway())
        AnalyzerGone();
    else
        FView.ConnectionChanged();
}

void TConnection::AnalyzerGone()
{
    if (!FConnected && !FRecording.Active())
        return;
    // Nothing answers any more: not connected, whatever was set before, and
    // what was read of the analyzer is no longer its identity. A recording
    // stays open and keeps what it has. The commands that need the analyzer
    // wait until one answers again.
    FConnected = false;
    FGonePort = PortDisplayName(FPort->ComNumber());
    FSilentPort.clear();
    FDeviceVersion.clear();
    FView.ConnectionChanged();
}

void TConnection::AnalyzerAnswered()
{
    FConnected = true;
    if (FGonePort.empty() && FSilentPort.empty() && !FRestarting)
        return;
    FGonePort.clear();
    FSilentPort.clear();
    FRestarting = false;
    FView.ConnectionChanged();
}

void TConnection::AnalyzerRestarts()
{
    // The load was answered record by record: something is there, and it
    // runs the new firmware once it has restarted.
    FConnected = false;
    FFirmwareLost = false;
    FSilentPort.clear();
    FRestarting = true;
    FView.ConnectionChanged();
}

void TConnection::FirmwareLost()
{
    FConnected = false;
    FFirmwareLost = true;
    FRestarting = false;
    // What was read of the analyzer no longer runs on it.
    FDeviceVersion.clear();
    FView.ConnectionChanged();
}

std::vector<TAction*> TConnection::MenuItems() const
{
    return {FActions.actnSerialModeBoth, FActions.actnSerialModeWaveform, FActions.actnSerialModeParameters,
            FActions.actnSerialModeNone, nullptr, FActions.actnSelectPort, FActions.actnSearchComm};
}

void TConnection::Identify(int Kind, const std::string& Version)
{
    FDeviceVersion = Version;
    if (Kind == 2)
        FDeviceKind = dkHandheld;
    else
        FDeviceKind = VersionNumber(Version) >= 10514 ? dkAnalyzer : dkAnalyzerOldFirmware;
}

void TConnection::FirmwareBack()
{
    if (!FFirmwareLost)
        return;
    FFirmwareLost = false;
    FView.ConnectionChanged();
}

bool TConnection::ReadDeviceIdentity()
{
    // A version reply lost on a noisy line is asked for again.
    std::string Version;
    for (int Try = 0; Try < IdentityTries && Version.empty(); ++Try)
        Version = FProtocol->QueryDeviceVersion();
    // No reply says nothing about the firmware: the version the connect
    // reply gave stays.
    if (!Version.empty())
        FDeviceVersion = Version;
    FView.DeviceVersionRead(Version);
    std::string Serial;
    for (int i = 0; i < 2; ++i)
        Serial = FDeviceKind == dkHandheld ? FProtocol->ReadHandheldSerial() : FProtocol->ReadSerialNumber();
    FView.SerialNumberRead(Serial);
    return !Version.empty();
}

void TConnection::TellIfNotIdentified()
{
    if (!FDeviceVersion.empty() || !FPort->Open())
        return;
    OfferSearch("The analyzer on " + PortDisplayName(FPort->ComNumber()) +
                " answered but did not say which analyzer it is: its identity reply was lost (a noisy line "
                "or a loose cable).\nUntil it is identified, the menus and the About box do not match it. "
                "Search finds it again and reads its identity.");
}

bool TConnection::OfferSearch(const std::string& What)
{
    if (MessageDlg(What + "\n\nSearch for the analyzer now (Communications > Search)?", mtInformation, mbYesNo) !=
        mrYes)
        return false;
    // Only while Search itself could be chosen.
    if (!FActions.actnSearchComm->Enabled())
        return false;
    actnSearchCommExecute();
    return true;
}

void TConnection::ShowSerialMode(int Mode)
{
    TAction* const Modes[4] = {FActions.actnSerialModeNone, FActions.actnSerialModeWaveform,
                               FActions.actnSerialModeParameters, FActions.actnSerialModeBoth};
    for (TAction* A : Modes)
        A->SetChecked(false);
    if (Mode >= 0 && Mode <= 3)
        Modes[Mode]->SetChecked(true);
}

// ---------------------------------------------------------------- actions

void TConnection::actnSelectPortExecute()
{
    if (!SelectCommPortDlg)
        return;
    {
        TDeviceCommandLock Lock(FGate);
        TPortSettings Settings = FProtocol->GetPortSettings();
        // The port in use is offered, also when the system does not list it
        // (a pseudo-terminal named on the command line).
        SelectCommPortDlg->SetNamedPorts({Settings.ComNumber});
        if (!SelectCommPortDlg->Execute(Settings.ComNumber))
            return;
        Settings.ComNumber = SelectCommPortDlg->SelectedPort();
        Settings.Baud = 2400;
        OpenCommPort(Settings);
    }
    // The handshake takes the lock itself and may offer a search after it.
    actnInitCommunicationsExecute();
}

void TConnection::actnSearchCommExecute()
{
    if (!dlgSearchCommPorts)
        return;
    bool Found = false;
    {
        TDeviceCommandLock Lock(FGate);
        // Found at 38,400 baud with both streams switched on: connected as
        // after the handshake. Otherwise the port is as it was, and the user
        // was told what the search heard.
        Found = dlgSearchCommPorts->Search() == TCommSearchResult::csFound;
        if (Found) {
            AnalyzerAnswered();
            ShowSerialMode(3);
            ReadDeviceIdentity();
        }
    }
    // The search may leave no port open.
    FView.ConnectionChanged();
    // One search, one message: an analyzer found but not identified is
    // said; a search that did not find it said so already.
    if (Found)
        TellIfNotIdentified();
}

void TConnection::actnInitCommunicationsExecute()
{
    if (!FPort->Open())
        return;
    std::string Unreadable;   // the port, when what answers there cannot be read
    {
        TDeviceCommandLock Lock(FGate);
        const int32_t EchoedBefore = FProtocol->EchoedFrames();
        // The analyzer is probed at 2,400 baud, at 19,200 when that was not
        // answered, and then at 38,400, the rate the connection is judged at.
        FProtocol->SetBaudIfOpen(2400);
        if (!FProtocol->ProbeConnection()) {
            FProtocol->SetBaudIfOpen(19200);
            FProtocol->ProbeConnection();
        }
        FProtocol->SetBaudIfOpen(38400);
        const bool Replied = FProtocol->ProbeConnection();
        if (Replied)
            AnalyzerAnswered();
        SerialModeExecute(FActions.actnSerialModeBoth);
        const bool Answered = Replied || FProtocol->Acked();
        // Nothing answered at the analyzer's rate: said where the user
        // looks, until an analyzer answers.
        if (!Answered && FPort->Open()) {
            FSilentPort = PortDisplayName(FPort->ComNumber());
            FRestarting = false;
            FView.ConnectionChanged();
            // What came back was only what was sent: a device that echoes.
            if (FProtocol->EchoedFrames() > EchoedBefore)
                Unreadable = FSilentPort;
        }
        // Something took the frames but gave neither the connect reply nor
        // its identity (a device that echoes them, a line that garbles every
        // reply): no analyzer is known to be there.
        if (FConnected && !ReadDeviceIdentity() && !Replied && FPort->Open()) {
            FConnected = false;
            Unreadable = PortDisplayName(FPort->ComNumber());
            FSilentPort = Unreadable;
            FView.ConnectionChanged();
        }
    }
    if (!Unreadable.empty())
        MessageDlg(TdlgSearchCommPorts::UnreadableText(Unreadable), mtInformation, TMsgDlgButtons{mbOK});
    else if (FConnected)
        TellIfNotIdentified();
}

bool TConnection::SerialModeExecute(TAction* Own)
{
    const TConnectionActions& A = FActions;
    const char Mode = Own == A.actnSerialModeBoth         ? '3'
                      : Own == A.actnSerialModeWaveform   ? '1'
                      : Own == A.actnSerialModeParameters ? '2'
                                                          : '0';
    TDeviceCommandLock Lock(FGate);
    const bool Acked = FProtocol->SendSerialMode(Mode);
    if (Acked)
        AnalyzerAnswered();
    for (TAction* M : {A.actnSerialModeBoth, A.actnSerialModeWaveform, A.actnSerialModeParameters,
                       A.actnSerialModeNone})
        M->SetChecked(M == Own);
    return Acked;
}

void TConnection::SerialModeChosen(TAction* Own)
{
    TDeviceCommandLock Lock(FGate);
    CommandAnswered(*Own, SerialModeExecute(Own), *FProtocol, *FPort);
}

void TConnection::SwitchSerialMode(TAction* Mode)
{
    // Not while another device command waits for its acknowledgement, nor
    // while the analyzer cannot take it (its action is disabled then).
    if (Mode->Enabled())
        SerialModeExecute(Mode);
}
