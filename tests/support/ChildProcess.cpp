/*
 * Starts this same executable in a forked child that runs one gtest test, and waits for it under a
 * deadline. WaitChild polls the pid StartChild returns, and when time runs out it kills and reaps
 * the child.
 */
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

pid_t StartChild(const std::string& Test, const std::vector<std::string>& Vars, rlim_t FileSizeLimit)
{
    std::vector<std::string> Args = {"/proc/self/exe", "--gtest_filter=" + Test};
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
    // Both arrays are built before fork, so the child only sets its limit and calls execve.
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        if (FileSizeLimit > 0) {
            const rlimit Limit{FileSizeLimit, FileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &Limit);
            ::signal(SIGXFSZ, SIG_IGN);
        }
        ::execve(Argv[0], Argv.data(), Envp.data());
        ::_exit(127);
    }
    return Pid;
}

int WaitChild(pid_t Pid, int Ms)
{
    // Polls every 10 ms: Ms 25 gives three polls before the kill, and Ms 0 or less kills at once.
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

std::string EnvText(const char* Name)
{
    const char* V = std::getenv(Name);
    return V ? V : "";
}
