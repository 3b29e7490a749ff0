/*
 * Registers the library's windows with the report engine: the standard preview, a factory for
 * progress windows, the print dialog, and two printable editors keyed by class name.
 */
#include "report/dialogs/RpDialogs.h"

#include "platform/application/Application.h"
#include "report/RpPrintSetup.h"
#include "report/RpProgressListener.h"
#include "report/dialogs/RpExprEditor.h"
#include "report/dialogs/RpLabelEditor.h"
#include "report/dialogs/RpPreviewDlg.h"
#include "report/dialogs/RpPrgres.h"
#include "report/dialogs/RpPrnSu.h"

#include <memory>

void RegisterReportDialogs(TPosition Position)
{
    RegisterStandardPreview(Position);
    // Each progress window is made new, owned by Application and placed at the Position captured
    // here.
    RegisterProgressWindow([Position] {
        auto Window = std::make_unique<TRpProgressForm>(Application);
        Window->SetPosition(Position);
        return Window;
    });
    RegisterPrintSetupDialog(RpExecutePrintDialog);
    // Each editor factory returns null when the printable is not of the class it edits.
    RegisterPrintableEditorClass("TRpLabelEditor", [](TRpPrintable* P) -> std::unique_ptr<TRpPrintableEditor> {
        auto* Label = dynamic_cast<TRpCustomLabel*>(P);
        return Label ? std::make_unique<TRpLabelEditor>(Label) : nullptr;
    });
    RegisterPrintableEditorClass("TRpExprEditor", [](TRpPrintable* P) -> std::unique_ptr<TRpPrintableEditor> {
        auto* Expr = dynamic_cast<TRpExpr*>(P);
        return Expr ? std::make_unique<TRpExprEditor>(Expr) : nullptr;
    });
}
