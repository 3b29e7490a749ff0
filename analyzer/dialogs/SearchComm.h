// The "Search Comm Ports" dialog: tries each port at 2,400, 19,200 and
// 38,400 baud until the analyzer answers at 38,400 baud, and leaves the
// port it found open with both streams running. A search that finds
// nothing says so, in one message, and leaves the port as it was before the
// search: that nothing answered, or that something answered whose replies
// could not be read (a line that garbles them).
#pragma once

#include "analyzer/Types.h"
#include "platform/controls/Forms.h"

#include <cstdint>
#include <functional>
#include <vector>

class TButton;
class TLabel;
class TZEBBSerialProtocol;

enum class TCommSearchResult {
    csFound,         // the analyzer answered the connect probe
    csUnreadable,    // no connect reply, but a port answered: acknowledged,
                     // refused or sent frames that could not be read
    csNothingFound,  // nothing answered on any port
};

// The serial devices the machine has, by port number.
using TCommPortLister = std::function<std::vector<int32_t>()>;

class TdlgSearchCommPorts : public TForm {
public:
    // Link: the protocol object whose port is searched (may be null: the
    // search then finds nothing).
    TdlgSearchCommPorts(TComponent* Owner, TZEBBSerialProtocol* Link);

    // Searches the serial devices the machine has, then the named ports,
    // then the port open now (a pseudo-terminal is no device the machine
    // lists), each once; the dialog shows its progress. When the analyzer
    // is not found, the user is told what was heard, once, and the port
    // open before is opened again with its settings (none open before: none
    // is left open).
    TCommSearchResult Search();
    // The search over the given ports, in their order. When the analyzer is
    // not found, the port is left as the last attempt left it, and
    // UnreadablePorts() lists the ports that answered at 38,400 baud without
    // a connect reply that could be read. Such a port (an acknowledgement, a
    // refusal or a garbled frame) is probed up to ProbeTries times.
    static constexpr int ProbeTries = 3;
    // What is said of ports where something answers but no reply can be
    // read (Ports: their names, comma-separated).
    static std::string UnreadableText(const std::string& Ports);
    TCommSearchResult SearchPorts(const std::vector<int32_t>& Ports);
    const std::vector<int32_t>& UnreadablePorts() const { return FUnreadablePorts; }

    // Where Search finds the machine's serial devices (CommPortList when
    // not set).
    void SetPortLister(TCommPortLister Value) { FPortLister = std::move(Value); }
    // Ports the user named that the system does not list (a
    // pseudo-terminal); searched after the listed ones.
    const std::vector<int32_t>& NamedPorts() const { return FNamedPorts; }
    void SetNamedPorts(const std::vector<int32_t>& Value) { FNamedPorts = Value; }
    // How long "Device Found..." stays up.
    int FoundPauseMs() const { return FFoundPauseMs; }
    void SetFoundPauseMs(int Value) { FFoundPauseMs = Value; }

private:
    void ShowChecking(int32_t Port, int Baud);
    // After a search that found nothing: the port as it was before; false
    // when the port open before could not be opened again.
    bool RestorePort(const TPortSettings& Before);

    TZEBBSerialProtocol* FLink;
    TCommPortLister FPortLister;
    std::vector<int32_t> FNamedPorts;
    std::vector<int32_t> FUnreadablePorts;
    int FFoundPauseMs = 5000;

    TLabel* Label1;
    TButton* CancelBtn;
};

extern TdlgSearchCommPorts* dlgSearchCommPorts;
