#include "platform/testing/DialogAnswerer.h"

#include "platform/testing/KeyStrokes.h"

#include <utility>

namespace {
TDialogAnswerer& installed()
{
    static TDialogAnswerer a;
    return a;
}
std::vector<TDialogRequest>& answered()
{
    static std::vector<TDialogRequest> v;
    return v;
}
}  // namespace

TDialogAnswerer SetDialogAnswerer(TDialogAnswerer Answerer)
{
    // The hook holds a copy of its own: an answerer that installs another
    // while it runs goes on to its end.
    TDialogHook Hook;
    if (Answerer)
        Hook = [Answerer](const TDialogRequest& Request, TDialogAnswer& Answer) {
            if (!Answerer(Request, Answer))
                return false;
            answered().push_back(Request);
            return true;
        };
    SetDialogHook(std::move(Hook));
    return std::exchange(installed(), std::move(Answerer));
}

const std::vector<TDialogRequest>& AnsweredDialogs()
{
    return answered();
}

void ClearAnsweredDialogs()
{
    answered().clear();
}

void AnswerWithKeys(TDialogAnswer& Answer, std::string Keys, std::function<void(int Result)> Closed)
{
    Answer.WhileShown = [Keys = std::move(Keys)] { TypeKeysWhereFocused(Keys); };
    Answer.Closed = std::move(Closed);
}
