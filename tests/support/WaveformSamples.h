// A waveform sample as the analyzer sends it, with the breathing values a
// test gives; every other value is absent (NoValue), as when the analyzer
// sends none. A test sets further fields on the result.
//
//   F.Measurements().NewWaveformSample(WaveformSample(Counter, 40, 250, 12, Marker));
#pragma once

#include "analyzer/Types.h"

#include <cstdint>

inline TWaveformSample WaveformSample(int32_t Counter, float Flow, float Volume = NoValue,
                                      float AirwayPressure = NoValue, bool Marker = false)
{
    TWaveformSample S;
    S.SampleCounter = Counter;
    S.Flow = Flow;
    S.Volume = Volume;
    S.AirwayPressure = AirwayPressure;
    S.Flags[0] = Marker ? 1 : 0;
    return S;
}
