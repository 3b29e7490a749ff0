/*
 * Keeps an ordered list of bitmaps, each an owned copy fitted to the list's Width and Height, and
 * draws or exports them by index. Every add, delete or clear that really changes the list fires
 * OnChange through Changed. A resize empties the list, so each stored image matches the current
 * size. Bitmaps added from pixels mark transparency with a key colour, while SVG images carry real
 * alpha. ImageListPixmap turns key pixels into alpha, and both it and a disabled Draw reduce the
 * other pixels to two greys.
 */
#include "platform/controls/ImgList.h"

#include "platform/private/CanvasQt.h"
#include "platform/private/ControlsQt.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

// The colour that marks the transparent pixels of an image added with a mask.
constexpr TColor MaskKey = 0xFF00FF;

// A copy of Image at the list's size: cut, or padded with Fill.
std::unique_ptr<TBitmap> fitted(TBitmap* Image, int Width, int Height, QColor Fill)
{
    // The copy starts as a blank bitmap of the list's size filled with Fill, and Image is painted
    // over its top-left corner. A 20x20 image in a 16x16 list loses its right and bottom four
    // pixels; an 8x8 one leaves the rest Fill.
    auto b = std::make_unique<TBitmap>(Width, Height);
    b->Data()->Flush();
    b->Data()->Image.fill(Fill);
    // A null or empty Image yields a bitmap of plain Fill.
    if (Image && !Image->Empty()) {
        Image->Data()->Flush();
        QPainter p(&b->Data()->Image);
        p.drawImage(0, 0, Image->Data()->Image);
    }
    return b;
}

}  // namespace

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner)
{
}

TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::SetWidth(int Value)
{
    // Non-positive or unchanged sizes are ignored. A real change clears the list because its
    // images were fitted to the old size.
    if (Value == FWidth || Value <= 0)
        return;
    FWidth = Value;
    Clear();
}

void TCustomImageList::SetHeight(int Value)
{
    if (Value == FHeight || Value <= 0)
        return;
    FHeight = Value;
    Clear();
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask)
{
    // With a mask, the padding starts in the key colour so it comes out transparent. Without one
    // it is white and stays opaque.
    std::unique_ptr<TBitmap> b = fitted(Image, FWidth, FHeight, ToQColor(Mask ? MaskKey : clWhite));
    if (Mask && !Mask->Empty()) {
        Mask->Data()->Flush();
        const QImage& m = Mask->Data()->Image;
        QImage& img = b->Data()->Image;
        // Only the area both the mask and the list cover is scanned. A white mask pixel, whatever
        // its alpha, turns the image pixel into the key colour.
        for (int y = 0; y < std::min(FHeight, m.height()); ++y)
            for (int x = 0; x < std::min(FWidth, m.width()); ++x)
                if ((m.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu)
                    img.setPixel(x, y, ToQColor(MaskKey).rgb());
        b->SetTransparent(true);
        b->SetTransparentColor(MaskKey);
    }
    FImages.push_back(std::move(b));
    Changed();
    return Count() - 1;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor)
{
    // clDefault pads with white but is stored as the transparent colour as it is. ImageListPixmap
    // reads clDefault as the colour of the bitmap's bottom-left pixel.
    std::unique_ptr<TBitmap> b = fitted(Image, FWidth, FHeight, ToQColor(MaskColor == clDefault ? clWhite : MaskColor));
    b->SetTransparent(true);
    b->SetTransparentColor(MaskColor);
    FImages.push_back(std::move(b));
    Changed();
    return Count() - 1;
}

int TCustomImageList::AddSvg(const std::string& Svg)
{
    QSvgRenderer renderer(QByteArray(Svg.data(), static_cast<qsizetype>(Svg.size())));
    // A document the renderer cannot draw returns -1 before anything is created, so no index is
    // used and OnChange does not fire.
    if (!renderer.isValid())
        return -1;
    auto b = std::make_unique<TBitmap>(FWidth, FHeight);
    b->Data()->Flush();
    QImage& img = b->Data()->Image;
    // The image is replaced by a fully transparent ARGB one, and the drawing is scaled to fill the
    // whole list size. No transparent colour is set, so the alpha itself is the mask.
    img = QImage(FWidth, FHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, FWidth, FHeight));
    }
    // The painter's block has ended by here, so the painter has finished with img before the
    // bitmap is stored.
    FImages.push_back(std::move(b));
    Changed();
    return Count() - 1;
}

void TCustomImageList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // Images after Index move down one place, so an index held elsewhere past it now names the
    // next image.
    FImages.erase(FImages.begin() + Index);
    Changed();
}

void TCustomImageList::Clear()
{
    // Clearing an empty list fires no OnChange.
    if (FImages.empty())
        return;
    FImages.clear();
    Changed();
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) const
{
    const TBitmap* b = this->Image(Index);
    // Returns false, with Image untouched, for an index out of range or a null target.
    if (!b || !Image)
        return false;
    Image->Assign(const_cast<TBitmap*>(b));
    return true;
}

const TBitmap* TCustomImageList::Image(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FImages[static_cast<size_t>(Index)].get();
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) const
{
    const TBitmap* b = Image(Index);
    if (!Canvas || !b)
        return;
    if (Enabled) {
        Canvas->Draw(X, Y, const_cast<TBitmap*>(b));
        return;
    }
    // Greyed: every opaque pixel in the grey of disabled text.
    TBitmap grey;
    grey.Assign(const_cast<TBitmap*>(b));
    grey.Data()->Flush();
    QImage& img = grey.Data()->Image;
    // 0x1000000 lies outside the 24-bit range compared below, so for an opaque bitmap no pixel is
    // skipped.
    const QRgb key = b->Transparent() ? (ToQColor(b->TransparentColor()).rgb() & 0xFFFFFFu) : 0x1000000u;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) & 0xFFFFFFu;
            if (p == key)
                continue;
            // There are only two levels: a qGray below 192 becomes mid grey 128, anything lighter
            // becomes white. For example, (200,200,200) gives 255 and (60,60,60) gives 128.
            const int g = qGray(p) < 192 ? 128 : 255;
            img.setPixel(x, y, qRgb(g, g, g));
        }
    // An opaque image gets white as its transparent colour, so its light pixels, now all white,
    // match it and only the dark shape is left.
    if (!grey.Transparent()) {
        grey.SetTransparent(true);
        grey.SetTransparentColor(clWhite);
    }
    Canvas->Draw(X, Y, &grey);
}

void TCustomImageList::Changed()
{
    if (OnChange)
        OnChange(this);
}

QPixmap ImageListPixmap(const TCustomImageList* List, int Index, bool Enabled)
{
    // A null list or a bad index gives a null pixmap.
    const TBitmap* b = List ? List->Image(Index) : nullptr;
    if (!b)
        return QPixmap();
    b->Data()->Flush();
    QImage img = b->Data()->Image.convertToFormat(QImage::Format_ARGB32);
    if (b->Transparent()) {
        // clDefault takes the key from the bottom-left pixel. The match ignores alpha, and a
        // matching pixel becomes 0, fully transparent black.
        const QRgb key = b->TransparentColor() == clDefault ? (img.pixel(0, img.height() - 1) & 0xFFFFFFu)
                                                            : (ToQColor(b->TransparentColor()).rgb() & 0xFFFFFFu);
        for (int y = 0; y < img.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFFu) == key)
                    line[x] = 0;
        }
    }
    // Greying tests alpha here, so pixels already transparent stay clear. Partly transparent
    // pixels, such as SVG edges, become opaque grey.
    if (!Enabled)
        for (int y = 0; y < img.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(line[x]) != 0) {
                    const int g = qGray(line[x]) < 192 ? 128 : 255;
                    line[x] = qRgb(g, g, g);
                }
        }
    return QPixmap::fromImage(img);
}
