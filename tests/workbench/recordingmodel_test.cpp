// The recording without a window: frames fed in as the link hands them
// over, the header, annotations, time marks and timed breaks written into a
// data file in a folder of the test's own and read back; a file that fails
// stops the recording and is told once, outside the receive path.
#include "workbench/Recording.h"

#include "tests/support/DialogAnswers.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"
#include "tests/workbench/DataFileRig.h"
#include "tests/workbench/RecordingRig.h"
#include "tests/workbench/TestClocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts what the recording asks of its window.
class CountingView : public TRecordingView {
public:
    int ToldLater = 0;
    void TellLater() override { ++ToldLater; }
};

void Feed(TRecording& Recording, uint16_t Counter)
{
    const Bytes F = datafile::Wave(Counter);
    Recording.RecordMessage('W', static_cast<uint8_t>(F.size()), F.data());
}

// A recording into FileName, with a header of the test's.
bool Start(TRecording& Recording, const std::string& FileName)
{
    std::string Error;
    std::unique_ptr<TRecordFile> File = TRecordFile::Create(FileName, Error);
    EXPECT_TRUE(File) << Error;
    return File && Recording.Start(std::move(File), "10:00:00", "Bob", "Ann", {"first", "second", "", ""});
}

uint16_t CounterOf(const TDataFileRecord& R)
{
    return static_cast<uint16_t>(R.Payload[21] << 8 | R.Payload[22]);
}

std::vector<uint16_t> CountersIn(const std::vector<TDataFileRecord>& Records)
{
    std::vector<uint16_t> Counters;
    for (const TDataFileRecord& R : Records)
        if (R.RecordType == drtWaveform)
            Counters.push_back(CounterOf(R));
    return Counters;
}

const TDateTime TenOClock = EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 0);

}  // namespace

// Frames before the start and after the close go nowhere; between them each
// is in the file as it came, the header first, an annotation and a time
// mark after the frames fed before them.
TEST(RecordingAlone, HeaderFramesAnnotationAndTimeMarkAreReadBackInTheirOrder)
{
    TTempDir Dir("ozrec");
    const std::string FileName = Dir / "run.zrp";
    WallClock Clock(TenOClock);
    CountingView View;
    TRecording Recording;
    Recording.SetView(&View);

    Feed(Recording, 0);
    EXPECT_FALSE(Recording.Active());
    ASSERT_TRUE(Start(Recording, FileName));
    EXPECT_TRUE(Recording.Active());
    Feed(Recording, 1);
    Feed(Recording, 2);
    // The frames the link handed over while the note was typed are in the
    // file already; the note follows them.
    EXPECT_EQ(TypesOf(ReadDataFile(PartFilesIn(Dir.Path()).at(0))), "!TJIH" "WW");
    Recording.Annotate("10:00:05", {"valve", "changed", "", ""});
    Feed(Recording, 3);
    Clock.Set(TenOClock + EncodeTime(0, 0, 7, 0));
    EXPECT_EQ(Recording.MarkTime(), "10:00:07");
    Feed(Recording, 4);
    EXPECT_EQ(Recording.RecordCount(), 5 + 3 + 3 + 2 + 1);
    Recording.Close();
    EXPECT_FALSE(Recording.Active());
    Feed(Recording, 5);
    EXPECT_EQ(Recording.MarkTime(), "10:00:07");   // said, but written nowhere

    EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"run.zrp"});
    const auto Records = ReadDataFile(FileName);
    ASSERT_EQ(TypesOf(Records), "!TJIH" "WW" "!TH" "W" "!T" "W");
    EXPECT_EQ(GetRecordField(Records[1].Payload, 0), "10:00:00");
    EXPECT_EQ(GetRecordField(Records[2].Payload, 0), "Subject:       Bob");
    EXPECT_EQ(GetRecordField(Records[3].Payload, 0), "Investigator:  Ann");
    EXPECT_EQ(GetRecordField(Records[4].Payload, 1), "second");
    EXPECT_EQ(FrameOf(Records[5]), datafile::Wave(1));
    EXPECT_EQ(GetRecordField(Records[8].Payload, 0), "10:00:05");
    EXPECT_EQ(GetRecordField(Records[9].Payload, 0), "valve");
    EXPECT_EQ(GetRecordField(Records[9].Payload, 1), "changed");
    EXPECT_EQ(GetRecordField(Records[12].Payload, 0), "10:00:07");
    EXPECT_EQ(CountersIn(Records), (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(View.ToldLater, 0);
    EXPECT_EQ(Recording.Report(), "");
}

// A break is due one interval after the start or the last break, and is
// written before the frame that finds it due. The settings file's interval
// keeps the schedule; one that is no positive number means none.
TEST(RecordingAlone, TimedBreaksComeBeforeTheFrameThatFindsThemDue)
{
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* What;
        double Seconds;
        const char* Types;
    } Cases[] = {
        {"30 seconds", 30, "!TJIH" "W" "!TW" "W" "!TW"},
        {"none", 0, "!TJIH" "WWWW"},
        {"negative", -30, "!TJIH" "WWWW"},
        {"not a number", Nan, "!TJIH" "WWWW"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TTempDir Dir("ozrec");
        WallClock Clock(TenOClock);
        TRecording Recording;
        Recording.SetTimedInterval(C.Seconds / SecsPerDay);
        EXPECT_EQ(Recording.HasTimedBreaks(), C.Seconds > 0);
        // Long overdue before any recording runs: nothing to write into.
        Clock.Set(TenOClock + 1);
        Feed(Recording, 0);
        ASSERT_TRUE(Start(Recording, Dir / "run.zrp"));
        Clock.Set(TenOClock + 1 + 29.9 / SecsPerDay);
        Feed(Recording, 1);                                   // not yet due
        Clock.Set(TenOClock + 1 + 35.0 / SecsPerDay);
        Feed(Recording, 2);                                   // due at 30 s
        Clock.Set(TenOClock + 1 + 64.0 / SecsPerDay);
        Feed(Recording, 3);                                   // 29 s after that break
        Clock.Set(TenOClock + 1 + 66.0 / SecsPerDay);
        Feed(Recording, 4);                                   // 31 s after it
        Recording.Close();
        const auto Records = ReadDataFile(Dir / "run.zrp");
        EXPECT_EQ(TypesOf(Records), C.Types);
        if (C.Seconds > 0) {
            EXPECT_EQ(GetRecordField(Records[7].Payload, 0), TimeToStr(TenOClock + 1 + 35.0 / SecsPerDay));
        }
    }
}

TEST(RecordingAlone, TheSettingsIntervalKeepsTheScheduleAndTheUsersChoiceStartsAnew)
{
    TTempDir Dir("ozrec");
    WallClock Clock(TenOClock);
    TRecording Recording;
    Recording.SetTimedInterval(30 / SecsPerDay);
    ASSERT_TRUE(Start(Recording, Dir / "run.zrp"));
    Clock.Set(TenOClock + 20 / SecsPerDay);
    Recording.SetTimedInterval(60 / SecsPerDay);           // settings read again
    Clock.Set(TenOClock + 30 / SecsPerDay);
    Feed(Recording, 1);                                     // due as scheduled at the start
    Clock.Set(TenOClock + 40 / SecsPerDay);
    Recording.CheckTimedBreak(true);                        // chosen in the dialog: due at 100 s
    Clock.Set(TenOClock + 99 / SecsPerDay);
    Feed(Recording, 2);
    Clock.Set(TenOClock + 101 / SecsPerDay);
    Feed(Recording, 3);
    Recording.Close();
    EXPECT_EQ(TypesOf(ReadDataFile(Dir / "run.zrp")), "!TJIH" "!TW" "W" "!TW");
}

// A file that fails stops the recording at once: what it holds is whole
// records, kept where the report says, and the window is asked once to tell
// it later; the report is shown once, as an error.
TEST(RecordingAlone, AFailingFileStopsTheRecordingAndIsToldOnceLater)
{
    const struct {
        const char* What;
        bool DiskFills;       // else a folder of the file's name stops the close
        bool OlderFile;       // a file of the recording's name was there
        const char* Reason;
        const char* Where;    // the file named in the report
    } Cases[] = {
        {"renamed onto a folder", false, false, "Cannot rename", ".part"},
        {"disk full", true, false, "No space left on device", "run.zrp"},
        {"disk full, an older file of the name", true, true, "No space left on device", ".part"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TTempDir Dir("ozrec");
        const std::string Disk = Dir / "disk";
        std::filesystem::create_directory(Disk);
        std::unique_ptr<SmallDisk> Small;
        if (C.DiskFills) {
            Small = std::make_unique<SmallDisk>(Disk, 64 * 1024);
            if (!Small->Unavailable().empty())
                GTEST_SKIP() << Small->Unavailable();
        }
        const std::string FileName = Disk + "/run.zrp";
        if (C.OlderFile)
            datafile::WriteRecords(FileName, {datafile::WaveRecord(99)});
        DialogAnswers Answers;
        Answers.Messages(mrOk);
        CountingView View;
        TRecording Recording;
        Recording.SetView(&View);
        ASSERT_TRUE(Start(Recording, FileName));
        uint16_t Fed = 0;
        if (C.DiskFills) {
            Small->FillUp();
            while (Recording.Active() && Fed < 10000)
                Feed(Recording, ++Fed);
            EXPECT_FALSE(Recording.Active());
        } else {
            Feed(Recording, ++Fed);
            std::filesystem::create_directory(FileName);
            Recording.Close();
        }
        EXPECT_EQ(View.ToldLater, 1);
        EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{});   // not in the receive path
        Feed(Recording, ++Fed);   // goes nowhere
        EXPECT_EQ(Recording.RecordCount(), 0);

        const std::string Report = Recording.Report();
        EXPECT_EQ(Report.rfind("The recording has stopped.\n", 0), 0u) << Report;
        EXPECT_NE(Report.find(C.Reason), std::string::npos) << Report;
        const auto Parts = PartFilesIn(Disk);
        const std::string Saved = std::string(C.Where) == ".part" ? Parts.at(0) : FileName;
        EXPECT_NE(Report.find("is in \"" + Saved + "\""), std::string::npos) << Report;
        if (C.OlderFile) {
            EXPECT_NE(Report.find("\"" + FileName + "\" was left as it was."), std::string::npos) << Report;
            EXPECT_EQ(CountersIn(ReadDataFile(FileName)), std::vector<uint16_t>{99});
        }
        // Every frame before the failure is in the file, on whole records.
        const auto Records = ReadDataFile(Saved);
        EXPECT_EQ(std::filesystem::file_size(Saved), Records.size() * TDataFileRecord::Size);
        EXPECT_EQ(TypesOf(Records).substr(0, 5), "!TJIH");
        const std::vector<uint16_t> Counters = CountersIn(Records);
        ASSERT_FALSE(Counters.empty());
        for (size_t i = 0; i < Counters.size(); ++i)
            EXPECT_EQ(Counters[i], i + 1);

        Recording.TellReport();
        Recording.TellReport();
        EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{Report});
        EXPECT_EQ(Recording.Report(), "");
    }
}
