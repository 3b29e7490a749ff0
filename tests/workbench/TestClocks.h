// Driving the program's clocks in the tests of the timed tests (leak and
// trend).
#pragma once

#include "platform/core/SysUtils.h"

#include <cstdint>

// Moves the monotonic clock forward by hand and puts it back afterwards.
// A held clock moves only by hand, so a busy machine cannot add time between
// two samples; tests that wait on the event loop keep it running.
class MonotonicClock {
public:
    enum TMode { Running, Held };
    explicit MonotonicClock(TMode Mode = Running) : FOld(MonotonicOffsetMs())
    {
        if (Mode == Held)
            SetMonotonicHeld(true);
    }
    ~MonotonicClock()
    {
        SetMonotonicHeld(false);
        SetMonotonicOffsetMs(FOld);
    }
    MonotonicClock(const MonotonicClock&) = delete;
    MonotonicClock& operator=(const MonotonicClock&) = delete;
    void Advance(int64_t Ms) { SetMonotonicOffsetMs(MonotonicOffsetMs() + Ms); }

private:
    int64_t FOld;
};

// The wall clock, held at a fixed time the test moves.
class WallClock {
public:
    explicit WallClock(TDateTime T) : FNow(T)
    {
        SetNowOverride([this] { return FNow; });
    }
    ~WallClock() { SetNowOverride({}); }
    WallClock(const WallClock&) = delete;
    WallClock& operator=(const WallClock&) = delete;
    void Set(TDateTime T) { FNow = T; }
    TDateTime Get() const { return FNow; }

private:
    TDateTime FNow;
};

