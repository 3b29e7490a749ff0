// Lock files of serial devices. The serial library keeps one for each
// device it opens, LCK..NAME (NAME the device's path past "/dev/", each '/'
// as '_'), in the system's lock folder, with the id of the process that
// holds the device on its first line. It removes the file when it closes
// the device, and takes the file of a process that has ended as no lock at
// all, as long as it may remove it. A program that ended without cleaning
// up, run by another user, leaves a file in the shared, sticky lock folder
// that no one else may remove: the library then reports the device as held
// by another program, though nothing has it open.
#pragma once

#include <optional>
#include <string>

// A lock file left by a program that has ended.
struct TStaleLock {
    std::string File;    // its path
    std::string Owner;   // the user it belongs to: the name, else the number
    long Pid = 0;        // the process it names, which is gone
};

// The lock folder: the one the serial library uses, or the one set below.
std::string SerialLockFolder();
// Lock files are looked for in Folder from now on; "" for the system's
// again. For tests.
void SetSerialLockFolder(const std::string& Folder);
// The path of Device's lock file ("/dev/ttyUSB0" or "ttyUSB0").
std::string SerialLockFile(const std::string& Device);

// Device's lock file, when it names a process of this machine that has
// ended and this user may not remove it; nothing otherwise (no file, a
// living holder, a file this user may remove, which the serial library
// removes itself, or one that cannot be read).
std::optional<TStaleLock> UnremovableStaleLock(const std::string& Device);
