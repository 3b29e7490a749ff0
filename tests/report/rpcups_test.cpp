// Reports printed with a CUPS queue at hand: a private scheduler on a socket
// in a folder of the test's own, with a queue whose backend writes each job
// to a file, read back with pdfinfo.
#include "report/RpPrntr.h"

#include "platform/controls/Dialogs.h"
#include "platform/core/SysUtils.h"
#include "report/RpCtrls.h"
#include "report/dialogs/RpDialogs.h"
#include "tests/report/PrinterRig.h"
#include "tests/support/ChildTest.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/PrivateCups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace prnrig;

TEST(RpPrinterCups, ReportPagesReachAQueue)
{
    TPrivateCups Cups;
    std::string Why;
    if (!Cups.Start(Why))
        GTEST_SKIP() << Why;
    ASSERT_TRUE(Cups.AddQueue("RpTest", Why)) << Why;

    EnsureApplication();
    Printer()->Refresh();
    const std::vector<std::string>& Queues = Printer()->Printers();
    const auto It = std::find(Queues.begin(), Queues.end(), "RpTest");
    ASSERT_NE(It, Queues.end()) << "the print system lists the queue";
    Printer()->SetFileName("");
    Printer()->SetPrinterIndex(static_cast<int>(It - Queues.begin()));

    {
        TRpPrinter P(nullptr);
        EXPECT_TRUE(P.PrintersAvailable());
        EXPECT_FALSE(P.Printer()->PrintsToFile());
        EXPECT_EQ(P.Settings()->Device(), "RpTest");
        EXPECT_EQ(P.Settings()->Port(), "");
        EXPECT_TRUE(P.Settings()->Supported(DM_COPIES));
        P.SetDestination(rpdPrinter);
        P.SetTitle("Breath parameters");
        RunPages(P, 2);
    }
    ASSERT_TRUE(privatecups::WaitFor([&] { return FileExists(Cups.JobFile); }, 5000)) << "the job reached the queue's file";
    EXPECT_EQ(PdfInfo(Cups.JobFile).Pages, 2);
    const auto W = Words(Cups.JobFile, "Page");
    ASSERT_EQ(W.size(), 2u);
    EXPECT_EQ(W[1].first, "Page2");
    // The queue's unprintable margin is taken off: the text stands an inch
    // from the paper's edge.
    EXPECT_NEAR(W[0].second, 72, 1.5);
    Printer()->SetPrinterIndex(-1);
}

namespace {

// A report laid out on Letter: "Breath" on the title band of page 1.
std::unique_ptr<TRpReport> LetterReport()
{
    auto R = NewA4ReportInMillimetres(20);
    R->Page()->SetPaperSize(TRpPaperSize::Letter);
    R->SetShowProgress(false);
    R->Bands()->SetHasTitle(true);
    auto* Title = R->Bands()->GetBand(1)->AddPrintable<TRpLabel>();
    Title->SetCaption("Breath");
    return R;
}

}  // namespace

// A printer that holds only A4: the print dialog shows the queue's A4, and
// a report laid out on Letter prints on it, as A4 pages (it printed the
// Letter pages the report was laid out on).
TEST(RpPrinterCups, ThePaperTheDialogShowsIsThePaperPrinted)
{
    TPrivateCups Cups;
    std::string Why;
    if (!Cups.Start(Why) || !Cups.AddQueue("OnlyA4", Why, {"A4"}) || !Cups.SetDefault("OnlyA4", Why))
        GTEST_SKIP() << Why;
    EnsureApplication();
    RegisterReportDialogs();
    const std::unique_ptr<TRpReport> R = LetterReport();
    int Shown = 0;
    {
        DialogAnswers Answers;
        Answers.Dialog<TPrintDialog>(TDialogKind::Print, mrOk,
                                     [&](TPrintDialog& D) { Shown = D.DeviceMode().dmPaperSize; });
        R->PrinterSetup();
    }
    EXPECT_EQ(R->Tag(), 0);
    EXPECT_EQ(Shown, DMPAPER_A4);
    EXPECT_EQ(R->Page()->PaperSize(), TRpPaperSize::A4);
    R->Print();
    ASSERT_TRUE(privatecups::WaitFor([&] { return FileExists(Cups.JobFile); }, 5000)) << "the job reached the queue";
    const TPdfInfo Info = PdfInfo(Cups.JobFile);
    EXPECT_EQ(Info.Pages, 1);
    EXPECT_NEAR(Info.Width, 595.3, 1);
    EXPECT_NEAR(Info.Height, 841.9, 1);
    EXPECT_EQ(Words(Cups.JobFile, "Breath").size(), 1u);
}

// The queue of a printer that names no sizes (a raw queue, as for a
// printer another machine serves) takes the paper chosen in the print
// dialog as the job's size, either way up, without a word: every paper went
// as the printer's A4, carrying the layout of the paper chosen, cut on
// larger ones.
TEST(RpPrinterCups, AQueueNamingNoSizesPrintsThePaperChosen)
{
    TPrivateCups Cups;
    std::string Why;
    if (!Cups.Start(Why) || !Cups.AddQueue("Ward", Why) || !Cups.SetDefault("Ward", Why))
        GTEST_SKIP() << Why;
    EnsureApplication();
    RegisterReportDialogs();
    const struct {
        const char* Name;
        int Paper;
        bool Landscape;
        double Width, Height;   // points, of the job's page
    } Papers[] = {
        {"Letter", DMPAPER_LETTER, false, 612, 792},     {"Legal", DMPAPER_LEGAL, false, 612, 1008},
        {"A3", DMPAPER_A3, false, 841.9, 1190.6},        {"Tabloid", DMPAPER_TABLOID, false, 792, 1224},
        {"A5", DMPAPER_A5, false, 419.5, 595.3},         {"A5 turned", DMPAPER_A5, true, 595.3, 419.5},
        {"B5", DMPAPER_B5, false, 515.9, 728.5},         {"Executive", DMPAPER_EXECUTIVE, false, 540, 720},
    };
    for (const auto& K : Papers) {
        SCOPED_TRACE(K.Name);
        const std::unique_ptr<TRpReport> R = LetterReport();
        std::remove(Cups.JobFile.c_str());
        DialogAnswers Answers;
        Answers.Dialog<TPrintDialog>(TDialogKind::Print, mrOk, [&](TPrintDialog& D) {
            D.DeviceMode().dmPaperSize = static_cast<int16_t>(K.Paper);
            D.DeviceMode().dmOrientation = static_cast<int16_t>(K.Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        });
        Answers.Messages(mrOk);
        R->PrinterSetup();
        ASSERT_EQ(R->Tag(), 0);
        R->Print();
        EXPECT_EQ(Answers.Count(TDialogKind::MessageBox), 0) << "nothing to tell";
        ASSERT_TRUE(privatecups::WaitFor([&] { return FileExists(Cups.JobFile); }, 5000)) << "the job reached the queue";
        const TPdfInfo Info = PdfInfo(Cups.JobFile);
        EXPECT_EQ(Info.Pages, 1);
        EXPECT_NEAR(Info.Width, K.Width, 1);
        EXPECT_NEAR(Info.Height, K.Height, 1);
        EXPECT_EQ(Words(Cups.JobFile, "Breath").size(), 1u);
    }
    Printer()->ResetDeviceMode();
}

// With a queue at hand, a report printed to a PDF file asks the print server
// nothing: not for the queues, not for the default one. The print dialog
// reads the queues once as it opens.
TEST(RpPrinterCups, PrintingToAFileAsksThePrintServerNothing)
{
    TPrivateCups Cups;
    std::string Why;
    if (!Cups.Start(Why) || !Cups.AddQueue("Office", Why, {"Letter", "A4"}) || !Cups.SetDefault("Office", Why))
        GTEST_SKIP() << Why;
    EnsureApplication();
    const std::string Pdf = std::filesystem::temp_directory_path() / ("rpcups_" + std::to_string(::getpid()) + ".pdf");
    Printer()->SetFileName(Pdf);
    const std::unique_ptr<TRpReport> R = LetterReport();
    const int Before = Cups.Requests();
    for (int Run = 0; Run < 3; ++Run)
        R->Print();
    EXPECT_EQ(Cups.Requests(), Before) << "requests to the print server for three prints to a file";
    EXPECT_EQ(PdfInfo(Pdf).Pages, 1);
    EXPECT_EQ(Words(Pdf, "Breath").size(), 1u);

    DialogAnswers Answers;
    Answers.PrintToFile(Pdf);
    TPrintDialog(nullptr).Execute();
    const int Opened = Cups.Requests();
    // The list and the default queue: one or two requests, as the system's
    // client library asks them.
    EXPECT_GT(Opened, Before) << "the dialog reads the queues";
    EXPECT_LE(Opened, Before + 2) << "the dialog reads the queues once";
    EXPECT_EQ(Printer()->Printers(), std::vector<std::string>{"Office"});
    R->Print();
    EXPECT_EQ(Cups.Requests(), Opened);
    std::remove(Pdf.c_str());
    Printer()->SetFileName("");
}

// Run by the test below in a process of its own (the default queue's paper
// is read once per process), with the print server's access log named.
TEST(RpPrinterCupsChild, ANewReportTakesTheDefaultQueuesPaper)
{
    const std::string Log = ChildVar("OZ_CUPS_LOG");
    const std::string Paper = ChildVar("OZ_QUEUE_PAPER");
    if (Log.empty() || Paper.empty())
        GTEST_SKIP() << "run by RpPrinterCups.ANewReportTakesTheDefaultQueuesPaper";
    const TRpPaperSize Expected = Paper == "Letter" ? TRpPaperSize::Letter : TRpPaperSize::A4;
    EnsureApplication();
    Printer()->SetFileName("");
    const int Before = privatecups::RequestsIn(Log);
    const auto R = std::make_unique<TRpReport>(nullptr);
    EXPECT_EQ(privatecups::RequestsIn(Log), Before) << "requests to the print server for making a report";
    // A report that chooses its paper itself never asks.
    {
        const auto Own = std::make_unique<TRpReport>(nullptr);
        Own->Page()->SetPaperSize(TRpPaperSize::A5);
        EXPECT_EQ(Own->Page()->PaperSize(), TRpPaperSize::A5);
        EXPECT_EQ(privatecups::RequestsIn(Log), Before) << "requests for a report on a paper of its own";
    }
    EXPECT_EQ(R->Page()->PaperSize(), Expected);
    const int Asked = privatecups::RequestsIn(Log);
    EXPECT_GT(Asked, Before) << "the default queue's paper is read";
    // Once per process.
    EXPECT_EQ(std::make_unique<TRpReport>(nullptr)->Page()->PaperSize(), Expected);
    EXPECT_EQ(privatecups::RequestsIn(Log), Asked) << "the default queue's paper is read once";

    // Printed to a file without a dialog, on that paper, asking nothing more.
    R->SetShowProgress(false);
    R->Bands()->SetHasTitle(true);
    R->Bands()->GetBand(1)->AddPrintable<TRpLabel>()->SetCaption("Breath");
    const std::string Pdf = std::filesystem::temp_directory_path() / ("rpcups_" + std::to_string(::getpid()) + ".pdf");
    Printer()->SetFileName(Pdf);
    R->Print();
    Printer()->SetFileName("");
    EXPECT_EQ(privatecups::RequestsIn(Log), Asked) << "requests to the print server for printing it to a file";
    const TPdfInfo Info = PdfInfo(Pdf);
    EXPECT_EQ(Info.Pages, 1);
    EXPECT_NEAR(Info.Width, Expected == TRpPaperSize::Letter ? 612 : 595.3, 1);
    EXPECT_NEAR(Info.Height, Expected == TRpPaperSize::Letter ? 792 : 841.9, 1);
    EXPECT_EQ(Words(Pdf, "Breath").size(), 1u);
    std::remove(Pdf.c_str());
}

// The program makes its reports as it starts, before an output is chosen:
// making one asks the print server nothing; a new report's page is the
// default queue's paper, whatever the locale's (a report on Letter's
// locale, on A4's too, came out on the locale's paper), read once per
// process as the page is first measured; a report that sets its own paper
// never asks. Printed to a file it asks nothing more.
TEST(RpPrinterCups, ANewReportTakesTheDefaultQueuesPaper)
{
    const struct {
        std::vector<std::string> Papers;   // the first the queue's default
        const char* Locale;
    } Cases[] = {{{"Letter", "A4"}, "C.UTF-8"}, {{"A4", "Letter"}, "en_US.UTF-8"}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Papers.front() + " in " + K.Locale);
        TPrivateCups Cups;
        std::string Why;
        if (!Cups.Start(Why) || !Cups.AddQueue("Office", Why, K.Papers) || !Cups.SetDefault("Office", Why))
            GTEST_SKIP() << Why;
        EXPECT_TRUE(RunChildTest("RpPrinterCupsChild.ANewReportTakesTheDefaultQueuesPaper",
                                 {"CUPS_SERVER=" + Cups.Socket, "OZ_CUPS_LOG=" + Cups.AccessLog(),
                                  "OZ_QUEUE_PAPER=" + K.Papers.front(), std::string("LC_ALL=") + K.Locale}));
    }
}
