/*
 * Tests TSignalStats, which collects the samples of one signal and reports current, min, max,
 * mean, a 13-sample smoothed value and a stack sum, both as numbers and as texts in a display
 * unit. Setup fixes the names, base and display unit, decimals and a minimum span. Samples arrive
 * through AddSample, where NoValue marks a missing reading. Reset, Restore and the import setters
 * start the statistics again or carry them over. FormatKey must change whenever anything a text
 * depends on changes.
 */
#include "analyzer/Signalstats.h"

#include "analyzer/Types.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A flow signal with the same unit code as both base and display unit, decimals -1 and span 2;
// with decimals -1 its texts come out with two places, as "1.50" below shows.
TSignalStats FlowStats()
{
    TSignalStats Stats;
    Stats.Setup("Flow", "Flow", ucLPM, ucLPM, -1, 2);
    return Stats;
}

// Passes each value to AddSample in list order, so a NoValue in the list goes in as a sample too.
void Feed(TSignalStats& Stats, std::initializer_list<float> Values)
{
    for (float v : Values)
        Stats.AddSample(v);
}

}   // namespace

TEST(SignalStats, EveryTextReadsNoValueUntilTheFirstValidSample)
{
    TSignalStats Stats = FlowStats();
    EXPECT_EQ(Stats.FormatMean(false), "-----");
    EXPECT_EQ(Stats.FormatCurrent(false), "-----");
    EXPECT_EQ(Stats.FormatMax(false), "-----");
    // A NoValue sample alone does not end the pending reset; only the first valid one does.
    Stats.AddSample(NoValue);
    EXPECT_TRUE(Stats.ResetPending());
    EXPECT_EQ(Stats.FormatMin(false), "-----");
    Stats.AddSample(1.5f);
    EXPECT_FALSE(Stats.ResetPending());
    EXPECT_EQ(Stats.FormatMean(false), "1.50");
    EXPECT_EQ(Stats.FormatStack(false), "1.50");   // stack length never set: one value
}

// Over 1, 2, 3 the statistics give min 1, max 3 and mean 6 / 3 = 2, while Smoothed still holds the
// first sample. After Reset, Current keeps 3 but the texts are blank until a new value arrives,
// and then min, max and mean restart: for 10 and 7 they give 7, 10 and 8.5.
TEST(SignalStats, MinMaxMeanAndSmoothedAfterAReset)
{
    TSignalStats Stats = FlowStats();
    Feed(Stats, {1, 2, 3});
    EXPECT_EQ(Stats.Min(), 1);
    EXPECT_EQ(Stats.Max(), 3);
    EXPECT_EQ(Stats.Mean(), 2);
    EXPECT_EQ(Stats.Smoothed(), 1);   // no window completed yet
    EXPECT_EQ(Stats.Current(), 3);

    Stats.Reset();
    EXPECT_EQ(Stats.Current(), 3);
    EXPECT_EQ(Stats.FormatMin(false), "-----");
    Feed(Stats, {10, 7});
    EXPECT_EQ(Stats.Min(), 7);
    EXPECT_EQ(Stats.Max(), 10);
    EXPECT_EQ(Stats.Mean(), 8.5f);
}

// A smoothing window closes on its 13th sample, and that last sample also opens the next window.
TEST(SignalStats, SmoothingWindowsShareTheirBoundaryValue)
{
    TSignalStats Stats = FlowStats();
    for (int v = 1; v <= 12; ++v)
        Stats.AddSample(static_cast<float>(v));
    EXPECT_EQ(Stats.Smoothed(), 1);
    // The 13th value closes the first window: (1 + ... + 13) / 13 = 91 / 13 = 7.
    Stats.AddSample(13);
    EXPECT_EQ(Stats.Smoothed(), 7);   // average of 1..13
    for (int v = 14; v <= 24; ++v)
        Stats.AddSample(static_cast<float>(v));
    EXPECT_EQ(Stats.Smoothed(), 7);   // held until the next window completes
    // The second window runs from 13 through 25, so 13 is counted twice: (13 + ... + 25) / 13 =
    // 247 / 13 = 19.
    Stats.AddSample(25);
    EXPECT_EQ(Stats.Smoothed(), 19);  // average of 13..25
}

// After 1..6 a NoValue sample blanks Current and Smoothed, but min, max, mean and the open
// window's sum (21) and count (6) go on. The seven values after it close the window at 91 / 13.
TEST(SignalStats, NoValueSampleTouchesOnlyCurrentAndSmoothed)
{
    TSignalStats Stats = FlowStats();
    for (int v = 1; v <= 6; ++v)
        Stats.AddSample(static_cast<float>(v));
    Stats.AddSample(NoValue);
    EXPECT_EQ(Stats.Current(), NoValue);
    EXPECT_EQ(Stats.Smoothed(), NoValue);
    EXPECT_EQ(Stats.Min(), 1);
    EXPECT_EQ(Stats.Max(), 6);
    EXPECT_EQ(Stats.Mean(), 3.5f);
    EXPECT_EQ(Stats.SmoothSum(), 21);
    EXPECT_EQ(Stats.SmoothCount(), 6);
    EXPECT_EQ(Stats.FormatCurrent(false), "-----");
    for (int v = 7; v <= 13; ++v)
        Stats.AddSample(static_cast<float>(v));
    EXPECT_EQ(Stats.Smoothed(), 7);   // the window holds only the 13 valid values
    EXPECT_EQ(Stats.Mean(), 7);
}

// Each row sets a stack length, feeds the values and gives the expected StackResult after each
// one. A group's sum is published when its last value arrives and then held until the next group
// is complete. For length 3 over 1..7 that is 1 + 2 + 3 = 6, then 4 + 5 + 6 = 15, and 7 opens a
// third group.
TEST(SignalStats, StackSumsEveryCompleteGroup)
{
    const struct {
        int Size;
        std::vector<float> Values;
        std::vector<float> Results;   // FStackResult after each value
    } Cases[] = {
        {3, {1, 2, 3, 4, 5, 6, 7}, {NoValue, NoValue, 6, 6, 6, 15, 15}},
        // length 1 (and 0, which stores 1) publishes each value at once
        {1, {1, 2, 3}, {1, 2, 3}},
        {0, {4, 5, 6}, {4, 5, 6}},
        {2, {1, 2, 3, 4}, {NoValue, 3, 3, 7}},
    };
    for (const auto& c : Cases) {
        TSignalStats Stats = FlowStats();
        Stats.SetStackSize(c.Size);
        for (size_t i = 0; i < c.Values.size(); ++i) {
            Stats.AddSample(c.Values[i]);
            EXPECT_EQ(Stats.StackResult(), c.Results[i]) << "size " << c.Size << " after value " << i;
        }
    }
}

// Length 25 is the largest allowed: nothing is published for 24 values, and the 25th makes 1 + ...
// + 25 = 325, shown with two places.
TEST(SignalStats, StackOfTwentyFive)
{
    TSignalStats Stats = FlowStats();
    Stats.SetStackSize(25);
    for (int v = 1; v <= 24; ++v)
        Stats.AddSample(static_cast<float>(v));
    EXPECT_EQ(Stats.StackResult(), NoValue);
    EXPECT_EQ(Stats.FormatStack(false), "-----");
    Stats.AddSample(25);
    EXPECT_EQ(Stats.StackResult(), 325);
    EXPECT_EQ(Stats.FormatStack(false), "325.00");
}

// Asked lengths are clamped to the range 1..25, so 0 and -5 are stored as 1 and 40 as 25. Setting
// a length restarts the stack, seeded with the current value when that value is valid.
TEST(SignalStats, StackSizeIsClampedAndRestartsFromTheCurrentValue)
{
    const struct {
        int Asked;
        float Stored;
        const char* Text;
    } Sizes[] = {{0, 1, "1"}, {-5, 1, "1"}, {1, 1, "1"}, {7, 7, "7"}, {25, 25, "25"}, {40, 25, "25"}};
    for (const auto& s : Sizes) {
        TSignalStats Stats;
        Stats.SetStackSize(s.Asked);
        EXPECT_EQ(Stats.StackSize(), s.Stored) << s.Asked;
        EXPECT_EQ(Stats.FormatStackSize(), s.Text) << s.Asked;
    }

    TSignalStats Stats = FlowStats();
    Feed(Stats, {1, NoValue});
    // The current value is NoValue here, so the new stack starts empty.
    Stats.SetStackSize(5);
    EXPECT_EQ(Stats.StackSum(), 0);
    EXPECT_EQ(Stats.StackCount(), 0);
    EXPECT_EQ(Stats.StackResult(), NoValue);

    Stats.AddSample(4);
    // The current value is now 4, so the stack starts with sum 4 and count 1, and four more values
    // complete the group of 5.
    Stats.SetStackSize(5);
    EXPECT_EQ(Stats.StackSum(), 4);
    EXPECT_EQ(Stats.StackCount(), 1);
    Feed(Stats, {1, 1, 1});
    EXPECT_EQ(Stats.StackResult(), NoValue);
    Stats.AddSample(1);
    // 4 + 1 + 1 + 1 + 1 = 8.
    EXPECT_EQ(Stats.StackResult(), 8);

    // Length 1 shows the current value at once and then each new one alone.
    Stats.SetStackSize(1);
    // With length 1 the seeded current value already makes a complete group.
    EXPECT_EQ(Stats.StackResult(), 1);
    Stats.AddSample(2);
    EXPECT_EQ(Stats.StackResult(), 2);
}

// Adding 0.1f a million times must still give a mean equal to 0.1f as a float, so the sum must not
// drift the way a plain float accumulation would.
TEST(SignalStats, MeanStaysExactOverLongRuns)
{
    TSignalStats Stats = FlowStats();
    for (int i = 0; i < 1000000; ++i)
        Stats.AddSample(0.1f);
    EXPECT_FLOAT_EQ(Stats.Mean(), 0.1f);

    // Counting goes on past 2^24 values.
    for (int i = 1000000; i < 16777216; ++i)
        Stats.AddSample(0.1f);
    Stats.AddSample(0.1f);
    // 2^24 + 1 = 16777217 cannot be held in a float, so MeanCount is compared as a double; one
    // more sample must still be counted past 2^24.
    EXPECT_EQ(Stats.MeanCount(), 16777217.0);
    EXPECT_FLOAT_EQ(Stats.Mean(), 0.1f);
}

TEST(SignalStats, ValuesAndTextsInTheDisplayUnit)
{
    TSignalStats Stats;
    Stats.Setup("Airway Pressure", "Air Press", ucCmH2O, ucKPa, -1, 10);
    Feed(Stats, {10, 20});
    // -1 asks for the display unit: 20 cmH2O × 0.09806 = 1.9612 kPa. Passing the base code returns
    // the raw 20.
    EXPECT_FLOAT_EQ(Stats.CurrentIn(-1), 1.9612f);
    EXPECT_EQ(Stats.CurrentIn(ucCmH2O), 20);
    EXPECT_FLOAT_EQ(Stats.CurrentIn(ucMmHg), 14.7112f);
    EXPECT_FLOAT_EQ(Stats.MinValue(), 0.9806f);
    // The minimum span 10 is converted the same way: 10 × 0.09806 = 0.9806 kPa.
    EXPECT_FLOAT_EQ(Stats.MinSpanValue(), 0.9806f);
    EXPECT_EQ(Stats.FormatCurrent(false), "1.96");
    EXPECT_EQ(Stats.FormatMin(false), "0.98");
    EXPECT_EQ(Stats.FormatMax(false), "1.96");
    // The mean of 10 and 20 is 15 cmH2O, which is 1.4709 kPa and is shown as "1.47". Smoothed is
    // still the first sample, 10 cmH2O.
    EXPECT_EQ(Stats.FormatMean(false), "1.47");
    EXPECT_EQ(Stats.FormatSmoothed(false), "0.98");
    EXPECT_EQ(Stats.DisplayUnitName(), "kPa");

    Stats.Setup("Airway Pressure", "Air Press", ucCmH2O, ucKPa, 3, 10);
    Feed(Stats, {10, 20});
    // Explicit decimals override the default of two places: 3 gives "1.961" and 0 gives "2".
    EXPECT_EQ(Stats.FormatCurrent(false), "1.961");
    Stats.Setup("Airway Pressure", "Air Press", ucCmH2O, ucKPa, 0, 10);
    Feed(Stats, {10, 20});
    EXPECT_EQ(Stats.FormatCurrent(false), "2");
}

// A temperature span is a difference, so it converts by scale alone with no offset. K to °F
// multiplies by 1.8 (5 gives 9), and °F to K divides by it (9 gives 5). A span of -1 means none
// and is not converted.
TEST(SignalStats, TemperatureSpanConvertsByScaleAlone)
{
    const struct {
        TUnitCode Base, Display;
        float Span, Shown;
    } Cases[] = {
        {ucKelvin, ucCelsius, 5, 5},
        {ucKelvin, ucFahrenheit, 5, 9},
        {ucCelsius, ucFahrenheit, 10, 18},
        {ucFahrenheit, ucKelvin, 9, 5},
        {ucKelvin, ucKelvin, 5, 5},
        {ucKelvin, ucCelsius, -1, -1},   // no span stays none
    };
    for (const auto& c : Cases) {
        TSignalStats Stats;
        Stats.Setup("Temperature", "Temp", c.Base, c.Display, -1, c.Span);
        EXPECT_FLOAT_EQ(Stats.MinSpanValue(), c.Shown) << c.Base << " -> " << c.Display;
    }
}

// For a ratio a positive v reads "v:1" and a negative v reads "1:|v|". Before the first sample the
// number becomes "-----" but the ":1" side still shows.
TEST(SignalStats, AbsoluteAndRatioTexts)
{
    TSignalStats Stats;
    Stats.Setup("I:E Ratio", "IE", ucRatio, ucRatio, -1, -1);
    Stats.SetIsRatio(true);
    // While a reset is pending the number is absent but the side still shows.
    EXPECT_EQ(Stats.FormatValue(2.5f, false), "-----:1");
    EXPECT_EQ(Stats.FormatValue(-1.5f, false), "1:-----");

    Stats.AddSample(2);
    const struct {
        float Value;
        const char* Text;
    } Ratios[] = {{2.5f, "2.50:1"}, {-1.5f, "1:1.50"}, {1, "1.00:1"}, {-1, "1:1.00"}};
    for (const auto& r : Ratios)
        EXPECT_EQ(Stats.FormatValue(r.Value, false), r.Text) << r.Value;
    EXPECT_EQ(Stats.FormatCurrent(false), "2.00:1");

    TSignalStats Pressure;
    Pressure.Setup("Airway Pressure", "Air Press", ucCmH2O, ucCmH2O, -1, 2);
    Pressure.AddSample(-3);
    // The absolute flag drops the sign: -3 cmH2O shows as "3.0", with one place by default for
    // this unit. NoValue reads "-----" either way.
    EXPECT_EQ(Pressure.FormatValue(-3, true), "3.0");
    EXPECT_EQ(Pressure.FormatValue(-3, false), "-3.0");
    EXPECT_EQ(Pressure.FormatValue(NoValue, true), "-----");
    EXPECT_EQ(Pressure.FormatCurrent(true), "3.0");
}

// A label that keeps the key of its text formats again only when the key
// changes: whatever a text depends on has to change the key with it.
TEST(SignalStats, FormatKeyChangesWithEverythingTheTextIsMadeOf)
{
    // FormatKey must differ for a different value or absolute flag, and also for -0.0 and 0.0,
    // which compare equal as floats.
    TSignalStats Stats = FlowStats();
    Stats.AddSample(5);
    const TSignalStats::TFormatKey Key = Stats.FormatKey(1.5f, false);
    EXPECT_EQ(Stats.FormatKey(1.5f, false), Key);

    EXPECT_NE(Stats.FormatKey(1.25f, false), Key);
    EXPECT_NE(Stats.FormatKey(1.5f, true), Key);
    EXPECT_NE(Stats.FormatKey(-0.0f, false), Stats.FormatKey(0.0f, false));
    const struct {
        const char* Change;
        void (*Apply)(TSignalStats&);
    } Changes[] = {
        {"display unit", [](TSignalStats& S) { S.SetDisplayUnit(ucLPS); }},
        {"ratio", [](TSignalStats& S) { S.SetIsRatio(true); }},
        {"reset", [](TSignalStats& S) { S.Reset(); }},
        {"decimals", [](TSignalStats& S) { S.Setup("Flow", "Flow", ucLPM, ucLPM, 3, 2); }},
    };
    for (const auto& c : Changes) {
        // Each change is applied to its own copy, so each row differs from the unchanged Stats by
        // that change alone.
        TSignalStats Changed = Stats;
        c.Apply(Changed);
        EXPECT_NE(Changed.FormatKey(1.5f, false), Key) << c.Change;
    }
}

// Restore takes min, max, mean and current from Saved and ends the pending reset. The live object
// keeps its own stack length.
TEST(SignalStats, RestoreTakesSavedValuesAndEndsTheResetRequest)
{
    TSignalStats Saved = FlowStats();
    Saved.SetMin(1);
    Saved.SetMax(9);
    Saved.SetMean(5);
    Saved.SetCurrent(4);

    TSignalStats Live = FlowStats();
    Live.SetStackSize(3);
    Live.Restore(Saved);
    EXPECT_FALSE(Live.ResetPending());
    EXPECT_EQ(Live.FormatMin(false), "1.00");
    EXPECT_EQ(Live.FormatMax(false), "9.00");
    EXPECT_EQ(Live.FormatMean(false), "5.00");
    EXPECT_EQ(Live.FormatCurrent(false), "4.00");
    // The smoothed value follows SetCurrent on Saved, so it reads 4 like Current.
    EXPECT_EQ(Live.FormatSmoothed(false), "4.00");
    EXPECT_EQ(Live.StackSize(), 3);   // the stack stays the live one's
    EXPECT_EQ(Live.LongName(), "Flow");

    // The next value updates the restored statistics instead of restarting them.
    Live.AddSample(10);
    // 10 is above the restored max, so Max moves to 10 while Min stays at the restored 1.
    EXPECT_EQ(Live.Min(), 1);
    EXPECT_EQ(Live.Max(), 10);
    EXPECT_EQ(Live.Mean(), 7.5f);   // (5 + 10) / 2: the mean restarted from the saved mean
}

// SetMean also sets Current and starts the mean at sum 5 and count 1. SetCurrent restarts the
// smoothing window with the value alone. SetCurrent also feeds the stack: with length 1 the value
// is published at once, while with length 2 it waits in StackSum (3) until the group is full.
TEST(SignalStats, SettersOfTheImport)
{
    TSignalStats Stats = FlowStats();
    Stats.SetMean(5);
    EXPECT_EQ(Stats.Current(), 5);
    EXPECT_EQ(Stats.MeanSum(), 5);
    EXPECT_EQ(Stats.MeanCount(), 1);
    Stats.SetCurrent(4);
    EXPECT_EQ(Stats.Smoothed(), 4);
    EXPECT_EQ(Stats.SmoothSum(), 4);
    EXPECT_EQ(Stats.SmoothCount(), 1);
    EXPECT_EQ(Stats.StackResult(), 4);   // stack length never set: a stack of one
    Stats.SetStackSize(2);
    Stats.SetCurrent(3);
    EXPECT_EQ(Stats.StackResult(), NoValue);
    EXPECT_EQ(Stats.StackSum(), 3);
}
