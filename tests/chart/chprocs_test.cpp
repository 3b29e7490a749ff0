// The chart library's free routines: palette, date-time steps, field
// splitting, unique names, sorting, hit tests, segment crossing, text
// export, bitmap resources and the library's cursor.
#include "chart/engine/ChProcs.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesLine.h"
#include "platform/streaming/Streams.h"
#include "tests/support/Artifacts.h"
#include "tests/support/Bitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// Builds a whole-day value; tests add fractions of a day to it for a time of day, e.g. + 10.5 / 24
// for 10:30.
TDateTime D(int Y, int M, int Day) { return EncodeDate(Y, M, Day); }

// Formats a date as yyyy-mm-dd and appends " +time" when T has a fractional part. A check can then
// also catch a routine that keeps the time of day. Re-encoding the decoded parts drops the
// fraction before formatting.
std::string Ymd(TDateTime T)
{
    uint16_t Y, M, Dd;
    DecodeDate(T, Y, M, Dd);
    return FormatDateTime("yyyy-mm-dd", EncodeDate(Y, M, Dd)) + (T != std::floor(T) ? " +time" : "");
}

}  // namespace

// Index 21 gives the colour of index 1 and -1 gives that of 19, so indexes wrap over the 20-entry
// default palette in both directions; -20 wraps to 0.
TEST(ChProcs, PaletteCyclesAndNeverDividesByAnEmptyPalette)
{
    SetDefaultColorPalette();
    const struct {
        int Index;
        TColor Expected;
    } Cases[] = {{0, RGB(255, 0, 0)}, {1, RGB(0, 128, 0)}, {19, RGB(160, 160, 164)}, {21, RGB(0, 128, 0)},
                 {-1, RGB(160, 160, 164)}, {-20, RGB(255, 0, 0)}};
    for (const auto& K : Cases)
        EXPECT_EQ(GetDefaultColor(K.Index), K.Expected) << K.Index;

    // With two colours, index 3 wraps to 3 mod 2 = 1, the white entry.
    SetDefaultColorPalette({clBlack, clWhite});
    EXPECT_EQ(GetDefaultColor(3), clWhite);
    // One colour or none brings the default palette back.
    SetDefaultColorPalette({clBlack});
    EXPECT_EQ(ColorPalette.size(), 20u);
    SetDefaultColorPalette({clBlack, clWhite});
    SetDefaultColorPalette(std::vector<TColor>{});
    // 21 mod 20 = 1 gives the default index-1 green. In the two-colour palette, 21 would have
    // given white.
    EXPECT_EQ(GetDefaultColor(21), RGB(0, 128, 0));
    // A palette emptied from outside still answers.
    ColorPalette.clear();
    // The global vector is cleared directly, yet index 2 is still expected to give the third
    // default colour instead of reducing the index by a size of zero.
    EXPECT_EQ(GetDefaultColor(2), RGB(255, 255, 0));
    // Restores the default palette so later tests see the shared global as they expect.
    SetDefaultColorPalette();
}

TEST(ChProcs, DateTimeStepsFindTheirNeighbours)
{
    // Each pair is a step and the next larger standard step. 400 and 0 both give 365, and 182
    // moves up to a year.
    const struct {
        double Step, Next;
    } Next[] = {{0.75, 1}, {400, 365}, {0, 365}, {182, 365}, {1, 2}, {1.0 / 86400, 5.0 / 86400}, {15, 30}};
    for (const auto& K : Next)
        EXPECT_DOUBLE_EQ(NextDateTimeStep(K.Step), K.Next) << K.Step;

    // Only exact step lengths are recognised: 15 days is dtHalfMonth but 16 is dtNone, and 182 is
    // dtSixMonths while 183 is dtNone.
    const struct {
        double Step;
        TDateTimeStep Found;
    } Find[] = {{15, dtHalfMonth}, {16, dtNone}, {1, dtOneDay}, {365, dtOneYear}, {1.0 / 24, dtOneHour},
                {1.0 / 86400000, dtOneMillisecond}, {182, dtSixMonths}, {183, dtNone}};
    for (const auto& K : Find)
        EXPECT_EQ(FindDateTimeStep(K.Step), K.Found) << K.Step;

    // A 2-day step is expected to use the short date format and a 1-day step the short time
    // format.
    EXPECT_EQ(DateTimeDefaultFormat(2), ChShortDateFormat);
    EXPECT_EQ(DateTimeDefaultFormat(1), ChShortTimeFormat);
}

TEST(ChProcs, RoundDateGoesToTheStartOfItsStep)
{
    // 10:30 on 20 March 2003. The hour case must still come back as a whole day, because Ymd would
    // otherwise add " +time".
    const TDateTime T = D(2003, 3, 20) + 10.5 / 24;
    const struct {
        TDateTimeStep Step;
        const char* Expected;
    } Cases[] = {{dtHalfMonth, "2003-03-15"}, {dtOneYear, "2003-01-01"}, {dtThreeMonths, "2003-03-01"},
                 {dtOneHour, "2003-03-20"}};
    for (const auto& K : Cases)
        EXPECT_EQ(Ymd(ChRoundDate(T, K.Step)), K.Expected) << K.Step;
    // 14 March is before the 15th, so half-month rounding takes it back to the 1st.
    EXPECT_EQ(Ymd(ChRoundDate(D(2003, 3, 14), dtHalfMonth)), "2003-03-01");
    // 1 January 1900 and before stay as they are.
    EXPECT_DOUBLE_EQ(ChRoundDate(1.75, dtOneYear), 1.75);
    // Both 1.75 and 2.0 come back unchanged, fraction included.
    EXPECT_DOUBLE_EQ(ChRoundDate(2.0, dtOneYear), 2.0);
}

TEST(ChProcs, DateTimeIncrementMovesByCalendarSteps)
{
    // Month-type steps land on the 1st of a month, e.g. six months from 10 Sep 2003 gives 1 Mar
    // 2004. Year steps keep the day and clamp 29 February to the 28th.
    const struct {
        const char* Name;
        TDateTime From;
        TDateTimeStep Step;
        bool Forward;
        const char* Expected;
    } Cases[] = {
        // Half months: forwards to the 15th or the next 1st, backwards to the 15th or 1st.
        {"half fwd from 1st", D(2003, 1, 1), dtHalfMonth, true, "2003-01-15"},
        {"half fwd from 14th", D(2003, 1, 14), dtHalfMonth, true, "2003-01-15"},
        {"half fwd from 15th", D(2003, 1, 15), dtHalfMonth, true, "2003-02-01"},
        {"half fwd from 20th", D(2003, 1, 20), dtHalfMonth, true, "2003-02-01"},
        {"half fwd over year end", D(2002, 12, 20), dtHalfMonth, true, "2003-01-01"},
        {"half back from 1st", D(2003, 1, 1), dtHalfMonth, false, "2002-12-15"},
        {"half back from 20th", D(2003, 1, 20), dtHalfMonth, false, "2003-01-15"},
        {"half back from 15th", D(2003, 1, 15), dtHalfMonth, false, "2003-01-01"},
        {"month fwd", D(2003, 1, 31), dtOneMonth, true, "2003-02-01"},
        {"six months fwd over year end", D(2003, 9, 10), dtSixMonths, true, "2004-03-01"},
        {"three months back", D(2003, 2, 10), dtThreeMonths, false, "2002-11-01"},
        {"three months back from March", D(2003, 3, 10), dtThreeMonths, false, "2002-12-01"},
        {"two months back", D(2003, 5, 10), dtTwoMonths, false, "2003-03-01"},
        {"year fwd", D(2003, 6, 7), dtOneYear, true, "2004-06-07"},
        {"year fwd from 29 Feb", D(2004, 2, 29), dtOneYear, true, "2005-02-28"},
        {"year back from 29 Feb", D(2004, 2, 29), dtOneYear, false, "2003-02-28"},
    };
    for (const auto& K : Cases) {
        // Adds 06:00, so each result also shows whether a calendar step drops the time part; no
        // expected value carries " +time".
        TDateTime V = K.From + 0.25;
        // The amount 99 does not appear in any expected date: the calendar steps move by their own
        // length.
        ChDateTimeIncrement(true, K.Forward, V, 99, K.Step);
        EXPECT_EQ(Ymd(V), K.Expected) << K.Name;
    }
    // Other steps, and plain numbers, move by the amount.
    TDateTime V = 10;
    // dtOneDay is not among the calendar steps above, so 10 plus the amount 0.5 gives 10.5.
    ChDateTimeIncrement(true, true, V, 0.5, dtOneDay);
    EXPECT_DOUBLE_EQ(V, 10.5);
    // With the first flag false the month step is not applied: 10.5 minus the amount 2 gives 8.5.
    ChDateTimeIncrement(false, false, V, 2, dtOneMonth);
    EXPECT_DOUBLE_EQ(V, 8.5);
}

TEST(ChProcs, FieldsSplitAtTheSeparator)
{
    // An empty text has 0 fields. A trailing separator adds an empty last field ("a;b;" has 3).
    // Index 0 gives "", and index 5 on "a;b" gives the last field "b".
    const struct {
        const char* Text;
        int Count;
        int Index;
        const char* Field;
    } Cases[] = {{"", 0, 1, ""},     {"a", 1, 1, "a"},      {"a;b;", 3, 3, ""},      {"a;b", 2, 5, "b"},
                 {"a;b", 2, 0, ""},  {"a;;c", 3, 2, ""},    {"x;yy;zzz", 3, 2, "yy"}};
    for (const auto& K : Cases) {
        EXPECT_EQ(ChNumFields(K.Text), K.Count) << K.Text;
        EXPECT_EQ(ChExtractField(K.Text, K.Index), K.Field) << K.Text << " #" << K.Index;
    }
    // A two-character separator is matched as a whole, so ", " splits "a, b, c" into three.
    EXPECT_EQ(ChNumFields("a, b, c", ", "), 3);
    EXPECT_EQ(ChExtractField("a, b, c", 2, ", "), "b");
    EXPECT_EQ(ChFieldsSeparator, ";");
    // With no replacement given, the character is removed rather than substituted.
    EXPECT_EQ(ReplaceChar("1,234.5", ','), "1234.5");
    EXPECT_EQ(ReplaceChar("a-b-c", '-', '+'), "a+b+c");
    // Converting to the local format and back must restore the invariant pattern.
    EXPECT_EQ(LocalToInvariantFormat(InvariantToLocalFormat("#,##0.00")), "#,##0.00");
}

TEST(ChProcs, UniqueNameTakesTheFirstFreeNumber)
{
    TComponent Owner(nullptr);
    auto* S1 = new TComponent(&Owner);
    S1->SetName("Series1");
    auto* S2 = new TComponent(&Owner);
    S2->SetName("Series2");
    // Series1 and Series2 are taken, so the first free number is 3; a base with no existing names
    // starts at 1.
    EXPECT_EQ(ChGetUniqueName(&Owner, "Series"), "Series3");
    EXPECT_EQ(ChGetUniqueName(&Owner, "Axis"), "Axis1");
    // Without an owner there are no names to clash with, so numbering starts at 1.
    EXPECT_EQ(ChGetUniqueName(nullptr, "Series"), "Series1");
}

TEST(ChProcs, SortOrdersAnyRangeThroughItsCallbacks)
{
    // A fixed seed keeps the data, and so any failure, reproducible.
    std::mt19937 Random(7);
    // Sizes 0 and 1 pass the ranges 0..-1 and 0..0; 257 exercises a longer run with many equal
    // keys.
    for (int N : {0, 1, 2, 3, 10, 257}) {
        std::vector<int> V(static_cast<size_t>(N));
        for (int& X : V)
            X = static_cast<int>(Random() % 20);   // plenty of duplicates
        std::vector<int> Expected = V;
        std::sort(Expected.begin(), Expected.end());
        // ChSort sees only indexes. The comparer returns V[A] - V[B] (values below 20, so no
        // overflow) and the swapper exchanges elements, so V itself ends up sorted.
        ChSort(
            0, N - 1, [&](int A, int B) { return V[static_cast<size_t>(A)] - V[static_cast<size_t>(B)]; },
            [&](int A, int B) { std::swap(V[static_cast<size_t>(A)], V[static_cast<size_t>(B)]); });
        EXPECT_EQ(V, Expected) << N;
    }
    // Only the given range moves.
    std::vector<int> V = {9, 5, 4, 3, 0};
    // Sorting indexes 1 to 3 turns 5, 4, 3 into 3, 4, 5 and leaves the 9 and 0 at the ends.
    ChSort(1, 3, [&](int A, int B) { return V[static_cast<size_t>(A)] - V[static_cast<size_t>(B)]; },
           [&](int A, int B) { std::swap(V[static_cast<size_t>(A)], V[static_cast<size_t>(B)]); });
    EXPECT_EQ(V, (std::vector<int>{9, 3, 4, 5, 0}));
}

TEST(ChProcs, PointHitTests)
{
    // Tolerance widens the hit area. (12,12) lies past the end of the 0..10 diagonal and hits only
    // with tolerance 3, while (-5,-5) misses even then. Endpoints may come in either order.
    const struct {
        TPoint P;
        TPoint A, B;
        int Tolerance;
        bool Hit;
    } Lines[] = {
        {{5, 5}, {0, 0}, {10, 10}, 0, true},   {{5, 7}, {0, 0}, {10, 10}, 0, false},
        {{12, 12}, {0, 0}, {10, 10}, 0, false}, {{12, 12}, {0, 0}, {10, 10}, 3, true},
        {{-2, -2}, {0, 0}, {10, 10}, 3, true},  {{-5, -5}, {0, 0}, {10, 10}, 3, false},
        {{5, 0}, {10, 0}, {0, 0}, 0, true},     {{0, 5}, {0, 0}, {0, 10}, 0, true},
        {{1, 5}, {0, 0}, {0, 10}, 0, false},    {{0, 11}, {0, 0}, {0, 10}, 2, true},
    };
    for (const auto& K : Lines)
        EXPECT_EQ(PointInLine(K.P, K.A, K.B, K.Tolerance), K.Hit)
            << K.P.X << "," << K.P.Y << " tol " << K.Tolerance;

    const std::vector<TPoint> Square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const struct {
        TPoint P;
        bool Inside;
    } Polygon[] = {{{5, 5}, true}, {{0, 5}, true}, {{5, 0}, true}, {{10, 5}, false}, {{5, 10}, false},
                   {{11, 5}, false}};
    for (const auto& K : Polygon)
        EXPECT_EQ(PointInPolygon(K.P, Square), K.Inside) << K.P.X << "," << K.P.Y;
    // An empty polygon contains no point.
    EXPECT_FALSE(PointInPolygon({0, 0}, {}));
    // Far-off coordinates do not overflow the edge test.
    EXPECT_TRUE(PointInPolygon({0, 0}, {{-2000000000, -60000}, {2000000000, -60000}, {0, 60000}}));

    EXPECT_TRUE(PointInTriangle({5, 5}, 0, 10, 10, 0));
    EXPECT_FALSE(PointInTriangle({1, 1}, 0, 10, 10, 0));
    EXPECT_TRUE(PointInHorizTriangle({2, 5}, 0, 10, 0, 10));
    EXPECT_FALSE(PointInHorizTriangle({9, 1}, 0, 10, 0, 10));

    // The 20x10 box gives an ellipse centred at (10,5). Both ends of its horizontal axis, x = 0
    // and x = 20, count as inside, a corner point like (1,1) does not, and (0,0) in a box one
    // pixel wide is outside.
    const struct {
        TPoint P;
        TRect R;
        bool Inside;
    } Ellipses[] = {{{10, 5}, {0, 0, 20, 10}, true},  {{0, 5}, {0, 0, 20, 10}, true},
                    {{1, 1}, {0, 0, 20, 10}, false},  {{20, 5}, {0, 0, 20, 10}, true},
                    {{21, 5}, {0, 0, 20, 10}, false}, {{0, 0}, {0, 0, 1, 10}, false}};
    for (const auto& K : Ellipses)
        EXPECT_EQ(PointInEllipse(K.P, K.R), K.Inside) << K.P.X << "," << K.P.Y;
}

TEST(ChProcs, CrossingLinesHandlesVerticalAndParallelSegments)
{
    // Crossings are tested on the segments, not the infinite lines. For "first vertical", the line
    // from (0,0) to (10,2) has slope 0.2, so at x = 5 it gives y = 1.
    const struct {
        const char* Name;
        double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
        bool Crosses;
        double X, Y;
    } Cases[] = {
        {"diagonals", 0, 0, 10, 10, 0, 10, 10, 0, true, 5, 5},
        {"first vertical", 5, -10, 5, 10, 0, 0, 10, 2, true, 5, 1},
        {"second vertical", 0, 0, 10, 10, 3, -5, 3, 20, true, 3, 3},
        {"both vertical", 1, 0, 1, 10, 2, 0, 2, 10, false, NAN, NAN},
        {"parallel", 0, 0, 10, 0, 0, 1, 10, 1, false, NAN, NAN},
        {"collinear", 0, 0, 10, 0, 5, 0, 15, 0, false, NAN, NAN},
        {"lines cross beyond the segments", 0, 0, 1, 1, 0, 10, 10, 9, false, NAN, NAN},
        {"cross and perpendicular", 0, 5, 10, 5, 4, 0, 4, 10, true, 4, 5},
    };
    for (const auto& K : Cases) {
        // Every case needs finite outputs, including the vertical and parallel ones. The NAN
        // expectations are not compared because those cases do not cross.
        double X = -1, Y = -1;
        EXPECT_EQ(CrossingLines(K.X1, K.Y1, K.X2, K.Y2, K.X3, K.Y3, K.X4, K.Y4, X, Y), K.Crosses) << K.Name;
        EXPECT_TRUE(std::isfinite(X) && std::isfinite(Y)) << K.Name;
        if (K.Crosses) {
            EXPECT_NEAR(X, K.X, 1e-9) << K.Name;
            EXPECT_NEAR(Y, K.Y, 1e-9) << K.Name;
        }
    }
}

namespace {

// Fixed two-row tab-separated text with CRLF endings, so the saved bytes can be compared exactly.
class TTextExport : public TChExportData {
public:
    std::string AsString() override { return "x\ty\r\n1\t2\r\n"; }
};

}  // namespace

TEST(ChProcs, ExportDataWritesItsTextAsItStands)
{
    const std::string File = Artifact("chprocs_export.txt");
    {
        // Fills the file with longer text first, so a save that did not truncate would leave its
        // tail behind.
        std::ofstream Old(File);
        Old << "an older and much longer content that must go";
    }
    TTextExport E;
    E.SaveToFile(File);
    // A binary read keeps the CRLF endings as written.
    std::ifstream In(File, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    EXPECT_EQ(S.str(), "x\ty\r\n1\t2\r\n");
    EXPECT_THROW(E.SaveToFile("/nonexistent-folder/x.txt"), EFileError);

    TMemoryStream M;
    // The "ab" written first must still precede the export, so SaveToStream writes at the stream's
    // current position.
    M.WriteBuffer("ab", 2);
    E.SaveToStream(&M);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size())),
              "abx\ty\r\n1\t2\r\n");
}

namespace {

// The bytes of a PNG file of a W x H picture in one colour.
std::string PngOf(int W, int H, TColor Colour)
{
    // Saves a solid-colour bitmap through a scratch file and returns its bytes, which the resource
    // test registers as picture data.
    TBitmap B(W, H);
    B.Canvas()->Brush()->SetColor(Colour);
    B.Canvas()->FillRect({0, 0, W, H});
    // Every call reuses this one file; its bytes are read back before the next call overwrites it.
    const std::string File = Artifact("chprocs_resource.png");
    B.SaveToFile(File);
    std::ifstream In(File, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

}  // namespace

// The editor picture of a class is the program's bitmap resource named
// after the class, else after its parent class; nothing found (or bytes
// that hold no picture) leaves the bitmap as it was.
TEST(ChProcs, EditorPictureFromTheResourceOfTheClassOrItsParent)
{
    // TLineSeries has no resource of its own here, so it gets the TCustomSeries picture. The
    // lower-case "tpointseries" must still match TPointSeries, and the TFastLineSeries bytes hold
    // no picture.
    RegisterBitmapResource("TCustomSeries", PngOf(4, 3, clRed));
    RegisterBitmapResource("tpointseries", PngOf(5, 2, clBlue));
    RegisterBitmapResource("TFastLineSeries", "no picture");
    TBitmap B(2, 2);
    TLineSeries Line(nullptr);
    ChGetBitmapEditor(&Line, B);
    EXPECT_EQ(B.Width(), 4);
    EXPECT_EQ(PixelOf(B, 3, 2), clRed);
    TPointSeries Point(nullptr);
    ChGetBitmapEditor(&Point, B);
    EXPECT_EQ(B.Width(), 5);
    EXPECT_EQ(PixelOf(B, 0, 0), clBlue);

    // Kept is expected to read white at 2x2. Neither the unusable TFastLineSeries bytes nor two
    // unknown names may change it, but a known second name loads the 4-wide picture.
    TBitmap Kept(2, 2);
    TFastLineSeries Fast(nullptr);
    ChGetBitmapEditor(&Fast, Kept);
    ChLoadBitmap(Kept, "NoSuchPicture", "NorThisOne");
    EXPECT_EQ(Kept.Width(), 2);
    EXPECT_EQ(PixelOf(Kept, 1, 1), clWhite);
    ChLoadBitmap(Kept, "NoSuchPicture", "TCustomSeries");
    EXPECT_EQ(Kept.Width(), 4);
}

// The library entered its hand cursor when the program started.
TEST(ChProcs, HandCursorIsEnteredAtStartUp)
{
    EXPECT_EQ(Screen->Cursors(crChartHand), crHandPoint);
    // The id value itself is pinned by the test.
    EXPECT_EQ(crChartHand, 2020);
}

TEST(ChProcs, EditorOptionsKeepTheirValuesPerUser)
{
    const std::string Config = Artifact("chprocs_config");
    // Points the per-user config root at a test folder. The old options file is removed first, so
    // the reads below fall back to their defaults.
    setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
    std::remove(ChEditorOptionsFile().c_str());
    EXPECT_EQ(ChEditorOptionsFile(), Config + "/ChartLibrary/Editor.ini");
    EXPECT_TRUE(ChReadBoolOption("TreeView", true));
    EXPECT_EQ(ChReadIntegerOption("Height", 300), 300);
    ChSaveBoolOption("TreeView", false);
    ChSaveIntegerOption("Height", 420);
    EXPECT_FALSE(ChReadBoolOption("TreeView", true));
    EXPECT_EQ(ChReadIntegerOption("Height", 300), 420);
    // A key that was not saved returns the given default.
    EXPECT_EQ(ChReadIntegerOption("Width", 7), 7);
    // Unsets the variable so later tests do not inherit the test folder.
    unsetenv("XDG_CONFIG_HOME");
}
