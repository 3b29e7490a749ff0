// One-pixel lines, and two-pixel solid ones along a row or a column (axis
// lines), on an image the canvas paints itself are written straight into
// the image; through a painter somebody else began they go through Qt.
// Both must give the same pixels.
#include "platform/application/Application.h"
#include "platform/graphics/Graphics.h"
#include "tests/platform/DirectAgainstPainter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <random>
#include <vector>

TEST(ThinLines, DirectPixelsMatchThePainter)
{
    EnsureApplication();
    std::mt19937 Rng(7);
    std::uniform_int_distribution<int> Coord(-20, 110);
    std::vector<TPoint> Ends;
    for (int I = 0; I < 120; ++I)
        Ends.push_back({Coord(Rng), Coord(Rng)});

    struct TCase {
        const char* Name;
        TPenStyle Style;
        TBackgroundMode Back;
        int Clip;   // 0 none, 1 rectangle, 2 two rectangles
        TCanvasTransform Move;
    };
    const TCase Cases[] = {
        {"solid", psSolid, bkTransparent, 0, {}},
        {"dotted, transparent gaps", psDot, bkTransparent, 0, {}},
        {"dash-dot, opaque gaps", psDashDot, bkOpaque, 0, {}},
        {"clipped to a rectangle", psSolid, bkTransparent, 1, {}},
        {"clipped to two rectangles", psDash, bkOpaque, 2, {}},
        {"moved by whole pixels", psSolid, bkTransparent, 1, {1.0, 1.0, 7.0, -5.0}},
    };
    for (QImage::Format Format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const TCase& Case : Cases) {
            const int Differ = DirectAgainstPainter(Format, [&](TCanvas& C) {
                C.SetTransform(Case.Move);
                if (Case.Clip >= 1)
                    C.IntersectClipRect(Rect(10, 8, 70, 60));
                if (Case.Clip == 2)
                    C.ExcludeClipRect(Rect(30, 20, 45, 40));
                C.Pen()->SetStyle(Case.Style);
                C.SetBackgroundMode(Case.Back);
                C.SetBackgroundColor(clYellow);
                for (size_t I = 0; I + 1 < Ends.size(); I += 2) {
                    C.Pen()->SetColor(I % 3 == 0 ? clRed : clNavy);
                    C.MoveTo(Ends[I].X, Ends[I].Y);
                    C.LineTo(Ends[I + 1].X, Ends[I + 1].Y);
                }
                // Degenerate segments: a point and a one-pixel step.
                C.MoveTo(40, 30);
                C.LineTo(40, 30);
                C.LineTo(41, 31);
                // Along a row or a column, either way, from beyond the
                // surface (or the clip) into it and across it.
                for (int K = 0; K < 6; ++K) {
                    const int From = -15 + 23 * K, To = 105 - 19 * K;
                    C.MoveTo(From, 5 + 11 * K);
                    C.LineTo(To, 5 + 11 * K);
                    C.MoveTo(3 + 16 * K, To);
                    C.LineTo(3 + 16 * K, From);
                }
            });
            EXPECT_EQ(Differ, 0) << Case.Name << ", format " << Format;
        }
    }
}

// Two-pixel solid lines along a row or a column, either way, with each end
// cap, within the surface and across its edges (or the clip's), and lines
// the painter draws itself (slanted, a point, another width, a style).
TEST(ThinLines, TwoPixelLinesMatchThePainter)
{
    EnsureApplication();
    constexpr int W = 90, H = 70;
    struct TCase {
        const char* Name;
        TPenEndCap Cap;
        int Clip;   // 0 none, 1 rectangle, 2 two rectangles
        TCanvasTransform Move;
    };
    const TCase Cases[] = {
        {"round ends", pecRound, 0, {}},
        {"square ends", pecSquare, 0, {}},
        {"flat ends", pecFlat, 0, {}},
        {"clipped to a rectangle", pecRound, 1, {}},
        {"clipped to two rectangles", pecFlat, 2, {}},
        {"moved by whole pixels", pecSquare, 1, {1.0, 1.0, 7.0, -5.0}},
    };
    for (QImage::Format Format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const TCase& Case : Cases) {
            const int Differ = DirectAgainstPainter(Format, [&](TCanvas& C) {
                C.SetTransform(Case.Move);
                if (Case.Clip >= 1)
                    C.IntersectClipRect(Rect(10, 8, 70, 60));
                if (Case.Clip == 2)
                    C.ExcludeClipRect(Rect(30, 20, 45, 40));
                C.Pen()->SetWidth(2);
                C.Pen()->SetEndCap(Case.Cap);
                C.Pen()->SetColor(clNavy);
                for (int K = 0; K < 6; ++K) {
                    const int From = -15 + 23 * K, To = 105 - 19 * K;
                    C.MoveTo(From, 4 + 11 * K);
                    C.LineTo(To, 4 + 11 * K);
                    C.MoveTo(1 + 16 * K, To);
                    C.LineTo(1 + 16 * K, From);
                }
                C.MoveTo(0, 0);
                C.LineTo(0, 70);
                C.MoveTo(90, 30);
                C.LineTo(81, 30);
                C.MoveTo(44, 33);
                C.LineTo(45, 33);
                C.Pen()->SetColor(clRed);
                C.MoveTo(20, 50);
                C.LineTo(20, 50);
                C.LineTo(60, 65);
                C.Pen()->SetWidth(3);
                C.LineTo(60, 20);
                C.Pen()->SetWidth(2);
                C.Pen()->SetStyle(psDash);
                C.LineTo(10, 20);
            }, QSize(W, H));
            EXPECT_EQ(Differ, 0) << Case.Name << ", format " << Format;
        }
    }
}
