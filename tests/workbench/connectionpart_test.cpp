// The connection alone, without a main window: its port opened on the
// analyzer simulator's pseudo-terminal, the handshake and the identity read
// after it, a port where nothing answers, no port at all and a port that
// goes away, with a view that keeps what the connection tells the window.
#include "workbench/Connection.h"

#include "platform/controls/ActnList.h"
#include "tests/support/CommandRig.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/PortFaults.h"
#include "tests/support/ProcessEvents.h"
#include "tests/support/QuickTimeOuts.h"
#include "tests/support/TempDir.h"
#include "tests/workbench/PartHost.h"
#include "workbench/ConnectionView.h"
#include "workbench/DeviceCommandLock.h"
#include "workbench/RecordFile.h"
#include "workbench/Recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string NoPortText =
    "No serial port is open - choose the analyzer's port with Communications > Comm Port";

struct ViewLog : TConnectionView, TDeviceCommandGate {
    std::vector<std::string> Versions;
    std::vector<std::string> Serials;
    int Changes = 0;
    int Depth = 0;
    int MostDepth = 0;
    void DeviceVersionRead(const std::string& Version) override { Versions.push_back(Version); }
    void SerialNumberRead(const std::string& Serial) override { Serials.push_back(Serial); }
    void ConnectionChanged() override { ++Changes; }
    void DeviceCommandStarts() override { MostDepth = std::max(MostDepth, ++Depth); }
    void DeviceCommandEnds() override { --Depth; }
};

struct PartRig : PartHost {
    CommandRig C;
    ViewLog View;
    TTempDir Dir{"connectionpart"};
    TRecording Recording;
    TConnection Connection{View, View, Recording};

    PartRig()
    {
        Connection.CreateActions(Owner, *List);
        Connection.Bind(*C.Proto, C.Port);
    }
    // Opens Port as the settings file names it, at 2,400 baud.
    TOpenPortResult Open(int Port)
    {
        TPortSettings Settings = C.Proto->GetPortSettings();
        Settings.ComNumber = Port;
        Settings.Baud = 2400;
        return Connection.OpenCommPort(Settings);
    }
    std::string Status(const std::string& File = "") const
    {
        return Connection.StatusText(File, Recording.Active());
    }
    void StartRecording()
    {
        std::string Error;
        std::unique_ptr<TRecordFile> File = TRecordFile::Create(Dir.Path() + "/run.zrp", Error);
        ASSERT_TRUE(File) << Error;
        ASSERT_TRUE(Recording.Start(std::move(File), "10:00:00", "", "", {}));
    }
};

}  // namespace

// The handshake on the simulator's line: connected, the version and serial
// number read and handed to the view, both streams switched on, all under
// the device-command lock; the serial mode actions check themselves. A
// line that goes away under the connection says the analyzer is gone and
// forgets its identity, until it answers again.
TEST(ConnectionPart, ConnectsIdentifiesAndSaysWhenTheAnalyzerIsGone)
{
    PartRig R;
    ASSERT_TRUE(R.C.Sim.Start());
    R.C.Sim.SetNakOtherRates(true);   // probes at other rates fail at once
    DialogAnswers Answers(mrOk);
    ASSERT_EQ(R.Open(R.C.SimPort()), opOpened);
    EXPECT_GE(R.View.Changes, 1);
    EXPECT_EQ(R.Status(), "");

    TAction* Init = R.Action("actnInitCommunications");
    ASSERT_EQ(Init, R.Connection.Actions().actnInitCommunications);
    EXPECT_EQ(Init->ActionList(), R.List);
    Init->Execute();
    EXPECT_TRUE(R.Connection.Connected());
    EXPECT_EQ(R.View.Versions, std::vector<std::string>{"01.08.09"});
    ASSERT_FALSE(R.View.Serials.empty());
    EXPECT_EQ(R.View.Serials.back(), "123456");
    EXPECT_EQ(R.Connection.DeviceVersion(), "01.08.09");
    EXPECT_EQ(R.View.Depth, 0);
    EXPECT_GE(R.View.MostDepth, 1);   // the serial mode takes it again inside
    EXPECT_TRUE(R.Action("actnSerialModeBoth")->Checked());
    EXPECT_EQ(R.Status("/data/run.zrp"), "/data/run.zrp");
    EXPECT_TRUE(Answers.MessageTexts().empty());

    const char* const Modes[] = {"actnSerialModeWaveform", "actnSerialModeParameters", "actnSerialModeNone",
                                 "actnSerialModeBoth"};
    for (const char* Mode : Modes) {
        R.Action(Mode)->Execute();
        for (const char* Other : Modes)
            EXPECT_EQ(R.Action(Other)->Checked(), Other == Mode) << Mode << " " << Other;
    }
    EXPECT_TRUE(R.Connection.Connected());

    // The line hangs up under the connection, while a recording runs.
    const std::string Gone = R.C.Sim.SlavePath();
    R.StartRecording();
    R.C.Sim.HangUp();
    ASSERT_TRUE(ProcessUntil([&] { return !R.C.Port.Open(); }, 5000));
    EXPECT_FALSE(R.Connection.Connected());
    EXPECT_TRUE(R.Connection.AnalyzerIsGone());
    EXPECT_EQ(R.Connection.DeviceVersion(), "");
    EXPECT_EQ(R.Status(), "Analyzer gone: " + Gone + " went away");
    EXPECT_EQ(R.Status("/data/run.zrp"), "Analyzer gone: " + Gone + " went away - run.zrp keeps what was recorded");

    // Found again on a port opened anew: no longer gone.
    ASSERT_TRUE(R.C.Sim.Start());
    ASSERT_EQ(R.Open(R.C.SimPort()), opOpened);
    EXPECT_TRUE(R.Connection.AnalyzerIsGone());
    Init->Execute();
    EXPECT_TRUE(R.Connection.Connected());
    EXPECT_FALSE(R.Connection.AnalyzerIsGone());
    EXPECT_EQ(R.Status(), "");
    EXPECT_EQ(R.Connection.DeviceVersion(), "01.08.09");
}

// A port where nothing answers: not connected, said with the port's name
// (and the data file's) until an analyzer answers there; nothing is asked
// of the user.
TEST(ConnectionPart, ASilentPortIsSaidUntilAnAnalyzerAnswers)
{
    PartRig R;
    ASSERT_TRUE(R.C.Sim.Start());
    R.C.Sim.SetNakOtherRates(true);
    R.C.Sim.SetSilent(true);
    const std::string Port = R.C.Sim.SlavePath();
    DialogAnswers Answers(mrOk);
    ASSERT_EQ(R.Open(R.C.SimPort()), opOpened);
    {
        QuickTimeOuts Quick;
        R.Action("actnInitCommunications")->Execute();
    }
    EXPECT_FALSE(R.Connection.Connected());
    const std::string Silent = "No analyzer answers on " + Port + " - find it with Communications > Search";
    EXPECT_EQ(R.Status(), Silent);
    EXPECT_EQ(R.Status("/data/run.zrp"), Silent + " - run.zrp");
    EXPECT_EQ(R.View.Depth, 0);
    EXPECT_TRUE(Answers.MessageTexts().empty());

    R.C.Sim.SetSilent(false);
    R.Action("actnInitCommunications")->Execute();
    EXPECT_TRUE(R.Connection.Connected());
    EXPECT_EQ(R.Status(), "");
    EXPECT_TRUE(Answers.MessageTexts().empty());
}

// No port: said, with the data file's name alone once a file is open; the
// handshake sends nothing; a port that cannot be opened is said in a
// message and leaves it so. A firmware load that failed is said over it
// until the firmware is back.
TEST(ConnectionPart, NoPortIsSaidAndTheHandshakeWaitsForOne)
{
    PartRig R;
    EXPECT_EQ(R.Status(), NoPortText);
    EXPECT_EQ(R.Status("/data/run.zrp"), "/data/run.zrp");
    R.Action("actnInitCommunications")->Execute();
    EXPECT_FALSE(R.Connection.Connected());
    EXPECT_EQ(R.View.MostDepth, 0);
    EXPECT_EQ(R.View.Changes, 0);
    {
        DialogAnswers Answers(mrOk);
        EXPECT_NE(R.Open(MissingUsbPortNumber()), opOpened);
        ASSERT_EQ(Answers.MessageTexts().size(), 1u);
        EXPECT_NE(Answers.MessageTexts()[0].find("could not be opened"), std::string::npos);
    }
    EXPECT_EQ(R.Status(), NoPortText);

    const std::string Lost = "The analyzer holds no whole firmware - load it again with File > Load Flash";
    R.Connection.FirmwareLost();
    EXPECT_TRUE(R.Connection.FirmwareIsLost());
    EXPECT_EQ(R.Status(), Lost);
    EXPECT_EQ(R.Status("/data/run.zrp"), Lost + " - run.zrp");
    R.Connection.FirmwareBack();
    EXPECT_FALSE(R.Connection.FirmwareIsLost());
    EXPECT_EQ(R.Status(), NoPortText);
}
