/*
 * Builds a reference rendering of a recorded page's texts: PeerTexts plays the metafile into a
 * canvas that keeps each point-placed text with its font, device position and alignment, and
 * PaintPeerPages draws those texts with QPainter on a PDF whose pixels match the recorded
 * coordinates.
 */
#include "tests/support/PainterPeer.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "platform/private/FontFamily.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>


namespace {

// Takes down the texts a recorded page draws.
class TTextTaker : public TCanvas {
public:
    TPeerPage Texts;
    int Untaken = 0;

    void Perform(const TCanvasOp& Op) override
    {
        switch (Op.Kind) {
        case TCanvasOp::opTextOut: {
            if (Op.Pts.empty() || Op.Text.empty())
                return;
            const TCanvasTransform& T = Transform();
            TPeerText P;
            P.Text = Op.Text;
            P.Font = Font()->Name();
            P.Points = Font()->Size();
            P.Bold = Font()->Style().Contains(fsBold);
            P.Italic = Font()->Style().Contains(fsItalic);
            // The canvas transform is applied here: a point (100, 50) with ScaleX 2 and DX 10
            // gives X 210, truncated toward zero.
            P.X = static_cast<int>(Op.Pts[0].X * T.ScaleX + T.DX);
            P.Y = static_cast<int>(Op.Pts[0].Y * T.ScaleY + T.DY);
            P.Align = TextAlign();
            Texts.push_back(std::move(P));
            return;
        }
        case TCanvasOp::opTextRect:
        case TCanvasOp::opTextRectFormat:
            // Boxed texts are only counted, so the caller can see what the peer leaves out.
            ++Untaken;
            return;
        default:
            return;
        }
    }
};

QFont PlainFont(const TPeerText& T)
{
    // The family as the program asks for it, with the same fallback.
    QFont F = ResolvedQFont(T.Font);
    F.setPointSize(T.Points);
    F.setBold(T.Bold);
    F.setItalic(T.Italic);
    return F;
}

}  // namespace

TPeerPage PeerTexts(TMetafile& Page, int* Untaken)
{
    TTextTaker C;
    Page.Draw(&C, Rect(0, 0, Page.Width(), Page.Height()));
    if (Untaken)
        *Untaken = C.Untaken;
    return std::move(C.Texts);
}

bool PaintPeerPages(const std::vector<TPeerPage>& Pages, const std::string& Pdf, int Dpi, double WidthMm,
                    double HeightMm)
{
    QPdfWriter W(QString::fromStdString(Pdf));
    // Resolution Dpi with zero margins makes one unit a device pixel measured from the paper's
    // corner, as TPeerText's X and Y are.
    W.setResolution(Dpi);
    W.setPageSize(QPageSize(QSizeF(WidthMm, HeightMm), QPageSize::Millimeter));
    W.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter P;
    if (!P.begin(&W))
        return false;
    for (size_t I = 0; I < Pages.size(); ++I) {
        if (I > 0)
            W.newPage();
        for (const TPeerText& T : Pages[I]) {
            const QFont F = PlainFont(T);
            P.setFont(F);
            const QFontMetricsF M(F, &W);
            const QString Text = QString::fromStdString(T.Text);
            double Left = T.X;
            // In GDI, TA_CENTER holds TA_RIGHT's bit, so the whole mask is tested first; a text 40
            // wide centred at 100 starts at 80.
            if ((T.Align & TA_CENTER) == TA_CENTER)
                Left -= M.horizontalAdvance(Text) / 2;
            else if (T.Align & TA_RIGHT)
                Left -= M.horizontalAdvance(Text);
            double Base = T.Y;
            // drawText wants the baseline: a top reference moves down by the ascent, a bottom one
            // up by the descent.
            if ((T.Align & TA_BASELINE) != TA_BASELINE)
                Base += (T.Align & TA_BOTTOM) ? -M.descent() : M.ascent();
            P.drawText(QPointF(Left, Base), Text);
        }
    }
    return P.end();
}
