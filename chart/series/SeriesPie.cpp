/*
 * Implements the pie series: slices sized by absolute Y values across an AngleSize sweep. It adds
 * an optional "other" slice for small values, per-slice explode and depth percentages, several
 * pies sharing one chart, marks and hit tests. DoBeforeDrawChart rebuilds the other slice before
 * each draw. DrawAllValues then fills FAngles through CalcAngles, shrinks the circle for the
 * biggest explode, and draws either through the base or in sorted order. Drawing, marks, explode
 * offsets and hit testing all read FAngles. The explode and depth lists stay index-aligned with
 * the points through Delete, SwapValueIndex and ClearLists.
 */
#include "chart/series/SeriesPie.h"

#include "chart/engine/ChMarks.h"
#include "chart/panel/ChLegend.h"
#include "chart/panel/Chart.h"
#include "platform/core/ScopeGuard.h"
#include "platform/streaming/PublishedProps.h"

#include <algorithm>
#include <cmath>
#include <numeric>

const TIdentMap& MultiPieIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"mpAutomatic", "mpDisabled"});
    return Map;
}

const TIdentMap& PieOtherStyleIdents()
{
    static const TIdentMap Map = TIdentMap::Names({"poNone", "poBelowPercent", "poBelowValue"});
    return Map;
}

TBrushStyle PieSlicePattern(int Index)
{
    // Cycles six hatch patterns by slice index. The double modulo keeps negative indexes in range:
    // -1 gives ((-1%6)+6)%6 = 5, which is bsDiagCross, and 7 gives bsVertical.
    static constexpr TBrushStyle Patterns[6] = {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross};
    return Patterns[((Index % 6) + 6) % 6];
}

// ------------------------------------------------------------------ slice lists

int TSliceValueList::Value(int Index) const
{
    // Out-of-range indexes read as 0, so a point with no stored entry has no explode or depth
    // percentage.
    return Index >= 0 && Index < Count() ? FValues[static_cast<size_t>(Index)] : 0;
}

void TSliceValueList::SetValue(int Index, int Value)
{
    if (Index < 0)
        return;
    // Setting past the end grows the list with zeros: SetValue(4, 30) on an empty list gives
    // 0,0,0,0,30. Negative indexes are ignored.
    if (Index >= Count())
        FValues.resize(static_cast<size_t>(Index) + 1, 0);
    int& Slot = FValues[static_cast<size_t>(Index)];
    // An unchanged value skips the owner's repaint.
    if (Slot == Value)
        return;
    Slot = Value;
    if (FOwner != nullptr)
        FOwner->Repaint();
}

void TSliceValueList::Delete(int Index)
{
    if (Index >= 0 && Index < Count())
        FValues.erase(FValues.begin() + Index);
}

void TSliceValueList::Exchange(int A, int B, int PointCount)
{
    // An empty list stays empty, since no slice has a value to move. Otherwise it is first padded
    // with zeros to the point count, so a swap with a point past the stored entries still moves
    // the value.
    if (FValues.empty())
        return;
    if (Count() < PointCount)
        FValues.resize(static_cast<size_t>(PointCount), 0);
    if (A >= 0 && B >= 0 && A < Count() && B < Count())
        std::swap(FValues[static_cast<size_t>(A)], FValues[static_cast<size_t>(B)]);
}

// ------------------------------------------------------------------ other slice

TPieOtherSlice::TPieOtherSlice(TPieSeries* AOwner) : FOwner(AOwner) {}

TPieOtherSlice::~TPieOtherSlice() = default;

TChartLegend* TPieOtherSlice::Legend()
{
    // The legend is created on first request, hidden, and tied to the owning series. Null is
    // returned, and nothing is created, while the series is not in a full chart.
    if (FLegend == nullptr) {
        auto* Chart = dynamic_cast<TCustomChart*>(FOwner->ParentChart());
        if (Chart == nullptr)
            return nullptr;
        FLegend = std::make_unique<TChartLegend>(Chart);
        FLegend->SetVisible(false);
        FLegend->SetSeries(FOwner);
    }
    return FLegend.get();
}

void TPieOtherSlice::SetLegend(TChartLegend* Value)
{
    // Null drops the legend. Any other value is copied into this slice's own legend, created if
    // needed; Value itself is not kept.
    if (Value == nullptr) {
        FLegend.reset();
        FOwner->Repaint();
    } else if (TChartLegend* L = Legend())
        L->Assign(Value);
}

void TPieOtherSlice::ChartChanged()
{
    auto* Chart = dynamic_cast<TCustomChart*>(FOwner->ParentChart());
    // Only an existing legend is moved. With none, Legend() creates one on demand later.
    if (FLegend == nullptr || Chart == nullptr)
        return;
    // A legend belongs to one chart: a new one there takes the settings.
    std::unique_ptr<TChartLegend> Old = std::move(FLegend);
    // With FLegend now empty, Legend() builds a fresh, hidden legend in the new chart. Settings
    // and then visibility are copied from the old one, which is destroyed when Old leaves scope.
    TChartLegend* L = Legend();
    L->Assign(Old.get());
    L->SetVisible(Old->Visible());
}

void TPieOtherSlice::Assign(TPersistent* Source)
{
    // The source's legend is copied into this one, or ours is dropped when the source has none.
    // Only then are the plain fields copied over.
    if (auto* S = dynamic_cast<TPieOtherSlice*>(Source)) {
        if (S->FLegend != nullptr)
            SetLegend(S->FLegend.get());
        else
            FLegend.reset();
        TPieOtherSliceFields::operator=(*S);
        return;
    }
    TPersistent::Assign(Source);
}

// Colour and value go through the owning series' property setters; style and text below compare
// and repaint here.
void TPieOtherSlice::SetColor(TColor Value) { FOwner->SetColorProperty(FColor, Value); }
void TPieOtherSlice::SetValue(double Value) { FOwner->SetDoubleProperty(FValue, Value); }

void TPieOtherSlice::SetStyle(TPieOtherStyle Value)
{
    if (FStyle == Value)
        return;
    FStyle = Value;
    FOwner->Repaint();
}

void TPieOtherSlice::SetText(const std::string& Value)
{
    if (FText == Value)
        return;
    FText = Value;
    FOwner->Repaint();
}

// ------------------------------------------------------------------ life

TPieSeries::TPieSeries(TComponent* AOwner) : TCircledSeries(AOwner)
{
    FOtherSlice = std::make_unique<TPieOtherSlice>(this);
    // The shadow's change callback forwards to this series' CanvasChanged.
    FShadow = std::make_unique<TChShadow>([this](TObject* Sender) { CanvasChanged(Sender); });
    FShadow->SetColor(10526880);
    FShadow->DefaultColor = 10526880;
    // X values get no name; RemoveOtherSlice refills them with FillSequence before each draw.
    XValues()->SetName("");
    YValues()->SetName(ChMsg_ValuesPie);
    Marks()->SetVisible(true);
    Marks()->DefaultVisible = true;
    TMarksCallout* C = Marks()->Callout();
    C->SetLength(8);
    C->UnstoredLength = 8;
    // Each slice takes its own colour; Assign turns this on again after every copy.
    SetColorEachPoint(true);
    KeepXValues = false;
    Gradient()->SetStartColor(clWhite);
    Gradient()->SetDirection(gdRadial);
}

TPieSeries::~TPieSeries() = default;

void TPieSeries::Publish(TPublisher<TPieSeries>& P)
{
    using S = TPieSeries;
    P.Integer("AngleSize", &S::AngleSize, &S::SetAngleSize).Default(360);
    P.Boolean("AutoMarkPosition", &S::AutoMarkPosition, &S::SetAutoMarkPosition).Default(true);
    P.Integer("CircleBackColor", &S::CircleBackColor, &S::SetCircleBackColor).Idents(ColorIdents()).Default(clSeriesDefault);
    P.Boolean("Dark3D", &S::Dark3D, &S::SetDark3D).Default(true);
    P.Integer("DarkPen", &S::DarkPen, &S::SetDarkPen).Default(0);
    P.Integer("ExplodeBiggest", &S::ExplodeBiggest, &S::SetExplodeBiggest).Default(0);
    P.Object("Gradient", &S::Gradient);
    P.Enumeration("MultiPie", &S::MultiPie, &S::SetMultiPie, MultiPieIdents()).Default(mpAutomatic);
    P.Object("PiePen", &S::PiePen);
    P.Integer("RotationAngle", &S::RotationAngle, &S::SetRotationAngle).Default(0);
    P.Object("Shadow", &S::Shadow);
    P.Boolean("UsePatterns", &S::UsePatterns, &S::SetUsePatterns).Default(false);
}

void TPieSeries::Assign(TPersistent* Source)
{
    // From another pie, the plain fields, both slice lists, the other slice and the shadow come
    // over first. Any source then goes to the base copy, and each-point colouring is forced back
    // on.
    if (auto* S = dynamic_cast<TPieSeries*>(Source)) {
        TPieSeriesFields::operator=(*S);
        FSliceExplode.Assign(S->FSliceExplode);
        FSliceDepth.Assign(S->FSliceDepth);
        FOtherSlice->Assign(S->FOtherSlice.get());
        FShadow->Assign(S->FShadow.get());
    }
    TCircledSeries::Assign(Source);
    SetColorEachPoint(true);
}

void TPieSeries::SetExplodeBiggest(int Value)
{
    // A positive percentage is written at once into the largest slice's explode entry. Zero or
    // less leaves the entries as they are.
    SetIntegerProperty(FExplodeBiggest, Value);
    CalcExplodeBiggest();
}

void TPieSeries::SetMultiPie(TMultiPie Value)
{
    if (FMultiPie == Value)
        return;
    FMultiPie = Value;
    Repaint();
}

// ------------------------------------------------------------------ grouping

void TPieSeries::RemoveOtherSlice()
{
    // Deletes the first point whose X equals OtherSliceX, then refills the X values as a sequence.
    // The base Delete is called directly, so the explode and depth lists are not shifted.
    for (int i = 0; i < Count(); ++i)
        if (XValues()->Value(i) == OtherSliceX) {
            TCircledSeries::Delete(i);
            break;
        }
    XValues()->FillSequence();
}

void TPieSeries::DoBeforeDrawChart()
{
    TCircledSeries::DoBeforeDrawChart();
    // Sorting happens before grouping, so the points are marked at their final positions.
    if (YValues()->Order() != loNone)
        YValues()->Sort();
    // UpdateDepth stays one higher until this method returns, by any path, and the point changes
    // below happen under it.
    TValueRollback<int> Quiet(UpdateDepth, UpdateDepth + 1);
    RemoveOtherSlice();
    const double Total = YValues()->TotalABS();
    // With grouping off, or an absolute total of zero, no other slice is added.
    if (FOtherSlice->Style() == poNone || Total <= 0)
        return;
    double Sum = 0;
    bool Any = false;
    for (int i = 0; i < Count(); ++i) {
        const double V = std::fabs(YValues()->Value(i));
        // Each point is tested by its percentage share or by its absolute value. Example: values
        // 50, 30, 15, 5 total 100. With poBelowPercent and a Value of 10, only the 5 falls below;
        // it is marked, and a slice of 5 is appended.
        const double Measure = FOtherSlice->Style() == poBelowPercent ? V * 100 / Total : V;
        if (Measure < FOtherSlice->Value()) {
            // The point is marked with X -1 but stays in the series.
            XValues()->StoreValue(i, -1);
            Sum += V;
            Any = true;
        }
    }
    if (!Any)
        return;
    const std::string Text = FOtherSlice->Text().empty() ? ChMsg_PieOther : FOtherSlice->Text();
    // The grouped slice is appended at X OtherSliceX with the summed absolute value, the set text
    // or the standard one, and the slice's colour.
    AddXY(OtherSliceX, Sum, Text, FOtherSlice->Color());
    // The grouped points and their slice are not counted twice.
    YValues()->ReduceTotalABS(Sum);
}

// ------------------------------------------------------------------ angles

void TPieSeries::CalcAngles()
{
    // Every point gets an angle entry reset to zero, so points outside the visible range keep zero
    // angles. T is the total the sweep is shared among. It is the full absolute total when
    // grouping is on or nothing is visible; otherwise only the visible points count.
    FAngles.assign(static_cast<size_t>(Count()), TPieAngle{});
    // F is the sweep in radians: AngleSize 360 gives 2π, and 180 gives a half pie.
    const double F = FAngleSize * std::numbers::pi / 180.0;
    double T = 0;
    if (FOtherSlice->Style() != poNone || FirstVisibleIndex < 0)
        T = YValues()->TotalABS();
    else
        for (int j = FirstVisibleIndex; j <= LastVisibleIndex; ++j)
            T += std::fabs(YValues()->Value(j));
    if (FirstVisibleIndex < 0)
        return;
    double S = 0;
    double Previous = 0;
    for (int j = FirstVisibleIndex; j <= LastVisibleIndex && j < Count(); ++j) {
        TPieAngle& A = FAngles[static_cast<size_t>(j)];
        // Each slice starts where the previous one ended, and angles accumulate from 0 toward F.
        // Grouped points add nothing to S, so their slice has zero width.
        A.StartAngle = j == FirstVisibleIndex ? 0 : Previous;
        // With a zero total, the first slice spans 0 to F, and every later one starts and ends at
        // F.
        if (T == 0)
            A.EndAngle = F;
        else {
            if (!BelongsToOtherSlice(j))
                S += std::fabs(YValues()->Value(j));
            // The slice that brings S up to the total ends exactly at F. Example: values 1 and 3
            // with F=2π give slices from 0 to π/2 and from π/2 to 2π. The cap keeps any slice from
            // exceeding F.
            A.EndAngle = S == T ? F : S * (F / T);
            if (A.EndAngle - A.StartAngle > F)
                A.EndAngle = A.StartAngle + F;
        }
        A.MidAngle = (A.StartAngle + A.EndAngle) * 0.5;
        Previous = A.EndAngle;
    }
}

// ------------------------------------------------------------------ visible range, depth, extremes

void TPieSeries::CalcFirstLastVisibleIndex()
{
    // With grouping on, every point counts as visible, because the appended slice is last and
    // shares are of the whole total. Otherwise the chart's page range is used when valid, else the
    // base's range.
    if (FOtherSlice->Style() != poNone && Count() > 0) {
        FirstVisibleIndex = 0;
        LastVisibleIndex = Count() - 1;
        return;
    }
    int First = -1, Last = -1;
    if (ParentChart() != nullptr)
        CalcFirstLastPage(First, Last);
    if (First >= 0 && Last >= First) {
        FirstVisibleIndex = First;
        LastVisibleIndex = Last;
    } else
        TCircledSeries::CalcFirstLastVisibleIndex();
}

void TPieSeries::CalcZOrder()
{
    TCircledSeries::CalcZOrder();
    // The base computes its ordering, then the pie is put at depth slot 0.
    ComputedZOrder = 0;
}

int TPieSeries::SliceEndZ(int ValueIndex) const
{
    // Depth is a percentage of the series depth, and points past the depth list use the full
    // depth. Example: StartZ 0, EndZ 40 and depth 50 give 20.
    if (ValueIndex >= FSliceDepth.Count())
        return EndZ;
    return StartZ + ChRound(FSliceDepth.Value(ValueIndex) * (EndZ - StartZ) * 0.01);
}

// The extremes report the axes' current range, or 0 with no axis, rather than anything from the
// data.
double TPieSeries::MaxXValue() { return GetHorizAxis() != nullptr ? GetHorizAxis()->Maximum() : 0; }
double TPieSeries::MinXValue() { return GetHorizAxis() != nullptr ? GetHorizAxis()->Minimum() : 0; }
double TPieSeries::MaxYValue() { return GetVertAxis() != nullptr ? GetVertAxis()->Maximum() : 0; }
double TPieSeries::MinYValue() { return GetVertAxis() != nullptr ? GetVertAxis()->Minimum() : 0; }

int TPieSeries::CalcXPos(int ValueIndex)
{
    // The other slice's X is OtherSliceX, not a position, so it is placed at 0.
    if (XValues()->Value(ValueIndex) == OtherSliceX)
        return 0;
    return TCircledSeries::CalcXPos(ValueIndex);
}

// ------------------------------------------------------------------ several pies

int TPieSeries::PieCount() const
{
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart == nullptr)
        return 0;
    int N = 0;
    // Counts active pie series in the chart, including this one when it is active.
    for (int i = 0; i < Chart->SeriesCount(); ++i)
        N += Chart->Series(i)->Active() && dynamic_cast<TPieSeries*>(Chart->Series(i)) != nullptr;
    return N;
}

void TPieSeries::DoBeforeDrawValues()
{
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart != nullptr) {
        // The chart rectangle is saved before each draw and restored in DoAfterDrawValues, so the
        // per-pie shrinking never accumulates.
        FSavedChartRect = Chart->ChartRect;
        FChartRectSaved = true;
        const int N = PieCount();
        if (FMultiPie == mpAutomatic && N >= 2) {
            // K is the number of active pies before this one. Example: 3 pies give Cols
            // ChRound(1.73)=2 and Rows ChRound(2.23)=2, so the third pie (K=2) takes column 0, row
            // 1. 5 pies give 2 columns and 3 rows.
            int K = 0;
            for (int i = 0; i < Chart->SeriesCount() && Chart->Series(i) != this; ++i)
                K += Chart->Series(i)->Active() && dynamic_cast<TPieSeries*>(Chart->Series(i)) != nullptr;
            const int Cols = std::max(1, ChRound(std::sqrt(static_cast<double>(N))));
            const int Rows = std::max(1, ChRound(std::sqrt(static_cast<double>(N)) + 0.5));
            const TRect& R = Chart->ChartRect;
            const int W = (R.Right - R.Left) / Cols, H = (R.Bottom - R.Top) / Rows;
            const int Left = R.Left + (K % Cols) * W, Top = R.Top + (K / Cols) * H;
            // That cell becomes the chart rectangle while this pie draws.
            Chart->FChartRect = Chart->ChartCanvas()->CalcRect3D({Left, Top, Left + W, Top + H}, 0);
            Chart->ReCalcWidthHeight();
        }
    }
    TCircledSeries::DoBeforeDrawValues();
}

void TPieSeries::DoAfterDrawValues()
{
    TCustomAxisPanel* Chart = ParentChart();
    // Restores only what DoBeforeDrawValues saved, and only once.
    if (Chart != nullptr && FChartRectSaved) {
        Chart->FChartRect = FSavedChartRect;
        Chart->ReCalcWidthHeight();
        FChartRectSaved = false;
    }
    TCircledSeries::DoAfterDrawValues();
}

// ------------------------------------------------------------------ exploding

void TPieSeries::CalcExplodeBiggest()
{
    // Nothing happens when exploding is off or there are no points. With paging, the biggest
    // visible Y wins, the first one on ties; otherwise the index of the overall maximum is used.
    if (FExplodeBiggest <= 0 || Count() == 0)
        return;
    int Index;
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart != nullptr && Chart->MaxPointsPerPage() > 0 && FirstVisibleIndex >= 0) {
        Index = FirstVisibleIndex;
        for (int i = FirstVisibleIndex; i <= LastVisibleIndex && i < Count(); ++i)
            if (YValues()->Value(i) > YValues()->Value(Index))
                Index = i;
    } else
        Index = YValues()->Locate(YValues()->MaxValue());
    if (Index >= 0)
        FSliceExplode.SetValue(Index, FExplodeBiggest);
}

void TPieSeries::CalcExplodedOffset(int ValueIndex, int& X, int& Y) const
{
    X = Y = 0;
    // Offsets stay zero outside exploded mode, with no explode entries, or for indexes without an
    // angle. Otherwise the slice moves along its mid-angle. Example: mid-angle 0, rotation 0,
    // XRadius 100 and explode 30 give X 30 and Y 0.
    if (!FExplodedMode || FSliceExplode.Count() == 0 || ValueIndex >= static_cast<int>(FAngles.size()))
        return;
    const int P = FSliceExplode.Value(ValueIndex);
    if (P <= 0)
        return;
    const double A = FAngles[static_cast<size_t>(ValueIndex)].MidAngle + RotationAngle() * PiDegree;
    X = ChRound(std::cos(A) * XRadius() * P * 0.01);
    Y = ChRound(std::sin(A) * YRadius() * P * 0.01);
}

void TPieSeries::CalcExplodedRadius(int ValueIndex, int& AXRadius, int& AYRadius) const
{
    // Example: explode 30 with XRadius 100 gives 130, while a point with no entry keeps factor 1.
    const double F = 1 + FSliceExplode.Value(ValueIndex) * 0.01;
    AXRadius = ChRound(XRadius() * F);
    AYRadius = ChRound(YRadius() * F);
}

// ------------------------------------------------------------------ drawing

TBrushStyle TPieSeries::SliceBrushStyle(int ValueIndex) const
{
    const bool Mono = ParentChart() != nullptr && ParentChart()->ChartCanvas()->Monochrome();
    if (FUsePatterns || Mono)
        return PieSlicePattern(ValueIndex);
    return bsSolid;
}

TColor TPieSeries::SliceColor(int ValueIndex)
{
    if (ParentChart()->ChartCanvas()->Monochrome())
        return clBlack;
    return GetValueColor(ValueIndex);
}

void TPieSeries::PreparePiePen(int ValueIndex)
{
    TCanvas3D* C = ParentChart()->ChartCanvas();
    if (FDarkPen <= 0)
        C->AssignVisiblePen(PiePen());
    else
        C->AssignVisiblePenColor(PiePen(), ApplyDark(ColorToRGB(GetValueColor(ValueIndex)),
                                                     static_cast<uint8_t>(255 - std::min(FDarkPen, 255))));
}

void TPieSeries::DrawAllValues()
{
    // Explode entries are refreshed before every draw, since the largest value may have changed.
    if (FExplodeBiggest > 0)
        CalcExplodeBiggest();
    // Biggest is the visible slice with the highest explode percentage, the first one on ties. The
    // loop does not run when nothing is visible.
    int Biggest = -1;
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex && i >= 0; ++i)
        if (FSliceExplode.Value(i) > 0 && (Biggest < 0 || FSliceExplode.Value(i) > FSliceExplode.Value(Biggest)))
            Biggest = i;
    CalcAngles();
    // Exploded mode is on when any visible slice explodes or any depth entry exists. It gates
    // CalcExplodedOffset and is passed on to Pie3D.
    FExplodedMode = Biggest >= 0 || FSliceDepth.Count() > 0;
    // Each side of the circle shrinks by half the biggest offset so the exploded slice stays
    // inside the rectangle; the radii are then recomputed.
    if (Biggest >= 0) {
        int DX = 0, DY = 0;
        CalcExplodedOffset(Biggest, DX, DY);
        TRect R = CircleRect();
        InflateRect(R, -std::abs(DX) / 2, -std::abs(DY) / 2);
        SetCircleRect(R);
        CalcRadius();
    }
    // This is the start point of the first flat slice; DrawPie moves it to each slice's end as it
    // goes.
    AngleToPos(0, XRadius(), YRadius(), FSliceStart.X, FSliceStart.Y);
    TCanvas3D* C = ParentChart()->ChartCanvas();
    // The shadow is drawn before any slice, so the slices cover it.
    if (FShadow->Size() != 0)
        FShadow->DrawEllipse(C, CircleRect(), EndZ - 10);
    const bool Is3D = ParentChart()->View3D();
    // The base's order is used in 2-D, for a 3-D pie with no explode, depth or donut, or on a
    // fully rotating canvas. Other 3-D pies go through DrawSortedSlices.
    if (!Is3D || (!FExplodedMode && FDonutPercent == 0) || C->SupportsFullRotation())
        TCircledSeries::DrawAllValues();
    else
        DrawSortedSlices();
    DrawOtherSliceLegend();
}

void TPieSeries::DrawOtherSliceLegend()
{
    // Only a visible legend for grouped points is drawn. The chart's SeriesOwnLegend points at it
    // during the draw and is restored afterwards.
    if (!FOtherSlice->HasLegend() || !FOtherSlice->Legend()->Visible())
        return;
    auto* Chart = dynamic_cast<TCustomChart*>(ParentChart());
    if (Chart == nullptr)
        return;
    TValueRollback<TCustomChartLegend*> Own(Chart->SeriesOwnLegend, FOtherSlice->Legend());
    Chart->SeriesOwnLegend->DrawLegend();
}

void TPieSeries::DrawSortedSlices()
{
    // Slices nearest the viewer's quarter are drawn last.
    const double F = FAngleSize * std::numbers::pi / 180.0;
    // Distance is how far a slice's mid-angle, wrapped into the sweep, lies from a quarter of the
    // sweep, folded back past π. With F=2π and rotation 0, a mid-angle of π/2 gives 0 and sorts
    // first, while 3π/2 gives π and sorts last.
    const auto Distance = [&](int i) {
        double M = FAngles[static_cast<size_t>(i)].MidAngle + RotationAngle() * PiDegree;
        if (M > F)
            M -= F;
        double D = M <= F / 4 ? F / 4 - M : M - F / 4;
        if (D > std::numbers::pi)
            D = F - D;
        return D;
    };
    FDrawOrder.clear();
    for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i)
        FDrawOrder.push_back(i);
    // stable_sort keeps index order among equal distances.
    std::stable_sort(FDrawOrder.begin(), FDrawOrder.end(), [&](int A, int B) { return Distance(A) < Distance(B); });
    for (int i : FDrawOrder)
        DrawValue(i);
}

void TPieSeries::DrawValue(int ValueIndex)
{
    // Circles under 5 pixels wide or high, grouped points and points without an angle entry draw
    // nothing.
    if (CircleWidth() < 5 || CircleHeight() < 5 || BelongsToOtherSlice(ValueIndex) ||
        ValueIndex >= static_cast<int>(FAngles.size()))
        return;
    TCustomAxisPanel* Chart = ParentChart();
    TCanvas3D* C = Chart->ChartCanvas();
    Brush()->SetStyle(SliceBrushStyle(ValueIndex));
    const TColor Color = SliceColor(ValueIndex);
    // clNone leaves the slice unfilled. Otherwise the gradient's end colour follows the slice
    // colour, with chart repaints held off while it changes.
    if (Color == clNone)
        C->Brush->SetStyle(bsClear);
    else {
        Chart->SetBrushCanvas(Color, Brush(), CalcCircleBackColor());
        if (Gradient()->Visible()) {
            TValueRollback<bool> Quiet(Chart->RepaintOnChange, false);
            Gradient()->SetEndColor(Color);
        }
    }
    PreparePiePen(ValueIndex);
    DrawPie(ValueIndex);
}

void TPieSeries::DrawPie(int ValueIndex)
{
    TCustomAxisPanel* Chart = ParentChart();
    TCanvas3D* C = Chart->ChartCanvas();
    int DX = 0, DY = 0;
    CalcExplodedOffset(ValueIndex, DX, DY);
    // Y offsets are subtracted because the offset's sine points up while screen Y grows downward.
    const TPoint Centre{CircleCentre().X + DX, CircleCentre().Y - DY};
    const TPieAngle& A = FAngles[static_cast<size_t>(ValueIndex)];
    const double Rotation = RotationAngle() * PiDegree;
    // 3-D and donut slices are drawn from their angles; only the flat pie uses the start and end
    // points.
    if (Chart->View3D()) {
        C->Pie3D(Centre.X, Centre.Y, XRadius(), YRadius(), StartZ, SliceEndZ(ValueIndex), A.StartAngle + Rotation,
                 A.EndAngle + Rotation, FDark3D, FExplodedMode, FDonutPercent,
                 Gradient()->Visible() ? Gradient() : nullptr);
        return;
    }
    if (FDonutPercent > 0) {
        C->Donut(Centre.X, Centre.Y, XRadius(), YRadius(), A.StartAngle + Rotation, A.EndAngle + Rotation, FDonutPercent);
        return;
    }
    AngleToPos(A.EndAngle, XRadius(), YRadius(), FSliceEnd.X, FSliceEnd.Y);
    // A slice whose end point equals its start is skipped unless it is the only point or spans
    // more than 1 radian. That keeps a single full pie and a whole-circle slice.
    const bool Draw = FSliceEnd != FSliceStart || Count() == 1 || A.EndAngle - A.StartAngle > 1;
    if (!Draw)
        return;
    const TRect& R = CircleRect();
    C->Pie(R.Left + DX, R.Top - DY, R.Right + DX, R.Bottom - DY, FSliceStart.X + DX, FSliceStart.Y - DY,
           FSliceEnd.X + DX, FSliceEnd.Y - DY);
    // The next slice starts at this end point; a skipped slice leaves the start where it was.
    FSliceStart = FSliceEnd;
}

// ------------------------------------------------------------------ marks, hit test

void TPieSeries::DrawMark(int ValueIndex, const std::string& Text, TSeriesMarkPosition* Position)
{
    // Grouped points and points without an angle entry get no mark.
    if (BelongsToOtherSlice(ValueIndex) || ValueIndex >= static_cast<int>(FAngles.size()))
        return;
    int RX = 0, RY = 0;
    CalcExplodedRadius(ValueIndex, RX, RY);
    double Angle = FAngles[static_cast<size_t>(ValueIndex)].MidAngle;
    Marks()->ZPos = SliceEndZ(ValueIndex);
    // On a fully rotating canvas, the angle turns by 3π/2 and the mark's depth is StartZ instead
    // of the slice's end depth.
    if (ParentChart()->ChartCanvas()->SupportsFullRotation()) {
        Angle += 3 * std::numbers::pi / 2;
        Marks()->ZPos = StartZ;
    }
    Position->KeepArrowStart = true;
    TMarksCallout* Callout = Marks()->Callout();
    // The arrow runs from Distance to Length plus Distance outside the exploded radius. Example:
    // radius 100, length 8 and distance 2 put the start at 102 and the end at 110.
    const int L = Callout->Length() + Callout->Distance();
    AngleToPos(Angle, RX + L, RY + L, Position->ArrowEnd.X, Position->ArrowEnd.Y);
    AngleToPos(Angle, RX + Callout->Distance(), RY + Callout->Distance(), Position->ArrowStart.X,
               Position->ArrowStart.Y);
    const TPoint Centre = CircleCentre();
    // The box goes right of and below the arrow end when that end lies right of and below the
    // centre. Otherwise it shifts left or up by its width or height.
    Position->BoxTopLeft.X =
        Position->ArrowEnd.X > Centre.X ? Position->ArrowEnd.X : Position->ArrowEnd.X - Position->BoxWidth;
    Position->BoxTopLeft.Y =
        Position->ArrowEnd.Y > Centre.Y ? Position->ArrowEnd.Y : Position->ArrowEnd.Y - Position->BoxHeight;
    if (FAutoMarkPosition)
        Marks()->AntiOverlap(FirstVisibleIndex, ValueIndex, Position);
    TCircledSeries::DrawMark(ValueIndex, Text, Position);
}

int TPieSeries::CalcClickedPie(int X, int Y)
{
    // Before any CalcAngles has run there is nothing to hit.
    if (FAngles.empty())
        return -1;
    // The click is mapped back to the flat plane at the pie's start depth before its angle and
    // distance are measured.
    if (ParentChart() != nullptr)
        ParentChart()->ChartCanvas()->Calculate2DPosition(X, Y, StartZ);
    const double A = PointToAngle(X, Y);
    const double D = ChDistance(X - CircleCentre().X, Y - CircleCentre().Y);
    // The first slice whose angle span holds the click wins, if the click lies within the radius
    // stretched by that slice's explode offset.
    for (int c = 0; c < static_cast<int>(FAngles.size()); ++c) {
        const TPieAngle& P = FAngles[static_cast<size_t>(c)];
        if (A < P.StartAngle || A > P.EndAngle)
            continue;
        int DX = 0, DY = 0;
        CalcExplodedOffset(c, DX, DY);
        if (ChDistance(std::abs(DX) + XRadius(), std::abs(DY) + YRadius()) >= D)
            return c;
    }
    return -1;
}

int TPieSeries::Clicked(int X, int Y)
{
    // The base's hit test runs first; only a miss there falls through to the slice test.
    const int Base = TCircledSeries::Clicked(X, Y);
    return Base != -1 ? Base : CalcClickedPie(X, Y);
}

// ------------------------------------------------------------------ points and lists

void TPieSeries::ClearLists()
{
    TCircledSeries::ClearLists();
    // The slice lists are emptied with the points so they stay aligned.
    FSliceExplode.Clear();
    FSliceDepth.Clear();
}

void TPieSeries::WriteData(TStream* Stream)
{
    {
        // The grouped slice is removed under a raised UpdateDepth before writing, so it is not
        // stored as a point. The brace scope restores UpdateDepth first.
        TValueRollback<int> Quiet(UpdateDepth, UpdateDepth + 1);
        RemoveOtherSlice();
    }
    TCircledSeries::WriteData(Stream);
}

void TPieSeries::Delete(int ValueIndex)
{
    // Explode and depth entries shift with the points, keeping them index-aligned.
    TCircledSeries::Delete(ValueIndex);
    FSliceExplode.Delete(ValueIndex);
    FSliceDepth.Delete(ValueIndex);
}

void TPieSeries::SwapValueIndex(int A, int B)
{
    TCircledSeries::SwapValueIndex(A, B);
    // Count() pads both lists before the swap, so entries past their stored length can still move.
    FSliceExplode.Exchange(A, B, Count());
    FSliceDepth.Exchange(A, B, Count());
}

// ------------------------------------------------------------------ 3-D options, legend, gallery

void TPieSeries::InitCustom3DOptions()
{
    TView3DOptions* O = ParentChart()->View3DOptions();
    O->SetOrthogonal(false);
    O->SetRotation(360);
    O->SetElevation(315);
    O->SetPerspective(0);
    O->SetTilt(0);
}

void TPieSeries::PrepareForGallery(bool IsEnabled)
{
    TCircledSeries::PrepareForGallery(IsEnabled);
    // A thumbnail pie gets 8 sample points, 75 percent 3-D depth, marks on every point with no
    // callout length, a visible gradient and a fixed view. Each-point colouring follows IsEnabled.
    FillSampleValues(8);
    if (ParentChart() != nullptr)
        ParentChart()->Set3DPercent(75);
    Marks()->Callout()->SetLength(0);
    Marks()->SetDrawEvery(1);
    Gradient()->SetVisible(true);
    DisableRotation();
    SetColorEachPoint(IsEnabled);
}

void TPieSeries::DisableRotation()
{
    if (ParentChart() == nullptr)
        return;
    TView3DOptions* O = ParentChart()->View3DOptions();
    O->SetOrthogonal(false);
    O->SetRotation(0);
    O->SetElevation(305);
}

void TPieSeries::PrepareLegendCanvas(int ValueIndex, TColor& BackColor, TBrushStyle& BrushStyle)
{
    // The legend uses the same pen and pattern as the slice itself.
    BackColor = CalcCircleBackColor();
    PreparePiePen(ValueIndex);
    BrushStyle = SliceBrushStyle(ValueIndex);
}

void TPieSeries::DrawLegendShape(int ValueIndex, const TRect& Rect)
{
    TCanvas3D* C = ParentChart()->ChartCanvas();
    // A negative index stands for the whole series and uses the series colour.
    const TColor Color = ValueIndex < 0 ? SeriesColor() : SliceColor(ValueIndex);
    // With a gradient, the swatch is the gradient ending in the slice colour, outlined over a
    // clear brush; otherwise the base's shape is drawn.
    if (Gradient()->Visible() && Color != clNone) {
        {
            TValueRollback<bool> Quiet(ParentChart()->RepaintOnChange, false);
            Gradient()->SetEndColor(Color);
        }
        Gradient()->Draw(C, Rect);
        C->Brush->SetStyle(bsClear);
        C->Rectangle(Rect);
        return;
    }
    TCircledSeries::DrawLegendShape(ValueIndex, Rect);
}

bool TPieSeries::DrawingOtherLegend() const
{
    auto* Chart = dynamic_cast<TCustomChart*>(ParentChart());
    // True only while DrawOtherSliceLegend has pointed SeriesOwnLegend at this series' other-slice
    // legend.
    return Chart != nullptr && FOtherSlice->HasLegend() && Chart->SeriesOwnLegend == FOtherSlice->Legend();
}

int TPieSeries::CountLegendItems()
{
    // The main legend lists ungrouped points, and the other-slice legend lists only grouped ones.
    // Example: grouped flags F,T,F give 2 items in the main legend and 1 in the other.
    const bool Grouped = DrawingOtherLegend();
    int N = 0;
    for (int i = 0; i < Count(); ++i)
        N += BelongsToOtherSlice(i) == Grouped;
    return N;
}

int TPieSeries::LegendToValueIndex(int LegendIndex)
{
    const bool Grouped = DrawingOtherLegend();
    int K = -1;
    // Maps the Nth listed point back to its value index: with flags F,T,F, main item 1 is value 2.
    // An index past the list is returned unchanged.
    for (int i = 0; i < Count(); ++i)
        if (BelongsToOtherSlice(i) == Grouped && ++K == LegendIndex)
            return i;
    return LegendIndex;
}

void TPieSeries::SetParentChart(TCustomAxisPanel* Value)
{
    // The parent is compared before the base changes it. The other slice moves its legend only on
    // a real move, and never while the series is being destroyed.
    const bool Moved = Value != ParentChart();
    TCircledSeries::SetParentChart(Value);
    if (Moved && !IsDestroying())
        FOtherSlice->ChartChanged();
}

void TPieSeries::CreateSubGallery(const TChartSubGalleryProc& AddSubChart)
{
    TCircledSeries::CreateSubGallery(AddSubChart);
    // SetSubGallery maps index 1 to the first text here (Patterns) through 7 to the last (Dark
    // Pen).
    for (const std::string* Text : {&ChMsg_Patterns, &ChMsg_Exploded, &ChMsg_Shadow, &ChMsg_Marks, &ChMsg_SemiPie,
                                    &ChMsg_NoBorder, &ChMsg_DarkPen})
        AddSubChart(*Text);
}

void TPieSeries::SetSubGallery(int Index)
{
    switch (Index) {
    case 1: SetUsePatterns(true); break;
    case 2: SetExplodeBiggest(30); break;
    case 3:
        FShadow->SetHorizSize(10);
        FShadow->SetVertSize(10);
        break;
    case 4:
        Marks()->SetVisible(true);
        // The Marks variant replaces the data with two points, 30 and 70, labelled A and B.
        Clear();
        Add(30, "A");
        Add(70, "B");
        break;
    case 5: SetAngleSize(180); break;
    case 6: PiePen()->SetVisible(false); break;
    case 7: SetDarkPen(32); break;
    default: break;
    }
}
