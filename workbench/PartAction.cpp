// An action a part of the main window makes for itself.
#include "workbench/PartAction.h"

#include "platform/controls/ActnList.h"

#include <utility>

TAction* NewPartAction(TComponent& Owner, TActionList& List, const std::string& Name, const std::string& Caption,
                       std::function<void()> Run)
{
    auto* Action = new TAction(&Owner);
    Action->SetName(Name);
    Action->SetCaption(Caption);
    Action->SetActionList(&List);
    Action->OnExecute = [Run = std::move(Run)](TObject*) { Run(); };
    return Action;
}
