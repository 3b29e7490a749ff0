/*
 * Checks that a TTimer runs its OnTimer handler only while the application processes events, with
 * the timer itself as sender. It also checks that the timer stops when disabled or given an
 * interval of 0, and that an overdue timer fires once for all its missed intervals. The last two
 * tests show that a handler may delete its own timer and that an exception thrown from a handler
 * goes to Application->OnException while the timer keeps running. ProcessUntil and ProcessFor
 * drive the event loop.
 */
#include "platform/application/Application.h"
#include "platform/core/SysUtils.h"
#include "platform/application/Timer.h"
#include "tests/support/ProcessEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Timer, FiresDuringProcessMessagesUntilDisabled)
{
    TComponent owner(nullptr);
    // The owner's destruction at the end of the test frees the timer, so it is never deleted here.
    auto* t = new TTimer(&owner);
    // A new timer starts enabled with an interval of 1000 ms, before any setter is called.
    EXPECT_EQ(t->Interval(), 1000u);
    EXPECT_TRUE(t->Enabled());
    int fired = 0;
    TObject* sender = nullptr;
    t->OnTimer = [&](TObject* S) {
        ++fired;
        sender = S;
    };
    t->SetInterval(10);
    const int64_t start = MonotonicMs();
    EXPECT_TRUE(ProcessUntil([&] { return fired >= 3; }));
    EXPECT_GE(MonotonicMs() - start, 25);   // three intervals, give or take the timer's slack
    EXPECT_EQ(sender, t);

    t->SetEnabled(false);
    const int atStop = fired;
    ProcessFor(60);
    EXPECT_EQ(fired, atStop);

    t->SetEnabled(true);
    t->SetInterval(0);   // an interval of 0 stops it as well
    ProcessFor(60);
    EXPECT_EQ(fired, atStop);
}   // owner frees the timer

TEST(Timer, NeverFiresOutsideEventProcessing)
{
    TTimer t(nullptr);
    int fired = 0;
    t.OnTimer = [&](TObject*) { ++fired; };
    t.SetInterval(5);
    // Sleeping without processing events lets about ten intervals pass with no chance for the
    // timer to fire.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fired, 0);
    Application->ProcessMessages();
    EXPECT_EQ(fired, 1);   // a late timer fires once, not once per missed interval
}

TEST(Timer, HandlerMayFreeItsOwnTimer)
{
    TTimer* t = new TTimer(nullptr);
    int fired = 0;
    t->SetInterval(5);
    t->OnTimer = [&](TObject* Sender) {
        ++fired;
        // Sender is the timer itself, so the handler deletes the timer that is calling it.
        delete static_cast<TTimer*>(Sender);
    };
    EXPECT_TRUE(ProcessUntil([&] { return fired == 1; }));
    // More processing after the deletion shows that nothing fires again from the freed timer.
    ProcessFor(30);
    EXPECT_EQ(fired, 1);
}

TEST(Timer, ExceptionInHandlerGoesToTheApplication)
{
    TTimer t(nullptr);
    std::string seen;
    Application->OnException = [&](TObject*, const std::exception& E) { seen = E.what(); };
    int fired = 0;
    t.OnTimer = [&](TObject*) {
        ++fired;
        throw Exception("tick failed");
    };
    t.SetInterval(5);
    EXPECT_TRUE(ProcessUntil([&] { return fired >= 2; }));   // it keeps running
    // The handler captures the local seen by reference, so it is cleared before seen goes out of
    // scope.
    Application->OnException = nullptr;
    EXPECT_EQ(seen, "tick failed");
}

}  // namespace
