/*
 * Checks the about box of the report dialogs. It verifies the label captions, and that clicking
 * the link label opens anything through the shell-open hook only once a web address is set. It
 * checks that ShowModal returns what the dialog answer handler supplies, and that the heading is a
 * navy shape with white bold text between two painted pictures. The rendered form is saved as a
 * test artifact.
 */
#include "report/dialogs/RpAbout.h"

#include "tests/support/Components.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/Artifacts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(AboutBox, ShowsTheVersionAndTheLinkOpensThroughTheShell)
{
    std::vector<std::string> Opened;
    // The hook records each requested address and reports success, so the click can be checked
    // without a real shell launch. It is reset with nullptr afterwards so it does not outlive this
    // test.
    SetShellOpenHook([&](const std::string& Url) {
        Opened.push_back(Url);
        return true;
    });
    TRpAboutBox Box(nullptr);
    EXPECT_EQ(Find<TLabel>(&Box, "Label1")->Caption(), "Version 4.04");
    EXPECT_EQ(Find<TLabel>(&Box, "VisitLabel")->Caption(), "Visit our web site for news, updates and help");
    auto* Link = Find<TLabel>(&Box, "Label3");
    // No web address has been set yet, so this click must record nothing.
    Link->OnClick(Link);
    EXPECT_TRUE(Opened.empty()) << "no address, nothing opened";
    Box.SetWebAddress("https://reports.invalid/");
    EXPECT_EQ(Link->Caption(), "https://reports.invalid/");
    Link->OnClick(Link);
    EXPECT_EQ(Opened, std::vector<std::string>{"https://reports.invalid/"});
    SetShellOpenHook(nullptr);

    DialogAnswers Answers;
    // The handler gives modal result 1 only when the request carries a dialog, so ShowModal
    // returning 1 shows the box went through the answer handler.
    Answers.On([](const TDialogRequest& R, TDialogAnswer& A) {
        A.ModalResult = R.Dialog ? 1 : 0;
        return true;
    });
    EXPECT_EQ(Box.ShowModal(), 1);
}

TEST(AboutBox, HeadingShowsTheLibrarysNameOnAShapeBetweenTwoPictures)
{
    TRpAboutBox Box(nullptr);
    auto* Name = Find<TLabel>(&Box, "Label4");
    EXPECT_EQ(Name->Caption(), "Banded report library");
    EXPECT_EQ(Name->Font()->Color(), clWhite);
    EXPECT_EQ(Name->Font()->Height(), -24);
    EXPECT_TRUE(Name->Font()->Style().Contains(fsBold));
    std::unique_ptr<TBitmap> Shot(Box.GetFormImage());
    Shot->SaveToFile(Artifact("report-about.png"));
    TCanvas* C = Shot->Canvas();
    // A point 4 pixels inside the name label's right edge, 4 pixels from the top, must show the
    // navy shape; a point lower on the form must not.
    EXPECT_EQ(C->Pixels(Name->Left() + Name->Width() - 4, 4), clNavy) << "the shape under the name";
    EXPECT_NE(C->Pixels(200, 100), clNavy) << "below the heading";
    for (const char* Picture : {"Picture1", "Picture2"}) {
        const TPaintBox* P = Find<TPaintBox>(&Box, Picture);
        int Drawn = 0;
        // Counts pixels inside each paint box that are not navy; more than 200 means a picture was
        // painted there, not just the shape showing through.
        for (int Y = P->Top(); Y < P->Top() + P->Height(); ++Y)
            for (int X = P->Left(); X < P->Left() + P->Width(); ++X)
                Drawn += C->Pixels(X, Y) != clNavy ? 1 : 0;
        EXPECT_GT(Drawn, 200) << Picture << " is drawn on the shape";
    }
}
