#include "platform/graphics/JpegBlocks.h"

#include "platform/graphics/JpegArithmetic.h"
#include "platform/graphics/JpegRestart.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
namespace jpegblocks {

uint32_t Be16(const uint8_t* P) { return static_cast<uint32_t>(P[0]) << 8 | P[1]; }

// Blocks a frame may have for its scans to be followed: a picture of some
// billion pixels, beyond any the image reader takes.
constexpr int64_t MaxBlocks = int64_t(1) << 24;

// The coefficients from K to End, as bits of a block's mask.
uint64_t Band(int K, int End)
{
    if (K > End)
        return 0;
    const uint64_t Upper = End >= 63 ? ~uint64_t(0) : (uint64_t(1) << (End + 1)) - 1;
    return Upper & (~uint64_t(0) << K);
}

}  // namespace jpegblocks
}  // namespace

// The entropy-coded data, a bit at a time, the most significant first. It
// ends at a marker (FF and anything but 00) or at the end of the file.
class TJpegBlocks::TBits {
public:
    TBits(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}

    // At least Count bits (at most 24) at hand; false when the data ends
    // first.
    bool Fill(int Count)
    {
        while (FHave < Count) {
            if (FStopped || FAt >= FSize)
                return false;
            const uint8_t Byte = FData[FAt];
            if (Byte == 0xFF) {
                if (FAt + 1 >= FSize || FData[FAt + 1] != 0x00) {
                    FStopped = true;
                    return false;
                }
                FAt += 2;
            } else {
                FAt += 1;
            }
            FBuffer = FBuffer << 8 | Byte;
            FHave += 8;
        }
        return true;
    }

    // The next Count bits, left where they are.
    uint32_t Peek(int Count) const
    {
        return static_cast<uint32_t>(FBuffer >> (FHave - Count)) & ((uint32_t(1) << Count) - 1);
    }

    // Count bits (at most 24) as a number; false when the data ends first.
    bool Get(int Count, uint32_t& Value)
    {
        if (!Fill(Count))
            return false;
        Value = Peek(Count);
        FHave -= Count;
        return true;
    }

    // Drops Count bits at hand.
    void Drop(int Count) { FHave -= Count; }

    bool Skip(int Count)
    {
        uint32_t Value = 0;
        for (; Count > 16; Count -= 16)
            if (!Get(16, Value))
                return false;
        return Get(Count, Value);
    }

    // At the end of the Count-th restart interval: the bits left in the
    // byte go, and its restart marker (D0 to D7 by the interval's number) is
    // passed; any other marker there ends the data, as a decoder then fills
    // the scan's remaining blocks with nothing.
    void Restart(int64_t Count)
    {
        FHave = 0;
        FStopped = !PassJpegRestart(FData, FSize, FAt, Count);
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FAt = 0;
    uint64_t FBuffer = 0;
    int FHave = 0;
    bool FStopped = false;
};

void TJpegBlocks::Tables(const uint8_t* Body, size_t Length)
{
    while (Length > 0) {
        if (Length < 17 || (Body[0] >> 4) > 1 || (Body[0] & 15) > 3) {
            FFollowed = false;
            return;
        }
        const bool Dc = (Body[0] >> 4) == 0;
        THuffman& H = (Dc ? FDc : FAc)[Body[0] & 15];
        H = THuffman();
        int Total = 0;
        for (int L = 0; L < 16; ++L)
            Total += Body[1 + L];
        if (Total > 256 || Length < 17 + static_cast<size_t>(Total)) {
            FFollowed = false;
            return;
        }
        int32_t Code = 0;
        int Index = 0;
        for (int L = 1; L <= 16; ++L) {
            const int Count = Body[L];
            H.MaxCode[L] = -1;
            if (Count > 0) {
                H.Offset[L] = Index - Code;
                Code += Count;
                Index += Count;
                H.MaxCode[L] = Code - 1;
            }
            // No code may be all ones.
            if (Code >= (int32_t(1) << L)) {
                FFollowed = false;
                return;
            }
            Code <<= 1;
        }
        for (int L = 1, Index = 0, First = 0; L <= 8; First = (First + Body[L]) << 1, ++L)
            for (int C = 0; C < Body[L]; ++C, ++Index)
                for (int Suffix = 0; Suffix < 1 << (8 - L); ++Suffix)
                    H.Fast[(First + C) << (8 - L) | Suffix] = static_cast<uint16_t>(L << 8 | Body[17 + Index]);
        for (int I = 0; I < Total; ++I) {
            H.Values[I] = Body[17 + I];
            // A DC value counts the bits that follow it.
            if (Dc && H.Values[I] > 15) {
                FFollowed = false;
                return;
            }
        }
        H.Defined = true;
        Body += 17 + Total;
        Length -= 17 + static_cast<size_t>(Total);
    }
}

void TJpegBlocks::Frame(uint8_t Code, const uint8_t* Body, size_t Length)
{
    using namespace jpegblocks;
    FFollowed = false;
    FComponents.clear();
    if ((Code != 0xC0 && Code != 0xC1 && Code != 0xC2 && Code != 0xC9 && Code != 0xCA) || Length < 6 ||
        Body[5] == 0 || Length < 6 + 3 * static_cast<size_t>(Body[5]))
        return;
    FProgressive = Code == 0xC2 || Code == 0xCA;
    FArithmetic = Code == 0xC9 || Code == 0xCA;
    const int Height = static_cast<int>(Be16(Body + 1)), Width = static_cast<int>(Be16(Body + 3));
    int HMax = 1, VMax = 1;
    for (int I = 0; I < Body[5]; ++I) {
        const uint8_t* C = Body + 6 + 3 * I;
        TComponent Component;
        Component.Id = C[0];
        Component.H = C[1] >> 4;
        Component.V = C[1] & 15;
        if (Component.H < 1 || Component.H > 4 || Component.V < 1 || Component.V > 4)
            return;
        for (const TComponent& Other : FComponents)
            if (Other.Id == Component.Id)
                return;
        HMax = std::max(HMax, Component.H);
        VMax = std::max(VMax, Component.V);
        FComponents.push_back(Component);
    }
    if (Width == 0 || Height == 0)
        return;
    FMcusWide = (Width + 8 * HMax - 1) / (8 * HMax);
    FMcusHigh = (Height + 8 * VMax - 1) / (8 * VMax);
    int64_t Blocks = 0;
    for (TComponent& C : FComponents) {
        const int Wide = (Width * C.H + HMax - 1) / HMax, High = (Height * C.V + VMax - 1) / VMax;
        C.BlocksWide = (Wide + 7) / 8;
        C.BlocksHigh = (High + 7) / 8;
        C.Stride = FMcusWide * C.H;
        Blocks += static_cast<int64_t>(C.Stride) * FMcusHigh * C.V;
        std::fill(std::begin(C.Lowest), std::end(C.Lowest), uint8_t(0xFF));
    }
    if (Blocks > MaxBlocks)
        return;
    if (FProgressive)
        for (TComponent& C : FComponents)
            C.Nonzero.assign(static_cast<size_t>(C.Stride) * static_cast<size_t>(FMcusHigh * C.V), 0);
    FFollowed = true;
}

void TJpegBlocks::Conditioning(const uint8_t* Body, size_t Length)
{
    for (; Length >= 2; Body += 2, Length -= 2) {
        const int Class = Body[0] >> 4, Table = Body[0] & 15, Value = Body[1];
        if (Class > 1 || (Class == 0 && (Value & 15) > (Value >> 4)) || (Class == 1 && (Value < 1 || Value > 63))) {
            FConditioningValid = false;
            return;
        }
        // Tables beyond the four a scan may name are never used.
        if (Table > 3)
            continue;
        if (Class == 0) {
            FDcLower[Table] = static_cast<uint8_t>(Value & 15);
            FDcUpper[Table] = static_cast<uint8_t>(Value >> 4);
        } else {
            FAcSplit[Table] = static_cast<uint8_t>(Value);
        }
    }
    if (Length != 0)
        FConditioningValid = false;
}

void TJpegBlocks::RestartInterval(const uint8_t* Body, size_t Length)
{
    FRestart = Length >= 2 ? static_cast<int>(jpegblocks::Be16(Body)) : 0;
}

void TJpegBlocks::Scan(const uint8_t* Header, size_t Length, const uint8_t* Data, size_t Size)
{
    TScan S;
    if (!FFollowed || !ReadScan(Header, Length, S)) {
        FScansWhole = false;
        return;
    }
    if (FArithmetic ? !FollowArithmeticScan(S, Data, Size) : !FollowScan(S, Data, Size)) {
        FScansWhole = false;
        return;
    }
    for (int I = 0; I < S.Count; ++I)
        for (int K = S.Start; K <= S.End; ++K)
            S.In[I]->Lowest[K] = static_cast<uint8_t>(S.Low);
}

bool TJpegBlocks::Whole() const
{
    if (!FFollowed || FArithmetic || !FScansWhole || FComponents.empty())
        return false;
    for (const TComponent& C : FComponents)
        for (const uint8_t Bit : C.Lowest)
            if (Bit != 0)
                return false;
    return true;
}

bool TJpegBlocks::ScansComplete() const
{
    if (!FFollowed || !FScansWhole || FComponents.empty())
        return false;
    for (const TComponent& C : FComponents)
        if (C.Lowest[0] == 0xFF)
            return false;
    return true;
}

// Reads a scan's header; false when it is not one the frame allows.
bool TJpegBlocks::ReadScan(const uint8_t* Header, size_t Length, TScan& S)
{
    if (Length < 1)
        return false;
    S.Count = Header[0];
    if (S.Count < 1 || S.Count > 4 || Length < 4 + 2 * static_cast<size_t>(S.Count))
        return false;
    for (int I = 0; I < S.Count; ++I) {
        const uint8_t* C = Header + 1 + 2 * I;
        for (TComponent& Component : FComponents)
            if (Component.Id == C[0])
                S.In[I] = &Component;
        if (!S.In[I] || (C[1] >> 4) > 3 || (C[1] & 15) > 3)
            return false;
        for (int J = 0; J < I; ++J)
            if (S.In[J] == S.In[I])
                return false;
        S.DcTable[I] = C[1] >> 4;
        S.AcTable[I] = C[1] & 15;
    }
    const uint8_t* Spectral = Header + 1 + 2 * S.Count;
    if (FProgressive) {
        S.Start = Spectral[0];
        S.End = Spectral[1];
        S.High = Spectral[2] >> 4;
        S.Low = Spectral[2] & 15;
        if (S.Start > S.End || S.End > 63 || (S.Start == 0 && S.End != 0) || (S.Start > 0 && S.Count != 1) ||
            S.High > 13 || S.Low > 13)
            return false;
    }
    return FArithmetic ? FConditioningValid : true;
}

template <class TBlock, class TRestart>
bool TJpegBlocks::EachBlock(const TScan& S, TBlock Block, TRestart Restart)
{
    const int64_t Mcus = S.Count == 1 ? static_cast<int64_t>(S.In[0]->BlocksWide) * S.In[0]->BlocksHigh
                                      : static_cast<int64_t>(FMcusWide) * FMcusHigh;
    for (int64_t M = 0; M < Mcus; ++M) {
        if (FRestart > 0 && M > 0 && M % FRestart == 0 && !Restart(M / FRestart))
            return false;
        if (S.Count == 1) {
            if (!Block(0, static_cast<int>(M % S.In[0]->BlocksWide), static_cast<int>(M / S.In[0]->BlocksWide)))
                return false;
            continue;
        }
        const int McuX = static_cast<int>(M % FMcusWide), McuY = static_cast<int>(M / FMcusWide);
        for (int I = 0; I < S.Count; ++I)
            for (int V = 0; V < S.In[I]->V; ++V)
                for (int H = 0; H < S.In[I]->H; ++H)
                    if (!Block(I, McuX * S.In[I]->H + H, McuY * S.In[I]->V + V))
                        return false;
    }
    return true;
}

// Follows one scan's Huffman codes; false when its data ends before its
// last block.
bool TJpegBlocks::FollowScan(const TScan& S, const uint8_t* Data, size_t Size)
{
    using namespace jpegblocks;
    TBits Bits(Data, Size);
    const int Count = S.Count, Start = S.Start, End = S.End, High = S.High;
    const THuffman* Dc[4] = {};
    const THuffman* Ac[4] = {};
    for (int I = 0; I < Count; ++I) {
        Dc[I] = &FDc[S.DcTable[I]];
        Ac[I] = &FAc[S.AcTable[I]];
    }
    TComponent* const* In = S.In;
    const bool DcScan = Start == 0, NeedsDc = DcScan && High == 0, NeedsAc = !FProgressive || Start > 0;
    for (int I = 0; I < Count; ++I)
        if ((NeedsDc && !Dc[I]->Defined) || (NeedsAc && !Ac[I]->Defined))
            return false;
    // A Huffman code's value; a code no table holds reads as 0 after its
    // 17th bit, as a decoder takes it.
    const auto Decode = [&Bits](const THuffman& H, int& Value) {
        // The codes of up to 8 bits at once, from a table.
        if (Bits.Fill(8)) {
            const uint16_t Fast = H.Fast[Bits.Peek(8)];
            if (Fast != 0) {
                Bits.Drop(Fast >> 8);
                Value = Fast & 0xFF;
                return true;
            }
        }
        int32_t Code = 0;
        uint32_t Bit = 0;
        for (int L = 1; L <= 16; ++L) {
            if (!Bits.Get(1, Bit))
                return false;
            Code = Code << 1 | static_cast<int32_t>(Bit);
            if (Code <= H.MaxCode[L]) {
                Value = H.Values[Code + H.Offset[L]];
                return true;
            }
        }
        Value = 0;
        return Bits.Get(1, Bit);
    };
    uint32_t EobRun = 0;
    // One block of the I-th component of the scan, at (X, Y) in its blocks.
    const auto Block = [&](int I, int X, int Y) {
        uint64_t* Given = FProgressive ? &In[I]->Nonzero[static_cast<size_t>(Y) * In[I]->Stride + X] : nullptr;
        int Value = 0;
        if (!FProgressive) {
            if (!Decode(*Dc[I], Value) || !Bits.Skip(Value))
                return false;
            for (int K = 1; K < 64; ++K) {
                if (!Decode(*Ac[I], Value))
                    return false;
                const int Run = Value >> 4, Size = Value & 15;
                if (Size == 0 && Run != 15)
                    break;
                K += Run;
                if (Size > 0 && !Bits.Skip(Size))
                    return false;
            }
            return true;
        }
        if (DcScan)
            return High == 0 ? Decode(*Dc[I], Value) && Bits.Skip(Value) : Bits.Skip(1);
        int K = Start;
        if (High == 0) {
            if (EobRun > 0) {
                --EobRun;
                return true;
            }
            for (; K <= End; ++K) {
                if (!Decode(*Ac[I], Value))
                    return false;
                const int Run = Value >> 4, Size = Value & 15;
                if (Size > 0) {
                    K += Run;
                    if (!Bits.Skip(Size))
                        return false;
                    *Given |= uint64_t(1) << std::min(K, 63);
                } else if (Run == 15) {
                    K += 15;
                } else {
                    uint32_t More = 0;
                    if (!Bits.Get(Run, More))
                        return false;
                    EobRun = (uint32_t(1) << Run) + More - 1;
                    break;
                }
            }
            return true;
        }
        // A refinement: a bit for each coefficient given before, in the
        // band, up to each new one.
        if (EobRun == 0) {
            for (; K <= End; ++K) {
                if (!Decode(*Ac[I], Value))
                    return false;
                int Run = Value >> 4;
                const int Size = Value & 15;
                if (Size > 0) {
                    if (!Bits.Skip(1))
                        return false;
                } else if (Run != 15) {
                    uint32_t More = 0;
                    if (!Bits.Get(Run, More))
                        return false;
                    EobRun = (uint32_t(1) << Run) + More;
                    break;
                }
                for (; K <= End; ++K) {
                    if (*Given >> K & 1) {
                        if (!Bits.Skip(1))
                            return false;
                    } else if (--Run < 0) {
                        break;
                    }
                }
                if (Size > 0)
                    *Given |= uint64_t(1) << std::min(K, 63);
            }
        }
        if (EobRun > 0) {
            if (!Bits.Skip(std::popcount(*Given & Band(K, End))))
                return false;
            --EobRun;
        }
        return true;
    };

    const auto Restart = [&](int64_t Interval) {
        Bits.Restart(Interval);
        EobRun = 0;
        return true;
    };
    return EachBlock(S, Block, Restart);
}

// Follows one scan's arithmetic-coded decisions; false when its decoder
// reads more deciding zeros than an encoder leaves it in any restart
// interval, when a restart marker is missing, or when its data says a
// coefficient or magnitude no block has.
bool TJpegBlocks::FollowArithmeticScan(const TScan& S, const uint8_t* Data, size_t Size)
{
    TJpegArithmetic Decisions(Data, Size);
    // The bins of each table, and each component's DC context (the bin
    // its last difference leads to), from nothing at the scan's start and
    // at each restart.
    uint8_t DcBins[4][64];
    uint8_t AcBins[4][256];
    int DcContext[4];
    const auto Reset = [&] {
        std::memset(DcBins, 0, sizeof DcBins);
        std::memset(AcBins, 0, sizeof AcBins);
        std::fill(std::begin(DcContext), std::end(DcContext), 0);
    };
    Reset();
    // A DC difference of the I-th component: whether it is 0, its sign,
    // its magnitude's bit count, its bits.
    const auto DcDifference = [&](int I) {
        const int Table = S.DcTable[I];
        uint8_t* Bin = DcBins[Table] + DcContext[I];
        if (Decisions.Decode(Bin[0]) == 0) {
            DcContext[I] = 0;
            return true;
        }
        const int Sign = Decisions.Decode(Bin[1]);
        Bin += 2 + Sign;
        int Magnitude = Decisions.Decode(*Bin);
        if (Magnitude != 0) {
            Bin = DcBins[Table] + 20;
            while (Decisions.Decode(*Bin)) {
                if ((Magnitude <<= 1) == 0x8000)
                    return false;
                ++Bin;
            }
        }
        if (Magnitude < (1 << FDcLower[Table]) >> 1)
            DcContext[I] = 0;
        else if (Magnitude > (1 << FDcUpper[Table]) >> 1)
            DcContext[I] = 12 + 4 * Sign;
        else
            DcContext[I] = 4 + 4 * Sign;
        for (Bin += 14; Magnitude >>= 1;)
            Decisions.Decode(*Bin);
        return true;
    };
    // The AC coefficients of the band up to Last (an end of block ends them
    // early): for each, whether the block ends, how many zeros come first,
    // its sign, its magnitude's bit count and bits. Given, when there is
    // one, learns which are not 0.
    const auto AcCoefficients = [&](int I, int First, int Last, uint64_t* Given) {
        const int Table = S.AcTable[I];
        for (int K = First; K <= Last; ++K) {
            uint8_t* Bin = AcBins[Table] + 3 * (K - 1);
            if (Decisions.Decode(Bin[0]))
                break;
            while (Decisions.Decode(Bin[1]) == 0) {
                Bin += 3;
                if (++K > Last)
                    return false;
            }
            Decisions.DecodeEven();
            Bin += 2;
            int Magnitude = Decisions.Decode(*Bin);
            if (Magnitude != 0 && Decisions.Decode(*Bin)) {
                Magnitude <<= 1;
                Bin = AcBins[Table] + (K <= FAcSplit[Table] ? 189 : 217);
                while (Decisions.Decode(*Bin)) {
                    if ((Magnitude <<= 1) == 0x8000)
                        return false;
                    ++Bin;
                }
            }
            for (Bin += 14; Magnitude >>= 1;)
                Decisions.Decode(*Bin);
            if (Given)
                *Given |= uint64_t(1) << K;
        }
        return true;
    };
    // A refinement of the band: after the last coefficient given before,
    // whether the block ends; a bit for each given before, up to each new
    // one, and the new one's sign.
    const auto Refinement = [&](int I, uint64_t& Given) {
        const int Table = S.AcTable[I];
        int Before = S.End;
        while (Before > 0 && !(Given >> Before & 1))
            --Before;
        for (int K = S.Start; K <= S.End; ++K) {
            uint8_t* Bin = AcBins[Table] + 3 * (K - 1);
            if (K > Before && Decisions.Decode(Bin[0]))
                break;
            for (;;) {
                if (Given >> K & 1) {
                    Decisions.Decode(Bin[2]);
                    break;
                }
                if (Decisions.Decode(Bin[1])) {
                    Decisions.DecodeEven();
                    Given |= uint64_t(1) << K;
                    break;
                }
                Bin += 3;
                if (++K > S.End)
                    return false;
            }
        }
        return true;
    };
    const auto Block = [&](int I, int X, int Y) {
        Decisions.BlockStart();
        if (!FProgressive)
            return DcDifference(I) && AcCoefficients(I, 1, 63, nullptr);
        if (S.Start == 0) {
            if (S.High == 0)
                return DcDifference(I);
            Decisions.DecodeEven();
            return true;
        }
        uint64_t& Given = S.In[I]->Nonzero[static_cast<size_t>(Y) * S.In[I]->Stride + X];
        return S.High == 0 ? AcCoefficients(I, S.Start, S.End, &Given) : Refinement(I, Given);
    };
    const auto EndsWhole = [&] { return Decisions.DecidingZeros() <= ArithmeticZerosAllowed; };
    const auto Restart = [&](int64_t Interval) {
        if (!EndsWhole() || !Decisions.Restart(Interval))
            return false;
        Reset();
        return true;
    };
    return EachBlock(S, Block, Restart) && EndsWhole();
}
