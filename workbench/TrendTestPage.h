// The trend test as the user runs it: the test itself, the side-bar page
// "Trend Test" with its "Testing" and "Results" pages, starting it from
// its dialog, following it after every record, the running time every
// 250 ms, ending it with the Results page, and its print. It makes and runs
// its own actions; the window places them in its menus and owns the side-bar
// page.
#pragma once

#include "workbench/Trendtestfunctions.h"

class TAction;
class TActionList;
class TButton;
class TComponent;
class TFullTestPage;
class TLabel;
class TLiveData;
class TLookOutPage;
class TNotebook;
class TTimer;

// What the trend test page asks of the window that runs it; the main
// window implements it.
class TTrendTestView {
public:
    virtual ~TTrendTestView() = default;
    // Shows the side bar with the trend test's page open.
    virtual void ShowTrendTestPage() = 0;
    virtual void PrintTrendReport() = 0;
};

// The trend test's actions, made by TTrendTestPage::CreateActions.
struct TTrendTestActions {
    // "Trend Test": in the Test Settings menu and on the Full Test page.
    TAction* actnTrendTest = nullptr;
    // Run after every breath-parameter record.
    TAction* actnUpdateTrendTest = nullptr;
    // The Testing page's end button.
    TAction* actnEndTrendTest = nullptr;
};

class TTrendTestPage {
public:
    // The dialog proposes the Full Test page's selected parameter.
    TTrendTestPage(TTrendTestView& View, const TLiveData& LiveData, const TFullTestPage& FullTest)
        : FView(View), FLiveData(LiveData), FFullTest(FullTest)
    {
    }
    TTrendTestPage(const TTrendTestPage&) = delete;
    TTrendTestPage& operator=(const TTrendTestPage&) = delete;

    // Makes the test's actions in List, owned by Owner.
    void CreateActions(TComponent& Owner, TActionList& List);
    const TTrendTestActions& Actions() const { return FActions; }
    // Builds the page on Page and the timer, owned by Owner.
    void Create(TComponent& Owner, TLookOutPage& Page);

    TTrendTest& Test() { return FTest; }
    const TTrendTest& Test() const { return FTest; }
    // The running time stops following the test (the window closes).
    void StopTimer();

    void actnTrendTestExecute();
    // The Testing page (and the dialog while it is open) after every record.
    void actnUpdateTrendTestExecute();
    void tmrTrendTestTimer();
    void actnEndTrendTestExecute();
    // "Print" on the Results page: the trend report.
    void btnPrintTrendClick(TObject* Sender);

private:
    TTrendTestView& FView;
    const TLiveData& FLiveData;
    const TFullTestPage& FFullTest;
    TTrendTestActions FActions;
    TTrendTest FTest;
    TLookOutPage* lopTrendTest = nullptr;
    TTimer* tmrTrendTest = nullptr;
    // Pages "Testing" and "Results".
    TNotebook* nbkTrendTest = nullptr;
    TLabel* lblTrendParameter = nullptr;
    TLabel* lblTrendInitialValue = nullptr;
    TLabel* lblTrendCurrentValue = nullptr;
    TLabel* lblTrendMinLimit = nullptr;
    TLabel* lblTrendMaxLimit = nullptr;
    TLabel* lblTrendPercentDifference = nullptr;
    TLabel* lblTrendTestNumber = nullptr;
    TLabel* lblTrendIncidentNumber = nullptr;
    TLabel* lblTrendRunningTime = nullptr;
    TButton* btnEndTrendTest = nullptr;
    TLabel* lblTrendReportParameter = nullptr;
    TLabel* lblTrendStartTime = nullptr;
    TLabel* lblTrendEndTime = nullptr;
    TLabel* lblTrendElapsedTime = nullptr;
    TLabel* lblTrendReportInitialValue = nullptr;
    TLabel* lblTrendReportMinLimit = nullptr;
    TLabel* lblTrendReportMaxLimit = nullptr;
    TLabel* lblTrendReportTestNumber = nullptr;
    TLabel* lblTrendReportIncidentNumber = nullptr;
    TButton* btnPrintTrend = nullptr;
};
