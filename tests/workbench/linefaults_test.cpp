// The live stream from the analyzer simulator with every line fault at once:
// checksum errors, junk between frames, frames in small pieces, silences
// and reconnects. The program keeps showing the stream, and its memory
// stays flat.
#include "tests/workbench/MainRig.h"

#include "platform/controls/StdCtrls.h"
#include "tests/support/DialogAnswers.h"

#include <malloc.h>
#include <unistd.h>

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

}  // namespace

// A soak of OZ_LINEFAULT_SECONDS (for example 1800) seconds, run by hand
// (it prints the heap, the resident memory and the protocol log's length
// every 30 s): the main window connected to the simulator while the line
// garbles and splits every frame, corrupts checksums in bursts, falls
// silent now and then and is unplugged and connected again three times.
// Once the protocol log is full (its last thousand lines), the heap stays
// where it is.
TEST(LineFaults, MixedFaultsKeepTheHeapFlat)
{
    const int Seconds = RunSeconds(0);
    if (Seconds <= 0)
        GTEST_SKIP() << "a soak: set OZ_LINEFAULT_SECONDS to run it";
    MainRig R;
    DialogAnswers Answers(mrOk);
    ASSERT_TRUE(R.ShowConnected(5));
    constexpr int Reconnects = 3;
    R.Sim.SetGarbage(true);
    R.Sim.SetSplitWrites(true);
    const int64_t Start = MonotonicMs();
    const int64_t End = Start + Seconds * 1000LL;
    int64_t NextChecksums = Start;
    int64_t NextSilence = Start + 3000;
    int Reconnected = 0;
    int64_t NextReconnect = Start + (End - Start) / (Reconnects + 1);
    int64_t NextSample = Start;
    size_t AfterWarmUp = 0;   // the heap a third of the way in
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
            std::printf("%7.1f s  heap %8.3f MB  rss %8.3f MB  log %4d lines  sample %d\n", (Now - Start) / 1000.0,
                        HeapInUse() / 1048576.0, Resident() / 1048576.0, Log->Lines()->Count(),
                        Probe(*R.Form).SampleTime());
            std::fflush(stdout);
            NextSample = Now + 30000;
        }
        if (AfterWarmUp == 0 && Now - Start >= (End - Start) / 3)
            AfterWarmUp = HeapInUse();
        ProcessFor(50);
    }
    const size_t Last = HeapInUse();
    std::printf("heap after the first third %.3f MB, at the end %.3f MB\n", AfterWarmUp / 1048576.0,
                Last / 1048576.0);
    EXPECT_EQ(Reconnected, Reconnects);
    EXPECT_GT(Probe(*R.Form).SampleTime(), 5);
    EXPECT_LT(static_cast<long>(Last) - static_cast<long>(AfterWarmUp), 256 * 1024);
}
