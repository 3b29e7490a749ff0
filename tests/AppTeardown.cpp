// Linked into every test program: gives the process a home of its own
// (tests/support/PrivateHome.h) before anything runs, makes a message box
// that no test answers a failure at once, and tears the application down
// after the last test, before static destruction, so Qt's own statics are
// never used after they are gone. The home goes last.
#include "platform/application/Application.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/controls/Forms.h"
#include "tests/support/PrivateHome.h"

#include <gtest/gtest.h>

namespace {

// Made before the tests' own statics, gone after them: it is initialised
// before any other object of the program's (init_priority).
__attribute__((init_priority(101))) TPrivateHome Home;

// A message box that no rule of the test takes would wait for a user who
// never comes (until ctest gives up on the test, minutes later): the test
// fails at once with what the box says, and the box is cancelled. A box
// while the program ends is cancelled without a word, as the program does.
bool UnansweredMessageBox(const TDialogRequest& Request, TDialogAnswer& Answer)
{
    if (Request.Kind != TDialogKind::MessageBox || (Application && Application->Terminated()))
        return false;
    ADD_FAILURE() << "A message box that the test does not answer: " << Request.Caption << ": " << Request.Text;
    Answer.ModalResult = mrCancel;
    return true;
}

class AppTeardown : public ::testing::Environment {
public:
    void SetUp() override { SetDialogAnswerer(UnansweredMessageBox); }
    void TearDown() override { DoneApplication(); }
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new AppTeardown);

}  // namespace
