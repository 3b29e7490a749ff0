// Bitmaps to draw on in a test; the application is made first, as a bitmap
// needs it.
#pragma once

#include "platform/application/Application.h"
#include "platform/graphics/Graphics.h"

#include <cstdint>
#include <memory>

// A new bitmap of W x H, as a bitmap starts.
inline std::unique_ptr<TBitmap> NewBitmap(int W, int H)
{
    EnsureApplication();
    return std::make_unique<TBitmap>(W, H);
}

// The colour of pixel (X, Y) of B.
inline TColor PixelOf(const TBitmap& B, int X, int Y)
{
    const uint32_t P = B.ScanLine(Y)[X];
    return RGB((P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF);
}

// How many pixels of A and B differ in colour; -1 when their sizes differ.
inline int DifferentPixels(const TBitmap& A, const TBitmap& B)
{
    if (A.Width() != B.Width() || A.Height() != B.Height())
        return -1;
    int N = 0;
    for (int Y = 0; Y < A.Height(); ++Y)
        for (int X = 0; X < A.Width(); ++X)
            N += PixelOf(A, X, Y) != PixelOf(B, X, Y);
    return N;
}

// A bitmap of W x H in one colour.
inline std::unique_ptr<TBitmap> FilledBitmap(int W, int H, TColor Fill)
{
    auto B = NewBitmap(W, H);
    B->Canvas()->Brush()->SetColor(Fill);
    B->Canvas()->FillRect(Rect(0, 0, W, H));
    return B;
}
