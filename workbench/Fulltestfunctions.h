// One field of the Full Test page: the label that shows a breath parameter's
// value, and whether the parameter is selected for the detail panel and may
// be stacked or trended.
#pragma once

#include "analyzer/Shownvalue.h"
#include "analyzer/Signalstats.h"

#include <string>

class TLabel;

class TFullTestInfo {
public:
    TFullTestInfo() = default;
    ~TFullTestInfo();
    TFullTestInfo(const TFullTestInfo&) = delete;
    TFullTestInfo& operator=(const TFullTestInfo&) = delete;

    void Bind(TLabel* ValueLabel)
    {
        FValueLabel = ValueLabel;
        FShown.Forget();
    }
    // The value label's caption, when one is bound.
    void SetText(const std::string& Text);
    // The caption: the parameter's latest value with its unit. The page
    // refreshes with every sample while most parameters change once a
    // breath, so the text is made again only when what it shows changed.
    void ShowCurrent(const TSignalStats& Stats);

    TLabel* ValueLabel() const { return FValueLabel; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value) { FSelected = Value; }
    bool Stackable() const { return FStackable; }
    void SetStackable(bool Value) { FStackable = Value; }
    bool Trendable() const { return FTrendable; }
    void SetTrendable(bool Value) { FTrendable = Value; }

private:
    TLabel* FValueLabel = nullptr;   // not owned
    TShownValue FShown;   // what the caption was made from
    bool FSelected = false;
    bool FStackable = true;
    bool FTrendable = true;
};
