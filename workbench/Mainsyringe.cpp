// Syringe calibration and verification, and the service password that
// shows the Calibration menu.
#include "workbench/Main.h"

#include "analyzer/Functions.h"
#include "analyzer/Serialfunctions.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/core/ScopeGuard.h"
#include "workbench/Entrydialogs.h"
#include "workbench/SyrCalDialog.h"

namespace {

// The syringe size travels as 16-bit whole millilitres.
constexpr double MinSyringeSize = 1;
constexpr double MaxSyringeSize = 65535;

}  // namespace

// Sends the size in ml with command 'F', switches the serial mode to '3' and runs the calibration
// dialog; the closing calibration command carries '1' only when the dialog returned scOK, and '0'
// on any other close. Cancelling the size entry returns after SendZero('F') with no calibration
// command sent.
void TMainForm::actnSyringeCalibrationExecute(TObject* Sender)
{
    if (!dlgValueEntry || !dlgSyrCal)
        return;
    // Lock is held for the whole exchange, including both dialogs.
    TDeviceCommandLock Lock(*this);
    dlgValueEntry->SetCaption("Calibration");
    dlgValueEntry->SetLabel("Syringe Size (ml):");
    dlgValueEntry->SetValue(3000);
    FProtocol->SendZero('F');
    // Sizes outside 1 to 65535 ml are refused by the entry dialog; the upper bound is the largest
    // 16-bit count.
    if (!dlgValueEntry->Execute(MinSyringeSize, MaxSyringeSize))
        return;
    const float Size = dlgValueEntry->Value();
    // Active holds FSyringeCalActive at true for the rest of this call, while the dialog runs.
    const TValueRollback<bool> Active(FSyringeCalActive, true);
    FProtocol->SendCalibration('F', TruncatedCount(Size));
    FProtocol->SendSerialMode('3');
    const bool Accepted = dlgSyrCal->Execute(Size, true) == scOK;
    FProtocol->SendCalibration(Accepted ? '1' : '0', 0);
}

void TMainForm::actnSyringeVerificationExecute(TObject* Sender)
{
    if (!dlgSyrCal)
        return;
    TDeviceCommandLock Lock(*this);
    FProtocol->SendZero('F');
    TSyrCalClose Closed = scClosed;
    {
        const TValueRollback<bool> Active(FSyringeCalActive, true);
        // -1 and false ask the dialog to verify rather than calibrate; scCalibrate as its result
        // moves straight on to calibration.
        Closed = dlgSyrCal->Execute(-1, false);
    }
    if (Closed == scCalibrate)
        actnSyringeCalibrationExecute(Sender);
}

void TMainForm::actnUnlockCalDiagExecute(TObject* Sender)
{
    if (!dlgPassword || !dlgPassword->Execute())
        return;
    // The menu is shown only on an exact match and stays visible afterwards.
    if (dlgPassword->Text() == CalibrationPassword)
        menuCalibration->SetVisible(true);
    else
        MessageDlg("Incorrect password.", mtError, TMsgDlgButtons{mbOK});
}
