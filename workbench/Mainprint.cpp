// The main window's printing: the report dispatch and the printout header.
#include "workbench/Main.h"

#include "analyzer/Serialfunctions.h"
#include "platform/application/Application.h"
#include "platform/controls/ComCtrls.h"
#include "platform/application/IniFiles.h"
#include "platform/core/CodePage.h"
#include "reports/BasicTextReport.h"
#include "workbench/Entrydialogs.h"

namespace {

const char* const SettingsSection = "Settings";
// The analyzer keeps this many characters of the header.
constexpr size_t DeviceHeaderChars = 40;

}  // namespace

void TMainForm::actnPrintHeaderExecute(TObject* Sender)
{
    dlgStringEntry->SetCaption("Print Header");
    dlgStringEntry->SetLabel("Printout Header");
    dlgStringEntry->SetText(FLiveData.PrintHeader());
    if (!dlgStringEntry->Execute())
        return;
    const std::string Header = dlgStringEntry->Text();
    FLiveData.SetPrintHeader(Header);
    FIniFile->WriteString(SettingsSection, "Print Header", Header);
    // The header is always kept locally and in the settings file. It goes to the analyzer only
    // when one is connected and it is not a handheld, converted to Windows-1252 and cut to 40
    // characters, with the command lock held for the write.
    if (FConnection.DeviceKind() != dkHandheld && FConnection.Connected()) {
        TDeviceCommandLock Lock(*this);
        FProtocol->WriteHeaderText(Utf8ToWindows1252(Header, DeviceHeaderChars));
    }
}

void TMainForm::PrintReport(TReportKind Kind, bool Preview)
{
    // The report object is created on the first print and owned by Application; later prints reuse
    // it.
    if (!rptBasicText)
        rptBasicText = new TrptBasicText(Application);
    rptBasicText->PrintReport(Kind, Preview, FLiveData);
}

void TMainForm::actnPrintReportExecute(TObject* Sender)
{
    // Only the full-test, monitor and loop tabs print, always without preview; any other active
    // tab does nothing.
    const TTabSheet* Page = PageControl->ActivePage();
    if (Page == tsFullTest)
        PrintReport(rkFullTest, false);
    else if (Page == tsMonitor)
        PrintReport(rkMonitor, false);
    else if (Page == tsLoop)
        PrintReport(rkLoops, false);
}
