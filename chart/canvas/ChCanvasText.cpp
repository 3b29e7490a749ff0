// Chart fonts and text output: shadowed, outlined, gradient-filled, rotated
// and zoomed text.
#include "chart/canvas/ChCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Scales in double precision and rounds once, so the product cannot overflow int: MulDiv(15, 96,
// 72) gives 20.
int MulDiv(int Number, int Numerator, int Denominator)
{
    return ChRound(static_cast<double>(Number) * Numerator / Denominator);
}

} // namespace

// ------------------------------------------------------------------ TChFont

TChFont::TChFont(TNotifyEvent AOnChange)
{
    ChCanvasStartUp();
    SetColor(clBlack);
    if (Charset() != DEFAULT_CHARSET)
        SetCharset(DEFAULT_CHARSET);
    SetName(GetDefaultFontName);
    if (Size() != GetDefaultFontSize)
        SetSize(GetDefaultFontSize);
    OnChange = std::move(AOnChange);
}

TChFont::~TChFont()
{
    TChCanvas::ForgetFont(this);
}

void TChFont::Assign(TPersistent* Source)
{
    if (auto* Other = dynamic_cast<TChFont*>(Source)) {
        if (Other != this) {
            // A source that has no gradient, outline or shadow frees this font's own, so the copy
            // matches; the base TFont part below is assigned even on self-assignment.
            SetGradient(Other->FGradient.get());
            SetOutLine(Other->FOutLine.get());
            SetShadow(Other->FShadow.get());
            FInterCharSize = Other->FInterCharSize;
        }
    }
    TFont::Assign(Source);
}

namespace {

// Sub-objects of a font report their changes through the font's own event.
template <class T> T* CreatedOnce(std::unique_ptr<T>& Field, TChFont* Font)
{
    // Sub-objects are built on first access, and the lambda reads Font->OnChange at each change,
    // so a handler set later is still reached.
    if (!Field)
        Field = std::make_unique<T>([Font](TObject* Sender) {
            if (Font->OnChange)
                Font->OnChange(Sender);
        });
    return Field.get();
}

template <class T> void AssignOrFree(std::unique_ptr<T>& Field, T* Value, TChFont* Font)
{
    // Passing nullptr frees the sub-object; passing an object creates this one if needed and
    // copies into it.
    if (Value == nullptr)
        Field.reset();
    else
        CreatedOnce(Field, Font)->Assign(Value);
}

} // namespace

TChFontGradient* TChFont::Gradient() { return CreatedOnce(FGradient, this); }
void TChFont::SetGradient(TChFontGradient* Value) { AssignOrFree(FGradient, Value, this); }
TChartHiddenPen* TChFont::OutLine() { return CreatedOnce(FOutLine, this); }
void TChFont::SetOutLine(TChartHiddenPen* Value) { AssignOrFree(FOutLine, Value, this); }
TChShadow* TChFont::Shadow() { return CreatedOnce(FShadow, this); }
void TChFont::SetShadow(TChShadow* Value) { AssignOrFree(FShadow, Value, this); }

void TChFont::SetInterCharSize(int Value)
{
    if (FInterCharSize != Value) {
        FInterCharSize = Value;
        if (OnChange)
            OnChange(this);
    }
}

// ------------------------------------------------------------------ applying a font

void TChCanvas::AssignFont(TChFont* AFont)
{
    AFont->SetPixelsPerInch(Font->PixelsPerInch());
    Font->Assign(AFont);
    // FontZoomFactor is a percentage: at 150, size 10 becomes ChRound(10 * 150 * 0.01) = 15.
    if (FontZoomFactor != 100)
        Font->SetSize(ChRound(Font->Size() * FontZoomFactor * 0.01));
    if (Monochrome())
        Font->SetColor(clBlack);
    // Character spacing is kept on the reference canvas rather than in the font, so it is set
    // here, and only when it differs.
    if (ReferenceCanvas->TextCharacterExtra() != AFont->InterCharSize())
        ReferenceCanvas->SetTextCharacterExtra(AFont->InterCharSize());
    // TextOut reads CurrentFont for the shadow, outline and gradient.
    CurrentFont = AFont;
    AFont->Canvas = this;
}

// ------------------------------------------------------------------ text output

namespace {

// The rectangle Text covers at (X, Y) under the canvas's alignment.
TRect TextBounds(TChCanvas* Canvas, int X, int Y, const std::string& Text)
{
    const int W = Canvas->TextWidth(Text);
    const int H = Canvas->TextHeight(Text);
    // Values above 7 are reduced by 8 before the cases are compared; any other alignment keeps the
    // rectangle starting at X, and Y is always its top.
    int A = Canvas->TextAlign();
    if (A > 7)
        A -= 8;
    TRect R{X, Y, X + W, Y + H};
    if (A == static_cast<int>(TA_RIGHT)) {
        R.Left = X - W;
        R.Right = X;
    } else if (A == static_cast<int>(TA_CENTER)) {
        R.Left = X - W / 2;
        R.Right = X + W / 2;
    }
    return R;
}

} // namespace

void TChCanvas3D::TextOut(int X, int Y, const std::string& Text)
{
    const TColor FontColor = Font->Color();
    int TX = X, TY = Y;
    TChFont* ChFont = CurrentFont;
    if (ChFont != nullptr && ChFont->HasShadow()) {
        TChShadow* Shadow = ChFont->Shadow();
        const int H = Shadow->HorizSize(), V = Shadow->VertSize();
        if ((H != 0 || V != 0) && Shadow->Color() != clNone) {
            int SX = X, SY = Y;
            // A positive offset moves the shadow right or down; a negative one moves the text
            // instead: with H = -3 the shadow stays at X and the text goes to X + 3.
            if (H >= 0)
                SX = X + H;
            else
                TX = X - H;
            if (V >= 0)
                SY = Y + V;
            else
                TY = Y - V;
            TChBlend* Blend = nullptr;
            if (Shadow->Transparency() > 0)
                Blend = BeginBlending(TextBounds(this, SX, SY, Text), Shadow->Transparency());
            Font->SetColor(Shadow->Color());
            ReferenceCanvas->TextOut(SX, SY, Text);
            if (Blend != nullptr)
                EndBlending(Blend);
        }
    }
    // Restored whether or not a shadow was drawn, since drawing the shadow took over the font
    // colour.
    Font->SetColor(FontColor);

    const bool Outlined = ChFont != nullptr && ChFont->HasOutLine() && ChFont->OutLine()->Visible();
    const bool Gradient = ChFont != nullptr && ChFont->HasGradient() && ChFont->Gradient()->Visible();
    if (!Outlined && !Gradient) {
        ReferenceCanvas->TextOut(TX, TY, Text);
        return;
    }

    // Without an outline the pen is cleared, so StrokeAndFillPath at the end only fills.
    if (Outlined)
        AssignVisiblePen(ChFont->OutLine());
    else
        Pen->SetStyle(psClear);
    Brush->SetBitmap(nullptr);
    Brush->SetStyle(bsSolid);
    Brush->SetColor(FontColor);
    // Transparent background mode keeps the text cell from being painted behind the glyphs.
    SetBackMode(cbmTransparent);
    auto GlyphPath = [&]() {
        ReferenceCanvas->BeginPath();
        ReferenceCanvas->TextOut(TX, TY, Text);
        ReferenceCanvas->EndPath();
    };
    GlyphPath();
    if (Gradient) {
        TChFontGradient* Fill = ChFont->Gradient();
        // With the gradient's Outline set, the path is widened so the gradient fills only the band
        // around the glyph edges.
        if (Fill->Outline())
            ReferenceCanvas->WidenPath();
        TRegion Before;
        const bool HadClip = ReferenceCanvas->GetClipRegion(Before);
        // Intersects the clip with the glyph path, so a gradient drawn over the whole text
        // rectangle shows only inside the letters; the old clip, or none, is restored afterwards.
        ReferenceCanvas->SelectClipPath(RGN_AND);
        Fill->Draw(this, TextBounds(this, TX, TY, Text), 0);
        ReferenceCanvas->SelectClipRegion(HadClip ? &Before : nullptr);
        // Done when the gradient already formed the outline, or when there is no outline to draw
        // on top.
        if (Fill->Outline() || !Outlined)
            return;
        // The path is built again for the outline stroke, and the cleared brush keeps the stroke
        // from painting over the gradient.
        GlyphPath();
        Brush->SetStyle(bsClear);
    }
    // A font colour of clNone strokes the glyphs without filling them.
    if (FontColor == clNone)
        ReferenceCanvas->StrokePath();
    else
        ReferenceCanvas->StrokeAndFillPath();
}

void TChCanvas3D::RotateLabel(int X, int Y, const std::string& Text, double Angle)
{
    // The angle is brought into 0 to 360, then set as tenths of a degree: 45 becomes an
    // orientation of 450.
    while (Angle > 360)
        Angle -= 360;
    while (Angle < 0)
        Angle += 360;
    Brush->SetStyle(bsClear);
    const int OldOrientation = Font->Orientation();
    const int OldHeight = Font->Height();
    Font->SetOrientation(ChRound(Angle * 10));
    if (FZoomFonts && FZoomScale != 1 && FZoomScale > 0)
        Font->SetHeight(-MulDiv(std::max(ChRound(Font->Size() * FZoomScale), 1), Font->PixelsPerInch(), 72));
    TextOut(X, Y, Text);
    Font->SetHeight(OldHeight);
    Font->SetOrientation(OldOrientation);
}

void TChCanvas3D::TextOut3D(int X, int Y, int Z, const std::string& Text)
{
    const TPoint P = Calculate3DPosition(X, Y, Z);
    if (!FZoomFonts || FZoomScale == 1 || FZoomScale <= 0) {
        TextOut(P.X, P.Y, Text);
        return;
    }
    const int Size = std::max(ChRound(Font->Size() * FZoomScale), 1);
    // A zoom that rounds back to the same size skips the height change.
    if (Size == Font->Size()) {
        TextOut(P.X, P.Y, Text);
        return;
    }
    const int OldHeight = Font->Height();
    Font->SetHeight(-MulDiv(Size, Font->PixelsPerInch(), 72));
    TextOut(P.X, P.Y, Text);
    Font->SetHeight(OldHeight);
}

void TChCanvas3D::RotateLabel3D(int X, int Y, int Z, const std::string& Text, double Angle)
{
    const TPoint P = Calculate3DPosition(X, Y, Z);
    RotateLabel(P.X, P.Y, Text, Angle);
}
