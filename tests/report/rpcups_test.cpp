// A report printed to a CUPS queue: a private scheduler on a socket in a
// folder of the test's own, with one raw queue whose backend writes each job
// to a file, read back with pdfinfo.
#include "report/RpPrntr.h"

#include "platform/SysUtils.h"
#include "tests/report/PrinterRig.h"
#include "tests/support/PrivateCups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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
