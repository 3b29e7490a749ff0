// The canvas's direct paths set against the painter: a scene drawn on an
// image the canvas paints itself (where it may write pixels straight into
// the image) and through a painter somebody else began (which never takes
// those paths) must give the same pixels.
#pragma once

#include "platform/graphics/Graphics.h"
#include "platform/private/CanvasQt.h"

#include <QImage>
#include <QPainter>

#include <functional>

// How many pixels of A and B differ.
inline int Differing(const QImage& A, const QImage& B)
{
    int Differ = 0;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X)
            Differ += A.pixel(X, Y) != B.pixel(X, Y);
    return Differ;
}

// Scene drawn both ways on white images of Size in Format: how many pixels
// differ.
inline int DirectAgainstPainter(QImage::Format Format, const std::function<void(TCanvas&)>& Scene,
                                QSize Size = QSize(90, 70))
{
    QImage Direct(Size, Format), Painted(Size, Format);
    Direct.fill(Qt::white);
    Painted.fill(Qt::white);
    {
        TQtCanvas C(&Direct);
        Scene(C);
        C.Flush();
    }
    {
        QPainter P(&Painted);
        TQtCanvas C(&P, Painted.size());
        Scene(C);
    }
    return Differing(Direct, Painted);
}
