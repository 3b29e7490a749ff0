// The main window in a folder of its own (settings file and "Signals"
// beside a portable program's name there), optionally connected to the analyzer
// simulator on a pseudo-terminal named as on the command line.
#pragma once

#include "analyzer/Serialfunctions.h"
#include "platform/controls/ActnList.h"
#include "platform/application/Application.h"
#include "platform/application/IniFiles.h"
#include "platform/controls/StdCtrls.h"
#include "platform/serial/SerialPorts.h"
#include "tests/support/Components.h"
#include "tests/support/ProcessEvents.h"
#include "tests/support/TempDir.h"
#include "tests/workbench/MainProbe.h"
#include "tools/analyzer-sim/AnalyzerSim.h"
#include "workbench/Main.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Monitor plot Plot (0-2) shows its signal in Unit, as the user chooses it:
// the plot's "..." menu, then the unit's item there (the window then shows
// the new unit's titles and rescales the plot).
inline void ShowPlotInUnit(TMainForm& F, int Plot, TUnitCode Unit)
{
    Find<TButton>(&F, "btnMonitor" + std::to_string(Plot + 1) + "Menu")->Click();
    ProcessFor(20);
    F.menuMonitorPopupPopup(nullptr);
    for (int u = 1; u <= 9; ++u)
        if (auto* Item = Find<TAction>(&F, "actnUnit" + std::to_string(u)); Item->Visible() && Item->Tag() == Unit) {
            Item->Execute();
            return;
        }
    ADD_FAILURE() << "monitor plot " << Plot << " offers no unit " << Unit;
}

// The status bar with no port open and no file open.
inline const std::string NoPortStatus =
    "No serial port is open - choose the analyzer's port with Communications > Comm Port";

// The main window's actions by name, in the order given.
inline std::vector<TAction*> ActionsNamed(TComponent* Form, std::initializer_list<const char*> Names)
{
    std::vector<TAction*> Out;
    for (const char* Name : Names)
        Out.push_back(Find<TAction>(Form, Name));
    return Out;
}

struct MainRig {
    TTempDir Folder{"ozwb"};
    std::string Dir = Folder.Path();
    TMainFormOptions Options;
    sim::AnalyzerSim Sim;
    std::unique_ptr<TMainForm> Form;

    // The program is marked portable, as the build marks its own: its
    // settings and "Signals" are beside it while the folder is writable.
    MainRig()
    {
        Options.ExeName = Dir + "/ozezudo";
        Folder.Write("ozezudo.portable", "");
    }
    ~MainRig()
    {
        Form.reset();
        Sim.Stop();
    }
    std::string IniName() const { return Dir + "/ozezudo.INI"; }
    // Writes keys into the settings file before the window is built.
    void Ini(const std::string& Section, const std::string& Key, const std::string& Value)
    {
        TIniFile F(IniName());
        F.WriteString(Section, Key, Value);
    }
    std::string IniValue(const std::string& Section, const std::string& Key)
    {
        TIniFile F(IniName());
        return F.ReadString(Section, Key, "<none>");
    }
    // Starts the simulator and names its line as the command line does (a
    // pseudo-terminal in the settings file is not opened).
    void StartSim()
    {
        ASSERT_TRUE(Sim.Start());
        Options.PortOverride = DeviceToPortNumber(Sim.SlavePath());
    }
    void Build()
    {
        Form = std::make_unique<TMainForm>(nullptr, Options);
        MainForm = Form.get();
    }
    // Builds the window and runs the connect handshake as showing it does.
    void Connect()
    {
        Build();
        Find<TAction>(Form.get(), "actnInitCommunications")->Execute();
    }
    // Builds the window and switches the analyzer's output on at its own
    // rate: connected without the slow probes at the other rates.
    void ConnectAtOwnRate()
    {
        Build();
        ZebbSer->SetBaudIfOpen(38400);
        Find<TAction>(Form.get(), "actnSerialModeBoth")->Execute();
    }
    // Starts the simulator, builds the window at 900 x 600 and shows it:
    // showing runs the handshake once the window has painted. True once
    // connected and past sample MinSample.
    bool ShowConnected(int32_t MinSample)
    {
        StartSim();
        Build();
        Form->SetBounds(10, 10, 900, 600);
        Form->Show();
        return ProcessUntil([&] { return Probe(*Form).Connected() && Probe(*Form).SampleTime() > MinSample; }, 15000);
    }
    // Types of the frames the simulator received, as text. A frame resent
    // because its acknowledgement came late (a loaded machine) counts once.
    std::string Types() const
    {
        std::string S;
        const sim::Frame* Last = nullptr;
        const auto Frames = Sim.Received();
        for (const auto& F : Frames) {
            if (!Last || Last->Type != F.Type || Last->Payload != F.Payload)
                S += static_cast<char>(F.Type);
            Last = &F;
        }
        return S;
    }
    std::vector<sim::Frame> Got(char Type) const
    {
        std::vector<sim::Frame> Out;
        for (const auto& F : Sim.Received())
            if (F.Type == static_cast<uint8_t>(Type))
                Out.push_back(F);
        return Out;
    }
};
