// A chart axis set to show Min to Max (reversed when Inverted), with its
// pixel positions worked out as a repaint would.
#pragma once

#include "chart/engine/ChAxis.h"

inline void Place(TChartAxis* Axis, double Min, double Max, bool Inverted = false)
{
    Axis->SetInverted(Inverted);
    Axis->SetMinMax(Min, Max);
    Axis->InternalCalcPositions();
    Axis->AdjustMaxMin();
}
