/*
 * Implements a two-state windowless control whose checked state mirrors bit FStatusBit of a 32-bit
 * status word. SetChecked and SetStatusInt call each other, and their equality checks end the
 * exchange. Controls with the same nonzero GroupIndex under one owner share the word: SetStatusInt
 * passes it to every member, and the namespace flag stops members from passing it on again. A
 * checked control with flashing on is kept in the flash list, and its WMFlash passes each phase to
 * Flash.
 */
#include "widgets/_IcClassBin.h"

#include "platform/core/ScopeGuard.h"
#include "widgets/_IcClass.h"

#include <bit>

namespace {

// Set while a word travels through a group, so that the members it reaches
// do not send it on again.
bool GroupUpdate = false;

uint32_t BitOf(int32_t Index)
{
    return 1u << static_cast<unsigned>(Index);
}

}  // namespace

TIcBinGControl::TIcBinGControl(TComponent* AOwner)
    : TGraphicControl(IcWindowedOwner(AOwner)), FIcInfo(LoadIcInfo())
{
    if (auto* Parent = dynamic_cast<TWinControl*>(AOwner))
        SetParent(Parent);
}

TIcBinGControl::~TIcBinGControl()
{
    DelControl(this);
}

void TIcBinGControl::UpdateFlashing()
{
    if (FChecked && FFlashing)
        StartFlashing();
    else
        DelControl(this);
}

void TIcBinGControl::StartFlashing()
{
    // Bit 2..6 of the 16 ms tick counter: 64 to 1024 ms per phase.
    AddControl(this, 2 + static_cast<int>(FFrequency));
}

void TIcBinGControl::SetChecked(bool Value)
{
    if (Value == FChecked)
        return;
    FChecked = Value;
    UpdateFlashing();
    // In switch or button mode checking sets only this bit: bit 3 on word 1 gives 9. In radio mode
    // the word becomes just the bit, for example 4 for bit 2. Unchecking a radio button leaves the
    // word as it is.
    const uint32_t Word = static_cast<uint32_t>(FStatusInt);
    if (FChecked)
        SetStatusInt(static_cast<int32_t>(FMode == mRadioButton ? BitOf(FStatusBit) : Word | BitOf(FStatusBit)));
    else if (FMode != mRadioButton)
        SetStatusInt(static_cast<int32_t>(Word & ~BitOf(FStatusBit)));
    StatusChanged();
    if (OnStatusChange)
        OnStatusChange(this);
}

void TIcBinGControl::SetStatusInt(int32_t Value)
{
    if (Value == FStatusInt)
        return;
    FStatusInt = Value;
    const uint32_t Word = static_cast<uint32_t>(Value);
    SetChecked((Word & BitOf(FStatusBit)) != 0);
    // Index of the lowest set bit: 12 gives 2, and an empty word gives 32.
    FFirstBit = Word == 0 ? 32 : std::countr_zero(Word);
    StatusIntChanged();
    if (OnStatusIntChange)
        OnStatusIntChange(this);
    // A control without an owner has no partners.
    TComponent* O = Owner();
    if (FGroupIndex == 0 || GroupUpdate || !O)
        return;
    // Cleared again however the walk ends, a raising handler included.
    TValueRollback<bool> Travelling(GroupUpdate, true);
    // The loop also reaches this control, which stops at once because its word is unchanged.
    for (int I = 0; I < O->ComponentCount(); ++I) {
        auto* Member = dynamic_cast<TIcBinGControl*>(O->Components(I));
        if (Member && Member->FGroupIndex == FGroupIndex)
            Member->SetStatusInt(FStatusInt);
    }
}

void TIcBinGControl::SetStatusBit(int32_t Value)
{
    // Only bits 0..31 are accepted; other values are ignored.
    if (Value == FStatusBit || Value < 0 || Value > 31)
        return;
    FStatusBit = Value;
    SetChecked((static_cast<uint32_t>(FStatusInt) & BitOf(Value)) != 0);
}

void TIcBinGControl::SetGroupIndex(int32_t Value)
{
    if (Value == FGroupIndex || Value < 0)
        return;
    FGroupIndex = Value;
    // Takes the word of the first member in the owner's list with this index. If that member is
    // this control, nothing changes.
    GetGroupStatusInt();
    GroupIndexChanged();
}

void TIcBinGControl::GetGroupStatusInt()
{
    TComponent* O = Owner();
    if (FGroupIndex == 0 || !O)
        return;
    for (int I = 0; I < O->ComponentCount(); ++I) {
        auto* Member = dynamic_cast<TIcBinGControl*>(O->Components(I));
        if (Member && Member->FGroupIndex == FGroupIndex) {
            SetStatusInt(Member->FStatusInt);
            return;
        }
    }
}

void TIcBinGControl::SetMode(TMode Value)
{
    FMode = Value;
    // Button mode starts from an empty word; radio mode starts from word 1, so bit 0 is checked.
    if (Value == mButton)
        SetStatusInt(0);
    else if (Value == mRadioButton)
        SetStatusInt(1);
}

void TIcBinGControl::SetFrequency(TFlashFreq Value)
{
    FFrequency = Value;
    // Re-added to the flash list with the new period while flashing is active.
    if (FChecked && FFlashing)
        StartFlashing();
}

void TIcBinGControl::SetFlashing(bool Value)
{
    if (Value == FFlashing)
        return;
    FFlashing = Value;
    UpdateFlashing();
    StatusChanged();
    if (OnStatusChange)
        OnStatusChange(this);
}

void TIcBinGControl::WMFlash(uint32_t /*FlashCount*/, int32_t Value)
{
    Flash(Value != 0);
}

void TIcBinGControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || FMode == mIndicator)
        return;
    FPressed = true;
    switch (FMode) {
    // A button is checked while held; a switch toggles on each press; a radio button claims the
    // word for its bit alone.
    case mButton: SetChecked(true); break;
    case mSwitch: SetChecked(!FChecked); break;
    case mRadioButton: SetStatusInt(static_cast<int32_t>(BitOf(FStatusBit))); break;
    case mIndicator: break;
    }
}

void TIcBinGControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || FMode == mIndicator)
        return;
    FPressed = false;
    // Only a button releases: it is unchecked on mouse up, and a switch or radio button keeps its
    // state.
    if (FMode == mButton)
        SetChecked(false);
    StatusChanged();
}

void TIcBinGControl::TextChanged()
{
    TGraphicControl::TextChanged();
    ParamChange(this);
}
