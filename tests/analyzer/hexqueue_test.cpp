// Reading firmware HEX files into the record queue: what is taken byte for
// byte and what refuses the whole file, with the line it names.
#include "analyzer/FlashFileQueue.h"
#include "tests/analyzer/FlashRig.h"
#include "tests/support/FileFaults.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

// Copies each queued record out of its slot until GetRecord reports none. The length is the data
// count in byte 1 plus six: the ':' byte, the count, two address bytes, the type and the checksum.
// Next must follow each read, or the same record would come back forever.
std::vector<Bytes> Drain(TFlashFileQueue& Q)
{
    std::vector<Bytes> Out;
    uint8_t Record[TFlashFileQueue::SlotSize];
    while (Q.GetRecord(Record)) {
        Out.emplace_back(Record, Record + Record[1] + 6);
        Q.Next();
    }
    return Out;
}

// Builds N copies of S, reserving the whole size first so large test files are not regrown on each
// append.
std::string Repeat(const std::string& S, int N)
{
    std::string Out;
    Out.reserve(S.size() * static_cast<size_t>(N));
    for (int i = 0; i < N; ++i)
        Out += S;
    return Out;
}

}  // namespace

// Any character that is not a hex digit, including ':' and blank, decodes as 0, not as an error.
TEST(HexDigitValue, DecodesBothCasesAndCountsOthersAsZero)
{
    const struct {
        char C;
        int Value;
    } Cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15}, {'G', 0}, {'g', 0}, {' ', 0}, {':', 0}};
    for (const auto& C : Cases)
        EXPECT_EQ(TFlashFileQueue::HexDigitValue(C.C), C.Value) << C.C;
}

TEST(FlashFileQueue, GoodFilesLoadByteForByte)
{
    // The wire form keeps the ':' as 0x3A and holds each pair of hex digits as one byte.
    const Bytes Example{0x3A, 0x04, 0x00, 0x10, 0x00, 0x11, 0x22, 0x33, 0x44, 0x42};
    // Nineteen data bytes, E0 to F2, are the most one record may hold; twenty are refused in the
    // next test.
    Bytes Nineteen(19);
    for (size_t i = 0; i < Nineteen.size(); ++i)
        Nineteen[i] = static_cast<uint8_t>(0xE0 + i);
    const HexRecord Full = MakeRecord(0xFFF0, 0, Nineteen);
    const HexRecord Letters = MakeRecord(0xABCD, 0, {0xEF, 0xFA});
    const HexRecord End = MakeRecord(0, 1, {});
    std::string Lower = Letters.Line + End.Line;
    // The whole text, checksums included, is lower-cased, so both the letters and the checksum
    // digits are read case-blind.
    for (char& Ch : Lower)
        Ch = static_cast<char>(std::tolower(static_cast<unsigned char>(Ch)));
    // Address records of types 02 to 05 with their required data lengths: 2, 4, 2 and 4 bytes.
    const HexRecord Segment = MakeRecord(0, 2, {0x10, 0x00});
    const HexRecord StartSegment = MakeRecord(0, 3, {0x00, 0x00, 0x01, 0x00});
    const HexRecord Linear = MakeRecord(0, 4, {0x08, 0x00});
    const HexRecord StartLinear = MakeRecord(0, 5, {0x08, 0x00, 0x01, 0x31});
    const struct {
        const char* Name;
        std::string Text;
        std::vector<Bytes> Records;
    } Cases[] = {
        {"the example record", ":0400100011223344" "42\r\n" + End.Line, {Example, End.Wire}},
        {"lower-case digits", Lower, {Letters.Wire, End.Wire}},
        {"no line end, text before the first record blank", "\r\n  \n:0400100011223344" "42:00000001FF",
         {Example, End.Wire}},
        {"19 data bytes", Full.Line + End.Line, {Full.Wire, End.Wire}},
        {"records back to back", ":0400100011223344" "42:0400100011223344" "42:00000001FF",
         {Example, Example, End.Wire}},
        {"end record alone", ":00000001FF\r\n", {{0x3A, 0, 0, 0, 1, 0xFF}}},
        {"end-of-file mark after the last record", ":00000001FF\r\n\x1A", {{0x3A, 0, 0, 0, 1, 0xFF}}},
        {"every address record", Segment.Line + StartSegment.Line + Linear.Line + StartLinear.Line + End.Line,
         {Segment.Wire, StartSegment.Wire, Linear.Wire, StartLinear.Wire, End.Wire}},
    };
    TTempDir Dir("flash");
    for (const auto& C : Cases) {
        auto Q = std::make_unique<TFlashFileQueue>();
        const std::string Path = Dir.Write("good.hex", C.Text);
        // LoadFromFile returns the number of records queued; ErrorText is printed only to explain
        // a failure.
        EXPECT_EQ(Q->LoadFromFile(Path), static_cast<int>(C.Records.size())) << C.Name << ": " << Q->ErrorText();
        EXPECT_EQ(Q->GetRecordCount(), static_cast<int>(C.Records.size())) << C.Name;
        EXPECT_EQ(Drain(*Q), C.Records) << C.Name;
    }
}

TEST(FlashFileQueue, BadFilesAreRefusedNamingFileAndLine)
{
    // The example record with its correct checksum 42; the first case changes only that byte to
    // 43.
    const std::string Good = ":0400100011223344" "42\r\n";
    const std::string End = ":00000001FF\r\n";
    Bytes Twenty(20, 0x55);
    const HexRecord TooLong = MakeRecord(0, 0, Twenty);
    auto Line = [](uint8_t Type, const Bytes& Data) { return MakeRecord(0, Type, Data).Line; };
    const struct {
        const char* Name;
        std::string Text;
        std::string Error;  // after "Flash File <path>"
    } Cases[] = {
        {"bad checksum", Good + ":0400100011223344" "43\r\n", ", line 2: checksum error."},
        {"odd digit count", Good + Good + ":040010001122334442" "1\r\n", ", line 3: odd number of hexadecimal digits."},
        {"non-hex character", ":04001000112G3344" "42\r\n", ", line 1: 'G' is not a hexadecimal digit."},
        {"20 data bytes", Good + TooLong.Line, ", line 2: the record holds 20 data bytes, more than 19."},
        {"length field larger than the data", ":0500100011223344" "41\r\n",
         ", line 1: the record holds 4 data bytes, but its length says 5."},
        // A 16-bit variant counts words: its length is half the bytes.
        {"length field counting words", ":01001000ABCD" "77\r\n" + End,
         ", line 1: the record holds 2 data bytes, but its length says 1."},
        {"no data, length field says some", ":03001000" "ED\r\n", ", line 1: the record holds 0 data bytes, but its length says 3."},
        {"digits cut short", ":0400\r\n", ", line 1: the record is too short."},
        {"junk after a record", Good + "hello\r\n" + Good, ", line 2: 'h' after the end of the record."},
        {"junk before the first record", "HEX\r\n" + Good, ", line 1: 'H' outside a record."},
        {"blank inside the digits", ":04001000 11223344" "42\r\n", ", line 1: '1' after the end of the record."},
        {"empty file", "", " holds no records."},
        {"no records at all", "\r\n\r\n", " holds no records."},
        // Types past 05 and address records of another length never reach
        // the boot loader, nor what follows the end record, nor a file
        // that stops before its end record.
        {"record type 06", Good + Line(6, {0x12, 0x34}) + End, ", line 2: record type 06 is none of 00 to 05."},
        {"record type FF", Line(0xFF, {}) + End, ", line 1: record type FF is none of 00 to 05."},
        {"extended linear address of one byte", Line(4, {0x08}) + Good + End,
         ", line 1: a record of type 04 holds 2 data bytes, not 1."},
        {"extended segment address of three bytes", Line(2, {0x10, 0, 0}) + End,
         ", line 1: a record of type 02 holds 2 data bytes, not 3."},
        {"start segment address of two bytes", Good + Line(3, {0, 0}) + End,
         ", line 2: a record of type 03 holds 4 data bytes, not 2."},
        {"start linear address of five bytes", Line(5, {8, 0, 1, 0x31, 0}) + End,
         ", line 1: a record of type 05 holds 4 data bytes, not 5."},
        {"end record with data", Good + Line(1, {0}), ", line 2: a record of type 01 holds 0 data bytes, not 1."},
        {"data after the end record", Good + End + Good, ", line 3: a record after the end-of-file record."},
        {"two end records", End + End, ", line 2: a record after the end-of-file record."},
        {"no end record", Good + Good, " has no end-of-file record: it may be cut short."},
    };
    TTempDir Dir("flash");
    for (const auto& C : Cases) {
        auto Q = std::make_unique<TFlashFileQueue>();
        const std::string Path = Dir.Write("bad.hex", C.Text);
        // A refused file returns 0 and leaves the queue empty, so no part of it can be sent.
        EXPECT_EQ(Q->LoadFromFile(Path), 0) << C.Name;
        EXPECT_EQ(Q->ErrorText(), "Flash File " + Path + C.Error) << C.Name;
        // Nothing of a refused file is left to send.
        EXPECT_EQ(Q->GetRecordCount(), 0) << C.Name;
        uint8_t Record[TFlashFileQueue::SlotSize];
        EXPECT_FALSE(Q->GetRecord(Record)) << C.Name;
    }
    auto Q = std::make_unique<TFlashFileQueue>();
    // A path that does not exist gets its own message rather than a read error.
    EXPECT_EQ(Q->LoadFromFile(Dir / "missing.hex"), 0);
    EXPECT_EQ(Q->ErrorText(), "Flash File " + (Dir / "missing.hex") + " does not exist.");
}

TEST(FlashFileQueue, HoldsAFileAtItsSizeAndRefusesALargerOne)
{
    TTempDir Dir("flash");
    const HexRecord R = MakeRecord(0x0010, 0, {0x11, 0x22, 0x33, 0x44});
    const std::string End = MakeRecord(0, 1, {}).Line;
    auto Q = std::make_unique<TFlashFileQueue>();

    // The end record counts among them.
    const std::string AtSize = Dir.Write("at.hex", Repeat(R.Line, TFlashFileQueue::MaxRecords - 1) + End);
    // The limit counts the end record: 24,998 data records plus the end record make exactly 24,999
    // and load.
    EXPECT_EQ(TFlashFileQueue::MaxRecords, 24999);
    EXPECT_EQ(Q->LoadFromFile(AtSize), 24999) << Q->ErrorText();
    EXPECT_EQ(Drain(*Q).size(), 24999u);

    // One more data record, 25,000 in all, refuses the whole file and leaves nothing queued.
    const std::string Over = Dir.Write("over.hex", Repeat(R.Line, TFlashFileQueue::MaxRecords) + End);
    EXPECT_EQ(Q->LoadFromFile(Over), 0);
    EXPECT_EQ(Q->ErrorText(), "Flash File " + Over + " is too large.");
    EXPECT_EQ(Q->GetRecordCount(), 0);

    // A good file after a refused one loads in full.
    EXPECT_EQ(Q->LoadFromFile(AtSize), 24999);
}

// A file as objcopy writes it from a binary image placed in high flash:
// extended linear address records, 16-byte data records, the start address
// and the end record, every one taken as the file gives it.
TEST(FlashFileQueue, AFileWrittenByObjcopyLoadsWhole)
{
    TTempDir Dir("flash");
    std::string Image;
    // A 100-byte image whose bytes are i * 37 + 5 cut to a char, so the data varies.
    for (int i = 0; i < 100; ++i)
        Image += static_cast<char>(i * 37 + 5);
    const std::string Bin = Dir.Write("image.bin", Image);
    const std::string Hex = Dir / "image.hex";
    // The image is placed at 0x0800FFF0, 16 bytes below 0x08010000, so its 100 bytes span two 64
    // KiB segments and need two extended linear address records. The start 0x08000131 adds a type
    // 05 record. objcopy must be on the path; the assert stops the test if the command fails.
    const std::string Command = "objcopy -I binary -O ihex --change-addresses 0x0800FFF0 --set-start 0x08000131 '" +
                                Bin + "' '" + Hex + "' 2>&1";
    ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
    std::ifstream In(Hex);
    std::vector<Bytes> Expected;
    // The expected records are decoded from objcopy's own lines: the ':' becomes 0x3A, then each
    // pair of digits after it becomes one byte.
    for (std::string L; std::getline(In, L);) {
        while (!L.empty() && (L.back() == '\r' || L.back() == '\n'))
            L.pop_back();
        Bytes Wire{':'};
        for (size_t i = 1; i + 1 < L.size(); i += 2)
            Wire.push_back(static_cast<uint8_t>(TFlashFileQueue::HexDigitValue(L[i]) * 16 +
                                                TFlashFileQueue::HexDigitValue(L[i + 1])));
        Expected.push_back(Wire);
    }
    // It crosses a 64 KiB boundary: two address records, and a start address.
    ASSERT_GE(Expected.size(), 8u);
    auto Q = std::make_unique<TFlashFileQueue>();
    EXPECT_EQ(Q->LoadFromFile(Hex), static_cast<int>(Expected.size())) << Q->ErrorText();
    const std::vector<Bytes> Loaded = Drain(*Q);
    EXPECT_EQ(Loaded, Expected);
    // Counts by the type byte at index 4. Six entries cover types 00 to 05, the only types a
    // loaded file may hold.
    int Types[6] = {};
    for (const Bytes& B : Loaded)
        ++Types[B[4]];
    EXPECT_EQ(Types[4], 2);   // extended linear address
    EXPECT_EQ(Types[5], 1);   // start linear address
    EXPECT_EQ(Types[1], 1);   // end of file
}

// A firmware file chosen that is none (a FIFO nobody writes, a device, a
// folder, a link that loops) is refused at once by what it is, and so is
// one larger than any firmware.
TEST(FlashFileQueue, WhatIsNoRegularFileIsRefusedUnread)
{
    // Every case is refused from what the path is, before any read. The two-second limit and
    // ReaderWaited staying false show that the FIFO with no writer never blocked the load.
    TTempDir Dir("flash");
    TestFifo Fifo(Dir / "fifo.hex");
    ::symlink("/dev/zero", (Dir / "zero.hex").c_str());
    std::filesystem::create_directory(Dir / "folder.hex");
    ::symlink((Dir / "loop.hex").c_str(), (Dir / "loop.hex").c_str());
    // One byte over MaxFileSize, of newlines only, so the size alone decides the refusal.
    const std::string Big = Dir.Write("big.hex", std::string(TFlashFileQueue::MaxFileSize + 1, '\n'));
    const struct {
        std::string Name;
        std::string Error;
    } Cases[] = {
        {Dir / "fifo.hex",
         "Cannot open file \"" + (Dir / "fifo.hex") + "\": it is a FIFO (named pipe), not a regular file."},
        {Dir / "zero.hex",
         "Cannot open file \"" + (Dir / "zero.hex") + "\": it is a device, not a regular file."},
        {Dir / "folder.hex", "Cannot open file \"" + (Dir / "folder.hex") + "\": it is a folder."},
        {Dir / "loop.hex",
         "Cannot open file \"" + (Dir / "loop.hex") + "\": Too many levels of symbolic links."},
        {Big, "Cannot read file \"" + Big + "\": it is larger than 16 MB."},
    };
    auto Q = std::make_unique<TFlashFileQueue>();
    for (const auto& C : Cases) {
        const auto Start = std::chrono::steady_clock::now();
        EXPECT_EQ(Q->LoadFromFile(C.Name), 0) << C.Name;
        // The open or read error follows "Flash File <path> cannot be read." unchanged.
        EXPECT_EQ(Q->ErrorText(), "Flash File " + C.Name + " cannot be read. " + C.Error);
        EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2)) << C.Name;
    }
    EXPECT_FALSE(Fifo.ReaderWaited());
}
