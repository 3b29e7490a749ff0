// The "Gas Calculator" driven offscreen through the dialog-answer hook:
// presets, the balance gas, sums over 100 %, custom gases and the results
// returned on OK.
#include "analyzer/dialogs/CalculatorGasSettings.h"

#include "platform/application/Application.h"
#include "platform/controls/ComCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "widgets/IcNumEdit.h"
#include "tests/support/Artifacts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// This is the text each refused over-100 sum shows in a message box; every recorded box is
// compared against it.
const char* const PercentError = "ERROR:  Gas Percentages Cannot Exceed 100%";

// Runs the calculator with Act driving it while it is shown; Act returns the
// modal result (a refused OK asks again, with Round counting the runs).
class Calculator : public ::testing::Test {
protected:
    // Each test gets a new calculator, so the balance gas and the fields set by one test never
    // reach another.
    void SetUp() override
    {
        EnsureApplication();
        Dlg = std::make_unique<TdlgGasCalculator>(nullptr);
    }

    // Run clears the recorded answers, answers every message box with mrOk, and answers each
    // showing of the calculator by calling Act with the count of showings so far. That count is 0
    // at first and goes up by one each time a refused OK shows the form again. Baro is passed to
    // Execute, whose boolean is returned.
    bool Run(std::function<int(int Round)> Act, float Baro = 760)
    {
        Answers.Reset();
        Answers.Messages(mrOk).Forms([this, Act](TComponent*) { return Act(Runs()); });
        return Dlg->Execute(Baro);
    }
    // The calculator's runs and the message boxes of the last Run.
    int Runs() const { return Answers.Count(TDialogKind::ModalForm); }
    // These are the texts of the message boxes recorded since the last Run, in the order they
    // appeared.
    std::vector<std::string> Boxes() const { return Answers.MessageTexts(); }

    TIcNumSpin* Spin(const std::string& Name) { return Find<TIcNumSpin>(Name); }
    TLabel* Label(const std::string& Name) { return Find<TLabel>(Name); }
    template <class T>
    T* Find(const std::string& Name)
    {
        // The global qualifier calls the free helper that searches the dialog by component name,
        // not this member, which would call itself.
        return ::Find<T>(Dlg.get(), Name);
    }
    // This also reaches the free Pick helper through the global qualifier.
    void Pick(const std::string& Combo, int Index) { ::Pick(Find<TComboBox>(Combo), Index); }
    void Check(const std::string& Radio) { Find<TRadioButton>(Radio)->SetChecked(true); }
    // Result labels hold formatted figures such as "182.1", which the tests compare as text.
    std::string Shown(const std::string& Name) { return Label(Name)->Caption(); }
    // GetFormImage's bitmap is held in a unique_ptr, so it is deleted after being saved to the
    // artifact file.
    void Screenshot(const std::string& File)
    {
        std::unique_ptr<TBitmap> Shot(Dlg->GetFormImage());
        Shot->SaveToFile(Artifact(File));
    }

    // The dialog made in SetUp lives through every Run of one test, so a later Run sees the state
    // an earlier OK or Cancel left behind.
    std::unique_ptr<TdlgGasCalculator> Dlg;
    DialogAnswers Answers;
};

TEST_F(Calculator, PresetsGiveTheMixturesWorkedOutByHand)
{
    // Each case holds the preset's combo index, the expected label texts for inspired and expired
    // viscosity and molecular weight, and the expected expired temperature and humidity.
    struct PresetCase {
        int Index;
        const char* InspVisc;
        const char* InspMW;
        const char* ExpVisc;
        const char* ExpMW;
        float ExpKelvin, ExpRH;
    };
    const PresetCase Cases[] = {
        {1, "182.1", "28.73", "182.1", "28.73", 295.15f, 35},   // "Room Air"
        {2, "181.9", "28.69", "181.6", "28.82", 307.15f, 100},  // "Respiration"
    };
    for (const PresetCase& C : Cases) {
        ASSERT_TRUE(Run([&](int) {
            Pick("eSettings", C.Index);
            EXPECT_NEAR(Spin("eInspN2")->Value(), 79.07, 1e-4);
            EXPECT_EQ(Shown("eInspVisc"), C.InspVisc);
            EXPECT_EQ(Shown("eInspMW"), C.InspMW);
            EXPECT_EQ(Shown("eExpVisc"), C.ExpVisc);
            EXPECT_EQ(Shown("eExpMW"), C.ExpMW);
            if (C.Index == 2)
                Screenshot("analyzer_gascalculator_respiration.png");
            return mrOk;
        }));
        EXPECT_TRUE(Boxes().empty());
        // Inspired temperature is 295.15 K for both presets. Formatting the results with the label
        // patterns must give the label texts, so what OK returns matches what the dialog showed.
        EXPECT_FLOAT_EQ(Dlg->InspResult().Temperature, 295.15f);
        EXPECT_FLOAT_EQ(Dlg->ExpResult().Temperature, C.ExpKelvin);
        EXPECT_FLOAT_EQ(Dlg->ExpResult().RelHumidity, C.ExpRH);
        EXPECT_EQ(FormatFloat("0.0", Dlg->InspResult().Viscosity), C.InspVisc);
        EXPECT_EQ(FormatFloat("0.00", Dlg->ExpResult().MolWeight), C.ExpMW);
    }
}

TEST_F(Calculator, PresetOverAnotherBalanceShowsNoErrorHalfWay)
{
    // O2 becomes the balance, and N2 0, CO2 50 and He 40 leave 10 for it. Picking the preset
    // afterwards must put N2 back as the balance without any step reaching a sum over 100.
    ASSERT_TRUE(Run([&](int) {
        Check("rbO2");
        Spin("eInspN2")->SetValue(0);
        Spin("eInspCO2")->SetValue(50);
        Spin("eInspHE")->SetValue(40);
        EXPECT_NEAR(Spin("eInspO2")->Value(), 10, 1e-6);
        Pick("eSettings", 2);   // "Respiration": balance back to N2
        return mrOk;
    }));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Dlg->BalanceGas(), gcN2);
    EXPECT_NEAR(Spin("eInspN2")->Value(), 79.07, 1e-4);
    EXPECT_EQ(Spin("eInspCO2")->Value(), 0);
    EXPECT_EQ(Spin("eInspHE")->Value(), 0);
    EXPECT_FALSE(Spin("eInspN2")->Enabled());
    EXPECT_TRUE(Spin("eInspO2")->Enabled());
}

TEST_F(Calculator, BalanceMovesToAnotherGas)
{
    ASSERT_TRUE(Run([&](int) {
        // With N2 as the balance, inspired O2 30 leaves 70 for N2. Once O2 is the balance it takes
        // the remainder instead: 100 - 20 = 80 inspired, and 100 - 60 - 5 = 35 expired.
        Spin("eInspO2")->SetValue(30);
        Spin("eExpCO2")->SetValue(5);
        EXPECT_NEAR(Spin("eInspN2")->Value(), 70, 1e-6);
        Check("rbO2");
        Spin("eInspN2")->SetValue(20);
        Spin("eExpN2")->SetValue(60);
        return mrOk;
    }));
    EXPECT_EQ(Dlg->BalanceGas(), gcO2);
    EXPECT_TRUE(Spin("eInspN2")->Enabled());
    EXPECT_FALSE(Spin("eInspO2")->Enabled());
    EXPECT_FALSE(Spin("eExpO2")->Enabled());
    EXPECT_NEAR(Spin("eInspO2")->Value(), 80, 1e-6);
    EXPECT_NEAR(Spin("eExpO2")->Value(), 35, 1e-6);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Calculator, SumsOver100AreRefused)
{
    // O2 60 and CO2 50: one box, balance 0, and OK stays refused (one box
    // each time) until the dialog is cancelled.
    EXPECT_FALSE(Run([&](int Round) {
        // O2 60 + CO2 50 = 110 gives one box at once. The balance is pinned at 0 rather than going
        // negative, and CO2 keeps the 50 that was entered.
        if (Round == 0) {
            Spin("eInspO2")->SetValue(60);
            Spin("eInspCO2")->SetValue(50);
            EXPECT_EQ(Boxes().size(), 1u);
            EXPECT_EQ(Spin("eInspN2")->Value(), 0);
            EXPECT_EQ(Spin("eInspCO2")->Value(), 50);
            return mrOk;
        }
        // The OK of round 0 was refused with a second box. The 70 is only typed here, so it counts
        // when OK commits it.
        if (Round == 1) {
            EXPECT_EQ(Boxes().size(), 2u) << "OK refused with one box";
            Spin("eInspCO2")->SetText(std::string("70"));   // typed: committing it tells of it
            return mrOk;
        }
        EXPECT_EQ(Boxes().size(), 3u) << "one box for the typed sum, not two";
        // Inspired CO2 down to 10 makes 70, which raises no box; expired 60 + 50 then adds the
        // fourth.
        Spin("eInspCO2")->SetValue(10);
        Spin("eExpO2")->SetValue(60);
        Spin("eExpCO2")->SetValue(50);
        EXPECT_EQ(Boxes().size(), 4u);
        Spin("eInspCO2")->SetValue(50);   // both sides over: a box for each
        EXPECT_EQ(Boxes().size(), 6u);
        return mrCancel;
    }));
    // The form was shown three times: two refused OKs and then Cancel.
    EXPECT_EQ(Runs(), 3);
    for (const std::string& Text : Boxes())
        EXPECT_EQ(Text, PercentError);

    // Cancelled, it opens again as it was before: nothing of the refused
    // sums stays. Both sides over 100: one box for each side.
    ASSERT_TRUE(Run([&](int) {
        EXPECT_TRUE(Boxes().empty()) << "the cancelled sums came back";
        // After Cancel, the dialog reopens with N2 at 100 as balance on its own.
        EXPECT_NEAR(Spin("eInspN2")->Value(), 100, 1e-6);
        Spin("eInspO2")->SetValue(60);
        Spin("eExpO2")->SetValue(60);
        // Only the inspired side is over, giving one box. Raising the expired side adds two more,
        // one for each side.
        Spin("eInspCO2")->SetValue(50);
        EXPECT_EQ(Boxes().size(), 1u);
        Spin("eExpCO2")->SetValue(50);
        EXPECT_EQ(Boxes().size(), 3u);
        Spin("eInspCO2")->SetValue(10);
        Spin("eExpCO2")->SetValue(10);
        return mrOk;
    }));
    // With both sides mended to 10, the balance is 100 - 60 - 10 = 30 on each side.
    EXPECT_EQ(Boxes().size(), 4u) << "mending one side still tells of the other";
    EXPECT_EQ(Runs(), 1);
    EXPECT_NEAR(Spin("eInspN2")->Value(), 30, 1e-6);
    EXPECT_NEAR(Spin("eExpN2")->Value(), 30, 1e-6);
    // The stored inspired molecular weight must equal what MixMolWeight(0) gives for the mixture
    // left at OK.
    EXPECT_EQ(Dlg->InspResult().MolWeight, Dlg->MixMolWeight(0));
}

TEST_F(Calculator, CustomGasComesAndGoes)
{
    ASSERT_TRUE(Run([&](int) {
        // Slot 1 starts disabled. Picking a gas in its list enables the radio button, the
        // percentage spin and the property spins, and fills them with that gas's values.
        EXPECT_FALSE(Find<TRadioButton>("rbUG1")->Enabled());
        EXPECT_FALSE(Spin("eUG1MW")->Enabled());
        Pick("eUG1Select", 6);   // "Argon"
        EXPECT_TRUE(Find<TRadioButton>("rbUG1")->Enabled());
        EXPECT_TRUE(Spin("eInspUG1")->Enabled());
        EXPECT_TRUE(Spin("eUG1ViscInt")->Enabled());
        EXPECT_NEAR(Spin("eUG1MW")->Value(), 39.948, 1e-9);
        EXPECT_EQ(Spin("eUG1ViscCoef")->Value(), 0);
        EXPECT_NEAR(Spin("eUG1ViscInt")->Value(), 209.9, 1e-9);
        // The page change is only for the screenshot; the spins are found by name whichever page
        // is showing.
        Find<TPageControl>("pcPages")->SetActivePage(Find<TTabSheet>("tsCustomGases"));
        Screenshot("analyzer_gascalculator_custom.png");
        Spin("eInspTemperature")->SetValue(37);
        // 100 % of the custom gas leaves N2 at 0, so the labels show the gas's own figures, with
        // 39.948 printed to two places as "39.95".
        Spin("eInspUG1")->SetValue(100);
        EXPECT_EQ(Spin("eInspN2")->Value(), 0);
        EXPECT_EQ(Shown("eInspVisc"), "209.9");
        EXPECT_EQ(Shown("eInspMW"), "39.95");
        // Going back to "None" disables the slot, zeroes its share so that N2 returns to 100, and
        // clears its molecular weight, so the label shows 28.00.
        Pick("eUG1Select", 0);   // "None"
        EXPECT_FALSE(Find<TRadioButton>("rbUG1")->Enabled());
        EXPECT_FALSE(Spin("eInspUG1")->Enabled());
        EXPECT_FALSE(Spin("eUG1MW")->Enabled());
        EXPECT_EQ(Spin("eInspUG1")->Value(), 0);
        EXPECT_EQ(Spin("eInspN2")->Value(), 100);
        EXPECT_EQ(Dlg->MolWeight(gcCustom1), 0);
        EXPECT_EQ(Shown("eInspMW"), "28.00");
        return mrOk;
    }));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Calculator, CustomBalanceGasSetToNoneFallsBackToN2)
{
    ASSERT_TRUE(Run([&](int) {
        // Custom gas 2 as the balance takes the 79 left by O2 21. Setting it to "None" moves the
        // balance to N2, which takes the same 79.
        Pick("eUG2Select", 1);   // "User Defined "
        Spin("eUG2MW")->SetValue(50);
        Spin("eUG2ViscInt")->SetValue(150);
        Check("rbUG2");
        Spin("eInspN2")->SetValue(0);
        Spin("eInspO2")->SetValue(21);
        EXPECT_NEAR(Spin("eInspUG2")->Value(), 79, 1e-6);
        Pick("eUG2Select", 0);
        return mrOk;
    }));
    EXPECT_EQ(Dlg->BalanceGas(), gcN2);
    EXPECT_TRUE(Find<TRadioButton>("rbN2")->Checked());
    EXPECT_FALSE(Find<TRadioButton>("rbUG2")->Enabled());
    EXPECT_FALSE(Spin("eInspUG2")->Enabled());
    EXPECT_FALSE(Spin("eInspN2")->Enabled());
    EXPECT_EQ(Spin("eInspUG2")->Value(), 0);
    EXPECT_NEAR(Spin("eInspN2")->Value(), 79, 1e-6);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Calculator, CancelKeepsTheResults)
{
    // The first run's OK stores results. The second run changes a preset and two fields, then
    // cancels, and the results must be unchanged.
    ASSERT_TRUE(Run([&](int) { return mrOk; }));
    const TGasProperties Insp = Dlg->InspResult();
    const TGasProperties Exp = Dlg->ExpResult();
    EXPECT_FALSE(Run([&](int) {
        Pick("eSettings", 1);
        Spin("eInspTemperature")->SetValue(30);
        Spin("eInspHumidity")->SetValue(50);
        return mrCancel;
    }));
    // Exact equality holds because a cancelled run must not write any result at all.
    for (const auto& [Got, Kept] : {std::pair{Dlg->InspResult(), Insp}, std::pair{Dlg->ExpResult(), Exp}}) {
        EXPECT_EQ(Got.Temperature, Kept.Temperature);
        EXPECT_EQ(Got.RelHumidity, Kept.RelHumidity);
        EXPECT_EQ(Got.Viscosity, Kept.Viscosity);
        EXPECT_EQ(Got.MolWeight, Kept.MolWeight);
    }
}

TEST_F(Calculator, NoBarometricPressureStillGivesNumbers)
{
    // A barometric pressure of 0 is passed to Execute; the labels must still show these figures.
    ASSERT_TRUE(Run(
        [&](int) {
            Spin("eInspHumidity")->SetValue(50);
            Spin("eInspTemperature")->SetValue(20);
            return mrOk;
        },
        0));
    EXPECT_EQ(Shown("eInspVisc"), "175.7");
    EXPECT_EQ(Shown("eInspMW"), "28.00");
}

}  // namespace
