// Text export of data files: the signal and parameter tables, their lines
// and headings, and the files a user must not lose.
#include "tests/support/DialogAnswers.h"
#include "tests/workbench/DataFileRig.h"

#include "analyzer/Serialfunctions.h"
#include "platform/controls/Dialogs.h"
#include "platform/core/SysUtils.h"
#include "tests/support/ChildTest.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <sys/wait.h>
#include <unistd.h>

using namespace datafile;

namespace {

const std::string SignalHeader = "Flow (lpm)\tVolume (ml)\tAirway Pressure (cmH2O)\tLow Pressure (cmH2O)\t"
                                 "High Pressure (psi)\tBarometric Pressure (mmHg)\tOxygen(%)\tTemperature (C)\t"
                                 "Relative Humidity (%)\tTime\r\n";
const std::string ParameterHeader =
    "Minute Volume (lpm)\tTidal Volume (ml)\tBase Flow (lpm)\tPIF (lpm)\tPEF (lpm)\tPIP (cmH2O)\tPEEP (cmH2O)\t"
    "IPP (cmH2O)\tMAP (cmH2O)\tBreath Rate\tIn. Hold (sec)\tEx. Hold (sec)\tIn. Time (sec)\tEx. Time (sec)\t"
    "I:E Ratio\tCompliance (ml/cmH2O)\tMin Airway Press\tAssist Press\tTime\r\n";

// A waveform frame of length L with flow, temperature (tenths of a kelvin)
// and relative humidity (tenths of a percent).
TDataFileRecord WaveOf(uint8_t L, uint8_t S1, uint16_t Flow, uint16_t TempTenths = 0, uint16_t RhTenths = 0)
{
    Bytes F(L, 0);
    F[0] = ':';
    F[1] = '?';
    F[2] = L;
    F[3] = S1;
    F[5] = static_cast<uint8_t>(Flow >> 8);
    F[6] = static_cast<uint8_t>(Flow);
    if (L >= 30) {
        F[24] = static_cast<uint8_t>(RhTenths >> 8);
        F[25] = static_cast<uint8_t>(RhTenths);
        F[26] = static_cast<uint8_t>(TempTenths >> 8);
        F[27] = static_cast<uint8_t>(TempTenths);
    }
    return MakeDataRecord(drtWaveform, L, F.data(), 0);
}

// A folder of its own; message boxes answered with OK, questions with Yes,
// unless a test says otherwise.
struct ExportRig {
    TTempDir Folder{"ozexp"};
    std::string Dir = Folder.Path();
    DialogAnswers Dialogs;
    ExportRig() { Dialogs.Messages(mrOk).Questions(mrYes); }
    std::string Write(const std::string& Name, const std::vector<TDataFileRecord>& Records, size_t Extra = 0)
    {
        const std::string Path = Dir + "/" + Name;
        WriteRecords(Path, Records, Extra);
        return Path;
    }
};

// A small recording: a header time, a wave, two time marks in a row, a
// short wave, a parameter record of each firmware and a partial record.
std::vector<TDataFileRecord> SmallRecording()
{
    return {
        MakeMarkerRecord(0),
        MakeTextRecord(drtTimeStamp, "09:00:00", 0),
        MakeTextRecord(drtSubject, "Subject:       Bob", 0),
        WaveOf(30, 0x80, 2500, 2981, 455),
        WaveOf(30, 0x00, 250, 2981, 455),
        MakeMarkerRecord(0),
        MakeTextRecord(drtTimeStamp, "09:00:01", 0),
        MakeTextRecord(drtTimeStamp, "09:00:02", 0),
        WaveOf(25, 0x40, 0x01F4),
        ParamRecord(drtParameters, 100, 200, 150),
        MakeTextRecord(drtTimeStamp, "09:00:03", 0),
        ParamRecord(drtParametersOld, 20, 10, 15),
    };
}

}  // namespace

TEST(Export, SignalAndParameterTablesOfASmallRecordingByteForByte)
{
    ExportRig R;
    const std::string Source = R.Write("small.zrp", SmallRecording(), 60);
    ASSERT_TRUE(ExportDataFile(Source, 0));
    ASSERT_TRUE(ExportDataFile(Source, 1));
    EXPECT_TRUE(R.Dialogs.MessageTexts().empty());
    // The temperature in degrees Celsius; a short frame has none, nor
    // humidity; the time on the first line after a time mark only, and of
    // two marks in a row the second.
    EXPECT_EQ(FileText(R.Dir + "/small.sig"), SignalHeader +
                                                  "2.500\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t25.0\t45.5\t09:00:00\r\n"
                                                  "2.50\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t25.0\t45.5\r\n"
                                                  "-5.00\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t-----\t-----\t09:00:02\r\n");
    // The I:E ratio of 1 s in, 2 s out prints as "1:2.00"; old firmware
    // scales rate and times by ten less.
    EXPECT_EQ(FileText(R.Dir + "/small.par"),
              ParameterHeader +
                  "0.000\t0.0\t0.00\t0.00\t0.00\t0.0\t0.0\t0.0\t0.0\t15.0\t0.00\t0.00\t1.00\t2.00\t1:2.00\t0.0\t0.0\t0.0"
                  "\t09:00:02\r\n"
                  "0.000\t0.0\t0.00\t0.00\t0.00\t0.0\t0.0\t0.0\t0.0\t15.0\t0.00\t0.00\t2.00\t1.00\t2.00:1\t0.0\t0.0\t0.0"
                  "\t09:00:03\r\n");
}

// Where a recording lost data it holds a comments record after the time
// mark: the table shows it beside the next line, in a column after the
// time's (the time column empty when no time mark came before it).
TEST(Export, ACommentGoesBesideTheNextLineAfterItsTime)
{
    ExportRig R;
    const std::string Source =
        R.Write("lost.zrp", {WaveOf(30, 0x00, 250, 2981, 455), MakeMarkerRecord(0),
                             MakeTextRecord(drtTimeStamp, "09:00:01", 0),
                             MakeFieldsRecord(drtComments, "Analyzer data lost: about 40 samples", "", "", "", 0),
                             WaveOf(30, 0x00, 250, 2981, 455), WaveOf(30, 0x00, 250, 2981, 455),
                             MakeFieldsRecord(drtComments, "one", "", "two\tcells", "", 0),
                             WaveOf(30, 0x00, 250, 2981, 455)});
    ASSERT_TRUE(ExportDataFile(Source, 0));
    const std::string Line = "2.50\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t25.0\t45.5";
    EXPECT_EQ(FileText(R.Dir + "/lost.sig"), SignalHeader + Line + "\r\n" + Line +
                                                 "\t09:00:01\tAnalyzer data lost: about 40 samples\r\n" + Line +
                                                 "\r\n" + Line + "\t\tone two cells\r\n");
}

namespace {

// A C++ locale that writes a decimal comma.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

}  // namespace

TEST(Export, NumbersUseAPointInEveryLocale)
{
    ExportRig R;
    const std::string Source = R.Write("de.zrp", {WaveOf(30, 0, 250, 2981, 455)});
    const std::locale Old = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    const bool German = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const bool Exported = ExportDataFile(Source, 0);
    std::setlocale(LC_ALL, "C");
    std::locale::global(Old);
    ASSERT_TRUE(Exported);
    EXPECT_EQ(FileText(R.Dir + "/de.sig"), SignalHeader + "2.50\t0.0\t0.0\t0.0\t0.0\t0.0\t0.0\t25.0\t45.5\r\n")
        << (German ? "with" : "without") << " a German C locale";
}

TEST(Export, TextsAreWrittenAsTheyAreNeverAsAFormat)
{
    ExportRig R;
    const std::string Source =
        R.Write("fmt.zrp", {MakeTextRecord(drtTimeStamp, "%s%n%d %%", 0), WaveOf(25, 0, 0)});
    ASSERT_TRUE(ExportDataFile(Source, 0));
    const std::string Text = FileText(R.Dir + "/fmt.sig");
    EXPECT_NE(Text.find("\t%s%n%d %%\r\n"), std::string::npos) << Text;
}

// The table of its heading alone is written, but the export is not
// claimed: the user is told the source held nothing of the kind.
TEST(Export, AWaveformOnlyRecordingGivesAParameterTableOfItsHeaderAlone)
{
    ExportRig R;
    const std::string Source = R.Write("waves.zrp", {MakeTextRecord(drtTimeStamp, "t", 0), WaveOf(30, 0, 1)});
    EXPECT_FALSE(ExportDataFile(Source, 1));
    EXPECT_EQ(FileText(R.Dir + "/waves.par"), ParameterHeader);
    EXPECT_EQ(R.Dialogs.MessageTexts(),
              std::vector<std::string>{"\"waves.zrp\" holds no breath parameters: \"waves.par\" has its heading line alone."});
    R.Dialogs.ForgetAsked();
    const std::string Empty = R.Write("empty.zrp", {MakeTextRecord(drtTimeStamp, "t", 0)});
    EXPECT_FALSE(ExportDataFile(Empty, 0));
    EXPECT_EQ(FileText(R.Dir + "/empty.sig"), SignalHeader);
    EXPECT_EQ(R.Dialogs.MessageTexts(),
              std::vector<std::string>{"\"empty.zrp\" holds no signal samples: \"empty.sig\" has its heading line alone."});
}

TEST(Export, RefusedExportsWriteNothing)
{
    ExportRig R;
    const std::string Source = R.Write("run.zrp", {WaveOf(30, 0, 1)});
    EXPECT_FALSE(ExportDataFile(R.Dir + "/missing.zrp", 0));
    EXPECT_FALSE(ExportDataFile(Source, 2));
    EXPECT_FALSE(ExportDataFile(Source, -1));
    EXPECT_TRUE(R.Dialogs.MessageTexts().empty());
    EXPECT_FALSE(FileExists(R.Dir + "/missing.sig"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(R.Dir), {}), 1);
}

TEST(Export, AnExistingTableIsOverwrittenOnlyWhenTheUserAgrees)
{
    ExportRig R;
    const std::string Source = R.Write("run.zrp", {WaveOf(30, 0, 1)});
    const std::string Table = R.Dir + "/run.sig";
    ASSERT_TRUE(ExportDataFile(Source, 0));
    const std::string First = FileText(Table);
    R.Write("run.zrp", {WaveOf(30, 0, 2)});

    // A question, answered No or Yes.
    R.Dialogs.Messages(mrNo);
    EXPECT_FALSE(ExportDataFile(Source, 0));
    ASSERT_EQ(R.Dialogs.MessageTexts().size(), 1u);
    EXPECT_EQ(R.Dialogs.MessageTexts()[0], "File \"run.sig\" already exists.  Overwrite?");
    EXPECT_EQ(R.Dialogs.Asked()[0].Caption, "Confirmation");
    EXPECT_EQ(R.Dialogs.Asked()[0].Buttons, mbYesNo.Bits());
    EXPECT_EQ(FileText(Table), First);

    R.Dialogs.Messages(mrYes);
    EXPECT_TRUE(ExportDataFile(Source, 0));
    EXPECT_EQ(R.Dialogs.MessageTexts().size(), 2u);
    EXPECT_NE(FileText(Table), First);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(R.Dir), {}), 2);   // no temporary left
}

TEST(Export, ATableThatWouldBeTheSourceIsRefused)
{
    ExportRig R;
    const std::string Source = R.Write("x.sig", {WaveOf(30, 0, 1)});
    const std::string Before = FileText(Source);
    EXPECT_FALSE(ExportDataFile(Source, 0));
    EXPECT_EQ(FileText(Source), Before);
    ASSERT_EQ(R.Dialogs.MessageTexts().size(), 1u);
    EXPECT_NE(R.Dialogs.MessageTexts()[0].find("x.sig"), std::string::npos);
}

TEST(Export, AFailedWriteIsReportedWithItsReason)
{
    ExportRig R;
    const std::string Source = R.Write("run.zrp", {WaveOf(30, 0, 1)});
    std::filesystem::create_directory(R.Dir + "/run.par");   // the table's name is taken by a folder
    EXPECT_FALSE(ExportDataFile(Source, 1));
    ASSERT_EQ(R.Dialogs.MessageTexts().size(), 1u);
    EXPECT_NE(R.Dialogs.MessageTexts()[0].find("run.zrp"), std::string::npos) << R.Dialogs.MessageTexts()[0];
    EXPECT_NE(R.Dialogs.MessageTexts()[0].find("run.par"), std::string::npos) << R.Dialogs.MessageTexts()[0];
    EXPECT_TRUE(std::filesystem::is_directory(R.Dir + "/run.par"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(R.Dir), {}), 2);
}

// A source that is no data file, however it was chosen: a link to a device
// that never ends or a FIFO nobody writes is refused at once by its name and
// what it is, and no table (nor a temporary one) is begun.
TEST(Export, WhatIsNoRegularFileIsRefusedAtOnce)
{
    ExportRig R;
    ::symlink("/dev/zero", (R.Dir + "/zero.zrp").c_str());
    ::symlink("/dev/urandom", (R.Dir + "/random.zrp").c_str());
    TestFifo Fifo(R.Dir + "/fifo.zrp");
    const struct {
        const char* Name;
        const char* Is;
    } Cases[] = {
        {"zero.zrp", "it is a device, not a regular file"},
        {"random.zrp", "it is a device, not a regular file"},
        {"fifo.zrp", "it is a FIFO (named pipe), not a regular file"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        R.Dialogs.ForgetAsked();
        const std::string Source = R.Dir + "/" + C.Name;
        const auto Start = std::chrono::steady_clock::now();
        EXPECT_FALSE(ExportDataFile(Source, 0));
        EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
        ASSERT_EQ(R.Dialogs.MessageTexts().size(), 1u);
        EXPECT_EQ(R.Dialogs.MessageTexts()[0], "The data file \"" + Source + "\" could not be exported.\nCannot open file \"" +
                                     Source + "\": " + C.Is);
    }
    EXPECT_FALSE(Fifo.ReaderWaited());
    EXPECT_EQ(NamesIn(R.Dir), (std::vector<std::string>{"fifo.zrp", "random.zrp", "zero.zrp"}));
}

namespace {

const char* const KilledSourceVar = "OZ_EXPORT_CHILD_SOURCE";

}  // namespace

// An export in a child, killed (SIGKILL) as it reports its first progress.
TEST(ExportChild, KilledDuringTheExport)
{
    const std::string Source = ChildVar(KilledSourceVar);
    if (Source.empty())
        GTEST_SKIP() << "started by Export.AKilledExportLeavesNothingForLong";
    DialogAnswers Answers;
    Answers.All(mrOk).Questions(mrYes);   // the older table may be replaced
    Answers.On(TDialogKind::Progress, [](const TDialogRequest&, TDialogAnswer&) {
        ::raise(SIGKILL);
        return false;
    });
    ExportDataFile(Source, 0);
}

// An export killed half-way leaves the older table as it was and its
// temporary table behind; the next export of that table removes what the
// killed one left, and nothing of another file's.
TEST(Export, AKilledExportLeavesNothingForLong)
{
    ExportRig R;
    std::vector<TDataFileRecord> Records = {MakeTextRecord(drtTimeStamp, "09:00:00", 0)};
    for (int i = 0; i < 2000; ++i)
        Records.push_back(WaveOf(30, 0, static_cast<uint16_t>(i)));
    // Big enough for the progress window; the rest a hole.
    const std::string Source = R.Write("big.zrp", Records);
    std::filesystem::resize_file(Source, ExportProgressFromBytes + 132 * 10);
    std::ofstream(R.Dir + "/big.sig") << "older table";
    std::ofstream(R.Dir + "/other.sig.Xq3f9TbA.tmp") << "another file's";

    for (int Kill = 0; Kill < 2; ++Kill) {
        const pid_t Pid =
            StartChildTest("ExportChild.KilledDuringTheExport", {std::string(KilledSourceVar) + "=" + Source});
        const int Status = WaitChild(Pid, 30000);
        ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << Status;
    }
    // The second export took away what the first left: one leftover.
    std::vector<std::string> Left = NamesIn(R.Dir);
    ASSERT_EQ(Left.size(), 4u);   // big.sig, its leftover, big.zrp, other's
    EXPECT_EQ(Left[1].rfind("big.sig.", 0), 0u);
    EXPECT_EQ(FileText(R.Dir + "/big.sig"), "older table");

    ASSERT_TRUE(ExportDataFile(Source, 0));
    EXPECT_EQ(NamesIn(R.Dir), (std::vector<std::string>{"big.sig", "big.zrp", "other.sig.Xq3f9TbA.tmp"}));
    EXPECT_EQ(FileText(R.Dir + "/big.sig").rfind(SignalHeader, 0), 0u);
}
