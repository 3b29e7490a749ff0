// Every numeric dialog of the program closed as a user closes it, against the
// analyzer simulator on a pseudo-terminal: Return (which the field takes, a
// click on OK following where the dialog still stands), a click on OK (which
// takes the keyboard off the field first), Tab until OK has the keyboard and
// then Space, Escape (which the field takes too), and the window's close
// button; each with a value within the field's limits, one past them, and a
// blank field (one the analyzer never reported, or one the user cleared). Every key and click is a real input
// event, one at a time. Only a number typed and taken goes to the analyzer
// or into what the program keeps; a dialog that cannot take what a field
// holds stays open at that field, says why once, and never shows or quotes a
// number nobody typed.
#include "tests/support/CommandRig.h"
#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/ProcessEvents.h"
#include "tests/workbench/DeviceRig.h"
#include "tests/workbench/DialogRig.h"

#include "analyzer/Types.h"
#include "platform/application/Application.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ComCtrls.h"
#include "platform/testing/KeyStrokes.h"
#include "platform/testing/MouseStrokes.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "widgets/IcNumEdit.h"
#include "workbench/Entrydialogs.h"
#include "workbench/Leaktestfunctions.h"
#include "workbench/SyrCalDialog.h"
#include "workbench/Trendtestfunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// The device commands' rig with the test dialogs and the syringe dialog.
struct CloseRig : DeviceRig {
    TestDialogs Tests;
    std::unique_ptr<TdlgSyrCal> SyrCal{new TdlgSyrCal(nullptr, ZebbSer)};

    CloseRig()
    {
        dlgSyrCal = SyrCal.get();
        // The analyzer's settings, and a breath for the trend test's band.
        Status([](sim::SimStatus&) {});
        EXPECT_TRUE(ProcessUntil([&] { return Probe(*R.Form).ParamStats(parTidalVolume2).Current() != NoValue; },
                                 10000));
    }
    ~CloseRig() { dlgSyrCal = nullptr; }
    // The frames sent since the last call that begin with one of Prefixes
    // (type, then payload), the bytes past the printable ones in hex.
    std::string SentOf(const Strings& Prefixes)
    {
        std::string Out;
        for (const std::string& F : Sent()) {
            if (std::none_of(Prefixes.begin(), Prefixes.end(), [&](const std::string& P) { return F.rfind(P, 0) == 0; }))
                continue;
            Out += (Out.empty() ? "" : " ") + Shown(Bytes(F.begin(), F.end()));
        }
        return Out;
    }
    void EndRunningTests()
    {
        for (const char* End : {"actnEndLeakTest", "actnEndTrendTest"})
            if (Action(End)->Enabled())
                Action(End)->Execute();
    }
};

// One numeric dialog: the action that opens it, the form, its field and its
// OK button by name; the entries typed within the limits, one per way of
// confirming (Return, the click, Tab and Space), and what the program then
// did with each; an entry past the limits, which the message quotes with
// the limits; whether the blank comes from the analyzer (never reported) or
// from the user clearing the field; and what the program did, read after
// each run (the frames sent, what it holds or keeps).
struct TNumericDialog {
    const char* Action;
    const char* Form;
    const char* Field;
    const char* OK;
    const char* Within[3];
    std::string Taken[3];
    const char* Past;
    const char* Limits;
    bool NeverReported;
    std::function<std::string(CloseRig&)> Outcome;
    // Sets the analyzer up to report the field's value (Reported) or to
    // leave it unreported.
    std::function<void(CloseRig&, bool Reported)> Report = {};
};

enum TClose { clReturn, clClick, clTabSpace, clEscape, clCloseButton };
const char* const CloseNames[] = {"Return", "click on OK", "Tab and Space", "Escape", "close button"};
// A sign or a point alone holds no number: refused as a blank is.
enum TEntry { enWithin, enPast, enBlank, enSign, enPoint };
const char* const EntryNames[] = {"within", "past", "blank", "sign alone", "point alone"};
const char* const NoNumber[] = {"", "", "", "-", "."};

// What the dialog left when it stood after the closing attempt.
struct TStood {
    bool Stood = false;
    std::string Start;   // the field's text when the dialog came up
    std::string Text;
    TNumEditState State = esNormal;
    bool Focused = false;
    TEditBase Base = ebFloat;
};

void ReportThreshold(CloseRig& G, bool Reported)
{
    // The status word 7FFF is no threshold at all.
    const float Threshold = Reported ? 1.0f : 327.67f;
    {
        auto L = G.R.Sim.Lock();
        G.R.Sim.Device().Status.BreathThreshold = Threshold;
    }
    G.R.Sim.SendStatus();
    EXPECT_TRUE(ProcessUntil([&] { return (Probe(*G.R.Form).BreathThreshold() == NoValue) != Reported; }));
}

void ReportBaro(CloseRig& G, bool Reported)
{
    // A pressure of 0 is no reading.
    const float Mmhg = Reported ? 760 : 0;
    {
        auto L = G.R.Sim.Lock();
        G.R.Sim.Device().BaroPressure = Mmhg;
    }
    const TSignalStats& Baro = G.R.Form->SignalStats(sigBaroPressure);
    EXPECT_TRUE(ProcessUntil([&] { return std::fabs(Baro.Current() - Mmhg) < 0.01; }));
}

std::vector<TNumericDialog> NumericDialogs()
{
    const auto Frames = [](Strings Prefixes) { return [Prefixes](CloseRig& G) { return G.SentOf(Prefixes); }; };
    const auto Stack = [](CloseRig& G) { return "stack " + std::to_string(Probe(*G.R.Form).BreathsToStack()); };
    const auto Volume = [](CloseRig& G) {
        return G.SentOf({"C"}) + "volume " + FloatToStr(G.SyrCal->SyringeVolume());
    };
    const auto Band = [](CloseRig& G) {
        const TTrendTest& T = Probe(*G.R.Form).TrendTest();
        if (!T.IsRunning())
            return std::string("no trend test");
        const double Percent = (T.MaxLimit() - T.MinLimit()) / (T.MaxLimit() + T.MinLimit()) * 100;
        return "band " + std::to_string(std::lround(Percent)) + " %";
    };
    const auto Span = [](CloseRig& G) {
        return "span " + FloatToStr(Probe(*G.R.Form).MonitorPlot(0).GetTimeSpan()) + " s";
    };
    const auto Compliance = [](CloseRig& G) {
        const TLeakTest& T = Probe(*G.R.Form).LeakTest();
        return T.IsRunning() ? "compliance " + FormatFloat("0.0#", T.GetCompliance()) : std::string("no leak test");
    };
    return {
        {"actnBDThreshold", "dlgThreshold", "eThreshold", "btnOK", {"1.5", "1.75", "2.25"},
         {"H<00><96>", "H<00><AF>", "H<00><E1>"}, "700", "from 0 to 655.35", true, Frames({"H"}), ReportThreshold},
        {"actnBarometricPressure", "dlgValueEntry", "eValue", "OKBtn", {"750", "745", "740"},
         {"CB<02><EE>", "CB<02><E9>", "CB<02><E4>"}, "900", "from 500.5 to 799.4", true, Frames({"C"}), ReportBaro},
        // The zero goes out before the size is asked for, whatever the answer;
        // the calibration that follows a size is cancelled.
        {"actnSyringeCalibration", "dlgValueEntry", "eValue", "OKBtn", {"2000", "2500", "1500"},
         {"CF<07><D0> C0", "CF<09><C4> C0", "CF<05><DC> C0"}, "70000", "from 1 to 65535", false, Frames({"C"})},
        {"actnSyringeVerification", "dlgSyrCal", "eSyringeVolume", "OKBtn", {"2500", "2000", "1000"},
         {"volume 2500", "volume 2000", "volume 1000"}, "-5", "from 0 up", false, Volume},
        {"actnStackedTest", "dlgStackSetup", "eStackTest", "btnOK", {"12", "13", "14"},
         {"stack 12", "stack 13", "stack 14"}, "30", "from 1 to 25", false, Stack},
        {"actnTrendTest", "dlgTrendTest", "ePercent", "btnOK", {"10", "20", "30"}, {"band 10 %", "band 20 %", "band 30 %"},
         "150", "from 0 to 100", false, Band},
        {"actnLeakTest", "dlgStartLeakTest", "eLeakCompliance", "btnOK", {"1.5", "2.5", "3.5"},
         {"compliance 1.5", "compliance 2.5", "compliance 3.5"}, "-1", "from 0 up", false, Compliance},
        // Whole kelvin on both channels: 24 C is 297 K.
        {"actnGasSettings", "dlgGasSettings", "eGasTemp", "btnOK", {"24", "25", "26"},
         {"TI<01>) TE<01>)", "TI<01>* TE<01>*", "TI<01>+ TE<01>+"}, "70000", "from -273.1 to 65262.3", false,
         Frames({"T"})},
        // Hundredths of g/mole in the inspiratory gas record.
        {"actnAdvancedGasSettings", "dlgAdvGasSettings", "eInspMW", "btnOk", {"28.5", "29", "29.5"},
         {"DI<0B>\"", "DI<0B>T", "DI<0B><86>"}, "700", "from 0 to 655.35", false, Frames({"DI"})},
        {"actnGasCalculator", "dlgGasCalculator", "eInspTemperature", "btnOK", {"30", "31", "32"},
         {"TI<01>/", "TI<01>0", "TI<01>1"}, "150", "from 0 to 100", false, Frames({"TI"})},
        {"actnTime", "dlgTimeScale", "eTime", "btnOK", {"20", "30", "40"}, {"span 20 s", "span 30 s", "span 40 s"},
         "5", "from 10 to 1200", false, Span},
    };
}

// The entry made in Field, then the dialog closed the way How says; the
// dialog asked again after refusing, or standing after the attempt, is read
// into Stood and closed with its window's close button.
int WorkDialog(TComponent* Dialog, const TNumericDialog& D, TEntry Entry, TClose How, const char* Typed,
               DialogAnswers& A, int& Round, TStood& Stood)
{
    auto* Form = dynamic_cast<TForm*>(Dialog);
    auto* Field = Find<TIcNumSpin>(Dialog, D.Field);
    auto* Ok = Find<TButton>(Dialog, D.OK);
    const auto Stands = [&] {
        Stood.Stood = true;
        Stood.Text = Field->Text();
        Stood.State = Field->State();
        Stood.Focused = Field->Focused();
        Stood.Base = Field->EditBase();
        ClickCloseButton(Form);
        return static_cast<int>(mrNone);
    };
    Application->ProcessMessages();   // the dialog comes up
    if (Round++ > 0)
        return Stands();
    Stood.Start = Field->Text();
    Field->SetFocus();
    Field->SelectAll();
    if (Entry == enBlank && !D.NeverReported)
        TypeKeys(Field, "\b");
    else if (Entry != enBlank)
        TypeKeys(Field, Entry >= enSign ? NoNumber[Entry] : Typed);
    switch (How) {
    case clReturn:
        // The field takes Return for itself: a dialog it does not confirm
        // is confirmed then with a click on OK.
        TypeKeysWhereFocused("\r");
        if (Form->ModalResult() == mrNone)
            ClickControl(Ok);
        break;
    case clClick: ClickControl(Ok); break;
    case clTabSpace:
        // A refusal on the way keeps the keyboard in the field: no Space then.
        for (int i = 0; i < 40 && !Ok->Focused(); ++i) {
            const size_t Told = A.MessageTexts().size();
            TypeKeysWhereFocused("\t");
            if (A.MessageTexts().size() != Told)
                break;
        }
        if (Ok->Focused())
            TypeKeysWhereFocused(" ");
        break;
    case clEscape: TypeKeysWhereFocused("\x1b"); break;
    case clCloseButton: ClickCloseButton(Form); break;
    }
    if (Form->ModalResult() == mrNone)
        return Stands();
    return mrNone;   // as the events left it
}

}  // namespace

TEST(DialogClose, EveryNumericDialogTakesOnlyWhatWasTypedHoweverItIsClosed)
{
    CloseRig G;
    for (const TNumericDialog& D : NumericDialogs()) {
        for (const TEntry Entry : {enWithin, enPast, enBlank, enSign, enPoint}) {
            if (D.Report)
                D.Report(G, Entry != enBlank);
            for (const TClose How : {clReturn, clClick, clTabSpace, clEscape, clCloseButton}) {
                const char* Typed = Entry == enWithin ? D.Within[How <= clTabSpace ? How : 0] : D.Past;
                if (Entry >= enSign)
                    Typed = NoNumber[Entry];
                SCOPED_TRACE(std::string(D.Form) + " " + D.Field + ", " + EntryNames[Entry] + " \"" +
                             (Entry == enBlank ? "" : Typed) + "\", " + CloseNames[How]);
                G.EndRunningTests();
                const std::string Before = D.Outcome(G);
                DialogAnswers A;
                A.MessageKeys("\r");
                int Round = 0;
                TStood Stood;
                A.Forms([&](TComponent* F) {
                    // The calibration that follows a syringe size is cancelled.
                    if (F->Name() != D.Form)
                        return static_cast<int>(mrCancel);
                    return WorkDialog(F, D, Entry, How, Typed, A, Round, Stood);
                });
                G.Action(D.Action)->Execute();
                const std::string After = D.Outcome(G);

                const bool Confirmed = How <= clTabSpace;
                if (Entry == enWithin && Confirmed) {
                    EXPECT_EQ(After, D.Taken[How]);
                    EXPECT_FALSE(Stood.Stood);
                    EXPECT_EQ(A.MessageTexts(), Strings{});
                    continue;
                }
                EXPECT_EQ(After, Before) << "a value nobody typed or confirmed was taken";
                EXPECT_EQ(A.KeyResults(), std::vector<int>(A.MessageTexts().size(), mrOk));
                if (!Confirmed) {
                    // Said nothing. Escape is the field's: it brings back
                    // what the field showed, and the dialog stands.
                    EXPECT_EQ(A.MessageTexts(), Strings{});
                    EXPECT_EQ(Stood.Stood, How == clEscape);
                    if (Stood.Stood) {
                        EXPECT_EQ(Stood.Text, Stood.Start);
                    }
                    continue;
                }
                // Refused: the dialog stands at the field, which holds what
                // was typed, and says why once.
                EXPECT_TRUE(Stood.Stood) << "the dialog closed on an entry it cannot take";
                EXPECT_TRUE(Stood.Focused);
                EXPECT_EQ(A.MessageTexts().size(), 1u) << testing::PrintToString(A.MessageTexts());
                if (!Stood.Stood || A.MessageTexts().empty())
                    continue;
                const std::string Told = A.MessageTexts()[0];
                if (Entry == enPast) {
                    EXPECT_EQ(Stood.Text, Typed);
                    EXPECT_EQ(Stood.State, esError);
                    EXPECT_EQ(Told, IcLimitRefusal(Typed, D.Limits));
                } else if (Entry >= enSign) {
                    // A whole-number field takes no point at all.
                    EXPECT_EQ(Stood.Text, Typed);
                    EXPECT_EQ(Told, IcCheckNumText(Typed, Stood.Base).Good ? IcBlankRefusal()
                                                                           : IcNumberRefusal(Typed, Typed));
                } else {
                    EXPECT_EQ(Stood.Text, "") << "the field shows a number nobody typed";
                    if (D.NeverReported)
                        EXPECT_EQ(Told.rfind(NotReportedNote, 0), 0u) << Told;
                    else
                        EXPECT_EQ(Told, IcBlankRefusal());
                }
            }
        }
        if (D.Report)
            D.Report(G, true);
    }
    // The settings file keeps the last stack taken.
    Find<TAction>(G.R.Form.get(), "actnSaveIniSettings")->Execute();
    EXPECT_EQ(G.R.IniValue("Settings", "Stacked Test"), "14");
}

// A number past its field's limits on one page of the Gas Calculator stays
// as typed when the page is turned away, by a click on the other tab (which
// takes the keyboard off the field, and so says why at once) or by the
// wheel over the tabs (which says nothing then): OK, clicked, turns back to
// the field's page, marks the entry, and says why once in all; nothing goes
// to the analyzer.
TEST(DialogClose, AnEntryRefusedOnAPageTurnedAwayKeepsTheCalculatorOpen)
{
    DeviceRig G;
    const struct {
        const char* Field;
        int Page;           // the field's page; the other is turned to
        const char* Typed;
        bool Wheel;         // turned by the wheel, else by a click on the tab
        std::string Told;
    } Cases[] = {
        {"eInspTemperature", 0, "150", false, IcLimitRefusal("150", "from 0 to 100")},
        {"eInspTemperature", 0, "150", true, IcLimitRefusal("150", "from 0 to 100")},
        {"eUG1MW", 1, "-5", false, IcLimitRefusal("-5", "from 0 up")},
        {"eUG1MW", 1, "-5", true, IcLimitRefusal("-5", "from 0 up")},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Field) + " " + C.Typed + (C.Wheel ? ", wheel" : ", tab clicked"));
        DialogAnswers A;
        A.MessageKeys("\r");
        int Round = 0;
        int PageShown = -1;
        std::string Shown, Marked;
        bool Focused = false;
        A.Forms([&](TComponent* F) {
            Application->ProcessMessages();
            auto* Pages = Find<TPageControl>(F, "pcPages");
            auto* Field = Find<TIcNumSpin>(F, C.Field);
            if (Round++ > 0) {
                PageShown = Pages->ActivePageIndex();
                Shown = Field->Text();
                Marked = Field->SelText();
                Focused = Field->Focused();
                ClickCloseButton(dynamic_cast<TForm*>(F));
                return static_cast<int>(mrNone);
            }
            // User Gas #1 chosen, so that its fields take entries.
            Pick(Find<TComboBox>(F, "eUG1Select"), 1);
            ClickTab(Pages, C.Page);
            ClickControl(Field);
            Field->SelectAll();
            TypeKeys(Field, C.Typed);
            if (C.Wheel)
                WheelOverTabs(Pages, C.Page == 0 ? -1 : 1);
            else
                ClickTab(Pages, 1 - C.Page);
            EXPECT_EQ(Pages->ActivePageIndex(), 1 - C.Page);
            ClickControl(Find<TButton>(F, "btnOK"));
            return static_cast<int>(mrNone);
        });
        G.Action("actnGasCalculator")->Execute();
        EXPECT_EQ(G.Sent(), Strings{}) << "a value nobody typed went to the analyzer";
        ASSERT_EQ(Round, 2) << "OK took the entry it cannot take";
        EXPECT_EQ(PageShown, C.Page);
        EXPECT_EQ(Shown, C.Typed);
        EXPECT_EQ(Marked, C.Typed);
        EXPECT_TRUE(Focused);
        EXPECT_EQ(A.MessageTexts(), Strings{C.Told});
        EXPECT_EQ(A.KeyResults(), std::vector<int>{mrOk});
    }
}

// Before the analyzer reports its gas settings, Gas Settings and Advanced
// Gas Settings show them blank with the note; OK on a record holding a value
// neither reported nor typed is refused however it comes (a click, Tab and
// Space, Return), with the note, once, and nothing goes out.
TEST(DialogClose, GasValuesNeverReportedAreNeverSent)
{
    DeviceRig G;   // no status frame yet
    const TNumericDialog Dialogs[] = {
        {"actnGasSettings", "dlgGasSettings", "eGasTemp", "btnOK", {"24", "24", "24"}, {}, "", "", true, {}},
        {"actnAdvancedGasSettings", "dlgAdvGasSettings", "eInspMW", "btnOk", {"28.5", "28.5", "28.5"}, {}, "", "", true,
         {}},
    };
    for (const TNumericDialog& D : Dialogs) {
        for (const TClose How : {clClick, clTabSpace, clReturn}) {
            SCOPED_TRACE(std::string(D.Form) + ", " + CloseNames[How]);
            DialogAnswers A;
            A.MessageKeys("\r");
            int Round = 0;
            TStood Stood;
            bool Noted = false;
            A.Forms([&](TComponent* F) {
                Noted = Find<TLabel>(F, "lblNotReported")->Visible();
                return WorkDialog(F, D, enWithin, How, D.Within[0], A, Round, Stood);
            });
            G.Action(D.Action)->Execute();
            EXPECT_EQ(Stood.Start, "") << "a value never reported is shown as a reading";
            EXPECT_TRUE(Noted);
            EXPECT_TRUE(Stood.Stood) << "OK took a record holding values nobody gave";
            ASSERT_EQ(A.MessageTexts().size(), 1u) << testing::PrintToString(A.MessageTexts());
            EXPECT_EQ(A.MessageTexts()[0].rfind(NotReportedNote, 0), 0u) << A.MessageTexts()[0];
            EXPECT_EQ(G.Sent(), Strings{}) << "a value nobody gave went to the analyzer";
        }
    }
}

// Cancel, however reached, leaves the Gas Calculator as it was when it
// opened: an entry committed on the way out (a click on Cancel takes the
// keyboard off the field first; Tab leaves it), or a preset chosen, is
// gone when it opens again, and its OK sends nothing of it.
TEST(DialogClose, ACancelledCalculatorKeepsNothingForALaterOk)
{
    DeviceRig G;
    // Every field's and list's text, as the dialog shows it.
    const auto Shown = [](TComponent* F) {
        std::string S;
        for (int i = 0; i < F->ComponentCount(); ++i) {
            if (auto* Spin = dynamic_cast<TIcNumSpin*>(F->Components(i)))
                S += Spin->Name() + "=" + Spin->Text() + " ";
            else if (auto* Combo = dynamic_cast<TComboBox*>(F->Components(i)))
                S += Combo->Name() + "=" + std::to_string(Combo->ItemIndex()) + " ";
        }
        return S;
    };
    const struct {
        const char* Name;
        std::function<void(TForm*)> Leave;
    } Cases[] = {
        {"30 typed, Cancel clicked",
         [](TForm* F) {
             auto* Field = Find<TIcNumSpin>(F, "eInspTemperature");
             ClickControl(Field);
             Field->SelectAll();
             TypeKeys(Field, "30");
             ClickControl(Find<TButton>(F, "btnCancel"));
         }},
        {"30 typed, Tab, close button",
         [](TForm* F) {
             auto* Field = Find<TIcNumSpin>(F, "eInspTemperature");
             ClickControl(Field);
             Field->SelectAll();
             TypeKeys(Field, "30\t");
             ClickCloseButton(F);
         }},
        {"preset chosen, Cancel clicked",
         [](TForm* F) {
             Pick(Find<TComboBox>(F, "eSettings"), 2);
             ClickControl(Find<TButton>(F, "btnCancel"));
         }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        DialogAnswers A;
        A.MessageKeys("\r");
        std::string First, Left, Again;
        int Round = 0;
        A.Forms([&](TComponent* F) {
            Application->ProcessMessages();
            auto* Form = dynamic_cast<TForm*>(F);
            if (Round++ == 0) {
                First = Shown(F);
                C.Leave(Form);
                Left = Shown(F);
            } else {
                Again = Shown(F);
                ClickControl(Find<TButton>(F, "btnCancel"));
            }
            return static_cast<int>(mrNone);
        });
        G.Action("actnGasCalculator")->Execute();
        G.Action("actnGasCalculator")->Execute();
        EXPECT_EQ(Round, 2);
        EXPECT_NE(Left, First) << "the case changed nothing";
        EXPECT_EQ(Again, First) << "what was cancelled came back";
        EXPECT_EQ(G.Sent(), Strings{});
        EXPECT_EQ(A.MessageTexts(), Strings{});
    }
}
