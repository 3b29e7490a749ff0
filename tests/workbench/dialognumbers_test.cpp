// Numbers typed into the workbench dialogs, key by key, in the C locale and
// where the system writes decimal commas: OK commits the fields before the
// dialog closes, and a refused entry (not one number, or past a field's
// limits) keeps the dialog open at that field, as typed and marked, with a
// message whose box the keyboard answers: Return or Escape closes the box
// alone, and OK pressed again refuses again. Nothing runs on a value the
// user did not type.
#include "tests/support/ChildTest.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"

#include "analyzer/Units.h"
#include "analyzer/dialogs/AdvancedGasSettings.h"
#include "analyzer/dialogs/BasicGasSettings.h"
#include "analyzer/dialogs/CalculatorGasSettings.h"
#include "platform/application/Application.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/KeyStrokes.h"
#include "platform/testing/MouseStrokes.h"
#include "widgets/IcNumEdit.h"
#include "workbench/Entrydialogs.h"
#include "workbench/LeakTestDialog.h"
#include "workbench/PlotScale.h"
#include "workbench/StackSetup.h"
#include "workbench/Threshold.h"
#include "workbench/TimeScale.h"
#include "workbench/TrendTestSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the field showed when the dialog asked again after refusing.
struct TRefusedField {
    std::string Text;
    TNumEditState State = esNormal;
    std::string Marked;
    bool Focused = false;
};

// One dialog: its name and field, the entry it refuses and the one it takes
// then, and how it runs and what it gives back.
struct DialogCase {
    const char* Dialog;
    const char* Field;
    const char* Refused;
    const char* Typed;
    double Expected;
    // Run returns Execute's result and gives back what the dialog read.
    std::function<bool(double& Taken)> Run;
    // The part of the entry marked: a comma, a character that does not
    // fit, or all of it past the limits, which the message names.
    const char* Marked = ",";
    const char* Limits = nullptr;
    // Confirmed with Return in the field instead of OK.
    bool Return = false;
    // The key that answers the message box.
    const char* BoxKey = "\r";
    // No number in the entry (a sign alone): refused as a blank is.
    bool NoNumber = false;
};

TParameterStruct TidalVolume(float Value)
{
    TParameterStruct P;
    P.SetSlot(TParameterStruct::SlotOf(parTidalVolume2), Value);
    return P;
}

// The Rescale dialog's limits as its messages name them.
const char* const PlotLimits = "from -1E38 to 1E38";

std::vector<DialogCase> DialogCases()
{
    const auto StackSetup = [](double& Taken) {
        TdlgStackSetup D(nullptr);
        const bool Ok = D.Execute(5);
        Taken = D.BreathsToStack();
        return Ok;
    };
    // Limits 2.5 % around the live 500 mL.
    const auto TrendTest = [](double& Taken) {
        TdlgTrendTest D(nullptr);
        const bool Ok = D.Execute(parTidalVolume2, TidalVolume(500));
        Taken = D.MaxLimit();
        return Ok;
    };
    const auto Threshold = [](double& Taken) {
        TdlgThreshold D(nullptr);
        const bool Ok = D.Execute(1, 0, 2.0f);
        Taken = D.Threshold();
        return Ok;
    };
    const auto TimeScale = [](double& Taken) {
        TdlgTimeScale D(nullptr);
        const bool Ok = D.Execute(30);
        Taken = D.Seconds();
        return Ok;
    };
    const auto PlotScale = [](double& Taken) {
        TdlgPlotScale D(nullptr);
        D.SetScale(TPlotScale{true, 5, -5, 2, 1});
        const bool Ok = D.Execute(true, "Flow (LPM)", "");
        Taken = D.Scale().YUpper;
        return Ok;
    };
    // The syringe size: whole millilitres the analyzer takes in 16 bits.
    const auto SyringeSize = [](double& Taken) {
        TdlgValueEntry D(nullptr);
        D.SetValue(3000);
        const bool Ok = D.Execute(1, 65535);
        Taken = D.Value();
        return Ok;
    };
    const auto LeakTest = [](double& Taken) {
        TdlgStartLeakTest D(nullptr);
        const bool Ok = D.Execute();
        Taken = D.Compliance();
        return Ok;
    };
    const auto GasSettings = [](double& Taken) {
        TdlgGasSettings D(nullptr);
        const bool Ok = D.Execute(0, 295, 0, 295, cmBTPS);
        Taken = D.RelHumidity();
        return Ok;
    };
    const auto AdvGasSettings = [](double& Taken) {
        TdlgAdvGasSettings D(nullptr);
        const TGasProperties Gas{310.15f, 100, 180.0f, 28.96f};
        const bool Ok = D.Execute(Gas, Gas, 295, cmBTPS);
        Taken = D.InspGas().MolWeight;
        return Ok;
    };
    return {
        {"dlgStartLeakTest", "eLeakCompliance", "2,5", "2.5", 2.5, LeakTest},
        {"dlgTrendTest", "ePercent", "2,5", "2.5", 512.5, TrendTest},
        {"dlgThreshold", "eThreshold", "0,250", "0.25", 0.25, Threshold},
        {"dlgTimeScale", "eTime", "12,3", "12.3", 12.3, TimeScale},
        {"dlgPlotScale", "eYMax", "00,500", "0.5", 0.5, PlotScale},
        {"dlgStackSetup", "eStackTest", "7,5", "7", 7, StackSetup},
        // Text that is not one number is refused with a message too.
        {"dlgStackSetup", "eStackTest", "7x", "8", 8, StackSetup, "x"},
        {"dlgPlotScale", "eYMax", "2.5.1", "0.5", 0.5, PlotScale, "."},
        {"dlgGasSettings", "eRelHum", "2,5", "40", 40, GasSettings},
        // 22 degrees Celsius, kept as whole kelvin.
        {"dlgAdvGasSettings", "eAmbTemp", "22,5", "22", 295,
         [](double& Taken) {
             TdlgAdvGasSettings D(nullptr);
             const TGasProperties Gas{310.15f, 100, 180.0f, 28.96f};
             const bool Ok = D.Execute(Gas, Gas, 295, cmBTPS);
             Taken = D.AmbientTemp();
             return Ok;
         }},
        {"dlgGasCalculator", "eInspTemperature", "37,5", "37", 310.15,
         [](double& Taken) {
             TdlgGasCalculator D(nullptr);
             const bool Ok = D.Execute(760);
             Taken = D.InspResult().Temperature;
             return Ok;
         }},
        {"dlgValueEntry", "eValue", "759,5", "759.5", 759.5,
         [](double& Taken) {
             TdlgValueEntry D(nullptr);
             D.SetCaption("Barometric Pressure");
             D.SetValue(760);
             const bool Ok = D.Execute();
             Taken = D.Value();
             return Ok;
         },
         ",", nullptr, true, "\x1b"},
        // Past the field's limits: refused as typed, all of it marked, the
        // message names the limits.
        {"dlgTrendTest", "ePercent", "250", "2.5", 512.5, TrendTest, "250", "from 0 to 100"},
        {"dlgTimeScale", "eTime", "-5", "12.3", 12.3, TimeScale, "-5", "from 10 to 1200", false, "\x1b"},
        {"dlgThreshold", "eThreshold", "999", "0.25", 0.25, Threshold, "999", "from 0 to 655.35", true},
        {"dlgValueEntry", "eValue", "0", "250", 250, SyringeSize, "0", "from 1 to 65535"},
        {"dlgValueEntry", "eValue", "0", "250", 250, SyringeSize, "0", "from 1 to 65535", true},
        {"dlgStackSetup", "eStackTest", "1000", "25", 25, StackSetup, "1000", "from 1 to 25", true},
        {"dlgStartLeakTest", "eLeakCompliance", "-0.5", "0", 0, LeakTest, "-0.5", "from 0 up", false, "\x1b"},
        {"dlgGasSettings", "eRelHum", "-1", "40", 40, GasSettings, "-1", "from 0 to 65535.4", true},
        {"dlgAdvGasSettings", "eInspMW", "655.36", "28.5", 28.5, AdvGasSettings, "655.36", "from 0 to 655.35"},
        // What a plot's axis cannot take is refused in the dialog.
        {"dlgPlotScale", "eYMax", "1e300", "0.5", 0.5, PlotScale, "1e300", PlotLimits},
        {"dlgPlotScale", "eYMin", "-1e39", "0.5", 5, PlotScale, "-1e39", PlotLimits},
        // A sign or a point alone is no number: refused, never taken as 0.
        {"dlgPlotScale", "eYMax", "-", "0.5", 0.5, PlotScale, "-", nullptr, false, "\r", true},
        {"dlgPlotScale", "eYMax", ".", "0.5", 0.5, PlotScale, ".", nullptr, true, "\r", true},
        {"dlgStartLeakTest", "eLeakCompliance", "-", "2.5", 2.5, LeakTest, "-", nullptr, false, "\r", true},
        {"dlgThreshold", "eThreshold", "-.", "0.25", 0.25, Threshold, "-.", nullptr, true, "\r", true},
    };
}

}  // namespace

// Each dialog: the refused entry typed key by key and OK (or Return)
// pressed; the dialog says why in a box that Return or Escape closes alone,
// stays open with the entry as typed, marked and focused, refuses OK again
// (without a second message), and takes the corrected entry at the next OK.
TEST(DialogNumbersChild, ARefusedEntryKeepsTheDialogOpen)
{
    const std::string Locale = ChildLocale();
    if (Locale.empty())
        GTEST_SKIP() << "started by DialogNumbers.ARefusedEntryKeepsTheDialogOpenInEveryLocale";
    ASSERT_EQ(LocaleUsesDecimalComma(), Locale != "C");
    EnsureApplication();
    for (const DialogCase& C : DialogCases()) {
        SCOPED_TRACE(std::string(C.Dialog) + " " + C.Refused + (C.Return ? " Return" : " OK"));
        DialogAnswers Answers;
        Answers.MessageKeys(C.BoxKey);
        int Round = 0;
        TRefusedField Refused, Again;
        Answers.Forms([&](TComponent* D) {
            Application->ProcessMessages();   // the dialog comes up
            auto* E = Find<TIcNumSpin>(D, C.Field);
            switch (Round++) {
            case 0:
                E->SetFocus();
                E->SelectAll();
                TypeKeys(E, std::string(C.Refused) + (C.Return ? "\r" : ""));
                return mrOk;
            case 1:
                Refused = {E->Text(), E->State(), E->SelText(), E->Focused()};
                return mrOk;   // OK again
            default:
                Again = {E->Text(), E->State(), E->SelText(), E->Focused()};
                E->SelectAll();
                TypeKeys(E, C.Typed);
                return mrOk;
            }
        });
        double Taken = 0;
        ASSERT_TRUE(C.Run(Taken));
        EXPECT_FLOAT_EQ(static_cast<float>(Taken), static_cast<float>(C.Expected));
        ASSERT_EQ(Answers.Count(C.Dialog), 3) << "a refused entry closed the dialog";
        EXPECT_EQ(Answers.KeyResults(), std::vector<int>{mrOk}) << "the key did not close the box alone";
        for (const TRefusedField& F : {Refused, Again}) {
            EXPECT_EQ(F.Text, C.Refused);
            EXPECT_EQ(F.State, esError);
            EXPECT_EQ(F.Marked, C.Marked);
            EXPECT_TRUE(F.Focused);
        }
        const std::string Told = C.NoNumber                      ? IcBlankRefusal()
                                 : C.Limits                      ? IcLimitRefusal(C.Refused, C.Limits)
                                 : std::string(C.Marked) == "," ? IcCommaRefusal(C.Refused)
                                                                 : IcNumberRefusal(C.Refused, C.Marked);
        EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{Told});
    }
}

TEST(DialogNumbers, ARefusedEntryKeepsTheDialogOpenInEveryLocale)
{
    EXPECT_TRUE(RunChildTestInLocales("DialogNumbersChild.ARefusedEntryKeepsTheDialogOpen", {"C", "de_DE.UTF-8"}));
}

// A minimum typed above the maximum is refused with a message that quotes
// both as the fields show them, also while breaths keep arriving: the
// stream no longer moves limits the user is told of.
TEST(DialogNumbers, TheBandRefusalQuotesTheLimitsAsTheFieldsShowThem)
{
    EnsureApplication();
    TdlgTrendTest D(nullptr);
    auto* Min = Find<TIcNumSpin>(&D, "eMin");
    auto* Max = Find<TIcNumSpin>(&D, "eMax");
    DialogAnswers Answers;
    std::string Told, MinShown, MaxShown;
    Answers.On(TDialogKind::MessageBox, [&](const TDialogRequest& Q, TDialogAnswer& A) {
        // A breath arrives while the box stands.
        D.UpdateDisplay(TidalVolume(480));
        Told = Q.Text;
        MinShown = Min->Text();
        MaxShown = Max->Text();
        A.ModalResult = mrOk;
        return true;
    });
    int Round = 0;
    Answers.Forms([&](TComponent*) {
        Application->ProcessMessages();
        if (Round++ > 0)
            return mrCancel;
        Min->SetFocus();
        Min->SelectAll();
        TypeKeys(Min, "600");
        return mrOk;
    });
    EXPECT_FALSE(D.Execute(parTidalVolume2, TidalVolume(500)));
    EXPECT_EQ(Round, 2);
    EXPECT_EQ(MinShown, "600.0");
    EXPECT_EQ(MaxShown, "525.0");
    EXPECT_EQ(Told, "The minimum, " + MinShown + ", is above the maximum, " + MaxShown +
                        ": no value could pass the test.\nSet a minimum at or below the maximum.");
}

// Limits that the fields show alike (one decimal) are quoted with as many
// decimals as it takes to tell them apart.
TEST(DialogNumbers, TheBandRefusalQuotesLimitsThatDiffer)
{
    EnsureApplication();
    TdlgTrendTest D(nullptr);
    DialogAnswers Answers;
    Answers.Messages(mrOk);
    int Round = 0;
    Answers.Forms([&](TComponent*) {
        Application->ProcessMessages();
        if (Round++ > 0)
            return mrCancel;
        for (const auto& [Name, Typed] : {std::pair{"eMin", "500.004"}, std::pair{"eMax", "500.001"}}) {
            auto* E = Find<TIcNumSpin>(&D, Name);
            E->SetFocus();
            E->SelectAll();
            TypeKeys(E, Typed);
        }
        return mrOk;
    });
    EXPECT_FALSE(D.Execute(parTidalVolume2, TidalVolume(500)));
    EXPECT_EQ(Round, 2);
    EXPECT_EQ(Answers.MessageTexts(),
              std::vector<std::string>{"The minimum, 500.004, is above the maximum, 500.001: no value could pass the "
                                       "test.\nSet a minimum at or below the maximum."});
}

// A percentage typed, then Cancel (by a click, which takes the keyboard off
// the field and so commits it, or by the close button after Tab): the
// dialog opens next time with the percentage taken last, and proposes the
// band from it.
TEST(DialogNumbers, ACancelledPercentageIsNotKept)
{
    EnsureApplication();
    TdlgTrendTest D(nullptr);
    for (const bool Click : {true, false}) {
        SCOPED_TRACE(Click ? "Cancel clicked" : "Tab, close button");
        DialogAnswers Answers;
        int Round = 0;
        std::string Again;
        Answers.Forms([&](TComponent*) {
            Application->ProcessMessages();
            auto* Percent = Find<TIcNumSpin>(&D, "ePercent");
            if (Round++ > 0) {
                Again = Percent->Text();
                return mrOk;
            }
            Percent->SetFocus();
            Percent->SelectAll();
            TypeKeys(Percent, Click ? "20" : "20\t");
            if (Click)
                ClickControl(Find<TButton>(&D, "btnCancel"));
            else
                ClickCloseButton(&D);
            return mrNone;
        });
        EXPECT_FALSE(D.Execute(parTidalVolume2, TidalVolume(500)));
        ASSERT_TRUE(D.Execute(parTidalVolume2, TidalVolume(500)));
        EXPECT_EQ(Again, "5");
        EXPECT_FLOAT_EQ(D.MaxLimit(), 525);
    }
}

// Opened before any breath, the Trend Test proposes no limits: they stand
// blank, not as a band of 0 to 0, and OK waits for them to be typed.
TEST(DialogNumbers, TrendLimitsStandBlankUntilABreathOrAnEntry)
{
    EnsureApplication();
    TdlgTrendTest D(nullptr);
    DialogAnswers Answers;
    Answers.MessageKeys("\r");
    int Round = 0;
    std::string MinShown = "?", MaxShown = "?";
    Answers.Forms([&](TComponent*) {
        Application->ProcessMessages();
        if (Round++ > 0)
            return mrCancel;
        MinShown = Find<TIcNumSpin>(&D, "eMin")->Text();
        MaxShown = Find<TIcNumSpin>(&D, "eMax")->Text();
        ClickControl(Find<TButton>(&D, "btnOK"));
        return mrNone;
    });
    EXPECT_FALSE(D.Execute(parTidalVolume2, TParameterStruct{}));
    EXPECT_EQ(MinShown, "");
    EXPECT_EQ(MaxShown, "");
    EXPECT_EQ(Round, 2) << "OK started a test with limits nobody gave";
    EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{IcBlankRefusal()});
}
