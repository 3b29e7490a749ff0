/*
 * Drives the text and expression editor dialogs through scripted dialog answers. Each test queues
 * a modal-form answer whose callback reads and fills the form's named controls, then calls
 * ShowEditor and checks what reached the printable. Before every test the fixture clears the
 * answer log and sets up a label with caption "Old", AutoSize off and a 100 by 20 size, keeping
 * that size in W and H for comparison. Later tests cover a size that is not a number, which is
 * refused with a message box, and how each printable names and builds its editor class.
 */
#include "report/dialogs/RpLabelEditor.h"
#include "report/dialogs/RpDialogs.h"
#include "report/dialogs/RpExprEditor.h"

#include "report/RpCtrls.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class LabelEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the log of answered dialogs, so index checks such as AnsweredDialogs()[1] see
        // only this test's dialogs.
        ClearAnsweredDialogs();
        Label.SetCaption("Old");
        // AutoSize is off so the form shows its AutoSize box unchecked, as the first test expects.
        Label.SetAutoSize(false);
        Label.Size()->SetWidth(100);
        Label.Size()->SetHeight(20);
        // W and H are read back from the label rather than taken from the literals, so later
        // equality checks compare against the stored long double values.
        W = Label.Size()->Width();
        H = Label.Size()->Height();
    }
    // Answers the editor form with Fill and the result, and any message box with OK.
    void Answer(int Result, std::function<void(TRpLabelEditorForm&)> Fill) { AnswerEditor(Result, std::move(Fill)); }
    void AnswerExpr(int Result, std::function<void(TRpExprEditorForm&)> Fill) { AnswerEditor(Result, std::move(Fill)); }
    // Resets earlier answers first, so each call scripts exactly one editor form. Message boxes
    // are answered mrOk, and the modal form of type TEditorForm is answered with Result after Fill
    // has been given the form to read and edit.
    template <class TEditorForm>
    void AnswerEditor(int Result, std::function<void(TEditorForm&)> Fill)
    {
        Answers.Reset();
        Answers.Messages(mrOk).Dialog<TEditorForm>(TDialogKind::ModalForm, Result, std::move(Fill));
    }

    DialogAnswers Answers;
    TRpLabel Label{nullptr};
    long double W = 0, H = 0;
};

}  // namespace

TEST_F(LabelEditor, FormShowsTheLabelAndOkAppliesTheValues)
{
    std::string Shown;
    // Result 1 is the accepting answer. ShowEditor returns true and the edited values reach the
    // label. The lambda also captures what the form showed before any edit.
    Answer(1, [&](TRpLabelEditorForm& F) {
        EXPECT_EQ(F.Caption(), "Text Settings");
        Shown = Find<TEdit>(&F, "Value")->Text();
        EXPECT_FALSE(Find<TCheckBox>(&F, "AutoSize")->Checked());
        Find<TEdit>(&F, "Value")->SetText("New");
        Find<TMaskEdit>(&F, "Width")->SetText("300");
        Find<TMaskEdit>(&F, "Height")->SetText("40");
        Find<TCheckBox>(&F, "Stretch")->SetChecked(true);
    });
    // The editor is built after the answer is queued. ShowEditor then opens the form and takes the
    // queued answer.
    TRpLabelEditor Ed(&Label);
    EXPECT_TRUE(Ed.ShowEditor());
    EXPECT_EQ(Shown, "Old");
    EXPECT_EQ(Label.Caption(), "New");
    EXPECT_DOUBLE_EQ(static_cast<double>(Label.Size()->Width()), 300);
    EXPECT_DOUBLE_EQ(static_cast<double>(Label.Size()->Height()), 40);
    EXPECT_TRUE(Label.AutoStretch());
}

TEST_F(LabelEditor, CancelLeavesTheLabelUnchanged)
{
    // Result 2 cancels. The form is edited, but ShowEditor reports false and nothing is copied
    // back.
    Answer(2, [](TRpLabelEditorForm& F) {
        Find<TEdit>(&F, "Value")->SetText("New");
        Find<TMaskEdit>(&F, "Width")->SetText("300");
    });
    TRpLabelEditor Ed(&Label);
    EXPECT_FALSE(Ed.ShowEditor());
    EXPECT_EQ(Label.Caption(), "Old");
    EXPECT_EQ(Label.Size()->Width(), W);
}

// A size that is no number used to set the caption first and then fail.
TEST_F(LabelEditor, SizeThatIsNoNumberAppliesNothingAndTellsTheUser)
{
    // Both an empty height and a non-numeric one must be refused. The dialog log is cleared on
    // each pass, so the count of two dialogs holds for each value.
    for (const char* Bad : {"", "x"}) {
        ClearAnsweredDialogs();
        Answer(1, [Bad](TRpLabelEditorForm& F) {
            Find<TEdit>(&F, "Value")->SetText("New");
            Find<TMaskEdit>(&F, "Width")->SetText("300");
            Find<TMaskEdit>(&F, "Height")->SetText(Bad);
            Find<TCheckBox>(&F, "Stretch")->SetChecked(true);
        });
        TRpLabelEditor Ed(&Label);
        EXPECT_FALSE(Ed.ShowEditor()) << Bad;
        EXPECT_EQ(Label.Caption(), "Old");
        EXPECT_EQ(Label.Size()->Width(), W);
        EXPECT_EQ(Label.Size()->Height(), H);
        EXPECT_FALSE(Label.AutoStretch());
        // The two dialogs are the editor form and then the message box about the height. The
        // caption, width and stretch checks above still show the old values, so no field is
        // applied before the size parses.
        ASSERT_EQ(AnsweredDialogs().size(), 2u);
        EXPECT_EQ(AnsweredDialogs()[1].Kind, TDialogKind::MessageBox);
        EXPECT_NE(AnsweredDialogs()[1].Text.find("not a valid floating point value"), std::string::npos);
    }
}

// ---------------------------------------------------------- expression editor

TEST_F(LabelEditor, ExpressionEditorAppliesExpressionAndMaskOnlyWhenTheSizeIsANumber)
{
    TRpExpr Expr(nullptr);
    Expr.SetExpression("1+1");
    Expr.SetMask("0.00");
    Expr.Size()->SetWidth(100);
    const long double EW = Expr.Size()->Width();
    std::string Shown;
    // Width "abc" is refused in the same way. The expression and mask edited in the same form are
    // not applied, and a message box follows.
    AnswerExpr(1, [&](TRpExprEditorForm& F) {
        EXPECT_EQ(F.Caption(), "Expression settings");
        Shown = Find<TEdit>(&F, "Value")->Text() + "|" + Find<TComboBox>(&F, "Mask")->Text();
        Find<TEdit>(&F, "Value")->SetText("2*21");
        Find<TComboBox>(&F, "Mask")->SetText("#,##0");
        Find<TMaskEdit>(&F, "Width")->SetText("abc");
    });
    TRpExprEditor Ed(&Expr);
    EXPECT_EQ(Ed.GetControlName(), "Expression Control");
    EXPECT_FALSE(Ed.ShowEditor());
    EXPECT_EQ(Shown, "1+1|0.00");
    EXPECT_EQ(Expr.Expression(), "1+1");
    EXPECT_EQ(Expr.Mask(), "0.00");
    EXPECT_EQ(Expr.Size()->Width(), EW);
    ASSERT_FALSE(AnsweredDialogs().empty());
    EXPECT_EQ(AnsweredDialogs().back().Kind, TDialogKind::MessageBox);

    // The same editor object is shown again after the refusal. With numeric width and height,
    // every edited field applies.
    AnswerExpr(1, [](TRpExprEditorForm& F) {
        Find<TEdit>(&F, "Value")->SetText("2*21");
        Find<TComboBox>(&F, "Mask")->SetText("#,##0");
        Find<TMaskEdit>(&F, "Width")->SetText("250");
        Find<TMaskEdit>(&F, "Height")->SetText("30");
    });
    EXPECT_TRUE(Ed.ShowEditor());
    EXPECT_EQ(Expr.Expression(), "2*21");
    EXPECT_EQ(Expr.Mask(), "#,##0");
    EXPECT_DOUBLE_EQ(static_cast<double>(Expr.Size()->Width()), 250);
}

// ------------------------------------------------------------ editor classes

TEST_F(LabelEditor, PrintablesNameTheirEditorClassAndTheDialogsMakeIt)
{
    TRpExpr Expr(nullptr);
    TRpShape Shape(nullptr);
    // Each case pairs a printable with the editor class name it reports, the printable class the
    // built editor serves, and its control name. A null Serves marks the base editor, which has no
    // factory.
    const struct {
        TRpPrintable* Printable;
        const char* EditorClass;
        TClass Serves;
        const char* ControlName;
    } Cases[] = {
        {&Label, "TRpLabelEditor", TRpLabel::StaticClass(), "Text Control"},
        {&Expr, "TRpExprEditor", TRpExpr::StaticClass(), "Expression Control"},
        {&Shape, "TRpPrintableEditor", nullptr, nullptr},
    };
    // Registers the report dialogs, which the Create checks in the loop rely on.
    RegisterReportDialogs();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.EditorClass);
        const TRpPrintableEditorClass Class = C.Printable->GetEditorClass();
        EXPECT_EQ(Class.ClassName, C.EditorClass);
        if (!C.Serves) {
            EXPECT_FALSE(Class.Create) << "nobody makes the base";
            continue;
        }
        ASSERT_TRUE(Class.Create);
        // A factory given a printable of another class, here the shape, returns null instead of an
        // editor.
        EXPECT_EQ(Class.Create(&Shape), nullptr) << "a shape is no text";
        const std::unique_ptr<TRpPrintableEditor> Ed = Class.Create(C.Printable);
        ASSERT_NE(Ed, nullptr);
        EXPECT_EQ(Ed->Printable(), C.Printable);
        EXPECT_EQ(Ed->GetPrintableClass(), C.Serves);
        EXPECT_EQ(Ed->GetControlName(), C.ControlName);
        // SetValue writes the printable's main text. For the label that is the caption and for the
        // expression it is the expression, as the checks after the loop show.
        Ed->SetValue("7*6");
        EXPECT_EQ(Ed->GetValue(), "7*6");
        Ed->SetColor(clYellow);
        EXPECT_EQ(C.Printable->Color(), clYellow);
        EXPECT_EQ(Ed->GetColor(), clYellow);
        Ed->SetAlignment(taCenter);
        EXPECT_EQ(C.Printable->Alignment(), taCenter);
        TFont Bold;
        Bold.SetStyle(TFontStyles{fsBold});
        Ed->SetFont(&Bold);
        EXPECT_TRUE(Ed->GetFont()->Style().Contains(fsBold));
    }
    EXPECT_EQ(Label.Caption(), "7*6");
    EXPECT_EQ(Expr.Expression(), "7*6");
}
