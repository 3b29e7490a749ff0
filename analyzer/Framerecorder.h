// Where the analyzer link hands each waveform, parameter and handheld
// status frame as it came, for a recording: before the frame is decoded
// and before its ACK is sent, so that no acknowledged frame is lost. The
// program's recording (workbench/Recording.h) implements it. Behaviour only:
// the file stays with the implementer.
#pragma once

#include <cstdint>

class TFrameRecorder {
public:
    virtual ~TFrameRecorder() = default;

    // The raw frame (RecordType 'W', 'p' or 0xF2; 'P' for a breath record
    // of old firmware), Length bytes from its start byte on.
    virtual void RecordMessage(int RecordType, uint8_t Length, const uint8_t* Frame) = 0;
    // About Samples waveform samples of the stream never arrived (the
    // sample counter jumped ahead); the frame recorded next is the first
    // after the gap.
    virtual void RecordDataLost(int32_t Samples) = 0;
};
