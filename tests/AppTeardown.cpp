// Linked into every test program: gives the process a home of its own
// (tests/support/PrivateHome.h) before anything runs, and tears the
// application down after the last test, before static destruction, so Qt's
// own statics are never used after they are gone. The home goes last.
#include "platform/application/Application.h"
#include "tests/support/PrivateHome.h"

#include <gtest/gtest.h>

namespace {

// Made before the tests' own statics, gone after them: it is initialised
// before any other object of the program's (init_priority).
__attribute__((init_priority(101))) TPrivateHome Home;

class AppTeardown : public ::testing::Environment {
public:
    void TearDown() override { DoneApplication(); }
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new AppTeardown);

}  // namespace
