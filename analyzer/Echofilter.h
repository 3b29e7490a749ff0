// Our own frames and firmware records coming back byte for byte: a device
// that returns what it hears (a loop-back plug, some adapters and modems).
// Such an echo is no word of the analyzer's; the protocol takes it out of
// what came in without answering or dispatching it, so nothing is taken
// for an answer that only our own bytes gave. The last few distinct blocks
// sent are kept (a resend is the same block), the oldest overwritten first:
// an echo that comes late, after the next command went out, is still known
// as ours.
#pragma once

#include <cstddef>
#include <cstdint>

class TEchoFilter {
public:
    // The blocks kept, and the longest block kept (the longest frame sent).
    static constexpr int History = 4;
    static constexpr int MaxBlockSize = 52;

    // Whether what came in starts with a block sent.
    enum TMatch { emNone, emPartial, emWhole };

    // Forgets every block sent.
    void Clear();
    // Keeps Block (a frame or a firmware record about to go out) among the
    // last ones sent; an empty one, or one longer than MaxBlockSize, is not
    // kept.
    void Expect(const uint8_t* Block, size_t Length);
    // Whether the Count bytes that came in (ByteAt(k) the k-th) start with
    // one of the blocks sent last: whole (Length tells its bytes), only in
    // part so far, or not at all.
    template <typename TByteAt>
    TMatch Match(int Count, const TByteAt& ByteAt, int& Length) const;

private:
    struct TSentBlock {
        uint8_t Bytes[MaxBlockSize] = {};
        int Length = 0;
    };
    TSentBlock FSentBlocks[History];
    int FNextSentBlock = 0;
};

template <typename TByteAt>
TEchoFilter::TMatch TEchoFilter::Match(int Count, const TByteAt& ByteAt, int& Length) const
{
    TMatch Found = emNone;
    for (const TSentBlock& Sent : FSentBlocks) {
        const int Have = Count < Sent.Length ? Count : Sent.Length;
        if (Have == 0)
            continue;
        int k = 0;
        while (k < Have && ByteAt(k) == Sent.Bytes[k])
            ++k;
        if (k < Have)
            continue;
        if (Have == Sent.Length) {
            Length = Sent.Length;
            return emWhole;
        }
        Found = emPartial;
    }
    return Found;
}
