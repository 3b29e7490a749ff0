// A test program starting one of its own tests again in a child process:
// for what must happen for real to a whole process (a signal, a file-size
// limit, a box that blocks). The child finds its instructions in the
// environment; run without them, a child test does nothing.
#pragma once

#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

// Starts this program's test Test ("Suite.Name") in a child with Vars
// ("NAME=value") added to the environment and, when FileSizeLimit > 0,
// files limited to that size (SIGXFSZ ignored, so a write past it fails
// with an error).
pid_t StartChild(const std::string& Test, const std::vector<std::string>& Vars, rlim_t FileSizeLimit = 0);

// The child's exit status as waitpid gives it, or -1 when it did not end
// within Ms (it is killed then).
int WaitChild(pid_t Pid, int Ms);

// The environment variable Name, "" when it is not set.
std::string EnvText(const char* Name);
