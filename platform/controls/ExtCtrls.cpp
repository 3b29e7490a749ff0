/*
 * Paints and lays out the extended controls: bevelled panels that can size themselves to their
 * children, bevel shapes, a paint box that leaves all drawing to its handler, a radio group, a
 * notebook of pages and a splitter. Frame3D draws the nested one-pixel frames that both
 * TCustomPanel and TBevel use, moving the rectangle inward as it goes. The radio group and the
 * notebook keep their child controls in step with an item list whose change callback calls back
 * into them, so editing Items or Pages creates, deletes or renames buttons and pages.
 * TValueRollback flags (FFitting, FUpdating) stop reentry while a method changes the children or
 * bounds it reacts to.
 */
#include "platform/controls/ExtCtrls.h"

#include "platform/private/ControlsQt.h"
#include "platform/core/ScopeGuard.h"

#include <QFontMetrics>

#include <algorithm>

// Draws Width nested rings, each one pixel wide, and shrinks R by one pixel on every side per
// ring, so R comes back as the area inside the frame; it stops early once R has no area. Example:
// R (0,0,10,10) with Width 2 comes back as (2,2,8,8). The top and left strips stop one pixel short
// of the far corner, so the right and bottom strips, in BottomColor, own the top-right and
// bottom-left corners.
void Frame3D(TCanvas* Canvas, TRect& R, TColor TopColor, TColor BottomColor, int Width)
{
    TBrush* brush = Canvas->Brush();
    // The brush's colour and style are put back at the end, so the caller's fill settings survive
    // the call.
    const TColor oldColor = brush->Color();
    const TBrushStyle oldStyle = brush->Style();
    brush->SetStyle(bsSolid);
    for (int i = 0; i < Width && R.Width() > 0 && R.Height() > 0; ++i) {
        const TRect r = R;
        brush->SetColor(TopColor);
        Canvas->FillRect(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1));
        Canvas->FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1));
        brush->SetColor(BottomColor);
        Canvas->FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
        Canvas->FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
        InflateRect(R, -1, -1);
    }
    brush->SetColor(oldColor);
    brush->SetStyle(oldStyle);
}

namespace {

// Lowered puts the shadow on the top-left edges and the highlight on the bottom-right; any other
// cut, raised included, is the reverse.
void bevelColors(TBevelCut Bevel, TColor& Top, TColor& Bottom)
{
    Top = Bevel == bvLowered ? clBtnShadow : clBtnHighlight;
    Bottom = Bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}

}  // namespace

// ------------------------------------------------------------------ TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelInner(TBevelCut Value)
{
    if (FBevelInner == Value)
        return;
    FBevelInner = Value;
    // Realign is needed because AdjustClientRect reserves room for each bevel, so the area given
    // to aligned children changes.
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value)
{
    if (FBevelOuter == Value)
        return;
    FBevelOuter = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value)
{
    // Widths below 1 are ignored, so a bevel is never zero wide.
    if (FBevelWidth == Value || Value < 1)
        return;
    FBevelWidth = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value)
{
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    Invalidate();
}

// Takes the base client rectangle and moves each side in by BevelWidth for each bevel that is not
// bvNone: with BevelWidth 2 and both bevels on, every side loses 4 pixels.
void TCustomPanel::AdjustClientRect(TRect& Rect) const
{
    TCustomControl::AdjustClientRect(Rect);
    int bevel = 0;
    if (FBevelOuter != bvNone)
        bevel += FBevelWidth;
    if (FBevelInner != bvNone)
        bevel += FBevelWidth;
    InflateRect(Rect, -bevel, -bevel);
}

void TCustomPanel::SetAutoSize(bool Value)
{
    if (FAutoSize == Value)
        return;
    FAutoSize = Value;
    FitToControls();
}

void TCustomPanel::AlignControls(TControl* AControl, TRect& Rect)
{
    TCustomControl::AlignControls(AControl, Rect);
    FitToControls();
}

void TCustomPanel::ControlBoundsChanged(TControl* AControl)
{
    // Aligned children are left to AlignControls, which fits after aligning, and FitToControls
    // does not count them.
    if (AControl->Align() == alNone)
        FitToControls();
}

void TCustomPanel::Loaded()
{
    TCustomControl::Loaded();
    // FitToControls does nothing while csLoading is set, so the size is fitted here once the
    // loaded children are all in place.
    FitToControls();
}

// Resizes the panel so its right and bottom edges sit just past the farthest visible, unaligned
// child; with AutoSize off, during loading or destruction, or with no such child, nothing changes.
// Returning when the size already fits also ends any chain of calls that SetBounds may start.
void TCustomPanel::FitToControls()
{
    if (!FAutoSize || FFitting || ComponentState().Contains(csLoading) || Destroying())
        return;
    int right = -1, bottom = -1;
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* c = Controls(i);
        if (c->Visible() && c->Align() == alNone) {
            right = std::max(right, c->Left() + c->Width());
            bottom = std::max(bottom, c->Top() + c->Height());
        }
    }
    if (right < 0)
        return;
    // The border and bevels stay around the children.
    TRect inner = ClientRect();
    AdjustClientRect(inner);
    // Non-client width plus the children's extent plus the room the border and bevels take on the
    // right. Example: Width 100, ClientWidth 96, inner.Right 92 and a child reaching 50 give 4 +
    // 50 + 4 = 58.
    const int w = Width() - ClientWidth() + right + (ClientWidth() - inner.Right);
    const int h = Height() - ClientHeight() + bottom + (ClientHeight() - inner.Bottom);
    if (w == Width() && h == Height())
        return;
    // FFitting stays true only during SetBounds, so the realign and bounds callbacks it causes
    // return at once instead of fitting again.
    const TValueRollback<bool> Fitting(FFitting, true);
    SetBounds(Left(), Top(), w, h);
}

// Paints from the outside in, each Frame3D shrinking r: the outer bevel, then BorderWidth rings in
// the panel's own colour, then the inner bevel; what is left of r is filled and holds the caption.
void TCustomPanel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    TColor top, bottom;
    if (FBevelOuter != bvNone) {
        bevelColors(FBevelOuter, top, bottom);
        Frame3D(c, r, top, bottom, FBevelWidth);
    }
    Frame3D(c, r, Color(), Color(), BorderWidth());
    if (FBevelInner != bvNone) {
        bevelColors(FBevelInner, top, bottom);
        Frame3D(c, r, top, bottom, FBevelWidth);
    }
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    const std::string text = Caption();
    if (text.empty())
        return;
    // A clear brush keeps the text from painting a background over the fill just made.
    c->Brush()->SetStyle(bsClear);
    c->SetFont(Font());
    unsigned format = tfSingleLine | tfVerticalCenter;
    // taCenter and taRightJustify map to their flags and any other alignment draws left-aligned,
    // always on one line centred vertically.
    format |= FAlignment == taCenter ? tfCenter : FAlignment == taRightJustify ? tfRight : tfLeft;
    c->TextRect(r, text, format);
}

// ------------------------------------------------------------------ TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value)
{
    FShape = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value)
{
    FStyle = Value;
    Invalidate();
}

// Fills the whole control with Color first, and the shapes then draw one-pixel strips over it; c1
// is the top-left colour and c2 the bottom-right one, swapped for bsLowered.
void TBevel::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    const TColor c1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor c2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    const int w = Width(), h = Height();
    auto line = [c](TColor Color, int X1, int Y1, int X2, int Y2) {
        c->Brush()->SetColor(Color);
        c->FillRect(Rect(X1, Y1, X2, Y2));
    };
    TRect r = ClientRect();
    switch (FShape) {
    case bsBox:
        Frame3D(c, r, c1, c2, 1);
        break;
    // Two frames offset by one pixel: the outer one in c1 ends one pixel short at right and
    // bottom, the inner one in c2 starts one pixel in at left and top, so each edge shows a c1
    // line beside a c2 line.
    case bsFrame:
        r.Right -= 1;
        r.Bottom -= 1;
        Frame3D(c, r, c1, c1, 1);
        r = ClientRect();
        r.Left += 1;
        r.Top += 1;
        Frame3D(c, r, c2, c2, 1);
        break;
    // Each line shape draws two one-pixel strips along its edge, with c2 beside c1 towards the
    // bottom or right: on top and left lines c1 is outermost, on bottom and right lines c2 is.
    case bsTopLine:
        line(c1, 0, 0, w, 1);
        line(c2, 0, 1, w, 2);
        break;
    case bsBottomLine:
        line(c1, 0, h - 2, w, h - 1);
        line(c2, 0, h - 1, w, h);
        break;
    case bsLeftLine:
        line(c1, 0, 0, 1, h);
        line(c2, 1, 0, 2, h);
        break;
    case bsRightLine:
        line(c1, w - 2, 0, w - 1, h);
        line(c2, w - 1, 0, w, h);
        break;
    case bsSpacer:
        break;
    }
}

// ------------------------------------------------------------------ TPaintBox

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 105, 105);
}

// Nothing is drawn here; all painting is left to OnPaint.
void TPaintBox::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

// ------------------------------------------------------------------ TRadioGroup

TRadioGroup::TRadioGroup(TComponent* AOwner) : TGroupBox(AOwner)
{
    // Any change to Items, whatever its kind, rebuilds the buttons through ItemsChanged.
    FItems = std::make_unique<TItemStrings>([this](TItemStrings::TChange, int) { ItemsChanged(); });
}

TRadioGroup::~TRadioGroup()
{
    // The buttons go with the group box (they are its children).
    FButtons.clear();
}

// Brings the button list to Items' count, deleting from the end or adding buttons, then sets every
// caption and check mark from Items and FItemIndex. FUpdating is on throughout, so checking
// buttons does not reach ButtonClick. An FItemIndex beyond the new count drops to -1, and layout
// runs after the guard is released.
void TRadioGroup::ItemsChanged()
{
    {  // the buttons change without clicking the group
        const TValueRollback<bool> Updating(FUpdating, true);
        while (static_cast<int>(FButtons.size()) > FItems->Count()) {
            delete FButtons.back();
            FButtons.pop_back();
        }
        while (static_cast<int>(FButtons.size()) < FItems->Count()) {
            auto* b = new TRadioButton(this);
            b->SetSubComponent(true);   // made from Items, not stored
            const int index = static_cast<int>(FButtons.size());
            // The index is captured by value; buttons are only added or removed at the end, so a
            // button's position never changes.
            b->OnClick = [this, index](TObject*) { ButtonClick(index); };
            b->SetEnabled(Enabled());
            b->SetParent(this);
            FButtons.push_back(b);
        }
        for (int i = 0; i < FItems->Count(); ++i) {
            FButtons[static_cast<size_t>(i)]->SetCaption(FItems->Strings(i));
            FButtons[static_cast<size_t>(i)]->SetChecked(i == FItemIndex);
        }
        if (FItemIndex >= FItems->Count())
            FItemIndex = -1;
    }
    ArrangeButtons();
}

// Lays the buttons out column by column below the caption text: perCol is the count divided by
// columns, rounded up, and button i goes to column i / perCol, row i % perCol. Example: 5 items in
// 2 columns on a 210 by 100 group with 15-pixel text give perCol 3 and buttons 100 wide and 26
// high, the first at y 17 (15 + 1 + half of the leftover 2), with columns at x 8 and 108.
void TRadioGroup::ArrangeButtons()
{
    const int count = static_cast<int>(FButtons.size());
    if (count == 0)
        return;
    const int columns = std::max(FColumns, 1);
    const int perCol = (count + columns - 1) / columns;
    const int textHeight = QFontMetrics(Handle()->font()).height();
    const int buttonWidth = (Width() - 10) / columns;
    const int space = Height() - textHeight - 5;
    const int buttonHeight = std::max(space / perCol, 0);
    const int topMargin = textHeight + 1 + (space % perCol) / 2;
    for (int i = 0; i < count; ++i)
        FButtons[static_cast<size_t>(i)]->SetBounds((i / perCol) * buttonWidth + 8,
                                                    (i % perCol) * buttonHeight + topMargin, buttonWidth, buttonHeight);
}

// Called by a button's OnClick with its position; it records the choice and raises the group's
// Click unless the group is setting check marks itself.
void TRadioGroup::ButtonClick(int Index)
{
    if (FUpdating)
        return;
    FItemIndex = Index;
    Click();
}

// For a new selection FItemIndex is not set here but by ButtonClick.
void TRadioGroup::SetItemIndex(int Value)
{
    // Out-of-range values are pulled into -1 .. Count-1: 7 with three items selects item 2, and
    // with no items any value becomes -1.
    Value = std::clamp(Value, -1, FItems->Count() - 1);
    if (Value == FItemIndex)
        return;
    if (Value < 0) {
        if (FItemIndex >= 0) {
            // The guard keeps the unchecking from reaching ButtonClick, and FItemIndex is cleared
            // here directly.
            const TValueRollback<bool> Updating(FUpdating, true);
            FButtons[static_cast<size_t>(FItemIndex)]->SetChecked(false);
        }
        FItemIndex = -1;
        return;
    }
    // Checking the button unchecks the others and clicks the group.
    FButtons[static_cast<size_t>(Value)]->SetChecked(true);
}

void TRadioGroup::SetColumns(int Value)
{
    // Between 1 and 16 columns: 0 gives 1 and 20 gives 16.
    Value = std::clamp(Value, 1, 16);
    if (Value == FColumns)
        return;
    FColumns = Value;
    ArrangeButtons();
}

void TRadioGroup::BoundsChanged(bool SizeChanged)
{
    TGroupBox::BoundsChanged(SizeChanged);
    // Only a size change moves buttons, since the layout depends on Width and Height, not on
    // position.
    if (SizeChanged)
        ArrangeButtons();
}

void TRadioGroup::FontChanged()
{
    TGroupBox::FontChanged();
    // Buttons take the group's font and are laid out again, because the text height taken from the
    // font decides where they start.
    for (TRadioButton* b : FButtons)
        b->SetFont(Font());
    ArrangeButtons();
}

void TRadioGroup::EnabledChanged()
{
    TGroupBox::EnabledChanged();
    for (TRadioButton* b : FButtons)
        b->SetEnabled(Enabled());
}

// ------------------------------------------------------------------ TNotebook

TPage::TPage(TComponent* AOwner) : TCustomControl(AOwner)
{
    // A page fills the notebook's client area; only the one at PageIndex is visible.
    SetAlign(alClient);
}

TNotebook::TNotebook(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Every change to Pages becomes page controls through PagesChanged, so the Add below already
    // creates the first page.
    FPages = std::make_unique<TItemStrings>([this](TItemStrings::TChange K, int I) { PagesChanged(K, I); });
    SetBounds(0, 0, 150, 150);
    // A notebook starts with one page, "Default".
    FPages->Add("Default");
}

TNotebook::~TNotebook()
{
    FPageList.clear();
}

// Mirrors one change in Pages onto FPageList: an insert makes a hidden page at the same index and
// stores it as that string's object, a delete frees the page at that index, a put renames it, and
// any other kind rebuilds every page. FPageIndex is then kept in range and only the page at it
// shown, without raising OnPageChanged.
void TNotebook::PagesChanged(TItemStrings::TChange Kind, int Index)
{
    switch (Kind) {
    case TItemStrings::icInsert: {
        auto* page = new TPage(this);
        page->SetSubComponent(true);   // made from Pages, not stored
        page->SetVisible(false);
        page->SetParent(this);
        FPageList.insert(FPageList.begin() + Index, page);
        FPages->SetObjects(Index, page);
        page->SetCaption(FPages->Strings(Index));
        break;
    }
    case TItemStrings::icDelete:
        delete FPageList[static_cast<size_t>(Index)];
        FPageList.erase(FPageList.begin() + Index);
        break;
    case TItemStrings::icPut:
        FPageList[static_cast<size_t>(Index)]->SetCaption(FPages->Strings(Index));
        break;
    default:
        // A batch of changes: the pages follow the list again.
        for (TPage* p : FPageList)
            delete p;
        FPageList.clear();
        for (int i = 0; i < FPages->Count(); ++i) {
            auto* page = new TPage(this);
            page->SetSubComponent(true);
            page->SetVisible(false);
            page->SetParent(this);
            page->SetCaption(FPages->Strings(i));
            FPageList.push_back(page);
            FPages->SetObjects(i, page);
        }
        break;
    }
    // Keeps PageIndex on a page: with 3 pages and index 2, deleting page 2 moves it to 1; an empty
    // list gives -1, and -1 becomes 0 once a page exists.
    if (FPageIndex >= static_cast<int>(FPageList.size()))
        FPageIndex = static_cast<int>(FPageList.size()) - 1;
    if (FPageIndex < 0 && !FPageList.empty())
        FPageIndex = 0;
    ShowPage();
}

void TNotebook::ShowPage()
{
    for (size_t i = 0; i < FPageList.size(); ++i)
        FPageList[i]->SetVisible(static_cast<int>(i) == FPageIndex);
}

void TNotebook::SetPageIndex(int Value)
{
    // Out-of-range indices are ignored, so PageIndex cannot be cleared to -1 here; OnPageChanged
    // fires only on a real change.
    if (Value < 0 || Value >= static_cast<int>(FPageList.size()) || Value == FPageIndex)
        return;
    FPageIndex = Value;
    ShowPage();
    if (OnPageChanged)
        OnPageChanged(this);
}

std::string TNotebook::ActivePage() const
{
    // An empty string when there is no page.
    return FPageIndex >= 0 ? FPages->Strings(FPageIndex) : std::string();
}

void TNotebook::SetActivePage(const std::string& Value)
{
    // A name not in Pages leaves the active page as it is.
    const int i = FPages->IndexOf(Value);
    if (i >= 0)
        SetPageIndex(i);
}

// ------------------------------------------------------------------ TSplitter

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
}

// Finds the sibling the splitter resizes: a visible control with the same alignment whose near
// edge meets the splitter's opposite edge. For alLeft, a sibling at Left 0 with Width 120 matches
// a splitter at Left 120. The first match in Controls order wins; no parent, alNone, alClient or
// no touching sibling gives nullptr.
TControl* TSplitter::FindControl() const
{
    TWinControl* p = Parent();
    if (!p || Align() == alNone || Align() == alClient)
        return nullptr;
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align())
            continue;
        const bool touches = (Align() == alLeft && c->Left() + c->Width() == Left()) ||
                             (Align() == alRight && c->Left() == Left() + Width()) ||
                             (Align() == alTop && c->Top() + c->Height() == Top()) ||
                             (Align() == alBottom && c->Top() == Top() + Height());
        if (touches)
            return c;
    }
    return nullptr;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) {
        FDragging = true;
        // FDownPos stays fixed for the whole drag; every move is measured from it in the
        // splitter's client coordinates.
        FDownPos = {X, Y};
    }
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging)
        return;
    TControl* c = FindControl();
    if (!c)
        return;
    const int dx = X - FDownPos.X;
    const int dy = Y - FDownPos.Y;
    // Left and top splitters grow their control as the mouse moves right or down, and right and
    // bottom splitters shrink it that way; the new size never goes below FMinSize.
    switch (Align()) {
    case alLeft:
        c->SetWidth(std::max(FMinSize, c->Width() + dx));
        break;
    case alRight:
        c->SetWidth(std::max(FMinSize, c->Width() - dx));
        break;
    case alTop:
        c->SetHeight(std::max(FMinSize, c->Height() + dy));
        break;
    case alBottom:
        c->SetHeight(std::max(FMinSize, c->Height() - dy));
        break;
    default:
        break;
    }
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    // OnMoved fires only when a left-button drag began on this splitter.
    if (!FDragging)
        return;
    FDragging = false;
    if (OnMoved)
        OnMoved(this);
}

void TSplitter::Paint()
{
    // The bar is a plain fill in Color, with no bevel.
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
}
