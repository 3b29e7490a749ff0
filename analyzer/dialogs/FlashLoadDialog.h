// The flash-load dialog: the user picks the firmware's code and text files,
// watches the load (status, progress, NAKs, records, elapsed time) and the
// dialog closes by itself five seconds after the load. A load that failed
// is told in a message box: why, and what the analyzer holds now.
#pragma once

#include "analyzer/Flashloadmonitor.h"
#include "analyzer/Types.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "platform/application/Timer.h"

#include <string>

class TZEBBSerialProtocol;

class TdlgFlashLoad : public TForm, private TFlashLoadMonitor {
public:
    // Link: the protocol object that loads the firmware (may be null: OK
    // then loads nothing).
    TdlgFlashLoad(TComponent* Owner, TZEBBSerialProtocol* Link);
    // What the load came to: flLoaded, flFailed (stopped after the flash
    // was erased), flNoAnswer (nothing but the line's echo answered),
    // flPortGone or flPortGoneBeforeErase (the port went away after or
    // before the erase was sent), or
    // flNothingSent (refused before anything was sent, or the dialog was
    // left without a load). FirmwareLost: an earlier load was stopped after
    // the flash was erased, so a load that loads nothing leaves the
    // analyzer without whole firmware, and says so.
    TFlashLoadResult Execute(bool FirmwareLost = false);

    // The files chosen.
    const std::string& CodeFile() const { return FCodeFile; }
    const std::string& TextFile() const { return FTextFile; }

private:
    TNotebook* Notebook;
    TEdit* eCodeFile;
    TEdit* eTextFile;
    TButton* btnCodeFile;
    TButton* btnTextFile;
    TLabel* Label2;
    TProgressBar* LoadingBar;
    TLabel* lblNacks;
    TLabel* lblLines;
    TLabel* lblSendTime;
    TButton* btnOk;
    TButton* btnCancel;
    TTimer* tmrElapseTime;
    TTimer* tmrDone;
    TOpenDialog* dlgOpenFlash;

    void btnCodeFileClick(TObject* Sender);
    void btnTextFileClick(TObject* Sender);
    void btnOkClick(TObject* Sender);
    void tmrElapseTimeTimer(TObject* Sender);
    void tmrDoneTimer(TObject* Sender);

    // Runs the open dialog; true with Path and Edit filled when a file was chosen.
    bool ChooseFile(std::string& Path, TEdit* Edit);
    void UpdateOkButton();

    // What the load tells, shown on the status page.
    void ShowStatus(const std::string& Status) override;
    void ShowProgress(int Position, int Max) override;
    void ShowCounts(int32_t Naks, int32_t Acked, int32_t Sent) override;
    void LoadFailed(const std::string& Message) override;

    TZEBBSerialProtocol* FLink;
    TFlashLoadResult FResult = flNothingSent;
    bool FFirmwareLost = false;
    // Why the load failed, told once the load has returned.
    std::string FFailure;
    std::string FCodeFile;
    std::string FTextFile;
    TDateTime FStartTime = 0;
};

extern TdlgFlashLoad* dlgFlashLoad;
