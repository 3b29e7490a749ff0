// The protocol log on the Debug page under a line that keeps sending bad
// frames, against the analyzer simulator on a pseudo-terminal.
#include "tests/workbench/MainRig.h"

#include "platform/controls/StdCtrls.h"

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OZ_HEAP_FROM_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OZ_HEAP_FROM_SANITIZER 1
#endif
#ifdef OZ_HEAP_FROM_SANITIZER
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

// What the process holds on the heap now, large (mapped) blocks included.
size_t HeapInUse()
{
#ifdef OZ_HEAP_FROM_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 M = mallinfo2();
    return M.uordblks + M.hblkhd;
#endif
}

}  // namespace

// Every frame with a bad checksum is NAK-ed and is a line of the log
// ("Checksum Rejected: ..."), which keeps its last 1,001 lines. What the
// memo holds behind them stays flat however many lines have come and gone:
// the 18,000 after the first 2,000 add next to nothing. (Each line used to
// stay in the memo's undo history with its text, some 330 bytes a line.)
TEST(ProtocolLog, MemoryStaysFlatWhileBadFramesKeepComing)
{
    MainRig R;
    R.StartSim();
    R.Build();
    ZebbSer->SetBaudIfOpen(38400);
    R.Sim.SendStatus();
    ASSERT_TRUE(ProcessUntil([&] { return R.Sim.AcksReceived() > 0; }));
    TMemo* Log = Find<TMemo>(R.Form.get(), "memoFileList");

    // In bursts the port's input buffer holds.
    const auto Feed = [&](int Frames) {
        for (int Sent = 0; Sent < Frames;) {
            const int Naks = R.Sim.NaksReceived();
            const int Burst = std::min(50, Frames - Sent);
            R.Sim.SetBadChecksums(Burst);
            for (int I = 0; I < Burst; ++I, ++Sent)
                R.Sim.SendFrame('S', {static_cast<uint8_t>('A' + Sent % 26), 'b', 'c', 'd'});
            if (!ProcessUntil([&] { return R.Sim.NaksReceived() >= Naks + Burst; }))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(Feed(2000));
    ASSERT_EQ(Log->Lines()->Count(), 1001);
    EXPECT_EQ(Log->Lines()->Strings(1000).rfind("Checksum Rejected:  83", 0), 0u) << Log->Lines()->Strings(1000);
    const size_t AfterN = HeapInUse();

    ASSERT_TRUE(Feed(18000));
    EXPECT_EQ(Log->Lines()->Count(), 1001);
    const size_t After10N = HeapInUse();
    const double GrowthMB = (static_cast<double>(After10N) - static_cast<double>(AfterN)) / 1e6;
    EXPECT_LT(GrowthMB, 1.5) << "heap " << AfterN / 1e6 << " MB after 2,000 lines, " << After10N / 1e6
                             << " MB after 20,000";
}
