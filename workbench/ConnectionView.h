// What the connection (workbench/Connection.h) asks of the window that runs
// it; the main window implements it.
#pragma once

#include "analyzer/Types.h"

#include <string>

class TConnectionView {
public:
    virtual ~TConnectionView() = default;
    // The analyzer's version and serial number, read as a handshake or a
    // search ends; an empty version (none came) changes nothing.
    virtual void DeviceVersionRead(const std::string& Version) = 0;
    virtual void SerialNumberRead(const std::string& Serial) = 0;
    // What the connection says changed (a port opened or closed, the
    // analyzer answered, fell silent, went away, lost or got back its
    // firmware): the status bar says StatusText again and the commands that
    // need the analyzer follow it.
    virtual void ConnectionChanged() = 0;
};
