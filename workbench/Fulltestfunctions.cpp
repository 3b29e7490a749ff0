#include "workbench/Fulltestfunctions.h"

#include "platform/StdCtrls.h"

TFullTestInfo::~TFullTestInfo()
{
    FValueLabel = nullptr;
    FSelected = false;
}

void TFullTestInfo::SetText(const std::string& Text)
{
    FShown.Forget();
    if (FValueLabel)
        FValueLabel->SetCaption(Text);
}

void TFullTestInfo::ShowCurrent(const TSignalStats& Stats)
{
    const float Value = Stats.CurrentIn(-1);
    if (!FShown.Changed(Stats.FormatKey(Value, false)) || !FValueLabel)
        return;
    FValueLabel->SetCaption(Stats.FormatValue(Value, false) + " " + Stats.DisplayUnitName());
}
