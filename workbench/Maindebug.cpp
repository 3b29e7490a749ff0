// The hidden Debug page: a unit conversion table, the protocol log and the
// serial numbers as the analyzer and the handheld report them.
#include "workbench/Main.h"

#include "analyzer/Serialfunctions.h"
#include "analyzer/Units.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

namespace {

// The unit codes the conversion table covers: pressures, flows, volumes.
constexpr TUnitCode FirstTableUnit = 1;
// Both bounds are inclusive, so the table and the combo box each hold 17 units.
constexpr TUnitCode LastTableUnit = 17;

}  // namespace

// Builds the Debug page's controls in a 64-pixel strip at the top of tsDebug and wires their
// clicks. The unit list is filled in code order, so item i stands for unit code i + 1.
void TMainForm::CreateDeviceCommandComponents()
{
    auto* Panel = NewControl<TPanel>(this, tsDebug, "pnlDebugControls");
    Panel->SetCaption("");
    Panel->SetBevelOuter(bvNone);
    Panel->SetAlign(alTop);
    Panel->SetHeight(64);
    cbUnits = NewControl<TComboBox>(this, Panel, "cbUnits", "", 4, 4, 90);
    cbUnits->SetStyle(csDropDownList);
    for (TUnitCode U = FirstTableUnit; U <= LastTableUnit; ++U)
        cbUnits->Items()->Add(UnitName(U));
    // Selecting item 0 keeps ItemIndex from being -1, which would give Button3Click unit code 0,
    // outside the table.
    cbUnits->SetItemIndex(0);
    eTestValue = NewControl<TEdit>(this, Panel, "eTestValue", "1", 100, 4, 80);
    Button3 = NewControl<TButton>(this, Panel, "Button3", "Units ", 186, 4, 75, 25);
    Button4 = NewControl<TButton>(this, Panel, "Button4", "Clear", 266, 4, 75, 25);
    // Both buttons read "ZRMob SN". Button6 shows the analyzer's serial in lblZRPSN, and Button5
    // shows the handheld's in Label29.
    Button6 = NewControl<TButton>(this, Panel, "Button6", "ZRMob SN", 4, 34, 75, 25);
    Button5 = NewControl<TButton>(this, Panel, "Button5", "ZRMob SN", 186, 34, 75, 25);
    Label29 = NewControl<TLabel>(this, Panel, "Label29", "", 266, 38);
    Button3->OnClick = [this](TObject* Sender) { Button3Click(Sender); };
    Button4->OnClick = [this](TObject* Sender) { Button4Click(Sender); };
    Button5->OnClick = [this](TObject* Sender) { Button5Click(Sender); };
    Button6->OnClick = [this](TObject* Sender) { Button6Click(Sender); };

    // Shown by its shortcut only.
    NewAction(actnUnlockCalDiag, "actnUnlockCalDiag", "Unlock Calibration", &TMainForm::actnUnlockCalDiagExecute);
    actnUnlockCalDiag->SetShortCut(ShortCut(VK_F12, TShiftState{ssCtrl, ssShift}));
}

void TMainForm::Button3Click(TObject* Sender)
{
    memoDebug->Lines()->Clear();
    // Item index plus one gives the unit code: item 0 is code 1, and item 16 is code 17.
    const TUnitCode From = cbUnits->ItemIndex() + 1;
    double Value = 0;
    // The memo is already cleared, so a value that is not a number leaves it empty.
    if (!TryStrToFloat(eTestValue->Text(), Value))
        return;
    // One row per unit. The value passes through float, so the double typed in loses precision.
    for (TUnitCode U = FirstTableUnit; U <= LastTableUnit; ++U)
        memoDebug->Lines()->Add(FormatNumber(DecimalsFor(From, U), ConvertUnits(From, U, static_cast<float>(Value))) +
                                "  " + UnitName(U));
}

void TMainForm::Button4Click(TObject* Sender)
{
    memoFileList->Lines()->Clear();
    FProtocol->Reset();
}

void TMainForm::Button5Click(TObject* Sender)
{
    // The lock is held for the whole serial read and released when the handler returns.
    TDeviceCommandLock Lock(*this);
    Label29->SetCaption(FProtocol->ReadHandheldSerial());
}

void TMainForm::Button6Click(TObject* Sender)
{
    TDeviceCommandLock Lock(*this);
    lblZRPSN->SetCaption(FProtocol->ReadSerialNumber());
}
