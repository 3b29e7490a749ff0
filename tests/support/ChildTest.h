// A test of this test program run again in a child process, to see what a
// fresh process sees: nothing registered, read or set up by the tests that
// ran before it. The child test finds its instructions in the environment
// and skips when they are missing (run on its own, it has nothing to do).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

class TComponent;

// Starts the program Args[0] with the arguments after it and Vars
// ("NAME=value", before any of this environment's of that name) added to
// the environment. FileSizeLimit > 0 limits every file the child writes to
// that many bytes (SIGXFSZ ignored, so a write past it fails with an error).
// OutputFd >= 0 receives the child's standard output and error.
pid_t StartProgram(const std::vector<std::string>& Args, const std::vector<std::string>& Vars,
                   rlim_t FileSizeLimit = 0, int OutputFd = -1);

// Starts this program with only Test selected, as StartProgram.
pid_t StartChildTest(const std::string& Test, const std::vector<std::string>& Vars, rlim_t FileSizeLimit = 0,
                     int OutputFd = -1);

// The child's wait status, or -1 when it did not end within Ms (it is then
// killed).
int WaitChild(pid_t Pid, int Ms);

// Runs Test in a child and waits for it: success when the child ran that one
// test and it passed; otherwise a failure that carries the child's output.
::testing::AssertionResult RunChildTest(const std::string& Test, const std::vector<std::string>& Vars,
                                        int Ms = 60000);

// Writes the form of Root to a new temporary file and runs Test in a child
// with the variable Var naming that file, for the child to read it back;
// the file is removed afterwards.
::testing::AssertionResult RunChildTestOnForm(TComponent* Root, const std::string& Test, const std::string& Var,
                                              int Ms = 60000);

// The environment variable Name; "" when it is not set.
std::string ChildVar(const char* Name);

// Runs Test in a child for each of Locales, the locale set as LC_ALL (the
// system's locale is read once in a process, so a test that needs one runs
// in a child of its own): success when every child passed.
::testing::AssertionResult RunChildTestInLocales(const std::string& Test, const std::vector<std::string>& Locales);
// The locale RunChildTestInLocales started this child in; "" in a process it
// did not start (the child test then skips).
std::string ChildLocale();
