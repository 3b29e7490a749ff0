// Axes: range, increments, value-to-pixel mapping and layout.
#include "chart/engine/ChAxis.h"

#include "chart/axes/ChAxesList.h"
#include "chart/axes/ChAxisGridPen.h"
#include "chart/axes/ChAxisItems.h"
#include "chart/axes/ChAxisTitle.h"
#include "chart/axes/ChCustomAxes.h"
#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChSeries.h"
#include "chart/engine/ChValueList.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

// Drawing coordinates are 32-bit on every platform we run on.
int CoordinateLimit = 67108863;

namespace {

// Round to nearest, ties to even, saturating at the int range; NaN gives 0.
int RoundInt(double X)
{
    if (std::isnan(X))
        return 0;
    X = std::nearbyint(X);
    // The bounds are compared as doubles before the cast, so an out-of-range X saturates and never
    // reaches a conversion the int cannot hold.
    if (X >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (X <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(X);
}

// A pixel position rounded and held within +-CoordinateLimit; a NaN
// position lies off the chart.
int RoundPixel(double P)
{
    const double Limit = CoordinateLimit;
    if (std::isnan(P) || P < -Limit)
        return -CoordinateLimit;
    if (P > Limit)
        return CoordinateLimit;
    // Rounded as nearbyint rounds (to nearest, ties to even), without its
    // library call: adding and taking away 1.5 * 2^52 leaves no fraction
    // bits for a value this small.
    constexpr double Shift = 6755399441055744.0;
    return static_cast<int>((P + Shift) - Shift);
}

// Origin plus a rounded offset, without overflowing.
int AddOffset(int Origin, double Offset)
{
    // The offset is clamped to twice the limit first so the sum stays a small exact integer before
    // RoundPixel clamps it again; e.g. Origin 100 with Offset 1e300 clamps to 134217726, and the
    // sum then saturates at CoordinateLimit.
    const double Limit = 2.0 * CoordinateLimit;
    if (std::isnan(Offset))
        return -CoordinateLimit;
    Offset = std::nearbyint(std::clamp(Offset, -Limit, Limit));
    return RoundPixel(static_cast<double>(Origin) + Offset);
}

// nearbyint follows the current rounding mode, which by default rounds to nearest with ties to
// even.
double RoundHalfEven(double X)
{
    return std::nearbyint(X);
}

}  // namespace

double NiceNextStep(double X)
{
    // Gives the next value of the 1-2-5 series above X, found by scaling X into [1,10); e.g. 1.5
    // gives 2, 2 gives 5, 37 gives 50 and 0.3 gives 0.5. Zero, negative or NaN input gives
    // MinAxisIncrement, and infinity is returned unchanged so callers can detect it.
    if (!(X > 0))
        return MinAxisIncrement;
    if (std::isinf(X))
        return X;
    if (X >= 10)
        return 10 * NiceNextStep(X * 0.1);
    if (X < 1)
        return 0.1 * NiceNextStep(X * 10);
    if (X < 2)
        return 2;
    if (X < 5)
        return 5;
    return 10;
}

// ------------------------------------------------------------------ life

TChartAxis::TChartAxis(TCustomAxisPanel* Chart) : FChart(Chart)
{
    // Every pen and font reports its changes through AxisChanged, which repaints the chart.
    auto Changed = [this](TObject* Sender) { AxisChanged(Sender); };
    FAxisPen = std::make_unique<TChartPen>(Changed);
    // The change handler is detached while the initial width of 2 is set, so construction does not
    // invalidate the chart, and is restored afterwards.
    FAxisPen->OnChange = nullptr;
    FAxisPen->SetWidth(2);
    FAxisPen->DefaultWidth = 2;
    FAxisPen->OnChange = Changed;
    FGrid = std::make_unique<TAxisGridPen>(Changed);
    FMinorGrid = std::make_unique<TChartHiddenPen>(Changed);
    FTicks = std::make_unique<TDarkGrayPen>(Changed);
    FTicksInner = std::make_unique<TDarkGrayPen>(Changed);
    FMinorTicks = std::make_unique<TDarkGrayPen>(Changed);
    FLabelsFont = std::make_unique<TChFont>(Changed);
    FTitle = std::make_unique<TChartAxisTitle>(Chart);
    FItems = std::make_unique<TAxisItems>(this);
    // An axis title is plain text unless a frame is asked for.
    FTitle->OwnerDefaultTransparent = true;
    FTitle->SetTransparent(true);
    FAxisValuesFormat = ChMsg_DefValueFormat;
    // The axis registers with its chart's list here, and the destructor removes it again.
    if (FChart != nullptr)
        FChart->AxesList().Add(this);
    // The mapping functions must be chosen before the first value is mapped; this reads FastCalc
    // from the chart's list, so it runs after registration.
    SetCalcPosValue();
}

TChartAxis::~TChartAxis()
{
    if (FChart != nullptr)
        FChart->AxesList().Remove(this);
}

void TChartAxis::AxisChanged(TObject* Sender)
{
    if (FChart != nullptr)
        FChart->Invalidate();
}

bool TChartAxis::GridCentered() const
{
    return FGrid->Centered();
}

void TChartAxis::SetGridCentered(bool Value)
{
    FGrid->SetCentered(Value);
}

// ------------------------------------------------------------------ range

void TChartAxis::InternalSetMinimum(double Value)
{
    FChart->SetDoubleProperty(FMinimum, Value);
}

void TChartAxis::InternalSetMaximum(double Value)
{
    FChart->SetDoubleProperty(FMaximum, Value);
}

// A range that is not finite is ignored: it would break every mapping.
void TChartAxis::SetMinMax(double AMin, double AMax)
{
    if (!std::isfinite(AMin) || !std::isfinite(AMax))
        return;
    // A range set by hand turns off all three automatic flags, so CalcMinMax leaves it in place.
    FAutomatic = false;
    FAutomaticMinimum = false;
    FAutomaticMaximum = false;
    // The bounds may come in either order; e.g. (10, 2) sets 2..10.
    if (AMin > AMax)
        std::swap(AMin, AMax);
    InternalSetMinimum(AMin);
    InternalSetMaximum(AMax);
    // A range narrower than MinAxisRange is widened upward from the minimum; e.g. (5, 5) gives
    // 5..5 + MinAxisRange.
    if (FMaximum - FMinimum < MinAxisRange)
        InternalSetMaximum(FMinimum + MinAxisRange);
    FChart->CustomAxes().ResetScales(this);
}

void TChartAxis::SetMinimum(double Value)
{
    if (!std::isfinite(Value))
        return;
    // While the chart is loading, the bounds can arrive in any order, so the check against the
    // other bound is skipped. Unlike SetMinMax, this leaves the automatic flags as they are.
    if (!FChart->Loading && Value > FMaximum)
        throw AxisException(ChMsg_AxisMinMax);
    InternalSetMinimum(Value);
}

void TChartAxis::SetMaximum(double Value)
{
    if (!std::isfinite(Value))
        return;
    if (!FChart->Loading && Value < FMinimum)
        throw AxisException(ChMsg_AxisMaxMin);
    InternalSetMaximum(Value);
}

void TChartAxis::SetAutomatic(bool Value)
{
    FChart->SetBooleanProperty(FAutomatic, Value);
    // While loading, the flags for each end keep their own stored values instead of following the
    // overall flag.
    if (!FChart->Loading) {
        FAutomaticMinimum = Value;
        FAutomaticMaximum = Value;
    }
}

void TChartAxis::SetAutomaticMinimum(bool Value)
{
    FChart->SetBooleanProperty(FAutomaticMinimum, Value);
    // FAutomatic is true only while both ends are automatic: turning the minimum off clears it,
    // and turning it back on sets it again only if the maximum is automatic.
    if (Value) {
        if (FAutomaticMaximum)
            FAutomatic = true;
    } else {
        FAutomatic = false;
    }
}

void TChartAxis::SetAutomaticMaximum(bool Value)
{
    FChart->SetBooleanProperty(FAutomaticMaximum, Value);
    if (Value) {
        if (FAutomaticMinimum)
            FAutomatic = true;
    } else {
        FAutomatic = false;
    }
}

void TChartAxis::CalcMinMax(double& AMin, double& AMax)
{
    // Only the automatic ends are taken from the chart's InternalMinMax, where true asks for the
    // minimum; the other end keeps its value.
    if (FAutomatic || FAutomaticMaximum)
        AMax = FChart->InternalMinMax(this, false, FHorizontal);
    if (FAutomatic || FAutomaticMinimum)
        AMin = FChart->InternalMinMax(this, true, FHorizontal);
}

void TChartAxis::AdjustMaxMin()
{
    // The scale starts equal to the range, and AdjustMaxMinRect may widen it later to leave room
    // for margins.
    CalcMinMax(FMinimum, FMaximum);
    FScaleMax = FMaximum;
    FScaleMin = FMinimum;
    InternalCalcRange();
}

// Widens the scale so that the margins (pixels at each end) lie outside
// it. Margins that leave less than one pixel between them keep the scale.
void TChartAxis::AdjustMaxMinRect(const TRect& Rect)
{
    const int StartMargin = FHorizontal ? Rect.Left : Rect.Top;
    const int EndMargin = FHorizontal ? Rect.Right : Rect.Bottom;
    if (StartMargin == 0 && EndMargin == 0)
        return;
    // The old span ends are kept so that, once the span has shrunk by the margins, CalcPosPoint
    // maps them back to values that become the new scale. E.g. scale 0..10 over pixels 0..100 on a
    // horizontal axis with margins of 10 gives the span 10..90; pixel 0 then maps to -1.25 and
    // pixel 100 to 11.25, so 0..10 lands on pixels 10..90.
    const int OldStart = FPixelStart;
    const int OldEnd = FPixelEnd;
    FPixelStart += StartMargin;
    FPixelEnd -= EndMargin;
    FPixelSize = FPixelEnd - FPixelStart;
    if (FPixelSize < 1) {
        // With less than one pixel left, the span is rebuilt from the chart rectangle and the
        // scale is kept.
        InternalCalcPositions();
        return;
    }
    // This must run before InternalCalcPositions, because CalcPosPoint reads the shrunk span while
    // FScaleRange still holds the old scale.
    double NewMin = CalcPosPoint(OldStart);
    double NewMax = CalcPosPoint(OldEnd);
    // The pixel span is restored from the chart rectangle, so the margins show only through the
    // wider scale.
    InternalCalcPositions();
    // On a vertical axis the start pixel maps to the maximum, so the two values can come back
    // swapped.
    if (NewMin > NewMax)
        std::swap(NewMin, NewMax);
    FScaleMax = NewMax;
    FScaleMin = NewMin;
    InternalCalcRange();
}

void TChartAxis::SetScale(double AMin, double AMax)
{
    FScaleMin = AMin;
    FScaleMax = AMax;
    InternalCalcRange();
}

void TChartAxis::OffsetPixels(int Delta)
{
    // The span moves without changing its size; RecalcSizeCenter then updates the centre and the
    // scale factors.
    if (Delta == 0)
        return;
    FPixelStart += Delta;
    FPixelEnd += Delta;
    RecalcSizeCenter();
}

void TChartAxis::InternalCalcRange()
{
    FScaleRange = FScaleMax - FScaleMin;
    // A zero range gives a zero factor and sets FScaleRangeIsZero, which makes each mapping return
    // the centre pixel instead of dividing by zero.
    FScaleRangeIsZero = FScaleRange == 0;
    FPixelsPerValue = FScaleRangeIsZero ? 0 : FPixelSize / FScaleRange;
    if (FLogarithmic) {
        // The floor is the lowest value the log scale shows: the minimum if positive, else the
        // maximum divided by the base but at most 1, else 1. E.g. 0..1000 in base 10 gives 1, and
        // 0..0.5 gives 0.05.
        if (FScaleMin > 0)
            FLogScaleFloor = FScaleMin;
        else if (FScaleMax > 0)
            FLogScaleFloor = std::min(1.0, FScaleMax / FLogarithmicBase);
        else
            FLogScaleFloor = 1;
        FLogScaleMin = std::log(FLogScaleFloor);
        FLogScaleMax = FScaleMax > 0 ? std::log(FScaleMax) : FLogScaleMin;
        FLogScaleRange = FLogScaleMax - FLogScaleMin;
        FPixelsPerLogValue = FLogScaleRange == 0 ? 0 : FPixelSize / FLogScaleRange;
    }
    FDepthPixel = CalcZPos();
}

void TChartAxis::Scroll(double Offset, bool CheckLimits)
{
    if (!std::isfinite(Offset))
        return;
    // With CheckLimits the axis moves only if data lies beyond the end it moves towards: a
    // positive offset needs a series maximum above FMaximum, a negative one a series minimum below
    // FMinimum.
    if (!CheckLimits || (Offset > 0 && FChart->InternalMinMax(this, false, FHorizontal) > FMaximum) ||
        (Offset < 0 && FChart->InternalMinMax(this, true, FHorizontal) < FMinimum)) {
        // Scrolling makes the axis manual, so the next automatic fit does not undo it.
        FAutomatic = false;
        FAutomaticMaximum = false;
        FAutomaticMinimum = false;
        FMaximum += Offset;
        FMinimum += Offset;
        FChart->Invalidate();
    }
}

// ------------------------------------------------------------------ increments

void TChartAxis::SetDesiredIncrement(double Value)
{
    // The test is written negated so that NaN throws as well.
    if (!(Value >= 0) || std::isinf(Value))
        throw AxisException(ChMsg_AxisIncrementNeg);
    if (IsDateTime())
        (void)DateTimeToStr(Value);
    FChart->SetDoubleProperty(FIncrement, Value);
}

double TChartAxis::CalcIncrement() { return IncrementFor(true); }

double TChartAxis::IncrementFor(bool AskUser)
{
    // With AskUser the label text comes from LabelValue; otherwise it is the formatted value split
    // into lines. Both scale ends are measured and the larger size is used.
    auto Size = [&](double Value) {
        return AskUser ? InternalLabelSize(FHorizontal, Value)
                       : LabelTextSize(FHorizontal, MultiLineLabel(FormattedLabelValue(Value)));
    };
    const int A = Size(FScaleMax);
    const int B = Size(FScaleMin);
    double Inc = CalcXYIncrement(std::max(A, B));
    // Alternate labels are laid out in two rows (SizeLabels doubles their room), so the step
    // halves, or on a log axis drops by one power of the base.
    if (FLabelsAlternate)
        Inc = FLogarithmic ? Inc / FLogarithmicBase : Inc * 0.5;
    return Inc;
}

int TChartAxis::InternalLabelSize(bool IsWidth, double Value) { return LabelTextSize(IsWidth, LabelValue(Value)); }

int TChartAxis::LabelTextSize(bool IsWidth, const std::string& Text)
{
    int Lines = 0;
    const int W = FChart->MultiLineTextWidth(Text, Lines);
    // The angle is already 0..359 (SetLabelsAngle normalises it). When the asked dimension runs
    // across the text, the size is the font height times the line count; otherwise it is the width
    // MultiLineTextWidth returns. E.g. the width of a label at 90 degrees is its height.
    const bool Across = FLabelsAngle == 90 || FLabelsAngle == 270;
    const bool Along = FLabelsAngle == 0 || FLabelsAngle == 180;
    if ((IsWidth && Across) || (!IsWidth && Along))
        return FChart->ChartCanvas()->GetFontHeight() * Lines;
    return W;
}

double TChartAxis::CalcXYIncrement(int MaxLabelSize)
{
    int N = 1;
    // With no measurable label size, N stays 1.
    if (MaxLabelSize > 0) {
        // Each label takes its size plus LabelsSeparation percent of it; e.g. 40-pixel labels at
        // separation 50 on a 600-pixel span give S = 60 and N = 10.
        int S = MaxLabelSize;
        if (FLabelsSeparation > 0)
            S += RoundInt(FLabelsSeparation * 0.01 * MaxLabelSize);
        N = RoundInt(static_cast<double>(FPixelSize) / S);
    }
    return CalcLabelsIncrement(N);
}

double TChartAxis::CalcLabelsIncrement(int MaxNumLabels)
{
    // When not even one label fits, the smallest step is used.
    if (MaxNumLabels < 1)
        return FShowsDateTime ? DateTimeStep[dtOneMicroSecond] : MinAxisIncrement;
    if (FShowsDateTime)
        return CalcDateTimeIncrement(MaxNumLabels);

    // N starts above MaxNumLabels, so if the loop cannot count the labels the step keeps growing.
    double N = MaxNumLabels + 1.0;
    double Inc;
    // A desired increment takes precedence; otherwise the range is split into MaxNumLabels + 1
    // parts, e.g. a range of 100 with 9 labels gives 10.
    if (FIncrement > 0) {
        Inc = FIncrement;
    } else if (FScaleRange == 0) {
        Inc = 1;
    } else {
        Inc = std::fabs(FScaleRange) / (MaxNumLabels + 1.0);
        if (FLogarithmic)
            Inc = RoundLogPower(Inc);
        // If an active series whose value list for this axis is its NotMandatoryValueList has no
        // more points than the number of labels that fit, the step is raised to at least 1.
        for (int i = 0; i < FChart->SeriesCount(); ++i) {
            TChartSeries* S = FChart->Series(i);
            if (S->Active() && S->ValueListOfAxis(this) != nullptr &&
                S->ValueListOfAxis(this) == S->NotMandatoryValueList() && S->Count() <= MaxNumLabels) {
                Inc = std::max(Inc, 1.0);
                break;
            }
        }
    }
    // A step that underflowed to 0 could never grow.
    if (!(Inc > 0))
        Inc = MinAxisIncrement;

    bool IsInfinite = false;
    // The step grows only while the separation is positive. Each round counts labels as the range
    // over the step, rounded, and moves to the next power of the base or the next 1-2-5 step. E.g.
    // range 100 with step 3 and at most 10 labels: 33 labels, then step 5 gives 20, then step 10
    // gives 10, which fits.
    if (FLabelsSeparation > 0) {
        do {
            const double Q = FScaleRange / Inc;
            bool Step = true;
            // A ratio beyond the int range is not rounded and counts as too many labels.
            if (std::fabs(Q) < 2147483647.0) {
                N = RoundHalfEven(Q);
                Step = N > MaxNumLabels;
            }
            if (Step) {
                Inc = FLogarithmic ? Inc * FLogarithmicBase : NiceNextStep(Inc);
                IsInfinite = std::isinf(Inc);
            }
        } while (!(N <= MaxNumLabels || Inc > FScaleRange || IsInfinite));
    }
    // A step that grew to infinity falls back to the whole range.
    return IsInfinite ? FScaleRange : std::max(MinAxisIncrement, Inc);
}

double TChartAxis::CalcDateTimeIncrement(int MaxNumLabels)
{
    // The search starts at the desired increment, but never below one microsecond.
    double C = std::max(DateTimeStep[dtOneMicroSecond], FIncrement);
    if (C > 0 && MaxNumLabels > 0) {
        // The step is first raised so that the range holds at most a million steps, which bounds
        // the loop below.
        if (FScaleRange / C > 1000000)
            C = FScaleRange / 1000000;
        while (RoundHalfEven(FScaleRange / C) > MaxNumLabels) {
            // Steps of a year or more double; from a second upward they follow NextDateTimeStep;
            // below a second they follow the 1-2-5 series.
            if (C >= DateTimeStep[dtOneYear])
                C *= 2;
            else if (C >= DateTimeStep[dtOneSecond])
                C = NextDateTimeStep(C);
            else
                C = NiceNextStep(C);
        }
    }
    return std::max(DateTimeStep[dtOneMicroSecond], C);
}

double TChartAxis::RoundLogPower(double Value)
{
    // Gives the nearest whole power of the base; e.g. in base 10, 300 has log 2.48, which gives
    // 100.
    return std::pow(FLogarithmicBase, RoundHalfEven(std::log(Value) / std::log(FLogarithmicBase)));
}

// The text of a value label: date-times in the axis's date-time format (or
// one that suits the range), numbers in its value format.
void TChartAxis::IncDecDateTime(bool Increment, double& Value, double AnIncrement, TDateTimeStep Step)
{
    // Exact calendar stepping applies only when it is asked for, the axis shows date-times, and
    // the step comes at or after dtHalfMonth in the enum order.
    const bool Exact = FExactDateTime && FShowsDateTime && Step >= dtHalfMonth && Step != dtNone;
    ChDateTimeIncrement(Exact, Increment, Value, AnIncrement, Step);
}

// ------------------------------------------------------------------ logarithm, date-time, labels

void TChartAxis::SetLogarithmic(bool Value)
{
    if (Value && IsDateTime())
        throw AxisException(ChMsg_AxisLogDateTime);
    if (Value) {
        // The range is fitted first so the sign check sees current values; a negative end throws
        // before the flag is set, and the axis stays linear.
        AdjustMaxMin();
        if (FScaleMin < 0 || FScaleMax < 0)
            throw AxisException(ChMsg_AxisLogNotPositive);
    }
    FChart->SetBooleanProperty(FLogarithmic, Value);
    // The range is recomputed to fill the log fields, and SetCalcPosValue switches the mappings to
    // match.
    InternalCalcRange();
    SetCalcPosValue();
}

// A base of 1 or less would never let the label step grow.
void TChartAxis::SetLogarithmicBase(double Value)
{
    if (!(Value > 1) || std::isinf(Value))
        throw AxisException(ChMsg_AxisLogBase);
    FChart->SetDoubleProperty(FLogarithmicBase, Value);
}

bool TChartAxis::IsDateTime()
{
    // The first active series that has a value list for this axis decides, and later series are
    // not consulted.
    for (int i = 0; i < FChart->SeriesCount(); ++i) {
        TChartSeries* S = FChart->Series(i);
        if (!S->Active())
            continue;
        if (TChartValueList* L = S->ValueListOfAxis(this))
            return L->DateTime();
    }
    return false;
}

void TChartAxis::SetExactDateTime(bool Value) { FChart->SetBooleanProperty(FExactDateTime, Value); }
void TChartAxis::SetAxisValuesFormat(const std::string& Value) { FChart->SetStringProperty(FAxisValuesFormat, Value); }
void TChartAxis::SetDateTimeFormat(const std::string& Value) { FChart->SetStringProperty(FDateTimeFormat, Value); }
void TChartAxis::SetLabels(bool Value) { FChart->SetBooleanProperty(FLabels, Value); }
void TChartAxis::SetLabelsAlternate(bool Value) { FChart->SetBooleanProperty(FLabelsAlternate, Value); }

void TChartAxis::SetLabelsAngle(int Value)
{
    // The angle is normalised to 0..359, negative angles included; e.g. -90 becomes 270.
    FChart->SetIntegerProperty(FLabelsAngle, ((Value % 360) + 360) % 360);
}

void TChartAxis::SetLabelsSeparation(int Value)
{
    if (Value < 0)
        throw AxisException(ChMsg_AxisLabelSep);
    FChart->SetIntegerProperty(FLabelsSeparation, Value);
}

void TChartAxis::SetLabelsGap(int Value)
{
    if (Value < 0)
        throw AxisException(ChMsg_AxisLabelSep);
    FChart->SetIntegerProperty(FLabelsGap, Value);
}

void TChartAxis::SetLabelsSize(int Value) { FChart->SetIntegerProperty(FLabelsSize, Value); }
void TChartAxis::SetTitleSize(int Value) { FChart->SetIntegerProperty(FTitleSize, Value); }
void TChartAxis::SetTickLength(int Value) { FChart->SetIntegerProperty(FTickLength, Value); }
void TChartAxis::SetTickInnerLength(int Value) { FChart->SetIntegerProperty(FTickInnerLength, Value); }
void TChartAxis::SetMinorTickLength(int Value) { FChart->SetIntegerProperty(FMinorTickLength, Value); }
void TChartAxis::SetMinorTickCount(int Value) { FChart->SetIntegerProperty(FMinorTickCount, Value); }

// ------------------------------------------------------------------ placement

void TChartAxis::SetHorizontal(bool Value)
{
    FChart->SetBooleanProperty(FHorizontal, Value);
    SetCalcPosValue();
}

void TChartAxis::SetOtherSide(bool Value) { FChart->SetBooleanProperty(FOtherSide, Value); }
void TChartAxis::SetInverted(bool Value) { FChart->SetBooleanProperty(FInverted, Value); }
void TChartAxis::SetVisible(bool Value) { FChart->SetBooleanProperty(FVisible, Value); }
void TChartAxis::SetStartPosition(double Value) { FChart->SetDoubleProperty(FStartPosition, Value); }
void TChartAxis::SetEndPosition(double Value) { FChart->SetDoubleProperty(FEndPosition, Value); }
void TChartAxis::SetPositionPercent(double Value) { FChart->SetDoubleProperty(FPositionPercent, Value); }
void TChartAxis::SetMinimumOffset(int Value) { FChart->SetIntegerProperty(FMinimumOffset, Value); }
void TChartAxis::SetMaximumOffset(int Value) { FChart->SetIntegerProperty(FMaximumOffset, Value); }

void TChartAxis::SetPosUnits(TChUnits Value)
{
    if (FPositionUnits != Value) {
        FPositionUnits = Value;
        FChart->Invalidate();
    }
}

void TChartAxis::SetZPosition(double Value)
{
    FChart->SetDoubleProperty(FZPosition, Value);
    // A zero position is stored as 0.01, which IsZStored's 0.011 threshold treats as the default.
    if (FZPosition == 0)
        FZPosition = 0.01;
}

bool TChartAxis::IsZStored() const
{
    if (IsDepth)
        return false;
    // Depth axes never store it; otherwise an axis on the other side stores any value but 100, and
    // any other axis stores values above the 0.01 default.
    return FOtherSide ? FZPosition != 100 : FZPosition > 0.011;
}

bool TChartAxis::IsCustom() const
{
    // Axes at index 6 or later in the chart's list count as custom.
    return FChart->AxesList().IndexOf(this) > 5;
}

int TChartAxis::DepthAxisPos() const
{
    return FOtherSide ? FChart->ChartRect.Bottom : FChart->ChartRect.Top;
}

// ------------------------------------------------------------------ pixel span and mapping

void TChartAxis::InternalCalcPositions()
{
    int Origin, Extent;
    if (IsDepth) {
        Origin = 0;
        Extent = FChart->DepthWidth;
    } else if (FHorizontal) {
        Origin = FChart->ChartRect.Left;
        Extent = FChart->ChartWidth;
    } else {
        Origin = FChart->ChartRect.Top;
        Extent = FChart->ChartHeight;
    }
    // Start and end are percentages of the extent; e.g. ChartRect.Left 50 with width 400, start 0
    // and end 50 give pixels 50..250. Depth axes measure from 0 across DepthWidth.
    FPixelStart = Origin + RoundInt(Extent * 0.01 * FStartPosition);
    FPixelEnd = Origin + RoundInt(Extent * 0.01 * FEndPosition);
    RecalcSizeCenter();
}

void TChartAxis::RecalcSizeCenter()
{
    FPixelSize = FPixelEnd - FPixelStart;
    // The centre uses integer division, and InternalCalcRange makes the scale factors follow the
    // new span.
    FPixelCenter = (FPixelStart + FPixelEnd) / 2;
    InternalCalcRange();
}

void TChartAxis::SetCalcPosValue()
{
    // The value-to-pixel functions are chosen once, in the priority depth, logarithmic, fast,
    // checked. SetLogarithmic, SetHorizontal and the list's SetFastCalc call this again after they
    // change what it reads.
    if (IsDepth) {
        FHorizPosValue = &TChartAxis::InternalCalcDepthPosValue;
        FVertPosValue = &TChartAxis::InternalCalcDepthPosValue;
    } else if (FLogarithmic) {
        FHorizPosValue = &TChartAxis::LogXPosValue;
        FVertPosValue = &TChartAxis::LogYPosValue;
    } else if (FChart != nullptr && FChart->AxesList().FastCalc()) {
        FHorizPosValue = &TChartAxis::XPosValue;
        FVertPosValue = &TChartAxis::YPosValue;
    } else {
        FHorizPosValue = &TChartAxis::XPosValueCheck;
        FVertPosValue = &TChartAxis::YPosValueCheck;
    }
    FCalcPosValue = FHorizontal ? FHorizPosValue : FVertPosValue;
}

int TChartAxis::XPosValue(double Value)
{
    if (FScaleRangeIsZero)
        return FPixelCenter;
    // T is the pixel distance from the minimum; e.g. scale 0..10 over pixels 100..300 gives 20
    // pixels per value, so 2.5 maps to 150. An inverted axis counts back from the end.
    const double T = (Value - FScaleMin) * FPixelsPerValue;
    return FInverted ? AddOffset(FPixelEnd, -T) : AddOffset(FPixelStart, T);
}

int TChartAxis::YPosValue(double Value)
{
    if (FScaleRangeIsZero)
        return FPixelCenter;
    const double T = (Value - FScaleMin) * FPixelsPerValue;
    // Screen y grows downward, so a vertical axis that is not inverted counts up from FPixelEnd.
    return FInverted ? AddOffset(FPixelStart, T) : AddOffset(FPixelEnd, -T);
}

int TChartAxis::XPosValueCheck(double Value)
{
    if (FScaleRangeIsZero)
        return FPixelCenter;
    const double T = (Value - FScaleMin) * FPixelsPerValue;
    // The sum is formed in double and rounded once by RoundPixel, whereas XPosValue rounds the
    // offset through AddOffset first.
    return RoundPixel(FInverted ? FPixelEnd - T : FPixelStart + T);
}

int TChartAxis::YPosValueCheck(double Value)
{
    if (FScaleRangeIsZero)
        return FPixelCenter;
    const double T = (Value - FScaleMin) * FPixelsPerValue;
    return RoundPixel(FInverted ? FPixelStart + T : FPixelEnd - T);
}

void TChartAxis::PosValues(bool Horizontal, const double* Values, int Count, int* Pixels)
{
    const TAxisCalcPos Calc = Horizontal ? FHorizPosValue : FVertPosValue;
    const bool X = Calc == &TChartAxis::XPosValueCheck;
    // For the checked mappings, the loop repeats their arithmetic for the whole array. Back is
    // true for an inverted horizontal axis or a vertical axis that is not inverted, and those
    // count back from FPixelEnd. Pixels must have room for Count values.
    if ((X || Calc == &TChartAxis::YPosValueCheck) && !FScaleRangeIsZero) {
        // XPosValueCheck and YPosValueCheck with RoundPixel, in line
        // (From - T is From + -1 * T to the last bit).
        const bool Back = X == FInverted;
        const double From = Back ? FPixelEnd : FPixelStart, Sign = Back ? -1.0 : 1.0;
        const double Min = FScaleMin, Scale = FPixelsPerValue, Limit = CoordinateLimit;
        constexpr double Shift = 6755399441055744.0;
        for (int i = 0; i < Count; ++i) {
            const double P = From + Sign * ((Values[i] - Min) * Scale);
            const double Q = std::isnan(P) ? -Limit : (P < -Limit ? -Limit : (P > Limit ? Limit : P));
            Pixels[i] = static_cast<int>((Q + Shift) - Shift);
        }
        return;
    }
    // Every other mapping is called once per value through the member pointer.
    for (int i = 0; i < Count; ++i)
        Pixels[i] = (this->*Calc)(Values[i]);
}

bool TChartAxis::PixelEdge(bool Horizontal, int Pixel, double& Value) const
{
    const TAxisCalcPos Calc = Horizontal ? FHorizPosValue : FVertPosValue;
    const bool X = Calc == &TChartAxis::XPosValueCheck;
    if (!(X || Calc == &TChartAxis::YPosValueCheck) || FScaleRangeIsZero)
        return false;
    const bool Back = X == FInverted;
    const double From = Back ? FPixelEnd : FPixelStart, Sign = Back ? -1.0 : 1.0;
    // Gives the value at the edge of the pixel in the direction of growing values, where the
    // checked mapping moves to the next pixel; e.g. scale 0..10 over pixels 100..300, not
    // inverted, gives 2.525 for pixel 150. It returns false for other mappings or a zero range.
    Value = FScaleMin + Sign * (Pixel + Sign * 0.5 - From) / FPixelsPerValue;
    return true;
}

int TChartAxis::LogXPosValue(double Value)
{
    if (FLogScaleRange == 0)
        return FPixelCenter;
    // A value that is not positive has no logarithm and is placed at the low-value end.
    if (!(Value > 0))
        return FInverted ? FPixelEnd : FPixelStart;
    const double L = std::log(Value);
    // An inverted axis measures from the maximum's log, so the maximum lands on FPixelStart.
    if (FInverted)
        return AddOffset(FPixelStart, FPixelsPerLogValue * (FLogScaleMax - L));
    return AddOffset(FPixelStart, FPixelsPerLogValue * (L - FLogScaleMin));
}

int TChartAxis::LogYPosValue(double Value)
{
    if (FLogScaleRange == 0)
        return FPixelCenter;
    if (!(Value > 0))
        return FInverted ? FPixelStart : FPixelEnd;
    const double L = std::log(Value);
    if (FInverted)
        return AddOffset(FPixelEnd, -(FPixelsPerLogValue * (FLogScaleMax - L)));
    return AddOffset(FPixelEnd, -((L - FLogScaleMin) * FPixelsPerLogValue));
}

int TChartAxis::InternalCalcDepthPosValue(double Value)
{
    if (FScaleRangeIsZero)
        return FPixelCenter;
    return FInverted ? AddOffset(0, FPixelsPerValue * (FScaleMax - Value))
                     : AddOffset(0, (Value - FScaleMin) * FPixelsPerValue);
}

int TChartAxis::CalcSizeValue(double Value)
{
    // Converts a length in values, not a position, to pixels; e.g. at 20 pixels per value, 2.5
    // gives 50. A length that is not positive gives 0.
    if (!(Value > 0))
        return 0;
    if (FLogarithmic)
        return FLogScaleRange != 0 ? AddOffset(0, std::log(Value) * FPixelsPerLogValue) : 0;
    return FScaleRange != 0 ? AddOffset(0, Value * FPixelsPerValue) : 0;
}

double TChartAxis::CalcPosPoint(int Value)
{
    if (FLogarithmic) {
        // At the exact end pixels a log axis returns the scale ends, with no exp or log error;
        // which end holds the maximum depends on orientation and inversion.
        const bool MaxAtStart = (FHorizontal && FInverted) || (!FHorizontal && !FInverted);
        if (Value == FPixelStart)
            return MaxAtStart ? FScaleMax : FScaleMin;
        if (Value == FPixelEnd)
            return MaxAtStart ? FScaleMin : FScaleMax;
        if (FLogScaleRange != 0 && FPixelSize != 0) {
            const double D = FInverted ? FPixelEnd - Value : Value - FPixelStart;
            const double T = D * FLogScaleRange / FPixelSize;
            return FHorizontal ? std::exp(FLogScaleMin + T) : std::exp(FLogScaleMax - T);
        }
        return FScaleMin;
    }
    // A span of less than one pixel maps every pixel to 0.
    if (FPixelSize < 1)
        return 0;
    // This divides by FPixelSize rather than using FPixelsPerValue, and AdjustMaxMinRect relies on
    // that once it has changed the span. E.g. scale 0..10 over pixels 100..300 on a horizontal
    // axis maps pixel 150 to 2.5.
    const double D = FInverted ? static_cast<double>(FPixelEnd) - Value : static_cast<double>(Value) - FPixelStart;
    const double T = D * FScaleRange / FPixelSize;
    return FHorizontal ? FScaleMin + T : FScaleMax - T;
}

int TChartAxis::CalcZPos()
{
    if (FChart == nullptr)
        return 0;
    // Depth axes take their Z percentage of the chart height, other axes of the depth width; e.g.
    // 50 percent of 200 gives 100.
    const int Extent = IsDepth ? FChart->ChartHeight : FChart->DepthWidth;
    return RoundInt(FZPosition * Extent * 0.01);
}

// ------------------------------------------------------------------ layout

int TChartAxis::GetRectangleEdge(const TRect& R) const
{
    if (FHorizontal)
        return FOtherSide ? R.Top : R.Bottom;
    return FOtherSide ? R.Right : R.Left;
}

int TChartAxis::ApplyPosition(int Pos, const TRect& R) const
{
    // The axis moves inward from its edge by PositionPercent, counted in pixels or as a percentage
    // of the chart's extent across the axis. The sign flips on the other side; e.g. a bottom axis
    // at 10 percent of a 300-pixel height moves up 30 pixels.
    if (FPositionPercent == 0)
        return Pos;
    int Offset;
    if (FPositionUnits == muPixels)
        Offset = RoundInt(FPositionPercent);
    else
        Offset = RoundInt(FPositionPercent * 0.01 * (FHorizontal ? R.Bottom - R.Top : R.Right - R.Left));
    if (FOtherSide)
        Offset = -Offset;
    return FHorizontal ? Pos - Offset : Pos + Offset;
}

int TChartAxis::SizeTickAxis() const
{
    // The pen takes its width plus one and the ticks take their length; visible minor ticks raise
    // the result to their own length when that is longer.
    int Result = (FAxisPen->Visible() ? FAxisPen->Width() + 1 : 0) + (FTicks->Visible() ? FTickLength : 0);
    if (FMinorTicks->Visible())
        Result = std::max(Result, FMinorTickLength);
    return Result;
}

int TChartAxis::SizeLabels()
{
    const int Size = InternalCalcSize(FLabelsFont.get(), FLabelsAngle, FLabelsSize, {});
    return FLabelsAlternate ? 2 * Size : Size;
}

int TChartAxis::InternalCalcSize(TChFont* AFont, int AAngle, int FixedSize, const std::string& Text)
{
    // A fixed size skips measuring entirely.
    if (FixedSize != 0)
        return FixedSize;
    TCanvas3D* C = FChart->ChartCanvas();
    C->AssignFont(AFont);
    // Text that runs along the axis takes one font height of room across it; otherwise it takes
    // the width of the given text or, when there is none, MaxLabelsWidth.
    const bool AlongAxis = (!FHorizontal && (AAngle == 90 || AAngle == 270)) ||
                           (FHorizontal && (AAngle == 0 || AAngle == 180));
    if (AlongAxis)
        return C->GetFontHeight();
    return Text.empty() ? MaxLabelsWidth() : C->TextWidth(Text);
}

void TChartAxis::CalcRect(TRect& R, bool InflateChartRectangle)
{
    // FShowsDateTime is refreshed first because the increment functions read it.
    FShowsDateTime = IsDateTime();
    // The left and top axes grow outward towards smaller coordinates.
    const bool Backward = FHorizontal ? FOtherSide : !FOtherSide;
    // Without inflating, positions are derived only from R's edge: the axis line, then the ticks
    // outward, then the labels, then the title.
    if (!InflateChartRectangle) {
        const int Outward = Backward ? -1 : 1;
        FAxisLinePos = ApplyPosition(GetRectangleEdge(R), R);
        FLabelsPos = FAxisLinePos + Outward * SizeTickAxis();
        FTitlePos = FLabelsPos + Outward * SizeLabels();
        return;
    }
    // Shrinks R on the axis's side by the given amount and returns the new edge there.
    auto Cut = [&](int Amount) {
        if (FHorizontal) {
            if (FOtherSide)
                R.Top += Amount;
            else
                R.Bottom -= Amount;
        } else {
            if (FOtherSide)
                R.Right -= Amount;
            else
                R.Left += Amount;
        }
        return GetRectangleEdge(R);
    };
    // The title is cut first, then the labels, then the wall and ticks, so the title lies
    // outermost.
    if (IsDepth)
        FTitlePos = FOtherSide ? R.Right : R.Left;
    else if (FTitle->Visible() && !FTitle->Caption().empty())
        FTitlePos = Cut(InternalCalcSize(FTitle->Font(), FTitle->Angle(), FTitleSize, FTitle->Caption()));
    if (FLabels)
        FLabelsPos = Cut(SizeLabels());
    const int Rest = FChart->CalcWallSize(this) + SizeTickAxis();
    if (Rest > 0)
        Cut(Rest);
    // ApplyPosition uses the final R, after every cut.
    FTitlePos = ApplyPosition(FTitlePos, R);
    FLabelsPos = ApplyPosition(FLabelsPos, R);
}

TRect TChartAxis::AxisRect() const
{
    const int AlongMin = std::min(FPixelStart, FPixelEnd);
    const int AlongMax = std::max(FPixelStart, FPixelEnd);
    int A, B;
    // The band runs from the labels to the axis line and extends ChAxisClickGap beyond the line,
    // on whichever side the labels lie.
    if (FLabelsPos < FAxisLinePos) {
        A = FLabelsPos;
        B = FAxisLinePos + ChAxisClickGap;
    } else {
        A = FAxisLinePos - ChAxisClickGap;
        B = FLabelsPos;
    }
    if (FHorizontal)
        return {AlongMin, A, AlongMax, B};
    return {A, AlongMin, B, AlongMax};
}

bool TChartAxis::Clicked(int X, int Y)
{
    if (!FChart->IsAxisVisible(this))
        return false;
    TRect R = AxisRect();
    // In 3D the band is projected, with axes on the other side placed at full depth.
    if (FChart->View3D())
        R = FChart->ChartCanvas()->CalcRect3D(R, FOtherSide ? FChart->DepthWidth : 0);
    // The right and bottom edges lie outside the band.
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}
