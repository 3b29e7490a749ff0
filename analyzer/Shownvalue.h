// What a label shows of a signal's statistics, kept as the key its text was
// made from (TSignalStats::FormatKey): the live display refreshes its labels
// with every sample while most values change far less often, and formatting
// again only when the key changed keeps that refresh cheap.
#pragma once

#include "analyzer/Signalstats.h"

#include <optional>
#include <string>

class TShownValue {
public:
    // Stats' text of Value, when it differs from the one shown; it is then
    // the one shown.
    std::optional<std::string> NewText(const TSignalStats& Stats, float Value)
    {
        const TSignalStats::TFormatKey Key = Stats.FormatKey(Value, false);
        if (FKey == Key)
            return std::nullopt;
        FKey = Key;
        return Stats.FormatValue(Value, false);
    }
    // The label was written some other way: the next key is a change.
    void Forget() { FKey.reset(); }

private:
    std::optional<TSignalStats::TFormatKey> FKey;
};
