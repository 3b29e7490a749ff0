// The program's report in a process that never registered the report
// library's windows (the program registers them at start-up, not the
// report form): it runs and prints as the engine does without any window.
#include "reports/BasicTextReport.h"

#include "platform/application/Application.h"
#include "platform/graphics/Printers.h"
#include "report/RpPrintSetup.h"
#include "report/RpPrintableEditor.h"
#include "report/RpPrntr.h"
#include "report/RpProgressListener.h"
#include "report/RpReport.h"
#include "tests/support/Artifacts.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/PdfTools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(ReportWithoutDialogs, TheFormRegistersNoWindowAndItsReportStillPrints)
{
    EnsureApplication();
    TrptBasicText F(nullptr);
    // The engine's own preview, which shows nothing, not the preview window.
    EXPECT_EQ(RegisteredPreviewClass().ClassName, "TRpPreviewInterface");
    EXPECT_EQ(CreateProgressWindow(), nullptr);
    EXPECT_FALSE(RpPrintableEditorClass("TRpLabelEditor").Create);

    DialogAnswers Answers(mrOk);
    // No print dialog: the set-up is refused as if cancelled, nothing printed.
    EXPECT_FALSE(F.Output(false));

    // Printed straight, without a progress window.
    const std::string Pdf = Artifact("report-without-dialogs.pdf");
    std::remove(Pdf.c_str());
    Printer()->SetFileName(Pdf);
    F.Report()->Print();
    Printer()->SetFileName("");
    EXPECT_TRUE(Answers.Asked().empty());
    EXPECT_EQ(PdfInfo(Pdf).Pages, 1);
}
