// An action a part of the main window makes for itself: named as the menus,
// the settings and the tests know it, in the window's action list, owned by
// Owner, running Run.
#pragma once

#include <functional>
#include <string>

class TAction;
class TActionList;
class TComponent;

TAction* NewPartAction(TComponent& Owner, TActionList& List, const std::string& Name, const std::string& Caption,
                       std::function<void()> Run);
