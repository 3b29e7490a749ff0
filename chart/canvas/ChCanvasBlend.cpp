// Translucency: the background of a rectangle is captured before an element
// is drawn and mixed back over it afterwards.
#include "chart/canvas/ChCanvas.h"

#include <algorithm>

namespace {

// The buffer bitmap of a chart canvas while the canvas draws into it.
TBitmap* BoundBuffer(TChCanvas* Canvas)
{
    // Returns the buffer bitmap only when the canvas is a TChCanvas3D that has one and its
    // ReferenceCanvas is currently that bitmap's canvas. Otherwise it returns nullptr, and callers
    // then go through ReferenceCanvas with CopyRect instead of touching pixels directly.
    auto* Canvas3D = dynamic_cast<TChCanvas3D*>(Canvas);
    if (Canvas3D == nullptr || !Canvas3D->BufferBitmap())
        return nullptr;
    TBitmap* Buffer = Canvas3D->BufferBitmap();
    return Canvas->ReferenceCanvas == Buffer->Canvas() ? Buffer : nullptr;
}

void CopyPixels(TBitmap* Dest, TBitmap* Source, const TRect& From)
{
    // Dest's own size sets how much is copied, starting at From's top-left in Source. Rows or
    // columns that fall outside Source are skipped, and those Dest pixels keep whatever they held.
    for (int Row = 0; Row < Dest->Height(); ++Row) {
        const int SourceRow = From.Top + Row;
        if (SourceRow < 0 || SourceRow >= Source->Height())
            continue;
        const uint32_t* In = Source->ScanLine(SourceRow);
        uint32_t* Out = Dest->ScanLine(Row);
        for (int Col = 0; Col < Dest->Width(); ++Col) {
            const int SourceCol = From.Left + Col;
            if (SourceCol >= 0 && SourceCol < Source->Width())
                Out[Col] = In[SourceCol];
        }
    }
}

} // namespace

TChBlend::TChBlend(TChCanvas* ACanvas, const TRect& R) : FCanvas(ACanvas)
{
    SetRectangle(R);
}

TChBlend::~TChBlend() = default;

void TChBlend::SetRectangle(const TRect& R)
{
    // The rectangle is normalised and its corners clamped to be non-negative. Width and height are
    // forced to at least 1, then Right and Bottom are clipped to the canvas Bounds. Example: {-5,
    // 10, -2, 20} becomes {0, 10, 0, 20}, then Right becomes 1.
    FRect = OrientRectangle(R);
    FRect.Left = std::max(FRect.Left, 0);
    FRect.Top = std::max(FRect.Top, 0);
    FRect.Right = std::max(FRect.Right, 0);
    FRect.Bottom = std::max(FRect.Bottom, 0);
    if (FRect.Right - FRect.Left <= 0)
        FRect.Right = FRect.Left + 1;
    if (FRect.Bottom - FRect.Top <= 0)
        FRect.Bottom = FRect.Top + 1;
    FRect.Right = std::min(FRect.Right, FCanvas->Bounds.Right);
    FRect.Bottom = std::min(FRect.Bottom, FCanvas->Bounds.Bottom);
    // The rectangle can still be empty if Left or Top lies at or past the canvas Bounds. FValid
    // then stays false, no background is captured, and DoBlend does nothing.
    FValid = FRect.Right - FRect.Left > 0 && FRect.Bottom - FRect.Top > 0;
    if (!FValid)
        return;

    // This snapshot of the pixels under FRect is taken before the element is drawn. DoBlend later
    // mixes it back over whatever was painted there.
    FBackground = std::make_unique<TBitmap>(FRect.Right - FRect.Left, FRect.Bottom - FRect.Top);
    if (TBitmap* Buffer = BoundBuffer(FCanvas))
        CopyPixels(FBackground.get(), Buffer, FRect);
    else
        FBackground->Canvas()->CopyRect({0, 0, FBackground->Width(), FBackground->Height()}, FCanvas->ReferenceCanvas,
                                         FRect);
}

void TChBlend::DoBlend(int ATransparency)
{
    // Nothing is blended while metafiling or when SetRectangle found no usable area.
    if (FCanvas->Metafiling || !FValid)
        return;
    // When drawing goes straight into the buffer, the blend edits the buffer in place at FRect's
    // offset. Otherwise the freshly drawn area is copied into a temporary bitmap at origin 0,
    // blended there and drawn back at FRect.
    TBitmap* Target = BoundBuffer(FCanvas);
    std::unique_ptr<TBitmap> Temporary;
    int X0 = FRect.Left, Y0 = FRect.Top;
    if (Target == nullptr) {
        Temporary = std::make_unique<TBitmap>(FRect.Right - FRect.Left, FRect.Bottom - FRect.Top);
        Temporary->Canvas()->CopyRect({0, 0, Temporary->Width(), Temporary->Height()}, FCanvas->ReferenceCanvas, FRect);
        Target = Temporary.get();
        X0 = 0;
        Y0 = 0;
    }
    // Text alignment is read before the blend and compared after it. If it changed, the current
    // font is reassigned and the old alignment is set again.
    const int Align = FCanvas->TextAlign();
    // Percent is 100 - transparency, and ChBlendBitmaps keeps 100 - Percent, so each drawn pixel
    // moves transparency percent of the way towards the saved background. Example: transparency
    // 30, drawn 200, background 100 gives 200 + 30 * (-100) / 100 = 170.
    ChBlendBitmaps(Target, X0, Y0, FBackground.get(), 100 - std::clamp(ATransparency, 0, 100));
    if (FCanvas->TextAlign() != Align) {
        if (FCanvas->CurrentFont != nullptr)
            FCanvas->AssignFont(FCanvas->CurrentFont);
        FCanvas->SetTextAlign(Align);
    }
    if (Temporary)
        FCanvas->Draw(FRect.Left, FRect.Top, Temporary.get());
}

void ChBlendBitmaps(TBitmap* D, int X0, int Y0, TBitmap* B, int Percent)
{
    if (D == nullptr || B == nullptr)
        return;
    // Negative offsets are clamped to 0. The blended area is the overlap of B, placed at the
    // offset, with D; if there is no overlap nothing changes.
    X0 = std::max(X0, 0);
    Y0 = std::max(Y0, 0);
    const int W = std::min(B->Width(), D->Width() - X0);
    const int H = std::min(B->Height(), D->Height() - Y0);
    if (W <= 0 || H <= 0)
        return;
    const int Keep = 100 - std::clamp(Percent, 0, 100);
    for (int Row = 0; Row < H; ++Row) {
        uint32_t* Out = D->ScanLine(Y0 + Row) + X0;
        const uint32_t* In = B->ScanLine(Row);
        for (int Col = 0; Col < W; ++Col) {
            int DR = (Out[Col] >> 16) & 0xFF, DG = (Out[Col] >> 8) & 0xFF, DB = Out[Col] & 0xFF;
            const int SR = (In[Col] >> 16) & 0xFF, SG = (In[Col] >> 8) & 0xFF, SB = In[Col] & 0xFF;
            // A pure white drawn pixel has its red channel lowered to 254 before mixing. With a
            // Keep of 0 it therefore comes out as (254, 255, 255) rather than white.
            if (DR == 255 && DG == 255 && DB == 255)
                DR = 254;
            // Integer division truncates toward zero, so small differences can vanish. Example:
            // Keep 50 and a difference of -1 give -50 / 100 = 0.
            DR += Keep * (SR - DR) / 100;
            DG += Keep * (SG - DG) / 100;
            DB += Keep * (SB - DB) / 100;
            // The alpha byte is always written as 0xFF, and channels are packed as 0x00RRGGBB.
            Out[Col] = 0xFF000000u | (static_cast<uint32_t>(DR) << 16) | (static_cast<uint32_t>(DG) << 8)
                     | static_cast<uint32_t>(DB);
        }
    }
}
