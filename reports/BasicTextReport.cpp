#include "reports/BasicTextReport.h"

#include "report/chart/RpChart.h"
#include "chart/axes/ChAxisTitle.h"
#include "platform/core/Classes.h"
#include "platform/graphics/Printers.h"
#include "platform/core/ScopeGuard.h"
#include "report/RpCtrls.h"
#include "report/RpReport.h"
#include "reports/Reportfunctions.h"

#include <algorithm>
#include <cmath>

TrptBasicText* rptBasicText = nullptr;

namespace {

const char* const ReportFont = "Courier New";

// The form is designed in pixels at 96 per inch; sizes are kept in tenths
// of a millimetre.
long double Px(int Pixels)
{
    return Pixels * 254.0L / 96.0L;
}

// The width the form is designed for: Letter's, less half-inch margins.
constexpr int DesignWidth = 720;
// Half an inch, 0.1 mm: the margins the form is designed with.
constexpr long double DesignMargin = 127;

// The size in points a font prints at.
long double Points(const TFont* F)
{
    return std::abs(F->Height()) * 72.0L / F->PixelsPerInch();
}

// The smallest text a chart draws at its own size, in points (0: none).
long double SmallestText(TCustomChart* C)
{
    long double Smallest = 0;
    const auto Take = [&Smallest](const TFont* F) {
        const long double P = Points(F);
        Smallest = Smallest > 0 ? std::min(Smallest, P) : P;
    };
    for (TChartAxis* A : {C->LeftAxis(), C->RightAxis(), C->TopAxis(), C->BottomAxis()}) {
        if (!C->IsAxisVisible(A))
            continue;
        if (A->Labels())
            Take(A->LabelsFont());
        if (A->Title()->Visible() && !A->Title()->Caption().empty())
            Take(A->Title()->Font());
    }
    if (C->Title()->Visible() && C->Title()->Text()->Count() > 0)
        Take(C->Title()->Font());
    return Smallest;
}

// The value labels C shows drawn on Designed, kept when it is drawn on
// fewer pixels with its text as large: the step stays where the labels
// keep their gap, else a multiple of it is taken (the axes' LabelsGap).
// (A report chart takes its screen chart's axes again at every print.)
void KeepLabels(TCustomChart* C, const TRect& Designed)
{
    C->ChCreateBitmap(clWhite, Designed, pfDevice);
    for (TChartAxis* A : {C->LeftAxis(), C->RightAxis(), C->TopAxis(), C->BottomAxis()})
        if (A->LabelsIncrement() > 0) {
            A->SetDesiredIncrement(A->LabelsIncrement());
            A->SetLabelsSeparation(0);
        }
}

// The words of Text in lines no wider than Room in the canvas's font, a
// word wider than that on a line of its own.
std::vector<std::string> WrappedLines(TCanvas3D* C, const std::string& Text, int Room)
{
    std::vector<std::string> Lines;
    std::string Word;
    const auto Take = [&] {
        if (Word.empty())
            return;
        if (!Lines.empty() && C->TextWidth(Lines.back() + " " + Word) <= Room)
            Lines.back() += " " + Word;
        else
            Lines.push_back(Word);
        Word.clear();
    };
    for (char Ch : Text) {
        if (Ch == ' ' || Ch == ChLineSeparator)
            Take();
        else
            Word += Ch;
    }
    Take();
    return Lines;
}

// An axis title of C drawn on Drawn that would reach beyond the chart's
// edges (centred on an axis of a chart too small for it: beyond the
// printable area) is broken into lines at its blanks, each within the room
// the edges leave about the title's centre, and the axis makes room for
// the lines. (A report chart takes its screen chart's axes again at every
// print.)
void KeepTitlesInside(TCustomChart* C, const TRect& Drawn)
{
    // A title broken on one axis moves the others: laid out again until
    // none moves (a few rounds at most).
    for (int Round = 0; Round < 4; ++Round) {
        C->ChCreateBitmap(clWhite, Drawn, pfDevice);
        bool Broken = false;
        for (TChartAxis* A : {C->LeftAxis(), C->RightAxis(), C->TopAxis(), C->BottomAxis()}) {
            TChartAxisTitle* T = A->Title();
            const int Angle = T->Angle();
            const bool Along = A->Horizontal() ? Angle == 0 || Angle == 180 : Angle == 90 || Angle == 270;
            if (!C->IsAxisVisible(A) || !T->Visible() || T->Caption().empty() || !Along)
                continue;
            const int Centre = A->PixelCenter();
            const int Room = A->Horizontal() ? 2 * std::min(Centre - Drawn.Left, Drawn.Right - Centre)
                                             : 2 * std::min(Centre - Drawn.Top, Drawn.Bottom - Centre);
            TCanvas3D* Canvas = C->ChartCanvas();
            Canvas->AssignFont(T->Font());
            int Lines = 0;
            if (C->MultiLineTextWidth(T->Caption(), Lines) <= Room)
                continue;
            const std::vector<std::string> Wrapped = WrappedLines(Canvas, T->Caption(), Room);
            if (static_cast<int>(Wrapped.size()) <= Lines)
                continue;
            std::string Caption;
            for (const std::string& Line : Wrapped)
                Caption += (Caption.empty() ? "" : std::string(1, ChLineSeparator)) + Line;
            T->SetCaption(Caption);
            A->SetTitleSize(Canvas->GetFontHeight() * static_cast<int>(Wrapped.size()));
            Broken = true;
        }
        if (!Broken)
            return;
    }
}

void Place(TRpPrintable* P, int Left, int Top, int Width, int Height)
{
    P->Size()->SetUnits(TRpUnit::Native);
    P->Size()->SetLeft(Px(Left));
    P->Size()->SetTop(Px(Top));
    P->Size()->SetWidth(Px(Width));
    P->Size()->SetHeight(Px(Height));
}

void SetReportFont(TFont* F, int Height, bool Bold = false)
{
    F->SetName(ReportFont);
    F->SetHeight(-Height);
    F->SetStyle(Bold ? TFontStyles{fsBold} : TFontStyles{});
}

template <class T>
T* NewPrintable(TComponent* Owner, TRpCustomBand* Band, const std::string& Name)
{
    auto* P = new T(Owner);
    P->SetParent(Band);
    if (!Name.empty())
        P->SetName(Name);
    return P;
}

TRpLabel* NewLabel(TComponent* Owner, TRpCustomBand* Band, const std::string& Name, const std::string& Caption,
                   int Left, int Top, int Width)
{
    auto* L = NewPrintable<TRpLabel>(Owner, Band, Name);
    SetReportFont(L->Font(), 13);
    L->SetAutoSize(false);
    L->SetCaption(Caption);
    Place(L, Left, Top, Width, 17);
    return L;
}

// A line to write on by hand.
TRpLabel* NewBlank(TComponent* Owner, TRpCustomBand* Band, int Left, int Top, int Width)
{
    TRpLabel* L = NewLabel(Owner, Band, "", "", Left, Top, Width);
    L->Frame()->SetDrawBottom(true);
    return L;
}

TRpChart* NewChart(TComponent* Owner, TRpCustomBand* Band, const std::string& Name, int Left, int Top, int Width,
                   int Height)
{
    auto* C = NewPrintable<TRpChart>(Owner, Band, Name);
    Place(C, Left, Top, Width, Height);
    // As the saved form holds it: title "TRpChart", hidden, no 3-D.
    auto* Inner = new TRpDBChart(Owner);
    Inner->SetName("RpDBChart" + Name);
    Inner->SetParent(C);
    Inner->Title()->Text()->Clear();
    Inner->Title()->Text()->Add("TRpChart");
    Inner->Title()->SetVisible(false);
    Inner->SetView3D(false);
    return C;
}

TRpMemo* NewMemo(TComponent* Owner, TRpCustomBand* Band, const std::string& Name, int Left, int Top, int Width,
                 int Height)
{
    auto* M = NewPrintable<TRpMemo>(Owner, Band, Name);
    SetReportFont(M->Font(), 13);
    M->SetAutoSize(false);
    Place(M, Left, Top, Width, Height);
    return M;
}

void SetBandHeight(TRpCustomBand* Band, int Pixels)
{
    Band->SetUnits(TRpUnit::Native);
    Band->Size()->SetHeight(Px(Pixels));
}

}  // namespace

TrptBasicText::TrptBasicText(TComponent* Owner) : TForm(Owner)
{
    SetName("rptBasicText");
    FReport = new TRpReport(this);
    FReport->SetName("Report");
    FReport->SetParent(this);
    FReport->SetUnits(TRpUnit::Native);
    FReport->Page()->SetPaperSize(TRpPaperSize::Letter);
    FReport->Page()->SetOrientation(poPortrait);
    FReport->Page()->SetColumns(1);
    for (int Margin : {0, 2, 4, 5})
        FReport->Page()->SetValue(Margin, DesignMargin);
    FReport->SetZoom(100);
    FReport->SetOptions({TRpReportOption::FirstPageHeader, TRpReportOption::LastPageFooter});
    FReport->SetPrintIfEmpty(true);
    FReport->SetReportTitle("ZR Text Printout");
    FReport->Description()->Add("RO ziv Ozezudo Text Report");
    SetReportFont(FReport->Font(), 13);
    FReport->SetPrevInitialZoom(rpZoomToFit);
    FReport->SetPreviewHeight(600);

    FReport->Bands()->SetHasTitle(true);
    FReport->Bands()->SetHasDetail(true);
    FReport->Bands()->SetHasPageFooter(true);
    TitleBand1 = FReport->Bands()->GetBand(1);
    bndText = FReport->Bands()->GetBand(4);
    PageFooterBand1 = FReport->Bands()->GetBand(6);
    TitleBand1->SetName("TitleBand1");
    bndText->SetName("bndText");
    PageFooterBand1->SetName("PageFooterBand1");
    TitleBand1->SetHasChild(true);
    bndPlots = dynamic_cast<TRpChildBand*>(TitleBand1->GetChild());
    bndPlots->SetName("bndPlots");
    SetBandHeight(TitleBand1, 153);
    SetBandHeight(bndPlots, 516);
    SetBandHeight(bndText, 40);
    SetBandHeight(PageFooterBand1, 25);

    // Title band: the header across the band, date, lines to write on, the
    // analyzer's serial number.
    rplblHeader = NewLabel(this, TitleBand1, "rplblHeader", "Header", 0, 8, 720);
    SetReportFont(rplblHeader->Font(), 16, true);
    rplblHeader->SetAlignment(taCenter);
    rplblHeader->SetAlignToBand(true);
    NewLabel(this, TitleBand1, "", "Date:", 8, 48, 48);
    RpSysData4 = NewPrintable<TRpSysData>(this, TitleBand1, "RpSysData4");
    SetReportFont(RpSysData4->Font(), 13);
    RpSysData4->SetAutoSize(false);
    RpSysData4->SetData(rpsDateTime);
    Place(RpSysData4, 104, 48, 200, 17);
    NewLabel(this, TitleBand1, "", "Control #:", 8, 80, 88);
    NewBlank(this, TitleBand1, 104, 80, 200);
    NewLabel(this, TitleBand1, "", "Tech:", 8, 112, 48);
    NewBlank(this, TitleBand1, 104, 112, 200);
    NewLabel(this, TitleBand1, "", "ZR Serial Number:", 376, 48, 144);
    rplblZRSN = NewLabel(this, TitleBand1, "rplblZRSN", "", 528, 48, 184);
    NewLabel(this, TitleBand1, "", "S/N:", 376, 80, 48);
    NewBlank(this, TitleBand1, 528, 80, 184);

    // Plot band: three monitor charts with their statistics, or two loops
    // side by side over the same area.
    Chart1 = NewChart(this, bndPlots, "Chart1", 8, 8, 569, 167);
    Chart2 = NewChart(this, bndPlots, "Chart2", 8, 176, 569, 167);
    Chart3 = NewChart(this, bndPlots, "Chart3", 8, 344, 569, 167);
    MonStats1 = NewMemo(this, bndPlots, "MonStats1", 580, 8, 133, 141);
    MonStats2 = NewMemo(this, bndPlots, "MonStats2", 580, 176, 133, 141);
    MonStats3 = NewMemo(this, bndPlots, "MonStats3", 580, 344, 133, 141);
    chtLoop1 = NewChart(this, bndPlots, "chtLoop1", 8, 8, 353, 505);
    chtLoop2 = NewChart(this, bndPlots, "chtLoop2", 360, 8, 353, 505);

    // Detail band: the report's text, stretching over as many pages as it
    // needs.
    // Its lines are columns made with blanks, as wide as the band: never
    // wrapped.
    Text = NewMemo(this, bndText, "Text", 0, 4, 720, 32);
    Text->SetWordWrap(false);
    Text->SetAutoStretch(true);
    Text->SetAlignment(taLeftJustify);

    RpSysData2 = NewPrintable<TRpSysData>(this, PageFooterBand1, "RpSysData2");
    SetReportFont(RpSysData2->Font(), 13);
    RpSysData2->SetAutoSize(false);
    RpSysData2->SetText("Page ");
    RpSysData2->SetData(rpsPageNumber);
    Place(RpSysData2, 8, 4, 200, 17);

    // Drawn at the size it is designed at (in pixels) on any paper, a
    // chart made smaller keeps its fonts, labels and ticks in proportion;
    // where that would print its text smaller than can be read, it is
    // drawn on fewer pixels, its text printing as small as can be read.
    for (TRpChart* C : {Chart1, Chart2, Chart3, chtLoop1, chtLoop2})
        C->OnPrint = [this](TRpChart* Chart, TRect&, TRect& ChartRect) {
            const std::vector<long double>& Values = DesignOf(Chart).Values;   // height, left, top, width
            const long double Smallest = SmallestText(Chart->GetChart());
            const long double Readable =
                Smallest > 0 ? std::min(1.0L, RpSmallestReadableText / Smallest) : 0.0L;
            const long double Drawn = FScale < Readable ? FScale / Readable : 1.0L;
            const auto Pixels = [](long double Tenths) { return static_cast<int>(std::lround(Tenths * 96 / 254)); };
            ChartRect = Rect(0, 0, Pixels(Values[3] * Drawn), Pixels(Values[0] * Drawn));
            // At its own size the chart is laid out as designed, its titles
            // within it.
            if (Drawn < 1) {
                KeepLabels(Chart->GetChart(), Rect(0, 0, Pixels(Values[3]), Pixels(Values[0])));
                KeepTitlesInside(Chart->GetChart(), ChartRect);
            }
        };
    KeepDesign();
    FReport->OnFitToPage = [this](TCustomRpReport*, const TRpMargins& Unprintable) { return FitToPaper(Unprintable); };
    FReport->SetUnits(TRpUnit::Inches);
}

void TrptBasicText::KeepDesign()
{
    for (TRpCustomBand* Band : std::initializer_list<TRpCustomBand*>{TitleBand1, bndPlots, bndText, PageFooterBand1}) {
        FBandDesign.push_back({Band, Band->Size()->WriteValues()[0]});
        for (int i = 0; i < Band->ControlCount(); ++i) {
            auto* P = dynamic_cast<TRpPrintable*>(Band->Controls(i));
            if (!P)
                continue;
            const auto* Label = dynamic_cast<TRpCustomLabel*>(P);
            FDesign.push_back({P, Band, P->Size()->WriteValues(), Label ? std::abs(P->Font()->Height()) : 0});
        }
    }
}

TrptBasicText::TDesigned& TrptBasicText::DesignOf(const TRpPrintable* Printable)
{
    return *std::find_if(FDesign.begin(), FDesign.end(), [Printable](const TDesigned& D) { return D.Printable == Printable; });
}

TRpPageFit TrptBasicText::FitToPaper(const TRpMargins& Unprintable)
{
    TRpPage* Page = FReport->Page();
    const TRpUnit Units = FReport->Units();
    FReport->SetUnits(TRpUnit::Native);
    TScopeExit UnitsBack([this, Units] { FReport->SetUnits(Units); });
    // Half an inch, or what the printer cannot print on where that is more.
    Page->SetBottomMargin(std::max<long double>(DesignMargin, Unprintable.Bottom));
    Page->SetTopMargin(std::max<long double>(DesignMargin, Unprintable.Top));
    Page->SetLeftMargin(std::max<long double>(DesignMargin, Unprintable.Left));
    Page->SetRightMargin(std::max<long double>(DesignMargin, Unprintable.Right));
    // The printable area, and the height the title and the plots take
    // with the page's number below them: they stand on the first page.
    const long double Wide = Page->NativeValue(3) - Page->NativeValue(4) - Page->NativeValue(5);
    const long double High = Page->NativeValue(1) - Page->NativeValue(2) - Page->NativeValue(0);
    long double Heading = 0;
    for (const TDesignedBand& B : FBandDesign)
        if (B.Band != bndText && B.Band->Enabled())
            Heading += B.Height;
    FScale = std::min({1.0L, Wide / Px(DesignWidth), High / Heading});
    for (const TDesignedBand& B : FBandDesign) {
        B.Band->SetUnits(TRpUnit::Native);
        B.Band->Size()->SetHeight(B.Height * FScale);
    }
    TRpPageFit Fit = TRpPageFit::Readable;
    for (const TDesigned& D : FDesign) {
        TRpPrintableSize* Size = D.Printable->Size();
        Size->SetUnits(TRpUnit::Native);
        Size->SetHeight(D.Values[0] * FScale);
        Size->SetLeft(D.Values[1] * FScale);
        Size->SetTop(D.Values[2] * FScale);
        Size->SetWidth(D.Values[3] * FScale);
        D.Printable->AlignIt();   // the header stays centred on its band
        if (D.FontHeight == 0)
            continue;
        // Whole pixels, never larger than the scale: a line of the
        // fixed-pitch text stays within the width it had.
        TFont* F = D.Printable->Font();
        F->SetHeight(-std::max(1, static_cast<int>(std::floor(D.FontHeight * FScale))));
        const bool Prints = D.Band->Enabled() && D.Printable->Enabled();
        if (Prints && F->Size() < RpSmallestReadableText &&
            std::lround(D.FontHeight * 72.0 / F->PixelsPerInch()) >= RpSmallestReadableText)
            Fit = TRpPageFit::TooSmall;
    }
    return Fit;
}

void TrptBasicText::SetHeader(const std::string& Header, const std::string& Serial)
{
    rplblHeader->SetCaption(Header);
    rplblZRSN->SetCaption(Serial);
}

bool TrptBasicText::Output(bool Preview, const std::function<void()>& BeforeOutput)
{
    // The print dialogs (here and the preview's) name the printout, and a
    // PDF file, after the report.
    Printer()->SetTitle(FReport->ReportTitle());
    if (!Preview) {
        FReport->PrinterSetup();
        if (FReport->Tag() == 1)
            return false;
    }
    if (BeforeOutput)
        BeforeOutput();
    if (Preview)
        FReport->Preview();
    else
        FReport->Print();
    return true;
}

void TrptBasicText::ShowMonitorParts(bool Value)
{
    for (TRpPrintable* P : std::initializer_list<TRpPrintable*>{Chart1, Chart2, Chart3, MonStats1, MonStats2,
                                                                 MonStats3})
        P->SetEnabled(Value);
}

void TrptBasicText::ShowLoopParts(bool Value)
{
    chtLoop1->SetEnabled(Value);
    chtLoop2->SetEnabled(Value);
}

void TrptBasicText::PrintReport(TReportKind Kind, bool Preview, TReportSource& Source)
{
    Source.SetPrinting(true);
    TScopeExit Done([&Source] { Source.SetPrinting(false); });
    switch (Kind) {
    case rkFullTest:
        PrintTextReport(Preview, Source);
        break;
    case rkMonitor:
        PrintMonitorReport(Preview, Source);
        break;
    case rkLoops:
        PrintLoopReport(Preview, Source);
        break;
    case rkTrend:
        if (const TTestReportSource* Trend = Source.TrendTestSource())
            PrintTrendReport(Preview, Source.PrintHeader(), Source.SerialNumber(), *Trend);
        break;
    case rkLeak:
        if (const TLeakTestReportSource* Leak = Source.LeakTestSource())
            PrintLeakReport(Preview, Source.PrintHeader(), Source.SerialNumber(), *Leak);
        break;
    }
}

void TrptBasicText::PrintTextReport(bool Preview, const TReportSource& Source)
{
    bndPlots->SetEnabled(false);
    bndText->SetEnabled(true);
    Text->Lines()->Clear();
    SetHeader(Source.PrintHeader(), Source.SerialNumber());
    AddSignalTable(Text->Lines(), Source);
    Text->Lines()->Add("");
    Text->Lines()->Add("");
    AddParameterBlock(Text->Lines(), Source.LastParameters(), true);
    Output(Preview);
}

void TrptBasicText::PrintMonitorReport(bool Preview, const TReportSource& Source)
{
    bndPlots->SetEnabled(true);
    bndText->SetEnabled(true);
    ShowMonitorParts(true);
    ShowLoopParts(false);
    DesignOf(Chart1).Values[0] = DesignOf(Chart2).Values[0];
    Text->Lines()->Clear();
    SetHeader(Source.PrintHeader(), Source.SerialNumber());
    AddParameterBlock(Text->Lines(), Source.LastParameters(), true);
    const TPlotReportRecord Plots[3] = {Source.MonitorPlotRecord(0), Source.MonitorPlotRecord(1),
                                        Source.MonitorPlotRecord(2)};
    TRpChart* Charts[3] = {Chart1, Chart2, Chart3};
    TRpMemo* Stats3[3] = {MonStats1, MonStats2, MonStats3};
    for (int i = 0; i < 3; ++i)
        AddPlotStats(Stats3[i]->Lines(), Plots[i]);
    TSeriesLoan Loan;
    Output(Preview, [&] {
        for (int i = 0; i < 3; ++i)
            Loan.Lend(Plots[i].Chart, Charts[i], Plots[i].Title);
    });
}

void TrptBasicText::PrintLoopReport(bool Preview, const TReportSource& Source)
{
    bndPlots->SetEnabled(true);
    bndText->SetEnabled(true);
    ShowMonitorParts(false);
    ShowLoopParts(true);
    Text->Lines()->Clear();
    SetHeader(Source.PrintHeader(), Source.SerialNumber());
    AddParameterBlock(Text->Lines(), Source.LastParameters(), true);
    const TPlotReportRecord Loops[2] = {Source.LoopPlotRecord(0), Source.LoopPlotRecord(1)};
    TSeriesLoan Loan;
    Output(Preview, [&] {
        Loan.Lend(Loops[0].Chart, chtLoop1, Loops[0].Title);
        Loan.Lend(Loops[1].Chart, chtLoop2, Loops[1].Title);
    });
}

void TrptBasicText::PrintTrendReport(bool Preview, const std::string& Header, const std::string& Serial,
                                     const TTestReportSource& TrendTest)
{
    bndPlots->SetEnabled(false);
    bndText->SetEnabled(true);
    SetHeader(Header, Serial);
    Text->Lines()->Clear();
    // The text band prints once per block of the report (the summary, each
    // incident), kept on one page: a block that does not fit the rest of a
    // page starts the next one instead of breaking in two. Each run starts
    // from the first block.
    const int Blocks = TrendTest.ReportBlockCount(false);
    int Next = 0;
    bndText->SetKeepOnOnePage(true);
    FReport->BeforePrint = [&Next](TCustomRpReport*, bool&) { Next = 0; };
    FReport->OnNeedData = [&](TObject*, bool& MoreData) {
        MoreData = Next < Blocks;
        if (!MoreData)
            return;
        Text->Lines()->Clear();
        TrendTest.AddReportBlock(Text->Lines(), Next++, false);
    };
    TScopeExit Done([this] {
        bndText->SetKeepOnOnePage(false);
        FReport->BeforePrint = nullptr;
        FReport->OnNeedData = nullptr;
    });
    Output(Preview);
}

void TrptBasicText::PrintLeakReport(bool Preview, const std::string& Header, const std::string& Serial,
                                    const TLeakTestReportSource& LeakTest)
{
    bndPlots->SetEnabled(true);
    bndText->SetEnabled(true);
    ShowMonitorParts(false);
    ShowLoopParts(false);
    Chart1->SetEnabled(true);
    MonStats1->SetEnabled(true);
    DesignOf(Chart1).Values[0] = DesignOf(chtLoop1).Values[0];
    Text->Lines()->Clear();
    SetHeader(Header, Serial);
    const TPlotReportRecord Plot = LeakTest.PlotRecord();
    AddLeakStats(MonStats1->Lines(), LeakTest);
    LeakTest.AddReportLines(Text->Lines(), false);
    TSeriesLoan Loan;
    Output(Preview, [&] { Loan.Lend(Plot.Chart, Chart1, Plot.Title); });
}
