#include "platform/graphics/Printers.h"

#include "platform/application/Application.h"
#include "platform/graphics/PrintServer.h"
#include "platform/private/CanvasQt.h"
#include "platform/private/FontFamily.h"
#include "platform/core/SysUtils.h"

#include <QFile>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>

namespace {

// Every paper code with its size in millimetres, portrait. A size that is
// one of Qt's standard sizes to the hundredth of a millimetre goes to the
// print system under that size's name; the others as custom sizes.
struct TPaper {
    int Code;
    double Width, Length;
    const char* Name;   // as printer descriptions name it ("": none)
};

const TPaper Papers[] = {
    {DMPAPER_LETTER, 215.9, 279.4, "Letter"},     {DMPAPER_LETTERSMALL, 215.9, 279.4, "LetterSmall"},
    {DMPAPER_TABLOID, 279.4, 431.8, "Tabloid"},   {DMPAPER_LEDGER, 431.8, 279.4, "Ledger"},
    {DMPAPER_LEGAL, 215.9, 355.6, "Legal"},       {DMPAPER_STATEMENT, 139.7, 215.9, "Statement"},
    {DMPAPER_EXECUTIVE, 190.5, 254, "Executive"}, {DMPAPER_A3, 297, 420, "A3"},
    {DMPAPER_A4, 210, 297, "A4"},                 {DMPAPER_A4SMALL, 210, 297, "A4Small"},
    {DMPAPER_A5, 148, 210, "A5"},                 {DMPAPER_B4, 250, 354, "B4"},
    {DMPAPER_B5, 182, 257, "B5"},                 {DMPAPER_FOLIO, 215.9, 330.2, "Folio"},
    {DMPAPER_QUARTO, 215, 275, "Quarto"},         {DMPAPER_10X14, 254, 355.6, "10x14"},
    {DMPAPER_11X17, 279.4, 431.8, "11x17"},       {DMPAPER_NOTE, 215.9, 279, "Note"},
    {DMPAPER_ENV_9, 98.43, 225.4, "Env9"},        {DMPAPER_ENV_10, 104.8, 241.3, "Env10"},
    {DMPAPER_ENV_11, 114.3, 263.5, "Env11"},      {DMPAPER_ENV_12, 101.6, 279.4, "Env12"},
    {DMPAPER_ENV_14, 127, 292.1, "Env14"},        {DMPAPER_CSHEET, 100, 100, ""},
    {DMPAPER_DSHEET, 100, 100, ""},               {DMPAPER_ESHEET, 100, 100, ""},
    {DMPAPER_ENV_DL, 110, 220, "EnvDL"},          {DMPAPER_ENV_C5, 162, 229, "EnvC5"},
};

const TPaper* PaperOf(int Code)
{
    for (const TPaper& P : Papers)
        if (P.Code == Code)
            return &P;
    return nullptr;
}

int Tenths(double Millimetres) { return static_cast<int>(std::lround(Millimetres * 10)); }

QPageSize PageSizeOf(double Width, double Length)
{
    return QPageSize(QSizeF(Width, Length), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The first code whose size is Width x Length (0.1 mm) to within 0.2 mm, 0 when none.
int CodeOfSize(double Width, double Length)
{
    for (const TPaper& P : Papers)
        if (std::abs(P.Width * 10 - Width) <= 2 && std::abs(P.Length * 10 - Length) <= 2)
            return P.Code;
    return 0;
}

}  // namespace

struct TPrinter::TJob {
    // Destroyed in reverse: the surface, then the painter, then the device.
    std::unique_ptr<QPagedPaintDevice> Device;
    QPainter Painter;
    std::unique_ptr<TCanvasSurface> Surface;
    std::string File;
};

namespace {

void RefuseWhilePrinting(bool Printing)
{
    if (Printing)
        throw EPrinter("Printing in progress");
}

}  // namespace

TPrinter::TPrinter() = default;

TPrinter::~TPrinter()
{
    if (FPrinting)
        Abort();
}

const std::vector<std::string>& TPrinter::Printers()
{
    if (!FPrintersRead)
        Refresh();
    return FPrinters;
}

void TPrinter::Refresh()
{
    EnsureApplication();
    const std::string Selected = FPrinterIndex >= 0 ? FPrinters[static_cast<size_t>(FPrinterIndex)] : std::string();
    FPrinters.clear();
    FSilentServer.clear();
    // The print system would wait on a server that does not answer for a
    // minute and more, and again on every later question.
    if (TPrintServer::State() == TPrintServerState::Silent)
        FSilentServer = TPrintServer::Name();
    else
        for (const QString& Name : QPrinterInfo::availablePrinterNames())
            FPrinters.push_back(Name.toStdString());
    FPrintersRead = true;
    // The queue chosen stays chosen wherever it now stands in the list; one
    // that is gone gives way to the default.
    const auto It = std::find(FPrinters.begin(), FPrinters.end(), Selected);
    FPrinterIndex = Selected.empty() || It == FPrinters.end() ? -1 : static_cast<int>(It - FPrinters.begin());
    Changed();
}

void TPrinter::AssignOutput(const TPrinter& Source)
{
    RefuseWhilePrinting(FPrinting);
    FPrinters = Source.FPrinters;
    FPrintersRead = Source.FPrintersRead;
    FSilentServer = Source.FSilentServer;
    FPrinterIndex = Source.FPrinterIndex;
    FFileName = Source.FFileName;
    FFileFolder = Source.FFileFolder;
    Changed();
}

void TPrinter::Changed()
{
    FMetrics.reset();
    FSupportedFields = 0;
}

void TPrinter::SetPrinterIndex(int Value)
{
    RefuseWhilePrinting(FPrinting);
    // The default needs no list of the queues.
    if (Value < -1 || (Value >= 0 && Value >= static_cast<int>(Printers().size())))
        throw EPrinter("Printer selected is not valid");
    FPrinterIndex = Value;
    Changed();
}

void TPrinter::SetFileName(const std::string& Value)
{
    RefuseWhilePrinting(FPrinting);
    FFileName = Value;
    Changed();
}

bool TPrinter::PrintsToFile() { return !FFileName.empty() || Printers().empty(); }

bool TPrinter::WritesPdf()
{
    if (!PrintsToFile())
        return false;
    // Only the print system writes a PDF file in grey, and it would wait on
    // a server that does not answer for minutes: the file is then written
    // in colour.
    return FColor != DMCOLOR_MONOCHROME || TPrintServer::State() == TPrintServerState::Silent;
}

void TPrinter::SetOrientation(TPrinterOrientation Value)
{
    RefuseWhilePrinting(FPrinting);
    FOrientation = Value;
    Changed();
}

bool TPrinter::SetPaperSize(int Code)
{
    RefuseWhilePrinting(FPrinting);
    if (Code != DMPAPER_USER && !PaperOf(Code))
        return false;
    FPaperCode = Code;
    Changed();
    return true;
}

void TPrinter::SetCustomPaperSize(int Width, int Length)
{
    RefuseWhilePrinting(FPrinting);
    if (Width <= 0 || Length <= 0)
        throw EPrinter("Paper size is not valid");
    FCustomWidth = Width;
    FCustomLength = Length;
    FPaperCode = DMPAPER_USER;
    Changed();
}

int TPrinter::PaperWidth() const
{
    if (const TPaper* P = PaperOf(FPaperCode))
        return Tenths(P->Width);
    return FCustomWidth;
}

int TPrinter::PaperLength() const
{
    if (const TPaper* P = PaperOf(FPaperCode))
        return Tenths(P->Length);
    return FCustomLength;
}

bool TPrinter::PaperDimensions(int Code, int& Width, int& Length)
{
    const TPaper* P = PaperOf(Code);
    if (!P)
        return false;
    Width = Tenths(P->Width);
    Length = Tenths(P->Length);
    return true;
}

int TPrinter::PaperCode(int Width, int Length) { return CodeOfSize(Width, Length); }

namespace {

// The default queue's paper as the print system gives it.
struct TDefaultPaper {
    bool Found = false;
    int Code = 0, Width = 0, Length = 0;
};

TDefaultPaper ReadDefaultPaper()
{
    EnsureApplication();
    TDefaultPaper R;
    const QPageSize Size = QPrinterInfo::defaultPrinter().defaultPageSize();
    if (!Size.isValid())
        return R;
    const QSizeF Mm = Size.size(QPageSize::Millimeter);
    R.Width = Tenths(Mm.width());
    R.Length = Tenths(Mm.height());
    if (R.Width <= 0 || R.Length <= 0)
        return R;
    R.Code = CodeOfSize(R.Width, R.Length);
    if (R.Code == 0)
        R.Code = DMPAPER_USER;
    R.Found = true;
    return R;
}

}  // namespace

bool TPrinter::DefaultQueuePaper(int& Code, int& Width, int& Length)
{
    // Not read while the server does not answer: read once it does. The
    // question is asked unlocked, as the window's thread handles its timers
    // meanwhile.
    static std::mutex Lock;
    static std::optional<TDefaultPaper> Once;
    std::unique_lock<std::mutex> Hold(Lock);
    if (!Once) {
        Hold.unlock();
        const bool Silent = TPrintServer::State() == TPrintServerState::Silent;
        Hold.lock();
        if (!Once && Silent)
            return false;
        if (!Once)
            Once = ReadDefaultPaper();
    }
    if (!Once->Found)
        return false;
    Code = Once->Code;
    Width = Once->Width;
    Length = Once->Length;
    return true;
}

void TPrinter::TakePaperOfSize(int Width, int Length)
{
    if (const int Code = CodeOfSize(Width, Length)) {
        FPaperCode = Code;
    } else {
        FCustomWidth = Width;
        FCustomLength = Length;
        FPaperCode = DMPAPER_USER;
    }
}

namespace {

QPrinterInfo QueueInfo(int Index, const std::vector<std::string>& Names)
{
    if (Index < 0 || Index >= static_cast<int>(Names.size()))
        return QPrinterInfo::defaultPrinter();
    return QPrinterInfo::printerInfo(QString::fromStdString(Names[static_cast<size_t>(Index)]));
}

// Whether the queue takes paper of this size (mm, upright) as a custom
// size: it takes custom sizes, and this one within its limits (to within a
// millimetre), where it names them.
bool TakesCustomSize(const QPrinterInfo& Info, double Width, double Length)
{
    if (!Info.supportsCustomPageSizes())
        return false;
    const QSizeF Least = Info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
    const QSizeF Most = Info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
    if (Most.width() <= 0 || Most.height() <= 0)
        return true;
    return Width >= Least.width() - 1 && Length >= Least.height() - 1 && Width <= Most.width() + 1 &&
           Length <= Most.height() + 1;
}

}  // namespace

std::vector<int> TPrinter::SupportedPaperSizes()
{
    std::vector<int> Codes;
    const auto Every = [&Codes] {
        for (const TPaper& P : Papers)
            Codes.push_back(P.Code);
        Codes.push_back(DMPAPER_USER);
        return Codes;
    };
    if (PrintsToFile())
        return Every();
    // A queue names its sizes; each code of the same size is offered. A
    // queue that takes paper of any size takes every code within its
    // limits as that size, and one that names none (a queue without a
    // printer description) every paper as it comes.
    const QPrinterInfo Info = QueueInfo(FPrinterIndex, Printers());
    if (Info.supportedPageSizes().isEmpty() && !Info.supportsCustomPageSizes())
        return Every();
    const auto Offer = [&Codes](int Code) {
        if (std::find(Codes.begin(), Codes.end(), Code) == Codes.end())
            Codes.push_back(Code);
    };
    for (const QPageSize& S : Info.supportedPageSizes()) {
        const QSizeF Mm = S.size(QPageSize::Millimeter);
        for (const TPaper& P : Papers)
            if (std::abs(P.Width - Mm.width()) <= 0.2 && std::abs(P.Length - Mm.height()) <= 0.2)
                Offer(P.Code);
    }
    if (Info.supportsCustomPageSizes()) {
        for (const TPaper& P : Papers)
            if (TakesCustomSize(Info, P.Width, P.Length))
                Offer(P.Code);
        Codes.push_back(DMPAPER_USER);
    }
    return Codes;
}

namespace {

// "184.2 x 266.7 mm" of a size in 0.1 mm.
std::string Described(int Width, int Length)
{
    const auto Mm = [](int Tenths) {
        return std::to_string(Tenths / 10) + (Tenths % 10 ? "." + std::to_string(Tenths % 10) : std::string());
    };
    return Mm(Width) + " x " + Mm(Length) + " mm";
}

}  // namespace

bool TPrinter::TakeNearestPaper(std::string& Asked, std::string& Taken)
{
    RefuseWhilePrinting(FPrinting);
    if (PrintsToFile())
        return false;
    const QPrinterInfo Info = QueueInfo(FPrinterIndex, Printers());
    const double Width = PaperWidth() / 10.0, Length = PaperLength() / 10.0;
    const TPaper* Ours = PaperOf(FPaperCode);
    const QString OurName = Ours ? QString::fromLatin1(Ours->Name) : QString();
    const QList<QPageSize> Sizes = Info.supportedPageSizes();
    const QPageSize* Nearest = nullptr;
    const QPageSize* Named = nullptr;
    double Distance = 0;
    for (const QPageSize& S : Sizes) {
        const QSizeF Mm = S.size(QPageSize::Millimeter);
        const double W = std::abs(Mm.width() - Width), L = std::abs(Mm.height() - Length);
        if (W <= 1 && L <= 1)
            return false;
        if (!OurName.isEmpty() && (S.key().compare(OurName, Qt::CaseInsensitive) == 0 ||
                                   S.name().compare(OurName, Qt::CaseInsensitive) == 0))
            Named = &S;
        if (!Nearest || W + L < Distance) {
            Nearest = &S;
            Distance = W + L;
        }
    }
    // The queue's own paper of that name, whatever its size, is the one the
    // user means; else a queue that takes paper of any size within its
    // limits takes this one as it is.
    const QPageSize* Chosen = Named;
    if (!Chosen && TakesCustomSize(Info, Width, Length))
        return false;
    if (!Chosen)
        Chosen = Nearest;
    if (!Chosen)
        return false;
    Asked = Described(PaperWidth(), PaperLength());
    const QSizeF Mm = Chosen->size(QPageSize::Millimeter);
    TakePaperOfSize(Tenths(Mm.width()), Tenths(Mm.height()));
    const std::string Name = Chosen->name().toStdString();
    Taken = (Name.empty() ? std::string() : Name + ", ") + Described(PaperWidth(), PaperLength());
    Changed();
    return true;
}

void TPrinter::SetCopies(int Value)
{
    RefuseWhilePrinting(FPrinting);
    FCopies = std::max(1, Value);
    Changed();
}

void TPrinter::SetResolution(int Dpi)
{
    RefuseWhilePrinting(FPrinting);
    FResolution = std::max(0, Dpi);
    Changed();
}

std::string TPrinter::Device()
{
    if (PrintsToFile())
        return "PDF";
    if (FPrinterIndex >= 0)
        return Printers()[static_cast<size_t>(FPrinterIndex)];
    return QPrinterInfo::defaultPrinterName().toStdString();
}

std::string TPrinter::Driver()
{
    return PrintsToFile() ? std::string() : QueueInfo(FPrinterIndex, Printers()).makeAndModel().toStdString();
}

std::string TPrinter::Port() { return PrintsToFile() ? OutputFile() : std::string(); }

uint32_t TPrinter::SupportedFields()
{
    if (FSupportedFields != 0)
        return FSupportedFields;
    uint32_t Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COLOR;
    if (!PrintsToFile()) {
        // A PDF file holds one copy and no printer options. The print
        // system names no paper sources of a queue: a source is kept only.
        Fields |= DM_COPIES | DM_COLLATE;
        const QPrinterInfo Info = QueueInfo(FPrinterIndex, Printers());
        for (QPrinter::DuplexMode M : Info.supportedDuplexModes())
            if (M == QPrinter::DuplexLongSide || M == QPrinter::DuplexShortSide)
                Fields |= DM_DUPLEX;
    }
    FSupportedFields = Fields;
    return Fields;
}

TDeviceMode TPrinter::DeviceMode()
{
    TDeviceMode D;
    D.dmFields = SupportedFields();
    D.dmOrientation = static_cast<int16_t>(FOrientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    D.dmPaperSize = static_cast<int16_t>(FPaperCode);
    D.dmPaperWidth = static_cast<int16_t>(PaperWidth());
    D.dmPaperLength = static_cast<int16_t>(PaperLength());
    D.dmCopies = static_cast<int16_t>(FCopies);
    D.dmDefaultSource = static_cast<int16_t>(FSource);
    D.dmPrintQuality = static_cast<int16_t>(FPrintQuality);
    D.dmColor = static_cast<int16_t>(FColor);
    D.dmDuplex = static_cast<int16_t>(FDuplex);
    D.dmCollate = static_cast<int16_t>(FCollate);
    return D;
}

void TPrinter::SetDeviceMode(const TDeviceMode& Value)
{
    RefuseWhilePrinting(FPrinting);
    const auto Has = [&](uint32_t Field) { return (Value.dmFields & Field) != 0; };
    if (Has(DM_ORIENTATION) && (Value.dmOrientation == DMORIENT_PORTRAIT || Value.dmOrientation == DMORIENT_LANDSCAPE))
        FOrientation = Value.dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
    const bool Sized = Has(DM_PAPERWIDTH) && Has(DM_PAPERLENGTH) && Value.dmPaperWidth > 0 && Value.dmPaperLength > 0;
    if (Has(DM_PAPERSIZE) && PaperOf(Value.dmPaperSize)) {
        FPaperCode = Value.dmPaperSize;
    } else if (Sized && (!Has(DM_PAPERSIZE) || Value.dmPaperSize == DMPAPER_USER)) {
        const int W = Value.dmPaperWidth, L = Value.dmPaperLength;
        if (!(W == PaperWidth() && L == PaperLength()))
            TakePaperOfSize(W, L);
    }
    if (Has(DM_COPIES))
        FCopies = std::max<int>(1, Value.dmCopies);
    if (Has(DM_DEFAULTSOURCE) && Value.dmDefaultSource > 0)
        FSource = Value.dmDefaultSource;
    if (Has(DM_PRINTQUALITY))
        FPrintQuality = Value.dmPrintQuality;
    if (Has(DM_COLOR) && (Value.dmColor == DMCOLOR_MONOCHROME || Value.dmColor == DMCOLOR_COLOR))
        FColor = Value.dmColor;
    if (Has(DM_DUPLEX) && Value.dmDuplex >= DMDUP_SIMPLEX && Value.dmDuplex <= DMDUP_HORIZONTAL)
        FDuplex = Value.dmDuplex;
    if (Has(DM_COLLATE) && (Value.dmCollate == DMCOLLATE_FALSE || Value.dmCollate == DMCOLLATE_TRUE))
        FCollate = Value.dmCollate;
    Changed();
}

void TPrinter::ResetDeviceMode()
{
    RefuseWhilePrinting(FPrinting);
    FOrientation = poPortrait;
    FPaperCode = DMPAPER_A4;
    FCopies = 1;
    FSource = DMBIN_AUTO;
    FPrintQuality = 0;
    FColor = DMCOLOR_COLOR;
    FDuplex = DMDUP_SIMPLEX;
    FCollate = DMCOLLATE_FALSE;
    if (!PrintsToFile()) {
        const QPrinterInfo Info = QueueInfo(FPrinterIndex, Printers());
        const QSizeF Mm = Info.defaultPageSize().size(QPageSize::Millimeter);
        if (const int Code = CodeOfSize(Mm.width() * 10, Mm.height() * 10))
            FPaperCode = Code;
        switch (Info.defaultDuplexMode()) {
        case QPrinter::DuplexLongSide: FDuplex = DMDUP_VERTICAL; break;
        case QPrinter::DuplexShortSide: FDuplex = DMDUP_HORIZONTAL; break;
        default: break;
        }
        if (Info.defaultColorMode() == QPrinter::GrayScale)
            FColor = DMCOLOR_MONOCHROME;
    }
    Changed();
}

std::vector<std::string> TPrinter::Fonts()
{
    EnsureApplication();
    std::vector<std::string> Names;
    for (const QString& Family : QFontDatabase::families())
        Names.push_back(Family.toStdString());
    return Names;
}

std::string TPrinter::OutputFile()
{
    if (!FFileName.empty())
        return FFileName;
    std::string Name;
    for (char C : FTitle)
        Name += (C == '/' || C == '\\' || C == ':' || static_cast<unsigned char>(C) < 32) ? '_' : C;
    const std::string File = (Name.empty() ? std::string("document") : Name) + ".pdf";
    return FFileFolder.empty() ? File : IncludeTrailingPathDelimiter(FFileFolder) + File;
}

void TPrinter::Configure(QPrinter& P)
{
    const bool ToFile = PrintsToFile();
    if (ToFile) {
        P.setOutputFormat(QPrinter::PdfFormat);
        P.setOutputFileName(QString::fromStdString(OutputFile()));
        P.setResolution(FResolution > 0 ? FResolution : 600);
    } else {
        P.setOutputFormat(QPrinter::NativeFormat);
        if (FPrinterIndex >= 0)
            P.setPrinterName(QString::fromStdString(FPrinters[static_cast<size_t>(FPrinterIndex)]));
        if (FResolution > 0)
            P.setResolution(FResolution);
    }
    P.setPageSize(PageSizeOf(PaperWidth() / 10.0, PaperLength() / 10.0));
    P.setPageOrientation(FOrientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (ToFile)
        P.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    P.setCopyCount(FCopies);
    P.setColorMode(FColor == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
    if (!ToFile) {
        P.setCollateCopies(FCollate == DMCOLLATE_TRUE);
        P.setDuplex(FDuplex == DMDUP_VERTICAL     ? QPrinter::DuplexLongSide
                    : FDuplex == DMDUP_HORIZONTAL ? QPrinter::DuplexShortSide
                                                  : QPrinter::DuplexNone);
    }
    P.setDocName(QString::fromStdString(FTitle));
}

std::unique_ptr<QPagedPaintDevice> TPrinter::NewDevice()
{
    EnsureApplication();
    if (WritesPdf()) {
        // The same file the print system's PDF output writes, byte for byte,
        // without a word to the print server: a printer of the print system
        // looks up the default queue as it is made.
        auto W = std::make_unique<QPdfWriter>(QString::fromStdString(OutputFile()));
        W->setResolution(FResolution > 0 ? FResolution : 600);
        W->setPageSize(PageSizeOf(PaperWidth() / 10.0, PaperLength() / 10.0));
        W->setPageOrientation(FOrientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        W->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        W->setTitle(QString::fromStdString(FTitle));
        return W;
    }
    // A queue, and a PDF file in grey, which only the print system writes.
    auto P = std::make_unique<QPrinter>(QPrinter::HighResolution);
    Configure(*P);
    return P;
}

QPagedPaintDevice& TPrinter::Metrics()
{
    if (FJob)
        return *FJob->Device;
    if (!FMetrics)
        FMetrics = NewDevice();
    return *FMetrics;
}

int TPrinter::PixelsPerInchX() { return Metrics().logicalDpiX(); }
int TPrinter::PixelsPerInchY() { return Metrics().logicalDpiY(); }
int TPrinter::PageWidth() { return Metrics().width(); }
int TPrinter::PageHeight() { return Metrics().height(); }

// The sheet as the paper's own size gives it (the print system measures
// pages in whole points).
int TPrinter::PhysicalWidth()
{
    const int Tenths = FOrientation == poLandscape ? PaperLength() : PaperWidth();
    return static_cast<int>(std::lround(Tenths * Metrics().logicalDpiX() / 254.0));
}

int TPrinter::PhysicalHeight()
{
    const int Tenths = FOrientation == poLandscape ? PaperWidth() : PaperLength();
    return static_cast<int>(std::lround(Tenths * Metrics().logicalDpiY() / 254.0));
}

int TPrinter::PhysicalOffsetX()
{
    QPagedPaintDevice& P = Metrics();
    return P.pageLayout().paintRectPixels(P.logicalDpiX()).left();
}

int TPrinter::PhysicalOffsetY()
{
    QPagedPaintDevice& P = Metrics();
    return P.pageLayout().paintRectPixels(P.logicalDpiY()).top();
}

void TPrinter::BeginDoc()
{
    RefuseWhilePrinting(FPrinting);
    EnsureApplication();
    auto Job = std::make_unique<TJob>();
    Job->Device = NewDevice();
    if (PrintsToFile())
        Job->File = OutputFile();
    if (!Job->Painter.begin(Job->Device.get()))
        throw EPrinter("The print job could not be started");
    const int Dpi = Job->Device->logicalDpiX();
    Job->Surface = std::make_unique<TCanvasSurface>(&Job->Painter, QSize(Job->Device->width(), Job->Device->height()), Dpi, Dpi);
    // A PDF page is white paper: white fills over it that nothing shows
    // are left out. A printer's paper may be of any colour.
    Job->Surface->SetPaper(!Job->File.empty());
    FJob = std::move(Job);
    FCanvas.SetSurface(FJob->Surface.get());
    FCanvas.ClearClip();
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
}

void TPrinter::NewPage()
{
    if (!FPrinting)
        throw EPrinter("Printer is not currently printing");
    if (!FJob->Device->newPage())
        throw EPrinter("A new page could not be started");
    FJob->Surface->NewSheet();
    ++FPageNumber;
}

void TPrinter::EndDoc()
{
    if (!FPrinting)
        throw EPrinter("Printer is not currently printing");
    FCanvas.SetSurface(nullptr);
    FJob->Surface.reset();
    const bool Ok = FJob->Painter.end();
    FJob.reset();
    FPrinting = false;
    if (!Ok)
        throw EPrinter("The print job could not be finished");
}

void TPrinter::Abort()
{
    if (!FPrinting)
        return;
    FCanvas.SetSurface(nullptr);
    FJob->Surface.reset();
    if (auto* Queue = dynamic_cast<QPrinter*>(FJob->Device.get()))
        Queue->abort();
    FJob->Painter.end();
    const std::string File = FJob->File;
    FJob.reset();
    if (!File.empty())
        QFile::remove(QString::fromStdString(File));
    FPrinting = false;
    FAborted = true;
}

TPrinter* Printer()
{
    // Kept for the program's life: a printer may be in use until the end.
    static TPrinter* const Shared = new TPrinter();
    return Shared;
}

std::string DrawnFontName(const std::string& Name)
{
    EnsureApplication();
    const QRawFont Raw = QRawFont::fromFont(ResolvedQFont(Name));
    // The 'head' table's revision: a 16.16 number at byte 4.
    const QByteArray Head = Raw.fontTable("head");
    std::string Revision;
    if (Head.size() >= 8) {
        uint32_t Value = 0;
        for (int I = 4; I < 8; ++I)
            Value = Value << 8 | static_cast<uint8_t>(Head[I]);
        char Text[32];
        std::snprintf(Text, sizeof Text, " %.2f", Value / 65536.0);
        Revision = Text;
    }
    return Raw.familyName().toStdString() + Revision;
}
