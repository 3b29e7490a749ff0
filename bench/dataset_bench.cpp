// A query over 10,000, 100,000 or a million records (an integer, a real and
// a text each) opened and walked through our data set, reading every field
// of every record, against the engine's own prepare-and-step loop reading
// the same columns: at the small size the cost of opening weighs most. The
// queries: over a table of three plain columns, one that edits its table
// and a read-only one; over a table keyed by an integer primary key, the
// plain SELECT of its columns (editable) and one with a WHERE on the key and
// an ORDER BY the row id (read-only).
// Each iteration is one round of both, the order alternating; "ratio" is our
// time over theirs, the median of the rounds. "walk_rss_MB" is how far the
// resident memory rose above where it stood before our open while the walk
// went on (the highest of the rounds), "allocs_per_record" our heap
// allocations per record; the time taken to read the resident memory is left
// out of ours. The database lives in a file under TMPDIR that is removed at
// the end.
#include "SideBySide.h"
#include "AllocationCount.h"
#include "platform/data/DBTables.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {


// Resident memory of this process, in bytes.
double ResidentBytes()
{
    long Pages = 0, Resident = 0;
    if (std::FILE* F = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2)
            Resident = 0;
        std::fclose(F);
    }
    return static_cast<double>(Resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// What a walk read, to tell that both read the same.
struct TTotals {
    long long Integers = 0;
    double Reals = 0;
    long long TextBytes = 0;
    long long Rows = 0;
    bool operator==(const TTotals&) const = default;
};

// The queries, by the benchmark's second argument: the table they read and
// the SELECT.
struct TShape {
    const char* Table;
    const char* Select;
};
const TShape Shapes[] = {
    {"CREATE TABLE T (I INTEGER, X REAL, S TEXT)", "SELECT I, X, S FROM T"},
    {"CREATE TABLE T (I INTEGER, X REAL, S TEXT)", "SELECT I, X * 1 AS X, S FROM T"},
    {"CREATE TABLE T (ID INTEGER PRIMARY KEY, X REAL, NAME TEXT)", "SELECT ID, X, NAME FROM T"},
    {"CREATE TABLE T (ID INTEGER PRIMARY KEY, X REAL, NAME TEXT)",
     "SELECT ID, X * 1 AS X, NAME FROM T WHERE ID >= 0 ORDER BY ROWID"},
};

struct TRecords {
    std::string Path;
    TRecords(int Records, const TShape& Shape)
    {
        Path = (std::filesystem::temp_directory_path() /
                ("dataset_bench_" + std::to_string(::getpid()) + ".db"))
                   .string();
        std::filesystem::remove(Path);
        TDatabase Db(nullptr);
        Db.SetDatabaseName(Path);
        Db.SetCreateIfMissing(true);
        Db.ExecSQL(std::string(Shape.Table) +
                   ";WITH RECURSIVE N(K) AS (SELECT 0 UNION ALL SELECT K + 1 FROM N WHERE K < " +
                   std::to_string(Records - 1) +
                   ") INSERT INTO T SELECT K * 7, K * 0.25, 'record ' || K FROM N;");
    }
    ~TRecords()
    {
        std::error_code Ignored;
        std::filesystem::remove(Path, Ignored);
        std::filesystem::remove(Path + "-journal", Ignored);
    }
};

// The resident memory read into Peak when it is higher; the time the reading
// took (some 20 microseconds: the system writes the figures out as text) is
// added to Spent, to be left out of the walk's time.
void SamplePeak(double& Peak, double& Spent)
{
    const auto T0 = TClock::now();
    Peak = std::max(Peak, ResidentBytes());
    Spent += std::chrono::duration<double>(TClock::now() - T0).count();
}

// Ours: open the query and walk it through its fields; Peak gets the highest
// resident memory seen on the way, Spent the time taken to look.
TTotals OursWalk(TQuery& Q, double& Peak, double& Spent)
{
    TTotals T;
    Q.Open();
    TField* I = Q.Fields()[0];
    TField* X = Q.Fields()[1];
    TField* S = Q.Fields()[2];
    for (Q.First(); !Q.Eof(); Q.Next()) {
        T.Integers += I->AsLargeInt();
        T.Reals += X->AsFloat();
        T.TextBytes += static_cast<long long>(S->AsString().size());
        if ((++T.Rows & 0xFFFF) == 0)
            SamplePeak(Peak, Spent);
    }
    SamplePeak(Peak, Spent);
    Q.Close();
    return T;
}

// Theirs: prepare, step, read the same columns (the text into a string, as a
// field gives it).
TTotals TheirWalk(sqlite3* Db, const std::string& SQL)
{
    TTotals T;
    sqlite3_stmt* St = nullptr;
    if (sqlite3_prepare_v2(Db, SQL.c_str(), -1, &St, nullptr) != SQLITE_OK)
        return T;
    while (sqlite3_step(St) == SQLITE_ROW) {
        T.Integers += sqlite3_column_int64(St, 0);
        T.Reals += sqlite3_column_double(St, 1);
        const auto* P = reinterpret_cast<const char*>(sqlite3_column_text(St, 2));
        const std::string Text(P ? P : "", static_cast<size_t>(sqlite3_column_bytes(St, 2)));
        T.TextBytes += static_cast<long long>(Text.size());
        ++T.Rows;
    }
    sqlite3_finalize(St);
    return T;
}

// Range 0: the records; range 1: the query (Shapes): 0 and 2 edit their
// table (the row id is read along), 1 and 3 are read-only.
void BM_OpenAndWalkVsSqlite(benchmark::State& State)
{
    const int Records = static_cast<int>(State.range(0));
    const TShape& Shape = Shapes[State.range(1)];
    const std::string SQL = Shape.Select;
    TRecords Data(Records, Shape);
    TDatabase Db(nullptr);
    Db.SetDatabaseName(Data.Path);
    TQuery Q(nullptr);
    Q.SetDatabase(&Db);
    Q.SQL()->SetText(SQL);
    sqlite3* Their = nullptr;
    if (sqlite3_open_v2(Data.Path.c_str(), &Their, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(Their);
        State.SkipWithError("cannot open the database");
        return;
    }

    std::vector<double> Ratios;
    double OursTotal = 0, TheirsTotal = 0, RssGrowth = 0;
    long Allocations = 0;
    TAlternation Alternation;
    bool Same = true;
    for (auto _ : State) {
        TTotals OursRead, TheirsRead;
        auto Ours = [&] {
            const double Before = ResidentBytes();
            double Peak = Before;
            const long AllocationsBefore = AllocationCount();
            double Sampling = 0;
            const auto T0 = TClock::now();
            OursRead = OursWalk(Q, Peak, Sampling);
            const double Seconds = std::chrono::duration<double>(TClock::now() - T0).count() - Sampling;
            Allocations += AllocationCount() - AllocationsBefore;
            RssGrowth = std::max(RssGrowth, Peak - Before);
            return Seconds;
        };
        auto Theirs = [&] {
            const auto T0 = TClock::now();
            TheirsRead = TheirWalk(Their, SQL);
            return std::chrono::duration<double>(TClock::now() - T0).count();
        };
        const auto [A, B] = Alternation.Round(Ours, Theirs);
        Same = Same && OursRead == TheirsRead && OursRead.Rows == Records;
        OursTotal += A;
        TheirsTotal += B;
        Ratios.push_back(B > 0 ? A / B : 0);
    }
    sqlite3_close(Their);
    if (!Same) {
        State.SkipWithError("the two walks read different values");
        return;
    }
    const double N = static_cast<double>(State.iterations());
    State.counters["ours_ms"] = OursTotal / N * 1e3;
    State.counters["sqlite_ms"] = TheirsTotal / N * 1e3;
    State.counters["ratio"] = Median(Ratios);
    State.counters["walk_rss_MB"] = RssGrowth / (1024.0 * 1024.0);
    State.counters["allocs_per_record"] = static_cast<double>(Allocations) / N / Records;
}

// Rounds enough at every size for a steady median.
BENCHMARK(BM_OpenAndWalkVsSqlite)
    ->ArgsProduct({{10000}, {0, 1, 2, 3}})->Iterations(201)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndWalkVsSqlite)
    ->ArgsProduct({{100000}, {0, 1, 2}})->Iterations(31)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndWalkVsSqlite)
    ->Args({1000000, 0})->Args({1000000, 1})->Args({1000000, 2})->Iterations(7)
    ->Unit(benchmark::kMillisecond);

}  // namespace
