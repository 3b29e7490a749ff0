// Keys typed on a control's window, one key event at a time, as the window
// system delivers them: the form's shortcuts and its default and cancel
// buttons see each key first, then the control's key handling, then the
// window's own editing (an edit inserts the character where the caret or
// the selection stands). Tests type with it what a user types.
#pragma once

#include <string>

class TWinControl;

// Each character of Keys pressed and released on Target: the printable
// ASCII characters, '\r' Return, '\x1b' Esc, '\b' Backspace and '\t' Tab.
// Upper-case letters come with Shift.
void TypeKeys(TWinControl* Target, const std::string& Keys);
// Each character of Keys pressed and released where the keyboard is: the
// widget that has the focus when the key comes (a message box's button, a
// field of the window behind), else the active window. Pending events are
// handled between keys, so a key that closes a window sends the next one
// to the window that has the keyboard then.
void TypeKeysWhereFocused(const std::string& Keys);
