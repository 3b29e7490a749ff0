/*
 * Lists the handheld's directory in a check list and downloads the ticked records. The protocol
 * fills the slots of FFileInfos through SetFileInfo and rebuilds the lines through UpdateFileList.
 * FLineEntries maps each line back to its slot, because invalid slots get no line. A download
 * holds the main window's device-command lock, passes each ticked record through DownloadFile into
 * one reused buffer, writes it with SaveImage and ends with one summary message. The protocol's
 * link to the dialog and the global dlgFileDownload are dropped when the dialog is destroyed.
 */
#include "workbench/FileDownload.h"

#include "analyzer/Serialfunctions.h"
#include "analyzer/Zrmobfileinfo.h"
#include "platform/application/Application.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/Dialogs.h"
#include "platform/core/ScopeGuard.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "workbench/Main.h"
#include "workbench/Zrmobilefilerecord.h"

#include <algorithm>
#include <optional>

TdlgFileDownload* dlgFileDownload = nullptr;

namespace {

// Room the protocol fills while a file downloads: the image and more.
constexpr size_t DownloadBufferSize = 20000;

// Passes the protocol's progress positions straight to the dialog's bar. It holds the bar without
// owning it, and the dialog's FProgressLink owns this object.
class TProgressLink : public TProtocolProgressBar {
public:
    explicit TProgressLink(TProgressBar* Bar) : FBar(Bar) {}
    void SetPosition(int Position) override { FBar->SetPosition(Position); }

private:
    TProgressBar* FBar;
};

}  // namespace

std::string HandheldFileName(const TZRMobFileInfo& Entry)
{
    // Entry 5 named "a/b.dat" gives "a_b.zrm", and an empty name gives "handheld-5.zrm". Turning
    // '/' into '_' keeps the name from being read as a path into another folder.
    std::string Name = Entry.Name;
    std::replace(Name.begin(), Name.end(), '/', '_');
    if (Name.empty() || Name == "." || Name == "..")
        Name = "handheld-" + IntToStr(Entry.Index);
    return ChangeFileExt(Name, ".zrm");
}

TdlgFileDownload::TdlgFileDownload(TComponent* Owner, TZEBBSerialProtocol* Protocol)
    : TForm(Owner), FProtocol(Protocol)
{
    SetName("dlgFileDownload");
    SetCaption("File Download");
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    // Over the main window, clear of its menu bar.
    SetPosition(poMainFormCenter);
    SetClientWidth(330);
    SetClientHeight(310);

    FileList = NewControl<TCheckListBox>(this, this, "FileList", "", 8, 8, 314, 200);
    lblStatus = NewControl<TLabel>(this, this, "lblStatus", "", 8, 214, 314, 30);
    lblStatus->SetAutoSize(false);
    lblStatus->SetWordWrap(true);
    ProgressBar = NewControl<TProgressBar>(this, this, "ProgressBar", "", 8, 248, 314, 16);
    ProgressBar->SetMin(0);
    ProgressBar->SetMax(100);
    ProgressBar->SetVisible(false);
    btnDownload = NewControl<TButton>(this, this, "btnDownload", "Download", 8, 272, 100, 27);
    btnClose = NewControl<TButton>(this, this, "btnClose", "Close", 222, 272, 100, 27);
    btnDownload->OnClick = [this](TObject* Sender) { btnDownloadClick(Sender); };
    btnClose->OnClick = [this](TObject* Sender) { btnCloseClick(Sender); };

    SelectDirectory = new TBrowseForFolderDialog(this);
    SelectDirectory->SetName("SelectDirectory");
    SelectDirectory->SetTitle("Download Files To");
    SelectDirectory->SetStatusText("Choose the folder for the handheld files");

    // Made before any download can start, since btnDownloadClick passes it to every DownloadFile
    // call. The first folder offered is the program's folder, taken from the main window when
    // there is one.
    FProgressLink = std::make_unique<TProgressLink>(ProgressBar);
    FDirectory = MainForm ? MainForm->ProgramDir() : ExtractFilePath(Application->ExeName());
    for (TZRMobFileInfo& Info : FFileInfos)
        ClearFileIndexEntry(Info);
    // Registers this dialog as the protocol's file-download link, the path by which directory
    // entries and list rebuilds arrive.
    if (FProtocol)
        FProtocol->SetFileDownloadDialog(this);

    DoCreate();
}

// The link is dropped only while the global ZebbSer is still this protocol. The global
// dlgFileDownload is cleared only if it points at this dialog.
TdlgFileDownload::~TdlgFileDownload()
{
    // The protocol object may be gone already (the main window owns it).
    if (FProtocol && ZebbSer == FProtocol)
        FProtocol->SetFileDownloadDialog(nullptr);
    if (dlgFileDownload == this)
        dlgFileDownload = nullptr;
}

void TdlgFileDownload::Execute()
{
    // The old lines, the line map and every slot are cleared before the handheld is asked, so
    // entries from an earlier answer cannot mix with the new one.
    FileList->Clear();
    FLineEntries.clear();
    for (TZRMobFileInfo& Info : FFileInfos)
        ClearFileIndexEntry(Info);
    // An empty list says why it is empty.
    if (!FProtocol || FProtocol->PortGone()) {
        lblStatus->SetCaption("No serial port is open, so no handheld was asked for its records - choose the "
                              "handheld's port with Communications > Comm Port.");
    } else {
        lblStatus->SetCaption("Asking the handheld for its records...");
        FProtocol->RequestFileList();
        // Acked is read as soon as the request returns, so a silent handheld leaves the empty list
        // with its reason instead of the "Asking" text.
        if (!FProtocol->Acked())
            lblStatus->SetCaption("No handheld answers on the serial port, so no record can be listed - find "
                                  "it with Communications > Search.");
    }
    Show();
}

TZRMobFileInfo TdlgFileDownload::FileInfo(int Index) const
{
    // An index outside the directory yields a default entry, and a write to one is dropped, so the
    // protocol never reaches past FFileInfos.
    if (Index < 0 || Index >= HandheldDirectorySize)
        return TZRMobFileInfo{};
    return FFileInfos[Index];
}

void TdlgFileDownload::SetFileInfo(int Index, const TZRMobFileInfo& Info)
{
    if (Index >= 0 && Index < HandheldDirectorySize)
        FFileInfos[Index] = Info;
}

void TdlgFileDownload::UpdateFileList()
{
    FileList->Clear();
    FLineEntries.clear();
    for (int i = 0; i < HandheldDirectorySize; ++i) {
        const TZRMobFileInfo& Info = FFileInfos[i];
        if (!Info.Valid)
            continue;
        FileList->Items()->Add("(" + IntToStr(Info.Index) + ")  " + Info.Name + "  " +
                               FormatDateTime("dd/mmm/yyyy hh:nn a/p", Info.DateTime));
        FLineEntries.push_back(i);
    }
    lblStatus->SetCaption(FLineEntries.empty() ? "The handheld holds no records." : "");
}

void TdlgFileDownload::btnCloseClick(TObject* Sender)
{
    Hide();
}

void TdlgFileDownload::btnDownloadClick(TObject* Sender)
{
    // The download pumps messages while it waits, so a second click can arrive during one.
    // FDownloading makes that click do nothing.
    if (FDownloading)
        return;
    // A device command still waiting for its acknowledgement would take the
    // download's replies for its own: the download waits until it is done.
    if (MainForm && MainForm->DeviceCommandRunning())
        return;
    SelectDirectory->SetDirectory(FDirectory);

    // Nothing else may talk to the handheld while its files come in.
    std::optional<TDeviceCommandLock> Lock;
    // The lock is declared before the rollback and the scope guard, so they are undone in reverse
    // on any return. The controls come back first, then FDownloading is reset, and the lock is
    // released last.
    if (MainForm)
        Lock.emplace(MainForm->DeviceCommandGate());
    TValueRollback<bool> Running(FDownloading, true);
    btnDownload->SetEnabled(false);
    FileList->SetEnabled(false);
    ProgressBar->SetPosition(0);
    ProgressBar->SetVisible(true);
    TScopeExit Ready([this] {
        ProgressBar->SetVisible(false);
        btnDownload->SetEnabled(true);
        FileList->SetEnabled(true);
    });

    // Ticks are turned into slot numbers before the folder browser opens. With nothing ticked, no
    // protocol or a cancelled browser, the guard still restores the controls.
    std::vector<int> Checked;
    for (int Line = 0; Line < FileList->Count(); ++Line)
        if (FileList->Checked(Line))
            Checked.push_back(FLineEntries[static_cast<size_t>(Line)]);
    if (Checked.empty() || !FProtocol || !SelectDirectory->Execute())
        return;
    const std::string Folder = SelectDirectory->Directory();

    // One buffer serves every record: DownloadFile fills it and SaveImage writes from it.
    std::vector<uint8_t> Buffer(DownloadBufferSize);
    int Kept = 0;
    std::vector<int> Saved, Failed;
    bool PortGone = false;
    for (int Entry : Checked) {
        const TZRMobFileInfo Info = FFileInfos[Entry];
        // Once the port is gone, the remaining ticked records are not tried. They count as failed
        // and are named in the summary instead of each raising an error box.
        if (PortGone) {
            Failed.push_back(Entry);
            continue;
        }
        if (!FProtocol->DownloadFile(static_cast<uint8_t>(Info.Index), Buffer.data(), Buffer.size(),
                                     FProgressLink.get())) {
            // Without the analyzer nothing more can come: the rest is told
            // once, at the end.
            PortGone = FProtocol->PortGone();
            if (!PortGone)
                MessageDlg(this, "ERROR: Could Not Download File", mtError, TMsgDlgButtons{mbOK});
            Failed.push_back(Entry);
            continue;
        }
        switch (SaveImage(Buffer, Info, Folder)) {
        case siSaved:
            Saved.push_back(Entry);
            break;
        case siSkipped:
            ++Kept;
            break;
        case siFailed:
            Failed.push_back(Entry);
            break;
        }
    }
    // A saved record is done: only what is still to come stays ticked.
    for (size_t Line = 0; Line < FLineEntries.size(); ++Line)
        if (std::find(Saved.begin(), Saved.end(), FLineEntries[Line]) != Saved.end())
            FileList->SetChecked(static_cast<int>(Line), false);
    // Kept and failed lines stay ticked, so a second click tries them again. The summary carries a
    // warning icon whenever any record failed.
    MessageDlg(this, DownloadSummary(Saved, Kept, Failed, Folder, PortGone),
               Failed.empty() ? mtInformation : mtWarning, TMsgDlgButtons{mbOK});
}

std::string TdlgFileDownload::DownloadSummary(const std::vector<int>& Saved, int Kept,
                                              const std::vector<int>& Failed, const std::string& Folder,
                                              bool PortGone) const
{
    // Two saved, one kept, none failed and the port still there gives "The download has ended: 2
    // files were saved in "D"." followed by "1 file already there was kept as it was."
    auto Files = [](size_t N) { return IntToStr(static_cast<int>(N)) + (N == 1 ? " file" : " files"); };
    auto Was = [](size_t N) { return N == 1 ? " was" : " were"; };
    // Which ones: the files saved by name, the records not saved as the
    // list shows them.
    auto Names = [this](const std::vector<int>& Entries, bool AsFiles) {
        // Saved records are named by the file written and failed ones as "(index) name", like the
        // list lines. Names appear only when the port went away, because otherwise each failure
        // already had its own message.
        std::string List;
        for (int Entry : Entries) {
            const TZRMobFileInfo& Info = FFileInfos[Entry];
            List += (List.empty() ? "" : ", ") +
                    (AsFiles ? HandheldFileName(Info) : "(" + IntToStr(Info.Index) + ") " + Info.Name);
        }
        return List;
    };
    std::string Text = PortGone ? "The analyzer went away during the download, so it was stopped: "
                                : "The download has ended: ";
    Text += Files(Saved.size()) + Was(Saved.size()) + " saved in \"" + Folder + "\"" +
            (PortGone && !Saved.empty() ? " (" + Names(Saved, true) + ")." : ".");
    if (Kept > 0)
        Text += "\n" + Files(static_cast<size_t>(Kept)) + " already there" + Was(static_cast<size_t>(Kept)) +
                " kept as " + (Kept == 1 ? "it was." : "they were.");
    if (!Failed.empty())
        Text += "\n" + Files(Failed.size()) + Was(Failed.size()) + " not saved" +
                (PortGone ? ": " + Names(Failed, false) + "." : " (said above).");
    return Text;
}

TSaveImageResult TdlgFileDownload::SaveImage(const std::vector<uint8_t>& Image, const TZRMobFileInfo& Entry,
                                             const std::string& Folder)
{
    const std::string Name = HandheldFileName(Entry);
    const std::string Path = IncludeTrailingPathDelimiter(Folder) + Name;
    // A No to the overwrite question returns siSkipped and leaves the file untouched. A write
    // error is shown here and returns siFailed, so the caller only counts.
    if (FileExists(Path) &&
        MessageDlg(this, "File already exists.  '" + Name + "' Overwrite?", mtConfirmation, mbYesNo) != mrYes)
        return siSkipped;
    std::string Error;
    if (!WriteFileAtomic(Path, ZrmFileText(Image), Error)) {
        MessageDlg(this, "The handheld file '" + Path + "' could not be written: " + Error + ".", mtError,
                   TMsgDlgButtons{mbOK});
        return siFailed;
    }
    // A record without a valid date keeps the time it was written.
    if (Entry.DateTime != 0)
        FileSetDate(Path, Entry.DateTime);
    return siSaved;
}
