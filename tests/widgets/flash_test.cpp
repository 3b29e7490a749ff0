// The flash list served tick by tick on a test clock, and the heartbeat
// thread that delivers the ticks on the GUI thread.
#include "tests/support/DialogAnswers.h"
#include "widgets/IcFlashT.h"

#include "platform/application/Application.h"
#include "tests/support/ProcessEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

class TRecorder : public TObject, public TIcFlashReceiver {
public:
    std::vector<int32_t> Values;
    std::function<void()> OnFlash;
    void WMFlash(uint32_t, int32_t Value) override
    {
        Values.push_back(Value);
        if (OnFlash)
            OnFlash();
    }
};

// Ticks by hand on a clock of our own; the real heartbeat's ticks wait in
// the event queue, which these tests never run.
class FlashList : public ::testing::Test {
protected:
    int64_t Clock = 1000000;
    void SetUp() override
    {
        SetIcTickSource([this] { return Clock; });
        ClearFlashList();
    }
    void TearDown() override
    {
        ClearFlashList();
        SetIcTickSource(nullptr);
        SetNowOverride(nullptr);
    }
    void Tick(int64_t Ms = 16)
    {
        Clock += Ms;
        ASSERT_NE(IcFlashTimer, nullptr);
        IcFlashTimer->flash(IcFlashTimer);
    }
};

TEST_F(FlashList, PeriodEntryCatchesUpAfterAShortBlockAndRestartsAfterALongOne)
{
    TRecorder r;
    AddControl(&r, 100);
    for (int i = 0; i < 19; ++i)   // about 300 ms of ticks
        Tick();
    EXPECT_EQ(r.Values.size(), 3u);
    for (int32_t v : r.Values)
        EXPECT_LT(v, 16);

    // The GUI thread hangs 300 ms: the missed periods come on the next
    // consecutive ticks with falling lateness.
    r.Values.clear();
    Tick(300);
    for (int i = 0; i < 4; ++i)
        Tick();
    ASSERT_GE(r.Values.size(), 3u);
    EXPECT_GT(r.Values[0], 200);
    for (size_t i = 1; i < r.Values.size(); ++i)
        EXPECT_LT(r.Values[i], r.Values[i - 1]);

    // Two seconds behind: lateness 0 and a new rhythm from this tick.
    r.Values.clear();
    Tick(2000);
    ASSERT_EQ(r.Values.size(), 1u);
    EXPECT_EQ(r.Values[0], 0);
    for (int i = 0; i < 6; ++i)
        Tick();
    EXPECT_EQ(r.Values.size(), 1u);   // 96 ms later: not yet due
    Tick();
    EXPECT_EQ(r.Values.size(), 2u);
}

TEST_F(FlashList, SquareWaveDeliversEachLevelChangeOnce)
{
    TRecorder r;
    AddControl(&r, 2);
    for (int i = 0; i < 40; ++i)
        Tick();
    ASSERT_GE(r.Values.size(), 8u);
    for (size_t i = 1; i < r.Values.size(); ++i)
        EXPECT_NE(r.Values[i], r.Values[i - 1]);
}

TEST_F(FlashList, OneSecondPulse)
{
    const TDateTime start = 46000.0;
    TDateTime now = start;
    SetNowOverride([&] { return now; });
    TRecorder r;
    AddControl(&r, 32);
    NextSecPuls = now;
    Tick();
    EXPECT_EQ(r.Values.size(), 1u);
    now = start + 0.5 * OneSecond;
    Tick();
    EXPECT_EQ(r.Values.size(), 1u);
    now = start + OneSecond;
    Tick();
    EXPECT_EQ(r.Values.size(), 2u);
}

TEST_F(FlashList, RegisteringTwiceKeepsOneEntryAndEmptyReceiversAreIgnored)
{
    TRecorder r;
    AddControl(&r, 100);
    AddControl(&r, 200);
    AddControl(nullptr, 100);
    AddProc(nullptr, 100);
    ASSERT_EQ(dynFlashList().size(), 1u);
    EXPECT_EQ(dynFlashList()[0]->Interval, 200);
    EXPECT_EQ(dynFlashList()[0]->NextTick, Clock + 200);
    DelControl(&r);
    EXPECT_TRUE(dynFlashList().empty());
    DelControl(&r);          // not in the list: nothing
    DelControlNo(5);         // beyond the count: nothing
    // The heartbeat keeps going with an empty list.
    Tick();
    EXPECT_NE(IcFlashTimer, nullptr);
}

int gProcCalls = 0;
void CountingProc(int32_t, int32_t) { ++gProcCalls; }

TEST_F(FlashList, ReceiverThatFailsOrRemovesItselfCostsOthersNothingButOrder)
{
    TRecorder failing, leaving, next;
    failing.OnFlash = [] { throw std::runtime_error("receiver failed"); };
    leaving.OnFlash = [&] { DelControl(&leaving); };
    AddControl(&failing, 16);
    AddControl(&leaving, 16);
    AddControl(&next, 16);
    gProcCalls = 0;
    AddProc(CountingProc, 16);
    Tick();
    EXPECT_EQ(failing.Values.size(), 1u);
    EXPECT_EQ(leaving.Values.size(), 1u);
    // The entry that moved into the freed place waits for the next tick.
    EXPECT_EQ(next.Values.size(), 0u);
    EXPECT_EQ(gProcCalls, 1);
    Tick();
    EXPECT_EQ(next.Values.size(), 1u);
    EXPECT_EQ(failing.Values.size(), 2u);
    DelProc(CountingProc);
    EXPECT_EQ(dynFlashList().size(), 2u);
}

TEST_F(FlashList, ASecondFlashTimerComplainsAndStaysInert)
{
    TRecorder r;
    AddControl(&r, 100);
    ASSERT_EQ(FlashTimerCount, 1);
    DialogAnswers answers(mrOk);
    const std::vector<TDialogRequest>& asked = answers.Asked();
    {
        TIcFlashTimer extra(nullptr);
        EXPECT_EQ(FlashTimerCount, 2);
        EXPECT_FALSE(extra.OnTimer());
        EXPECT_FALSE(extra.Running());
    }
    EXPECT_EQ(FlashTimerCount, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Caption, "Error Message");
    EXPECT_EQ(asked[0].Text, "Only one TIcFlashTimer per Application!\rRemove it...");
}

// ------------------------------------------------------------ the heartbeat

// However loaded the machine: the ticks come, on the GUI thread, never
// sooner than the interval after the last one; once disabled, none reaches
// the handler, not even one already on its way.
TEST(IcFlashThread, TicksOnTheGuiThreadOnlyWhileEnabledAndAssigned)
{
    using Clock = std::chrono::steady_clock;
    EnsureApplication();
    TIcFlash flash(nullptr);
    std::vector<Clock::time_point> ticks;
    bool onGui = true;
    EXPECT_FALSE(flash.Running());   // no handler yet
    flash.SetOnTimer([&](TObject*) {
        ticks.push_back(Clock::now());
        onGui = onGui && IsMainThread();
    });
    EXPECT_TRUE(flash.Running());
    ASSERT_TRUE(ProcessUntil([&] { return ticks.size() >= 4; }, 20000));
    EXPECT_TRUE(onGui);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i] - ticks[i - 1], std::chrono::milliseconds(flash.Interval())) << i;

    flash.SetEnabled(false);
    EXPECT_FALSE(flash.Running());
    const size_t stopped = ticks.size();
    ProcessFor(100);
    EXPECT_EQ(ticks.size(), stopped);
    flash.SetEnabled(true);
    EXPECT_TRUE(ProcessUntil([&] { return ticks.size() > stopped; }, 20000));
}

TEST(IcFlashThread, ATickNeverStartsWhileTheLastOneRuns)
{
    EnsureApplication();
    TIcFlash flash(nullptr);
    int depth = 0;
    int maxDepth = 0;
    int ticks = 0;
    flash.SetOnTimer([&](TObject*) {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        if (ticks < 3)
            ProcessFor(60);   // a tick that processes events itself
        --depth;
    });
    ASSERT_TRUE(ProcessUntil([&] { return ticks >= 3; }, 20000));
    EXPECT_EQ(maxDepth, 1);
}

TEST(IcFlashThread, FreedFromInsideItsOwnTick)
{
    EnsureApplication();
    auto* flash = new TIcFlash(nullptr);
    int ticks = 0;
    flash->SetOnTimer([&](TObject*) {
        ++ticks;
        delete flash;   // joins the thread that is waiting for this tick
        flash = nullptr;
    });
    ASSERT_TRUE(ProcessUntil([&] { return ticks > 0; }, 20000));
    ProcessFor(50);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(flash, nullptr);
}

}  // namespace
