// Opening the serial port, the connect handshake, the serial output mode
// and the About box.
#include "workbench/Main.h"

#include "analyzer/dialogs/SearchComm.h"
#include "analyzer/dialogs/SelectComm.h"
#include "analyzer/Serialfunctions.h"
#include "platform/serial/ApdComPort.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/serial/SerialPorts.h"
#include "workbench/About.h"

#include <algorithm>
#include <cstdio>

TOpenPortResult TMainForm::OpenCommPort(TPortSettings Settings)
{
    if (CommPort->Open()) {
        CommPort->FlushInBuffer();
        CommPort->FlushOutBuffer();
    }
    // The protocol closes the port, waits for the close to complete and
    // opens it again with every setting.
    CommPort->SetAutoOpen(false);
    // A port opened is no analyzer found: a lost one stays said until one
    // answers.
    const TOpenPortResult Result = FProtocol->OpenPort(Settings);
    if (Result != opOpened && !FProtocol->OpenPortError().empty()) {
        // Said where a user looks at once, and where a start from a
        // terminal leaves a trace.
        std::fprintf(stderr, "ozezudo: %s\n", FProtocol->OpenPortError().c_str());
        MessageDlg(FProtocol->OpenPortError(), mtError, TMsgDlgButtons{mbOK});
    }
    ShowFileStatus();
    return Result;
}

void TMainForm::CommPortPortClose(TObject* Sender)
{
    CommPort->SetPromptForPort(true);
    if (CommPort->DeviceWentAway())
        AnalyzerGone();
    else
        ShowFileStatus();
}

void TMainForm::AnalyzerGone()
{
    if (!FConnected && !FRecording.Active())
        return;
    // Nothing answers any more: not connected, whatever was set before, and
    // what was read of the analyzer is no longer its identity. A recording
    // stays open and keeps what it has. The commands that need the analyzer
    // wait until one answers again.
    FConnected = false;
    FGonePort = PortDisplayName(CommPort->ComNumber());
    FSilentPort.clear();
    FDeviceVersion.clear();
    for (TAction* A : FAnalyzerCommands)
        ApplyActionState(A);
    ShowFileStatus();
}

void TMainForm::AnalyzerAnswered()
{
    FConnected = true;
    if (FGonePort.empty() && FSilentPort.empty())
        return;
    const bool WasGone = AnalyzerIsGone();
    FGonePort.clear();
    FSilentPort.clear();
    if (WasGone)
        for (TAction* A : FAnalyzerCommands)
            ApplyActionState(A);
    ShowFileStatus();
}

void TMainForm::AnalyzerRestarts()
{
    FConnected = false;
    FirmwareBack();
}

void TMainForm::FirmwareLost()
{
    FConnected = false;
    FFirmwareLost = true;
    // What was read of the analyzer no longer runs on it.
    FDeviceVersion.clear();
    for (TAction* A : FAnalyzerCommands)
        ApplyActionState(A);
    ShowFileStatus();
}

void TMainForm::FirmwareBack()
{
    if (!FFirmwareLost)
        return;
    FFirmwareLost = false;
    for (TAction* A : FAnalyzerCommands)
        ApplyActionState(A);
    ShowFileStatus();
}

void TMainForm::ShowFileStatus()
{
    std::string Text = FDataFileName;
    if (!FGonePort.empty()) {
        Text = "Analyzer gone: " + FGonePort + " went away";
        if (!FDataFileName.empty())
            Text += " - " + ExtractFileName(FDataFileName) + (FRecording.Active() ? " keeps what was recorded" : "");
    } else if (FFirmwareLost) {
        Text = "The analyzer holds no whole firmware - load it again with File > Load Flash";
        if (!FDataFileName.empty())
            Text += " - " + ExtractFileName(FDataFileName);
    } else if (!FSilentPort.empty()) {
        Text = "No analyzer answers on " + FSilentPort + " - find it with Communications > Search";
        if (!FDataFileName.empty())
            Text += " - " + ExtractFileName(FDataFileName);
    } else if (FDataFileName.empty() && !CommPort->Open()) {
        Text = "No serial port is open - choose the analyzer's port with Communications > Comm Port";
    }
    TStatusPanel* Panel = StatusBar->Panels()->Items(0);
    Panel->SetText(Text);
    // Said whole: the panel grows for a text wider than it is.
    int Width = FileStatusWidth;
    if (TCanvas* C = StatusBar->Canvas()) {
        C->SetFont(StatusBar->Font());
        Width = std::max(Width, C->TextWidth(Text) + StatusPanelPadding);
    }
    Panel->SetWidth(Width);
}

bool TMainForm::OfferSearch(const std::string& What)
{
    if (MessageDlg(What + "\n\nSearch for the analyzer now (Communications > Search)?", mtInformation, mbYesNo) !=
        mrYes)
        return false;
    return actnSearchComm->Execute();
}

void TMainForm::actnSelectPortExecute(TObject* Sender)
{
    if (!SelectCommPortDlg)
        return;
    {
        TDeviceCommandLock Lock(*this);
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
    actnInitCommunicationsExecute(Sender);
}

void TMainForm::actnSearchCommExecute(TObject* Sender)
{
    if (!dlgSearchCommPorts)
        return;
    bool Found = false;
    {
        TDeviceCommandLock Lock(*this);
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
    ShowFileStatus();
    // One search, one message: an analyzer found but not identified is
    // said; a search that did not find it said so already.
    if (Found)
        TellIfNotIdentified();
}

void TMainForm::actnInitCommunicationsExecute(TObject* Sender)
{
    if (!CommPort->Open())
        return;
    std::string Unreadable;   // the port, when what answers there cannot be read
    {
        TDeviceCommandLock Lock(*this);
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
        actnSerialModeBothExecute(Sender);
        const bool Answered = Replied || FProtocol->Acked();
        // Nothing answered at the analyzer's rate: said where the user
        // looks, until an analyzer answers.
        if (!Answered && CommPort->Open()) {
            FSilentPort = PortDisplayName(CommPort->ComNumber());
            ShowFileStatus();
        }
        // Something took the frames but gave neither the connect reply nor
        // its identity (a device that echoes them, a line that garbles every
        // reply): no analyzer is known to be there.
        if (FConnected && !ReadDeviceIdentity() && !Replied && CommPort->Open()) {
            FConnected = false;
            Unreadable = PortDisplayName(CommPort->ComNumber());
            FSilentPort = Unreadable;
            ShowFileStatus();
        }
    }
    if (!Unreadable.empty())
        MessageDlg(TdlgSearchCommPorts::UnreadableText(Unreadable), mtInformation, TMsgDlgButtons{mbOK});
    else if (FConnected)
        TellIfNotIdentified();
}

void TMainForm::TellIfNotIdentified()
{
    if (!FDeviceVersion.empty() || !CommPort->Open())
        return;
    OfferSearch("The analyzer on " + PortDisplayName(CommPort->ComNumber()) +
                " answered but did not say which analyzer it is: its identity reply was lost (a noisy line "
                "or a loose cable).\nUntil it is identified, the menus and the About box do not match it. "
                "Search finds it again and reads its identity.");
}

bool TMainForm::ReadDeviceIdentity()
{
    // A version reply lost on a noisy line is asked for again.
    std::string Version;
    for (int Try = 0; Try < IdentityTries && Version.empty(); ++Try)
        Version = FProtocol->QueryDeviceVersion();
    SetDeviceVersion(Version);
    std::string Serial;
    for (int i = 0; i < 2; ++i)
        Serial = FDeviceKind == dkHandheld ? FProtocol->ReadHandheldSerial() : FProtocol->ReadSerialNumber();
    SetSerialNumber(Serial);
    return !Version.empty();
}

void TMainForm::SerialModeExecute(TAction* Own, char Mode)
{
    TDeviceCommandLock Lock(*this);
    if (FProtocol->SendSerialMode(Mode))
        AnalyzerAnswered();
    for (TAction* A : {actnSerialModeBoth, actnSerialModeWaveform, actnSerialModeParameters, actnSerialModeNone})
        A->SetChecked(A == Own);
}

void TMainForm::actnSerialModeBothExecute(TObject* Sender)
{
    SerialModeExecute(actnSerialModeBoth, '3');
}

void TMainForm::actnSerialModeWaveformExecute(TObject* Sender)
{
    SerialModeExecute(actnSerialModeWaveform, '1');
}

void TMainForm::actnSerialModeParametersExecute(TObject* Sender)
{
    SerialModeExecute(actnSerialModeParameters, '2');
}

void TMainForm::actnSerialModeNoneExecute(TObject* Sender)
{
    SerialModeExecute(actnSerialModeNone, '0');
}

void TMainForm::actnAboutExecute(TObject* Sender)
{
    if (dlgAbout)
        dlgAbout->Execute();
}

void TMainForm::actnLockCalDiagExecute(TObject* Sender)
{
    menuCalibration->SetVisible(false);
}
