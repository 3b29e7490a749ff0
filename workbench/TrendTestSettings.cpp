/*
 * Builds the trend test dialog and keeps its two limit fields proposed from the live value until
 * the user takes them over. Execute loads a record, selects the row and lets UpdateDisplay fill in
 * the current value and the limits, and UpdateDisplay may be called again with each new record.
 * The flags FMinEdited and FMaxEdited, together with each spin's Modified state, decide whether a
 * limit is still proposed; changing the percentage or the parameter clears both. On OK,
 * FormCloseQuery refuses a minimum above the maximum, and Execute copies the parameter and the
 * limits into its results.
 */
#include "workbench/TrendTestSettings.h"

#include "analyzer/Units.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"
#include "widgets/IcNumEdit.h"

#include <algorithm>
#include <string>

TdlgTrendTest* dlgTrendTest = nullptr;

namespace {

// The array's order is the combo box's row order, so a row index picks its parameter id directly.
struct TTrendRow {
    const char* Text;
    int32_t Id;
};

constexpr TTrendRow TrendRows[14] = {
    {"Minute Volume", parMinuteVolume},
    {"Tidal Volume", parTidalVolume2},
    {"Base Flow", parBaseFlow},
    {"PIF", parPeakInspFlow},
    {"PEF", parPeakExpFlow},
    {"PIP", parPIP},
    {"PEEP", parPEEP},
    {"IPP", parInspPausePressure},
    {"MAP", parMeanAirwayPressure},
    {"Breath Rate", parRespiratoryRate},
    {"In. Hold Time", parInspHoldTime},
    {"Ex. Hold Time", parExpHoldTime},
    {"In. Time", parInspTime},
    {"Ex. Time", parExpTime},
};

// The step of 1 and the repeat timing are shared by all three spins; the "#0.#" format stays only
// on the percent field, because UpdateDisplay replaces it on both limits.
TIcNumSpin* LimitSpin(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top)
{
    auto* Spin = NewControl<TIcNumSpin>(Owner, Parent, Name, "", Left, Top, 90);
    Spin->SetFormatStr("#0.#");
    Spin->SetIncrement(1);
    Spin->SetStartDelay(500);
    Spin->SetInterval(100);
    return Spin;
}

}  // namespace

TdlgTrendTest::TdlgTrendTest(TComponent* Owner) : TForm(Owner)
{
    SetName("dlgTrendTest");
    SetCaption("Trend Test");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(300);
    SetClientHeight(250);

    GroupBox1 = NewControl<TGroupBox>(this, this, "GroupBox1", "Parameter", 8, 8, 284, 80);
    Label1 = NewControl<TLabel>(this, GroupBox1, "Label1", "Test Parameter:", 10, 24);
    cbTrendParam = NewControl<TComboBox>(this, GroupBox1, "cbTrendParam", "", 120, 20, 150);
    cbTrendParam->SetStyle(csDropDownList);
    // Matches the fourteen rows of TrendRows, so every row shows at once.
    cbTrendParam->SetDropDownCount(14);
    for (const TTrendRow& Row : TrendRows)
        cbTrendParam->Items()->Add(Row.Text);
    Label2 = NewControl<TLabel>(this, GroupBox1, "Label2", "Current Value:", 10, 52);
    eCurrentValue = NewControl<TLabel>(this, GroupBox1, "eCurrentValue", "-----", 120, 50, 150, 18);
    eCurrentValue->SetAutoSize(false);
    eCurrentValue->SetAlignment(taCenter);
    eCurrentValue->Font()->SetStyle(TFontStyles{fsBold});

    GroupBox2 = NewControl<TGroupBox>(this, this, "GroupBox2", "Limits", 8, 96, 284, 110);
    Label3 = NewControl<TLabel>(this, GroupBox2, "Label3", "Percent Limit:", 10, 24);
    ePercent = LimitSpin(this, GroupBox2, "ePercent", 120, 20);
    ePercent->SetMinValue(0);
    ePercent->SetMaxValue(100);
    ePercent->SetOptions({eoLimitMin, eoLimitMax});
    // A 5 % band is the first proposal: a value of 500 proposes 475 to 525.
    ePercent->SetValue(5);
    Label4 = NewControl<TLabel>(this, GroupBox2, "Label4", "%", 216, 24);
    Label5 = NewControl<TLabel>(this, GroupBox2, "Label5", "Minimum:", 10, 54);
    eMin = LimitSpin(this, GroupBox2, "eMin", 120, 50);
    Label6 = NewControl<TLabel>(this, GroupBox2, "Label6", "Maximum:", 10, 84);
    eMax = LimitSpin(this, GroupBox2, "eMax", 120, 80);
    // No limits until a live value proposes them or the user types them:
    // blank, never a band of 0 to 0.
    eMin->ClearValue();
    eMax->ClearValue();

    btnOK = NewControl<TButton>(this, this, "btnOK", "OK", 55, 216, 80, 25);
    btnOK->SetModalResult(mrOk);
    btnOK->SetDefault(true);
    btnCancel = NewControl<TButton>(this, this, "btnCancel", "Cancel", 165, 216, 80, 25);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetCancel(true);

    // Row 1 is Tidal Volume, the same fallback that ComboIndexToParam uses.
    cbTrendParam->SetItemIndex(1);
    eMin->OnValueChanged = [this](TObject* Sender) { eMinValueChanged(Sender); };
    eMax->OnValueChanged = [this](TObject* Sender) { eMaxValueChanged(Sender); };
    ePercent->OnValueChanged = [this](TObject* Sender) { ePercentValueChanged(Sender); };
    cbTrendParam->OnChange = [this](TObject* Sender) { cbTrendParamChange(Sender); };

    // Runs once OK has committed the fields.
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    IcHoldNumEdits(this);
    IcCommitNumEditsOnOk(this);
    DoCreate();
}

bool TdlgTrendTest::Execute(int32_t ParamId, TParameterStruct Params)
{
    // Edits left over from an earlier opening must not keep the new limits from being proposed.
    ForgetEdits();
    FParams = Params;
    cbTrendParam->SetItemIndex(ParamToComboIndex(ParamId));
    UpdateDisplay(FParams);
    // Left without OK, the percentage is the one taken last.
    TScopeExit KeepPercent([this, Percent = ePercent->Value()] { ePercent->SetValue(Percent); });
    if (ShowModal() != mrOk)
        return false;
    // OK keeps the percentage the user chose, so the guard must not put the old one back.
    KeepPercent.Release();
    // Results are taken only on OK; after Cancel, ParamId(), MinLimit() and MaxLimit() keep the
    // previous opening's values.
    FParamId = ComboIndexToParam(cbTrendParam->ItemIndex());
    FMinLimit = static_cast<float>(eMin->Value());
    FMaxLimit = static_cast<float>(eMax->Value());
    return true;
}

void TdlgTrendTest::UpdateDisplay(TParameterStruct Params)
{
    FParams = Params;
    const int32_t Id = ComboIndexToParam(cbTrendParam->ItemIndex());
    const float v = Params.GetValue(Id);
    eCurrentValue->SetCaption(Params.ValueText(Id, true));

    const std::string Pattern = NumberFormat(TParameterStruct::GetDecimals(Id));
    // Limits get one decimal more than the parameter shows, and whole numbers get none: pattern
    // "0.0" gives "##0.0#", pattern "0" gives "##0".
    const std::string LimitFormat = Pattern == "0" ? std::string("##0") : "##" + Pattern + "#";
    {
        // A new format rewrites the texts; that is no edit of the user's.
        const bool MinEdited = FMinEdited;
        const bool MaxEdited = FMaxEdited;
        eMin->SetFormatStr(LimitFormat);
        eMax->SetFormatStr(LimitFormat);
        FMinEdited = MinEdited;
        FMaxEdited = MaxEdited;
    }

    // Without a value there is nothing to propose from: the limits stay.
    if (v == NoValue)
        return;
    // A limit being typed counts as edited from its first key on, so the
    // stream never writes over it.
    FMinEdited = MinEdited();
    FMaxEdited = MaxEdited();
    // Below a negative value the band's lower end is the one with the
    // percentage added.
    const float Percent = static_cast<float>(ePercent->Value());
    // With v = 500 and 5 %: Less = 475, More = 525. With v = -10: Less = -9.5, More = -10.5, so
    // the minimum becomes -10.5 and the maximum -9.5.
    const float Less = ApplyPercent(v, -Percent);
    const float More = ApplyPercent(v, Percent);
    if (!FMinEdited) {
        eMin->SetValue(std::min(Less, More));
        // Cleared again after the write, so a proposed value never counts as the user's, even if
        // SetValue raised the change handler that sets the flag.
        FMinEdited = false;
    }
    if (!FMaxEdited) {
        eMax->SetValue(std::max(Less, More));
        FMaxEdited = false;
    }
}

bool TdlgTrendTest::MinEdited() const
{
    return FMinEdited || eMin->Modified();
}

bool TdlgTrendTest::MaxEdited() const
{
    return FMaxEdited || eMax->Modified();
}

void TdlgTrendTest::ForgetEdits()
{
    FMinEdited = false;
    FMaxEdited = false;
    // Modified is cleared too; otherwise MinEdited and MaxEdited would still report the old edit.
    eMin->SetModified(false);
    eMax->SetModified(false);
}

void TdlgTrendTest::FormCloseQuery(TObject* Sender, bool& CanClose)
{
    // Only OK with a minimum above the maximum is stopped. Equal limits pass and accept a single
    // value, and Cancel always closes.
    if (ModalResult() != mrOk || eMin->Value() <= eMax->Value())
        return;
    CanClose = false;
    // The stream leaves the two limits as they are from now on: the message
    // quotes them as they stand, and the user corrects what it quotes.
    FMinEdited = true;
    FMaxEdited = true;
    // Shown with as many decimals as it takes for the two to differ.
    std::string Min = eMin->Text(), Max = eMax->Text();
    // Texts that read alike are redone with more decimals until they differ, up to 15: 5.04 and
    // 5.0, both shown as "5", become "5.0" and "5.0", then "5.04" and "5.00".
    for (int Decimals = 1; Min == Max && Decimals <= 15; ++Decimals) {
        Min = FormatFloat("0." + std::string(static_cast<size_t>(Decimals), '0'), eMin->Value());
        Max = FormatFloat("0." + std::string(static_cast<size_t>(Decimals), '0'), eMax->Value());
    }
    MessageDlg("The minimum, " + Min + ", is above the maximum, " + Max +
                   ": no value could pass the test.\nSet a minimum at or below the maximum.",
               mtError, TMsgDlgButtons{mbOK});
    eMin->SetFocus();
    eMin->SelectAll();
}

int TdlgTrendTest::ParamToComboIndex(int32_t Id)
{
    // Minute Volume is row 0; Tidal Volume is row 1, which is also where any id outside the list
    // lands.
    if (Id == parMinuteVolume)
        return 0;
    // These ids take row Id - 1, which agrees with ComboIndexToParam only while they are numbered
    // in TrendRows' order.
    if (Id >= parBaseFlow && Id <= parExpTime)
        return Id - 1;
    return 1;
}

int32_t TdlgTrendTest::ComboIndexToParam(int Row)
{
    // No selection (-1) or a row past the list falls back to Tidal Volume.
    if (Row < 0 || Row >= 14)
        return parTidalVolume2;
    return TrendRows[Row].Id;
}

float TdlgTrendTest::ApplyPercent(float a, float p)
{
    // p is a signed percentage: ApplyPercent(500, -5) = 500 - 25 = 475.
    return a + a * p * 0.01f;
}

void TdlgTrendTest::eMinValueChanged(TObject* Sender)
{
    // Any value change, typed or spun, marks the limit as the user's; UpdateDisplay guards its own
    // writes against this.
    FMinEdited = true;
}

void TdlgTrendTest::eMaxValueChanged(TObject* Sender)
{
    FMaxEdited = true;
}

void TdlgTrendTest::ePercentValueChanged(TObject* Sender)
{
    ForgetEdits();
    // While the dialog is hidden, as when the constructor sets the percentage, nothing is
    // refreshed; Execute calls UpdateDisplay itself before showing.
    if (Visible())
        UpdateDisplay(FParams);
}

void TdlgTrendTest::cbTrendParamChange(TObject* Sender)
{
    ForgetEdits();
    if (Visible())
        UpdateDisplay(FParams);
}
