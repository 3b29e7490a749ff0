/*
 * Builds the progress window in code and drives it from the printer's listener calls. PrintStarted
 * records the printer and shows the window, ShowProgress moves the gauge and label, and PrintEnded
 * forgets the printer and hides the window. The recorded printer is the only state these calls
 * share: while it is null, both progress reports and Cancel clicks are ignored.
 */
#include "report/dialogs/RpPrgres.h"

#include "platform/application/Application.h"
#include "platform/core/SysUtils.h"
#include "report/Rp4const.h"
#include "report/RpPrntr.h"

TRpProgressForm::TRpProgressForm(TComponent* AOwner) : TForm(AOwner)
{
    SetName("RpProgressForm");
    SetCaption(LoadResString(SRpPrintingProgress));
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(149);
    SetClientHeight(97);

    Info = new TLabel(this);
    Info->SetName("Info");
    Info->SetParent(this);
    Info->SetAutoSize(false);
    Info->SetAlignment(taCenter);
    Info->SetBounds(0, 44, 145, 13);
    Info->SetCaption("");

    CancelButton = new TButton(this);
    CancelButton->SetName("CancelButton");
    CancelButton->SetParent(this);
    CancelButton->SetCaption(LoadResString(SRpCancel));
    CancelButton->SetBounds(36, 60, 75, 25);
    CancelButton->OnClick = [this](TObject* Sender) { CancelButtonClick(Sender); };

    Gauge = new TProgressBar(this);
    Gauge->SetName("Gauge");
    Gauge->SetParent(this);
    Gauge->SetBounds(16, 18, 114, 16);
    Gauge->SetMin(0);
    Gauge->SetMax(100);
    DoCreate();
}

void TRpProgressForm::PrintStarted(TRpPrinter* Printer)
{
    FRpPrinter = Printer;
    Show();
}

void TRpProgressForm::ShowProgress(int32_t Percent)
{
    // Only multiples of 5 are drawn: 37 is skipped and 40 moves the gauge. A report arriving
    // before PrintStarted or after PrintEnded finds no printer and is dropped.
    if (!FRpPrinter || Percent % 5 != 0)
        return;
    Gauge->SetPosition(Percent);
    Info->SetCaption(IntToStr(Percent) + "% " + LoadResString(SRpCompleted));
    Application->ProcessMessages();
}

void TRpProgressForm::PrintEnded()
{
    FRpPrinter = nullptr;
    Hide();
}

void TRpProgressForm::CancelButtonClick(TObject* Sender)
{
    if (FRpPrinter)
        FRpPrinter->Cancel();
}
