/*
 * Looks for the analyzer over serial ports through the protocol object. Search gathers the ports
 * to try and hands them to SearchPorts; when the analyzer is not found, it reopens the port that
 * was open before and tells the user once. SearchPorts opens each port in turn, probes it at
 * rising baud rates and sorts the outcome into found, unreadable or nothing. SearchPorts fills
 * FUnreadablePorts, which Search reads for its message.
 */
#include "analyzer/dialogs/SearchComm.h"

#include "analyzer/dialogs/SelectComm.h"
#include "analyzer/Serialfunctions.h"
#include "platform/serial/ApdComPort.h"
#include "platform/application/Application.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/Dialogs.h"
#include "platform/serial/SerialPorts.h"
#include "platform/controls/StdCtrls.h"

#include <algorithm>

TdlgSearchCommPorts* dlgSearchCommPorts = nullptr;

TdlgSearchCommPorts::TdlgSearchCommPorts(TComponent* Owner, TZEBBSerialProtocol* Link) : TForm(Owner), FLink(Link)
{
    SetName("dlgSearchCommPorts");
    SetCaption("Search Comm Ports");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(320);
    SetClientHeight(100);

    Label1 = NewControl<TLabel>(this, this, "Label1", "");
    Label1->SetBounds(12, 18, 296, 16);

    CancelBtn = NewControl<TButton>(this, this, "CancelBtn", "Cancel");
    CancelBtn->SetModalResult(mrCancel);
    CancelBtn->SetCancel(true);
    CancelBtn->SetBounds(120, 60, 80, 26);

    DoCreate();
}

void TdlgSearchCommPorts::ShowChecking(int32_t Port, int Baud)
{
    Label1->SetCaption("Checking Comm(" + IntToStr(Port) + ")  Baud(" + IntToStr(Baud) + ")  " +
                       PortDisplayName(Port));
    // Lets the label repaint, and other events run, between the blocking probes.
    Application->ProcessMessages();
}

std::string TdlgSearchCommPorts::UnreadableText(const std::string& Ports)
{
    return "Something answers on " + Ports +
           ", but its replies cannot be read: the line garbles them, or it is no analyzer.\nCheck that the cable "
           "is whole and plugged in firmly at both ends, that the analyzer is on that port, and that no other "
           "program or device uses it; then search again (Communications > Search).";
}

TCommSearchResult TdlgSearchCommPorts::Search()
{
    // Taken before any port is tried, since SearchPorts reopens the link on other ports; with no
    // link the settings are the defaults.
    const TPortSettings Before = FLink ? FLink->GetPortSettings() : TPortSettings{};
    std::vector<int32_t> Ports = FPortLister ? FPortLister() : CommPortList();
    // Skips numbers below 1 and duplicates: listed {1, 3}, named {3, 5} and 0 open before give {1,
    // 3, 5}.
    auto Add = [&Ports](int32_t N) {
        if (N > 0 && std::find(Ports.begin(), Ports.end(), N) == Ports.end())
            Ports.push_back(N);
    };
    for (int32_t N : FNamedPorts)
        Add(N);
    Add(Before.ComNumber);
    const TCommSearchResult Result = SearchPorts(Ports);
    // When found, the port stays open as SearchPorts left it and no message is shown.
    if (Result == TCommSearchResult::csFound)
        return Result;

    // A search must not leave a working connection broken, nor a port open
    // on a device that did not answer (it would become the user's port).
    const bool Reopened = RestorePort(Before);
    auto Names = [](const std::vector<int32_t>& List) {
        std::string Text;
        for (int32_t N : List)
            Text += (Text.empty() ? "" : ", ") + PortDisplayName(N);
        return Text;
    };
    std::string Text;
    if (Result == TCommSearchResult::csUnreadable)
        Text = UnreadableText(Names(FUnreadablePorts));
    else if (Ports.empty())
        Text = "No serial port was found to search.";
    else
        Text = "No analyzer answered on the ports searched (" + Names(Ports) + ").";
    // ComNumber 0 means no port was open before, so there is nothing to report about it.
    if (Before.ComNumber != 0)
        Text += "\n" + PortDisplayName(Before.ComNumber) +
                (Reopened ? " is in use again." : " could not be opened again.");
    // The search's own window is gone by now: the box stands centred over
    // the main window, whatever its size and place.
    MessageDlg(ApplicationMainForm(), Text, mtInformation, TMsgDlgButtons{mbOK});
    return Result;
}

TCommSearchResult TdlgSearchCommPorts::SearchPorts(const std::vector<int32_t>& Ports)
{
    Show();
    FUnreadablePorts.clear();
    TZEBBSerialProtocol* Link = FLink;
    TCommSearchResult Result = TCommSearchResult::csNothingFound;
    // A null link stops at once with csNothingFound. Once csUnreadable is set, it stays unless a
    // later port is found.
    for (int32_t N : Ports) {
        if (!Link)
            break;
        ShowChecking(N, 2400);
        // A port that cannot be opened is skipped and does not count as heard.
        if (Link->OpenPortAt(N, 2400) != opOpened)
            continue;
        // A probe answered at 2,400 baud skips the one at 19,200; either way, only the probe at
        // 38,400 below is judged.
        if (!Link->ProbeConnection()) {
            Link->SetBaudIfOpen(19200);
            ShowChecking(N, 19200);
            Link->ProbeConnection();
        }
        ShowChecking(N, 38400);
        Link->SetBaudIfOpen(38400);
        // A line that answers, but garbles the connect reply, is asked again.
        // One that only returns what it hears answers too, but no analyzer
        // is there.
        const int32_t RefusedBefore = Link->RefusedFrames();
        const int32_t EchoedBefore = Link->EchoedFrames();
        auto Heard = [&] {
            return Link->Acked() || Link->Nacked() || Link->RefusedFrames() > RefusedBefore ||
                   Link->EchoedFrames() > EchoedBefore;
        };
        bool Answered = Link->ProbeConnection();
        bool Spoke = Heard();
        // With ProbeTries 3 there is one probe plus at most two more, and only while something
        // keeps being heard; a silent port is probed once.
        for (int Try = 1; Try < ProbeTries && !Answered && Heard(); ++Try) {
            Answered = Link->ProbeConnection();
            Spoke = Spoke || Heard();
        }
        if (!Answered) {
            // Heard is asked again after the last probe, which may itself have drawn the first
            // answer.
            if (Spoke || Heard()) {
                FUnreadablePorts.push_back(N);
                Result = TCommSearchResult::csUnreadable;
            }
            continue;
        }
        // Sent only once the analyzer has answered, before the pause.
        Link->SendSerialMode('3');
        Label1->SetCaption("Device Found...");
        Link->Delay(FFoundPauseMs);
        Result = TCommSearchResult::csFound;
        break;
    }
    // Reached on every path, so the dialog is hidden after each search.
    Hide();
    return Result;
}

// With a port open before, it reopens that port with all its settings and reports whether that
// worked. Without one, it closes whatever port the search left open, flushing both buffers first
// and turning AutoOpen off. It then returns true, since nothing needed reopening.
bool TdlgSearchCommPorts::RestorePort(const TPortSettings& Before)
{
    if (!FLink)
        return false;
    if (Before.ComNumber != 0)
        return FLink->OpenPort(Before) == opOpened;
    TApdComPort* Port = FLink->ComPort();
    if (Port && Port->Open()) {
        Port->FlushInBuffer();
        Port->FlushOutBuffer();
        Port->SetOpen(false);
        Port->SetAutoOpen(false);
    }
    return true;
}
