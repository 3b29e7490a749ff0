// Text printables: wrapping into output lines, auto size, printing line by
// line with band growth and continuation on the next page, system data and
// the OnPrint handler (recorded pages read back from the run's page list).
#include "report/RpCtrls.h"

#include "platform/graphics/Metafile.h"
#include "report/RpExportFilter.h"
#include "tests/report/PrinterRig.h"
#include "tests/support/PlacePrintable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace prnrig;

namespace {

// Copies the label's formatted output lines into a vector, so a whole wrap result can be checked
// with one EXPECT_EQ against a braced list.
std::vector<std::string> OutputOf(TRpCustomLabel& L)
{
    std::vector<std::string> Lines;
    for (int I = 0; I < L.OutputLines()->Count(); ++I)
        Lines.push_back(L.OutputLines()->Strings(I));
    return Lines;
}

// The texts drawn on each recorded page of the report's last run.
std::vector<std::vector<std::string>> PageTexts(TCustomRpReport& R)
{
    // One inner vector per recorded page, in page order; a report with no run printer gives an
    // empty result.
    std::vector<std::vector<std::string>> Pages;
    TRpPrinter* P = R.RunPrinter();
    // Pages are numbered from 1 up to PageCount inclusive, and the loop also stops at once when
    // RunPrinter is null.
    for (int N = 1; P && N <= P->PageCount(); ++N) {
        // The entry is added before the page is loaded, so a page whose metafile comes back empty
        // still takes its slot and Pages[N - 1] stays page N.
        Pages.emplace_back();
        if (std::unique_ptr<TMetafile> M = P->Page(N))
            for (const TMetafile::TTextItem& T : M->TextItems())
                Pages.back().push_back(T.Text);
    }
    return Pages;
}

// Counts the texts that start with Prefix. rfind(Prefix, 0) can only match at position 0, so it
// tests "starts with": "Line1061" counts for "Line", and "Sheet 12" would also count for "Sheet
// 1".
int CountPrefix(const std::vector<std::string>& Texts, const std::string& Prefix)
{
    int N = 0;
    for (const std::string& T : Texts)
        N += T.rfind(Prefix, 0) == 0 ? 1 : 0;
    return N;
}

// A report with a detail band holding a label in a fixed-pitch font, as
// wide as twelve characters.
class LabelWrap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before any font is named or any text is measured in the set-up.
        EnsureApplication();
        R.Bands()->SetHasDetail(true);
        // Band 4 is the band every fixture in this file fills as the detail band once SetHasDetail
        // is on.
        L = R.Bands()->GetBand(4)->AddPrintable<TRpLabel>();
        L->Font()->SetName("Courier New");
        L->Font()->SetSize(10);
        // Auto size is turned off first so the width set next stays fixed and wrapping is measured
        // against it; with auto size on, the label resizes to its text, as
        // AutoSizeTakesTheWidestParagraphAndKeepsTheAnchor shows.
        L->SetAutoSize(false);
        // The width is measured in the label's own font, so the wrap cases below can be read in
        // characters of that fixed pitch.
        L->SetWidth(R.TextWidth(L->Font(), "123456789012"));
    }
    // The report has no owner and lives as long as the fixture; L points at a printable added to
    // its band in SetUp.
    TRpReport R{nullptr};
    TRpLabel* L = nullptr;
};

// An A4 report, 10 mm margins: a 30 mm title, a 12 mm detail band holding
// a memo of its height in a font whose "W" is 15 pixels at 96 dpi (a line is
// 39.6875 tenths of a millimetre), an 8 mm page footer with a label; one
// record.
class MemoReport : public PdfPrinting {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the tests read Pdf, Dir, Printer and Artifact from it.
        PdfPrinting::SetUp();
        R = prnrig::NewA4ReportInMillimetres(10);
        R->Bands()->SetHasTitle(true);
        R->Bands()->SetHasDetail(true);
        R->Bands()->SetHasPageFooter(true);
        // Units are switched to millimetres before the band heights, so 30, 12 and 8 below are
        // millimetres.
        R->SetUnits(TRpUnit::MM);
        Band(1)->Size()->SetHeight(30);
        Band(4)->Size()->SetHeight(12);
        Band(6)->Size()->SetHeight(8);
        Memo = Band(4)->AddPrintable<TRpMemo>();
        Memo->SetName("Memo");
        Memo->Font()->SetName("Arial");
        Memo->Font()->SetSize(10);
        Memo->SetAutoSize(false);
        // The memo's size carries units of its own, so they are set before its coordinates.
        Memo->Size()->SetUnits(TRpUnit::MM);
        Memo->Size()->SetTop(0);
        Memo->Size()->SetLeft(0);
        Memo->Size()->SetWidth(150);
        // The memo is as tall as its band: 12 / 3.96875 = 3.02, so three whole lines fit without
        // stretching.
        Memo->Size()->SetHeight(12);
        // Stretching lets the detail band grow with the memo, and the lines left over go on to the
        // next page.
        Memo->SetAutoStretch(true);
        // Adds 120 lines, Line1001 to Line1120; the offset of 1000 keeps every number four digits
        // long, so "Line1061" is the 61st line.
        for (int I = 1; I <= 120; ++I)
            Memo->Lines()->Add("Line" + std::to_string(1000 + I));
        auto* Foot = Band(6)->AddPrintable<TRpLabel>();
        Foot->SetCaption("Closing");
        // Serves one record: the first call makes Served 1 and 1 <= 1 gives true, the second makes
        // it 2 and gives false. A test that runs the report again resets Served to 0 first.
        R->OnNeedData = [this](TObject*, bool& More) { More = ++Served <= 1; };
    }
    void TearDown() override
    {
        // The report is released before the base tear-down runs.
        R.reset();
        PdfPrinting::TearDown();
    }
    // Band index as the report's bands take it: 1 title, 4 detail, 6 page footer in this fixture.
    TRpCustomBand* Band(int Index) const { return R->Bands()->GetBand(Index); }

    std::unique_ptr<TRpReport> R;
    TRpMemo* Memo = nullptr;
    int Served = 0;
};

// Keeps what a report run hands to it.
class TRecordingFilter : public TRpExportFilter {
public:
    TRecordingFilter() : TRpExportFilter("") {}
    // One record per AcceptGraphic call, kept in call order.
    struct TGraphic {
        double X, Y;
        std::string Kind;   // "shape", "image" or the class of another printable
        // Set only for shapes; any other graphic keeps rpsRectangle.
        TRpShapeType Shape;
        TColor Fill;        // clNone: not filled
        TColor Pen;         // clNone: no outline
        // Filled only for shapes, from the shape's size; other graphics keep 0.
        long double Width, Height;
        // Not owned; the tests compare it by identity with the printable they created.
        TRpPrintable* Control;
    };
    struct TText {
        double X, Y;
        std::string Font;
        TAlignment Alignment;
        std::string Text;
    };
    void AcceptGraphic(double X, double Y, TRpPrintable* Control) override
    {
        // Starts with no fill and no outline; only shapes and images are told apart below.
        TGraphic G{X, Y, "other", rpsRectangle, clNone, clNone, 0, 0, Control};
        // A shape is checked before an image; each of them records its own kind.
        if (auto* S = dynamic_cast<TRpShape*>(Control)) {
            G.Kind = "shape";
            G.Shape = S->Shape();
            // A clear brush is recorded as clNone, so Count can ask for "not filled" by passing
            // clNone.
            G.Fill = S->Brush()->Style() == bsClear ? clNone : S->Brush()->Color();
            // The same for the pen: a clear pen counts as no outline.
            G.Pen = S->Pen()->Style() == psClear ? clNone : S->Pen()->Color();
            G.Width = S->Size()->Width();
            G.Height = S->Size()->Height();
        } else if (dynamic_cast<TRpImage*>(Control)) {
            G.Kind = "image";
        }
        Graphics.push_back(G);
    }
    void TextOut(double X, double Y, TFont* Font, TColor Background, TAlignment Alignment,
                 const std::string& Text) override
    {
        // Keeps the font's name rather than the TFont pointer; the background colour is not
        // recorded.
        Texts.push_back({X, Y, Font->Name(), Alignment, Text});
    }
    // Counts page starts; a one-page export is expected to give 1.
    void NewPage() override { ++Pages; }
    // clDefault acts as a wildcard for Fill and Pen. Count("shape", clNone, clRed) matches shapes
    // with no fill and a red outline, while Count("image") matches every image.
    int Count(const std::string& Kind, TColor Fill = clDefault, TColor Pen = clDefault) const
    {
        int N = 0;
        for (const TGraphic& G : Graphics)
            N += G.Kind == Kind && (Fill == clDefault || G.Fill == Fill) && (Pen == clDefault || G.Pen == Pen);
        return N;
    }
    std::vector<TGraphic> Graphics;
    std::vector<TText> Texts;
    int Pages = 0;
};

}  // namespace

// ------------------------------------------------------------- formatting

TEST_F(LabelWrap, WordsWrapAtTheWidthAndParagraphsSplitAtCarriageReturns)
{
    struct TCase {
        const char* Text;
        bool WordWrap;
        std::vector<std::string> Lines;
    };
    // Worked against the twelve-character width: "alpha beta " is 11 characters with its trailing
    // space kept, and adding "gamma" would make 16. "one-two-" breaks after a hyphen because
    // "one-two-three" is 13. A lone \n joins "b" and "c", while \r\n counts as a single break, so
    // "\r\n\r\n" leaves one empty line. An empty caption still gives one empty line.
    const TCase Cases[] = {
        {"alpha beta gamma delta", true, {"alpha beta ", "gamma delta"}},
        {"one-two-three four", true, {"one-two-", "three four"}},
        // Only the first line of the paragraph, nothing of what follows.
        {"alpha beta gamma delta epsilon zeta eta theta", false, {"alpha beta "}},
        {"alpha beta gamma\rdelta epsilon zeta eta", false, {"alpha beta ", "delta "}},
        {"a\rb\nc", true, {"a", "bc"}},
        {"a\r\n\r\nb", true, {"a", "", "b"}},
        {"", true, {""}},
        // A word wider than the label keeps what fits at the start of a line
        // and is cut from its end after other words.
        {"abcdefghijklmnopq", true, {"abcdefghijk", ""}},
        {"one abcdefghijklmnopq", true, {"one ", "abcdefghijkl", ""}},
        // UTF-8: two-byte characters are never split.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         true,
         {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", ""}},
        {"x \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82"
         "\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
         true,
         {"x ",
          "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82"
          "\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
          ""}},
    };
    // All cases reuse the fixture's label; WordWrap is set before the caption in each case.
    for (const TCase& C : Cases) {
        L->SetWordWrap(C.WordWrap);
        L->SetCaption(C.Text);
        // Streaming C.Text names the failing case.
        EXPECT_EQ(OutputOf(*L), C.Lines) << C.Text;
    }
}

// The local L hides the fixture's label; this one sits in the title band, whose font is set first.
TEST_F(LabelWrap, ParentFontFollowsTheBandUntilTheLabelGetsAFontOfItsOwn)
{
    R.Bands()->SetHasTitle(true);
    TRpCustomBand* Band = R.Bands()->GetBand(1);
    Band->Font()->SetName("Courier New");
    Band->Font()->SetSize(14);
    auto* L = Band->AddPrintable<TRpLabel>();
    // A new label does not follow its band's font until told to, so its size is not the band's 14.
    EXPECT_FALSE(L->ParentFont());
    EXPECT_NE(L->Font()->Size(), 14);
    L->SetParentFont(true);
    EXPECT_EQ(L->Font()->Name(), "Courier New");
    EXPECT_EQ(L->Font()->Size(), 14);
    // Changing the band's font after ParentFont is on reaches the label without another call.
    Band->Font()->SetSize(18);
    EXPECT_EQ(L->Font()->Size(), 18) << "the band's change reaches the label";
    // Giving the label a size of its own clears ParentFont, so the band's later change to 20 no
    // longer reaches it.
    L->Font()->SetSize(9);
    EXPECT_FALSE(L->ParentFont()) << "a font of its own";
    Band->Font()->SetSize(20);
    EXPECT_EQ(L->Font()->Size(), 9);
}

TEST_F(LabelWrap, BiDiModeMirrorsTheAlignmentOnlyWhenItSaysSo)
{
    // Only bdRightToLeft swaps left and right justification, and centring stays centred. NoAlign
    // and ReadingOnly keep the alignment as set; every right-to-left mode reads right to left.
    const struct {
        TBiDiMode Mode;
        TAlignment Alignment;
        TAlignment Drawn;
        bool Reading;
    } Cases[] = {
        {bdLeftToRight, taLeftJustify, taLeftJustify, false},
        {bdRightToLeft, taLeftJustify, taRightJustify, true},
        {bdRightToLeft, taRightJustify, taLeftJustify, true},
        {bdRightToLeft, taCenter, taCenter, true},
        {bdRightToLeftNoAlign, taLeftJustify, taLeftJustify, true},
        {bdRightToLeftReadingOnly, taRightJustify, taRightJustify, true},
    };
    // The alignment is set before the mode in each case, on the same label.
    for (const auto& C : Cases) {
        L->SetAlignment(C.Alignment);
        L->SetBiDiMode(C.Mode);
        EXPECT_EQ(L->DrawnAlignment(), C.Drawn) << C.Mode << "/" << C.Alignment;
        EXPECT_EQ(L->UseRightToLeftReading(), C.Reading) << C.Mode;
    }
    // Back to the parent's reading order: left to right.
    L->SetParentBiDiMode(true);
    // After SetParentBiDiMode the label reports the parent's mode, which is left to right here.
    EXPECT_EQ(L->BiDiMode(), bdLeftToRight);
}

TEST_F(LabelWrap, AutoSizeTakesTheWidestParagraphAndKeepsTheAnchor)
{
    // Left and right frame sides, each 2 wide, add 2 + 2 to the auto-sized width.
    L->Frame()->SetDrawLeft(true);
    L->Frame()->SetDrawRight(true);
    L->Frame()->SetWidth(2);
    L->SetAlignment(taRightJustify);
    // Left 300, width 100: the right edge is at 400 before auto size takes over.
    L->SetBounds(300, 0, 100, 20);
    L->SetAutoSize(true);
    // CRLF splits the caption into two paragraphs, and the width follows the wider one, "abcdef".
    L->SetCaption("ab\r\nabcdef");
    EXPECT_EQ(OutputOf(*L), (std::vector<std::string>{"ab", "abcdef"}));
    // For example, a text width of 36 would give 40 here.
    const int Expected = R.TextWidth(L->Font(), "abcdef") + 4;
    EXPECT_EQ(L->Width(), Expected);
    EXPECT_EQ(L->Left() + L->Width(), 400) << "the right edge stays";
    // At least one line of text plus one.
    EXPECT_GE(L->Height(), R.TextHeight(L->Font(), "W") + 1);

    // Switching to left alignment leaves Left where the right-aligned auto size put it; the longer
    // caption then grows the label to the right.
    L->SetAlignment(taLeftJustify);
    L->SetCaption("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(L->Left(), 400 - Expected) << "a left-aligned label grows to the right";
}

TEST_F(LabelWrap, MemoFormatsItsLinesAndShowsItsNameInTheDesigner)
{
    // A memo in the detail band beside the fixture's label.
    auto* M = R.Bands()->GetBand(4)->AddPrintable<TRpMemo>();
    M->SetName("Notes");
    M->SetAutoSize(false);
    // Measured in L's font, which the memo takes over on the next line, so its width is also
    // twelve characters.
    M->SetWidth(R.TextWidth(L->Font(), "123456789012"));
    M->Font()->Assign(L->Font());
    // In design mode a memo with no lines shows its name as its one output line.
    M->SetDesigning(true);
    M->FormatLines();
    EXPECT_EQ(OutputOf(*M), std::vector<std::string>{"Notes"});
    // "alpha beta gamma" is 16 characters, so it wraps after "alpha beta "; "x" is a paragraph of
    // its own, making three lines.
    M->Lines()->Add("alpha beta gamma");
    M->Lines()->Add("x");
    M->FormatLines();
    EXPECT_EQ(OutputOf(*M), (std::vector<std::string>{"alpha beta ", "gamma", "x"}));
    long double Needed = 0;
    // The expanded height is three line heights, each the height of "W" in the memo's font.
    M->GetExpandedHeight(Needed);
    EXPECT_EQ(Needed, 3 * R.TextHeight(M->Font(), "W"));
}


// ---------------------------------------------------------------- printing

TEST_F(MemoReport, StretchingMemoContinuesOnTheNextPage)
{
    // The line height the fixture's arithmetic rests on: 15 pixels at 96 dpi is 15 × 254 / 96 =
    // 39.6875 tenths of a millimetre.
    EXPECT_EQ(R->TextHeight(Memo->Font(), "W"), 15);
    // Prepare records the pages on the run printer without printing them; PageTexts reads them
    // back.
    R->Prepare();
    const auto Pages = PageTexts(*R);
    ASSERT_EQ(Pages.size(), 2u);
    // Page 1 has 277 mm inside the margins, less 30 mm of title and 8 mm of footer, leaving 239
    // mm: 239 / 3.96875 = 60.2, so 60 lines fit.
    EXPECT_EQ(CountPrefix(Pages[0], "Line"), 60);
    EXPECT_EQ(CountPrefix(Pages[1], "Line"), 60);
    // front() is the first text recorded on page 2, which must be the memo's next line.
    EXPECT_EQ(Pages[1].front(), "Line1061") << "the second page goes on where the first stopped";
    for (const auto& Page : Pages)
        EXPECT_EQ(CountPrefix(Page, "Closing"), 1) << "each page closed by its footer";
    // The memo reports completion once all 120 lines are out.
    EXPECT_TRUE(Memo->PrintComplete());
}

TEST_F(MemoReport, WithoutAutoStretchTheLinesThatDoNotFitAreDropped)
{
    // The band keeps its 12 mm, and the memo does not continue on a second page.
    Memo->SetAutoStretch(false);
    R->Prepare();
    const auto Pages = PageTexts(*R);
    ASSERT_EQ(Pages.size(), 1u);
    EXPECT_EQ(CountPrefix(Pages[0], "Line"), 3) << "three lines of 3.97 mm in 12 mm";
}

TEST_F(MemoReport, SystemDataAndOnPrintTexts)
{
    // A page-number item in the page footer, with its text set before its data.
    auto* Sheet = Band(6)->AddPrintable<TRpSysData>();
    Sheet->SetText("Sheet ");
    Sheet->SetData(rpsPageNumber);
    // At design time the caption shows the text followed by a placeholder for the page number.
    EXPECT_EQ(Sheet->Caption(), "Sheet (Page#)");
    auto* Title = Band(1)->AddPrintable<TRpSysData>();
    Title->SetData(rpsReportTitle);
    // Here the data is set before the text; either order gives "Of " followed by the title.
    Title->SetText("Of ");
    R->SetReportTitle("Trends");
    auto* Hello = Band(1)->AddPrintable<TRpLabel>();
    Hello->SetCaption("Hello");
    // OnPrint receives the value about to be drawn and may replace it; here it puts "Goodbye " in
    // front.
    Hello->OnPrint = [](TObject*, std::string& Value) { Value = "Goodbye " + Value; };
    auto* Off = Band(1)->AddPrintable<TRpLabel>();
    Off->SetCaption("Hidden");
    // A disabled label is not drawn at all.
    Off->SetEnabled(false);
    R->Prepare();
    const auto Pages = PageTexts(*R);
    // The fixture's 120 memo lines still take two pages.
    ASSERT_EQ(Pages.size(), 2u);
    EXPECT_EQ(CountPrefix(Pages[0], "Sheet 1"), 1);
    EXPECT_EQ(CountPrefix(Pages[1], "Sheet 2"), 1);
    EXPECT_EQ(CountPrefix(Pages[0], "Of Trends"), 1);
    EXPECT_EQ(CountPrefix(Pages[0], "Goodbye Hello"), 1);
    EXPECT_EQ(CountPrefix(Pages[0], "Hidden"), 0);
    // OnPrint changes only what is drawn: the caption and the output text keep "Hello" after the
    // run.
    EXPECT_EQ(Hello->Caption(), "Hello");
    EXPECT_EQ(Hello->OutputText(), "Hello");
}

// ------------------------------------------------------------------ export

TEST_F(MemoReport, ExportHandsBackgroundsFramesTextsAndThePageImageToTheFilter)
{
    // Two lines leave the memo within its 12 mm, so the export has one page.
    Memo->Lines()->Clear();
    Memo->Lines()->Add("First");
    Memo->Lines()->Add("Second");
    // An opaque, yellow title band gives one filled shape for its background.
    Band(1)->SetTransparentBand(false);
    Band(1)->SetColor(clYellow);
    auto* Head = Band(1)->AddPrintable<TRpLabel>();
    Head->SetCaption("Heading");
    Head->SetColor(clAqua);
    Head->SetAlignment(taRightJustify);
    // Native units, so 500 and 100 are in the report's own unit; the Y check below adds them to a
    // 10 mm margin counted as 100.
    Head->Size()->SetUnits(TRpUnit::Native);
    Head->Size()->SetLeft(500);
    Head->Size()->SetTop(100);
    for (int Side = 0; Side < 4; ++Side)
        Head->Frame()->SetValue(Side, true);
    Head->Frame()->SetColor(clRed);
    // The image belongs to the report itself, not to a band, and is named so that
    // SetBackImageControl can find it by name.
    auto* Back = new TRpImage(R.get());
    Back->SetParent(R.get());
    Back->SetName("Backdrop");
    Back->Picture()->Bitmap()->SetSize(20, 10);
    R->SetBackImageControl("Backdrop");
    R->SetShowProgress(false);
    int Drawn = 0;
    // At each page start the run printer's canvas gets a change counter, so Drawn shows whether
    // anything was drawn on that canvas.
    R->OnStartPage = [&Drawn](TCustomRpReport* Sender) {
        Sender->RunPrinter()->GetCanvas()->OnChange = [&Drawn](TObject*) { ++Drawn; };
    };

    TRecordingFilter Filter;
    R->ExportToFilter(&Filter);

    // One page start for the one-record, one-page report.
    EXPECT_EQ(Filter.Pages, 1);
    EXPECT_EQ(Filter.Count("shape", clYellow, clNone), 1) << "the title band's background";
    // At least one, since the label's background may reach the filter more than once.
    EXPECT_GE(Filter.Count("shape", clAqua, clNone), 1) << "the label's background";
    EXPECT_EQ(Filter.Count("shape", clNone, clRed), 1) << "a frame of four sides is one rectangle";
    EXPECT_EQ(Filter.Count("image"), 1) << "the page's background image";
    // The image the filter received is the backdrop object itself.
    for (const auto& G : Filter.Graphics) {
        if (G.Kind == "image") {
            EXPECT_EQ(G.Control, Back);
        }
    }
    // Checks that the heading reached the filter and, for each time it did, its alignment, font
    // name and vertical place.
    bool HeadingSeen = false;
    for (const auto& T : Filter.Texts)
        if (T.Text == "Heading") {
            HeadingSeen = true;
            EXPECT_EQ(T.Alignment, taRightJustify);
            EXPECT_EQ(T.Font, Head->Font()->Name());
            EXPECT_EQ(T.Y, 100 + 100 + 4) << "top margin, label top, a 1-point frame (0.1 mm)";
        }
    EXPECT_TRUE(HeadingSeen);
    // The memo's texts, kept in the order the filter got them.
    std::vector<std::string> MemoTexts;
    for (const auto& T : Filter.Texts)
        if (T.Text == "First" || T.Text == "Second")
            MemoTexts.push_back(T.Text);
    EXPECT_EQ(MemoTexts, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(Drawn, 0) << "nothing drawn on the printer's canvas while exporting";
    // Served is reset so that the second run gets its one record again.
    Served = 0;
    R->Prepare();
    EXPECT_EQ(R->RunPrinter()->PageCount(), 1);
    // The same report run by Prepare does draw on the canvas, so the zero above comes from
    // exporting.
    EXPECT_GT(Drawn, 0) << "a recorded run draws";
}

// ------------------------------------------------------------------ graphics

namespace {

// The first page of a PDF rendered at 300 dpi.
std::unique_ptr<TBitmap> RenderPdf(const std::string& Pdf, const std::string& Png)
{
    // With -singlefile, pdftoppm writes <prefix>.png, so the prefix is Png without its last four
    // characters; Png must end in ".png".
    RunTool("pdftoppm -r 300 -png -singlefile '" + Pdf + "' '" + Png.substr(0, Png.size() - 4) + "'");
    auto B = std::make_unique<TBitmap>();
    B->LoadFromFile(Png);
    return B;
}

// Dark when all three channels are below 128, which lets antialiased grey edges count.
bool Dark(TBitmap& B, int X, int Y)
{
    const TColor C = B.Canvas()->Pixels(X, Y);
    return GetRValue(C) < 128 && GetGValue(C) < 128 && GetBValue(C) < 128;
}

// Dark at (X, Y) or a row above or below (lines straddle pixel rows).
bool DarkRow(TBitmap& B, int X, int Y) { return Dark(B, X, Y - 1) || Dark(B, X, Y) || Dark(B, X, Y + 1); }

// Strong red with little green or blue; the thresholds allow for colours that shift slightly when
// the page is rendered.
bool Reddish(TBitmap& B, int X, int Y)
{
    const TColor C = B.Canvas()->Pixels(X, Y);
    return GetRValue(C) > 200 && GetGValue(C) < 80 && GetBValue(C) < 80;
}

}  // namespace

TEST_F(MemoReport, ShapesAndImagesOnA300DpiPdf)
{
    // The printer works at 300 dpi, the same resolution the PDF is rendered at below.
    Printer()->SetResolution(300);
    Memo->Lines()->Clear();
    // A 120 mm detail band, room for a 20 mm row of shapes and a 30 mm row of images below it.
    Band(4)->Size()->SetHeight(120);
    // The detail band starts 40 mm down (margin and title), 10 mm from the left.
    auto* Line = Band(4)->AddPrintable<TRpShape>();
    Line->SetShape(rpsHorLine);
    // Place takes left, top, width and height in tenths of a millimetre, as the X and Y lambdas
    // below read them: this box is 50 × 20 mm.
    Place(Line, 0, 0, 500, 200);
    auto* Round = Band(4)->AddPrintable<TRpShape>();
    Round->SetShape(rpsRoundRect);
    Round->SetRoundFactor(0.25f);
    Place(Round, 600, 0, 400, 200);
    Round->SetWidth(80);
    // RoundSize is the factor times the value given to SetWidth: 0.25 × 80 = 20.
    EXPECT_EQ(Round->RoundSize(), 20);
    auto* Plain = Band(4)->AddPrintable<TRpShape>();
    Place(Plain, 1100, 0, 400, 200);
    auto* Image = Band(4)->AddPrintable<TRpImage>();
    // A solid red picture, so any pixel of it counts as Reddish.
    Image->Picture()->Bitmap()->SetSize(192, 96);
    Image->Picture()->Bitmap()->Canvas()->Brush()->SetColor(clRed);
    Image->Picture()->Bitmap()->Canvas()->FillRect(Rect(0, 0, 192, 96));
    Image->SetCenter(true);
    Place(Image, 0, 300, 600, 300);
    auto* Big = Band(4)->AddPrintable<TRpImage>();
    // Starts from a copy of the first picture, then resizes it to 480 × 240 and fills it red,
    // larger than its 60 × 30 mm box.
    Big->Picture()->Assign(Image->Picture());
    Big->Picture()->Bitmap()->SetSize(480, 240);
    Big->Picture()->Bitmap()->Canvas()->Brush()->SetColor(clRed);
    Big->Picture()->Bitmap()->Canvas()->FillRect(Rect(0, 0, 480, 240));
    Place(Big, 700, 300, 600, 300);
    R->Print();
    std::unique_ptr<TBitmap> Page = RenderPdf(Pdf, Dir / "page.png");
    // An A4 width at 300 dpi is about 2480 pixels, so a smaller page means the resolution was not
    // taken.
    ASSERT_GT(Page->Width(), 2400);
    Page->SaveToFile(Artifact("report-shapes-300dpi.png"));
    // Converts tenths of a millimetre in the band into page pixels: 100 tenths is the left margin
    // and 254 tenths is an inch. For example, X(250) = 350 × 300 / 254 = 413.4, which rounds to
    // 413.
    auto X = [](long double Tenths) { return static_cast<int>(std::lround((Tenths + 100) * 300 / 254.0L)); };
    // 400 tenths is the 10 mm top margin plus the 30 mm title band. For example, Y(100) = 500 ×
    // 300 / 254 = 590.6, which rounds to 591.
    auto Y = [](long double Tenths) { return static_cast<int>(std::lround((Tenths + 400) * 300 / 254.0L)); };

    // The horizontal line halfway down its 20 mm box, 10 mm below the band top.
    EXPECT_TRUE(DarkRow(*Page, X(250), Y(100)));
    // Ten pixels above and below the line are clear, so it is thin and sits at that one height.
    EXPECT_FALSE(DarkRow(*Page, X(250), Y(100) - 10));
    EXPECT_FALSE(DarkRow(*Page, X(250), Y(100) + 10));
    // A rounded corner leaves the corner pixel; factor 0 is a plain rectangle.
    EXPECT_FALSE(Dark(*Page, X(600), Y(0)));
    // 20 pixels to the right of the corner, the rounding has ended and the top edge is drawn.
    EXPECT_TRUE(DarkRow(*Page, X(600) + 20, Y(0))) << "the top edge after the corner";
    // The plain rectangle's corner is dark within a pixel either way.
    EXPECT_TRUE(DarkRow(*Page, X(1100), Y(0)) || DarkRow(*Page, X(1100) + 1, Y(0)) ||
                DarkRow(*Page, X(1100) - 1, Y(0)));

    // 192 x 96 screen pixels are 600 x 300 device pixels, centred: moved by
    // ((709 - 600) / 2, (354 - 300) / 2).
    const int IL = X(0) + 54, IT = Y(300) + 27;
    // Two pixels inside the top-left corner of the centred picture.
    EXPECT_TRUE(Reddish(*Page, IL + 2, IT + 2));
    // Near the far corner: a 600 × 300 picture ends at IL + 599 and IT + 299.
    EXPECT_TRUE(Reddish(*Page, IL + 597, IT + 297));
    // Three pixels outside the picture on the left, right and bottom, so it is neither stretched
    // to the box nor moved off centre.
    EXPECT_FALSE(Reddish(*Page, IL - 3, IT + 100));
    EXPECT_FALSE(Reddish(*Page, IL + 603, IT + 100));
    EXPECT_FALSE(Reddish(*Page, IL + 100, IT + 303));
    // A picture larger than its printable is clipped to it.
    EXPECT_TRUE(Reddish(*Page, X(700) + 2, Y(300) + 2));
    // X(1300) and Y(600) are the right and bottom edges of the box (700 + 600 and 300 + 300); red
    // just inside them and none beyond.
    EXPECT_TRUE(Reddish(*Page, X(1300) - 3, Y(600) - 3));
    EXPECT_FALSE(Reddish(*Page, X(1300) + 3, Y(450)));
    EXPECT_FALSE(Reddish(*Page, X(1000), Y(600) + 3));
}

// A transparent label shows the band's background behind its text; an
// opaque one covers it with its own colour. On paper and on a recorded page.
TEST_F(MemoReport, TransparentLabelLeavesWhatIsBehindIt)
{
    // The paper check below renders the PDF at 300 dpi, the same as the printer.
    Printer()->SetResolution(300);
    Band(1)->SetTransparentBand(false);
    Band(1)->SetColor(clYellow);
    struct TCase {
        bool Transparent;
        long double Top;
        TColor Behind;
    };
    // Two labels, each 10 mm tall: the transparent one at 2 mm shows the yellow band, the opaque
    // one at 14 mm shows its own colour, white here.
    const TCase Cases[] = {{true, 2, clYellow}, {false, 14, clWhite}};
    // Both labels are placed in the title band before the run.
    for (const TCase& C : Cases) {
        auto* L = Band(1)->AddPrintable<TRpLabel>();
        L->SetCaption("Ab");
        L->SetAutoSize(false);
        L->SetTransparent(C.Transparent);
        L->Size()->SetUnits(TRpUnit::MM);
        L->Size()->SetLeft(20);
        L->Size()->SetTop(C.Top);
        L->Size()->SetWidth(50);
        L->Size()->SetHeight(10);
    }
    // The title band starts 10 mm down and 10 mm in; a point near the right
    // end of each label, clear of its text.
    auto Px = [](long double Mm, int Dpi) { return static_cast<int>(std::lround((Mm + 10) * Dpi / 25.4L)); };
    // Px converts millimetres in the band into pixels, adding the 10 mm margin: Px(65, 300) = 75 ×
    // 300 / 25.4 = 885.8, which rounds to 886. 65 mm is 5 mm short of each label's right end, at
    // 20 + 50 mm.
    R->Print();
    std::unique_ptr<TBitmap> Page = RenderPdf(Pdf, Dir / "page.png");
    // Only the low 24 bits are compared, so the colour's top byte plays no part.
    for (const TCase& C : Cases)
        EXPECT_EQ(Page->Canvas()->Pixels(Px(65, 300), Px(C.Top + 5, 300)) & 0xFFFFFF, C.Behind & 0xFFFFFF)
            << "on paper, transparent " << C.Transparent;

    // Served is reset so the recorded run gets its record.
    Served = 0;
    R->Prepare();
    std::unique_ptr<TMetafile> M = R->RunPrinter()->Page(1);
    ASSERT_TRUE(M);
    TBitmap B(M->Width(), M->Height());
    // The recorded page is drawn at its own size onto a bitmap, whose pixels are then checked.
    B.Canvas()->StretchDraw(Rect(0, 0, M->Width(), M->Height()), M.get());
    // The resolution of the recorded page, from its width over A4's 210 mm: a width of 794 gives
    // 794 / 8.27 = 96.
    const int Dpi = static_cast<int>(std::lround(M->Width() / (210 / 25.4L)));
    for (const TCase& C : Cases)
        EXPECT_EQ(B.Canvas()->Pixels(Px(65, Dpi), Px(C.Top + 5, Dpi)), C.Behind)
            << "on the recorded page, transparent " << C.Transparent;
}

TEST(RpImages, PictureReadsImagesAndRecordedMetafiles)
{
    // The same 30 × 20 bitmap is saved under two file names, together with a recorded metafile and
    // a file that holds only three bytes.
    EnsureApplication();
    TTempDir Dir;
    TBitmap B(30, 20);
    B.SaveToFile(Dir / "a.png");
    B.SaveToFile(Dir / "a.jpg");
    TMetafile M;
    M.SetWidth(50);
    M.SetHeight(40);
    {
        // The canvas is closed at the end of this block, before the metafile is saved.
        TMetafileCanvas C(&M, nullptr);
        C.Rectangle(0, 0, 10, 10);
    }
    M.SaveToFile(Dir / "a.emf");
    rprig::WriteFile(Dir / "bad.png", {1, 2, 3});

    TPicture P;
    int Changes = 0;
    // Each successful load raises OnChange once: two bitmap loads and one metafile load make 3.
    P.OnChange = [&Changes](TObject*) { ++Changes; };
    for (const char* Name : {"a.png", "a.jpg"}) {
        P.LoadFromFile(Dir / Name);
        EXPECT_TRUE(P.HoldsBitmap()) << Name;
        EXPECT_EQ(P.Width(), 30);
        EXPECT_EQ(P.Height(), 20);
    }
    P.LoadFromFile(Dir / "a.emf");
    EXPECT_TRUE(P.HoldsMetafile());
    EXPECT_EQ(P.Width(), 50);
    EXPECT_EQ(Changes, 3);
    // Both the three-byte file and a file that does not exist throw EInvalidGraphicOperation.
    EXPECT_THROW(P.LoadFromFile(Dir / "bad.png"), EInvalidGraphicOperation);
    EXPECT_THROW(P.LoadFromFile(Dir / "missing.png"), EInvalidGraphicOperation);
    EXPECT_TRUE(P.HoldsMetafile()) << "unchanged after a failure";
    TPicture Copy;
    Copy.Assign(&P);
    EXPECT_TRUE(Copy.HoldsMetafile());
    // Assign gives the copy a graphic object of its own rather than sharing P's.
    EXPECT_NE(Copy.Graphic(), P.Graphic());
    // Assigning null empties the picture.
    Copy.Assign(nullptr);
    EXPECT_TRUE(Copy.Empty());
}

TEST(RpImages, AutoSizeTakesThePicturesSizeAndCanvasMakesABitmap)
{
    EnsureApplication();
    TRpImage I(nullptr);
    // A new image printable is 105 wide before it holds any picture.
    EXPECT_EQ(I.Width(), 105);
    I.SetAutoSize(true);
    TBitmap B(200, 100);
    // With auto size on, assigning a picture resizes the printable to the picture's 200 × 100.
    I.Picture()->Assign(&B);
    EXPECT_EQ(I.Width(), 200);
    EXPECT_EQ(I.Height(), 100);
    EXPECT_FALSE(I.Transparent()) << "a bitmap that covers the control";
    TRpImage Empty(nullptr);
    // Asking an empty image for its canvas makes a bitmap the size of the control, so the picture
    // then reports 105.
    ASSERT_NE(Empty.ImageCanvas(), nullptr);
    EXPECT_EQ(Empty.Picture()->Width(), 105);
    // Once the picture is asked for a metafile, the image has no canvas to give.
    Empty.Picture()->Metafile();
    EXPECT_EQ(Empty.ImageCanvas(), nullptr);
}

// ------------------------------------------------------- the program's page

namespace {

// The program's printout: Letter, 12.7 mm margins, a title band with the
// header and the date, a detail band with a stretching memo in a
// fixed-pitch font, a page footer with the page number.
void BuildPrintout(TRpReport& R, int Lines)
{
    // The paper is chosen in inches, the margins are set in millimetres, and the units are then
    // returned to inches for the rest of the set-up.
    R.SetUnits(TRpUnit::Inches);
    R.Page()->SetPaperSize(TRpPaperSize::Letter);
    R.Page()->SetOrientation(poPortrait);
    R.SetUnits(TRpUnit::MM);
    // Applies 12.7 to each of the four margins through pointers to TRpPage's setters.
    for (auto Set : {&TRpPage::SetTopMargin, &TRpPage::SetBottomMargin, &TRpPage::SetLeftMargin,
                     &TRpPage::SetRightMargin})
        (R.Page()->*Set)(12.7L);
    R.SetUnits(TRpUnit::Inches);
    R.SetReportTitle("ZR Text Printout");
    R.Font()->SetName("Courier New");
    R.Font()->SetHeight(-13);
    R.Bands()->SetHasTitle(true);
    R.Bands()->SetHasDetail(true);
    R.Bands()->SetHasPageFooter(true);
    TRpCustomBand* Title = R.Bands()->GetBand(1);
    TRpCustomBand* Detail = R.Bands()->GetBand(4);
    TRpCustomBand* Footer = R.Bands()->GetBand(6);
    Title->SetHeight(153);
    Detail->SetHeight(40);
    Footer->SetHeight(30);

    auto* Header = Title->AddPrintable<TRpLabel>();
    Header->SetName("rplblHeader");
    Header->Font()->SetName("Courier New");
    Header->Font()->SetHeight(-16);
    Header->Font()->SetStyle(TFontStyles{fsBold});
    Header->SetAlignment(taCenter);
    Header->SetBounds(300, 8, 120, 20);
    Header->SetCaption("Full Test Report");
    auto* DateLabel = Title->AddPrintable<TRpLabel>();
    DateLabel->SetBounds(8, 60, 60, 20);
    DateLabel->SetCaption("Date:");
    auto* When = Title->AddPrintable<TRpSysData>();
    When->SetData(rpsDateTime);
    When->SetBounds(80, 60, 200, 20);

    // A memo that does not size itself but stretches, so 90 lines run on past the first page.
    auto* Text = Detail->AddPrintable<TRpMemo>();
    Text->SetName("Text");
    Text->Font()->SetName("Courier New");
    Text->Font()->SetHeight(-13);
    Text->SetAutoSize(false);
    Text->SetAutoStretch(true);
    Text->SetBounds(0, 0, 720, 40);
    Text->Lines()->Clear();
    // Each line carries a distinct four-digit number, so the test can find them one by one in
    // order.
    for (int I = 1; I <= Lines; ++I)
        Text->Lines()->Add("Incident " + std::to_string(1000 + I) + "   Flow 12.5 L/min   Volume 0.45 L");

    auto* Page = Footer->AddPrintable<TRpSysData>();
    // The footer shows "Page " followed by the page number.
    Page->SetText("Page ");
    Page->SetData(rpsPageNumber);
    Page->SetBounds(300, 4, 100, 20);
}

}  // namespace

TEST_F(MemoReport, TheProgramsPrintoutOnPaperAndOnScreen)
{
    // The fixture provides only the PDF rig and the artifact paths; the report built here is its
    // own.
    TRpReport Report(nullptr);
    BuildPrintout(Report, 90);
    int Records = 0;
    // One record, as in the fixture: true on the first call, false afterwards.
    Report.OnNeedData = [&Records](TObject*, bool& More) { More = ++Records <= 1; };
    Report.Print();
    ASSERT_EQ(PdfInfo(Pdf).Pages, 2);
    const std::string Text = PdfText(Pdf);
    std::filesystem::copy_file(Pdf, Artifact("report-printout.pdf"),
                               std::filesystem::copy_options::overwrite_existing);
    // The search for the lines starts at the header, so every incident must come after it.
    size_t At = Text.find("Full Test Report");
    EXPECT_NE(At, std::string::npos);
    EXPECT_NE(Text.find("Date:"), std::string::npos);
    for (int I = 1; I <= 90; ++I) {
        // Each search starts where the previous one matched, so the 90 lines must appear in order,
        // across the page break as well.
        const size_t Next = Text.find("Incident " + std::to_string(1000 + I), At);
        ASSERT_NE(Next, std::string::npos) << I;
        At = Next;
    }
    const size_t Page1 = Text.find("Page 1"), Page2 = Text.find("Page 2");
    ASSERT_NE(Page1, std::string::npos);
    ASSERT_NE(Page2, std::string::npos);
    EXPECT_LT(Page1, Page2);

    // Records is reset so the recorded run gets its record.
    Records = 0;
    Report.Prepare();
    TRpPrinter* P = Report.RunPrinter();
    ASSERT_EQ(P->PageCount(), 2);
    std::unique_ptr<TMetafile> M = P->Page(1);
    // Page 1 is drawn to a bitmap and kept as an artifact; the checks read the recorded text
    // itself.
    TBitmap B(M->Width(), M->Height());
    B.Canvas()->StretchDraw(Rect(0, 0, M->Width(), M->Height()), M.get());
    B.SaveToFile(Artifact("report-printout-page1.png"));
    EXPECT_TRUE(M->ContainsText("Full Test Report"));
    EXPECT_TRUE(M->ContainsText("Page 1"));
}

// ---------------------------------------------------------------- designer

TEST_F(LabelWrap, DesignerPaintsBackgroundTextCornersAndShapes)
{
    L->SetColor(clYellow);
    L->SetCaption("WWW WWW");
    L->SetHeight(40);
    // Paints the label in designer form onto its own canvas.
    L->PaintControl();
    TCanvas* C = L->Canvas();
    ASSERT_NE(C, nullptr);
    // The top-left pixel is the black corner mark, not the yellow background.
    EXPECT_EQ(C->Pixels(0, 0), clBlack) << "corner mark";
    // Near the bottom-right corner, inside any mark, the background shows.
    EXPECT_EQ(C->Pixels(L->Width() - 2, L->Height() - 3), clYellow);
    int Ink = 0;
    // Counts pixels that are not yellow over the first text line's height, four pixels in from
    // each side.
    for (int Y = 0; Y < R.TextHeight(L->Font(), "W"); ++Y)
        for (int X = 4; X < L->Width() - 4; ++X)
            Ink += C->Pixels(X, Y) != clYellow;
    EXPECT_GT(Ink, 20) << "the first line is drawn";

    auto* S = R.Bands()->GetBand(4)->AddPrintable<TRpShape>();
    S->SetShape(rpsHorLine);
    S->Pen()->SetColor(clRed);
    // A red horizontal line through the middle, with nothing red 5 pixels above it.
    S->PaintControl();
    EXPECT_EQ(S->Canvas()->Pixels(S->Width() / 2, S->Height() / 2), clRed);
    EXPECT_NE(S->Canvas()->Pixels(S->Width() / 2, S->Height() / 2 - 5), clRed);

    auto* I = R.Bands()->GetBand(4)->AddPrintable<TRpImage>();
    I->Picture()->Bitmap()->SetSize(20, 10);
    I->Picture()->Bitmap()->Canvas()->Brush()->SetColor(clRed);
    I->Picture()->Bitmap()->Canvas()->FillRect(Rect(0, 0, 20, 10));
    // Centred at its natural 20 × 10 size, the picture spans CX - 10 to CX + 10, so CX - 12 lies
    // outside it.
    I->SetCenter(true);
    I->PaintControl();
    const int CX = I->Width() / 2, CY = I->Height() / 2;
    EXPECT_EQ(I->Canvas()->Pixels(CX, CY), clRed);
    EXPECT_NE(I->Canvas()->Pixels(CX - 12, CY), clRed) << "natural size, centred";
}

// ------------------------------------------------------------ right to left

using RightToLeft = PdfPrinting;

TEST_F(RightToLeft, HebrewTextReadsRightToLeftAndItsAlignmentMirrors)
{
    // Shalom and a Latin word: read right to left the Latin word stands left
    // of the Hebrew one, read left to right right of it; the Hebrew letters
    // run from the right either way.
    const std::string Shin = "\u05e9", FinalMem = "\u05dd";
    // Built from two named letters and two others between them; only Shin and FinalMem are located
    // on the page.
    const std::string Shalom = Shin + "\u05dc\u05d5" + FinalMem;
    const struct {
        TBiDiMode Mode;
        TAlignment Alignment;
        const char* Latin;
        bool LatinFirst;        // the Latin word left of the Hebrew one
        bool AgainstTheRight;   // the line ends at the label's right edge
    } Cases[] = {
        {bdLeftToRight, taLeftJustify, "alpha", false, false},
        {bdRightToLeft, taLeftJustify, "bravo", true, true},   // mirrored: drawn right
        {bdRightToLeft, taRightJustify, "charlie", true, false},   // mirrored: drawn left
        {bdRightToLeftNoAlign, taLeftJustify, "delta", true, false},
        {bdRightToLeftReadingOnly, taRightJustify, "echo", true, true},
    };
    // Each case gets its own label in one title band, 15 mm apart, each 100 mm wide from the
    // band's left edge.
    auto R = NewA4ReportInMillimetres(10);
    R->Bands()->SetHasTitle(true);
    R->SetShowProgress(false);
    TRpCustomBand* Title = R->Bands()->GetBand(1);
    Title->Size()->SetHeight(100);
    int Row = 0;
    for (const auto& C : Cases) {
        auto* L = Title->AddPrintable<TRpLabel>();
        L->Font()->SetName("Arial");
        L->Font()->SetSize(12);
        L->SetAutoSize(false);
        L->Size()->SetLeft(0);
        L->Size()->SetTop(15 * Row++);
        L->Size()->SetWidth(100);
        L->SetAlignment(C.Alignment);
        L->SetBiDiMode(C.Mode);
        // Setting a mode of its own turns ParentBiDiMode off.
        EXPECT_FALSE(L->ParentBiDiMode());
        L->SetCaption(Shalom + " " + C.Latin);
    }
    R->Print();
    const std::vector<TPdfWord> Words = PdfWords(Pdf, 1);
    // PDF coordinates are points: 72 per inch, 25.4 mm per inch.
    const double MmToPt = 72 / 25.4;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Latin);
        const auto Latin = std::find_if(Words.begin(), Words.end(), [&](const TPdfWord& W) { return W.Text == C.Latin; });
        ASSERT_NE(Latin, Words.end());
        // The Hebrew letters on the Latin word's line (the PDF's text layer
        // may hold them as words of their own).
        double HebrewLeft = 1e9, HebrewRight = -1e9, ShinLeft = 0, FinalMemLeft = 0;
        for (const TPdfWord& W : Words) {
            // Only words on the Latin word's line, within 2 points, whose first byte is 0x80 or
            // more (a multibyte UTF-8 character), are taken as Hebrew.
            if (std::abs(W.Top - Latin->Top) > 2 || W.Text.empty() || static_cast<unsigned char>(W.Text[0]) < 0x80)
                continue;
            HebrewLeft = std::min(HebrewLeft, W.Left);
            HebrewRight = std::max(HebrewRight, W.Right);
            if (W.Text.rfind(Shin, 0) == 0)
                ShinLeft = W.Left;
            if (W.Text.find(FinalMem) != std::string::npos)
                FinalMemLeft = W.Left;
        }
        ASSERT_LT(HebrewLeft, HebrewRight) << "Hebrew on the line";
        // Shin is the first letter of the word; for it to lie right of FinalMem, the letters must
        // run from the right.
        EXPECT_GT(ShinLeft, FinalMemLeft) << "the first letter on the right";
        EXPECT_EQ(Latin->Right < HebrewLeft, C.LatinFirst);
        const double LineLeft = std::min(Latin->Left, HebrewLeft);
        const double LineRight = std::max(Latin->Right, HebrewRight);
        // The label spans 10 to 110 mm on the page, the margin plus its 100 mm width, so the line
        // must meet one edge within 2 points.
        if (C.AgainstTheRight)
            EXPECT_NEAR(LineRight, 110 * MmToPt, 2);
        else
            EXPECT_NEAR(LineLeft, 10 * MmToPt, 2);
    }
}

// ------------------------------------------------------- printed on paper

using PrintedLabels = PdfPrinting;

// Left, centred and right-aligned labels, opaque and transparent, each in a
// colour of its own, on two pages, and a page footer in the first label's
// colour (the last text of page 1, and the first of page 2 is in its
// colour): on paper each text stands against the edge of its box that its
// alignment names, and is drawn in its colour alone.
TEST_F(PrintedLabels, TextStandsAtItsAlignedEdgeInItsOwnColour)
{
    // A green made of RGB parts, so Near can compare it by channel.
    const TColor Green = RGB(0, 128, 0);
    struct TCase {
        TAlignment Alignment;
        long double Left;   // mm, in the band; 60 mm wide
        TColor Colour;
        bool Transparent;
        std::string Word;
    };
    const TCase Cases[] = {
        {taLeftJustify, 0, clRed, false, "Left"},
        {taCenter, 60, Green, true, "Centre"},
        {taRightJustify, 120, clBlue, false, "Right"},
    };
    // The footer's alignment, left edge and colour are those of the first case.
    const TCase Footer{taLeftJustify, 0, clRed, true, "Foot"};

    auto R = NewA4ReportInMillimetres(10);
    R->SetShowProgress(false);
    R->Bands()->SetHasDetail(true);
    R->Bands()->SetHasPageFooter(true);
    // A 150 mm band twice would need 300 mm, more than A4's 277 mm inside the margins, so each
    // record starts a new page.
    R->Bands()->GetBand(4)->Size()->SetHeight(150);   // one record a page
    R->Bands()->GetBand(6)->Size()->SetHeight(10);
    // Applies one case to a label; the footer gets top 0 in its band, and the other labels get 20
    // mm.
    auto Place = [](TRpCustomLabel* L, const TCase& C) {
        L->Font()->SetName("Arial");
        L->Font()->SetSize(14);
        L->Font()->SetColor(C.Colour);
        L->SetAutoSize(false);
        L->SetTransparent(C.Transparent);
        L->SetAlignment(C.Alignment);
        L->Size()->SetUnits(TRpUnit::MM);
        L->Size()->SetLeft(C.Left);
        L->Size()->SetTop(C.Word == "Foot" ? 0 : 20);
        L->Size()->SetWidth(60);
        L->Size()->SetHeight(10);
    };
    std::vector<TRpLabel*> Labels;
    for (const TCase& C : Cases) {
        Labels.push_back(R->Bands()->GetBand(4)->AddPrintable<TRpLabel>());
        Place(Labels.back(), C);
    }
    auto* Foot = R->Bands()->GetBand(6)->AddPrintable<TRpSysData>();
    Place(Foot, Footer);
    Foot->SetText("Foot");
    // Prints "Foot" followed by the page number, so the words become Foot1 and Foot2.
    Foot->SetData(rpsPageNumber);
    int Served = 0;
    // Two records: before each one is printed its captions are set, such as Left1 or Right2; the
    // third call returns false and sets nothing.
    R->OnNeedData = [&](TObject*, bool& More) {
        More = ++Served <= 2;
        if (More)
            for (size_t I = 0; I < Labels.size(); ++I)
                Labels[I]->SetCaption(Cases[I].Word + std::to_string(Served));
    };
    R->Print();
    ASSERT_EQ(PdfInfo(Pdf).Pages, 2);

    // PtToPx converts points to pixels at the 150 dpi used to render the pages below.
    const double MmToPt = 72 / 25.4, PtToPx = 150 / 72.0;
    // Other inks: black and each case's colour; a pixel near any ink other than the label's own
    // counts against it.
    const TColor Inks[] = {clBlack, clRed, Green, clBlue};
    // Close when every channel is within 59, which allows for antialiased edges.
    auto Near = [](TColor A, TColor B) {
        return std::abs(GetRValue(A) - GetRValue(B)) < 60 && std::abs(GetGValue(A) - GetGValue(B)) < 60 &&
               std::abs(GetBValue(A) - GetBValue(B)) < 60;
    };
    for (int Page = 1; Page <= 2; ++Page) {
        const std::vector<TPdfWord> Words = PdfWords(Pdf, Page);
        const std::string Png = Dir / ("page" + std::to_string(Page) + ".png");
        // -f and -l pick the one page to render.
        RunTool("pdftoppm -r 150 -f " + std::to_string(Page) + " -l " + std::to_string(Page) + " -png -singlefile '" +
                Pdf + "' '" + Png.substr(0, Png.size() - 4) + "'");
        TBitmap Paper;
        Paper.LoadFromFile(Png);
        ASSERT_GT(Paper.Width(), 1000);
        std::vector<TCase> Expected(std::begin(Cases), std::end(Cases));
        Expected.push_back(Footer);
        for (const TCase& C : Expected) {
            const std::string Word = C.Word + std::to_string(Page);
            SCOPED_TRACE(Word);
            const auto W = std::find_if(Words.begin(), Words.end(), [&](const TPdfWord& V) { return V.Text == Word; });
            ASSERT_NE(W, Words.end());
            // The page's margin and the label's place in its band.
            const double BoxLeft = static_cast<double>(10 + C.Left) * MmToPt, BoxRight = BoxLeft + 60 * MmToPt;
            if (C.Alignment == taLeftJustify)
                EXPECT_NEAR(W->Left, BoxLeft, 1);
            else if (C.Alignment == taRightJustify)
                EXPECT_NEAR(W->Right, BoxRight, 1);
            else
                EXPECT_NEAR((W->Left + W->Right) / 2, (BoxLeft + BoxRight) / 2, 1);
            // The detail labels sit at 30 mm (10 margin + 20); the footer at 277 mm, which is 297
            // minus the 10 mm margin and its 10 mm band.
            EXPECT_NEAR(W->Top, (C.Word == "Foot" ? 277 : 30) * MmToPt, 3);

            // The ink within the word's box: some of it in the label's
            // colour, none in another one.
            int Own = 0, Other = 0;
            // The scan starts one pixel above the word's top and covers 7 mm down, one pixel wider
            // than the word on each side.
            const int Top = static_cast<int>(W->Top * PtToPx) - 1;
            for (int Y = Top; Y < Top + static_cast<int>(7 * MmToPt * PtToPx); ++Y)
                for (int X = static_cast<int>(W->Left * PtToPx) - 1; X <= static_cast<int>(W->Right * PtToPx) + 1; ++X) {
                    const TColor Pixel = Paper.Canvas()->Pixels(X, Y);
                    if (Near(Pixel, C.Colour))
                        ++Own;
                    else
                        for (TColor Ink : Inks)
                            Other += Ink != C.Colour && Near(Pixel, Ink);
                }
            EXPECT_GT(Own, 10);
            // Some ink in the label's own colour, and none close to any other ink.
            EXPECT_EQ(Other, 0);
        }
    }
}
