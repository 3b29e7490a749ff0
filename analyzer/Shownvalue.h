// What a label shows of a signal's statistics, kept as the key its text was
// made from (TSignalStats::FormatKey): the live display refreshes its labels
// with every sample while most values change far less often, and formatting
// again only when the key changed keeps that refresh cheap.
#pragma once

#include "analyzer/Signalstats.h"

#include <optional>

class TShownValue {
public:
    // True when Key differs from the one shown; it is then the one shown.
    bool Changed(const TSignalStats::TFormatKey& Key)
    {
        if (FKey == Key)
            return false;
        FKey = Key;
        return true;
    }
    // The label was written some other way: the next key is a change.
    void Forget() { FKey.reset(); }

private:
    std::optional<TSignalStats::TFormatKey> FKey;
};
