// The report component: run entry points, the run itself, the band list and
// the page and column flow.
#include "report/RpReport.h"

#include "platform/application/Application.h"
#include "platform/core/ScopeGuard.h"
#include "platform/data/DB.h"
#include "platform/graphics/Metafile.h"
#include "report/RpCtrls.h"
#include "report/RpExportFilter.h"
#include "report/RpExtra.h"
#include "report/RpPrintSetup.h"
#include "report/RpProgressListener.h"
#include "report/RpThread.h"

#include <algorithm>
#include <cmath>

namespace {

// Pumps the application's queued messages only when called on the main thread, so a call made from
// a background run leaves the message queue to the GUI thread.
void ProcessPending()
{
    if (IsMainThread())
        Application->ProcessMessages();
}

}  // namespace

// -------------------------------------------------------- printer settings

void TRpReportPrinterSettings::Assign(TPersistent* Source)
{
    // The base copies the shared printer settings. The metafile flag is copied only when the
    // source is also a report printer settings object; otherwise this object keeps its own flag.
    TRpPrinterSettings::Assign(Source);
    if (auto* S = dynamic_cast<TRpReportPrinterSettings*>(Source))
        FPrintMetaFile = S->FPrintMetaFile;
}

// ------------------------------------------------------------ construction

TCustomRpReport::TCustomRpReport(TComponent* AOwner) : TRpBasePanel(AOwner)
{
    // The base report starts with a plain custom controller that points back at this report.
    // TRpReport replaces it with its own controller.
    FController = std::make_unique<TRpCustomController>(this);
    FController->SetReport(this);
    FController->SetLoopSelf(this);
    // PAGENUMBER, COLUMNNUMBER and REPORTTITLE start as fixed expressions. CreateReport fetches
    // them as constants, and NewPage, NewColumn and the run then overwrite their values.
    FFunctions = std::make_unique<TRpEvEnvironment>();
    // The lookup holds the address of FRun.DataSets, so it sees whatever datasets CreateReport
    // gathers into that list for each run.
    FRunDatasetsLookup = std::make_unique<TRpDataSetFields>(&FRun.DataSets);
    FFunctions->AddFunction("PAGENUMBER", "0");
    FFunctions->AddFunction("COLUMNNUMBER", "0");
    FFunctions->AddFunction("REPORTTITLE", "''");
    FDescription = std::make_unique<TStringList>();
    FBands = std::make_unique<TRpReportBands>(this);
    FPrinterSettings = std::make_unique<TRpReportPrinterSettings>();
    FDialogSettings = std::make_unique<TRpReportPrinterSettings>();
    FMeasureCanvas = std::make_unique<TCanvas>();
    SetColor(clWhite);
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    Font()->SetName("Arial");
    Font()->SetSize(10);
    FPage = std::make_unique<TRpPage>(this);
    // The width and height passed here are unchanged, so Resized is false. The call leaves the
    // paper alone and only reaches SetBandValues.
    SetBounds(0, 0, Width(), Height());
    FPage->SetParentSizes();
    // The paper a printer starts with, before a dialog or a queue's
    // defaults change it: a report's printer reads the output it prints to
    // (the print system's queues, unless it is a named file) when it runs.
    TakeChosenPaper(TPrinter(), *FPage);
    // Then the default queue's paper, read when the page is first measured:
    // a report that sets its own paper before never asks the print system.
    FPage->TakeDefaultPrinterPaper();
}

TCustomRpReport::~TCustomRpReport()
{
    // A background run ends before anything it uses goes.
    FinishWorker();
    // From here on, RemoveBand and SetBandValues return at once, so deleting the bands below does
    // not rebuild or re-place the band list.
    FReportDestroying = true;
    // The bands and printables go while the report's lists still exist.
    while (ControlCount() > 0)
        delete Controls(ControlCount() - 1);
    FPrinters.clear();
}

TRpReport::TRpReport(TComponent* AOwner) : TCustomRpReport(AOwner)
{
    // The base constructor's controller is destroyed when SetController takes this one in its
    // place.
    auto C = std::make_unique<TRpController>(this);
    C->SetReport(this);
    C->SetLoopSelf(this);
    SetController(std::move(C));
}

// This runs before every Execute and every band list rebuild, so the loop's bands always follow
// the bands that Bands() currently holds.
void TRpReport::SetControllerBands()
{
    if (auto* C = dynamic_cast<TRpController*>(Controller())) {
        C->SetLoopDetail(Bands()->GetBand(4));
        C->SetLoopHeader(Bands()->GetBand(1));
        C->SetLoopFooter(Bands()->GetBand(7));
    }
}

// The loop bands and the OnNeedData handler are handed to the controller on every call, so changes
// made after construction take effect on the next run.
void TRpReport::Execute()
{
    SetControllerBands();
    if (auto* C = dynamic_cast<TRpController*>(Controller()))
        C->FNeedData = OnNeedData;
    Controller()->Execute();
}

void TCustomRpReport::Execute() { FController->Execute(); }

void TCustomRpReport::AddRunDataSet(TDataSet* Value)
{
    // A null dataset is ignored, and so is one already listed: adding the same dataset twice
    // leaves one entry.
    if (Value && std::find(FRun.DataSets.begin(), FRun.DataSets.end(), Value) == FRun.DataSets.end())
        FRun.DataSets.push_back(Value);
}

TDataSet* TRpReport::DataSet() const
{
    // When the controller is not a TRpController, this returns null, and RecordNumber returns 0.
    auto* C = dynamic_cast<TRpController*>(Controller());
    return C ? C->DataSet() : nullptr;
}

void TRpReport::SetDataSet(TDataSet* Value)
{
    if (auto* C = dynamic_cast<TRpController*>(Controller()))
        C->SetDataSet(Value);
}

int32_t TRpReport::RecordNumber() const
{
    auto* C = dynamic_cast<TRpController*>(Controller());
    return C ? C->RecordNo() : 0;
}

int32_t TRpReport::RecordCount() const
{
    // With no dataset, an inactive dataset, or a RecordCount that throws, the result is 1 rather
    // than 0.
    TDataSet* D = DataSet();
    if (!D || !D->Active())
        return 1;
    try {
        return D->RecordCount();
    } catch (const std::exception&) {
        return 1;
    }
}

// The previous controller is destroyed here, including any loop bands or notify clients that were
// set on it.
void TCustomRpReport::SetController(std::unique_ptr<TRpCustomController> Value) { FController = std::move(Value); }

bool TCustomRpReport::PrintIfEmpty() const { return FController->PrintWhenEmpty(); }
void TCustomRpReport::SetPrintIfEmpty(bool Value) { FController->SetPrintWhenEmpty(Value); }
void TCustomRpReport::AddNotifyClient(TRpPrintable* Value) { FController->AddNotifyClient(Value); }

// ---------------------------------------------------------------- properties

void TCustomRpReport::SetUnits(TRpUnit Value)
{
    // The page, every listed band, and the size of each printable child all switch units together.
    // CreateReport relies on this to run in native units and to switch back afterwards.
    FPage->SetUnits(Value);
    for (TRpCustomBand* B : FBandList)
        B->SetUnits(Value);
    for (int I = 0; I < ControlCount(); ++I)
        if (auto* P = dynamic_cast<TRpPrintable*>(Controls(I)))
            P->Size()->SetUnits(Value);
}

void TCustomRpReport::SetZoom(int Value)
{
    // A zoom outside 1 to 300 is ignored silently, and the current zoom stays.
    if (Value < 1 || Value > 300)
        return;
    TRpBasePanel::SetZoom(Value);
    FPage->SetZoom(Value);
    FPage->FixZoom();
    SetBandValues();
}

void TCustomRpReport::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // This is computed before the base call, which changes what Width() and Height() return.
    const bool Resized = AWidth != Width() || AHeight != Height();
    TRpBasePanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    // FPage is null until the constructor has created it.
    if (!FPage)
        return;
    // A custom paper follows the report's size; a paper still to be read
    // from the default queue is not read for it (the report's size follows
    // that paper once it is).
    if (Resized && !FPage->PushingSizes() && !FPage->DefaultPaperPending() &&
        FPage->PaperSize() == TRpPaperSize::Custom) {
        // The page takes the new pixel size as its width and length, then returns to the unit it
        // had before.
        FPage->SetPixels();
        FPage->SetWidth(AWidth);
        FPage->SetLength(AHeight);
        FPage->RestoreUnit();
    }
    SetBandValues();
}

void TCustomRpReport::Modify()
{
    // While a repaint is pending, further calls do nothing. The first call also drops the cached
    // page image, so the next paint draws afresh.
    if (FRepaintPending)
        return;
    FRepaintPending = true;
    FPageImage.reset();
    Invalidate();
}

// The measuring canvas in AFont. It takes the font only when it differs: a
// report measures its labels in a few fonts, over and over.
TCanvas& TCustomRpReport::MeasureIn(TFont* AFont)
{
    const TFont& Kept = *FMeasureCanvas->Font();
    // Pixels per inch are compared as well, so two fonts that otherwise match but target different
    // resolutions still force SetFont.
    if (Kept.PixelsPerInch() != AFont->PixelsPerInch() || !Kept.SameAs(*AFont))
        FMeasureCanvas->SetFont(AFont);
    return *FMeasureCanvas;
}

int TCustomRpReport::TextWidth(TFont* AFont, const std::string& Text) { return MeasureIn(AFont).TextExtent(Text).cx + 1; }

int TCustomRpReport::TextWidthBound(TFont* AFont, const std::string& Text)
{
    return MeasureIn(AFont).TextWidthBound(Text) + 1;
}

// The height of a line, the same for every text.
int TCustomRpReport::TextHeight(TFont* AFont, const std::string&) { return MeasureIn(AFont).TextHeight("A"); }

// ------------------------------------------------------------------ printers

TRpPrinter* TCustomRpReport::AdoptPrinter(std::unique_ptr<TRpPrinter> Printer)
{
    // The report owns every printer. The returned pointer stays valid until FreePrinter or the
    // destructor, because moving unique_ptr entries inside the vector does not move the printers
    // themselves.
    FPrinters.push_back(std::move(Printer));
    return FPrinters.back().get();
}

void TCustomRpReport::FreePrinter(TRpPrinter* Printer)
{
    // A null pointer, or one that is not in the list, is ignored.
    if (!Printer)
        return;
    // Out of the list first: freeing may run code that looks at the list.
    auto It = std::find_if(FPrinters.begin(), FPrinters.end(), [Printer](const auto& P) { return P.get() == Printer; });
    if (It == FPrinters.end())
        return;
    // Gone keeps the printer alive until the function returns, so FRunPrinter is cleared before
    // the printer's destructor runs.
    std::unique_ptr<TRpPrinter> Gone = std::move(*It);
    FPrinters.erase(It);
    if (FRunPrinter == Printer)
        FRunPrinter = nullptr;
}

void TCustomRpReport::DropIdlePrinters(TRpPrinter* Keep)
{
    // Idle printers are collected first, because FreePrinter erases from FPrinters and would
    // invalidate this loop.
    std::vector<TRpPrinter*> Idle;
    for (const auto& P : FPrinters)
        if (P.get() != Keep && !P->ShowingPreview())
            Idle.push_back(P.get());
    for (TRpPrinter* P : Idle)
        FreePrinter(P);
}

void TCustomRpReport::PrinterAfterPrint(TObject* Sender)
{
    // The handler is copied to a local before the call, so the call uses the handler as it stood
    // at that moment.
    if (const TNotifyEvent Handler = AfterPrint)
        Handler(this);
}

void TCustomRpReport::PrinterAfterPreview(TObject* Sender)
{
    if (const TNotifyEvent Handler = AfterPreview)
        Handler(this);
}

bool TCustomRpReport::PrepareRpPrinter()
{
    // A background run is over only once its worker has been joined.
    if (!FAvailable || FWorkerThread)
        return false;
    // The new printer inherits the client window of the current run printer. The old printer is
    // not freed here; each caller decides what happens to it.
    TWinControl* Client = FRunPrinter ? FRunPrinter->Client() : nullptr;
    TRpPrinter* P = AdoptPrinter(std::make_unique<TRpPrinter>(this));
    P->SetClient(Client);
    P->OnAfterPreview = [this](TObject* Sender) { PrinterAfterPreview(Sender); };
    P->OnAfterPrint = [this](TObject* Sender) { PrinterAfterPrint(Sender); };
    FRunPrinter = P;
    return true;
}

// This requires FRunPrinter to be set; every caller has just made it through PrepareRpPrinter.
void TCustomRpReport::SetPrinterValues()
{
    TRpPrinter* P = FRunPrinter;
    const TRpReportPrinterSettings& S = *FPrinterSettings;
    P->SetPrinterIndex(S.PrinterIndex());
    P->SetPaperSize(FPage->PaperSize());
    if (P->PaperSize() == TRpPaperSize::Custom) {
        // The page's width and length have its orientation applied; the
        // printer takes the paper upright and turns it itself (given the
        // page's width as the paper's, a turned page printed as an upright
        // sheet carrying the turned layout, cut on the right).
        const bool Landscape = FPage->Orientation() == poLandscape;
        // Example: a landscape page that is 297 wide and 210 long gives the printer a paper width
        // of 210, taken from NativeValue(1), and a paper length of 297, taken from NativeValue(3).
        P->SetPaperWidth(RpRound(FPage->NativeValue(Landscape ? 1 : 3)));
        P->SetPaperLength(RpRound(FPage->NativeValue(Landscape ? 3 : 1)));
    }
    P->SetOrientation(FPage->Orientation());
    P->SetCopies(S.Copies());
    P->SetBin(S.OutputBin());
    P->SetFirstPage(S.FirstPage());
    P->SetLastPage(S.LastPage());
    P->SetDuplex(S.Duplex());
    P->SetPrintMetafile(S.PrintMetaFile());
    P->SetUseCustomBinCode(S.UseCustomBinCode());
    P->SetCustomBinCode(S.CustomBinCode());
    P->SetUseCustomPaperCode(S.UseCustomPaperCode());
    P->SetCustomPaperCode(S.CustomPaperCode());
    P->SetPrintQuality(S.PrintQuality());
    P->SetCollate(S.Collate());
    P->SetColorOption(S.ColorOption());
    P->SetExtendedDuplex(S.ExtendedDuplex());
    // The settings events are handed over on every run, so handlers changed since the last run
    // apply.
    P->OnApplyPrinterSettings() = OnApplyPrinterSettings;
    P->OnGetPrinterSettings() = OnGetPrinterSettings;
}

// ---------------------------------------------------------- run entry points

void TCustomRpReport::Print()
{
    // Print returns silently while a run is in progress.
    if (!FAvailable)
        return;
    TRpPrinter* Remembered = FRunPrinter;
    if (!PrepareRpPrinter())
        return;
    TRpPrinter* P = FRunPrinter;
    // This runs on every exit, including the one for no available printers and any exception. It
    // frees the temporary printer and restores the printer that was there before.
    TScopeExit PutBack([this, P, Remembered] {
        FreePrinter(P);
        FRunPrinter = Remembered;
    });
    if (!P->PrintersAvailable())
        return;
    P->SetDestination(rpdPrinter);
    RunWithProgress(P);
}

void TCustomRpReport::RunWithProgress(TRpPrinter* P)
{
    // The window that showed the last run's pages hears nothing of this one.
    P->SetClient(nullptr);
    // A progress window exists only when FShowProgress is set.
    const std::unique_ptr<TRpProgressListener> Progress = FShowProgress ? CreateProgressWindow() : nullptr;
    P->SetProgressListener(Progress.get());
    // EndProgress is declared after Progress, so it runs first. The printer therefore never holds
    // a listener that has already been destroyed.
    TScopeExit EndProgress([P] { P->SetProgressListener(nullptr); });
    CreateReport(false);
}

// This returns null while a run or a worker is active, and that makes Prepare and Preview do
// nothing.
TRpPrinter* TCustomRpReport::StartRecordedRun()
{
    TRpPrinter* Old = FRunPrinter;
    if (!PrepareRpPrinter())
        return nullptr;
    TRpPrinter* P = FRunPrinter;
    // The printer replaced goes, unless a preview still shows it.
    if (Old && !Old->ShowingPreview())
        FreePrinter(Old);
    P->SetDestination(rpdMetafile);
    P->SetMaster(this);
    SetPrinterValues();
    // The preview can open the setup dialog and start exports on this report through these hooks.
    P->OnPrintSetup = [this](TObject*) { PrinterSetup(); };
    P->OnExportToFilter = [this](TRpExportFilter* Filter) { ExportToFilter(Filter); };
    P->SetTitle(FReportTitle);
    if (OnPreview)
        P->OnPreview = OnPreview;
    return P;
}

void TCustomRpReport::Prepare()
{
    // Prepare records the pages into a printer that stays as FRunPrinter, without showing them.
    TRpPrinter* P = StartRecordedRun();
    if (!P)
        return;
    CreateReport(false);
    P->SetPrintStoredPages(true);
}

void TCustomRpReport::Preview()
{
    ProcessPending();
    TRpPrinter* P = StartRecordedRun();
    if (!P)
        return;
    // The preview is opened before the run, and the run then fills its pages.
    P->Preview();
    CreateReport(false);
    // When the preview closed during the run, CMPreviewClose has already freed the printer, so P
    // must not be touched.
    if (FRunPrinter != P)
        return;   // the preview closed during the run
    P->SetPrintStoredPages(true);
    if (FCancelled) {
        FreePrinter(P);
        return;
    }
    // Wait for the preview window: its closing frees the printer.
    while (FRunPrinter == P && P->ShowingPreview() && !Application->Terminated())
        Application->HandleMessage();
}

void TCustomRpReport::Cancel()
{
    // Cancel acts only while a run is in progress (FAvailable false). CreateReport checks
    // FCancelled once Execute returns.
    if (FAvailable)
        return;
    FCancelled = true;
    if (FRunPrinter)
        FRunPrinter->Cancel();
}

void TCustomRpReport::ExportToFilter(TRpExportFilter* Filter)
{
    if (!FAvailable || !Filter)
        return;
    TRpPrinter* Remembered = FRunPrinter;
    Filter->SetOwner(this);
    Filter->SetSavedRpPrinter(Remembered);
    if (!PrepareRpPrinter())
        return;
    TRpPrinter* P = FRunPrinter;
    FRun.ExportFilter = Filter;
    // FinishDoc false makes CreateReport abort the print document instead of ending it. It also
    // makes NewPage send only the first page to the printer and skips drawing the background image
    // onto the printer.
    FRun.Exporting = true;
    FRun.FinishDoc = false;
    // On every exit, this detaches the filter, restores FinishDoc, frees the printer made for the
    // export, and puts back the previous printer.
    TScopeExit Detach([this, P, Remembered] {
        FRun.ExportFilter = nullptr;
        FRun.Exporting = false;
        FRun.FinishDoc = true;
        FreePrinter(P);
        FRunPrinter = Remembered;
    });
    RunWithProgress(P);
}

TRpPageFit TCustomRpReport::FitToPage(const TRpMargins& Unprintable)
{
    const TRpFitToPageEvent Handler = OnFitToPage;
    // With no handler, every page counts as Readable.
    return Handler ? Handler(this, Unprintable) : TRpPageFit::Readable;
}

void TCustomRpReport::PrinterSetup()
{
    TPrinter* Shared = ::Printer();
    Shared->ResetDeviceMode();
    // Only an index from -1 up to the last queue is passed to the shared printer; any other stored
    // index is ignored.
    if (FPrinterSettings->PrinterIndex() >= -1 &&
        FPrinterSettings->PrinterIndex() < static_cast<int>(Shared->Printers().size()))
        Shared->SetPrinterIndex(FPrinterSettings->PrinterIndex());
    CompositePrinterIndex = -999;
    TRpPrintSetup Setup;
    OfferRunPages(Setup, FRunPrinter, true);
    Shared->SetOrientation(FPage->Orientation());
    Setup.Copies = FPrinterSettings->Copies();
    // The dialog's question lays the report out on the paper chosen: the
    // page as it stood comes back unless the setup is confirmed.
    const TRpPaperSize Paper = FPage->PaperSize();
    const TPrinterOrientation Orientation = FPage->Orientation();
    const long double Width = FPage->NativeValue(3);
    const long double Length = FPage->NativeValue(1);
    bool Asked = false;
    // The page is restored only when PaperTooSmall ran and the dialog was then declined. The paper
    // is set to Custom first so that the width and length take effect, and then the original paper
    // size is set again.
    TScopeExit PageBack([this, &Asked, Paper, Orientation, Width, Length] {
        if (!Asked)
            return;
        const TRpUnit Units = FPage->Units();
        FPage->SetUnits(TRpUnit::Native);
        FPage->SetOrientation(Orientation);
        FPage->SetPaperSize(TRpPaperSize::Custom);
        FPage->SetWidth(Width);
        FPage->SetLength(Length);
        FPage->SetPaperSize(Paper);
        FPage->SetUnits(Units);
    });
    // The callback lays the page out on the orientation and paper now chosen in the dialog. It
    // returns true only when FitToPage reports TooSmall for that printer's margins.
    Setup.PaperTooSmall = [this, Shared, &Asked] {
        Asked = true;
        FPage->SetOrientation(Shared->Orientation());
        TakeChosenPaper(*Shared, *FPage);
        TPrinterSettings Chosen;
        Chosen.SetPrinter(Shared);
        return FitToPage(Chosen.Unprintable()) == TRpPageFit::TooSmall;
    };
    // Tag records the outcome: 1 when the dialog is declined and 0 when it is confirmed. Declining
    // also restores the page through PageBack.
    if (!ExecutePrintSetupDialog(Setup)) {
        SetTag(1);
        return;
    }
    PageBack.Release();
    FPrinterSettings->SetCopies(Setup.Copies);
    FPrinterSettings->SetPrinterIndex(Shared->PrinterIndex());
    FPage->SetOrientation(Shared->Orientation());
    TakeChosenPaper(*Shared, *FPage);
    // The dialog's finer choices go to FDialogSettings. FPrinterSettings takes only the copies,
    // the printer index and, through TakeChosenPages, the pages.
    TRpReportPrinterSettings& D = *FDialogSettings;
    D.SetCustomBinCode(Setup.OutputBin);
    D.SetExtendedDuplex(Setup.DuplexCode);
    D.SetDuplex(Setup.Duplex);
    D.SetPrintQuality(Setup.PrintQuality);
    D.SetCollate(Setup.Collate);
    D.SetColorOption(Setup.ColorOption);
    D.SetCopies(Setup.Copies);
    D.SetOrientation(Shared->Orientation());
    D.SetFirstPage(Setup.FromPage);
    D.SetLastPage(Setup.ToPage);
    D.SetOutputBin(FPrinterSettings->OutputBin());
    D.SetCustomPaperCode(Setup.PaperSize);
    D.SetPrinterIndex(Shared->PrinterIndex());
    TakeChosenPages(Setup, *FPrinterSettings);
    SetTag(0);
}

void TCustomRpReport::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_RPPAGEAVAILABLE:
        // Only a message with WParam 1 is used, and only once the run printer has a page. That
        // page is cached and the control is repainted with it.
        if (Message.WParam == 1 && FRunPrinter && FRunPrinter->PageCount() >= 1) {
            FPageImage = FRunPrinter->Page(1);
            Invalidate();
        }
        break;
    case CM_RPPRINT:
        Print();
        break;
    case CM_RPPREVIEWCLOSE:
        // LParam carries the printer pointer. A null pointer stands for the run printer.
        CMPreviewClose(reinterpret_cast<TRpPrinter*>(Message.LParam));
        break;
    default:
        break;
    }
}

void TCustomRpReport::CMPreviewClose(TRpPrinter* Printer)
{
    // During a run, the printer is still in use, so closing its preview cancels the run instead of
    // freeing the printer.
    if (!FAvailable) {
        Cancel();
        return;
    }
    // A worker at the end of its run may still look at the printer.
    if (FWorkerThread)
        FWorkerThread->WaitFor();
    if (!Printer)
        Printer = FRunPrinter;
    auto It = std::find_if(FPrinters.begin(), FPrinters.end(), [Printer](const auto& P) { return P.get() == Printer; });
    // A printer that the report no longer owns is ignored, which also covers a second close
    // message for the same printer.
    if (It == FPrinters.end())
        return;
    if (Printer->ShowingPreview())
        Printer->SetShowingPreview(false);
    FreePrinter(Printer);
}

// ------------------------------------------------------------------- the run

void TCustomRpReport::CreateReport(bool Composite)
{
    // CreateReport does nothing while another run is active or when no printer has been prepared.
    if (!FAvailable || !FRunPrinter)
        return;
    // A background run leaves the image to the GUI thread, which painted it.
    if (IsMainThread())
        FPageImage.reset();
    // A negative printable area loses its margins.
    if (FPage->NativeValue(3) - FPage->NativeValue(4) - FPage->NativeValue(5) < 0) {
        FPage->SetLeftMargin(0);
        FPage->SetRightMargin(0);
    }
    if (FPage->NativeValue(1) - FPage->NativeValue(2) - FPage->NativeValue(0) < 0) {
        FPage->SetTopMargin(0);
        FPage->SetBottomMargin(0);
    }
    // FAvailable is false for the whole run. The Idle guard sets it back on every exit, including
    // a veto from BeforePrint.
    FAvailable = false;
    FCancelled = false;
    FRun.FinalPage = false;
    FRun.FreshPage = false;
    FRun.ColumnBreakArmed = false;
    FRun.BreakInProgress = false;
    TScopeExit Idle([this] { FAvailable = true; });
    bool PrintReport = true;
    if (const TRpReportBeforePrintEvent Handler = BeforePrint)
        Handler(this, PrintReport);
    if (!PrintReport)
        return;

    // The background image is found by name among the children. If several images match, the last
    // one is used.
    FRun.PageBackground = nullptr;
    if (!FBackImageControl.empty())
        for (int I = 0; I < ControlCount(); ++I)
            if (auto* Image = dynamic_cast<TRpImage*>(Controls(I)); Image && Image->Name() == FBackImageControl)
                FRun.PageBackground = Image;
    TRpPrinter* P = FRunPrinter;
    const TRpUnit SavedUnits = Units();
    SetUnits(TRpUnit::Native);
    bool Began = false;
    bool GlobalPrepared = false;
    bool FunctionsPrepared = false;
    bool ControllerPrepared = false;
    bool ComponentsPrepared = false;
    // Also when an exception passes: the report is ready to run again.
    TScopeExit Unprepare([&] {
        SetUnits(SavedUnits);
        if (ComponentsPrepared)
            UnprepareComponents();
        if (ControllerPrepared)
            FController->Unprepare();
        if (FunctionsPrepared)
            FFunctions->Unprepare();
        if (GlobalPrepared)
            RpGlobalEnvironment()->Unprepare();
        FRun.PageNumberConst = FRun.ColumnNumberConst = FRun.ReportTitleConst = nullptr;
        FFunctions->SetDatasets(nullptr);
        FRun.DataSets.clear();
        FRun.PageBackground = nullptr;
        SetBreakInProgress(false);
    });
    // An exception between BeginDoc and the end of the run aborts the document. Release below
    // hands that choice to the normal ending.
    TScopeExit AbortOnFailure([&] {
        if (Began)
            P->AbortDoc();
    });

    if (!Composite) {
        SetPrinterValues();
        P->SetTitle(FReportTitle);
        P->SetCompression(FOptions.Contains(TRpReportOption::Compression));
        P->BeginDoc();
        Began = true;
        // A CurrentY of -1 marks that no page has started yet, and AvailableSpace returns 0 for
        // it. PageNo 0 makes the first NewPage page 1.
        FRun.CurrentY = -1;
        FRun.PageNo = 0;
    } else {
        // A composite run keeps the printer's document, CurrentY and PageNo as they stand. It only
        // takes the printer's orientation and paper.
        FPage->SetOrientation(P->Orientation());
        FPage->SetPaperSize(P->PaperSize());
    }
    // The page has the paper of the run (BeforePrint may have changed it):
    // the report fits it, within what the printer can print on.
    FitToPage(P->Unprintable());
    // Starting at the last column makes the first NewColumn wrap to column 1 and open a new page.
    // With 2 columns, CurrentColumn becomes 2, and NewColumn then sets it to 1 and calls NewPage.
    FRun.CurrentColumn = FPage->Columns();
    // The filter is started only once, with the page's size; a filter that is already active keeps
    // running.
    if (FRun.Exporting && FRun.ExportFilter && !FRun.ExportFilter->Active())
        FRun.ExportFilter->Start(RpRound(FPage->Width()), RpRound(FPage->Length()), Font());
    ResetPageFooterSize();
    for (TRpCustomBand* B : FBandList)
        B->SetParentReport(this);
    FRun.CurrentX = RpRound(FPage->LeftMargin());

    FRun.DataSets.clear();
    // Each dataset among the owner's components is added once for the run.
    if (Owner())
        for (int I = 0; I < Owner()->ComponentCount(); ++I)
            if (auto* D = dynamic_cast<TDataSet*>(Owner()->Components(I)))
                AddRunDataSet(D);
    FController->BuildTree();
    RpGlobalEnvironment()->Prepare();
    GlobalPrepared = true;
    FFunctions->SetDatasets(FRunDatasetsLookup.get());
    FFunctions->Prepare();
    FunctionsPrepared = true;
    // A constant that is missing gives null, and every later setter checks for that before
    // writing.
    FRun.PageNumberConst = FFunctions->GetConstant("PAGENUMBER");
    FRun.ColumnNumberConst = FFunctions->GetConstant("COLUMNNUMBER");
    FRun.ReportTitleConst = FFunctions->GetConstant("REPORTTITLE");
    if (FRun.ReportTitleConst)
        FFunctions->SetStringConstant(FRun.ReportTitleConst, FReportTitle);
    FController->SetReport(this);
    FController->Prepare();
    ControllerPrepared = true;
    PrepareComponents();
    ComponentsPrepared = true;

    Execute();

    const bool Cancelled = FCancelled || P->Cancelled();
    if (!Composite) {
        FRun.CurrentX = RpRound(FPage->LeftMargin());
        FRun.FinalPage = true;
        // A cancelled run does not finish its last page.
        if (!Cancelled)
            EndPage();
        if (FRun.Exporting && FRun.ExportFilter)
            FRun.ExportFilter->Finish();
    } else if (Tag() == 999) {
        FRun.FinalPage = true;
        EndPage();
        if (FRun.Exporting && FRun.ExportFilter)
            FRun.ExportFilter->Finish();
    }
    AbortOnFailure.Release();
    // A composite run that was not cancelled neither ends nor aborts the document, and leaves it
    // open.
    if (Cancelled)
        P->AbortDoc();
    else if (!Composite) {
        if (FRun.FinishDoc)
            P->EndDoc();
        else
            P->AbortDoc();
    }
}

// -------------------------------------------------------------- page flow

void TCustomRpReport::PrintBand(TRpCustomBand* Band)
{
    if (!Band)
        return;
    if (Band->AlignToBottom()) {
        // Without LastPageFooter, a summary drops the footer's space, and it stays 0 for the rest
        // of the run. Then EndPage also places the footer at the bottom margin.
        if (Band->BandType() == rbSummary && !FOptions.Contains(TRpReportOption::LastPageFooter))
            FRun.PageFooterSize = 0;
        // The page as the report lays it out (orientation applied), the
        // same page EndPage places the footer on.
        const int32_t Page = RpRound(FPage->Length());
        const int32_t Free = Page - FRun.CurrentY;
        const long double H = Band->Size()->Height();
        // Example: with a page 1000 long, CurrentY 600, a band 100 high, a bottom margin of 50 and
        // a footer of 80, the free space of 400 is at least 230, so CurrentY becomes 1000 - 100 -
        // 130 = 770. With too little room, the band prints where it stands.
        if (Free >= RpRound(H + FPage->BottomMargin() + FRun.PageFooterSize))
            FRun.CurrentY = Page - RpRound(H) - RpRound(FPage->BottomMargin() + FRun.PageFooterSize);
    }
    Band->Print();
}

int32_t TCustomRpReport::AvailableSpace() const
{
    // The result is 0 when no run is active or when no page has started.
    if (FAvailable || FRun.CurrentY == -1)
        return 0;
    // A streaming export has no page end, so the whole paper length counts as free.
    if (FRun.Exporting && FRun.ExportFilter && FRun.ExportFilter->GetStreaming())
        return FRunPrinter ? RpRound(FRunPrinter->PaperLength()) : 0;
    // The report's own page (orientation applied), whatever paper the
    // printer keeps.
    return RpRound(FPage->Length() - FPage->BottomMargin() - FRun.PageFooterSize - FRun.CurrentY);
}

void TCustomRpReport::ResetPageFooterSize()
{
    FRun.PageFooterSize = 0;
    // The footer space is the sum of every enabled page footer and the chain of its child bands.
    // Guard stops after 1000 children, even if the chain loops back on itself.
    for (TRpCustomBand* B : FBandList) {
        if (B->BandType() != rbPageFooter || !B->Enabled())
            continue;
        FRun.PageFooterSize += B->Size()->Height();
        int Guard = 0;
        for (TRpCustomBand* C = B->GetChild(); C && Guard < 1000; C = C->GetChild(), ++Guard)
            FRun.PageFooterSize += C->Size()->Height();
    }
}

void TCustomRpReport::NewPage()
{
    // The previous page is closed first; EndPage adds no footer while PageNo is still 0.
    EndPage();
    if (FRun.Exporting && FRun.ExportFilter)
        FRun.ExportFilter->NewPage();
    ++FRun.PageNo;
    // PAGENUMBER is updated before the header prints, so the header shows the new number.
    if (FRun.PageNumberConst)
        FFunctions->SetIntegerConstant(FRun.PageNumberConst, FRun.PageNo);
    // During an export without FinishDoc, the printer receives only the first page; the filter
    // receives every page.
    if (FRun.FinishDoc || FRun.PageNo == 1)
        FRunPrinter->NewPage();
    FRun.CurrentY = RpRound(FPage->TopMargin());
    if (const TRpReportEvent Handler = OnStartPage)
        Handler(this);
    PrintBackImage();
    // The band in slot 2 is left off the first page unless FirstPageHeader is set.
    if (FRun.PageNo > 1 || FOptions.Contains(TRpReportOption::FirstPageHeader))
        PrintBand(FBands->GetBand(2));
    // ColumnTopY is where later columns restart. On page 1 it lies below slot 1's band, which only
    // the first column has above it.
    FRun.ColumnTopY = FRun.CurrentY;
    if (FRun.PageNo == 1)
        if (TRpCustomBand* Title = FBands->GetBand(1))
            FRun.ColumnTopY += RpRound(Title->Size()->Height());
}

void TCustomRpReport::NewColumn()
{
    // The band in slot 5 closes the column before the next column or page starts.
    PrintBand(FBands->GetBand(5));
    if (FRun.CurrentColumn >= FPage->Columns()) {
        FRun.CurrentColumn = 1;
        FRun.CurrentX = RpRound(FPage->LeftMargin());
        NewPage();
    } else {
        const int32_t Columns = FPage->Columns();
        int32_t W;
        if (TRpCustomBand* Detail = FBands->GetBand(4))
            W = RpRound(Detail->Size()->Width());
        else
            W = (RpRound(FPage->Width() - (FPage->LeftMargin() + FPage->RightMargin())) -
                 RpRound(FPage->ColumnSpace()) * (Columns - 1)) / Columns;
        FRun.CurrentX += RpRound(FPage->ColumnSpace()) + W;
        FRun.CurrentY = FRun.ColumnTopY;
        ++FRun.CurrentColumn;
    }
    if (FRun.ColumnNumberConst)
        FFunctions->SetIntegerConstant(FRun.ColumnNumberConst, FRun.CurrentColumn);
    // Only the first column of the first page skips the band in slot 3 and the controller's group
    // check.
    if (!(FRun.CurrentColumn == 1 && FRun.PageNo == 1)) {
        PrintBand(FBands->GetBand(3));
        FController->NewPageCheckGroups();
    }
}

void TCustomRpReport::EndPage()
{
    if (FRun.PageNo > 0) {
        // Footers start at the point that leaves room for PageFooterSize above the bottom margin.
        FRun.CurrentY = RpRound(FPage->Length() - FPage->BottomMargin() - FRun.PageFooterSize);
        FRun.CurrentX = RpRound(FPage->LeftMargin());
        // The band in slot 6 is left off the final page unless LastPageFooter is set.
        if (!(FRun.FinalPage && !FOptions.Contains(TRpReportOption::LastPageFooter)))
            PrintBand(FBands->GetBand(6));
        PrintPageBackground();
        if (const TRpReportEvent Handler = OnEndPage)
            Handler(this);
    }
    // The filter hears of the page's end even when no page has started.
    if (FRun.Exporting && FRun.ExportFilter)
        FRun.ExportFilter->EndPage();
}

void TCustomRpReport::ForceNewPage()
{
    if (FAvailable)
        return;
    // A pending FreshPage absorbs exactly one request and starts no page.
    if (FRun.FreshPage) {
        FRun.FreshPage = false;
        return;
    }
    // The loop closes every remaining column. Example: with 3 columns, at column 2 it moves to 3,
    // then wraps to 1 on a new page, and each column footer prints along the way.
    do
        NewColumn();
    while (FRun.CurrentColumn != 1);
}

void TCustomRpReport::ForceNewColumn()
{
    if (FAvailable)
        return;
    // In column 1, the first request only arms the break, and a later one moves on. In any other
    // column, a request moves on at once.
    if (FRun.ColumnBreakArmed || FRun.CurrentColumn > 1)
        NewColumn();
    else
        FRun.ColumnBreakArmed = true;
}

void TCustomRpReport::PrintBackImage()
{
    auto* Image = dynamic_cast<TRpImage*>(FRun.PageBackground);
    if (!Image)
        return;
    TRpPrinter* P = FRunPrinter;
    TRpPrintableSize* S = Image->Size();
    // The image's size is turned into printer coordinates through XPos and YPos.
    const TRect R = Rect(P->XPos(S->Left()), P->YPos(S->Top()), P->XPos(S->Left() + S->Width()),
                         P->YPos(S->Top() + S->Height()));
    // The image is drawn onto the printer only when the document is being finished, a canvas
    // exists and the picture holds an image. An export receives the image through the filter
    // either way.
    if (FRun.FinishDoc && P->GetCanvas() && !Image->Picture()->Empty())
        P->GetCanvas()->StretchDraw(R, Image->Picture()->Graphic());
    if (FRun.Exporting && FRun.ExportFilter)
        FRun.ExportFilter->AcceptGraphic(R.Left, R.Top, Image);
}

void TCustomRpReport::PrintPageBackground()
{
    // Every printable child except the background image prints at the page's origin, at each page
    // end.
    for (int I = 0; I < ControlCount(); ++I)
        if (auto* P = dynamic_cast<TRpPrintable*>(Controls(I)); P && P != FRun.PageBackground)
            P->Print(0, 0);
    // A frame is drawn around the area inside the margins, scaled by the printer's factors.
    if ((FRun.FinishDoc || FRun.Exporting) && Frame()->AnyFrame()) {
        TRpPrinter* P = FRunPrinter;
        const TRect R = Rect(P->XPos(FPage->LeftMargin()), P->YPos(FPage->TopMargin()),
                             P->XPos(FPage->Width() - FPage->RightMargin()),
                             P->YPos(FPage->Length() - FPage->BottomMargin()));
        Frame()->PaintIt(P->GetCanvas(), R, P->XFactor(), P->YFactor());
    }
}

// ------------------------------------------------------------- band list

void TCustomRpReport::AddBand(TRpCustomBand* Band)
{
    // A band that is already listed is ignored.
    if (std::find(FBandList.begin(), FBandList.end(), Band) != FBandList.end())
        return;
    FBandList.push_back(Band);
    RebuildBandList();
    SetBandValues();
}

void TCustomRpReport::RemoveBand(TRpCustomBand* Band)
{
    if (FReportDestroying)
        return;
    // The band is taken out of both lists and out of the controller's loop references, so nothing
    // keeps a pointer to it.
    FBandList.erase(std::remove(FBandList.begin(), FBandList.end(), Band), FBandList.end());
    FScratchBandList.erase(std::remove(FScratchBandList.begin(), FScratchBandList.end(), Band),
                           FScratchBandList.end());
    if (auto* C = dynamic_cast<TRpController*>(FController.get())) {
        if (C->LoopDetail() == Band)
            C->SetLoopDetail(nullptr);
        if (C->LoopHeader() == Band)
            C->SetLoopHeader(nullptr);
        if (C->LoopFooter() == Band)
            C->SetLoopFooter(nullptr);
    }
    RebuildBandList();
    // A group still names its footer while the footer's destructor runs
    // (it hears of the footer's end last): the rebuilt list took it back.
    FBandList.erase(std::remove(FBandList.begin(), FBandList.end(), Band), FBandList.end());
    SetBandValues();
}

void TCustomRpReport::RegisterBand(TRpCustomBand* Band)
{
    // A null band, a band being destroyed, or one already registered is skipped. A band's children
    // follow it, and the walk stops at a child already listed or after 1000 steps.
    if (!Band || Band->Destroying() ||
        std::find(FScratchBandList.begin(), FScratchBandList.end(), Band) != FScratchBandList.end())
        return;
    FScratchBandList.push_back(Band);
    int Guard = 0;
    for (TRpCustomBand* C = Band->GetChild(); C && Guard < 1000; C = C->GetChild(), ++Guard) {
        if (std::find(FScratchBandList.begin(), FScratchBandList.end(), C) != FScratchBandList.end())
            break;
        FScratchBandList.push_back(C);
    }
}

void TCustomRpReport::RebuildBandList()
{
    SetControllerBands();
    FController->BuildTree();
    // The new order is built in the scratch list: page headers, titles, column headers, then what
    // the controller registers, then page footers, and finally any band not yet placed, in its
    // previous order.
    FScratchBandList.clear();
    const auto RegisterType = [this](TRpBandType Type) {
        for (TRpCustomBand* B : FBandList)
            if (B->BandType() == Type)
                RegisterBand(B);
    };
    RegisterType(rbPageHeader);
    RegisterType(rbTitle);
    RegisterType(rbColumnHeader);
    FController->RegisterBands();
    RegisterType(rbPageFooter);
    for (TRpCustomBand* B : FBandList)
        RegisterBand(B);
    // The swap makes the rebuilt order the band list, and the old list is discarded.
    FBandList.swap(FScratchBandList);
    FScratchBandList.clear();
    // Each step rotates left by one. Example: A B C rotated once gives B C A, and rotated three
    // times gives A B C again.
    if (!FBandList.empty())
        for (int32_t I = 0; I < FRotateBands; ++I)
            std::rotate(FBandList.begin(), FBandList.begin() + 1, FBandList.end());
}

void TCustomRpReport::SetBandValues()
{
    // Placement is skipped during destruction, before the page exists, while it is already
    // placing, and during a run.
    if (FReportDestroying || !FPage || FPlacingBands || !FAvailable)
        return;
    TValueRollback<bool> Placing(FPlacingBands, true);
    const TRpUnit Saved = FPage->Units();
    FPage->SetUnits(TRpUnit::Pixels);
    TScopeExit Back([this, Saved] { FPage->SetUnits(Saved); });
    const int32_t Columns = FPage->Columns();
    // Example: a width of 800, margins of 50 and 50, a column space of 20 and 2 columns give (700
    // - 20) / 2 = 340 per column.
    const int ColumnWidth =
        (Width() - RpRound(FPage->LeftMargin() + FPage->RightMargin()) - RpRound(FPage->ColumnSpace()) * (Columns - 1)) /
        Columns;
    const int PageWidth = Width() - RpRound(FPage->LeftMargin() + FPage->RightMargin());
    int Y = RpRound(FPage->TopMargin());
    for (TRpCustomBand* B : FBandList) {
        B->SetPlacing(true);
        // Bands stack from the top margin in list order. HideBands puts them all at the page's
        // length instead.
        B->SetBounds(RpRound(FPage->LeftMargin()), FHideBands ? RpRound(FPage->Length()) : Y, B->Width(),
                     B->Height());
        const TRpBandType Type = RpEffectiveBandType(B);
        // Title, page header, page footer, summary and overlay bands, and group bands when
        // printing row by row, span the page. All other bands take one column's width.
        const bool Full = Type == rbTitle || Type == rbPageHeader || Type == rbPageFooter || Type == rbSummary ||
                          Type == rbOverlay ||
                          ((Type == rbGroupHeader || Type == rbGroupFooter) &&
                           FPage->PrintOrder() == TRpPrintOrder::RowByRow);
        B->SetPlacing(false);
        // Placed as a band resized by hand: what it aligns to its width
        // follows a new paper at once.
        const TRpUnit BandUnits = B->Size()->Units();
        B->Size()->SetUnits(TRpUnit::Pixels);
        B->Size()->SetValue(1, Full ? PageWidth : ColumnWidth);
        B->Size()->SetUnits(BandUnits);
        Y += B->Height();
    }
}

void TCustomRpReport::SetHideBands(bool Value)
{
    // An unchanged value does nothing.
    if (Value == FHideBands)
        return;
    FHideBands = Value;
    SetBandValues();
}

void TCustomRpReport::SetRotateBands(int32_t Value)
{
    if (Value == FRotateBands)
        return;
    FRotateBands = Value;
    RebuildBandList();
    SetBandValues();
}

TRpBand* TCustomRpReport::CreateBand(TRpBandType BandType)
{
    // The band is owned by the report's owner when there is one, and otherwise by the report. Its
    // name is made unique within that owner.
    TComponent* BandOwner = Owner() ? Owner() : this;
    auto* Band = new TRpBand(BandOwner);
    Band->SetBandType(BandType);
    std::string Base;
    Band->BandComponentName(Base);
    Band->SetName(UniqueName(BandOwner, Base));
    Band->SetParent(this);
    return Band;
}
