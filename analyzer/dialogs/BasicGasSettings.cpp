/*
 * Builds and runs the basic gas dialog: gas type, gas temperature, relative humidity, ambient
 * temperature and correction mode. Execute keeps the caller's values, shows them with temperatures
 * converted from kelvin to °C, and runs the dialog modally. On OK it reads the controls back;
 * Cancel leaves every field as passed in. The Advanced button closes the dialog with its own
 * result and runs the advanced settings callback.
 */
#include "analyzer/dialogs/BasicGasSettings.h"

#include "analyzer/dialogs/Gasdialogcontrols.h"
#include "analyzer/Gasfunctions.h"

TdlgGasSettings* dlgGasSettings = nullptr;

namespace {
// Compared with ShowModal's result to decide whether to run the advanced settings callback.
constexpr TModalResult mrAdvanced = 5;
}

TdlgGasSettings::TdlgGasSettings(TComponent* Owner) : TForm(Owner)
{
    SetName("dlgGasSettings");
    SetCaption("Gas Settings");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(330);
    SetClientHeight(290);

    gbGasSettings = GasGroup(this, this, "Gas Settings", 8, 8, 314, 110);
    GasLabel(this, gbGasSettings, "Gas Type", 10, 22);
    // The list follows the gas index order 0 to 9, so a gas type serves directly as the item
    // index.
    cbGasType = GasCombo(this, gbGasSettings, "cbGasType",
                         {"Air", "O2", "Heliox", "N2O Bal O2", "He Bal O2", "N2 Bal O2", "User Defined", "CO2",
                          "N2", "N2O"},
                         140, 18, 150);
    GasLabel(this, gbGasSettings, "Temperature", 10, 52);
    eGasTemp = GasSpin(this, gbGasSettings, "eGasTemp", "#0.#", 140, 48);
    GasLabel(this, gbGasSettings, "°C", 212, 52);
    GasLabel(this, gbGasSettings, "Relative Humidity", 10, 82);
    eRelHum = GasSpin(this, gbGasSettings, "eRelHum", "#0.#", 140, 78);
    GasLabel(this, gbGasSettings, "%", 212, 82);
    LimitSpin(eGasTemp, GasTempLimits);
    LimitSpin(eRelHum, HumidityLimits);

    gbGasCorrection = GasGroup(this, this, "Gas Correction", 8, 124, 314, 84);
    GasLabel(this, gbGasCorrection, "Ambient Temperature", 10, 22);
    eAmbTemp = GasSpin(this, gbGasCorrection, "eAmbTemp", "#0.#", 140, 18);
    GasLabel(this, gbGasCorrection, "°C", 212, 22);
    LimitSpin(eAmbTemp, GasTempLimits);
    GasLabel(this, gbGasCorrection, "Correction Mode", 10, 52);
    // Same order as the advanced dialog's combo, which differs from the analyzer's numbering of
    // the modes.
    cbCorrMode = GasCombo(this, gbGasCorrection, "cbCorrMode", {"ATP", "BTPS", "STPD0", "STPD21 "}, 140, 48, 150);

    btnOK = GasButton(this, this, "btnOK", "OK", mrOk, 30, 250);
    btnOK->SetDefault(true);
    btnCancel = GasButton(this, this, "btnCancel", "Cancel", mrCancel, 126, 250);
    btnCancel->SetCancel(true);
    btnAdvanced = GasButton(this, this, "btnAdvanced", "Advanced", mrAdvanced, 222, 250);

    lblNotReported = NotReportedLabel(this, this, 16, 220);

    IcHoldNumEdits(this);
    IcCommitNumEditsOnOk(this);
    RefuseNotReported(this);
    DoCreate();
}

bool TdlgGasSettings::Execute(TGasType GasType, int32_t GasTempK, int32_t RelHumidity, int32_t AmbientK,
                              TCorrectionMode CorrectionMode)
{
    FGasType = GasType;
    FGasTemp = GasTempK;
    FRelHumidity = RelHumidity;
    FAmbientTemp = AmbientK;
    FCorrectionMode = CorrectionMode;

    cbGasType->SetItemIndex(GasType);
    // The mode is mapped to the combo's order; on OK the field becomes that combo index instead of
    // the analyzer's number.
    cbCorrMode->SetItemIndex(CorrectionModeComboIndex(CorrectionMode));
    ShowKelvinAsCelsius(eGasTemp, static_cast<float>(GasTempK));
    // Humidity arrives as a whole number and is shown as a float; on OK ValueAsInt brings it back
    // to an int.
    ShowGasValue(eRelHum, static_cast<float>(RelHumidity));
    ShowKelvinAsCelsius(eAmbTemp, static_cast<float>(AmbientK));
    ShowNotReported(lblNotReported, {eGasTemp, eRelHum, eAmbTemp});

    const TModalResult Result = ShowModal();
    if (Result == mrOk) {
        // A gas type the list does not hold stays as the analyzer gave it.
        if (cbGasType->ItemIndex() >= 0)
            FGasType = cbGasType->ItemIndex();
        FCorrectionMode = cbCorrMode->ItemIndex();
        // Both temperatures go back from the °C spins to whole kelvin.
        FGasTemp = CelsiusToWholeKelvin(eGasTemp->Value());
        FAmbientTemp = CelsiusToWholeKelvin(eAmbTemp->Value());
        FRelHumidity = eRelHum->ValueAsInt();
    } else if (Result == mrAdvanced && actnAdvancedGasSettingsExecute) {
        actnAdvancedGasSettingsExecute();
    }
    return Result == mrOk;
}
