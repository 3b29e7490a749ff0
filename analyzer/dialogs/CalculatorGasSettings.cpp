/*
 * Builds and runs the gas calculator form. The Calculator page has one percentage row per
 * component, each with a balance radio. The Custom Gases page has three slots whose constants feed
 * the mixture. Every edit leads to actnUpdateBalanceExecute, which rewrites the balance
 * component's spins as 100 minus the other shares, and then to actnUpdateViscMWExecute, which
 * reloads the custom constants and computes each side's viscosity and molecular weight with
 * MixtureProperties. Reentrancy flags and the THold counter turn nested or batched changes into a
 * bounded rerun or one recompute. Execute snapshots every control before the modal loop and puts
 * it back unless OK closes the dialog. FormCloseQuery refuses OK until both sides sum to at most
 * 100 and fit the analyzer's counts.
 */
#include "analyzer/dialogs/CalculatorGasSettings.h"

#include "analyzer/dialogs/Gasdialogcontrols.h"
#include "analyzer/Units.h"
#include "platform/core/ScopeGuard.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/core/SysUtils.h"

#include <cmath>
#include <iterator>

TdlgGasCalculator* dlgGasCalculator = nullptr;

namespace {

// Shown by ShowPercentError, both while typing and on OK, when the non-balance shares of a side
// add up to more than 100.
const char* const PercentError = "ERROR:  Gas Percentages Cannot Exceed 100%";

// The named gases of the "Select Gas" combos, by combo index.
struct TNamedGas {
    // In g/mole, as typed into the custom gas MW field.
    double MolWeight;
    // In µP/°C: the viscosity's slope over temperature. At 0, as for every entry here, the
    // viscosity is the same at any temperature.
    double ViscCoef;
    // In µP at 0 °C, the value that CustomGasFarthest adds the slope times the side's temperature
    // to.
    double ViscIntercept;
};
// Entry i belongs to combo item FirstNamedGas + i, so this order must match the item list built in
// BuildCustomGasesPage.
const TNamedGas NamedGases[] = {
    {197.4, 0, 147},      // 2 "Halothone"
    {184.5, 0, 116},      // 3 "Isoflurane"
    {184.5, 0, 105},      // 4 "Enflurane"
    {168.04, 0, 135},     // 5 "Desflurane"
    {39.948, 0, 209.9},   // 6 "Argon"
};
constexpr int FirstNamedGas = 2;

// A preset of the "Default Settings" combo; the balance is N2.
struct TGasPreset {
    // Percentages of O2 and CO2. The N2 balance is recomputed as 100 minus these once the preset
    // is applied.
    double InspO2;
    double ExpO2;
    double ExpCO2;
    // Temperatures in °C and relative humidity in %, written straight into the spins.
    double InspTemp, InspRH;
    double ExpTemp, ExpRH;
};
const TGasPreset Presets[] = {
    {20.93, 20.93, 0, 22, 35, 22, 35},    // 1 "Room Air"
    {20.93, 16, 5, 22, 50, 34, 100},      // 2 "Respiration"
};

// Row j of the Calculator page sits at RowTop + j * RowStep, so row 7 sits at 44 + 182 = 226.
constexpr int RowTop = 44;
constexpr int RowStep = 26;

}  // namespace

// A counter rather than a flag, so holds can nest. The update handlers stay idle while FHold is
// above 0, and the holder calls them once after its scope ends.
class TdlgGasCalculator::THold {
public:
    explicit THold(TdlgGasCalculator* Dialog) : FDialog(Dialog) { ++FDialog->FHold; }
    ~THold() { --FDialog->FHold; }
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;

private:
    TdlgGasCalculator* FDialog;
};

TdlgGasCalculator::TdlgGasCalculator(TComponent* Owner) : TForm(Owner)
{
    // Slots for the custom gases are overwritten by actnUpdateViscMWExecute from the Custom Gases
    // page on every recompute.
    for (int j = 0; j < GasComponentCount; ++j) {
        FMolWeight[j] = StandardGasConstants[j].MolWeight;
        FViscIntercept[j] = StandardGasConstants[j].ViscIntercept;
        FViscSlope[j] = StandardGasConstants[j].ViscSlope;
    }
    // Matches rbN2 being checked and the N2 spins being disabled in BuildCalculatorPage.
    FBalanceGas = gcN2;

    SetName("dlgGasCalculator");
    SetCaption("Gas Calculator");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(580);
    SetClientHeight(390);

    pcPages = new TPageControl(this);
    pcPages->SetName("pcPages");
    pcPages->SetParent(this);
    pcPages->SetBounds(8, 8, 564, 336);
    tsCalculator = new TTabSheet(this);
    tsCalculator->SetName("tsCalculator");
    tsCalculator->SetPageControl(pcPages);
    tsCalculator->SetCaption("Calculator");
    tsCustomGases = new TTabSheet(this);
    tsCustomGases->SetName("tsCustomGases");
    tsCustomGases->SetPageControl(pcPages);
    tsCustomGases->SetCaption("Custom Gases");
    pcPages->SetActivePage(tsCalculator);

    BuildCalculatorPage();
    BuildCustomGasesPage();

    // The modal results let FormCloseQuery tell an OK close, which is validated, from any other
    // close.
    TButton* btnOK = GasButton(this, this, "btnOK", "OK", mrOk, 386, 356);
    btnOK->SetDefault(true);
    TButton* btnCancel = GasButton(this, this, "btnCancel", "Cancel", mrCancel, 482, 356);
    btnCancel->SetCancel(true);

    // Before OnShow runs, FShown stays false, so values set while building the form compute
    // nothing.
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnHide = [this](TObject* Sender) { FormHide(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    IcHoldNumEdits(this);
    DoCreate();
}

void TdlgGasCalculator::BuildCalculatorPage()
{
    // Row j fills slot j of the arrays that are later read by gc constants, so this order must
    // follow the component indices.
    static const char* const Names[EnteredGasCount] = {"N2", "O2", "CO2", "HE", "N2O", "UG1", "UG2", "UG3"};
    static const char* const Captions[EnteredGasCount] = {"N2",        "O2",        "CO2",      "He",
                                                          "N2O",       "Custom #1", "Custom #2", "Custom #3"};
    TWinControl* Page = tsCalculator;
    TGroupBox* gbBalance = GasGroup(this, Page, "Balance Gas", 8, RowTop - 26, 110, EnteredGasCount * RowStep + 30);
    GasLabel(this, Page, "Inspiratory (%)", 130, RowTop - 18);
    GasLabel(this, Page, "Expiratory (%)", 220, RowTop - 18);
    for (int j = 0; j < EnteredGasCount; ++j) {
        const int Top = RowTop + j * RowStep;
        auto* Button = new TRadioButton(this);
        Button->SetName(std::string("rb") + Names[j]);
        Button->SetParent(gbBalance);
        Button->SetCaption(Captions[j]);
        Button->SetBounds(8, 20 + j * RowStep, 95, 17);
        // rbN2Click reads the tag to learn which row became the balance.
        Button->SetTag(j);
        FBalanceButtons[j] = Button;
        FInspSpins[j] = GasSpin(this, Page, std::string("eInsp") + Names[j], "#0.0#", 130, Top, 75);
        FExpSpins[j] = GasSpin(this, Page, std::string("eExp") + Names[j], "#0.0#", 220, Top, 75);
        LimitSpin(FInspSpins[j], 0, 100);
        LimitSpin(FExpSpins[j], 0, 100);
    }
    // The named members are aliases into the indexed arrays, so both always name the same
    // controls.
    rbN2 = FBalanceButtons[gcN2], rbO2 = FBalanceButtons[gcO2], rbCO2 = FBalanceButtons[gcCO2];
    rbHE = FBalanceButtons[gcHe], rbN2O = FBalanceButtons[gcN2O];
    rbUG1 = FBalanceButtons[gcCustom1], rbUG2 = FBalanceButtons[gcCustom2], rbUG3 = FBalanceButtons[gcCustom3];
    eInspN2 = FInspSpins[gcN2], eInspO2 = FInspSpins[gcO2], eInspCO2 = FInspSpins[gcCO2];
    eInspHE = FInspSpins[gcHe], eInspN2O = FInspSpins[gcN2O];
    eInspUG1 = FInspSpins[gcCustom1], eInspUG2 = FInspSpins[gcCustom2], eInspUG3 = FInspSpins[gcCustom3];
    eExpN2 = FExpSpins[gcN2], eExpO2 = FExpSpins[gcO2], eExpCO2 = FExpSpins[gcCO2];
    eExpHE = FExpSpins[gcHe], eExpN2O = FExpSpins[gcN2O];
    eExpUG1 = FExpSpins[gcCustom1], eExpUG2 = FExpSpins[gcCustom2], eExpUG3 = FExpSpins[gcCustom3];

    rbN2->SetChecked(true);
    // Custom rows stay disabled until a gas is chosen for them on the Custom Gases page
    // (eUG1SelectChange).
    for (int j = gcCustom1; j <= gcCustom3; ++j) {
        FBalanceButtons[j]->SetEnabled(false);
        FInspSpins[j]->SetEnabled(false);
        FExpSpins[j]->SetEnabled(false);
    }
    // N2 starts as the balance, so its shares are computed and not typed.
    eInspN2->SetEnabled(false);
    eExpN2->SetEnabled(false);

    GasLabel(this, Page, "Inspiratory", 400, 10);
    GasLabel(this, Page, "Expiratory", 455, 10);
    GasLabel(this, Page, "Temperature", 310, 36);
    eInspTemperature = GasSpin(this, Page, "eInspTemperature", "#0.#", 395, 32, 52);
    eExpTemperature = GasSpin(this, Page, "eExpTemperature", "#0.#", 452, 32, 52);
    GasLabel(this, Page, "°C", 506, 36);
    GasLabel(this, Page, "Humidity", 310, 66);
    eInspHumidity = GasSpin(this, Page, "eInspHumidity", "#0.#", 395, 62, 52);
    eExpHumidity = GasSpin(this, Page, "eExpHumidity", "#0.#", 452, 62, 52);
    GasLabel(this, Page, "%", 506, 66);
    for (TIcNumSpin* Spin : {eInspTemperature, eExpTemperature, eInspHumidity, eExpHumidity})
        LimitSpin(Spin, 0, 100);

    GasLabel(this, Page, "Default Settings", 310, 110);
    eSettings = GasCombo(this, Page, "eSettings", {"None", "Room Air", "Respiration"}, 395, 106, 110);

    GasLabel(this, Page, "Viscosity", 310, 160);
    eInspVisc = GasLabel(this, Page, "0.0", 400, 160);
    eInspVisc->SetName("eInspVisc");
    eExpVisc = GasLabel(this, Page, "0.0", 455, 160);
    eExpVisc->SetName("eExpVisc");
    GasLabel(this, Page, "µP", 506, 160);
    GasLabel(this, Page, "Mole Weight", 310, 190);
    eInspMW = GasLabel(this, Page, "0.00", 400, 190);
    eInspMW->SetName("eInspMW");
    eExpMW = GasLabel(this, Page, "0.00", 455, 190);
    eExpMW->SetName("eExpMW");
    GasLabel(this, Page, "g/mole", 496, 190);

    for (int j = 0; j < EnteredGasCount; ++j) {
        // Every radio shares rbN2Click, which tells the rows apart by Tag.
        FBalanceButtons[j]->OnClick = [this](TObject* Sender) { rbN2Click(Sender); };
        // A change to any share recomputes the balance. The balance spin's own change is screened
        // out by FSettingBalance.
        FInspSpins[j]->OnValueChanged = [this](TObject* Sender) { actnUpdateBalanceExecute(Sender); };
        FExpSpins[j]->OnValueChanged = [this](TObject* Sender) { actnUpdateBalanceExecute(Sender); };
    }
    // Temperature and humidity do not touch the shares, so they only recompute viscosity and
    // molecular weight.
    for (TIcNumSpin* Spin : {eInspTemperature, eExpTemperature, eInspHumidity, eExpHumidity})
        Spin->OnValueChanged = [this](TObject* Sender) { actnUpdateViscMWExecute(Sender); };
    eSettings->OnChange = [this](TObject* Sender) { eSettingsChange(Sender); };
}

void TdlgGasCalculator::BuildCustomGasesPage()
{
    for (int k = 0; k < 3; ++k) {
        const std::string N = std::to_string(k + 1);
        TGroupBox* Group = GasGroup(this, tsCustomGases, "User Gas #" + N, 8, 8 + k * 100, 500, 92);
        GasLabel(this, Group, "Select Gas", 10, 22);
        // Item 0 clears the slot, item 1 keeps typed constants, and items from FirstNamedGas on
        // load NamedGases.
        FCustomSelect[k] = GasCombo(
            this, Group, "eUG" + N + "Select",
            {"None", "User Defined ", "Halothone", "Isoflurane", "Enflurane", "Desflurane", "Argon"}, 10, 40, 130);
        // eUG1SelectChange reads this tag to know which of the three slots changed.
        FCustomSelect[k]->SetTag(k);
        GasLabel(this, Group, "Molecular  Weight", 160, 22);
        FCustomMW[k] = GasSpin(this, Group, "eUG" + N + "MW", "#0.00#", 160, 40, 80);
        GasLabel(this, Group, "g/mole", 160, 66);
        GasLabel(this, Group, "Viscosity Coef.", 260, 22);
        FCustomViscCoef[k] = GasSpin(this, Group, "eUG" + N + "ViscCoef", "#0.000#", 260, 40, 80);
        GasLabel(this, Group, "µP/°C", 260, 66);
        GasLabel(this, Group, "Viscosity Intercept", 370, 22);
        FCustomViscInt[k] = GasSpin(this, Group, "eUG" + N + "ViscInt", "#0.0#", 370, 40, 80);
        GasLabel(this, Group, "µP at 0 °C", 370, 66);
        // A molecular weight below 0 has no root.
        FCustomMW[k]->SetMinValue(0);
        FCustomMW[k]->SetOptions({eoLimitMin});
        // These fields feed the slot's constants, so an edit recomputes viscosity and molecular
        // weight. They stay disabled until the slot has a gas.
        for (TIcNumSpin* Spin : {FCustomMW[k], FCustomViscCoef[k], FCustomViscInt[k]}) {
            Spin->SetEnabled(false);
            Spin->OnValueChanged = [this](TObject* Sender) { actnUpdateViscMWExecute(Sender); };
        }
        FCustomSelect[k]->OnChange = [this](TObject* Sender) { eUG1SelectChange(Sender); };
    }
    eUG1Select = FCustomSelect[0], eUG2Select = FCustomSelect[1], eUG3Select = FCustomSelect[2];
    eUG1MW = FCustomMW[0], eUG2MW = FCustomMW[1], eUG3MW = FCustomMW[2];
    eUG1ViscCoef = FCustomViscCoef[0], eUG2ViscCoef = FCustomViscCoef[1], eUG3ViscCoef = FCustomViscCoef[2];
    eUG1ViscInt = FCustomViscInt[0], eUG2ViscInt = FCustomViscInt[1], eUG3ViscInt = FCustomViscInt[2];
}

bool TdlgGasCalculator::Execute(float BaroPressure)
{
    // Used by each MixtureProperties call in actnUpdateViscMWExecute.
    FBaroPressure = BaroPressure;
    // FormShow brings the balance up to date; doing it here as well would
    // tell of a bad sum twice.
    pcPages->SetActivePage(tsCalculator);
    // The snapshot is taken before the modal loop. Unless released, the guard puts it back on any
    // exit from this scope: Cancel, the close box, or an exception out of ShowModal.
    TScopeExit Restore([this, Saved = Entries()] { RestoreEntries(Saved); });
    const TModalResult Result = ShowModal();
    if (Result == mrOk) {
        Restore.Release();
        // The spin holds °C; the results go out in kelvin.
        FInspResult.Temperature = ConvertUnits(ucCelsius, ucKelvin, static_cast<float>(eInspTemperature->Value()));
        FInspResult.RelHumidity = static_cast<float>(eInspHumidity->Value());
        // The mixture values are those last computed by actnUpdateViscMWExecute, which
        // FormCloseQuery has just validated.
        FInspResult.Viscosity = FMixViscosity[0];
        FInspResult.MolWeight = FMixMolWeight[0];
        FExpResult.Temperature = ConvertUnits(ucCelsius, ucKelvin, static_cast<float>(eExpTemperature->Value()));
        FExpResult.RelHumidity = static_cast<float>(eExpHumidity->Value());
        FExpResult.Viscosity = FMixViscosity[1];
        FExpResult.MolWeight = FMixMolWeight[1];
    }
    return Result == mrOk;
}

TdlgGasCalculator::TEntries TdlgGasCalculator::Entries() const
{
    TEntries Saved;
    Saved.BalanceGas = FBalanceGas;
    // RestoreEntries walks the same component list with separate counters. Both walks must see the
    // same components in the same order, or the at calls throw std::out_of_range.
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (auto* Spin = dynamic_cast<TIcNumSpin*>(c))
            Saved.Values.push_back(Spin->Value());
        else if (auto* Combo = dynamic_cast<TComboBox*>(c))
            Saved.Choices.push_back(Combo->ItemIndex());
        else if (auto* Button = dynamic_cast<TRadioButton*>(c))
            Saved.Checked.push_back(Button->Checked());
        // A separate if and not another else, so a spin, list or radio also records its enabled
        // state, like every other control.
        if (auto* Control = dynamic_cast<TControl*>(c))
            Saved.Enabled.push_back(Control->Enabled());
    }
    return Saved;
}

void TdlgGasCalculator::RestoreEntries(const TEntries& Saved)
{
    {
        // Holding keeps each restored value from starting its own recompute.
        THold Hold(this);
        size_t Value = 0, Choice = 0, Check = 0, Enabled = 0;
        for (int i = 0; i < ComponentCount(); ++i) {
            TComponent* c = Components(i);
            if (auto* Spin = dynamic_cast<TIcNumSpin*>(c))
                Spin->SetValue(Saved.Values.at(Value++));
            else if (auto* Combo = dynamic_cast<TComboBox*>(c))
                Combo->SetItemIndex(Saved.Choices.at(Choice++));
            else if (auto* Button = dynamic_cast<TRadioButton*>(c))
                Button->SetChecked(Saved.Checked.at(Check++));
            if (auto* Control = dynamic_cast<TControl*>(c))
                Control->SetEnabled(Saved.Enabled.at(Enabled++));
        }
        // Written after the loop, so a radio click handler fired by the restored buttons cannot
        // leave its own balance behind.
        FBalanceGas = Saved.BalanceGas;
    }
    // The hold has ended by here, so this single recompute runs.
    actnUpdateBalanceExecute(this);
    actnUpdateViscMWExecute(this);
}

void TdlgGasCalculator::FormShow(TObject* Sender)
{
    FShown = true;
    // The first full computation happens here: the balance run also calls the viscosity and
    // molecular weight update, now that FShown is set.
    actnUpdateBalanceExecute(Sender);
}

void TdlgGasCalculator::FormHide(TObject* Sender)
{
    FShown = false;
}

void TdlgGasCalculator::FormCloseQuery(TObject* Sender, bool& CanClose)
{
    // Left without OK, what was being typed is not kept for the next time.
    if (ModalResult() != mrOk) {
        IcRestoreNumEdits(this);
        return;
    }
    // Typed values count; committing them recomputes and may already have
    // told the user about a bad sum.
    // A field that refuses its text keeps the dialog open, the field marked.
    const int Boxes = FErrorBoxes;
    if (!IcCommitNumEdits(this)) {
        CanClose = false;
        return;
    }
    // Inspiratory is checked first. Either side over 100 keeps the dialog open.
    if (PercentagesExceed100(0) || PercentagesExceed100(1)) {
        if (FErrorBoxes == Boxes)
            ShowPercentError();
        CanClose = false;
        return;
    }
    // Reached only once both sums are at most 100.
    if (!MixturesFitTheAnalyzer())
        CanClose = false;
}

bool TdlgGasCalculator::MixturesFitTheAnalyzer()
{
    // Stops at the first value out of range: inspiratory before expiratory, viscosity before
    // molecular weight on each side.
    for (int Side = 0; Side < 2; ++Side) {
        // The viscosity goes out in whole micropoise, the molecular weight in
        // hundredths of g/mole.
        const float Viscosity = FMixViscosity[Side];
        if (!FitsGasCount(Viscosity)) {
            // A positive mixture viscosity points at the custom gas with the highest viscosity,
            // and any other value at the lowest.
            const int k = CustomGasFarthest(Side, true, Viscosity > 0);
            TIcNumSpin* Field = nullptr;
            if (k >= 0) {
                // Its intercept, unless the slope over the temperature weighs more.
                const int j = gcCustom1 + k;
                // Intercept 147 with slope 0 at 22 °C gives 147 against 0, so the intercept field.
                // Intercept 10 with slope 2 at 37 °C gives 10 against 74, so the slope field.
                Field = std::fabs(FViscIntercept[j]) >= std::fabs(FViscSlope[j] * SideTemperature(Side))
                            ? FCustomViscInt[k]
                            : FCustomViscCoef[k];
            }
            TellPastTheAnalyzer(Side, "viscosity", FormatFloat("0.0", Viscosity) + " µP",
                                LimitsText(ViscosityLimits) + " µP", k, Field);
            return false;
        }
        const float MolWeight = FMixMolWeight[Side];
        // The check works on the molecular weight scaled to the analyzer's counts, computed in
        // double.
        if (!FitsGasCount(static_cast<double>(MolWeight) * MolWeightCounts)) {
            // Only the heaviest custom gas is named for the molecular weight.
            const int k = CustomGasFarthest(Side, false, true);
            TellPastTheAnalyzer(Side, "molecular weight", FormatFloat("0.00", MolWeight) + " g/mole",
                                LimitsText(MolWeightLimits) + " g/mole", k, k >= 0 ? FCustomMW[k] : nullptr);
            return false;
        }
    }
    return true;
}

void TdlgGasCalculator::TellPastTheAnalyzer(int Side, const std::string& Quantity, const std::string& Value,
                                            const std::string& Limits, int CustomGas, TIcNumSpin* Field)
{
    // With no custom gas found, the message names the custom gases in general and no field is
    // focused.
    const std::string Gas = CustomGas >= 0 ? "User Gas #" + std::to_string(CustomGas + 1) : "the custom gases";
    MessageDlg(std::string("The ") + (Side == 0 ? "inspiratory" : "expiratory") + " mixture's " + Quantity + ", " +
                   Value + ", is past what the analyzer takes: " + Limits + ".\nChange the " + Quantity + " of " +
                   Gas + " or its share.",
               mtError, {mbOK});
    if (!Field)
        return;
    // The custom gas fields live on the other tab, so it is brought up before the focus moves.
    pcPages->SetActivePage(tsCustomGases);
    Field->SetFocus();
    Field->SelectAll();
}

float TdlgGasCalculator::SideTemperature(int Side) const
{
    return static_cast<float>((Side == 0 ? eInspTemperature : eExpTemperature)->Value());
}

int TdlgGasCalculator::CustomGasFarthest(int Side, bool Viscosity, bool Up) const
{
    const TIcNumSpin* const* Spins = Side == 0 ? FInspSpins : FExpSpins;
    const float Temperature = SideTemperature(Side);
    int Farthest = -1;
    float FarthestValue = 0;
    for (int k = 0; k < 3; ++k) {
        const int j = gcCustom1 + k;
        // In the mixture: a share, and for the viscosity a weight.
        if (Spins[j]->Value() <= 0 || (Viscosity && FMolWeight[j] <= 0))
            continue;
        // A named gas has slope 0, so for Argon this is 209.9 at any temperature.
        const float Value = Viscosity ? FViscIntercept[j] + FViscSlope[j] * Temperature : FMolWeight[j];
        // Strict comparisons, so on a tie the lower slot wins.
        if (Farthest < 0 || (Up ? Value > FarthestValue : Value < FarthestValue)) {
            Farthest = k;
            FarthestValue = Value;
        }
    }
    return Farthest;
}

void TdlgGasCalculator::Percentages(int Side, double (&Percent)[EnteredGasCount]) const
{
    TIcNumSpin* const* Spins = Side == 0 ? FInspSpins : FExpSpins;
    for (int j = 0; j < EnteredGasCount; ++j)
        Percent[j] = Spins[j]->Value();
}

bool TdlgGasCalculator::PercentagesExceed100(int Side) const
{
    double Percent[EnteredGasCount];
    Percentages(Side, Percent);
    // The balance share is left out of the sum. For example, O2 20.93 plus CO2 5 gives 25.93,
    // which passes whatever the balance spin shows.
    return PercentSumWithoutBalance(Percent, FBalanceGas) > 100;
}

void TdlgGasCalculator::ShowPercentError()
{
    // FormCloseQuery compares this count before and after committing the fields.
    ++FErrorBoxes;
    MessageDlg(PercentError, mtError, {mbOK});
}

void TdlgGasCalculator::SetBalanceSpin(TIcNumSpin* Spin, double Value)
{
    // FSettingBalance is held true only while the spin is set, so the spin's value change does not
    // start another balance run.
    const TValueRollback<bool> Setting(FSettingBalance, true);
    Spin->SetValue(Value);
}

void TdlgGasCalculator::rbN2Click(TObject* Sender)
{
    const auto* Button = dynamic_cast<TRadioButton*>(Sender);
    if (!Button)
        return;
    // The old balance row is re-enabled for typing before the new one is disabled. Clicking the
    // current balance simply ends where it started.
    FInspSpins[FBalanceGas]->SetEnabled(true);
    FExpSpins[FBalanceGas]->SetEnabled(true);
    // FBalanceGas changes only here. Any row whose radio is enabled, custom rows included, can
    // become the balance.
    FBalanceGas = static_cast<int32_t>(Button->Tag());
    FInspSpins[FBalanceGas]->SetEnabled(false);
    FExpSpins[FBalanceGas]->SetEnabled(false);
    actnUpdateBalanceExecute(Sender);
    actnUpdateViscMWExecute(Sender);
}

void TdlgGasCalculator::actnUpdateBalanceExecute(TObject* Sender)
{
    // The balance spin written here, a held batch and a run already under
    // way (which repeats once it is done) do not start another.
    if (FSettingBalance || FHold > 0)
        return;
    // The running loop sees the pending flag and makes one more pass.
    if (FInBalance) {
        FBalancePending = true;
        return;
    }
    FInBalance = true;
    bool ErrorShown[2] = {false, false};
    // Runs at most four passes, even if changes keep arriving.
    for (int Pass = 0; Pass < 4; ++Pass) {
        FBalancePending = false;
        float Sum[2];
        for (int Side = 0; Side < 2; ++Side) {
            double Percent[EnteredGasCount];
            Percentages(Side, Percent);
            Sum[Side] = PercentSumWithoutBalance(Percent, FBalanceGas);
            // Each side shows the error at most once per call. Clamping the sum to 100 sets the
            // balance to 0, so a sum of 105 gives balance 0.
            if (Sum[Side] > 100) {
                if (!ErrorShown[Side])
                    ShowPercentError();
                ErrorShown[Side] = true;
                Sum[Side] = 100;
            }
        }
        // For the Respiration preset's expiratory side: 100 − (16 + 5) = 79 for N2.
        SetBalanceSpin(FInspSpins[FBalanceGas], 100 - Sum[0]);
        SetBalanceSpin(FExpSpins[FBalanceGas], 100 - Sum[1]);
        // This may zero the shares of custom gases that have no gas chosen. That fires this
        // handler again and marks another pass.
        actnUpdateViscMWExecute(Sender);
        if (!FBalancePending)
            break;
    }
    FInBalance = false;
}

void TdlgGasCalculator::actnUpdateViscMWExecute(TObject* Sender)
{
    // Idle while the dialog is hidden or a batch is held.
    if (!FShown || FHold > 0)
        return;
    if (FInViscMW) {
        FViscMWPending = true;
        return;
    }
    FInViscMW = true;
    for (int Pass = 0; Pass < 4; ++Pass) {
        FViscMWPending = false;
        for (int k = 0; k < 3; ++k) {
            const int j = gcCustom1 + k;
            // Item 0 (None) and no selection (−1) both clear the slot's constants and its shares
            // on both sides. Those SetValue calls fire the balance handler.
            if (FCustomSelect[k]->ItemIndex() <= 0) {
                FMolWeight[j] = 0;
                FViscSlope[j] = 0;
                FViscIntercept[j] = 0;
                FInspSpins[j]->SetValue(0);
                FExpSpins[j]->SetValue(0);
            } else {
                // User Defined uses whatever was typed. A named gas uses what eUG1SelectChange
                // wrote into these fields.
                FMolWeight[j] = static_cast<float>(FCustomMW[k]->Value());
                FViscSlope[j] = static_cast<float>(FCustomViscCoef[k]->Value());
                FViscIntercept[j] = static_cast<float>(FCustomViscInt[k]->Value());
            }
        }
        const TIcNumSpin* Humidity[2] = {eInspHumidity, eExpHumidity};
        for (int Side = 0; Side < 2; ++Side) {
            double Percent[EnteredGasCount];
            Percentages(Side, Percent);
            // The temperature goes in as the spin's °C value, with the side's humidity and the
            // pressure given to Execute.
            const TGasMixture Mix =
                MixtureProperties(FMolWeight, FViscIntercept, FViscSlope, Percent, SideTemperature(Side),
                                  static_cast<float>(Humidity[Side]->Value()), FBaroPressure);
            FMixViscosity[Side] = Mix.Viscosity;
            FMixMolWeight[Side] = Mix.MolWeight;
        }
        if (!FViscMWPending)
            break;
    }
    // The labels are refreshed once, after the last pass.
    eInspVisc->SetCaption(FormatFloat("0.0", FMixViscosity[0]));
    eExpVisc->SetCaption(FormatFloat("0.0", FMixViscosity[1]));
    eInspMW->SetCaption(FormatFloat("0.00", FMixMolWeight[0]));
    eExpMW->SetCaption(FormatFloat("0.00", FMixMolWeight[1]));
    FInViscMW = false;
}

void TdlgGasCalculator::eSettingsChange(TObject* Sender)
{
    const int Index = eSettings->ItemIndex();
    // Item 0 (None) and no selection leave the entries as they are.
    if (Index < 1 || Index > 2)
        return;
    const TGasPreset& P = Presets[Index - 1];
    {
        THold Hold(this);
        // Under the hold, the balance moves to N2 only through rbN2Click. Every share is then
        // cleared, custom rows included.
        rbN2->SetChecked(true);
        for (int j = 0; j < EnteredGasCount; ++j) {
            FInspSpins[j]->SetValue(0);
            FExpSpins[j]->SetValue(0);
        }
        eInspN2->SetValue(79);
        eInspO2->SetValue(P.InspO2);
        eExpN2->SetValue(79);
        eExpO2->SetValue(P.ExpO2);
        eExpCO2->SetValue(P.ExpCO2);
        eInspTemperature->SetValue(P.InspTemp);
        eInspHumidity->SetValue(P.InspRH);
        eExpTemperature->SetValue(P.ExpTemp);
        eExpHumidity->SetValue(P.ExpRH);
    }
    // The hold has ended, so the shares, viscosity and molecular weight are recomputed once for
    // the whole preset.
    actnUpdateBalanceExecute(Sender);
}

void TdlgGasCalculator::eUG1SelectChange(TObject* Sender)
{
    const auto* Combo = dynamic_cast<TComboBox*>(Sender);
    if (!Combo)
        return;
    // The tag set in BuildCustomGasesPage. Any other value is ignored.
    const int k = static_cast<int>(Combo->Tag());
    if (k < 0 || k > 2)
        return;
    const int j = gcCustom1 + k;
    TControl* const Controls[6] = {FBalanceButtons[j], FInspSpins[j], FExpSpins[j],
                                   FCustomMW[k],       FCustomViscCoef[k], FCustomViscInt[k]};
    {
        THold Hold(this);
        // The row and its constant fields are enabled first, so choosing any gas makes them
        // usable.
        for (TControl* Control : Controls)
            Control->SetEnabled(true);
        const int Index = Combo->ItemIndex();
        if (Index <= 0) {
            // A gas that is gone cannot stay the balance.
            if (FBalanceGas == j)
                rbN2->SetChecked(true);
            // Disabled only after the balance has moved away, so the row ends disabled whatever
            // rbN2Click enabled.
            for (TControl* Control : Controls)
                Control->SetEnabled(false);
        } else if (Index >= FirstNamedGas && Index < FirstNamedGas + static_cast<int>(std::size(NamedGases))) {
            const TNamedGas& Gas = NamedGases[Index - FirstNamedGas];
            FCustomMW[k]->SetValue(Gas.MolWeight);
            FCustomViscCoef[k]->SetValue(Gas.ViscCoef);
            FCustomViscInt[k]->SetValue(Gas.ViscIntercept);
        }
    }
    // The viscosity update inside this run zeroes the shares of a slot just set to None.
    actnUpdateBalanceExecute(Sender);
}
