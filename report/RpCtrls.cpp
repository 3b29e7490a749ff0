// Text printables: formatting into output lines, design-time painting and
// printing line by line with band growth and continuation.
#include "report/RpCtrls.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"
#include "report/Rp4const.h"
#include "report/RpExportFilter.h"

#include <algorithm>
#include <cmath>

namespace {

// a * b / c rounded half away from zero.
int MulDivRound(int A, int B, int C)
{
    // A zero divisor returns -1 rather than dividing.
    if (C == 0)
        return -1;
    // In whole numbers: asked for every text a label measures.
    const int64_t Product = static_cast<int64_t>(A) * B;
    const int64_t Divisor = std::abs(static_cast<int64_t>(C));
    // Rounds the magnitude half up. Example: 7 * 150 / 100 gives Product 1050 and (2100 + 100) /
    // 200 = 11, so 10.5 becomes 11.
    const int64_t Magnitude = (std::abs(Product) * 2 + Divisor) / (2 * Divisor);
    // The sign is applied after rounding, which makes -10.5 come out as -11.
    return static_cast<int>((Product < 0) != (C < 0) ? -Magnitude : Magnitude);
}

// Bytes of the UTF-8 character that starts at Pos (1 for a stray byte).
size_t CharLength(const std::string& S, size_t Pos)
{
    const auto Lead = static_cast<unsigned char>(S[Pos]);
    // The lead byte sets the expected length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4, and
    // anything else is 1.
    size_t N = Lead < 0x80 ? 1 : (Lead >> 5) == 0x6 ? 2 : (Lead >> 4) == 0xE ? 3 : (Lead >> 3) == 0x1E ? 4 : 1;
    size_t K = 1;
    // Counts only continuation bytes that are actually present, so a cut-off sequence gives a
    // shorter length. The result is always at least 1 when Pos is inside S.
    while (K < N && Pos + K < S.size() && (static_cast<unsigned char>(S[Pos + K]) & 0xC0) == 0x80)
        ++K;
    return K;
}

// Printable ASCII only: no marks or controls of zero width.
bool IsPlainAscii(const std::string& S)
{
    // Any byte outside space to tilde makes this false, including every byte of a multi-byte UTF-8
    // character.
    return std::all_of(S.begin(), S.end(), [](char C) { return C >= ' ' && C <= '~'; });
}

// Start of the last UTF-8 character of a non-empty S.
size_t LastCharStart(const std::string& S)
{
    size_t Pos = S.size() - 1;
    // Steps back over continuation bytes, at most three. Example: "aé" is 61 C3 A9; Pos starts at
    // 2, A9 is a continuation byte, so Pos becomes 1 and stops at C3.
    while (Pos > 0 && (static_cast<unsigned char>(S[Pos]) & 0xC0) == 0x80 && S.size() - Pos < 4)
        --Pos;
    return Pos;
}

}  // namespace

// -------------------------------------------------------------- the label

TRpCustomLabel::TRpCustomLabel(TComponent* AOwner)
    : TRpPrintable(AOwner), FOutputLines(std::make_unique<TStringList>()), FLines(std::make_unique<TStringList>())
{
    // Labels start opaque.
    SetTransparent(false);
    // A label keeps the font it is given; ParentFont makes it take its
    // band's (or report's) and follow it.
    SetParentFont(false);
    // Any change of the lines calls for formatting them again.
    FLines->OnChange = [this](TObject*) { ++FLinesChanges; };
}

TRpCustomLabel::~TRpCustomLabel() = default;

void TRpCustomLabel::SetCaption(const std::string& Value)
{
    FCaption = Value;
    FOutputText = Value;
    if (FStandIn)
        FFormatted = false;
    FStandIn = false;
    FormatLines();
    Invalidate();
}

void TRpCustomLabel::SetStandInCaption(const std::string& Value)
{
    // Formatted anew: a stand-in and a caption of the same text size
    // differently.
    const bool Was = FStandIn;
    FCaption = Value;
    FOutputText = Value;
    FStandIn = true;
    if (!Was)
        FFormatted = false;
    FormatLines();
    Invalidate();
}

void TRpCustomLabel::SetLines(TStrings* Value)
{
    // Assigning the lines bumps FLinesChanges through OnChange, so the next FormatLines sees a
    // change even though nothing is formatted here.
    FLines->Assign(Value);
    Invalidate();
}

void TRpCustomLabel::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    // AutoSize decides how paragraphs are split and whether the width is adjusted, so the label is
    // formatted again at once.
    FormatLines();
    Invalidate();
}

void TRpCustomLabel::SetAutoStretch(bool Value)
{
    if (Value == FAutoStretch)
        return;
    FAutoStretch = Value;
    Invalidate();
}

void TRpCustomLabel::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    // Formatting is left to the next FormatLines; WordWrap is among the kept inputs, so the change
    // is caught there.
    FWordWrap = Value;
    Invalidate();
}

void TRpCustomLabel::SetAlignment(TAlignment Value)
{
    TRpPrintable::SetAlignment(Value);
}

void TRpCustomLabel::SetName(const std::string& NewName)
{
    // A caption that is empty or still equals the old name follows the rename; any other caption
    // stays. This runs before the base SetName, so Name() is still the old name here.
    if (FCaption.empty() || FCaption == Name())
        SetCaption(NewName);
    TRpPrintable::SetName(NewName);
}

void TRpCustomLabel::SetParent(TWinControl* AParent)
{
    TRpPrintable::SetParent(AParent);
    // FormatLines does nothing without a parent, so the label is formatted once it gets one.
    FormatLines();
}

void TRpCustomLabel::FontChanged()
{
    TRpPrintable::FontChanged();
    // Clearing FFormatted makes FormattedWith fail, so the lines are measured again in the new
    // font.
    FFormatted = false;
    FormatLines();
}

void TRpCustomLabel::Loaded()
{
    TRpPrintable::Loaded();
    // A label that follows its parent's font takes that size, not a stored one.
    if (FStreamedFontSize > 0 && !ParentFont())
        Font()->SetSize(FStreamedFontSize);
}

void TRpCustomLabel::SetBiDiMode(TBiDiMode Value)
{
    // Setting any mode stops following the parent, even when the value is unchanged.
    FParentBiDiMode = false;
    if (Value == FBiDiMode)
        return;
    FBiDiMode = Value;
    FFormatted = false;
    Invalidate();
}

void TRpCustomLabel::SetParentBiDiMode(bool Value)
{
    if (Value == FParentBiDiMode)
        return;
    FParentBiDiMode = Value;
    // Bands and reports read left to right.
    if (Value && FBiDiMode != bdLeftToRight) {
        FBiDiMode = bdLeftToRight;
        FFormatted = false;
        Invalidate();
    }
}

TAlignment TRpCustomLabel::DrawnAlignment() const
{
    // Right-to-left swaps left and right; centred text stays centred.
    if (!UseRightToLeftAlignment())
        return Alignment();
    switch (Alignment()) {
    case taLeftJustify: return taRightJustify;
    case taRightJustify: return taLeftJustify;
    default: return taCenter;
    }
}

void TRpCustomLabel::ReadFontSize(TReader* Reader) { FStreamedFontSize = Reader->ReadInteger(); }

void TRpCustomLabel::WriteFontSize(TWriter* Writer) { Writer->WriteInteger(Font()->Size()); }

void TRpCustomLabel::DefineProperties(TFiler* Filer)
{
    TRpPrintable::DefineProperties(Filer);
    // FontSize is written only when the label does not follow its parent's font. A read value
    // waits in FStreamedFontSize until Loaded.
    Filer->DefineProperty(
        "FontSize", [this](TReader* Reader) { ReadFontSize(Reader); },
        [this](TWriter* Writer) { WriteFontSize(Writer); }, !ParentFont());
}

void TRpCustomLabel::Prepare()
{
    TRpPrintable::Prepare();
    FFormatted = false;
    // A copy is passed so that the Value SetCaption assigns is not FCaption itself; with
    // FFormatted false, the caption is formatted afresh.
    SetCaption(std::string(FCaption));
}

int TRpCustomLabel::MeasureText(const std::string& Text)
{
    // The report's width is scaled by the zoom percent: 200 at zoom 150 gives 300. With no report,
    // the canvas measures at its own scale; with neither, the width is 0.
    if (TCustomRpReport* R = HostReport())
        return MulDivRound(R->TextWidth(Font(), Text), GetZoom(), 100);
    if (TCanvas* C = Canvas()) {
        C->SetFont(Font());
        return C->TextWidth(Text);
    }
    return 0;
}

bool TRpCustomLabel::TextFits(const std::string& Text, int Width)
{
    // Rounding to the zoom keeps the order of widths: a bound that fits
    // leaves room for the text.
    if (TCustomRpReport* R = HostReport()) {
        // A bound at or under Width settles the answer without exact measuring; otherwise
        // MeasureText decides. With no report or canvas, MeasureText returns 0, so all text fits.
        if (MulDivRound(R->TextWidthBound(Font(), Text), GetZoom(), 100) <= Width)
            return true;
    } else if (TCanvas* C = Canvas()) {
        C->SetFont(Font());
        if (C->TextWidthBound(Text) <= Width)
            return true;
    }
    return MeasureText(Text) <= Width;
}

int TRpCustomLabel::MeasureLineHeight()
{
    // The height of "W" serves as the height of one line.
    if (TCustomRpReport* R = HostReport())
        return MulDivRound(R->TextHeight(Font(), "W"), GetZoom(), 100);
    if (TCanvas* C = Canvas()) {
        C->SetFont(Font());
        return C->TextHeight("W");
    }
    return 0;
}

long double TRpCustomLabel::PrintLineHeight()
{
    // The screen's "W" height at zoom 100, in 0.1 mm: the same lines fit on
    // screen, in recorded pages and on any printer. Kept while the font and
    // the report stay: a label prints once a record.
    if (TCustomRpReport* R = HostReport()) {
        const TFont* F = Font();
        // The cached height is kept while the report, the font version, the screen PPI and the
        // font PPI all match; any change measures again.
        if (FLineHeight.Report != R || FLineHeight.FontVersion != F->Version() || FLineHeight.PPI != Size()->ScreenPPI() ||
            FLineHeight.PixelsPerInch != F->PixelsPerInch()) {
            FLineHeight.Report = R;
            FLineHeight.FontVersion = F->Version();
            FLineHeight.PPI = Size()->ScreenPPI();
            FLineHeight.PixelsPerInch = F->PixelsPerInch();
            // Converts pixels to 0.1 mm: 16 px at 96 PPI gives 16 * 254 / 96 ≈ 42.3.
            FLineHeight.Value = R->TextHeight(Font(), "W") * 254.0L / FLineHeight.PPI;
        }
        return FLineHeight.Value;
    }
    TRpPrinter* P = ActivePrinter();
    // With no report, the printer canvas height is divided by YFactor. It is 0 when there is no
    // printer or canvas, or the factor is not positive.
    if (P && P->GetCanvas() && P->YFactor() > 0)
        return P->GetCanvas()->TextHeight("W") / P->YFactor();
    return 0;
}

// --------------------------------------------------------------- formatting

bool TRpCustomLabel::FormattedWith(bool& SameLayout)
{
    const TFormatInputs& K = FFormattedInputs;
    const bool CaptionBased = GetCaptionBased();
    // SameLayout covers every input but the text, so FormatLines can tell that only the text
    // changed.
    SameLayout = FFormatted && K.AutoSize == FAutoSize && K.WordWrap == FWordWrap && K.CaptionBased == CaptionBased &&
                 K.Designing == Designing() && K.Report == HostReport() && K.Width == Width() && K.Height == Height() &&
                 K.Zoom == GetZoom() && K.Alignment == DrawnAlignment() && K.Name == Name();
    if (!SameLayout)
        return false;
    if (!CaptionBased)
        return K.LinesChanges == FLinesChanges && K.LinesCount == FLines->Count();
    return K.Text.size() == FOutputText.size() && K.Text == FOutputText;
}

void TRpCustomLabel::KeepFormatInputs()
{
    TFormatInputs& K = FFormattedInputs;
    K.AutoSize = FAutoSize;
    K.WordWrap = FWordWrap;
    K.CaptionBased = GetCaptionBased();
    K.Designing = Designing();
    K.Report = HostReport();
    K.Width = Width();
    K.Height = Height();
    K.Zoom = GetZoom();
    K.Alignment = DrawnAlignment();
    K.Name = Name();
    // Only one of Text or the line counters is kept and the others are zeroed, matching what
    // FormattedWith compares.
    K.Text.clear();
    K.LinesChanges = 0;
    K.LinesCount = 0;
    if (K.CaptionBased) {
        K.Text = FOutputText;
    } else {
        K.LinesChanges = FLinesChanges;
        K.LinesCount = FLines->Count();
    }
}

void TRpCustomLabel::FormatLines()
{
    if (!Parent())
        return;
    bool SameLayout = false;
    // Unchanged inputs keep the current output lines.
    if (FormattedWith(SameLayout))
        return;
    FOutputLines->Clear();
    const bool HasReport = HostReport() != nullptr;
    // A label without a text (or with a stand-in) outside the designer is
    // sized when it gets one or is prepared for printing: a label made in
    // code gets its font after its band, and measuring each font it passes
    // through on the way (the default, the new name at the old size) would
    // load a glyph engine for nothing.
    const bool Sizing = !FSizingBusy && HasReport &&
                        !(GetCaptionBased() && (FOutputText.empty() || FStandIn) && !Designing() && !PrintingActive());
    const bool WasRaised = FRaised;
    // FRaised is set again only when a caption-based label is sized in this call.
    FRaised = false;
    if (GetCaptionBased()) {
        FormatText(FOutputText);
        // The line height follows the font (whose change formats anew),
        // the zoom and the report: with those and the height as they were
        // when it was raised, raising again changes nothing.
        if (Sizing) {
            // The height is not raised again when the layout is unchanged and was already raised.
            if (!(SameLayout && WasRaised))
                RaiseToLineHeight();
            FRaised = true;
        }
    } else if (FLines->Count() > 0) {
        for (int I = 0; I < FLines->Count(); ++I) {
            // With AutoSize each line is kept whole; otherwise each line goes through FormatText
            // and can wrap or be cut.
            if (FAutoSize)
                FOutputLines->Add(FLines->Strings(I));
            else
                FormatText(FLines->Strings(I));
        }
    } else if (Designing()) {
        // An empty memo shows its name.
        FormatText(Name());
    }
    // The width follows the text only when sizing is allowed, so the deferral above also holds for
    // autosizing.
    if (FAutoSize && Sizing)
        ApplyAutoSize();
    // The inputs are kept after resizing, so the new Width and Height become the keys the next
    // call compares.
    KeepFormatInputs();
    FFormatted = true;
}

void TRpCustomLabel::ResizeKeepingTop(int NewLeft, int NewWidth, int NewHeight)
{
    // Through the size object and only what changes: the other values keep
    // their exact report units instead of being rounded to pixels.
    TValueRollback<bool> Busy(FSizingBusy, true);
    TRpPrintableSize* S = Size();
    // Works in pixels during the resize; TScopeExit restores the unit when the method ends.
    S->SetPixels();
    TScopeExit Back([S] { S->RestoreUnit(); });
    if (NewHeight != Height())
        S->SetHeight(NewHeight);
    if (NewWidth != Width())
        S->SetWidth(NewWidth);
    if (NewLeft != Left())
        S->SetLeft(NewLeft);
}

void TRpCustomLabel::RaiseToLineHeight()
{
    // Needs one pixel more than the "W" height.
    const int Needed = MeasureLineHeight() + 1;
    if (Height() < Needed)
        ResizeKeepingTop(Left(), Width(), Needed);
}

void TRpCustomLabel::ApplyAutoSize()
{
    int NewWidth = 0;
    // The width is the widest output line plus the frame width on each drawn side.
    for (int I = 0; I < FOutputLines->Count(); ++I)
        NewWidth = std::max(NewWidth, MeasureText(FOutputLines->Strings(I)));
    if (Frame()->DrawLeft())
        NewWidth += Frame()->Width();
    if (Frame()->DrawRight())
        NewWidth += Frame()->Width();
    int NewLeft = Left();
    // Keeps the right edge for right alignment and the middle for centring. With Left 100, Width
    // 80 and NewWidth 50, right gives 130 and centre gives 115.
    if (DrawnAlignment() == taRightJustify)
        NewLeft = Left() + Width() - NewWidth;
    else if (DrawnAlignment() == taCenter)
        NewLeft = Left() + (Width() - NewWidth) / 2;
    const int Needed = MeasureLineHeight() + 1;
    // An empty label in the designer still gets one line's height.
    const bool Raise = Height() < Needed || (FOutputLines->Count() == 0 && Designing());
    ResizeKeepingTop(NewLeft, NewWidth, Raise ? Needed : Height());
}

void TRpCustomLabel::FormatText(const std::string& Given)
{
    // Mostly one paragraph, formatted as it stands.
    if (Given.find('\n') == std::string::npos && Given.find('\r') == std::string::npos) {
        // Text without line breaks skips the copy and split below.
        FormatParagraph(Given);
        return;
    }
    std::string Text = Given;
    // Line feeds are removed and carriage returns split paragraphs. "a\r\nb" gives "a" and "b";
    // "a\nb" becomes "ab".
    Text.erase(std::remove(Text.begin(), Text.end(), '\n'), Text.end());
    for (size_t Cr = Text.find('\r'); Cr != std::string::npos; Cr = Text.find('\r')) {
        FormatParagraph(Text.substr(0, Cr));
        Text.erase(0, Cr + 1);
    }
    FormatParagraph(Text);
}

void TRpCustomLabel::FormatParagraph(const std::string& Paragraph)
{
    std::string Line;
    bool Finished = false;
    if (FAutoSize) {
        // With AutoSize the paragraph stays one line, and the width is adjusted to it afterwards.
        FOutputLines->Add(Paragraph);
        Finished = true;
    } else {
        // Words keep the space or hyphen that ends them. With WordWrap off
        // the paragraph ends at its first full line. A plain-text paragraph
        // that fits as a whole is one line: each of its leading parts is
        // narrower still (every character adds width), so the words would
        // all join it.
        if (IsPlainAscii(Paragraph) && TextFits(Paragraph, Width())) {
            FOutputLines->Add(Paragraph);
            return;
        }
        size_t Start = 0;
        while (Start < Paragraph.size() && !Finished) {
            // Each word ends just after a space, hyphen or CR and keeps that character; the last
            // word runs to the end. "well-known fact" gives "well-", "known ", "fact".
            size_t End = Paragraph.find_first_of(" -\r", Start);
            End = End == std::string::npos ? Paragraph.size() : End + 1;
            FormatWord(Paragraph.substr(Start, End - Start), Line, Finished);
            Start = End;
        }
    }
    // The unfinished line is flushed; an empty paragraph adds one empty line.
    if (!Finished)
        FOutputLines->Add(Line);
}

void TRpCustomLabel::FormatWord(std::string Word, std::string& Line, bool& Finished)
{
    const int W = Width();
    if (TextFits(Line + Word, W)) {
        Line += Word;
        return;
    }
    if (Line.empty()) {
        // The word alone is too wide: keep the characters that fit.
        for (size_t Pos = 0; Pos < Word.size();) {
            const size_t Len = CharLength(Word, Pos);
            if (MeasureText(Line + Word.substr(Pos, Len)) >= W)
                break;
            Line += Word.substr(Pos, Len);
            Pos += Len;
        }
        Word.clear();
        FOutputLines->Add(Line);
    } else {
        // The current line is pushed. A word wider than the width alone loses trailing characters
        // until it fits and becomes its own line; at width 0 it is dropped.
        FOutputLines->Add(Line);
        if (MeasureText(Word) > W) {
            if (W == 0) {
                Word.clear();
            } else {
                while (!Word.empty() && MeasureText(Word) > W)
                    Word.erase(LastCharStart(Word));
                FOutputLines->Add(Word);
                Word.clear();
            }
        }
    }
    // Without wrapping, the first overflow ends the paragraph. Line is cleared so FormatParagraph
    // adds nothing more.
    if (!FWordWrap) {
        Finished = true;
        Line.clear();
        return;
    }
    // With wrapping, the word, or nothing if it was used up above, starts the next line.
    Line = Word;
}

// ----------------------------------------------------------------- painting

void TRpCustomLabel::Paint()
{
    TCanvas* C = Canvas();
    // Nothing is painted without a canvas or while printing is active.
    if (!C || PrintingActive())
        return;
    C->SetFont(Font());
    const int Zoom = GetZoom();
    if (Zoom != 100) {
        // The font size is scaled by the zoom: 10 at zoom 150 becomes 15.
        const int Zoomed = static_cast<int>(std::lround(Font()->Size() * Zoom / 100.0));
        if (Zoomed != C->Font()->Size())
            C->Font()->SetSize(Zoomed);
    }
    FormatLines();
    // Measured after the zoomed font is set, so the line spacing follows the zoom.
    const int LineHeight = C->TextHeight("W");
    if (!Transparent()) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Color());
        C->FillRect(ClientRect());
    }
    TRect R = ClientRect();
    R.Right -= 1;
    R.Bottom -= 1;
    // Converts 0.1 mm to screen pixels at the zoom: Zoom * PPI / 254 / 100.
    const long double Factor = Zoom * (Size()->ScreenPPI() / 254.0L) / 100;
    Frame()->PaintIt(C, R, Factor, Factor);
    int TopOffset = 0, LeftOffset = 0;
    if (Frame()->Width() > 0) {
        // The frame width is in points: 2 pt at 96 PPI and zoom 100 is 2.67, which rounds to 3
        // pixels.
        const int FrameWidth =
            static_cast<int>(std::lround(Zoom * (Frame()->Width() / 72.0 * Size()->ScreenPPI()) / 100));
        if (Frame()->DrawTop())
            TopOffset = FrameWidth;
        if (Frame()->DrawLeft())
            LeftOffset = FrameWidth;
    }
    int X = LeftOffset;
    unsigned Align = TA_LEFT;
    if (DrawnAlignment() == taRightJustify) {
        Align = TA_RIGHT;
        // Right-aligned text is drawn from the right edge, centred text from the middle.
        X += ClientRect().Width();
    } else if (DrawnAlignment() == taCenter) {
        Align = TA_CENTER;
        X += ClientRect().Width() / 2;
    }
    C->SetTextAlign(Align | TA_TOP);
    C->SetBackgroundMode(bkTransparent);
    // Lines sit one LineHeight apart below the top frame; empty lines are not drawn but still take
    // their place.
    for (int I = 0; I < FOutputLines->Count(); ++I)
        if (const std::string Line = FOutputLines->Strings(I); !Line.empty())
            C->TextOut(X, LineHeight * I + TopOffset, Line);
    C->SetTextAlign(TA_LEFT | TA_TOP);
    PaintCorners(C);
}

// ----------------------------------------------------------------- printing

void TRpCustomLabel::Print(int OfsX, int OfsY)
{
    // A disabled label prints nothing.
    if (!IsEnabled())
        return;
    TRpPrinter* P = ActivePrinter();
    if (!P)
        return;
    TCanvas* C = P->GetCanvas();
    if (C)
        C->SetFont(Font());
    PrintLines(C, Size()->Left() + OfsX, Size()->Top() + OfsY, Size()->Width(), Size()->Height(), PrintLineHeight(),
               FAutoStretch);
}

void TRpCustomLabel::PrintLines(TCanvas* Canvas, long double AX, long double AY, long double AWidth,
                                long double AHeight, long double ALineHeight, bool CanExpand)
{
    TRpPrinter* P = ActivePrinter();
    TCustomRpReport* Report = HostReport();
    if (!P || !Report)
        return;
    // The width before formatting is kept so text can be shifted if AutoSize changes the width
    // below.
    const long double WidthBefore = AWidth;
    long double Extra = 0;

    // An OnPrint handler's text is printed in place of the print text,
    // which comes back afterwards.
    std::string SavedText;
    bool Replaced = false;
    // Runs on every exit. Clearing FFormatted makes the restored text be formatted again.
    TScopeExit PutBack([this, &SavedText, &Replaced] {
        if (Replaced) {
            FOutputText = SavedText;
            FFormatted = false;
        }
    });
    // The handler is called only for a non-empty print text.
    if (!FOutputText.empty() && OnPrint) {
        SavedText = FOutputText;
        std::string Value = FOutputText;
        OnPrint(this, Value);
        if (Canvas)
            Canvas->SetFont(Font());
        // The height and line height are read again after the handler, since it may change the
        // size or the font.
        AHeight = Size()->Height();
        ALineHeight = PrintLineHeight();
        if (Value != FOutputText) {
            FOutputText = Value;
            Replaced = true;
        }
    }
    FormatLines();
    // Read again because formatting with AutoSize may have changed the width.
    AWidth = Size()->Width();

    // Drawing needs FinishDoc and a canvas; export is separate and needs only the filter.
    const bool Drawing = Report->FinishDoc() && Canvas;
    TRpExportFilter* Filter = Report->Exporting() ? Report->ExportFilter() : nullptr;
    // A background shape is exported only for an opaque label that is not white.
    if (Filter && !Transparent() && Color() != clWhite) {
        const std::unique_ptr<TRpShape> Back =
            RpExportShape(rpsRectangle, AX, AY, AWidth, Size()->Height(), Color());
        Filter->AcceptGraphic(P->XPos(AX), P->YPos(AY), Back.get());
    }
    if (Drawing && !Transparent()) {
        Canvas->Pen()->SetWidth(0);
        Canvas->Pen()->SetStyle(psClear);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(Color());
        Canvas->FillRect(Rect(P->XPos(AX), P->YPos(AY), P->XPos(AX + AWidth), P->YPos(AY + AHeight)));
        Canvas->Pen()->SetStyle(psSolid);
    }
    long double FrameTop = 0, FrameLeft = 0;
    if (Frame()->AnyFrame()) {
        // Converts the frame width from points to 0.1 mm: 1 pt is 254 / 72 ≈ 3.53, which rounds to
        // 4.
        const long double FrameWidth = std::round(Frame()->Width() * 254.0L / 72.0L);
        if (Frame()->DrawTop())
            FrameTop = FrameWidth;
        if (Frame()->DrawLeft())
            FrameLeft = FrameWidth;
        AY += FrameTop;
        AX += FrameLeft;
    }
    // The extra unit lets the last line end exactly at the bottom. With AHeight 100 and line
    // height 50, lines start at 0 and 50, and the second ends at 100, which is under 101.
    long double Bottom = AY + AHeight + 1;
    long double CurrentY = AY;
    long double X = AX;
    // If AutoSize widened the label from 80 to 100, right alignment starts 20 to the left; after
    // adding AWidth the right edge stays at AX + 80.
    if (FAutoSize && Alignment() == taRightJustify)
        X = AX - (AWidth - WidthBefore);
    else if (FAutoSize && Alignment() == taCenter)
        X = AX - (AWidth - WidthBefore) / 2;

    const TAlignment Drawn = DrawnAlignment();
    unsigned Align = UseRightToLeftReading() ? TA_RTLREADING : 0;
    if (Drawn == taRightJustify) {
        Align |= TA_RIGHT;
        X += AWidth;
    } else if (Drawn == taCenter) {
        Align |= TA_CENTER;
        X += AWidth / 2;
    }
    if (Canvas) {
        Canvas->SetBackgroundMode(bkTransparent);
        Canvas->SetTextAlign(Align | TA_TOP);
    }

    // FNextLine restarts only after a complete print; otherwise printing continues from the line
    // where the last call stopped.
    if (PrintComplete())
        FNextLine = 0;
    // The band that may grow, looked up only when a line does not fit.
    TRpCustomBand* Band = nullptr;
    bool BandLooked = false;
    bool Expanded = false;
    const int Last = FOutputLines->Count() - 1;
    while (FNextLine <= Last) {
        if (Bottom < CurrentY + ALineHeight) {
            if (CanExpand && !BandLooked) {
                Band = dynamic_cast<TRpCustomBand*>(Parent());
                BandLooked = true;
            }
            // Without room to grow, printing stops and the remaining lines stay pending.
            if (!(CanExpand && Band && Band->CanExpand(ALineHeight)))
                break;
            const long double PreviousExtra = Extra;
            long double NewExtra = Extra;
            // ExpandBand raises Extra, and the new strip is filled with the background before text
            // goes on it.
            Band->ExpandBand(ALineHeight, NewExtra, Expanded);
            Extra = NewExtra;
            Bottom = AY + AHeight + 1 + Extra;
            if (Drawing && !Transparent() && Extra > PreviousExtra) {
                Canvas->Brush()->SetStyle(bsSolid);
                Canvas->Brush()->SetColor(Color());
                Canvas->FillRect(Rect(P->XPos(AX), P->YPos(AY + AHeight + PreviousExtra), P->XPos(AX + AWidth),
                                      P->YPos(AY + AHeight + Extra)));
            }
            // If the growth is still too small, the loop asks the band to grow again.
            if (Bottom < CurrentY + ALineHeight)
                continue;
        }
        const std::string Line = FOutputLines->Strings(FNextLine);
        if (Drawing && !Line.empty())
            Canvas->TextOut(P->XPos(X), P->YPos(CurrentY), Line);
        if (Filter)
            Filter->TextOut(static_cast<double>(X), static_cast<double>(CurrentY), Font(), Color(), Drawn, Line);
        CurrentY += ALineHeight;
        ++FNextLine;
    }
    // Printing is incomplete only when lines remain and AutoStretch is on; otherwise any lines
    // left over are dropped.
    SetPrintComplete(!(FNextLine <= Last && FAutoStretch));
    if (Canvas) {
        Canvas->ClearClip();
        Canvas->SetTextAlign(TA_LEFT | TA_TOP);
    }
    if ((Drawing || Filter) && Frame()->AnyFrame()) {
        // The frame spans from the original top-left, before the frame offsets, to the full height
        // plus whatever the band grew.
        const TRect R = Rect(P->XPos(AX - FrameLeft), P->YPos(AY - FrameTop), P->XPos(AX + AWidth),
                             P->YPos(Size()->Height() + AY + Extra));
        Frame()->PaintIt(Canvas, R, P->XFactor(), P->YFactor());
    }
}

// ------------------------------------------------------------------ the memo

void TRpMemo::Print(int OfsX, int OfsY)
{
    // The caption is empty while the memo prints, and the name is set back afterwards.
    SetCaption("");
    TRpCustomLabel::Print(OfsX, OfsY);
    SetCaption(Name());
}

void TRpMemo::Paint()
{
    // A memo with lines clears its caption before painting.
    if (Lines()->Count() > 0 && !Caption().empty())
        SetCaption("");
    TRpCustomLabel::Paint();
}

void TRpMemo::GetExpandedHeight(long double& NewHeight)
{
    FormatLines();
    // The expanded height is the number of output lines times the screen line height.
    NewHeight = OutputLines()->Count() * static_cast<long double>(MeasureLineHeight());
}

// ------------------------------------------------------------ system data

TRpSysData::TRpSysData(TComponent* AOwner) : TRpCustomLabel(AOwner) { DesignCaption(); }

void TRpSysData::SetData(TRpSysDataType Value)
{
    FData = Value;
    DesignCaption();
}

void TRpSysData::SetText(const std::string& Value)
{
    FText = Value;
    DesignCaption();
}

void TRpSysData::DesignCaption()
{
    // Indexed by FData, so this list must stay in the order of its values.
    static constexpr const TRpResString* Names[] = {&SRpTime,        &SRpDate,        &SRpDateTime, &SRpPageNum,
                                                    &SRpReportTitle, &SRpDetailCount, &SRpDetailNo};
    // Shown until printing: the prefix text plus the kind's name in parentheses.
    SetStandInCaption(FText + "(" + LoadResString(*Names[FData]) + ")");
}

void TRpSysData::Print(int OfsX, int OfsY)
{
    TCustomRpReport* Report = HostReport();
    switch (FData) {
    case rpsTime:
        SetCaption(FText + FormatDateTime("t", Now()));
        break;
    case rpsDate:
        SetCaption(FText + FormatDateTime("c", Date()));
        break;
    case rpsDateTime:
        SetCaption(FText + FormatDateTime("c", Now()));
        break;
    case rpsPageNumber:
        // Without a report the page number is 0.
        SetCaption(FText + std::to_string(Report ? Report->PageNo() : 0));
        break;
    case rpsReportTitle:
        SetCaption(FText + (Report ? Report->ReportTitle() : std::string()));
        break;
    case rpsDetailCount:
        // Only a report with records counts them; else the caption stays.
        if (auto* R = dynamic_cast<TRpReport*>(Report))
            SetCaption(FText + std::to_string(R->RecordCount()));
        break;
    case rpsDetailNo:
        if (auto* R = dynamic_cast<TRpReport*>(Report))
            SetCaption(FText + std::to_string(R->RecordNumber()));
        break;
    }
    // Prints whatever caption was set above.
    TRpCustomLabel::Print(OfsX, OfsY);
}
