/*
 * Implements the byte streams. The base stream's Size, exact reads and writes, little-endian
 * integers, block copies and form streaming all run through the four virtual calls (Read, Write,
 * Seek, SetSize). The memory stream keeps its bytes in a vector, and the file stream keeps its own
 * position over a POSIX descriptor, using pread and pwrite. The atomic stream wraps a file stream
 * created beside its target. Writes go to that file, and Commit must then be called to fsync it,
 * rename it over the target and fsync the folder; without Commit, the temporary file is deleted
 * when the stream is freed.
 */
#include "platform/streaming/Streams.h"

#include "platform/streaming/Filer.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The system's text for an errno value, used in the exception messages built below.
std::string Reason(int Err)
{
    return std::strerror(Err);
}

}  // namespace

// A given reason text wins over the error number.
std::string EStreamError::Reason() const
{
    if (!FReasonText.empty())
        return FReasonText;
    return FErrorCode ? std::strerror(FErrorCode) : "";
}

// ------------------------------------------------------------------ TStream

int64_t TStream::Size()
{
    // Measures by seeking to the end and back. Example: at position 10 of 100 bytes, it returns
    // 100 and leaves the position at 10.
    const int64_t Pos = Seek(0, soCurrent);
    const int64_t End = Seek(0, soEnd);
    Seek(Pos, soBeginning);
    return End;
}

void TStream::ReadBuffer(void* Buffer, int64_t Count)
{
    // A Count of 0 or less moves nothing and never raises, and a Read that stops early at the end
    // of the data counts as short.
    if (Count > 0 && Read(Buffer, Count) != Count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count)
{
    if (Count > 0 && Write(Buffer, Count) != Count)
        throw EWriteError("Stream write error");
}

int32_t TStream::ReadInt32()
{
    uint8_t B[4];
    ReadBuffer(B, 4);
    // The first byte is the lowest: bytes 01 02 03 04 give 0x04030201.
    return static_cast<int32_t>(static_cast<uint32_t>(B[0]) | static_cast<uint32_t>(B[1]) << 8 |
                                static_cast<uint32_t>(B[2]) << 16 | static_cast<uint32_t>(B[3]) << 24);
}

void TStream::WriteInt32(int32_t Value)
{
    const uint32_t V = static_cast<uint32_t>(Value);
    const uint8_t B[4] = {static_cast<uint8_t>(V), static_cast<uint8_t>(V >> 8), static_cast<uint8_t>(V >> 16),
                          static_cast<uint8_t>(V >> 24)};
    WriteBuffer(B, 4);
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count)
{
    // Count 0 rewinds Source and copies all of it; any other Count copies from Source's current
    // position.
    if (Count == 0) {
        Source->SetPosition(0);
        Count = Source->Size();
    }
    constexpr int64_t BlockSize = 61440;
    // The buffer is at most one block and no bigger than the copy. Example: Count 100000 goes as
    // blocks of 61440 and 38560 bytes through a 61440-byte buffer.
    std::vector<uint8_t> Block(static_cast<size_t>(std::min(Count, BlockSize)));
    int64_t Done = 0;
    while (Done < Count) {
        const int64_t N = std::min(Count - Done, BlockSize);
        // Raises EReadError when Source holds fewer bytes than asked, after earlier blocks were
        // already written.
        Source->ReadBuffer(Block.data(), N);
        WriteBuffer(Block.data(), N);
        Done += N;
    }
    return Done;
}

void TStream::WriteComponent(TComponent* Instance)
{
    TWriter Writer(this);
    Writer.WriteRootComponent(Instance);
}

TComponent* TStream::ReadComponent(TComponent* Instance)
{
    TReader Reader(this);
    return Reader.ReadRootComponent(Instance);
}

// ------------------------------------------------------------ TMemoryStream

int64_t TMemoryStream::Read(void* Buffer, int64_t Count)
{
    // Avail is negative when Seek left the position past the end; such reads return 0.
    const int64_t Avail = Size() - FPosition;
    if (Count <= 0 || Avail <= 0)
        return 0;
    const int64_t N = std::min(Count, Avail);
    std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count)
{
    if (Count <= 0)
        return 0;
    // Writing past the end, even after seeking beyond it, fills the gap with zeros, because resize
    // value-initialises the new bytes.
    const int64_t End = FPosition + Count;
    if (End > Size()) {
        // Grow geometrically so that appending stays linear.
        if (static_cast<size_t>(End) > FData.capacity())
            FData.reserve(std::max(static_cast<size_t>(End), FData.capacity() * 2));
        FData.resize(static_cast<size_t>(End));
    }
    std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = End;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    // Any position from 0 upward is accepted, including one past the end.
    const int64_t Base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : Size();
    if (Base + Offset < 0)
        throw EStreamError("Stream seek before its start");
    FPosition = Base + Offset;
    return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize)
{
    FData.resize(static_cast<size_t>(std::max<int64_t>(NewSize, 0)));
    // Keeps the position within the data after a cut.
    FPosition = std::min(FPosition, Size());
}

void TMemoryStream::Clear()
{
    FData.clear();
    // Asks the vector to give back its memory as well, not just forget the bytes.
    FData.shrink_to_fit();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Source)
{
    Source->SetPosition(0);
    const int64_t N = Source->Size();
    // The whole of Source is read from its start, and this stream's position ends at 0.
    FData.resize(static_cast<size_t>(N));
    FPosition = 0;
    Source->ReadBuffer(FData.data(), N);
}

void TMemoryStream::SaveToStream(TStream* Dest)
{
    // Writes every byte regardless of this stream's position, at Dest's current position.
    Dest->WriteBuffer(FData.data(), Size());
}

// -------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : FFileName(FileName)
{
    if (Mode == fmOpenRead) {
        std::string Error;
        FHandle = OpenRegularFile(FileName, Error);
        if (FHandle < 0) {
            // errno is saved before NotRegularFileReason runs, since that call may change it.
            const int Err = errno;
            throw EFOpenError(Error, Err, NotRegularFileReason(FileName));
        }
        return;
    }
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    int Flags = O_CLOEXEC;
    switch (Mode) {
    case fmOpenRead: Flags |= O_RDONLY; break;
    case fmOpenWrite: Flags |= O_WRONLY; break;
    case fmOpenReadWrite: Flags |= O_RDWR; break;
    case fmCreate: Flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    // The 0666 permissions apply only when fmCreate makes the file, and the umask narrows them.
    FHandle = ::open(FileName.c_str(), Flags, 0666);
    if (FHandle < 0) {
        const int Err = errno;
        if (Mode == fmCreate)
            throw EFCreateError("Cannot create file \"" + FileName + "\": " + Reason(Err), Err);
        throw EFOpenError("Cannot open file \"" + FileName + "\": " + Reason(Err), Err);
    }
    struct stat St {};
    // A directory is refused with EISDIR, and the descriptor is closed first.
    if (::fstat(FHandle, &St) == 0 && S_ISDIR(St.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        throw EFOpenError("Cannot open file \"" + FileName + "\": " + Reason(EISDIR), EISDIR);
    }
}

// Takes over an already open descriptor, which the destructor closes.
TFileStream::TFileStream(int Handle, std::string FileName, bool DeleteOnClose)
    : FHandle(Handle), FFileName(std::move(FileName)), FDeleteOnClose(DeleteOnClose)
{
}

TFileStream::~TFileStream()
{
    // The name is unlinked before the descriptor is closed; an open file survives its unlink until
    // closed.
    if (FDeleteOnClose)
        ::unlink(FFileName.c_str());
    if (FHandle >= 0)
        ::close(FHandle);
}

std::unique_ptr<TFileStream> TFileStream::CreateTemporary(const std::string& Prefix, const std::string& Suffix)
{
    // An empty TMPDIR counts as unset.
    const char* Dir = std::getenv("TMPDIR");
    const std::string Folder = IncludeTrailingPathDelimiter(Dir && *Dir ? Dir : "/tmp");
    std::string Name;
    const int Fd = CreateUniqueFile(Folder, Prefix, Suffix, 0600, Name);
    if (Fd < 0) {
        const int Err = errno;
        throw EFCreateError("Cannot create a temporary file in \"" + Folder + "\": " + Reason(Err), Err);
    }
    return std::unique_ptr<TFileStream>(new TFileStream(Fd, Name, true));
}

std::unique_ptr<TFileStream> TFileStream::CreateBeside(const std::string& FileName, const std::string& Suffix)
{
    std::string Name;
    // The prefix is FileName plus ".", so the new file sits in the same folder and a rename onto
    // FileName stays within one file system.
    const int Fd = CreateUniqueFile(ExtractFilePath(FileName), ExtractFileName(FileName) + ".", Suffix, 0666, Name);
    if (Fd < 0) {
        const int Err = errno;
        throw EFCreateError("Cannot create file \"" + FileName + "\": " + Reason(Err), Err);
    }
    return std::unique_ptr<TFileStream>(new TFileStream(Fd, Name, false));
}

int64_t TFileStream::Read(void* Buffer, int64_t Count)
{
    int64_t Done = 0;
    auto* P = static_cast<uint8_t*>(Buffer);
    while (Done < Count) {
        // Reads at FPosition + Done, so the descriptor's own offset is never used or moved.
        // Partial reads loop, EINTR retries, and 0 marks the end of the file, giving a short
        // count.
        const ssize_t N = ::pread(FHandle, P + Done, static_cast<size_t>(Count - Done), FPosition + Done);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0) {
            const int Err = errno;
            throw EReadError("Cannot read file \"" + FFileName + "\": " + Reason(Err), Err);
        }
        if (N == 0)
            break;
        Done += N;
    }
    FPosition += Done;
    return Done;
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count)
{
    int64_t Done = 0;
    const auto* P = static_cast<const uint8_t*>(Buffer);
    while (Done < Count) {
        // As in Read: pwrite at the stream's own position, looping over partial writes, with 0
        // ending the loop rather than spinning.
        const ssize_t N = ::pwrite(FHandle, P + Done, static_cast<size_t>(Count - Done), FPosition + Done);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0) {
            const int Err = errno;
            throw EWriteError("Cannot write file \"" + FFileName + "\": " + Reason(Err), Err);
        }
        if (N == 0)
            break;
        Done += N;
    }
    FPosition += Done;
    return Done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    const int64_t Base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : Size();
    if (Base + Offset < 0)
        throw EStreamError("Stream seek before its start");
    FPosition = Base + Offset;
    return FPosition;
}

void TFileStream::SetSize(int64_t NewSize)
{
    // A negative size is taken as 0. Bytes added by extending read as zeros.
    if (::ftruncate(FHandle, std::max<int64_t>(NewSize, 0)) != 0) {
        const int Err = errno;
        throw EWriteError("Cannot set the size of \"" + FFileName + "\": " + Reason(Err), Err);
    }
    FPosition = std::min(FPosition, Size());
}

int64_t TFileStream::Size()
{
    struct stat St {};
    if (::fstat(FHandle, &St) != 0) {
        const int Err = errno;
        throw EReadError("Cannot read the size of \"" + FFileName + "\": " + Reason(Err), Err);
    }
    return St.st_size;
}

int64_t TFileStream::NextDataOffset(int64_t From)
{
    // From below 0 is asked as 0, but the result is never below From.
    const off_t Data = ::lseek(FHandle, static_cast<off_t>(std::max<int64_t>(From, 0)), SEEK_DATA);
    if (Data >= 0)
        return std::max<int64_t>(Data, From);
    // Any other error, such as a file system without SEEK_DATA, leaves the answer at From.
    if (errno == ENXIO) {   // no data at or after From
        struct stat St {};
        if (::fstat(FHandle, &St) == 0)
            return std::max<int64_t>(St.st_size, From);
    }
    return From;
}

void TFileStream::Flush()
{
    if (::fsync(FHandle) != 0) {
        const int Err = errno;
        throw EWriteError("Cannot write file \"" + FFileName + "\": " + Reason(Err), Err);
    }
}

// -------------------------------------------------------- TAtomicFileStream

TAtomicFileStream::TAtomicFileStream(const std::string& FileName) : FFileName(FileName)
{
    // Leftovers are removed before this writer's own file exists, so it is never among them.
    RemoveLeftoverFiles(ExtractFilePath(FileName), ExtractFileName(FileName) + ".", ".tmp");
    FFile = TFileStream::CreateBeside(FileName, ".tmp");
    // Deleted unless Commit clears this flag.
    FFile->FDeleteOnClose = true;
    FTempName = FFile->FileName();
    struct stat Old {};
    // An existing regular target's permission bits carry over; otherwise the new file keeps 0666
    // less the umask.
    if (::stat(FileName.c_str(), &Old) == 0 && S_ISREG(Old.st_mode))
        ::fchmod(FFile->FHandle, Old.st_mode & 07777);
}

TAtomicFileStream::~TAtomicFileStream() = default;   // the temporary file goes unless committed

// FFile is empty after any Commit, successful or not; then reads, writes and seeks return 0, and
// SetSize does nothing.
int64_t TAtomicFileStream::Read(void* Buffer, int64_t Count) { return FFile ? FFile->Read(Buffer, Count) : 0; }
int64_t TAtomicFileStream::Write(const void* Buffer, int64_t Count) { return FFile ? FFile->Write(Buffer, Count) : 0; }
int64_t TAtomicFileStream::Seek(int64_t Offset, TSeekOrigin Origin) { return FFile ? FFile->Seek(Offset, Origin) : 0; }
void TAtomicFileStream::SetSize(int64_t NewSize)
{
    if (FFile)
        FFile->SetSize(NewSize);
}
int64_t TAtomicFileStream::Size() { return FFile ? FFile->Size() : 0; }

void TAtomicFileStream::Commit()
{
    // A second Commit, or one after a failed Commit, raises.
    if (FCommitted || !FFile)
        throw EWriteError("Cannot write file \"" + FFileName + "\": it is closed");
    // Fail drops the temporary file before raising, so a failed Commit leaves FileName untouched.
    const auto Fail = [&](const char* What, int Err) {
        FFile.reset();   // closes and deletes the temporary file
        throw EWriteError("Cannot write file \"" + FFileName + "\": " + What + " (" + Reason(Err) + ")", Err);
    };
    if (::fsync(FFile->FHandle) != 0)
        Fail("flush failed", errno);
    // Renamed while still open, and so locked: never taken for a leftover.
    if (::rename(FTempName.c_str(), FFileName.c_str()) != 0)
        Fail("rename failed", errno);
    // After the rename the temporary name no longer refers to this file, so it must not be
    // unlinked on close.
    FFile->FDeleteOnClose = false;
    FFile.reset();   // what it held is on the disk already (fsync)
    FCommitted = true;
    // Make the rename itself durable.
    std::string Dir = ExtractFilePath(FFileName);
    if (Dir.empty())
        Dir = ".";
    // The file is already in place, so a folder that cannot be opened or synced is not reported.
    const int DirFd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DirFd >= 0) {
        ::fsync(DirFd);
        ::close(DirFd);
    }
}
