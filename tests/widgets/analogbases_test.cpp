// The analog display and input bases and the two-state base, driven through
// the platform's key and mouse entry points with their events counted, and
// dragged onto each other.
#include "tests/support/TestMeters.h"
#include "tests/support/DragMouse.h"

#include "platform/application/Application.h"
#include "platform/controls/Forms.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"
#include "widgets/IcFlashT.h"
#include "widgets/_IcClassAnalog.h"
#include "widgets/_IcClassBin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The saturation limits that the digit conversions below are expected to clamp to; Int32Min is
// also the word with only bit 31 set.
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();

// A display with its events written down in order.
struct TDisplayRig {
    // G is given this owner at construction, and the rig itself never deletes G.
    TWinControl Owner{nullptr};
    TIcAnalogGControl* G;
    std::vector<std::string> Log;

    TDisplayRig()
    {
        EnsureApplication();
        G = new TIcAnalogGControl(&Owner);
        // std::to_string of a bool gives "0" or "1", so "limit 01" means the lower limit is off
        // and the upper one is on.
        G->OnLimit = [this](TObject*, bool Lower, bool Upper) {
            Log.push_back("limit " + std::to_string(Lower) + std::to_string(Upper));
        };
        G->OnOverflow = [this](TObject*, int32_t PPT) { Log.push_back("overflow " + std::to_string(PPT)); };
        G->OnSectorChange = [this](TObject*, bool S1, bool S2, bool S3, bool Enter) {
            // The sector is named by the first of S1, S2 and S3 that is set, or "?" when none is
            // set.
            Log.push_back(std::string(Enter ? "enter " : "leave ") + (S1 ? "1" : S2 ? "2" : S3 ? "3" : "?"));
        };
        G->OnMinMaxChange = [this](TObject*) { Log.push_back("minmax"); };
    }
    // Hands back the events logged so far and leaves the log empty, so each check sees only what
    // happened since the last Take.
    std::vector<std::string> Take()
    {
        std::vector<std::string> L;
        L.swap(Log);
        return L;
    }
};

using Events = std::vector<std::string>;

// ------------------------------------------------------------ display base

TEST(IcAnalogG, DefaultsLimitsSectorsAndRangeAfterLoaded)
{
    TDisplayRig R;
    TIcAnalogGControl* G = R.G;
    // With the default settings the expectations imply a value range of 0..100 over digits
    // 0..1000: 50 gives digit 500, and 95 later gives 950.
    G->Loaded();
    G->ResetMinMax();
    EXPECT_EQ(G->Digit(), 500);
    EXPECT_EQ(G->PPT(), 500);
    EXPECT_TRUE(G->InSector2());
    EXPECT_FALSE(G->InSector1() || G->InSector3());
    EXPECT_EQ(G->SectorColor(), clGreen);
    EXPECT_FALSE(G->LimitUpperOn() || G->LimitLowerOn());
    EXPECT_EQ(G->ValueText(), "50.0");
    EXPECT_EQ(G->DigitText(), "500");
    // Drops whatever Loaded and ResetMinMax reported, so the next check starts from an empty log.
    R.Take();

    // Untouched settings convert once the control is loaded.
    G->SetValue(95);
    EXPECT_EQ(G->Digit(), 950);
    EXPECT_EQ(G->PPT(), 950);
    EXPECT_EQ(G->SectorColor(), clRed);
    // 95 moves from sector 2 into sector 3 and past the upper limit, and it is a new maximum, so
    // all four events fire in this order.
    EXPECT_EQ(R.Take(), (Events{"leave 2", "enter 3", "limit 01", "minmax"}));
    G->SetValue(96);
    // Still in sector 3 with the upper limit already on, so only the new maximum is reported.
    EXPECT_EQ(R.Take(), (Events{"minmax"}));

    G->SetValue(-5);
    // The PPT clamps to 0, while the overflow event carries the unclamped -50, which is the value
    // times ten.
    EXPECT_EQ(G->PPT(), 0);
    EXPECT_TRUE(G->OverflowLower());
    EXPECT_EQ(G->SectorColor(), clRed);   // outside every sector it stays
    EXPECT_EQ(R.Take(), (Events{"leave 3", "limit 10", "overflow -50", "minmax"}));
    G->SetValue(-10);
    EXPECT_EQ(R.Take(), (Events{"minmax"}));
    G->SetValue(120);
    EXPECT_EQ(G->PPT(), 1000);
    EXPECT_TRUE(G->OverflowUpper() && !G->OverflowLower());
    // No sector event here: leaving range 3 already happened at -5, and 120 enters no sector.
    EXPECT_EQ(R.Take(), (Events{"limit 01", "overflow 1200", "minmax"}));
    G->SetValue(130);
    EXPECT_EQ(R.Take(), (Events{"minmax"}));
    G->SetValue(50);
    // Back inside: the overflow event fires again with 500 to report the end of the overflow, and
    // there is no minmax because 50 lies within -10..130.
    EXPECT_EQ(R.Take(), (Events{"enter 2", "limit 00", "overflow 500"}));
    EXPECT_FALSE(G->OverflowUpper() || G->OverflowLower());
    EXPECT_EQ(G->MinMax()->Min(), -10.0f);
    EXPECT_EQ(G->MinMax()->Max(), 130.0f);

    // A jump from sector 1 to sector 3 leaves one and enters the other.
    G->SetValue(20);
    R.Take();
    G->SetValue(80);
    EXPECT_EQ(R.Take(), (Events{"leave 1", "enter 3"}));

    // A move is seen by the next value change.
    int moves = 0;
    G->OnPosChange = [&](TObject*) { ++moves; };
    // Moving the control fires nothing by itself; OnPosChange comes with the next value change and
    // only once per move, as the two SetValue calls show.
    G->SetBounds(10, 20, 100, 100);
    EXPECT_EQ(moves, 0);
    G->SetValue(81);
    G->SetValue(82);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(G->LastOrigin(), Point(10, 20));
    R.Take();

    // Limits: 0 is kept just above it; positions follow.
    G->SetLimitLower(0);
    // A lower limit of exactly 0 is stored as 0.0001.
    EXPECT_EQ(G->LimitLower(), 0.0001f);
    G->SetLimitUpper(70);
    EXPECT_EQ(G->LimitUpperPPT(), 700);
    // The value is still 82, above the new upper limit of 70, so the limit event reports the upper
    // limit on.
    EXPECT_EQ(R.Take(), (Events{"limit 01"}));
}

TEST(IcAnalogG, FirstMinimumAndMaximumAreSilentLaterOnesReported)
{
    TDisplayRig R;
    TIcAnalogGControl* G = R.G;
    G->Loaded();
    int valueChanges = 0;
    G->OnValueChange = [&](TObject*) { ++valueChanges; };
    G->SetValue(40);
    // The first value sets both min and max to 40 without a minmax event.
    EXPECT_EQ(R.Take(), (Events{"enter 2"}));
    EXPECT_EQ(G->MinMax()->Min(), 40.0f);
    EXPECT_EQ(G->MinMax()->Max(), 40.0f);
    EXPECT_EQ(G->MinPPT(), 400);
    G->SetValue(30);
    // 30 is a new minimum, so minmax fires; the sector events list entering 1 before leaving 2.
    EXPECT_EQ(R.Take(), (Events{"enter 1", "leave 2", "minmax"}));
    EXPECT_EQ(G->MinPPT(), 300);
    EXPECT_EQ(G->MaxPPT(), 400);
    // The report runs the value change again inside the first.
    EXPECT_EQ(valueChanges, 3);

    // Set from outside with their own time.
    const TDateTime when = EncodeDate(2023, 1, 2);
    G->SetMax(75, when);
    EXPECT_EQ(G->MaxPPT(), 750);
    EXPECT_EQ(G->MinMax()->MaxDateTime(), when);
    EXPECT_EQ(R.Take(), (Events{"minmax"}));
    // The same maximum with a later time reports nothing.
    G->SetMax(75, when + 1);
    EXPECT_EQ(R.Take(), (Events{}));
}

TEST(IcAnalogG, HintAfterAFirstValueAtAFixedClock)
{
    const TDateTime t0 = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    // The clock is pinned so that the min and max timestamps in the hint are known; the scope
    // guard restores the real clock even when an assertion fails.
    SetNowOverride([t0] { return t0; });
    TScopeExit realClock([] { SetNowOverride(nullptr); });
    TDisplayRig R;
    TIcAnalogGControl* G = R.G;
    G->SignalSettings()->SetValueUnit("mbar");
    G->SignalSettings()->SetName1("Airway pressure");
    G->Loaded();
    G->SetValue(42.25f);
    // Date and time as the platform writes them in the user's locale.
    const std::string date = DateToStr(t0), time = TimeToStr(t0);
    EXPECT_NE(time.find("07:09"), std::string::npos);
    // 42.25 is shown with one decimal as 42.3. Lines are joined by \r, and "SignalName2" is what
    // shows because only Name1 was set.
    EXPECT_EQ(G->Hint(), "Value= 42.3 mbar\r"
                         "MIN= 42.3 mbar " + date + " " + time + "\r"
                         "MAX= 42.3 mbar " + date + " " + time + "\r"
                         "Airway pressure\r"
                         "SignalName2");

    G->SetHintOptions({hoAutoHint, hoMax, hoMinMaxTime, hoName2});
    G->SetValue(43);
    // hoMinMaxTime without a date option shows only the time, and only the options listed appear.
    EXPECT_EQ(G->Hint(), "MAX= 43.0 mbar " + time + "\rSignalName2");
    // Without hoAutoHint the text stays; switching it on rebuilds it.
    G->SetHintOptions({hoValue});
    G->SetValue(44);
    EXPECT_EQ(G->Hint(), "MAX= 43.0 mbar " + time + "\rSignalName2");
    G->SetHintOptions({hoAutoHint, hoValue});
    EXPECT_EQ(G->Hint(), "Value= 44.0 mbar");
}

TEST(IcAnalogG, LogarithmicScaling)
{
    TDisplayRig R;
    TIcAnalogGControl* G = R.G;
    G->SignalSettings()->SetValueFrom(0.1f);
    G->Loaded();
    G->SetLogScale(true);
    EXPECT_NEAR(G->LogFactor(), 333.33, 0.01);
    EXPECT_NEAR(G->LogOffset(), 1.0, 1e-6);
    G->SetValue(1);
    EXPECT_EQ(G->Digit(), 333);
    G->SetDigit(500);
    EXPECT_NEAR(G->Value(), 3.1623, 0.0005);
    // Zero, negative and NaN values have no logarithm, and the checks below show that they leave
    // both value and digit unchanged.
    G->SetValue(0);
    G->SetValue(-1);
    G->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(G->Value(), 3.1623, 0.0005);
    EXPECT_EQ(G->Digit(), 500);

    // Range ends go to their decades: 1..1000 from 2..900.
    TDisplayRig L;
    L.G->SignalSettings()->SetValueFrom(2);
    L.G->SignalSettings()->SetValueTo(900);
    L.G->Loaded();
    L.G->SetLogScale(true);
    EXPECT_EQ(L.G->SignalSettings()->ValueFrom(), 1.0f);
    EXPECT_EQ(L.G->SignalSettings()->ValueTo(), 1000.0f);
    EXPECT_NEAR(L.G->LogFactor(), 333.33, 0.01);
    L.G->SetValue(10);
    EXPECT_EQ(L.G->Digit(), 333);
    L.G->SetDigit(667);
    EXPECT_NEAR(L.G->Value(), 100.0, 0.5);

    // Back to linear: the digit follows the value again.
    L.G->SetLogScale(false);
    // In linear mode the range 1..1000 maps onto digits 0..1000, so the digit is (value - 1) *
    // 1000 / 999, rounded.
    EXPECT_EQ(L.G->Digit(), IcRound((L.G->Value() - 1.0L) * 1000.0L / 999.0L));
}

TEST(IcAnalogG, ADigitRangeOfZeroGivesTheStartAndKeepsTheValue)
{
    TDisplayRig R;
    TIcAnalogGControl* G = R.G;
    // From equal to To leaves no digit range; the conversion must not divide by it, so PPT is 0
    // and neither overflow flag is set.
    G->SignalSettings()->SetDigitalFrom(5);
    G->SignalSettings()->SetDigitalTo(5);
    G->Loaded();
    ASSERT_EQ(G->SignalSettings()->DigitRange(), 0);
    G->SetValue(70);
    EXPECT_EQ(G->PPT(), 0);
    EXPECT_FALSE(G->OverflowLower() || G->OverflowUpper());

    // Log mode with no digits per decade: a digit does not move the value.
    G->SetLogScale(true);
    ASSERT_EQ(G->LogFactor(), 0.0);
    const float before = G->Value();
    G->SetDigit(7);
    EXPECT_EQ(G->Value(), before);
    EXPECT_TRUE(std::isfinite(G->Value()));
}

TEST(IcAnalogG, ConversionsSaturateAndRefuseValuesThatAreNotNumbers)
{
    TDisplayRig R;
    TIcAnalogGControl* G = R.G;
    // Digits now run from -1000 to the default 1000, so a huge value saturates at Int32Max rather
    // than overflowing the integer.
    G->SignalSettings()->SetDigitalFrom(-1000);
    G->Loaded();
    G->SetValue(1e30f);
    EXPECT_EQ(G->Digit(), Int32Max);
    EXPECT_EQ(G->PPT(), 1000);
    EXPECT_TRUE(G->OverflowUpper());
    G->SetValue(-1e30f);
    EXPECT_EQ(G->Digit(), Int32Min);
    EXPECT_EQ(G->PPT(), 0);
    G->SetDigit(Int32Max);
    EXPECT_TRUE(std::isfinite(G->Value()));
    // The digit stays at the Int32Max left by SetDigit even for -infinity, which shows that these
    // values are refused rather than converted.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        G->SetValue(bad);
        EXPECT_EQ(G->Digit(), Int32Max);
    }
    // Log mode: a huge digit gives the largest value, not infinity.
    G->SetLogScale(true);
    // In log mode a huge digit would mean a power of ten beyond float, and the value is capped at
    // the largest finite float.
    G->SetDigit(Int32Max - 1);
    EXPECT_EQ(G->Value(), std::numeric_limits<float>::max());
}

// ------------------------------------------------------------- input base

// A knob: its whole client area is the round slide area; sliding sets the
// digit from the angle about the centre.
class TTestKnob : public TIcAnalogCControl {
public:
    // The slide circle is taken from the 100 x 100 square, centred at 50,50; points in the
    // square's corners lie outside it.
    explicit TTestKnob(TComponent* AOwner) : TIcAnalogCControl(AOwner)
    {
        SetBounds(0, 0, 100, 100);
        SetSlideRect(Rect(0, 0, 100, 100));
        SetRoundSlideArea(true);
    }
    int Slides = 0;

protected:
    // Counts each slide and sets the digit from the angle. The test below expects 3 o'clock to
    // give 250 and 6 o'clock to give 500. It then calls the base so that its own sliding still
    // runs.
    void MouseSlide(TShiftState Shift, int X, int Y, const TPoint& LastPos) override
    {
        ++Slides;
        const float a = IcGetAngle(Point(X, Y), Point(50, 50));
        SetDigit(IcRound(a / 360.0f * 1000.0f));
        TIcAnalogCControl::MouseSlide(Shift, X, Y, LastPos);
    }
};

struct TInputRig {
    TWinControl Owner{nullptr};
    TTestKnob* C;
    int Changes = 0;
    int Changed = 0;

    TInputRig()
    {
        EnsureApplication();
        C = new TTestKnob(&Owner);
        C->SetParent(&Owner);
        C->OnValueChange = [this](TObject*) { ++Changes; };
        C->OnValueChanged = [this](TObject*) { ++Changed; };
    }
    // The key goes in as a variable the handler may change, so it is set again before the key-up
    // call.
    void Press(uint16_t Key)
    {
        uint16_t k = Key;
        C->WidgetKeyDown(k, {});
        k = Key;
        C->WidgetKeyUp(k, {});
    }
};

// With digits 0..1000, the arrow keys step by 1 and PageUp and PageDown by 10. Steps clip at the
// ends: 995 + 10 gives 1000, and Left at 0 stays 0. 'A' is not a stepping key.
TEST(IcAnalogC, KeysStepInsideTheDigitRange)
{
    TInputRig R;
    TIcAnalogCControl* C = R.C;
    C->Loaded();
    EXPECT_EQ(C->UpdateCount(), 0);
    C->SetDigit(995);
    EXPECT_EQ(C->Value(), 99.5f);
    EXPECT_EQ(C->ValueText(), "99.5");

    struct Case {
        uint16_t Key;
        int32_t Expected;
    };
    const Case cases[] = {
        {VK_PRIOR, 1000}, {VK_PRIOR, 1000}, {VK_NEXT, 990}, {VK_HOME, 0},   {VK_LEFT, 0},
        {VK_UP, 1},       {VK_RIGHT, 2},    {VK_DOWN, 1},   {VK_END, 1000}, {VK_RIGHT, 1000},
        {'A', 1000},
    };
    for (const Case& c : cases) {
        R.Press(c.Key);
        EXPECT_EQ(C->Digit(), c.Expected) << c.Key;
    }

    // A key left out of EnabledKeys, or the keyboard switched off, does nothing
    // and is not the control's.
    TEnabledKeys keys = C->EnabledKeys();
    // Removes PageUp from the enabled set, so the control no longer wants that key.
    keys.Exclude(_VK_PRIOR);
    C->SetEnabledKeys(keys);
    C->SetDigit(500);
    EXPECT_TRUE(C->WantsKey(VK_NEXT));
    EXPECT_FALSE(C->WantsKey(VK_PRIOR));
    EXPECT_FALSE(C->WantsKey(VK_RETURN));
    R.Press(VK_PRIOR);
    EXPECT_EQ(C->Digit(), 500);
    C->SetEnableKeyboard(false);
    EXPECT_FALSE(C->WantsKey(VK_NEXT));
    R.Press(VK_NEXT);
    EXPECT_EQ(C->Digit(), 500);
}

TEST(IcAnalogC, StepsReportEachChangeAndTheReleaseOnce)
{
    TInputRig R;
    TIcAnalogCControl* C = R.C;
    // Before Loaded a change is no user's step.
    C->SetDigit(300);
    EXPECT_EQ(R.Changes, 0);
    C->Loaded();
    for (int i = 0; i < 3; ++i) {
        uint16_t k = VK_NEXT;
        C->WidgetKeyDown(k, {});
    }
    // Three PageDown presses from 300 give 270, one OnValueChange each, while OnValueChanged waits
    // for the key release and fires only once, even for a second release.
    EXPECT_EQ(C->Digit(), 270);
    EXPECT_EQ(R.Changes, 3);
    EXPECT_EQ(R.Changed, 0);
    uint16_t k = VK_NEXT;
    C->WidgetKeyUp(k, {});
    EXPECT_EQ(R.Changed, 1);
    C->WidgetKeyUp(k, {});
    EXPECT_EQ(R.Changed, 1);

    // One wheel notch is one step and a finished change; other deltas
    // (two notches at once, or -392 whose low byte looks like +120) are not.
    struct Case {
        int Delta;
        int32_t Expected;
    };
    // Only single notches step: 120 and -120 move by one and also count as finished changes, which
    // gives Changes 3 + 2 = 5 and Changed 1 + 2 = 3.
    const Case cases[] = {{120, 271}, {-120, 270}, {240, 270}, {-392, 270}, {8, 270}};
    for (const Case& c : cases) {
        C->WidgetMouseWheel({}, c.Delta, Point(50, 50));
        EXPECT_EQ(C->Digit(), c.Expected) << c.Delta;
    }
    EXPECT_EQ(R.Changes, 5);
    EXPECT_EQ(R.Changed, 3);
}

TEST(IcAnalogC, DigitArithmeticSaturatesAtTheIntegerLimits)
{
    TInputRig R;
    TIcAnalogCControl* C = R.C;
    // The digit range covers all of int32, so only saturation can keep steps from wrapping.
    C->SignalSettings()->SetDigitalFrom(Int32Min);
    C->SignalSettings()->SetDigitalTo(Int32Max);
    C->Loaded();
    C->SetChangeLarge(Int32Max);
    C->SetDigit(Int32Max - 5);
    // Max - 5 plus a step of Int32Max is held at Int32Max instead of wrapping; PageDown from Min +
    // 3 likewise stops at Int32Min.
    R.Press(VK_PRIOR);
    EXPECT_EQ(C->Digit(), Int32Max);
    C->SetDigit(Int32Min + 3);
    R.Press(VK_NEXT);
    EXPECT_EQ(C->Digit(), Int32Min);
    C->SetValue(std::numeric_limits<float>::infinity());
    C->SetValue(std::numeric_limits<float>::quiet_NaN());
    // Infinity and NaN both leave the digit where PageDown left it.
    EXPECT_EQ(C->Digit(), Int32Min);
    EXPECT_TRUE(std::isfinite(C->Value()));
    // A value beyond the range is clipped to its end.
    C->SetValue(1e9f);
    // The default ValueTo is 100, so 1e9 clips to 100.
    EXPECT_NEAR(C->Value(), 100.0f, 0.01f);
}

TEST(IcAnalogC, SlidingInsideTheRoundAreaWithItsCursor)
{
    TInputRig R;
    TTestKnob* C = R.C;
    C->Loaded();
    // The platform cursor list maps the control's hand cursor onto the hand-point cursor.
    EXPECT_EQ(Screen->Cursors(crIcHand), crHandPoint);
    // A corner lies in the square but outside its circle.
    C->WidgetMouseDown(mbLeft, {ssLeft}, 3, 3, false);
    EXPECT_FALSE(C->Sliding());
    EXPECT_FALSE(C->InSlideArea());
    EXPECT_EQ(C->Slides, 0);
    C->WidgetMouseUp(mbLeft, {}, 3, 3);

    C->WidgetMouseMove({}, 80, 50);
    EXPECT_TRUE(C->InSlideArea());
    EXPECT_EQ(C->Cursor(), crIcHand);
    // A change of settings meanwhile keeps the cursor of the control's own.
    C->SignalSettings()->SetValueUnit("l/min");
    // Changing the unit keeps the normal cursor at crDefault and does not save the hand cursor
    // shown over the area as the normal one.
    EXPECT_EQ(C->NormalCursor(), crDefault);

    C->WidgetMouseDown(mbLeft, {ssLeft}, 80, 50, false);   // 3 o'clock
    EXPECT_TRUE(C->Sliding());
    EXPECT_EQ(C->Digit(), 250);
    C->WidgetMouseMove({ssLeft}, 50, 85);                   // 6 o'clock
    EXPECT_EQ(C->Digit(), 500);
    EXPECT_EQ(C->LastPos(), Point(50, 85));
    // Two digit changes come from the press and the drag; OnValueChanged waits for the release.
    EXPECT_EQ(R.Changes, 2);
    EXPECT_EQ(R.Changed, 0);
    C->WidgetMouseUp(mbLeft, {}, 50, 85);
    EXPECT_FALSE(C->Sliding());
    EXPECT_EQ(R.Changed, 1);
    C->WidgetMouseMove({}, 2, 98);
    EXPECT_EQ(C->Cursor(), crDefault);
    C->WidgetMouseMove({}, 2, 98);
    // Moves made without a button pressed do not slide, so only the press and the drag were
    // counted.
    EXPECT_EQ(C->Slides, 2);

    // A plain rectangle takes its corners.
    C->SetRoundSlideArea(false);
    // With a rectangular area the corner at (3,3) is inside and starts a slide.
    C->WidgetMouseDown(mbLeft, {ssLeft}, 3, 3, false);
    EXPECT_TRUE(C->Sliding());
    C->WidgetMouseUp(mbLeft, {}, 3, 3);
}

TEST(IcAnalogC, AValueIndicatorTakesTheRangesAndTheValue)
{
    TInputRig R;
    TIcAnalogCControl* C = R.C;
    C->SignalSettings()->SetValueFrom(-20);
    C->SignalSettings()->SetValueTo(20);
    C->SignalSettings()->SetValueUnit("cmH2O");
    C->Loaded();
    auto* G = new TIcAnalogGControl(&R.Owner);
    G->Loaded();
    // Attaching the display copies the input's range and unit onto it.
    C->SetValueIndicator(G);
    EXPECT_EQ(G->SignalSettings()->ValueFrom(), -20.0f);
    EXPECT_EQ(G->SignalSettings()->ValueTo(), 20.0f);
    EXPECT_EQ(G->SignalSettings()->ValueUnit(), "cmH2O");
    C->SetValue(5);
    EXPECT_FLOAT_EQ(G->Value(), 5.0f);
    // 5 on -20..20 is (5 + 20) / 40 = 0.625 of the range, so PPT is 625.
    EXPECT_EQ(G->PPT(), 625);
    C->SignalSettings()->SetValueTo(60);
    EXPECT_EQ(G->SignalSettings()->ValueTo(), 60.0f);
    R.Press(VK_END);
    EXPECT_FLOAT_EQ(G->Value(), 60.0f);
    EXPECT_EQ(G->PPT(), 1000);

    // The indicator freed first is forgotten.
    delete G;
    EXPECT_EQ(C->ValueIndicator(), nullptr);
    R.Press(VK_HOME);
    EXPECT_FLOAT_EQ(C->Value(), -20.0f);
}

// ---------------------------------------------------------- two-state base

struct TBinRig {
    TWinControl Owner{nullptr};
    std::vector<TTestLed*> Leds;

    // Each LED takes its index as its status bit, and all of them share one group.
    TBinRig(int Count, int Group, TMode Mode)
    {
        EnsureApplication();
        for (int i = 0; i < Count; ++i) {
            auto* L = new TTestLed(&Owner);
            L->SetMode(Mode);
            L->SetStatusBit(i);
            L->SetGroupIndex(Group);
            Leds.push_back(L);
        }
    }
    // A left press and release at (5,5), inside the LED.
    void Click(int I)
    {
        Leds[I]->WidgetMouseDown(mbLeft, {ssLeft}, 5, 5, false);
        Leds[I]->WidgetMouseUp(mbLeft, {}, 5, 5);
    }
    // The status word of each LED; members of one group are expected to hold the same word.
    std::vector<int32_t> Words() const
    {
        std::vector<int32_t> W;
        for (auto* L : Leds)
            W.push_back(L->StatusInt());
        return W;
    }
    std::vector<bool> Checks() const
    {
        std::vector<bool> C;
        for (auto* L : Leds)
            C.push_back(L->Checked());
        return C;
    }
};

TEST(IcBinG, RadioAndSwitchGroupsShareOneWord)
{
    TBinRig Radio(3, 1, mRadioButton);
    Radio.Click(1);
    // Bit 1 checked gives the word 2; in radio mode a later click replaces it with bit 2, which is
    // 4.
    EXPECT_EQ(Radio.Words(), (std::vector<int32_t>{2, 2, 2}));
    EXPECT_EQ(Radio.Checks(), (std::vector<bool>{false, true, false}));
    Radio.Click(2);
    EXPECT_EQ(Radio.Words(), (std::vector<int32_t>{4, 4, 4}));
    EXPECT_EQ(Radio.Checks(), (std::vector<bool>{false, false, true}));

    TBinRig Switches(3, 2, mSwitch);
    Switches.Click(0);
    Switches.Click(2);
    // Switches add their bits: bits 0 and 2 give 5, and clicking 0 again clears its bit, leaving
    // 4.
    EXPECT_EQ(Switches.Words(), (std::vector<int32_t>{5, 5, 5}));
    Switches.Click(0);
    EXPECT_EQ(Switches.Words(), (std::vector<int32_t>{4, 4, 4}));

    TBinRig Four(4, 3, mSwitch);
    Four.Leds[1]->SetChecked(true);
    Four.Leds[3]->SetChecked(true);
    // Bits 1 and 3 give 2 + 8 = 10, and the lowest set bit is 1 for every member.
    EXPECT_EQ(Four.Words(), (std::vector<int32_t>{10, 10, 10, 10}));
    for (auto* L : Four.Leds)
        EXPECT_EQ(L->FirstBit(), 1);
    EXPECT_EQ(Four.Checks(), (std::vector<bool>{false, true, false, true}));

    // A newcomer to the group takes its word.
    auto* Late = new TTestLed(&Four.Owner);
    Late->SetStatusBit(3);
    Late->SetGroupIndex(3);
    // Joining group 3 copies its word 10, where bit 3 is set, so the newcomer is checked.
    EXPECT_EQ(Late->StatusInt(), 10);
    EXPECT_TRUE(Late->Checked());
    // Another group and controls out of range are left alone.
    Late->SetStatusBit(32);
    Late->SetGroupIndex(-1);
    EXPECT_EQ(Late->StatusBit(), 3);
    EXPECT_EQ(Late->GroupIndex(), 3);

    // Setting the mode to radio button makes the word 1.
    TBinRig Solo(1, 0, mIndicator);
    Solo.Leds[0]->SetMode(mRadioButton);
    // Radio mode on a lone LED sets its own bit 0, so the word becomes 1.
    EXPECT_EQ(Solo.Leds[0]->StatusInt(), 1);
    EXPECT_TRUE(Solo.Leds[0]->Checked());
}

TEST(IcBinG, FirstBitOfTheWord)
{
    TBinRig R(1, 0, mIndicator);
    TTestLed* L = R.Leds[0];
    const struct {
        int32_t Word;
        int32_t FirstBit;
    } cases[] = {{8, 3}, {Int32Min, 31}, {6, 1}, {0, 32}, {-1, 0}};
    for (const auto& c : cases) {
        L->SetStatusInt(c.Word);
        EXPECT_EQ(L->FirstBit(), c.FirstBit) << c.Word;
    }
    L->SetStatusBit(31);
    L->SetStatusInt(Int32Min);
    EXPECT_TRUE(L->Checked());
    L->SetChecked(false);
    // Unchecking clears bit 31, the only bit set, so the word becomes 0.
    EXPECT_EQ(L->StatusInt(), 0);
}

TEST(IcBinG, ButtonsHoldIndicatorsIgnoreTheMouse)
{
    TBinRig R(2, 0, mButton);
    TTestLed* B = R.Leds[0];
    int edges = 0;
    B->OnStatusChange = [&](TObject*) { ++edges; };
    // A button is checked only while held, and OnStatusChange fires at both the press and the
    // release.
    B->WidgetMouseDown(mbLeft, {ssLeft}, 5, 5, false);
    EXPECT_TRUE(B->Checked());
    EXPECT_TRUE(B->Pressed());
    EXPECT_EQ(edges, 1);
    B->WidgetMouseUp(mbLeft, {}, 5, 5);
    EXPECT_FALSE(B->Checked());
    EXPECT_FALSE(B->Pressed());
    EXPECT_EQ(edges, 2);
    // The right button does not press it.
    B->WidgetMouseDown(mbRight, {ssRight}, 5, 5, false);
    EXPECT_FALSE(B->Checked());

    TTestLed* I = R.Leds[1];
    I->SetMode(mIndicator);
    I->WidgetMouseDown(mbLeft, {ssLeft}, 5, 5, false);
    EXPECT_FALSE(I->Checked());
    EXPECT_FALSE(I->Pressed());
    I->WidgetMouseUp(mbLeft, {}, 5, 5);
}

TEST(IcBinG, GroupsKeepSyncingAfterAHandlerRaised)
{
    TBinRig R(3, 4, mSwitch);
    R.Leds[1]->OnStatusIntChange = [](TObject*) { throw std::runtime_error("handler failed"); };
    // The exception comes out of SetChecked and stops the sync, which is why the third LED never
    // received the word.
    EXPECT_THROW(R.Leds[0]->SetChecked(true), std::runtime_error);
    R.Leds[1]->OnStatusIntChange = nullptr;
    // The third never got the word; its own change reaches both others.
    R.Leds[2]->SetChecked(true);
    EXPECT_EQ(R.Words(), (std::vector<int32_t>{4, 4, 4}));
    EXPECT_EQ(R.Checks(), (std::vector<bool>{false, false, true}));

    // Without an owner a control has no partners.
    TTestLed Orphan(nullptr);
    Orphan.SetGroupIndex(4);
    Orphan.SetMode(mSwitch);
    Orphan.SetChecked(true);
    EXPECT_EQ(Orphan.StatusInt(), 1);
    EXPECT_EQ(R.Words(), (std::vector<int32_t>{4, 4, 4}));
}

class IcBinGFlash : public ::testing::Test {
protected:
    // A fake tick count that the flash code reads through SetIcTickSource, advanced only by Ticks.
    int64_t Clock = 5000000;
    void SetUp() override
    {
        EnsureApplication();
        // The flash list is cleared both before and after each test, so no entry carries over into
        // another test.
        ClearFlashList();
        SetIcTickSource([this] { return Clock; });
        FlashCount = 0;
    }
    void TearDown() override
    {
        ClearFlashList();
        SetIcTickSource(nullptr);
    }
    // Each tick advances the fake clock by 16 ms and calls the timer's flash handler directly.
    void Ticks(int N)
    {
        for (int i = 0; i < N; ++i) {
            Clock += 16;
            IcFlashTimer->flash(IcFlashTimer);
        }
    }
    // Whether Control has an entry in the flash list.
    static bool Listed(TObject* Control)
    {
        for (const auto& r : dynFlashList())
            if (r->Control == Control)
                return true;
        return false;
    }
};

TEST_F(IcBinGFlash, FlashesWhileCheckedAtItsRate)
{
    TWinControl owner(nullptr);
    auto* L = new TTestLed(&owner);
    L->SetFlashing(true);
    // Flashing alone does not list the LED; it must also be checked.
    EXPECT_FALSE(Listed(L));
    L->SetChecked(true);
    ASSERT_TRUE(Listed(L));
    ASSERT_NE(IcFlashTimer, nullptr);
    Ticks(64);
    using Phase = std::pair<uint32_t, bool>;
    // At the default rate the phase changes every 32 ticks, which is 512 ms of the fake clock.
    EXPECT_EQ(L->Phases, (std::vector<Phase>{{32, true}, {64, false}}));

    // Unchecking leaves the list; checking again comes back.
    L->SetChecked(false);
    EXPECT_FALSE(Listed(L));
    // While unchecked it is off the list, so 64 ticks add no phases.
    Ticks(64);
    EXPECT_EQ(L->Phases.size(), 2u);
    L->SetChecked(true);
    EXPECT_TRUE(Listed(L));

    // 8 Hz toggles every 4 ticks.
    L->Phases.clear();
    L->SetFrequency(ff8Hz);
    Ticks(16);
    // Sixteen ticks with a change every 4 give 4 phases.
    EXPECT_EQ(L->Phases.size(), 4u);
    L->SetFlashing(false);
    EXPECT_FALSE(Listed(L));
    L->SetFlashing(true);
    delete L;
    // Deleting a flashing LED removes its entry, so the list never holds a freed control.
    EXPECT_FALSE(Listed(L));
}

// ------------------------------------------------------------ drag and drop

// A knob dragged by the mouse onto a display: the press starts the drag
// instead of a slide, and the display takes the drop in its coordinates.
TEST(IcAnalogDrag, AKnobDraggedOntoADisplayIsTakenWithoutSliding)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 160);
    auto* Knob = new TTestKnob(&Form);
    Knob->SetParent(&Form);
    auto* Gauge = new TIcAnalogGControl(&Form);
    Gauge->SetParent(&Form);
    Gauge->SetBounds(150, 10, 100, 100);
    // The form is shown so that the mouse positions used by the drag fall on the laid-out
    // controls.
    Form.Show();
    Events Log;
    Knob->SetDragMode(dmAutomatic);
    Knob->OnStartDrag = [&](TObject* Sender, std::unique_ptr<TDragObject>&) {
        Log.push_back(Sender == Knob ? "knob starts" : "?");
    };
    Knob->OnEndDrag = [&](TObject*, TObject* Target, int X, int Y) {
        Log.push_back(std::string(Target == Gauge ? "knob ends on the gauge " : "knob ends on none ") +
                      std::to_string(X) + "," + std::to_string(Y));
    };
    Gauge->OnDragOver = [&](TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool&) {
        if (Sender == Gauge && Source == Knob && State == dsDragMove)
            Log.push_back("gauge over " + std::to_string(X) + "," + std::to_string(Y));
    };
    Gauge->OnDragDrop = [&](TObject*, TObject* Source, int X, int Y) {
        Log.push_back(std::string(Source == Knob ? "gauge takes the knob " : "?") + std::to_string(X) + "," +
                      std::to_string(Y));
    };
    // The drag starts at (50,20) on the knob and ends at (40,60) in the gauge's own coordinates.
    // With automatic dragging the press starts the drag, so the knob never slides.
    DragAndDrop(Knob, {50, 20}, Gauge, 40, 60);
    EXPECT_EQ(Log, (Events{"knob starts", "gauge over 40,60", "gauge takes the knob 40,60",
                           "knob ends on the gauge 40,60"}));
    EXPECT_EQ(Knob->Slides, 0);

    // The display dragged onto the knob, which does not listen.
    Log.clear();
    Gauge->SetDragMode(dmAutomatic);
    Gauge->OnEndDrag = [&](TObject*, TObject* Target, int X, int Y) {
        Log.push_back(std::string(Target ? "gauge ends on a target " : "gauge ends on none ") + std::to_string(X) +
                      "," + std::to_string(Y));
    };
    DragAndDrop(Gauge, {5, 5}, Knob, 50, 50);
    // The knob has no OnDragOver handler, so it does not accept the drop, and the end event
    // reports no target with 0,0.
    EXPECT_EQ(Log, Events{"gauge ends on none 0,0"});
}

}  // namespace
