// Flow linearization tables between the simulator's registers and ".zrb"
// files.
#include "tests/support/CommandRig.h"

#include "analyzer/Flowtables.h"
#include "tests/support/Artifacts.h"
#include "tests/support/TextFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Register numbers of one table: the identifier's high and low halves, its checksum, and the first
// registers of two runs of 13 rows.
struct TableLayout {
    char Table;
    uint16_t IdHigh, IdLow, Checksum, RowA, RowB;
};

// The low table's rows are 140 to 165 and the high table's 166 to 191, each run following on from
// the last.
const TableLayout LowTable{'1', 194, 195, 197, 140, 153};
const TableLayout HighTable{'2', 192, 193, 196, 166, 179};

// The registers of Layout in the order the load writes them.
std::vector<uint16_t> WriteOrder(const TableLayout& T)
{
    // 3 + 13 + 13 = 29 registers, the number of reads a whole table takes.
    std::vector<uint16_t> R{T.IdHigh, T.IdLow, T.Checksum};
    for (int i = 0; i < 13; ++i)
        R.push_back(static_cast<uint16_t>(T.RowA + i));
    for (int i = 0; i < 13; ++i)
        R.push_back(static_cast<uint16_t>(T.RowB + i));
    return R;
}

// Creates the artifact folder on each call, so a path can be used before anything else was written
// there.
std::string TempPath(const std::string& Name)
{
    const auto Dir = std::filesystem::path(Artifact("flowtables"));
    std::filesystem::create_directories(Dir);
    return (Dir / Name).string();
}

// Identifier 131,075 (2 and 3), rows 2,000 + 100 i and 3,000 + 100 i; their
// sum passes 65,535, so the checksum wraps.
struct SampleTable {
    uint16_t Rows[26];
    uint16_t Checksum = 0;
    SampleTable()
    {
        // Summed in 32 bits and then truncated: 13*2000 + 13*3000 + 2*7800 = 80,600, which wraps
        // to a checksum of 15,064.
        uint32_t Sum = 0;
        for (int i = 0; i < 26; ++i) {
            // The first run holds 2,000 to 3,200 and the second 3,000 to 4,200, in steps of 100.
            Rows[i] = static_cast<uint16_t>((i < 13 ? 2000 : 3000) + 100 * (i % 13));
            Sum += Rows[i];
        }
        Checksum = static_cast<uint16_t>(Sum);
    }
    std::string File() const
    {
        // File lines: the identifier as one number (2*65,536 + 3 = 131,075), the checksum, then
        // the 26 rows in register order.
        std::string S = "131075\n" + std::to_string(Checksum) + "\n";
        for (uint16_t V : Rows)
            S += std::to_string(V) + "\n";
        return S;
    }
};

void PutTable(CommandRig& Rig, const TableLayout& T, const SampleTable& S)
{
    Rig.SetRegister(T.IdHigh, 2);
    Rig.SetRegister(T.IdLow, 3);
    Rig.SetRegister(T.Checksum, S.Checksum);
    for (int i = 0; i < 13; ++i) {
        Rig.SetRegister(static_cast<uint16_t>(T.RowA + i), S.Rows[i]);
        // Row i of the second run is Rows[13 + i], matching the file's order.
        Rig.SetRegister(static_cast<uint16_t>(T.RowB + i), S.Rows[13 + i]);
    }
}

}  // namespace

TEST(FlowTables, ReadIntoAFileAndLoadBack)
{
    const SampleTable Sample;
    ASSERT_EQ(Sample.Checksum, (2000 * 13 + 3000 * 13 + 2 * 7800) % 65536);
    ASSERT_GT(2000 * 13 + 3000 * 13 + 2 * 7800, 65535);  // the sum wraps
    const struct {
        char Table;
        const TableLayout& Layout;
    } Cases[] = {{'1', LowTable}, {'2', HighTable}, {'x', LowTable}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Table);
        CommandRig Rig;
        Rig.Start();
        PutTable(Rig, C.Layout, Sample);
        const std::string Path = TempPath(std::string("table ") + C.Table + ".zrb");
        EXPECT_EQ(Rig.Proto->ReadFlowTable(C.Table, Path), ftWritten);
        EXPECT_EQ(FileText(Path), Sample.File());
        // Each register was asked for once, in file order.
        std::vector<uint16_t> Asked;
        for (const auto& F : Rig.Got("E"))
            Asked.push_back(static_cast<uint16_t>(F.Payload[0] << 8 | F.Payload[1]));
        EXPECT_EQ(Asked, WriteOrder(C.Layout));

        {
            // The registers are cleared under the simulator's lock, so the values checked below
            // can only come from the file.
            auto L = Rig.Sim.Lock();
            Rig.Sim.Device().Registers.clear();
        }
        // Clears the record of frames received so that Got("W") holds only the load's writes.
        Rig.Sim.ClearReceived();
        EXPECT_TRUE(Rig.Proto->LoadFlowTable(C.Table, Path));
        std::vector<uint16_t> Written;
        for (const auto& F : Rig.Got("W"))
            Written.push_back(static_cast<uint16_t>(F.Payload[0] << 8 | F.Payload[1]));
        EXPECT_EQ(Written, WriteOrder(C.Layout));
        EXPECT_EQ(Rig.Register(C.Layout.IdHigh), 2);
        EXPECT_EQ(Rig.Register(C.Layout.IdLow), 3);
        EXPECT_EQ(Rig.Register(C.Layout.Checksum), Sample.Checksum);
        EXPECT_EQ(Rig.Register(C.Layout.RowB + 12), Sample.Rows[25]);
    }
}

TEST(FlowTables, ChecksumIsTheRowSumModulo65536)
{
    CommandRig Rig;
    Rig.Start();
    // 26 values summing to 70,000: checksum 4,464 matches, 70,000 does not fit.
    Rig.SetRegister(197, 4464);
    for (int i = 0; i < 26; ++i)
        Rig.SetRegister(static_cast<uint16_t>(140 + i), i < 25 ? 2700 : 2500);
    const std::string Path = TempPath("sum.zrb");
    std::filesystem::remove(Path);
    EXPECT_EQ(Rig.Proto->ReadFlowTable('1', Path), ftWritten);
    EXPECT_EQ(FileText(Path).substr(0, 7), "0\n4464\n");
    // The load writes the file's checksum unchanged, without checking it.
    std::string Ones;
    for (int i = 0; i < 26; ++i)
        Ones += "1\n";
    // 26 ones sum to 26, far from 4,465, and the load still succeeds.
    WriteFileText(Path, "0\n4465\n" + Ones);
    EXPECT_TRUE(Rig.Proto->LoadFlowTable('1', Path));
    EXPECT_EQ(Rig.Register(197), 4465);
    // A file that cannot be made, or a folder for a file, fails.
    EXPECT_EQ(Rig.Proto->ReadFlowTable('1', TempPath("no such folder/sum.zrb")), ftWriteFailed);
    // An empty name gives the folder itself, which cannot be opened as a file.
    EXPECT_FALSE(Rig.Proto->LoadFlowTable('1', TempPath("")));
}

TEST(FlowTables, AFailedReadWritesNothing)
{
    CommandRig Rig;
    // As the standard handler, except for register 150, which never answers.
    Rig.Sim.OnCommand('E', [](sim::AnalyzerSim& S, const sim::Frame& F) {
        const uint16_t R = static_cast<uint16_t>(F.Payload[0] << 8 | F.Payload[1]);
        // Register 150 gets no reply; every other register answers 0.
        if (R != 150)
            S.Reply('e', {F.Payload[0], F.Payload[1], 0, 0});
    });
    Rig.Start();
    // The silent register reads as 0xFFFF, and the checksum would match it.
    Rig.SetRegister(197, 0xFFFF);
    const std::string Path = TempPath("kept.zrb");
    WriteFileText(Path, "old table\n");
    EXPECT_EQ(Rig.Proto->ReadFlowTable('1', Path), ftReadFailed);
    EXPECT_EQ(FileText(Path), "old table\n");
    // 29 is every register of the table once; the silent one does not end the read early.
    EXPECT_EQ(Rig.Got("E").size(), 29u);  // the read goes on to the end
    EXPECT_EQ(Rig.Memo.Lines.back(), "ERROR Reading Linearization Table");
}

TEST(FlowTables, AChecksumMismatchStillWritesTheFileAndSaysSo)
{
    CommandRig Rig;
    Rig.Start();
    const SampleTable Sample;
    PutTable(Rig, LowTable, Sample);
    // One more than the rows' sum, so the read reports a mismatch.
    Rig.SetRegister(LowTable.Checksum, static_cast<uint16_t>(Sample.Checksum + 1));
    const std::string Path = TempPath("mismatch.zrb");
    WriteFileText(Path, "old table\n");

    EXPECT_EQ(Rig.Proto->ReadFlowTable('1', Path), ftChecksumMismatch);

    // The file holds what the analyzer holds, its checksum included.
    std::string Expected = Sample.File();
    // Matched with its newlines on both sides so that the search cannot land inside a row value.
    const std::string Right = "\n" + std::to_string(Sample.Checksum) + "\n";
    const size_t At = Expected.find(Right);
    ASSERT_NE(At, std::string::npos);
    Expected.replace(At, Right.size(), "\n" + std::to_string(Sample.Checksum + 1) + "\n");
    EXPECT_EQ(FileText(Path), Expected);
    EXPECT_EQ(Rig.Memo.Lines.back(), "Linearization Table Checksum Mismatch:  Calc " +
                                         std::to_string(Sample.Checksum) + " != Table " +
                                         std::to_string(Sample.Checksum + 1));
}

TEST(FlowTables, UnusableFilesSendNothing)
{
    const SampleTable Sample;
    std::string Short;
    {
        // Keeps 27 lines: the identifier, the checksum and 25 rows, one row short.
        std::istringstream In(Sample.File());
        std::string Line;
        for (int i = 0; i < 27 && std::getline(In, Line); ++i)
            Short += Line + "\n";
    }
    // substr(7) skips the "131075\n" line; the text after find('\n', 7) also skips the checksum
    // line.
    std::string Lines = Sample.File();
    const struct {
        const char* What;
        std::string Text;
    } Cases[] = {
        {"27 numbers", Short},
        {"empty", ""},
        {"text for a number", "131075\nabc\n" + Lines.substr(Lines.find('\n', 7) + 1)},
        {"number glued to text", "131075x\n" + Lines.substr(7)},
        {"negative value", "131075\n-1\n" + Lines.substr(Lines.find('\n', 7) + 1)},
        {"row value above 65,535", Short + "65536\n"},
        {"identifier above 32 bits", "4294967296\n" + Lines.substr(7)},
    };
    CommandRig Rig;
    Rig.Start();
    const std::string Path = TempPath("bad.zrb");
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        WriteFileText(Path, C.Text);
        EXPECT_FALSE(Rig.Proto->LoadFlowTable('2', Path));
    }
    std::filesystem::remove(Path);
    EXPECT_FALSE(Rig.Proto->LoadFlowTable('2', Path));  // missing
    // None of the refused or missing files put a frame on the line.
    EXPECT_TRUE(Rig.Got().empty());

    // The largest values that fit are taken.
    WriteFileText(Path, "4294967295\n65535\n" + Short.substr(Short.find('\n', 7) + 1) + "65535\n");
    // 4,294,967,295 splits into 0xFFFF halves in 192 and 193; the last row goes to 191, the end of
    // the high table's second run.
    EXPECT_TRUE(Rig.Proto->LoadFlowTable('2', Path));
    EXPECT_EQ(Rig.Register(192), 0xFFFF);
    EXPECT_EQ(Rig.Register(193), 0xFFFF);
    EXPECT_EQ(Rig.Register(191), 0xFFFF);
}

TEST(FlowTables, UnacknowledgedWriteDoesNotStopTheLoad)
{
    const SampleTable Sample;
    CommandRig Rig;
    Rig.Start();
    const std::string Path = TempPath("nak.zrb");
    WriteFileText(Path, Sample.File());
    // The load goes on after the five refused writes, so 195 and the rows still arrive, but the
    // result is false.
    Rig.Sim.SetNakFrames(5);  // the identifier's high half, all five attempts
    EXPECT_FALSE(Rig.Proto->LoadFlowTable('1', Path));
    EXPECT_EQ(Rig.Register(194), 0);
    EXPECT_EQ(Rig.Register(195), 3);
    EXPECT_EQ(Rig.Register(165), Sample.Rows[25]);
}

// The file parser alone: a text past 64 KiB is not a table, even when it
// starts with one; nothing is sent for such a file.
TEST(FlowTables, OversizedFileRefused)
{
    const SampleTable Sample;
    TFlowTableFile Table;
    ASSERT_TRUE(ParseFlowTable(Sample.File(), Table));
    EXPECT_EQ(Table.Values[25], Sample.Rows[25]);
    std::string Big = Sample.File();
    // Padded with spaces, the table text stays whole yet the size is one byte over the limit.
    Big.resize(MaxFlowTableFileSize + 1, ' ');
    EXPECT_FALSE(ParseFlowTable(Big, Table));

    CommandRig Rig;
    Rig.Start();
    const std::string Path = TempPath("big.zrb");
    WriteFileText(Path, Big);
    EXPECT_FALSE(Rig.Proto->LoadFlowTable('1', Path));
    // The refused file put no frame on the line.
    EXPECT_TRUE(Rig.Got().empty());
    std::filesystem::remove(Path);
}
