// While it lives, the program's clock runs a hundred times fast: the
// time-outs of a line where nothing answers pass at once. Given the far
// end's word that it has handled all it was sent (the simulator's
// HeardAll, say), the clock runs fast only while that holds: whatever the
// far end answers is on the line before the program's wait for it can end,
// however slow the far end is.
#pragma once

#include "platform/application/Timer.h"
#include "platform/core/SysUtils.h"

#include <functional>
#include <utility>

class QuickTimeOuts {
public:
    explicit QuickTimeOuts(std::function<bool()> FarEndDone = nullptr)
    {
        FTimer.SetInterval(1);
        FTimer.OnTimer = [Done = std::move(FarEndDone)](TObject*) {
            if (!Done || Done())
                SetMonotonicOffsetMs(MonotonicOffsetMs() + 100);
        };
        FTimer.SetEnabled(true);
    }
    QuickTimeOuts(const QuickTimeOuts&) = delete;
    QuickTimeOuts& operator=(const QuickTimeOuts&) = delete;

private:
    TTimer FTimer{nullptr};
};
