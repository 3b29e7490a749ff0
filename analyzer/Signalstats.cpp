/*
 * Keeps running statistics for one signal. AddSample updates the last value, minimum, maximum, a
 * mean summed in double, a smoothed value published each time a window fills, and a stacked sum
 * published each time the stack fills. Setup and Reset only set FResetPending, so the next valid
 * sample restarts every statistic at once. The getters convert from the base unit to the display
 * unit, and FormatKey collects every input that FormatValue's text depends on. SetupSignalStats
 * fills names, units and spans from a fixed table.
 */
#include "analyzer/Signalstats.h"

#include "analyzer/Units.h"
#include "platform/core/SysUtils.h"

#include <bit>

namespace {

// The window publishes once its count exceeds 12, that is at 13 values, and then restarts with the
// value that completed it. After a reset, values 1 to 13 publish at the 13th and values 13 to 25
// publish at the 25th.
constexpr float SmoothWindowStep = 12;   // a window of 13 values shares its first with the last window
constexpr float MaxStackSize = 25;

// A span converts by the unit's scale alone: a temperature difference has no
// offset.
float ConvertSpan(TUnitCode From, TUnitCode To, float Span)
{
    // Temperature units are taken as the enum range ucKelvin..ucFahrenheit. Any other pair, or
    // NoValue, goes through the ordinary conversion.
    const bool FromTemperature = From >= ucKelvin && From <= ucFahrenheit;
    const bool ToTemperature = To >= ucKelvin && To <= ucFahrenheit;
    if (!FromTemperature || !ToTemperature || Span == NoValue)
        return ConvertUnits(From, To, Span);
    const bool FromF = From == ucFahrenheit;
    const bool ToF = To == ucFahrenheit;
    // Kelvin and Celsius share a degree size, so only a change to or from Fahrenheit scales a
    // span. A 5 K span stays 5 in Celsius and becomes 9 in Fahrenheit.
    if (FromF == ToF)
        return Span;
    if (ToF)
        return Span * 1.8f;
    return static_cast<float>(Span / 1.8);
}

}   // namespace

// FResetPending starts true, so the first valid sample sets every statistic. FDecimals -1 defers
// to DecimalsFor.
TSignalStats::TSignalStats()
    : FCurrent(0)
    , FSmoothed(0)
    , FStackResult(0)
    , FMin(0)
    , FMax(0)
    , FMean(0)
    , FSmoothSum(0)
    , FSmoothCount(0)
    , FMeanSum(0)
    , FMeanCount(0)
    , FStackSum(0)
    , FStackCount(1)
    , FStackSize(0)
    , FMinSpan(0)
    , FIsRatio(false)
    , FResetPending(true)
    , FBaseUnit(ucNone)
    , FDisplayUnit(ucNone)
    , FDecimals(-1)
{
}

// Values are not cleared here. The pending reset makes the next valid sample restart them, and the
// stack size is kept.
void TSignalStats::Setup(const std::string& LongName, const std::string& ShortName,
                         TUnitCode BaseUnit, TUnitCode DisplayUnit, int32_t Decimals, float MinSpan)
{
    FLongName = LongName;
    FShortName = ShortName;
    FBaseUnit = BaseUnit;
    FDisplayUnit = DisplayUnit;
    FDecimals = Decimals;
    FMinSpan = MinSpan;
    FStackCount = 1;
    FResetPending = true;
}

// The sums and FCurrent are left as they are, because the next valid sample overwrites them.
void TSignalStats::Reset()
{
    FResetPending = true;
    FSmoothed = NoValue;
    FMin = NoValue;
    FMax = NoValue;
    FMean = NoValue;
}

// With a stack size of 0 or 1, the value is published at once and the count drops to 0, so each
// later sample also publishes alone.
void TSignalStats::StartStack(float Value)
{
    FStackSum = Value;
    FStackCount = 1;
    if (FStackCount >= FStackSize) {
        FStackResult = FStackSum;
        FStackSum = 0;
        FStackCount = 0;
    }
}

// N = 40 gives 25 and N = 0 gives 1. The stack result reads NoValue until a stack fills again.
void TSignalStats::SetStackSize(int N)
{
    FStackResult = NoValue;
    FStackSize = static_cast<float>(N);
    if (FStackSize > MaxStackSize)
        FStackSize = MaxStackSize;
    if (FStackSize < 1)
        FStackSize = 1;
    if (FCurrent != NoValue) {
        StartStack(FCurrent);
    } else {
        FStackSum = 0;
        FStackCount = 0;
    }
}

void TSignalStats::AddSample(float Value)
{
    FCurrent = Value;
    // A missing value clears only the smoothed value. Min, max and mean keep their values, and a
    // pending reset stays pending.
    if (Value == NoValue) {
        FSmoothed = NoValue;
        return;
    }

    if (FResetPending) {
        FMin = Value;
        FMax = Value;
        FMean = Value;
        FMeanSum = Value;
        FMeanCount = 1;
        FSmoothSum = Value;
        FSmoothCount = 1;
        FSmoothed = Value;
        FStackResult = NoValue;
        StartStack(Value);
        FResetPending = false;
        return;
    }

    if (Value > FMax)
        FMax = Value;
    if (Value < FMin)
        FMin = Value;

    FStackSum += Value;
    FStackCount += 1;
    // The stack is a sum, not an average. With size 3, a stack started with v1 publishes v1+v2+v3
    // at v3 and resets its count to 0, so v4..v6 publish next.
    if (FStackCount >= FStackSize) {
        FStackResult = FStackSum;
        FStackSum = 0;
        FStackCount = 0;
    }

    FMeanSum += Value;
    FMeanCount += 1;
    FMean = static_cast<float>(FMeanSum / FMeanCount);

    FSmoothSum += Value;
    FSmoothCount += 1;
    if (FSmoothCount > SmoothWindowStep) {
        FSmoothed = FSmoothSum / FSmoothCount;
        FSmoothSum = Value;
        FSmoothCount = 1;
    }
}

void TSignalStats::SetMin(float Value)
{
    FMin = Value;
}

void TSignalStats::SetMax(float Value)
{
    FMax = Value;
}

// The given mean restarts the sum as one sample, so later SetMean calls replace it, while
// AddSample averages new values with it.
void TSignalStats::SetMean(float Value)
{
    FMean = Value;
    FCurrent = Value;
    FMeanSum = Value;
    FMeanCount = 1;
}

// Smoothing and the stack restart from Value. Min, max and mean are untouched.
void TSignalStats::SetCurrent(float Value)
{
    FCurrent = Value;
    FSmoothSum = Value;
    FSmoothCount = 1;
    FSmoothed = Value;
    FStackResult = NoValue;
    StartStack(Value);
}

// Saved is taken by value. Its stack fields, names and units are not copied.
void TSignalStats::Restore(TSignalStats Saved)
{
    FCurrent = Saved.FCurrent;
    FSmoothed = Saved.FSmoothed;
    FMin = Saved.FMin;
    FMax = Saved.FMax;
    FMean = Saved.FMean;
    FSmoothSum = Saved.FSmoothSum;
    FSmoothCount = Saved.FSmoothCount;
    FMeanSum = Saved.FMeanSum;
    FMeanCount = Saved.FMeanCount;
    FResetPending = false;
}

float TSignalStats::InDisplayUnit(float Value) const
{
    return ConvertUnits(FBaseUnit, FDisplayUnit, Value);
}

float TSignalStats::CurrentIn(TUnitCode Unit) const
{
    return ConvertUnits(FBaseUnit, Unit == -1 ? FDisplayUnit : Unit, FCurrent);
}

float TSignalStats::SmoothedValue() const
{
    return InDisplayUnit(FSmoothed);
}

float TSignalStats::StackValue() const
{
    return InDisplayUnit(FStackResult);
}

float TSignalStats::MeanValue() const
{
    return InDisplayUnit(FMean);
}

float TSignalStats::MinValue() const
{
    return InDisplayUnit(FMin);
}

float TSignalStats::MaxValue() const
{
    return InDisplayUnit(FMax);
}

float TSignalStats::MinSpanValue() const
{
    return ConvertSpan(FBaseUnit, FDisplayUnit, FMinSpan);
}

TSignalStats::TFormatKey TSignalStats::FormatKey(float Value, bool Absolute) const
{
    // Because the value is compared by its bits, -0 and 0 give different keys.
    return {std::bit_cast<uint32_t>(Value), Absolute, FResetPending, FBaseUnit, FDisplayUnit, FDecimals, FIsRatio};
}

std::string TSignalStats::FormatValue(float Value, bool Absolute) const
{
    // While a reset is pending, NoValue is printed whatever Value is.
    float X = FResetPending ? NoValue : Value;
    if ((Absolute || FIsRatio) && X < 0 && X != NoValue)
        X = -X;
    const int Decimals = FDecimals >= 0 ? FDecimals : DecimalsFor(FBaseUnit, FDisplayUnit);
    std::string Text = FormatNumber(Decimals, X);
    // A ratio is shown by its magnitude, with the sign choosing the side. 2.5 becomes the text of
    // 2.5 followed by ":1", and -2.5 becomes "1:" followed by the text of 2.5.
    if (FIsRatio) {
        if (Value > 0)
            Text += ":1";
        else
            Text.insert(0, "1:");
    }
    return Text;
}

std::string TSignalStats::FormatCurrent(bool Absolute) const
{
    return FormatValue(CurrentIn(-1), Absolute);
}

std::string TSignalStats::FormatSmoothed(bool Absolute) const
{
    return FormatValue(SmoothedValue(), Absolute);
}

std::string TSignalStats::FormatStack(bool Absolute) const
{
    return FormatValue(StackValue(), Absolute);
}

std::string TSignalStats::FormatMean(bool Absolute) const
{
    return FormatValue(MeanValue(), Absolute);
}

std::string TSignalStats::FormatMax(bool Absolute) const
{
    return FormatValue(MaxValue(), Absolute);
}

std::string TSignalStats::FormatMin(bool Absolute) const
{
    return FormatValue(MinValue(), Absolute);
}

std::string TSignalStats::FormatStackSize() const
{
    return IntToStr(static_cast<int64_t>(FStackSize));
}

std::string TSignalStats::DisplayUnitName() const
{
    return UnitName(FDisplayUnit);
}

void SetupSignalStats(TSignalStats& Stats, int Signal)
{
    struct TSignalSetup {
        const char* LongName;
        const char* ShortName;
        TUnitCode Base;
        TUnitCode Display;
        float MinSpan;
    };
    // The table is indexed by signal number. Temperature is kept in Kelvin and shown in Celsius,
    // and barometric pressure has no minimum span.
    static const TSignalSetup Signals[SignalCount] = {
        {"Flow", "Flow", ucLPM, ucLPM, 2.0f},
        {"Volume", "Vol", ucML, ucML, 10.0f},
        {"Airway Pressure", "Air Press", ucCmH2O, ucCmH2O, 2.0f},
        {"Low Pressure", "L Press", ucCmH2O, ucCmH2O, 5.0f},
        {"High Pressure", "H Press", ucPSI, ucPSI, 5.0f},
        {"Barometric Pressure", "Baro Press", ucMmHg, ucMmHg, 0.0f},
        {"Oxygen", "O2", ucPercent, ucPercent, 5.0f},
        {"Temperature", "Temp", ucKelvin, ucCelsius, 5.0f},
        {"Relative Humidity", "RH", ucPercent, ucPercent, 5.0f},
    };
    // An index outside the table leaves Stats unchanged.
    if (Signal < 0 || Signal >= SignalCount)
        return;
    const TSignalSetup& S = Signals[Signal];
    Stats.Setup(S.LongName, S.ShortName, S.Base, S.Display, -1, S.MinSpan);
}
