// Reports printed with a CUPS queue at hand: a private scheduler on a socket
// in a folder of the test's own, with a queue whose backend writes each job
// to a file, read back with pdfinfo.
#include "report/RpPrntr.h"

#include "platform/controls/Dialogs.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"
#include "platform/streaming/Filer.h"
#include "report/RpCtrls.h"
#include "report/RpExtra.h"
#include "report/dialogs/RpDialogs.h"
#include "tests/report/PrinterRig.h"
#include "tests/support/ChildTest.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/SilentPrintServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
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
    ASSERT_GE(Before, 0) << "the print server's log tells its requests";
    for (int Run = 0; Run < 3; ++Run)
        R->Print();
    EXPECT_EQ(Cups.Requests(), Before) << "requests to the print server for three prints to a file";
    EXPECT_EQ(PdfInfo(Pdf).Pages, 1);
    EXPECT_EQ(Words(Pdf, "Breath").size(), 1u);

    DialogAnswers Answers;
    Answers.PrintToFile(Pdf);
    TPrintDialog(nullptr).Execute();
    const int Opened = Cups.Requests();
    // Whether the server answers, then the list and the default queue: one
    // or two requests, as the system's client library asks them.
    EXPECT_GT(Opened, Before) << "the dialog reads the queues";
    EXPECT_LE(Opened, Before + 3) << "the dialog reads the queues once";
    EXPECT_EQ(Printer()->Printers(), std::vector<std::string>{"Office"});
    R->Print();
    EXPECT_EQ(Cups.Requests(), Opened);
    std::remove(Pdf.c_str());
    Printer()->SetFileName("");
}

// A print server that takes the connection and never answers (a stopped
// scheduler): a new report's paper is read, the printer set up and the
// report printed within seconds (the first read held the window two
// minutes); the set-up says the server does not answer and offers the PDF
// file at once.
TEST(RpPrinterCups, APrintServerThatNeverAnswersHoldsNothingUp)
{
    EnsureApplication();
    RegisterReportDialogs();
    const TTempDir Dir("rpsilent");
    const TSilentPrintServer Server;
    Printer()->SetFileName("");
    Printer()->SetFileFolder(Dir.Path());
    const TScopeExit Restore([] {
        Printer()->SetFileName("");
        Printer()->SetFileFolder("");
    });
    int64_t Start = MonotonicMs();
    const auto R = std::make_unique<TRpReport>(nullptr);
    R->Page()->PaperSize();
    EXPECT_LT(MonotonicMs() - Start, 5000) << "ms to read a new report's paper";
    R->SetShowProgress(false);
    R->Bands()->SetHasTitle(true);
    R->Bands()->GetBand(1)->AddPrintable<TRpLabel>()->SetCaption("Breath");

    DialogAnswers Answers;
    Answers.MessageKeys("\r");
    Start = MonotonicMs();
    R->PrinterSetup();
    EXPECT_LT(MonotonicMs() - Start, 5000) << "ms to the printer set up";
    EXPECT_EQ(R->Tag(), 0);
    EXPECT_EQ(Answers.Count(TDialogKind::Print), 0);
    ASSERT_EQ(Answers.MessageTexts().size(), 1u);
    EXPECT_EQ(Answers.MessageTexts()[0], "The print server " + Server.Socket + " does not answer.\nPrint to the PDF file " +
                                             Printer()->FileName() + "?");
    Start = MonotonicMs();
    R->Print();
    EXPECT_LT(MonotonicMs() - Start, 5000) << "ms to print";
    EXPECT_EQ(Printer()->FileName().rfind(Dir.Path() + "/", 0), 0u) << Printer()->FileName();
    EXPECT_EQ(PdfInfo(Printer()->FileName()).Pages, 1);
    EXPECT_EQ(Words(Printer()->FileName(), "Breath").size(), 1u);
}

// Run by the test below in a process of its own (the default queue's paper
// is read once per process), with the print server's access log named.
TEST(RpPrinterCupsChild, ANewReportTakesTheDefaultQueuesPaper)
{
    const std::string Log = ChildVar("OZ_CUPS_LOG");
    const std::string Server = ChildVar("CUPS_SERVER");
    const std::string Paper = ChildVar("OZ_QUEUE_PAPER");
    if (Log.empty() || Paper.empty())
        GTEST_SKIP() << "run by RpPrinterCups.ANewReportTakesTheDefaultQueuesPaper";
    const TRpPaperSize Expected = Paper == "Letter" ? TRpPaperSize::Letter : TRpPaperSize::A4;
    EnsureApplication();
    Printer()->SetFileName("");
    const int Before = privatecups::RequestsIn(Log, Server);
    ASSERT_GE(Before, 0) << "the print server's log tells its requests";
    const auto R = std::make_unique<TRpReport>(nullptr);
    EXPECT_EQ(privatecups::RequestsIn(Log, Server), Before) << "requests to the print server for making a report";
    // A report that chooses its paper itself never asks.
    {
        const auto Own = std::make_unique<TRpReport>(nullptr);
        Own->Page()->SetPaperSize(TRpPaperSize::A5);
        EXPECT_EQ(Own->Page()->PaperSize(), TRpPaperSize::A5);
        EXPECT_EQ(privatecups::RequestsIn(Log, Server), Before) << "requests for a report on a paper of its own";
    }
    EXPECT_EQ(R->Page()->PaperSize(), Expected);
    const int Asked = privatecups::RequestsIn(Log, Server);
    EXPECT_GT(Asked, Before) << "the default queue's paper is read";
    // Once per process.
    EXPECT_EQ(std::make_unique<TRpReport>(nullptr)->Page()->PaperSize(), Expected);
    EXPECT_EQ(privatecups::RequestsIn(Log, Server), Asked) << "the default queue's paper is read once";

    // Printed to a file without a dialog, on that paper, asking nothing more.
    R->SetShowProgress(false);
    R->Bands()->SetHasTitle(true);
    R->Bands()->GetBand(1)->AddPrintable<TRpLabel>()->SetCaption("Breath");
    const std::string Pdf = std::filesystem::temp_directory_path() / ("rpcups_" + std::to_string(::getpid()) + ".pdf");
    Printer()->SetFileName(Pdf);
    R->Print();
    Printer()->SetFileName("");
    EXPECT_EQ(privatecups::RequestsIn(Log, Server), Asked) << "requests to the print server for printing it to a file";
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

namespace {

// A report form holding one report whose page the lines PageLines set (at
// the report's depth), read as the program reads a report file. The report
// is as large as the page's Width and Length (0.1 mm) on the screen, as the
// program writes it.
TRpReport* ReadReport(const TTempDir& Dir, const std::string& PageLines, int Width, int Length)
{
    const auto Pixels = [](int Tenths) { return std::to_string(std::lround(Tenths * 96 / 254.0)); };
    return RpLoadReport(Dir.Write("page.rpf", "object ReportForm: TRpReportForm\n"
                                              "  object Report1: TRpReport\n"
                                              "    Width = " + Pixels(Width) + "\n"
                                              "    Height = " + Pixels(Length) + "\n" +
                                                  PageLines + "  end\nend\n"));
}

}  // namespace

// Run by the test below in a process of its own (the default queue's paper
// is read once per process) in a metric locale, whose default queue holds
// A6, a paper of no size of the report's table.
TEST(RpPrinterCupsChild, APageSetByItsCallerKeepsItsPaper)
{
    const std::string Log = ChildVar("OZ_CUPS_LOG");
    const std::string Server = ChildVar("CUPS_SERVER");
    if (Log.empty())
        GTEST_SKIP() << "run by RpPrinterCups.APageSetByItsCallerKeepsItsPaper";
    EnsureApplication();
    Printer()->SetFileName("");
    const TTempDir Dir("rppage");
    DialogAnswers Answers(mrOk);
    // A form's stored page values: 10 mm margins and the paper's size.
    const auto Values = [](int Length, int Width) {
        return "    Page.Values = (\n      100.0\n      " + std::to_string(Length) + ".0\n      100.0\n      " +
               std::to_string(Width) + ".0\n      100.0\n      100.0\n      0.0)\n";
    };
    const auto Native = [](TRpPage& P) { P.SetUnits(TRpUnit::Native); };
    // Width and Length in tenths of a millimetre; the queue's A6 is a
    // custom size of 105 x 148 mm.
    const struct {
        const char* Path;
        std::function<void(TRpPage&)> Set;   // on a new report's page
        std::string PageLines;               // else a form's
        TRpPaperSize Paper;
        int Width, Length;
        bool QueuePaper;   // the paper is the default queue's, read from it
    } Cases[] = {
        {"a paper size", [](TRpPage& P) { P.SetPaperSize(TRpPaperSize::A5); }, "", TRpPaperSize::A5, 1480, 2100, false},
        {"landscape, then a paper size",
         [](TRpPage& P) {
             P.SetOrientation(poLandscape);
             P.SetPaperSize(TRpPaperSize::A5);
         },
         "", TRpPaperSize::A5, 2100, 1480, false},
        {"a custom paper's width and length",
         [&](TRpPage& P) {
             Native(P);
             P.SetPaperSize(TRpPaperSize::Custom);
             P.SetWidth(1000);
             P.SetLength(2000);
         },
         "", TRpPaperSize::Custom, 1000, 2000, false},
        {"stored values",
         [](TRpPage& P) { P.ReadValues({100, 2794, 100, 2159, 100, 100, 0}); }, "", TRpPaperSize::A4, 2159, 2794,
         false},
        {"a form with a paper size", nullptr,
         "    Page.Orientation = poLandscape\n    Page.PaperSize = rpA5\n" + Values(1480, 2100), TRpPaperSize::A5,
         2100, 1480, false},
        {"a form with values and no paper size", nullptr, Values(2794, 2159), TRpPaperSize::A4, 2159, 2794, false},
        {"nothing", [](TRpPage&) {}, "", TRpPaperSize::Custom, 1050, 1480, true},
        {"landscape", [](TRpPage& P) { P.SetOrientation(poLandscape); }, "", TRpPaperSize::Custom, 1480, 1050, true},
        {"a width on the queue's custom paper",
         [&](TRpPage& P) {
             Native(P);
             P.SetWidth(1000);
         },
         "", TRpPaperSize::Custom, 1000, 1480, true},
    };
    const int Before = privatecups::RequestsIn(Log, Server);
    ASSERT_GE(Before, 0) << "the print server's log tells its requests";
    for (const bool FromQueue : {false, true}) {
        for (const auto& K : Cases) {
            if (K.QueuePaper != FromQueue)
                continue;
            SCOPED_TRACE(K.Path);
            std::unique_ptr<TRpReport> New;
            TRpReport* R = nullptr;
            if (K.Set) {
                New = std::make_unique<TRpReport>(nullptr);
                R = New.get();
                K.Set(*R->Page());
            } else {
                R = ReadReport(Dir, K.PageLines, K.Width, K.Length);
                ASSERT_NE(R, nullptr) << (Answers.Asked().empty() ? "" : Answers.Asked()[0].Text);
            }
            EXPECT_EQ(static_cast<int>(R->Page()->PaperSize()), static_cast<int>(K.Paper));
            EXPECT_NEAR(static_cast<double>(R->Page()->NativeValue(3)), K.Width, 1);
            EXPECT_NEAR(static_cast<double>(R->Page()->NativeValue(1)), K.Length, 1);
            if (!K.Set)
                RpFreeReport(R);
        }
        if (!FromQueue) {
            EXPECT_EQ(privatecups::RequestsIn(Log, Server), Before) << "requests to the print server for pages set";
        }
    }

    // A new report written to a form stores the size of the queue's paper
    // (it stored the size of the paper it was made with).
    {
        TRpReportForm Form(nullptr);
        Form.SetName("ReportForm");
        auto* New = new TRpReport(&Form);
        New->SetName("Report1");
        const std::string Saved = Dir / "new.rpf";
        WriteComponentFile(Saved, &Form);
        const std::string Text = FileText(Saved);
        EXPECT_NE(Text.find("    Width = 397\n    Height = 559\n"), std::string::npos) << Text;
    }

    // Landscape on the queue's paper prints landscape, on a file.
    const auto R = std::make_unique<TRpReport>(nullptr);
    R->Page()->SetOrientation(poLandscape);
    R->SetShowProgress(false);
    R->Bands()->SetHasTitle(true);
    R->Bands()->GetBand(1)->AddPrintable<TRpLabel>()->SetCaption("Breath");
    const std::string Pdf = Dir / "landscape.pdf";
    Printer()->SetFileName(Pdf);
    R->Print();
    Printer()->SetFileName("");
    const TPdfInfo Info = PdfInfo(Pdf);
    EXPECT_EQ(Info.Pages, 1);
    EXPECT_NEAR(Info.Width, 420, 1);
    EXPECT_NEAR(Info.Height, 298, 1);
}

// Whatever a caller sets on a new report's page is its own: its paper, its
// stored values (from a form too, with or without a paper size), a custom
// paper's size, an orientation. The default queue's paper is read only
// when nothing set it first (stored values were replaced by it as the page
// was first read), and taken in the orientation set (landscape on a custom
// default paper printed upright). A new report written to a form stores
// that paper's size as its own.
TEST(RpPrinterCups, APageSetByItsCallerKeepsItsPaper)
{
    TPrivateCups Cups;
    std::string Why;
    if (!Cups.Start(Why) || !Cups.AddQueue("Office", Why, {"A6", "A4"}) || !Cups.SetDefault("Office", Why))
        GTEST_SKIP() << Why;
    EXPECT_TRUE(RunChildTest("RpPrinterCupsChild.APageSetByItsCallerKeepsItsPaper",
                             {"CUPS_SERVER=" + Cups.Socket, "OZ_CUPS_LOG=" + Cups.AccessLog(), "LC_ALL=C.UTF-8"}));
}
