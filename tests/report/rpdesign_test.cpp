/*
 * Checks how reports are painted at design time: RpPaintRuler's grid lines and labels,
 * RpPaintReportDesign's margin and column marks, and RpPaintBandDesign's outlines and captions. It
 * also checks how a report placed on a form paints all of these, with a printed page image shown
 * over them. Each test paints into a white bitmap or grabs the form's image, then probes pixel
 * rows and rectangles with the helpers below. The design colour scheme is process-wide state, and
 * one test switches to the low-colour scheme, so the fixture restores the high-colour scheme
 * before and after every test. The saved PNG artifacts are for looking at; no assertion reads them
 * back.
 */
#include "report/RpDesign.h"

#include "platform/application/Application.h"
#include "platform/controls/Forms.h"
#include "platform/core/ScopeGuard.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Printers.h"
#include "report/RpCtrls.h"
#include "report/RpPrntr.h"
#include "report/RpReport.h"
#include "tests/support/Artifacts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr TColor White = 0xFFFFFF;

// The x of every pixel in row Y that has colour Colour.
std::vector<int> InRow(TBitmap& B, int Y, TColor Colour)
{
    std::vector<int> Xs;
    for (int X = 0; X < B.Width(); ++X)
        if (B.Canvas()->Pixels(X, Y) == Colour)
            Xs.push_back(X);
    return Xs;
}

// Used where the exact colour is not fixed: anything drawn counts, so a probe row must stay clear
// of labels.
std::vector<int> NotWhiteInRow(TBitmap& B, int Y)
{
    std::vector<int> Xs;
    for (int X = 0; X < B.Width(); ++X)
        if (B.Canvas()->Pixels(X, Y) != White)
            Xs.push_back(X);
    return Xs;
}

// Any pixel of Colour inside [X1, X2) x [Y1, Y2).
bool AnyIn(TBitmap& B, int X1, int Y1, int X2, int Y2, TColor Colour)
{
    for (int Y = Y1; Y < Y2; ++Y)
        for (int X = X1; X < X2; ++X)
            if (B.Canvas()->Pixels(X, Y) == Colour)
                return true;
    return false;
}

// Text: any pixel clearly darker than the grid lines (text is smoothed, so
// few pixels have the exact text colour).
bool InkIn(TBitmap& B, int X1, int Y1, int X2, int Y2)
{
    // Only the middle (green) byte is compared, so the grid colours 0xF0F0F0 and 0xC0C0C0 never
    // count as ink, since neither has a value below 0xC0 there.
    for (int Y = Y1; Y < Y2; ++Y)
        for (int X = X1; X < X2; ++X)
            if (((B.Canvas()->Pixels(X, Y) >> 8) & 0xFF) < 0xC0)
                return true;
    return false;
}

// A ruler on a white bitmap one pixel wider than the area, so that a line on
// the area's right edge still shows.
std::unique_ptr<TBitmap> Ruler(int W, int Zoom, TRpUnit Units, bool Labels = true)
{
    // The height of 300 leaves room for the labels at the top and for the probe rows 100, 113 and
    // 150 used below.
    auto B = std::make_unique<TBitmap>(W + 1, 300);
    // Passes 96 pixels per inch, so at zoom 100 an inch is 96 pixels and a millimetre 96 / 25.4 =
    // 3.78; every expected position below follows from this.
    RpPaintRuler(B->Canvas(), W, 300, 96, Zoom, Units, 10, Labels);
    return B;
}

// A Letter report with no owner or parent, for painting straight into a bitmap; the caller owns it
// through the unique_ptr.
std::unique_ptr<TRpReport> LetterReport(bool Ruler)
{
    auto R = std::make_unique<TRpReport>(nullptr);
    R->SetUnits(TRpUnit::Inches);
    R->Page()->SetPaperSize(TRpPaperSize::Letter);
    R->Page()->SetOrientation(poPortrait);
    R->Page()->SetRuler(Ruler);
    R->SetColor(White);
    return R;
}

}  // namespace

class DesignView : public ::testing::Test {
protected:
    // The scheme is global, so a test neither starts with nor leaves behind the low-colour scheme.
    void SetUp() override { SetRpHiColor(); }
    void TearDown() override { SetRpHiColor(); }

    // A white Letter report in millimetres on a form of the page's size.
    static TRpReport* ReportOn(TForm& Form, bool Ruler)
    {
        // 816 x 1056 is Letter's 8.5 x 11 inches at 96 pixels per inch, so the report fills the
        // client area.
        Form.SetClientWidth(816);
        Form.SetClientHeight(1056);
        // Created with the form as owner and parent; callers keep the raw pointer and never delete
        // it.
        auto* R = new TRpReport(&Form);
        R->SetParent(&Form);
        R->SetColor(White);
        R->SetUnits(TRpUnit::MM);
        R->Page()->SetPaperSize(TRpPaperSize::Letter);
        R->Page()->SetOrientation(poPortrait);
        R->Page()->SetRuler(Ruler);
        return R;
    }
};

TEST_F(DesignView, InchesAtFullZoomDrawQuarterInchLinesAndLabelTheWholeInches)
{
    const auto B = Ruler(816, 100, TRpUnit::Inches);
    // Row 113 is below the labels, so only vertical lines are hit: a quarter inch is 24 pixels,
    // and 34 * 24 = 816 puts the last line on the right edge, in the extra pixel column.
    const auto Xs = NotWhiteInRow(*B, 113);   // between two horizontal lines, below a label
    ASSERT_EQ(Xs.size(), 34u);
    for (size_t I = 0; I < Xs.size(); ++I)
        EXPECT_EQ(Xs[I], 24 * static_cast<int>(I + 1));
    // Every fourth line, at multiples of 96, must be in the major colour.
    EXPECT_EQ(InRow(*B, 113, 0xF0F0F0), (std::vector<int>{96, 192, 288, 384, 480, 576, 672, 768}))
        << "majors every whole inch";
    // Each label is expected just right of its whole-inch line, from two pixels past it.
    for (int Inch = 1; Inch <= 8; ++Inch)
        EXPECT_TRUE(InkIn(*B, 96 * Inch + 2, 2, 96 * Inch + 14, 14)) << Inch;
    // Between x 26 and 90 lie only the quarter lines at 48 and 72, so no ink may appear there.
    EXPECT_FALSE(InkIn(*B, 26, 2, 90, 14)) << "no label on a quarter";
}

TEST_F(DesignView, MinorLinesNeedZoomAboveTheLimit)
{
    struct Case {
        TRpUnit Units;
        int Zoom;
        bool Minor;
    };
    // The cases place the switch for minor lines between zoom 49 and 50 in inches, and between 59
    // and 60 in millimetres.
    for (const Case& C : {Case{TRpUnit::Inches, 40, false}, Case{TRpUnit::Inches, 49, false},
                          Case{TRpUnit::Inches, 50, true}, Case{TRpUnit::MM, 59, false}, Case{TRpUnit::MM, 60, true}}) {
        const auto B = Ruler(816, C.Zoom, C.Units);
        const auto Minor = InRow(*B, 150, RpDesignScheme().MinorColor);
        EXPECT_EQ(!Minor.empty(), C.Minor) << static_cast<int>(C.Units) << " zoom " << C.Zoom;
        // Major lines are drawn at every zoom tried.
        EXPECT_FALSE(InRow(*B, 150, RpDesignScheme().MajorColor).empty());
    }
    // Whole inches at zoom 49 fall every 47.04 pixels.
    const auto B = Ruler(816, 49, TRpUnit::Inches);
    const auto Major = InRow(*B, 150, 0xF0F0F0);
    // At 47.04 pixels an inch, 17 * 47.04 = 799.68 fits in 816 but an 18th at 846.72 does not;
    // 47.04 and 94.08 land on 47 and 94.
    ASSERT_EQ(Major.size(), 17u);
    EXPECT_EQ(Major[0], 47);
    EXPECT_EQ(Major[1], 94);
    // Centimetre labels only above zoom 59.
    EXPECT_FALSE(InkIn(*Ruler(794, 59, TRpUnit::MM), 0, 2, 794, 12));
}

TEST_F(DesignView, MillimetresAtFullZoomDrawHalfCentimetresWithTheFirstLabelAt38)
{
    // At zoom 100 a half centimetre is 18.9 pixels: the 42 lines from 19 up to 793.8 fit in 794,
    // and the first whole centimetre, 37.8, falls at 38.
    const auto B = Ruler(794, 100, TRpUnit::MM);
    const auto Xs = NotWhiteInRow(*B, 150);
    EXPECT_EQ(Xs.size(), 42u);
    EXPECT_EQ(Xs.front(), 19);
    EXPECT_EQ(InRow(*B, 150, 0xF0F0F0).front(), 38);
    // The first label follows the 1 cm line; nothing is written before it, so there is no label at
    // the left edge.
    EXPECT_TRUE(InkIn(*B, 40, 2, 50, 14));
    EXPECT_FALSE(InkIn(*B, 0, 2, 36, 14));
    // A band's ruler has the lines but no labels.
    const auto Band = Ruler(794, 100, TRpUnit::MM, false);
    EXPECT_EQ(NotWhiteInRow(*Band, 150).size(), 42u);
    EXPECT_FALSE(InkIn(*Band, 0, 0, 794, 14));
}

TEST_F(DesignView, PixelsAndNativeHaveNoRuler)
{
    // Neither unit gets any line or label, so the probe row stays white.
    for (TRpUnit U : {TRpUnit::Pixels, TRpUnit::Native})
        EXPECT_TRUE(NotWhiteInRow(*Ruler(400, 100, U), 150).empty());
}

TEST_F(DesignView, ColumnMarksOnlyWithTwoOrMoreColumns)
{
    // 10 mm is 37.8 pixels and 20 mm is 75.6, so the left margin mark is near x 38 and runs
    // between y 76 and H - 76.
    const auto R = LetterReport(false);
    R->SetUnits(TRpUnit::MM);
    R->Page()->SetTopMargin(20);
    R->Page()->SetLeftMargin(10);
    R->Page()->SetRightMargin(10);
    R->Page()->SetColumnSpace(10);
    const int W = R->Width(), H = R->Height();
    ASSERT_EQ(W, 816);
    const TColor Mark = RpDesignScheme().MarginColor;
    {
        TBitmap B(W, H);
        RpPaintReportDesign(R.get(), B.Canvas());
        // Rows above 70 lie above the top margin at 75.6, where only column marks could appear.
        EXPECT_FALSE(AnyIn(B, 0, 0, W, 70, Mark)) << "a one-column report has no marks";
        EXPECT_TRUE(AnyIn(B, 38, 76, 40, H - 76, Mark)) << "left margin";
    }
    R->Page()->SetColumns(2);
    TBitmap B(W, H);
    RpPaintReportDesign(R.get(), B.Canvas());
    // Left 37.8, space 37.8, column (816 - 3 * 37.8) / 2 = 351.
    EXPECT_TRUE(AnyIn(B, 389, 0, 390, 70, Mark));
    // The first column ends at 37.8 + 351.3 = 389.1 and the second starts 37.8 later at 426.9, so
    // marks are expected at 389 and 427 and none between them.
    EXPECT_TRUE(AnyIn(B, 427, 0, 428, 70, Mark));
    EXPECT_FALSE(AnyIn(B, 391, 0, 426, 70, Mark));
    // Painted again with the ruler only for the saved artifact; nothing is asserted on this image.
    R->Page()->SetRuler(true);
    RpPaintReportDesign(R.get(), B.Canvas());
    B.SaveToFile(Artifact("design-report-two-columns.png"));
}

TEST_F(DesignView, BandsAreOutlinedCaptionedAndSilverWhenDisabled)
{
    const auto R = LetterReport(false);
    R->Bands()->SetHasTitle(true);
    TRpCustomBand* Band = R->Bands()->GetBand(1);
    Band->SetHeight(60);
    Band->SetColor(White);
    // W and H are read after the height is set, so the bitmap matches the band exactly.
    const int W = Band->Width(), H = Band->Height();
    ASSERT_GT(W, 100);
    {
        TBitmap B(W, H);
        RpPaintBandDesign(Band, B.Canvas());
        // The centre shows the band's own colour: white while the band is enabled, silver once it
        // is disabled.
        EXPECT_EQ(B.Canvas()->Pixels(W / 2 + 1, H / 2), White);
        // The top and bottom pixel rows carry the band outline.
        EXPECT_TRUE(AnyIn(B, 0, 0, W, 1, RpDesignScheme().BandColor));
        EXPECT_TRUE(AnyIn(B, 0, H - 1, W, H, RpDesignScheme().BandColor));
        // The caption is expected in the lower half, near the left edge.
        EXPECT_TRUE(InkIn(B, 2, H / 2, 60, H - 2)) << "caption";
    }
    Band->SetEnabled(false);
    TBitmap B(W, H);
    RpPaintBandDesign(Band, B.Canvas());
    EXPECT_EQ(B.Canvas()->Pixels(W / 2 + 1, H / 2), clSilver);
    B.SaveToFile(Artifact("design-band-disabled.png"));
}

TEST_F(DesignView, TheLowColourSchemeDrawsGreyDottedMinorLines)
{
    // Switches the global scheme; TearDown restores the high-colour one.
    SetRpLoColor();
    EXPECT_EQ(RpDesignScheme().MinorStyle, psDot);
    EXPECT_EQ(RpDesignScheme().MarginColor, 0x808080u);
    const auto B = Ruler(816, 100, TRpUnit::Inches);
    // In the low scheme the grid uses 0xC0C0C0, and the high scheme's 0xF0F0F0 is gone from row
    // 100.
    EXPECT_FALSE(InRow(*B, 100, 0xC0C0C0).empty());
    EXPECT_TRUE(InRow(*B, 100, 0xF0F0F0).empty());
}

TEST_F(DesignView, AReportOnAFormPaintsItsDesignViewAndItsBands)
{
    TForm Form(nullptr);
    // Two columns and three bands, each white and 25 high; the whole form is captured after the
    // message queue has painted it.
    TRpReport* R = ReportOn(Form, true);
    R->Page()->SetTopMargin(20);
    R->Page()->SetBottomMargin(20);
    R->Page()->SetLeftMargin(10);
    R->Page()->SetRightMargin(10);
    R->Page()->SetColumnSpace(10);
    R->Page()->SetColumns(2);
    R->Bands()->SetHasTitle(true);
    R->Bands()->SetHasDetail(true);
    R->Bands()->SetHasPageFooter(true);
    for (TRpCustomBand* Band : R->BandList()) {
        Band->SetColor(White);
        Band->Size()->SetHeight(25);
    }
    Form.Show();
    // Lets the form paint before its image is taken.
    Application->ProcessMessages();
    std::unique_ptr<TBitmap> Shot(Form.GetFormImage());
    ASSERT_TRUE(Shot);
    Shot->SaveToFile(Artifact("design-report-with-bands.png"));
    TBitmap& B = *Shot;
    const int W = R->Width(), H = R->Height();
    ASSERT_EQ(W, 816);
    const TColor Mark = RpDesignScheme().MarginColor;

    // Above the top margin: the ruler's whole centimetres and the column marks.
    EXPECT_EQ(InRow(B, 60, RpDesignScheme().MajorColor).front(), 38);
    EXPECT_TRUE(AnyIn(B, 389, 0, 390, 70, Mark));
    EXPECT_TRUE(AnyIn(B, 427, 0, 428, 70, Mark));
    // Below the bands: the bottom margin.
    EXPECT_TRUE(AnyIn(B, 100, H - 77, W - 100, H - 75, Mark));
    // Each band: its outline and its caption.
    ASSERT_EQ(R->BandList().size(), 3u);
    for (TRpCustomBand* Band : R->BandList()) {
        const int L = Band->Left(), T = Band->Top(), Bw = Band->Width(), Bh = Band->Height();
        std::string Caption;
        // The band type name only labels failures.
        Band->BandTypeName(Caption);
        EXPECT_TRUE(AnyIn(B, L, T, L + Bw, T + 1, RpDesignScheme().BandColor)) << Caption;
        EXPECT_TRUE(AnyIn(B, L, T + Bh - 1, L + Bw, T + Bh, RpDesignScheme().BandColor)) << Caption;
        EXPECT_TRUE(InkIn(B, L + 2, T + Bh / 2, L + 60, T + Bh - 2)) << Caption;
    }
    // A disabled band turns silver.
    TRpCustomBand* Detail = R->Bands()->GetBand(4);
    Detail->SetEnabled(false);
    // Disabling needs another message pass to repaint before the second capture.
    Application->ProcessMessages();
    std::unique_ptr<TBitmap> Again(Form.GetFormImage());
    // The probed patch starts 100 pixels in and 3 down, clear of the caption and the outline.
    EXPECT_TRUE(AnyIn(*Again, Detail->Left() + 100, Detail->Top() + 3, Detail->Left() + 140, Detail->Top() + 30,
                      clSilver));
}

TEST_F(DesignView, TheFirstPageOfARunShowsOverTheDesignViewUntilTheReportChanges)
{
    TForm Form(nullptr);
    // No ruler, so the design view paints only white near the foot of the page.
    TRpReport* R = ReportOn(Form, false);
    R->Bands()->SetHasDetail(true);
    R->Bands()->SetHasPageFooter(true);
    TRpCustomBand* Footer = R->Bands()->GetBand(6);
    Footer->Size()->SetHeight(20);
    // A black 50 x 15 box in the footer gives the printed page something to look for.
    auto* Box = Footer->AddPrintable<TRpShape>();
    Box->Brush()->SetColor(clBlack);
    Box->Size()->SetLeft(0);
    Box->Size()->SetTop(0);
    Box->Size()->SetWidth(50);
    Box->Size()->SetHeight(15);
    Form.Show();
    Application->ProcessMessages();
    // The footer prints at the foot of the page, where the design view is
    // empty (the band itself sits at the top margin).
    const int FootY = R->Height() - 60;
    const auto BlackAtFoot = [&] {
        std::unique_ptr<TBitmap> Shot(Form.GetFormImage());
        return AnyIn(*Shot, 0, FootY - 40, 300, FootY + 40, clBlack);
    };
    // Before any run, nothing black shows there.
    EXPECT_FALSE(BlackAtFoot());

    // Laid out for a PDF file, printed to the paper's edge: a queue's
    // unprintable margin would lift the footer.
    const TTempDir Dir("designview");
    Printer()->SetFileName(Dir / "report.pdf");
    // Clears the printer's file name on every way out of the test.
    const TScopeExit NoFile([] { Printer()->SetFileName(""); });
    // After Prepare the run printer holds pages; making the report its client and offering one
    // page is what lets PageImage become non-null after the next message pass.
    R->Prepare();
    ASSERT_NE(R->RunPrinter(), nullptr);
    ASSERT_GE(R->RunPrinter()->PageCount(), 1);
    R->RunPrinter()->SetClient(R);
    R->RunPrinter()->SetAvailablePages(1);
    Application->ProcessMessages();
    ASSERT_NE(R->PageImage(), nullptr);
    EXPECT_TRUE(BlackAtFoot());
    std::unique_ptr<TBitmap>(Form.GetFormImage())->SaveToFile(Artifact("design-report-page-image.png"));
    // Any change to the report drops the page image, so the design view shows again.
    R->Modify();
    Application->ProcessMessages();
    EXPECT_EQ(R->PageImage(), nullptr);
    EXPECT_FALSE(BlackAtFoot());
    // Detached so the printer keeps no pointer to the report once the test ends.
    R->RunPrinter()->SetClient(nullptr);
}
