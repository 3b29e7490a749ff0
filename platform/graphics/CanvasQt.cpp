// Painting canvas operations with QPainter, keeping the classic pixel rules:
// thin lines are rasterised here (end pixel left out, styles with the
// classic dash lengths), shapes leave out their right and bottom edge, and
// raster pen modes are applied pixel by pixel on images.
#include "platform/private/CanvasQt.h"

#include "platform/application/Application.h"

#include <QBitmap>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QTextLayout>
#include <QPainterPathStroker>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Count pixels of a 32-bit row, from Row on, set to Color: by the C
// library's fill of 32-bit wide characters, which writes as many pixels at
// once as the processor can (a plain loop here stores them one by one).
void FillPixels(QRgb* Row, int Count, QRgb Color)
{
    static_assert(sizeof(wchar_t) == sizeof(QRgb), "a wide character holds a pixel");
    if (Count > 0)
        std::wmemset(reinterpret_cast<wchar_t*>(Row), static_cast<wchar_t>(Color), static_cast<size_t>(Count));
}

QTransform ToQTransform(const TCanvasTransform& T) { return QTransform(T.ScaleX, 0, 0, T.ScaleY, T.DX, T.DY); }

// True when T moves by whole pixels only: thin lines are then rasterised
// here, pixel for pixel.
bool IsPixelExact(const TCanvasTransform& T)
{
    return T.ScaleX == 1.0 && T.ScaleY == 1.0 && T.DX == std::floor(T.DX) && T.DY == std::floor(T.DY);
}

// A colour-keyed bitmap drawn at its own size onto a 32-bit image: every
// pixel but the key colour is copied, straight into the image, without the
// keyed copy of the whole bitmap the painter would need (a fresh allocation
// on every call). False when the draw needs the painter (scaling, opacity, a
// transform that is not whole pixels, formats other than 32-bit).
bool BlitKeyed(QImage& Dst, TCanvas& Canvas, const TCanvasOp& Op, QRect& Touched)
{
    if (Op.B != 1 || Op.A != 255 || !Op.Image || Op.Image->Empty())
        return false;
    const QImage& Src = Op.Image->Data()->Image;
    const QImage::Format SF = Src.format(), DF = Dst.format();
    if ((SF != QImage::Format_RGB32 && SF != QImage::Format_ARGB32) ||
        (DF != QImage::Format_RGB32 && DF != QImage::Format_ARGB32 && DF != QImage::Format_ARGB32_Premultiplied))
        return false;
    const TCanvasTransform& T = Canvas.Transform();
    if (!IsPixelExact(T) || Op.R.Width() != Src.width() || Op.R.Height() != Src.height())
        return false;
    const QRect Target(Op.R.Left + static_cast<int>(T.DX), Op.R.Top + static_cast<int>(T.DY), Src.width(), Src.height());
    QRegion Area = QRegion(Target) & QRegion(QRect(QPoint(0, 0), Dst.size()));
    TRegion Clip;
    if (Canvas.GetClipRegion(Clip))
        Area &= Clip.Data()->Region;
    const QRgb Key = Op.C == clDefault ? (Src.pixel(0, Src.height() - 1) & 0xFFFFFFu) : (ToQColor(Op.C).rgb() & 0xFFFFFFu);
    uchar* Bits = const_cast<uchar*>(Dst.constBits());
    const qsizetype Stride = Dst.bytesPerLine();
    for (const QRect& Part : Area) {
        for (int Y = Part.top(); Y <= Part.bottom(); ++Y) {
            const QRgb* __restrict From =
                reinterpret_cast<const QRgb*>(Src.constScanLine(Y - Target.top())) + (Part.left() - Target.left());
            QRgb* __restrict To = reinterpret_cast<QRgb*>(Bits + Y * Stride) + Part.left();
            // Branch-free (a keyed bitmap mixes both kinds of pixel on every
            // row), four pixels a step.
            const int N = Part.width();
            int X = 0;
            for (; X + 4 <= N; X += 4) {
                QRgb S[4], D[4];
                for (int k = 0; k < 4; ++k) {
                    S[k] = From[X + k];
                    D[k] = To[X + k];
                }
                for (int k = 0; k < 4; ++k) {
                    const QRgb Keep = 0u - static_cast<QRgb>((S[k] & 0xFFFFFFu) == Key);
                    To[X + k] = (D[k] & Keep) | ((S[k] | 0xFF000000u) & ~Keep);
                }
            }
            for (; X < N; ++X) {
                const QRgb S = From[X];
                const QRgb Keep = 0u - static_cast<QRgb>((S & 0xFFFFFFu) == Key);
                To[X] = (To[X] & Keep) | ((S | 0xFF000000u) & ~Keep);
            }
        }
    }
    Touched = Area.boundingRect();
    return true;
}

// Lengths (pixels) of the on and off runs of one-pixel styled pens.
const std::vector<int> SolidRuns, DashRuns{18, 6}, DotRuns{3, 3}, DashDotRuns{9, 6, 3, 6},
    DashDotDotRuns{9, 3, 3, 3, 3, 3}, AlternateRuns{1, 1};

const std::vector<int>& ThinPattern(TPenStyle Style)
{
    switch (Style) {
    case psDash: return DashRuns;
    case psDot: return DotRuns;
    case psDashDot: return DashDotRuns;
    case psDashDotDot: return DashDotDotRuns;
    case psAlternate: return AlternateRuns;
    default: return SolidRuns;
    }
}

// The same runs for wide pens, in pen widths.
QVector<qreal> WidePattern(TPenStyle Style)
{
    switch (Style) {
    case psDash: return {3, 1};
    case psDot: return {1, 1};
    case psDashDot: return {3, 1, 1, 1};
    case psDashDotDot: return {3, 1, 1, 1, 1, 1};
    case psAlternate: return {1, 1};
    default: return {};
    }
}

bool PenVisible(TPen& Pen) { return Pen.Style() != psClear && Pen.Color() != clNone; }

bool PenStyled(TPen& Pen) { return Pen.Style() != psSolid && Pen.Style() != psInsideFrame && Pen.Style() != psClear; }

// Gaps of a styled pen take the background colour when it is opaque.
void SetGapMode(QPainter& P, TCanvas& Canvas)
{
    P.setBackgroundMode(PenStyled(*Canvas.Pen()) && Canvas.BackgroundMode() == bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
}

struct TPatternWalker {
    const std::vector<int>& Runs;
    size_t Run = 0;   // the run the next pixel is in
    int Left = 0;     // pixels left in it
    explicit TPatternWalker(const std::vector<int>& R) : Runs(R), Left(R.empty() ? 0 : R[0]) {}
    // True when the next pixel is "on" (runs of even index); advances.
    bool Next()
    {
        if (Runs.empty())
            return true;
        if (Left == 0) {
            Run = Run + 1 == Runs.size() ? 0 : Run + 1;
            Left = Runs[Run];
        }
        --Left;
        return Run % 2 == 0;
    }
    // As Next called up to Max times while it gives the same answer: how
    // many times (at least one), and the answer in On.
    int Take(int Max, bool& On)
    {
        On = true;
        if (Runs.empty())
            return Max;
        if (Left == 0) {
            Run = Run + 1 == Runs.size() ? 0 : Run + 1;
            Left = Runs[Run];
        }
        const int N = std::min(Left, Max);
        Left -= N;
        On = Run % 2 == 0;
        return N;
    }
    // As Next called N times: the pattern repeats, so N is taken modulo its
    // length.
    void Skip(int64_t N)
    {
        if (Runs.empty() || N <= 0)
            return;
        int64_t Length = 0;
        for (const int R : Runs)
            Length += R;
        for (N %= Length; N > 0; --N)
            Next();
    }
};

// Count steps of the walk of a line Dx wide and Dy high, going Sx and Sy,
// from pixel (X, Y) with error Err: Pixel(X, Y, On) for each.
template <typename F>
void WalkThinSteps(int X, int Y, int Err, int Dx, int Dy, int Sx, int Sy, int64_t Count, TPatternWalker& Walker,
                   F Pixel)
{
    for (int64_t I = 0; I < Count; ++I) {
        Pixel(X, Y, Walker.Next());
        const int E2 = 2 * Err;
        if (E2 > -Dy) {
            Err -= Dy;
            X += Sx;
        }
        if (E2 < Dx) {
            Err += Dx;
            Y += Sy;
        }
    }
}

// Visits the pixels of the line A -> B without B: Pixel(X, Y, On) with On
// false for the gaps of the pattern.
template <typename F>
void WalkThinLine(QPoint A, QPoint B, TPatternWalker& Walker, F Pixel)
{
    const int Dx = std::abs(B.x() - A.x()), Dy = std::abs(B.y() - A.y());
    WalkThinSteps(A.x(), A.y(), Dx - Dy, Dx, Dy, A.x() < B.x() ? 1 : -1, A.y() < B.y() ? 1 : -1, std::max(Dx, Dy),
                  Walker, Pixel);
}

// Floor and ceiling of A / B for B > 0.
int64_t FloorDiv(int64_t A, int64_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }
int64_t CeilDiv(int64_t A, int64_t B) { return -FloorDiv(-A, B); }

// As WalkThinLine, but only the pixels within Area are visited: the steps
// before the line enters it are skipped in one go (the walk's position,
// error and pattern as they would be there), and the walk ends where it
// leaves. A line reaching thousands of pixels beyond the image (a value far
// off a chart's axis) costs the pixels it has on it.
//
// Step K of the walk lies K pixels along the line's longer axis, and
//   M(K) = floor((2 K d + D - 1) / (2 D))
// pixels along the shorter one (D and d the lengths along the longer and
// the shorter axis), with the error Dx - Dy - |X - A.x| Dy + |Y - A.y| Dx.
template <typename F>
void WalkThinLineWithin(QPoint A, QPoint B, const QRect& Area, TPatternWalker& Walker, F Pixel)
{
    // A line within the area, as nearly every one is, is walked whole.
    const int Left = Area.left(), Top = Area.top(), Right = Area.right(), Bottom = Area.bottom();
    if (std::min(A.x(), B.x()) >= Left && std::max(A.x(), B.x()) <= Right && std::min(A.y(), B.y()) >= Top &&
        std::max(A.y(), B.y()) <= Bottom) {
        WalkThinLine(A, B, Walker, Pixel);
        return;
    }
    const int Dx = std::abs(B.x() - A.x()), Dy = std::abs(B.y() - A.y());
    const int Sx = A.x() < B.x() ? 1 : -1, Sy = A.y() < B.y() ? 1 : -1;
    const int Steps = std::max(Dx, Dy);
    if (Steps == 0 || Left > Right || Top > Bottom)
        return;
    // The offsets from A, in the direction of travel, that lie within the
    // area along each axis.
    const auto Within = [](int From, int Dir, int Lo, int Hi, int64_t& OLo, int64_t& OHi) {
        OLo = Dir > 0 ? int64_t{Lo} - From : int64_t{From} - Hi;
        OHi = Dir > 0 ? int64_t{Hi} - From : int64_t{From} - Lo;
    };
    int64_t XLo, XHi, YLo, YHi;
    Within(A.x(), Sx, Left, Right, XLo, XHi);
    Within(A.y(), Sy, Top, Bottom, YLo, YHi);
    const bool AlongX = Dx >= Dy;
    const int64_t D = AlongX ? Dx : Dy, Minor = AlongX ? Dy : Dx;
    const int64_t MLo = AlongX ? YLo : XLo, MHi = AlongX ? YHi : XHi;
    int64_t First = std::max<int64_t>(0, AlongX ? XLo : YLo);
    int64_t Last = std::min<int64_t>(Steps - 1, AlongX ? XHi : YHi);
    if (Minor == 0) {
        if (MLo > 0 || MHi < 0)
            return;
    } else {
        First = std::max(First, CeilDiv(2 * D * MLo - D + 1, 2 * Minor));
        Last = std::min(Last, FloorDiv(2 * D * (MHi + 1) - D, 2 * Minor));
    }
    if (First > Last)
        return;
    const int64_t M = (2 * First * Minor + D - 1) / (2 * D);
    const int64_t OX = AlongX ? First : M, OY = AlongX ? M : First;
    Walker.Skip(First);
    WalkThinSteps(A.x() + Sx * static_cast<int>(OX), A.y() + Sy * static_cast<int>(OY),
                  static_cast<int>(Dx - Dy - OX * Dy + OY * Dx), Dx, Dy, Sx, Sy, Last - First + 1, Walker, Pixel);
}

// Pixels of the line A -> B without B, split into pen and gap pixels.
void ThinLine(QPoint A, QPoint B, TPatternWalker& Walker, QPolygon& On, QPolygon& Off)
{
    WalkThinLine(A, B, Walker, [&](int X, int Y, bool IsOn) { (IsOn ? On : Off) << QPoint(X, Y); });
}

QImage HatchImage(TBrushStyle Style, const QColor& Color)
{
    QImage I(8, 8, QImage::Format_ARGB32_Premultiplied);
    I.fill(0);
    const QRgb C = Color.rgb();
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X) {
            bool Set = false;
            const bool H = Y == 4, V = X == 4, F = X == Y, B = X + Y == 7;
            switch (Style) {
            case bsHorizontal: Set = H; break;
            case bsVertical: Set = V; break;
            case bsFDiagonal: Set = F; break;
            case bsBDiagonal: Set = B; break;
            case bsCross: Set = H || V; break;
            case bsDiagCross: Set = F || B; break;
            default: break;
            }
            if (Set)
                I.setPixel(X, Y, C);
        }
    return I;
}

bool IsHatch(TBrushStyle S) { return S >= bsHorizontal && S <= bsDiagCross; }

QBrush MakeBrush(TBrush& Brush)
{
    if (Brush.Bitmap() && !Brush.Bitmap()->Empty())
        return QBrush(Brush.Bitmap()->Data()->Image);
    if (Brush.Style() == bsClear || Brush.Color() == clNone)
        return Qt::NoBrush;
    const QColor C = ToQColor(Brush.Color());
    if (IsHatch(Brush.Style()))
        return QBrush(HatchImage(Brush.Style(), C));
    return QBrush(C);
}

// Cosmetic: a one-pixel pen on a surface drawn pixel for pixel keeps Qt's
// one-pixel outline rules (a box of w covers w + 1 pixels).
QPen MakePen(TPen& Pen, bool Cosmetic = false)
{
    if (!PenVisible(Pen))
        return Qt::NoPen;
    const int W = std::max(1, Pen.Width());
    QPen P(ToQColor(Pen.Color()), Cosmetic && W == 1 ? 0 : W);
    switch (Pen.EndCap()) {
    case pecRound: P.setCapStyle(Qt::RoundCap); break;
    case pecSquare: P.setCapStyle(Qt::SquareCap); break;
    case pecFlat: P.setCapStyle(Qt::FlatCap); break;
    }
    switch (Pen.JoinStyle()) {
    case pjsRound: P.setJoinStyle(Qt::RoundJoin); break;
    case pjsBevel: P.setJoinStyle(Qt::BevelJoin); break;
    case pjsMiter: P.setJoinStyle(Qt::MiterJoin); break;
    }
    if (W <= 1) {
        P.setCapStyle(Cosmetic ? Qt::SquareCap : Qt::FlatCap);
        const auto& Runs = ThinPattern(Pen.Style());
        if (!Runs.empty())
            P.setDashPattern(QVector<qreal>(Runs.begin(), Runs.end()));
    } else {
        const QVector<qreal> Runs = WidePattern(Pen.Style());
        if (!Runs.isEmpty()) {
            P.setCapStyle(Qt::FlatCap);
            P.setDashPattern(Runs);
        }
    }
    return P;
}

uint32_t Rop2(TPenMode Mode, uint32_t P, uint32_t D)
{
    switch (Mode) {
    case pmBlack: return 0;
    case pmWhite: return 0xFFFFFF;
    case pmNop: return D;
    case pmNot: return ~D;
    case pmCopy: return P;
    case pmNotCopy: return ~P;
    case pmMergePenNot: return P | ~D;
    case pmMaskPenNot: return P & ~D;
    case pmMergeNotPen: return ~P | D;
    case pmMaskNotPen: return ~P & D;
    case pmMerge: return P | D;
    case pmNotMerge: return ~(P | D);
    case pmMask: return P & D;
    case pmNotMask: return ~(P & D);
    case pmXor: return P ^ D;
    case pmNotXor: return ~(P ^ D);
    }
    return P;
}

// cmSrcInvert on an image surface: Src, stretched over the logical Dest
// (mirrored as asked), XORed into every pixel of Image within the clip.
// False where the surface cannot mix pixels: the picture is then copied.
bool XorImage(QImage* Image, TCanvas& Canvas, const QImage& Src, const QRectF& Dest, bool FlipX, bool FlipY)
{
    if (!Image || Src.isNull())
        return false;
    const QImage::Format F = Image->format();
    if (F != QImage::Format_RGB32 && F != QImage::Format_ARGB32 && F != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QRect Device = ToQTransform(Canvas.Transform()).mapRect(Dest).toRect();
    if (Device.isEmpty())
        return true;
    QRegion Area(Device.intersected(Image->rect()));
    TRegion Clip;
    if (Canvas.GetClipRegion(Clip))
        Area &= Clip.Data()->Region;
    const QImage S = Src.convertToFormat(QImage::Format_RGB32);
    for (const QRect& Q : Area) {
        for (int Y = Q.top(); Y <= Q.bottom(); ++Y) {
            int Sy = static_cast<int>(static_cast<long long>(Y - Device.top()) * S.height() / Device.height());
            if (FlipY)
                Sy = S.height() - 1 - Sy;
            const QRgb* SrcLine = reinterpret_cast<const QRgb*>(S.constScanLine(Sy));
            // Written in place, as the raster pen modes do.
            QRgb* Dst = reinterpret_cast<QRgb*>(const_cast<uchar*>(Image->constScanLine(Y)));
            for (int X = Q.left(); X <= Q.right(); ++X) {
                int Sx = static_cast<int>(static_cast<long long>(X - Device.left()) * S.width() / Device.width());
                if (FlipX)
                    Sx = S.width() - 1 - Sx;
                Dst[X] ^= SrcLine[Sx] & 0xFFFFFFu;
            }
        }
    }
    return true;
}

// The drawing box of a figure: Left..Right-1, Top..Bottom-1.
QRectF ShapeBox(const TRect& R)
{
    const QRect Q = QRect(std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::abs(R.Width()), std::abs(R.Height()));
    return QRectF(Q.left(), Q.top(), std::max(0, Q.width() - 1), std::max(0, Q.height() - 1));
}

// Point on the ellipse in Box along the radial from its centre through P.
double RadialAngle(const QRectF& Box, const TPoint& P)
{
    const QPointF C = Box.center();
    return std::atan2(-(P.Y - C.y()), P.X - C.x());
}

// Points of the arc of the ellipse in Box, counter-clockwise (on screen)
// from the radial through Start to the radial through End.
QPolygonF ArcPoints(const QRectF& Box, const TPoint& Start, const TPoint& End)
{
    const double Rx = Box.width() / 2.0, Ry = Box.height() / 2.0;
    const QPointF C = Box.center();
    auto Param = [&](double Theta) {
        // The ellipse parameter whose point lies on the radial at Theta.
        return std::atan2(Rx * std::sin(Theta), Ry * std::cos(Theta));
    };
    double T0 = Param(RadialAngle(Box, Start));
    double T1 = Param(RadialAngle(Box, End));
    double Sweep = T1 - T0;
    while (Sweep <= 1e-9)
        Sweep += 2 * Pi;
    const int Steps = std::max(8, static_cast<int>(std::ceil(Sweep * std::max(Rx, Ry) / 2.0)));
    QPolygonF Out;
    for (int I = 0; I <= Steps; ++I) {
        const double T = T0 + Sweep * I / Steps;
        Out << QPointF(C.x() + Rx * std::cos(T), C.y() - Ry * std::sin(T));
    }
    return Out;
}

// Where a text stands around its reference point.
struct TTextExtent {
    double Width = 0;   // the painter's advance, unrounded
    int Ascent = 0;     // of the text's cell
    int Descent = 0;
    double ExactAscent = 0;   // where the baseline stands
    double ExactDescent = 0;
};

struct TTextBlock : TTextExtent {
    QFont Font;
};

// Measured through the canvas, which keeps what it measured per font.
// Without NeedWidth the width is left at 0 (a left-aligned text needs none).
TTextBlock LayoutText(TCanvas& Canvas, const std::string& Text, bool NeedWidth = true)
{
    TCanvasFont& F = Canvas.FontData();
    TTextBlock L;
    L.Font = F.Font;
    if (NeedWidth)
        L.Width = TextAdvanceIn(F, Text);
    L.Ascent = F.Ascent;
    L.Descent = F.Descent;
    L.ExactAscent = F.ExactAscent;
    L.ExactDescent = F.ExactDescent;
    return L;
}

// The glyphs of a text shaped in a font, kept per text and font: a chart
// draws the same labels in the same few fonts on every pass, and shaping is
// most of what drawing a short text costs. Drawn with drawGlyphRun at the
// baseline they give drawText's pixels (tests/platform/fastpaths_test.cpp).
// What a shaped text drawn over one colour leaves: the pixels of a block
// around its ink, relative to the text's reference point, those that differ
// from the colour beneath. The painter blends each glyph pixel from its
// coverage, the pen's colour and the pixel beneath alone, and puts a glyph
// where the fraction of its position says: drawn again at whole pixels
// further over the same colour, the text gives these pixels.
struct TTextInk {
    QFont Font;
    bool RightToLeft = false;
    QRgb Color = 0, Back = 0;
    QImage::Format Format = QImage::Format_Invalid;
    QPointF At;            // where the runs are drawn, from the reference point
    QRect Block;           // from the reference point
    bool Usable = false;   // the ink stays inside the block
    struct TPixel {
        uint16_t X, Y;   // in the block
        QRgb Value;
    };
    std::vector<TPixel> Pixels;
};

// The inks kept, per text, and how many pixels they hold in all.
struct TTextInks {
    std::unordered_map<std::string, std::vector<TTextInk>> Texts;
    size_t Pixels = 0;
};

struct TShapedText {
    QFont Font;
    bool RightToLeft = false;
    QList<QGlyphRun> Runs;
    qreal Ascent = 0;   // of the laid-out line: where the runs' baseline lies
    QRectF Bounds;      // of the runs' glyphs, from where they are drawn
};

using TShapedTexts = std::unordered_map<std::string, std::vector<TShapedText>>;

// The texts a thread other than the main one shapes (a report prepared in
// the background): its own, since the application's are the main thread's
// and unlocked.
TShapedTexts& ThreadShapedTexts()
{
    thread_local TShapedTexts Texts;
    return Texts;
}

const TShapedText& ShapedText(const QFont& Font, const std::string& Text, bool RightToLeft)
{
    auto& Cache = IsMainThread() ? PerApplicationCache<TShapedTexts>() : ThreadShapedTexts();
    constexpr size_t MaxTexts = 4096;
    auto It = Cache.find(Text);
    if (It != Cache.end()) {
        for (const TShapedText& T : It->second)
            if (T.Font == Font && T.RightToLeft == RightToLeft)
                return T;
    } else {
        if (Cache.size() >= MaxTexts)
            Cache.clear();
        It = Cache.emplace(Text, std::vector<TShapedText>()).first;
    }
    TShapedText T;
    T.Font = Font;
    T.RightToLeft = RightToLeft;
    QTextLayout Layout(QString::fromStdString(Text), Font);
    QTextOption Option;
    Option.setWrapMode(QTextOption::NoWrap);
    Option.setTextDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    Layout.setTextOption(Option);
    Layout.beginLayout();
    QTextLine Line = Layout.createLine();
    if (Line.isValid())
        Line.setNumColumns(static_cast<int>(Text.size()) + 1);
    Layout.endLayout();
    if (Line.isValid())
        T.Ascent = Line.ascent();
    T.Runs = Layout.glyphRuns();
    for (const QGlyphRun& Run : T.Runs)
        T.Bounds |= Run.boundingRect();
    It->second.push_back(std::move(T));
    return It->second.back();
}

// Where the text's baseline starts relative to the reference point, for the
// canvas's TA_* alignment: a text centred or aligned right starts its
// unrounded advance (or half of it) before the point, where QPainter puts
// a text so aligned.
QPointF TextOrigin(const TTextExtent& L, unsigned Align)
{
    double Ox = 0;
    if ((Align & TA_CENTER) == TA_CENTER)
        Ox = -L.Width / 2;
    else if (Align & TA_RIGHT)
        Ox = -L.Width;
    double Baseline = L.ExactAscent;
    if ((Align & TA_BASELINE) == TA_BASELINE)
        Baseline = 0;
    else if (Align & TA_BOTTOM)
        Baseline = -L.ExactDescent;
    return QPointF(Ox, Baseline);
}

// The top of the text's cell (whole pixels of ascent and descent) relative
// to the reference point, for the canvas's TA_* alignment.
int CellTop(const TTextExtent& L, unsigned Align)
{
    if ((Align & TA_BASELINE) == TA_BASELINE)
        return -L.Ascent;
    if (Align & TA_BOTTOM)
        return -L.Ascent - L.Descent;
    return 0;
}

}  // namespace

struct TCanvasSurface::TPathState {
    bool Open = false;
    QPainterPath Path;   // device coordinates
};

TCanvasSurface::TCanvasSurface(QImage* Image) : FImage(Image), FPath(std::make_unique<TPathState>()) {}

TCanvasSurface::TCanvasSurface(QPainter* Painter, QSize Size, int DpiX, int DpiY)
    : FExternal(Painter), FSize(Size), FDpiX(DpiX), FDpiY(DpiY), FPath(std::make_unique<TPathState>())
{
    if (Painter && Painter->device() && Painter->device()->devType() == QInternal::Image)
        FImage = static_cast<QImage*>(Painter->device());
}

TCanvasSurface::TCanvasSurface(QPaintDevice* Device) : FDevice(Device), FPath(std::make_unique<TPathState>())
{
    if (Device) {
        FSize = QSize(Device->width(), Device->height());
        FDpiX = Device->logicalDpiX();
        FDpiY = Device->logicalDpiY();
    }
}

TCanvasSurface::~TCanvasSurface() { Flush(); }

QPainter* TCanvasSurface::Painter()
{
    if (FExternal)
        return FExternal->isActive() ? FExternal : nullptr;
    if (FOwn)
        return FOwn.get();
    EnsureApplication();
    QPaintDevice* D = FImage ? static_cast<QPaintDevice*>(FImage) : FDevice;
    if (!D || (FImage && FImage->isNull()))
        return nullptr;
    auto P = std::make_unique<QPainter>();
    if (!P->begin(D))
        return nullptr;
    FOwn = std::move(P);
    return FOwn.get();
}

void TCanvasSurface::Flush()
{
    if (FOwn) {
        FOwn->end();
        FOwn.reset();
    }
}

void TCanvasSurface::SetPainter(QPainter* Painter)
{
    FExternal = Painter;
    FRestingPainter = nullptr;
    FPdfPainter = nullptr;
}

QSize TCanvasSurface::Size() const
{
    if (FImage && !FExternal)
        return FImage->size();
    return FSize;
}

int TCanvasSurface::DpiX() const { return FDpiX; }
int TCanvasSurface::DpiY() const { return FDpiY; }
bool TCanvasSurface::RasterModes() const { return FImage != nullptr; }

TColor TCanvasSurface::GetPixel(int X, int Y)
{
    if (!FImage || X < 0 || Y < 0 || X >= FImage->width() || Y >= FImage->height())
        return clNone;
    const QRgb C = reinterpret_cast<const QRgb*>(FImage->constScanLine(Y))[X];
    return RGB(qRed(C), qGreen(C), qBlue(C));
}

void TCanvasSurface::Notify(const QRect& R)
{
    if (!OnPainted)
        return;
    const QRect Clipped = R.intersected(QRect(QPoint(0, 0), Size()));
    if (!Clipped.isEmpty())
        OnPainted(Clipped);
}

void TCanvasSurface::SetPaper(bool Value)
{
    FPaper = Value;
    NewSheet();
}

void TCanvasSurface::NewSheet()
{
    FInked.clear();
    FInkedReach.clear();
    FInkedBounds = QRect();
}

namespace {

// Room for what is drawn where its bounds cannot be told.
const QRect Anywhere(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);

// QRect::intersects, inline: a printed page asks it for every fill against
// the texts above it.
inline bool Meet(const QRect& A, const QRect& B)
{
    return !A.isEmpty() && !B.isEmpty() && A.left() <= B.right() && B.left() <= A.right() && A.top() <= B.bottom() &&
           B.top() <= A.bottom();
}

}  // namespace

void TCanvasSurface::Inked(const QRect& R)
{
    if (!FPaper || R.isEmpty())
        return;
    FInkedReach.push_back(FInked.empty() ? R.bottom() : std::max(FInkedReach.back(), R.bottom()));
    FInked.push_back(R);
    if (FInkedBounds.isNull())
        FInkedBounds = R;
    else
        FInkedBounds.setCoords(std::min(FInkedBounds.left(), R.left()), std::min(FInkedBounds.top(), R.top()),
                               std::max(FInkedBounds.right(), R.right()), std::max(FInkedBounds.bottom(), R.bottom()));
}

bool TCanvasSurface::OverBlankPaper(TCanvas& Canvas, const TCanvasOp& Op) const
{
    if (!FPaper || Op.Kind != TCanvasOp::opFillRect)
        return false;
    TBrush& Brush = *Canvas.Brush();
    // A report's white is mostly clWhite itself: told without a QColor.
    const TColor Color = Brush.Color();
    if (Brush.Style() != bsSolid || Brush.Bitmap() || (Color != clWhite && ToQColor(Color).rgba() != 0xFFFFFFFFu))
        return false;
    const QRect Rect(std::min(Op.R.Left, Op.R.Right), std::min(Op.R.Top, Op.R.Bottom), std::abs(Op.R.Width()),
                     std::abs(Op.R.Height()));
    // A printed page is mostly drawn untransformed: the rectangle is the box.
    const QRect Box = Canvas.Transform().IsIdentity() ? Rect : ToQTransform(Canvas.Transform()).mapRect(QRectF(Rect)).toAlignedRect();
    if (!Meet(Box, FInkedBounds))
        return true;
    for (size_t I = FInked.size(); I-- > 0 && FInkedReach[I] >= Box.top();)
        if (Meet(FInked[I], Box))
            return false;
    return true;
}

void TCanvasSurface::Setup(QPainter& P, TCanvas& Canvas, QPoint Offset)
{
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setRenderHint(QPainter::SmoothPixmapTransform, false);
    TRegion Clip;
    if (Canvas.GetClipRegion(Clip))
        P.setClipRegion(Clip.Data()->Region.translated(-Offset), FExternal && &P == FExternal ? Qt::IntersectClip : Qt::ReplaceClip);
    QTransform T = ToQTransform(Canvas.Transform());
    if (!Offset.isNull())
        T *= QTransform::fromTranslate(-Offset.x(), -Offset.y());
    P.setWorldTransform(T, FExternal && &P == FExternal);
    // Opaque mode only where it is needed (gaps of styled pens): Qt
    // rasterises outlines differently in it.
    P.setBackgroundMode(Qt::TransparentMode);
    P.setBackground(ToQColor(Canvas.BackgroundColor()));
}

namespace {

// Fills Path with the canvas brush; a hatch on an opaque background first
// gets the background colour.
void FillWithBrush(QPainter& P, TCanvas& Canvas, const QPainterPath& Path)
{
    TBrush& Brush = *Canvas.Brush();
    const QBrush B = MakeBrush(Brush);
    if (B.style() == Qt::NoBrush)
        return;
    if (IsHatch(Brush.Style()) && !Brush.Bitmap() && Canvas.BackgroundMode() == bkOpaque)
        P.fillPath(Path, ToQColor(Canvas.BackgroundColor()));
    P.fillPath(Path, B);
}

// Strokes the figure through Points (closed when Closed) with the canvas pen.
// Paints the points in Color. Points that follow each other along a row or
// a column are painted as one rectangle: the same pixels, each painted as
// often as in the list, at a fraction of the cost per pixel.
void PaintPixelRuns(QPainter& P, const QPolygon& Points, const QColor& Color)
{
    const int N = static_cast<int>(Points.size());
    int I = 0;
    while (I < N) {
        const QPoint A = Points[I];
        int J = I + 1;
        int DX = 0, DY = 0;
        if (J < N) {
            const QPoint B = Points[J];
            if (B.y() == A.y() && std::abs(B.x() - A.x()) == 1)
                DX = B.x() - A.x();
            else if (B.x() == A.x() && std::abs(B.y() - A.y()) == 1)
                DY = B.y() - A.y();
        }
        if (DX != 0 || DY != 0)
            while (J < N && Points[J] == QPoint(A.x() + DX * (J - I), A.y() + DY * (J - I)))
                ++J;
        else
            J = I + 1;
        const QPoint Z = Points[J - 1];
        P.fillRect(QRect(QPoint(std::min(A.x(), Z.x()), std::min(A.y(), Z.y())),
                         QPoint(std::max(A.x(), Z.x()), std::max(A.y(), Z.y()))),
                   Color);
        I = J;
    }
}

void StrokePoints(QPainter& P, TCanvas& Canvas, const std::vector<QPoint>& Points, bool Closed)
{
    TPen& Pen = *Canvas.Pen();
    if (!PenVisible(Pen) || Points.empty())
        return;
    if (Pen.Width() <= 1 && IsPixelExact(Canvas.Transform())) {
        TPatternWalker Walker(ThinPattern(Pen.Style()));
        QPolygon On, Off;
        for (size_t I = 0; I + 1 < Points.size(); ++I)
            ThinLine(Points[I], Points[I + 1], Walker, On, Off);
        if (Closed && Points.size() > 1)
            ThinLine(Points.back(), Points.front(), Walker, On, Off);
        // A closed figure shrunk to one point (a 1 x 1 rectangle) shows it.
        if (Closed && On.isEmpty() && Off.isEmpty())
            On << Points.front();
        if (!Off.isEmpty() && Canvas.BackgroundMode() == bkOpaque)
            PaintPixelRuns(P, Off, ToQColor(Canvas.BackgroundColor()));
        if (!On.isEmpty())
            PaintPixelRuns(P, On, ToQColor(Pen.Color()));
        return;
    }
    QPainterPath Path;
    Path.moveTo(Points.front());
    for (size_t I = 1; I < Points.size(); ++I)
        Path.lineTo(Points[I]);
    if (Closed)
        Path.closeSubpath();
    P.save();
    SetGapMode(P, Canvas);
    P.strokePath(Path, MakePen(Pen));
    P.restore();
}

void StrokePath(QPainter& P, TCanvas& Canvas, const QPainterPath& Path)
{
    TPen& Pen = *Canvas.Pen();
    if (!PenVisible(Pen))
        return;
    P.save();
    SetGapMode(P, Canvas);
    P.strokePath(Path, MakePen(Pen, IsPixelExact(Canvas.Transform())));
    P.restore();
}

// Fills and outlines a figure that Qt draws itself (ellipses, rounded
// rectangles): Qt's own outline rules give the box of w x h pixels that
// leaves out the right and bottom edge.
template <typename F>
void DrawFigure(QPainter& P, TCanvas& Canvas, F Draw)
{
    TBrush& Brush = *Canvas.Brush();
    const QBrush B = MakeBrush(Brush);
    P.save();
    P.setPen(Qt::NoPen);
    if (B.style() != Qt::NoBrush) {
        if (IsHatch(Brush.Style()) && !Brush.Bitmap() && Canvas.BackgroundMode() == bkOpaque) {
            P.setBrush(ToQColor(Canvas.BackgroundColor()));
            Draw(P);
        }
        P.setBrush(B);
        Draw(P);
    }
    if (PenVisible(*Canvas.Pen())) {
        P.setBrush(Qt::NoBrush);
        P.setPen(MakePen(*Canvas.Pen(), IsPixelExact(Canvas.Transform())));
        SetGapMode(P, Canvas);
        Draw(P);
    }
    P.restore();
}

// A thin-pen rounded rectangle (an ellipse when the corners take the whole
// box) pixel for pixel: outline and fill stay inside Left..Right-1 x
// Top..Bottom-1 and touch every side. Rx, Ry: radii of the corners.
void PixelRoundRect(QPainter& P, TCanvas& Canvas, const TRect& R, double Rx, double Ry)
{
    const int X0 = std::min(R.Left, R.Right), X1 = std::max(R.Left, R.Right) - 1;
    const int Y0 = std::min(R.Top, R.Bottom), Y1 = std::max(R.Top, R.Bottom) - 1;
    if (X1 < X0 || Y1 < Y0)
        return;
    const double A = std::min(std::abs(Rx), (X1 - X0) / 2.0);
    const double B = std::min(std::abs(Ry), (Y1 - Y0) / 2.0);
    // Extent of the shape across a row (or, swapped, down a column).
    auto Span = [](int V, int V0, int V1, double Radius, int W0, int W1, double OtherRadius, double& Lo, double& Hi) {
        double C;
        if (V < V0 + Radius)
            C = V0 + Radius;
        else if (V > V1 - Radius)
            C = V1 - Radius;
        else {
            Lo = W0;
            Hi = W1;
            return;
        }
        const double D = Radius > 0 ? (V - C) / Radius : 0;
        const double T = 1.0 - D * D;
        const double Half = T <= 0 ? 0.0 : OtherRadius * std::sqrt(T);
        Lo = W0 + OtherRadius - Half;
        Hi = W1 - OtherRadius + Half;
    };
    QPainterPath Fill;
    for (int Y = Y0; Y <= Y1; ++Y) {
        double Lo, Hi;
        Span(Y, Y0, Y1, B, X0, X1, A, Lo, Hi);
        const int L = static_cast<int>(std::ceil(Lo - 1e-9)), Rr = static_cast<int>(std::floor(Hi + 1e-9));
        if (Rr >= L)
            Fill.addRect(L, Y, Rr - L + 1, 1);
    }
    FillWithBrush(P, Canvas, Fill);
    TPen& Pen = *Canvas.Pen();
    if (!PenVisible(Pen))
        return;
    QPolygon Outline;
    for (int X = X0; X <= X1; ++X) {
        double Lo, Hi;
        Span(X, X0, X1, A, Y0, Y1, B, Lo, Hi);
        Outline << QPoint(X, static_cast<int>(std::lround(Lo))) << QPoint(X, static_cast<int>(std::lround(Hi)));
    }
    for (int Y = Y0; Y <= Y1; ++Y) {
        double Lo, Hi;
        Span(Y, Y0, Y1, B, X0, X1, A, Lo, Hi);
        Outline << QPoint(static_cast<int>(std::lround(Lo)), Y) << QPoint(static_cast<int>(std::lround(Hi)), Y);
    }
    P.save();
    P.setPen(QPen(ToQColor(Pen.Color()), 0));
    P.drawPoints(Outline);
    P.restore();
}

std::vector<QPoint> ToQPoints(const std::vector<TPoint>& Pts)
{
    std::vector<QPoint> Out;
    Out.reserve(Pts.size());
    for (const TPoint& P : Pts)
        Out.emplace_back(P.X, P.Y);
    return Out;
}

QPainterPath PolygonPath(const std::vector<TPoint>& Pts)
{
    QPolygonF Poly;
    for (const TPoint& P : Pts)
        Poly << QPointF(P.X, P.Y);
    QPainterPath Path;
    Path.setFillRule(Qt::OddEvenFill);
    Path.addPolygon(Poly);
    Path.closeSubpath();
    return Path;
}

// The box of Rectangle/Ellipse/RoundRect, moved in for psInsideFrame.
QRectF FrameBox(TCanvas& Canvas, const TRect& R)
{
    QRectF Box = ShapeBox(R);
    TPen& Pen = *Canvas.Pen();
    if (Pen.Style() == psInsideFrame && Pen.Width() > 1) {
        const double H = (Pen.Width() - 1) / 2.0;
        Box.adjust(H, H, -H, -H);
    }
    return Box;
}

// The outline of an arc-like figure, in logical coordinates.
QPainterPath ArcPath(const TCanvasOp& Op)
{
    const QRectF Box = ShapeBox(Op.R);
    const QPolygonF Arc = ArcPoints(Box, Op.Pts[0], Op.Pts[1]);
    QPainterPath Path;
    Path.setFillRule(Qt::OddEvenFill);
    if (Op.Kind == TCanvasOp::opPie) {
        Path.moveTo(Box.center());
        Path.lineTo(Arc.front());
    } else {
        Path.moveTo(Arc.front());
    }
    for (int I = 1; I < Arc.size(); ++I)
        Path.lineTo(Arc[I]);
    if (Op.Kind != TCanvasOp::opArc)
        Path.closeSubpath();
    return Path;
}

// Logical bounds of a figure operation (text excluded).
QRectF OpBounds(const TCanvasOp& Op)
{
    QRectF B;
    if (!Op.Pts.empty() && Op.Kind != TCanvasOp::opArc && Op.Kind != TCanvasOp::opPie && Op.Kind != TCanvasOp::opChord) {
        double L = Op.Pts[0].X, T = Op.Pts[0].Y, R = L, Bt = T;
        for (const TPoint& P : Op.Pts) {
            L = std::min<double>(L, P.X);
            R = std::max<double>(R, P.X);
            T = std::min<double>(T, P.Y);
            Bt = std::max<double>(Bt, P.Y);
        }
        B = QRectF(QPointF(L, T), QPointF(R + 1, Bt + 1));
    } else {
        B = QRectF(QPointF(std::min(Op.R.Left, Op.R.Right), std::min(Op.R.Top, Op.R.Bottom)),
                   QPointF(std::max(Op.R.Left, Op.R.Right), std::max(Op.R.Top, Op.R.Bottom)));
    }
    return B;
}

}  // namespace

void TCanvasSurface::PaintShape(TCanvas& Canvas, const TCanvasOp& Op, QPainter& P)
{
    switch (Op.Kind) {
    case TCanvasOp::opLine:
    case TCanvasOp::opPolyline: {
        const std::vector<QPoint> Points = ToQPoints(Op.Pts);
        if (!StrokeThinSolid(Canvas, P, Points, false))
            StrokePoints(P, Canvas, Points, false);
        break;
    }
    case TCanvasOp::opPolyBezier: {
        if (Op.Pts.size() < 4)
            break;
        QPainterPath Path;
        Path.moveTo(Op.Pts[0].X, Op.Pts[0].Y);
        for (size_t I = 1; I + 2 < Op.Pts.size(); I += 3)
            Path.cubicTo(Op.Pts[I].X, Op.Pts[I].Y, Op.Pts[I + 1].X, Op.Pts[I + 1].Y, Op.Pts[I + 2].X, Op.Pts[I + 2].Y);
        StrokePath(P, Canvas, Path);
        break;
    }
    case TCanvasOp::opPolygon:
        if (Op.Pts.size() >= 2)
            FillWithBrush(P, Canvas, PolygonPath(Op.Pts));
        if (const std::vector<QPoint> Points = ToQPoints(Op.Pts); !StrokeThinSolid(Canvas, P, Points, true))
            StrokePoints(P, Canvas, Points, true);
        break;
    case TCanvasOp::opRectangle: {
        const QRect Q = ShapeBox(Op.R).toRect();
        QPainterPath Fill;
        Fill.addRect(ShapeBox(Op.R));
        FillWithBrush(P, Canvas, Fill);
        if (Q.width() >= 0 && Q.height() >= 0 && !(Op.R.Width() == 0 || Op.R.Height() == 0)) {
            TPen& Pen = *Canvas.Pen();
            if (Pen.Width() > 1) {
                QPainterPath Frame;
                Frame.addRect(FrameBox(Canvas, Op.R));
                StrokePath(P, Canvas, Frame);
            } else {
                StrokePoints(P, Canvas,
                             {Q.topLeft(), QPoint(Q.left() + Q.width(), Q.top()),
                              QPoint(Q.left() + Q.width(), Q.top() + Q.height()), QPoint(Q.left(), Q.top() + Q.height())},
                             true);
            }
        }
        break;
    }
    case TCanvasOp::opRoundRect: {
        TPen& Pen = *Canvas.Pen();
        if (IsPixelExact(Canvas.Transform()) && Pen.Width() <= 1 && !PenStyled(Pen)) {
            PixelRoundRect(P, Canvas, Op.R, Op.A / 2.0, Op.B / 2.0);
            break;
        }
        const QRectF Box = FrameBox(Canvas, Op.R);
        const double Rx = std::abs(Op.A) / 2.0, Ry = std::abs(Op.B) / 2.0;
        DrawFigure(P, Canvas, [&](QPainter& Q) { Q.drawRoundedRect(Box, Rx, Ry); });
        break;
    }
    case TCanvasOp::opEllipse: {
        TPen& Pen = *Canvas.Pen();
        if (IsPixelExact(Canvas.Transform()) && Pen.Width() <= 1 && !PenStyled(Pen)) {
            PixelRoundRect(P, Canvas, Op.R, std::abs(Op.R.Width()), std::abs(Op.R.Height()));
            break;
        }
        const QRectF Box = FrameBox(Canvas, Op.R);
        DrawFigure(P, Canvas, [&](QPainter& Q) { Q.drawEllipse(Box); });
        break;
    }
    case TCanvasOp::opArc:
    case TCanvasOp::opPie:
    case TCanvasOp::opChord: {
        if (Op.Pts.size() < 2 || Op.R.Width() == 0 || Op.R.Height() == 0)
            break;
        const QPainterPath Path = ArcPath(Op);
        if (Op.Kind != TCanvasOp::opArc)
            FillWithBrush(P, Canvas, Path);
        StrokePath(P, Canvas, Path);
        break;
    }
    default:
        break;
    }
}

void TCanvasSurface::PaintText(TCanvas& Canvas, const TCanvasOp& Op, QPainter& P, QRect& Touched)
{
    const QString Text = QString::fromStdString(Op.Text);
    const TTextBlock L = LayoutText(Canvas, Op.Text);
    const QColor Color = ToQColor(Canvas.Font()->Color());
    const bool Opaque = Canvas.BackgroundMode() == bkOpaque;
    const QColor Back = ToQColor(Canvas.BackgroundColor());
    P.setFont(L.Font);
    P.setBackgroundMode(Qt::TransparentMode);

    if (Op.Kind == TCanvasOp::opTextRectFormat) {
        const QRectF Box = QRectF(QRect(Op.R.Left, Op.R.Top, Op.R.Width(), Op.R.Height()));
        const unsigned F = static_cast<unsigned>(Op.A);
        int Flags = 0;
        Flags |= (F & tfRight) ? Qt::AlignRight : (F & tfCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
        Flags |= (F & tfBottom) ? Qt::AlignBottom : (F & tfVerticalCenter) ? Qt::AlignVCenter : Qt::AlignTop;
        QString Shown = Text;
        if (F & tfWordBreak)
            Flags |= Qt::TextWordWrap;
        if (F & (tfEndEllipsis | tfPathEllipsis))
            Shown = QFontMetrics(L.Font).elidedText(Text, (F & tfPathEllipsis) ? Qt::ElideMiddle : Qt::ElideRight,
                                                    static_cast<int>(Box.width()));
        if (!(F & tfNoClip))
            P.setClipRect(Box, Qt::IntersectClip);
        if (Opaque) {
            const QRectF Used = P.boundingRect(Box, Flags, Shown);
            P.fillRect(Used, Back);
        }
        P.setPen(Color);
        P.drawText(Box, Flags, Shown);
        Touched = P.worldTransform().mapRect(Box).toAlignedRect();
        return;
    }

    const int X = Op.Pts.empty() ? 0 : Op.Pts[0].X;
    const int Y = Op.Pts.empty() ? 0 : Op.Pts[0].Y;
    const QPointF Origin = TextOrigin(L, Canvas.TextAlign());
    const double Ox = Origin.x();
    const double Baseline = Origin.y();

    if (Op.Kind == TCanvasOp::opTextRect) {
        const QRectF Box(QRect(Op.R.Left, Op.R.Top, Op.R.Width(), Op.R.Height()));
        P.setClipRect(Box, Qt::IntersectClip);
        if (Opaque)
            P.fillRect(Box, Back);
        Touched = P.worldTransform().mapRect(Box).toAlignedRect();
    }
    P.translate(X, Y);
    const int Orientation = Canvas.Font()->Orientation();
    if (Orientation != 0)
        P.rotate(-Orientation / 10.0);
    const QRectF Cell(Ox, CellTop(L, Canvas.TextAlign()), L.Width, L.Ascent + L.Descent);
    if (Opaque && Op.Kind == TCanvasOp::opTextOut)
        P.fillRect(Cell, Back);
    P.setPen(Color);
    // Underlines and strike-outs are placed a little differently on glyph
    // runs: decorated text is shaped by drawText each time.
    const bool Decorated = L.Font.underline() || L.Font.strikeOut() || L.Font.overline();
    const bool RightToLeft = (Canvas.TextAlign() & TA_RTLREADING) != 0;
    if (Op.Kind == TCanvasOp::opTextOut && !Decorated && !Op.Text.empty() && Op.Text.find('\n') == std::string::npos) {
        const TShapedText& Shaped = ShapedText(L.Font, Op.Text, RightToLeft);
        for (const QGlyphRun& Run : Shaped.Runs)
            P.drawGlyphRun(QPointF(Ox, Baseline - Shaped.Ascent), Run);
    } else {
        P.setLayoutDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        P.drawText(QPointF(Ox, Baseline), Text);
    }
    if (Op.Kind == TCanvasOp::opTextOut)
        Touched = P.worldTransform().mapRect(Cell).toAlignedRect().adjusted(-2, -2, 2, 2);
}

bool TCanvasSurface::PaintTextOverColor(TCanvas& Canvas, const TCanvasOp& Op)
{
    // The kept inks are the main thread's; elsewhere the painter writes.
    if (FExternal || !FOwn || !FImage || !IsMainThread() || Op.Text.empty() || Op.Pts.empty() ||
        Canvas.BackgroundMode() == bkOpaque ||
        Canvas.Font()->Orientation() != 0 || Op.Text.find('\n') != std::string::npos)
        return false;
    const QImage::Format Format = FImage->format();
    if (Format != QImage::Format_RGB32 && Format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const TCanvasTransform& Tr = Canvas.Transform();
    if (!IsPixelExact(Tr))
        return false;
    const TTextBlock L = LayoutText(Canvas, Op.Text);
    if (L.Font.underline() || L.Font.strikeOut() || L.Font.overline())
        return false;
    const bool RightToLeft = (Canvas.TextAlign() & TA_RTLREADING) != 0;
    const TShapedText& Shaped = ShapedText(L.Font, Op.Text, RightToLeft);
    const QPointF Origin = TextOrigin(L, Canvas.TextAlign());
    const QPointF At(Origin.x(), Origin.y() - Shaped.Ascent);
    // The text's reference point on the image, and the block around its
    // ink: all in the image and the clip, all of one colour.
    const QPoint Ref(Op.Pts[0].X + static_cast<int>(Tr.DX), Op.Pts[0].Y + static_cast<int>(Tr.DY));
    const QRect Block = Shaped.Bounds.translated(At).toAlignedRect().adjusted(-3, -3, 3, 3);
    const QRect Target = Block.translated(Ref);
    QRect Area(QPoint(0, 0), FImage->size());
    const TCanvas::TClipState& ClipState = Canvas.FClip;
    if (ClipState.HasClip) {
        const QRegion& Clip = ClipState.Clip.Data()->Region;
        if (Clip.rectCount() > 1)
            return false;
        Area = Area.intersected(Clip.boundingRect());
    }
    if (!Area.contains(Target))
        return false;
    uchar* const Bits = const_cast<uchar*>(FImage->constBits());
    const qsizetype Stride = FImage->bytesPerLine();
    const auto Row = [&](int Y) { return reinterpret_cast<QRgb*>(Bits + (Target.top() + Y) * Stride) + Target.left(); };
    // The first row of one colour, every other row as the first.
    const QRgb Back = Row(0)[0];
    const int Width = Target.width(), Height = Target.height();
    QRgb Differ = 0;
    for (int X = 0; X < Width; ++X)
        Differ |= Row(0)[X] ^ Back;
    if (Differ != 0)
        return false;
    for (int Y = 1; Y < Height; ++Y)
        if (std::memcmp(Row(Y), Row(0), static_cast<size_t>(Width) * sizeof(QRgb)) != 0)
            return false;
    const QRgb Color = ToQColor(Canvas.Font()->Color()).rgba();
    auto& Inks = PerApplicationCache<TTextInks>();
    std::vector<TTextInk>* Kept = nullptr;
    if (auto It = Inks.Texts.find(Op.Text); It != Inks.Texts.end())
        Kept = &It->second;
    const TTextInk* Ink = nullptr;
    if (Kept)
        for (const TTextInk& I : *Kept)
            if (I.Color == Color && I.Back == Back && I.Format == Format && I.At.x() == At.x() && I.At.y() == At.y() &&
                I.RightToLeft == RightToLeft && I.Font == L.Font) {
                Ink = &I;
                break;
            }
    if (!Ink) {
        // Drawn once over the colour as PaintText draws it. Kept within
        // a few megabytes, for texts of a label's size.
        constexpr size_t MaxPixels = 1 << 20, MaxBlock = 64 * 1024, MaxInks = 8, MaxTexts = 4096;
        if (static_cast<size_t>(Block.width()) * static_cast<size_t>(Block.height()) > MaxBlock)
            return false;
        if (Inks.Pixels > MaxPixels || Inks.Texts.size() > MaxTexts) {
            Inks.Texts.clear();
            Inks.Pixels = 0;
            Kept = nullptr;
        }
        if (!Kept)
            Kept = &Inks.Texts[Op.Text];
        if (Kept->size() >= MaxInks) {
            for (const TTextInk& I : *Kept)
                Inks.Pixels -= I.Pixels.size();
            Kept->clear();
        }
        TTextInk I;
        I.Font = L.Font;
        I.RightToLeft = RightToLeft;
        I.Color = Color;
        I.Back = Back;
        I.Format = Format;
        I.At = At;
        I.Block = Block;
        QImage Scratch(Block.size(), Format);
        Scratch.fill(Back);
        {
            QPainter P(&Scratch);
            P.setRenderHint(QPainter::Antialiasing, false);
            P.setRenderHint(QPainter::SmoothPixmapTransform, false);
            P.setFont(L.Font);
            P.setBackgroundMode(Qt::TransparentMode);
            P.setPen(QColor::fromRgba(Color));
            for (const QGlyphRun& Run : Shaped.Runs)
                P.drawGlyphRun(At - QPointF(Block.topLeft()), Run);
        }
        I.Usable = true;
        for (int Y = 0; Y < Scratch.height(); ++Y) {
            const QRgb* Line = reinterpret_cast<const QRgb*>(Scratch.constScanLine(Y));
            for (int X = 0; X < Scratch.width(); ++X) {
                if (Line[X] == Back)
                    continue;
                // Ink on the block's edge may go on beyond it.
                I.Usable &= X > 0 && Y > 0 && X + 1 < Scratch.width() && Y + 1 < Scratch.height();
                I.Pixels.push_back({static_cast<uint16_t>(X), static_cast<uint16_t>(Y), Line[X]});
            }
        }
        Inks.Pixels += I.Pixels.size();
        Kept->push_back(std::move(I));
        Ink = &Kept->back();
    }
    if (!Ink->Usable)
        return false;
    uchar* const Corner = Bits + Target.top() * Stride + Target.left() * qsizetype{sizeof(QRgb)};
    for (const TTextInk::TPixel& P : Ink->Pixels)
        reinterpret_cast<QRgb*>(Corner + P.Y * Stride)[P.X] = P.Value;
    // What PaintText reports for the text.
    const QRectF Cell(Origin.x(), CellTop(L, Canvas.TextAlign()), L.Width, L.Ascent + L.Descent);
    Inked(Anywhere);
    Notify(Cell.translated(Ref).toAlignedRect().adjusted(-2, -2, 2, 2));
    return true;
}

const QString& TCanvasSurface::PrintedText(const std::string& Text)
{
    unsigned char Bits = 0;
    for (char Ch : Text)
        Bits |= static_cast<unsigned char>(Ch);
    // ASCII widens to the same code units; shared with a copy the painter
    // kept, the string is made anew rather than written under that copy.
    if ((Bits & 0x80) || !FPrintedText.isDetached()) {
        FPrintedText = QString::fromStdString(Text);
        return FPrintedText;
    }
    FPrintedText.resize(static_cast<qsizetype>(Text.size()));
    char16_t* To = reinterpret_cast<char16_t*>(FPrintedText.data());
    for (char Ch : Text)
        *To++ = static_cast<char16_t>(static_cast<unsigned char>(Ch));
    return FPrintedText;
}

// A print job's texts by a hash of their font and characters: those seen
// once by the hash alone, those seen again with their glyphs. A slot holds
// the last text that came to it.
struct TCanvasSurface::TShapedTexts {
    static constexpr size_t SeenSlots = 1024, ShapedSlots = 256;
    struct TShaped {
        size_t Hash = 0;
        std::shared_ptr<TCanvasFont> Font;   // kept, so that the same object means the same font
        std::string Text;
        QList<QGlyphRun> Runs;
        // From the baseline up to where the runs' places start.
        qreal Ascent = 0;
    };
    std::array<size_t, SeenSlots> Seen{};
    std::array<TShaped, ShapedSlots> Shaped;
};

namespace {

bool PrintableAscii(const std::string& Text)
{
    return std::all_of(Text.begin(), Text.end(), [](char Ch) { return Ch >= ' ' && Ch <= '~'; });
}

}  // namespace

void TCanvasSurface::DrawPrintedText(QPainter& P, const QPointF& At, const std::shared_ptr<TCanvasFont>& Data,
                                     const std::string& Text)
{
    // Printable ASCII in a font that holds all of it is one run of one
    // font, read left to right: its glyphs stand where the painter's own
    // shaping puts them.
    if (!Data->AsciiGlyphs || !PrintableAscii(Text)) {
        P.drawText(At, PrintedText(Text));
        return;
    }
    if (!FShaped)
        FShaped = std::make_unique<TShapedTexts>();
    TShapedTexts& S = *FShaped;
    const size_t Hash = std::hash<std::string>()(Text) ^ (reinterpret_cast<uintptr_t>(Data.get()) * 0x9E3779B97F4A7C15ull);
    TShapedTexts::TShaped& Slot = S.Shaped[Hash % TShapedTexts::ShapedSlots];
    if (Slot.Hash == Hash && Slot.Font == Data && Slot.Text == Text) {
        for (const QGlyphRun& Run : Slot.Runs)
            P.drawGlyphRun(QPointF(At.x(), At.y() - Slot.Ascent), Run);
        return;
    }
    size_t& Seen = S.Seen[Hash % TShapedTexts::SeenSlots];
    if (Seen != Hash) {
        Seen = Hash;
        P.drawText(At, PrintedText(Text));
        return;
    }
    // Seen before: shaped in the painter's font for its device, as its
    // drawText shapes it.
    QTextLayout Layout(PrintedText(Text), P.font(), P.device());
    const QTextLine Line = LayOutOneLine(Layout);
    if (!Line.isValid()) {
        P.drawText(At, PrintedText(Text));
        return;
    }
    Slot.Hash = Hash;
    Slot.Font = Data;
    Slot.Text = Text;
    Slot.Runs = Layout.glyphRuns();
    Slot.Ascent = Line.ascent();
    for (const QGlyphRun& Run : Slot.Runs)
        P.drawGlyphRun(QPointF(At.x(), At.y() - Slot.Ascent), Run);
}

bool TCanvasSurface::PaintPrintedText(TCanvas& Canvas, const TCanvasOp& Op, QPainter& P)
{
    // A print job writes every change of its painter's state to the page:
    // the save, transform and restore around each text would be most of
    // what a list of labels writes and costs. A text that needs none of it
    // (no transform, clip, rotation, decoration, background, right-to-left
    // reading or line breaks) is drawn where the painter rests, with the
    // same font, colour and origin.
    if (!FExternal || &P != FExternal)
        return false;
    if (&P != FPdfPainter) {
        if (!P.paintEngine() || P.paintEngine()->type() != QPaintEngine::Pdf)
            return false;
        FPdfPainter = &P;
    }
    if (Op.Text.empty() || Op.Pts.empty() || Op.Text.find('\n') != std::string::npos)
        return false;
    TFont& F = *Canvas.Font();
    if (F.Orientation() != 0 || F.Style().Contains(fsUnderline) || F.Style().Contains(fsStrikeOut))
        return false;
    if (Canvas.BackgroundMode() == bkOpaque || (Canvas.TextAlign() & TA_RTLREADING) || !Canvas.Transform().IsIdentity() ||
        P.backgroundMode() != Qt::TransparentMode)
        return false;
    if (Canvas.HasClip())
        return false;
    // A left-aligned text starts at its reference point: it is measured
    // only for somebody who follows what is painted. The font is the one
    // the canvas keeps, not a copy.
    const unsigned Align = Canvas.TextAlign();
    const std::shared_ptr<TCanvasFont>& Data = Canvas.FontDataShared();
    TCanvasFont& CF = *Data;
    const QFont& Font = CF.Font;
    if (!CF.Undecorated)
        return false;
    TTextExtent L;
    if ((Align & TA_CENTER) != TA_LEFT || OnPainted)
        L.Width = TextAdvanceIn(CF, Op.Text);
    L.Ascent = CF.Ascent;
    L.Descent = CF.Descent;
    L.ExactAscent = CF.ExactAscent;
    L.ExactDescent = CF.ExactDescent;
    // The font and pen stay on the painter from one text to the next
    // (whatever else is drawn saves and restores around itself): changed
    // only when they differ.
    const bool Resting = FRestingPainter == &P;
    FRestingPainter = &P;
    if (!Resting || (Data != FRestingFontData && !(FRestingFont == Font))) {
        P.setFont(Font);
        FRestingFont = Font;
    }
    FRestingFontData = Data;
    const TColor Color = F.Color();
    if (!Resting || Color != FRestingColor) {
        P.setPen(ToQColor(Color));
        FRestingColor = Color;
    }
    if (P.layoutDirection() != Qt::LeftToRight)
        P.setLayoutDirection(Qt::LeftToRight);
    const QPointF Origin = TextOrigin(L, Align);
    const int X = Op.Pts[0].X, Y = Op.Pts[0].Y;
    if (FPaper) {
        // Taken before the text is drawn, while its characters and the
        // font's measures are at hand: drawing goes through much memory.
        // The glyphs' ink lies within the font's box at the first pen
        // position and at the last, which is at most the text's advance on:
        // for printable ASCII a bound from the kept advances and kerning,
        // else the measured width with an em of room for glyphs of another
        // font.
        const bool Measured = (Align & TA_CENTER) != TA_LEFT;
        int Advance = Measured ? static_cast<int>(std::ceil(L.Width)) : 0;
        const bool Ascii = Measured || AsciiWidthBound(CF, Op.Text, Advance);
        QRect Box = CF.InkBox;
        if (!Ascii) {
            Advance = static_cast<int>(std::ceil(TextAdvanceIn(CF, Op.Text)));
            const int Em = Box.height();
            Box.adjust(-Em, -Em, Em, Em);
        }
        Box.setRight(Box.right() + Advance);
        Inked(Box.translated(static_cast<int>(std::floor(X + Origin.x())), static_cast<int>(std::floor(Y + Origin.y()))).adjusted(0, 0, 1, 1));
    }
    DrawPrintedText(P, QPointF(X + Origin.x(), Y + Origin.y()), Data, Op.Text);
    if (OnPainted) {
        const QRectF Cell(X + Origin.x(), Y + CellTop(L, Align), L.Width, L.Ascent + L.Descent);
        Notify(P.worldTransform().mapRect(Cell).toAlignedRect().adjusted(-2, -2, 2, 2));
    }
    return true;
}

void TCanvasSurface::PaintPathOp(TCanvas& Canvas, const TCanvasOp& Op)
{
    TPathState& S = *FPath;
    switch (Op.Kind) {
    case TCanvasOp::opBeginPath:
        S.Open = true;
        S.Path = QPainterPath();
        S.Path.setFillRule(Qt::OddEvenFill);
        return;
    case TCanvasOp::opEndPath:
        S.Open = false;
        return;
    case TCanvasOp::opAbortPath:
        S.Open = false;
        S.Path = QPainterPath();
        return;
    case TCanvasOp::opCloseFigure:
        if (S.Open)
            S.Path.closeSubpath();
        return;
    case TCanvasOp::opWidenPath: {
        if (S.Open || S.Path.isEmpty())
            return;
        const TCanvasTransform& T = Canvas.Transform();
        QPainterPathStroker Stroker;
        Stroker.setWidth(std::max(1.0, std::max(1, Canvas.Pen()->Width()) * (std::abs(T.ScaleX) + std::abs(T.ScaleY)) / 2.0));
        const QPen Pen = MakePen(*Canvas.Pen());
        Stroker.setCapStyle(Pen.capStyle());
        Stroker.setJoinStyle(Pen.joinStyle());
        S.Path = Stroker.createStroke(S.Path);
        S.Path.setFillRule(Qt::WindingFill);
        return;
    }
    case TCanvasOp::opClipPath: {
        if (S.Open)
            return;
        const QRegion R = PathToRegion(S.Path);
        S.Path = QPainterPath();
        Canvas.ApplyClip(FromQRegion(R), static_cast<TRegionCombine>(Op.A));
        return;
    }
    case TCanvasOp::opStrokePath:
    case TCanvasOp::opFillPath:
    case TCanvasOp::opStrokeAndFillPath: {
        if (S.Open)
            return;
        const QPainterPath Path = S.Path;
        S.Path = QPainterPath();
        QPainter* P = Painter();
        if (!P || Path.isEmpty())
            return;
        P->save();
        Setup(*P, Canvas, QPoint());
        // The path is in device coordinates already; pen widths still scale.
        const QTransform T = ToQTransform(Canvas.Transform());
        P->setWorldTransform(QTransform(), FExternal == P);
        if (Op.Kind != TCanvasOp::opStrokePath) {
            QPainterPath Inverse = T.inverted().map(Path);
            P->setWorldTransform(T, FExternal == P);
            FillWithBrush(*P, Canvas, Inverse);
        }
        if (Op.Kind != TCanvasOp::opFillPath) {
            P->setWorldTransform(T, FExternal == P);
            StrokePath(*P, Canvas, T.inverted().map(Path));
        }
        P->restore();
        Inked(Anywhere);
        Notify(Path.boundingRect().toAlignedRect().adjusted(-Canvas.Pen()->Width() - 2, -Canvas.Pen()->Width() - 2,
                                                           Canvas.Pen()->Width() + 2, Canvas.Pen()->Width() + 2));
        return;
    }
    default:
        return;
    }
}

void TCanvasSurface::AddToPath(TCanvas& Canvas, const TCanvasOp& Op)
{
    QPainterPath Figure;
    switch (Op.Kind) {
    case TCanvasOp::opLine:
    case TCanvasOp::opPolyline: {
        if (Op.Pts.empty())
            return;
        const QTransform T = ToQTransform(Canvas.Transform());
        const QPointF Start = T.map(QPointF(Op.Pts[0].X, Op.Pts[0].Y));
        if (FPath->Path.elementCount() == 0 || FPath->Path.currentPosition() != Start)
            FPath->Path.moveTo(Start);
        for (size_t I = 1; I < Op.Pts.size(); ++I)
            FPath->Path.lineTo(T.map(QPointF(Op.Pts[I].X, Op.Pts[I].Y)));
        return;
    }
    case TCanvasOp::opPolyBezier: {
        if (Op.Pts.size() < 4)
            return;
        const QTransform T = ToQTransform(Canvas.Transform());
        auto M = [&](size_t I) { return T.map(QPointF(Op.Pts[I].X, Op.Pts[I].Y)); };
        if (FPath->Path.elementCount() == 0 || FPath->Path.currentPosition() != M(0))
            FPath->Path.moveTo(M(0));
        for (size_t I = 1; I + 2 < Op.Pts.size(); I += 3)
            FPath->Path.cubicTo(M(I), M(I + 1), M(I + 2));
        return;
    }
    case TCanvasOp::opPolygon: Figure = PolygonPath(Op.Pts); break;
    case TCanvasOp::opRectangle: Figure.addRect(ShapeBox(Op.R)); break;
    case TCanvasOp::opRoundRect: Figure.addRoundedRect(ShapeBox(Op.R), std::abs(Op.A) / 2.0, std::abs(Op.B) / 2.0); break;
    case TCanvasOp::opEllipse: Figure.addEllipse(ShapeBox(Op.R)); break;
    case TCanvasOp::opArc:
    case TCanvasOp::opPie:
    case TCanvasOp::opChord:
        if (Op.Pts.size() < 2)
            return;
        Figure = ArcPath(Op);
        break;
    case TCanvasOp::opTextOut: {
        if (Op.Pts.empty())
            return;
        const QString Text = QString::fromStdString(Op.Text);
        const TTextBlock L = LayoutText(Canvas, Op.Text);
        QPainterPath Glyphs;
        Glyphs.addText(TextOrigin(L, Canvas.TextAlign()), L.Font, Text);
        QTransform Local;
        Local.translate(Op.Pts[0].X, Op.Pts[0].Y);
        if (Canvas.Font()->Orientation() != 0)
            Local.rotate(-Canvas.Font()->Orientation() / 10.0);
        Figure = Local.map(Glyphs);
        break;
    }
    default:
        return;
    }
    FPath->Path.addPath(ToQTransform(Canvas.Transform()).map(Figure));
}

void TCanvasSurface::Paint(TCanvas& Canvas, const TCanvasOp& Op)
{
    switch (Op.Kind) {
    case TCanvasOp::opClipRegion:
    case TCanvasOp::opClipNone:
        return;   // the canvas keeps the clip; it is applied per operation
    case TCanvasOp::opBeginPath:
    case TCanvasOp::opEndPath:
    case TCanvasOp::opAbortPath:
    case TCanvasOp::opCloseFigure:
    case TCanvasOp::opStrokePath:
    case TCanvasOp::opFillPath:
    case TCanvasOp::opStrokeAndFillPath:
    case TCanvasOp::opWidenPath:
    case TCanvasOp::opClipPath:
        PaintPathOp(Canvas, Op);
        return;
    default:
        break;
    }
    if (FPath->Open) {
        AddToPath(Canvas, Op);
        return;
    }
    // A thin line is written into the image, with no painter needed: opening
    // one for it alone (the one segment a sweeping plot adds a frame) costs
    // many times the line.
    if (Op.Kind == TCanvasOp::opLine && (PaintThinLine(Canvas, Op) || PaintTwoPixelLine(Canvas, Op)))
        return;
    QPainter* P = Painter();
    if (!P)
        return;
    if (OverBlankPaper(Canvas, Op))
        return;

    if (Op.Kind == TCanvasOp::opRectangle && PaintPlainRectangle(Canvas, Op))
        return;
    if (Op.Kind == TCanvasOp::opPolygon && PaintPlainPolygon(Canvas, Op))
        return;
    if (Op.Kind == TCanvasOp::opTextOut && (PaintTextOverColor(Canvas, Op) || PaintPrintedText(Canvas, Op, *P)))
        return;

    const QTransform T = ToQTransform(Canvas.Transform());
    const bool Text = Op.Kind == TCanvasOp::opTextOut || Op.Kind == TCanvasOp::opTextRect || Op.Kind == TCanvasOp::opTextRectFormat;
    const bool Figure = !Text && Op.Kind != TCanvasOp::opFillRect && Op.Kind != TCanvasOp::opFrameRect &&
                        Op.Kind != TCanvasOp::opSetPixel && Op.Kind != TCanvasOp::opStretchDraw;
    const int PenExtra = static_cast<int>(std::ceil(std::max(1, Canvas.Pen()->Width()) * std::max(std::abs(Canvas.Transform().ScaleX), std::abs(Canvas.Transform().ScaleY)))) + 2;
    QRect Touched;
    if (!Text)
        Touched = T.mapRect(OpBounds(Op)).toAlignedRect().adjusted(-PenExtra, -PenExtra, PenExtra, PenExtra);

    const TPenMode Mode = Canvas.Pen()->Mode();
    if (Figure && Mode != pmCopy && RasterModes()) {
        // Paint the figure into a scratch image, then mix each painted pixel
        // into the surface with the pen's raster operation.
        QRect Box = Touched.intersected(QRect(QPoint(0, 0), FImage->size()));
        TRegion Clip;
        if (Canvas.GetClipRegion(Clip))
            Box = Box.intersected(Clip.Data()->Region.boundingRect());
        if (Box.isEmpty())
            return;
        QImage Mask(Box.size(), QImage::Format_ARGB32_Premultiplied);
        Mask.fill(0);
        {
            QPainter M(&Mask);
            Setup(M, Canvas, Box.topLeft());
            PaintShape(Canvas, Op, M);
        }
        for (int Y = 0; Y < Box.height(); ++Y) {
            const QRgb* Src = reinterpret_cast<const QRgb*>(Mask.constScanLine(Y));
            // Written in place: the painter over the image (if any) paints
            // into the same pixels and keeps no copy of them.
            QRgb* Dst = reinterpret_cast<QRgb*>(const_cast<uchar*>(FImage->constScanLine(Box.top() + Y))) + Box.left();
            for (int X = 0; X < Box.width(); ++X) {
                if (qAlpha(Src[X]) == 0)
                    continue;
                const uint32_t Pen = Src[X] & 0xFFFFFFu;
                Dst[X] = 0xFF000000u | (Rop2(Mode, Pen, Dst[X] & 0xFFFFFFu) & 0xFFFFFFu);
            }
        }
        Notify(Box);
        return;
    }

    if (Op.Kind == TCanvasOp::opStretchDraw && Op.B == 1 && Op.Image && FImage && FOwn && !FExternal) {
        // The painter over the image rests (no transform, no clip): the
        // pixels may go straight into the image.
        Op.Image->Data()->Flush();
        QRect Keyed;
        if (BlitKeyed(*FImage, Canvas, Op, Keyed)) {
            Notify(Keyed);
            return;
        }
    }

    P->save();
    Setup(*P, Canvas, QPoint());
    switch (Op.Kind) {
    case TCanvasOp::opTextOut:
    case TCanvasOp::opTextRect:
    case TCanvasOp::opTextRectFormat:
        PaintText(Canvas, Op, *P, Touched);
        break;
    case TCanvasOp::opFillRect: {
        const QRect Q(std::min(Op.R.Left, Op.R.Right), std::min(Op.R.Top, Op.R.Bottom), std::abs(Op.R.Width()), std::abs(Op.R.Height()));
        if (!Q.isEmpty()) {
            QPainterPath Path;
            Path.addRect(QRectF(Q));
            FillWithBrush(*P, Canvas, Path);
        }
        break;
    }
    case TCanvasOp::opFrameRect: {
        const QRect Q(std::min(Op.R.Left, Op.R.Right), std::min(Op.R.Top, Op.R.Bottom), std::abs(Op.R.Width()), std::abs(Op.R.Height()));
        if (Q.isEmpty())
            break;
        const QBrush B = Canvas.Brush()->Style() == bsClear ? QBrush(ToQColor(Canvas.Brush()->Color())) : MakeBrush(*Canvas.Brush());
        QPainterPath Path;
        Path.setFillRule(Qt::OddEvenFill);
        Path.addRect(QRectF(Q));
        if (Q.width() > 2 && Q.height() > 2)
            Path.addRect(QRectF(Q.adjusted(1, 1, -1, -1)));
        P->fillPath(Path, B);
        break;
    }
    case TCanvasOp::opSetPixel:
        if (!Op.Pts.empty())
            P->fillRect(QRectF(Op.Pts[0].X, Op.Pts[0].Y, 1, 1), ToQColor(Op.A));
        break;
    case TCanvasOp::opStretchDraw: {
        if (!Op.Image || Op.Image->Empty())
            break;
        Op.Image->Data()->Flush();
        const QImage& Src = Op.Image->Data()->Image;
        // A reversed rectangle mirrors the picture over the same pixels.
        const bool FlipX = Op.R.Right < Op.R.Left, FlipY = Op.R.Bottom < Op.R.Top;
        const QRectF Dest(QPointF(std::min(Op.R.Left, Op.R.Right), std::min(Op.R.Top, Op.R.Bottom)),
                          QPointF(std::max(Op.R.Left, Op.R.Right), std::max(Op.R.Top, Op.R.Bottom)));
        if (Canvas.CopyMode() == cmSrcInvert && XorImage(FImage, Canvas, Src, Dest, FlipX, FlipY))
            break;
        if (FlipX || FlipY)
            P->setWorldTransform(QTransform(FlipX ? -1 : 1, 0, 0, FlipY ? -1 : 1, FlipX ? Dest.left() + Dest.right() : 0,
                                            FlipY ? Dest.top() + Dest.bottom() : 0),
                                 true);
        if (Op.A < 255)
            P->setOpacity(Op.A / 255.0);
        if (Op.B == 1) {
            // Pixels of the transparent colour are left out.
            QImage Keyed = Src.convertToFormat(QImage::Format_ARGB32);
            const QRgb Key = Op.C == clDefault ? (Src.pixel(0, Src.height() - 1) & 0xFFFFFFu)
                                               : (ToQColor(Op.C).rgb() & 0xFFFFFFu);
            for (int Y = 0; Y < Keyed.height(); ++Y) {
                QRgb* Line = reinterpret_cast<QRgb*>(Keyed.scanLine(Y));
                for (int X = 0; X < Keyed.width(); ++X)
                    Line[X] = (Line[X] & 0xFFFFFFu) == Key ? 0u : (Line[X] | 0xFF000000u);
            }
            P->drawImage(Dest, Keyed);
        } else {
            P->drawImage(Dest, Src);
        }
        break;
    }
    default:
        PaintShape(Canvas, Op, *P);
        break;
    }
    P->restore();
    // Text drawn with the full state may be clipped, turned or wrapped:
    // it may have touched anything.
    Inked(Text ? Anywhere : Touched);
    Notify(Touched);
}

// What one-pixel lines write into the image: the pen's colour, the gaps'
// (when drawn), the pattern and the writable area, the image within the
// clip.
struct TCanvasSurface::TThinPen {
    QRgb OnColor = 0;
    QRgb GapColor = 0;
    bool DrawGaps = false;
    const std::vector<int>* Pattern = nullptr;
    const QRegion* Clip = nullptr;   // only where more than its bounding rectangle
    QRect Area;
    int DX = 0, DY = 0;
    uchar* Bits = nullptr;
    qsizetype Stride = 0;

    // The device pixel of a canvas point.
    QPoint Device(const TPoint& P) const { return {P.X + DX, P.Y + DY}; }

    // The pen's pixel at P, where writable.
    void Dot(QPoint P) const
    {
        if (Area.contains(P) && (!Clip || Clip->contains(P)))
            reinterpret_cast<QRgb*>(Bits + P.y() * Stride)[P.x()] = OnColor;
    }

    // The pixels of the line A -> B without B, the pattern from its start.
    void Line(QPoint A, QPoint B) const
    {
        if (Area.isEmpty())
            return;
        const int Left = Area.left(), Top = Area.top(), Right = Area.right(), Bottom = Area.bottom();
        if (!Clip && (A.x() == B.x() || A.y() == B.y())) {
            // A line along a row or a column: the pixels from A up to B a
            // run of the pattern at a time, those in the area written at
            // once.
            const bool Across = A.y() == B.y();
            const int Step = Across ? (A.x() < B.x() ? 1 : -1) : (A.y() < B.y() ? 1 : -1);
            const int Start = Across ? A.x() : A.y(), Steps = Across ? std::abs(B.x() - A.x()) : std::abs(B.y() - A.y());
            // The line's pixels within the area: Lo..Hi along it.
            const int Lo = Across ? Left : Top, Hi = Across ? Right : Bottom;
            const int Other = Across ? A.y() : A.x();
            if (Other < (Across ? Top : Left) || Other > (Across ? Bottom : Right))
                return;
            // Pixels First..Last of the line (pixel K at Start + Step * K)
            // lie in the area.
            const int First = std::max(0, Step > 0 ? Lo - Start : Start - Hi);
            const int Last = std::min(Steps - 1, Step > 0 ? Hi - Start : Start - Lo);
            if (First > Last)
                return;
            // Pixel K's address is At + K * Ahead (in pixels).
            QRgb* const At = Across ? reinterpret_cast<QRgb*>(Bits + Other * Stride) + Start
                                    : reinterpret_cast<QRgb*>(Bits + Start * Stride) + Other;
            const qsizetype Ahead = Across ? Step : Step * (Stride / qsizetype{sizeof(QRgb)});
            if (Pattern->empty()) {
                if (Across)
                    FillPixels(At + (Step > 0 ? First : -Last), Last - First + 1, OnColor);
                else
                    for (int K = First; K <= Last; ++K)
                        At[K * Ahead] = OnColor;
                return;
            }
            TPatternWalker Walker(*Pattern);
            bool IsOn;
            for (int K = 0; K < First;)
                K += Walker.Take(First - K, IsOn);
            for (int K = First; K <= Last;) {
                const int N = Walker.Take(Last - K + 1, IsOn);
                if (IsOn || DrawGaps) {
                    const QRgb Color = IsOn ? OnColor : GapColor;
                    QRgb* P = At + K * Ahead;
                    for (int I = 0; I < N; ++I, P += Ahead)
                        *P = Color;
                }
                K += N;
            }
            return;
        }
        TPatternWalker Walker(*Pattern);
        WalkThinLineWithin(A, B, Area, Walker, [&](int X, int Y, bool IsOn) {
            if ((!IsOn && !DrawGaps) || (Clip && !Clip->contains(QPoint(X, Y))))
                return;
            reinterpret_cast<QRgb*>(Bits + Y * Stride)[X] = IsOn ? OnColor : GapColor;
        });
    }

    // The rectangle the painter path reports for a line.
    static QRect Touched(QPoint A, QPoint B)
    {
        return QRect(QPoint(std::min(A.x(), B.x()), std::min(A.y(), B.y())), QPoint(std::max(A.x(), B.x()), std::max(A.y(), B.y())))
            .adjusted(-3, -3, 3, 3);
    }
};

bool TCanvasSurface::ThinPenOf(TCanvas& Canvas, TThinPen& Thin, int Width)
{
    // The painter over the image, where one is open, is in its resting state
    // (no transform, no clip): what it would draw for these pixels is the
    // colour itself, written here without its per-call state changes.
    if (FExternal || !FImage || FImage->isNull())
        return false;
    const QImage::Format Format = FImage->format();
    if (Format != QImage::Format_RGB32 && Format != QImage::Format_ARGB32 && Format != QImage::Format_ARGB32_Premultiplied)
        return false;
    TPen& Pen = *Canvas.Pen();
    const TCanvasTransform& Tr = Canvas.Transform();
    if (Pen.Mode() != pmCopy || (Width > 1 ? Pen.Width() != Width : Pen.Width() > 1) || !PenVisible(Pen) ||
        !IsPixelExact(Tr))
        return false;
    Thin.OnColor = ToQColor(Pen.Color()).rgba();
    if (qAlpha(Thin.OnColor) != 255)
        return false;
    Thin.Pattern = &ThinPattern(Pen.Style());
    Thin.DrawGaps = !Thin.Pattern->empty() && Canvas.BackgroundMode() == bkOpaque;
    if (Thin.DrawGaps) {
        Thin.GapColor = ToQColor(Canvas.BackgroundColor()).rgba();
        if (qAlpha(Thin.GapColor) != 255)
            return false;
    }
    const TCanvas::TClipState& ClipState = Canvas.FClip;
    Thin.Clip = ClipState.HasClip ? &ClipState.Clip.Data()->Region : nullptr;
    Thin.Area = QRect(QPoint(0, 0), FImage->size());
    if (Thin.Clip) {
        Thin.Area = Thin.Area.intersected(Thin.Clip->boundingRect());
        if (Thin.Clip->rectCount() <= 1)
            Thin.Clip = nullptr;   // the bounding rectangle is the clip
    }
    Thin.DX = static_cast<int>(Tr.DX);
    Thin.DY = static_cast<int>(Tr.DY);
    // An open painter made the image its own; without one, bits() does.
    Thin.Bits = FOwn ? const_cast<uchar*>(FImage->constBits()) : FImage->bits();
    Thin.Stride = FImage->bytesPerLine();
    return true;
}

bool TCanvasSurface::PaintThinLine(TCanvas& Canvas, const TCanvasOp& Op)
{
    TThinPen Thin;
    if (Op.Pts.size() != 2 || !ThinPenOf(Canvas, Thin))
        return false;
    const QPoint A = Thin.Device(Op.Pts[0]), B = Thin.Device(Op.Pts[1]);
    Thin.Line(A, B);
    Notify(TThinPen::Touched(A, B));
    return true;
}

bool TCanvasSurface::PaintTwoPixelLine(TCanvas& Canvas, const TCanvasOp& Op)
{
    TThinPen Thin;
    if (Op.Pts.size() != 2 || Canvas.Pen()->Style() != psSolid || !ThinPenOf(Canvas, Thin, 2) || Thin.Clip)
        return false;
    const QPoint A = Thin.Device(Op.Pts[0]), B = Thin.Device(Op.Pts[1]);
    constexpr int Limit = 1 << 14;
    if (A == B || (A.x() != B.x() && A.y() != B.y()) || std::abs(A.x()) > Limit || std::abs(A.y()) > Limit ||
        std::abs(B.x()) > Limit || std::abs(B.y()) > Limit)
        return false;
    // The painter's stroke: the pixel rows (columns) either side of the
    // line, from its lower end up to its higher one without it; a square
    // or round cap takes a pixel more at each end.
    const bool Across = A.y() == B.y();
    const int Cap = Canvas.Pen()->EndCap() == pecFlat ? 0 : 1;
    const int Lo = (Across ? std::min(A.x(), B.x()) : std::min(A.y(), B.y())) - Cap;
    const int Hi = (Across ? std::max(A.x(), B.x()) : std::max(A.y(), B.y())) - 1 + Cap;
    const int At = Across ? A.y() : A.x();
    QRect Box = Across ? QRect(QPoint(Lo, At - 1), QPoint(Hi, At)) : QRect(QPoint(At - 1, Lo), QPoint(At, Hi));
    Box = Box.intersected(Thin.Area);
    for (int Y = Box.top(); Y <= Box.bottom(); ++Y)
        FillPixels(reinterpret_cast<QRgb*>(Thin.Bits + Y * Thin.Stride) + Box.left(), Box.width(), Thin.OnColor);
    // What the painter path reports for a line of this pen.
    const QPoint From(std::min(A.x(), B.x()), std::min(A.y(), B.y())), To(std::max(A.x(), B.x()), std::max(A.y(), B.y()));
    Notify(QRect(From, To).adjusted(-4, -4, 4, 4));
    return true;
}

bool TCanvasSurface::StrokeThinSolid(TCanvas& Canvas, QPainter& P, const std::vector<QPoint>& Points, bool Closed)
{
    TThinPen Thin;
    if (&P != FOwn.get() || Points.empty() || !ThinPenOf(Canvas, Thin) || !Thin.Pattern->empty())
        return false;
    const QPoint Move(Thin.DX, Thin.DY);
    bool Any = false;
    const auto Edge = [&](QPoint A, QPoint B) {
        Thin.Line(A + Move, B + Move);
        Any |= A != B;
    };
    for (size_t I = 0; I + 1 < Points.size(); ++I)
        Edge(Points[I], Points[I + 1]);
    if (Closed && Points.size() > 1)
        Edge(Points.back(), Points.front());
    // A closed figure shrunk to one point (a 1 x 1 rectangle) shows it.
    if (Closed && !Any)
        Thin.Dot(Points.front() + Move);
    return true;
}

bool TCanvasSurface::PaintsThinLines(TCanvas& Canvas)
{
    TThinPen Thin;
    return !FPath->Open && Painter() && ThinPenOf(Canvas, Thin);
}

bool TCanvasSurface::PaintThinLines(TCanvas& Canvas, const TPoint* Ends, int Count)
{
    TThinPen Thin;
    if (FPath->Open || !Painter() || !ThinPenOf(Canvas, Thin))
        return false;
    QRect Touched;
    for (int K = 0; K + 1 < Count; K += 2) {
        const QPoint A = Thin.Device(Ends[K]), B = Thin.Device(Ends[K + 1]);
        Thin.Line(A, B);
        Touched |= TThinPen::Touched(A, B);
    }
    // One notice for all: the rectangle holds every line's.
    Notify(Touched);
    return true;
}

// What plain rectangles write into the image: the outline's and the fill's
// colours (either may be left out) and the writable area, the image within
// a clip of one rectangle.
struct TCanvasSurface::TPlainBox {
    bool Outline = false;
    bool Fill = false;
    QRgb PenColor = 0;
    QRgb BrushColor = 0;
    QRect Area;
    int DX = 0, DY = 0;
    int Extra = 0;   // what the painter path adds around a box it reports
    uchar* Bits = nullptr;
    qsizetype Stride = 0;

    // Columns L..R and rows T..B of the box R on the device.
    void Box(const TRect& Rc, int& L, int& R, int& T, int& B) const
    {
        L = std::min(Rc.Left, Rc.Right) + DX;
        R = std::max(Rc.Left, Rc.Right) - 1 + DX;
        T = std::min(Rc.Top, Rc.Bottom) + DY;
        B = std::max(Rc.Top, Rc.Bottom) - 1 + DY;
    }
    // A box of no width or no height paints nothing (the caller draws
    // nothing for it).
    bool Writable(const TRect& Rc) const
    {
        int L, R, T, B;
        Box(Rc, L, R, T, B);
        return R >= L && B >= T;
    }
    // Writes the pixels of a Writable box.
    void Paint(const TRect& Rc) const
    {
        int L, R, T, B;
        Box(Rc, L, R, T, B);
        const auto Span = [&](int Y, int X0, int X1, QRgb Color) {
            if (Y < Area.top() || Y > Area.bottom())
                return;
            X0 = std::max(X0, Area.left());
            X1 = std::min(X1, Area.right());
            FillPixels(reinterpret_cast<QRgb*>(Bits + Y * Stride) + X0, X1 - X0 + 1, Color);
        };
        // The fill leaves out the right column and the bottom row (the
        // outline's, when there is one).
        if (Fill)
            for (int Y = T; Y < B; ++Y)
                Span(Y, L, R - 1, BrushColor);
        if (Outline) {
            Span(T, L, R, PenColor);
            Span(B, L, R, PenColor);
            for (int Y = T + 1; Y < B; ++Y) {
                Span(Y, L, L, PenColor);
                Span(Y, R, R, PenColor);
            }
        }
    }
    // The rectangle the painter path reports.
    QRect Touched(const TRect& Rc) const
    {
        return QRect(QPoint(std::min(Rc.Left, Rc.Right) + DX, std::min(Rc.Top, Rc.Bottom) + DY),
                     QPoint(std::max(Rc.Left, Rc.Right) + DX - 1, std::max(Rc.Top, Rc.Bottom) + DY - 1))
            .adjusted(-Extra, -Extra, Extra, Extra);
    }
};

bool TCanvasSurface::PlainBoxOf(TCanvas& Canvas, TPlainBox& Box)
{
    // As ThinPenOf: the painter over the image rests, so the pixels the
    // painter would fill and stroke may be written straight into the image.
    if (FExternal || !FImage || !FOwn)
        return false;
    const QImage::Format Format = FImage->format();
    if (Format != QImage::Format_RGB32 && Format != QImage::Format_ARGB32 && Format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const TCanvasTransform& Tr = Canvas.Transform();
    if (!IsPixelExact(Tr))
        return false;
    TPen& Pen = *Canvas.Pen();
    TBrush& Brush = *Canvas.Brush();
    // The pen's mode mixes the fill too.
    if (Pen.Mode() != pmCopy)
        return false;
    Box.Outline = PenVisible(Pen);
    if (Box.Outline && (Pen.Style() != psSolid || Pen.Width() > 1))
        return false;
    Box.Fill = Brush.Style() != bsClear && Brush.Color() != clNone;
    if (Brush.Bitmap() || (Box.Fill && Brush.Style() != bsSolid))
        return false;
    if (Box.Outline) {
        Box.PenColor = ToQColor(Pen.Color()).rgba();
        if (qAlpha(Box.PenColor) != 255)
            return false;
    }
    if (Box.Fill) {
        Box.BrushColor = ToQColor(Brush.Color()).rgba();
        if (qAlpha(Box.BrushColor) != 255)
            return false;
    }
    Box.Area = QRect(QPoint(0, 0), FImage->size());
    const TCanvas::TClipState& ClipState = Canvas.FClip;
    if (ClipState.HasClip) {
        const QRegion& Clip = ClipState.Clip.Data()->Region;
        if (Clip.rectCount() > 1)
            return false;
        Box.Area = Box.Area.intersected(Clip.boundingRect());
    }
    Box.DX = static_cast<int>(Tr.DX);
    Box.DY = static_cast<int>(Tr.DY);
    Box.Extra = std::max(1, Pen.Width()) + 2;
    Box.Bits = const_cast<uchar*>(FImage->constBits());
    Box.Stride = FImage->bytesPerLine();
    return true;
}

bool TCanvasSurface::PaintPlainRectangle(TCanvas& Canvas, const TCanvasOp& Op)
{
    TPlainBox Box;
    if (!PlainBoxOf(Canvas, Box) || !Box.Writable(Op.R))
        return false;
    Box.Paint(Op.R);
    Notify(Box.Touched(Op.R));
    return true;
}

bool TCanvasSurface::PaintsPlainRectangles(TCanvas& Canvas, const TRect* Rects, int Count)
{
    TPlainBox Box;
    if (FPath->Open || !Painter() || !PlainBoxOf(Canvas, Box))
        return false;
    for (int K = 0; K < Count; ++K)
        if (!Box.Writable(Rects[K]))
            return false;
    return true;
}

bool TCanvasSurface::PaintPlainRectangles(TCanvas& Canvas, const TRect* Rects, int Count)
{
    TPlainBox Box;
    if (!PaintsPlainRectangles(Canvas, Rects, Count) || !PlainBoxOf(Canvas, Box))
        return false;
    QRect Touched;
    for (int K = 0; K < Count; ++K) {
        Box.Paint(Rects[K]);
        Touched |= Box.Touched(Rects[K]);
    }
    // One notice for all: the rectangle holds every box's.
    Notify(Touched);
    return true;
}

namespace {

// Polygons of up to this many points are scanned without the surface's
// scratch room.
constexpr int ScanSmallPoints = 32;

// The pixels of the odd-even fill of the polygon Pts[0..N-1] (coordinates
// within +-16384), as the painter's aliased fill finds them: a row takes the
// pixels whose centres lie from where an edge crosses the row's centre line
// (left out) to where the next one does (taken in), an edge crossing the
// centre lines of its rows from the one below its top up to its bottom, the
// crossings found in 16.16 fixed point with the slope cut to that precision
// as the painter does. Fill(Top, Bottom, Left, Right) takes pixels
// Left..Right-1 of rows Top..Bottom-1. Edges, Active and Xs hold room for N
// each. A row looks only at the edges that cross it, so a polygon of many
// points (an area's outline) costs about what its rows and crossings do.
template <class F>
void ScanPolygon(const QPoint* Pts, int N, TScanEdge* Edges, const TScanEdge** Active, int64_t* Xs, F Fill)
{
    int Count = 0;
    for (int I = 0; I < N; ++I) {
        QPoint A = Pts[I], B = Pts[I + 1 == N ? 0 : I + 1];
        if (A.y() == B.y())
            continue;
        if (A.y() > B.y())
            std::swap(A, B);
        TScanEdge& E = Edges[Count++];
        E.Top = A.y();
        E.Bottom = B.y();
        const int64_t X = (int64_t{A.x()} << 16) + (1 << 15);
        E.Slope = static_cast<int32_t>(static_cast<double>(B.x() - A.x()) / (B.y() - A.y()) * 65536.0);
        E.X = X + ((E.Slope << 15) >> 16);
    }
    if (Count == 0)
        return;
    std::sort(Edges, Edges + Count, [](const TScanEdge& A, const TScanEdge& B) { return A.Top < B.Top; });
    int Bottom = INT_MIN;
    for (int I = 0; I < Count; ++I)
        Bottom = std::max(Bottom, Edges[I].Bottom);
    int Pending = 0, Live = 0;
    int Y = Edges[0].Top;
    while (Y < Bottom) {
        while (Pending < Count && Edges[Pending].Top <= Y)
            Active[Live++] = &Edges[Pending++];
        // Rows up to the next edge's top or bottom cross the same edges; where
        // all of them are upright the rows are alike.
        int Next = Pending < Count ? Edges[Pending].Top : Bottom, K = 0, Kept = 0;
        bool Upright = true;
        for (int I = 0; I < Live; ++I) {
            const TScanEdge& E = *Active[I];
            if (E.Bottom <= Y)
                continue;
            Active[Kept++] = &E;
            Next = std::min(Next, E.Bottom);
            Upright &= E.Slope == 0;
            Xs[K++] = E.X + E.Slope * (Y - E.Top);
        }
        Live = Kept;
        if (K > ScanSmallPoints)
            std::sort(Xs, Xs + K);
        else
            for (int I = 1; I < K; ++I) {
                const int64_t X = Xs[I];
                int J = I;
                for (; J > 0 && Xs[J - 1] > X; --J)
                    Xs[J] = Xs[J - 1];
                Xs[J] = X;
            }
        if (!Upright)
            Next = Y + 1;
        for (int J = 0; J + 1 < K; J += 2) {
            const int Left = static_cast<int>(Xs[J] >> 16), Right = static_cast<int>(Xs[J + 1] >> 16);
            if (Left < Right)
                Fill(Y, Next, Left, Right);
        }
        Y = Next;
    }
}

}  // namespace

bool TCanvasSurface::PaintPlainPolygon(TCanvas& Canvas, const TCanvasOp& Op)
{
    // The fill as the painter's with a solid brush, the outline as
    // StrokeThinSolid writes it.
    TPlainBox Box;
    TThinPen Thin;
    const int N = static_cast<int>(Op.Pts.size());
    if (N == 0 || !PlainBoxOf(Canvas, Box) || (Box.Outline && !ThinPenOf(Canvas, Thin)) ||
        (Box.Outline && !Thin.Pattern->empty()))
        return false;
    // Small polygons on the stack, large ones in the surface's room.
    QPoint SmallPts[ScanSmallPoints];
    TScanEdge SmallEdges[ScanSmallPoints];
    const TScanEdge* SmallActive[ScanSmallPoints];
    int64_t SmallXs[ScanSmallPoints];
    QPoint* Pts = SmallPts;
    TScanEdge* Edges = SmallEdges;
    const TScanEdge** Active = SmallActive;
    int64_t* Xs = SmallXs;
    if (N > ScanSmallPoints) {
        FScan.Pts.resize(static_cast<size_t>(N));
        FScan.Edges.resize(static_cast<size_t>(N));
        FScan.Active.resize(static_cast<size_t>(N));
        FScan.Xs.resize(static_cast<size_t>(N));
        Pts = FScan.Pts.data();
        Edges = FScan.Edges.data();
        Active = FScan.Active.data();
        Xs = FScan.Xs.data();
    }
    for (int I = 0; I < N; ++I)
        Pts[I] = QPoint(Op.Pts[static_cast<size_t>(I)].X + Box.DX, Op.Pts[static_cast<size_t>(I)].Y + Box.DY);
    if (Box.Fill && N >= 2) {
        for (int I = 0; I < N; ++I)
            if (std::abs(Pts[I].x()) > 16384 || std::abs(Pts[I].y()) > 16384)
                return false;
        // The pixels within the area of the fill's.
        const int AreaLeft = Box.Area.left(), AreaRight = Box.Area.right() + 1;
        const int AreaTop = Box.Area.top(), AreaBottom = Box.Area.bottom() + 1;
        ScanPolygon(Pts, N, Edges, Active, Xs, [&](int Top, int Bottom, int Left, int Right) {
            Left = std::max(Left, AreaLeft);
            Right = std::min(Right, AreaRight);
            for (int Y = std::max(Top, AreaTop); Y < std::min(Bottom, AreaBottom) && Left < Right; ++Y)
                FillPixels(reinterpret_cast<QRgb*>(Box.Bits + Y * Box.Stride) + Left, Right - Left, Box.BrushColor);
        });
    }
    if (Box.Outline) {
        bool Any = false;
        for (int I = 0; I < N; ++I) {
            const QPoint A = Pts[I], B = Pts[I + 1 == N ? 0 : I + 1];
            if (N > 1)
                Thin.Line(A, B);
            Any |= A != B;
        }
        // A figure shrunk to one point shows it.
        if (!Any)
            Thin.Dot(Pts[0]);
    }
    // What Paint reports for a polygon.
    const int PenExtra = std::max(1, Canvas.Pen()->Width()) + 2;
    Notify(OpBounds(Op).translated(Box.DX, Box.DY).toAlignedRect().adjusted(-PenExtra, -PenExtra, PenExtra, PenExtra));
    return true;
}

// ------------------------------------------------------------------ TQtCanvas

TQtCanvas::TQtCanvas(QImage* Image) : FQtSurface(Image) { SetSurface(&FQtSurface); }

TQtCanvas::TQtCanvas(QPainter* Painter, QSize Size) : FQtSurface(Painter, Size) { SetSurface(&FQtSurface); }

TQtCanvas::~TQtCanvas() { SetSurface(nullptr); }
