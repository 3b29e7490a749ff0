// The chart engine: value lists, chart elements and series with their data,
// marks, functions and sources, the axis with its scale and pixel mapping,
// the panel a chart paints on and the axis panel that holds series, axes and
// tools together. Each class has its own header; this one gathers the
// engine topic's. The library's users include chart/ChartLibrary.h, which
// gathers every topic's headers, this one among them. No source of the
// library includes it: each includes the headers it uses.
#pragma once

#include "chart/canvas/ChCanvas.h"
#include "chart/engine/ChAxis.h"
#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChCallout.h"
#include "chart/engine/ChConst.h"
#include "chart/engine/ChCustomSeries.h"
#include "chart/engine/ChDataSources.h"
#include "chart/engine/ChDataSourcesList.h"
#include "chart/engine/ChDesigner.h"
#include "chart/engine/ChElement.h"
#include "chart/engine/ChEngineBase.h"
#include "chart/engine/ChFunctions.h"
#include "chart/engine/ChLabelsList.h"
#include "chart/engine/ChMarks.h"
#include "chart/engine/ChProcs.h"
#include "chart/engine/ChSeries.h"
#include "chart/engine/ChSeriesGroups.h"
#include "chart/engine/ChSeriesList.h"
#include "chart/engine/ChSeriesPointer.h"
#include "chart/engine/ChValueList.h"
