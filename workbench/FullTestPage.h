// The Full Test page: every breath parameter and the environment values
// with their units, a selection button for each parameter that can be
// selected and the detail panel of the selected one; and the stacked test's
// set-up. The page makes and runs its own actions (its refresh, the stacked
// test, refreshing the detail panel, clearing the selections); the window
// places them in its menus and owns the page's tab sheet and menu.
#pragma once

#include "analyzer/Types.h"
#include "workbench/Fulltestfunctions.h"
#include "workbench/StatisticsShown.h"

#include <cstdint>

class TAction;
class TActionList;
class TButton;
class TComponent;
class TGroupBox;
class TLabel;
class TLiveData;
class TObject;
class TPanel;
class TPopupMenu;
class TScrollBox;
class TSpeedButton;
class TTabSheet;
class TToolSpeedButton;

// The page's actions, made by TFullTestPage::CreateActions.
struct TFullTestActions {
    // Run for every sample and record, and when the settings were read.
    TAction* actnUpdateFullTest = nullptr;
    // In the Test Settings menu and the page's menu.
    TAction* actnStackedTest = nullptr;
    TAction* actnUpadteFullDetails = nullptr;
    TAction* actnClearSelections = nullptr;
};

class TFullTestPage final : public TStatisticsShown {
public:
    explicit TFullTestPage(TLiveData& LiveData) : FLiveData(LiveData) {}
    TFullTestPage(const TFullTestPage&) = delete;
    TFullTestPage& operator=(const TFullTestPage&) = delete;

    // Makes the page's actions in List, owned by Owner.
    void CreateActions(TComponent& Owner, TActionList& List);
    const TFullTestActions& Actions() const { return FActions; }
    // Builds the page on Sheet, owned by Owner: its trend button runs
    // TrendTest (the trend test's), its "..." button pops Menu up. The
    // environment values, oxygen and the I:E ratio are neither stacked nor
    // trended.
    void Create(TComponent& Owner, TTabSheet& Sheet, TAction& TrendTest, TPopupMenu& Menu);
    // The panel that holds the page (the plot layout puts it at the
    // scroll box's origin).
    TPanel* Panel() const { return pnlFullTest; }

    const TFullTestInfo& Info(int Id) const { return FFullTestInfo[Id]; }
    // The parameter the detail panel shows (and the trend test proposes).
    int32_t SelectedParam() const { return FSelectedParam; }
    // Breaths a stacked value spans, as the settings file holds it.
    int32_t BreathsToStack() const { return FBreathsToStack; }
    void SetBreathsToStack(int32_t Breaths);

    // Shows the latest value of each parameter and the details, while the
    // page is shown.
    void actnUpdateFullTestExecute();
    // A played file started over: the page shows the restarted statistics.
    void StatisticsRestarted() override { actnUpdateFullTestExecute(); }
    void actnUpadteFullDetailsExecute();
    // A selection button; its Tag is the parameter id.
    void btnTVSelectClick(TObject* Sender);
    void actnClearSelectionsExecute();
    // "..." beside the details: the page's menu at the button's
    // bottom-right corner.
    void btnFullTestMenuClick(TObject* Sender);
    void actnStackedTestExecute();

private:
    TLiveData& FLiveData;
    TFullTestActions FActions;
    TTabSheet* FSheet = nullptr;
    TPopupMenu* FMenu = nullptr;
    TFullTestInfo FFullTestInfo[ParameterCount];
    int32_t FSelectedParam = parTidalVolume2;
    int32_t FBreathsToStack = 0;
    // What the detail panel shows, so that a refresh makes a text again
    // only when it changed: the parameter, then its current value, mean,
    // minimum, maximum and stack, and the stack's length.
    int32_t FDetailParam = -1;
    TShownValue FDetailShown[5];
    float FDetailStackSize = -1;

    // A value label per parameter id (none for 1 and 21), a selection
    // button per id that can be selected (20 of them) and the detail panel,
    // on a scroll box for a page smaller than the panel.
    TScrollBox* sbFullTest = nullptr;
    TPanel* pnlFullTest = nullptr;
    TLabel* lblFullTestValues[ParameterCount] = {};
    TToolSpeedButton* btnSelect[ParameterCount] = {};
    TGroupBox* gbFullDetail = nullptr;
    TLabel* lblFullDetailTitle = nullptr;
    TLabel* lblFullDetailCurrent = nullptr;
    TLabel* lblFullDetailAvg = nullptr;
    TLabel* lblFullDetailMin = nullptr;
    TLabel* lblFullDetailMax = nullptr;
    TLabel* lblStackLabel = nullptr;
    TLabel* lblStacked = nullptr;
    TLabel* lblNStacked = nullptr;
    TSpeedButton* btnStack = nullptr;
    TSpeedButton* btnTrend = nullptr;
    TButton* btnFullTestMenu = nullptr;
};
