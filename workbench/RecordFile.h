// The recorder's file: a data file (workbench/DataFileRecord.h) being
// written. Every record is one write of 132 bytes straight to the file,
// with no buffer in between, so a record is in the file as soon as its
// writer returns.
#pragma once

#include "platform/streaming/Streams.h"
#include "workbench/DataFileRecord.h"

#include <cstdint>
#include <memory>
#include <string>

// What Close did with a recording.
enum class TRecordCloseResult {
    rcSaved,       // complete and in place under its name
    rcCutShort,    // a write failed (ErrorText); the records before it are under its name
    rcKeptAsPart,  // a write failed (ErrorText); a file of that name was there and stays,
                   // the records before the failure are in the ".part" file
    rcFailed,      // the file could not be completed (ErrorText); the data is in SavedName()
};

// The file a recording is written into: a new file beside the target named
// after it with a random part and ".part" ("run.zrp.~ozXq3f9TbA2kRw7cZp.part",
// never an older file or link of that name), renamed onto FileName when it
// is closed complete, so a file of that name stays whole until the new one
// is. A killed program leaves every record it wrote in the ".part" file.
//
// A write that fails (a full disk) marks the file failed: it is cut back to
// its last whole record, and every later write is refused.
class TRecordFile {
public:
    // Creates the ".part" file. Null, with the reason in Error (the file's
    // name and the system's words), when it cannot be made.
    static std::unique_ptr<TRecordFile> Create(const std::string& FileName, std::string& Error);
    ~TRecordFile();
    TRecordFile(const TRecordFile&) = delete;
    TRecordFile& operator=(const TRecordFile&) = delete;

    // Appends one record with one write; false when it failed now or earlier.
    bool Write(const TDataFileRecord& Record);

    // Syncs and closes the file, then: complete, it is renamed onto the
    // target; failed, it replaces the target only when no file of that name
    // exists, else stays as ".part". A second call does nothing and returns
    // the first answer.
    TRecordCloseResult Close();
    // Closes the file and removes it, replacing nothing: for a recording
    // that never started. Nothing after Close.
    void Discard();

    bool Failed() const { return FFailed; }
    const std::string& ErrorText() const { return FErrorText; }
    // After a failed write the file is cut back to its whole records; false
    // when that failed as well (CutErrorText says why), and the file may
    // end on part of a record.
    bool EndsOnWholeRecords() const { return FCutErrorText.empty(); }
    const std::string& CutErrorText() const { return FCutErrorText; }
    int64_t RecordCount() const { return FRecordCount; }
    const std::string& FileName() const { return FFileName; }
    const std::string& PartName() const { return FPartName; }
    // Where the data is: the ".part" file until Close put it in place.
    const std::string& SavedName() const { return FSavedName; }

private:
    TRecordFile(std::string FileName, std::string PartName, std::unique_ptr<TFileStream> File);
    void Fail(const std::string& What);

    std::string FFileName;
    std::string FPartName;
    std::string FSavedName;
    std::unique_ptr<TFileStream> FFile;
    int64_t FRecordCount = 0;
    bool FFailed = false;
    bool FClosed = false;
    TRecordCloseResult FCloseResult = TRecordCloseResult::rcSaved;
    std::string FErrorText;
    std::string FCutErrorText;
};

// The writers: each appends exactly one record with one write and does
// nothing at all when File is null. A failed write shows in File->Failed().
void WriteMarkerRecord(int32_t Value, TRecordFile* File);
// Text, NUL, zeros (the text cut to 125 characters).
void WriteTextRecord(uint8_t Type, const std::string& Text, int32_t Value, TRecordFile* File);
// Payload byte i := Data[i] for i < Length, else 0 (at most 126 bytes).
void WriteDataRecord(uint8_t Type, uint8_t Length, const uint8_t* Data, int32_t Value, TRecordFile* File);
// S1 NUL S2 NUL S3 NUL S4 NUL, zeros. The texts share the payload: a text
// that does not fit is cut so the four NULs always do.
void WriteFieldsRecord(uint8_t Type, const std::string& S1, const std::string& S2, const std::string& S3,
                       const std::string& S4, int32_t Value, TRecordFile* File);
