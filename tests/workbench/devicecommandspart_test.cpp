// The device commands alone, without a main window: their actions against
// the analyzer simulator on a pseudo-terminal, with a view that records what
// the commands ask of the window.
#include "workbench/DeviceCommands.h"

#include "platform/controls/ActnList.h"
#include "platform/controls/Dialogs.h"
#include "tests/support/CommandRig.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/workbench/AnalyzerStateLog.h"
#include "tests/workbench/PartHost.h"
#include "workbench/LiveData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The device-command lock as the window keeps it.
struct ViewLog : TDeviceCommandGate {
    int Depth = 0;
    int MostDepth = 0;
    void DeviceCommandStarts() override { MostDepth = std::max(MostDepth, ++Depth); }
    void DeviceCommandEnds() override { --Depth; }
};

struct PartRig : PartHost {
    CommandRig C;
    ViewLog View;
    AnalyzerStateLog Analyzer;
    TLiveData LiveData;
    TSaveDialog* Save = new TSaveDialog(&Owner);
    TOpenDialog* Open = new TOpenDialog(&Owner);
    TDeviceCommands Commands{View, Analyzer, LiveData};

    PartRig()
    {
        C.Start();
        Commands.Create(Owner, *List);
        Commands.Bind(*C.Proto, C.Port, *Save, *Open);
        C.Sim.ClearReceived();
    }
};

}  // namespace

// Every one-byte command has its action, by the name the menus and the
// settings know, and sends its codes to the analyzer under the
// device-command lock, after the confirmation where one is asked; a
// confirmation cancelled sends nothing.
TEST(DeviceCommandsPart, EveryOneByteCommandSendsItsCodes)
{
    PartRig R;
    const struct {
        const char* Action;
        const char* Caption;
        char Type;
        std::string Codes;
        bool Confirms;
    } Cases[] = {
        {"actnZeroAuto", "Automatic Zeroing", 'Z', "1", false},
        {"actnZeroManual", "Manual Zeroing", 'Z', "0", false},
        {"actnZeroAll", "Zero All", 'Z', "2b", true},
        {"actnZeroFlow", "Zero &Flow", 'Z', "F", false},
        {"actnZeroHPress", "Zero &High Pressure", 'Z', "H", true},
        {"actnZeroLPress", "Zero &Low Pressure", 'Z', "L", true},
        {"actnZeroVolume", "Zero &Volume", 'Z', "V", false},
        {"actnZeroOxygen21", "Zero &Oxygen 21%", 'Z', "O", false},
        {"actnZeroOxygen100", "&Calibrate Oxygen 100%", 'Z', "C", false},
        {"actnFlowPortHigh", "High Flow Port", 'S', "2", false},
        {"actnFlowPortLow", "Low Flow Port", 'S', "1", false},
        {"actnBDBiDi", "Bi-Directional", 'B', "1", false},
        {"actnBDUniInsp", "Inspiratory Only", 'B', "2", false},
        {"actnBDUniExp", "Expiratory Only", 'B', "3", false},
        {"actnBDNone", "Off", 'B', "0", false},
    };
    auto Sent = [&](char Type) {
        std::string Codes;
        for (const sim::Frame& F : R.C.Got(std::string(1, Type)))
            if (Codes.empty() || Codes.back() != static_cast<char>(F.Payload.at(0)))
                Codes += static_cast<char>(F.Payload.at(0));
        return Codes;
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Action);
        TAction* A = Find<TAction>(&R.Owner, C.Action);
        if (!A)
            continue;   // Find said it is missing; the other rows are still checked
        EXPECT_EQ(A->Caption(), C.Caption);
        for (const int Answer : {mrCancel, mrOk}) {
            R.C.Sim.ClearReceived();
            R.View.MostDepth = 0;
            DialogAnswers Answers(Answer);
            ASSERT_TRUE(A->Execute());
            EXPECT_EQ(Answers.MessageTexts().size(), C.Confirms ? 1u : 0u);
            const bool Goes = !C.Confirms || Answer == mrOk;
            EXPECT_EQ(Sent(C.Type), Goes ? C.Codes : "");
            EXPECT_EQ(R.View.MostDepth, Goes ? 1 : 0);
            EXPECT_EQ(R.View.Depth, 0);
        }
    }
}
