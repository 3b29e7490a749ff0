// The playback alone, without a main window: a small data file opened and
// played into the live data by the part's own timer and transport actions,
// with a view that keeps the file's lines it is given and counts what else
// the part asks of the window and the lines.
#include "workbench/Playback.h"

#include "platform/application/Timer.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/ProcessEvents.h"
#include "tests/support/TempDir.h"
#include "tests/workbench/AnalyzerStateLog.h"
#include "tests/workbench/DataFileRig.h"
#include "tests/workbench/PartHost.h"
#include "workbench/LiveData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace datafile;

namespace {

struct ViewLog : TPlaybackView, TPlayedLines, TStatisticsShown {
    std::string Events[5];
    std::string FileInfo[10];
    // How often the part asked each of the rest, by name.
    std::map<std::string, int> Runs;
    void SetEventLine(int Line, const std::string& Text) override { Events[Line] = Text; }
    void SetFileInfoLine(int Line, const std::string& Text) override { FileInfo[Line] = Text; }
    void UpdateEvents() override { ++Runs["UpdateEvents"]; }
    void UpdateFileInfo() override { ++Runs["UpdateFileInfo"]; }
    void ClearEvents() override { ++Runs["ClearEvents"]; }
    void ClearFileInfo() override { ++Runs["ClearFileInfo"]; }
    void OpenFile() override { ++Runs["OpenFile"]; }
    void StatisticsRestarted() override { ++Runs["StatisticsRestarted"]; }
};

struct PartRig : PartHost {
    TTempDir Dir{"playbackpart"};
    ViewLog View;
    AnalyzerStateLog Analyzer;
    TLiveData LiveData;
    TPanel* Page = new TPanel(&Owner);
    TPlayback Playback{View, LiveData, View, Analyzer, View};
    DialogAnswers Dialogs;
    std::map<std::string, int>& Runs = View.Runs;

    PartRig()
    {
        Dialogs.Messages(mrOk);
        Playback.Create(Owner, *List, nullptr, *Page);
    }
    TTimer* Timer() { return Find<TTimer>(&Owner, "tmrPlayback"); }
    void Tick() { Timer()->OnTimer(Timer()); }
    std::string Write(const std::string& Name, const std::vector<TDataFileRecord>& Records, size_t ExtraBytes = 0)
    {
        const std::string FileName = Dir.Path() + "/" + Name;
        WriteRecords(FileName, Records, ExtraBytes);
        return FileName;
    }
};

}  // namespace

// A file that ends in a part record opens with that said, and plays its
// whole records into the live data ten a tick; the transport moves on whole
// records and clears what the window shows where the replay starts over.
TEST(PlaybackPart, TransportAndTimerPlayWholeRecordsIntoTheLiveData)
{
    PartRig R;
    const std::string File = R.Write("blocks.zrp", ThreeBlocks(), 50);
    ASSERT_TRUE(R.Playback.Open(File));
    ASSERT_EQ(R.Dialogs.MessageTexts().size(), 1u);
    EXPECT_NE(R.Dialogs.MessageTexts()[0].find("ends in a record cut short (50 of its 132 bytes)"),
              std::string::npos);
    EXPECT_NE(R.Dialogs.MessageTexts()[0].find("the 24 whole records before it play"), std::string::npos);
    EXPECT_TRUE(R.Playback.FileOpen());
    EXPECT_TRUE(R.Timer()->Enabled());
    EXPECT_EQ(R.View.FileInfo[0], "blocks.zrp");
    EXPECT_EQ(R.Runs["UpdateFileInfo"], 1);

    // The part's own timer, as the clock fires it: ten records a tick.
    ASSERT_TRUE(ProcessUntil([&] { return R.Playback.Position() > 0; }));
    R.Timer()->SetEnabled(false);
    EXPECT_EQ(R.Playback.Position(), 10);
    EXPECT_EQ(R.LiveData.SampleTime(), 5);
    const double FirstTickSamples = R.LiveData.SignalStats(0).MeanCount();
    EXPECT_GT(FirstTickSamples, 0);
    EXPECT_EQ(R.View.Events[0], "t1");
    EXPECT_EQ(R.View.FileInfo[2], "Subject:       S");

    // Pause and Play go on from the same record, without clearing.
    R.Timer()->SetEnabled(true);
    R.Action("actnPause")->Execute();
    EXPECT_FALSE(R.Timer()->Enabled());
    EXPECT_TRUE(R.Playback.PlaybackPaused());
    const int ClearsBefore = R.Runs["ClearEvents"];
    R.Action("actnPlay")->Execute();
    EXPECT_TRUE(R.Timer()->Enabled());
    EXPECT_EQ(R.Runs["ClearEvents"], ClearsBefore);
    R.Tick();
    EXPECT_EQ(R.Playback.Position(), 20);
    EXPECT_EQ(R.LiveData.SampleTime(), 11);

    // The jumps land on record boundaries: after the nearest marker, the
    // start, the last whole record.
    const struct {
        const char* Action;
        int64_t Position;
    } Jumps[] = {{"actnSkipBack", 18}, {"actnAllBackward", 0}, {"actnSkipFwd", 1},
                 {"actnSkipFwd", 11},  {"actnSkipFwd", 18},    {"actnAllForward", 24}};
    for (const auto& J : Jumps) {
        R.Action(J.Action)->Execute();
        EXPECT_EQ(R.Playback.Position(), J.Position) << J.Action;
    }
    // At the end without continuous play the ticks play nothing.
    R.Tick();
    EXPECT_EQ(R.Playback.Position(), 24);
    EXPECT_EQ(R.Runs["StatisticsRestarted"], 0);
    EXPECT_GT(R.LiveData.SignalStats(0).MeanCount(), FirstTickSamples);

    // Continuous play: the loop button shows it, and the end starts the
    // file over with the statistics restarted and the window's boxes and
    // the plots cleared.
    Find<TSpeedButton>(&R.Owner, "btnLoopPlayBlack")->Click();
    EXPECT_TRUE(R.Playback.LoopPlayback());
    EXPECT_TRUE(Find<TSpeedButton>(&R.Owner, "btnLoopPlayRed")->Visible());
    EXPECT_FALSE(Find<TSpeedButton>(&R.Owner, "btnLoopPlayBlack")->Visible());
    R.Tick();
    EXPECT_EQ(R.Playback.Position(), 10);
    EXPECT_EQ(R.LiveData.SignalStats(0).MeanCount(), FirstTickSamples);
    EXPECT_EQ(R.Runs["StatisticsRestarted"], 1);
    EXPECT_EQ(R.LiveData.SampleTime(), 5);

    // Stop goes back to the first record with the boxes and plots cleared.
    const int FileInfoClears = R.Runs["ClearFileInfo"];
    R.Action("actnStop")->Execute();
    EXPECT_FALSE(R.Timer()->Enabled());
    EXPECT_EQ(R.Playback.Position(), 0);
    EXPECT_EQ(R.Runs["ClearFileInfo"], FileInfoClears + 1);

    // The speed bar sets the timer's interval and says it.
    for (const auto& [Position, Interval] : {std::pair{1, 370}, std::pair{19, 10}, std::pair{20, 1}}) {
        Find<TScrollBar>(&R.Owner, "scrollSpeed")->SetPosition(Position);
        EXPECT_EQ(R.Timer()->Interval(), static_cast<unsigned>(Interval)) << Position;
        EXPECT_EQ(Find<TLabel>(&R.Owner, "lblSpeed")->Caption(), std::to_string(Interval));
    }
}

// Play with nothing open asks the window to open a file; a file that cannot
// be read is said and leaves nothing open; closing a played file gives the
// device back the kind it had when the file opened, whatever the file's
// status records made of it.
TEST(PlaybackPart, OpeningFailuresAndCloseLeaveTheLiveState)
{
    PartRig R;
    R.Action("actnPlay")->Execute();
    EXPECT_EQ(R.Runs["OpenFile"], 1);
    EXPECT_FALSE(R.Timer()->Enabled());

    EXPECT_FALSE(R.Playback.Open(R.Dir.Path() + "/missing.zrp"));
    ASSERT_EQ(R.Dialogs.MessageTexts().size(), 1u);
    EXPECT_NE(R.Dialogs.MessageTexts()[0].find("could not be opened"), std::string::npos);
    EXPECT_FALSE(R.Playback.FileOpen());
    EXPECT_FALSE(R.Timer()->Enabled());

    R.Analyzer.Kind = dkHandheld;
    ASSERT_TRUE(R.Playback.Open(R.Write("one.zrp", {WaveRecord(1)})));
    R.Analyzer.Kind = dkAnalyzer;   // as a played status record would set it
    R.Playback.Close();
    EXPECT_FALSE(R.Playback.FileOpen());
    EXPECT_FALSE(R.Timer()->Enabled());
    EXPECT_EQ(R.Analyzer.Kind, dkHandheld);
    R.Playback.Close();   // nothing open: nothing more told
    EXPECT_EQ(R.Analyzer.KindsSet.size(), 1u);
}

// The continuous-play display is the part's own action: set from the
// settings, running it shows the matching button, the red one while
// continuous play is on.
TEST(PlaybackPart, UpdateLoopBackShowsTheButtonOfTheSetting)
{
    PartRig R;
    TAction* Update = R.Action("actnUpdateLoopBack");
    ASSERT_NE(Update, nullptr);
    EXPECT_EQ(Update->ActionList(), R.List);
    EXPECT_TRUE(Update->Enabled());
    auto* Red = Find<TSpeedButton>(&R.Owner, "btnLoopPlayRed");
    auto* Black = Find<TSpeedButton>(&R.Owner, "btnLoopPlayBlack");
    EXPECT_FALSE(Red->Visible());
    EXPECT_TRUE(Black->Visible());
    for (bool Loop : {true, false, true}) {
        R.Playback.SetLoopPlayback(Loop);
        Update->Execute();
        EXPECT_EQ(Red->Visible(), Loop) << Loop;
        EXPECT_EQ(Black->Visible(), !Loop) << Loop;
    }
}
