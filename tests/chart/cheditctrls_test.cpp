// The small editor controls: the colour button's swatch and its dialog, the
// custom colours kept between colour dialogs, and the flat combo box.
#include "chart/tools/ChEditCtrls.h"
#include "tests/chart/ChartRig.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/streaming/PublishedProps.h"
#include "platform/core/ScopeGuard.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/Artifacts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An object with one published colour, as the chart's pens and brushes have.
class TSwatchHolder : public TPersistent {
    OZ_CLASS(TSwatchHolder, TPersistent);

public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    // Publishes Color as an integer property with colour identifiers, so a linked TButtonColor can
    // read and write it by name.
    static void Publish(TPublisher<TSwatchHolder>& P)
    {
        P.Integer("Color", &TSwatchHolder::Color, &TSwatchHolder::SetColor).Idents(ColorIdents());
    }

private:
    TColor FColor = clBlack;
};

// A form holding controls at the top left, read back as its picture.
struct TControlForm {
    // The application must exist before a form is made. A white 240x120 form gives a plain
    // background to compare the swatch pixels against.
    TControlForm()
    {
        EnsureApplication();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 240, 120);
        Form->SetColor(clWhite);
    }
    // The returned bitmap is taken over by the unique_ptr and freed with it.
    std::unique_ptr<TBitmap> Picture() { return std::unique_ptr<TBitmap>(Form->GetFormImage()); }
    std::unique_ptr<TForm> Form;
};

} // namespace

TEST(EditColor, CustomColoursChosenInOneDialogAreOfferedInTheNext)
{
    // The custom colours are shared between dialogs, so they are freed at the start and at the end
    // to keep other tests unaffected.
    FreeChCustomEditColors();
    DialogAnswers Answers;
    // Queues the answer for the next colour dialog: the result, the chosen colour and the custom
    // colours to hand back.
    Answers.ColorDialog(mrOk, clRed, {"ColorA=FF0000", "ColorB=00FF00"});
    EXPECT_EQ(ChCustomEditColors(), nullptr);
    // The first accepted dialog returns its colour and keeps its custom colours for later dialogs.
    EXPECT_EQ(EditColor(nullptr, clBlue), clRed);
    ASSERT_EQ(Answers.Asked().size(), 1u);
    EXPECT_TRUE(Answers.Asked()[0].CustomColors.empty()) << "the first dialog starts without custom colours";
    ASSERT_NE(ChCustomEditColors(), nullptr);

    // A cancelled dialog returns the colour passed in.
    Answers.ColorDialog(mrCancel, clRed);
    EXPECT_EQ(EditColor(nullptr, clBlue), clBlue) << "cancelled: the colour given";
    ASSERT_EQ(Answers.Asked().size(), 2u);
    EXPECT_EQ(Answers.Asked()[1].CustomColors, (std::vector<std::string>{"ColorA=FF0000", "ColorB=00FF00"}));
    EXPECT_EQ(ChCustomEditColors()->Count(), 2) << "a cancelled dialog keeps them";

    // Only a changed colour counts as an edit.
    Answers.ColorDialog(mrOk, clBlue);
    TColor C = clBlue;
    // Accepting the same colour reports no edit and leaves C unchanged; accepting another colour
    // reports true and writes it to C.
    EXPECT_FALSE(EditColorDialog(nullptr, C));
    Answers.ColorDialog(mrOk, clLime);
    EXPECT_TRUE(EditColorDialog(nullptr, C));
    EXPECT_EQ(C, clLime);
    FreeChCustomEditColors();
}

TEST(ColorDialog, CustomColoursTravelInTheRequestAndTheAnswer)
{
    DialogAnswers Answers;
    Answers.ColorDialog(mrOk, clBlack, {"ColorP=123456"});
    TColorDialog D(nullptr);
    // The dialog's own custom colours go out in the request, and the answer's list replaces them,
    // leaving only ColorP.
    D.CustomColors()->Add("ColorA=0000FF");
    ASSERT_TRUE(D.Execute());
    ASSERT_EQ(Answers.Asked().size(), 1u);
    EXPECT_EQ(Answers.Asked()[0].CustomColors, std::vector<std::string>{"ColorA=0000FF"});
    EXPECT_EQ(D.CustomColors()->Count(), 1);
    EXPECT_EQ(D.CustomColors()->Values("ColorP"), "123456");
}

TEST(ButtonColor, ShowsTheLinkedColourAsASwatch)
{
    TControlForm F;
    TSwatchHolder Holder;
    Holder.SetColor(clLime);
    // The form owns the button and frees it.
    auto* B = new TButtonColor(F.Form.get());
    B->SetParent(F.Form.get());
    B->SetCaption("Color...");
    EXPECT_EQ(B->Width(), 75);
    EXPECT_EQ(B->Height(), 25);
    auto Plain = F.Picture();
    // (62,13) lies in the swatch area at the right of the 75x25 button.
    EXPECT_NE(PixelOf(*Plain, 62, 13), clLime) << "linked to nothing: no swatch";

    B->LinkProperty(&Holder, "Color");
    ASSERT_NE(B->LinkedProperty(), nullptr);
    EXPECT_EQ(B->GetChColor(), clLime);
    auto Linked = F.Picture();
    EXPECT_EQ(PixelOf(*Linked, 62, 13), clLime);
    EXPECT_NE(PixelOf(*Linked, 50, 13), clLime) << "the swatch keeps to the right of the face";
    Linked->SaveToFile(Artifact("editor_button_color.png"));

    // A reading event comes first.
    B->GetColorProc = [] { return clRed; };
    EXPECT_EQ(PixelOf(*F.Picture(), 62, 13), clRed);
    B->GetColorProc = nullptr;

    // Unlinking drops the instance, and the swatch disappears.
    B->LinkProperty(nullptr, "Color");
    EXPECT_EQ(B->LinkedInstance(), nullptr);
    EXPECT_NE(PixelOf(*F.Picture(), 62, 13), clLime);
}

TEST(ButtonColor, OnlyAChangedColourIsWrittenAndClicks)
{
    TControlForm F;
    TSwatchHolder Holder;
    Holder.SetColor(clLime);
    auto* B = new TButtonColor(F.Form.get());
    B->SetParent(F.Form.get());
    B->LinkProperty(&Holder, "Color");
    int Clicks = 0;
    B->OnClick = [&](TObject*) { ++Clicks; };
    DialogAnswers Answers;

    struct TCase {
        const char* What;
        int Result;
        TColor Chosen;
        TColor After;
        int Clicks;
    };
    // Each click opens the dialog, but only a new colour is written back and fires OnClick.
    const TCase Cases[] = {
        {"cancelled", mrCancel, clRed, clLime, 0},
        {"the same colour again", mrOk, clLime, clLime, 0},
        {"another colour", mrOk, clRed, clRed, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Clicks = 0;
        Answers.ColorDialog(C.Result, C.Chosen);
        B->Click();
        EXPECT_EQ(Holder.Color(), C.After);
        EXPECT_EQ(Clicks, C.Clicks);
    }
    EXPECT_EQ(Answers.Asked().back().Kind, TDialogKind::Color);
    EXPECT_EQ(PixelOf(*F.Picture(), 62, 13), clRed) << "the swatch shows the new colour";

    // Without a linked object it is a plain button.
    B->LinkProperty(nullptr, "");
    const size_t Asked = Answers.Asked().size();
    Clicks = 0;
    B->Click();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Answers.Asked().size(), Asked) << "no dialog";
}

TEST(ComboFlat, FlatUntilHovered)
{
    TControlForm F;
    auto* Flat = new TComboFlat(F.Form.get());
    Flat->SetParent(F.Form.get());
    Flat->SetBounds(10, 10, 120, 21);
    Flat->AddItem("Solid", nullptr);
    Flat->AddItem("Dash", nullptr);
    Flat->SetItemIndex(0);
    // A plain drop-down list of the same size, used as the reference for the flat combo's hovered
    // border.
    auto* Plain = new TComboBox(F.Form.get());
    Plain->SetParent(F.Form.get());
    Plain->SetStyle(csDropDownList);
    Plain->SetBounds(10, 50, 120, 21);
    Plain->Items()->Add("Solid");
    Plain->Items()->Add("Dash");
    Plain->SetItemIndex(0);
    EXPECT_EQ(Flat->Style(), csDropDownList);
    EXPECT_EQ(Flat->Height(), 21);
    EXPECT_EQ(Flat->ItemHeight(), 13);
    EXPECT_GT(Flat->DropDownButtonWidth(), 0);

    // Reads row Top across the combos' 120-pixel width, starting at x 10.
    const auto Frame = [](const TBitmap& B, int Top) {
        std::vector<TColor> Edge;
        for (int X = 10; X < 130; ++X)
            Edge.push_back(PixelOf(B, X, Top));
        return Edge;
    };
    auto Idle = F.Picture();
    Idle->SaveToFile(Artifact("editor_combo_flat.png"));
    for (TColor C : Frame(*Idle, 10))
        EXPECT_EQ(C, ColorToRGB(clBtnFace)) << "the flat frame covers the border";

    // Simulates the mouse entering, which switches the combo to the platform's border.
    Flat->WidgetMouseEnter();
    EXPECT_TRUE(Flat->MouseInControl());
    auto Hovered = F.Picture();
    EXPECT_EQ(Frame(*Hovered, 10), Frame(*Hovered, 50)) << "hovered: the platform's own border";

    // Leaving restores the idle frame.
    Flat->WidgetMouseLeave();
    EXPECT_EQ(Frame(*F.Picture(), 10), Frame(*Idle, 10));
}
