/*
 * Runs this test program again in a forked child and turns the child's exit status and captured
 * output into a gtest assertion result. StartProgram forks and execs with extra environment
 * entries, StartChildTest aims it at one test, and WaitChild polls under a deadline. RunChildTest
 * ties these together through a temporary output file, and the form and locale runners wrap
 * RunChildTest with extra variables.
 */
#include "tests/support/ChildTest.h"

#include "platform/streaming/Filer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

pid_t StartProgram(const std::vector<std::string>& Arguments, const std::vector<std::string>& Vars,
                   rlim_t FileSizeLimit, int OutputFd)
{
    std::vector<std::string> Args(Arguments);
    // Vars go ahead of the inherited entries in the child's environment.
    std::vector<std::string> Envs(Vars);
    for (char** E = environ; *E; ++E)
        Envs.emplace_back(*E);
    std::vector<char*> Argv, Envp;
    for (auto& A : Args)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    for (auto& E : Envs)
        Envp.push_back(E.data());
    Envp.push_back(nullptr);
    // The arrays are ready before fork, so the child does no allocation before execve.
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        if (FileSizeLimit > 0) {
            const rlimit Limit{FileSizeLimit, FileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &Limit);
            ::signal(SIGXFSZ, SIG_IGN);
        }
        // Standard output and error share the one descriptor and so end up in the one file.
        if (OutputFd >= 0) {
            ::dup2(OutputFd, 1);
            ::dup2(OutputFd, 2);
        }
        ::execve(Argv[0], Argv.data(), Envp.data());
        ::_exit(127);
    }
    return Pid;
}

pid_t StartChildTest(const std::string& Test, const std::vector<std::string>& Vars, rlim_t FileSizeLimit,
                     int OutputFd)
{
    return StartProgram({"/proc/self/exe", "--gtest_filter=" + Test}, Vars, FileSizeLimit, OutputFd);
}

int WaitChild(pid_t Pid, int Ms)
{
    // Polls every 10 ms; once Ms is spent the child is killed and then reaped, so no zombie is
    // left behind.
    for (int Waited = 0; Waited < Ms; Waited += 10) {
        int Status = 0;
        if (::waitpid(Pid, &Status, WNOHANG) == Pid)
            return Status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
    return -1;
}

::testing::AssertionResult RunChildTest(const std::string& Test, const std::vector<std::string>& Vars, int Ms)
{
    char Name[] = "/tmp/ozchild-XXXXXX";
    const int Fd = ::mkstemp(Name);
    if (Fd < 0)
        return ::testing::AssertionFailure() << "no file for the child's output";
    const pid_t Pid = StartChildTest(Test, Vars, 0, Fd);
    ::close(Fd);
    // A failed fork gives -1, which then fails the status check just as a timeout does.
    const int Status = Pid < 0 ? -1 : WaitChild(Pid, Ms);
    std::stringstream Output;
    // The file is read only after the child has ended or been killed.
    Output << std::ifstream(Name).rdbuf();
    std::remove(Name);
    // A filter that selects nothing also ends with 0: the one test must
    // have run and passed.
    const std::string Text = Output.str();
    if (Status >= 0 && WIFEXITED(Status) && WEXITSTATUS(Status) == 0 &&
        Text.find("[  PASSED  ] 1 test.") != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Test << " in a child process ended with status " << Status << ":\n"
                                         << Text;
}

::testing::AssertionResult RunChildTestOnForm(TComponent* Root, const std::string& Test, const std::string& Var,
                                              int Ms)
{
    char Name[] = "/tmp/ozform-XXXXXX";
    const int Fd = ::mkstemp(Name);
    if (Fd < 0)
        return ::testing::AssertionFailure() << "no file for the form";
    ::close(Fd);
    // The descriptor is closed first because the form is written through the file's name.
    WriteComponentFile(Name, Root);
    ::testing::AssertionResult Result = RunChildTest(Test, {Var + "=" + Name}, Ms);
    std::remove(Name);
    return Result;
}

std::string ChildVar(const char* Name)
{
    const char* V = std::getenv(Name);
    return V ? V : "";
}

namespace {
constexpr const char* ChildLocaleVar = "OZ_CHILD_LOCALE";
}

::testing::AssertionResult RunChildTestInLocales(const std::string& Test, const std::vector<std::string>& Locales)
{
    // Stops at the first locale whose child fails.
    for (const std::string& Locale : Locales) {
        ::testing::AssertionResult Result =
            RunChildTest(Test, {std::string(ChildLocaleVar) + "=" + Locale, "LC_ALL=" + Locale});
        if (!Result)
            return Result << "\n(in the locale " << Locale << ")";
    }
    return ::testing::AssertionSuccess();
}

std::string ChildLocale()
{
    return ChildVar(ChildLocaleVar);
}
