// The leak plot in the third monitor row, and the wiring of the leak and
// trend tests and their side-bar pages.
#include "workbench/Main.h"

#include "chart/axes/ChAxisTitle.h"
#include "chart/panel/Chart.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/LookOut.h"
#include "platform/controls/StdCtrls.h"

void TMainForm::CreateTestPages()
{
    FLeakPage.Test().SetChart(chartLeakTest, clFuchsia);
    FLeakPage.Test().SetLabels(lblTitleMonitor[3], lblUnits1Monitor[3], lblUnits2Monitor[3], lblMaxMonitor[3],
                               lblMinMonitor[3], lblAvgMonitor[3], lblCurrMonitor[3]);
    // The leak chart: fixed axes, a minute along the bottom until a test
    // sets its own time.
    chartLeakTest->Legend()->SetVisible(false);
    chartLeakTest->Title()->SetVisible(false);
    chartLeakTest->Zoom()->SetAllow(false);
    chartLeakTest->BottomAxis()->SetMinMax(0, 60);
    chartLeakTest->BottomAxis()->SetDesiredIncrement(5);
    chartLeakTest->BottomAxis()->Title()->SetCaption("Seconds");
    chartLeakTest->LeftAxis()->SetMinMax(-100, 100);

    FLeakPage.Create(*this, *lopLeakTest);
    FTrendPage.Create(*this, *lopTrendTest);
}

void TMainForm::ShowSideBarPage(TLookOutPage* Page)
{
    pnlSideBar->SetVisible(true);
    actnFileControls->SetChecked(true);
    LookOutBar->SetActivePage(Page);
    ResizePlots();
}

void TMainForm::LayOutPlotPanels()
{
    for (int p = 0; p < 4; ++p)
        LayoutPlotPanel(p);
}
