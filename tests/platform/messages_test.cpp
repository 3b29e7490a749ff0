// Window messages: posted ones arrive on the GUI thread in order and never
// reach a freed target; sent ones are direct calls.
#include "platform/application/Application.h"
#include "platform/application/Messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Target that logs the id of each message it gets and answers with a sum, so that a test can check
// the order of delivery, the thread it happened on and the value a sent message returns.
class TTarget : public TMessageTarget {
public:
    void WndProc(TMessage& Message) override
    {
        Log.push_back(Message.Msg);
        // Latches to false on the first delivery made off the main thread, so one check after
        // processing covers every message.
        OnGuiThread = OnGuiThread && IsMainThread();
        // For example, SendMessage(&T, WM_USER + 4, 2, 3) comes back as 5.
        Message.Result = Message.WParam + Message.LParam;
    }
    std::vector<uint32_t> Log;
    bool OnGuiThread = true;
};

}  // namespace

TEST(Messages, PostedMessagesArriveInOrderOnTheGuiThread)
{
    EnsureApplication();
    TTarget T;
    PostMessage(&T, WM_USER + 1);
    std::thread Worker([&] { PostMessage(&T, WM_USER + 2, 5); });
    Worker.join();
    // A post with no target is dropped: the log checked below holds only the two messages posted
    // to T.
    PostMessage(nullptr, WM_USER + 3);
    EXPECT_TRUE(T.Log.empty()) << "posted, not sent";
    Application->ProcessMessages();
    EXPECT_EQ(T.Log, (std::vector<uint32_t>{WM_USER + 1, WM_USER + 2}));
    EXPECT_TRUE(T.OnGuiThread);
    EXPECT_EQ(SendMessage(&T, WM_USER + 4, 2, 3), 5);
    EXPECT_EQ(T.Log.back(), WM_USER + 4u);
    EXPECT_EQ(SendMessage(nullptr, WM_USER), 0);
}

TEST(Messages, AMessageForAFreedTargetIsDropped)
{
    EnsureApplication();
    auto Gone = std::make_unique<TTarget>();
    PostMessage(Gone.get(), WM_USER);
    Gone.reset();
    // Another target may now live at the same address; it must not get it.
    auto Next = std::make_unique<TTarget>();
    Application->ProcessMessages();
    EXPECT_TRUE(Next->Log.empty());
}

TEST(Messages, TheApplicationSeesPostedMessagesFirstAndMayKeepThem)
{
    EnsureApplication();
    TTarget T;
    std::vector<intptr_t> Seen;
    // Handled is set only for WParam 2, so that posted message stays with the application and
    // never reaches T. The sent WM_USER + 2 is logged at once, before the posted WM_USER, which is
    // why it comes first in the log.
    const TMessageEvent Former = SetApplicationOnMessage([&](TMessageTarget* Target, TMessage& M, bool& Handled) {
        EXPECT_EQ(Target, &T);
        Seen.push_back(M.WParam);
        Handled = M.WParam == 2;
    });
    PostMessage(&T, WM_USER, 1);
    PostMessage(&T, WM_USER + 1, 2);
    SendMessage(&T, WM_USER + 2, 3);
    Application->ProcessMessages();
    // Puts the former handler back so that the hook does not leak into later tests.
    SetApplicationOnMessage(Former);
    EXPECT_EQ(Seen, (std::vector<intptr_t>{1, 2})) << "sent messages bypass it";
    EXPECT_EQ(T.Log, (std::vector<uint32_t>{WM_USER + 2, WM_USER}));
}
