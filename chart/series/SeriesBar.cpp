// Bar series layout and stacking; the drawing of a bar, its marks and the
// hit test are in SeriesBarDraw.cpp.
#include "chart/series/SeriesBar.h"

#include "chart/engine/ChAxis.h"
#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChMarks.h"
#include "chart/engine/ChSeriesGroups.h"
#include "platform/streaming/PublishedProps.h"

#include <algorithm>
#include <vector>

// Names in TBarStyle order, used for the published BarStyle property.
const TIdentMap& BarStyleIdents()
{
    static const TIdentMap Map =
        TIdentMap::Names({"bsRectangle", "bsPyramid", "bsInvPyramid", "bsCilinder", "bsEllipse", "bsArrow",
                          "bsRectGradient", "bsCone", "bsBevel", "bsSlantCube", "bsDiamond"});
    return Map;
}

// Names in TMultiBar order, used for the published MultiBar property.
const TIdentMap& MultiBarIdents()
{
    static const TIdentMap Map =
        TIdentMap::Names({"mbNone", "mbSide", "mbStacked", "mbStacked100", "mbSideAll", "mbSelfStack"});
    return Map;
}

namespace {

// Either series' class is the other's or derives from it.
bool SameBarKind(const TChartSeries* A, const TChartSeries* B)
{
    // B must be a bar series. Because TBarSeries and THorizBarSeries each derive straight from
    // TCustomBarSeries, neither class inherits from the other, so upright and horizontal bars
    // never count as the same kind.
    if (dynamic_cast<const TCustomBarSeries*>(B) == nullptr)
        return false;
    return A->ClassType()->InheritsFrom(B->ClassType()) || B->ClassType()->InheritsFrom(A->ClassType());
}

} // namespace

// ------------------------------------------------------------------ gradient

void TBarSeriesGradient::SetRelative(bool Value)
{
    // An unchanged value sends no change notice.
    if (FRelative == Value)
        return;
    FRelative = Value;
    Changed();
}

void TBarSeriesGradient::Assign(TPersistent* Source)
{
    // Only a bar gradient has Relative to copy; the rest comes from the base gradient's Assign.
    if (auto* S = dynamic_cast<TBarSeriesGradient*>(Source))
        FRelative = S->FRelative;
    TChGradient::Assign(Source);
}

// ------------------------------------------------------------------ life

TCustomBarSeries::TCustomBarSeries(TComponent* AOwner) : TChartSeries(AOwner)
{
    // Changes to the gradient and to the tick-line pen both reach the series through
    // CanvasChanged.
    const auto Changed = [this](TObject* Sender) { CanvasChanged(Sender); };
    FGradient = std::make_unique<TBarSeriesGradient>(Changed);
    FGradient->SetVisible(true);
    Marks()->SetVisible(true);
    Marks()->DefaultVisible = true;
    TMarksCallout* C = Marks()->Callout();
    C->SetLength(20);
    C->UnstoredLength = 20;
    FTickLines = std::make_unique<TChartHiddenPen>(Changed);
}

TCustomBarSeries::~TCustomBarSeries() = default;

// Bars are filled with their gradient unless the form says otherwise.
void TBarSeriesGradient::Publish(TPublisher<TBarSeriesGradient>& P)
{
    P.Boolean("Relative", &TBarSeriesGradient::Relative, &TBarSeriesGradient::SetRelative).Default(false);
    // Visible is published again with a default of true, matching the constructor, so a visible
    // gradient is not stored.
    P.Redeclare("Visible").Default(true);
}

void TCustomBarSeries::Publish(TPublisher<TCustomBarSeries>& P)
{
    using S = TCustomBarSeries;
    P.Object("BarBrush", &S::BarBrush);
    P.Object("BarPen", &S::BarPen);
    P.Integer("BevelSize", &S::BevelSize, &S::SetBevelSize).Default(1);
    P.Boolean("AutoBarSize", &S::AutoBarSize, &S::SetAutoBarSize).Default(false);
    P.Boolean("AutoMarkPosition", &S::AutoMarkPosition, &S::SetAutoMarkPosition).Default(true);
    P.Enumeration("BarStyle", &S::BarStyle, &S::SetBarStyle, BarStyleIdents()).Default(bsRectangle);
    P.Integer("BarWidthPercent", &S::BarWidthPercent, &S::SetBarWidthPercent).Default(70);
    P.Boolean("Dark3D", &S::Dark3D, &S::SetDark3D).Default(true);
    P.Integer("DepthPercent", &S::DepthPercent, &S::SetDepthPercent).Default(100);
    P.Object("Gradient", &S::Gradient);
    P.Enumeration("MultiBar", &S::MultiBar, &S::SetMultiBar, MultiBarIdents()).Default(mbSide);
    P.Integer("OffsetPercent", &S::OffsetPercent, &S::SetOffsetPercent).Default(0);
    P.Boolean("SideMargins", &S::SideMargins, &S::SetSideMargins).Default(true);
    P.Integer("StackGroup", &S::StackGroup, &S::SetStackGroup).Default(0);
    P.Object("TickLines", &S::TickLines);
    P.Boolean("UseYOrigin", &S::UseYOrigin, &S::SetUseYOrigin).Default(true);
    P.Float("YOrigin", &S::YOrigin, &S::SetYOrigin).Default(0);
}

void TCustomBarSeries::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TCustomBarSeries*>(Source)) {
        // The plain fields are copied member by member; the gradient and tick pen are assigned
        // into this series' own objects, then the base copies its part.
        TCustomBarSeriesFields::operator=(*S);
        FGradient->Assign(S->FGradient.get());
        FTickLines->Assign(S->FTickLines.get());
    }
    TChartSeries::Assign(Source);
}

void TCustomBarSeries::SetParentChart(TCustomAxisPanel* Value)
{
    TChartSeries::SetParentChart(Value);
    // On joining a chart, the series takes MultiBar and SideMargins from the first series of its
    // kind already there.
    if (Value != nullptr)
        SetOtherBars(false);
}

void TCustomBarSeries::SetBarStyle(TBarStyle Value)
{
    if (FBarStyle == Value)
        return;
    FBarStyle = Value;
    Repaint();
}

void TCustomBarSeries::SetTransparency(TChTransparency Value)
{
    if (FTransparency == Value)
        return;
    FTransparency = Value;
    Repaint();
}

// ------------------------------------------------------------------ one mode for the kind

void TCustomBarSeries::SetOtherBars(bool SetOthers)
{
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart == nullptr)
        return;
    // Scans the chart's series in list order and acts only on series of the same bar kind.
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        auto* S = dynamic_cast<TCustomBarSeries*>(Chart->Series(i));
        if (S == nullptr || !SameBarKind(this, S))
            continue;
        // With SetOthers false, only the first series of the kind counts. Its mode and margins are
        // copied unless it is this series, and the scan stops either way.
        if (!SetOthers) {
            if (S != this) {
                FMultiBar = S->FMultiBar;
                FSideMargins = S->FSideMargins;
            }
            return;
        }
        // With SetOthers true, every series of the kind, this one included, gets this series' mode
        // and margins. Visible-range calculation is turned off only for mbSelfStack.
        S->FMultiBar = FMultiBar;
        S->FSideMargins = FSideMargins;
        S->CalcVisibleRange = FMultiBar != mbSelfStack;
    }
}

void TCustomBarSeries::SetMultiBar(TMultiBar Value)
{
    if (FMultiBar == Value)
        return;
    FMultiBar = Value;
    // The new mode is pushed to the whole kind before the repaint, so all of them lay out alike.
    SetOtherBars(true);
    Repaint();
}

void TCustomBarSeries::SetSideMargins(bool Value)
{
    SetBooleanProperty(FSideMargins, Value);
    SetOtherBars(true);
}

// ------------------------------------------------------------------ layout

void TCustomBarSeries::DoBeforeDrawChart()
{
    // Per-pass layout state is reset. FSlotCount of -1 means no series has been seen yet;
    // FBarIndex is 1-based.
    FBarIndex = 1;
    FPointsBefore = 0;
    FBarCount = 0;
    FSlotCount = -1;
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart == nullptr)
        return;
    std::vector<int> Groups;
    bool Met = false;
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartSeries* S = Chart->Series(i);
        // Only active series of the same kind, in chart order, take part; Met marks whether this
        // series has been reached.
        if (!S->Active() || !SameBarKind(this, S))
            continue;
        if (S == this)
            Met = true;
        const int N = S->Count();
        // The first series sets the slot count to its point count, plus one with side margins. A
        // later series replaces it when it has more points than the current slot count.
        if (FSlotCount == -1 || FSlotCount < N)
            FSlotCount = FSideMargins ? N + 1 : N;
        switch (FMultiBar) {
        case mbNone:
        case mbSelfStack:
            // In these modes one bar fills each slot.
            FBarCount = 1;
            break;
        case mbStacked:
        case mbStacked100: {
            // Stacked modes give one bar per distinct stack group. FBarIndex counts the groups
            // first met before this series.
            const int Group = static_cast<TCustomBarSeries*>(S)->FStackGroup;
            if (std::find(Groups.begin(), Groups.end(), Group) == Groups.end()) {
                Groups.push_back(Group);
                ++FBarCount;
                if (!Met)
                    ++FBarIndex;
            }
            break;
        }
        case mbSide:
        case mbSideAll:
            // Side modes give one bar per series. FBarIndex counts the series before this one.
            ++FBarCount;
            if (!Met)
                ++FBarIndex;
            break;
        }
        if (!Met)
            FPointsBefore += N;
    }
    // Groups is filled only in stacked modes, and there the index becomes the place of this
    // series' group in the order first met. Example: groups met [0, 2] and this group 2 give
    // FBarIndex 2.
    const auto Place = std::find(Groups.begin(), Groups.end(), FStackGroup);
    if (Place != Groups.end())
        FBarIndex = static_cast<int>(Place - Groups.begin()) + 1;
    // A chart that pages its points sizes slots by points per page instead.
    if (Chart->MaxPointsPerPage() > 0)
        FSlotCount = Chart->MaxPointsPerPage();
}

int TCustomBarSeries::BarMargin() const
{
    // Example: bars 10 px wide, 3 bars per slot. The margin is 30, or 15 without side margins;
    // mbSideAll uses a single bar's width.
    int Result = FMultiBar == mbSideAll ? FBarPixels : FBarPixels * FBarCount;
    if (!FSideMargins)
        Result /= 2;
    return Result;
}

void TCustomBarSeries::InternalApplyBarMargin(int& First, int& Second)
{
    // A custom width wins outright. With no slots or no bars the width is 0.
    if (FCustomBarWidth != 0)
        FBarPixels = FCustomBarWidth;
    else if (FSlotCount <= 0 || FBarCount <= 0)
        FBarPixels = 0;
    else {
        TChartAxis* Axis = CategoryAxis();
        const int Length = Axis->PixelSize();
        // AutoBarSize divides the axis length by its range plus 2. Example: 600 px for a range of
        // 0 to 9 gives 600 / 11, rounded to 55. Otherwise it is 600 integer-divided by the slot
        // count.
        const int Slot = FAutoBarSize ? ChRound(Length / (Axis->Maximum() + 2 - Axis->Minimum())) : Length / FSlotCount;
        // Example: 70% of a 60 px slot is 42, and 42 split over 2 bars is 21. That is odd, so it
        // becomes 22 and the bar's half-width comes out whole.
        FBarPixels = ChRound(FBarWidthPercent * 0.01 * Slot) / FBarCount;
        if (FBarPixels > 0 && FBarPixels % 2 == 1)
            ++FBarPixels;
    }
    // Both sides get the same margin, so the first and last bars fit inside the axis.
    First += BarMargin();
    Second += BarMargin();
}

int TCustomBarSeries::ApplyBarOffset(int Position) const
{
    if (FOffsetPercent == 0)
        return Position;
    // The offset is a percentage of the bar width. Example: 50% of 22 px moves the bar 11 px.
    return Position + ChRound(FOffsetPercent * FBarPixels * 0.01);
}

int TCustomBarSeries::CategoryBarPos(int ValueIndex, int BasePos)
{
    TChartAxis* Axis = CategoryAxis();
    const bool Horizontal = Axis->Horizontal();
    const auto PosOf = [&](double Value) {
        // The category axis' direction chooses whether its pixel is an X or a Y position.
        return Horizontal ? CalcXPosValue(Value) : CalcYPosValue(Value);
    };
    int Result;
    switch (FMultiBar) {
    case mbSideAll:
        // Each point of the whole kind has its own category, after the points of earlier series,
        // and the bar is centred on it.
        Result = PosOf(ValueIndex + FPointsBefore) - FBarPixels / 2;
        break;
    case mbSelfStack:
        // A self-stacked series draws at one category, the one MinCategoryValue gives (its index
        // in the series list), and is centred there.
        Result = PosOf(Horizontal ? MinXValue() : MinYValue()) - FBarPixels / 2;
        break;
    case mbNone:
        Result = BasePos - FBarPixels / 2;
        break;
    default:
        // Bars share the slot side by side. Example: 3 bars of 20 px start at -30, -10 and +10
        // from the base for bars 1, 2 and 3.
        Result = BasePos + ChRound((FBarIndex - FBarCount * 0.5 - 1) * FBarPixels);
        break;
    }
    return ApplyBarOffset(Result);
}

double TCustomBarSeries::PointOrigin(int ValueIndex, bool SumAll)
{
    if (FMultiBar == mbSelfStack) {
        // Self-stacking piles the series' own earlier values. Example: values 2, 3, 4 give origins
        // 0, 2 and 5.
        double Result = 0;
        for (int i = 0; i < ValueIndex && i < Count(); ++i)
            Result += MandatoryValueList()->Value(i);
        return Result;
    }
    // Without stacking, every bar starts at YOrigin.
    if (!IsStackedMode())
        return FYOrigin;
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart == nullptr)
        return 0;
    // Positive and negative values stack apart. Only active series of the kind in the same stack
    // group, long enough to hold this index, add in when their value has the same sign as this
    // point's value (0 counts as positive).
    const bool Negative = MandatoryValueList()->Value(ValueIndex) < 0;
    double Result = 0;
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartSeries* S = Chart->Series(i);
        // Without SumAll only series before this one add in. With it all of them do, giving the
        // total that a 100% stack divides by.
        if (!SumAll && S == this)
            break;
        if (!S->Active() || !SameBarKind(this, S) || S->Count() <= ValueIndex ||
            static_cast<TCustomBarSeries*>(S)->FStackGroup != FStackGroup)
            continue;
        const double V = S->GetOriginValue(ValueIndex);
        if (Negative ? V < 0 : V >= 0)
            Result += V;
    }
    return Result;
}

// A 100 % stack whose values sum to 0 has no share to show: its bars lie on
// the value axis' pixel of 0.
int TCustomBarSeries::StackedValuePos(int ValueIndex, double Value)
{
    if (FMultiBar == mbStacked100) {
        const double Total = PointOrigin(ValueIndex, true);
        // Example: a stack total of 8 and a value of 2 give the pixel of 25.
        return CalcPosValue(Total == 0 ? 0 : Value * 100 / Total);
    }
    return CalcPosValue(Value);
}

int TCustomBarSeries::InternalGetOriginPos(int ValueIndex, int DefaultOrigin)
{
    const double Origin = PointOrigin(ValueIndex, false);
    // Stacked origins are positions in the stack, scaled for 100%. Otherwise a bar starts at
    // YOrigin, or at the default origin when UseYOrigin is off.
    if (IsStackedMode() || FMultiBar == mbSelfStack)
        return StackedValuePos(ValueIndex, Origin);
    return FUseYOrigin ? CalcPosValue(Origin) : DefaultOrigin;
}

int TCustomBarSeries::GetOriginPos(int ValueIndex)
{
    // The default origin is the bottom end of the vertical axis for upright bars, else the start
    // of the horizontal axis.
    const int Default = YMandatory() ? GetVertAxis()->PixelEnd() : GetHorizAxis()->PixelStart();
    return InternalGetOriginPos(ValueIndex, Default);
}

double TCustomBarSeries::MaxMandatoryValue(double Value)
{
    // A 100% stack always ranges from 0 to 100.
    if (FMultiBar == mbStacked100)
        return 100;
    // A self stack reaches the sum of its values; a stacked series reaches the highest top of any
    // of its points.
    if (FMultiBar == mbSelfStack)
        Value = MandatoryValueList()->Total();
    else if (FMultiBar == mbStacked)
        for (int i = 0; i < Count(); ++i)
            Value = std::max(Value, PointOrigin(i, false) + MandatoryValueList()->Value(i));
    // With a fixed origin, the range is stretched to include it.
    if (FUseYOrigin && Value < FYOrigin)
        Value = FYOrigin;
    return Value;
}

double TCustomBarSeries::MinMandatoryValue(double Value)
{
    if (FMultiBar == mbStacked100)
        return 0;
    if (FMultiBar == mbStacked || FMultiBar == mbSelfStack)
        for (int i = 0; i < Count(); ++i)
            Value = std::min(Value, PointOrigin(i, false) + MandatoryValueList()->Value(i));
    if (FUseYOrigin && Value > FYOrigin)
        Value = FYOrigin;
    return Value;
}

double TCustomBarSeries::MaxCategoryValue(double Value)
{
    // mbSideAll categories run up to the last point index across the whole kind.
    if (FMultiBar == mbSideAll)
        return Count() + FPointsBefore - 1;
    // A self-stacked series takes a single category at its index in the series list.
    if (FMultiBar == mbSelfStack && ParentChart() != nullptr)
        return ParentChart()->SeriesList().IndexOf(this);
    return Value;
}

double TCustomBarSeries::MinCategoryValue(double Value)
{
    if (FMultiBar == mbSelfStack && ParentChart() != nullptr)
        return ParentChart()->SeriesList().IndexOf(this);
    return Value;
}

TBarStyle TCustomBarSeries::GetBarStyle(int ValueIndex)
{
    TBarStyle Result = FBarStyle;
    // An OnGetBarStyle handler may replace the style point by point.
    if (OnGetBarStyle)
        OnGetBarStyle(this, ValueIndex, Result);
    return Result;
}

int TCustomBarSeries::CalcMarkLength(int ValueIndex)
{
    if (Count() == 0 || !Marks()->Visible() || ParentChart() == nullptr)
        return 0;
    TCanvas3D* C = ParentChart()->ChartCanvas();
    // The marks' font is set first, so the text is measured in it.
    C->AssignFont(Marks()->Font());
    int Result = InternalCalcMarkLength(ValueIndex) + Marks()->Callout()->Length();
    // A visible mark frame adds its pen width on both sides.
    if (Marks()->Pen()->Visible())
        Result += 2 * Marks()->Pen()->Width();
    return Result;
}

// ------------------------------------------------------------------ depth

void TCustomBarSeries::CalcZOrder()
{
    TCustomAxisPanel* Chart = ParentChart();
    // Outside mbNone, a series shares the depth of the first active earlier series of its kind, so
    // side-by-side and stacked bars stand in one depth slot. A series with none before it uses the
    // base order.
    if (FMultiBar != mbNone && Chart != nullptr)
        for (int i = 0; i < Chart->SeriesCount(); ++i) {
            TChartSeries* S = Chart->Series(i);
            if (S == this)
                break;
            if (S->Active() && SameBarKind(this, S)) {
                ComputedZOrder = S->GetZOrder();
                return;
            }
        }
    TChartSeries::CalcZOrder();
}

void TCustomBarSeries::CalcDepthPositions()
{
    TChartSeries::CalcDepthPositions();
    if (FDepthPercent == 0)
        return;
    // Example: 60% depth over a span of 40 gives D = 8, leaving 24, which is 60%. A DepthPercent
    // of 0 keeps the full depth.
    const int D = ChRound((100 - FDepthPercent) * (EndZ - StartZ) * 0.005);
    StartZ += D;
    EndZ -= D;
}

// ------------------------------------------------------------------ TBarSeries

TBarSeries::TBarSeries(TComponent* AOwner) : TCustomBarSeries(AOwner)
{
    Gradient()->SetDirection(gdTopBottom);
    MandatoryValueList()->SetName(ChMsg_ValuesBar);
}

void TBarSeries::Publish(TPublisher<TBarSeries>& P)
{
    P.Integer("CustomBarWidth", &TBarSeries::CustomBarWidth, &TBarSeries::SetCustomBarSize).Default(0);
}

void TBarSeries::CalcHorizMargins(int& LeftMargin, int& RightMargin)
{
    // The margins are reset, so they come from the bar widths alone, not from the values passed
    // in.
    LeftMargin = RightMargin = 0;
    InternalApplyBarMargin(LeftMargin, RightMargin);
}

void TBarSeries::CalcVerticalMargins(int& TopMargin, int& BottomMargin)
{
    TopMargin = BottomMargin = 0;
    // The marks' length, for the first point, sets the room left above and below the bars.
    const int L = CalcMarkLength(0);
    if (L <= 0)
        return;
    const bool Inverted = GetVertAxis()->Inverted();
    // The unstacked value range is used. Room goes below when values fall under the origin, and
    // above unless every value is at or under it; an inverted axis swaps the two sides.
    if (UseYOrigin() && TChartSeries::MinYValue() < YOrigin())
        (Inverted ? TopMargin : BottomMargin) += L + 1;
    if (!(UseYOrigin() && TChartSeries::MaxYValue() <= YOrigin()))
        (Inverted ? BottomMargin : TopMargin) += L + 1;
}

int TBarSeries::CalcXPos(int ValueIndex)
{
    // The category pixel is moved from the point's centre to this bar's place in its slot.
    return CategoryBarPos(ValueIndex, TCustomBarSeries::CalcXPos(ValueIndex));
}

int TBarSeries::CalcYPos(int ValueIndex)
{
    // Stacked bars end at their origin in the stack plus their own value.
    if (!IsStackedMode() && MultiBar() != mbSelfStack)
        return TCustomBarSeries::CalcYPos(ValueIndex);
    return StackedValuePos(ValueIndex, PointOrigin(ValueIndex, false) + YValues()->Value(ValueIndex));
}

double TBarSeries::MaxXValue() { return MaxCategoryValue(TCustomBarSeries::MaxXValue()); }
double TBarSeries::MinXValue() { return MinCategoryValue(TCustomBarSeries::MinXValue()); }
double TBarSeries::MaxYValue() { return MaxMandatoryValue(TCustomBarSeries::MaxYValue()); }
double TBarSeries::MinYValue() { return MinMandatoryValue(TCustomBarSeries::MinYValue()); }

bool TBarSeries::DrawSeriesForward(int ValueIndex)
{
    const bool Inverted = GetVertAxis()->Inverted();
    switch (MultiBar()) {
    case mbStacked:
    case mbSelfStack: {
        // Values at or over the origin are drawn forward on an upright axis, and backward when it
        // is inverted.
        const bool Above = YValues()->Value(ValueIndex) >= YOrigin();
        return Above != Inverted;
    }
    case mbStacked100:
        return !Inverted;
    default:
        return TCustomBarSeries::DrawSeriesForward(ValueIndex);
    }
}

bool TBarSeries::MoreSameZOrder()
{
    // Under mbSideAll, every bar has its own category.
    return MultiBar() != mbSideAll && TCustomBarSeries::MoreSameZOrder();
}

int TBarSeries::InternalCalcMarkLength(int /*ValueIndex*/)
{
    // An upright bar's mark is as tall as a line of the current font.
    return ParentChart()->ChartCanvas()->GetFontHeight();
}

// ------------------------------------------------------------------ THorizBarSeries

THorizBarSeries::THorizBarSeries(TComponent* AOwner) : TCustomBarSeries(AOwner)
{
    SetHorizontal();
    XValues()->SetOrder(loNone);
    YValues()->SetOrder(loAscending);
    Gradient()->SetDirection(gdLeftRight);
    MandatoryValueList()->SetName(ChMsg_ValuesBar);
}

void THorizBarSeries::Publish(TPublisher<THorizBarSeries>& P)
{
    // CustomBarHeight stores the same field as TBarSeries' CustomBarWidth.
    P.Integer("CustomBarHeight", &THorizBarSeries::CustomBarWidth, &THorizBarSeries::SetCustomBarSize).Default(0);
}

void THorizBarSeries::CalcVerticalMargins(int& TopMargin, int& BottomMargin)
{
    TopMargin = BottomMargin = 0;
    InternalApplyBarMargin(TopMargin, BottomMargin);
}

void THorizBarSeries::CalcHorizMargins(int& LeftMargin, int& RightMargin)
{
    LeftMargin = RightMargin = 0;
    // Index -1 asks for the widest mark of the series; one pixel is added as a gap.
    int L = CalcMarkLength(-1);
    if (L > 0)
        ++L;
    // Room on the left only when values fall under a fixed origin; the other side follows the
    // axis' inversion.
    if (UseYOrigin() && TChartSeries::MinXValue() < YOrigin())
        LeftMargin += L;
    if (!(UseYOrigin() && TChartSeries::MaxXValue() <= YOrigin()))
        (GetHorizAxis()->Inverted() ? LeftMargin : RightMargin) += L;
}

int THorizBarSeries::CalcYPos(int ValueIndex)
{
    return CategoryBarPos(ValueIndex, TCustomBarSeries::CalcYPos(ValueIndex));
}

int THorizBarSeries::CalcXPos(int ValueIndex)
{
    if (!IsStackedMode() && MultiBar() != mbSelfStack)
        return TCustomBarSeries::CalcXPos(ValueIndex);
    return StackedValuePos(ValueIndex, PointOrigin(ValueIndex, false) + XValues()->Value(ValueIndex));
}

double THorizBarSeries::MaxXValue() { return MaxMandatoryValue(TCustomBarSeries::MaxXValue()); }
double THorizBarSeries::MinXValue() { return MinMandatoryValue(TCustomBarSeries::MinXValue()); }
double THorizBarSeries::MaxYValue() { return MaxCategoryValue(TCustomBarSeries::MaxYValue()); }
double THorizBarSeries::MinYValue() { return MinCategoryValue(TCustomBarSeries::MinYValue()); }

bool THorizBarSeries::DrawSeriesForward(int ValueIndex)
{
    const bool Inverted = GetHorizAxis()->Inverted();
    switch (MultiBar()) {
    case mbNone:
        return TCustomBarSeries::DrawSeriesForward(ValueIndex);
    case mbSide:
    case mbSideAll:
        return false;
    case mbStacked:
    case mbSelfStack:
        // Stacked horizontal bars compare their values with 0, not with YOrigin.
        return (XValues()->Value(ValueIndex) >= 0) != Inverted;
    case mbStacked100:
        return !Inverted;
    }
    // Reached only by a MultiBar value outside the cases above.
    return true;
}

int THorizBarSeries::InternalCalcMarkLength(int ValueIndex)
{
    // -1 asks for the widest mark; any other index gives the width of that point's mark text.
    if (ValueIndex == -1)
        return MaxMarkWidth();
    return ParentChart()->ChartCanvas()->TextWidth(GetMarkText(ValueIndex));
}
