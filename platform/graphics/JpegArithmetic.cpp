#include "platform/graphics/JpegArithmetic.h"

#include "platform/graphics/JpegRestart.h"

#include <algorithm>

namespace {
namespace jpegarithmetic {

// A probability estimate: Qe, the estimate after a less and after a more
// probable symbol that renormalises, and whether a less probable one swaps
// the symbols' roles.
struct TEstimate {
    int32_t Qe;
    uint8_t NextLps;
    uint8_t NextMps;
    bool Switch;
};

// The format's estimates, by index; the last one, of even odds, never
// moves (the bin of signs and refinement bits).
constexpr TEstimate Estimates[] = {
    {0x5a1d, 1, 1, true},     {0x2586, 14, 2, false},   {0x1114, 16, 3, false},   {0x080b, 18, 4, false},
    {0x03d8, 20, 5, false},   {0x01da, 23, 6, false},   {0x00e5, 25, 7, false},   {0x006f, 28, 8, false},
    {0x0036, 30, 9, false},   {0x001a, 33, 10, false},  {0x000d, 35, 11, false},  {0x0006, 9, 12, false},
    {0x0003, 10, 13, false},  {0x0001, 12, 13, false},  {0x5a7f, 15, 15, true},   {0x3f25, 36, 16, false},
    {0x2cf2, 38, 17, false},  {0x207c, 39, 18, false},  {0x17b9, 40, 19, false},  {0x1182, 42, 20, false},
    {0x0cef, 43, 21, false},  {0x09a1, 45, 22, false},  {0x072f, 46, 23, false},  {0x055c, 48, 24, false},
    {0x0406, 49, 25, false},  {0x0303, 51, 26, false},  {0x0240, 52, 27, false},  {0x01b1, 54, 28, false},
    {0x0144, 56, 29, false},  {0x00f5, 57, 30, false},  {0x00b7, 59, 31, false},  {0x008a, 60, 32, false},
    {0x0068, 62, 33, false},  {0x004e, 63, 34, false},  {0x003b, 32, 35, false},  {0x002c, 33, 9, false},
    {0x5ae1, 37, 37, true},   {0x484c, 64, 38, false},  {0x3a0d, 65, 39, false},  {0x2ef1, 67, 40, false},
    {0x261f, 68, 41, false},  {0x1f33, 69, 42, false},  {0x19a8, 70, 43, false},  {0x1518, 72, 44, false},
    {0x1177, 73, 45, false},  {0x0e74, 74, 46, false},  {0x0bfb, 75, 47, false},  {0x09f8, 77, 48, false},
    {0x0861, 78, 49, false},  {0x0706, 79, 50, false},  {0x05cd, 48, 51, false},  {0x04de, 50, 52, false},
    {0x040f, 50, 53, false},  {0x0363, 51, 54, false},  {0x02d4, 52, 55, false},  {0x025c, 53, 56, false},
    {0x01f8, 54, 57, false},  {0x01a4, 55, 58, false},  {0x0160, 56, 59, false},  {0x0125, 57, 60, false},
    {0x00f6, 58, 61, false},  {0x00cb, 59, 62, false},  {0x00ab, 61, 63, false},  {0x008f, 61, 32, false},
    {0x5b12, 65, 65, true},   {0x4d04, 80, 66, false},  {0x412c, 81, 67, false},  {0x37d8, 82, 68, false},
    {0x2fe8, 83, 69, false},  {0x293c, 84, 70, false},  {0x2379, 86, 71, false},  {0x1edf, 87, 72, false},
    {0x1aa9, 87, 73, false},  {0x174e, 72, 74, false},  {0x1424, 72, 75, false},  {0x119c, 74, 76, false},
    {0x0f6b, 74, 77, false},  {0x0d51, 75, 78, false},  {0x0bb6, 77, 79, false},  {0x0a40, 77, 48, false},
    {0x5832, 80, 81, true},   {0x4d1c, 88, 82, false},  {0x438e, 89, 83, false},  {0x3bdd, 90, 84, false},
    {0x34ee, 91, 85, false},  {0x2eae, 92, 86, false},  {0x299a, 93, 87, false},  {0x2516, 86, 71, false},
    {0x5570, 88, 89, true},   {0x4ca9, 95, 90, false},  {0x44d9, 96, 91, false},  {0x3e22, 97, 92, false},
    {0x3824, 99, 93, false},  {0x32b4, 99, 94, false},  {0x2e17, 93, 86, false},  {0x56a8, 95, 96, true},
    {0x4f46, 101, 97, false}, {0x47e5, 102, 98, false}, {0x41cf, 103, 99, false}, {0x3c3d, 104, 100, false},
    {0x375e, 99, 93, false},  {0x5231, 105, 102, false}, {0x4c0f, 106, 103, false}, {0x4639, 107, 104, false},
    {0x415e, 103, 99, false}, {0x5627, 105, 106, true}, {0x50e7, 108, 107, false}, {0x4b85, 109, 103, false},
    {0x5597, 110, 109, false}, {0x504f, 111, 107, false}, {0x5a10, 110, 111, true}, {0x5522, 112, 109, false},
    {0x59eb, 112, 111, true}, {0x5a1d, 113, 113, false},
};
constexpr uint8_t EvenOdds = 113;
static_assert(sizeof Estimates / sizeof Estimates[0] == EvenOdds + 1);

}  // namespace jpegarithmetic
}  // namespace

uint8_t TJpegArithmetic::NextByte()
{
    if (!FStopped && FAt < FSize) {
        if (FData[FAt] != 0xFF)
            return FData[FAt++];
        // FF 00 stands for FF (after any fill bytes FF); FF and anything
        // else is a marker, where the data ends.
        size_t Next = FAt + 1;
        while (Next < FSize && FData[Next] == 0xFF)
            ++Next;
        if (Next < FSize && FData[Next] == 0x00) {
            FAt = Next + 1;
            return 0xFF;
        }
        FAt = Next - 1;
    }
    FStopped = true;
    if (FC != 0)
        ++FDecidingZeros;
    return 0;
}

int TJpegArithmetic::Decode(uint8_t& State)
{
    using namespace jpegarithmetic;
    // The interval doubled until it is at least half its range again, a
    // byte into the register for every 8 doublings (two at a start).
    while (FA < 0x8000) {
        if (--FCount < 0) {
            FC = FC << 8 | NextByte();
            FCount += 8;
            if (FCount < 0 && ++FCount == 0)
                FA = 0x8000;
        }
        FA <<= 1;
    }
    const TEstimate& E = Estimates[State & 0x7F];
    const uint8_t More = State & 0x80;
    int Symbol = More >> 7;
    const auto Lps = [&] {
        State = static_cast<uint8_t>((E.Switch ? More ^ 0x80 : More) | E.NextLps);
        Symbol ^= 1;
    };
    const auto Mps = [&] { State = static_cast<uint8_t>(More | E.NextMps); };
    // The less probable symbol takes the upper Qe of the interval, the more
    // probable one the rest, unless the rest is the smaller: then they swap.
    FA -= E.Qe;
    const int64_t Split = static_cast<int64_t>(FA) << FCount;
    if (FC >= Split) {
        FC -= Split;
        if (FA < E.Qe)
            Mps();
        else
            Lps();
        FA = E.Qe;
    } else if (FA < 0x8000) {
        if (FA < E.Qe)
            Lps();
        else
            Mps();
    }
    return Symbol;
}

void TJpegArithmetic::BlockStart()
{
    if (!FStopped)
        return;
    const size_t Known = std::min(FBlocksOnZeros, RecentBlocks);
    for (size_t I = 0; I < Known; ++I) {
        const TBlockState& Then = FRecent[I];
        if (Then.C == FC && Then.A == FA && Then.Count == FCount) {
            FDecidingZeros = Then.DecidingZeros;
            break;
        }
    }
    FRecent[FBlocksOnZeros++ % RecentBlocks] = TBlockState{FC, FA, FCount, FDecidingZeros};
}

int TJpegArithmetic::DecodeEven()
{
    uint8_t State = jpegarithmetic::EvenOdds;
    return Decode(State);
}

bool TJpegArithmetic::Restart(int64_t Count)
{
    FC = 0;
    FA = 0;
    FCount = -16;
    FDecidingZeros = 0;
    FBlocksOnZeros = 0;
    FStopped = !PassJpegRestart(FData, FSize, FAt, Count);
    return !FStopped;
}
