// Drag and drop between the program's controls, on the mouse messages the
// controls get (private/ControlsQt.h: TDragRun). One drag is on at a time:
// the mouse has one place.
#include "platform/controls/Controls.h"

#include "platform/controls/Forms.h"
#include "platform/private/ControlsQt.h"
#include "platform/core/ScopeGuard.h"

#include <QApplication>
#include <QCursor>

#include <cstdlib>
#include <memory>

namespace {

// How far the mouse moves before a drag that waits for it starts.
constexpr int DefaultDragThreshold = 5;

struct TDragData {
    TControl* Control = nullptr;   // the dragged control
    std::unique_ptr<TDragObject> Object;
    bool Internal = false;         // Object was made for Control: handlers see Control
    bool Started = false;          // the mouse went past the threshold
    int Threshold = DefaultDragThreshold;
    TPoint StartPos;
    TPoint Pos;                    // on the screen, where the last move was
    TControl* Target = nullptr;    // the control under the mouse
    bool CursorShown = false;
    bool Ending = false;           // the drop is being asked for: no more moves

    TObject* Source() const { return Internal ? static_cast<TObject*>(Control) : Object.get(); }
};

// The drag on, and the one whose end is being told (its handlers run with
// no drag on, and may free its controls).
std::unique_ptr<TDragData> gDrag;
TDragData* gEnding = nullptr;

// The control and the place (its client area) of the mouse message being
// handled: where a drag begun by its handler starts.
const TControl* gMessageControl = nullptr;
TPoint gMessagePos;

void ShowDragCursor(TDragData& D, TCursor Cursor)
{
    const QCursor c(CursorShapeOf(Cursor));
    if (D.CursorShown) {
        QApplication::changeOverrideCursor(c);
    } else {
        QApplication::setOverrideCursor(c);
        D.CursorShown = true;
    }
}

void HideDragCursor(TDragData& D)
{
    if (D.CursorShown)
        QApplication::restoreOverrideCursor();
    D.CursorShown = false;
}

// The enabled control under Pos (screen), nullptr over no window of ours.
TControl* FindDragTarget(const TPoint& Pos)
{
    for (QWidget* w = QApplication::widgetAt(Pos.X, Pos.Y); w; w = w->parentWidget())
        if (TControl* c = ControlOf(w); c && c->Enabled())
            return c;
    return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ TDragRun

bool TDragRun::Active()
{
    return gDrag != nullptr;
}

bool TDragRun::IsSource(const TControl* Control)
{
    return gDrag && gDrag->Control == Control;
}

TPoint TDragRun::MousePos()
{
    if (gMessageControl)
        return gMessageControl->ClientToScreen(gMessagePos);
    return Mouse->CursorPos();
}

TDragRun::TMouseMessage::TMouseMessage(const TControl* Control, int X, int Y)
    : FSavedControl(gMessageControl), FSavedPos(gMessagePos)
{
    gMessageControl = Control;
    gMessagePos = {X, Y};
}

TDragRun::TMouseMessage::~TMouseMessage()
{
    gMessageControl = FSavedControl;
    gMessagePos = FSavedPos;
}

bool TDragRun::AskTarget(TControl* Target, TObject* Source, const TPoint& Pos, TDragState State)
{
    if (!Target)
        return false;
    const TPoint at = Target->ScreenToClient(Pos);
    bool accept = false;
    Target->DragOver(Source, at.X, at.Y, State, accept);
    return accept;
}

void TDragRun::Begin(TControl* Control, const TPoint& Pos, bool Immediate, int Threshold)
{
    gDrag = std::make_unique<TDragData>();
    gDrag->Control = Control;
    gDrag->StartPos = Pos;
    gDrag->Pos = Pos;
    gDrag->Threshold = Threshold < 0 ? DefaultDragThreshold : Threshold;
    std::unique_ptr<TDragObject> object;
    Control->DoStartDrag(object);
    // The handler may have ended the drag, or freed the control.
    if (!gDrag || gDrag->Control != Control)
        return;
    if (!object) {
        object = std::make_unique<TDragControlObject>(Control);
        gDrag->Internal = true;
    }
    gDrag->Object = std::move(object);
    if (Immediate) {
        gDrag->Started = true;
        MoveTo(Pos);
    }
}

void TDragRun::MoveTo(const TPoint& Pos)
{
    if (!gDrag || gDrag->Ending || !gDrag->Object)
        return;
    if (!gDrag->Started) {
        if (std::abs(Pos.X - gDrag->StartPos.X) < gDrag->Threshold &&
            std::abs(Pos.Y - gDrag->StartPos.Y) < gDrag->Threshold)
            return;
        gDrag->Started = true;
    }
    TControl* target = FindDragTarget(Pos);
    if (target != gDrag->Target) {
        AskTarget(gDrag->Target, gDrag->Source(), gDrag->Pos, dsDragLeave);
        if (!gDrag)
            return;
        gDrag->Target = target;
        gDrag->Pos = Pos;
        AskTarget(gDrag->Target, gDrag->Source(), gDrag->Pos, dsDragEnter);
        if (!gDrag)
            return;
    }
    gDrag->Pos = Pos;
    const bool accepted = AskTarget(gDrag->Target, gDrag->Source(), gDrag->Pos, dsDragMove);
    if (!gDrag)
        return;
    ShowDragCursor(*gDrag, gDrag->Object->GetDragCursor(accepted, Pos.X, Pos.Y));
}

void TDragRun::Done(bool Drop)
{
    if (!gDrag || gDrag->Ending)
        return;
    // Ended while OnStartDrag runs: there is nothing to tell yet.
    if (!gDrag->Object) {
        gDrag.reset();
        return;
    }
    gDrag->Ending = true;
    bool accepted = false;
    TPoint at{0, 0};
    if (gDrag->Target) {
        at = gDrag->Target->ScreenToClient(gDrag->Pos);
        // The target's word as the drag leaves it is the one that counts.
        accepted = AskTarget(gDrag->Target, gDrag->Source(), gDrag->Pos, dsDragLeave) && Drop;
        if (!gDrag)
            return;
    }
    HideDragCursor(*gDrag);
    const std::unique_ptr<TDragData> drag = std::move(gDrag);
    gEnding = drag.get();
    const TScopeExit told([] { gEnding = nullptr; });
    if (accepted && drag->Target)
        drag->Target->DragDrop(drag->Source(), at.X, at.Y);
    if (!accepted)
        at = {0, 0};
    // The control went in OnDragDrop: its object cannot tell it.
    if (drag->Internal && !drag->Control)
        return;
    drag->Object->Finished(drag->Target, at.X, at.Y, accepted);
}

void TDragRun::ControlFreed(TControl* Control)
{
    if (gMessageControl == Control)
        gMessageControl = nullptr;
    for (TDragData* d : {gDrag.get(), gEnding}) {
        if (!d)
            continue;
        if (d->Target == Control)
            d->Target = nullptr;
        if (d->Control == Control)
            d->Control = nullptr;
    }
    // A drag whose control is gone ends with no word to anyone.
    if (gDrag && !gDrag->Control) {
        HideDragCursor(*gDrag);
        gDrag.reset();
    }
}

// ------------------------------------------------------------------ TControl

void TControl::BeginDrag(bool Immediate, int Threshold)
{
    if (dynamic_cast<TCustomForm*>(this))
        throw EInvalidOperation("A form cannot be dragged");
    if (FDragKind != dkDrag || TDragRun::Active())
        return;
    TDragRun::Begin(this, TDragRun::MousePos(), Immediate, Threshold);
}

void TControl::EndDrag(bool Drop)
{
    if (Dragging())
        TDragRun::Done(Drop);
}

bool TControl::Dragging() const
{
    return TDragRun::IsSource(this);
}

void TControl::DoStartDrag(std::unique_ptr<TDragObject>& DragObject)
{
    if (OnStartDrag)
        OnStartDrag(this, DragObject);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    Accept = false;
    if (OnDragOver) {
        Accept = true;
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TControl::DragDrop(TObject* Source, int X, int Y)
{
    if (OnDragDrop)
        OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y)
{
    if (OnEndDrag)
        OnEndDrag(this, Target, X, Y);
}

// ------------------------------------------------------------------ TDragControlObject

TCursor TDragControlObject::GetDragCursor(bool Accepted, int X, int Y)
{
    return Accepted ? FControl->DragCursor() : crNoDrop;
}

void TDragControlObject::Finished(TObject* Target, int X, int Y, bool Accepted)
{
    FControl->DoEndDrag(Accepted ? Target : nullptr, X, Y);
}
