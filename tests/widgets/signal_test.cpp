// Value ranges mapped onto digits and parts per thousand, colour sectors,
// the running minimum and maximum, and channel settings.
#include "widgets/_IcSignal.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Saturation bounds: GetPPT, Digit and AbsDigit are expected to stop at these instead of wrapping.
constexpr int32_t MaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t MinInt = std::numeric_limits<int32_t>::min();

// Counts OnChange reports from one settings object. The lambda captures this, so the counter must
// outlive every setter call made on the watched object.
struct TChangeCounter {
    int Changes = 0;
    void Watch(TIcPersistent& Settings)
    {
        // Replaces any handler already set, so only one counter can watch an object at a time.
        Settings.OnChange = [this](TObject*) { ++Changes; };
    }
};

// Until Recompute runs, every factor is 0, so GetPPT returns 0. After it, 0..100 maps onto 1000
// digits at 10 digits per value: 50 gives 500, and 250 digits give back 25.
TEST(SignalSettings, AFreshObjectConvertsNothingUntilRecomputed)
{
    TSignalSettings s;
    EXPECT_EQ(s.ValueRange(), 100.0f);
    EXPECT_EQ(s.DigitRange(), 1000);
    EXPECT_EQ(s.PPTFactor(), 0.0f);
    EXPECT_EQ(s.ValuePerDigit(), 0.0f);
    EXPECT_EQ(s.DigitsPerValue(), 0.0f);
    EXPECT_EQ(s.GetPPT(50), 0);
    EXPECT_EQ(s.DisplayFormat(), "##0.0");

    TChangeCounter counter;
    counter.Watch(s);
    s.Recompute();   // the owner's way: no OnChange
    EXPECT_EQ(counter.Changes, 0);
    EXPECT_EQ(s.GetPPT(50), 500);
    EXPECT_FLOAT_EQ(s.GetValue(250), 25.0f);
}

// Each case writes the ends in the order given (a setter refuses a value
// equal to either current end), starting from a recomputed 0..100.
TEST(SignalSettings, RecomputationInTheFourSignCases)
{
    // From/To are the ends that should end up stored. Range is To-From, PerDigit is Range/1000,
    // DigitsPer and Factor are 1000/Range, and ProbePPT is GetPPT(Probe).
    struct Case {
        const char* Name;
        std::vector<std::pair<char, float>> Writes;   // 'F' ValueFrom, 'T' ValueTo
        float From, To, Range, PerDigit, DigitsPer, Factor;
        float Probe;
        int32_t ProbePPT;
    };
    // Worked example for "both ends negative": the range is 80, so 80/1000 gives 0.08 per digit
    // and 1000/80 gives 12.5 digits per value. The probe -60 lies 40 above the start, and 40*12.5
    // = 500. In "reversed", (75-100)*20 = -500.
    const Case cases[] = {
        {"both ends negative", {{'F', -100}, {'T', -20}}, -100, -20, 80, 0.08f, 12.5f, 12.5f, -60, 500},
        {"across zero", {{'F', -50}, {'T', 50}}, -50, 50, 100, 0.1f, 10, 10, 0, 500},
        {"negative to zero", {{'F', -10}, {'T', 0}}, -10, 0, 10, 0.01f, 100, 100, -5, 500},
        {"both positive", {{'T', 70}, {'F', 20}}, 20, 70, 50, 0.05f, 20, 20, 45, 500},
        // Reversed: the span goes negative; only ValuePerDigit follows it,
        // the other factors stay those of 0..50.
        {"reversed", {{'T', 50}, {'F', 100}}, 100, 50, -50, -0.05f, 20, 20, 75, -500},
        // A start of 0 is kept as 0.000001; an end of 0 then leaves the span
        // of 0.000001..100 as it was.
        {"start at or above 0, end at or below 0", {{'F', 10}, {'F', 0}, {'T', 0}}, 0.000001f, 0, 99.999999f, 0.1f, 10, 10,
         50, 500},
    };
    // A fresh object per case, recomputed first, so the checked factors come only from that case's
    // writes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TSignalSettings s;
        s.Recompute();
        // The conditional expression picks the setter; its value is discarded.
        for (const auto& [end, v] : c.Writes)
            end == 'F' ? s.SetValueFrom(v) : s.SetValueTo(v);
        EXPECT_EQ(s.ValueFrom(), c.From);
        EXPECT_EQ(s.ValueTo(), c.To);
        EXPECT_FLOAT_EQ(s.ValueRange(), c.Range);
        EXPECT_FLOAT_EQ(s.ValuePerDigit(), c.PerDigit);
        EXPECT_FLOAT_EQ(s.DigitsPerValue(), c.DigitsPer);
        EXPECT_FLOAT_EQ(s.PPTFactor(), c.Factor);
        EXPECT_EQ(s.GetPPT(c.Probe), c.ProbePPT);
    }
}

// On a fresh 0..100 both first writes hit the opposite current end (100 is the end, 0 the start),
// so both are refused and nothing is reported.
TEST(SignalSettings, RangeEndsNeverMeetAndGoToDecadesInLogMode)
{
    TSignalSettings s;
    TChangeCounter counter;
    counter.Watch(s);
    s.SetValueFrom(100);   // the end
    s.SetValueTo(0);       // the start
    EXPECT_EQ(counter.Changes, 0);
    EXPECT_EQ(s.ValueFrom(), 0.0f);
    EXPECT_EQ(s.ValueTo(), 100.0f);

    // Moving the start to 10 first lets the later write of 0 pass; 0 is then stored as 0.000001,
    // and that write counts as the second change.
    s.SetValueFrom(10);
    s.SetValueFrom(0);
    EXPECT_EQ(s.ValueFrom(), 0.000001f);
    EXPECT_EQ(counter.Changes, 2);
    // Accepted, because the start is now 0.000001 rather than 0.
    s.SetValueTo(0);
    EXPECT_EQ(s.ValueTo(), 0.0f);

    // A start of 0 would be kept as 0.000001: refused where that is the end.
    TSignalSettings t;
    t.SetValueFrom(5);
    t.SetValueTo(0.000001f);
    t.SetValueFrom(0);
    // The refused write leaves the earlier start of 5.
    EXPECT_EQ(t.ValueFrom(), 5.0f);

    TSignalSettings log;
    log.SetLogScale(true);
    log.SetValueFrom(3);   // 10^round(0.48)
    EXPECT_EQ(log.ValueFrom(), 1.0f);
    log.SetValueTo(400);   // 10^round(2.6)
    EXPECT_EQ(log.ValueTo(), 1000.0f);
    log.SetValueTo(2);     // its decade would be the start: kept as written
    EXPECT_EQ(log.ValueTo(), 2.0f);
    // log10(0.04) is about -1.4, which rounds to -1, giving 0.1.
    log.SetValueTo(0.04f);
    EXPECT_FLOAT_EQ(log.ValueTo(), 0.1f);
}

// Each setter reports only a real change. SetName1 writes what is already stored, so the count
// stays 1 after the format change.
TEST(SignalSettings, OtherSettersRecomputeAndReportOnlyChanges)
{
    TSignalSettings s;
    TChangeCounter counter;
    counter.Watch(s);
    s.SetValueFormat("0.0;-0.000");
    EXPECT_EQ(s.DisplayFormat(), "-0.000");
    s.SetName1("SignalName1");   // unchanged
    EXPECT_EQ(counter.Changes, 1);
    // Digits now span -1000..1000: a range of 2000, so 100/2000 = 0.05 per digit.
    s.SetDigitalFrom(-1000);
    EXPECT_EQ(s.DigitRange(), 2000);
    EXPECT_FLOAT_EQ(s.ValuePerDigit(), 0.05f);
    s.SetName2("Flow");
    s.SetValueUnit("l/min");
    EXPECT_EQ(counter.Changes, 4);
    // Digit ends far apart: the span is kept inside 32 bits.
    s.SetDigitalFrom(MinInt);
    s.SetDigitalTo(MaxInt);
    // The true span is 4294967295, which does not fit in int32, so it is held at MaxInt.
    EXPECT_EQ(s.DigitRange(), MaxInt);
}

// 1e30 times 10 digits per value is far past int32, so it saturates. NaN maps to 0. 150 gives
// 1500, showing a value outside 0..100 is not clamped.
TEST(SignalSettings, FarValuesSaturateInsteadOfOverflowing)
{
    TSignalSettings s;
    s.Recompute();
    EXPECT_EQ(s.GetPPT(1e30f), MaxInt);
    EXPECT_EQ(s.GetPPT(-1e30f), MinInt);
    EXPECT_EQ(s.GetPPT(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(s.GetPPT(150), 1500);
}

TEST(SignalSettings, AssignCopiesTheWholeRangeWhateverTheOldOne)
{
    // Builds a settings object on the heap with the given ends.
    auto range = [](float From, float To) {
        auto s = std::make_unique<TSignalSettings>();
        // Through a middle value so that neither write meets the old ends.
        s->SetValueTo(12345);
        s->SetValueFrom(From);
        s->SetValueTo(To);
        return s;
    };
    struct Case {
        const char* Name;
        float OldFrom, OldTo, From, To;
        float ExpectedFrom, ExpectedTo;
    };
    const Case cases[] = {
        {"new start on the old end", 0, 100, 100, 200, 100, 200},
        {"new end on the old start", 100, 200, 50, 100, 50, 100},
        {"ends trade places", 10, 100, 100, 10, 100, 10},
        {"start 0 onto its own end", 100, 0, 0, 100, 0.000001f, 100},
        {"disjoint", -5, 5, 20, 30, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto dest = range(c.OldFrom, c.OldTo);
        auto src = range(c.From, c.To);
        // Unlike the setters, Assign is not refused when a new end equals an old one. In the first
        // case the new start of 100 equals the old end of 100.
        dest->Assign(src.get());
        EXPECT_EQ(dest->ValueFrom(), c.ExpectedFrom);
        EXPECT_EQ(dest->ValueTo(), c.ExpectedTo);
        // The range is recomputed from the copied ends, not left from the old ones.
        EXPECT_FLOAT_EQ(dest->ValueRange(), c.ExpectedTo - c.ExpectedFrom);
    }

    // A fresh source copies its start of 0 as 0.000001, with the rest.
    TSignalSettings fresh, dest;
    fresh.SetDigitalFrom(-10);
    fresh.SetDigitalTo(10);
    fresh.SetValueFormat("0.00");
    fresh.SetValueUnit("mbar");
    fresh.SetName1("Paw");
    fresh.SetName2("Airway pressure");
    dest.SetValueFrom(3);
    dest.SetValueTo(7);
    dest.Assign(&fresh);
    // The source's start of 0 was stored as 0.000001 when the range helper was not involved, and
    // it is copied as such; the digit, format, unit and name values come along too.
    EXPECT_EQ(dest.ValueFrom(), 0.000001f);
    EXPECT_EQ(dest.ValueTo(), 100.0f);
    EXPECT_EQ(dest.DigitalFrom(), -10);
    EXPECT_EQ(dest.DigitalTo(), 10);
    EXPECT_EQ(dest.ValueFormat(), "0.00");
    EXPECT_EQ(dest.ValueUnit(), "mbar");
    EXPECT_EQ(dest.Name1(), "Paw");
    EXPECT_EQ(dest.Name2(), "Airway pressure");

    // Assign between the two settings types throws in both directions.
    TSectorSettings other;
    EXPECT_THROW(other.Assign(&fresh), EConvertError);
    EXPECT_THROW(fresh.Assign(&other), EConvertError);
}

// Splits at the first ';' and keeps the longer part, with the first part winning a tie. The rest
// after the split keeps any further sections, as in "-0.0;zero". ";" yields an empty format.
TEST(SignalSettings, ValueFormatTakesTheLongerSection)
{
    struct Case { const char* Format; const char* Expected; };
    const Case cases[] = {
        {"##0.0", "##0.0"},
        {"0.0;-0.00", "-0.00"},
        {"0.00;0.0", "0.00"},
        {"0.0;0.0", "0.0"},
        {"0.0;-0.0;zero", "-0.0;zero"},
        {";", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IcGetValueFormat(c.Format), c.Expected) << c.Format;
}

TEST(SectorSettings, CheckSectorColorTakesTheFirstContainingSector)
{
    // Defaults are 0..333 yellow, 334..666 green and 667..1000 red. Values outside all three
    // return false.
    TSectorSettings s;
    struct Case { int32_t Value; bool Found; TColor Color; };
    const Case defaults[] = {
        {0, true, clYellow}, {333, true, clYellow}, {334, true, clGreen}, {666, true, clGreen},
        {667, true, clRed}, {1000, true, clRed}, {1001, false, clPurple}, {-1, false, clPurple},
    };
    for (const Case& c : defaults) {
        // A sentinel colour shows that a miss leaves the output untouched.
        TColor color = clPurple;
        EXPECT_EQ(s.CheckSectorColor(c.Value, color), c.Found) << c.Value;
        EXPECT_EQ(color, c.Color) << c.Value;
    }
    // Sectors 1 (0..500) and 2 (400..) now overlap. 450 lies in both, and sector 1 is checked
    // first.
    s.SetSector1To(500);
    s.SetSector2From(400);
    TColor color = clPurple;
    EXPECT_TRUE(s.CheckSectorColor(450, color));
    EXPECT_EQ(color, clYellow);
}

TEST(SectorSettings, AssignCopiesSectorsButNotTheBandOffsets)
{
    TSectorSettings src, dest;
    src.SetSector1Color(clBlue);
    src.SetSector2From(400);
    src.SetSector3To(900);
    src.SetOffset(3);
    src.SetWidthOffset(4);
    TChangeCounter counter;
    counter.Watch(dest);
    dest.Assign(&src);
    // Three reports, as many as the sector values src was given; Offset and WidthOffset stay at
    // their defaults of 0.
    EXPECT_EQ(counter.Changes, 3);
    EXPECT_EQ(dest.Sector1Color(), clBlue);
    EXPECT_EQ(dest.Sector2From(), 400);
    EXPECT_EQ(dest.Sector3To(), 900);
    EXPECT_EQ(dest.Offset(), 0);
    EXPECT_EQ(dest.WidthOffset(), 0);
}

TEST(MinMax, RecordsStampTheClockWithoutOnChange)
{
    // TDateTime counts days, so 1.0/24 further down is one hour.
    const TDateTime t0 = EncodeDate(2024, 3, 1) + EncodeTime(10, 0, 0, 0);
    TDateTime now = t0;
    // The lambda reads now by reference, so later changes to now move the clock. realClock
    // restores the real clock on every exit from the test.
    SetNowOverride([&] { return now; });
    TScopeExit realClock([] { SetNowOverride(nullptr); });
    TMinMax m;
    // The starting extremes sit outside any expected reading, so the first SetMin or SetMax takes
    // over. Both timestamps are taken at construction.
    EXPECT_EQ(m.Min(), 9999999.0f);
    EXPECT_EQ(m.Max(), -9999999.0f);
    EXPECT_EQ(m.MinDateTime(), t0);
    EXPECT_EQ(m.MaxDateTime(), t0);

    TChangeCounter counter;
    counter.Watch(m);
    // Records are stamped with the current clock, and only the changed extreme's time moves.
    // Records never fire OnChange.
    now = t0 + 1.0 / 24;
    m.SetMax(5);
    EXPECT_EQ(m.Max(), 5.0f);
    EXPECT_EQ(m.MaxDateTime(), now);
    EXPECT_EQ(m.MinDateTime(), t0);
    now += 1.0 / 24;
    m.SetMin(-2);
    EXPECT_EQ(m.MinDateTime(), now);
    EXPECT_EQ(counter.Changes, 0);

    m.SetMaxColor(clRed);
    // Repeating the same colour reports nothing, so the two reports come from the colour and
    // visibility.
    m.SetMaxColor(clRed);
    m.SetMinVisible(false);
    EXPECT_EQ(counter.Changes, 2);
}

TEST(ChSettings, ValueAndDigitFollowEachOtherWithOnValueChangeOnly)
{
    TChSettings ch;
    ch.SetDigitalFrom(100);
    // Value 0..100 onto digits 100..1100 gives 10 digits per value.
    ch.SetDigitalTo(1100);   // recomputed: 0..100 onto 100..1100
    int valueChanges = 0;
    TChangeCounter counter;
    counter.Watch(ch);
    ch.OnValueChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &ch);
        ++valueChanges;
    };

    // 25 gives 100 + 25*10 = 350; AbsDigit is measured from DigitalFrom, giving 250. Writing the
    // same value again fires no OnValueChange.
    ch.SetValue(25);
    EXPECT_EQ(ch.Digit(), 350);
    EXPECT_EQ(ch.AbsDigit(), 250);
    EXPECT_EQ(valueChanges, 1);
    ch.SetValue(25);
    EXPECT_EQ(valueChanges, 1);

    // 600 is 500 above DigitalFrom, and 500/10 gives 50.
    ch.SetDigit(600);
    EXPECT_FLOAT_EQ(ch.Value(), 50.0f);
    EXPECT_EQ(ch.AbsDigit(), 500);
    EXPECT_FLOAT_EQ(ch.AbsDigitToValue(250), 25.0f);
    EXPECT_EQ(valueChanges, 2);

    // No clamping; a value far outside saturates instead of overflowing.
    ch.SetValue(150);
    EXPECT_EQ(ch.Digit(), 1600);
    ch.SetValue(1e30f);
    EXPECT_EQ(ch.Digit(), MaxInt);
    // AbsDigit subtracts DigitalFrom (100) from the saturated digit. At the low end it stays at
    // MinInt instead of wrapping.
    EXPECT_EQ(ch.AbsDigit(), MaxInt - 100);
    ch.SetValue(-1e30f);
    EXPECT_EQ(ch.Digit(), MinInt);
    EXPECT_EQ(ch.AbsDigit(), MinInt);
    // Value and digit writes use OnValueChange only, never OnChange.
    EXPECT_EQ(counter.Changes, 0);

    ch.SetColor(clRed);
    ch.SetPenWidth(1);   // unchanged
    ch.SetVisible(false);
    EXPECT_EQ(counter.Changes, 2);
}

TEST(ChSettings, DefaultsAndSignalCopy)
{
    TChSettings ch;
    EXPECT_EQ(ch.Color(), clBlack);
    EXPECT_EQ(ch.PenWidth(), 1);
    EXPECT_TRUE(ch.Visible());
    TSignalSettings plain;
    plain.SetValueTo(10);
    ch.Assign(&plain);   // a channel takes plain signal settings
    EXPECT_EQ(ch.ValueTo(), 10.0f);
    // A plain 0..10 over the default 1000 digits gives 100 digits per value.
    EXPECT_FLOAT_EQ(ch.DigitsPerValue(), 100.0f);
}

}  // namespace
