// Saved reports: coding and decoding page-sized buffers with the splay-tree
// code, and opening a 500-page report and decoding its page 250. zlib at
// level 1 deflates and inflates the same page in the same process,
// alternating with ours round by round; "ratio" is our time over zlib's
// (the median of the rounds), beside the sizes of both codes and our MB/s.
// Pages are decoded twice over: the figure-heavy page the other cases use,
// and a page of a trend report as the report engine records it. Decoding is
// also set against inflating zlib's code of its default level, in rounds of
// its own ("ratio_default", beside "zlib_default_bytes"). The 500 pages are
// also kept as blobs of an SQLite database (deflated by zlib where ours are
// coded), which is opened and whose page 250 is read and loaded, alternating
// with our open: "ratio" is our time over that. Nothing fails on a time of
// its own: a loaded machine slows both sides alike.
#include "SideBySide.h"
#include "bench/TrendPage.h"
#include "platform/application/Application.h"
#include "report/RpPageList.h"
#include "report/RpStream.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#ifdef OZ_HAVE_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <tuple>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A report page as the printer records it: frames, ruled lines, bars and
// curves, Shapes figures in all.
std::unique_ptr<TMetafile> ReportPage(int Number, int Shapes)
{
    auto M = std::make_unique<TMetafile>();
    M->SetWidth(794);
    M->SetHeight(1123);
    TMetafileCanvas C(M.get(), nullptr);
    for (int I = 0; I < Shapes; ++I) {
        const int Y = 40 + (I * 7) % 1000;
        C.Pen()->SetColor(I % 3 ? clBlack : clNavy);
        C.Brush()->SetColor(I % 5 ? clWhite : RGB(200, 220, 255));
        switch (I % 4) {
        case 0: C.Rectangle(40, Y, 754, Y + 18); break;
        case 1:
            C.MoveTo(40, Y);
            C.LineTo(754, Y);
            break;
        case 2: C.Rectangle(60 + (I * 13 + Number) % 600, Y, 80 + (I * 13 + Number) % 600, Y + 40); break;
        default: {
            std::vector<TPoint> Curve;
            for (int K = 0; K < 24; ++K)
                Curve.push_back({40 + K * 30, Y + ((K * 37 + I + Number) % 50)});
            C.Polyline(Curve);
        }
        }
    }
    return M;
}

const Bytes& PageBuffer()
{
    static const Bytes B = ReportPage(1, 600)->SaveToBytes();
    return B;
}

// Page 17 of a trend report, recorded on A4 at the screen's resolution.
const Bytes& TrendPageBuffer()
{
    static const Bytes B = [] {
        EnsureApplication();
        TRpPrinter R(nullptr);
        R.SetPaperSize(TRpPaperSize::A4);
        R.SetDestination(rpdMetafile);
        R.BeginDoc();
        R.NewPage();
        DrawTrendPage(R, 17);
        R.EndDoc();
        return R.Page(1)->SaveToBytes();
    }();
    return B;
}

Bytes Code(const Bytes& Data)
{
    TMemoryStream Out;
    TRpCompress Coder(&Out, true);
    Coder.CompressBuffer(Data.data(), Data.size());
    Coder.Flush();
    return Bytes(Out.Memory(), Out.Memory() + Out.Size());
}


// Our time and, where zlib is there, its time on the same page in the same
// round; rounds alternate which of the two goes first.
struct TRounds {
    double Ours = 0, Theirs = 0;
    std::vector<double> Ratios;
    void Add(double A, double B)
    {
        Ours += A;
        Theirs += B;
        if (B > 0)
            Ratios.push_back(A / B);
    }
};

void Figures(benchmark::State& State, const Bytes& Page, const TRounds& R, size_t TheirBytes)
{
    const double N = static_cast<double>(State.iterations());
    const double MBs = static_cast<double>(Page.size()) * N / 1e6 / R.Ours;
    State.counters["MB/s"] = MBs;
    State.counters["page_bytes"] = static_cast<double>(Page.size());
    State.counters["code_bytes"] = static_cast<double>(Code(Page).size());
    if (R.Theirs > 0) {
        State.counters["zlib_MB/s"] = static_cast<double>(Page.size()) * N / 1e6 / R.Theirs;
        State.counters["zlib_bytes"] = static_cast<double>(TheirBytes);
        // Ours / zlib's time: the median of the rounds' ratios, which a busy
        // machine moves least; the ratio of the sums beside it.
        State.counters["ratio"] = Median(R.Ratios);
        State.counters["ratio_of_sums"] = R.Ours / R.Theirs;
    }
}

#ifdef OZ_HAVE_ZLIB
// zlib at its fastest level, the one a program that codes every page as it
// is printed would pick.
constexpr int ZlibLevel = 1;

Bytes Deflate(const Bytes& Data, Bytes& Packed, int Level = ZlibLevel)
{
    uLongf Size = static_cast<uLongf>(Packed.size());
    if (compress2(Packed.data(), &Size, Data.data(), Data.size(), Level) != Z_OK)
        return {};
    return Bytes(Packed.begin(), Packed.begin() + static_cast<long>(Size));
}
#endif

// Coding a page, zlib's deflate of the same page alternating with it.
void BM_CodePage(benchmark::State& State)
{
    const Bytes& Page = PageBuffer();
    TMemoryStream Out;
    TRounds R;
    size_t TheirBytes = 0;
#ifdef OZ_HAVE_ZLIB
    Bytes Packed(compressBound(Page.size()));
#endif
    TAlternation Alternation;
    for (auto _ : State) {
        auto Ours = [&] {
            return Seconds([&] {
                Out.SetSize(0);
                TRpCompress Coder(&Out, true);
                Coder.CompressBuffer(Page.data(), Page.size());
                Coder.Flush();
                benchmark::DoNotOptimize(Out.Memory());
            });
        };
        double A = 0, B = 0;
#ifdef OZ_HAVE_ZLIB
        auto Theirs = [&] {
            return Seconds([&] {
                uLongf Size = static_cast<uLongf>(Packed.size());
                compress2(Packed.data(), &Size, Page.data(), Page.size(), ZlibLevel);
                TheirBytes = Size;
                benchmark::DoNotOptimize(Packed.data());
            });
        };
        std::tie(A, B) = Alternation.Round(Ours, Theirs);
#else
        A = Ours();
#endif
        R.Add(A, B);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Page.size()));
    Figures(State, Page, R, TheirBytes);
}
BENCHMARK(BM_CodePage)->Unit(benchmark::kMicrosecond);

// Decoding a page, zlib's inflate of the same page (coded at level 1, and in
// rounds of their own at its default level) alternating with it.
void DecodeSideBySide(benchmark::State& State, const Bytes& Page)
{
    const Bytes Coded = Code(Page);
    TMemoryStream In;
    In.WriteBuffer(Coded.data(), static_cast<int64_t>(Coded.size()));
    Bytes Back(Page.size());
    auto Ours = [&] {
        return Seconds([&] {
            In.SetPosition(0);
            TRpCompress Decoder(&In, false, static_cast<int64_t>(Coded.size()));
            Decoder.ExpandBuffer(Back.data(), Back.size());
            benchmark::DoNotOptimize(Back.data());
        });
    };
    TRounds R;
    size_t TheirBytes = 0;
#ifdef OZ_HAVE_ZLIB
    Bytes Scratch(compressBound(Page.size()));
    const Bytes Packed = Deflate(Page, Scratch);
    const Bytes PackedDefault = Deflate(Page, Scratch, Z_DEFAULT_COMPRESSION);
    TheirBytes = Packed.size();
    Bytes TheirBack(Page.size()), DefaultBack(Page.size());
    auto Inflate = [](const Bytes& From, Bytes& To) {
        return Seconds([&] {
            uLongf Size = static_cast<uLongf>(To.size());
            uncompress(To.data(), &Size, From.data(), From.size());
            benchmark::DoNotOptimize(To.data());
        });
    };
    TRounds Default;
    TAlternation Alternation, DefaultAlternation;
#endif
    for (auto _ : State) {
#ifdef OZ_HAVE_ZLIB
        const auto [A, B] = Alternation.Round(Ours, [&] { return Inflate(Packed, TheirBack); });
        R.Add(A, B);
        const auto [C, D] = DefaultAlternation.Round(Ours, [&] { return Inflate(PackedDefault, DefaultBack); });
        Default.Add(C, D);
#else
        R.Add(Ours(), 0);
#endif
    }
    if (Back != Page)
        State.SkipWithError("decoded page differs");
#ifdef OZ_HAVE_ZLIB
    if (TheirBack != Page || DefaultBack != Page)
        State.SkipWithError("zlib's page differs");
#endif
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Page.size()));
    Figures(State, Page, R, TheirBytes);
#ifdef OZ_HAVE_ZLIB
    State.counters["zlib_default_bytes"] = static_cast<double>(PackedDefault.size());
    State.counters["ratio_default"] = Median(Default.Ratios);
#endif
}

void BM_DecodePage(benchmark::State& State)
{
    DecodeSideBySide(State, PageBuffer());
}
BENCHMARK(BM_DecodePage)->Unit(benchmark::kMicrosecond);

void BM_DecodeTrendPage(benchmark::State& State)
{
    DecodeSideBySide(State, TrendPageBuffer());
}
BENCHMARK(BM_DecodeTrendPage)->Unit(benchmark::kMicrosecond);

std::string ReportFileName(int Shapes, bool Coded)
{
    return (std::filesystem::temp_directory_path() / ("rpf_bench_" + std::to_string(::getpid()) + "_" +
                                                      std::to_string(Shapes) + (Coded ? "c" : "p") + ".rpf"))
        .string();
}

// A 500-page report file, pages of Shapes figures, plain or coded; made once.
std::string ReportFile(int Shapes, bool Coded)
{
    const std::string Name = ReportFileName(Shapes, Coded);
    if (std::filesystem::exists(Name))
        return Name;
    TRpPageList L;
    L.SetStream(std::make_unique<TRpStream>(RpDefaultMemoryLimit));
    L.SetCompression(Coded);
    for (int N = 1; N <= 500; ++N)
        L.AddPage(ReportPage(N, Shapes).get());
    L.Finish();
    L.SaveToFile(Name);
    return Name;
}

// The same 500 pages as blobs of an SQLite database, table P (N the page
// number, B its saved bytes, deflated at zlib's level 1 when Coded); made
// once. Empty when zlib is missing for a coded file.
std::string PeerFile(int Shapes, bool Coded)
{
#ifndef OZ_HAVE_ZLIB
    if (Coded)
        return {};
#endif
    const std::string Name = ReportFileName(Shapes, Coded) + ".db";
    if (std::filesystem::exists(Name))
        return Name;
    sqlite3* Db = nullptr;
    sqlite3_stmt* Insert = nullptr;
    bool Made = sqlite3_open(Name.c_str(), &Db) == SQLITE_OK &&
                sqlite3_exec(Db, "CREATE TABLE P (N INTEGER PRIMARY KEY, B BLOB); BEGIN", nullptr, nullptr, nullptr) ==
                    SQLITE_OK &&
                sqlite3_prepare_v2(Db, "INSERT INTO P VALUES (?, ?)", -1, &Insert, nullptr) == SQLITE_OK;
    for (int N = 1; Made && N <= 500; ++N) {
        Bytes Page = ReportPage(N, Shapes)->SaveToBytes();
#ifdef OZ_HAVE_ZLIB
        if (Coded) {
            Bytes Scratch(compressBound(Page.size()));
            Page = Deflate(Page, Scratch);
        }
#endif
        Made = sqlite3_bind_int(Insert, 1, N) == SQLITE_OK &&
               sqlite3_bind_blob(Insert, 2, Page.data(), static_cast<int>(Page.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
               sqlite3_step(Insert) == SQLITE_DONE && sqlite3_reset(Insert) == SQLITE_OK;
    }
    sqlite3_finalize(Insert);
    Made = Made && sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(Db);
    if (!Made) {
        std::error_code Ignored;
        std::filesystem::remove(Name, Ignored);
        return {};
    }
    return Name;
}

// The peer's open: the database opened, its last page number read (from
// the key's index: counting would read every row), page 250 read, inflated
// where coded and loaded; nullptr on any failure.
std::unique_ptr<TMetafile> PeerPage250(const std::string& Name, bool Coded, size_t PageBytes, int& Pages)
{
    std::unique_ptr<TMetafile> Page;
    sqlite3* Db = nullptr;
    sqlite3_stmt* Count = nullptr;
    sqlite3_stmt* Read = nullptr;
    Pages = 0;
    if (sqlite3_open_v2(Name.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(Db, "SELECT max(N) FROM P", -1, &Count, nullptr) == SQLITE_OK &&
        sqlite3_step(Count) == SQLITE_ROW &&
        sqlite3_prepare_v2(Db, "SELECT B FROM P WHERE N = 250", -1, &Read, nullptr) == SQLITE_OK &&
        sqlite3_step(Read) == SQLITE_ROW) {
        Pages = sqlite3_column_int(Count, 0);
        const auto* Blob = static_cast<const uint8_t*>(sqlite3_column_blob(Read, 0));
        const size_t Size = static_cast<size_t>(sqlite3_column_bytes(Read, 0));
        Bytes Saved(Blob, Blob + Size);
#ifdef OZ_HAVE_ZLIB
        if (Coded) {
            Bytes Plain(PageBytes);
            uLongf PlainSize = static_cast<uLongf>(Plain.size());
            if (uncompress(Plain.data(), &PlainSize, Saved.data(), Saved.size()) != Z_OK)
                Plain.clear();
            Plain.resize(PlainSize);
            Saved = std::move(Plain);
        }
#else
        (void)Coded;
        (void)PageBytes;
#endif
        Page = std::make_unique<TMetafile>();
        if (!Page->LoadFromBytes(Saved))
            Page.reset();
    }
    sqlite3_finalize(Read);
    sqlite3_finalize(Count);
    sqlite3_close(Db);
    return Page;
}

// Args: figures per page, coded (1) or plain (0).
void BM_Open500PagesAndShowPage250(benchmark::State& State)
{
    const int Shapes = static_cast<int>(State.range(0));
    const bool Coded = State.range(1) != 0;
    const std::string Name = ReportFile(Shapes, Coded);
    const std::string PeerName = PeerFile(Shapes, Coded);
    const size_t PageBytes = ReportPage(250, Shapes)->SaveToBytes().size();
    TRounds R;
    double Worst = 0;
    bool Shown = true, PeerShown = true;
    TAlternation Alternation;
    for (auto _ : State) {
        auto Ours = [&] {
            const auto T0 = TClock::now();
            TRpPageList L;
            L.LoadFromFile(Name);
            std::unique_ptr<TMetafile> Page = L.GetPage(250);
            benchmark::DoNotOptimize(Page.get());
            const double T = std::chrono::duration<double>(TClock::now() - T0).count();
            Shown = Shown && Page && L.PageCount() == 500;
            return T;
        };
        auto Theirs = [&] {
            return Seconds([&] {
                int Pages = 0;
                std::unique_ptr<TMetafile> Page = PeerPage250(PeerName, Coded, PageBytes, Pages);
                benchmark::DoNotOptimize(Page.get());
                PeerShown = PeerShown && Page && Pages == 500;
            });
        };
        double A = 0, B = 0;
        if (PeerName.empty())
            A = Ours();
        else
            std::tie(A, B) = Alternation.Round(Ours, Theirs);
        Worst = std::max(Worst, A * 1e3);
        R.Add(A, B);
    }
    if (!Shown)
        State.SkipWithError("page 250 missing");
    else if (!PeerName.empty() && !PeerShown)
        State.SkipWithError("the peer's page 250 missing");
    else if (!PeerName.empty()) {
        // Both show the same page.
        TRpPageList L;
        L.LoadFromFile(Name);
        int Pages = 0;
        if (L.GetPage(250)->SaveToBytes() != PeerPage250(PeerName, Coded, PageBytes, Pages)->SaveToBytes())
            State.SkipWithError("the two pages 250 differ");
    }
    State.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(Name)) / 1e6;
    State.counters["worst_ms"] = Worst;
    const double N = static_cast<double>(State.iterations());
    State.counters["ours_ms"] = R.Ours / N * 1e3;
    if (R.Theirs > 0) {
        State.counters["sqlite_ms"] = R.Theirs / N * 1e3;
        State.counters["sqlite_file_MB"] = static_cast<double>(std::filesystem::file_size(PeerName)) / 1e6;
        State.counters["ratio"] = Median(R.Ratios);
        State.counters["ratio_of_sums"] = R.Ours / R.Theirs;
    }
}
BENCHMARK(BM_Open500PagesAndShowPage250)
    ->Args({40, 0})
    ->Args({40, 1})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond);

// Removes the report files when the program ends.
struct TCleanup {
    ~TCleanup()
    {
        for (int Shapes : {40, 2000})
            for (bool Coded : {false, true}) {
                std::error_code Ignored;
                std::filesystem::remove(ReportFileName(Shapes, Coded), Ignored);
                std::filesystem::remove(ReportFileName(Shapes, Coded) + ".db", Ignored);
            }
    }
} Cleanup;

}  // namespace
