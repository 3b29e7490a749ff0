/*
 * Builds top-level forms on Qt widgets. A TFormWidget window passes close requests, moves, state
 * changes and late size changes to its TCustomForm, and a TFormClient child below the menu bar
 * holds the form's controls. One application-wide key filter sends each key press first to the
 * form's shortcuts, then to Enter and Esc handling for its default and cancel buttons. ShowModal
 * shows the form and then either takes an answer from the dialog hook or pumps events until
 * ModalResult is set and CloseModal accepts the close. The file also holds beep and shell-open
 * services with a replaceable hook, and a scroll box whose inner area grows to reach its children
 * and the scroll bars' extents.
 */
#include "platform/controls/Forms.h"

#include "platform/controls/ActnList.h"
#include "platform/application/Application.h"
#include "platform/private/ControlsQt.h"
#include "platform/controls/DialogHook.h"
#include "platform/core/ScopeGuard.h"
#include "platform/controls/StdCtrls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMoveEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// Set only through SetApplicationMainForm and cleared by the form's destructor. Closing this form
// terminates the application, and poMainFormCenter centres other forms over it.
TCustomForm* gMainForm = nullptr;

// The window of a form: closing it asks the form.
class TFormWidget : public TBridged<QWidget> {
protected:
    void closeEvent(QCloseEvent* E) override
    {
        // A window whose control is no form closes the usual Qt way.
        auto* form = dynamic_cast<TCustomForm*>(Control);
        if (!form) {
            QWidget::closeEvent(E);
            return;
        }
        // Ignoring the event keeps Qt from hiding the window itself; the form's Close decides
        // whether it hides, minimizes, is released or ends the application.
        E->ignore();
        GuardedAlive(this, [form] { form->WidgetCloseRequest(); });
    }
    void moveEvent(QMoveEvent* E) override
    {
        QWidget::moveEvent(E);
        // Only a top-level window reports its position; moves of a form embedded in a parent are
        // not passed on here.
        if (Control && isWindow())
            Control->WidgetMoved(x(), y());
    }
    // A window the window manager sizes as it maps it (maximized at start)
    // can reach its new size without a resize event of that size; the form
    // takes the window's size once it shows and whenever its state changes.
    void showEvent(QShowEvent* E) override
    {
        QWidget::showEvent(E);
        SyncSizeSoon();
    }
    void changeEvent(QEvent* E) override
    {
        QWidget::changeEvent(E);
        if (E->type() != QEvent::WindowStateChange)
            return;
        if (auto* form = dynamic_cast<TCustomForm*>(Control); form && isWindow())
            form->WidgetStateChanged();
        SyncSizeSoon();
    }

private:
    void SyncSizeSoon()
    {
        // One check runs as soon as the event loop gets control and another runs 250 ms later.
        // Both timers are tied to this widget, so Qt drops them if the widget is deleted first.
        for (int ms : {0, 250})
            QTimer::singleShot(ms, this, [this] { SyncSize(); });
    }
    void SyncSize()
    {
        if (!Control || !isWindow() || !isVisible())
            return;
        // The form is told only of a size it does not already have, so repeated checks cost
        // nothing once the two agree.
        if (width() != Control->Width() || height() != Control->Height())
            GuardedAlive(this, [this] { Control->WidgetResized(width(), height()); });
    }
};

// The client area below the menu bar: mouse messages go to the form, its
// size follows the form's.
class TFormClient : public TBridged<QWidget> {
protected:
    void resizeEvent(QResizeEvent* E) override { QWidget::resizeEvent(E); }
};

// The topmost form above Widget within its window, and the first control of
// ours on the way. None when the window is no form (a message box, a menu):
// its keys stay in it, also where the window it stands over is a form.
TCustomForm* formOf(QWidget* Widget, TWinControl*& Focused)
{
    // Walking outward from Widget, Focused becomes the first TWinControl met, counting Widget
    // itself. The form found nearest the window wins because each later match overwrites it.
    TCustomForm* form = nullptr;
    Focused = nullptr;
    for (QWidget* p = Widget; p; p = p->parentWidget()) {
        TControl* c = ControlOf(p);
        if (!Focused)
            Focused = dynamic_cast<TWinControl*>(c);
        auto* f = dynamic_cast<TCustomForm*>(c);
        if (f)
            form = f;
        // At the window, a form inside a window that is not itself a form yields nullptr. For
        // example, a form embedded in a message box gives none.
        if (p->isWindow())
            return f ? form : nullptr;
    }
    // Reached only when the parent chain ends without passing a window widget.
    return form;
}

// Depth-first in child order. A hidden or disabled control is skipped together with everything
// inside it, and the first button whose Default (or Cancel when Default is false) is set is
// returned.
TButton* findButton(TWinControl* Parent, bool Default)
{
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* c = Parent->Controls(i);
        if (!c->Visible() || !c->Enabled())
            continue;
        if (auto* b = dynamic_cast<TButton*>(c); b && (Default ? b->Default() : b->Cancel()))
            return b;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (TButton* b = findButton(w, Default))
                return b;
    }
    return nullptr;
}

// Keys pressed in a form: its shortcuts first, then Enter and Esc for its
// default and cancel buttons.
class TFormKeyFilter : public QObject {
protected:
    bool eventFilter(QObject* Object, QEvent* Event) override
    {
        // Returning false lets Qt deliver the event as usual; only key presses on widgets are
        // looked at.
        if (Event->type() != QEvent::KeyPress || !Object->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(Event);
        const uint16_t vk = VirtualKeyFromQt(key->key());
        // Unmapped keys and lone modifier presses pass through untouched.
        if (vk == 0 || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU)
            return false;
        TWinControl* focused = nullptr;
        TCustomForm* form = formOf(static_cast<QWidget*>(Object), focused);
        if (!form)
            return false;
        const TShiftState shift = ShiftFromQt(key->modifiers(), Qt::NoButton);
        bool handled = false;
        // Shortcuts are tried first, so a shortcut bound to Enter or Esc beats the default or
        // cancel button.
        InvokeGuarded([&] { handled = form->IsShortCut(ShortCut(vk, shift)); });
        if (handled)
            return true;
        InvokeGuarded([&] { handled = form->WidgetDialogKey(vk, shift, focused); });
        return handled;
    }
};

void installKeyFilter()
{
    // Made again when the Qt application was made again.
    static QPointer<TFormKeyFilter> filter;
    if (filter)
        return;
    EnsureApplication();
    filter = new TFormKeyFilter();
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

// To the front, where the window system has a front.
void RaiseWindow(QWidget* Window)
{
    // On the offscreen platform the raise call is skipped.
    if (QGuiApplication::platformName() != "offscreen")
        Window->raise();
}

// Wakes a modal loop that waits for events.
void wakeEventLoop()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}

}  // namespace

struct TCustomForm::TData {
    TFormClient* Client = nullptr;
};

// The window hosts a client child whose Control points back at the form, so the client's mouse
// messages reach it. The form starts hidden at 320 by 240, and LayoutFrame places the client at
// once.
TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner, NewWidget<TFormWidget>()), FData(std::make_unique<TData>())
{
    installKeyFilter();
    FData->Client = new TFormClient();
    FData->Client->setParent(Handle());
    FData->Client->Control = this;
    FData->Client->setMouseTracking(true);
    FData->Client->setAutoFillBackground(true);
    Handle()->setAutoFillBackground(true);
    SetClicksOnRelease(true);
    SetVisible(false);
    // A window has no parent to take its colour from.
    SetParentColor(false);
    SetBounds(0, 0, 320, 240);
    LayoutFrame();
}

TCustomForm::~TCustomForm()
{
    // The form's own part is gone: a control that loses the keyboard as its
    // siblings go must not run the form's handlers.
    SetDestroying();
    // Cleared before the children are deleted, so no step below refers to a control that is
    // already gone.
    FActiveControl = nullptr;
    if (gMainForm == this)
        gMainForm = nullptr;
    // The children go before the window that holds them.
    while (ControlCount() > 0)
        delete Controls(ControlCount() - 1);
    // The bar belongs to the menu, so it is detached first; otherwise Qt would delete it together
    // with the window that parents it.
    if (FMenu) {
        if (QMenuBar* bar = FMenu->MenuBar())
            bar->setParent(nullptr);
        FMenu = nullptr;
    }
    // Events the client still gets during teardown no longer reach this form.
    FData->Client->Control = nullptr;
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    // Both pointers were registered with FreeNotification in SetMenu and SetActiveControl, so
    // freeing either object ends up here. A freed menu also gives its room back to the client.
    if (Operation == opRemove && AComponent == FMenu) {
        FMenu = nullptr;
        LayoutFrame();
        Realign();
    }
    if (Operation == opRemove && AComponent == FActiveControl)
        FActiveControl = nullptr;
}

void TCustomForm::SetActiveControl(TWinControl* Value)
{
    FActiveControl = Value;
    // Registering ensures Notification clears FActiveControl if the control is freed first.
    if (Value)
        FreeNotification(Value);
    // A hidden form only records the control; ActivateOnShow focuses it at the next show.
    if (Value && Visible() && Value->CanFocus())
        Value->SetFocus();
}

int TCustomForm::MenuBarHeight() const
{
    if (!FMenu || !FMenu->MenuBar())
        return 0;
    return FMenu->MenuBar()->sizeHint().height();
}

TRect TCustomForm::ClientRect() const
{
    // The menu bar's height is taken off and the result is clamped at zero. For example, a form 15
    // pixels high with a 20-pixel bar has a client height of 0.
    return Rect(0, 0, Width(), std::max(0, Height() - MenuBarHeight()));
}

QWidget* TCustomForm::ClientHandle() const
{
    // Falls back to the window itself while FData does not exist.
    return FData ? FData->Client : Handle();
}

// The menu bar spans the full width at the top, and the client fills the rest. A bar detached by
// SetMenu or by the destructor is parented to the window again here.
void TCustomForm::LayoutFrame()
{
    if (!FData || !FData->Client)
        return;
    const int mh = MenuBarHeight();
    if (FMenu && FMenu->MenuBar()) {
        QMenuBar* bar = FMenu->MenuBar();
        if (bar->parentWidget() != Handle())
            bar->setParent(Handle());
        bar->setGeometry(0, 0, Width(), mh);
        bar->show();
    }
    FData->Client->setGeometry(0, mh, Width(), std::max(0, Height() - mh));
    FData->Client->show();
}

void TCustomForm::SetMenu(TMainMenu* Value)
{
    if (FMenu == Value)
        return;
    if (FMenu) {
        // The old bar is hidden and detached, so it takes no room and is not deleted with this
        // window.
        if (QMenuBar* bar = FMenu->MenuBar()) {
            bar->hide();
            bar->setParent(nullptr);
        }
    }
    FMenu = Value;
    if (FMenu)
        FreeNotification(FMenu);
    LayoutFrame();
    Realign();
}

void TCustomForm::MenuChanged()
{
    LayoutFrame();
    Realign();
}

void TCustomForm::BoundsChanged(bool SizeChanged)
{
    // The client takes the new size before the base class handles the change.
    LayoutFrame();
    TWinControl::BoundsChanged(SizeChanged);
}

void TCustomForm::TextChanged()
{
    Handle()->setWindowTitle(QString::fromStdString(Caption()));
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle Value)
{
    if (FFormStyle == Value)
        return;
    FFormStyle = Value;
    ApplyWindowFlags();
}

// An embedded form keeps its flags. bsDialog and the tool styles replace the plain window flags,
// bsNone only drops the frame, and every other style stays a plain window. Stay-on-top is added to
// whichever was chosen.
void TCustomForm::ApplyWindowFlags()
{
    if (Parent())
        return;
    Qt::WindowFlags f = Qt::Window;
    switch (FBorderStyle) {
    case bsNone:
        f |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
        f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        f = Qt::Tool;
        break;
    default:
        break;
    }
    if (FFormStyle == fsStayOnTop)
        f |= Qt::WindowStaysOnTopHint;
    const bool shown = Handle()->isVisible();
    // setWindowFlags hides a visible widget in Qt, which is why a window that was shown is shown
    // again.
    Handle()->setWindowFlags(f);
    if (shown)
        Handle()->show();
}

TWindowState TCustomForm::WindowState() const
{
    // Minimized or maximized is read from the window; otherwise the stored value is returned, so a
    // hidden form set to wsMaximized still reports it.
    const Qt::WindowStates s = Handle()->windowState();
    if (s & Qt::WindowMinimized)
        return wsMinimized;
    if (s & Qt::WindowMaximized)
        return wsMaximized;
    return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState Value)
{
    // Stored so that UpdateWidgetVisible applies it again at every show.
    FWindowState = Value;
    Qt::WindowStates s = Qt::WindowNoState;
    if (Value == wsMinimized)
        s = Qt::WindowMinimized;
    else if (Value == wsMaximized)
        s = Qt::WindowMaximized;
    Handle()->setWindowState(s);
}

// Centres a top-level form on another form or on the screen. For example, over a form at left 100
// and width 800, a form 400 wide gets left 100 + (800 - 400) / 2 = 300. With other positions the
// form stays where it is.
void TCustomForm::PlaceOnShow()
{
    if (Parent())
        return;
    TCustomForm* over = nullptr;
    // The main form itself, an owner that is no form, or a target form that is hidden all fall
    // back to centring on the screen.
    if (FPosition == poMainFormCenter && gMainForm != this)
        over = gMainForm;
    else if (FPosition == poOwnerFormCenter)
        over = dynamic_cast<TCustomForm*>(Owner());
    int left;
    int top;
    if (over && over->Visible()) {
        left = over->Left() + (over->Width() - Width()) / 2;
        top = over->Top() + (over->Height() - Height()) / 2;
    } else if (FPosition == poScreenCenter || FPosition == poDesktopCenter || FPosition == poMainFormCenter ||
               FPosition == poOwnerFormCenter) {
        left = (Screen->Width() - Width()) / 2;
        top = (Screen->Height() - Height()) / 2;
    } else {
        return;
    }
    // Centred over a window near the screen's edge, the form moves in to
    // stand wholly on the screen; one larger than the screen keeps its
    // top-left corner (and so its title bar) there.
    left = std::max(0, std::min(left, Screen->Width() - Width()));
    top = std::max(0, std::min(top, Screen->Height() - Height()));
    SetBounds(left, top, Width(), Height());
}

void TCustomForm::ActivateOnShow(bool JustShown)
{
    if (Parent())
        return;
    Handle()->activateWindow();
    // A window system that kept the window as its focus window while it was
    // hidden (the offscreen one does) takes no activation of it again: the
    // form shown again would stand without the keyboard.
    if (QApplication::activeWindow() != Handle() && QGuiApplication::focusWindow() == Handle()->windowHandle())
        QApplication::setActiveWindow(Handle());
    // The keyboard goes where the form says at every show, not to the
    // control that had it when the form was hidden; a form already up
    // keeps it where the user left it.
    if (!JustShown)
        return;
    // FActiveControl is used if it can take focus; otherwise the control FindNextControl yields
    // when starting from nothing.
    TWinControl* Target = FActiveControl && FActiveControl->CanFocus() ? FActiveControl : nullptr;
    if (!Target)
        Target = FindNextControl(nullptr, true, true, false);
    if (Target && Target->CanFocus())
        Target->SetFocus();
}

void TCustomForm::UpdateWidgetVisible()
{
    if (Parent()) {
        TWinControl::UpdateWidgetVisible();
        return;
    }
    if (!Visible()) {
        Handle()->hide();
        return;
    }
    // Flags come before state and show because setting flags hides the window.
    ApplyWindowFlags();
    SetWindowState(FWindowState);
    Handle()->show();
    RaiseWindow(Handle());
}

void TCustomForm::SetVisible(bool Value)
{
    // Showing a form that is already visible only brings its window to the front.
    if (Value == Visible()) {
        if (Value && !Parent())
            RaiseWindow(Handle());
        return;
    }
    if (Value) {
        // Placement and OnShow run before the window appears; on hide, OnHide runs after the
        // window has gone.
        PlaceOnShow();
        DoShow();
        TWinControl::SetVisible(true);
    } else {
        TWinControl::SetVisible(false);
        DoHide();
    }
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action)
{
    if (OnClose)
        OnClose(this, Action);
}

void TCustomForm::Show()
{
    // ActivateOnShow learns whether this call is what made the form visible.
    const bool Shown = Visible();
    SetVisible(true);
    ActivateOnShow(!Shown);
}

bool TCustomForm::CloseQuery()
{
    bool can = true;
    if (OnCloseQuery)
        OnCloseQuery(this, can);
    return can;
}

void TCustomForm::Close()
{
    // While modal, Close only sets the result. The ShowModal loop then runs the query and the
    // close handlers through CloseModal.
    if (FModal) {
        SetModalResult(mrCancel);
        return;
    }
    if (FClosing)
        return;
    // A Close called again while one is still running, for example from OnClose, returns at once;
    // TValueRollback clears the flag on every way out.
    TValueRollback<bool> Running(FClosing, true);
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // Unless OnClose chose caNone, closing the main form hides it and ends the application
    // whatever action was chosen.
    if (gMainForm == this) {
        Hide();
        Application->Terminate();
    } else if (action == caHide) {
        Hide();
    } else if (action == caMinimize) {
        SetWindowState(wsMinimized);
    } else {
        // caFree and any other value release the form.
        Release();
    }
}

void TCustomForm::WidgetCloseRequest()
{
    Close();
}

bool TCustomForm::WidgetDialogKey(uint16_t Key, TShiftState Shift, TWinControl* Focused)
{
    // Only plain Enter or Esc is handled. A focused control that wants the key keeps it, and Esc
    // always searches the whole form for a cancel button.
    if ((Key != VK_RETURN && Key != VK_ESCAPE) || !Shift.Empty())
        return false;
    if (Focused && Focused->WantsKey(Key))
        return false;
    // Enter on a focused button clicks that button.
    auto* focusedButton = dynamic_cast<TButton*>(Focused);
    TButton* b = Key == VK_RETURN && focusedButton ? focusedButton : findButton(this, Key == VK_RETURN);
    if (!b)
        return false;
    b->Click();
    return true;
}

void TCustomForm::WidgetStateChanged()
{
    // The form's state is the window's, however it got there: a window
    // restored with its title-bar button is normal again, also for the
    // next show.
    const Qt::WindowStates s = Handle()->windowState();
    if (s & Qt::WindowMinimized)
        FWindowState = wsMinimized;
    else if (s & Qt::WindowMaximized)
        FWindowState = wsMaximized;
    else
        FWindowState = wsNormal;
}

void TCustomForm::Release()
{
    // Deletion is queued, not done here. The QPointer turns the queued call into a no-op if the
    // window is deleted before it runs.
    QPointer<QWidget> handle(Handle());
    QueueToMainThread([handle] {
        if (handle)
            delete ControlOf(handle.data());
    });
}

void TCustomForm::SetModalResult(TModalResult Value)
{
    FModalResult = Value;
    // Only a modal form with a real result wakes the loop that waits in ShowModal.
    if (FModal && Value != mrNone)
        wakeEventLoop();
}

bool TCustomForm::CloseModal()
{
    // A refused query leaves caNone, and the result goes back to mrNone so the loop in ShowModal
    // waits again. caMinimize counts as an accepted close.
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone) {
        FModalResult = mrNone;
        return false;
    }
    if (action == caFree)
        Release();
    return true;
}

TModalResult TCustomForm::ShowModal()
{
    // Throws EInvalidOperation for a form that is already visible or already modal.
    if (Visible() || FModal)
        throw EInvalidOperation("Cannot make a visible window modal");
    EnsureApplication();
    // Whatever happens inside, the form leaves the modal state.
    struct TModalScope {
        TCustomForm* Form;
        QPointer<QWidget> Handle;
        explicit TModalScope(TCustomForm* F) : Form(F), Handle(F->Handle())
        {
            Form->FModal = true;
            Handle->setWindowModality(Qt::ApplicationModal);
        }
        ~TModalScope()
        {
            // A window deleted during the modal run leaves nothing to restore.
            if (!Handle)
                return;
            Form->FModal = false;
            InvokeGuarded([this] { Form->Hide(); });
            Handle->setWindowModality(Qt::NonModal);
        }
    } scope(this);

    // Any result left over from an earlier run is cleared before the loop starts.
    FModalResult = mrNone;
    // A modal form has the keyboard while it stands.
    Show();
    TDialogRequest request;
    request.Kind = TDialogKind::ModalForm;
    request.Dialog = this;
    request.Name = Name();
    request.Caption = Caption();
    int refused = 0;
    for (;;) {
        bool answered = false;
        if (FModalResult == mrNone) {
            TDialogAnswer answer;
            // When the dialog hook answers, its result is used and an empty answer becomes
            // mrCancel. Otherwise events are pumped until a result arrives or the application
            // terminates, and termination also yields mrCancel.
            if (AnswerDialog(request, answer)) {
                answered = true;
                if (answer.ModalResult != mrNone)
                    FModalResult = answer.ModalResult;
                else if (FModalResult == mrNone)
                    FModalResult = mrCancel;
            } else {
                while (FModalResult == mrNone && !Application->Terminated())
                    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
                if (FModalResult == mrNone)
                    FModalResult = mrCancel;
            }
        }
        if (CloseModal())
            break;
        // A refused close keeps the form up; an answerer that is refused
        // again and again gets Cancel in the end.
        if (answered && ++refused >= 100) {
            FModalResult = mrCancel;
            break;
        }
    }
    return FModalResult;
}

// The main menu is asked first, then every action list among the form's owned components in
// component order; scNone matches nothing.
bool TCustomForm::IsShortCut(TShortCut ShortCut)
{
    if (ShortCut == scNone)
        return false;
    if (FMenu && FMenu->IsShortCut(ShortCut))
        return true;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* list = dynamic_cast<TActionList*>(Components(i)))
            if (list->IsShortCut(ShortCut))
                return true;
    return false;
}

TBitmap* TCustomForm::GetFormImage()
{
    QWidget* client = ClientHandle();
    // Only the client area is grabbed, so the menu bar is not in the image. The caller receives a
    // newly allocated bitmap.
    const QImage shot = client->grab().toImage();
    auto* bitmap = new TBitmap(shot.width(), shot.height());
    bitmap->Data()->Flush();
    QPainter p(&bitmap->Data()->Image);
    p.drawImage(0, 0, shot);
    return bitmap;
}

TCustomForm* GetParentForm(TControl* Control)
{
    // Climbs to the outermost parent; a chain that tops out in something other than a form gives
    // nullptr, and a form passed in returns itself.
    TControl* top = Control;
    while (top && top->Parent())
        top = top->Parent();
    return dynamic_cast<TCustomForm*>(top);
}

TCustomForm* ApplicationMainForm()
{
    return gMainForm;
}

void SetApplicationMainForm(TCustomForm* Form)
{
    gMainForm = Form;
}

// ------------------------------------------------------------------ desktop services

namespace {

TShellOpenHook& ShellHook()
{
    static TShellOpenHook Hook;
    return Hook;
}

}  // namespace

void Beep()
{
    EnsureApplication();
    QApplication::beep();
}

// Returns the previous hook so that a caller can put it back later.
TShellOpenHook SetShellOpenHook(TShellOpenHook Hook)
{
    TShellOpenHook Old = std::move(ShellHook());
    ShellHook() = std::move(Hook);
    return Old;
}

bool ShellOpen(const std::string& FileOrUrl)
{
    // A set hook takes every call, the empty string included.
    if (ShellHook())
        return ShellHook()(FileOrUrl);
    if (FileOrUrl.empty())
        return false;
    EnsureApplication();
    const QString Text = QString::fromStdString(FileOrUrl);
    // Text containing "://" or starting with "mailto:" is a URL. Any other text is a path resolved
    // against the current directory, so "docs/a.txt" opens as the file URL of that directory's
    // docs/a.txt.
    const bool IsUrl = Text.contains(QStringLiteral("://")) || Text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive);
    const QUrl Url = IsUrl ? QUrl(Text) : QUrl::fromLocalFile(QDir::current().absoluteFilePath(Text));
    return Url.isValid() && QDesktopServices::openUrl(Url);
}

// ------------------------------------------------------------- scroll box

namespace {

// The area the children of a scroll box sit on: it grows to reach them.
class TScrollBoxArea : public QWidget {
public:
    // Called on every move, resize, show or hide of a direct child.
    std::function<void()> OnChildGeometry;

protected:
    bool event(QEvent* E) override
    {
        // Each child widget added to the area gets this object as its event filter.
        if (E->type() == QEvent::ChildAdded) {
            if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(E)->child()))
                w->installEventFilter(this);
        }
        return QWidget::event(E);
    }
    bool eventFilter(QObject* Object, QEvent* E) override
    {
        // Only direct children count, and returning false lets each event go on to the child.
        if ((E->type() == QEvent::Move || E->type() == QEvent::Resize || E->type() == QEvent::Show ||
             E->type() == QEvent::Hide) &&
            Object->parent() == this && OnChildGeometry)
            OnChildGeometry();
        return false;
    }
};

}  // namespace

int TControlScrollBar::Position() const { return static_cast<QScrollBar*>(FBar)->value(); }
void TControlScrollBar::SetPosition(int Value) { static_cast<QScrollBar*>(FBar)->setValue(Value); }
int TControlScrollBar::Range() const { return static_cast<QScrollBar*>(FBar)->maximum(); }
bool TControlScrollBar::Tracking() const { return static_cast<QScrollBar*>(FBar)->hasTracking(); }
void TControlScrollBar::SetTracking(bool Value) { static_cast<QScrollBar*>(FBar)->setTracking(Value); }
int TControlScrollBar::Increment() const { return static_cast<QScrollBar*>(FBar)->singleStep(); }
// A step below 1 is raised to 1.
void TControlScrollBar::SetIncrement(int Value) { static_cast<QScrollBar*>(FBar)->setSingleStep(std::max(Value, 1)); }

void TControlScrollBar::SetExtent(int Value)
{
    // Negative extents become 0, and an unchanged extent skips the area update.
    Value = std::max(Value, 0);
    if (Value == FExtent)
        return;
    FExtent = Value;
    FBox->UpdateScrollArea();
}

struct TScrollBox::TData {
    TScrollBoxArea* Area = nullptr;
    bool Updating = false;
};

TScrollBox::TScrollBox(TComponent* AOwner)
    : TWinControl(AOwner, NewWidget<TBridged<QScrollArea>>()), FData(std::make_unique<TData>())
{
    auto* sa = static_cast<QScrollArea*>(Handle());
    // With resizing off, the area keeps the size UpdateScrollArea gives it.
    sa->setWidgetResizable(false);
    FData->Area = new TScrollBoxArea();
    FData->Area->setAutoFillBackground(false);
    sa->setWidget(FData->Area);
    // Cleared in the destructor before the children are deleted, so their hides and moves no
    // longer call back into the box.
    FData->Area->OnChildGeometry = [this] { UpdateScrollArea(); };
    FHorz = std::make_unique<TControlScrollBar>(sa->horizontalScrollBar(), this);
    FVert = std::make_unique<TControlScrollBar>(sa->verticalScrollBar(), this);
    SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox()
{
    FData->Area->OnChildGeometry = nullptr;
    while (ControlCount() > 0)
        delete Controls(ControlCount() - 1);
}

QWidget* TScrollBox::ClientHandle() const
{
    return FData ? FData->Area : Handle();
}

TRect TScrollBox::ClientRect() const
{
    if (!FData)
        return TWinControl::ClientRect();
    const QWidget* view = static_cast<QScrollArea*>(Handle())->viewport();
    return Rect(0, 0, view->width(), view->height());
}

void TScrollBox::UpdateScrollArea()
{
    if (!FData || FData->Updating)
        return;
    // A call made while an update is running returns at once.
    TValueRollback<bool> Busy(FData->Updating, true);
    auto* sa = static_cast<QScrollArea*>(Handle());
    // The viewport without scroll bars; a bar takes its room only when
    // the children reach beyond it.
    const QSize view = sa->maximumViewportSize();
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* c = Controls(i);
        if (!c->Visible())
            continue;
        right = std::max(right, c->Left() + c->Width());
        bottom = std::max(bottom, c->Top() + c->Height());
    }
    if (FHorz)
        right = std::max(right, FHorz->Extent());
    if (FVert)
        bottom = std::max(bottom, FVert->Extent());
    const int bar = sa->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int w = view.width();
    int h = view.height();
    // With a 200 by 100 viewport, a 16-pixel bar and children reaching 180 right and 150 down,
    // only the vertical bar is needed, so w becomes 184 and the area becomes 184 by 150. Had they
    // reached 190 right, the vertical bar would also force a horizontal one, making h 84.
    if (right > w)
        h -= bar;
    if (bottom > h) {
        w -= bar;
        if (right > w && right <= view.width())
            h -= bar;
    }
    // The area is never smaller than the room left beside the bars, so it always fills the
    // viewport.
    FData->Area->resize(std::max({right, w, 0}), std::max({bottom, h, 0}));
}

bool TScrollBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (TWinControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    auto* sa = static_cast<QScrollArea*>(Handle());
    QScrollBar* bar = Shift.Contains(ssShift) ? sa->horizontalScrollBar() : sa->verticalScrollBar();
    // Three lines a notch, as the desktop scrolls.
    bar->setValue(bar->value() - WheelDelta * 3 * bar->singleStep() / 120);
    return true;
}

void TScrollBox::BoundsChanged(bool SizeChanged)
{
    TWinControl::BoundsChanged(SizeChanged);
    // A move alone does not change the viewport, so only a size change updates the area.
    if (SizeChanged)
        UpdateScrollArea();
}

void TScrollBox::ControlsChanged()
{
    UpdateScrollArea();
}
