// The error box of an obsolete setting.
#include "chart/engine/ChEngineBase.h"

#include "platform/controls/Dialogs.h"

void ShowMessageUser(const std::string& Text)
{
    MessageDlg(Text.substr(0, 1023), mtError, TMsgDlgButtons{mbOK});
}
