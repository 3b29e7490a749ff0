// Opening and closing a data file to play (the playback itself is
// TPlayback, workbench/Playback.h), and the text export of a data file into
// a signal or parameter table.
#include "workbench/Main.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/LookOut.h"
#include "platform/core/ScopeGuard.h"
#include "workbench/DataFileExport.h"
#include "workbench/Zrmobilefilerecord.h"

#include <algorithm>

namespace {

constexpr const char* DataFileFilter = "VIDuri Files|*.zrp; *.zrm|All Files|*.*";

}  // namespace

void TMainForm::CreatePlaybackComponents()
{
    const std::pair<TAction*, void (TMainForm::*)(TObject*)> Handlers[] = {
        {actnOpenFile, &TMainForm::actnOpenFileExecute},
        {actnExtractSignalFile, &TMainForm::actnExtractSignalFileExecute},
        {actnExtractParameterFile, &TMainForm::actnExtractParameterFileExecute},
    };
    for (const auto& Entry : Handlers) {
        const auto Handler = Entry.second;
        Entry.first->OnExecute = [this, Handler](TObject* Sender) { (this->*Handler)(Sender); };
        Entry.first->SetEnabled(true);
    }
    FPlayback.Create(*this, *ActionList, ToolImages, *lopFileControls);
}

// ------------------------------------------------------------ open, close

void TMainForm::actnOpenFileExecute(TObject* Sender)
{
    // A running recording ends only when the user says so, and only once a
    // file to open has been chosen: a cancelled open leaves it recording.
    if (FRecording.Active() && MessageDlg("A recording is running into \"" + FDataFileName +
                                      "\".\nOpening a file ends it (what was recorded is kept). Open a file?",
                                  mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) != mrOk)
        return;
    dlgFileOpen->SetFilter(DataFileFilter);
    dlgFileOpen->SetInitialDir(FSignalsDir);
    TOpenOptions Options = dlgFileOpen->Options();
    Options << ofFileMustExist << ofPathMustExist;
    dlgFileOpen->SetOptions(Options);
    if (!dlgFileOpen->Execute())
        return;
    const std::string FileName = dlgFileOpen->FileName();
    // The file feeds no leak test: a running one ends on the live data.
    FLeakPage.EndRunningTest();
    // Run whether or not a file is open (the action is enabled only then):
    // the live displays are reset before a file is shown.
    actnCloseFileExecute(Sender);
    // The file is drawn where the user sees it, not behind the leak plot.
    FLeakPage.DataFileOpened();
    // Live frames must not mix with the replay, nor those that came while
    // the dialog was open.
    if (FConnection.Connected()) {
        FOutputBeforeFile = Conn().actnSerialModeNone;
        for (TAction* A : {Conn().actnSerialModeBoth, Conn().actnSerialModeWaveform, Conn().actnSerialModeParameters})
            if (A->Checked())
                FOutputBeforeFile = A;
        FConnection.SwitchSerialMode(Conn().actnSerialModeNone);
        actnResetEveryting->Execute();
    }
    FFileLines.ClearEvents();
    FFileLines.ClearFileInfo();
    FDataFileName = FileName;
    ShowFileStatus();

    if (IsHandheldFileName(FileName)) {
        if (!ImportHandheldFile(FileName)) {
            OpenRefused();
            return;
        }
    } else {
        if (!FPlayback.Open(FileName)) {
            OpenRefused();
            return;
        }
        ShowSideBarPage(lopFileControls);
    }
    actnCloseFile->SetEnabled(true);
}

void TMainForm::OpenRefused()
{
    // Nothing is open: the status bar names no file, Close File has nothing
    // to close, and the analyzer's stream is shown again.
    FDataFileName.clear();
    ShowFileStatus();
    FLeakPage.DataFileClosed();
    GiveOutputBack();
}

void TMainForm::GiveOutputBack()
{
    TAction* Mode = FOutputBeforeFile;
    FOutputBeforeFile = nullptr;
    if (Mode && Mode != Conn().actnSerialModeNone && FConnection.Connected())
        FConnection.SwitchSerialMode(Mode);
}

// ------------------------------------------------------------ export

void TMainForm::ExtractFile(int Kind, const std::string& Done)
{
    dlgFileOpen->SetFilter(DataFileFilter);
    dlgFileOpen->SetInitialDir(FSignalsDir);
    if (!dlgFileOpen->Execute())
        return;
    // A long export lets messages through: the window takes no command
    // until it is over.
    bool Exported = false;
    std::string LeftOut;
    {
        const bool WasEnabled = Enabled();
        SetEnabled(false);
        TScopeExit Restore([this, WasEnabled] { SetEnabled(WasEnabled); });
        Exported = ExportDataFile(dlgFileOpen->FileName(), Kind, &LeftOut);
    }
    // Said with where the table went: beside the data file, under a name of
    // its own; and what of the file it leaves out, as File > Open says it.
    if (Exported)
        MessageDlg(this, Done + " to \"" + ExportFileName(dlgFileOpen->FileName(), Kind) + "\"." +
                             (LeftOut.empty() ? "" : "\n" + LeftOut),
                   LeftOut.empty() ? mtInformation : mtWarning, TMsgDlgButtons{mbOK});
}

void TMainForm::actnExtractSignalFileExecute(TObject* Sender)
{
    ExtractFile(ekSignals, "Signal File Extracted");
}

void TMainForm::actnExtractParameterFileExecute(TObject* Sender)
{
    ExtractFile(ekParameters, "Parameter File Extracted");
}
