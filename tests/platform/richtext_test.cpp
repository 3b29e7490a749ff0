// The rich-text reader: RTF and plain text into paragraphs and runs, and
// what it keeps of damaged input.
#include "platform/richtext/RichText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Collects the plain text of each paragraph in document order, so a whole reading can be compared
// with one vector; a document with no paragraphs gives an empty vector.
std::vector<std::string> Texts(const TRichDocument& Doc)
{
    std::vector<std::string> T;
    for (const TRichParagraph& P : Doc.Paragraphs)
        T.push_back(P.Text());
    return T;
}

// The format of the run holding Text (the first run when Text is empty).
const TRichCharFormat* FormatOf(const TRichDocument& Doc, const std::string& Text)
{
    // Compares the whole text of a run, so text the reader split over several runs matches
    // nothing. It returns nullptr when no run matches, which is why callers assert the pointer
    // before using it.
    for (const TRichParagraph& P : Doc.Paragraphs)
        for (const TRichRun& R : P.Runs)
            if (R.Text == Text)
                return &R.Format;
    return nullptr;
}

}  // namespace

TEST(RichText, ReadsTextOfRtfAndPlainText)
{
    // One reading case: a label for failure output, the input bytes, and the paragraph texts
    // expected from it.
    struct TCase {
        const char* Name;
        std::string Text;
        std::vector<std::string> Paragraphs;
    };
    const TCase Cases[] = {
        {"paragraphs", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello \\b bold\\b0  world\\par second}",
         {"Hello bold world", "second"}},
        {"code page 1252", "{\\rtf1 caf\\'e9 \\'80\\'96\\'85}", {"caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x93\xE2\x80\xA6"}},
        {"unicode skips its fallback", "{\\rtf1 \\u8364?}", {"\xE2\x82\xAC"}},
        {"negative unicode", "{\\rtf1 \\u-4064?}", {"\xEF\x80\xA0"}},
        {"uc2 skips two, escapes count as one", "{\\rtf1\\uc2 \\u8364\\'80\\'80x}", {"\xE2\x82\xAC" "x"}},
        {"uc0 skips nothing", "{\\rtf1\\uc0 \\u8364 x}", {"\xE2\x82\xAC" "x"}},
        {"uc is kept per group", "{\\rtf1 {\\uc0 a}\\u8364?b}", {"a\xE2\x82\xAC" "b"}},
        {"surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", {"\xF0\x9F\x98\x80"}},
        {"lone surrogate", "{\\rtf1 a\\u-9000?b}", {"a\xEF\xBF\xBD" "b"}},
        {"escaped characters", "{\\rtf1 \\\\ \\{ \\} a\\~b\\-c\\_d}", {"\\ { } a\xC2\xA0" "bc\xE2\x80\x91" "d"}},
        {"named quotes and dashes",
         "{\\rtf1 \\lquote a\\rquote  \\ldblquote b\\rdblquote  \\emdash \\endash \\bullet }",
         {"\xE2\x80\x98" "a\xE2\x80\x99 \xE2\x80\x9C" "b\xE2\x80\x9D \xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2"}},
        {"tab and line", "{\\rtf1 a\\tab b\\line c}", {"a\tb\vc"}},
        {"line ends and raw controls are no text", "{\\rtf1 a\r\nb\x01" "c}", {"abc"}},
        {"backslash newline is a paragraph", "{\\rtf1 a\\\nb}", {"a", "b"}},
        {"trailing par adds no paragraph", "{\\rtf1 a\\par }", {"a"}},
        {"empty paragraph kept", "{\\rtf1 a\\par\\par b}", {"a", "", "b"}},
        {"font and colour tables are not text",
         "{\\rtf1{\\fonttbl\\f0\\fswiss Arial;\\f1 Times;}{\\colortbl;\\red255\\green0\\blue0;}x}", {"x"}},
        {"ignorable destinations skipped", "{\\rtf1 a{\\*\\generator Writer 1.0;}{\\*\\unknown {nested} text}b}", {"ab"}},
        {"known destinations skipped",
         "{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}{\\header H}a{\\pict\\pngblip 89504e47}b}",
         {"ab"}},
        {"binary data may hold braces", "{\\rtf1 a{\\*\\pict\\bin4 }}{{}b}", {"ab"}},
        {"unknown words ignored, their text kept", "{\\rtf1\\frobnicate12 a\\zork b}", {"ab"}},
        {"field result shown, instruction not", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}", {"link"}},
        {"raw UTF-8 and raw 1252 bytes", "{\\rtf1 \xC3\xA9\xE9}", {"\xC3\xA9\xC3\xA9"}},
        {"text after the document ignored", "{\\rtf1 a}b", {"a"}},
        {"plain text stays plain", "plain {\\b text}\\par", {"plain {\\b text}\\par"}},
        {"plain lines", "one\r\ntwo\rthree\nfour\n", {"one", "two", "three", "four"}},
        {"leading blank is plain", " {\\rtf1 a}", {" {\\rtf1 a}"}},
        {"empty plain text", "", {}},
        // damaged input: what can be read is kept
        {"missing closing braces", "{\\rtf1 a{\\b b", {"ab"}},
        {"cut hex escape", "{\\rtf1 a\\'e", {"a"}},
        {"cut hex escape before text", "{\\rtf1 a\\'zb}", {"azb"}},
        {"cut unicode", "{\\rtf1 a\\u", {"a"}},
        {"cut unicode number", "{\\rtf1 a\\u83", {"aS"}},
        {"backslash at the end", "{\\rtf1 a\\", {"a"}},
        {"huge numbers", "{\\rtf1\\fs99999999999999999999\\li-99999999999999999 a\\u99999999999999999999?b}", {"a\xEF\xBF\xBD" "b"}},
        {"huge binary length", "{\\rtf1 a\\bin99999999999 b}", {"a"}},
        {"closing brace too many inside", "{\\rtf1 a}}}b", {"a"}},
        {"very long word", "{\\rtf1 \\" + std::string(10000, 'x') + " a}", {"a"}},
    };
    // SCOPED_TRACE adds the case name to every failure, and EXPECT_EQ lets the remaining cases run
    // after one fails.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRichDocument Doc = ReadRichText(C.Text);
        EXPECT_EQ(Texts(Doc), C.Paragraphs);
    }
}

TEST(RichText, CharacterFormatsFollowTheGroups)
{
    const TRichDocument Doc = ReadRichText(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello \\b bold\\b0  world\\par second}");
    // ASSERT stops the test here, so the indexing below never reads past the end.
    ASSERT_EQ(Doc.Paragraphs.size(), 2u);
    const auto& Runs = Doc.Paragraphs[0].Runs;
    // \b and \b0 split the first paragraph into "Hello ", "bold" and " world". Of the two blanks
    // after \b0, the first only ends the control word.
    ASSERT_EQ(Runs.size(), 3u);
    EXPECT_EQ(Runs[1].Text, "bold");
    for (size_t I = 0; I < Runs.size(); ++I) {
        // Only the middle run is bold; font and size set before it carry through all three runs
        // and on past \par.
        EXPECT_EQ(Runs[I].Format.Style, I == 1 ? TFontStyles{fsBold} : TFontStyles{}) << I;
        EXPECT_EQ(Runs[I].Format.FontName, "Arial");
        EXPECT_EQ(Runs[I].Format.HalfPoints, 24);
    }
    ASSERT_EQ(Doc.Paragraphs[1].Runs.size(), 1u);
    EXPECT_EQ(Doc.Paragraphs[1].Runs[0].Format.FontName, "Arial");
    EXPECT_EQ(Doc.Paragraphs[1].Runs[0].Format.HalfPoints, 24);

    // \deff0 stands after the font table yet still gives "def" its font. \cf0 and an index past
    // the colour table both leave the colour at clDefault. \f9 names no font, and sizes of zero or
    // below fall back to 0.
    const TRichDocument D = ReadRichText(
        "{\\rtf1{\\fonttbl{\\f0\\fnil Courier New;}{\\f1\\froman{\\*\\panose 0} Times New Roman;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\deff0"
        "def{\\f1\\fs30\\i\\ul\\strike\\cf1\\highlight2 all}{\\ul u\\ulnone n}{\\uldb d}\\par{\\b\\plain p}\\par"
        "{\\cf0 auto}\\par{\\cf7 missing}\\par{\\f9 nofont}\\par{\\fs0 zero}\\par{\\fs-4 neg}\\par{\\cb1 back}}");
    const TRichCharFormat* Def = FormatOf(D, "def");
    ASSERT_TRUE(Def);
    EXPECT_EQ(Def->FontName, "Courier New");   // \deff
    // A HalfPoints of 0 means no size was set, so the text keeps the control's size.
    EXPECT_EQ(Def->HalfPoints, 0);             // the control's size
    EXPECT_EQ(Def->Color, clDefault);
    EXPECT_EQ(Def->BackColor, clNone);
    const TRichCharFormat* All = FormatOf(D, "all");
    ASSERT_TRUE(All);
    EXPECT_EQ(All->FontName, "Times New Roman");
    EXPECT_EQ(All->HalfPoints, 30);
    EXPECT_EQ(All->Style, (TFontStyles{fsItalic, fsUnderline, fsStrikeOut}));
    EXPECT_EQ(All->Color, clRed);
    // \highlight2 picks the third colour table entry; index 0 is the empty auto entry.
    EXPECT_EQ(All->BackColor, clBlue);
    EXPECT_EQ(FormatOf(D, "u")->Style, TFontStyles{fsUnderline});
    EXPECT_EQ(FormatOf(D, "n")->Style, TFontStyles{});
    EXPECT_EQ(FormatOf(D, "d")->Style, TFontStyles{fsUnderline});
    // \plain clears the bold set just before it in the same group.
    EXPECT_EQ(FormatOf(D, "p")->Style, TFontStyles{});
    EXPECT_EQ(FormatOf(D, "auto")->Color, clDefault);
    EXPECT_EQ(FormatOf(D, "missing")->Color, clDefault);
    EXPECT_EQ(FormatOf(D, "nofont")->FontName, "");
    EXPECT_EQ(FormatOf(D, "zero")->HalfPoints, 0);
    EXPECT_EQ(FormatOf(D, "neg")->HalfPoints, 0);
    EXPECT_EQ(FormatOf(D, "back")->BackColor, clRed);
}

TEST(RichText, ParagraphFormats)
{
    // \qr with no \pard keeps the other paragraph words. "{\qc inner}" closes its group before
    // \par, so the break sees left alignment again.
    const TRichDocument D = ReadRichText(
        "{\\rtf1\\pard\\qc centred\\par\\qr right\\par\\pard\\qj\\li720\\ri360\\fi-240\\sb120\\sa60 just\\par"
        "\\pard plain\\par{\\qc inner}\\par\\li99999999 far\\par\\sb-5 neg}");
    ASSERT_EQ(D.Paragraphs.size(), 7u);
    EXPECT_EQ(D.Paragraphs[0].Format.Alignment, raCenter);
    EXPECT_EQ(D.Paragraphs[1].Format.Alignment, raRight);
    // The fields are in order alignment, left, right and first-line indent, space before and space
    // after, matching \li720\ri360\fi-240\sb120\sa60.
    const TRichParaFormat Just{raJustify, 720, 360, -240, 120, 60};
    EXPECT_EQ(D.Paragraphs[2].Format, Just);
    // After \pard, a paragraph with no words equals a default TRichParaFormat.
    EXPECT_EQ(D.Paragraphs[3].Format, TRichParaFormat{});
    // A paragraph takes the format in force at its break.
    EXPECT_EQ(D.Paragraphs[4].Format.Alignment, raLeft);
    // 22 inches at 1440 twips each is 31680, so \li99999999 is cut down to that.
    EXPECT_EQ(D.Paragraphs[5].Format.LeftIndent, 31680);   // limited to 22 inches
    // A negative space before is read as 0.
    EXPECT_EQ(D.Paragraphs[6].Format.SpaceBefore, 0);
}

// Rich text as LibreOffice writes it: the body names its paragraph and
// character styles and leaves to them what they set (here the size and
// font of the text body, based on the default style), and marks a
// character background with \chcbpat.
TEST(RichText, StylesAndShadingOfAnotherWriter)
{
    // "Report heading" gets size 28 and font f4 from style s16; the body paragraph names s17,
    // which sets neither and takes them from its base s0. \chcbpat2 marks one run with colour
    // table entry 2.
    const TRichDocument D = ReadRichText(
        "{\\rtf1\\ansi\\deff4\\adeflang1025\n"
        "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f1\\froman\\fprq2\\fcharset2 Symbol;}"
        "{\\f2\\fswiss\\fprq2\\fcharset0 Arial;}{\\f3\\froman\\fprq2\\fcharset0 Liberation Serif{\\*\\falt Times New "
        "Roman};}{\\f4\\fswiss\\fprq2\\fcharset0 Liberation Sans{\\*\\falt Arial};}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue0;\\red255\\green0\\blue0;}\n"
        "{\\stylesheet{\\s0\\snext0\\hich\\af5\\langfe2052\\dbch\\af6\\afs24\\alang1081\\loch\\f3\\fs24\\lang1033"
        "\\widctlpar\\hyphpar0\\ltrpar\\cf0\\kerning1 Normal;}\n"
        "{\\*\\cs15\\snext15\\b\\cf3 Strong Emphasis;}\n"
        "{\\s16\\sbasedon0\\snext17\\rtlch\\af6\\afs28 \\ltrch\\hich\\af5\\langfe2052\\dbch\\af5\\loch\\f4\\fs28"
        "\\sb240\\sa120\\keepn Heading;}\n"
        "{\\s17\\sbasedon0\\snext17\\loch\\sl276\\slmult1\\sb0\\sa140 Text Body;}\n"
        "}{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}"
        "{\\info{\\creatim\\yr2024\\mo3\\dy9\\hr8\\min5}}{\\*\\userprops}\\deftab709\n"
        "\\hyphauto1\\viewscale100\n"
        "{\\*\\pgdsctbl\n{\\pgdsc0\\pgdscuse451\\pgwsxn11906\\pghsxn16838\\pgdscnxt0 Default Page Style;}}\n"
        "\\formshade\\paperh16838\\paperw11906\\margl1134\\margr1134\\margt1134\\margb1134\\sectd\\sbknone"
        "\\sectunlocked1\\pgndec\n"
        "{\\*\\ftnsep\\chftnsep}\\pgndec\\pard\\plain \\s16\\keepn{\\loch\nReport heading}\n"
        "\\par \\pard\\plain \\s17\\loch\\sl276\\slmult1{\\loch\nBody text, }{\\cs15 Strong}{\\loch\n and }"
        "{\\chcbpat2\\loch marked}{\\loch\n.}\n"
        "\\par }");
    // Generator, info, page-style and footnote-separator groups add no text, and line ends inside
    // the groups are dropped.
    EXPECT_EQ(Texts(D), (std::vector<std::string>{"Report heading", "Body text, Strong and marked."}));
    const TRichCharFormat* Heading = FormatOf(D, "Report heading");
    ASSERT_TRUE(Heading);
    EXPECT_EQ(Heading->HalfPoints, 28);
    EXPECT_EQ(Heading->FontName, "Liberation Sans");
    EXPECT_EQ(D.Paragraphs[0].Format.SpaceBefore, 240);
    EXPECT_EQ(D.Paragraphs[0].Format.SpaceAfter, 120);
    // The text body takes the default style's size and font.
    for (const char* Run : {"Body text, ", " and ", "marked", "."}) {
        const TRichCharFormat* F = FormatOf(D, Run);
        ASSERT_TRUE(F) << Run;
        EXPECT_EQ(F->HalfPoints, 24) << Run;
        EXPECT_EQ(F->FontName, "Liberation Serif") << Run;
    }
    EXPECT_EQ(D.Paragraphs[1].Format.SpaceAfter, 140);
    const TRichCharFormat* Strong = FormatOf(D, "Strong");
    ASSERT_TRUE(Strong);
    // Character style cs15 brings bold and \cf3, the fourth colour entry.
    EXPECT_EQ(Strong->Style, TFontStyles{fsBold});
    EXPECT_EQ(Strong->Color, clRed);
    EXPECT_EQ(Strong->HalfPoints, 24);
    EXPECT_EQ(FormatOf(D, "marked")->BackColor, clYellow);
    // The shading ends with the group around "marked", so the next run has no background.
    EXPECT_EQ(FormatOf(D, ".")->BackColor, clNone);

    // The base's words come first wherever \sbasedon stands; a base defined
    // further on, a style based on itself or a style never defined add
    // nothing; words after \sN change what the style set.
    const TRichDocument E = ReadRichText(
        "{\\rtf1{\\stylesheet{\\s1\\b\\fs20 One;}{\\s2\\fs30\\sbasedon1 Two;}{\\s3\\sbasedon4\\i Three;}"
        "{\\s4\\fs40 Four;}{\\s5\\sbasedon5\\fs50 Five;}{\\*\\ts6\\tsrowd\\fs60 Table;}}"
        "\\s2 two\\par\\plain\\s3 three\\par\\plain\\s5 five\\par\\plain\\s9 none\\par\\plain\\s6 table\\par"
        "\\plain\\s2\\fs12\\b0 changed\\par}");
    // s2's base s1 is applied first, so "two" keeps \b from s1 while s2's \fs30 replaces s1's
    // \fs20.
    EXPECT_EQ(FormatOf(E, "two")->Style, TFontStyles{fsBold});
    EXPECT_EQ(FormatOf(E, "two")->HalfPoints, 30);
    EXPECT_EQ(FormatOf(E, "three")->Style, TFontStyles{fsItalic});
    // s3 names s4 as its base, but s4 comes later in the stylesheet, so only the italic of s3
    // itself applies.
    EXPECT_EQ(FormatOf(E, "three")->HalfPoints, 0);
    // s5 is based on itself, so only its own \fs50 counts.
    EXPECT_EQ(FormatOf(E, "five")->HalfPoints, 50);
    EXPECT_EQ(FormatOf(E, "none")->HalfPoints, 0);
    // \*\ts6 is a table style; \s6 in the body finds no paragraph style 6 and sets nothing.
    EXPECT_EQ(FormatOf(E, "table")->HalfPoints, 0);
    EXPECT_EQ(FormatOf(E, "changed")->HalfPoints, 12);
    // Words after \s2 override the style: \fs12 replaces 30, and \b0 clears the inherited bold.
    EXPECT_EQ(FormatOf(E, "changed")->Style, TFontStyles{});
}

TEST(RichText, CountsCharactersInUtf16WithOneBreakPerParagraph)
{
    EXPECT_EQ(ReadRichText("").TextLength(), 0);
    EXPECT_TRUE(ReadRichText("{\\rtf1 }").Empty());
    // Two paragraphs of two characters plus one break between them: 2 + 1 + 2 = 5.
    EXPECT_EQ(ReadRichText("ab\ncd").TextLength(), 5);
    // "€" is one unit, the emoji two (a surrogate pair), the tab one.
    EXPECT_EQ(ReadRichText("{\\rtf1 \\u8364?\\u-10179?\\u-8704?\\tab\\par x}").TextLength(), 6);
    // Two paragraphs, "a" and an empty one, so "a" plus one break gives 2; no break is counted
    // after the last paragraph.
    EXPECT_EQ(ReadRichText("{\\rtf1 a\\par\\par}").TextLength(), 2);
    EXPECT_EQ(Utf16Length("\xFF" "a"), 2);   // a stray byte counts as one
}

TEST(RichText, DeepNestingAndLongInputKeepTheirText)
{
    // Groups nested far deeper than the reader keeps states for.
    std::string Deep = "{\\rtf1 ";
    // 100000 levels of "{\b " open groups, each closed again below, before " after" in the outer
    // group.
    for (int I = 0; I < 100000; ++I)
        Deep += "{\\b ";
    Deep += "deep";
    for (int I = 0; I < 100000; ++I)
        Deep += "}";
    Deep += " after}";
    EXPECT_EQ(Texts(ReadRichText(Deep)), std::vector<std::string>{"deep after"});
    // The same, never closed.
    std::string Open = "{\\rtf1 ";
    for (int I = 0; I < 100000; ++I)
        Open += "{x";
    // Every "x" stays in one paragraph although no group is ever closed, so the length is exactly
    // 100000.
    EXPECT_EQ(ReadRichText(Open).TextLength(), 100000);

    std::string Many = "{\\rtf1 ";
    // Each "p\par " ends one paragraph, and the closing brace after the last \par adds none,
    // giving 20000.
    for (int I = 0; I < 20000; ++I)
        Many += "p\\par ";
    Many += "}";
    EXPECT_EQ(ReadRichText(Many).Paragraphs.size(), 20000u);
}

// ------------------------------------------------------------------ writer

namespace {

// The format comes first because that is the member order TRichRun is built in. A default format
// leaves every attribute to the control.
TRichRun Span(std::string Text, TRichCharFormat Format = {}) { return {std::move(Format), std::move(Text)}; }

// MarkFormat is the character format of the paragraph mark itself; the writer puts it just before
// \par, as the expected output further down shows.
TRichParagraph Para(std::vector<TRichRun> Runs, TRichParaFormat Format = {}, TRichCharFormat Mark = {})
{
    TRichParagraph P;
    P.Format = Format;
    P.Runs = std::move(Runs);
    P.MarkFormat = std::move(Mark);
    return P;
}

// Arguments follow the TRichCharFormat member order. The defaults (empty name, size 0, clDefault,
// clNone) each mean the attribute is not set.
TRichCharFormat Chars(std::string Name, int HalfPoints = 0, TFontStyles Style = {}, TColor Color = clDefault,
                     TColor BackColor = clNone)
{
    return {std::move(Name), HalfPoints, Style, Color, BackColor};
}

}  // namespace

TEST(RichText, WrittenRtfReadsBackToTheSameDocument)
{
    struct TCase {
        const char* Name;
        std::vector<TRichParagraph> Paragraphs;
    };
    // Sets only bold, leaving font, size and colours to the control.
    const TRichCharFormat Bold = Chars("", 0, {fsBold});
    // Values sit at the limits the reader keeps, such as 31680 twips of indent and sizes of 1 and
    // 3276 half-points. Some text only looks like RTF, which the writer must escape for the
    // reading to match.
    const TCase Cases[] = {
        {"empty document", {}},
        {"plain paragraphs", {Para({Span("one")}), Para({Span("two")})}},
        {"empty paragraphs, also the last",
         {Para({}), Para({Span("a")}), Para({}), Para({Span("b")}), Para({})}},
        {"font names, and text left to the control's font",
         {Para({Span("a", Chars("Arial")), Span("b", Chars("Times New Roman")), Span("c"),
                Span("d", Chars("Arial"))})}},
        {"sizes",
         {Para({Span("a", Chars("", 1)), Span("b", Chars("", 24)), Span("c", Chars("", 3276)), Span("d")})}},
        {"styles",
         {Para({Span("b", Bold), Span("i", Chars("", 0, {fsItalic})), Span("u", Chars("", 0, {fsUnderline})),
                Span("s", Chars("", 0, {fsStrikeOut})),
                Span("all", Chars("", 0, {fsBold, fsItalic, fsUnderline, fsStrikeOut}))})}},
        {"colours and backgrounds",
         {Para({Span("red", Chars("", 0, {}, clRed)), Span("black", Chars("", 0, {}, clBlack)),
                Span("odd", Chars("", 0, {}, RGB(1, 2, 3))), Span("auto"),
                Span("on yellow", Chars("", 0, {}, clRed, clYellow)),
                Span("on black", Chars("", 0, {}, clDefault, clBlack))})}},
        {"every character attribute at once",
         {Para({Span("x", Chars("Courier New", 30, {fsBold, fsUnderline}, clBlue, clLime)),
                Span("y", Chars("Arial"))})}},
        {"alignments",
         {Para({Span("l")}), Para({Span("c")}, {raCenter}), Para({Span("r")}, {raRight}),
          Para({Span("j")}, {raJustify})}},
        {"indents and spacing",
         {Para({Span("hanging")}, {raLeft, 720, 360, -240, 120, 60}),
          Para({Span("far")}, {raRight, 31680, 0, 31680, 0, 0}),
          Para({Span("negative")}, {raLeft, -400, -200, 0, 0, 0}), Para({}, {raCenter, 100, 0, 0, 0, 5})}},
        {"formats of paragraph marks",
         {Para({Span("a")}, {}, Chars("Arial", 40, {fsItalic}, clGreen, clSilver)),
          Para({}, {}, Chars("", 20, {fsBold}))}},
        {"characters past ASCII",
         {Para({Span("caf\xC3\xA9 \xE2\x82\xAC \xC2\xA0 \xE6\x97\xA5\xE6\x9C\xAC \xEF\xBF\xBD \xEF\xBF\xBF "
                     "\xC2\x80 \x7F")})}},
        {"characters past U+FFFF", {Para({Span("\xF0\x9F\x98\x80 and \xF4\x8F\xBF\xBF and \xF0\x90\x80\x80")})}},
        {"braces, backslashes and what looks like RTF",
         {Para({Span("{\\rtf1 \\b not bold\\par} \\u233? \\\\ }{ ; ?", Bold)})}},
        {"tabs and line breaks", {Para({Span("\ta\tb\vc\v")})}},
        {"blanks around formats", {Para({Span(" lead", Bold), Span(" mid "), Span("1 digit", Chars("", 22))})}},
        {"font names with what RTF escapes",
         {Para({Span("a", Chars("Odd {Name} \\ caf\xC3\xA9 \xF0\x9F\x98\x80")), Span("b", Chars("9 Pitch"))})}},
        {"a long paragraph", {Para({Span(std::string(5000, 'x') + "\xC3\xA9" + std::string(3000, '{'))})}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRichDocument Doc;
        // The case's paragraphs are copied into a fresh document, so comparing with Doc checks
        // every paragraph, run and format.
        Doc.Paragraphs = C.Paragraphs;
        const std::string Rtf = WriteRtf(Doc);
        // Written output must be recognised as RTF, or ReadRichText would fall back to plain text.
        EXPECT_TRUE(IsRichText(Rtf));
        // On a mismatch the written RTF is streamed into the failure message.
        EXPECT_EQ(ReadRtf(Rtf), Doc) << Rtf;
        // 7-bit text in short lines.
        size_t Line = 0;
        for (const char Byte : Rtf) {
            EXPECT_LT(static_cast<uint8_t>(Byte), 0x80);
            // A newline resets the count to zero, and every other byte adds one.
            Line = Byte == '\n' ? 0 : Line + 1;
            ASSERT_LT(Line, 300u) << Rtf;
        }
    }
}

TEST(RichText, WrittenRtfSpellsTablesFormatsAndEscapes)
{
    TRichDocument Doc;
    const TRichCharFormat Title = Chars("Arial", 24, {fsBold}, clRed, clYellow);
    // The first paragraph mixes two fonts, characters that must be escaped, text past ASCII, a
    // centred hanging indent and a marked paragraph end; the second is all defaults.
    Doc.Paragraphs = {Para({Span("Hi {x} \\ caf\xC3\xA9 \xF0\x9F\x98\x80", Title),
                            Span("\tend", Chars("Times New Roman"))},
                           {raCenter, 0, 0, -240, 120, 0}, Chars("", 24)),
                      Para({Span("second")})};
    EXPECT_EQ(WriteRtf(Doc),
              "{\\rtf1\\ansi\\ansicpg1252\\uc1{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Times New Roman;}}"
              "{\\colortbl;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\n"
              "\\pard\\qc\\fi-240\\sb120\\plain\\f0\\fs24\\b\\cf1\\highlight2 "
              "Hi \\{x\\} \\\\ caf\\u233? \\u-10179?\\u-8704?"
              "\\plain\\f1 \\tab end\\plain\\fs24\\par\n"
              "\\pard\\plain second\\plain\\par\n}");

    // What the reader would not keep is not written: control characters, a
    // ';' in a font name, a stray byte (U+FFFD); system colours as RGB.
    Doc.Paragraphs = {Para({Span("a\x01" "b\r\n\xFF", Chars("Semi;colon", 0, {}, clWindowText, clBtnFace))})};
    // The text is written and read back, and it is the reading that is checked, not the bytes.
    const TRichDocument Back = ReadRtf(WriteRtf(Doc));
    ASSERT_EQ(Back.Paragraphs.size(), 1u);
    ASSERT_EQ(Back.Paragraphs[0].Runs.size(), 1u);
    // The control character and the CR LF are dropped, and the stray byte comes back as U+FFFD.
    EXPECT_EQ(Back.Paragraphs[0].Runs[0].Text, "ab\xEF\xBF\xBD");
    // The ';' is removed from the font name, and the system colours come back as their RGB values.
    EXPECT_EQ(Back.Paragraphs[0].Runs[0].Format,
              Chars("Semicolon", 0, {}, ColorToRGB(clWindowText), ColorToRGB(clBtnFace)));
}
