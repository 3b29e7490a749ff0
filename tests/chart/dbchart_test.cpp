// The data-bound chart on the embedded database: series filled from the
// records of a query, grouped and aggregated through their source texts,
// refilled when the data set opens, posts or closes and on the refresh timer.
#include "chart/db/DBChart.h"
#include "chart/engine/ChMarks.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "platform/data/DBTables.h"
#include "platform/streaming/Streams.h"
#include "platform/application/Timer.h"
#include "tests/support/ProcessEvents.h"
#include "tests/support/Artifacts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<double> Ys(TChartSeries& S)
{
    std::vector<double> V;
    for (int i = 0; i < S.Count(); ++i)
        V.push_back(S.YValue(i));
    return V;
}

std::vector<std::string> Labels(TChartSeries& S)
{
    std::vector<std::string> V;
    for (int i = 0; i < S.Count(); ++i)
        V.push_back(S.XLabel(i));
    return V;
}

// Returns the message of any std::exception thrown, or "(no error)", so tests can compare error
// texts.
std::string ErrorOf(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const std::exception& E) {
        return E.what();
    }
    return "(no error)";
}

// Counts the invalidations that would repaint.
class TCountingDBChart : public TDBChart {
public:
    using TDBChart::TDBChart;
    // Counts only while RepaintOnChange is set, so changes made while repainting is switched off
    // are not counted. The base method still runs each time.
    void Invalidate() override
    {
        if (RepaintOnChange)
            ++Invalidations;
        TDBChart::Invalidate();
    }
    int Invalidations = 0;
};

// A chart with one series over a query on a database (in memory unless a
// file is named).
struct TDBChartRig {
    // ":memory:" gives each rig its own database; a file path lets a second connection see the
    // same data, as the timer test needs.
    explicit TDBChartRig(const std::string& DatabaseName = ":memory:")
    {
        EnsureApplication();
        Db.SetDatabaseName(DatabaseName);
        Db.SetCreateIfMissing(true);
        Q.SetDatabase(&Db);
        Series = new TChartSeries(nullptr);
        Chart.AddSeries(Series);
    }
    // The series added in the constructor was handed to the chart and is freed through it here.
    ~TDBChartRig() { Chart.FreeAllSeries(); }
    void Open(const std::string& SQL)
    {
        // Sets the SQL and opens at once, so a series already bound is filled as the query opens.
        Q.SQL()->SetText(SQL);
        Q.Open();
    }
    TDatabase Db{nullptr};
    TQuery Q{nullptr};
    TCountingDBChart Chart{nullptr};
    TChartSeries* Series = nullptr;
};

}  // namespace

// As it comes, a chart fills a series as its data set opens and empties it
// as it closes, and keeps no timer. Assigned from a chart that refreshes
// only when asked, every 5 s, it does as that one does.
TEST(DBChart, DefaultsAndAssign)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (QTY INTEGER); INSERT INTO T VALUES (3), (5);");
    // QTY is the field the series reads its Y values from.
    R.Series->YValues()->SetValueSource("QTY");
    R.Series->SetDataSource(&R.Q);
    R.Open("SELECT * FROM T");
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{3, 5}));
    // With the defaults, closing the data set empties the series.
    R.Q.Close();
    EXPECT_TRUE(Ys(*R.Series).empty());
    EXPECT_EQ(R.Chart.RefreshTimer(), nullptr);

    TDBChart B(nullptr);
    B.SetAutoRefresh(false);
    B.SetRefreshInterval(5);
    // Assign copies B's settings, auto-refresh off and a 5 s interval, while the series stays
    // bound to Q.
    R.Chart.Assign(&B);
    R.Q.Open();
    // With auto-refresh copied off, reopening Q adds nothing; only RefreshData fills the series.
    EXPECT_TRUE(Ys(*R.Series).empty()) << "filled as the data set opened";
    R.Chart.RefreshData();
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{3, 5}));
    R.Q.Close();
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{3, 5})) << "emptied as the data set closed";
    ASSERT_NE(R.Chart.RefreshTimer(), nullptr);
    EXPECT_TRUE(R.Chart.RefreshTimer()->Enabled());
    // The interval in seconds becomes milliseconds on the timer: 5 gives 5000.
    EXPECT_EQ(R.Chart.RefreshTimer()->Interval(), 5000u);
}

TEST(DBChart, OpenDataSetFillsValuesAndLabels)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (NAME VARCHAR(10), QTY INTEGER);"
                 "INSERT INTO T VALUES ('a', 3), ('b', 5), ('c', 2);");
    R.Q.SQL()->SetText("SELECT * FROM T");
    R.Series->YValues()->SetValueSource("QTY");
    R.Series->SetXLabelsSource("NAME");
    R.Series->SetDataSource(&R.Q);
    // Binding to a closed query adds no points; the fill comes when it opens.
    EXPECT_EQ(R.Series->Count(), 0);
    R.Q.Open();
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{3, 5, 2}));
    EXPECT_EQ(Labels(*R.Series), (std::vector<std::string>{"a", "b", "c"}));
    // After clearing by hand, RefreshData reads the records again.
    R.Series->Clear();
    R.Chart.RefreshData();
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{3, 5, 2}));
}

// ------------------------------------------------------------------ unit routines

TEST(DBChartRoutines, SourceTextKeywords)
{
    struct {
        const char* Text;
        const char* Part1;
        const char* Part2;
    } const Cases[] = {
        {"#COUNT#Qty", "COUNT", "Qty"}, {"#SUM#Amount", "SUM", "Amount"}, {"Qty", "", ""},
        {"#COUNT", "", ""},             {"##Qty", "", "Qty"},             {"", "", ""},
    };
    for (const auto& C : Cases) {
        // Part 1 is the word between the first two '#' and part 2 the field after them. Text
        // without a closed "#...#" prefix gives two empty parts, as "Qty" and "#COUNT" show, while
        // "##Qty" gives an empty word and the field.
        EXPECT_EQ(ChGetDBPart(1, C.Text), C.Part1) << C.Text;
        EXPECT_EQ(ChGetDBPart(2, C.Text), C.Part2) << C.Text;
    }

    // Group words match in any case. An aggregate word such as SUM, or an empty text, gives
    // dgNone.
    const std::pair<const char*, TChDBGroup> Groups[] = {
        {"HOUR", dgHour}, {"day", dgDay},         {"Week", dgWeek}, {"weekday", dgWeekDay}, {"MONTH", dgMonth},
        {"quarter", dgQuarter}, {"YEAR", dgYear}, {"SUM", dgNone},  {"", dgNone},
    };
    for (auto [Text, Group] : Groups)
        EXPECT_EQ(StrToDBGroup(Text), Group) << Text;

    // Only SORTASC and SORTDES, in any case, give an order; "SORT" alone gives loNone.
    const std::pair<const char*, TChartListOrder> Orders[] = {
        {"SORTASC", loAscending}, {"sortdes", loDescending}, {"SortAsc", loAscending}, {"SORT", loNone}, {"", loNone},
    };
    for (auto [Text, Order] : Orders)
        EXPECT_EQ(StrToDBOrder(Text), Order) << Text;
}

TEST(DBChartRoutines, FieldTypes)
{
    // Text, number and date-time field types map to their chart kinds; booleans, blobs, memos and
    // unknown types give tftNone.
    const std::pair<TFieldType, TChFieldType> Cases[] = {
        {ftString, tftText},     {ftFixedChar, tftText},   {ftWideString, tftText},  {ftSmallint, tftNumber},
        {ftInteger, tftNumber},  {ftWord, tftNumber},      {ftFloat, tftNumber},     {ftCurrency, tftNumber},
        {ftBCD, tftNumber},      {ftAutoInc, tftNumber},   {ftLargeint, tftNumber},  {ftDate, tftDateTime},
        {ftTime, tftDateTime},   {ftDateTime, tftDateTime}, {ftBoolean, tftNone},    {ftBlob, tftNone},
        {ftMemo, tftNone},       {ftUnknown, tftNone},
    };
    for (auto [Type, Expected] : Cases)
        EXPECT_EQ(ChFieldType(Type), Expected) << Type;
}

TEST(DBChartRoutines, IsoWeeks)
{
    // The expected values follow ISO 8601 weeks, which belong to the year of their Thursday. So 3
    // Jan 2016 is week 53 of 2015, and 30 Dec 2019 is week 1 of 2020.
    struct {
        int Y, M, D;
        int Week, WeekYear;
    } const Cases[] = {
        {2015, 12, 31, 53, 2015}, {2016, 1, 3, 53, 2015}, {2016, 1, 4, 1, 2016}, {2019, 12, 30, 1, 2020},
        {2008, 12, 29, 1, 2009},  {2010, 1, 3, 53, 2009}, {2024, 3, 9, 10, 2024}, {2021, 1, 1, 53, 2020},
    };
    for (const auto& C : Cases) {
        uint16_t Year = 0;
        // Adding 0.75 puts each date at 18:00, showing that the time of day does not move the
        // week.
        const TDateTime Date = EncodeDate(C.Y, C.M, C.D) + 0.75;
        EXPECT_EQ(DateToWeek(Date, Year), C.Week) << C.Y << "-" << C.M << "-" << C.D;
        EXPECT_EQ(Year, C.WeekYear) << C.Y << "-" << C.M << "-" << C.D;
    }
}

TEST(DBChartRoutines, OldWeekMethodAgreesFrom1901To2099)
{
    int Differences = 0;
    // Walks each day from 1901 to 2099 comparing both methods. Only the first three differing days
    // are reported, while the total is checked at the end.
    for (TDateTime D = EncodeDate(1901, 1, 1); D <= EncodeDate(2099, 12, 31); D += 1) {
        uint16_t Year = 0;
        uint16_t OldYear = 0;
        const int Week = DateToWeek(D, Year);
        const int OldWeek = DateToWeekOld(D, OldYear);
        if (Week != OldWeek || Year != OldYear) {
            if (++Differences <= 3)
                ADD_FAILURE() << DateToStr(D) << ": " << Week << "/" << Year << " vs " << OldWeek << "/" << OldYear;
        }
    }
    EXPECT_EQ(Differences, 0);
}

TEST(DBChartRoutines, FieldNamesOfOpenAndClosedDataSets)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (NAME VARCHAR(10), QTY INTEGER, SOLD DATETIME)");
    R.Q.SQL()->SetText("SELECT * FROM T");
    std::vector<std::string> Names;
    auto Collect = [&Names](const std::string& Name) { Names.push_back(Name); };
    // Field names come from the SQL even while the query is closed, and the same three names are
    // given once it is open.
    FillDataSetFields(&R.Q, Collect);
    EXPECT_EQ(Names, (std::vector<std::string>{"NAME", "QTY", "SOLD"}));
    R.Q.Open();
    Names.clear();
    FillDataSetFields(&R.Q, Collect);
    EXPECT_EQ(Names, (std::vector<std::string>{"NAME", "QTY", "SOLD"}));

    // A TDataSource over the query also lets the chart list the value fields of a series.
    TDataSource Source(nullptr);
    Source.SetDataSet(&R.Q);
    R.Series->SetDataSource(&Source);
    Names.clear();
    R.Chart.FillValueSourceItems(R.Series->YValues(), Collect);
    EXPECT_EQ(Names.size(), 3u);
    R.Series->SetDataSource(nullptr);
    Names.clear();
    // A series with no data source offers no fields.
    R.Chart.FillSeriesSourceItems(R.Series, Collect);
    EXPECT_TRUE(Names.empty());
}

// ------------------------------------------------------------------ grouping and aggregates

namespace {

// Sales on dates, one series bound to them.
struct TSalesRig : TDBChartRig {
    TSalesRig()
    {
        // Two January 2023 sales (10 and 5) and one in February (7); the query is bound but left
        // closed.
        Db.ExecSQL("CREATE TABLE SALES (NAME VARCHAR(10), SOLD DATETIME, AMOUNT REAL);"
                   "INSERT INTO SALES VALUES ('pear', '2023-01-05 10:00:00', 10),"
                   " ('apple', '2023-01-20 09:30:00', 5), ('fig', '2023-02-03 17:45:00', 7);");
        Q.SQL()->SetText("SELECT * FROM SALES");
        Series->SetDataSource(&Q);
    }
    void Bind(const std::string& Labels, const std::string& Values)
    {
        Series->SetXLabelsSource(Labels);
        Series->YValues()->SetValueSource(Values);
        // Opens only once; after that, changing a source refills the series by itself, as the
        // tests below rely on.
        if (!Q.Active())
            Q.Open();
    }
};

}  // namespace

TEST(DBChartGroups, MonthsSummedCountedAndSorted)
{
    TSalesRig R;
    // Grouping by month sums January's 10 + 5 = 15 and leaves February's 7.
    R.Bind("#MONTH#Sold", "#SUM#Amount");
    EXPECT_EQ(Labels(*R.Series), (std::vector<std::string>{"Jan/23", "Feb/23"}));
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{15, 7}));
    // Grouped points get the series default colour rather than a colour of their own.
    EXPECT_EQ(R.Series->InternalColor(0), clSeriesDefault);

    R.Series->YValues()->SetValueSource("#count#Amount");
    // "count" in lower case still counts: two January records, one February record.
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{2, 1}));

    // Sorting descending by name gives pear, fig, apple with their sums, and X values become the
    // positions 0, 1, 2.
    R.Series->SetXLabelsSource("#SORTDES#Name");
    R.Series->YValues()->SetValueSource("#SUM#Amount");
    EXPECT_EQ(Labels(*R.Series), (std::vector<std::string>{"pear", "fig", "apple"}));
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{10, 7, 5}));
    EXPECT_EQ(R.Series->XValue(0), 0);
    EXPECT_EQ(R.Series->XValue(2), 2);
}

TEST(DBChartGroups, EveryDatePartLabelsTheRecord)
{
    // Both records fall in the same hour of 9 March 2024, so every date part groups them into one
    // point worth 1 + 2 = 3. The labels show each part's form, e.g. week 10 of 2024.
    const std::pair<const char*, const char*> Cases[] = {
        {"HOUR", "09 08:00"}, {"DAY", "09/Mar"},     {"WEEK", "10/2024"}, {"WEEKDAY", "Sat"},
        {"MONTH", "Mar/24"},  {"QUARTER", "1/2024"}, {"YEAR", "2024"},
    };
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (WHEN_ DATETIME, V INTEGER);"
                 "INSERT INTO T VALUES ('2024-03-09 08:05:00', 1), ('2024-03-09 08:55:00', 2);");
    R.Open("SELECT * FROM T");
    R.Series->YValues()->SetValueSource("#SUM#V");
    // Binding after the query is open fills the series at once, and each later labels-source
    // change refills it.
    R.Series->SetDataSource(&R.Q);
    for (auto [Group, Label] : Cases) {
        R.Series->SetXLabelsSource(std::string("#") + Group + "#WHEN_");
        EXPECT_EQ(Labels(*R.Series), std::vector<std::string>{Label}) << Group;
        EXPECT_EQ(Ys(*R.Series), std::vector<double>{3}) << Group;
    }
}

TEST(DBChartGroups, NeighboursAcrossAGroupBoundaryAreSplit)
{
    // Each pair straddles one boundary of its group, such as 08:59:59 and 09:00:00. WEEKDAY
    // instead joins two Saturdays a week apart under one label.
    struct {
        const char* Group;
        const char* First;
        const char* Second;
        std::vector<std::string> Labels;
    } const Cases[] = {
        {"HOUR", "2024-03-09 08:59:59", "2024-03-09 09:00:00", {"09 08:00", "09 09:00"}},
        {"DAY", "2024-03-09 23:59:00", "2024-03-10 00:00:00", {"09/Mar", "10/Mar"}},
        {"WEEK", "2016-01-03 12:00:00", "2016-01-04 00:00:00", {"53/2015", "1/2016"}},
        {"WEEKDAY", "2024-03-09 12:00:00", "2024-03-16 12:00:00", {"Sat"}},
        {"MONTH", "2023-12-31 23:00:00", "2024-01-01 00:00:00", {"Dec/23", "Jan/24"}},
        {"QUARTER", "2024-03-31 00:00:00", "2024-04-01 00:00:00", {"1/2024", "2/2024"}},
        {"YEAR", "2023-12-31 23:59:59", "2024-01-01 00:00:00", {"2023", "2024"}},
    };
    for (const auto& C : Cases) {
        // A fresh rig per case keeps table T from being created twice in one database.
        TDBChartRig R;
        R.Db.ExecSQL(std::string("CREATE TABLE T (W DATETIME, V INTEGER); INSERT INTO T VALUES ('") + C.First +
                     "', 1), ('" + C.Second + "', 2);");
        R.Open("SELECT * FROM T");
        R.Series->SetXLabelsSource(std::string("#") + C.Group + "#W");
        R.Series->YValues()->SetValueSource("#SUM#V");
        R.Series->SetDataSource(&R.Q);
        EXPECT_EQ(Labels(*R.Series), C.Labels) << C.Group;
    }
}

TEST(DBChartGroups, HighLowAndAverageByLabel)
{
    // 'A' and 'a' are expected to merge into one 'A' group holding 2 and 4 (high 4, low 2, average
    // 3, sum 6, count 2); B holds only 5.
    const std::tuple<const char*, std::vector<double>> Cases[] = {
        {"#HIGH#V", {4, 5}}, {"#LOW#V", {2, 5}}, {"#AVG#V", {3, 5}}, {"#SUM#V", {6, 5}}, {"#COUNT#V", {2, 1}},
    };
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (L VARCHAR(5), V REAL);"
                 "INSERT INTO T VALUES ('A', 2), ('a', 4), ('B', 5);");
    R.Open("SELECT * FROM T");
    R.Series->SetXLabelsSource("L");
    R.Series->SetDataSource(&R.Q);
    for (const auto& [Source, Expected] : Cases) {
        R.Series->YValues()->SetValueSource(Source);
        EXPECT_EQ(Labels(*R.Series), (std::vector<std::string>{"A", "B"})) << Source;
        EXPECT_EQ(Ys(*R.Series), Expected) << Source;
        EXPECT_EQ(R.Series->InternalColor(0), clSeriesDefault) << Source;
        EXPECT_EQ(R.Series->InternalColor(1), clSeriesDefault) << Source;
    }
}

TEST(DBChartValues, NullsColoursXValuesAndSeveralFields)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (L VARCHAR(5), X REAL, V REAL, C INTEGER, Q1 INTEGER, Q2 INTEGER);"
                 "INSERT INTO T VALUES ('a', 1.5, 10, 255, 1, 2), ('b', 2.5, NULL, 65280, 3, 4);");
    R.Open("SELECT * FROM T");
    R.Series->YValues()->SetValueSource("V");
    R.Series->SetDataSource(&R.Q);
    // The NULL in V reads as 0 but marks the point as null. With no X source, the X value is the
    // record position, 1 for the second record.
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{10, 0}));
    EXPECT_FALSE(R.Series->IsNull(0));
    EXPECT_TRUE(R.Series->IsNull(1));
    EXPECT_EQ(R.Series->XValue(1), 1);

    R.Series->XValues()->SetValueSource("X");
    EXPECT_EQ(R.Series->XValue(0), 1.5);
    EXPECT_EQ(R.Series->XValue(1), 2.5);

    R.Series->SetColorSource("C");
    // The integer in C becomes the point colour unchanged.
    EXPECT_EQ(R.Series->InternalColor(0), static_cast<TColor>(255));
    EXPECT_EQ(R.Series->InternalColor(1), static_cast<TColor>(65280));

    R.Series->SetColorSource("");
    R.Series->XValues()->SetValueSource("");
    // Drawn across, X carries the values.
    auto* Across = new TChartSeries(nullptr);
    R.Chart.AddSeries(Across);
    Across->SetHorizontal();
    Across->XValues()->SetValueSource("V");
    Across->YValues()->SetValueSource("X");
    Across->SetDataSource(&R.Q);
    ASSERT_EQ(Across->Count(), 2);   // ordered by X: the null point first
    EXPECT_EQ(Across->XValue(1), 10);
    // Record 'a' (X 1.5, V 10) comes second and record 'b' (X 2.5, V null) first.
    EXPECT_EQ(Across->YValue(1), 1.5);
    EXPECT_EQ(Across->YValue(0), 2.5);
    EXPECT_TRUE(Across->IsNull(0));

    // Two fields joined by ';' give two points per record, each labelled with its field name until
    // a labels source is set.
    R.Series->YValues()->SetValueSource("Q1;Q2");
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Labels(*R.Series), (std::vector<std::string>{"Q1", "Q2", "Q1", "Q2"}));
    R.Series->SetXLabelsSource("L");
    EXPECT_EQ(Labels(*R.Series), (std::vector<std::string>{"a", "a", "b", "b"}));
}

// ------------------------------------------------------------------ refills

TEST(DBChartRefill, OpenPostAndCloseRefillOnce)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (NAME VARCHAR(10), QTY INTEGER);"
                 "INSERT INTO T VALUES ('a', 3), ('b', 5);");
    R.Q.SQL()->SetText("SELECT * FROM T");
    R.Series->YValues()->SetValueSource("QTY");
    R.Series->SetDataSource(&R.Q);
    int Records = 0;
    // OnProcessRecord runs once per record a refill reads, so Records counts the records each
    // refill processes.
    R.Chart.OnProcessRecord = [&Records](TCustomDBChart*, TDataSet*) { ++Records; };
    R.Chart.Invalidations = 0;
    R.Q.Open();
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{3, 5}));
    EXPECT_EQ(Records, 2);
    // Opening refills and repaints once, not once per record.
    EXPECT_EQ(R.Chart.Invalidations, 1);

    Records = 0;
    R.Chart.Invalidations = 0;
    R.Q.Append();
    R.Q.FieldByName("QTY")->SetAsInteger(4);
    // Setting a field during Append does not refill; the refill waits for Post.
    EXPECT_EQ(Records, 0);
    R.Q.Post();
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{3, 5, 4}));
    // Post refills the whole series, so all three records are processed again.
    EXPECT_EQ(Records, 3);
    EXPECT_EQ(R.Chart.Invalidations, 1);

    Records = 0;
    R.Q.First();
    R.Q.Edit();
    R.Q.FieldByName("QTY")->SetAsInteger(9);
    R.Q.Post();
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{9, 5, 4}));
    EXPECT_EQ(Records, 3);

    R.Q.Close();
    EXPECT_EQ(R.Series->Count(), 0);

    R.Chart.SetAutoRefresh(false);
    R.Q.Open();
    // With auto-refresh off, opening adds nothing until RefreshData is called.
    EXPECT_EQ(R.Series->Count(), 0);
    R.Chart.RefreshData();
    EXPECT_EQ(R.Series->Count(), 3);
}

TEST(DBChartRefill, CursorAndCurrentRecordAreKept)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (QTY INTEGER); INSERT INTO T VALUES (1), (2), (3);");
    R.Open("SELECT * FROM T");
    R.Series->YValues()->SetValueSource("QTY");
    // A non-default cursor shows whether the refill puts it back.
    Screen->SetCursor(crCross);
    std::vector<TCursor> Seen;
    // A refill asked for while one runs does nothing.
    R.Chart.OnProcessRecord = [&Seen](TCustomDBChart* Sender, TDataSet*) {
        Seen.push_back(Screen->Cursor());
        Sender->RefreshData();
    };
    // Leaves the query on record 2, so the test can check that the refill returns there.
    R.Q.First();
    R.Q.Next();
    R.Series->SetDataSource(&R.Q);
    // The glass cursor shows for each of the three records. Three entries, not more, show that the
    // nested RefreshData started no second pass.
    EXPECT_EQ(Seen, (std::vector<TCursor>{crHourGlass, crHourGlass, crHourGlass}));
    EXPECT_EQ(Screen->Cursor(), crCross);
    EXPECT_EQ(R.Q.RecNo(), 2);
    // The refill re-enabled the data set's controls when it finished.
    EXPECT_FALSE(R.Q.ControlsDisabled());

    Seen.clear();
    R.Chart.SetShowGlassCursor(false);
    R.Chart.RefreshData();
    // With the glass cursor off, the handler sees the caller's crCross.
    EXPECT_EQ(Seen, (std::vector<TCursor>{crCross, crCross, crCross}));
    Screen->SetCursor(crDefault);
}

TEST(DBChartRefill, ADataSourceFeedsTheCurrentRecordOnly)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (QTY INTEGER); INSERT INTO T VALUES (1), (2), (3);");
    R.Q.SQL()->SetText("SELECT * FROM T");
    TDataSource Source(nullptr);
    Source.SetDataSet(&R.Q);
    R.Series->YValues()->SetValueSource("QTY");
    R.Series->SetDataSource(&Source);
    int Records = 0;
    R.Chart.OnProcessRecord = [&Records](TCustomDBChart*, TDataSet*) { ++Records; };
    R.Q.Open();
    // Through a TDataSource only the current record becomes a point: the first record after
    // opening, labelled with its field name.
    EXPECT_EQ(Ys(*R.Series), std::vector<double>{1});
    EXPECT_EQ(Labels(*R.Series), std::vector<std::string>{"QTY"});
    EXPECT_EQ(Records, 1);
    R.Q.Last();
    R.Chart.RefreshData();
    EXPECT_EQ(Ys(*R.Series), std::vector<double>{3});
    // Source is destroyed before R, so the series is unbound from it first.
    R.Series->SetDataSource(nullptr);
}

// Reading fields of no record would add a point of nothing.
TEST(DBChartRefill, AnEmptyDataSetGivesADataSourceSeriesNoPoint)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (QTY INTEGER)");
    R.Q.SQL()->SetText("SELECT * FROM T");
    TDataSource Source(nullptr);
    Source.SetDataSet(&R.Q);
    R.Series->YValues()->SetValueSource("QTY");
    R.Series->SetDataSource(&Source);
    int Records = 0;
    R.Chart.OnProcessRecord = [&Records](TCustomDBChart*, TDataSet*) { ++Records; };
    R.Q.Open();
    // An open but empty data set gives the refill no record to process.
    R.Chart.RefreshData();
    EXPECT_EQ(R.Series->Count(), 0);
    EXPECT_EQ(Records, 0);
    R.Series->SetDataSource(nullptr);
}

TEST(DBChartRefill, AnAbortEndsTheRecordLoopOnly)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (QTY INTEGER); INSERT INTO T VALUES (1), (2), (3);");
    R.Open("SELECT * FROM T");
    R.Series->YValues()->SetValueSource("QTY");
    // EAbort on the third record ends the loop after two points. The refill keeps them and returns
    // to record 1, where opening left the query.
    R.Chart.OnProcessRecord = [](TCustomDBChart*, TDataSet* DataSet) {
        if (DataSet->FieldByName("QTY")->AsInteger() == 3)
            throw EAbort();
    };
    R.Series->SetDataSource(&R.Q);
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{1, 2}));
    EXPECT_EQ(R.Q.RecNo(), 1);
    EXPECT_FALSE(R.Chart.IsRefreshing());
}

TEST(DBChartRefill, TimerPicksUpRowsAnotherConnectionAdded)
{
    TTempDir Folder("dbchart");
    // A file database lets the second connection below write to the same table.
    TDBChartRig R(Folder / "sales.db");
    R.Db.ExecSQL("CREATE TABLE T (QTY INTEGER); INSERT INTO T VALUES (1);");
    R.Open("SELECT * FROM T");
    R.Series->YValues()->SetValueSource("QTY");
    R.Series->SetDataSource(&R.Q);
    EXPECT_EQ(R.Series->Count(), 1);
    R.Chart.SetRefreshInterval(1);
    ASSERT_NE(R.Chart.RefreshTimer(), nullptr);
    EXPECT_EQ(R.Chart.RefreshTimer()->Interval(), 1000u);

    TDatabase Other(nullptr);
    Other.SetDatabaseName(Folder / "sales.db");
    Other.ExecSQL("INSERT INTO T VALUES (2)");
    // Waits up to 4000 ms for the 1 s timer to pick up the row inserted through the other
    // connection.
    EXPECT_TRUE(ProcessUntil([&R] { return R.Series->Count() == 2; }, 4000));
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{1, 2}));
    EXPECT_TRUE(R.Chart.RefreshTimer()->Enabled());

    // Interval 0 disables the timer without removing it.
    R.Chart.SetRefreshInterval(0);
    EXPECT_FALSE(R.Chart.RefreshTimer()->Enabled());
}

// ------------------------------------------------------------------ failures

TEST(DBChartFailures, AMissingFieldRaisesAndLeavesEverythingAsItWas)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (QTY INTEGER); INSERT INTO T VALUES (1), (2);");
    R.Open("SELECT * FROM T");
    R.Series->YValues()->SetValueSource("QTY");
    R.Series->SetDataSource(&R.Q);
    R.Q.Last();
    Screen->SetCursor(crCross);
    // A missing field name raises as soon as it is set, because setting a source refills. Cursor,
    // repaint flag, refill state, controls and record must stay as before.
    EXPECT_THROW(R.Series->YValues()->SetValueSource("NOPE"), EDatabaseError);
    EXPECT_THROW(R.Chart.RefreshData(), EDatabaseError);
    EXPECT_EQ(Screen->Cursor(), crCross);
    EXPECT_TRUE(R.Chart.RepaintOnChange);
    EXPECT_FALSE(R.Chart.IsRefreshing());
    EXPECT_FALSE(R.Q.ControlsDisabled());
    // The query is still on record 2, where Last put it.
    EXPECT_EQ(R.Q.RecNo(), 2);

    R.Series->YValues()->SetValueSource("QTY");
    R.Chart.RefreshData();
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{1, 2}));
    Screen->SetCursor(crDefault);
}

TEST(DBChartFailures, ErrorInsideTheRecordLoopRestoresBookmarkAndControls)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (QTY INTEGER); INSERT INTO T VALUES (1), (2), (3);");
    R.Open("SELECT * FROM T");
    R.Series->YValues()->SetValueSource("QTY");
    R.Series->SetDataSource(&R.Q);
    R.Q.Last();
    // Raising on record 2 ends the refill with an ordinary exception rather than EAbort.
    R.Chart.OnProcessRecord = [](TCustomDBChart*, TDataSet* DataSet) {
        if (DataSet->RecNo() == 2)
            throw Exception("bad record");
    };
    EXPECT_EQ(ErrorOf([&R] { R.Chart.RefreshData(); }), "bad record");
    // The query goes back to record 3, where it stood before the refill.
    EXPECT_EQ(R.Q.RecNo(), 3);
    EXPECT_FALSE(R.Q.ControlsDisabled());
    EXPECT_TRUE(R.Chart.RepaintOnChange);
    EXPECT_FALSE(R.Chart.IsRefreshing());
    R.Chart.OnProcessRecord = nullptr;
    R.Chart.RefreshData();
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{1, 2, 3}));
}

TEST(DBChartFailures, RefreshIntervalRangeAndForeignSeries)
{
    TDBChart Chart(nullptr);
    // 61 and -1 are both outside 0..60 and must raise with this message.
    for (int Bad : {61, -1})
        EXPECT_EQ(ErrorOf([&Chart, Bad] { Chart.SetRefreshInterval(Bad); }),
                  "Refresh Interval must be between 0 and 60")
            << Bad;
    EXPECT_THROW(Chart.SetRefreshInterval(61), DBChartException);
    // A refused value leaves the interval at 0.
    EXPECT_EQ(Chart.RefreshInterval(), 0);
    Chart.SetRefreshInterval(60);
    // The upper bound of 60 s gives a 60000 ms timer.
    EXPECT_EQ(Chart.RefreshTimer()->Interval(), 60000u);

    TDBChart Other(nullptr);
    TChartSeries S(nullptr);
    Other.AddSeries(&S);
    // A series belonging to another chart is refused, while a null series is accepted.
    EXPECT_EQ(ErrorOf([&] { Chart.CheckDatasource(&S); }), "Series.ParentChart is not myself!");
    EXPECT_THROW(Chart.CheckDatasource(&S), ChartException);
    Chart.CheckDatasource(nullptr);
    // S is destroyed before Other, so it is removed from Other first.
    Other.RemoveSeries(&S);
}

TEST(DBChartFailures, NoBoundSeriesNoRefillNoRepaint)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (QTY INTEGER); INSERT INTO T VALUES (1);");
    R.Open("SELECT * FROM T");
    int Records = 0;
    R.Chart.OnProcessRecord = [&Records](TCustomDBChart*, TDataSet*) { ++Records; };
    R.Chart.Invalidations = 0;
    // No series is bound, so RefreshData neither processes records nor repaints.
    R.Chart.RefreshData();
    EXPECT_EQ(R.Chart.Invalidations, 0);

    // A series bound to the data set without a value source is left out.
    R.Series->SetDataSource(&R.Q);
    R.Series->Add(5);
    R.Chart.Invalidations = 0;
    Records = 0;
    R.Chart.RefreshData();
    EXPECT_EQ(Records, 0);
    EXPECT_EQ(R.Chart.Invalidations, 0);
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{0, 5}));
}

// ------------------------------------------------------------------ lifetimes

TEST(DBChartWatchers, AFreedDataSetLeavesTheWatcherList)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (QTY INTEGER); INSERT INTO T VALUES (1), (2);");
    // Q lives on the heap so it can be deleted mid-test while the chart still watches it.
    auto* Q = new TQuery(nullptr);
    Q->SetDatabase(&R.Db);
    Q->SQL()->SetText("SELECT * FROM T");
    Q->Open();
    TDataSource Source(nullptr);
    Source.SetDataSet(Q);
    auto* Fed = new TChartSeries(nullptr);
    R.Chart.AddSeries(Fed);
    Fed->YValues()->SetValueSource("QTY");
    Fed->SetDataSource(&Source);
    R.Series->YValues()->SetValueSource("QTY");
    R.Series->SetDataSource(Q);
    // Two series reach Q, one through Source, yet the list holds one entry.
    EXPECT_EQ(R.Chart.DataSourcesList().Count(), 1);
    EXPECT_EQ(R.Series->Count(), 2);
    R.Chart.SetRefreshInterval(1);

    delete Q;
    // Deleting Q empties the list and leaves the directly bound series without a data source.
    EXPECT_EQ(R.Chart.DataSourcesList().Count(), 0);
    EXPECT_EQ(R.Series->DataSource(), nullptr);
    R.Chart.RefreshData();
    // Lets the 1 s timer fire after Q is gone.
    ProcessFor(1200);
    EXPECT_EQ(Source.DataSet(), nullptr);
}

// Detaching one series must not stop the refills of another on the same
// data set.
TEST(DBChartWatchers, TheWatcherStaysWhileAnotherSeriesUsesTheDataSet)
{
    TDBChartRig R;
    R.Db.ExecSQL("CREATE TABLE T (QTY INTEGER); INSERT INTO T VALUES (1);");
    R.Open("SELECT * FROM T");
    auto* Second = new TChartSeries(nullptr);
    R.Chart.AddSeries(Second);
    for (TChartSeries* S : {R.Series, Second}) {
        S->YValues()->SetValueSource("QTY");
        S->SetDataSource(&R.Q);
    }
    EXPECT_EQ(R.Chart.DataSourcesList().Count(), 1);
    Second->SetDataSource(nullptr);
    // Second leaves, but R.Series still uses Q, so the entry stays and the Post below still
    // refills.
    EXPECT_EQ(R.Chart.DataSourcesList().Count(), 1);
    R.Q.Append();
    R.Q.FieldByName("QTY")->SetAsInteger(2);
    R.Q.Post();
    EXPECT_EQ(Ys(*R.Series), (std::vector<double>{1, 2}));
    R.Series->SetDataSource(nullptr);
    // When the last user leaves, the entry goes.
    EXPECT_EQ(R.Chart.DataSourcesList().Count(), 0);
}

// ------------------------------------------------------------------ form stream and picture

TEST(DBChartStream, PublishedPropertiesTravelThroughTheFormStream)
{
    TDBChart Chart(nullptr);
    Chart.SetName("DBChart1");
    Chart.SetAutoRefresh(false);
    Chart.SetRefreshInterval(7);
    Chart.SetShowGlassCursor(false);
    TMemoryStream M;
    // Round trip through the stream: all three non-default values come back.
    M.WriteComponent(&Chart);
    M.SetPosition(0);
    TDBChart Back(nullptr);
    M.ReadComponent(&Back);
    EXPECT_FALSE(Back.AutoRefresh());
    EXPECT_EQ(Back.RefreshInterval(), 7);
    EXPECT_FALSE(Back.ShowGlassCursor());

    TDBChart Plain(nullptr);
    Plain.SetName("DBChart2");
    TMemoryStream M2;
    M2.WriteComponent(&Plain);
    const std::string Bytes(reinterpret_cast<const char*>(M2.Memory()), static_cast<size_t>(M2.Size()));
    // A chart with default settings writes neither property name.
    EXPECT_EQ(Bytes.find("AutoRefresh"), std::string::npos);
    EXPECT_EQ(Bytes.find("RefreshInterval"), std::string::npos);
}

TEST(DBChartPicture, SalesGroupedByMonth)
{
    TSalesRig R;
    R.Db.ExecSQL("INSERT INTO SALES VALUES ('kiwi', '2023-02-14 12:00:00', 4), ('plum', '2023-03-01 08:00:00', 12),"
                 " ('pear', '2023-04-11 08:00:00', 9), ('fig', '2023-04-28 08:00:00', 3);");
    auto* Bars = new TBarSeries(nullptr);
    R.Chart.AddSeries(Bars);
    Bars->Marks()->SetVisible(true);
    Bars->SetXLabelsSource("#MONTH#Sold");
    Bars->YValues()->SetValueSource("#SUM#Amount");
    Bars->SetDataSource(&R.Q);
    // The rig's own series is unbound, so only the bars read the query.
    R.Series->SetDataSource(nullptr);
    R.Q.Open();
    EXPECT_EQ(Labels(*Bars), (std::vector<std::string>{"Jan/23", "Feb/23", "Mar/23", "Apr/23"}));
    // Monthly sums: January 10 + 5 = 15, February 7 + 4 = 11, March 12, April 9 + 3 = 12.
    EXPECT_EQ(Ys(*Bars), (std::vector<double>{15, 11, 12, 12}));
    R.Chart.SetBounds(0, 0, 480, 320);
    R.Chart.SetView3D(false);
    R.Chart.Legend()->SetVisible(false);
    R.Chart.Title()->Text()->SetText("Sales by month");
    auto Image = R.Chart.ChCreateBitmap(clWhite, R.Chart.GetRectangle(), pfDevice);
    ASSERT_NE(Image, nullptr);
    // Saves the picture as a test artifact; the test does not compare it with anything.
    Image->SaveToFile(Artifact("dbchart_sales_by_month.png"));
}
