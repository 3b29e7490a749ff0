// Opening the serial port with its result codes, and the settings it keeps.
#include "tests/support/CommandRig.h"

#include "tests/support/PortFaults.h"
#include "tests/support/PtyPeer.h"
#include "tests/support/Waits.h"

#include <filesystem>

TEST(PortOpen, ResultCodes)
{
    // Busy supplies the number of a device that the table below expects to be reported as in use
    // (-3).
    BusyPort Busy;
    ASSERT_TRUE(Busy.Ok());
    // Missing supplies the number of a device that is absent, which the table expects to give -1.
    const int Missing = MissingUsbPortNumber();

    CommandRig Rig;
    ASSERT_TRUE(Rig.Sim.Start());
    // The cases run in order on one rig, so the last case shows that a good open still succeeds
    // after the three failures.
    const struct {
        const char* What;
        int Number;
        int Result;
    } Cases[] = {
        {"good device", Rig.SimPort(), 1},
        {"missing device", Missing, -1},
        {"number for no device", 500, -1},
        {"device in use", Busy.Number(), -3},
        {"good device again", Rig.SimPort(), 1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        // Auto-open is raised before every attempt, so the check two lines down shows that
        // OpenPortAt lowers it whether the open succeeds or fails.
        Rig.Port.SetAutoOpen(true);
        EXPECT_EQ(Rig.Proto->OpenPortAt(C.Number, 38400), C.Result);
        EXPECT_EQ(Rig.Port.Open(), C.Result == 1);
        EXPECT_FALSE(Rig.Port.AutoOpen());
        // A failed open reports ComNumber 0, not the number asked for: the case with 500 reads
        // back 0.
        EXPECT_EQ(Rig.Proto->GetPortSettings().ComNumber, C.Result == 1 ? C.Number : 0);
    }
    // The line works after the failures.
    EXPECT_TRUE(Rig.Proto->ProbeConnection());
    // Without a serial component there is nothing to open.
    TZEBBSerialProtocol Bare(static_cast<TProtocolPort*>(nullptr));
    // With no serial component OpenPortAt returns 0, a code apart from the -1 and -3 of the
    // failures above.
    EXPECT_EQ(Bare.OpenPortAt(Rig.SimPort(), 38400), 0);
    EXPECT_FALSE(Bare.SetBaudIfOpen(2400));
}

TEST(PortOpen, SettingsGoToTheComponentAndComeBack)
{
    // Each case gives the settings passed in, what the component must then hold (parity, software
    // flow, RTS flow) and what GetPortSettings must give back.
    const struct {
        TPortSettings In;
        TParity Parity;
        TSWFlowOptions SW;
        bool RtsFlow;
        TPortSettings Out;
    } Cases[] = {
        {{0, 19200, 7, 2, 2, 1, 0}, pEven, swfNone, true, {0, 19200, 7, 2, 2, 1, 0}},
        {{0, 2400, 8, 1, 4, 2, 0}, pSpace, swfBoth, false, {0, 2400, 8, 1, 4, 2, 0}},
        {{0, 38400, 8, 1, 9, 7, 5}, pNone, swfNone, false, {0, 38400, 8, 1, 0, 0, 0}},
    };
    CommandRig Rig;
    ASSERT_TRUE(Rig.Sim.Start());
    for (const auto& C : Cases) {
        TPortSettings In = C.In;
        // The table leaves ComNumber at 0, so the simulator's number is put in before each open.
        In.ComNumber = Rig.SimPort();
        // RTS is dropped before each open, so the RTS check below shows that the open raises it.
        Rig.Port.SetRTS(false);
        ASSERT_EQ(Rig.Proto->OpenPort(In), 1);
        EXPECT_EQ(Rig.Port.Parity(), C.Parity);
        EXPECT_EQ(Rig.Port.SWFlowOptions(), C.SW);
        EXPECT_EQ(Rig.Port.HWFlowOptions(), C.RtsFlow ? THWFlowOptions{hwfUseRTS} : THWFlowOptions{});
        EXPECT_TRUE(Rig.Port.RTS());
        const TPortSettings Got = Rig.Proto->GetPortSettings();
        EXPECT_EQ(Got.ComNumber, Rig.SimPort());
        EXPECT_EQ(Got.Baud, C.Out.Baud);
        EXPECT_EQ(Got.DataBits, C.Out.DataBits);
        EXPECT_EQ(Got.StopBits, C.Out.StopBits);
        EXPECT_EQ(Got.Parity, C.Out.Parity);
        EXPECT_EQ(Got.FlowControl, C.Out.FlowControl);
        // Reserved always reads back 0, even when the third case passes 5.
        EXPECT_EQ(Got.Reserved, 0);
    }
    // Closed: number 0, the rest as set.
    Rig.Proto->ClosePort();
    // After ClosePort the number reads 0, while the baud of the last case, 38400, is still
    // reported.
    const TPortSettings Closed = Rig.Proto->GetPortSettings();
    EXPECT_EQ(Closed.ComNumber, 0);
    EXPECT_EQ(Closed.Baud, 38400);
    EXPECT_FALSE(Rig.Port.Open());
}

TEST(PortOpen, ReopeningWaitsForTheCloseThenTheLinkWorksAgain)
{
    CommandRig Rig;
    Rig.Start();
    int Closes = 0;
    // The handler counts closes and raises prompt-for-port, so the checks below show that
    // OpenPortAt closes the open port once and lowers that prompt again.
    Rig.Port.OnPortClose = [&](TObject*) {
        ++Closes;
        Rig.Port.SetPromptForPort(true);
    };
    EXPECT_EQ(Rig.Proto->OpenPortAt(Rig.SimPort(), 38400), 1);
    EXPECT_EQ(Closes, 1);
    EXPECT_FALSE(Rig.Port.PromptForPort());
    EXPECT_TRUE(Rig.Proto->ProbeConnection());

    // Closed by the program: every wait ends; opening again revives the link.
    Rig.Proto->ClosePort();
    // ClosePort leaves the protocol closing, and the probe fails while it is; the next OpenPortAt
    // makes the link answer again.
    EXPECT_TRUE(Rig.Proto->Closing());
    EXPECT_FALSE(Rig.Proto->ProbeConnection());
    EXPECT_EQ(Rig.Proto->OpenPortAt(Rig.SimPort(), 38400), 1);
    EXPECT_TRUE(Rig.Proto->ProbeConnection());

    // No port-closed handler: the wait gives up after its bound.
    Rig.Port.OnPortClose = nullptr;
    // With no handler the open waits out PortCloseWaitMs; the bounds allow 50 ms early and up to a
    // second late.
    const int64_t Start = MonotonicMs();
    EXPECT_EQ(Rig.Proto->OpenPortAt(Rig.SimPort(), 38400), 1);
    const int64_t Took = MonotonicMs() - Start;
    EXPECT_GE(Took, TZEBBSerialProtocol::PortCloseWaitMs - 50);
    EXPECT_LT(Took, TZEBBSerialProtocol::PortCloseWaitMs + 1000);
    EXPECT_TRUE(Rig.Proto->ProbeConnection());
}

TEST(PortOpen, BaudChangesOnlyOnAnOpenPort)
{
    CommandRig Rig;
    Rig.Start();
    EXPECT_TRUE(Rig.Proto->SetBaudIfOpen(2400));
    // The simulator takes up the new baud asynchronously, so this polls it for up to 1000 ms.
    EXPECT_TRUE(WaitUntil([&] { return Rig.Sim.CurrentBaud() == 2400; }, 1000));
    Rig.Proto->ClosePort();
    EXPECT_FALSE(Rig.Proto->SetBaudIfOpen(19200));
    // The refused change leaves the component at the 2400 set before the close.
    EXPECT_EQ(Rig.Port.Baud(), 2400);
}
