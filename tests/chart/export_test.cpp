// A chart panel drawn outside its window: into a bitmap, a metafile, a
// smoothed picture and onto the printer, with print margins and scaling;
// a paged chart printed page by page.
#include "chart/engine/ChProcs.h"
#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/application/Application.h"
#include "tests/chart/ChartRig.h"
#include "tests/support/PdfTools.h"
#include "tests/support/Artifacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>

// Draws the same 200 x 120 panel twice, once as a bitmap and once as a metafile, then replays the
// metafile into a 400 x 240 bitmap, so every source pixel should become a 2 x 2 block of the same
// colour.
TEST(PanelExport, MetafileReplayedAtTwiceTheSizeMatchesTheBitmap)
{
    EnsureApplication();
    TPicturePanel P;
    P.SetBounds(0, 0, 200, 120);
    const TRect R = P.GetRectangle();
    const auto Small = P.ChCreateBitmap(clWhite, R, pfDevice);
    Small->SaveToFile(Artifact("panel_bitmap.png"));
    const auto Meta = P.ChCreateMetafile(true, R);
    EXPECT_EQ(Meta->Width(), 200);
    EXPECT_EQ(Meta->Height(), 120);
    EXPECT_TRUE(Meta->ContainsText("Flow"));
    EXPECT_TRUE(P.BufferedDisplay());   // restored after the export
    EXPECT_FALSE(P.ChartCanvas()->Metafiling);

    TBitmap Large(400, 240);
    Meta->Draw(Large.Canvas(), {0, 0, 400, 240});
    Large.SaveToFile(Artifact("panel_metafile_x2.png"));

    // Wherever the small picture is uniform around a pixel, the large one
    // shows the same colour in the corresponding 2 x 2 block.
    int Compared = 0, Differ = 0;
    // The bounds 2..117 and 2..197 keep the 5 x 5 neighbourhood (offsets -2..2) inside the 200 x
    // 120 bitmap. Edge pixels, where scaling may blend colours, are never compared.
    for (int Y = 2; Y < 118; ++Y)
        for (int X = 2; X < 198; ++X) {
            const TColor C = PixelOf(*Small, X, Y);
            bool Uniform = true;
            for (int Dy = -2; Dy <= 2 && Uniform; ++Dy)
                for (int Dx = -2; Dx <= 2 && Uniform; ++Dx)
                    Uniform = PixelOf(*Small, X + Dx, Y + Dy) == C;
            if (!Uniform)
                continue;
            ++Compared;
            // Small pixel (X, Y) maps to large pixels 2X..2X+1 by 2Y..2Y+1. For example, (50, 40)
            // covers (100..101, 80..81).
            for (int Dy = 0; Dy < 2; ++Dy)
                for (int Dx = 0; Dx < 2; ++Dx)
                    if (PixelOf(Large, 2 * X + Dx, 2 * Y + Dy) != C)
                        ++Differ;
        }
    // Of the 196 x 116 = 22736 pixels scanned, more than 15000 must be uniform. A nearly blank
    // comparison cannot pass by default.
    EXPECT_GT(Compared, 15000);
    EXPECT_EQ(Differ, 0);
    // The box and the background both came through.
    EXPECT_EQ(PixelOf(Large, 2 * 50, 2 * 40), clYellow);
    EXPECT_EQ(PixelOf(Large, 2 * 150, 2 * 100), RGB(230, 240, 255));
}

TEST(PanelExport, EmptyRectanglesGiveAOnePixelMetafile)
{
    EnsureApplication();
    TPicturePanel P;
    // The rectangle has zero width and a negative height. The metafile is still sized to 1 x 1,
    // while the bitmap for an empty rectangle keeps width 0.
    const auto M = P.ChCreateMetafile(false, {10, 10, 10, 5});
    EXPECT_EQ(M->Width(), 1);
    EXPECT_EQ(M->Height(), 1);
    const auto B = P.ChCreateBitmap(clWhite, {0, 0, 0, 0}, pfDevice);
    EXPECT_EQ(B->Width(), 0);
}

TEST(PanelExport, PanelAssignsItsPictureToABitmap)
{
    EnsureApplication();
    TPicturePanel P;
    P.SetBounds(0, 0, 150, 90);
    TBitmap B;
    // AssignTo renders the panel at its own bounds into the bitmap.
    P.AssignTo(&B);
    EXPECT_EQ(B.Width(), 150);
    EXPECT_EQ(B.Height(), 90);
    EXPECT_EQ(PixelOf(B, 50, 40), clYellow);
    TStringList NotAPicture;
    // A destination that is not a picture is refused with EConvertError.
    EXPECT_THROW(P.AssignTo(&NotAPicture), EConvertError);
}

// ChAntiAlias renders at twice the panel's size and averages each 2 x 2 block into one output
// pixel. The test panel's known dots make those averages checkable channel by channel.
TEST(PanelExport, AntiAliasAveragesEachTwoByTwoBlock)
{
    EnsureApplication();
    // Draws one black pixel at the origin whatever the size of the pass.
    class TDotPanel : public TCustomChPanel {
    public:
        TDotPanel() : TCustomChPanel(nullptr) { SetColor(clWhite); }
        void InternalDraw(const TRect& R) override
        {
            ChartCanvas()->Brush->SetStyle(bsSolid);
            ChartCanvas()->Brush->SetColor(clWhite);
            ChartCanvas()->EraseBackground(R);
            ChartCanvas()->SetPixel(0, 0, clBlack);
            // The pixel at x 3 exists only in the doubled pass. It lands in the block of output
            // pixel 1, together with x 2 and the second row.
            ChartCanvas()->SetPixel(3, 0, RGB(0, 0, 200));
        }
    } P;
    P.SetBounds(0, 0, 2, 1);
    // A non-default font zoom is set so the later check can show the anti-alias pass puts it back.
    P.View3DOptions()->SetFontZoom(120);
    const auto B = ChAntiAlias(&P);
    ASSERT_EQ(B->Width(), 2);
    ASSERT_EQ(B->Height(), 1);
    // Integer division drops the fraction: 765 / 4 = 191.25 becomes 191, and the blue channel's
    // 965 / 4 = 241.25 becomes 241.
    EXPECT_EQ(PixelOf(*B, 0, 0), RGB(191, 191, 191));   // (3 x 255 + 0) / 4
    EXPECT_EQ(PixelOf(*B, 1, 0), RGB(191, 191, 241));   // (3 x 255 + 200) / 4 in blue
    EXPECT_EQ(P.View3DOptions()->FontZoom(), 120);
    // The pass must leave repainting and buffered display as it found them.
    EXPECT_TRUE(P.RepaintOnChange);
    EXPECT_TRUE(P.BufferedDisplay());
}

// Each case maps a chart size, a page size in device pixels and a resolution to a margin rectangle
// in percent. The default margin is 15, and the other axis grows to keep the chart's aspect. For
// example, 400 x 250 on 4800 x 6600 uses 70 % of the width, 3360 px; the height is 3360 x 250 /
// 400 = 2100 px, about 31.8 % of 6600, which leaves about 34 % above and below.
TEST(PanelPrint, ProportionalMarginsKeepTheChartsAspect)
{
    struct TCase {
        const char* Name;
        int W, H, Pw, Ph, ResX, ResY;
        TRect Expected;
    };
    const TCase Cases[] = {
        {"wide chart on a portrait page", 400, 250, 4800, 6600, 600, 600, {15, 34, 15, 34}},
        {"tall chart", 250, 400, 6600, 4800, 600, 600, {34, 15, 34, 15}},
        {"zero-width chart", 0, 250, 4800, 6600, 600, 600, {15, 15, 15, 15}},
        {"page without size", 400, 250, 0, 0, 600, 600, {15, 15, 15, 15}},
        // A very flat page leaves no room: the margin is clamped, never negative.
        {"chart taller than the page allows", 400, 390, 4800, 500, 600, 600, {15, 0, 15, 0}},
    };
    for (const TCase& K : Cases)
        EXPECT_EQ(ChProportionalMargins(K.W, K.H, K.Pw, K.Ph, K.ResX, K.ResY), K.Expected) << K.Name;

    // Twice the horizontal resolution: the chart's printed height in inches
    // still follows its width in inches.
    for (const auto& [W, H] : {std::pair{400, 250}, std::pair{250, 400}}) {
        // At a horizontal resolution twice the vertical one, equal inches take twice the
        // horizontal pixels, so the aspect is compared in inches rather than pixels.
        const int Pw = 9600, Ph = 6600, ResX = 1200, ResY = 600;
        const TRect M = ChProportionalMargins(W, H, Pw, Ph, ResX, ResY);
        const double WidthInches = Pw * (100 - M.Left - M.Right) / 100.0 / ResX;
        const double HeightInches = Ph * (100 - M.Top - M.Bottom) / 100.0 / ResY;
        // The 0.03 tolerance absorbs the rounding of margins to whole percents.
        EXPECT_NEAR(HeightInches / WidthInches, static_cast<double>(H) / W, 0.03) << W << "x" << H;
    }
}

TEST(PanelPrint, LogicalWindowShrinksWithThePrintScale)
{
    EnsureApplication();
    TPicturePanel P;
    const struct {
        int Percent;
        int WinWidth, WinHeight;
        TRect Converted;
    } Cases[] = {
        {0, 400, 250, {100, 50, 500, 300}},
        {20, 320, 200, {80, 40, 400, 240}},
        {100, 1, 1, {0, 0, 1, 1}},   // no zero-sized window
    };
    // The window is the chart's 400 x 250 scaled by (100 - Percent) %, and R is rescaled from the
    // viewport into it. At 20 %, the window is 320 x 200 and the scale is 320 / 4000 = 0.08, so
    // 1000 becomes 80 and 5000 becomes 400. At 100 %, the window would be 0 and is held at 1 x 1.
    for (const auto& K : Cases) {
        P.PrintScalePercent = K.Percent;
        TRect R{1000, 500, 5000, 3000};
        int WinW, WinH, ViewW, ViewH;
        P.CalcMetaBounds(R, {0, 0, 400, 250}, WinW, WinH, ViewW, ViewH);
        // The viewport is always the size of R (4000 x 2500), whatever the scale.
        EXPECT_EQ(ViewW, 4000);
        EXPECT_EQ(ViewH, 2500);
        EXPECT_EQ(WinW, K.WinWidth) << K.Percent;
        EXPECT_EQ(WinH, K.WinHeight) << K.Percent;
        EXPECT_EQ(R, K.Converted) << K.Percent;
    }
}

TEST(PanelPrint, ClippingFollowsTheLibraryFlags)
{
    EnsureApplication();
    TPicturePanel P;
    const struct {
        bool Printing, Metafiling, ClipPrinting, ClipMetafiling, Expected;
    } Cases[] = {
        {false, false, false, false, true}, {true, false, true, true, true},  {true, false, false, true, false},
        {false, true, true, true, true},    {false, true, true, false, false},
    };
    // CanClip is false only when printing with ChClipWhenPrinting off, or when metafiling with
    // ChClipWhenMetafiling off.
    for (const auto& K : Cases) {
        P.Printing = K.Printing;
        P.ChartCanvas()->Metafiling = K.Metafiling;
        ChClipWhenPrinting = K.ClipPrinting;
        ChClipWhenMetafiling = K.ClipMetafiling;
        EXPECT_EQ(P.CanClip(), K.Expected);
    }
    P.Printing = false;
    P.ChartCanvas()->Metafiling = false;
    // The clip flags are library-wide globals, so they are set back to true for the tests that run
    // afterwards.
    ChClipWhenPrinting = ChClipWhenMetafiling = true;

    TPen Pen;
    Pen.SetStyle(psDot);
    // A dotted pen is given width 1 on screen and width 0 while printing.
    P.CheckPenWidth(&Pen);
    EXPECT_EQ(Pen.Width(), 1);
    P.Printing = true;
    P.CheckPenWidth(&Pen);
    EXPECT_EQ(Pen.Width(), 0);
    P.Printing = false;
}

TEST(PanelPrint, PrintedPanelLandsInsideItsMarginsOnAPdfPage)
{
    EnsureApplication();
    const std::string File = Artifact("panel_print.pdf");
    // Removing any earlier file ensures the checks below read this run's output.
    std::remove(File.c_str());
    TPrinter* Pr = Printer();
    Pr->SetFileName(File);
    Pr->SetPaperSize(DMPAPER_A4);
    TPicturePanel P;
    P.SetName("LoopChart");
    P.SetBounds(0, 0, 400, 250);
    // Print runs the whole job. The printer is no longer printing afterwards, and the job title is
    // the panel's name.
    P.Print();
    EXPECT_FALSE(Pr->Printing());
    EXPECT_EQ(Pr->Title(), "LoopChart");
    // Proportional margins on a portrait page: 15 % at the sides.
    EXPECT_EQ(P.PrintMargins().Left, 15);
    EXPECT_EQ(P.PrintMargins().Right, 15);
    // The chart is wider than its share of a portrait page, so the proportional margins grow at
    // the top and bottom.
    EXPECT_GT(P.PrintMargins().Top, 15);
    EXPECT_FALSE(P.Printing);

    std::ifstream In(File);
    ASSERT_TRUE(In.good());
    const std::string Info = RunTool("pdfinfo '" + File + "' 2>&1");
    EXPECT_TRUE(std::regex_search(Info, std::regex(R"(Pages:\s+1\n)"))) << Info;
    // The text sits right of the left margin (15 % of 595 points) on the page.
    const std::string Bbox = PdfBoxes(File);
    std::smatch M;
    // The capture is the xMin attribute of the box around the word Flow in the PDF's text layout.
    ASSERT_TRUE(std::regex_search(Bbox, M, std::regex(R"re(xMin="([\d.]+)"[^>]*>Flow<)re"))) << Bbox;
    EXPECT_GT(std::stod(M[1]), 595 * 0.15);
    EXPECT_LT(std::stod(M[1]), 595 * 0.85);
    // Clearing the file name keeps later jobs from writing to this PDF.
    Pr->SetFileName("");
}

// The print rectangle is the page less each margin, in the page's own
// orientation; printed, the panel's background covers just that rectangle.
TEST(PanelPrint, PrintedPanelFillsThePageLessItsMargins)
{
    EnsureApplication();
    const std::string File = Artifact("panel_print_landscape.pdf");
    std::remove(File.c_str());
    TPrinter* Pr = Printer();
    Pr->SetFileName(File);
    Pr->SetPaperSize(DMPAPER_A4);
    TPicturePanel P;
    P.SetName("LandscapeChart");
    P.SetBounds(0, 0, 400, 250);
    // With proportional margins off, the given margins are used exactly and none is recomputed
    // from the chart's aspect.
    P.SetPrintProportional(false);
    // Left 5, top 10, right 20, bottom 15 percent: no two alike.
    P.SetPrintMargins(Rect(5, 10, 20, 15));
    const TPrinterOrientation Old = Pr->Orientation();
    for (const TPrinterOrientation O : {poPortrait, poLandscape}) {
        Pr->SetOrientation(O);
        const int W = Pr->PageWidth(), H = Pr->PageHeight();
        const TRect R = P.ChartPrintRect();
        // Each margin is rounded separately, and the right and bottom edges are measured back from
        // the page size.
        EXPECT_EQ(R, Rect(std::lround(W * 0.05), std::lround(H * 0.10), W - std::lround(W * 0.20),
                          H - std::lround(H * 0.15)))
            << (O == poLandscape ? "landscape" : "portrait");
    }
    // The printer's orientation is shared state, so it is restored before PrintLandscape is
    // checked.
    Pr->SetOrientation(Old);

    P.PrintLandscape();
    Pr->SetFileName("");
    // PrintLandscape prints in landscape, then puts back the orientation it found.
    EXPECT_EQ(Pr->Orientation(), Old);
    const TPdfInfo Info = PdfInfo(File);
    ASSERT_EQ(Info.Pages, 1);
    EXPECT_GT(Info.Width, Info.Height);

    const std::string Png = Artifact("panel_print_landscape");
    std::remove((Png + ".png").c_str());
    // Rendering at 50 dpi keeps the page bitmap small, which is enough for checks in fractions of
    // the page.
    RunTool("pdftoppm -png -r 50 -singlefile '" + File + "' '" + Png + "'");
    TBitmap Page;
    Page.LoadFromFile(Png + ".png");
    ASSERT_GT(Page.Width(), Page.Height());
    // The bounds of everything not white on the page.
    int Left = Page.Width(), Top = Page.Height(), Right = -1, Bottom = -1;
    for (int Y = 0; Y < Page.Height(); ++Y)
        for (int X = 0; X < Page.Width(); ++X)
            if (PixelOf(Page, X, Y) != clWhite) {
                Left = std::min(Left, X);
                // Right and Bottom are exclusive, one past the last non-white pixel.
                Right = std::max(Right, X + 1);
                Top = std::min(Top, Y);
                Bottom = std::max(Bottom, Y + 1);
            }
    // The panel's 400 x 250 logical units map onto the rectangle (75 % of
    // the page each way): what it draws, its chart rectangle (in logical
    // units from the page's corner), lands there in proportion, inside the
    // margins and across most of the rectangle, not in a strip of it.
    const TRect& C = P.ChartRect;
    const double PW = Page.Width(), PH = Page.Height();
    // The factor is 1 - 0.05 - 0.20 = 1 - 0.10 - 0.15 = 0.75, so both axes scale alike. The 0.01
    // tolerance covers the 50 dpi raster.
    EXPECT_NEAR(Left / PW, 0.75 * C.Left / 400, 0.01);
    EXPECT_NEAR(Right / PW, 0.75 * C.Right / 400, 0.01);
    EXPECT_NEAR(Top / PH, 0.75 * C.Top / 250, 0.01);
    EXPECT_NEAR(Bottom / PH, 0.75 * C.Bottom / 250, 0.01);
    EXPECT_GT(Left / PW, 0.05);
    EXPECT_LT(Right / PW, 0.80);
    EXPECT_GT(Top / PH, 0.10);
    EXPECT_LT(Bottom / PH, 0.85);
    EXPECT_GT((Right - Left) / PW, 0.6);
    EXPECT_GT((Bottom - Top) / PH, 0.6);
}

// A throwing InternalDraw must end the print job and the metafile export without leaving the
// panel, canvas or printer in their printing state.
TEST(PanelPrint, FailingPassAbortsTheJobAndResetsThePanelState)
{
    EnsureApplication();
    class TFailingPanel : public TCustomChPanel {
    public:
        TFailingPanel() : TCustomChPanel(nullptr) {}
        void InternalDraw(const TRect&) override { throw Exception("no data"); }
    } P;
    const std::string File = Artifact("panel_print_failed.pdf");
    std::remove(File.c_str());
    TPrinter* Pr = Printer();
    Pr->SetFileName(File);
    // The exception from the draw pass reaches the caller. The job is dropped rather than
    // finished, so no PDF file is written.
    EXPECT_THROW(P.Print(), Exception);
    EXPECT_FALSE(Pr->Printing());
    EXPECT_FALSE(std::ifstream(File).good());
    EXPECT_FALSE(P.Printing);
    EXPECT_FALSE(P.ChartCanvas()->Metafiling);
    EXPECT_TRUE(P.BufferedDisplay());
    // The printer canvas is left with the default transform, not the logical window set for the
    // pass.
    EXPECT_EQ(Pr->Canvas()->Transform(), TCanvasTransform{});
    // A metafile export runs the same InternalDraw. It rethrows and still clears Metafiling.
    EXPECT_THROW(P.ChCreateMetafile(true, {0, 0, 10, 10}), Exception);
    EXPECT_FALSE(P.ChartCanvas()->Metafiling);
    Pr->SetFileName("");
}

// Pages FromPage to ToPage, one sheet each, in one job; the chart is back
// on its page afterwards, also when a page fails (the job is dropped).
TEST(ChartPrintPages, EachPageOfTheRangeOnItsOwnSheet)
{
    EnsureApplication();
    TChart Chart(nullptr);
    Chart.SetName("PagedChart");
    Chart.SetBounds(0, 0, 400, 250);
    Chart.SetView3D(false);
    auto* S = new TFastLineSeries(&Chart);
    for (int i = 0; i < 25; ++i)
        S->AddXY(i, i % 4);
    Chart.AddSeries(S);
    // With 25 points and 10 per page, the series spans three pages: 10, 10 and 5 points.
    Chart.SetMaxPointsPerPage(10);
    // Starting on page 2 lets the test check that PrintPages returns the chart to the page it was
    // on.
    Chart.SetPage(2);
    std::vector<int> Drawn;
    // OnAfterDraw fires once per printed sheet, so Drawn lists the pages in print order.
    Chart.OnAfterDraw = [&](TObject*) { Drawn.push_back(Chart.Page()); };
    TPrinter* Pr = Printer();
    struct Case {
        int From, To;
        std::vector<int> Pages;
    };
    // A From or To of 0 means the first or last page. So (0, 0) prints pages 1 to 3, (2, 0) prints
    // 2 and 3, and (3, 3) prints only page 3.
    for (const Case& C : {Case{0, 0, {1, 2, 3}}, Case{2, 0, {2, 3}}, Case{3, 3, {3}}}) {
        const std::string File =
            Artifact("chart_pages_" + std::to_string(C.From) + "_" + std::to_string(C.To) + ".pdf");
        std::remove(File.c_str());
        Pr->SetFileName(File);
        Drawn.clear();
        Chart.PrintPages(C.From, C.To);
        EXPECT_EQ(Drawn, C.Pages) << C.From << " " << C.To;
        EXPECT_EQ(Chart.Page(), 2);
        EXPECT_FALSE(Pr->Printing());
        EXPECT_EQ(Pr->Title(), "PagedChart");
        const std::string Info = RunTool("pdfinfo '" + File + "' 2>&1");
        // The PDF must hold exactly one sheet per page drawn.
        EXPECT_TRUE(std::regex_search(Info, std::regex("Pages:\\s+" + std::to_string(C.Pages.size()) + "\\n")))
            << Info;
    }

    const std::string Failed = Artifact("chart_pages_failed.pdf");
    std::remove(Failed.c_str());
    Pr->SetFileName(Failed);
    // Pages 1 and 2 draw normally, and page 3 throws midway through the job.
    S->BeforeDrawValues = [&](TObject*) {
        if (Chart.Page() == 3)
            throw Exception("no data");
    };
    EXPECT_THROW(Chart.PrintPages(0, 0), Exception);
    // Even after the failure, the chart is back on page 2, and no partial PDF is left behind.
    EXPECT_EQ(Chart.Page(), 2);
    EXPECT_FALSE(Pr->Printing());
    EXPECT_FALSE(std::ifstream(Failed).good());
    Pr->SetFileName("");
}
