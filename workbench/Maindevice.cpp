// Single commands to the analyzer: zeroing, flow port, breath detection and
// its threshold, barometric pressure, the flow linearization tables, the
// firmware loader and the gas settings. Each holds the device-command lock
// while it waits for the analyzer.
#include "workbench/Main.h"

#include "analyzer/Functions.h"
#include "analyzer/Gasfunctions.h"
#include "analyzer/Serialfunctions.h"
#include "analyzer/dialogs/AdvancedGasSettings.h"
#include "analyzer/dialogs/BasicGasSettings.h"
#include "analyzer/dialogs/CalculatorGasSettings.h"
#include "analyzer/dialogs/FlashLoadDialog.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/serial/ApdComPort.h"
#include "platform/serial/SerialPorts.h"
#include "workbench/Entrydialogs.h"
#include "workbench/Threshold.h"

#include <cmath>

namespace {

// The analyzer takes a barometric pressure strictly between 500 and 800
// mmHg; with the entry's one decimal, these are the nearest values inside.
constexpr double MinBaroPressure = 500.1;
constexpr double MaxBaroPressure = 799.9;

// Whole kelvin or percent as the gas dialogs are handed them.
int32_t Whole(float Value)
{
    return std::isfinite(Value) ? static_cast<int32_t>(std::trunc(Value)) : 0;
}

bool GasChanged(const TGasProperties& Stored, const TGasProperties& Chosen)
{
    return GasPropertiesChanged(Stored, Chosen.Temperature, Chosen.RelHumidity, Chosen.Viscosity, Chosen.MolWeight);
}

bool SendGasRecord(TZEBBSerialProtocol& Protocol, uint8_t Channel, const TGasProperties& Gas)
{
    return Protocol.SendGasProperties(Channel, Gas.Temperature, Gas.RelHumidity, Gas.Viscosity, Gas.MolWeight);
}

}  // namespace

// ------------------------------------------------------- unanswered commands

bool TMainForm::CommandAnswered(const TAction* Action, bool Acked)
{
    // A command refused before anything went out (a value no frame can
    // carry) leaves the last frame's acknowledgement: that is no silence of
    // the analyzer's.
    if (Acked || FProtocol->Acked())
        return true;
    const std::string What = "\"" + StripHotkey(Action->Caption()) + "\" was not done: ";
    if (!CommPort->Open()) {
        MessageDlg(What + "no serial port is open.\nChoose the analyzer's port in Communications > Comm Port, or "
                          "search for it (Communications > Search).",
                   mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    const std::string Port = PortDisplayName(CommPort->ComNumber());
    const std::string Why = FProtocol->Nacked()
                                ? "the analyzer on " + Port + " refused the command each time it was sent (the "
                                  "line garbles what is sent)."
                                : "the analyzer on " + Port + " did not answer.";
    MessageDlg(What + Why +
                   "\nCheck that the analyzer is switched on and its cable plugged in firmly, then search for it "
                   "(Communications > Search).",
               mtError, TMsgDlgButtons{mbOK});
    return false;
}

// ------------------------------------------------------------------ zeroing

void TMainForm::ZeroExecute(const TAction* Action, const char* Confirmation, std::initializer_list<char> Codes)
{
    if (Confirmation &&
        MessageDlg(Confirmation, mtInformation, TMsgDlgButtons{mbOK, mbCancel}) != mrOk)
        return;
    TDeviceCommandLock Lock(*this);
    // A code the analyzer did not take ends the zeroing: the next would
    // only wait as long again.
    for (char Code : Codes)
        if (!CommandAnswered(Action, FProtocol->SendZero(Code)))
            return;
}

void TMainForm::actnZeroAutoExecute(TObject* Sender)
{
    ZeroExecute(actnZeroAuto, nullptr, {'1'});
}

void TMainForm::actnZeroManualExecute(TObject* Sender)
{
    ZeroExecute(actnZeroManual, nullptr, {'0'});
}

void TMainForm::actnZeroAllExecute(TObject* Sender)
{
    ZeroExecute(actnZeroAll, "Disconnect pressure from the High and \r\nLow Pressure ports.  Click Ok to zero.",
                {'2', 'b'});
}

void TMainForm::actnZeroFlowExecute(TObject* Sender)
{
    ZeroExecute(actnZeroFlow, nullptr, {'F'});
}

void TMainForm::actnZeroHPressExecute(TObject* Sender)
{
    ZeroExecute(actnZeroHPress, "Disconnect pressure from the High Pressure port.  \r\nClick Ok to zero.", {'H'});
}

void TMainForm::actnZeroLPressExecute(TObject* Sender)
{
    ZeroExecute(actnZeroLPress, "Disconnect pressure from the Low Pressure port.  \r\nClick Ok to zero.", {'L'});
}

void TMainForm::actnZeroVolumeExecute(TObject* Sender)
{
    ZeroExecute(actnZeroVolume, nullptr, {'V'});
}

void TMainForm::actnZeroOxygen21Execute(TObject* Sender)
{
    ZeroExecute(actnZeroOxygen21, nullptr, {'O'});
}

void TMainForm::actnZeroOxygen100Execute(TObject* Sender)
{
    ZeroExecute(actnZeroOxygen100, nullptr, {'C'});
}

// ------------------------------------------------ flow port, breath detect

void TMainForm::actnFlowPortHighExecute(TObject* Sender)
{
    TDeviceCommandLock Lock(*this);
    CommandAnswered(actnFlowPortHigh, FProtocol->SendFlowPort('2'));
}

void TMainForm::actnFlowPortLowExecute(TObject* Sender)
{
    TDeviceCommandLock Lock(*this);
    CommandAnswered(actnFlowPortLow, FProtocol->SendFlowPort('1'));
}

void TMainForm::BreathDetectExecute(const TAction* Action, char Mode)
{
    TDeviceCommandLock Lock(*this);
    CommandAnswered(Action, FProtocol->SendBreathDetectMode(Mode));
}

void TMainForm::actnBDBiDiExecute(TObject* Sender)
{
    BreathDetectExecute(actnBDBiDi, '1');
}

void TMainForm::actnBDUniInspExecute(TObject* Sender)
{
    BreathDetectExecute(actnBDUniInsp, '2');
}

void TMainForm::actnBDUniExpExecute(TObject* Sender)
{
    BreathDetectExecute(actnBDUniExp, '3');
}

void TMainForm::actnBDNoneExecute(TObject* Sender)
{
    BreathDetectExecute(actnBDNone, '0');
}

void TMainForm::actnBDThresholdExecute(TObject* Sender)
{
    if (!dlgThreshold)
        return;
    TDeviceCommandLock Lock(*this);
    // The dialog keeps the threshold within what the analyzer takes.
    if (!dlgThreshold->Execute(FFlowPort, FDeviceKind, FBreathThreshold))
        return;
    CommandAnswered(actnBDThreshold,
                    FProtocol->SendBreathThreshold(NearestWhole(static_cast<double>(dlgThreshold->Threshold()) * 100.0)));
}

// ------------------------------------------------------ barometric pressure

void TMainForm::actnBarometricPressureExecute(TObject* Sender)
{
    if (!dlgValueEntry)
        return;
    TDeviceCommandLock Lock(*this);
    const TSignalStats& Baro = FLiveData.SignalStats(sigBaroPressure);
    dlgValueEntry->SetCaption("Barometric Pressure");
    dlgValueEntry->SetLabel("Barometric Pressure (mmHg):");
    dlgValueEntry->SetValue(Baro.CurrentIn(Baro.DisplayUnit()));
    // The field keeps the entry within what the analyzer takes.
    if (!dlgValueEntry->Execute(MinBaroPressure, MaxBaroPressure))
        return;
    CommandAnswered(actnBarometricPressure, FProtocol->SendCalibration('B', dlgValueEntry->GetRoundedValue()));
}

// ------------------------------------------------- linearization tables

void TMainForm::ReadFlowTableExecute(char Table, const std::string& Title, const std::string& Suffix)
{
    if (FDeviceKind == dkHandheld || !FConnected)
        return;
    TDeviceCommandLock Lock(*this);
    dlgSaveTable->SetTitle(Title);
    dlgSaveTable->SetFileName(FLiveData.SerialNumber() + Suffix);
    if (!dlgSaveTable->Execute())
        return;
    const std::string Chosen = dlgSaveTable->FileName();
    const std::string FileName = ChangeFileExt(Chosen, ".zrb");
    // The dialog asked about the name chosen; the name written may differ.
    if (FileName != Chosen && FileExists(FileName) &&
        MessageDlg(ExtractFileName(FileName) + " already exists.\nDo you want to replace it?", mtWarning,
                   mbYesNo) != mrYes)
        return;
    if (FProtocol->ReadFlowTable(Table, FileName) == ftWritten)
        MessageDlg("Linearization Table Saved.", mtInformation, TMsgDlgButtons{mbOK});
    else
        MessageDlg("Error Reading Linearization Table\n" + FProtocol->FlowTableError(), mtError,
                   TMsgDlgButtons{mbOK});
}

void TMainForm::LoadFlowTableExecute(char Table, const std::string& Title)
{
    if (FDeviceKind == dkHandheld || !FConnected)
        return;
    TDeviceCommandLock Lock(*this);
    dlgOpenTable->SetTitle(Title);
    if (!dlgOpenTable->Execute())
        return;
    if (FProtocol->LoadFlowTable(Table, dlgOpenTable->FileName()))
        MessageDlg("Linearization Table Loaded.", mtInformation, TMsgDlgButtons{mbOK});
    else
        MessageDlg("Error Loading Linearization Table\n" + FProtocol->FlowTableError(), mtError,
                   TMsgDlgButtons{mbOK});
}

void TMainForm::actnReadLowFlowTableExecute(TObject* Sender)
{
    ReadFlowTableExecute('1', "Save Low Flow Linearization Table As", " LF.zrb");
}

void TMainForm::actnReadHighFlowTableExecute(TObject* Sender)
{
    ReadFlowTableExecute('2', "Save High Flow Linearization Table As", " HF.zrb");
}

void TMainForm::actnLoadLowFlowTableExecute(TObject* Sender)
{
    LoadFlowTableExecute('1', "Open Low Flow Linearization Table");
}

void TMainForm::actnLoadHighFlowTableExecute(TObject* Sender)
{
    LoadFlowTableExecute('2', "Open High Flow Linearization Table");
}

void TMainForm::SetupTableDialogs()
{
    dlgSaveTable->SetFilter("VI Duri Linearization Table|*.zrb");
    dlgSaveTable->SetFileName("noname.zrb");
    dlgSaveTable->SetDefaultExt("zrb");
    TOpenOptions Save = dlgSaveTable->Options();
    Save << ofOverwritePrompt;
    dlgSaveTable->SetOptions(Save);
    dlgOpenTable->SetFilter("VI Duri Linearization Table|*.zrb|All Files|*.*");
    TOpenOptions Open = dlgOpenTable->Options();
    Open << ofFileMustExist;
    dlgOpenTable->SetOptions(Open);
}

// ------------------------------------------------------------- firmware

void TMainForm::actnLoadFirmwareExecute(TObject* Sender)
{
    if (!dlgFlashLoad)
        return;
    TFlashLoadResult Result = flNothingSent;
    {
        TDeviceCommandLock Lock(*this);
        Result = dlgFlashLoad->Execute();
    }
    switch (Result) {
    case flNothingSent:
        // The analyzer keeps its firmware and streams on (the dialog said why).
        return;
    case flFailed:
        // The boot loader holds an erased flash: nothing streams, and the
        // dialog said the firmware must be loaded again.
        FConnected = false;
        return;
    case flLoaded:
        break;
    }
    // The analyzer restarts with the new firmware, and the line stands at
    // the boot loader's rate: nothing streams until it is found again.
    FConnected = false;
    OfferSearch("The firmware load has ended. The analyzer restarts now and must be found again before it "
                "sends data: wait until it has restarted, then search for it.");
}

// ------------------------------------------------------------ gas settings

void TMainForm::actnGasSettingsExecute(TObject* Sender)
{
    if (!dlgGasSettings)
        return;
    TDeviceCommandLock Lock(*this);
    dlgGasSettings->actnAdvancedGasSettingsExecute = [this] { actnAdvancedGasSettings->Execute(); };
    // The dialog is handed whole numbers; its answer is compared with what
    // it was handed, so confirming it unchanged sends nothing.
    const int32_t GasTemp = Whole(FInspGas.Temperature);
    const int32_t RelHum = Whole(FInspGas.RelHumidity);
    const int32_t Ambient = Whole(FAmbientTemp);
    if (!dlgGasSettings->Execute(FGasType, GasTemp, RelHum, Ambient, FCorrectionMode))
        return;
    // A setting the analyzer did not take ends the sending, said once.
    auto Took = [this](bool Acked) { return CommandAnswered(actnGasSettings, Acked); };
    if (dlgGasSettings->GasType() != FGasType && !Took(FProtocol->SendGasType(dlgGasSettings->GasType())))
        return;
    if (dlgGasSettings->CorrectionMode() != CorrectionModeComboIndex(FCorrectionMode) &&
        !Took(FProtocol->SendCorrectionMode(dlgGasSettings->CorrectionMode())))
        return;
    if (dlgGasSettings->GasTemp() != GasTemp &&
        !(Took(FProtocol->SendGasTemperature(TZEBBSerialProtocol::ChannelInsp, dlgGasSettings->GasTemp())) &&
          Took(FProtocol->SendGasTemperature(TZEBBSerialProtocol::ChannelExp, dlgGasSettings->GasTemp()))))
        return;
    if (dlgGasSettings->AmbientTemp() != Ambient &&
        !Took(FProtocol->SendGasTemperature(TZEBBSerialProtocol::ChannelAmbient, dlgGasSettings->AmbientTemp())))
        return;
    if (dlgGasSettings->RelHumidity() != RelHum &&
        Took(FProtocol->SendGasHumidity(TZEBBSerialProtocol::ChannelInsp, dlgGasSettings->RelHumidity())))
        Took(FProtocol->SendGasHumidity(TZEBBSerialProtocol::ChannelExp, dlgGasSettings->RelHumidity()));
}

void TMainForm::actnAdvancedGasSettingsExecute(TObject* Sender)
{
    if (!dlgAdvGasSettings)
        return;
    TDeviceCommandLock Lock(*this);
    dlgAdvGasSettings->actnGasCalculatorExecute = [this] { actnGasCalculator->Execute(); };
    const int32_t Ambient = Whole(FAmbientTemp);
    if (!dlgAdvGasSettings->Execute(FInspGas, FExpGas, Ambient, FCorrectionMode))
        return;
    const bool InspChanged = GasChanged(FInspGas, dlgAdvGasSettings->InspGas());
    const bool ExpChanged = GasChanged(FExpGas, dlgAdvGasSettings->ExpGas());
    auto Took = [this](bool Acked) { return CommandAnswered(actnAdvancedGasSettings, Acked); };
    if (InspChanged &&
        !Took(SendGasRecord(*FProtocol, TZEBBSerialProtocol::ChannelInsp, dlgAdvGasSettings->InspGas())))
        return;
    if (ExpChanged && !Took(SendGasRecord(*FProtocol, TZEBBSerialProtocol::ChannelExp, dlgAdvGasSettings->ExpGas())))
        return;
    if (dlgAdvGasSettings->AmbientTemp() != Ambient &&
        !Took(FProtocol->SendGasTemperature(TZEBBSerialProtocol::ChannelAmbient, dlgAdvGasSettings->AmbientTemp())))
        return;
    if (dlgAdvGasSettings->CorrectionMode() != CorrectionModeComboIndex(FCorrectionMode) &&
        !Took(FProtocol->SendCorrectionMode(dlgAdvGasSettings->CorrectionMode())))
        return;
    if (InspChanged || ExpChanged)
        Took(FProtocol->SendGasLetter('U'));
}

void TMainForm::actnGasCalculatorExecute(TObject* Sender)
{
    if (!dlgGasCalculator)
        return;
    TDeviceCommandLock Lock(*this);
    if (!dlgGasCalculator->Execute(760))
        return;
    SendChangedGasRecords(dlgGasCalculator->InspResult(), dlgGasCalculator->ExpResult());
}

void TMainForm::SendChangedGasRecords(const TGasProperties& Insp, const TGasProperties& Exp)
{
    const bool InspChanged = GasChanged(FInspGas, Insp);
    const bool ExpChanged = GasChanged(FExpGas, Exp);
    auto Took = [this](bool Acked) { return CommandAnswered(actnGasCalculator, Acked); };
    if (InspChanged && !Took(SendGasRecord(*FProtocol, TZEBBSerialProtocol::ChannelInsp, Insp)))
        return;
    if (ExpChanged && !Took(SendGasRecord(*FProtocol, TZEBBSerialProtocol::ChannelExp, Exp)))
        return;
    if (InspChanged || ExpChanged)
        Took(FProtocol->SendGasLetter('U'));
}
