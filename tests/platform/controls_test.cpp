// Controls: placement, alignment, anchors and size constraints, the backing
// image of painting controls, mouse and key messages, the tab order, what
// controls take from their parent, names, and the list controls.
#include "platform/application/Application.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/private/ControlsQt.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/LookOut.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Five rounds of at most 20 ms each, so events posted while earlier ones were handled (a paint
// after a layout, a focus change) are handled too, within about 100 ms.
void ProcessEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Grabs what the widget renders and masks off the alpha byte, so a red pixel compares equal to
// 0xFF0000.
QRgb PixelOf(TControl* Control, int X, int Y)
{
    return Control->Handle()->grab().toImage().pixel(X, Y) & 0xFFFFFFu;
}

// Expected is in the parent's client coordinates, as Rect(Left, Top, Right, Bottom).
struct TAlignCase {
    const char* Name;
    TAlign Align;
    TRect Expected;
};

// The order is top, bottom, left, right, then client, whatever the creation order. In a 400 by 300
// form, the 30-high top panel takes rows 0 to 30 and the 20-high bottom panel takes 280 to 300.
// The 50-wide left and 40-wide right panels fill rows 30 to 280 at their edges (0 to 50 and 360 to
// 400), and the client panel gets what is left, 50 to 360.
TEST(Align, PanelsShareTheClientAreaInTheClassLibraryOrder)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    // Created in an order that differs from the alignment order on purpose.
    auto make = [&](const char* Name, TAlign A, int W, int H) {
        auto* p = new TPanel(&form);
        p->SetName(Name);
        p->SetBounds(0, 0, W, H);
        p->SetParent(&form);
        p->SetAlign(A);
        return p;
    };
    make("pnlClient", alClient, 10, 10);
    make("pnlLeft", alLeft, 50, 10);
    make("pnlBottom", alBottom, 10, 20);
    make("pnlTop", alTop, 10, 30);
    make("pnlRight", alRight, 40, 10);

    const TAlignCase cases[] = {
        {"pnlTop", alTop, Rect(0, 0, 400, 30)},
        {"pnlBottom", alBottom, Rect(0, 280, 400, 300)},
        {"pnlLeft", alLeft, Rect(0, 30, 50, 280)},
        {"pnlRight", alRight, Rect(360, 30, 400, 280)},
        {"pnlClient", alClient, Rect(50, 30, 360, 280)},
    };
    for (const TAlignCase& c : cases) {
        // FindComponent searches what the form owns, by the name given with SetName.
        auto* p = dynamic_cast<TControl*>(form.FindComponent(c.Name));
        ASSERT_NE(p, nullptr) << c.Name;
        EXPECT_EQ(p->BoundsRect(), c.Expected) << c.Name;
        // The Qt widget must carry the same place; QRect takes width and height where Rect takes
        // right and bottom.
        EXPECT_EQ(p->Handle()->geometry(), QRect(c.Expected.Left, c.Expected.Top, c.Expected.Width(),
                                                 c.Expected.Height()))
            << c.Name;
    }

    // Hiding the top panel gives its room to the others; a resize of the
    // form lays everything out again.
    dynamic_cast<TControl*>(form.FindComponent("pnlTop"))->SetVisible(false);
    // Without the top panel, the left, right and client panels start at row 0; at width 500 the
    // right panel moves to 460 to 500 and the client panel widens to 460.
    form.SetBounds(0, 0, 500, 300);
    EXPECT_EQ(dynamic_cast<TControl*>(form.FindComponent("pnlLeft"))->BoundsRect(), Rect(0, 0, 50, 280));
    EXPECT_EQ(dynamic_cast<TControl*>(form.FindComponent("pnlClient"))->BoundsRect(), Rect(50, 0, 460, 280));
    EXPECT_EQ(dynamic_cast<TControl*>(form.FindComponent("pnlRight"))->BoundsRect(), Rect(460, 0, 500, 280));
}

// The raised bevel of 1 pixel plus the border of 2 pixels insets aligned children by 3 on every
// side, so a 200-wide host gives them 3 to 197. The upper panel, 25 high, takes 3 to 28, and the
// lower one, 40 high, follows at 28 to 68.
TEST(Align, ControlsOfOneAlignmentKeepTheirOrderAndStayInsideBevels)
{
    TPanel host(nullptr);
    host.SetBounds(0, 0, 200, 200);
    host.SetBevelOuter(bvRaised);   // 1 pixel
    host.SetBorderWidth(2);
    auto* lower = new TPanel(&host);
    // Created first and placed lower down, so creation order and position disagree.
    lower->SetBounds(0, 100, 10, 40);
    lower->SetParent(&host);
    lower->SetAlign(alTop);
    auto* upper = new TPanel(&host);
    upper->SetBounds(0, 0, 10, 25);
    upper->SetParent(&host);
    upper->SetAlign(alTop);
    // The one that was higher up stays on top, whatever the creation order.
    EXPECT_EQ(upper->BoundsRect(), Rect(3, 3, 197, 28));
    EXPECT_EQ(lower->BoundsRect(), Rect(3, 28, 197, 68));
    // A changed height moves the one below.
    upper->SetHeight(35);
    EXPECT_EQ(lower->BoundsRect(), Rect(3, 38, 197, 78));
}

struct TAnchorCase {
    const char* Name;
    TAnchors Anchors;
    TRect Resized;   // in a parent grown from 200 x 100 to 300 x 160
};

// The child is at 20,10, 40 by 20, in a 200 by 100 parent that grows by 100 by 60. Right: the 140
// to the right edge is kept, so Left = 300 - 140 - 40 = 120. Bottom: the 70 below is kept, so Top
// = 160 - 70 - 20 = 70. Two opposite anchors stretch instead, to 140 wide or 80 high. None: the
// centre at 20% of each side moves to 60,32, so Left 40 and Top 22.
TEST(Anchors, AnchoredControlsKeepTheirDistancesWhenTheParentIsResized)
{
    const TAnchorCase cases[] = {
        {"left top", {akLeft, akTop}, Bounds(20, 10, 40, 20)},
        {"right", {akTop, akRight}, Bounds(120, 10, 40, 20)},
        {"left right", {akLeft, akTop, akRight}, Bounds(20, 10, 140, 20)},
        {"bottom", {akLeft, akBottom}, Bounds(20, 70, 40, 20)},
        {"top bottom", {akLeft, akTop, akBottom}, Bounds(20, 10, 40, 80)},
        {"right bottom", {akRight, akBottom}, Bounds(120, 70, 40, 20)},
        {"all sides", {akLeft, akTop, akRight, akBottom}, Bounds(20, 10, 140, 80)},
        // The centre (40, 20) stays at the same share of the parent.
        {"none", {}, Bounds(40, 22, 40, 20)},
    };
    for (const TAnchorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh parent for each case, so no anchor distances carry over from the one before.
        TWinControl parent(nullptr);
        parent.SetBounds(0, 0, 200, 100);
        auto* child = new TWinControl(&parent);
        child->SetParent(&parent);
        // Bounds come before anchors, so the distances are measured from 20,10 in the 200 by 100
        // parent.
        child->SetBounds(20, 10, 40, 20);
        child->SetAnchors(c.Anchors);
        parent.SetBounds(0, 0, 300, 160);
        EXPECT_EQ(child->BoundsRect(), c.Resized);
        EXPECT_EQ(child->Handle()->geometry(),
                  QRect(c.Resized.Left, c.Resized.Top, c.Resized.Width(), c.Resized.Height()));
        // Back to the first size: back to the first place, nothing lost to
        // rounding.
        parent.SetBounds(0, 0, 200, 100);
        EXPECT_EQ(child->BoundsRect(), Bounds(20, 10, 40, 20));
    }

    // A control placed anew keeps its new distances; an aligned one follows
    // its alignment.
    TWinControl parent(nullptr);
    parent.SetBounds(0, 0, 200, 100);
    auto* right = new TWinControl(&parent);
    right->SetParent(&parent);
    right->SetAnchors({akTop, akRight});
    // Placed after anchoring, the control keeps 20 pixels to the right edge of the 200-wide
    // parent; at width 400 that gives Left 350.
    right->SetBounds(150, 0, 30, 10);
    auto* top = new TWinControl(&parent);
    top->SetParent(&parent);
    top->SetAnchors({akTop, akRight});
    // Alignment wins over the anchors: an alTop control spans the whole width, 0 to 400.
    top->SetAlign(alTop);
    top->SetHeight(10);
    parent.SetWidth(400);
    EXPECT_EQ(right->Left(), 350);
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 400, 10));
    // Moved to 100 in the 400-wide parent, the distance to the right edge is now 400 - 130 = 270;
    // at width 300 that gives 300 - 270 - 30 = 0.
    right->SetLeft(100);
    parent.SetWidth(300);
    EXPECT_EQ(right->Left(), 0);
}

// A bound of 0 means none. Width and Height are the size SetBounds asks for, and Expected is the
// size it gives.
struct TConstraintCase {
    const char* Name;
    int MinWidth, MinHeight, MaxWidth, MaxHeight;
    int Width, Height;      // asked for
    TRect Expected;         // from Left 5, Top 6
};

TEST(Constraints, SizesStayWithinTheBounds)
{
    const TConstraintCase cases[] = {
        {"none", 0, 0, 0, 0, 3, 900, Bounds(5, 6, 3, 900)},
        {"minimum", 50, 30, 0, 0, 10, 10, Bounds(5, 6, 50, 30)},
        {"maximum", 0, 0, 80, 40, 100, 100, Bounds(5, 6, 80, 40)},
        {"within", 50, 30, 80, 40, 60, 35, Bounds(5, 6, 60, 35)},
        {"width only", 50, 0, 80, 0, 100, 1, Bounds(5, 6, 80, 1)},
    };
    // In "width only" the height bounds are 0, so a height of 1 is kept while the asked-for width
    // of 100 is cut to 80.
    for (const TConstraintCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWinControl control(nullptr);
        control.Constraints()->SetMinWidth(c.MinWidth);
        control.Constraints()->SetMinHeight(c.MinHeight);
        control.Constraints()->SetMaxWidth(c.MaxWidth);
        control.Constraints()->SetMaxHeight(c.MaxHeight);
        // Constraints are in place before the size is asked for, so SetBounds itself clamps it.
        control.SetBounds(5, 6, c.Width, c.Height);
        EXPECT_EQ(control.BoundsRect(), c.Expected);
        // The clamped size also reaches the Qt widget.
        EXPECT_EQ(control.Handle()->size(), QSize(c.Expected.Width(), c.Expected.Height()));
    }

    // A new bound applies at once, also to the window the user sizes; the
    // bounds never cross; a negative bound is none.
    TWinControl control(nullptr);
    control.SetBounds(0, 0, 100, 100);
    // The width is cut at once, and the widget's own maximum is set, so a size the user drags also
    // stays within it.
    control.Constraints()->SetMaxWidth(60);
    EXPECT_EQ(control.Width(), 60);
    EXPECT_EQ(control.Handle()->maximumWidth(), 60);
    // A minimum above the maximum raises the maximum with it, so the two never cross; the width
    // grows to 70.
    control.Constraints()->SetMinWidth(70);
    EXPECT_EQ(control.Constraints()->MaxWidth(), 70);
    EXPECT_EQ(control.Width(), 70);
    // A maximum below the minimum lowers the minimum to 20 in turn.
    control.Constraints()->SetMaxWidth(20);
    EXPECT_EQ(control.Constraints()->MinWidth(), 20);
    EXPECT_EQ(control.Width(), 20);
    // A negative bound is stored as 0, no bound, and the widget's maximum goes back to Qt's
    // largest size.
    control.Constraints()->SetMaxWidth(-5);
    EXPECT_EQ(control.Constraints()->MaxWidth(), 0);
    EXPECT_EQ(control.Handle()->maximumWidth(), QWIDGETSIZE_MAX);

    // Alignment cannot stretch a control past its bounds.
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* panel = new TPanel(&form);
    // The bound is set before the panel is aligned; alClient alone would make it 400 wide.
    panel->Constraints()->SetMaxWidth(100);
    panel->SetParent(&form);
    panel->SetAlign(alClient);
    EXPECT_EQ(panel->Width(), 100);
}

// A custom control that fills itself in its colour and counts its paints.
class TProbeControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // How often Paint ran; the tests compare it across steps to see whether drawing ran Paint.
    int Paints = 0;

protected:
    // Paints the whole client area white, so a pixel drawn outside Paint shows until the next
    // Paint wipes it.
    void Paint() override
    {
        ++Paints;
        Canvas()->Brush()->SetColor(clWhite);
        Canvas()->FillRect(ClientRect());
    }
};

TEST(CustomControl, DrawingOutsidePaintShowsAtTheNextPaintAndUpdatesOnlyThatRectangle)
{
    TForm form(nullptr);
    form.SetBounds(10, 10, 300, 200);
    auto* probe = new TProbeControl(&form);
    probe->SetBounds(0, 0, 200, 100);
    probe->SetParent(&form);
    form.Show();
    ProcessEvents();
    // Counted after the first show, so later rises come only from what the test does.
    const int paints = probe->Paints;
    ASSERT_GE(paints, 1);
    ASSERT_EQ(PixelOf(probe, 50, 50), 0xFFFFFFu);

    // A short red line drawn at once, as a chart adds a new segment.
    probe->Canvas()->Pen()->SetColor(clRed);
    // Drawn on the canvas while no paint is running, as a chart adds a segment between paints.
    probe->Canvas()->MoveTo(40, 50);
    probe->Canvas()->LineTo(60, 50);
    ProcessEvents();
    // LastExposed is the rectangle the last update covered. It must hold the drawn line, columns
    // 40 to 60 of row 50, and stay below a quarter of the 200 by 100 control, 5000 pixels, so only
    // the drawn area was sent on.
    const QRect exposed = probe->Painter()->LastExposed();
    EXPECT_TRUE(exposed.contains(QRect(40, 50, 20, 1))) << exposed.x() << "," << exposed.y() << " "
                                                         << exposed.width() << "x" << exposed.height();
    EXPECT_LT(exposed.width() * exposed.height(), 200 * 100 / 4);
    // The line went into the backing image and was shown from there, without Paint.
    EXPECT_EQ(probe->Paints, paints) << "Paint must not run for drawing outside it";
    EXPECT_EQ(PixelOf(probe, 50, 50), 0xFF0000u);

    // Invalidate makes the next paint run Paint again, which wipes the line.
    probe->Invalidate();
    // Events are handled so the paint that Invalidate asked for can run.
    ProcessEvents();
    EXPECT_GT(probe->Paints, paints);
    EXPECT_EQ(PixelOf(probe, 50, 50), 0xFFFFFFu);

    // A resize keeps the backing image at the control's size.
    probe->SetBounds(0, 0, 250, 120);
    // Handles the resize and the paint it causes before the image size is checked.
    ProcessEvents();
    EXPECT_EQ(probe->Painter()->Image().size(), QSize(250, 120));
}

// The largest size tried is 40000 by 60000, 2.4 billion pixels, so an image made at every resize
// would be costly; none is made until something draws.
TEST(CustomControl, ABackingImageIsMadeOnlyWhenTheControlIsDrawnOn)
{
    // A report form being read sizes its page-sized panels many times and
    // never shows them.
    TProbeControl probe(nullptr);
    for (int Size : {800, 12000, 40000})
        probe.SetBounds(0, 0, Size, Size * 3 / 2);
    EXPECT_FALSE(probe.Painter()->ImageMade());
    probe.SetBounds(0, 0, 120, 80);
    EXPECT_FALSE(probe.Painter()->ImageMade());
    // The first drawing makes the image, at the size the control has then, 120 by 80.
    probe.Canvas()->FillRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(probe.Painter()->ImageMade());
    EXPECT_EQ(probe.Painter()->Image().size(), QSize(120, 80));
    // A resize drops the image; the next drawing makes one at the new size.
    probe.SetBounds(0, 0, 60, 40);
    EXPECT_FALSE(probe.Painter()->ImageMade()) << "a new size lets the old image go";
}

// The log shows the order. OnClick comes between down and up, and only when the release is inside
// the control (150 is past its 100 pixels). Coordinates are the control's own, even outside it.
// The right button reports 1 and the left 0. A double click gives OnDblClick before its
// OnMouseDown.
TEST(Control, MouseMessagesReachTheEventsWithClientCoordinates)
{
    TForm form(nullptr);
    auto* probe = new TProbeControl(&form);
    probe->SetBounds(5, 5, 100, 100);
    probe->SetParent(&form);
    form.Show();
    std::vector<std::string> log;
    probe->OnMouseDown = [&](TObject*, TMouseButton B, TShiftState S, int X, int Y) {
        log.push_back("down " + std::to_string(B) + " " + std::to_string(X) + "," + std::to_string(Y) +
                      (S.Contains(ssShift) ? " shift" : ""));
    };
    probe->OnMouseUp = [&](TObject*, TMouseButton B, TShiftState, int X, int Y) {
        log.push_back("up " + std::to_string(X) + "," + std::to_string(Y));
    };
    probe->OnClick = [&](TObject*) { log.push_back("click"); };
    probe->OnDblClick = [&](TObject*) { log.push_back("dblclick"); };

    auto send = [&](QEvent::Type T, Qt::MouseButton B, QPoint P, Qt::KeyboardModifiers M = Qt::NoModifier) {
        // The local point is passed together with its screen point; a release carries no held
        // buttons, a press or double click the one pressed.
        QMouseEvent e(T, P, probe->Handle()->mapToGlobal(P), B, T == QEvent::MouseButtonRelease ? Qt::NoButton : B, M);
        QApplication::sendEvent(probe->Handle(), &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 20), Qt::ShiftModifier);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(11, 21));
    // Released outside: no click.
    send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 20));
    send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(150, 20));
    send(QEvent::MouseButtonPress, Qt::RightButton, QPoint(1, 2));
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(3, 4));
    // Attached only now, so the earlier events cannot add a "leave" entry.
    probe->OnMouseLeave = [&](TObject*) { log.push_back("leave"); };
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(probe->Handle(), &leave);

    const std::vector<std::string> expected = {
        "down 0 10,20 shift", "click", "up 11,21", "down 0 10,20", "up 150,20", "down 1 1,2", "dblclick", "down 0 3,4", "leave",
    };
    EXPECT_EQ(log, expected);
}

// OnKeyDown sees the key code, 88 for x, 65 for a and 67 for c, before OnKeyPress sees the
// character. Setting the character to 0 drops it and another character replaces it, so "x", "a",
// "c" give "bc". A dropped key changes nothing, which leaves two OnChange calls.
TEST(Control, KeyHandlersSeeAndMaySwallowKeys)
{
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    form.Show();
    std::vector<std::string> log;
    edit->OnKeyDown = [&](TObject*, uint16_t& Key, TShiftState) { log.push_back("down " + std::to_string(Key)); };
    edit->OnKeyPress = [&](TObject*, char& Key) {
        log.push_back(std::string("press ") + Key);
        if (Key == 'x')
            Key = 0;      // swallowed
        else if (Key == 'a')
            Key = 'b';    // replaced
    };
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    for (const char* t : {"x", "a", "c"}) {
        // Qt's letter codes follow one another, so Key_A plus the offset gives the key for t; t is
        // also passed as the event's text.
        QKeyEvent e(QEvent::KeyPress, Qt::Key_A + (t[0] - 'a'), Qt::NoModifier, t);
        QApplication::sendEvent(edit->Handle(), &e);
    }
    EXPECT_EQ(edit->Text(), "bc");
    EXPECT_EQ(changes, 2);
    const std::vector<std::string> expected = {"down 88", "press x", "down 65", "press a", "down 67", "press c"};
    EXPECT_EQ(log, expected);
    // Text set by code reaches OnChange too, once.
    edit->SetText("42");
    // SetText fires OnChange once, 2 becoming 3.
    EXPECT_EQ(changes, 3);
}

// FindChildControl ignores case ("PNLMAIN" finds "pnlMain") and looks at direct children only.
// FindComponent looks at everything the form owns, wherever it is parented. The name is also the
// widget's Qt object name, ControlOf maps a widget back to its control, and GetParentForm climbs
// to the form.
TEST(Control, NamesAreObjectNamesAndChildrenAreFoundByName)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetName("pnlMain");
    panel->SetParent(&form);
    auto* label = new TLabel(&form);
    label->SetName("lblFlowMax");
    label->SetParent(panel);
    label->SetCaption("12.5");

    EXPECT_EQ(form.FindChildControl("PNLMAIN"), panel);
    EXPECT_EQ(form.FindChildControl("lblFlowMax"), nullptr) << "only direct children";
    EXPECT_EQ(panel->FindChildControl("lblFlowMax"), label);
    EXPECT_EQ(form.FindComponent("lblFlowMax"), label);
    EXPECT_EQ(form.Handle()->findChild<QWidget*>("lblFlowMax"), label->Handle());
    EXPECT_EQ(ControlOf(label->Handle()), label);
    EXPECT_EQ(GetParentForm(label), &form);
}

TEST(Control, ColourComesFromTheParentUntilSetOwn)
{
    TForm form(nullptr);
    form.SetColor(clWhite);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    auto* edit = new TEdit(&form);
    edit->SetParent(panel);
    // A panel follows its parent's colour from the start, and each change of the form's colour
    // reaches it.
    EXPECT_TRUE(panel->ParentColor());
    EXPECT_EQ(panel->Color(), clWhite);
    form.SetColor(clYellow);
    EXPECT_EQ(panel->Color(), clYellow);
    EXPECT_EQ(edit->Color(), clWindow) << "an edit has a colour of its own";
    // Giving the panel a colour of its own turns ParentColor off, so the form's later white does
    // not reach it.
    panel->SetColor(clRed);
    EXPECT_FALSE(panel->ParentColor());
    form.SetColor(clWhite);
    EXPECT_EQ(panel->Color(), clRed);
    form.Show();
    // The panel really paints its own red once the form is shown.
    EXPECT_EQ(PixelOf(panel, 150, 30), 0xFF0000u);
    panel->SetParentColor(true);
    // Turning ParentColor back on takes the form's current white and repaints at once.
    EXPECT_EQ(PixelOf(panel, 150, 30), 0xFFFFFFu);
}

// A property a control takes from its parent until it has its own.
struct TInheritedCase {
    const char* Name;
    std::function<void(TWinControl*, int)> Set;
    std::function<int(TWinControl*)> Get;
    std::function<bool(TWinControl*)> FromParent;
    std::function<void(TWinControl*, bool)> SetFromParent;
    // Parents is set on the form, Own on the edit, then ParentsLater on the form again; it must
    // reach the panel but not the edit that has its own.
    int Parents, Own, ParentsLater;
};

TEST(Control, FontHintFlagAnd3DLookComeFromTheParentUntilSetOwn)
{
    const TInheritedCase cases[] = {
        {"Font", [](TWinControl* C, int V) { C->Font()->SetSize(V); },
         [](TWinControl* C) { return C->Font()->Size(); }, [](TWinControl* C) { return C->ParentFont(); },
         [](TWinControl* C, bool V) { C->SetParentFont(V); }, 12, 9, 14},
        {"ShowHint", [](TWinControl* C, int V) { C->SetShowHint(V != 0); },
         [](TWinControl* C) { return C->ShowHint() ? 1 : 0; }, [](TWinControl* C) { return C->ParentShowHint(); },
         [](TWinControl* C, bool V) { C->SetParentShowHint(V); }, 1, 0, 1},
        {"Ctl3D", [](TWinControl* C, int V) { C->SetCtl3D(V != 0); },
         [](TWinControl* C) { return C->Ctl3D() ? 1 : 0; }, [](TWinControl* C) { return C->ParentCtl3D(); },
         [](TWinControl* C, bool V) { C->SetParentCtl3D(V); }, 0, 1, 0},
    };
    for (const TInheritedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm form(nullptr);
        auto* panel = new TPanel(&form);
        panel->SetParent(&form);
        auto* edit = new TEdit(&form);
        edit->SetParent(panel);
        // Down through every level, the panel's and the edit's alike.
        c.Set(&form, c.Parents);
        // The value reaches the edit through the panel, two levels down.
        EXPECT_EQ(c.Get(edit), c.Parents);
        EXPECT_TRUE(c.FromParent(edit));
        c.Set(edit, c.Own);
        EXPECT_FALSE(c.FromParent(edit));
        c.Set(&form, c.ParentsLater);
        EXPECT_EQ(c.Get(panel), c.ParentsLater);
        EXPECT_EQ(c.Get(edit), c.Own);
        // Following the parent again takes the parent's current value, not the one the edit had
        // before.
        c.SetFromParent(edit, true);
        EXPECT_EQ(c.Get(edit), c.ParentsLater);
        // A control put into a parent takes the parent's.
        auto* later = new TEdit(&form);
        // Put into the panel after the changes, it starts with the panel's value.
        later->SetParent(panel);
        EXPECT_EQ(c.Get(later), c.ParentsLater);
    }

    // The followed font is the one the widget shows.
    TForm form(nullptr);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    form.Font()->SetName("Courier New");
    // The widget shows the family ResolveFontFamily gives for the name, which need not be the name
    // as written.
    EXPECT_EQ(label->Handle()->font().family().toStdString(), ResolveFontFamily("Courier New"));
}

// A label paints the pixels a QLabel of the same text, font, colours,
// alignment and size paints: one it lays out itself (one plain line) as
// well as any other, in a box larger or smaller than the text, enabled or
// not, again after its text or font changed.
TEST(Label, PaintsWhatAQLabelPaints)
{
    // Plain numbers and words, escaped non-ASCII texts, an accelerator ampersand, a line break,
    // markup, a tab, leading and trailing blanks, and a text longer than any fixed box.
    const char* texts[] = {"12.3", "-0.05 L/min", "Max:", "\xc2\xb5m \xc2\xb0" "C cmH\xe2\x82\x82" "O", "&Close",
                           "two\nlines", "<b>bold</b>", "\u05e9\u05dc\u05d5\u05dd 12", "tab\there", "  x  ", "a much longer text than the box"};
    struct TBox {
        bool AutoSize;
        int Width, Height;
    };
    // Auto-sized, a fixed box larger than most texts, and one smaller than most.
    const TBox boxes[] = {{true, 0, 0}, {false, 90, 23}, {false, 31, 9}};
    const TAlignment aligns[] = {taLeftJustify, taCenter, taRightJustify};
    const TTextLayout layouts[] = {tlTop, tlCenter, tlBottom};
    TForm form(nullptr);
    form.SetColor(clWhite);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetTransparent(false);
    label->Font()->SetColor(clNavy);
    for (const TBox& box : boxes) {
        label->SetAutoSize(box.AutoSize);
        // Style 0 is size 8 and enabled, style 1 is size 13, and style 2 is size 8, bold italic
        // and disabled.
        for (int style = 0; style < 3; ++style) {
            label->Font()->SetSize(style == 1 ? 13 : 8);
            label->Font()->SetStyle(style == 2 ? TFontStyles{fsBold, fsItalic} : TFontStyles{});
            label->SetEnabled(style != 2);
            for (TAlignment a : aligns)
                for (TTextLayout l : layouts) {
                    label->SetAlignment(a);
                    label->SetLayout(l);
                    for (const char* t : texts) {
                        label->SetCaption(t);
                        // Only fixed boxes are placed; an auto-sized label takes its size from the
                        // text.
                        if (!box.AutoSize)
                            label->SetBounds(0, 0, box.Width, box.Height);
                        auto* shown = static_cast<QLabel*>(label->Handle());
                        // The reference copies every setting from the shown widget, so any pixel
                        // difference comes from how the label paints, not from what it was given.
                        QLabel reference;
                        reference.setFont(shown->font());
                        reference.setPalette(shown->palette());
                        reference.setAutoFillBackground(shown->autoFillBackground());
                        reference.setAlignment(shown->alignment());
                        reference.setText(shown->text());
                        reference.setEnabled(shown->isEnabled());
                        reference.resize(shown->size());
                        // Both grabs are converted to one format, because QImage equality also
                        // compares the format.
                        const QImage mine = shown->grab().toImage().convertToFormat(QImage::Format_ARGB32);
                        const QImage theirs = reference.grab().toImage().convertToFormat(QImage::Format_ARGB32);
                        // Sizes are checked first, so a size mismatch stops the test before the
                        // pixel comparison.
                        ASSERT_EQ(mine.size(), theirs.size()) << t;
                        EXPECT_TRUE(mine == theirs) << t << " style " << style << " alignment " << a << " layout " << l
                                                    << " box " << box.Width << "x" << box.Height;
                    }
                }
        }
    }
}

// An auto-sized label takes the size a QLabel of its text asks for, in
// every alignment and font, whether or not the label measures it itself.
TEST(Label, AutoSizeIsTheSizeAQLabelAsksFor)
{
    const char* texts[] = {"12.3", "Max:", "&Close File", "two\nlines", "<b>bold</b>", "\u05e9\u05dc\u05d5\u05dd 12",
                           "tab\there", "   "};
    const TAlignment aligns[] = {taLeftJustify, taCenter, taRightJustify};
    TForm form(nullptr);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    // Each text comes twice, and again after the font changed.
    for (TAlignment a : aligns) {
        label->SetAlignment(a);
        label->SetLayout(a == taCenter ? tlCenter : tlTop);
        for (int size : {8, 13}) {
            label->Font()->SetSize(size);
            for (int round = 0; round < 2; ++round) {
                for (const char* t : texts) {
                    label->SetCaption(t);
                    QLabel reference;
                    reference.setFont(label->Handle()->font());
                    reference.setAlignment(static_cast<QLabel*>(label->Handle())->alignment());
                    reference.setText(static_cast<QLabel*>(label->Handle())->text());
                    // The size a QLabel with the same font, alignment and text asks for; the
                    // auto-sized label must match it exactly.
                    const QSize hint = reference.sizeHint();
                    EXPECT_EQ(label->Width(), hint.width()) << t << " size " << size << " alignment " << a;
                    EXPECT_EQ(label->Height(), hint.height()) << t << " size " << size << " alignment " << a;
                }
            }
        }
    }
}

// The edit follows its parent's font. At the default font it is 21 high, and a larger form font
// makes it taller. A height set by hand holds only until the next font change. With AutoSize off,
// font changes leave the height alone, and turning AutoSize on again sizes it at once for the
// current font.
TEST(Edit, AutoSizeMakesTheHeightFollowTheFont)
{
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    EXPECT_TRUE(edit->AutoSize());
    EXPECT_EQ(edit->Height(), 21) << "the default font keeps the default height";
    form.Font()->SetSize(16);
    const int tall = edit->Height();
    EXPECT_GT(tall, 21) << "a larger font of the parent";
    // A height set by hand stays until the font changes again.
    edit->SetHeight(40);
    EXPECT_EQ(edit->Height(), 40);
    form.Font()->SetSize(8);
    // The font change resizes it again; at size 8 that is 21, overriding the hand-set 40.
    EXPECT_EQ(edit->Height(), 21);
    edit->SetAutoSize(false);
    form.Font()->SetSize(16);
    // AutoSize is off, so size 16 no longer changes the height.
    EXPECT_EQ(edit->Height(), 21);
    edit->SetAutoSize(true);
    EXPECT_EQ(edit->Height(), tall);
}

// Tab from the control that has the focus; the name of the control that
// has it then.
std::string PressTab(bool Forward)
{
    QWidget* focused = QApplication::focusWidget();
    EXPECT_NE(focused, nullptr);
    // With no focus there is nothing to send Tab to; the expectation above already reports it.
    if (!focused)
        return "";
    QKeyEvent e(QEvent::KeyPress, Forward ? Qt::Key_Tab : Qt::Key_Backtab,
                Forward ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(focused, &e);
    // The focus may rest on a widget inside a control, so the walk goes up to the first widget
    // that maps to a TWinControl.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* c = dynamic_cast<TWinControl*>(ControlOf(w)))
            return c->Name();
    return "";
}

TEST(TabOrder, TabMovesTheFocusInTabOrderThroughNestedControls)
{
    TForm form(nullptr);
    auto edit = [&](const char* Name, TWinControl* Parent) {
        auto* e = new TEdit(&form);
        e->SetName(Name);
        e->SetParent(Parent);
        return e;
    };
    auto* first = edit("first", &form);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    auto* inner1 = edit("inner1", panel);
    auto* inner2 = edit("inner2", panel);
    auto* last = edit("last", &form);
    // The order counts within each parent: the panel holds place 1 on the form, and its edits are
    // counted inside it.
    EXPECT_EQ(first->TabOrder(), 0);
    EXPECT_EQ(panel->TabOrder(), 1);
    EXPECT_EQ(last->TabOrder(), 2);
    // A control without a parent has no place, -1.
    EXPECT_EQ(TWinControl(nullptr).TabOrder(), -1);

    // Moving last to place 0 pushes first to 1 and the panel to 2.
    last->SetTabOrder(0);
    // A place before the start becomes 0, and inner1 moves to 1 inside the panel.
    inner2->SetTabOrder(-3);   // past the start: first
    EXPECT_EQ(first->TabOrder(), 1);
    EXPECT_EQ(panel->TabOrder(), 2);
    EXPECT_EQ(inner2->TabOrder(), 0);
    EXPECT_EQ(inner1->TabOrder(), 1);

    form.Show();
    // Qt gives the focus only in the active window.
    QApplication::setActiveWindow(form.Handle());
    last->SetFocus();
    ProcessEvents();
    // Forward from last: first, then the panel's inner2 and inner1, then back round to last.
    // Backward from first: last, then into the panel from its end, inner1 then inner2.
    ASSERT_TRUE(last->Focused());
    // The panel takes no focus; its controls come in its place.
    for (const char* expected : {"first", "inner2", "inner1", "last", "first"})
        EXPECT_EQ(PressTab(true), expected);
    for (const char* expected : {"last", "inner1", "inner2"})
        EXPECT_EQ(PressTab(false), expected);

    // Controls that cannot take the focus, or not by Tab, are passed over.
    inner1->SetEnabled(false);
    // With inner1 disabled and first out of the Tab order, Tab from inner2 reaches last, and the
    // next Tab wraps straight back to inner2.
    first->SetTabStop(false);
    inner2->SetFocus();
    EXPECT_EQ(PressTab(true), "last");
    EXPECT_EQ(PressTab(true), "inner2");
    inner2->SetTabOrder(7);   // past the end: last
    // Place 7 is past the panel's two controls, so inner2 takes the last place, 1.
    EXPECT_EQ(inner2->TabOrder(), 1);
}

// The panel and the button are both owned by the form, but the button is the panel's child.
// Deleting the panel deletes the button with it, and both leave the form's component and control
// lists.
TEST(Control, ParentFreesItsChildrenWhoeverOwnsThem)
{
    TForm owner(nullptr);
    auto* panel = new TPanel(&owner);
    auto* child = new TButton(&owner);
    child->SetParent(panel);
    panel->SetParent(&owner);
    // Two components owned: the panel and the button.
    EXPECT_EQ(owner.ComponentCount(), 2);
    delete panel;   // takes the button along; the owner forgets both
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_EQ(owner.ControlCount(), 0);
}

struct TLinesCase {
    const char* Name;
    std::vector<std::string> Ops;   // "+text" adds, "-n" deletes line n, "i n text" inserts, "c" clears
    std::vector<std::string> Lines;
};

TEST(Memo, LinesBehaveAsAStringList)
{
    const TLinesCase cases[] = {
        {"empty", {}, {}},
        {"adds", {"+a", "+b", "+c"}, {"a", "b", "c"}},
        {"empty lines count", {"+", "+", "+x"}, {"", "", "x"}},
        {"delete first", {"+a", "+b", "+c", "-0"}, {"b", "c"}},
        {"delete middle", {"+a", "+b", "+c", "-1"}, {"a", "c"}},
        {"delete last", {"+a", "+b", "+c", "-2"}, {"a", "b"}},
        {"delete only", {"+a", "-0"}, {}},
        {"insert", {"+a", "+c", "i 1 b", "i 0 z"}, {"z", "a", "b", "c"}},
        {"clear", {"+a", "+b", "c", "+d"}, {"d"}},
    };
    for (const TLinesCase& c : cases) {
        TMemo memo(nullptr);
        TStrings* l = memo.Lines();
        for (const std::string& op : c.Ops) {
            // "i" takes a single-digit index at position 2 and the text from position 4; any op
            // not starting with "+", "-" or "i" clears.
            if (op[0] == '+')
                l->Add(op.substr(1));
            else if (op[0] == '-')
                l->Delete(std::stoi(op.substr(1)));
            else if (op[0] == 'i')
                l->Insert(op[2] - '0', op.substr(4));
            else
                l->Clear();
        }
        std::vector<std::string> got;
        for (int i = 0; i < l->Count(); ++i)
            got.push_back(l->Strings(i));
        EXPECT_EQ(got, c.Lines) << c.Name;
    }
    TMemo memo(nullptr);
    memo.SetText("one\ntwo\n");
    // A trailing line break ends the last line rather than starting a third one.
    EXPECT_EQ(memo.Lines()->Count(), 2) << "a final line break adds no line";
    memo.Lines()->Add("three");
    // Text ends each line, the last one included, with a line break.
    EXPECT_EQ(memo.Lines()->Text(), "one\ntwo\nthree\n");
    // Any string list can be copied in, and the memo's lines out.
    TStringList list;
    list.Add("a");
    list.Add("b");
    // The list's lines are copied into the memo, which then ends with a line break as well.
    memo.SetLines(&list);
    EXPECT_EQ(memo.Text(), "a\nb\n");
    TStringList back;
    back.Assign(memo.Lines());
    EXPECT_EQ(back.Count(), 2);
    // Two lines are left, so index 3 is out of range and throws.
    EXPECT_THROW(memo.Lines()->Delete(3), EStringListError);
}

// A log that keeps its last thousand lines, as the protocol log does under
// a line's faults: its memory is about what the lines say, and stays flat
// once it is full. A line is not laid out unless it is shown: the view
// shows the newest line, at once when the memo is shown, else when it is.
TEST(Memo, ALogOfAThousandLinesStaysCheap)
{
    TForm form(nullptr);
    form.SetBounds(10, 10, 300, 200);
    auto* memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->SetBounds(0, 0, 280, 150);
    memo->SetScrollBars(ssVertical);
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    const auto Log = [&](int From, int To) {
        for (int i = From; i < To; ++i) {
            memo->Lines()->Add("Checksum Rejected:  63  Calc 112 != Actual 17, line " + std::to_string(i));
            // Past 1000 lines the oldest is deleted, so the log holds at most 1000.
            if (memo->Lines()->Count() > 1000)
                memo->Lines()->Delete(0);
            Application->ProcessMessages();   // as the program's event loop runs between lines
        }
    };
    // glibc's mallinfo2 gives the bytes held in allocated blocks; differences between the samples
    // are what the log costs.
    const size_t Empty = mallinfo2().uordblks;
    Log(0, 1000);
    const size_t Full = mallinfo2().uordblks;
    // 3000 more lines with deletion, so the document reaches the state it keeps once full.
    Log(1000, 4000);
    const size_t Settled = mallinfo2().uordblks;
    Log(4000, 8000);
    const size_t Later = mallinfo2().uordblks;
    EXPECT_EQ(memo->Lines()->Count(), 1000);
    const auto LineNumber = [&](int Index) {
        const std::string Line = memo->Lines()->Strings(Index);
        return Line.substr(Line.rfind("line "));
    };
    // After 8000 lines the 1000 kept are numbers 7000 to 7999.
    EXPECT_EQ(LineNumber(0), "line 7000");
    EXPECT_EQ(LineNumber(999), "line 7999");
    // Each line added fires OnChange, so 8000 lines give at least 8000 calls.
    EXPECT_GE(changes, 8000);
#if !defined(__SANITIZE_ADDRESS__)   // the sanitizer's heap is not the one measured
    // Laid out, a line took about 800 bytes, and a full log about 1,500.
    // The text of deleted lines waits in the document until there is enough
    // of it to be worth compacting: once full, about 450 bytes a line.
    EXPECT_LT((Full - Empty) / 1000, 400u) << "bytes a line";
    // Holds the text of deleted lines still waiting to be compacted, so the bound is higher than
    // for the first fill.
    EXPECT_LT((Later - Empty) / 1000, 600u) << "bytes a line, lines added and deleted";
    // Once full, 4000 more added and deleted lines may grow the heap by less than 32 KiB.
    EXPECT_LT(static_cast<long>(Later) - static_cast<long>(Settled), 32 * 1024) << "bytes once full";
#endif

    // Shown, the view follows the newest line; hidden, it catches up when
    // shown.
    auto* Edit = static_cast<QPlainTextEdit*>(memo->Handle());
    // True when the centre of the last line's cursor rectangle lies inside the viewport, that is,
    // when the newest line is on screen.
    const auto NewestInView = [&] {
        QTextCursor Newest(Edit->document()->findBlockByNumber(memo->Lines()->Count() - 1));
        return Edit->viewport()->rect().contains(Edit->cursorRect(Newest).center());
    };
    form.Show();
    ProcessEvents();
    EXPECT_TRUE(NewestInView());
    // Scrolled to the top first, so only the following Log can bring the newest line back into
    // view.
    Edit->verticalScrollBar()->setValue(0);
    Log(8000, 8010);
    ProcessEvents();
    EXPECT_TRUE(NewestInView());
    form.Hide();
    // Scrolled away while hidden; the view must catch up at the next show.
    Edit->verticalScrollBar()->setValue(0);
    Log(8010, 8020);
    form.Show();
    ProcessEvents();
    EXPECT_TRUE(NewestInView());
}

// What the program writes into the lines is no step the user can undo (nor
// is what came before it); what the user types afterwards is.
TEST(Memo, OnlyTheUsersTypingIsUndone)
{
    TMemo memo(nullptr);
    QWidget* w = memo.Handle();
    // Only a key press is sent; the edit acts on the press.
    const auto key = [&](int Key, Qt::KeyboardModifiers Mods, const QString& Text) {
        QKeyEvent press(QEvent::KeyPress, Key, Mods, Text);
        QApplication::sendEvent(w, &press);
    };
    const auto undo = [&] { key(Qt::Key_Z, Qt::ControlModifier, QString()); };
    key(Qt::Key_A, Qt::NoModifier, "a");
    memo.Lines()->Add("log 1");
    memo.Lines()->Add("log 2");
    memo.Lines()->Delete(0);
    memo.Lines()->Put(0, "log 3");
    memo.Lines()->Insert(0, "log 0");
    const std::string written = memo.Text();
    EXPECT_EQ(written, "log 0\nlog 3\nlog 2");
    // Undo undoes nothing: the "a" typed before the program wrote, turned by the writes into "log
    // 0\nlog 3\nlog 2", is no longer an undo step.
    undo();
    EXPECT_EQ(memo.Text(), written);

    memo.SetSelStart(0);
    // Typed by the user at the caret, placed at the start, so this one step can be undone.
    key(Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(memo.Text(), "blog 0\nlog 3\nlog 2");
    undo();
    EXPECT_EQ(memo.Text(), written);
}

TEST(Memo, SelectionSpansLinesAndSelTextReplacesIt)
{
    TMemo memo(nullptr);
    memo.SetText("ab\ncd");
    memo.SetSelStart(1);
    // In "ab\ncd", position 1 is b, 2 the line break and 3 c.
    memo.SetSelLength(3);   // "b", the line break, "c"
    EXPECT_EQ(memo.SelText(), "b\nc");
    memo.SetSelText("+");
    EXPECT_EQ(memo.Text(), "a+d");
    // Replacing leaves the caret after the inserted text, at 2, with nothing selected.
    EXPECT_EQ(memo.SelStart(), 2);
    EXPECT_EQ(memo.SelLength(), 0);
    // 99 lies past the 3 characters of "a+d", so the caret goes to the end and "!" is appended.
    memo.SetSelStart(99);   // past the end: the caret goes to the end
    memo.SetSelText("!");
    EXPECT_EQ(memo.Text(), "a+d!");
    memo.SelectAll();
    EXPECT_EQ(memo.SelLength(), 4);
}

TEST(ComboBox, ItemIndexAndTextFollowTheItemsAndOnlyTheUserFiresOnChange)
{
    // A drop-down list: items can be chosen but no other text typed.
    TForm form(nullptr);
    auto* combo = new TComboBox(&form);
    combo->SetParent(&form);
    combo->SetStyle(csDropDownList);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    for (const char* s : {"ATP", "BTPS", "STPD0", "STPD21"})
        combo->Items()->Add(s);
    EXPECT_EQ(combo->ItemIndex(), -1);
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "STPD0");
    // An index past the four items clears the choice to -1 rather than keeping 2, and code-made
    // changes fire no OnChange.
    combo->SetItemIndex(7);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(changes, 0);
    // The user picks an entry.
    static_cast<QComboBox*>(combo->Handle())->activated(1);
    // Emitting the activated signal, as a pick by the user does, fires OnChange once.
    EXPECT_EQ(changes, 1);

    auto* edit = new TComboBox(&form);
    edit->Items()->Add("1");
    edit->Items()->Add("3");
    // The second combo, whose style is left as it is, keeps text that matches no item, with no
    // item chosen; text that matches item 1 chooses it.
    edit->SetText("None");
    EXPECT_EQ(edit->Text(), "None");
    EXPECT_EQ(edit->ItemIndex(), -1);
    edit->SetText("3");
    EXPECT_EQ(edit->ItemIndex(), 1);
}

TEST(RadioGroup, ItemIndexChecksOneButtonAndClicksTheGroup)
{
    TRadioGroup group(nullptr);
    group.SetBounds(0, 0, 200, 100);
    int clicks = 0;
    group.OnClick = [&](TObject*) { ++clicks; };
    for (const char* s : {"Bi-Directional", "Inspiratory", "Expiratory"})
        group.Items()->Add(s);
    // Columns are set after the items, and the buttons already made are laid out again.
    group.SetColumns(2);
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItemIndex(1);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_TRUE(group.Buttons(1)->Checked());
    // Setting ItemIndex by code also fires OnClick, unlike the combo's OnChange.
    EXPECT_EQ(clicks, 1);
    // The user clicks another button.
    static_cast<QAbstractButton*>(group.Buttons(2)->Handle())->click();
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_FALSE(group.Buttons(1)->Checked());
    EXPECT_EQ(clicks, 2);
    // Clicking the checked button again changes nothing.
    static_cast<QAbstractButton*>(group.Buttons(2)->Handle())->click();
    EXPECT_TRUE(group.Buttons(2)->Checked());
    EXPECT_EQ(clicks, 2);
    // Two columns: the third button starts the second column.
    EXPECT_GT(group.Buttons(2)->Left(), group.Buttons(0)->Left());
    EXPECT_EQ(group.Buttons(2)->Top(), group.Buttons(0)->Top());
}

TEST(PageControl, HiddenTabsAndTheActivePage)
{
    TForm form(nullptr);
    auto* pages = new TPageControl(&form);
    pages->SetParent(&form);
    pages->SetAlign(alClient);
    std::vector<TTabSheet*> sheets;
    for (const char* n : {"tsMonitor", "tsLoop", "tsFullTest", "tsDebug"}) {
        auto* s = new TTabSheet(&form);
        s->SetName(n);
        // n + 2 skips the first two characters, so "tsMonitor" gets the caption "Monitor".
        s->SetCaption(n + 2);
        s->SetPageControl(pages);
        sheets.push_back(s);
    }
    // The first sheet added becomes active and visible; the others are hidden.
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
    EXPECT_TRUE(sheets[0]->Visible());
    EXPECT_FALSE(sheets[1]->Visible());
    sheets[3]->SetTabVisible(false);
    EXPECT_EQ(sheets[3]->TabIndex(), -1);
    // The hidden tab has no tab index, and sheet 2 keeps 2 because only the tab after it was
    // hidden.
    EXPECT_EQ(sheets[2]->TabIndex(), 2);

    int changes = 0;
    bool allow = true;
    pages->OnChanging = [&](TObject*, bool& Allow) { Allow = allow; };
    pages->OnChange = [&](TObject*) { ++changes; };
    pages->SetActivePageIndex(1);   // by code: no events
    EXPECT_EQ(pages->ActivePage(), sheets[1]);
    EXPECT_EQ(changes, 0);
    // WidgetTabClicked does what a click on the tab does: it asks OnChanging, then switches and
    // fires OnChange.
    pages->WidgetTabClicked(2);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    EXPECT_EQ(changes, 1);
    allow = false;
    // OnChanging answered false, so the page stays at 2 and OnChange does not fire.
    pages->WidgetTabClicked(0);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    EXPECT_EQ(changes, 1);
    // The active page fills the area below the tabs.
    EXPECT_EQ(sheets[2]->Width(), pages->Width() - 4);
    EXPECT_GT(sheets[2]->Top(), 0);
}

TEST(StatusBar, PanelsHaveFixedWidthsTheLastOneToo)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 200);
    auto* bar = new TStatusBar(&form);
    bar->SetParent(&form);
    // Each panel keeps the width given; the last is not stretched to fill the 800 pixels.
    for (int w : {350, 100, 75, 100})
        bar->Panels()->Add()->SetWidth(w);
    bar->Panels()->Items(1)->SetText("Connected");
    EXPECT_EQ(bar->Align(), alBottom);
    EXPECT_EQ(bar->Width(), 800);
    EXPECT_EQ(bar->PanelRect(0), Rect(0, 0, 350, bar->Height()));
    EXPECT_EQ(bar->PanelRect(1), Rect(350, 0, 450, bar->Height()));
    // Panels are laid end to end: 0 to 350, 350 to 450, 450 to 525 and 525 to 625, leaving 175
    // pixels unused.
    EXPECT_EQ(bar->PanelRect(3), Rect(525, 0, 625, bar->Height()));
    EXPECT_EQ(bar->Panels()->Items(1)->Text(), "Connected");
}

TEST(TabControl, HiddenTabsCannotBePickedAndCodeFiresNoEvents)
{
    TTabControl tabs(nullptr);
    for (const char* s : {"Monitor Plots", "Loop Plots", "Full Test", "Debug", "Print Test"})
        tabs.Tabs()->Add(s);
    // The first tab is chosen from the start.
    EXPECT_EQ(tabs.TabIndex(), 0);
    tabs.SetTabVisible(3, false);
    tabs.SetTabVisible(4, false);
    int changes = 0;
    tabs.OnChange = [&](TObject*) { ++changes; };
    // A click on a hidden tab is ignored: TabIndex stays 0 and OnChange does not fire.
    tabs.WidgetTabClicked(3);
    EXPECT_EQ(tabs.TabIndex(), 0);
    tabs.WidgetTabClicked(2);
    EXPECT_EQ(tabs.TabIndex(), 2);
    EXPECT_EQ(changes, 1);
    tabs.SetTabIndex(1);
    // SetTabIndex by code fires no OnChange.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(tabs.TabVisible(4));
    EXPECT_TRUE(tabs.TabVisible(1));
}

// Mask is the program's mask text and Qt the input mask it must become.
struct TMaskCase {
    const char* Mask;
    const char* Qt;
};

TEST(MaskEdit, MasksTranslateToQtInputMasks)
{
    // 9 and 0 swap, and L becomes A and a becomes n. A leading ! and the middle field of the mask
    // are dropped. The blank character given is kept, or _ when none is given. Characters that are
    // mask codes to Qt, here H and x, are escaped, and an empty mask stays empty.
    const TMaskCase cases[] = {
        {"99:99:99", "00:00:00;_"},
        {"00:00:00;1;_", "99:99:99;_"},
        {"!99/99/0000;1; ", "00/00/9999; "},
        {">LL-aa", ">AA-nn;_"},
        {"\\Hex 0", "\\He\\x 9;_"},   // literal H, e, x and blank
        {"", ""},
    };
    for (const TMaskCase& c : cases)
        EXPECT_EQ(QtInputMask(c.Mask), c.Qt) << c.Mask;
    TMaskEdit edit(nullptr);
    edit.SetEditMask("99:99:99");
    // A text that fits the mask comes back as set.
    edit.SetText("12:34:56");
    EXPECT_EQ(edit.Text(), "12:34:56");
}

TEST(CheckListBox, ChecksAndObjectsStayWithTheirLines)
{
    TCheckListBox list(nullptr);
    TObject first, second;
    // Each line carries an object, which must stay with its line as lines are removed.
    list.Items()->AddObject("(0)  RUN1.ZRM", &first);
    list.Items()->AddObject("(1)  RUN2.ZRM", &second);
    int clicks = 0;
    list.OnClickCheck = [&](TObject*) { ++clicks; };
    EXPECT_FALSE(list.Checked(0));
    list.SetChecked(1, true);
    // SetChecked by code fires no OnClickCheck.
    EXPECT_EQ(clicks, 0) << "by code: no OnClickCheck";
    EXPECT_TRUE(list.Checked(1));
    EXPECT_EQ(list.Items()->Objects(1), &second);
    // The user ticks the first line.
    static_cast<QListWidget*>(list.Handle())->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(list.Checked(0));
    list.Items()->Delete(0);
    EXPECT_TRUE(list.Checked(0));
    EXPECT_EQ(list.Items()->Objects(0), &second);
    list.Items()->Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(LookOutBar, TheActivePageFillsTheRoomBetweenTheHeaders)
{
    TForm form(nullptr);
    auto* bar = new TLookOutBar(&form);
    bar->SetParent(&form);
    bar->SetBounds(0, 0, 150, 400);
    std::vector<TLookOutPage*> pages;
    for (const char* c : {"File Controls", "Trend Test", "Leak Test"}) {
        auto* p = new TLookOutPage(&form);
        p->SetCaption(c);
        p->SetParent(bar);
        pages.push_back(p);
    }
    // With three pages there are three headers of h pixels each. The headers up to the active
    // page's sit above it and the rest below, and the page fills the room between them.
    const int h = bar->HeaderHeight();
    EXPECT_EQ(bar->ActivePage(), pages[0]);
    // Page 0 active: one header above and two below, so it spans h to 400 - 2h.
    EXPECT_EQ(pages[0]->BoundsRect(), Rect(0, h, 150, 400 - 2 * h));
    EXPECT_FALSE(pages[1]->Visible());
    int changes = 0;
    bar->OnChange = [&](TObject*) { ++changes; };
    // Acts as a click on header 1 does: page 1 becomes active and OnChange fires.
    bar->WidgetHeaderClicked(1);
    EXPECT_EQ(bar->ActivePage(), pages[1]);
    // Page 1 active: two headers above and one below, so it spans 2h to 400 - h.
    EXPECT_EQ(pages[1]->BoundsRect(), Rect(0, 2 * h, 150, 400 - h));
    EXPECT_FALSE(pages[0]->Visible());
    EXPECT_EQ(changes, 1);
    // Set by code: page 2 spans 3h to 400 with every header above it, and OnChange does not fire.
    bar->SetActivePage(pages[2]);
    EXPECT_EQ(pages[2]->BoundsRect(), Rect(0, 3 * h, 150, 400));
    EXPECT_EQ(changes, 1);
}

TEST(Notebook, PagesAreNamedAndShownOneAtATime)
{
    TNotebook book(nullptr);
    // Cleared first so only the two pages added here exist, whatever the notebook starts with.
    book.Pages()->Clear();
    book.Pages()->Add("Select Files");
    book.Pages()->Add("Status");
    ASSERT_EQ(book.Pages()->Count(), 2);
    // Each name's object in Pages is the TPage shown for it.
    auto* page = dynamic_cast<TPage*>(book.Pages()->Objects(1));
    ASSERT_EQ(page, book.Page(1));
    auto* label = new TLabel(&book);
    label->SetParent(page);
    book.SetActivePage("Status");
    EXPECT_EQ(book.PageIndex(), 1);
    EXPECT_TRUE(book.Page(1)->Visible());
    EXPECT_FALSE(book.Page(0)->Visible());
    // An unknown name is ignored and the active page stays "Status".
    book.SetActivePage("Nothing");
    EXPECT_EQ(book.ActivePage(), "Status");
}

TEST(SpeedButton, GroupedButtonsStayDownOneAtATime)
{
    TPanel panel(nullptr);
    std::vector<TSpeedButton*> buttons;
    int clicks = 0;
    for (int i = 0; i < 3; ++i) {
        auto* b = new TSpeedButton(&panel);
        b->SetParent(&panel);
        // Buttons that share a group index are held down one at a time.
        b->SetGroupIndex(1);
        b->OnClick = [&](TObject*) { ++clicks; };
        buttons.push_back(b);
    }
    static_cast<QAbstractButton*>(buttons[0]->Handle())->click();
    // A click on the Qt button and a call to Click both fire OnClick, and the later one releases
    // button 0.
    buttons[2]->Click();
    EXPECT_FALSE(buttons[0]->Down());
    EXPECT_TRUE(buttons[2]->Down());
    EXPECT_EQ(clicks, 2);
    // A glyph of two cells: the second is the disabled look.
    TBitmap glyph(18, 6);
    glyph.Canvas()->Brush()->SetColor(clOlive);
    glyph.Canvas()->FillRect(Rect(0, 0, 18, 6));
    buttons[1]->SetNumGlyphs(2);
    buttons[1]->SetGlyph(&glyph);
    // 18 pixels wide with two cells gives cells 9 wide, so the icon is 9 by 6.
    EXPECT_EQ(static_cast<QAbstractButton*>(buttons[1]->Handle())->iconSize(), QSize(9, 6));
}

TEST(ProgressBar, PositionStaysWithinTheRange)
{
    TProgressBar bar(nullptr);
    bar.SetMax(100);
    // The position is clamped to 0..100: -5 gives 0 and 250 gives 100; the Qt bar shows the same.
    for (int p : {-5, 40, 250}) {
        bar.SetPosition(p);
        EXPECT_EQ(bar.Position(), std::clamp(p, 0, 100));
        EXPECT_EQ(static_cast<QProgressBar*>(bar.Handle())->value(), bar.Position());
    }
    bar.SetMax(30);
    // Lowering Max below the position pulls the position down to it.
    EXPECT_EQ(bar.Position(), 30);
}

TEST(ScrollBar, OnChangeFollowsEveryChangeOfThePositionByCodeAndByTheUser)
{
    TScrollBar bar(nullptr);
    bar.SetMin(1);
    bar.SetMax(20);
    bar.SetSmallChange(5);
    bar.SetLargeChange(20);
    std::vector<int> seen;
    bar.OnChange = [&](TObject*) { seen.push_back(bar.Position()); };
    // OnChange fires only for a real change. The second 10 changes nothing, -3 is clamped to Min 1
    // and 25 to Max 20, which leaves 10, 1 and 20.
    for (int p : {10, 10, -3, 25})
        bar.SetPosition(p);
    EXPECT_EQ(seen, (std::vector<int>{10, 1, 20}));
    auto* qt = static_cast<QScrollBar*>(bar.Handle());
    EXPECT_EQ(qt->value(), 20);
    EXPECT_EQ(qt->singleStep(), 5);
    // From 20, one small step of 5 gives 15, and OnChange follows it.
    qt->triggerAction(QAbstractSlider::SliderSingleStepSub);   // the user's left arrow
    EXPECT_EQ(bar.Position(), 15);
    EXPECT_EQ(seen.back(), 15);
    // Lowering Max below the position moves the position to 12 and fires OnChange.
    bar.SetMax(12);
    EXPECT_EQ(bar.Position(), 12);
    EXPECT_EQ(seen.back(), 12);
}

// A click beside the thumb moves the large change, while the thumb keeps
// its usual small size however large that change is; a page size makes it
// stand for that part of the range.
TEST(ScrollBar, LargeChangeMovesWithoutWideningTheThumb)
{
    TScrollBar bar(nullptr);
    bar.SetBounds(0, 0, 200, 17);
    bar.SetMin(1);
    bar.SetMax(20);
    bar.SetPosition(10);
    bar.SetSmallChange(5);
    bar.SetLargeChange(20);
    auto* qt = static_cast<QScrollBar*>(bar.Handle());
    // Builds the style options as the scroll bar would for a 200 by 17 bar and asks the style how
    // wide the thumb is.
    auto ThumbWidth = [qt] {
        QStyleOptionSlider Option;
        Option.initFrom(qt);
        Option.orientation = qt->orientation();
        Option.minimum = qt->minimum();
        Option.maximum = qt->maximum();
        Option.sliderPosition = qt->sliderPosition();
        Option.sliderValue = qt->value();
        Option.singleStep = qt->singleStep();
        Option.pageStep = qt->pageStep();
        Option.rect = QRect(0, 0, 200, 17);
        return qt->style()->subControlRect(QStyle::CC_ScrollBar, &Option, QStyle::SC_ScrollBarSlider, qt).width();
    };
    // A large change of 20 over a range of 1 to 20 would make a wide thumb if it were Qt's page
    // step; the thumb stays under 40.
    EXPECT_LT(ThumbWidth(), 40);
    qt->triggerAction(QAbstractSlider::SliderPageStepSub);   // a click left of the thumb
    // From 10, a step of 20 is clamped to Min 1, and the opposite step to Max 20.
    EXPECT_EQ(bar.Position(), 1);
    qt->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar.Position(), 20);
    bar.SetLargeChange(3);
    qt->triggerAction(QAbstractSlider::SliderPageStepSub);
    // With a large change of 3, one step down from 20 gives 17.
    EXPECT_EQ(bar.Position(), 17);

    bar.SetPageSize(19);
    // A page size of 19 out of the range 1 to 20 makes the thumb cover most of the bar, wider than
    // 60.
    EXPECT_GT(ThumbWidth(), 60);
}

TEST(ImageList, ImagesDrawWithTheirMaskColourLeftOut)
{
    TImageList images(nullptr);
    TBitmap glyph(16, 16);   // white, a red square in the middle
    glyph.Canvas()->Brush()->SetColor(clRed);
    glyph.Canvas()->FillRect(Rect(4, 4, 12, 12));
    // AddMasked returns the new image's index, 0 for the first.
    EXPECT_EQ(images.AddMasked(&glyph, clWhite), 0);
    EXPECT_EQ(images.Count(), 1);

    TBitmap target(20, 20);
    target.Canvas()->Brush()->SetColor(clBlue);
    target.Canvas()->FillRect(Rect(0, 0, 20, 20));
    // Drawn at 2,2: target pixel 8,8 is glyph pixel 6,6, inside the red square, and target 3,3 is
    // glyph 1,1, white and so left out.
    images.Draw(target.Canvas(), 2, 2, 0);
    EXPECT_EQ(target.Canvas()->Pixels(8, 8), clRed);
    EXPECT_EQ(target.Canvas()->Pixels(3, 3), clBlue) << "the mask colour is transparent";
    images.Draw(target.Canvas(), 2, 2, 0, false);
    // Drawn disabled, the red parts turn a middle grey, and the masked white still leaves the
    // blue.
    EXPECT_EQ(target.Canvas()->Pixels(8, 8), RGB(128, 128, 128)) << "disabled: grey";
    EXPECT_EQ(target.Canvas()->Pixels(3, 3), clBlue);
    // Index 5 does not exist: nothing is drawn and nothing is thrown.
    images.Draw(target.Canvas(), 2, 2, 5);   // no such image: nothing
    images.SetWidth(24);
    // A new width empties the list, since the old images no longer fit.
    EXPECT_EQ(images.Count(), 0) << "a new size empties the list";
}

TEST(Screen, CursorShowsOverEveryWindowUntilReset)
{
    // Screen's cursor is set as the application-wide override, so it shows over every window.
    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // crDefault removes the override altogether rather than forcing the arrow.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace

TEST(PanelAutoSize, ThePanelHoldsItsPlacedChildrenInsideItsBevels)
{
    // The panel keeps its default raised bevel of 1 pixel.
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 300, 200);   // one raised bevel of 1 pixel
    auto* a = new TPanel(&panel);
    a->SetParent(&panel);
    a->SetBounds(10, 10, 50, 40);
    auto* aligned = new TPanel(&panel);
    aligned->SetParent(&panel);
    aligned->SetAlign(alTop);
    aligned->SetHeight(5);
    EXPECT_EQ(panel.Width(), 300) << "nothing changes until AutoSize is set";

    panel.SetAutoSize(true);
    // The panel reaches from 0 to the child's far edge plus the 1-pixel bevel: 10 + 50 + 1 = 61
    // wide and 10 + 40 + 1 = 51 high.
    EXPECT_EQ(panel.Width(), 61);
    EXPECT_EQ(panel.Height(), 51);
    // The top-aligned child is fitted inside the bevels, 61 - 2 = 59, and does not count toward
    // the panel's size.
    EXPECT_EQ(aligned->Width(), 59) << "an aligned child follows, it does not size the panel";

    a->SetBounds(20, 30, 100, 60);   // a child that moves or grows takes the panel along
    // 20 + 100 + 1 = 121 and 30 + 60 + 1 = 91.
    EXPECT_EQ(panel.Width(), 121);
    EXPECT_EQ(panel.Height(), 91);

    panel.SetAutoSize(false);
    a->SetBounds(0, 0, 10, 10);
    // With AutoSize off, the panel keeps 121 although the child shrank.
    EXPECT_EQ(panel.Width(), 121);
}
