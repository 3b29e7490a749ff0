/*
 * Unit tests for the analyzer's free helpers: water vapour pressure, the seconds within a day of a
 * date-time, h:mm:ss parsing and formatting, widening a range to a minimum span, percent
 * differences and their text, version strings as integers, and typed decimal numbers turned into
 * scaled integer counts. Most tests walk a table of cases and stream each row's inputs into the
 * failure message, so a failing row can be found. The tests share no state and can run in any
 * order.
 */
#include "analyzer/Functions.h"

#include "analyzer/Types.h"
#include "analyzer/Units.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Functions, WaterVapourPressure)
{
    EXPECT_FLOAT_EQ(SaturationPressureH2O(37), 47.56229f);
    EXPECT_FLOAT_EQ(SaturationPressureH2O(0), 5.931f);
    // These checks show the vapour pressure is linear in the first argument: 50 gives half of the
    // saturation value at 37 degrees, 100 gives all of it, and 0 gives an exact zero.
    EXPECT_FLOAT_EQ(WaterVapourPressure(50, 37), 47.56229f / 2);
    EXPECT_FLOAT_EQ(WaterVapourPressure(100, 37), 47.56229f);
    EXPECT_EQ(WaterVapourPressure(0, 37), 0.0f);
}

TEST(Functions, TimeOfDaySeconds)
{
    // 1 h 2 min 3 s 500 ms is 3600 + 120 + 3 + 0.5 = 3723.5 seconds.
    const TDateTime Time = EncodeTime(1, 2, 3, 500);
    EXPECT_FLOAT_EQ(TimeOfDaySeconds(Time), 3723.5f);
    // The date part does not count.
    EXPECT_FLOAT_EQ(TimeOfDaySeconds(EncodeDate(2024, 3, 1) + Time), 3723.5f);
    // A difference taken the wrong way round counts by its size.
    EXPECT_FLOAT_EQ(TimeOfDaySeconds(-EncodeTime(0, 0, 10, 0)), 10.0f);
    // The last millisecond of the day keeps its fraction, so the result is not rounded to a whole
    // second.
    EXPECT_FLOAT_EQ(TimeOfDaySeconds(EncodeTime(23, 59, 59, 999)), 86399.999f);
    // A date-time of zero is midnight and must give exactly zero.
    EXPECT_EQ(TimeOfDaySeconds(0), 0.0f);
}

TEST(Functions, ParseTimeReadsThreeNumbers)
{
    // Each row pairs a text with the whole number of seconds it must parse to.
    const struct {
        const char* Text;
        int Seconds;
    } Cases[] = {
        {"0:09:05", 9 * 60 + 5},
        {"0:10:00", 600},
        {"0:08:30", 8 * 60 + 30},
        {"1:2:3", 3723},
        {"23:59:59", 86399},
        {" 0:00:07 ", 7},
        {"2.30.00", 2 * 3600 + 30 * 60},   // any one character separates
    };
    for (const auto& c : Cases) {
        // Result starts at -1, so a parse that returns true without writing Result fails the check
        // below.
        TDateTime Result = -1;
        ASSERT_TRUE(ParseTime(c.Text, Result)) << c.Text;
        // TDateTime counts days, so multiplying by SecsPerDay gives seconds; for example "0:09:05"
        // parses to 545/86400 of a day. The tolerance covers rounding in that fraction.
        EXPECT_NEAR(Result * SecsPerDay, c.Seconds, 1e-6) << c.Text;
    }
}

TEST(Functions, ParseTimeRefusesTimesThatDoNotExistOrMalformedText)
{
    // The refused texts are out-of-range fields, an hour too large for any integer, empty or
    // non-numeric text, two or four fields, empty fields, trailing characters and signs.
    const char* Cases[] = {
        "24:00:00", "0:60:00", "0:00:60", "99:99:99", "99999999999:0:0",
        "", "abc", "1:2", "1:2:", "1::2", ":1:2", "1:2:3:4", "1:2:3x", "-1:2:3", "1:-2:3",
    };
    for (const char* Text : Cases) {
        // Result is preset so the test can check that a refused parse leaves it as it was.
        TDateTime Result = 0.25;
        EXPECT_FALSE(ParseTime(Text, Result)) << '"' << Text << '"';
        // Exact equality holds here because a refused parse must not write Result at all.
        EXPECT_EQ(Result, 0.25) << "result touched by " << Text;
    }
}

TEST(Functions, FormatTimeHasNoLeadingZeroOnTheHour)
{
    // Parsing then formatting checks the round trip: the hour has no padding, while minutes and
    // seconds keep two digits.
    TDateTime Time = 0;
    ASSERT_TRUE(ParseTime("0:09:05", Time));
    EXPECT_EQ(FormatTime(Time), "0:09:05");
    EXPECT_EQ(FormatTime(EncodeTime(13, 5, 9, 0)), "13:05:09");
    // The date part is dropped, so only 7:00:00 is printed.
    EXPECT_EQ(FormatTime(EncodeDate(2020, 1, 2) + EncodeTime(7, 0, 0, 0)), "7:00:00");
}

TEST(Functions, EnsureMinSpan)
{
    // Each row is a range, a required span and the range expected afterwards. In the first row,
    // 10..11 is 1 wide, less than 4, so it is widened about its centre 10.5 by 2 on each side,
    // giving 8.5..12.5. The reversed pair 12..10 has centre 11, giving 10.5..11.5.
    const struct {
        float Lower, Upper, Span;
        float NewLower, NewUpper;
    } Cases[] = {
        {10, 11, 4, 8.5f, 12.5f},
        {10, 20, 4, 10, 20},    // wide enough
        {10, 14, 4, 10, 14},    // exactly wide enough
        {10, 11, 0, 10, 11},    // no span
        {10, 11, -1, 10, 11},   // negative span: none
        {12, 10, 1, 10.5f, 11.5f},   // a reversed pair is widened about its centre
        {-3, -3, 2, -4, -2},
        {0, 0, 0.5f, -0.25f, 0.25f},
    };
    for (const auto& c : Cases) {
        float Lower = c.Lower;
        float Upper = c.Upper;
        EnsureMinSpan(Lower, Upper, c.Span);
        // Every expected bound is a multiple of 0.25, which is exact in float, so exact equality
        // is used instead of a tolerance.
        EXPECT_EQ(Lower, c.NewLower) << c.Lower << ".." << c.Upper << " span " << c.Span;
        EXPECT_EQ(Upper, c.NewUpper) << c.Lower << ".." << c.Upper << " span " << c.Span;
    }
}

TEST(Functions, PercentDifference)
{
    // The rows fit (Value - Reference) / Reference * 100: 200 to 210 gives +5. With the negative
    // reference -50, the change to -25 gives 25 / -50 * 100 = -50, so the sign follows the
    // division rather than the direction of the change. A zero reference or NoValue on either side
    // gives NoValue.
    const struct {
        float Reference, Value, Difference;
    } Cases[] = {
        {200, 210, 5},
        {200, 190, -5},
        {3, 4, 100.0f / 3.0f},
        {-50, -25, -50},
        {0, 5, NoValue},
        {NoValue, 5, NoValue},
        {5, NoValue, NoValue},
    };
    for (const auto& c : Cases)
        EXPECT_EQ(PercentDifference(c.Reference, c.Value), c.Difference) << c.Reference << " " << c.Value;
}

TEST(Functions, FormatPercentDifference)
{
    // The third argument is the FormatFloat pattern, and the last one adds the "%" sign. When
    // there is no difference, "-----" is printed whatever the flag is.
    EXPECT_EQ(FormatPercentDifference(200, 190, "0.0", true), "-5.0%");
    EXPECT_EQ(FormatPercentDifference(200, 190, "0.0", false), "-5.0");
    EXPECT_EQ(FormatPercentDifference(3, 4, "0.00", true), "33.33%");
    EXPECT_EQ(FormatPercentDifference(0, 5, "0.0", true), "-----");
    EXPECT_EQ(FormatPercentDifference(NoValue, 5, "0.0", true), "-----");
    EXPECT_EQ(FormatPercentDifference(5, NoValue, "0.0", false), "-----");
}

TEST(Functions, VersionNumber)
{
    // Each row is a version text and its integer, major * 10000 + minor * 100 + patch; for example
    // "1.08.09" gives 10000 + 800 + 9 = 10809. Spaces around the text are allowed. Anything other
    // than three numbers split by single characters gives 0, and so does a field too large to
    // convert.
    const struct {
        const char* Text;
        int Number;
    } Cases[] = {
        {"1.05.14", 10514},
        {"1.05.13", 10513},
        {"1.08.09", 10809},
        {"2-0-1", 20001},
        {" 1.05.14 ", 10514},
        {"", 0},
        {"abc", 0},
        {"1.05", 0},
        {"1.05.", 0},
        {"1..05", 0},
        {"1.05.14x", 0},
        {"v1.05.14", 0},
        {"999999999999.1.1", 0},
    };
    for (const auto& c : Cases)
        EXPECT_EQ(VersionNumber(c.Text), c.Number) << '"' << c.Text << '"';
}

// A number the user typed reaches the analyzer as the count its decimal
// digits give, truncated (or rounded, 0.5 added) toward zero, also where its
// binary product with the scale falls just short of a whole count or just
// past one.
TEST(Functions, CountsOfTypedNumbers)
{
    // This offset is added in the temperature rows, so a Celsius value becomes a count of kelvin.
    constexpr double Kelvin = ZeroCelsiusKelvin;
    // In these rows, rounding means adding 0.5 and then truncating toward zero. For example, 20.5
    // + 273.15 = 293.65 truncates to 293 and rounds to 294. For -275.5 + 273.15 = -2.35,
    // truncating gives -2 and rounding gives -1.85, which truncates to -1. Values out of range
    // clamp to the int32 limits, infinity gives INT32_MAX and NaN gives 0.
    const struct {
        double Value;       // as typed, carried as a float where Float
        bool Float;
        int Decimals;
        double Offset;
        int32_t Truncated;
        int32_t Rounded;
    } Cases[] = {
        // Hundredths of L/min.
        {0.53, true, 2, 0, 53, 53},
        {0.53, false, 2, 0, 53, 53},
        {0.999, true, 2, 0, 99, 100},
        {0.29, true, 2, 0, 29, 29},
        {1.13, true, 2, 0, 113, 113},
        {0.01, true, 2, 0, 1, 1},
        {327.66, true, 2, 0, 32766, 32766},
        {655.35, true, 2, 0, 65535, 65535},
        // Millilitres, mmHg.
        {2999.6, true, 0, 0, 2999, 3000},
        {759.5, true, 0, 0, 759, 760},
        {759.45, true, 0, 0, 759, 759},
        {799.5, true, 0, 0, 799, 800},
        {500.4, true, 0, 0, 500, 500},
        // Degrees Celsius to kelvin.
        {20.5, false, 0, Kelvin, 293, 294},
        {26.85, false, 0, Kelvin, 300, 300},
        {37, false, 0, Kelvin, 310, 310},
        {-273.15, false, 0, Kelvin, 0, 0},
        {-274, false, 0, Kelvin, 0, 0},
        {-275.5, false, 0, Kelvin, -2, -1},
        // Toward zero on both sides; a sum of steps is the number shown.
        {-2.5, false, 0, 0, -2, -2},
        {-2.6, false, 0, 0, -2, -2},
        {0.1 + 0.2, false, 1, 0, 3, 3},
        {0, false, 2, 0, 0, 0},
        {1e-30, false, 2, 0, 0, 0},
        {3e9, false, 0, 0, INT32_MAX, INT32_MAX},
        {-3e9, false, 0, 0, INT32_MIN, INT32_MIN},
        {std::numeric_limits<double>::infinity(), false, 0, 0, INT32_MAX, INT32_MAX},
        {std::numeric_limits<double>::quiet_NaN(), false, 0, 0, 0, 0},
    };
    // SCOPED_TRACE attaches the row's value, type, scale and offset to every failure inside this
    // iteration.
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Value << (C.Float ? " (float)" : "") << " x 10^" << C.Decimals
                                        << " + " << C.Offset);
        // Float rows are narrowed first, so the float overload is tested with the float's own
        // binary value. For example, 0.53f times 100 must still count as 53, and 327.66f as 32766.
        if (C.Float) {
            const auto F = static_cast<float>(C.Value);
            EXPECT_EQ(TruncatedCount(F, C.Decimals, C.Offset), C.Truncated);
            EXPECT_EQ(RoundedCount(F, C.Decimals, C.Offset), C.Rounded);
        } else {
            EXPECT_EQ(TruncatedCount(C.Value, C.Decimals, C.Offset), C.Truncated);
            EXPECT_EQ(RoundedCount(C.Value, C.Decimals, C.Offset), C.Rounded);
        }
    }
}
