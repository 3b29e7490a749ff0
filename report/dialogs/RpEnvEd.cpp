/*
 * Edits the named expressions of a report's own environment or of the global one in a grid whose
 * rows 1 to Count mirror the entries of WorkingEnvironment, and cell edits go straight into that
 * environment. The radio buttons switch lists and repopulate the grid. Adding swaps the grid's
 * group for the "New entry" group in the same place. It then runs a nested message loop until that
 * group's OK or Cancel, or the dialog closing through DoClose or a modal result, ends the wait.
 * Expressions are composed with the expression builder shown inside this form.
 */
#include "report/dialogs/RpEnvEd.h"

#include "platform/application/Application.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/core/ScopeGuard.h"
#include "report/Rp4const.h"
#include "report/dialogs/RpExpBld.h"

#include <memory>

namespace {

enum TUDFColumn { ucName = 0, ucExpression = 1 };

}  // namespace

TRpEnvironmentEditor::TRpEnvironmentEditor(TComponent* AOwner, TRpEvEnvironment* Environment, bool AllowGlobal)
    : TForm(AOwner), FEnvironment(Environment)
{
    SetName("RpEnvironmentEditor");
    SetCaption("User Defined Functions Edtor");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(376);
    SetClientHeight(269);

    AvailableGB = NewControl<TGroupBox>(this, this, "AvailableGB", "", 8, 4, 360, 225);
    AvailableGB->SetCaption("Available User Defined Functions");
    LocalCB = NewControl<TRadioButton>(this, AvailableGB, "LocalCB", "", 12, 18, 120, 17);
    LocalCB->SetCaption("&Local defines");
    GlobalCB = NewControl<TRadioButton>(this, AvailableGB, "GlobalCB", "", 168, 18, 120, 17);
    GlobalCB->SetCaption("&Global defines");
    UDFGrid = NewControl<TStringGrid>(this, AvailableGB, "UDFGrid", "", 12, 40, 336, 176);
    UDFGrid->SetColCount(2);
    UDFGrid->SetColWidths(ucName, 123);
    UDFGrid->SetColWidths(ucExpression, 165);
    UDFGrid->SetDefaultRowHeight(20);
    UDFGrid->SetFixedRows(1);
    UDFGrid->SetOptions({goEditing});

    // The new-entry group covers exactly the area of the grid's group and stays hidden until
    // AddBtnClick shows it.
    NewEntryGB = NewControl<TGroupBox>(this, this, "NewEntryGB", "", 8, 4, 360, 225);
    NewEntryGB->SetCaption("New entry");
    NewEntryGB->SetVisible(false);
    NewControl<TLabel>(this, NewEntryGB, "", "Name", 16, 28, 80, 13);
    Name = NewControl<TEdit>(this, NewEntryGB, "Name", "", 16, 44, 328, 21);
    NewControl<TLabel>(this, NewEntryGB, "", "Expression", 16, 76, 80, 13);
    Expression = NewControl<TEdit>(this, NewEntryGB, "Expression", "", 16, 92, 300, 21);
    ExpressionBtn = NewControl<TButton>(this, NewEntryGB, "ExpressionBtn", "...", 320, 92, 24, 21);
    NewOKBtn = NewControl<TButton>(this, NewEntryGB, "NewOKBtn", "&OK", 100, 184, 75, 25);
    NewCancelBtn = NewControl<TButton>(this, NewEntryGB, "NewCancelBtn", "&Cancel", 184, 184, 75, 25);

    AddBtn = NewControl<TButton>(this, this, "AddBtn", "&Add", 8, 236, 75, 25);
    EditBtn = NewControl<TButton>(this, this, "EditBtn", "&Edit", 88, 236, 75, 25);
    DeleteBtn = NewControl<TButton>(this, this, "DeleteBtn", "&Delete", 168, 236, 75, 25);
    VariableOKBtn = NewControl<TButton>(this, this, "VariableOKBtn", "Close", 293, 236, 75, 25);
    VariableOKBtn->SetDefault(true);
    VariableOKBtn->SetModalResult(mrOk);

    LocalCB->OnClick = [this](TObject*) { PopulateGrid(); };
    GlobalCB->OnClick = [this](TObject*) { PopulateGrid(); };
    UDFGrid->OnSetEditText = [this](TObject*, int ACol, int ARow, const std::string& Value) {
        UDFGridSetEditText(ACol, ARow, Value);
    };
    UDFGrid->OnDblClick = [this](TObject*) { EditBtnClick(); };
    EditBtn->OnClick = [this](TObject*) { EditBtnClick(); };
    AddBtn->OnClick = [this](TObject*) { AddBtnClick(); };
    ExpressionBtn->OnClick = [this](TObject*) { ExpressionBtnClick(); };
    NewOKBtn->OnClick = [this](TObject*) { FNewEntryState = TNewEntryState::Accepted; };
    NewCancelBtn->OnClick = [this](TObject*) { FNewEntryState = TNewEntryState::Cancelled; };

    UDFGrid->SetCells(ucName, 0, LoadResString(SRpName));
    UDFGrid->SetCells(ucExpression, 0, LoadResString(SRpExpression));
    GlobalCB->SetEnabled(AllowGlobal);
    // Without an environment the local choice is disabled and the global list is checked, whatever
    // AllowGlobal says.
    if (!FEnvironment) {
        LocalCB->SetEnabled(false);
        GlobalCB->SetChecked(true);
    } else {
        LocalCB->SetChecked(true);
    }
    PopulateGrid();
    DoCreate();
}

TRpEvEnvironment* TRpEnvironmentEditor::WorkingEnvironment() const
{
    // Testing FEnvironment as well means a null local list is never returned, even while LocalCB
    // is checked.
    return LocalCB->Checked() && FEnvironment ? FEnvironment : RpGlobalEnvironment();
}

void TRpEnvironmentEditor::PopulateGrid()
{
    const TRpEvEnvironment* Env = WorkingEnvironment();
    UDFGrid->HideEditor(false);
    // Row 0 is the heading, so 3 entries give 4 rows, with the entries in rows 1 to 3.
    UDFGrid->SetRowCount(Env->Count() + 1);
    for (int i = 0; i < Env->Count(); ++i) {
        UDFGrid->SetCells(ucName, i + 1, Env->Strings(i));
        UDFGrid->SetCells(ucExpression, i + 1, Env->Functions(i)->Expression());
    }
}

void TRpEnvironmentEditor::UDFGridSetEditText(int ACol, int ARow, const std::string& Value)
{
    TRpEvEnvironment* Env = WorkingEnvironment();
    // Edits on the heading row or past the last entry are ignored.
    const int Index = ARow - 1;
    if (Index < 0 || Index >= Env->Count())
        return;
    if (ACol == ucName) {
        // A name another entry has would hide one of the two: the old name stays.
        Env->RenameFunction(Index, Value);
        // The cell is reread from the environment, so it shows whichever name was kept.
        UDFGrid->SetCells(ucName, ARow, Env->Strings(Index));
    } else if (ACol == ucExpression) {
        // A running report reads the prepared expressions: no change then.
        if (Env->Prepared())
            UDFGrid->SetCells(ucExpression, ARow, Env->Functions(Index)->Expression());
        else
            Env->SetExpression(Index, Value);
    }
}

void TRpEnvironmentEditor::EditBtnClick()
{
    const int Row = UDFGrid->Row();
    if (Row < 1 || Row > WorkingEnvironment()->Count())
        return;
    std::string Text = UDFGrid->Cells(ucExpression, Row);
    // The builder is embedded in this form and headed with the entry's name. It gets the local
    // environment even while the global list is shown, and the cell changes only on accept.
    if (GetExpression(UDFGrid->Cells(ucName, Row), Text, nullptr, FEnvironment, this))
        UDFGrid->SetEditText(ucExpression, Row, Text);
}

void TRpEnvironmentEditor::AddBtnClick()
{
    TButton* const Buttons[] = {AddBtn, EditBtn, DeleteBtn, VariableOKBtn};
    for (TButton* B : Buttons)
        B->SetVisible(false);
    // Restore runs on every exit, the cancelled ones included. It is declared after Buttons, so
    // the array still exists when it runs.
    TScopeExit Restore([this, &Buttons] {
        NewEntryGB->SetVisible(false);
        AvailableGB->BringToFront();
        for (TButton* B : Buttons)
            B->SetVisible(true);
    });
    UDFGrid->HideEditor(true);
    Name->SetText("");
    Expression->SetText("");
    NewEntryGB->SetVisible(true);
    NewEntryGB->BringToFront();
    if (Name->CanFocus())
        Name->SetFocus();
    // NewOKBtn and NewCancelBtn change this state and so end the loop below.
    FNewEntryState = TNewEntryState::Waiting;
    // Closing the dialog (a modal result) ends the wait as a cancel.
    while (FNewEntryState == TNewEntryState::Waiting && !FClosed && ModalResult() == mrNone)
        Application->HandleMessage();
    if (FNewEntryState != TNewEntryState::Accepted || FClosed || ModalResult() != mrNone)
        return;
    // The entry goes into whichever list is shown, and then the grid is rebuilt from it.
    WorkingEnvironment()->AddFunction(Name->Text(), Expression->Text());
    PopulateGrid();
}

void TRpEnvironmentEditor::ExpressionBtnClick()
{
    std::string Text = Expression->Text();
    if (GetExpression(Name->Text(), Text, nullptr, FEnvironment, this))
        Expression->SetText(Text);
}

void TRpEnvironmentEditor::DoClose(TCloseAction& Action)
{
    // FClosed and the Cancelled state both stop AddBtnClick's loop and keep it from adding
    // anything.
    FClosed = true;
    if (FNewEntryState == TNewEntryState::Waiting)
        FNewEntryState = TNewEntryState::Cancelled;
    TForm::DoClose(Action);
}

void EditEnvironment(TRpEvEnvironment* Environment, bool AllowGlobal, TControl* /*Control*/)
{
    // The editor is owned by no component and is freed when this returns. Its changes are already
    // in the environments, so no result is passed back.
    const auto Editor = std::make_unique<TRpEnvironmentEditor>(nullptr, Environment, AllowGlobal);
    Editor->ShowModal();
}
