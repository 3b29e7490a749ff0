// The error box of an obsolete setting.
#include "chart/ChEngineBase.h"

#include "platform/Dialogs.h"

void ShowMessageUser(const std::string& Text)
{
    MessageDlg(Text.substr(0, 1023), mtError, TMsgDlgButtons{mbOK});
}
