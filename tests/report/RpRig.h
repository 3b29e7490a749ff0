// Pages, files and folders for the page-list tests.
#pragma once

#include "platform/graphics/Metafile.h"
#include "platform/core/SysUtils.h"
#include "report/RpPageList.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace rprig {

using Bytes = std::vector<uint8_t>;

// A page with Shapes rectangles: different page numbers give different
// metafiles (and sizes).
inline std::unique_ptr<TMetafile> MakePage(int Number, int Shapes = 0)
{
    auto M = std::make_unique<TMetafile>();
    M->SetWidth(794);
    M->SetHeight(1123);
    {
        // The canvas is destroyed at the end of this block, before M is handed back.
        TMetafileCanvas C(M.get(), nullptr);
        C.Pen()->SetColor(clNavy);
        // With Shapes at 0, page n draws n shapes; the colours and offsets also use Number, so
        // each page's bytes differ.
        const int Count = Shapes > 0 ? Shapes : Number;
        for (int I = 0; I < Count; ++I) {
            C.Brush()->SetColor(RGB(I * 37, Number * 11, 90));
            C.Rectangle(10 + I * 3, 20 + Number, 200 + I * 5, 60 + I);
            C.MoveTo(I, Number);
            C.LineTo(700 - I, 1000 - Number);
        }
    }
    return M;
}

inline Bytes StoredBytes(TMetafile* M)
{
    return M->SaveToBytes();
}

inline int32_t I32(const Bytes& B, size_t At)
{
    // Reads four bytes little-endian; for example 01 00 00 80 gives -2147483647. B.at throws
    // std::out_of_range when fewer than four bytes remain.
    return static_cast<int32_t>(static_cast<uint32_t>(B.at(At)) | static_cast<uint32_t>(B.at(At + 1)) << 8 |
                                static_cast<uint32_t>(B.at(At + 2)) << 16 | static_cast<uint32_t>(B.at(At + 3)) << 24);
}

inline void PutI32(Bytes& B, size_t At, int32_t Value)
{
    const uint32_t V = static_cast<uint32_t>(Value);
    // Writes the low byte first, the mirror of I32; for example 258 becomes 02 01 00 00.
    for (int K = 0; K < 4; ++K)
        B.at(At + K) = static_cast<uint8_t>(V >> (8 * K));
}

inline Bytes ReadFile(const std::string& Name)
{
    std::ifstream In(Name, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& Name, const Bytes& B)
{
    // trunc replaces any earlier contents, so a shorter write leaves no old bytes behind.
    std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
}

// A page list of Pages pages (page n drawn by MakePage(n)).
inline std::unique_ptr<TRpPageList> MakeList(int Pages, bool Coded = false)
{
    auto L = std::make_unique<TRpPageList>();
    // Pages go to a fresh in-memory stream with the default memory limit.
    L->SetStream(std::make_unique<TRpStream>(RpDefaultMemoryLimit));
    L->SetCompression(Coded);
    for (int N = 1; N <= Pages; ++N)
        L->AddPage(MakePage(N).get());
    // Finish is called only after the last page has been added.
    L->Finish();
    return L;
}

// The stored bytes of page N of L.
inline Bytes PageBytes(TRpPageList& L, int N)
{
    const std::unique_ptr<TMetafile> M = L.GetPage(N);
    // When GetPage gives no page, the result is an empty byte vector.
    return M ? M->SaveToBytes() : Bytes();
}

}  // namespace rprig
