/*
 * Keeps the colour dialog's custom colours in one list for the whole process, made at the first
 * EditColor and dropped by FreeChCustomEditColors. TChButton stores the linked object and the
 * property info looked up on its class, then after the platform paints the face it wraps the
 * canvas in a chart canvas and calls DrawSymbol. TButtonColor reads and writes that property's
 * ordinal value as a colour, draws it as a swatch, and on a click runs EditColorDialog. TComboFlat
 * paints over its own border unless the mouse flag set by MouseEnter/MouseLeave or the focus says
 * otherwise, and every change of these repaints it.
 */
#include "chart/tools/ChEditCtrls.h"

#include "platform/controls/Dialogs.h"
#include "platform/core/Classes.h"

#include <memory>

namespace {

// Shared by every EditColor call; an empty pointer until the first one.
std::unique_ptr<TStringList> GCustomEditColors;

} // namespace

TStringList* ChCustomEditColors() { return GCustomEditColors.get(); }

void FreeChCustomEditColors() { GCustomEditColors.reset(); }

// ------------------------------------------------------------------ button with a symbol

TChButton::TChButton(TComponent* AOwner) : TButton(AOwner)
{
    // Only the size changes: 75 by 25, at the current position.
    SetBounds(Left(), Top(), 75, 25);
}

void TChButton::LinkProperty(TObject* Instance, const std::string& PropName)
{
    FInstance = Instance;
    // FInfo keeps the previous property here; GetChColor and SetChColor need FInstance as well, so
    // nothing is read or written.
    if (Instance == nullptr)
        return;
    FInfo = PropName.empty() ? nullptr : Instance->ClassType()->FindProperty(PropName);
    Invalidate();
}

void TChButton::PaintOver(TCanvas* Canvas)
{
    TButton::PaintOver(Canvas);
    if (FInstance == nullptr)
        return;
    // A chart canvas over the platform canvas for this one paint, so DrawSymbol can use the chart
    // drawing calls.
    TChCanvas3D ChCanvas;
    ChCanvas.SetCanvas(Canvas);
    DrawSymbol(&ChCanvas);
}

void TChButton::TextChanged()
{
    TButton::TextChanged();
    Invalidate();
}

void TChButton::EnabledChanged()
{
    TButton::EnabledChanged();
    // The swatch's outline depends on Enabled, so the face is drawn again.
    Repaint();
}

// ------------------------------------------------------------------ colour button

TColor TButtonColor::GetChColor()
{
    // The event, when set, wins over the linked property.
    if (GetColorProc)
        return GetColorProc();
    if (FInfo != nullptr && FInstance != nullptr)
        return ColorToRGB(static_cast<TColor>(FInfo->GetOrd(FInstance)));
    return clNone;
}

void TButtonColor::SetChColor(TColor Value)
{
    if (FInfo != nullptr && FInstance != nullptr)
        FInfo->SetOrd(FInstance, Value);
}

void TButtonColor::DrawSymbol(TChCanvas* Canvas)
{
    const TColor Color = GetChColor();
    Canvas->Brush->SetColor(Color);
    // With clNone only the brush colour is set and no swatch is drawn.
    if (Color == clNone)
        return;
    Canvas->Brush->SetStyle(bsSolid);
    // A disabled button's swatch has no outline.
    if (!Enabled())
        Canvas->Pen->SetStyle(psClear);
    const int W = Width(), H = Height();
    // For the default 75 by 25 button, H / 4 is 6, so the swatch spans x 56 to 69 and y 7 to 19.
    Canvas->Rectangle(W - 19, H - 3 * (H / 4), W - 6, H - H / 4);
}

void TButtonColor::Click()
{
    // With nothing linked it is a plain click.
    if (FInstance == nullptr) {
        TChButton::Click();
        return;
    }
    TColor C = GetChColor();
    // Cancelled, or the same colour chosen: no change and no OnClick.
    if (!EditColorDialog(this, C))
        return;
    SetChColor(C);
    Repaint();
    TChButton::Click();
}

// ------------------------------------------------------------------ flat combo box

TComboFlat::TComboFlat(TComponent* AOwner) : TComboBox(AOwner)
{
    SetStyle(csDropDownList);
    SetBounds(Left(), Top(), Width(), 21);
}

void TComboFlat::AddItem(const std::string& Text, TObject* Obj) { Items()->AddObject(Text, Obj); }

void TComboFlat::PaintOver(TCanvas* Canvas)
{
    TComboBox::PaintOver(Canvas);
    // Hovered or focused, the platform's own look stays.
    if (FMouseInControl || Focused())
        return;
    // Button-face lines over the outer two pixel rings hide the 3-D border.
    Canvas->Pen()->SetColor(clBtnFace);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Brush()->SetStyle(bsClear);
    TRect R = ClientRect();
    Canvas->Rectangle(R);
    InflateRect(R, -1, -1);
    Canvas->Rectangle(R);
    // The drop-down button's width in the platform's style.
    R.Left = R.Right - DropDownButtonWidth() - 2;
    ++R.Top;
    --R.Bottom;
    // Window colour over the edge of the drop-down button, then a line two pixels in from its
    // right.
    Canvas->Pen()->SetColor(clWindow);
    Canvas->Rectangle(R);
    Canvas->MoveTo(R.Right - 2, R.Top);
    Canvas->LineTo(R.Right - 2, R.Bottom);
}

void TComboFlat::MouseEnter()
{
    TComboBox::MouseEnter();
    FMouseInControl = true;
    Repaint();
}

void TComboFlat::MouseLeave()
{
    TComboBox::MouseLeave();
    FMouseInControl = false;
    Repaint();
}

void TComboFlat::DoEnter()
{
    TComboBox::DoEnter();
    // Gaining or losing focus clears the hover flag; PaintOver checks Focused separately.
    FMouseInControl = false;
    Repaint();
}

void TComboFlat::DoExit()
{
    TComboBox::DoExit();
    FMouseInControl = false;
    Repaint();
}

// ------------------------------------------------------------------ colour dialog

TColor EditColor(TComponent* Owner, TColor Color)
{
    // Freed when the function returns.
    auto Dialog = std::make_unique<TColorDialog>(Owner);
    Dialog->SetColor(Color);
    // The first call has no custom colours to pass on, so it only makes the list that later calls
    // fill and reuse.
    if (GCustomEditColors != nullptr)
        Dialog->SetCustomColors(GCustomEditColors.get());
    else
        GCustomEditColors = std::make_unique<TStringList>();
    // A cancel returns Color and leaves the stored custom colours as they were.
    if (!Dialog->Execute())
        return Color;
    // The custom colours are saved even when the chosen colour is the old one.
    GCustomEditColors->Assign(Dialog->CustomColors());
    return Dialog->Color();
}

bool EditColorDialog(TComponent* Owner, TColor& Color)
{
    const TColor C = EditColor(Owner, Color);
    // OK with the starting colour still counts as no change.
    if (C == Color)
        return false;
    Color = C;
    return true;
}
