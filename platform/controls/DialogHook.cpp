#include "platform/controls/DialogHook.h"

#include "platform/core/ScopeGuard.h"

#include <utility>

namespace {
TDialogAnswerer& answerer()
{
    static TDialogAnswerer a;
    return a;
}
std::vector<TDialogRequest>& answered()
{
    static std::vector<TDialogRequest> v;
    return v;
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

TDialogAnswerer SetDialogAnswerer(TDialogAnswerer Answerer)
{
    return std::exchange(answerer(), std::move(Answerer));
}

bool AnswerDialog(const TDialogRequest& Request, TDialogAnswer& Answer)
{
    if (!answerer())
        return false;
    // Copy first: an answerer may install another one while it runs.
    TDialogAnswerer a = answerer();
    bool taken = false;
    {
        const TValueRollback<int> Up(answering, answering + 1);
        const TValueRollback<int> UpStandard(answeringStandard,
                                             answeringStandard + (isStandardDialog(Request.Kind) ? 1 : 0));
        taken = a(Request, Answer);
    }
    if (!taken)
        return false;
    answered().push_back(Request);
    return true;
}

bool AnsweringDialog()
{
    return answering > 0;
}

bool AnsweringStandardDialog()
{
    return answeringStandard > 0;
}

const std::vector<TDialogRequest>& AnsweredDialogs()
{
    return answered();
}

void ClearAnsweredDialogs()
{
    answered().clear();
}
