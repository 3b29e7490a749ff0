// The leak test as the user runs it: the test itself, the side-bar page
// "Leak Test" with its buttons and results, starting it from its dialog,
// showing or hiding its plot, following it after every sample, ending it,
// and its print. The window owns the leak plot, the side-bar page and the
// actions and wires them here.
#pragma once

#include "workbench/Leaktestfunctions.h"

class TAction;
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
    // The leak plot takes the third monitor row.
    virtual bool LeakPlotShown() const = 0;
    virtual void SetLeakPlotShown(bool Value) = 0;
};

// The window's actions the leak test runs.
struct TLeakTestActions {
    // Its Tag names the channel proposed.
    TAction* LeakTest = nullptr;
    TAction* SigLeakTest = nullptr;
    TAction* UpdateLeakTest = nullptr;
};

class TLeakTestPage {
public:
    TLeakTestPage(TLeakTestView& View, const TLiveData& LiveData) : FView(View), FLiveData(LiveData) {}
    TLeakTestPage(const TLeakTestPage&) = delete;
    TLeakTestPage& operator=(const TLeakTestPage&) = delete;

    // Builds the page on Page and its end and print actions, owned by
    // Owner, and hands the actions their handlers.
    void Create(TComponent& Owner, TLookOutPage& Page, const TLeakTestActions& Actions);

    TLeakTest& Test() { return FTest; }
    const TLeakTest& Test() const { return FTest; }

    void Start();
    // Shows or hides the leak plot (which ends a maximized view).
    void TogglePlot();
    // The page's results after every sample.
    void Update();
    void End();

private:
    void ShowPlot(bool Value);

    TLeakTestView& FView;
    const TLiveData& FLiveData;
    TLeakTestActions FActions;
    TLeakTest FTest;
    TLookOutPage* lopLeakTest = nullptr;
    TAction* actnEndLeakTest = nullptr;
    TAction* actnPrintLeakTest = nullptr;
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
