/*
 * Implements actions, which are commands shared by several controls, and the lists that hold them.
 * Each live TActionList is kept in a global registry. The first list hooks the event dispatcher's
 * aboutToBlock signal, so UpdateActionsOfShownForms runs each time the loop goes idle. Each setter
 * of an action calls Change, which reports to every client registered through RegisterClient or
 * LinkAction. A TContainedAction joins its list through AddAction and RemoveAction. Its Execute
 * and Update give the list's hook the first turn and then fall back to the action's own event.
 */
#include "platform/controls/ActnList.h"

#include "platform/application/Application.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace {

std::vector<TActionList*>& actionLists()
{
    // Function-local static, built on first use; it holds every constructed TActionList until that
    // list's destructor removes it.
    static std::vector<TActionList*> lists;
    return lists;
}

// Blocks a second pass while one is running, for example when an update handler opens a modal loop
// that goes idle again.
bool gUpdating = false;

// Idle time: the event loop is about to wait for the next event.
void hookIdle()
{
    // Hooked again when the Qt application was made again.
    static QPointer<QAbstractEventDispatcher> hooked;
    EnsureApplication();
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    // The QPointer becomes null when its dispatcher is destroyed, so a dispatcher made later is
    // hooked again; the same one is never connected twice.
    if (!d || d == hooked.data())
        return;
    hooked = d;
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [] { UpdateActionsOfShownForms(); });
}

}  // namespace

void UpdateActionsOfShownForms()
{
    if (gUpdating)
        return;
    gUpdating = true;
    // A handler may free lists; work on a copy and check each one again.
    const std::vector<TActionList*> lists = actionLists();
    for (TActionList* l : lists) {
        auto& live = actionLists();
        // A list freed by an earlier handler in this pass is no longer registered and is skipped.
        if (std::find(live.begin(), live.end(), l) == live.end())
            continue;
        // A list owned by something other than a form, or by nothing, is always updated.
        auto* form = dynamic_cast<TForm*>(l->Owner());
        if (form && !form->Showing())
            continue;
        InvokeGuarded([l] { l->UpdateActions(); });
    }
    gUpdating = false;
}

// ------------------------------------------------------------------ TBasicAction

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner)
{
}

TBasicAction::~TBasicAction()
{
    // Clients hear of it through their free notification.
}

// False with no OnExecute, so callers can tell that nothing ran.
bool TBasicAction::Execute()
{
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update()
{
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::RegisterClient(TComponent* Client, std::function<void(TBasicAction*)> Changed)
{
    // Unregistering first means registering the same client twice leaves one entry, holding the
    // newest Changed.
    UnregisterClient(Client);
    FClients.emplace_back(Client, std::move(Changed));
    // The free notification makes Notification remove the client's entry when the client is freed.
    FreeNotification(Client);
}

void TBasicAction::UnregisterClient(TComponent* Client)
{
    FClients.erase(std::remove_if(FClients.begin(), FClients.end(), [Client](const auto& c) { return c.first == Client; }),
                   FClients.end());
}

void TBasicAction::Change()
{
    // A client may unregister while it is told; work on a copy.
    const auto clients = FClients;
    for (const auto& c : clients) {
        // A client removed by an earlier callback in this loop is not called.
        const bool still = std::any_of(FClients.begin(), FClients.end(), [&](const auto& x) { return x.first == c.first; });
        if (still)
            c.second(this);
    }
}

void TBasicAction::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove)
        UnregisterClient(AComponent);
}

void LinkAction(TComponent* Client, TBasicAction*& Field, TBasicAction* Value,
                const std::function<void(TBasicAction*)>& Changed)
{
    // Linking the same action again calls nothing, not even Changed.
    if (Field == Value)
        return;
    if (Field)
        Field->UnregisterClient(Client);
    Field = Value;
    if (Value) {
        Value->RegisterClient(Client, Changed);
        // Changed runs at once so that the client takes on the action's current values.
        Changed(Value);
    }
}

// ------------------------------------------------------------------ TContainedAction

TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner)
{
    // Created on an action list (owner), it belongs to it.
    if (auto* list = dynamic_cast<TActionList*>(AOwner))
        SetActionList(list);
}

TContainedAction::~TContainedAction()
{
    // Leaving the list in the destructor keeps the list from holding a pointer to a freed action.
    SetActionList(nullptr);
}

void TContainedAction::SetActionList(TActionList* Value)
{
    if (FActionList == Value)
        return;
    if (FActionList)
        FActionList->RemoveAction(this);
    FActionList = Value;
    if (FActionList) {
        FActionList->AddAction(this);
        // Asks to hear when the list is freed.
        FreeNotification(FActionList);
    }
}

int TContainedAction::Index() const
{
    if (!FActionList)
        return -1;
    const auto& v = FActionList->FActions;
    auto it = std::find(v.begin(), v.end(), this);
    // -1 both without a list and when the action is not in its list.
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

bool TContainedAction::Execute()
{
    // When the list's OnExecute sets handled, the action's own OnExecute does not run.
    if (FActionList && FActionList->OnExecute) {
        bool handled = false;
        FActionList->OnExecute(this, handled);
        if (handled)
            return true;
    }
    return TBasicAction::Execute();
}

bool TContainedAction::Update()
{
    if (FActionList && FActionList->OnUpdate) {
        bool handled = false;
        FActionList->OnUpdate(this, handled);
        if (handled)
            return true;
    }
    return TBasicAction::Update();
}

// ------------------------------------------------------------------ TCustomAction

TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner)
{
}

void TCustomAction::SetCaption(const std::string& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    Change();
}

void TCustomAction::SetChecked(bool Value)
{
    if (FChecked == Value)
        return;
    FChecked = Value;
    // Example: A and B in one list, both with GroupIndex 2 and B checked. Checking A calls
    // B->SetChecked(false), and that call does not go on through the group because its Value is
    // false.
    if (Value && FGroupIndex > 0 && ActionList()) {
        for (int i = 0; i < ActionList()->ActionCount(); ++i) {
            auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
            if (other && other != this && other->FGroupIndex == FGroupIndex)
                other->SetChecked(false);
        }
    }
    Change();
}

void TCustomAction::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    Change();
}

void TCustomAction::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    Change();
}

void TCustomAction::SetHint(const std::string& Value)
{
    if (FHint == Value)
        return;
    FHint = Value;
    Change();
}

void TCustomAction::SetImageIndex(int Value)
{
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Change();
}

void TCustomAction::SetShortCut(TShortCut Value)
{
    if (FShortCut == Value)
        return;
    FShortCut = Value;
    Change();
}

void TCustomAction::SetGroupIndex(int Value)
{
    if (FGroupIndex == Value)
        return;
    FGroupIndex = Value;
    Change();
}

bool TCustomAction::Execute()
{
    // Update runs first so that OnUpdate can disable the action just before it would run.
    Update();
    if (!FEnabled)
        return false;
    // An ungrouped AutoCheck action toggles. A grouped one is only checked when unchecked, so
    // executing an already checked grouped action leaves it checked.
    if (FAutoCheck && (!FChecked || FGroupIndex == 0))
        SetChecked(!FChecked);
    return TContainedAction::Execute();
}

// ------------------------------------------------------------------ TActionList

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner)
{
    // Every list calls hookIdle, but the dispatcher is connected only once.
    actionLists().push_back(this);
    hookIdle();
}

TActionList::~TActionList()
{
    auto& v = actionLists();
    // The list leaves the registry before its actions are detached, so an idle pass no longer sees
    // it.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Actions owned elsewhere stay, without a list.
    while (!FActions.empty())
        FActions.back()->SetActionList(nullptr);
}

void TActionList::AddAction(TContainedAction* Action)
{
    FActions.push_back(Action);
}

void TActionList::RemoveAction(TContainedAction* Action)
{
    FActions.erase(std::remove(FActions.begin(), FActions.end(), Action), FActions.end());
    // Only equality with a saved value is tested, so wrap-around of the counter does no harm.
    ++FRemovals;
}

void TActionList::SetImages(TCustomImageList* Value)
{
    if (FImages == Value)
        return;
    FImages = Value;
    if (FImages)
        FreeNotification(FImages);
}

void TActionList::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

bool TActionList::IsShortCut(TShortCut ShortCut)
{
    // scNone never matches an action.
    if (ShortCut == scNone)
        return false;
    // A copy, because Execute may add or free actions.
    const std::vector<TContainedAction*> actions = FActions;
    for (TContainedAction* a : actions) {
        auto* ca = dynamic_cast<TCustomAction*>(a);
        if (ca && ca->ShortCut() == ShortCut) {
            // Handled when it ran; a disabled action leaves the key to others.
            if (ca->Execute())
                return true;
            // An enabled action whose Execute returned false (nothing handled it) still takes the
            // key; only a disabled one lets later actions with the same shortcut try.
            if (!ca->Enabled())
                continue;
            return true;
        }
    }
    return false;
}

void TActionList::UpdateActions()
{
    // An update handler may free actions: work on a copy, and once one has
    // gone, update only those still listed.
    const std::vector<TContainedAction*> actions = FActions;
    // While this count is unchanged no action has left the list, so the per-action search is
    // skipped.
    const unsigned removals = FRemovals;
    // This runs whenever the event loop goes idle, several times for each
    // frame the analyzer streams, and most actions have no update handler:
    // without one of the list's, those are passed over.
    for (TContainedAction* a : actions)
        if ((FRemovals == removals || std::find(FActions.begin(), FActions.end(), a) != FActions.end()) &&
            (OnUpdate || a->OnUpdate))
            a->Update();
}
