// The plot layout alone, without a main window: monitor rows and loops laid
// out from a page area of its own, one plot maximized and the rows back,
// the leak plot in the third row, and the signal each monitor plot of the
// live data shows: the user's choice, and a handheld record's pressure on
// the plot that shows the other one until the plots are cleared.
#include "workbench/PlotLayout.h"

#include "analyzer/Types.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ExtCtrls.h"
#include "tests/workbench/PartHost.h"
#include "workbench/LiveData.h"
#include "workbench/PlotLayoutView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

namespace {

struct ViewLog : TPlotLayoutView {
    int Chosen = 0;
    void MonitorSignalChosen() override { ++Chosen; }
};

struct Box {
    int Left, Top, Width, Height;
    bool operator==(const Box&) const = default;
};

void PrintTo(const Box& B, std::ostream* Os)
{
    *Os << B.Left << "," << B.Top << " " << B.Width << "x" << B.Height;
}

Box BoxOf(const TControl* C)
{
    return {C->Left(), C->Top(), C->Width(), C->Height()};
}

struct PartRig : PartHost {
    ViewLog View;
    TLiveData LiveData;
    TPlotLayout Layout{View, LiveData};
    // The monitor page with its four panels, the loop page with two, and a
    // panel standing for the Full Test page's.
    TPanel* Page = new TPanel(&Owner);
    TPanel* LoopPage = new TPanel(&Owner);
    TPanel* Rows[4] = {};
    TPanel* Loops[2] = {};
    TPanel* FullTest = new TPanel(&Owner);

    PartRig()
    {
        Layout.CreateActions(Owner, *List);
        Page->SetBevelOuter(bvNone);
        Page->SetBounds(0, 0, 600, 303);
        LoopPage->SetBounds(0, 0, 600, 303);
        TPlotLayoutControls Controls;
        Controls.PageArea = Page;
        for (int p = 0; p < 4; ++p) {
            Rows[p] = new TPanel(&Owner);
            Rows[p]->SetParent(Page);
            Controls.SigPlots[p] = Rows[p];
        }
        for (int l = 0; l < 2; ++l) {
            Loops[l] = new TPanel(&Owner);
            Loops[l]->SetParent(LoopPage);
            Controls.Loops[l] = Loops[l];
        }
        FullTest->SetBounds(40, 50, 100, 100);
        Controls.FullTest = FullTest;
        Layout.Bind(Controls);
    }
    void Resize() { Action("actnResizePlots")->Execute(); }
    // Which of the four monitor panels are visible, as "1100".
    std::string Shown() const
    {
        std::string S;
        for (TPanel* P : Rows)
            S += P->Visible() ? '1' : '0';
        return S;
    }
    void ShowSignals(const std::array<int, 3>& Signals)
    {
        for (int p = 0; p < 3; ++p)
            LiveData.ShowSignal(p, Signals[p]);
    }
    std::array<int, 3> Signals() const
    {
        return {LiveData.MonitorPlot(0).SignalId(), LiveData.MonitorPlot(1).SignalId(),
                LiveData.MonitorPlot(2).SignalId()};
    }
};

}  // namespace

// A page area of 600 x 303: rows (303 - 3) / 3 = 100 high at 0, 100 and
// 200, the third row the leak plot's while it is shown; loops 299 wide at
// 0 and 301; the Full Test panel at the top left. A new page size is laid
// out at the next resize.
TEST(PlotLayoutPart, RowsLoopsAndLeakPlotFollowThePageArea)
{
    PartRig R;
    ASSERT_EQ(R.Page->ClientWidth(), 600);
    ASSERT_EQ(R.Page->ClientHeight(), 303);
    R.Resize();
    EXPECT_EQ(BoxOf(R.Rows[0]), (Box{0, 0, 600, 100}));
    EXPECT_EQ(BoxOf(R.Rows[1]), (Box{0, 100, 600, 100}));
    EXPECT_EQ(BoxOf(R.Rows[2]), (Box{0, 200, 600, 100}));
    EXPECT_EQ(BoxOf(R.Rows[3]), (Box{0, 200, 600, 100}));
    EXPECT_EQ(R.Shown(), "1110");
    EXPECT_EQ(BoxOf(R.Loops[0]), (Box{0, 0, 299, 303}));
    EXPECT_EQ(BoxOf(R.Loops[1]), (Box{301, 0, 299, 303}));
    EXPECT_EQ(R.FullTest->Left(), 0);
    EXPECT_EQ(R.FullTest->Top(), 0);

    R.Layout.SetLeakPlotShown(true);
    EXPECT_TRUE(R.Layout.LeakPlotShown());
    EXPECT_EQ(R.Shown(), "1101");

    R.Page->SetBounds(0, 0, 401, 153);
    R.Resize();
    EXPECT_EQ(BoxOf(R.Rows[1]), (Box{0, 50, 401, 50}));
    EXPECT_EQ(BoxOf(R.Rows[3]), (Box{0, 100, 401, 50}));
    EXPECT_EQ(BoxOf(R.Loops[1]), (Box{201, 0, 199, 153}));

    R.Layout.SetLeakPlotShown(false);
    EXPECT_EQ(R.Shown(), "1110");
}

// Each maximize button fills the page with its panel and hides the others;
// pressed again, the rows come back with the third row as the leak plot
// says, whichever panel was maximized. Showing or hiding the leak plot
// while a plot is maximized gives the rows back as well.
TEST(PlotLayoutPart, MaximizeAndRestoreEachPanel)
{
    struct Case {
        int Panel;
        bool Leak;
        const char* Restored;
    };
    const Case Cases[] = {{0, false, "1110"}, {1, false, "1110"}, {2, false, "1110"},
                          {0, true, "1101"},  {1, true, "1101"},  {3, true, "1101"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE("panel " + std::to_string(C.Panel) + (C.Leak ? ", leak plot" : ""));
        PartRig R;
        R.Layout.SetLeakPlotShown(C.Leak);
        R.Layout.TogglePlotMaximized(C.Panel);
        EXPECT_TRUE(R.Layout.PlotMaximized());
        std::string Alone = "0000";
        Alone[C.Panel] = '1';
        EXPECT_EQ(R.Shown(), Alone);
        EXPECT_EQ(BoxOf(R.Rows[C.Panel]), (Box{0, 0, 600, 303}));
        // A resize leaves the maximized plot as it is.
        R.Resize();
        EXPECT_EQ(R.Shown(), Alone);
        EXPECT_EQ(BoxOf(R.Rows[C.Panel]), (Box{0, 0, 600, 303}));

        R.Layout.TogglePlotMaximized(C.Panel);
        EXPECT_FALSE(R.Layout.PlotMaximized());
        EXPECT_EQ(R.Shown(), C.Restored);
        EXPECT_EQ(BoxOf(R.Rows[C.Panel]), (Box{0, 100 * std::min(C.Panel, 2), 600, 100}));
        EXPECT_EQ(R.Rows[C.Panel]->Align(), alNone);
    }

    PartRig R;
    R.Layout.TogglePlotMaximized(1);
    R.Layout.SetLeakPlotShown(true);
    EXPECT_FALSE(R.Layout.PlotMaximized());
    EXPECT_EQ(R.Shown(), "1101");
    EXPECT_EQ(BoxOf(R.Rows[1]), (Box{0, 100, 600, 100}));
}

// A handheld record's pressure goes to the first plot showing the other
// pressure, unless a plot shows it already or none shows either (then, for
// a record that holds no high pressure, to the plot of high pressure); the
// user's choice comes back when the plots are cleared for new data, and a
// signal the user picks meanwhile is kept.
TEST(PlotLayoutPart, HeldPressureOnTheOtherPressuresPlotUntilCleared)
{
    struct Case {
        const char* Name;
        std::array<int, 3> Chosen;
        int Held;
        std::array<int, 3> Shown;
        bool HighHeld = true;   // the record holds high pressure
    };
    const Case Cases[] = {
        {"low on airway's plot", {sigFlow, sigVolume, sigAirwayPressure}, sigLowPressure,
         {sigFlow, sigVolume, sigLowPressure}},
        {"airway on low's plot", {sigLowPressure, sigFlow, sigVolume}, sigAirwayPressure,
         {sigAirwayPressure, sigFlow, sigVolume}},
        {"first of two", {sigFlow, sigAirwayPressure, sigAirwayPressure}, sigLowPressure,
         {sigFlow, sigLowPressure, sigAirwayPressure}},
        {"shown already", {sigAirwayPressure, sigLowPressure, sigFlow}, sigLowPressure,
         {sigAirwayPressure, sigLowPressure, sigFlow}},
        {"neither shown", {sigFlow, sigVolume, sigHighPressure}, sigLowPressure,
         {sigFlow, sigVolume, sigHighPressure}},
        {"neither shown, no high pressure held", {sigFlow, sigHighPressure, sigHighPressure}, sigLowPressure,
         {sigFlow, sigLowPressure, sigHighPressure}, false},
        {"other pressure shown, no high pressure held", {sigHighPressure, sigAirwayPressure, sigFlow},
         sigLowPressure, {sigHighPressure, sigLowPressure, sigFlow}, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        PartRig R;
        R.ShowSignals(C.Chosen);
        R.Layout.ShowHeldPressure(C.Held, C.HighHeld);
        EXPECT_EQ(R.Signals(), C.Shown);
        // The record's pressure is no choice of the user's.
        EXPECT_EQ(R.View.Chosen, 0);
        R.LiveData.ClearPlots();
        EXPECT_EQ(R.Signals(), C.Chosen);
    }

    // The user turns a plot to Low Pressure while a low-pressure record is
    // shown: the window is told (to draw the record again), the record's
    // pressure stays on that plot and the choice outlives the record.
    PartRig R;
    R.ShowSignals({sigFlow, sigVolume, sigAirwayPressure});
    R.Layout.ShowHeldPressure(sigLowPressure);
    R.Layout.SelectMonitorSignal(0, sigLowPressure);
    EXPECT_EQ(R.View.Chosen, 1);
    // The window draws the record again from cleared plots.
    R.LiveData.ClearPlots();
    R.Layout.ShowHeldPressure(sigLowPressure);
    EXPECT_EQ(R.Signals(), (std::array<int, 3>{sigLowPressure, sigVolume, sigAirwayPressure}));
    R.LiveData.ClearPlots();
    EXPECT_EQ(R.Signals(), (std::array<int, 3>{sigLowPressure, sigVolume, sigAirwayPressure}));
}
