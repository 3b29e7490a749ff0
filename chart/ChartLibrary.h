// The chart library as its users see it: every header of its topics, so
// that code using the library includes this one header and nothing else of
// the library (a chart, its axes with their titles and labels, its series
// with their marks and pointers, the legend, tools, functions, the chart fed
// from a data set and the registry of kinds).
//
// It stands above every topic. No file of the library includes it: each
// includes the headers it uses (scripts/check-layers holds both rules, and
// that every topic's header is gathered here).
#pragma once

#include "chart/canvas/ChCanvas.h"
#include "chart/canvas/ChLineBatch.h"

#include "chart/engine/ChAxis.h"
#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChCallout.h"
#include "chart/engine/ChConst.h"
#include "chart/engine/ChCustomSeries.h"
#include "chart/engine/ChDataSources.h"
#include "chart/engine/ChDataSourcesList.h"
#include "chart/engine/ChDesigner.h"
#include "chart/engine/ChElement.h"
#include "chart/engine/ChEngine.h"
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

#include "chart/axes/ChAxesList.h"
#include "chart/axes/ChAxisGridPen.h"
#include "chart/axes/ChAxisItems.h"
#include "chart/axes/ChAxisTitle.h"
#include "chart/axes/ChCustomAxes.h"
#include "chart/axes/ChDepthAxis.h"

#include "chart/tools/ChCustomTool.h"
#include "chart/tools/ChCustomToolAxis.h"
#include "chart/tools/ChCustomToolSeries.h"
#include "chart/tools/ChEditCtrls.h"
#include "chart/tools/ChToolList.h"

#include "chart/panel/ChDragObject.h"
#include "chart/panel/ChLegend.h"
#include "chart/panel/Chart.h"

#include "chart/series/ChColumnScan.h"
#include "chart/series/ChartRegistry.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesArea.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesCircled.h"
#include "chart/series/SeriesCustom.h"
#include "chart/series/SeriesGallery.h"
#include "chart/series/SeriesLine.h"
#include "chart/series/SeriesPie.h"

#include "chart/db/DBChart.h"
