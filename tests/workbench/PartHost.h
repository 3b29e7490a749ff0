// What a part of the main window is built on in its own test: an owner for
// the components it makes and the action list its actions go in. Its
// actions are found by name, as the window's tests find them.
#pragma once

#include "platform/controls/ActnList.h"
#include "tests/support/Components.h"

struct PartHost {
    TComponent Owner{nullptr};
    TActionList* List = new TActionList(&Owner);

    TAction* Action(const char* Name) { return Find<TAction>(&Owner, Name); }
};
