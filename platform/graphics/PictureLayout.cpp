#include "platform/graphics/PictureLayout.h"

#include <cstring>
#include <limits>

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
    TWalk(const uint8_t* Bytes, size_t Size, const char* Format) : B(Bytes), N(Size) { L.Format = Format; }

    const uint8_t* B;
    const size_t N;
    TPictureLayout L;
    // Bytes a pixel of the decoded image takes.
    uint64_t PixelBytes = 4;
    int64_t HeaderBlocks = 0;
    uint64_t HeaderBytes = 0;

    void Damaged(const std::string& Detail) { Fail(pvDamaged, "its picture is damaged (" + Detail + ")"); }
    void CutShort(const std::string& Detail) { Fail(pvCutShort, "the picture is cut short: " + Detail); }
    void TooManyHeaders(const std::string& Detail) { Fail(pvHeadersTooLarge, "its headers are too large: " + Detail); }
    bool Failed() const { return L.Verdict != pvWhole; }

    void SetSize(int64_t Width, int64_t Height)
    {
        L.Width = Width;
        L.Height = Height;
    }

    // A header block of Bytes bytes; false once there are more than a
    // reader is given.
    bool Header(uint64_t Bytes)
    {
        HeaderBytes += Bytes;
        if (++HeaderBlocks <= MaxPictureHeaderBlocks)
            return true;
        TooManyHeaders("more than " + std::to_string(MaxPictureHeaderBlocks) + " header blocks");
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

    TPictureLayout Finish(uint64_t LimitBytes)
    {
        const uint64_t Pixels = Times(static_cast<uint64_t>(L.Width), static_cast<uint64_t>(L.Height));
        if (Pixels > 0 && LimitBytes > 0 && Pixels > LimitBytes / PixelBytes) {
            L.Verdict = pvTooLarge;
            L.Why = "the picture is too large to read: " + std::to_string(L.Width) + " x " + std::to_string(L.Height) +
                    " pixels, more than the " + std::to_string(LimitBytes >> 20) + " MB the image reader takes";
        } else if (!Failed() && HeaderBytes > PictureHeaderAllowance + Times(Pixels, 4)) {
            TooManyHeaders(std::to_string(HeaderBytes) + " bytes for " + std::to_string(L.Width) + " x " +
                           std::to_string(L.Height) + " pixels");
        }
        return L;
    }

private:
    void Fail(TPictureVerdict Verdict, std::string Why)
    {
        if (Failed())
            return;
        L.Verdict = Verdict;
        L.Why = std::move(Why);
    }
};

bool IsJpegFrame(uint8_t Code) { return Code >= 0xC0 && Code <= 0xCF && Code != 0xC4 && Code != 0xC8 && Code != 0xCC; }

void WalkJpeg(TWalk& W)
{
    const uint8_t* B = W.B;
    const size_t N = W.N;
    size_t P = 2;
    bool Frame = false, Scan = false;
    int64_t Scans = 0;
    for (;;) {
        // A decoder skips stray bytes before a marker, and any FF fill.
        while (P < N && B[P] != 0xFF)
            ++P;
        while (P < N && B[P] == 0xFF)
            ++P;
        if (P >= N)
            return W.CutShort(Scan ? "the file ends before its end marker" : "the file ends before its image data");
        const size_t Marker = P - 1;
        const uint8_t Code = B[P++];
        if (Code == 0x00 || Code == 0x01 || (Code >= 0xD0 && Code <= 0xD7))
            continue;
        if (Code == 0xD8)
            return W.Damaged("a second start marker" + At(Marker));
        if (Code == 0xD9) {
            if (!Scan)
                W.Damaged("no image data before its end marker");
            return;
        }
        if (N - P < 2)
            return W.CutShort("the file ends inside a header block" + At(Marker));
        const size_t Length = Be16(B + P);
        if (Length < 2)
            return W.Damaged("a header block of " + std::to_string(Length) + " bytes" + At(Marker));
        if (Length > N - P)
            return W.CutShort("a header block" + At(Marker) + " runs past the end of the file");
        if (!W.Header(Length + 2))
            return;
        const uint8_t* Body = B + P + 2;
        const size_t BodyLength = Length - 2;
        P += Length;
        if (IsJpegFrame(Code)) {
            if (Frame)
                return W.Damaged("a second frame header" + At(Marker));
            if (BodyLength < 6 || BodyLength < 6 + 3 * static_cast<size_t>(Body[5]) || Body[5] == 0)
                return W.Damaged("a frame header of " + std::to_string(BodyLength) + " bytes" + At(Marker));
            const uint32_t Height = Be16(Body + 1), Width = Be16(Body + 3);
            if (Width == 0 || Height == 0)
                return W.Damaged("a frame of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels");
            W.SetSize(Width, Height);
            Frame = true;
        } else if (Code == 0xDA) {
            if (!Frame)
                return W.Damaged("image data before its frame header" + At(Marker));
            if (++Scans > MaxJpegScans)
                return W.TooManyHeaders("more than " + std::to_string(MaxJpegScans) + " scans");
            Scan = true;
            // Entropy-coded data up to the next marker, FF 00 and the
            // restart markers being part of it.
            for (;;) {
                const void* Found = P < N ? std::memchr(B + P, 0xFF, N - P) : nullptr;
                if (!Found)
                    return W.CutShort("its image data ends at byte " + std::to_string(N) + " without the end marker");
                P = static_cast<size_t>(static_cast<const uint8_t*>(Found) - B);
                if (N - P < 2)
                    return W.CutShort("its image data ends at byte " + std::to_string(N) + " without the end marker");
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
        // An animated PNG's further frames: pixels the decoder skips.
        const bool Frames = std::memcmp(Type, "fdAT", 4) == 0;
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
        if (!Pixels && !Frames && !W.Header(12 + static_cast<uint64_t>(Length)))
            return;
        P += 12 + static_cast<size_t>(Length);
    }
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
            if (!W.Header(P - Block))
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
            ++P;   // the LZW code size
            if (!W.SkipSubBlocks(P))
                return W.CutShort("its image data ends at byte " + std::to_string(N) + " before its last block");
            return;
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
    // Runs: (count, value) pairs and escapes, up to the picture's end.
    size_t P = static_cast<size_t>(Start);
    for (;;) {
        if (N - P < 2)
            return W.CutShort("its pixel data ends at byte " + std::to_string(N) + " without the picture's end");
        const uint8_t Count = B[P], Value = B[P + 1];
        P += 2;
        if (Count != 0 || Value == 0)
            continue;
        if (Value == 1)
            return;
        size_t Skip = 2;
        if (Value > 2) {
            Skip = Compression == 1 ? Value : (Value + 1u) / 2;
            Skip += Skip & 1;
        }
        if (Skip > N - P)
            return W.CutShort("its pixel data ends at byte " + std::to_string(N) + " inside a run");
        P += Skip;
    }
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
        None.Why = "no picture in its bytes (they are not a PNG, JPEG, GIF or BMP file)";
        return None;
    }
    TWalk W(Bytes, Size, Format);
    W.L.Verdict = pvWhole;
    Walk(W);
    return W.Finish(LimitBytes);
}
