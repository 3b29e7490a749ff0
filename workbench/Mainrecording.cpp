// Recording from the main window: the actions, buttons and timers around
// the window's TRecording (workbench/Recording.h), which writes the file.
// The actions run the dialogs and hand the recording what the user entered.
#include "workbench/Main.h"

#include "analyzer/Serialfunctions.h"
#include "platform/application/Application.h"
#include "platform/core/SysUtils.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/LookOut.h"
#include "platform/controls/StdCtrls.h"
#include "platform/application/Timer.h"
#include "workbench/AnnotateDialog.h"
#include "workbench/RecordDialog.h"
#include "workbench/TimedBreakDialog.h"
#include "workbench/Zrmobilefilerecord.h"

void TMainForm::CreateRecordingComponents()
{
    NewAction(actnAnnotate, "actnAnnotate", "Annotate", &TMainForm::actnAnnotateExecute);
    NewAction(actnMarkTime, "actnMarkTime", "Time", &TMainForm::actnMarkTimeExecute);
    const std::pair<TAction*, void (TMainForm::*)(TObject*)> Handlers[] = {
        {actnSaveFile, &TMainForm::actnSaveFileExecute},
        {actnTimedBreaks, &TMainForm::actnTimedBreaksExecute},
        {actnCloseFile, &TMainForm::actnCloseFileExecute},
    };
    for (const auto& Entry : Handlers) {
        const auto Handler = Entry.second;   // clang 14 cannot capture a structured binding
        Entry.first->OnExecute = [this, Handler](TObject* Sender) { (this->*Handler)(Sender); };
        Entry.first->SetEnabled(true);
    }
    actnCloseFile->SetEnabled(false);

    // The record button heads the side bar's "File Controls" page; the two
    // event buttons sit in its "Events" group above the event lines.
    auto* RecordButtons = NewControl<TPanel>(this, lopFileControls, "pnlRecordButtons");
    RecordButtons->SetAlign(alTop);
    RecordButtons->SetHeight(33);
    RecordButtons->SetBevelOuter(bvNone);
    btnRecord = NewControl<TButton>(this, RecordButtons, "btnRecord", "", 4, 4, 80, 25);
    btnRecord->SetAction(actnSaveFile);
    btnRecord->SetCaption("Record");
    TGroupBox* Events = FFileLines.EventsGroup();
    auto* EventButtons = NewControl<TPanel>(this, Events, "pnlEventButtons");
    EventButtons->SetAlign(alTop);
    EventButtons->SetHeight(31);
    EventButtons->SetBevelOuter(bvNone);
    Events->SetHeight(Events->Height() + EventButtons->Height());
    btnAnnotate = NewControl<TButton>(this, EventButtons, "btnAnnotate", "", 4, 3, 72, 25);
    btnAnnotate->SetAction(actnAnnotate);
    btnMarkTime = NewControl<TButton>(this, EventButtons, "btnMarkTime", "", 80, 3, 72, 25);
    btnMarkTime->SetAction(actnMarkTime);

    tmrRecordReport = new TTimer(this);
    tmrRecordReport->SetName("tmrRecordReport");
    tmrRecordReport->SetEnabled(false);
    tmrRecordReport->SetInterval(20);
    tmrRecordReport->OnTimer = [this](TObject* Sender) { tmrRecordReportTimer(Sender); };

    tmrOfferRecordings = new TTimer(this);
    tmrOfferRecordings->SetName("tmrOfferRecordings");
    tmrOfferRecordings->SetEnabled(false);
    tmrOfferRecordings->SetInterval(20);
    tmrOfferRecordings->OnTimer = [this](TObject*) {
        if (FProtocol->Receiving())
            return;   // next tick
        tmrOfferRecordings->SetEnabled(false);
        FRecording.OfferInterruptedRecordings(FSignalsDir, "");
    };
}

void TMainForm::TellLater()
{
    tmrRecordReport->SetEnabled(true);
}

void TMainForm::tmrRecordReportTimer(TObject* Sender)
{
    if (FProtocol->Receiving())
        return;   // next tick
    tmrRecordReport->SetEnabled(false);
    FRecording.TellReport();
}

// ------------------------------------------------------------ actions

void TMainForm::actnSaveFileExecute(TObject* Sender)
{
    if (FRecording.Active() &&
        MessageDlg("File already recording, close this file?", mtInformation, TMsgDlgButtons{mbOK, mbCancel}) != mrOk)
        return;
    // Run whether or not a file is open (the action is enabled only then).
    actnCloseFileExecute(Sender);

    dlgFileSave->SetFilter("VIDuri Files|*.zrp|All Files|*.*");
    dlgFileSave->SetDefaultExt("zrp");
    dlgFileSave->SetInitialDir(FSignalsDir);
    TOpenOptions Options = dlgFileSave->Options();
    Options << ofOverwritePrompt;
    dlgFileSave->SetOptions(Options);
    if (!dlgFileSave->Execute())
        return;
    const std::string Chosen = dlgFileSave->FileName();
    const std::string FileName = ChangeFileExt(Chosen, ".zrp");
    // The dialog asked about the name chosen; the name written may differ.
    if (FileName != Chosen && FileExists(FileName) &&
        MessageDlg(ExtractFileName(FileName) + " already exists.\nDo you want to replace it?", mtWarning,
                   mbYesNo) != mrYes)
        return;

    // The folder is used for recording: what a killed recording left there
    // is offered back first (under a name other than this one).
    FRecording.OfferInterruptedRecordings(ExtractFilePath(FileName), FileName);
    if (Application->Terminated())
        return;

    std::string Error;
    std::unique_ptr<TRecordFile> File = TRecordFile::Create(FileName, Error);
    if (!File) {
        MessageDlg("The data file \"" + FileName + "\" could not be created.\n" + Error, mtError,
                   TMsgDlgButtons{mbOK});
        return;
    }

    dlgRecord->Execute();   // the recording goes on however it was closed
    if (Application->Terminated()) {
        // The program is ending before anything was recorded: a recording
        // that never started replaces nothing.
        File->Discard();
        return;
    }

    FDataFileName = FileName;
    ShowFileStatus();
    if (FRecording.Start(std::move(File), dlgRecord->TimeText(), dlgRecord->Subject(), dlgRecord->Investigator(),
                         {dlgRecord->Notes(0), dlgRecord->Notes(1), dlgRecord->Notes(2), dlgRecord->Notes(3)}))
        actnCloseFile->SetEnabled(true);
}

void TMainForm::actnAnnotateExecute(TObject* Sender)
{
    if (!FRecording.Active())
        return;
    // Frames that arrive while the note is typed are written as they come
    // (each is acknowledged); the note follows them.
    if (dlgAnnotate->Execute())
        FRecording.Annotate(dlgAnnotate->TimeText(), {dlgAnnotate->Notes(0), dlgAnnotate->Notes(1),
                                                      dlgAnnotate->Notes(2), dlgAnnotate->Notes(3)});
}

void TMainForm::actnMarkTimeExecute(TObject* Sender)
{
    if (!FRecording.Active())
        return;
    const std::string TimeText = FRecording.MarkTime();
    MessageDlg("The time marked was " + TimeText, mtInformation, TMsgDlgButtons{mbOK});
}

void TMainForm::actnTimedBreaksExecute(TObject* Sender)
{
    TDateTime Interval = FRecording.HasTimedBreaks() ? FRecording.TimedInterval() : 0;
    if (dlgTimedBreaks->Execute(Interval)) {
        FRecording.SetTimedInterval(Interval);
        FRecording.CheckTimedBreak(true);
    }
}

void TMainForm::actnCloseFileExecute(TObject* Sender)
{
    // What the port read while the window was busy belongs in the recording
    // (and the live data) before it closes; so also when the window closes
    // or the program is asked to end, which close the file through here.
    if (FProtocol)
        FProtocol->DeliverWaiting();
    FPlayback.Close();
    FShownRecord.reset();
    FDataFileName = "";
    ShowFileStatus();
    FFileLines.ClearEvents();
    FFileLines.ClearFileInfo();
    FRecording.Close();
    actnResetEveryting->Execute();
    actnCloseFile->SetEnabled(false);
    FLeakPage.DataFileClosed();
    GiveOutputBack();
}
