// The layout of the plot pages as the user runs it: the three monitor rows
// (the leak plot in the third while it is shown) and the two loops side by
// side from the page area, one monitor plot maximized and the rows back,
// and which signal each monitor plot shows: the user's choice, or for a
// handheld record the pressure it holds on the plot that shows the other
// one, until the plots are cleared for new data and the user's layout
// comes back. It makes the Resize Plots action; the window places the
// panels and forwards its buttons. It hands the leak test the leak plot's
// slot (TLeakPlotSlot).
#pragma once

#include "workbench/LeakPlotSlot.h"

class TAction;
class TActionList;
class TComponent;
class TControl;
class TLiveData;
class TPanel;
class TPlotLayoutView;

// The layout's actions, made by TPlotLayout::CreateActions.
struct TPlotLayoutActions {
    // Lays every plot page out from the page area.
    TAction* actnResizePlots = nullptr;
};

// The controls the layout places, bound by TPlotLayout::Bind.
struct TPlotLayoutControls {
    // Every plot page has this control's client area.
    TControl* PageArea = nullptr;
    // The three monitor rows and the leak plot.
    TPanel* SigPlots[4] = {};
    TPanel* Loops[2] = {};
    // Kept at the page's top left.
    TControl* FullTest = nullptr;
};

class TPlotLayout final : public TLeakPlotSlot {
public:
    TPlotLayout(TPlotLayoutView& View, TLiveData& LiveData) : FView(View), FLiveData(LiveData) {}
    TPlotLayout(const TPlotLayout&) = delete;
    TPlotLayout& operator=(const TPlotLayout&) = delete;

    // Makes the actions in List, owned by Owner.
    void CreateActions(TComponent& Owner, TActionList& List);
    const TPlotLayoutActions& Actions() const { return FActions; }
    void Bind(const TPlotLayoutControls& Controls) { FControls = Controls; }

    // ----------------------------------------------------------- state
    // One plot panel fills the monitor page.
    bool PlotMaximized() const { return FPlotMaximized; }
    // The leak plot takes the third monitor row.
    bool LeakPlotShown() const override { return FLeakPlotShown; }
    // Shows or hides the leak plot in the third row; a maximized plot
    // gives the rows back first.
    void SetLeakPlotShown(bool Value) override;

    // ---------------------------------------------------------- layout
    void actnResizePlotsExecute();
    // Maximizes monitor panel Panel (0-3), or restores the rows when one is
    // maximized.
    void TogglePlotMaximized(int Panel);
    // Every panel back to its row (alignment none) and laid out again.
    void RestorePlots();

    // --------------------------------------------------------- signals
    // The user's choice: monitor plot Plot (0-2) shows Signal from now on.
    void SelectMonitorSignal(int Plot, int Signal);
    // A handheld record holding pressure Held (airway or low) is shown:
    // unless a monitor plot shows it already, the first plot showing the
    // other pressure (which would stay empty) shows Held until the plots
    // are cleared for new data. A record that holds no high pressure
    // (HighHeld false) takes the first plot of high pressure, which would
    // show a flat 0, when none shows the other pressure: its pressure is
    // drawn, and named, where the user looks.
    void ShowHeldPressure(int Held, bool HighHeld = true);

private:
    TPlotLayoutView& FView;
    TLiveData& FLiveData;
    TPlotLayoutControls FControls;
    TPlotLayoutActions FActions;
    bool FPlotMaximized = false;
    bool FLeakPlotShown = false;
};
