/*
 * Decides whether a command the analyzer had to acknowledge went through, and if not, tells the
 * user why in an error box over the main window. The reason is a closed port, a refusal on each
 * send, or no answer at all.
 */
#include "workbench/CommandAnswered.h"

#include "analyzer/Serialfunctions.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/serial/ApdComPort.h"
#include "platform/serial/SerialPorts.h"

#include <string>

bool CommandAnswered(const TAction& Action, bool Acked, const TZEBBSerialProtocol& Protocol, const TApdComPort& Port)
{
    // Either acknowledgement counts as answered, and no box is shown.
    if (Acked || Protocol.Acked())
        return true;
    const std::string What = "\"" + StripHotkey(Action.Caption()) + "\" was not done: ";
    // A closed port is checked first, because no answer or refusal can be judged without one; the
    // box then points to choosing a port.
    if (!Port.Open()) {
        MessageDlg(ApplicationMainForm(),
                   What + "no serial port is open.\nChoose the analyzer's port in Communications > Comm Port, or "
                          "search for it (Communications > Search).",
                   mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    const std::string Name = PortDisplayName(Port.ComNumber());
    // Nacked picks between a refusal on each send and plain silence; both end with the same advice
    // to check power and cable and search.
    const std::string Why = Protocol.Nacked()
                                ? "the analyzer on " + Name + " refused the command each time it was sent (the "
                                  "line garbles what is sent)."
                                : "the analyzer on " + Name + " did not answer.";
    MessageDlg(ApplicationMainForm(),
               What + Why +
                   "\nCheck that the analyzer is switched on and its cable plugged in firmly, then search for it "
                   "(Communications > Search).",
               mtError, TMsgDlgButtons{mbOK});
    return false;
}
