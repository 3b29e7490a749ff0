// Chart tools: joining and leaving charts, the events the chart passes on,
// tools bound to a series or an axis, and the editor picture of an element.
#include "chart/engine/ChEngine.h"
#include "chart/tools/ChCustomTool.h"
#include "chart/tools/ChCustomToolAxis.h"
#include "chart/tools/ChCustomToolSeries.h"
#include "chart/tools/ChToolList.h"
#include "platform/application/Application.h"
#include "tests/support/Artifacts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Counts each Invalidate call, so a test can see that the chart was asked to repaint.
class TToolChart : public TCustomAxisPanel {
public:
    TToolChart() : TCustomAxisPanel(nullptr) { Invalidations = 0; }
    void Invalidate() override
    {
        ++Invalidations;
        TCustomAxisPanel::Invalidate();
    }
    int Invalidations = 0;
};

// Keeps every event the chart passes to it, in the order they came.
class TRecordingTool : public TChCustomTool {
public:
    TRecordingTool() : TChCustomTool(nullptr) {}
    void ChartEvent(TChartToolEvent Event) override { Events.push_back(Event); }
    std::vector<TChartToolEvent> Events;
};

}  // namespace

TEST(Tools, JoiningLeavingAndMovingBetweenCharts)
{
    TToolChart A;
    TToolChart B;
    auto* Tool = new TRecordingTool;
    // Add returns the tool it was given and makes this chart the tool's parent.
    EXPECT_EQ(A.Tools().Add(Tool), Tool);
    EXPECT_EQ(Tool->ParentChart(), &A);
    // Adding a tool the list already holds does not add it a second time.
    A.Tools().Add(Tool);
    EXPECT_EQ(A.Tools().Count(), 1);

    // Adding the tool to chart B takes it out of chart A's list.
    B.Tools().Add(Tool);
    EXPECT_EQ(A.Tools().Count(), 0);
    EXPECT_EQ(B.Tools().Count(), 1);

    B.Invalidations = 0;
    // Clearing the parent takes the tool out of B's list and invalidates B at least once.
    Tool->SetParentChart(nullptr);
    EXPECT_GE(B.Invalidations, 1);
    EXPECT_EQ(B.Tools().Count(), 0);

    A.Tools().Add(Tool);
    auto* Second = new TRecordingTool;
    A.Tools().Add(Second);
    // Deleting a tool takes it out of its chart's list, so Second moves to index 0.
    delete Tool;
    EXPECT_EQ(A.Tools().Count(), 1);
    EXPECT_EQ(A.Tools()[0], Second);
}

TEST(Tools, OnlyActiveToolsHearTheChart)
{
    TToolChart Chart;
    auto* On = new TRecordingTool;
    auto* Off = new TRecordingTool;
    Chart.Tools().Add(On);
    Chart.Tools().Add(Off);
    // An inactive tool gets no broadcast events; the active one gets both, in broadcast order.
    Off->SetActive(false);
    Chart.BroadcastToolEvent(cteBeforeDraw);
    Chart.BroadcastToolEvent(cteAfterDraw);
    EXPECT_EQ(On->Events, (std::vector<TChartToolEvent>{cteBeforeDraw, cteAfterDraw}));
    EXPECT_TRUE(Off->Events.empty());
    // SetActive on the list makes every tool in it active, Off included.
    Chart.Tools().SetActive(true);
    EXPECT_TRUE(Off->Active());
    // The base tool has an empty description and no editor class.
    EXPECT_EQ(On->Description(), "");
    EXPECT_EQ(On->GetEditorClass(), "");
}

TEST(Tools, SeriesToolForgetsADestroyedSeries)
{
    TToolChart Chart;
    auto* S = new TChartSeries(nullptr);
    Chart.AddSeries(S);
    // The tool's axes come from its series: a series on the top axis gives the tool the chart's
    // top axis as its horizontal axis.
    S->SetHorizAxis(aTopAxis);
    auto* Tool = new TChCustomToolSeries(nullptr);
    Chart.Tools().Add(Tool);
    Tool->SetSeries(S);
    EXPECT_EQ(Tool->GetHorizAxis(), Chart.TopAxis());
    EXPECT_EQ(Tool->GetEditorClass(), "TSeriesToolEditor");
    // When the series is destroyed the tool's reference is cleared, and its axes fall back to the
    // chart's bottom and left axes.
    delete S;
    EXPECT_EQ(Tool->Series(), nullptr);
    EXPECT_EQ(Tool->GetHorizAxis(), Chart.BottomAxis());
    EXPECT_EQ(Tool->GetVertAxis(), Chart.LeftAxis());
}

TEST(Tools, AxisToolFollowsItsAxisChart)
{
    TToolChart Chart;
    auto* Tool = new TChCustomToolAxis(nullptr);
    // The axis ID is not stored until an axis is set.
    EXPECT_FALSE(Tool->IsAxisIDStored());
    // Setting an axis joins the tool to that axis's chart; the right axis has ID 3.
    Tool->SetAxis(Chart.RightAxis());
    EXPECT_EQ(Tool->ParentChart(), &Chart);
    EXPECT_EQ(Chart.Tools().Count(), 1);
    EXPECT_TRUE(Tool->IsAxisIDStored());
    EXPECT_EQ(Tool->AxisID(), 3);
    // Reading ID 0 back selects the chart's bottom axis.
    Tool->ReadAxisID(0);
    EXPECT_EQ(Tool->Axis(), Chart.BottomAxis());
    EXPECT_EQ(Tool->GetEditorClass(), "TAxisToolEditor");
    // A null axis takes the tool off the chart, so the test deletes the tool itself.
    Tool->SetAxis(nullptr);
    EXPECT_EQ(Tool->ParentChart(), nullptr);
    EXPECT_EQ(Chart.Tools().Count(), 0);
    delete Tool;
}

TEST(Tools, DesignerIsToldWhenASeriesChanges)
{
    class TCountingDesigner : public TChCustomDesigner {
    public:
        explicit TCountingDesigner(int& ACount) : Count(ACount) {}
        void Repaint() override { ++Count; }
        int& Count;
    };
    int Repaints = 0;
    TToolChart Chart;
    Chart.SetDesignerHook(std::make_unique<TCountingDesigner>(Repaints));
    auto* S = new TChartSeries(nullptr);
    Chart.AddSeries(S);
    // The count is taken after AddSeries, because joining the chart may repaint the designer on
    // its own.
    const int AfterJoin = Repaints;
    S->SetTitle("x");
    S->SetActive(false);
    S->SetSeriesColor(static_cast<TColor>(0x123456));
    // The title, active and colour changes each repaint the designer once, giving 3.
    EXPECT_EQ(Repaints - AfterJoin, 3);
}

// An element's editor picture (the resource named after its class, else its
// parent class) drawn with its top-left where asked; none draws nothing.
TEST(Tools, EditorPictureOfAnElementDrawnAtItsPlace)
{
    EnsureApplication();
    // The picture is a 3 by 3 red square, saved and read back as bytes and registered under the
    // base tool class name; the axis tool has no picture of its own.
    TBitmap Picture(3, 3);
    Picture.Canvas()->Brush()->SetColor(clRed);
    Picture.Canvas()->FillRect({0, 0, 3, 3});
    const std::string File = Artifact("tools_editor_picture.bmp");
    Picture.SaveToFile(File);
    std::ifstream In(File, std::ios::binary);
    std::stringstream Bytes;
    Bytes << In.rdbuf();
    RegisterBitmapResource("TChCustomTool", Bytes.str());

    TChCustomToolAxis Tool(nullptr);
    TChartSeries Plain(nullptr);
    TBitmap Page(20, 20);
    ChDrawBitmapEditor(Page.Canvas(), &Tool, 5, 7);
    ChDrawBitmapEditor(Page.Canvas(), &Plain, 12, 12);
    const auto At = [&](int X, int Y) { return Page.Canvas()->Pixels(X, Y); };
    // Drawn at (5,7), the picture covers x 5 to 7 and y 7 to 9, so (8,7) and (4,7) just outside it
    // stay white.
    EXPECT_EQ(At(5, 7), clRed);
    EXPECT_EQ(At(7, 9), clRed);
    EXPECT_EQ(At(8, 7), clWhite);
    EXPECT_EQ(At(4, 7), clWhite);
    // No picture is registered for a series, so the page stays white there.
    EXPECT_EQ(At(13, 13), clWhite) << "no picture for a plain series";
}
