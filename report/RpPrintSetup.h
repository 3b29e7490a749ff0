// What a report's printer setup asks the print dialog and what the user
// chose there. The engine opens no window: the print dialog is the one the
// report library's dialogs register (RegisterReportDialogs); without one the
// setup is refused, as if cancelled.
#pragma once

#include <cstdint>
#include <functional>

class TPrinter;
class TRpPage;
class TRpPrinter;
class TRpPrinterSettings;

struct TRpPrintSetup {
    // Asked: the pages that can be chosen, the range shown, the copies.
    int32_t MinPage = 0;
    int32_t MaxPage = 0;
    int32_t FromPage = 0;
    int32_t ToPage = 0;
    int32_t Copies = 0;

    // Chosen: a page range (FromPage..ToPage) rather than all pages, the
    // copies, and the device settings as raw device codes.
    bool PageRange = false;
    int32_t OutputBin = 0;
    int32_t PaperSize = 0;
    int32_t PrintQuality = 0;
    int32_t Collate = 0;
    int32_t ColorOption = 0;
    // 1 simplex, 2 vertical (long edge), 3 horizontal (short edge).
    int32_t DuplexCode = 0;
    bool Duplex = false;

    // Asked by the dialog once the user has confirmed, with the paper
    // chosen on the application's printer: true when the report's text
    // would print too small to read on it (none: never).
    std::function<bool()> PaperTooSmall;
};

// Shows the print dialog for Setup; true when the user confirmed, Setup
// then holds the choice.
using TRpPrintSetupDialog = std::function<bool(TRpPrintSetup& Setup)>;

// The pages a printer setup offers: 1 to the page count of Printer's run
// once that run has finished, 0 to 9999 before it (or without a printer).
// ShowAll: the range shown then covers every page of the finished run.
void OfferRunPages(TRpPrintSetup& Setup, const TRpPrinter* Printer, bool ShowAll);
// The pages chosen into Settings: FromPage to ToPage when the user chose
// page numbers, 0 to 0 (every page) for all pages or a selection.
void TakeChosenPages(const TRpPrintSetup& Setup, TRpPrinterSettings& Settings);

// The paper the print dialog left on Printer (the one it showed: the
// queue's own, or the one the user chose) into Page, so that the report is
// laid out on it and printed on it: a size of the paper table as that size,
// any other as Custom with the printer's dimensions, turned as Page is.
void TakeChosenPaper(const TPrinter& Printer, TRpPage& Page);

// Makes Dialog the print dialog of a report's printer setup; nullptr: none.
void RegisterPrintSetupDialog(TRpPrintSetupDialog Dialog);
// The registered dialog for Setup; false when none is registered.
bool ExecutePrintSetupDialog(TRpPrintSetup& Setup);
