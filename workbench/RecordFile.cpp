#include "workbench/RecordFile.h"

#include "platform/core/SysUtils.h"

#include <utility>

namespace {

void Append(const TDataFileRecord& Record, TRecordFile* File)
{
    if (File)
        File->Write(Record);
}

}  // namespace

void WriteMarkerRecord(int32_t Value, TRecordFile* File)
{
    if (File)
        Append(MakeMarkerRecord(Value), File);
}

void WriteTextRecord(uint8_t Type, const std::string& Text, int32_t Value, TRecordFile* File)
{
    if (File)
        Append(MakeTextRecord(Type, Text, Value), File);
}

void WriteDataRecord(uint8_t Type, uint8_t Length, const uint8_t* Data, int32_t Value, TRecordFile* File)
{
    if (File)
        Append(MakeDataRecord(Type, Length, Data, Value), File);
}

void WriteFieldsRecord(uint8_t Type, const std::string& S1, const std::string& S2, const std::string& S3,
                       const std::string& S4, int32_t Value, TRecordFile* File)
{
    if (File)
        Append(MakeFieldsRecord(Type, S1, S2, S3, S4, Value), File);
}
// ---------------------------------------------------------- TRecordFile

std::unique_ptr<TRecordFile> TRecordFile::Create(const std::string& FileName, std::string& Error)
{
    try {
        std::unique_ptr<TFileStream> File = TFileStream::CreateBeside(FileName, ".part");
        std::string PartName = File->FileName();
        return std::unique_ptr<TRecordFile>(new TRecordFile(FileName, std::move(PartName), std::move(File)));
    } catch (const EStreamError& E) {
        Error = E.what();
        return nullptr;
    }
}

TRecordFile::TRecordFile(std::string FileName, std::string PartName, std::unique_ptr<TFileStream> File)
    : FFileName(std::move(FileName)), FPartName(std::move(PartName)), FSavedName(FPartName), FFile(std::move(File))
{
}

TRecordFile::~TRecordFile() = default;   // an unclosed file stays as ".part"

void TRecordFile::Fail(const std::string& What)
{
    FFailed = true;
    FErrorText = What;
    // A record written in part is cut off: the file ends on a whole record.
    // A cut that fails too is kept apart: the user hears of the write that
    // failed (the cause), and a reader does not play a part record.
    try {
        if (FFile)
            FFile->SetSize(FRecordCount * TDataFileRecord::Size);
    } catch (const EStreamError& E) {
        FCutErrorText = E.what();
    }
}

bool TRecordFile::Write(const TDataFileRecord& Record)
{
    if (FFailed || !FFile)
        return false;
    uint8_t Bytes[TDataFileRecord::Size];
    Record.ToBytes(Bytes);
    try {
        if (FFile->Write(Bytes, sizeof Bytes) != static_cast<int64_t>(sizeof Bytes)) {
            Fail("Cannot write file \"" + FPartName + "\": the file cannot grow");
            return false;
        }
    } catch (const EStreamError& E) {
        Fail(E.what());
        return false;
    }
    ++FRecordCount;
    return true;
}

TRecordCloseResult TRecordFile::Close()
{
    if (FClosed)
        return FCloseResult;
    FClosed = true;
    if (!FFailed) {
        try {
            FFile->Flush();
        } catch (const EStreamError& E) {
            Fail(E.what());
        }
    }
    FFile.reset();
    if (!FFailed) {
        if (RenameFile(FPartName, FFileName)) {
            FSavedName = FFileName;
            FCloseResult = TRecordCloseResult::rcSaved;
        } else {
            FErrorText = "Cannot rename \"" + FPartName + "\" to \"" + FFileName + "\"";
            FCloseResult = TRecordCloseResult::rcFailed;
        }
        return FCloseResult;
    }
    // Cut short: an older file of that name is worth more than a part of
    // this one.
    if (!FileExists(FFileName) && !DirectoryExists(FFileName) && RenameFile(FPartName, FFileName)) {
        FSavedName = FFileName;
        FCloseResult = TRecordCloseResult::rcCutShort;
    } else {
        FCloseResult = TRecordCloseResult::rcKeptAsPart;
    }
    return FCloseResult;
}

void TRecordFile::Discard()
{
    if (FClosed)
        return;
    FClosed = true;
    FFile.reset();
    DeleteFile(FPartName);   // made by this object, and never renamed
    FSavedName.clear();
}
