// The Qt side of the canvas, for platform code only: surfaces that paint a
// TCanvas into a QImage, through somebody's QPainter or onto a paint device,
// and conversions between the platform's graphics types and Qt's.
#pragma once

#include "platform/graphics/Graphics.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QRegion>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct TRegion::TData {
    QRegion Region;
};

QColor ToQColor(TColor Color);
TColor FromQColor(const QColor& Color);
// A UTF-8 text as Qt holds it.
inline QString qs(const std::string& S) { return QString::fromStdString(S); }
inline QRect ToQRect(const TRect& R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); }
inline TRect FromQRect(const QRect& R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }
inline QPoint ToQPoint(const TPoint& P) { return QPoint(P.X, P.Y); }
QRegion ToQRegion(const TRegion& Region);
// The pixels whose centres lie inside Path (its own fill rule).
QRegion PathToRegion(const QPainterPath& Path);
TRegion FromQRegion(const QRegion& Region);

// The Qt font for Font, family resolved (ResolveFontFamily) and sized in
// pixels (scaled by Scale), without orientation (the canvas rotates itself).
QFont ToQFont(const TFont& Font, double Scale = 1.0);
// Font metrics in pixels, identical for every surface.
QFontMetrics FontMetricsOf(const TFont& Font);

// What a font turns into on the Qt side, kept per distinct font (the values
// ToQFont reads, the scale and the extra character spacing) for the whole
// application and held by the canvases that use it. Everything in it is
// derived from those values alone, so a kept answer is the answer a fresh
// font would give. Read from any thread; Widths, and measuring with Metrics,
// are guarded (TextWidthIn).
// The values of a font the Qt side depends on.
struct TFontKey {
    std::string Name;
    int Height = 0;
    int PixelsPerInch = 0;   // 0 unless Height is 0
    uint8_t Style = 0;       // bold, italic, underline, strike-out bits
    uint8_t Pitch = 0;       // 1 for a fixed pitch
    int CharExtra = 0;
    double Scale = 1;

    static TFontKey Of(const TFont& Font, int CharExtra, double Scale);
    // Of(Font, CharExtra, Scale) == *this, without building a key.
    bool Matches(const TFont& Font, int CharExtra, double Scale) const;
    bool operator==(const TFontKey&) const = default;
};

// The printable ASCII characters of a font, measured as the font shapes
// them: each character's advance alone, and how far each pair steps from
// its first character to its second (the advance with kerning, letter
// spacing kept alike), learnt from the texts measured as they come. Pairs
// the font joins into one glyph (ligatures) are marked: a text holding one
// is measured in full.
struct TAsciiPairs {
    static constexpr int Count = 95;   // ' '..'~'
    // A character's advance alone, learnt when a text first holds it (a
    // glyph's first measure loads it); negative until then.
    std::array<double, Count> Advance;
    // [First * Count + Second]: a known pair's step in pixels (whole 64ths
    // of a pixel, which a float holds exactly), so that a measure of known
    // pairs reads this table alone, and a small one: made fresh with each
    // font and walked with every text. Not a number until the pair is
    // learnt, Joined for a pair the font joins: both fail "< Joined".
    std::vector<float> Step;
    static constexpr float Joined = std::numeric_limits<float>::infinity();

    bool Unknown(size_t Pair) const { return std::isnan(Step[Pair]); }
};

struct TCanvasFont {
    TCanvasFont(const QFont& F, TFontKey Key);
    // True when this is Font with CharExtra at scale 1, for the running
    // application.
    bool Describes(const TFont& Font, int CharExtra) const;

    TFontKey Key;   // what it was made from
    const QObject* App = nullptr;

    // The platform's font as its painter draws it: its own kerning and
    // hinting, so that what is measured here is where QPainter puts the
    // glyphs.
    QFont Font;
    QFontMetrics Metrics;
    // Whole pixels, as the classic text metrics give them (the text's
    // cell), and unrounded, where QPainter puts the baseline of a text
    // aligned by its top or bottom.
    int Ascent = 0;
    int Descent = 0;
    double ExactAscent = 0;
    double ExactDescent = 0;
    // The font itself has a glyph for every printable ASCII character.
    bool AsciiGlyphs = false;
    // Drawn without a line under, over or through the text.
    bool Undecorated = true;
    // Where the ink of any glyph of the font may lie, relative to its origin
    // on the baseline (from the font's own bounding box, a little wider for
    // synthesised bold and slant); a box of an em and a half around the
    // origin when the font gives none.
    QRect InkBox;
    // Exact widths (the painter's advance, in fractions of a pixel) of the
    // texts measured, under the font cache's lock.
    std::unordered_map<std::string, double> Widths;
    // Made on first use, its pairs learnt as texts are measured, under the
    // font cache's lock.
    std::unique_ptr<TAsciiPairs> Pairs;
};
// Width of Text in Font, as TCanvas::TextWidth measures: the whole pixels
// the painter's advance covers, so that a text placed by its width ends
// within them.
int TextWidthIn(TCanvasFont& Font, const std::string& Text);
// The painter's advance of Text in Font, in fractions of a pixel: where a
// text aligned right or centred starts.
double TextAdvanceIn(TCanvasFont& Font, const std::string& Text);
// Lays Layout out as the painter lays out a text it draws: one line from 0,
// left to right, unwrapped. The line is not valid when the layout has none.
QTextLine LayOutOneLine(QTextLayout& Layout);
// A whole number of pixels never below TextWidthIn(Font, Text), from the
// kept advances and kerning of printable ASCII. False when Text needs the
// full measure (other characters, a ligature, a font that lacks a glyph).
bool AsciiWidthBound(TCanvasFont& Font, const std::string& Text, int& Bound);

// A cache of Qt objects that belong to the running application (fonts,
// glyphs): a new one for every application, while the caches of an ended
// one are kept and never touched or freed, since Qt objects must not be
// destroyed after their application. Call with the application running.
template <class T>
T& PerApplicationCache()
{
    static T* Current = nullptr;
    static bool Stale = true;
    if (Stale) {
        static auto& Retired = *new std::vector<T*>;
        if (Current)
            Retired.push_back(Current);
        Current = new T;
        Stale = false;
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { Stale = true; });
    }
    return *Current;
}

// An edge of a polygon a surface fills itself, as its scan finds it.
struct TScanEdge {
    int Top, Bottom;   // rows Top..Bottom-1
    int64_t X;         // where it crosses row Top's centre line, half a pixel on, 16.16
    int64_t Slope;     // per row, 16.16
};

// Where a TCanvas paints. Three kinds:
// - over a QImage (bitmaps, the backing image of a custom control): the
//   painter opens on the first drawing and stays open until Flush, which the
//   owner calls before it reads, resizes or shows the image; raster pen
//   modes are exact;
// - over a painter somebody else began (a paint event, a printer job); the
//   surface never ends it; raster modes fall back to copy unless the
//   painter's device is a QImage;
// - over any other paint device (a PDF writer): the painter opens on the
//   first drawing and ends with Flush or the surface.
class TCanvasSurface {
public:
    explicit TCanvasSurface(QImage* Image);
    TCanvasSurface(QPainter* Painter, QSize Size, int DpiX = 96, int DpiY = 96);
    explicit TCanvasSurface(QPaintDevice* Device);
    virtual ~TCanvasSurface();
    TCanvasSurface(const TCanvasSurface&) = delete;
    TCanvasSurface& operator=(const TCanvasSurface&) = delete;

    // The painter, begun. nullptr when the device cannot be painted (an
    // empty image).
    QPainter* Painter();
    // Ends the painter the surface began itself.
    void Flush();
    // A new external painter (the printer's after NewPage); Size and
    // resolution stay.
    void SetPainter(QPainter* Painter);

    QImage* Image() const { return FImage; }
    QSize Size() const;
    int DpiX() const;
    int DpiY() const;
    bool RasterModes() const;

    // Device rectangle every drawing operation touched (clipped to the
    // surface), for controls that update only what changed.
    std::function<void(const QRect&)> OnPainted;

    // The surface is a PDF page: white paper where nothing has been drawn.
    // A solid white FillRect over such paper changes nothing a reader sees
    // and is left out of the page; everything drawn is remembered, with
    // room for what it may touch, until NewSheet starts the next page.
    void SetPaper(bool Value);
    void NewSheet();

    // Paints Op with Canvas's pen, brush, font, background, alignment,
    // transform and clip.
    void Paint(TCanvas& Canvas, const TCanvasOp& Op);
    // Surface pixel as 0x00BBGGRR, clNone outside or when not readable.
    TColor GetPixel(int X, int Y);
    // Whether PaintThinLines can write Canvas's lines straight into the
    // image now.
    bool PaintsThinLines(TCanvas& Canvas);
    // The lines of TCanvas::Lines written straight into the image, as
    // Paint would write them one by one. False (nothing painted) when they
    // need the painter.
    bool PaintThinLines(TCanvas& Canvas, const TPoint* Ends, int Count);

    // The same for TCanvas::Rectangles: rectangles of a one-pixel solid
    // outline and a solid fill (either may be left out).
    bool PaintsPlainRectangles(TCanvas& Canvas, const TRect* Rects, int Count);
    bool PaintPlainRectangles(TCanvas& Canvas, const TRect* Rects, int Count);

private:
    struct TPathState;
    struct TThinPen;
    struct TPlainBox;
    // The outline and fill of plain rectangles on such an image. False
    // when they need the painter.
    bool PlainBoxOf(TCanvas& Canvas, TPlainBox& Box);
    // The pen of one-pixel copy-mode lines on an image this surface paints
    // itself (of Width pixels, for Width above 1). False when they need the
    // painter.
    bool ThinPenOf(TCanvas& Canvas, TThinPen& Pen, int Width = 1);
    // The outline StrokePoints paints for a thin solid pen, written
    // straight into the image when P is the painter over it. False when
    // the outline needs StrokePoints.
    bool StrokeThinSolid(TCanvas& Canvas, QPainter& P, const std::vector<QPoint>& Points, bool Closed);
    // Clip, transform (moved by -Offset) and background of Canvas on P.
    void Setup(QPainter& P, TCanvas& Canvas, QPoint Offset);
    void PaintShape(TCanvas& Canvas, const TCanvasOp& Op, QPainter& P);
    // One-pixel copy-mode lines on an image this surface paints itself:
    // their pixels go straight into the image. False when Op needs the
    // painter.
    bool PaintThinLine(TCanvas& Canvas, const TCanvasOp& Op);
    // A two-pixel solid line along a row or a column (an axis line) on such
    // an image, the same way. False when Op needs the painter.
    bool PaintTwoPixelLine(TCanvas& Canvas, const TCanvasOp& Op);
    // Rectangles of a one-pixel solid outline and a solid fill (either may
    // be left out) on such an image, the same way. False when Op needs the
    // painter.
    bool PaintPlainRectangle(TCanvas& Canvas, const TCanvasOp& Op);
    // Polygons of a one-pixel solid outline and a solid fill (either may be
    // left out) on such an image, the same way. False when Op needs the
    // painter.
    bool PaintPlainPolygon(TCanvas& Canvas, const TCanvasOp& Op);
    void PaintPathOp(TCanvas& Canvas, const TCanvasOp& Op);
    void AddToPath(TCanvas& Canvas, const TCanvasOp& Op);
    void PaintText(TCanvas& Canvas, const TCanvasOp& Op, QPainter& P, QRect& Touched);
    // A plain line of text on an image this surface paints itself, over
    // pixels of one colour: the pixels it left there the first time, written
    // straight into the image. False when Op needs the painter.
    bool PaintTextOverColor(TCanvas& Canvas, const TCanvasOp& Op);
    // A plain line of text on a print job's painter, drawn in its resting
    // state. False when Op needs the full state.
    bool PaintPrintedText(TCanvas& Canvas, const TCanvasOp& Op, QPainter& P);
    // Text as the painter takes it, in FPrintedText.
    const QString& PrintedText(const std::string& Text);
    // Draws Text with its baseline's left end at At, on the print job's
    // painter P in Data's font: a line of printable ASCII met a second time
    // is shaped once and its glyphs are drawn again as they were placed.
    void DrawPrintedText(QPainter& P, const QPointF& At, const std::shared_ptr<TCanvasFont>& Data,
                         const std::string& Text);
    void Notify(const QRect& R);
    // Paper: R (device pixels) may now hold ink.
    void Inked(const QRect& R);
    // Paper: Op is a white fill over paper nothing has touched yet.
    bool OverBlankPaper(TCanvas& Canvas, const TCanvasOp& Op) const;

    QImage* FImage = nullptr;
    QPaintDevice* FDevice = nullptr;
    QPainter* FExternal = nullptr;
    std::unique_ptr<QPainter> FOwn;
    QSize FSize;
    int FDpiX = 96;
    int FDpiY = 96;
    std::unique_ptr<TPathState> FPath;
    // Room for the fills of polygons of many points, kept between them.
    struct TScanRoom {
        std::vector<QPoint> Pts;
        std::vector<TScanEdge> Edges;
        std::vector<const TScanEdge*> Active;
        std::vector<int64_t> Xs;
    } FScan;
    // The font and pen colour PaintPrintedText left on the print job's
    // painter (none while FRestingPainter is not the painter).
    QPainter* FRestingPainter = nullptr;
    // The font data the resting font came from, kept alive so that the
    // same object means the same font.
    std::shared_ptr<TCanvasFont> FRestingFontData;
    QFont FRestingFont;
    // The painter last found to draw on a PDF device (the device of an
    // active painter does not change; SetPainter forgets it).
    QPainter* FPdfPainter = nullptr;
    TColor FRestingColor = clBlack;
    // The printed text handed to the painter, kept between texts: a line of
    // printable ASCII is widened into it without a new string each time.
    QString FPrintedText;
    // The lines of printable ASCII this print job met, and those met twice
    // shaped as the painter shapes them (a list prints the same words on
    // every row); made on the first printed text.
    struct TShapedTexts;
    std::unique_ptr<TShapedTexts> FShaped;
    // Paper: what may hold ink on this page, in the order drawn, the
    // lowest bottom each reaches with those before it (a page printed from
    // the top down is checked against its last rows only), and the box
    // around all of it.
    bool FPaper = false;
    std::vector<QRect> FInked;
    std::vector<int> FInkedReach;
    QRect FInkedBounds;
};

// A canvas with its own surface over a QImage or a painter (custom controls,
// paint events). The image or painter must outlive it.
class TQtCanvas : public TCanvas {
public:
    explicit TQtCanvas(QImage* Image);
    TQtCanvas(QPainter* Painter, QSize Size);
    ~TQtCanvas() override;
    TCanvasSurface* QtSurface() { return &FQtSurface; }
    // Ends the painter over the image (before the image is read or shown).
    void Flush() { FQtSurface.Flush(); }

private:
    TCanvasSurface FQtSurface;
};

struct TBitmap::TData {
    QImage Image;
    // The sides asked for while one of them is 0 (a null image holds none).
    int EmptyWidth = 0;
    int EmptyHeight = 0;
    std::unique_ptr<TCanvasSurface> Surface;
    std::unique_ptr<TCanvas> Canvas;
    // Ends painting so that Image can be read, resized or drawn elsewhere.
    void Flush() { if (Surface) Surface->Flush(); }
};
