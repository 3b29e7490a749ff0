/*
 * Free helpers the gas dialogs share: they create labels, spins, combos, group boxes and buttons
 * on a parent, apply the gas-value limits, and move values between the analyzer's figures and the
 * spins, with NoValue shown as a blank spin that refuses OK and raises the not-reported note.
 */
#include "analyzer/dialogs/Gasdialogcontrols.h"

#include "analyzer/Gasfunctions.h"
#include "analyzer/NotReported.h"
#include "analyzer/Units.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/core/SysUtils.h"

TLabel* GasLabel(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top)
{
    return NewControl<TLabel>(Owner, Parent, "", Caption, Left, Top);
}

TIcNumSpin* GasSpin(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Format,
                    int Left, int Top, int Width)
{
    auto* Spin = NewControl<TIcNumSpin>(Owner, Parent, Name, "", Left, Top, Width);
    Spin->SetFormatStr(Format);
    // The step is 1 whatever decimals Format shows.
    Spin->SetIncrement(1);
    return Spin;
}

void LimitSpin(TIcNumSpin* Spin, double Min, double Max)
{
    Spin->SetMinValue(Min);
    Spin->SetMaxValue(Max);
    // Sets both bounds and turns on both limit options, so neither bound is left unenforced.
    Spin->SetOptions({eoLimitMin, eoLimitMax});
}

void LimitSpin(TIcNumSpin* Spin, const TGasLimits& Limits)
{
    LimitSpin(Spin, Limits.Min, Limits.Max);
}

std::string LimitsText(const TGasLimits& Limits)
{
    return "from " + FloatToStr(Limits.Min) + " to " + FloatToStr(Limits.Max);
}

TComboBox* GasCombo(TComponent* Owner, TWinControl* Parent, const std::string& Name,
                    std::initializer_list<const char*> Items, int Left, int Top, int Width)
{
    auto* Combo = NewControl<TComboBox>(Owner, Parent, Name);
    // A drop-down list takes only the listed entries, never typed text.
    Combo->SetStyle(csDropDownList);
    for (const char* Item : Items)
        Combo->Items()->Add(Item);
    // Only position and width are set; the height stays the combo's own.
    Combo->SetBounds(Left, Top, Width, Combo->Height());
    return Combo;
}

TGroupBox* GasGroup(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top, int Width,
                    int Height)
{
    return NewControl<TGroupBox>(Owner, Parent, "", Caption, Left, Top, Width, Height);
}

TButton* GasButton(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                   int ModalResult, int Left, int Top)
{
    auto* Button = NewControl<TButton>(Owner, Parent, Name, Caption, Left, Top, 90, 25);
    Button->SetModalResult(ModalResult);
    return Button;
}

void ShowKelvinAsCelsius(TIcNumSpin* Spin, float Kelvin)
{
    // NoValue is matched exactly, so the marker is never converted and shown as a temperature.
    if (Kelvin == NoValue)
        Spin->ClearValue();
    else
        Spin->SetValue(KelvinToWholeCelsius(Kelvin));
}

void ShowGasValue(TIcNumSpin* Spin, float Value)
{
    if (Value == NoValue)
        Spin->ClearValue();
    else
        Spin->SetValue(Value);
}

TLabel* NotReportedLabel(TComponent* Owner, TWinControl* Parent, int Left, int Top)
{
    auto* Note = NewControl<TLabel>(Owner, Parent, "lblNotReported", NotReportedNote, Left, Top);
    Note->SetVisible(false);
    return Note;
}

void RefuseNotReported(TWinControl* Form)
{
    // Walks into every child container, since a spin placed in a group box is a child of that box
    // rather than of Form.
    for (int i = 0; i < Form->ControlCount(); ++i) {
        TControl* c = Form->Controls(i);
        if (auto* Spin = dynamic_cast<TIcNumSpin*>(c))
            Spin->SetNoValueRefusal(std::string(NotReportedNote) + "\nNothing is sent until then.");
        if (auto* Win = dynamic_cast<TWinControl*>(c))
            RefuseNotReported(Win);
    }
}

void ShowNotReported(TLabel* Note, std::initializer_list<const TIcNumSpin*> Spins)
{
    bool Blank = false;
    // Any one blank spin shows the note; an empty list hides it.
    for (const TIcNumSpin* Spin : Spins)
        Blank = Blank || !Spin->HasValue();
    Note->SetVisible(Blank);
}

float SpinKelvin(const TIcNumSpin* Spin)
{
    // The spin holds degrees C, so 25 comes out as 298.15 kelvin.
    return ConvertUnits(ucCelsius, ucKelvin, static_cast<float>(Spin->Value()));
}
