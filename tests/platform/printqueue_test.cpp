// The print dialog with a CUPS queue chosen (a private scheduler, started
// before the process asks the print system anything: the print system keeps
// the server it first reached).
#include "platform/application/Application.h"
#include "platform/controls/DialogHook.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Printers.h"
#include "tests/platform/RealDialogs.h"
#include "tests/support/PrivateCups.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// With a queue chosen, the dialog keeps the queue and its file entry still
// proposes the document's name in the printer's folder for files (it
// proposed the home folder).
TEST(PrintDialogQueue, FileEntryProposesTheFileFolder)
{
    TPrivateCups Cups;
    std::string Why;
    if (!Cups.Start(Why) || !Cups.AddQueue("Bench", Why))
        GTEST_SKIP() << Why;
    EnsureApplication();
    TPrinter* P = Printer();
    P->Refresh();
    const std::vector<std::string>& Queues = P->Printers();
    const auto It = std::find(Queues.begin(), Queues.end(), "Bench");
    ASSERT_NE(It, Queues.end()) << "the print system lists the queue";
    P->SetPrinterIndex(static_cast<int>(It - Queues.begin()));
    P->SetTitle("ZR Text Printout");
    const std::string Folder = std::filesystem::temp_directory_path().string();
    P->SetFileFolder(Folder);

    std::string Entry, Chosen;
    EXPECT_TRUE(ReadRealDialog([] { EXPECT_FALSE(TPrintDialog(nullptr).Execute()); }, [&](QDialog* Dialog) {
        if (auto* File = Dialog->findChild<QLineEdit*>("filename"))
            Entry = File->text().toStdString();
        if (auto* Printers = Dialog->findChild<QComboBox*>("printers"))
            Chosen = Printers->currentText().toStdString();
    }));
    EXPECT_EQ(Chosen, "Bench");
    EXPECT_EQ(Entry, Folder + "/ZR Text Printout.pdf");
    P->SetPrinterIndex(-1);
    P->SetFileFolder("");
}

namespace {

// The entries of the real print dialog's list of printers.
std::vector<std::string> PrinterEntries()
{
    std::vector<std::string> Entries;
    EXPECT_TRUE(ReadRealDialog([] { EXPECT_FALSE(TPrintDialog(nullptr).Execute()); }, [&](QDialog* Dialog) {
        if (auto* Printers = Dialog->findChild<QComboBox*>("printers"))
            for (int I = 0; I < Printers->count(); ++I)
                Entries.push_back(Printers->itemText(I).toStdString());
    }));
    return Entries;
}

bool Lists(const std::vector<std::string>& Entries, const std::string& Name)
{
    return std::find(Entries.begin(), Entries.end(), Name) != Entries.end();
}

}  // namespace

// The queues are read as the print dialog opens: a queue removed or added
// while the program runs is seen there and by the printer, a PDF file is
// offered beside the queues, and printing goes on without the queue that was
// chosen (it answered "Printer selected is not valid" until a restart).
TEST(PrintDialogQueue, QueuesAreReadAsTheDialogOpens)
{
    TPrivateCups Cups;
    std::string Why;
    if (!Cups.Start(Why) || !Cups.AddQueue("First", Why))
        GTEST_SKIP() << Why;
    EnsureApplication();
    TPrinter* P = Printer();
    const std::string Pdf = "Print to File (PDF)";
    std::vector<std::string> Entries = PrinterEntries();
    EXPECT_TRUE(Lists(Entries, "First"));
    EXPECT_TRUE(Lists(Entries, Pdf)) << "a PDF file beside the queue";
    ASSERT_EQ(P->Printers(), std::vector<std::string>{"First"});
    P->SetPrinterIndex(0);

    ASSERT_TRUE(Cups.RemoveQueue("First", Why)) << Why;
    ASSERT_TRUE(Cups.AddQueue("Second", Why)) << Why;
    Entries = PrinterEntries();
    EXPECT_FALSE(Lists(Entries, "First"));
    EXPECT_TRUE(Lists(Entries, "Second"));
    EXPECT_TRUE(Lists(Entries, Pdf));
    EXPECT_EQ(P->Printers(), std::vector<std::string>{"Second"});
    EXPECT_EQ(P->PrinterIndex(), -1) << "the queue chosen is gone";

    // Printing goes to a queue that is there.
    P->BeginDoc();
    P->Canvas()->TextOut(600, 600, "Breath");
    P->EndDoc();
    EXPECT_TRUE(privatecups::WaitFor([&] { return std::filesystem::exists(Cups.JobFile); }, 5000));
}
