/*
 * Lets the user pick a code file and a text file, runs the flash load through the protocol object
 * and shows its course on the Status page. Execute resets the dialog and shows it modally. OK runs
 * the whole load inside btnOkClick and passes the dialog itself, so the load reports back through
 * ShowStatus, ShowProgress, ShowCounts and LoadFailed while the handler waits. Once the load
 * returns, a result that failed is told in a message box built from FFailure and FFirmwareLost,
 * and tmrDone closes the form five seconds later.
 */
#include "analyzer/dialogs/FlashLoadDialog.h"

#include "analyzer/Serialfunctions.h"
#include "platform/application/Application.h"
#include "platform/controls/Controlbuilder.h"

TdlgFlashLoad* dlgFlashLoad = nullptr;

namespace {

// Read-only, so a path comes only from the open dialog and FCodeFile or FTextFile stays in step
// with the name the edit shows.
TEdit* NewFileEdit(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Top)
{
    auto* Edit = NewControl<TEdit>(Owner, Parent, Name, "", 80, Top, 176, 21);
    Edit->SetReadOnly(true);
    return Edit;
}

TButton* NewButton(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                   int Left, int Top)
{
    return NewControl<TButton>(Owner, Parent, Name, Caption, Left, Top, 75, 25);
}

}  // namespace

TdlgFlashLoad::TdlgFlashLoad(TComponent* Owner, TZEBBSerialProtocol* Link) : TForm(Owner), FLink(Link)
{
    SetName("dlgFlashLoad");
    SetCaption("Load Flash");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(360);
    SetClientHeight(210);

    // Execute and btnOkClick switch pages by caption ("Select Files", "Status"), so a page renamed
    // here must be renamed there too. Clearing first leaves exactly these two pages, at indices 0
    // and 1.
    Notebook = NewControl<TNotebook>(this, this, "Notebook", "", 8, 8, 344, 156);
    Notebook->Pages()->Clear();
    Notebook->Pages()->Add("Select Files");
    Notebook->Pages()->Add("Status");
    TPage* SelectPage = Notebook->Page(0);
    TPage* StatusPage = Notebook->Page(1);

    NewControl<TLabel>(this, SelectPage, "", "Code File:", 8, 20);
    eCodeFile = NewFileEdit(this, SelectPage, "eCodeFile", 16);
    btnCodeFile = NewButton(this, SelectPage, "btnCodeFile", "Browse", 262, 14);
    btnCodeFile->OnClick = [this](TObject* Sender) { btnCodeFileClick(Sender); };
    NewControl<TLabel>(this, SelectPage, "", "Text File:", 8, 56);
    eTextFile = NewFileEdit(this, SelectPage, "eTextFile", 52);
    btnTextFile = NewButton(this, SelectPage, "btnTextFile", "Browse", 262, 50);
    btnTextFile->OnClick = [this](TObject* Sender) { btnTextFileClick(Sender); };

    Label2 = NewControl<TLabel>(this, StatusPage, "Label2", "Loading", 8, 8);
    LoadingBar = NewControl<TProgressBar>(this, StatusPage, "LoadingBar", "", 8, 30, 328, 18);
    NewControl<TLabel>(this, StatusPage, "", "Number of Nack's:", 8, 64);
    lblNacks = NewControl<TLabel>(this, StatusPage, "lblNacks", "0", 150, 64);
    NewControl<TLabel>(this, StatusPage, "", "Number of Lines:", 8, 88);
    lblLines = NewControl<TLabel>(this, StatusPage, "lblLines", "0", 150, 88);
    NewControl<TLabel>(this, StatusPage, "", "Time to Send:", 8, 112);
    lblSendTime = NewControl<TLabel>(this, StatusPage, "lblSendTime", "", 150, 112);

    // OK has no modal result: it starts the load instead of closing the form, and tmrDone closes
    // it later.
    btnOk = NewButton(this, this, "btnOk", "OK", 98, 176);
    btnOk->SetDefault(true);
    btnOk->OnClick = [this](TObject* Sender) { btnOkClick(Sender); };
    btnCancel = NewButton(this, this, "btnCancel", "Cancel", 186, 176);
    btnCancel->SetCancel(true);
    // Cancel closes with mrCancel and leaves FResult at flNothingSent, as Execute set it.
    btnCancel->SetModalResult(mrCancel);

    tmrElapseTime = new TTimer(this);
    tmrElapseTime->SetName("tmrElapseTime");
    tmrElapseTime->SetEnabled(false);
    tmrElapseTime->SetInterval(500);
    tmrElapseTime->OnTimer = [this](TObject* Sender) { tmrElapseTimeTimer(Sender); };
    tmrDone = new TTimer(this);
    tmrDone->SetName("tmrDone");
    tmrDone->SetEnabled(false);
    tmrDone->SetInterval(5000);
    tmrDone->OnTimer = [this](TObject* Sender) { tmrDoneTimer(Sender); };

    dlgOpenFlash = new TOpenDialog(this);
    dlgOpenFlash->SetName("dlgOpenFlash");
    dlgOpenFlash->SetFilter("Hex File|*.hex");
    // Only an existing file can be picked, but it can vanish afterwards, which is why
    // UpdateOkButton and btnOkClick test again.
    dlgOpenFlash->SetOptions(TOpenOptions{ofHideReadOnly, ofEnableSizing, ofPathMustExist, ofFileMustExist});
    dlgOpenFlash->SetInitialDir(ExtractFilePath(Application->ExeName()));

    DoCreate();
}

// Resets every field and control a previous load changed, so one dialog can be shown again and
// again; the buttons are shown again because btnOkClick hides them.
TFlashLoadResult TdlgFlashLoad::Execute(bool FirmwareLost)
{
    FResult = flNothingSent;
    FFirmwareLost = FirmwareLost;
    FFailure.clear();
    Notebook->SetActivePage("Select Files");
    eCodeFile->SetText("");
    eTextFile->SetText("");
    FCodeFile.clear();
    FTextFile.clear();
    btnOk->SetEnabled(false);
    btnOk->Show();
    btnCancel->Show();
    tmrElapseTime->SetEnabled(false);
    tmrDone->SetEnabled(false);
    // Blocks until Cancel or tmrDone ends the modal loop; FResult then holds what btnOkClick set,
    // or flNothingSent.
    ShowModal();
    return FResult;
}

bool TdlgFlashLoad::ChooseFile(std::string& Path, TEdit* Edit)
{
    // On cancel the path and the edit are left as they were, so an earlier choice survives a
    // dismissed browse.
    if (!dlgOpenFlash->Execute())
        return false;
    Path = dlgOpenFlash->FileName();
    Edit->SetText(ExtractFileName(Path));
    return true;
}

void TdlgFlashLoad::UpdateOkButton()
{
    // For example, a code file chosen but no text file keeps OK disabled.
    btnOk->SetEnabled(!FCodeFile.empty() && !FTextFile.empty() && FileExists(FCodeFile) && FileExists(FTextFile));
}

void TdlgFlashLoad::btnCodeFileClick(TObject* Sender)
{
    ChooseFile(FCodeFile, eCodeFile);
    UpdateOkButton();
}

void TdlgFlashLoad::btnTextFileClick(TObject* Sender)
{
    ChooseFile(FTextFile, eTextFile);
    UpdateOkButton();
}

void TdlgFlashLoad::btnOkClick(TObject* Sender)
{
    // Either file may have been removed since it was chosen; OK then does nothing and the
    // selection page stays up.
    if (!FileExists(FCodeFile) || !FileExists(FTextFile))
        return;
    // With both buttons hidden, nothing on the form restarts or cancels the load; tmrDone closes
    // the form afterwards.
    btnOk->Hide();
    btnCancel->Hide();
    Notebook->SetActivePage("Status");
    FStartTime = Now();
    lblNacks->SetCaption("0");
    lblLines->SetCaption("0");
    lblSendTime->SetCaption("");
    tmrElapseTime->SetEnabled(true);
    // Cleared so that only a failure reported during this load is told.
    FFailure.clear();
    // The load runs to its end inside this call. Without a link nothing is loaded, and the box
    // below says nothing was sent.
    FResult = FLink ? FLink->FlashLoad(FTextFile, FCodeFile, this) : flNothingSent;
    tmrElapseTime->SetEnabled(false);
    // The timer's last tick may lie up to half a second back.
    tmrElapseTimeTimer(tmrElapseTime);
    // Why it failed, and what the analyzer holds now.
    const std::string Why = FFailure.empty() ? "" : FFailure + "\n";
    const std::string StillLost = "The analyzer still holds no whole firmware, since the load before this one was "
                                  "stopped after its flash was erased: load the firmware again before the analyzer "
                                  "is used.";
    const std::string Erased = "The analyzer's flash was erased for the load, so it holds no whole firmware now: "
                               "load the firmware again before the analyzer is used.";
    // Each result that loaded nothing says so and adds StillLost when FFirmwareLost is set;
    // flFailed and flPortGone mean the flash was erased and get Erased whatever FFirmwareLost is.
    // For example, flNoAnswer with FFirmwareLost gives "No firmware was loaded. " followed by
    // StillLost. A result matching none of these, such as flLoaded, shows no box.
    if (FResult == flNothingSent)
        MessageDlg(this,
                   Why + (FFirmwareLost ? "Nothing was sent to the analyzer. " + StillLost
                                        : "Nothing was sent to the analyzer: it keeps the firmware it has and goes on "
                                          "as before."),
                   mtError, TMsgDlgButtons{mbOK});
    else if (FResult == flNoAnswer)
        MessageDlg(this, Why + (FFirmwareLost ? "No firmware was loaded. " + StillLost : "No firmware was loaded."),
                   mtError, TMsgDlgButtons{mbOK});
    else if (FResult == flPortGoneBeforeErase)
        MessageDlg(this,
                   Why + (FFirmwareLost ? "No firmware was loaded. " + StillLost
                                        : "No firmware was loaded: the analyzer keeps the firmware it has."),
                   mtError, TMsgDlgButtons{mbOK});
    else if (FResult == flFailed || FResult == flPortGone)
        MessageDlg(this, Why + Erased, mtError, TMsgDlgButtons{mbOK});
    // Started only after the message, so the status page stays up five seconds past it before the
    // form closes.
    tmrDone->SetEnabled(true);
}

void TdlgFlashLoad::tmrElapseTimeTimer(TObject* Sender)
{
    // The TDateTime difference is in days and is formatted as a clock: a load of 90 seconds shows
    // "00:01:30".
    lblSendTime->SetCaption(FormatDateTime("hh:mm:ss", Now() - FStartTime));
}

void TdlgFlashLoad::tmrDoneTimer(TObject* Sender)
{
    // Ends the ShowModal in Execute; the timer is stopped so that it fires only once per load.
    SetModalResult(mrOk);
    tmrDone->SetEnabled(false);
}

void TdlgFlashLoad::ShowStatus(const std::string& Status)
{
    Label2->SetCaption(Status);
}

void TdlgFlashLoad::ShowProgress(int Position, int Max)
{
    // Max comes from the load, so Position 30 with Max 120 fills a quarter of the bar.
    LoadingBar->SetMin(0);
    LoadingBar->SetMax(Max);
    LoadingBar->SetPosition(Position);
}

void TdlgFlashLoad::ShowCounts(int32_t Naks, int32_t Acked, int32_t Sent)
{
    // For example, Naks 2, Acked 118 and Sent 120 show "2" and "118 of 120 acknowledged".
    lblNacks->SetCaption(IntToStr(Naks));
    lblLines->SetCaption(IntToStr(Acked) + " of " + IntToStr(Sent) + " acknowledged");
}

void TdlgFlashLoad::LoadFailed(const std::string& Message)
{
    // The message is only kept here; btnOkClick shows it once FlashLoad returns, ahead of what the
    // analyzer holds now. A later call replaces an earlier message.
    Label2->SetCaption("Flash Load Failed");
    FFailure = Message;
}
