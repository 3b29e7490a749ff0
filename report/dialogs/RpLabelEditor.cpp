/*
 * Holds the text-label editor dialog and the parts the expression editor reuses: the size edit,
 * the copying of shared settings between TRpTextSettings and a form's controls, and the reading
 * and applying of those settings. ShowEditor reads the label into a TRpTextSettings and lets the
 * form edit it modally. It converts the typed width and height to numbers and writes back only
 * when both are valid. As a result, a cancel or a bad number leaves the label as it was.
 */
#include "report/dialogs/RpLabelEditor.h"

#include "platform/controls/Controlbuilder.h"
#include "platform/controls/Dialogs.h"
#include "platform/core/SysUtils.h"

#include <memory>

TMaskEdit* RpSizeEdit(TForm* Form, TWinControl* Parent, const std::string& Name, int Left, int Top)
{
    auto* E = NewControl<TMaskEdit>(Form, Parent, Name, "", Left, Top, 57, 21);
    // Mask and maximum length keep the text to four characters, but the text may still fail
    // ReadSize's number check.
    E->SetEditMask("9999");
    E->SetMaxLength(4);
    return E;
}

TRpLabelEditorForm::TRpLabelEditorForm(TComponent* AOwner) : TForm(AOwner)
{
    SetName("RpLabelEditorForm");
    SetCaption("Text Settings");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(329);
    SetClientHeight(181);
    GroupBox1 = NewControl<TGroupBox>(this, this, "GroupBox1", "", 8, 8, 313, 129);
    GroupBox1->SetCaption("Properties");
    Label1 = NewControl<TLabel>(this, GroupBox1, "Label1", "", 8, 20, 60, 13);
    Label1->SetCaption("Text");
    Value = NewControl<TEdit>(this, GroupBox1, "Value", "", 80, 16, 225, 21);
    Label2 = NewControl<TLabel>(this, GroupBox1, "Label2", "", 8, 48, 60, 13);
    Label2->SetCaption("Width");
    Width = RpSizeEdit(this, GroupBox1, "Width", 80, 44);
    Label3 = NewControl<TLabel>(this, GroupBox1, "Label3", "", 8, 76, 60, 13);
    Label3->SetCaption("Height");
    Height = RpSizeEdit(this, GroupBox1, "Height", 80, 72);
    AutoSize = NewControl<TCheckBox>(this, GroupBox1, "AutoSize", "", 160, 46, 97, 17);
    AutoSize->SetCaption("Autosize");
    Stretch = NewControl<TCheckBox>(this, GroupBox1, "Stretch", "", 160, 74, 97, 17);
    Stretch->SetCaption("Stretch");
    Transparent = NewControl<TCheckBox>(this, GroupBox1, "Transparent", "", 160, 100, 97, 17);
    Transparent->SetCaption("Transparent");
    OKBtn = NewControl<TButton>(this, this, "OKBtn", "", 84, 148, 75, 25);
    OKBtn->SetCaption("OK");
    OKBtn->SetDefault(true);
    OKBtn->SetModalResult(1);
    Button4 = NewControl<TButton>(this, this, "Button4", "", 168, 148, 75, 25);
    Button4->SetCaption("Cancel");
    Button4->SetCancel(true);
    Button4->SetModalResult(2);
}

// Show and Take mirror each other field by field; Mask is left to the form that has a mask
// control.
void TRpTextSettingsControls::Show(const TRpTextSettings& Settings) const
{
    Value->SetText(Settings.Value);
    Width->SetText(Settings.Width);
    Height->SetText(Settings.Height);
    AutoSize->SetChecked(Settings.AutoSize);
    Stretch->SetChecked(Settings.Stretch);
    Transparent->SetChecked(Settings.Transparent);
}

void TRpTextSettingsControls::Take(TRpTextSettings& Settings) const
{
    Settings.Value = Value->Text();
    Settings.Width = Width->Text();
    Settings.Height = Height->Text();
    Settings.AutoSize = AutoSize->Checked();
    Settings.Stretch = Stretch->Checked();
    Settings.Transparent = Transparent->Checked();
}

// The controls are read only after OK, so on any other result Settings keeps what the caller
// passed in.
bool TRpLabelEditorForm::Execute(TRpTextSettings& Settings)
{
    const TRpTextSettingsControls Controls{Value, Width, Height, AutoSize, Stretch, Transparent};
    Controls.Show(Settings);
    if (ShowModal() != 1)
        return false;
    Controls.Take(Settings);
    return true;
}

TRpTextSettings TRpLabelEditor::Settings() const
{
    TRpTextSettings S;
    S.Value = GetValue();
    // The size goes out as text through FloatToStr and comes back through TryStrToFloat in
    // ReadSize, so the edits always hold the string form of the number.
    S.Width = FloatToStr(static_cast<double>(FLabel->Size()->Width()));
    S.Height = FloatToStr(static_cast<double>(FLabel->Size()->Height()));
    S.AutoSize = FLabel->AutoSize();
    S.Stretch = FLabel->AutoStretch();
    S.Transparent = FLabel->Transparent();
    return S;
}

bool TRpLabelEditor::ReadSize(const TRpTextSettings& Settings, double& W, double& H)
{
    // Width is checked before Height and the loop stops at the first failure. With both invalid,
    // only the width is reported, and W may already hold a value even though the call returns
    // false.
    for (auto [Text, Target] : {std::pair{&Settings.Width, &W}, std::pair{&Settings.Height, &H}})
        if (!TryStrToFloat(Trim(*Text), *Target)) {
            ShowMessage("'" + *Text + "' is not a valid floating point value");
            return false;
        }
    return true;
}

void TRpLabelEditor::Apply(const TRpTextSettings& Settings, double W, double H)
{
    // Goes through the virtual SetValue, so an expression editor stores the expression where a
    // label editor stores the caption.
    SetValue(Settings.Value);
    FLabel->Size()->SetWidth(W);
    FLabel->Size()->SetHeight(H);
    FLabel->SetAutoSize(Settings.AutoSize);
    FLabel->SetAutoStretch(Settings.Stretch);
    FLabel->SetTransparent(Settings.Transparent);
}

bool TRpLabelEditor::ShowEditor()
{
    TRpTextSettings S = Settings();
    // Made without an owner and held by unique_ptr, so the form is deleted on every return path.
    const auto Form = std::make_unique<TRpLabelEditorForm>(nullptr);
    double W = 0, H = 0;
    if (!Form->Execute(S) || !ReadSize(S, W, H))
        return false;
    Apply(S, W, H);
    return true;
}
