/*
 * Runs several reports one after another into a single printer document and lets it be printed,
 * previewed or exported. A hidden window relays print and preview-close requests to the composite,
 * which owns that window and the printer of the current run. Print, Preview and ExportToFilter set
 * the stored printer aside, build a fresh one, and put the stored one back when they return.
 * CollectReports asks OnAddReports for the reports, and RunReports gives each one the shared
 * printer plus the page, column and height where the previous one stopped. FRunning blocks a
 * second run while one is in progress.
 */
#include "report/RpCompo.h"

#include "platform/application/Application.h"
#include "platform/core/ScopeGuard.h"
#include "report/RpPrintSetup.h"

#include <utility>

// ------------------------------------------------------------ message window

TRpCompositeWinControl::TRpCompositeWinControl(TRpCompositeReport* AComposite)
    : TWinControl(nullptr), FComposite(AComposite)
{
    SetVisible(false);
}

// If the window is destroyed first, the composite's pointer to it is cleared, so the composite
// neither deletes it nor sends to it again.
TRpCompositeWinControl::~TRpCompositeWinControl()
{
    if (FComposite)
        FComposite->FMessageWindow = nullptr;
}

void TRpCompositeWinControl::WndProc(TMessage& Message)
{
    // Once the composite has gone, its back-pointer is null and every message is ignored.
    if (!FComposite)
        return;
    if (Message.Msg == CM_RPPRINT)
        FComposite->CMPrint();
    else if (Message.Msg == CM_RPPREVIEWCLOSE)
        FComposite->CMPreviewClose();
}

// ------------------------------------------------------------ the composite

TRpCompositeReport::TRpCompositeReport(TComponent* AOwner)
    : TComponent(AOwner), FPrinterSettings(std::make_unique<TRpCompositePrinterSettings>()),
      FMessageWindow(new TRpCompositeWinControl(this))
{
}

TRpCompositeReport::~TRpCompositeReport()
{
    // The printer goes first because it may use the message window as its master.
    FCompositePrinter.reset();
    if (FMessageWindow) {
        // Clearing the back-pointer stops the window's destructor from writing into this composite
        // while it is being destroyed.
        FMessageWindow->FComposite = nullptr;
        delete FMessageWindow;
    }
    // The temporary report goes last, after the printer that MakeRunPrinter built on it.
    FTempReport.reset();
}

void TRpCompositeReport::CMPrint()
{
    Print();
}

void TRpCompositeReport::CMPreviewClose()
{
    // During a run, closing the preview cancels the current report; RunReports then sees the
    // cancel, stops and drops the printer.
    if (FRunning) {
        if (FCurrentReport)
            FCurrentReport->Cancel();
        return;
    }
    if (FCompositePrinter && FCompositePrinter->ShowingPreview())
        FCompositePrinter->SetShowingPreview(false);
    // Freeing the printer also ends the waiting loop in Preview, which stops as soon as there is
    // no printer.
    FCompositePrinter.reset();
}

void TRpCompositeReport::SetPrinterValues()
{
    TRpPrinter* P = FCompositePrinter.get();
    const TRpCompositePrinterSettings& S = *FPrinterSettings;
    P->SetPrinterIndex(S.PrinterIndex());
    P->SetPaperSize(S.PaperSize());
    P->SetOrientation(S.Orientation());
    P->SetCopies(S.Copies());
    P->SetBin(S.OutputBin());
    P->SetFirstPage(S.FirstPage());
    P->SetLastPage(S.LastPage());
    P->SetTitle(S.Title());
    P->SetPrintMetafile(S.PrintMetaFile());
    P->SetUseCustomBinCode(S.UseCustomBinCode());
    P->SetCustomBinCode(S.CustomBinCode());
    P->SetUseCustomPaperCode(S.UseCustomPaperCode());
    P->SetCustomPaperCode(S.CustomPaperCode());
    P->SetExtendedDuplex(S.ExtendedDuplex());
    P->SetPrintQuality(S.PrintQuality());
    P->SetCollate(S.Collate());
    P->SetColorOption(S.ColorOption());
}

void TRpCompositeReport::PrinterSetup()
{
    TPrinter* Shared = ::Printer();
    Shared->ResetDeviceMode();
    TRpPrintSetup Setup;
    OfferRunPages(Setup, FCompositePrinter.get(), false);
    Setup.Copies = FPrinterSettings->Copies();
    // On cancel nothing is stored, and Tag 1 tells the caller the dialog was dismissed.
    if (!ExecutePrintSetupDialog(Setup)) {
        SetTag(1);
        return;
    }
    FPrinterSettings->SetCopies(Setup.Copies);
    FPrinterSettings->SetPrinterIndex(Shared->PrinterIndex());
    CompositePrinterIndex = Shared->PrinterIndex();
    TakeChosenPages(Setup, *FPrinterSettings);
    // The next run lays its reports out on the paper the dialog showed, as
    // a report of its own does; the first report's page is the document's.
    if (FReports.empty())
        CollectReports();
    // Every collected report takes the orientation and paper chosen in the dialog, so its pages
    // are laid out on that paper in the next run.
    for (TCustomRpReport* Report : FReports) {
        Report->Page()->SetOrientation(Shared->Orientation());
        TakeChosenPaper(*Shared, *Report->Page());
    }
    FPrinterSettings->SetOrientation(Shared->Orientation());
    // The document's paper size is read from the first report after the dialog's paper was
    // applied; with no reports the stored size is kept.
    if (!FReports.empty())
        FPrinterSettings->SetPaperSize(FReports.front()->Page()->PaperSize());
    SetTag(0);
}

void TRpCompositeReport::Finished(TObject* Sender)
{
    if (const TNotifyEvent Handler = OnFinished)
        Handler(Sender);
}

void TRpCompositeReport::CollectReports()
{
    // The list is rebuilt on every run: emptied here, then refilled through AddReport by
    // OnAddReports; with no handler it stays empty and the callers stop.
    FReports.clear();
    if (FMessageWindow)
        if (auto* Parent = dynamic_cast<TWinControl*>(Owner()))
            FMessageWindow->SetParent(Parent);
    if (FCompositePrinter)
        FCompositePrinter->SetPrinterIndex(FPrinterSettings->PrinterIndex());
    if (const TNotifyEvent Handler = OnAddReports)
        Handler(this);
}

void TRpCompositeReport::CreateComposite()
{
    if (FRunning || !FCompositePrinter)
        return;
    CollectReports();
    if (!FReports.empty()) {
        TRpPrinter* P = FCompositePrinter.get();
        SetPrinterValues();
        P->BeginDoc();
        // BeginDoc opens the document here; RunReports either ends it or drops the printer on
        // cancel.
        RunReports(P, nullptr);
    }
    Finished(this);
}

void TRpCompositeReport::Prepare()
{
    FCompositePrinter = std::make_unique<TRpPrinter>(this);
    // The metafile destination keeps the recorded pages in the printer, and the message window as
    // master routes print and preview-close requests back here. Any earlier composite printer is
    // replaced.
    FCompositePrinter->SetDestination(rpdMetafile);
    FCompositePrinter->SetMaster(FMessageWindow);
    CreateComposite();
}

bool TRpCompositeReport::MakeRunPrinter(TRpPrinterDestination Destination)
{
    // With no reports this returns false and leaves the composite printer empty, since both
    // callers have already moved the stored one out.
    CollectReports();
    if (FReports.empty())
        return false;
    TCustomRpReport* First = FReports.front();
    FTempReport = std::make_unique<TRpReport>(nullptr);
    FTempReport->Page()->SetOrientation(First->Page()->Orientation());
    FTempReport->Page()->SetPaperSize(First->Page()->PaperSize());
    FTempReport->SetPreviewWidth(First->PreviewWidth());
    FTempReport->SetPreviewHeight(First->PreviewHeight());
    FTempReport->SetPrevShowThumbs(First->PrevShowThumbs());
    FTempReport->SetPrevShowSearch(First->PrevShowSearch());
    FTempReport->SetPrevInitialZoom(First->PrevInitialZoom());
    FTempReport->SetPrevFormStyle(First->PrevFormStyle());
    FTempReport->SetPreviewInitialState(First->PreviewInitialState());
    FTempReport->SetReportTitle(FReportTitle);
    FCompositePrinter = std::make_unique<TRpPrinter>(FTempReport.get());
    FCompositePrinter->SetOrientation(First->Page()->Orientation());
    FPrinterSettings->SetOrientation(First->Page()->Orientation());
    FPrinterSettings->SetPaperSize(First->Page()->PaperSize());
    FCompositePrinter->SetDestination(Destination);
    return true;
}

void TRpCompositeReport::Print()
{
    if (FRunning)
        return;
    // The stored printer, for instance one filled by Prepare, is set aside; the guard puts it back
    // and frees the temporary report on every exit, including when there are no reports.
    std::unique_ptr<TRpPrinter> Remembered = std::move(FCompositePrinter);
    TScopeExit PutBack([this, &Remembered] {
        FCompositePrinter = std::move(Remembered);
        FTempReport.reset();
    });
    if (!MakeRunPrinter(rpdPrinter))
        return;
    CreateComposite();
}

void TRpCompositeReport::Preview()
{
    if (FRunning)
        return;
    std::unique_ptr<TRpPrinter> Remembered = std::move(FCompositePrinter);
    TScopeExit PutBack([this, &Remembered] {
        FCompositePrinter = std::move(Remembered);
        FTempReport.reset();
    });
    if (!MakeRunPrinter(rpdMetafile))
        return;
    TRpPrinter* P = FCompositePrinter.get();
    P->OnPrintSetup = [this](TObject*) { PrinterSetup(); };
    P->SetMaster(FMessageWindow);
    P->OnPreview = FReports.front()->OnPreview;
    P->OnExportToFilter = [this](TRpExportFilter* Filter) { ExportToFilter(Filter); };
    P->SetTitle(FReportTitle);
    P->UseScreenFactors();
    // The preview window opens before the pages exist, and CreateComposite then fills it.
    P->Preview();
    CreateComposite();
    if (FCompositePrinter)
        FCompositePrinter->SetPrintStoredPages(true);
    // Messages are pumped until the preview closes, the printer is dropped, or the application
    // terminates; a print request handled inside this loop sets the preview's printer aside and
    // restores it when the print returns.
    while (FCompositePrinter && FCompositePrinter->ShowingPreview() && !Application->Terminated())
        Application->HandleMessage();
}

void TRpCompositeReport::ExportToFilter(TRpExportFilter* Filter)
{
    if (FRunning || !Filter)
        return;
    std::unique_ptr<TRpPrinter> Remembered = std::move(FCompositePrinter);
    // The guard restores the stored printer and calls OnFinished with the composite on every exit,
    // even when no report was collected.
    TScopeExit PutBack([this, &Remembered] {
        FCompositePrinter = std::move(Remembered);
        Finished(this);
    });
    FCompositePrinter = std::make_unique<TRpPrinter>(this);
    FCompositePrinter->SetDestination(rpdPrinter);
    CollectReports();
    if (FReports.empty())
        return;
    TRpPrinter* P = FCompositePrinter.get();
    SetPrinterValues();
    P->SetDestination(rpdMetafile);
    P->BeginDoc();
    P->NewPage();
    RunReports(P, Filter);
}

void TRpCompositeReport::RunReports(TRpPrinter* P, TRpExportFilter* Filter)
{
    // The first band of the first report finds no room: page 1 begins.
    int32_t Y = RpRound(FReports.front()->Page()->NativeValue(1));
    int32_t Column = 0;
    int32_t PageNo = 0;
    bool Cancelled = false;
    {
        // FRunning stays true for the whole loop and is restored on any exit, which makes Print,
        // Preview and ExportToFilter return at once and turns a preview close into a cancel.
        TValueRollback<bool> Running(FRunning, true);
        TScopeExit NoCurrent([this] { FCurrentReport = nullptr; });
        for (size_t I = 0; I < FReports.size(); ++I) {
            TCustomRpReport* R = FReports[I];
            FCurrentReport = R;
            // The report's own printer comes back after its part.
            TValueRollback<TRpPrinter*> Printer(R->FRunPrinter, P);
            // Each report continues where the previous one stopped: if report 1 ends on page 3 at
            // height 5000 in column 0, report 2 starts there.
            R->FRun.CurrentY = Y;
            R->FRun.PageNo = PageNo;
            R->FRun.CurrentColumn = Column;
            const int SavedTag = R->Tag();
            // Only the last report runs with Tag 999; each report's own tag is restored after its
            // part.
            if (I + 1 == FReports.size())
                R->SetTag(999);
            TScopeExit PutTagBack([R, SavedTag] { R->SetTag(SavedTag); });
            // Through the filter the report runs on the composite's pages.
            R->FRun.ExportFilter = Filter;
            // With a filter the report runs as exporting with FinishDoc cleared; Detach restores
            // both after its part.
            if (Filter) {
                R->FRun.Exporting = true;
                R->FRun.FinishDoc = false;
            }
            TScopeExit Detach([R, Filter] {
                if (!Filter)
                    return;
                R->FRun.ExportFilter = nullptr;
                R->FRun.Exporting = false;
                R->FRun.FinishDoc = true;
            });
            R->CreateReport(true);
            // A cancel by the report or the printer stops the loop: later reports never run, and
            // the cancelled one gets no OnFinished.
            if (R->Cancelled() || P->Cancelled()) {
                Cancelled = true;
                break;
            }
            Finished(R);
            Column = R->CurrentColumn();
            Y = R->CurrentY();
            PageNo = R->PageNo();
        }
    }
    // After a cancel P is no longer used; in Print and Preview the guard then restores the printer
    // that was set aside.
    if (Cancelled) {
        // No document: the pages and any printer job go with the printer.
        FCompositePrinter.reset();
    } else {
        P->EndDoc();
    }
}
