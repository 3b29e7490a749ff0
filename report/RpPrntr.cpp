/*
 * Drives a report run either onto the device printer or into a list of page metafiles, and holds
 * the device settings the run prints with. TPrinterSettings reads a TPrinter's device mode into
 * paper, bin, duplex and offset fields, measured in tenths of a millimetre, and writes them back
 * before a job. TRpPrinter owns one of those, picks the shared or a private TPrinter, and moves
 * its status from mpReady through BeginDoc (mpBusy), one NewPage per page and EndDoc or AbortDoc
 * to mpFinished. A finished metafile run can then be printed, saved, previewed or replaced by one
 * loaded from a file. Page counts and progress reach a client window as posted messages, queued to
 * the GUI thread from worker threads, and a link component clears the window pointers when those
 * windows are freed.
 */
#include "report/RpPrntr.h"

#include "platform/application/Application.h"
#include "platform/core/ScopeGuard.h"
#include "platform/controls/TreeView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

int32_t CompositePrinterIndex = 0;

// Rounds to the nearest integer under the current rounding mode. In the default mode halves go to
// the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int RpRound(long double Value)
{
    return static_cast<int>(std::lrint(Value));
}

namespace {

// Device-mode fields are 16-bit, so a value outside that range is pinned to its end: 40000 becomes
// 32767 and -40000 becomes -32768.
int16_t Clamp16(int32_t Value)
{
    return static_cast<int16_t>(std::clamp<int32_t>(Value, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

int Ordinal(TRpPaperSize Value) { return static_cast<int>(Value); }

TRpPreviewInterfaceClass& previewClass()
{
    // Until a preview class is registered, the base interface class stands under its own name.
    static TRpPreviewInterfaceClass Class = TRpPreviewInterfaceClass::Of<TRpPreviewInterface>("TRpPreviewInterface");
    return Class;
}

// Lets pending window messages run; only the GUI thread has them.
void ProcessPendingMessages()
{
    if (IsMainThread())
        Application->ProcessMessages();
}

}  // namespace

// ---------------------------------------------------------------- the tables

const int cRpPaperTranslate[RpPaperSizeCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 256};

// Width and length in millimetres, one row per paper size from ordinal 1. Row S - 1 belongs to
// size S, since Default has no row. Callers multiply entries by 10 to get the tenths of a
// millimetre used elsewhere.
const long double cRpPaperSizeMetrics[RpPaperMetricsCount][2] = {
    {215.9L, 279.4L},  // Letter
    {215.9L, 279.4L},  // LetterSmall
    {279.4L, 431.8L},  // Tabloid
    {431.8L, 279.4L},  // Ledger
    {215.9L, 355.6L},  // Legal
    {139.7L, 215.9L},  // Statement
    {190.5L, 254.0L},  // Executive
    {297, 420},        // A3
    {210, 297},        // A4
    {210, 297},        // A4Small
    {148, 210},        // A5
    {250, 354},        // B4
    {182, 257},        // B5
    {215.9L, 330.2L},  // Folio
    {215, 275},        // Quarto
    {254.0L, 355.6L},  // 10x14
    {279.4L, 431.8L},  // 11x17
    {215.9L, 279.0L},  // Note
    {98.43L, 225.4L},  // Envelope #9
    {104.8L, 241.3L},  // Envelope #10
    {114.3L, 263.5L},  // Envelope #11
    {101.6L, 279.4L},  // Envelope #12
    {127.0L, 292.1L},  // Envelope #14
    {100, 100},        // C sheet
    {100, 100},        // D sheet
    {100, 100},        // E sheet
};

// Indexed by TRpBin ordinal. Each value is the device source code matched against dmDefaultSource
// and written back by ApplySettings.
const int cRpBinTranslate[RpBinCount] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 14};

std::string RpPaperName(TRpPaperSize Value)
{
    return LoadResString(RpPaperSizeName(Ordinal(Value)));
}

// ------------------------------------------------------------ TPrinterSettings

void TPrinterSettings::SetPrinter(TPrinter* Value)
{
    FPrinter = Value;
    // A named PDF file is output enough: the queues are not asked for.
    if (FPrinter && (FPrinter->PrintsToFile() || !FPrinter->Printers().empty()))
        GetPrinterSettings();
}

void TPrinterSettings::GetPrinterSettings()
{
    if (!FPrinter)
        return;
    // Pending messages run first, then the device, the driver name cut to 63 characters and the
    // port are copied. The handler may change DM or cancel; on a cancel the fields below keep
    // their former values.
    ProcessPendingMessages();
    FDevice = FPrinter->Device();
    FDriver = FPrinter->Driver().substr(0, 63);
    FPort = FPrinter->Port();
    TDeviceMode DM = FPrinter->DeviceMode();
    bool Cancel = false;
    if (const TRpPrinterSettingsEvent Handler = OnGetPrinterSettings)
        Handler(this, Cancel, &DM);
    if (Cancel)
        return;
    // A field counts only when every bit of Field is set in dmFields.
    const auto Has = [&DM](uint32_t Field) { return (DM.dmFields & Field) == Field; };

    FPixelsPerX = FPrinter->PixelsPerInchX();
    FPixelsPerY = FPrinter->PixelsPerInchY();
    // Copies default to 1. The bin falls back to First and the paper to Default when the device
    // code matches no table entry. Duplex is read only when the driver reports it.
    FCopies = Has(DM_COPIES) ? DM.dmCopies : 1;
    FOutputBin = TRpBin::First;
    if (Has(DM_DEFAULTSOURCE))
        for (int B = 0; B < RpBinCount; ++B)
            if (cRpBinTranslate[B] == DM.dmDefaultSource) {
                FOutputBin = static_cast<TRpBin>(B);
                break;
            }
    if (Has(DM_DUPLEX)) {
        FDuplex = DM.dmDuplex != DMDUP_SIMPLEX;
        FExtendedDuplex = DM.dmDuplex;
    }
    // Zero pixels per inch is read as 1, so the divisions below never divide by zero.
    const long double PerX = FPixelsPerX > 0 ? FPixelsPerX : 1;
    const long double PerY = FPixelsPerY > 0 ? FPixelsPerY : 1;
    ReadOffsets();
    FPaperSize = TRpPaperSize::Default;
    if (Has(DM_PAPERSIZE))
        for (int S = 0; S < RpPaperSizeCount; ++S)
            if (cRpPaperTranslate[S] == DM.dmPaperSize) {
                FPaperSize = static_cast<TRpPaperSize>(S);
                break;
            }
    // Pixels over pixels per inch gives inches, and times 254 gives tenths of a millimetre. A
    // 4960-pixel sheet at 600 per inch gives 2100, A4's 210 mm.
    FPaperWidth = RpRound(FPrinter->PhysicalWidth() / PerX * 254);
    FPaperLength = RpRound(FPrinter->PhysicalHeight() / PerY * 254);
    // A printer that names no sizes keeps the list as it was.
    const std::vector<int> Codes = FPrinter->SupportedPaperSizes();
    if (!Codes.empty()) {
        FPaperSizeSupported.fill(false);
        for (int Code : Codes)
            for (int S = 1; S < RpPaperSizeCount; ++S)
                if (cRpPaperTranslate[S] == Code) {
                    // The supported list has no slot for Default: slot S - 1 stands for size S.
                    // Each reported code marks the first size whose code matches it.
                    FPaperSizeSupported[static_cast<size_t>(S - 1)] = true;
                    break;
                }
    }
    // Custom is always allowed, whatever the driver listed.
    FPaperSizeSupported[static_cast<size_t>(Ordinal(TRpPaperSize::Custom) - 1)] = true;
    FPrintQuality = DM.dmPrintQuality;
    FCollate = DM.dmCollate;
    FColorOption = DM.dmColor;
}

void TPrinterSettings::ReadOffsets()
{
    if (!FPrinter)
        return;
    const long double PerX = FPrinter->PixelsPerInchX() > 0 ? FPrinter->PixelsPerInchX() : 1;
    const long double PerY = FPrinter->PixelsPerInchY() > 0 ? FPrinter->PixelsPerInchY() : 1;
    const int Left = FPrinter->PhysicalOffsetX();
    const int Top = FPrinter->PhysicalOffsetY();
    // Offsets are in tenths of a millimetre: at 600 per inch, 60 pixels give 25.
    FLeftOffset = RpRound(Left / PerX * 254);
    FTopOffset = RpRound(Top / PerY * 254);
    // What the printable area leaves of the sheet on the right and at the
    // bottom; never below nothing (the sheet's size is rounded).
    FRightOffset = std::max(0, RpRound((FPrinter->PhysicalWidth() - FPrinter->PageWidth() - Left) / PerX * 254));
    FBottomOffset = std::max(0, RpRound((FPrinter->PhysicalHeight() - FPrinter->PageHeight() - Top) / PerY * 254));
}

void TPrinterSettings::ApplySettings()
{
    if (!FPrinter)
        return;
    // Starts from the printer's current device mode, so fields not touched here keep the driver's
    // values.
    FDevice = FPrinter->Device();
    FDriver = FPrinter->Driver().substr(0, 63);
    FPort = FPrinter->Port();
    TDeviceMode DM = FPrinter->DeviceMode();
    const bool PaperCodes = (DM.dmFields & DM_PAPERSIZE) != 0;
    // Width and length are always written, in tenths of a millimetre, from PaperWidth/PaperLength,
    // so a table size gives its own dimensions.
    DM.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    DM.dmPaperLength = Clamp16(PaperLength());
    DM.dmPaperWidth = Clamp16(PaperWidth());
    // A paper code is written only when the driver reported one and a size other than Default was
    // chosen. A custom code, when enabled, replaces the table's code.
    if (PaperCodes && FPaperSize != TRpPaperSize::Default) {
        DM.dmFields |= DM_PAPERSIZE;
        DM.dmPaperSize = Clamp16(FUseCustomPaperCode ? FCustomPaperCode : cRpPaperTranslate[Ordinal(FPaperSize)]);
    }
    DM.dmFields |= DM_COPIES;
    DM.dmCopies = Clamp16(FCopies);
    DM.dmFields |= DM_DUPLEX;
    // A raw duplex code read from the driver wins. Otherwise true maps to DMDUP_HORIZONTAL and
    // false to DMDUP_SIMPLEX.
    DM.dmDuplex = Clamp16(FExtendedDuplex != 0 ? FExtendedDuplex : FDuplex ? DMDUP_HORIZONTAL : DMDUP_SIMPLEX);
    DM.dmFields |= DM_DEFAULTSOURCE;
    DM.dmDefaultSource =
        Clamp16(FUseCustomBinCode ? FCustomBinCode : cRpBinTranslate[static_cast<int>(FOutputBin)]);
    DM.dmFields |= DM_ORIENTATION;
    DM.dmOrientation = static_cast<int16_t>(FOrientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    DM.dmPrintQuality = Clamp16(FPrintQuality);
    DM.dmCollate = Clamp16(FCollate);
    DM.dmColor = Clamp16(FColorOption);
    bool Cancel = false;
    // The handler sees the finished mode and may edit it or cancel. A cancel leaves the printer's
    // device mode as it was.
    if (const TRpPrinterSettingsEvent Handler = OnApplySettings)
        Handler(this, Cancel, &DM);
    if (!Cancel)
        FPrinter->SetDeviceMode(DM);
}

bool TPrinterSettings::Supported(uint32_t Setting) const
{
    // True only when every bit of Setting is in the printer's current dmFields, and false without
    // a printer. The setters below silently drop a value when this is false.
    return FPrinter && (FPrinter->DeviceMode().dmFields & Setting) == Setting;
}

void TPrinterSettings::SetCopies(int32_t Value)
{
    if (Supported(DM_COPIES))
        FCopies = Value;
}

void TPrinterSettings::SetDuplex(bool Value)
{
    if (Supported(DM_DUPLEX))
        FDuplex = Value;
}

void TPrinterSettings::SetOrientation(TPrinterOrientation Value)
{
    if (Supported(DM_ORIENTATION))
        FOrientation = Value;
}

void TPrinterSettings::SetOutputBin(TRpBin Value)
{
    if (Supported(DM_DEFAULTSOURCE))
        FOutputBin = Value;
}

void TPrinterSettings::SetPaperSize(TRpPaperSize Value)
{
    // Default is always taken. Any other size is taken only when PaperSizeSupported says the
    // printer has it; otherwise the call is ignored.
    if (Value == TRpPaperSize::Default || PaperSizeSupported(Value))
        FPaperSize = Value;
}

bool TPrinterSettings::PaperSizeSupported(TRpPaperSize Value) const
{
    const int S = Ordinal(Value);
    // Default (0) and out-of-range ordinals are never supported.
    return S >= 1 && S < RpPaperSizeCount && FPaperSizeSupported[static_cast<size_t>(S - 1)];
}

int32_t TPrinterSettings::PaperWidth() const
{
    // Default and Custom use the dimensions read from the printer. A table size gives its table
    // width, so A4 gives 2100.
    if (FPaperSize == TRpPaperSize::Default || FPaperSize == TRpPaperSize::Custom)
        return FPaperWidth;
    return RpRound(cRpPaperSizeMetrics[Ordinal(FPaperSize) - 1][0] * 10);
}

int32_t TPrinterSettings::PaperLength() const
{
    if (FPaperSize == TRpPaperSize::Default || FPaperSize == TRpPaperSize::Custom)
        return FPaperLength;
    return RpRound(cRpPaperSizeMetrics[Ordinal(FPaperSize) - 1][1] * 10);
}

// ---------------------------------------------------------- TRpPrinterSettings

void TRpPrinterSettings::Assign(TPersistent* Source)
{
    auto* S = dynamic_cast<TRpPrinterSettings*>(Source);
    // Only another TRpPrinterSettings is copied field by field; anything else goes to the base
    // Assign.
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    TRpPrinterSettingsFields::operator=(*S);
}

void TRpPrinterSettings::ApplySettings(TRpPrinter* APrinter) const
{
    // The printer index goes first because SetPrinterIndex re-reads the device settings, which
    // would overwrite any value set before it.
    APrinter->SetPrinterIndex(FPrinterIndex);
    APrinter->SetPaperSize(FPaperSize);
    APrinter->SetCopies(FCopies);
    APrinter->SetDuplex(FDuplex);
    APrinter->SetOrientation(FOrientation);
    APrinter->SetBin(FOutputBin);
    APrinter->SetTitle(FTitle);
}

// ----------------------------------------------------------- preview classes

void RegisterPreviewClass(const TRpPreviewInterfaceClass& AClass)
{
    previewClass() = AClass;
}

const TRpPreviewInterfaceClass& RegisteredPreviewClass()
{
    return previewClass();
}

// ------------------------------------------------------------------ TRpPrinter

// Hears of the printer's Client and Master windows going.
class TRpPrinterLink : public TComponent {
public:
    // Holds only a plain pointer. The printer owns this link, so the printer outlives it.
    explicit TRpPrinterLink(TRpPrinter* APrinter) : TComponent(nullptr), FPrinter(APrinter) {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // A watched window being freed clears whichever of client, master and former client
        // pointed at it.
        if (Operation == opRemove)
            FPrinter->WindowGone(AComponent);
    }

private:
    TRpPrinter* FPrinter;
};

// FAlive lets work queued from other threads find out whether this printer still exists (see
// PostToClient).
TRpPrinter::TRpPrinter(TComponent* AOwner)
    : FLink(std::make_unique<TRpPrinterLink>(this)), FAlive(std::make_shared<TRpPrinter*>(this))
{
    // The shared application printer decides whether any output exists. It is also the printer
    // used when the host asks for the standard one; otherwise a private TPrinter is owned.
    TPrinter* Shared = ::Printer();
    FPrintersAvailable = Shared->PrintsToFile() || !Shared->Printers().empty();
    FSettings = std::make_unique<TPrinterSettings>();
    // Only an owner that is an IRpPrinterHost becomes the parent report and passes on its memory
    // limit and printer choice.
    if (const auto* Host = dynamic_cast<const IRpPrinterHost*>(AOwner)) {
        FParentReport = AOwner;
        FSettings->SetUseStandardPrinter(Host->HostPrinterSettings().UseStandardprinter());
        FSettings->SetMemoryLimit(Host->HostPrinterSettings().MemoryLimit());
    } else {
        FSettings->SetUseStandardPrinter(false);
    }
    if (FSettings->UseStandardPrinter()) {
        FPrinter = Shared;
    } else {
        FOwnPrinter = std::make_unique<TPrinter>();
        FPrinter = FOwnPrinter.get();
    }
    if (FPrintersAvailable) {
        // The private printer takes over the shared one's queue and file
        // before the settings are read, so that they describe the output
        // the pages go to; the queues the shared one read (the print
        // dialog reads them as it opens) are not asked for again.
        if (FOwnPrinter)
            FPrinter->AssignOutput(*Shared);
        ProcessPendingMessages();
        FSettings->SetPrinter(FPrinter);
    }
    // The wastes start from the offsets read here; BeginDoc reads them again for the run.
    FTopWaste = FSettings->TopOffset();
    FLeftWaste = FSettings->LeftOffset();
    FPageList = std::make_unique<TRpPageList>();
}

TRpPrinter::~TRpPrinter()
{
    // The listener gets PrintEnded and any unfinished run is ended before the client is told this
    // printer is freed.
    SetProgressListener(nullptr);
    if (FStatus != mpReady)
        Cleanup();
    if (auto* C = dynamic_cast<IRpPrinterClient*>(FClient))
        C->RpPrinterFreed(this);
}

void TRpPrinter::Cleanup()
{
    // A busy run is marked cancelled, and its printer job is aborted if one was begun. The page,
    // stream and list are then dropped and the status returns to mpReady.
    if (FStatus == mpBusy) {
        FCancelled = true;
        if (FDestination == rpdPrinter && FPrinter->Printing())
            FPrinter->Abort();
    }
    DropPage();
    FPageList->SetStream(nullptr);
    FPageList->Clear();
    FStatus = mpReady;
}

// Positions in tenths of a millimetre from the sheet's edge become device pixels from the
// printable corner. At 600 per inch with a left waste of 42, X = 200 gives 158 x 600 / 254, which
// rounds to 373.
int TRpPrinter::XPos(long double X) const { return RpRound((X - FLeftWaste) * FXFactor); }
int TRpPrinter::YPos(long double Y) const { return RpRound((Y - FTopWaste) * FYFactor); }
int TRpPrinter::XSize(long double X) const { return RpRound(X * FXFactor); }
int TRpPrinter::YSize(long double Y) const { return RpRound(Y * FYFactor); }

// Only a printer has unprintable margins; a metafile run starts at the sheet's edge.
int32_t TRpPrinter::LeftWaste() const { return FDestination == rpdPrinter ? FSettings->LeftOffset() : 0; }
int32_t TRpPrinter::TopWaste() const { return FDestination == rpdPrinter ? FSettings->TopOffset() : 0; }

TRpMargins TRpPrinter::Unprintable() const
{
    return FDestination == rpdPrinter ? FSettings->Unprintable() : TRpMargins{};
}

void TRpPrinter::UseScreenFactors()
{
    // Written only when they change: a preview reads them while a worker
    // thread begins the run.
    const long double Factor = Screen->PixelsPerInch() / 254.0L;
    if (FXFactor != Factor || FYFactor != Factor) {
        FYFactor = Factor;
        FXFactor = Factor;
    }
}

// Pixels per tenth of a millimetre: 600 per inch gives about 2.362.
void TRpPrinter::UsePrinterFactors()
{
    FXFactor = FPrinter->PixelsPerInchX() / 254.0L;
    FYFactor = FPrinter->PixelsPerInchY() / 254.0L;
}

void TRpPrinter::BeginDoc()
{
    // A run in progress stays as it is.
    if (FStatus != mpReady)
        throw ERpError(LoadResString(SRpPrinterNotReady));
    // A fresh run: the leftover page, the counters and the cancel flag are reset.
    FPageMetafile.reset();
    FAvailablePages = 0;
    FCancelled = false;
    if (FDestination == rpdPrinter) {
        FSettings->ApplySettings();
        // The margins of the paper and orientation the run prints on.
        FSettings->ReadOffsets();
    }
    FTopWaste = TopWaste();
    FLeftWaste = LeftWaste();
    FPageNumber = 0;
    FPageCount = 0;
    FStatus = mpBusy;
    // A metafile run gets a new stream bounded by the memory limit and draws at screen factors. A
    // printer run draws at the printer's factors.
    if (FDestination == rpdMetafile) {
        FPageList->SetStream(std::make_unique<TRpStream>(FSettings->MemoryLimit()));
        FPageList->Clear();
        UseScreenFactors();
    } else {
        UsePrinterFactors();
    }
}

bool TRpPrinter::CurrentPageOK() const
{
    // FFirstPage and FLastPage bound the printed pages, and 0 means no bound. With 3 and 5, pages
    // 1 and 2 and every page from 6 on fall outside.
    return !((FFirstPage > 0 && FPageCount < FFirstPage) || (FLastPage > 0 && FPageCount > FLastPage));
}

void TRpPrinter::NewPage()
{
    if (FStatus != mpBusy)
        throw ERpError(LoadResString(SRpIllegalNewPage));
    // The first call has no page to finish. Each later call finishes the page before and counts it
    // as available.
    if (FPageNumber > 0) {
        FinishPage();
        SetAvailablePages(FAvailablePages + 1);
    }
    ++FPageCount;
    ++FPageNumber;
    // On a printer, a page outside the range is still drawn, but onto a scratch metafile that
    // FinishPage drops.
    if (FDestination == rpdPrinter && CurrentPageOK())
        OpenPrinterPage();
    else
        OpenMetafilePage();
}

void TRpPrinter::OpenMetafilePage()
{
    // The metafile is sized in device pixels for the page as turned by the orientation. Drawing
    // uses screen factors, and hyperlinks are collected only for metafile pages.
    FPageMetafile = std::make_unique<TMetafile>();
    FPageMetafile->SetWidth(XSize(PaperWidthValue()));
    FPageMetafile->SetHeight(YSize(PaperLengthValue()));
    FMetafileCanvas = std::make_unique<TMetafileCanvas>(FPageMetafile.get(), nullptr);
    FCanvas = FMetafileCanvas.get();
    UseScreenFactors();
    FHyperlinks = std::make_unique<THyperlinkList>();
}

void TRpPrinter::OpenPrinterPage()
{
    // The printer's page ends when the next one starts or the job ends, so
    // the last page in the range leaves no blank sheet behind it.
    if (FPrinter->Printing()) {
        FPrinter->NewPage();
    } else {
        // The first page in the range starts the job, with its title set.
        FPrinter->SetTitle(FTitle);
        FPrinter->BeginDoc();
    }
    FCanvas = FPrinter->Canvas();
    UsePrinterFactors();
}

void TRpPrinter::FinishPage()
{
    if (FDestination == rpdMetafile) {
        FCanvas = nullptr;
        FMetafileCanvas.reset();   // completes the metafile
        // The page goes into the list, then the local metafile and its hyperlinks are released.
        if (FPageMetafile)
            FPageList->AddPage(FPageMetafile.get());
        FPageMetafile.reset();
        FHyperlinks.reset();
    } else {
        // A printed page stays on the printer; a scratch page goes.
        DropPage();
    }
}

void TRpPrinter::DropPage()
{
    // The canvas is cleared first, as it may point into the metafile canvas freed next.
    FCanvas = nullptr;
    FMetafileCanvas.reset();
    FPageMetafile.reset();
    FHyperlinks.reset();
}

void TRpPrinter::EndDoc()
{
    if (FStatus != mpBusy)
        return;
    // A printer run ends its job only if a page in range ever began it. A metafile run finishes
    // its last page.
    if (FDestination == rpdPrinter) {
        DropPage();
        if (FPrinter->Printing())
            FPrinter->EndDoc();
    } else if (FPageNumber > 0) {
        FinishPage();
    }
    // The last page counts as available here, whatever the destination. Messages run after the
    // status turns mpFinished, then the page list is finished or the after-print handler runs.
    SetAvailablePages(FAvailablePages + 1);
    FStatus = mpFinished;
    ProcessPendingMessages();
    if (FDestination == rpdMetafile)
        FPageList->Finish();
    else
        AfterPrint();
}

void TRpPrinter::AbortDoc()
{
    if (FStatus != mpBusy)
        return;
    // A printer job is thrown away. A metafile run keeps its pages, the page in progress included,
    // and the status still becomes mpFinished.
    if (FDestination == rpdPrinter) {
        DropPage();
        FPrinter->Abort();
    } else {
        if (FPageMetafile) {
            FinishPage();
            SetAvailablePages(FAvailablePages + 1);
        }
        // The header counts the pages kept, so a file saved from them (or
        // the stream itself) never announces fewer pages than it holds.
        FPageList->Finish();
    }
    FStatus = mpFinished;
}

std::unique_ptr<TMetafile> TRpPrinter::Page(int Index)
{
    // Returns a page only during or after a run, and only for 1 to the page count; otherwise null.
    // The caller owns the returned metafile.
    if ((FStatus == mpBusy || FStatus == mpFinished) && Index >= 1 && Index <= FPageCount)
        return FPageList->GetPage(Index);
    return nullptr;
}

void TRpPrinter::GetPageEx(int Index, std::unique_ptr<TMetafile>& Metafile, std::unique_ptr<THyperlinkList>& Links)
{
    FPageList->GetPageEx(Index, Metafile, Links);
}

int32_t TRpPrinter::PaperWidthValue() const
{
    // A landscape page is as wide as the paper is long.
    return Orientation() == poLandscape ? FSettings->PaperLength() : FSettings->PaperWidth();
}

int32_t TRpPrinter::PaperLengthValue() const
{
    return Orientation() == poLandscape ? FSettings->PaperWidth() : FSettings->PaperLength();
}

void TRpPrinter::AfterPrint()
{
    if (const TNotifyEvent Handler = OnAfterPrint) {
        try {
            Handler(this);
        } catch (...) {
            // A failing after-print handler does not make the print fail.
        }
    }
}

void TRpPrinter::Print(TRpProgressListener* Progress)
{
    // With a master window, a finished run that was not loaded from a file is printed by the
    // master: the master gets CM_RPPRINT and this call returns.
    if (FMaster && !FPrintStoredPages && FStatus == mpFinished) {
        PostMessage(dynamic_cast<TMessageTarget*>(FMaster), CM_RPPRINT);
        return;
    }
    // A print asked for while this one runs (its progress window lets
    // messages through) is refused rather than dropping this one's job.
    if (FStatus != mpFinished || !FPrintersAvailable || FPrintingPages)
        return;
    // Only the pages there are: no blank sheets after the last one, and no
    // job at all when the range starts after it.
    const int First = std::max(FFirstPage, 1);
    const int Last = FLastPage > 0 ? std::min<int>(FLastPage, FPageCount) : static_cast<int>(FPageCount);
    // With no bounds and 7 pages this prints 1 to 7. A first page of 9 makes First 9 greater than
    // Last 7, and nothing prints.
    if (First > Last)
        return;
    FCancelled = false;
    FPrinter->SetTitle(FTitle);
    // Any leftover job is aborted before the settings go to the device and a new job begins.
    FPrinter->Abort();
    FSettings->ApplySettings();
    FPrinter->BeginDoc();
    // On an exception the job is aborted; the guard is released only after a normal end.
    // FPrintingPages is true for the scope and restored afterwards.
    TScopeExit DropJob([this] { FPrinter->Abort(); });
    TValueRollback<bool> Printing(FPrintingPages, true);
    {
        // The progress goes to the listener only; then the former client
        // (a preview printing its pages) is the client again, unless it went.
        FFormerClient = FClient;
        SetClient(nullptr);
        TScopeExit GiveBack([this] { SetClient(std::exchange(FFormerClient, nullptr)); });
        TRpProgressListener* const Former = FProgressListener;
        if (Progress)
            SetProgressListener(Progress);
        TScopeExit EndProgress([this, Progress, Former] {
            if (Progress)
                SetProgressListener(Former);
        });
        // Messages run before each page, so a cancel from the progress window stops the loop
        // before the next page is drawn. Progress is the share of the range done: page 2 of 1 to 4
        // gives 50.
        for (int I = First; I <= Last && !FCancelled; ++I) {
            ProcessPendingMessages();
            if (FCancelled)
                break;
            SetPageNumber(I);
            SetProgress(RpRound(static_cast<long double>(I - First + 1) / (Last - First + 1) * 100));
            if (std::unique_ptr<TMetafile> Page = FPageList->GetPage(I))
                FPrinter->Canvas()->StretchDraw(Rect(0, 0, FPrinter->PageWidth(), FPrinter->PageHeight()), Page.get());
            // A sheet break goes only between pages, never after the last one.
            if (I < Last && !FCancelled)
                FPrinter->NewPage();
        }
    }
    // By here the scope guards above have restored the client and the listener.
    if (FCancelled)
        FPrinter->Abort();
    else
        FPrinter->EndDoc();
    DropJob.Release();
    AfterPrint();
}

void TRpPrinter::PrintMetafileDirect(const std::string& FileName, int FromPage, int ToPage)
{
    if (FStatus != mpFinished)
        return;
    // The range is clipped to 1 through the page count, and an empty range begins no job. Pages go
    // to the application's shared printer, not to FPrinter.
    FromPage = std::max(FromPage, 1);
    ToPage = std::min<int>(ToPage, FPageCount);
    if (FromPage > ToPage)
        return;
    TPrinter* P = ::Printer();
    P->BeginDoc();
    TScopeExit DropJob([P] { P->Abort(); });
    long double Width = P->PageWidth();
    long double Height = P->PageHeight();
    // Custom paper is drawn at its own size in pixels (tenths of a millimetre times pixels per
    // tenth); other sizes fill the printable page.
    if (PaperSize() == TRpPaperSize::Custom) {
        Width = PaperWidth() * (P->PixelsPerInchX() / 254.0L);
        Height = PaperLength() * (P->PixelsPerInchY() / 254.0L);
    }
    for (int I = FromPage; I <= ToPage; ++I) {
        if (std::unique_ptr<TMetafile> Page = FPageList->GetPage(I))
            P->Canvas()->StretchDraw(Rect(0, 0, RpRound(Width), RpRound(Height)), Page.get());
        if (I < ToPage)
            P->NewPage();
    }
    P->EndDoc();
}

void TRpPrinter::Save(const std::string& FileName)
{
    // Nothing is written unless a run has finished.
    if (FStatus == mpFinished)
        FPageList->SaveToFile(FileName);
}

void TRpPrinter::Load(const std::string& FileName)
{
    // A run under way ends; the pages shown stay when the file cannot be
    // read (the page list keeps them on a failure).
    if (FStatus == mpBusy)
        Cleanup();
    FPageList->LoadFromFile(FileName);
    DropPage();
    // The page count comes from the file. Screen factors apply because metafile runs record their
    // pages at screen factors.
    FPageCount = FPageList->PageCount();
    UseScreenFactors();
    if (FPageCount > 0) {
        // The page in steps of 4 mm; the first paper size of that size, in
        // either orientation, is taken.
        int W = 0;
        int H = 0;
        if (const std::unique_ptr<TMetafile> First = FPageList->GetPage(1)) {
            // Pixels go back to tenths of a millimetre, then into steps of 40. A 96 PPI A4 page of
            // about 794 by 1122 pixels gives 52 by 74, the same as A4's 210 / 4 and 297 / 4, so A4
            // is taken in portrait.
            W = static_cast<int>(std::trunc(First->Width() / FXFactor / 40));
            H = static_cast<int>(std::trunc(First->Height() / FXFactor / 40));
        }
        for (int S = Ordinal(TRpPaperSize::Letter); S <= Ordinal(TRpPaperSize::ESheet); ++S) {
            const int TW = static_cast<int>(std::trunc(cRpPaperSizeMetrics[S - 1][0] / 4));
            const int TL = static_cast<int>(std::trunc(cRpPaperSizeMetrics[S - 1][1] / 4));
            if (TW == W && TL == H) {
                SetPaperSize(static_cast<TRpPaperSize>(S));
                SetOrientation(poPortrait);
                break;
            }
            if (TW == H && TL == W) {
                SetPaperSize(static_cast<TRpPaperSize>(S));
                SetOrientation(poLandscape);
                break;
            }
        }
    }
    // A loaded file counts as a finished run, and the setup and export handlers are cleared.
    // FPrintStoredPages makes Print print these pages itself instead of handing them to a master.
    FStatus = mpFinished;
    OnPrintSetup = nullptr;
    OnExportToFilter = nullptr;
    FPrintStoredPages = true;
}

void TRpPrinter::Preview()
{
    // An OnPreview handler replaces the built-in preview. Otherwise the registered class makes
    // one, and without a maker nothing is shown.
    if (const TRpPreviewEvent Handler = OnPreview) {
        Handler(this);
        return;
    }
    const TRpPreviewInterfaceClass Class = RegisteredPreviewClass();
    if (!Class.Create)
        return;
    const std::unique_ptr<TRpPreviewInterface> Interface = Class.Create(nullptr);
    // The preview form that the interface shows is kept in FPreviewForm.
    FPreviewForm = Interface->Show(this);
}

void TRpPrinter::PreviewModal()
{
    // Makes the same choice as Preview, but the preview is shown modally.
    if (const TRpPreviewEvent Handler = OnPreview) {
        Handler(this);
        return;
    }
    const TRpPreviewInterfaceClass Class = RegisteredPreviewClass();
    if (!Class.Create)
        return;
    const std::unique_ptr<TRpPreviewInterface> Interface = Class.Create(nullptr);
    Interface->ShowModal(this);
}

void TRpPrinter::PrintSetup()
{
    // Without an OnPrintSetup handler the call does nothing; loading a file clears that handler.
    if (const TRpPrintSetupEvent Handler = OnPrintSetup)
        Handler(this);
}

void TRpPrinter::ClosePreview(TControl* Sender)
{
    // The message is sent, not posted, so the master handles the close before this returns; this
    // printer goes as the message's parameter.
    if (FMaster)
        SendMessage(dynamic_cast<TMessageTarget*>(FMaster), CM_RPPREVIEWCLOSE, 0, reinterpret_cast<intptr_t>(this));
}

void TRpPrinter::ExportToFilter(TRpExportFilter* Filter)
{
    if (const TRpExportToFilterEvent Handler = OnExportToFilter)
        Handler(Filter);
}

void TRpPrinter::AddHyperlink(const TRect& Area, const std::string& Link)
{
    // Links are kept only while a metafile page is open; on a printer page they are dropped.
    if (FHyperlinks)
        FHyperlinks->push_back(std::make_unique<THyperlink>(Area, Link));
}

void TRpPrinter::AddOutline(int Level, const std::string& Title, const TRect& Area)
{
    // Outline entries are recorded only during a run, against the current page number.
    if (FStatus == mpBusy)
        FPageList->AddOutline(Level, Title, Area, FPageNumber);
}

void TRpPrinter::Watch(TWinControl* Window)
{
    if (Window)
        Window->FreeNotification(FLink.get());
}

void TRpPrinter::Unwatch(TWinControl* Window)
{
    // The free notification stays while the window still holds any of the three roles.
    if (Window && Window != FClient && Window != FMaster && Window != FFormerClient)
        FLink->RemoveFreeNotification(Window);
}

void TRpPrinter::WindowGone(TComponent* Window)
{
    if (Window == FClient)
        FClient = nullptr;
    if (Window == FMaster)
        FMaster = nullptr;
    if (Window == FFormerClient)
        FFormerClient = nullptr;
}

void TRpPrinter::SetClient(TWinControl* Value)
{
    // The new window is watched before the old one is released, so a window that is set again
    // keeps its notification.
    TWinControl* const Old = std::exchange(FClient, Value);
    Watch(Value);
    Unwatch(Old);
}

void TRpPrinter::SetMaster(TWinControl* Value)
{
    TWinControl* const Old = std::exchange(FMaster, Value);
    Watch(Value);
    Unwatch(Old);
}

void TRpPrinter::PostToClient(uint32_t Msg, intptr_t WParam)
{
    if (!IsMainThread()) {
        // A run on a worker thread: the client is looked at on the GUI
        // thread, where it is set and freed; a printer freed before then
        // sends nothing.
        QueueToMainThread([Alive = std::weak_ptr<TRpPrinter*>(FAlive), Msg, WParam] {
            if (const std::shared_ptr<TRpPrinter*> P = Alive.lock())
                (*P)->PostToClient(Msg, WParam);
        });
        return;
    }
    // On the GUI thread, a message is posted only when a client is set.
    if (FClient)
        PostMessage(dynamic_cast<TMessageTarget*>(FClient), Msg, WParam);
}

void TRpPrinter::SetAvailablePages(int32_t Value)
{
    FAvailablePages = Value;
    // Every count change is posted to the client as CM_RPPAGEAVAILABLE with the new count.
    PostToClient(CM_RPPAGEAVAILABLE, Value);
}

void TRpPrinter::SetProgress(int32_t Value)
{
    FProgress = Value;
    PostToClient(CM_RPPROGRESSUPDATE, Value);
    // The listener is called directly only on the GUI thread, while the client hears by message
    // from either thread.
    if (FProgressListener && IsMainThread())
        FProgressListener->ShowProgress(Value);
}

void TRpPrinter::SetProgressListener(TRpProgressListener* Value)
{
    if (Value == FProgressListener)
        return;
    // Replacing a listener ends the old one's display before the new one starts. Setting the same
    // listener again does nothing.
    if (TRpProgressListener* Old = std::exchange(FProgressListener, Value))
        Old->PrintEnded();
    if (Value)
        Value->PrintStarted(this);
}

void TRpPrinter::SetShowingPreview(bool Value)
{
    const bool Was = FShowingPreview;
    // Taken before the handler runs, which may free this printer.
    FShowingPreview = Value;
    // Only the change from shown to hidden counts: a busy run is cancelled, then OnAfterPreview
    // runs.
    if (Was && !Value) {
        if (FStatus == mpBusy)
            Cancel();
        if (const TNotifyEvent Handler = OnAfterPreview)
            Handler(this);
    }
}

void TRpPrinter::SetPrinterIndex(int Index)
{
    // Only a private printer changes queue. The device mode is reset to the new queue's defaults
    // and read back into the settings.
    if (!FPrintersAvailable || !FOwnPrinter)
        return;
    FPrinter->SetPrinterIndex(Index);
    FPrinter->ResetDeviceMode();
    FSettings->GetPrinterSettings();
}

void TRpPrinter::SetOutline(TTreeView* Value)
{
    FOutline = Value;
    // A null view leaves the outline with no tree nodes.
    FPageList->Outline()->SetTreeNodes(Value ? Value->Items() : nullptr);
}

void TRpPrinter::SetPageNumber(int32_t Value)
{
    // Values outside 1 through the page count are ignored.
    if (Value >= 1 && Value <= FPageCount)
        FPageNumber = Value;
}

// ------------------------------------------------------------ unit functions

TRpPrinter* RpPrinter()
{
    // Kept for the program's life, like the application's printer it may use.
    static TRpPrinter* const Shared = new TRpPrinter(nullptr);
    return Shared;
}

int AnsiPos(const std::string& Substr, const std::string& S)
{
    // Returns a 1-based position, or 0 when the text is not found or Substr is empty: "lo" in
    // "hello" gives 4.
    if (Substr.empty())
        return 0;
    const size_t At = S.find(Substr);
    return At == std::string::npos ? 0 : static_cast<int>(At) + 1;
}

std::unique_ptr<TStringList> GetFonts()
{
    auto List = std::make_unique<TStringList>();
    // Lists the fonts of the application's shared printer, not of this report's own printer.
    for (const std::string& Name : ::Printer()->Fonts())
        List->Add(Name);
    return List;
}
