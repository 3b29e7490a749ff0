/*
 * Runs the trend test on a stream of parameter records. Start fixes the parameter, its limits and
 * the first record; AddParameters counts each later record and keeps the ones out of limits; Stop
 * freezes the end time. The value and text getters read the first and the latest record. The
 * report writer takes a summary block followed by one block per kept incident.
 */
#include "workbench/Trendtestfunctions.h"

#include "analyzer/Functions.h"
#include "analyzer/Units.h"
#include "platform/core/Classes.h"
#include "reports/Reportfunctions.h"

#include <algorithm>

// Start and end are the same moment, so the elapsed time reads zero before any Start; the incident
// store is sized once and reused.
TTrendTest::TTrendTest()
    : FIncidents(MaxIncidents)
    , FStartTime(Now())
    , FEndTime(FStartTime)
    , FStartTick(MonotonicMs())
    , FEndTick(FStartTick)
{
}

void TTrendTest::Start(int32_t ParamId, float MinLimit, float MaxLimit, TParameterStruct Params)
{
    // -1 means nothing is stored yet, so the next incident goes to index 0.
    FLastIncident = -1;
    FParamId = ParamId;
    FRunning = true;
    FTestCount = 0;
    FIncidentCount = 0;
    FInitialParams = Params;
    FCurrentParams = Params;
    FMinLimit = MinLimit;
    FMaxLimit = MaxLimit;
    FInitialValue = Params.GetValue(ParamId);
    FStartTime = Now();
    FEndTime = FStartTime;
    FStartTick = MonotonicMs();
    FEndTick = FStartTick;
}

bool TTrendTest::AddParameters(TParameterStruct Params)
{
    // Records arriving while stopped are neither tests nor incidents.
    if (!FRunning)
        return false;
    const float v = Params.GetValue(FParamId);
    FCurrentParams = Params;
    ++FTestCount;
    // The limits themselves are accepted.
    if (v != NoValue && v <= FMaxLimit && v >= FMinLimit)
        return false;
    // With limits 475 to 525, a value of 525 passes, while 525.1 or a missing value is an
    // incident.
    ++FIncidentCount;
    // Only the first 1,000 incidents are stored, stamped with their arrival time. Later ones are
    // counted but dropped, so IncidentCount can exceed LastIncident() + 1.
    if (FLastIncident + 1 < MaxIncidents) {
        ++FLastIncident;
        Params.SetTime(Now());
        FIncidents[static_cast<size_t>(FLastIncident)] = Params;
    }
    return true;
}

bool TTrendTest::Stop()
{
    FRunning = false;
    FEndTime = Now();
    FEndTick = MonotonicMs();
    return FIncidentCount > 0;
}

float TTrendTest::GetInitialValue(int32_t Id) const
{
    return FInitialParams.GetValue(IdOrTested(Id));
}

float TTrendTest::GetCurrentValue(int32_t Id) const
{
    return FCurrentParams.GetValue(IdOrTested(Id));
}

std::string TTrendTest::InitialValueText(int32_t Id, bool WithUnit) const
{
    return FInitialParams.ValueText(IdOrTested(Id), WithUnit);
}

std::string TTrendTest::CurrentValueText(int32_t Id, bool WithUnit) const
{
    return FCurrentParams.ValueText(IdOrTested(Id), WithUnit);
}

std::string TTrendTest::MinLimitText() const
{
    return FormatNumber(TParameterStruct::GetDecimals(FParamId), FMinLimit);
}

std::string TTrendTest::MaxLimitText() const
{
    return FormatNumber(TParameterStruct::GetDecimals(FParamId), FMaxLimit);
}

float TTrendTest::GetPercentDifference(int32_t Id) const
{
    return PercentDifference(GetInitialValue(Id), GetCurrentValue(Id));
}

std::string TTrendTest::PercentDifferenceText(int32_t Id, bool WithPercent) const
{
    const std::string Text = FormatPercentDifference(GetInitialValue(Id), GetCurrentValue(Id), "0.0", false);
    return WithPercent ? Text + " %" : Text;
}

std::string TTrendTest::TestCountText() const
{
    return IntToStr(FTestCount);
}

std::string TTrendTest::IncidentCountText() const
{
    return IntToStr(FIncidentCount);
}

std::string TTrendTest::ParameterNameText() const
{
    return TParameterStruct::NameText(FParamId);
}

std::string TTrendTest::ParameterShortNameText() const
{
    return TParameterStruct::ShortNameText(FParamId);
}

TDateTime TTrendTest::GetElapsedTime() const
{
    const int64_t End = FRunning ? MonotonicMs() : FEndTick;
    // Milliseconds become a fraction of a day, as TDateTime counts time: 90,000 ms is 90,000 /
    // 86,400,000 days, shown as "00:01:30".
    return static_cast<double>(End - FStartTick) / MSecsPerDay;
}

std::string TTrendTest::ElapsedTimeText() const
{
    return FormatDateTime("hh:mm:ss", GetElapsedTime());
}

std::string TTrendTest::StartTimeText() const
{
    return FormatDateTime("hh:mm:ss", FStartTime);
}

std::string TTrendTest::EndTimeText() const
{
    return FormatDateTime("hh:mm:ss", FEndTime);
}

void TTrendTest::AddReportLines(TStrings* Lines, bool SummaryOnly) const
{
    for (int Block = 0; Block < ReportBlockCount(SummaryOnly); ++Block)
        AddReportBlock(Lines, Block, SummaryOnly);
}

int TTrendTest::ReportBlockCount(bool SummaryOnly) const
{
    // Every stored incident: as many as occurred, up to the store's 1,000.
    return SummaryOnly ? 1 : 1 + std::min(FIncidentCount, FLastIncident + 1);
}

void TTrendTest::AddReportBlock(TStrings* Lines, int Block, bool SummaryOnly) const
{
    if (Block == 0) {
        Lines->Add("Trend Test on " + ParameterNameText());
        Lines->Add("Values accepted between " + MaxLimitText() + " and " + MinLimitText());
        Lines->Add(Format("%d incidents in %d tests", FIncidentCount, FTestCount));
        // Four blank lines set the summary apart from the first incident.
        for (int i = 0; i < 4; ++i)
            Lines->Add(" ");
        return;
    }
    // Blocks past the stored incidents are ignored; block k prints incident k - 1.
    if (Block < 1 || Block >= ReportBlockCount(SummaryOnly))
        return;
    Lines->Add(Format("Incident %d of %d", Block, FIncidentCount));
    AddParameterBlock(Lines, FIncidents[static_cast<size_t>(Block - 1)], false);
    Lines->Add(" ");
}
