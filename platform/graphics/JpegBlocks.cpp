#include "platform/graphics/JpegBlocks.h"

#include <algorithm>
#include <bit>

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
        FStopped = false;
        while (FAt + 1 < FSize && !(FData[FAt] == 0xFF && FData[FAt + 1] != 0x00 && FData[FAt + 1] != 0xFF))
            ++FAt;
        if (FAt + 1 < FSize && FData[FAt + 1] == 0xD0 + (Count - 1) % 8)
            FAt += 2;
        else
            FStopped = true;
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
    if ((Code != 0xC0 && Code != 0xC1 && Code != 0xC2) || Length < 6 || Body[5] == 0 ||
        Length < 6 + 3 * static_cast<size_t>(Body[5]))
        return;
    FProgressive = Code == 0xC2;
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

void TJpegBlocks::RestartInterval(const uint8_t* Body, size_t Length)
{
    FRestart = Length >= 2 ? static_cast<int>(jpegblocks::Be16(Body)) : 0;
}

void TJpegBlocks::Scan(const uint8_t* Header, size_t Length, const uint8_t* Data, size_t Size)
{
    TBits Bits(Data, Size);
    if (!FFollowed || !FollowScan(Header, Length, Bits))
        FScansWhole = false;
}

bool TJpegBlocks::Whole() const
{
    if (!FFollowed || !FScansWhole || FComponents.empty())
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

// Follows one scan's blocks; false when its data ends before its last
// block, or when its header is not one the frame allows.
bool TJpegBlocks::FollowScan(const uint8_t* Header, size_t Length, TBits& Bits)
{
    using namespace jpegblocks;
    if (Length < 1)
        return false;
    const int Count = Header[0];
    if (Count < 1 || Count > 4 || Length < 4 + 2 * static_cast<size_t>(Count))
        return false;
    TComponent* In[4] = {};
    const THuffman* Dc[4] = {};
    const THuffman* Ac[4] = {};
    for (int I = 0; I < Count; ++I) {
        const uint8_t* S = Header + 1 + 2 * I;
        for (TComponent& C : FComponents)
            if (C.Id == S[0])
                In[I] = &C;
        if (!In[I] || (S[1] >> 4) > 3 || (S[1] & 15) > 3)
            return false;
        for (int J = 0; J < I; ++J)
            if (In[J] == In[I])
                return false;
        Dc[I] = &FDc[S[1] >> 4];
        Ac[I] = &FAc[S[1] & 15];
    }
    const uint8_t* Spectral = Header + 1 + 2 * Count;
    int Start = 0, End = 63, High = 0, Low = 0;
    if (FProgressive) {
        Start = Spectral[0];
        End = Spectral[1];
        High = Spectral[2] >> 4;
        Low = Spectral[2] & 15;
        if (Start > End || End > 63 || (Start == 0 && End != 0) || (Start > 0 && Count != 1) || High > 13 ||
            Low > 13)
            return false;
    }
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

    const int64_t Mcus = Count == 1 ? static_cast<int64_t>(In[0]->BlocksWide) * In[0]->BlocksHigh
                                    : static_cast<int64_t>(FMcusWide) * FMcusHigh;
    for (int64_t M = 0; M < Mcus; ++M) {
        if (FRestart > 0 && M > 0 && M % FRestart == 0) {
            Bits.Restart(M / FRestart);
            EobRun = 0;
        }
        if (Count == 1) {
            if (!Block(0, static_cast<int>(M % In[0]->BlocksWide), static_cast<int>(M / In[0]->BlocksWide)))
                return false;
            continue;
        }
        const int McuX = static_cast<int>(M % FMcusWide), McuY = static_cast<int>(M / FMcusWide);
        for (int I = 0; I < Count; ++I)
            for (int V = 0; V < In[I]->V; ++V)
                for (int H = 0; H < In[I]->H; ++H)
                    if (!Block(I, McuX * In[I]->H + H, McuY * In[I]->V + V))
                        return false;
    }
    for (int I = 0; I < Count; ++I)
        for (int K = Start; K <= End; ++K)
            In[I]->Lowest[K] = static_cast<uint8_t>(Low);
    return true;
}
