// The standard series kinds in the order the registry registers them, and
// how each kind prepares itself for a gallery thumbnail.
#include "chart/engine/ChConst.h"
#include "chart/engine/ChMarks.h"
#include "chart/panel/Chart.h"
#include "chart/series/ChartRegistry.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesArea.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesGallery.h"
#include "chart/series/SeriesLine.h"
#include "chart/series/SeriesPie.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Checks the fixed table of nine standard kinds entry by entry: class, description text, page and
// thumbnail series count. SCOPED_TRACE tags each failure with the entry index.
TEST(StandardSeries, NineKindsInRegistrationOrder)
{
    const std::vector<TClass> Classes{TLineSeries::StaticClass(),      TBarSeries::StaticClass(),
                                      THorizBarSeries::StaticClass(),  TAreaSeries::StaticClass(),
                                      TPointSeries::StaticClass(),     TPieSeries::StaticClass(),
                                      TFastLineSeries::StaticClass(),  THorizLineSeries::StaticClass(),
                                      THorizAreaSeries::StaticClass()};
    // The three horizontal kinds have a carriage return between their two words. The other
    // descriptions are plain text.
    const std::vector<std::string> Texts{"Line", "Bar", "Horizontal\rBar", "Area", "Point", "Pie",
                                         "Fast Line", "Horizontal\rLine", "Horizontal\rArea"};
    // Pie, horizontal line and horizontal area expect one gallery series. Every other kind expects
    // two.
    const std::vector<int> Thumbnail{2, 2, 2, 2, 2, 1, 2, 1, 1};
    const auto& Entries = StandardSeriesGalleryEntries();
    // ASSERT stops the test here if the size is wrong, so the indexed loop below never reads past
    // either table.
    ASSERT_EQ(Entries.size(), 9u);
    for (size_t i = 0; i < Entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Entries[i].SeriesClass, Classes[i]);
        // Description and Page are pointers, so they are dereferenced to compare their text.
        EXPECT_EQ(*Entries[i].Description, Texts[i]);
        EXPECT_EQ(*Entries[i].Page, "Standard");
        EXPECT_EQ(Entries[i].NumGallerySeries, Thumbnail[i]);
    }
    // Compares addresses, not text: the entry points at the message variable itself.
    EXPECT_EQ(Entries[0].Description, &ChMsg_GalleryLine) << "the message variable itself";
}

TEST(StandardSeries, RegisteringPutsTheNineKindsInTheGalleryOnce)
{
    // Counts relative to Before, so the test does not depend on what the registry already holds.
    const int Before = ChSeriesTypes().Count();
    RegisterChStandardSeries();
    // The second call checks that registering again adds no duplicate types.
    RegisterChStandardSeries();
    const auto& Entries = StandardSeriesGalleryEntries();
    ASSERT_EQ(ChSeriesTypes().Count(), Before + 9) << "a second call adds nothing";
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // The nine new types are expected at Before through Before + 8, in the same order as the
        // entry table.
        const TChSeriesType* T = ChSeriesTypes()[Before + i];
        const TChSeriesGalleryEntry& E = Entries[static_cast<size_t>(i)];
        EXPECT_EQ(T->SeriesClass, E.SeriesClass);
        // Standard kinds register with no function class.
        EXPECT_EQ(T->FunctionClass, nullptr);
        EXPECT_EQ(T->Description, E.Description) << "the message variable itself";
        EXPECT_EQ(*T->GalleryPage, "Standard");
        EXPECT_EQ(T->NumGallerySeries, E.NumGallerySeries);
    }
    // Registration also makes each class findable by its name through GetClass.
    EXPECT_EQ(GetClass("TPieSeries"), TPieSeries::StaticClass()) << "the stream can create the kinds";
    // Unregistering every kind brings the count back to Before, so later tests see the registry as
    // it was.
    for (const TChSeriesGalleryEntry& E : Entries)
        UnRegisterChSeries({E.SeriesClass});
    EXPECT_EQ(ChSeriesTypes().Count(), Before);
}

namespace {

// A gallery thumbnail's chart of Width pixels holding two series of Kind.
template <class Kind>
struct TGalleryChart {
    // Height is fixed at 90 and only the width varies. Both series are built with the chart passed
    // in, and this struct never deletes them.
    explicit TGalleryChart(int Width = 120)
    {
        Chart = std::make_unique<TChart>(nullptr);
        Chart->SetBounds(0, 0, Width, 90);
        First = new Kind(Chart.get());
        Second = new Kind(Chart.get());
        Chart->AddSeries(First);
        Chart->AddSeries(Second);
    }
    std::unique_ptr<TChart> Chart;
    Kind* First;
    Kind* Second;
};

}  // namespace

// Each kind takes the base preparation (four sample points, small hidden
// marks, the gallery colours) and then its own steps.
TEST(GalleryThumbnail, EachKindAddsItsOwnSteps)
{
    {
        // Point kind: each series gets four sample points, hidden marks and 6-pixel pointers. Only
        // the second series switches to a triangle pointer.
        TGalleryChart<TPointSeries> G;
        G.First->PrepareForGallery(true);
        G.Second->PrepareForGallery(true);
        EXPECT_EQ(G.First->Count(), 4);
        EXPECT_FALSE(G.First->Marks()->Visible());
        EXPECT_EQ(G.First->Pointer()->HorizSize(), 6);
        EXPECT_EQ(G.First->Pointer()->VertSize(), 6);
        EXPECT_NE(G.First->Pointer()->Style(), psTriangle);
        EXPECT_EQ(G.Second->Pointer()->Style(), psTriangle);
        // At a width of 49 the pointer ends at 4 pixels even though it was set to 9 first, so
        // preparation overrides the earlier size.
        TGalleryChart<TPointSeries> Narrow(49);
        Narrow.First->Pointer()->SetHorizSize(9);
        Narrow.First->PrepareForGallery(true);
        EXPECT_EQ(Narrow.First->Pointer()->HorizSize(), 4);
    }
    {
        TGalleryChart<TAreaSeries> G;
        // With Enabled false, the area's colour becomes silver and its gradient ends in silver.
        G.First->PrepareForGallery(false);
        EXPECT_EQ(G.First->SeriesColor(), clSilver);
        EXPECT_TRUE(G.First->Gradient()->Visible());
        EXPECT_EQ(G.First->Gradient()->EndColor(), clSilver);
    }
    {
        TGalleryChart<TBarSeries> G;
        // Stacking is set first to show that preparation resets MultiBar to none on both series.
        G.First->SetMultiBar(mbStacked);
        G.First->PrepareForGallery(true);
        EXPECT_EQ(G.First->Count(), 4);
        EXPECT_EQ(G.First->BarWidthPercent(), 85);
        EXPECT_EQ(G.First->BarStyle(), bsRectGradient);
        EXPECT_TRUE(G.First->Gradient()->Visible());
        EXPECT_EQ(G.First->MultiBar(), mbNone);
        EXPECT_EQ(G.Second->MultiBar(), mbNone);
    }
    // The pie is checked both enabled and disabled; of these checks, only ColorEachPoint follows
    // the flag.
    for (bool Enabled : {true, false}) {
        TGalleryChart<TPieSeries> G;
        // DrawEvery is set to 3 to show that preparation puts it back to 1.
        G.First->Marks()->SetDrawEvery(3);
        G.First->PrepareForGallery(Enabled);
        // The pie gets eight sample points rather than the base four.
        EXPECT_EQ(G.First->Count(), 8);
        // Pie preparation also changes the chart itself: 3-D percent 75, rotation 0, elevation
        // 305, and a non-orthogonal view.
        EXPECT_EQ(G.Chart->Chart3DPercent(), 75);
        EXPECT_EQ(G.First->Marks()->Callout()->Length(), 0);
        EXPECT_EQ(G.First->Marks()->DrawEvery(), 1);
        EXPECT_TRUE(G.First->Gradient()->Visible());
        EXPECT_EQ(G.Chart->View3DOptions()->Rotation(), 0);
        EXPECT_EQ(G.Chart->View3DOptions()->Elevation(), 305);
        EXPECT_FALSE(G.Chart->View3DOptions()->Orthogonal());
        EXPECT_EQ(G.First->ColorEachPoint(), Enabled);
    }
}
