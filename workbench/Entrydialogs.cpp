/*
 * Builds three modal entry dialogs in code: a number, a password and a text. Each constructor lays
 * out the shared frame and OK/Cancel panel through BuildEntryForm, adds its label and edit, then
 * calls DoCreate. Execute loads the stored value into the edit, runs ShowModal and copies the edit
 * back only on mrOk, so Cancel leaves the stored value unchanged. The number dialog can hold
 * limits and an entry check for a single run, and drops them on every way out of that run.
 */
#include "workbench/Entrydialogs.h"

#include "analyzer/Functions.h"
#include "analyzer/Types.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"
#include "widgets/IcNumEdit.h"

#include <cmath>
#include <utility>

TdlgValueEntry* dlgValueEntry = nullptr;
TdlgPassword* dlgPassword = nullptr;
TdlgStringEntry* dlgStringEntry = nullptr;

namespace {

// The client area is 280 wide and 80 + 40 = 120 high, with the bottom 40 taken by the button
// panel.
constexpr int DialogWidth = 280;
constexpr int EntryHeight = 80;
constexpr int ButtonsHeight = 40;

// The form's frame and its bottom panel with OK (default) and Cancel.
void BuildEntryForm(TForm* Form, const std::string& Name, const std::string& Caption, TPanel*& Buttons,
                    TButton*& OKBtn, TButton*& CancelBtn)
{
    Form->SetName(Name);
    Form->SetCaption(Caption);
    Form->SetBorderStyle(bsDialog);
    Form->SetPosition(poMainFormCenter);
    Form->SetClientWidth(DialogWidth);
    Form->SetClientHeight(EntryHeight + ButtonsHeight);
    Buttons = NewControl<TPanel>(Form, Form, "pnlButtons");
    Buttons->SetCaption("");
    Buttons->SetBevelOuter(bvNone);
    Buttons->SetHeight(ButtonsHeight);
    Buttons->SetAlign(alBottom);
    // The buttons sit about the form's centre of 140: OK spans 56 to 131 and Cancel spans 149 to
    // 224, with an 18-pixel gap between them.
    OKBtn = NewControl<TButton>(Form, Buttons, "OKBtn", "OK", DialogWidth / 2 - 84, 8, 75, 25);
    OKBtn->SetModalResult(mrOk);
    OKBtn->SetDefault(true);
    CancelBtn = NewControl<TButton>(Form, Buttons, "CancelBtn", "Cancel", DialogWidth / 2 + 9, 8, 75, 25);
    CancelBtn->SetModalResult(mrCancel);
    CancelBtn->SetCancel(true);
}

}  // namespace

// ------------------------------------------------------------- value entry

TdlgValueEntry::TdlgValueEntry(TComponent* Owner) : TForm(Owner)
{
    BuildEntryForm(this, "dlgValueEntry", "Dialog", pnlButtons, OKBtn, CancelBtn);
    lblValLabel = NewControl<TLabel>(this, this, "lblValLabel", "", 16, 12);
    eValue = NewControl<TIcNumSpin>(this, this, "eValue", "", 16, 30, 120);
    eValue->SetFormatStr("#0.#");
    eValue->SetIncrement(1);
    // Return in the one field confirms the dialog as OK does.
    eValue->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) {
        if (Key == VK_RETURN && Shift.Empty()) {
            // Clearing Key consumes the Return here, so the click on OK is the only thing it does.
            Key = 0;
            OKBtn->Click();
        }
    };
    lblNotReported = NewControl<TLabel>(this, this, "lblNotReported", NotReportedNote, 16, 58);
    lblNotReported->SetVisible(false);
    SetActiveControl(eValue);
    IcHoldNumEdits(this);
    IcCommitNumEditsOnOk(this);
    // A blank where no value was reported is refused, however OK comes.
    eValue->SetNoValueRefusal(std::string(NotReportedNote) + "\nNothing is taken until then.");
    DoCreate();
}

void TdlgValueEntry::SetLabel(const std::string& Text)
{
    lblValLabel->SetCaption(Text);
}

bool TdlgValueEntry::Execute()
{
    eValue->SetValue(FValue);
    return Confirmed();
}

bool TdlgValueEntry::Execute(double MinValue, double MaxValue, std::function<std::string(double Value)> Check)
{
    eValue->SetMinValue(MinValue);
    eValue->SetMaxValue(MaxValue);
    eValue->SetOptions({eoLimitMin, eoLimitMax});
    eValue->SetEntryCheck(std::move(Check));
    // TScopeExit removes the limits and the check however the run ends (OK, Cancel or an
    // exception), so a later plain Execute runs unlimited.
    const TScopeExit Unlimited([this] {
        eValue->SetOptions({});
        eValue->SetEntryCheck({});
    });
    eValue->SetValue(FValue);
    // A start value past the limits shows as it stands, not as the limit the
    // field would hold in its place: OK refuses it as a typed one, so the
    // limit is never taken for a value nobody gave.
    if (FValue != NoValue && !(FValue >= MinValue && FValue <= MaxValue))
        eValue->SetText(FormatFloat(eValue->FormatStr(), FValue));
    return Confirmed();
}

bool TdlgValueEntry::Confirmed()
{
    const bool Reported = FValue != NoValue;
    // With no reported value, the field is blanked and the note is shown. The refusal set in the
    // constructor then blocks OK until a number is typed.
    if (!Reported)
        eValue->ClearValue();
    lblNotReported->SetVisible(!Reported);
    if (ShowModal() != mrOk)
        return false;
    // The number is read only after mrOk and is narrowed to float.
    FValue = static_cast<float>(eValue->Value());
    return true;
}

int32_t TdlgValueEntry::GetRoundedValue() const
{
    // For example, 2.4 gives 2 and 2.6 gives 3, while -1.2 becomes -0.7 and truncates to 0.
    return RoundedCount(FValue);
}

// ---------------------------------------------------------------- password

TdlgPassword::TdlgPassword(TComponent* Owner) : TForm(Owner)
{
    BuildEntryForm(this, "dlgPassword", "Unlock Calibration", pnlButtons, OKBtn, CancelBtn);
    Label1 = NewControl<TLabel>(this, this, "Label1", "Enter Password", 16, 12);
    ePassword = NewControl<TMaskEdit>(this, this, "ePassword", "", 16, 30, 180);
    ePassword->SetPasswordChar('*');
    SetActiveControl(ePassword);
    DoCreate();
}

bool TdlgPassword::Execute()
{
    // FText is cleared first, so a cancelled run leaves Text() empty rather than holding the
    // previous password.
    FText.clear();
    ePassword->SetText("");
    const bool Ok = ShowModal() == mrOk;
    if (Ok)
        FText = ePassword->Text();
    // The typed text does not stay in the dialog between runs.
    ePassword->SetText("");
    return Ok;
}

// ------------------------------------------------------------ string entry

TdlgStringEntry::TdlgStringEntry(TComponent* Owner) : TForm(Owner)
{
    BuildEntryForm(this, "dlgStringEntry", "Dialog", pnlButtons, OKBtn, CancelBtn);
    Label = NewControl<TLabel>(this, this, "Label", "", 16, 12);
    eString = NewControl<TEdit>(this, this, "eString", "", 16, 30, DialogWidth - 32);
    SetActiveControl(eString);
    DoCreate();
}

void TdlgStringEntry::SetLabel(const std::string& Text)
{
    Label->SetCaption(Text);
}

bool TdlgStringEntry::Execute()
{
    // The stored text seeds the edit on each run. Cancel returns before FText is overwritten, so
    // the caller's text survives.
    eString->SetText(FText);
    if (ShowModal() != mrOk)
        return false;
    FText = eString->Text();
    return true;
}
