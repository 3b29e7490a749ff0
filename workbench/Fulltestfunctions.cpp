/*
 * Each field remembers what its caption was last made from in FShown, so ShowCurrent writes the
 * label only when that text changes, while SetText writes directly and clears that memory.
 */
#include "workbench/Fulltestfunctions.h"

#include "platform/controls/StdCtrls.h"

TFullTestInfo::~TFullTestInfo()
{
    FValueLabel = nullptr;
    FSelected = false;
}

void TFullTestInfo::SetText(const std::string& Text)
{
    // The caption no longer matches a stat, so the next ShowCurrent must write it again even if
    // the value is unchanged.
    FShown.Forget();
    if (FValueLabel)
        FValueLabel->SetCaption(Text);
}

void TFullTestInfo::ShowCurrent(const TSignalStats& Stats)
{
    const std::optional<std::string> Text = FShown.NewText(Stats, Stats.CurrentIn(-1));
    // With no label bound, the new text is still recorded in FShown but nothing is shown.
    if (Text && FValueLabel)
        FValueLabel->SetCaption(*Text + " " + Stats.DisplayUnitName());
}
