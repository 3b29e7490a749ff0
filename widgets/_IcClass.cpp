/*
 * Implements the library's base classes: a settings object that passes each change to its owner
 * through OnChange, two control bases whose Change reaches ParamChange only outside a
 * BeginUpdate/EndUpdate bracket, and a spin button built from two auto-repeating speed buttons. A
 * held speed button joins the flash list on MouseDown. Each WMFlash checks that the button and all
 * its parents are still visible and enabled, and clicks once the start delay has passed. The spin
 * button creates its two buttons as parented subcomponents, routes their clicks to OnUpClick or
 * OnDownClick, and splits its height between them whenever its bounds are set.
 */
#include "widgets/_IcClass.h"

#include "platform/core/SysUtils.h"

#include <algorithm>

// ----------------------------------------------------------- TIcPersistent

void TIcPersistent::Assign(TPersistent* Source)
{
    // Copying is dispatched to the source's AssignTo, so the source class decides which
    // destinations it supports. Any other source falls back to TPersistent::Assign.
    if (auto* S = dynamic_cast<TIcPersistent*>(Source)) {
        // Assigning an object to itself does nothing.
        if (S != this)
            S->AssignTo(this);
        return;
    }
    TPersistent::Assign(Source);
}

void TIcPersistent::AssignTo(TPersistent* Dest)
{
    // Reached only when no override accepted Dest, so every unsupported pair raises, and a null
    // destination gets its own message.
    throw EConvertError(Dest ? "Cannot assign these settings to an object of another class"
                             : "Cannot assign settings to nil");
}

void TIcPersistent::Change()
{
    if (OnChange)
        OnChange(this);
}

void TIcPersistent::ChangeObject(TObject* Sender)
{
    if (OnChange)
        OnChange(Sender);
}

// -------------------------------------------------------- TIcCustomControl

TIcCustomControl::TIcCustomControl(TComponent* AOwner) : TCustomControl(AOwner), FIcInfo(LoadIcInfo())
{
}

void TIcCustomControl::BeginUpdate()
{
    ++FUpdateCount;
}

void TIcCustomControl::EndUpdate()
{
    // An unmatched EndUpdate is ignored, so the count never goes below zero.
    if (FUpdateCount == 0)
        return;
    // Only the outermost EndUpdate repaints. After BeginUpdate twice, the first EndUpdate leaves
    // the count at 1 and the second repaints.
    if (--FUpdateCount == 0)
        Invalidate();
}

void TIcCustomControl::Change()
{
    // Inside an update the change is dropped, not queued. EndUpdate here only invalidates and does
    // not call ParamChange.
    if (FUpdateCount == 0)
        ParamChange(this);
}

// ------------------------------------------------------- TIcGraphicControl

TComponent* IcWindowedOwner(TComponent* AOwner)
{
    // Runs before the TGraphicControl base is built, so an unsuitable owner raises before any part
    // of the control exists.
    if (AOwner && !dynamic_cast<TWinControl*>(AOwner))
        throw EConvertError("The owner of a graphic control must be a windowed control");
    return AOwner;
}

TIcGraphicControl::TIcGraphicControl(TComponent* AOwner)
    : TGraphicControl(IcWindowedOwner(AOwner)), FIcInfo(LoadIcInfo())
{
    // The windowed owner also becomes the parent, so the control shows without a separate
    // SetParent call.
    if (auto* parent = dynamic_cast<TWinControl*>(AOwner))
        SetParent(parent);
}

void TIcGraphicControl::BeginUpdate()
{
    ++FUpdateCount;
}

void TIcGraphicControl::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    // Unlike the windowed base, the last EndUpdate replays Change, so ParamChange runs once for
    // the whole batch.
    if (--FUpdateCount == 0)
        Change();
}

void TIcGraphicControl::Invalidate()
{
    // Set before the inherited invalidate so the following Paint of a descendant sees it.
    FFullRedraw = true;
    TGraphicControl::Invalidate();
}

void TIcGraphicControl::Change()
{
    if (FUpdateCount == 0)
        ParamChange(this);
}

// -------------------------------------------------------- TIcTimerSpeedBtn

void LoadSpinGlyph(TBitmap* Bitmap, bool Up)
{
    const TColor olive = RGB(128, 128, 0);
    const TColor grey = RGB(128, 128, 128);
    Bitmap->SetSize(18, 6);
    TCanvas* c = Bitmap->Canvas();
    c->Brush()->SetColor(olive);
    c->FillRect(Rect(0, 0, 18, 6));
    // A triangle with a 7-pixel base and 4 rows, in the top four rows; the
    // disabled cell holds its grey outline.
    for (int row = 0; row < 4; ++row) {
        const int y = Up ? row : 3 - row;
        for (int x = 1 + 3 - row; x <= 1 + 3 + row; ++x) {
            c->SetPixels(x, y, clBlack);
            // Only the outline pixels go to the second cell, 9 pixels to the right, giving the
            // hollow disabled arrow.
            const bool edge = row == 3 || x == 1 + 3 - row || x == 1 + 3 + row;
            if (edge)
                c->SetPixels(9 + x, y, grey);
        }
    }
    Bitmap->SetTransparent(true);
    // The olive background is the colour Paint also treats as transparent.
    Bitmap->SetTransparentColor(olive);
}

TIcTimerSpeedBtn::TIcTimerSpeedBtn(TComponent* AOwner) : TGraphicControl(AOwner), FIcInfo(LoadIcInfo())
{
}

TIcTimerSpeedBtn::~TIcTimerSpeedBtn()
{
    DelControl(this);
}

void TIcTimerSpeedBtn::SetInterval(int Value)
{
    // Values below 50 keep the old interval; for example 20 leaves 100 in place.
    if (Value >= 50)
        FInterval = Value;
}

void TIcTimerSpeedBtn::SetGlyph(TBitmap* Value)
{
    FGlyph.Assign(Value);
    Invalidate();
}

void TIcTimerSpeedBtn::SetNumGlyphs(int Value)
{
    // Out-of-range counts are pulled in, so 0 becomes 1 and 7 becomes 4.
    FNumGlyphs = std::clamp(Value, 1, 4);
    Invalidate();
}

bool TIcTimerSpeedBtn::Repeating() const
{
    for (const auto& r : dynFlashList())
        if (r->Control == this)
            return true;
    return false;
}

void TIcTimerSpeedBtn::StopRepeat()
{
    if (FDown) {
        FDown = false;
        Invalidate();
    }
    // Removes the button from the flash list even when it was not held, so any repeat is ended.
    DelControl(const_cast<TIcTimerSpeedBtn*>(this));
}

// A button that is released, disabled or hidden while held stops repeating.
void TIcTimerSpeedBtn::SetEnabled(bool Value)
{
    if (!Value)
        StopRepeat();
    TGraphicControl::SetEnabled(Value);
    Invalidate();
}

void TIcTimerSpeedBtn::SetVisible(bool Value)
{
    if (!Value)
        StopRepeat();
    TGraphicControl::SetVisible(Value);
}

void TIcTimerSpeedBtn::Click()
{
    if (Enabled())
        TGraphicControl::Click();
}

void TIcTimerSpeedBtn::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!Enabled())
        return;
    FDown = true;
    Invalidate();
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // Tested again after the inherited MouseDown, because an OnMouseDown handler may have disabled
    // or hidden the button, which clears FDown.
    if (FTimerEnabled && FDown && Enabled()) {
        // The first repeat waits StartDelay. With 500 ms, flashes before press time + 500 do
        // nothing.
        FRepeatTime = IcTickCount() + FStartDelay;
        AddControl(this, FInterval);
    }
}

void TIcTimerSpeedBtn::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    StopRepeat();
}

void TIcTimerSpeedBtn::WMFlash(uint32_t FlashCount, int32_t Value)
{
    // A parent disabled or hidden meanwhile also ends the repeat.
    bool live = FDown;
    // Walks from the button up through every parent; any invisible or disabled level ends the
    // repeat.
    for (const TControl* c = this; c && live; c = c->Parent())
        live = c->Visible() && c->Enabled();
    if (!live) {
        StopRepeat();
        return;
    }
    // FRepeatTime is never moved forward, so after the start delay every later flash clicks.
    if (IcTickCount() >= FRepeatTime)
        Click();
}

void TIcTimerSpeedBtn::Paint()
{
    TCanvas* c = Canvas();
    if (!c)
        return;
    const TRect r = ClientRect();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
    // Raised frame, sunken while held.
    c->Pen()->SetColor(FDown ? clBtnShadow : clBtnHighlight);
    c->MoveTo(r.Left, r.Bottom - 1);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right - 1, r.Top);
    c->Pen()->SetColor(FDown ? clBtnHighlight : clBtnShadow);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(r.Left, r.Bottom - 1);
    if (FGlyph.Width() == 0)
        return;
    // The glyph strip is divided evenly: 18 pixels with 2 glyphs gives 9-pixel cells.
    const int cellW = FGlyph.Width() / FNumGlyphs;
    // A disabled button shows the second cell, but only when the strip has more than one.
    const int cell = (!Enabled() && FNumGlyphs > 1) ? 1 : 0;
    TBitmap one(cellW, FGlyph.Height());
    one.Canvas()->CopyRect(Rect(0, 0, cellW, FGlyph.Height()), FGlyph.Canvas(),
                           Bounds(cell * cellW, 0, cellW, FGlyph.Height()));
    one.SetTransparent(true);
    one.SetTransparentColor(RGB(128, 128, 0));
    const int shift = FDown ? 1 : 0;
    // A held button draws its glyph one pixel right and down, matching the sunken frame.
    c->Draw((r.Width() - cellW) / 2 + shift, (r.Height() - 4) / 2 + shift, &one);
}

// ----------------------------------------------------------- TIcSpinButton

TIcSpinButton::TIcSpinButton(TComponent* AOwner) : TWinControl(AOwner), FIcInfo(LoadIcInfo())
{
    // Both buttons exist before SetBounds, so myAdjustSize can lay them out.
    FUpButton = CreateButton();
    FDownButton = CreateButton();
    // A null glyph loads the built-in arrows, two cells each.
    SetUpGlyph(nullptr);
    SetDownGlyph(nullptr);
    // 15 x 24 gives each button a height of 12.
    SetBounds(Left(), Top(), 15, 24);
}

TIcSpinButton::~TIcSpinButton() = default;

TIcTimerSpeedBtn* TIcSpinButton::CreateButton()
{
    auto* b = new TIcTimerSpeedBtn(this);
    b->SetSubComponent(true);
    // The lambdas capture this; the buttons are owned by this control.
    b->OnClick = [this](TObject* Sender) { BtnClick(Sender); };
    b->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        BtnMouseDown(Sender, Button, Shift, X, Y);
    };
    b->SetParent(this);
    b->SetVisible(true);
    b->SetEnabled(true);
    return b;
}

void TIcSpinButton::SetUpGlyph(TBitmap* Value)
{
    if (Value) {
        FUpButton->SetGlyph(Value);
    } else {
        TBitmap b;
        LoadSpinGlyph(&b, true);
        FUpButton->SetGlyph(&b);
        FUpButton->SetNumGlyphs(2);
    }
}

void TIcSpinButton::SetDownGlyph(TBitmap* Value)
{
    if (Value) {
        FDownButton->SetGlyph(Value);
    } else {
        TBitmap b;
        LoadSpinGlyph(&b, false);
        FDownButton->SetGlyph(&b);
        FDownButton->SetNumGlyphs(2);
    }
}

void TIcSpinButton::SetInterval(int Value)
{
    FUpButton->SetInterval(Value);
    FDownButton->SetInterval(Value);
}

void TIcSpinButton::SetStartDelay(uint32_t Value)
{
    FUpButton->SetStartDelay(Value);
    FDownButton->SetStartDelay(Value);
}

void TIcSpinButton::SetFocusControl(TWinControl* Value)
{
    ReplaceReference(FFocusControl, Value);
}

void TIcSpinButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    // Clears the focus-control pointer when that control is freed, so it is never used after
    // deletion.
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void TIcSpinButton::SetEnabled(bool Value)
{
    TWinControl::SetEnabled(Value);
    FUpButton->SetEnabled(Value);
    FDownButton->SetEnabled(Value);
}

void TIcSpinButton::myAdjustSize(int& W, int& H)
{
    // Returns without changes while either button is not yet created.
    if (!FUpButton || !FDownButton)
        return;
    // Width is at least 15. Height is split with the extra pixel going down: H 25 gives 12 above
    // and 13 below.
    if (W < 15)
        W = 15;
    const int upper = H / 2;
    FUpButton->SetBounds(0, 0, W, upper);
    FDownButton->SetBounds(0, upper, W, H - upper);
}

void TIcSpinButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    myAdjustSize(AWidth, AHeight);
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TIcSpinButton::Resize()
{
    int w = Width();
    int h = Height();
    myAdjustSize(w, h);
    // Bounds are set again only if the adjustment changed them, so Resize does not recurse without
    // end.
    if (w != Width() || h != Height())
        SetBounds(Left(), Top(), w, h);
    TWinControl::Resize();
}

void TIcSpinButton::BtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != mbLeft)
        return;
    // Focus goes to the focus control when it can take it, otherwise to the spin button itself if
    // it is a tab stop.
    if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
    else if (TabStop() && !Focused() && CanFocus())
        SetFocus();
}

void TIcSpinButton::BtnClick(TObject* Sender)
{
    // Any sender other than the up button counts as the down button.
    if (Sender == FUpButton) {
        if (OnUpClick)
            OnUpClick(this);
    } else if (OnDownClick) {
        OnDownClick(this);
    }
}

void TIcSpinButton::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // An arrow key clicks the matching button once; it does not start a repeat.
    if (Key == VK_UP)
        FUpButton->Click();
    else if (Key == VK_DOWN)
        FDownButton->Click();
    else
        TWinControl::KeyDown(Key, Shift);
}
