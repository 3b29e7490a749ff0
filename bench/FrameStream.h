// The analyzer's waveform stream as the frame benchmarks feed it to a
// program: the simulator on a pseudo-terminal, streaming nothing by itself,
// and a thread of the benchmark's that writes waveform frame k into the
// line when it is due, k periods after the start, as the analyzer sends on
// its own clock (a breath record every 5 s). The program under measure
// wakes for the frames alone; framing and writing them is no work of its,
// and the threads doing it are listed so that their CPU time can be left
// out. The repaints are counted by bench/PaintCount.h.
#pragma once

#include "tools/analyzer-sim/AnalyzerSim.h"
#include "tools/analyzer-sim/SimDevice.h"
#include "tools/analyzer-sim/SimEncode.h"

#include <dirent.h>
#include <valgrind/callgrind.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <thread>

constexpr int FramePeriodMs = 20;          // 50 frames a second
constexpr int FramesPerBreathRecord = 250;  // one every 5 s

// How a program took one frame of the stream. Late is the machine's as much
// as the program's (on a loaded machine the sending thread wakes late too)
// and is only counted; a frame not taken a second after it was due means
// the program cannot keep up, and the benchmark says it could not measure.
enum class TFramePeriod { OnTime, Late, Missed };

// The frames a benchmark measures: two whole breaths (10 s), so that the
// breath record every 250 frames is in them as often as in an hour of
// streaming; OZ_FRAME_SECONDS asks for another whole number of seconds
// (scripts/frame-instructions counts a minute, which takes in the monitor
// plots' sweep wrapping every 30 s as well).
inline int MeasuredFrames()
{
    const char* Seconds = std::getenv("OZ_FRAME_SECONDS");
    const int S = Seconds ? std::atoi(Seconds) : 0;
    return (S > 0 ? S : 10) * 1000 / FramePeriodMs;
}

// The frames measured, as an instruction count sees them: under callgrind
// (scripts/frame-instructions) the costs of every thread are zeroed where
// the measured frames start and dumped where they end, so the count takes
// in all the program's threads (the port's reading thread among them); the
// script leaves the simulator's threads out. Nothing otherwise.
class TInstructionWindow {
public:
    TInstructionWindow() { CALLGRIND_ZERO_STATS; }
    ~TInstructionWindow() { CALLGRIND_DUMP_STATS_AT("measured frames"); }
    TInstructionWindow(const TInstructionWindow&) = delete;
    TInstructionWindow& operator=(const TInstructionWindow&) = delete;
};

// The ids of this process's threads.
inline std::set<int> ThreadIds()
{
    std::set<int> Ids;
    if (DIR* D = ::opendir("/proc/self/task")) {
        while (dirent* E = ::readdir(D))
            if (E->d_name[0] != '.')
                Ids.insert(std::stoi(E->d_name));
        ::closedir(D);
    }
    return Ids;
}

// CPU time of one thread of this process, in nanoseconds.
inline double ThreadCpuNs(int Tid)
{
    std::ifstream In("/proc/self/task/" + std::to_string(Tid) + "/schedstat");
    double Ns = 0;
    In >> Ns;
    return Ns;
}

// CPU time of the process or of the calling thread, in nanoseconds.
inline double ClockCpuNs(clockid_t Clock)
{
    timespec T{};
    clock_gettime(Clock, &T);
    return static_cast<double>(T.tv_sec) * 1e9 + static_cast<double>(T.tv_nsec);
}

// The simulator started with its own streams off; SimThreads lists the
// threads that are not the program's.
class TStreamSim {
public:
    sim::AnalyzerSim Sim;
    std::set<int> SimThreads;

    // False when no pseudo-terminal could be had.
    bool Start()
    {
        {
            auto L = Sim.Lock();
            sim::SimDevice& D = Sim.Device();
            D.WaveformPeriodMs = 0;
            D.ParameterPeriodMs = 0;
            D.StatusPeriodMs = 0;
        }
        const std::set<int> Before = ThreadIds();
        if (!Sim.Start())
            return false;
        for (int Tid : ThreadIds())
            if (!Before.count(Tid))
                SimThreads.insert(Tid);
        return true;
    }
    // The process's CPU time without the simulator's threads.
    double CpuNs() const
    {
        double Ns = ClockCpuNs(CLOCK_PROCESS_CPUTIME_ID);
        for (int Tid : SimThreads)
            Ns -= ThreadCpuNs(Tid);
        return Ns;
    }
    void SendWaveform(uint16_t N)
    {
        Sim.SendFrame('?', sim::WaveformPayload(sim::SyntheticSample(N), N, true));
        if (N % FramesPerBreathRecord == 0)
            Sim.SendFrame('P', sim::ParametersPayload(sim::SimParameters(), true, false));
    }
};

// The analyzer's side of the line while it lives: frame k goes out k
// periods after the start.
class TFrameSender {
public:
    using Clock = std::chrono::steady_clock;

    explicit TFrameSender(TStreamSim& S) : FStart(Clock::now() + std::chrono::milliseconds(FramePeriodMs))
    {
        std::atomic<int> Tid{0};
        FThread = std::thread([this, &S, &Tid] {
            Tid = static_cast<int>(::gettid());
            for (uint16_t N = 0; !FStop; ++N) {
                std::this_thread::sleep_until(Due(N));
                if (!FStop)
                    S.SendWaveform(N);
            }
        });
        while (Tid == 0)
            std::this_thread::yield();
        S.SimThreads.insert(Tid);
    }
    ~TFrameSender()
    {
        FStop = true;
        FThread.join();
    }
    TFrameSender(const TFrameSender&) = delete;
    TFrameSender& operator=(const TFrameSender&) = delete;

    Clock::time_point Due(uint16_t N) const { return FStart + N * std::chrono::milliseconds(FramePeriodMs); }

private:
    const Clock::time_point FStart;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
