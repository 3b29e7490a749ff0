// Faults of the file system made for real in a test: a read-only folder, a
// full disk and a FIFO that a reader must not wait on.
//
// Folders and disks are mounts in a mount namespace of the test's own (the
// calling thread's, and that of the threads and processes it starts
// afterwards), gone with the test process. That needs root (or the
// capability to mount); where the machine does not allow it, Unavailable
// says why and the test skips with it.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

class TestMount {
public:
    ~TestMount();   // unmounted
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;
    const std::string& Dir() const { return FDir; }
    // Empty once mounted; otherwise why it could not be.
    const std::string& Unavailable() const { return FUnavailable; }

protected:
    explicit TestMount(std::string Dir);
    // Mounts with mount(2)'s arguments; sets Unavailable on failure.
    void Mount(const char* Source, const char* Type, unsigned long Flags, const char* Options);
    void Remount(unsigned long Flags);
    std::string FDir;
    std::string FUnavailable;
    bool FMounted = false;
};

// Dir as it is, with what it holds, made read-only: even root cannot write
// in it (EROFS).
class ReadOnlyFolder : public TestMount {
public:
    explicit ReadOnlyFolder(const std::string& Dir);
};

// A new, empty file system of Bytes on Dir (its old content hidden);
// FillUp leaves it with no room for a single byte more.
class SmallDisk : public TestMount {
public:
    SmallDisk(const std::string& Dir, size_t Bytes);
    void FillUp();
};

// A FIFO at Name. Nobody writes to it, so a reader that opens or reads it
// the blocking way waits for ever: a watchdog opens it for writing (and
// closes it again) every Seconds, letting such a reader go on, and
// remembers that it had to.
class TestFifo {
public:
    explicit TestFifo(std::string Name, int Seconds = 5);
    ~TestFifo();   // the FIFO is removed
    TestFifo(const TestFifo&) = delete;
    TestFifo& operator=(const TestFifo&) = delete;
    const std::string& Name() const { return FName; }
    // A reader was found waiting on the FIFO.
    bool ReaderWaited() const { return FReaderWaited; }

private:
    std::string FName;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FReaderWaited{false};
    std::thread FWatchdog;
};
