// The side bar's file lines alone, on a bare page: each record a played
// file holds writes its lines, and the two memos show them as the side bar
// does.
#include "workbench/FileInfoLines.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "tests/support/Components.h"
#include "tests/workbench/DataFileRig.h"
#include "tests/workbench/PartHost.h"
#include "workbench/DataFilePlayback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace datafile;

namespace {

// The rest of what a record reaches; only whether play has started counts
// here.
struct StartedLink : TPlaybackLink {
    bool Started = true;
    bool PlaybackStarted() const override { return Started; }
    TDeviceKind PlaybackDeviceKind() const override { return dkAnalyzer; }
    void SetPlaybackDeviceKind(TDeviceKind) override {}
    void PlayWaveformSample(const TWaveformSample&) override {}
    void PlayParameters(const TParameterStruct&) override {}
    void PlayBenchStatus(const uint8_t*) override {}
    void PlayHandheldStatus(const uint8_t*) override {}
};

struct LinesRig : PartHost {
    TPanel* Page = new TPanel(&Owner);
    TFileInfoLines Lines;
    StartedLink Link;

    LinesRig()
    {
        Lines.CreateActions(Owner, *List);
        Lines.Create(Owner, *Page);
    }
    std::vector<std::string> Shown(const char* MemoName)
    {
        TStrings* Memo = Find<TMemo>(&Owner, MemoName)->Lines();
        std::vector<std::string> Out;
        for (int i = 0; i < Memo->Count(); ++i)
            Out.push_back(Memo->Strings(i));
        return Out;
    }
};

using Texts = std::vector<std::string>;

}  // namespace

// What each record type shows: the information memo the file's time (once
// play has started), subject and investigator, then the four notes on one
// line, each followed by a blank; the events memo the time stamp, then the
// four comments likewise. A memo no record wrote stays empty.
TEST(FileInfoLinesPart, EachPlayedRecordShowsInItsMemo)
{
    const struct {
        const char* Name;
        TDataFileRecord Record;
        bool Started;
        Texts Info;
        Texts Events;
    } Cases[] = {
        {"time stamp", MakeTextRecord(drtTimeStamp, "10:11:12", 0), true, {"", "10:11:12", "", "", "    "},
         {"10:11:12", "Time Stamp    "}},
        {"time stamp before play started", MakeTextRecord(drtTimeStamp, "10:11:12", 0), false, {},
         {"10:11:12", "Time Stamp    "}},
        {"subject", MakeTextRecord(drtSubject, "Subject:       Bob", 0), true, {"", "", "Subject:       Bob", "", "    "},
         {}},
        {"investigator", MakeTextRecord(drtInvestigator, "Investigator:  Ann", 0), true,
         {"", "", "", "Investigator:  Ann", "    "}, {}},
        {"notes", MakeFieldsRecord(drtNotes, "a", "b", "", "d", 0), true, {"", "", "", "", "a b  d "}, {}},
        {"comments", MakeFieldsRecord(drtComments, "one", "", "three", "", 0), true, {}, {"", "one  three  "}},
        {"waveform", WaveRecord(1), true, {}, {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        LinesRig R;
        R.Link.Started = C.Started;
        PlayDataRecord(C.Record, R.Lines, R.Link);
        EXPECT_EQ(R.Shown("pnlFileInfo"), C.Info);
        EXPECT_EQ(R.Shown("CommentMemo"), C.Events);
    }
}
