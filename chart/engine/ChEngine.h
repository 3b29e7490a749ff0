// The chart engine: value lists, chart elements and series with their data,
// axes with their scale and pixel mapping, the chart's series, axes and tool
// lists, and the axis panel that holds them together. Each class has its own
// header; this one gathers them.
#pragma once

#include "chart/axes/ChAxesList.h"
#include "chart/axes/ChAxis.h"
#include "chart/axes/ChAxisGridPen.h"
#include "chart/axes/ChAxisItems.h"
#include "chart/panel/ChAxisPanel.h"
#include "chart/axes/ChAxisTitle.h"
#include "chart/canvas/ChCanvas.h"
#include "chart/engine/ChConst.h"
#include "chart/axes/ChCustomAxes.h"
#include "chart/engine/ChCustomSeries.h"
#include "chart/tools/ChCustomTool.h"
#include "chart/tools/ChCustomToolAxis.h"
#include "chart/tools/ChCustomToolSeries.h"
#include "chart/engine/ChDataSourcesList.h"
#include "chart/axes/ChDepthAxis.h"
#include "chart/engine/ChDesigner.h"
#include "chart/engine/ChElement.h"
#include "chart/engine/ChEngineBase.h"
#include "chart/engine/ChLabelsList.h"
#include "chart/panel/ChProcs.h"
#include "chart/engine/ChSeries.h"
#include "chart/engine/ChSeriesGroups.h"
#include "chart/engine/ChSeriesList.h"
#include "chart/tools/ChToolList.h"
#include "chart/engine/ChValueList.h"
