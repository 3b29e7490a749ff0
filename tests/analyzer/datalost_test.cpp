// Data of the analyzer's stream lost on the way: the waveform sample
// counter jumping ahead is said to the window once for a spell of loss, and
// each jump is handed to the recording with the samples missing.
#include "analyzer/Streamlosswatch.h"
#include "tests/support/CommandRig.h"
#include "tests/support/LinkFakes.h"
#include "tools/analyzer-sim/SimEncode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

int LossesSaid(const FakeMainWindow& W)
{
    return static_cast<int>(std::count(W.Calls.begin(), W.Calls.end(), "AnalyzerDataLost"));
}

// The samples missing of each loss handed to the recording.
std::vector<int> LossesKept(const FakeMainWindow& W)
{
    const std::string Kept = "RecordDataLost ";
    std::vector<int> Out;
    for (const std::string& C : W.Calls)
        if (C.rfind(Kept, 0) == 0)
            Out.push_back(std::stoi(C.substr(Kept.size())));
    return Out;
}

// One step of what the link sees.
struct Step {
    enum TKind { Samples, SerialMode, StatusMode, FullBuffer } Kind;
    int First = 0;   // Samples: the first counter, the next ones in order
    int Count = 1;   // Samples: how many
    char Mode = 0;   // SerialMode, StatusMode
};

Step InOrder(int First, int Count = 1) { return {Step::Samples, First, Count}; }
Step Command(char Mode) { return {Step::SerialMode, 0, 0, Mode}; }
Step Status(char Mode) { return {Step::StatusMode, 0, 0, Mode}; }
Step Full() { return {Step::FullBuffer}; }

}  // namespace

TEST(StreamLoss, ACounterJumpIsSaidOnceASpellAndNoRestartIs)
{
    constexpr int Spell = TStreamLossWatch::SpellEndSamples;
    const struct {
        const char* Name;
        std::vector<Step> Steps;
        int Said;
        std::vector<int> Kept;   // the samples missing at each jump
    } Cases[] = {
        {"in order across the wrap", {InOrder(65530, 10)}, 0, {}},
        {"a jump ahead", {InOrder(100, 3), InOrder(110, 3)}, 1, {7}},
        {"a jump across the wrap", {InOrder(65530, 3), InOrder(4, 3)}, 1, {7}},
        {"jumps close together are one spell",
         {InOrder(100, 3), InOrder(110, 3), InOrder(130, 20), InOrder(200)}, 1, {7, 17, 50}},
        {"a second spell after the stream ran on in order",
         {InOrder(100, 3), InOrder(110, Spell + 1), InOrder(110 + Spell + 5, 3)}, 2, {7, 4}},
        {"the same sample again", {InOrder(100, 3), InOrder(102, 3)}, 0, {}},
        {"the stream starts again at 0", {InOrder(5000, 3), InOrder(0, 3)}, 0, {}},
        {"the counter goes back", {InOrder(5000, 3), InOrder(4000, 3)}, 0, {}},
        {"another serial mode commanded", {InOrder(100, 3), Command('2'), Command('3'), InOrder(900, 3)}, 0, {}},
        {"another serial mode reported", {InOrder(100, 3), Status('3'), Status('2'), InOrder(900, 3)}, 0, {}},
        {"the same serial mode reported", {InOrder(100, 3), Status('3'), Status('3'), InOrder(900, 3)}, 1, {797}},
        // A full port buffer is taken like any other (junk here): only the
        // counter's jump tells of a loss.
        {"a full port buffer, then a jump", {InOrder(100, 3), Full(), InOrder(900, 3)}, 1, {797}},
        {"a full port buffer within a spell", {InOrder(100, 3), InOrder(110, 3), Full(), InOrder(900, 3)}, 1,
         {7, 787}},
        {"a full port buffer alone", {InOrder(100, 3), Full(), InOrder(103, 3)}, 0, {}},
    };
    for (const auto& C : Cases) {
        LinkRig R;
        R.Port.OnBlock = [](FakePort& P, const Bytes&) { P.Deliver({ACK}); };
        for (const Step& S : C.Steps) {
            switch (S.Kind) {
            case Step::Samples:
                for (int i = 0; i < S.Count; ++i)
                    R.Receive(WaveFrame(static_cast<uint16_t>(S.First + i)));
                break;
            case Step::SerialMode:
                ASSERT_TRUE(R.Proto.SendSerialMode(S.Mode)) << C.Name;
                break;
            case Step::StatusMode:
                R.Receive(MakeFrame('r', sim::StatusPayload(sim::SimStatus{}, S.Mode)));
                break;
            case Step::FullBuffer:
                R.Port.Deliver(Bytes(2040, 'x'));
                R.Proto.CommPortTriggerAvail(2040);
                break;
            }
        }
        EXPECT_EQ(LossesSaid(R.Window), C.Said) << C.Name;
        EXPECT_EQ(LossesKept(R.Window), C.Kept) << C.Name;
    }
}

// The analyzer's counter skips on the line while it streams: the window
// hears of it once for the two jumps close together, and again for one
// after the stream ran on in order.
TEST(StreamLoss, SamplesMissingFromTheSimulatorsStreamAreSaid)
{
    CommandRig R;
    {
        auto L = R.Sim.Lock();
        R.Sim.Device().WaveformPeriodMs = 2;
    }
    R.Start();
    ASSERT_TRUE(R.Proto->SendSerialMode('1'));
    const auto SamplesGrowBy = [&](size_t More) {
        const size_t Target = R.Window.Samples.size() + More;
        const int64_t End = MonotonicMs() + WaitCeilingMs(2000);
        while (R.Window.Samples.size() < Target && MonotonicMs() < End) {
            Application->ProcessMessages();
            R.Port.ProcessCommunications();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return R.Window.Samples.size() >= Target;
    };
    const auto Skip = [&] {
        auto L = R.Sim.Lock();
        R.Sim.Device().SampleCounter = static_cast<uint16_t>(R.Sim.Device().SampleCounter + 40);
    };
    ASSERT_TRUE(SamplesGrowBy(20));
    EXPECT_EQ(LossesSaid(R.Window), 0);
    Skip();
    ASSERT_TRUE(SamplesGrowBy(10));
    Skip();
    ASSERT_TRUE(SamplesGrowBy(10));
    EXPECT_EQ(LossesSaid(R.Window), 1);
    ASSERT_TRUE(SamplesGrowBy(TStreamLossWatch::SpellEndSamples + 10));
    Skip();
    ASSERT_TRUE(SamplesGrowBy(10));
    EXPECT_EQ(LossesSaid(R.Window), 2);

    int Jumps = 0;
    const std::vector<int> Counters = R.Window.Counters();
    for (size_t i = 1; i < Counters.size(); ++i)
        Jumps += Counters[i] != (Counters[i - 1] + 1) % 65536;
    EXPECT_EQ(Jumps, 3);
}
