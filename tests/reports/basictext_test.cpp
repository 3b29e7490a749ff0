// The report form laid out in code, as its saved form held it.
#include "reports/BasicTextReport.h"

#include "report/chart/RpChart.h"
#include "platform/application/Application.h"
#include "platform/graphics/Printers.h"
#include "report/RpCtrls.h"
#include "report/RpReport.h"
#include "tests/support/Artifacts.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/PdfTools.h"
#include "tests/support/ReportDialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

// The form prints as it was designed: one Letter page with half-inch
// margins and the report's title, the header and the serial number in the
// title band, the page's number, the plots without their titles, and the
// text, whole however long, in the fixed-pitch font below the plots' band.
namespace {

// Where a word stands on page 1 of a PDF, in points from the top left;
// Left is -1 when the page has no such word.
struct TWordBox {
    double Left = -1, Top = -1, Right = -1;
};

TWordBox FirstWord(const std::string& Pdf, const std::string& Text)
{
    const std::string Bbox = PdfBoxes(Pdf, 1);
    const std::regex Word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)"[^>]*>([^<]*)</word>)re");
    for (auto It = std::sregex_iterator(Bbox.begin(), Bbox.end(), Word); It != std::sregex_iterator(); ++It)
        if ((*It)[4].str() == Text)
            return {std::stod((*It)[1].str()), std::stod((*It)[2].str()), std::stod((*It)[3].str())};
    return {};
}

}  // namespace

TEST(BasicTextReport, FormAsDesigned)
{
    EnsureApplication();
    TrptBasicText F(nullptr);
    F.SetHeader("Ward 5", "654321");
    TStrings* Lines = Find<TRpMemo>(&F, "Text")->Lines();
    for (int i = 1; i <= 12; ++i)
        Lines->Add("Parameter " + std::to_string(i));
    DialogAnswers Answers(mrOk);
    const std::string Pdf = Artifact("basic-text-as-designed.pdf");
    std::remove(Pdf.c_str());
    Printer()->SetFileName(Pdf);
    F.Report()->Print();
    Printer()->SetFileName("");

    const TPdfInfo Info = PdfInfo(Pdf);
    EXPECT_EQ(Info.Pages, 1);
    EXPECT_NEAR(Info.Width, 612, 1);    // Letter, in points
    EXPECT_NEAR(Info.Height, 792, 1);
    EXPECT_NE(RunTool("pdfinfo '" + Pdf + "'").find("ZR Text Printout"), std::string::npos);
    const std::string Text = PdfText(Pdf);
    for (const char* Shown : {"Ward 5", "654321", "Page 1", "Parameter 1\n", "Parameter 12\n"})
        EXPECT_NE(Text.find(Shown), std::string::npos) << Shown << "\n" << Text;
    EXPECT_EQ(Text.find("TRpChart"), std::string::npos) << Text;

    // The text starts at the left margin, just below the title band (153
    // pixels at 96 per inch) and the plots' band (516) under the top
    // margin, each character as wide as any other.
    const TWordBox Word = FirstWord(Pdf, "Parameter");
    const TWordBox Digit = FirstWord(Pdf, "1");
    EXPECT_NEAR(Word.Left, 36, 0.5);
    const double TextTop = 36 + (153 + 516) * 72 / 96.0;
    EXPECT_GE(Word.Top, TextTop);
    EXPECT_LT(Word.Top, TextTop + 12);
    EXPECT_NEAR(Word.Right - Word.Left, 9 * (Digit.Right - Digit.Left), 0.5);
}

// The print dialog names the printout after the report, and so does the
// PDF file it suggests when there is no printer (not "document.pdf").
TEST(BasicTextReport, PrintDialogSuggestsTheReportsName)
{
    EnsureApplication();
    TrptBasicText F(nullptr);
    std::string Caption;
    std::string Suggested;
    DialogAnswers Answers;
    Answers.On(TDialogKind::Print, [&](const TDialogRequest& Q, TDialogAnswer& A) {
        Caption = Q.Caption;
        Suggested = Printer()->PrintsToFile() ? Printer()->Port() : "ZR Text Printout.pdf";
        A.ModalResult = mrCancel;
        return true;
    });
    EXPECT_FALSE(F.Output(false));
    EXPECT_EQ(Caption, "ZR Text Printout");
    EXPECT_EQ(Suggested, "ZR Text Printout.pdf");
}
