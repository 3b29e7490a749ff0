/*
 * Wraps the platform print dialog. Each Execute builds a fresh TPrintDialog, names it and loads it
 * from the object's fields. It then runs the dialog through TaskModalDialog between OnShow and
 * OnClose. On confirmation it reads the printer's device, driver and port again and copies the
 * dialog's answers back into the fields. RpExecutePrintDialog drives a TRpPrintDialog for a
 * report's print setup and writes the choice into that setup only after the paper check passes.
 */
#include "report/dialogs/RpPrnSu.h"

#include "platform/application/Application.h"
#include "report/RpReport.h"

#include <string>

bool TRpCommonDialog::TaskModalDialog(TPrintDialog& Dialog)
{
    // OnClose fires whether the user confirmed or cancelled; the dialog's result is only passed
    // through.
    DoShow();
    const bool Confirmed = Dialog.Execute();
    DoClose();
    return Confirmed;
}

void TRpCommonDialog::DoShow()
{
    // The handler is called through a local copy, so a handler that reassigns OnShow does not
    // replace the function while it runs.
    if (const TNotifyEvent Handler = OnShow)
        Handler(this);
}

void TRpCommonDialog::DoClose()
{
    if (const TNotifyEvent Handler = OnClose)
        Handler(this);
}

// The application's printer is taken once here; every later device, driver and port read comes
// from it.
TRpBasePrintDialog::TRpBasePrintDialog(TComponent* AOwner) : TRpCommonDialog(AOwner), FPrinter(::Printer()) {}

void TRpBasePrintDialog::GetPrinter()
{
    FDevice = FPrinter->Device();
    FDriver = FPrinter->Driver();
    FPort = FPrinter->Port();
}

void TRpBasePrintDialog::NameDialog(TPrintDialog& Dialog, const std::string& Default) const
{
    // An empty component name falls back to Default, so the platform dialog always carries a name.
    Dialog.SetName(Name().empty() ? Default : Name());
}

bool TRpPrinterSetupDialog::Execute()
{
    TPrintDialog Dialog(nullptr);
    NameDialog(Dialog, "RpPrinterSetupDialog");
    Dialog.SetSetupOnly(true);
    // Read before showing so Device, Driver and Port describe the current printer even if the user
    // cancels. The read after OK picks up a printer chosen in the dialog.
    GetPrinter();
    if (!TaskModalDialog(Dialog))
        return false;
    GetPrinter();
    return true;
}

bool TRpPrintDialog::Execute()
{
    TPrintDialog Dialog(nullptr);
    NameDialog(Dialog, "RpPrintDialog");
    Dialog.SetOptions(FOptions);
    Dialog.SetPrintRange(FPrintRange);
    Dialog.SetFromPage(FFromPage);
    Dialog.SetToPage(FToPage);
    Dialog.SetMinPage(FMinPage);
    Dialog.SetMaxPage(FMaxPage);
    Dialog.SetCopies(FCopies);
    // FCollate is an integer, and any non-zero value asks for collated copies.
    Dialog.SetCollate(FCollate != 0);
    Dialog.SetPrintToFile(FPrintToFile);
    GetPrinter();
    if (!TaskModalDialog(Dialog))
        return false;

    GetPrinter();
    FPrintToFile = Dialog.PrintToFile();
    FPrintRange = Dialog.PrintRange();
    FFromPage = Dialog.FromPage();
    FToPage = Dialog.ToPage();
    // A dialog that says one copy leaves the count to the printer's settings.
    SetNumCopies(Dialog.Copies() == 1 ? Printer()->Copies() : Dialog.Copies());
    // The device mode's raw codes are kept unchanged. FDuplex is true for any code other than
    // simplex, e.g. 2 or 3.
    const TDeviceMode& DM = Dialog.DeviceMode();
    FDeviceFields = DM.dmFields;
    FOutputBin = DM.dmDefaultSource;
    FPaperSize = DM.dmPaperSize;
    FPaperwidth = DM.dmPaperWidth;
    FPaperlength = DM.dmPaperLength;
    FOrientation = DM.dmOrientation;
    FPrintQuality = DM.dmPrintQuality;
    FColorOption = DM.dmColor;
    FDuplexCode = DM.dmDuplex;
    FDuplex = DM.dmDuplex != DMDUP_SIMPLEX;
    FCollate = DM.dmCollate;
    return true;
}

void TRpPrintDialog::SetNumCopies(int32_t Value)
{
    FCopies = Value;
    Printer()->SetCopies(Value);
}

bool RpExecutePrintDialog(TRpPrintSetup& Setup)
{
    TRpPrintDialog Dialog(Application);
    Dialog.SetMinPage(Setup.MinPage);
    Dialog.SetMaxPage(Setup.MaxPage);
    Dialog.SetToPage(Setup.ToPage);
    Dialog.SetFromPage(Setup.FromPage);
    Dialog.SetOptions({poPageNums, poWarning});
    Dialog.SetNumCopies(Setup.Copies);
    if (!Dialog.Execute())
        return false;
    // Said before anything prints: a paper too small for the report's text
    // to be read prints only when the user asks for it.
    if (Setup.PaperTooSmall && Setup.PaperTooSmall() &&
        MessageDlg("The paper chosen is too small for a readable report: its text would print smaller than " +
                       std::to_string(RpSmallestReadableText) + " points.\n\nPrint on it anyway?",
                   mtWarning, mbYesNo) != mrYes)
        return false;
    // Setup is written only here, after OK and the paper question, so a cancel or a No leaves it
    // untouched.
    Setup.Copies = Dialog.Copies();
    // PageRange is true only for a range chosen by page numbers; any other choice leaves it false.
    Setup.PageRange = Dialog.PrintRange() == prPageNums;
    Setup.FromPage = Dialog.FromPage();
    Setup.ToPage = Dialog.ToPage();
    Setup.OutputBin = Dialog.OutputBin();
    Setup.PaperSize = Dialog.PaperSize();
    Setup.PrintQuality = Dialog.PrintQuality();
    Setup.Collate = Dialog.Collate();
    Setup.ColorOption = Dialog.ColorOption();
    Setup.DuplexCode = Dialog.DuplexCode();
    Setup.Duplex = Dialog.Duplex();
    return true;
}
