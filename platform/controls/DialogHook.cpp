#include "platform/controls/DialogHook.h"

#include "platform/core/ScopeGuard.h"

#include <utility>

namespace {
TDialogHook& hook()
{
    static TDialogHook h;
    return h;
}
// Requests being answered now on this thread (an answerer may open another
// dialog), and how many of them are standard dialogs.
thread_local int answering = 0;
thread_local int answeringStandard = 0;

bool isStandardDialog(TDialogKind Kind)
{
    return Kind != TDialogKind::ModalForm && Kind != TDialogKind::Progress;
}
}  // namespace

TDialogHook SetDialogHook(TDialogHook Hook)
{
    return std::exchange(hook(), std::move(Hook));
}

bool AnswerDialog(const TDialogRequest& Request, TDialogAnswer& Answer)
{
    if (!hook())
        return false;
    // Copy first: a hook may install another one while it runs.
    TDialogHook h = hook();
    const TValueRollback<int> Up(answering, answering + 1);
    const TValueRollback<int> UpStandard(answeringStandard,
                                         answeringStandard + (isStandardDialog(Request.Kind) ? 1 : 0));
    return h(Request, Answer);
}

bool AnsweringDialog()
{
    return answering > 0;
}

bool AnsweringStandardDialog()
{
    return answeringStandard > 0;
}
