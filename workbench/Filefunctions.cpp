/*
 * Handles the data file's storage and the work built on it. Record text is stored in Windows-1252
 * and converted to and from UTF-8 here, and each TDataFileRecord is packed into a fixed block of
 * bytes. TRecordFile writes records to a ".part" file beside the target and renames it on Close,
 * and the interrupted-recording functions find such leftover files and rename them.
 * TDataFileReader reads records by index and skips between markers. WriteExportTable turns a data
 * or handheld file into a tab-separated table through TExportTable, ExportDataFile adds the
 * prompts and the progress window, and PlayDataRecord hands one record to the playback link.
 */
#include "workbench/Filefunctions.h"

#include "analyzer/Parameterstruct.h"
#include "analyzer/Serialfunctions.h"
#include "analyzer/Units.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/core/SysUtils.h"
#include "workbench/ExportProgress.h"
#include "workbench/Zrmobilefilerecord.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <utility>

namespace {

// Code points of Windows-1252 bytes 0x80 to 0x9F; 0 where the code page
// has no character.
constexpr char32_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The code point of the well-formed UTF-8 sequence of Size bytes at S, or
// a value past Unicode when it is not one.
char32_t DecodeUtf8(const unsigned char* S, size_t Size)
{
    // Takes Size from Utf8CharSize and masks off each byte's length bits, so C3 A9 gives (0x03 <<
    // 6) | 0x29 = 0xE9. A lone byte of 0x80 or above, or any other size, gives 0x110000, which
    // ToWindows1252 turns into '?'.
    switch (Size) {
    case 1: return S[0] < 0x80 ? S[0] : 0x110000;
    case 2: return (char32_t(S[0] & 0x1F) << 6) | (S[1] & 0x3F);
    case 3: return (char32_t(S[0] & 0x0F) << 12) | (char32_t(S[1] & 0x3F) << 6) | (S[2] & 0x3F);
    case 4:
        return (char32_t(S[0] & 0x07) << 18) | (char32_t(S[1] & 0x3F) << 12) | (char32_t(S[2] & 0x3F) << 6) |
               (S[3] & 0x3F);
    default: return 0x110000;
    }
}

char ToWindows1252(char32_t C)
{
    if (C == 0)
        return '?';   // a NUL would end the text early
    // Code points below 0x80 and from 0xA0 to 0xFF are the same byte in Windows-1252. Others are
    // looked up in Cp1252High, where the index plus 0x80 is the byte, and anything not found
    // becomes '?'.
    if (C < 0x80 || (C >= 0xA0 && C <= 0xFF))
        return static_cast<char>(C);
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] != 0 && Cp1252High[i] == C)
            return static_cast<char>(0x80 + i);
    return '?';
}

void AppendUtf8(std::string& Out, char32_t C)
{
    // Encodes C in one to three bytes, so 0xE9 becomes C3 A9. Its only caller passes a byte value
    // or an entry of Cp1252High.
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

void PutInt32(uint8_t* P, int32_t Value)
{
    // Stores Value little-endian through its unsigned bits, so -2 becomes FE FF FF FF. GetInt32
    // reverses this.
    const auto U = static_cast<uint32_t>(Value);
    for (int i = 0; i < 4; ++i)
        P[i] = static_cast<uint8_t>(U >> (8 * i));
}

int32_t GetInt32(const uint8_t* P)
{
    uint32_t U = 0;
    for (int i = 0; i < 4; ++i)
        U |= uint32_t(P[i]) << (8 * i);
    return static_cast<int32_t>(U);
}

// A null file is passed over, so records made without an open file are simply not written.
void Append(const TDataFileRecord& Record, TRecordFile* File)
{
    if (File)
        File->Write(Record);
}

}  // namespace

// ------------------------------------------------------------ code page

std::string Utf8ToWindows1252(const std::string& Text, size_t MaxChars)
{
    std::string Out;
    // With npos there is no limit. Otherwise MaxChars caps the output bytes, one per code point,
    // and the reservation never exceeds the input size.
    Out.reserve(std::min(Text.size(), MaxChars == std::string::npos ? Text.size() : MaxChars));
    size_t Pos = 0;
    // Each pass consumes one whole UTF-8 sequence, so a cut at MaxChars never leaves half a
    // character behind. A four-byte sequence still yields one byte, '?' when the character is
    // outside the code page.
    while (Pos < Text.size() && Out.size() < MaxChars) {
        const size_t Size = Utf8CharSize(Text, Pos);
        Out += ToWindows1252(DecodeUtf8(reinterpret_cast<const unsigned char*>(Text.data()) + Pos, Size));
        Pos += Size;
    }
    return Out;
}

std::string Windows1252ToUtf8(const char* Text, size_t Length)
{
    std::string Out;
    Out.reserve(Length);
    for (size_t i = 0; i < Length; ++i) {
        // Bytes 0x80 to 0x9F come from Cp1252High, with its zero entries as '?'. Every other byte
        // is its own code point.
        const auto B = static_cast<unsigned char>(Text[i]);
        if (B >= 0x80 && B < 0xA0)
            AppendUtf8(Out, Cp1252High[B - 0x80] != 0 ? Cp1252High[B - 0x80] : U'?');
        else
            AppendUtf8(Out, B);
    }
    return Out;
}

// -------------------------------------------------------------- records

void TDataFileRecord::ToBytes(uint8_t (&Bytes)[Size]) const
{
    // Byte layout of one record: the type at byte 0, the payload from byte 1, the reserved byte at
    // 127 and Value little-endian in bytes 128 to 131. FromBytes reads the same positions.
    Bytes[0] = RecordType;
    std::memcpy(Bytes + 1, Payload, PayloadSize);
    Bytes[127] = Reserved;
    PutInt32(Bytes + 128, Value);
}

TDataFileRecord TDataFileRecord::FromBytes(const uint8_t (&Bytes)[Size])
{
    TDataFileRecord R;
    R.RecordType = Bytes[0];
    std::memcpy(R.Payload, Bytes + 1, PayloadSize);
    R.Reserved = Bytes[127];
    R.Value = GetInt32(Bytes + 128);
    return R;
}

void CopyTextToRecord(const std::string& Text, TDataFileRecord& Record)
{
    const std::string Coded = Utf8ToWindows1252(Text, TDataFileRecord::MaxTextLength);
    // The payload is zeroed before the copy so that no byte of an earlier text follows the new
    // one. The text is cut to MaxTextLength Windows-1252 characters.
    std::memset(Record.Payload, 0, TDataFileRecord::PayloadSize);
    std::memcpy(Record.Payload, Coded.data(), Coded.size());
}

TDataFileRecord MakeMarkerRecord(int32_t Value)
{
    TDataFileRecord R;
    R.RecordType = drtMarker;
    R.Value = Value;
    return R;
}

TDataFileRecord MakeTextRecord(uint8_t Type, const std::string& Text, int32_t Value)
{
    TDataFileRecord R;
    R.RecordType = Type;
    CopyTextToRecord(Text, R);
    R.Value = Value;
    return R;
}

TDataFileRecord MakeDataRecord(uint8_t Type, uint8_t Length, const uint8_t* Data, int32_t Value)
{
    TDataFileRecord R;
    R.RecordType = Type;
    // Length is clamped to the payload size, and a null Data copies nothing.
    const int N = std::min<int>(Length, TDataFileRecord::PayloadSize);
    if (Data && N > 0)
        std::memcpy(R.Payload, Data, static_cast<size_t>(N));
    R.Value = Value;
    return R;
}

TDataFileRecord MakeFieldsRecord(uint8_t Type, const std::string& S1, const std::string& S2,
                                 const std::string& S3, const std::string& S4, int32_t Value)
{
    TDataFileRecord R;
    R.RecordType = Type;
    R.Value = Value;
    // Room for the texts: the payload less the four NULs.
    size_t Room = TDataFileRecord::PayloadSize - 4;
    size_t Pos = 0;
    for (const std::string* S : {&S1, &S2, &S3, &S4}) {
        const std::string Coded = Utf8ToWindows1252(*S, Room);
        std::memcpy(R.Payload + Pos, Coded.data(), Coded.size());
        Pos += Coded.size() + 1;   // and its NUL, already zero
        Room -= Coded.size();
    }
    return R;
}

void WriteMarkerRecord(int32_t Value, TRecordFile* File)
{
    // Each Write* function builds its record only when File is not null.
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

std::string GetRecordField(const uint8_t (&Payload)[TDataFileRecord::PayloadSize], int N)
{
    // An N outside 1 to 3 reads field 0. Fields are NUL-separated texts walked from the start,
    // each bounded by strnlen so an unterminated one stops at the payload's end. With a payload of
    // "abc\0de\0...", field 1 is "de", and a field past the end reads as empty.
    const int Wanted = N >= 1 && N <= 3 ? N : 0;
    const auto* Text = reinterpret_cast<const char*>(Payload);
    size_t Pos = 0;
    for (int Field = 0;; ++Field) {
        const size_t Length = strnlen(Text + Pos, TDataFileRecord::PayloadSize - Pos);
        if (Field == Wanted)
            return Windows1252ToUtf8(Text + Pos, Length);
        Pos += Length + 1;
        if (Pos >= TDataFileRecord::PayloadSize)
            return std::string();
    }
}

// ---------------------------------------------------------- TRecordFile

std::unique_ptr<TRecordFile> TRecordFile::Create(const std::string& FileName, std::string& Error)
{
    try {
        // The records go to a file beside FileName with ".part" added. A stream error becomes
        // Error and a null result instead of an exception.
        std::unique_ptr<TFileStream> File = TFileStream::CreateBeside(FileName, ".part");
        std::string PartName = File->FileName();
        return std::unique_ptr<TRecordFile>(new TRecordFile(FileName, std::move(PartName), std::move(File)));
    } catch (const EStreamError& E) {
        Error = E.what();
        return nullptr;
    }
}

// FSavedName names the part file until Close renames it, and Discard clears it.
TRecordFile::TRecordFile(std::string FileName, std::string PartName, std::unique_ptr<TFileStream> File)
    : FFileName(std::move(FileName)), FPartName(std::move(PartName)), FSavedName(FPartName), FFile(std::move(File))
{
}

TRecordFile::~TRecordFile() = default;   // an unclosed file stays as ".part"

void TRecordFile::Fail(const std::string& What)
{
    // Only the first failure's text is kept in FErrorText, because FFailed makes every later Write
    // return before it can fail again.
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
    // After a failure or once the stream is gone, writes are refused. FRecordCount grows only
    // after every byte of a record is written, and that count is what Fail cuts the file back to.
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
    // Close runs once, and later calls return the first result. A flush error counts as a failed
    // write. When the rename fails, the part file keeps its name, FSavedName still points to it,
    // and the result is rcFailed.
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
    // Does nothing after Close, so a file already renamed to its final name is never deleted.
    if (FClosed)
        return;
    FClosed = true;
    FFile.reset();
    DeleteFile(FPartName);   // made by this object, and never renamed
    FSavedName.clear();
}

// ------------------------------------------------- interrupted recordings

namespace {

const char* const PartSuffix = ".part";

// "<name>.zrp.<8 letters or digits>.part": a recording's file as an older
// version of the program named it.
bool IsOlderPartName(const std::string& Name)
{
    // For "run.zrp.Ab12Cd34.part", Tail is 5 + 8 + 5 = 18. The name must be longer than that, end
    // in ".part", have ".zrp." where the tail starts, and have letters or digits in the eight
    // places after it.
    static const std::string Middle = ".zrp.";
    constexpr size_t RandomLength = 8;
    const size_t Tail = Middle.size() + RandomLength + std::strlen(PartSuffix);
    if (Name.size() <= Tail || !Name.ends_with(PartSuffix) ||
        Name.compare(Name.size() - Tail, Middle.size(), Middle) != 0)
        return false;
    const size_t Random = Name.size() - Tail + Middle.size();
    return std::all_of(Name.begin() + static_cast<std::ptrdiff_t>(Random),
                       Name.begin() + static_cast<std::ptrdiff_t>(Random + RandomLength),
                       [](char C) { return std::isalnum(static_cast<unsigned char>(C)) != 0; });
}

// The recording's own name, "run.zrp", of its ".part" file PartName.
std::string RecordingNameOf(const std::string& PartName)
{
    const std::string Name = ExtractFileName(PartName);
    // The stem is the recording's name and '.'.
    std::string Recording;
    // For a current name, IsUniqueFileName supplies the stem. An older name drops its last 14
    // characters, so "run.zrp.Ab12Cd34.part" gives "run.zrp".
    if (!IsUniqueFileName(Name, PartSuffix, &Recording))
        Recording = Name.substr(0, Name.size() - std::strlen(".12345678.part"));   // an older name
    if (Recording.ends_with('.'))
        Recording.pop_back();
    if (!Recording.ends_with(".zrp"))
        Recording += ".zrp";   // its name was cut to fit beside the random part
    return ExtractFilePath(PartName) + Recording;
}

// The file begins with a whole marker record: '!' and 131 zeros.
bool BeginsWithMarker(const std::string& FileName)
{
    // A file that cannot be opened, or is shorter than one record, does not count.
    try {
        TFileStream File(FileName, fmOpenRead);
        uint8_t Bytes[TDataFileRecord::Size];
        if (File.Read(Bytes, sizeof Bytes) != static_cast<int64_t>(sizeof Bytes))
            return false;
        return Bytes[0] == drtMarker && std::all_of(Bytes + 1, std::end(Bytes), [](uint8_t B) { return B == 0; });
    } catch (const EStreamError&) {
        return false;
    }
}

}  // namespace

std::vector<std::string> FindInterruptedRecordings(const std::string& Folder)
{
    // Empty leftover part files are removed first. Candidates are then picked by name, kept only
    // when they begin with a marker record, and returned sorted.
    RemoveEmptyLeftoverFiles(Folder, PartSuffix);
    std::vector<std::string> Found = FindUnheldFiles(Folder, [](const std::string& Name) {
        return IsUniqueFileName(Name, PartSuffix) || IsOlderPartName(Name);
    });
    Found.erase(std::remove_if(Found.begin(), Found.end(), [](const std::string& F) { return !BeginsWithMarker(F); }),
                Found.end());
    std::sort(Found.begin(), Found.end());
    return Found;
}

bool KeepInterruptedRecording(const std::string& PartName, const std::string& Reserved, std::string& KeptName,
                              std::string& Error)
{
    const std::string Recording = RecordingNameOf(PartName);
    const std::string Base = ChangeFileExt(Recording, "");
    // Tries "run.zrp", then "run (2).zrp" up to "run (999).zrp", skipping the name in Reserved and
    // any name a file or folder holds. A rename that fails while the name is still free ends the
    // search with an error. One that fails because the name was taken in the meantime moves on to
    // the next name.
    for (int N = 1; N < 1000; ++N) {
        const std::string Candidate = N == 1 ? Recording : Base + " (" + std::to_string(N) + ").zrp";
        if (Candidate == Reserved || FileExists(Candidate) || DirectoryExists(Candidate))
            continue;
        if (RenameFileNoReplace(PartName, Candidate, Error)) {
            KeptName = Candidate;
            return true;
        }
        if (!FileExists(Candidate) && !DirectoryExists(Candidate))
            return false;   // not for want of a free name
    }
    Error = "Cannot rename \"" + PartName + "\": every name from \"" + Recording + "\" to \"" + Base +
            " (999).zrp\" is taken";
    return false;
}

// ------------------------------------------------------ TDataFileReader

std::unique_ptr<TDataFileReader> TDataFileReader::Open(const std::string& FileName, std::string& Error)
{
    // A folder is refused before any stream is opened, with a message that says so.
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

int64_t TDataFileReader::RecordCount()
{
    try {
        // Counts whole records only, from the current size, so a file that is still growing is
        // seen. A stream error sets ErrorText and gives 0.
        return FFile->Size() / TDataFileRecord::Size;
    } catch (const EStreamError& E) {
        FErrorText = E.what();
        return 0;
    }
}

int64_t TDataFileReader::PartRecordBytes()
{
    try {
        // Gives the bytes of a trailing record cut short. A file of 2 * Size + 36 bytes holds 2
        // records and 36 part bytes.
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
    // Clamped to 0..RecordCount, so a position past the end lands on the end.
    FPosition = std::clamp<int64_t>(Record, 0, RecordCount());
}

bool TDataFileReader::ReadRecord(TDataFileRecord& Record)
{
    // ErrorText is cleared first, so after a false return an empty ErrorText means no whole record
    // was left rather than an error.
    FErrorText.clear();
    uint8_t Bytes[TDataFileRecord::Size];
    try {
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

namespace {

// Records a skip or an export reads at once (about half a megabyte).
constexpr int64_t RecordsPerBlock = 4096;

}  // namespace

int64_t TDataFileReader::ReadBlock(int64_t First, int64_t Count)
{
    // FBlock is resized and reused between reads. The result is the number of whole records read,
    // with any trailing part bytes dropped, or -1 on a stream error.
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
    // Records must hold Max entries. Zero means either the end or an error, which ErrorText tells
    // apart. Each record is copied out through Bytes because FromBytes takes a whole array.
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
    // Leaves the position just past the next marker at or after it, or at the end when there is
    // none.
    const int64_t Count = RecordCount();
    while (FPosition < Count) {
        // Zeros (a hole of a sparse file) hold no marker: passed unread.
        const int64_t Data = FFile->NextDataOffset(FPosition * TDataFileRecord::Size);
        // NextDataOffset gives the byte where data resumes. Its record index only moves the
        // position forward, never past Count: data resuming at byte 10 * Size moves a position of
        // 3 to 10.
        FPosition = std::min(Count, std::max(FPosition, Data / TDataFileRecord::Size));
        if (FPosition >= Count)
            return;
        const int64_t Got = ReadBlock(FPosition, std::min(RecordsPerBlock, Count - FPosition));
        if (Got <= 0)
            return;   // a read error, or the file is shorter now
        for (int64_t i = 0; i < Got; ++i) {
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
    // End starts one below the position, so the record just before the position is never found
    // again. With markers at 10 and 50 and the position at 51, records 49 down to 10 are scanned
    // and the position ends at 11.
    while (End > 0) {
        const int64_t First = std::max<int64_t>(0, End - RecordsPerBlock);
        if (FFile->NextDataOffset(First * TDataFileRecord::Size) >= End * TDataFileRecord::Size) {
            End = First;   // all zeros (a hole of a sparse file): no marker there
            continue;
        }
        const int64_t Got = ReadBlock(First, End - First);
        if (Got != End - First)
            return;   // a read error, or the file is shorter now: the position stays
        // The block is scanned from the top down so the nearest marker wins. With no marker in any
        // block, the position goes to 0.
        for (int64_t i = Got; i-- > 0;) {
            if (FBlock[static_cast<size_t>(i * TDataFileRecord::Size)] == drtMarker) {
                FPosition = First + i + 1;
                return;
            }
        }
        End = First;
    }
    FPosition = 0;
}

// --------------------------------------------------------------- export

namespace {

// Each "%%" here becomes a single '%' in ExportHeaderLine, and the heading ends with its own Time
// column.
constexpr const char* SignalHeader =
    "Flow (lpm)\tVolume (ml)\tAirway Pressure (cmH2O)\tLow Pressure (cmH2O)\tHigh Pressure (psi)\t"
    "Barometric Pressure (mmHg)\tOxygen(%%)\tTemperature (C)\tRelative Humidity (%%)\tTime";
// The columns of a parameter table in their order: the parameter each
// shows and its heading. The time of the record is the last column.
struct TParameterColumn {
    int32_t Id;
    const char* Heading;
};
// This order is the column order of both ParameterLine and the parameter heading.
constexpr TParameterColumn ParameterColumns[] = {
    {parMinuteVolume, "Minute Volume (lpm)"},
    {parTidalVolume1, "Tidal Volume (ml)"},
    {parBaseFlow, "Base Flow (lpm)"},
    {parPeakInspFlow, "PIF (lpm)"},
    {parPeakExpFlow, "PEF (lpm)"},
    {parPIP, "PIP (cmH2O)"},
    {parPEEP, "PEEP (cmH2O)"},
    {parInspPausePressure, "IPP (cmH2O)"},
    {parMeanAirwayPressure, "MAP (cmH2O)"},
    {parRespiratoryRate, "Breath Rate"},
    {parInspHoldTime, "In. Hold (sec)"},
    {parExpHoldTime, "Ex. Hold (sec)"},
    {parInspTime, "In. Time (sec)"},
    {parExpTime, "Ex. Time (sec)"},
    {parIERatio, "I:E Ratio"},
    {parCompliance, "Compliance (ml/cmH2O)"},
    {parMinAirwayPressure, "Min Airway Press"},
    {parAssistPressure, "Assist Press"},
};
constexpr const char* TimeHeading = "Time";

constexpr const char* LineEnd = "\r\n";

float CelsiusOf(float Kelvin)
{
    // NoValue passes through unconverted, so a missing temperature stays missing instead of
    // turning into a number.
    return Kelvin == NoValue ? NoValue : KelvinToCelsius(Kelvin);
}

}  // namespace

std::string SignalSampleLine(const TWaveformSample& Sample)
{
    // Each pair holds decimals and a value. Flow gets 3 decimals when Flags[1] is set and 2
    // otherwise; high pressure gets 2 when Flags[2] is set and 1 otherwise. The Time column is
    // added by TExportTable, not here.
    const std::pair<int, float> Columns[] = {
        {Sample.Flags[1] ? 3 : 2, Sample.Flow},
        {1, Sample.Volume},
        {1, Sample.AirwayPressure},
        {1, Sample.LowPressure},
        {Sample.Flags[2] ? 2 : 1, Sample.HighPressure},
        {1, Sample.BaroPressure},
        {1, Sample.Oxygen},
        {1, CelsiusOf(Sample.Temperature)},
        {1, Sample.RelHumidity},
    };
    std::string Line;
    for (const auto& [Decimals, Value] : Columns) {
        if (!Line.empty())
            Line += '\t';
        Line += FormatNumber(Decimals, Value);
    }
    return Line;
}

std::string ParameterLine(const TParameterStruct& Params)
{
    std::string Line;
    for (const TParameterColumn& Column : ParameterColumns) {
        if (!Line.empty())
            Line += '\t';
        // Each value is the parameter's own text from ValueText, separated by tabs with no tab
        // after the last.
        Line += Params.ValueText(Column.Id, false);
    }
    return Line;
}

std::string ExportHeaderLine(int Kind)
{
    if (Kind == ekParameters) {
        // Each heading is followed by a tab, then comes "Time". The heading therefore has one more
        // column than ParameterLine has values, and the pending time fills it.
        std::string Header;
        for (const TParameterColumn& Column : ParameterColumns)
            Header.append(Column.Heading).append("\t");
        return Header + TimeHeading;
    }
    // Any kind other than signals or parameters gives an empty heading. The loop removes one '%'
    // of each pair, so "Oxygen(%%)" becomes "Oxygen(%)", and the search resumes after the '%' that
    // stays.
    std::string Header = Kind == ekSignals ? SignalHeader : "";
    for (size_t Pos = Header.find("%%"); Pos != std::string::npos; Pos = Header.find("%%", Pos + 1))
        Header.erase(Pos, 1);
    return Header;
}

std::string ExportFileName(const std::string& SourceName, int Kind)
{
    // "run.zrp" gives "run.sig" for signals, and every other kind gives "run.par".
    return ChangeFileExt(SourceName, Kind == ekSignals ? ".sig" : ".par");
}

namespace {

// The lines of an export table after its heading, gathered and written to
// the target a block at a time; a line's Time column holds the pending
// time text, which it uses up.
// A comments record's fields as one cell of a table: the fields not empty,
// a space between, tabs as spaces.
std::string CommentText(const TDataFileRecord& Record)
{
    std::string Text;
    // Fields 0 to 3 are joined by single spaces with empty ones skipped. Tabs become spaces so the
    // text stays in one cell.
    for (int i = 0; i < 4; ++i) {
        const std::string Field = GetRecordField(Record.Payload, i);
        if (Field.empty())
            continue;
        if (!Text.empty())
            Text += ' ';
        Text += Field;
    }
    std::replace(Text.begin(), Text.end(), '\t', ' ');
    return Text;
}

class TExportTable {
public:
    // The table starts with its heading line. Target is held by reference and must outlive the
    // table.
    TExportTable(TAtomicFileStream& Target, int Kind) : FTarget(Target), FOut(ExportHeaderLine(Kind) + LineEnd) {}
    void SetPendingTime(std::string Time)
    {
        // A later time stamp replaces one not yet used, and only the next Add writes it.
        FPendingTime = std::move(Time);
        FTimePending = true;
    }
    // A comments record (such as where the recording lost data) goes
    // beside the next line, in a column after the time's.
    void SetPendingComment(std::string Comment)
    {
        // Comments gathered before one line are joined with "; ".
        if (!FPendingComment.empty())
            FPendingComment += "; ";
        FPendingComment += Comment;
    }
    void Add(const std::string& Line)
    {
        FOut += Line;
        // A pending comment forces the time column out as well, empty when no time is pending, so
        // the comment always lands after it. Line "1\t2" with comment "x" and no time becomes
        // "1\t2\t\tx".
        if (FTimePending || !FPendingComment.empty()) {
            FOut += '\t';
            if (FTimePending)
                FOut += FPendingTime;
            FTimePending = false;
        }
        if (!FPendingComment.empty()) {
            FOut += '\t';
            FOut += FPendingComment;
            FPendingComment.clear();
        }
        FOut += LineEnd;
        ++FLines;
        // The text is written out once it reaches 64 KiB, which bounds memory on large sources.
        if (FOut.size() >= 1 << 16) {
            FTarget.WriteBuffer(FOut.data(), static_cast<int64_t>(FOut.size()));
            FOut.clear();
        }
    }
    // Writes what is left and puts the table in place: exported, or empty
    // when it holds its heading alone.
    TExportResult Commit()
    {
        // The heading is written even when no line came, so an empty table is still put in place
        // and reported as erEmpty.
        FTarget.WriteBuffer(FOut.data(), static_cast<int64_t>(FOut.size()));
        FTarget.Commit();
        return FLines > 0 ? TExportResult::erExported : TExportResult::erEmpty;
    }

private:
    TAtomicFileStream& FTarget;
    std::string FOut;
    std::string FPendingTime;
    bool FTimePending = false;
    std::string FPendingComment;
    int64_t FLines = 0;
};

// A handheld file holds one record: its samples for a signal table, its
// breath parameters for a parameter table, the first line with the
// record's date and time.
TExportResult WriteHandheldTable(const std::string& SourceName, const std::string& TargetName, int Kind,
                                 std::string& Error, std::string* LeftOut)
{
    TZRMobSavedRecord Record;
    // A failed read yields erFailed, with the reader's reason in Error, before any target is made.
    // The left-out notice is only reported, and the export goes on.
    const TZrmReadResult Read = Record.LoadFromFile(SourceName);
    if (Read != zrRead) {
        Error = ZrmReadResultText(Read, Record.ReadReason());
        return TExportResult::erFailed;
    }
    if (LeftOut && !Record.ReadNotice().empty())
        *LeftOut = HandheldLeftOutText(SourceName, Record.ReadNotice());
    TAtomicFileStream Target(TargetName);
    TExportTable Table(Target, Kind);
    // The record's date and time fill the Time column of the first line only. A parameter table
    // has just one line.
    Table.SetPendingTime(DateTimeToStr(Record.DateTime()));
    if (Kind == ekSignals) {
        for (int k = 0; k < Record.SampleCount(); ++k)
            Table.Add(SignalSampleLine(Record.GetSample(k)));
    } else {
        Table.Add(ParameterLine(Record.Parameters()));
    }
    return Table.Commit();
}

}  // namespace

std::string PartRecordLeftOutText(const std::string& FileName, int64_t PartBytes, int64_t WholeRecords,
                                  const std::string& Done)
{
    // Done finishes the sentence: 36 part bytes, 2 whole records and "are extracted" make it end
    // "...the 2 whole records before it are extracted."
    return "The data file \"" + FileName + "\" ends in a record cut short (" + std::to_string(PartBytes) +
           " of its " + std::to_string(TDataFileRecord::Size) +
           " bytes), as a recording that was interrupted leaves it. That part record is left out; the " +
           std::to_string(WholeRecords) + " whole records before it " + Done + ".";
}

std::string HandheldLeftOutText(const std::string& FileName, const std::string& Notice)
{
    return "The handheld file '" + FileName + "' holds more than its record. " + Notice;
}

TExportResult WriteExportTable(const std::string& SourceName, const std::string& TargetName, int Kind,
                               std::string& Error, const TExportProgress& Progress, std::string* LeftOut)
{
    // LeftOut is cleared first, so an empty one after the call means nothing was left out. A bad
    // Kind or a missing source returns erNoSource without setting Error.
    if (LeftOut)
        LeftOut->clear();
    if ((Kind != ekSignals && Kind != ekParameters) || !FileExists(SourceName))
        return TExportResult::erNoSource;
    try {
        if (IsHandheldFileName(SourceName))
            return WriteHandheldTable(SourceName, TargetName, Kind, Error, LeftOut);
        std::unique_ptr<TDataFileReader> Source = TDataFileReader::Open(SourceName, Error);
        if (!Source)
            return TExportResult::erFailed;
        TAtomicFileStream Target(TargetName);
        TExportTable Table(Target, Kind);
        // Total is read once, before any reading. Progress is reported after each block of up to
        // RecordsPerBlock records, and a false answer stops the export.
        const int64_t Total = Source->RecordCount();
        std::vector<TDataFileRecord> Records(RecordsPerBlock);
        // ReadRecords returns zero both at the end and on an error, so the loop ends either way
        // and ErrorText decides afterwards.
        while (const size_t Got = Source->ReadRecords(Records.data(), Records.size())) {
            for (size_t i = 0; i < Got; ++i) {
                const TDataFileRecord& Record = Records[i];
                switch (Record.RecordType) {
                // Time stamps and comments wait for the next line of either table. Waveform
                // records make signal lines, and either kind of parameters record makes a
                // parameter line, with old records decoded in the old layout.
                case drtTimeStamp:
                    Table.SetPendingTime(GetRecordField(Record.Payload, 0));
                    break;
                case drtComments:
                    Table.SetPendingComment(CommentText(Record));
                    break;
                case drtWaveform:
                    if (Kind == ekSignals)
                        Table.Add(SignalSampleLine(TZEBBSerialProtocol::DecodeWaveformSample(Record.Payload)));
                    break;
                case drtParameters:
                case drtParametersOld:
                    if (Kind == ekParameters)
                        Table.Add(ParameterLine(TZEBBSerialProtocol::DecodeParameters(
                            Record.Payload, Record.RecordType == drtParametersOld)));
                    break;
                default:
                    break;
                }
            }
            if (Progress && !Progress(Source->Position(), Total))
                return TExportResult::erCancelled;   // the temporary file goes with Target
        }
        if (!Source->ErrorText().empty()) {
            Error = Source->ErrorText();
            return TExportResult::erFailed;   // the temporary file goes with Target
        }
        // A cut-off last record is reported through LeftOut and does not stop the commit.
        if (const int64_t Part = Source->PartRecordBytes(); LeftOut && Part > 0)
            *LeftOut = PartRecordLeftOutText(SourceName, Part, Source->RecordCount(), "are extracted");
        return Table.Commit();
    } catch (const EStreamError& E) {
        Error = E.what();
        return TExportResult::erFailed;
    }
}

namespace {

// Whether two names lead to one file (a link or another spelling of the
// same path among them).
bool SameFile(const std::string& A, const std::string& B)
{
    // equivalent fails when either file is missing, such as a target not yet made. The fallback
    // compares weakly canonical paths, which resolves "." and ".." and links within the parts that
    // exist.
    std::error_code Ec;
    if (std::filesystem::equivalent(A, B, Ec))
        return true;
    return std::filesystem::weakly_canonical(A, Ec) == std::filesystem::weakly_canonical(B, Ec);
}

}  // namespace

bool ExportDataFile(const std::string& SourceName, int Kind, std::string* LeftOut)
{
    if ((Kind != ekSignals && Kind != ekParameters) || !FileExists(SourceName))
        return false;
    // The checks run in order: same file, then the overwrite question, then the export. Every
    // message box is owned by the main window.
    const std::string TargetName = ExportFileName(SourceName, Kind);
    // What the export comes to stands over the main window.
    if (SameFile(SourceName, TargetName)) {
        MessageDlg(ApplicationMainForm(), "\"" + ExtractFileName(SourceName) + "\" cannot be exported onto itself.",
                   mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    if (FileExists(TargetName) &&
        MessageDlg(ApplicationMainForm(), "File \"" + ExtractFileName(TargetName) + "\" already exists.  Overwrite?",
                   mtConfirmation, mbYesNo) != mrYes)
        return false;
    std::string Error;
    // A big source keeps the program painting and can be stopped.
    std::unique_ptr<TdlgExportProgress> Window;
    TExportProgress Progress;
    std::error_code Ec;
    // Only a source of at least ExportProgressFromBytes bytes gets the progress window. If its
    // size cannot be read, the export runs without one.
    if (const auto Bytes = std::filesystem::file_size(SourceName, Ec);
        !Ec && Bytes >= static_cast<uintmax_t>(ExportProgressFromBytes)) {
        Window = std::make_unique<TdlgExportProgress>(nullptr, SourceName);
        // The lambda holds Window by reference. It is called only inside WriteExportTable, while
        // Window is still alive.
        Progress = [&Window](int64_t Done, int64_t Total) { return Window->Step(Done, Total); };
    }
    const TExportResult Result = WriteExportTable(SourceName, TargetName, Kind, Error, Progress, LeftOut);
    // The stay-on-top progress window is closed before any message box, so it is not left standing
    // over the result.
    Window.reset();
    // Only erExported returns true. A cancel or a missing source ends silently, while an empty
    // table and a failure are reported.
    switch (Result) {
    case TExportResult::erExported:
        return true;
    case TExportResult::erEmpty:
        MessageDlg(ApplicationMainForm(), "\"" + ExtractFileName(SourceName) + "\" holds no " +
                       (Kind == ekSignals ? "signal samples" : "breath parameters") + ": \"" +
                       ExtractFileName(TargetName) + "\" has its heading line alone.",
                   mtWarning, TMsgDlgButtons{mbOK});
        return false;
    case TExportResult::erNoSource:
    case TExportResult::erCancelled:
        return false;
    case TExportResult::erFailed:
        MessageDlg(ApplicationMainForm(), "The data file \"" + SourceName + "\" could not be exported.\n" + Error,
                   mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    return false;
}

// ------------------------------------------------------------- playback

void PlayDataRecord(const TDataFileRecord& Record, TPlaybackLink& Link)
{
    switch (Record.RecordType) {
    case drtComments:
        for (int i = 0; i < 4; ++i)
            Link.SetEventLine(1 + i, GetRecordField(Record.Payload, i));
        Link.UpdateEvents();
        break;
    case drtNotes:
        for (int i = 0; i < 4; ++i)
            Link.SetFileInfoLine(4 + i, GetRecordField(Record.Payload, i));
        Link.UpdateFileInfo();
        break;
    case drtInvestigator:
        Link.SetFileInfoLine(3, GetRecordField(Record.Payload, 0));
        Link.UpdateFileInfo();
        break;
    case drtSubject:
        Link.SetFileInfoLine(2, GetRecordField(Record.Payload, 0));
        Link.UpdateFileInfo();
        break;
    case drtParametersOld:
        // An old parameters record switches the link to the old-firmware kind and falls through. A
        // plain drtParameters record is decoded by the link's current kind, so once an old record
        // has been seen, it also uses the old layout.
        Link.SetPlaybackDeviceKind(dkAnalyzerOldFirmware);
        [[fallthrough]];
    case drtParameters:
        Link.PlayParameters(TZEBBSerialProtocol::DecodeParameters(
            Record.Payload, Link.PlaybackDeviceKind() == dkAnalyzerOldFirmware));
        break;
    case drtBenchStatus:
        Link.PlayBenchStatus(Record.Payload);
        break;
    case drtTimeStamp: {
        const std::string Time = GetRecordField(Record.Payload, 0);
        Link.SetEventLine(0, Time);
        Link.SetEventLine(1, "Time Stamp");
        Link.UpdateEvents();
        if (Link.PlaybackStarted()) {
            Link.SetFileInfoLine(1, Time);
            Link.UpdateFileInfo();
        }
        break;
    }
    case drtWaveform:
        Link.PlayWaveformSample(TZEBBSerialProtocol::DecodeWaveformSample(Record.Payload));
        break;
    case drtHandheldStatus:
        // A handheld status record switches the link's device kind to the handheld before it is
        // played.
        Link.SetPlaybackDeviceKind(dkHandheld);
        Link.PlayHandheldStatus(Record.Payload);
        break;
    default:   // markers, 0xF2 and anything else
        break;
    }
}
