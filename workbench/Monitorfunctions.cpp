/*
 * Draws one sweeping monitor trace. AddPoint moves a sweep position by the sample counter's ticks
 * and plots at that position times 0.02 s. When the position passes the time span, the active and
 * inactive series swap: the finished sweep turns the shadow colour and the new one restarts at the
 * left. Attach must bind both series before AddPoint plots anything, and the labels are optional.
 * Show* methods rewrite a label only when its TShownValue reports new text, and Set*Text calls
 * make it forget the text it holds.
 */
#include "workbench/Monitorfunctions.h"

#include "analyzer/Types.h"
#include "analyzer/Units.h"
#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/controls/StdCtrls.h"
#include "workbench/Plotfunctions.h"

#include <algorithm>

namespace {

// One sample-counter tick in seconds.
constexpr float TickSeconds = 0.02f;

// A plot's labels are optional.
void SetCaptionOf(TLabel* Label, const std::string& Text)
{
    if (Label)
        Label->SetCaption(Text);
}

void ShowValueIn(TLabel* Label, TShownValue& Shown, const TSignalStats& Stats, float Value)
{
    // An empty optional means the label's text would not change.
    if (const std::optional<std::string> Text = Shown.NewText(Stats, Value))
        SetCaptionOf(Label, *Text);
}

}  // namespace

void TMonitorPlotInfo::Attach(TChart* Chart, TFastLineSeries* SeriesA, TFastLineSeries* SeriesB)
{
    FChart = Chart;
    FSeriesA = SeriesA;
    FSeriesB = SeriesB;
    FActiveSeries = SeriesA;
    FInactiveSeries = SeriesB;
    // Starting at true makes the first wrap flip it to false and pick SeriesB, so the series
    // alternate A, B, A.
    FSwapped = true;
    for (TFastLineSeries* S : {SeriesA, SeriesB}) {
        if (!S)
            continue;
        S->SetAutoRepaint(false);
        S->SetFastPen(true);
        // A gap point moves the pen instead of drawing to it.
        S->SetIgnoreNulls(false);
    }
    Clear(true);
}

void TMonitorPlotInfo::AttachLabels(TLabel* Title, TLabel* Units, TLabel* Units2, TLabel* Max, TLabel* Min,
                                    TLabel* Avg, TLabel* Current)
{
    FTitleLabel = Title;
    FUnitsLabel = Units;
    FUnitsLabel2 = Units2;
    FMaxLabel = Max;
    FMinLabel = Min;
    FAvgLabel = Avg;
    FCurrentLabel = Current;
    // New labels get written by the next Show*, even if the value is unchanged.
    for (TShownValue* Shown : {&FMinShown, &FMaxShown, &FAvgShown, &FCurrentShown})
        Shown->Forget();
}

void TMonitorPlotInfo::SetColours(TColor Active, TColor Shadow)
{
    FActiveColour = Active;
    if (Shadow != clNone)
        FShadowColour = Shadow;
}

bool TMonitorPlotInfo::AddPoint(float Y, int32_t Counter)
{
    if (!FActiveSeries || !FInactiveSeries)
        return false;
    // Counters from 100 to 103 give 3 ticks (0.06 s). A repeated or backward counter, as after
    // Clear's 0xFFFF, counts as one tick.
    int32_t Delta = Counter - FLastCounter;
    if (Delta <= 0)
        Delta = 1;
    FLastCounter = Counter;

    FSweepPos += Delta;
    // FTimeSpan * 50 is the span in ticks, since one tick is 0.02 s. A 30 s span wraps once the
    // position passes 1500.
    const bool Wrapped = FSweepPos > FTimeSpan * 50;
    if (Wrapped)
        FSweepPos = 0;
    const double X = FSweepPos * TickSeconds;

    if (FActiveSeries->SeriesColor() != FActiveColour)
        FActiveSeries->SetSeriesColor(FActiveColour);

    if (Wrapped) {
        // The finished sweep keeps its points but turns the shadow colour.
        FActiveSeries->SetSeriesColor(FShadowColour);
        FSwapped = !FSwapped;
        FInactiveSeries = FActiveSeries;
        FActiveSeries = FSwapped ? FSeriesA : FSeriesB;
        if (FChart) {
            TChartSeriesList& List = FChart->SeriesList();
            // The new active series takes slot 1, after the shadow one, in the chart's list.
            if (List.Count() >= 2) {
                List.Put(0, FInactiveSeries);
                List.Put(1, FActiveSeries);
            }
        }
        FActiveSeries->SetActive(true);
        // Without ShowPrevious the finished sweep is hidden as soon as it is replaced.
        if (!FShowPrevious)
            FInactiveSeries->SetActive(false);
        FActiveSeries->SetSeriesColor(FActiveColour);
        FActiveSeries->Clear();
        // The new sweep starts where the old one ended, unless that end
        // was a gap.
        FActiveSeries->AddXY(X, FLastY, "", FInGap ? clNone : FActiveColour);
    }

    // A gap keeps the last good value, so nothing scales or prints to
    // NoValue.
    const bool Gap = Y == NoValue;
    AddPointOrGap(*FActiveSeries, X, Gap ? FLastY : Y, Gap, FActiveColour, FInGap);
    if (!Gap)
        FLastY = Y;

    // Resets the bottom axis's maximum to the span whenever it differs.
    if (FChart && FChart->BottomAxis()->Maximum() != FTimeSpan)
        FChart->BottomAxis()->SetMaximum(FTimeSpan);
    return Wrapped;
}

void TMonitorPlotInfo::Clear(bool ResetPosition)
{
    FLastY = 0;
    FInGap = false;
    if (ResetPosition) {
        FSweepPos = 0;
        // With 0xFFFF, any first counter up to 0xFFFF yields a delta of 0 or less, so it advances
        // one tick.
        FLastCounter = 0xFFFF;
    }
    if (FSeriesA)
        FSeriesA->Clear();
    if (FSeriesB)
        FSeriesB->Clear();
}

void TMonitorPlotInfo::ConvertValues(TUnitCode From, TUnitCode To)
{
    for (TFastLineSeries* S : {FSeriesA, FSeriesB})
        if (S)
            ConvertPlottedValues(*S->YValues(), From, To);
    // FLastY is converted too, because the next wrap and any gap reuse it.
    FLastY = ConvertUnits(From, To, FLastY);
    if (FChart)
        ConvertAxisRange(*FChart->LeftAxis(), From, To);
}

void TMonitorPlotInfo::SetYRange(float A, float B, bool ClearPlot)
{
    // Equal bounds would give a zero-width axis, so the range is left as it was.
    if (A == B)
        return;
    const float Lo = A < B ? A : B;
    const float Hi = A < B ? B : A;
    if (!FChart)
        return;
    // For 0 and 100, M is 5: the axis runs from -5 to 105 with an increment of 1.
    const float M = (Hi - Lo) * 0.05f;
    FChart->LeftAxis()->SetMinMax(Lo - M, Hi + M);
    FChart->LeftAxis()->SetDesiredIncrement(M * 0.2f);
    if (ClearPlot)
        Clear(true);
}

bool TMonitorPlotInfo::OffAxis(float Y) const
{
    // NoValue is never off axis, since gaps are not drawn at it.
    if (!FChart || Y == NoValue)
        return false;
    const TChartAxis* Axis = FChart->LeftAxis();
    return Y < Axis->Minimum() || Y > Axis->Maximum();
}

void TMonitorPlotInfo::WidenYRange(float Lo, float Hi)
{
    // !(Lo <= Hi) also refuses NaN bounds. For an axis of -5 to 105, Lo -20 and Hi 80 give -25 to
    // 105 with an increment of 1.3.
    if (!FChart || !(Lo <= Hi))
        return;
    TChartAxis* Axis = FChart->LeftAxis();
    const float M = (Hi - Lo) * 0.05f;
    const double Min = std::min<double>(Axis->Minimum(), Lo - M);
    const double Max = std::max<double>(Axis->Maximum(), Hi + M);
    Axis->SetMinMax(Min, Max);
    Axis->SetDesiredIncrement((Max - Min) * 0.01);
}

void TMonitorPlotInfo::SetTimeSpan(float Seconds, bool ClearPlot)
{
    // A span of zero or less keeps the old span but still reapplies the axis. A 30 s span gives 6
    // s ticks.
    if (Seconds > 0)
        FTimeSpan = Seconds;
    if (FChart) {
        FChart->BottomAxis()->SetMinMax(0, FTimeSpan);
        FChart->BottomAxis()->SetDesiredIncrement(FTimeSpan * 0.2);
    }
    if (ClearPlot)
        Clear(true);
}

void TMonitorPlotInfo::SetCurrentText(const std::string& Text)
{
    // Forgetting makes the next ShowCurrent rewrite the label even if its value equals the one
    // before this text.
    FCurrentShown.Forget();
    SetCaptionOf(FCurrentLabel, Text);
}

void TMonitorPlotInfo::SetMinText(const std::string& Text)
{
    FMinShown.Forget();
    SetCaptionOf(FMinLabel, Text);
}

void TMonitorPlotInfo::SetMaxText(const std::string& Text)
{
    FMaxShown.Forget();
    SetCaptionOf(FMaxLabel, Text);
}

void TMonitorPlotInfo::SetAvgText(const std::string& Text)
{
    FAvgShown.Forget();
    SetCaptionOf(FAvgLabel, Text);
}

void TMonitorPlotInfo::ShowCurrent(const TSignalStats& Stats)
{
    ShowValueIn(FCurrentLabel, FCurrentShown, Stats, Stats.SmoothedValue());
}

void TMonitorPlotInfo::ShowMin(const TSignalStats& Stats)
{
    ShowValueIn(FMinLabel, FMinShown, Stats, Stats.MinValue());
}

void TMonitorPlotInfo::ShowMax(const TSignalStats& Stats)
{
    ShowValueIn(FMaxLabel, FMaxShown, Stats, Stats.MaxValue());
}

void TMonitorPlotInfo::ShowAvg(const TSignalStats& Stats)
{
    ShowValueIn(FAvgLabel, FAvgShown, Stats, Stats.MeanValue());
}

void TMonitorPlotInfo::SetTitle(const std::string& Text)
{
    if (!FTitleLabel)
        return;
    FTitleLabel->SetCaption(Text);
    // The units label follows 5 pixels after the title's new width.
    if (FUnitsLabel)
        FUnitsLabel->SetLeft(FTitleLabel->Left() + FTitleLabel->Width() + 5);
}

void TMonitorPlotInfo::SetUnits(const std::string& Text)
{
    SetCaptionOf(FUnitsLabel, Text);
    SetCaptionOf(FUnitsLabel2, Text);
}

TPlotReportRecord TMonitorPlotInfo::PlotRecord() const
{
    // The report takes the second units label, not the one beside the title.
    return PlotReportRecord(FChart, FTitleLabel, FUnitsLabel2, FCurrentLabel, FMinLabel, FMaxLabel, FAvgLabel);
}
