/*
 * Drives the platform's controls from a test through Qt's own input path: QTest clicks on a
 * control's widget or on a tab, wheel events on a page control's tab bar, and a close event on a
 * form; a missing control, handle or tab bar makes each call do nothing.
 */
#include "tests/support/MouseClicks.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>

namespace {

// A press and a release at At of Widget, marked as the window system's
// (QTest's events are), so the press moves the keyboard first.
void click(QWidget* Widget, QPoint At)
{
    // Pending events run first so the widget is shown and laid out before the click, and again
    // after so its handlers have run when this returns.
    QApplication::processEvents();
    QTest::mouseClick(Widget, Qt::LeftButton, Qt::NoModifier, At);
    QApplication::processEvents();
}

QTabBar* tabsOf(TPageControl* Pages)
{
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
    for (int i = 0; i < std::abs(Notches); ++i) {
        QApplication::processEvents();
        // One event goes out per notch, its sign giving the direction: Notches -3 sends three
        // events of -120 each.
        const QPoint Delta(0, Notches > 0 ? QWheelEvent::DefaultDeltasPerStep : -QWheelEvent::DefaultDeltasPerStep);
        QWheelEvent Wheel(At, Tabs->mapToGlobal(At), QPoint(), Delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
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
    QCloseEvent Close;
    QApplication::sendEvent(Form->Handle(), &Close);
    QApplication::processEvents();
}
