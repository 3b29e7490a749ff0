// The frame layer: receive ring, parser, ACK/NAK answers, sending with
// resend, the waits and the log.
#include "tests/support/LinkFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Saves the monotonic clock offset and restores it on destruction, so a test that changes the
// offset leaves later tests their clock as it was.
class MonotonicGuard {
public:
    MonotonicGuard() : FSaved(MonotonicOffsetMs()) {}
    ~MonotonicGuard() { SetMonotonicOffsetMs(FSaved); }

private:
    int64_t FSaved;
};

}  // namespace

TEST(ReceiveRing, HoldsAtMost2499BytesAndWraps)
{
    TZEBBSerialProtocol P(static_cast<TProtocolPort*>(nullptr));
    // On an empty ring PopByte and Peek both give 0.
    EXPECT_EQ(P.PopByte(), 0);
    EXPECT_EQ(P.Peek(0), 0);
    // The ring holds 2499 bytes; the 2500th put is dropped, and the count stays at 2499.
    for (int i = 0; i < 2499; ++i)
        P.PutByte(static_cast<uint8_t>(i));
    EXPECT_TRUE(P.IsFull());
    P.PutByte(0xEE);  // dropped
    EXPECT_EQ(P.GetCount(), 2499);
    EXPECT_EQ(P.Peek(255), 255);
    // Empty it part way and refill across the end of the array.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(P.PopByte(), static_cast<uint8_t>(i));
    // 499 bytes are left after 2000 pops; 1500 more puts make 1999 and wrap past the end of the
    // storage, while Peek still counts from the oldest byte, 2000.
    for (int i = 0; i < 1500; ++i)
        P.PutByte(static_cast<uint8_t>(i + 7));
    EXPECT_EQ(P.GetCount(), 1999);
    EXPECT_EQ(P.Peek(0), static_cast<uint8_t>(2000));
    EXPECT_EQ(P.Peek(255), static_cast<uint8_t>(2255));
    for (int i = 2000; i < 2499; ++i)
        ASSERT_EQ(P.PopByte(), static_cast<uint8_t>(i));
    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ(P.PopByte(), static_cast<uint8_t>(i + 7));
    EXPECT_EQ(P.GetCount(), 0);
    P.PutByte(9);
    // Peeking at an index equal to the count, one past the last byte, gives 0.
    EXPECT_EQ(P.Peek(1), 0);  // k equal to the count
    EXPECT_EQ(P.Peek(0), 9);
}

TEST(FrameParser, AnswersAndDispatchesWhatTheRingHolds)
{
    const Bytes Good = WaveFrame(7);
    Bytes BadSum = WaveFrame(8);
    // The checksum is the byte before the closing 0x0D, and flipping its low bit makes the frame
    // fail its check.
    BadSum[BadSum.size() - 2] ^= 0x01;
    struct Case {
        const char* Name;
        Bytes Input;
        Bytes Answers;                // control bytes sent back
        std::vector<int> Dispatched;  // sample counters
        int Left;                     // bytes left in the ring
        int Rejections;               // "Checksum Rejected" lines
    } Cases[] = {
        {"ACK then a good frame", Join({{ACK}, Good}), {ACK}, {7}, 0, 0},
        {"partial frame waits", Bytes(Good.begin(), Good.end() - 1), {}, {}, 24, 0},
        {"bad checksum then a good frame", Join({BadSum, Good}), {NAK, ACK}, {7}, 0, 1},
        {"garbage before a frame", Join({{0x00, 'x', 0x0D, 0xFF}, Good}), {ACK}, {7}, 0, 0},
        {"length byte 4", Join({{':', '?', 4, 0, 0}, Good}), {NAK, ACK}, {7}, 0, 0},
        {"length byte 101", Join({{':', '?', 101, 1, 2, 3}, Good}), {NAK, ACK}, {7}, 0, 0},
        {"two frames in one burst", Join({WaveFrame(1), {ACK}, WaveFrame(2)}), {ACK, ACK}, {1, 2}, 0, 0},
        {"header only", {':', '?'}, {}, {}, 2, 0},
    };
    for (const Case& C : Cases) {
        LinkRig R;
        R.Receive(C.Input);
        EXPECT_EQ(R.Port.Answers(), C.Answers) << C.Name;
        EXPECT_EQ(R.Window.Counters(), C.Dispatched) << C.Name;
        EXPECT_EQ(R.Proto.GetCount(), C.Left) << C.Name;
        int Rejections = 0;
        for (const auto& L : R.Memo.Lines)
            Rejections += L.rfind("Checksum Rejected:  ", 0) == 0;
        EXPECT_EQ(Rejections, C.Rejections) << C.Name;
    }
}

TEST(FrameParser, CompletesAPartialFrameOnTheNextEvent)
{
    LinkRig R;
    const Bytes F = WaveFrame(3);
    R.Port.Deliver(Bytes(F.begin(), F.begin() + 10));
    R.Port.ProcessCommunications();
    EXPECT_TRUE(R.Window.Samples.empty());
    // The first ten bytes stay in the ring until the next event completes the frame.
    EXPECT_EQ(R.Proto.GetCount(), 10);
    R.Port.Deliver(Bytes(F.begin() + 10, F.end()));
    R.Port.ProcessCommunications();
    EXPECT_EQ(R.Window.Counters(), std::vector<int>{3});
    EXPECT_EQ(R.Proto.GetCount(), 0);
}

TEST(FrameParser, LogsTheRejectedChecksumAndControlBytes)
{
    LinkRig R;
    // ':' '?' 5 sums to 126; the checksum byte says 127.
    R.Receive({':', '?', 5, 127, 0x0D, ACK, NAK});
    ASSERT_EQ(R.Memo.Lines.size(), 2u);
    EXPECT_EQ(R.Memo.Lines[0], "Checksum Rejected:  63  Calc 126 != Actual 127");
    EXPECT_EQ(R.Memo.Lines[1], "NACK Recieved");
    EXPECT_FALSE(R.Proto.Acked());
    EXPECT_TRUE(R.Proto.Nacked());
    // A later ACK sets acked and clears nacked, and unlike a NAK it adds no log line.
    R.Receive({ACK});
    EXPECT_TRUE(R.Proto.Acked());
    EXPECT_FALSE(R.Proto.Nacked());
}

TEST(FrameParser, ReentryWhileTheAckDrainsKeepsFramesInOrderAndOnce)
{
    LinkRig R;
    // While each ACK takes three polls to drain, new frames arrive by reentry; they must be
    // dispatched after frames 1 and 2, once each, with one ACK apiece.
    R.Port.DrainPolls = 3;  // every ACK takes a few rounds to leave
    int Extra = 0;
    R.Port.OnProcess = [&](FakePort& P) {
        if (Extra < 2)
            P.Deliver(WaveFrame(static_cast<uint16_t>(10 + Extra++)));
    };
    R.Port.Deliver(Join({WaveFrame(1), WaveFrame(2)}));
    R.Port.ProcessCommunications();
    R.Port.ProcessCommunications();
    EXPECT_EQ(R.Window.Counters(), (std::vector<int>{1, 2, 10, 11}));
    EXPECT_EQ(R.Port.Answers(), Bytes(4, ACK));
}

TEST(FrameParser, ACommandStartedWhileTheAckDrainsStillSeesItsAnswer)
{
    LinkRig R;
    R.Port.DrainPolls = 2;
    bool Nested = false, NestedAcked = false;
    R.Port.OnBlock = [](FakePort& P, const Bytes&) { P.Deliver({ACK}); };
    R.Port.OnProcess = [&](FakePort&) {
        if (Nested)
            return;
        Nested = true;  // a user command run from the message loop
        // A command sent while the parser's ACK is still draining must still see the ACK the port
        // returns to it.
        R.Proto.SendFrame('J', 0, nullptr);
        NestedAcked = R.Proto.Acked();
    };
    R.Receive(WaveFrame(1));
    EXPECT_TRUE(Nested);
    EXPECT_TRUE(NestedAcked);
    EXPECT_EQ(R.Memo.Lines, std::vector<std::string>{"Ack-ed. 1"});
    EXPECT_EQ(R.Window.Counters(), std::vector<int>{1});
}

// However full the port is (a window busy for seconds), what it holds is
// the line's data: taken, never flushed.
TEST(DataAvailable, TakesAFullPortAndStopsAtAFullRing)
{
    LinkRig R;
    const int Flushes = R.Port.Flushes;
    // 540 bytes of junk plus 60 frames of 25 bytes make 2040 bytes.
    Bytes Full(540, 'x');   // 2,040 bytes in all: 8 free
    for (uint16_t i = 0; i < 60; ++i) {
        const Bytes F = WaveFrame(i);
        Full.insert(Full.end(), F.begin(), F.end());
    }
    R.Port.Deliver(Full);
    R.Proto.CommPortTriggerAvail(static_cast<uint16_t>(Full.size()));
    for (int i = 0; i < 5 && !R.Port.In.empty(); ++i)
        R.Port.ProcessCommunications();
    // The full port is drained by reads alone: there are no flushes and no data-lost calls, every
    // frame is dispatched and the junk ends up dropped.
    EXPECT_EQ(R.Port.Flushes, Flushes);
    EXPECT_TRUE(R.Port.In.empty());
    EXPECT_EQ(R.Proto.GetCount(), 0);
    EXPECT_EQ(R.Window.Samples.size(), 60u);
    EXPECT_EQ(std::count(R.Window.Calls.begin(), R.Window.Calls.end(), "AnalyzerDataLost"), 0);

    // With 2495 bytes in the ring only four more fit; the other 16 stay in the port, and the
    // parser then drops every 'y' because none is a ':'.
    for (int i = 0; i < 2495; ++i)
        R.Proto.PutByte('y');
    R.Port.Deliver(Bytes(20, 'y'));
    R.Proto.CommPortTriggerAvail(20);
    EXPECT_EQ(R.Port.In.size(), 16u);  // four fitted; the rest waits in the port
    EXPECT_EQ(R.Proto.GetCount(), 0);  // and the junk was dropped
    EXPECT_EQ(std::count(R.Window.Calls.begin(), R.Window.Calls.end(), "AnalyzerDataLost"), 0);

    LinkRig Closing;
    // While closing, the data-available handler takes nothing, so all 25 bytes stay in the port.
    Closing.Proto.SetClosing(true);
    Closing.Port.Deliver(WaveFrame(1));
    Closing.Proto.CommPortTriggerAvail(25);
    EXPECT_EQ(Closing.Proto.GetCount(), 0);
    EXPECT_EQ(Closing.Port.In.size(), 25u);
}

TEST(SendFrame, BuildsTheFrame)
{
    LinkRig R;
    R.Port.OnBlock = [](FakePort& P, const Bytes&) { P.Deliver({ACK}); };
    const uint8_t Data[2] = {0x00, 0xFA};
    R.Proto.SendFrame('H', 2, Data);
    EXPECT_TRUE(R.Proto.Acked());
    ASSERT_EQ(R.Port.Blocks.size(), 1u);
    EXPECT_EQ(R.Port.Blocks[0], MakeFrame('H', {0x00, 0xFA}));
    // The number in the log line is the attempt, here the first.
    EXPECT_EQ(R.Memo.Lines, std::vector<std::string>{"Ack-ed. 1"});
}

TEST(SendFrame, ResendsAfterNaksUntilAcknowledged)
{
    LinkRig R;
    Bytes Answers{NAK, NAK, ACK};
    size_t Next = 0;
    R.Port.OnBlock = [&](FakePort& P, const Bytes&) { P.Deliver({Answers[Next++]}); };
    R.Proto.SendFrame('J', 0, nullptr);
    EXPECT_TRUE(R.Proto.Acked());
    EXPECT_EQ(R.Port.Blocks.size(), 3u);
    // Resend lines count the resends (1, 2), and the final line counts the attempts (3).
    EXPECT_EQ(R.Memo.Lines, (std::vector<std::string>{"NACK Recieved", "Nack-ed.  Resending. 1", "NACK Recieved",
                                                      "Nack-ed.  Resending. 2", "Ack-ed. 3"}));
}

TEST(SendFrame, GivesUpAfterFiveTimeOuts)
{
    MonotonicGuard Clock;
    LinkRig R;
    R.Port.TickMs = 10;
    const int64_t Start = MonotonicMs();
    R.Proto.SendFrame('J', 0, nullptr);
    const int64_t Elapsed = MonotonicMs() - Start;
    EXPECT_FALSE(R.Proto.Acked());
    EXPECT_EQ(R.Port.Blocks.size(), 5u);
    std::vector<std::string> Expected;
    for (int i = 1; i <= 5; ++i)
        Expected.push_back("Timed Out.  Resending. " + std::to_string(i));
    EXPECT_EQ(R.Memo.Lines, Expected);
    // Five sends, each waiting 750 ms for an answer, take at least 3750 ms; the upper bound allows
    // 500 ms more.
    EXPECT_GE(Elapsed, 5 * 750);
    EXPECT_LT(Elapsed, 5 * 750 + 500);
}

// Our own frame coming back is the line's echo: never answered (its ACK
// would come back as an acknowledgement of our own) nor dispatched, and no
// answer to the command, whether it comes whole or in pieces. An analyzer
// behind a line that echoes is still heard: its ACK, its frames.
TEST(SendFrame, AnEchoOfOurFrameIsNoAnswer)
{
    MonotonicGuard Clock;
    const struct {
        const char* Name;
        size_t Split;   // the echo's first part, the rest at the next read; 0: whole
        Bytes After;    // what the line gives after the echo
        bool Acked;
        size_t Sent;    // frames sent, resends included
        Bytes Answers;  // control bytes we sent
    } Cases[] = {
        {"echo alone", 0, {}, false, 5, {}},
        {"echo in pieces", 3, {}, false, 5, {}},
        {"echo, then the analyzer's ACK", 0, {ACK}, true, 1, {}},
        {"echo in pieces, an analyzer's frame, its ACK", 4, Join({WaveFrame(5), {ACK}}), true, 1, {ACK}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        LinkRig R;
        R.Port.TickMs = 10;
        Bytes Rest;
        R.Port.OnBlock = [&](FakePort& P, const Bytes& Block) {
            // A Split of 0 echoes the whole block at once; otherwise the rest of the block and
            // After are held back until the port has been read empty.
            const size_t First = C.Split ? C.Split : Block.size();
            P.Deliver(Bytes(Block.begin(), Block.begin() + static_cast<std::ptrdiff_t>(First)));
            Rest = Join({Bytes(Block.begin() + static_cast<std::ptrdiff_t>(First), Block.end()), C.After});
        };
        R.Port.OnProcess = [&](FakePort& P) {
            if (P.In.empty() && !Rest.empty()) {
                P.Deliver(Rest);
                Rest.clear();
            }
        };
        EXPECT_EQ(R.Proto.SendZero('2'), C.Acked);
        EXPECT_EQ(R.Port.Blocks.size(), C.Sent);
        EXPECT_EQ(R.Port.Answers(), C.Answers);
        // Every frame sent, resends included, comes back once as an echo and is counted as one.
        EXPECT_EQ(R.Proto.EchoedFrames(), static_cast<int32_t>(C.Sent));
        // No echo is ever logged as a received string.
        EXPECT_EQ(std::count(R.Memo.Lines.begin(), R.Memo.Lines.end(), "String Recieved 90"), 0);
    }

    // The echo of a command whose time ran out comes late, while the next
    // one waits: still ours, and no answer to that one either.
    LinkRig R;
    R.Port.TickMs = 10;
    EXPECT_FALSE(R.Proto.SendZero('2'));
    // Late is the last block the timed-out command sent; it is put in front of each block the next
    // command sends.
    const Bytes Late = R.Port.Blocks.back();
    R.Port.OnBlock = [&](FakePort& P, const Bytes& Block) { P.Deliver(Join({Late, Block})); };
    EXPECT_FALSE(R.Proto.SendSerialMode('3'));
    EXPECT_EQ(R.Port.Answers(), Bytes{});
}

TEST(SendFrame, ClosingInsideTheWaitEndsIt)
{
    LinkRig R;
    R.Port.OnProcess = [&](FakePort& P) {
        // Closing is set on the third poll, which ends the wait well before its 750 ms, after a
        // single send.
        if (P.Processes == 3)
            R.Proto.SetClosing(true);
    };
    const int64_t Start = MonotonicMs();
    R.Proto.SendFrame('J', 0, nullptr);
    EXPECT_FALSE(R.Proto.Acked());
    EXPECT_EQ(R.Port.Blocks.size(), 1u);
    EXPECT_LT(MonotonicMs() - Start, 500);
    // Nothing is sent while closing; Reset clears the flag.
    R.Proto.SendFrame('J', 0, nullptr);
    EXPECT_EQ(R.Port.Blocks.size(), 1u);
    R.Proto.Reset();
    EXPECT_FALSE(R.Proto.Closing());
}

TEST(SendFrame, DoesNothingOnAClosedOrMissingPort)
{
    LinkRig R;
    R.Port.IsOpen = false;
    R.Receive({ACK});
    // The ACK received while closed sets acked; the SendFrame below clears it even though it
    // writes nothing.
    ASSERT_TRUE(R.Proto.Acked());
    R.Proto.SendFrame('J', 0, nullptr);
    EXPECT_FALSE(R.Proto.Acked());
    EXPECT_TRUE(R.Port.Written.empty());
    TZEBBSerialProtocol NoPort(static_cast<TProtocolPort*>(nullptr));
    NoPort.SendFrame('J', 0, nullptr);
    EXPECT_FALSE(NoPort.Acked());
    // With no port the wait returns false.
    EXPECT_FALSE(NoPort.WaitForFlag(1000, NoPort.ReplyReceived(), true));
}

TEST(SendByte, SwallowsAnExceptionOfThePort)
{
    struct ThrowingPort : FakePort {
        void PutChar(uint8_t) override { throw std::runtime_error("port gone"); }
    } Port;
    TZEBBSerialProtocol P(&Port);
    EXPECT_NO_THROW(P.SendByte(ACK));
}

TEST(WaitForFlag, SeesAFlagSetByAFrameParsedDuringTheWait)
{
    MonotonicGuard Clock;
    LinkRig R;
    R.Port.TickMs = 5;
    // The frame comes in on the fourth poll, in the middle of the wait, and ends the wait with the
    // reply flag set.
    R.Port.OnProcess = [](FakePort& P) {
        if (P.Processes == 4)
            P.Deliver(MakeFrame('e', {0, 84, 0x12, 0x34}));
    };
    R.Proto.ClearReply();
    EXPECT_TRUE(R.Proto.WaitForFlag(750, R.Proto.ReplyReceived(), true));
    EXPECT_EQ(R.Proto.ReplyAddress(), 84);
    R.Proto.ClearReply();
    R.Port.OnProcess = nullptr;
    const int64_t Start = MonotonicMs();
    // With no frame the wait runs its full 750 ms and returns false.
    EXPECT_FALSE(R.Proto.WaitForFlag(750, R.Proto.ReplyReceived(), true));
    EXPECT_GE(MonotonicMs() - Start, 750);
}

TEST(ProtocolLog, KeepsAtMost1001Lines)
{
    LinkRig R;
    for (int i = 0; i < 1000; ++i)
        R.Memo.Lines.push_back(std::to_string(i));
    // Adding to 1000 lines makes 1001; from then on each new line drops the oldest, so the count
    // holds at 1001.
    R.Proto.Log("a");
    EXPECT_EQ(R.Memo.Lines.size(), 1001u);
    EXPECT_EQ(R.Memo.Lines.front(), "0");
    R.Proto.Log("b");
    EXPECT_EQ(R.Memo.Lines.size(), 1001u);
    EXPECT_EQ(R.Memo.Lines.front(), "1");
    EXPECT_EQ(R.Memo.Lines.back(), "b");
}

// What a handler swallows goes to the log with the exception's message.
TEST(ProtocolLog, NamesTheExceptionCaught)
{
    LinkRig R;
    try {
        throw std::runtime_error("line gone");
    } catch (...) {
        // LogCaught adds ":  " and the message of a standard exception; an exception of any other
        // type gets a fixed text instead.
        R.Proto.LogCaught("Port not closed");
    }
    try {
        throw 7;
    } catch (...) {
        R.Proto.LogCaught("Output not stopped");
    }
    EXPECT_EQ(R.Memo.Lines, (std::vector<std::string>{"Port not closed:  line gone",
                                                      "Output not stopped:  an exception of no standard type"}));
}

TEST(ProtocolTime, MsToDateTime)
{
    EXPECT_DOUBLE_EQ(TZEBBSerialProtocol::MsToDateTime(750), 750 / MSecsPerDay);
    // 3723004 ms, that is 1 h 2 min 3.004 s, is divided by the milliseconds in a day.
    EXPECT_DOUBLE_EQ(TZEBBSerialProtocol::MsToDateTime(3723004), 3723004 / MSecsPerDay);
}
