/*
 * Ties each control to a Qt widget. The control keeps its bounds, visibility, colour, font, hint
 * and cursor and copies them onto the widget, while Qt events come back through the Widget*
 * methods and become clicks, mouse, key and focus handlers. TWinControl keeps two lists of its
 * children: all of them, in z-order and alignment order, and the windowed ones in tab order.
 * Inserting a child reparents its widget and lets it take the parent's colour, font, ShowHint and
 * Ctl3D. A resize realigns the children (top, bottom, left, right, then client), and anchored
 * controls follow after that. Painted controls draw into an off-screen image through
 * TControlPainter, and changes made on a worker thread are queued to the GUI thread through a
 * guarded widget pointer.
 */
#include "platform/controls/Controls.h"

#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/private/CanvasQt.h"
#include "platform/private/ControlsQt.h"
#include "platform/controls/Menus.h"
#include "platform/core/ScopeGuard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <cmath>

// ------------------------------------------------------------------ Qt helpers

TControl* ControlOf(const QWidget* Widget)
{
    // Only widgets that also derive from TWidgetLink lead back to a control; any other widget
    // gives nullptr, and so does a link whose control has gone, because the destructor clears
    // Control.
    const auto* link = dynamic_cast<const TWidgetLink*>(Widget);
    return link ? link->Control : nullptr;
}

// Each modifier and held button adds its own flag, and Meta and extra buttons add none; for
// example, Ctrl held while dragging with the left button gives {ssCtrl, ssLeft}.
TShiftState ShiftFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    TShiftState s;
    if (Modifiers & Qt::ShiftModifier)
        s << ssShift;
    if (Modifiers & Qt::AltModifier)
        s << ssAlt;
    if (Modifiers & Qt::ControlModifier)
        s << ssCtrl;
    if (Buttons & Qt::LeftButton)
        s << ssLeft;
    if (Buttons & Qt::RightButton)
        s << ssRight;
    if (Buttons & Qt::MiddleButton)
        s << ssMiddle;
    return s;
}

// Any button other than right or middle, extra buttons and NoButton included, is reported as
// mbLeft.
TMouseButton ButtonFromQt(Qt::MouseButton Button)
{
    switch (Button) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

namespace {

// One pair of the table that both key conversions search in order, taking the first match.
struct TKeyPair {
    int Qt;
    uint16_t VK;
};

// Lookups from the virtual-key side find the first pair, so VK_TAB maps back to Key_Tab rather
// than Key_Backtab, and VK_RETURN maps back to Key_Return rather than Key_Enter.
const TKeyPair KeyPairs[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},     {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE},   {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, VK_END},       {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},         {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Plus, VK_ADD},       {Qt::Key_Minus, VK_SUBTRACT},
};

}  // namespace

// Letters and digits pass through as their values, which QtKeyFromVirtualKey reads as 'A'..'Z' and
// '0'..'9'. F1..F12 are offsets from F1 on both sides, so Key_F5 gives VK_F1 + 4. Keys that are
// not in the table give 0.
uint16_t VirtualKeyFromQt(int Key)
{
    if ((Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9))
        return static_cast<uint16_t>(Key);
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F12)
        return static_cast<uint16_t>(VK_F1 + (Key - Qt::Key_F1));
    for (const TKeyPair& p : KeyPairs)
        if (p.Qt == Key)
            return p.VK;
    return 0;
}

// The reverse of VirtualKeyFromQt. Codes with no Qt counterpart give 0.
int QtKeyFromVirtualKey(uint16_t Key)
{
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))
        return Key;
    if (Key >= VK_F1 && Key <= VK_F12)
        return Qt::Key_F1 + (Key - VK_F1);
    for (const TKeyPair& p : KeyPairs)
        if (p.VK == Key)
            return p.Qt;
    return 0;
}

// Several cursors share one Qt shape, for example crVSplit and crSizeNS. The default branch
// recurses at most once, because a shape that Screen has stored is never positive and a
// non-positive value without a case of its own ends at the arrow.
Qt::CursorShape CursorShapeOf(TCursor Cursor)
{
    switch (Cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
    case crVSplit:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
    case crHSplit:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    default:
        // The program's own numbers show the stock shape entered for them.
        if (Cursor > 0 && Screen && Screen->Cursors(Cursor) < 0)
            return CursorShapeOf(Screen->Cursors(Cursor));
        // Cursors without a case here and program numbers with no stock shape stored fall back to
        // the arrow.
        return Qt::ArrowCursor;
    }
}

// ------------------------------------------------------------------ TControlPainter

TControlPainter::TControlPainter(TControl* AControl) : FControl(AControl), FCanvas(&FImage)
{
    // Drawing done on the canvas outside a paint event asks the widget to repaint only the touched
    // rectangle, so drawing done in event handlers shows at once.
    FCanvas.QtSurface()->OnPainted = [this](const QRect& R) {
        // Inside Paint the paint event copies the whole image anyway.
        if (!FInPaint && FControl->Handle())
            FControl->Handle()->update(R);
    };
}

// Negative sizes count as 0. A new size flushes pending canvas drawing and drops the image;
// EnsureImage rebuilds it at the next paint, and FStale makes that paint run PaintControl in full.
void TControlPainter::Resize(int AWidth, int AHeight)
{
    const QSize Size(std::max(AWidth, 0), std::max(AHeight, 0));
    if (Size == FSize)
        return;
    FSize = Size;
    if (!FImage.isNull()) {
        FCanvas.Flush();
        FImage = QImage();
    }
    FStale = true;
}

// An empty size keeps no image, so a 0-wide or 0-high control allocates nothing. A new image
// starts in the control's colour, or in white for clNone, so unpainted parts are never left
// undefined.
void TControlPainter::EnsureImage()
{
    if (FImage.size() == FSize || FSize.isEmpty())
        return;
    FCanvas.Flush();
    FImage = QImage(FSize, QImage::Format_RGB32);
    const TColor c = FControl->Color();
    FImage.fill(c == clNone ? QColor(Qt::white) : ToQColor(c));
    FStale = true;
}

// The widget's own size wins over FSize, because a user-sized window can reach this before the
// control has heard of its new size. PaintControl runs only when the image is stale; otherwise the
// kept image is copied as it is.
void TControlPainter::PaintEvent(QWidget* Widget, const QRect& Exposed)
{
    if (FSize != Widget->size())
        Resize(Widget->width(), Widget->height());
    EnsureImage();
    // FInPaint keeps a paint event that PaintControl itself triggers from nesting a second
    // PaintControl; such an event just copies the image.
    if (FStale && !FInPaint) {
        FStale = false;
        FInPaint = true;
        const TColor c = FControl->Color();
        FCanvas.Flush();
        // With clNone the image is not refilled, so what PaintControl does not draw keeps the
        // previous picture.
        if (c != clNone)
            FImage.fill(ToQColor(c));
        ++FPaintCount;
        InvokeGuarded([this] { FControl->PaintControl(); });
        FInPaint = false;
    }
    FCanvas.Flush();
    FLastExposed = Exposed;
    QPainter p(Widget);
    // Only the exposed rectangle is copied, from the same place in the image.
    p.drawImage(Exposed, FImage, Exposed);
}

// ------------------------------------------------------------------ TControl

TControl::TControl(TComponent* AOwner) : TControl(AOwner, NewWidget<TBridged<QWidget>>())
{
    // Clicks fire on a left release over the control (see WidgetMouseUp).
    SetClicksOnRelease(true);
}

// The link back-pointer lets ControlOf find this control from a Qt event. Mouse tracking makes
// move events arrive without a held button, for OnMouseMove. The widget starts hidden, and
// UpdateWidgetVisible shows it once the control has a parent. Any font change not made by
// TakeParentFont stops the control from following its parent's font.
TControl::TControl(TComponent* AOwner, QWidget* AHandle) : TComponent(AOwner), FHandle(AHandle)
{
    if (auto* link = dynamic_cast<TWidgetLink*>(FHandle))
        link->Control = this;
    FHandle->setMouseTracking(true);
    FHandle->hide();
    FFont.OnChange = [this](TObject*) {
        if (!FTakingParentFont)
            FParentFont = false;
        FontChanged();
    };
    FontChanged();
    FConstraints.OnChange = [this](TObject*) { ApplyConstraints(); };
}

// The control leaves its parent first; RemoveControl hides the widget and clears FParent. The link
// is cleared and FHandle nulled before the widget is deleted, so events raised while it is torn
// down reach no half-freed control.
TControl::~TControl()
{
    TDragRun::ControlFreed(this);
    if (FParent)
        FParent->RemoveControl(this);
    SetPopupMenu(nullptr);
    SetAction(nullptr);
    if (auto* link = dynamic_cast<TWidgetLink*>(FHandle))
        link->Control = nullptr;
    QWidget* w = FHandle;
    FHandle = nullptr;
    delete w;
}

// The widget's object name follows the component name.
void TControl::SetName(const std::string& Value)
{
    TComponent::SetName(Value);
    if (FHandle)
        FHandle->setObjectName(QString::fromStdString(Value));
}

// InsertControl sets FParent, reparents the widget and applies the inherited properties; a nullptr
// parent only detaches the control.
void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == FParent)
        return;
    if (AParent == this)
        throw EConvertError("A control cannot be its own parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

// Top-level windows are placed with move and resize, so Left and Top place the window frame, while
// child widgets take setGeometry. FApplyingGeometry makes WidgetResized and WidgetMoved ignore the
// echoes Qt sends back for this change.
void TControl::ApplyGeometry()
{
    if (!FHandle)
        return;
    if (!IsMainThread()) {
        // A worker thread (a report built in the background) moved the
        // control: the widget follows on the GUI thread, with the bounds of
        // this moment.
        QueueToMainThread([W = QPointer<QWidget>(FHandle), L = FLeft, T = FTop, Wd = std::max(FWidth, 0),
                           H = std::max(FHeight, 0)] {
            // The QPointer is null if the widget has been deleted, and ControlOf gives null if the
            // control has been freed, so a late task does nothing.
            TControl* c = W ? ControlOf(W) : nullptr;
            if (!c)
                return;
            TValueRollback<bool> Applying(c->FApplyingGeometry, true);
            if (W->isWindow()) {
                W->move(L, T);
                W->resize(Wd, H);
            } else {
                W->setGeometry(L, T, Wd, H);
            }
        });
        return;
    }
    FApplyingGeometry = true;
    if (FHandle->isWindow()) {
        FHandle->move(FLeft, FTop);
        FHandle->resize(std::max(FWidth, 0), std::max(FHeight, 0));
    } else {
        FHandle->setGeometry(FLeft, FTop, std::max(FWidth, 0), std::max(FHeight, 0));
    }
    FApplyingGeometry = false;
}

// Position is clamped to plus or minus MaxControlExtent, which is Qt's widget limit. Size passes
// the constraints first and is then clamped to 0..MaxControlExtent, so SetBounds(10, 10, -5, 20)
// gives width 0. When nothing changes, nothing is notified. After that the widget is moved, the
// anchor rules are recorded from the new place, BoundsChanged runs, and an aligned control makes
// its parent realign.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    static_assert(MaxControlExtent == QWIDGETSIZE_MAX);
    ALeft = std::clamp(ALeft, -MaxControlExtent, MaxControlExtent);
    ATop = std::clamp(ATop, -MaxControlExtent, MaxControlExtent);
    FConstraints.Constrain(AWidth, AHeight);
    AWidth = std::clamp(AWidth, 0, MaxControlExtent);
    AHeight = std::clamp(AHeight, 0, MaxControlExtent);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    const bool sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    ApplyGeometry();
    UpdateAnchorRules();
    BoundsChanged(sized);
    RequestAlign();
}

// The widget keeps the bounds too, so a window the user sizes stays within
// them.
void TControl::ApplyConstraints()
{
    // Setting the current bounds again clamps them into the new constraints. A maximum of 0 means
    // no limit for the widget.
    SetBounds(FLeft, FTop, FWidth, FHeight);
    if (!FHandle || !IsMainThread())
        return;
    FHandle->setMinimumSize(FConstraints.MinWidth(), FConstraints.MinHeight());
    FHandle->setMaximumSize(FConstraints.MaxWidth() > 0 ? FConstraints.MaxWidth() : QWIDGETSIZE_MAX,
                            FConstraints.MaxHeight() > 0 ? FConstraints.MaxHeight() : QWIDGETSIZE_MAX);
}

void TControl::SetAnchors(TAnchors Value)
{
    if (FAnchors == Value)
        return;
    FAnchors = Value;
    UpdateAnchorRules();
}

// Not while the control is moved by its anchors (its rules stay those the
// move started from) or read from a form (Loaded records them).
void TControl::UpdateAnchorRules()
{
    // FOriginalParentSize {0, 0} marks "not anchored" for AnchorTo. A parent with a zero client
    // width or height gives the same mark, which also keeps AnchorTo from dividing by zero.
    if (FAnchorMove || ComponentState().Contains(csLoading))
        return;
    if (FAnchors == TAnchors{akLeft, akTop} || !FParent) {
        FOriginalParentSize = TPoint{0, 0};
        return;
    }
    // Per axis: with both anchors the rule is the size; with only the far one it is the position;
    // with neither it is the centre. For a control with Left 100 and Width 50 these are 50, 100
    // and 125.
    auto Rule = [](bool Near, bool Far, int Pos, int Size) {
        if (Far)
            return Near ? Size : Pos;
        return Pos + Size / 2;
    };
    FAnchorRules.X = Rule(FAnchors.Contains(akLeft), FAnchors.Contains(akRight), FLeft, FWidth);
    FAnchorRules.Y = Rule(FAnchors.Contains(akTop), FAnchors.Contains(akBottom), FTop, FHeight);
    FOriginalParentSize = TPoint{FParent->ClientWidth(), FParent->ClientHeight()};
}

// The rules and the original parent size stay as recorded until the control is moved by other
// means, so repeated parent resizes are all computed from the same start and rounding does not add
// up.
void TControl::AnchorTo(const TPoint& ParentSize)
{
    if (FOriginalParentSize.X == 0 || FOriginalParentSize.Y == 0)
        return;
    // Position and size along one axis.
    auto Place = [](bool Near, bool Far, int Rule, int Original, int Now, int& Pos, int& Size) {
        // Both anchors keep the distance to the far edge by changing the size: Left 100, Width 50
        // in a parent 400 wide that grows to 500 gives Width 500 - (400 - 50) = 150. With only the
        // far anchor the position moves instead: Left = 500 - (400 - 100) = 200.
        if (Far) {
            if (Near)
                Size = Now - (Original - Rule);
            else
                Pos = Now - (Original - Rule);
        } else if (!Near) {
            // Neither anchor scales the centre: with rule 125 it is lround(125 * 500 / 400) = 156,
            // minus half the width 25, giving Left 131. With only the near anchor nothing changes.
            Pos = static_cast<int>(std::lround(static_cast<double>(Rule) * Now / Original)) - Size / 2;
        }
    };
    int L = FLeft, T = FTop, W = FWidth, H = FHeight;
    Place(FAnchors.Contains(akLeft), FAnchors.Contains(akRight), FAnchorRules.X, FOriginalParentSize.X, ParentSize.X,
          L, W);
    Place(FAnchors.Contains(akTop), FAnchors.Contains(akBottom), FAnchorRules.Y, FOriginalParentSize.Y, ParentSize.Y,
          T, H);
    // Set while SetBounds runs, so UpdateAnchorRules keeps the rules this move started from.
    const TValueRollback<bool> Moving(FAnchorMove, true);
    SetBounds(L, T, W, H);
}

// The font the block holds of a control with a font of its own is its
// differences from the defaults. A control that follows its parent keeps
// the parent's font untouched while it is read (report labels size
// themselves on every font change) unless the block holds a font
// (StoredFont).
void TControl::ReadState(TReader* Reader)
{
    if (!FParentFont)
        FFont.RestoreDefaults();
    TComponent::ReadState(Reader);
}

TFont* TControl::StoredFont()
{
    // The reset happens only when a stored font is actually read, so the parent's font already
    // copied in stays when the block holds none.
    if (FParentFont && ComponentState().Contains(csLoading))
        FFont.RestoreDefaults();
    return &FFont;
}

// While loading, the parent properties and anchor rules were skipped, so they are taken now that
// the control's place and parent are final.
void TControl::Loaded()
{
    TComponent::Loaded();
    TakeParentFont();
    TakeParentShowHint();
    UpdateAnchorRules();
}

// The painter's image follows the client size; off the GUI thread the size of this moment is
// captured and applied later. OnResize fires only for a size change, but the parent hears of every
// change.
void TControl::BoundsChanged(bool SizeChanged)
{
    if (FPainter && SizeChanged) {
        if (IsMainThread())
            FPainter->Resize(ClientWidth(), ClientHeight());
        else
            QueueToMainThread([W = QPointer<QWidget>(FHandle), Wd = ClientWidth(), H = ClientHeight()] {
                if (TControl* c = W ? ControlOf(W) : nullptr; c && c->FPainter)
                    c->FPainter->Resize(Wd, H);
            });
    }
    if (SizeChanged)
        Resize();
    if (FParent)
        FParent->ControlBoundsChanged(this);
}

void TControl::RequestAlign()
{
    // Only an aligned control makes its parent realign. AlignChildren's FAligning guard stops the
    // SetBounds calls made during a pass from starting another.
    if (FParent && FAlign != alNone)
        FParent->AlignChildren(this);
}

// Sizes Qt sets itself, such as a user sizing a window, are stored without going through
// SetBounds, so neither constraints nor anchor rules are applied here; the widget limits from
// ApplyConstraints bound them instead.
void TControl::WidgetResized(int AWidth, int AHeight)
{
    if (FApplyingGeometry || (AWidth == FWidth && AHeight == FHeight))
        return;
    FWidth = AWidth;
    FHeight = AHeight;
    BoundsChanged(true);
}

// Only the fields change, with no notification, so a moved window does not realign or resize
// anything.
void TControl::WidgetMoved(int ALeft, int ATop)
{
    if (FApplyingGeometry)
        return;
    FLeft = ALeft;
    FTop = ATop;
}

TRect TControl::ClientRect() const
{
    return Rect(0, 0, FWidth, FHeight);
}

// The frame is kept: a control 200 wide with a client area 180 wide, set to client width 300,
// becomes 320 wide.
void TControl::SetClientWidth(int Value)
{
    SetWidth(FWidth - ClientWidth() + Value);
}

void TControl::SetClientHeight(int Value)
{
    SetHeight(FHeight - ClientHeight() + Value);
}

TPoint TControl::ClientOrigin() const
{
    // The global position of the widget's top-left corner; the two conversions below add or
    // subtract it.
    const QPoint p = FHandle->mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y()};
}

TPoint TControl::ClientToScreen(const TPoint& P) const
{
    const TPoint o = ClientOrigin();
    return {P.X + o.X, P.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint& P) const
{
    const TPoint o = ClientOrigin();
    return {P.X - o.X, P.Y - o.Y};
}

void TControl::SetAlign(TAlign Value)
{
    if (FAlign == Value)
        return;
    FAlign = Value;
    if (FParent)
        FParent->AlignChildren(this);
}

// A control with no parent stays hidden even when Visible is true.
void TControl::UpdateWidgetVisible()
{
    if (FHandle)
        FHandle->setVisible(FVisible && FParent != nullptr);
}

// The parent realigns because hidden controls take no space in AlignControls.
void TControl::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    UpdateWidgetVisible();
    if (FParent)
        FParent->AlignChildren(this);
}

bool TControl::Showing() const
{
    // Follows Qt, so the result is false while any ancestor widget is hidden, whatever Visible
    // says.
    return FHandle && FHandle->isVisible();
}

void TControl::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    EnabledChanged();
}

void TControl::EnabledChanged()
{
    if (FHandle)
        FHandle->setEnabled(FEnabled);
    Invalidate();
}

TColor TControl::Color() const
{
    // A parent-following control reads its parent's colour on every call, so a chain of them
    // resolves to the first ancestor with a colour of its own.
    return FParentColor && FParent ? FParent->Color() : FColor;
}

void TControl::SetColor(TColor Value)
{
    // Setting the same colour still matters while the control follows its parent: it stops
    // following and repaints.
    if (FColor == Value && !FParentColor)
        return;
    FColor = Value;
    FParentColor = false;
    ColorChanged();
}

void TControl::SetParentColor(bool Value)
{
    if (FParentColor == Value)
        return;
    FParentColor = Value;
    ColorChanged();
}

void TControl::ColorChanged()
{
    const TColor color = Color();
    // clNone and clDefault keep the widget's style palette, as does a parent-following control
    // without a parent. Window, Base and Button are all set so that plain widgets, edit fields and
    // buttons all take the colour.
    if (FHandle && color != clNone && color != clDefault && !(FParentColor && !FParent)) {
        QPalette pal = FHandle->palette();
        const QColor c = ToQColor(color);
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Base, c);
        pal.setColor(QPalette::Button, c);
        FHandle->setPalette(pal);
    }
    Invalidate();
}

void TControl::SetParentFont(bool Value)
{
    if (FParentFont == Value)
        return;
    FParentFont = Value;
    TakeParentFont();
}

void TControl::TakeParentFont()
{
    // The SameAs check avoids an Assign, whose change event would repaint and, through
    // TWinControl::FontChanged, run down through every child.
    if (!FParentFont || !FParent || FFont.SameAs(*FParent->Font()))
        return;
    // FTakingParentFont keeps the font's change handler from clearing FParentFont for this copy.
    const TValueRollback<bool> Taking(FTakingParentFont, true);
    FFont.Assign(FParent->Font());
}

void TControl::FontChanged()
{
    if (!FHandle)
        return;
    FHandle->setFont(ToQFont(FFont));
    // The font's colour is the text of an enabled control; a disabled one
    // keeps the greyed text of the style, so it looks as dead as it is.
    QPalette pal = FHandle->palette();
    const QColor c = ToQColor(FFont.Color());
    // The Disabled group is left to the style.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, c);
        pal.setColor(group, QPalette::Text, c);
        pal.setColor(group, QPalette::ButtonText, c);
    }
    FHandle->setPalette(pal);
    Invalidate();
}

void TControl::SetTextBuf(const std::string& Value)
{
    // An unchanged text causes no repaint.
    if (FText == Value)
        return;
    FText = Value;
    TextChanged();
}

void TControl::TextChanged()
{
    Invalidate();
}

void TControl::ApplyToolTip()
{
    if (!FHandle)
        return;
    // Lines of a hint end with CR (CR LF counts as one end).
    QString tip = QString::fromStdString(FHint.substr(0, FHint.find('|')));
    tip.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    tip.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    FHandle->setToolTip(tip);
}

void TControl::SetHint(const std::string& Value)
{
    FHint = Value;
    ApplyToolTip();
}

void TControl::SetShowHint(bool Value)
{
    // The same value while the control follows its parent only stops the following, without
    // notifying; only a new value is applied and passed on.
    if (FShowHint == Value && !FParentShowHint)
        return;
    FParentShowHint = false;
    if (FShowHint == Value)
        return;
    FShowHint = Value;
    ShowHintChanged();
}

void TControl::SetParentShowHint(bool Value)
{
    if (FParentShowHint == Value)
        return;
    FParentShowHint = Value;
    TakeParentShowHint();
}

void TControl::TakeParentShowHint()
{
    // Children that follow are updated through ShowHintChanged, which for a TWinControl runs down
    // through all of them.
    if (!FParentShowHint || !FParent || FShowHint == FParent->ShowHint())
        return;
    FShowHint = FParent->ShowHint();
    ShowHintChanged();
}

void TControl::SetCursor(TCursor Value)
{
    FCursor = Value;
    if (!FHandle)
        return;
    // crDefault unsets the widget's cursor, so it shows its parent widget's cursor.
    if (Value == crDefault)
        FHandle->unsetCursor();
    else
        FHandle->setCursor(CursorShapeOf(Value));
}

// Dropping a reference keeps the free notification: it serves every link
// between the two components, and another one may still need it.
void TControl::SetPopupMenu(TPopupMenu* Value)
{
    if (FPopupMenu == Value)
        return;
    FPopupMenu = Value;
    if (FPopupMenu)
        FreeNotification(FPopupMenu);
}

void TControl::SetAction(TBasicAction* Value)
{
    LinkAction(this, FAction, Value, [this](TBasicAction* A) { ActionChange(A); });
}

void TControl::ActionChange(TBasicAction* Sender)
{
    // Only a TCustomAction carries these properties; any other action changes nothing. Each setter
    // repaints or realigns on its own.
    auto* a = dynamic_cast<TCustomAction*>(Sender);
    if (!a)
        return;
    SetCaption(a->Caption());
    SetEnabled(a->Enabled());
    SetVisible(a->Visible());
    SetHint(a->Hint());
}

void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // References to a freed menu or action are cleared, so a later popup or Click does not reach
    // them.
    if (Operation != opRemove)
        return;
    if (AComponent == FPopupMenu)
        FPopupMenu = nullptr;
    if (AComponent == FAction)
        FAction = nullptr;
}

void TControl::Invalidate()
{
    if (!IsMainThread()) {
        // The task looks the control up again when it runs, so it does nothing if the widget or
        // the control has gone by then.
        QueueToMainThread([W = QPointer<QWidget>(FHandle)] {
            if (TControl* c = W ? ControlOf(W) : nullptr)
                c->Invalidate();
        });
        return;
    }
    if (FPainter)
        FPainter->Invalidate();
    // A hidden widget takes no update: a report's printables, given a new
    // text for every record, are never shown.
    if (FHandle && FHandle->isVisible())
        FHandle->update();
}

void TControl::Update()
{
    // Paints at once rather than queueing, and skips hidden widgets as Invalidate does.
    if (FHandle && FHandle->isVisible())
        FHandle->repaint(FHandle->rect());
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

// The parent's FControls order is also the z-order and breaks ties among equal positions when
// aligning; the tab order is left as it is.
void TControl::BringToFront()
{
    if (FHandle)
        FHandle->raise();
    if (FParent) {
        auto& v = FParent->FControls;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        v.push_back(this);
    }
}

void TControl::SendToBack()
{
    if (FHandle)
        FHandle->lower();
    if (FParent) {
        auto& v = FParent->FControls;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        v.insert(v.begin(), this);
    }
}

void TControl::EnablePainting()
{
    // Only once; later calls keep the existing painter. Opaque painting lets Qt skip erasing the
    // background, since the image covers the whole client area.
    if (FPainter)
        return;
    FPainter = std::make_unique<TControlPainter>(this);
    FPainter->Resize(ClientWidth(), ClientHeight());
    FHandle->setAttribute(Qt::WA_OpaquePaintEvent);
}

TCanvas* TControl::PaintCanvas() const
{
    return FPainter ? FPainter->Canvas() : nullptr;
}

void TControl::Click()
{
    // An action takes the click in place of OnClick.
    if (FAction)
        FAction->Execute();
    else if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    return handled;
}

void TControl::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::WidgetMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, bool Double)
{
    // Presses during a drag are the drag's.
    if (TDragRun::Active())
        return;
    const TDragRun::TMouseMessage message(this, X, Y);
    // An automatic drag takes the whole left press: no MouseDown, and the release ends the drag
    // rather than clicking.
    if (Button == mbLeft && FDragMode == dmAutomatic && FDragKind == dkDrag) {
        BeginDrag(true);
        return;
    }
    // A double press runs DblClick and MouseDown but does not arm the click, so its release gives
    // no second Click.
    if (Double)
        DblClick();
    else if (Button == mbLeft)
        FMouseDownInside = true;
    MouseDown(Button, Shift, X, Y);
}

void TControl::WidgetMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // During a drag, a release of any button ends the drag with a drop.
    if (TDragRun::Active()) {
        if (Button == mbLeft)
            FMouseDownInside = false;
        TDragRun::Done(true);
        return;
    }
    // A Click needs a left press on this control and a left release inside its client rect; a
    // press dragged off a button and released outside still gets MouseUp but no Click.
    const bool clicked = FMouseDownInside && Button == mbLeft;
    if (Button == mbLeft)
        FMouseDownInside = false;
    if (clicked && FClicksOnRelease && ClientRect().Contains({X, Y}))
        Click();
    MouseUp(Button, Shift, X, Y);
}

void TControl::WidgetMouseMove(TShiftState Shift, int X, int Y)
{
    if (TDragRun::Active()) {
        // The drag tracks the mouse in screen coordinates.
        TDragRun::MoveTo(ClientToScreen({X, Y}));
        return;
    }
    const TDragRun::TMouseMessage message(this, X, Y);
    MouseMove(Shift, X, Y);
}

bool TControl::WidgetMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    return DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TControl::WidgetContextMenu(int ScreenX, int ScreenY)
{
    if (!FPopupMenu)
        return;
    // The menu records this control before showing, so its item handlers can tell which control it
    // was opened on.
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(ScreenX, ScreenY);
}

// ------------------------------------------------------------------ TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TWinControl(AOwner, NewWidget<TBridged<QWidget>>())
{
    SetClicksOnRelease(true);
}

TWinControl::TWinControl(TComponent* AOwner, QWidget* AHandle) : TControl(AOwner, AHandle)
{
}

TWinControl::~TWinControl()
{
    // The children go with their parent, as in the class library; each one
    // leaves its owner's list as it is freed.
    while (!FControls.empty()) {
        // Removing before deleting leaves the child with no parent, so its destructor does not
        // call back into this list.
        TControl* c = FControls.back();
        RemoveControl(c);
        delete c;
    }
}

// The widget goes into ClientHandle, which can be an inner area rather than Handle. Geometry and
// visibility are applied only now, because they depend on the parent. Inheritance comes before the
// anchor rules, which read the parent's client size, and alignment runs last.
void TWinControl::InsertControl(TControl* AControl)
{
    FControls.push_back(AControl);
    auto* win = dynamic_cast<TWinControl*>(AControl);
    if (win)
        FTabList.push_back(win);
    AControl->FParent = this;
    if (QWidget* w = AControl->Handle()) {
        w->setParent(ClientHandle());
        AControl->ApplyGeometry();
        AControl->UpdateWidgetVisible();
    }
    if (AControl->ParentColor())
        AControl->ColorChanged();
    AControl->TakeParentFont();
    AControl->TakeParentShowHint();
    if (win)
        win->TakeParentCtl3D();
    AControl->UpdateAnchorRules();
    ControlsChanged();
    if (AControl->Align() != alNone)
        AlignChildren(AControl);
}

void TWinControl::RemoveControl(TControl* AControl)
{
    // A control that is not a child is ignored.
    auto it = std::find(FControls.begin(), FControls.end(), AControl);
    if (it == FControls.end())
        return;
    FControls.erase(it);
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), AControl), FTabList.end());
    // Hidden while it still knows its parent: a control that loses the
    // keyboard here can tell whether the window holding it is being freed.
    if (QWidget* w = AControl->Handle()) {
        // With no parent the widget would become a top-level window, so it is hidden first.
        w->hide();
        w->setParent(nullptr);
    }
    AControl->FParent = nullptr;
    // Realignment runs only when the removed control was aligned and the parent is not being
    // freed.
    if (!Destroying()) {
        ControlsChanged();
        if (AControl->Align() != alNone)
            AlignChildren(nullptr);
    }
}

TControl* TWinControl::FindChildControl(const std::string& ControlName) const
{
    // Direct children only, compared case-insensitively per byte; empty names never match, so an
    // empty ControlName always gives nullptr.
    for (TControl* c : FControls) {
        const std::string& n = c->Name();
        if (!n.empty() && n.size() == ControlName.size() &&
            std::equal(n.begin(), n.end(), ControlName.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return c;
    }
    return nullptr;
}

bool TWinControl::ContainsControl(TControl* Control) const
{
    // True for this control itself and for any descendant; nullptr gives false.
    for (TControl* c = Control; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

void TWinControl::Realign()
{
    AlignChildren(nullptr);
}

void TWinControl::EnableAlign()
{
    // Nested disabling is counted, and only the last release realigns; a release at level 0 does
    // nothing.
    if (FAlignLevel > 0 && --FAlignLevel == 0)
        Realign();
}

void TWinControl::SetBorderWidth(int Value)
{
    if (FBorderWidth == Value)
        return;
    // The border shrinks the area the aligned children fill on every side: a 200x100 client with
    // BorderWidth 5 leaves 190x90 starting at (5, 5).
    FBorderWidth = Value;
    Realign();
    Invalidate();
}

void TWinControl::AdjustClientRect(TRect& Rect) const
{
    InflateRect(Rect, -FBorderWidth, -FBorderWidth);
}

void TWinControl::AlignChildren(TControl* AControl)
{
    // Skipped while alignment is disabled, during a pass already running (SetBounds calls inside
    // the pass ask again), or while the parent is being freed.
    if (FAlignLevel > 0 || FAligning || Destroying())
        return;
    const TValueRollback<bool> Aligning(FAligning, true);
    TRect r = ClientRect();
    AdjustClientRect(r);
    AlignControls(AControl, r);
    // Anchoring runs after alignment, so anchored controls use the final client size.
    AnchorControls();
}

void TWinControl::AnchorControls()
{
    const TPoint size{ClientWidth(), ClientHeight()};
    const std::vector<TControl*> controls = FControls;   // a move may add or free controls
    // A control freed by an earlier move is no longer in FControls and is skipped.
    for (TControl* c : controls)
        if (c->Align() == alNone && !(c->Anchors() == TAnchors{akLeft, akTop}) &&
            std::find(FControls.begin(), FControls.end(), c) != FControls.end())
            c->AnchorTo(size);
}

namespace {

// The class library's order among controls of one alignment.
bool InsertBefore(TControl* C1, TControl* C2, TAlign Align)
{
    // Top and Left edges keep the smaller value first, while Bottom and Right keep the farther
    // edge first, so each group stacks inward from its side; equal positions keep FControls order.
    switch (Align) {
    case alTop:
        return C1->Top() < C2->Top();
    case alBottom:
        return C1->Top() + C1->Height() > C2->Top() + C2->Height();
    case alLeft:
        return C1->Left() < C2->Left();
    case alRight:
        return C1->Left() + C1->Width() > C2->Left() + C2->Width();
    default:
        return false;
    }
}

}  // namespace

// The control that changed is placed first in its group, so it keeps its slot and the others
// arrange around it. Rect shrinks with each control. For a 300x200 client with an alTop control of
// height 30, an alLeft control of width 50 and an alClient control, they get (0,0,300,30),
// (0,30,50,170) and (50,30,250,170). Every alClient control gets the whole remaining area.
void TWinControl::AlignControls(TControl* AControl, TRect& Rect)
{
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        if (AControl && AControl->Align() == align && AControl->Visible() && AControl->Parent() == this)
            list.push_back(AControl);
        for (TControl* c : FControls) {
            if (c == AControl || c->Align() != align || !c->Visible())
                continue;
            size_t j = 0;
            while (j < list.size() && !InsertBefore(c, list[j], align))
                ++j;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), c);
        }
        for (TControl* c : list) {
            // Once the area is used up, the sizes handed out clamp at 0.
            const int w = std::max(Rect.Width(), 0);
            const int h = std::max(Rect.Height(), 0);
            switch (align) {
            case alTop:
                c->SetBounds(Rect.Left, Rect.Top, w, c->Height());
                Rect.Top += c->Height();
                break;
            case alBottom:
                Rect.Bottom -= c->Height();
                c->SetBounds(Rect.Left, Rect.Bottom, w, c->Height());
                break;
            case alLeft:
                c->SetBounds(Rect.Left, Rect.Top, c->Width(), h);
                Rect.Left += c->Width();
                break;
            case alRight:
                Rect.Right -= c->Width();
                c->SetBounds(Rect.Right, Rect.Top, c->Width(), h);
                break;
            default:
                c->SetBounds(Rect.Left, Rect.Top, w, h);
                break;
            }
        }
    }
}

void TWinControl::ColorChanged()
{
    TControl::ColorChanged();
    // Only children that follow the colour repaint; each windowed one passes the change on to its
    // own children.
    for (TControl* c : FControls)
        if (c->ParentColor())
            c->ColorChanged();
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    // Every child checks whether to take the font, and a windowed child's change passes it further
    // down.
    for (TControl* c : FControls)
        c->TakeParentFont();
}

void TWinControl::ShowHintChanged()
{
    TControl::ShowHintChanged();
    for (TControl* c : FControls)
        c->TakeParentShowHint();
}

// Works like SetShowHint, but passes the change only to windowed children, the only ones with
// Ctl3D.
void TWinControl::SetCtl3D(bool Value)
{
    if (FCtl3D == Value && !FParentCtl3D)
        return;
    FParentCtl3D = false;
    if (FCtl3D == Value)
        return;
    FCtl3D = Value;
    for (TWinControl* c : FTabList)
        c->TakeParentCtl3D();
}

void TWinControl::SetParentCtl3D(bool Value)
{
    if (FParentCtl3D == Value)
        return;
    FParentCtl3D = Value;
    TakeParentCtl3D();
}

void TWinControl::TakeParentCtl3D()
{
    if (!FParentCtl3D || !Parent() || FCtl3D == Parent()->Ctl3D())
        return;
    FCtl3D = Parent()->Ctl3D();
    for (TWinControl* c : FTabList)
        c->TakeParentCtl3D();
}

// ------------------------------------------------------------------ tab order

int TWinControl::TabOrder() const
{
    // The index in the parent's tab list, or -1 without a parent.
    if (!Parent())
        return -1;
    const auto& list = Parent()->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int Value)
{
    // While loading, the stored order waits in FReadTabOrder until FixupTabList or Loaded runs,
    // because not all siblings are in the list yet and clamping would misplace it.
    if (ComponentState().Contains(csLoading))
        FReadTabOrder = Value;
    else
        UpdateTabOrder(Value);
}

void TWinControl::UpdateTabOrder(int Value)
{
    const int current = TabOrder();
    if (current < 0)
        return;
    auto& list = Parent()->FTabList;
    // Out-of-range values clamp, so in a list of 3, tab order 10 puts the control last and -1 puts
    // it first.
    Value = std::clamp(Value, 0, static_cast<int>(list.size()) - 1);
    if (Value == current)
        return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + Value, this);
}

// Slots are filled in ascending order; each move inserts at slot i from a place at or after i, so
// slots already filled stay put. Out-of-range orders are ignored, and when two controls claim one
// slot the later one in the list wins. Every FReadTabOrder is reset, so Loaded does not apply it
// again.
void TWinControl::FixupTabList()
{
    const size_t count = FTabList.size();
    std::vector<TWinControl*> placed(count, nullptr);
    for (TWinControl* c : FTabList) {
        if (c->FReadTabOrder >= 0 && static_cast<size_t>(c->FReadTabOrder) < count)
            placed[static_cast<size_t>(c->FReadTabOrder)] = c;
        c->FReadTabOrder = -1;
    }
    for (size_t i = 0; i < count; ++i)
        if (placed[i])
            placed[i]->UpdateTabOrder(static_cast<int>(i));
}

void TWinControl::ReadState(TReader* Reader)
{
    TControl::ReadState(Reader);
    FixupTabList();
}

// A control read into a parent that is not read with it takes its stored
// place now.
void TWinControl::Loaded()
{
    TControl::Loaded();
    if (FReadTabOrder >= 0) {
        const int place = FReadTabOrder;
        FReadTabOrder = -1;
        UpdateTabOrder(place);
    }
    TakeParentCtl3D();
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const
{
    // Depth first, with a container before its own children: a panel P holding edits E1 and E2,
    // followed by button B, gives P, E1, E2, B.
    for (TWinControl* c : FTabList) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

bool TWinControl::TakesTabFocus() const
{
    // A control without TabStop has ClickFocus, which lacks Qt::TabFocus.
    return CanFocus() && Handle() && (Handle()->focusPolicy() & Qt::TabFocus) != 0;
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int count = static_cast<int>(list.size());
    auto it = std::find(list.begin(), list.end(), CurControl);
    // An unknown CurControl starts the search so that going forward tries the first control first
    // and going back tries the last first.
    const int start = it != list.end() ? static_cast<int>(it - list.begin()) : GoForward ? count - 1 : 0;
    int i = start;
    // The search goes round once and tests start last, so when only CurControl qualifies it is
    // returned itself.
    do {
        i = GoForward ? (i + 1) % count : (i + count - 1) % count;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c->CanFocus() && (!CheckTabStop || c->TakesTabFocus()) && (!CheckParent || c->Parent() == this))
            return c;
    } while (i != start);
    return nullptr;
}

bool TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop)
{
    // Without the tab-stop check only direct children are candidates.
    TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
    if (!next || !next->Handle())
        return false;
    QWidget* w = next->Handle();
    // A NoFocus widget is first given StrongFocus, so setFocus can take effect.
    if (w->focusPolicy() == Qt::NoFocus)
        w->setFocusPolicy(Qt::StrongFocus);
    w->setFocus(GoForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool TWinControl::WidgetTabKey(bool Forward)
{
    if (Destroying())
        return false;
    TWinControl* current = nullptr;
    // The focused control is the first TWinControl found walking up from Qt's focus widget. Focus
    // on this control itself, or outside it, starts the search as if nothing were focused.
    for (QWidget* w = QApplication::focusWidget(); w && !current; w = w->parentWidget())
        current = dynamic_cast<TWinControl*>(ControlOf(w));
    if (current == this || !ContainsControl(current))
        current = nullptr;
    return SelectNext(current, Forward, true);
}

void TWinControl::BoundsChanged(bool SizeChanged)
{
    // Children are realigned before OnResize runs, so the handler sees them in place.
    if (SizeChanged)
        Realign();
    TControl::BoundsChanged(SizeChanged);
}

bool TWinControl::CanFocus() const
{
    // Checks the Visible and Enabled fields up the whole parent chain, not what the widgets show.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

void TWinControl::SetFocus()
{
    if (!Handle())
        return;
    if (Handle()->focusPolicy() == Qt::NoFocus)
        Handle()->setFocusPolicy(Qt::StrongFocus);
    Handle()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const
{
    return Handle() && Handle()->hasFocus();
}

void TWinControl::SetTabStop(bool Value)
{
    FTabStop = Value;
    // Without a tab stop the control can still take focus by mouse.
    if (Handle())
        Handle()->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::SetWindowRegion(const TRegion& Region)
{
    QWidget* W = Handle();
    if (!W)
        return;
    // An empty region clears the mask, so the whole widget shows.
    if (Region.IsEmpty())
        W->clearMask();
    else
        W->setMask(ToQRegion(Region));
}

TRegion TWinControl::WindowRegion() const
{
    const QWidget* W = Handle();
    return W ? FromQRegion(W->mask()) : TRegion();
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

namespace {

// True when the control or any ancestor is being destroyed; focus events during teardown then fire
// no OnEnter or OnExit.
bool InWindowBeingFreed(const TControl* Control)
{
    for (const TControl* C = Control; C; C = C->Parent())
        if (C->Destroying())
            return true;
    return false;
}

}  // namespace

void TWinControl::WidgetFocusIn()
{
    if (!InWindowBeingFreed(this))
        DoEnter();
}

void TWinControl::WidgetFocusOut()
{
    if (!InWindowBeingFreed(this))
        DoExit();
}

namespace {

// The key a form with KeyPreview has seen already on its way from the focused
// control (Qt hands an unswallowed key on to the parents).
const TWinControl* gPreviewedBy = nullptr;
uint16_t gPreviewedKey = 0;

}  // namespace

bool TWinControl::WidgetKeyDown(uint16_t& Key, TShiftState Shift)
{
    // Escape cancels a running drag and is swallowed.
    if (Key == VK_ESCAPE && TDragRun::Active()) {
        TDragRun::Done(false);
        Key = 0;
        return true;
    }
    TCustomForm* form = GetParentForm(this);
    if (form == this) {
        // Handed on from the control that had it (the form's frame and its
        // client area both pass it up): seen already.
        if (gPreviewedBy == this && gPreviewedKey == Key)
            return false;
    } else {
        gPreviewedBy = nullptr;
        // The previewing form sees the key first, and zeroing Key stops it there. Otherwise the
        // key is remembered, so when Qt passes it on up to the form, the form does not run KeyDown
        // for it a second time.
        if (form && form->KeyPreview()) {
            static_cast<TWinControl*>(form)->KeyDown(Key, Shift);
            if (Key == 0)
                return true;
            gPreviewedBy = form;
            gPreviewedKey = Key;
        }
    }
    KeyDown(Key, Shift);
    // True when a handler zeroed the key, which tells Qt it was handled.
    return Key == 0;
}

bool TWinControl::WidgetKeyUp(uint16_t& Key, TShiftState Shift)
{
    // Clears the mark, so the next press of the same key is not taken as already previewed.
    gPreviewedBy = nullptr;
    KeyUp(Key, Shift);
    return Key == 0;
}

bool TWinControl::WidgetKeyPress(char& Key)
{
    KeyPress(Key);
    // A zeroed character is swallowed.
    return Key == 0;
}

// ------------------------------------------------------------------ painting controls

TCustomControl::TCustomControl(TComponent* AOwner) : TCustomControl(AOwner, NewWidget<TBridged<QWidget>>())
{
    SetClicksOnRelease(true);
}

TCustomControl::TCustomControl(TComponent* AOwner, QWidget* AHandle, bool APaints) : TWinControl(AOwner, AHandle)
{
    // APaints chooses whether the control draws through an off-screen image and canvas.
    if (APaints)
        EnablePainting();
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TGraphicControl(AOwner, NewWidget<TBridged<QWidget>>())
{
    SetClicksOnRelease(true);
}

TGraphicControl::TGraphicControl(TComponent* AOwner, QWidget* AHandle, bool APaints) : TControl(AOwner, AHandle)
{
    if (APaints)
        EnablePainting();
}

// ------------------------------------------------------------------ TScreen

namespace {
// The one screen object, with no owner, which Screen points to.
TScreen gScreen(nullptr);
}

TScreen* Screen = &gScreen;

int TScreen::Width() const
{
    EnsureApplication();
    // The primary screen only, in Qt's logical pixels; with no screen the size is 0.
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const
{
    EnsureApplication();
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

void TScreen::SetCursor(TCursor Value)
{
    if (FCursor == Value)
        return;
    EnsureApplication();
    // The override cursor set here is removed before a new one is pushed, so at most one of this
    // object's stays on Qt's stack. crDefault means no override.
    if (FCursor != crDefault)
        QApplication::restoreOverrideCursor();
    FCursor = Value;
    if (FCursor != crDefault)
        QApplication::setOverrideCursor(QCursor(CursorShapeOf(FCursor)));
}

namespace {

std::vector<std::pair<TCursor, TCursor>>& StartUpCursors()
{
    // A function-local static, so registrations made from other files' static initialisers find
    // the list already built.
    static std::vector<std::pair<TCursor, TCursor>> Cursors;
    return Cursors;
}

}  // namespace

void RegisterStartUpCursor(TCursor Index, TCursor Shape)
{
    // Only positive numbers with non-positive shapes are kept. Registering a number again replaces
    // its entry, and a Shape of crDefault only removes it.
    if (Index <= 0 || Shape > 0)
        return;
    auto& Cursors = StartUpCursors();
    Cursors.erase(std::remove_if(Cursors.begin(), Cursors.end(), [Index](const auto& e) { return e.first == Index; }),
                  Cursors.end());
    if (Shape != crDefault)
        Cursors.emplace_back(Index, Shape);
}

TCursor TScreen::Cursors(TCursor Index) const
{
    // Entries set on the screen win over start-up ones; an unknown number gives crDefault.
    for (const auto& [index, shape] : FCursors)
        if (index == Index)
            return shape;
    for (const auto& [index, shape] : StartUpCursors())
        if (index == Index)
            return shape;
    return crDefault;
}

void TScreen::SetCursors(TCursor Index, TCursor Shape)
{
    // The same rules as RegisterStartUpCursor, kept per screen.
    if (Index <= 0 || Shape > 0)
        return;
    FCursors.erase(std::remove_if(FCursors.begin(), FCursors.end(), [Index](const auto& e) { return e.first == Index; }),
                   FCursors.end());
    if (Shape != crDefault)
        FCursors.emplace_back(Index, Shape);
}

// ------------------------------------------------------------------ TMouse

namespace {
// The one mouse object, which Mouse points to.
TMouse gMouse;
}

TMouse* Mouse = &gMouse;

TPoint TMouse::CursorPos() const
{
    EnsureApplication();
    // In global screen coordinates, as Qt reports them.
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void TMouse::SetCursorPos(const TPoint& Value)
{
    EnsureApplication();
    QCursor::setPos(Value.X, Value.Y);
}
