// Series and tool registries, named palettes, making, cloning and retyping
// series, and legend symbols drawn on any canvas.
#include "chart/series/ChartRegistry.h"
#include "chart/series/Series.h"
#include "chart/tools/ChCustomToolSeries.h"
#include "tests/chart/ChartRig.h"
#include "tests/support/Artifacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

class TGallerySeriesA : public TChartSeries {
    OZ_CLASS(TGallerySeriesA, TChartSeries);

public:
    explicit TGallerySeriesA(TComponent* AOwner) : TChartSeries(AOwner) {}
};

class TGalleryFunctionA : public TChFunction {
    OZ_CLASS(TGalleryFunctionA, TChFunction);

public:
    explicit TGalleryFunctionA(TComponent* AOwner) : TChFunction(AOwner) {}
};

class TGalleryFunctionB : public TChFunction {
    OZ_CLASS(TGalleryFunctionB, TChFunction);

public:
    explicit TGalleryFunctionB(TComponent* AOwner) : TChFunction(AOwner) {}
};

// Counts the points of its sources, over periods.
class TCountFunction : public TChMovingFunction {
    OZ_CLASS(TCountFunction, TChMovingFunction);

public:
    explicit TCountFunction(TComponent* AOwner) : TChMovingFunction(AOwner) {}
    double Calculate(TChartSeries* Source, int First, int Last) override { return Source->YValue(Last) * 10; }
};

// Tells when it is freed.
class TWatchedSeries : public TChartSeries {
    OZ_CLASS(TWatchedSeries, TChartSeries);

public:
    explicit TWatchedSeries(TComponent* AOwner) : TChartSeries(AOwner) {}
    ~TWatchedSeries() override
    {
        if (Freed != nullptr)
            *Freed = true;
    }
    bool* Freed = nullptr;
};

const std::string GalleryText = "Gallery A";

int EntriesOf(TClass SeriesClass)
{
    int N = 0;
    for (int i = 0; i < ChSeriesTypes().Count(); ++i)
        N += ChSeriesTypes()[i]->SeriesClass == SeriesClass;
    return N;
}

}  // namespace

// Registering the same series class twice in a row leaves one entry, as the count below shows.
TEST(ChartRegistry, KindsAreRegisteredOncePerSeriesAndFunction)
{
    RegisterChSeries(TGallerySeriesA::StaticClass(), &GalleryText);
    RegisterChSeries(TGallerySeriesA::StaticClass(), &GalleryText);
    EXPECT_EQ(EntriesOf(TGallerySeriesA::StaticClass()), 1);
    // Given no page text, the entry lands on the "Standard" page.
    EXPECT_EQ(*ChSeriesTypes().Find(TGallerySeriesA::StaticClass())->GalleryPage, "Standard");
    // Registration also makes the class findable by its name string.
    EXPECT_EQ(GetClass("TGallerySeriesA"), TGallerySeriesA::StaticClass());
    TGallerySeriesA S(nullptr);
    // With a plain registration, the gallery name is the text passed in.
    EXPECT_EQ(GetGallerySeriesName(&S), "Gallery A");

    // Cleared first, so the function entries below start from zero.
    UnRegisterChSeries({TGallerySeriesA::StaticClass()});
    RegisterChSeriesFunction(TGallerySeriesA::StaticClass(), TGalleryFunctionA::StaticClass(), &GalleryText,
                             &GalleryText, 1);
    RegisterChSeriesFunction(TGallerySeriesA::StaticClass(), TGalleryFunctionB::StaticClass(), &GalleryText,
                             &GalleryText, 1);
    // One series class registered with two different functions gives two entries, one per
    // function.
    EXPECT_EQ(EntriesOf(TGallerySeriesA::StaticClass()), 2);
    // Registered only with functions: the class name.
    EXPECT_EQ(ChSeriesTypes().Find(TGallerySeriesA::StaticClass()), nullptr);
    EXPECT_EQ(GetGallerySeriesName(&S), "TGallerySeriesA");
    // Unregistering one function takes away only its own entry.
    UnRegisterChFunctions({TGalleryFunctionA::StaticClass()});
    EXPECT_EQ(EntriesOf(TGallerySeriesA::StaticClass()), 1);
    // UnRegisterChSeries also takes away the entry that remained from a function registration, so
    // the count reaches zero.
    UnRegisterChSeries({TGallerySeriesA::StaticClass()});
    EXPECT_EQ(EntriesOf(TGallerySeriesA::StaticClass()), 0);

    // The same tool class listed twice in one call is kept once.
    RegisterChTools({TChCustomToolSeries::StaticClass(), TChCustomToolSeries::StaticClass()});
    EXPECT_EQ(std::count(ChToolTypes().begin(), ChToolTypes().end(), TChCustomToolSeries::StaticClass()), 1);
    UnRegisterChTools({TChCustomToolSeries::StaticClass()});
    EXPECT_EQ(std::count(ChToolTypes().begin(), ChToolTypes().end(), TChCustomToolSeries::StaticClass()), 0);
}

TEST(ColorPalettes, NamedPalettesApplyToTheChartAndItsSeries)
{
    // The palette count and the names at indices 0, 6 and 9 are checked before any palette is
    // applied.
    ASSERT_EQ(ColorPalettes().Count(), 10);
    EXPECT_EQ(ColorPalettes().Strings(0), "Default");
    EXPECT_EQ(ColorPalettes().Strings(6), "Web");
    EXPECT_EQ(ColorPalettes().Strings(9), "Win. XP");

    TFormChartRig R;
    TChartSeries* S = R.Add(new TChartSeries(R.Form.get()), "Series1");
    // Applying palette 6 copies its nine colours into CustomPalette and records the index. The
    // series has no colour of its own, so it now shows the first entry.
    TColorPalettes::ApplyPalette(R.Chart, 6);
    ASSERT_EQ(R.Chart->CustomPalette.size(), 9u);
    EXPECT_EQ(R.Chart->CustomPalette[0], TColor(0x00A5FF));
    EXPECT_EQ(R.Chart->ColorPaletteIndex, 6);
    EXPECT_EQ(S->SeriesColor(), TColor(0x00A5FF));
    TColorPalettes::ApplyPalette(R.Chart, 4);
    EXPECT_EQ(R.Chart->CustomPalette, SolidPalette);
    // Index 0 and the out-of-range 12 and -1 all leave CustomPalette empty, yet ColorPaletteIndex
    // still records the index exactly as given.
    for (int Index : {0, 12, -1}) {
        TColorPalettes::ApplyPalette(R.Chart, Index);
        EXPECT_TRUE(R.Chart->CustomPalette.empty()) << Index;
        EXPECT_EQ(R.Chart->ColorPaletteIndex, Index);
    }
    // With CustomPalette empty, the series falls back to the first colour of the built-in
    // ColorPalette.
    EXPECT_EQ(S->SeriesColor(), ColorPalette[0]);
    // A series with a colour of its own keeps it.
    S->SetSeriesColor(TColor(0x123456));
    TColorPalettes::ApplyPalette(R.Chart, 7);
    EXPECT_EQ(S->SeriesColor(), TColor(0x123456));
}

TEST(ColorPalettes, PictureOfEightSeriesInTheModernPalette)
{
    TFormChartRig R;
    R.Chart->SetBounds(0, 0, 480, 320);
    R.Chart->Legend()->SetVisible(true);
    // The palette is applied before any series exists, so each series created below takes
    // ModernPalette entry k, in creation order.
    TColorPalettes::ApplyPalette(R.Chart, 7);
    for (int k = 0; k < 8; ++k) {
        auto* S = static_cast<TFastLineSeries*>(
            CreateNewSeries(R.Form.get(), R.Chart, TFastLineSeries::StaticClass()));
        S->LinePen()->SetWidth(2);
        for (int i = 0; i <= 60; ++i)
            S->AddXY(i, 10 * k + 8 * std::sin(i * 0.15 + k));
        EXPECT_EQ(S->SeriesColor(), ModernPalette[static_cast<size_t>(k)]) << k;
        // CreateNewSeries names each new series in turn: Series1 to Series8.
        EXPECT_EQ(S->Name(), "Series" + std::to_string(k + 1));
    }
    // Renders the chart area on white and saves it as a PNG artifact for inspection by eye.
    auto Image = R.Chart->ChCreateBitmap(clWhite, R.Chart->GetRectangle(), pfDevice);
    Image->SaveToFile(Artifact("chart_modern_palette.png"));
}

TEST(SeriesCloning, CloneCopiesPointsColoursFormatAndFunction)
{
    TFormChartRig R;
    TChartSeries* Source = R.Add(new TChartSeries(R.Form.get()), "Source");
    for (double V : {1.0, 2.0, 3.0})
        Source->Add(V);
    TChartSeries* Plain = R.Add(new TFastLineSeries(R.Form.get()), "Series1");
    Plain->AddXY(0, 5, "a", clRed);
    Plain->AddXY(1, 6);
    Plain->SetValueFormat("0.00");
    Plain->SetSeriesColor(clNavy);

    // The clone takes the next free name, Series2, because Series1 is taken. It also takes the
    // source's owner and chart, and copies the points, labels, per-point colours, series colour
    // and value format.
    TChartSeries* Copy = CloneChartSeries(Plain);
    EXPECT_EQ(Copy->ClassType(), TFastLineSeries::StaticClass());
    EXPECT_EQ(Copy->Name(), "Series2");
    EXPECT_EQ(Copy->Owner(), R.Form.get());
    EXPECT_EQ(Copy->ParentChart(), R.Chart);
    EXPECT_EQ(Copy->Count(), 2);
    EXPECT_EQ(Copy->YValue(1), 6);
    EXPECT_EQ(Copy->XLabel(0), "a");
    EXPECT_EQ(Copy->InternalColor(0), clRed);
    EXPECT_EQ(Copy->SeriesColor(), clNavy);
    EXPECT_EQ(Copy->ValueFormat(), "0.00");

    // A computed series: the copy computes with a function of its own.
    TChartSeries* Computed = R.Add(new TChartSeries(R.Form.get()), "Series3");
    // CreateNewChFunction attaches a new TCountFunction to Computed. Setting the period and then
    // the data source makes Computed calculate from Source.
    auto* F = static_cast<TChMovingFunction*>(CreateNewChFunction(Computed, TCountFunction::StaticClass()));
    F->SetPeriod(2);
    Computed->SetDataSource(Source);
    // Three source points with period 2 give two computed points.
    ASSERT_EQ(Computed->Count(), 2);
    // The twin gets a function object of its own, with the same class and period, and the same
    // data source. It recomputes on its own: its YValue(1) is 3*10=30.
    TChartSeries* Twin = CloneChartSeries(Computed);
    ASSERT_NE(Twin->AttachedFunction(), nullptr);
    EXPECT_NE(Twin->AttachedFunction(), F);
    EXPECT_EQ(Twin->AttachedFunction()->ClassType(), TCountFunction::StaticClass());
    EXPECT_EQ(Twin->AttachedFunction()->Period(), 2);
    EXPECT_EQ(Twin->DataSource(), Source);
    EXPECT_EQ(Twin->Count(), 2);
    EXPECT_EQ(Twin->YValue(1), 30);
    // The original keeps its own function and source after the cloning.
    EXPECT_EQ(Computed->AttachedFunction(), F);
    EXPECT_EQ(Computed->DataSource(), Source);
}

TEST(SeriesCloning, ChangeSeriesTypeKeepsNamePlaceEventsAndFollowers)
{
    TFormChartRig R;
    R.Add(new TChartSeries(R.Form.get()), "First");
    // Freed flips only when the TWatchedSeries object is destroyed, which shows whether retyping
    // replaced it.
    bool Freed = false;
    auto* Watched = new TWatchedSeries(R.Form.get());
    Watched->Freed = &Freed;
    TChartSeries* Old = R.Add(Watched, "Middle");
    R.Add(new TChartSeries(R.Form.get()), "Last");
    TChartSeries* Follower = R.Add(new TChartSeries(R.Form.get()), "Follower");
    Old->Add(4);
    Follower->SetDataSource(Old);
    int Clicks = 0;
    // Counts clicks, to prove that the handler moves over to the retyped series.
    Old->OnClick = [&](TChartSeries*, int, TMouseButton, TShiftState, int, int) { ++Clicks; };

    TChartSeries* Same = Old;
    // Retyping to the class the series already has leaves the pointer unchanged, so no new object
    // is made.
    ChangeSeriesType(Same, TWatchedSeries::StaticClass());
    EXPECT_EQ(Same, Old);
    TFastLineSeries Line(nullptr);
    // SameClass holds between a TWatchedSeries and a plain series, and between a fast line and a
    // plain series, but not between a fast line and a TWatchedSeries.
    EXPECT_TRUE(Old->SameClass(R.Chart->Series(0)));
    EXPECT_TRUE(Line.SameClass(R.Chart->Series(0)));
    EXPECT_FALSE(Line.SameClass(Old));

    TChartSeries* S = Old;
    // Retyping to another class replaces the object through the reference and frees the old one.
    // The new series keeps the name, index 1 among the four series, the points, OnClick and the
    // follower's source link.
    ChangeSeriesType(S, TFastLineSeries::StaticClass());
    EXPECT_TRUE(Freed);
    EXPECT_EQ(S->ClassType(), TFastLineSeries::StaticClass());
    EXPECT_EQ(S->Name(), "Middle");
    EXPECT_EQ(R.Chart->SeriesList().IndexOf(S), 1);
    EXPECT_EQ(R.Chart->SeriesCount(), 4);
    EXPECT_EQ(S->Count(), 1);
    ASSERT_TRUE(S->OnClick);
    S->OnClick(S, 0, mbLeft, {}, 0, 0);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Follower->DataSource(), S);
    ASSERT_EQ(S->LinkedSeries().Count(), 1);
    // Adding to the new series reaches the follower, which shows that the link works and is not
    // only recorded.
    S->Add(5);
    EXPECT_EQ(Follower->Count(), 2);
}

TEST(SeriesCloning, NewSeriesTakeTheChartAsOwnerWhenNoneIsGiven)
{
    TFormChartRig R;
    R.Add(new TChartSeries(R.Form.get()), "Series1");
    // With no owner given, the chart becomes the owner. The name is unique among the chart's own
    // components, so it is Series1 again even though the form already has a Series1.
    TChartSeries* S = CreateNewSeries(nullptr, R.Chart, TChartSeries::StaticClass());
    EXPECT_EQ(S->Owner(), R.Chart);
    EXPECT_EQ(S->Name(), "Series1");   // unique among the chart's own components
    // Once the chart owns one of its series, it owns every new one.
    TChartSeries* T = CreateNewSeries(R.Form.get(), R.Chart, TChartSeries::StaticClass());
    EXPECT_EQ(T->Owner(), R.Chart);
    EXPECT_EQ(T->Name(), "Series2");
    // A function class is not a series class, so CreateNewSeries throws ChartException.
    EXPECT_THROW(CreateNewSeries(nullptr, R.Chart, TGalleryFunctionA::StaticClass()), ChartException);
}

TEST(SeriesLegend, PaintSeriesLegendLendsALooseSeriesAChartForTheCall)
{
    // Makes sure an application instance exists before drawing on a bitmap with no chart on
    // screen.
    EnsureApplication();
    TFastLineSeries S(nullptr);
    S.SetSeriesColor(clRed);
    S.LinePen()->SetWidth(3);
    TBitmap B;
    B.SetSize(40, 20);
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect(TRect{0, 0, 40, 20});
    // Drawn without a chart: after the call the series still has no parent, and the centre pixel
    // (20,10) of the legend rect is the red of the 3-pixel line.
    PaintSeriesLegend(&S, B.Canvas(), TRect{2, 2, 38, 18});
    EXPECT_EQ(S.ParentChart(), nullptr);
    EXPECT_EQ(PixelOf(B, 20, 10), clRed);

    TFormChartRig R;
    // Passing a chart leaves the series unparented all the same, and the chart ends with no
    // series.
    PaintSeriesLegend(&S, B.Canvas(), TRect{2, 2, 38, 18}, R.Chart);
    EXPECT_EQ(S.ParentChart(), nullptr);
    EXPECT_EQ(R.Chart->SeriesCount(), 0);
}
