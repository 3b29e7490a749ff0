// Where the program's dialogs and boxes open: over a small main window at the
// screen's corner, wholly on the screen, with the keyboard on the control
// each dialog names, also when it opens again after a button closed it. The
// main window is connected to the analyzer simulator on a pseudo-terminal.
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/ProcessEvents.h"
#include "tests/workbench/DeviceRig.h"
#include "tests/workbench/DialogRig.h"
#include "tests/workbench/RecordingRig.h"

#include "analyzer/dialogs/FlashLoadDialog.h"
#include "analyzer/dialogs/SearchComm.h"
#include "analyzer/dialogs/SelectComm.h"
#include "platform/application/Application.h"
#include "platform/testing/MouseStrokes.h"
#include "platform/controls/StdCtrls.h"
#include "workbench/About.h"
#include "workbench/SyrCalDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The connected main window of 640 x 480 at the screen's top-left corner,
// shown, with every dialog its menus open.
struct PlacementRig : DeviceRig {
    std::unique_ptr<TestDialogs> Tests{new TestDialogs};
    std::unique_ptr<TdlgAbout> About{new TdlgAbout(nullptr)};
    std::unique_ptr<TSelectCommPortDlg> SelectPort{new TSelectCommPortDlg(nullptr)};
    std::unique_ptr<TdlgSyrCal> SyrCal{new TdlgSyrCal(nullptr, ZebbSer)};
    std::unique_ptr<TdlgFlashLoad> Flash{new TdlgFlashLoad(nullptr, ZebbSer)};
    std::unique_ptr<TdlgSearchCommPorts> Search{new TdlgSearchCommPorts(nullptr, ZebbSer)};

    PlacementRig()
    {
        Search->SetFoundPauseMs(50);
        Search->SetPortLister([Port = R.Options.PortOverride] { return std::vector<int32_t>{Port}; });
        CreateRecordingDialogs();
        dlgAbout = About.get();
        SelectCommPortDlg = SelectPort.get();
        dlgSyrCal = SyrCal.get();
        dlgSearchCommPorts = Search.get();
        dlgFlashLoad = Flash.get();
        SetApplicationMainForm(R.Form.get());
        R.Form->SetBounds(0, 0, 640, 480);
        R.Form->Show();
        EXPECT_TRUE(ProcessUntil([&] { return Probe(*R.Form).Connected(); }, 15000));
    }
    ~PlacementRig()
    {
        SetApplicationMainForm(nullptr);
        dlgAbout = nullptr;
        SelectCommPortDlg = nullptr;
        dlgSyrCal = nullptr;
        dlgSearchCommPorts = nullptr;
        dlgFlashLoad = nullptr;
    }
};

// The name of the control of Form that has the keyboard; "" for none.
std::string FocusedIn(TComponent* Form)
{
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto* C = dynamic_cast<TWinControl*>(Form->Components(i)); C && C->Focused())
            return C->Name();
    return "";
}

// The button a user closes Form with: Cancel, else the default button.
TButton* CloseButton(TComponent* Form)
{
    TButton* Default = nullptr;
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto* B = dynamic_cast<TButton*>(Form->Components(i)); B && B->Visible()) {
            if (B->Cancel())
                return B;
            if (B->Default())
                Default = B;
        }
    return Default;
}

// Form stands centred over the main window, moved in to stand wholly on the
// screen (within the window frame the window system may add).
void ExpectOverMain(const TCustomForm& Form, const TCustomForm& Main)
{
    const int Width = Form.Width();
    const int Height = Form.Height();
    const int Left = std::clamp(Main.Left() + (Main.Width() - Width) / 2, 0, std::max(0, Screen->Width() - Width));
    const int Top = std::clamp(Main.Top() + (Main.Height() - Height) / 2, 0, std::max(0, Screen->Height() - Height));
    EXPECT_NEAR(Form.Left(), Left, 4) << Width << " x " << Height;
    EXPECT_NEAR(Form.Top(), Top, 4) << Width << " x " << Height;
}

// One dialog: the action that opens it, its form, and the control that has
// the keyboard when it opens: the one the dialog names, else the first that
// Tab reaches ("": the search's progress window, which is no
// modal form; its place is read once the search is over).
struct TPlacedDialog {
    const char* Action;
    const char* Form;
    const char* Focus;
};

}  // namespace

// Every dialog opened twice, each time closed with a click on a button (the
// keyboard then went to that button); every message box asked meanwhile,
// among them the offer to close the file being recorded and the box a
// search leaves, stands over the main window.
TEST(DialogPlacement, EveryWindowOpensOverTheMainWindowWithTheKeyboardWhereItBelongs)
{
    PlacementRig G;
    ASSERT_LT(640, Screen->Width());
    ASSERT_LT(480, Screen->Height());
    const TPlacedDialog Dialogs[] = {
        {"actnGasSettings", "dlgGasSettings", "cbGasType"},
        {"actnAdvancedGasSettings", "dlgAdvGasSettings", "eInspGasTemp"},
        {"actnGasCalculator", "dlgGasCalculator", "pcPages"},
        {"actnBDThreshold", "dlgThreshold", "eThreshold"},
        {"actnBarometricPressure", "dlgValueEntry", "eValue"},
        {"actnStackedTest", "dlgStackSetup", "eStackTest"},
        {"actnTime", "dlgTimeScale", "eTime"},
        {"actnTrendTest", "dlgTrendTest", "cbTrendParam"},
        {"actnLeakTest", "dlgStartLeakTest", "cbLeakPressureChannel"},
        {"actnSyringeVerification", "dlgSyrCal", "btnMenu"},
        {"actnSelectPort", "SelectCommPortDlg", "PortList"},
        {"actnLoadFirmware", "dlgFlashLoad", "eCodeFile"},
        {"actnAbout", "dlgAbout", "OKButton"},
        // The second time asks first whether to close the file recorded.
        {"actnSaveFile", "dlgRecord", "eSubject"},
        {"actnAnnotate", "dlgAnnotate", "eNotes"},
        {"actnTimedBreaks", "dlgTimedBreaks", "cbIntervalSelect"},
        {"actnSearchComm", "dlgSearchCommPorts", ""},
    };
    TCustomForm& Main = *G.R.Form;
    int Saved = 0;
    std::vector<std::string> Boxes;   // each box and where it stood
    for (const TPlacedDialog& D : Dialogs) {
        for (int Time = 1; Time <= 2; ++Time) {
            SCOPED_TRACE(std::string(D.Form) + ", time " + std::to_string(Time));
            DialogAnswers A;
            A.SaveFile(G.R.Dir + "/run" + std::to_string(++Saved) + ".zrp");
            A.On(TDialogKind::MessageBox, [&](const TDialogRequest& Q, TDialogAnswer& An) {
                Boxes.push_back(Q.Text.substr(0, 30) + (Q.Window == &Main ? "" : " (not over the main window)"));
                // Asked to act (a search), the user declines.
                An.ModalResult = (Q.Buttons & TMsgDlgButtons{mbYes}.Bits()) != 0 ? mrNo : mrOk;
                return true;
            });
            int Opened = 0;
            A.Forms([&](TComponent* F) {
                if (F->Name() != D.Form)
                    return static_cast<int>(mrCancel);
                ++Opened;
                Application->ProcessMessages();   // the dialog comes up
                ExpectOverMain(*dynamic_cast<TCustomForm*>(F), Main);
                EXPECT_EQ(FocusedIn(F), D.Focus);
                TButton* Close = CloseButton(F);
                EXPECT_NE(Close, nullptr);
                if (Close)
                    ClickControl(Close);
                return static_cast<int>(mrNone);   // as the click left it
            });
            G.Action(D.Action)->Execute();
            ProcessFor(20);
            if (*D.Focus) {
                EXPECT_EQ(Opened, 1);
                continue;
            }
            ExpectOverMain(*G.Search, Main);
        }
    }
    G.Action("actnCloseFile")->Execute();
    for (const std::string& Box : Boxes)
        EXPECT_EQ(Box.find("not over"), std::string::npos) << Box;
    EXPECT_FALSE(Boxes.empty());
}
