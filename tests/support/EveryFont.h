// A child test run once in each face a desktop commonly draws its texts in
// (FontCases), each in a process whose fontconfig knows that face alone.
#pragma once

#include "tests/support/ChildTest.h"
#include "tests/support/FontConfigs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Runs the child test Test once in each face of FontCases, in a process
// whose fontconfig knows that face alone and which is told its family in
// the variable FamilyVar, with Vars besides; each run may take Ms.
inline void RunInEveryFont(const std::string& Test, const std::string& FamilyVar, int Ms,
                           const std::vector<std::string>& Vars = {})
{
    for (const TFontCase& F : FontCases) {
        SCOPED_TRACE(std::string(F.Family) + " from " + F.Package);
        ASSERT_TRUE(std::filesystem::is_directory(F.Folder))
            << F.Folder << " is missing: scripts/setup installs " << F.Package;
        TTempDir Dir("ozfontcase");
        const std::string Conf = Dir / "fonts.conf";
        WriteFontConfig(Conf, Dir / "cache", F);
        std::vector<std::string> Env = {"FONTCONFIG_FILE=" + Conf, FamilyVar + "=" + F.Family};
        Env.insert(Env.end(), Vars.begin(), Vars.end());
        EXPECT_TRUE(RunChildTest(Test, Env, Ms));
    }
}
