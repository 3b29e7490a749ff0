// The Full Test page alone, without a main window: built on a tab sheet of
// a page control of the test's, fed breath records through the live data,
// its selection buttons clicked as the user would.
#include "workbench/FullTestPage.h"

#include "analyzer/Parameterstruct.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/ScopeGuard.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/ParameterRecords.h"
#include "tests/support/WaveformSamples.h"
#include "tests/workbench/PartHost.h"
#include "widgets/IcNumEdit.h"
#include "workbench/LiveData.h"
#include "workbench/StackSetup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The page on the second sheet of a page control, its actions in a list of
// the test's, its trend button on an action of the test's.
struct PartRig : PartHost {
    TLiveData LiveData;
    TPanel* Host = new TPanel(&Owner);
    TPageControl* Pages = new TPageControl(&Owner);
    TTabSheet* Other = new TTabSheet(&Owner);
    TTabSheet* Sheet = new TTabSheet(&Owner);
    TAction* TrendTest = new TAction(&Owner);
    TPopupMenu* Menu = new TPopupMenu(&Owner);
    TFullTestPage Page{LiveData};

    PartRig()
    {
        Host->SetBounds(0, 0, 800, 600);
        Pages->SetParent(Host);
        Pages->SetBounds(0, 0, 800, 600);
        Other->SetPageControl(Pages);
        Sheet->SetPageControl(Pages);
        Pages->SetActivePage(Other);
        TrendTest->SetActionList(List);
        Page.CreateActions(Owner, *List);
        Page.Create(Owner, *Sheet, *TrendTest, *Menu);
    }
    std::string Text(const char* Label) { return Find<TLabel>(&Owner, Label)->Caption(); }
    TToolSpeedButton* Select(const char* Name) { return Find<TToolSpeedButton>(&Owner, Name); }
};

}  // namespace

// The page, hidden, is left as it stands; shown, it brings every value
// label and the detail panel up to date, and then follows each refresh.
TEST(FullTestPart, ShowingThePageBringsItsValuesUpToDate)
{
    PartRig R;
    R.LiveData.NewParameters(ParameterRecord({{parTidalVolume2, 500}, {parPIP, 20}}));
    R.LiveData.NewParameters(ParameterRecord({{parTidalVolume2, 480}, {parPIP, 22}}));
    R.Page.actnUpdateFullTestExecute();
    EXPECT_EQ(R.Text("lblTV"), "-----");
    EXPECT_EQ(R.Text("lblFullDetailCurrent"), "-----");

    R.Pages->SetActivePage(R.Sheet);
    EXPECT_EQ(R.Text("lblTV"), "480.0 mL");
    EXPECT_EQ(R.Text("lblFullDetailTitle"), R.LiveData.ParamStats(parTidalVolume2).LongName() + ":");
    EXPECT_EQ(R.Text("lblFullDetailCurrent"), "480.0 mL");
    EXPECT_EQ(R.Text("lblFullDetailAvg"), "490.0");
    EXPECT_EQ(R.Text("lblFullDetailMin"), "480.0");
    EXPECT_EQ(R.Text("lblFullDetailMax"), "500.0");

    // The page's own refresh action, as the window runs it for every
    // sample and record.
    R.LiveData.NewParameters(ParameterRecord({{parTidalVolume2, 520}}));
    TAction* Update = Find<TAction>(&R.Owner, "actnUpdateFullTest");
    ASSERT_EQ(Update, R.Page.Actions().actnUpdateFullTest);
    ASSERT_EQ(Update->ActionList(), R.List);
    EXPECT_TRUE(Update->Enabled());
    Update->Execute();
    EXPECT_EQ(R.Text("lblTV"), "520.0 mL");
    EXPECT_EQ(R.Text("lblFullDetailMax"), "520.0");
}

// The page's stacked-test action, on its button: cancelled, the dialog
// leaves the stack as it was; accepted, every parameter stacks that many
// breaths and the detail panel says it. The trend button runs the action it
// was given.
TEST(FullTestPart, StackedTestActionSetsTheStackFromItsDialog)
{
    PartRig R;
    R.Pages->SetActivePage(R.Sheet);
    R.Page.SetBreathsToStack(5);
    TAction* Stacked = Find<TAction>(&R.Owner, "actnStackedTest");
    ASSERT_EQ(Stacked, R.Page.Actions().actnStackedTest);
    EXPECT_EQ(Stacked->Caption(), "Stacked Test");
    EXPECT_EQ(Stacked->ActionList(), R.List);
    EXPECT_TRUE(Stacked->Enabled());
    EXPECT_EQ(Find<TSpeedButton>(&R.Owner, "btnStack")->Action(), Stacked);
    EXPECT_EQ(Find<TSpeedButton>(&R.Owner, "btnTrend")->Action(), R.TrendTest);

    std::unique_ptr<TdlgStackSetup> Dlg = std::make_unique<TdlgStackSetup>(nullptr);
    TValueRollback<TdlgStackSetup*> DlgBack{dlgStackSetup, Dlg.get()};
    {
        DialogAnswers A;
        A.Forms(mrCancel);
        Stacked->Execute();
        EXPECT_EQ(A.Count(TDialogKind::ModalForm), 1);
    }
    EXPECT_EQ(R.Page.BreathsToStack(), 5);
    {
        DialogAnswers A;
        A.Forms(mrOk, [](TComponent* D) { Find<TIcNumSpin>(D, "eStackTest")->SetText("3"); });
        Find<TSpeedButton>(&R.Owner, "btnStack")->Click();
    }
    EXPECT_EQ(R.Page.BreathsToStack(), 3);
    for (int Id : {parTidalVolume2, parPIP})
        EXPECT_EQ(R.LiveData.ParamStats(Id).StackSize(), 3) << Id;
    EXPECT_EQ(R.Text("lblNStacked"), "(3)");
}

// A selection button shows its parameter in the detail panel and is the
// only one marked; a parameter that is neither stacked nor trended turns
// those off; clicking the selected one again changes nothing.
TEST(FullTestPart, SelectionButtonsPickTheDetailPanelsParameter)
{
    PartRig R;
    R.Pages->SetActivePage(R.Sheet);
    R.LiveData.NewParameters(ParameterRecord({{parTidalVolume2, 500}, {parPIP, 20}}));
    EXPECT_EQ(R.Page.SelectedParam(), parTidalVolume2);
    EXPECT_EQ(R.Select("btnTVSelect")->ToolType(), ttClose);

    R.Select("btnPIPSelect")->Click();
    EXPECT_EQ(R.Page.SelectedParam(), parPIP);
    EXPECT_EQ(R.Text("lblFullDetailTitle"), R.LiveData.ParamStats(parPIP).LongName() + ":");
    EXPECT_EQ(R.Text("lblFullDetailCurrent").substr(0, 4), "20.0");
    EXPECT_EQ(R.Select("btnPIPSelect")->ToolType(), ttClose);
    EXPECT_EQ(R.Select("btnTVSelect")->ToolType(), ttMaximize);
    EXPECT_TRUE(R.Page.Info(parPIP).Selected());
    EXPECT_FALSE(R.Page.Info(parTidalVolume2).Selected());
    EXPECT_TRUE(Find<TSpeedButton>(&R.Owner, "btnStack")->Enabled());
    EXPECT_TRUE(Find<TSpeedButton>(&R.Owner, "btnTrend")->Enabled());

    R.Select("btnOxySelect")->Click();
    EXPECT_EQ(R.Page.SelectedParam(), parOxygen);
    EXPECT_FALSE(Find<TSpeedButton>(&R.Owner, "btnStack")->Enabled());
    EXPECT_FALSE(Find<TSpeedButton>(&R.Owner, "btnTrend")->Enabled());
    EXPECT_FALSE(Find<TLabel>(&R.Owner, "lblStacked")->Visible());
    EXPECT_EQ(R.Select("btnPIPSelect")->ToolType(), ttMaximize);

    R.Select("btnOxySelect")->Click();
    EXPECT_EQ(R.Page.SelectedParam(), parOxygen);
    EXPECT_EQ(R.Select("btnOxySelect")->ToolType(), ttClose);

    // The page's own actions, in the list it was given: the selections
    // cleared, and the details refreshed.
    TAction* Clear = Find<TAction>(&R.Owner, "actnClearSelections");
    ASSERT_EQ(Clear->ActionList(), R.List);
    Clear->Execute();
    EXPECT_FALSE(R.Page.Info(parOxygen).Selected());
    EXPECT_EQ(R.Select("btnOxySelect")->ToolType(), ttMaximize);
    TWaveformSample S = WaveformSample(1, 10);
    S.Oxygen = 40;
    R.LiveData.NewWaveformSample(S);
    Find<TAction>(&R.Owner, "actnUpadteFullDetails")->Execute();
    EXPECT_EQ(R.Text("lblFullDetailCurrent").substr(0, 4), "40.0");
}
