// Reports over data sets: the record loop with groups, reprinted group
// headers, query parameters from report variables, and field names in
// expressions.
#include "report/RpControllerBands.h"
#include "report/RpCtrlsData.h"
#include "report/RpExtra.h"
#include "report/RpLabelReport.h"
#include "report/RpReport.h"

#include "platform/controls/Dialogs.h"
#include "platform/core/ScopeGuard.h"
#include "platform/data/DBTables.h"
#include "report/dialogs/RpPrnSu.h"
#include "tests/support/DialogAnswers.h"
#include "tests/report/PrinterRig.h"
#include "tests/support/PictureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

using namespace prnrig;

namespace {

// ORDERS (COUNTRY, CITY, QTY, PRICE, SOLD) in a database file of the test's
// own, read by the query Q in rowid order.
class OrdersDb : public PdfPrinting {
protected:
    void SetUp() override
    {
        PdfPrinting::SetUp();
        Owner = std::make_unique<TComponent>(nullptr);
        Db = new TDatabase(Owner.get());
        Db->SetDatabaseName(Dir / "orders.db");
        Db->SetCreateIfMissing(true);
        Db->ExecSQL("CREATE TABLE ORDERS (COUNTRY VARCHAR(2), CITY VARCHAR(20), QTY INTEGER, PRICE REAL, SOLD DATE);"
                    "INSERT INTO ORDERS VALUES ('FR', 'Lyon', 2, 1.5, '2024-03-01');"
                    "INSERT INTO ORDERS VALUES ('FR', 'Lyon', 3, 2.5, '2024-03-02');"
                    "INSERT INTO ORDERS VALUES ('FR', 'Paris', 1, 4.25, '2024-03-03');"
                    "INSERT INTO ORDERS VALUES ('DE', 'Bonn', 5, 3.0, '2024-03-04');");
        Q = new TQuery(Owner.get());
        Q->SetName("ORDERS");
        Q->SetDatabase(Db);
        Q->SQL()->SetText("SELECT * FROM ORDERS");
    }
    void TearDown() override
    {
        R.reset();
        Owner.reset();
        PdfPrinting::TearDown();
    }

    // A report in millimetres over Q: a title, a detail of DetailHeight mm,
    // an outer group on COUNTRY and an inner group on CITY with footers.
    void MakeReport(double DetailHeight = 10, bool WithGroups = true)
    {
        R = std::make_unique<TRpReport>(nullptr);
        R->SetUnits(TRpUnit::MM);
        R->Page()->SetPaperSize(TRpPaperSize::A4);
        R->Page()->SetOrientation(poPortrait);
        R->Page()->SetTopMargin(10);
        R->Page()->SetBottomMargin(10);
        R->Bands()->SetHasTitle(true);
        R->Bands()->SetHasDetail(true);
        R->SetUnits(TRpUnit::MM);
        R->Bands()->GetBand(1)->Size()->SetHeight(10);
        R->Bands()->GetBand(4)->Size()->SetHeight(DetailHeight);
        R->SetDataSet(Q);
        if (WithGroups) {
            Country = AddGroup("[COUNTRY]");
            City = AddGroup("ORDERS.CITY");
        }
        R->RebuildBandList();
        Watch(R->Bands()->GetBand(1), "T");
        Watch(R->Bands()->GetBand(4), "D");
        if (WithGroups) {
            Watch(Country, "H", "COUNTRY");
            Watch(City, "H", "CITY");
            Watch(Country->FooterBand(), "F", "COUNTRY");
            Watch(City->FooterBand(), "F", "CITY");
        }
    }
    TRpGroup* AddGroup(const std::string& Expression)
    {
        auto* G = new TRpGroup(R.get());
        G->SetParent(R.get());
        G->SetExpression(Expression);
        G->Size()->SetHeight(8);
        auto* Footer = new TRpBand(R.get());
        Footer->SetParent(R.get());
        Footer->Size()->SetHeight(8);
        G->SetFooterBand(Footer);
        auto* Sum = Footer->AddPrintable<TRpExpr>();
        Sum->SetExpression("SUM([QTY])");
        Sum->SetResetAfterPrint(true);
        Sums[Footer] = Sum;
        return G;
    }
    // Each print of B as Tag, with the current value of Field.
    void Watch(TRpCustomBand* B, const std::string& Tag, const std::string& Field = {})
    {
        B->AfterPrint = [this, Tag, Field](TRpCustomBand* Band, bool Printed) {
            if (!Printed)
                return;
            std::string Text = Tag;
            if (!Field.empty())
                Text += " " + Q->FieldByName(Field)->AsString();
            if (Sums.count(Band))
                Text += " " + Sums[Band]->OutputText();
            Seen.push_back(Text);
            Pages.push_back(R->PageNo());
        };
    }

    std::unique_ptr<TComponent> Owner;
    TDatabase* Db = nullptr;
    TQuery* Q = nullptr;
    std::unique_ptr<TRpReport> R;
    TRpGroup* Country = nullptr;
    TRpGroup* City = nullptr;
    // READINGS (BREATH, VOLUME, PRESSURE, NOTE, STAMP), 40 rows, opened.
    TQuery* Readings()
    {
        std::string Rows = "CREATE TABLE READINGS (BREATH INTEGER, VOLUME REAL, PRESSURE REAL, NOTE VARCHAR(30),"
                           " STAMP INTEGER);";
        for (int I = 1; I <= 40; ++I)
            Rows += "INSERT INTO READINGS VALUES (" + std::to_string(I) + ", " + std::to_string(400 + I) + ".5, " +
                    std::to_string(20 + I % 7) + ".25, 'bench " + std::to_string(I) + "', " +
                    std::to_string(1700000000 + I * 1111) + ");";
        Db->ExecSQL(Rows);
        auto* Table = new TQuery(Owner.get());
        Table->SetDatabase(Db);
        Table->SQL()->SetText("SELECT * FROM READINGS");
        Table->Open();
        return Table;
    }

    std::vector<std::string> Seen;
    std::vector<int> Pages;
    std::map<TRpCustomBand*, TRpExpr*> Sums;
};

using Strings = std::vector<std::string>;

class LabelReport : public PdfPrinting {};

// ----------------------------------------------------------- record loop

TEST_F(OrdersDb, NestedGroupsPrintHeadersAndFootersAroundTheirRecords)
{
    Q->Open();
    MakeReport();
    R->Prepare();
    // A footer prints with the last record of its group current and the
    // sum of its group's quantities.
    EXPECT_EQ(Seen, (Strings{"T", "H FR", "H Lyon", "D", "D", "F Lyon 5", "H Paris", "D", "F Paris 1", "F FR 6",
                             "H DE", "H Bonn", "D", "F Bonn 5", "F DE 5"}));

    // The report's own records drive the printer's progress.
    EXPECT_EQ(R->RunPrinter()->Progress(), 100);

    // The run's data sets are let go afterwards; a second run prints the same.
    EXPECT_TRUE(R->RunDataSets().empty());
    Seen.clear();
    R->Prepare();
    EXPECT_EQ(Seen.size(), 15u);

    R->Print();
    EXPECT_EQ(PdfInfo(Pdf).Pages, 1);
    // The sums in the printed file, in band order.
    std::vector<std::string> Printed;
    for (const auto& [Word, X] : Words(Pdf, ""))
        Printed.push_back(Word);
    EXPECT_EQ(Printed, (Strings{"5", "1", "6", "5", "5"}));
    std::filesystem::copy_file(Pdf, Artifact("grouped-orders.pdf"), std::filesystem::copy_options::overwrite_existing);
}

TEST_F(OrdersDb, ReprintedGroupHeaderFollowsThePageHeaderWhereItsGroupContinues)
{
    Q->Open();
    // Detail 125 mm: the second Lyon record goes to page 2, and so does the
    // Paris record to page 3 (right after its own group change).
    MakeReport(125);
    R->Bands()->SetHasPageHeader(true);
    R->Bands()->GetBand(2)->Size()->SetHeight(10);
    Watch(R->Bands()->GetBand(2), "P");
    Country->SetReprintOnNewPage(true);
    R->Prepare();
    std::vector<std::string> Got;
    for (size_t I = 0; I < Seen.size(); ++I)
        Got.push_back(Seen[I] + "@" + std::to_string(Pages[I]));
    // The country header repeats with the inner header after page 2's page
    // header; on page 3 the Paris header has just printed the change.
    EXPECT_EQ(Got, (Strings{"P@1", "T@1", "H FR@1", "H Lyon@1", "D@1",
                            "P@2", "H FR@2", "H Lyon@2", "D@2", "F Lyon 5@2", "H Paris@2",
                            "P@3", "D@3", "F Paris 1@3", "F FR 6@3", "H DE@3", "H Bonn@3",
                            "P@4", "D@4", "F Bonn 5@4", "F DE 5@4"}));

    // Without ReprintOnNewPage no header repeats.
    Country->SetReprintOnNewPage(false);
    Seen.clear();
    R->Prepare();
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), "H FR"), 1);
}

// The database keeps 64-bit integers, and so do expressions: a field's
// value reaches the expression whole, and a report prints it, and integer
// arithmetic on it, to the last digit (beyond 2^53 a double rounded it and
// printed it in E notation).
TEST_F(OrdersDb, IntegerFieldsKeepAllTheirDigits)
{
    Db->ExecSQL("CREATE TABLE COUNTS (N INTEGER);"
                "INSERT INTO COUNTS VALUES (7), (-2147483648), (5000000000), (9007199254740993),"
                " (9223372036854775806), (-9223372036854775807);");
    Q->SQL()->SetText("SELECT N FROM COUNTS");
    Q->Open();
    const int64_t Rows[] = {7, -2147483648LL, 5000000000LL, 9007199254740993LL, 9223372036854775806LL,
                            -9223372036854775807LL};
    for (const int64_t Row : Rows) {
        const TRpEvResult V = RpFieldValue(Q->FieldByName("N"));
        EXPECT_EQ(V.Kind(), resInt) << Row;
        EXPECT_EQ(V.IntValue(), Row);
        Q->Next();
    }
    EXPECT_TRUE(Q->Eof());

    // Printed: the field, the next and the one before, each as a word.
    MakeReport(10, false);
    for (const char* Expression : {"[N]", "[N]+1", "[N]-1"}) {
        auto* E = R->Bands()->GetBand(4)->AddPrintable<TRpExpr>();
        E->SetAutoSize(false);
        E->Size()->SetWidth(60);
        E->SetExpression(Expression);
    }
    R->Print();
    std::vector<std::string> Printed;
    for (const TPdfWord& W : PdfWords(Pdf))
        Printed.push_back(W.Text);
    EXPECT_EQ(Printed, (Strings{"7", "8", "6", "-2147483648", "-2147483647", "-2147483649", "5000000000",
                                "5000000001", "4999999999", "9007199254740993", "9007199254740994",
                                "9007199254740992", "9223372036854775806", "9223372036854775807",
                                "9223372036854775805", "-9223372036854775807", "-9223372036854775806",
                                "-9223372036854775808"}));
}

// Past 64 bits an integer result is a float, as the database gives it: an
// expression asked of the database and of the report gives the same kind and
// the same value, and integers that fit stay exact. A report's SUM and
// AVERAGE over a field of such integers print what the database's TOTAL and
// AVG give.
TEST_F(OrdersDb, PastSixtyFourBitsAFloatAsTheDatabaseGives)
{
    auto Asked = [this](const std::string& Select) {
        TQuery Answer(nullptr);
        Answer.SetDatabase(Db);
        Answer.SQL()->SetText("SELECT " + Select);
        Answer.Open();
        return RpFieldValue(Answer.Fields()[0]);
    };
    auto Same = [](const TRpEvResult& A, const TRpEvResult& B) {
        return A.Kind() == B.Kind() && (A.Kind() == resInt ? A.IntValue() == B.IntValue()
                                                            : A.Kind() == resDouble && A.DoubleValue() == B.DoubleValue());
    };
    auto Shown = [](const TRpEvResult& V) {
        return std::string(V.Kind() == resInt ? "integer " : "float ") + RpEvResultToString(V);
    };
    const char* const Expressions[] = {
        // Past 64 bits: sums, differences, products, negation, literals.
        "3000000000*4000000000", "9223372036854775807+1", "9223372036854775807-(-1)", "-9223372036854775807-2",
        "4294967296*4294967296", "-3037000500*3037000500", "-(-9223372036854775807-1)", "0-(-9223372036854775807-1)",
        "9223372036854775808", "-9223372036854775809", "18446744073709551616*2", "(9223372036854775807+1)-1",
        // Inside them: exact to the last digit.
        "9007199254740993", "9007199254740993+1", "9223372036854775807+0", "-9223372036854775807-1",
        "-9223372036854775808", "3037000499*3037000499", "-3037000499*3037000499", "2147483647+1",
        "4000000000000000000+4000000000000000000", "9223372036854775807.0+1", "-(-9223372036854775807)",
    };
    const auto Check = [&](const std::string& Expression) {
        TRpEvaluator Eval;
        const TRpEvResult Ours = Eval.Calculate(Expression), Theirs = Asked(Expression);
        EXPECT_TRUE(Same(Ours, Theirs)) << Expression << ": " << Shown(Ours) << ", the database " << Shown(Theirs);
    };
    for (const char* Expression : Expressions)
        Check(Expression);
    // And sums, differences, products and negations of numbers near the
    // edges, nested two deep (in parentheses: the two languages group a
    // chain of operators differently).
    const char* const Operands[] = {"0", "1", "(-1)", "3", "2147483648", "(-4294967296)", "3000000000",
                                    "3037000500", "9007199254740993", "4000000000000000000",
                                    "9223372036854775807", "(-9223372036854775807-1)", "9223372036854775808",
                                    "2.5", "(-1E19)"};
    const char* const Operators[] = {"+", "-", "*"};
    std::mt19937 Rng(20240917);
    const auto Pick = [&Rng](const auto& List) { return std::string(List[Rng() % std::size(List)]); };
    const auto Term = [&] {
        const std::string T = "(" + Pick(Operands) + Pick(Operators) + Pick(Operands) + ")";
        return Rng() % 4 == 0 ? "(-" + T + ")" : T;
    };
    for (int I = 0; I < 300; ++I)
        Check(Term() + Pick(Operators) + Term());

    // A report's total and average over a field of big integers, as the
    // database gives them; a total that fits, to the last digit.
    Db->ExecSQL("CREATE TABLE BIG (N INTEGER);"
                "INSERT INTO BIG VALUES (4000000000000000000), (4000000000000000000), (4000000000000000000);"
                "CREATE TABLE FITS (N INTEGER);"
                "INSERT INTO FITS VALUES (9223372036854775000), (800), (7), (-1000);");
    const auto Printed = [this](const std::string& Table, const char* Expression) {
        Q->Close();
        Q->SQL()->SetText("SELECT N FROM " + Table);
        Q->Open();
        MakeReport(10, false);
        R->Bands()->SetHasSummary(true);
        auto* E = R->Bands()->GetBand(7)->AddPrintable<TRpExpr>();
        E->SetAutoSize(false);
        E->Size()->SetWidth(60);
        E->SetExpression(Expression);
        std::string Text;
        R->Bands()->GetBand(7)->AfterPrint = [&](TRpCustomBand*, bool) { Text = E->OutputText(); };
        R->Prepare();
        return Text;
    };
    EXPECT_EQ(Printed("BIG", "SUM([N])"), "1.2E19");
    EXPECT_EQ(Printed("BIG", "SUM([N])"), RpEvResultToString(Asked("TOTAL(N) FROM BIG")));
    EXPECT_EQ(Printed("BIG", "AVERAGE([N])"), RpEvResultToString(Asked("AVG(N) FROM BIG")));
    EXPECT_EQ(Printed("FITS", "SUM([N])"), "9223372036854774807");
    EXPECT_EQ(Printed("FITS", "SUM([N])"), RpEvResultToString(Asked("SUM(N) FROM FITS")));
}

TEST_F(OrdersDb, EmptyDataSetAndNeedDataWithoutRecords)
{
    Q->SQL()->SetText("SELECT * FROM ORDERS WHERE QTY > 100");
    Q->Open();
    MakeReport(10, false);
    R->Bands()->SetHasSummary(true);
    Watch(R->Bands()->GetBand(7), "S");
    R->Prepare();
    EXPECT_EQ(Seen, (Strings{"T", "D", "S"}));

    Seen.clear();
    R->SetPrintIfEmpty(false);
    R->Prepare();
    EXPECT_EQ(Seen, Strings{});

    // Without a data set OnNeedData answering false at once prints nothing.
    Seen.clear();
    R->SetPrintIfEmpty(true);
    R->SetDataSet(nullptr);
    R->OnNeedData = [](TObject*, bool& More) { More = false; };
    R->Prepare();
    EXPECT_EQ(Seen, Strings{});
}

TEST_F(OrdersDb, QueryParameterTakesTheReportVariable)
{
    Q->SQL()->SetText("SELECT * FROM ORDERS WHERE COUNTRY = :COUNTRY");
    Q->ParamByName("COUNTRY")->SetAsString("DE");
    Q->Open();
    MakeReport(10, false);
    R->Functions()->AddFunction("COUNTRY", "'FR'");
    R->Prepare();
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), "D"), 3);
    EXPECT_EQ(Q->ParamByName("COUNTRY")->BindValue().Text, "FR");

    // A typed parameter takes only a value of its kind.
    Q->Close();
    Q->SQL()->SetText("SELECT * FROM ORDERS WHERE QTY >= :MINQTY");
    Q->ParamByName("MINQTY")->SetAsInteger(4);
    R->Functions()->AddFunction("MINQTY", "'two'");
    Q->Open();
    Seen.clear();
    R->Prepare();
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), "D"), 1);
}

TEST_F(OrdersDb, ControllerLetsGoOfADestroyedDataSet)
{
    Q->Open();
    MakeReport(10, false);
    delete Q;
    Q = nullptr;
    EXPECT_EQ(R->DataSet(), nullptr);
    R->Prepare();
    EXPECT_EQ(Seen, (Strings{"T", "D"}));
}

// ------------------------------------------------------ controller bands

TEST_F(OrdersDb, LoopStringsAndSubDetailBandsRunPerMasterRecord)
{
    Q->SQL()->SetText("SELECT * FROM ORDERS WHERE CITY = 'Lyon'");
    Q->Open();
    MakeReport(10, false);
    auto* Loop = new TRpLoopBand(R.get());
    Loop->SetName("LOOPS");
    Loop->SetParent(R.get());
    Loop->SetPrintCount(3);
    auto* Index = Loop->AddPrintable<TRpExpr>();
    Index->SetExpression("LOOPS");
    Loop->AfterPrint = [&](TRpCustomBand*, bool) { Seen.push_back("L" + Index->OutputText()); };

    auto* Lines = new TRpStringsBand(R.get());
    Lines->SetName("LINES");
    Lines->SetParent(R.get());
    Lines->Items()->Add("a");
    Lines->Items()->Add("b");
    auto* Item = Lines->AddPrintable<TRpExpr>();
    Item->SetExpression("LINES+'!'");
    Lines->AfterPrint = [&](TRpCustomBand*, bool) { Seen.push_back("S" + Item->OutputText()); };

    auto* Other = new TQuery(Owner.get());
    Other->SetName("SMALL");
    Other->SetDatabase(Db);
    Other->SQL()->SetText("SELECT QTY AS N FROM ORDERS WHERE QTY < 3");
    Other->Open();
    auto* Sub = new TRpSubDetail(R.get());
    Sub->SetParent(R.get());
    Sub->SetDataSet(Other);
    Sub->SetPrintBefore(true);
    auto* N = Sub->AddPrintable<TRpExpr>();
    N->SetExpression("SMALL.N");
    Sub->AfterPrint = [&](TRpCustomBand*, bool) { Seen.push_back("N" + N->OutputText()); };
    Sub->Bands()->SetHasHeader(true);
    ASSERT_NE(Sub->HeaderBand(), nullptr);
    EXPECT_EQ(Sub->HeaderBand()->Name(), "GroupHeaderBand1");
    Sub->Bands()->SetHasHeader(false);
    EXPECT_EQ(Sub->HeaderBand(), nullptr);
    Sub->Bands()->SetHasFooter(true);
    Watch(Sub->FooterBand(), "SF");
    // A total over the sub-detail's records of each master record.
    auto* Total = Sub->FooterBand()->AddPrintable<TRpExpr>();
    Total->SetExpression("SUM(SMALL.N)");
    Total->SetMaster(Sub);
    Total->SetResetAfterPrint(true);
    Sums[Sub->FooterBand()] = Total;

    R->RebuildBandList();
    R->Prepare();
    // Per detail: the sub-detail before it, then the loop and strings bands.
    const Strings PerRecord{"N2", "N1", "SF 3", "D", "L0", "L1", "L2", "Sa!", "Sb!"};
    Strings Expected{"T"};
    Expected.insert(Expected.end(), PerRecord.begin(), PerRecord.end());
    Expected.insert(Expected.end(), PerRecord.begin(), PerRecord.end());
    EXPECT_EQ(Seen, Expected);
    EXPECT_EQ(Lines->Index(), -1);
    EXPECT_EQ(Loop->Count(), 0);

    // Renaming the loop band renames its variable.
    Loop->SetName("TURNS");
    EXPECT_LT(R->Functions()->IndexOf("LOOPS"), 0);
    EXPECT_GE(R->Functions()->IndexOf("TURNS"), 0);
    // A band cannot be its own master's master.
    auto* Inner = new TRpLoopBand(R.get());
    Inner->SetParent(R.get());
    EXPECT_TRUE(Inner->SetMaster(Loop));
    EXPECT_FALSE(Loop->SetMaster(Inner));
    EXPECT_EQ(Loop->Master(), R.get());
}

// ----------------------------------------------------------------- labels

TEST_F(LabelReport, LabelSetupCentresTheLabelsAndFillsColumnsDown)
{
    TRpLabelReport L(nullptr);
    L.SetUnits(TRpUnit::MM);
    L.Page()->SetPaperSize(TRpPaperSize::A4);
    L.Page()->SetOrientation(poPortrait);
    L.SetUnits(TRpUnit::MM);
    TRpLabelSetup* S = L.LabelSetup();
    S->SetNumberAcross(3);
    EXPECT_EQ(L.Page()->Columns(), 3);
    S->SetNumberAcross(0);   // ignored by the page
    EXPECT_EQ(S->NumberAcross(), 3);
    L.Page()->SetColumnSpace(2.5);
    S->SetLabelWidth(63.5);
    // (210 - 3 x 63.5 - 2 x 2.5) / 2
    EXPECT_NEAR(static_cast<double>(S->SideMargin()), 7.25, 0.05);
    EXPECT_NEAR(static_cast<double>(L.Page()->RightMargin()), 7.25, 0.05);
    S->SetHorizontalPitch(0);   // follows from the sheet
    EXPECT_NEAR(static_cast<double>(L.Page()->ColumnSpace()), 2.5, 0.05);

    S->SetLabelHeight(38.1);
    EXPECT_EQ(L.Bands()->GetBand(4)->GetChild(), nullptr);
    S->SetVerticalPitch(40);
    ASSERT_NE(L.Bands()->GetBand(4)->GetChild(), nullptr);
    EXPECT_NEAR(static_cast<double>(L.Bands()->GetBand(4)->GetChild()->Size()->Height()), 1.9, 0.05);
    EXPECT_NEAR(static_cast<double>(S->VerticalPitch()), 40, 0.05);

    S->SetTopMargin(10);
    L.Page()->SetBottomMargin(10);
    int Served = 0;
    L.OnNeedData = [&Served](TObject*, bool& More) { More = ++Served <= 7; };
    std::vector<std::pair<int, int>> Where;   // column, top (0.1 mm)
    L.Bands()->GetBand(4)->AfterPrint = [&](TRpCustomBand* B, bool) {
        Where.emplace_back(L.CurrentColumn(), L.CurrentY() - RpRound(B->Size()->Height()));
    };
    L.Prepare();
    ASSERT_EQ(Where.size(), 7u);
    for (int I = 0; I < 6; ++I)
        EXPECT_EQ(Where[static_cast<size_t>(I)].first, 1) << I;
    EXPECT_EQ(Where[6], (std::pair<int, int>{2, 100}));
    EXPECT_EQ(L.RunPrinter()->PageCount(), 1);

    // A pitch equal to the height removes the gap band.
    S->SetVerticalPitch(S->LabelHeight());
    EXPECT_EQ(L.Bands()->GetBand(4)->GetChild(), nullptr);
}

// ------------------------------------------------------------ data image

TEST_F(OrdersDb, BlobPicturePrintsAndAnEmptyOneFillsWithColour)
{
    TBitmap Red(40, 40);
    Red.Canvas()->Brush()->SetColor(clRed);
    Red.Canvas()->FillRect(Rect(0, 0, 40, 40));
    Red.SaveToFile(Dir / "red.png");
    const rprig::Bytes Png = rprig::ReadFile(Dir / "red.png");
    Db->ExecSQL("CREATE TABLE PICS (N INTEGER, IMG BLOB)");
    TQuery Insert(nullptr);
    Insert.SetDatabase(Db);
    Insert.SQL()->SetText("INSERT INTO PICS VALUES (:N, :IMG)");
    Insert.ParamByName("N")->SetAsInteger(1);
    Insert.ParamByName("IMG")->SetAsBlob(std::string(Png.begin(), Png.end()));
    Insert.ExecSQL();
    Insert.ParamByName("N")->SetAsInteger(2);
    Insert.ParamByName("IMG")->SetAsBlob("");
    Insert.ExecSQL();
    Q->SQL()->SetText("SELECT * FROM PICS ORDER BY N");
    Q->Open();

    MakeReport(30, false);
    R->Page()->SetLeftMargin(10);
    auto* Image = R->Bands()->GetBand(4)->AddPrintable<TRpDBImage>();
    Image->SetDataSet(Q);
    Image->SetDataField("IMG");
    Image->SetStretch(true);
    Image->SetColor(clBlue);
    Image->Size()->SetLeft(0);
    Image->Size()->SetTop(0);
    Image->Size()->SetWidth(20);
    Image->Size()->SetHeight(20);
    R->Print();

    RunTool("pdftoppm -r 300 -png -singlefile '" + Pdf + "' '" + Dir / "page" + "'");
    TBitmap Page;
    Page.LoadFromFile(Dir / "page.png");
    const auto At = [&Page](double XMm, double YMm) {
        return Page.Canvas()->Pixels(static_cast<int>(XMm / 25.4 * 300), static_cast<int>(YMm / 25.4 * 300));
    };
    // Detail 1 at 20 mm holds the picture, detail 2 at 50 mm the colour.
    const TColor Picture = At(20, 30), Fill = At(20, 60), Beside = At(35, 30);
    EXPECT_TRUE(GetRValue(Picture) > 200 && GetGValue(Picture) < 80 && GetBValue(Picture) < 80) << std::hex << Picture;
    EXPECT_TRUE(GetBValue(Fill) > 200 && GetRValue(Fill) < 80 && GetGValue(Fill) < 80) << std::hex << Fill;
    EXPECT_EQ(Beside, clWhite);
}

// A blob whose bytes hold no picture it can read (a JPEG cut after its
// start marker) stops the print saying which field, which record and why,
// where it printed nothing in its place before.
TEST_F(OrdersDb, ABlobOfADamagedPictureStopsThePrintNamingTheField)
{
    Db->ExecSQL("CREATE TABLE PICS (N INTEGER, IMG BLOB)");
    TQuery Insert(nullptr);
    Insert.SetDatabase(Db);
    Insert.SQL()->SetText("INSERT INTO PICS VALUES (:N, :IMG)");
    Insert.ParamByName("N")->SetAsInteger(1);
    Insert.ParamByName("IMG")->SetAsBlob(PngPicture(4, 4));
    Insert.ExecSQL();
    Insert.ParamByName("N")->SetAsInteger(2);
    Insert.ParamByName("IMG")->SetAsBlob("\xFF\xD8\xFF");
    Insert.ExecSQL();
    Q->SQL()->SetText("SELECT * FROM PICS ORDER BY N");
    Q->Open();

    MakeReport(30, false);
    auto* Image = R->Bands()->GetBand(4)->AddPrintable<TRpDBImage>();
    Image->SetDataSet(Q);
    Image->SetDataField("IMG");
    try {
        R->Print();
        ADD_FAILURE() << "printed";
    } catch (const EInvalidGraphicOperation& E) {
        EXPECT_EQ(std::string(E.what()), "Cannot read the picture in the field \"IMG\" of record 2: the picture is "
                                         "cut short: the file ends before its image data");
    }
}

// --------------------------------------------------------------- builders

TEST_F(OrdersDb, ListBuilderMakesAColumnPerFieldAndTurnsThePage)
{
    Db->ExecSQL("CREATE TABLE WIDE (COUNTRY VARCHAR(2), \"UNIT PRICE\" REAL, A VARCHAR(40), B VARCHAR(40),"
                " C VARCHAR(40), D VARCHAR(40))");
    Q->SQL()->SetText("SELECT * FROM ORDERS");
    Q->Open();
    auto Form = std::make_unique<TWinControl>(nullptr);
    TCustomRpReport* Built = nullptr;
    RpCreateList(Built, Form.get(), Q, "Orders", nullptr);
    ASSERT_NE(Built, nullptr);
    EXPECT_EQ(Built->Owner(), Form.get());
    EXPECT_EQ(dynamic_cast<TRpReport*>(Built)->DataSet(), Q);
    std::vector<std::string> Headers, Expressions;
    for (int I = 0; I < Built->Bands()->GetBand(3)->ControlCount(); ++I)
        if (auto* L = dynamic_cast<TRpLabel*>(Built->Bands()->GetBand(3)->Controls(I)))
            Headers.push_back(L->Caption());
    for (int I = 0; I < Built->Bands()->GetBand(4)->ControlCount(); ++I)
        if (auto* E = dynamic_cast<TRpExpr*>(Built->Bands()->GetBand(4)->Controls(I)))
            Expressions.push_back(E->Expression());
    EXPECT_EQ(Headers, (Strings{"COUNTRY", "CITY", "QTY", "PRICE", "SOLD"}));
    EXPECT_EQ(Expressions, (Strings{"[COUNTRY]", "[CITY]", "[QTY]", "[PRICE]", "[SOLD]"}));
    EXPECT_EQ(Built->Page()->Orientation(), poPortrait);
    EXPECT_EQ(Built->ReportTitle(), "Orders");

    // The built report prints the records.
    Built->Print();
    const std::string Text = PdfReadingText(Pdf);
    EXPECT_NE(Text.find("Orders"), std::string::npos);
    EXPECT_NE(Text.find("Paris"), std::string::npos);
    EXPECT_NE(Text.find("Page 1"), std::string::npos);

    // A name with a blank gets no column; wide columns turn the page.
    auto* Wide = new TQuery(Owner.get());
    Wide->SetDatabase(Db);
    Wide->SQL()->SetText("SELECT * FROM WIDE");
    Wide->Open();
    TCustomRpReport* List = nullptr;
    RpCreateList(List, Form.get(), Wide, "", nullptr);
    ASSERT_NE(List, nullptr);
    Headers.clear();
    for (int I = 0; I < List->Bands()->GetBand(3)->ControlCount(); ++I)
        if (auto* L = dynamic_cast<TRpLabel*>(List->Bands()->GetBand(3)->Controls(I)))
            Headers.push_back(L->Caption());
    EXPECT_EQ(std::count(Headers.begin(), Headers.end(), "UNIT PRICE"), 0);
    EXPECT_EQ(List->Page()->Orientation(), poLandscape);
    EXPECT_FALSE(List->Bands()->HasTitle());

    auto Sets = AllDataSets(Owner.get(), false);
    EXPECT_EQ(Sets->Count(), 2);
}

namespace {

// The first word Text (After: the word after it); nullptr when none is.
const TPdfWord* FindWord(const std::vector<TPdfWord>& Words, const std::string& Text, bool After = false)
{
    const auto It = std::find_if(Words.begin(), Words.end(), [&](const TPdfWord& W) { return W.Text == Text; });
    if (It == Words.end() || (After && It + 1 == Words.end()))
        return nullptr;
    return After ? &*(It + 1) : &*It;
}

}  // namespace

// A list report of three pages read back: the title on a band as high as
// its label, above the column headings and centred on the page; "Page n" at
// one place on every page, at the right margin. Changed to A5 the report
// keeps page 1's footer and its title fits the paper.
TEST_F(OrdersDb, ListReportPlacesTitleAndPageNumbersOnAnyPaper)
{
    std::string Rows = "CREATE TABLE BREATHS (BREATH INTEGER, VOLUME REAL);";
    for (int I = 1; I <= 150; ++I)
        Rows += "INSERT INTO BREATHS VALUES (" + std::to_string(I) + ", " + std::to_string(400 + I) + ".5);";
    Db->ExecSQL(Rows);
    auto* Breaths = new TQuery(Owner.get());
    Breaths->SetDatabase(Db);
    Breaths->SQL()->SetText("SELECT * FROM BREATHS");
    Breaths->Open();
    auto Form = std::make_unique<TWinControl>(nullptr);
    TCustomRpReport* List = nullptr;
    RpCreateList(List, Form.get(), Breaths, "Breath volumes", nullptr);
    ASSERT_NE(List, nullptr);
    TRpCustomBand* TitleBand = List->Bands()->GetBand(1);
    ASSERT_EQ(TitleBand->ControlCount(), 1);
    EXPECT_GE(TitleBand->Height(), TitleBand->Controls(0)->Height());

    for (TRpPaperSize Paper : {TRpPaperSize::A4, TRpPaperSize::A5}) {
        SCOPED_TRACE(RpPaperName(Paper));
        List->Page()->SetPaperSize(Paper);
        std::remove(Pdf.c_str());
        List->Print();
        const TPdfInfo Info = PdfInfo(Pdf);
        ASSERT_GE(Info.Pages, 2);
        const double Margin = 10 / 25.4 * 72;
        const std::vector<TPdfWord> First = PdfWords(Pdf, 1);
        const TPdfWord* Breath = FindWord(First, "Breath");
        const TPdfWord* Volumes = FindWord(First, "volumes");
        const TPdfWord* Heading = FindWord(First, "BREATH");
        ASSERT_TRUE(Breath && Volumes && Heading);
        EXPECT_LE(Breath->Bottom, Heading->Top) << "the title above the column headings";
        EXPECT_GE(Breath->Left, Margin - 1);
        EXPECT_LE(Volumes->Right, Info.Width - Margin + 1);
        EXPECT_NEAR((Breath->Left + Volumes->Right) / 2, Info.Width / 2, 2) << "the title centred";
        double Right = -1, Top = -1;
        for (int Page = 1; Page <= Info.Pages; ++Page) {
            SCOPED_TRACE("page " + std::to_string(Page));
            const std::vector<TPdfWord> Words = PdfWords(Pdf, Page);
            const TPdfWord* Number = FindWord(Words, "Page", true);
            ASSERT_NE(Number, nullptr);
            EXPECT_EQ(Number->Text, std::to_string(Page));
            if (Page == 1) {
                Right = Number->Right;
                Top = Number->Top;
                EXPECT_NEAR(Right, Info.Width - Margin, 2) << "at the right margin";
            }
            EXPECT_NEAR(Number->Right, Right, 0.5);
            EXPECT_NEAR(Number->Top, Top, 0.5);
        }
    }
    delete List;
}

// A list report whose paper changes after it is built: its columns fit the
// new paper's printable width as they fit the paper they were built on
// (the last one stood past the edge of A5, its last digit cut), and every
// value prints whole.
TEST_F(OrdersDb, ListColumnsFitAPaperChosenAfterTheyAreBuilt)
{
    auto Form = std::make_unique<TWinControl>(nullptr);
    TCustomRpReport* List = nullptr;
    RpCreateList(List, Form.get(), Readings(), "Readings", nullptr);
    ASSERT_NE(List, nullptr);
    ASSERT_EQ(List->Page()->Orientation(), poPortrait);
    // The paper it is built on, the default queue's: a size of the table,
    // or a custom size, which is set again by its width and length.
    TRpPage* Page = List->Page();
    const TRpPaperSize Built = Page->PaperSize();
    const long double BuiltWidth = Page->NativeValue(3), BuiltLength = Page->NativeValue(1);
    const auto Choose = [&](TRpPaperSize Paper) {
        if (Paper == Built && Built == TRpPaperSize::Custom) {
            const TRpUnit Units = Page->Units();
            Page->SetPaperSize(TRpPaperSize::Custom);
            Page->SetUnits(TRpUnit::Native);
            Page->SetWidth(BuiltWidth);
            Page->SetLength(BuiltLength);
            Page->SetUnits(Units);
        } else {
            Page->SetPaperSize(Paper);
        }
    };

    std::vector<std::string> AsBuilt;
    double StampRight = -1;
    for (const TRpPaperSize Paper : {Built, TRpPaperSize::A5, TRpPaperSize::Letter, Built}) {
        SCOPED_TRACE(RpPaperName(Paper));
        Choose(Paper);
        std::remove(Pdf.c_str());
        List->Print();
        const TPdfInfo Info = PdfInfo(Pdf);
        const double Right = Info.Width - Page->NativeValue(5) * 72 / 254;
        // The values, without the headings and "Page n" of each page (A5
        // holds fewer rows a page).
        const std::vector<TPdfWord> Words = PdfWords(Pdf);
        const Strings Headings = {"Readings", "BREATH", "VOLUME", "PRESSURE", "NOTE", "STAMP"};
        std::vector<std::string> Texts;
        for (size_t I = 0; I < Words.size(); ++I) {
            EXPECT_LE(Words[I].Right, Right + 0.5) << Words[I].Text << " on page " << Words[I].Page;
            if (Words[I].Text == "Page" && I + 1 < Words.size() && Words[I + 1].Text == std::to_string(Words[I].Page))
                ++I;
            else if (std::find(Headings.begin(), Headings.end(), Words[I].Text) == Headings.end())
                Texts.push_back(Words[I].Text);
        }
        if (AsBuilt.empty())
            AsBuilt = Texts;
        EXPECT_EQ(Texts, AsBuilt);
        EXPECT_NE(std::find(Texts.begin(), Texts.end(), "1700044440"), Texts.end()) << "the last stamp whole";
        // Back on the paper it was built on, the list is as built.
        const TPdfWord* Stamp = FindWord(Words, "1700001111");
        ASSERT_NE(Stamp, nullptr);
        if (Paper == Built && StampRight < 0) {
            StampRight = Stamp->Right;
        } else if (Paper == Built) {
            EXPECT_NEAR(Stamp->Right, StampRight, 0.1);
        }
    }
    delete List;
}

// A list report made smaller to fit its paper makes its title and its page
// line as much smaller as its columns (they kept their size); where that
// would print text too small to read, the print dialog says so before
// anything prints, and prints only when the user asks for it.
TEST_F(OrdersDb, ListTextShrinksWholeAndNeverUnreadablyUnasked)
{
    auto Form = std::make_unique<TWinControl>(nullptr);
    TCustomRpReport* List = nullptr;
    RpCreateList(List, Form.get(), Readings(), "Readings", nullptr);
    ASSERT_NE(List, nullptr);
    const std::unique_ptr<TCustomRpReport> Owned(List);
    RegisterPrintSetupDialog(RpExecutePrintDialog);
    TScopeExit NoDialog([] { RegisterPrintSetupDialog(nullptr); });

    // The sizes (points) of the title, a heading, a value and the page line.
    struct TSizes {
        double Title = 0, Heading = 0, Value = 0, PageLine = 0;
    };
    const auto SizesOf = [](const std::string& File) {
        TSizes S;
        for (const TPdfTextRun& Run : PdfTextRuns(File)) {
            double* Size = Run.Text == "Readings"              ? &S.Title
                           : Run.Text == "BREATH"              ? &S.Heading
                           : Run.Text == "401.5"               ? &S.Value
                           : Run.Text.rfind("Page ", 0) == 0 ? &S.PageLine
                                                               : nullptr;
            if (Size && *Size == 0)
                *Size = Run.Size;
        }
        return S;
    };
    // The paper chosen in the print dialog (0.1 mm, upright), and whether
    // the user then asks for it although it is too small.
    const auto PrintOn = [&](int Code, int16_t Width, int16_t Length, int Answer) {
        DialogAnswers Answers;
        Answers.Messages(Answer);
        Answers.Dialog<TPrintDialog>(TDialogKind::Print, mrOk, [&](TPrintDialog& D) {
            D.DeviceMode().dmPaperSize = static_cast<int16_t>(Code);
            D.DeviceMode().dmPaperWidth = Width;
            D.DeviceMode().dmPaperLength = Length;
        });
        std::remove(Pdf.c_str());
        List->PrinterSetup();
        if (List->Tag() == 0)
            List->Print();
        return Answers.Count(TDialogKind::MessageBox);
    };

    // A4 holds the list at the size it was built at, whatever paper it was
    // built on (the default queue's, which may be as small as A5).
    ASSERT_EQ(PrintOn(DMPAPER_A4, 0, 0, mrNo), 0);
    const TSizes AsBuilt = SizesOf(Pdf);
    EXPECT_GE(AsBuilt.Value, RpSmallestReadableText);
    ASSERT_GT(AsBuilt.Title, AsBuilt.Value);
    ASSERT_GT(AsBuilt.PageLine, 0);

    // A5: all of it smaller, nothing below what can be read, not a word.
    ASSERT_EQ(PrintOn(DMPAPER_A5, 1480, 2100, mrNo), 0);
    const TSizes OnA5 = SizesOf(Pdf);
    EXPECT_LT(OnA5.Value, AsBuilt.Value);
    EXPECT_GE(OnA5.Value, RpSmallestReadableText);
    EXPECT_NEAR(OnA5.Heading, OnA5.Value, 0.4);
    EXPECT_NEAR(OnA5.PageLine / AsBuilt.PageLine, OnA5.Value / AsBuilt.Value, 0.08);
    EXPECT_NEAR(OnA5.Title / AsBuilt.Title, OnA5.Value / AsBuilt.Value, 0.08);

    // A6: asked before printing; No prints nothing, Yes prints on it.
    EXPECT_EQ(PrintOn(DMPAPER_USER, 1050, 1480, mrNo), 1);
    EXPECT_EQ(List->Tag(), 1);
    EXPECT_FALSE(FileExists(Pdf));
    const std::string Asked = AnsweredDialogs().back().Text;
    EXPECT_NE(Asked.find("too small"), std::string::npos) << Asked;
    EXPECT_EQ(PrintOn(DMPAPER_USER, 1050, 1480, mrYes), 1);
    EXPECT_EQ(List->Tag(), 0);
    const TPdfInfo Info = PdfInfo(Pdf);
    EXPECT_NEAR(Info.Width, 297.6, 1);
    EXPECT_NEAR(Info.Height, 419.5, 1);
    const TSizes OnA6 = SizesOf(Pdf);
    EXPECT_LT(OnA6.Value, RpSmallestReadableText);
    EXPECT_NEAR(OnA6.Title / AsBuilt.Title, OnA6.Value / AsBuilt.Value, 0.1);
}

TEST(RpBuilder, NamesAndFetching)
{
    TRpBuilder B(nullptr);
    EXPECT_EQ(B.NewName("TRpLabel"), "RpLabel1");
    EXPECT_EQ(B.NewName("TRpLabel"), "RpLabel2");
    EXPECT_EQ(B.NewName("TRpExpr"), "RpExpr1");
    B.SetActive(true);
    TCustomRpReport* R = B.FetchReport();
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(B.FetchReport(), nullptr);
    delete R;
}

// ------------------------------------------------------------ expressions

TEST_F(OrdersDb, FieldNamesInExpressions)
{
    Q->Open();
    std::vector<TDataSet*> Sets{Q};
    TRpDataSetFields Fields(&Sets);
    TRpEvaluator E;
    E.SetDatasets(&Fields);
    struct TCase {
        std::string Text;
        TRpEvResultType Kind;
        std::string Value;
    };
    const TCase Cases[] = {
        {"[qty]*2", resInt, "4"},
        {"ORDERS.PRICE", resDouble, "1.5"},
        {"orders.price+1", resDouble, "2.5"},
        {"[SOLD]", resString, Q->FieldByName("SOLD")->AsString()},
        {"CITY+'!'", resString, "Lyon!"},
        {"[nope]", resError, "Unknown function : NOPE"},
        {"OTHER.QTY", resError, "Unknown function : OTHER.QTY"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        E.Prepare(C.Text);
        TRpEvResult V = E.Value();
        EXPECT_EQ(V.Kind(), C.Kind);
        V.ConvertToString();
        EXPECT_EQ(V.Text(), C.Value);
        E.UnPrepare();
    }
    // A prepared expression follows the current record.
    E.Prepare("[QTY]");
    Q->Last();
    EXPECT_EQ(E.Value().IntValue(), 5);
}

TEST_F(OrdersDb, SystemDataCountsTheRecordsOfAReportOverADataSet)
{
    Q->Open();
    MakeReport(10, false);
    TRpCustomBand* Detail = R->Bands()->GetBand(4);
    auto* No = Detail->AddPrintable<TRpSysData>();
    No->SetData(rpsDetailNo);
    No->SetText("No ");
    auto* Count = Detail->AddPrintable<TRpSysData>();
    Count->SetData(rpsDetailCount);
    Strings Captions;
    Detail->AfterPrint = [&](TRpCustomBand*, bool Printed) {
        if (Printed)
            Captions.push_back(No->Caption() + "/" + Count->Caption());
    };
    R->Prepare();
    EXPECT_EQ(Captions, (Strings{"No 1/4", "No 2/4", "No 3/4", "No 4/4"}));

    // A closed data set counts as one record.
    Q->Close();
    EXPECT_EQ(R->RecordCount(), 1);
}

TEST_F(OrdersDb, FieldOfAReopenedDataSetIsFoundByNameOrGivesAnError)
{
    Q->Open();
    std::vector<TDataSet*> Sets{Q};
    TRpDataSetFields Fields(&Sets);
    TRpEvaluator E;
    E.SetDatasets(&Fields);
    E.Prepare("[PRICE]");   // the fourth field
    // Reopened with PRICE first: found by its name, not by its old place.
    Q->Close();
    Q->SQL()->SetText("SELECT PRICE, COUNTRY, CITY, QTY FROM ORDERS");
    Q->Open();
    EXPECT_EQ(E.Value().Kind(), resDouble);
    EXPECT_DOUBLE_EQ(E.Value().DoubleValue(), 1.5);
    // Reopened with fewer fields and none named PRICE: an error, never
    // another field.
    Q->Close();
    Q->SQL()->SetText("SELECT COUNTRY FROM ORDERS");
    Q->Open();
    EXPECT_EQ(E.Value().Kind(), resError);
}

// ------------------------------------------------------------ printables

TEST_F(OrdersDb, FieldTextFollowsTheMaskByFieldType)
{
    Q->Open();
    Q->Last();   // DE Bonn 5 3.0
    MakeReport(10, false);
    TRpCustomBand* Detail = R->Bands()->GetBand(4);
    struct TCase {
        std::string Field, Mask, Text;
    };
    const TCase Cases[] = {
        {"QTY", "0.00", "5.00"}, {"QTY", "", "5"},     {"PRICE", "0.0", "3.0"},
        {"CITY", "0.00", "Bonn"}, {"SOLD", "yyyy/mm/dd", "2024/03/04"}, {"MISSING", "0.00", ""},
    };
    std::vector<TRpDBText*> Texts;
    for (const TCase& C : Cases) {
        auto* T = Detail->AddPrintable<TRpDBText>();
        T->SetDataSet(Q);
        T->SetDataField(C.Field);
        T->SetMask(C.Mask);
        Texts.push_back(T);
    }
    std::vector<std::string> Printed;
    Detail->AfterPrint = [&](TRpCustomBand*, bool) {
        if (Q->RecNo() == 4)
            for (TRpDBText* T : Texts) {
                std::string V;
                T->GetFieldString(V);
                Printed.push_back(V);
            }
    };
    R->Prepare();
    ASSERT_EQ(Printed.size(), std::size(Cases));
    for (size_t I = 0; I < Printed.size(); ++I)
        EXPECT_EQ(Printed[I], Cases[I].Text) << Cases[I].Field << " " << Cases[I].Mask;
    // Afterwards the designer shows the field name again.
    EXPECT_EQ(Texts[0]->Caption(), "QTY");
}

TEST_F(OrdersDb, CalcExpressionsAndAggregatesPerDetail)
{
    TRpDBCalc Calc(nullptr);
    Calc.SetDataField("PRICE");
    Calc.SetOperation(rpcMax);
    EXPECT_EQ(Calc.Expression(), "Max(PRICE)");
    Calc.SetOperation(rpcCount);
    EXPECT_EQ(Calc.Expression(), "Count");
    Calc.SetOperation(rpcAverage);
    EXPECT_EQ(Calc.Expression(), "Average(PRICE)");
    TRpExpr Empty(nullptr);
    EXPECT_EQ(Empty.Caption(), "(none)");

    // A maximum over the report's detail records, in the summary.
    Q->Open();
    MakeReport(10, false);
    R->Bands()->SetHasSummary(true);
    auto* Max = R->Bands()->GetBand(7)->AddPrintable<TRpDBCalc>();
    Max->SetDataField("PRICE");
    Max->SetOperation(rpcMax);
    Max->SetPrintMask("0.00");
    std::string Text;
    R->Bands()->GetBand(7)->AfterPrint = [&](TRpCustomBand*, bool) { Text = Max->OutputText(); };
    R->Prepare();
    EXPECT_EQ(Text, "4.25");
}

TEST_F(OrdersDb, ExpressionForgetsAMasterThatGoes)
{
    Q->Open();
    MakeReport(10, false);
    auto* E = R->Bands()->GetBand(4)->AddPrintable<TRpExpr>();
    E->SetExpression("[QTY]");
    {
        auto Other = std::make_unique<TRpReport>(nullptr);
        E->SetMaster(Other.get());
        EXPECT_EQ(E->Master(), Other.get());
    }
    EXPECT_EQ(E->Master(), nullptr);
    std::string Text;
    R->Bands()->GetBand(4)->AfterPrint = [&](TRpCustomBand*, bool) { Text = E->OutputText(); };
    R->Prepare();   // no master left to register with
    EXPECT_EQ(Text, "5");
    EXPECT_EQ(E->Caption(), "[QTY]");
}

TEST(RpMerger, BracedExpressionsMergeAndStrayBracesStay)
{
    struct TCase {
        std::string Line, Merged;
    };
    const TCase Cases[] = {
        {"x{}y{2*3}", "x{}y6"},
        {"Total {1+1", "Total {1+1"},
        {"a}b{1+2}c", "a}b3c"},
        {"a{1}b{'t'+'u'}c", "a1btuc"},
        {"{1=1}", "True"},
        {"{1.5*3}", "4.5"},
        {"{nope}!", "!"},
        {"}{", "}{"},
        {"plain", "plain"},
    };
    TRpMerger M;
    for (const TCase& C : Cases)
        M.OrgLines()->Add(C.Line);
    M.Prepare();
    EXPECT_EQ(M.MergedLines(), nullptr);
    M.Merge();
    ASSERT_NE(M.MergedLines(), nullptr);
    for (size_t I = 0; I < std::size(Cases); ++I)
        EXPECT_EQ(M.MergedLines()->Strings(static_cast<int>(I)), Cases[I].Merged) << Cases[I].Line;
}

TEST_F(OrdersDb, ExprMemoMergesFieldsAndRemovesBlankLines)
{
    Q->Open();
    MakeReport(30, false);
    auto* Memo = R->Bands()->GetBand(4)->AddPrintable<TRpExprMemo>();
    Memo->SetRemoveBlankLines(true);
    Memo->Lines()->Add("{CITY}: {[QTY]*2}");
    Memo->Lines()->Add("{''}");
    Memo->Lines()->Add(" ");
    Memo->Lines()->Add("end");
    std::vector<std::string> Printed;
    R->Bands()->GetBand(4)->AfterPrint = [&](TRpCustomBand*, bool) { Printed.push_back(Memo->Lines()->Text()); };
    R->Prepare();
    ASSERT_EQ(Printed.size(), 4u);
    EXPECT_EQ(Printed[0], "Lyon: 4\n \nend\n");
    EXPECT_EQ(Printed[3], "Bonn: 10\n \nend\n");
    // The template comes back.
    EXPECT_EQ(Memo->Lines()->Strings(0), "{CITY}: {[QTY]*2}");
}

}  // namespace

TEST_F(OrdersDb, DataTextMirrorsTheAlignmentOfTextButNotOfNumbersAndDates)
{
    const struct {
        const char* Field;
        bool Mirrors;
    } Cases[] = {{"", true}, {"CITY", true}, {"QTY", false}, {"PRICE", false}, {"SOLD", false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Field);
        R = std::make_unique<TRpReport>(nullptr);
        R->Bands()->SetHasDetail(true);
        auto* T = R->Bands()->GetBand(4)->AddPrintable<TRpDBText>();
        T->SetDataSet(Q);
        T->SetDataField(C.Field);
        T->SetBiDiMode(bdRightToLeft);
        Q->Open();
        T->Prepare();
        EXPECT_EQ(T->UseRightToLeftAlignment(), C.Mirrors);
        EXPECT_EQ(T->DrawnAlignment(), C.Mirrors ? taRightJustify : taLeftJustify);
        T->SetBiDiMode(bdRightToLeftNoAlign);
        EXPECT_FALSE(T->UseRightToLeftAlignment());
        T->UnPrepare();
        Q->Close();
    }
}
