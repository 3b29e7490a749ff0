// The legend: the framed box that lists the chart's series or the values of
// one series, with its symbols, title, check boxes and dividing lines. Each
// drawing first lays the legend out (items, rows, columns, rectangle), then
// paints what the layout placed, then takes its room from the chart.
#include "chart/panel/ChLegend.h"

#include "chart/panel/Chart.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// ------------------------------------------------------------------ symbol and title

TLegendSymbol::TLegendSymbol(TCustomChartLegend* ALegend) : FLegend(ALegend)
{
    // Any change to the pen calls Changed, which repaints the owning legend.
    FPen = std::make_unique<TChartPen>([this](TObject*) { Changed(); });
}

TLegendSymbol::~TLegendSymbol() = default;

void TLegendSymbol::Changed() { FLegend->Repaint(); }

// Copies from another legend symbol; any other source goes to the base Assign instead.
void TLegendSymbol::Assign(TPersistent* Source)
{
    auto* S = dynamic_cast<TLegendSymbol*>(Source);
    if (S == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // The plain fields are copied in one assignment, but the pen is a separately owned object, so
    // its settings are assigned into this symbol's own pen rather than sharing the source's.
    TLegendSymbolFields::operator=(*S);
    FPen->Assign(S->FPen.get());
}

namespace {

// Writes and repaints only when the value differs, so setting a property to its current value
// costs no repaint.
template <class T> void SetAndRepaint(TChCustomShape* Shape, T& Field, T Value)
{
    if (Field != Value) {
        Field = Value;
        Shape->Repaint();
    }
}

}  // namespace

// Symbol settings repaint the whole legend, since the symbol has no drawing of its own.
void TLegendSymbol::SetContinuous(bool Value) { SetAndRepaint(FLegend, FContinuous, Value); }
void TLegendSymbol::SetDefaultPen(bool Value) { SetAndRepaint(FLegend, FDefaultPen, Value); }
void TLegendSymbol::SetPosition(TLegendSymbolPosition Value) { SetAndRepaint(FLegend, FPosition, Value); }
void TLegendSymbol::SetSquared(bool Value) { SetAndRepaint(FLegend, FSquared, Value); }
void TLegendSymbol::SetVisible(bool Value) { SetAndRepaint(FLegend, FVisible, Value); }
void TLegendSymbol::SetWidth(int Value) { SetAndRepaint(FLegend, FWidth, Value); }
void TLegendSymbol::SetWidthUnits(TLegendSymbolSize Value) { SetAndRepaint(FLegend, FWidthUnits, Value); }

// A hidden symbol takes no width. A squared symbol is the item height minus 5. Otherwise the width
// is either FWidth pixels or FWidth percent of the text width, rounded; e.g. TextWidth 120 and
// FWidth 20 give 24.
int TLegendSymbol::CalcWidth(int TextWidth)
{
    if (!FVisible)
        return 0;
    if (FSquared)
        return FLegend->CalcItemHeight() - 5;
    if (FWidthUnits == lcsPixels)
        return FWidth;
    return static_cast<int>(std::nearbyint(TextWidth * FWidth * 0.01));
}

// The title starts transparent and bold with a silver shadow of size 2. The Default fields are set
// to the same values, so these count as its defaults.
TLegendTitle::TLegendTitle(TCustomChPanel* Panel) : TChShape(Panel)
{
    FText = std::make_unique<TStringList>();
    FText->OnChange = [this](TObject*) { Repaint(); };
    SetTransparent(true);
    OwnerDefaultTransparent = true;
    Font()->SetStyle(TFontStyles{fsBold});
    Font()->DefaultStyle = TFontStyles{fsBold};
    Shadow()->SetSize(2);
    Shadow()->SetColor(clSilver);
    Shadow()->DefaultSize = 2;
    Shadow()->DefaultColor = clSilver;
}

// Text and alignment are copied only from another title; the base shape Assign runs for every
// source.
void TLegendTitle::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TLegendTitle*>(Source)) {
        FText->Assign(S->FText.get());
        FTextAlignment = S->FTextAlignment;
    }
    TChShape::Assign(Source);
}

void TLegendTitle::SetTextAlignment(TAlignment Value)
{
    if (Value != FTextAlignment) {
        FTextAlignment = Value;
        Repaint();
    }
}

// Height is one font height per text line; an opaque title adds 2 plus the pen on both sides. E.g.
// 2 lines at font height 14, opaque, pen width 1: 28 + 2 + 2 = 32.
int TLegendTitle::CalcHeight()
{
    // The font is assigned first because the font height is measured on the canvas's current font.
    TCanvas3D* C = Parent()->ChartCanvas();
    C->AssignFont(Font());
    int H = FText->Count() * C->GetFontHeight();
    if (!Transparent()) {
        H += 2;
        if (Pen()->Visible())
            H += 2 * Pen()->Width();
    }
    return H;
}

// Widest line plus the width of one "W", which DrawText splits as a half-W inset on each side; an
// opaque title also adds its pen on both sides and its shadow's horizontal size.
int TLegendTitle::TotalWidth()
{
    TCanvas3D* C = Parent()->ChartCanvas();
    C->AssignFont(Font());
    int W = 0;
    for (int k = 0; k < FText->Count(); ++k)
        W = std::max(W, C->TextWidth(FText->Get(k)));
    W += C->TextWidth("W");
    if (!Transparent()) {
        if (Pen()->Visible())
            W += 2 * Pen()->Width();
        W += Shadow()->HorizSize();
    }
    return W;
}

// The title sits 2 px inside the given rectangle. When opaque, a positive horizontal shadow
// shrinks the right edge so the shadow stays inside, a negative one moves the left edge right by
// its size, and a negative vertical shadow moves the top down.
void TLegendTitle::CalcShapeBounds(const TRect& R)
{
    ShapeBounds = {R.Left + 2, R.Top + 2, R.Right - 2, R.Top + CalcHeight() + 2};
    if (!Transparent()) {
        const int H = Shadow()->HorizSize(), V = Shadow()->VertSize();
        if (H > 0)
            ShapeBounds.Right -= H;
        else
            ShapeBounds.Left -= H;
        if (V < 0)
            ShapeBounds.Top -= V;
    }
}

// Each line goes on its own row, one font height apart and 1 px below the top. Left and right
// alignment keep a half-W inset from the matching edge; centred text is placed around the middle
// of the bounds.
void TLegendTitle::DrawText()
{
    TCanvas3D* C = Parent()->ChartCanvas();
    C->AssignFont(Font());
    C->SetTextAlign(0);
    C->SetBackMode(cbmTransparent);
    const int W = C->TextWidth("W");
    const int FH = C->GetFontHeight();
    for (int k = 0; k < FText->Count(); ++k) {
        const std::string Line = FText->Get(k);
        int X = ShapeBounds.Left + W / 2;
        if (FTextAlignment == taRightJustify)
            X = ShapeBounds.Right - C->TextWidth(Line) - W / 2;
        else if (FTextAlignment == taCenter)
            X = (ShapeBounds.Left + ShapeBounds.Right) / 2 - C->TextWidth(Line) / 2;
        C->TextOut(X, ShapeBounds.Top + 1 + k * FH, Line);
    }
}

// ------------------------------------------------------------------ legend

std::unique_ptr<TChGradient> TCustomChartLegend::CreateGradient()
{
    // Supplies the legend's own gradient type when the shape creates its gradient.
    return std::make_unique<TChartLegendGradient>();
}

// Changes to the dividing lines are reported to the chart as a canvas change rather than as a
// legend repaint.
TCustomChartLegend::TCustomChartLegend(TCustomChart* Chart) : TChCustomShapePosition(Chart), FChart(Chart)
{
    FSymbol = std::make_unique<TLegendSymbol>(this);
    FDividingLines = std::make_unique<TChartHiddenPen>([Chart](TObject* Sender) { Chart->CanvasChanged(Sender); });
    FTitle = std::make_unique<TLegendTitle>(Chart);
}

TCustomChartLegend::~TCustomChartLegend()
{
    FTitle.reset();
    FSymbol.reset();
    FDividingLines.reset();
}

// Fields and owned sub-objects are copied only from another legend; the base Assign then runs for
// any source.
void TCustomChartLegend::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TCustomChartLegend*>(Source)) {
        TCustomChartLegendFields::operator=(*S);
        FDividingLines->Assign(S->FDividingLines.get());
        FSymbol->Assign(S->FSymbol.get());
        FTitle->Assign(S->FTitle.get());
    }
    TChCustomShapePosition::Assign(Source);
}

// Some setters repaint through SetAndRepaint; the others hand the field to the chart's
// SetBooleanProperty or SetIntegerProperty.
void TCustomChartLegend::SetAlignment(TLegendAlignment Value) { SetAndRepaint(this, FAlignment, Value); }
void TCustomChartLegend::SetCheckBoxes(bool Value) { FChart->SetBooleanProperty(FCheckBoxes, Value); }
void TCustomChartLegend::SetCurrentPage(bool Value) { FChart->SetBooleanProperty(FCurrentPage, Value); }
void TCustomChartLegend::SetFontSeriesColor(bool Value) { FChart->SetBooleanProperty(FFontSeriesColor, Value); }
void TCustomChartLegend::SetHorizMargin(int Value) { FChart->SetIntegerProperty(FHorizMargin, Value); }
void TCustomChartLegend::SetInverted(bool Value) { FChart->SetBooleanProperty(FInverted, Value); }
void TCustomChartLegend::SetMaxNumRows(int Value) { FChart->SetIntegerProperty(FMaxNumRows, Value); }
void TCustomChartLegend::SetResizeChart(bool Value) { FChart->SetBooleanProperty(FResizeChart, Value); }
void TCustomChartLegend::SetTextStyle(TLegendTextStyle Value) { SetAndRepaint(this, FTextStyle, Value); }
void TCustomChartLegend::SetTopPos(int Value) { FChart->SetIntegerProperty(FTopPos, Value); }
void TCustomChartLegend::SetVertMargin(int Value) { FChart->SetIntegerProperty(FVertMargin, Value); }
void TCustomChartLegend::SetVertSpacing(int Value) { FChart->SetIntegerProperty(FVertSpacing, Value); }

// The resolved style is recomputed at once, so it is current before the repaint and for callers
// that read it.
void TCustomChartLegend::SetLegendStyle(TLegendStyle Value)
{
    if (Value != FLegendStyle) {
        FLegendStyle = Value;
        CalcLegendStyle();
        Repaint();
    }
}

// Switching to radio keeps only the first series that is both active and shown in the legend
// active. E.g. A active, B hidden from the legend, C active: C is deactivated.
void TCustomChartLegend::SetCheckBoxesStyle(TCheckBoxesStyle Value)
{
    if (Value == FCheckBoxesStyle)
        return;
    FCheckBoxesStyle = Value;
    if (Value == cbsRadio) {
        bool Found = false;
        for (int i = 0; i < FChart->SeriesCount(); ++i) {
            TChartSeries* S = FChart->Series(i);
            if (!S->Active() || !S->ShowInLegend())
                continue;
            if (Found)
                S->SetActive(false);
            Found = true;
        }
    }
    Repaint();
}

// A negative first value throws before the chart is told of any change.
void TCustomChartLegend::SetFirstValue(int Value)
{
    if (Value < 0)
        throw LegendException(ChMsg_LegendFirstValue);
    FChart->SetIntegerProperty(FFirstValue, Value);
}

// Always repaints, even for the same series. A null series makes LegendSeries fall back to the
// chart's GetASeries.
void TCustomChartLegend::SetSeries(TChartSeries* Value)
{
    FSeries = Value;
    Repaint();
}

TChartSeries* TCustomChartLegend::LegendSeries() const
{
    return FSeries != nullptr ? FSeries : FChart->GetASeries();
}

// With check boxes the legend is drawn even when no series is active, so series can be switched
// back on.
bool TCustomChartLegend::ShouldDraw() const
{
    return Visible() && (HasCheckBoxes() || FChart->CountActiveSeries() > 0);
}

// lsAuto resolves to the series list when check boxes are on; otherwise fewer than 2 active series
// gives the values of one series.
void TCustomChartLegend::CalcLegendStyle()
{
    if (FLegendStyle != lsAuto)
        ResolvedStyle = FLegendStyle;
    else if (FCheckBoxes)
        ResolvedStyle = lsSeries;
    else
        ResolvedStyle = FChart->CountActiveSeries() < 2 ? lsValues : lsSeries;
}

std::string TCustomChartLegend::FormattedLegend(int Index)
{
    switch (ResolvedStyle) {
    case lsSeries:
        // The flag is false exactly when check boxes are on, the same case in which CalcLayout
        // counts inactive series as items.
        return FChart->SeriesTitleLegend(Index, !FCheckBoxes);
    case lsValues:
        return FChart->FormattedValueLegend(LegendSeries(), Index);
    case lsLastValues: {
        TChartSeries* S = FChart->SeriesLegend(Index, !FCheckBoxes);
        // Last-values style shows each series' final value; an index with no series gives empty
        // text.
        return S != nullptr ? FChart->FormattedValueLegend(S, S->Count() - 1) : std::string();
    }
    default:
        return {};
    }
}

// Index -1 gives empty text. Line separators become spaces so each item stays on one row.
std::string TCustomChartLegend::FormattedValue(TChartSeries* ASeries, int ValueIndex)
{
    if (ValueIndex == -1)
        return {};
    std::string Text = ASeries->LegendString(ValueIndex, FTextStyle);
    std::replace(Text.begin(), Text.end(), ChLineSeparator, ' ');
    return Text;
}

// The height is the font height, raised to at least 17 with check boxes, plus the vertical
// spacing, plus the dividing line width in a vertical legend. E.g. font 13 with check boxes and
// spacing 2 gives 17 + 2 = 19.
int TCustomChartLegend::CalcItemHeight()
{
    int H = FChart->ChartCanvas()->GetFontHeight();
    if (HasCheckBoxes())
        H = std::max(H, 17);
    H += FVertSpacing;
    if (Vertical() && FDividingLines->Visible())
        H += FDividingLines->Width();
    // Spacing may be negative; the row count divides by the item height.
    return std::max(H, 1);
}

// Items start below the title's height plus 2, plus the title's vertical shadow when opaque. This
// must match the title part of the height K in CalcLayout.
int TCustomChartLegend::FirstItemTop() const
{
    int T = ShapeBounds.Top;
    if (DrawsTitle) {
        T += FTitle->CalcHeight() + 2;
        if (!FTitle->Transparent())
            T += std::abs(FTitle->Shadow()->VertSize());
    }
    return T;
}

int TCustomChartLegend::FrameWidth() { return ShapeFrameWidth(this, false); }

// When the layout finds nothing to show, nothing is painted and the chart rectangle is not reduced
// or recalculated.
void TCustomChartLegend::DrawLegend()
{
    if (!CalcLayout())
        return;
    Paint();
    ResizeChartRect();
}

// Texts are collected in display order (reversed when inverted) and split on the column separator
// into at most two columns. E.g. "A|B|C" with | as separator gives "A" and "B", and "C" is
// dropped.
void TCustomChartLegend::CollectTexts()
{
    TCanvas3D* C = FChart->ChartCanvas();
    auto& Texts = FLayout.Texts;
    Texts.clear();
    for (int p = 0; p <= LastShownValue - FFirstValue; ++p) {
        const int i = FInverted ? LastShownValue - p : FFirstValue + p;
        std::string Text = FChart->InternalFormattedLegend(this, i);
        std::array<std::string, 2> Cols;
        int Col = 0;
        size_t Sep;
        while ((Sep = Text.find(ChColumnSeparator)) != std::string::npos && !Text.empty() && Col < 2) {
            Cols[static_cast<size_t>(Col++)] = Text.substr(0, Sep);
            Text.erase(0, Sep + 1);
        }
        if (!Text.empty() && Col < 2)
            Cols[static_cast<size_t>(Col)] = Text;
        Texts.push_back(Cols);
    }
    // With automatic widths, each column's width is its widest non-empty text in the canvas's
    // current font, which CalcLayout sets to the legend font before calling.
    if (AutoColumnWidths)
        for (size_t c = 0; c < 2; ++c) {
            TextColumnWidths[c] = 0;
            for (const auto& T : Texts)
                if (!T[c].empty())
                    TextColumnWidths[c] = std::max(TextColumnWidths[c], C->TextWidth(T[c]));
        }
}

bool TCustomChartLegend::CalcLayout()
{
    TCanvas3D* C = FChart->ChartCanvas();
    // The layout is rebuilt from scratch on every call.
    FLayout = TLegendLayout();
    CalcLegendStyle();
    const int F = FrameWidth();
    FLayout.FrameWidth = F;
    // When the chart pages its points and the legend follows the current page, the first value is
    // the page's first point; e.g. page 3 with 10 per page gives 20. With paging but not current
    // page it resets to 0; without paging, the user's value stays.
    const int M = FChart->MaxPointsPerPage();
    const bool Paged = ResolvedStyle == lsValues && FCurrentPage && M > 0;
    if (Paged)
        FFirstValue = (FChart->Page() - 1) * M;
    else if (M > 0)
        FFirstValue = 0;

    if (ResolvedStyle == lsValues) {
        TChartSeries* S = LegendSeries();
        ItemCount = S != nullptr && S->ShowInLegend() ? S->CountLegendItems() : 0;
    } else {
        ItemCount = 0;
        for (int i = 0; i < FChart->SeriesCount(); ++i) {
            TChartSeries* S = FChart->Series(i);
            if (S->ShowInLegend() && (S->Active() || FCheckBoxes))
                ++ItemCount;
        }
    }
    // Items before the first value are skipped, and a page shows at most M. E.g. 25 items, first
    // value 20, M 10 gives 5.
    ItemCount = std::max(0, ItemCount - FFirstValue);
    if (Paged)
        ItemCount = std::min(ItemCount, M);

    FChart->LegendColor = Color();
    C->AssignFont(Font());
    FLayout.Space = C->TextWidth(" ");
    const int H = CalcItemHeight();
    FLayout.ItemHeight = H;
    DrawsTitle = FTitle->Visible() && FTitle->Text()->Count() > 0;
    const int TitleHeight = DrawsTitle ? FTitle->CalcHeight() : 0;
    // The font is assigned again because the title's CalcHeight left the title font on the canvas.
    C->AssignFont(Font());

    const TRect& PB = FChart->PanelBounds;
    const TRect& CR = FChart->FChartRect;
    int W = 0;
    // A vertical legend is one column. Its top is FTopPos percent down the panel unless
    // custom-placed.
    if (Vertical()) {
        if (!CustomPosition())
            ShapeBounds.Top = PB.Top + static_cast<int>(std::nearbyint(FTopPos * (PB.Bottom - PB.Top) * 0.01));
        ColumnCount = 1;
        const int T = FirstItemTop();
        // Rows are the height left below the first item divided by the item height, capped at the
        // item count. E.g. ChartHeight 300, F 1, T 40, CR.Top 20, H 19: 278 / 19 = 14 rows.
        RowCount = T >= CR.Bottom ? 0 : std::min((FChart->ChartHeight - 2 * F - T + CR.Top) / H, ItemCount);
        LastShownValue = FFirstValue + std::min(ItemCount, RowCount) - 1;
        CollectTexts();
        // Text width is both column widths plus two spaces, minus 1.
        W = 2 * FLayout.Space - 1 + TextColumnWidths[0] + TextColumnWidths[1];
    } else {
        LastShownValue = FFirstValue + ItemCount - 1;
        // A horizontal legend needs all texts measured before it can size its columns; the list is
        // truncated to the shown items further down.
        CollectTexts();
        W = 2 * FLayout.Space - 1 + TextColumnWidths[0] + TextColumnWidths[1];
        SymbolColumnWidth = FSymbol->CalcWidth(W);
        if (!CustomPosition()) {
            if (FAlignment == laBottom) {
                int G = FChart->Shadow()->VertSize() + F + 1;
                // The event may change the gap kept between the legend's bottom and the chart
                // rectangle's bottom.
                if (OnLegendCalcSize)
                    OnLegendCalcSize(this, G);
                ShapeBounds.Bottom = CR.Bottom - G;
            } else {
                ShapeBounds.Top = CR.Top + F + 1;
            }
        }
        // Each column's width is symbol plus text plus 8, plus 27 with check boxes. E.g.
        // ChartWidth 500, F 1, I 100: (500 - 2 - 8) / 100 = 4 columns.
        const int I = SymbolColumnWidth + W + 8 + (HasCheckBoxes() ? 27 : 0);
        ColumnCount = CR.Right <= 8 ? 0 : std::min((FChart->ChartWidth - 2 * F - 8) / I, ItemCount);
        if (ColumnCount < 1) {
            RowCount = 0;
        } else {
            // Rows are rounded up, then capped by FMaxNumRows. E.g. 10 items in 4 columns need 3
            // rows; with a cap of 2, only 8 items are shown.
            RowCount = ItemCount / ColumnCount + (ItemCount % ColumnCount != 0 ? 1 : 0);
            RowCount = std::min(RowCount, FMaxNumRows);
        }
        LastShownValue = FFirstValue + std::min(ItemCount, ColumnCount * RowCount) - 1;
        FLayout.Texts.resize(static_cast<size_t>(std::max(0, LastShownValue - FFirstValue + 1)));
    }
    FLayout.TextWidth = W;
    // No shown items, e.g. when RowCount is 0, leaves LastShownValue below FFirstValue. The layout
    // then reports nothing to draw.
    if (LastShownValue < FFirstValue) {
        FLayout.Texts.clear();
        return false;
    }

    // Height is the rows plus 2, plus the same title block FirstItemTop skips.
    int K = H * RowCount + 2;
    if (DrawsTitle) {
        K += TitleHeight + 2;
        if (!FTitle->Transparent())
            K += std::abs(FTitle->Shadow()->VertSize());
    }
    // A bottom-aligned legend grows upward from its fixed bottom edge; all others grow downward
    // from their top.
    if (FAlignment == laBottom && !CustomPosition())
        ShapeBounds.Top = ShapeBounds.Bottom - K;
    else
        ShapeBounds.Bottom = ShapeBounds.Top + K;

    int X0 = 0;
    if (Vertical()) {
        // Width starts at text plus 10; the symbol width is computed from that and added, then the
        // event may adjust it, and a drawn title can only widen it.
        int V = W + 10;
        SymbolColumnWidth = FSymbol->CalcWidth(V);
        V += SymbolColumnWidth;
        if (OnLegendCalcSize)
            OnLegendCalcSize(this, V);
        if (DrawsTitle)
            V = std::max(V, FTitle->TotalWidth());
        // A custom-placed legend keeps its left edge and a left-aligned one sits inside the chart
        // rectangle. Otherwise the right edge stays clear of the legend's shadow and frame, and 15
        // extra px make room for check boxes.
        if (CustomPosition() || FAlignment == laLeft) {
            if (!CustomPosition())
                ShapeBounds.Left = CR.Left + F + 1;
        } else {
            ShapeBounds.Right = CR.Right - (Shadow()->HorizSize() + F + 1);
            ShapeBounds.Left = ShapeBounds.Right - V - (HasCheckBoxes() ? 15 : 0);
        }
        if (HasCheckBoxes()) {
            // The check box column starts 4 px in, and the symbol and text area starts 11 px after
            // it.
            FLayout.CheckX = ShapeBounds.Left + 4;
            X0 = FLayout.CheckX + 11;
        } else {
            X0 = ShapeBounds.Left;
        }
        ShapeBounds.Right = X0 + V;
    } else {
        // Total width is each column's text, symbol and 6, plus 6, and with check boxes 13 more
        // per column plus 8. It is capped at the chart width. With FTopPos 0 the legend is centred
        // on ChartXCenter; e.g. centre 300 and Half 150 give Left 150.
        int Q = ColumnCount * (W + SymbolColumnWidth + 6) + 6;
        if (HasCheckBoxes())
            Q += ColumnCount * 13 + 8;
        const int Half = std::min(FChart->ChartWidth, Q) / 2;
        if (!CustomPosition())
            ShapeBounds.Left = static_cast<int>(std::nearbyint(FTopPos * (PB.Right - PB.Left - 2 * Half) * 0.01)) +
                               FChart->ChartXCenter - Half;
        ShapeBounds.Right = ShapeBounds.Left + 2 * Half;
        X0 = ShapeBounds.Left;
        if (HasCheckBoxes()) {
            FLayout.CheckX = ShapeBounds.Left + 4;
            X0 += 15;
        }
    }
    // With the symbol on the left, text follows the symbol after 4 px; otherwise the symbol starts
    // right after the text width.
    if (FSymbol->Position() == spLeft) {
        FLayout.SymbolX = X0 + 6;
        FLayout.TextX = FLayout.SymbolX + SymbolColumnWidth + 4;
    } else {
        FLayout.TextX = X0 + 6;
        FLayout.SymbolX = FLayout.TextX + W;
    }
    // The event may change the final bounds, which Paint and ResizeChartRect then use.
    if (FChart->OnGetLegendRect)
        FChart->OnGetLegendRect(FChart, ShapeBounds);
    return true;
}

void TCustomChartLegend::Paint()
{
    TCanvas3D* C = FChart->ChartCanvas();
    const TLegendLayout& L = FLayout;
    const int H = L.ItemHeight, W = L.TextWidth, S = L.Space;
    // The texts are needed no longer than the paint, also when it fails;
    // the symbols' pen is the chart's again.
    TScopeExit Done([this] {
        FLayout.Texts.clear();
        FChart->LegendPen = nullptr;
    });
    Draw();
    if (DrawsTitle) {
        FTitle->CalcShapeBounds(ShapeBounds);
        FTitle->Draw();
        FTitle->DrawText();
    }
    C->AssignFont(Font());

    // The loop is bounded by both the shown range and ItemCount.
    for (int p = 0; p <= LastShownValue - FFirstValue && p < ItemCount; ++p) {
        const int i = FInverted ? LastShownValue - p : FFirstValue + p;
        C->Brush->SetColor(Color());
        C->Brush->SetStyle(bsClear);
        // Symbols use the legend symbol's pen unless it keeps the default; the scope exit resets
        // this.
        FChart->LegendPen = FSymbol->DefaultPen() ? nullptr : FSymbol->Pen();
        // In a horizontal legend items fill rows left to right; e.g. 4 columns and p 6 give row 1,
        // column 2, shifted by two column strides.
        int TX = L.TextX, SX = L.SymbolX, Y = FirstItemTop() + 1, Row = p, Offset = 0;
        if (!Vertical()) {
            Row = p / ColumnCount;
            Offset = (p % ColumnCount) * (W + SymbolColumnWidth + 6 + (HasCheckBoxes() ? 15 : 0));
            TX += Offset;
            SX += Offset;
        }
        // Half the spacing above the text centres it in its row.
        Y += H * Row + FVertSpacing / 2;
        // The event may move the text, its row and the symbol for item i.
        if (FChart->OnGetLegendPos)
            FChart->OnGetLegendPos(FChart, i, TX, Y, SX);
        // Text takes the series colour in series styles or the value's colour in values style.
        if (FFontSeriesColor) {
            if (ResolvedStyle == lsSeries || ResolvedStyle == lsLastValues) {
                if (TChartSeries* Ser = FChart->SeriesLegend(i, !FCheckBoxes))
                    C->Font->SetColor(Ser->SeriesColor());
            } else if (TChartSeries* Ser = LegendSeries()) {
                C->Font->SetColor(Ser->LegendItemColor(i));
            }
        }
        int X = TX;
        for (size_t c = 0; c < 2; ++c) {
            bool Right = false;
            // Which column is right-aligned depends on the text style; a right-aligned text ends
            // at its column's right edge, a left-aligned one starts at its left edge.
            if (ResolvedStyle != lsSeries) {
                if (c == 0)
                    Right = FTextStyle == ltsLeftValue || FTextStyle == ltsLeftPercent || FTextStyle == ltsXValue ||
                            FTextStyle == ltsValue || FTextStyle == ltsPercent || FTextStyle == ltsXAndValue ||
                            FTextStyle == ltsXAndPercent;
                else
                    Right = FTextStyle == ltsRightValue || FTextStyle == ltsRightPercent ||
                            FTextStyle == ltsXAndValue || FTextStyle == ltsXAndPercent;
            }
            const std::string& Text = L.Texts[static_cast<size_t>(p)][c];
            // Text is lowered 1 px when check boxes are drawn.
            const int TY = HasCheckBoxes() ? Y + 1 : Y;
            if (Right) {
                X += TextColumnWidths[c];
                C->SetTextAlign(2);
                if (!Text.empty())
                    C->TextOut(X, TY, Text);
            } else {
                C->SetTextAlign(0);
                if (!Text.empty())
                    C->TextOut(X, TY, Text);
                X += TextColumnWidths[c];
            }
            X += S;
        }
        C->SetTextAlign(0);
        // Continuous symbols join across rows: only the first item keeps a 2 px top inset and only
        // the last shrinks its bottom. Otherwise every item is inset on both edges.
        TRect R{SX, Y, SX + SymbolColumnWidth, Y + H + 1};
        if (!FSymbol->Continuous() || p == 0)
            R.Top = Y + 2;
        if (!FSymbol->Continuous() || p == LastShownValue - FFirstValue)
            R.Bottom -= FVertSpacing + 3;
        TChartSeries* SymbolSeries = nullptr;
        int ValueIndex = -1;
        // In values style the symbol is the legend series' mapped value. With check boxes any
        // series is used, active or not, and gets a check box. Otherwise only an active series is
        // used.
        if (ResolvedStyle == lsValues) {
            SymbolSeries = LegendSeries();
            if (SymbolSeries != nullptr)
                ValueIndex = SymbolSeries->LegendToValueIndex(i);
        } else if (HasCheckBoxes()) {
            SymbolSeries = FChart->SeriesLegend(i, false);
            if (SymbolSeries != nullptr)
                ChDrawCheckBox(L.CheckX + (Vertical() ? 0 : Offset), (H - FVertSpacing - 11) / 2 + Y - 1,
                               C->ReferenceCanvas, SymbolSeries->Active(), Color(), FCheckBoxesStyle == cbsCheck);
        } else {
            SymbolSeries = FChart->ActiveSeriesLegend(i);
        }
        // Without a series, an empty white box is drawn with the symbol pen; a zero symbol width
        // draws nothing.
        if (SymbolColumnWidth > 0) {
            if (SymbolSeries != nullptr) {
                SymbolSeries->DrawLegend(ValueIndex, R);
            } else {
                C->AssignVisiblePen(FSymbol->Pen());
                C->Brush->SetStyle(bsSolid);
                C->Brush->SetColor(clWhite);
                C->Rectangle(R);
            }
        }
        // The symbol's OnDraw runs after the default drawing, with value index -1 outside values
        // style.
        if (FSymbol->OnDraw)
            FSymbol->OnDraw(FSymbol.get(), SymbolSeries, ValueIndex, R);
        // Every item after the first gets a dividing line: across the row's top in a vertical
        // legend, or at its column's left edge in a horizontal one.
        if (p > 0 && FDividingLines->Visible()) {
            C->AssignVisiblePen(FDividingLines.get());
            C->SetBackMode(cbmTransparent);
            if (Vertical())
                C->DoHorizLine(ShapeBounds.Left, ShapeBounds.Right, Y - FVertSpacing / 2);
            else
                C->DoVertLine(ShapeBounds.Left + Offset + 2, ShapeBounds.Top, ShapeBounds.Bottom);
        }
    }
}

// The chart rectangle is cut back to the legend's side and then by a margin. The default margin is
// 3% of chart width for vertical legends and 4% of chart height for horizontal ones; e.g. a width
// of 400 gives 12. Width and height are recalculated in every case.
void TCustomChartLegend::ResizeChartRect()
{
    TRect& CR = FChart->FChartRect;
    if (FResizeChart && !CustomPosition()) {
        switch (FAlignment) {
        case laLeft: CR.Left = ShapeBounds.Right; break;
        case laRight: CR.Right = ShapeBounds.Left; break;
        case laTop: CR.Top = ShapeBounds.Bottom + FChart->Shadow()->VertSize(); break;
        case laBottom: CR.Bottom = ShapeBounds.Top; break;
        }
        if (Vertical()) {
            const int Gap = FHorizMargin != 0 ? FHorizMargin : 3 * FChart->ChartWidth / 100;
            if (FAlignment == laLeft)
                CR.Left += Gap;
            else
                CR.Right -= Gap;
        } else {
            const int Gap = FVertMargin != 0 ? FVertMargin : 4 * FChart->ChartHeight / 100;
            if (FAlignment == laTop)
                CR.Top += Gap;
            else
                CR.Bottom -= Gap;
        }
    }
    FChart->ReCalcWidthHeight();
}

// Row tops are inclusive on both ends, so a Y on a shared border matches the upper row. With
// Inverted the row is mapped back to item order. Item height is measured with the canvas's current
// font.
int TCustomChartLegend::RowOf(int Y)
{
    const int H = CalcItemHeight();
    for (int r = 0; r < RowCount; ++r) {
        const int Top = FirstItemTop() + 1 + r * H;
        if (Top <= Y && Y <= Top + H)
            return FInverted ? RowCount - r - 1 : r;
    }
    return -1;
}

// The hit area is the bounds minus any width the event reports on the right; a point outside gives
// -1.
int TCustomChartLegend::Clicked(int X, int Y)
{
    TRect R = ShapeBounds;
    if (OnLegendCalcSize) {
        int Size = 0;
        OnLegendCalcSize(this, Size);
        R.Right -= Size;
    }
    if (X < R.Left || X > R.Right || Y < R.Top || Y > R.Bottom)
        return -1;
    // The legend font is assigned so RowOf measures rows in the same font as the layout.
    FChart->ChartCanvas()->AssignFont(Font());
    if (Vertical()) {
        const int Row = RowOf(Y);
        return Row == -1 ? -1 : Row + FFirstValue;
    }
    if (ColumnCount <= 0)
        return -1;
    // Columns are taken as equal slices of the bounds. A later matching column overrides an
    // earlier one, and an index past the last item gives -1.
    const int CW = (ShapeBounds.Right - ShapeBounds.Left) / ColumnCount;
    int Result = -1;
    for (int c = 0; c < ColumnCount; ++c) {
        const int Left = ShapeBounds.Left + 1 + c * CW;
        if (!(Left <= X && X <= Left + CW))
            continue;
        const int Row = RowOf(Y);
        if (Row == -1) {
            Result = -1;
            continue;
        }
        // E.g. 4 columns, row 1, column 2 gives 6; inverted gives 4 + 1 = 5.
        Result = ColumnCount * Row + (FInverted ? ColumnCount - c - 1 : c);
        if (Result > ItemCount - 1)
            Result = -1;
    }
    return Result;
}

// Clicks are handled only with check boxes. Radio style activates the clicked series and
// deactivates every other; check style toggles the clicked one. Returns true when a legend item
// was hit.
bool TCustomChartLegend::DoMouseDown(int X, int Y)
{
    if (!HasCheckBoxes())
        return false;
    const int Index = Clicked(X, Y);
    if (Index == -1)
        return false;
    if (FCheckBoxesStyle == cbsRadio) {
        for (int k = 0; k < FChart->SeriesCount(); ++k)
            if (TChartSeries* S = FChart->SeriesLegend(k, false))
                S->SetActive(k == Index);
    } else if (TChartSeries* S = FChart->SeriesLegend(Index, false)) {
        S->SetActive(!S->Active());
    }
    return true;
}
