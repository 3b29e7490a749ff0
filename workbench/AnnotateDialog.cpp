/*
 * The annotation dialog is built in code: a centred time label, a notes memo, and OK and Cancel
 * buttons. Every memo change goes through LimitNotes. Execute stamps the label with the current
 * time and reports whether OK closed the dialog, after which the caller reads TimeText and each
 * line through Notes. On show the memo takes focus with its earlier text selected, so typing
 * replaces it.
 */
#include "workbench/AnnotateDialog.h"

#include "platform/controls/Controlbuilder.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "workbench/RecordDialog.h"

TdlgAnnotate* dlgAnnotate = nullptr;

TdlgAnnotate::TdlgAnnotate(TComponent* Owner) : TForm(Owner)
{
    SetName("dlgAnnotate");
    SetCaption("Annotate");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(260);
    SetClientHeight(190);

    lblTime = NewControl<TLabel>(this, this, "lblTime", "", 12, 10, 236, 16);
    lblTime->SetAlignment(taCenter);
    eNotes = NewControl<TMemo>(this, this, "eNotes", "", 12, 32, 236, 110);
    eNotes->OnChange = [this](TObject*) { LimitNotes(eNotes); };
    btnOK = NewControl<TButton>(this, this, "btnOK", "OK", 48, 154, 75, 25);
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);
    btnCancel = NewControl<TButton>(this, this, "btnCancel", "Cancel", 136, 154, 75, 25);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    DoCreate();
}

bool TdlgAnnotate::Execute()
{
    lblTime->SetCaption(TimeToStr(Now()));
    return ShowModal() == mrOk;
}

void TdlgAnnotate::FormShow(TObject* Sender)
{
    SetActiveControl(eNotes);
    eNotes->SelectAll();
}

std::string TdlgAnnotate::TimeText() const { return lblTime->Caption(); }
// The line numbering and any out-of-range behaviour are those of NotesLine.
std::string TdlgAnnotate::Notes(int Line) const { return NotesLine(eNotes, Line); }
