#include "platform/controls/Dialogs.h"

#include "platform/application/Application.h"
#include "platform/private/CanvasQt.h"
#include "platform/private/ControlsQt.h"
#include "platform/controls/DialogHook.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Printers.h"
#include "platform/core/SysUtils.h"

#include <QApplication>
#include <QColorDialog>
#include <QCompleter>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <utility>
#include <vector>

namespace {

std::string captionOf(TMsgDlgType Type)
{
    switch (Type) {
    case mtWarning:
        return "Warning";
    case mtError:
        return "Error";
    case mtInformation:
        return "Information";
    case mtConfirmation:
        return "Confirmation";
    default:
        return Application->Title();
    }
}

struct TButtonInfo {
    TMsgDlgBtn Button;
    const char* Caption;
    int Result;
};

const TButtonInfo ButtonInfos[] = {
    {mbYes, "&Yes", mrYes},          {mbNo, "&No", mrNo},          {mbOK, "OK", mrOk},
    {mbCancel, "Cancel", mrCancel},  {mbAbort, "&Abort", mrAbort}, {mbRetry, "&Retry", mrRetry},
    {mbIgnore, "&Ignore", mrIgnore}, {mbAll, "&All", mrAll},       {mbNoToAll, "N&o to All", mrNoToAll},
    {mbYesToAll, "Yes to &All", mrYesToAll}, {mbHelp, "&Help", mrNone},
};

// "Desc|*.a;*.b|..." as Qt's name filters "Desc (*.a *.b)".
QStringList nameFilters(const std::string& Filter)
{
    QStringList out;
    const QStringList parts = qs(Filter).split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << parts[i] + " (" + patterns.trimmed() + ")";
    }
    return out;
}

// The shown form that is Component or owns it; null when there is none.
const TCustomForm* ShownForm(const TComponent* Component)
{
    for (const TComponent* C = Component; C; C = C->Owner())
        if (const auto* Form = dynamic_cast<const TCustomForm*>(C); Form && Form->Visible())
            return Form;
    return nullptr;
}

// The window a dialog belongs to: the shown form that owns the dialog's
// component; for a dialog nobody asked for, the modal window the user
// answers, else the main window, else the window the user works in. A
// window's own dialog stands above it, also above a window that stays on
// top of the others (the desktop would put a dialog of no window below it).
QWidget* OwnerWindow(const TComponent* Dialog)
{
    if (const TCustomForm* Form = ShownForm(Dialog))
        return Form->Handle()->window();
    if (QWidget* Modal = QApplication::activeModalWidget())
        return Modal;
    if (const TCustomForm* Main = ApplicationMainForm(); Main && Main->Visible())
        return Main->Handle()->window();
    return QApplication::activeWindow();
}

}  // namespace

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)
{
    return MessageDlg(nullptr, Msg, DlgType, Buttons);
}

int MessageDlg(const TComponent* Asker, const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    const TCustomForm* AskingForm = ShownForm(Asker);
    TDialogRequest request;
    request.Kind = TDialogKind::MessageBox;
    request.Dialog = const_cast<TCustomForm*>(AskingForm);
    request.Caption = captionOf(DlgType);
    request.Text = Msg;
    request.Buttons = Buttons.Bits();
    EnsureApplication();
    QWidget* Owner = OwnerWindow(AskingForm);
    request.Window = Owner ? dynamic_cast<TCustomForm*>(ControlOf(Owner)) : nullptr;
    TDialogAnswer answer;
    const bool Answered = AnswerDialog(request, answer);
    if (Answered && !answer.WhileShown)
        return answer.ModalResult == mrNone ? mrCancel : answer.ModalResult;
    // The program is ending (a request to end it came): nobody may be there
    // to answer.
    if (Application && Application->Terminated())
        return mrCancel;

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (DlgType) {
    case mtWarning:
        icon = QMessageBox::Warning;
        break;
    case mtError:
        icon = QMessageBox::Critical;
        break;
    case mtInformation:
        icon = QMessageBox::Information;
        break;
    case mtConfirmation:
        icon = QMessageBox::Question;
        break;
    default:
        break;
    }
    QMessageBox box(icon, qs(request.Caption), qs(Msg), QMessageBox::NoButton, Owner);
    // A window that stays on top of the others would stand above a box of
    // its own on a desktop that stacks by that hint alone.
    if (Owner && Owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (const TButtonInfo& b : ButtonInfos) {
        if (!Buttons.Contains(b.Button) || b.Button == mbHelp)
            continue;
        QString text = b.Caption;
        QPushButton* pb = box.addButton(text, b.Result == mrCancel || b.Result == mrNo ? QMessageBox::RejectRole
                                                                                      : QMessageBox::AcceptRole);
        results.emplace_back(pb, b.Result);
    }
    if (results.empty())
        results.emplace_back(box.addButton("OK", QMessageBox::AcceptRole), mrOk);
    // The box has the keyboard while it stands, and gives it back to the
    // window and the control that had it: a key meant for the box never
    // reaches the window behind.
    QPointer<QWidget> FocusBefore = QApplication::focusWidget();
    QPointer<QWidget> WindowBefore = QApplication::activeWindow();
    bool LeftOpen = false;
    QTimer::singleShot(0, &box, [&box, &answer, &LeftOpen, Answered] {
        box.activateWindow();
        if (!Answered)
            return;
        answer.WhileShown();
        if (box.isVisible()) {
            LeftOpen = true;
            box.done(QDialog::Rejected);
        }
        // What the answer did was handled in a loop of its own: the box's
        // loop wakes to see that it has ended.
        QMetaObject::invokeMethod(&box, [] {}, Qt::QueuedConnection);
    });
    box.exec();
    if (WindowBefore && WindowBefore->isVisible()) {
        WindowBefore->activateWindow();
        if (FocusBefore && FocusBefore->window() == WindowBefore && !FocusBefore->hasFocus())
            FocusBefore->setFocus(Qt::ActiveWindowFocusReason);
    }
    int Result = mrCancel;
    for (const auto& r : results)
        if (box.clickedButton() == r.first)
            Result = r.second;
    if (Answered && answer.Closed)
        answer.Closed(LeftOpen ? mrNone : Result);
    return Result;
}

void ShowMessage(const std::string& Msg)
{
    MessageDlg(Msg, mtCustom, {mbOK});
}

bool InputQuery(const std::string& ACaption, const std::string& APrompt, std::string& Value)
{
    TDialogRequest request;
    request.Kind = TDialogKind::InputBox;
    request.Caption = ACaption;
    request.Text = Value;
    request.Name = APrompt;
    TDialogAnswer answer;
    if (AnswerDialog(request, answer)) {
        if (answer.ModalResult != mrOk)
            return false;
        Value = answer.Text;
        return true;
    }
    EnsureApplication();
    bool ok = false;
    const QString text =
        QInputDialog::getText(OwnerWindow(nullptr), qs(ACaption), qs(APrompt), QLineEdit::Normal, qs(Value), &ok);
    if (!ok)
        return false;
    Value = text.toStdString();
    return true;
}

std::string InputBox(const std::string& ACaption, const std::string& APrompt, const std::string& Default)
{
    std::string Value = Default;
    return InputQuery(ACaption, APrompt, Value) ? Value : Default;
}

// ------------------------------------------------------------------ file dialogs

bool TOpenDialog::Execute()
{
    TDialogRequest request;
    request.Kind = Saving() ? TDialogKind::SaveFile : TDialogKind::OpenFile;
    request.Dialog = this;
    request.Name = Name();
    request.Caption = FTitle;
    request.Text = FFileName;
    request.Filter = FFilter;
    request.InitialDir = FInitialDir;

    std::string chosen;
    int filterIndex = FFilterIndex;
    TDialogAnswer answer;
    if (AnswerDialog(request, answer)) {
        if (answer.ModalResult == mrCancel || answer.FileName.empty())
            return false;
        chosen = answer.FileName;
        if (chosen[0] != '/' && !FInitialDir.empty())
            chosen = IncludeTrailingPathDelimiter(FInitialDir) + chosen;
    } else {
        EnsureApplication();
        QFileDialog dlg(OwnerWindow(this), qs(FTitle), qs(FInitialDir));
        dlg.setAcceptMode(Saving() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(!Saving() && FOptions.Contains(ofFileMustExist) ? QFileDialog::ExistingFile
                                                                        : QFileDialog::AnyFile);
        // The overwrite question is asked below, the same way as when answered.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        const QStringList filters = nameFilters(FFilter);
        if (!filters.isEmpty()) {
            dlg.setNameFilters(filters);
            if (FFilterIndex >= 1 && FFilterIndex <= filters.size())
                dlg.selectNameFilter(filters[FFilterIndex - 1]);
        }
        if (!FDefaultExt.empty())
            dlg.setDefaultSuffix(qs(FDefaultExt));
        if (!FFileName.empty())
            dlg.selectFile(qs(FFileName));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        chosen = dlg.selectedFiles().first().toStdString();
        const int i = filters.indexOf(dlg.selectedNameFilter());
        if (i >= 0)
            filterIndex = i + 1;
    }

    if (!FDefaultExt.empty() && ExtractFileExt(chosen).empty())
        chosen += "." + FDefaultExt;
    if (FOptions.Contains(ofFileMustExist) && !FileExists(chosen))
        return false;
    if ((FOptions.Contains(ofPathMustExist) || FOptions.Contains(ofFileMustExist)) &&
        !DirectoryExists(ExtractFilePath(chosen)))
        return false;
    if (Saving() && FOptions.Contains(ofOverwritePrompt) && FileExists(chosen) &&
        MessageDlg(ExtractFileName(chosen) + " already exists.\nDo you want to replace it?", mtWarning, mbYesNo) !=
            mrYes)
        return false;
    FFileName = chosen;
    FFilterIndex = filterIndex;
    return true;
}

bool TBrowseForFolderDialog::Execute()
{
    TDialogRequest request;
    request.Kind = TDialogKind::BrowseFolder;
    request.Dialog = this;
    request.Name = Name();
    request.Caption = FTitle;
    request.Text = FStatusText;
    request.InitialDir = FDirectory;
    TDialogAnswer answer;
    std::string chosen;
    if (AnswerDialog(request, answer)) {
        if (answer.ModalResult == mrCancel || answer.FileName.empty())
            return false;
        chosen = answer.FileName;
    } else {
        EnsureApplication();
        QFileDialog dialog(OwnerWindow(this), qs(FTitle), qs(FDirectory));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        // A folder typed in completes within the line: a list of matches
        // popped up under it would take the first click on Choose to close
        // itself, and the folder would be chosen only at the second.
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            if (QCompleter* completer = edit->completer())
                completer->setCompletionMode(QCompleter::InlineCompletion);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        chosen = dialog.selectedFiles().constFirst().toStdString();
    }
    if (!DirectoryExists(chosen))
        return false;
    FDirectory = chosen;
    return true;
}

TColorDialog::TColorDialog(TComponent* AOwner) : TCommonDialog(AOwner), FCustomColors(std::make_unique<TStringList>())
{
}

TColorDialog::~TColorDialog() = default;

void TColorDialog::SetCustomColors(TStrings* Value) { FCustomColors->Assign(Value); }

namespace {

constexpr int CustomColorCount = 16;

std::string CustomColorName(int Index) { return std::string("Color") + static_cast<char>('A' + Index); }

// The colour of entry "ColorX=BBGGRR"; false when missing or not a number.
bool CustomColorOf(const TStrings& List, int Index, TColor& Color)
{
    const std::string Text = List.Values(CustomColorName(Index));
    if (Text.empty() || Text.size() > 8)
        return false;
    uint32_t V = 0;
    for (char Ch : Text) {
        const int Digit = HexDigitValue(Ch);
        if (Digit < 0)
            return false;
        V = V * 16 + static_cast<uint32_t>(Digit);
    }
    Color = static_cast<TColor>(V & 0xFFFFFF);
    return true;
}

std::string CustomColorEntry(int Index, TColor Color)
{
    char Hex[8];
    std::snprintf(Hex, sizeof Hex, "%06X", static_cast<unsigned>(Color) & 0xFFFFFFu);
    return CustomColorName(Index) + "=" + Hex;
}

} // namespace

bool TColorDialog::Execute()
{
    TDialogRequest request;
    request.Kind = TDialogKind::Color;
    request.Dialog = this;
    request.Name = Name();
    for (int i = 0; i < FCustomColors->Count(); ++i)
        request.CustomColors.push_back(FCustomColors->Get(i));
    TDialogAnswer answer;
    answer.Color = static_cast<unsigned>(FColor);
    answer.CustomColors = request.CustomColors;
    if (AnswerDialog(request, answer)) {
        if (answer.ModalResult == mrCancel)
            return false;
        FColor = static_cast<TColor>(answer.Color);
        FCustomColors->Clear();
        for (const std::string& Line : answer.CustomColors)
            FCustomColors->Add(Line);
        return true;
    }
    EnsureApplication();
    // The custom colours are the dialog's shared ones: those of this
    // dialog go in, what the user left there comes back.
    for (int i = 0; i < CustomColorCount; ++i) {
        TColor C = clWhite;
        CustomColorOf(*FCustomColors, i, C);
        QColorDialog::setCustomColor(i, ToQColor(C));
    }
    QColorDialog dialog(ToQColor(FColor), OwnerWindow(this));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    FColor = FromQColor(dialog.selectedColor());
    FCustomColors->Clear();
    for (int i = 0; i < CustomColorCount; ++i)
        FCustomColors->Add(CustomColorEntry(i, FromQColor(QColorDialog::customColor(i))));
    return true;
}

void TPrintDialog::TakeOver()
{
    // The copies and collation chosen are the device's too.
    FDeviceMode.dmCopies = static_cast<int16_t>(std::clamp(FCopies, 1, 32767));
    FDeviceMode.dmCollate = static_cast<int16_t>(FCollate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE);
    TPrinter* printer = Printer();
    if (FPrintToFile && !FFileName.empty())
        printer->SetFileName(FFileName);
    printer->SetDeviceMode(FDeviceMode);
    printer->SetCopies(std::max(FCopies, 1));
    // A paper the queue does not hold goes as the nearest it holds, and the
    // user is told before anything prints.
    std::string asked, taken;
    if (printer->TakeNearestPaper(asked, taken)) {
        FDeviceMode.dmPaperSize = static_cast<int16_t>(printer->PaperSize());
        FDeviceMode.dmPaperWidth = static_cast<int16_t>(printer->PaperWidth());
        FDeviceMode.dmPaperLength = static_cast<int16_t>(printer->PaperLength());
        MessageDlg(printer->Device() + " has no paper of " + asked + ": the nearest it holds, " + taken +
                       ", is used.",
                   mtInformation, TMsgDlgButtons{mbOK});
    }
}

bool TPrintDialog::OfferFile(const std::string& Server)
{
    const std::string Said = "The print server " + Server + " does not answer.";
    if (FOptions.Contains(poDisablePrintToFile)) {
        MessageDlg(Said + "\nNothing can be printed until it does.", mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    const std::string File = Printer()->OutputFile();
    if (MessageDlg(Said + "\nPrint to the PDF file " + File + "?", mtWarning, TMsgDlgButtons{mbOK, mbCancel}) !=
        mrOk)
        return false;
    FPrintToFile = true;
    FFileName = File;
    TakeOver();
    return true;
}

bool TPrintDialog::Execute()
{
    TPrinter* printer = Printer();
    // The queues as they are now: one added or removed while the program
    // runs is seen.
    printer->Refresh();
    FDeviceMode = printer->DeviceMode();
    // The print system's dialog would wait on the silent server as long.
    if (!printer->SilentServer().empty())
        return OfferFile(printer->SilentServer());
    TDialogRequest request;
    request.Kind = TDialogKind::Print;
    request.Dialog = this;
    request.Name = Name();
    request.Caption = printer->Title();
    request.Text = printer->OutputFile();
    TDialogAnswer answer;
    if (AnswerDialog(request, answer)) {
        if (answer.ModalResult == mrCancel)
            return false;
        TakeOver();
        return true;
    }

    EnsureApplication();
    QPrinter qp(QPrinter::HighResolution);
    const std::vector<std::string>& names = printer->Printers();
    const int index = printer->PrinterIndex();
    if (printer->PrintsToFile()) {
        qp.setOutputFormat(QPrinter::PdfFormat);
        qp.setOutputFileName(qs(printer->Port()));
    } else {
        // With a queue chosen the dialog's file entry still proposes the
        // file (in the printer's folder for files, not the home folder).
        qp.setOutputFileName(qs(printer->OutputFile()));
        qp.setOutputFormat(QPrinter::NativeFormat);
    }
    if (index >= 0 && index < static_cast<int>(names.size()))
        qp.setPrinterName(qs(names[static_cast<size_t>(index)]));
    // The dialog names a PDF file after the document.
    qp.setDocName(qs(printer->Title()));
    qp.setCopyCount(std::max(FCopies, 1));
    qp.setCollateCopies(FCollate);
    qp.setPageSize(QPageSize(QSizeF(printer->PaperWidth() / 10.0, printer->PaperLength() / 10.0), QPageSize::Millimeter,
                             QString(), QPageSize::ExactMatch));
    qp.setPageOrientation(printer->Orientation() == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    qp.setDuplex(FDeviceMode.dmDuplex == DMDUP_VERTICAL     ? QPrinter::DuplexLongSide
                 : FDeviceMode.dmDuplex == DMDUP_HORIZONTAL ? QPrinter::DuplexShortSide
                                                            : QPrinter::DuplexNone);
    qp.setColorMode(FDeviceMode.dmColor == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
    QPrintDialog dlg(&qp, OwnerWindow(this));
    // A PDF file is offered beside the queues: it is the printer this
    // system always has.
    dlg.setOption(QAbstractPrintDialog::PrintToFile, !FOptions.Contains(poDisablePrintToFile));
    dlg.setOption(QAbstractPrintDialog::PrintSelection, !FSetupOnly && FOptions.Contains(poSelection));
    dlg.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dlg.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
    if (!FSetupOnly && FMaxPage > 0) {
        dlg.setMinMax(FMinPage, FMaxPage);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (FPrintRange == prPageNums)
            qp.setFromTo(FFromPage, FToPage);
    }
    if (dlg.exec() != QDialog::Accepted)
        return false;

    FPrintToFile = qp.outputFormat() == QPrinter::PdfFormat && !qp.outputFileName().isEmpty();
    if (FPrintToFile) {
        FFileName = qp.outputFileName().toStdString();
    } else {
        printer->SetFileName("");
        for (size_t i = 0; i < names.size(); ++i)
            if (qs(names[i]) == qp.printerName())
                printer->SetPrinterIndex(static_cast<int>(i));
    }
    FCopies = qp.copyCount();
    FCollate = qp.collateCopies();
    if (!FSetupOnly) {
        if (qp.printRange() == QPrinter::PageRange) {
            FPrintRange = prPageNums;
            FFromPage = qp.fromPage();
            FToPage = qp.toPage();
        } else {
            FPrintRange = qp.printRange() == QPrinter::Selection ? prSelection : prAllPages;
        }
    }
    // The settings chosen, as a device-mode record.
    const QSizeF mm = qp.pageLayout().pageSize().size(QPageSize::Millimeter);
    TDeviceMode& dm = FDeviceMode;
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_COLLATE | DM_COLOR |
                  DM_DUPLEX;
    dm.dmOrientation = static_cast<int16_t>(
        qp.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    dm.dmPaperWidth = static_cast<int16_t>(std::lround(mm.width() * 10));
    dm.dmPaperLength = static_cast<int16_t>(std::lround(mm.height() * 10));
    const int code = TPrinter::PaperCode(dm.dmPaperWidth, dm.dmPaperLength);
    dm.dmPaperSize = static_cast<int16_t>(code != 0 ? code : DMPAPER_USER);
    dm.dmCopies = static_cast<int16_t>(FCopies);
    dm.dmCollate = static_cast<int16_t>(FCollate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE);
    dm.dmColor = static_cast<int16_t>(qp.colorMode() == QPrinter::GrayScale ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
    dm.dmDuplex = static_cast<int16_t>(qp.duplex() == QPrinter::DuplexLongSide    ? DMDUP_VERTICAL
                                       : qp.duplex() == QPrinter::DuplexShortSide ? DMDUP_HORIZONTAL
                                                                                  : DMDUP_SIMPLEX);
    TakeOver();
    return true;
}
