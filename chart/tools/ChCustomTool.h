// The base of the chart tools: told of the chart's drawing steps and of
// the mouse.
#pragma once

#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChElement.h"
#include "platform/controls/Controls.h"

#include <string>

// The drawing steps and the mouse leaving, as passed to ChartEvent.
enum TChartToolEvent : int {
    cteAfterDraw, cteBeforeDrawSeries, cteBeforeDraw, cteBeforeDrawAxes, cteAfterDrawSeries, cteMouseLeave
};
enum TChartMouseEvent { cmeDown, cmeMove, cmeUp };

class TChCustomTool : public TCustomChartElement {
    OZ_CLASS(TChCustomTool, TCustomChartElement);

public:
    explicit TChCustomTool(TComponent* AOwner) : TCustomChartElement(AOwner) {}
    ~TChCustomTool() override;
    // Also moves the tool from the old chart's tool list to the new one's.
    void SetParentChart(TCustomAxisPanel* Value) override;
    // Empty here, as is ChartMouseEvent; Description gives an empty text unless overridden.
    virtual void ChartEvent(TChartToolEvent Event) {}
    virtual void ChartMouseEvent(TChartMouseEvent Event, TMouseButton Button, TShiftState Shift, int X, int Y) {}
    virtual std::string Description() { return {}; }
};
