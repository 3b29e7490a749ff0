/*
 * Tests the process-wide dialog hook. SetDialogAnswerer installs a single callback and returns the
 * one it replaces. AnswerDialog hands each request to that callback and reports whether it
 * answered. AnsweredDialogs lists only the answered requests until ClearAnsweredDialogs empties
 * it. The fixture resets the answerer and the list before each test and removes the answerer
 * afterwards, because both persist across tests.
 */
#include "platform/testing/DialogAnswerer.h"

#include <gtest/gtest.h>

namespace {

// Builds a request with only its kind set, for calls where the other fields do not matter.
TDialogRequest Request(TDialogKind Kind)
{
    TDialogRequest r;
    r.Kind = Kind;
    return r;
}

class DialogHookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this reset, an answerer left by another test would answer the requests of this
        // one.
        SetDialogAnswerer(nullptr);
        ClearAnsweredDialogs();
    }
    void TearDown() override { SetDialogAnswerer(nullptr); }
};

TEST_F(DialogHookTest, AnswererSeesTheRequestAndItsAnswerComesBack)
{
    TDialogRequest seen;
    SetDialogAnswerer([&](const TDialogRequest& r, TDialogAnswer& a) {
        seen = r;
        a.ModalResult = 6;
        a.FileName = "/tmp/run 1.zrp";
        return true;
    });
    TDialogRequest req = Request(TDialogKind::SaveFile);
    req.Name = "dlgSave";
    req.Caption = "Save Recording";
    req.Filter = "Data files|*.zrp";
    req.InitialDir = "/tmp";
    TDialogAnswer answer;
    // The answerer's true return makes AnswerDialog return true, and the fields it wrote into the
    // answer come back to the caller unchanged.
    EXPECT_TRUE(AnswerDialog(req, answer));
    EXPECT_EQ(seen.Kind, TDialogKind::SaveFile);
    EXPECT_EQ(seen.Name, "dlgSave");
    EXPECT_EQ(seen.Filter, "Data files|*.zrp");
    EXPECT_EQ(answer.ModalResult, 6);
    EXPECT_EQ(answer.FileName, "/tmp/run 1.zrp");
    ASSERT_EQ(AnsweredDialogs().size(), 1u);
    EXPECT_EQ(AnsweredDialogs()[0].Caption, "Save Recording");
    ClearAnsweredDialogs();
    // Clearing empties the list of answered requests; it does not remove the answerer.
    EXPECT_TRUE(AnsweredDialogs().empty());
}

TEST_F(DialogHookTest, WithoutAnAnswerTheDialogFallsThrough)
{
    TDialogAnswer answer;
    // With no answerer installed, AnswerDialog returns false and records nothing.
    EXPECT_FALSE(AnswerDialog(Request(TDialogKind::MessageBox), answer));   // no answerer at all

    int asked = 0;
    SetDialogAnswerer([&](const TDialogRequest& r, TDialogAnswer&) {
        ++asked;
        return r.Kind == TDialogKind::MessageBox;   // answers message boxes only
    });
    EXPECT_FALSE(AnswerDialog(Request(TDialogKind::OpenFile), answer));
    EXPECT_TRUE(AnswerDialog(Request(TDialogKind::MessageBox), answer));
    // Both calls reach the answerer; only its false return makes the OpenFile request fall
    // through.
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(AnsweredDialogs().size(), 1u);   // only what was answered is listed
    EXPECT_EQ(AnsweredDialogs()[0].Kind, TDialogKind::MessageBox);
}

TEST_F(DialogHookTest, AnswererMayReplaceItselfWhileAnswering)
{
    std::vector<int> order;
    TDialogAnswerer second = [&](const TDialogRequest&, TDialogAnswer& a) {
        order.push_back(2);
        a.ModalResult = 2;
        return true;
    };
    // Expected to be false because SetUp removed any answerer, so the empty previous one is
    // returned.
    EXPECT_FALSE(SetDialogAnswerer([&](const TDialogRequest&, TDialogAnswer& a) {
        order.push_back(1);
        SetDialogAnswerer(second);   // destroys the running answerer's stored copy
        a.ModalResult = 1;
        return true;
    }));
    TDialogAnswer a1, a2;
    EXPECT_TRUE(AnswerDialog(Request(TDialogKind::ModalForm), a1));
    EXPECT_TRUE(AnswerDialog(Request(TDialogKind::ModalForm), a2));
    // The first request runs the first answerer to its end, even though it replaced itself; the
    // second request goes to the replacement.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(a1.ModalResult, 1);
    EXPECT_EQ(a2.ModalResult, 2);
    EXPECT_TRUE(static_cast<bool>(SetDialogAnswerer(nullptr)));   // hands back the one installed
}

}  // namespace
