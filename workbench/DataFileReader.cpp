/*
 * Reads a data file through a file stream in whole records, keeping a record index as its
 * position. Reads and skips clear the error text, and stream exceptions fill it. Counts come from
 * the stream's current size, so a file that grows or shrinks while open is seen afresh on each
 * call. Block reads and both marker searches share one byte buffer filled by ReadBlock. The
 * searches also ask the stream for its next data offset, so they pass over sparse zero runs
 * without reading them.
 */
#include "workbench/DataFileReader.h"

#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cstring>
#include <utility>

std::unique_ptr<TDataFileReader> TDataFileReader::Open(const std::string& FileName, std::string& Error)
{
    // A folder is refused before the stream is created, with a message of its own instead of the
    // stream's.
    if (DirectoryExists(FileName)) {
        Error = "Cannot open file \"" + FileName + "\": it is a folder";
        return nullptr;
    }
    try {
        auto File = std::make_unique<TFileStream>(FileName, fmOpenRead);
        return std::unique_ptr<TDataFileReader>(new TDataFileReader(FileName, std::move(File)));
    } catch (const EStreamError& E) {
        Error = E.what();
        return nullptr;
    }
}

TDataFileReader::TDataFileReader(std::string FileName, std::unique_ptr<TFileStream> File)
    : FFileName(std::move(FileName)), FFile(std::move(File))
{
}

TDataFileReader::~TDataFileReader() = default;

// A 1000-byte file holds 1000 / 132 = 7 whole records. PartRecordBytes gives the 1000 - 924 = 76
// bytes left over.
int64_t TDataFileReader::RecordCount()
{
    try {
        return FFile->Size() / TDataFileRecord::Size;
    } catch (const EStreamError& E) {
        FErrorText = E.what();
        return 0;
    }
}

int64_t TDataFileReader::PartRecordBytes()
{
    try {
        return FFile->Size() % TDataFileRecord::Size;
    } catch (const EStreamError& E) {
        FErrorText = E.what();
        return 0;
    }
}

bool TDataFileReader::AtEnd()
{
    return FPosition >= RecordCount();
}

void TDataFileReader::SetPosition(int64_t Record)
{
    // The position is clamped, so a negative or too-large index lands on the start or the end.
    FPosition = std::clamp<int64_t>(Record, 0, RecordCount());
}

bool TDataFileReader::ReadRecord(TDataFileRecord& Record)
{
    FErrorText.clear();
    uint8_t Bytes[TDataFileRecord::Size];
    try {
        // The stream is re-seeked on every read, because ReadBlock moves the same stream.
        FFile->SetPosition(FPosition * TDataFileRecord::Size);
        if (FFile->Read(Bytes, sizeof Bytes) != static_cast<int64_t>(sizeof Bytes))
            return false;   // no whole record left: the position stays on its boundary
    } catch (const EStreamError& E) {
        FErrorText = E.what();
        return false;
    }
    Record = TDataFileRecord::FromBytes(Bytes);
    ++FPosition;
    return true;
}
int64_t TDataFileReader::ReadBlock(int64_t First, int64_t Count)
{
    // A short read counts only whole records. 300 bytes read yields 2, and the cut-off rest is
    // ignored.
    FBlock.resize(static_cast<size_t>(Count) * TDataFileRecord::Size);
    try {
        FFile->SetPosition(First * TDataFileRecord::Size);
        return FFile->Read(FBlock.data(), static_cast<int64_t>(FBlock.size())) / TDataFileRecord::Size;
    } catch (const EStreamError& E) {
        FErrorText = E.what();
        return -1;
    }
}

size_t TDataFileReader::ReadRecords(TDataFileRecord* Records, size_t Max)
{
    FErrorText.clear();
    // On a read error Got is -1, and ErrorText keeps the reason ReadBlock set after the clear
    // above.
    const int64_t Got = ReadBlock(FPosition, static_cast<int64_t>(Max));
    if (Got <= 0)
        return 0;
    uint8_t Bytes[TDataFileRecord::Size];
    for (int64_t i = 0; i < Got; ++i) {
        std::memcpy(Bytes, FBlock.data() + i * TDataFileRecord::Size, sizeof Bytes);
        Records[i] = TDataFileRecord::FromBytes(Bytes);
    }
    FPosition += Got;
    return static_cast<size_t>(Got);
}

void TDataFileReader::SkipForward()
{
    FErrorText.clear();
    const int64_t Count = RecordCount();
    while (FPosition < Count) {
        // Zeros (a hole of a sparse file) hold no marker: passed unread.
        const int64_t Data = FFile->NextDataOffset(FPosition * TDataFileRecord::Size);
        // The data offset is turned into a record index. max never moves the position back, and
        // min caps it at the end.
        FPosition = std::min(Count, std::max(FPosition, Data / TDataFileRecord::Size));
        if (FPosition >= Count)
            return;
        const int64_t Got = ReadBlock(FPosition, std::min(RecordsPerBlock, Count - FPosition));
        if (Got <= 0)
            return;   // a read error, or the file is shorter now
        for (int64_t i = 0; i < Got; ++i) {
            // Only each record's type byte is tested. A marker at index 5 of a block starting at
            // record 10 leaves the position at 16, just after it.
            if (FBlock[static_cast<size_t>(i * TDataFileRecord::Size)] == drtMarker) {
                FPosition += i + 1;
                return;
            }
        }
        FPosition += Got;
    }
}

void TDataFileReader::SkipBack()
{
    FErrorText.clear();
    // Records below End are still to be looked at, the nearest first.
    int64_t End = FPosition - 1;
    while (End > 0) {
        // Each pass looks at the records from First up to End, excluding End. For End = 5000 that
        // is records 904 to 4999.
        const int64_t First = std::max<int64_t>(0, End - RecordsPerBlock);
        // If the first non-zero byte at or after First lies at or past End, the whole block is
        // zeros.
        if (FFile->NextDataOffset(First * TDataFileRecord::Size) >= End * TDataFileRecord::Size) {
            End = First;   // all zeros (a hole of a sparse file): no marker there
            continue;
        }
        const int64_t Got = ReadBlock(First, End - First);
        if (Got != End - First)
            return;   // a read error, or the file is shorter now: the position stays
        // The block is scanned from its last record down, so the marker nearest the position wins.
        for (int64_t i = Got; i-- > 0;) {
            if (FBlock[static_cast<size_t>(i * TDataFileRecord::Size)] == drtMarker) {
                FPosition = First + i + 1;
                return;
            }
        }
        End = First;
    }
    // No marker was found below the start position, so playback resumes from record 0.
    FPosition = 0;
}
