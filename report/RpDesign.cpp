/*
 * Draws the design view of reports and bands on a canvas: a background fill, grid rulers, margin
 * outline, page frame, column marks, band outlines and captions. The free functions take the
 * canvas as an argument, so they work on a panel's own canvas or an offscreen one; the report and
 * band Paint methods below call the same functions in the same order. Every pen, colour and font
 * comes through the file-level Scheme pointer, so SetRpHiColor or SetRpLoColor changes what the
 * next paint uses. Callers paint the background first, because FillBackground covers the whole
 * area.
 */
#include "report/RpDesign.h"

#include "platform/controls/Controls.h"
#include "platform/graphics/Metafile.h"

#include <cmath>

namespace {

// Initialisers follow the field order of TRpDesignScheme: minor and major pen style, minor and
// major colour, ruler font name, text colour, ruler font size, margin style and colour, band style
// and colour.
const TRpDesignScheme HiColor{psSolid, psSolid,  0xF9F9F9, 0xF0F0F0, "Small Fonts", 0x707070, 6,
                              psDot,   0xFF8080, psDot,    0x606060};
const TRpDesignScheme LoColor{psDot,   psSolid,  0xC0C0C0, 0xC0C0C0, "Small Fonts", 0xC0C0C0, 6,
                              psDash,  0x808080, psSolid,  0x808080};

// Starts on the high-colour scheme; RpDesignScheme and all painting read through this pointer.
const TRpDesignScheme* Scheme = &HiColor;

// std::llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int RoundI(long double V) { return static_cast<int>(std::llround(V)); }

void SetLinePen(TCanvas* C, bool Major)
{
    C->Pen()->SetStyle(Major ? Scheme->MajorStyle : Scheme->MinorStyle);
    C->Pen()->SetColor(Major ? Scheme->MajorColor : Scheme->MinorColor);
}

void VLine(TCanvas* C, int X, int H)
{
    C->MoveTo(X, 0);
    C->LineTo(X, H);
}

void HLine(TCanvas* C, int Y, int W)
{
    C->MoveTo(0, Y);
    C->LineTo(W, Y);
}

// Leaves the brush clear so that later ruler labels and captions are drawn without a filled box
// behind them.
void FillBackground(TWinControl* Panel, TCanvas* C)
{
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Panel->Enabled() ? Panel->Color() : clSilver);
    C->FillRect(Rect(0, 0, Panel->Width(), Panel->Height()));
    C->Brush()->SetStyle(bsClear);
}

// Taking the absolute value keeps a negative font size from reaching the Characters ruler as a
// negative divisor.
int AbsoluteFontSize(TCustomRpReport* Report) { return std::abs(Report->Font()->Size()); }

// The page value Index (see TRpPage::GetValue) in screen pixels.
long double PagePixels(TRpPage* Page, int Index, bool Horizontal)
{
    return Page->LoadUnit(TRpUnit::Pixels, Horizontal, Page->NativeValue(Index));
}

}  // namespace

const TRpDesignScheme& RpDesignScheme() { return *Scheme; }
void SetRpHiColor() { Scheme = &HiColor; }
void SetRpLoColor() { Scheme = &LoColor; }

void RpPaintRuler(TCanvas* C, int W, int H, int PPI, int Zoom, TRpUnit Units, int RulerFontSize, bool Labels)
{
    // Both values are divisors below; a zero or negative value draws nothing and leaves the canvas
    // state unchanged.
    if (Zoom <= 0 || PPI <= 0)
        return;
    C->Font()->SetName(Scheme->RulerFontName);
    C->Font()->SetSize(Scheme->RulerFontSize);
    C->Font()->SetColor(Scheme->TextColor);
    C->Brush()->SetStyle(bsClear);
    C->Pen()->SetColor(clSilver);
    C->Pen()->SetWidth(1);
    switch (Units) {
    case TRpUnit::Inches: {
        // Step is the size of a quarter inch in pixels at this zoom, and N is how many quarter
        // inches fit in W. With PPI 96 and Zoom 100, Step is 24 and W 800 gives N = round(33.3) =
        // 33, with whole inches at I = 4, 8, ... labelled 1, 2, ...; at zoom 49 or less only the
        // whole-inch lines are drawn.
        const long double Step = PPI / 4.0L * Zoom / 100;
        int N = RoundI(static_cast<long double>(W) / PPI / Zoom * 400);
        for (int I = 1; I <= N; ++I) {
            const bool Major = I % 4 == 0;
            if (!Major && Zoom <= 49)
                continue;
            SetLinePen(C, Major);
            const int X = RoundI(I * Step);
            VLine(C, X, H);
            if (Major && Labels)
                C->TextOut(X + 2, 2, std::to_string(I / 4));
        }
        N = RoundI(static_cast<long double>(H) / PPI / Zoom * 400);
        for (int I = 1; I <= N; ++I) {
            const bool Major = I % 4 == 0;
            if (!Major && Zoom <= 49)
                continue;
            SetLinePen(C, Major);
            const int Y = RoundI(I * Step);
            HLine(C, Y, W);
            if (Major && Labels)
                C->TextOut(2, Y + 2, std::to_string(I / 4));
        }
        break;
    }
    case TRpUnit::MM: {
        // K is half-centimetre steps per pixel: 5.08 mm in tenths of an inch times 100 over PPI
        // times Zoom. With PPI 96 and Zoom 100, one step is about 18.9 pixels and W 800 gives N =
        // 42. Every second line is a whole centimetre; at zoom 59 or less only those are drawn,
        // and they get no label.
        const long double K = 5.08L * 100 / (static_cast<long double>(PPI) * Zoom);
        int N = RoundI(W * K);
        for (int I = 1; I <= N; ++I) {
            const bool Major = I % 2 == 0;
            if (!Major && Zoom <= 59)
                continue;
            SetLinePen(C, Major);
            const int X = RoundI(I / K);
            VLine(C, X, H);
            if (Major && Labels && Zoom > 59)
                C->TextOut(X + 2, 2, std::to_string(I / 2));
        }
        N = RoundI(H * K);
        for (int I = 1; I <= N; ++I) {
            const bool Major = I % 2 == 0;
            if (!Major && Zoom <= 59)
                continue;
            SetLinePen(C, Major);
            const int Y = RoundI(I / K);
            HLine(C, Y, W);
            if (Major && Labels && Zoom > 59)
                C->TextOut(2, Y + 2, std::to_string(I / 2));
        }
        break;
    }
    case TRpUnit::Characters: {
        // A font size of 0 becomes 1 to avoid dividing by zero. This ruler ignores Zoom, uses
        // dotted silver lines throughout, and its spacing shrinks as the font size grows; vertical
        // lines are labelled in tens, horizontal lines in ones.
        const int Size = RulerFontSize == 0 ? 1 : RulerFontSize;
        C->Pen()->SetStyle(psDot);
        const long double Cw = 80.0L / Size / 2.54L, Rh = 145.3L / Size / 2.54L;
        int N = RoundI(static_cast<long double>(W) / PPI * 25.4L / Cw / 10);
        for (int I = 1; I <= N; ++I) {
            const int X = RoundI(Cw * I * PPI / 2.54L);
            VLine(C, X, H);
            if (Labels)
                C->TextOut(X + 2, 2, std::to_string(I * 10));
        }
        N = RoundI(static_cast<long double>(H) / PPI * 25.4L / Rh);
        for (int I = 1; I <= N; ++I) {
            const int Y = RoundI(Rh * I * PPI / 25.4L);
            HLine(C, Y, W);
            if (Labels)
                C->TextOut(2, Y + 2, std::to_string(I));
        }
        break;
    }
    // Pixel and native units draw no grid.
    case TRpUnit::Pixels:
    case TRpUnit::Native:
        break;
    }
    // The canvas is shared with later painting, so the pen goes back to solid.
    C->Pen()->SetStyle(psSolid);
}

void RpPaintReportMargins(TCustomRpReport* Report, TCanvas* C)
{
    TRpPage* P = Report->Page();
    C->Pen()->SetStyle(Scheme->MarginStyle);
    C->Pen()->SetColor(Scheme->MarginColor);
    C->Pen()->SetWidth(1);
    C->Brush()->SetStyle(bsClear);
    // Page values 4 and 2 give the left and top inset; values 5 and 0 are subtracted from the
    // report's own width and height for the right and bottom edges.
    C->Rectangle(RoundI(PagePixels(P, 4, true)), RoundI(PagePixels(P, 2, false)),
                 Report->Width() - RoundI(PagePixels(P, 5, true)),
                 Report->Height() - RoundI(PagePixels(P, 0, false)));
    C->Pen()->SetStyle(psSolid);
}

void RpPaintReportFrame(TCustomRpReport* Report, TCanvas* C)
{
    TRpFrame* F = Report->Frame();
    if (!F || !F->AnyFrame())
        return;
    TRpPage* P = Report->Page();
    F->SetPen(C->Pen());
    const int L = RoundI(PagePixels(P, 4, true)), T = RoundI(PagePixels(P, 2, false));
    // Unlike the margin outline, the right and bottom edges come from page values 3 and 1, not
    // from the report's size. The lines stop at R - 1 and B - 1 so the last pixel stays inside
    // that extent.
    const int R = RoundI(PagePixels(P, 3, true) - PagePixels(P, 5, true));
    const int B = RoundI(PagePixels(P, 1, false) - PagePixels(P, 0, false));
    auto Line = [C](int X1, int Y1, int X2, int Y2) {
        C->MoveTo(X1, Y1);
        C->LineTo(X2, Y2);
    };
    if (F->DrawTop())
        Line(L, T, R - 1, T);
    if (F->DrawBottom())
        Line(L, B - 1, R - 1, B - 1);
    if (F->DrawLeft())
        Line(L, T, L, B - 1);
    if (F->DrawRight())
        Line(R - 1, T, R - 1, B - 1);
    C->Pen()->SetStyle(psSolid);
}

void RpPaintReportColumns(TCustomRpReport* Report, TCanvas* C)
{
    TRpPage* P = Report->Page();
    const int Columns = P->Columns();
    if (Columns < 2)
        return;
    C->Pen()->SetWidth(1);
    C->Pen()->SetStyle(Scheme->MarginStyle);
    C->Pen()->SetColor(Scheme->MarginColor);
    const long double Left = PagePixels(P, 4, true), Space = PagePixels(P, 6, true);
    const long double Top = PagePixels(P, 2, false);
    // Hc is one column's width: the space between the left and right insets, less the gaps, shared
    // out over the columns and rounded once. For Left 20, Right 20, width 600, Space 10 and 3
    // columns, Hc is 180, so the marks fall at 200/210 and 390/400.
    const int Hc = RoundI((PagePixels(P, 3, true) - Left - PagePixels(P, 5, true) - Space * (Columns - 1)) / Columns);
    for (int G = 1; G < Columns; ++G) {
        const int EndX = RoundI(Left + static_cast<long double>(Hc) * G + Space * (G - 1));
        const int StartX = RoundI(Left + (Space + Hc) * G);
        // Each gap gets two short marks from the top edge down to the top inset: where column G
        // ends and where the next one starts.
        C->MoveTo(EndX, 0);
        C->LineTo(EndX, RoundI(Top));
        C->MoveTo(StartX, 0);
        C->LineTo(StartX, RoundI(Top));
    }
    C->Pen()->SetStyle(psSolid);
}

void RpPaintReportDesign(TCustomRpReport* Report, TCanvas* C)
{
    FillBackground(Report, C);
    if (Report->Page()->Ruler())
        RpPaintRuler(C, Report->Width(), Report->Height(), Screen->PixelsPerInch(), Report->Zoom(),
                     Report->Units(), AbsoluteFontSize(Report), true);
    RpPaintReportMargins(Report, C);
    RpPaintReportFrame(Report, C);
    RpPaintReportColumns(Report, C);
}

namespace {

// A band's outline, frame and caption over its background and ruler.
void PaintBandOutline(TRpCustomBand* Band, TCanvas* C)
{
    const int W = Band->Width(), H = Band->Height();
    C->Pen()->SetStyle(Scheme->BandStyle);
    C->Pen()->SetColor(Scheme->BandColor);
    C->Pen()->SetWidth(1);
    C->MoveTo(0, 0);
    C->LineTo(W, 0);
    C->MoveTo(0, H - 1);
    C->LineTo(W - 1, H - 1);
    C->MoveTo(0, 0);
    C->LineTo(0, H - 1);
    C->MoveTo(W - 1, 0);
    C->LineTo(W - 1, H - 1);
    C->Pen()->SetStyle(psSolid);
    if (Band->Frame()) {
        // Pixels per 1/254 inch, used as the frame's scale on both axes.
        const long double Scale = Screen->PixelsPerInch() / 254.0L;
        Band->Frame()->PaintIt(C, Rect(0, 0, W - 1, H - 1), Scale, Scale);
    }
    std::string Caption;
    Band->BandTypeName(Caption);
    C->Font()->SetName(Scheme->RulerFontName);
    C->Font()->SetSize(Scheme->RulerFontSize);
    C->Font()->SetColor(Scheme->TextColor);
    C->Brush()->SetStyle(bsClear);
    // The caption sits at the bottom left, its text height plus 4 pixels above the band's bottom
    // edge.
    C->TextOut(2, H - C->TextHeight("W") - 4, Caption);
}

}  // namespace

void RpPaintBandDesign(TRpCustomBand* Band, TCanvas* C)
{
    FillBackground(Band, C);
    TCustomRpReport* Report = Band->Report();
    // A band without a report gets no ruler.
    if (Report && Report->Page()->Ruler())
        RpPaintRuler(C, Band->Width(), Band->Height(), Screen->PixelsPerInch(), Band->Zoom(), Report->Units(),
                     AbsoluteFontSize(Report), false);
    PaintBandOutline(Band, C);
}

// ------------------------------------------------- the controls' own painting

void TRpBasePanel::PaintRuler(TRpUnit Units)
{
    // Whole-unit labels are written only when this panel is a report; FRulerFontSize must be set
    // by the caller before this runs.
    if (TCanvas* C = Canvas())
        RpPaintRuler(C, Width(), Height(), Screen->PixelsPerInch(), Zoom(), Units, FRulerFontSize,
                     dynamic_cast<TCustomRpReport*>(this) != nullptr);
}

void TCustomRpReport::Paint()
{
    TRpBasePanel::Paint();
    // Cleared before the canvas check, so a paint with no canvas still clears the pending flag.
    FRepaintPending = false;
    if (!Canvas())
        return;
    // The page image is stretched over the client area first, so the grid and marks are drawn on
    // top of it.
    if (FPageImage)
        Canvas()->StretchDraw(ClientRect(), FPageImage.get());
    if (FPage->Ruler())
        PaintRuler(Units());
    PaintMargins();
    PaintFrame();
    PaintColumns();
}

void TCustomRpReport::PaintRuler(TRpUnit Units)
{
    // Read from the report font on every paint, so the Characters ruler follows font changes.
    FRulerFontSize = AbsoluteFontSize(this);
    TRpBasePanel::PaintRuler(Units);
}

void TCustomRpReport::PaintMargins() { RpPaintReportMargins(this, Canvas()); }
void TCustomRpReport::PaintFrame() { RpPaintReportFrame(this, Canvas()); }
void TCustomRpReport::PaintColumns() { RpPaintReportColumns(this, Canvas()); }

void TRpCustomBand::Paint()
{
    TRpBasePanel::Paint();
    TCanvas* C = Canvas();
    if (!C)
        return;
    if (Report() && Report()->Page()->Ruler())
        PaintRuler(Report()->Units());
    PaintBandOutline(this, C);
}

void TRpCustomBand::PaintRuler(TRpUnit Units)
{
    if (Report())
        FRulerFontSize = AbsoluteFontSize(Report());
    TRpBasePanel::PaintRuler(Units);
}
