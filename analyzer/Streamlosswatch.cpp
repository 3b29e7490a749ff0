#include "analyzer/Streamlosswatch.h"

#include <utility>

void TStreamLossWatch::Restart()
{
    FLast = -1;
    FMissing = 0;
    FInSpell = false;
    FInOrder = 0;
}

bool TStreamLossWatch::Sample(uint16_t Counter)
{
    const int32_t Last = std::exchange(FLast, Counter);
    FMissing = 0;
    if (Last < 0)
        return false;
    const uint16_t Step = static_cast<uint16_t>(Counter - Last);
    if (Step == 1) {
        if (FInSpell && ++FInOrder >= SpellEndSamples)
            FInSpell = false;
        return false;
    }
    // The same sample, a step back (by half the counter's range or less) or
    // a new start at 0: no loss.
    if (Step == 0 || Step >= 0x8000 || Counter == 0)
        return false;
    FMissing = Step - 1;
    return StartSpell();
}

void TStreamLossWatch::ReportedMode(uint8_t Mode)
{
    if (FLastMode >= 0 && Mode != FLastMode)
        Restart();
    FLastMode = Mode;
}

bool TStreamLossWatch::StartSpell()
{
    FInOrder = 0;
    return !std::exchange(FInSpell, true);
}
