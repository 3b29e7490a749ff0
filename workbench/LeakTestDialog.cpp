/*
 * The "Start Leak Test" dialog, built in code with fixed coordinates. Execute loads the controls
 * from the stored values, runs the dialog modally and, on OK, writes the choices back. Rows of the
 * channel list map to signal ids through ChannelOfRow. A unit's row is its code minus one. The
 * test time goes out and comes back as eight characters of masked hh:mm:ss text.
 */
#include "workbench/LeakTestDialog.h"

#include "analyzer/Functions.h"
#include "analyzer/Units.h"
#include "platform/application/Application.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"
#include "widgets/IcNumEdit.h"

// Stays null until created elsewhere; the leak test page's start action does nothing while it is
// null.
TdlgStartLeakTest* dlgStartLeakTest = nullptr;

namespace {

// Rows of the channel list and their signal ids.
constexpr int32_t ChannelOfRow[3] = {sigLowPressure, sigHighPressure, sigAirwayPressure};

// Finds the list row of a signal id, so RowOfChannel(sigHighPressure) is 1. An id that is not one
// of the three falls back to row 0, low pressure.
int RowOfChannel(int32_t Channel)
{
    for (int Row = 0; Row < 3; ++Row)
        if (ChannelOfRow[Row] == Channel)
            return Row;
    return 0;
}

}  // namespace

// The test time starts at ten minutes, the value shown the first time the dialog opens.
TdlgStartLeakTest::TdlgStartLeakTest(TComponent* Owner) : TForm(Owner), FTestTime(EncodeTime(0, 10, 0, 0))
{
    SetName("dlgStartLeakTest");
    SetCaption("Start Leak Test");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(290);
    SetClientHeight(190);

    Label1 = NewControl<TLabel>(this, this, "Label1", "Pressure Channel:", 12, 16);
    cbLeakPressureChannel = NewControl<TComboBox>(this, this, "cbLeakPressureChannel", "", 130, 12, 140);
    cbLeakPressureChannel->SetStyle(csDropDownList);
    for (const char* Item : {"Low Pressure", "High Pressure", "Airway Pressure"})
        cbLeakPressureChannel->Items()->Add(Item);

    Label2 = NewControl<TLabel>(this, this, "Label2", "Pressure Units:", 12, 48);
    cbLeakPressureUnits = NewControl<TComboBox>(this, this, "cbLeakPressureUnits", "", 130, 44, 140);
    cbLeakPressureUnits->SetStyle(csDropDownList);
    // Row i holds unit code ucCmH2O + i. Execute depends on this when it subtracts one from a code
    // to get its row and adds one to a row to get its code.
    for (TUnitCode Code = ucCmH2O; Code <= ucInHg; ++Code)
        cbLeakPressureUnits->Items()->Add(UnitName(Code));

    Label3 = NewControl<TLabel>(this, this, "Label3", "Compliance:", 12, 80);
    eLeakCompliance = NewControl<TIcNumSpin>(this, this, "eLeakCompliance", "", 130, 76, 80);
    eLeakCompliance->SetFormatStr("#0.0#");
    eLeakCompliance->SetIncrement(1);
    eLeakCompliance->SetStartDelay(500);
    eLeakCompliance->SetInterval(100);
    // The volume lost is the compliance times the pressure lost: one below
    // zero would report a volume gained. Zero tests the pressure alone.
    eLeakCompliance->SetMinValue(0);
    eLeakCompliance->SetOptions({eoLimitMin});
    Label4 = NewControl<TLabel>(this, this, "Label4", "ml/cmH2O", 216, 80);

    Label5 = NewControl<TLabel>(this, this, "Label5", "Test Time:", 12, 112);
    // The mask edit takes eight characters with the colons kept, which is the form Execute writes
    // and ParseTime reads.
    eLeakTestTime = NewControl<TMaskEdit>(this, this, "eLeakTestTime", "", 130, 108, 80);
    eLeakTestTime->SetEditMask("!90:00:00;1; ");
    eLeakTestTime->SetMaxLength(8);
    Label6 = NewControl<TLabel>(this, this, "Label6", "hr:min:sec", 216, 112);

    btnOK = NewControl<TButton>(this, this, "btnOK", "OK", 50, 150, 80, 25);
    btnOK->SetModalResult(mrOk);
    btnOK->SetDefault(true);
    btnCancel = NewControl<TButton>(this, this, "btnCancel", "Cancel", 160, 150, 80, 25);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetCancel(true);

    IcHoldNumEdits(this);
    IcCommitNumEditsOnOk(this);
    SetActiveControl(cbLeakPressureChannel);
    DoCreate();
}

bool TdlgStartLeakTest::Execute()
{
    cbLeakPressureChannel->SetItemIndex(RowOfChannel(FChannel));
    // A unit outside ucCmH2O to ucInHg shows as row 0, cmH2O.
    cbLeakPressureUnits->SetItemIndex(FUnit >= ucCmH2O && FUnit <= ucInHg ? FUnit - 1 : 0);
    eLeakCompliance->SetValue(FCompliance);
    // The mask's first digit is optional: the hours stand right-aligned.
    std::string Time = FormatTime(FTestTime);
    if (Time.size() < 8)
        Time.insert(0, 8 - Time.size(), ' ');
    eLeakTestTime->SetText(Time);

    if (ShowModal() != mrOk)
        return false;
    // With no row selected (-1), the channel falls back to low pressure.
    FChannel = ChannelOfRow[cbLeakPressureChannel->ItemIndex() >= 0 ? cbLeakPressureChannel->ItemIndex() : 0];
    // With no row selected, the unit falls back to cmH2O; otherwise the row plus one is the unit
    // code.
    FUnit = cbLeakPressureUnits->ItemIndex() >= 0 ? cbLeakPressureUnits->ItemIndex() + 1 : ucCmH2O;
    FCompliance = static_cast<float>(eLeakCompliance->Value());
    TDateTime Parsed = 0;
    if (!ParseTime(eLeakTestTime->Text(), Parsed)) {
        // No test starts; the time shown stays as it was.
        Application->HandleException(EConvertError("Invalid argument to time encode"));
        return false;
    }
    FTestTime = Parsed;
    return true;
}
