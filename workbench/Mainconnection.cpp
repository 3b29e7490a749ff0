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
    TStatusPanels* Panels = StatusBar->Panels();
    TStatusPanel* Panel = Panels->Items(0);
    TStatusPanel* Lost = Panels->Items(4);
    Panel->SetText(Text);
    // Said whole: the panel grows for a text wider than it is.
    int Width = FileStatusWidth;
    int LostWidth = DataLostStatusWidth;
    if (TCanvas* C = StatusBar->Canvas()) {
        C->SetFont(StatusBar->Font());
        Width = std::max(Width, C->TextWidth(Text) + StatusPanelPadding);
        // Data lost is said whole where the window shows it: in a window
        // too narrow for every panel, panel 0 gives way to the last panel,
        // which is as wide as its text; a path in panel 0 then loses its
        // middle.
        if (!Lost->Text().empty()) {
            LostWidth = C->TextWidth(Lost->Text()) + StatusPanelPadding;
            int Between = 0;
            for (int i = 1; i < 4; ++i)
                Between += Panels->Items(i)->Width();
            Width = std::max(0, std::min(Width, StatusBar->ClientWidth() - Between - LostWidth));
        }
    }
    Panel->SetWidth(Width);
    Lost->SetWidth(LostWidth);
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
