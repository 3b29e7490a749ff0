// Reading typed numbers: bases, prefixes, multiplier suffixes, the marked
// span of bad input and numbers that do not convert.
#include "widgets/IcNumEdit.h"

#include "platform/core/SysUtils.h"

#include "tests/support/ChildTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

struct GoodCase {
    TEditBase Base;
    std::string Text;
    long double Expected;
};

TEST(IcNumCheck, GoodTextsConvert)
{
    const GoodCase cases[] = {
        {ebFloat, "12.5", 12.5L},
        {ebFloat, "2k", 2000.0L},
        {ebFloat, "5m", 5.0L * static_cast<long double>(0.001f)},
        {ebFloat, "k", 1000.0L},
        {ebFloat, "E", static_cast<long double>(1e18f)},
        {ebFloat, "1E", static_cast<long double>(1e18f)},
        {ebFloat, "1E3", 1000.0L},
        {ebFloat, "e5", 100000.0L},
        {ebFloat, "1e", 1.0L},
        {ebFloat, "1e-2", 0.01L},
        {ebFloat, ".", 0.0L},
        {ebFloat, "-", 0.0L},
        {ebFloat, "-3.", -3.0L},
        {ebFloat, "%12", 12.0L},
        {ebFloat, "&101", 5.0L},
        {ebFloat, "$ff", 255.0L},
        {ebFloat, "$FFFFFFFF", -1.0L},
        {ebFloat, "!", 0.0L},
        {ebInt, "3k", 3000.0L},
        {ebInt, "3G", 3e9L},
        {ebInt, "-2147483648", -2147483648.0L},
        {ebInt, "2147483647", 2147483647.0L},
        {ebHex, "1b", 27.0L},
        {ebBin, "1101", 13.0L},
        {ebBin, std::string(40, '0') + "1", 1.0L},
    };
    for (const GoodCase& c : cases) {
        const TNumCheck r = IcCheckNumText(c.Text, c.Base);
        EXPECT_TRUE(r.Good) << c.Text;
        EXPECT_EQ(r.Result, c.Expected) << c.Text;
    }
    EXPECT_EQ(static_cast<double>(IcCheckNumText("5m", ebFloat).Result), 0.0050000002374872565);
    EXPECT_EQ(static_cast<double>(IcCheckNumText("E", ebFloat).Result), 999999984306749440.0);
}

TEST(IcNumCheck, EmptyTextIsGoodButEmpty)
{
    const TNumCheck r = IcCheckNumText("", ebFloat);
    EXPECT_TRUE(r.Empty);
    EXPECT_TRUE(r.Good);
}

struct BadCase {
    TEditBase Base;
    std::string Text;
    int MarkStart;
    int MarkEnd;
};

TEST(IcNumCheck, BadTextsMarkTheirSpan)
{
    const BadCase cases[] = {
        {ebFloat, "1.2.3", 4, 4},
        {ebFloat, "1.2.3.4", 4, 6},
        {ebFloat, "12x", 3, 3},
        {ebFloat, "1x2y3", 2, 4},
        {ebFloat, "+-", 2, 2},
        {ebFloat, "1e5x", 4, 4},
        {ebFloat, "x1.2.3", 1, 5},   // the surplus point right of x widens the mark
        {ebInt, "3m", 2, 2},         // multipliers below 1 are not for integers
        {ebInt, "1.5", 2, 2},
        {ebHex, "fg", 2, 2},
        {ebBin, "102", 3, 3},
        {ebFloat, "&12", 3, 3},
        // Characters fit but the number does not convert: the whole number.
        {ebFloat, "-e5", 1, 3},
        {ebFloat, "1e1.5", 1, 5},
        {ebFloat, "1e400", 1, 5},
        {ebFloat, "1e300P", 1, 5},
        {ebFloat, "$123456789", 2, 10},
        {ebInt, "2147483648", 1, 10},
        {ebInt, "-2147483649", 1, 11},
        {ebBin, std::string(33, '1'), 1, 33},
    };
    for (const BadCase& c : cases) {
        const TNumCheck r = IcCheckNumText(c.Text, c.Base);
        EXPECT_FALSE(r.Good) << c.Text;
        EXPECT_EQ(r.MarkStart, c.MarkStart) << c.Text;
        EXPECT_EQ(r.MarkEnd, c.MarkEnd) << c.Text;
    }
}

// Commas, read in a child with the locale it names: a ',' is a thousands
// separator only between groups of three digits of the whole part, the
// first not beginning with 0; where the system writes decimal commas no ','
// is taken at all. A refused comma is never read as another magnitude
// ("2,5" is not 25, "0,250" not 250).
TEST(IcNumCheckChild, Commas)
{
    const std::string Locale = ChildLocale();
    if (Locale.empty())
        GTEST_SKIP() << "started by IcNumCheck.CommasInTheLocalesThatWriteThem";
    const bool DecimalComma = Locale != "C";
    EXPECT_EQ(LocaleUsesDecimalComma(), DecimalComma);
    struct Case {
        TEditBase Base;
        std::string Text;
        long double Expected;   // NaN: refused for its commas
        int MarkStart;
        int MarkEnd;
    };
    const long double Refused = std::numeric_limits<long double>::quiet_NaN();
    const Case Grouped[] = {
        {ebFloat, "1,000", 1000.0L, 2, 2},
        {ebFloat, "100,000", 100000.0L, 4, 4},
        {ebFloat, "1,234.5", 1234.5L, 2, 2},
        {ebFloat, "-12,345,678.25", -12345678.25L, 4, 8},
        {ebFloat, "1,000e3", 1e6L, 2, 2},
        {ebFloat, "2,000k", 2e6L, 2, 2},
        {ebInt, "%1,000", 1000.0L, 3, 3},
        {ebInt, "1,000", 1000.0L, 2, 2},
    };
    const Case Stray[] = {
        {ebFloat, "2,5", Refused, 2, 2},
        {ebFloat, "12,34", Refused, 3, 3},
        {ebFloat, "1,0000", Refused, 2, 2},
        {ebFloat, "1234,567", Refused, 5, 5},
        {ebFloat, ",5", Refused, 1, 1},
        {ebFloat, "1,", Refused, 2, 2},
        {ebFloat, "1,000,00", Refused, 2, 6},
        {ebFloat, "1.5,0", Refused, 4, 4},
        {ebFloat, "2,5e3", Refused, 2, 2},
        {ebInt, "2,5", Refused, 2, 2},
        // A first group of zeros is a decimal comma.
        {ebFloat, "0,250", Refused, 2, 2},
        {ebFloat, "0,001", Refused, 2, 2},
        {ebFloat, "00,500", Refused, 3, 3},
        {ebFloat, "-0,001", Refused, 3, 3},
        {ebFloat, "0,000,5", Refused, 2, 6},
        {ebFloat, "01,000", Refused, 3, 3},
        {ebInt, "0,250", Refused, 2, 2},
    };
    std::vector<Case> Cases(std::begin(Stray), std::end(Stray));
    for (Case C : Grouped) {
        if (DecimalComma)
            C.Expected = Refused;
        Cases.push_back(C);
    }
    for (const Case& C : Cases) {
        const TNumCheck R = IcCheckNumText(C.Text, C.Base);
        if (std::isnan(C.Expected)) {
            EXPECT_FALSE(R.Good) << C.Text;
            EXPECT_TRUE(R.CommaRefused) << C.Text;
            EXPECT_EQ(R.MarkStart, C.MarkStart) << C.Text;
            EXPECT_EQ(R.MarkEnd, C.MarkEnd) << C.Text;
        } else {
            EXPECT_TRUE(R.Good) << C.Text;
            EXPECT_EQ(R.Result, C.Expected) << C.Text;
        }
    }
    // Refused commas that digits typed on at the end would still make
    // thousands groups; never where the system writes decimal commas.
    const std::pair<const char*, bool> Unfinished[] = {
        {"2,", true},     {"12,34", true},  {"1,000,5", true}, {"-1,", true},   {"1,0000", false},
        {"0,25", false},  {"2,5k", false},  {"2,5.", false},   {"2,5e", false}, {",", false},
        {"1234,", false}, {"1,00,", false},
    };
    for (const auto& [Text, Expected] : Unfinished) {
        const TNumCheck R = IcCheckNumText(Text, ebFloat);
        EXPECT_TRUE(R.CommaRefused) << Text;
        EXPECT_EQ(R.CommaUnfinished, Expected && !DecimalComma) << Text;
    }
    // Other bad characters are refused as before, not for the comma.
    EXPECT_FALSE(IcCheckNumText("2,5x", ebFloat).CommaRefused);
    // The refusal says what '.' is, in either locale.
    EXPECT_NE(IcCommaRefusal("2,5").find("'.' is the decimal point"), std::string::npos);
}

TEST(IcNumCheck, CommasInTheLocalesThatWriteThem)
{
    EXPECT_TRUE(RunChildTestInLocales("IcNumCheckChild.Commas", {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}));
}

}  // namespace
