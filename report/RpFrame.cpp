// Frames of report elements and the base panel of the report and its bands.
#include "report/RpReport.h"

#include "report/RpCtrls.h"
#include "report/RpExportFilter.h"

// ---------------------------------------------------------------------- frame

void TRpFrame::Assign(TPersistent* Source)
{
    // Copies the fields held in the TRpFrameFields base part and calls Changed so the owner is
    // invalidated; any other kind of source goes to the base class Assign.
    if (auto* F = dynamic_cast<TRpFrame*>(Source)) {
        TRpFrameFields::operator=(*F);
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

// Every setter ends here; with no owner set, a change is only stored and nothing is invalidated.
void TRpFrame::Changed()
{
    if (FFrameOwner)
        FFrameOwner->Invalidate();
}

void TRpFrame::SetColor(TColor Value)
{
    FColor = Value;
    Changed();
}

void TRpFrame::SetStyle(TPenStyle Value)
{
    FStyle = Value;
    Changed();
}

void TRpFrame::SetWidth(int32_t Value)
{
    FWidth = Value;
    Changed();
}

// Indexes 0 to 3 stand for top, bottom, left and right; any other index, negative ones included,
// reads the right side.
bool TRpFrame::GetValue(int Index) const
{
    switch (Index) {
    case 0: return FDrawTop;
    case 1: return FDrawBottom;
    case 2: return FDrawLeft;
    default: return FDrawRight;
    }
}

// Same index mapping as GetValue, so an out-of-range index writes the right side.
void TRpFrame::SetValue(int Index, bool Value)
{
    switch (Index) {
    case 0: FDrawTop = Value; break;
    case 1: FDrawBottom = Value; break;
    case 2: FDrawLeft = Value; break;
    default: FDrawRight = Value; break;
    }
    Changed();
}

// The pen is kept one pixel wide because PaintIt draws each side as a filled rectangle of the
// computed width, not with the pen.
void TRpFrame::SetPen(TPen* Pen) const
{
    Pen->SetWidth(1);
    Pen->SetStyle(FStyle);
    Pen->SetColor(FColor);
}

namespace {

// Points to device pixels; at least one pixel for a width of 1 point and
// more, exactly one for -1.
int LineWidth(int32_t Width, long double Factor)
{
    // For Factor 1 and Width 1 this is about 3.53 before RpRound. For Factor 0.1 it is about 0.35,
    // which is raised to 1. Width 0 stays 0, and other negative widths stay below 1, which makes
    // PaintIt draw nothing.
    int W = RpRound(Factor / 72 * 254 * Width);
    if ((W < 1 && Width >= 1) || Width == -1)
        W = 1;
    return W;
}

}  // namespace

int TRpFrame::LineWidthX(long double XFactor) const { return LineWidth(FWidth, XFactor); }
int TRpFrame::LineWidthY(long double YFactor) const { return LineWidth(FWidth, YFactor); }

namespace {

// The report a frame's owner prints on: a printable's host report, a band's
// report or the report itself.
TCustomRpReport* FrameReport(TControl* Owner)
{
    if (auto* P = dynamic_cast<TRpPrintable*>(Owner))
        return P->HostReport();
    if (auto* B = dynamic_cast<TRpCustomBand*>(Owner))
        return B->Report();
    return dynamic_cast<TCustomRpReport*>(Owner);
}

}  // namespace

void TRpFrame::ExportIt(TRpExportFilter* Filter, const TRect& R, long double XFactor, long double YFactor) const
{
    const int WX = LineWidthX(XFactor);
    const int WY = LineWidthY(YFactor);
    // A zero or negative factor is replaced by 1 so the divisions in Hand below cannot divide by
    // zero or flip the sign.
    const long double FX = XFactor > 0 ? XFactor : 1, FY = YFactor > 0 ? YFactor : 1;
    // Device pixels to 0.1 mm for the shape's size.
    auto Hand = [&](TRpShapeType Shape, int Left, int Top, int Width, int Height, TColor Fill, TColor Pen,
                    int PenWidth) {
        const std::unique_ptr<TRpShape> S =
            RpExportShape(Shape, Left / FX, Top / FY, Width / FX, Height / FY, Fill, Pen, PenWidth);
        Filter->AcceptGraphic(Left, Top, S.get());
    };
    // An opaque printable's background is exported first as a filled rectangle with no pen, so the
    // frame lines come after it.
    if (auto* P = dynamic_cast<TRpPrintable*>(FFrameOwner); P && !P->Transparent())
        Hand(rpsRectangle, R.Left, R.Top, R.Width(), R.Height(), P->Color(), clNone, 0);
    // With all four sides on, one outlined rectangle replaces four lines, and the horizontal width
    // WX is used for the whole border.
    if (FDrawTop && FDrawBottom && FDrawLeft && FDrawRight) {
        Hand(rpsRectangle, R.Left, R.Top, R.Width(), R.Height(), clNone, FColor, WX);
        return;
    }
    if (FDrawTop)
        Hand(rpsHorLine, R.Left, R.Top, R.Width(), WY, clNone, FColor, WY);
    // The bottom and right lines are set inside R by their width, so the frame never reaches past
    // the rectangle.
    if (FDrawBottom)
        Hand(rpsHorLine, R.Left, R.Bottom - WY, R.Width(), WY, clNone, FColor, WY);
    if (FDrawLeft)
        Hand(rpsVertLine, R.Left, R.Top, WX, R.Height(), clNone, FColor, WX);
    if (FDrawRight)
        Hand(rpsVertLine, R.Right - WX, R.Top, WX, R.Height(), clNone, FColor, WX);
}

void TRpFrame::PaintIt(TCanvas* Canvas, const TRect& R, long double XFactor, long double YFactor) const
{
    // While the report is exported the frame goes to the filter as shapes
    // and is not drawn.
    if (TCustomRpReport* Report = FrameReport(FFrameOwner); Report && Report->Exporting()) {
        // An exporting report without a filter gets neither shapes nor drawing.
        if (Report->ExportFilter())
            ExportIt(Report->ExportFilter(), R, XFactor, YFactor);
        return;
    }
    // Outside export, a null canvas leaves nothing to draw on.
    if (!Canvas)
        return;
    const int WX = LineWidthX(XFactor);
    const int WY = LineWidthY(YFactor);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(FColor);
    SetPen(Canvas->Pen());
    // A width of zero or less in either direction suppresses all four sides. Each side is a solid
    // fill in FColor, WY thick for top and bottom and WX thick for left and right; the corners
    // overlap.
    if (WX > 0 && WY > 0) {
        if (FDrawTop)
            Canvas->FillRect(Rect(R.Left, R.Top, R.Right, R.Top + WY));
        if (FDrawBottom)
            Canvas->FillRect(Rect(R.Left, R.Bottom - WY, R.Right, R.Bottom));
        if (FDrawLeft)
            Canvas->FillRect(Rect(R.Left, R.Top, R.Left + WX, R.Bottom));
        if (FDrawRight)
            Canvas->FillRect(Rect(R.Right - WX, R.Top, R.Right, R.Bottom));
    }
    // The brush is reset to clear after the fills, so whatever draws next on this canvas starts
    // without a solid brush.
    Canvas->Brush()->SetStyle(bsClear);
}

// ----------------------------------------------------------------- base panel

TRpBasePanel::TRpBasePanel(TComponent* AOwner) : TCustomPanel(AOwner), FFrame(std::make_unique<TRpFrame>())
{
    // The panel owns the frame through the unique_ptr, and SetParent links the frame back to this
    // panel.
    FFrame->SetParent(this);
}

TRpBasePanel::~TRpBasePanel() = default;

void TRpBasePanel::SetZoom(int Value)
{
    // Zero is ignored and the previous zoom is kept. Otherwise the value goes to every printable
    // child and, recursively, to nested panels; other controls are skipped.
    if (Value == 0)
        return;
    FZoom = Value;
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        if (auto* P = dynamic_cast<TRpPrintable*>(C))
            P->SetZoom(Value);
        else if (auto* B = dynamic_cast<TRpBasePanel*>(C))
            B->SetZoom(Value);
    }
}

void TRpBasePanel::PrepareComponents()
{
    // Walks the same tree as SetZoom, preparing printables directly and recursing into nested
    // panels; UnprepareComponents mirrors it with UnPrepare.
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        if (auto* P = dynamic_cast<TRpPrintable*>(C))
            P->Prepare();
        else if (auto* B = dynamic_cast<TRpBasePanel*>(C))
            B->PrepareComponents();
    }
}

void TRpBasePanel::UnprepareComponents()
{
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        if (auto* P = dynamic_cast<TRpPrintable*>(C))
            P->UnPrepare();
        else if (auto* B = dynamic_cast<TRpBasePanel*>(C))
            B->UnprepareComponents();
    }
}

void TRpBasePanel::Paint()
{
    TCanvas* C = Canvas();
    if (!C)
        return;
    C->Brush()->SetStyle(bsSolid);
    // A disabled panel is filled silver instead of its own colour.
    C->Brush()->SetColor(Enabled() ? Color() : clSilver);
    C->FillRect(ClientRect());
    C->Brush()->SetStyle(bsClear);
}
