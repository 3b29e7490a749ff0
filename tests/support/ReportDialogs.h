// The report library's windows (preview, progress, print set-up, editors),
// registered before the first test as the program registers them at
// start-up. A test program that prints or previews the program's reports
// includes this once; one that never does runs its reports without windows.
#pragma once

#include "report/dialogs/RpDialogs.h"

#include <gtest/gtest.h>

namespace testsupport {

class ReportDialogsAtStart : public ::testing::Environment {
public:
    void SetUp() override { RegisterReportDialogs(); }
};

[[maybe_unused]] inline const auto* const ReportDialogsRegistered =
    ::testing::AddGlobalTestEnvironment(new ReportDialogsAtStart);

}  // namespace testsupport
