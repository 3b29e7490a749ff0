// The program's forms as the entry creates them, and closing the main
// window ending the application.
#include "tests/workbench/MainRig.h"
#include "tests/support/TempDir.h"

#include "analyzer/dialogs/AdvancedGasSettings.h"
#include "analyzer/dialogs/BasicGasSettings.h"
#include "analyzer/dialogs/CalculatorGasSettings.h"
#include "analyzer/dialogs/FlashLoadDialog.h"
#include "analyzer/dialogs/SearchComm.h"
#include "analyzer/dialogs/SelectComm.h"
#include "workbench/About.h"
#include "workbench/AnnotateDialog.h"
#include "workbench/Appforms.h"
#include "workbench/Entrydialogs.h"
#include "workbench/FileDownload.h"
#include "workbench/LeakTestDialog.h"
#include "workbench/PlotScale.h"
#include "workbench/RecordDialog.h"
#include "workbench/StackSetup.h"
#include "workbench/SyrCalDialog.h"
#include "workbench/Threshold.h"
#include "workbench/TimeScale.h"
#include "workbench/TimedBreakDialog.h"
#include "workbench/TrendTestSettings.h"
#include "workbench/UnitSelect.h"

// Builds the program's forms as the entry point does, in a temporary folder, then checks their
// ownership order, the download folder before and after showing, and that closing the main window
// ends the application and writes its settings.
TEST(Entry, FormsInOrderAndCloseEndsTheApplication) {
  const TTempDir Folder("ozwb");
  const std::string& Dir = Folder.Path();
  TMainFormOptions Options;
  Options.ExeName = Dir + "/ozezudo";
  // The INI that the last check expects lands in this same folder, next to the executable path set
  // above.
  Folder.Write("ozezudo.portable", "");   // its settings beside it
  CreateApplicationForms(Options);
  ASSERT_NE(MainForm, nullptr);
  EXPECT_EQ(ApplicationMainForm(), MainForm);

  // The application owns them, the main window first.
  std::vector<TComponent *> Expected = {
      MainForm,          dlgSearchCommPorts, dlgFileDownload,   dlgGasSettings,
      dlgAdvGasSettings, dlgThreshold,       dlgAbout,          dlgStackSetup,
      dlgUnitSelect,     dlgTimeScale,       dlgGasCalculator,  SelectCommPortDlg,
      dlgTrendTest,      dlgRecord,          dlgAnnotate,       dlgTimedBreaks,
      dlgSyrCal,         dlgValueEntry,      dlgPassword,       dlgStringEntry,
      dlgFlashLoad,      dlgPlotScale,       dlgStartLeakTest};
  // Walks the application's own component list and keeps only the expected forms, so Owned holds
  // them in the order the application owns them; components not listed are ignored, and a form
  // that is missing or out of order makes the comparison below fail.
  std::vector<TComponent *> Owned;
  for (int i = 0; i < Application->ComponentCount(); ++i)
    for (TComponent *C : Expected)
      if (Application->Components(i) == C)
        Owned.push_back(C);
  EXPECT_EQ(Owned, Expected);
  EXPECT_EQ(MainForm->Caption(), "RO Ziv Ozezudo");

  // The download folder: the program's folder, the data folder once the
  // window is shown.
  EXPECT_EQ(dlgFileDownload->Directory(), MainForm->ProgramDir());
  // Showing the window is the step that moves the download folder from the program's folder to the
  // data folder.
  MainForm->Show();
  EXPECT_EQ(dlgFileDownload->Directory(), Probe(*MainForm).SignalsDir());
  // Closing the main form must terminate the application, not just hide the window.
  MainForm->Close();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(std::filesystem::exists(Dir + "/ozezudo.INI"));
}
