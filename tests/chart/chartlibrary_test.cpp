// Code written against the chart library includes its one header and
// nothing else of the library. This source does so (and is compiled without
// the tests' precompiled header, so nothing else comes in by the back door)
// and makes the calls such code makes: a chart with a titled axis, a line
// and a bar series with their marks and pointers, a tool, the legend, and a
// picture of the whole. Besides, it starts the application, as the program
// using the library does.
#include "chart/ChartLibrary.h"
#include "platform/application/Application.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ChartLibrary, UsersCodeCompilesAndRunsWithTheOneHeader)
{
    EnsureApplication();
    auto C = std::make_unique<TChart>(nullptr);
    C->SetBounds(0, 0, 400, 300);
    C->SetView3D(false);
    C->Title()->Text()->Clear();
    C->Title()->Text()->Add("Flow");
    C->BottomAxis()->Title()->SetCaption("Seconds");
    C->LeftAxis()->Title()->SetCaption("L/min");
    C->LeftAxis()->SetMinMax(-100, 100);
    C->LeftAxis()->Grid()->SetStyle(psDot);
    C->Legend()->SetVisible(false);

    auto* Series = new TLineSeries(C.get());
    Series->SetSeriesColor(clRed);
    Series->Pointer()->SetVisible(true);
    Series->Marks()->SetVisible(true);
    Series->Marks()->SetStyle(smsValue);
    for (int i = 0; i <= 10; ++i)
        Series->AddXY(i, i * 8 - 40);
    C->AddSeries(Series);

    auto* Bars = new TBarSeries(C.get());
    Bars->SetSeriesColor(clBlue);
    Bars->AddXY(5, 60, "peak");
    C->AddSeries(Bars);

    auto* Tool = new TChCustomToolAxis(C.get());
    C->Tools().Add(Tool);
    Tool->SetAxis(C->LeftAxis());

    EXPECT_EQ(C->BottomAxis()->Title()->Caption(), "Seconds");
    EXPECT_EQ(C->Tools()[0], Tool);
    EXPECT_TRUE(Series->Marks()->Visible());
    EXPECT_EQ(C->SeriesCount(), 2);
    EXPECT_EQ(Series->Count(), 11);
    EXPECT_DOUBLE_EQ(Series->YValues()->MaxValue(), 40);

    const std::unique_ptr<TBitmap> Picture = C->ChCreateBitmap(clWhite, TRect{0, 0, 400, 300}, pfDevice);
    int Red = 0;
    int Blue = 0;
    for (int Y = 0; Y < Picture->Height(); ++Y)
        for (int X = 0; X < Picture->Width(); ++X) {
            const TColor P = Picture->Canvas()->Pixels(X, Y);
            Red += P == clRed;
            Blue += P == clBlue;
        }
    EXPECT_GT(Red, 0) << "the line is drawn";
    EXPECT_GT(Blue, 0) << "the bar is drawn";
}
