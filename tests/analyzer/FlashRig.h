// The flash tests' rig: a protocol object on the analyzer simulator whose
// long boot-loader delays pass quickly (BootLoaderClock), and the firmware
// files of a test (HexFiles.h) in a folder of its own.
#pragma once

#include "analyzer/Serialfunctions.h"
#include "platform/serial/ApdComPort.h"
#include "platform/application/Application.h"
#include "platform/controls/Forms.h"
#include "platform/serial/SerialPorts.h"
#include "platform/core/SysUtils.h"
#include "platform/application/Timer.h"
#include "tests/support/BootLoaderClock.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/HexFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waits.h"
#include "tools/analyzer-sim/AnalyzerSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FlashRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dialogs.Messages(mrOk);
        ASSERT_TRUE(Sim.Start());
        Port.SetComNumber(DeviceToPortNumber(Sim.SlavePath()));
        Port.SetBaud(38400);
        Port.SetOpen(true);
        ASSERT_TRUE(Port.Open());
        Proto = std::make_unique<TZEBBSerialProtocol>(&Port);
        Port.OnTriggerAvail = [this](TObject*, uint16_t Count) { Proto->CommPortTriggerAvail(Count); };
        ASSERT_TRUE(WaitUntil([this] { return Sim.CurrentBaud() == 38400; }, 1000));

        Clock = std::make_unique<BootLoaderClock>(Sim, [this] { return Sending && Sending(); });
    }
    void TearDown() override
    {
        UnplugTimer.reset();
        Clock.reset();
        ZebbSer = nullptr;
        Port.OnTriggerAvail = nullptr;
        Port.SetOpen(false);
        Sim.Stop();
    }

    // The text and code files in Dir; the files the boot loader should have
    // received from them, in order.
    void WriteFiles(const HexFile& Text, const HexFile& Code)
    {
        TextPath = Dir.Write("text.hex", Text.Text);
        CodePath = Dir.Write("code.hex", Code.Text);
        Expected = Text.Wire;
        Expected.insert(Expected.end(), Code.Wire.begin(), Code.Wire.end());
    }
    // Unplugs the line at the first moment When holds while the program
    // runs; from then on the clock runs in real time. Unplugged is when
    // that was (the epoch until then).
    void UnplugWhen(std::function<bool(const sim::SimBootLoader&)> When)
    {
        Unplugged = {};
        UnplugTimer = std::make_unique<TTimer>(nullptr);
        UnplugTimer->SetInterval(1);
        UnplugTimer->OnTimer = [this, When](TObject*) {
            if (Unplugged != std::chrono::steady_clock::time_point{} || !When(Sim.BootLoader()))
                return;
            Clock.reset();
            Sim.HangUp();
            Unplugged = std::chrono::steady_clock::now();
        };
        UnplugTimer->SetEnabled(true);
    }
    // After an unplug: the line plugged in again, the port open on it.
    void Replug()
    {
        UnplugTimer.reset();
        Port.SetOpen(false);
        Sim.Stop();
        ASSERT_TRUE(Sim.Start());
        Port.SetComNumber(DeviceToPortNumber(Sim.SlavePath()));
        Port.SetBaud(38400);
        Port.SetOpen(true);
        ASSERT_TRUE(Port.Open());
        ASSERT_TRUE(WaitUntil([this] { return Sim.CurrentBaud() == 38400; }, 1000));
        Clock = std::make_unique<BootLoaderClock>(Sim, [this] { return Sending && Sending(); });
    }
    std::vector<std::pair<int, std::string>> Strings(std::initializer_list<int> Which) const
    {
        static const std::pair<int, std::string> All[] = {
            {2400, "~8 \n\r"}, {19200, "~8~1~3 \n\r"}, {19200, "~2 \n\r"}};
        std::vector<std::pair<int, std::string>> Out;
        for (int I : Which)
            Out.push_back(All[I]);
        return Out;
    }

    sim::AnalyzerSim Sim;
    TApdComPort Port{nullptr};
    std::unique_ptr<TZEBBSerialProtocol> Proto;
    std::unique_ptr<BootLoaderClock> Clock;
    std::unique_ptr<TTimer> UnplugTimer;
    std::chrono::steady_clock::time_point Unplugged{};
    // True once the load has started sending records (what the load's
    // monitor shows).
    std::function<bool()> Sending;
    DialogAnswers Dialogs;   // message boxes with OK, and what a test adds
    TTempDir Dir{"flash"};
    std::string TextPath, CodePath;
    std::vector<Bytes> Expected;
};
