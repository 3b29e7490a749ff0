// The "Gas Settings" and "Advanced Gas Settings" dialogs driven offscreen
// through the dialog-answer hook: kelvin shown as whole degrees C and taken
// back, the correction-mode combo order, OK, Cancel and the hand-over buttons.
#include "analyzer/dialogs/AdvancedGasSettings.h"
#include "analyzer/dialogs/BasicGasSettings.h"

#include "platform/application/Application.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/StdCtrls.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "widgets/IcNumEdit.h"
#include "tests/support/Artifacts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Each row holds the kelvin values and mode passed to Execute, the whole Celsius degrees and combo
// text the dialog must show, and the number CorrectionMode returns after OK. The rows show kelvin
// minus 273 as the shown value, for example 310 K shows as 37 and 253 K as -20.
struct BasicCase {
    int32_t GasTempK, AmbientK;
    TCorrectionMode Mode;
    double ShownGas, ShownAmbient;
    const char* ShownMode;
    int ReturnedMode;
};

TEST(GasSettingsDialog, OkWithoutChangeReturnsWhatWasPassed)
{
    EnsureApplication();
    TdlgGasSettings Dlg(nullptr);
    // The returned numbers give the combo order ATP 0, BTPS 1, STPD0 2, STPD21 3. Mode 7 has no
    // entry, so it is shown and returned as STPD21, 3.
    const BasicCase Cases[] = {
        {310, 296, cmSTPD0, 37, 23, "STPD0", 2},
        {296, 310, cmBTPS, 23, 37, "BTPS", 1},
        {273, 268, cmATP, 0, -5, "ATP", 0},
        {263, 253, cmSTPD21, -10, -20, "STPD21 ", 3},
        {300, 300, 7, 27, 27, "STPD21 ", 3},
    };
    for (const BasicCase& C : Cases) {
        auto* eGasTemp = Find<TIcNumSpin>(&Dlg, "eGasTemp");
        auto* eAmbTemp = Find<TIcNumSpin>(&Dlg, "eAmbTemp");
        auto* cbCorrMode = Find<TComboBox>(&Dlg, "cbCorrMode");
        auto* cbGasType = Find<TComboBox>(&Dlg, "cbGasType");
        DialogAnswers Answer;
        // The hook only checks what is shown and answers mrOk without changing any control.
        Answer.Forms(mrOk, [&](TComponent*) {
                EXPECT_EQ(eGasTemp->Value(), C.ShownGas);
                EXPECT_EQ(eAmbTemp->Value(), C.ShownAmbient);
                EXPECT_EQ(cbCorrMode->Items()->Strings(cbCorrMode->ItemIndex()), C.ShownMode);
                // Every row passes gas type 4, whose combo entry is "He Bal O2".
                EXPECT_EQ(cbGasType->Items()->Strings(cbGasType->ItemIndex()), "He Bal O2");
                if (C.Mode == cmSTPD0) {
                    std::unique_ptr<TBitmap> Shot(Dlg.GetFormImage());
                    Shot->SaveToFile(Artifact("analyzer_gassettings.png"));
                }
            });
        ASSERT_TRUE(Dlg.Execute(4, C.GasTempK, 45, C.AmbientK, C.Mode));
        EXPECT_EQ(Dlg.GasType(), 4);
        // The values are unchanged, so they come back in kelvin exactly as passed.
        EXPECT_EQ(Dlg.GasTemp(), C.GasTempK);
        EXPECT_EQ(Dlg.AmbientTemp(), C.AmbientK);
        EXPECT_EQ(Dlg.RelHumidity(), 45);
        EXPECT_EQ(Dlg.CorrectionMode(), C.ReturnedMode);
    }
}

TEST(GasSettingsDialog, ReturnsTheUsersChoiceOnOk)
{
    EnsureApplication();
    TdlgGasSettings Dlg(nullptr);
    DialogAnswers Answer;
    Answer.Forms(mrOk, [&](TComponent*) {
            Pick(Find<TComboBox>(&Dlg, "cbGasType"), 9);
            Pick(Find<TComboBox>(&Dlg, "cbCorrMode"), 1);   // "BTPS"
            // Text typed but not committed still counts at OK: 40 C becomes 313 K, humidity 55.6
            // rounds to 56, and ambient -2 C becomes 271 K.
            Find<TIcNumSpin>(&Dlg, "eGasTemp")->SetText(std::string("40"));   // typed, not committed
            Find<TIcNumSpin>(&Dlg, "eRelHum")->SetValue(55.6);
            Find<TIcNumSpin>(&Dlg, "eAmbTemp")->SetValue(-2);
        });
    ASSERT_TRUE(Dlg.Execute(0, 310, 40, 296, cmSTPD0));
    EXPECT_EQ(Dlg.GasType(), 9);
    EXPECT_EQ(Dlg.CorrectionMode(), 1);
    EXPECT_EQ(Dlg.GasTemp(), 313);
    EXPECT_EQ(Dlg.RelHumidity(), 56);
    EXPECT_EQ(Dlg.AmbientTemp(), 271);
}

TEST(GasSettingsDialog, GasTypeOutsideTheListIsKept)
{
    EnsureApplication();
    TdlgGasSettings Dlg(nullptr);
    DialogAnswers Answer;
    // Gas type 12 has no entry, so the combo shows nothing (index -1), and OK returns 12
    // unchanged.
    Answer.Forms(mrOk, [&](TComponent*) { EXPECT_EQ(Find<TComboBox>(&Dlg, "cbGasType")->ItemIndex(), -1); });
    ASSERT_TRUE(Dlg.Execute(12, 310, 40, 296, cmATP));
    EXPECT_EQ(Dlg.GasType(), 12);
}

TEST(GasSettingsDialog, CancelAndAdvancedKeepThePassedValues)
{
    EnsureApplication();
    TdlgGasSettings Dlg(nullptr);
    int Advanced = 0;
    // This callable is invoked for the modal result 5. The check shows it runs once the form is
    // already hidden.
    Dlg.actnAdvancedGasSettingsExecute = [&] {
        ++Advanced;
        EXPECT_FALSE(Dlg.Visible()) << "the advanced dialog opens after this one closed";
    };
    // Cancel and result 5 both make Execute return false and keep every passed value, despite the
    // edit to 50. Only result 5 calls the advanced hook, so the count ends at 1.
    const int Results[] = {mrCancel, 5};
    for (int Result : Results) {
        DialogAnswers Answer;
        Answer.Forms(Result, [&](TComponent*) { Find<TIcNumSpin>(&Dlg, "eGasTemp")->SetValue(50); });
        EXPECT_FALSE(Dlg.Execute(2, 300, 30, 290, cmBTPS));
        EXPECT_EQ(Dlg.GasType(), 2);
        EXPECT_EQ(Dlg.GasTemp(), 300);
        EXPECT_EQ(Dlg.RelHumidity(), 30);
        EXPECT_EQ(Dlg.AmbientTemp(), 290);
        EXPECT_EQ(Dlg.CorrectionMode(), cmBTPS);
    }
    EXPECT_EQ(Advanced, 1);
}

TEST(AdvancedGasSettingsDialog, RoundTripOfBothGasRecords)
{
    EnsureApplication();
    TdlgAdvGasSettings Dlg(nullptr);
    // The fields are ordered temperature in kelvin, humidity, viscosity, molecular weight. 310 K
    // shows as 37 but comes back as 310.15, so this dialog converts back by adding 273.15. The
    // ambient temperature stays a whole 268.
    const TGasProperties Insp{310, 50, 184.6f, 28.96f};
    const TGasProperties Exp{296, 100, 181.2f, 28.82f};
    DialogAnswers Answer;
    Answer.Forms(mrOk, [&](TComponent*) {
            EXPECT_EQ(Find<TIcNumSpin>(&Dlg, "eInspGasTemp")->Value(), 37);
            EXPECT_EQ(Find<TIcNumSpin>(&Dlg, "eExpGasTemp")->Value(), 23);
            EXPECT_EQ(Find<TIcNumSpin>(&Dlg, "eAmbTemp")->Value(), -5);
            // Viscosity is shown with one decimal and molecular weight with two.
            EXPECT_EQ(Find<TIcNumSpin>(&Dlg, "eInspVisc")->Text(), "184.6");
            EXPECT_EQ(Find<TIcNumSpin>(&Dlg, "eExpMW")->Text(), "28.82");
            auto* eCorrMode = Find<TComboBox>(&Dlg, "eCorrMode");
            EXPECT_EQ(eCorrMode->Items()->Strings(eCorrMode->ItemIndex()), "STPD0");
            Pick(eCorrMode, 1);   // "BTPS"
            std::unique_ptr<TBitmap> Shot(Dlg.GetFormImage());
            Shot->SaveToFile(Artifact("analyzer_advgassettings.png"));
        });
    ASSERT_TRUE(Dlg.Execute(Insp, Exp, 268, cmSTPD0));
    EXPECT_FLOAT_EQ(Dlg.InspGas().Temperature, 310.15f);
    EXPECT_FLOAT_EQ(Dlg.ExpGas().Temperature, 296.15f);
    EXPECT_EQ(Dlg.AmbientTemp(), 268);
    EXPECT_EQ(Dlg.CorrectionMode(), 1);
    EXPECT_FLOAT_EQ(Dlg.InspGas().RelHumidity, 50);
    EXPECT_FLOAT_EQ(Dlg.InspGas().Viscosity, 184.6f);
    EXPECT_FLOAT_EQ(Dlg.InspGas().MolWeight, 28.96f);
    EXPECT_FLOAT_EQ(Dlg.ExpGas().RelHumidity, 100);
    EXPECT_FLOAT_EQ(Dlg.ExpGas().Viscosity, 181.2f);
    EXPECT_FLOAT_EQ(Dlg.ExpGas().MolWeight, 28.82f);
}

TEST(AdvancedGasSettingsDialog, TypedValuesCountAndCalculatorHandsOver)
{
    EnsureApplication();
    TdlgAdvGasSettings Dlg(nullptr);
    const TGasProperties Gas{300, 20, 180, 28};
    {
        DialogAnswers Answer;
        Answer.Forms(mrOk, [&](TComponent*) {
                // Typed, uncommitted texts are taken at OK: "-3" C returns as 270.15 K.
                Find<TIcNumSpin>(&Dlg, "eExpMW")->SetText(std::string("29.5"));
                Find<TIcNumSpin>(&Dlg, "eInspGasTemp")->SetText(std::string("-3"));
            });
        ASSERT_TRUE(Dlg.Execute(Gas, Gas, 300, cmATP));
        EXPECT_FLOAT_EQ(Dlg.ExpGas().MolWeight, 29.5f);
        EXPECT_FLOAT_EQ(Dlg.InspGas().Temperature, 270.15f);
    }
    int Calculator = 0;
    // Result 5 here calls the calculator hook once and makes Execute return false. The viscosity
    // of 1 set in the form is dropped, so the passed 180 and mode are kept.
    Dlg.actnGasCalculatorExecute = [&] { ++Calculator; };
    DialogAnswers Answer;
    Answer.Forms(5, [&](TComponent*) { Find<TIcNumSpin>(&Dlg, "eInspVisc")->SetValue(1); });
    EXPECT_FALSE(Dlg.Execute(Gas, Gas, 300, cmATP));
    EXPECT_EQ(Calculator, 1);
    EXPECT_FLOAT_EQ(Dlg.InspGas().Viscosity, 180);
    EXPECT_EQ(Dlg.CorrectionMode(), cmATP);
}

}  // namespace
