// Numbers typed into the workbench dialogs, key by key, in the C locale and
// where the system writes decimal commas: OK commits the fields before the
// dialog closes, and a refused entry, or one held at a field's limit, keeps
// the dialog open at that field with a message, so nothing runs on a value
// the user did not give or was not told of.
#include "tests/support/ChildTest.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"

#include "analyzer/Units.h"
#include "analyzer/dialogs/AdvancedGasSettings.h"
#include "analyzer/dialogs/BasicGasSettings.h"
#include "analyzer/dialogs/CalculatorGasSettings.h"
#include "platform/application/Application.h"
#include "platform/controls/KeyStrokes.h"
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
#include <vector>

namespace {

// What the field showed when the dialog asked again after refusing.
struct TRefusedField {
    std::string Text;
    TNumEditState State = esNormal;
    std::string Marked;
    bool Focused = false;
};

// One dialog: its name and field, the entry it refuses (or holds at a
// limit) and the one it takes then, and how it runs and what it gives back.
struct DialogCase {
    const char* Dialog;
    const char* Field;
    const char* Refused;
    const char* Typed;
    double Expected;
    // Run returns Execute's result and gives back what the dialog read.
    std::function<bool(double& Taken)> Run;
    // Refused: the part of the entry marked. Held at a limit (no mark):
    // the limit the field then shows, and the limits the message names.
    const char* Marked = ",";
    const char* Held = nullptr;
    const char* Limits = nullptr;
    // Confirmed with Return in the field instead of OK.
    bool Return = false;
};

TParameterStruct TidalVolume(float Value)
{
    TParameterStruct P;
    P.SetSlot(TParameterStruct::SlotOf(parTidalVolume2), Value);
    return P;
}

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
    return {
        {"dlgStartLeakTest", "eLeakCompliance", "2,5", "2.5", 2.5,
         [](double& Taken) {
             TdlgStartLeakTest D(nullptr);
             const bool Ok = D.Execute();
             Taken = D.Compliance();
             return Ok;
         }},
        {"dlgTrendTest", "ePercent", "2,5", "2.5", 512.5, TrendTest},
        {"dlgThreshold", "eThreshold", "0,250", "0.25", 0.25, Threshold},
        {"dlgTimeScale", "eTime", "12,3", "12.3", 12.3, TimeScale},
        {"dlgPlotScale", "eYMax", "00,500", "0.5", 0.5, PlotScale},
        {"dlgStackSetup", "eStackTest", "7,5", "7", 7, StackSetup},
        // Text that is not one number is refused with a message too.
        {"dlgStackSetup", "eStackTest", "7x", "8", 8, StackSetup, "x"},
        {"dlgPlotScale", "eYMax", "2.5.1", "0.5", 0.5, PlotScale, "."},
        {"dlgGasSettings", "eRelHum", "2,5", "40", 40,
         [](double& Taken) {
             TdlgGasSettings D(nullptr);
             const bool Ok = D.Execute(0, 295, 0, 295, cmBTPS);
             Taken = D.RelHumidity();
             return Ok;
         }},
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
         ",", nullptr, nullptr, true},
        // Past the field's limits: the field holds the limit, says so, and
        // the dialog stays open at it.
        {"dlgTrendTest", "ePercent", "250", "2.5", 512.5, TrendTest, "", "100", "from 0 to 100"},
        {"dlgTimeScale", "eTime", "-5", "12.3", 12.3, TimeScale, "", "10", "from 10 to 1200"},
        {"dlgThreshold", "eThreshold", "999", "0.25", 0.25, Threshold, "", "655.35", "from 0 to 655.35"},
        {"dlgValueEntry", "eValue", "0", "250", 250, SyringeSize, "", "1", "from 1 to 65535"},
    };
}

}  // namespace

// Each dialog: the refused entry typed and OK (or Return) pressed; the
// dialog says why, stays open with the entry as typed, marked and focused
// (or, past the limits, the limit selected), and takes the corrected entry
// at the next OK.
TEST(DialogNumbersChild, ARefusedEntryKeepsTheDialogOpen)
{
    const std::string Locale = ChildLocale();
    if (Locale.empty())
        GTEST_SKIP() << "started by DialogNumbers.ARefusedEntryKeepsTheDialogOpenInEveryLocale";
    ASSERT_EQ(LocaleUsesDecimalComma(), Locale != "C");
    EnsureApplication();
    for (const DialogCase& C : DialogCases()) {
        SCOPED_TRACE(std::string(C.Dialog) + " " + C.Refused);
        DialogAnswers Answers;
        Answers.Messages(mrOk);
        int Round = 0;
        std::string Shown;
        TRefusedField Refused;
        Answers.Forms([&](TComponent* D) {
            Application->ProcessMessages();   // the dialog comes up
            auto* E = Find<TIcNumSpin>(D, C.Field);
            if (Round++ == 0) {
                Shown = E->Text();
            } else {
                Refused = {E->Text(), E->State(), E->SelText(), E->Focused()};
            }
            E->SelectAll();
            TypeKeys(E, std::string(Round == 1 ? C.Refused : C.Typed) + (C.Return ? "\r" : ""));
            // Return closes the dialog with its own result.
            return C.Return ? mrNone : mrOk;
        });
        double Taken = 0;
        ASSERT_TRUE(C.Run(Taken));
        EXPECT_FLOAT_EQ(static_cast<float>(Taken), static_cast<float>(C.Expected));
        ASSERT_EQ(Answers.Count(C.Dialog), 2) << "the refused entry closed the dialog";
        EXPECT_TRUE(Refused.Focused);
        if (C.Held) {
            EXPECT_EQ(Refused.Text, C.Held);
            EXPECT_EQ(Refused.State, esNormal);
            EXPECT_EQ(Refused.Marked, C.Held);
            EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{IcLimitRefusal(C.Refused, C.Limits, C.Held)});
            continue;
        }
        EXPECT_EQ(Refused.Text, C.Refused);
        EXPECT_EQ(Refused.State, esError);
        EXPECT_EQ(Refused.Marked, C.Marked);
        const std::string Told = std::string(C.Marked) == "," ? IcCommaRefusal(C.Refused, Shown)
                                                              : IcNumberRefusal(C.Refused, C.Marked, Shown);
        EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{Told});
    }
}

TEST(DialogNumbers, ARefusedEntryKeepsTheDialogOpenInEveryLocale)
{
    EXPECT_TRUE(RunChildTestInLocales("DialogNumbersChild.ARefusedEntryKeepsTheDialogOpen", {"C", "de_DE.UTF-8"}));
}
