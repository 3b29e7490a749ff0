// A data file played: each record reaches what the live stream would
// feed with it.
#pragma once

#include "analyzer/Parameterstruct.h"
#include "analyzer/Types.h"
#include "workbench/DataFileRecord.h"

#include <cstdint>
#include <string>

// What a played record reaches: the event and file-information lines, the
// live-data callbacks and the status decoders, as the live stream would.
class TPlaybackLink {
public:
    virtual ~TPlaybackLink() = default;
    // Event lines 0 to 4, file-information lines 0 to 9; the update calls
    // show them.
    virtual void SetEventLine(int Line, const std::string& Text) = 0;
    virtual void SetFileInfoLine(int Line, const std::string& Text) = 0;
    virtual void UpdateEvents() = 0;
    virtual void UpdateFileInfo() = 0;
    // A time stamp also becomes the file's time stamp while set.
    virtual bool PlaybackStarted() const = 0;
    virtual TDeviceKind PlaybackDeviceKind() const = 0;
    virtual void SetPlaybackDeviceKind(TDeviceKind Kind) = 0;
    virtual void PlayWaveformSample(const TWaveformSample& Sample) = 0;
    virtual void PlayParameters(const TParameterStruct& Params) = 0;
    // The stored frame, from its ':' on (126 bytes).
    virtual void PlayBenchStatus(const uint8_t* Frame) = 0;
    virtual void PlayHandheldStatus(const uint8_t* Frame) = 0;
};

// Dispatches one record by its type byte: 'T', 'J', 'I', 'H', 'C' fill
// their lines; 'W' and 'p' decode to the live callbacks; 'P' first switches
// to old-firmware scaling, 's' to the handheld; 'S' and 's' reach the
// status decoders. '!', 0xF2 and any other type do nothing.
void PlayDataRecord(const TDataFileRecord& Record, TPlaybackLink& Link);
