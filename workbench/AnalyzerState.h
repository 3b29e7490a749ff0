// What the connection (workbench/Connection.h) knows of the analyzer, for the
// parts that ask it: the device commands and the playback. The connection
// implements it and is its one owner: the device kind is kept there alone.
#pragma once

#include "analyzer/Types.h"

#include <string>

class TAnalyzerState {
public:
    virtual ~TAnalyzerState() = default;
    // The analyzer answered the handshake on the open port.
    virtual bool Connected() const = 0;
    // The kind of analyzer the stream comes from: as it identified itself,
    // or as the records of a data file being played say.
    virtual TDeviceKind DeviceKind() const = 0;
    virtual void SetDeviceKind(TDeviceKind Kind) = 0;
    // The analyzer stopped streaming under a firmware load: no longer
    // connected until it is found again.
    virtual void AnalyzerRestarts() = 0;
    // A firmware load stopped after the flash was erased: the analyzer
    // holds no whole firmware until a load succeeds or it identifies
    // itself again.
    virtual void FirmwareLost() = 0;
    virtual bool FirmwareIsLost() const = 0;
    // Tells What and asks whether to search for the analyzer now; true when
    // the search ran. Called with no device command running.
    virtual bool OfferSearch(const std::string& What) = 0;
};
