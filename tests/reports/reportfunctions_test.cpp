// The report text blocks: columns made with blanks, as the fixed-pitch
// report font prints them.
#include "reports/Reportfunctions.h"

#include "analyzer/Units.h"
#include "platform/core/Classes.h"
#include "tests/support/StringLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The main window's signal statistics as the program sets them up, each
// with a few samples.
struct SignalRig {
    // Sized by MaxSignals, but the constructor fills only the first SignalCount entries.
    TSignalStats Stats[MaxSignals];
    SignalRig()
    {
        const struct {
            const char* Name;
            TUnitCode Base;
            TUnitCode Display;
        } Setup[SignalCount] = {
            {"Flow", ucLPM, ucLPM},
            {"Volume", ucML, ucML},
            {"Airway Pressure", ucCmH2O, ucCmH2O},
            {"Low Pressure", ucCmH2O, ucCmH2O},
            {"High Pressure", ucPSI, ucPSI},
            {"Barometric Pressure", ucMmHg, ucMmHg},
            {"Oxygen", ucPercent, ucPercent},
            {"Temperature", ucKelvin, ucCelsius},
            {"Relative Humidity", ucPercent, ucPercent},
        };
        // Each signal gets the samples 10 and then 30, so the last value is 30, the mean 20, the
        // minimum 10 and the maximum 30, which are the figures the Flow row is checked against.
        for (int i = 0; i < SignalCount; ++i) {
            Stats[i].Setup(Setup[i].Name, Setup[i].Name, Setup[i].Base, Setup[i].Display, -1, 0);
            Stats[i].AddSample(10);
            Stats[i].AddSample(30);
        }
    }
};

// The leak source adds no report lines of its own. Its fixed plot record is what AddLeakStats is
// expected to list, and its title does not appear in the expected lines.
class TFakeLeak : public TLeakTestReportSource {
public:
    void AddReportLines(TStrings*, bool) const override {}
    TPlotReportRecord PlotRecord() const override
    {
        TPlotReportRecord R;
        R.Title = "Leak Test (Low Pressure)";
        R.Units = "mmHg";
        R.Current = "25.0";
        R.Min = "24.9";
        R.Max = "29.4";
        R.Avg = "27.1";
        return R;
    }
};

}  // namespace

// PadText pads to Width + 1 characters. For example, "abc" with width 5 gets three blanks, making
// six characters. Left puts the blanks after the text and otherwise before it. Text longer than
// Width is returned untouched, with not even the extra blank.
TEST(ReportText, PadTextFillsToWidthPlusOne)
{
    const struct {
        const char* Text;
        bool Left;
        int Width;
        const char* Expected;
    } Cases[] = {
        {"abc", true, 5, "abc   "},
        {"abc", false, 5, "   abc"},
        {"abcde", true, 5, "abcde "},
        {"", false, 2, "   "},
        {"abcdef", true, 5, "abcdef"},    // longer: unchanged, never cut
        {"abcdef", false, 5, "abcdef"},
        {"25 \xC2\xB0", true, 5, "25 \xC2\xB0  "},   // counted in characters, not bytes
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(PadText(C.Text, C.Left, C.Width), C.Expected);
    }
    // The name column is 35 + 1 = 36 characters, which is why later checks take substr(0, 36).
    EXPECT_EQ(PadText("Signal (Unit)", true, 35).size(), 36u);
}

TEST(ReportText, SignalTableColumns)
{
    SignalRig R;
    TStringList L;
    AddSignalTable(&L, R.Stats);
    const auto Lines = LinesOf(L);
    // The rig sets up nine signals, but only eight rows follow the header, because the barometric
    // one is left out.
    ASSERT_EQ(Lines.size(), 11u);   // title, empty line, header, eight signals
    EXPECT_EQ(Lines[0], "Signals");
    EXPECT_EQ(Lines[1], "");
    // The width is 36 for the name column, plus 14 for the first value (three blanks and an
    // 11-wide field), plus 13 for each of the other three (two blanks and 11). That gives 36 + 14
    // + 39 = 89.
    EXPECT_EQ(Lines[2].size(), 89u);
    EXPECT_EQ(Lines[2], PadText("Signal (Unit)", true, 35) + "       Current      Average      Minimum      Maximum");
    // Barometric pressure is not listed.
    const char* const Names[] = {"Flow (LPM)",         "Volume (mL)", "Airway Pressure (cmH2O)", "Low Pressure (cmH2O)",
                                 "High Pressure (PSI)", "Oxygen (%)",  "Temperature (deg C)",    "Relative Humidity (%)"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Lines[3 + i].substr(0, 36), PadText(Names[i], true, 35)) << i;
    // Flow: current 30, mean 20, minimum 10, maximum 30, each right in 11.
    EXPECT_EQ(Lines[3], PadText("Flow (LPM)", true, 35) + "   " + "      30.00" + "  " + "      20.00" + "  " +
                            "      10.00" + "  " + "      30.00");
    EXPECT_EQ(Lines[3].size(), 89u);

    // A statistic waiting for its reset reads "-----".
    R.Stats[sigFlow].Reset();
    // This takes the three separator blanks, then the 11-wide Current field with "-----" pushed to
    // its right: 9 blanks followed by the dashes.
    EXPECT_EQ(SignalTableLine(R.Stats[sigFlow]).substr(36, 14), "         -----");
}

TEST(ReportText, SignalLineNamesAndLongNames)
{
    TSignalStats Blank;
    // With the unit codes ucRatio and ucNone, the name is printed alone, with no bracketed unit
    // after it.
    Blank.Setup("Ratio", "R", ucRatio, ucRatio, 1, 0);
    Blank.AddSample(2);
    EXPECT_EQ(SignalTableLine(Blank).substr(0, 36), PadText("Ratio", true, 35));
    TSignalStats None;
    None.Setup("Nothing", "N", ucNone, ucNone, 1, 0);
    EXPECT_EQ(SignalTableLine(None).substr(0, 36), PadText("Nothing", true, 35));

    // A name over 35 characters pushes the values right.
    TSignalStats Long;
    // "A Very Long Signal Name Of Forty Chars (LPM)" is 44 characters and over 35, so PadText adds
    // nothing. The 53 value columns then start at column 44, giving 44 + 53 = 97 = 89 + 8.
    const std::string Name = "A Very Long Signal Name Of Forty Chars";   // 38 characters
    Long.Setup(Name, "L", ucLPM, ucLPM, 1, 0);
    Long.AddSample(5);
    const std::string Line = SignalTableLine(Long);
    EXPECT_EQ(Line.substr(0, Name.size() + 6), Name + " (LPM)");
    EXPECT_EQ(Line.size(), 89u + (Name.size() + 6 - 36));
}

TEST(ReportText, ParameterBlock)
{
    TParameterStruct P;
    P.SetSlot(TParameterStruct::SlotOf(parTidalVolume2), 500);
    P.SetSlot(TParameterStruct::SlotOf(parInspTime), 1.25f);

    TStringList L;
    AddParameterBlock(&L, P, true);
    auto Lines = LinesOf(L);
    // The heading and an empty line come first, then the twelve lines of cells that the call
    // without the heading returns.
    ASSERT_EQ(Lines.size(), 14u);
    EXPECT_EQ(Lines[0], "Breath Parameters");
    EXPECT_EQ(Lines[1], "");
    EXPECT_EQ(Lines[2], "   " + PadText("TV", true, 15) + "   " + PadText(P.ValueText(parTidalVolume2, true), true, 15) +
                            PadText("Ti", true, 15) + "   " + PadText(P.ValueText(parInspTime, true), true, 15));
    // A line starts with 3 blanks and a 16-character label, then 3 more blanks, so the value
    // starts at column 22. A tidal volume of 500 shows one decimal and its unit.
    EXPECT_EQ(Lines[2].substr(3 + 19, 8), "500.0 mL");
    // Line 6 starts with an empty cell, line 7 ends with one.
    EXPECT_EQ(Lines[7].substr(0, 38), std::string(38, ' '));
    EXPECT_EQ(Lines[7].substr(38, 2), "RR");
    // An empty cell at the end of a line keeps its 35 blanks rather than being trimmed.
    EXPECT_EQ(Lines[8].substr(38), std::string(35, ' '));

    // Without the heading: the twelve lines alone.
    L.Clear();
    AddParameterBlock(&L, P, false);
    EXPECT_EQ(L.Count(), 12);
    EXPECT_EQ(L.Get(0), Lines[2]);

    // Two empty cells make a line of 73 blanks.
    EXPECT_EQ("   " + ParameterCell(P, -1) + ParameterCell(P, -1), std::string(73, ' '));
    EXPECT_EQ(ParameterCell(P, parPIP).size(), 35u);
    // An unset parameter reads "-----", still followed by its unit.
    EXPECT_EQ(ParameterCell(P, parPIP), PadText("PIP", true, 15) + "   " + PadText("----- cmH2O", true, 15));
}

TEST(ReportText, PlotStatsRepeatTheLabels)
{
    TStringList L;
    // This line must vanish, since AddPlotStats replaces whatever the list held. AddLeakStats is
    // then checked to replace the plot's lines in the same way.
    L.Add("left over from the last report");
    TPlotReportRecord Plot;
    Plot.Current = "12.50";
    Plot.Units = "LPM";
    Plot.Min = "-3.00";
    Plot.Max = "40.00";
    Plot.Avg = "10.20";
    AddPlotStats(&L, Plot);
    // The first line joins the current value and its unit with a blank. An empty line follows,
    // then the minimum, maximum and average, each behind its label. The record's title is never
    // printed.
    EXPECT_EQ(LinesOf(L), (std::vector<std::string>{"12.50 LPM", "", "Min: -3.00", "Max: 40.00", "Avg: 10.20"}));

    TFakeLeak Leak;
    AddLeakStats(&L, Leak);
    EXPECT_EQ(LinesOf(L), (std::vector<std::string>{"25.0 mmHg", "", "Min: 24.9", "Max: 29.4", "Avg: 27.1"}));
}
