// How long a test waits for what it needs. A wait names the time a typical
// machine takes; it gives up only after ten times that, so a machine ten
// times slower (a sanitized build on two busy cores) still passes. A wait
// that holds returns as soon as it holds, so the ceiling costs a passing
// test nothing; only a wait for something that never comes takes it whole.
// A test that checks that nothing happens within a time waits that time
// itself, unscaled.
#pragma once

#include "platform/core/SysUtils.h"

#include <chrono>
#include <thread>

constexpr int kSlowMachineFactor = 10;

// The most a wait named NamedMs takes before it gives up.
constexpr int WaitCeilingMs(int NamedMs)
{
    return NamedMs * kSlowMachineFactor;
}

// Polls Done every millisecond (without running events) until it holds or
// the ceiling of NamedMs passed; true once it held. For what another thread
// (the simulator, a worker) does on its own.
template <typename F>
bool WaitUntil(F Done, int NamedMs = 1000)
{
    const int64_t End = MonotonicMs() + WaitCeilingMs(NamedMs);
    while (!Done()) {
        if (MonotonicMs() > End)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
