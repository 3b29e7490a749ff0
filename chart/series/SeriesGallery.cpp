/*
 * Builds a fixed table of the standard series kinds on first use and passes each entry to the
 * series registry, in table order. Each entry holds a class, pointers to its gallery text and page
 * messages, and its thumbnail series count.
 */
#include "chart/series/SeriesGallery.h"

#include "chart/engine/ChConst.h"
#include "chart/series/ChartRegistry.h"
#include "chart/series/SeriesArea.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesLine.h"
#include "chart/series/SeriesPie.h"

const std::vector<TChSeriesGalleryEntry>& StandardSeriesGalleryEntries()
{
    // A function-local static: it is built on the first call, and every later call returns the
    // same vector. The message fields therefore keep the addresses of the message variables, not
    // copies of their text.
    static const std::vector<TChSeriesGalleryEntry> Entries{
        {TLineSeries::StaticClass(), &ChMsg_GalleryLine, &ChMsg_GalleryStandard, 2},
        {TBarSeries::StaticClass(), &ChMsg_GalleryBar, &ChMsg_GalleryStandard, 2},
        {THorizBarSeries::StaticClass(), &ChMsg_GalleryHorizBar, &ChMsg_GalleryStandard, 2},
        {TAreaSeries::StaticClass(), &ChMsg_GalleryArea, &ChMsg_GalleryStandard, 2},
        {TPointSeries::StaticClass(), &ChMsg_GalleryPoint, &ChMsg_GalleryStandard, 2},
        {TPieSeries::StaticClass(), &ChMsg_GalleryPie, &ChMsg_GalleryStandard, 1},
        // Right once the fast line series declares its own class reference.
        {TFastLineSeries::StaticClass(), &ChMsg_GalleryFastLine, &ChMsg_GalleryStandard, 2},
        {THorizLineSeries::StaticClass(), &ChMsg_GalleryHorizLine, &ChMsg_GalleryStandard, 1},
        {THorizAreaSeries::StaticClass(), &ChMsg_GalleryHorizArea, &ChMsg_GalleryStandard, 1},
    };
    return Entries;
}

void RegisterChStandardSeries()
{
    // Each entry is passed as it stands: message pointers, not strings, plus the number of series
    // its thumbnail shows.
    for (const TChSeriesGalleryEntry& E : StandardSeriesGalleryEntries())
        RegisterChSeries(E.SeriesClass, E.Description, E.Page, E.NumGallerySeries);
}
