/*
 * Keeps a ring of recently sent distinct blocks. Clear zeroes each slot's length so Match skips
 * it, and Expect overwrites the oldest slot unless an identical block is already kept.
 */
#include "analyzer/Echofilter.h"

#include <cstring>

void TEchoFilter::Clear()
{
    for (TSentBlock& Sent : FSentBlocks)
        Sent.Length = 0;
}

void TEchoFilter::Expect(const uint8_t* Block, size_t Length)
{
    if (Length == 0 || Length > static_cast<size_t>(MaxBlockSize))
        return;
    for (const TSentBlock& Sent : FSentBlocks)
        if (Sent.Length == static_cast<int>(Length) && std::memcmp(Sent.Bytes, Block, Length) == 0)
            return;
    TSentBlock& Slot = FSentBlocks[FNextSentBlock];
    FNextSentBlock = (FNextSentBlock + 1) % History;
    std::memcpy(Slot.Bytes, Block, Length);
    Slot.Length = static_cast<int>(Length);
}
