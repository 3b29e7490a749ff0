// The chart panel: its paint pass, chart rectangle, bevels, listeners and
// setter helpers, and printing and picture export of a panel.
#include "chart/engine/ChProcs.h"

#include "platform/controls/Clipbrd.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// Holds the chart panel's global drawing switches and the panel's core routines. Draw derives the
// chart rectangle from the panel bounds, the border and bevel insets and the margins, then has the
// 3D canvas render and show the image. Setters invalidate only on a real change, and Invalidate
// stays silent while a draw pass is running or RepaintOnChange is false. Mouse input and view
// changes reach listeners through BroadcastChEvent. Printing, metafiles, bitmaps and the
// anti-aliased image all draw unbuffered through NonBufferDraw, with the Printing or Metafiling
// flags deciding clipping and pen handling.
bool ChEraseBack = false;
bool ChClipWhenPrinting = true;
bool ChClipWhenMetafiling = true;
bool ChCheckPenWidth = true;
bool PrintChPanel = false;

namespace {

// Multiplies in 64 bits and rounds the quotient to nearest (halves away from
// zero); a zero divisor gives -1 as the system routine does.
int MulDiv(int A, int B, int C)
{
    // A zero divisor returns early so the 64-bit division below never divides by zero.
    if (C == 0)
        return -1;
    const int64_t N = static_cast<int64_t>(A) * B;
    int64_t Q = N / C;
    const int64_t R = N % C;
    // A remainder of at least half the divisor moves the truncated quotient one step away from
    // zero: 7*1/2 gives Q=3, R=1, so the result is 4, and -5*1/2 gives Q=-2, R=-1, so the result
    // is -3.
    if (2 * std::llabs(R) >= std::llabs(static_cast<int64_t>(C)))
        Q += ((N < 0) != (C < 0)) ? -1 : 1;
    return static_cast<int>(Q);
}

// Capping each margin at 49 keeps two opposite margins below 100 percent together, so some of the
// page is always left for the chart.
int ClampMargin(int Value) { return std::clamp(Value, 0, 49); }

}  // namespace

// ------------------------------------------------------------------ listeners

int TChEventListeners::Add(IChEventListener* Listener)
{
    // A listener already in the list is not added again; its existing index is returned instead.
    const auto It = std::find(FItems.begin(), FItems.end(), Listener);
    if (It != FItems.end())
        return static_cast<int>(It - FItems.begin());
    FItems.push_back(Listener);
    return Count() - 1;
}

// Returns the index the listener had, or -1 if it was not listed; the listeners after it move down
// one place.
int TChEventListeners::Remove(IChEventListener* Listener)
{
    const auto It = std::find(FItems.begin(), FItems.end(), Listener);
    if (It == FItems.end())
        return -1;
    const int Index = static_cast<int>(It - FItems.begin());
    FItems.erase(It);
    return Index;
}

// ------------------------------------------------------------------ zoom and panning state

void TZoomPanning::Activate(int X, int Y)
{
    // Both corners start at the press point, so a drag only moves the End corner.
    StartX = EndX = X;
    StartY = EndY = Y;
    Active = true;
}

// Orders the corners so that Start is the top-left and End the bottom-right, whichever way the
// user dragged.
void TZoomPanning::Check()
{
    if (EndX < StartX)
        std::swap(StartX, EndX);
    if (EndY < StartY)
        std::swap(StartY, EndY);
}

// ------------------------------------------------------------------ the panel

TCustomChPanel::TCustomChPanel(TComponent* AOwner) : TCustomPanelNoCaption(AOwner)
{
    SetBounds(Left(), Top(), 400, 250);
    // The border pen and the shadow both report their changes through CanvasChanged.
    const TNotifyEvent Changed = [this](TObject* Sender) { CanvasChanged(Sender); };
    FBorder = std::make_unique<TChartHiddenPen>(Changed);
    FBorder->DefaultEndStyle = esFlat;
    FBorder->SetEndStyle(esFlat);
    FShadow = std::make_unique<TChShadow>(Changed);
    FView3DOptions = std::make_unique<TView3DOptions>(this);
    FChartCanvas = std::make_unique<TChCanvas3D>();
    FChartCanvas->SetCanvas(WindowCanvas());
    // The cursor is remembered here and again in Loaded, so that MouseLeave can restore it.
    SavedCursor = Cursor();
}

TCustomChPanel::~TCustomChPanel()
{
    // The canvas may point at the options; it goes first.
    FChartCanvas.reset();
}

void TCustomChPanel::SetInternalCanvas(std::unique_ptr<TCanvas3D> NewCanvas)
{
    // A null canvas is ignored and the current one is kept.
    if (!NewCanvas)
        return;
    NewCanvas->SetCanvas(WindowCanvas());
    if (FChartCanvas) {
        // RepaintOnChange is held false while the new canvas copies the old one's settings, so
        // Invalidate does nothing during the copy. The single repaint below then runs with the
        // restored value.
        TValueRollback<bool> Hold(RepaintOnChange, false);
        NewCanvas->Assign(FChartCanvas.get());
    }
    FChartCanvas = std::move(NewCanvas);
    if (RepaintOnChange)
        Repaint();
}

TRect TCustomChPanel::GetRectangle()
{
    // A parented panel uses its client area; otherwise the rectangle is the panel's size placed at
    // the origin.
    if (Parent() != nullptr)
        return ClientRect();
    return {0, 0, Width(), Height()};
}

void TCustomChPanel::Paint()
{
    // No screen painting happens while a print pass is running. If ReDrawBitmap reports false, the
    // whole chart is drawn again.
    if (Printing)
        return;
    if (!FChartCanvas->ReDrawBitmap())
        Draw();
}

void TCustomChPanel::Draw()
{
    Draw(WindowCanvas(), ClientRect());
}

void TCustomChPanel::Draw(TCanvas* UserCanvas, const TRect& UserRect)
{
    // Whatever the pass changes is drawn by the pass itself.
    TValueRollback<bool> Hold(FDrawing, true);
    // FDrawing makes Invalidate return early, so setters called during the pass do not queue a
    // second repaint. InitWindow supplies the bounds every inset is measured from.
    PanelBounds = FChartCanvas->InitWindow(UserCanvas, FView3DOptions.get(), Color(), FView3D, UserRect);

    const int W = PanelBounds.Right - PanelBounds.Left;
    const int H = PanelBounds.Bottom - PanelBounds.Top;
    // The total inset adds the border width, one bevel width for each bevel that is not bvNone,
    // and the visible pen width. For example, two bevels of width 1 plus a 1-pixel pen give B=3.
    int B = BorderWidth();
    if (BevelInner() != bvNone)
        B += BevelWidth();
    if (BevelOuter() != bvNone)
        B += BevelWidth();
    if (FBorder->Visible())
        B += FBorder->Width();
    // Margins are in Left, Top, Right, Bottom order. In percent units a margin of 5 on a
    // 400-pixel-wide panel is 20 pixels.
    const auto Horiz = [&](int M) { return FMarginUnits == muPercent ? M * W / 100 : M; };
    const auto Vert = [&](int M) { return FMarginUnits == muPercent ? M * H / 100 : M; };
    FChartRect.Left = PanelBounds.Left + B + Horiz(FMargins[0]);
    FChartRect.Top = PanelBounds.Top + B + Vert(FMargins[1]);
    FChartRect.Right = PanelBounds.Right - B - Horiz(FMargins[2]);
    FChartRect.Bottom = PanelBounds.Bottom - B - Vert(FMargins[3]);

    // An inverted rectangle collapses to one pixel, while a zero-size one takes the panel's full
    // size. For example, with W=100, B=3 and 50 percent side margins, Left is 53 and Right is 47,
    // so Right becomes 54.
    FChartRect.Left = std::max(FChartRect.Left, PanelBounds.Left);
    FChartRect.Top = std::max(FChartRect.Top, PanelBounds.Top);
    if (FChartRect.Right < FChartRect.Left)
        FChartRect.Right = FChartRect.Left + 1;
    else if (FChartRect.Right == FChartRect.Left)
        FChartRect.Right = FChartRect.Left + Width();
    if (FChartRect.Bottom < FChartRect.Top)
        FChartRect.Bottom = FChartRect.Top + 1;
    else if (FChartRect.Bottom == FChartRect.Top)
        FChartRect.Bottom = FChartRect.Top + Height();
    FChartWidth = FChartRect.Right - FChartRect.Left;
    FChartHeight = FChartRect.Bottom - FChartRect.Top;
    RectCenter(FChartRect, FChartXCenter, FChartYCenter);

    InternalDraw(PanelBounds);
    FChartCanvas->ShowImage(UserCanvas, WindowCanvas(), UserRect);
}

void TCustomChPanel::Invalidate()
{
    // Skipped while redraws are suspended or a draw pass is running. Otherwise the canvas's
    // buffered image is marked stale first, so the next Paint draws afresh instead of reusing it.
    if (!RepaintOnChange || FDrawing)
        return;
    if (FChartCanvas)
        FChartCanvas->Invalidate();
    TCustomPanelNoCaption::Invalidate();
}

// With rounding, one round rectangle is drawn in a single colour and R shrinks by Width. Without
// rounding, a lowered bevel has a shadow top and a highlight bottom, and a raised bevel the
// reverse; any other kind uses highlight on both.
void DrawBevel(TCanvas3D* Canvas, TBevelCut Bevel, TRect& R, int Width, int Round)
{
    if (Bevel == bvNone)
        return;
    if (Round > 0) {
        Canvas->Pen->SetColor(Bevel == bvLowered ? clBtnShadow : clBtnHighlight);
        Canvas->RoundRect(R, Round, Round);
        InflateRect(R, -Width, -Width);
        return;
    }
    TColor TopColor = clBtnHighlight;
    TColor BottomColor = clBtnHighlight;
    if (Bevel == bvLowered) {
        TopColor = clBtnShadow;
    } else if (Bevel == bvRaised) {
        BottomColor = clBtnShadow;
    }
    Canvas->Frame3D(R, TopColor, BottomColor, Width);
}

void TCustomChPanel::DrawPanelBevels(const TRect& Rect)
{
    // Draws in the same order that Draw subtracts insets: the border pen, then the outer bevel,
    // the border-width frame and the inner bevel, each shrinking R.
    TRect R = Rect;
    TCanvas3D* C = FChartCanvas.get();
    C->FrontPlaneBegin();
    C->Brush->SetStyle(bsClear);
    if (FBorder->Visible()) {
        C->AssignVisiblePen(FBorder.get());
        int K;
        if (FBorder->SmallDots())
            K = 1;
        else {
            // The pen is centred on R, so R is pulled in by about half the pen width. For width 4,
            // W=3, Up=2 and K=0; for width 6, Up=3 and K=2.
            const int W = FBorder->Width() - 1;
            if (W > 0) {
                const int Half = W / 2;
                const int Up = (W + 1) / 2;
                K = Half - (Half % 2 != 0 ? 1 : 0);
                R.Left += Up;
                R.Top += Up;
                R.Right -= K;
                R.Bottom -= K;
            } else
                K = W;
        }
        // Round corners shrink Right and Bottom by one before drawing. A square rectangle instead
        // adds one pixel to K, so that for width 1 (K=0) the next layer starts one pixel in.
        if (FBorderRound > 0) {
            --R.Right;
            --R.Bottom;
            C->RoundRect(R, FBorderRound, FBorderRound);
        } else {
            C->Rectangle(R);
            if (!FBorder->SmallDots())
                ++K;
        }
        InflateRect(R, -K, -K);
    }
    // Bevels are drawn on screen always, but on the printer only when PrintChPanel is set.
    if (!Printing || PrintChPanel) {
        C->Pen->SetStyle(psSolid);
        C->Pen->SetWidth(1);
        C->Pen->SetMode(pmCopy);
        DrawBevel(C, BevelOuter(), R, BevelWidth(), FBorderRound);
        if (BorderWidth() > 0)
            C->Frame3D(R, Color(), Color(), BorderWidth());
        DrawBevel(C, BevelInner(), R, BevelWidth(), FBorderRound);
    }
    C->FrontPlaneEnd();
}

void TCustomChPanel::SetBrushCanvas(TColor AColor, TChartBrush* ABrush, TColor BackColor)
{
    // A patterned brush whose colour equals the background would not show, so it switches to
    // black, or to white on a black background.
    if (ABrush->Style() != bsSolid && AColor == BackColor)
        AColor = BackColor == clBlack ? clWhite : clBlack;
    FChartCanvas->AssignBrushColor(ABrush, AColor, BackColor);
}

bool TCustomChPanel::IsScreenHighColor()
{
    // Every surface of ours holds 32 bits per pixel.
    return true;
}

void TCustomChPanel::SetBorderRound(int Value)
{
    // While loading, the window region is left to Loaded.
    if (FBorderRound == Value)
        return;
    SetIntegerProperty(FBorderRound, Value);
    if (!ComponentState().Contains(csLoading))
        SetControlRounded();
}

void TCustomChPanel::SetControlRounded()
{
    // The region needs a parent window. FRounding stops a nested call while the region is being
    // set, for example one coming through Resize.
    if (Parent() == nullptr || FRounding)
        return;
    TValueRollback<bool> Busy(FRounding, true);
    if (FBorderRound > 0)
        SetWindowRegion(TRegion::CreateRoundRect({0, 0, Width(), Height()}, FBorderRound, FBorderRound));
    else
        SetWindowRegion(TRegion());
    Invalidate();
}

void TCustomChPanel::SetMargin(int Index, int Value)
{
    // at() throws for an index outside the margin array; a negative index becomes a huge size_t
    // and throws too.
    SetIntegerProperty(FMargins.at(static_cast<size_t>(Index)), Value);
}

void TCustomChPanel::SetMarginUnits(TChUnits Value)
{
    if (FMarginUnits == Value)
        return;
    FMarginUnits = Value;
    Invalidate();
}

void TCustomChPanel::SetView3D(bool Value)
{
    if (FView3D == Value)
        return;
    // After the repaint is requested, listeners receive a TChView3DEvent about the switch.
    FView3D = Value;
    Invalidate();
    TChView3DEvent Event;
    BroadcastChEvent(&Event);
}

void TCustomChPanel::SetStringProperty(std::string& Variable, const std::string& Value)
{
    // Each of these typed setters assigns and invalidates only when the value really changes, so
    // setting the same value costs no repaint.
    if (Variable != Value) {
        Variable = Value;
        Invalidate();
    }
}

void TCustomChPanel::SetDoubleProperty(double& Variable, double Value)
{
    if (Variable != Value) {
        Variable = Value;
        Invalidate();
    }
}

void TCustomChPanel::SetColorProperty(TColor& Variable, TColor Value)
{
    if (Variable != Value) {
        Variable = Value;
        Invalidate();
    }
}

void TCustomChPanel::SetBooleanProperty(bool& Variable, bool Value)
{
    if (Variable != Value) {
        Variable = Value;
        Invalidate();
    }
}

void TCustomChPanel::SetIntegerProperty(int& Variable, int Value)
{
    if (Variable != Value) {
        Variable = Value;
        Invalidate();
    }
}

TChEvent* TCustomChPanel::BroadcastChEvent(TChEvent* Event)
{
    // While the panel is being destroyed, the event is returned without being sent.
    if (Destroying())
        return Event;
    Event->Sender = this;
    // Mouse events stop at the first listener that sets MouseCancelled; all other events reach
    // every listener.
    const bool IsMouse = dynamic_cast<TChMouseEvent*>(Event) != nullptr;
    for (int i = 0; i < Listeners.Count(); ++i) {
        Listeners.Get(i)->ReceiveEvent(Event);
        if (IsMouse && MouseCancelled)
            break;
    }
    return Event;
}

void TCustomChPanel::BroadcastMouseEvent(TChMouseEventKind Kind, TMouseButton Button, TShiftState Shift, int X,
                                         int Y)
{
    // Without listeners, no event object is built at all.
    if (Listeners.Count() == 0)
        return;
    TChMouseEvent Event;
    Event.Kind = Kind;
    Event.Button = Button;
    Event.Shift = Shift;
    Event.X = X;
    Event.Y = Y;
    BroadcastChEvent(&Event);
}

void TCustomChPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The flag is cleared before the base handler runs, so only a cancel raised during this press
    // counts. MouseUp does not clear it.
    MouseCancelled = false;
    TCustomPanelNoCaption::MouseDown(Button, Shift, X, Y);
    BroadcastMouseEvent(meDown, Button, Shift, X, Y);
}

void TCustomChPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomPanelNoCaption::MouseUp(Button, Shift, X, Y);
    BroadcastMouseEvent(meUp, Button, Shift, X, Y);
}

void TCustomChPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    MouseCancelled = false;
    TCustomPanelNoCaption::MouseMove(Shift, X, Y);
    BroadcastMouseEvent(meMove, mbLeft, Shift, X, Y);
}

void TCustomChPanel::DblClick()
{
    MouseCancelled = false;
    TCustomPanelNoCaption::DblClick();
    // A handler that set MouseCancelled ends the click processing here.
}

void TCustomChPanel::MouseLeave()
{
    // Leaving the panel also ends any panning.
    SetCursor(SavedCursor);
    Panning.Active = false;
}

TPoint TCustomChPanel::GetCursorPos() const
{
    return ScreenToClient(Mouse->CursorPos());
}

void TCustomChPanel::Resize()
{
    // The buffered image has the old size: the next paint draws afresh.
    if (FChartCanvas)
        FChartCanvas->Invalidate();
    // The rounded region is built from the current Width and Height, so it must be rebuilt after a
    // resize.
    if (!ComponentState().Contains(csLoading) && FBorderRound > 0)
        SetControlRounded();
    TCustomPanelNoCaption::Resize();
}

void TCustomChPanel::Loaded()
{
    TCustomPanelNoCaption::Loaded();
    // The cursor may have been set by the loaded properties. The rounding skipped by
    // SetBorderRound during loading is applied here.
    SavedCursor = Cursor();
    if (FBorderRound > 0)
        SetControlRounded();
}

void TCustomChPanel::ReadBorderStyle(const std::string& Identifier)
{
    // Only the identifier "bsSingle" shows the border pen; any other value hides it.
    FBorder->SetVisible(Identifier == "bsSingle");
}

void TCustomChPanel::Assign(TPersistent* Source)
{
    auto* Panel = dynamic_cast<TCustomChPanel*>(Source);
    // Sources that are not chart panels go to the base class, and assigning a panel to itself does
    // nothing.
    if (Panel == nullptr) {
        TCustomPanelNoCaption::Assign(Source);
        return;
    }
    if (Panel == this)
        return;
    // The owned border, shadow and 3D options are copied through their own Assign calls; the
    // remaining plain fields are copied in one step by the base assignment.
    FBorder->Assign(Panel->Border());
    TCustomChPanelFields::operator=(*Panel);
    SetBufferedDisplay(Panel->BufferedDisplay());
    PrintScalePercent = Panel->PrintScalePercent;
    SetMonochrome(Panel->Monochrome());
    FShadow->Assign(Panel->Shadow());
    FView3DOptions->Assign(Panel->View3DOptions());
    SetColor(Panel->Color());
    Invalidate();
}

void TCustomChPanel::AssignTo(TPersistent* Dest)
{
    // Only bitmaps and TChPicture targets are accepted; anything else raises EConvertError. The
    // panel is rendered over its whole rectangle on its own colour.
    auto* Bitmap = dynamic_cast<TBitmap*>(Dest);
    auto* Picture = dynamic_cast<TChPicture*>(Dest);
    if (Bitmap == nullptr && Picture == nullptr) {
        throw EConvertError("Cannot assign a chart panel to this object");
    }
    const std::unique_ptr<TBitmap> Image = ChCreateBitmap(Color(), GetRectangle(), pfDevice);
    Dest->Assign(Image.get());
}

// ------------------------------------------------------------------ printing and picture export

void TCustomChPanel::NonBufferDraw(TCanvas* ACanvas, const TRect& R)
{
    // With buffering off, the drawing goes straight onto ACanvas. The old setting is put back on
    // every way out of the function.
    const bool Old = BufferedDisplay();
    SetBufferedDisplay(false);
    TScopeExit Restore([this, Old] { SetBufferedDisplay(Old); });
    Draw(ACanvas, R);
}

void TCustomChPanel::DrawToMetaCanvas(TCanvas* ACanvas, const TRect& Rect)
{
    // The Metafiling flag makes CanClip follow ChClipWhenMetafiling for this pass.
    TValueRollback<bool> Hold(FChartCanvas->Metafiling, true);
    NonBufferDraw(ACanvas, Rect);
}

std::unique_ptr<TMetafile> TCustomChPanel::ChCreateMetafile(bool Enhanced, const TRect& R)
{
    auto Result = std::make_unique<TMetafile>();
    Result->SetEnhanced(Enhanced);
    // Each size is at least 1 pixel. The metafile canvas is closed at the end of the inner block,
    // before the metafile is returned.
    Result->SetWidth(std::max(1, R.Right - R.Left));
    Result->SetHeight(std::max(1, R.Bottom - R.Top));
    {
        TMetafileCanvas MetaCanvas(Result.get(), nullptr);
        DrawToMetaCanvas(&MetaCanvas, R);
    }
    return Result;
}

std::unique_ptr<TBitmap> TCustomChPanel::ChCreateBitmap(TColor BackColor, const TRect& R, TPixelFormat PixelFormat)
{
    auto Result = std::make_unique<TBitmap>();
    Result->SetPixelFormat(PixelFormat);
    // Negative sizes become 0. The background is filled only for colours other than clWhite and
    // clNone.
    Result->SetSize(std::max(0, R.Right - R.Left), std::max(0, R.Bottom - R.Top));
    TCanvas* C = Result->Canvas();
    if (BackColor != clWhite && BackColor != clNone) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(BackColor);
        C->FillRect(R);
    }
    NonBufferDraw(C, R);
    return Result;
}

void TCustomChPanel::SaveToMetafileRect(bool Enhanced, const std::string& FileName, const TRect& R)
{
    ChCreateMetafile(Enhanced, R)->SaveToFile(FileName);
}

void TCustomChPanel::SaveToBitmapFile(const std::string& FileName, const TRect& R)
{
    ChCreateBitmap(clWhite, R, pfDevice)->SaveToFile(FileName);
}

void TCustomChPanel::CopyToClipboardBitmap(const TRect& R)
{
    Clipboard()->SetBitmap(*ChCreateBitmap(clWhite, R, pfDevice));
}

void TCustomChPanel::CopyToClipboardMetafile(bool Enhanced, const TRect& R)
{
    // The metafile is played onto a bitmap of its own size, and the clipboard receives that
    // bitmap.
    const std::unique_ptr<TMetafile> Meta = ChCreateMetafile(Enhanced, R);
    TBitmap Picture(Meta->Width(), Meta->Height());
    Meta->Draw(Picture.Canvas(), {0, 0, Meta->Width(), Meta->Height()});
    Clipboard()->SetBitmap(Picture);
}

bool TCustomChPanel::CanClip()
{
    // A canvas with full rotation is never clipped. On screen, when neither printing nor
    // metafiling, clipping is always used. Otherwise the global switches decide.
    if (FChartCanvas->SupportsFullRotation())
        return false;
    const bool Metafiling = FChartCanvas->Metafiling;
    if (!Printing && !Metafiling)
        return true;
    return (Printing && ChClipWhenPrinting) || (Metafiling && ChClipWhenMetafiling);
}

void TCustomChPanel::CheckPenWidth(TPen* APen)
{
    // Only while printing and with ChCheckPenWidth set: a non-solid pen of width 1 gets width 0.
    // Solid pens and wider pens are left as they are.
    if (Printing && ChCheckPenWidth && APen->Style() != psSolid && APen->Width() == 1)
        APen->SetWidth(0);
}

void TCustomChPanel::CalcMetaBounds(TRect& R, const TRect& AChartRect, int& WinWidth, int& WinHeight,
                                    int& ViewWidth, int& ViewHeight)
{
    ViewWidth = R.Right - R.Left;
    ViewHeight = R.Bottom - R.Top;
    const int Wc = AChartRect.Right - AChartRect.Left;
    const int Hc = AChartRect.Bottom - AChartRect.Top;
    // A logical window of no size (an empty chart, a scale of 100 percent or
    // more) would scale by infinity: keep at least one unit.
    WinWidth = std::max(1, Wc - MulDiv(Wc, PrintScalePercent, 100));
    // For a 400-pixel-wide chart, a scale of 0 gives WinWidth=400 and a scale of 25 gives
    // 400-100=300.
    WinHeight = std::max(1, Hc - MulDiv(Hc, PrintScalePercent, 100));
    // A zero-sized page rectangle leaves R unchanged.
    if (ViewWidth == 0 || ViewHeight == 0)
        return;
    // R goes from page units into window units. With ViewWidth=2000 and WinWidth=400, a Left of
    // 200 becomes 40.
    R.Left = MulDiv(R.Left, WinWidth, ViewWidth);
    R.Right = MulDiv(R.Right, WinWidth, ViewWidth);
    R.Top = MulDiv(R.Top, WinHeight, ViewHeight);
    R.Bottom = MulDiv(R.Bottom, WinHeight, ViewHeight);
}

void TCustomChPanel::PrintPartialCanvas(TCanvas* PrintCanvas, const TRect& PrinterRect)
{
    TRect R = OrientRectangle(PrinterRect);
    int WinWidth, WinHeight, ViewWidth, ViewHeight;
    CalcMetaBounds(R, GetRectangle(), WinWidth, WinHeight, ViewWidth, ViewHeight);
    if (ViewWidth <= 0 || ViewHeight <= 0)
        return;   // nothing of the page to draw on

    const TCanvasTransform Saved = PrintCanvas->Transform();
    TCanvasTransform Mapping;
    // One window unit covers ViewWidth/WinWidth page units, for example 2000/400=5. The scale is
    // combined with the canvas's current transform, which is restored afterwards.
    Mapping.ScaleX = static_cast<double>(ViewWidth) / WinWidth;
    Mapping.ScaleY = static_cast<double>(ViewHeight) / WinHeight;
    PrintCanvas->SetTransform(Mapping.Then(Saved));
    TScopeExit RestoreMapping([PrintCanvas, &Saved] { PrintCanvas->SetTransform(Saved); });
    // Printing is set before CanClip is called, so the printing rule applies. It also skips Paint
    // and the screen bevels during the pass. The guards undo in reverse order: the clip is removed
    // first, then Printing is restored, then the transform.
    TValueRollback<bool> Hold(Printing, true);
    const bool Clip = CanClip();
    if (Clip)
        ClipCanvas(PrintCanvas, R);
    TScopeExit Unclip([PrintCanvas, Clip] {
        if (Clip)
            UnClipCanvas(PrintCanvas);
    });
    DrawToMetaCanvas(PrintCanvas, R);
}

void TCustomChPanel::PrintPartial(const TRect& PrinterRect)
{
    PrintPartialCanvas(Printer()->Canvas(), PrinterRect);
}

void TCustomChPanel::PrintRect(const TRect& R)
{
    RunPrintJob([&](TPrinter*) { PrintPartial(R); });
}

void TCustomChPanel::RunPrintJob(const std::function<void(TPrinter*)>& Body)
{
    TPrinter* P = Printer();
    // The job title is the component's name whenever that name is not empty.
    if (!Name().empty())
        P->SetTitle(Name());
    P->BeginDoc();
    try {
        Body(P);
        P->EndDoc();
    } catch (...) {
        P->Abort();
        if (P->Printing())
            P->EndDoc();
        throw;
    }
}

void TCustomChPanel::PrintOrientation(TPrinterOrientation AOrientation)
{
    TPrinter* P = Printer();
    // The chosen orientation holds only for this Print call; the old one is restored afterwards,
    // even if Print throws.
    const TPrinterOrientation Old = P->Orientation();
    P->SetOrientation(AOrientation);
    TScopeExit Restore([P, Old] { P->SetOrientation(Old); });
    Print();
}

TRect ChProportionalMargins(int W, int H, int Pw, int Ph, int ResX, int ResY)
{
    // The default of 15 percent on every side matches what IsPrintMarginsStored treats as not
    // stored.
    TRect Result{15, 15, 15, 15};
    // Without a chart or a page there is no proportion to keep.
    if (W <= 0 || H <= 0 || Pw <= 0 || Ph <= 0)
        return Result;
    // A missing resolution counts as square pixels.
    if (ResX <= 0 || ResY <= 0)
        ResX = ResY = 1;
    // The part of B left over when the chart takes 70 percent of A and the
    // other side follows the proportion P; C turns A's pixels into B's.
    const auto M = [](double A, double B, double P, double C) {
        // Example: for W=400, H=250 and a 1000x1000 page with equal resolutions, the chart is 700
        // wide and 437.5 high. That leaves 56.25 percent, which rounds to 56 and gives 28 for top
        // and bottom.
        const int Percent = ChRound((B - (A - A * 30 * 0.01) * P * C) * 100 / B);
        return ClampMargin(Percent / 2);
    };
    // Only the pair of margins across the chart's shorter side is computed; the other pair stays
    // at 15. A square chart takes the else branch.
    if (W > H) {
        // The chart's height, in vertical pixels, follows its width in horizontal ones.
        Result.Top = Result.Bottom = M(Pw, Ph, static_cast<double>(H) / W, static_cast<double>(ResY) / ResX);
    } else {
        Result.Left = Result.Right = M(Ph, Pw, static_cast<double>(W) / H, static_cast<double>(ResX) / ResY);
    }
    return Result;
}

TRect TCustomChPanel::CalcProportionalMargins()
{
    const TRect R = GetRectangle();
    int Pw, Ph, ResX = 1, ResY = 1;
    try {
        TPrinter* P = Printer();
        Pw = P->PageWidth();
        Ph = P->PageHeight();
        ResX = P->PixelsPerInchX();
        ResY = P->PixelsPerInchY();
    } catch (const EPrinter&) {
        Pw = Screen->Width();
        Ph = Screen->Height();
        ResX = ResY = 1;
    }
    return ChProportionalMargins(R.Right - R.Left, R.Bottom - R.Top, Pw, Ph, ResX, ResY);
}

TRect TCustomChPanel::ChartPrintRect()
{
    // Proportional printing overwrites the stored margins every time the rectangle is asked for.
    if (FPrintProportional)
        FPrintMargins = CalcProportionalMargins();
    TPrinter* P = Printer();
    const double Wp = std::max(0, P->PageWidth());
    const double Hp = std::max(0, P->PageHeight());
    // Margins are percents of the page. On a page 4800 wide with 15 percent margins, Left is 720
    // and Right is 4080.
    return Rect(ChRound(ClampMargin(FPrintMargins.Left) * Wp / 100),
                ChRound(ClampMargin(FPrintMargins.Top) * Hp / 100),
                static_cast<int>(Wp) - ChRound(ClampMargin(FPrintMargins.Right) * Wp / 100),
                static_cast<int>(Hp) - ChRound(ClampMargin(FPrintMargins.Bottom) * Hp / 100));
}

bool TCustomChPanel::IsPrintMarginsStored() const
{
    // Only margins that differ from the default of 15 on every side count as stored.
    return !(FPrintMargins == TRect{15, 15, 15, 15});
}

std::unique_ptr<TBitmap> ChAntiAlias(TCustomChPanel* Panel)
{
    // Redraws stay suspended, so the temporary zoom and buffering changes queue no repaint. Both
    // settings are restored before the image is reduced.
    TValueRollback<bool> HoldRepaint(Panel->RepaintOnChange, false);
    const int W = Panel->Width();
    const int H = Panel->Height();
    TView3DOptions* Options = Panel->View3DOptions();
    const int OldZoom = Options->FontZoom();
    const bool OldBuffered = Panel->BufferedDisplay();
    std::unique_ptr<TBitmap> Large;
    {
        Options->SetFontZoom(OldZoom * 2);
        Panel->SetBufferedDisplay(false);
        TScopeExit Restore([&] {
            Panel->SetBufferedDisplay(OldBuffered);
            Options->SetFontZoom(OldZoom);
        });
        // The chart is drawn at twice the panel size with doubled font zoom, so text keeps its
        // proportions after halving.
        Large = Panel->ChCreateBitmap(Panel->Color(), {0, 0, 2 * W, 2 * H}, pf24bit);
    }

    auto Result = std::make_unique<TBitmap>(std::max(0, W), std::max(0, H));
    for (int Y = 0; Y < H; ++Y) {
        const uint32_t* Row0 = Large->ScanLine(2 * Y);
        const uint32_t* Row1 = Large->ScanLine(2 * Y + 1);
        uint32_t* Out = Result->ScanLine(Y);
        for (int X = 0; X < W; ++X) {
            // Each output pixel averages a 2x2 block of the large image.
            const uint32_t P[4] = {Row0[2 * X], Row0[2 * X + 1], Row1[2 * X], Row1[2 * X + 1]};
            uint32_t Pixel = 0xFF000000u;
            // Shifts 0, 8 and 16 cover the three colour bytes, and the top byte is set to 0xFF.
            // For example, red values of 255, 255, 0 and 0 sum to 510, and 510>>2 gives 127.
            for (int Shift = 0; Shift <= 16; Shift += 8) {
                uint32_t Sum = 0;
                for (uint32_t Q : P)
                    Sum += (Q >> Shift) & 0xFFu;
                Pixel |= (Sum >> 2) << Shift;
            }
            Out[X] = Pixel;
        }
    }
    return Result;
}
