/*
 * Builds the "Stack Setup" dialog: an integer spin limited to 1 through 25 with OK, Cancel and
 * Default buttons. Execute runs it modally and hands back the choice through BreathsToStack.
 */
#include "workbench/StackSetup.h"

#include "platform/controls/Controlbuilder.h"
#include "platform/controls/StdCtrls.h"
#include "widgets/IcNumEdit.h"

TdlgStackSetup* dlgStackSetup = nullptr;

TdlgStackSetup::TdlgStackSetup(TComponent* Owner) : TForm(Owner)
{
    SetName("dlgStackSetup");
    SetCaption("Stack Setup");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(250);
    SetClientHeight(100);

    Label1 = NewControl<TLabel>(this, this, "Label1", "Breaths To Stack:", 16, 22);
    eStackTest = NewControl<TIcNumSpin>(this, this, "eStackTest", "", 130, 18, 65);
    eStackTest->SetEditBase(ebInt);
    eStackTest->SetIncrement(1);
    eStackTest->SetMinValue(1);
    eStackTest->SetMaxValue(25);
    eStackTest->SetOptions({eoLimitMin, eoLimitMax});
    eStackTest->SetValue(1);

    btnOK = NewControl<TButton>(this, this, "btnOK", "OK", 8, 64, 75, 25);
    btnOK->SetModalResult(mrOk);
    btnOK->SetDefault(true);
    btnCancel = NewControl<TButton>(this, this, "btnCancel", "Cancel", 88, 64, 75, 25);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetCancel(true);
    btnDefault = NewControl<TButton>(this, this, "btnDefault", "Default", 168, 64, 75, 25);
    btnDefault->OnClick = [this](TObject* Sender) { btnDefaultClick(Sender); };

    IcHoldNumEdits(this);
    IcCommitNumEditsOnOk(this);
    DoCreate();
}

bool TdlgStackSetup::Execute(int32_t Breaths)
{
    // Stored before showing, so a cancelled dialog leaves BreathsToStack at the value passed in.
    FBreathsToStack = Breaths;
    eStackTest->SetValue(Breaths);
    if (ShowModal() != mrOk)
        return false;
    // Read only on OK.
    FBreathsToStack = eStackTest->ValueAsInt();
    return true;
}

void TdlgStackSetup::btnDefaultClick(TObject* Sender)
{
    // Sets the spin to 5 without closing; OK must still be pressed to take it.
    eStackTest->SetValue(5);
}
