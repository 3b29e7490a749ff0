/*
 * Reads an Intel HEX firmware file into a fixed ring of binary records and hands them out one at a
 * time. LoadFromFile scans the text character by character and collects each record's hex digits.
 * It passes them to AddRecord, which decodes, checks and stores them. Any failure goes through
 * Fail, which empties the queue and keeps the message. A consumer then alternates GetRecord, which
 * copies the record at the read position, with Next, which advances it; equal read and write
 * indexes mean no record is left.
 */
#include "analyzer/FlashFileQueue.h"

#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Example: a length byte of 255 gives 5 + 255 = 260 bytes, or 520 digits. This is also the size of
// the buffer AddRecord decodes into.
constexpr size_t MaxRecordDigits = 2 * (5 + 255);  // the longest record the length field allows

// Line ends, blanks and the end-of-file mark (Ctrl-Z) some tools write.
bool IsBlank(int C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v' || C == 0x1A;
}

// Printable non-space characters are quoted. Anything else, including the space, is shown as its
// byte code, for example a NUL byte as 0x00.
std::string Describe(int C)
{
    if (C > 0x20 && C < 0x7F)
        return std::string("'") + static_cast<char>(C) + "'";
    char Code[8];
    std::snprintf(Code, sizeof Code, "0x%02X", C & 0xFF);
    return std::string("character ") + Code;
}

}  // namespace

TFlashFileQueue::TFlashFileQueue()
{
    // The ring is zeroed only here. Clear resets the indexes and the count but leaves old bytes in
    // the slots.
    std::memset(FRecords, 0, sizeof FRecords);
    Clear();
}

void TFlashFileQueue::Clear()
{
    FWriteIndex = 0;
    FReadIndex = 0;
    FCount = 0;
}

int TFlashFileQueue::HexDigitValue(char C)
{
    // Any negative result the global function gives for a non-digit becomes 0. AddRecord only sees
    // digits that LoadFromFile has already checked.
    return std::max(::HexDigitValue(C), 0);
}

bool TFlashFileQueue::Fail(const std::string& Text)
{
    // Clearing on every failure means a partly read file leaves no records to send.
    Clear();
    FErrorText = Text;
    return false;
}

bool TFlashFileQueue::FailAt(int Line, const std::string& Reason)
{
    return Fail("Flash File " + FFileName + ", line " + IntToStr(Line) + ": " + Reason + ".");
}

int32_t TFlashFileQueue::LoadFromFile(const std::string& FileName)
{
    Clear();
    FFileName = FileName;
    FErrorText.clear();
    FEnded = false;
    // Only a name that leads nowhere does not exist; a folder, a link that
    // loops or a file that may not be read is told with the system's words.
    std::error_code Ec;
    if (std::filesystem::status(FileName, Ec).type() == std::filesystem::file_type::not_found) {
        Fail("Flash File " + FileName + " does not exist.");
        return 0;
    }
    std::string Text, Error;
    // MaxFileSize bounds the read, and the reason ReadWholeFile gives is put into the message.
    if (!ReadWholeFile(FileName, Text, Error, MaxFileSize)) {
        Fail("Flash File " + FileName + " cannot be read. " + Error + ".");
        return 0;
    }

    // A record is the ':' and everything up to the next ':' or the end of
    // the file: its digit pairs, then nothing but line ends and blanks.
    int Line = 1;
    bool InRecord = false;
    bool DigitsDone = false;  // a blank or line end came after the digits
    int RecordLine = 0;
    std::string Digits;
    Digits.reserve(MaxRecordDigits);
    for (const char Char : Text) {
        const int C = static_cast<unsigned char>(Char);
        // A ':' closes any record still open, so two records may share a line without a line end
        // between them.
        if (C == ':') {
            if (InRecord && !AddRecord(Digits, RecordLine))
                return 0;
            InRecord = true;
            DigitsDone = false;
            RecordLine = Line;
            Digits.clear();
            continue;
        }
        if (IsBlank(C)) {
            // Blanks before the first digit do not end a record. Only a blank after digits marks
            // the record done, and a later digit is then refused.
            if (InRecord && !Digits.empty())
                DigitsDone = true;
            // Only '\n' counts lines, so CR LF files and LF files give the same line numbers.
            if (C == '\n')
                ++Line;
            continue;
        }
        if (!InRecord) {
            FailAt(Line, Describe(C) + " outside a record");
            return 0;
        }
        if (DigitsDone) {
            FailAt(Line, Describe(C) + " after the end of the record");
            return 0;
        }
        if (::HexDigitValue(Char) < 0) {
            FailAt(Line, Describe(C) + " is not a hexadecimal digit");
            return 0;
        }
        // Checked before the push so that Digits never exceeds MaxRecordDigits, the size of
        // AddRecord's byte buffer. The line reported is the one where the record began.
        if (Digits.size() >= MaxRecordDigits) {
            FailAt(RecordLine, "the record is too long");
            return 0;
        }
        Digits.push_back(static_cast<char>(C));
    }
    // The last record has no following ':', so it is added here.
    if (InRecord && !AddRecord(Digits, RecordLine))
        return 0;
    if (FCount == 0) {
        Fail("Flash File " + FileName + " holds no records.");
        return 0;
    }
    if (!FEnded) {
        Fail("Flash File " + FileName + " has no end-of-file record: it may be cut short.");
        return 0;
    }
    return FCount;
}

bool TFlashFileQueue::AddRecord(const std::string& Digits, int Line)
{
    if (Digits.size() % 2 != 0)
        return FailAt(Line, "odd number of hexadecimal digits");
    // Ten digits are the five fixed bytes with no data, which is the shortest possible record.
    if (Digits.size() < 10)
        return FailAt(Line, "the record is too short");
    uint8_t Bytes[MaxRecordDigits / 2];
    const size_t Count = Digits.size() / 2;
    uint8_t Sum = 0;
    for (size_t i = 0; i < Count; ++i) {
        Bytes[i] = static_cast<uint8_t>(HexDigitValue(Digits[2 * i]) * 16 + HexDigitValue(Digits[2 * i + 1]));
        // The checksum byte is included in Sum, so a valid record sums to 0 modulo 256. For 00 00
        // 00 01 FF, 0x01 + 0xFF wraps to 0.
        Sum = static_cast<uint8_t>(Sum + Bytes[i]);
    }
    const int N = Bytes[0];
    if (N > MaxDataBytes)
        return FailAt(Line, "the record holds " + IntToStr(N) + " data bytes, more than " + IntToStr(MaxDataBytes));
    // Example: N = 2 needs exactly 7 bytes, or 14 digits.
    if (Count != static_cast<size_t>(N) + 5)
        return FailAt(Line, "the record holds " + IntToStr(static_cast<int>(Count) - 5) + " data bytes, but its length says " +
                                IntToStr(N));
    if (Sum != 0)
        return FailAt(Line, "checksum error");
    // Data (00), end of file (01), and the segment and linear address
    // records (02 to 05), each address record of its one length: a
    // malformed address must never reach the analyzer's flash.
    const int Type = Bytes[3];
    if (Type > hrStartLinearAddress)
        return FailAt(Line, "record type " + IntToHex(Type, 2) + " is none of 00 to 05");
    static constexpr int TypeLengths[] = {-1, 0, 2, 4, 2, 4};
    // Type 00 has -1 and takes any length. A type 04 record, for example, must hold exactly 4 data
    // bytes.
    if (TypeLengths[Type] >= 0 && N != TypeLengths[Type])
        return FailAt(Line, "a record of type " + IntToHex(Type, 2) + " holds " + IntToStr(TypeLengths[Type]) +
                                " data bytes, not " + IntToStr(N));
    if (FEnded)
        return FailAt(Line, "a record after the end-of-file record");
    FEnded = Type == hrEndOfFile;
    // Checked only after the record has been validated, so a bad record is reported as such even
    // when the queue is full.
    if (FCount >= MaxRecords)
        return Fail("Flash File " + FFileName + " is too large.");

    // The ':' goes in slot byte 0 and the decoded bytes follow it, so the slot holds Count + 1 = n
    // + 6 bytes.
    uint8_t* Slot = FRecords[FWriteIndex];
    Slot[0] = ':';
    std::memcpy(Slot + 1, Bytes, Count);
    ++FCount;
    if (++FWriteIndex >= QueueSize)
        FWriteIndex = 0;
    return true;
}

bool TFlashFileQueue::GetRecord(uint8_t* Destination) const
{
    if (FReadIndex == FWriteIndex)
        return false;
    const uint8_t* Slot = FRecords[FReadIndex];
    // Slot[1] is the length byte, so this copies n + 6 bytes. That is at most SlotSize, because
    // AddRecord caps N at MaxDataBytes.
    std::memcpy(Destination, Slot, static_cast<size_t>(Slot[1]) + 6);
    return true;
}

bool TFlashFileQueue::Next()
{
    if (FReadIndex == FWriteIndex)
        return false;
    if (++FReadIndex >= QueueSize)
        FReadIndex = 0;
    // Returns false both when nothing was left and when this step passed the last record.
    return FReadIndex != FWriteIndex;
}
