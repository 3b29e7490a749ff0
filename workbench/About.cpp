/*
 * The About box is built in code: an icon painted on demand, four labels, and an OK button that is
 * both default and cancel, all owned by the form. Execute reads the software version, device
 * version and serial number from MainForm each time it runs, so the box shows the device as it is
 * now, and then runs it modally.
 */
#include "workbench/About.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "workbench/Main.h"

TdlgAbout* dlgAbout = nullptr;

TdlgAbout::TdlgAbout(TComponent* Owner) : TForm(Owner)
{
    SetName("dlgAbout");
    SetCaption("About");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(300);
    SetClientHeight(170);

    ProgramIcon = new TPaintBox(this);
    ProgramIcon->SetName("ProgramIcon");
    ProgramIcon->SetParent(this);
    ProgramIcon->SetBounds(12, 12, 32, 32);
    ProgramIcon->OnPaint = [this](TObject* Sender) { ProgramIconPaint(Sender); };

    // Every label shares the left edge, width and height; only Top differs.
    auto Label = [this](TLabel*& Field, const std::string& Name, const std::string& Caption, int Top) {
        Field = new TLabel(this);
        Field->SetName(Name);
        Field->SetParent(this);
        Field->SetCaption(Caption);
        Field->SetBounds(56, Top, 230, 16);
    };
    Label(ProductName, "ProductName", "Zephra for Windows", 14);
    Label(WVersion, "WVersion", "", 44);
    Label(FVersion, "FVersion", "", 64);
    Label(lblDevSN, "lblDevSN", "", 84);

    OKButton = new TButton(this);
    OKButton->SetName("OKButton");
    OKButton->SetParent(this);
    OKButton->SetCaption("OK");
    OKButton->SetDefault(true);
    OKButton->SetCancel(true);   // Esc closes the box too
    OKButton->SetModalResult(mrOk);
    OKButton->SetBounds(112, 128, 75, 25);

    DoCreate();
}

void TdlgAbout::Execute()
{
    // An analyzer that went away has no identity to show.
    const bool Gone = MainForm && MainForm->AnalyzerIsGone();
    const std::string GoneText = "(analyzer gone)";
    // Without a main window each value is left empty. When the analyzer is gone, the device
    // version and serial number both show the same notice.
    FVersion->SetCaption("Device Version " +
                         (Gone ? GoneText : MainForm ? MainForm->DeviceVersion() : std::string()));
    WVersion->SetCaption("Software Version " + (MainForm ? MainForm->SoftwareVersion() : std::string()));
    lblDevSN->SetCaption("Device Serial Number " +
                         (Gone ? GoneText : MainForm ? MainForm->SerialNumber() : std::string()));
    ShowModal();
}

// The drawing uses a fixed 32 x 32 grid, the paint box size set in the constructor; Sender is not
// read.
void TdlgAbout::ProgramIconPaint(TObject* Sender)
{
    // A flow trace in a round badge.
    TCanvas* C = ProgramIcon->Canvas();
    C->Brush()->SetColor(clNavy);
    C->Pen()->SetColor(clNavy);
    C->Ellipse(0, 0, 32, 32);
    C->Pen()->SetColor(clWhite);
    C->MoveTo(5, 18);
    C->LineTo(11, 18);
    C->LineTo(14, 8);
    C->LineTo(18, 25);
    C->LineTo(21, 16);
    C->LineTo(27, 16);
}
