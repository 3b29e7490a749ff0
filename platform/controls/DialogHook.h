// Every modal form, message box and file dialog the platform shows asks this
// hook first. The program leaves it empty and the dialog is shown to the
// user; a test installs an answerer in it (platform/testing/DialogAnswerer.h)
// and so is never stuck on a dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TObject;

enum class TDialogKind {
    ModalForm,     // TForm::ShowModal; Dialog is the form
    MessageBox,    // MessageDlg / Application->MessageBox
    OpenFile,      // TOpenDialog::Execute
    SaveFile,      // TSaveDialog::Execute
    BrowseFolder,  // browse-for-folder dialog
    Color,         // colour dialog
    Print,         // print dialog
    InputBox,      // InputQuery / InputBox; Text is the value proposed
    Progress,      // a long task's progress window, at each step; Dialog is the
                   // window, Text the percentage done ("42"); mrCancel stops the task
};

struct TDialogRequest {
    TDialogKind Kind = TDialogKind::ModalForm;
    TObject* Dialog = nullptr;   // the form or dialog component asking; message
                                 // boxes: the shown form that asked (null: none said)
    TObject* Window = nullptr;   // message boxes: the form whose window the box
                                 // stands over (null: a window that is no form)
    std::string Name;            // its component name, "" for message boxes;
                                 // input boxes: the prompt
    std::string Caption;         // window caption
    std::string Text;            // message text, or the file name proposed
    std::string Filter;          // file dialogs: "Desc|*.ext|..."
    std::string InitialDir;      // file and folder dialogs
    int Buttons = 0;             // message boxes: the button set asked for
    std::vector<std::string> CustomColors;   // colour dialog: "ColorA=BBGGRR" ... "ColorP=..."
};

struct TDialogAnswer {
    int ModalResult = 0;         // mrOk, mrCancel, mrYes, ... or a custom number
    std::string FileName;        // file dialogs: the file chosen; folder dialogs: the folder
    unsigned Color = 0;          // colour dialog
    std::vector<std::string> CustomColors;   // colour dialog: starts as asked, taken over on OK
    std::string Text;            // input box: the value entered
    // Message boxes: instead of a result, the box is shown and WhileShown
    // runs once it stands (it works the box as a user does, at the
    // keyboard); Closed is then told the result it gave, mrNone when it
    // left the box open (it is then closed, so nothing waits on it).
    std::function<void()> WhileShown;
    std::function<void(int Result)> Closed;
};

// Returns true when it answered the request (filling Answer); false lets the
// dialog be shown as usual.
using TDialogHook = std::function<bool(const TDialogRequest& Request, TDialogAnswer& Answer)>;

// Installs the hook and returns the one it replaces.
TDialogHook SetDialogHook(TDialogHook Hook);

// What the platform's dialogs call before they show anything.
bool AnswerDialog(const TDialogRequest& Request, TDialogAnswer& Answer);

// True while an answerer is working a request: for the program that dialog
// is up, as a dialog shown to the user is until it closes.
bool AnsweringDialog();
// The same for a message box or a file, folder, colour, print or input
// dialog (a request that is no modal form and no progress step).
bool AnsweringStandardDialog();
