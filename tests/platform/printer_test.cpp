// Print jobs into PDF files, checked with the poppler tools.
#include "platform/application/Application.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Printers.h"
#include "tests/support/Artifacts.h"
#include "tests/support/ChildTest.h"
#include "tests/support/PdfTools.h"
#include "tests/support/PrivateCups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

bool PathExists(const std::string& Name) { return std::ifstream(Name).good(); }

}  // namespace

TEST(Printer, TwoPagePdfHasTwoPagesOfThePaperSize)
{
    EnsureApplication();
    struct TCase {
        int Paper;
        TPrinterOrientation Orientation;
        double Width, Height;   // points
    };
    const TCase Cases[] = {
        {DMPAPER_A4, poPortrait, 595.28, 841.89},
        {DMPAPER_LETTER, poLandscape, 792, 612},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Paper);
        const std::string File = Artifact("printer_" + std::to_string(K.Paper) + ".pdf");
        std::remove(File.c_str());
        TPrinter P;
        P.SetFileName(File);
        ASSERT_TRUE(P.SetPaperSize(K.Paper));
        P.SetOrientation(K.Orientation);
        P.SetTitle("Leak test report");
        EXPECT_TRUE(P.PrintsToFile());
        EXPECT_EQ(P.PixelsPerInchX(), 600);
        // The page in device pixels: the paper at 600 dpi (no margins in a
        // file), within the point the PDF rounds sizes to.
        EXPECT_NEAR(P.PageWidth(), K.Width / 72 * 600, 600 / 72);
        EXPECT_NEAR(P.PageHeight(), K.Height / 72 * 600, 600 / 72);
        EXPECT_EQ(P.PhysicalOffsetX(), 0);

        P.BeginDoc();
        EXPECT_TRUE(P.Printing());
        EXPECT_FALSE(P.Canvas()->SupportsRasterModes());
        EXPECT_EQ(P.Canvas()->Font()->PixelsPerInch(), 600);
        P.Canvas()->Font()->SetName("Arial");
        P.Canvas()->Font()->SetSize(12);
        P.Canvas()->TextOut(600, 600, "First page");
        P.Canvas()->Rectangle(600, 900, 3000, 2000);
        P.NewPage();
        EXPECT_EQ(P.PageNumber(), 2);
        P.Canvas()->TextOut(600, 600, "Second page");
        P.EndDoc();
        EXPECT_FALSE(P.Printing());

        const TPdfInfo I = PdfInfo(File);
        EXPECT_EQ(I.Pages, 2);
        EXPECT_NEAR(I.Width, K.Width, 1);
        EXPECT_NEAR(I.Height, K.Height, 1);
        const std::string Text = PdfReadingText(File);
        EXPECT_NE(Text.find("First page"), std::string::npos);
        EXPECT_NE(Text.find("Second page"), std::string::npos);
    }
}

TEST(Printer, RecordedPageStretchedOntoThePrinterKeepsItsText)
{
    EnsureApplication();
    // A page recorded at screen resolution, printed at 600 dpi.
    TMetafile Page;
    Page.SetWidth(794);    // A4 at 96 dpi
    Page.SetHeight(1123);
    {
        TMetafileCanvas C(&Page, nullptr);
        C.Font()->SetName("Courier New");
        C.Font()->SetSize(10);
        C.TextOut(96, 96, "Breath parameters");
        C.Rectangle(96, 120, 400, 300);
    }
    const std::string File = Artifact("printer_metafile.pdf");
    TPrinter P;
    P.SetFileName(File);
    P.BeginDoc();
    P.Canvas()->StretchDraw(Rect(0, 0, P.PageWidth(), P.PageHeight()), &Page);
    P.EndDoc();
    EXPECT_EQ(PdfInfo(File).Pages, 1);
    const std::string Bbox = PdfBoxes(File);
    EXPECT_NE(Bbox.find(">Breath<"), std::string::npos);
    // The word sits an inch from the left edge: 72 points.
    std::smatch M;
    ASSERT_TRUE(std::regex_search(Bbox, M, std::regex(R"re(xMin="([\d.]+)"[^>]*>Breath<)re")));
    EXPECT_NEAR(std::stod(M[1]), 72, 3);
}

namespace {

// The darkest grey of a page rendered at 50 dpi (255: nothing drawn; -1:
// not rendered).
int DarkestGrey(const std::string& Pdf, int Page)
{
    const std::string Root = Pdf + "-" + std::to_string(Page);
    RunTool("pdftoppm -gray -r 50 -f " + std::to_string(Page) + " -l " + std::to_string(Page) + " -singlefile '" + Pdf +
            "' '" + Root + "' 2>&1");
    std::ifstream In(Root + ".pgm", std::ios::binary);
    std::string Magic;
    int Width = 0, Height = 0, Max = 0;
    if (!(In >> Magic >> Width >> Height >> Max) || Magic != "P5" || Width <= 0 || Height <= 0)
        return -1;
    In.get();   // the one blank after the header
    std::vector<char> Pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height));
    if (!In.read(Pixels.data(), static_cast<std::streamsize>(Pixels.size())))
        return -1;
    int Darkest = 255;
    for (char P : Pixels)
        Darkest = std::min(Darkest, static_cast<int>(static_cast<unsigned char>(P)));
    return Darkest;
}

}  // namespace

// On a PDF page a solid white fill over paper that nothing has touched yet
// shows nothing and is left out of the file; a white fill over anything
// drawn on the same page covers it as before, and so do fills of any other
// colour.
TEST(Printer, WhiteFillsOverBlankPaperAreLeftOutOfAPdf)
{
    EnsureApplication();
    auto Fill = [](TCanvas& C, TColor Color, const TRect& R) {
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(Color);
        C.FillRect(R);
    };
    const TRect OverText = Rect(500, 500, 2000, 800);
    // Two pages; the text on the first at (600, 600).
    auto Print = [&](const std::string& Name, const std::function<void(TCanvas&)>& First,
                     const std::function<void(TCanvas&)>& Second) {
        const std::string File = Artifact("printer_fills_" + Name + ".pdf");
        TPrinter P;
        P.SetFileName(File);
        P.BeginDoc();
        P.Canvas()->Font()->SetName("Arial");
        P.Canvas()->Font()->SetSize(12);
        First(*P.Canvas());
        P.NewPage();
        Second(*P.Canvas());
        P.EndDoc();
        return File;
    };
    // As a label prints its lines: on a clear background.
    auto Text = [](TCanvas& C) {
        C.SetBackgroundMode(bkTransparent);
        C.TextOut(600, 600, "Breath");
    };
    auto Nothing = [](TCanvas&) {};
    const auto Size = [](const std::string& File) { return std::ifstream(File, std::ios::binary | std::ios::ate).tellg(); };

    const std::string Plain = Print("plain", Text, Nothing);
    ASSERT_EQ(PdfInfo(Plain).Pages, 2);
    ASSERT_GE(DarkestGrey(Plain, 1), 0);
    ASSERT_LT(DarkestGrey(Plain, 1), 128);
    struct TCase {
        const char* Name;
        std::function<void(TCanvas&)> First, Second;
        bool LeftOut;     // the file is the plain one
        bool TextShows;
    };
    const TCase Cases[] = {
        {"before", [&](TCanvas& C) { Fill(C, clWhite, OverText); Text(C); }, Nothing, true, true},
        {"beside", [&](TCanvas& C) { Text(C); Fill(C, clWhite, Rect(1500, 500, 3000, 800)); Fill(C, clWhite, Rect(500, 900, 2000, 1200)); },
         Nothing, true, true},
        {"nextpage", Text, [&](TCanvas& C) { Fill(C, clWhite, OverText); }, true, true},
        {"over", [&](TCanvas& C) { Text(C); Fill(C, clWhite, OverText); }, Nothing, false, false},
        // Something higher up drawn after the text (a light line) does not
        // hide it from the fill.
        {"overafterahigherline",
         [&](TCanvas& C) {
             Text(C);
             C.Pen()->SetColor(clYellow);
             C.MoveTo(500, 100);
             C.LineTo(2000, 100);
             Fill(C, clWhite, OverText);
         },
         Nothing, false, false},
        {"yellow", [&](TCanvas& C) { Fill(C, clYellow, Rect(500, 1500, 2000, 1800)); Text(C); }, Nothing, false, true},
        {"overline", [&](TCanvas& C) { Text(C); C.MoveTo(500, 2000); C.LineTo(2000, 2000); Fill(C, clWhite, Rect(400, 1900, 2100, 2100)); },
         Nothing, false, true},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        const std::string File = Print(K.Name, K.First, K.Second);
        EXPECT_EQ(PdfReadingText(File).find("Breath") != std::string::npos, true);
        if (K.LeftOut)
            EXPECT_EQ(Size(File), Size(Plain));
        else
            EXPECT_GT(Size(File), Size(Plain));
        const int Darkest = DarkestGrey(File, 1);
        EXPECT_GE(Darkest, 0);
        EXPECT_EQ(Darkest < 128, K.TextShows);
    }
}

// A list prints the same words on every row: from the second time on they
// are drawn from the glyphs kept from the first shaping. Each row must
// still stand where the first one did and in its own font, also when two
// fonts print the same words in turn, a font is changed in place between
// rows, and the row is right-aligned, over two pages.
TEST(Printer, WordsPrintedAgainStandWhereTheFirstDidInTheirOwnFont)
{
    EnsureApplication();
    const std::string File = Artifact("printer_repeated_words.pdf");
    std::remove(File.c_str());
    constexpr int Rows = 12, RowHeight = 300, Top = 600;
    TPrinter P;
    P.SetFileName(File);
    P.BeginDoc();
    TCanvas& C = *P.Canvas();
    C.Font()->SetName("Arial");
    // As a report prints its labels.
    C.SetBackgroundMode(bkTransparent);
    for (int Page = 0; Page < 2; ++Page) {
        if (Page == 1)
            P.NewPage();
        for (int Row = 0; Row < Rows; ++Row) {
            const int Y = Top + Row * RowHeight;
            C.SetTextAlign(TA_LEFT | TA_TOP);
            C.Font()->SetSize(10);
            C.Font()->SetStyle({});
            C.TextOut(600, Y, "within limits");
            C.Font()->SetSize(20);
            C.Font()->SetStyle(TFontStyles{fsBold});
            C.TextOut(2400, Y, "within limits");
            // The same words in a size changed in place on every row.
            C.Font()->SetStyle({});
            C.Font()->SetSize(Row % 2 ? 14 : 8);
            C.TextOut(3600, Y, "limits");
            C.SetTextAlign(TA_RIGHT | TA_TOP);
            C.Font()->SetSize(10);
            C.TextOut(4400, Y, "12.5 L/min");
        }
    }
    P.EndDoc();

    const std::vector<TPdfWord> Words = PdfWords(File);
    // The words of each kind, row by row, in the order printed.
    auto Column = [&](int PageNo, const std::string& Text, double Left, double Right) {
        std::vector<TPdfWord> Found;
        for (const TPdfWord& W : Words)
            if (W.Page == PageNo && W.Text == Text && W.Left >= Left && W.Left < Right)
                Found.push_back(W);
        std::sort(Found.begin(), Found.end(), [](const TPdfWord& A, const TPdfWord& B) { return A.Top < B.Top; });
        return Found;
    };
    const double Inch = 72;
    for (int PageNo = 1; PageNo <= 2; ++PageNo) {
        SCOPED_TRACE(PageNo);
        const std::vector<TPdfWord> Small = Column(PageNo, "within", Inch - 1, 2 * Inch);
        const std::vector<TPdfWord> Large = Column(PageNo, "within", 4 * Inch - 1, 5 * Inch);
        const std::vector<TPdfWord> Sized = Column(PageNo, "limits", 6 * Inch - 1, 6.5 * Inch);
        const std::vector<TPdfWord> Right = Column(PageNo, "L/min", 0, 8 * Inch);
        ASSERT_EQ(Small.size(), static_cast<size_t>(Rows));
        ASSERT_EQ(Large.size(), static_cast<size_t>(Rows));
        ASSERT_EQ(Sized.size(), static_cast<size_t>(Rows));
        ASSERT_EQ(Right.size(), static_cast<size_t>(Rows));
        auto Width = [](const TPdfWord& W) { return W.Right - W.Left; };
        for (int Row = 0; Row < Rows; ++Row) {
            SCOPED_TRACE(Row);
            const double Step = Row * RowHeight * Inch / 600;
            // Where the first row stands, a whole row lower, as wide.
            for (const std::vector<TPdfWord>* Kind : {&Small, &Large, &Right}) {
                EXPECT_NEAR((*Kind)[Row].Left, (*Kind)[0].Left, 0.01);
                EXPECT_NEAR((*Kind)[Row].Top - (*Kind)[0].Top, Step, 0.01);
                EXPECT_NEAR(Width((*Kind)[Row]), Width((*Kind)[0]), 0.01);
            }
            // The bold 20 points are over twice as wide as the 10.
            EXPECT_GT(Width(Large[Row]), 2 * Width(Small[Row]));
            // The size changed in place: as wide as the row two above, and
            // not as the row before.
            if (Row >= 2) {
                EXPECT_NEAR(Width(Sized[Row]), Width(Sized[Row - 2]), 0.01);
            }
            if (Row >= 1) {
                EXPECT_GT(std::abs(Width(Sized[Row]) - Width(Sized[Row - 1])), 1);
            }
        }
        // Right-aligned: ends at its reference point.
        EXPECT_NEAR(Right[0].Right, 4400 * Inch / 600, 1.5);
    }
}

TEST(Printer, JobCallsOutOfOrderAreRefused)
{
    EnsureApplication();
    const std::string File = Artifact("printer_aborted.pdf");
    TPrinter P;
    P.SetFileName(File);
    EXPECT_THROW(P.NewPage(), EPrinter);
    EXPECT_THROW(P.EndDoc(), EPrinter);
    P.BeginDoc();
    EXPECT_THROW(P.BeginDoc(), EPrinter);
    EXPECT_THROW(P.SetOrientation(poLandscape), EPrinter);
    P.Canvas()->TextOut(10, 10, "dropped");
    P.Abort();
    EXPECT_TRUE(P.Aborted());
    EXPECT_FALSE(P.Printing());
    EXPECT_FALSE(PathExists(File));
    // Outside a job the canvas draws nowhere.
    P.Canvas()->Rectangle(0, 0, 10, 10);
    EXPECT_FALSE(P.SetPaperSize(12345));
    EXPECT_EQ(P.PaperSize(), DMPAPER_A4);
    P.SetCustomPaperSize(1000, 1500);
    EXPECT_EQ(P.PaperSize(), DMPAPER_USER);
    EXPECT_EQ(P.PaperWidth(), 1000);
    EXPECT_NEAR(P.PageWidth(), 100 / 25.4 * 600, 600 / 72);
    EXPECT_THROW(P.SetPrinterIndex(static_cast<int>(P.Printers().size())), EPrinter);
    // A folder that does not exist cannot take the file.
    P.SetFileName(Artifact("no-such-folder/out.pdf"));
    EXPECT_THROW(P.BeginDoc(), EPrinter);
    EXPECT_FALSE(P.Printing());
}

TEST(Printer, SharedPrinterIsOne)
{
    EXPECT_EQ(Printer(), Printer());
    EXPECT_FALSE(Printer()->Printing());
}

TEST(Printer, EveryPaperCodeHasItsExactSizeInTheFile)
{
    EnsureApplication();
    // Sizes in 0.1 mm; the PDF measures whole points.
    struct TCase {
        int Code, Width, Length;
    };
    const TCase Cases[] = {
        {DMPAPER_LETTERSMALL, 2159, 2794}, {DMPAPER_EXECUTIVE, 1905, 2540}, {DMPAPER_A4SMALL, 2100, 2970},
        {DMPAPER_B4, 2500, 3540},          {DMPAPER_FOLIO, 2159, 3302},     {DMPAPER_QUARTO, 2150, 2750},
        {DMPAPER_NOTE, 2159, 2790},        {DMPAPER_ENV_9, 984, 2254},      {DMPAPER_ESHEET, 1000, 1000},
    };
    // A PDF file offers every size, whatever queues the machine has.
    TPrinter P;
    P.SetFileName(Artifact("printer_paper.pdf"));
    const std::vector<int> Offered = P.SupportedPaperSizes();
    for (int Code = 1; Code <= 26; ++Code)
        EXPECT_NE(std::find(Offered.begin(), Offered.end(), Code), Offered.end()) << Code;
    EXPECT_EQ(Offered.back(), DMPAPER_USER);
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Code);
        int W = 0, L = 0;
        ASSERT_TRUE(TPrinter::PaperDimensions(K.Code, W, L));
        EXPECT_EQ(W, K.Width);
        EXPECT_EQ(L, K.Length);
        EXPECT_EQ(TPrinter::PaperCode(K.Width, K.Length) != 0, true);
        const std::string File = P.FileName();
        ASSERT_TRUE(P.SetPaperSize(K.Code));
        EXPECT_EQ(P.PhysicalWidth(), std::lround(K.Width * 600 / 254.0));
        P.BeginDoc();
        P.EndDoc();
        const TPdfInfo I = PdfInfo(File);
        EXPECT_NEAR(I.Width, K.Width / 254.0 * 72, 0.6);
        EXPECT_NEAR(I.Height, K.Length / 254.0 * 72, 0.6);
    }
    EXPECT_EQ(TPrinter::PaperCode(2159, 2794), DMPAPER_LETTER) << "the first code of a size";
    EXPECT_EQ(TPrinter::PaperCode(1234, 2345), 0);
}

TEST(Printer, DeviceSettingsOfAFileAreItsPaperOrientationAndColour)
{
    EnsureApplication();
    TPrinter P;
    P.SetFileName(Artifact("printer_devmode.pdf"));
    EXPECT_EQ(P.Device(), "PDF");
    EXPECT_EQ(P.Port(), Artifact("printer_devmode.pdf"));
    EXPECT_EQ(P.Driver(), "");
    TDeviceMode D = P.DeviceMode();
    EXPECT_EQ(D.dmFields, DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COLOR);
    EXPECT_EQ(D.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(D.dmPaperWidth, 2100);
    EXPECT_EQ(D.dmOrientation, DMORIENT_PORTRAIT);

    struct TCase {
        uint32_t Fields;
        int16_t Size, Width, Length;
        int Code, PaperWidth;
    };
    const TCase Cases[] = {
        {DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_LEGAL, 1000, 1000, DMPAPER_LEGAL, 2159},
        {DM_PAPERWIDTH | DM_PAPERLENGTH, 0, 1480, 2100, DMPAPER_A5, 1480},
        {DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, DMPAPER_USER, 1200, 1800, DMPAPER_USER, 1200},
        {DM_PAPERSIZE, 999, 0, 0, DMPAPER_USER, 1200},   // a code not known changes nothing
    };
    for (const TCase& K : Cases) {
        D.dmFields = K.Fields;
        D.dmPaperSize = K.Size;
        D.dmPaperWidth = K.Width;
        D.dmPaperLength = K.Length;
        P.SetDeviceMode(D);
        EXPECT_EQ(P.PaperSize(), K.Code) << K.Size;
        EXPECT_EQ(P.PaperWidth(), K.PaperWidth) << K.Size;
    }
    D = P.DeviceMode();
    D.dmFields = DM_ORIENTATION | DM_DUPLEX | DM_COPIES;
    D.dmOrientation = DMORIENT_LANDSCAPE;
    D.dmDuplex = DMDUP_VERTICAL;
    D.dmCopies = 2;
    P.SetDeviceMode(D);
    EXPECT_EQ(P.Orientation(), poLandscape);
    EXPECT_EQ(P.Copies(), 2);
    EXPECT_EQ(P.DeviceMode().dmDuplex, DMDUP_VERTICAL) << "kept, though a file prints one side";
    P.ResetDeviceMode();
    EXPECT_EQ(P.PaperSize(), DMPAPER_A4);
    EXPECT_EQ(P.Orientation(), poPortrait);
    EXPECT_EQ(P.Copies(), 1);
    EXPECT_FALSE(P.Fonts().empty());
}

// The tests above print to PDF files they name: a machine whose default
// printer is a queue that holds other papers (here a scheduler of the
// test's own, its queue holding Letter and Legal) gives each of them the
// result it gives on a machine without printers. Each runs in a child
// process of its own, as the test runner runs it.
TEST(PrinterWithADefaultQueue, TestsOfPdfFilesPassAsWithoutPrinters)
{
    TPrivateCups Cups;
    std::string Why;
    if (!Cups.Start(Why) || !Cups.AddQueue("Office", Why, {"Letter", "Legal"}) || !Cups.SetDefault("Office", Why))
        GTEST_SKIP() << Why;
    const ::testing::TestSuite* Suite = nullptr;
    for (int I = 0; I < ::testing::UnitTest::GetInstance()->total_test_suite_count(); ++I)
        if (std::string(::testing::UnitTest::GetInstance()->GetTestSuite(I)->name()) == "Printer")
            Suite = ::testing::UnitTest::GetInstance()->GetTestSuite(I);
    ASSERT_NE(Suite, nullptr);
    ASSERT_GE(Suite->total_test_count(), 5);
    // The runner may run the same tests meanwhile: their files go elsewhere.
    const std::string Own = Artifact("with-a-default-queue");
    std::filesystem::create_directories(Own);
    for (int I = 0; I < Suite->total_test_count(); ++I) {
        const std::string Test = std::string("Printer.") + Suite->GetTestInfo(I)->name();
        EXPECT_TRUE(RunChildTest(Test, {"CUPS_SERVER=" + Cups.Socket, std::string(OwnArtifactFolderVar) + "=" + Own}));
    }
}
