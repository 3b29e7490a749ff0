#include "analyzer/Functions.h"

#include "analyzer/Types.h"
#include "analyzer/Units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

float SaturationPressureH2O(float Temperature)
{
    const double T = Temperature;
    return static_cast<float>(0.03041 * T * T + 5.931);
}

float WaterVapourPressure(float RelHumidity, float Temperature)
{
    return static_cast<float>(static_cast<double>(SaturationPressureH2O(Temperature)) * RelHumidity * 0.01);
}

float TimeOfDaySeconds(TDateTime T)
{
    uint16_t Hour = 0;
    uint16_t Min = 0;
    uint16_t Sec = 0;
    uint16_t MSec = 0;
    DecodeTime(std::fabs(T), Hour, Min, Sec, MSec);
    return static_cast<float>(((Hour * 60 + Min) * 60 + Sec) + MSec * 0.001);
}

namespace {

// Reads three unsigned decimal numbers separated by exactly one character
// each, with nothing but blanks around them. Numbers above 999999999 are
// refused so nothing overflows.
bool ReadThreeNumbers(const std::string& Text, int64_t (&Numbers)[3])
{
    const std::string S = Trim(Text);
    size_t Pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (Pos >= S.size())
                return false;
            ++Pos;   // the separator, whatever it is
        }
        const size_t Start = Pos;
        int64_t Value = 0;
        while (Pos < S.size() && S[Pos] >= '0' && S[Pos] <= '9') {
            if (Pos - Start >= 9)
                return false;
            Value = Value * 10 + (S[Pos] - '0');
            ++Pos;
        }
        if (Pos == Start)
            return false;
        Numbers[i] = Value;
    }
    return Pos == S.size();
}

}   // namespace

bool ParseTime(const std::string& Text, TDateTime& Result)
{
    int64_t Numbers[3] = {0, 0, 0};
    if (!ReadThreeNumbers(Text, Numbers))
        return false;
    if (Numbers[0] > 23 || Numbers[1] > 59 || Numbers[2] > 59)
        return false;
    return TryEncodeTime(static_cast<uint16_t>(Numbers[0]), static_cast<uint16_t>(Numbers[1]),
                         static_cast<uint16_t>(Numbers[2]), 0, Result);
}

std::string FormatTime(TDateTime T)
{
    return FormatDateTime("h:nn:ss", T);
}

void EnsureMinSpan(float& Lower, float& Upper, float Span)
{
    if (Span > 0 && Upper - Lower < Span) {
        const float Centre = (Upper + Lower) * 0.5f;
        const float Half = Span * 0.5f;
        Lower = Centre - Half;
        Upper = Centre + Half;
    }
}

float PercentDifference(float Reference, float Value)
{
    if (Reference == NoValue || Value == NoValue || Reference == 0)
        return NoValue;
    const float Difference = Value - Reference;
    const float Hundredfold = Difference * 100.0f;
    return Hundredfold / Reference;
}

std::string FormatPercentDifference(float Reference, float Value, const std::string& Fmt,
                                    bool WithPercent)
{
    const float Difference = PercentDifference(Reference, Value);
    if (Difference == NoValue)
        return NoValueText;
    std::string Text = FormatFloat(Fmt, Difference);
    if (WithPercent)
        Text += "%";
    return Text;
}

int VersionNumber(const std::string& Text)
{
    int64_t Numbers[3] = {0, 0, 0};
    if (!ReadThreeNumbers(Text, Numbers))
        return 0;
    const int64_t Number = Numbers[0] * 10000 + Numbers[1] * 100 + Numbers[2];
    return Number > INT32_MAX ? 0 : static_cast<int>(Number);
}

namespace {

// A decimal number: Units x 10^-Scale.
struct TDecimal {
    __extension__ __int128 Units = 0;
    int Scale = 0;
};

// Beyond these a count is held at the 32-bit range or is 0 whatever the
// digits: no decimal past them needs more than the 128 bits below.
constexpr double HugeDecimal = 1e12;
constexpr double TinyDecimal = 1e-10;

// The decimal digits of Text, a number as to_chars writes it ("-0.53",
// "2.5e-07", "1e+20").
TDecimal decimalOf(const char* First, const char* Last)
{
    TDecimal D;
    bool Negative = false;
    bool Point = false;
    const char* P = First;
    if (P < Last && *P == '-') {
        Negative = true;
        ++P;
    }
    for (; P < Last && *P != 'e'; ++P) {
        if (*P == '.') {
            Point = true;
            continue;
        }
        D.Units = D.Units * 10 + (*P - '0');
        if (Point)
            ++D.Scale;
    }
    if (P < Last) {
        int Exponent = 0;
        std::from_chars(P + 1 + (P[1] == '+' ? 1 : 0), Last, Exponent);
        D.Scale -= Exponent;
    }
    for (; D.Scale < 0; ++D.Scale)
        D.Units *= 10;
    if (Negative)
        D.Units = -D.Units;
    return D;
}

// A float as the shortest decimal that is that float; a double as its 15
// significant digits (a sum of steps such as 0.1 + 0.2 is the 0.3 shown).
TDecimal decimalOf(float Value)
{
    char Text[64];
    const auto R = std::to_chars(Text, Text + sizeof Text, Value);
    return decimalOf(Text, R.ptr);
}

TDecimal decimalOf(double Value)
{
    char Text[64];
    const auto R = std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::general, 15);
    return decimalOf(Text, R.ptr);
}

__extension__ __int128 power10(int N)
{
    __extension__ __int128 P = 1;
    while (N-- > 0)
        P *= 10;
    return P;
}

// trunc((Value + Offset) x 10^Decimals + Half), Half 0 or 0.5, in decimal.
template <class T>
int32_t countOf(T Value, int Decimals, double Offset, bool AddHalf)
{
    if (std::isnan(Value) || std::isnan(Offset))
        return 0;
    const double Sum = static_cast<double>(Value) + Offset;
    if (std::fabs(Sum) > HugeDecimal || std::fabs(Value) > HugeDecimal || std::fabs(Offset) > HugeDecimal)
        return Sum > 0 ? INT32_MAX : INT32_MIN;
    TDecimal A = std::fabs(Value) < TinyDecimal ? TDecimal{} : decimalOf(Value);
    TDecimal B = std::fabs(Offset) < TinyDecimal ? TDecimal{} : decimalOf(Offset);
    // Both at one scale, then the decimals moved into the whole part: a
    // scale below 0 multiplies.
    const int Scale = std::max(A.Scale, B.Scale);
    __extension__ __int128 Units = A.Units * power10(Scale - A.Scale) + B.Units * power10(Scale - B.Scale);
    int Divide = Scale - std::clamp(Decimals, 0, 9);
    if (Divide < 0) {
        Units *= power10(-Divide);
        Divide = 0;
    }
    const __int128 Denominator = power10(Divide);
    // trunc(U / D + 1/2) = trunc((2U + D) / 2D); C++ division truncates
    // toward zero.
    const __int128 Count = AddHalf ? (2 * Units + Denominator) / (2 * Denominator) : Units / Denominator;
    if (Count >= INT32_MAX)
        return INT32_MAX;
    if (Count <= INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(Count);
}

}  // namespace

int32_t TruncatedCount(float Value, int Decimals, double Offset)
{
    return countOf(Value, Decimals, Offset, false);
}

int32_t TruncatedCount(double Value, int Decimals, double Offset)
{
    return countOf(Value, Decimals, Offset, false);
}

int32_t RoundedCount(float Value, int Decimals, double Offset)
{
    return countOf(Value, Decimals, Offset, true);
}

int32_t RoundedCount(double Value, int Decimals, double Offset)
{
    return countOf(Value, Decimals, Offset, true);
}
