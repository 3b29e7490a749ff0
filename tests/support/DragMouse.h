// Dragging with the mouse from one control onto another, as the user does:
// the control pressed keeps the mouse until the button is released, so the
// moves and the release reach it in its own coordinates.
#pragma once

#include "platform/controls/Controls.h"

// With the left button down on Source, the mouse moves to (X, Y) of Over.
inline void MoveHeldMouse(TControl* Source, TControl* Over, int X, int Y)
{
    const TPoint p = Source->ScreenToClient(Over->ClientToScreen({X, Y}));
    Source->WidgetMouseMove({ssLeft}, p.X, p.Y);
}

// A left press at From on Source, a move to (X, Y) of Over, and the
// release there.
inline void DragAndDrop(TControl* Source, TPoint From, TControl* Over, int X, int Y)
{
    Source->WidgetMouseDown(mbLeft, {}, From.X, From.Y, false);
    MoveHeldMouse(Source, Over, X, Y);
    const TPoint p = Source->ScreenToClient(Over->ClientToScreen({X, Y}));
    Source->WidgetMouseUp(mbLeft, {}, p.X, p.Y);
}
