// Files and folders: names, existence, creation, atomic replacement, bounded
// whole-file reads, unique temporary files and file dates.
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Keeps the trailing slash: "a/b.txt" gives "a/", and a name without a slash gives "". Either can
// be put straight in front of a file name.
std::string ExtractFilePath(const std::string& FileName)
{
    const size_t p = FileName.rfind('/');
    return p == std::string::npos ? std::string() : FileName.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& FileName)
{
    const size_t p = FileName.rfind('/');
    return p == std::string::npos ? FileName : FileName.substr(p + 1);
}

// Only a dot in the last part of the path counts: "a.d/file" has no extension, "x.tar.gz" gives
// ".gz" and ".profile" gives the whole name.
std::string ExtractFileExt(const std::string& FileName)
{
    const size_t slash = FileName.rfind('/');
    const size_t dot = FileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return FileName.substr(dot);
}

std::string ChangeFileExt(const std::string& FileName, const std::string& Ext)
{
    const std::string ext = ExtractFileExt(FileName);
    // Ext is used as given, dot included, so "a.txt" with ".bak" becomes "a.bak". A name without
    // an extension simply gets Ext appended.
    return FileName.substr(0, FileName.size() - ext.size()) + Ext;
}

// An empty Path becomes "/", the root folder, so callers in this file replace an empty folder with
// "." first.
std::string IncludeTrailingPathDelimiter(const std::string& Path)
{
    if (!Path.empty() && Path.back() == '/')
        return Path;
    return Path + '/';
}

bool FileExists(const std::string& FileName)
{
    struct stat st {};
    // stat follows symbolic links. Anything that is not a folder counts, devices and pipes
    // included.
    return !FileName.empty() && ::stat(FileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& Directory)
{
    struct stat st {};
    return !Directory.empty() && ::stat(Directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& Directory)
{
    if (Directory.empty())
        return false;
    std::string path = Directory;
    // Trailing slashes are dropped, but a lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (DirectoryExists(path))
        return true;
    const size_t p = path.rfind('/');
    // Parents are made first, by recursion. p > 0 stops at the root, so "/a" never tries to make
    // "".
    if (p != std::string::npos && p > 0 && !ForceDirectories(path.substr(0, p)))
        return false;
    // A failed mkdir still counts as success if the folder exists by now, as when another process
    // made it in between. The 0777 mode is reduced by the umask.
    return ::mkdir(path.c_str(), 0777) == 0 || DirectoryExists(path);
}

bool DeleteFile(const std::string& FileName)
{
    return ::unlink(FileName.c_str()) == 0;
}

bool RenameFile(const std::string& OldName, const std::string& NewName)
{
    // On POSIX, an existing NewName is replaced. RenameFileNoReplace refuses to replace it.
    return std::rename(OldName.c_str(), NewName.c_str()) == 0;
}

bool FileSetDate(const std::string& FileName, TDateTime DateTime)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(DateTime >= 25569.0 && DateTime < 2958466.0))   // 1 Jan 1970 .. 31 Dec 9999
        return false;
    uint16_t year, month, day, hour, min, sec, msec;
    DecodeDate(DateTime, year, month, day);
    DecodeTime(DateTime, hour, min, sec, msec);
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = min;
    tm.tm_sec = sec;
    tm.tm_isdst = -1;   // whatever daylight saving the zone has on that day
    // mktime reads the fields as local time, as FileAge writes them. Milliseconds are dropped.
    const std::time_t secs = std::mktime(&tm);
    if (secs == static_cast<std::time_t>(-1))
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // The access time is left unchanged. Only the modification time is set, on the target of any
    // symbolic link.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = secs;
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, FileName.c_str(), times, 0) == 0;
}

bool FileAge(const std::string& FileName, TDateTime& DateTime)
{
    struct stat st {};
    if (::stat(FileName.c_str(), &st) != 0)
        return false;
    const std::time_t secs = st.st_mtim.tv_sec;
    std::tm tm{};
    if (!localtime_r(&secs, &tm))
        return false;
    TDateTime d = 0, t = 0;
    if (!TryEncodeDate(static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
                       static_cast<uint16_t>(tm.tm_mday), d) ||
        !TryEncodeTime(static_cast<uint16_t>(tm.tm_hour), static_cast<uint16_t>(tm.tm_min),
                       static_cast<uint16_t>(std::min(tm.tm_sec, 59)), 0, t))
        return false;
    DateTime = d + t;
    return true;
}

namespace {

// Why a file that is there is not a regular one.
std::string NotRegularReason(mode_t Mode)
{
    if (S_ISDIR(Mode))
        return "it is a folder";
    if (S_ISFIFO(Mode))
        return "it is a FIFO (named pipe), not a regular file";
    if (S_ISCHR(Mode) || S_ISBLK(Mode))
        return "it is a device, not a regular file";
    if (S_ISSOCK(Mode))
        return "it is a socket, not a regular file";
    return "it is not a regular file";
}

}  // namespace

std::string NotRegularFileReason(const std::string& FileName)
{
    struct stat St {};
    // The result is empty both for a regular file and for a name stat cannot find.
    if (::stat(FileName.c_str(), &St) != 0 || S_ISREG(St.st_mode))
        return std::string();
    return NotRegularReason(St.st_mode);
}

std::string SizeLimitText(size_t Bytes)
{
    // A unit is used only when it divides exactly: 1048576 gives "1 MB", 2048 gives "2 KB" and
    // 1536 gives "1536 bytes".
    if (Bytes >= (1u << 20) && Bytes % (1u << 20) == 0)
        return std::to_string(Bytes >> 20) + " MB";
    if (Bytes >= 1024 && Bytes % 1024 == 0)
        return std::to_string(Bytes >> 10) + " KB";
    return std::to_string(Bytes) + " bytes";
}

// Returns a blocking, read-only descriptor that the caller must close, or -1 with Error and errno
// set.
int OpenRegularFile(const std::string& FileName, std::string& Error)
{
    const auto Refuse = [&](const std::string& Why, int Err) {
        Error = "Cannot open file \"" + FileName + "\": " + Why;
        errno = Err;
        return -1;
    };
    // Looked at before the open: opening some devices already does something.
    struct stat St {};
    if (::stat(FileName.c_str(), &St) != 0)
        return Refuse(std::strerror(errno), errno);
    if (!S_ISREG(St.st_mode))
        return Refuse(NotRegularReason(St.st_mode), S_ISDIR(St.st_mode) ? EISDIR : EINVAL);
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the name since the stat. O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0)
        return Refuse(std::strerror(errno), errno);
    // Another file may have taken the name in between.
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
        const int Err = errno;
        ::close(Fd);
        return Refuse(S_ISREG(St.st_mode) ? std::strerror(Err) : NotRegularReason(St.st_mode),
                      S_ISDIR(St.st_mode) ? EISDIR : EINVAL);
    }
    ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
    Error.clear();
    return Fd;
}

// A file of exactly Limit bytes is accepted. On failure Data is emptied and Error says why.
bool ReadWholeFile(const std::string& FileName, std::string& Data, std::string& Error, size_t Limit)
{
    const int Fd = OpenRegularFile(FileName, Error);
    if (Fd < 0)
        return false;
    const auto Fail = [&](const std::string& Why) {
        ::close(Fd);
        Data.clear();
        Error = "Cannot read file \"" + FileName + "\": " + Why;
        return false;
    };
    const std::string TooLarge = "it is larger than " + SizeLimitText(Limit);
    struct stat St {};
    if (::fstat(Fd, &St) != 0)
        return Fail(std::strerror(errno));
    if (static_cast<uintmax_t>(St.st_size) > Limit)
        return Fail(TooLarge);
    Data.clear();
    Data.reserve(static_cast<size_t>(St.st_size));
    char Buffer[16384];
    for (;;) {
        // Reads until end of file instead of trusting st_size, because the file can change while
        // it is being read.
        const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return Fail(std::strerror(errno));
        if (N == 0)
            break;
        // The file may have grown since it was measured.
        if (static_cast<size_t>(N) > Limit - Data.size())
            return Fail(TooLarge);
        // Data.size() never exceeds Limit here, so the subtraction in the check above cannot wrap.
        Data.append(Buffer, static_cast<size_t>(N));
    }
    ::close(Fd);
    Error.clear();
    return true;
}

bool ReadWholeFile(const std::string& FileName, std::string& Data)
{
    std::string Ignored;
    // Applies no size limit and discards any error text.
    return ReadWholeFile(FileName, Data, Ignored, std::numeric_limits<size_t>::max());
}

namespace {

// A unique file's name: Stem, the mark, the random part, the check, Suffix.
// The check is 36 bits of a hash of Stem, the random part and Suffix: a name
// made by hand, or a random one, passes it once in about 57 billion tries.
constexpr std::string_view UniqueFileMark = "~oz";
constexpr size_t UniqueFileRandomLength = 10;
constexpr size_t UniqueFileCheckLength = 6;
// 3 mark characters, 10 random characters and 6 check characters make 19.
constexpr size_t UniqueFileTailLength = UniqueFileMark.size() + UniqueFileRandomLength + UniqueFileCheckLength;
constexpr char UniqueFileLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// 62, the array's size without its terminating zero.
constexpr size_t UniqueFileLetterCount = sizeof UniqueFileLetters - 1;

// The check of a name, in letters and digits.
std::string UniqueFileCheck(std::string_view Stem, std::string_view Random, std::string_view Suffix)
{
    // Each part is followed by its length, so parts cannot trade characters: stem "ab" with random
    // part "c" hashes differently from stem "a" with "bc".
    uint64_t Hash = 0xcbf29ce484222325ull;   // FNV-1a, over the three parts and their lengths
    const auto Add = [&Hash](std::string_view Part) {
        for (const char C : Part) {
            Hash ^= static_cast<unsigned char>(C);
            Hash *= 0x100000001b3ull;
        }
        Hash ^= Part.size();
        Hash *= 0x100000001b3ull;
    };
    Add("ozezudo temporary file");
    Add(Stem);
    Add(Random);
    Add(Suffix);
    Hash ^= Hash >> 29;   // the high bits into the low ones the digits take
    std::string Check;
    for (size_t i = 0; i < UniqueFileCheckLength; ++i) {
        // Six base-62 digits are taken from the low end of the hash.
        Check += UniqueFileLetters[Hash % UniqueFileLetterCount];
        Hash /= UniqueFileLetterCount;
    }
    return Check;
}

// Stem as CreateUniqueFile uses it: cut (on a character boundary) so the
// name stays within the folder's limit for one name.
std::string UniqueFileStem(const std::string& Directory, const std::string& Stem, const std::string& Suffix)
{
    // Asks the folder itself for its name limit; an empty Directory means the current folder. If
    // the query fails, 255 is used.
    long Limit = ::pathconf(Directory.empty() ? "." : Directory.c_str(), _PC_NAME_MAX);
    if (Limit <= 0)
        Limit = 255;
    // With a limit of 255 and ".tmp", the stem gets 255 - 19 - 4 = 232 bytes. It gets 0 when the
    // tail and suffix alone fill the limit.
    const size_t Room = static_cast<size_t>(Limit) > UniqueFileTailLength + Suffix.size()
                            ? static_cast<size_t>(Limit) - UniqueFileTailLength - Suffix.size()
                            : 0;
    if (Stem.size() <= Room)
        return Stem;
    size_t Cut = Room;
    // Stem[Cut] is the first byte dropped. While it is a UTF-8 continuation byte, the cut moves
    // left to the start of its character.
    while (Cut > 0 && (static_cast<unsigned char>(Stem[Cut]) & 0xC0) == 0x80)
        --Cut;   // not inside a character
    return Stem.substr(0, Cut);
}

// Opens Path for a look, and calls Use with it while it is locked when it is
// a regular file (not a link) of one link, owned by this user, that nobody
// holds locked. Locked, no new writer can be handed it (CreateUniqueFile
// gives up a name it cannot lock or that is gone).
void WithUnheldFile(const std::string& Path, const std::function<void(const struct stat& St)>& Use)
{
    // A symbolic link fails to open, and a FIFO does not block the open. A name that cannot be
    // opened is skipped.
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0)
        return;
    struct stat St {};
    // The lock lasts until the close below, after Use has returned.
    if (::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_nlink == 1 && St.st_uid == ::geteuid() &&
        ::flock(Fd, LOCK_EX | LOCK_NB) == 0)
        Use(St);
    ::close(Fd);
}

// The names in Folder that NameMatches takes.
std::vector<std::string> NamesIn(const std::string& Folder,
                                 const std::function<bool(const std::string&)>& NameMatches)
{
    // "." and ".." are passed to NameMatches too. A folder that cannot be opened gives an empty
    // list.
    std::vector<std::string> Names;
    DIR* Dir = ::opendir(Folder.c_str());
    if (!Dir)
        return Names;
    while (const dirent* E = ::readdir(Dir)) {
        const std::string Name = E->d_name;
        if (NameMatches(Name))
            Names.push_back(Name);
    }
    ::closedir(Dir);
    return Names;
}

}  // namespace

// Directory is joined as given, so it must be empty or end with '/'. Returns a locked read-write
// descriptor and sets Name, or returns -1 with errno set and Name untouched.
int CreateUniqueFile(const std::string& Directory, const std::string& Stem, const std::string& Suffix,
                     unsigned Mode, std::string& Name)
{
    const std::string Kept = UniqueFileStem(Directory, Stem, Suffix);
    // Each thread has its own generator, seeded once, so drawing names needs no lock.
    thread_local std::mt19937_64 Generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> Pick(0, UniqueFileLetterCount - 1);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        std::string Random;
        for (size_t i = 0; i < UniqueFileRandomLength; ++i)
            Random += UniqueFileLetters[Pick(Generator)];
        const std::string Candidate =
            Directory + Kept + std::string(UniqueFileMark) + Random + UniqueFileCheck(Kept, Random, Suffix) + Suffix;
        // O_EXCL fails with EEXIST when the name exists, so an existing file is never opened here.
        // Mode is reduced by the umask.
        const int Fd = ::open(Candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        if (Fd >= 0) {
            // Taken for a leftover between the open and the lock (it is
            // being removed, or is gone), the name is given up for another.
            struct stat St {};
            // The lock lasts as long as the descriptor stays open, so WithUnheldFile never passes
            // this file to a remover.
            if (::flock(Fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(Fd, &St) != 0 || St.st_nlink == 0) {
                ::close(Fd);
                continue;
            }
            Name = Candidate;
            return Fd;
        }
        // Any error other than a taken name ends the search at once, with open's errno.
        if (errno != EEXIST)
            return -1;
    }
    // Reached when all 100 names were taken or given up.
    errno = EEXIST;
    return -1;
}

bool IsUniqueFileName(const std::string& Name, const std::string& Suffix, std::string* StemOut)
{
    // The length is tested first, so the compare never starts past the end of Name.
    if (Name.size() < UniqueFileTailLength + Suffix.size() ||
        Name.compare(Name.size() - Suffix.size(), Suffix.size(), Suffix) != 0)
        return false;
    const std::string_view Whole = Name;
    // The tail is measured from the end, so everything before it is the stem.
    const size_t TailStart = Name.size() - Suffix.size() - UniqueFileTailLength;
    const std::string_view Stem = Whole.substr(0, TailStart);
    const std::string_view Mark = Whole.substr(TailStart, UniqueFileMark.size());
    const std::string_view Random = Whole.substr(TailStart + UniqueFileMark.size(), UniqueFileRandomLength);
    const std::string_view Check =
        Whole.substr(TailStart + UniqueFileMark.size() + UniqueFileRandomLength, UniqueFileCheckLength);
    const auto Letter = [](char C) { return std::isalnum(static_cast<unsigned char>(C)) != 0; };
    // The check is recomputed over the parsed parts, so only a name built the way CreateUniqueFile
    // builds them passes.
    if (Mark != UniqueFileMark || !std::all_of(Random.begin(), Random.end(), Letter) ||
        Check != UniqueFileCheck(Stem, Random, Suffix))
        return false;
    if (StemOut)
        *StemOut = Stem;
    return true;
}

std::vector<std::string> FindUnheldFiles(const std::string& Directory,
                                         const std::function<bool(const std::string& Name)>& NameMatches)
{
    // The results are full paths. Each file was unheld only while it was examined, and its lock is
    // released right after.
    const std::string Folder = IncludeTrailingPathDelimiter(Directory.empty() ? "." : Directory);
    std::vector<std::string> Found;
    for (const std::string& Name : NamesIn(Folder, NameMatches)) {
        const std::string Path = Folder + Name;
        WithUnheldFile(Path, [&](const struct stat&) { Found.push_back(Path); });
    }
    return Found;
}

void RemoveLeftoverFiles(const std::string& Directory, const std::string& Stem, const std::string& Suffix)
{
    const std::string Folder = IncludeTrailingPathDelimiter(Directory.empty() ? "." : Directory);
    // The stem is cut the same way as in CreateUniqueFile, so Ours can require the exact length.
    const std::string Kept = UniqueFileStem(Folder, Stem, Suffix);
    const auto Ours = [&](const std::string& Name) {
        // The cheap length and prefix tests run before the hash. A longer stem that merely starts
        // with Kept fails the length test.
        return Name.size() == Kept.size() + UniqueFileTailLength + Suffix.size() && Name.rfind(Kept, 0) == 0 &&
               IsUniqueFileName(Name, Suffix);
    };
    for (const std::string& Name : NamesIn(Folder, Ours)) {
        const std::string Path = Folder + Name;
        // A file is deleted only while this call holds its lock, so a file a writer keeps locked
        // is left alone.
        WithUnheldFile(Path, [&](const struct stat&) { ::unlink(Path.c_str()); });
    }
}

void RemoveEmptyLeftoverFiles(const std::string& Directory, const std::string& Suffix)
{
    const std::string Folder = IncludeTrailingPathDelimiter(Directory.empty() ? "." : Directory);
    // Any stem is accepted here, but only empty files are deleted.
    for (const std::string& Name : NamesIn(Folder, [&](const std::string& N) { return IsUniqueFileName(N, Suffix); })) {
        const std::string Path = Folder + Name;
        WithUnheldFile(Path, [&](const struct stat& St) {
            if (St.st_size == 0)
                ::unlink(Path.c_str());
        });
    }
}

bool RenameFileNoReplace(const std::string& OldName, const std::string& NewName, std::string& Error)
{
    int Err = 0;
    // RENAME_NOREPLACE makes the rename fail with EEXIST instead of replacing NewName.
    if (::renameat2(AT_FDCWD, OldName.c_str(), AT_FDCWD, NewName.c_str(), RENAME_NOREPLACE) != 0) {
        Err = errno;
        // A file system that cannot rename so: a new link, then the old
        // one goes (a link is never made over an existing name).
        if (Err == EINVAL || Err == ENOSYS) {
            Err = ::link(OldName.c_str(), NewName.c_str()) == 0 ? 0 : errno;
            // If the old name cannot be removed, the new link is taken back so the file does not
            // stay under two names.
            if (Err == 0 && ::unlink(OldName.c_str()) != 0) {
                Err = errno;
                ::unlink(NewName.c_str());
            }
        }
    }
    if (Err != 0) {
        Error = "Cannot rename \"" + OldName + "\" to \"" + NewName + "\": " +
                (Err == EEXIST ? std::string("a file of that name exists") : std::strerror(Err));
        return false;
    }
    Error.clear();
    return true;
}

namespace {

// Loops over partial writes and retries after EINTR. A write that returns 0 counts as a failure,
// so the loop cannot spin.
bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

// Readers see either the old content or the new, never a mix. The data goes to a locked temporary
// file in the same folder, is flushed to disk and is renamed over FileName. BeforeRename can
// cancel the rename. On any failure the temporary file is removed.
bool WriteFileAtomic(const std::string& FileName, const std::string& Data, std::string& Error,
                     const std::function<bool(const std::string& TempName)>& BeforeRename)
{
    std::string temp;
    // errno is saved before unlink and close can change it. Its text is appended only when it is
    // nonzero, which is why errno is cleared before steps that may not set it.
    auto fail = [&](const char* what, int fd) {
        const int err = errno;
        ::unlink(temp.c_str());
        if (fd >= 0)
            ::close(fd);
        Error = what;
        if (err)
            Error += std::string(" (") + std::strerror(err) + ")";
        return false;
    };
    // Temporary files that earlier runs left for this same file, and that no live writer holds
    // locked, are removed first. For "notes.txt" their names start with "notes.txt." and end in
    // ".tmp".
    RemoveLeftoverFiles(ExtractFilePath(FileName), ExtractFileName(FileName) + ".", ".tmp");
    errno = 0;
    // Created beside the target, so the rename stays within one file system.
    const int fd = CreateUniqueFile(ExtractFilePath(FileName), ExtractFileName(FileName) + ".", ".tmp", 0666, temp);
    if (fd < 0)
        return fail("cannot create a temporary file", -1);
    struct stat old {};
    // An existing target passes its permission bits on. Otherwise the file keeps 0666 less the
    // umask.
    if (::stat(FileName.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    if (!writeAll(fd, Data))
        return fail("write failed", fd);
    if (::fsync(fd) != 0)
        return fail("flush failed", fd);
    errno = 0;
    if (BeforeRename && !BeforeRename(temp))
        return fail("interrupted", fd);
    // Renamed while still open, and so locked: never taken for a leftover.
    if (::rename(temp.c_str(), FileName.c_str()) != 0)
        return fail("rename failed", fd);
    ::close(fd);   // what it held is on the disk already (fsync)
    // Make the rename itself durable.
    std::string dir = ExtractFilePath(FileName);
    if (dir.empty())
        dir = ".";
    // The folder is flushed so the new entry survives a crash. If this fails, the call still
    // succeeds.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    Error.clear();
    return true;
}
