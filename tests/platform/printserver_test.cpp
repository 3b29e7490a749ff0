// A print server that takes the connection and never answers (a stopped
// scheduler): the print system would wait on it a minute and more per
// question. The printer asks it once, briefly, and prints to a file; the
// print dialog says so at once and offers the PDF file; the window's thread
// goes on with its timers meanwhile. Each case in a process of its own: the
// print system keeps the server it first reached.
#include "platform/application/Application.h"
#include "platform/application/Timer.h"
#include "platform/controls/DialogHook.h"
#include "platform/controls/Dialogs.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Printers.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/SilentPrintServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

namespace {

// Far below the print system's wait of a minute, well above a moment's.
constexpr int64_t Moments = 5000;

int64_t MsOf(const std::function<void()>& Work)
{
    const int64_t Start = MonotonicMs();
    Work();
    return MonotonicMs() - Start;
}

}  // namespace

TEST(SilentPrintServer, ThePrinterAsksItOnceBrieflyAndPrintsToAFile)
{
    EnsureApplication();
    const TTempDir Dir("ozsilentpdf");
    const TSilentPrintServer Server;
    TPrinter P;
    P.SetFileFolder(Dir.Path());
    P.SetTitle("Run");
    const auto Page = [&P] {
        P.BeginDoc();
        P.Canvas()->TextOut(100, 100, "Breath");
        P.EndDoc();
    };
    const struct {
        const char* Name;
        std::function<void()> Use;
    } Uses[] = {
        {"PrintsToFile", [&] { EXPECT_TRUE(P.PrintsToFile()); }},
        {"ResetDeviceMode", [&] { P.ResetDeviceMode(); }},
        {"SupportedPaperSizes", [&] { EXPECT_FALSE(P.SupportedPaperSizes().empty()); }},
        {"Device", [&] { EXPECT_EQ(P.Device(), "PDF"); }},
        {"PageWidth", [&] { EXPECT_GT(P.PageWidth(), 0); }},
        {"Refresh", [&] { P.Refresh(); }},
        {"a page", Page},
        {"a page in grey",
         [&] {
             TDeviceMode Grey;
             Grey.dmFields = DM_COLOR;
             Grey.dmColor = DMCOLOR_MONOCHROME;
             P.SetDeviceMode(Grey);
             Page();
         }},
    };
    int64_t All = 0;
    for (const auto& U : Uses) {
        SCOPED_TRACE(U.Name);
        const int64_t Ms = MsOf(U.Use);
        EXPECT_LT(Ms, Moments);
        All += Ms;
    }
    // Asked once for all of them, not once each.
    EXPECT_LT(All, Moments);
    EXPECT_EQ(P.SilentServer(), Server.Socket);
    EXPECT_TRUE(P.Printers().empty());
    EXPECT_TRUE(FileExists(Dir / "Run.pdf"));
    int Code = 0, Width = 0, Length = 0;
    EXPECT_LT(MsOf([&] { EXPECT_FALSE(TPrinter::DefaultQueuePaper(Code, Width, Length)); }), Moments);
}

TEST(SilentPrintServer, ThePrintDialogSaysSoAtOnceAndOffersThePdfFile)
{
    EnsureApplication();
    const TTempDir Dir("ozsilentpdf");
    const TSilentPrintServer Server;
    TPrinter* P = Printer();
    P->SetFileFolder(Dir.Path());
    P->SetTitle("Run");
    const TScopeExit Restore([P] {
        P->SetFileName("");
        P->SetFileFolder("");
        P->SetTitle("");
    });
    const std::string Said = "The print server " + Server.Socket + " does not answer.\n";
    const std::string Offer = "Print to the PDF file " + (Dir / "Run.pdf") + "?";
    const struct {
        const char* Name;
        bool SetupOnly;
        TPrintDialogOptions Options;
        const char* Keys;
        bool Taken;
        std::string Text;
    } Cases[] = {
        {"Print, Return", false, {}, "\r", true, Said + Offer},
        {"Print Setup, Return", true, {}, "\r", true, Said + Offer},
        {"Print, Esc", false, {}, "\x1b", false, Said + Offer},
        {"no file allowed", false, {poDisablePrintToFile}, "\r", false, Said + "Nothing can be printed until it does."},
    };
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Name);
        P->SetFileName("");
        DialogAnswers Answers;
        Answers.MessageKeys(K.Keys);
        TPrintDialog D(nullptr);
        D.SetSetupOnly(K.SetupOnly);
        D.SetOptions(K.Options);
        bool Ok = !K.Taken;
        EXPECT_LT(MsOf([&] { Ok = D.Execute(); }), Moments);
        EXPECT_EQ(Ok, K.Taken);
        EXPECT_EQ(Answers.Count(TDialogKind::Print), 0) << "the print system's dialog would wait on the server";
        EXPECT_EQ(Answers.MessageTexts(), std::vector<std::string>{K.Text});
        EXPECT_EQ(P->FileName(), K.Taken ? Dir / "Run.pdf" : std::string());
        EXPECT_EQ(D.PrintToFile(), K.Taken);
    }
}

TEST(SilentPrintServer, TheWindowsThreadGoesOnWhileItIsAsked)
{
    EnsureApplication();
    const TSilentPrintServer Server;
    TTimer Tick(nullptr);
    Tick.SetInterval(10);
    int64_t Last = MonotonicMs(), Longest = 0;
    Tick.OnTimer = [&](TObject*) {
        const int64_t Now = MonotonicMs();
        Longest = std::max(Longest, Now - Last);
        Last = Now;
    };
    TPrinter P;
    Last = MonotonicMs();
    P.Refresh();
    Longest = std::max(Longest, MonotonicMs() - Last);
    EXPECT_EQ(P.SilentServer(), Server.Socket);
    EXPECT_LT(Longest, 500) << "the longest the window's thread stood still (ms)";
}
