#include "platform/graphics/PictureLayout.h"

#include "platform/graphics/JpegBlocks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {
namespace layout {

uint32_t Be16(const uint8_t* P) { return static_cast<uint32_t>(P[0]) << 8 | P[1]; }
uint32_t Be32(const uint8_t* P) { return Be16(P) << 16 | Be16(P + 2); }
uint32_t Le16(const uint8_t* P) { return static_cast<uint32_t>(P[1]) << 8 | P[0]; }
uint32_t Le32(const uint8_t* P) { return Le16(P + 2) << 16 | Le16(P); }

uint64_t Times(uint64_t A, uint64_t B)
{
    return B != 0 && A > std::numeric_limits<uint64_t>::max() / B ? std::numeric_limits<uint64_t>::max() : A * B;
}

std::string At(size_t Offset) { return " at byte " + std::to_string(Offset); }

// One walk over a file's bytes: what it found so far, and the verdict the
// first fault gives.
class TWalk {
public:
    TWalk(const uint8_t* Bytes, size_t Size, const char* Format, uint64_t LimitBytes)
        : B(Bytes), N(Size), FLimitBytes(LimitBytes)
    {
        L.Format = Format;
        L.Verdict = pvWhole;
    }

    const uint8_t* B;
    const size_t N;
    TPictureLayout L;
    // Bytes a pixel of the decoded image takes.
    uint64_t PixelBytes = 4;
    int64_t HeaderBlocks = 0;
    uint64_t TextBytes = 0;

    void Damaged(const std::string& Detail) { Fail(pvDamaged, "its picture is damaged (" + Detail + ")"); }
    void CutShort(const std::string& Detail) { Fail(pvCutShort, "the picture is cut short: " + Detail); }
    void TooManyHeaders(const std::string& Detail) { Fail(pvHeadersTooLarge, "its headers are too large: " + Detail); }
    void TooMuchWork(const std::string& Detail) { Fail(pvHeadersTooLarge, "it would take too long to read: " + Detail); }
    bool Failed() const { return L.Verdict != pvWhole; }

    void SetSize(int64_t Width, int64_t Height)
    {
        L.Width = Width;
        L.Height = Height;
    }

    // More pixels than the image reader takes.
    bool OverLimit() const
    {
        const uint64_t Pixels = Times(static_cast<uint64_t>(L.Width), static_cast<uint64_t>(L.Height));
        return Pixels > 0 && FLimitBytes > 0 && Pixels > FLimitBytes / PixelBytes;
    }

    // A header block; false once there are more than a reader is given.
    bool Header()
    {
        if (++HeaderBlocks <= MaxPictureHeaderBlocks)
            return true;
        TooManyHeaders("more than " + std::to_string(MaxPictureHeaderBlocks) + " header blocks");
        return false;
    }

    // Bytes of text the decoder reads into the picture; false once there is
    // more than it is given.
    bool Text(uint64_t Bytes)
    {
        TextBytes += Bytes;
        if (TextBytes <= MaxPictureText)
            return true;
        TooManyHeaders("more than " + std::to_string(MaxPictureText >> 20) + " MB of text");
        return false;
    }

    // Skips the sub-blocks of a GIF block from P to past their end; false
    // when the file ends first.
    bool SkipSubBlocks(size_t& P) const
    {
        while (P < N) {
            const size_t Length = B[P++];
            if (Length == 0)
                return true;
            if (Length > N - P)
                return false;
            P += Length;
        }
        return false;
    }

    TPictureLayout Finish()
    {
        if (OverLimit()) {
            L.Verdict = pvTooLarge;
            L.Why = "the picture is too large to read: " + std::to_string(L.Width) + " x " + std::to_string(L.Height) +
                    " pixels, more than the " + std::to_string(FLimitBytes >> 20) + " MB the image reader takes";
        }
        return L;
    }

    // Walks again from the start, as if new.
    void StartAgain()
    {
        L.Verdict = pvWhole;
        L.Why.clear();
        HeaderBlocks = 0;
        TextBytes = 0;
    }

private:
    void Fail(TPictureVerdict Verdict, std::string Why)
    {
        if (Failed())
            return;
        L.Verdict = Verdict;
        L.Why = std::move(Why);
    }

    const uint64_t FLimitBytes;
};

// The size of the zlib stream at Data once inflated, counted up to Limit
// and one past it: a decoder's text, whatever its compression, costs it
// what it inflates to. A stream that breaks off counts what came before.
uint64_t InflatedSize(const uint8_t* Data, size_t Size, uint64_t Limit)
{
    z_stream Z{};
    if (inflateInit(&Z) != Z_OK)
        return Limit + 1;
    uint8_t Out[16384];
    uint64_t Total = 0;
    Z.next_in = const_cast<Bytef*>(Data);
    Z.avail_in = static_cast<uInt>(std::min<size_t>(Size, std::numeric_limits<uInt>::max()));
    for (;;) {
        Z.next_out = Out;
        Z.avail_out = sizeof Out;
        const int Result = inflate(&Z, Z_NO_FLUSH);
        Total += sizeof Out - Z.avail_out;
        if (Result != Z_OK || Total > Limit || (Z.avail_in == 0 && Z.avail_out != 0))
            break;
    }
    inflateEnd(&Z);
    return Total;
}

bool IsJpegFrame(uint8_t Code) { return Code >= 0xC0 && Code <= 0xCF && Code != 0xC4 && Code != 0xC8 && Code != 0xCC; }

// How a walk over a JPEG's markers ended.
enum TJpegEnd {
    jeWalked,       // at its end marker, or at a fault the walk names
    jeInScanData,   // the file ends in a scan's data: without Blocks, not yet told
};

// The markers of a JPEG, and with Blocks its scans' blocks as well.
TJpegEnd WalkJpegMarkers(TWalk& W, TJpegBlocks* Blocks)
{
    const uint8_t* B = W.B;
    const size_t N = W.N;
    size_t P = 2;
    bool Frame = false, Scan = false;
    int64_t Scans = 0;
    int Passes[256] = {};   // scans over each component, by its identifier
    for (;;) {
        // A decoder skips stray bytes before a marker, and any FF fill.
        while (P < N && B[P] != 0xFF)
            ++P;
        while (P < N && B[P] == 0xFF)
            ++P;
        if (P >= N) {
            W.CutShort(Scan ? "the file ends before its end marker" : "the file ends before its image data");
            return jeWalked;
        }
        const size_t Marker = P - 1;
        const uint8_t Code = B[P++];
        if (Code == 0x00 || Code == 0x01 || (Code >= 0xD0 && Code <= 0xD7))
            continue;
        if (Code == 0xD8) {
            W.Damaged("a second start marker" + At(Marker));
            return jeWalked;
        }
        if (Code == 0xD9) {
            if (!Scan)
                W.Damaged("no image data before its end marker");
            else if (Blocks && Blocks->Followed() && !Blocks->ScansComplete())
                W.CutShort("its image data stops before the picture's last block, at the end marker" + At(Marker));
            return jeWalked;
        }
        if (N - P < 2) {
            W.CutShort("the file ends inside a header block" + At(Marker));
            return jeWalked;
        }
        const size_t Length = Be16(B + P);
        if (Length < 2) {
            W.Damaged("a header block of " + std::to_string(Length) + " bytes" + At(Marker));
            return jeWalked;
        }
        if (Length > N - P) {
            W.CutShort("a header block" + At(Marker) + " runs past the end of the file");
            return jeWalked;
        }
        if (!W.Header())
            return jeWalked;
        const uint8_t* Body = B + P + 2;
        const size_t BodyLength = Length - 2;
        P += Length;
        // A comment becomes the picture's text.
        if (Code == 0xFE && !W.Text(BodyLength))
            return jeWalked;
        if (Blocks && Code == 0xC4)
            Blocks->Tables(Body, BodyLength);
        if (Blocks && Code == 0xCC)
            Blocks->Conditioning(Body, BodyLength);
        if (Blocks && Code == 0xDD)
            Blocks->RestartInterval(Body, BodyLength);
        if (IsJpegFrame(Code)) {
            if (Frame) {
                W.Damaged("a second frame header" + At(Marker));
                return jeWalked;
            }
            if (BodyLength < 6 || BodyLength < 6 + 3 * static_cast<size_t>(Body[5]) || Body[5] == 0) {
                W.Damaged("a frame header of " + std::to_string(BodyLength) + " bytes" + At(Marker));
                return jeWalked;
            }
            const uint32_t Height = Be16(Body + 1), Width = Be16(Body + 3);
            if (Width == 0 || Height == 0) {
                W.Damaged("a frame of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels");
                return jeWalked;
            }
            W.SetSize(Width, Height);
            Frame = true;
            if (Blocks)
                Blocks->Frame(Code, Body, BodyLength);
        } else if (Code == 0xDA) {
            if (!Frame) {
                W.Damaged("image data before its frame header" + At(Marker));
                return jeWalked;
            }
            if (++Scans > MaxJpegScans) {
                W.TooManyHeaders("more than " + std::to_string(MaxJpegScans) + " scans");
                return jeWalked;
            }
            // Each scan goes over every block of its components, however
            // few bytes it holds: a large picture is given the passes an
            // encoder makes.
            if (BodyLength >= 1 && BodyLength >= 1 + 2 * static_cast<size_t>(Body[0]) &&
                W.L.Width * W.L.Height > JpegPassesBoundFrom)
                for (int I = 0; I < Body[0]; ++I)
                    if (++Passes[Body[1 + 2 * I]] > MaxJpegComponentPasses) {
                        W.TooMuchWork("its scans go over a colour component more than " +
                                      std::to_string(MaxJpegComponentPasses) + " times (a picture of " +
                                      std::to_string(W.L.Width) + " x " + std::to_string(W.L.Height) +
                                      " pixels is given that many)");
                        return jeWalked;
                    }
            Scan = true;
            if (Blocks)
                Blocks->Scan(Body, BodyLength, B + P, N - P);
            // Entropy-coded data up to the next marker, FF 00 and the
            // restart markers being part of it.
            for (;;) {
                const void* Found = P < N ? std::memchr(B + P, 0xFF, N - P) : nullptr;
                if (Found)
                    P = static_cast<size_t>(static_cast<const uint8_t*>(Found) - B);
                if (!Found || N - P < 2) {
                    if (!Blocks)
                        return jeInScanData;
                    if (!Blocks->Whole())
                        W.CutShort("its image data ends at byte " + std::to_string(N) + " without the end marker");
                    return jeWalked;
                }
                const uint8_t Next = B[P + 1];
                if (Next == 0x00 || (Next >= 0xD0 && Next <= 0xD7))
                    P += 2;
                else if (Next == 0xFF)
                    P += 1;
                else
                    break;
            }
        }
    }
}

void WalkJpeg(TWalk& W)
{
    // The markers first: they bound what following the scans costs.
    WalkJpegMarkers(W, nullptr);
    if (W.Failed() || W.OverLimit())
        return;
    // Each scan must hold every block it covers, whether the end marker
    // follows it or the file ends in it (an encoder may leave the marker
    // out): a scan stopped short and closed again is a picture in part.
    // Only following the blocks tells.
    W.StartAgain();
    TJpegBlocks Blocks;
    WalkJpegMarkers(W, &Blocks);
}

// The text a PNG chunk gives the picture, in bytes: a tEXt its own, a zTXt
// or a compressed iTXt what it inflates to (counted to a little past the
// text a decoder is given).
uint64_t PngText(const uint8_t* Type, const uint8_t* Body, uint32_t Length)
{
    const uint8_t* End = Body + Length;
    const uint8_t* Keyword = static_cast<const uint8_t*>(std::memchr(Body, 0, Length));
    if (std::memcmp(Type, "tEXt", 4) == 0)
        return Length;
    if (!Keyword)
        return 0;
    const uint8_t* After = Keyword + 1;
    const auto Inflated = [&](const uint8_t* From) {
        return From < End ? InflatedSize(From, static_cast<size_t>(End - From), MaxPictureText) : 0;
    };
    // The keyword, the compression method, the compressed text.
    if (std::memcmp(Type, "zTXt", 4) == 0)
        return Inflated(After + 1);
    if (std::memcmp(Type, "iTXt", 4) != 0 || End - After < 2)
        return 0;
    // The keyword, the compression flag and method, the language and the
    // translated keyword (each ended by a 0), the text.
    const bool Compressed = After[0] != 0;
    const uint8_t* Text = After + 2;
    for (int Field = 0; Field < 2 && Text < End; ++Field) {
        const uint8_t* Zero = static_cast<const uint8_t*>(std::memchr(Text, 0, static_cast<size_t>(End - Text)));
        Text = Zero ? Zero + 1 : End;
    }
    return Compressed ? Inflated(Text) : static_cast<uint64_t>(End - std::min(Text, End));
}

void WalkPng(TWalk& W)
{
    const uint8_t* B = W.B;
    const size_t N = W.N;
    size_t P = 8;
    bool Data = false;
    for (;;) {
        if (N - P < 8)
            return W.CutShort(Data ? "the file ends before its end chunk" : "the file ends before its image data");
        const uint32_t Length = Be32(B + P);
        if (Length > 0x7FFFFFFFu)
            return W.Damaged("a chunk of " + std::to_string(Length) + " bytes" + At(P));
        if (static_cast<uint64_t>(Length) + 4 > N - P - 8)
            return W.CutShort("a chunk" + At(P) + " runs past the end of the file");
        const uint8_t* Type = B + P + 4;
        const uint8_t* Body = B + P + 8;
        const bool Pixels = std::memcmp(Type, "IDAT", 4) == 0;
        // An animated PNG's further frames, their pixels and their frame
        // headers, which the decoder skips.
        const bool Frames = std::memcmp(Type, "fdAT", 4) == 0 || std::memcmp(Type, "fcTL", 4) == 0;
        if (P == 8) {
            if (std::memcmp(Type, "IHDR", 4) != 0 || Length < 13)
                return W.Damaged("its first chunk is not an image header");
            const uint32_t Width = Be32(Body), Height = Be32(Body + 4);
            if (Width == 0 || Height == 0 || Width > 0x7FFFFFFFu || Height > 0x7FFFFFFFu)
                return W.Damaged("an image of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels");
            W.SetSize(Width, Height);
            // 16-bit colour channels decode to 8 bytes a pixel, 16-bit grey
            // to 2.
            const uint8_t Depth = Body[8], ColourType = Body[9];
            W.PixelBytes = Depth == 16 && ColourType != 0 ? 8 : 4;
        } else if (std::memcmp(Type, "IHDR", 4) == 0) {
            return W.Damaged("a second image header" + At(P));
        } else if (std::memcmp(Type, "IEND", 4) == 0) {
            if (!Data)
                W.Damaged("no image data before its end chunk");
            return;
        }
        Data = Data || Pixels;
        if (!Pixels && !Frames && (!W.Header() || !W.Text(PngText(Type, Body, Length))))
            return;
        P += 12 + static_cast<size_t>(Length);
    }
}

// The pixels a GIF image's LZW data gives, up to Want: codes of a growing
// width (least significant bit first, across the sub-blocks from P on), the
// clear code (2^Size) starting the table again, the end code (clear + 1)
// ending the data. A code gives its table entry's pixels; each code after
// the first since a clear makes an entry one pixel longer than the code
// before it gave, the code of the entry being made standing for it.
struct TLzwPixels {
    uint64_t Pixels = 0;
    bool UnknownCode = false;   // a code beyond the table: the decoder stops there
};

TLzwPixels CountGifPixels(const uint8_t* B, size_t P, size_t N, int Size, uint64_t Want)
{
    TLzwPixels R;
    const uint32_t Clear = 1u << Size, End = Clear + 1;
    std::vector<uint32_t> Length(4096, 1);
    uint32_t Next = Clear + 2, Bits = 0;
    int Width = Size + 1, Have = 0;
    int64_t Previous = -1;
    while (P < N) {
        const size_t Block = B[P++];
        if (Block == 0 || Block > N - P)
            return R;
        for (const size_t Stop = P + Block; P < Stop; ++P) {
            Bits |= static_cast<uint32_t>(B[P]) << Have;
            Have += 8;
            while (Have >= Width) {
                const uint32_t Code = Bits & ((1u << Width) - 1);
                Bits >>= Width;
                Have -= Width;
                if (Code == Clear) {
                    Next = Clear + 2;
                    Width = Size + 1;
                    Previous = -1;
                    continue;
                }
                if (Code == End)
                    return R;
                uint32_t Pixels = 0;
                if (Code < Clear || (Code > End && Code < Next))
                    Pixels = Length[Code];
                else if (Code == Next && Previous >= 0)
                    Pixels = Length[static_cast<size_t>(Previous)] + 1;
                else {
                    R.UnknownCode = true;
                    return R;
                }
                if (Previous >= 0 && Next < 4096) {
                    Length[Next] = Length[static_cast<size_t>(Previous)] + 1;
                    if (++Next == (1u << Width) && Width < 12)
                        ++Width;
                }
                Previous = Code;
                R.Pixels += Pixels;
                if (R.Pixels >= Want)
                    return R;
            }
        }
    }
    return R;
}

void WalkGif(TWalk& W)
{
    const uint8_t* B = W.B;
    const size_t N = W.N;
    if (N < 13)
        return W.CutShort("the file ends inside its screen header");
    const uint32_t ScreenWidth = Le16(B + 6), ScreenHeight = Le16(B + 8);
    size_t P = 13;
    const auto SkipTable = [&](uint8_t Flags) {
        const size_t Table = (Flags & 0x80) ? 3u << ((Flags & 7) + 1) : 0;
        if (Table > N - P)
            return false;
        P += Table;
        return true;
    };
    if (!SkipTable(B[10]))
        return W.CutShort("the file ends inside its colour table");
    for (;;) {
        if (P >= N)
            return W.CutShort("the file ends before its image");
        const size_t Block = P;
        const uint8_t Code = B[P++];
        if (Code == 0x21) {
            if (P >= N)
                return W.CutShort("the file ends inside an extension" + At(Block));
            ++P;   // the label
            if (!W.SkipSubBlocks(P))
                return W.CutShort("an extension" + At(Block) + " runs past the end of the file");
            if (!W.Header())
                return;
        } else if (Code == 0x2C) {
            if (N - P < 9)
                return W.CutShort("the file ends inside its image header" + At(Block));
            const uint32_t Left = Le16(B + P), Top = Le16(B + P + 2), Width = Le16(B + P + 4),
                           Height = Le16(B + P + 6);
            const uint8_t Flags = B[P + 8];
            P += 9;
            if (Width == 0 || Height == 0)
                return W.Damaged("an image of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels");
            // The picture is the screen's size; a side of the screen of
            // none reaches the image's far edge.
            W.SetSize(ScreenWidth > 0 ? ScreenWidth : Left + Width, ScreenHeight > 0 ? ScreenHeight : Top + Height);
            if (!SkipTable(Flags))
                return W.CutShort("the file ends inside its image's colour table");
            if (P >= N)
                return W.CutShort("the file ends before its image data");
            const int CodeSize = B[P++];
            const size_t Data = P;
            if (!W.SkipSubBlocks(P))
                return W.CutShort("its image data ends at byte " + std::to_string(N) + " before its last block");
            if (CodeSize < 1 || CodeSize > 11)
                return W.Damaged("an LZW code size of " + std::to_string(CodeSize));
            // The sub-blocks may end, closed again, before the pixels do.
            const uint64_t Want = static_cast<uint64_t>(Width) * Height;
            const TLzwPixels Got = CountGifPixels(B, Data, N, CodeSize, Want);
            if (Got.Pixels >= Want)
                return;
            if (Got.UnknownCode)
                return W.Damaged("its image data holds a code it has not made, at pixel " +
                                 std::to_string(Got.Pixels) + " of " + std::to_string(Want));
            return W.CutShort("its image data stops at pixel " + std::to_string(Got.Pixels) + " of " +
                              std::to_string(Want));
        } else if (Code == 0x3B) {
            return W.Damaged("it ends before any image");
        } else {
            return W.Damaged("a block of unknown kind " + std::to_string(Code) + At(Block));
        }
    }
}

void WalkBmp(TWalk& W)
{
    const uint8_t* B = W.B;
    const size_t N = W.N;
    if (N < 18)
        return W.CutShort("the file ends inside its headers");
    const uint32_t Offset = Le32(B + 10), InfoSize = Le32(B + 14);
    if (InfoSize != 12 && (InfoSize < 40 || InfoSize > 124))
        return W.Damaged("an information header of " + std::to_string(InfoSize) + " bytes");
    if (N - 14 < InfoSize)
        return W.CutShort("the file ends inside its headers");
    int64_t Width = 0, Height = 0;
    uint32_t Bits = 0, Compression = 0, Used = 0, Entry = 4;
    if (InfoSize == 12) {
        Width = Le16(B + 18);
        Height = Le16(B + 20);
        Bits = Le16(B + 24);
        Entry = 3;
    } else {
        Width = static_cast<int32_t>(Le32(B + 18));
        Height = static_cast<int32_t>(Le32(B + 22));
        Bits = Le16(B + 28);
        Compression = Le32(B + 30);
        Used = Le32(B + 46);
    }
    // A negative height is a picture stored top row first.
    if (Height < 0)
        Height = -Height;
    if (Width <= 0 || Height == 0)
        return W.Damaged("an image of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels");
    W.SetSize(Width, Height);
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32)
        return W.Damaged(std::to_string(Bits) + " bits a pixel");
    const bool Runs = Compression == 1 || Compression == 2;
    if ((Compression == 1 && Bits != 8) || (Compression == 2 && Bits != 4) ||
        (Compression != 0 && !Runs && Compression != 3 && Compression != 6))
        return W.Damaged("compression " + std::to_string(Compression) + " at " + std::to_string(Bits) +
                         " bits a pixel");
    uint64_t HeaderEnd = 14 + static_cast<uint64_t>(InfoSize);
    if (InfoSize == 40 && Compression == 3)
        HeaderEnd += 12;
    else if (InfoSize == 40 && Compression == 6)
        HeaderEnd += 16;
    if (Bits <= 8 && Used > (1u << Bits))
        return W.Damaged(std::to_string(Used) + " colours at " + std::to_string(Bits) + " bits a pixel");
    const uint64_t Colours = Bits > 8 ? 0 : Used != 0 ? Used : 1u << Bits;
    const uint64_t TableEnd = HeaderEnd + Colours * Entry;
    if (TableEnd > N)
        return W.CutShort("the file ends inside its colour table");
    const uint64_t Start = Offset != 0 ? Offset : TableEnd;
    if (Start > N)
        return W.CutShort("its pixel data would start at byte " + std::to_string(Start) + ", past the end at byte " +
                          std::to_string(N));
    if (!Runs) {
        const uint64_t Row = (static_cast<uint64_t>(Width) * Bits + 31) / 32 * 4;
        const uint64_t Need = Times(Row, static_cast<uint64_t>(Height));
        if (Need > N - Start)
            return W.CutShort("its pixel data ends at byte " + std::to_string(N) + " of the " +
                              std::to_string(Start + Need) + " its header gives");
        return;
    }
    // Runs: (count, value) pairs and escapes, up to the picture's end; X and
    // Y the pixel they reach, from the first stored row. A file that ends
    // after its last row's pixels holds them all, without the end escape.
    size_t P = static_cast<size_t>(Start);
    int64_t X = 0, Y = 0;
    const auto Ended = [&](const char* Where) {
        if (Y < Height - 1 || (Y == Height - 1 && X < Width))
            W.CutShort("its pixel data ends at byte " + std::to_string(N) + Where);
    };
    for (;;) {
        if (N - P < 2)
            return Ended(" without the picture's end");
        const uint8_t Count = B[P], Value = B[P + 1];
        P += 2;
        if (Count != 0) {
            X += Count;
            continue;
        }
        if (Value == 0) {
            X = 0;
            ++Y;
            continue;
        }
        if (Value == 1)
            return;
        size_t Skip = 2;
        if (Value > 2) {
            Skip = Compression == 1 ? Value : (Value + 1u) / 2;
            Skip += Skip & 1;
        }
        if (Skip > N - P)
            return Ended(" inside a run");
        if (Value == 2) {
            X += B[P];
            Y += B[P + 1];
        } else {
            X += Value;
        }
        P += Skip;
    }
}

// Bytes of a picture in a format the image reader is not given: its name.
const char* UnreadFormat(const uint8_t* Bytes, size_t Size)
{
    const auto Starts = [&](const char* Signature, size_t Length, size_t At = 0) {
        return Size >= At + Length && std::memcmp(Bytes + At, Signature, Length) == 0;
    };
    if (Starts("\0\0\1\0", 4))
        return "ICO";
    if (Starts("II*\0", 4) || Starts("MM\0*", 4))
        return "TIFF";
    if (Starts("RIFF", 4) && Starts("WEBP", 4, 8))
        return "WebP";
    // A portable map: P and its kind's digit, then a blank.
    if (Size >= 3 && Bytes[0] == 'P' && Bytes[1] >= '1' && Bytes[1] <= '6' && std::strchr(" \t\r\n", Bytes[2]) &&
        Bytes[2] != 0) {
        static const char* const Kinds[] = {"PBM", "PGM", "PPM"};
        return Kinds[(Bytes[1] - '1') % 3];
    }
    return nullptr;
}

}  // namespace layout
}  // namespace

TPictureLayout CheckPictureLayout(const uint8_t* Bytes, size_t Size, uint64_t LimitBytes)
{
    using namespace layout;
    const auto Starts = [&](const char* Signature, size_t Length) {
        return Size >= Length && std::memcmp(Bytes, Signature, Length) == 0;
    };
    void (*Walk)(TWalk&) = nullptr;
    const char* Format = nullptr;
    if (Starts("\x89PNG\r\n\x1a\n", 8)) {
        Walk = WalkPng;
        Format = "png";
    } else if (Starts("\xff\xd8", 2)) {
        Walk = WalkJpeg;
        Format = "jpeg";
    } else if (Starts("GIF87a", 6) || Starts("GIF89a", 6)) {
        Walk = WalkGif;
        Format = "gif";
    } else if (Starts("BM", 2)) {
        Walk = WalkBmp;
        Format = "bmp";
    }
    if (!Walk) {
        TPictureLayout None;
        if (const char* Other = UnreadFormat(Bytes, Size)) {
            None.Verdict = pvUnreadFormat;
            None.Why = std::string(Other) + " pictures are not read: save it as PNG, JPEG, GIF or BMP";
        } else {
            None.Why = "no picture in its bytes (they are not a PNG, JPEG, GIF or BMP file)";
        }
        return None;
    }
    TWalk W(Bytes, Size, Format, LimitBytes);
    Walk(W);
    return W.Finish();
}
