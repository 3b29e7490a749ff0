/*
 * Builds and runs the dialog that edits both full gas records, the ambient temperature and the
 * correction mode. The constructor lays out two identical four-spin groups through GasRecordGroup,
 * then the correction group and the buttons. Execute loads the caller's values into the spins,
 * shows the dialog modally, and on OK reads them back into the fields the getters return.
 * Temperatures arrive in kelvin and are shown in °C. The calculator button closes the dialog with
 * its own result and runs the calculator callback instead.
 */
#include "analyzer/dialogs/AdvancedGasSettings.h"

#include "analyzer/dialogs/Gasdialogcontrols.h"
#include "analyzer/Gasfunctions.h"

TdlgAdvGasSettings* dlgAdvGasSettings = nullptr;

namespace {
// The calculator button's modal result; Execute compares ShowModal's return with it to decide
// whether to run the calculator.
constexpr TModalResult mrGasCalculator = 5;
}

TdlgAdvGasSettings::TdlgAdvGasSettings(TComponent* Owner) : TForm(Owner)
{
    SetName("dlgAdvGasSettings");
    SetCaption("Advanced Gas Settings");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(560);
    SetClientHeight(310);

    gbInspGas = GasGroup(this, this, "Inpiratory Gas Settings", 8, 8, 268, 140);
    // The returned spin pointers are copied into the members that Execute reaches later.
    const TGasSpins Insp = GasRecordGroup(gbInspGas, "Insp");
    eInspGasTemp = Insp.Temp;
    eInspRelHum = Insp.RelHum;
    eInspVisc = Insp.Visc;
    eInspMW = Insp.MW;
    gbExpGas = GasGroup(this, this, "Expiratory Gas Settings", 284, 8, 268, 140);
    const TGasSpins Exp = GasRecordGroup(gbExpGas, "Exp");
    eExpGasTemp = Exp.Temp;
    eExpRelHum = Exp.RelHum;
    eExpVisc = Exp.Visc;
    eExpMW = Exp.MW;

    gbGasCorrection = GasGroup(this, this, "Gas Correction", 8, 154, 544, 84);
    GasLabel(this, gbGasCorrection, "Ambient Temperature", 10, 22);
    eAmbTemp = GasSpin(this, gbGasCorrection, "eAmbTemp", "#0.#", 140, 18);
    GasLabel(this, gbGasCorrection, "°C", 212, 22);
    LimitSpin(eAmbTemp, GasTempLimits);
    GasLabel(this, gbGasCorrection, "Correction Mode", 10, 52);
    eCorrMode = GasCombo(this, gbGasCorrection, "eCorrMode", {"ATP", "BTPS", "STPD0", "STPD21"}, 140, 48, 150);

    btnCalculator = GasButton(this, this, "btnCalculator", "Gas Calculator", mrGasCalculator, 8, 272);
    btnOk = GasButton(this, this, "btnOk", "OK", mrOk, 366, 272);
    btnOk->SetDefault(true);
    btnCancel = GasButton(this, this, "btnCancel", "Cancel", mrCancel, 462, 272);
    btnCancel->SetCancel(true);

    lblNotReported = NotReportedLabel(this, this, 16, 246);

    // These run once every spin and button exists, and before DoCreate.
    IcHoldNumEdits(this);
    IcCommitNumEditsOnOk(this);
    RefuseNotReported(this);
    DoCreate();
}

TdlgAdvGasSettings::TGasSpins TdlgAdvGasSettings::GasRecordGroup(TGroupBox* Group, const std::string& Side)
{
    TGasSpins Spins{};
    GasLabel(this, Group, "Temperature", 10, 22);
    // Names are built from Side, so "Insp" yields eInspGasTemp, eInspRelHum, eInspVisc and
    // eInspMW, matching the member names.
    Spins.Temp = GasSpin(this, Group, "e" + Side + "GasTemp", "#0.#", 130, 18);
    GasLabel(this, Group, "°C", 202, 22);
    GasLabel(this, Group, "Relative Humidity", 10, 52);
    Spins.RelHum = GasSpin(this, Group, "e" + Side + "RelHum", "#0.#", 130, 48);
    GasLabel(this, Group, "%", 202, 52);
    GasLabel(this, Group, "Viscosity", 10, 82);
    Spins.Visc = GasSpin(this, Group, "e" + Side + "Visc", "#0.0", 130, 78);
    GasLabel(this, Group, "µP", 202, 82);
    GasLabel(this, Group, "Molecular Weight", 10, 112);
    Spins.MW = GasSpin(this, Group, "e" + Side + "MW", "#0.00", 130, 108);
    GasLabel(this, Group, "g/mole", 202, 112);
    // Each spin gets the bounds of its own quantity; the gas temperature shares GasTempLimits with
    // the ambient spin.
    LimitSpin(Spins.Temp, GasTempLimits);
    LimitSpin(Spins.RelHum, HumidityLimits);
    LimitSpin(Spins.Visc, ViscosityLimits);
    LimitSpin(Spins.MW, MolWeightLimits);
    return Spins;
}

void TdlgAdvGasSettings::ShowGas(const TGasSpins& Spins, const TGasProperties& Gas)
{
    ShowKelvinAsCelsius(Spins.Temp, Gas.Temperature);
    ShowGasValue(Spins.RelHum, Gas.RelHumidity);
    ShowGasValue(Spins.Visc, Gas.Viscosity);
    ShowGasValue(Spins.MW, Gas.MolWeight);
}

void TdlgAdvGasSettings::TakeGas(const TGasSpins& Spins, TGasProperties& Gas)
{
    Gas.MolWeight = static_cast<float>(Spins.MW->Value());
    Gas.Viscosity = static_cast<float>(Spins.Visc->Value());
    Gas.RelHumidity = static_cast<float>(Spins.RelHum->Value());
    Gas.Temperature = SpinKelvin(Spins.Temp);
}

bool TdlgAdvGasSettings::Execute(const TGasProperties& Insp, const TGasProperties& Exp, int32_t AmbientK,
                                 TCorrectionMode CorrectionMode)
{
    // Stored before the modal loop, so after Cancel or the calculator the getters return exactly
    // what was passed in.
    FInspGas = Insp;
    FExpGas = Exp;
    FAmbientTemp = AmbientK;
    FCorrectionMode = CorrectionMode;

    // Grouping each side's members into a TGasSpins lets one ShowGas and one TakeGas serve both
    // records.
    const TGasSpins InspSpins{eInspGasTemp, eInspRelHum, eInspVisc, eInspMW};
    const TGasSpins ExpSpins{eExpGasTemp, eExpRelHum, eExpVisc, eExpMW};
    ShowGas(InspSpins, Insp);
    ShowGas(ExpSpins, Exp);
    ShowKelvinAsCelsius(eAmbTemp, static_cast<float>(AmbientK));
    // The combo lists ATP, BTPS, STPD0 and STPD21, which is not the analyzer's order, so the mode
    // is mapped to a combo index first.
    eCorrMode->SetItemIndex(CorrectionModeComboIndex(CorrectionMode));
    ShowNotReported(lblNotReported, {eInspGasTemp, eInspRelHum, eInspVisc, eInspMW, eExpGasTemp, eExpRelHum,
                                     eExpVisc, eExpMW, eAmbTemp});

    const TModalResult Result = ShowModal();
    if (Result == mrOk) {
        // Stored as the combo index, so after OK the mode no longer uses the analyzer's numbering:
        // BTPS comes back as 1, not 2.
        FCorrectionMode = eCorrMode->ItemIndex();
        TakeGas(InspSpins, FInspGas);
        TakeGas(ExpSpins, FExpGas);
        // The ambient spin holds °C; the value is converted back and kept as whole kelvin in an
        // int field.
        FAmbientTemp = CelsiusToWholeKelvin(eAmbTemp->Value());
    } else if (Result == mrGasCalculator && actnGasCalculatorExecute) {
        actnGasCalculatorExecute();
    }
    return Result == mrOk;
}
