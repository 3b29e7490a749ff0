// The dialog answerer of every test (and benchmark): while it lives it
// answers the dialogs the test scripts, as the user would, and keeps what
// they asked; the answerer installed before it comes back when it ends.
//
// Rules are tried newest first; the first that takes a request answers it,
// so a later rule overrides an earlier one. A request no rule takes goes to
// the answerer installed before; with none, the dialog would show, so a test
// scripts each dialog it expects.
//
//   DialogAnswers Answers;
//   Answers.Messages(mrOk);                                  // every message box
//   Answers.MessageKeys("\r");                               // shown, Return pressed in it
//   Answers.SaveFile(Dir + "/run.zrp");                      // the save dialog ("" cancels)
//   Answers.Form("dlgRecord", mrOk, [](TComponent* F) { ... });
//   Answers.Dialog<TPrintDialog>(TDialogKind::Print, mrOk, [](TPrintDialog& D) { ... });
//   ... EXPECT_EQ(Answers.MessageTexts(), ...); EXPECT_EQ(Answers.Count(TDialogKind::ModalForm), 1);
#pragma once

#include "platform/core/Classes.h"
#include "platform/controls/DialogHook.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/testing/DialogAnswerer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DialogAnswers {
public:
    // Takes the request and fills the answer, or declines (false).
    using TReply = std::function<bool(const TDialogRequest& Request, TDialogAnswer& Answer)>;

    DialogAnswers()
    {
        FState->Before = SetDialogAnswerer([State = FState](const TDialogRequest& Request, TDialogAnswer& Answer) {
            return Take(*State, Request, Answer);
        });
    }
    // Every dialog answered with Result.
    explicit DialogAnswers(int Result) : DialogAnswers() { All(Result); }
    ~DialogAnswers() { SetDialogAnswerer(FState->Before); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    // ------------------------------------------------------------ rules
    // Any request: Reply decides.
    DialogAnswers& On(TReply Reply)
    {
        FState->Rules.push_back(std::make_shared<TReply>(std::move(Reply)));
        return *this;
    }
    // Requests of Kind: Reply decides.
    DialogAnswers& On(TDialogKind Kind, TReply Reply)
    {
        return On([Kind, Reply = std::move(Reply)](const TDialogRequest& Q, TDialogAnswer& A) {
            return Q.Kind == Kind && Reply(Q, A);
        });
    }
    // Every request: Result, and FileName for a file or folder dialog.
    DialogAnswers& All(int Result, std::string FileName = {})
    {
        return On([Result, FileName = std::move(FileName)](const TDialogRequest&, TDialogAnswer& A) {
            A.ModalResult = Result;
            A.FileName = FileName;
            return true;
        });
    }
    // Every request of Kind: Result, and FileName for a file or folder dialog.
    DialogAnswers& Kind(TDialogKind Kind, int Result, std::string FileName = {})
    {
        return On(Kind, [Result, FileName = std::move(FileName)](const TDialogRequest&, TDialogAnswer& A) {
            A.ModalResult = Result;
            A.FileName = FileName;
            return true;
        });
    }
    // Every message box: Result (its text is kept, as every request's is).
    DialogAnswers& Messages(int Result) { return Kind(TDialogKind::MessageBox, Result); }
    // Every message box is shown and answered by Keys pressed one at a time
    // where the keyboard is ("\r" Return, "\x1b" Esc), as a user at the
    // keyboard answers it; KeyResults() says what each box gave.
    DialogAnswers& MessageKeys(std::string Keys)
    {
        return On(TDialogKind::MessageBox, [Keys = std::move(Keys), State = std::weak_ptr<TState>(FState)](
                                               const TDialogRequest&, TDialogAnswer& A) {
            AnswerWithKeys(A, Keys, [State](int Result) {
                if (const auto S = State.lock())
                    S->KeyResults.push_back(Result);
            });
            return true;
        });
    }
    // Every message box that asks a question (Yes among its buttons): Result.
    DialogAnswers& Questions(int Result)
    {
        return On(TDialogKind::MessageBox, [Result](const TDialogRequest& Q, TDialogAnswer& A) {
            if ((Q.Buttons & TMsgDlgButtons{mbYes}.Bits()) == 0)
                return false;
            A.ModalResult = Result;
            return true;
        });
    }
    // The open or save dialog: FileName chosen with OK; "" cancels.
    DialogAnswers& OpenFile(std::string FileName) { return FileDialog(TDialogKind::OpenFile, std::move(FileName)); }
    DialogAnswers& SaveFile(std::string FileName) { return FileDialog(TDialogKind::SaveFile, std::move(FileName)); }
    // The colour dialog: Result, Color chosen, and Custom, when given, as
    // the custom colours it leaves ("ColorA=BBGGRR" ...).
    DialogAnswers& ColorDialog(int Result, int32_t Color, std::vector<std::string> Custom = {})
    {
        return On(TDialogKind::Color,
                  [Result, Color, Custom = std::move(Custom)](const TDialogRequest&, TDialogAnswer& A) {
                      A.ModalResult = Result;
                      A.Color = static_cast<unsigned>(Color);
                      if (!Custom.empty())
                          A.CustomColors = Custom;
                      return true;
                  });
    }
    // The print dialog: OK, printing to the file File.
    DialogAnswers& PrintToFile(std::string File)
    {
        return On(TDialogKind::Print, [File = std::move(File)](const TDialogRequest& Q, TDialogAnswer& A) {
            if (auto* D = dynamic_cast<TPrintDialog*>(Q.Dialog)) {
                D->SetPrintToFile(true);
                D->SetFileName(File);
            }
            A.ModalResult = mrOk;
            return true;
        });
    }
    // Every modal form: Act works its controls (the form as a TComponent,
    // for Find), then the form closes with Result.
    DialogAnswers& Forms(int Result, std::function<void(TComponent*)> Act = {})
    {
        return On(TDialogKind::ModalForm, [Result, Act = std::move(Act)](const TDialogRequest& Q, TDialogAnswer& A) {
            if (Act)
                Act(dynamic_cast<TComponent*>(Q.Dialog));
            A.ModalResult = Result;
            return true;
        });
    }
    // Every modal form: Act works its controls and gives the modal result.
    DialogAnswers& Forms(std::function<int(TComponent*)> Act)
    {
        return On(TDialogKind::ModalForm, [Act = std::move(Act)](const TDialogRequest& Q, TDialogAnswer& A) {
            A.ModalResult = Act(dynamic_cast<TComponent*>(Q.Dialog));
            return true;
        });
    }
    // The modal form named Name, as Forms.
    DialogAnswers& Form(std::string Name, int Result, std::function<void(TComponent*)> Act = {})
    {
        return On(TDialogKind::ModalForm,
                  [Name = std::move(Name), Result, Act = std::move(Act)](const TDialogRequest& Q, TDialogAnswer& A) {
                      if (Q.Name != Name)
                          return false;
                      if (Act)
                          Act(dynamic_cast<TComponent*>(Q.Dialog));
                      A.ModalResult = Result;
                      return true;
                  });
    }
    // A dialog of Kind that is a T: Act works it, then it closes with Result.
    template <class T>
    DialogAnswers& Dialog(TDialogKind Kind, int Result, std::function<void(T&)> Act)
    {
        return On(Kind, [Result, Act = std::move(Act)](const TDialogRequest& Q, TDialogAnswer& A) {
            T* D = dynamic_cast<T*>(Q.Dialog);
            if (!D)
                return false;
            if (Act)
                Act(*D);
            A.ModalResult = Result;
            return true;
        });
    }
    // No rules and nothing asked: a fresh start within the test.
    void Reset()
    {
        FState->Rules.clear();
        FState->Asked.clear();
        FState->KeyResults.clear();
    }

    // ------------------------------------------------------ what was asked
    // The requests answered, oldest first (Dialog may be gone by now).
    const std::vector<TDialogRequest>& Asked() const { return FState->Asked; }
    void ForgetAsked() { FState->Asked.clear(); }
    // How many requests of Kind were answered.
    int Count(TDialogKind Kind) const
    {
        int N = 0;
        for (const TDialogRequest& Q : FState->Asked)
            N += Q.Kind == Kind ? 1 : 0;
        return N;
    }
    // How many requests of the form or dialog named Name were answered.
    int Count(const std::string& Name) const
    {
        int N = 0;
        for (const TDialogRequest& Q : FState->Asked)
            N += Q.Name == Name ? 1 : 0;
        return N;
    }
    // The names of the requests of Kind answered (forms: the form's name),
    // oldest first.
    std::vector<std::string> Names(TDialogKind Kind) const
    {
        std::vector<std::string> Names;
        for (const TDialogRequest& Q : FState->Asked)
            if (Q.Kind == Kind)
                Names.push_back(Q.Name);
        return Names;
    }
    // What each box answered by keys (MessageKeys) gave, oldest first: the
    // button the keys pressed, mrNone where they left the box open.
    const std::vector<int>& KeyResults() const { return FState->KeyResults; }
    // The texts of the message boxes answered, oldest first.
    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> Texts;
        for (const TDialogRequest& Q : FState->Asked)
            if (Q.Kind == TDialogKind::MessageBox)
                Texts.push_back(Q.Text);
        return Texts;
    }

private:
    // Shared with the installed answerer, so a rule may add rules or end
    // the test's answerer while a dialog it answers is still open.
    struct TState {
        std::vector<std::shared_ptr<TReply>> Rules;
        std::vector<TDialogRequest> Asked;
        std::vector<int> KeyResults;
        TDialogAnswerer Before;
    };

    static bool Take(TState& State, const TDialogRequest& Request, TDialogAnswer& Answer)
    {
        for (size_t I = State.Rules.size(); I-- > 0;) {
            if (I >= State.Rules.size())
                continue;   // a rule before cleared them
            const std::shared_ptr<TReply> Rule = State.Rules[I];   // kept while it runs
            if ((*Rule)(Request, Answer)) {
                State.Asked.push_back(Request);
                return true;
            }
        }
        return State.Before && State.Before(Request, Answer);
    }

    DialogAnswers& FileDialog(TDialogKind Kind, std::string FileName)
    {
        const int Result = FileName.empty() ? mrCancel : mrOk;
        return this->Kind(Kind, Result, std::move(FileName));
    }

    std::shared_ptr<TState> FState = std::make_shared<TState>();
};
