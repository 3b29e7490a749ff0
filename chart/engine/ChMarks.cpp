/*
 * Keeps two sparse per-point stores for the marks of a series, each indexed by point. One holds
 * mark geometry, which the user may fix by hand. The other holds style items that override the
 * shared mark style. InternalDraw runs UsePosition first, so a fixed position replaces the
 * computed one, or the computed one is recorded. It then draws the callout, the rotated box in
 * MarkItem's style, the colour symbol and the text lines through DrawText. DeleteRange and
 * Exchange keep both stores aligned with point indices as points are removed or swapped.
 */
#include "chart/engine/ChMarks.h"

#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChEngineBase.h"
#include "chart/engine/ChSeries.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

// ------------------------------------------------------------------ positions

void TSeriesMarkPosition::Assign(const TSeriesMarkPosition& Source)
{
    // Put sets IsCustom before calling this, and UsePosition relies on the caller's KeepArrowStart
    // surviving, so both flags must stay out of the copy.
    ArrowStart = Source.ArrowStart;
    ArrowEnd = Source.ArrowEnd;
    BoxTopLeft = Source.BoxTopLeft;
    BoxHeight = Source.BoxHeight;
    BoxWidth = Source.BoxWidth;
}

TRect TSeriesMarkPosition::Bounds() const
{
    // Right and bottom are exclusive edges: top-left (10,20) with width 30 and height 12 gives
    // (10,20,40,32).
    return {BoxTopLeft.X, BoxTopLeft.Y, BoxTopLeft.X + BoxWidth, BoxTopLeft.Y + BoxHeight};
}

TSeriesMarkPosition* TSeriesMarksPositions::Get(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FItems[static_cast<size_t>(Index)].get();
}

void TSeriesMarksPositions::Put(int Index, const TSeriesMarkPosition& Position)
{
    if (Index < 0)
        return;
    // Slots are created on first use, and the gaps stay empty: Put(4, P) on two slots gives five
    // slots, with 2 and 3 empty.
    if (Index >= Count())
        FItems.resize(static_cast<size_t>(Index) + 1);
    auto& Slot = FItems[static_cast<size_t>(Index)];
    if (!Slot)
        Slot = std::make_unique<TSeriesMarkPosition>();
    // A custom slot is what makes UsePosition prefer this geometry over the one computed at draw
    // time.
    Slot->IsCustom = true;
    Slot->Assign(Position);
}

void TSeriesMarksPositions::Automatic(int Index)
{
    // The stored geometry stays, but the next draw overwrites it; an empty slot stays empty.
    if (TSeriesMarkPosition* P = Get(Index))
        P->IsCustom = false;
}

bool TSeriesMarksPositions::ExistCustom() const
{
    return std::any_of(FItems.begin(), FItems.end(), [](const auto& P) { return P && P->IsCustom; });
}

void TSeriesMarksPositions::DeleteRange(int Start, int Quantity)
{
    // The range is clipped to the list: DeleteRange(3, 5) on six slots removes 3, 4 and 5.
    const int First = std::max(Start, 0);
    const int Last = std::min(Start + Quantity, Count());
    if (First < Last)
        FItems.erase(FItems.begin() + First, FItems.begin() + Last);
}

void TSeriesMarksPositions::Exchange(int Index1, int Index2)
{
    const int Needed = std::max(Index1, Index2) + 1;
    // When both slots are empty or beyond the list there is nothing to swap; otherwise the list
    // grows so that both indices exist.
    if (Get(Index1) == nullptr && Get(Index2) == nullptr)
        return;
    if (Count() < Needed)
        FItems.resize(static_cast<size_t>(Needed));
    std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

// ------------------------------------------------------------------ items

TMarksItem::TMarksItem(TCustomChPanel* Panel) : TChCustomShape(Panel)
{
    SetColor(clInfoBk);
}

TMarksItem* TMarksItems::Get(int Index)
{
    // Reading past the end enlarges the list, so use Has to test without side effects. A negative
    // Index becomes a huge size_t, and at throws std::out_of_range.
    if (Index >= Count())
        FItems.resize(static_cast<size_t>(Index) + 1);
    auto& Slot = FItems.at(static_cast<size_t>(Index));
    if (!Slot) {
        // A new item takes the marks' panel and the same grey one-pixel shadow as the marks,
        // recorded as its default.
        Slot = std::make_unique<TMarksItem>(FMarks->Parent());
        Slot->Shadow()->SetColor(clGray);
        Slot->Shadow()->SetSize(1);
        Slot->Shadow()->DefaultColor = clGray;
        Slot->Shadow()->DefaultSize = 1;
    }
    return Slot.get();
}

bool TMarksItems::Has(int Index) const
{
    return Index >= 0 && Index < Count() && FItems[static_cast<size_t>(Index)] != nullptr;
}

// Repaints only when there was something to forget.
void TMarksItems::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    FMarks->Repaint();
}

void TMarksItems::DeleteRange(int Start, int Quantity)
{
    const int First = std::max(Start, 0);
    const int Last = std::min(Start + Quantity, Count());
    if (First < Last)
        FItems.erase(FItems.begin() + First, FItems.begin() + Last);
}

void TMarksItems::Exchange(int Index1, int Index2)
{
    // Follows the same rule as the positions: two empty slots are left alone, otherwise both
    // indices are made to exist before the swap.
    if (!Has(Index1) && !Has(Index2))
        return;
    const int Needed = std::max(Index1, Index2) + 1;
    if (Count() < Needed)
        FItems.resize(static_cast<size_t>(Needed));
    std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

// ------------------------------------------------------------------ marks

std::unique_ptr<TChGradient> TSeriesMarks::CreateGradient()
{
    // Gives the marks their silver-to-white gradient whenever the shape creates its gradient on
    // first read.
    return std::make_unique<TSeriesMarksGradient>();
}

// The marks start with no panel; SetParent later hands one to the callout and symbol as well.
// Marks are hidden by default.
TSeriesMarks::TSeriesMarks(TChartSeries* ASeries) : TChCustomShape(nullptr), FSeries(ASeries)
{
    SetColor(clInfoBk);
    Shadow()->SetColor(clGray);
    Shadow()->SetSize(1);
    Shadow()->DefaultColor = clGray;
    Shadow()->DefaultSize = 1;
    SetVisible(false);
}

TSeriesMarks::~TSeriesMarks() = default;

void TSeriesMarks::SetParent(TCustomChPanel* Value)
{
    TChCustomShape::SetParent(Value);
    // The callout and symbol are created lazily, so only the ones that exist are reparented here.
    if (FCallout)
        FCallout->SetParent(Value);
    if (FSymbol)
        FSymbol->SetParent(Value);
}

TMarksCallout* TSeriesMarks::Callout()
{
    if (!FCallout)
        FCallout = std::make_unique<TMarksCallout>(FSeries);
    return FCallout.get();
}

void TSeriesMarks::SetCallout(TMarksCallout* Value)
{
    // Passing our own callout does nothing; any other callout is copied into ours, which is
    // created first if needed.
    if (Value == nullptr)
        FCallout.reset();
    else if (Value != FCallout.get())
        Callout()->Assign(Value);
}

TSeriesMarksSymbol* TSeriesMarks::Symbol()
{
    if (!FSymbol)
        FSymbol = std::make_unique<TSeriesMarksSymbol>(Parent());
    return FSymbol.get();
}

void TSeriesMarks::SetSymbol(TSeriesMarksSymbol* Value)
{
    if (Value == nullptr)
        FSymbol.reset();
    else if (Value != FSymbol.get())
        Symbol()->Assign(Value);
}

void TSeriesMarks::Assign(TPersistent* Source)
{
    // The plain fields are copied, then the callout and symbol; ours are freed when the source has
    // none. The items are rebuilt so that only the source's filled slots exist here.
    if (auto* S = dynamic_cast<TSeriesMarks*>(Source)) {
        TSeriesMarksFields::operator=(*S);
        SetCallout(S->FCallout.get());
        SetSymbol(S->FSymbol.get());
        FItems.Clear();
        for (int i = 0; i < S->FItems.Count(); ++i)
            if (S->FItems.Has(i))
                FItems.Get(i)->Assign(S->FItems.Get(i));
    }
    TChCustomShape::Assign(Source);
}

TChCustomShape* TSeriesMarks::MarkItem(int Index)
{
    // A point without its own item is styled by the marks themselves. Has is used because Get
    // would create an empty item.
    if (FItems.Has(Index))
        return FItems.Get(Index);
    return this;
}

void TSeriesMarks::SetStyle(TSeriesMarksStyle Value)
{
    // Only a real change repaints the series.
    if (FStyle != Value) {
        FStyle = Value;
        FSeries->Repaint();
    }
}

void TSeriesMarks::SetDrawEvery(int Value) { FSeries->SetIntegerProperty(FDrawEvery, Value); }
void TSeriesMarks::SetAngle(int Value) { FSeries->SetIntegerProperty(FAngle, Value); }
void TSeriesMarks::SetClip(bool Value) { FSeries->SetBooleanProperty(FClip, Value); }
void TSeriesMarks::SetMultiLine(bool Value) { FSeries->SetBooleanProperty(FMultiLine, Value); }

void TSeriesMarks::Clear()
{
    FPositions.Clear();
    // While items are being read from a stored form, they must survive a clear, so only the
    // positions are dropped.
    if (!FItems.LoadingCustom)
        FItems.Clear();
}

void TSeriesMarks::ResetPositions()
{
    // Slots are kept but made automatic, so the next draw stores freshly computed geometry in
    // them.
    for (int i = 0; i < FPositions.Count(); ++i)
        FPositions.Automatic(i);
    FSeries->Repaint();
}

int TSeriesMarks::TextWidth(int ValueIndex)
{
    TCustomAxisPanel* Chart = FSeries->ParentChart();
    if (Chart == nullptr)
        return 0;
    int Lines = 0;
    return Chart->MultiLineTextWidth(FSeries->GetMarkText(ValueIndex), Lines);
}

void TSeriesMarks::UsePosition(int Index, TSeriesMarkPosition& Position)
{
    TSeriesMarkPosition* Stored = FPositions.Get(Index);
    // On the first draw of a point the computed geometry is stored as automatic; Put marks it
    // custom, and Automatic turns that off again.
    if (Stored == nullptr) {
        FPositions.Put(Index, Position);
        FPositions.Automatic(Index);
        return;
    }
    // An automatic slot just follows each draw's computed geometry.
    if (!Stored->IsCustom) {
        Stored->Assign(Position);
        return;
    }
    // A custom slot replaces the computed geometry. With KeepArrowStart the arrow still starts
    // where it was computed now, so it follows the point while the box stays put.
    const TPoint Start = Position.ArrowStart;
    Position.Assign(*Stored);
    if (Position.KeepArrowStart)
        Position.ArrowStart = Start;
}

void TSeriesMarks::ApplyArrowLength(TSeriesMarkPosition* Position)
{
    if (FCallout)
        FCallout->ApplyArrowLength(Position);
}

void TSeriesMarks::ConvertTo2D(const TPoint& Point, TPoint& BoxTopLeft)
{
    TCustomAxisPanel* Chart = FSeries->ParentChart();
    // The shift is needed only in 3-D on a canvas that draws text flat. If the point projects from
    // (100,50) to (112,44), the box moves by (+12,-6).
    if (Chart == nullptr || !Chart->View3D() || Chart->ChartCanvas()->Supports3DText())
        return;
    const TPoint P = Chart->ChartCanvas()->Calculate3DPosition(Point, ZPos);
    BoxTopLeft.X += P.X - Point.X;
    BoxTopLeft.Y += P.Y - Point.Y;
}

TRect TSeriesMarks::OuterRect(const TSeriesMarkPosition& Position)
{
    TRect R = Position.Bounds();
    if (Pen()->Visible()) {
        // The pen adds its width on the right and bottom only.
        R.Right += Pen()->Width();
        R.Bottom += Pen()->Width();
    }
    TChShadow* S = Shadow();
    (S->HorizSize() > 0 ? R.Right : R.Left) += S->HorizSize();
    (S->VertSize() > 0 ? R.Bottom : R.Top) += S->VertSize();
    // Starting from (0,0) makes ConvertTo2D return only the 3-D offset of the arrow end, which is
    // then applied to the whole rectangle.
    TPoint Moved{0, 0};
    ConvertTo2D(Position.ArrowEnd, Moved);
    OffsetRect(R, Moved.X, Moved.Y);
    return R;
}

void TSeriesMarks::AntiOverlap(int First, int Index, TSeriesMarkPosition* Position)
{
    const TRect R = OuterRect(*Position);
    // An earlier overlapping mark pushes this one up when its top lies below ours, otherwise down.
    // With R from 10 to 30 and O from 25 down, the move is -5; with O from 5 to 15, it is +5. The
    // arrow end moves with the box.
    for (int i = std::max(First, 0); i < Index; ++i) {
        const TSeriesMarkPosition* Other = FPositions.Get(i);
        if (Other == nullptr)
            continue;
        const TRect O = OuterRect(*Other);
        TRect Common;
        if (!IntersectRect(Common, O, R))
            continue;
        const int Move = O.Top > R.Top ? -(R.Bottom - O.Top) : O.Bottom - R.Top;
        Position->BoxTopLeft.Y += Move;
        Position->ArrowEnd.Y += Move;
    }
}

void TSeriesMarks::InternalDraw(int Index, TColor AColor, TSeriesMarkPosition* Position, const std::string& Text)
{
    TCustomAxisPanel* Chart = FSeries->ParentChart();
    if (Chart == nullptr)
        return;
    UsePosition(Index, *Position);
    TCanvas3D* C = Chart->ChartCanvas();
    TChCustomShape* Item = MarkItem(Index);
    // The callout is drawn before the box so the box covers the arrow's end.
    if (FCallout && (FCallout->Visible() || FCallout->Arrow()->Visible()))
        FCallout->Draw(AColor, Position->ArrowStart, Position->ArrowEnd, ZPos);

    // The box and the text go where the arrow's end is seen.
    TPoint TopLeft = Position->BoxTopLeft;
    ConvertTo2D(Position->ArrowEnd, TopLeft);
    const TRect R{TopLeft.X, TopLeft.Y, TopLeft.X + Position->BoxWidth, TopLeft.Y + Position->BoxHeight};
    // A transparent item draws no box, only its text.
    if (!Item->Transparent())
        Item->DrawRectRotated(R, FAngle % 360, ZPos + 1);

    C->AssignFont(Item->Font());
    TRect TextRect = R;
    TextRect.Left += 2;
    // The symbol square is sized from the font height. With H 16 at (0,0), its bounds are
    // (4,3,15,14). The text then starts 2 + 11 + 4 = 17 pixels right of the box's left.
    if (SymbolShown()) {
        const int H = C->GetFontHeight();
        FSymbol->SetColor(FSeries->GetValueColor(Index));
        FSymbol->SetTransparent(false);
        FSymbol->ShapeBounds = {TopLeft.X + 4, TopLeft.Y + 3, TopLeft.X + H - 1, TopLeft.Y + H - 2};
        FSymbol->DrawRectRotated(FSymbol->ShapeBounds, FAngle % 360, ZPos + 1);
        TextRect.Left += FSymbol->Width() + 4;
        C->AssignFont(Item->Font());
    }
    // A clear brush and transparent background keep the text from painting over the box. Centred
    // alignment makes X the middle of each line, and the alignment is reset afterwards.
    C->Brush->SetStyle(bsClear);
    C->SetBackMode(cbmTransparent);
    C->SetTextAlign(TA_CENTER);
    DrawText(Item, TextRect, Text);
    C->SetTextAlign(0);
}

void TSeriesMarks::DrawText(TChCustomShape* Item, const TRect& R, const std::string& Text)
{
    TCanvas3D* C = FSeries->ParentChart()->ChartCanvas();
    const int H = C->GetFontHeight();
    int Cx, Cy;
    RectCenter(R, Cx, Cy);
    const bool Text3D = C->Supports3DText();
    const double A = FAngle * std::numbers::pi / 180.0;
    size_t Start = 0;
    // Looping while Start is at most the length means a trailing separator yields a final empty
    // line.
    for (int i = 0; Start <= Text.size(); ++i) {
        const size_t Sep = Text.find(ChLineSeparator, Start);
        const std::string Line = Text.substr(Start, Sep == std::string::npos ? std::string::npos : Sep - Start);
        int X = Cx, Y;
        if (FAngle == 0)
            Y = R.Top + i * H + (Item->Pen()->Visible() ? Item->Pen()->Width() : 0);
        else {
            // Rotated lines are offset from the centre along the turned direction. At 90 degrees
            // with Cy - R.Bottom = -10 and i = 0, D is -10, so X is Cx - 8 and Y is Cy.
            const double D = i * H + Cy - R.Bottom;
            X = Cx + ChRound(D * std::sin(A)) + (FAngle == 90 ? 2 : 0);
            Y = Cy + ChRound(D * std::cos(A));
        }
        // A canvas with 3-D text gets the marks' depth ZPos.
        if (Text3D) {
            if (FAngle != 0)
                C->RotateLabel3D(X, Y, ZPos, Line, FAngle);
            else
                C->TextOut3D(X, Y, ZPos, Line);
        } else if (FAngle != 0)
            C->RotateLabel(X, Y, Line, FAngle);
        else
            C->TextOut(X, Y, Line);
        if (Sep == std::string::npos)
            break;
        Start = Sep + 1;
    }
}
