// The print dialog with a CUPS queue chosen (a private scheduler, started
// before the process asks the print system anything: the print system keeps
// the server it first reached).
#include "platform/Application.h"
#include "platform/DialogHook.h"
#include "platform/Dialogs.h"
#include "platform/Printers.h"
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
