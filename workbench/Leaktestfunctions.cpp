/*
 * Runs the leak test. Start snapshots a channel's pressure from its TSignalStats; after that, each
 * AddSample reads the pressure again and recomputes the final pressure, the drop per second and
 * the volume lost. The test ends when the monotonic elapsed time reaches the test time. Pressures
 * are kept in cmH2O and converted to the chosen unit only for the curve, the axis, the labels and
 * the texts. The plot's series belongs to a holder component that learns through free notification
 * if a chart frees it first.
 */
#include "workbench/Leaktestfunctions.h"

#include "analyzer/Units.h"
#include "chart/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/core/Classes.h"
#include "platform/controls/StdCtrls.h"
#include "workbench/Plotfunctions.h"

#include <cmath>

// Owns the test's series, which a chart that is freed first frees with its
// other series: the holder then forgets it instead of freeing it twice.
class TLeakTest::TSeriesHolder : public TComponent {
public:
    // The series has no owner, so it is freed by the holder or by the chart it is parented to.
    // FreeNotification makes the series report its freeing to the holder.
    TSeriesHolder() : TComponent(nullptr), FSeries(new TFastLineSeries(nullptr))
    {
        FSeries->FreeNotification(this);
    }
    // The notification is removed before the delete, so the dying series does not notify a holder
    // that is itself being destroyed.
    ~TSeriesHolder() override
    {
        if (FSeries) {
            FSeries->RemoveFreeNotification(this);
            delete FSeries;
        }
    }
    TFastLineSeries* Series() const { return FSeries; }

protected:
    // When opRemove arrives for the series, another owner is freeing it. Forgetting it keeps the
    // destructor from deleting it again, and Series() then returns null, which SetChart and Start
    // check before use.
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        if (Operation == opRemove && AComponent == FSeries)
            FSeries = nullptr;
        TComponent::Notification(AComponent, Operation);
    }

private:
    TFastLineSeries* FSeries;
};

namespace {

// Skips labels that were never bound.
void SetCaptionOf(TLabel* Label, const std::string& Text)
{
    if (Label)
        Label->SetCaption(Text);
}

}  // namespace

// Both clocks start at construction, so the elapsed time reads zero before any test. The four
// results start as NoValue, meaning absent.
TLeakTest::TLeakTest()
    : FStartTime(Now())
    , FLastTime(FStartTime)
    , FStartTick(MonotonicMs())
    , FLastTick(FStartTick)
    , FInitialPressure(NoValue)
    , FFinalPressure(NoValue)
    , FVolumeLost(NoValue)
    , FLeakRate(NoValue)
    , FSeries(std::make_unique<TSeriesHolder>())
{
    // A gap point moves the pen instead of drawing to it.
    FSeries->Series()->SetIgnoreNulls(false);
}

TLeakTest::~TLeakTest() = default;

TFastLineSeries* TLeakTest::Series() const
{
    return FSeries->Series();
}

void TLeakTest::SetChart(TChart* Chart, TColor Colour)
{
    FChart = Chart;
    FColour = Colour;
    if (TFastLineSeries* S = Series()) {
        S->SetParentChart(Chart);
        S->SetSeriesColor(Colour);
    }
}

void TLeakTest::SetLabels(TLabel* Title, TLabel* Units, TLabel* Units2, TLabel* Max, TLabel* Min, TLabel* Avg,
                          TLabel* Current)
{
    FTitleLabel = Title;
    FUnitsLabel = Units;
    FUnitsLabel2 = Units2;
    FMaxLabel = Max;
    FMinLabel = Min;
    FAvgLabel = Avg;
    FCurrentLabel = Current;
}

// A null source clears FSource, so IsRunning stays false and AddSample, UpdatePlot and the texts
// treat the test as absent.
void TLeakTest::Start(const TSignalStats* Source, float Compliance, TDateTime TestTime, TUnitCode Unit)
{
    FSource = Source;
    if (!Source) {
        FRunning = false;
        return;
    }
    // A copy of the source's statistics, reset and set to cmH2O, gathers the test's own min, max,
    // mean and smoothed values. The source itself is only read.
    FStats = *Source;
    FStats.Setup(Source->LongName(), Source->ShortName(), ucCmH2O, ucCmH2O, Source->Decimals(), -1.0f);
    FStats.Reset();

    FStartTime = Now();
    FLastTime = FStartTime;
    FStartTick = MonotonicMs();
    FLastTick = FStartTick;
    FCompliance = Compliance;
    FInitialPressure = Source->CurrentIn(ucCmH2O);
    FStats.AddSample(FInitialPressure);
    FFinalPressure = NoValue;
    FVolumeLost = NoValue;
    FLeakRate = NoValue;
    FTestTime = TestTime;

    // A unit outside ucCmH2O to ucInHg falls back to cmH2O.
    FUnit = Unit >= ucCmH2O && Unit <= ucInHg ? Unit : ucCmH2O;
    if (TFastLineSeries* S = Series())
        S->Clear();
    FInGap = false;
    FLastY = 0;
    // The bottom axis is in seconds: a ten-minute test time is 600 s, with ticks every 120 s. A 40
    // cmH2O start shown in cmH2O gives a left axis of 0 to 42.
    if (FChart) {
        const double Seconds = TestTime * SecsPerDay;
        if (Seconds > 0) {
            FChart->BottomAxis()->SetMinMax(0, Seconds);
            FChart->BottomAxis()->SetDesiredIncrement(0.2 * Seconds);
        }
        // An absent, zero or negative start pressure leaves the axis as it
        // was rather than an empty or inverted range.
        const float Shown = InTestUnit(FInitialPressure);
        if (Shown != NoValue && Shown > 0)
            FChart->LeftAxis()->SetMinMax(0, 1.05 * Shown);
    }
    UpdateTitle();
    FRunning = true;
}

double TLeakTest::ElapsedSeconds() const
{
    return static_cast<double>(FLastTick - FStartTick) * 0.001;
}

void TLeakTest::AddSample()
{
    if (!IsRunning())
        return;
    FLastTime = Now();
    FLastTick = MonotonicMs();
    const double t = ElapsedSeconds();
    // The test time is converted to milliseconds and compared with the ticks, so ten minutes is
    // 600000 ms. A zero test time is reached on the first sample.
    const bool Reached = FLastTick - FStartTick >= std::llround(FTestTime * MSecsPerDay);

    float p = FSource->CurrentIn(ucCmH2O);
    FStats.AddSample(p);
    // Until the test time the smoothed pressure counts; the sample that
    // reaches it keeps its raw value.
    if (!Reached)
        p = FStats.Smoothed();

    // An absent reading, or an absent start pressure, makes all three results absent.
    if (p == NoValue || FInitialPressure == NoValue) {
        FFinalPressure = NoValue;
        FVolumeLost = NoValue;
        FLeakRate = NoValue;
    } else {
        FFinalPressure = p;
        // For a start of 40 and a reading of 37 cmH2O after 60 s with compliance 2, the volume
        // lost is 6 mL and the rate is 0.05 cmH2O/s.
        const float d = FInitialPressure - p;
        FVolumeLost = d * FCompliance;
        // At zero elapsed seconds the rate is 0 instead of a division by zero.
        FLeakRate = t > 0 ? static_cast<float>(d / t) : 0.0f;
    }

    if (Reached)
        FRunning = false;
    UpdatePlot();
}

// Ends the test even when the extra sample has not reached the test time.
void TLeakTest::Stop()
{
    if (!IsRunning())
        return;
    AddSample();
    FRunning = false;
}

// Plots the raw current pressure, not the smoothed one. An absent reading adds a gap point at the
// last plotted height, which leaves the axis unchanged.
void TLeakTest::UpdatePlot()
{
    if (!FSource || !FRunning)
        return;
    if (TFastLineSeries* S = Series()) {
        const float Y = InTestUnit(FSource->CurrentIn(ucCmH2O));
        const bool Gap = Y == NoValue;
        AddPointOrGap(*S, ElapsedSeconds(), Gap ? FLastY : Y, Gap, FColour, FInGap);
        if (!Gap) {
            FLastY = Y;
            WidenAxisTo(Y);
        }
    }
    // The statistics are switched to the test's unit only while the labels are formatted, then set
    // back to cmH2O.
    FStats.SetDisplayUnit(FUnit);
    SetCaptionOf(FMinLabel, FStats.FormatMin(false));
    SetCaptionOf(FMaxLabel, FStats.FormatMax(false));
    SetCaptionOf(FAvgLabel, FStats.FormatMean(false));
    SetCaptionOf(FCurrentLabel, FStats.FormatSmoothed(false));
    FStats.SetDisplayUnit(ucCmH2O);
}

float TLeakTest::InTestUnit(float CmH2O) const
{
    return CmH2O == NoValue ? NoValue : ConvertUnits(ucCmH2O, FUnit, CmH2O);
}

// With an axis of 0 to 42, a Y of 45 sets the maximum to 47.25. A Y of -2 sets the minimum to
// -2.1.
void TLeakTest::WidenAxisTo(float Y)
{
    if (!FChart)
        return;
    TChartAxis* Axis = FChart->LeftAxis();
    const double Margin = 0.05 * std::fabs(Y);
    if (Y > Axis->Maximum())
        Axis->SetMaximum(Y + Margin);
    if (Y < Axis->Minimum())
        Axis->SetMinimum(Y - Margin);
}

std::string TLeakTest::TitleText() const
{
    std::string Title = "Leak Test";
    if (FSource)
        Title += " (" + FSource->LongName() + ")";
    return Title;
}

// The units label moves to 5 pixels right of the title, because the title's width changes with the
// channel name.
void TLeakTest::UpdateTitle()
{
    if (FTitleLabel) {
        FTitleLabel->SetCaption(TitleText());
        if (FUnitsLabel)
            FUnitsLabel->SetLeft(FTitleLabel->Left() + FTitleLabel->Width() + 5);
    }
    SetCaptionOf(FUnitsLabel, UnitText());
    SetCaptionOf(FUnitsLabel2, UnitText());
}

std::string TLeakTest::UnitText() const
{
    return UnitName(FSource ? FUnit : ucCmH2O);
}

// The decimals follow the source's display unit, not the test's unit.
int TLeakTest::GetDecimals() const
{
    return DecimalsFor(ucCmH2O, FSource ? FSource->DisplayUnit() : ucCmH2O);
}

// Without a source, the stored cmH2O value is returned as it is.
float TLeakTest::GetInitialPressure() const
{
    return FSource ? ConvertUnits(ucCmH2O, FUnit, FInitialPressure) : FInitialPressure;
}

float TLeakTest::GetFinalPressure() const
{
    return FSource ? ConvertUnits(ucCmH2O, FUnit, FFinalPressure) : FFinalPressure;
}

float TLeakTest::GetLeakRate() const
{
    return FSource ? ConvertUnits(ucCmH2O, FUnit, FLeakRate) : FLeakRate;
}

std::string TLeakTest::InitialPressureText(bool WithUnit) const
{
    std::string Text = FormatNumber(GetDecimals(), GetInitialPressure());
    return WithUnit ? Text + " " + UnitText() : Text;
}

std::string TLeakTest::FinalPressureText(bool WithUnit) const
{
    std::string Text = FormatNumber(GetDecimals(), GetFinalPressure());
    return WithUnit ? Text + " " + UnitText() : Text;
}

std::string TLeakTest::LeakRateText(bool WithUnit) const
{
    // The rate shows one decimal more than the pressures.
    std::string Text = FormatNumber(GetDecimals() + 1, GetLeakRate());
    return WithUnit ? Text + " " + UnitText() + "/sec" : Text;
}

std::string TLeakTest::VolumeLostText(bool WithUnit) const
{
    std::string Text = FormatNumber(DecimalsFor(ucML, ucML), FVolumeLost);
    return WithUnit ? Text + " mL" : Text;
}

std::string TLeakTest::ComplianceText(bool WithUnit) const
{
    std::string Text = FormatNumber(DecimalsFor(ucMLPerCmH2O, ucMLPerCmH2O), FCompliance);
    return WithUnit ? Text + " ml/cmH2O" : Text;
}

// Milliseconds divided by milliseconds per day give a TDateTime. For example, 90000 ms is
// formatted as "00:01:30".
TDateTime TLeakTest::GetElapsedTime() const
{
    return static_cast<double>(FLastTick - FStartTick) / MSecsPerDay;
}

std::string TLeakTest::ElapsedTimeText() const
{
    return FormatDateTime("hh:mm:ss", GetElapsedTime());
}

std::string TLeakTest::SignalNameText() const
{
    return FSource ? FSource->LongName() : std::string();
}

void TLeakTest::AddReportLines(TStrings* Lines, bool /*SummaryOnly*/) const
{
    Lines->Add("Leak Test on " + SignalNameText() + " (" + UnitText() + ")");
    Lines->Add(" ");
    Lines->Add("Final Pressure:   " + FinalPressureText(true));
    Lines->Add("Initial Pressure: " + InitialPressureText(true));
    Lines->Add("Leak Rate:        " + LeakRateText(true));
    Lines->Add("Test Time:        " + ElapsedTimeText());
    Lines->Add(" ");
    Lines->Add("Compliance:       " + ComplianceText(true));
    Lines->Add("Volume Lost:      " + VolumeLostText(true));
}

// When no title label is bound, the record's title comes from TitleText.
TPlotReportRecord TLeakTest::PlotRecord() const
{
    TPlotReportRecord R =
        PlotReportRecord(FChart, FTitleLabel, FUnitsLabel2, FCurrentLabel, FMinLabel, FMaxLabel, FAvgLabel);
    if (!FTitleLabel)
        R.Title = TitleText();
    return R;
}
