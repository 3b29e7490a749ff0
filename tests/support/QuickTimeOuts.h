// While it lives, the program's clock runs a hundred times fast: the
// time-outs of a line where nothing answers pass at once.
#pragma once

#include "platform/application/Timer.h"
#include "platform/core/SysUtils.h"

class QuickTimeOuts {
public:
    QuickTimeOuts()
    {
        FTimer.SetInterval(1);
        FTimer.OnTimer = [](TObject*) { SetMonotonicOffsetMs(MonotonicOffsetMs() + 100); };
        FTimer.SetEnabled(true);
    }
    QuickTimeOuts(const QuickTimeOuts&) = delete;
    QuickTimeOuts& operator=(const QuickTimeOuts&) = delete;

private:
    TTimer FTimer{nullptr};
};
