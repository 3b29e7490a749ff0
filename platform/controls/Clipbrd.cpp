/*
 * Connects TClipboard to Qt's clipboard. Text converts between std::string and QString. Pictures
 * are copied row by row between a TBitmap and a 32-bit QImage, in both directions.
 */
#include "platform/controls/Clipbrd.h"

#include "platform/application/Application.h"
#include "platform/graphics/Graphics.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>

namespace {

QClipboard* System()
{
    // QGuiApplication::clipboard needs a running application, so it is made first.
    EnsureApplication();
    return QGuiApplication::clipboard();
}

}  // namespace

void TClipboard::SetText(const std::string& Value)
{
    System()->setText(QString::fromStdString(Value));
}

std::string TClipboard::AsText() const
{
    return System()->text().toStdString();
}

void TClipboard::SetBitmap(const TBitmap& Value)
{
    QImage Image(Value.Width(), Value.Height(), QImage::Format_RGB32);
    // Each row copies Width four-byte pixels, so the bitmap's scan lines must hold 32-bit pixels.
    for (int Y = 0; Y < Value.Height(); ++Y)
        std::memcpy(Image.scanLine(Y), Value.ScanLine(Y), sizeof(uint32_t) * static_cast<size_t>(Value.Width()));
    System()->setImage(Image);
}

bool TClipboard::HasBitmap() const
{
    const QMimeData* Data = System()->mimeData();
    return Data != nullptr && Data->hasImage();
}

bool TClipboard::GetBitmap(TBitmap& Dest) const
{
    if (!HasBitmap())
        return false;
    // Converting first means any picture format on the clipboard arrives with four bytes per
    // pixel, which matches the row copy below.
    const QImage Image = System()->image().convertToFormat(QImage::Format_RGB32);
    if (Image.isNull())
        return false;
    // Dest is resized before copying, so each scan line is wide enough for the image's rows.
    Dest.SetSize(Image.width(), Image.height());
    for (int Y = 0; Y < Image.height(); ++Y)
        std::memcpy(Dest.ScanLine(Y), Image.constScanLine(Y), sizeof(uint32_t) * static_cast<size_t>(Image.width()));
    return true;
}

TClipboard* Clipboard()
{
    // A function-local static, created on the first call and shared by every caller after that.
    static TClipboard Instance;
    return &Instance;
}
