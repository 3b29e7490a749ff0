/*
 * Hands a report's printer setup to whichever print dialog was registered, and moves the pages and
 * paper chosen there into the printer settings and the report page. The dialog lives in one
 * function-local static, which registration replaces and each call copies out.
 */
#include "report/RpPrintSetup.h"

#include "platform/graphics/Printers.h"
#include "report/RpPrntr.h"
#include "report/RpReport.h"

#include <utility>

namespace {

TRpPrintSetupDialog& printSetupDialog()
{
    static TRpPrintSetupDialog Dialog;
    return Dialog;
}

}  // namespace

void RegisterPrintSetupDialog(TRpPrintSetupDialog Dialog)
{
    printSetupDialog() = std::move(Dialog);
}

bool ExecutePrintSetupDialog(TRpPrintSetup& Setup)
{
    // The call runs on a copy, so a dialog that registers another one during the call is not
    // destroyed while it runs.
    const TRpPrintSetupDialog Dialog = printSetupDialog();
    return Dialog && Dialog(Setup);
}

void OfferRunPages(TRpPrintSetup& Setup, const TRpPrinter* Printer, bool ShowAll)
{
    Setup.MinPage = 0;
    Setup.MaxPage = 9999;
    if (Printer && Printer->Status() == mpFinished) {
        Setup.MinPage = 1;
        Setup.MaxPage = Printer->PageCount();
        if (ShowAll) {
            Setup.FromPage = 1;
            Setup.ToPage = Printer->PageCount();
        }
    }
}

void TakeChosenPages(const TRpPrintSetup& Setup, TRpPrinterSettings& Settings)
{
    Settings.SetFirstPage(Setup.PageRange ? Setup.FromPage : 0);
    Settings.SetLastPage(Setup.PageRange ? Setup.ToPage : 0);
}

void TakeChosenPaper(const TPrinter& Printer, TRpPage& Page)
{
    // Default (0) and Custom (the last) are no table sizes.
    for (int S = 1; S < RpPaperSizeCount - 1; ++S)
        if (cRpPaperTranslate[S] == Printer.PaperSize()) {
            Page.SetPaperSize(static_cast<TRpPaperSize>(S));
            return;
        }
    // The sheet matches no table size, so the page takes it as Custom. The dimensions are set in
    // Native units and the page's own units are restored afterwards. A landscape page gets the
    // printer's length as its width.
    const bool Landscape = Page.Orientation() == poLandscape;
    const TRpUnit Units = Page.Units();
    Page.SetPaperSize(TRpPaperSize::Custom);
    Page.SetUnits(TRpUnit::Native);
    Page.SetWidth(Landscape ? Printer.PaperLength() : Printer.PaperWidth());
    Page.SetLength(Landscape ? Printer.PaperWidth() : Printer.PaperLength());
    Page.SetUnits(Units);
}
