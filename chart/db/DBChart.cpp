/*
 * Fills chart series from database data sets. A series names a data set, or a data source whose
 * data set it reads. The chart keeps one TDBChartDataSource watcher for each data set; the
 * watcher's state and post events call back into RefreshDataSet, and a free notification drops the
 * watcher when its data set is destroyed. RefreshDataSet first builds one TDBChartSeries entry for
 * each series. Each entry reads "#KEYWORD#field" sources that ask for label sorting, date grouping
 * or aggregation. It then walks every record for series bound straight to the data set, or only
 * the current record for series fed through a data source, and AddToSeries turns each record into
 * points. An optional timer repeats the refresh every few seconds, and the week helpers supply
 * labels for grouped dates.
 */
#include "chart/db/DBChart.h"

#include "chart/engine/ChConst.h"
#include "chart/engine/ChProcs.h"
#include "platform/application/Timer.h"
#include "platform/controls/Controls.h"
#include "platform/core/ScopeGuard.h"
#include "platform/streaming/PublishedProps.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace {

// The value a keyword of Table stands for, in any case; Default for any
// other text.
template <class T, size_t N>
T KeywordValue(const std::string& Text, const std::pair<const char*, T> (&Table)[N], T Default)
{
    // The text is upper-cased once, so the keywords in every table must be written in upper case.
    const std::string S = UpperCase(Text);
    for (const auto& [Keyword, Value] : Table)
        if (S == Keyword)
            return Value;
    return Default;
}

}  // namespace

// ------------------------------------------------------------------ unit routines

std::string ChGetDBPart(int Part, const std::string& Text)
{
    // Text has the form "#KEY#rest": "#SUM#Sales" gives "SUM" for part 1 and "Sales" for part 2;
    // text with no leading or closing '#' gives empty parts.
    if (Text.empty() || Text[0] != '#')
        return {};
    const size_t Second = Text.find('#', 1);
    if (Second == std::string::npos)
        return {};
    if (Part == 1)
        return Text.substr(1, Second - 1);
    if (Part == 2)
        return Text.substr(Second + 1);
    return {};
}

TChDBGroup StrToDBGroup(const std::string& Text)
{
    static const std::pair<const char*, TChDBGroup> Groups[] = {
        {"HOUR", dgHour},   {"DAY", dgDay},         {"WEEK", dgWeek}, {"WEEKDAY", dgWeekDay},
        {"MONTH", dgMonth}, {"QUARTER", dgQuarter}, {"YEAR", dgYear},
    };
    return KeywordValue(Text, Groups, dgNone);
}

TChartListOrder StrToDBOrder(const std::string& Text)
{
    static const std::pair<const char*, TChartListOrder> Orders[] = {{"SORTASC", loAscending},
                                                                       {"SORTDES", loDescending}};
    return KeywordValue(Text, Orders, loNone);
}

// Any field type not listed falls to tftNone.
TChFieldType ChFieldType(TFieldType FieldType)
{
    switch (FieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return tftText;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
        return tftNumber;
    case ftDate:
    case ftTime:
    case ftDateTime:
        return tftDateTime;
    default:
        return tftNone;
    }
}

void FillDataSetFields(TDataSet* DataSet, const std::function<void(const std::string&)>& Proc)
{
    if (DataSet == nullptr)
        return;
    // Fields that already exist are listed as they are; only otherwise are the field definitions
    // updated and their names used.
    if (DataSet->FieldCount() > 0) {
        for (int i = 0; i < DataSet->FieldCount(); ++i)
            Proc(DataSet->Fields()[i]->FieldName());
        return;
    }
    DataSet->FieldDefs().Update();
    for (int i = 0; i < DataSet->FieldDefs().Count(); ++i)
        Proc(DataSet->FieldDefs()[i].Name());
}

int DateToWeek(TDateTime Date, uint16_t& Year)
{
    // The Thursday of the date's Monday-based week decides the year.
    const double Day = std::floor(Date);
    // (DayOfWeek + 5) % 7 counts the days back to the week's Monday, and adding 3 reaches its
    // Thursday, so a Sunday goes back to the Thursday before it.
    const double Thursday = Day - ((DayOfWeek(Day) + 5) % 7) + 3;
    uint16_t Month = 0;
    uint16_t DayOfMonth = 0;
    DecodeDate(Thursday, Year, Month, DayOfMonth);
    // Whole weeks from 1 January of the Thursday's year, counted from 1: a Thursday on 8 January
    // is in week 2.
    return static_cast<int>(Thursday - EncodeDate(Year, 1, 1)) / 7 + 1;
}

namespace {

// Days counted in four-year blocks of 1461 days from March 1900, months of
// 153/5 days from March on; day 0 is a Monday. Good from 1901 to 2099.
int OldDayCount(int Year, int Month, int Day)
{
    // January and February count as months 10 and 11 of the year before, so the leap day falls at
    // the end of the counted year.
    if (Month > 2) {
        Month -= 3;
    } else {
        Month += 9;
        --Year;
    }
    const int Years = Year - 1900;
    // (153 * Month + 2) / 5 gives the days before each March-based month: 0 for March, 31 for
    // April and 61 for May.
    return (1461 * Years) / 4 + (153 * Month + 2) / 5 + Day + 2;
}

// The Monday that starts week 1 of Year: the week of 4 January (day 310
// of the March-based year before).
int OldWeekOneStart(int Year)
{
    const int Jan4 = OldDayCount(Year, 1, 4);
    // Day 0 is a Monday, so Jan4 % 7 is how many days 4 January lies past its Monday.
    return Jan4 - Jan4 % 7;
}

}  // namespace

int DateToWeekOld(TDateTime Date, uint16_t& Year)
{
    uint16_t Y = 0;
    uint16_t M = 0;
    uint16_t D = 0;
    DecodeDate(Date, Y, M, D);
    const int Count = OldDayCount(Y, M, D);
    int WeekYear = Y;
    int Start = OldWeekOneStart(Y);
    // A date before this year's week 1 belongs to the last week of the year before; a date on or
    // after next year's week 1 start belongs to week 1 of that year.
    if (Count < Start) {
        --WeekYear;
        Start = OldWeekOneStart(WeekYear);
    } else if (const int Next = OldWeekOneStart(Y + 1); Count >= Next) {
        ++WeekYear;
        Start = Next;
    }
    Year = static_cast<uint16_t>(WeekYear);
    return (Count - Start) / 7 + 1;
}

// ------------------------------------------------------------------ TDBChartDataSource

TDBChartDataSource::TDBChartDataSource(TComponent* AOwner) : TDataSource(AOwner) {}

void TDBChartDataSource::SetDataSet(TDataSet* ADataSet)
{
    TDataSource::SetDataSet(ADataSet);
    // Remembers whether the data set is already open, so that StateChanged does not refill again
    // on its first browse state.
    FWasActive = ADataSet != nullptr && ADataSet->Active();
    // The handlers are set again on every call and always route to this watcher's own methods.
    OnStateChange = [this](TObject* Sender) { StateChanged(Sender); };
    OnUpdateData = [this](TObject* Sender) { UpdateDataChanged(Sender); };
}

void TDBChartDataSource::StateChanged(TObject*)
{
    // Closing notifies once and re-arms FWasActive, so the next browse state counts as a fresh
    // open and triggers a refill.
    if (State() == dsInactive) {
        FWasActive = false;
        if (OnCloseDataSet)
            OnCloseDataSet(DataSet());
    } else if (State() == dsBrowse && !FWasActive) {
        if (OnCheckDataSet)
            OnCheckDataSet(DataSet());
        FWasActive = true;
    }
}

// A post tells this while the record is still being edited: the refill
// waits for the browse state that follows.
void TDBChartDataSource::UpdateDataChanged(TObject*)
{
    if (State() == dsBrowse) {
        if (OnCheckDataSet)
            OnCheckDataSet(DataSet());
    } else {
        FWasActive = false;
    }
}

// ------------------------------------------------------------------ TListOfDataSources

void TListOfDataSources::Put(int Index, std::unique_ptr<TDBChartDataSource> Value)
{
    // at() throws for an index out of range instead of writing past the list.
    FItems.at(static_cast<size_t>(Index)) = std::move(Value);
}

void TListOfDataSources::Delete(int Index)
{
    FItems.erase(FItems.begin() + Index);
}

// ------------------------------------------------------------------ TCustomDBChart

namespace {

// Aggregate a "#KEY#field" value source can ask for; agNone keeps one point for each record.
enum TDBAggregate { agNone, agSum, agCount, agHigh, agLow, agAverage };

TDBAggregate StrToDBAggregate(const std::string& Text)
{
    static const std::pair<const char*, TDBAggregate> Aggregates[] = {
        {"SUM", agSum}, {"COUNT", agCount}, {"HIGH", agHigh}, {"LOW", agLow}, {"AVG", agAverage},
    };
    return KeywordValue(Text, Aggregates, agNone);
}

TDataSet* DataSetOfSource(TComponent* Source)
{
    // A data set stands for itself; a data source stands for the data set it currently points at,
    // which may be none.
    if (auto* DataSet = dynamic_cast<TDataSet*>(Source))
        return DataSet;
    if (auto* DataSource = dynamic_cast<TDataSource*>(Source))
        return DataSource->DataSet();
    return nullptr;
}

// The label of a date-time under a grouping.
std::string GroupLabel(TDateTime Value, TChDBGroup Group)
{
    uint16_t Year = 0;
    uint16_t Month = 0;
    uint16_t Day = 0;
    switch (Group) {
    case dgHour: {
        uint16_t Hour = 0;
        uint16_t Min = 0;
        uint16_t Sec = 0;
        uint16_t MSec = 0;
        DecodeTime(Value, Hour, Min, Sec, MSec);
        // Minutes and seconds are dropped, so all times within an hour share one "dd hh:nn" label.
        return FormatDateTime("dd hh:nn", std::floor(Value) + EncodeTime(Hour, 0, 0, 0));
    }
    case dgDay:
        return FormatDateTime("dd/mmm", Value);
    case dgWeek: {
        const int Week = DateToWeek(Value, Year);
        return std::to_string(Week) + "/" + std::to_string(Year);
    }
    case dgWeekDay:
        return FormatDateTime("ddd", Value);
    case dgMonth:
        DecodeDate(Value, Year, Month, Day);
        return FormatDateTime("mmm/yy", EncodeDate(Year, Month, 1));
    case dgQuarter:
        DecodeDate(Value, Year, Month, Day);
        // Month 1 to 3 is quarter 1: a date in May gives "2/" followed by the year.
        return std::to_string((Month - 1) / 3 + 1) + "/" + std::to_string(Year);
    case dgYear:
        return FormatDateTime("yyyy", Value);
    case dgNone:
        break;
    }
    return {};
}

// A number that is the same for two date-times exactly when their labels
// under Group are.
int64_t GroupKey(TDateTime Value, TChDBGroup Group)
{
    // Date-times before day 0 floor to the day below, so times within one day share a key.
    const int64_t Day = static_cast<int64_t>(std::floor(Value));
    uint16_t Year = 0;
    uint16_t Month = 0;
    uint16_t DayOfMonth = 0;
    switch (Group) {
    case dgHour: {
        uint16_t Hour = 0;
        uint16_t Min = 0;
        uint16_t Sec = 0;
        uint16_t MSec = 0;
        DecodeTime(Value, Hour, Min, Sec, MSec);
        return Day * 24 + Hour;
    }
    case dgDay:
        return Day;
    case dgWeek:
        // Day 2 (1 January 1900) is a Monday.
        return Day - 2 >= 0 ? (Day - 2) / 7 : (Day - 8) / 7;
    case dgWeekDay:
        return DayOfWeek(Value);
    case dgMonth:
        DecodeDate(Value, Year, Month, DayOfMonth);
        // The year times 12, plus the month, is unique for each month.
        return Year * 12 + Month;
    case dgQuarter:
        DecodeDate(Value, Year, Month, DayOfMonth);
        return Year * 4 + (Month - 1) / 3;
    case dgYear:
        DecodeDate(Value, Year, Month, DayOfMonth);
        return Year;
    case dgNone:
        break;
    }
    return 0;
}

double FieldValue(TField* Field)
{
    // A missing field counts as 0.
    return Field != nullptr ? Field->AsFloat() : 0.0;
}

}  // namespace

// One series being filled: where its labels, colours and values come from.
struct TCustomDBChart::TDBChartSeries {
    TChartSeries* Series = nullptr;
    // Set for series bound straight to the data set.
    bool AllRecords = true;           // else the current record only
    // Set when the mandatory list holds Y; when it is not set, the X and Y roles in AddPoint are
    // swapped.
    bool YManda = true;
    TChartValueList* MandaList = nullptr;
    TChartListOrder LabelSort = loNone;
    TField* LabelField = nullptr;
    TField* ColorField = nullptr;
    // Used only when the value source names a single field.
    TField* MandaField = nullptr;
    int NumFields = 0;
    std::vector<TField*> ValueFields;       // several value fields (nullptr: empty name)
    std::vector<std::string> ValueNames;
    TChDBGroup GroupPrefix = dgNone;
    // Set from a "#SUM#", "#COUNT#", "#HIGH#", "#LOW#" or "#AVG#" value source.
    TDBAggregate ValueDBGroup = agNone;
    // Aggregated entries: the point of each label (upper case), while every
    // new point went to the end of the series.
    std::unordered_map<std::string, int> LabelIndex;
    // Cleared once the series puts an added point anywhere but at the end; after that, lookups use
    // the series' own label search.
    bool LabelIndexValid = true;
    // The label of the last grouped date, by its group key.
    bool HasLastGroup = false;
    int64_t LastGroupKey = 0;
    std::string LastGroupLabel;
};

TCustomDBChart::TCustomDBChart(TComponent* AOwner) : TCustomChart(AOwner) {}

TCustomDBChart::~TCustomDBChart()
{
    // The timer goes first so that no refresh tick can run during teardown.
    FTimer.reset();
    for (int i = 0; i < FDataSourcesList.Count(); ++i)
        if (TDataSet* DataSet = FDataSourcesList[i]->DataSet())
            RemoveFreeNotification(DataSet);
    FDataSourcesList.Clear();
}

void TCustomDBChart::Assign(TPersistent* Source)
{
    if (auto* Other = dynamic_cast<TCustomDBChart*>(Source)) {
        FAutoRefresh = Other->FAutoRefresh;
        // Uses the setter so the range check runs and the timer follows the copied interval.
        SetRefreshInterval(Other->FRefreshInterval);
        FShowGlassCursor = Other->FShowGlassCursor;
    }
    TCustomChart::Assign(Source);
}

void TCustomDBChart::SetAutoRefresh(bool Value)
{
    // Only the flag changes here; series are refilled at the next data set event.
    if (Value != FAutoRefresh)
        FAutoRefresh = Value;
}

void TCustomDBChart::SetShowGlassCursor(bool Value)
{
    if (Value != FShowGlassCursor)
        FShowGlassCursor = Value;
}

void TCustomDBChart::SetRefreshInterval(int Value)
{
    // Intervals are whole seconds from 0 to 60; 0 leaves the timer off.
    if (Value < 0 || Value > 60)
        throw DBChartException(ChMsg_RefreshInterval);
    if (Value == FRefreshInterval)
        return;
    FRefreshInterval = Value;
    CheckTimer();
}

void TCustomDBChart::CheckTimer()
{
    // Stops any pending tick first, so a new interval takes effect from now.
    if (FTimer)
        FTimer->SetEnabled(false);
    // At design time the timer is never started.
    if (FRefreshInterval > 0 && !ComponentState().Contains(csDesigning)) {
        if (!FTimer) {
            FTimer = std::make_unique<TTimer>(nullptr);
            FTimer->SetEnabled(false);
            FTimer->OnTimer = [this](TObject* Sender) { OnRefreshTimer(Sender); };
        }
        // Seconds to milliseconds: an interval of 5 gives 5000.
        FTimer->SetInterval(static_cast<unsigned>(FRefreshInterval) * 1000u);
        FTimer->SetEnabled(true);
    }
}

void TCustomDBChart::OnRefreshTimer(TObject*)
{
    // Stopped while refreshing so a slow refresh cannot pile up ticks; the scope guard starts the
    // timer again even if a refresh throws.
    FTimer->SetEnabled(false);
    TScopeExit Again([this] { CheckTimer(); });
    for (int i = 0; i < FDataSourcesList.Count(); ++i) {
        TDataSet* DataSet = FDataSourcesList[i]->DataSet();
        if (DataSet != nullptr && DataSet->Active()) {
            DataSet->Refresh();
            CheckDataSet(DataSet, nullptr);
        }
    }
}

bool TCustomDBChart::IsValidDataSource(TChartSeries* ASeries, TComponent* Component)
{
    return TCustomChart::IsValidDataSource(ASeries, Component) || dynamic_cast<TDataSet*>(Component) != nullptr ||
           dynamic_cast<TDataSource*>(Component) != nullptr;
}

void TCustomDBChart::CheckDatasource(TChartSeries* ASeries)
{
    if (ASeries == nullptr)
        return;
    // Only this chart's own series may be filled here.
    if (ASeries->ParentChart() != this)
        throw ChartException(ChMsg_SeriesParentNoSelf);
    TComponent* Source = ASeries->DataSource();
    if (auto* DataSet = dynamic_cast<TDataSet*>(Source)) {
        // The series is cleared before the refill, so one whose data source points at no data set
        // stays empty.
        ASeries->Clear();
        CheckNewDataSource(DataSet);
        CheckDataSet(DataSet, ASeries);
    } else if (auto* DataSource = dynamic_cast<TDataSource*>(Source)) {
        ASeries->Clear();
        if (TDataSet* Watched = DataSource->DataSet()) {
            CheckNewDataSource(Watched);
            CheckDataSet(Watched, ASeries);
        }
    } else {
        TCustomChart::CheckDatasource(ASeries);
    }
}

void TCustomDBChart::CheckNewDataSource(TDataSet* ADataSet)
{
    // One watcher per data set, however many series use it.
    for (int i = 0; i < FDataSourcesList.Count(); ++i)
        if (FDataSourcesList[i]->DataSet() == ADataSet)
            return;
    auto Watcher = std::make_unique<TDBChartDataSource>(nullptr);
    Watcher->SetDataSet(ADataSet);
    Watcher->OnCheckDataSet = [this](TDataSet* DataSet) { DataSourceCheckDataSet(DataSet); };
    Watcher->OnCloseDataSet = [this](TDataSet* DataSet) { DataSourceCloseDataSet(DataSet); };
    // Asks for Notification when the data set is destroyed, so that its watcher can be removed.
    ADataSet->FreeNotification(this);
    FDataSourcesList.Add(std::move(Watcher));
}

void TCustomDBChart::CheckDataSet(TDataSet* ADataSet, TChartSeries* ASeries)
{
    // With AutoRefresh off, nothing is filled automatically; RefreshData still fills explicitly.
    if (FAutoRefresh)
        RefreshDataSet(ADataSet, ASeries);
}

void TCustomDBChart::DataSourceCheckDataSet(TDataSet* ADataSet)
{
    CheckDataSet(ADataSet, nullptr);
}

void TCustomDBChart::DataSourceCloseDataSet(TDataSet* ADataSet)
{
    if (!FAutoRefresh || ADataSet == nullptr)
        return;
    for (int i = 0; i < SeriesCount(); ++i) {
        TChartSeries* S = Series(i);
        // Only series whose source is the data set itself are cleared here.
        if (S->DataSource() == ADataSet)
            S->Clear();
    }
}

void TCustomDBChart::RemovedDataSource(TChartSeries* ASeries, TComponent* Component)
{
    TCustomChart::RemovedDataSource(ASeries, Component);
    auto* DataSet = dynamic_cast<TDataSet*>(Component);
    if (DataSet == nullptr)
        return;
    // The watcher stays while another series still takes its points from
    // the same data set.
    for (int i = 0; i < SeriesCount(); ++i) {
        TChartSeries* S = Series(i);
        if (S != ASeries && S->DataSource() != nullptr && DataSetOfSource(S->DataSource()) == DataSet)
            return;
    }
    for (int i = 0; i < FDataSourcesList.Count(); ++i) {
        TDataSet* Watched = FDataSourcesList[i]->DataSet();
        // Deletes only the first watcher that matches, or one left without a data set, then
        // returns.
        if (Watched == nullptr || Watched == DataSet) {
            FDataSourcesList.Delete(i);
            RemoveFreeNotification(DataSet);
            return;
        }
    }
}

// A watched data set going away takes its watcher with it.
void TCustomDBChart::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomChart::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Walks backward so deleting an entry does not skip the one after it.
    for (int i = FDataSourcesList.Count() - 1; i >= 0; --i) {
        TDataSet* Watched = FDataSourcesList[i]->DataSet();
        if (Watched == nullptr || static_cast<TComponent*>(Watched) == AComponent)
            FDataSourcesList.Delete(i);
    }
}

void TCustomDBChart::RefreshData()
{
    // Each watched data set is refilled with every series that uses it, whatever AutoRefresh says.
    for (int i = 0; i < FDataSourcesList.Count(); ++i)
        RefreshDataSet(FDataSourcesList[i]->DataSet(), nullptr);
}

void TCustomDBChart::FillSeriesSourceItems(TChartSeries* ASeries, const std::function<void(const std::string&)>& Proc)
{
    if (ASeries != nullptr)
        if (TDataSet* DataSet = DataSetOfSource(ASeries->DataSource()))
            FillDataSetFields(DataSet, Proc);
}

void TCustomDBChart::FillValueSourceItems(TChartValueList* ValueList,
                                          const std::function<void(const std::string&)>& Proc)
{
    if (ValueList == nullptr || ValueList->HostSeries() == nullptr)
        return;
    TComponent* Source = ValueList->HostSeries()->DataSource();
    // Field lists are offered only for database sources.
    if (dynamic_cast<TDataSet*>(Source) != nullptr || dynamic_cast<TDataSource*>(Source) != nullptr)
        FillSeriesSourceItems(ValueList->HostSeries(), Proc);
}

void TCustomDBChart::BuildSeriesList(TDataSet* ADataSet, TChartSeries* ASeries, TDBChartSeriesList& List)
{
    auto AddEntry = [&](TChartSeries* S, bool AllRecords) {
        TDBChartSeries E;
        E.Series = S;
        E.AllRecords = AllRecords;
        E.YManda = S->YMandatory();
        E.MandaList = S->MandatoryValueList();
        // "#SORTASC#Name" sorts labels and "#DAY#Date" groups dates; a sort keyword rules out
        // grouping, and a plain name is used as the field as it stands.
        if (const std::string& LabelSource = S->XLabelsSource(); !LabelSource.empty()) {
            const std::string Keyword = ChGetDBPart(1, LabelSource);
            std::string FieldName = LabelSource;
            if (!Keyword.empty()) {
                FieldName = ChGetDBPart(2, LabelSource);
                E.LabelSort = StrToDBOrder(Keyword);
                E.GroupPrefix = E.LabelSort != loNone ? dgNone : StrToDBGroup(Keyword);
            }
            E.LabelField = ADataSet->FieldByName(FieldName);
        }
        if (!S->ColorSource().empty())
            E.ColorField = ADataSet->FieldByName(S->ColorSource());
        const std::string& ValueSource = E.MandaList->ValueSource();
        std::string Fields = ValueSource;
        // A keyword here sets the aggregate; the text after it may still list several fields.
        if (const std::string Keyword = ChGetDBPart(1, ValueSource); !Keyword.empty()) {
            Fields = ChGetDBPart(2, ValueSource);
            E.ValueDBGroup = StrToDBAggregate(Keyword);
        }
        E.NumFields = ChNumFields(Fields);
        // Several fields give one point each per record; a single field feeds the mandatory list
        // directly.
        if (E.NumFields > 1) {
            for (int k = 1; k <= E.NumFields; ++k) {
                const std::string Name = Trim(ChExtractField(Fields, k));
                E.ValueNames.push_back(Name);
                E.ValueFields.push_back(Name.empty() ? nullptr : ADataSet->FieldByName(Name));
            }
        } else if (E.NumFields == 1) {
            E.MandaField = ADataSet->FieldByName(Fields);
        }
        TChartValueLists& Lists = S->ValuesList();
        for (int i = 0; i < Lists.Count(); ++i) {
            TChartValueList* L = Lists[i];
            if (L == E.MandaList)
                continue;
            // The other value lists are bound to their fields only when there is no aggregation,
            // which keeps one point per label.
            L->BoundField = E.ValueDBGroup == agNone && !L->ValueSource().empty()
                                ? ADataSet->FieldByName(L->ValueSource())
                                : nullptr;
        }
        List.push_back(std::move(E));
    };
    if (ASeries != nullptr) {
        // An explicitly given series walks all records only when its source is this data set
        // itself; through a data source it takes the current record.
        AddEntry(ASeries, ASeries->DataSource() == ADataSet);
        return;
    }
    for (int i = 0; i < SeriesCount(); ++i) {
        TChartSeries* S = Series(i);
        TComponent* Source = S->DataSource();
        // Series with no source, or no field for their mandatory values, are skipped.
        if (Source == nullptr || S->MandatoryValueList()->ValueSource().empty())
            continue;
        if (Source == ADataSet)
            AddEntry(S, true);
        else if (auto* DataSource = dynamic_cast<TDataSource*>(Source);
                 DataSource != nullptr && DataSource->DataSet() == ADataSet)
            AddEntry(S, false);
    }
}

void TCustomDBChart::RefreshDataSet(TDataSet* ADataSet, TChartSeries* ASeries)
{
    // FRefreshing blocks nested refreshes, such as data set events raised while records are
    // walked.
    if (FRefreshing || ADataSet == nullptr || !ADataSet->Active())
        return;
    TValueRollback<bool> Refreshing(FRefreshing, true);
    TDBChartSeriesList List;
    // Fields live while the data set is open: no value list keeps one.
    TScopeExit Unbind([this, ASeries] {
        auto Unbind = [](TChartSeries* S) {
            for (int i = 0; i < S->ValuesList().Count(); ++i)
                S->ValuesList()[i]->BoundField = nullptr;
        };
        for (int i = 0; i < SeriesCount(); ++i)
            Unbind(Series(i));
        if (ASeries != nullptr)
            Unbind(ASeries);
    });
    BuildSeriesList(ADataSet, ASeries, List);
    // Nothing to fill: the cursor and the series stay untouched.
    if (List.empty())
        return;

    const TCursor OldCursor = Screen->Cursor();
    if (FShowGlassCursor)
        Screen->SetCursor(crHourGlass);
    TScopeExit RestoreCursor([OldCursor] { Screen->SetCursor(OldCursor); });
    {
        // Repainting is held off while points are added and is restored on leaving this block.
        TValueRollback<bool> NoRepaint(RepaintOnChange, false);
        for (TDBChartSeries& E : List)
            E.Series->Clear();

        const bool AnyAll =
            std::any_of(List.begin(), List.end(), [](const TDBChartSeries& E) { return E.AllRecords; });
        const bool AnyCurrent =
            std::any_of(List.begin(), List.end(), [](const TDBChartSeries& E) { return !E.AllRecords; });
        if (AnyAll) {
            ADataSet->DisableControls();
            TScopeExit Enable([ADataSet] { ADataSet->EnableControls(); });
            // The bookmark brings the data set back to the record it was on, once the walk ends or
            // throws, if that record still exists.
            TBookmark Bookmark = ADataSet->GetBookmark();
            TScopeExit GoBack([ADataSet, &Bookmark] {
                if (ADataSet->BookmarkValid(Bookmark))
                    ADataSet->GotoBookmark(Bookmark);
                ADataSet->FreeBookmark(Bookmark);
            });
            // EAbort, such as one raised from OnProcessRecord, ends the walk quietly and keeps the
            // points added so far.
            try {
                ADataSet->First();
                while (!ADataSet->Eof()) {
                    if (OnProcessRecord)
                        OnProcessRecord(this, ADataSet);
                    // The handler may close the data set; the walk stops then.
                    if (!ADataSet->Active())
                        break;
                    for (TDBChartSeries& E : List)
                        if (E.AllRecords)
                            AddToSeries(E);
                    ADataSet->Next();
                }
            } catch (const EAbort&) {
            }
            for (TDBChartSeries& E : List) {
                if (!E.AllRecords)
                    continue;
                // During the walk each point's colour held its record count: labels with values 2,
                // 4 and 6 sum to 12 with a count of 3, giving 4; the colour then goes back to the
                // default.
                if (E.ValueDBGroup == agAverage) {
                    for (int i = 0; i < E.Series->Count(); ++i) {
                        const TColor Count = E.Series->InternalColor(i);
                        if (Count > 0)
                            E.MandaList->SetValue(i, E.MandaList->Value(i) / Count);
                        E.Series->SetValueColor(i, clSeriesDefault);
                    }
                }
                // Aggregated series are sorted only after all their sums are complete.
                if (E.ValueDBGroup != agNone && E.LabelSort != loNone)
                    E.Series->SortByLabels(E.LabelSort);
            }
        }
        // A series fed through a data source shows the current record; an
        // empty data set has none.
        if (AnyCurrent && ADataSet->Active() && !ADataSet->IsEmpty()) {
            if (OnProcessRecord)
                OnProcessRecord(this, ADataSet);
            for (TDBChartSeries& E : List)
                if (!E.AllRecords && ADataSet->Active())
                    AddToSeries(E);
        }
        // Every series in the list gets CheckOrder and RefreshSeries, whichever pass filled it.
        for (TDBChartSeries& E : List) {
            E.Series->CheckOrder();
            E.Series->RefreshSeries();
        }
    }
    Invalidate();
}

void TCustomDBChart::AddToSeries(TDBChartSeries& E)
{
    TChartSeries* S = E.Series;
    std::string Label;
    // A plain label field gives its display text; a grouped one gives the label of its date group.
    if (E.LabelField != nullptr && E.GroupPrefix == dgNone) {
        Label = E.LabelField->DisplayText();
    } else if (E.LabelField != nullptr) {
        const TDateTime When = E.LabelField->AsDateTime();
        const int64_t Key = GroupKey(When, E.GroupPrefix);
        // The label is formatted again only when the group key changes from the last record's, so
        // runs of records in one group reuse it.
        if (!E.HasLastGroup || Key != E.LastGroupKey) {
            E.LastGroupLabel = GroupLabel(When, E.GroupPrefix);
            E.LastGroupKey = Key;
            E.HasLastGroup = true;
        }
        Label = E.LastGroupLabel;
    }

    // Aggregated points keep the default colour; otherwise a colour field decides, and a null
    // value field gives clNone.
    TColor Color = clSeriesDefault;
    if (E.ValueDBGroup != agNone)
        Color = clSeriesDefault;
    else if (E.ColorField != nullptr)
        Color = static_cast<TColor>(E.ColorField->AsInteger());
    else if (E.MandaField != nullptr && E.MandaField->IsNull())
        Color = clNone;

    if (E.NumFields > 1) {
        for (size_t k = 0; k < E.ValueFields.size(); ++k)
            S->Add(FieldValue(E.ValueFields[k]), E.LabelField != nullptr ? Label : E.ValueNames[k], Color);
        return;
    }

    // A current-record series with no label field is labelled with its value source text.
    if (E.LabelField == nullptr && !E.AllRecords)
        Label = E.MandaList->ValueSource();
    // X comes from the field bound to the other value list; an unbound list gives 0.
    const double X = FieldValue(dynamic_cast<TField*>(S->NotMandatoryValueList()->BoundField));
    const double Y = FieldValue(E.MandaField);

    if (E.ValueDBGroup != agNone) {
        // Labels are matched without regard to case through the upper-cased key.
        std::string Key = UpperCase(Label);
        int Index = -1;
        if (E.LabelIndexValid) {
            const auto It = E.LabelIndex.find(Key);
            Index = It != E.LabelIndex.end() ? It->second : -1;
        } else {
            Index = S->Labels().IndexOfLabel(Label, false);
        }
        if (Index < 0) {
            // A new label starts its total: 1 for a count, else the record's value; for an
            // average, colour 1 starts the record count.
            const int Added = S->Add(E.ValueDBGroup == agCount ? 1.0 : Y, Label,
                                     E.ValueDBGroup == agAverage ? static_cast<TColor>(1) : clSeriesDefault);
            if (Added != S->Count() - 1)
                E.LabelIndexValid = false;
            else if (E.LabelIndexValid)
                E.LabelIndex.emplace(std::move(Key), Added);
            return;
        }
        const double Old = E.MandaList->Value(Index);
        switch (E.ValueDBGroup) {
        case agSum:
            E.MandaList->SetValue(Index, Old + Y);
            break;
        case agCount:
            E.MandaList->SetValue(Index, Old + 1);
            break;
        case agHigh:
            E.MandaList->SetValue(Index, std::max(Old, Y));
            break;
        case agLow:
            E.MandaList->SetValue(Index, std::min(Old, Y));
            break;
        case agAverage:
            E.MandaList->SetValue(Index, Old + Y);
            // The point's colour counts the records summed so far, and the pass in RefreshDataSet
            // divides by it.
            S->SetValueColor(Index, S->InternalColor(Index) + 1);
            break;
        default:
            break;
        }
        return;
    }

    TChartValueLists& Lists = S->ValuesList();
    std::vector<double> More;
    // Value lists from index 2 on take their values from their bound fields, or 0 when unbound.
    for (int i = 2; i < Lists.Count(); ++i)
        More.push_back(FieldValue(dynamic_cast<TField*>(Lists[i]->BoundField)));
    // With a source for the other list, both coordinates come from fields; otherwise the point's
    // position in the series stands in for it.
    if (!S->NotMandatoryValueList()->ValueSource().empty()) {
        if (E.YManda)
            S->AddPoint(X, Y, More, Label, Color);
        else
            S->AddPoint(Y, X, More, Label, Color);
    } else if (More.empty()) {
        S->Add(Y, Label, Color);
    } else {
        const double Position = S->Count();
        if (E.YManda)
            S->AddPoint(Position, Y, More, Label, Color);
        else
            S->AddPoint(Y, Position, More, Label, Color);
    }
}

// ------------------------------------------------------------------ TDBChart

TDBChart::TDBChart(TComponent* AOwner) : TCustomDBChart(AOwner) {}

void TDBChart::Publish(TPublisher<TDBChart>& P)
{
    using C = TDBChart;
    // Declares the published properties and their stream defaults; each one is read and written
    // through its accessor, so setter checks also apply while loading.
    P.Boolean("AutoRefresh", &C::AutoRefresh, &C::SetAutoRefresh).Default(true);
    P.Integer("RefreshInterval", &C::RefreshInterval, &C::SetRefreshInterval).Default(0);
    P.Boolean("ShowGlassCursor", &C::ShowGlassCursor, &C::SetShowGlassCursor).Default(true);
}
