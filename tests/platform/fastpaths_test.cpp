// The canvas's faster paths give the pixels and sizes of the plain ones:
// colour-keyed bitmaps written straight into an image against the painter,
// CopyRect reading its source in place against a copied bitmap, outlines
// painted as runs against the line writer, a line with no painter open
// against the painter, lines and rectangles handed over together against
// the same shapes one by one, lines reaching far beyond the image written
// where they cross it, plain rectangles and polygons written
// straight into an image against the painter, and text measured once per
// font and text.
#include "platform/application/Application.h"
#include "platform/private/CanvasQt.h"
#include "platform/graphics/Graphics.h"
#include "tests/platform/DirectAgainstPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int W = 90, H = 70;

// The cases' canvas moved, and clipped (Clip 0 not at all, 1 to a
// rectangle, 2 to a rectangle with a hole).
void MoveAndClip(TCanvas& C, const TCanvasTransform& Move, int Clip)
{
    C.SetTransform(Move);
    if (Clip >= 1)
        C.IntersectClipRect(Rect(10, 8, 70, 60));
    if (Clip == 2)
        C.ExcludeClipRect(Rect(30, 20, 45, 40));
}

// Scene drawn on a white image the canvas paints itself.
QImage DrawnDirectly(const std::function<void(TCanvas&)>& Scene)
{
    QImage Image(W, H, QImage::Format_RGB32);
    Image.fill(Qt::white);
    TQtCanvas C(&Image);
    Scene(C);
    C.Flush();
    return Image;
}

// A 40 x 30 glyph: a green disc with a navy ring on olive, olive keyed out.
TBitmap& Glyph()
{
    static TBitmap B(40, 30);
    static bool Drawn = false;
    if (!Drawn) {
        TCanvas* C = B.Canvas();
        C->Brush()->SetColor(clOlive);
        C->FillRect({0, 0, 40, 30});
        C->Brush()->SetColor(clLime);
        C->Pen()->SetColor(clNavy);
        C->Ellipse(3, 2, 37, 28);
        B.SetTransparent(true);
        B.SetTransparentColor(clOlive);
        Drawn = true;
    }
    return B;
}

}  // namespace

TEST(CanvasFastPaths, KeyedBitmapMatchesThePainter)
{
    EnsureApplication();
    struct TCase {
        const char* Name;
        int Clip;   // 0 none, 1 rectangle, 2 two rectangles
        TCanvasTransform Move;
        TColor Key;
    };
    const TCase Cases[] = {
        {"plain", 0, {}, clOlive},
        {"key from the corner pixel", 0, {}, clDefault},
        {"clipped to a rectangle", 1, {}, clOlive},
        {"clipped to two rectangles", 2, {}, clOlive},
        {"moved by whole pixels", 1, {1.0, 1.0, 7.0, -5.0}, clOlive},
    };
    for (QImage::Format Format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const TCase& K : Cases) {
            Glyph().SetTransparentColor(K.Key);
            const int Differ = DirectAgainstPainter(Format, [&](TCanvas& C) {
                C.Brush()->SetColor(clYellow);
                C.FillRect({0, 0, W, H});
                MoveAndClip(C, K.Move, K.Clip);
                // Inside, across the edges and partly off the surface.
                for (TPoint P : {TPoint{5, 5}, TPoint{30, 20}, TPoint{-10, 50}, TPoint{70, -8}})
                    C.Draw(P.X, P.Y, &Glyph());
            });
            EXPECT_EQ(Differ, 0) << K.Name << ", format " << Format;
        }
    }
    Glyph().SetTransparentColor(clOlive);
}

// CopyRect reads another bitmap's pixels in place; the plain path copies the
// area into a bitmap of its own first. Both land the same pixels, also for
// areas that reach outside the source or copy a canvas onto itself.
TEST(CanvasFastPaths, CopyRectMatchesDrawingACopiedBitmap)
{
    EnsureApplication();
    struct TCase {
        const char* Name;
        TRect Source;
        TRect Dest;
    };
    const TCase Cases[] = {
        {"same size", {0, 0, 40, 30}, {10, 10, 50, 40}},
        {"part of the source", {8, 6, 30, 24}, {0, 0, 22, 18}},
        {"stretched", {0, 0, 40, 30}, {0, 0, 80, 45}},
        {"reaching outside the source", {20, 10, 60, 50}, {5, 5, 45, 45}},
    };
    for (const TCase& K : Cases) {
        TBitmap Fast(W, H), Plain(W, H);
        Fast.Canvas()->CopyRect(K.Dest, Glyph().Canvas(), K.Source);
        // The plain path: the area copied pixel by pixel, then drawn.
        TBitmap Part(K.Source.Width(), K.Source.Height());
        for (int Y = 0; Y < Part.Height(); ++Y)
            for (int X = 0; X < Part.Width(); ++X) {
                const int SX = K.Source.Left + X, SY = K.Source.Top + Y;
                const bool In = SX >= 0 && SY >= 0 && SX < Glyph().Width() && SY < Glyph().Height();
                Part.ScanLine(Y)[X] = In ? (Glyph().ScanLine(SY)[SX] | 0xFF000000u) : 0xFF000000u;
            }
        Plain.Canvas()->StretchDraw(K.Dest, &Part);
        int Differ = 0;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                Differ += (Fast.ScanLine(Y)[X] & 0xFFFFFFu) != (Plain.ScanLine(Y)[X] & 0xFFFFFFu);
        EXPECT_EQ(Differ, 0) << K.Name;
    }
}

// Polylines and rectangles of one-pixel pens are painted as runs of pixels;
// the same figures as single lines go through the line writer. (Styled pens
// run their pattern on along a polyline but start it again on every single
// line, so only solid pens compare.)
// A thin line on an image with no painter open yet is written straight into
// it, with the painter's pixels, into the image alone: a copy that shared
// its pixels keeps them.
TEST(CanvasFastPaths, LineWithNoPainterOpenMatchesThePainter)
{
    EnsureApplication();
    const auto Scene = [](TCanvas& C) {
        C.Pen()->SetColor(clRed);
        C.MoveTo(3, 4);
        C.LineTo(80, 50);
        C.LineTo(10, 66);
    };
    EXPECT_EQ(DirectAgainstPainter(QImage::Format_RGB32, Scene), 0);

    QImage Image(W, H, QImage::Format_RGB32);
    Image.fill(Qt::white);
    const QImage Copy = Image;
    {
        TQtCanvas C(&Image);
        Scene(C);
    }
    QImage White(W, H, QImage::Format_RGB32);
    White.fill(Qt::white);
    EXPECT_EQ(Differing(Copy, White), 0);
    EXPECT_GT(Differing(Image, White), 0);
}

TEST(CanvasFastPaths, OutlinesMatchTheirLines)
{
    EnsureApplication();
    const std::vector<TPoint> Path{{5, 5}, {60, 5}, {60, 40}, {20, 62}, {20, 20}, {84, 66}};
    for (TPenStyle Style : {psSolid}) {
        for (TBackgroundMode Back : {bkTransparent, bkOpaque}) {
            QImage Runs(W, H, QImage::Format_RGB32), Lines(W, H, QImage::Format_RGB32);
            Runs.fill(Qt::white);
            Lines.fill(Qt::white);
            auto Setup = [&](TCanvas& C) {
                C.Pen()->SetColor(clRed);
                C.Pen()->SetStyle(Style);
                C.Brush()->SetStyle(bsClear);
                C.SetBackgroundMode(Back);
                C.SetBackgroundColor(clAqua);
            };
            {
                TQtCanvas C(&Runs);
                Setup(C);
                C.Polyline(Path);
                C.Rectangle(30, 45, 80, 68);
                C.Flush();
            }
            {
                TQtCanvas C(&Lines);
                Setup(C);
                C.MoveTo(Path[0].X, Path[0].Y);
                for (size_t I = 1; I < Path.size(); ++I)
                    C.LineTo(Path[I].X, Path[I].Y);
                C.MoveTo(30, 45);
                C.LineTo(79, 45);
                C.LineTo(79, 67);
                C.LineTo(30, 67);
                C.LineTo(30, 45);
                C.Flush();
            }
            EXPECT_EQ(Differing(Runs, Lines), 0) << "style " << Style << ", background " << Back;
        }
    }
}

// Lines and rectangles handed over together are written straight into the
// image in one go: every pen style over both backgrounds, clips and a moved
// canvas land the pixels of drawing them one by one, the pen ends at the
// last line's end, and what needs the painter (a wide pen, a painter begun
// elsewhere, a box one pixel thin) is drawn one by one as before.
TEST(CanvasFastPaths, ShapesHandedOverTogetherMatchThemOneByOne)
{
    EnsureApplication();
    const std::vector<TPoint> Ends{{5, 5},   {60, 5},  {60, 5},  {60, 40}, {20, 62}, {20, 20}, {20, 20},
                                   {84, 66}, {-9, 30}, {95, 33}, {44, 2},  {44, 2},  {70, 69}, {10, 61},
                                   {88, 50}, {-3, 50}, {75, 68}, {75, -2}};
    const std::vector<TRect> Boxes{{10, 10, 19, 19}, {14, 12, 23, 21}, {60, 50, 20, 30}, {-4, 40, 6, 75},
                                   {50, 5, 51, 30},  {30, 30, 39, 39}, {80, 60, 99, 80}};
    struct TCase {
        const char* Name;
        TPenStyle Pen;
        TBackgroundMode Back;
        TCanvasTransform Move;
        int Clip;   // 0 none, 1 a rectangle, 2 a rectangle with a hole
    };
    const TCase Cases[] = {
        {"solid", psSolid, bkTransparent, {}, 0},
        {"dashed", psDash, bkTransparent, {}, 0},
        {"dotted over an opaque background", psDot, bkOpaque, {}, 0},
        {"clipped", psSolid, bkTransparent, {}, 1},
        {"clipped with a hole", psDashDot, bkOpaque, {}, 2},
        {"moved", psSolid, bkTransparent, {1, 1, 7, -3}, 1},
    };
    for (const TCase& K : Cases) {
        auto Setup = [&](TCanvas& C) {
            MoveAndClip(C, K.Move, K.Clip);
            C.Pen()->SetColor(clRed);
            C.Pen()->SetStyle(K.Pen);
            C.Brush()->SetColor(clLime);
            C.SetBackgroundMode(K.Back);
            C.SetBackgroundColor(clAqua);
        };
        // Polylines and polygons of a thin solid pen have their outlines
        // written straight into the image too.
        const auto Outlined = [&](TCanvas& C) {
            C.Pen()->SetWidth(1);
            C.Pen()->SetColor(clPurple);
            C.Polyline(Ends.data() + 4, 6);
            C.Polygon(std::vector<TPoint>(Ends.begin(), Ends.begin() + 5));
            C.Polygon(std::vector<TPoint>{{40, 40}, {40, 40}});
        };
        const auto Together = [&](TCanvas& C) {
            Setup(C);
            C.Lines(Ends.data(), static_cast<int>(Ends.size()));
            EXPECT_EQ(C.PenPos().X, Ends.back().X) << K.Name;
            EXPECT_EQ(C.PenPos().Y, Ends.back().Y) << K.Name;
            C.Pen()->SetStyle(psSolid);
            C.Pen()->SetColor(clNavy);
            C.Rectangles(Boxes.data(), 4);
            C.Rectangles(Boxes.data() + 5, 2);
            C.Rectangles(Boxes.data(), static_cast<int>(Boxes.size()));   // a thin one among them
            C.Pen()->SetWidth(3);
            C.Lines(Ends.data() + 2, 6);
            Outlined(C);
        };
        const auto OneByOne = [&](TCanvas& C) {
            Setup(C);
            const auto Lines = [&](size_t From, size_t Count) {
                for (size_t I = From; I + 1 < From + Count; I += 2) {
                    C.MoveTo(Ends[I].X, Ends[I].Y);
                    C.LineTo(Ends[I + 1].X, Ends[I + 1].Y);
                }
            };
            const auto Rectangles = [&](size_t From, size_t Count) {
                for (size_t I = From; I < From + Count; ++I)
                    C.Rectangle(Boxes[I]);
            };
            Lines(0, Ends.size());
            C.Pen()->SetStyle(psSolid);
            C.Pen()->SetColor(clNavy);
            Rectangles(0, 4);
            Rectangles(5, 2);
            Rectangles(0, Boxes.size());
            C.Pen()->SetWidth(3);
            Lines(2, 6);
            Outlined(C);
        };
        EXPECT_EQ(Differing(DrawnDirectly(Together), DrawnDirectly(OneByOne)), 0) << K.Name;
        EXPECT_EQ(DirectAgainstPainter(QImage::Format_RGB32, Together), 0) << K.Name;
    }
}

// A line reaching far beyond the image (a value far off a chart's axis) is
// written from where it enters the image to where it leaves: its pixels
// there, the pattern's phase among them, are those of the whole line. Lines
// from inside and from outside to thousands of pixels off on every side and
// at every slant, lines crossing the image from far off, lines passing it
// by, under every pen style over an opaque background, clipped and moved,
// land the painter's pixels.
TEST(CanvasFastPaths, LinesReachingFarBeyondTheImageMatchThePainter)
{
    EnsureApplication();
    std::vector<TPoint> Ends;
    const TPoint Starts[] = {{45, 35}, {3, 66}, {-700, 20}, {40, -2500}};
    for (const TPoint& Start : Starts)
        for (int K = 0; K < 40; ++K) {
            // Far ends all around, the slants a few degrees apart.
            const double A = K * 2 * 3.14159265358979 / 40 + 0.013 * Start.X;
            Ends.push_back(Start);
            Ends.push_back({static_cast<int>(std::lround(Start.X + 2000 * std::cos(A))),
                            static_cast<int>(std::lround(Start.Y + 3000 * std::sin(A)))});
        }
    // Across the image from far off on both sides, along rows and columns
    // too, and past it.
    const std::vector<TPoint> Across{{-3000, -2000}, {3100, 2200}, {-3000, 36}, {3000, 31}, {44, -3000},
                                     {47, 3000},     {-900, 80},   {900, -10},  {-3000, 100}, {3000, 90}};
    Ends.insert(Ends.end(), Across.begin(), Across.end());
    struct TCase {
        const char* Name;
        TPenStyle Pen;
        TCanvasTransform Move;
        int Clip;   // 0 none, 1 a rectangle, 2 a rectangle with a hole
    };
    const TCase Cases[] = {
        {"solid", psSolid, {}, 0},
        {"dotted", psDot, {}, 0},
        {"dashed, clipped", psDash, {}, 1},
        {"dash-dot, clipped with a hole", psDashDot, {}, 2},
        {"dash-dot-dot, moved", psDashDotDot, {1, 1, 7, -3}, 1},
    };
    for (const TCase& K : Cases) {
        const auto Scene = [&](TCanvas& C) {
            MoveAndClip(C, K.Move, K.Clip);
            C.Pen()->SetColor(clRed);
            C.Pen()->SetStyle(K.Pen);
            C.SetBackgroundMode(bkOpaque);
            C.SetBackgroundColor(clAqua);
            for (size_t I = 0; I + 1 < Ends.size(); I += 2) {
                C.MoveTo(Ends[I].X, Ends[I].Y);
                C.LineTo(Ends[I + 1].X, Ends[I + 1].Y);
            }
        };
        EXPECT_EQ(DirectAgainstPainter(QImage::Format_RGB32, Scene), 0) << K.Name;
        const QImage Drawn = DrawnDirectly(Scene);
        QImage White(W, H, QImage::Format_RGB32);
        White.fill(Qt::white);
        EXPECT_GT(Differing(Drawn, White), W * H / 8) << K.Name << ": the lines are drawn";
    }
}

namespace {

// The settings plain rectangles and polygons are drawn with: either part
// left out, clips and a moved canvas.
struct TPlainCase {
    const char* Name;
    TPenStyle Pen;
    TBrushStyle Brush;
    TCanvasTransform Move;
    int Clip;   // 0 none, 1 a rectangle, 2 a rectangle with a hole
    TPenMode Mode = pmCopy;
};

const TPlainCase PlainCases[] = {
    {"outline and fill", psSolid, bsSolid, {}, 0},
    {"outline only", psSolid, bsClear, {}, 0},
    {"fill only", psClear, bsSolid, {}, 0},
    {"clipped", psSolid, bsSolid, {}, 1},
    {"clipped with a hole", psSolid, bsSolid, {}, 2},
    {"moved", psSolid, bsSolid, {1, 1, 7, -3}, 1},
    {"fill only, moved", psClear, bsSolid, {1, 1, 7, -3}, 1},
    // The pen's mode mixes the fill in, also when the pen draws nothing.
    {"fill only, pen mode xor", psClear, bsSolid, {}, 0, pmXor},
};

void SetUpPlain(TCanvas& C, const TPlainCase& K)
{
    MoveAndClip(C, K.Move, K.Clip);
    C.Pen()->SetColor(clNavy);
    C.Pen()->SetStyle(K.Pen);
    C.Pen()->SetMode(K.Mode);
    C.Brush()->SetColor(clLime);
    C.Brush()->SetStyle(K.Brush);
}

}  // namespace

// Rectangles of a thin solid outline and a solid fill are written straight
// into the image; through a painter the outline and fill are drawn by it.
// Every box size and corner order lands the same pixels.
TEST(CanvasFastPaths, PlainRectanglesMatchThePainter)
{
    EnsureApplication();
    for (const TPlainCase& K : PlainCases) {
        for (QImage::Format Format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            const int Differ = DirectAgainstPainter(Format, [&](TCanvas& C) {
                SetUpPlain(C, K);
                // From 1 x 1 up, both corner orders, across edges and off
                // the surface.
                for (int S = 1; S <= 6; ++S) {
                    C.Rectangle(4 + 9 * S, 4, 4 + 10 * S, 4 + S);
                    C.Rectangle(4 + 10 * S, 30 + S, 4 + 9 * S, 30);
                }
                C.Rectangle(-5, 50, 12, 75);
                C.Rectangle(60, 15, 95, 45);
                C.Rectangle(25, 25, 50, 50);
                // One pixel across and longer along, either way round,
                // none across, and thin ones off the surface's edges.
                for (int S = 1; S <= 4; ++S) {
                    C.Rectangle(70 + 3 * S, 50, 71 + 3 * S, 50 + 4 * S);
                    C.Rectangle(71 + 3 * S, 69, 70 + 3 * S, 66 - S);
                    C.Rectangle(30, 55 + 3 * S, 30 + 5 * S, 56 + 3 * S);
                    C.Rectangle(50 + 5 * S, 6 - S, 50, 5 - S);
                }
                C.Rectangle(40, 60, 40, 68);
                C.Rectangle(42, 60, 48, 60);
                C.Rectangle(-1, 10, 0, 20);
                C.Rectangle(W - 1, 10, W, 20);
                C.Rectangle(W, 10, W + 1, 20);
                C.Rectangle(20, -1, 30, 0);
                C.Rectangle(20, H - 1, 30, H);
            });
            EXPECT_EQ(Differ, 0) << K.Name << ", format " << Format;
        }
    }
}

// Polygons of a thin solid outline and a solid fill are written straight
// into the image, the fill with the painter's rules for which pixel a
// slanted edge takes; through a painter it fills and outlines them. Strips
// one to three pixels wide between two upright sides and a slanted top
// (what an area chart draws) at every slant up to the surface's height,
// polygons of any shape crossing themselves, figures shrunk to a line or a
// point, and polygons crossing the clip's or the surface's edges, some by
// thousands of pixels (their fill cut to the clip), land the same pixels.
TEST(CanvasFastPaths, PlainPolygonsMatchThePainter)
{
    EnsureApplication();
    // Pseudo-random corners from a fixed seed.
    unsigned Seed = 12345;
    const auto Next = [&](int Range) {
        Seed = Seed * 1103515245u + 12345u;
        return static_cast<int>((Seed >> 16) % static_cast<unsigned>(Range));
    };
    for (const TPlainCase& K : PlainCases) {
        for (QImage::Format Format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            const auto Setup = [&](TCanvas& C) { SetUpPlain(C, K); };
            const int Shapes = DirectAgainstPainter(Format, [&](TCanvas& C) {
                Setup(C);
                Seed = 12345;
                for (int I = 0; I < 40; ++I) {
                    std::vector<TPoint> Corners(static_cast<size_t>(3 + Next(7)));
                    const int Spread = 4 + Next(60);
                    const TPoint Centre{12 + Next(W - 24), 12 + Next(H - 24)};
                    for (TPoint& P : Corners)
                        P = {Centre.X + Next(Spread) - Spread / 2, Centre.Y + Next(Spread) - Spread / 2};
                    C.Brush()->SetColor(I % 2 ? clLime : clFuchsia);
                    C.Polygon(Corners);
                }
                C.Polygon(std::vector<TPoint>{{20, 20}, {50, 20}, {35, 20}});
                C.Polygon(std::vector<TPoint>{{60, 10}, {60, 50}});
                C.Polygon(std::vector<TPoint>{{70, 30}});
                C.Polygon(std::vector<TPoint>{{-5, 10}, {30, 12}, {20, 40}});
                C.Polygon(std::vector<TPoint>{{60, 60}, {95, 50}, {80, 80}});
                // Sides along rows and columns across the clip's edges.
                C.Polygon(std::vector<TPoint>{{2, 30}, {88, 30}, {88, 34}, {2, 34}});
                C.Polygon(std::vector<TPoint>{{40, 2}, {44, 2}, {44, 68}, {40, 68}});
                // Corners far beyond the surface and the clip.
                C.Polygon(std::vector<TPoint>{{-3000, 20}, {40, -2000}, {5000, 61}});
                C.Polygon(std::vector<TPoint>{{45, 35}, {16000, 36}, {16000, 39}, {45, 40}});
                C.Polygon(std::vector<TPoint>{{10, 16000}, {10, 20}, {80, 31}, {80, 16000}});
                C.Polygon(std::vector<TPoint>{{-16000, -16000}, {16000, -15999}, {33, 50}});
                // Polygons of many corners, crossing themselves over and over.
                for (int I = 0; I < 6; ++I) {
                    std::vector<TPoint> Corners(static_cast<size_t>(33 + Next(300)));
                    for (TPoint& P : Corners)
                        P = {2 + Next(W - 4), 2 + Next(H - 4)};
                    C.Brush()->SetColor(I % 2 ? clLime : clFuchsia);
                    C.Polygon(Corners);
                }
            });
            EXPECT_EQ(Shapes, 0) << K.Name << ", format " << Format;
            // Strips of every slant, rising and falling, over an origin
            // below them and one across them.
            constexpr int Wide = 1600, High = 520;
            const int Strips = DirectAgainstPainter(
                Format,
                [&](TCanvas& C) {
                    Setup(C);
                    int X = 12;
                    for (int Across = 1; Across <= 3; ++Across)
                        for (int Rise = -(High - 40); Rise <= High - 40; Rise += Across == 1 ? 1 : 4 * Across - 1) {
                            const int Origin = Rise % 4 == 0 ? High / 2 : High - 20, Y0 = Rise < 0 ? 20 - Rise : 20;
                            C.Brush()->SetColor(X % 2 ? clLime : clFuchsia);
                            C.Polygon(std::vector<TPoint>{{X, Origin}, {X, Y0}, {X + Across, Y0 + Rise}, {X + Across, Origin}});
                            X += Across;
                        }
                    EXPECT_LT(X, Wide);
                },
                QSize(Wide, High));
            EXPECT_EQ(Strips, 0) << K.Name << ", format " << Format;
        }
    }
}

// An area under a wavy line, its points a pixel or two apart and some on
// one column, filled as one polygon along the points and back along the
// origin lands the pixels of its strips from each point to the next, filled
// one by one: on an image the canvas paints itself and through a painter,
// clipped or not, the origin below the points and across them.
TEST(CanvasFastPaths, AnAreaFilledAtOnceLandsThePixelsOfItsStrips)
{
    EnsureApplication();
    constexpr int Wide = 400, High = 160;
    for (const TPlainCase& K : PlainCases) {
        if (K.Pen != psClear)
            continue;
        for (int Clip : {0, 1, 2})
            for (int Origin : {High - 5, High / 2}) {
                std::vector<TPoint> Points;
                for (int X = 3, I = 0; X < Wide - 3; ++I) {
                    const double Y = High / 2 + 60 * std::sin(I * 0.05) + 15 * std::sin(I * 0.9);
                    Points.push_back({X, static_cast<int>(Y)});
                    X += I % 7 == 3 ? 0 : 1 + I % 2;
                }
                const auto Setup = [&](TCanvas& C) {
                    SetUpPlain(C, K);
                    if (Clip > 0) {
                        C.IntersectClipRect(Rect(40, 30, 300, 130));
                        if (Clip == 2)
                            C.ExcludeClipRect(Rect(100, 60, 160, 90));
                    }
                };
                const auto Strips = [&](TCanvas& C) {
                    Setup(C);
                    for (size_t I = 1; I < Points.size(); ++I) {
                        const TPoint A = Points[I - 1], B = Points[I];
                        if (A != B)
                            C.Polygon(std::vector<TPoint>{{A.X, Origin}, A, B, {B.X, Origin}});
                    }
                };
                const auto Whole = [&](TCanvas& C) {
                    Setup(C);
                    std::vector<TPoint> Corners{{Points.front().X, Origin}};
                    Corners.insert(Corners.end(), Points.begin(), Points.end());
                    Corners.push_back({Points.back().X, Origin});
                    C.Polygon(Corners);
                };
                for (bool Direct : {true, false}) {
                    QImage A(Wide, High, QImage::Format_RGB32), B(Wide, High, QImage::Format_RGB32);
                    for (auto [Image, Scene] : {std::pair{&A, std::function<void(TCanvas&)>(Strips)},
                                                std::pair{&B, std::function<void(TCanvas&)>(Whole)}}) {
                        Image->fill(Qt::white);
                        if (Direct) {
                            TQtCanvas C(Image);
                            Scene(C);
                            C.Flush();
                        } else {
                            QPainter P(Image);
                            TQtCanvas C(&P, Image->size());
                            Scene(C);
                        }
                    }
                    EXPECT_EQ(Differing(A, B), 0) << K.Name << ", clip " << Clip << ", origin " << Origin
                                                  << (Direct ? ", direct" : ", through a painter");
                }
            }
    }
}

// Text over pixels of one colour is written from the pixels it left there
// the first time: over white, over colours, moved to other places, in
// colours of its own, aligned every way, moved and clipped, on both kinds
// of image, the pixels are the painter's; over pixels of more than one
// colour (stripes, another text) and across the clip's edge it is drawn
// by the painter.
TEST(CanvasFastPaths, TextOverOneColourMatchesThePainter)
{
    EnsureApplication();
    const std::vector<std::string> Texts{"-100", "12.5", "Seconds", "W\xc3\xa4rme %", "0", "jg|"};
    const TColor Backs[] = {clWhite, clBtnFace, clNavy};
    const TColor Inks[] = {clBlack, clRed, clWhite};
    const unsigned Aligns[] = {TA_LEFT, TA_RIGHT, TA_CENTER | TA_BOTTOM, TA_CENTER | TA_BASELINE};
    for (QImage::Format Format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (int Clip : {0, 1}) {
            const int Differ = DirectAgainstPainter(
                Format,
                [&](TCanvas& C) {
                    MoveAndClip(C, Clip ? TCanvasTransform{1, 1, 3, -2} : TCanvasTransform{}, Clip);
                    C.Font()->SetName("Arial");
                    C.Brush()->SetStyle(bsClear);
                    int Band = 0;
                    for (TColor Back : Backs) {
                        C.Brush()->SetStyle(bsSolid);
                        C.Brush()->SetColor(Back);
                        C.FillRect(Rect(0, Band * 90, 400, Band * 90 + 90));
                        // Stripes under the right-hand side.
                        C.Brush()->SetColor(clLime);
                        for (int X = 300; X < 400; X += 3)
                            C.FillRect(Rect(X, Band * 90, X + 1, Band * 90 + 90));
                        C.Brush()->SetStyle(bsClear);
                        for (size_t I = 0; I < Texts.size(); ++I) {
                            C.Font()->SetSize(7 + static_cast<int>(I) % 4);
                            C.Font()->SetStyle(I % 3 == 1 ? TFontStyles{fsBold} : TFontStyles{});
                            C.Font()->SetColor(Inks[(I + static_cast<size_t>(Band)) % 3]);
                            C.SetTextAlign(Aligns[I % 4]);
                            // Twice over the colour (from the second time on
                            // from what it left), once over the stripes, once
                            // over another text.
                            const int Y = Band * 90 + 14 + static_cast<int>(I) * 12;
                            for (int X : {40 + static_cast<int>(I) * 7, 170 + static_cast<int>(I) * 5, 310, 171 + static_cast<int>(I) * 5})
                                C.TextOut(X, Y, Texts[I]);
                        }
                        ++Band;
                    }
                },
                QSize(400, 270));
            EXPECT_EQ(Differ, 0) << "format " << Format << ", clip " << Clip;
        }
}

// Text written on images by other threads at once (reports prepared in the
// background) lands the pixels the main thread writes, its kept texts and
// inks left to the main thread.
TEST(CanvasFastPaths, TextFromOtherThreadsMatchesTheMainThreads)
{
    EnsureApplication();
    const auto Scene = [](TCanvas& C) {
        C.Font()->SetName("Arial");
        C.Brush()->SetStyle(bsClear);
        for (int I = 0; I < 40; ++I) {
            C.Font()->SetSize(7 + I % 5);
            C.TextOut(4 + (I % 4) * 20, 2 + (I % 6) * 11, std::to_string(I * 37) + (I % 3 ? " s" : " mL"));
        }
    };
    const QImage Main = DrawnDirectly(Scene);
    constexpr int Threads = 4;
    std::vector<QImage> Drawn(Threads);
    std::vector<std::thread> Workers;
    for (int T = 0; T < Threads; ++T)
        Workers.emplace_back([&, T] {
            // Texts enough to fill any cache of shaped texts over and again.
            TBitmap B(60, 20);
            for (int I = 0; I < 6000; ++I)
                B.Canvas()->TextOut(0, 0, std::to_string(T * 100000 + I));
            for (int Round = 0; Round < 20; ++Round)
                Drawn[T] = DrawnDirectly(Scene);
        });
    for (int Round = 0; Round < 20; ++Round)
        EXPECT_EQ(Differing(DrawnDirectly(Scene), Main), 0);
    for (std::thread& Worker : Workers)
        Worker.join();
    for (int T = 0; T < Threads; ++T)
        EXPECT_EQ(Differing(Drawn[T], Main), 0) << "thread " << T;
}

// Text sizes are kept per font: every setting that changes a width changes
// the width measured, and changing it back gives the first size again.
TEST(CanvasFastPaths, TextSizesFollowEveryFontSetting)
{
    EnsureApplication();
    TBitmap B(10, 10);
    TCanvas* C = B.Canvas();
    const std::string Text = "mmmmmmmm 100";
    C->Font()->SetName("Arial");
    C->Font()->SetSize(8);
    const TSize Base = C->TextExtent(Text);
    struct TCase {
        const char* Name;
        std::function<void(TCanvas&)> Change;
        bool Taller;   // checked only when it must grow
    };
    const std::vector<TCase> Cases = {
        {"larger", [](TCanvas& K) { K.Font()->SetSize(12); }, true},
        {"bold", [](TCanvas& K) { K.Font()->SetStyle(TFontStyles{fsBold}); }, false},
        {"fixed pitch face", [](TCanvas& K) { K.Font()->SetName("Courier New"); }, false},
        {"cell height", [](TCanvas& K) { K.Font()->SetHeight(20); }, true},
        {"character spacing", [](TCanvas& K) { K.SetTextCharacterExtra(2); }, false},
    };
    for (const TCase& K : Cases) {
        K.Change(*C);
        const TSize Changed = C->TextExtent(Text);
        EXPECT_NE(Changed.cx, Base.cx) << K.Name;
        if (K.Taller) {
            EXPECT_GT(Changed.cy, Base.cy) << K.Name;
        }
        C->Font()->SetName("Arial");
        C->Font()->SetSize(8);
        C->Font()->SetStyle(TFontStyles{});
        C->SetTextCharacterExtra(0);
        EXPECT_EQ(C->TextExtent(Text).cx, Base.cx) << K.Name;
        EXPECT_EQ(C->TextExtent(Text).cy, Base.cy) << K.Name;
    }
    EXPECT_EQ(C->TextWidth("") , 0);
}

// Text drawn from glyphs shaped once per font and text lands the pixels
// Qt's own drawText gives for the same font, alignment and position.
TEST(CanvasFastPaths, ShapedTextMatchesDrawText)
{
    EnsureApplication();
    struct TCase {
        const char* Name;
        const char* Face;
        int Size;
        TFontStyles Style;
        unsigned Align;
        int Orientation;
    };
    const TCase Cases[] = {
        {"labels", "Arial", 8, {}, TA_LEFT, 0},
        {"right-aligned bold", "Arial", 10, TFontStyles{fsBold}, TA_RIGHT, 0},
        {"centred, bottom", "Times New Roman", 12, TFontStyles{fsItalic}, TA_CENTER | TA_BOTTOM, 0},
        {"underlined", "Arial", 9, TFontStyles{fsUnderline, fsStrikeOut}, TA_LEFT, 0},
        {"rotated", "Courier New", 11, {}, TA_LEFT, 900},
    };
    const std::vector<std::string> Texts{"-100", "12.5", "Seconds", "LPM", "W\xc3\xa4rme %", "0"};
    for (const TCase& K : Cases) {
        for (int Pass = 0; Pass < 2; ++Pass) {   // shaped anew, then from the cache
            QImage Fast(160, 120, QImage::Format_RGB32), Plain(160, 120, QImage::Format_RGB32);
            Fast.fill(Qt::white);
            Plain.fill(Qt::white);
            TBitmap FontHolder(1, 1);
            TFont* F = FontHolder.Canvas()->Font();
            F->SetName(K.Face);
            F->SetSize(K.Size);
            F->SetStyle(K.Style);
            F->SetColor(clNavy);
            {
                TQtCanvas C(&Fast);
                C.Font()->Assign(F);
                C.Font()->SetOrientation(K.Orientation);
                C.SetTextAlign(K.Align);
                C.Brush()->SetStyle(bsClear);
                for (size_t I = 0; I < Texts.size(); ++I)
                    C.TextOut(80, 10 + static_cast<int>(I) * 18, Texts[I]);
                C.Flush();
            }
            {
                // The same texts through Qt's drawText, placed as the
                // painter places a text so aligned: by its unrounded advance,
                // ascent and descent.
                QPainter P(&Plain);
                P.setFont(ToQFont(*F));
                P.setPen(QColor(0, 0, 128));
                const QFontMetricsF M(ToQFont(*F));
                for (size_t I = 0; I < Texts.size(); ++I) {
                    const double W = M.horizontalAdvance(QString::fromStdString(Texts[I]));
                    double Ox = 0;
                    if ((K.Align & TA_CENTER) == TA_CENTER)
                        Ox = -W / 2;
                    else if (K.Align & TA_RIGHT)
                        Ox = -W;
                    const double Base = (K.Align & TA_BOTTOM) ? -M.descent() : M.ascent();
                    P.save();
                    P.translate(80, 10 + static_cast<int>(I) * 18);
                    P.rotate(-K.Orientation / 10.0);
                    P.drawText(QPointF(Ox, Base), QString::fromStdString(Texts[I]));
                    P.restore();
                }
            }
            EXPECT_EQ(Differing(Fast, Plain), 0) << K.Name << ", pass " << Pass;
        }
    }
}

