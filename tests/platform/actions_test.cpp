// Actions and menus: execution, updates at idle, linked controls and menu
// items, popup menus, tool buttons and shortcuts.
#include "platform/application/Application.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ComCtrls.h"
#include "platform/private/ControlsQt.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lets the event loop run and go idle for a moment.
void RunIdle(int Ms = 30)
{
    // A nested event loop is used rather than a sleep, so timers, posted events and idle
    // processing all run during the wait; the single-shot timer, owned by the loop, quits it after
    // Ms milliseconds (30 by default).
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// With the form hidden, the idle passes must not call OnUpdate at all. Once the form is shown,
// each pass calls it, and it drives the linked button's enabled state from fileOpen. The button's
// caption is taken from the action.
TEST(Action, OnUpdateRunsAtIdleForShownFormsOnly)
{
    TForm form(nullptr);
    auto* list = new TActionList(&form);
    auto* action = new TAction(&form);
    action->SetActionList(list);
    action->SetCaption("&Close File");
    bool fileOpen = false;
    int updates = 0;
    // The handler captures fileOpen by reference and reads it on every pass, so a later change to
    // the flag is picked up by the next idle pass without touching the action.
    action->OnUpdate = [&](TObject*) {
        ++updates;
        action->SetEnabled(fileOpen);
    };
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetAction(action);

    RunIdle();
    EXPECT_EQ(updates, 0) << "the form is not shown";
    form.Show();
    RunIdle();
    EXPECT_GT(updates, 0);
    EXPECT_FALSE(button->Enabled());
    // Only the flag changes here; the button can become enabled only through the next idle pass
    // calling SetEnabled(true) on the action.
    fileOpen = true;
    RunIdle();
    EXPECT_TRUE(button->Enabled());
    EXPECT_EQ(button->Caption(), "&Close File");
}

// An update handler may free another action of the list: the pass skips
// it rather than touch freed memory, and updates the rest.
TEST(Action, UpdatePassSkipsAnActionFreedByAnEarlierUpdate)
{
    // The actions are created without an owner and joined to a list on the stack, so the test
    // frees the survivors itself at the end.
    TActionList list(nullptr);
    std::vector<std::string> log;
    auto* first = new TAction(nullptr);
    auto* doomed = new TAction(nullptr);
    auto* last = new TAction(nullptr);
    for (TAction* a : {first, doomed, last})
        a->SetActionList(&list);
    first->OnUpdate = [&](TObject*) {
        log.push_back("first");
        // The action is freed while the pass is running over the list. Setting the captured
        // pointer to null makes the second pass's delete a no-op, because first's handler runs
        // again then.
        delete doomed;
        doomed = nullptr;
    };
    doomed->OnUpdate = [&](TObject*) { log.push_back("doomed"); };
    last->OnUpdate = [&](TObject*) { log.push_back("last"); };
    list.UpdateActions();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "last"}));
    log.clear();
    // A second pass shows that the freed action has left the list for good: only first and last
    // are logged again.
    list.UpdateActions();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "last"}));
    delete first;
    delete last;
}

// The list's update handler is asked for every action, those without a
// handler of their own too; what it leaves unhandled goes to the action's.
TEST(Action, ListUpdateHandlerSeesActionsWithoutTheirOwn)
{
    TActionList list(nullptr);
    TAction plain(nullptr);
    TAction own(nullptr);
    plain.SetName("plain");
    own.SetName("own");
    plain.SetActionList(&list);
    own.SetActionList(&list);
    std::vector<std::string> log;
    own.OnUpdate = [&](TObject*) { log.push_back("own handler"); };
    // Handled is set only for plain. Plain's update therefore stops at the list, while own's falls
    // through to its own OnUpdate, which gives the three log entries in that order.
    list.OnUpdate = [&](TBasicAction* Action, bool& Handled) {
        log.push_back("list " + Action->Name());
        Handled = Action == &plain;
    };
    list.UpdateActions();
    EXPECT_EQ(log, (std::vector<std::string>{"list plain", "list own", "own handler"}));
    plain.SetActionList(nullptr);
    own.SetActionList(nullptr);
}

// One row of the Execute table: whether the action has an OnExecute, the enabled state its
// OnUpdate sets, whether the list's OnExecute claims the call, the value Execute should return,
// and the log of handlers expected to run.
struct TExecuteCase {
    const char* Name;
    bool HasOnExecute;
    bool Enabled;
    bool ListHandles;
    bool Result;
    const char* Log;
};

TEST(Action, ExecuteUpdatesFirstAndReportsWhetherItWasHandled)
{
    // Example rows: for "disabled", the update sets Enabled to false, so no execute handler runs
    // and Execute returns false with only "update " logged. For "list takes it", the list claims
    // the call first, so the action's own OnExecute never runs, yet Execute returns true.
    const TExecuteCase cases[] = {
        {"plain", true, true, false, true, "update execute "},
        {"no handler", false, true, false, false, "update "},
        {"disabled", true, false, false, false, "update "},
        {"list takes it", true, true, true, true, "update list "},
    };
    for (const TExecuteCase& c : cases) {
        std::string log;
        // A fresh list and action for each row, so that no handler or enabled state carries over
        // from the previous case.
        TActionList list(nullptr);
        TAction action(nullptr);
        action.SetActionList(&list);
        action.OnUpdate = [&](TObject*) {
            log += "update ";
            action.SetEnabled(c.Enabled);
        };
        if (c.HasOnExecute)
            action.OnExecute = [&](TObject*) { log += "execute "; };
        // The list's handler is set in every row but claims the call only when ListHandles is
        // true; otherwise Handled is left as it was given.
        list.OnExecute = [&](TBasicAction*, bool& Handled) {
            if (c.ListHandles) {
                log += "list ";
                Handled = true;
            }
        };
        EXPECT_EQ(action.Execute(), c.Result) << c.Name;
        EXPECT_EQ(log, c.Log) << c.Name;
    }
}

// Each menu item is linked to an action and must follow that action's caption, checked state,
// shortcut and visibility, both in the item and in its QAction handle. Freeing either side of a
// link must leave the other side usable.
TEST(Action, LinkedMenuItemsAndControlsFollowAndOutliveEachOther)
{
    TForm form(nullptr);
    auto* list = new TActionList(&form);
    TAction* modes[3];
    const char* captions[3] = {"&Both", "&Waveform", "&None"};
    auto* menu = new TMainMenu(&form);
    auto* comm = new TMenuItem(&form);
    comm->SetCaption("&Communications");
    menu->Items()->Add(comm);
    for (int i = 0; i < 3; ++i) {
        modes[i] = new TAction(&form);
        modes[i]->SetActionList(list);
        modes[i]->SetCaption(captions[i]);
        // All three actions share group index 1, which makes their checked states exclusive.
        modes[i]->SetGroupIndex(1);
        auto* item = new TMenuItem(&form);
        item->SetAction(modes[i]);
        comm->Add(item);
    }
    // Checked actions of one group exclude each other; the items show it.
    modes[1]->SetChecked(true);
    // Checking the third action clears the second; the items and the QAction's check mark follow.
    modes[2]->SetChecked(true);
    EXPECT_FALSE(modes[1]->Checked());
    EXPECT_FALSE(comm->Items(1)->Checked());
    EXPECT_TRUE(comm->Items(2)->Checked());
    EXPECT_TRUE(comm->Items(2)->Handle()->isChecked());
    EXPECT_EQ(comm->Items(0)->Handle()->text().toStdString(), "&Both");

    // The shortcut appears in the QAction text after a tab, here giving "&Both\tF5".
    modes[0]->SetShortCut(ShortCut(VK_F5, {}));
    EXPECT_EQ(comm->Items(0)->Handle()->text().toStdString(), "&Both\tF5");
    modes[0]->SetVisible(false);
    EXPECT_FALSE(comm->Items(0)->Visible());
    EXPECT_FALSE(comm->Items(0)->Handle()->isVisible());

    // A freed action leaves its item without one; a freed item leaves the
    // action alone.
    TMenuItem* first = comm->Items(0);
    // The action is freed while its item lives; the item's Action must then read back null.
    delete modes[0];
    EXPECT_EQ(first->Action(), nullptr);
    // Deleting the second item removes it from comm, so Items(1) is now the &None item.
    delete comm->Items(1);
    EXPECT_EQ(comm->Count(), 2);
    modes[1]->SetCaption("&Wave");   // tells no freed client
    EXPECT_EQ(comm->Items(1)->Caption(), "&None");
}

// OnPopup and the action's OnUpdate both log the Tag. The order of the log shows that OnPopup runs
// before the items are updated, and that both see the Tag set before Popup was called.
TEST(PopupMenu, OnPopupRunsBeforeTheItemsUpdateAndTagTellsThePlot)
{
    TForm form(nullptr);
    auto* popup = new TPopupMenu(&form);
    auto* action = new TAction(&form);
    std::vector<std::string> log;
    popup->OnPopup = [&](TObject*) { log.push_back("popup tag " + std::to_string(popup->Tag())); };
    action->OnUpdate = [&](TObject*) { log.push_back("update tag " + std::to_string(popup->Tag())); };
    auto* item = new TMenuItem(&form);
    item->SetAction(action);
    popup->Items()->Add(item);

    // A plot's menu button sets the Tag, then opens the menu.
    popup->SetTag(2);
    popup->Popup(100, 100);
    const std::vector<std::string> expected = {"popup tag 2", "update tag 2"};
    EXPECT_EQ(log, expected);
    // The menu is closed before the right-click check opens it again.
    popup->Handle()->hide();

    // A right click on a control opens its popup menu and names the control.
    auto* panel = new TCustomControl(&form);
    panel->SetParent(&form);
    panel->SetPopupMenu(popup);
    form.Show();
    // A synthetic context-menu event at (5,5) inside the panel, carrying the same point mapped to
    // global coordinates.
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), panel->Handle()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(panel->Handle(), &e);
    EXPECT_EQ(popup->PopupComponent(), panel);
    // The right click ran OnPopup and the update once more, adding two entries to the two logged
    // earlier.
    EXPECT_EQ(log.size(), 4u);
    popup->Handle()->hide();
}

// A right-aligned popup ends at the point, a left-aligned one starts there.
TEST(PopupMenu, AlignmentPlacesTheMenuAgainstThePoint)
{
    TForm form(nullptr);
    auto* popup = new TPopupMenu(&form);
    auto* item = new TMenuItem(&form);
    item->SetCaption("A rather long menu item");
    popup->Items()->Add(item);
    EXPECT_EQ(popup->Alignment(), TPopupAlignment::paLeft);
    popup->Popup(400, 300);
    EXPECT_EQ(popup->Handle()->x(), 400);
    // The width is kept to show that right alignment moves the menu without resizing it.
    const int Width = popup->Handle()->width();
    popup->Handle()->hide();
    popup->SetAlignment(TPopupAlignment::paRight);
    popup->Popup(400, 300);
    EXPECT_EQ(popup->Handle()->x() + popup->Handle()->width(), 400);
    EXPECT_EQ(popup->Handle()->width(), Width);
    popup->Handle()->hide();
}

TEST(MenuItem, RadioItemsOfAGroupExcludeEachOtherAndDisabledItemsDoNotClick)
{
    // Items 0 and 1 share group 1, and item 2 is alone in group 2. Checking item 1 must therefore
    // clear item 0 but leave item 2 checked.
    TMenuItem parent(nullptr);
    int clicks = 0;
    for (int i = 0; i < 3; ++i) {
        auto* item = new TMenuItem(&parent);
        item->SetRadioItem(true);
        item->SetGroupIndex(i < 2 ? 1 : 2);
        item->OnClick = [&](TObject*) { ++clicks; };
        parent.Add(item);
    }
    parent.Items(0)->SetChecked(true);
    parent.Items(2)->SetChecked(true);   // another group
    parent.Items(1)->SetChecked(true);
    EXPECT_FALSE(parent.Items(0)->Checked());
    EXPECT_TRUE(parent.Items(1)->Checked());
    EXPECT_TRUE(parent.Items(2)->Checked());
    // Triggering the QAction directly runs OnClick once.
    parent.Items(0)->Handle()->trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(parent.Items(0)->Checked()) << "Qt does not flip the check by itself";
    parent.Items(0)->SetEnabled(false);
    // Click on a disabled item must not reach OnClick, so clicks stays at 1.
    parent.Items(0)->Click();
    EXPECT_EQ(clicks, 1);
    // None of the items was given a name, so looking up "item" finds nothing.
    EXPECT_EQ(parent.Find("item"), nullptr);
}

TEST(ToolBar, ButtonsRunTheirActionsAndOpenTheirDropDownMenus)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 200);
    auto* images = new TImageList(&form);
    TBitmap glyph(16, 16);
    glyph.Canvas()->Brush()->SetColor(clRed);
    glyph.Canvas()->FillRect(Rect(4, 4, 12, 12));
    // The list gets one image, at index 0, masked on white; the action below refers to it by that
    // index.
    images->AddMasked(&glyph, clWhite);
    auto* bar = new TToolBar(&form);
    bar->SetParent(&form);
    bar->SetImages(images);
    auto* zero = new TAction(&form);
    zero->SetImageIndex(0);
    int zeros = 0;
    zero->OnExecute = [&](TObject*) { ++zeros; };
    auto* popup = new TPopupMenu(&form);
    bool popped = false;
    popup->OnPopup = [&](TObject*) { popped = true; };

    auto* b1 = new TToolButton(&form);
    b1->SetParent(bar);
    auto* sep = new TToolButton(&form);
    sep->SetStyle(tbsSeparator);
    sep->SetParent(bar);
    auto* b2 = new TToolButton(&form);
    b2->SetParent(bar);
    b2->SetAction(zero);
    b2->SetStyle(tbsDropDown);
    b2->SetDropdownMenu(popup);

    EXPECT_EQ(bar->Align(), alTop);
    EXPECT_EQ(bar->Width(), 400);
    EXPECT_EQ(b1->Left(), 0);
    // The buttons are laid out in order. The first button starts at 0 and the separator at 23, so
    // the first button takes 23 pixels; the drop-down button starts at 31, so the separator takes
    // 8.
    EXPECT_EQ(sep->Left(), 23);
    EXPECT_EQ(b2->Left(), 31);
    EXPECT_EQ(b2->ImageIndex(), 0);
    auto* qb = static_cast<QToolButton*>(b2->Handle());
    EXPECT_FALSE(qb->icon().isNull());
    EXPECT_EQ(qb->menu(), popup->Handle());
    qb->click();
    EXPECT_EQ(zeros, 1);
    // The arrow runs the menu until it closes.
    QTimer::singleShot(0, [&] { popup->Handle()->hide(); });
    qb->showMenu();
    EXPECT_TRUE(popped);

    // Too narrow for it: the button waits in the chevron's menu, its
    // drop-down menu as a submenu shown with the button's picture.
    form.Show();
    // Shrinking the shown form to 40 pixels and then idling lets the bar lay itself out again and
    // move b2 into the overflow.
    form.SetBounds(0, 0, 40, 200);
    RunIdle();
    ASSERT_TRUE(b2->InOverflow());
    // The chevron is looked up by its object name "ToolBarOverflow". Its menu is opened once, and
    // closed by the timer, before its actions are read.
    QMenu* more = bar->Handle()->findChild<QToolButton*>("ToolBarOverflow")->menu();
    QTimer::singleShot(0, [more] { more->hide(); });
    more->exec(QPoint(10, 10));
    ASSERT_FALSE(more->actions().isEmpty());
    QAction* last = more->actions().back();
    // The last overflow entry stands for b2: its submenu is b2's drop-down menu, and it carries an
    // icon.
    EXPECT_EQ(last->menu(), popup->Handle());
    EXPECT_FALSE(last->icon().isNull());
}

// A "-" item is a line without text, in menus and popups alike, and the
// drop-down menus open in the font of their window, as its menu bar does.
TEST(MenuItem, LinesAreSeparatorsAndMenusTakeTheWindowsFont)
{
    TForm form(nullptr);
    form.Font()->SetName("Liberation Serif");
    form.Font()->SetSize(14);
    auto* menu = new TMainMenu(&form);
    auto* file = new TMenuItem(&form);
    file->SetCaption("&File");
    menu->Items()->Add(file);
    auto* popup = new TPopupMenu(&form);
    for (TMenuItem* parent : {file, popup->Items()}) {
        for (const char* caption : {"&Open", "-", "E&xit"}) {
            auto* item = new TMenuItem(&form);
            item->SetCaption(caption);
            parent->Add(item);
        }
    }
    for (TMenuItem* parent : {file, popup->Items()}) {
        // Index 1 is the "-" item, both in File's drop-down menu and in the popup.
        QAction* line = parent->Items(1)->Handle();
        EXPECT_TRUE(line->isSeparator());
        EXPECT_TRUE(line->text().isEmpty());
        EXPECT_FALSE(parent->Items(0)->Handle()->isSeparator());
    }
    // An item that stops being a line gets its text back.
    file->Items(1)->SetCaption("&Close");
    EXPECT_FALSE(file->Items(1)->Handle()->isSeparator());
    EXPECT_EQ(file->Items(1)->Handle()->text().toStdString(), "&Close");

    form.Show();
    const QFont windowFont = form.Handle()->font();
    EXPECT_EQ(menu->MenuBar()->font().family(), windowFont.family());
    // File's drop-down is opened briefly, hidden by the zero-delay timer, so that its font is read
    // as it is when shown.
    QMenu* drop = file->SubMenu();
    QTimer::singleShot(0, [drop] { drop->hide(); });
    drop->exec(QPoint(10, 10));
    EXPECT_EQ(drop->font().family(), windowFont.family());
    EXPECT_EQ(drop->font().pointSize(), windowFont.pointSize());
    popup->Popup(50, 50);
    EXPECT_EQ(popup->Handle()->font().family(), windowFont.family());
    popup->Handle()->hide();
}

// A right-aligned popup ends at the point it opens at.
TEST(PopupMenu, RightAlignedEndsAtThePoint)
{
    TForm form(nullptr);
    auto* popup = new TPopupMenu(&form);
    auto* item = new TMenuItem(&form);
    item->SetCaption("Auto Re-scale");
    popup->Items()->Add(item);
    popup->SetAlignment(TPopupAlignment::paRight);
    popup->Popup(400, 300);
    const QRect r = popup->Handle()->geometry();
    // A tolerance of one pixel is allowed on the right edge, while the top edge must match the
    // point exactly.
    EXPECT_NEAR(r.x() + r.width(), 400, 1);
    EXPECT_EQ(r.y(), 300);
    popup->Handle()->hide();
}

// However it is aligned, a popup opened near a screen edge stays whole on
// the screen's available area.
TEST(PopupMenu, StaysOnTheScreen)
{
    TForm form(nullptr);
    auto* popup = new TPopupMenu(&form);
    auto* item = new TMenuItem(&form);
    item->SetCaption("A rather long menu item");
    popup->Items()->Add(item);
    // The available geometry of the primary screen, which leaves out areas the desktop reserves,
    // is the area every menu must fit in.
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        TPopupAlignment Alignment;
        QPoint At;
    };
    // Each point pushes the menu against a different edge: right-aligned near the left edge,
    // centred near the left edge, left-aligned near the right edge, and left-aligned near the
    // bottom-right corner.
    const Case Cases[] = {
        {TPopupAlignment::paRight, Area.topLeft() + QPoint(10, 10)},
        {TPopupAlignment::paCenter, Area.topLeft() + QPoint(5, 40)},
        {TPopupAlignment::paLeft, Area.topRight() + QPoint(-5, 40)},
        {TPopupAlignment::paLeft, Area.bottomRight() + QPoint(-5, -2)},
    };
    for (const Case& C : Cases) {
        popup->SetAlignment(C.Alignment);
        popup->Popup(C.At.x(), C.At.y());
        const QRect R = popup->Handle()->geometry();
        EXPECT_TRUE(Area.contains(R)) << static_cast<int>(C.Alignment) << " at " << C.At.x() << "," << C.At.y()
                                      << ": " << R.x() << "," << R.y() << " " << R.width() << "x" << R.height();
        popup->Handle()->hide();
    }
}

// A tool button of a disabled action is disabled and looks it (greyed text,
// not the font's colour); a separator draws a line; buttons that do not fit
// wait in the chevron's menu.
TEST(ToolBar, DisabledLooksDeadSeparatorsDrawAndOverflowGoesToTheChevron)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 100);
    auto* bar = new TToolBar(&form);
    bar->SetParent(&form);
    bar->SetShowCaptions(true);
    bar->SetButtonWidth(70);
    std::vector<TAction*> actions;
    std::vector<TToolButton*> buttons;
    int runs = 0;
    // The separator is created in the second iteration, just before button 1, so it sits at index
    // 1 of the bar and each later button follows it.
    for (int i = 0; i < 6; ++i) {
        auto* a = new TAction(&form);
        a->SetCaption("Button " + std::to_string(i));
        a->OnExecute = [&](TObject*) { ++runs; };
        actions.push_back(a);
        if (i == 1) {
            auto* sep = new TToolButton(&form);
            sep->SetStyle(tbsSeparator);
            sep->SetParent(bar);
        }
        auto* b = new TToolButton(&form);
        b->SetParent(bar);
        b->SetAction(a);
        buttons.push_back(b);
    }
    form.Show();
    RunIdle();

    actions[0]->SetEnabled(false);
    auto* qb = static_cast<QToolButton*>(buttons[0]->Handle());
    EXPECT_FALSE(qb->isEnabled());
    // The disabled palette's button-text colour must differ from the active one; this is what
    // makes the disabled button show greyed text.
    EXPECT_NE(qb->palette().color(QPalette::Disabled, QPalette::ButtonText),
              qb->palette().color(QPalette::Active, QPalette::ButtonText));

    TToolButton* sep = bar->Buttons(1);
    // The separator's grab is scanned for any pixel that differs from the first pixel of its row;
    // finding one means a line was drawn.
    const QImage line = sep->Handle()->grab().toImage();
    bool drawn = false;
    for (int y = 0; y < line.height() && !drawn; ++y)
        for (int x = 1; x < line.width() && !drawn; ++x)
            drawn = line.pixel(x, y) != line.pixel(0, y);
    EXPECT_TRUE(drawn) << "the separator shows a line";

    // 300 pixels hold three 70-pixel buttons and the separator beside the
    // chevron; the rest wait in its menu, which runs them.
    EXPECT_TRUE(bar->OverflowShown());
    // Button 2 is the last one left on the bar; button 4 is in the overflow and hidden from the
    // bar.
    EXPECT_FALSE(buttons[2]->InOverflow());
    EXPECT_TRUE(buttons[4]->InOverflow());
    EXPECT_FALSE(buttons[4]->Handle()->isVisible());
    QToolButton* chevron = bar->Handle()->findChild<QToolButton*>("ToolBarOverflow");
    ASSERT_NE(chevron, nullptr);
    EXPECT_LE(chevron->geometry().right(), bar->Width());
    QMenu* more = chevron->menu();
    QTimer::singleShot(0, [more] { more->hide(); });
    more->exec(QPoint(10, 10));
    ASSERT_FALSE(more->actions().isEmpty());
    QAction* last = more->actions().back();
    // The last entry in the chevron's menu is the last button, "Button 5"; triggering it must run
    // its action exactly once.
    EXPECT_EQ(last->text().toStdString(), "Button 5");
    last->trigger();
    EXPECT_EQ(runs, 1);

    // Wide enough: no chevron, every button on the bar.
    form.SetBounds(0, 0, 900, 100);
    RunIdle();
    EXPECT_FALSE(bar->OverflowShown());
    EXPECT_FALSE(buttons[5]->InOverflow());
    EXPECT_TRUE(buttons[5]->Handle()->isVisible());
}

struct TShortCutCase {
    TShortCut ShortCut;
    const char* Text;
};

TEST(ShortCut, TextRoundTrip)
{
    // Each row is checked both ways: the shortcut turned into text, and that text turned back into
    // the same shortcut. scNone pairs with the empty string.
    const TShortCutCase cases[] = {
        {ShortCut('S', {ssCtrl}), "Ctrl+S"},
        {ShortCut(VK_F5, {ssShift}), "Shift+F5"},
        {ShortCut(VK_DELETE, {}), "Del"},
        {ShortCut('1', {ssCtrl, ssAlt}), "Ctrl+Alt+1"},
        {scNone, ""},
    };
    for (const TShortCutCase& c : cases) {
        EXPECT_EQ(ShortCutToText(c.ShortCut), c.Text);
        EXPECT_EQ(TextToShortCut(c.Text), c.ShortCut) << c.Text;
    }
    // Parsing accepts the lower-case "ctrl+s" as Ctrl+S, and an unknown key name gives scNone.
    EXPECT_EQ(TextToShortCut("ctrl+s"), ShortCut('S', {ssCtrl}));
    EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), scNone);
    // A single ampersand is dropped and a doubled one becomes a literal ampersand.
    EXPECT_EQ(StripHotkey("&Save && Exit"), "Save & Exit");
}

}  // namespace
