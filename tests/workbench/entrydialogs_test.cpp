// The small modal dialogs through the dialog-answer hook: value, password
// and text entry, the time span and the plot range; and the side bar with
// its file-information and event panels.
#include "tests/support/DialogAnswers.h"
#include "tests/workbench/MainRig.h"
#include "tests/support/Components.h"
#include "tests/workbench/DialogRig.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"
#include "widgets/IcNumEdit.h"
#include "workbench/About.h"
#include "workbench/RecordDialog.h"

#include <limits>

namespace {

struct DialogsRig {
    DialogsRig() { EnsureApplication(); }
    WorkbenchDialogs D;
};

}  // namespace

// Esc closes the About box and the Record File dialog (each has one
// button) from the control that has the focus; a number field keeps Esc
// and Enter for itself (restore and commit) and the dialog stays open.
TEST(EntryDialogs, EscapeClosesTheOneButtonDialogsButNotFromANumberField)
{
    DialogsRig R;
    TdlgAbout About(nullptr);
    TdlgRecord Record(nullptr);
    struct Case {
        TCustomForm* Dialog;
        const char* Focused;
    };
    for (const Case& C : {Case{&About, "OKButton"}, Case{&Record, "eSubject"}, Case{&Record, "eNotes"}}) {
        SCOPED_TRACE(std::string(C.Dialog->Name()) + " " + C.Focused);
        bool Closed = false;
        DialogAnswers A;
        A.Forms(mrNone, [&](TComponent* D) {
                Closed = C.Dialog->WidgetDialogKey(VK_ESCAPE, {}, Find<TWinControl>(D, C.Focused));
            });   // the dialog's own result
        if (C.Dialog == &About)
            About.Execute();
        else
            EXPECT_TRUE(Record.Execute());
        EXPECT_TRUE(Closed);
        EXPECT_EQ(C.Dialog->ModalResult(), mrOk);
    }

    TdlgValueEntry& V = *R.D.ValueEntry;
    DialogAnswers A;
    A.Forms(mrNone, [&](TComponent* D) {
            EXPECT_FALSE(V.WidgetDialogKey(VK_ESCAPE, {}, Find<TIcNumSpin>(D, "eValue")));
            EXPECT_FALSE(V.WidgetDialogKey(VK_RETURN, {}, Find<TIcNumSpin>(D, "eValue")));
            EXPECT_EQ(V.ModalResult(), mrNone);
            EXPECT_TRUE(V.WidgetDialogKey(VK_ESCAPE, {}, nullptr));
            EXPECT_EQ(V.ModalResult(), mrCancel);
        });
    EXPECT_FALSE(V.Execute());
}

// The time dialog takes a span of 10-1200 s; Cancel keeps the value
// passed.
TEST(EntryDialogs, TimeScaleKeepsItsLimits)
{
    DialogsRig R;
    EXPECT_EQ(R.D.TimeScale->Caption(), "Time");
    // Past the limits the entry is refused as typed with a message and the
    // dialog stays open; OK again refuses again (cancelled then).
    for (auto [Typed, Refused] : {std::pair{"5", true}, std::pair{"2000", true}, std::pair{"45.5", false}}) {
        DialogAnswers A;
        A.Messages(mrOk);
        A.Forms([&A, T = Typed](TComponent* D) {
            const int Run = A.Count(TDialogKind::ModalForm);
            if (Run == 0)
                Find<TIcNumSpin>(D, "eTime")->SetText(T);
            return static_cast<int>(Run < 2 ? mrOk : mrCancel);
        });
        EXPECT_EQ(R.D.TimeScale->Execute(30), !Refused) << Typed;
        EXPECT_FLOAT_EQ(R.D.TimeScale->Seconds(), Refused ? 30.0f : 45.5f) << Typed;
        EXPECT_EQ(A.Count(TDialogKind::ModalForm), Refused ? 3 : 1) << Typed;
        EXPECT_EQ(A.MessageTexts().size(), Refused ? 1u : 0u) << Typed;
    }
    DialogAnswers A;
    A.Forms(mrCancel, [](TComponent* D) { Find<TIcNumSpin>(D, "eTime")->SetText("60"); });
    EXPECT_FALSE(R.D.TimeScale->Execute(30));
    EXPECT_FLOAT_EQ(R.D.TimeScale->Seconds(), 30);
}

// The value dialog: caption, prompt and start value from the caller; the
// rounded value adds a half and truncates toward zero, held to the 32-bit
// range.
TEST(EntryDialogs, ValueEntryRoundsAndSaturates)
{
    DialogsRig R;
    TdlgValueEntry& V = *R.D.ValueEntry;
    EXPECT_EQ(V.Caption(), "Dialog");
    V.SetCaption("Barometric Pressure");
    V.SetLabel("Barometric Pressure (mmHg):");
    V.SetValue(760);
    std::string Shown;
    {
        DialogAnswers A;
        A.Forms(mrOk, [&](TComponent* D) {
                Shown = Find<TLabel>(D, "lblValLabel")->Caption() + "|" + Find<TIcNumSpin>(D, "eValue")->Text();
                Find<TIcNumSpin>(D, "eValue")->SetText("759.5");
            });
        EXPECT_TRUE(V.Execute());
    }
    EXPECT_EQ(V.Caption(), "Barometric Pressure");
    EXPECT_EQ(Shown, "Barometric Pressure (mmHg):|760");
    EXPECT_FLOAT_EQ(V.Value(), 759.5f);
    EXPECT_EQ(V.GetRoundedValue(), 760);
    {
        DialogAnswers A;
        A.Forms(mrCancel, [](TComponent* D) { Find<TIcNumSpin>(D, "eValue")->SetText("12"); });
        EXPECT_FALSE(V.Execute());
    }
    EXPECT_FLOAT_EQ(V.Value(), 759.5f);

    struct Case {
        float Value;
        int32_t Rounded;
    };
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    constexpr int32_t Min = std::numeric_limits<int32_t>::min();
    for (const Case C : {Case{759.5f, 760}, Case{759.49f, 759}, Case{-2.7f, -2}, Case{0.0f, 0}, Case{3e9f, Max},
                         Case{-3e9f, Min}, Case{std::numeric_limits<float>::infinity(), Max},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        V.SetValue(C.Value);
        EXPECT_EQ(V.GetRoundedValue(), C.Rounded) << C.Value;
    }
}

// The password is typed masked and returned in clear; every run starts
// empty, and after Cancel the field is empty.
TEST(EntryDialogs, PasswordMaskedAndEmptiedEveryRun)
{
    DialogsRig R;
    TdlgPassword& P = *R.D.Password;
    EXPECT_EQ(P.Caption(), "Unlock Calibration");
    EXPECT_EQ(Find<TLabel>(&P, "Label1")->Caption(), "Enter Password");
    EXPECT_EQ(P.Text(), "");
    std::string AtShow = "?";
    char Mask = 0;
    {
        DialogAnswers A;
        A.Forms(mrOk, [&](TComponent* D) {
                auto* E = Find<TMaskEdit>(D, "ePassword");
                AtShow = E->Text();
                Mask = E->PasswordChar();
                E->SetText("secret");
            });
        EXPECT_TRUE(P.Execute());
    }
    EXPECT_EQ(AtShow, "");
    EXPECT_EQ(Mask, '*');
    EXPECT_EQ(P.Text(), "secret");
    {
        DialogAnswers A;
        A.Forms(mrCancel, [&](TComponent* D) {
                AtShow = Find<TMaskEdit>(D, "ePassword")->Text();
                Find<TMaskEdit>(D, "ePassword")->SetText("other");
            });
        EXPECT_FALSE(P.Execute());
    }
    EXPECT_EQ(AtShow, "");
    EXPECT_EQ(P.Text(), "");
}

// The text dialog shows the caller's text and returns the edited one; on
// Cancel the caller's text stays.
TEST(EntryDialogs, StringEntryKeepsTheCallersTextOnCancel)
{
    DialogsRig R;
    TdlgStringEntry& S = *R.D.StringEntry;
    S.SetCaption("Print Header");
    S.SetLabel("Printout Header");
    S.SetText("Ward 3");
    std::string Shown;
    {
        DialogAnswers A;
        A.Forms(mrCancel, [&](TComponent* D) {
                Shown = Find<TLabel>(D, "Label")->Caption() + "|" + Find<TEdit>(D, "eString")->Text();
                Find<TEdit>(D, "eString")->SetText("Ward 4");
            });
        EXPECT_FALSE(S.Execute());
    }
    EXPECT_EQ(Shown, "Printout Header|Ward 3");
    EXPECT_EQ(S.Text(), "Ward 3");
    {
        DialogAnswers A;
        A.Forms(mrOk, [](TComponent* D) { Find<TEdit>(D, "eString")->SetText("Ward 4"); });
        EXPECT_TRUE(S.Execute());
    }
    EXPECT_EQ(S.Text(), "Ward 4");
}

// The range dialog shows the scale passed and gives back the four values
// as typed (in either order); Manual stays as the caller set it; Y only
// hides the X range.
TEST(EntryDialogs, PlotScaleReturnsTheRangesAsTyped)
{
    DialogsRig R;
    TdlgPlotScale& P = *R.D.PlotScale;
    EXPECT_EQ(P.Caption(), "Rescale");
    P.SetScale(TPlotScale{true, 5, -5, 2, 1});
    std::string Shown;
    int YOnlyHeight = 0;
    {
        DialogAnswers A;
        A.Forms(mrOk, [&](TComponent* D) {
                for (const char* E : {"eYMax", "eYMin", "eXMax", "eXMin"})
                    Shown += Find<TIcNumSpin>(D, E)->Text() + "|";
                YOnlyHeight = P.ClientHeight();
                Find<TIcNumSpin>(D, "eYMax")->SetText("-3");
                Find<TIcNumSpin>(D, "eYMin")->SetText("7.5");
            });
        EXPECT_TRUE(P.Execute(true, "Flow (LPM)", ""));
    }
    EXPECT_EQ(Shown, "5|-5|2|1|");
    EXPECT_EQ(Find<TGroupBox>(&P, "gbYRange")->Caption(), "Flow (LPM)");
    const TPlotScale S = P.Scale();
    EXPECT_TRUE(S.Manual);
    EXPECT_FLOAT_EQ(S.YUpper, -3);
    EXPECT_FLOAT_EQ(S.YLower, 7.5f);
    EXPECT_FLOAT_EQ(S.XUpper, 2);

    int BothHeight = 0;
    {
        DialogAnswers A;
        A.Forms(mrCancel, [&](TComponent*) { BothHeight = P.ClientHeight(); });
        EXPECT_FALSE(P.Execute(false, "Y", "X"));
    }
    EXPECT_GT(BothHeight, YOnlyHeight);
    EXPECT_FLOAT_EQ(P.Scale().YUpper, -3);
}

// "View File Controls" is checked exactly while the side bar is visible.
TEST(SideBar, ViewFileControlsFollowsTheSideBar)
{
    MainRig R;
    R.Build();
    TMainForm& F = *R.Form;
    F.Show();
    auto* Bar = Find<TPanel>(&F, "pnlSideBar");
    TAction* View = Find<TAction>(&F, "actnFileControls");
    EXPECT_FALSE(Bar->Visible());
    EXPECT_EQ(View->Caption(), "View File Controls");
    View->Execute();
    EXPECT_TRUE(Bar->Visible());
    EXPECT_TRUE(View->Checked());
    View->Execute();
    EXPECT_FALSE(Bar->Visible());
    EXPECT_FALSE(View->Checked());
    // Shown some other way (as a test shows it): the check follows at the
    // next idle update.
    Bar->SetVisible(true);
    View->Update();
    EXPECT_TRUE(View->Checked());
    Bar->SetVisible(false);
    UpdateActionsOfShownForms();   // what the event loop runs when idle
    EXPECT_FALSE(View->Checked());
}
