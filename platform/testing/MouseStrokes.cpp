/*
 * Test helpers that send mouse and window-close events straight to a control's widget, one event
 * at a time, through QApplication::sendEvent. Each call finds the widget behind a control. For
 * tabs, that is the first QTabBar among the page control's children. Pending events are handled
 * before and after the events are sent, so whatever they trigger has run when the call returns. A
 * click first moves the keyboard focus as a real press would. A QPointer then watches the widget,
 * because any handler along the way may delete it.
 */
#include "platform/testing/MouseStrokes.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>

namespace {

// What the window system does with a press before the widget sees it: the
// widget pressed, or the nearest parent that takes the keyboard on a click,
// takes it, unless the keyboard is on the way up already.
void giveKeyboard(QWidget* Pressed)
{
    // Climbs from the pressed widget to its parents. It stops at the window, or at a widget that
    // already holds the focus, so the focus never leaves the window and never moves up past the
    // focused widget.
    for (QWidget* W = Pressed; W; W = W->parentWidget()) {
        // Both bits of ClickFocus must be set: StrongFocus and WheelFocus include them, TabFocus
        // alone does not.
        if (W->isEnabled() && (W->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            W->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (W->isWindow() || W->hasFocus())
            return;
    }
}

// A left press and release at At of Widget.
void click(QWidget* Widget, QPoint At)
{
    // Handles pending events first so the press meets the state left by earlier steps.
    QApplication::processEvents();
    QPointer<QWidget> Target(Widget);
    giveKeyboard(Target);
    // The focus change runs the exit handling of the field being left, which may delete the
    // widget, and then nothing is sent.
    if (!Target)
        return;
    const QPointF Local(At);
    const QPointF Global(Target->mapToGlobal(At));
    QMouseEvent Press(QEvent::MouseButtonPress, Local, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Press);
    // A press handler may destroy the widget (a button that closes its form), and then no release
    // follows.
    if (Target) {
        QMouseEvent Release(QEvent::MouseButtonRelease, Local, Global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(Target, &Release);
    }
    // Runs what the click queued (a posted close, a deferred layout) before returning.
    QApplication::processEvents();
}

QTabBar* tabsOf(TPageControl* Pages)
{
    // Null when there is no page control or it has no window yet.
    return Pages && Pages->Handle() ? Pages->Handle()->findChild<QTabBar*>() : nullptr;
}

}  // namespace

void ClickControl(TControl* Target)
{
    if (Target && Target->Handle())
        click(Target->Handle(), Target->Handle()->rect().center());
}

void ClickTab(TPageControl* Pages, int Index)
{
    if (QTabBar* Tabs = tabsOf(Pages))
        click(Tabs, Tabs->tabRect(Index).center());
}

void WheelOverTabs(TPageControl* Pages, int Notches)
{
    QTabBar* Tabs = tabsOf(Pages);
    if (!Tabs)
        return;
    const QPointF At = Tabs->tabRect(0).center();
    // One notch is DefaultDeltasPerStep (120) signed by direction. Notches -3 sends three events
    // of -120 each, and 0 sends none.
    const QPoint Step(0, Notches > 0 ? QWheelEvent::DefaultDeltasPerStep : -QWheelEvent::DefaultDeltasPerStep);
    for (int i = 0; i < std::abs(Notches); ++i) {
        // Events are handled between notches, so each tab change settles before the next notch.
        QApplication::processEvents();
        QWheelEvent Wheel(At, Tabs->mapToGlobal(At), QPoint(), Step, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(Tabs, &Wheel);
    }
    QApplication::processEvents();
}

void ClickCloseButton(TCustomForm* Form)
{
    if (!Form || !Form->Handle())
        return;
    QApplication::processEvents();
    // Delivered at once to the form's window, whose close handling decides whether it closes.
    QCloseEvent Close;
    QApplication::sendEvent(Form->Handle(), &Close);
    QApplication::processEvents();
}
