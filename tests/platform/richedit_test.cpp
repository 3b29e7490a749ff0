// The rich-edit control: its lines, the formats it keeps, and the format
// range that lays its text out on a canvas a rectangle at a time.
#include "platform/application/Application.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Printers.h"
#include "platform/richtext/RichEdit.h"
#include "tests/support/PdfTools.h"
#include "tests/support/Artifacts.h"
#include "tests/support/PinnedFonts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A canvas that keeps every text and fill it is given, with the font and
// brush in force, at a chosen resolution.
class TRecordingCanvas : public TCanvas {
public:
    explicit TRecordingCanvas(int Dpi) : FDpi(Dpi) {}
    struct TText {
        std::string Text;
        TPoint At;
        int Width = 0;
        std::string FontName;
        int FontHeight = 0;
        TFontStyles Style;
        TColor Color = clNone;
        unsigned Align = 0;
    };
    struct TFill {
        TRect R;
        TColor Color = clNone;
    };
    std::vector<TText> Texts;
    std::vector<TFill> Fills;

    void Perform(const TCanvasOp& Op) override
    {
        if (Op.Kind == TCanvasOp::opTextOut)
            Texts.push_back({Op.Text, Op.Pts.at(0), TextWidth(Op.Text), Font()->Name(), Font()->Height(),
                             Font()->Style(), Font()->Color(), TextAlign()});
        else if (Op.Kind == TCanvasOp::opFillRect)
            Fills.push_back({Op.R, Brush()->Color()});
    }
    int PixelsPerInchX() const override { return FDpi; }
    int PixelsPerInchY() const override { return FDpi; }

    const TText* Find(const std::string& Text) const
    {
        for (const TText& T : Texts)
            if (T.Text == Text)
                return &T;
        return nullptr;
    }

private:
    int FDpi;
};

// RTF of Count paragraphs "Paragraph 01", "Paragraph 02", ... in 10-point Arial.
std::string Numbered(int Count)
{
    std::string S = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (int I = 1; I <= Count; ++I) {
        char Line[32];
        std::snprintf(Line, sizeof Line, "Paragraph %02d", I);
        S += Line;
        S += I < Count ? "\\par " : "}";
    }
    return S;
}

std::vector<std::string> Words(const std::string& Text)
{
    std::istringstream In(Text);
    std::vector<std::string> W;
    for (std::string S; In >> S;)
        W.push_back(S);
    return W;
}

TFormatRange Range(TCanvas* Canvas, const TRect& Twips, int CharMin)
{
    TFormatRange R;
    R.Canvas = Canvas;
    R.Rect = Twips;
    R.PageRect = Rect(0, 0, 11906, 16838);
    R.CharMin = CharMin;
    return R;
}

// What the edit draws into a metafile recorded at 96 dpi.
struct TDrawn {
    int Next = 0;
    std::vector<TMetafile::TTextItem> Items;
    int Records = 0;
};

TDrawn DrawInMetafile(TCustomRichEdit& E, const TRect& Twips, int CharMin, bool Render = true)
{
    TMetafile M;
    TDrawn D;
    {
        TMetafileCanvas C(&M, nullptr);
        D.Next = E.FormatRange(Range(&C, Twips, CharMin), Render);
    }
    D.Items = M.TextItems();
    D.Records = M.RecordCount();
    return D;
}

}  // namespace

// ------------------------------------------------------------------ lines and formats

TEST(RichEdit, LinesReadRtfOrPlainText)
{
    EnsureApplication();
    TRichEdit E(nullptr);
    E.Lines()->SetText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello \\b bold\\b0  world\\par second\\line third}");
    ASSERT_EQ(E.Lines()->Count(), 2);
    EXPECT_EQ(E.Lines()->Strings(0), "Hello bold world");
    EXPECT_EQ(E.Lines()->Strings(1), "second\vthird");
    EXPECT_EQ(E.GetTextLen(), 16 + 1 + 12);
    EXPECT_EQ(E.Text(), "Hello bold world\nsecond\vthird");

    // The control's own text reads RTF too; PlainText keeps it literal.
    E.SetText("{\\rtf1 a\\par b}");
    EXPECT_EQ(E.Lines()->Count(), 2);
    E.SetPlainText(true);
    E.Lines()->SetText("{\\rtf1 a\\par b}");
    ASSERT_EQ(E.Lines()->Count(), 1);
    EXPECT_EQ(E.Lines()->Strings(0), "{\\rtf1 a\\par b}");
    E.SetPlainText(false);

    // Plain lines; a text ending with a break has no empty last line.
    E.Lines()->SetText("one\r\ntwo\n");
    EXPECT_EQ(E.Lines()->Count(), 2);
    EXPECT_EQ(E.GetTextLen(), 7);
    E.Clear();
    EXPECT_EQ(E.Lines()->Count(), 0);
    EXPECT_EQ(E.GetTextLen(), 0);
    E.Lines()->Add("a");
    E.Lines()->Add("b");
    E.Lines()->Insert(1, "between");
    EXPECT_EQ(E.Text(), "a\nbetween\nb");
    E.Lines()->Delete(0);
    E.Lines()->Put(1, "last");
    EXPECT_EQ(E.Text(), "between\nlast");
    EXPECT_EQ(E.GetTextLen(), 12);

    // An empty last paragraph of an RTF text stays a line.
    E.Lines()->SetText("{\\rtf1 a\\par\\par}");
    EXPECT_EQ(E.Lines()->Count(), 2);
    EXPECT_EQ(E.GetTextLen(), 2);

    // Assigned string lists are read as one text, RTF included; so is a file.
    TStringList L;
    L.Add("{\\rtf1 {\\b x}\\par");
    L.Add("y}");
    E.SetLines(&L);
    ASSERT_EQ(E.Lines()->Count(), 2);
    EXPECT_EQ(E.Document().Paragraphs[0].Runs.at(0).Format.Style, TFontStyles{fsBold});
    const std::string File = Artifact("richedit_lines.rtf");
    L.Clear();
    L.Add("{\\rtf1 f\\par g\\par h}");
    L.SaveToFile(File);
    E.Lines()->LoadFromFile(File);
    EXPECT_EQ(E.Lines()->Count(), 3);
    std::remove(File.c_str());
}

TEST(RichEdit, LinesFromAnotherRichEditKeepTheirFormatting)
{
    EnsureApplication();
    TRichEdit A(nullptr), B(nullptr);
    A.Lines()->SetText(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red200\\green0\\blue0;}"
        "\\qc\\sb120\\f1\\fs28 centred {\\b\\cf1 red}\\par\\pard\\li720\\highlight1 marked\\par\\par}");
    B.Lines()->Assign(A.Lines());
    EXPECT_EQ(B.Document(), A.Document());
    EXPECT_EQ(B.GetTextLen(), A.GetTextLen());
    const TRichDocument Copy = B.Document();
    const TRichParagraph& P = Copy.Paragraphs.at(0);
    EXPECT_EQ(P.Format.Alignment, raCenter);
    EXPECT_EQ(P.Format.SpaceBefore, 120);
    ASSERT_EQ(P.Runs.size(), 2u);
    EXPECT_EQ(P.Runs[1].Format.Color, RGB(200, 0, 0));
    EXPECT_EQ(P.Runs[1].Format.FontName, "Courier New");
    EXPECT_EQ(P.Runs[1].Format.HalfPoints, 28);
    EXPECT_EQ(Copy.Paragraphs.at(1).Runs.at(0).Format.BackColor, RGB(200, 0, 0));

    // A plain line inserted before a formatted paragraph leaves its format alone.
    B.Lines()->Insert(0, "plain");
    const TRichDocument D = B.Document();
    EXPECT_EQ(D.Paragraphs.at(0).Format.Alignment, raLeft);
    EXPECT_EQ(D.Paragraphs.at(0).Runs.at(0).Format.Style, TFontStyles{});
    EXPECT_EQ(D.Paragraphs.at(1), A.Document().Paragraphs.at(0));
}

TEST(RichEdit, WhatTheTextLeavesOpenFollowsTheControl)
{
    EnsureApplication();
    TRichEdit E(nullptr);
    E.Font()->SetName("Courier New");
    E.Font()->SetSize(14);
    E.Font()->SetColor(clNavy);
    E.Lines()->SetText("plain");
    TRichCharFormat F = E.Document().Paragraphs.at(0).Runs.at(0).Format;
    EXPECT_EQ(F.FontName, "Courier New");
    EXPECT_EQ(F.HalfPoints, 28);
    EXPECT_EQ(F.Color, clNavy);
    EXPECT_EQ(E.Document().Paragraphs.at(0).Format.Alignment, raLeft);

    // Later changes reach plain text at once.
    E.SetAlignment(taCenter);
    E.Font()->SetName("Arial");
    E.Font()->SetStyle({fsItalic});
    F = E.Document().Paragraphs.at(0).Runs.at(0).Format;
    EXPECT_EQ(F.FontName, "Arial");
    EXPECT_EQ(F.Style, TFontStyles{fsItalic});
    EXPECT_EQ(E.Document().Paragraphs.at(0).Format.Alignment, raCenter);

    // RTF keeps what it says and takes the rest from the control.
    E.Lines()->SetText("{\\rtf1{\\fonttbl{\\f0 Times New Roman;}}\\ql {\\f0 named} \\fs40 sized}");
    const TRichDocument D = E.Document();
    ASSERT_EQ(D.Paragraphs.at(0).Runs.size(), 3u);
    EXPECT_EQ(D.Paragraphs[0].Format.Alignment, raLeft);
    EXPECT_EQ(D.Paragraphs[0].Runs[0].Format.FontName, "Times New Roman");
    EXPECT_EQ(D.Paragraphs[0].Runs[0].Format.HalfPoints, 28);
    EXPECT_EQ(D.Paragraphs[0].Runs[0].Format.Style, TFontStyles{});   // RTF says not italic
    EXPECT_EQ(D.Paragraphs[0].Runs[2].Format.FontName, "Arial");
    EXPECT_EQ(D.Paragraphs[0].Runs[2].Format.HalfPoints, 40);
}

TEST(RichEdit, ChangeFiresForEveryNewText)
{
    EnsureApplication();
    TRichEdit E(nullptr);
    int Changes = 0;
    E.OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &E);
        ++Changes;
    };
    E.Lines()->SetText("{\\rtf1 a\\par b}");
    EXPECT_GE(Changes, 1);
    const int Before = Changes;
    E.Lines()->Add("c");
    EXPECT_GT(Changes, Before);
}

// ------------------------------------------------------------------ format range

TEST(RichEdit, FormatRangeContinuesWhereTheRectangleIsFull)
{
    EnsureApplication();
    TRichEdit E(nullptr);
    E.Lines()->SetText(Numbered(40));
    const int Length = E.GetTextLen();
    ASSERT_EQ(Length, 40 * 12 + 39);

    // Two inches hold part of it; the rest goes into a taller rectangle.
    const TRect First = Rect(1440, 1440, 1440 * 6, 1440 * 3);
    const TDrawn A = DrawInMetafile(E, First, 0);
    ASSERT_GT(A.Next, 0);
    ASSERT_LT(A.Next, Length);
    EXPECT_EQ(A.Next % 13, 0) << "continues at a paragraph's start";
    for (const auto& I : A.Items)
        EXPECT_LE(I.Bounds.Bottom, 3 * 96) << I.Text;
    const TDrawn B = DrawInMetafile(E, Rect(1440, 0, 1440 * 6, 1440 * 11), A.Next);
    EXPECT_EQ(B.Next, Length + 1);

    std::vector<std::string> Seen;
    for (const TDrawn* D : {&A, &B})
        for (const auto& I : D->Items)
            Seen.push_back(I.Text);
    std::vector<std::string> Expected;
    for (int I = 1; I <= 40; ++I) {
        char Line[32];
        std::snprintf(Line, sizeof Line, "Paragraph %02d", I);
        Expected.push_back(Line);
    }
    EXPECT_EQ(Seen, Expected);
    EXPECT_EQ(static_cast<int>(A.Items.size()), A.Next / 13);

    // Measuring places the same text and draws nothing.
    const TDrawn M = DrawInMetafile(E, First, 0, false);
    EXPECT_EQ(M.Next, A.Next);
    EXPECT_EQ(M.Records, 0);
    TFormatRange NoCanvas = Range(nullptr, First, 0);
    EXPECT_EQ(E.FormatRange(NoCanvas, true), A.Next);   // 96 dpi, nothing to draw on

    // A range that ends early returns its end once placed.
    TFormatRange Part = Range(nullptr, Rect(0, 0, 1440 * 6, 1440 * 20), 13);
    Part.CharMax = 39;
    EXPECT_EQ(E.FormatRange(Part, false), 39);
}

TEST(RichEdit, FormatRangeBreaksALongParagraphAtALine)
{
    EnsureApplication();
    TRichEdit E(nullptr);
    std::string Text;
    for (int I = 1; I <= 80; ++I)
        Text += "word" + std::to_string(I) + (I < 80 ? " " : "");
    E.Lines()->SetText("{\\rtf1\\qj " + Text + "}");
    TRecordingCanvas C(600);
    const TRect Narrow = Rect(0, 0, 1440 * 2, 1440 / 2);   // a few lines
    const int Next = E.FormatRange(Range(&C, Narrow, 0), true);
    ASSERT_GT(Next, 0);
    ASSERT_LT(Next, E.GetTextLen());
    EXPECT_EQ(Text[static_cast<size_t>(Next) - 1], ' ') << "breaks between words";
    // Justified lines end at the right edge; every word is drawn once.
    int RightMost = 0;
    for (const auto& T : C.Texts)
        RightMost = std::max(RightMost, T.At.X + T.Width);
    EXPECT_NEAR(RightMost, 2 * 600, 3);
    TRecordingCanvas Rest(600);
    EXPECT_EQ(E.FormatRange(Range(&Rest, Rect(0, 0, 1440 * 2, 1440 * 20), Next), true), E.GetTextLen() + 1);
    std::string Drawn;
    for (const TRecordingCanvas* R : {&C, &Rest})
        for (const auto& T : R->Texts)
            Drawn += T.Text + " ";
    EXPECT_EQ(Words(Drawn), Words(Text));
    // The continued part starts a line at the rectangle's left edge.
    EXPECT_EQ(Rest.Texts.at(0).At.X, 0);
}

TEST(RichEdit, FormatRangePlacesByAlignmentIndentsAndSpacing)
{
    EnsureApplication();
    TRichEdit E(nullptr);
    E.Lines()->SetText("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
                       "\\ql left\\par\\qc centre\\par\\qr right\\par"
                       "\\pard\\li1440 indented\\par\\pard\\li1440\\fi-720 \\bullet\\tab item\\par"
                       "\\pard\\li500\\fi-300 \\bullet\\tab near\\par\\pard\\li1000\\fi-800 \\bullet\\tab far\\par"
                       "\\pard\\sb720\\sa360 spaced\\par"
                       "\\pard after\\par a\\tab b}");
    // At 1440 dpi a pixel is a twip.
    TRecordingCanvas C(1440);
    const TRect R = Rect(1000, 2000, 1000 + 1440 * 4, 2000 + 1440 * 10);
    EXPECT_EQ(E.FormatRange(Range(&C, R, 0), true), E.GetTextLen() + 1);
    const auto* Left = C.Find("left");
    const auto* Centre = C.Find("centre");
    const auto* Right = C.Find("right");
    ASSERT_TRUE(Left && Centre && Right);
    EXPECT_EQ(Left->At.X, R.Left);
    EXPECT_NEAR(Centre->At.X + Centre->Width / 2.0, (R.Left + R.Right) / 2.0, 30);
    EXPECT_NEAR(Right->At.X + Right->Width, R.Right, 30);
    EXPECT_EQ(C.Find("indented")->At.X, R.Left + 1440);
    EXPECT_EQ(C.Find("\xE2\x80\xA2")->At.X, R.Left + 720);
    EXPECT_EQ(C.Find("item")->At.X, R.Left + 1440) << "a hanging indent's tab goes to the indent";
    EXPECT_EQ(C.Find("near")->At.X, R.Left + 500) << "to an indent between two stops";
    EXPECT_EQ(C.Find("far")->At.X, R.Left + 1000) << "past the stops before the indent";
    // 12 points at 1440 dpi; lines a font's height apart.
    EXPECT_EQ(Left->FontHeight, -240);
    EXPECT_EQ(Left->Align, TA_BASELINE | TA_LEFT);
    const int Line = Centre->At.Y - Left->At.Y;
    EXPECT_GT(Line, 240);
    EXPECT_LT(Line, 340);
    EXPECT_NEAR(Left->At.Y - R.Top, Line * 0.8, Line * 0.2);   // the first baseline
    EXPECT_NEAR(C.Find("spaced")->At.Y - C.Find("far")->At.Y, Line + 720, 1);
    EXPECT_NEAR(C.Find("after")->At.Y - C.Find("spaced")->At.Y, Line + 360, 1);
    // A tab stop every half inch.
    ASSERT_TRUE(C.Find("b"));
    EXPECT_EQ(C.Find("b")->At.X, R.Left + 720);
    EXPECT_EQ(C.Find("b")->At.Y, C.Find("a")->At.Y);
}

// Tab stops lie every half inch from the rectangle's left edge on every line
// of a paragraph, as a word processor places them: an indent off that grid
// moves no stop, neither on the paragraph's first line nor on its later
// ones, and the pages that continue the paragraph have the same stops.
TEST(RichEdit, FormatRangeKeepsTabStopsOnEveryLineOfEveryPage)
{
    EnsureApplication();
    for (const char* Indents : {"\\fi360", "\\li1000\\fi360", "\\li1000\\fi-300"}) {
        SCOPED_TRACE(Indents);
        // Rows of tab-separated cells, one paragraph over three pages.
        std::string S = std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard") + Indents + "\\f0\\fs20 ";
        for (int I = 0; I < 150; ++I)
            S += "Row " + std::to_string(I) + "\\tab " + std::to_string(I * 37 % 1000) + ".5\\tab L/min\\tab ok" +
                 (I + 1 < 150 ? "\\line " : "}");
        TRichEdit E(nullptr);
        E.Lines()->SetText(S);
        // At 1440 dpi a pixel is a twip.
        const TRect Page = Rect(1000, 500, 1000 + 1440 * 6, 500 + 1440 * 8);
        int Pages = 0;
        int Rows = 0;
        std::vector<std::string> Misplaced;
        for (int Next = 0; Next <= E.GetTextLen() && Pages < 10; ++Pages) {
            TRecordingCanvas C(1440);
            Next = E.FormatRange(Range(&C, Page, Next), true);
            for (size_t I = 0; I < C.Texts.size(); ++I) {
                const auto& T = C.Texts[I];
                if (T.Text.rfind("Row ", 0) == 0) {   // a line's first cell
                    ++Rows;
                    continue;
                }
                // A cell after a tab: at the first stop past the cell before.
                ASSERT_GT(I, 0u) << T.Text;
                const auto& Before = C.Texts[I - 1];
                const int End = Before.At.X + Before.Width;
                if ((T.At.X - Page.Left) % 720 != 0 || T.At.X < End - 5 || T.At.X > End + 720)
                    Misplaced.push_back("page " + std::to_string(Pages + 1) + ": [" + T.Text + "] at " +
                                        std::to_string(T.At.X - Page.Left) + " after [" + Before.Text +
                                        "] to " + std::to_string(End - Page.Left));
            }
        }
        EXPECT_EQ(Pages, 3);
        EXPECT_EQ(Rows, 150);
        EXPECT_TRUE(Misplaced.empty()) << Misplaced.size() << " cells off their stops, the first "
                                       << Misplaced.front() << ", the last " << Misplaced.back();
    }
}

TEST(RichEdit, FormatRangeDrawsEachRunInItsFontAndColours)
{
    EnsureApplication();
    TRichEdit E(nullptr);
    E.Lines()->SetText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                       "{\\colortbl;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}"
                       "\\f0\\fs24 Hello \\b bold\\b0  world\\par {\\f1\\fs36\\i\\cf1 big}{\\ul\\highlight2 marked}}");
    TRecordingCanvas C(600);
    C.Font()->SetName("Times New Roman");
    C.Font()->SetColor(clGreen);
    C.Brush()->SetColor(clAqua);
    C.SetTextAlign(TA_RIGHT);
    C.SetPenPos({7, 8});
    E.FormatRange(Range(&C, Rect(0, 0, 1440 * 5, 1440 * 5), 0), true);

    ASSERT_TRUE(C.Find("Hello ") && C.Find("bold") && C.Find(" world"));
    EXPECT_EQ(C.Find("Hello ")->Style, TFontStyles{});
    EXPECT_EQ(C.Find("bold")->Style, TFontStyles{fsBold});
    EXPECT_EQ(C.Find(" world")->Style, TFontStyles{});
    EXPECT_EQ(C.Find("bold")->FontName, "Arial");
    EXPECT_EQ(C.Find("bold")->FontHeight, -100);   // 12 points at 600 dpi
    EXPECT_NEAR(C.Find("bold")->At.X, C.Find("Hello ")->At.X + C.Find("Hello ")->Width, 1);
    const auto* Big = C.Find("big");
    ASSERT_TRUE(Big);
    EXPECT_EQ(Big->FontName, "Courier New");
    EXPECT_EQ(Big->FontHeight, -150);
    EXPECT_EQ(Big->Style, TFontStyles{fsItalic});
    EXPECT_EQ(Big->Color, clRed);
    EXPECT_EQ(C.Find("marked")->Style, TFontStyles{fsUnderline});
    EXPECT_EQ(C.Find("marked")->At.Y, Big->At.Y) << "one baseline per line";
    // The highlight is filled behind its run only.
    ASSERT_EQ(C.Fills.size(), 1u);
    EXPECT_EQ(C.Fills[0].Color, clYellow);
    EXPECT_EQ(C.Fills[0].R.Left, C.Find("marked")->At.X);
    EXPECT_LE(C.Fills[0].R.Top, Big->At.Y - 100);
    EXPECT_GT(C.Fills[0].R.Bottom, Big->At.Y);

    // The canvas is as it was.
    EXPECT_EQ(C.Font()->Name(), "Times New Roman");
    EXPECT_EQ(C.Font()->Color(), clGreen);
    EXPECT_EQ(C.Brush()->Color(), clAqua);
    EXPECT_EQ(C.TextAlign(), static_cast<unsigned>(TA_RIGHT));
    EXPECT_EQ(C.PenPos(), (TPoint{7, 8}));
}

TEST(RichEdit, FormatRangeEdges)
{
    EnsureApplication();
    TRichEdit E(nullptr);
    TRecordingCanvas C(300);
    const TRect Page = Rect(0, 0, 1440 * 4, 1440 * 4);
    // Nothing to place: done at once.
    EXPECT_EQ(E.FormatRange(Range(&C, Page, 0), true), 1);
    E.Lines()->SetText("{\\rtf1 first\\par\\par third}");
    const int Length = E.GetTextLen();   // 5 + 1 + 0 + 1 + 5
    ASSERT_EQ(Length, 12);
    // Past the end, or at the break before the last paragraph's end.
    EXPECT_EQ(E.FormatRange(Range(&C, Page, 50), true), Length + 1);
    EXPECT_EQ(E.FormatRange(Range(&C, Page, -5), false), Length + 1);
    // No room for a line: nothing placed, the start comes back.
    EXPECT_EQ(E.FormatRange(Range(&C, Rect(0, 0, 1440, 10), 6), true), 6);
    EXPECT_EQ(E.FormatRange(Range(&C, Rect(0, 100, 1440, 50), 0), true), 0);
    EXPECT_TRUE(C.Texts.empty());
    // The empty paragraph takes a line of its own.
    TRecordingCanvas Empty(300);
    const int AfterEmpty = E.FormatRange(Range(&Empty, Rect(0, 0, 1440, 1440), 6), true);
    EXPECT_EQ(AfterEmpty, Length + 1);
    ASSERT_EQ(Empty.Texts.size(), 1u);
    EXPECT_EQ(Empty.Texts[0].Text, "third");
    // A rectangle with no width still places every character once, and so
    // do first indents past either edge of the rectangle.
    const auto Drawn = [&](int Width) {
        TRecordingCanvas C(300);
        EXPECT_EQ(E.FormatRange(Range(&C, Rect(0, 0, Width, 1440 * 40), 0), true), E.GetTextLen() + 1);
        std::string All;
        for (const auto& T : C.Texts)
            All += T.Text;
        return All;
    };
    EXPECT_EQ(Drawn(0), "firstthird");
    E.Lines()->SetText("{\\rtf1\\fi9000 first\\tab\\par\\par\\pard\\li500\\fi-2000\\tab third}");
    EXPECT_EQ(Drawn(0), "firstthird");
    EXPECT_EQ(Drawn(1440), "firstthird");
}

TEST(RichEdit, FormatRangePrintsIntoAPdfOverTwoPages)
{
    EnsureApplication();
    TRichEdit E(nullptr);
    E.Lines()->SetText(Numbered(40));
    const std::string File = Artifact("richedit_two_pages.pdf");
    TPrinter P;
    P.SetFileName(File);
    P.BeginDoc();
    TCanvas* C = P.Canvas();
    // A rectangle of 3 inches on page 1, the rest on page 2.
    int Next = E.FormatRange(Range(C, Rect(1440, 1440, 1440 * 6, 1440 * 4), 0), true);
    EXPECT_GT(Next, 0);
    EXPECT_LT(Next, E.GetTextLen());
    P.NewPage();
    Next = E.FormatRange(Range(C, Rect(1440, 1440, 1440 * 6, 1440 * 10), Next), true);
    EXPECT_EQ(Next, E.GetTextLen() + 1);
    P.EndDoc();
    EXPECT_EQ(PdfInfo(File).Pages, 2);

    const std::string Text = PdfText(File);
    size_t Last = 0;
    for (int I = 1; I <= 40; ++I) {
        char Line[32];
        std::snprintf(Line, sizeof Line, "Paragraph %02d", I);
        const size_t At = Text.find(Line);
        ASSERT_NE(At, std::string::npos) << Line;
        EXPECT_EQ(Text.find(Line, At + 1), std::string::npos) << Line << " twice";
        EXPECT_GE(At, Last) << Line << " out of order";
        Last = At;
    }
}

TEST(RichEdit, FormattedPageForAPerson)
{
    EnsureApplication();
    TRichEdit E(nullptr);
    E.Lines()->SetText(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}{\\f2 Courier New;}}"
        "{\\colortbl;\\red192\\green0\\blue0;\\red0\\green96\\blue160;\\red255\\green240\\blue120;}"
        "\\f0\\fs36\\qc\\b Rich text report\\b0\\par"
        "\\pard\\sb240\\fs22 Plain, {\\b bold}, {\\i italic}, {\\ul underlined}, {\\strike struck} and "
        "{\\cf1 red} or {\\cf2 blue} words, a {\\highlight3 highlighted} phrase, caf\\'e9 \\u8364? 10 "
        "\\emdash\\ldblquote quoted\\rdblquote .\\par"
        "\\pard\\qj\\li720\\ri720\\sb120 {\\f1 A justified paragraph indented half an inch on both sides. "
        "It runs over several lines so that the stretched spaces between its words can be seen, "
        "while its last line keeps its natural spacing.}\\par"
        "\\pard\\li720\\fi-360\\sb120\\f2\\fs20 \\bullet\\tab A hanging bullet item\\line with a second line\\par"
        "\\pard\\qr\\sb240\\fs16\\i Right-aligned closing note}");
    const std::string File = Artifact("richedit_formatted.pdf");
    TPrinter P;
    P.SetFileName(File);
    P.BeginDoc();
    P.Canvas()->Rectangle(P.PixelsPerInchX(), P.PixelsPerInchY(), 7 * P.PixelsPerInchX(), 5 * P.PixelsPerInchY());
    EXPECT_EQ(E.FormatRange(Range(P.Canvas(), Rect(1440 + 72, 1440 + 72, 1440 * 7 - 72, 1440 * 5 - 72), 0), true),
              E.GetTextLen() + 1);
    P.EndDoc();
    const std::string Text = PdfReadingText(File);
    EXPECT_NE(Text.find("Rich text report"), std::string::npos);
    EXPECT_NE(Text.find("caf\xC3\xA9"), std::string::npos);
    EXPECT_NE(Text.find("\xE2\x82\xAC 10"), std::string::npos);
    EXPECT_NE(Text.find("Right-aligned closing note"), std::string::npos);
}

// ------------------------------------------------------------------ pages of a long text

namespace {

// Words for made-up prose; Next() picks them in a fixed order.
class TProse {
public:
    std::string Sentence()
    {
        static const char* const Words[] = {
            "flow", "pressure", "the", "ventilator", "breath", "volume", "of", "a", "tidal", "inspiratory",
            "and", "sensor", "leak", "measured", "expiratory", "test", "in", "calibration", "oxygen", "patient",
            "circuit", "peak", "mean", "with", "syringe", "trigger", "baseline", "analyzer"};
        const int N = 6 + static_cast<int>(Next() % 12);
        std::string S;
        for (int I = 0; I < N; ++I) {
            std::string W = Words[Next() % (sizeof Words / sizeof *Words)];
            if (I == 0)
                W[0] = static_cast<char>(W[0] - 'a' + 'A');
            S += (I ? " " : "") + W;
        }
        return S + (Next() % 5 == 0 ? ", 12.5 L/min." : ".");
    }

private:
    uint32_t Next()
    {
        FState = FState * 1664525u + 1013904223u;
        return FState >> 16;
    }
    uint32_t FState = 12345;
};

// A report of several pages as users write them: headings, runs in three
// fonts with styles, colours and a highlight, the four alignments, indents,
// spacing, tab-separated columns, a bullet list, line breaks, empty
// paragraphs, characters past ASCII, long paragraphs that go on over a page
// and a long unbroken word.
std::string ReportRtf()
{
    TProse Prose;
    std::string S = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}{\\f2 Courier New;}}"
                    "{\\colortbl;\\red192\\green0\\blue0;\\red0\\green96\\blue160;\\red255\\green240\\blue120;}"
                    "\\f0\\fs36\\qc\\b Flow analyzer service report\\b0\\par"
                    "\\pard\\sb240\\fs22 Plain, {\\b bold}, {\\i italic}, {\\ul underlined}, {\\strike struck} and "
                    "{\\cf1 red} or {\\cf2 blue} words, a {\\highlight3 highlighted} phrase, caf\\'e9 \\u8364? 10 "
                    "\\emdash\\ldblquote quoted\\rdblquote .\\par\\par";
    // A long justified paragraph in Times with bold and coloured runs.
    S += "\\pard\\qj\\li360\\ri360\\sb120\\sa120\\f1\\fs20 ";
    for (int I = 0; I < 90; ++I)
        S += I % 7 == 3 ? "{\\b " + Prose.Sentence() + "} " : I % 11 == 5 ? "{\\cf2 " + Prose.Sentence() + "} "
                                                                            : Prose.Sentence() + " ";
    S += "\\par";
    // Columns: one paragraph of tab-separated rows in one font, with a first indent.
    S += "\\pard\\fi360\\sb120\\f2\\fs18 ";
    for (int I = 0; I < 120; ++I)
        S += "Row " + std::to_string(I) + "\\tab " + std::to_string(I * 37 % 1000) + ".5\\tab L/min\\tab ok" +
             (I + 1 < 120 ? "\\line " : "");
    S += "\\par";
    // A bullet list with a hanging indent.
    for (int I = 0; I < 8; ++I) {
        // Drawn one after the other (in one expression the compiler would
        // choose the order), the later sentence first, as the listing has it.
        const std::string Second = Prose.Sentence();
        const std::string First = Prose.Sentence();
        S += "\\pard\\li720\\fi-360\\f0\\fs20 \\bullet\\tab " + First + " " + Second + "\\par";
    }
    S += "\\pard\\par";
    // A long paragraph in one font, left aligned, with a first indent and tabs.
    S += "\\pard\\li720\\ri1440\\fi720\\f1\\fs24 ";
    for (int I = 0; I < 70; ++I)
        S += Prose.Sentence() + (I % 9 == 8 ? "\\tab " : " ");
    S += "\\par";
    // A long word wraps anywhere; then right-aligned and centred notes.
    S += "\\pard\\f2\\fs20 ";
    for (int I = 0; I < 700; ++I)
        S += "0123456789abcdef"[I * 7 % 16];
    S += "\\par\\pard\\qr\\sb240\\sa240\\f0\\fs16\\i Right-aligned closing note\\i0\\par"
         "\\pard\\qc\\f1\\fs28 {\\b\\cf1 End} of {\\ul report}}";
    return S;
}

// Every text and fill drawn for Rtf, page by page (into Page on a canvas of
// Dpi dots per inch), as lines of text.
std::string PageListing(const std::string& Rtf, const TRect& Page, int Dpi)
{
    TRichEdit E(nullptr);
    E.Lines()->SetText(Rtf);
    std::ostringstream Out;
    int Next = 0;
    for (int N = 1; N <= 40 && Next <= E.GetTextLen(); ++N) {
        TRecordingCanvas C(Dpi);
        Next = E.FormatRange(Range(&C, Page, Next), true);
        Out << "page " << N << " next " << Next << "\n";
        for (const auto& T : C.Texts)
            Out << T.At.X << " " << T.At.Y << " " << T.FontName << " " << T.FontHeight << " "
                << static_cast<unsigned>(T.Style.Bits()) << " " << static_cast<unsigned>(T.Color) << " [" << T.Text
                << "]\n";
        for (const auto& F : C.Fills)
            Out << "fill " << F.R.Left << " " << F.R.Top << " " << F.R.Right << " " << F.R.Bottom << " "
                << static_cast<unsigned>(F.Color) << "\n";
    }
    return Out.str();
}

std::string ReadFile(const std::string& Name)
{
    std::ifstream In(Name, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

}  // namespace

// The pages of an ordinary report, drawn as the format range has always
// drawn them: each text at the same place in the same font. The listing was
// taken from the layout that laid out each paragraph whole (with the tabs on
// the later lines of a paragraph with a first indent since put back on the
// stops of its other lines), its texts measured as the painter lays them
// out, in the project's own fonts; a difference is written to the test
// artifacts beside the expected listing.
TEST(RichEdit, FormatRangeDrawsAReportAsItAlwaysHas)
{
    EnsureApplication();
    const std::string Listing = PageListing(ReportRtf(), Rect(1440, 1440, 1440 * 7, 1440 * 9), 300);
    const std::string Expected =
        ReadFile(std::string(OZ_SOURCE_DIR) + "/tests/platform/data/richedit_report_pages.txt");
    if (Listing != Expected) {
        std::ofstream(Artifact("richedit_report_pages.txt"), std::ios::binary) << Listing;
        FAIL() << "the pages differ from tests/platform/data/richedit_report_pages.txt; see "
               << Artifact("richedit_report_pages.txt");
    }
}

namespace {

std::string WithoutSpaces(const std::string& Text)
{
    std::string S;
    for (char C : Text)
        if (C != ' ')
            S += C;
    return S;
}

// Pages laid out and drawn from the start of a text, and how long they took.
struct TPaged {
    double Seconds = 0;
    int Pages = 0;
    int Next = 0;
    std::string Drawn;   // every text drawn, one after the other, without spaces
};

TPaged LayPages(TCustomRichEdit& E, int MaxPages)
{
    const TRect Page = Rect(1440, 1440, 1440 * 7, 1440 * 10);
    TRecordingCanvas C(300);
    TPaged P;
    const auto Start = std::chrono::steady_clock::now();
    while (P.Pages < MaxPages && P.Next <= E.GetTextLen()) {
        P.Next = E.FormatRange(Range(&C, Page, P.Next), true);
        ++P.Pages;
    }
    P.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    for (const auto& T : C.Texts)
        P.Drawn += WithoutSpaces(T.Text);
    return P;
}

// The quickest of a few runs (a loaded machine stops a run now and then).
TPaged QuickestOf(int Runs, TCustomRichEdit& E, int MaxPages)
{
    TPaged Best = LayPages(E, MaxPages);
    for (int I = 1; I < Runs; ++I) {
        TPaged P = LayPages(E, MaxPages);
        if (P.Seconds < Best.Seconds)
            Best = std::move(P);
    }
    return Best;
}

// The text the pages of E show up to Next: its characters without tabs,
// spaces and breaks (ASCII texts only).
std::string Shown(const TCustomRichEdit& E, int Next)
{
    std::string S;
    for (char C : E.Document().PlainText().substr(0, static_cast<size_t>(Next)))
        if (C != '\t' && C != ' ' && C != '\n')
            S += C;
    return S;
}

}  // namespace

// A page costs what it holds, however long the paragraph it is part of: a
// paragraph of 10,000 tabs (in one font, or with a run in another) and one
// unbroken word of 300 KB are laid out a page at a time about as fast as
// ordinary prose, the first page and the next eleven alike. (They took
// seconds a page, up to minutes for twelve, when every page laid out the
// whole rest of its paragraph.) The reference is ordinary prose of 10,000
// words measured here, the quickest of a few runs each; the bounds are
// generous for a loaded machine (these pages take three to eight times the
// prose's time).
TEST(RichEdit, FormatRangeCostsWhatAPageHolds)
{
    EnsureApplication();
    TRichEdit Prose(nullptr);
    {
        TProse Words;
        std::string S = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
        for (int I = 0; I < 1000; ++I)
            S += Words.Sentence() + (I % 40 == 39 ? "\\par " : " ");
        Prose.Lines()->SetText(S + "}");
    }
    const TPaged All = QuickestOf(3, Prose, 1000);
    ASSERT_EQ(All.Next, Prose.GetTextLen() + 1);
    ASSERT_GE(All.Pages, 10);
    const double PerPage = All.Seconds / All.Pages;

    std::string Tabs;
    for (int I = 0; I < 10000; ++I)
        Tabs += "abc\\tab ";
    const std::string Word(300000, 'w');
    const struct {
        const char* Name;
        std::string Rtf;
    } Cases[] = {
        {"tabs in one font", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + Tabs + "}"},
        {"tabs after a bold run", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 {\\b Tabs:} " + Tabs + "}"},
        {"tabs in two fonts",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\f0\\fs24 " + Tabs + "{\\f1 " + Tabs + "}}"},
        {"an unbroken word", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + Word + "}"},
    };
    constexpr double Bound = 30;   // times the prose's time a page
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRichEdit E(nullptr);
        E.Lines()->SetText(C.Rtf);
        ASSERT_EQ(E.Document().Paragraphs.size(), 1u);
        // The control reads its text for the layout once, at the first call.
        E.FormatRange(Range(nullptr, Rect(0, 0, 1440, 0), 0), false);
        const TPaged First = QuickestOf(2, E, 1);
        EXPECT_LT(First.Seconds, Bound * PerPage) << "first page " << First.Seconds << " s, prose "
                                                  << PerPage << " s a page";
        if (First.Seconds > 100 * Bound * PerPage)
            continue;   // no point in waiting for eleven more
        EXPECT_TRUE(First.Drawn == Shown(E, First.Next)) << "the first page shows another text";
        const TPaged Twelve = QuickestOf(2, E, 12);
        ASSERT_EQ(Twelve.Pages, 12);
        EXPECT_LT(Twelve.Seconds, 12 * Bound * PerPage) << "twelve pages " << Twelve.Seconds << " s, prose "
                                                        << PerPage << " s a page";
        EXPECT_TRUE(Twelve.Drawn == Shown(E, Twelve.Next)) << "twelve pages show another text";
        EXPECT_LT(Twelve.Next, E.GetTextLen());
    }
}
