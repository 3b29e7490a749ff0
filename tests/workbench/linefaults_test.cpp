// The live stream from the analyzer simulator with every line fault at once:
// checksum errors, junk between frames, frames in small pieces, silences
// and reconnects. The program keeps showing the stream, and its memory
// stays flat.
#include "tests/workbench/MainRig.h"

#include "platform/controls/StdCtrls.h"
#include "tests/support/DialogAnswers.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Bytes of the heap in use now.
size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// The process's resident memory, in bytes.
size_t Resident()
{
    long Pages = 0, Rss = 0;
    if (FILE* F = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(F, "%ld %ld", &Pages, &Rss) != 2)
            Rss = 0;
        std::fclose(F);
    }
    return static_cast<size_t>(Rss) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Seconds of the mixed-fault run: OZ_LINEFAULT_SECONDS, or Default.
int RunSeconds(int Default)
{
    const char* Text = std::getenv("OZ_LINEFAULT_SECONDS");
    return Text && *Text ? std::atoi(Text) : Default;
}

// The lowest and highest heap of the samples taken over a stretch of the
// run. Over a stretch longer than the monitor's 30 s sweep, the highest
// counts alike at any time what the program holds for a moment: a sweep's
// points until the next sweep begins, frames in flight, buffers of the
// line. One sample alone lands anywhere between the lowest and the highest.
struct THeapRange {
    size_t High = 0;
    size_t Low = SIZE_MAX;
    void Add(size_t Heap)
    {
        High = std::max(High, Heap);
        Low = std::min(Low, Heap);
    }
    bool Taken() const { return High > 0; }
};

}  // namespace

// A soak of OZ_LINEFAULT_SECONDS (600 and more; an hour is 3600) seconds,
// run by hand (it prints the heap's lowest and highest of each 30 s, the
// resident memory and the protocol log's length): the main window
// connected to the simulator while the line garbles and splits every frame,
// corrupts checksums in bursts, falls silent now and then and is unplugged
// and connected again three times. Once the protocol log is full (its last
// thousand lines) and a third of the run has passed, the heap stays where
// it is: the highest of each second's sample over the last minute against
// that over the minute after the warm-up.
TEST(LineFaults, MixedFaultsKeepTheHeapFlat)
{
    const int Seconds = RunSeconds(0);
    if (Seconds <= 0)
        GTEST_SKIP() << "a soak: set OZ_LINEFAULT_SECONDS to run it";
    MainRig R;
    DialogAnswers Answers(mrOk);
    ASSERT_TRUE(R.ShowConnected(5));
    constexpr int Reconnects = 3;
    constexpr int64_t WindowMs = 60000;
    R.Sim.SetGarbage(true);
    R.Sim.SetSplitWrites(true);
    const int64_t Start = MonotonicMs();
    const int64_t End = Start + Seconds * 1000LL;
    int64_t NextChecksums = Start;
    int64_t NextSilence = Start + 3000;
    int Reconnected = 0;
    int64_t NextReconnect = Start + (End - Start) / (Reconnects + 1);
    int64_t NextSample = Start;
    int64_t NextPrint = Start + 30000;
    int64_t WarmedAt = 0;   // the log full, a third of the run past
    THeapRange Printed, AfterWarmUp, Last;
    auto* Log = Find<TMemo>(R.Form.get(), "memoFileList");
    while (MonotonicMs() < End) {
        const int64_t Now = MonotonicMs();
        if (Now >= NextChecksums) {
            R.Sim.SetBadChecksums(3);
            NextChecksums = Now + 700;
        }
        if (Now >= NextSilence) {
            R.Sim.SetSilent(true);
            ProcessFor(1500);
            R.Sim.SetSilent(false);
            NextSilence = MonotonicMs() + 4000;
        }
        if (Reconnected < Reconnects && Now >= NextReconnect) {
            R.Sim.HangUp();
            ProcessFor(300);
            ASSERT_TRUE(R.Sim.Start());
            R.Sim.SetGarbage(true);
            R.Sim.SetSplitWrites(true);
            TPortSettings Settings = ZebbSer->GetPortSettings();
            Settings.ComNumber = DeviceToPortNumber(R.Sim.SlavePath());
            R.Form->OpenCommPort(Settings);
            Find<TAction>(R.Form.get(), "actnInitCommunications")->Execute();
            ++Reconnected;
            NextReconnect = Start + (Reconnected + 1) * (End - Start) / (Reconnects + 1);
        }
        if (Now >= NextSample) {
            const size_t Heap = HeapInUse();
            Printed.Add(Heap);
            if (WarmedAt == 0 && Log->Lines()->Count() >= 1000 && Now - Start >= (End - Start) / 3)
                WarmedAt = Now;
            if (WarmedAt != 0 && Now < WarmedAt + WindowMs)
                AfterWarmUp.Add(Heap);
            if (Now >= End - WindowMs)
                Last.Add(Heap);
            NextSample = Now + 1000;
        }
        if (Now >= NextPrint) {
            std::printf("%7.1f s  heap %8.3f to %8.3f MB  rss %8.3f MB  log %4d lines  sample %d\n",
                        (Now - Start) / 1000.0, Printed.Low / 1048576.0, Printed.High / 1048576.0,
                        Resident() / 1048576.0, Log->Lines()->Count(), Probe(*R.Form).SampleTime());
            std::fflush(stdout);
            Printed = THeapRange();
            NextPrint = Now + 30000;
        }
        ProcessFor(50);
    }
    EXPECT_EQ(Reconnected, Reconnects);
    EXPECT_GT(Probe(*R.Form).SampleTime(), 5);
    ASSERT_NE(WarmedAt, 0) << "the protocol log never filled";
    ASSERT_LE(WarmedAt + WindowMs, End - WindowMs)
        << "the run is too short: warmed up at " << (WarmedAt - Start) / 1000 << " s of " << Seconds << " s";
    std::printf("highest heap after the warm-up (%.0f s) %.3f MB, over the last minute %.3f MB\n",
                (WarmedAt - Start) / 1000.0, AfterWarmUp.High / 1048576.0, Last.High / 1048576.0);
    EXPECT_LT(static_cast<long>(Last.High) - static_cast<long>(AfterWarmUp.High), 256 * 1024);
}
