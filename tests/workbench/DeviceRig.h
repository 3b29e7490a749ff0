// The main window connected to the analyzer simulator on a pseudo-terminal
// with the dialogs its device commands use, and the frames the program sent
// read back as type and payload.
#pragma once

#include "tests/support/ProcessEvents.h"
#include "tests/workbench/DialogRig.h"
#include "tests/workbench/MainRig.h"

#include "analyzer/dialogs/AdvancedGasSettings.h"
#include "analyzer/dialogs/BasicGasSettings.h"
#include "analyzer/dialogs/CalculatorGasSettings.h"
#include "workbench/Threshold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;

// One frame as its type and payload bytes.
inline std::string Frame(char Type, const Bytes& Payload = {})
{
    std::string S(1, Type);
    S.append(Payload.begin(), Payload.end());
    return S;
}

inline std::string Frame(char Type, const char* Payload)
{
    return std::string(1, Type) + Payload;
}

struct DeviceRig {
    MainRig R;
    std::unique_ptr<WorkbenchDialogs> D;
    std::unique_ptr<TdlgThreshold> Threshold;
    std::unique_ptr<TdlgGasSettings> Gas;
    std::unique_ptr<TdlgAdvGasSettings> AdvGas;
    std::unique_ptr<TdlgGasCalculator> Calculator;

    DeviceRig()
    {
        R.StartSim();
        R.ConnectAtOwnRate();
        D = std::make_unique<WorkbenchDialogs>();
        Threshold.reset(new TdlgThreshold(nullptr));
        Gas.reset(new TdlgGasSettings(nullptr));
        AdvGas.reset(new TdlgAdvGasSettings(nullptr));
        Calculator.reset(new TdlgGasCalculator(nullptr));
        dlgThreshold = Threshold.get();
        dlgGasSettings = Gas.get();
        dlgAdvGasSettings = AdvGas.get();
        dlgGasCalculator = Calculator.get();
        // A frame still on the line would be taken for one sent after.
        EXPECT_TRUE(WaitUntil([this] { return R.Sim.HeardAll(); }));
        R.Sim.ClearReceived();
    }
    ~DeviceRig()
    {
        dlgThreshold = nullptr;
        dlgGasSettings = nullptr;
        dlgAdvGasSettings = nullptr;
        dlgGasCalculator = nullptr;
    }
    TAction* Action(const std::string& Name) { return Find<TAction>(R.Form.get(), Name); }
    // The frames the program sent since the last call, but the serial mode.
    Strings Sent()
    {
        // A frame the same as the one before it is the link's resend of an
        // acknowledgement that came late (a loaded machine): one command.
        Strings Out;
        for (const sim::Frame& F : R.Sim.Received()) {
            if (F.Type == 'M')
                continue;
            std::string Text = Frame(static_cast<char>(F.Type), F.Payload);
            if (Out.empty() || Out.back() != Text)
                Out.push_back(std::move(Text));
        }
        R.Sim.ClearReceived();
        return Out;
    }
    // The analyzer reports its settings, as its status frame does; back
    // once the window holds every setting the frame carries (a status that
    // came late would undo what a case sets after it).
    void Status(const std::function<void(sim::SimStatus&)>& Change)
    {
        sim::SimStatus S;
        {
            auto L = R.Sim.Lock();
            Change(R.Sim.Device().Status);
            S = R.Sim.Device().Status;
        }
        R.Sim.SendStatus();
        const auto Near = [](double A, double B, double Step) { return std::abs(A - B) < Step / 2; };
        const bool Held = ProcessUntil(
            [&] {
                const TGasProperties Insp = Probe(*R.Form).InspGas();
                return Probe(*R.Form).CorrectionMode() == S.Correction && Probe(*R.Form).GasType() == S.GasType &&
                       Near(Probe(*R.Form).AmbientTemp(), S.AmbientTemp, 1) &&
                       Near(Probe(*R.Form).BreathThreshold(), S.BreathThreshold, 0.01) &&
                       Near(Insp.Temperature, S.InspGas.Temperature, 1) &&
                       Near(Insp.RelHumidity, S.InspGas.RelHumidity, 1) && Near(Insp.Viscosity, S.InspGas.Viscosity, 1) &&
                       Near(Insp.MolWeight, S.InspGas.MolWeight, 0.01);
            },
            2000);
        EXPECT_TRUE(Held) << "the window took the analyzer's status";
        ProcessFor(50);
    }
};
