// Drawing one axis: its title, its labels (values, logarithmic powers,
// series marks or point texts), then the axis line, ticks and grids at the
// positions the labels collected.
#include "chart/engine/ChAxis.h"

#include "chart/axes/ChAxisGridPen.h"
#include "chart/axes/ChAxisItems.h"
#include "chart/axes/ChAxisTitle.h"
#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChMarks.h"
#include "chart/engine/ChSeries.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; the long result is
// narrowed to int.
int RoundHalfAway(double X) { return static_cast<int>(std::lround(X)); }

// Alignment by OtherSide + 2 x Horizontal: left axis right-aligned, right axis
// left-aligned, bottom axis centred below, top axis centred above.
constexpr int LabelAlignTable[4] = {2, 0, 6, 14};

// Counts the lines that DrawAxisLabel walks through, so a trailing separator opens no extra line:
// "a" is 1 line, "a" + separator + "b" is 2, and the same followed by another separator is still
// 2.
int CountLines(const std::string& Text)
{
    if (Text.empty())
        return 0;
    const int Separators = static_cast<int>(std::count(Text.begin(), Text.end(), ChLineSeparator));
    return Separators + (Text.back() != ChLineSeparator ? 1 : 0);
}

// A value within a billionth of an increment of a whole step is that step.
double SnapToSteps(double X)
{
    // Keeps trunc from losing a whole step to rounding: a quotient of 2.9999999999 becomes 3, so
    // trunc gives 3 rather than 2, while a genuine 2.5 stays 2.5.
    const double R = std::round(X);
    return std::fabs(X - R) < 1e-9 ? R : X;
}

}  // namespace

// ------------------------------------------------------------------ settings

void TChartAxis::Assign(TPersistent* Source)
{
    // A source of any other type goes to the base Assign. Pens, items and sub-objects are copied
    // member by member, and the plain fields through TChartAxisFields. Only after all settings are
    // in are the range and position values recomputed and the chart repainted.
    auto* S = dynamic_cast<TChartAxis*>(Source);
    if (S == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    FAxisPen->Assign(S->FAxisPen.get());
    FItems->CopyFrom(*S->FItems);
    TChartAxisFields::operator=(*S);
    FLabelsFont->Assign(S->FLabelsFont.get());
    FTicks->Assign(S->FTicks.get());
    FTicksInner->Assign(S->FTicksInner.get());
    FGrid->Assign(S->FGrid.get());
    FMinorTicks->Assign(S->FMinorTicks.get());
    FMinorGrid->Assign(S->FMinorGrid.get());
    FTitle->Assign(S->FTitle.get());
    IsDepth = S->IsDepth;
    InternalCalcRange();
    SetCalcPosValue();
    FChart->Invalidate();
}

// Each flag setter stores its value through the chart's SetBooleanProperty helper rather than
// writing the field directly.
void TChartAxis::SetRoundFirstLabel(bool Value) { FChart->SetBooleanProperty(FRoundFirstLabel, Value); }
void TChartAxis::SetLabelsOnAxis(bool Value) { FChart->SetBooleanProperty(FLabelsOnAxis, Value); }
void TChartAxis::SetTickOnLabelsOnly(bool Value) { FChart->SetBooleanProperty(FTickOnLabelsOnly, Value); }
void TChartAxis::SetLabelsExponent(bool Value) { FChart->SetBooleanProperty(FLabelsExponent, Value); }
void TChartAxis::SetLabelsMultiLine(bool Value) { FChart->SetBooleanProperty(FLabelsMultiLine, Value); }

// The chart repaints only when the style actually changes.
void TChartAxis::SetLabelStyle(TAxisLabelStyle Value)
{
    if (Value != FLabelStyle) {
        FLabelStyle = Value;
        FChart->Invalidate();
    }
}

void TChartAxis::SetLabelsAlign(TAxisLabelAlign Value)
{
    if (Value != FLabelsAlign) {
        FLabelsAlign = Value;
        FChart->Invalidate();
    }
}

// An explicit style wins. talAuto is worked out from the series on this axis.
TAxisLabelStyle TChartAxis::CalcLabelStyle()
{
    return FLabelStyle != talAuto ? FLabelStyle : InternalCalcLabelStyle();
}

// Gives talNone when no active series uses this axis, and talValue once one does. Returns talText
// at the first series that carries this axis's point labels and has a non-empty label on its first
// point. Only point 0 is checked, so a series labelled from its second point on stays talValue.
TAxisLabelStyle TChartAxis::InternalCalcLabelStyle()
{
    TAxisLabelStyle Result = talNone;
    for (int i = 0; i < FChart->SeriesCount(); ++i) {
        TChartSeries* S = FChart->Series(i);
        if (!S->Active() || !S->AssociatedToAxis(this))
            continue;
        Result = talValue;
        // True when the series' XLabels belong to this axis: a horizontal axis with a series whose
        // Y is mandatory, or a vertical axis with one whose Y is not.
        const bool CarriesOther = FHorizontal ? S->YMandatory() : !S->YMandatory();
        if (CarriesOther && S->Count() > 0 && !S->XLabel(0).empty())
            return talText;
    }
    return Result;
}

// ------------------------------------------------------------------ label texts

// Label texts an axis keeps: a few repaints' worth of ticks.
constexpr size_t MaxLabelTexts = 128;

// Date-time axes format with the user's format or with a default picked from the scale range.
// Numeric texts are cached per format, because the same tick values come back on every repaint.
std::string TChartAxis::FormattedLabelValue(double Value) const
{
    std::string Result;
    if (FShowsDateTime) {
        // Negative date values get no text at all.
        if (Value >= 0) {
            const std::string Fmt = FDateTimeFormat.empty() ? DateTimeDefaultFormat(FScaleRange) : FDateTimeFormat;
            Result = FormatDateTime(Fmt, Value);
        }
    } else {
        TLabelTexts& Cache = FLabelTexts;
        // The cache holds texts of a single format, so a change of format empties it.
        if (Cache.Format != FAxisValuesFormat) {
            Cache.Format = FAxisValuesFormat;
            Cache.Texts.clear();
        }
        // The scan compares values exactly and checks the sign bit as well, because == treats 0.0
        // and -0.0 as equal while they can format differently.
        for (const auto& [Known, Text] : Cache.Texts)
            if (Known == Value && std::signbit(Known) == std::signbit(Value))
                return Text;
        // The result then loses its leading minus when only zeros and separators follow it:
        // "-0.00" becomes "0.00", while "-0.01" keeps its sign.
        Result = FormatFloat(FAxisValuesFormat, Value);
        // A tiny negative rest of the step arithmetic never shows as "-0".
        if (Result.size() > 1 && Result[0] == '-' &&
            Result.find_first_not_of("0.,", 1) == std::string::npos)
            Result.erase(0, 1);
        // When the cache is full it is dropped whole rather than evicting one entry.
        if (Cache.Texts.size() >= MaxLabelTexts)
            Cache.Texts.clear();
        // NaN is never stored: it compares unequal to itself, so an entry for it could never be
        // found again.
        if (!std::isnan(Value))
            Cache.Texts.emplace_back(Value, Result);
    }
    return Result;
}

// With multi-line labels, each space becomes a line break: "12 kg" turns into two lines.
std::string TChartAxis::MultiLineLabel(std::string Text) const
{
    if (FLabelsMultiLine)
        std::replace(Text.begin(), Text.end(), ' ', ChLineSeparator);
    return Text;
}

// The user's OnGetAxisLabel may rewrite the text. A null series and index -1 tell it this is a
// value label rather than a point label. The text is split into lines only after the event has
// run.
std::string TChartAxis::LabelValue(double Value)
{
    std::string Result = FormattedLabelValue(Value);
    if (FChart->OnGetAxisLabel)
        FChart->OnGetAxisLabel(this, nullptr, -1, Result);
    return MultiLineLabel(std::move(Result));
}

// With custom items, the result is the widest item text, each measured in its own font, and the
// canvas keeps the last item's font. Otherwise the width depends on the label style.
int TChartAxis::MaxLabelsWidth()
{
    if (FItems->Count() > 0) {
        int W = 0;
        for (int i = 0; i < FItems->Count(); ++i) {
            TAxisItem* Item = FItems->Item(i);
            FChart->ChartCanvas()->AssignFont(Item->Font());
            int Lines = 0;
            const std::string Text = Item->Text().empty() ? LabelValue(Item->Value()) : Item->Text();
            W = std::max(W, FChart->MultiLineTextWidth(Text, Lines));
        }
        return W;
    }
    switch (CalcLabelStyle()) {
    case talValue: {
        // When the first label is rounded, the ends are measured as the drawing will show them.
        // Example: min 0.37, max 9.8, Inc 2 gives Lo = 2*trunc(0.185) = 0 and Hi = 2*trunc(4.9) =
        // 8.
        double Lo = FScaleMin, Hi = FScaleMax;
        const double Inc = IncrementFor(false);
        if (FRoundFirstLabel || (FShowsDateTime && FExactDateTime)) {
            if (Inc > 0) {
                Lo = Inc * std::trunc(SnapToSteps(FScaleMin / Inc));
                Hi = Inc * std::trunc(SnapToSteps(FScaleMax / Inc));
            }
        }
        // Measured on the texts the axis makes itself: the user's label
        // event is not asked while measuring.
        int W = std::max(LabelTextSize(true, MultiLineLabel(FormattedLabelValue(Lo))),
                         LabelTextSize(true, MultiLineLabel(FormattedLabelValue(Hi))));
        // Every label of the step, not only the ends: a label between them
        // may be the wider one ("-0.05" between "-0.1" and "0.45").
        if (!FShowsDateTime && !FLogarithmic && Inc > 0 && Hi >= Lo && (Hi - Lo) / Inc <= 200) {
            // Example: Lo 0, Hi 8, Inc 2 gives 4 steps, so k runs 1 to 3 and measures 6, 4 and 2;
            // both ends were measured above. The limit of 200 steps keeps this loop short.
            const long Steps = static_cast<long>(std::floor((Hi - Lo) / Inc + 1e-9));
            for (long k = 1; k < Steps; ++k) {
                double Value = Hi - static_cast<double>(k) * Inc;
                // A rounding rest such as 1e-17 is measured as 0, the text it will actually show.
                if (std::fabs(Value) < Inc * 1e-9)
                    Value = 0;
                W = std::max(W, LabelTextSize(true, MultiLineLabel(FormattedLabelValue(Value))));
            }
        }
        // One space is added as a margin between the labels and the axis.
        return W + FChart->ChartCanvas()->TextWidth(" ");
    }
    case talMark:
        return FChart->MaxMarkWidth();
    case talText:
        return FChart->MaxTextWidth();
    default:
        return 0;
    }
}

// ------------------------------------------------------------------ drawing at positions of one's own

void TChartAxis::CustomDraw(int APosLabels, int APosTitle, int APosAxis, bool GridVisible)
{
    // The pixel start and end are taken from the current layout; only the label, title and line
    // positions come from the caller.
    InternalCalcPositions();
    CustomDrawStartEnd(APosLabels, APosTitle, APosAxis, GridVisible, FPixelStart, FPixelEnd);
}

void TChartAxis::CustomDrawStartEnd(int APosLabels, int APosTitle, int APosAxis, bool GridVisible, int AStartPos,
                                    int AEndPos)
{
    // Draw and the helpers it calls read these fields, so they must be set before Draw runs.
    FLabelsPos = APosLabels;
    FTitlePos = APosTitle;
    FAxisLinePos = APosAxis;
    FPixelStart = AStartPos;
    FPixelEnd = AEndPos;
    RecalcSizeCenter();
    // The grid's visibility is forced to GridVisible for this one draw. OnChange is detached
    // first, so the temporary toggling reaches no change handler.
    const bool WasVisible = FGrid->Visible();
    TNotifyEvent Changed = std::move(FGrid->OnChange);
    FGrid->OnChange = nullptr;
    // The guard restores the visibility while the handler is still detached, then gives the
    // handler back, even if Draw throws.
    TScopeExit Restore([&] {
        FGrid->SetVisible(WasVisible);
        FGrid->OnChange = std::move(Changed);
    });
    FGrid->SetVisible(GridVisible);
    Draw(false);
}

void TChartAxis::CustomDrawMinMax(int APosLabels, int APosTitle, int APosAxis, bool GridVisible, double AMinimum,
                                  double AMaximum, double AIncrement)
{
    CustomDrawMinMaxStartEnd(APosLabels, APosTitle, APosAxis, GridVisible, AMinimum, AMaximum, AIncrement,
                             FPixelStart, FPixelEnd);
}

void TChartAxis::CustomDrawMinMaxStartEnd(int APosLabels, int APosTitle, int APosAxis, bool GridVisible,
                                          double AMinimum, double AMaximum, double AIncrement, int AStartPos,
                                          int AEndPos)
{
    // The axis is drawn with a temporary range. The guard puts back the minimum, maximum,
    // increment and Automatic flag and resets the scale to them, even if drawing throws, so the
    // axis's own settings are left as they were.
    const double OldMinimum = FMinimum, OldMaximum = FMaximum, OldIncrement = FIncrement;
    const bool OldAutomatic = FAutomatic;
    TScopeExit Restore([&] {
        FMinimum = OldMinimum;
        FMaximum = OldMaximum;
        FIncrement = OldIncrement;
        FAutomatic = OldAutomatic;
        SetScale(FMinimum, FMaximum);
    });
    // Automatic is cleared while the given bounds and increment are in force.
    FAutomatic = false;
    FMinimum = AMinimum;
    FMaximum = AMaximum;
    FIncrement = AIncrement;
    SetScale(FMinimum, FMaximum);
    CustomDrawStartEnd(APosLabels, APosTitle, APosAxis, GridVisible, AStartPos, AEndPos);
}

// ------------------------------------------------------------------ drawing

void TChartAxis::Draw(bool CalcPosAxis)
{
    // The order matters: the title first, then the labels, which fill FTickPixels as they go, and
    // last the ticks, grids and line, which draw at exactly those pixels.
    TCanvas3D* C = FChart->ChartCanvas();
    // The axis leaves a transparent background behind, also when drawing
    // fails: an opaque one, in whatever colour the last brush set, would
    // fill the cells of the texts drawn after it.
    TScopeExit ClearBackground([C] { C->SetBackMode(cbmTransparent); });
    // Evaluated once per draw; the label formatting reads this cached flag.
    FShowsDateTime = IsDateTime();
    // Only with CalcPosAxis is the line position taken from the chart rectangle's edge. Custom
    // draws pass false to keep the caller's position.
    if (CalcPosAxis)
        FAxisLinePos = ApplyPosition(GetRectangleEdge(FChart->ChartRect), FChart->ChartRect);

    // A horizontal title is centred along X at FPixelCenter, a vertical one along Y; a depth title
    // sits at the depth axis position.
    if (FTitle->Visible() && !FTitle->Caption().empty()) {
        if (IsDepth)
            DrawTitle(FTitlePos, DepthAxisPos());
        else if (FHorizontal)
            DrawTitle(FPixelCenter, FTitlePos);
        else
            DrawTitle(FTitlePos, FPixelCenter);
    }

    // Per-draw state is reset here. FLastLabelSize of -1 means no label has been placed yet, so
    // the first label always passes the gap check.
    FTickPixels.clear();
    // With alternate rows, a horizontal axis keeps its first label in the base row, while a
    // vertical axis moves its first label off it.
    FAlternateRow = FHorizontal;
    FLastLabelSize = -1;
    // Custom items replace the automatic labels entirely.
    const TAxisLabelStyle Style = FItems->Count() > 0 ? talNone : CalcLabelStyle();
    for (int i = 0; i < FItems->Count(); ++i) {
        TAxisItem* Item = FItems->Item(i);
        // Items outside the axis minimum and maximum get neither a tick nor a label.
        if (Item->Value() < FMinimum || Item->Value() > FMaximum)
            continue;
        const int Pixel = CalcPosValue(Item->Value());
        // With FTickOnLabelsOnly, PlaceAxisLabel adds the tick instead, and only for a label that
        // survives the gap check.
        if (!FTickOnLabelsOnly)
            AddTick(Pixel);
        if (Item->Visible())
            PlaceAxisLabel(Pixel, Item->Text().empty() ? LabelValue(Item->Value()) : Item->Text(), Item);
    }
    if (Style != talNone) {
        C->AssignFont(FLabelsFont.get());
        // DrawDefaultLabels may widen this step later and store the wider one.
        const double Inc = CalcIncrement();
        FLabelsIncrement = Inc;
        TDateTimeStep Step = dtNone;
        // The step starts at the one matching the user's increment, then climbs until its length
        // is at least Inc, stopping at one year.
        if (FShowsDateTime && FExactDateTime && FIncrement != 0) {
            Step = FindDateTimeStep(FIncrement);
            if (Step != dtNone)
                while (Inc > DateTimeStep[Step] && Step != dtOneYear)
                    Step = static_cast<TDateTimeStep>(Step + 1);
        }
        // Steps from half a month to a year have no fixed length, so labels are drawn for them
        // even when Inc is not positive.
        const bool LongStep = Step != dtNone && Step >= dtHalfMonth && Step <= dtOneYear;
        // An inverted scale, with max below min, gets no labels, but the line is still drawn
        // below.
        if ((Inc > 0 || LongStep) && FScaleMax >= FScaleMin) {
            if (Style == talValue) {
                // Priority: the user's next-label event first, then powers of the base for a
                // logarithmic axis with an automatic increment, else evenly stepped values.
                if (FChart->OnGetNextAxisLabel)
                    DrawCustomLabels(Inc, Step);
                else if (FLogarithmic && FIncrement == 0)
                    DrawLogLabels();
                else
                    DrawDefaultLabels(Inc, Step);
            } else if (Style == talMark) {
                DrawSeriesLabels(Style);
            } else if (Style == talText) {
                // Text labels on a depth axis are the series titles.
                if (IsDepth)
                    DrawDepthTitleLabels();
                else
                    DrawSeriesLabels(Style);
            }
        }
    }
    // Runs even when no label was drawn, so the axis line still appears.
    DrawTicksGridAndLine();
}

// A depth title is drawn at half the chart depth.
void TChartAxis::DrawTitle(int X, int Y)
{
    TCanvas3D* C = FChart->ChartCanvas();
    C->AssignFont(FTitle->Font());
    C->SetBackMode(cbmTransparent);
    if (IsDepth) {
        C->SetTextAlign(DepthAxisAlign());
        C->TextOut3D(X, Y, FChart->DepthWidth / 2, FTitle->Caption());
        return;
    }
    // Exponent splitting is suspended for the title, so a caption containing an E is not drawn as
    // mantissa and raised exponent; the rollback restores the flag afterwards.
    TValueRollback<bool> PlainTitle(FLabelsExponent, false);
    DrawAxisLabel(X, Y, FTitle.get(), FTitle->Caption(), FTitle->Angle());
}

// ------------------------------------------------------------------ value labels

void TChartAxis::DrawValueLabel(double Value)
{
    // Both the tick and the label are skipped at pixels outside the drawn range.
    const int Pixel = CalcPosValue(Value);
    if (ShowsLabelAt(Pixel)) {
        if (!FTickOnLabelsOnly)
            AddTick(Pixel);
        if (FLabels)
            PlaceAxisLabel(Pixel, LabelValue(Value));
    }
}

// The pixel must lie strictly inside the range unless labels on the axis ends are allowed. With
// start 50 and end 450, both 50 and 450 are rejected.
bool TChartAxis::ShowsLabelAt(int Pixel) const
{
    return FLabelsOnAxis || (FPixelStart < Pixel && Pixel < FPixelEnd);
}

// Steps of half a month and longer on exact date axes have no fixed length and must step the
// calendar.
bool TChartAxis::StepsCalendar(TDateTimeStep Step) const
{
    return FShowsDateTime && FExactDateTime && Step != dtNone && Step >= dtHalfMonth;
}

// Labels from the top of the scale down. The count of labels comes from a
// whole number of steps with a small tolerance at both ends, so that the
// rounding of the step arithmetic never loses the first or the last label.
void TChartAxis::DefaultLabelValues(double Inc, TDateTimeStep Step, const std::function<void(double)>& Label)
{
    // A step that would give 10000 or more labels gives none: a range of 1e6 with Inc 10 draws
    // nothing.
    if (Inc > 0 && std::fabs(FScaleRange / Inc) >= 10000)
        return;
    // Exact date labels, from one day up, start at the scale maximum rounded to the step by
    // ChRoundDate.
    const bool ExactDates = FShowsDateTime && FExactDateTime && Step != dtNone && Step >= dtOneDay;
    double V;
    // Rounding to a step multiple is used only when min and max print differently. Example: max
    // 9.8 and Inc 2 start at 8.
    if (ExactDates)
        V = ChRoundDate(FScaleMax, Step);
    else if (FloatToStr(FScaleMin) != FloatToStr(FScaleMax) && FRoundFirstLabel)
        V = Inc * std::trunc(SnapToSteps(FScaleMax / Inc));
    else
        V = FScaleMax;
    const double Tolerance = Inc * 1e-9;
    // The tolerance of a billionth of a step keeps a top value that lies a hair above max through
    // rounding as a label.
    while (V > FScaleMax + Tolerance)
        IncDecDateTime(false, V, Inc, Step);

    // A zero range, or a step too small to change the printed value, gives a single label.
    // Example: V = 1e20 with Inc 1 prints the same as V - Inc, which would otherwise make endless
    // equal labels.
    if (FScaleRangeIsZero || std::fabs(FScaleMax - FScaleMin) < 1e-10 || FloatToStr(V) == FloatToStr(V - Inc)) {
        Label(V);
        return;
    }
    if (StepsCalendar(Step)) {
        // Months and years have no fixed length: step the calendar.
        const double Limit = FScaleMin >= 0 ? (FScaleMin - MinAxisIncrement) / (1 + MinAxisIncrement) : FScaleMin;
        for (int Guard = 0; V >= Limit && Guard < 10000; ++Guard) {
            Label(V);
            IncDecDateTime(false, V, Inc, Step);
        }
        return;
    }
    const double Top = V;
    // Example: Top 0.3, min 0, Inc 0.1 gives 0.3/0.1 = 2.9999999999999996; adding 1e-9 lets floor
    // give 3, so the labels are 0.3, 0.2, 0.1 and 0.
    const long Steps = static_cast<long>(std::floor((Top - FScaleMin) / Inc + 1e-9));
    for (long k = 0; k <= Steps; ++k) {
        double Value = Top - static_cast<double>(k) * Inc;
        // 0.3 - 3*0.1 leaves about 5.6e-17, which becomes a plain 0 here.
        if (std::fabs(Value) < Tolerance)
            Value = 0;
        Label(Value);
    }
}

// Tries Inc times 1, 2, 5, 10, 20, 50 and so on. Each trial runs the same value walk as drawing,
// without drawing. It returns the first step whose labels all keep the gap. The canvas font must
// already be the labels font, because the sizes are measured with it.
double TChartAxis::StepKeepingGap(double Inc, TDateTimeStep Step)
{
    // Calendar steps have no multiples of one length.
    if (FLabelsGap <= 0 || !FLabels || Inc <= 0 || StepsCalendar(Step))
        return Inc;
    static constexpr double Factors[] = {1, 2, 5};
    for (double Power = 1; Power < 1e15; Power *= 10)
        for (double Factor : Factors) {
            const double Tried = Inc * Factor * Power;
            bool Clear = true;
            int LastPixel = 0, LastSize = -1;
            // LabelValue also calls the user's OnGetAxisLabel during these trials.
            DefaultLabelValues(Tried, Step, [&](double Value) {
                const int Pixel = CalcPosValue(Value);
                if (!Clear || !ShowsLabelAt(Pixel))
                    return;
                const int Size = LabelSizeAlong(LabelValue(Value), FLabelsAngle);
                if (Size < 0)
                    return;
                // Each label is compared only with the one before it, just as RoomForLabel does
                // while drawing.
                if (LastSize >= 0 && !KeepsGap(Pixel, Size, LastPixel, LastSize))
                    Clear = false;
                LastPixel = Pixel;
                LastSize = Size;
            });
            // A step as long as the scale leaves one label or two at its ends.
            if (Clear || Tried >= std::fabs(FScaleRange))
                return Tried;
        }
    // If no multiple up to 1e15 keeps the gap, the original step stands.
    return Inc;
}

void TChartAxis::DrawDefaultLabels(double Inc, TDateTimeStep Step)
{
    // The widened step is stored, so FLabelsIncrement always holds the step actually drawn.
    Inc = StepKeepingGap(Inc, Step);
    FLabelsIncrement = Inc;
    DefaultLabelValues(Inc, Step, [this](double Value) { DrawValueLabel(Value); });
}

void TChartAxis::DrawLogLabels()
{
    // No labels when the range is empty or the base cannot grow values.
    if (FScaleMin == FScaleMax || FLogarithmicBase <= 1)
        return;
    double Min = FScaleMin;
    double T;
    // Logarithms need positive values: a zero minimum becomes 0.1, and a negative one becomes a
    // rounded power of MinAxisRange.
    if (Min > 0) {
        T = RoundLogPower(Min);
    } else {
        // FScaleMin is replaced by Min until this function returns, so the bound tests and
        // CalcPosValue here use the positive lower end.
        Min = Min == 0 ? 0.1 : RoundLogPower(MinAxisRange);
        T = Min;
    }
    // The scale's lower end, for this draw only.
    TValueRollback<double> DrawnMin(FScaleMin, Min);
    {
        const double LogBase = std::log(FLogarithmicBase);
        // For the minor grid, a tick one power below is added. Minor ticks below the first label
        // then have a neighbour to divide. Example: min 5, base 10 gives 0.5.
        if (FMinorGrid->Visible()) {
            double U = T;
            if (T >= FScaleMin)
                U = std::pow(FLogarithmicBase, std::log(FScaleMin) / LogBase - 1);
            if (U < FScaleMin)
                AddTick(CalcPosValue(U));
        }
        bool Drawn = false;
        // Example: T = 1, base 10, max 2000 labels 1, 10, 100 and 1000.
        for (double V = T; V <= FScaleMax; V *= FLogarithmicBase)
            if (V >= FScaleMin) {
                DrawValueLabel(V);
                Drawn = true;
            }
        // When no power falls inside the scale, labels step linearly by T divided by the base.
        // Example: T = 1, base 10 gives steps of 0.1 across a scale of 2 to 8.
        if (!Drawn) {
            const double Step = std::pow(FLogarithmicBase, std::log(T) / LogBase - 1);
            for (double V = T; V <= FScaleMax && Step > 0; V += Step)
                if (V >= FScaleMin)
                    DrawValueLabel(V);
        }
        // When the first power already lies beyond max, a tick is still added there as a neighbour
        // for the minor grid.
        if (FMinorGrid->Visible() && T > FScaleMax)
            AddTick(CalcPosValue(T));
    }
}

// The user's event supplies labels one index at a time. If it stops at index 0, the default labels
// are drawn instead; a later stop just ends.
void TChartAxis::DrawCustomLabels(double Inc, TDateTimeStep Step)
{
    double V = FScaleMin;
    int Index = 0;
    bool InRange = true;
    // Stop is set to true before each call, so a handler that leaves it untouched ends the walk.
    bool Stop = true;
    do {
        Stop = true;
        FChart->OnGetNextAxisLabel(this, Index, V, Stop);
        if (Stop) {
            if (Index == 0)
                DrawDefaultLabels(Inc, Step);
            return;
        }
        // The walk ends at the first value outside the scale, allowing 1e-7 of slack, or after
        // 2001 labels.
        InRange = FScaleMin - 1e-7 <= V && V <= FScaleMax + 1e-7;
        if (InRange)
            DrawValueLabel(V);
        ++Index;
    } while (InRange && Index <= 2000 && !Stop);
}

// ------------------------------------------------------------------ series labels

void TChartAxis::DrawSeriesLabels(TAxisLabelStyle Style)
{
    // The visible indices of all active series on this axis are merged. For each index, the first
    // series in chart order with a non-empty text, after the event, gives both the text and the
    // position.
    std::vector<TChartSeries*> List;
    int First = -1, Last = -1;
    for (int i = 0; i < FChart->SeriesCount(); ++i) {
        TChartSeries* S = FChart->Series(i);
        if (!S->Active() || !S->AssociatedToAxis(this))
            continue;
        List.push_back(S);
        S->CalcFirstLastVisibleIndex();
        if (S->FirstVisibleIndex != -1 && (First == -1 || S->FirstVisibleIndex < First))
            First = S->FirstVisibleIndex;
        Last = std::max(Last, S->LastVisibleIndex);
    }
    if (List.empty() || First == -1)
        return;
    TCanvas3D* C = FChart->ChartCanvas();
    // Along is true when the text's width lies along the axis: upright text on a horizontal axis,
    // or text turned 90 or 270 on a vertical one.
    bool Along = FHorizontal;
    if (FLabelsAngle == 90 || FLabelsAngle == 270)
        Along = !Along;
    bool HasPrevious = false;
    int PrevPixel = 0, PrevHalf = 0;
    for (int i = First; i <= Last; ++i) {
        std::string Text;
        double Value = 0;
        bool Found = false;
        for (TChartSeries* S : List) {
            if (i < S->FirstVisibleIndex || i > S->LastVisibleIndex)
                continue;
            Text = Style == talMark ? S->GetMarkText(i) : S->XLabel(i);
            if (FChart->OnGetAxisLabel)
                FChart->OnGetAxisLabel(this, S, i, Text);
            if (Text.empty())
                continue;
            // Horizontal axes place by X value, vertical ones by Y value.
            Value = FHorizontal ? S->XValue(i) : S->YValue(i);
            Found = true;
            break;
        }
        if (!Found || Value < FScaleMin || Value > FScaleMax)
            continue;
        const int Pixel = CalcPosValue(Value);
        if (!FTickOnLabelsOnly)
            AddTick(Pixel);
        if (!FLabels)
            continue;
        int Lines = 0;
        // The size along the axis is the text width, or the number of lines times the font height.
        int Size = FChart->MultiLineTextWidth(Text, Lines);
        if (!Along)
            Size = C->GetFontHeight() * Lines;
        // With a separation, the half size becomes (size + size*0.02*separation)/2. Example: the
        // previous label sits at 100 with half 20, and the new one is 40 wide with separation 50,
        // giving 40. At pixel 150, 110 is below 120, so it is skipped; at 170, 130 clears 120.
        if (FLabelsSeparation != 0 && HasPrevious) {
            Size = (Size + static_cast<int>(std::trunc(Size * 0.02 * FLabelsSeparation))) / 2;
            const bool Clear = Pixel >= PrevPixel ? Pixel - Size >= PrevPixel + PrevHalf
                                                  : Pixel + Size <= PrevPixel - PrevHalf;
            if (!Clear)
                continue;
            PlaceAxisLabel(Pixel, Text);
            PrevPixel = Pixel;
            PrevHalf = Size;
        } else {
            // The first label, and every label when separation is zero, is placed with its plain
            // half size; without separation none is ever skipped.
            PlaceAxisLabel(Pixel, Text);
            PrevPixel = Pixel;
            PrevHalf = Size / 2;
        }
        HasPrevious = true;
    }
}

void TChartAxis::DrawDepthTitleLabels()
{
    if (FChart->CountActiveSeries() == 0)
        return;
    // One label per series index, from the truncated minimum to the truncated maximum.
    for (int i = static_cast<int>(std::trunc(FScaleMin)); i <= static_cast<int>(std::trunc(FScaleMax)); ++i) {
        // Each label is centred in its slot, counted from max: with max 3, index 0 sits at 2.5.
        const int Pixel = VertPosValue(FScaleMax - i - 0.5);
        if (!FTickOnLabelsOnly)
            AddTick(Pixel);
        if (!FLabels)
            continue;
        std::string Text = FChart->SeriesTitleLegend(i, true);
        if (FChart->OnGetAxisLabel)
            FChart->OnGetAxisLabel(this, nullptr, i, Text);
        PlaceAxisLabel(Pixel, Text);
    }
}

// ------------------------------------------------------------------ placing one label

int TChartAxis::LabelSizeAlong(const std::string& Text, int Angle)
{
    // Along the axis the text is centred on its pixel; a slanted label,
    // and those of alternate rows, are left as they come.
    const bool Upright = Angle == 0 || Angle == 180 || Angle == 360;
    const bool Turned = Angle == 90 || Angle == 270;
    // A result of -1 makes callers skip the gap check.
    if (FLabelsAlternate || !(Upright || Turned))
        return -1;
    int Lines = 0;
    const int Width = FChart->MultiLineTextWidth(Text, Lines);
    const int Height = FChart->ChartCanvas()->GetFontHeight() * std::max(Lines, 1);
    // Horizontal upright and vertical turned labels give their width; the other two cases give
    // lines times font height, with at least one line.
    return (FHorizontal ? Upright : Turned) ? Width : Height;
}

bool TChartAxis::KeepsGap(int Pixel, int Size, int OtherPixel, int OtherSize) const
{
    // Rounded up, and at least a pixel: labels that touch read as one.
    const int Gap = std::max(1, static_cast<int>((FLabelsGap * static_cast<long>(std::max(Size, OtherSize)) + 99) / 100));
    return 2 * std::abs(Pixel - OtherPixel) >= Size + OtherSize + 2 * Gap;
}

bool TChartAxis::RoomForLabel(int Pixel, const std::string& Text, int Angle)
{
    if (FLabelsGap <= 0)
        return true;
    const int Along = LabelSizeAlong(Text, Angle);
    if (Along < 0)
        return true;
    if (FLastLabelSize >= 0 && !KeepsGap(Pixel, Along, FLastLabelPixel, FLastLabelSize))
        return false;
    // Only a label that passes becomes the reference, so rejected labels do not push later ones
    // further out.
    FLastLabelPixel = Pixel;
    FLastLabelSize = Along;
    return true;
}

void TChartAxis::PlaceAxisLabel(int Pixel, const std::string& Text, TChCustomShape* Format)
{
    TCanvas3D* C = FChart->ChartCanvas();
    // The font is assigned first, because the gap check measures with it.
    C->AssignFont(Format != nullptr ? Format->Font() : FLabelsFont.get());
    // With a gap asked for, a label that would come closer to the one
    // before it is left out.
    if (!IsDepth && !RoomForLabel(Pixel, Text, FLabelsAngle))
        return;
    // The tick is added only after the gap test, so a left-out label also gets no tick.
    if (FTickOnLabelsOnly)
        AddTick(Pixel);
    C->Brush->SetStyle(bsClear);
    if (IsDepth) {
        C->SetTextAlign(DepthAxisAlign());
        int Depth = Pixel;
        // In orthogonal views, or at rotation 360, depth labels shift by half a font height.
        if (FChart->View3DOptions()->Orthogonal() || FChart->View3DOptions()->Rotation() == 360)
            Depth += C->GetFontHeight() / 2;
        // On the near side, a depth label moves left by half a "W" plus 2 pixels.
        const int X = FOtherSide ? FLabelsPos : FLabelsPos - C->TextWidth("W") / 2 - 2;
        C->TextOut3D(X, DepthAxisPos(), Depth, Text);
        return;
    }
    int Cross = FLabelsPos;
    // Every second label moves one font height away on horizontal axes, down for the bottom and up
    // for the other side. On vertical axes it moves by the widest label width.
    if (FLabelsAlternate) {
        if (!FAlternateRow) {
            if (FHorizontal)
                Cross += FOtherSide ? -C->GetFontHeight() : C->GetFontHeight();
            else
                Cross += FOtherSide ? MaxLabelsWidth() : -MaxLabelsWidth();
        }
        FAlternateRow = !FAlternateRow;
    }
    if (FHorizontal)
        DrawAxisLabel(Pixel, Cross, Format, Text, FLabelsAngle);
    else
        DrawAxisLabel(Cross, Pixel, Format, Text, FLabelsAngle);
}

// Picks an alignment by angle and side, shifts the start point for the number of lines, draws the
// optional frame, then draws the lines one by one. The frame code reads Align as follows: (Align &
// 6) == 2 puts the box left of X by its width, == 6 centres it, and Align >= 8 lifts it by its
// height.
void TChartAxis::DrawAxisLabel(int X, int Y, TChCustomShape* Format, const std::string& AText, int Angle)
{
    TCanvas3D* C = FChart->ChartCanvas();
    // Other picks the table entry: a bottom axis at angle 0 gets entry 2, value 6; a top axis gets
    // entry 3, value 14.
    const int Other = FOtherSide ? 1 : 0;
    const int H = C->GetFontHeight() / 2;
    int Align = 0;
    if (FHorizontal) {
        switch (Angle) {
        case 0:
        case 360:
            Align = LabelAlignTable[Other + 2];
            break;
        case 45:
            // At 45 degrees, the other side shifts by the width of "Wj" both ways.
            if (FOtherSide) {
                const int D = C->TextWidth("Wj");
                X -= D;
                Y -= D;
            } else {
                // Otherwise the label shifts left and down by its width times sin 45°: a text 100
                // wide shifts 71.
                const int D = RoundHalfAway(C->TextWidth(AText) * std::sin(std::numbers::pi / 4));
                X -= D;
                Y += D;
            }
            break;
        case 90:
            Align = LabelAlignTable[Other];
            X -= H;
            break;
        case 180:
            Align = LabelAlignTable[(1 - Other) + 2];
            break;
        case 270:
            Align = LabelAlignTable[1 - Other];
            X += H;
            break;
        default:
            break;
        }
    } else {
        switch (Angle) {
        case 0:
        case 360:
            // A non-default alignment puts the text against the outer edge of the label band:
            // right-aligned at X + SizeLabels on the other side, left-aligned at X - SizeLabels on
            // the near side.
            if (FLabelsAlign == alDefault) {
                Align = LabelAlignTable[Other];
            } else if (FOtherSide) {
                Align = 2;
                X += SizeLabels();
            } else {
                X -= SizeLabels();
            }
            Y -= H;
            break;
        case 90:
            Align = LabelAlignTable[2 + (1 - Other)];
            break;
        case 180:
            Align = LabelAlignTable[1 - Other];
            Y += H;
            break;
        case 270:
            Align = LabelAlignTable[2 + Other];
            break;
        default:
            break;
        }
    }

    int Z = FDepthPixel;
    std::string Text = AText;
    int Lines = CountLines(Text);
    // The font height is made negative at 180 and 270, so each line advance runs the other way for
    // flipped text. Total is the signed height of all lines.
    int F = C->GetFontHeight();
    if (Angle == 180 || Angle == 270)
        F = -F;
    int Total = F * Lines;
    // The loop adds F before drawing each line, so the start moves back by one line or by the
    // whole block. Example: font 12, 2 lines. A bottom axis draws at Y and Y+12, below the row; a
    // top axis first subtracts 24 and draws at Y-12 and Y, so the block ends at the row.
    if (FHorizontal) {
        if (Angle == 0)
            Y -= FOtherSide ? Total : F;
        else if (Angle == 180)
            Y -= FOtherSide ? F : Total;
        else if (Angle == 90 || Angle == 270)
            X -= RoundHalfAway(F * 0.5 * (Lines + 1));
    } else {
        // Centres the block about the pixel. Example: 1 line, font 12 subtracts H = 6 and then 12,
        // the loop adds 12, and the line is drawn at pixel - 6.
        if (Angle == 0 || Angle == 180)
            Y -= RoundHalfAway(F * 0.5 * (Lines + 1));
        else if (Angle == 90)
            X -= FOtherSide ? F : Total;
        else if (Angle == 270)
            X -= FOtherSide ? Total : F;
    }

    TChCustomShape* Shape = Format;
    // A frame is drawn only for a non-transparent format and non-empty text. It is as wide as the
    // text plus half a "W" on each side.
    if (Shape != nullptr && !Shape->Transparent() && !Text.empty()) {
        const int G = C->TextWidth("W") / 2;
        int Dummy = 0;
        const int W = FChart->MultiLineTextWidth(Text, Dummy);
        TRect R{X, Y + F, X + W, Y + F + C->GetFontHeight() * Lines};
        const int RH = R.Bottom - R.Top;
        // Align 8 or more lifts the box by its own height.
        if (Align >= 8) {
            R.Top -= RH;
            R.Bottom -= RH;
        }
        if ((Align & 6) == 2) {
            R.Left -= W;
            R.Right -= W;
        } else if ((Align & 6) == 6) {
            R.Left -= W / 2;
            R.Right -= W / 2;
        }
        R.Left -= G;
        R.Right += G;
        if (Z != 0)
            R = C->CalcRect3D(R, Z);
        Shape->DrawRectRotated(R, FLabelsAngle, Z);
        // The brush is cleared after the frame, so the text does not fill its own cell.
        C->Brush->SetStyle(bsClear);
    }

    // Labels sit on whatever lies under them: no text cell is filled.
    C->SetBackMode(cbmTransparent);
    C->SetTextAlign(Align);
    bool DoDraw = true;
    // The handler may rewrite the text or clear DoDraw; the lines are recounted from whatever text
    // it leaves.
    if (OnDrawLabel) {
        OnDrawLabel(this, X, Y, Z, Text, DoDraw);
        Lines = CountLines(Text);
    }
    if (DoDraw) {
        // Each pass draws the text up to the next separator and keeps the rest for the following
        // pass.
        for (int k = 0; k < Lines; ++k) {
            const size_t Sep = Text.find(ChLineSeparator);
            const std::string Line = Text.substr(0, Sep);
            Text = Sep == std::string::npos ? std::string() : Text.substr(Sep + 1);
            if (Angle == 0 || Angle == 360) {
                Y += F;
                // Only upright labels are split, at the first E in any case. Example: "1.5E3"
                // draws "1.5" full size and "3" raised.
                const size_t E = FLabelsExponent ? UpperCase(Line).find('E') : std::string::npos;
                if (E == std::string::npos) {
                    C->TextOut3D(X, Y, Z, Line);
                } else {
                    // Mantissa at full size, the exponent smaller and raised.
                    const std::string Mantissa = Line.substr(0, E);
                    const std::string Exponent = Line.substr(E + 1);
                    TFont* Font = C->Font;
                    const int Size = Font->Size();
                    // The exponent uses three quarters of the size, 9 for size 12, and is raised
                    // by half the font height less 2.
                    const int Raise = (C->GetFontHeight() - 1) / 2 - 2;
                    Font->SetSize(Size - Size / 4);
                    const int EW = C->TextWidth(Exponent);
                    // Right and centred alignment draw the exponent at X and the mantissa ending
                    // one pixel before it. Left alignment draws the mantissa first and the
                    // exponent after it.
                    if ((Align & 6) != 0) {
                        C->TextOut3D(X, Y - Raise, Z, Exponent);
                        Font->SetSize(Size);
                        C->TextOut3D(X - (EW + 1), Y, Z, Mantissa);
                    } else {
                        Font->SetSize(Size);
                        const int MW = C->TextWidth(Mantissa);
                        C->TextOut3D(X, Y, Z, Mantissa);
                        Font->SetSize(Size - Size / 4);
                        C->TextOut3D(X + MW + 1, Y - Raise, Z, Exponent);
                    }
                    Font->SetSize(Size);
                }
            } else if (Angle == 90 || Angle == 270) {
                X += F;
                C->RotateLabel3D(X, Y, Z, Line, Angle);
            } else if (Angle == 180) {
                Y += F;
                C->RotateLabel3D(X, Y, Z, Line, Angle);
            } else {
                C->RotateLabel3D(X, Y, Z, Line, Angle);
            }
        }
    }
    // The text alignment is reset, so later text on the canvas is not affected.
    C->SetTextAlign(0);
}

// ------------------------------------------------------------------ ticks, grid and axis line

void TChartAxis::DrawTick(int Pixel, int Direction, int Length)
{
    // Direction moves the start one pixel from the line, and the tick spans Direction times Length
    // pixels from there. The wall size keeps near-side ticks outside the wall.
    TCanvas3D* C = FChart->ChartCanvas();
    const int W = FChart->CalcWallSize(this);
    const bool Flat = !FChart->View3D();
    if (IsDepth) {
        const int X0 = FOtherSide ? FAxisLinePos + Direction : FAxisLinePos - Direction;
        const int X1 = FOtherSide ? X0 + Direction * Length : X0 - Direction * Length;
        C->HorizLine3D(std::min(X0, X1), std::max(X0, X1), DepthAxisPos(), Pixel);
        return;
    }
    if (FHorizontal) {
        if (FOtherSide) {
            const int Y0 = FAxisLinePos - Direction;
            C->VertLine3D(Pixel, Y0 - Direction * Length, Y0, FDepthPixel);
        } else {
            // Flat bottom and left ticks go through FlatLine, so Batched can collect them.
            const int Y0 = FAxisLinePos + W + Direction;
            if (Flat)
                FlatLine(Pixel, Y0, Pixel, Y0 + Direction * Length);
            else
                C->VertLine3D(Pixel, Y0, Y0 + Direction * Length, FDepthPixel);
        }
    } else {
        if (FOtherSide) {
            const int X0 = FAxisLinePos + W + Direction;
            C->HorizLine3D(X0, X0 + Direction * Length, Pixel, FDepthPixel);
        } else {
            const int X0 = FAxisLinePos - W - Direction;
            if (Flat)
                FlatLine(X0, Pixel, X0 - Direction * Length, Pixel);
            else
                C->HorizLine3D(X0 - Direction * Length, X0, Pixel, FDepthPixel);
        }
    }
}

void TChartAxis::DrawTicksGridAndLine()
{
    TCanvas3D* C = FChart->ChartCanvas();
    const TRect& R = FChart->ChartRect;
    const int W = FChart->CalcWallSize(this);
    C->Brush->SetStyle(bsClear);
    C->SetBackMode(cbmTransparent);

    // Order: line, ticks, grid, inner ticks, then minor ticks and minor grid, the latter two only
    // when major ticks exist.
    if (FAxisPen->Visible()) {
        C->AssignVisiblePen(FAxisPen.get());
        if (IsDepth) {
            // A depth axis line runs along Z, at the bottom edge on the other side and at the top
            // edge otherwise.
            const int Y = FOtherSide ? R.Bottom + FChart->CalcWallSize(FChart->BottomAxis()) - FDepthPixel
                                     : R.Top - FDepthPixel;
            C->ZLine3D(FAxisLinePos, Y, FPixelStart, FPixelEnd);
        } else if (FHorizontal) {
            // The near-side horizontal line stretches by the left and right wall widths to meet
            // the walls; the vertical line stretches by the bottom wall.
            if (FOtherSide)
                C->HorizLine3D(FPixelStart, FPixelEnd, FAxisLinePos, FDepthPixel);
            else
                C->HorizLine3D(FPixelStart - FChart->CalcWallSize(FChart->LeftAxis()),
                               FPixelEnd + FChart->CalcWallSize(FChart->RightAxis()), FAxisLinePos + W, FDepthPixel);
        } else {
            const int X = FOtherSide ? FAxisLinePos + W : FAxisLinePos - W;
            C->VertLine3D(X, FPixelStart, FPixelEnd + FChart->CalcWallSize(FChart->BottomAxis()), FDepthPixel);
        }
    }
    if (FTicks->Visible() && FTickLength != 0) {
        C->AssignVisiblePen(FTicks.get());
        Batched([&] {
            for (int P : FTickPixels)
                DrawTick(P, 1, FTickLength);
        });
    }
    // Every collected tick gets a grid line.
    DrawGrids(static_cast<int>(FTickPixels.size()));
    if (FTicksInner->Visible() && FTickInnerLength != 0) {
        C->AssignVisiblePen(FTicksInner.get());
        Batched([&] {
            for (int P : FTickPixels)
                DrawTick(P, -1, -FTickInnerLength);
        });
    }
    if (!FTickPixels.empty()) {
        if (FMinorTicks->Visible() && FMinorTickLength != 0) {
            C->AssignVisiblePen(FMinorTicks.get());
            Batched([&] { DrawMinorTicks(false); });
        }
        if (FMinorGrid->Visible()) {
            C->AssignVisiblePen(FMinorGrid.get());
            Batched([&] { DrawMinorTicks(true); });
        }
    }
}

// In flat 2D drawing, the lines go into FLines between Begin and End while FBatching routes
// FlatLine there. The guard closes the batch even if drawing throws. 3D and depth drawing skip
// batching, since their calls do not use FlatLine.
template <class F>
void TChartAxis::Batched(F Draw)
{
    if (FChart->View3D() || IsDepth) {
        Draw();
        return;
    }
    FLines.Begin(FChart->ChartCanvas());
    FBatching = true;
    TScopeExit Close([this] {
        FBatching = false;
        FLines.End();
    });
    Draw();
}

void TChartAxis::FlatLine(int X0, int Y0, int X1, int Y1)
{
    if (FBatching)
        FLines.Line(X0, Y0, X1, Y1);
    else
        FChart->ChartCanvas()->Line(X0, Y0, X1, Y1);
}

// The grid's clDefault colour draws in gray.
void TChartAxis::DrawGrids(int Count)
{
    if (!FGrid->Visible())
        return;
    TCanvas3D* C = FChart->ChartCanvas();
    C->SetBackMode(cbmTransparent);
    if (FGrid->Color() == clDefault)
        C->AssignVisiblePenColor(FGrid.get(), clGray);
    else
        C->AssignVisiblePen(FGrid.get());
    FChart->CheckPenWidth(C->Pen);
    Count = std::min(Count, static_cast<int>(FTickPixels.size()));
    Batched([&] {
        for (int i = 0; i < Count; ++i) {
            // A centred grid draws midway between consecutive ticks, with none before the first:
            // ticks at 100 and 140 give 120.
            if (!FGrid->Centered())
                DrawGridLine(FTickPixels[static_cast<size_t>(i)]);
            else if (i > 0)
                DrawGridLine(RoundHalfAway((FTickPixels[static_cast<size_t>(i)] + FTickPixels[static_cast<size_t>(i - 1)]) * 0.5));
        }
    });
}

void TChartAxis::DrawGridLine(int P)
{
    // Only pixels strictly inside the axis range get a grid line.
    if (!(FPixelStart < P && P < FPixelEnd))
        return;
    TCanvas3D* C = FChart->ChartCanvas();
    const TRect& R = FChart->ChartRect;
    // A depth grid line is drawn on the left wall and on the floor, at depth P.
    if (IsDepth) {
        C->VertLine3D(R.Left, R.Top, R.Bottom, P);
        C->HorizLine3D(R.Left, R.Right, R.Bottom, P);
        return;
    }
    if (!FChart->View3D()) {
        if (FHorizontal)
            FlatLine(P, R.Top + 1, P, R.Bottom);
        else
            FlatLine(R.Left + 1, P, R.Right, P);
        return;
    }
    const int Depth = FChart->DepthWidth;
    // With axes behind, the line goes on the back wall unless skipped. A side line runs along Z
    // from ZPosition percent of the depth to the full depth: depth 100 with ZPosition 50 runs from
    // 50 to 100.
    if (FChart->AxisBehind()) {
        if (!FSkipBackGrid) {
            if (FHorizontal)
                C->VertLine3D(P, R.Top, R.Bottom, Depth);
            else
                C->HorizLine3D(R.Left, R.Right, P, Depth);
        }
        const int Z0 = RoundHalfAway(Depth * FGrid->ZPosition() * 0.01);
        if (!FSkipSideGrid && Z0 != Depth) {
            if (FHorizontal)
                C->ZLine3D(P, FAxisLinePos, Z0, Depth);
            else
                C->ZLine3D(FAxisLinePos, P, Z0, Depth);
        }
    } else if (FHorizontal) {
        // Otherwise the grid is drawn in the front plane, at depth 0.
        C->VertLine3D(P, R.Top, R.Bottom, 0);
    } else {
        C->HorizLine3D(R.Left, R.Right, P, 0);
    }
}

void TChartAxis::DrawMinorTicks(bool IsGrid)
{
    // N equal parts per interval give FMinorTickCount marks inside it.
    const int N = FMinorTickCount + 1;
    auto Use = [&](int P) {
        if (!(FPixelStart < P && P < FPixelEnd))
            return;
        if (IsGrid)
            DrawGridLine(P);
        else
            DrawTick(P, 1, FMinorTickLength);
    };
    const size_t Count = FTickPixels.size();
    if (!FLogarithmic) {
        if (Count < 2)
            return;
        // The first interval's spacing also extends beyond both ends. Example: ticks 100 and 140,
        // count 3 gives G = 10, with 90, 80, 70 before the first. Signed G works whichever way the
        // pixels run.
        double G = (FTickPixels[1] - FTickPixels[0]) / static_cast<double>(N);
        for (int c = 1; c <= FMinorTickCount; ++c) {
            Use(FTickPixels[0] - RoundHalfAway(c * G));
            Use(FTickPixels[Count - 1] + RoundHalfAway(c * G));
        }
        // Within each interval, marks step back from the later tick: 130, 120, 110.
        for (size_t i = 1; i < Count; ++i) {
            G = (FTickPixels[i] - FTickPixels[i - 1]) / static_cast<double>(N);
            for (int j = 1; j <= FMinorTickCount; ++j)
                Use(FTickPixels[i] - RoundHalfAway(G * j));
        }
        return;
    }
    std::vector<double> Starts;
    // On logarithmic axes, each decade is divided in value, not in pixels. One extra decade below
    // and one above the ticks cover the ends.
    const double LastValue = CalcPosPoint(FTickPixels[Count - 1]);
    Starts.push_back(LastValue / FLogarithmicBase);
    for (int P : FTickPixels)
        Starts.push_back(CalcPosPoint(P));
    Starts.push_back(LastValue * FLogarithmicBase);
    // Equal starting values are divided only once.
    std::vector<double> Done;
    for (double V : Starts) {
        if (std::find(Done.begin(), Done.end(), V) != Done.end())
            continue;
        Done.push_back(V);
        // Example: V = 10, base 10, count 8 gives N = 9 and a span of 10, so marks fall at 20
        // through 90, and only those inside the scale are drawn.
        const double Span = (V * FLogarithmicBase - V) / N;
        for (int k = 1; k <= FMinorTickCount; ++k) {
            const double M = V + k * Span;
            if (M >= FScaleMin && M <= FScaleMax)
                Use(CalcPosValue(M));
        }
    }
}
