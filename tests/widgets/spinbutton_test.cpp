// The spin button pair: auto-repeat timing on a test clock, the buttons'
// layout and the ways a held button stops repeating.
#include "widgets/_IcClass.h"

#include "platform/application/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The fixture drives the widgets from Clock through SetIcTickSource, so timing depends only on
// Hold. Ups and Downs count clicks.
class SpinButton : public ::testing::Test {
protected:
    int64_t Clock = 5000000;
    std::unique_ptr<TIcSpinButton> Spin;
    int Ups = 0;
    int Downs = 0;

    void SetUp() override
    {
        // The application object must exist before a widget is created.
        EnsureApplication();
        SetIcTickSource([this] { return Clock; });
        Spin = std::make_unique<TIcSpinButton>(nullptr);
        Spin->OnUpClick = [this](TObject*) { ++Ups; };
        Spin->OnDownClick = [this](TObject*) { ++Downs; };
    }
    void TearDown() override
    {
        // The widget goes first, while the flash list and test clock it may use are still in
        // place.
        Spin.reset();
        ClearFlashList();
        SetIcTickSource(nullptr);
    }
    // Runs the heartbeat by hand, 16 ms a tick, for Ms milliseconds.
    void Hold(int Ms)
    {
        // Each 16 ms step advances Clock and runs the heartbeat once, if it exists. The leftover
        // milliseconds are added afterwards without a tick, so Hold(300) runs 18 ticks and then
        // adds 12 ms.
        for (int t = 16; t <= Ms; t += 16) {
            Clock += 16;
            if (IcFlashTimer)
                IcFlashTimer->flash(IcFlashTimer);
        }
        Clock += Ms % 16;
    }
    // Returns the clicks from both buttons during one press-and-release.
    int Press(TIcTimerSpeedBtn* B, int Ms, TMouseButton Button = mbLeft)
    {
        const int before = Ups + Downs;
        B->WidgetMouseDown(Button, {}, 2, 2, false);
        Hold(Ms);
        B->WidgetMouseUp(Button, {}, 2, 2);
        return Ups + Downs - before;
    }
};

TEST_F(SpinButton, RepeatStartsAfterTheDelayThenEveryInterval)
{
    struct Case { int HeldMs; int Steps; };
    // The right-button test shows 6 repeats for 1050 ms, so the seventh click here comes from the
    // left-button release. 300 ms is the release click alone.
    const Case cases[] = {{300, 1}, {520, 2}, {1050, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(Press(Spin->UpButton(), c.HeldMs), c.Steps) << c.HeldMs;
    EXPECT_EQ(Press(Spin->DownButton(), 1050), 7);
    EXPECT_EQ(Downs, 7);
    EXPECT_FALSE(Spin->UpButton()->Repeating());
}

TEST_F(SpinButton, RightButtonRepeatsWithoutTheReleaseClick)
{
    EXPECT_EQ(Press(Spin->UpButton(), 1050, mbRight), 6);
    EXPECT_EQ(Press(Spin->UpButton(), 300, mbRight), 0);
}

// 620 ms of holding gives 2 clicks. After disabling, neither further holding nor the release adds
// any.
TEST_F(SpinButton, DisablingOrHidingAHeldButtonStopsTheRepeat)
{
    TIcTimerSpeedBtn* up = Spin->UpButton();
    up->WidgetMouseDown(mbLeft, {}, 2, 2, false);
    Hold(620);
    EXPECT_EQ(Ups, 2);
    Spin->SetEnabled(false);
    EXPECT_FALSE(up->Repeating());
    Hold(500);
    EXPECT_EQ(Ups, 2);
    up->WidgetMouseUp(mbLeft, {}, 2, 2);
    EXPECT_EQ(Ups, 2);   // a greyed button does not click

    Spin->SetEnabled(true);
    up->WidgetMouseDown(mbLeft, {}, 2, 2, false);
    Hold(620);
    // Hiding stops the repeat as disabling did, after the second hold's 2 clicks; no release
    // follows.
    up->SetVisible(false);
    Hold(500);
    EXPECT_EQ(Ups, 4);
    EXPECT_FALSE(up->Repeating());
}

TEST_F(SpinButton, IntervalBelow50IsIgnored)
{
    // 30 is refused, leaving the default of 100. An accepted value also reaches the down button.
    Spin->SetInterval(30);
    EXPECT_EQ(Spin->Interval(), 100);
    Spin->SetInterval(50);
    EXPECT_EQ(Spin->Interval(), 50);
    EXPECT_EQ(Spin->DownButton()->Interval(), 50);
}

TEST_F(SpinButton, ButtonsSplitTheHeightAndKeepAMinimumWidth)
{
    struct Case { int W, H; int UpH, DownTop, DownH, Width; };
    // A height of 21 splits into 10 on top and 11 below. A width of 8 is raised to 15.
    const Case cases[] = {{16, 21, 10, 10, 11, 16}, {8, 24, 12, 12, 12, 15}};
    for (const Case& c : cases) {
        Spin->SetBounds(0, 0, c.W, c.H);
        EXPECT_EQ(Spin->Width(), c.Width);
        EXPECT_EQ(Spin->UpButton()->Height(), c.UpH);
        EXPECT_EQ(Spin->DownButton()->Top(), c.DownTop);
        EXPECT_EQ(Spin->DownButton()->Height(), c.DownH);
        EXPECT_EQ(Spin->UpButton()->Width(), c.Width);
    }
}

TEST_F(SpinButton, ArrowKeysClickTheButtons)
{
    // The key is passed through a variable, so WidgetKeyDown receives an lvalue.
    uint16_t key = VK_UP;
    Spin->WidgetKeyDown(key, {});
    key = VK_DOWN;
    Spin->WidgetKeyDown(key, {});
    EXPECT_EQ(Ups, 1);
    EXPECT_EQ(Downs, 1);
}

}  // namespace

namespace {

TEST(SpinButtonExit, ProgramEndsCleanlyWithAButtonHeld)
{
    // The "threadsafe" style re-runs the test binary for the child, so the block starts in a fresh
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EnsureApplication();
            static TIcSpinButton* spin = new TIcSpinButton(nullptr);
            spin->UpButton()->WidgetMouseDown(mbLeft, {}, 2, 2, false);
            for (int i = 0; i < 50; ++i) {
                // Pumps messages for about 100 ms with the button still held and the widget never
                // freed. The child must still exit with code 0; the empty pattern accepts any
                // stderr.
                Application->ProcessMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
