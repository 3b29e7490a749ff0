// The extended chart panel: background colour or gradient, the back image in
// its four placements, the panel shadow, and the zoom and panning settings
// with the rubber band.
#include "chart/engine/ChProcs.h"

#include <utility>

// ------------------------------------------------------------------ zoom settings

TChZoomPen::TChZoomPen()
{
    // White is the default rubber-band pen colour; DrawZoomRectangle XORs it against the
    // background, so on a white background it stays white before the not-XOR pen mode is applied.
    SetColor(clWhite);
}

TChZoomBrush::TChZoomBrush()
{
    SetColor(clWhite);
    // A clear brush makes the rubber band hollow by default, and DrawZoomRectangle then also
    // switches the canvas to a transparent back mode.
    SetStyle(bsClear);
}

TChZoom::TChZoom() = default;
TChZoom::~TChZoom() = default;

TChZoomBrush* TChZoom::Brush()
{
    // The brush is created on first access, so calling Brush() always yields an object, even when
    // only reading it.
    if (!FBrush)
        FBrush = std::make_unique<TChZoomBrush>();
    return FBrush.get();
}

void TChZoom::SetBrush(TChZoomBrush* Value)
{
    // A null value frees the owned brush. Passing the brush it already holds is skipped, which
    // avoids a self-assign. Any other value is copied into this object's own brush, and ownership
    // of Value is never taken.
    if (Value == nullptr)
        FBrush.reset();
    else if (Value != FBrush.get())
        Brush()->Assign(Value);
}

TChZoomPen* TChZoom::Pen()
{
    if (!FPen)
        FPen = std::make_unique<TChZoomPen>();
    return FPen.get();
}

void TChZoom::SetPen(TChZoomPen* Value)
{
    if (Value == nullptr)
        FPen.reset();
    else if (Value != FPen.get())
        Pen()->Assign(Value);
}

void TChZoom::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TChZoom*>(Source);
    // A source that is not a TChZoom is ignored, and the base Assign is not called.
    if (Other == nullptr || Other == this)
        return;
    // The plain fields are copied first. The brush and pen then follow the source, so a source
    // with no brush or pen makes this one free its own.
    TChZoomFields::operator=(*Other);
    SetBrush(Other->FBrush.get());
    SetPen(Other->FPen.get());
}

// ------------------------------------------------------------------ back image

template <class T>
void TBackImage::SetAndNotify(T& Field, T Value)
{
    // OnChange fires only when the stored value really changes, so setting the same value again
    // triggers no repaint.
    if (Field == Value)
        return;
    Field = Value;
    if (OnChange)
        OnChange(this);
}

void TBackImage::SetInside(bool Value) { SetAndNotify(FInside, Value); }
void TBackImage::SetLeft(int Value) { SetAndNotify(FLeft, Value); }
void TBackImage::SetTop(int Value) { SetAndNotify(FTop, Value); }
void TBackImage::SetMode(TChBackImageMode Value) { SetAndNotify(FMode, Value); }

void TBackImage::Assign(TPersistent* Source)
{
    // Placement fields are copied only from another TBackImage; the picture content is copied
    // through TChPicture::Assign for any source.
    if (auto* Other = dynamic_cast<TBackImage*>(Source)) {
        if (Other == this)
            return;
        TBackImageFields::operator=(*Other);
    }
    TChPicture::Assign(Source);
}

// ------------------------------------------------------------------ the extended panel

TCustomChPanelExtended::TCustomChPanelExtended(TComponent* AOwner)
    : TCustomChPanel(AOwner), FZoom(std::make_unique<TChZoom>())
{
}

TCustomChPanelExtended::~TCustomChPanelExtended() = default;

TChGradient* TCustomChPanelExtended::Gradient()
{
    // The gradient is created lazily and wired so that any change in it reaches CanvasChanged.
    if (!FGradient)
        FGradient = std::make_unique<TChGradient>([this](TObject* Sender) { CanvasChanged(Sender); });
    return FGradient.get();
}

void TCustomChPanelExtended::SetGradient(TChGradient* Value)
{
    if (Value == nullptr) {
        // Clearing repaints only if a gradient existed, so clearing twice costs nothing.
        if (FGradient) {
            FGradient.reset();
            Invalidate();
        }
    } else if (Value != FGradient.get())
        Gradient()->Assign(Value);
}

TBackImage* TCustomChPanelExtended::BackImage()
{
    if (!FBackImage) {
        FBackImage = std::make_unique<TBackImage>();
        FBackImage->OnChange = [this](TObject* Sender) { CanvasChanged(Sender); };
    }
    return FBackImage.get();
}

void TCustomChPanelExtended::SetBackImage(TChPicture* Value)
{
    if (Value == nullptr) {
        if (FBackImage) {
            FBackImage.reset();
            Invalidate();
        }
    } else if (Value != FBackImage.get())
        BackImage()->Assign(Value);
}

bool TCustomChPanelExtended::HasBackImage() const
{
    // An image counts only when a graphic is present and not empty; every drawing path below
    // checks this first.
    return FBackImage && FBackImage->Graphic() != nullptr && !FBackImage->Graphic()->Empty();
}

bool TCustomChPanelExtended::BackImageInside() const
{
    return HasBackImage() && FBackImage->Inside();
}

bool TCustomChPanelExtended::BackImageTransp() const
{
    if (!HasBackImage())
        return false;
    // Transparency applies only to bitmaps, so other graphic kinds report false here and are left
    // unchanged by the setter.
    auto* Bitmap = dynamic_cast<TBitmap*>(FBackImage->Graphic());
    return Bitmap != nullptr && Bitmap->Transparent();
}

void TCustomChPanelExtended::SetBackImageTransp(bool Value)
{
    if (!HasBackImage())
        return;
    if (auto* Bitmap = dynamic_cast<TBitmap*>(FBackImage->Graphic())) {
        if (Bitmap->Transparent() != Value) {
            Bitmap->SetTransparent(Value);
            Invalidate();
        }
    }
}

void TCustomChPanelExtended::UndoZoom()
{
    // The handler runs while Zoomed is still true, and the flag is reset only after the repaint is
    // requested.
    if (OnUndoZoom)
        OnUndoZoom(this);
    Invalidate();
    Zoomed = false;
}

void TCustomChPanelExtended::Assign(TPersistent* Source)
{
    if (auto* Other = dynamic_cast<TCustomChPanelExtended*>(Source)) {
        if (Other != this) {
            // The image and gradient go through their setters, so a source without one frees this
            // panel's copy. The base Assign then runs for every source.
            SetBackImage(Other->FBackImage.get());
            SetGradient(Other->FGradient.get());
            FAllowPanning = Other->FAllowPanning;
            FZoom->Assign(Other->FZoom.get());
        }
    }
    TCustomChPanel::Assign(Source);
}

void TCustomChPanelExtended::FillPanelRect(const TRect& Rect)
{
    TCanvas3D* C = ChartCanvas();
    C->FrontPlaneBegin();
    // A visible gradient takes precedence. The solid fill is skipped when printing with
    // PrintChPanel off, or when the colour is clNone, which leaves whatever is already underneath.
    if (FGradient && FGradient->Visible())
        FGradient->Draw(C, Rect);
    else if (!(Printing && !PrintChPanel) && Color() != clNone) {
        C->Brush->SetStyle(bsSolid);
        C->Brush->SetColor(Color());
        C->EraseBackground(Rect);
    }
    C->FrontPlaneEnd();
}

void TCustomChPanelExtended::PanelPaint(const TRect& UserRect)
{
    TCanvas3D* C = ChartCanvas();
    C->FrontPlaneBegin();
    TRect R = UserRect;
    // The whole rect is erased in the parent's colour, then the panel area is shrunk so the shadow
    // shows in the freed strip. For example, a 200x100 rect with shadow sizes 3 and 3 leaves a
    // 197x97 panel.
    if (Shadow()->Size() > 0) {
        C->Brush->SetStyle(bsSolid);
        C->Brush->SetColor(Parent() != nullptr ? Parent()->Color() : Color());
        C->EraseBackground(R);
        R.Right -= Shadow()->HorizSize();
        R.Bottom -= Shadow()->VertSize();
        Shadow()->Draw(C, R);
    }
    FillPanelRect(R);
    // Only images that are not Inside are painted here, flat at Z 0.
    if (HasBackImage() && !FBackImage->Inside())
        DrawBitmap(R, 0);
    DrawPanelBevels(R);
    C->FrontPlaneEnd();
}

void TCustomChPanelExtended::DrawBitmap(const TRect& Rect, int Z)
{
    if (!HasBackImage())
        return;
    TCanvas3D* C = ChartCanvas();
    TGraphic* Graphic = FBackImage->Graphic();
    // With 2D or orthogonal 3D, the rect can be projected once and drawn flat. In perspective, the
    // Z-aware StretchDraw overloads are used instead.
    const bool Orthogonal = !View3D() || View3DOptions()->Orthogonal();
    TRect R = Rect;

    const auto Project = [&] {
        R = C->CalcRect3D(R, Z);
        if (!View3D())
            ++R.Top;
    };

    const TChBackImageMode Mode = FBackImage->Mode();
    // Stretch mode fills R completely, so it returns before any clipping is set up.
    if (Mode == pbmStretch) {
        if (Z < 1)
            C->StretchDraw(R, Graphic);
        else if (Orthogonal) {
            Project();
            C->StretchDraw(R, Graphic);
        } else
            C->StretchDraw(R, Graphic, Z);
        return;
    }

    const bool Clip = CanClip();
    if (Clip) {
        // A non-zero Z clips to a cube of DepthWidth depth; Z 0 clips to the flat rectangle.
        if (Z != 0)
            C->ClipCube(R, 0, DepthWidth);
        else
            C->ClipRectangle(R);
    }
    if (Z > 0 && Orthogonal)
        Project();
    const int W = R.Right - R.Left;
    const int H = R.Bottom - R.Top;
    const int Wi = Graphic->Width();
    const int Hi = Graphic->Height();

    if (Mode == pbmTile) {
        // Zero-size images are skipped, since a zero step would never end the loop. With W=250 and
        // Wi=100, tiles start at X 0, 100 and 200, and the last one overhangs R, where clipping
        // applies when enabled.
        if (Wi > 0 && Hi > 0) {
            for (int Y = 0; Y < H; Y += Hi)
                for (int X = 0; X < W; X += Wi) {
                    if (Z > 0 && !Orthogonal)
                        C->StretchDraw({R.Left + X, R.Top + Y, R.Left + X + Wi, R.Top + Y + Hi}, Graphic, Z);
                    else
                        C->Draw(R.Left + X, R.Top + Y, Graphic);
                }
        }
    } else {
        // The panel is filled first because a centred or custom image may not cover R.
        FillPanelRect(R);
        int X, Y;
        if (Mode == pbmCustom) {
            X = R.Left + FBackImage->Left();
            Y = R.Top + FBackImage->Top();
        } else {
            // Centring: with W=300 and Wi=100, X = Left+100. An image wider than R gets a negative
            // offset and overflows evenly on both sides.
            X = R.Left - (Wi - W) / 2;
            Y = R.Top - (Hi - H) / 2;
        }
        if (Z < 1 || Orthogonal)
            C->Draw(X, Y, Graphic);
        else
            C->StretchDraw({X, Y, X + Wi, Y + Hi}, Graphic, Z);
    }
    if (Clip)
        C->UnClipRectangle();
}

void TCustomChPanelExtended::DrawZoomRectangle()
{
    TCanvas3D* C = ChartCanvas();
    // The 24-bit background colour is used to invert against, because colours are XORed with
    // 0xFFFFFF-B. Together with pmNotXor, drawing the same rectangle twice restores the original
    // pixels.
    const TColor B = ColorToRGB(GetBackColor()) & 0xFFFFFF;
    if (FZoom->HasBrush()) {
        TChZoomBrush* ZoomBrush = FZoom->Brush();
        SetBrushCanvas(ZoomBrush->Color() ^ (0xFFFFFF - B), ZoomBrush, B);
    } else
        C->Brush->SetStyle(bsClear);
    TChZoomPen* ZoomPen = FZoom->Pen();
    ZoomPen->SetMode(pmNotXor);
    C->AssignVisiblePenColor(ZoomPen, (ColorToRGB(ZoomPen->Color()) & 0xFFFFFF) ^ (0xFFFFFF - B));
    if (!FZoom->HasBrush() || FZoom->Brush()->Style() == bsClear)
        C->SetBackMode(cbmTransparent);
    C->Rectangle(FZoom->StartX, FZoom->StartY, FZoom->EndX, FZoom->EndY);
}
