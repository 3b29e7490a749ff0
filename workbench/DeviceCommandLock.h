// The device-command lock: while one of the user's device commands waits
// for the analyzer, every other device-command action is disabled, so no
// two commands wait for one acknowledgement. Nested locks count.
#pragma once

// What holds the device-command actions; the main window implements it.
class TDeviceCommandGate {
public:
    virtual ~TDeviceCommandGate() = default;
    // A command starts or ends: while one runs, the others are disabled.
    virtual void DeviceCommandStarts() = 0;
    virtual void DeviceCommandEnds() = 0;
};

// Holds the lock for one command, however it ends.
class TDeviceCommandLock {
public:
    explicit TDeviceCommandLock(TDeviceCommandGate& Gate) : FGate(Gate) { FGate.DeviceCommandStarts(); }
    ~TDeviceCommandLock() { FGate.DeviceCommandEnds(); }
    TDeviceCommandLock(const TDeviceCommandLock&) = delete;
    TDeviceCommandLock& operator=(const TDeviceCommandLock&) = delete;

private:
    TDeviceCommandGate& FGate;
};
