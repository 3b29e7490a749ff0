// What the plot layout (workbench/PlotLayout.h) asks of the window that
// runs it; the main window implements it.
#pragma once

class TPlotLayoutView {
public:
    virtual ~TPlotLayoutView() = default;
    // The user chose the signal a monitor plot shows: a handheld record
    // being shown is drawn again for the plots as they are now.
    virtual void MonitorSignalChosen() = 0;
};
