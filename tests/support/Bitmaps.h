// Bitmaps to draw on in a test; the application is made first, as a bitmap
// needs it.
#pragma once

#include "platform/application/Application.h"
#include "platform/graphics/Graphics.h"

#include <memory>

// A new bitmap of W x H, as a bitmap starts.
inline std::unique_ptr<TBitmap> NewBitmap(int W, int H)
{
    EnsureApplication();
    return std::make_unique<TBitmap>(W, H);
}

// A bitmap of W x H in one colour.
inline std::unique_ptr<TBitmap> FilledBitmap(int W, int H, TColor Fill)
{
    auto B = NewBitmap(W, H);
    B->Canvas()->Brush()->SetColor(Fill);
    B->Canvas()->FillRect(Rect(0, 0, W, H));
    return B;
}
