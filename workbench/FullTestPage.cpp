// The Full Test page: its controls, its refresh, the selection and the
// stacked test's set-up.
#include "workbench/FullTestPage.h"

#include "platform/controls/ActnList.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "workbench/LiveData.h"
#include "workbench/PartAction.h"
#include "workbench/StackSetup.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// One field of the page: parameter id, value label, caption beside it and
// its selection button (none for the parameters that cannot be selected).
struct TFullTestField {
    int Id;
    const char* Label;
    const char* Caption;
    // A null Button means the field gets no selection button and so can never become the selected
    // parameter.
    const char* Button;
};

// Left and Top place the group box on the panel; its height follows from the number of fields.
struct TFullTestGroup {
    const char* Caption;
    int Left, Top;
    std::vector<TFullTestField> Fields;
};

// The table is built on the first call; i must lie in 0..3, since the array is indexed without a
// check.
const TFullTestGroup& Group(int i)
{
    // The positions tile the 620 by 362 panel: the five-field Flow group is 5*18+24 = 114 high, so
    // it ends at 118, just above Pressure at 122; six Pressure rows (132) end at 254, just above
    // the detail box at 258. The right column starts at 312, past 4+304.
    static const TFullTestGroup Groups[4] = {
        {"Flow && Volume",
         4,
         4,
         {{parMinuteVolume, "lblMV", "Minute Volume:", "btnMVSelect"},
          {parTidalVolume2, "lblTV", "Tidal Volume:", "btnTVSelect"},
          {parBaseFlow, "lblBase", "Base Flow:", "btnBaseSelect"},
          {parPeakInspFlow, "lblPIF", "Peak Inspiratory Flow:", "btnPIFSelect"},
          {parPeakExpFlow, "lblPEF", "Peak Expiratory Flow:", "btnPEFSelect"}}},
        {"Pressure",
         4,
         122,
         {{parPIP, "lblPIP", "Peak Inspratory Pressure:", "btnPIPSelect"},
          {parPEEP, "lblPEEP", "PEEP:", "btnPEEPSelect"},
          {parInspPausePressure, "lblIPP", "Inspiratory Pause Pressure:", "btnIPPSelect"},
          {parMeanAirwayPressure, "lblMAP", "Mean Airway Pressure:", "btnMAPSelect"},
          {parMinAirwayPressure, "lblMinP", "Min. Airway Pressure:", "btnMinPSelect"},
          {parAssistPressure, "lblTrigP", "Assist Pressure:", "btnTrigPSelect"}}},
        {"Timing",
         312,
         4,
         {{parInspTime, "lblTi", "Inspiratory Time:", "btnTiSelect"},
          {parExpTime, "lblTe", "Expiratory Time:", "btnTeSelect"},
          {parInspHoldTime, "lblTiHold", "Inspiratory Hold Time:", "btnTiHSelect"},
          {parExpHoldTime, "lblTeHold", "Expiratory Hold Time:", "btnTeHSelect"},
          {parRespiratoryRate, "lblRR", "Respiratory Rate:", "btnRRSelect"},
          {parIERatio, "lblIE", "I :E Ratio:", nullptr}}},
        {"Other",
         312,
         140,
         {{parCompliance, "lblComp", "Compliance:", "btnCompSelect"},
          {parOxygen, "lblOxy", "O2 Percent:", "btnOxySelect"},
          {parBaroPressure, "lblBaroP", "Barometric Pressure:", nullptr},
          {parTemperature, "lblTemp", "Temperature:", "btnTempSelect"},
          {parRelHumidity, "lblRelHum", "Relative Humidity:", "btnRelHumSelect"}}},
    };
    return Groups[i];
}

// The vertical step between fields in a group, also used in each group box's height.
constexpr int RowHeight = 18;
constexpr int GroupWidth = 304;

}  // namespace

// Each action's handler captures this, so the page must outlive the action list. Create uses
// actnStackedTest, so it must run after this method.
void TFullTestPage::CreateActions(TComponent& Owner, TActionList& List)
{
    FActions.actnStackedTest = NewPartAction(Owner, List, "actnStackedTest", "Stacked Test",
                                             [this] { actnStackedTestExecute(); });
    FActions.actnUpdateFullTest = NewPartAction(Owner, List, "actnUpdateFullTest", "Update Full Test",
                                                [this] { actnUpdateFullTestExecute(); });
    FActions.actnUpadteFullDetails = NewPartAction(Owner, List, "actnUpadteFullDetails", "Update Full Details",
                                                   [this] { actnUpadteFullDetailsExecute(); });
    FActions.actnClearSelections = NewPartAction(Owner, List, "actnClearSelections", "Clear Selections",
                                                 [this] { actnClearSelectionsExecute(); });
}

void TFullTestPage::Create(TComponent& Owner, TTabSheet& Sheet, TAction& TrendTest, TPopupMenu& Menu)
{
    // FSheet is what the refresh checks against the active page, and FMenu is where the "..."
    // button pops up; neither is owned here.
    FSheet = &Sheet;
    FMenu = &Menu;
    // A small window (or the side bar beside the page) leaves less room
    // than the panel needs: scroll bars then reach the rest.
    Sheet.OnShow = [this](TObject*) { actnUpdateFullTestExecute(); };
    // The panel has a fixed size, so the scroll box is what supplies scroll bars when the sheet is
    // smaller.
    sbFullTest = NewControl<TScrollBox>(&Owner, &Sheet, "sbFullTest");
    sbFullTest->SetAlign(alClient);
    pnlFullTest = NewControl<TPanel>(&Owner, sbFullTest, "pnlFullTest", "", 0, 0, 620, 362);
    pnlFullTest->SetCaption("");
    pnlFullTest->SetBevelOuter(bvNone);

    for (int g = 0; g < 4; ++g) {
        const TFullTestGroup& G = Group(g);
        // A 6-field group gets 6*18 + 24 = 132 pixels: 18 for the caption at the top, then one row
        // per field and a small bottom margin.
        const int Height = static_cast<int>(G.Fields.size()) * RowHeight + 24;
        auto* Box = NewControl<TGroupBox>(&Owner, pnlFullTest, "", G.Caption, G.Left, G.Top, GroupWidth, Height);
        // The first row sits below the group's caption, and each later row is one RowHeight lower
        // (18, 36, 54, ...).
        int Top = 18;
        for (const TFullTestField& F : G.Fields) {
            if (F.Button) {
                auto* B = NewControl<TToolSpeedButton>(&Owner, Box, F.Button, "", 6, Top, 16, 16);
                B->SetFlat(true);
                // The Tag carries the parameter id, so that every button can share one click
                // handler.
                B->SetTag(F.Id);
                // The Tidal Volume button starts as the selected one.
                B->SetToolType(F.Id == parTidalVolume2 ? ttClose : ttMaximize);
                // Every selection button goes to the same handler, which reads the id back from
                // the Tag.
                B->OnClick = [this](TObject* Sender) { btnTVSelectClick(Sender); };
                // Ids without a button keep a null slot, which actnClearSelectionsExecute skips.
                btnSelect[F.Id] = B;
            }
            NewControl<TLabel>(&Owner, Box, "", F.Caption, 28, Top + 1);
            // Every field gets a value label; ids not in the table keep a null slot in
            // lblFullTestValues.
            lblFullTestValues[F.Id] = NewControl<TLabel>(&Owner, Box, F.Label, "-----", 184, Top + 1);
            Top += RowHeight;
        }
    }

    gbFullDetail = NewControl<TGroupBox>(&Owner, pnlFullTest, "gbFullDetail", "Detailed View", 4, 258, 612, 100);
    lblFullDetailTitle = NewControl<TLabel>(&Owner, gbFullDetail, "lblFullDetailTitle", "", 12, 20);
    lblFullDetailTitle->Font()->SetStyle(TFontStyles{fsBold});
    lblFullDetailCurrent = NewControl<TLabel>(&Owner, gbFullDetail, "lblFullDetailCurrent", "-----", 200, 20);
    NewControl<TLabel>(&Owner, gbFullDetail, "", "Average:", 12, 44);
    lblFullDetailAvg = NewControl<TLabel>(&Owner, gbFullDetail, "lblFullDetailAvg", "-----", 76, 44);
    NewControl<TLabel>(&Owner, gbFullDetail, "", "Minimum:", 160, 44);
    lblFullDetailMin = NewControl<TLabel>(&Owner, gbFullDetail, "lblFullDetailMin", "-----", 224, 44);
    NewControl<TLabel>(&Owner, gbFullDetail, "", "Maximum:", 308, 44);
    lblFullDetailMax = NewControl<TLabel>(&Owner, gbFullDetail, "lblFullDetailMax", "-----", 374, 44);
    lblStackLabel = NewControl<TLabel>(&Owner, gbFullDetail, "lblStackLabel", "Stacked Value:", 12, 68);
    lblStacked = NewControl<TLabel>(&Owner, gbFullDetail, "lblStacked", "-----", 104, 68);
    lblNStacked = NewControl<TLabel>(&Owner, gbFullDetail, "lblNStacked", "", 200, 68);

    // The stack button takes its caption and handler from the action, so actnStackedTest must
    // already exist.
    btnStack = NewControl<TSpeedButton>(&Owner, gbFullDetail, "btnStack", "", 484, 16, 118, 22);
    btnStack->SetAction(FActions.actnStackedTest);
    btnTrend = NewControl<TSpeedButton>(&Owner, gbFullDetail, "btnTrend", "", 484, 42, 118, 22);
    btnTrend->SetAction(&TrendTest);
    // This is a plain button with a click handler rather than an action, because it only opens
    // FMenu.
    btnFullTestMenu = NewControl<TButton>(&Owner, gbFullDetail, "btnFullTestMenu", "...", 484, 68, 30, 22);
    btnFullTestMenu->OnClick = [this](TObject* Sender) { btnFullTestMenuClick(Sender); };

    // Every id is bound, including ids with no label (null); the refresh skips those by testing
    // ValueLabel().
    for (int Id = 0; Id < ParameterCount; ++Id)
        FFullTestInfo[Id].Bind(lblFullTestValues[Id]);
    // These five flags control whether btnTVSelectClick enables the stack and trend controls when
    // one of these parameters is selected.
    for (int Id : {parOxygen, parIERatio, parBaroPressure, parTemperature, parRelHumidity}) {
        FFullTestInfo[Id].SetStackable(false);
        FFullTestInfo[Id].SetTrendable(false);
    }
}

void TFullTestPage::btnFullTestMenuClick(TObject*)
{
    // The button's own width and height as a client point is its bottom-right corner, converted
    // here to screen coordinates for Popup.
    const TPoint P = btnFullTestMenu->ClientToScreen(TPoint{btnFullTestMenu->Width(), btnFullTestMenu->Height()});
    FMenu->Popup(P.X, P.Y);
}

void TFullTestPage::SetBreathsToStack(int32_t Breaths)
{
    FBreathsToStack = Breaths;
    // The live data is told at once, so the stacked value computed from now on spans the new
    // number of breaths.
    FLiveData.SetStackSize(FBreathsToStack);
}

// ------------------------------------------------------------------ refresh

void TFullTestPage::actnUpdateFullTestExecute()
{
    // A page not shown is left as it is: most of its values change with
    // every sample, and laying its labels out again each time is most of a
    // frame's work. Showing it brings it up to date.
    if (!FSheet || !FSheet->PageControl() || FSheet->PageControl()->ActivePage() != FSheet)
        return;
    // The latest value of each parameter with its unit; a label's text
    // changes only when the value shown does.
    for (int Id = 0; Id < ParameterCount; ++Id) {
        // Ids with no value label on the page are skipped.
        TFullTestInfo& Info = FFullTestInfo[Id];
        if (!Info.ValueLabel())
            continue;
        // ShowCurrent rewrites the caption only when the shown text would differ from the last
        // one.
        Info.ShowCurrent(FLiveData.ParamStats(Id));
    }
    // The detail panel is refreshed on the same tick, so it stays in step with the field values.
    actnUpadteFullDetailsExecute();
}

void TFullTestPage::actnUpadteFullDetailsExecute()
{
    const TSignalStats& S = FLiveData.ParamStats(FSelectedParam);
    // On a change of parameter, every remembered text is dropped, so each detail label is written
    // even where the new parameter's text happens to match the old one's.
    if (FDetailParam != FSelectedParam) {
        FDetailParam = FSelectedParam;
        for (TShownValue& Shown : FDetailShown)
            Shown.Forget();
        // -1 differs from any stack size, so the next comparison below always rewrites
        // lblNStacked.
        FDetailStackSize = -1;
    }
    lblFullDetailTitle->SetCaption(S.LongName() + ":");
    // Slot 0 of FDetailShown is the current value; slots 1 to 4 are the four values below, in the
    // same order.
    if (const std::optional<std::string> Text = FDetailShown[0].NewText(S, S.CurrentIn(-1)))
        lblFullDetailCurrent->SetCaption(*Text + " " + S.DisplayUnitName());
    // Each label is paired with its statistic, so slot i+1 of FDetailShown caches label i's text.
    const std::pair<TLabel*, float> Values[4] = {{lblFullDetailAvg, S.MeanValue()},
                                                 {lblFullDetailMin, S.MinValue()},
                                                 {lblFullDetailMax, S.MaxValue()},
                                                 {lblStacked, S.StackValue()}};
    for (int i = 0; i < 4; ++i)
        if (const std::optional<std::string> Text = FDetailShown[i + 1].NewText(S, Values[i].second))
            Values[i].first->SetCaption(*Text);
    // The stack count label is rewritten only when the count itself changes.
    if (S.StackSize() != FDetailStackSize) {
        FDetailStackSize = S.StackSize();
        lblNStacked->SetCaption("(" + S.FormatStackSize() + ")");
    }
}

// --------------------------------------------------------------- selection

void TFullTestPage::btnTVSelectClick(TObject* Sender)
{
    // A sender that is not a tool button, or whose Tag is not a valid parameter id, is ignored.
    auto* Button = dynamic_cast<TToolSpeedButton*>(Sender);
    if (!Button || Button->Tag() < 0 || Button->Tag() >= ParameterCount)
        return;
    FSelectedParam = static_cast<int32_t>(Button->Tag());
    TFullTestInfo& Info = FFullTestInfo[FSelectedParam];
    // A click on the button that is already selected changes nothing further.
    if (Info.Selected())
        return;
    // All selections and button icons are reset first, so at most one field stays selected.
    actnClearSelectionsExecute();
    Info.SetSelected(true);
    Button->SetToolType(ttClose);
    // The stack button and all three stack labels follow the new parameter's Stackable flag; the
    // trend button follows Trendable.
    btnStack->SetEnabled(Info.Stackable());
    lblStackLabel->SetVisible(Info.Stackable());
    lblStacked->SetVisible(Info.Stackable());
    lblNStacked->SetVisible(Info.Stackable());
    btnTrend->SetEnabled(Info.Trendable());
    actnUpadteFullDetailsExecute();
}

void TFullTestPage::actnClearSelectionsExecute()
{
    // Only the flags and icons are reset; FSelectedParam is kept, so the detail panel still shows
    // the last parameter.
    for (TFullTestInfo& Info : FFullTestInfo)
        Info.SetSelected(false);
    for (TToolSpeedButton* B : btnSelect)
        if (B)
            B->SetToolType(ttMaximize);
}

// ------------------------------------------------------------ stacked test

void TFullTestPage::actnStackedTestExecute()
{
    // With no dialog, or a cancelled one, the breath count stays as it is.
    if (!dlgStackSetup || !dlgStackSetup->Execute(FBreathsToStack))
        return;
    SetBreathsToStack(dlgStackSetup->BreathsToStack());
    // The details are redrawn at once, so the stacked value reflects the new stack size.
    actnUpadteFullDetailsExecute();
}
