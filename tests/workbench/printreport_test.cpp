// The printouts: each report printed to a PDF file through the answered
// printer set-up dialog and read back with the poppler tools, against the
// simulator's live data; the screen charts' series lent and given back.
#include "tests/support/ChildTest.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/EveryFont.h"
#include "tests/support/StringLines.h"
#include "tests/workbench/DialogRig.h"
#include "tests/workbench/MainRig.h"
#include "tests/support/WaveformSamples.h"

#include "analyzer/Units.h"
#include "chart/panel/Chart.h"
#include "report/chart/RpChart.h"
#include "chart/series/Series.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Printers.h"
#include "platform/controls/StdCtrls.h"
#include "report/RpCtrls.h"
#include "report/RpReport.h"
#include "reports/BasicTextReport.h"
#include "reports/Reportfunctions.h"
#include "tests/support/PdfChecks.h"
#include "tests/support/PdfTools.h"
#include "tests/support/PrivateCups.h"
#include "platform/core/SysUtils.h"
#include "platform/core/ScopeGuard.h"
#include "tests/support/Artifacts.h"
#include "tests/support/ReportDialogs.h"
#include "tools/analyzer-sim/SimScripts.h"
#include "widgets/IcNumEdit.h"

#include <chrono>
#include <functional>
#include <regex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Answers the printer set-up dialog: a PDF file, Cancel, or a failure;
// During, when set, runs while the dialog is open.
class PrintAnswer {
public:
    // ToQueue: OK on the queue the printer has chosen (File unused).
    enum TKind { ToPdf, ToQueue, Cancel, Fail };
    PrintAnswer(const std::string& File, TKind Kind = ToPdf)
    {
        Printer()->SetFileName(Kind == ToQueue ? "" : File);
        if (Kind == ToPdf)
            FDialogs.PrintToFile(File);
        else if (Kind == ToQueue)
            FDialogs.Kind(TDialogKind::Print, mrOk);
        else if (Kind == Cancel)
            FDialogs.Kind(TDialogKind::Print, mrCancel);
        else
            FDialogs.On(TDialogKind::Print, [](const TDialogRequest&, TDialogAnswer&) -> bool {
                throw std::runtime_error("printer gone");
            });
        FDialogs.On(TDialogKind::Print, [this](const TDialogRequest& Q, TDialogAnswer&) {
            ++Runs;
            if (auto* D = dynamic_cast<TPrintDialog*>(Q.Dialog); D && Paper) {
                Shown = D->DeviceMode().dmPaperSize;
                D->DeviceMode().dmPaperSize = static_cast<int16_t>(Paper);
                D->DeviceMode().dmOrientation = static_cast<int16_t>(Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
                if (Paper == DMPAPER_USER) {
                    D->DeviceMode().dmPaperWidth = Width;
                    D->DeviceMode().dmPaperLength = Length;
                }
            }
            if (During)
                During();
            return false;   // counted; the rule added before answers
        });
    }
    ~PrintAnswer()
    {
        Printer()->SetFileName("");
        Printer()->ResetDeviceMode();
    }
    int Runs = 0;
    std::function<void()> During;
    // The paper code chosen in the dialog (0: the one it shows), the size
    // of a custom paper (0.1 mm, upright) and its orientation, and the code
    // it showed.
    int Paper = 0;
    int16_t Width = 0, Length = 0;
    bool Landscape = false;
    int Shown = 0;

private:
    DialogAnswers FDialogs;
};

// A chart's series as the test sees them.
struct TSeriesState {
    TChartSeries* Series;
    TColor Color;
    int Count;
    double LastY;
    bool operator==(const TSeriesState&) const = default;
};

std::vector<TSeriesState> StateOf(TChart* C)
{
    std::vector<TSeriesState> Out;
    for (int i = 0; i < C->SeriesCount(); ++i) {
        TChartSeries* S = C->Series(i);
        Out.push_back({S, S->SeriesColor(), S->Count(), S->Count() ? S->YValue(S->Count() - 1) : 0.0});
    }
    return Out;
}

const char* const ScreenCharts[] = {"chartMonitor1", "chartMonitor2", "chartMonitor3",
                                    "chartLoop1",    "chartLoop2",    "chartLeakTest"};

std::vector<std::vector<TSeriesState>> ScreenState(TMainForm& F)
{
    std::vector<std::vector<TSeriesState>> Out;
    for (const char* Name : ScreenCharts)
        Out.push_back(StateOf(Find<TChart>(&F, Name)));
    return Out;
}

std::vector<std::string> SplitLines(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::string Line;
    for (char C : Text) {
        if (C == '\n') {
            Lines.push_back(Line);
            Line.clear();
        } else if (C != '\f') {
            Line += C;
        }
    }
    if (!Line.empty())
        Lines.push_back(Line);
    return Lines;
}

// Runs of blanks as one, none at the ends (pdftotext lays columns out on
// its own grid).
std::string Words(const std::string& S)
{
    std::string Out;
    for (char C : S) {
        if (C == ' ' && (Out.empty() || Out.back() == ' '))
            continue;
        Out += C;
    }
    if (!Out.empty() && Out.back() == ' ')
        Out.pop_back();
    return Out;
}

// The main window connected to the simulator with live data, the output
// then switched off so that the statistics stand still for the comparison.
class PrintReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        R.Ini("Settings", "Print Header", "Bench 7 Ward B");
        ASSERT_TRUE(R.ShowConnected(200));
        ASSERT_TRUE(ProcessUntil([&] { return R.Form->LastParameters().GetValue(parPIP) != NoValue; }, 10000));
        StopData();
    }
    void StopData()
    {
        Find<TAction>(R.Form.get(), "actnSerialModeNone")->Execute();
        ProcessFor(300);
    }
    void ShowPage(const char* Name)
    {
        Find<TPageControl>(R.Form.get(), "PageControl")->SetActivePage(Find<TTabSheet>(R.Form.get(), Name));
    }
    template <class T>
    T* ReportPart(const std::string& Name)
    {
        return rptBasicText ? Find<T>(rptBasicText, Name) : nullptr;
    }
    // Every report: header centred on page 1, serial number, the date and
    // time of printing, "Page 1".
    void ExpectFrame(const std::string& Pdf)
    {
        const std::string Text = PdfText(Pdf, 1);
        EXPECT_NE(Text.find("Bench 7 Ward B"), std::string::npos) << Text;
        EXPECT_TRUE(std::regex_search(Text, std::regex("ZR Serial Number: +123456"))) << Text;
        EXPECT_NE(Text.find("Date:"), std::string::npos);
        EXPECT_NE(Text.find(FormatDateTime("yyyy", Now())), std::string::npos);
        EXPECT_NE(Text.find("Page 1"), std::string::npos);
        const TPdfInfo Info = PdfInfo(Pdf);
        EXPECT_NEAR(CentreOf(Pdf, "Bench", "B"), Info.Width / 2, 6);
    }
    // The screen charts hold what they held, the live plots move again and
    // the window is not printing.
    // The printed chart drew the left and bottom axes, with their grids,
    // and no other: the right axis repeats the left axis's settings, but no
    // series uses it, so it adds no second grid.
    void ExpectOneGrid(const std::string& Chart)
    {
        SCOPED_TRACE(Chart);
        TRpDBChart* C = ReportPart<TRpChart>(Chart)->GetChart();
        EXPECT_TRUE(C->IsAxisVisible(C->LeftAxis()));
        EXPECT_TRUE(C->IsAxisVisible(C->BottomAxis()));
        EXPECT_FALSE(C->IsAxisVisible(C->RightAxis()));
        EXPECT_FALSE(C->IsAxisVisible(C->TopAxis()));
        EXPECT_EQ(C->RightAxis()->Minimum(), C->LeftAxis()->Minimum());
        EXPECT_EQ(C->RightAxis()->Maximum(), C->LeftAxis()->Maximum());
    }
    void ExpectGivenBack(const std::vector<std::vector<TSeriesState>>& Before)
    {
        EXPECT_FALSE(Probe(*R.Form).Printing());
        EXPECT_EQ(ScreenState(*R.Form), Before);
        TChart* C = Find<TChart>(R.Form.get(), "chartMonitor1");
        const int Sample = Probe(*R.Form).SampleTime();
        Find<TAction>(R.Form.get(), "actnSerialModeBoth")->Execute();
        EXPECT_TRUE(ProcessUntil([&] { return Probe(*R.Form).SampleTime() > Sample + 30; }, 10000));
        EXPECT_NE(StateOf(C), Before[0]);
        StopData();
    }

    WorkbenchDialogs D;
    MainRig R;
    std::string Pdf = R.Dir + "/report.pdf";
};

}  // namespace

TEST_F(PrintReport, TextReportIsTheSignalTableAndTheParameterBlock)
{
    const auto Before = ScreenState(*R.Form);
    ShowPage("tsFullTest");
    {
        PrintAnswer A(Pdf);
        Find<TAction>(R.Form.get(), "actnPrintReport")->Execute();
        EXPECT_EQ(A.Runs, 1);
    }
    ASSERT_EQ(PdfInfo(Pdf).Pages, 1);
    ExpectFrame(Pdf);
    TStringList Expected;
    TSignalStats Stats[MaxSignals];
    for (int i = 0; i < MaxSignals; ++i)
        Stats[i] = R.Form->SignalStats(i);
    AddSignalTable(&Expected, Stats);
    Expected.Add("");
    Expected.Add("");
    AddParameterBlock(&Expected, R.Form->LastParameters(), true);
    EXPECT_EQ(LinesOf(*ReportPart<TRpMemo>("Text")->Lines()), LinesOf(Expected));
    // On paper line for line.
    const std::vector<std::string> Page = SplitLines(PdfText(Pdf));
    auto Start = std::find_if(Page.begin(), Page.end(), [](const std::string& L) {
        return L.find("Signals") != std::string::npos;
    });
    ASSERT_NE(Start, Page.end());
    for (int i = 0; i < Expected.Count(); ++i) {
        ASSERT_LT(Start + i, Page.end());
        EXPECT_EQ(Words(Start[i]), Words(Expected.Get(i))) << "line " << i;
    }
    // The barometric pressure the Full Test page shows (the breath record
    // carries none: it comes with the waveform samples).
    Find<TPageControl>(R.Form.get(), "PageControl")->SetActivePage(Find<TTabSheet>(R.Form.get(), "tsFullTest"));
    const std::string Baro = Find<TLabel>(R.Form.get(), "lblBaroP")->Caption();
    EXPECT_EQ(Baro.find("-----"), std::string::npos) << Baro;
    EXPECT_NE(PdfText(Pdf).find("Baro P"), std::string::npos);
    EXPECT_NE(Words(PdfText(Pdf)).find("Baro P " + Baro), std::string::npos) << Baro;
    RunTool("pdftoppm -png -r 80 -f 1 -l 1 -singlefile '" + Pdf + "' '" + Artifact("report-text") + "'");
    ExpectGivenBack(Before);
}

TEST_F(PrintReport, MonitorReportShowsThreeChartsWithTheirLabels)
{
    const auto Before = ScreenState(*R.Form);
    // A leak report first: the monitor report gives Chart1 its own height
    // back.
    {
        PrintAnswer A(Pdf);
        R.Form->PrintReport(rkLeak, false);
    }
    ShowPage("tsMonitor");
    {
        // While the dialog is open the screen charts keep their series.
        PrintAnswer A(Pdf);
        A.During = [&] { EXPECT_EQ(ScreenState(*R.Form), Before); };
        Find<TAction>(R.Form.get(), "actnPrintReport")->Execute();
        EXPECT_EQ(A.Runs, 1);
    }
    ASSERT_GE(PdfInfo(Pdf).Pages, 1);
    ExpectFrame(Pdf);
    EXPECT_EQ(ReportPart<TRpChart>("Chart1")->Size()->Height(), ReportPart<TRpChart>("Chart2")->Size()->Height());
    const std::string Text = PdfText(Pdf, 1);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const TPlotReportRecord Plot = Probe(*R.Form).ReportSource().MonitorPlotRecord(p);
        TStringList Expected;
        AddPlotStats(&Expected, Plot);
        EXPECT_EQ(LinesOf(*ReportPart<TRpMemo>("MonStats" + std::to_string(p + 1))->Lines()), LinesOf(Expected));
        EXPECT_NE(Text.find("Min: " + Plot.Min), std::string::npos) << Text;
        EXPECT_NE(Text.find(Plot.Title), std::string::npos);
        EXPECT_FALSE(ReportPart<TRpChart>("Chart" + std::to_string(p + 1))->GetChart()->SeriesCount());
        ExpectOneGrid("Chart" + std::to_string(p + 1));
    }
    EXPECT_NE(Text.find("Breath Parameters"), std::string::npos);
    RunTool("pdftoppm -png -r 80 -f 1 -l 1 -singlefile '" + Pdf + "' '" + Artifact("report-monitor") + "'");
    ExpectGivenBack(Before);
}

TEST_F(PrintReport, LoopAndLeakReports)
{
    const auto Before = ScreenState(*R.Form);
    ShowPage("tsLoop");
    {
        PrintAnswer A(Pdf);
        A.During = [&] { EXPECT_EQ(ScreenState(*R.Form), Before); };
        Find<TAction>(R.Form.get(), "actnPrintReport")->Execute();
        EXPECT_EQ(A.Runs, 1);
    }
    std::string Text = PdfText(Pdf, 1);
    EXPECT_NE(Text.find("Flow / Volume"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Volume / Pressure"), std::string::npos);
    ExpectFrame(Pdf);
    ExpectOneGrid("chtLoop1");
    ExpectOneGrid("chtLoop2");
    EXPECT_EQ(ScreenState(*R.Form), Before);
    // The current loops (red and blue) lie over the grey previous ones, as
    // on screen: the simulator's breaths repeat, so drawn below they would
    // be hidden.
    const std::string Png = Artifact("report-loops");
    RunTool("pdftoppm -png -r 80 -f 1 -l 1 -singlefile '" + Pdf + "' '" + Png + "'");
    TBitmap Page;
    Page.LoadFromFile(Png + ".png");
    int Red = 0, Blue = 0;
    for (int Y = 0; Y < Page.Height(); ++Y)
        for (int X = 0; X < Page.Width(); ++X) {
            const TColor C = ColorToRGB(Page.Canvas()->Pixels(X, Y));
            Red += GetRValue(C) > 200 && GetGValue(C) < 80 && GetBValue(C) < 80;
            Blue += GetBValue(C) > 200 && GetRValue(C) < 80 && GetGValue(C) < 80;
        }
    EXPECT_GT(Red, 50);
    EXPECT_GT(Blue, 50);

    ASSERT_EQ(std::remove(Pdf.c_str()), 0);
    {
        PrintAnswer A(Pdf);
        A.During = [&] { EXPECT_EQ(ScreenState(*R.Form), Before); };
        R.Form->PrintReport(rkLeak, false);
    }
    std::string Collapsed;
    for (const std::string& L : SplitLines(PdfText(Pdf)))
        Collapsed += Words(L) + "\n";
    ExpectFrame(Pdf);
    TStringList Leak;
    Probe(*R.Form).LeakTest().AddReportLines(&Leak, false);
    ASSERT_GT(Leak.Count(), 0);
    for (int i = 0; i < Leak.Count(); ++i) {
        if (!Words(Leak.Get(i)).empty()) {
            EXPECT_NE(Collapsed.find(Words(Leak.Get(i))), std::string::npos) << Leak.Get(i);
        }
    }
    EXPECT_NE(Collapsed.find(Words("Min: " + Probe(*R.Form).LeakTest().PlotRecord().Min)), std::string::npos);
    ExpectGivenBack(Before);
}

namespace {

// A trend test started through its dialog, with limits (1000 to 1001) that
// no record of the simulator meets.
void StartTrendTestOutOfReach(TMainForm& F)
{
    DialogAnswers Answers;
    Answers.Forms(mrOk, [](TComponent* Form) {
               Find<TIcNumSpin>(Form, "eMin")->SetValue(1000);
               Find<TIcNumSpin>(Form, "eMax")->SetValue(1001);
           }).Messages(mrOk);
    Find<TAction>(&F, "actnTrendTest")->Execute();
    ASSERT_TRUE(Probe(F).TrendTest().IsRunning());
}

// What a printed report says: its words, sorted (a smaller layout may read
// in another order), without the date and time of printing and the page
// numbers (a paper whose first page cannot hold the text has one page
// more).
std::vector<std::string> Content(const std::vector<TPdfWord>& Words)
{
    const std::regex DateOrTime(R"(\d+[:/-]\d+([:/-]\d+)?|AM|PM)");
    std::vector<std::string> Out;
    for (size_t i = 0; i < Words.size(); ++i) {
        if (Words[i].Text == "Page" && i + 1 < Words.size() && Words[i + 1].Text == std::to_string(Words[i].Page)) {
            ++i;
            continue;
        }
        if (!std::regex_match(Words[i].Text, DateOrTime))
            Out.push_back(Words[i].Text);
    }
    std::sort(Out.begin(), Out.end());
    return Out;
}

// Every text of Pdf printed at a size that can be read (sizes are read to a
// third of a point).
void ExpectReadable(const std::string& Pdf)
{
    for (const TPdfTextRun& Run : PdfTextRuns(Pdf))
        EXPECT_GE(Run.Size, RpSmallestReadableText - 0.2) << Run.Text << " on page " << Run.Page;
}

const TReportKind EveryReport[] = {rkFullTest, rkMonitor, rkLoops, rkTrend, rkLeak};

bool ShowsPlots(TReportKind Kind) { return Kind == rkMonitor || Kind == rkLoops || Kind == rkLeak; }

// A trend test ended with three incidents, for the trend report: breath
// records as the analyzer sends them, without the barometric pressure.
void EndTrendTestWithIncidents(TMainForm& F)
{
    TestDialogs Tests;
    StartTrendTestOutOfReach(F);
    TParameterStruct Record = F.LastParameters();
    Record.SetSlot(TParameterStruct::SlotOf(parBaroPressure), NoValue);
    for (int i = 0; i < 3; ++i)
        F.Measurements().NewParameters(Record);
    Find<TAction>(&F, "actnEndTrendTest")->Execute();
    ASSERT_EQ(Probe(F).TrendTest().IncidentCount(), 3);
}

// What the report of Kind says printed on Letter (its Content), in Pdf.
std::vector<std::string> ContentOnLetter(TMainForm& F, TReportKind Kind, const std::string& Pdf)
{
    {
        PrintAnswer A(Pdf);
        A.Paper = DMPAPER_LETTER;
        F.PrintReport(Kind, false);
    }
    std::vector<std::string> Said = Content(PdfWords(Pdf));
    EXPECT_GT(Said.size(), 20u);
    std::remove(Pdf.c_str());
    return Said;
}

// The print server's queue Name becomes the printer's; false when the
// printer does not list it.
bool UseQueue(const std::string& Name)
{
    Printer()->Refresh();
    const std::vector<std::string>& Queues = Printer()->Printers();
    const auto Queue = std::find(Queues.begin(), Queues.end(), Name);
    if (Queue == Queues.end())
        return false;
    Printer()->SetPrinterIndex(static_cast<int>(Queue - Queues.begin()));
    return true;
}

// The words of page 1 of a report between the title band's last line
// ("Tech:") and the word Heading that opens its text: the plots and their
// statistics.
std::vector<TPdfWord> PlotBandWords(const std::vector<TPdfWord>& Words, const std::string& Heading)
{
    double Top = -1, Bottom = -1;
    for (const TPdfWord& W : Words)
        if (W.Page == 1 && W.Text == "Tech:")
            Top = W.Bottom;
    for (const TPdfWord& W : Words)
        if (W.Page == 1 && W.Text == Heading && W.Top > Top && (Bottom < 0 || W.Top < Bottom))
            Bottom = W.Top;
    std::vector<TPdfWord> Band;
    for (const TPdfWord& W : Words)
        if (W.Page == 1 && W.Top > Top && W.Bottom <= Bottom)
            Band.push_back(W);
    return Band;
}

// The axis labels among Words (the numbers with no other word in their
// line: not the statistics beside a plot), a horizontal axis's in rows (one
// line, read left to right, the values rising) and a vertical axis's in
// columns (right-aligned, read downwards, the values falling), the next
// plot's axis beginning where the values turn: no two labels next to each
// other closer than a tenth of the larger one's extent along the axis (the
// gap the screen's plots keep), and each axis's labels on an even step.
void ExpectLabelsApart(const std::vector<TPdfWord>& Words)
{
    const std::regex Number(R"(-?\d{1,3}(,\d{3})*(\.\d+)?)");
    const auto Text = [&](const TPdfWord& W) { return !std::regex_match(W.Text, Number); };
    struct TLabel {
        double Value;
        TPdfWord Word;
    };
    std::vector<TLabel> Labels;
    for (const TPdfWord& W : Words)
        if (!Text(W) && std::none_of(Words.begin(), Words.end(), [&](const TPdfWord& O) {
                return O.Page == W.Page && Text(O) && std::abs(O.Top - W.Top) <= 0.3 &&
                       std::abs(O.Bottom - W.Bottom) <= 0.3;
            })) {
            std::string Digits = W.Text;
            Digits.erase(std::remove(Digits.begin(), Digits.end(), ','), Digits.end());
            Labels.push_back({std::stod(Digits), W});
        }
    // Rows by their line, columns by their right edge; a label stands in
    // the one or the other as its axis sets it.
    for (const bool Rows : {true, false}) {
        const auto Key = [Rows](const TLabel& L) { return Rows ? L.Word.Top : L.Word.Right; };
        const auto Along = [Rows](const TLabel& L) { return Rows ? L.Word.Left : L.Word.Top; };
        std::vector<TLabel> Sorted = Labels;
        std::sort(Sorted.begin(), Sorted.end(), [&](const TLabel& A, const TLabel& B) {
            return std::abs(Key(A) - Key(B)) > 0.3 ? Key(A) < Key(B) : Along(A) < Along(B);
        });
        std::vector<std::vector<TLabel>> Axes;
        for (size_t i = 0; i < Sorted.size(); ++i) {
            const bool Next = i > 0 && std::abs(Key(Sorted[i]) - Key(Sorted[i - 1])) <= 0.3 &&
                              (Rows ? Sorted[i].Value > Sorted[i - 1].Value : Sorted[i].Value < Sorted[i - 1].Value);
            if (!Next)
                Axes.emplace_back();
            Axes.back().push_back(Sorted[i]);
        }
        for (const std::vector<TLabel>& Axis : Axes) {
            for (size_t i = 1; i < Axis.size(); ++i) {
                const TPdfWord& A = Axis[i - 1].Word;
                const TPdfWord& B = Axis[i].Word;
                const double Larger = Rows ? std::max(A.Right - A.Left, B.Right - B.Left)
                                           : std::max(A.Bottom - A.Top, B.Bottom - B.Top);
                const double Gap = Rows ? B.Left - A.Right : B.Top - A.Bottom;
                EXPECT_GE(Gap, Larger / 10 - 0.1) << "\"" << A.Text << "\" and \"" << B.Text << "\" at " << A.Left
                                                   << ", " << A.Top << " on page " << A.Page;
                if (i >= 2) {
                    EXPECT_NEAR(Axis[i].Value - Axis[i - 1].Value, Axis[i - 1].Value - Axis[i - 2].Value, 1e-6)
                        << "the step at \"" << B.Text << "\" on page " << B.Page;
                }
            }
        }
    }
}

// Got (a report's Content) says every word of Said but for plain numbers,
// of which it may leave some out: a plot printed smaller shows fewer axis
// labels.
void ExpectSaysAllButLabels(const std::vector<std::string>& Got, const std::vector<std::string>& Said)
{
    const std::regex Number(R"(-?\d+(\.\d+)?)");
    std::vector<std::string> GotWords, SaidWords, GotNumbers, SaidNumbers;
    for (const std::string& W : Got)
        (std::regex_match(W, Number) ? GotNumbers : GotWords).push_back(W);
    for (const std::string& W : Said)
        (std::regex_match(W, Number) ? SaidNumbers : SaidWords).push_back(W);
    EXPECT_EQ(GotWords, SaidWords);
    EXPECT_TRUE(std::includes(SaidNumbers.begin(), SaidNumbers.end(), GotNumbers.begin(), GotNumbers.end()))
        << ::testing::PrintToString(GotNumbers) << " not all in " << ::testing::PrintToString(SaidNumbers);
}

// Pdf is one page size (points), and says every word Said (but for axis
// labels a smaller plot leaves out), no word on another, each word and all
// the ink within Margin points of the edges.
void ExpectWholeOn(const std::string& Pdf, double Width, double Height, double Margin,
                   const std::vector<std::string>& Said)
{
    const TPdfInfo Info = PdfInfo(Pdf);
    EXPECT_NEAR(Info.Width, Width, 1);
    EXPECT_NEAR(Info.Height, Height, 1);
    const std::vector<TPdfWord> Words = PdfWords(Pdf);
    ExpectWithinMargins(Pdf, Info, Words, Margin);
    ExpectSaysAllButLabels(Content(Words), Said);
    ExpectNoWordOverlaps(Words);
}

}  // namespace

// The paper the print dialog shows is the paper each of the five reports
// is laid out and printed on (they were laid out for Letter and cut on a
// narrower paper): on A4, A5, Legal and turned pages every report prints
// every word it prints on Letter (a smaller plot fewer axis labels, none
// on another), each word and all its ink (the plots too) within the
// half-inch margins.
TEST_F(PrintReport, EveryReportPrintsWholeOnThePaperTheDialogShows)
{
    EndTrendTestWithIncidents(*R.Form);
    // None of these papers is too small to read a report on.
    DialogAnswers Questions;
    Questions.Messages(mrNo);

    struct TCase {
        const char* Name;
        int Paper;
        bool Landscape;
        double Width, Height;   // points
    };
    // Letter first, the one the others are read against; portrait last
    // (the report keeps the orientation it last printed with).
    const TCase Papers[] = {
        {"Letter", DMPAPER_LETTER, false, 612, 792},         {"A4 landscape", DMPAPER_A4, true, 841.9, 595.3},
        {"A5 landscape", DMPAPER_A5, true, 595.3, 419.5},    {"Legal", DMPAPER_LEGAL, false, 612, 1008},
        {"A4", DMPAPER_A4, false, 595.3, 841.9},             {"A5", DMPAPER_A5, false, 419.5, 595.3},
    };
    const double Margin = 36;
    for (TReportKind Kind : EveryReport) {
        SCOPED_TRACE(static_cast<int>(Kind));
        std::vector<std::string> OnLetter;
        for (const TCase& K : Papers) {
            SCOPED_TRACE(K.Name);
            std::remove(Pdf.c_str());
            {
                PrintAnswer A(Pdf);
                A.Paper = K.Paper;
                A.Landscape = K.Landscape;
                R.Form->PrintReport(Kind, false);
                EXPECT_EQ(A.Shown, DMPAPER_A4) << "the PDF file's paper";
            }
            const TPdfInfo Info = PdfInfo(Pdf);
            EXPECT_NEAR(Info.Width, K.Width, 1);
            EXPECT_NEAR(Info.Height, K.Height, 1);
            const std::vector<TPdfWord> Words = PdfWords(Pdf);
            ExpectWithinMargins(Pdf, Info, Words, Margin);
            ExpectNoWordOverlaps(Words);
            ExpectReadable(Pdf);
            ASSERT_GE(Words.size(), 4u);
            EXPECT_EQ(Words[0].Text + Words[3].Text, "BenchB");
            EXPECT_NEAR((Words[0].Left + Words[3].Right) / 2, Info.Width / 2, 6) << "the header centred";
            if (K.Paper == DMPAPER_A5 && !K.Landscape)
                RunTool("pdftoppm -png -r 80 -f 1 -l 1 -singlefile '" + Pdf + "' '" +
                        Artifact("report-a5-" + std::to_string(static_cast<int>(Kind))) + "'");
            if (K.Paper == DMPAPER_LETTER) {
                OnLetter = Content(Words);
                EXPECT_GT(OnLetter.size(), 20u);
            } else {
                ExpectSaysAllButLabels(Content(Words), OnLetter);
            }
            if (Kind == rkTrend && K.Paper == DMPAPER_A5) {
                // Each incident with the barometric pressure of the Full
                // Test page.
                Find<TPageControl>(R.Form.get(), "PageControl")
                    ->SetActivePage(Find<TTabSheet>(R.Form.get(), "tsFullTest"));
                const std::string Baro = Find<TLabel>(R.Form.get(), "lblBaroP")->Caption();
                ASSERT_EQ(Baro.find("-----"), std::string::npos) << Baro;
                const std::string Value = Baro.substr(0, Baro.find(' '));
                const std::vector<std::string> Said = Content(Words);
                EXPECT_EQ(std::count(Said.begin(), Said.end(), Value), 3) << Baro;
            }
        }
    }
    EXPECT_EQ(Questions.Count(TDialogKind::MessageBox), 0);
}

// A custom paper turned (A6, which the paper table does not hold, and
// 200 x 250 mm) is the page every report is laid out and printed on (it
// printed as an upright sheet carrying the turned layout, cut on the
// right): every word of the Letter print, each word and all the ink within
// the margins, none smaller than can be read. On A6 turned the plots cannot
// be drawn readably: the print dialog asks, and the user prints.
TEST_F(PrintReport, EveryReportPrintsWholeOnATurnedCustomPaper)
{
    EndTrendTestWithIncidents(*R.Form);
    const struct {
        const char* Name;
        int16_t Width, Length;   // 0.1 mm, upright
        double PdfWidth, PdfHeight;   // points, turned
    } Papers[] = {{"A6", 1050, 1480, 419.5, 297.6}, {"200 x 250 mm", 2000, 2500, 708.7, 566.9}};
    for (TReportKind Kind : EveryReport) {
        SCOPED_TRACE(static_cast<int>(Kind));
        const std::vector<std::string> OnLetter = ContentOnLetter(*R.Form, Kind, Pdf);
        for (const auto& K : Papers) {
            SCOPED_TRACE(K.Name);
            DialogAnswers Question;
            Question.Messages(mrYes);
            {
                PrintAnswer A(Pdf);
                A.Paper = DMPAPER_USER;
                A.Width = K.Width;
                A.Length = K.Length;
                A.Landscape = true;
                R.Form->PrintReport(Kind, false);
            }
            const bool Asked = Question.Count(TDialogKind::MessageBox) > 0;
            EXPECT_EQ(Asked, ShowsPlots(Kind) && K.Width == 1050);
            ExpectWholeOn(Pdf, K.PdfWidth, K.PdfHeight, 36, OnLetter);
            if (!Asked)
                ExpectReadable(Pdf);
            const std::string Text = PdfText(Pdf, 1);
            EXPECT_TRUE(std::regex_search(Text, std::regex("ZR Serial Number: +123456"))) << Text;
        }
    }
}

// Where a report's text cannot be printed readably on the paper chosen (A6
// upright), the print dialog says so before anything prints (the reports
// printed at 4 points without a word): No prints nothing and gives
// everything back; Yes prints every word of the Letter print within the
// margins.
TEST_F(PrintReport, APaperTooSmallToReadOnIsSaidBeforePrinting)
{
    EndTrendTestWithIncidents(*R.Form);
    const auto Before = ScreenState(*R.Form);
    const auto PrintOnA6 = [&](TReportKind Kind, int Answer) {
        DialogAnswers Question;
        Question.Messages(Answer);
        {
            PrintAnswer A(Pdf);
            A.Paper = DMPAPER_USER;
            A.Width = 1050;
            A.Length = 1480;
            R.Form->PrintReport(Kind, false);
            EXPECT_EQ(A.Runs, 1);
        }
        return Question.MessageTexts();
    };
    for (TReportKind Kind : EveryReport) {
        SCOPED_TRACE(static_cast<int>(Kind));
        const std::vector<std::string> Asked = PrintOnA6(Kind, mrNo);
        ASSERT_EQ(Asked.size(), 1u);
        EXPECT_NE(Asked[0].find("too small"), std::string::npos) << Asked[0];
        EXPECT_FALSE(std::filesystem::exists(Pdf));
    }
    ExpectGivenBack(Before);

    const std::vector<std::string> OnLetter = ContentOnLetter(*R.Form, rkMonitor, Pdf);
    ASSERT_EQ(PrintOnA6(rkMonitor, mrYes).size(), 1u);
    ExpectWholeOn(Pdf, 297.6, 419.5, 36, OnLetter);
}

// A printer that cannot print within 25 mm of the paper's edges: every
// report is laid out within them (it was laid out from half an inch: the
// header, the start of every line and the page number fell where such a
// printer cannot print). On A4 every word of the Letter print, each word and
// all the ink 25 mm from the edges; a custom paper turned goes to the queue
// as the turned page, laid out within the same margins.
TEST_F(PrintReport, EveryReportStandsWithinAQueuesPrintableArea)
{
    TPrivateCups Cups;
    std::string Why;
    if (!Cups.Start(Why) || !Cups.AddQueue("Wide", Why, {"A4", "A5"}, {71, true}) || !Cups.SetDefault("Wide", Why))
        GTEST_SKIP() << Why;
    ASSERT_TRUE(UseQueue("Wide"));
    TScopeExit NoQueue([] { Printer()->SetPrinterIndex(-1); });
    EndTrendTestWithIncidents(*R.Form);
    DialogAnswers Questions;
    Questions.Messages(mrNo);
    const double Margin = 71;
    for (TReportKind Kind : EveryReport) {
        SCOPED_TRACE(static_cast<int>(Kind));
        const std::vector<std::string> OnLetter = ContentOnLetter(*R.Form, Kind, Pdf);
        // A4, and for the text of the Full Test 200 x 250 mm turned.
        for (const bool Turned : {false, true}) {
            if (Turned && Kind != rkFullTest)
                continue;
            SCOPED_TRACE(Turned ? "200 x 250 mm turned" : "A4");
            std::remove(Cups.JobFile.c_str());
            {
                PrintAnswer A("", PrintAnswer::ToQueue);
                A.Paper = Turned ? DMPAPER_USER : DMPAPER_A4;
                A.Width = 2000;
                A.Length = 2500;
                A.Landscape = Turned;
                R.Form->PrintReport(Kind, false);
            }
            const std::string Job = JobOf(Cups);
            ASSERT_FALSE(Job.empty()) << "the job reached the queue";
            ExpectWholeOn(Job, Turned ? 708.7 : 595.3, Turned ? 566.9 : 841.9, Margin, OnLetter);
            ExpectReadable(Job);
        }
    }
    EXPECT_EQ(Questions.Count(TDialogKind::MessageBox), 0);
}

// A paper the queue chosen lacks, on queues with and without custom sizes
// (up to 1,000 x 1,100 points): a queue that takes custom sizes prints it
// as that size, without a word (Letter, Legal and B5 went to it as A4 jobs
// in silence, Letter's layout cut on the right); one that does not, or
// whose custom sizes it exceeds (A3), takes the nearest paper it holds; a
// queue's paper of the same name but another size (an Executive of 7.25 x
// 10.5 in, not the 7.5 x 10 in of the program's table) is the one taken.
// The print dialog says what it takes before anything prints. Each report
// is laid out on the paper printed, header centred, every word of the
// Letter print within the margins.
TEST_F(PrintReport, APaperTheQueueLacksGoesAsItsOwnSizeOrItsNearestAndIsSaid)
{
    TPrivateCups Cups;
    std::string Why;
    privatecups::TPrinterTraits Custom;
    Custom.CustomSizes = true;
    if (!Cups.Start(Why) || !Cups.AddQueue("Office", Why, {"A4", "Letter", "Executive"}) ||
        !Cups.AddQueue("Any", Why, {"A4", "A5"}, Custom) || !Cups.AddQueue("AnyExec", Why, {"A4", "A5", "Executive"}, Custom) ||
        !Cups.SetDefault("Office", Why))
        GTEST_SKIP() << Why;
    TScopeExit NoQueue([] { Printer()->SetPrinterIndex(-1); });
    const struct {
        const char* Queue;
        int Paper;
        double Width, Height;   // points, of the job
        const char* Asked;      // what the dialog says, nullptr: nothing
        const char* Taken;
    } Cases[] = {
        {"Office", DMPAPER_EXECUTIVE, 522, 756, "190.5 x 254 mm", "Executive, 184.2 x 266.7 mm"},
        {"AnyExec", DMPAPER_EXECUTIVE, 522, 756, "190.5 x 254 mm", "Executive, 184.2 x 266.7 mm"},
        {"Any", DMPAPER_LETTER, 612, 792, nullptr, nullptr},
        {"Any", DMPAPER_LEGAL, 612, 1008, nullptr, nullptr},
        {"Any", DMPAPER_B5, 515.9, 728.5, nullptr, nullptr},
        {"Any", DMPAPER_EXECUTIVE, 540, 720, nullptr, nullptr},
        {"Any", DMPAPER_A3, 595.3, 841.9, "297 x 420 mm", "A4, 210 x 297 mm"},
    };
    for (TReportKind Kind : {rkFullTest, rkMonitor}) {
        SCOPED_TRACE(static_cast<int>(Kind));
        const std::vector<std::string> OnLetter = ContentOnLetter(*R.Form, Kind, Pdf);
        for (const auto& K : Cases) {
            SCOPED_TRACE(std::string(K.Queue) + ", paper " + std::to_string(K.Paper));
            std::remove(Cups.JobFile.c_str());
            DialogAnswers Notice;
            Notice.Messages(mrOk);
            {
                PrintAnswer A("", PrintAnswer::ToQueue);
                A.Paper = K.Paper;
                // The queue chosen in the dialog (the report keeps the one
                // it printed on last).
                A.During = [&] { EXPECT_TRUE(UseQueue(K.Queue)); };
                R.Form->PrintReport(Kind, false);
            }
            const std::vector<std::string> Said = Notice.MessageTexts();
            if (K.Asked) {
                ASSERT_EQ(Said.size(), 1u);
                EXPECT_NE(Said[0].find(std::string("no paper of ") + K.Asked), std::string::npos) << Said[0];
                EXPECT_NE(Said[0].find(std::string("holds, ") + K.Taken + ","), std::string::npos) << Said[0];
            } else {
                EXPECT_EQ(Said.size(), 0u) << (Said.empty() ? "" : Said[0]);
            }
            const std::string Job = JobOf(Cups);
            ASSERT_FALSE(Job.empty()) << "the job reached the queue";
            ExpectWholeOn(Job, K.Width, K.Height, 36, OnLetter);
            EXPECT_NEAR(CentreOf(Job, "Bench", "B"), K.Width / 2, 6) << "the header centred";
        }
    }
}

// Printed to a queue of the print server whose printer holds A5 and A4,
// the paper chosen in the dialog is the job's, and every report stands
// whole on it: the same words on A5 as on A4, each within the margins.
TEST_F(PrintReport, EveryReportPrintsWholeOnAQueuesA5AndA4)
{
    TPrivateCups Cups;
    std::string Why;
    if (!Cups.Start(Why) || !Cups.AddQueue("Ward", Why, {"A5", "A4"}) || !Cups.SetDefault("Ward", Why))
        GTEST_SKIP() << Why;
    ASSERT_TRUE(UseQueue("Ward"));
    TScopeExit NoQueue([] { Printer()->SetPrinterIndex(-1); });

    const struct {
        int Paper;
        double Width, Height;   // points
    } Papers[] = {{DMPAPER_A4, 595.3, 841.9}, {DMPAPER_A5, 419.5, 595.3}};
    for (TReportKind Kind : EveryReport) {
        SCOPED_TRACE(static_cast<int>(Kind));
        std::vector<std::string> OnA4;
        for (const auto& K : Papers) {
            SCOPED_TRACE(K.Paper);
            std::remove(Cups.JobFile.c_str());
            {
                PrintAnswer A("", PrintAnswer::ToQueue);
                A.Paper = K.Paper;
                R.Form->PrintReport(Kind, false);
            }
            ASSERT_FALSE(JobOf(Cups).empty()) << "the job reached the queue";
            const TPdfInfo Info = PdfInfo(Cups.JobFile);
            EXPECT_NEAR(Info.Width, K.Width, 1);
            EXPECT_NEAR(Info.Height, K.Height, 1);
            const std::vector<TPdfWord> Words = PdfWords(Cups.JobFile);
            ExpectWithinMargins(Cups.JobFile, Info, Words, 36);
            if (K.Paper == DMPAPER_A4) {
                OnA4 = Content(Words);
                EXPECT_GT(OnA4.size(), 20u);
            } else {
                ExpectSaysAllButLabels(Content(Words), OnA4);
            }
        }
    }
}

// A queue that names no sizes (a raw queue, without a printer description,
// as for a printer another machine serves) prints each report on the paper
// chosen in the print dialog, either way up, without a word: every word and
// all the ink within the margins (each went as an A4 job carrying the
// chosen paper's layout, "Page 1" falling off Legal, A3 and Tabloid).
TEST_F(PrintReport, AQueueNamingNoSizesPrintsEachReportOnThePaperChosen)
{
    TPrivateCups Cups;
    std::string Why;
    if (!Cups.Start(Why) || !Cups.AddQueue("Ward", Why) || !Cups.SetDefault("Ward", Why))
        GTEST_SKIP() << Why;
    ASSERT_TRUE(UseQueue("Ward"));
    TScopeExit NoQueue([] { Printer()->SetPrinterIndex(-1); });
    EndTrendTestWithIncidents(*R.Form);
    const struct {
        TReportKind Kind;
        const char* Name;
        int Paper;
        bool Landscape;
        double Width, Height;   // points
    } Cases[] = {
        {rkFullTest, "Legal", DMPAPER_LEGAL, false, 612, 1008},
        {rkMonitor, "Letter", DMPAPER_LETTER, false, 612, 792},
        {rkLoops, "A3", DMPAPER_A3, false, 841.9, 1190.6},
        {rkTrend, "Tabloid", DMPAPER_TABLOID, false, 792, 1224},
        {rkLeak, "A5 turned", DMPAPER_A5, true, 595.3, 419.5},
    };
    for (const auto& K : Cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(K.Kind)) + " on " + K.Name);
        std::remove(Cups.JobFile.c_str());
        DialogAnswers Notices;
        Notices.Messages(mrOk);
        {
            PrintAnswer A("", PrintAnswer::ToQueue);
            A.Paper = K.Paper;
            A.Landscape = K.Landscape;
            R.Form->PrintReport(K.Kind, false);
        }
        EXPECT_EQ(Notices.Count(TDialogKind::MessageBox), 0);
        const std::string Job = JobOf(Cups);
        ASSERT_FALSE(Job.empty()) << "the job reached the queue";
        const TPdfInfo Info = PdfInfo(Job);
        EXPECT_NEAR(Info.Width, K.Width, 1);
        EXPECT_NEAR(Info.Height, K.Height, 1);
        const std::vector<TPdfWord> Words = PdfWords(Job);
        ExpectWithinMargins(Job, Info, Words, 36);
        EXPECT_NE(PdfText(Job, 1).find("Page 1"), std::string::npos);
        EXPECT_NEAR(CentreOf(Job, "Bench", "B"), K.Width / 2, 6) << "the header centred";
    }
}

namespace {

constexpr const char* PlotFamilyVar = "OZ_PLOT_FAMILY";

// Connects R's program to the simulator in a child run whose fontconfig
// knows Family alone, waits for a breath's parameters and stops the
// stream. Drawn is the face "Arial" is drawn in, which must be Family.
void ShowABreathInFace(MainRig& R, const std::string& Family, std::string& Drawn)
{
    R.Ini("Settings", "Print Header", "Bench 7 Ward B");
    ASSERT_TRUE(R.ShowConnected(200));
    ASSERT_TRUE(ProcessUntil([&] { return R.Form->LastParameters().GetValue(parPIP) != NoValue; }, 10000));
    Find<TAction>(R.Form.get(), "actnSerialModeNone")->Execute();
    ProcessFor(300);
    Drawn = DrawnFontName("Arial");
    ASSERT_EQ(Drawn.substr(0, Family.size()), Family) << "\"Arial\" is drawn in " << Drawn;
}

// The words of Chart as the screen draws it, printed from a recording of
// the screen's drawing to a PDF page of the chart's size, in File.
std::vector<TPdfWord> ScreenWords(TChart* Chart, const std::string& File)
{
    const TRect Area = Chart->GetRectangle();
    const std::unique_ptr<TMetafile> Drawn = Chart->ChCreateMetafile(true, Area);
    TPrinter P;
    P.SetFileName(File);
    P.SetCustomPaperSize(Area.Width() * 254 / 96, Area.Height() * 254 / 96);
    P.BeginDoc();
    P.Canvas()->StretchDraw(Rect(0, 0, P.PageWidth(), P.PageHeight()), Drawn.get());
    P.EndDoc();
    return PdfWords(File);
}

}  // namespace

// Run by the test below, once for each font, in a process whose fontconfig
// knows that font alone.
TEST(PlotTitlesChild, StandClearOfTheLabelsDrawn)
{
    const std::string Family = ChildVar(PlotFamilyVar);
    if (Family.empty())
        GTEST_SKIP() << "run by PlotTitles.StandClearOfTheLabelsDrawnInEveryFont";
    WorkbenchDialogs D;
    MainRig R;
    std::string Drawn;
    ASSERT_NO_FATAL_FAILURE(ShowABreathInFace(R, Family, Drawn));
    EndTrendTestWithIncidents(*R.Form);
    // A6 is too small to read the plots on: the user prints all the same.
    DialogAnswers Questions;
    Questions.Messages(mrYes);
    const std::string Pdf = R.Dir + "/plots.pdf";
    const struct {
        const char* Name;
        int Paper;
        int16_t Width, Length;   // 0.1 mm, of a custom paper
    } Papers[] = {{"Letter", DMPAPER_LETTER, 0, 0}, {"A6", DMPAPER_USER, 1050, 1480}};
    for (TReportKind Kind : EveryReport)
        for (const auto& K : Papers) {
            SCOPED_TRACE(std::to_string(static_cast<int>(Kind)) + " on " + K.Name + " in " + Drawn);
            {
                PrintAnswer A(Pdf);
                A.Paper = K.Paper;
                A.Width = K.Width;
                A.Length = K.Length;
                R.Form->PrintReport(Kind, false);
            }
            const std::vector<TPdfWord> Words = PdfWords(Pdf);
            EXPECT_GT(Words.size(), 20u);
            ExpectNoWordOverlaps(Words);
        }
    // The screen's plots.
    for (const char* Page : {"tsMonitor", "tsLoop"}) {
        Find<TPageControl>(R.Form.get(), "PageControl")->SetActivePage(Find<TTabSheet>(R.Form.get(), Page));
        ProcessFor(100);
    }
    for (const char* Name : {"chartMonitor1", "chartMonitor2", "chartMonitor3", "chartLoop1", "chartLoop2"}) {
        SCOPED_TRACE(std::string(Name) + " on the screen in " + Drawn);
        const std::vector<TPdfWord> Words = ScreenWords(Find<TChart>(R.Form.get(), Name), R.Dir + "/screen.pdf");
        EXPECT_GT(Words.size(), 4u);
        ExpectNoWordOverlaps(Words);
    }
}

// In each of the faces desktops commonly give "Arial", a plot's rotated
// axis title stands beyond the labels drawn (with Noto Sans and Nimbus Sans
// the Loops report's "Volume (mL)" lay across its labels, on paper and on
// the screen) and no word lies on another: the five reports on Letter and
// on A6, and the screen's plots.
TEST(PlotTitles, StandClearOfTheLabelsDrawnInEveryFont)
{
    RunInEveryFont("PlotTitlesChild.StandClearOfTheLabelsDrawn", PlotFamilyVar, 240000);
}

namespace {

constexpr const char* JobFileVar = "OZ_JOB_FILE";

}  // namespace

// Run by the test below, once for each font, in a process whose fontconfig
// knows that font alone and whose print server has the queue "Narrow".
TEST(PlotLabelsChild, KeepTheScreensGap)
{
    const std::string Family = ChildVar(PlotFamilyVar);
    const std::string JobFile = ChildVar(JobFileVar);
    if (Family.empty() || JobFile.empty())
        GTEST_SKIP() << "run by PlotLabels.KeepTheScreensGapInEveryFont";
    WorkbenchDialogs D;
    MainRig R;
    std::string Drawn;
    ASSERT_NO_FATAL_FAILURE(ShowABreathInFace(R, Family, Drawn));
    ASSERT_TRUE(UseQueue("Narrow"));
    TScopeExit NoQueue([] { Printer()->SetPrinterIndex(-1); });
    // A6 is too small to read the plots on: the user prints all the same.
    DialogAnswers Questions;
    Questions.Messages(mrYes);
    const std::string Pdf = R.Dir + "/plots.pdf";
    const struct {
        const char* Name;
        bool Queue;
        double Margin;   // points: the printable area's
    } Outputs[] = {{"a PDF file", false, 36}, {"a queue with 25 mm margins", true, 71}};
    for (TReportKind Kind : {rkMonitor, rkLoops, rkLeak})
        for (const auto& O : Outputs) {
            SCOPED_TRACE(std::to_string(static_cast<int>(Kind)) + " on A6 to " + O.Name + " in " + Drawn);
            std::remove(JobFile.c_str());
            {
                PrintAnswer A(Pdf, O.Queue ? PrintAnswer::ToQueue : PrintAnswer::ToPdf);
                A.Paper = DMPAPER_USER;
                A.Width = 1050;
                A.Length = 1480;
                R.Form->PrintReport(Kind, false);
            }
            const std::string File = O.Queue ? JobFile : Pdf;
            ASSERT_TRUE(privatecups::WaitFor([&] { return FileExists(File); }, 10000)) << "the job reached the queue";
            const TPdfInfo Info = PdfInfo(File);
            EXPECT_NEAR(Info.Width, 297.6, 1);
            const std::vector<TPdfWord> Words = PdfWords(File);
            ExpectWithinMargins(File, Info, Words, O.Margin);
            const std::vector<TPdfWord> Plots = PlotBandWords(Words, Kind == rkLeak ? "Leak" : "Breath");
            EXPECT_GT(Plots.size(), 8u);
            ExpectLabelsApart(Plots);
        }
    // The screen's plots keep the same gap in a window of any size.
    for (const auto& [Width, Height] : {std::pair{900, 600}, {800, 520}, {700, 460}, {600, 380}}) {
        R.Form->SetBounds(10, 10, Width, Height);
        for (const char* Page : {"tsMonitor", "tsLoop"}) {
            Find<TPageControl>(R.Form.get(), "PageControl")->SetActivePage(Find<TTabSheet>(R.Form.get(), Page));
            ProcessFor(100);
        }
        for (const char* Name : {"chartMonitor1", "chartMonitor2", "chartMonitor3", "chartLoop1", "chartLoop2"}) {
            SCOPED_TRACE(std::string(Name) + " on the screen in a window " + std::to_string(Width) + " wide in " +
                         Drawn);
            ExpectLabelsApart(ScreenWords(Find<TChart>(R.Form.get(), Name), R.Dir + "/screen.pdf"));
        }
    }
}

// In each of the faces desktops commonly give "Arial", after "Print
// anyway" on a paper too small for the plots (A6), to a PDF file and to a
// queue that cannot print within 25 mm of the edges: no two axis labels
// closer than the screen's gap, each axis's on an even step (the Loops
// report printed "-10" and "-8" 0.1 pt apart, reading "-10-8", and on the
// queue "0.20.40.60.8" on an uneven step), and every title within the
// printable area (the Loops report's "Airway Pressure (cmH2O)" ran 8.8 pt
// into the queue's margin). The screen's plots keep the same gap in a
// smaller window (their labels touched).
TEST(PlotLabels, KeepTheScreensGapInEveryFont)
{
    TPrivateCups Cups;
    std::string Why;
    if (!Cups.Start(Why) || !Cups.AddQueue("Narrow", Why, {"A4", "A5"}, {71, true}))
        GTEST_SKIP() << Why;
    RunInEveryFont("PlotLabelsChild.KeepTheScreensGap", PlotFamilyVar, 240000,
                   {"CUPS_SERVER=" + Cups.Socket, std::string(JobFileVar) + "=" + Cups.JobFile});
}

// While the printer set-up is open samples come but no point is drawn;
// afterwards the traces go on after a gap, not joined across the seconds
// the dialog was open.
TEST(PrintedPlots, ThePauseIsAGapInTheLivePlots)
{
    WorkbenchDialogs D;
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    auto Sample = [&F](int Counter) {
        F.Measurements().NewWaveformSample(WaveformSample(Counter, static_cast<float>(Counter % 7), static_cast<float>(Counter % 5),
                                           static_cast<float>(Counter % 3)));
    };
    for (int i = 0; i < 10; ++i)
        Sample(i);
    for (const TReportKind Kind : {rkMonitor, rkLoops}) {
        SCOPED_TRACE(static_cast<int>(Kind));
        const int First = Kind == rkMonitor ? 10 : 100;
        // The series that take points, with their counts.
        std::vector<std::pair<TFastLineSeries*, int>> Active;
        for (int p = 0; p < 3; ++p)
            Active.emplace_back(Probe(F).MonitorPlot(p).ActiveSeries(), 0);
        for (int l = 0; l < 2; ++l)
            Active.emplace_back(Probe(F).LoopPlot(l).ActiveSeries(), 0);
        for (auto& [S, Count] : Active)
            Count = S->Count();
        {
            PrintAnswer A(R.Dir + "/never.pdf", PrintAnswer::Cancel);
            A.During = [&] {
                for (int i = First; i < First + 50; ++i)
                    Sample(i);
            };
            F.PrintReport(Kind, false);
            EXPECT_EQ(A.Runs, 1);
        }
        for (const auto& [S, Count] : Active)
            EXPECT_EQ(S->Count(), Count) << S->Name();
        Sample(First + 50);
        Sample(First + 51);
        for (const auto& [S, Count] : Active) {
            SCOPED_TRACE(S->Name());
            // The last point before the dialog, a break, then the new points.
            ASSERT_EQ(S->Count(), Count + 3);
            EXPECT_FALSE(S->IsNull(Count - 1));
            EXPECT_TRUE(S->IsNull(Count));
            EXPECT_FALSE(S->IsNull(Count + 1));
            EXPECT_FALSE(S->IsNull(Count + 2));
        }
    }
}

// A cancelled set-up prints nothing; a run that fails (here the dialog
// itself) leaves nothing lent and the live plots moving. Any other page
// prints nothing.
TEST_F(PrintReport, CancelledOrFailedRunGivesEverythingBack)
{
    const auto Before = ScreenState(*R.Form);
    for (TReportKind Kind : {rkMonitor, rkLoops, rkLeak}) {
        SCOPED_TRACE(static_cast<int>(Kind));
        {
            PrintAnswer A(Pdf, PrintAnswer::Cancel);
            R.Form->PrintReport(Kind, false);
            EXPECT_EQ(A.Runs, 1);
        }
        EXPECT_FALSE(std::filesystem::exists(Pdf));
        EXPECT_FALSE(Probe(*R.Form).Printing());
        EXPECT_EQ(ScreenState(*R.Form), Before);
        {
            PrintAnswer A(Pdf, PrintAnswer::Fail);
            EXPECT_THROW(R.Form->PrintReport(Kind, false), std::runtime_error);
        }
        EXPECT_FALSE(std::filesystem::exists(Pdf));
        EXPECT_FALSE(Probe(*R.Form).Printing());
        EXPECT_EQ(ScreenState(*R.Form), Before);
    }
    ShowPage("tsDebug");
    {
        PrintAnswer A(Pdf);
        Find<TAction>(R.Form.get(), "actnPrintReport")->Execute();
        EXPECT_EQ(A.Runs, 0);
    }
    ExpectGivenBack(Before);
}

namespace {

// A trend test of PIP (10 to 20) ended after Incidents records out of its
// limits; the report form made.
void EndTrendTest(TTrendTest& T, int Incidents)
{
    TParameterStruct P;
    P.SetSlot(TParameterStruct::SlotOf(parPIP), 15);
    T.Start(parPIP, 10, 20, P);
    for (int i = 0; i < Incidents; ++i) {
        P.SetSlot(TParameterStruct::SlotOf(parPIP), static_cast<float>(100 + i));
        T.AddParameters(P);
    }
    T.Stop();
    if (!rptBasicText)
        rptBasicText = new TrptBasicText(Application);
}

}  // namespace

// A trend test with 1,000 stored incidents: over 200 pages, the last
// incident on the last page, and the trend page's "Print" button prints it.
TEST(TrendReport, ThousandIncidentsOverTwoHundredPages)
{
    WorkbenchDialogs D;
    MainRig R;
    R.Ini("Settings", "Print Header", "Trend bench");
    R.Build();
    TTrendTest T;
    EndTrendTest(T, 1001);
    const std::string Pdf = R.Dir + "/trend.pdf";
    const auto Start = std::chrono::steady_clock::now();
    {
        PrintAnswer A(Pdf);
        rptBasicText->PrintTrendReport(false, "Trend bench", "123456", T);
    }
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    RecordProperty("seconds", std::to_string(Seconds));
    const int Pages = PdfInfo(Pdf).Pages;
    EXPECT_GT(Pages, 200);
    TStringList Lines;
    T.AddReportLines(&Lines, false);
    const std::string Last = PdfText(Pdf, Pages);
    EXPECT_NE(Last.find("Incident 1000 of 1001"), std::string::npos) << Last;
    EXPECT_NE(Last.find("Page " + std::to_string(Pages)), std::string::npos);
    EXPECT_NE(PdfText(Pdf, 2).find("Page 2"), std::string::npos);

    // The Results page's button prints the window's own (empty) trend test.
    ASSERT_EQ(std::remove(Pdf.c_str()), 0);
    {
        PrintAnswer A(Pdf);
        Find<TButton>(R.Form.get(), "btnPrintTrend")->Click();
        EXPECT_EQ(A.Runs, 1);
    }
    EXPECT_EQ(PdfInfo(Pdf).Pages, 1);
    EXPECT_FALSE(Probe(*R.Form).Printing());
}

// A trend report breaks its pages between incidents: each page holds whole
// incidents, every one of them with its twelve parameter lines, and a page
// after the first begins with an incident's heading.
TEST(TrendReport, PagesBreakBetweenIncidents)
{
    WorkbenchDialogs D;
    MainRig R;
    R.Build();
    TTrendTest T;
    EndTrendTest(T, 40);
    const std::string Pdf = R.Dir + "/trend.pdf";
    {
        PrintAnswer A(Pdf);
        rptBasicText->PrintTrendReport(false, "Trend bench", "123456", T);
    }
    const int Pages = PdfInfo(Pdf).Pages;
    ASSERT_GE(Pages, 3);
    int Incidents = 0;
    for (int Page = 1; Page <= Pages; ++Page) {
        SCOPED_TRACE("page " + std::to_string(Page));
        const std::vector<std::string> Lines = SplitLines(PdfText(Pdf, Page));
        int Headings = 0, LastLines = 0;
        bool FirstIsHeading = false, SeenText = false;
        for (const std::string& L : Lines) {
            const std::string W = Words(L);
            if (W.rfind("Incident ", 0) == 0) {
                FirstIsHeading = FirstIsHeading || !SeenText;
                ++Headings;
            }
            // The last line of a parameter block: assist pressure.
            if (W.rfind("Ast P ", 0) == 0)
                ++LastLines;
            SeenText = SeenText || (!W.empty() && W.rfind("Page ", 0) != 0);
        }
        EXPECT_EQ(Headings, LastLines);
        if (Page > 1) {
            EXPECT_TRUE(FirstIsHeading);
        }
        Incidents += Headings;
    }
    EXPECT_EQ(Incidents, 40);
    RunTool("pdftoppm -png -r 80 -f 2 -l 2 -singlefile '" + Pdf + "' '" + Artifact("report-trend-page2") + "'");
}

namespace {

// The value labels of Chart's left axis when it is drawn at its own size.
std::vector<std::string> LeftAxisLabels(TCustomChart* Chart)
{
    std::vector<std::string> Labels;
    Chart->LeftAxis()->OnDrawLabel = [&Labels](TChartAxis*, int&, int&, int&, std::string& Text, bool&) {
        Labels.push_back(Text);
    };
    Chart->ChCreateBitmap(clWhite, Chart->GetRectangle(), pfDevice);
    Chart->LeftAxis()->OnDrawLabel = nullptr;
    return Labels;
}

}  // namespace

// The printed leak chart labels its pressure axis as the screen chart does
// (every 5 cmH2O on 0 to 31.5), not at every unit that the taller chart on
// paper has room for.
TEST(LeakReport, PaperKeepsTheScreensLabelStep)
{
    WorkbenchDialogs D;
    MainRig R;
    R.Build();
    TForm Screen(nullptr);
    Screen.SetBounds(0, 0, 600, 150);
    auto* Chart = new TChart(&Screen);
    Chart->SetParent(&Screen);
    Chart->SetAlign(alClient);
    Chart->Legend()->SetVisible(false);
    Chart->SetView3D(false);
    TLeakTest Leak;
    Leak.SetChart(Chart, clFuchsia);
    TSignalStats Source;
    Source.Setup("Airway Pressure", "Paw", ucCmH2O, ucCmH2O, 1, -1.0f);
    Source.AddSample(30);
    Leak.Start(&Source, 2, EncodeTime(0, 10, 0, 0), ucCmH2O);
    for (int i = 0; i < 20; ++i)
        Leak.AddSample();
    Screen.Show();
    ProcessFor(50);
    const std::vector<std::string> OnScreen = LeftAxisLabels(Chart);
    ASSERT_EQ(OnScreen, (std::vector<std::string>{"30", "25", "20", "15", "10", "5", "0"}));

    if (!rptBasicText)
        rptBasicText = new TrptBasicText(Application);
    const std::string Pdf = R.Dir + "/leak.pdf";
    // What the paper's chart draws while it prints.
    std::vector<std::string> OnPaper;
    TChartAxis* PaperAxis = Find<TRpChart>(rptBasicText, "Chart1")->GetChart()->LeftAxis();
    PaperAxis->OnDrawLabel = [&OnPaper](TChartAxis*, int&, int&, int&, std::string& Text, bool&) {
        OnPaper.push_back(Text);
    };
    {
        PrintAnswer A(Pdf);
        rptBasicText->PrintLeakReport(false, "Leak bench", "123456", Leak);
    }
    PaperAxis->OnDrawLabel = nullptr;
    ASSERT_EQ(PdfInfo(Pdf).Pages, 1);
    EXPECT_EQ(OnPaper, OnScreen);
    const std::string Text = PdfText(Pdf, 1);
    EXPECT_EQ(Text.find(" 29\n"), std::string::npos) << Text;
    RunTool("pdftoppm -png -r 80 -f 1 -l 1 -singlefile '" + Pdf + "' '" + Artifact("report-leak") + "'");
}

// Printing to a file proposes the report's name beside the data files, not
// in the home folder.
TEST(PrintToFile, ProposesTheReportBesideTheDataFiles)
{
    WorkbenchDialogs D;
    MainRig R;
    R.Build();
    R.Form->Show();
    ProcessFor(20);
    DialogAnswers Answers;
    Answers.Kind(TDialogKind::Print, mrCancel);
    R.Form->PrintReport(rkFullTest, false);
    ASSERT_EQ(Answers.Count(TDialogKind::Print), 1);
    const std::string Proposed = Answers.Asked()[0].Text;
    EXPECT_EQ(Proposed, IncludeTrailingPathDelimiter(Probe(*R.Form).SignalsDir()) + "ZR Text Printout.pdf");
}
