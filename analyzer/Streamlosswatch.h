// Data of the analyzer's stream lost on the way, seen by the waveform
// sample counter. The analyzer numbers its samples (16 bits, 0 again after
// 65,535) and never sends a stream frame twice, so a counter that jumps
// ahead while it streams tells of samples that never arrived: the line
// dropped them, or a frame came garbled and was refused. A loss is said once for a
// spell of loss: the spell ends when the stream has run on in order for a
// while, or starts anew.
#pragma once

#include <cstdint>

class TStreamLossWatch {
public:
    // Samples in order that end a spell of loss: about a second of the
    // stream at the analyzer's full rate.
    static constexpr int32_t SpellEndSamples = 150;

    // The stream starts anew (another serial mode, a new connection, the
    // input discarded on purpose): its next counter follows no earlier one.
    void Restart();
    // A waveform sample's counter. True when it shows samples lost and this
    // starts a spell of loss, to be said. A counter that goes back, or
    // starts again at 0, is a stream started anew, not a loss; one equal to
    // the last is the same sample again.
    bool Sample(uint16_t Counter);
    // The samples missing before the last counter given to Sample (0 when
    // it followed the one before, or followed none).
    int32_t Missing() const { return FMissing; }
    // The serial mode the analyzer's status reports: another mode than the
    // one reported before restarts the stream.
    void ReportedMode(uint8_t Mode);

private:
    bool StartSpell();

    int32_t FLast = -1;      // the last counter; -1 when none since a restart
    int32_t FLastMode = -1;  // the last mode reported; -1 when none yet
    bool FInSpell = false;
    int32_t FInOrder = 0;    // samples in order since the spell's last loss
    int32_t FMissing = 0;
};
