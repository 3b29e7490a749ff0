// The leak plot's slot on the monitor page: the plot layout
// (workbench/PlotLayout.h) keeps it and hands it to the leak test, which
// shows and hides its plot there.
#pragma once

class TLeakPlotSlot {
public:
    virtual ~TLeakPlotSlot() = default;
    // The leak plot takes the third monitor row.
    virtual bool LeakPlotShown() const = 0;
    // Shows or hides it; a maximized plot gives the rows back first.
    virtual void SetLeakPlotShown(bool Value) = 0;
};
