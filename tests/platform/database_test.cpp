// The data-access layer on its embedded database: connections, field classes
// by declared column type, nulls, dates, parameters, navigation, bookmarks,
// editing through the row id, events and links, lifetimes.
#include "platform/data/DBTables.h"
#include "platform/streaming/Streams.h"
#include "tests/support/ChildTest.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/FileFaults.h"
#include "tests/support/PdfTools.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <typeinfo>
#include <utility>

#include <sys/stat.h>

namespace {

// A database in memory with a query on it.
struct MemoryDb {
    // Db is declared before Q, so it is built first and destroyed after the query that points to
    // it.
    TDatabase Db{nullptr};
    TQuery Q{nullptr};
    MemoryDb()
    {
        // The name ":memory:" gives each MemoryDb its own private database, which goes away with
        // it.
        Db.SetDatabaseName(":memory:");
        Q.SetDatabase(&Db);
    }
    // Setting new text closes an already open query, as the parameter test shows. So one MemoryDb
    // can open several statements in turn.
    void Open(const std::string& SQL)
    {
        Q.SQL()->SetText(SQL);
        Q.Open();
    }
};

// The first column of the first record of SQL, as text.
std::string Scalar(TDatabase& Db, const std::string& SQL)
{
    // Scalar uses a query of its own, so the caller's data sets keep their current records.
    TQuery q(nullptr);
    q.SetDatabase(&Db);
    q.SQL()->SetText(SQL);
    q.Open();
    return q.IsEmpty() ? "<none>" : q.Fields()[0]->AsString();
}

// Values joins the text of Field for every record with commas, for example "3,1". It returns to
// the starting record through a bookmark, so the caller's position is unchanged. An empty data set
// gives "".
std::string Values(TDataSet& Ds, const std::string& Field)
{
    std::string r;
    const TBookmark b = Ds.GetBookmark();
    for (Ds.First(); !Ds.Eof(); Ds.Next())
        r += (r.empty() ? "" : ",") + Ds.FieldByName(Field)->AsString();
    Ds.GotoBookmark(b);
    return r;
}

// ErrorOf returns the message of any std::exception the call throws, or "<no error>" if it throws
// none. Other exception types are not caught.
std::string ErrorOf(const std::function<void()>& Call)
{
    try {
        Call();
    } catch (const std::exception& E) {
        return E.what();
    }
    return "<no error>";
}

}  // namespace

// ------------------------------------------------------------ connection

TEST(DbConnection, FileDatabaseIsSharedBetweenConnectionsAndEngineErrorsCarryItsMessage)
{
    TTempDir Dir("database");
    TDatabase A(nullptr), B(nullptr);
    A.SetDatabaseName(Dir / "sales.db");
    // Only A may create the file. B names the same file and opens it once A has made it.
    A.SetCreateIfMissing(true);
    B.SetDatabaseName(Dir / "sales.db");
    // A connects only when it is first used, here by ExecSQL.
    EXPECT_FALSE(A.Connected());
    A.ExecSQL("CREATE TABLE T (X INTEGER); INSERT INTO T VALUES (1); INSERT INTO T VALUES (2)");
    EXPECT_TRUE(A.Connected());
    EXPECT_TRUE(std::filesystem::exists(Dir / "sales.db"));
    // B sees A's table and copies its two rows as 11 and 12. This gives the sum 1 + 2 + 11 + 12 =
    // 26 through A.
    EXPECT_EQ(B.ExecSQL("INSERT INTO T SELECT X + 10 FROM T"), 2);
    EXPECT_EQ(Scalar(A, "SELECT SUM(X) FROM T"), "26");

    // An engine error names the database file.
    EXPECT_EQ(ErrorOf([&] { A.ExecSQL("SELECT * FROM NOPE"); }),
              "Database \"" + (Dir / "sales.db") + "\": no such table: NOPE");
    // The name cannot change while the connection is open.
    EXPECT_EQ(ErrorOf([&] { A.SetDatabaseName(":memory:"); }), "Cannot perform this operation on an open database");
    try {
        A.ExecSQL("INSERT INTO T VALUES (1, 2)");
        ADD_FAILURE();
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(std::string(E.what()),
                  "Database \"" + (Dir / "sales.db") + "\": table T has 1 columns but 2 values were supplied");
        // Besides its message, the error keeps the engine's nonzero code.
        EXPECT_NE(E.ErrorCode(), 0);
    }
    TDatabase None(nullptr);
    EXPECT_EQ(ErrorOf([&] { None.Open(); }), "No database name");

    MemoryDb M;
    // The query refuses each of these and stays closed: a missing table, two statements, a
    // statement with no result set, and empty text.
    for (const char* Sql : {"SELECT * FROM NOPE", "SELECT 1; SELECT 2", "CREATE TABLE U (A INT)", ""}) {
        M.Q.SQL()->SetText(Sql);
        EXPECT_THROW(M.Q.Open(), EDatabaseError) << Sql;
        EXPECT_FALSE(M.Q.Active()) << Sql;
    }
    M.Q.SQL()->SetText("SELECT * FROM NOPE");
    // An error from a query's Open carries only the engine's message. An error from the database's
    // ExecSQL is prefixed with the file name.
    EXPECT_EQ(ErrorOf([&] { M.Q.Open(); }), "no such table: NOPE");
    M.Q.SQL()->SetText("SELECT 1 AS A; -- done");
    M.Q.Open();   // a trailing ';' and comment are fine
    EXPECT_EQ(M.Q.RecordCount(), 1);
}

// The database named in a child, with the error its first statement must
// give: a FIFO must not keep the child waiting.
TEST(DbChild, RefusesTheDatabaseNamed)
{
    // The variable is empty when the test runs on its own rather than as a child, so it skips.
    const std::string Name = ChildVar("OZ_DB_CHILD_NAME");
    if (Name.empty())
        GTEST_SKIP() << "started by DbConnection.WhatIsNoDatabaseIsRefusedNamingTheFile";
    TDatabase Db(nullptr);
    Db.SetDatabaseName(Name);
    // The parent passes the exact message expected for the name, so the child only compares.
    EXPECT_EQ(ErrorOf([&] { Db.ExecSQL("SELECT COUNT(*) FROM sqlite_master"); }), ChildVar("OZ_DB_CHILD_ERROR"));
}

// A name that is no database is refused with the file's name and what is
// wrong with it: what is not a regular file before the engine opens it (a
// FIFO the user may only read would be waited on for ever), a name that
// leads nowhere (no empty database is made in its place), and what the
// engine cannot use at once.
TEST(DbConnection, WhatIsNoDatabaseIsRefusedNamingTheFile)
{
    TTempDir Dir("database");
    // The FIFO is made read-only. An engine that opened it would wait for ever for a writer.
    TestFifo Fifo(Dir / "fifo.db");
    ::chmod((Dir / "fifo.db").c_str(), 0444);
    std::filesystem::create_directory(Dir / "folder.db");
    std::ofstream(Dir / "notes.db") << "these are notes, not a database\n";
    const std::pair<std::string, std::string> Cases[] = {
        {"fifo.db", "it is a FIFO (named pipe), not a regular file"},
        {"folder.db", "it is a folder"},
        {"notes.db", "file is not a database"},
        {"missing.db", "it does not exist"},
        {"no/such/folder/x.db", "it does not exist"},
        {"notes.db/x.db", "it does not exist"},
    };
    for (const auto& [Name, Why] : Cases) {
        SCOPED_TRACE(Name);
        // Each name is tried in a child process with a time limit, so a hang on the FIFO fails one
        // case instead of stopping the whole run.
        EXPECT_TRUE(RunChildTest("DbChild.RefusesTheDatabaseNamed",
                                 {"OZ_DB_CHILD_NAME=" + (Dir / Name),
                                  "OZ_DB_CHILD_ERROR=Database \"" + (Dir / Name) + "\": " + Why},
                                 15000));
    }
    // No reader opened the FIFO and waited on it, so it was refused before the engine touched it.
    EXPECT_FALSE(Fifo.ReaderWaited());
    // Refusing a missing name must not leave an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(Dir / "missing.db"));
    std::string Notes;
    ReadWholeFile(Dir / "notes.db", Notes);
    // Refusing a file that is not a database leaves its contents as they were.
    EXPECT_EQ(Notes, "these are notes, not a database\n");
}

// ---------------------------------------------------------------- fields

TEST(DbFields, ClassAndTypeFollowTheDeclaredColumnType)
{
    struct Case {
        const char* Decl;
        const char* Literal;
        TFieldType Type;
        const std::type_info& Class;
        // Text and Display are nullptr where the test does not check that text; dates are checked
        // in their own test.
        const char* Text;          // AsString
        const char* Display;       // DisplayText
        // Size is the declared length, for example 30 for VARCHAR(30) and 10 for NUMERIC(10,2). It
        // is 0 where none is declared.
        int Size;
        TAlignment Alignment;
    };
    const Case Cases[] = {
        // the engine's integers are 64 bits: other tools write such values
        {"INTEGER", "42", ftLargeint, typeid(TLargeintField), "42", "42", 0, taRightJustify},
        {"INT", "-7", ftLargeint, typeid(TLargeintField), "-7", "-7", 0, taRightJustify},
        {"MEDIUMINT", "-7", ftInteger, typeid(TIntegerField), "-7", "-7", 0, taRightJustify},
        {"SMALLINT", "-5", ftSmallint, typeid(TSmallintField), "-5", "-5", 0, taRightJustify},
        {"WORD", "65535", ftWord, typeid(TWordField), "65535", "65535", 0, taRightJustify},
        {"BIGINT", "9007199254740993", ftLargeint, typeid(TLargeintField), "9007199254740993", "9007199254740993", 0, taRightJustify},
        {"REAL", "2.5", ftFloat, typeid(TFloatField), "2.5", "2.5", 0, taRightJustify},
        {"DOUBLE", "0.1", ftFloat, typeid(TFloatField), "0.1", "0.1", 0, taRightJustify},
        {"NUMERIC(10,2)", "12.75", ftBCD, typeid(TBCDField), "12.75", "12.75", 10, taRightJustify},
        {"CURRENCY", "3.5", ftCurrency, typeid(TCurrencyField), "3.5", "3.50", 0, taRightJustify},
        {"TEXT", "'abc'", ftString, typeid(TStringField), "abc", "abc", 0, taLeftJustify},
        {"VARCHAR(30)", "'Lyon'", ftString, typeid(TStringField), "Lyon", "Lyon", 30, taLeftJustify},
        {"CHAR(2)", "'FR'", ftFixedChar, typeid(TStringField), "FR", "FR", 2, taLeftJustify},
        {"BOOLEAN", "1", ftBoolean, typeid(TBooleanField), "True", "True", 0, taLeftJustify},
        {"BOOLEAN", "'false'", ftBoolean, typeid(TBooleanField), "False", "False", 0, taLeftJustify},
        {"DATE", "'2024-03-09'", ftDate, typeid(TDateField), nullptr, nullptr, 0, taLeftJustify},
        {"TIME", "'08:05:00'", ftTime, typeid(TTimeField), nullptr, nullptr, 0, taLeftJustify},
        {"DATETIME", "'2024-03-09 08:05:00'", ftDateTime, typeid(TDateTimeField), nullptr, nullptr, 0, taLeftJustify},
        {"BLOB", "x'0001FF'", ftBlob, typeid(TBlobField), nullptr, "(BLOB)", 0, taLeftJustify},
        {"MEMO", "'line 1\nline 2'", ftMemo, typeid(TMemoField), "line 1\nline 2", "(MEMO)", 0, taLeftJustify},
        // other declarations follow the engine's affinity rules
        {"UNSIGNED BIG INT", "8", ftLargeint, typeid(TLargeintField), "8", "8", 0, taRightJustify},
        {"NATIVE CHARACTER(70)", "'x'", ftString, typeid(TStringField), "x", "x", 70, taLeftJustify},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Decl);
        MemoryDb M;
        M.Db.ExecSQL(std::string("CREATE TABLE T (V ") + C.Decl + "); INSERT INTO T VALUES (" + C.Literal + ")");
        M.Open("SELECT V FROM T");
        // The lower-case "v" still finds column V, because field lookup ignores case.
        TField* F = M.Q.FieldByName("v");
        // typeid of the dereferenced field gives its exact class, not a base class.
        EXPECT_EQ(typeid(*F), C.Class);
        EXPECT_EQ(F->DataType(), C.Type);
        EXPECT_EQ(F->FieldKind(), fkData);
        EXPECT_EQ(F->FieldName(), "V");
        EXPECT_EQ(F->Size(), C.Size);
        EXPECT_EQ(F->Alignment(), C.Alignment);
        EXPECT_FALSE(F->IsNull());
        if (C.Text) {
            EXPECT_EQ(F->AsString(), C.Text);
        }
        if (C.Display) {
            EXPECT_EQ(F->DisplayText(), C.Display);
        }
    }

    // The class library's families: descendants are their ancestors.
    MemoryDb M;
    M.Db.ExecSQL("CREATE TABLE T (S SMALLINT, W WORD, B BIGINT, C CURRENCY, D DATE, TM TIME, M MEMO);"
                 "INSERT INTO T VALUES (1, 2, 3, 4, '2024-01-01', '10:00', 'm')");
    M.Open("SELECT * FROM T");
    // SMALLINT, WORD and BIGINT fields must all be usable as TIntegerField through dynamic_cast.
    for (const char* N : {"S", "W", "B"})
        EXPECT_NE(dynamic_cast<TIntegerField*>(M.Q.FieldByName(N)), nullptr) << N;
    EXPECT_NE(dynamic_cast<TFloatField*>(M.Q.FieldByName("C")), nullptr);
    EXPECT_NE(dynamic_cast<TDateTimeField*>(M.Q.FieldByName("D")), nullptr);
    EXPECT_NE(dynamic_cast<TDateTimeField*>(M.Q.FieldByName("TM")), nullptr);
    EXPECT_NE(dynamic_cast<TBlobField*>(M.Q.FieldByName("M")), nullptr);
    EXPECT_TRUE(M.Q.FieldByName("M")->IsBlob());
    EXPECT_FALSE(M.Q.FieldByName("S")->IsBlob());
}

TEST(DbFields, ExpressionColumnsTakeTheTypeOfTheirFirstValue)
{
    MemoryDb M;
    M.Db.ExecSQL("CREATE TABLE T (K INTEGER, X REAL); INSERT INTO T VALUES (1, NULL); INSERT INTO T VALUES (2, 1.5)");
    // These columns have no declared type, so the first non-null value decides it. X * 2 is null
    // in the first record, so the second record makes it a float. A column that is null throughout
    // stays a string.
    M.Open("SELECT K * 2 AS I, X * 2 AS F, 'n' || K AS S, x'00' AS B, NULL AS N, SUM(K) OVER () AS W FROM T");
    const TFieldType Expected[] = {ftLargeint, ftFloat, ftString, ftBlob, ftString, ftLargeint};
    ASSERT_EQ(M.Q.FieldCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(M.Q.Fields()[i]->DataType(), Expected[i]) << M.Q.Fields()[i]->FieldName();
    EXPECT_TRUE(M.Q.FieldByName("F")->IsNull());   // the first record's X is null; the second types it
    M.Q.Next();
    EXPECT_EQ(M.Q.FieldByName("F")->AsFloat(), 3.0);
    EXPECT_EQ(M.Q.FieldByName("I")->AsInteger(), 4);
    // The window SUM is 1 + 2 = 3 on every record.
    EXPECT_EQ(M.Q.FieldByName("W")->AsInteger(), 3);
    // Expression columns cannot be written back, so the query is read-only.
    EXPECT_FALSE(M.Q.CanModify());

    // Field definitions come without opening.
    M.Q.Close();
    // Update reads the column descriptions without opening the query. No field objects are made,
    // so FieldCount stays 0.
    M.Q.FieldDefs().Update();
    EXPECT_FALSE(M.Q.Active());
    ASSERT_EQ(M.Q.FieldDefs().Count(), 6);
    EXPECT_EQ(M.Q.FieldDefs()[0].Name(), "I");
    EXPECT_EQ(M.Q.FieldDefs()[0].DataType(), ftLargeint);
    EXPECT_EQ(M.Q.FieldDefs()[1].DataType(), ftFloat);   // from the second record
    // IndexOf ignores case like FieldByName, so "s" finds S at index 2.
    EXPECT_EQ(M.Q.FieldDefs().IndexOf("s"), 2);
    EXPECT_EQ(M.Q.FieldCount(), 0);
}

TEST(DbFields, NullsReadAsEmptyZeroAndFalse)
{
    MemoryDb M;
    M.Db.ExecSQL("CREATE TABLE T (I INTEGER, R REAL, S TEXT, D DATETIME, B BOOLEAN, L BLOB, M MEMO);"
                 "INSERT INTO T DEFAULT VALUES");
    M.Open("SELECT * FROM T");
    for (int i = 0; i < M.Q.FieldCount(); ++i) {
        TField* F = M.Q.Fields()[i];
        SCOPED_TRACE(F->FieldName());
        EXPECT_TRUE(F->IsNull());
        EXPECT_EQ(F->AsString(), "");
        EXPECT_EQ(F->AsFloat(), 0.0);
        EXPECT_EQ(F->AsInteger(), 0);
        EXPECT_FALSE(F->AsBoolean());
        EXPECT_EQ(F->AsDateTime(), 0.0);
    }
    EXPECT_EQ(M.Q.FieldByName("I")->DisplayText(), "");
    // A null blob or memo displays as "(Blob)" or "(Memo)". A filled one shows "(BLOB)" or
    // "(MEMO)", as the class test checks.
    EXPECT_EQ(M.Q.FieldByName("L")->DisplayText(), "(Blob)");
    EXPECT_EQ(M.Q.FieldByName("M")->DisplayText(), "(Memo)");
    EXPECT_TRUE(static_cast<TBlobField*>(M.Q.FieldByName("L"))->AsBytes().empty());
}

TEST(DbFields, ConversionsBetweenTypesAndTheirFailures)
{
    MemoryDb M;
    M.Db.ExecSQL("CREATE TABLE T (I INTEGER, R REAL, S TEXT, D DATETIME, BIG BIGINT);"
                 "INSERT INTO T VALUES (7, 2.5, ' 12.5 ', '2024-03-09 08:05:00', 5000000000);"
                 "INSERT INTO T VALUES ('x', 'y', 'z', 'not a date', 1)");
    M.Open("SELECT * FROM T");
    EXPECT_EQ(M.Q.FieldByName("I")->AsFloat(), 7.0);
    EXPECT_TRUE(M.Q.FieldByName("I")->AsBoolean());
    // 2.5 gives 3, so halves are not rounded to even.
    EXPECT_EQ(M.Q.FieldByName("R")->AsInteger(), 3);   // rounded
    // The surrounding spaces of ' 12.5 ' are ignored.
    EXPECT_EQ(M.Q.FieldByName("S")->AsFloat(), 12.5);
    EXPECT_EQ(M.Q.FieldByName("D")->AsFloat(), EncodeDate(2024, 3, 9) + EncodeTime(8, 5, 0, 0));
    EXPECT_EQ(M.Q.FieldByName("BIG")->AsLargeInt(), 5000000000);
    // 5000000000 is beyond the 32-bit maximum of 2147483647. AsInteger refuses it instead of
    // wrapping around.
    EXPECT_THROW(M.Q.FieldByName("BIG")->AsInteger(), EConvertError);
    M.Q.Next();
    // What a column holds is not checked against its type: reading says so.
    EXPECT_EQ(M.Q.FieldByName("I")->AsString(), "x");
    EXPECT_THROW(M.Q.FieldByName("I")->AsInteger(), EConvertError);
    EXPECT_THROW(M.Q.FieldByName("R")->AsFloat(), EConvertError);
    EXPECT_THROW(M.Q.FieldByName("S")->AsBoolean(), EConvertError);
    EXPECT_THROW(M.Q.FieldByName("D")->AsDateTime(), EConvertError);
    EXPECT_THROW(M.Q.FieldByName("D")->DisplayText(), EConvertError);
    EXPECT_EQ(ErrorOf([&] { M.Q.FieldByName("NOPE"); }), "Field 'NOPE' not found");
    M.Q.SetName("Orders");
    // Once the data set has a name, its errors are prefixed with it.
    EXPECT_EQ(ErrorOf([&] { M.Q.FieldByName("NOPE"); }), "Orders: Field 'NOPE' not found");
    EXPECT_EQ(M.Q.FindField("nope"), nullptr);
    // FindField gives nullptr instead of throwing, and ignores case like FieldByName.
    EXPECT_EQ(M.Q.FindField("big"), M.Q.Fields()[4]);
}

TEST(DbFields, DatesAreISOTextInTheDatabase)
{
    struct Case {
        const char* Text;
        bool Valid;
        TDateTime Value;
    };
    const TDateTime Mar9 = EncodeDate(2024, 3, 9);
    const TDateTime Dec12 = EncodeDate(2026, 12, 12);
    // 1899-12-29 06:00 is day -1 and a quarter. It reads -1.25 because the fraction counts forward
    // from the negative day's start, giving -(1 + 0.25). The zoned cases subtract the offset:
    // 01:30 at +02:00 becomes 23:30 on the day before. 0001-01-01 00:30 at +02:00 would fall
    // before year 1, so it is refused.
    const Case Cases[] = {
        {"2024-03-09 08:05:00", true, Mar9 + EncodeTime(8, 5, 0, 0)},
        {"2024-03-09T08:05:00.250", true, Mar9 + EncodeTime(8, 5, 0, 250)},
        {"2024-03-09 08:05", true, Mar9 + EncodeTime(8, 5, 0, 0)},
        {"2024-03-09", true, Mar9},
        {"08:05:30", true, EncodeTime(8, 5, 30, 0)},
        {"1899-12-29 06:00:00", true, -1.25},
        {"2024-02-30", false, 0},
        {"2024-03-09 25:00:00", false, 0},
        {"2024-3-9", false, 0},
        // A zone after the time: the UTC time, as SQLite's own functions
        // read it (its strftime writes the second form).
        {"2026-12-12T07:05:09Z", true, Dec12 + EncodeTime(7, 5, 9, 0)},
        {"2026-12-12T07:05:09.000Z", true, Dec12 + EncodeTime(7, 5, 9, 0)},
        {"2026-12-12 07:05:09+02:00", true, Dec12 + EncodeTime(5, 5, 9, 0)},
        {"2026-12-12 01:30 +02:00", true, Dec12 - 1 + EncodeTime(23, 30, 0, 0)},
        {"2026-12-12 23:30:00-01:00", true, Dec12 + 1 + EncodeTime(0, 30, 0, 0)},
        {"1899-12-29 23:00:00-02:00", true, 1.0 / 24},
        {"2026-12-12 07:05:09+2:00", false, 0},
        {"2026-12-12 07:05:09+02", false, 0},
        {"2026-12-12 07:05:09+24:00", false, 0},
        {"2026-12-12 07:05:09Zulu", false, 0},
        {"2026-12-12Z", false, 0},
        {"08:05:00Z", false, 0},
        // No day before 0001-01-01 nor after 9999-12-31.
        {"0001-01-01 00:30:00+02:00", false, 0},
        {"9999-12-31 23:30:00-01:00", false, 0},
        {"0001-01-01 12:00:00", true, -693593.5},
        {"09/03/2024", false, 0},
        {"", false, 0},
    };
    for (const Case& C : Cases) {
        // V starts at 99, so a failed parse must leave it untouched, as the check against 99
        // proves.
        TDateTime V = 99;
        EXPECT_EQ(TryISOTextToDateTime(C.Text, V), C.Valid) << C.Text;
        EXPECT_NEAR(V, C.Valid ? C.Value : 99, 1e-9) << C.Text;
    }
    const TDateTime T = Mar9 + EncodeTime(8, 5, 0, 0);
    EXPECT_EQ(DateTimeToISOText(T, ftDateTime), "2024-03-09 08:05:00");
    EXPECT_EQ(DateTimeToISOText(T, ftDate), "2024-03-09");
    EXPECT_EQ(DateTimeToISOText(T, ftTime), "08:05:00");
    // Milliseconds are written, as three digits, only when they are not zero.
    EXPECT_EQ(DateTimeToISOText(Mar9 + EncodeTime(8, 5, 0, 7), ftDateTime), "2024-03-09 08:05:00.007");

    // Fields write the same form back; month and weekday names stay English.
    MemoryDb M;
    M.Db.ExecSQL("CREATE TABLE T (D DATE, TM TIME, DT DATETIME); INSERT INTO T DEFAULT VALUES");
    M.Open("SELECT * FROM T");
    // The only record is null throughout, so each column gets its first value here.
    M.Q.Edit();
    M.Q.FieldByName("D")->SetAsDateTime(T);
    M.Q.FieldByName("TM")->SetAsDateTime(T);
    M.Q.FieldByName("DT")->SetAsString("2023-01-05 10:00:00");
    M.Q.Post();
    // Each column type writes its own form: the date alone, the time alone, or both.
    EXPECT_EQ(Scalar(M.Db, "SELECT D || '|' || TM || '|' || DT FROM T"), "2024-03-09|08:05:00|2023-01-05 10:00:00");
    EXPECT_EQ(M.Q.FieldByName("D")->AsDateTime(), Mar9);
    // The mmm and ddd formats give English names: Jan and Thu for 2023-01-05.
    EXPECT_EQ(FormatDateTime("dd/mmm/yy ddd", M.Q.FieldByName("DT")->AsDateTime()), "05/Jan/23 Thu");
    M.Q.Edit();
    // Text that is not in the ISO form is refused. Cancel then drops the edit.
    EXPECT_THROW(M.Q.FieldByName("DT")->SetAsString("5 Jan 2023"), EConvertError);
    M.Q.Cancel();
}

// What SQLite itself and other tools store in a date-time column: zoned ISO
// text and numbers (Julian days) read as the database's own datetime()
// reads them; a day number past the four-digit years is refused with the
// range, never shown as a broken date.
TEST(DbFields, ZonedTextJulianDaysAndDayNumbersOutOfRange)
{
    MemoryDb M;
    // N INTEGER PRIMARY KEY numbers the rows in insert order, which ORDER BY N relies on. The
    // first seven values are readable dates; the last three test the range.
    M.Db.ExecSQL("CREATE TABLE T (N INTEGER PRIMARY KEY, DT DATETIME);"
                 "INSERT INTO T (DT) VALUES (strftime('%Y-%m-%dT%H:%M:%fZ', '2026-12-12 07:05:09'));"
                 "INSERT INTO T (DT) VALUES ('2026-12-12T07:05:09Z');"
                 "INSERT INTO T (DT) VALUES ('2026-12-12 07:05:09+02:00');"
                 "INSERT INTO T (DT) VALUES (julianday('2026-12-12 07:05:09'));"
                 "INSERT INTO T (DT) VALUES (2460379);"
                 "INSERT INTO T (DT) VALUES (julianday('1899-12-29 06:00:00'));"
                 "INSERT INTO T (DT) VALUES (julianday('0001-01-01 00:00:00'));"
                 "INSERT INTO T (DT) VALUES (6000000);"
                 "INSERT INTO T (DT) VALUES (1721425.25);"
                 "INSERT INTO T (DT) VALUES (5373484.25)");
    M.Open("SELECT N, DT, datetime(DT) AS UTC FROM T ORDER BY N");
    // For each of the first seven rows, the field's value must match the engine's datetime()
    // reading of the same value to within one second.
    for (int Row = 0; Row < 7; ++Row, M.Q.Next()) {
        SCOPED_TRACE(M.Q.FieldByName("DT")->AsString());
        const TDateTime V = M.Q.FieldByName("DT")->AsDateTime();
        TDateTime Engine = 0;
        ASSERT_TRUE(TryISOTextToDateTime(M.Q.FieldByName("UTC")->AsString(), Engine));
        EXPECT_NEAR(V, Engine, 1.0 / SecsPerDay);
        if (Row == 5) {
            EXPECT_NEAR(V, -1.25, 1e-9);   // a day before day 0, its time counted forward
        }
    }
    // Rows 8 and 9 lie outside the supported days. Reading them fails with a message naming the
    // stored number and 9999-12-31, instead of a broken date.
    for (const char* Day : {"6000000", "1721425.25"}) {
        SCOPED_TRACE(Day);
        TField* F = M.Q.FieldByName("DT");
        EXPECT_THROW(F->AsDateTime(), EConvertError);
        const std::string Error = ErrorOf([&] { F->AsString(); });
        EXPECT_NE(Error.find(Day), std::string::npos) << Error;
        EXPECT_NE(Error.find("9999-12-31"), std::string::npos) << Error;
        M.Q.Next();
    }
    // The last moment of 9999 is still a date-time.
    EXPECT_EQ(DateTimeToISOText(M.Q.FieldByName("DT")->AsDateTime(), ftDateTime), "9999-12-31 18:00:00");
    M.Q.Close();
    // Reopening goes back to an editable first record.
    M.Open("SELECT * FROM T");
    M.Q.Edit();
    // Writing refuses a day number the column cannot hold, as well as NaN.
    EXPECT_THROW(M.Q.FieldByName("DT")->SetAsDateTime(2958466), EConvertError);
    EXPECT_THROW(M.Q.FieldByName("DT")->SetAsDateTime(std::nan("")), EConvertError);
    M.Q.Cancel();
}

// A table the sqlite3 shell made, as other tools fill it: 64-bit integers,
// date-times as Julian days, as the engine's date functions write them and
// as '' for none. Each reads as the engine's own functions read it, and
// what the program writes back the shell reads as meant.
TEST(DbOtherTools, WhatTheSqliteShellWritesReadsAndWritesBack)
{
    // The test needs the sqlite3 shell and skips without it.
    if (RunTool("sqlite3 -version").empty())
        GTEST_SKIP() << "the sqlite3 shell is not installed (scripts/setup installs it)";
    TTempDir Dir("database");
    const std::string File = Dir / "bench.db";
    // Shell writes the script to a file, feeds it to the shell through standard input and returns
    // what the shell prints.
    const auto Shell = [&](const std::string& Sql) {
        std::ofstream(Dir / "script.sql") << Sql << "\n";
        return RunTool("sqlite3 '" + File + "' < '" + (Dir / "script.sql") + "'");
    };
    // The rows give Taken as a real Julian day, as datetime() text and as an integer Julian day.
    // They give Checked as '', as strftime text with milliseconds, and as date() text.
    Shell("CREATE TABLE Runs (Id INTEGER PRIMARY KEY, Volume INTEGER, Taken DATETIME, Checked DATETIME);"
          "INSERT INTO Runs VALUES (1, 5000000000, julianday('2024-03-09 08:05:00'), '');"
          "INSERT INTO Runs VALUES (2, -3000000000, datetime('2024-03-09 08:05:00'),"
          "                         strftime('%Y-%m-%d %H:%M:%f', '2024-03-09 08:05:00.250'));"
          "INSERT INTO Runs VALUES (3, 7, 2460379, date('2024-03-10'));");
    ASSERT_EQ(Shell("SELECT COUNT(*) FROM Runs;"), "3\n");

    TDatabase Db(nullptr);
    Db.SetDatabaseName(File);
    TQuery Q(nullptr);
    Q.SetDatabase(&Db);
    Q.SQL()->SetText("SELECT * FROM Runs ORDER BY Id");
    Q.Open();
    TField* Volume = Q.FieldByName("Volume");
    TField* Taken = Q.FieldByName("Taken");
    TField* Checked = Q.FieldByName("Checked");
    // 64-bit values written by the shell make the INTEGER column a large-integer field.
    EXPECT_EQ(Volume->DataType(), ftLargeint);
    const TDateTime Mar9 = EncodeDate(2024, 3, 9);
    struct Row {
        int64_t Volume;
        TDateTime Taken;
        const char* Checked;   // AsString; "" for null
    };
    const Row Rows[] = {
        {5000000000, Mar9 + EncodeTime(8, 5, 0, 0), ""},
        {-3000000000, Mar9 + EncodeTime(8, 5, 0, 0), "2024-03-09 08:05:00.250"},
        {7, Mar9 + 0.5, "2024-03-10"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Volume);
        EXPECT_EQ(Volume->AsLargeInt(), R.Volume);
        EXPECT_EQ(Volume->AsString(), std::to_string(R.Volume));
        // The tolerance is one millisecond, because a Julian day stored as a double loses a little
        // precision.
        EXPECT_NEAR(Taken->AsDateTime(), R.Taken, 0.001 / SecsPerDay);
        TDateTime Expected = 0;
        if (*R.Checked) {
            ASSERT_TRUE(TryISOTextToDateTime(R.Checked, Expected));
        }
        // The empty text '' counts as null: IsNull is true, it reads as 0, and it displays as "".
        EXPECT_EQ(Checked->IsNull(), !*R.Checked);
        EXPECT_EQ(Checked->AsDateTime(), Expected);
        EXPECT_EQ(Checked->DisplayText(), *R.Checked ? DateTimeToStr(Expected) : "");
        Q.Next();
    }

    // Written back: a 64-bit value, a date-time over a Julian day (it stays
    // one) and over '' (it becomes the engine's text).
    const TDateTime Mar10 = EncodeDate(2024, 3, 10) + EncodeTime(9, 30, 0, 0);
    Q.First();
    Q.Edit();
    Volume->SetAsLargeInt(-6000000000);
    Taken->SetAsDateTime(Mar10);
    // Taken was a Julian day, so it is written back as a number. Checked was '', so it becomes
    // text in the engine's form.
    Checked->SetAsDateTime(Mar10);
    Q.Post();
    Q.Close();
    // The shell sees the new 64-bit value, a real that datetime() reads as the time written, and
    // the ISO text.
    EXPECT_EQ(Shell("SELECT Volume, typeof(Taken), datetime(Taken), Checked FROM Runs WHERE Id = 1;"),
              "-6000000000|real|2024-03-10 09:30:00|2024-03-10 09:30:00\n");
    // Row 2 was never edited and reads exactly as the shell wrote it.
    EXPECT_EQ(Shell("SELECT Volume, Taken, Checked FROM Runs WHERE Id = 2;"),
              "-3000000000|2024-03-09 08:05:00|2024-03-09 08:05:00.250\n");
}

// ------------------------------------------------------------ parameters

TEST(DbQuery, ParametersAreBoundNeverPastedIntoTheText)
{
    MemoryDb M;
    M.Db.ExecSQL("CREATE TABLE ORDERS (COUNTRY TEXT, CITY TEXT, QTY INTEGER, PRICE REAL, SOLD DATE);"
                 "INSERT INTO ORDERS VALUES ('FR', 'Lyon', 2, 1.5, '2023-01-05');"
                 "INSERT INTO ORDERS VALUES ('FR', 'Lyon', 3, 2.5, '2023-01-20');"
                 "INSERT INTO ORDERS VALUES ('FR', 'Paris', 1, 3.0, '2023-02-03');"
                 "INSERT INTO ORDERS VALUES ('DE', 'Bonn', 5, 4.0, '2023-02-10')");
    M.Q.SQL()->SetText("SELECT * FROM ORDERS WHERE COUNTRY = :COUNTRY -- :NOTAPARAM\n"
                       "AND CITY <> ':quoted' AND SOLD >= :From");
    // Only :COUNTRY and :From count. The name after "--" is in a comment and ':quoted' is inside a
    // string.
    ASSERT_EQ(M.Q.ParamCount(), 2);
    EXPECT_EQ(M.Q.Params()[0]->Name(), "COUNTRY");
    EXPECT_EQ(M.Q.Params()[1]->Name(), "From");
    // Opening with a parameter that has no value is refused, naming the parameter.
    EXPECT_EQ(ErrorOf([&] { M.Q.Open(); }), "No value for parameter 'COUNTRY'");

    // The text is bound as a value, so it matches no country and the quotes do no harm.
    // ParamByName ignores case.
    M.Q.ParamByName("country")->SetAsString("FR' OR '1'='1");
    // SetAsDate also sets the parameter's type to ftDate.
    M.Q.ParamByName("FROM")->SetAsDate(EncodeDate(2023, 1, 1));
    EXPECT_EQ(M.Q.ParamByName("FROM")->DataType(), ftDate);
    M.Q.Open();
    EXPECT_EQ(M.Q.RecordCount(), 0);   // the quote stayed data

    M.Q.Close();
    M.Q.ParamByName("COUNTRY")->SetAsString("FR");
    M.Q.Open();
    // Three FR orders are sold on or after 2023-01-01.
    EXPECT_EQ(M.Q.RecordCount(), 3);
    M.Q.Close();
    M.Q.ParamByName("FROM")->SetAsDate(EncodeDate(2023, 1, 20));
    M.Q.Open();
    // From 2023-01-20 on, the FR orders are the Lyon one with 3 and the Paris one with 1.
    EXPECT_EQ(Values(M.Q, "QTY"), "3,1");

    // Changing the text keeps a parameter that stays, with its value.
    M.Q.SQL()->SetText("SELECT QTY FROM ORDERS WHERE COUNTRY = :Country AND PRICE > :P AND QTY <> :Q");
    EXPECT_FALSE(M.Q.Active());
    ASSERT_EQ(M.Q.ParamCount(), 3);
    // The new text spells it :Country, but the name matches regardless of case, so the parameter
    // and its value "FR" stay.
    EXPECT_EQ(M.Q.ParamByName("COUNTRY")->AsString(), "FR");
    EXPECT_FALSE(M.Q.ParamByName("P")->Bound());
    EXPECT_EQ(ErrorOf([&] { M.Q.ParamByName("nope"); }), "Parameter 'nope' not found");
    struct Case {
        std::function<void(TParam*)> Set;
        const char* Qtys;
    };
    // The FR rows have QTY and PRICE of (2, 1.5), (3, 2.5) and (1, 3.0), and Q set to false
    // excludes none of them. So PRICE > 1.5 gives "3,1", > 1 gives all three, and > 2.5 gives "1".
    const Case Cases[] = {
        {[](TParam* P) { P->SetAsFloat(1.5); }, "3,1"},
        {[](TParam* P) { P->SetAsInteger(1); }, "2,3,1"},
        {[](TParam* P) { P->SetAsCurrency(2.5); }, "1"},
        {[](TParam* P) { P->SetAsString("2.9"); }, "1"},   // the column's affinity makes it a number
        {[](TParam* P) { P->Clear(); }, ""},                     // null matches nothing
    };
    for (const Case& C : Cases) {
        M.Q.Close();
        C.Set(M.Q.ParamByName("P"));
        M.Q.ParamByName("Q")->SetAsBoolean(false);
        M.Q.Open();
        EXPECT_EQ(Values(M.Q, "QTY"), C.Qtys);
    }
    // A parameter's declared type converts what it is given.
    M.Q.Close();
    M.Q.ParamByName("P")->SetAsString("1.5");
    // With the declared type ftFloat, the string "1.5" is bound as the number 1.5, giving the same
    // "3,1" as SetAsFloat(1.5).
    M.Q.ParamByName("P")->SetDataType(ftFloat);
    M.Q.Open();
    EXPECT_EQ(Values(M.Q, "QTY"), "3,1");

    // ExecSQL binds too: an injection-looking text is stored as it is.
    TQuery Ins(nullptr);
    Ins.SetDatabase(&M.Db);
    Ins.SQL()->SetText("INSERT INTO ORDERS (COUNTRY, CITY) VALUES (:C, :CITY)");
    const std::string Evil = "Robert'); DROP TABLE ORDERS; --";
    Ins.ParamByName("C")->SetAsString("XX");
    Ins.ParamByName("CITY")->SetAsString(Evil);
    Ins.ExecSQL();
    EXPECT_EQ(Ins.RowsAffected(), 1);
    EXPECT_EQ(Scalar(M.Db, "SELECT CITY FROM ORDERS WHERE COUNTRY = 'XX'"), Evil);
    // Four original orders and the inserted one make 5, so the table was not dropped.
    EXPECT_EQ(Scalar(M.Db, "SELECT COUNT(*) FROM ORDERS"), "5");
    Ins.SQL()->SetText("SELECT ?");
    // Unnamed "?" markers are refused, because parameters are found by name.
    EXPECT_EQ(ErrorOf([&] { Ins.Open(); }), "Parameters must have a name (:NAME)");
}

TEST(DbQuery, ParameterNamesOfTheText)
{
    struct Case {
        const char* SQL;
        std::vector<std::string> Names;
    };
    const Case Cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b AND C = :a", {"A", "b"}},
        {"SELECT ':X', \":Y\", [:Z], `:W` FROM T", {}},
        {"SELECT 1 -- :X\n, 2 /* :Y */ WHERE Z = :Z", {"Z"}},
        {"SELECT 'it''s' || :P1, '10:30' FROM T", {"P1"}},
        {"SELECT x::text, :_under_9", {"_under_9"}},
        {"SELECT :", {}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ParseSQLParamNames(C.SQL), C.Names) << C.SQL;
}

// ------------------------------------------------------------ navigation

TEST(DbNavigation, EofKeepsTheLastRecordCurrent)
{
    MemoryDb M;
    M.Db.ExecSQL("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1); INSERT INTO T VALUES (2); "
                 "INSERT INTO T VALUES (3)");
    M.Open("SELECT A FROM T ORDER BY A");
    TField* A = M.Q.FieldByName("A");
    EXPECT_EQ(M.Q.RecordCount(), 3);
    // Right after Open, the first record is current and Bof is true.
    EXPECT_TRUE(M.Q.Bof());
    EXPECT_FALSE(M.Q.Eof());
    EXPECT_EQ(A->AsInteger(), 1);
    int Seen = 0;
    for (M.Q.First(); !M.Q.Eof(); M.Q.Next())
        Seen = Seen * 10 + A->AsInteger();
    EXPECT_EQ(Seen, 123);
    EXPECT_TRUE(M.Q.Eof());
    EXPECT_FALSE(M.Q.Bof());
    EXPECT_EQ(A->AsInteger(), 3);   // still the last record
    EXPECT_EQ(M.Q.RecNo(), 3);
    // Next at Eof neither moves nor clears the last record.
    M.Q.Next();
    EXPECT_EQ(A->AsInteger(), 3);
    // Prior from Eof goes to the record before the last, not to the last.
    M.Q.Prior();
    EXPECT_FALSE(M.Q.Eof());
    EXPECT_EQ(A->AsInteger(), 2);
    M.Q.Prior();
    // Prior at the first record stays there with Bof set.
    M.Q.Prior();
    EXPECT_TRUE(M.Q.Bof());
    EXPECT_EQ(A->AsInteger(), 1);
    M.Q.Last();
    EXPECT_TRUE(M.Q.Eof());
    EXPECT_EQ(A->AsInteger(), 3);

    // An empty data set is at both ends with no record; its fields read null.
    M.Open("SELECT A FROM T WHERE A > 9");
    EXPECT_TRUE(M.Q.Active());
    EXPECT_TRUE(M.Q.Eof());
    EXPECT_TRUE(M.Q.Bof());
    EXPECT_TRUE(M.Q.IsEmpty());
    // RecNo is 0 when there is no record.
    EXPECT_EQ(M.Q.RecNo(), 0);
    M.Q.First();
    M.Q.Next();
    EXPECT_TRUE(M.Q.FieldByName("A")->IsNull());
    // An empty data set has no record to mark, so its bookmark is not valid.
    EXPECT_FALSE(M.Q.GetBookmark().Valid());

    M.Q.Close();
    EXPECT_EQ(ErrorOf([&] { M.Q.Next(); }), "Cannot perform this operation on a closed dataset");
    // Closing drops the field objects.
    EXPECT_EQ(M.Q.FieldCount(), 0);
}

TEST(DbNavigation, BookmarksKeepTheirRecordAcrossRefreshAndEdits)
{
    TTempDir Dir("database");
    // The second connection writes outside Q, so Q only sees the change after Refresh.
    TDatabase Db(nullptr), Other(nullptr);
    Db.SetDatabaseName(Dir / "b.db");
    Db.SetCreateIfMissing(true);
    Other.SetDatabaseName(Dir / "b.db");
    Db.ExecSQL("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (10); INSERT INTO T VALUES (20); "
               "INSERT INTO T VALUES (30)");
    TQuery Q(nullptr);
    Q.SetDatabase(&Db);
    Q.SQL()->SetText("SELECT A FROM T ORDER BY A");
    Q.Open();
    Q.Next();
    TBookmark B = Q.GetBookmark();
    ASSERT_TRUE(B.Valid());
    Q.Last();
    Q.GotoBookmark(B);
    EXPECT_EQ(Q.FieldByName("A")->AsInteger(), 20);

    // Another connection adds a record in front: the record stays current.
    Other.ExecSQL("INSERT INTO T VALUES (5)");
    // 5 sorts in front, so record 20 moves from RecNo 2 to 3 yet stays current after the reread.
    Q.Refresh();
    EXPECT_EQ(Q.RecordCount(), 4);
    EXPECT_EQ(Q.FieldByName("A")->AsInteger(), 20);
    Q.First();
    EXPECT_EQ(Q.FieldByName("A")->AsInteger(), 5);
    EXPECT_TRUE(Q.BookmarkValid(B));
    Q.GotoBookmark(B);
    EXPECT_EQ(Q.FieldByName("A")->AsInteger(), 20);
    EXPECT_EQ(Q.RecNo(), 3);

    // After deleting the current record, the next one, 30, becomes current. The bookmark to the
    // deleted record is no longer valid.
    Q.Delete();
    EXPECT_EQ(Q.FieldByName("A")->AsInteger(), 30);
    EXPECT_FALSE(Q.BookmarkValid(B));
    EXPECT_EQ(ErrorOf([&] { Q.GotoBookmark(B); }), "Record not found");
    Q.FreeBookmark(B);
    EXPECT_FALSE(B.Valid());
    Q.GotoBookmark(B);   // a freed bookmark goes nowhere
    EXPECT_EQ(Q.FieldByName("A")->AsInteger(), 30);

    // A read-only data set finds the same position again.
    TQuery R(nullptr);
    R.SetDatabase(&Db);
    // A * 1 makes the query read-only. After the delete the values are 5, 10 and 30, so the second
    // record is 10.
    R.SQL()->SetText("SELECT A * 1 AS A FROM T ORDER BY A");
    R.Open();
    R.Next();
    const TBookmark RB = R.GetBookmark();
    R.Refresh();
    R.Last();
    R.GotoBookmark(RB);
    EXPECT_EQ(R.FieldByName("A")->AsInteger(), 10);
}

// --------------------------------------------------------------- editing

TEST(DbEditing, AppendEditAndDeleteWriteThroughTheRowId)
{
    TTempDir Dir("database");
    TDatabase Db(nullptr);
    Db.SetDatabaseName(Dir / "e.db");
    Db.SetCreateIfMissing(true);
    Db.ExecSQL("CREATE TABLE ORDERS (CITY TEXT NOT NULL, QTY INTEGER, STATE TEXT DEFAULT 'new', PIC BLOB);"
               "INSERT INTO ORDERS VALUES ('Lyon', 2, 'old', NULL);"
               "INSERT INTO ORDERS VALUES ('Lyon', 2, 'old', NULL)");   // twins: only the row id tells them apart
    TTable T(nullptr);
    T.SetDatabase(&Db);
    T.SetTableName("ORDERS");
    T.Open();
    ASSERT_TRUE(T.CanModify());
    EXPECT_FALSE(T.FieldByName("CITY")->ReadOnly());

    T.Next();
    T.Edit();
    EXPECT_EQ(T.State(), dsEdit);
    T.FieldByName("QTY")->SetAsInteger(7);
    EXPECT_EQ(T.FieldByName("QTY")->AsInteger(), 7);
    EXPECT_TRUE(T.Modified());
    T.Post();
    EXPECT_EQ(T.State(), dsBrowse);
    // Only the second twin changed, listed in rowid order.
    EXPECT_EQ(Scalar(Db, "SELECT group_concat(QTY) FROM (SELECT QTY FROM ORDERS ORDER BY rowid)"), "2,7");
    EXPECT_EQ(T.FieldByName("QTY")->AsInteger(), 7);
    EXPECT_EQ(T.RecNo(), 2);

    // Append: unset columns get their defaults, read back after the write.
    T.Append();
    // The new record starts null, even in columns with a default.
    EXPECT_EQ(T.State(), dsInsert);
    EXPECT_TRUE(T.FieldByName("CITY")->IsNull());
    T.FieldByName("CITY")->SetAsString("Paris");
    const std::vector<uint8_t> Png = {0x89, 'P', 'N', 'G', 0, 1, 2};
    static_cast<TBlobField*>(T.FieldByName("PIC"))->SetAsBytes(Png);
    T.Post();
    // The appended record becomes the last and current one. STATE reads back the table's default
    // after the write.
    EXPECT_EQ(T.RecordCount(), 3);
    EXPECT_EQ(T.RecNo(), 3);
    EXPECT_EQ(T.FieldByName("STATE")->AsString(), "new");
    EXPECT_EQ(static_cast<TBlobField*>(T.FieldByName("PIC"))->AsBytes(), Png);
    // The hex text shows every byte stored as given, including the zero byte.
    EXPECT_EQ(Scalar(Db, "SELECT hex(PIC) FROM ORDERS WHERE CITY = 'Paris'"), "89504E47000102");
    TMemoryStream S;
    static_cast<TBlobField*>(T.FieldByName("PIC"))->SaveToStream(&S);
    EXPECT_EQ(S.Size(), 7);

    // A refused write keeps the edit; Cancel brings the record back.
    T.Append();
    T.FieldByName("QTY")->SetAsInteger(1);
    // The NOT NULL failure leaves the data set in insert mode, so the values can be fixed or
    // cancelled.
    EXPECT_EQ(ErrorOf([&] { T.Post(); }), "Database \"" + (Dir / "e.db") + "\": NOT NULL constraint failed: ORDERS.CITY");
    EXPECT_EQ(T.State(), dsInsert);
    T.Cancel();
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(T.RecordCount(), 3);
    // Cancel returns to the record that was current before Append.
    EXPECT_EQ(T.FieldByName("CITY")->AsString(), "Paris");

    // Moving posts a pending edit.
    T.First();
    T.Edit();
    T.FieldByName("CITY")->SetAsString("Nice");
    // Moving to another record writes the pending edit first.
    T.Next();
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(Scalar(Db, "SELECT CITY FROM ORDERS ORDER BY rowid LIMIT 1"), "Nice");

    T.First();
    T.Delete();
    EXPECT_EQ(T.RecordCount(), 2);
    // Deleting the first record ("Nice", QTY 2) makes the next one, with QTY 7, current.
    EXPECT_EQ(T.FieldByName("QTY")->AsInteger(), 7);
    EXPECT_EQ(Scalar(Db, "SELECT COUNT(*) FROM ORDERS"), "2");
    T.Last();
    T.Delete();   // the last one: the new last record is current, at EOF
    EXPECT_TRUE(T.Eof());
    EXPECT_EQ(T.FieldByName("QTY")->AsInteger(), 7);

    // A record another connection removed is not silently lost.
    TDatabase Other(nullptr);
    Other.SetDatabaseName(Dir / "e.db");
    // Every row is now gone underneath T, which still shows its record until refreshed.
    Other.ExecSQL("DELETE FROM ORDERS");
    T.Edit();
    T.FieldByName("QTY")->SetAsInteger(8);
    // The update finds no row, so Post fails and the edit stays open.
    EXPECT_EQ(ErrorOf([&] { T.Post(); }), "Record not found or changed by another user");
    EXPECT_EQ(T.State(), dsEdit);
    T.Cancel();
    EXPECT_THROW(T.Delete(), EDatabaseError);

    // An empty data set's Edit appends.
    T.Refresh();
    EXPECT_TRUE(T.IsEmpty());
    T.Edit();
    // With no record to edit, Edit starts an insert instead.
    EXPECT_EQ(T.State(), dsInsert);
    T.FieldByName("CITY")->SetAsString("Bonn");
    T.Post();
    // The new row got STATE's default, giving "Bonn" followed by "new".
    EXPECT_EQ(Scalar(Db, "SELECT CITY || STATE FROM ORDERS"), "Bonnnew");
}

TEST(DbEditing, OnlyASelectOfOneTableIsWritable)
{
    MemoryDb M;
    // The tables cover a primary key, no key, a column named rowid, a table WITHOUT ROWID, and a
    // view.
    M.Db.ExecSQL("CREATE TABLE A (ID INTEGER PRIMARY KEY, X INTEGER, Y TEXT);"
                 "CREATE TABLE B (ID INTEGER, Z TEXT);"
                 "CREATE TABLE R (rowid TEXT, X INTEGER);"
                 "CREATE TABLE W (K INTEGER PRIMARY KEY, X INTEGER) WITHOUT ROWID;"
                 "CREATE VIEW V AS SELECT * FROM A;"
                 "INSERT INTO A VALUES (1, 5, 'a'); INSERT INTO B VALUES (1, 'b');"
                 "INSERT INTO R VALUES ('r', 5); INSERT INTO W VALUES (1, 5)");
    struct Case {
        const char* SQL;
        bool Writable;
    };
    const Case Cases[] = {
        {"SELECT * FROM A", true},
        {"SELECT X, Y AS Name FROM A WHERE X > 0 ORDER BY Y LIMIT 10", true},
        {"select all a.X from A a where a.X in (select X from A)", true},
        {"SELECT X FROM R", true},   // a column named rowid: the row id goes by another name
        {"SELECT X FROM \"A\" /* , B */ -- JOIN B\nWHERE Y <> 'UNION'", true},   // quotes and comments
        {"SELECT X, X * 2 AS D FROM A", false},
        {"SELECT DISTINCT X FROM A", false},
        {"SELECT X FROM A GROUP BY X", false},
        {"SELECT MAX(X) FROM A", false},
        {"SELECT A.X FROM A JOIN B ON A.ID = B.ID", false},
        {"SELECT A.X FROM A, B", false},
        {"SELECT A.X FROM A, A AS A2", false},
        {"SELECT X FROM A WHERE ID IN (SELECT ID FROM B)", false},
        {"SELECT X FROM A UNION SELECT ID FROM B", false},
        {"SELECT X FROM V", false},
        {"SELECT X FROM W", false},
        {"SELECT X, X FROM A", false},
        {"WITH C AS (SELECT X FROM A) SELECT X FROM C", false},
        {"SELECT 1 AS X", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.SQL);
        M.Open(C.SQL);
        EXPECT_EQ(M.Q.CanModify(), C.Writable);
        // The first field's ReadOnly matches whether the data set can be modified.
        EXPECT_EQ(M.Q.Fields()[0]->ReadOnly(), !C.Writable);
        if (!C.Writable) {
            EXPECT_EQ(ErrorOf([&] { M.Q.Edit(); }), "Cannot modify a read-only dataset");
            EXPECT_EQ(M.Q.State(), dsBrowse);
        } else {
            // Each writable case sets the first field to 6 and back to 5, so the tables end
            // unchanged.
            M.Q.Edit();
            M.Q.Fields()[0]->SetAsInteger(6);
            M.Q.Post();
            M.Q.Edit();
            M.Q.Fields()[0]->SetAsInteger(5);
            M.Q.Post();
        }
    }
    EXPECT_EQ(Scalar(M.Db, "SELECT group_concat(X) FROM A"), "5");
    // R's column named rowid is still 'r', so the updates went by the real row id.
    EXPECT_EQ(Scalar(M.Db, "SELECT rowid FROM R"), "r");

    M.Open("SELECT X FROM A");
    // A field refuses a value while the data set is only browsing.
    EXPECT_EQ(ErrorOf([&] { M.Q.FieldByName("X")->SetAsInteger(1); }), "Dataset not in edit or insert mode");
    M.Q.Edit();
    EXPECT_THROW(M.Q.FieldByName("X")->SetAsString("ten"), EConvertError);
    M.Db.ExecSQL("CREATE TABLE S (N SMALLINT)");
    M.Open("SELECT N FROM S");
    M.Q.Append();
    // A SMALLINT field checks the range of what is written and names that range.
    EXPECT_EQ(ErrorOf([&] { M.Q.FieldByName("N")->SetAsInteger(40000); }),
              "40000 is not a valid value for field 'N'. The allowed range is -32768 to 32767");
}

// ------------------------------------------------------- events and links

namespace {

// TLogLink logs each data-link notice into a shared log, with "-" when no field is given.
class TLogLink : public TDataLink {
public:
    explicit TLogLink(std::vector<std::string>& Log) : FLog(Log) {}

protected:
    void ActiveChanged() override { FLog.push_back(std::string("link active ") + (Active() ? "1" : "0")); }
    void EditingChanged() override { FLog.push_back(std::string("link editing ") + (Editing() ? "1" : "0")); }
    void DataSetChanged() override { FLog.push_back("link changed"); }
    void DataSetScrolled(int Distance) override { FLog.push_back("link scrolled " + IntToStr(Distance)); }
    void RecordChanged(TField* Field) override { FLog.push_back("link record " + (Field ? Field->FieldName() : "-")); }
    void UpdateData() override { FLog.push_back("link update"); }

private:
    std::vector<std::string>& FLog;
};

// StateNames is indexed by State(), so its order must follow the first four values of the state
// enumeration.
const char* const StateNames[] = {"inactive", "browse", "edit", "insert"};

// A data source and a link that write what they hear into one log.
struct Watch {
    std::vector<std::string> Log;
    TDataSource Source{nullptr};
    // Link holds a reference to Log. Log is declared before it, so Log is built first.
    TLogLink Link{Log};
    explicit Watch(TDataSet* DataSet)
    {
        Source.OnStateChange = [this](TObject* S) {
            Log.push_back(std::string("state ") + StateNames[static_cast<TDataSource*>(S)->State()]);
        };
        Source.OnDataChange = [this](TObject*, TField* F) { Log.push_back("data " + (F ? F->FieldName() : "-")); };
        Source.OnUpdateData = [this](TObject*) { Log.push_back("update data"); };
        // The source is given its data set before the link joins it. With an open data set this
        // yields the order checked for Late below.
        Source.SetDataSet(DataSet);
        Link.SetDataSource(&Source);
    }
    // Take returns the log so far and leaves it empty, so each step is compared alone.
    std::vector<std::string> Take() { return std::exchange(Log, {}); }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(DbEvents, DataSourcesAndLinksHearOpenMovePostRefreshAndClose)
{
    MemoryDb M;
    M.Db.ExecSQL("CREATE TABLE T (QTY INTEGER); INSERT INTO T VALUES (1); INSERT INTO T VALUES (2)");
    M.Q.SQL()->SetText("SELECT QTY FROM T");
    Watch W(&M.Q);
    // Attaching to a closed query says nothing.
    EXPECT_EQ(W.Take(), Lines{});

    struct Step {
        const char* Name;
        std::function<void()> Do;
        Lines Heard;
    };
    // Moving to Eof without changing the record is heard as nothing. Posting asks the link and
    // then the source to update the data before the state changes. A move while controls are
    // disabled comes out as one "changed" when they are enabled again. A close while they are
    // disabled is heard only after EnableControls.
    const Step Steps[] = {
        {"open", [&] { M.Q.Open(); }, {"link active 1", "state browse", "data -"}},
        {"next", [&] { M.Q.Next(); }, {"link scrolled 1", "data -"}},
        {"next at the end", [&] { M.Q.Next(); M.Q.Next(); }, {}},
        {"first", [&] { M.Q.First(); }, {"link scrolled -1", "data -"}},
        {"edit", [&] { M.Q.Edit(); }, {"link editing 1", "state edit", "link record -", "data -"}},
        {"set field", [&] { M.Q.FieldByName("QTY")->SetAsInteger(5); }, {"link record QTY", "data QTY"}},
        {"post",
         [&] { M.Q.Post(); },
         {"link update", "update data", "link editing 0", "state browse", "link changed", "data -"}},
        {"append", [&] { M.Q.Append(); }, {"link editing 1", "state insert", "link changed", "data -"}},
        {"cancel", [&] { M.Q.Cancel(); }, {"link editing 0", "state browse", "link changed", "data -"}},
        {"append and post",
         [&] {
             M.Q.Append();
             M.Q.FieldByName("QTY")->SetAsInteger(3);
             M.Q.Post();
         },
         {"link editing 1", "state insert", "link changed", "data -", "link record QTY", "data QTY", "link update",
          "update data", "link editing 0", "state browse", "link changed", "data -"}},
        {"refresh", [&] { M.Q.Refresh(); }, {"link changed", "data -"}},
        {"delete", [&] { M.Q.Delete(); }, {"link changed", "data -"}},
        {"moves with controls disabled",
         [&] {
             M.Q.DisableControls();
             M.Q.DisableControls();
             M.Q.First();
             M.Q.Next();
             M.Q.EnableControls();
             EXPECT_TRUE(M.Q.ControlsDisabled());
             M.Q.EnableControls();
         },
         {"link changed", "data -"}},
        {"nothing happens with controls disabled",
         [&] {
             M.Q.DisableControls();
             M.Q.EnableControls();
         },
         {}},
        {"close", [&] { M.Q.Close(); }, {"link active 0", "state inactive"}},
        {"close with controls disabled",
         [&] {
             M.Q.Open();
             W.Take();
             M.Q.DisableControls();
             M.Q.Close();
             EXPECT_EQ(W.Log, Lines{});
             M.Q.EnableControls();
         },
         {"link active 0", "state inactive"}},
    };
    for (const Step& S : Steps) {
        S.Do();
        EXPECT_EQ(W.Take(), S.Heard) << S.Name;
    }
    // The first record was edited to 5, and the record appended with 3 was deleted again.
    EXPECT_EQ(Scalar(M.Db, "SELECT group_concat(QTY) FROM T"), "5,2");

    // A data source given an open data set tells it is active.
    M.Q.Open();
    Watch Late(&M.Q);
    // A source given an open data set tells it is in browse first; the link joining afterwards
    // then tells it is active.
    EXPECT_EQ(Late.Take(), (Lines{"state browse", "data -", "link active 1"}));
    Late.Link.SetDataSource(nullptr);
    EXPECT_EQ(Late.Take(), Lines{"link active 0"});
}

// A watcher that refills on the state and update-data notices alone, with a
// was-active flag, hears each open and each posted change once.
TEST(DbEvents, StateAndUpdateNoticesMarkEachOpenAndPostOnce)
{
    MemoryDb M;
    M.Db.ExecSQL("CREATE TABLE T (QTY INTEGER); INSERT INTO T VALUES (1)");
    M.Q.SQL()->SetText("SELECT QTY FROM T");
    TDataSource W(nullptr);
    bool WasActive = false;
    std::vector<std::string> Heard;
    // WasActive lets only the first browse after a close refill, so the move from edit back to
    // browse does not refill.
    W.OnStateChange = [&](TObject*) {
        if (W.State() == dsInactive) {
            WasActive = false;
            Heard.push_back("closed");
        } else if (W.State() == dsBrowse && !WasActive) {
            Heard.push_back("refill " + IntToStr(M.Q.RecordCount()));
            WasActive = true;
        }
    };
    // Posting sends the update-data notice while still editing. Clearing WasActive here makes the
    // following change to browse refill once with the new count.
    W.OnUpdateData = [&](TObject*) {
        if (W.State() == dsBrowse)
            Heard.push_back("refill " + IntToStr(M.Q.RecordCount()));
        else
            WasActive = false;
    };
    W.SetDataSet(&M.Q);
    M.Q.Open();
    M.Q.Append();
    M.Q.FieldByName("QTY")->SetAsInteger(2);
    M.Q.Post();
    M.Q.Edit();
    M.Q.FieldByName("QTY")->SetAsInteger(3);
    M.Q.Post();
    M.Q.Next();
    M.Q.Refresh();
    M.Q.Close();
    // Open gives 1 record, the appended post gives 2, and the edit post 2 again. Next and Refresh
    // give nothing, and Close gives "closed".
    EXPECT_EQ(Heard, (Lines{"refill 1", "refill 2", "refill 2", "closed"}));

    // Another data source or none: state notices follow.
    M.Q.Open();
    TQuery Other(nullptr);
    Other.SetDatabase(&M.Db);
    Other.SQL()->SetText("SELECT 1 AS A");
    Heard.clear();
    // Switching to the closed Other is heard as one close. Leaving the data set empty then adds
    // nothing, since the source is already inactive.
    W.SetDataSet(&Other);
    W.SetDataSet(nullptr);
    EXPECT_EQ(Heard, Lines{"closed"});
    // Closing the database closes its data sets too.
    M.Db.Close();
    EXPECT_FALSE(M.Q.Active());
}

TEST(DbLifetime, AFreedDataSetIsDroppedByWhoeverWatchesIt)
{
    // A component that keeps a data set, as the chart and the report do.
    class TKeeper : public TComponent {
    public:
        TKeeper() : TComponent(nullptr) {}
        TDataSet* Kept = nullptr;
        TField* KeptField = nullptr;
        void Keep(TDataSet* Ds, TField* F)
        {
            Kept = Ds;
            KeptField = F;
            // FreeNotification makes the data set and the field call Notification on K with
            // opRemove when they are freed.
            Ds->FreeNotification(this);
            F->FreeNotification(this);
        }

    protected:
        // Only removals matter, and whichever kept pointer is freed is cleared.
        void Notification(TComponent* C, TOperation Op) override
        {
            if (Op != opRemove)
                return;
            if (C == Kept)
                Kept = nullptr;
            if (C == KeptField)
                KeptField = nullptr;
        }
    };

    // The database and query live on the heap, so the test can free them partway through.
    auto* Db = new TDatabase(nullptr);
    Db->SetDatabaseName(":memory:");
    Db->ExecSQL("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1)");
    auto* Q = new TQuery(nullptr);
    Q->SetDatabase(Db);
    Q->SQL()->SetText("SELECT A FROM T");
    Q->Open();
    TKeeper K;
    K.Keep(Q, Q->FieldByName("A"));
    Watch W(Q);
    W.Take();

    // Fields go when the data set closes; reopening makes new ones.
    Q->Close();
    // Closing frees the field objects, which tells K, while the data set itself stays.
    EXPECT_EQ(K.KeptField, nullptr);
    EXPECT_EQ(K.Kept, Q);
    Q->Open();
    W.Take();

    delete Q;
    EXPECT_EQ(K.Kept, nullptr);
    EXPECT_EQ(W.Source.DataSet(), nullptr);
    EXPECT_EQ(W.Source.State(), dsInactive);
    EXPECT_EQ(W.Link.DataSet(), nullptr);
    // The source and link heard the close during the delete, before the data set was gone.
    EXPECT_EQ(W.Take(), (Lines{"link active 0", "state inactive"}));   // heard while the data set was whole
    // The deleted query has also left its database's list of data sets.
    EXPECT_EQ(Db->DataSetCount(), 0);

    // A database that goes closes its data sets and leaves them without one.
    TTable T(nullptr);
    T.SetDatabase(Db);
    T.SetTableName("T");
    T.Open();
    // The database of an open data set cannot be changed.
    EXPECT_EQ(ErrorOf([&] { T.SetDatabase(nullptr); }), "Cannot perform this operation on an open dataset");
    // Freeing the database closes T and clears T's database.
    delete Db;
    EXPECT_FALSE(T.Active());
    EXPECT_EQ(T.Database(), nullptr);
    EXPECT_EQ(ErrorOf([&] { T.Open(); }), "No database");

    // A handler that raises while the data set is being freed does not stop
    // the data set from letting go of its watchers.
    {
        MemoryDb R;
        R.Open("SELECT 1 AS A");
        auto* Q2 = new TQuery(nullptr);
        Q2->SetDatabase(&R.Db);
        Q2->SQL()->SetText("SELECT 2 AS B");
        Q2->Open();
        TDataSource Src2(nullptr);
        Src2.SetDataSet(Q2);
        Src2.OnStateChange = [](TObject*) { throw EDatabaseError("handler failed"); };
        // The error goes to the application, which shows it.
        DialogAnswers Answers;
        // One OK answer is queued for the message box that shows the handler's error.
        Answers.Messages(mrOk);
        EXPECT_NO_THROW(delete Q2);
        // The error reaches the application's message box, with a full stop added.
        EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{"handler failed."});
        EXPECT_EQ(Src2.DataSet(), nullptr);
        // R's own query is still registered with the database, so the count is 1.
        EXPECT_EQ(R.Db.DataSetCount(), 1);
    }

    // Links, sources and data sets may go in any order.
    MemoryDb M;
    M.Open("SELECT 1 AS A");
    auto* Src = new TDataSource(nullptr);
    Src->SetDataSet(&M.Q);
    std::vector<std::string> Log;
    auto* L = new TLogLink(Log);
    L->SetDataSource(Src);
    EXPECT_TRUE(L->Active());
    // Freeing the source detaches the link and makes it inactive without another notice, as the
    // final log shows.
    delete Src;
    EXPECT_EQ(L->DataSource(), nullptr);
    EXPECT_FALSE(L->Active());
    M.Q.Close();
    delete L;
    EXPECT_EQ(Log, Lines{"link active 1"});   // nothing after its source went
}

// ----------------------------------------------------------------- speed

TEST(DbSpeed, OpeningAHundredThousandRecordsIsQuick)
{
    MemoryDb M;
    // The recursive WITH yields I = 1..100000, and each row stores X = I * 0.5 and Y = I.
    M.Db.ExecSQL("CREATE TABLE T (X REAL, Y INTEGER);"
                 "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 100000) "
                 "INSERT INTO T SELECT I * 0.5, I FROM N");
    M.Q.SQL()->SetText("SELECT X, Y FROM T");
    const auto Start = std::chrono::steady_clock::now();
    M.Q.Open();
    const auto Opened = std::chrono::steady_clock::now();
    double Sum = 0;
    TField* X = M.Q.FieldByName("X");
    TField* Y = M.Q.FieldByName("Y");
    // With controls disabled, the moves below send no notices.
    M.Q.DisableControls();
    for (M.Q.First(); !M.Q.Eof(); M.Q.Next())
        Sum += X->AsFloat() + Y->AsFloat();
    M.Q.EnableControls();
    const auto Done = std::chrono::steady_clock::now();
    using ms = std::chrono::duration<double, std::milli>;
    std::printf("Open of 100,000 records: %.1f ms; reading them: %.1f ms\n", ms(Opened - Start).count(),
                ms(Done - Opened).count());
    EXPECT_EQ(M.Q.RecordCount(), 100000);
    // Each record adds X + Y = 1.5 I. Over I = 1..100000 this gives 1.5 times 100000 times 100001
    // over 2.
    EXPECT_DOUBLE_EQ(Sum, 1.5 * 100000.0 * 100001.0 / 2);
    EXPECT_LT(ms(Done - Start).count(), 3000);   // generous: sanitizer builds and a busy CI machine
}
