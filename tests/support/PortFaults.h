// Serial ports that cannot be opened, as a user meets them: a device that
// another program holds open, and a USB serial port with no device behind
// its number.
#pragma once

#include "platform/serial/ApdComPort.h"
#include "platform/serial/SerialPorts.h"
#include "tests/support/PtyPeer.h"

#include <filesystem>
#include <string>

// A pseudo-terminal held open by a port of its own while it lives.
class BusyPort {
public:
    BusyPort()
    {
        FHolder.SetComNumber(DeviceToPortNumber(FPeer.DevicePath()));
        if (FPeer.Ok())
            FHolder.SetOpen(true);
    }
    bool Ok() const { return FHolder.Open(); }
    const std::string& Device() const { return FPeer.DevicePath(); }
    int Number() const { return FHolder.ComNumber(); }

private:
    TPtyPeer FPeer;
    TApdComPort FHolder{nullptr};
};

// The number of a /dev/ttyUSB device that is not there.
inline int MissingUsbPortNumber()
{
    int Missing = 199;
    while (Missing > 100 && std::filesystem::exists(PortNumberToDevice(Missing)))
        --Missing;
    return Missing;
}
