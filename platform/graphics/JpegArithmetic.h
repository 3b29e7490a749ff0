// The decisions of a JPEG's arithmetic-coded data, one binary decision at a
// time, as a decoder reads them: the format's adaptive binary arithmetic
// decoder, without the coefficients the decisions make.
//
// What is read (the format's own layout): the entropy-coded data, FF 00
// standing for FF, up to a marker (FF and anything but 00) or the end of the
// bytes. The decoder keeps a 16-bit interval A and the code register C; a
// decision's bin holds the index of its probability estimate Qe (7 bits)
// and its more probable symbol (the high bit), which move after each
// decision that renormalises the interval. At a marker, or past the end,
// the decoder reads zeros, as the format has it: an encoder leaves out the
// zero bytes its data ends in.
//
// Those zeros are counted while they still decide something: while C holds
// bits of the data, which the zeros extend. An encoder's last value lies
// within its final interval, so a decoder of whole data reads no more than
// the couple of bytes it reads ahead of its decisions that way; a long run
// of zeros an encoder left out is either decided by nothing (C is 0, each
// decision the lower part of the interval) or repeats: the same blocks
// coded over and over bring the decoder back to the same A and C. Data cut
// short and closed again has the decoder go on from bits that meant
// something else, which neither happens to, save by chance.
#pragma once

#include <cstddef>
#include <cstdint>

class TJpegArithmetic {
public:
    TJpegArithmetic(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}

    // The next decision coded in the bin State, which adapts: 0 or 1. A bin
    // starts as 0 (the first estimate, 0 the more probable symbol).
    int Decode(uint8_t& State);
    // The next decision of even odds (signs, refinement bits), from a bin
    // that never adapts.
    int DecodeEven();

    // At the start of each block: when the decoder is back at A and C as
    // they were at the start of one of the last RecentBlocks blocks, with
    // zeros read since, those zeros repeat what was decided then and are
    // not counted.
    void BlockStart();
    // Bytes the decoder read as zeros at a marker or past the end of the
    // data while C held bits of the data, since the start or the last
    // restart, less those BlockStart found repeating.
    int64_t DecidingZeros() const { return FDecidingZeros; }

    // At the end of the Count-th restart interval: the rest of the
    // interval's data goes, and its restart marker (D0 to D7 by the
    // interval's number) is passed; the decoder starts again after it.
    // False when another marker, or the end, stands there: the decoder then
    // reads zeros alone.
    bool Restart(int64_t Count);

private:
    static constexpr size_t RecentBlocks = 64;
    // The decoder at a block's start, and the zeros counted by then.
    struct TBlockState {
        int64_t C;
        int32_t A;
        int Count;
        int64_t DecidingZeros;
    };

    uint8_t NextByte();

    const uint8_t* FData;
    size_t FSize;
    size_t FAt = 0;
    bool FStopped = false;    // at a marker or the end: zeros from here on
    int64_t FDecidingZeros = 0;
    TBlockState FRecent[RecentBlocks] = {};
    size_t FBlocksOnZeros = 0;   // blocks started since the zeros began
    int64_t FC = 0;           // the code register, FCount bits beyond the interval's
    int32_t FA = 0;
    int FCount = -16;         // below 0: the two bytes a start reads are still to come
};
