// Units and page settings, and the size objects of printables and bands.
#include "report/RpReport.h"

#include "platform/core/SysUtils.h"
#include "report/Rp4const.h"

#include <cmath>

bool RpUsMeasurement()
{
    // The locale is asked only at the first call; the function-local static keeps that answer for
    // the rest of the run.
    static const bool Us = LocaleMeasuresInInches();
    return Us;
}

// ------------------------------------------------------------------ unit base

TRpUnitBase::TRpUnitBase()
    : FScreenPPI(Screen ? Screen->PixelsPerInch() : 96),
      FDisplayUnits(RpUsMeasurement() ? TRpUnit::Inches : TRpUnit::MM),
      FSavedUnits(FDisplayUnits)
{
}

// Uses the absolute size of the report's font, so a negative size counts as positive. With no
// report attached it uses 10.
long double TRpUnitBase::CharacterFontSize() const
{
    // A font of size 0 counts as 1 point (no division by zero).
    long double S = FUnitReport ? std::fabs(static_cast<long double>(FUnitReport->Font()->Size())) : 10.0L;
    return S == 0 ? 1.0L : S;
}

// Turns a stored value into display units. Stored values are tenths of a millimetre, as the MM and
// Inches cases show: 254 stored is 25.4 mm or 1 inch. Native returns the value unchanged.
long double TRpUnitBase::LoadUnit(TRpUnit AUnits, bool Horizontal, long double Value) const
{
    switch (AUnits) {
    case TRpUnit::MM:
        return Value / 10;
    case TRpUnit::Inches:
        return Value / 254;
    case TRpUnit::Pixels:
        // FUnitZoom is a percentage. At 96 PPI and zoom 100, 254 stored gives 254 / (254 / 96) *
        // 100 / 100 = 96 pixels.
        return Value / (254.0L / FScreenPPI) * FUnitZoom / 100;
    case TRpUnit::Characters: {
        const long double S = CharacterFontSize();
        // This reduces to Value * S * 2.54 / 800 across and Value * S * 2.54 / 1453 down. With S =
        // 10, 254 stored gives about 8.06 horizontally and 4.44 vertically.
        return Horizontal ? Value / (80 / S / 2.54L) / 10 : Value / (145.3L / S / 2.54L) / 10;
    }
    case TRpUnit::Native:
        break;
    }
    return Value;
}

// For each unit this reverses LoadUnit, so SaveUnit(U, H, LoadUnit(U, H, V)) gives V back, up to
// rounding. It is used whenever a display value is written.
long double TRpUnitBase::SaveUnit(TRpUnit AUnits, bool Horizontal, long double Value) const
{
    switch (AUnits) {
    case TRpUnit::MM:
        return Value * 10;
    case TRpUnit::Inches:
        return Value * 254;
    case TRpUnit::Pixels:
        // At 96 PPI and zoom 100, 96 pixels gives 96 * (254 / 96) * 100 / 100 = 254 stored.
        return Value * (254.0L / FScreenPPI) * 100 / FUnitZoom;
    case TRpUnit::Characters: {
        const long double S = CharacterFontSize();
        return Horizontal ? Value * 10 * (80 / S / 2.54L) : Value * 10 * (145.3L / S / 2.54L);
    }
    case TRpUnit::Native:
        break;
    }
    return Value;
}

void TRpUnitBase::SetPixels()
{
    // Calls must pair with RestoreUnit. A second SetPixels before it would save Pixels itself, and
    // the earlier units would be lost.
    FSavedUnits = GetUnits();
    SetUnits(TRpUnit::Pixels);
}

void TRpUnitBase::RestoreUnit() { SetUnits(FSavedUnits); }

// ------------------------------------------------------------------- the page

TRpPage::TRpPage(TCustomRpReport* Report) : FReport(Report)
{
    // Gives CharacterFontSize the report's font to measure by.
    FUnitReport = Report;
    if (RpUsMeasurement()) {
        FDisplayUnits = TRpUnit::Inches;
        SetPaperSize(TRpPaperSize::Letter);
        // 127 tenths of a millimetre is half an inch on each side; the other branch uses 10 mm.
        FTopMargin = FBottomMargin = FRightMargin = FLeftMargin = 127;
    } else {
        FDisplayUnits = TRpUnit::MM;
        SetPaperSize(TRpPaperSize::A4);
        FTopMargin = FBottomMargin = FRightMargin = FLeftMargin = 100;
    }
    FSavedUnits = FDisplayUnits;
}

// Maps a value index to its field. Index 6, like any index outside 0 to 5, reaches the column
// space. It returns a reference, so reads and writes both go through it.
long double& TRpPage::Field(int Index)
{
    switch (Index) {
    case 0: return FBottomMargin;
    case 1: return FLength;
    case 2: return FTopMargin;
    case 3: return FWidth;
    case 4: return FLeftMargin;
    case 5: return FRightMargin;
    default: return FColumnSpace;
    }
}

long double TRpPage::FieldValue(int Index) const { return const_cast<TRpPage*>(this)->Field(Index); }

void TRpPage::TakePendingPaper() const
{
    // Reads the default print queue's paper once, the first time width or length is needed while
    // FPaperPending is set.
    if (!FPaperPending)
        return;
    // The flag is cleared before any setter runs, because SetWidth and SetLength lead back here
    // through SetValue and the cleared flag ends that recursion. A failed queue query also leaves
    // it cleared, so the query is not tried again.
    FPaperPending = false;
    int Code = 0, Width = 0, Length = 0;
    if (!TPrinter::DefaultQueuePaper(Code, Width, Length))
        return;
    auto* Self = const_cast<TRpPage*>(this);
    // Default (0) and Custom (the last) are no table sizes.
    for (int S = 1; S < RpPaperSizeCount - 1; ++S)
        if (cRpPaperTranslate[S] == Code) {
            // A known code takes the table size, laid out in the current orientation by
            // SetPaperSize.
            Self->SetPaperSize(static_cast<TRpPaperSize>(S));
            return;
        }
    const bool Landscape = FOrientation == poLandscape;
    const TRpUnit Saved = FDisplayUnits;
    Self->SetPaperSize(TRpPaperSize::Custom);
    Self->FDisplayUnits = TRpUnit::MM;
    // The queue gives tenths of a millimetre, so a width of 2100 is set as 210 mm and stored as
    // 2100 again. In landscape the queue's length becomes the page's width.
    Self->SetWidth((Landscape ? Length : Width) / 10.0L);
    Self->SetLength((Landscape ? Width : Length) / 10.0L);
    Self->FDisplayUnits = Saved;
}

long double TRpPage::GetValue(int Index) const
{
    // The margins do not wait for the paper.
    if (Index == 1 || Index == 3)
        TakePendingPaper();
    // Width, the left and right margins and the column space are measured across; bottom margin,
    // length and top margin are measured down. The direction only changes the result for
    // Characters.
    const bool Horizontal = Index == 3 || Index == 4 || Index == 5 || Index > 5;
    return LoadUnit(FDisplayUnits, Horizontal, FieldValue(Index));
}

void TRpPage::SetValue(int Index, long double Value)
{
    if (Index == 1 || Index == 3)
        TakePendingPaper();
    // A table size keeps its own width and length; only Custom accepts new ones. This is why
    // SetPaperSize switches to Custom while it writes them.
    if ((Index == 1 || Index == 3) && FPaperSize != TRpPaperSize::Custom)
        return;
    const bool Horizontal = Index == 3 || Index == 4 || Index == 5 || Index > 5;
    Field(Index) = SaveUnit(FDisplayUnits, Horizontal, Value);
    // Changing the bottom margin, length or width resizes the report control first. The other
    // values only re-place the bands and repaint.
    if (Index == 0 || Index == 1 || Index == 3) {
        SetParentSizes();
        PlaceBands();
    } else {
        PlaceBands();
        if (FReport)
            FReport->Invalidate();
    }
}

void TRpPage::PlaceBands()
{
    if (FReport)
        FReport->SetBandValues();
}

void TRpPage::SetColumns(int32_t Value)
{
    // Repeated values are ignored, and so is any count below 1, which therefore never reaches
    // FColumns.
    if (Value == FColumns || Value < 1)
        return;
    FColumns = Value;
    PlaceBands();
    if (FReport)
        FReport->Invalidate();
}

void TRpPage::SetOrientation(TPrinterOrientation Value)
{
    // The default queue's paper, when it is still to be taken, is taken in
    // this orientation.
    const bool Pending = FPaperPending;
    FOrientation = Value;
    // Re-applying the paper size swaps width and length for a table size. SetPaperSize only
    // records Default and Custom, so a custom page keeps its dimensions when turned.
    SetPaperSize(FPaperSize);
    FPaperPending = Pending;
}

void TRpPage::SetPaperSize(TRpPaperSize Value)
{
    // Any explicit paper choice cancels taking the default queue's paper.
    FPaperPending = false;
    if (Value == TRpPaperSize::Default || Value == TRpPaperSize::Custom) {
        FPaperSize = Value;
        return;
    }
    const TRpUnit Saved = FDisplayUnits;
    // Table metrics are written in millimetres, whatever units the page shows; the display units
    // are restored afterwards.
    FDisplayUnits = TRpUnit::MM;
    FPaperSize = TRpPaperSize::Custom;   // so that the dimensions may be written
    // Row Value - 1, because Default at 0 has no row. Column [0] is the portrait width and [1] the
    // portrait length, swapped for landscape.
    const long double* Metrics = cRpPaperSizeMetrics[static_cast<int>(Value) - 1];
    const bool Landscape = FOrientation == poLandscape;
    SetWidth(Landscape ? Metrics[1] : Metrics[0]);
    SetLength(Landscape ? Metrics[0] : Metrics[1]);
    FDisplayUnits = Saved;
    PlaceBands();
    // This is set last, because until now the page has to count as Custom for SetWidth and
    // SetLength to take effect.
    FPaperSize = Value;
}

void TRpPage::SetPrintOrder(TRpPrintOrder Value)
{
    FPrintOrder = Value;
    PlaceBands();
}

void TRpPage::SetRuler(bool Value)
{
    if (Value == FRuler)
        return;
    FRuler = Value;
    if (FReport) {
        FReport->Invalidate();
        // After the ruler changes, the report's current units are applied again through its
        // SetUnits.
        FReport->SetUnits(FReport->Units());
    }
}

void TRpPage::SetUnits(TRpUnit Value)
{
    // Only the display units change; the stored tenths of a millimetre stay as they are.
    FDisplayUnits = Value;
    if (FReport)
        FReport->Invalidate();
}

void TRpPage::SetParentSizes()
{
    // FPushingSizes stops re-entry while SetBounds on the report is running.
    if (FPushingSizes || !FReport)
        return;
    FPushingSizes = true;
    // The sizes as they stand: a paper still to be read from the default
    // queue sets them again once it is.
    const int W = RpRound(LoadUnit(TRpUnit::Pixels, true, FieldValue(3)));
    // Width and length are converted to pixels at the screen PPI and FUnitZoom: 2100 stored at 96
    // PPI and zoom 100 gives 793.7, rounded to 794. The report keeps its left and top.
    const int H = RpRound(LoadUnit(TRpUnit::Pixels, false, FieldValue(1)));
    FReport->SetBounds(FReport->Left(), FReport->Top(), W, H);
    FPushingSizes = false;
}

// The values are raw stored values in Field order, not display units.
void TRpPage::ReadValues(const std::vector<long double>& Values)
{
    // A shorter list sets what it holds; values past the seventh are not read.
    for (int I = 0; I < 7 && I < static_cast<int>(Values.size()); ++I)
        Field(I) = Values[static_cast<size_t>(I)];
    // A list that holds the paper's length is the page's own paper: the
    // default queue's is not taken over it.
    if (Values.size() > 1)
        FPaperPending = false;
    // This only resizes the report; the bands are not re-placed here.
    SetParentSizes();
}

std::vector<long double> TRpPage::WriteValues() const
{
    // Any pending queue paper is taken first, so the width and length written out are the ones the
    // page will use.
    TakePendingPaper();
    std::vector<long double> Values;
    for (int I = 0; I < 7; ++I)
        Values.push_back(FieldValue(I));
    return Values;
}

// ------------------------------------------------------------ printable size

TRpPrintableSize::TRpPrintableSize(TRpPrintable* Printable) : FPrintable(Printable) {}

long double TRpPrintableSize::GetValue(int Index) const
{
    // FValues holds height, left, top and width at 0 to 3, the order SetParentSizes uses for
    // SetBounds. Any index above 3 reads the width.
    const int I = Index > 3 ? 3 : Index;
    const bool Horizontal = I == 1 || I == 3;
    long double Value = LoadUnit(FDisplayUnits, Horizontal, FValues[static_cast<size_t>(I)]);
    // In pixels the value is scaled again by the parent panel's zoom percentage, on top of
    // FUnitZoom.
    if (FDisplayUnits == TRpUnit::Pixels && FPrintable)
        if (auto* Panel = dynamic_cast<TRpBasePanel*>(FPrintable->Parent()))
            Value = Value * Panel->Zoom() / 100;
    return Value;
}

void TRpPrintableSize::SetValue(int Index, long double Value)
{
    // An index outside 0 to 3 writes nothing, but the control is still resized.
    if (Index >= 0 && Index <= 3)
        FValues[static_cast<size_t>(Index)] = SaveUnit(FDisplayUnits, Index == 1 || Index == 3, Value);
    SetParentSizes();
}

void TRpPrintableSize::SetParentSizes()
{
    if (!FPrintable)
        return;
    FPushingSizes = true;
    const auto Pixels = [this](int I) {
        return RpRound(LoadUnit(TRpUnit::Pixels, I == 1 || I == 3, FValues[static_cast<size_t>(I)]));
    };
    // SetBounds takes left, top, width and height, which gives the order 1, 2, 3, 0.
    FPrintable->SetBounds(Pixels(1), Pixels(2), Pixels(3), Pixels(0));
    FPushingSizes = false;
}

void TRpPrintableSize::ReadValues(const std::vector<long double>& Values)
{
    // Reads up to four raw stored values; a shorter list leaves the rest unchanged.
    for (size_t I = 0; I < 4 && I < Values.size(); ++I)
        FValues[I] = Values[I];
    SetParentSizes();
}

std::vector<long double> TRpPrintableSize::WriteValues() const { return {FValues.begin(), FValues.end()}; }

// ----------------------------------------------------------------- band size

TRpBandSize::TRpBandSize(TRpCustomBand* Band) : FBand(Band) {}

long double TRpBandSize::GetValue(int Index) const
{
    // Index 0 is the length, measured down; any other index is the width, measured across.
    return Index == 0 ? LoadUnit(FDisplayUnits, false, FLength) : LoadUnit(FDisplayUnits, true, FWidth);
}

void TRpBandSize::SetValue(int Index, long double Value)
{
    if (Index == 0)
        FLength = SaveUnit(FDisplayUnits, false, Value);
    else
        FWidth = SaveUnit(FDisplayUnits, true, Value);
    SetParentSizes();
}

void TRpBandSize::SetParentSizes()
{
    if (!FBand)
        return;
    FPushingSizes = true;
    const int W = RpRound(LoadUnit(TRpUnit::Pixels, true, FWidth));
    const int H = RpRound(LoadUnit(TRpUnit::Pixels, false, FLength));
    // Only the band's size changes; its left and top are kept.
    FBand->SetBounds(FBand->Left(), FBand->Top(), W, H);
    FPushingSizes = false;
}

void TRpBandSize::ReadValues(const std::vector<long double>& Values)
{
    if (Values.size() > 0)
        FLength = Values[0];
    if (Values.size() > 1)
        FWidth = Values[1];
    SetParentSizes();
}

// Returns the stored values in the order ReadValues expects: length, then width.
std::vector<long double> TRpBandSize::WriteValues() const { return {FLength, FWidth}; }
