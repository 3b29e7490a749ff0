/*
 * Lays out the plot pages from the client size of FControls.PageArea and tracks two flags: whether
 * one monitor panel is maximized and whether the leak plot takes the third row.
 * TogglePlotMaximized, RestorePlots and SetLeakPlotShown all finish in actnResizePlotsExecute, or
 * leave one panel at alClient, so every layout change goes through that one routine. Bind must
 * come before any layout call, because only PageArea and FullTest are checked for null and the
 * panel arrays are used directly. Signal choices pass straight to TLiveData, which holds the
 * signal each monitor plot shows and its titles.
 */
#include "workbench/PlotLayout.h"

#include "analyzer/Types.h"
#include "platform/controls/ExtCtrls.h"
#include "workbench/LiveData.h"
#include "workbench/PartAction.h"
#include "workbench/PlotLayoutView.h"

void TPlotLayout::CreateActions(TComponent& Owner, TActionList& List)
{
    FActions.actnResizePlots =
        NewPartAction(Owner, List, "actnResizePlots", "Resize Plots", [this] { actnResizePlotsExecute(); });
}

void TPlotLayout::actnResizePlotsExecute()
{
    if (!FControls.PageArea)
        return;
    // The whole page's client size is taken each time, so the same call serves a resize of the
    // window and a change of the flags.
    const int W = FControls.PageArea->ClientWidth();
    const int H = FControls.PageArea->ClientHeight();
    TPanel* const* Rows = FControls.SigPlots;
    // While a panel is maximized it fills the page at alClient, so the rows are left alone; the
    // loops are still laid out.
    if (!FPlotMaximized) {
        // Example: H = 303 gives RowH = 100, so rows start at 0, 100 and 200. Rows 2 and 3 share
        // the third slot, and FLeakPlotShown decides which of them is visible.
        const int RowH = (H - 3) / 3;
        Rows[0]->SetBounds(0, 0, W, RowH);
        Rows[1]->SetBounds(0, RowH, W, RowH);
        Rows[2]->SetBounds(0, 2 * RowH, W, RowH);
        Rows[3]->SetBounds(0, 2 * RowH, W, RowH);
        Rows[2]->SetVisible(!FLeakPlotShown);
        Rows[3]->SetVisible(FLeakPlotShown);
    }
    // Example: W = 402 gives LoopW = 200, so the second loop starts at 202, two pixels to the
    // right of the first.
    const int LoopW = (W - 2) / 2;
    FControls.Loops[0]->SetBounds(0, 0, LoopW, H);
    FControls.Loops[1]->SetBounds(LoopW + 2, 0, LoopW, H);
    if (FControls.FullTest) {
        FControls.FullTest->SetLeft(0);
        FControls.FullTest->SetTop(0);
    }
}

void TPlotLayout::TogglePlotMaximized(int Panel)
{
    if (FPlotMaximized) {
        RestorePlots();
        return;
    }
    FPlotMaximized = true;
    // Panel is not range-checked, so it must be 0 to 3. The other panels are hidden and lose their
    // alignment, so they take no room from the alClient panel.
    for (int p = 0; p < 4; ++p) {
        if (p == Panel)
            continue;
        FControls.SigPlots[p]->SetAlign(alNone);
        FControls.SigPlots[p]->SetVisible(false);
    }
    FControls.SigPlots[Panel]->SetAlign(alClient);
}

void TPlotLayout::RestorePlots()
{
    FPlotMaximized = false;
    for (TPanel* P : FControls.SigPlots)
        P->SetAlign(alNone);
    // Only rows 0 and 1 are made visible here; rows 2 and 3 get their visibility from
    // actnResizePlotsExecute, which follows FLeakPlotShown.
    FControls.SigPlots[0]->SetVisible(true);
    FControls.SigPlots[1]->SetVisible(true);
    actnResizePlotsExecute();
}

void TPlotLayout::SetLeakPlotShown(bool Value)
{
    FLeakPlotShown = Value;
    // A maximized panel gives the rows back first, so the leak plot's new state shows at once.
    if (FPlotMaximized)
        RestorePlots();
    else
        actnResizePlotsExecute();
}

void TPlotLayout::SelectMonitorSignal(int Plot, int Signal)
{
    FLiveData.ShowSignal(Plot, Signal);
    FLiveData.UpdateMonitorTitles();
    FView.MonitorSignalChosen();
}

void TPlotLayout::ShowHeldPressure(int Held, bool HighHeld)
{
    // Held = sigLowPressure gives Other = sigAirwayPressure; any other Held gives sigLowPressure.
    const int Other = Held == sigLowPressure ? sigAirwayPressure : sigLowPressure;
    int Showing = -1;
    int ShowingHigh = -1;
    // Any plot already showing Held ends the search with no change; otherwise the first plot
    // showing Other and the first showing high pressure are noted.
    for (int p = 0; p < 3; ++p) {
        const int Signal = FLiveData.MonitorPlot(p).SignalId();
        if (Signal == Held)
            return;
        if (Signal == Other && Showing < 0)
            Showing = p;
        if (Signal == sigHighPressure && ShowingHigh < 0)
            ShowingHigh = p;
    }
    // Example: the plots show airway, high and another signal, Held is low pressure and HighHeld
    // is false; plot 0 shows airway pressure, so it takes Held. Had none shown airway pressure,
    // plot 1 (high) would take it.
    if (Showing < 0 && !HighHeld)
        Showing = ShowingHigh;
    if (Showing < 0)
        return;
    FLiveData.ShowSignalOfRecord(Showing, Held);
    FLiveData.UpdateMonitorTitles();
}
