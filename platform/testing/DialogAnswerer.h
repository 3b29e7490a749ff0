// The answering side of the dialog hook (platform/controls/DialogHook.h),
// for tests: an answerer installed in the hook answers the dialogs the
// program shows, as the user would, and what it answered is kept for the
// test to read.
#pragma once

#include "platform/controls/DialogHook.h"

#include <functional>
#include <string>
#include <vector>

// Returns true when it answered the request (filling Answer); false lets the
// dialog be shown as usual.
using TDialogAnswerer = std::function<bool(const TDialogRequest& Request, TDialogAnswer& Answer)>;

// Installs an answerer and returns the one it replaces (none: the dialogs
// are shown to the user).
TDialogAnswerer SetDialogAnswerer(TDialogAnswerer Answerer);

// The requests answered so far, newest last (tests read what was asked).
const std::vector<TDialogRequest>& AnsweredDialogs();
void ClearAnsweredDialogs();

// A message box answered at the keyboard: the box is shown and Keys are
// pressed one at a time where the keyboard is, as KeyStrokes.h spells them
// ("\r" Return, "\x1b" Esc); Closed, when given, is then told the result
// they gave, mrNone when they left the box open.
void AnswerWithKeys(TDialogAnswer& Answer, std::string Keys, std::function<void(int Result)> Closed = {});
