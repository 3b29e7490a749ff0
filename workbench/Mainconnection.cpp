// The window's side of the connection (workbench/Connection.h): status
// panel 0 and the commands that wait for the analyzer follow it; and the
// About box.
#include "workbench/Main.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "workbench/About.h"

#include <algorithm>

TOpenPortResult TMainForm::OpenCommPort(TPortSettings Settings)
{
    return FConnection.OpenCommPort(Settings);
}

void TMainForm::ConnectionChanged()
{
    for (TAction* A : FAnalyzerCommands)
        ApplyActionState(A);
    ShowFileStatus();
}

void TMainForm::ShowFileStatus()
{
    const std::string Text = FConnection.StatusText(FDataFileName, FRecording.Active());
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

void TMainForm::actnAboutExecute(TObject* Sender)
{
    if (dlgAbout)
        dlgAbout->Execute();
}

void TMainForm::actnLockCalDiagExecute(TObject* Sender)
{
    menuCalibration->SetVisible(false);
}
