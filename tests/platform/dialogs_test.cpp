// Message boxes and the common dialogs, answered through the dialog hook.
#include "platform/application/Application.h"
#include "platform/controls/DialogHook.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Printers.h"
#include "platform/core/SysUtils.h"
#include "tests/platform/RealDialogs.h"
#include "tests/support/DialogAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearAnsweredDialogs();
        FDir = std::filesystem::temp_directory_path() /
               ("oz_dialogs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(FDir);
    }
    void TearDown() override
    {
        ClearAnsweredDialogs();
        std::filesystem::remove_all(FDir);
    }
    std::string Dir() const { return FDir.string(); }
    std::string Touch(const std::string& Name) const
    {
        const std::string path = (FDir / Name).string();
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fclose(f);
        return path;
    }
    // Answers every request with Result and FileName, and keeps what was asked.
    void Answer(int Result, const std::string& FileName = "") { Answers.All(Result, FileName); }

    DialogAnswers Answers;

private:
    std::filesystem::path FDir;
};

struct TMessageCase {
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    int Answer;
    const char* Caption;
    int Result;
};

TEST_F(Dialogs, MessageDlgAsksTheHookWithCaptionTextAndButtons)
{
    Application->SetTitle("RO Ziv Ozezudo");
    const TMessageCase cases[] = {
        {mtError, {mbOK}, mrOk, "Error", mrOk},
        {mtConfirmation, mbYesNoCancel, mrNo, "Confirmation", mrNo},
        {mtWarning, mbOKCancel, mrNone, "Warning", mrCancel},   // closed without a button
        {mtInformation, {mbOK}, mrOk, "Information", mrOk},
        {mtCustom, {mbOK}, mrOk, "RO Ziv Ozezudo", mrOk},
    };
    for (const TMessageCase& c : cases) {
        ClearAnsweredDialogs();
        Answer(c.Answer);
        EXPECT_EQ(MessageDlg("ERROR: Could Not Download File", c.Type, c.Buttons), c.Result) << c.Caption;
        ASSERT_EQ(AnsweredDialogs().size(), 1u);
        const TDialogRequest& r = AnsweredDialogs()[0];
        EXPECT_EQ(r.Kind, TDialogKind::MessageBox);
        EXPECT_EQ(r.Caption, c.Caption);
        EXPECT_EQ(r.Text, "ERROR: Could Not Download File");
        EXPECT_EQ(r.Buttons, c.Buttons.Bits());
    }
    EXPECT_EQ(TMsgDlgButtons({mbYes, mbNo, mbCancel}).Bits(), (1 << mbYes) | (1 << mbNo) | (1 << mbCancel));

    ClearAnsweredDialogs();
    Answer(mrOk);
    ShowMessage("Done");
    ASSERT_EQ(AnsweredDialogs().size(), 1u);
    EXPECT_EQ(AnsweredDialogs()[0].Buttons, TMsgDlgButtons{mbOK}.Bits());
}

TEST_F(Dialogs, OpenDialogPassesItsSettingsAndChecksTheAnswer)
{
    const std::string existing = Touch("run1.zrp");
    TOpenDialog dlg(nullptr);
    dlg.SetName("dlgFileOpen");
    dlg.SetFilter("Data Files|*.zrp|All Files|*.*");
    dlg.SetInitialDir(Dir());
    dlg.SetDefaultExt("zrp");
    dlg.SetOptions({ofHideReadOnly, ofFileMustExist, ofPathMustExist});

    // A name relative to the initial folder; the default extension is added.
    Answer(mrOk, "run1");
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FileName(), existing);
    const TDialogRequest& r = AnsweredDialogs().back();
    EXPECT_EQ(r.Kind, TDialogKind::OpenFile);
    EXPECT_EQ(r.Name, "dlgFileOpen");
    EXPECT_EQ(r.Filter, "Data Files|*.zrp|All Files|*.*");
    EXPECT_EQ(r.InitialDir, Dir());

    // A file that is not there is refused; Cancel changes nothing.
    Answer(mrOk, Dir() + "/missing.zrp");
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dlg.FileName(), existing);
    Answer(mrCancel, existing);
    EXPECT_FALSE(dlg.Execute());
    // Without ofFileMustExist a new name is fine, but its folder must exist.
    dlg.SetOptions({ofPathMustExist});
    Answer(mrOk, Dir() + "/new.zrp");
    EXPECT_TRUE(dlg.Execute());
    Answer(mrOk, Dir() + "/nowhere/new.zrp");
    EXPECT_FALSE(dlg.Execute());
}

TEST_F(Dialogs, SaveDialogAsksBeforeReplacingAFile)
{
    const std::string existing = Touch("table.zrb");
    TSaveDialog dlg(nullptr);
    dlg.SetInitialDir(Dir());
    dlg.SetOptions({ofOverwritePrompt});
    std::vector<TDialogKind> kinds;
    int replace = mrNo;
    Answers.On([&](const TDialogRequest& R, TDialogAnswer& A) {
        kinds.push_back(R.Kind);
        if (R.Kind == TDialogKind::SaveFile)
            A.FileName = existing;
        else
            A.ModalResult = replace;
        return true;
    });
    EXPECT_FALSE(dlg.Execute());
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0], TDialogKind::SaveFile);
    EXPECT_EQ(kinds[1], TDialogKind::MessageBox);
    EXPECT_NE(AnsweredDialogs().back().Text.find("table.zrb already exists."), std::string::npos);
    replace = mrYes;
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FileName(), existing);
    // No question for a new file.
    kinds.clear();
    std::filesystem::remove(existing);
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(kinds.size(), 1u);
}

TEST_F(Dialogs, FolderAndColourDialogs)
{
    TBrowseForFolderDialog folder(nullptr);
    folder.SetDirectory("/");
    Answer(mrOk, Dir());
    ASSERT_TRUE(folder.Execute());
    EXPECT_EQ(folder.Directory(), Dir());
    EXPECT_EQ(AnsweredDialogs().back().Kind, TDialogKind::BrowseFolder);
    EXPECT_EQ(AnsweredDialogs().back().InitialDir, "/");
    Answer(mrOk, Dir() + "/not-there");
    EXPECT_FALSE(folder.Execute());
    EXPECT_EQ(folder.Directory(), Dir());
    Answer(mrCancel, "/");
    EXPECT_FALSE(folder.Execute());

    TColorDialog colour(nullptr);
    colour.SetColor(clRed);
    Answers.On([](const TDialogRequest& R, TDialogAnswer& A) {
        EXPECT_EQ(A.Color, static_cast<unsigned>(clRed)) << "the answer starts from the colour shown";
        A.Color = static_cast<unsigned>(clTeal);
        return R.Kind == TDialogKind::Color;
    });
    ASSERT_TRUE(colour.Execute());
    EXPECT_EQ(colour.Color(), clTeal);
}

TEST_F(Dialogs, PrintDialogTakesTheCopiesOnOkOnly)
{
    TPrintDialog dlg(nullptr);
    dlg.SetCopies(3);
    Printer()->SetCopies(1);
    Answer(mrCancel);
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(Printer()->Copies(), 1);
    Answer(mrOk);
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(Printer()->Copies(), 3);
    EXPECT_EQ(AnsweredDialogs().back().Kind, TDialogKind::Print);
    Printer()->SetCopies(1);
}

}  // namespace

TEST_F(Dialogs, PrintDialogAnswererChoosesTheDeviceSettings)
{
    TPrintDialog dlg(nullptr);
    dlg.SetOptions({poPageNums});
    Answers.On([&](const TDialogRequest& R, TDialogAnswer& A) {
        auto* d = dynamic_cast<TPrintDialog*>(R.Dialog);
        if (!d)
            return false;
        EXPECT_EQ(d->DeviceMode().dmPaperSize, Printer()->PaperSize()) << "starts from the printer's settings";
        d->DeviceMode().dmOrientation = DMORIENT_LANDSCAPE;
        d->SetPrintRange(prPageNums);
        d->SetFromPage(2);
        d->SetCollate(true);
        A.ModalResult = mrOk;
        return true;
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.PrintRange(), prPageNums);
    EXPECT_EQ(dlg.FromPage(), 2);
    EXPECT_EQ(dlg.DeviceMode().dmCollate, DMCOLLATE_TRUE);
    EXPECT_EQ(Printer()->Orientation(), poLandscape);
    Printer()->SetOrientation(poPortrait);
}

namespace {

// Runs Show with no answerer; the dialog it opens is closed at once, and
// the window that dialog belongs to is returned.
QWidget* OwnerOfDialogShownBy(const std::function<void()>& Show)
{
    QWidget* Owner = nullptr;
    EXPECT_TRUE(ReadRealDialog(Show, [&](QDialog* Dialog) { Owner = Dialog->parentWidget(); }));
    return Owner;
}

}  // namespace

// The dialogs of a window that stays on top of the others are that window's
// own, so the desktop puts them above it rather than behind it: a folder
// browser and a file dialog its form owns, and a message box while the
// window is the one the user works in.
// The real folder dialog: a folder typed into its line is chosen by the
// first click on Choose (a list of matches popping up under the line would
// take that click for its own closing).
TEST_F(Dialogs, AFolderTypedInIsChosenByTheFirstClick)
{
    EnsureApplication();
    const std::string Folder = Dir() + "/handheld";
    std::filesystem::create_directories(Folder);
    std::filesystem::create_directories(Dir() + "/handheld-old");
    TBrowseForFolderDialog Browse(nullptr);
    Browse.SetDirectory(Dir());
    int Clicks = 0;
    bool Chosen = false;
    EXPECT_TRUE(ReadRealDialog([&] { Chosen = Browse.Execute(); }, [&](QDialog* Dialog) {
        auto* Edit = Dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* Buttons = Dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(Edit && Buttons);
        QApplication::setActiveWindow(Dialog);
        Edit->setFocus();
        Edit->clear();
        QTest::keyClicks(Edit, QString::fromStdString(Folder));
        QApplication::processEvents();
        QAbstractButton* Choose = nullptr;
        for (QAbstractButton* B : Buttons->buttons())
            if (Buttons->buttonRole(B) == QDialogButtonBox::AcceptRole)
                Choose = B;
        ASSERT_TRUE(Choose);
        while (Dialog->isVisible() && Clicks < 3) {
            ++Clicks;
            // Through the window, as the window system delivers it.
            QTest::mouseClick(Dialog->windowHandle(), Qt::LeftButton, {},
                              Choose->mapTo(Dialog, Choose->rect().center()));
            QApplication::processEvents();
        }
    }));
    EXPECT_EQ(Clicks, 1);
    EXPECT_TRUE(Chosen);
    EXPECT_EQ(Browse.Directory(), Folder);
}

TEST(DialogOwner, DialogsOfAStayOnTopWindowStandAboveIt)
{
    EnsureApplication();
    TForm Form(nullptr);
    Form.SetFormStyle(fsStayOnTop);
    Form.SetBounds(40, 40, 300, 200);
    Form.Show();
    QApplication::processEvents();
    auto* Folder = new TBrowseForFolderDialog(&Form);
    auto* Open = new TOpenDialog(&Form);
    EXPECT_EQ(OwnerOfDialogShownBy([&] { EXPECT_FALSE(Folder->Execute()); }), Form.Handle());
    EXPECT_EQ(OwnerOfDialogShownBy([&] { EXPECT_FALSE(Open->Execute()); }), Form.Handle());
    QApplication::setActiveWindow(Form.Handle());
    ASSERT_EQ(QApplication::activeWindow(), Form.Handle());
    EXPECT_EQ(OwnerOfDialogShownBy([] { MessageDlg("Overwrite?", mtError, TMsgDlgButtons{mbOK, mbCancel}); }),
              Form.Handle());
    Form.Hide();
}

// A box asked for by a window (a component of it) belongs to that window and
// stands above it, also while another window is the active one and the
// asking window stays on top; the hook is told which form asked. A window
// not shown asks for a box of nobody's.
TEST(DialogOwner, ABoxOpensInFrontOfTheWindowThatAskedForIt)
{
    EnsureApplication();
    TForm Form(nullptr);
    Form.SetFormStyle(fsStayOnTop);
    Form.SetBounds(40, 40, 300, 200);
    Form.Show();
    TForm Other(nullptr);
    Other.SetBounds(400, 40, 300, 200);
    Other.Show();
    QApplication::processEvents();
    QApplication::setActiveWindow(Other.Handle());
    ASSERT_EQ(QApplication::activeWindow(), Other.Handle());
    auto* Part = new TOpenDialog(&Form);
    QWidget* Owner = nullptr;
    bool OnTop = false;
    EXPECT_TRUE(ReadRealDialog([&] { MessageDlg(Part, "The download has ended.", mtInformation, {mbOK}); },
                               [&](QDialog* Box) {
                                   Owner = Box->parentWidget();
                                   OnTop = Box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                               }));
    EXPECT_EQ(Owner, Form.Handle());
    EXPECT_TRUE(OnTop);

    DialogAnswers Answers(mrOk);
    MessageDlg(Part, "Overwrite?", mtConfirmation, mbYesNo);
    Form.Hide();
    MessageDlg(Part, "Done.", mtInformation, {mbOK});
    ASSERT_EQ(Answers.Asked().size(), 2u);
    EXPECT_EQ(Answers.Asked()[0].Dialog, &Form);
    EXPECT_EQ(Answers.Asked()[1].Dialog, nullptr);
    Other.Hide();
}


// A box shown over a form with a default and a cancel button has the
// keyboard: Return or Escape typed where the keyboard is closes the box
// alone and never reaches the form's buttons behind it; the keyboard goes
// back to the form's edit, its selection kept.
TEST(DialogKeys, KeysTypedInABoxStayInIt)
{
    EnsureApplication();
    for (const char* Key : {"\r", "\x1b"}) {
        SCOPED_TRACE(*Key == '\r' ? "Return" : "Escape");
        TForm Form(nullptr);
        Form.SetBounds(40, 40, 300, 200);
        auto* Edit = new TEdit(&Form);
        Edit->SetParent(&Form);
        Edit->SetText("2.5.1");
        int Clicks = 0;
        for (bool Default : {true, false}) {
            auto* Button = new TButton(&Form);
            Button->SetParent(&Form);
            Button->SetDefault(Default);
            Button->SetCancel(!Default);
            Button->OnClick = [&Clicks](TObject*) { ++Clicks; };
        }
        Form.Show();
        Form.Handle()->activateWindow();
        QApplication::processEvents();
        Edit->SetFocus();
        Edit->SetSelStart(3);
        Edit->SetSelLength(1);
        ASSERT_TRUE(Edit->Focused());
        DialogAnswers Answers;
        Answers.MessageKeys(Key);
        MessageDlg(Edit, "\"2.5.1\" was not taken.", mtError, TMsgDlgButtons{mbOK});
        QApplication::processEvents();
        EXPECT_EQ(Answers.KeyResults(), std::vector<int>{mrOk});
        EXPECT_EQ(Clicks, 0) << "the key reached the form behind the box";
        EXPECT_TRUE(Edit->Focused());
        EXPECT_EQ(Edit->SelText(), ".");
        Form.Hide();
    }
}

namespace {

// The print dialog's file entry, read from the real dialog, which is then
// closed.
std::string FileEntryOfPrintDialog()
{
    std::string Entry;
    EXPECT_TRUE(ReadRealDialog([] { EXPECT_FALSE(TPrintDialog(nullptr).Execute()); }, [&](QDialog* Dialog) {
        if (auto* File = Dialog->findChild<QLineEdit*>("filename"))
            Entry = File->text().toStdString();
    }));
    return Entry;
}

}  // namespace

// Printing to a file proposes the document's name in the printer's folder
// for files, to the hook and in the print dialog's file entry (with a queue
// chosen too: tests/platform/printqueue_test.cpp).
TEST_F(Dialogs, PrintToFileProposesTheFileFolder)
{
    TPrinter* P = Printer();
    P->SetTitle("ZR Text Printout");
    P->SetFileFolder(Dir());
    const std::string Proposed = Dir() + "/ZR Text Printout.pdf";
    std::string Asked;
    Answers.On([&](const TDialogRequest& Q, TDialogAnswer& A) {
        Asked = Q.Text;
        A.ModalResult = mrCancel;
        return true;
    });
    EXPECT_FALSE(TPrintDialog(nullptr).Execute());
    EXPECT_EQ(Asked, Proposed);
    EXPECT_EQ(FileEntryOfPrintDialog(), Proposed);
    P->SetFileFolder("");
}
