// The report library's message table: names, ids, texts, translations and
// safe filling of placeholders.
#include "report/Rp4const.h"

#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Puts the built-in texts back whatever a test loaded.
class Rp4const : public ::testing::Test {
protected:
    // ClearResStringTable drops any loaded translation, so each test starts from the built-in
    // texts.
    void TearDown() override { ClearResStringTable(); }
};

}  // namespace

TEST_F(Rp4const, EveryTextHasItsOwnIdInTheLibrarysRange)
{
    std::set<int> Ids;
    std::set<std::string> Names;
    // Every entry must have an id inside the library's range, and no id or name may appear twice.
    for (const TRpResStringEntry& E : RpResStrings()) {
        EXPECT_GE(E.String->Id, RpResStringFirstId) << E.Name;
        EXPECT_LE(E.String->Id, RpResStringLastId) << E.Name;
        EXPECT_TRUE(Ids.insert(E.String->Id).second) << "id used twice: " << E.Name;
        EXPECT_TRUE(Names.insert(E.Name).second) << E.Name;
    }
    // The lower bound catches a table that is empty or cut short, which the loop alone would pass.
    EXPECT_GT(Ids.size(), 150u);
}

TEST_F(Rp4const, TextsStandAsTheLibraryShowsThem)
{
    struct Case { const TRpResString& S; const char* Text; };
    const Case Cases[] = {
        {SRpExpError, "Error in expression : %s"},
        {SRpExpIllegalCharInNumeric, "Illegal character in numeric contant \"%s\""},
        {SRpCompleted, " Completed"},
        {SRpExpBldError, "ERROR: "},
        {SRpExpBldNoError, "There are no errors. The result is : "},
        {SRpFile, "Report file"},
        {SRpAbstractFilterDescription, "Abstract non-working export filter"},
        {SRpPaperSize7, "Executive7 1/2 x 10 in"},
        {SRpPaperSize22, "Envelope #12 4 \xC2\xBE x 11"},
        {SRpMinDesc, "Returns the lowest <X>"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(LoadResString(C.S), C.Text);
    // RpPaperSizeName returns a reference into the table, so identity is compared; an unknown
    // number such as 99 falls back to SRpPaperSize0.
    EXPECT_EQ(&RpPaperSizeName(27), &SRpPaperSize27);
    EXPECT_EQ(&RpPaperSizeName(99), &SRpPaperSize0);
}

TEST_F(Rp4const, FormattingFillsPlaceholdersInOrderAndKeepsBlanks)
{
    // Resource strings passed as arguments are loaded as text before they fill the placeholders.
    EXPECT_EQ(FormatResString(SRpExpCannotOperator, SRpExpAdd, SRpExpBoolean), "Cannot add boolean expressions");
    // Placeholders are filled left to right: %d takes the number 2 and %s takes "IF".
    EXPECT_EQ(FormatResString(SRpExpBldEnterParam, 2, "IF"), "Enter 2. parameter for IF");
    EXPECT_EQ(FormatResString(SRpGotoPage, 12), "Select a page from 1 to 12");
    EXPECT_EQ(LoadResString(SRpExpBldError) + "x", "ERROR: x");
    EXPECT_EQ(IntToStr(3) + LoadResString(SRpCompleted), "3 Completed");
    // Too few arguments never read past them; %% is a percent sign.
    EXPECT_EQ(FormatResString(SRpExpCannotOperator, "add"), "Cannot add  expressions");
    // A doubled %% becomes one percent sign, while a lone % at the end is kept as it stands.
    EXPECT_EQ(FormatResText("100%% of %s%", {"x"}), "100% of x%");
}

TEST_F(Rp4const, ATranslatedTableReplacesTextsWithTheSamePlaceholders)
{
    TStringList Table;
    // Each table entry is written as id=text.
    Table.Add("64960=Fehler im Ausdruck : %s");
    Table.Add("65067=Seite");
    Table.Add("65066=Seite %s von %s");   // placeholders differ: refused
    Table.Add("65068");                   // no text
    Table.Add("12=unknown");              // not one of ours
    Table.Add("x=y");
    // Only the entries for 64960 and 65067 are taken. The others are refused for changed
    // placeholders, a missing text, an id outside the range, or a key that is not a number.
    EXPECT_EQ(LoadResStringTable(Table), 2);
    EXPECT_EQ(FormatResString(SRpExpError, "1+"), "Fehler im Ausdruck : 1+");
    EXPECT_EQ(LoadResString(SRpPage), "Seite");
    // A refused entry leaves the built-in text in place.
    EXPECT_EQ(LoadResString(SRpGotoPage), "Select a page from 1 to %d");
    EXPECT_EQ(LoadResString(SRpOf), "of");
    ClearResStringTable();
    // Clearing the table restores the built-in text.
    EXPECT_EQ(LoadResString(SRpPage), "Page");
}

TEST(RpError, IsTheLibrarysExceptionWithItsMessage)
{
    try {
        // ERpError is thrown and caught as its base class Exception, and the message stays intact.
        throw ERpError(LoadResString(SRpPrinterNotReady));
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "RpPrinter not ready");
        EXPECT_NE(dynamic_cast<const ERpError*>(&E), nullptr);
    }
}
