// How often the calling thread went to sleep (and so was woken again): the
// kernel's count of its voluntary context switches, from /proc; -1 when it
// cannot be read. The difference over a stretch of work tells how often the
// work woke the thread.
#pragma once

#include <fstream>
#include <string>

inline long ThreadSleeps()
{
    std::ifstream In("/proc/thread-self/status");
    const std::string Key = "voluntary_ctxt_switches:";
    std::string Line;
    while (std::getline(In, Line))
        if (Line.rfind(Key, 0) == 0)
            return std::stol(Line.substr(Key.size()));
    return -1;
}
