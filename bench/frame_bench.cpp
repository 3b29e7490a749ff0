// What one waveform frame costs the whole program: the main window shown
// (run with QT_QPA_PLATFORM=offscreen), its port open on the analyzer
// simulator's pseudo-terminal and connected by its own handshake, the
// simulator writing a waveform frame into the line every 20 ms from its own
// thread as the analyzer does (a breath record every 5 s), the
// application's event loop running in between as the program's main loop
// runs it: receive, ACK, statistics, plots, labels, idle action updates and
// the repaints (bench/FrameStream.h feeds the stream).
//
// Printed per frame: the process's CPU time (the simulator's own threads
// left out), the main thread's CPU time at the 10th and 50th percentile of
// the frames, the repaints (paint events) and the heap allocations; "ratio"
// sets the CPU time against the goal of 100 us a frame (0.5 % of a core at
// 50 frames a second). A frame not shown by the time the next is due fails
// the run.
#include "bench/AllocationCount.h"
#include "bench/BenchMain.h"
#include "bench/FrameStream.h"
#include "bench/PaintCount.h"
#include "platform/application/Application.h"
#include "platform/serial/SerialPorts.h"
#include "platform/application/Timer.h"
#include "workbench/Main.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double GoalUsPerFrame = 100;

// The main window connected to the simulator, which streams nothing by
// itself: the benchmark sends the frames.
struct Rig {
    std::string Dir;
    TStreamSim Stream;
    std::unique_ptr<TMainForm> Form;
    std::unique_ptr<TPaintCount> Counter;
    bool Ok = false;

    Rig()
    {
        Dir = MakeBenchDir("frame");
        EnsureApplication();
        if (!Stream.Start())
            return;
        TMainFormOptions Options;
        Options.ExeName = Dir + "/ozezudo";
        Options.PortOverride = DeviceToPortNumber(Stream.Sim.SlavePath());
        Form = std::make_unique<TMainForm>(nullptr, Options);
        MainForm = Form.get();
        Form->SetBounds(0, 0, 1000, 700);
        Form->Show();
        // Showing runs the handshake, which ends asking for the stream.
        Ok = RunUntil([this] { return Form->Connected() && StreamAsked(); }, 15000);
        Counter = std::make_unique<TPaintCount>();
    }
    ~Rig()
    {
        Counter.reset();
        Form.reset();
        MainForm = nullptr;
        Stream.Sim.Stop();
        std::error_code Ec;
        std::filesystem::remove_all(Dir, Ec);
    }
    bool StreamAsked()
    {
        auto L = Stream.Sim.Lock();
        const char Mode = Stream.Sim.Device().SerialMode;
        return Mode == '1' || Mode == '3';
    }
    // Runs the event loop as the main loop does until Done() holds or Ms
    // pass.
    template <typename F>
    static bool RunUntil(F Done, int Ms)
    {
        bool TimedOut = false;
        TTimer Stop(nullptr);
        Stop.SetInterval(static_cast<unsigned>(Ms));
        Stop.OnTimer = [&TimedOut](TObject*) { TimedOut = true; };
        Stop.SetEnabled(true);
        while (!Done() && !TimedOut)
            Application->HandleMessage();
        return Done();
    }
};

// One period: the event loop runs until frame N is shown, on time when
// that was before the next frame was due. A frame that never comes ends the
// wait a second late. Kept out of line so that an instruction count (callgrind)
// can charge each period its own cost, apart from the window's start.
[[gnu::noinline]] TFramePeriod RunPeriod(Rig& R, uint16_t N, const TFrameSender& Sender)
{
    const auto GiveUp = Sender.Due(N) + std::chrono::seconds(1);
    while (R.Form->LiveData().SampleTime() < N && TFrameSender::Clock::now() < GiveUp)
        Application->HandleMessage();
    if (R.Form->LiveData().SampleTime() < N)
        return TFramePeriod::Missed;
    return TFrameSender::Clock::now() <= Sender.Due(N + 1) ? TFramePeriod::OnTime : TFramePeriod::Late;
}

// A period measured; the frames before (the first breath) are not (the
// instruction count of scripts/frame-instructions takes the measured
// periods of every thread: TInstructionWindow).
[[gnu::noinline]] TFramePeriod MeasuredPeriod(Rig& R, uint16_t N, const TFrameSender& Sender)
{
    return RunPeriod(R, N, Sender);
}

void BM_FrameWholeProgram(benchmark::State& State)
{
    Rig R;
    if (!R.Ok) {
        State.SkipWithError("the window did not connect to the simulator");
        return;
    }
    // Wakes a loop waiting for a frame that never comes.
    TTimer Watchdog(nullptr);
    Watchdog.SetInterval(1000);
    Watchdog.OnTimer = [](TObject*) {};
    Watchdog.SetEnabled(true);
    TFrameSender Sender(R.Stream);
    uint16_t N = 0;
    auto Period = [&] { return RunPeriod(R, N++, Sender); };
    // The first breath after connecting is left out, as it weighs nothing
    // in an hour of streaming: it settles the layout and the first
    // repaints, and until it has passed the maximum and minimum labels
    // change with nearly every sample.
    for (int i = 0; i < FramesPerBreathRecord; ++i)
        Period();

    long Late = 0;
    long Missed = 0;
    const long PaintsBefore = R.Counter->Paints();
    const long AllocationsBefore = AllocationCount();
    const double CpuBefore = R.Stream.CpuNs();
    std::vector<double> MainUs;   // the main thread's CPU time of each frame
    MainUs.reserve(static_cast<size_t>(State.max_iterations));
    {
        const TInstructionWindow Counted;
        for (auto _ : State) {
            const double Before = ClockCpuNs(CLOCK_THREAD_CPUTIME_ID);
            const TFramePeriod Took = MeasuredPeriod(R, N++, Sender);
            Late += Took == TFramePeriod::Late;
            Missed += Took == TFramePeriod::Missed;
            MainUs.push_back((ClockCpuNs(CLOCK_THREAD_CPUTIME_ID) - Before) / 1e3);
        }
    }
    const double Frames = static_cast<double>(State.iterations());
    const double CpuUs = (R.Stream.CpuNs() - CpuBefore) / 1e3 / Frames;
    State.counters["cpu_us_per_frame"] = CpuUs;
    State.counters["ratio"] = CpuUs / GoalUsPerFrame;
    // The mean above carries whatever the host charges the core meanwhile;
    // the quantiles of the frames tell a slow phase of the machine (every
    // frame slower) from a slower program.
    std::sort(MainUs.begin(), MainUs.end());
    const auto Quantile = [&MainUs](double Q) {
        return MainUs.empty() ? 0.0 : MainUs[static_cast<size_t>(Q * static_cast<double>(MainUs.size() - 1))];
    };
    State.counters["main_us_p10"] = Quantile(0.1);
    State.counters["main_us_p50"] = Quantile(0.5);
    State.counters["paints_per_frame"] = static_cast<double>(R.Counter->Paints() - PaintsBefore) / Frames;
    State.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - AllocationsBefore) / Frames;
    State.counters["late_frames"] = static_cast<double>(Late);
    if (Missed > 0)
        State.SkipWithError("a frame was not shown within a second of its time");
}
// Wall time: each frame waits for its period.
BENCHMARK(BM_FrameWholeProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(MeasuredFrames());

}  // namespace
