// A data file played: each record reaches what the live stream would
// feed with it.
#pragma once

#include "analyzer/Parameterstruct.h"
#include "analyzer/Types.h"
#include "workbench/DataFileRecord.h"
#include "workbench/PlayedLines.h"

#include <cstdint>

// What a played record reaches besides the file's lines: the live-data
// callbacks and the status decoders, as the live stream would.
class TPlaybackLink {
public:
    virtual ~TPlaybackLink() = default;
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
// their Lines; 'W' and 'p' decode to the live callbacks; 'P' first switches
// to old-firmware scaling, 's' to the handheld; 'S' and 's' reach the
// status decoders. '!', 0xF2 and any other type do nothing.
void PlayDataRecord(const TDataFileRecord& Record, TPlayedLines& Lines, TPlaybackLink& Link);
