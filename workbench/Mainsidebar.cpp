// The side bar: showing and hiding it, and the File Controls page, whose
// information and event lines are the file lines' (TFileInfoLines,
// workbench/FileInfoLines.h).
#include "workbench/Main.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/LookOut.h"

void TMainForm::CreateFileControlsPage()
{
    // The record button and the playback controls stand at the top of the
    // page, the events (their buttons above their two lines) at its
    // bottom; the file information takes the room between, so the page
    // fits the side bar of the smallest window.
    FFileLines.Create(*this, *lopFileControls);
}

void TMainForm::actnFileControlsExecute(TObject* Sender)
{
    actnFileControls->SetChecked(!actnFileControls->Checked());
    pnlSideBar->SetVisible(actnFileControls->Checked());
    LookOutBar->SetActivePage(lopFileControls);
    ResizePlots();
}

void TMainForm::actnFileControlsUpdate(TObject* Sender)
{
    // The check mark follows the side bar however it was shown.
    actnFileControls->SetChecked(pnlSideBar->Visible());
}
