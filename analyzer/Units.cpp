/*
 * Turns base-unit values into display units and text, using name tables, one square factor table
 * per unit family, a decimals rule per base and display unit, and a formatter that knows NoValue.
 * ConvertUnits picks the family from the source code alone and hands the pair to that family's
 * converter. Pressure, flow and volume read a factor table indexed from the family's first code.
 * Temperature goes through Celsius, with float rounding at each step. A pair that crosses
 * families, a code with no family, and NoValue all come back unchanged.
 */
#include "analyzer/Units.h"

#include "platform/core/SysUtils.h"

// Shown in place of any number equal to NoValue; FormatNumber returns it before any pattern is
// tried.
const char NoValueText[] = "-----";

// Indexed directly by unit code, so the order must follow the code enum; each name holds at most 9
// characters plus the terminator, and codes 0 and 26 show a single space.
const char UnitNames[UnitCodeCount][10] = {
    " ",        // 0  none
    "cmH2O",    // 1
    "mmHg",     // 2
    "PSI",      // 3
    "kPa",      // 4
    "Bar",      // 5
    "mBar",     // 6
    "ATM",      // 7
    "inH2O",    // 8
    "InHg",     // 9
    "LPM",      // 10
    "CFM",      // 11
    "LPS",      // 12
    "mL/min",   // 13
    "mL/sec",   // 14
    "Liters",   // 15
    "CF",       // 16
    "mL",       // 17
    "%",        // 18
    "BPM",      // 19
    "sec",      // 20
    "deg K",    // 21
    "deg C",    // 22
    "deg F",    // 23
    "Volts",    // 24
    "ml/cmH2O", // 25
    " ",        // 26 ratio
};

// cmH2O to InHg and InHg to cmH2O go through mmHg, in single precision.
const float PressureFactors[9][9] = {
    // cmH2O     mmHg        PSI          kPa          Bar          mBar        ATM          inH2O      InHg
    {1.0f, 0.73556f, 0.014223f, 0.09806f, 0.0009806f, 0.9806f, 0.0009678f, 0.3937f, 0.73556f * 0.03937f},
    {1.3595f, 1.0f, 0.019337f, 0.13332f, 0.0013332f, 1.3332f, 0.0013158f, 0.53525f, 0.03937f},
    {70.308f, 51.715f, 1.0f, 6.8947f, 0.068947f, 68.947f, 0.0680457f, 27.68f, 2.036f},
    {10.1978f, 7.50075f, 0.145039f, 1.0f, 0.01f, 10.0f, 0.0098693f, 4.0147f, 0.2953f},
    {1019.78f, 750.075f, 14.50389f, 100.0f, 1.0f, 1000.0f, 0.986928f, 401.47f, 29.53f},
    {1.01978f, 0.750075f, 0.01450389f, 0.1f, 0.001f, 1.0f, 0.0009869f, 0.40147f, 0.02953f},
    {1033.24f, 760.0036f, 14.696f, 101.3245f, 1.013245f, 1013.245f, 1.0f, 406.785f, 29.921057f},
    {2.54001f, 1.868286f, 0.036127f, 0.249085f, 0.00249085f, 2.490846f, 0.00245829f, 1.0f, 0.073551f},
    {25.40005f * 1.3595f, 25.40005f, 0.491159f, 3.3863866f, 0.03386385f, 33.86387f, 0.03342128f, 13.596f, 1.0f},
};

// Row is the source code minus ucLPM, column the target; for example 2 LPS to LPM reads
// FlowFactors[2][0] and gives 2 * 60 = 120.
const float FlowFactors[5][5] = {
    // LPM       CFM            LPS            mL/min    mL/sec
    {1.0f, 0.035315722f, 0.016666668f, 1000.0f, 16.666666f},
    {28.316f, 1.0f, 0.4719f, 28316.0f, 471.9333f},
    {60.0f, 2.119093f, 1.0f, 60000.0f, 1000.0f},
    {0.001f, 0.0000353157f, 0.0000166667f, 1.0f, 0.016666668f},
    {0.06f, 0.002118944f, 0.001f, 60.0f, 1.0f},
};

// Row and column are the code minus ucLiters: 500 mL to Liters reads row 2, column 0, giving 500 *
// 0.001 = 0.5.
const float VolumeFactors[3][3] = {
    // Liters    CF             mL
    {1.0f, 0.035315722f, 1000.0f},
    {28.316f, 1.0f, 28316.0f},
    {0.001f, 0.0000353157f, 1.0f},
};

std::string UnitName(TUnitCode Code)
{
    // A code outside 0 to 26 gets an empty text instead of a read past the table.
    if (Code < 0 || Code >= UnitCodeCount)
        return std::string();
    return UnitNames[Code];
}

std::string NumberFormat(int Decimals)
{
    // Decimals outside 1 to 5, including 0 and negatives, all fall to the whole-number pattern.
    switch (Decimals) {
    case 1: return "0.0";
    case 2: return "0.00";
    case 3: return "0.000";
    case 4: return "0.0000";
    case 5: return "0.00000";
    default: return "0";
    }
}

std::string FormatNumber(int Decimals, float Value)
{
    // Exact comparison: only a value equal to the NoValue constant shows the dashes, and a value
    // merely near it is formatted as a number.
    if (Value == NoValue)
        return NoValueText;
    return FormatFloat(NumberFormat(Decimals), Value);
}

int DecimalsFor(TUnitCode BaseUnit, TUnitCode DisplayUnit)
{
    // The base unit picks the rule and the display unit refines it: a cmH2O value shown in Bar
    // gets 3 decimals, shown in mmHg 1. A base unit with no case here, such as LPS, gets 0.
    switch (BaseUnit) {
    case ucCmH2O:
        switch (DisplayUnit) {
        case ucPSI: case ucKPa: case ucInH2O: case ucInHg: return 2;
        case ucBar: case ucATM: return 3;
        default: return 1;
        }
    // Values held in mmHg show 1 decimal whatever the display unit.
    case ucMmHg:
        return 1;
    case ucPSI:
        switch (DisplayUnit) {
        case ucCmH2O: case ucMmHg: case ucMBar: case ucInH2O: return 1;
        case ucBar: case ucATM: return 3;
        default: return 2;
        }
    case ucLPM:
        switch (DisplayUnit) {
        case ucCFM: case ucLPS: return 3;
        case ucMLPerMin: case ucMLPerSec: return 0;
        default: return 2;
        }
    case ucML:
        // Volumes are shown in the volume family only; any other display
        // unit keeps the base unit's decimals.
        switch (DisplayUnit) {
        case ucLiters: case ucCF: return 3;
        default: return 1;
        }
    case ucPercent: case ucBPM: case ucKelvin: case ucVolts: case ucMLPerCmH2O:
        return 1;
    case ucSeconds: case ucRatio:
        return 2;
    default:
        return 0;
    }
}

namespace {

// Value * Factors[from - First][to - First] when both codes lie in First..Last.
template <int N>
float ConvertInFamily(const float (&Factors)[N][N], TUnitCode First, TUnitCode From, TUnitCode To,
                      float Value)
{
    // Pressure example: First 1 and N 9 give Last 9, and From 1 (cmH2O) to 2 (mmHg) reads
    // Factors[0][1], so 10 cmH2O becomes 7.3556 mmHg.
    const TUnitCode Last = First + N - 1;
    // A code outside this family on either side leaves the value unchanged instead of indexing
    // past the table.
    if (From < First || From > Last || To < First || To > Last)
        return Value;
    return Value * Factors[From - First][To - First];
}

}   // namespace

float ConvertPressure(TUnitCode From, TUnitCode To, float Value)
{
    return ConvertInFamily(PressureFactors, ucCmH2O, From, To, Value);
}

float ConvertFlow(TUnitCode From, TUnitCode To, float Value)
{
    return ConvertInFamily(FlowFactors, ucLPM, From, To, Value);
}

float ConvertVolume(TUnitCode From, TUnitCode To, float Value)
{
    return ConvertInFamily(VolumeFactors, ucLiters, From, To, Value);
}

// Each step is rounded to single precision before the next one.
float KelvinToCelsius(float X)
{
    // The subtraction runs in double against 273.15 and is rounded once to float: 300 K gives
    // 26.85.
    return static_cast<float>(X - ZeroCelsiusKelvin);
}

float CelsiusToKelvin(float X)
{
    return static_cast<float>(X + ZeroCelsiusKelvin);
}

float CelsiusToFahrenheit(float X)
{
    const float Times9 = X * 9.0f;
    // Multiplying by 0.2 in double does the division by 5: 26.85 C gives 241.65, then 48.33, then
    // 80.33 F once 32 is added.
    const float Fifth = static_cast<float>(Times9 * 0.2);
    return Fifth + 32.0f;
}

float FahrenheitToCelsius(float X)
{
    const float Less32 = X - 32.0f;
    const float Times5 = Less32 * 5.0f;
    // Dividing by 9 is done as a multiply by its reciprocal in double: 212 F gives 180, then 900,
    // then 100 C.
    return static_cast<float>(Times5 * (1.0 / 9.0));
}

float ConvertTemperature(TUnitCode From, TUnitCode To, float Value)
{
    // Kelvin to Fahrenheit and back go through Celsius, so each leg adds its own float rounding.
    switch (From) {
    case ucKelvin:
        if (To == ucCelsius) return KelvinToCelsius(Value);
        if (To == ucFahrenheit) return CelsiusToFahrenheit(KelvinToCelsius(Value));
        break;
    case ucCelsius:
        if (To == ucKelvin) return CelsiusToKelvin(Value);
        if (To == ucFahrenheit) return CelsiusToFahrenheit(Value);
        break;
    case ucFahrenheit:
        if (To == ucCelsius) return FahrenheitToCelsius(Value);
        if (To == ucKelvin) return CelsiusToKelvin(FahrenheitToCelsius(Value));
        break;
    default:
        break;
    }
    // Reached for same-unit pairs and for any target outside the three temperature codes.
    return Value;
}

float ConvertUnits(TUnitCode From, TUnitCode To, float Value)
{
    if (Value == NoValue)
        return Value;
    // The family is chosen by From alone; a To from another family then falls back to the
    // unchanged value inside the family converter.
    if (From >= ucCmH2O && From <= ucInHg)
        return ConvertPressure(From, To, Value);
    if (From >= ucLPM && From <= ucMLPerSec)
        return ConvertFlow(From, To, Value);
    if (From >= ucLiters && From <= ucML)
        return ConvertVolume(From, To, Value);
    if (From >= ucKelvin && From <= ucFahrenheit)
        return ConvertTemperature(From, To, Value);
    // Codes outside the four families, such as percent, seconds or ratio, come back unchanged.
    return Value;
}
