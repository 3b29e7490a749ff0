/*
 * Builds the Breath Detect dialog in code and runs it modally. The constructor lays out a spin
 * edit limited to 0 through the protocol's maximum count in hundredths, a note that shows only
 * when no threshold was reported, and OK, Cancel and Default buttons. The entry check and the
 * no-value refusal keep the dialog open on a value the analyzer would misread, or on a blank.
 * Execute stores the port and device kind that btnDefaultClick reads, and takes the value back
 * only after OK.
 */
#include "workbench/Threshold.h"

#include "analyzer/Functions.h"
#include "analyzer/Serialfunctions.h"
#include "analyzer/Types.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/StdCtrls.h"
#include "widgets/IcNumEdit.h"
#include "workbench/Entrydialogs.h"

TdlgThreshold* dlgThreshold = nullptr;

namespace {

// The status frame's word for "no threshold".
constexpr int32_t NoThresholdCount = 0x7FFF;

}  // namespace

TdlgThreshold::TdlgThreshold(TComponent* Owner) : TForm(Owner)
{
    SetName("dlgThreshold");
    SetCaption("Breath Detect");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(280);
    SetClientHeight(100);

    Label1 = NewControl<TLabel>(this, this, "Label1", "Breath Detect Threshold", 16, 22);
    eThreshold = NewControl<TIcNumSpin>(this, this, "eThreshold", "", 160, 18, 70);
    eThreshold->SetFormatStr("#0.00#");
    eThreshold->SetIncrement(1);
    eThreshold->SetMinValue(0);
    // The protocol's limit is a count of hundredths of L/min, so dividing by 100 gives the largest
    // value in L/min.
    eThreshold->SetMaxValue(TZEBBSerialProtocol::MaxBreathThreshold / 100.0);
    eThreshold->SetOptions({eoLimitMin, eoLimitMax});
    Label2 = NewControl<TLabel>(this, this, "Label2", "Lpm", 236, 22);
    lblNotReported = NewControl<TLabel>(this, this, "lblNotReported", NotReportedNote, 16, 42);
    lblNotReported->SetVisible(false);
    // The analyzer reads the word 7FFF hex as no threshold at all.
    eThreshold->SetEntryCheck([](double Value) {
        // The value is truncated to a count of hundredths: 327.67 gives 32767, which is 0x7FFF and
        // is refused with the message, while 327.66 and 327.68 pass.
        return TruncatedCount(Value, 2) == NoThresholdCount
                   ? std::string("the analyzer reads 327.67 L/min as \"no value\"; 327.66 or 327.68 is taken")
                   : std::string();
    });

    btnOK = NewControl<TButton>(this, this, "btnOK", "OK", 16, 62, 75, 25);
    btnOK->SetModalResult(mrOk);
    btnOK->SetDefault(true);
    btnCancel = NewControl<TButton>(this, this, "btnCancel", "Cancel", 102, 62, 75, 25);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetCancel(true);
    btnDefault = NewControl<TButton>(this, this, "btnDefault", "Default", 188, 62, 75, 25);
    btnDefault->OnClick = [this](TObject* Sender) { btnDefaultClick(Sender); };

    IcHoldNumEdits(this);
    IcCommitNumEditsOnOk(this);
    // A blank where no threshold was reported is refused, however OK comes.
    eThreshold->SetNoValueRefusal(std::string(NotReportedNote) + "\nNothing is sent until then.");
    DoCreate();
}

bool TdlgThreshold::Execute(int32_t FlowPort, int32_t DeviceKind, float Threshold)
{
    // NoValue is the sentinel for "never reported"; only that case blanks the field and shows the
    // note.
    const bool Reported = Threshold != NoValue;
    if (Reported)
        eThreshold->SetValue(Threshold);
    else
        eThreshold->ClearValue();
    lblNotReported->SetVisible(!Reported);
    FFlowPort = FlowPort;
    FDeviceKind = DeviceKind;
    // Stored before the dialog is shown, so after Cancel, Threshold() returns the value that was
    // passed in.
    FThreshold = Threshold;
    if (ShowModal() != mrOk)
        return false;
    FThreshold = static_cast<float>(eThreshold->Value());
    return true;
}

void TdlgThreshold::btnDefaultClick(TObject* Sender)
{
    // For any other device kind, Default leaves the shown value as it is.
    if (FDeviceKind >= 0 && FDeviceKind <= 2)
        eThreshold->SetValue(FFlowPort == 1 ? 2.0 : 0.5);
}
