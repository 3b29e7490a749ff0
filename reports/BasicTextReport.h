// The report form of every printout: a title band with the printout header,
// a child band of report charts and statistics memos, a detail band with
// one stretching text memo, and a page footer with the page number. Each
// builder switches on the parts its report shows, fills them, runs the
// printer set-up dialog, lends the screen charts' series to the report
// charts, prints (or previews) and gives the series back: while the dialog
// is open the screen charts keep theirs.
//
// The form is designed for Letter's printable width within half-inch
// margins. On the paper the dialog leaves (or the report's own, for a
// preview), within half-inch margins or the margins the printer cannot
// print on where those are larger, the whole form is drawn at one smaller
// scale where that paper is narrower, or too short for the title and the
// plots: the same texts in smaller fonts, the same plots with the same
// labels made smaller, their text never smaller than can be read. Where
// the paper is too small for the report's own text to be read, the print
// dialog asks before anything prints.
#pragma once

#include "platform/controls/Forms.h"
#include "report/RpReport.h"
#include "reports/Reportsource.h"

#include <functional>
#include <string>
#include <vector>

class TRpChart;
class TRpChildBand;
class TRpCustomBand;
class TRpLabel;
class TRpMemo;
class TRpPrintable;
class TRpReport;
class TRpSysData;

class TrptBasicText : public TForm {
public:
    explicit TrptBasicText(TComponent* Owner);

    // The header (centred at the top) and the analyzer's serial number.
    void SetHeader(const std::string& Header, const std::string& Serial);
    // Preview: the report's preview, true. Otherwise the printer set-up
    // dialog; cancelled: false and nothing printed; else printed and true.
    // BeforeOutput (the charts' series lent) runs just before the report is
    // printed or previewed, once the dialog has been accepted.
    bool Output(bool Preview, const std::function<void()>& BeforeOutput = {});

    // The report of Kind from what Source holds; the source's live plots
    // stand still meanwhile (SetPrinting) and move again however the run
    // ends. A trend or leak report without its test prints nothing.
    void PrintReport(TReportKind Kind, bool Preview, TReportSource& Source);

    // Each builder heads its report with the source's printout header and
    // serial number.
    // The signal table, two empty lines and the breath-parameter block.
    void PrintTextReport(bool Preview, const TReportSource& Source);
    // The breath parameters and the three monitor charts with the texts of
    // their labels beside them.
    void PrintMonitorReport(bool Preview, const TReportSource& Source);
    // The breath parameters and the two loop charts.
    void PrintLoopReport(bool Preview, const TReportSource& Source);
    // The trend test's report with every stored incident.
    void PrintTrendReport(bool Preview, const std::string& Header, const std::string& Serial,
                          const TTestReportSource& TrendTest);
    // The leak chart, its statistics and the leak test's report.
    void PrintLeakReport(bool Preview, const std::string& Header, const std::string& Serial,
                         const TLeakTestReportSource& LeakTest);

    TRpReport* Report() const { return FReport; }

private:
    // Where a printable stands as designed: its size values (native units)
    // and its font's height in pixels (0: it draws no text of its own).
    struct TDesigned {
        TRpPrintable* Printable;
        TRpCustomBand* Band;
        std::vector<long double> Values;
        int FontHeight;
    };
    struct TDesignedBand {
        TRpCustomBand* Band;
        long double Height;
    };

    TRpReport* FReport;
    TRpCustomBand* TitleBand1;
    TRpChildBand* bndPlots;
    TRpCustomBand* bndText;
    TRpCustomBand* PageFooterBand1;
    TRpLabel* rplblHeader;
    TRpSysData* RpSysData4;
    TRpLabel* rplblZRSN;
    TRpChart* Chart1;
    TRpChart* Chart2;
    TRpChart* Chart3;
    TRpMemo* MonStats1;
    TRpMemo* MonStats2;
    TRpMemo* MonStats3;
    TRpChart* chtLoop1;
    TRpChart* chtLoop2;
    TRpMemo* Text;
    TRpSysData* RpSysData2;

    std::vector<TDesigned> FDesign;
    std::vector<TDesignedBand> FBandDesign;
    // The scale the form is drawn at on its page (1: as designed).
    long double FScale = 1;

    // The plot band's charts and memos of the monitor report on or off.
    void ShowMonitorParts(bool Value);
    void ShowLoopParts(bool Value);
    // Takes the form as it now stands as its design.
    void KeepDesign();
    TDesigned& DesignOf(const TRpPrintable* Printable);
    // The design at the one scale that fits the report's page within
    // half-inch margins, or the margins the printer cannot print on where
    // those are larger (the report's OnFitToPage): TooSmall when its text
    // then prints smaller than can be read.
    TRpPageFit FitToPaper(const TRpMargins& Unprintable);
};

// Made by the main window on its first print; lives until the program ends.
extern TrptBasicText* rptBasicText;
