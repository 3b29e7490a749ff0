/*
 * Builds the "Rescale" dialog in code: a button strip at the bottom, the Y range panel at the top,
 * and the X range panel filling what is left. Each range is a group box holding two spin edits,
 * high and low, bounded to plus or minus 1e38. Execute copies FScale into the edits and, when
 * YOnly is set, hides the X panel and shrinks the form. It writes the four values back into
 * FScale, narrowed to float, only when the dialog closes with OK, so a cancel leaves the scale as
 * the caller set it. dlgPlotScale starts null; the dialog is made by whoever owns it.
 */
#include "workbench/PlotScale.h"

#include "platform/controls/Controlbuilder.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "widgets/IcNumEdit.h"

TdlgPlotScale* dlgPlotScale = nullptr;

namespace {

// Each range panel is 84 high and the button strip 40, so the full dialog is 2 * 84 + 40 = 208
// high.
constexpr int RangeHeight = 84;
constexpr int ButtonsHeight = 40;
// Float's largest value is about 3.4e38, so 1e38 keeps each bound and the span between them (2e38
// at most) within float.
constexpr double PlotRangeLimit = 1e38;

TPanel* Strip(TComponent* Owner, TWinControl* Parent, const std::string& Name, TAlign Align, int Height)
{
    auto* P = NewControl<TPanel>(Owner, Parent, Name);
    P->SetCaption("");
    P->SetBevelOuter(bvNone);
    P->SetHeight(Height);
    P->SetAlign(Align);
    return P;
}

TIcNumSpin* RangeSpin(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                      int Top)
{
    // The caption label has no name and sits 4 pixels below the spin's top so the two line up.
    NewControl<TLabel>(Owner, Parent, "", Caption, 12, Top + 4);
    auto* Spin = NewControl<TIcNumSpin>(Owner, Parent, Name, "", 120, Top, 90);
    Spin->SetFormatStr("#0.#");
    Spin->SetIncrement(1);
    // What a plot's axis can take: its ranges are single floats, and their
    // span must be one too.
    Spin->SetMinValue(-PlotRangeLimit);
    Spin->SetMaxValue(PlotRangeLimit);
    Spin->SetOptions({eoLimitMin, eoLimitMax});
    return Spin;
}

}  // namespace

TdlgPlotScale::TdlgPlotScale(TComponent* Owner) : TForm(Owner)
{
    SetName("dlgPlotScale");
    SetCaption("Rescale");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(240);
    SetClientHeight(2 * RangeHeight + ButtonsHeight);

    // The bottom strip and the top strip are sized first, and the alClient X panel then takes the
    // height between them.
    pnlButtons = Strip(this, this, "pnlButtons", alBottom, ButtonsHeight);
    pnlYRange = Strip(this, this, "pnlYRange", alTop, RangeHeight);
    pnlXRange = Strip(this, this, "pnlXRange", alClient, RangeHeight);

    // Each group box is inset 8 pixels from the panel's left and 4 from its top, and is 8 less
    // than the panel in height.
    gbYRange = NewControl<TGroupBox>(this, pnlYRange, "gbYRange", "", 8, 4, 224, RangeHeight - 8);
    eYMax = RangeSpin(this, gbYRange, "eYMax", "Y Range High:", 20);
    eYMin = RangeSpin(this, gbYRange, "eYMin", "Y Range Low:", 46);
    gbXRange = NewControl<TGroupBox>(this, pnlXRange, "gbXRange", "", 8, 4, 224, RangeHeight - 8);
    eXMax = RangeSpin(this, gbXRange, "eXMax", "X Range High:", 20);
    eXMin = RangeSpin(this, gbXRange, "eXMin", "X Range Low:", 46);

    btnOK = NewControl<TButton>(this, pnlButtons, "btnOK", "OK", 36, 8, 75, 25);
    btnOK->SetModalResult(mrOk);
    btnOK->SetDefault(true);
    btnCancel = NewControl<TButton>(this, pnlButtons, "btnCancel", "Cancel", 128, 8, 75, 25);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetCancel(true);

    IcHoldNumEdits(this);
    IcCommitNumEditsOnOk(this);
    DoCreate();
}

bool TdlgPlotScale::Execute(bool YOnly, const std::string& YCaption, const std::string& XCaption)
{
    gbYRange->SetCaption(YCaption);
    gbXRange->SetCaption(XCaption);
    eYMax->SetValue(FScale.YUpper);
    eYMin->SetValue(FScale.YLower);
    eXMax->SetValue(FScale.XUpper);
    eXMin->SetValue(FScale.XLower);
    pnlXRange->SetVisible(!YOnly);
    // YOnly gives 84 + 40 = 124; otherwise 84 + 40 + 84 = 208.
    SetClientHeight(RangeHeight + ButtonsHeight + (YOnly ? 0 : RangeHeight));
    // On cancel FScale keeps the values it was shown with.
    if (ShowModal() != mrOk)
        return false;
    // Values are stored as typed; a low above the high is not swapped, and Manual in FScale is not
    // touched.
    FScale.YUpper = static_cast<float>(eYMax->Value());
    FScale.YLower = static_cast<float>(eYMin->Value());
    FScale.XUpper = static_cast<float>(eXMax->Value());
    FScale.XLower = static_cast<float>(eXMin->Value());
    return true;
}
