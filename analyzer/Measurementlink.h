// What the analyzer link measured: each waveform sample and each breath
// record, decoded. The protocol object calls it for every waveform and
// parameter frame; playback and the handheld import call it the same way.
// The program's live data (workbench/LiveData.h) implements it. Behaviour
// only: what the samples build up stays with the implementer.
#pragma once

#include "analyzer/Parameterstruct.h"
#include "analyzer/Types.h"

class TMeasurementLink {
public:
    virtual ~TMeasurementLink() = default;

    // After each waveform frame.
    virtual void NewWaveformSample(TWaveformSample Sample) = 0;
    // After each parameter frame.
    virtual void NewParameters(TParameterStruct Params) = 0;
};
