// The leak test as the user runs it: the test itself, the side-bar page
// "Leak Test" with its buttons and results, starting it from its dialog,
// showing or hiding its plot, following it after every sample, ending it,
// and its print. It makes and runs its own actions; the window places them
// in its menus and owns the leak plot and the side-bar page.
#pragma once

#include "workbench/LeakPlotSlot.h"
#include "workbench/Leaktestfunctions.h"

#include <string>

class TAction;
class TActionList;
class TButton;
class TComponent;
class TGroupBox;
class TLabel;
class TLiveData;
class TLookOutPage;

// What the leak test page asks of the window that runs it; the main window
// implements it.
class TLeakTestView {
public:
    virtual ~TLeakTestView() = default;
    // Shows the side bar with the leak test's page open.
    virtual void ShowLeakTestPage() = 0;
    virtual void PrintLeakReport() = 0;
    // A test started: the plot titles name its channel, and the plot
    // panels lay out again for it.
    virtual void LayOutPlotPanels() = 0;
    // The data file played or the handheld record shown in place of the
    // live data; "" while the plots show the analyzer's.
    virtual std::string ShownDataFile() const = 0;
};

// The leak test's actions, made by TLeakTestPage::CreateActions.
struct TLeakTestActions {
    // "Start Leak Test": in the Test Settings menu, the monitor plots'
    // popup and, until a test runs, the page's first button. Its Tag names
    // the channel proposed.
    TAction* actnLeakTest = nullptr;
    // Shows or hides the leak plot; disabled until the first test.
    TAction* actnSigLeakTest = nullptr;
    // Run after every waveform sample.
    TAction* actnUpdateLeakTest = nullptr;
    TAction* actnEndLeakTest = nullptr;
    TAction* actnPrintLeakTest = nullptr;
};

class TLeakTestPage {
public:
    // Its plot shows in Slot, the plot layout's.
    TLeakTestPage(TLeakTestView& View, TLeakPlotSlot& Slot, const TLiveData& LiveData)
        : FView(View), FSlot(Slot), FLiveData(LiveData)
    {
    }
    TLeakTestPage(const TLeakTestPage&) = delete;
    TLeakTestPage& operator=(const TLeakTestPage&) = delete;

    // Makes the test's actions in List, owned by Owner.
    void CreateActions(TComponent& Owner, TActionList& List);
    const TLeakTestActions& Actions() const { return FActions; }
    // Builds the page on Page, owned by Owner.
    void Create(TComponent& Owner, TLookOutPage& Page);
    // The channel the start proposes (a pressure plot's popup names its
    // own); any but the three pressures proposes low pressure.
    void ProposeChannel(int Signal);

    TLeakTest& Test() { return FTest; }
    const TLeakTest& Test() const { return FTest; }

    // Refused, with a message saying why, while a data file is shown: the
    // test follows the analyzer's live pressure.
    void actnLeakTestExecute();
    // Shows or hides the leak plot (which ends a maximized view).
    void actnSigLeakTestExecute();
    // The page's results after every sample.
    void actnUpdateLeakTestExecute();
    void actnEndLeakTestExecute();
    void actnPrintLeakTestExecute();

    // The live data gives way to a data file: a running test ends on the
    // live data it followed (called before the live displays are reset).
    void EndRunningTest();
    // A data file is shown in place of the live data: the leak plot, which
    // shows the live test, gives its row back to the monitor plot there
    // until the file is closed (Show Leak Plot is disabled meanwhile).
    void DataFileOpened();
    // The live data is shown again: Show Leak Plot as before the file.
    void DataFileClosed();

private:
    void ShowPlot(bool Value);
    // Ends a running test: its results stand, Start Leak Test is offered
    // again.
    void EndTest();

    TLeakTestView& FView;
    TLeakPlotSlot& FSlot;
    const TLiveData& FLiveData;
    TLeakTestActions FActions;
    TLeakTest FTest;
    TLookOutPage* lopLeakTest = nullptr;
    TButton* btnEndLeakTest = nullptr;
    TButton* btnShowHideLeakPlot = nullptr;
    TButton* btnPrintLeakTest = nullptr;
    TGroupBox* gbLeakPressure = nullptr;
    TLabel* lblFinalLeakLabel = nullptr;
    TLabel* lblLeakCurrentPressure = nullptr;
    TLabel* lblLeakStartPressure = nullptr;
    TLabel* lblLeakRate = nullptr;
    TLabel* lblLeakElapsedTime = nullptr;
    TGroupBox* gbLeakVolume = nullptr;
    TLabel* lblLeakCompliance = nullptr;
    TLabel* lblLeakVolumeLost = nullptr;
};
