// The processor time the calling thread has used, in seconds. A bound on it
// holds on a loaded machine, where one on the time that passes would not:
// other processes' work is not counted.
#pragma once

#include <ctime>

inline double ThreadCpuSeconds()
{
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}
