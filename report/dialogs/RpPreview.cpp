/*
 * Shows one page of a report run in a scroll box: TRpPreview owns a TRpPreviewImage child that
 * paints the page's metafile scaled to the zoom and turns mouse positions into hyperlink events.
 * SetRpPrinter registers the box as the printer's client and gives the image the same printer. The
 * printer then posts page-available and progress messages, which WndProc uses to refit the zoom
 * and reload the shown page. The zoom state decides whether a resize refits to the page, refits to
 * the width or keeps a fixed percentage. Without a printer, a Letter page is laid out instead.
 */
#include "report/dialogs/RpPreview.h"

#include "platform/core/ScopeGuard.h"
#include "platform/controls/TreeView.h"

#include <algorithm>
#include <cmath>

// Letter in millimetres: the page shown without a printer, 1 px/mm at 100 %.
namespace {

constexpr long double LetterWidth = 215.9L;
constexpr long double LetterLength = 279.4L;
constexpr int MinZoom = 2;
constexpr int MaxZoom = 2000;

}  // namespace

// Draws a page into R: a white fill, the metafile stretched over all of R, a black frame and a
// two-pixel shadow. For R = 0,0,100,50 the fill runs 1,1 to 97,47, the frame's corners are 0,0 and
// 97,47, and the shadow strips cover x 98 to 100 and y 48 to 50. DrawFrame only decides whether a
// page without a metafile is drawn at all.
void PaintPageToCanvas(TMetafile* Metafile, TCanvas* Canvas, const TRect& R, bool DrawFrame)
{
    const int L = R.Left;
    const int T = R.Top;
    const int W = R.Right - R.Left;
    const int H = R.Bottom - R.Top;
    if (!Metafile && !DrawFrame)
        return;
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clWhite);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(clWhite);
    Canvas->Rectangle(L + 1, T + 1, L + W - 3, T + H - 3);
    if (Metafile)
        Canvas->StretchDraw(R, Metafile);
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Pen()->SetWidth(1);
    Canvas->MoveTo(L, T);
    Canvas->LineTo(L, T + H - 3);
    Canvas->LineTo(L + W - 3, T + H - 3);
    Canvas->LineTo(L + W - 3, T);
    Canvas->LineTo(L, T);
    // The drop shadow.
    Canvas->Brush()->SetColor(clBlack);
    Canvas->FillRect(Rect(L + W - 2, T + 2, R.Right, R.Bottom));
    Canvas->FillRect(Rect(L + 2, T + H - 2, R.Right, R.Bottom));
}

// ------------------------------------------------------------ the page image

TRpPreviewImage::TRpPreviewImage(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(0, 0, 100, 50);
}

TRpPreviewImage::~TRpPreviewImage() = default;

void TRpPreviewImage::Paint()
{
    // DrawFrame is false, so an image with no page loaded paints nothing.
    PaintPageToCanvas(FPageMetafile.get(), Canvas(), Rect(0, 0, Width(), Height()), false);
}

void TRpPreviewImage::SetPageNumber(int Value)
{
    FPageNumber = Value;
    // The old page is dropped before asking the printer, so without a printer the image becomes
    // empty.
    FPageMetafile.reset();
    if (FRpPrinter)
        FPageMetafile = FRpPrinter->Page(Value);
    Invalidate();
}

void TRpPreviewImage::FreeImage()
{
    FPageMetafile.reset();
    Invalidate();
}

std::string TRpPreviewImage::Hyperlink(int X, int Y)
{
    // Without a link list or with a zoom that is not positive there is no link; the zoom check
    // also keeps the division below from dividing by zero.
    if (!FHyperlinks || FZoom <= 0)
        return "";
    // Maps the pixel back to page units by undoing the zoom percentage: X = 150 at zoom 150 gives
    // 100. Areas include their edges, and the first matching link wins and is remembered for the
    // click.
    const int x = static_cast<int>(std::lround(static_cast<double>(X) / FZoom * 100));
    const int y = static_cast<int>(std::lround(static_cast<double>(Y) / FZoom * 100));
    for (const auto& Link : *FHyperlinks) {
        const TRect& A = Link->Area();
        if (x >= A.Left && x <= A.Right && y >= A.Top && y <= A.Bottom) {
            FCurrentLink = Link->Link();
            return FCurrentLink;
        }
    }
    return "";
}

void TRpPreviewImage::SetIsLink(bool Value)
{
    // Events fire only on a change, so moving within one link raises a single move-over and
    // leaving it a single move-away.
    if (FIsLink == Value)
        return;
    FIsLink = Value;
    if (!OnHyperlink)
        return;
    bool Handled = false;
    if (Value)
        OnHyperlink(FRpPrinter, heCursorMoveOver, FCurrentLink, Handled);
    else
        OnHyperlink(FRpPrinter, heCursorMoveAway, "", Handled);
}

void TRpPreviewImage::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    const bool Over = !Hyperlink(X, Y).empty();
    SetCursor(Over ? crHandPoint : crDefault);
    SetIsLink(Over);
}

void TRpPreviewImage::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // Acts only when the last mouse move found a link. A handler that leaves Handled false gets
    // PerformHyperlink as the default action on the remembered link.
    if (!FIsLink || !OnHyperlink)
        return;
    bool Handled = false;
    OnHyperlink(FRpPrinter, heGoto, FCurrentLink, Handled);
    if (!Handled)
        PerformHyperlink(FRpPrinter, FCurrentLink);
}

// ---------------------------------------------------------- the preview box

TRpPreview::TRpPreview(TComponent* AOwner) : TScrollBox(AOwner)
{
    FPreviewImage = new TRpPreviewImage(this);
    FPreviewImage->SetParent(this);
    FPreviewImage->SetBounds(0, 0, FPreviewImage->Width(), FPreviewImage->Height());
    HorzScrollBar()->SetTracking(true);
    VertScrollBar()->SetTracking(true);
    SetBounds(Left(), Top(), 250, 250);
}

TRpPreview::~TRpPreview()
{
    // Detaches the printer so that it no longer names this box as its client or shows a preview.
    SetRpPrinter(nullptr);
}

void TRpPreview::RpPrinterFreed(TRpPrinter* Printer)
{
    // A notice about any printer other than the current one is ignored.
    if (FRpPrinter != Printer)
        return;
    FRpPrinter = nullptr;
    FPreviewImage->SetRpPrinter(nullptr);
    FPreviewImage->FreeImage();
}

void TRpPreview::SetRpPrinter(TRpPrinter* P)
{
    // The old printer is released only while it still names this box as its client.
    if (FRpPrinter && FRpPrinter->Client() == this) {
        TRpPrinter* Old = FRpPrinter;
        // Switching the preview off may free the printer (its report lets
        // it go); the printer then tells this control.
        Old->SetClient(nullptr);
        Old->SetShowingPreview(false);
    }
    FRpPrinter = P;
    FPreviewImage->SetRpPrinter(P);
    if (P) {
        P->SetClient(this);
        P->SetShowingPreview(true);
    }
    // Every printer change, including to nullptr, starts again at page 1 scrolled to the top left.
    FPageNumber = 1;
    FPreviewImage->SetPageNumber(1);
    HorzScrollBar()->SetPosition(0);
    VertScrollBar()->SetPosition(0);
    // Clicks and drags on the page are the control's.
    FPreviewImage->OnClick = OnClick;
    FPreviewImage->OnDblClick = OnDblClick;
    FPreviewImage->OnMouseDown = OnMouseDown;
    FPreviewImage->OnMouseMove = OnMouseMove;
    FPreviewImage->OnMouseUp = OnMouseUp;
    FPreviewImage->OnDragDrop = OnDragDrop;
    FPreviewImage->OnDragOver = OnDragOver;
    FPreviewImage->OnEndDrag = OnEndDrag;
    // The outline set earlier is handed to each new printer.
    if (P)
        P->SetOutline(FOutline);
    Invalidate();
}

void TRpPreview::SetPageNumber(int Value)
{
    // Rejects page 0 or below, pages past the count and calls made with no printer. The same page
    // is accepted again when its image failed to load, which reloads it.
    if ((Value == FPageNumber && FPreviewImage->ImageOK()) || Value <= 0 || !FRpPrinter ||
        Value > FRpPrinter->PageCount())
        return;
    FPreviewImage->SetPageNumber(Value);
    FPageNumber = Value;
    HorzScrollBar()->SetPosition(0);
    VertScrollBar()->SetPosition(0);
}

void TRpPreview::UpdateImage()
{
    if (!FRpPrinter || FPreviewImage->ImageOK())
        return;
    // Reloads only once the printer has produced the shown page; otherwise a later page-available
    // message retries.
    if (FRpPrinter->AvailablePages() >= FPreviewImage->PageNumber())
        FPreviewImage->SetPageNumber(FPreviewImage->PageNumber());
}

void TRpPreview::SetZoom(int Value)
{
    // Zooms outside 2 to 2000 percent are ignored and leave the zoom state as it was.
    if (Value < MinZoom || Value > MaxZoom)
        return;
    // A set zoom is fixed: later resizes keep it instead of refitting.
    FZoomState = rpZoomOther;
    FZoom = Value;
    UpdateZoom();
}

long double TRpPreview::PageWidthPixels() const
{
    return FRpPrinter ? FRpPrinter->XSize(FRpPrinter->PaperWidthValue()) : LetterWidth;
}

long double TRpPreview::PageLengthPixels() const
{
    return FRpPrinter ? FRpPrinter->YSize(FRpPrinter->PaperLengthValue()) : LetterLength;
}

void TRpPreview::UpdateZoom()
{
    FPreviewImage->SetZoom(FZoom);
    int W = 0;
    int H = 0;
    if (FRpPrinter) {
        // Adds 4 pixels for the frame and shadow. Without a printer at zoom 100, the Letter width
        // of 215.9 becomes about 216 + 4 = 220 pixels.
        W = FRpPrinter->XSize(FRpPrinter->PaperWidthValue() / 100.0L * FZoom) + 4;
        H = FRpPrinter->YSize(FRpPrinter->PaperLengthValue() / 100.0L * FZoom) + 4;
    } else {
        W = RpRound(LetterWidth / 100 * FZoom) + 4;
        H = RpRound(LetterLength / 100 * FZoom) + 4;
    }
    // A page smaller than the box is centred: width 220 in a box 250 wide starts at 15; a larger
    // one sits at 0 and scrolls.
    const int L = W < Width() ? (Width() - W) / 2 : 0;
    const int T = H < Height() ? (Height() - H) / 2 : 0;
    FPreviewImage->SetBounds(L, T, W, H);
    HorzScrollBar()->SetPosition(0);
    VertScrollBar()->SetPosition(0);
}

void TRpPreview::ZoomToFit()
{
    // A page or control without size keeps the zoom it has.
    const long double PW = PageWidthPixels();
    const long double PL = PageLengthPixels();
    if (PW > 0 && PL > 0) {
        // Fits the whole page at 95 percent of the box. A 250 x 250 box without a printer gives
        // about 110 across and 85 down, so the zoom becomes 85.
        const int zx = RpRound(Width() / PW * 95);
        const int zy = RpRound(Height() / PL * 95);
        SetZoom(std::min(zx, zy));
    }
    UpdateZoom();
    // SetZoom has just marked the zoom as fixed, so the fit state is set afterwards to let resizes
    // refit again.
    FZoomState = rpZoomToFit;
}

void TRpPreview::ZoomToWidth()
{
    const long double PW = PageWidthPixels();
    if (PW > 0)
        SetZoom(RpRound(Width() / PW * (FRpPrinter ? 90 : 95)));
    UpdateZoom();
    FZoomState = rpZoomToWidth;
}

void TRpPreview::Fixvalues()
{
    if (FFixing)
        return;
    // FFixing stays true for the rest of the call, so a nested call returns at once.
    TValueRollback<bool> Busy(FFixing, true);
    if (FZoomState == rpZoomToFit)
        ZoomToFit();
    else if (FZoomState == rpZoomToWidth)
        ZoomToWidth();
    UpdateZoom();
}

void TRpPreview::Resize()
{
    TScrollBox::Resize();
    // Resize can come before the image exists, and then nothing is refit.
    if (FPreviewImage)
        Fixvalues();
}

void TRpPreview::SetOutline(TTreeView* Value)
{
    FOutline = Value;
    if (FRpPrinter)
        FRpPrinter->SetOutline(Value);
}

void TRpPreview::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_RPPAGEAVAILABLE: {
        // The low 16 bits of WParam carry the page number that has become available.
        const int C = static_cast<int>(Message.WParam & 0xFFFF);
        // The run has begun: the page's size in pixels is known now.
        if (C == 1)
            Fixvalues();
        // Only the page on show is reloaded.
        if (C == FPageNumber)
            UpdateImage();
        if (OnPageAvailable)
            OnPageAvailable(this, C);
        break;
    }
    case CM_RPPROGRESSUPDATE:
        if (OnProgressUpdate)
            OnProgressUpdate(this, static_cast<int>(Message.WParam & 0xFFFF));
        break;
    default:
        break;
    }
}
