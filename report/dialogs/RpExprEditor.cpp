/*
 * Edits an expression printable through a dialog that pairs the label editor's shared controls
 * with a format mask and a button that opens the expression builder. ShowEditor reads the
 * printable's settings and mask, finds the form that holds the printable, and runs the dialog. It
 * then reads the typed size and writes everything back through the label editor's Apply before
 * setting the mask. Between Execute and a click on the builder button, the dialog keeps that
 * parent form so that the builder can offer its data sets.
 */
#include "report/dialogs/RpExprEditor.h"

#include "platform/controls/Controlbuilder.h"
#include "platform/core/SysUtils.h"
#include "report/dialogs/RpExpBld.h"

#include <memory>

TRpExprEditorForm::TRpExprEditorForm(TComponent* AOwner) : TForm(AOwner)
{
    SetName("RpExprEditorForm");
    SetCaption("Expression settings");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(367);
    SetClientHeight(210);
    GroupBox1 = NewControl<TGroupBox>(this, this, "GroupBox1", "", 8, 8, 351, 157);
    GroupBox1->SetCaption("Properties");
    Label1 = NewControl<TLabel>(this, GroupBox1, "Label1", "", 8, 20, 80, 13);
    Label1->SetCaption("Expression");
    Value = NewControl<TEdit>(this, GroupBox1, "Value", "", 96, 16, 221, 21);
    ShowExprBuilder = NewControl<TSpeedButton>(this, GroupBox1, "ShowExprBuilder", "", 320, 16, 23, 22);
    ShowExprBuilder->SetCaption("...");
    ShowExprBuilder->OnClick = [this](TObject* Sender) { ShowExprBuilderClick(Sender); };
    Label4 = NewControl<TLabel>(this, GroupBox1, "Label4", "", 8, 48, 80, 13);
    Label4->SetCaption("Format mask");
    Mask = NewControl<TComboBox>(this, GroupBox1, "Mask", "", 96, 44, 169, 21);
    Label2 = NewControl<TLabel>(this, GroupBox1, "Label2", "", 8, 76, 80, 13);
    Label2->SetCaption("Width");
    // Shared with the label editor: a four-character size edit whose text is later checked by
    // ReadSize.
    Width = RpSizeEdit(this, GroupBox1, "Width", 96, 72);
    Label3 = NewControl<TLabel>(this, GroupBox1, "Label3", "", 8, 104, 80, 13);
    Label3->SetCaption("Height");
    Height = RpSizeEdit(this, GroupBox1, "Height", 96, 100);
    AutoSize = NewControl<TCheckBox>(this, GroupBox1, "AutoSize", "", 176, 74, 97, 17);
    AutoSize->SetCaption("Autosize");
    Stretch = NewControl<TCheckBox>(this, GroupBox1, "Stretch", "", 176, 102, 97, 17);
    Stretch->SetCaption("Stretch");
    Transparent = NewControl<TCheckBox>(this, GroupBox1, "Transparent", "", 176, 128, 97, 17);
    Transparent->SetCaption("Transparent");
    OKBtn = NewControl<TButton>(this, this, "OKBtn", "", 104, 176, 75, 25);
    OKBtn->SetCaption("OK");
    OKBtn->SetDefault(true);
    // Execute treats only modal result 1 as acceptance; Cancel's 2, or closing the window, leaves
    // the settings untouched.
    OKBtn->SetModalResult(1);
    Button4 = NewControl<TButton>(this, this, "Button4", "", 188, 176, 75, 25);
    Button4->SetCaption("Cancel");
    Button4->SetCancel(true);
    Button4->SetModalResult(2);
}

bool TRpExprEditorForm::Execute(TRpTextSettings& Settings, TForm* ParentForm)
{
    // Stored before ShowModal because the builder button is clicked inside the modal loop and
    // reads FParentForm there.
    FParentForm = ParentForm;
    const TRpTextSettingsControls Controls{Value, Width, Height, AutoSize, Stretch, Transparent};
    Controls.Show(Settings);
    Mask->SetText(Settings.Mask);
    // Every result but 1 returns before Take, so the caller's Settings, mask included, keep their
    // values.
    if (ShowModal() != 1)
        return false;
    Controls.Take(Settings);
    Settings.Mask = Mask->Text();
    return true;
}

void TRpExprEditorForm::ShowExprBuilderClick(TObject*)
{
    std::string Expression = Value->Text();
    // No environment and no parent control are given, so the builder runs on its own and offers
    // only the parent form's data sets; cancelling leaves the edit's text as it was.
    if (GetExpression("", Expression, FParentForm, nullptr, nullptr))
        Value->SetText(Expression);
}

bool TRpExprEditor::ShowEditor()
{
    TRpTextSettings S = Settings();
    S.Mask = FExpr->Mask();
    TForm* ParentForm = nullptr;
    // Walks up the parent chain and stops at the first TForm; a printable with no form above it
    // leaves ParentForm nullptr.
    for (TWinControl* P = FExpr->Parent(); P && !ParentForm; P = P->Parent())
        ParentForm = dynamic_cast<TForm*>(P);
    const auto Form = std::make_unique<TRpExprEditorForm>(nullptr);
    double W = 0, H = 0;
    // ReadSize runs only after OK, and a width or height that is not a number returns before
    // Apply, so neither the settings nor the mask reach the printable.
    if (!Form->Execute(S, ParentForm) || !ReadSize(S, W, H))
        return false;
    Apply(S, W, H);
    // The mask is not part of Apply, so it is set here, after the shared settings.
    FExpr->SetMask(S.Mask);
    return true;
}
