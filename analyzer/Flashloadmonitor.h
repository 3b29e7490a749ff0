// What a firmware load tells while it runs (the flash-load dialog shows it).
#pragma once

#include <cstdint>
#include <string>

class TFlashLoadMonitor {
public:
    virtual ~TFlashLoadMonitor() = default;
    // "Erasing Flash", "Flashing Text File", "Flashing Code File".
    virtual void ShowStatus(const std::string& Status) = 0;
    // Position 0 to Max of the present stage (erasing, then each file).
    virtual void ShowProgress(int Position, int Max) = 0;
    // After every record: NAKs so far, records acknowledged and sent.
    virtual void ShowCounts(int32_t Naks, int32_t Acked, int32_t Sent) = 0;
    // The load failed and stopped; Message says why.
    virtual void LoadFailed(const std::string& Message) = 0;
};
