// Small picture files of each format a bitmap reads, for tests and for the
// fuzz targets' seeds: PNG and JPEG as the bitmap itself writes them, BMP
// (plain rows or runs) and GIF written here by their layouts. Each shows a
// pattern, so that a decoder that misses pixels shows it.
#pragma once

#include "platform/graphics/Graphics.h"
#include "platform/streaming/Streams.h"
#include "tests/support/Bitmaps.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextFiles.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace picturefiles {

// The pattern: one of four colours by (X + Y) % 4.
inline TColor PatternColour(int X, int Y)
{
    static const TColor Colours[] = {clRed, clLime, clBlue, clWhite};
    return Colours[(X + Y) % 4];
}

inline void PutLe(std::string& Out, uint32_t Value, int Bytes)
{
    for (int I = 0; I < Bytes; ++I)
        Out += static_cast<char>(Value >> (8 * I) & 0xFF);
}

// A GIF image's LZW codes packed least significant bit first, each as wide
// as it is given; Blocks() gives them in sub-blocks of up to 255 bytes, the
// empty block and the file's trailer.
class TGifCodes {
public:
    void Put(uint32_t Code, int Width)
    {
        FBits |= Code << FCount;
        FCount += Width;
        for (; FCount >= 8; FCount -= 8, FBits >>= 8)
            FData += static_cast<char>(FBits & 0xFF);
    }
    std::string Blocks() const
    {
        std::string Data = FData;
        if (FCount > 0)
            Data += static_cast<char>(FBits & 0xFF);
        std::string Out;
        for (size_t P = 0; P < Data.size(); P += 255) {
            const size_t N = std::min<size_t>(255, Data.size() - P);
            Out += static_cast<char>(N);
            Out += Data.substr(P, N);
        }
        return Out + std::string("\0\x3B", 2);
    }

private:
    std::string FData;
    uint32_t FBits = 0;
    int FCount = 0;
};

inline std::unique_ptr<TBitmap> PatternBitmap(int W, int H)
{
    auto B = NewBitmap(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            B->Canvas()->SetPixels(X, Y, PatternColour(X, Y));
    return B;
}

// A BMP's file header and 40-byte information header: W x H pixels of
// Bits bits, in Compression, PixelBytes of them after a colour table of
// Colours 4-byte entries.
inline std::string BmpHeaders(int W, int H, uint32_t Bits, uint32_t Compression, uint32_t PixelBytes,
                              uint32_t Colours)
{
    const uint32_t Offset = 54 + 4 * Colours;
    std::string Out = "BM";
    PutLe(Out, Offset + PixelBytes, 4);
    PutLe(Out, 0, 4);
    PutLe(Out, Offset, 4);
    for (const uint32_t V : {40u, static_cast<uint32_t>(W), static_cast<uint32_t>(H)})
        PutLe(Out, V, 4);
    PutLe(Out, 1, 2);
    PutLe(Out, Bits, 2);
    for (const uint32_t V : {Compression, PixelBytes, 2835u, 2835u, Colours, 0u})
        PutLe(Out, V, 4);
    return Out;
}

}  // namespace picturefiles

inline std::string PngPicture(int W, int H)
{
    TMemoryStream S;
    picturefiles::PatternBitmap(W, H)->SaveToStream(&S);
    return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

inline std::string JpegPicture(int W, int H)
{
    const TTempDir Dir("ozjpeg");
    picturefiles::PatternBitmap(W, H)->SaveToFile(Dir / "picture.jpg");
    return FileText(Dir / "picture.jpg");
}

// 24 bits a pixel, rows bottom first, each padded to 4 bytes.
inline std::string BmpPicture(int W, int H)
{
    const uint32_t Row = (static_cast<uint32_t>(W) * 3 + 3) / 4 * 4;
    std::string Out = picturefiles::BmpHeaders(W, H, 24, 0, Row * H, 0);
    for (int Y = H - 1; Y >= 0; --Y) {
        for (int X = 0; X < W; ++X) {
            const TColor C = picturefiles::PatternColour(X, Y);
            Out += static_cast<char>(GetBValue(C));
            Out += static_cast<char>(GetGValue(C));
            Out += static_cast<char>(GetRValue(C));
        }
        Out.append(Row - static_cast<uint32_t>(W) * 3, '\0');
    }
    return Out;
}

// 8 bits a pixel in runs: each row a run of its pattern's colours, a pixel
// at a time, then a line end; the picture's end after the last.
inline std::string RunsBmpPicture(int W, int H)
{
    std::string Pixels;
    for (int Y = H - 1; Y >= 0; --Y) {
        for (int X = 0; X < W; ++X) {
            Pixels += '\x01';
            Pixels += static_cast<char>((X + Y) % 4);
        }
        Pixels += std::string("\0\0", 2);
    }
    Pixels += std::string("\0\x01", 2);
    std::string Out = picturefiles::BmpHeaders(W, H, 8, 1, static_cast<uint32_t>(Pixels.size()), 4);
    for (int I = 0; I < 4; ++I) {
        const TColor C = picturefiles::PatternColour(I, 0);
        Out += static_cast<char>(GetBValue(C));
        Out += static_cast<char>(GetGValue(C));
        Out += static_cast<char>(GetRValue(C));
        Out += '\0';
    }
    return Out + Pixels;
}

// A global table of the four colours; LZW codes of 3 bits, a clear code
// (4) before every second pixel keeping the code table from growing, the
// end code (5) last, in sub-blocks of up to 255 bytes.
inline std::string GifPicture(int W, int H)
{
    using picturefiles::PutLe;
    std::string Out = "GIF89a";
    PutLe(Out, static_cast<uint32_t>(W), 2);
    PutLe(Out, static_cast<uint32_t>(H), 2);
    Out += std::string("\x81\0\0", 3);   // a global table of 2^(1 + 1) colours
    for (int I = 0; I < 4; ++I) {
        const TColor C = picturefiles::PatternColour(I, 0);
        Out += static_cast<char>(GetRValue(C));
        Out += static_cast<char>(GetGValue(C));
        Out += static_cast<char>(GetBValue(C));
    }
    Out += '\x2C';
    PutLe(Out, 0, 4);
    PutLe(Out, static_cast<uint32_t>(W), 2);
    PutLe(Out, static_cast<uint32_t>(H), 2);
    Out += std::string("\0\x02", 2);   // no local table; LZW code size 2
    picturefiles::TGifCodes Codes;
    for (int I = 0; I < W * H; ++I) {
        if (I % 2 == 0)
            Codes.Put(4, 3);
        Codes.Put(static_cast<uint32_t>((I % W + I / W) % 4), 3);
    }
    Codes.Put(5, 3);
    return Out + Codes.Blocks();
}

// The same picture as an encoder writes it: one LZW table growing from codes
// of 3 bits to 12, the codes a bit wider from the one after each power of
// two the table reaches, a clear code when it is full.
inline std::string LzwGifPicture(int W, int H)
{
    const std::string Short = GifPicture(1, 1);
    std::string Out = Short.substr(0, 6);
    picturefiles::PutLe(Out, static_cast<uint32_t>(W), 2);
    picturefiles::PutLe(Out, static_cast<uint32_t>(H), 2);
    Out += Short.substr(10, 3 + 12 + 1);   // flags, background, aspect, table; the image's start
    picturefiles::PutLe(Out, 0, 4);
    picturefiles::PutLe(Out, static_cast<uint32_t>(W), 2);
    picturefiles::PutLe(Out, static_cast<uint32_t>(H), 2);
    Out += std::string("\0\x02", 2);
    picturefiles::TGifCodes Codes;
    const auto Code = [&Codes](uint32_t C, int Width) { Codes.Put(C, Width); };
    const auto WidthFor = [](uint32_t Next) {
        int Width = 3;
        while ((1u << Width) <= Next - 1)
            ++Width;
        return Width;
    };
    std::map<std::pair<uint32_t, int>, uint32_t> Table;
    uint32_t Next = 6;
    Code(4, 3);
    int64_t Prefix = -1;
    for (int I = 0; I < W * H; ++I) {
        const int Pixel = (I % W + I / W) % 4;
        if (Prefix < 0) {
            Prefix = Pixel;
            continue;
        }
        const auto Found = Table.find({static_cast<uint32_t>(Prefix), Pixel});
        if (Found != Table.end()) {
            Prefix = Found->second;
            continue;
        }
        Code(static_cast<uint32_t>(Prefix), WidthFor(Next));
        Table[{static_cast<uint32_t>(Prefix), Pixel}] = Next++;
        Prefix = Pixel;
        if (Next == 4096) {
            Code(4, 12);
            Table.clear();
            Next = 6;
        }
    }
    Code(static_cast<uint32_t>(Prefix), WidthFor(Next));
    Code(5, WidthFor(Next + 1));
    return Out + Codes.Blocks();
}
