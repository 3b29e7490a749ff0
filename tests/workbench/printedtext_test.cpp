// Printed text stands where the platform's painter puts it, whatever font
// the machine draws "Arial" in: a list report and the trend report, printed
// to PDF files, hold every word where QPainter puts it, drawing the same
// texts from the same points in a plain font of the same family and size
// (within a tenth of a point), in each of the fonts desktops commonly give
// "Arial". A font is the only one a child process's fontconfig knows; the
// pages are printed at 96 dots per inch, where a pixel is three quarters of
// a point and whole-pixel advances or a lost kerning pair show at once.
#include "platform/application/Application.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Printers.h"
#include "report/RpCtrls.h"
#include "report/RpReport.h"
#include "report/dialogs/RpDialogs.h"
#include "reports/BasicTextReport.h"
#include "tests/support/ChildTest.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/EveryFont.h"
#include "tests/support/PainterPeer.h"
#include "tests/support/PdfTools.h"
#include "tests/support/TempDir.h"
#include "tests/workbench/TestClocks.h"
#include "analyzer/Parameterstruct.h"
#include "workbench/Trendtestfunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* FamilyVar = "OZ_PRINTED_FAMILY";
constexpr int Dpi = 96;

// A list report of two pages on A4: a title, then rows of four columns, the
// first and the last aligned left, the third right and the second centred,
// and the page's number at the foot.
std::unique_ptr<TRpReport> ListReport(std::shared_ptr<int> Served)
{
    constexpr double Margin = 12.7, ColumnWidth = 45;
    constexpr double ColumnLeft[] = {0, 45, 90, 135};
    constexpr TAlignment Aligned[] = {taLeftJustify, taCenter, taRightJustify, taLeftJustify};
    auto R = std::make_unique<TRpReport>(nullptr);
    R->Page()->SetPaperSize(TRpPaperSize::A4);
    R->SetUnits(TRpUnit::MM);
    for (auto Set : {&TRpPage::SetTopMargin, &TRpPage::SetBottomMargin, &TRpPage::SetLeftMargin,
                     &TRpPage::SetRightMargin})
        (R->Page()->*Set)(static_cast<long double>(Margin));
    R->SetShowProgress(false);
    // On the shared printer, at its resolution.
    R->PrinterSettings()->SetUseStandardprinter(true);
    R->Bands()->SetHasTitle(true);
    R->Bands()->SetHasDetail(true);
    R->Bands()->SetHasPageFooter(true);
    R->Bands()->GetBand(1)->Size()->SetHeight(15);
    R->Bands()->GetBand(4)->Size()->SetHeight(6);
    R->Bands()->GetBand(6)->Size()->SetHeight(8);
    auto Place = [](TRpCustomLabel* L, double Left, TAlignment A) {
        L->Font()->SetName("Arial");
        L->Font()->SetSize(10);
        L->SetAutoSize(false);
        L->SetAlignment(A);
        L->Size()->SetLeft(static_cast<long double>(Left));
        L->Size()->SetTop(0);
        L->Size()->SetWidth(ColumnWidth);
        L->Size()->SetHeight(5);
    };
    auto* Title = R->Bands()->GetBand(1)->AddPrintable<TRpLabel>();
    Place(Title, 0, taLeftJustify);
    Title->SetCaption("Breath parameters, patient 123456: WAVE AVATAR Ty Yo");
    std::vector<TRpLabel*> Columns;
    for (int C = 0; C < 4; ++C) {
        Columns.push_back(R->Bands()->GetBand(4)->AddPrintable<TRpLabel>());
        Place(Columns.back(), ColumnLeft[C], Aligned[C]);
    }
    auto* Page = R->Bands()->GetBand(6)->AddPrintable<TRpSysData>();
    Place(Page, 0, taLeftJustify);
    Page->SetText("Page ");
    Page->SetData(rpsPageNumber);
    R->OnNeedData = [Served, Columns](TObject*, bool& More) {
        const int N = ++*Served;
        More = N <= 60;
        if (!More)
            return;
        Columns[0]->SetCaption("Breath " + std::to_string(N));
        Columns[1]->SetCaption("12:" + std::to_string(10 + N % 50) + ":" + std::to_string(10 + N % 47));
        Columns[2]->SetCaption(std::to_string(100 + N * 7 % 400) + "." + std::to_string(N % 10) + " L/min");
        Columns[3]->SetCaption(N % 5 ? "within limits" : "above the alarm limit, fly off");
    };
    return R;
}

// The texts of the pages a run recorded.
std::vector<TPeerPage> RecordedTexts(TCustomRpReport& R)
{
    std::vector<TPeerPage> Pages;
    TRpPrinter* P = R.RunPrinter();
    for (int I = 1; P && I <= P->PageCount(); ++I) {
        const std::unique_ptr<TMetafile> Page = P->Page(I);
        int Untaken = 0;
        Pages.push_back(Page ? PeerTexts(*Page, &Untaken) : TPeerPage());
        EXPECT_EQ(Untaken, 0) << "page " << I << " lays out texts the peer does not draw";
    }
    return Pages;
}

// Every word of Ours where the painter put it in Theirs: the same words on
// each page, each within a tenth of a point of the painter's.
void ExpectSameWords(const std::string& Ours, const std::string& Theirs, const std::string& What)
{
    const TPdfInfo Mine = PdfInfo(Ours), Peer = PdfInfo(Theirs);
    ASSERT_GT(Mine.Pages, 0) << What;
    ASSERT_EQ(Mine.Pages, Peer.Pages) << What;
    for (int Page = 1; Page <= Mine.Pages; ++Page) {
        const std::vector<TPdfWord> A = PdfWords(Ours, Page);
        std::vector<TPdfWord> B = PdfWords(Theirs, Page);
        ASSERT_FALSE(A.empty()) << What << " page " << Page;
        EXPECT_EQ(A.size(), B.size()) << What << " page " << Page;
        int Off = 0;
        for (const TPdfWord& W : A) {
            // The painter's same word nearest to ours.
            auto Nearest = B.end();
            double Distance = 1e9;
            for (auto It = B.begin(); It != B.end(); ++It) {
                const double D = std::hypot(It->Left - W.Left, It->Top - W.Top);
                if (It->Text == W.Text && D < Distance) {
                    Distance = D;
                    Nearest = It;
                }
            }
            if (Nearest == B.end()) {
                ADD_FAILURE() << What << " page " << Page << ": \"" << W.Text << "\" not drawn by the painter";
                continue;
            }
            if ((std::abs(Nearest->Left - W.Left) > 0.1 || std::abs(Nearest->Top - W.Top) > 0.1) && Off++ < 5)
                ADD_FAILURE() << What << " page " << Page << ": \"" << W.Text << "\" at " << W.Left << ", " << W.Top
                              << ", the painter's at " << Nearest->Left << ", " << Nearest->Top;
            B.erase(Nearest);
        }
        EXPECT_EQ(Off, 0) << What << " page " << Page << ": words away from the painter's";
    }
}

}  // namespace

// Run by the test below, once for each font, in a process whose fontconfig
// knows that font alone.
TEST(PrintedTextChild, ListAndTrendReportsStandWhereThePainterPutsThem)
{
    const std::string Family = ChildVar(FamilyVar);
    if (Family.empty())
        GTEST_SKIP() << "run by PrintedText.StandsWhereThePainterPutsItInEveryFont";
    EnsureApplication();
    RegisterReportDialogs();
    const std::string Drawn = DrawnFontName("Arial");
    ASSERT_EQ(Drawn.substr(0, Family.size()), Family) << "\"Arial\" is drawn in " << Drawn;
    RecordProperty("font", Drawn);
    TTempDir Dir("ozfonts");
    Printer()->SetResolution(Dpi);

    // The list report, printed and recorded.
    {
        auto Served = std::make_shared<int>(0);
        const std::unique_ptr<TRpReport> R = ListReport(Served);
        const std::string Ours = Dir / "list.pdf", Theirs = Dir / "list-painter.pdf";
        Printer()->SetFileName(Ours);
        R->Print();
        Printer()->SetFileName("");
        *Served = 0;
        R->Prepare();
        ASSERT_TRUE(PaintPeerPages(RecordedTexts(*R), Theirs, Dpi, 210, 297));
        ExpectSameWords(Ours, Theirs, "list report in " + Drawn);
    }

    // The trend report of a few incidents over two pages.
    {
        TTrendTest T;
        TParameterStruct P;
        P.SetSlot(TParameterStruct::SlotOf(parPIP), 15);
        T.Start(parPIP, 10, 20, P);
        for (int I = 0; I < 8; ++I) {
            P.SetSlot(TParameterStruct::SlotOf(parPIP), static_cast<float>(100 + 7 * I));
            T.AddParameters(P);
        }
        T.Stop();
        // The report prints the time it is printed: held for its two runs.
        const WallClock Clock(Now());
        TrptBasicText F(nullptr);
        F.Report()->PrinterSettings()->SetUseStandardprinter(true);
        const std::string Ours = Dir / "trend.pdf", Theirs = Dir / "trend-painter.pdf";
        {
            DialogAnswers Answers;
            Answers.PrintToFile(Ours);
            Printer()->SetFileName(Ours);
            F.PrintTrendReport(false, "Ward 5 WAVE AVATAR", "123456", T);
            Printer()->SetFileName("");
        }
        TRpReport& Report = *F.Report();
        Report.OnPreview = [](TObject*) {};
        F.PrintTrendReport(true, "Ward 5 WAVE AVATAR", "123456", T);
        Report.OnPreview = nullptr;
        const TPdfInfo Info = PdfInfo(Ours);
        ASSERT_TRUE(PaintPeerPages(RecordedTexts(Report), Theirs, Dpi, Info.Width * 25.4 / 72,
                                   Info.Height * 25.4 / 72));
        ExpectSameWords(Ours, Theirs, "trend report in " + Drawn);
    }
    Printer()->SetResolution(0);
}

TEST(PrintedText, StandsWhereThePainterPutsItInEveryFont)
{
    RunInEveryFont("PrintedTextChild.ListAndTrendReportsStandWhereThePainterPutsThem", FamilyVar, 120000);
}

namespace {

constexpr const char* AliasesVar = "OZ_ALIASES_ONLY";

// A fontconfig file of a machine without the Liberation fonts and without
// an alias for them, that gives "Arial" and "Courier New" faces of their
// metrics from the URW fonts (which hold a dingbats and a symbol font too).
void WriteAliasesOnlyConfig(const std::string& File, const std::string& Cache)
{
    std::ofstream Out(File);
    Out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "  <dir>/usr/share/fonts/opentype/urw-base35</dir>\n  <cachedir>" << Cache << "</cachedir>\n"
        << "  <alias binding=\"same\"><family>Arial</family><accept><family>Nimbus Sans</family></accept></alias>\n"
        << "  <alias binding=\"same\"><family>Courier New</family><accept><family>Nimbus Mono PS</family>"
           "</accept></alias>\n</fontconfig>\n";
}

}  // namespace

// Run by the test below, in a process whose fontconfig knows no Liberation
// font.
TEST(PrintedTextChild, FormsFontsComeOutInTheMachinesFacesOfTheirMetrics)
{
    if (ChildVar(AliasesVar).empty())
        GTEST_SKIP() << "run by PrintedText.WithoutTheLiberationFontsTheMachinesOwnFacesPrint";
    EnsureApplication();
    RegisterReportDialogs();
    const std::string Sans = DrawnFontName("Arial"), Mono = DrawnFontName("Courier New");
    EXPECT_EQ(Sans.substr(0, 11), "Nimbus Sans") << "\"Arial\" is drawn in " << Sans;
    EXPECT_EQ(Mono.substr(0, 14), "Nimbus Mono PS") << "\"Courier New\" is drawn in " << Mono;

    // Printed: the words read back, in those faces.
    TTempDir Dir("ozfonts");
    const std::string Pdf = Dir / "fonts.pdf";
    auto R = std::make_unique<TRpReport>(nullptr);
    R->Page()->SetPaperSize(TRpPaperSize::A4);
    R->SetUnits(TRpUnit::MM);
    R->SetShowProgress(false);
    R->PrinterSettings()->SetUseStandardprinter(true);
    R->Bands()->SetHasTitle(true);
    R->Bands()->GetBand(1)->Size()->SetHeight(30);
    const struct {
        const char* Font;
        const char* Caption;
        double Top;
    } Labels[] = {{"Arial", "Breath parameters 123", 0}, {"Courier New", "Volume 456 mL", 10}};
    for (const auto& L : Labels) {
        auto* Label = R->Bands()->GetBand(1)->AddPrintable<TRpLabel>();
        Label->Font()->SetName(L.Font);
        Label->Font()->SetSize(10);
        Label->SetAutoSize(false);
        Label->Size()->SetTop(static_cast<long double>(L.Top));
        Label->Size()->SetWidth(100);
        Label->Size()->SetHeight(6);
        Label->SetCaption(L.Caption);
    }
    Printer()->SetFileName(Pdf);
    R->Print();
    Printer()->SetFileName("");
    std::string Said;
    for (const TPdfWord& W : PdfWords(Pdf))
        Said += (Said.empty() ? "" : " ") + W.Text;
    EXPECT_EQ(Said, "Breath parameters 123 Volume 456 mL");
    const std::string Fonts = RunTool("pdffonts '" + Pdf + "'");
    EXPECT_NE(Fonts.find("NimbusSans"), std::string::npos) << Fonts;
    EXPECT_NE(Fonts.find("NimbusMonoPS"), std::string::npos) << Fonts;
}

// A machine without the Liberation fonts, whose font configuration gives
// "Arial" and "Courier New" faces of its own: the reports print in those
// faces (they printed in whatever face it picked for the Liberation names,
// a dingbats font among them).
TEST(PrintedText, WithoutTheLiberationFontsTheMachinesOwnFacesPrint)
{
    ASSERT_TRUE(std::filesystem::is_directory("/usr/share/fonts/opentype/urw-base35"))
        << "scripts/setup installs fonts-urw-base35";
    TTempDir Dir("ozfontconf");
    const std::string Conf = Dir / "fonts.conf";
    WriteAliasesOnlyConfig(Conf, Dir / "cache");
    EXPECT_TRUE(RunChildTest("PrintedTextChild.FormsFontsComeOutInTheMachinesFacesOfTheirMetrics",
                             {"FONTCONFIG_FILE=" + Conf, std::string(AliasesVar) + "=1"}, 120000));
}
