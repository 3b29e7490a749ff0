/*
 * Helpers for the gas dialogs and the gas calculator. They compare a gas record by the counts the
 * analyzer would receive, order axis ranges and map correction modes to list positions. They also
 * turn kelvin into whole degrees and back, and work out the balance and the viscosity and
 * molecular weight of a humidified mixture. None of them keeps state. StandardGasConstants is a
 * read-only table laid out in the gc component order.
 */
#include "analyzer/Gasfunctions.h"

#include "analyzer/Functions.h"
#include "analyzer/Units.h"

#include <algorithm>
#include <cmath>

namespace {

// A gas value as the gas commands send it: trunc(x + 0.5). Kept as a double
// so no value overflows an integer on the way.
double SentValue(float X)
{
    // Halves round away from zero only for positives: 2.5 gives 3, while -2.5 gives trunc(-2.0),
    // which is -2.
    return std::trunc(static_cast<double>(X) + 0.5);
}

// Upper := the larger of A and B, Lower := the other.
void OrderPair(float A, float B, float& Upper, float& Lower)
{
    // On a tie both outputs get A's value.
    Upper = A > B ? A : B;
    Lower = A > B ? B : A;
}

}  // namespace

bool GasPropertiesChanged(const TGasProperties& Stored, float Temperature, float RelHumidity, float Viscosity,
                          float MolWeight)
{
    // Molecular weight is compared in hundredths after rounding. So 28.004 and 28.0 both give 2800
    // and count as unchanged.
    return SentValue(Stored.Temperature) != SentValue(Temperature) ||
           SentValue(Stored.RelHumidity) != SentValue(RelHumidity) ||
           SentValue(Stored.Viscosity) != SentValue(Viscosity) ||
           SentValue(Stored.MolWeight * 100.0f) != SentValue(MolWeight * 100.0f);
}

void SetPlotScale(TPlotScale& Scale, float A, float B)
{
    OrderPair(A, B, Scale.YUpper, Scale.YLower);
}

void SetLoopScale(TPlotScale& Scale, float A, float B, float C, float D)
{
    OrderPair(A, B, Scale.YUpper, Scale.YLower);
    OrderPair(C, D, Scale.XUpper, Scale.XLower);
}

int CorrectionModeComboIndex(TCorrectionMode Mode)
{
    // The dialog list order differs from the enum order, so the list index cannot be the mode
    // value itself.
    switch (Mode) {
    case cmATP: return 0;
    case cmSTPD0: return 2;
    case cmBTPS: return 1;
    default: return 3;
    }
}

bool FitsGasCount(double Count)
{
    // Count is rounded to the nearest whole count first. So 65535.4 fits, 65535.5 becomes 65536
    // and does not, and any negative count fails the first test.
    return Count >= 0 && std::round(Count) <= GasCountMax;
}

int KelvinToWholeCelsius(float Kelvin)
{
    // Adding 0.5 before floor rounds halves up on both sides of zero: -0.5 C gives 0, and 20.5 C
    // gives 21.
    return static_cast<int>(std::floor(static_cast<double>(ConvertUnits(ucKelvin, ucCelsius, Kelvin)) + 0.5));
}

int32_t CelsiusToWholeKelvin(double Celsius)
{
    return TruncatedCount(Celsius, 0, ZeroCelsiusKelvin);
}

const TGasConstants StandardGasConstants[GasComponentCount] = {
    {28.0f, 166.7f, 0.452f},   // N2
    {32.0f, 192.4f, 0.547f},   // O2
    {44.0f, 137.3f, 0.472f},   // CO2
    {4.0f, 187.5f, 0.441f},    // He
    {44.0f, 136.0f, 0.474f},   // N2O
    {0, 0, 0},                 // custom gases 1 to 3
    {0, 0, 0},
    {0, 0, 0},
    {18.0f, 90.0f, 0.364f},    // water vapour
};

float PercentSumWithoutBalance(const double (&Percent)[EnteredGasCount], int BalanceGas)
{
    float Sum = 0;
    for (int j = 0; j < EnteredGasCount; ++j)
        if (j != BalanceGas)
            Sum += static_cast<float>(Percent[j]);
    return Sum;
}

TGasMixture MixtureProperties(const float (&MolWeight)[GasComponentCount],
                              const float (&ViscIntercept)[GasComponentCount],
                              const float (&ViscSlope)[GasComponentCount], const double (&Percent)[EnteredGasCount],
                              float Temperature, float RelHumidity, float BaroPressure)
{
    float Water = 0;
    // Water's mole fraction is its vapour pressure over the barometric pressure, capped at 1. For
    // example, 100 % at 37 C is 0.03041 * 37 * 37 + 5.931, about 47.56 mmHg, which is about 0.0626
    // of 760 mmHg.
    if (BaroPressure > 0)
        Water = std::min(WaterVapourPressure(RelHumidity, Temperature) / BaroPressure, 1.0f);

    float Fraction[GasComponentCount];
    // The entered percentages share what water leaves. So entries summing to 100 % make, together
    // with water, a total fraction of 1.
    for (int j = 0; j < EnteredGasCount; ++j)
        Fraction[j] = (1.0f - Water) * static_cast<float>(Percent[j] * 0.01);
    Fraction[gcWater] = Water;

    TGasMixture Mix;
    float Numerator = 0;
    float Denominator = 0;
    // Each component's viscosity at Temperature is weighted by its fraction times the square root
    // of its molecular weight. A component of weight 0 adds nothing to either sum.
    for (int j = 0; j < GasComponentCount; ++j) {
        const float Weight = std::max(MolWeight[j], 0.0f);
        const float Viscosity = ViscIntercept[j] + ViscSlope[j] * Temperature;
        const float Root = std::sqrt(Weight);
        Numerator += Root * Fraction[j] * Viscosity;
        Denominator += Root * Fraction[j];
        Mix.MolWeight += Fraction[j] * Weight;
    }
    // With nothing weighted in, such as all percentages 0 and no water, the viscosity is 0 instead
    // of a division by zero.
    Mix.Viscosity = Denominator > 0 ? Numerator / Denominator : 0;
    return Mix;
}
