// Reading a data file (workbench/DataFileRecord.h) a whole record at a time.
#pragma once

#include "platform/streaming/Streams.h"
#include "workbench/DataFileRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A data file opened for reading, positioned on whole records only: a read
// either delivers a whole record or nothing, and a partial last record (a
// file cut short) is never read, so the position never straddles two
// records. Positions count records from the start of the file.
class TDataFileReader {
public:
    // Null, with the reason in Error (the file's name and the system's
    // words), when the file cannot be opened.
    static std::unique_ptr<TDataFileReader> Open(const std::string& FileName, std::string& Error);
    ~TDataFileReader();
    TDataFileReader(const TDataFileReader&) = delete;
    TDataFileReader& operator=(const TDataFileReader&) = delete;

    // The next whole record; false at the end (the position stays).
    bool ReadRecord(TDataFileRecord& Record);
    // Up to Max whole records from the position on, with one read; how many
    // (0 at the end, or after a read error: ErrorText).
    size_t ReadRecords(TDataFileRecord* Records, size_t Max);
    // No whole record is left after the position.
    bool AtEnd();
    // Whole records in the file now.
    int64_t RecordCount();
    // Bytes after the last whole record: a record cut short (a recording
    // that ended mid-write); 0 when the file ends on a record.
    int64_t PartRecordBytes();
    int64_t Position() const { return FPosition; }
    // Kept within 0..RecordCount().
    void SetPosition(int64_t Record);
    void SeekStart() { SetPosition(0); }
    void SeekEnd() { SetPosition(RecordCount()); }
    // Reads on until a marker has been read or the end is reached.
    void SkipForward();
    // Steps back a record at a time until a marker has been read (the
    // position is then the record after it) or no earlier record is left
    // (the position is then the start). The record just before the
    // position is not looked at: it is the one last played.
    // Both look at the records a block at a time and dispatch none.
    void SkipBack();

    const std::string& FileName() const { return FFileName; }
    // Why the last read found no record, when it was not the end of the
    // file (the system's words); empty otherwise.
    const std::string& ErrorText() const { return FErrorText; }

    // Records a skip or an export reads at once (about half a megabyte).
    static constexpr int64_t RecordsPerBlock = 4096;

private:
    TDataFileReader(std::string FileName, std::unique_ptr<TFileStream> File);
    // Records First to First + Count - 1 into FBlock, with one read; how
    // many whole ones came, or -1 after a read error (ErrorText).
    int64_t ReadBlock(int64_t First, int64_t Count);
    std::vector<uint8_t> FBlock;
    std::string FFileName;
    std::unique_ptr<TFileStream> FFile;
    int64_t FPosition = 0;
    std::string FErrorText;
};
