#include "platform/serial/SerialLocks.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string& TestFolder()
{
    static std::string Folder;
    return Folder;
}

// The folder the serial library chooses: of the folders it knows, in its
// order, the first it may write to, else the last it may read.
std::string SystemLockFolder()
{
    static const char* const Known[] = {"/var/lock",       "/etc/locks", "/var/spool/locks",  "/var/spool/uucp",
                                        "/tmp",            "/var/tmp",   "/var/lock/lockdev", "/run/lock"};
    std::string Readable;
    for (const char* Folder : Known) {
        if (::access(Folder, R_OK) != 0)
            continue;
        Readable = Folder;
        if (::access(Folder, W_OK) == 0)
            break;
    }
    return Readable;
}

// The first line as a process id: decimal digits, spaces around them
// allowed (older programs pad the id to ten places); 0 for anything else.
long PidIn(const std::string& File)
{
    std::ifstream In(File);
    std::string Line;
    if (!std::getline(In, Line))
        return 0;
    const size_t First = Line.find_first_not_of(" \t");
    const size_t Last = Line.find_last_not_of(" \t\r");
    if (First == std::string::npos)
        return 0;
    const std::string Digits = Line.substr(First, Last - First + 1);
    if (Digits.size() > 9 || Digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::strtol(Digits.c_str(), nullptr, 10);
}

// The machine named on the third line, where the file has one (the serial
// library writes the program's name and the machine's below the id).
std::string HostIn(const std::string& File)
{
    std::ifstream In(File);
    std::string Line;
    for (int I = 0; I < 3 && std::getline(In, Line); ++I) {
        if (I == 2)
            return Line;
    }
    return std::string();
}

bool ThisMachine(const std::string& Host)
{
    if (Host.empty())
        return true;
    char Name[256] = {};
    return ::gethostname(Name, sizeof Name - 1) == 0 && Host == Name;
}

bool ProcessEnded(long Pid)
{
    return Pid > 0 && ::kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH;
}

// Whether this user may remove the file File, described by Info, from
// Folder: a folder it may write to and, where the folder is sticky, a file
// or a folder of its own (root may remove any).
bool MayRemove(const std::string& Folder, const struct stat& Info)
{
    struct stat FolderInfo {};
    if (::access(Folder.c_str(), W_OK | X_OK) != 0 || ::stat(Folder.c_str(), &FolderInfo) != 0)
        return false;
    const uid_t User = ::geteuid();
    return !(FolderInfo.st_mode & S_ISVTX) || User == 0 || User == Info.st_uid || User == FolderInfo.st_uid;
}

std::string UserName(uid_t Uid)
{
    std::vector<char> Buffer(16384);
    passwd Entry{};
    passwd* Found = nullptr;
    if (::getpwuid_r(Uid, &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found)
        return Found->pw_name;
    return "the user number " + std::to_string(Uid);
}

}  // namespace

std::string SerialLockFolder()
{
    return TestFolder().empty() ? SystemLockFolder() : TestFolder();
}

void SetSerialLockFolder(const std::string& Folder)
{
    TestFolder() = Folder;
}

std::string SerialLockFile(const std::string& Device)
{
    std::string Name = Device.rfind("/dev/", 0) == 0 ? Device.substr(5) : Device;
    for (char& C : Name)
        if (C == '/')
            C = '_';
    return SerialLockFolder() + "/LCK.." + Name;
}

std::optional<TStaleLock> UnremovableStaleLock(const std::string& Device)
{
    const std::string File = SerialLockFile(Device);
    struct stat Info {};
    if (::stat(File.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode))
        return std::nullopt;
    const long Pid = PidIn(File);
    if (!ProcessEnded(Pid) || !ThisMachine(HostIn(File)) || MayRemove(SerialLockFolder(), Info))
        return std::nullopt;
    return TStaleLock{File, UserName(Info.st_uid), Pid};
}
