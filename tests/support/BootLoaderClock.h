// The program's clock during a firmware load against the simulated boot
// loader: while the boot loader waits for nothing of ours, a timer moves
// the monotonic clock on, so the load's long delays (the 50-second erase)
// pass in well under a second. A record on its way to the boot loader, or
// the wake-up string at 2,400 baud, is never skipped past.
//
//   BootLoaderClock Clock(Sim, [&] { return Status().rfind("Flashing", 0) == 0; });
#pragma once

#include "platform/application/Timer.h"
#include "platform/core/SysUtils.h"
#include "tools/analyzer-sim/AnalyzerSim.h"

#include <functional>
#include <memory>
#include <utility>

class BootLoaderClock {
public:
    // Sending: true once the load says it sends records (what its monitor
    // or dialog shows).
    // The clock serves the loads that start while it lives.
    BootLoaderClock(sim::AnalyzerSim& Sim, std::function<bool()> Sending) : FSending(std::move(Sending))
    {
        FTimer->SetInterval(1);
        const int RecordsBefore = Sim.BootLoader().RecordsReceived();
        FTimer->OnTimer = [this, &Sim, RecordsBefore](TObject*) {
            using P = sim::SimBootLoader::Phase;
            const sim::SimBootLoader& Boot = Sim.BootLoader();
            const P Phase = Boot.CurrentPhase();
            const bool Erasing =
                Phase == P::Erased && Boot.RecordsReceived() == RecordsBefore && !(FSending && FSending());
            const bool WakingUp = Phase == P::Off && Sim.CurrentBaud() == 2400;
            if ((FSkipAlways && !WakingUp) || Phase == P::Woken || Phase == P::Done || Erasing)
                SetMonotonicOffsetMs(MonotonicOffsetMs() + 100);
        };
        FTimer->SetEnabled(true);
    }
    BootLoaderClock(const BootLoaderClock&) = delete;
    BootLoaderClock& operator=(const BootLoaderClock&) = delete;

    // Every wait runs out quickly, the records' too (a silent line).
    void SetSkipAlways(bool Value) { FSkipAlways = Value; }

private:
    std::function<bool()> FSending;
    bool FSkipAlways = false;
    std::unique_ptr<TTimer> FTimer = std::make_unique<TTimer>(nullptr);
};
