/*
 * Tests of the global Application object and of the calls that carry work to the GUI thread.
 * QueueToMainThread queues a call that runs only when events are processed, in the order the calls
 * were queued. SynchronizeWithMainThread runs its call at once on the GUI thread; from a worker it
 * waits, up to its timeout, for the GUI thread to run it. Exceptions that escape queued calls or
 * InvokeGuarded reach Application's exception handling, which shows a message box (answered here
 * through DialogAnswers) unless OnException is set. The tests wait with ProcessUntil and expect it
 * to return true once its condition holds.
 */
#include "platform/application/Application.h"
#include "platform/controls/DialogHook.h"
#include "platform/core/SysUtils.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/ProcessEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

TEST(Application, ExistsWithoutCeremony)
{
    ASSERT_NE(Application, nullptr);
    Application->SetTitle("RO Ziv Ozezudo");
    EXPECT_EQ(Application->Title(), "RO Ziv Ozezudo");
    Application->SetHelpFile("/opt/oz/help.html");
    EXPECT_EQ(Application->HelpFile(), "/opt/oz/help.html");
    char self[4096] = {};
    // readlink does not end the string with a terminator. The buffer starts zeroed and one byte is
    // kept back, so the path read stays terminated.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(Application->ExeName(), self);
    EXPECT_TRUE(IsMainThread());
    bool worker = true;
    std::thread([&] { worker = IsMainThread(); }).join();
    EXPECT_FALSE(worker);
}

TEST(Application, ProcessMessagesRunsQueuedCallsInOrder)
{
    std::vector<int> ran;
    QueueToMainThread([&] { ran.push_back(1); });
    QueueToMainThread([&] {
        ran.push_back(2);
        // A call queued while the queue is draining runs after the calls already waiting, so 4
        // comes last.
        QueueToMainThread([&] { ran.push_back(4); });   // queued while draining
    });
    QueueToMainThread([&] { ran.push_back(3); });
    EXPECT_TRUE(ran.empty());   // nothing runs before the events are processed
    EXPECT_TRUE(ProcessUntil([&] { return ran.size() == 4; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Application, CallsQueuedFromWorkersRunOnTheGuiThread)
{
    std::atomic<int> ranOnMain{0}, ranElsewhere{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                QueueToMainThread([&] { (IsMainThread() ? ranOnMain : ranElsewhere)++; });
        });
    for (auto& w : workers)
        w.join();
    EXPECT_TRUE(ProcessUntil([&] { return ranOnMain + ranElsewhere == 200; }));
    EXPECT_EQ(ranOnMain, 200);
}

TEST(Application, SynchronizeWaitsForTheGuiThread)
{
    // from the GUI thread itself: at once
    bool direct = false;
    // Even with a timeout of 0 the call succeeds here, because on the GUI thread it runs directly,
    // without waiting.
    EXPECT_TRUE(SynchronizeWithMainThread([&] { direct = true; }, 0));
    EXPECT_TRUE(direct);

    // from a worker while the GUI thread processes events
    std::atomic<bool> finished{false};
    bool ranOnMain = false;
    bool result = false;
    std::thread worker([&] {
        result = SynchronizeWithMainThread([&] { ranOnMain = IsMainThread(); }, 5000);
        finished = true;
    });
    EXPECT_TRUE(ProcessUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(ranOnMain);
}

TEST(Application, SynchronizeTimesOutAndTheCallNeverRunsLate)
{
    bool ran = false;
    bool result = true;
    const int64_t start = MonotonicMs();
    // the GUI thread is busy joining and processes nothing meanwhile
    std::thread([&] { result = SynchronizeWithMainThread([&] { ran = true; }, 100); }).join();
    EXPECT_FALSE(result);
    EXPECT_GE(MonotonicMs() - start, 100);
    EXPECT_LT(MonotonicMs() - start, 3000);
    Application->ProcessMessages();
    Application->ProcessMessages();
    EXPECT_FALSE(ran);
}

TEST(Application, ExceptionsReachingTheLoopAreShownAsMessageBox)
{
    Application->SetTitle("RO Ziv Ozezudo");
    ClearAnsweredDialogs();
    DialogAnswers answers;
    answers.Messages(mrOk);
    bool after = false;
    // The message has no full stop of its own, so the text shown gains one.
    QueueToMainThread([] { throw EConvertError("'x' is not a valid integer value"); });
    QueueToMainThread([&] { after = true; });   // the loop goes on
    EXPECT_TRUE(ProcessUntil([&] { return after; }));
    ASSERT_EQ(AnsweredDialogs().size(), 1u);
    EXPECT_EQ(AnsweredDialogs()[0].Caption, "RO Ziv Ozezudo");
    EXPECT_EQ(AnsweredDialogs()[0].Text, "'x' is not a valid integer value.");

    // a message ending in a full stop gets no second one
    Application->HandleException(Exception("Port closed."));
    EXPECT_EQ(AnsweredDialogs().back().Text, "Port closed.");

    // OnException takes over the display
    std::string seen;
    Application->OnException = [&](TObject* Sender, const std::exception& E) {
        EXPECT_EQ(Sender, Application);
        seen = E.what();
    };
    InvokeGuarded([] { throw std::runtime_error("boom"); });
    Application->OnException = nullptr;
    EXPECT_EQ(seen, "boom");
    // Only the converted exception and "Port closed." produced dialogs; OnException handled the
    // third one without showing a dialog.
    EXPECT_EQ(AnsweredDialogs().size(), 2u);
}

}  // namespace
