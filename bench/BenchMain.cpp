// The benchmark programs' entry. The run gets a temporary folder of its own
// (BenchMain.h) and removes it at the end. After the last benchmark the
// application is torn down while the Qt library's own statics still stand:
// left to the static destructors, the Qt application would go after them
// and a program that showed a window would crash on its way out. Started
// as a child (--bench-child=NAME), the program runs that work alone, in the
// parent's folder.
#include "bench/BenchMain.h"
#include "tests/support/PrivateHome.h"

#include "platform/application/Application.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

extern char** environ;

namespace {

std::string RunDir;

std::vector<std::function<void()>>& EndWork()
{
    static std::vector<std::function<void()>> Work;
    return Work;
}

std::map<std::string, TBenchChild>& Children()
{
    static std::map<std::string, TBenchChild> Work;
    return Work;
}

constexpr std::string_view ChildOption = "--bench-child=";

std::string MakeDir(const std::string& Parent, const std::string& Name)
{
    std::string Template = Parent + "/" + Name + "-XXXXXX";
    if (!::mkdtemp(Template.data())) {
        std::perror(("cannot make a folder in " + Parent).c_str());
        std::exit(1);
    }
    return Template;
}

}  // namespace

const std::string& BenchTempDir()
{
    return RunDir;
}

std::string MakeBenchDir(const std::string& Name)
{
    return MakeDir(RunDir, Name);
}

void AtBenchEnd(std::function<void()> Work)
{
    EndWork().push_back(std::move(Work));
}

bool AddBenchChild(const std::string& Name, TBenchChild Work)
{
    Children()[Name] = std::move(Work);
    return true;
}

bool RunBenchChild(const std::string& Name, const std::vector<std::string>& Args, std::string& Output)
{
    Output.clear();
    std::vector<std::string> Words{"/proc/self/exe", std::string(ChildOption) + Name};
    Words.insert(Words.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (std::string& W : Words)
        Argv.push_back(W.data());
    Argv.push_back(nullptr);
    int Pipe[2];
    if (::pipe(Pipe) != 0)
        return false;
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    posix_spawn_file_actions_addclose(&Actions, Pipe[1]);
    pid_t Child = 0;
    const int Spawned = posix_spawn(&Child, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    ::close(Pipe[1]);
    if (Spawned == 0) {
        char Buf[4096];
        ssize_t N = 0;
        while ((N = ::read(Pipe[0], Buf, sizeof Buf)) > 0 || (N < 0 && errno == EINTR))
            if (N > 0)
                Output.append(Buf, static_cast<size_t>(N));
    }
    ::close(Pipe[0]);
    if (Spawned != 0)
        return false;
    int Status = 0;
    while (::waitpid(Child, &Status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string_view(argv[1]).starts_with(ChildOption)) {
        const auto Work = Children().find(std::string(std::string_view(argv[1]).substr(ChildOption.size())));
        if (Work == Children().end()) {
            std::fprintf(stderr, "no such child: %s\n", argv[1]);
            return 1;
        }
        const int Result = Work->second(std::vector<std::string>(argv + 2, argv + argc));
        std::fflush(stdout);
        DoneApplication();
        return Result;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const char* Tmp = std::getenv("TMPDIR");
    RunDir = MakeDir(Tmp && *Tmp ? Tmp : "/tmp", "ozbench");
    ::setenv("TMPDIR", RunDir.c_str(), 1);
    // Nothing goes into the user's home either.
    PointHomeAt(RunDir + "/.home");

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    while (!EndWork().empty()) {
        const std::function<void()> Work = std::move(EndWork().back());
        EndWork().pop_back();
        Work();
    }
    DoneApplication();

    std::error_code Ec;
    std::filesystem::remove_all(RunDir, Ec);
    if (Tmp)
        ::setenv("TMPDIR", Tmp, 1);
    else
        ::unsetenv("TMPDIR");
    return 0;
}
