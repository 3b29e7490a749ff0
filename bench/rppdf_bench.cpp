// A list report of 10, 100 and 1,000 pages printed to a PDF file, against
// QPainter on a QPdfWriter drawing the same pages in the same process: the
// same texts in the same font at the same places on A4 at 600 dots per inch.
// The labels keep their default opaque white background, which shows
// nothing on the paper: the peer draws the texts alone. Each iteration
// prints ours and theirs once, alternating which goes first; "ratio" is our
// processor time over theirs (the median of the rounds: a round of 1,000
// pages runs for seconds, through many time slices that other processes
// take on a shared core, which a clock on the wall adds to one side),
// "wall_ratio" the same by wall time, and "size_ratio" our file's size over
// theirs. After the rounds both files
// are read back (pdfinfo, pdftotext -bbox): the same number of pages, and
// the first two pages and the last hold the same words at the same places
// (within half a point), or the benchmark fails naming the font the
// machine draws "Arial" in. Both sides lay out with the same machine's
// fonts, so whatever fonts are installed they agree.
// The first print of a process is a row of its own: each round starts the
// program twice more, once for each side's first print of 10 pages (in
// turn, the order alternating). Each process makes the application, puts
// its font to use and makes a control alike, untimed (a program's window
// has done so before the user prints), then times its print by processor
// and by wall
// time: ours makes the report, as the program makes its reports before an
// output is chosen, and prints it to the file; theirs draws the pages.
// "ratio" is the median of the rounds' ratios of processor time,
// "wall_ratio" of wall time (which holds what a print waits for, such as
// the print server). The last round's files are compared as above.
#include "SideBySide.h"
#include "bench/BenchMain.h"
#include "platform/application/Application.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Printers.h"
#include "report/RpCtrls.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The layout, in millimetres.
constexpr double PageWidth = 210, PageLength = 297, Margin = 12.7;
constexpr double TitleHeight = 15, DetailHeight = 6, FooterHeight = 8;
constexpr double ColumnLeft[] = {0, 35, 75, 120};
constexpr double ColumnWidth = 60;
constexpr double LabelHeight = 5;
constexpr int Dpi = 600;
constexpr int RowsPerPage = static_cast<int>((PageLength - 2 * Margin - FooterHeight) / DetailHeight);

std::string Cell(int Record, int Column)
{
    switch (Column) {
    case 0: return "Breath " + std::to_string(Record);
    case 1: return "12:" + std::to_string(10 + Record % 50) + ":" + std::to_string(10 + Record % 47);
    case 2: return std::to_string(100 + Record % 400) + "." + std::to_string(Record % 10) + " L/min";
    default: return Record % 5 ? "within limits" : "above the alarm limit";
    }
}

// Records enough for Pages pages: the title takes room on the first.
int Records(int Pages)
{
    const int FirstPage = static_cast<int>((PageLength - 2 * Margin - FooterHeight - TitleHeight) / DetailHeight);
    return FirstPage + (Pages - 1) * RowsPerPage;
}

std::string TempPdf(const char* Who)
{
    return (std::filesystem::temp_directory_path() /
            ("rppdf_bench_" + std::to_string(::getpid()) + "_" + Who + ".pdf"))
        .string();
}

struct TOurs {
    std::unique_ptr<TRpReport> R;
    TRpLabel* Columns[4] = {};
    int Served = 0;
    int Total = 0;

    explicit TOurs(int Pages) : Total(Records(Pages))
    {
        R = std::make_unique<TRpReport>(nullptr);
        R->Page()->SetPaperSize(TRpPaperSize::A4);
        R->SetUnits(TRpUnit::MM);
        for (auto Set : {&TRpPage::SetTopMargin, &TRpPage::SetBottomMargin, &TRpPage::SetLeftMargin,
                         &TRpPage::SetRightMargin})
            (R->Page()->*Set)(static_cast<long double>(Margin));
        R->SetShowProgress(false);
        R->Bands()->SetHasTitle(true);
        R->Bands()->SetHasDetail(true);
        R->Bands()->SetHasPageFooter(true);
        R->Bands()->GetBand(1)->Size()->SetHeight(TitleHeight);
        R->Bands()->GetBand(4)->Size()->SetHeight(DetailHeight);
        R->Bands()->GetBand(6)->Size()->SetHeight(FooterHeight);
        auto Place = [](TRpCustomLabel* L, double Left) {
            L->Font()->SetName("Arial");
            L->Font()->SetSize(10);
            L->SetAutoSize(false);
            L->Size()->SetLeft(static_cast<long double>(Left));
            L->Size()->SetTop(0);
            L->Size()->SetWidth(ColumnWidth);
            L->Size()->SetHeight(LabelHeight);
        };
        auto* Title = R->Bands()->GetBand(1)->AddPrintable<TRpLabel>();
        Place(Title, 0);
        // Across the page: one line in a wide font too, as the peer draws it.
        Title->Size()->SetWidth(PageWidth - 2 * Margin);
        Title->SetCaption("Breath parameters, patient 123456");
        for (int C = 0; C < 4; ++C) {
            Columns[C] = R->Bands()->GetBand(4)->AddPrintable<TRpLabel>();
            Place(Columns[C], ColumnLeft[C]);
        }
        auto* Page = R->Bands()->GetBand(6)->AddPrintable<TRpSysData>();
        Place(Page, 0);
        Page->SetText("Page ");
        Page->SetData(rpsPageNumber);
        R->OnNeedData = [this](TObject*, bool& More) {
            More = ++Served <= Total;
            if (More)
                for (int C = 0; C < 4; ++C)
                    Columns[C]->SetCaption(Cell(Served, C));
        };
    }
    void Print(const std::string& File)
    {
        Served = 0;
        Printer()->SetFileName(File);
        R->Print();
    }
};

// The same pages drawn straight on the PDF device.
void Theirs(const std::string& File, int Pages)
{
    QPdfWriter W(QString::fromStdString(File));
    W.setResolution(Dpi);
    W.setPageSize(QPageSize(QPageSize::A4));
    W.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter P(&W);
    // The family the program draws "Arial" in, whatever else the machine
    // has under that name.
    QFont Font(QString::fromStdString(ResolveFontFamily("Arial")));
    Font.setPointSize(10);
    P.setFont(Font);
    const double Ascent = QFontMetricsF(Font, &W).ascent();
    auto Px = [](double Mm) { return std::round(Mm * Dpi / 25.4); };
    auto Text = [&](double X, double Y, const std::string& S) {
        P.drawText(QPointF(Px(X), Px(Y) + Ascent), QString::fromStdString(S));
    };
    const int Total = Records(Pages);
    int Record = 1;
    for (int Page = 1; Record <= Total; ++Page) {
        if (Page > 1)
            W.newPage();
        double Y = Margin;
        if (Page == 1) {
            Text(Margin, Y, "Breath parameters, patient 123456");
            Y += TitleHeight;
        }
        while (Record <= Total && Y + DetailHeight <= PageLength - Margin - FooterHeight + 1e-9) {
            for (int C = 0; C < 4; ++C)
                Text(Margin + ColumnLeft[C], Y, Cell(Record, C));
            ++Record;
            Y += DetailHeight;
        }
        Text(Margin, PageLength - Margin - FooterHeight, "Page " + std::to_string(Page));
    }
}

// ------------------------------------------------------- the output compared

std::string ToolOutput(const std::string& Command)
{
    std::string Out;
    if (FILE* P = ::popen(Command.c_str(), "r")) {
        char Buf[4096];
        size_t N = 0;
        while ((N = std::fread(Buf, 1, sizeof Buf, P)) > 0)
            Out.append(Buf, N);
        ::pclose(P);
    }
    return Out;
}

int PageCount(const std::string& Pdf)
{
    const std::string Info = ToolOutput("pdfinfo '" + Pdf + "' 2>/dev/null");
    const size_t At = Info.find("Pages:");
    return At == std::string::npos ? -1 : std::atoi(Info.c_str() + At + 6);
}

// The value of the attribute Name="..." in Tag.
double Attribute(const std::string& Tag, const char* Name)
{
    const size_t At = Tag.find(std::string(Name) + "=\"");
    return At == std::string::npos ? -1 : std::atof(Tag.c_str() + At + std::string(Name).size() + 2);
}

struct TWord {
    std::string Text;
    double Left, Top;   // points
};

std::vector<TWord> PageWords(const std::string& Pdf, int Page)
{
    const std::string N = std::to_string(Page);
    const std::string Box = ToolOutput("pdftotext -bbox -f " + N + " -l " + N + " '" + Pdf + "' - 2>/dev/null");
    std::vector<TWord> Words;
    for (size_t At = Box.find("<word "); At != std::string::npos; At = Box.find("<word ", At + 1)) {
        const size_t Close = Box.find('>', At), End = Box.find("</word>", At);
        if (Close == std::string::npos || End == std::string::npos)
            break;
        const std::string Tag = Box.substr(At, Close - At);
        Words.push_back({Box.substr(Close + 1, End - Close - 1), Attribute(Tag, "xMin"), Attribute(Tag, "yMin")});
    }
    return Words;
}

// The same word at the same place: within half a point (our glyphs stand
// on whole device pixels, the peer's between them).
bool SameWord(const TWord& A, const TWord& B)
{
    return A.Text == B.Text && std::abs(A.Left - B.Left) <= 0.5 && std::abs(A.Top - B.Top) <= 0.5;
}

std::string Described(const std::vector<TWord>& Words, std::vector<TWord>::const_iterator It)
{
    if (It == Words.end())
        return "(no more words)";
    char Place[64];
    std::snprintf(Place, sizeof Place, " at %.2f, %.2f", It->Left, It->Top);
    return "\"" + It->Text + "\"" + Place;
}

// What differs between the two files' pages, or "".
std::string PagesDiffer(const std::string& Ours, const std::string& Theirs, int Pages)
{
    const int OurPages = PageCount(Ours), TheirPages = PageCount(Theirs);
    if (OurPages != Pages || TheirPages != Pages)
        return "pages: ours " + std::to_string(OurPages) + ", theirs " + std::to_string(TheirPages) + ", meant " +
               std::to_string(Pages);
    for (int Page : {1, 2, Pages}) {
        const std::vector<TWord> A = PageWords(Ours, Page), B = PageWords(Theirs, Page);
        const auto [Mine, Peer] = std::mismatch(A.begin(), A.end(), B.begin(), B.end(), SameWord);
        if (A.empty() || Mine != A.end() || Peer != B.end())
            return "page " + std::to_string(Page) + ": ours " + Described(A, Mine) + ", theirs " + Described(B, Peer);
    }
    return {};
}

// "" when both files hold the same pages, else what differs and the font
// the machine draws "Arial" in.
std::string SameOutput(const std::string& Ours, const std::string& Theirs, int Pages)
{
    const std::string Differs = PagesDiffer(Ours, Theirs, Pages);
    return Differs.empty() ? Differs
                           : "the two PDF files differ, " + Differs + " (\"Arial\" drawn in " + DrawnFontName("Arial") + ")";
}

void BM_ListReportToPdfVsQPdfWriter(benchmark::State& State)
{
    EnsureApplication();
    const int Pages = static_cast<int>(State.range(0));
    TOurs Ours(Pages);
    const std::string OurFile = TempPdf("ours"), TheirFile = TempPdf("theirs");
    std::vector<double> Ratios, WallRatios;
    double OursTotal = 0, TheirsTotal = 0;
    TAlternation Alternation;
    // Each side once before the rounds: the first print of a process also
    // pays for the allocator's and the fonts' first use, which a round then
    // charged to whichever side came first. A hundred pages meet all of it:
    // a longer list only repeats them.
    constexpr int WarmUpPages = 100;
    if (Pages <= WarmUpPages) {
        Ours.Print(OurFile);
    } else {
        TOurs Short(WarmUpPages);
        Short.Print(OurFile);
    }
    Theirs(TheirFile, std::min(Pages, WarmUpPages));
    for (auto _ : State) {
        double OurWall = 0, TheirWall = 0;
        const auto [A, B] = Alternation.Round(
            [&] { return CpuSeconds([&] { OurWall = Seconds([&] { Ours.Print(OurFile); }); }); },
            [&] { return CpuSeconds([&] { TheirWall = Seconds([&] { Theirs(TheirFile, Pages); }); }); });
        OursTotal += A;
        TheirsTotal += B;
        Ratios.push_back(A / B);
        WallRatios.push_back(OurWall / TheirWall);
    }
    Printer()->SetFileName("");
    const std::string Differs = SameOutput(OurFile, TheirFile, Pages);
    std::error_code E;
    const auto OurBytes = std::filesystem::file_size(OurFile, E);
    const auto TheirBytes = std::filesystem::file_size(TheirFile, E);
    std::filesystem::remove(OurFile, E);
    std::filesystem::remove(TheirFile, E);
    if (!Differs.empty()) {
        State.SkipWithError(Differs.c_str());
        return;
    }
    const double N = static_cast<double>(State.iterations());
    State.counters["pages"] = Pages;
    State.counters["ours_ms"] = OursTotal / N * 1e3;
    State.counters["qpdf_ms"] = TheirsTotal / N * 1e3;
    State.counters["ratio"] = Median(Ratios);
    State.counters["wall_ratio"] = Median(WallRatios);
    State.counters["ratio_of_sums"] = OursTotal / TheirsTotal;
    State.counters["pdf_bytes"] = static_cast<double>(OurBytes);
    State.counters["qpdf_bytes"] = static_cast<double>(TheirBytes);
    State.counters["size_ratio"] = TheirBytes ? static_cast<double>(OurBytes) / static_cast<double>(TheirBytes) : 0;
}

// A process's first print (above): Args are the side ("ours" or "theirs"),
// the pages and the file. Writes the processor and the wall time of the
// print.
int FirstPrint(const std::vector<std::string>& Args)
{
    if (Args.size() != 3)
        return 1;
    EnsureApplication();
    benchmark::DoNotOptimize(QFontMetricsF(QGuiApplication::font()).horizontalAdvance("Breath parameters"));
    delete new TPanel(nullptr);
    const int Pages = std::atoi(Args[1].c_str());
    const std::string& File = Args[2];
    const bool Mine = Args[0] == "ours";
    std::unique_ptr<TOurs> Ours;
    const auto Wall0 = TClock::now();
    const double Cpu = CpuSeconds([&] {
        if (Mine) {
            Ours = std::make_unique<TOurs>(Pages);
            Ours->Print(File);
        } else {
            Theirs(File, Pages);
        }
    });
    const double Wall = std::chrono::duration<double>(TClock::now() - Wall0).count();
    Ours.reset();
    Printer()->SetFileName("");
    std::printf("%.9f %.9f\n", Cpu, Wall);
    return 0;
}
const bool FirstPrintAdded = AddBenchChild("first-print", FirstPrint);

// Processor and wall time of one side's first print in a process of its own.
bool TimeFirstPrint(const char* Side, int Pages, const std::string& File, double& Cpu, double& Wall)
{
    std::string Out;
    return RunBenchChild("first-print", {Side, std::to_string(Pages), File}, Out) &&
           std::sscanf(Out.c_str(), "%lf %lf", &Cpu, &Wall) == 2 && Cpu > 0 && Wall > 0;
}

void BM_FirstListReportToPdfVsQPdfWriter(benchmark::State& State)
{
    const int Pages = static_cast<int>(State.range(0));
    const std::string OurFile = TempPdf("first_ours"), TheirFile = TempPdf("first_theirs");
    std::vector<double> Ratios, WallRatios;
    double OursTotal = 0, TheirsTotal = 0;
    bool Ran = true;
    TAlternation Alternation;
    for (auto _ : State) {
        double OurWall = 0, TheirWall = 0;
        const auto [A, B] = Alternation.Round(
            [&] {
                double Cpu = 0;
                Ran = TimeFirstPrint("ours", Pages, OurFile, Cpu, OurWall) && Ran;
                return Cpu;
            },
            [&] {
                double Cpu = 0;
                Ran = TimeFirstPrint("theirs", Pages, TheirFile, Cpu, TheirWall) && Ran;
                return Cpu;
            });
        if (!Ran)
            break;
        OursTotal += A;
        TheirsTotal += B;
        Ratios.push_back(A / B);
        WallRatios.push_back(OurWall / TheirWall);
    }
    const std::string Differs = Ran ? SameOutput(OurFile, TheirFile, Pages) : std::string();
    std::error_code E;
    std::filesystem::remove(OurFile, E);
    std::filesystem::remove(TheirFile, E);
    if (!Ran) {
        State.SkipWithError("a first print did not run");
        return;
    }
    if (!Differs.empty()) {
        State.SkipWithError(Differs.c_str());
        return;
    }
    const double N = static_cast<double>(State.iterations());
    State.counters["pages"] = Pages;
    State.counters["ours_ms"] = OursTotal / N * 1e3;
    State.counters["qpdf_ms"] = TheirsTotal / N * 1e3;
    State.counters["ratio"] = Median(Ratios);
    State.counters["wall_ratio"] = Median(WallRatios);
}

// Rounds enough for a steady median at every size, within about ten seconds
// each below a thousand pages. A round of a thousand pages runs for seconds
// on each side, long enough for the load of other programs on a shared
// machine to change between ours and theirs: the median of three follows
// one such change, that of five takes three.
BENCHMARK(BM_ListReportToPdfVsQPdfWriter)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(31);
BENCHMARK(BM_ListReportToPdfVsQPdfWriter)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_ListReportToPdfVsQPdfWriter)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
// A first print runs cold, in a process of its own: what the machine did
// just before moves its time far more than a print's in a warm process,
// hence 25 rounds for its median.
BENCHMARK(BM_FirstListReportToPdfVsQPdfWriter)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(25);

}  // namespace
