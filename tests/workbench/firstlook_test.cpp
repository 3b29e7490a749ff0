// What a new user meets first: the menus, the tool bar and its pictures,
// the status bar, the monitor labels, the loop menu, the first sweep's
// range, a maximized start, a pseudo-terminal port and the command line.
#include "tests/workbench/MainRig.h"

#include "analyzer/Units.h"
#include "chart/panel/Chart.h"
#include "platform/serial/ApdComPort.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/LookOut.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/application/Timer.h"
#include "analyzer/dialogs/FlashLoadDialog.h"
#include "platform/core/ScopeGuard.h"
#include "workbench/LeakTestDialog.h"
#include "tests/support/Artifacts.h"
#include "tests/support/ChildTest.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waits.h"
#include "tests/workbench/DataFileRig.h"
#include "tests/workbench/RecordingRig.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<TToolButton*> ToolButtons(TMainForm& F)
{
    std::vector<TToolButton*> Out;
    TToolBar* Bar = Find<TToolBar>(&F, "ToolBar");
    for (int i = 0; i < Bar->ButtonCount(); ++i)
        Out.push_back(Bar->Buttons(i));
    return Out;
}

TToolButton* ButtonOf(TMainForm& F, const char* ActionName)
{
    for (TToolButton* B : ToolButtons(F))
        if (B->Action() && B->Action()->Name() == ActionName)
            return B;
    return nullptr;
}

}  // namespace

// Every "-" of the main menu and the popups is a separator line, and there
// is one wherever the menus have one.
TEST(FirstLook, MenuLinesAreSeparators)
{
    MainRig R;
    R.Build();
    int Lines = 0;
    std::function<void(TMenuItem*)> Walk = [&](TMenuItem* Item) {
        for (int i = 0; i < Item->Count(); ++i) {
            TMenuItem* C = Item->Items(i);
            if (C->Caption() == "-") {
                EXPECT_TRUE(C->IsLine());
                ++Lines;
            }
            Walk(C);
        }
    };
    Walk(Find<TMainMenu>(R.Form.get(), "MainMenu")->Items());
    for (const char* Popup : {"popZeroMenu", "popStatistics"})
        Walk(Find<TPopupMenu>(R.Form.get(), Popup)->Items());
    // File 5, Communications 1, Statistics 1, Zeroing 1, Breath Detect 1,
    // Monitor Plots 1, Calibration 2, Help 1; the two popups 1 each.
    EXPECT_EQ(Lines, 15);
}

// The menus hold their items in the program's order, the parts' commands
// among the window's own, each item under the caption its action gives it.
TEST(FirstLook, MenusHoldTheirItemsInOrder)
{
    MainRig R;
    R.Build();
    // One line an item, indented by its depth; a line "-".
    std::function<void(TMenuItem*, int, std::string&)> Outline = [&](TMenuItem* Item, int Depth,
                                                                    std::string& Out) {
        for (int i = 0; i < Item->Count(); ++i) {
            TMenuItem* C = Item->Items(i);
            Out += std::string(2 * Depth, ' ') + C->Caption() + "\n";
            Outline(C, Depth + 1, Out);
        }
    };
    std::string Menus;
    Outline(Find<TMainMenu>(R.Form.get(), "MainMenu")->Items(), 0, Menus);
    for (const char* Popup : {"popZeroMenu", "popStatistics", "popBreathDetect", "popFullTest"}) {
        Menus += std::string(Popup) + "\n";
        Outline(Find<TPopupMenu>(R.Form.get(), Popup)->Items(), 1, Menus);
    }
    EXPECT_EQ(Menus, R"(&File
  Save Data File
  Open File
  Close File
  -
  View File Controls
  Timed Breaks
  -
  Extract Signal File
  Extract Parameter File
  -
  Load Flash
  -
  Print
  -
  E&xit
&Communications
  &Both
  &Waveform
  &Parameters
  &None
  -
  Comm Port
  Search
&DA Ziviro
  Download Files
Statistics
  Clear Statistics
  -
  Clear Flow
  Clear Volume
  Clear Airway Pressure
  Clear Low Pressure
  Clear High Pressure
  Clear Oxygen
  Clear Temperature
  Clear Relative Humidity
&Zeroing
  Zero All
  -
  Zero &Flow
  Zero &High Pressure
  Zero &Low Pressure
  Zero &Volume
  Oxygen
    Zero &Oxygen 21%
    &Calibrate Oxygen 100%
&Setup
  &Flow Port
    High Flow Port
    Low Flow Port
  &Zeroing
    Automatic Zeroing
    Manual Zeroing
  B&reath Detect
    Bi-Directional
    Inspiratory Only
    Expiratory Only
    Off
    -
    Threshold
  &Gas Settings
  Gas Calculator
  Barometric Pressure
  &Units
  Printout Header
&Test Settings
  Stacked Test
  Trend Test
  Start Leak Test
  Monitor Plots
    Show Previous Monitor Data
    -
    Time Scale
Calibration
  Syringe Calibration
  Syringe Verification
  -
  VI Duri
    Download High Flow Table
    Download Low Flow Table
    -
    Load High Flow Table
    Load Low Flow Table
&Help
  -
  About
popZeroMenu
  Zero All
  -
  Zero &Flow
  Zero &Volume
  Zero &Low Pressure
  Zero &High Pressure
  Zero &Oxygen 21%
popStatistics
  Clear Statistics
  -
  Clear Flow
  Clear Volume
  Clear Airway Pressure
  Clear Low Pressure
  Clear High Pressure
  Clear Oxygen
  Clear Temperature
  Clear Relative Humidity
popBreathDetect
  Bi-Directional
  Inspiratory Only
  Expiratory Only
  Off
popFullTest
  Stacked Test
  -
  Clear Statistics
)");
}

// Tool buttons show their action's state, as menu items do; the bar has its
// separators and pictures, and the breath-detect button switches among
// pictures 8 to 11.
TEST(FirstLook, ToolButtonsFollowTheirActionsAndShowPictures)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    TToolBar* Bar = Find<TToolBar>(&F, "ToolBar");
    ASSERT_NE(Bar->Images(), nullptr);
    EXPECT_EQ(Bar->Images()->Count(), 20);   // 13 to 19 for the playback controls

    int Separators = 0;
    for (TToolButton* B : ToolButtons(F)) {
        if (B->Style() == tbsSeparator) {
            ++Separators;
            continue;
        }
        EXPECT_GE(B->ImageIndex(), 0) << B->Name();
        EXPECT_LT(B->ImageIndex(), Bar->Images()->Count()) << B->Name();
        if (auto* A = dynamic_cast<TAction*>(B->Action())) {
            EXPECT_EQ(B->Enabled(), A->Enabled()) << B->Name();
        }
    }
    EXPECT_EQ(Separators, 5);

    // A disabled action's button is disabled; enabled, checked and hidden
    // follow as the action changes.
    F.SetBounds(10, 10, 1200, 600);
    TAction* Rescale = Find<TAction>(&F, "actnRescalePlots");
    TToolButton* B = ButtonOf(F, "actnRescalePlots");
    ASSERT_NE(B, nullptr);
    Rescale->SetEnabled(false);
    EXPECT_FALSE(B->Enabled());
    Rescale->SetEnabled(true);
    EXPECT_TRUE(B->Enabled());
    Rescale->SetChecked(true);
    EXPECT_TRUE(B->Down());
    const int Left = ButtonOf(F, "actnBDThreshold")->Left();
    Rescale->SetVisible(false);
    EXPECT_FALSE(B->Visible());
    EXPECT_LT(ButtonOf(F, "actnBDThreshold")->Left(), Left) << "the next buttons close up";

    // The breath-detect button runs the bi-directional mode and is as
    // enabled as that action.
    TToolButton* Breath = Find<TToolButton>(&F, "btnBreathDetect");
    TAction* BiDi = Find<TAction>(&F, "actnBDBiDi");
    EXPECT_EQ(Breath->Enabled(), BiDi->Enabled());
    BiDi->SetEnabled(!BiDi->Enabled());
    EXPECT_EQ(Breath->Enabled(), BiDi->Enabled());
    EXPECT_EQ(Breath->ImageIndex(), 8);
    const std::array<std::pair<int, int>, 4> Modes = {{{0, 11}, {2, 9}, {3, 10}, {1, 8}}};
    for (auto [Mode, Image] : Modes) {
        F.ShowBreathDetectMode(Mode);
        EXPECT_EQ(Breath->ImageIndex(), Image) << Mode;
    }
}

// At the first-start size the buttons that do not fit wait behind the
// chevron instead of being cut off; a wide window shows them all.
TEST(FirstLook, ToolBarOverflowsAtTheFirstStartSize)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    F.Show();
    ProcessFor(50);
    EXPECT_EQ(F.Width(), 640);
    TToolBar* Bar = Find<TToolBar>(&F, "ToolBar");
    EXPECT_TRUE(Bar->OverflowShown());
    int InOverflow = 0;
    for (TToolButton* B : ToolButtons(F)) {
        if (B->InOverflow()) {
            ++InOverflow;
            continue;
        }
        EXPECT_LE(B->Left() + B->Width(), Bar->ClientWidth() - 16) << B->Name() << " is cut off";
    }
    EXPECT_GT(InOverflow, 0);
    EXPECT_TRUE(ButtonOf(F, "actnBDThreshold")->InOverflow());

    F.SetBounds(10, 10, 1200, 600);
    ProcessFor(20);
    EXPECT_FALSE(Bar->OverflowShown());
    for (TToolButton* B : ToolButtons(F))
        EXPECT_FALSE(B->InOverflow()) << B->Name();
}

// At the first-start size each side-bar page shows all it holds: nothing
// runs over its neighbour or out of the page.
TEST(FirstLook, SideBarPagesFitTheFirstStartSize)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    F.Show();
    Find<TAction>(&F, "actnFileControls")->Execute();
    ProcessFor(50);
    ASSERT_EQ(F.Width(), 640);
    ASSERT_EQ(F.Height(), 480);
    TLookOutBar* Bar = Find<TLookOutBar>(&F, "LookOutBar");
    TNotebook* Trend = Find<TNotebook>(&F, "nbkTrendTest");
    for (const char* Name : {"lopFileControls", "lopLeakTest", "lopTrendTest"}) {
        TLookOutPage* Page = Find<TLookOutPage>(&F, Name);
        Bar->SetActivePage(Page);
        for (int TrendPage = 0; TrendPage < (Page->Name() == "lopTrendTest" ? 2 : 1); ++TrendPage) {
            Trend->SetPageIndex(TrendPage);
            ProcessFor(30);
            ASSERT_GT(Page->ClientHeight(), 200) << Name;
            ExpectLaidOutWithin(Page, Name);
        }
    }
    std::unique_ptr<TBitmap> Image(F.GetFormImage());
    ASSERT_TRUE(Image);
    Image->SaveToFile(Artifact("workbench-sidebar-640x480.png"));
}

namespace {

// Where Control stands on the area Box scrolls, and whether the box's view
// shows all of it at the bars' present positions.
bool ShownWhole(TScrollBox* Box, const TControl* Control)
{
    const TPoint Area = Box->Controls(0)->ClientToScreen(TPoint{0, 0});
    const TPoint At = Control->ClientToScreen(TPoint{0, 0});
    const int Left = At.X - Area.X + Box->Controls(0)->Left();
    const int Top = At.Y - Area.Y + Box->Controls(0)->Top();
    const int ViewLeft = Box->HorzScrollBar()->Position();
    const int ViewTop = Box->VertScrollBar()->Position();
    return Left >= ViewLeft && Top >= ViewTop && Left + Control->Width() <= ViewLeft + Box->ClientWidth() &&
           Top + Control->Height() <= ViewTop + Box->ClientHeight();
}

}  // namespace

// At the first-start size with the side bar open, the Full Test page is
// smaller than its fields: scroll bars reach the Timing and Other values and
// the buttons of the detail view; a large window shows everything at once.
TEST(FirstLook, FullTestPageScrollsWhenTooSmall)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    F.Show();
    Find<TAction>(&F, "actnFileControls")->Execute();
    Find<TPageControl>(&F, "PageControl")->SetActivePage(Find<TTabSheet>(&F, "tsFullTest"));
    ProcessFor(50);
    ASSERT_EQ(F.Width(), 640);
    TPanel* Panel = Find<TPanel>(&F, "pnlFullTest");
    auto* Box = dynamic_cast<TScrollBox*>(Panel->Parent());
    ASSERT_NE(Box, nullptr) << "the Full Test fields sit on no scroll box";
    EXPECT_LE(Box->Width(), Find<TTabSheet>(&F, "tsFullTest")->ClientWidth());
    ASSERT_GT(Box->HorzScrollBar()->Range(), 0);
    ASSERT_GT(Box->VertScrollBar()->Range(), 0);
    const char* const FarSide[] = {"lblTi", "lblRelHum", "btnStack", "btnTrend", "btnFullTestMenu"};
    for (const char* Name : FarSide)
        EXPECT_FALSE(ShownWhole(Box, Find<TControl>(&F, Name))) << Name;
    Box->HorzScrollBar()->SetPosition(Box->HorzScrollBar()->Range());
    Box->VertScrollBar()->SetPosition(Box->VertScrollBar()->Range());
    ProcessFor(20);
    for (const char* Name : FarSide)
        EXPECT_TRUE(ShownWhole(Box, Find<TControl>(&F, Name))) << Name;
    std::unique_ptr<TBitmap> Image(F.GetFormImage());
    ASSERT_TRUE(Image);
    Image->SaveToFile(Artifact("workbench-fulltest-640x480.png"));

    F.SetBounds(10, 10, 1024, 700);
    ProcessFor(100);
    EXPECT_EQ(Box->HorzScrollBar()->Range(), 0);
    EXPECT_EQ(Box->VertScrollBar()->Range(), 0);
    for (const char* Name : FarSide)
        EXPECT_TRUE(ShownWhole(Box, Find<TControl>(&F, Name))) << Name;
    Image.reset(F.GetFormImage());
    ASSERT_TRUE(Image);
    Image->SaveToFile(Artifact("workbench-fulltest-1024x700.png"));
}

// The four status panels keep their widths: 350, 100, 75 and 100 pixels
// (with a port open: the text that none is open is said whole).
TEST(FirstLook, StatusPanelsKeepTheirWidths)
{
    MainRig R;
    R.StartSim();
    R.Build();
    R.Form->SetBounds(10, 10, 900, 600);
    TStatusBar* Bar = Find<TStatusBar>(R.Form.get(), "StatusBar");
    const int Widths[4] = {350, 100, 75, 100};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Bar->PanelRect(i).Right - Bar->PanelRect(i).Left, Widths[i]) << i;
    EXPECT_LT(Bar->PanelRect(3).Right, Bar->Width());
}

// The analyzer's data lost is said whole inside the first-start window:
// the status panels before it keep their widths but the first, which gives
// up room its text does not need. A wide window gives that room back.
TEST(FirstLook, DataLostIsSaidInsideTheFirstStartWindow)
{
    MainRig R;
    R.StartSim();
    R.ConnectAtOwnRate();
    TMainForm& F = *R.Form;
    ASSERT_EQ(F.Width(), 640);
    TStatusBar* Bar = Find<TStatusBar>(&F, "StatusBar");
    ASSERT_EQ(Bar->Panels()->Items(0)->Text(), "");   // connected, no file open
    static_cast<TDeviceLink&>(F).AnalyzerDataLost();
    const std::string Text = Bar->Panels()->Items(4)->Text();
    ASSERT_EQ(Text.rfind("Analyzer data lost at ", 0), 0u) << Text;
    Bar->Canvas()->SetFont(Bar->Font());
    auto ExpectReadable = [&] {
        const TRect Panel = Bar->PanelRect(4);
        EXPECT_LE(Panel.Right, Bar->ClientWidth());
        // The panel's room for text: its width less the gap and the margins.
        EXPECT_GE(Panel.Right - Panel.Left - 6, Bar->Canvas()->TextWidth(Text));
        const int Widths[3] = {100, 75, 100};
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(Bar->PanelRect(i).Right - Bar->PanelRect(i).Left, Widths[i - 1]) << i;
    };
    ExpectReadable();
    F.SetBounds(10, 10, 1000, 600);
    ExpectReadable();
    EXPECT_EQ(Bar->PanelRect(0).Right - Bar->PanelRect(0).Left, 350);
}

// Recording to a long path in the first-start window, the analyzer's data
// lost is said whole inside the window: the path gives way, losing its
// middle, and the panels between keep their widths.
TEST(FirstLook, DataLostStaysWholeBesideALongRecordingPath)
{
    for (const size_t Length : {46, 120}) {
        SCOPED_TRACE(Length);
        MainRig R;
        UserAnswers User;
        const std::string Folder = R.Dir + "/Signals/";
        std::filesystem::create_directories(Folder);
        User.SaveName = Folder + std::string(Length > Folder.size() + 5 ? Length - Folder.size() - 4 : 1, 'r') + ".zrp";
        R.StartSim();
        R.ConnectAtOwnRate();
        TMainForm& F = *R.Form;
        ASSERT_EQ(F.Width(), 640);
        Find<TAction>(&F, "actnSaveFile")->Execute();
        ASSERT_TRUE(Probe(F).Recording());
        TStatusBar* Bar = Find<TStatusBar>(&F, "StatusBar");
        static_cast<TDeviceLink&>(F).AnalyzerDataLost();
        const std::string Path = Bar->Panels()->Items(0)->Text();
        ASSERT_EQ(Path, User.SaveName);
        const std::string Lost = Bar->Panels()->Items(4)->Text();
        ASSERT_EQ(Lost.rfind("Analyzer data lost at ", 0), 0u) << Lost;
        Bar->Canvas()->SetFont(Bar->Font());
        const TRect Panel = Bar->PanelRect(4);
        EXPECT_LE(Panel.Right, Bar->ClientWidth());
        // The panel's room for text: its width less the gap and the margins.
        EXPECT_GE(Panel.Right - Panel.Left - 6, Bar->Canvas()->TextWidth(Lost));
        const int Widths[3] = {100, 75, 100};
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(Bar->PanelRect(i).Right - Bar->PanelRect(i).Left, Widths[i - 1]) << i;
        EXPECT_TRUE(Bar->Panels()->Items(0)->ElideMiddle());
        Find<TAction>(&F, "actnCloseFile")->Execute();
    }
}

// What a command says, and the Load Flash dialog, stand over the main
// window, also a small one away from the screen's middle: the box saying a
// command was not done (no port open), the extract's result, the dialog
// centred on the window.
TEST(FirstLook, CommandsSpeakOverTheMainWindow)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    Find<TTimer>(&F, "tmrStartHandshake")->SetEnabled(false);   // no port to shake hands on
    F.SetBounds(0, 0, 640, 480);
    F.Show();
    SetApplicationMainForm(&F);
    TdlgFlashLoad Flash(nullptr, ZebbSer);
    dlgFlashLoad = &Flash;
    const TScopeExit Back([] {
        SetApplicationMainForm(nullptr);
        dlgFlashLoad = nullptr;
    });
    const std::string Run = R.Dir + "/run.zrp";
    datafile::WriteRecords(Run, {datafile::WaveRecord(1), datafile::WaveRecord(2)});
    for (const char* Action : {"actnZeroFlow", "actnExtractSignalFile"}) {
        SCOPED_TRACE(Action);
        DialogAnswers Answers(mrOk);
        Answers.OpenFile(Run);
        Find<TAction>(&F, Action)->Execute();
        ASSERT_EQ(Answers.Count(TDialogKind::MessageBox), 1);
        for (const TDialogRequest& Q : Answers.Asked()) {
            if (Q.Kind == TDialogKind::MessageBox) {
                EXPECT_EQ(Q.Dialog, &F) << Q.Text;
            }
        }
    }
    DialogAnswers Answers;
    TPoint Centre;
    Answers.Form("dlgFlashLoad", mrNone, [&](TComponent* Form) {
        auto* D = dynamic_cast<TForm*>(Form);
        Centre = Point(D->Left() + D->Width() / 2, D->Top() + D->Height() / 2);
        Find<TButton>(Form, "btnCancel")->Click();
    });
    Find<TAction>(&F, "actnLoadFirmware")->Execute();
    EXPECT_NEAR(Centre.X, F.Left() + F.Width() / 2, 2);
    EXPECT_NEAR(Centre.Y, F.Top() + F.Height() / 2, 2);
}

// A monitor plot's unit stands 5 pixels right of its title, on its line,
// whatever the window's size and after the title changes.
TEST(FirstLook, MonitorUnitsStandRightOfTheTitle)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    auto Check = [&](const char* When) {
        for (int p = 1; p <= 3; ++p) {
            const std::string N = std::to_string(p);
            TLabel* Title = Find<TLabel>(&F, "lblTitleMonitor" + N);
            TLabel* Units = Find<TLabel>(&F, "lblUnits1Monitor" + N);
            EXPECT_EQ(Units->Left(), Title->Left() + Title->Width() + 5) << When << " plot " << p;
            EXPECT_EQ(Units->Top(), Title->Top()) << When << " plot " << p;
            EXPECT_LE(Units->Left() + Units->Width(), Find<TPanel>(&F, "pnlSigPlots" + N)->Width()) << When;
        }
    };
    F.Show();
    ProcessFor(20);
    Check("shown");
    F.SetBounds(10, 10, 1000, 700);
    ProcessFor(20);
    Check("resized");
    ShowPlotInUnit(F, 1, ucMmHg);
    Check("new unit");
    EXPECT_EQ(Find<TLabel>(&F, "lblUnits1Monitor2")->Caption(), "mmHg");
}

// The "..." and "+" buttons of each monitor plot stand whole inside its
// panel, below the readings, in the first-start window and a larger one.
TEST(FirstLook, MonitorPlotButtonsStandWholeBelowTheReadings)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    auto Check = [&](const char* When) {
        for (int p = 1; p <= 3; ++p) {
            SCOPED_TRACE(std::string(When) + " plot " + std::to_string(p));
            const std::string N = std::to_string(p);
            auto* Panel = Find<TPanel>(&F, "pnlSigPlots" + N);
            TLabel* Average = Find<TLabel>(&F, "lblAvgMonitor" + N);
            for (const std::string& Name : {"btnMonitor" + N + "Menu", "btnMonitor" + N + "Max"}) {
                auto* Button = Find<TButton>(&F, Name);
                EXPECT_GE(Button->Top(), Average->Top() + Average->Height()) << Name;
                // Inside the panel's lowered bevel.
                EXPECT_LE(Button->Top() + Button->Height(), Panel->Height() - 1) << Name;
                EXPECT_GE(Button->Height(), 20) << Name;
            }
        }
    };
    F.Show();
    ProcessFor(20);
    ASSERT_EQ(F.Width(), 640);
    Check("first start");
    F.SetBounds(10, 10, 1000, 700);
    ProcessFor(20);
    Check("larger");
}

// The loop's "..." button opens its menu right-aligned at the button's
// bottom-right corner, for the loop it belongs to.
TEST(FirstLook, LoopMenuOpensRightAlignedAtItsButton)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    TPopupMenu* Menu = Find<TPopupMenu>(&F, "menuLoopPopup");
    Find<TButton>(&F, "btnLoop2Menu")->Click();
    EXPECT_EQ(Menu->Tag(), 1);
    EXPECT_EQ(Menu->Alignment(), TPopupAlignment::paRight);
    ProcessFor(10);
    // A right click on the chart opens it at the mouse, left-aligned.
    Find<TChart>(&F, "chartLoop1")->OnMouseDown(nullptr, mbRight, TShiftState(), 5, 5);
    EXPECT_EQ(Menu->Tag(), 0);
    EXPECT_EQ(Menu->Alignment(), TPopupAlignment::paLeft);
}

// Before its first wrap a monitor plot shows the range its signal usually
// spans, in its display unit, and follows a unit change; the rescale at the
// wrap still comes from the data.
TEST(FirstLook, FirstSweepStartsOnTheSignalsUsualRange)
{
    MainRig R;
    R.Ini("Settings", "Volume Unit", std::to_string(ucLiters));
    R.Build();
    TMainForm& F = *R.Form;
    struct Case {
        const char* Chart;
        double Min;
        double Max;
    };
    // Each range plus the axis's 5 % on either side.
    const Case Cases[] = {
        {"chartMonitor1", -110, 110},      // flow -100 .. 100 LPM
        {"chartMonitor2", -13.5, 63.5},    // airway pressure -10 .. 60 cmH2O
        {"chartMonitor3", -0.155, 1.055},  // volume -0.1 .. 1 L
    };
    for (const Case& C : Cases) {
        EXPECT_NEAR(Find<TChart>(&F, C.Chart)->LeftAxis()->Minimum(), C.Min, 1e-4) << C.Chart;
        EXPECT_NEAR(Find<TChart>(&F, C.Chart)->LeftAxis()->Maximum(), C.Max, 1e-4) << C.Chart;
    }
    // A unit change before any value: the start range in the new unit.
    ShowPlotInUnit(F, 0, ucLPS);
    EXPECT_NEAR(Find<TChart>(&F, "chartMonitor1")->LeftAxis()->Maximum(), 110.0 / 60, 1e-4);
    EXPECT_FALSE(Probe(F).SignalScale(sigFlow).Manual);
}

// Started maximized, the plots fill the maximized window, and they follow
// the window as it is restored, resized and maximized again.
TEST(FirstLook, MaximizedStartLaysThePlotsOutAtTheFinalSize)
{
    MainRig R;
    R.Ini("Window Settings", "Maximized", "1");
    R.Build();
    TMainForm& F = *R.Form;
    F.Show();
    ASSERT_TRUE(ProcessUntil([&] { return F.Width() > 640; }, 2000));
    ProcessFor(150);
    auto Check = [&](const char* When) {
        TTabSheet* Page = Find<TTabSheet>(&F, "tsMonitor");
        EXPECT_GT(Page->Width(), F.Width() - 20) << When;
        for (int p = 1; p <= 3; ++p) {
            TPanel* Panel = Find<TPanel>(&F, "pnlSigPlots" + std::to_string(p));
            EXPECT_EQ(Panel->Width(), Page->ClientWidth()) << When << " plot " << p;
            EXPECT_GT(Find<TChart>(&F, "chartMonitor" + std::to_string(p))->Width(), Page->ClientWidth() - 200)
                << When;
        }
        // Three rows of (H - 3) / 3 pixels.
        EXPECT_NEAR(Find<TPanel>(&F, "pnlSigPlots3")->Top() + Find<TPanel>(&F, "pnlSigPlots3")->Height(),
                    Page->ClientHeight(), 5)
            << When;
    };
    Check("maximized");
    F.SetWindowState(wsNormal);
    ProcessFor(50);
    F.SetBounds(20, 20, 700, 500);
    ProcessFor(150);
    Check("restored");
    F.SetWindowState(wsMaximized);
    ProcessUntil([&] { return F.Width() > 700; }, 2000);
    ProcessFor(150);
    Check("maximized again");
}

// A pseudo-terminal chosen as the port is for that run: it is not written to
// the settings file, which keeps the port it had.
TEST(FirstLook, PseudoTerminalPortIsNotSaved)
{
    MainRig R;
    ASSERT_TRUE(R.Sim.Start());
    R.Ini("Communications", "Comm", "101");
    DialogAnswers Answers(mrOk);   // the port of the file may be missing here
    R.Build();
    TPortSettings Settings;
    Settings.ComNumber = DeviceToPortNumber(R.Sim.SlavePath());
    Settings.Baud = 38400;
    Settings.DataBits = 8;
    Settings.StopBits = 1;
    Settings.FlowControl = 1;
    ASSERT_GE(Settings.ComNumber, 1000);
    EXPECT_EQ(R.Form->OpenCommPort(Settings), opOpened);
    EXPECT_TRUE(Find<TApdComPort>(R.Form.get(), "CommPort")->Open());
    R.Form->Close();
    EXPECT_EQ(R.IniValue("Communications", "Comm"), "101");
}

namespace {

struct TRun {
    int Status;
    std::string Output;
};

// The build tree this test program belongs to.
std::string BuildDir()
{
    char Self[4096] = {};
    const ssize_t N = ::readlink("/proc/self/exe", Self, sizeof(Self) - 1);
    return std::filesystem::path(std::string(Self, N > 0 ? N : 0)).parent_path().parent_path();
}

// Runs Command, its standard error joined to its output.
TRun RunCommand(const std::string& Command)
{
    TRun Run{-1, ""};
    FILE* Pipe = ::popen(Command.c_str(), "r");
    if (!Pipe)
        return Run;
    char Buffer[512];
    while (std::fgets(Buffer, sizeof(Buffer), Pipe))
        Run.Output += Buffer;
    const int Raw = ::pclose(Pipe);
    Run.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
    return Run;
}

// Runs the program with Args in the environment Env.
TRun RunProgram(const std::string& Args, const std::string& Env = "QT_QPA_PLATFORM=offscreen")
{
    return RunCommand("env " + Env + " " + BuildDir() + "/bin/ozezudo " + Args + " 2>&1");
}

std::string FileText(const std::string& Name)
{
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

}  // namespace

// --help prints the usage; a --port without a device, with one that does
// not exist or is no serial device, and an unknown option are refused with
// status 2 and a line that says why.
TEST(FirstLook, CommandLineHelpAndRefusals)
{
    struct Case {
        const char* Args;
        int Status;
        const char* Says;
    };
    const Case Cases[] = {
        {"--help", 0, "usage: ozezudo [--port DEVICE] [--help] [--version]\n"},
        {"--version", 0, "ozezudo 2.01.07\n"},
        {"--port", 2, "--port needs a device"},
        {"--port=", 2, "--port needs a device"},
        {"--port /dev/ttyUSB97", 2, "/dev/ttyUSB97 does not exist"},
        {"--port=/dev/ttyUSB97", 2, "/dev/ttyUSB97 does not exist"},
        {"--port /etc/hostname", 2, "/etc/hostname is not a serial device"},
        {"--port=/etc/hostname", 2, "/etc/hostname is not a serial device"},
        {"--colour", 2, "unknown option --colour"},
    };
    for (const Case& C : Cases) {
        const TRun Run = RunProgram(C.Args);
        EXPECT_EQ(Run.Status, C.Status) << C.Args << "\n" << Run.Output;
        EXPECT_NE(Run.Output.find(C.Says), std::string::npos) << C.Args << "\n" << Run.Output;
    }
}

// Started where no display can be opened, the program says so and ends
// with status 1, before Qt aborts with its advice to reinstall.
TEST(FirstLook, WithoutADisplaySaysSoAndEnds)
{
    const TRun Run = RunProgram("", "-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb");
    EXPECT_EQ(Run.Status, 1) << Run.Output;
    EXPECT_NE(Run.Output.find("ozezudo: no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY is set)"),
              std::string::npos)
        << Run.Output;
    EXPECT_EQ(Run.Output.find("einstall"), std::string::npos) << Run.Output;
}

// `cmake --install` puts the program, the simulator, a desktop entry that
// the desktop's own checker accepts and that names the installed program
// and icon, the icon and the README under the prefix; the installed program
// runs.
TEST(FirstLook, InstallsAsADesktopProgram)
{
    const TTempDir Folder("ozinst");
    const std::string& Prefix = Folder.Path();
    const TRun Install = RunCommand("cmake --install " + BuildDir() + " --prefix " + Prefix + " 2>&1");
    ASSERT_EQ(Install.Status, 0) << Install.Output;
    const std::string Entry = Prefix + "/share/applications/ozezudo.desktop";
    const std::string Icon = Prefix + "/share/icons/hicolor/scalable/apps/ozezudo.svg";
    for (const std::string& File : {Prefix + "/bin/ozezudo", Prefix + "/bin/analyzer-sim", Entry, Icon,
                                    Prefix + "/share/doc/ozezudo/README.md"})
        EXPECT_TRUE(std::filesystem::is_regular_file(File)) << File;

    const TRun Valid = RunCommand("desktop-file-validate " + Entry + " 2>&1");
    EXPECT_EQ(Valid.Status, 0) << Valid.Output;
    EXPECT_EQ(Valid.Output, "");
    const std::string Text = FileText(Entry);
    EXPECT_NE(Text.find("\nExec=" + Prefix + "/bin/ozezudo\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find("\nIcon=" + Icon + "\n"), std::string::npos) << Text;
    EXPECT_NE(FileText(Prefix + "/share/doc/ozezudo/README.md").find("dialout"), std::string::npos);

    const TRun Version = RunCommand(Prefix + "/bin/ozezudo --version 2>&1");
    EXPECT_EQ(Version.Status, 0);
    EXPECT_EQ(Version.Output, "ozezudo 2.01.07\n");
}

namespace {

// Whether the process Pid handles the signal Signal itself (its mask of
// caught signals in /proc).
bool CatchesSignal(pid_t Pid, int Signal)
{
    std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(Line.substr(7), nullptr, 16) >> (Signal - 1) & 1) != 0;
    return false;
}

// Every file and folder under Root with its size and time, relative to Root.
std::vector<std::string> Listing(const std::string& Root)
{
    std::vector<std::string> Out;
    for (const auto& E : std::filesystem::recursive_directory_iterator(Root)) {
        std::string Line = std::filesystem::relative(E.path(), Root).string();
        if (E.is_regular_file())
            Line += " " + std::to_string(E.file_size()) + " " +
                    std::to_string(E.last_write_time().time_since_epoch().count());
        Out.push_back(Line);
    }
    std::sort(Out.begin(), Out.end());
    return Out;
}

}  // namespace

// An installed program keeps its settings and recordings in the user's
// folders whatever its prefix, a writable one too (the README's install for
// one user): it writes nothing under the prefix. Settings an earlier version
// kept beside it are where it starts from.
TEST(FirstLook, AnInstalledProgramWritesNothingUnderItsPrefix)
{
    const TTempDir Folder("ozinst");
    const std::string Prefix = Folder / "prefix";
    const std::string Home = Folder / "home";
    const TRun Install = RunCommand("cmake --install " + BuildDir() + " --prefix " + Prefix + " 2>&1");
    ASSERT_EQ(Install.Status, 0) << Install.Output;
    std::ofstream(Prefix + "/bin/ozezudo.INI") << "[Settings]\nStacked Test=7\n";
    const std::vector<std::string> Installed = Listing(Prefix);

    const std::string Output = Folder / "output";
    const int Fd = ::open(Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(Fd, 0);
    const pid_t Pid = StartProgram({Prefix + "/bin/ozezudo"},
                                   {"HOME=" + Home, "XDG_CONFIG_HOME=" + Home + "/config",
                                    "XDG_DATA_HOME=" + Home + "/data", "XDG_CACHE_HOME=" + Home + "/cache",
                                    "QT_QPA_PLATFORM=offscreen"},
                                   0, Fd);
    ::close(Fd);
    // Up once its window is made (its recordings' folder is there) and a
    // request to end it closes the window.
    const std::string Signals = Home + "/data/ozezudo/Signals";
    const bool Up = WaitUntil(
        [&] { return std::filesystem::is_directory(Signals) && CatchesSignal(Pid, SIGTERM); }, 60000);
    ::kill(Pid, SIGTERM);
    const int Status = WaitChild(Pid, 15000);
    ASSERT_TRUE(Up) << FileText(Output);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << "\n" << FileText(Output);

    EXPECT_EQ(Listing(Prefix), Installed);
    const std::string Own = Home + "/config/ozezudo/ozezudo.INI";
    EXPECT_EQ(TIniFile(Own).ReadString("Settings", "Stacked Test", ""), "7") << FileText(Own);
    EXPECT_TRUE(TIniFile(Own).ValueExists("Window Settings", "Width")) << FileText(Own);
}

// At the first start's size with the side bar open already, a leak test
// started lays the plots out for its longer title: the title and its unit
// stay inside the plot's panel, the unit is never cut off.
TEST(FirstLook, LeakPlotTitleKeepsItsUnitWithTheSideBarOpen)
{
    TdlgStartLeakTest Dialog(nullptr);
    dlgStartLeakTest = &Dialog;
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    F.SetBounds(10, 10, 640, 480);
    F.Show();
    Find<TAction>(&F, "actnFileControls")->Execute();
    ProcessFor(50);
    Find<TAction>(&F, "actnLeakTest")->SetTag(sigAirwayPressure);
    {
        DialogAnswers Answers;
        Answers.Forms(mrOk).Messages(mrOk);
        Find<TAction>(&F, "actnLeakTest")->Execute();
    }
    ProcessFor(150);
    TPanel* Panel = Find<TPanel>(&F, "pnlSigPlots4");
    ASSERT_TRUE(Panel->Visible());
    ASSERT_TRUE(Find<TPanel>(&F, "pnlSideBar")->Visible());
    TLabel* Title = Find<TLabel>(&F, "lblTitleLeakTest");
    TLabel* Units = Find<TLabel>(&F, "lblUnits1LeakTest");
    std::unique_ptr<TBitmap> Image(F.GetFormImage());
    Image->SaveToFile(Artifact("workbench-leak-title-side-bar.png"));
    EXPECT_EQ(Title->Caption(), "Leak Test (Airway Pressure)");
    EXPECT_GE(Title->Left(), 0);
    EXPECT_EQ(Units->Top(), Title->Top());
    EXPECT_GE(Units->Left(), Title->Left() + std::min(Title->Width(), 1) + 4);
    EXPECT_LE(Units->Left() + Units->Width(), Panel->ClientWidth()) << "panel " << Panel->ClientWidth();
    dlgStartLeakTest = nullptr;
}
