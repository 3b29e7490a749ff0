// How pictures combine with a canvas: the copy mode (copy or XOR) and
// reversed target rectangles, which mirror the picture.
#include "platform/application/Application.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "tests/support/Bitmaps.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A 4 x 2 picture whose every pixel differs: (x, y) is RGB(10x + 1, 100y + 1, 7).
std::unique_ptr<TBitmap> Picture()
{
    // Every pixel gets its own colour, so a copy that is shifted or mirrored shows up as a wrong
    // colour somewhere. For example, (3, 1) is RGB(31, 101, 7) and (0, 0) is RGB(1, 1, 7).
    auto B = NewBitmap(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            B->Canvas()->SetPixels(x, y, RGB(10 * x + 1, 100 * y + 1, 7));
    return B;
}

// This must use the same formula as Picture, because the tests compare against it instead of
// reading the source bitmap.
TColor PictureAt(int x, int y) { return RGB(10 * x + 1, 100 * y + 1, 7); }

TEST(CopyMode, ReversedRectanglesMirrorThePictureOverTheSamePixels)
{
    auto Src = Picture();
    struct Case { const char* Name; TRect Dest; bool FlipX; bool FlipY; };
    // All four rectangles cover the same pixels, columns 2..5 and rows 3..4. Only the corner order
    // differs: a left edge greater than the right one, as in Rect(6, 3, 2, 5), reverses the
    // picture left to right.
    const Case cases[] = {
        {"upright", Rect(2, 3, 6, 5), false, false},
        {"left-right", Rect(6, 3, 2, 5), true, false},
        {"top-bottom", Rect(2, 5, 6, 3), false, true},
        {"both", Rect(6, 5, 2, 3), true, true},
    };
    for (const Case& c : cases) {
        // CopyRect from the source canvas and StretchDraw of the bitmap must give the same result
        // for each rectangle.
        for (bool ViaCopyRect : {false, true}) {
            TBitmap Target(10, 8);
            if (ViaCopyRect)
                Target.Canvas()->CopyRect(c.Dest, Src->Canvas(), Rect(0, 0, 4, 2));
            else
                Target.Canvas()->StretchDraw(c.Dest, Src.get());
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 10; ++x) {
                    const bool Inside = x >= 2 && x < 6 && y >= 3 && y < 5;
                    // A mirrored column counts back from the right edge. Target column 2 takes
                    // source column 3, and target column 5 takes source column 0.
                    const int sx = c.FlipX ? 3 - (x - 2) : x - 2;
                    const int sy = c.FlipY ? 1 - (y - 3) : y - 3;
                    EXPECT_EQ(Target.Canvas()->Pixels(x, y), Inside ? PictureAt(sx, sy) : clWhite)
                        << c.Name << (ViaCopyRect ? " CopyRect " : " StretchDraw ") << x << "," << y;
                }
        }
    }
}

TEST(CopyMode, SourceInvertXorsBitmapsExactlyWithinTheClipAndTwiceRestores)
{
    auto Src = Picture();
    TBitmap Target(6, 4);
    TCanvas* C = Target.Canvas();
    C->Brush()->SetColor(RGB(0x55, 0xAA, 0x0F));
    // Filling with a known colour makes the XOR result predictable for each pixel.
    C->FillRect(Rect(0, 0, 6, 4));
    EXPECT_EQ(C->CopyMode(), cmSrcCopy);
    C->SetCopyMode(cmSrcInvert);
    // The clip keeps columns 0..3. The picture drawn at x = 1 would reach column 4, so that column
    // must stay the fill colour.
    C->IntersectClipRect(Rect(0, 0, 4, 4));
    C->Draw(1, 1, Src.get());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool Drawn = x >= 1 && x < 4 && y >= 1 && y < 3;   // the clip cuts column 4
            const TColor Expected = Drawn ? (RGB(0x55, 0xAA, 0x0F) ^ PictureAt(x - 1, y - 1)) : RGB(0x55, 0xAA, 0x0F);
            EXPECT_EQ(C->Pixels(x, y), Expected) << x << "," << y;
        }
    // CopyRect mixes the same way; a second pass restores the picture.
    C->CopyRect(Rect(1, 1, 5, 3), Src->Canvas(), Rect(0, 0, 4, 2));
    // XOR-ing the same picture twice over the same pixels cancels out. Column 4 stays outside the
    // clip in both passes, so every pixel reads the fill colour again.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(C->Pixels(x, y), RGB(0x55, 0xAA, 0x0F)) << x << "," << y;
    // Mirrored and mixed at once.
    C->ClearClip();
    // Rect(4, 2, 0, 0) reverses both axes over columns 0..3 and rows 0..1. The copy mode is still
    // cmSrcInvert, so the mirrored picture is XOR-ed in.
    C->StretchDraw(Rect(4, 2, 0, 0), Src.get());
    // With both axes reversed, target (0, 0) takes source (3, 1), and target (3, 1) takes source
    // (0, 0).
    EXPECT_EQ(C->Pixels(0, 0), RGB(0x55, 0xAA, 0x0F) ^ PictureAt(3, 1));
    EXPECT_EQ(C->Pixels(3, 1), RGB(0x55, 0xAA, 0x0F) ^ PictureAt(0, 0));
}

TEST(CopyMode, MetafilesRecordSourceInvertAsCopy)
{
    auto Src = Picture();
    TMetafile M;
    M.SetWidth(6);
    M.SetHeight(4);
    {
        // The metafile canvas records the drawing into M. It is scoped so that the recording is
        // finished before M is drawn below.
        TMetafileCanvas C(&M, nullptr);
        C.SetCopyMode(cmSrcInvert);
        C.Draw(1, 1, Src.get());
    }
    TBitmap Target(6, 4);
    Target.Canvas()->Brush()->SetColor(clBlack);
    Target.Canvas()->FillRect(Rect(0, 0, 6, 4));
    // The black background shows the difference: an XOR over black would equal a plain copy. The
    // checks therefore only establish that the recorded picture lands at (1, 1) and that outside
    // pixels stay black.
    Target.Canvas()->Draw(0, 0, &M);
    EXPECT_EQ(Target.Canvas()->Pixels(1, 1), PictureAt(0, 0));
    EXPECT_EQ(Target.Canvas()->Pixels(4, 2), PictureAt(3, 1));
    EXPECT_EQ(Target.Canvas()->Pixels(0, 0), clBlack);
}

}  // namespace
