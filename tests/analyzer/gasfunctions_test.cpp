// Gas record comparison, plot-scale pairs, the dialogs' correction order and
// whole-degree temperatures, and the gas calculator's mixture arithmetic
// against mixtures worked out by hand from the component constants.
#include "analyzer/Gasfunctions.h"

#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One row of the change check: the values offered against the stored record, and whether
// GasPropertiesChanged must report them as a change; What names the row in a failure message.
struct ChangeCase {
    const char* What;
    float T, RH, Visc, MW;
    bool Changed;
};

// Each field is compared as it is sent, not as stored: temperature, humidity and viscosity as
// whole numbers, molecular weight to the hundredth. So 310.4 K and 310 K are the same, 310.5 K
// becomes 311 and differs, and 184.3 differs from 184.6 because they send as 184 and 185.
TEST(GasPropertiesChanged, ComparesTheValuesAsTheyAreSent)
{
    const TGasProperties Stored{310.0f, 40.0f, 184.6f, 28.96f};
    const ChangeCase Cases[] = {
        {"nothing changed", 310.0f, 40.0f, 184.6f, 28.96f, false},
        {"all round to the same whole numbers", 310.4f, 40.2f, 184.9f, 28.96f, false},
        {"temperature below its integer part, same when rounded", 309.9f, 40.0f, 184.6f, 28.96f, false},
        {"temperature rounds up to the next kelvin", 310.5f, 40.0f, 184.6f, 28.96f, true},
        {"humidity rounds to another percent", 310.0f, 40.6f, 184.6f, 28.96f, true},
        {"viscosity 184.6 to 184.3 is sent as 184, not 185", 310.0f, 40.0f, 184.3f, 28.96f, true},
        {"molecular weight in the next hundredth", 310.0f, 40.0f, 184.6f, 28.97f, true},
        {"molecular weight below a hundredth apart", 310.0f, 40.0f, 184.6f, 28.961f, false},
    };
    for (const ChangeCase& C : Cases)
        EXPECT_EQ(GasPropertiesChanged(Stored, C.T, C.RH, C.Visc, C.MW), C.Changed) << C.What;
}

TEST(PlotScale, UpperIsTheLargerOfEachPair)
{
    // The pairs are given in both orders and equal, so the result cannot depend on the argument
    // order.
    const float Pairs[][2] = {{-5, 20}, {20, -5}, {7, 7}};
    for (const auto& P : Pairs) {
        // X starts at 99 and -99 so the test shows that SetPlotScale leaves the X range alone.
        TPlotScale S{true, 0, 0, 99, -99};
        SetPlotScale(S, P[0], P[1]);
        EXPECT_EQ(S.YUpper, std::max(P[0], P[1]));
        EXPECT_EQ(S.YLower, std::min(P[0], P[1]));
        EXPECT_EQ(S.XUpper, 99);
        EXPECT_EQ(S.XLower, -99);
        EXPECT_TRUE(S.Manual);
    }
    // SetLoopScale orders the Y pair and the X pair each on its own: the second call gives X as -1
    // and 6 and still gets XUpper 6.
    TPlotScale L;
    SetLoopScale(L, 1, 3, 10, -10);
    EXPECT_EQ(L.YUpper, 3);
    EXPECT_EQ(L.YLower, 1);
    EXPECT_EQ(L.XUpper, 10);
    EXPECT_EQ(L.XLower, -10);
    SetLoopScale(L, 4, 2, -1, 6);
    EXPECT_EQ(L.YUpper, 4);
    EXPECT_EQ(L.YLower, 2);
    EXPECT_EQ(L.XUpper, 6);
    EXPECT_EQ(L.XLower, -1);
}

// Modes outside the four known ones, such as 4 and -1, land on the last combo entry, index 3.
TEST(CorrectionModeComboIndex, MapsTheAnalyzersNumberingToTheComboOrder)
{
    // Combo order: ATP, BTPS, STPD0, STPD21.
    const int Expected[][2] = {{cmATP, 0}, {cmSTPD0, 2}, {cmBTPS, 1}, {cmSTPD21, 3}, {4, 3}, {-1, 3}};
    for (const auto& E : Expected)
        EXPECT_EQ(CorrectionModeComboIndex(E[0]), E[1]) << "mode " << E[0];
}

TEST(WholeDegrees, KelvinShowsRoundedAndComesBackTruncated)
{
    // Shown Celsius is rounded: 272.7 K is -0.45 C and shows 0, while 272.6 K is -0.55 C and shows
    // -1.
    const float Kelvin[][2] = {{310, 37}, {296, 23}, {273.15f, 0}, {272.7f, 0}, {272.6f, -1}, {268, -5}, {263.15f, -10}, {253, -20}};
    for (const auto& K : Kelvin)
        EXPECT_EQ(KelvinToWholeCelsius(K[0]), K[1]) << K[0] << " K";
    EXPECT_EQ(CelsiusToWholeKelvin(37), 310);
    EXPECT_EQ(CelsiusToWholeKelvin(23), 296);
    EXPECT_EQ(CelsiusToWholeKelvin(-5), 268);
    // A fraction of a degree typed: the whole kelvin below, worked out on
    // the digits typed (26.85 C is 300 K, not 299).
    EXPECT_EQ(CelsiusToWholeKelvin(20.5), 293);
    // 36.6 C plus 273.15 is 309.75 K, and the whole kelvin below gives 309; -0.5 C likewise gives
    // 272.65 K and then 272.
    EXPECT_EQ(CelsiusToWholeKelvin(36.6), 309);
    EXPECT_EQ(CelsiusToWholeKelvin(-0.5), 272);
    EXPECT_EQ(CelsiusToWholeKelvin(26.85), 300);
    // Every whole kelvin survives being shown and taken back, below 0 C too.
    for (int K = 200; K <= 400; ++K)
        EXPECT_EQ(CelsiusToWholeKelvin(KelvinToWholeCelsius(static_cast<float>(K))), K) << K << " K";
}

// The fixed components with one custom gas in slot 5.
struct Constants {
    float MW[GasComponentCount];
    float Intercept[GasComponentCount];
    float Slope[GasComponentCount];
    // Starts from the standard table for every component, then puts the custom molecular weight
    // and intercept into gcCustom1. Its slope keeps the standard entry.
    explicit Constants(float CustomMW = 0, float CustomIntercept = 0)
    {
        for (int j = 0; j < GasComponentCount; ++j) {
            MW[j] = StandardGasConstants[j].MolWeight;
            Intercept[j] = StandardGasConstants[j].ViscIntercept;
            Slope[j] = StandardGasConstants[j].ViscSlope;
        }
        MW[gcCustom1] = CustomMW;
        Intercept[gcCustom1] = CustomIntercept;
    }
};

// One mixture and its hand-worked result. Percentages not listed are zero. The expected values are
// text so that the comparison is made at the shown number of decimals and not on raw floats.
struct MixCase {
    const char* What;
    double Percent[EnteredGasCount];   // N2, O2, CO2, He, N2O, custom 1-3
    float T, RH, Baro;
    float CustomMW, CustomIntercept;
    const char* Viscosity;   // "0.0"
    const char* MolWeight;   // "0.00"
};

TEST(MixtureProperties, MixturesWorkedOutByHand)
{
    // Edge rows: with no barometric pressure no water vapour is added; with water pressure above
    // the barometric pressure the gas is all water (18.00); and a negative molecular weight counts
    // as zero.
    const MixCase Cases[] = {
        {"room air", {79.07, 20.93}, 22, 35, 760, 0, 0, "182.1", "28.73"},
        {"respiration, inspiratory", {79.07, 20.93}, 22, 50, 760, 0, 0, "181.9", "28.69"},
        {"respiration, expiratory", {79, 16, 5}, 34, 100, 760, 0, 0, "181.6", "28.82"},
        {"dry N2 at 0 C", {100}, 0, 0, 760, 0, 0, "166.7", "28.00"},
        {"dry N2 at 20 C", {100}, 20, 0, 760, 0, 0, "175.7", "28.00"},
        {"dry heliox 79/21 at 20 C", {0, 21, 0, 79}, 20, 0, 760, 0, 0, "199.3", "9.88"},
        {"argon as custom gas at 100 %", {0, 0, 0, 0, 0, 100}, 20, 0, 760, 39.948f, 209.9f, "209.9", "39.95"},
        {"nothing at all", {}, 20, 0, 760, 0, 0, "0.0", "0.00"},
        {"no pressure adds no water", {100}, 20, 50, 0, 0, 0, "175.7", "28.00"},
        {"more water than pressure is all water", {100}, 34, 100, 1, 0, 0, "102.4", "18.00"},
        {"a negative molecular weight weighs nothing", {0, 0, 0, 0, 0, 100}, 20, 0, 760, -5, 100, "0.0", "0.00"},
    };
    for (const MixCase& C : Cases) {
        const Constants K(C.CustomMW, C.CustomIntercept);
        const TGasMixture Mix = MixtureProperties(K.MW, K.Intercept, K.Slope, C.Percent, C.T, C.RH, C.Baro);
        // The finite check matters most for "nothing at all", where every percentage is zero and a
        // division by the total could give NaN.
        EXPECT_TRUE(std::isfinite(Mix.Viscosity) && std::isfinite(Mix.MolWeight)) << C.What;
        EXPECT_EQ(FormatFloat("0.0", Mix.Viscosity), C.Viscosity) << C.What;
        EXPECT_EQ(FormatFloat("0.00", Mix.MolWeight), C.MolWeight) << C.What;
    }
}

TEST(PercentSumWithoutBalance, LeavesOutTheBalanceGas)
{
    // The whole sum is 50 + 60 + 50 + 1.5 = 161.5. Leaving out N2 (50) gives 111.5, O2 (60) gives
    // 101.5, and the last custom slot (1.5) gives 160. The sum over 100 shows that no limit is
    // applied.
    const double Percent[EnteredGasCount] = {50, 60, 50, 0, 0, 0, 0, 1.5};
    EXPECT_FLOAT_EQ(PercentSumWithoutBalance(Percent, gcN2), 111.5f);
    EXPECT_FLOAT_EQ(PercentSumWithoutBalance(Percent, gcO2), 101.5f);
    EXPECT_FLOAT_EQ(PercentSumWithoutBalance(Percent, gcCustom3), 160.0f);
}

}  // namespace
