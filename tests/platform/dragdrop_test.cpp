// Drag and drop between controls: starting a drag by a press or by code,
// the targets' answers while the mouse moves, the cursor, the drop or its
// refusal, cancelling, drag objects of the program's own, and controls
// freed while a drag is on.
#include "platform/application/Application.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "tests/support/DragMouse.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Gives "none" for no object, a component's Name, and "object" for anything else, such as a drag
// object of the program's own.
std::string NameOf(TObject* O)
{
    if (!O)
        return "none";
    if (auto* c = dynamic_cast<TComponent*>(O))
        return c->Name();
    return "object";
}

// Formats a point as "X,Y" so each log line carries the coordinates the handler received.
std::string At(int X, int Y)
{
    return std::to_string(X) + "," + std::to_string(Y);
}

const char* StateName(TDragState State)
{
    // Any state other than enter or move is logged as "leave".
    return State == dsDragEnter ? "enter" : State == dsDragMove ? "move" : "leave";
}

// Qt's cursor over every window, none when no cursor is set.
Qt::CursorShape OverrideShape()
{
    // Blank stands for "no override cursor", so tests can compare shapes without checking for null
    // first.
    const QCursor* c = QApplication::overrideCursor();
    return c ? c->shape() : Qt::BlankCursor;
}

// A window with a dragged panel and three targets: one that takes the drop,
// one that refuses it, one that does not listen. Every event is written
// down.
struct TDragRig {
    // The form owns every panel, so destroying the rig frees them with it.
    TForm Form{nullptr};
    TPanel* Source;
    TPanel* Taker;
    TPanel* Refuser;
    TPanel* Plain;
    Events Log;

    TDragRig()
    {
        Form.SetBounds(40, 30, 420, 200);
        Source = Panel("Source", 10);
        Taker = Panel("Taker", 110);
        Refuser = Panel("Refuser", 210);
        Plain = Panel("Plain", 310);
        Source->SetDragMode(dmAutomatic);
        // The handler leaves the drag object empty, so targets see the panel itself as the source.
        Source->OnStartDrag = [this](TObject* Sender, std::unique_ptr<TDragObject>&) {
            Log.push_back("start " + NameOf(Sender));
        };
        Source->OnEndDrag = [this](TObject* Sender, TObject* Target, int X, int Y) {
            Log.push_back("end " + NameOf(Sender) + " on " + NameOf(Target) + " " + At(X, Y));
        };
        // Taker leaves Accept as it arrives, and the test cases show it then takes the drop; only
        // Refuser turns it down.
        for (TPanel* p : {Taker, Refuser})
            p->OnDragOver = [this](TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
                Log.push_back(NameOf(Sender) + " " + StateName(State) + " " + NameOf(Source) + " " + At(X, Y));
                if (Sender == Refuser)
                    Accept = false;
            };
        Taker->OnDragDrop = [this](TObject* Sender, TObject* Source, int X, int Y) {
            Log.push_back(NameOf(Sender) + " takes " + NameOf(Source) + " " + At(X, Y));
        };
        Form.Show();
    }
    // Panels are 80 wide at left offsets of 10, 110, 210 and 310, with gaps between them, so each
    // move lands on exactly one panel.
    TPanel* Panel(const char* Name, int Left)
    {
        auto* p = new TPanel(&Form);
        p->SetName(Name);
        p->SetParent(&Form);
        p->SetBounds(Left, 10, 80, 60);
        return p;
    }
    void Press(int X = 5, int Y = 5) { Source->WidgetMouseDown(mbLeft, {}, X, Y, false); }
    // X and Y are in C's client coordinates; the mouse stays held from the earlier Press.
    void MoveOver(TControl* C, int X, int Y) { MoveHeldMouse(Source, C, X, Y); }
    void Release(int X = 5, int Y = 5) { Source->WidgetMouseUp(mbLeft, {}, X, Y); }
    // Swapping hands back what has been logged so far and leaves the log empty, so each check sees
    // only the new events.
    Events Take()
    {
        Events L;
        L.swap(Log);
        return L;
    }
};

struct TMove {
    const char* Over;
    int X, Y;
};

struct TDropCase {
    const char* Name;
    std::vector<TMove> Moves;
    bool Escape;   // else released
    Events Expected;
};

TEST(DragDrop, TargetsAnswerWhileTheMouseMovesAndTheLastAnswerDecidesTheDrop)
{
    // In every case, the target that accepted last gets "leave" before the drop, at the last point
    // the mouse moved to. In the taken case, that point is 21,32 for leave, takes and end. A drag
    // that ends without a taking target ends on none at 0,0.
    const TDropCase cases[] = {
        {"taken",
         {{"Taker", 20, 30}, {"Taker", 21, 32}},
         false,
         {"start Source", "Taker enter Source 20,30", "Taker move Source 20,30", "Taker move Source 21,32",
          "Taker leave Source 21,32", "Taker takes Source 21,32", "end Source on Taker 21,32"}},
        {"refused",
         {{"Refuser", 5, 6}},
         false,
         {"start Source", "Refuser enter Source 5,6", "Refuser move Source 5,6", "Refuser leave Source 5,6",
          "end Source on none 0,0"}},
        {"on a control that does not listen", {{"Plain", 40, 40}}, false, {"start Source", "end Source on none 0,0"}},
        {"from one target to the next",
         {{"Taker", 70, 3}, {"Refuser", 1, 3}},
         false,
         {"start Source", "Taker enter Source 70,3", "Taker move Source 70,3", "Taker leave Source 70,3",
          "Refuser enter Source 1,3", "Refuser move Source 1,3", "Refuser leave Source 1,3",
          "end Source on none 0,0"}},
        {"back from a refusing target",
         {{"Refuser", 1, 3}, {"Taker", 8, 9}},
         false,
         {"start Source", "Refuser enter Source 1,3", "Refuser move Source 1,3", "Refuser leave Source 1,3",
          "Taker enter Source 8,9", "Taker move Source 8,9", "Taker leave Source 8,9", "Taker takes Source 8,9",
          "end Source on Taker 8,9"}},
        {"cancelled by Escape",
         {{"Taker", 20, 30}},
         true,
         {"start Source", "Taker enter Source 20,30", "Taker move Source 20,30", "Taker leave Source 20,30",
          "end Source on none 0,0"}},
        {"outside every window", {{"Taker", 20, 900}}, false, {"start Source", "end Source on none 0,0"}},
    };
    // Each case builds a fresh rig, so no drag state or handler changes carry from one case to the
    // next.
    for (const TDropCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDragRig R;
        R.Press();
        EXPECT_TRUE(R.Source->Dragging());
        for (const TMove& m : c.Moves)
            R.MoveOver(R.Form.FindChildControl(m.Over), m.X, m.Y);
        if (c.Escape) {
            // The key is passed through a variable, which lets the call take it by reference; the
            // true result says the key was handled.
            uint16_t key = VK_ESCAPE;
            EXPECT_TRUE(R.Taker->WidgetKeyDown(key, {}));
        } else {
            R.Release();
        }
        EXPECT_EQ(R.Take(), c.Expected);
        // After a drop, a refusal or a cancel, the drag is over and the override cursor is gone.
        EXPECT_FALSE(R.Source->Dragging());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(DragDrop, TheCursorShowsWhetherTheTargetAccepts)
{
    TDragRig R;
    R.Source->SetDragCursor(crHandPoint);
    R.Press();
    R.MoveOver(R.Taker, 10, 10);
    EXPECT_EQ(OverrideShape(), Qt::PointingHandCursor);
    R.MoveOver(R.Refuser, 10, 10);
    EXPECT_EQ(OverrideShape(), Qt::ForbiddenCursor);
    R.MoveOver(R.Plain, 10, 10);
    // A control with no OnDragOver counts as refusing, just like Refuser.
    EXPECT_EQ(OverrideShape(), Qt::ForbiddenCursor);
    // The target's answer may change as the mouse moves on it.
    R.Taker->OnDragOver = [](TObject*, TObject*, int X, int, TDragState, bool& Accept) { Accept = X < 40; };
    R.MoveOver(R.Taker, 50, 10);
    EXPECT_EQ(OverrideShape(), Qt::ForbiddenCursor);
    R.MoveOver(R.Taker, 30, 10);
    EXPECT_EQ(OverrideShape(), Qt::PointingHandCursor);
    R.Release();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(DragDrop, AnAutomaticDragTakesTheLeftPressWhereAClickWouldBe)
{
    TDragRig R;
    R.Source->OnMouseDown = [&](TObject*, TMouseButton B, TShiftState, int, int) {
        R.Log.push_back(B == mbLeft ? "down left" : "down right");
    };
    R.Source->OnClick = [&](TObject*) { R.Log.push_back("click"); };
    R.Press();
    R.Release();
    // The left press goes to the drag only: neither OnMouseDown nor OnClick hears it.
    EXPECT_EQ(R.Take(), (Events{"start Source", "end Source on none 0,0"}));

    // A right press is not taken by the drag, so OnMouseDown sees it; no click follows it.
    R.Source->WidgetMouseDown(mbRight, {}, 5, 5, false);
    R.Source->WidgetMouseUp(mbRight, {}, 5, 5);
    EXPECT_EQ(R.Take(), Events{"down right"});

    // A manual or a docking control is clicked as before: controls do not dock.
    for (auto set : {+[](TControl* C) { C->SetDragMode(dmManual); },
                     +[](TControl* C) { C->SetDragKind(dkDock); }}) {
        // Each pass first restores automatic mode, so only the setting under test differs from the
        // rig.
        R.Source->SetDragMode(dmAutomatic);
        set(R.Source);
        R.Press();
        R.Release();
        EXPECT_EQ(R.Take(), (Events{"down left", "click"}));
    }
}

TEST(DragDrop, BeginDragWaitsForTheThresholdUnlessImmediate)
{
    TDragRig R;
    R.Source->SetDragMode(dmManual);
    // Minus one is passed while the default threshold is tested; it is set to 40 later in the
    // test.
    int threshold = -1;
    R.Source->OnMouseDown = [&](TObject* Sender, TMouseButton, TShiftState, int, int) {
        static_cast<TControl*>(Sender)->BeginDrag(false, threshold);
    };
    R.Source->OnClick = [&](TObject*) { R.Log.push_back("click"); };

    // Four pixels are not yet a drag; a release then ends it with no target
    // and no click.
    R.Press(10, 10);
    R.Source->WidgetMouseMove({ssLeft}, 14, 14);
    R.Source->WidgetMouseMove({ssLeft}, 6, 6);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    R.Release(6, 6);
    EXPECT_EQ(R.Take(), (Events{"start Source", "end Source on none 0,0"}));

    // Five pixels start it where the mouse is then.
    R.Press(10, 10);
    // Moving from 10,10 to 15,10 is five pixels on one axis, so the cursor override appears.
    R.Source->WidgetMouseMove({ssLeft}, 15, 10);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    R.MoveOver(R.Taker, 1, 2);
    R.Release();
    EXPECT_EQ(R.Take(), (Events{"start Source", "Taker enter Source 1,2", "Taker move Source 1,2",
                                "Taker leave Source 1,2", "Taker takes Source 1,2", "end Source on Taker 1,2"}));

    // A threshold of its own.
    threshold = 40;
    R.Press(10, 10);
    // Moving from 10,10 to 49,49 is 39 on each axis, which stays under the threshold of 40.
    R.Source->WidgetMouseMove({ssLeft}, 49, 49);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    R.Release(49, 49);
    EXPECT_EQ(R.Take(), (Events{"start Source", "end Source on none 0,0"}));

    // Begun by code with the mouse over a target: it answers at once.
    R.Source->OnMouseDown = nullptr;
    R.Source->OnMouseMove = [&](TObject*, TShiftState, int, int) { R.Source->BeginDrag(true); };
    R.MoveOver(R.Taker, 3, 4);
    EXPECT_TRUE(R.Source->Dragging());
    R.Source->BeginDrag(true);   // ignored: a drag is on
    // Ending with a drop delivers it to Taker, which accepted at 3,4.
    R.Source->EndDrag(true);
    EXPECT_EQ(R.Take(), (Events{"start Source", "Taker enter Source 3,4", "Taker move Source 3,4",
                                "Taker leave Source 3,4", "Taker takes Source 3,4", "end Source on Taker 3,4"}));
    // The test expects a form to refuse to be dragged.
    EXPECT_THROW(R.Form.BeginDrag(true), EInvalidOperation);
}

// A drag object of the program's own: its cursor, its end, its life.
class TTestDragObject : public TDragObject {
public:
    // The log and the flag are held by reference, so both must outlive the object; the
    // destructor's flag shows when the platform frees it.
    TTestDragObject(Events& ALog, bool& AFreed) : FLog(ALog), FFreed(AFreed) {}
    ~TTestDragObject() override { FFreed = true; }
    // The cross shows over a target that accepts and the size-all cursor elsewhere; the test reads
    // them back as the Qt cross and size-all shapes.
    TCursor GetDragCursor(bool Accepted, int X, int Y) override { return Accepted ? crCross : crSizeAll; }
    void Finished(TObject* Target, int X, int Y, bool Accepted) override
    {
        FLog.push_back("finished on " + NameOf(Target) + " " + At(X, Y) + (Accepted ? " accepted" : " refused"));
    }

private:
    Events& FLog;
    bool& FFreed;
};

TEST(DragDrop, AnObjectFromOnStartDragIsTheSourceShowsItsCursorAndIsFreedAtTheEnd)
{
    TDragRig R;
    bool freed = false;
    TObject* given = nullptr;
    R.Source->OnStartDrag = [&](TObject*, std::unique_ptr<TDragObject>& Object) {
        Object = std::make_unique<TTestDragObject>(R.Log, freed);
        given = Object.get();
    };
    R.Taker->OnDragDrop = [&](TObject*, TObject* Source, int X, int Y) {
        R.Log.push_back(std::string(Source == given ? "takes the object " : "takes something else ") + At(X, Y));
    };
    R.Press();
    R.MoveOver(R.Refuser, 4, 4);
    EXPECT_EQ(OverrideShape(), Qt::SizeAllCursor);
    R.MoveOver(R.Taker, 7, 8);
    EXPECT_EQ(OverrideShape(), Qt::CrossCursor);
    EXPECT_FALSE(freed);
    R.Release();
    // The object hears the end; the control's OnEndDrag is the default
    // object's.
    EXPECT_EQ(R.Take(), (Events{"Refuser enter object 4,4", "Refuser move object 4,4", "Refuser leave object 4,4",
                                "Taker enter object 7,8", "Taker move object 7,8", "Taker leave object 7,8",
                                "takes the object 7,8", "finished on Taker 7,8 accepted"}));
    EXPECT_TRUE(freed);

    freed = false;
    R.Press();
    R.MoveOver(R.Refuser, 4, 4);
    R.Release();
    // Unlike OnEndDrag, which reports none, Finished is given the refusing target, but still at
    // 0,0.
    EXPECT_EQ(R.Take().back(), "finished on Refuser 0,0 refused");
    EXPECT_TRUE(freed);
}

TEST(DragDrop, QtsMouseAndKeyMessagesDriveTheDragAndStayFromTheWidget)
{
    TDragRig R;
    auto* edit = new TEdit(&R.Form);
    edit->SetName("Edit");
    edit->SetParent(&R.Form);
    edit->SetBounds(10, 100, 120, 24);
    edit->SetText("some text");
    edit->SetDragMode(dmAutomatic);
    edit->OnEndDrag = R.Source->OnEndDrag;
    auto* line = static_cast<QLineEdit*>(edit->Handle());
    line->setCursorPosition(0);
    // The event goes to the line edit, with the point converted from Over's client coordinates to
    // the edit's. Move events carry no button, and a release carries no held button.
    auto send = [&](QEvent::Type Type, TControl* Over, int X, int Y) {
        const TPoint p = edit->ScreenToClient(Over->ClientToScreen({X, Y}));
        const QPointF local(p.X, p.Y);
        const QPointF global = line->mapToGlobal(local);
        const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(Type, local, global, button, held, Qt::NoModifier);
        QApplication::sendEvent(line, &e);
    };
    send(QEvent::MouseButtonPress, edit, 30, 10);
    // Thirty pixels from the press are past the threshold, so the drag starts here.
    send(QEvent::MouseMove, edit, 60, 10);
    send(QEvent::MouseMove, R.Taker, 12, 13);
    send(QEvent::MouseButtonRelease, R.Taker, 12, 13);
    EXPECT_EQ(R.Take(), (Events{"Taker enter Edit 12,13", "Taker move Edit 12,13", "Taker leave Edit 12,13",
                                "Taker takes Edit 12,13", "end Edit on Taker 12,13"}));
    // The edit neither placed its caret nor selected text.
    EXPECT_EQ(line->cursorPosition(), 0);
    EXPECT_FALSE(line->hasSelectedText());

    send(QEvent::MouseButtonPress, edit, 30, 10);
    send(QEvent::MouseMove, R.Taker, 12, 13);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(line, &escape);
    EXPECT_FALSE(edit->Dragging());
    EXPECT_EQ(R.Take().back(), "end Edit on none 0,0");
    send(QEvent::MouseButtonRelease, R.Taker, 12, 13);
    // Once Escape has ended the drag, the later release produces no drag events.
    EXPECT_TRUE(R.Take().empty());
}

TEST(DragDrop, AControlFreedWhileADragIsOnHearsNoMoreOfIt)
{
    {
        // The target goes: the drop finds none.
        TDragRig R;
        R.Press();
        R.MoveOver(R.Taker, 20, 20);
        // The target is freed while it holds the drag; the release then gets neither leave nor
        // takes from it.
        delete R.Taker;
        R.Release();
        EXPECT_EQ(R.Take(), (Events{"start Source", "Taker enter Source 20,20", "Taker move Source 20,20",
                                    "end Source on none 0,0"}));
    }
    {
        // The source goes (a target's handler frees it): the drag ends with
        // no word to anyone, and the mouse works as before.
        TDragRig R;
        R.Refuser->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool&) {
            R.Log.push_back("over");
            delete R.Source;
            // Clearing the rig's pointer keeps later rig calls from reaching the freed panel.
            R.Source = nullptr;
        };
        R.Taker->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { R.Log.push_back("down"); };
        R.Press();
        R.MoveOver(R.Refuser, 5, 5);
        // Freeing the source also drops the override cursor.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        R.Taker->WidgetMouseMove({}, 5, 5);
        R.Taker->WidgetMouseDown(mbLeft, {}, 5, 5, false);
        R.Taker->WidgetMouseUp(mbLeft, {}, 5, 5);
        // Only one "over" appears, with no end and no start of another drag, and Taker's own press
        // reaches its handler normally.
        EXPECT_EQ(R.Take(), (Events{"start Source", "over", "down"}));
    }
}

}  // namespace
