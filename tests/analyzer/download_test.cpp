// The handheld directory replies and the download of one file.
#include "analyzer/Zrmobfileinfo.h"
#include "tests/support/LinkFakes.h"

#include <gtest/gtest.h>

namespace {

// Builds an 'I' frame carrying one 'l' directory reply: valid flag, index, entry count, the
// declared name length, a 25-byte zero-padded name field, then six time bytes.
Bytes Entry(uint8_t Valid, uint8_t Index, uint8_t Count, const std::string& Name, uint8_t NameLength,
            uint8_t Month = 6)
{
    // NameLength is sent as given, apart from Name's real size, so a test can claim more name
    // bytes than the field holds (200 below).
    Bytes P{'l', Valid, Index, Count, NameLength};
    P.resize(5 + 25, 0);
    std::copy(Name.begin(), Name.begin() + std::min<size_t>(Name.size(), 25), P.begin() + 5);
    // The time bytes go in the order hour, minute, second, day, month, year; the defaults must
    // come back as 14:30:05 on 2024-06-21.
    for (uint8_t B : {uint8_t(14), uint8_t(30), uint8_t(5), uint8_t(21), Month, uint8_t(24)})
        P.push_back(B);
    return MakeFrame('I', P);
}

// Builds a 'd' data block: file number, block number B and block count N as big-endian 16-bit
// values, then 25 bytes of Fill.
Bytes Block(uint8_t File, uint16_t B, uint16_t N, uint8_t Fill)
{
    Bytes P{'d', File, static_cast<uint8_t>(B >> 8), static_cast<uint8_t>(B), static_cast<uint8_t>(N >> 8),
            static_cast<uint8_t>(N)};
    // Six header bytes and 25 data bytes; block k is expected at buffer offsets 25(k-1) to 25k-1,
    // so block 3 fills 50 to 74.
    P.resize(6 + 25, Fill);
    return MakeFrame('I', P);
}

}  // namespace

TEST(HandheldDirectory, FillsEntriesAndRefreshesAfterTheLast)
{
    LinkRig R;
    // A preset time on entry 1 shows that an invalid reply leaves DateTime alone.
    R.Dialog.Infos[1].DateTime = 5;
    // The space and the 0x01 byte are dropped from the stored name, giving "ABC"; length 5 covers
    // all five bytes sent.
    R.Receive(Entry(1, 0, 3, std::string("A B\x01") + "C", 5));
    R.Receive(Entry(0, 1, 3, "Ignored", 7));
    EXPECT_EQ(R.Dialog.Updates, 0);
    // Index 2 of 3 is the last entry, so the dialog refreshes now; month 13 is out of range, so
    // DateTime stays 0.
    R.Receive(Entry(1, 2, 3, "Bad Month", 9, 13));
    EXPECT_EQ(R.Dialog.Updates, 1);

    const TZRMobFileInfo* E = R.Dialog.Infos;
    EXPECT_TRUE(E[0].Valid);
    EXPECT_EQ(E[0].Name, "ABC");
    TDateTime D, T;
    TryEncodeDate(2024, 6, 21, D);
    TryEncodeTime(14, 30, 5, 0, T);
    EXPECT_DOUBLE_EQ(E[0].DateTime, D + T);
    EXPECT_FALSE(E[1].Valid);
    EXPECT_EQ(E[1].Index, 1);
    EXPECT_EQ(E[1].Name, "");
    EXPECT_EQ(E[1].DateTime, 5);  // kept
    EXPECT_EQ(E[2].Name, "BadMonth");
    EXPECT_EQ(E[2].DateTime, 0);
    EXPECT_EQ(R.Memo.Lines, (std::vector<std::string>{"FI idx 0", "FI idx 1", "FI idx 2"}));
    // Directory replies leave the protocol's reply flag unset.
    EXPECT_FALSE(R.Proto.ReplyReceived());
}

TEST(HandheldDirectory, BoundsOfIndexNameAndCount)
{
    LinkRig R;
    // Index 50 lies past the stored entries and is dropped; with count 60 it is not the last, so
    // there is no refresh.
    R.Receive(Entry(1, 50, 60, "Beyond", 6));  // not stored, nothing overwritten
    R.Receive(Entry(1, 255, 0, "Beyond", 6));
    for (const auto& E : R.Dialog.Infos)
        EXPECT_FALSE(E.Valid);
    EXPECT_EQ(R.Dialog.Updates, 1);  // count 0: every entry is the last

    // Entry cuts the 30-character name to the 25-byte field, and the stored name holds 25 despite
    // the declared 200.
    R.Receive(Entry(1, 3, 5, std::string(30, 'N'), 200));
    EXPECT_EQ(R.Dialog.Infos[3].Name, std::string(25, 'N'));
    EXPECT_EQ(R.Dialog.Updates, 1);
    R.Receive(Entry(1, 4, 5, "Last", 4));
    EXPECT_EQ(R.Dialog.Updates, 2);
}

TEST(HandheldDownload, StoresBlocksAndIgnoresThemWhenNoDownloadRuns)
{
    LinkRig R;
    FakeProgress Progress;
    // Filled with 0xEE so that zeros later show the buffer was cleared before any block landed.
    std::vector<uint8_t> Buffer(20000, 0xEE);
    // Sent[1] is the frame type; only the 'I' request is answered with an ACK and then the whole
    // burst in one delivery.
    R.Port.OnBlock = [&](FakePort& P, const Bytes& Sent) {
        if (Sent[1] != 'I')
            return;
        Bytes Burst{ACK};
        for (const Bytes& B : {Block(2, 3, 640, 'c'), Block(2, 0, 640, 'z'), Block(2, 801, 900, 'z'),
                               Block(3, 4, 640, 'z'), Block(2, 5, 0, 'z'), Block(2, 1, 3, 'a'),
                               Block(2, 2, 3, 'b'), Block(2, 3, 3, 'c')})
            Burst.insert(Burst.end(), B.begin(), B.end());
        P.Deliver(Burst);
    };
    const bool Done = R.Proto.DownloadFile(2, Buffer.data(), Buffer.size(), &Progress);
    EXPECT_TRUE(Done);
    EXPECT_EQ(R.Port.Blocks[0], MakeFrame('I', {'D', 2}));
    EXPECT_EQ(Buffer[0], 'a');
    EXPECT_EQ(Buffer[25], 'b');
    EXPECT_EQ(Buffer[50], 'c');
    EXPECT_EQ(Buffer[74], 'c');
    EXPECT_EQ(Buffer[75], 0);      // cleared first, block 4 was another file's
    EXPECT_EQ(Buffer[19999], 0);
    // Each block of the file reports block*100/count truncated: 3/640 and 0/640 give 0, 801/900
    // gives 89, a count of 0 gives 0, then 33, 66 and 100; file 3's block adds nothing.
    EXPECT_EQ(Progress.Positions, (std::vector<int>{0, 0, 89, 0, 33, 66, 100}));
    EXPECT_EQ(R.Memo.CountOf("3 of 640"), 1);
    EXPECT_EQ(R.Memo.CountOf("5 of 0"), 1);

    // Unregistered on return: a late block changes nothing.
    R.Receive(Block(2, 1, 3, 'L'));
    // Only the download's handler stores blocks, so the late 'L' block is dropped.
    EXPECT_EQ(Buffer[0], 'a');
    EXPECT_EQ(Progress.Positions.size(), 7u);
}

// Each case fails although a block numbered as the last arrives; Buffer[0] shows that the earlier
// blocks were still written.
TEST(HandheldDownload, FailsWhenABlockIsMissingOrTheLastNamesAnotherFile)
{
    struct Case {
        const char* Name;
        std::vector<Bytes> Blocks;
    } Cases[] = {
        {"missing block", {Block(1, 1, 3, 'a'), Block(1, 3, 3, 'c')}},
        {"other file's last block", {Block(1, 1, 2, 'a'), Block(7, 2, 2, 'b')}},
    };
    for (const Case& C : Cases) {
        LinkRig R;
        std::vector<uint8_t> Buffer(20000);
        R.Port.OnBlock = [&](FakePort& P, const Bytes&) {
            P.Deliver({ACK});
            for (const Bytes& B : C.Blocks)
                P.Deliver(B);
        };
        EXPECT_FALSE(R.Proto.DownloadFile(1, Buffer.data(), Buffer.size(), nullptr)) << C.Name;
        EXPECT_EQ(Buffer[0], 'a') << C.Name;
    }
}

TEST(FileIndexEntry, ClearSetsTheCurrentTime)
{
    // A fixed clock lets the cleared entry's time be compared exactly.
    SetNowOverride([] { return 45000.5; });
    TZRMobFileInfo E;
    E.Valid = true;
    E.Index = 4;
    E.Name = "x";
    ClearFileIndexEntry(E);
    // Restores the real clock before the checks so that a failure cannot leak the override into
    // later tests.
    SetNowOverride(nullptr);
    EXPECT_FALSE(E.Valid);
    EXPECT_EQ(E.Index, 0);
    EXPECT_EQ(E.Name, "");
    EXPECT_EQ(E.DateTime, 45000.5);
}
