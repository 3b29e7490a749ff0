// The plot pages' layout, maximizing one monitor plot, the monitor popup
// menu (signal, units, automatic and manual scale, time span, clearing),
// the unit dialog and the loops' manual scale; with a picture of a
// maximized plot.
#include "tests/support/DialogAnswers.h"
#include "tests/workbench/MainRig.h"
#include "tests/support/WaveformSamples.h"
#include "tests/support/Components.h"
#include "tests/workbench/DialogRig.h"

#include "analyzer/Units.h"
#include "chart/axes/ChAxisTitle.h"
#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "widgets/IcNumEdit.h"
#include "tests/support/Artifacts.h"

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>

namespace {

struct PlotRig {
    MainRig R;
    WorkbenchDialogs D;
    TMainForm* F = nullptr;
    PlotRig()
    {
        R.Build();
        F = R.Form.get();
    }
    // With MarkerEvery, a breath marker on every sample whose number is a
    // multiple of it.
    void Samples(int From, int To, int MarkerEvery = 0)
    {
        for (int i = From; i < To; ++i) {
            // One breath every 4 s.
            const float Phase = static_cast<float>(std::sin(i * 2 * 3.14159265 / 200));
            F->Measurements().NewWaveformSample(WaveformSample(i, 40 * Phase, 250 + 250 * Phase, 12 + 8 * Phase,
                                                MarkerEvery > 0 && i % MarkerEvery == 0));
        }
    }
    // Opens the monitor popup for plot Plot (0-3) from its menu button.
    void Popup(int Plot)
    {
        Find<TButton>(F, "btnMonitor" + std::to_string(Plot + 1) + "Menu")->Click();
        ProcessFor(20);
        F->menuMonitorPopupPopup(nullptr);
    }
    TAction* Action(const std::string& Name) { return Find<TAction>(F, Name); }
    TPanel* Panel(int i) { return Find<TPanel>(F, "pnlSigPlots" + std::to_string(i)); }
    int Count(int Plot) { return Find<TFastLineSeries>(F, "seriesMonitor" + std::to_string(Plot + 1) + "_1")->Count(); }
};

// Sizes the window so that the tab sheets' client area is W x H.
void SetPageArea(TMainForm& F, int W, int H)
{
    auto* Sheet = Find<TTabSheet>(&F, "tsMonitor");
    for (int i = 0; i < 4; ++i) {
        const int dW = W - Sheet->ClientWidth();
        const int dH = H - Sheet->ClientHeight();
        if (dW == 0 && dH == 0)
            return;
        F.SetClientWidth(F.ClientWidth() + dW);
        F.SetClientHeight(F.ClientHeight() + dH);
        ProcessFor(30);
    }
}

struct Box {
    int Left, Top, Width, Height;
    bool operator==(const Box&) const = default;
};

Box BoxOf(const TControl* C)
{
    return {C->Left(), C->Top(), C->Width(), C->Height()};
}

void PrintTo(const Box& B, std::ostream* Os)
{
    *Os << B.Left << "," << B.Top << " " << B.Width << "x" << B.Height;
}

}  // namespace

// A page area of 600 x 303: monitor rows of (303 - 3) / 3 = 100 at 0, 100
// and 200; loops (600 - 2) / 2 = 299 wide at 0 and 301, full height; the
// layout follows every resize of the page control.
TEST(PlotLayout, RowsAndLoopsFollowThePageArea)
{
    PlotRig P;
    TMainForm& F = *P.F;
    F.SetBounds(10, 10, 800, 500);
    F.Show();
    ProcessFor(30);
    SetPageArea(F, 600, 303);
    ASSERT_EQ(Find<TTabSheet>(&F, "tsMonitor")->ClientWidth(), 600);
    ASSERT_EQ(Find<TTabSheet>(&F, "tsMonitor")->ClientHeight(), 303);
    EXPECT_EQ(BoxOf(P.Panel(1)), (Box{0, 0, 600, 100}));
    EXPECT_EQ(BoxOf(P.Panel(2)), (Box{0, 100, 600, 100}));
    EXPECT_EQ(BoxOf(P.Panel(3)), (Box{0, 200, 600, 100}));
    EXPECT_TRUE(P.Panel(3)->Visible());
    EXPECT_FALSE(P.Panel(4)->Visible());
    EXPECT_EQ(BoxOf(Find<TPanel>(&F, "pnlLoop1")), (Box{0, 0, 299, 303}));
    EXPECT_EQ(BoxOf(Find<TPanel>(&F, "pnlLoop2")), (Box{301, 0, 299, 303}));
    EXPECT_EQ(Find<TPanel>(&F, "pnlFullTest")->Left(), 0);
    EXPECT_EQ(Find<TPanel>(&F, "pnlFullTest")->Top(), 0);
    // The chart fills its panel beside the statistics column.
    EXPECT_EQ(Find<TChart>(&F, "chartMonitor2")->Height(), 96);

    // The leak plot takes the third row.
    F.SetLeakPlotShown(true);
    EXPECT_FALSE(P.Panel(3)->Visible());
    EXPECT_TRUE(P.Panel(4)->Visible());
    EXPECT_EQ(BoxOf(P.Panel(4)), (Box{0, 200, 600, 100}));

    // Showing the side bar narrows the page area and lays it out again.
    P.Action("actnFileControls")->Execute();
    ProcessFor(30);
    const int W = Find<TTabSheet>(&F, "tsMonitor")->ClientWidth();
    EXPECT_LT(W, 600);
    EXPECT_EQ(P.Panel(1)->Width(), W);
    EXPECT_EQ(Find<TPanel>(&F, "pnlLoop2")->Left(), (W - 2) / 2 + 2);
}

// Maximizing plot 2 hides the others; pressing its button again restores
// the three rows, with the leak plot in row 3 while it is shown.
TEST(PlotLayout, MaximizeAndRestoreOnePlot)
{
    PlotRig P;
    TMainForm& F = *P.F;
    F.SetBounds(10, 10, 800, 500);
    F.Show();
    ProcessFor(30);
    SetPageArea(F, 600, 303);
    F.SetLeakPlotShown(true);

    Find<TButton>(&F, "btnMonitor2Max")->Click();
    ProcessFor(30);
    EXPECT_TRUE(Probe(F).PlotMaximized());
    for (int i : {1, 3, 4})
        EXPECT_FALSE(P.Panel(i)->Visible()) << i;
    EXPECT_EQ(P.Panel(2)->Align(), alClient);
    EXPECT_EQ(BoxOf(P.Panel(2)), (Box{0, 0, 600, 303}));
    // A resize keeps the maximized plot filling the page.
    SetPageArea(F, 640, 320);
    EXPECT_EQ(BoxOf(P.Panel(2)), (Box{0, 0, 640, 320}));
    // Past the first wrap, so the axis is scaled to the signal.
    P.Samples(0, 1900);
    ProcessFor(30);
    EXPECT_GT(SaveFormPicture(F, "workbench-maximized-monitor-plot.png"), 1000u);
    SetPageArea(F, 600, 303);

    Find<TButton>(&F, "btnMonitor2Max")->Click();
    ProcessFor(30);
    EXPECT_FALSE(Probe(F).PlotMaximized());
    EXPECT_EQ(P.Panel(2)->Align(), alNone);
    EXPECT_EQ(BoxOf(P.Panel(1)), (Box{0, 0, 600, 100}));
    EXPECT_EQ(BoxOf(P.Panel(2)), (Box{0, 100, 600, 100}));
    EXPECT_EQ(BoxOf(P.Panel(4)), (Box{0, 200, 600, 100}));
    EXPECT_TRUE(P.Panel(1)->Visible());
    EXPECT_TRUE(P.Panel(4)->Visible());
    EXPECT_FALSE(P.Panel(3)->Visible());

    // The leak plot maximized and restored; then plot 3 once the leak plot
    // is gone.
    Find<TButton>(&F, "btnMonitor4Max")->Click();
    EXPECT_FALSE(P.Panel(1)->Visible());
    EXPECT_FALSE(P.Panel(2)->Visible());
    EXPECT_EQ(P.Panel(4)->Align(), alClient);
    Find<TButton>(&F, "btnMonitor4Max")->Click();
    EXPECT_TRUE(P.Panel(1)->Visible());
    EXPECT_EQ(BoxOf(P.Panel(4)), (Box{0, 200, 600, 100}));
    F.SetLeakPlotShown(false);
    Find<TButton>(&F, "btnMonitor3Max")->Click();
    EXPECT_EQ(P.Panel(3)->Align(), alClient);
    Find<TButton>(&F, "btnMonitor3Max")->Click();
    EXPECT_EQ(BoxOf(P.Panel(3)), (Box{0, 200, 600, 100}));
    EXPECT_TRUE(P.Panel(3)->Visible());
    EXPECT_FALSE(P.Panel(4)->Visible());
}

// The popup offers the units of the shown signal's family, the current one
// checked; oxygen has none; a pressure plot offers the leak test on its
// own signal.
TEST(MonitorPopup, OffersTheUnitsOfTheShownSignal)
{
    PlotRig P;
    TMainForm& F = *P.F;
    P.Popup(0);
    EXPECT_EQ(Find<TPopupMenu>(&F, "menuMonitorPopup")->Tag(), 0);
    EXPECT_TRUE(P.Action("actnFlow")->Checked());
    EXPECT_FALSE(P.Action("actnAPress")->Checked());
    EXPECT_TRUE(Find<TMenuItem>(&F, "menuUnits")->Visible());
    const char* const Flow[] = {"LPM", "CFM", "LPS", "mL/min", "mL/sec"};
    for (int u = 0; u < 9; ++u) {
        TAction* A = P.Action("actnUnit" + std::to_string(u + 1));
        EXPECT_EQ(A->Visible(), u < 5) << u;
        if (u < 5) {
            EXPECT_EQ(A->Caption(), Flow[u]);
            EXPECT_EQ(A->Tag(), 10 + u);
            EXPECT_EQ(A->Checked(), u == 0) << u;
        } else {
            EXPECT_EQ(A->Tag(), 0);
        }
    }
    EXPECT_FALSE(Find<TMenuItem>(&F, "mnuLeakTestPop")->Visible());
    EXPECT_TRUE(P.Action("actnAutoScale")->Checked());

    // Oxygen on plot 1: no units.
    P.Action("actnOxygen")->Execute();
    EXPECT_EQ(Probe(F).MonitorPlot(0).SignalId(), sigOxygen);
    P.Popup(0);
    EXPECT_TRUE(P.Action("actnOxygen")->Checked());
    EXPECT_FALSE(P.Action("actnFlow")->Checked());
    EXPECT_FALSE(Find<TMenuItem>(&F, "menuUnits")->Visible());
    EXPECT_FALSE(Find<TMenuItem>(&F, "mnuLeakTestPop")->Visible());
    // A hidden unit action does nothing.
    P.Action("actnUnit1")->Execute();
    EXPECT_EQ(F.SignalStats(sigOxygen).DisplayUnit(), ucPercent);

    // Airway pressure on plot 2: nine pressure units and the leak test.
    P.Popup(1);
    EXPECT_TRUE(P.Action("actnAPress")->Checked());
    for (int u = 0; u < 9; ++u)
        EXPECT_EQ(P.Action("actnUnit" + std::to_string(u + 1))->Tag(), 1 + u);
    EXPECT_TRUE(Find<TMenuItem>(&F, "mnuLeakTestPop")->Visible());
    EXPECT_EQ(Find<TMenuItem>(&F, "mnuLeakTestPop")->Caption(), "Start Leak Test");
    EXPECT_EQ(P.Action("actnLeakTest")->Tag(), sigAirwayPressure);
}

// mmHg for airway pressure changes the signal everywhere: the plot, the
// volume/pressure loop's bottom title and the settings file at close.
TEST(MonitorPopup, UnitChangeAppliesToTheSignalEverywhere)
{
    PlotRig P;
    TMainForm& F = *P.F;
    P.Popup(1);
    ASSERT_EQ(P.Action("actnUnit2")->Caption(), UnitName(ucMmHg));
    P.Action("actnUnit2")->Execute();
    EXPECT_EQ(F.SignalStats(sigAirwayPressure).DisplayUnit(), ucMmHg);
    EXPECT_EQ(Find<TChart>(&F, "chartLoop2")->BottomAxis()->Title()->Caption(), "Airway Pressure (mmHg)");
    P.Popup(1);
    EXPECT_TRUE(P.Action("actnUnit2")->Checked());
    EXPECT_FALSE(P.Action("actnUnit1")->Checked());
    F.Close();
    EXPECT_EQ(P.R.IniValue("Settings", "APress Unit"), std::to_string(ucMmHg));
}

namespace {

// The x (or y) values of every series of Chart, series by series.
std::vector<std::vector<double>> PlottedValues(TChart* Chart, bool X)
{
    std::vector<std::vector<double>> Out;
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartValueList* Values = X ? Chart->Series(i)->XValues() : Chart->Series(i)->YValues();
        Out.emplace_back(Values->Values().begin(), Values->Values().end());
    }
    return Out;
}

// Values with each one converted from From to To.
std::vector<std::vector<double>> Converted(std::vector<std::vector<double>> Values, TUnitCode From, TUnitCode To)
{
    for (auto& Series : Values)
        for (double& V : Series)
            V = ConvertUnits(From, To, static_cast<float>(V));
    return Values;
}

void ExpectValues(const std::vector<std::vector<double>>& Got, const std::vector<std::vector<double>>& Expected)
{
    ASSERT_EQ(Got.size(), Expected.size());
    for (size_t s = 0; s < Got.size(); ++s) {
        ASSERT_EQ(Got[s].size(), Expected[s].size()) << "series " << s;
        for (size_t i = 0; i < Got[s].size(); ++i)
            ASSERT_NEAR(Got[s][i], Expected[s][i], 1e-4 * (1 + std::fabs(Expected[s][i]))) << "series " << s << " point " << i;
    }
}

}  // namespace

// A unit change converts what was drawn already, the grey previous sweep
// and loops as well as the current ones, and the axes they stand on: no
// trace is drawn in two units.
TEST(MonitorPopup, AUnitChangeConvertsWhatWasDrawn)
{
    PlotRig P;
    TMainForm& F = *P.F;
    // More than a 30 s sweep, a breath every 4 s.
    P.Samples(0, 1700, 200);
    TChart* Pressure = Find<TChart>(&F, "chartMonitor2");
    TChart* Volume = Find<TChart>(&F, "chartMonitor3");
    TChart* FlowVolume = Find<TChart>(&F, "chartLoop1");
    TChart* VolumePressure = Find<TChart>(&F, "chartLoop2");
    ASSERT_EQ(Probe(F).MonitorPlot(1).SignalId(), sigAirwayPressure);
    ASSERT_GT(Probe(F).MonitorPlot(1).InactiveSeries()->Count(), 1000);
    ASSERT_GT(VolumePressure->Series(0)->Count(), 100);

    // Airway pressure in mmHg from the plot's menu.
    {
        const auto PressureY = PlottedValues(Pressure, false);
        const auto LoopX = PlottedValues(VolumePressure, true);
        const auto LoopY = PlottedValues(VolumePressure, false);
        const double LoopXMax = VolumePressure->BottomAxis()->Maximum();
        P.Popup(1);
        P.Action("actnUnit2")->Execute();
        ExpectValues(PlottedValues(Pressure, false), Converted(PressureY, ucCmH2O, ucMmHg));
        ExpectValues(PlottedValues(VolumePressure, true), Converted(LoopX, ucCmH2O, ucMmHg));
        ExpectValues(PlottedValues(VolumePressure, false), LoopY);
        EXPECT_NEAR(VolumePressure->BottomAxis()->Maximum(), ConvertUnits(ucCmH2O, ucMmHg, LoopXMax), 1e-3);
    }
    // Volume in litres from the unit dialog: its plot and both loops.
    {
        const auto VolumeY = PlottedValues(Volume, false);
        const auto FlowVolumeX = PlottedValues(FlowVolume, true);
        const auto FlowVolumeY = PlottedValues(FlowVolume, false);
        const auto VolumePressureY = PlottedValues(VolumePressure, false);
        DialogAnswers A;
        A.Forms(mrOk, [](TComponent* D) { Find<TComboBox>(D, "cbVolumeUnit")->SetItemIndex(0); });
        P.Action("actnUnits")->Execute();
        ExpectValues(PlottedValues(Volume, false), Converted(VolumeY, ucML, ucLiters));
        ExpectValues(PlottedValues(FlowVolume, true), Converted(FlowVolumeX, ucML, ucLiters));
        ExpectValues(PlottedValues(FlowVolume, false), FlowVolumeY);
        ExpectValues(PlottedValues(VolumePressure, false), Converted(VolumePressureY, ucML, ucLiters));
    }
    // The sweep goes on in the new unit from where it was.
    P.Samples(1700, 1701);
    TFastLineSeries* Active = Probe(F).MonitorPlot(2).ActiveSeries();
    EXPECT_NEAR(Active->YValue(Active->Count() - 1), F.SignalStats(sigVolume).CurrentIn(-1), 1e-4);
    EXPECT_LT(std::fabs(Active->YValue(Active->Count() - 1) - Active->YValue(Active->Count() - 2)), 0.05);
}

// Choosing a signal, clearing, the automatic-scale switch and the time span
// address the popup's plot only (the time span goes to all three).
TEST(MonitorPopup, ActionsAddressThePopupsPlot)
{
    PlotRig P;
    TMainForm& F = *P.F;
    P.Samples(0, 100);
    P.Popup(2);
    P.Action("actnClearMonitorSeries")->Execute();
    EXPECT_EQ(P.Count(2), 0);
    EXPECT_EQ(P.Count(0), 100);
    EXPECT_EQ(P.Count(1), 100);

    P.Action("actnHPress")->Execute();
    EXPECT_EQ(Probe(F).MonitorPlot(2).SignalId(), sigHighPressure);
    EXPECT_EQ(Probe(F).MonitorPlot(0).SignalId(), sigFlow);

    P.Popup(0);
    P.Action("actnAutoScale")->Execute();
    EXPECT_TRUE(Probe(F).SignalScale(sigFlow).Manual);
    P.Popup(0);
    EXPECT_FALSE(P.Action("actnAutoScale")->Checked());
    P.Action("actnAutoScale")->Execute();
    EXPECT_FALSE(Probe(F).SignalScale(sigFlow).Manual);

    // "Show Previous Monitor Data" clears the plot addressed last.
    P.Samples(100, 150);
    P.Popup(1);
    EXPECT_EQ(Find<TPopupMenu>(&F, "menuMonitorPopup")->Tag(), 1);
    P.Action("actnShowPreviousData")->Execute();
    EXPECT_EQ(P.Count(1), 0);
    EXPECT_EQ(P.Count(0), 150);

    // The time dialog proposes the plot's span; OK sets it on all three.
    std::string Proposed;
    {
        DialogAnswers A;
        A.Forms(mrOk, [&](TComponent* D) {
                auto* E = Find<TIcNumSpin>(D, "eTime");
                Proposed = E->Text();
                E->SetText("45");
            });
        P.Action("actnTime")->Execute();
        EXPECT_EQ(A.Count(TDialogKind::ModalForm), 1);
    }
    EXPECT_EQ(Proposed, "30");
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(Probe(F).MonitorPlot(p).GetTimeSpan(), 45.0f) << p;
    EXPECT_DOUBLE_EQ(Find<TChart>(&F, "chartMonitor3")->BottomAxis()->Maximum(), 45.0);
}

// Manual scale of a flow plot with high 10 and low 4: the axis takes 5 %
// margins (3.7 to 10.3, increment 0.06) and the scale is stored as manual;
// typed the other way round the result is the same.
TEST(MonitorPopup, ManualScaleOrdersHighAndLow)
{
    struct Case {
        const char* High;
        const char* Low;
    };
    for (const Case C : {Case{"10", "4"}, Case{"4", "10"}}) {
        PlotRig P;
        TMainForm& F = *P.F;
        P.Popup(0);
        std::string Caption;
        bool XShown = true;
        {
            DialogAnswers A;
            A.Forms(mrOk, [&](TComponent* D) {
                    Caption = Find<TGroupBox>(D, "gbYRange")->Caption();
                    XShown = Find<TPanel>(D, "pnlXRange")->Visible();
                    Find<TIcNumSpin>(D, "eYMax")->SetText(C.High);
                    Find<TIcNumSpin>(D, "eYMin")->SetText(C.Low);
                });
            P.Action("actnManualScale")->Execute();
        }
        EXPECT_EQ(Caption, "Flow (LPM)");
        EXPECT_FALSE(XShown);
        TChartAxis* Axis = Find<TChart>(&F, "chartMonitor1")->LeftAxis();
        EXPECT_NEAR(Axis->Minimum(), 3.7, 1e-5) << C.High;
        EXPECT_NEAR(Axis->Maximum(), 10.3, 1e-5) << C.High;
        EXPECT_NEAR(Axis->Increment(), 0.06, 1e-6) << C.High;
        const TPlotScale S = Probe(F).SignalScale(sigFlow);
        EXPECT_TRUE(S.Manual);
        EXPECT_FLOAT_EQ(S.YUpper, 10);
        EXPECT_FLOAT_EQ(S.YLower, 4);
        // A manual scale is kept at the next rescale.
        P.Action("actnRescalePlots")->Execute();
        EXPECT_NEAR(Axis->Maximum(), 10.3, 1e-5);
    }

    // Cancel changes nothing.
    PlotRig P;
    P.Popup(0);
    const TPlotScale Before = Probe(*P.F).SignalScale(sigFlow);
    {
        DialogAnswers A;
        A.Forms(mrCancel, [](TComponent* D) { Find<TIcNumSpin>(D, "eYMax")->SetText("99"); });
        P.Action("actnManualScale")->Execute();
    }
    EXPECT_FALSE(Probe(*P.F).SignalScale(sigFlow).Manual);
    EXPECT_EQ(Probe(*P.F).SignalScale(sigFlow).YUpper, Before.YUpper);
}

// The leak plot's popup offers only "Start Leak Test"; the popup's actions
// run afterwards (from the main menu) address no plot, and "Time Scale"
// starts from plot 1's span.
TEST(MonitorPopup, LeakPlotPopupTouchesNoMonitorPlot)
{
    PlotRig P;
    TMainForm& F = *P.F;
    F.SetLeakPlotShown(true);
    P.Samples(0, 60);
    {
        DialogAnswers A;
        A.Forms(mrOk, [](TComponent* D) { Find<TIcNumSpin>(D, "eTime")->SetText("20"); });
        P.Action("actnTime")->Execute();
    }
    P.Popup(3);
    EXPECT_EQ(Find<TPopupMenu>(&F, "menuMonitorPopup")->Tag(), 3);
    EXPECT_TRUE(Find<TMenuItem>(&F, "mnuLeakTestPop")->Visible());
    for (const char* Item : {"mnuMonitorSignal", "menuUnits", "mnuMonitorRescale", "mnuMonitorClear"})
        EXPECT_FALSE(Find<TMenuItem>(&F, Item)->Visible()) << Item;
    P.Samples(60, 100);

    const int Signals[3] = {Probe(F).MonitorPlot(0).SignalId(), Probe(F).MonitorPlot(1).SignalId(),
                            Probe(F).MonitorPlot(2).SignalId()};
    const int Drawn[3] = {P.Count(0), P.Count(1), P.Count(2)};
    for (const char* Name : {"actnFlow", "actnOxygen", "actnUnit1", "actnAutoScale", "actnClearMonitorSeries",
                             "actnShowPreviousData"})
        P.Action(Name)->Execute();
    {
        DialogAnswers A;
        A.Forms(mrOk);
        P.Action("actnManualScale")->Execute();
        EXPECT_EQ(A.Count(TDialogKind::ModalForm), 0);
    }
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(Probe(F).MonitorPlot(p).SignalId(), Signals[p]) << p;
        EXPECT_EQ(Drawn[p], 100) << p;   // two seconds of a 20 s sweep
        EXPECT_EQ(P.Count(p), Drawn[p]) << p;
    }
    for (int s = 0; s < SignalCount; ++s)
        EXPECT_FALSE(Probe(F).SignalScale(s).Manual) << s;

    std::string Proposed;
    {
        DialogAnswers A;
        A.Forms(mrCancel, [&](TComponent* D) { Proposed = Find<TIcNumSpin>(D, "eTime")->Text(); });
        P.Action("actnTime")->Execute();
        EXPECT_EQ(A.Count(TDialogKind::ModalForm), 1);
    }
    EXPECT_EQ(Proposed, "20");
}

// The unit dialog shows the six display units and stores the choice; the
// loops' "Manual Scale" sets both ranges of the loop addressed.
TEST(UnitsAndScales, UnitDialogAndLoopManualScale)
{
    PlotRig P;
    TMainForm& F = *P.F;
    std::string Shown;
    {
        DialogAnswers A;
        A.Forms(mrOk, [&](TComponent* D) {
                for (const char* Name : {"cbFlowUnit", "cbVolumeUnit", "cbAPressUnit", "cbLPressUnit", "cbHPressUnit",
                                         "cbTemperatureUnit"})
                    Shown += Find<TComboBox>(D, Name)->Text() + "|";
                Find<TComboBox>(D, "cbFlowUnit")->SetItemIndex(3);
                Find<TComboBox>(D, "cbHPressUnit")->SetItemIndex(2);
                Find<TComboBox>(D, "cbTemperatureUnit")->SetItemIndex(2);
            });
        P.Action("actnUnits")->Execute();
    }
    EXPECT_EQ(Shown, "LPM|ml|cmH2O|cmH2O|psi|deg C|");
    EXPECT_EQ(F.SignalStats(sigFlow).DisplayUnit(), ucLPM + 3);
    EXPECT_EQ(F.SignalStats(sigHighPressure).DisplayUnit(), ucCmH2O + 2);
    EXPECT_EQ(F.SignalStats(sigTemperature).DisplayUnit(), ucKelvin + 2);
    EXPECT_EQ(F.SignalStats(sigVolume).DisplayUnit(), ucLiters + 2);
    {
        DialogAnswers A;
        A.Forms(mrCancel, [](TComponent* D) { Find<TComboBox>(D, "cbFlowUnit")->SetItemIndex(0); });
        P.Action("actnUnits")->Execute();
    }
    EXPECT_EQ(F.SignalStats(sigFlow).DisplayUnit(), ucLPM + 3);

    // The volume/pressure loop, both ranges; the dialog shows both.
    Find<TButton>(&F, "btnLoop2Menu")->Click();
    ProcessFor(20);
    std::string Captions;
    {
        DialogAnswers A;
        A.Forms(mrOk, [&](TComponent* D) {
                Captions = Find<TGroupBox>(D, "gbYRange")->Caption() + "|" + Find<TGroupBox>(D, "gbXRange")->Caption();
                EXPECT_TRUE(Find<TPanel>(D, "pnlXRange")->Visible());
                Find<TIcNumSpin>(D, "eYMax")->SetText("2");
                Find<TIcNumSpin>(D, "eYMin")->SetText("0");
                Find<TIcNumSpin>(D, "eXMax")->SetText("-5");
                Find<TIcNumSpin>(D, "eXMin")->SetText("40");
            });
        P.Action("actnManualScaleLoop")->Execute();
    }
    EXPECT_EQ(Captions, "Volume (mL)|Airway Pressure (cmH2O)");
    const TPlotScale S = Probe(F).LoopScale(1);
    EXPECT_TRUE(S.Manual);
    EXPECT_FLOAT_EQ(S.YUpper, 2);
    EXPECT_FLOAT_EQ(S.YLower, 0);
    EXPECT_FLOAT_EQ(S.XUpper, 40);
    EXPECT_FLOAT_EQ(S.XLower, -5);
    EXPECT_FALSE(Probe(F).LoopScale(0).Manual);
}

namespace {

// The labels Axis draws when Chart is drawn now.
std::vector<std::string> DrawnLabels(TChart* Chart, TChartAxis* Axis)
{
    std::vector<std::string> Labels;
    Axis->OnDrawLabel = [&Labels](TChartAxis*, int&, int&, int&, std::string& Text, bool&) { Labels.push_back(Text); };
    Chart->ChCreateBitmap(clWhite, Chart->GetRectangle(), pfDevice);
    Axis->OnDrawLabel = nullptr;
    return Labels;
}

}  // namespace

// Volume in litres from the unit dialog: the flow/volume loop's volume axis
// is labelled in litres at once, also while a new loop has only its first
// few points (a step of whole litres would leave the lone label "0").
TEST(UnitsAndScales, LitresLabelTheLoopsVolumeAxis)
{
    PlotRig P;
    TMainForm& F = *P.F;
    F.Show();
    Find<TPageControl>(&F, "PageControl")->SetActivePage(Find<TTabSheet>(&F, "tsLoop"));
    ProcessFor(50);
    // Five breaths of 0 to 500 mL; the sixth has just begun.
    P.Samples(0, 1001, 200);
    {
        DialogAnswers A;
        A.Forms(mrOk, [](TComponent* D) { Find<TComboBox>(D, "cbVolumeUnit")->SetItemIndex(0); });
        P.Action("actnUnits")->Execute();
    }
    TChart* Loop = Find<TChart>(&F, "chartLoop1");
    EXPECT_NEAR(Loop->BottomAxis()->Maximum(), 0.5525, 1e-4);
    std::vector<std::string> Labels = DrawnLabels(Loop, Loop->BottomAxis());
    // The axis title comes first.
    ASSERT_FALSE(Labels.empty());
    EXPECT_EQ(Labels.front(), "Volume (Liters)");
    Labels.erase(Labels.begin());
    EXPECT_GE(Labels.size(), 3u) << ::testing::PrintToString(Labels);
    EXPECT_THAT(Labels, ::testing::Contains("0.5"));
    std::unique_ptr<TBitmap> Image(F.GetFormImage());
    ASSERT_TRUE(Image);
    Image->SaveToFile(Artifact("workbench-loops-litres-640x480.png"));
    F.SetBounds(10, 10, 1024, 700);
    ProcessFor(100);
    Image.reset(F.GetFormImage());
    ASSERT_TRUE(Image);
    Image->SaveToFile(Artifact("workbench-loops-litres-1024x700.png"));
}
