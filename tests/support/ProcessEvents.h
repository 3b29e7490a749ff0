// Waiting in tests by running the application's event loop.
#pragma once

#include "platform/application/Application.h"
#include "platform/core/SysUtils.h"
#include "tests/support/Waits.h"

#include <chrono>
#include <thread>

// Processes events until Done() holds; true when it held. Ms is the time a
// typical machine takes: the wait gives up only at its slow machine's
// ceiling (Waits.h).
template <typename F>
bool ProcessUntil(F Done, int Ms = 5000)
{
    const int64_t end = MonotonicMs() + WaitCeilingMs(Ms);
    while (!Done()) {
        if (MonotonicMs() > end)
            return false;
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Processes events for Ms, as they come: for a case that shows that
// something does not happen, or lets a window settle.
inline void ProcessFor(int Ms)
{
    const int64_t end = MonotonicMs() + Ms;
    while (MonotonicMs() <= end) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
