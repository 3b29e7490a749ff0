#include "workbench/Fulltestfunctions.h"

#include "platform/StdCtrls.h"

TFullTestInfo::~TFullTestInfo()
{
    FValueLabel = nullptr;
    FSelected = false;
}

void TFullTestInfo::SetText(const std::string& Text)
{
    FShown.reset();
    if (FValueLabel)
        FValueLabel->SetCaption(Text);
}

void TFullTestInfo::ShowCurrent(const TSignalStats& Stats)
{
    const TShown Now{Stats.Current(), Stats.ResetPending(), Stats.BaseUnit(), Stats.DisplayUnit(), Stats.Decimals(),
                     Stats.IsRatio()};
    if (FShown == Now)
        return;
    SetText(Stats.FormatCurrent(false) + " " + Stats.DisplayUnitName());
    FShown = Now;
}
