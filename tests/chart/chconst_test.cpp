/*
 * Checks the message texts and the default file filter built from them. The texts are globals
 * filled at start-up, and ChSetConstants fills them again, undoing any change made since. Tests
 * that change a global set it back, because later tests read the same globals.
 */
#include "chart/canvas/ChCanvas.h"
#include "chart/engine/ChConst.h"

#include <gtest/gtest.h>

TEST(ChConst, TextsAreFilledAtStartUp)
{
    // Each case holds a pointer to the global itself, so the text is read when the loop runs.
    struct Case { const std::string* Text; const char* Expected; };
    const Case Cases[] = {
        {&ChMsg_AxisIncrementNeg, "Axis increment must be >= 0"},
        {&ChMsg_3dPercent, "3D effect percent must be between %d and %d"},
        {&ChMsg_SeriesDelete, "Series Delete: ValueIndex %d out of bounds (0 to %d)."},
        {&ChMsg_DefValueFormat, "#,##0.###"},
        {&ChMsg_DefPercentFormat, "##0.## %"},
        {&ChMsg_DepthAxis, "Depth Right"},
        {&ChMsg_DepthTopAxis, "Depth Top"},
        {&ChMsg_GalleryFastLine, "Fast Line"},
        {&ChMsg_DownTri, "Down Tri."},
        {&ChMsg_Stack100, "Stack 100%"},
        {&ChMsg_PieSample8, "Chairs"},
        {&ChMsg_DefaultFontName, "Arial"},
        {&ChMsg_DefaultFontSize, "8"},
        {&ChMsg_InvalidChFile, ""},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(*C.Text, C.Expected);
}

TEST(ChConst, TwoLineTextsUseCarriageReturnOnly)
{
    // Two-line texts break with a lone carriage return, never a newline.
    EXPECT_EQ(ChMsg_DefaultPercentOf2, "%s\rof %s");
    EXPECT_EQ(ChMsg_GalleryHorizBar, "Horizontal\rBar");
    EXPECT_EQ(ChMsg_GalleryHorizArea, "Horizontal\rArea");
    EXPECT_EQ(ChMsg_DefaultPercentOf2.find('\n'), std::string::npos);
}

TEST(ChConst, SetConstantsRestoresATranslatedText)
{
    // ChSetConstants overwrites the changed text with the built-in one.
    ChMsg_AxisMinMax = "Minimum zu gross";
    ChSetConstants();
    EXPECT_EQ(ChMsg_AxisMinMax, "Axis Minimum Value must be <= Maximum");
}

TEST(ChConst, DefaultFilterFollowsTheExtension)
{
    EXPECT_EQ(ChDefaultFilterExtension(), "(*.chf)|*.chf");
    // The filter is rebuilt from the extension on each call. The extension is put back afterwards,
    // and since EXPECT does not stop the test, the restore runs even after a failure.
    ChMsg_ChExtension = "xyz";
    EXPECT_EQ(ChDefaultFilterExtension(), "(*.xyz)|*.xyz");
    ChMsg_ChExtension = "chf";
}
