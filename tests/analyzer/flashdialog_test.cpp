// The flash-load dialog driven through the dialog-answer hook, with the
// load itself running against the simulated boot loader.
#include "analyzer/dialogs/FlashLoadDialog.h"
#include "tests/analyzer/FlashRig.h"
#include "tests/support/Components.h"

#include <gtest/gtest.h>

namespace {

class FlashDialog : public FlashRig {
protected:
    void SetUp() override
    {
        FlashRig::SetUp();
        Dialog = std::make_unique<TdlgFlashLoad>(nullptr, Proto.get());
        Sending = [this] { return Dialog && Status().rfind("Flashing", 0) == 0; };
        WriteFiles(MakeHexFile(3, 1), MakeHexFile(5, 2));
        // The open dialog gets the next file of Choices.
        Dialogs.On([this](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind == TDialogKind::OpenFile) {
                Filters.push_back(R.Filter);
                A.FileName = Choices.empty() ? "" : Choices.front();
                if (!Choices.empty())
                    Choices.erase(Choices.begin());
                A.ModalResult = A.FileName.empty() ? mrCancel : mrOk;
                return true;
            }
            if (R.Kind == TDialogKind::ModalForm && R.Dialog == Dialog.get()) {
                A.ModalResult = OnShown ? OnShown() : mrCancel;
                return true;
            }
            return false;
        });
    }
    void TearDown() override
    {
        Dialog.reset();
        SetNowOverride({});
        FlashRig::TearDown();
    }

    // The dialog's controls by name.
    TButton* Button(const char* Name) { return Find<TButton>(Dialog.get(), Name); }
    TTimer* Timer(const char* Name) { return Find<TTimer>(Dialog.get(), Name); }
    std::string Caption(const char* Name) { return Find<TLabel>(Dialog.get(), Name)->Caption(); }
    std::string Page() { return Find<TNotebook>(Dialog.get(), "Notebook")->ActivePage(); }
    std::string EditText(const char* Name) { return Find<TEdit>(Dialog.get(), Name)->Text(); }
    // The status line above the progress bar.
    std::string Status() { return Caption("Label2"); }

    // Both files chosen and OK clicked; once the load is over, its close
    // timer fires at once rather than five seconds later.
    void LoadAndClose()
    {
        Button("btnCodeFile")->Click();
        Button("btnTextFile")->Click();
        Button("btnOk")->Click();
        EXPECT_TRUE(Timer("tmrDone")->Enabled());
        TTimer* Done = Timer("tmrDone");
        Done->OnTimer(Done);
    }

    std::unique_ptr<TdlgFlashLoad> Dialog;
    std::vector<std::string> Choices;
    std::vector<std::string> Filters;
    std::function<int()> OnShown;
};

}  // namespace

TEST_F(FlashDialog, OkIsEnabledOnlyOnceBothFilesAreChosen)
{
    struct Seen {
        bool OkAfterCode, OkAfterText;
        std::string CodeEdit, TextEdit;
    } S{};
    Choices = {CodePath, TextPath};
    OnShown = [&] {
        EXPECT_FALSE(Button("btnOk")->Enabled());
        EXPECT_EQ(Page(), "Select Files");
        Button("btnCodeFile")->Click();
        S.OkAfterCode = Button("btnOk")->Enabled();
        Button("btnTextFile")->Click();
        S.OkAfterText = Button("btnOk")->Enabled();
        S.CodeEdit = EditText("eCodeFile");
        S.TextEdit = EditText("eTextFile");
        return mrCancel;
    };
    EXPECT_EQ(Dialog->Execute(), flNothingSent);
    EXPECT_FALSE(S.OkAfterCode);
    EXPECT_TRUE(S.OkAfterText);
    EXPECT_EQ(S.CodeEdit, "code.hex");
    EXPECT_EQ(S.TextEdit, "text.hex");
    EXPECT_EQ(Dialog->CodeFile(), CodePath);
    EXPECT_EQ(Filters, (std::vector<std::string>{"Hex File|*.hex", "Hex File|*.hex"}));

    // Opened again, it starts over.
    OnShown = [&] {
        EXPECT_EQ(EditText("eCodeFile"), "");
        EXPECT_FALSE(Button("btnOk")->Enabled());
        return mrCancel;
    };
    EXPECT_EQ(Dialog->Execute(), flNothingSent);
    EXPECT_EQ(Dialog->TextFile(), "");
    EXPECT_TRUE(Sim.Received().empty());
}

TEST_F(FlashDialog, RunsTheLoadShowsTheTimeAndClosesWhenDone)
{
    // The wall clock shows 3 minutes 7 seconds more once the boot loader has
    // had the end of the load.
    const TDateTime Start = EncodeDate(2026, 3, 4) + EncodeTime(10, 0, 0, 0);
    SetNowOverride([this, Start] {
        const bool Done = Sim.BootLoader().CurrentPhase() == sim::SimBootLoader::Phase::Done;
        return Done ? Start + EncodeTime(0, 3, 7, 0) : Start;
    });
    Choices = {CodePath, TextPath};
    bool TimersRight = false;
    OnShown = [&] {
        Button("btnCodeFile")->Click();
        Button("btnTextFile")->Click();
        Button("btnOk")->Click();
        // Back from the load: the dialog waits for its close timer.
        EXPECT_EQ(Page(), "Status");
        EXPECT_FALSE(Button("btnOk")->Visible());
        EXPECT_FALSE(Button("btnCancel")->Visible());
        TimersRight = !Timer("tmrElapseTime")->Enabled() && Timer("tmrDone")->Enabled() &&
                      Timer("tmrDone")->Interval() == 5000;
        EXPECT_EQ(Dialog->ModalResult(), mrNone);
        TTimer* Done = Timer("tmrDone");
        Done->OnTimer(Done);
        EXPECT_FALSE(Done->Enabled());
        return mrNone;  // the form's own result
    };

    EXPECT_EQ(Dialog->Execute(), flLoaded);

    EXPECT_TRUE(TimersRight);
    EXPECT_EQ(Caption("lblSendTime"), "00:03:07");
    EXPECT_EQ(Status(), "Flashing Code File");
    EXPECT_EQ(Caption("lblLines"), "10 of 10 acknowledged");
    EXPECT_EQ(Caption("lblNacks"), "0");
    EXPECT_EQ(Sim.BootLoader().Records(), Expected);
    EXPECT_TRUE(Dialogs.MessageTexts().empty());
}

// A failed load is told with its reason and what the analyzer holds now:
// a file refused before anything was sent leaves the firmware as it was; a
// record refused after the erase leaves none whole. The dialog still
// closes by itself, and its result says which.
TEST_F(FlashDialog, AFailedLoadSaysWhatTheAnalyzerHoldsNow)
{
    const struct {
        const char* What;
        bool BadFile;   // else the boot loader refuses the code file's second record
        TFlashLoadResult Result;
        std::string Says;
    } Cases[] = {
        {"bad file", true, flNothingSent,
         "line 5: checksum error.\nNothing was sent to the analyzer: it keeps the firmware it has"},
        {"record refused", false, flFailed,
         "record 2 was not acknowledged. The firmware load was stopped.\nThe analyzer's flash was erased"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Dialogs.ForgetAsked();
        Sim.ClearReceived();
        WriteFiles(MakeHexFile(3, 1), MakeHexFile(5, 2));
        if (C.BadFile)
            CodePath = Dir.Write("code.hex", MakeHexFile(3, 1).Text + ":0400100011223344" "43\r\n");
        else
            Sim.BootLoader().NakRecord(5, 5);
        Choices = {CodePath, TextPath};
        OnShown = [&] {
            LoadAndClose();
            return mrNone;
        };

        EXPECT_EQ(Dialog->Execute(), C.Result);

        EXPECT_EQ(Status(), "Flash Load Failed");
        ASSERT_EQ(Dialogs.MessageTexts().size(), 1u);
        EXPECT_NE(Dialogs.MessageTexts()[0].find(C.Says), std::string::npos) << Dialogs.MessageTexts()[0];
        EXPECT_EQ(Sim.Received().empty(), C.BadFile);
    }
}

// The line unplugged before the erase and during the records: the box says
// the port went away and what the analyzer holds now, and its counts are
// those the dialog shows.
TEST_F(FlashDialog, AnUnplugIsSaidAsSuchWithWhatTheAnalyzerHolds)
{
    using P = sim::SimBootLoader::Phase;
    const struct {
        const char* What;
        std::function<bool(const sim::SimBootLoader&)> When;
        TFlashLoadResult Result;
        std::string Holds;
    } Cases[] = {
        {"before the erase", [](const sim::SimBootLoader& B) { return B.CurrentPhase() == P::Woken; },
         flPortGoneBeforeErase, "No firmware was loaded: the analyzer keeps the firmware it has."},
        {"during the records", [](const sim::SimBootLoader& B) { return B.RecordsReceived() >= 5; }, flPortGone,
         "The analyzer's flash was erased for the load, so it holds no whole firmware now"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Dialogs.ForgetAsked();
        Choices = {CodePath, TextPath};
        UnplugWhen(C.When);
        OnShown = [&] {
            LoadAndClose();
            return mrNone;
        };

        EXPECT_EQ(Dialog->Execute(), C.Result);

        EXPECT_EQ(Status(), "Flash Load Failed");
        ASSERT_EQ(Dialogs.MessageTexts().size(), 1u);
        const std::string Said = Dialogs.MessageTexts()[0];
        EXPECT_EQ(Said.rfind("The analyzer's port went away during the firmware load, ", 0), 0u) << Said;
        EXPECT_NE(Said.find(C.Holds), std::string::npos) << Said;
        EXPECT_EQ(Said.find("not acknowledged"), std::string::npos) << Said;
        // "A of S acknowledged" on the dialog, "A of S records sent were
        // acknowledged" in the box.
        if (C.Result == flPortGone) {
            const std::string Lines = Caption("lblLines");
            ASSERT_EQ(Lines.size() > 13 ? Lines.substr(Lines.size() - 13) : "", " acknowledged") << Lines;
            EXPECT_NE(Said.find(": " + Lines.substr(0, Lines.size() - 13) + " records sent were acknowledged."),
                      std::string::npos)
                << Said << "\n" << Lines;
        }
        ASSERT_NO_FATAL_FAILURE(Replug());
    }
}
