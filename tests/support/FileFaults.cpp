/*
 * Makes file-system faults real with Linux mounts: each TestMount first puts its thread in a
 * private mount namespace, then keeps the first failure in FUnavailable, after which later mount
 * steps do nothing. ReadOnlyFolder bind-mounts a folder onto itself and remounts it read-only,
 * SmallDisk mounts a size-limited tmpfs that FillUp fills, and TestFifo's watchdog thread runs
 * until the destructor stops and joins it.
 */
#include "tests/support/FileFaults.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Mounts made from here on are this thread's own; empty when they are.
std::string PrivateMountNamespace()
{
    // The thread_local initializer runs once per thread, so a failure is cached as well and every
    // later TestMount on that thread gets the same reason without a retry.
    thread_local std::string Why = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("no mount namespace of the test's own (") + std::strerror(errno) +
                   "; root is needed)";
        // Nothing mounted here reaches the machine's own namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts cannot be made private (") + std::strerror(errno) + ")";
        return std::string();
    }();
    return Why;
}

}  // namespace

TestMount::TestMount(std::string Dir) : FDir(std::move(Dir))
{
    FUnavailable = PrivateMountNamespace();
}

TestMount::~TestMount()
{
    // MNT_DETACH unmounts lazily, so the mount goes even while the test still holds files open
    // under it.
    if (FMounted)
        ::umount2(FDir.c_str(), MNT_DETACH);
}

void TestMount::Mount(const char* Source, const char* Type, unsigned long Flags, const char* Options)
{
    if (!FUnavailable.empty())
        return;
    if (::mount(Source, FDir.c_str(), Type, Flags, Options) != 0) {
        FUnavailable = "cannot mount on " + FDir + " (" + std::strerror(errno) + ")";
        return;
    }
    FMounted = true;
}

void TestMount::Remount(unsigned long Flags)
{
    if (!FUnavailable.empty())
        return;
    if (::mount(nullptr, FDir.c_str(), nullptr, MS_REMOUNT | Flags, nullptr) != 0)
        FUnavailable = "cannot remount " + FDir + " (" + std::strerror(errno) + ")";
}

ReadOnlyFolder::ReadOnlyFolder(const std::string& Dir) : TestMount(Dir)
{
    Mount(FDir.c_str(), nullptr, MS_BIND, nullptr);
    // Linux ignores MS_RDONLY on the first bind, so read-only needs a remount of the bind; when
    // Mount failed, this step is skipped.
    Remount(MS_BIND | MS_RDONLY);
}

SmallDisk::SmallDisk(const std::string& Dir, size_t Bytes) : TestMount(Dir)
{
    const std::string Options = "size=" + std::to_string(Bytes) + ",mode=0755";
    Mount("tmpfs", "tmpfs", MS_NOSUID | MS_NODEV, Options.c_str());
}

void SmallDisk::FillUp()
{
    const int Fd = ::open((FDir + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (Fd < 0)
        return;
    static const char Block[4096] = {};
    for (size_t Size = sizeof Block; Size > 0;) {
        // A short write keeps the size; each failed write halves it, 4096, 2048 and so on down to
        // 1, and a failure at 1 byte sets 0 and ends the loop.
        if (::write(Fd, Block, Size) < 0)
            Size /= 2;   // the last pages: down to the last byte
    }
    ::close(Fd);
}

TestFifo::TestFifo(std::string Name, int Seconds) : FName(std::move(Name))
{
    ::mkfifo(FName.c_str(), 0600);
    FWatchdog = std::thread([this, Seconds] {
        auto Next = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
        while (!FStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() < Next)
                continue;
            // Next moves by whole periods from the start, so with Seconds 5 the checks fall at
            // about 5 s, 10 s and 15 s, however long an open took.
            Next += std::chrono::seconds(Seconds);
            // Opens for writing only when a reader has it open.
            const int Fd = ::open(FName.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (Fd >= 0) {
                FReaderWaited = true;
                ::close(Fd);
            }
        }
    });
}

TestFifo::~TestFifo()
{
    FStop = true;
    FWatchdog.join();
    ::unlink(FName.c_str());
}
