// What the benchmark programs' entry (BenchMain.cpp) gives every benchmark.
#pragma once

#include <functional>
#include <string>
#include <vector>

// This run's own folder, made under $TMPDIR (or /tmp) before the first
// benchmark; TMPDIR points at it while the benchmarks run, so temporary
// files of the libraries land there too. It goes, with whatever is left in
// it, when the benchmarks end.
const std::string& BenchTempDir();

// A folder of its own inside BenchTempDir() for one benchmark ("name-XXXXXX").
std::string MakeBenchDir(const std::string& Name);

// Work for after the last benchmark, before the application is torn down:
// freeing what a benchmark keeps for all its runs (a static report run, a
// window). Called in the reverse order of registration.
void AtBenchEnd(std::function<void()> Work);

// Work measured in a process of its own, as a process does it first (its
// first print): the program started again as "PROGRAM --bench-child=NAME
// ARG..." runs the work added under NAME with the ARGs instead of the
// benchmarks, in the parent's folder and environment, and ends with what the
// work returns; what it writes to standard output goes to the parent.
// Added from a static initialiser (the value returned is for that).
using TBenchChild = std::function<int(const std::vector<std::string>& Args)>;
bool AddBenchChild(const std::string& Name, TBenchChild Work);

// Runs child NAME of this program with Args and waits for it: its standard
// output, or false when it could not be started or ended with an error.
bool RunBenchChild(const std::string& Name, const std::vector<std::string>& Args, std::string& Output);
