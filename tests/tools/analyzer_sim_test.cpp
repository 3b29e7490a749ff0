// The simulator itself: framing, checksums and its answers on the line.
#include "tests/support/SimLine.h"
#include "tests/support/Waits.h"
#include "tools/analyzer-sim/AnalyzerSim.h"
#include "tools/analyzer-sim/SimEncode.h"

#include <gtest/gtest.h>

using namespace sim;
using namespace simtest;

TEST(SimFrame, BuildsLengthChecksumAndCR)
{
    // The length byte counts the whole frame, so an empty payload gives 5; the checksum is the low
    // byte of the sum of start, type, length and payload bytes.
    Bytes F = BuildFrame('J', {});
    EXPECT_EQ(F, (Bytes{':', 'J', 5, static_cast<uint8_t>(':' + 'J' + 5), kCR}));
    F = BuildFrame('M', {'1'});
    EXPECT_EQ(F.size(), 6u);
    EXPECT_EQ(F[2], 6);
    EXPECT_EQ(F[4], static_cast<uint8_t>(':' + 'M' + 6 + '1'));
}

TEST(SimFrame, ReaderSeparatesControlBytesFramesAndJunk)
{
    using E = FrameReader::Event;
    Bytes Good = BuildFrame('Q', {1, 2, 3});
    Bytes BadSum = Good;
    // In this eight-byte frame (start, type, length, three payload bytes, checksum, CR), index 6
    // is the checksum.
    BadSum[6] ^= 0xFF;
    struct Case {
        const char* Name;
        Bytes Input;
        std::vector<E> Events;
    } Cases[] = {
        {"ack then frame", Cat({{kAck}, Good}), {E::Ack, E::Frame}},
        {"nak", {kNak}, {E::Nak}},
        {"junk before a frame", Cat({{'x', 0}, Good}), {E::Garbage, E::Garbage, E::Frame}},
        // The bad frame's bytes are looked at again: they hold no start byte.
        {"bad checksum then good", Cat({BadSum, Good}),
         {E::BadChecksum, E::Garbage, E::Garbage, E::Garbage, E::Garbage, E::Garbage, E::Garbage, E::Garbage,
          E::Frame}},
        {"length below 5", Cat({{':', 'Q', 4}, Good}), {E::BadLength, E::Garbage, E::Garbage, E::Frame}},
        {"length above 100", Cat({{':', 'Q', 101}, Good}), {E::BadLength, E::Garbage, E::Garbage, E::Frame}},
        {"incomplete frame waits", Bytes(Good.begin(), Good.end() - 1), {}},
    };
    // After a bad length the reader looks again from the byte after the start, so ':' 'Q' 4 yields
    // BadLength and then 'Q' and 4 as garbage.
    for (const Case& C : Cases) {
        FrameReader R;
        std::vector<E> Got;
        R.Feed(C.Input.data(), C.Input.size(), [&](E Ev, const Frame& F) {
            Got.push_back(Ev);
            if (Ev == E::Frame) {
                EXPECT_EQ(F.Type, 'Q') << C.Name;
                EXPECT_EQ(F.Payload, (Bytes{1, 2, 3})) << C.Name;
            }
        });
        EXPECT_EQ(Got, C.Events) << C.Name;
    }
}

TEST(SimFrame, ReaderJoinsAFrameFedOneByteAtATime)
{
    Bytes Good = BuildFrame('P', Bytes(43, 7));
    FrameReader R;
    int Frames = 0;
    // Each byte is fed alone; the 48-byte frame (43 payload bytes plus five) must be reported
    // once, on the last byte only.
    for (size_t i = 0; i < Good.size(); ++i) {
        R.Feed(&Good[i], 1, [&](FrameReader::Event E, const Frame& F) {
            EXPECT_EQ(E, FrameReader::Event::Frame);
            EXPECT_EQ(F.Payload.size(), 43u);
            ++Frames;
        });
        EXPECT_EQ(Frames, i + 1 == Good.size() ? 1 : 0);
    }
    // Pending is zero once the completed frame has been handed out, so no bytes of it stay
    // buffered.
    EXPECT_EQ(R.Pending(), 0u);
}

TEST(SimEncode, SignAndMagnitudeWithTheNoValueMarker)
{
    struct Case {
        double Value, Divisor;
        uint32_t Magnitude;
        bool Negative;
    } Cases16[] = {
        {-5.0, 100, 500, true}, {-0.5, 1000, 500, true}, {1.25, 10, 13, false},
        {kAbsent, 100, 0x7FFF, false}, {1e9, 10, 0x7FFE, false}, {0, 10, 0, false},
    };
    // Each value times its divisor is rounded: 1.25 × 10 = 12.5 gives 13. A value too large stops
    // at 0x7FFE, one below the 0x7FFF that marks an absent value.
    for (const Case& C : Cases16) {
        Magnitude M = Encode16(C.Value, C.Divisor);
        EXPECT_EQ(M.Value, C.Magnitude) << C.Value;
        EXPECT_EQ(M.Negative, C.Negative) << C.Value;
    }
    // The 32-bit form marks absence with 0x80000000 instead; 1234.5 × 10 = 12345.
    EXPECT_EQ(Encode32(kAbsent, 10).Value, 0x80000000u);
    EXPECT_EQ(Encode32(1234.5, 10).Value, 12345u);
}

TEST(SimEncode, WaveformAndParameterFramesHaveTheirLengths)
{
    SimSample S;
    S.Flow = -5;
    S.Breath = true;
    Bytes Short = WaveformPayload(S, 0x1234, false);
    Bytes Long = WaveformPayload(S, 0x1234, true);
    // The short payload is 20 bytes and the long one 25; the length byte adds the five framing
    // bytes.
    EXPECT_EQ(BuildFrame('?', Short)[2], 25);
    EXPECT_EQ(BuildFrame('?', Long)[2], 30);
    EXPECT_EQ(Short[0] & 0x40, 0x40);  // flow sign
    EXPECT_EQ(Short[1], 0x40);         // breath marker
    // Flow −5 at two decimals is magnitude 500 = 0x01F4, in bytes 2 and 3.
    EXPECT_EQ(Short[2], 0x01);
    EXPECT_EQ(Short[3], 0xF4);
    EXPECT_EQ(Short[18], 0x12);  // counter at frame offset 21
    EXPECT_EQ(Short[19], 0x34);
    EXPECT_EQ(BuildFrame('P', ParametersPayload({}, false, false))[2], 48);
    // The first flag adds four payload bytes: 43 become 47.
    EXPECT_EQ(BuildFrame('P', ParametersPayload({}, true, false))[2], 52);
    EXPECT_EQ(BuildFrame('r', StatusPayload({}, '3'))[2], 32);
}

class SimLine : public ::testing::Test {
protected:
    // A simulator that fails to start stops each test before its body runs.
    void SetUp() override { ASSERT_TRUE(Sim.Start()); }
    AnalyzerSim Sim;
};

TEST_F(SimLine, AnswersTheConnectOnlyAtItsRate)
{
    {
        // A line at 2400 baud instead of the simulator's 38400.
        Line Slow(Sim.SlavePath(), B2400);
        Slow.Write(BuildFrame('G', {}));
        // Heard: an answer would be on the line by now.
        ASSERT_TRUE(WaitUntil([&] { return Sim.HeardAll(); }));
        EXPECT_TRUE(Slow.ReadWithin(1, 150).empty());
        Sim.SetNakOtherRates(true);   // a line that garbles what it hears
        Slow.Write(BuildFrame('G', {}));
        EXPECT_EQ(Slow.Read(1), Bytes{kNak});
        Sim.SetNakOtherRates(false);
    }
    // Frames heard at another rate are not recorded.
    EXPECT_TRUE(Sim.Received().empty());
    Line L(Sim.SlavePath());
    EXPECT_EQ(Sim.CurrentBaud(), 38400);
    L.Write(BuildFrame('G', {}));
    Bytes Got = L.Read(9);
    // Nine bytes: the ACK plus a five-byte frame with three zero bytes; a handheld answers with
    // four.
    EXPECT_EQ(Got, Cat({{kAck}, BuildFrame('g', Bytes(3, 0))}));

    {
        // The lock is held while the device is changed, because the simulator's own thread reads
        // it.
        auto Lk = Sim.Lock();
        Sim.Device().Kind = DeviceKind::Handheld;
    }
    L.Write(BuildFrame('G', {}));
    EXPECT_EQ(L.Read(10), Cat({{kAck}, BuildFrame('g', Bytes(4, 0))}));
}

TEST_F(SimLine, AnswersVersionQueriesAndRejectsBadFrames)
{
    Line L(Sim.SlavePath());
    L.Write(BuildFrame('J', {}));
    // Fourteen bytes: the ACK plus a 13-byte 'j' frame carrying eight text bytes.
    EXPECT_EQ(L.Read(14), Cat({{kAck}, BuildFrame('j', Bytes{'0', '1', '.', '0', '8', '.', '0', '9'})}));
    L.Write(BuildFrame('V', {'P'}));
    EXPECT_EQ(L.Read(9), Cat({{kAck}, BuildFrame('V', {1, 8, 9})}));

    Bytes Bad = BuildFrame('J', {});
    // Index 3 is the checksum of an empty-payload frame.
    Bad[3] ^= 1;
    L.Write(Bad);
    EXPECT_EQ(L.Read(1), Bytes{kNak});
    L.Write({':', 'J', 2});  // impossible length
    EXPECT_EQ(L.Read(1), Bytes{kNak});
    // Neither bad frame is recorded, so 'Z' is the third entry after 'J' and 'V'.
    EXPECT_EQ(Sim.BadFramesReceived(), 2);
    // An unknown command is still acknowledged and recorded.
    L.Write(BuildFrame('Z', {'F'}));
    EXPECT_EQ(L.Read(1), Bytes{kAck});
    auto R = Sim.Received();
    ASSERT_EQ(R.size(), 3u);
    EXPECT_EQ(R[2].Type, 'Z');
    EXPECT_EQ(R[2].Payload, Bytes{'F'});
}

TEST_F(SimLine, ReadsAndWritesRegistersAndMemory)
{
    Line L(Sim.SlavePath());
    L.Write(BuildFrame('E', {0, 84}));
    // Register 84 reads back its two bytes after its two address bytes.
    EXPECT_EQ(L.Read(10), Cat({{kAck}, BuildFrame('e', {0, 84, 0x00, 0x01})}));
    L.Write(BuildFrame('W', {0, 49, 0x42, 0x41}));
    EXPECT_EQ(L.Read(1), Bytes{kAck});
    L.Write(BuildFrame('E', {0, 49}));
    EXPECT_EQ(L.Read(10), Cat({{kAck}, BuildFrame('e', {0, 49, 0x42, 0x41})}));
    // 9,550 = 0x00254E; two bytes past the text read as zero.
    L.Write(BuildFrame('r', {0x00, 0x25, 0x4E, 11, 'P'}));
    EXPECT_EQ(L.Read(21), Cat({{kAck}, BuildFrame('r', {0x00, 0x25, 0x4E, 11, 'H', 'H', '0', '0', '1', '2', '3', '4',
                                                         '5', 0, 0})}));
}

TEST_F(SimLine, StreamsTheScriptWhileTheSerialModeAsksForIt)
{
    {
        auto Lk = Sim.Lock();
        SimSample A, B;
        A.Flow = 1;
        B.Flow = 2;
        Sim.Device().Waveform = {A, B};
        Sim.Device().WaveformLoop = false;
        Sim.Device().WaveformPeriodMs = 2;
    }
    Line L(Sim.SlavePath());
    // Nothing within 100 ms, nor by the time it has answered two commands
    // after them: it sends what is due before it reads the next command.
    const auto NothingComes = [&L] {
        EXPECT_TRUE(L.ReadWithin(1, 100).empty());
        for (int i = 0; i < 2; ++i) {
            L.Write(BuildFrame('A', {}));
            EXPECT_EQ(L.Read(1), Bytes{kAck});
        }
    };
    NothingComes();  // mode '0'
    L.Write(BuildFrame('M', {'1'}));
    // One ACK for 'M' plus two 30-byte waveform frames, one per scripted sample.
    Bytes Got = L.Read(1 + 2 * 30);
    int Acks = 0;
    auto Frames = FramesIn(Got, &Acks);
    EXPECT_EQ(Acks, 1);
    ASSERT_EQ(Frames.size(), 2u);
    // Byte 3 is the low byte of the flow magnitude at two decimals: 1 gives 100.
    EXPECT_EQ(Frames[0].Payload[3], 100);  // 1.00 L/min
    EXPECT_EQ(Frames[1].Payload[3], 200);
    // Byte 19 is the low byte of the sample counter, one higher in each frame.
    EXPECT_EQ(Frames[1].Payload[19], Frames[0].Payload[19] + 1);  // counter
    NothingComes();  // the script is done
    L.Write(BuildFrame('A', {}));  // our ACKs are counted
    Sim.SendRaw({kAck});
    L.Write({kAck, kAck, kNak});
    // Only the bytes the test wrote are expected in these counts: two ACKs and one NAK, though the
    // simulator's own ACK was on the line too.
    EXPECT_TRUE(WaitUntil([&] { return Sim.AcksReceived() == 2 && Sim.NaksReceived() == 1; }, 1000));
}

TEST_F(SimLine, MisbehavesWhenToldTo)
{
    Line L(Sim.SlavePath());
    // The next answer goes out with a bad checksum, so FramesIn finds no good frame and counts one
    // bad one.
    Sim.SetBadChecksums(1);
    L.Write(BuildFrame('J', {}));
    int Bad = 0;
    Bytes Got = L.Read(14);
    EXPECT_TRUE(FramesIn(Got, nullptr, &Bad).empty());
    EXPECT_EQ(Bad, 1);

    // The next two frames heard are answered with a NAK instead of being handled.
    Sim.SetNakFrames(2);
    for (int i = 0; i < 2; ++i) {
        L.Write(BuildFrame('J', {}));
        EXPECT_EQ(L.Read(1), Bytes{kNak});
    }
    Sim.SetGarbage(true);
    Sim.SetSplitWrites(true);
    L.Write(BuildFrame('J', {}));
    Got = L.Read(20);
    // Garbage adds bytes beyond the 14 of ACK and answer, yet exactly one whole frame is still
    // found in them.
    EXPECT_GT(Got.size(), 14u);
    EXPECT_EQ(FramesIn(Got).size(), 1u);
    Sim.SetGarbage(false);
    Sim.SetSplitWrites(false);

    Sim.SetSilent(true);
    L.Write(BuildFrame('J', {}));
    ASSERT_TRUE(WaitUntil([&] { return Sim.HeardAll(); }));
    EXPECT_TRUE(L.ReadWithin(1, 150).empty());
    EXPECT_EQ(Sim.Received().back().Type, 'J');  // heard, not answered
    Sim.SetSilent(false);

    Sim.HangUp();
    // The hang-up shows only once a read meets it, so each poll reads briefly first.
    EXPECT_TRUE(WaitUntil([&] {
        L.ReadWithin(1, 5);
        return L.HungUp();
    }));
}

TEST_F(SimLine, SendsTheHandheldDirectoryAndFileBlockByBlock)
{
    {
        auto Lk = Sim.Lock();
        SimFile F;
        F.Name = "Test A";
        F.Data.resize(60);
        for (size_t i = 0; i < 60; ++i)
            F.Data[i] = static_cast<uint8_t>(i);
        Sim.Device().Files = {F, F};
    }
    Line L(Sim.SlavePath());
    L.Write(BuildFrame('I', {'L'}));
    // The ACK plus one 41-byte directory entry: byte 1 is 1, byte 2 the entry's index, byte 3 the
    // count of entries, the name from byte 5.
    Bytes Got = L.Read(1 + 41);
    auto Frames = FramesIn(Got);
    ASSERT_EQ(Frames.size(), 1u);  // the next entry waits for our ACK
    EXPECT_EQ(Frames[0].Payload[0], 'l');
    EXPECT_EQ(Frames[0].Payload[1], 1);
    EXPECT_EQ(Frames[0].Payload[3], 2);
    EXPECT_EQ(std::string(Frames[0].Payload.begin() + 5, Frames[0].Payload.begin() + 11), "Test A");
    L.Write({kAck});
    Frames = FramesIn(L.Read(41));
    ASSERT_EQ(Frames.size(), 1u);
    EXPECT_EQ(Frames[0].Payload[2], 1);
    L.Write({kAck});

    L.Write(BuildFrame('I', {'D', 1}));
    Bytes All;
    for (int b = 1; b <= 3; ++b) {
        // The first read also takes the ACK for the request; each block frame is 36 bytes, with 25
        // data bytes after a six-byte header.
        Got = L.Read(b == 1 ? 37 : 36);
        Frames = FramesIn(Got);
        ASSERT_EQ(Frames.size(), 1u) << b;
        const Bytes& P = Frames[0].Payload;
        EXPECT_EQ(P[0], 'd');
        EXPECT_EQ(P[1], 1);
        EXPECT_EQ(P[3], b);
        // Byte 3 is the block's number and byte 5 the count of blocks: 60 bytes fill three 25-byte
        // blocks.
        EXPECT_EQ(P[5], 3);
        All.insert(All.end(), P.begin() + 6, P.end());
        L.Write({kAck});
    }
    // Three blocks give 75 bytes; the 15 past the file's 60 are padding.
    ASSERT_EQ(All.size(), 75u);
    EXPECT_EQ(All[59], 59);
    EXPECT_EQ(All[60], 0);  // the last block is padded
}
