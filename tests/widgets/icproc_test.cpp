/*
 * Checks the free helper routines declared in _icproc.h: binary-string conversion, string tokens,
 * rounding to decades and label lists, integer clamping and rounding, colour steps, rectangle and
 * rotation geometry, text placement on a canvas, and opening files. Most tests run a table of
 * cases through one call each and stream the inputs into the failure message. The file-opening
 * tests share a fixture. It creates a temporary folder and swaps the shell open call for a hook
 * that records each name it gets and answers with the fixture's Opens flag. The hook is removed
 * again on teardown.
 */
#include "widgets/_icproc.h"
#include "platform/controls/Forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The expected strings follow one length rule: Digits plus one characters, but at least the
// significant bits and at most 32. For example, 5 with 7 digits gives the 8 characters "00000101".
// 256 with 3 digits keeps only its low 4 bits, all zero, and 40 digits are capped at 32. Negative
// values print their two's-complement bits.
TEST(IcBinaryStrings, IntToBinGivesDigitsPlusOneCharacters)
{
    struct Case { int32_t Value; int Digits; const char* Expected; };
    const Case cases[] = {
        {5, 0, "101"},
        {5, 7, "00000101"},
        {0, 0, "0"},
        {-1, 0, "11111111111111111111111111111111"},
        {256, 3, "0000"},
        {5, -4, "101"},
        {1, 40, "00000000000000000000000000000001"},
        {std::numeric_limits<int32_t>::min(), 0, "10000000000000000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IcIntToBin(c.Value, c.Digits), c.Expected) << c.Value << " / " << c.Digits;
}

// Only '1' characters set bits, so the 'x' in "1x1" counts as 0. Thirty-two ones read as -1 when
// signed. A 33-character string whose leading '1' lies outside the last 32 characters reads as 0.
// The last check sends a float through its bit string and back.
TEST(IcBinaryStrings, BinToIntReadsOnlyOnesAndTheLast32Characters)
{
    EXPECT_EQ(IcBinToInt("101"), 5);
    EXPECT_EQ(IcBinToInt("1x1"), 5);
    EXPECT_EQ(IcBinToInt(std::string(32, '1')), -1);
    EXPECT_EQ(IcBinToLWord(""), 0u);
    EXPECT_EQ(IcBinToLWord("1" + std::string(32, '0')), 0u);
    EXPECT_EQ(IcBinToSingle(IcSingleToBin(1.5f, 0)), 1.5f);
}

// IcRemoveSign drops every copy of the character. IcStrToken returns the text before the first
// separator and leaves the rest in its argument. With no separator it returns the whole string and
// leaves the argument empty.
TEST(IcStrings, RemoveSignAndToken)
{
    EXPECT_EQ(IcRemoveSign("9.876.540", '.'), "9876540");
    std::string s = "a;b;";
    EXPECT_EQ(IcStrToken(s, ';'), "a");
    EXPECT_EQ(s, "b;");
    s = "c";
    EXPECT_EQ(IcStrToken(s, ';'), "c");
    EXPECT_EQ(s, "");
}

// The expected value is ten to the rounded base-10 exponent. 3 has a log of 0.477, which rounds to
// 0 and gives 1; 4 has 0.602, which gives 10. 0.004 has -2.398, which gives 0.01, while 0.003 has
// -2.523, which gives 0.001. Zero and negatives have no logarithm and give 1 with exponent 0.
TEST(IcLogarithms, RoundLogValueRoundsTheExponent)
{
    struct Case { double X; double Expected; int Exponent; };
    const Case cases[] = {
        {3, 1, 0}, {4, 10, 1}, {0, 1, 0}, {-5, 1, 0}, {0.004, 0.01, -2}, {0.003, 0.001, -3},
    };
    for (const Case& c : cases) {
        // Starting at 99 shows that the exponent is written in every case, the zero and negative
        // inputs included.
        int e = 99;
        EXPECT_DOUBLE_EQ(IcRoundLogValue(c.X, e), c.Expected) << c.X;
        EXPECT_EQ(e, c.Exponent) << c.X;
    }
}

// Labels run from B down to A in Steps equal parts, each followed by ';'. For 0..100 in 4 steps
// the gap is 25. A negative step count gives an empty list.
TEST(IcLabelLists, RangeStrListsFromBDownToA)
{
    EXPECT_EQ(IcRangeStr(0, 100, 4, "##0"), "100;75;50;25;0;");
    EXPECT_EQ(IcRangeStr(-1, 1, 2, "0.0"), "1.0;0.0;-1.0;");
    EXPECT_EQ(IcRangeStr(0, 100, -1, "##0"), "");
    // No steps: A alone rather than a division by zero.
    EXPECT_EQ(IcRangeStr(5, 100, 0, "##0"), "5;");
}

// A and B are decade exponents here. Each label is ten to an exponent, formatted with the pattern,
// in ascending order unless the last argument reverses it.
TEST(IcLabelLists, LogRangeStrBothDirectionsAndZeroStep)
{
    EXPECT_EQ(IcLogRangeStr(0, 3, 3, "0e-0", false), "1e0;1e1;1e2;1e3;");
    EXPECT_EQ(IcLogRangeStr(0, 3, 3, "0e-0", true), "1e3;1e2;1e1;1e0;");
    EXPECT_EQ(IcLogRangeStr(-2, 2, 2, "0.00", false), "0.01;1.00;100.00;");
    // A step that does not divide the span passes the far end.
    EXPECT_EQ(IcLogRangeStr(0, 3, 2, "0e-0", false), "1e0;1e1;1e2;1e3;");
    // More steps than decades would be a step of 0: one decade a step instead.
    EXPECT_EQ(IcLogRangeStr(0, 2, 5, "0e-0", false), "1e0;1e1;1e2;");
    // A span of zero with one step yields the single decade ten to the first.
    EXPECT_EQ(IcLogRangeStr(1, 1, 1, "0", true), "10;");
}

// The first argument is a start value and the second the number of further decades. 1 with 2 gives
// 1, 10 and 100; the reversed list for 10 with 2 runs from 1000 down to 10.
TEST(IcLabelLists, CalcLogStrListsDecades)
{
    EXPECT_EQ(IcCalcLogStr(1, 2, "0", false), "1;10;100;");
    EXPECT_EQ(IcCalcLogStr(10, 2, "0.00", true), "1000.00;100.00;10.00;");
}

TEST(IcIntegers, MinMaxAndRoundSaturate)
{
    EXPECT_EQ(IcMinMaxInt(5, 0, 10), 5);
    EXPECT_EQ(IcMinMaxInt(-5, 0, 10), 0);
    EXPECT_EQ(IcMinMaxInt(15, 0, 10), 10);
    EXPECT_EQ(IcMinMaxInt(5, 10, 0), 10);   // Min wins
    EXPECT_EQ(IcRound(2.5L), 2);
    EXPECT_EQ(IcRound(3.5L), 4);
    EXPECT_EQ(IcRound(-2.5L), -2);
    EXPECT_EQ(IcRound(1e30L), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(IcRound(-1e30L), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(IcRound(std::numeric_limits<long double>::quiet_NaN()), 0);
}

// Each channel moves from the first colour towards the second by Step/Steps of the difference.
// Halfway from black to white is 127.5, which rounds to the even 128. A step count of 0 acts as 1,
// steps past the end stop at the second colour, and a system colour such as clWindow survives when
// both ends are equal.
TEST(IcColours, CalcColorInterpolatesPerChannel)
{
    EXPECT_EQ(IcCalcColor(clBlack, clWhite, 10, 5), RGB(128, 128, 128));   // 127.5 to even
    EXPECT_EQ(IcCalcColor(clBlack, clWhite, 10, 0), clBlack);
    EXPECT_EQ(IcCalcColor(clBlack, clWhite, 10, 10), clWhite);
    EXPECT_EQ(IcCalcColor(clRed, clBlue, 0, 1), clBlue);   // Steps 0 counts as 1
    EXPECT_EQ(IcCalcColor(clWindow, clWindow, 4, 2), clWindow);
    EXPECT_EQ(IcCalcColor(clBlack, clWhite, 2, 9), clWhite);   // saturates past the end
}

// A point at x equal to Right falls outside, while one at y equal to Bottom falls inside. Touching
// rectangles meet in a strip of zero width. The centre and radius use integer halves: 11/2 is 5,
// 5/2 is 2, and the radius is half the smaller side.
TEST(IcGeometry, RectanglesAndRotation)
{
    EXPECT_FALSE(IcInRect(10, 10, Rect(0, 0, 10, 10)));
    EXPECT_TRUE(IcInRect(5, 10, Rect(0, 0, 10, 10)));
    TRect r;
    EXPECT_TRUE(IcRectIntersection(Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), r));   // touching
    EXPECT_EQ(r, Rect(10, 0, 10, 10));
    EXPECT_FALSE(IcRectIntersection(Rect(0, 0, 10, 10), Rect(11, 0, 20, 10), r));
    EXPECT_TRUE(IcRectInRect(Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)));
    EXPECT_FALSE(IcRectInRect(Rect(0, 0, 11, 10), Rect(0, 0, 10, 10)));
    EXPECT_EQ(IcCenterPoint(Rect(0, 0, 11, 5)), Point(5, 2));
    EXPECT_EQ(IcGetRadius(Rect(0, 0, 30, 11)), 5);
    // IcGetMaxRect widens the box to take in the point, so (-3, 15) moves Left to -3 and Bottom to
    // 15. IcBorder then pulls each side inward by 2.
    r = Rect(0, 0, 10, 10);
    IcGetMaxRect(-3, 15, r);
    EXPECT_EQ(r, Rect(-3, 0, 10, 15));
    IcBorder(r, 2);
    EXPECT_EQ(r, Rect(-1, 2, 8, 13));

    // Clockwise turns towards positive y in screen coordinates, so (10, 0) about the origin by 90
    // lands on (0, 10). In the last case (5, -5) sits 10 above (5, 5); 45 degrees gives 7.07 on
    // each axis, rounded to (12, -2).
    struct Case { TPoint P; TPoint C; float Angle; bool Clockwise; TPoint Expected; };
    const Case cases[] = {
        {{10, 0}, {0, 0}, 90, true, {0, 10}},
        {{10, 0}, {0, 0}, 90, false, {0, -10}},
        {{15, 5}, {5, 5}, 180, true, {-5, 5}},
        {{5, -5}, {5, 5}, 45, true, {12, -2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IcRotate(c.P, c.C, c.Angle, c.Clockwise), c.Expected) << c.Angle;
}

// The box of the ink a text left on a white bitmap.
TRect InkBox(TBitmap& B)
{
    // The box starts inverted, with Left and Top at the far side and Right and Bottom at -1, so
    // the first ink pixel sets all four sides through IcGetMaxRect. The 0xFFFFFF mask ignores the
    // top byte of each pixel.
    TRect r{B.Width(), B.Height(), -1, -1};
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x)
            if ((B.ScanLine(y)[x] & 0xFFFFFF) != 0xFFFFFF)
                IcGetMaxRect(x, y, r);
    return r;
}

// A clear brush means that only glyph pixels differ from white. toBotRight puts the box's
// bottom-right corner at the given point, so all ink must fall within w by h above and to the left
// of (150, 80).
TEST(IcText, TextOutPlacesTheNamedPointOfTheBox)
{
    TBitmap b(200, 100);
    TCanvas* c = b.Canvas();
    c->Font()->SetColor(clBlack);
    c->Brush()->SetStyle(bsClear);
    int w = 0, h = 0;
    TPoint half;
    // The half point is the integer half of the measured width and height.
    IcGetTextSize(c, w, h, half, "WWWW");
    ASSERT_GT(w, 0);
    EXPECT_EQ(half, Point(w / 2, h / 2));
    IcTextOut(c, 150, 80, "WWWW", toBotRight);
    const TRect ink = InkBox(b);
    EXPECT_LE(ink.Right, 150);
    EXPECT_GE(ink.Left, 150 - w);
    EXPECT_LE(ink.Bottom, 80);
    EXPECT_GE(ink.Top, 80 - h);

    // The text is split at ';' and the widest token wins, here the three-character one.
    int maxW = 0, height = 0;
    IcGetMaxTokenSize(c, maxW, height, "W;WWW;WW");
    EXPECT_EQ(maxW, c->TextWidth("WWW"));
}

}  // namespace

// ------------------------------------------------------------ opening files

namespace {

// Each test gets a folder named after the process id that holds manual.txt, and hooks the shell
// open call.
class IcExecuteFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = std::filesystem::temp_directory_path() / ("icexec_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
        std::ofstream(Dir / "manual.txt") << "x";
        // The hook records every name handed to the shell and answers with Opens, which a test may
        // flip before calling.
        SetShellOpenHook([this](const std::string& S) {
            Asked.push_back(S);
            return Opens;
        });
    }
    // The hook is cleared before the folder is deleted, so later tests reach the real shell call.
    void TearDown() override
    {
        SetShellOpenHook(nullptr);
        std::filesystem::remove_all(Dir);
    }
    std::filesystem::path Dir;
    std::vector<std::string> Asked;
    bool Opens = true;
};

// A relative name is resolved against the given folder and handed over as a full path, without the
// parameters. A name with a scheme prefix goes through without a file check. Success is any result
// above 32.
TEST_F(IcExecuteFileTest, OpensExistingFilesAndUrlsOnly)
{
    const std::string Manual = (Dir / "manual.txt").string();
    EXPECT_GT(IcExecuteFile("manual.txt", "", Dir.string(), 1), 32);
    EXPECT_GT(IcExecuteFile(Manual, "-p", "", 1), 32);
    EXPECT_GT(IcExecuteFile("mailto:service@example.org", "", "", 1), 32);
    EXPECT_EQ(Asked, (std::vector<std::string>{Manual, Manual, "mailto:service@example.org"}));

    // A missing or empty name returns 2 without reaching the hook.
    Asked.clear();
    EXPECT_EQ(IcExecuteFile("missing.txt", "", Dir.string(), 1), 2);
    EXPECT_EQ(IcExecuteFile("", "", Dir.string(), 1), 2);
    EXPECT_TRUE(Asked.empty());

    // When the hook refuses, the call returns 31.
    Opens = false;
    EXPECT_EQ(IcExecuteFile(Manual, "", "", 1), 31);
}

TEST_F(IcExecuteFileTest, LongNamesAreNotCutShort)
{
    // A name cut to 79 characters would open a different file or none.
    const std::filesystem::path Deep = Dir / std::string(60, 'd') / std::string(60, 'e');
    std::filesystem::create_directories(Deep);
    std::ofstream(Deep / "calibration.zrb") << "1";
    const std::string Name = (Deep / "calibration.zrb").string();
    // The path must pass 79 characters for this test to say anything.
    ASSERT_GT(Name.size(), 79u);
    EXPECT_GT(IcExecuteFile(Name, "", "", 1), 32);
    EXPECT_EQ(Asked, std::vector<std::string>{Name});
}

}  // namespace
