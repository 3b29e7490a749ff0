// The echo filter: which of the blocks sent last it still knows, and what
// it makes of the bytes that came in, whole, in part or not ours.
#include "analyzer/Echofilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A frame as the protocol sends it, told from the others by Tag.
Bytes Block(uint8_t Tag) { return {':', 'Z', 7, Tag, 0x55, 0x9A, 0x0D}; }

// Match reads the incoming bytes through a count and an index accessor; Length receives the size
// of a block matched whole.
TEchoFilter::TMatch MatchOf(const TEchoFilter& Filter, const Bytes& In, int& Length)
{
    return Filter.Match(static_cast<int>(In.size()), [&In](int k) { return In[static_cast<size_t>(k)]; }, Length);
}

// A takes a copy, so neither argument is changed.
Bytes Join(Bytes A, const Bytes& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

}  // namespace

// Whole means a kept block begins the input, with any bytes after it; partial means the input so
// far is a prefix of one. Four distinct blocks are kept: a fifth drops the oldest, a resend takes
// no new place, and an empty block or one over MaxBlockSize is never kept.
TEST(EchoFilter, KnowsTheLastDistinctBlocksSentWholeOrInPart)
{
    const Bytes A = Block('A'), B = Block('B'), C = Block('C'), D = Block('D'), E = Block('E');
    const Bytes Longest(TEchoFilter::MaxBlockSize, 'L');
    const Bytes TooLong(TEchoFilter::MaxBlockSize + 1, 'T');
    const struct {
        const char* Name;
        std::vector<Bytes> Sent;
        Bytes In;
        TEchoFilter::TMatch Match;
        int Length;   // of the block matched whole
    } Cases[] = {
        {"nothing sent", {}, A, TEchoFilter::emNone, 0},
        {"the block sent", {A}, A, TEchoFilter::emWhole, 7},
        {"the block sent, then the analyzer's bytes", {A}, Join(A, {0x06, ':'}), TEchoFilter::emWhole, 7},
        {"the block's first bytes so far", {A}, Bytes(A.begin(), A.begin() + 4), TEchoFilter::emPartial, 0},
        {"its first byte so far", {A}, {':'}, TEchoFilter::emPartial, 0},
        {"a block that differs in its last byte", {A}, Join(Bytes(A.begin(), A.end() - 1), {0x0A}),
         TEchoFilter::emNone, 0},
        {"no block sent is this one", {A, B}, C, TEchoFilter::emNone, 0},
        {"an older block among those kept", {A, B, C, D}, A, TEchoFilter::emWhole, 7},
        {"the fifth block sent takes the first one's place", {A, B, C, D, E}, A, TEchoFilter::emNone, 0},
        {"the fifth block sent leaves the second", {A, B, C, D, E}, B, TEchoFilter::emWhole, 7},
        {"resends take no place of their own", {A, B, A, A, C, D}, B, TEchoFilter::emWhole, 7},
        {"the longest block kept", {Longest}, Longest, TEchoFilter::emWhole, TEchoFilter::MaxBlockSize},
        {"a block too long to keep", {TooLong}, TooLong, TEchoFilter::emNone, 0},
        {"an empty block", {Bytes{}}, A, TEchoFilter::emNone, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A fresh filter for each case, so no blocks kept carry over.
        TEchoFilter Filter;
        for (const Bytes& S : Case.Sent)
            Filter.Expect(S.data(), S.size());
        // Length must stay 0 unless a block matched whole.
        int Length = 0;
        EXPECT_EQ(MatchOf(Filter, Case.In, Length), Case.Match);
        EXPECT_EQ(Length, Case.Length);
    }
}
