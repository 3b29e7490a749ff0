// The chart panel: chart rectangle layout, repainting through the setter
// helpers, listeners and mouse cancelling, border and bevels, and the extended
// panel's background, back image and rubber band.
#include "chart/engine/ChProcs.h"
#include "chart/panel/Chart.h"
#include "platform/application/Application.h"
#include "platform/streaming/Filer.h"
#include "platform/controls/Forms.h"
#include "platform/streaming/Streams.h"
#include "tests/chart/ChartRig.h"
#include "tests/support/Bitmaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A panel that paints its own background as the chart does, and records
// the chart rectangle of each pass.
class TTestPanel : public TCustomChPanelExtended {
public:
    // Counts each InternalDraw pass and paints the background through PanelPaint, so tests can
    // read pixels and the chart rectangle after a draw.
    explicit TTestPanel(TComponent* AOwner = nullptr) : TCustomChPanelExtended(AOwner) {}
    void InternalDraw(const TRect& UserRect) override
    {
        ++Passes;
        PanelPaint(UserRect);
    }
    int Passes = 0;
};

std::unique_ptr<TTestPanel> NewPanel()
{
    EnsureApplication();
    return std::make_unique<TTestPanel>();
}

// A picture of W x H in one colour with a marked top-left pixel.
std::unique_ptr<TBitmap> Picture(int W, int H, TColor Fill, TColor Corner)
{
    // The marked corner shows where the picture's origin lands and how large it is drawn once
    // stretched.
    auto B = FilledBitmap(W, H, Fill);
    B->Canvas()->SetPixels(0, 0, Corner);
    return B;
}

}  // namespace

// Each side is cut in by its margin, then by one pixel for the default bevel and one more when the
// border is visible. Percent margins are taken of the width for left and right, and of the height
// for top and bottom.
TEST(ChartPanel, ChartRectLiesInsideBevelBorderAndMargins)
{
    struct TCase {
        const char* Name;
        TChUnits Units;
        int Left, Top, Right, Bottom;
        bool BorderVisible;
        TRect Expected;
    };
    // Percent case on 400 x 250: 3% of 400 = 12 and 4% of 250 = 10, giving 13, 11, 400 - 12 - 1 =
    // 387 and 239. Crossed: Right = 400 - 300 - 1 = 99 < 301, so it becomes 302. Equal: Right =
    // 200 = Left, so it becomes 200 + 400 = 600. Negative: Left = -19 is held at 0.
    const TCase Cases[] = {
        {"percent", muPercent, 3, 4, 3, 4, false, {13, 11, 387, 239}},
        {"pixels", muPixels, 3, 4, 3, 4, false, {4, 5, 396, 245}},
        {"border adds its width", muPixels, 3, 4, 3, 4, true, {5, 6, 395, 244}},
        // Right falls left of Left: one pixel wide; equal: as wide as the control.
        {"crossed", muPixels, 300, 200, 300, 200, false, {301, 201, 302, 202}},
        {"equal", muPixels, 199, 124, 199, 124, false, {200, 125, 600, 375}},
        {"negative margins stay inside", muPixels, -20, -20, 0, 0, false, {0, 0, 399, 249}},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        auto P = NewPanel();
        P->SetMarginUnits(K.Units);
        P->SetMarginLeft(K.Left);
        P->SetMarginTop(K.Top);
        P->SetMarginRight(K.Right);
        P->SetMarginBottom(K.Bottom);
        P->Border()->SetVisible(K.BorderVisible);
        TBitmap B(400, 250);
        P->NonBufferDraw(B.Canvas(), {0, 0, 400, 250});
        EXPECT_EQ(P->PanelBounds, (TRect{0, 0, 400, 250}));
        EXPECT_EQ(P->ChartRect, K.Expected);
        EXPECT_EQ(P->ChartWidth, K.Expected.Width());
        EXPECT_EQ(P->ChartHeight, K.Expected.Height());
        EXPECT_EQ(P->Passes, 1);
    }
}

// Each helper stores the new value. It marks the panel stale only when the value differs and
// RepaintOnChange is set. A double that differs by 1e-7 counts as a change, and a border pen
// change reaches the panel the same way.
TEST(ChartPanel, SetterHelpersRepaintOnlyOnAChangeAndNeverWhileRepaintIsOff)
{
    auto P = NewPanel();
    int I = 5;
    double D = 1.5;
    bool Flag = false;
    std::string S = "a";
    TColor C = clRed;
    struct TStep {
        const char* Name;
        std::function<void()> Set;
        bool Repaints;
    };
    const std::vector<TStep> Steps = {
        {"same integer", [&] { P->SetIntegerProperty(I, 5); }, false},
        {"new integer", [&] { P->SetIntegerProperty(I, 6); }, true},
        {"same double", [&] { P->SetDoubleProperty(D, 1.5); }, false},
        {"new double", [&] { P->SetDoubleProperty(D, 1.5000001); }, true},
        {"new boolean", [&] { P->SetBooleanProperty(Flag, true); }, true},
        {"same string", [&] { P->SetStringProperty(S, "a"); }, false},
        {"new colour", [&] { P->SetColorProperty(C, clBlue); }, true},
        {"new margin", [&] { P->SetMarginTop(9); }, true},
        {"same margin units", [&] { P->SetMarginUnits(muPercent); }, false},
        {"border pen change", [&] { P->Border()->SetColor(clRed); }, true},
    };
    for (const bool Repaint : {true, false}) {
        // Values, margin and border colour are reset each round so every "new" step is a real
        // change: 4 and clBlack differ from the 9 and clRed that the steps set.
        I = 5, D = 1.5, Flag = false, S = "a", C = clRed;
        P->SetMarginTop(4);
        P->Border()->SetColor(clBlack);
        P->RepaintOnChange = Repaint;
        for (const TStep& Step : Steps) {
            SCOPED_TRACE(std::string(Step.Name) + (Repaint ? "" : " (repaint off)"));
            // A fresh draw clears staleness, so whatever IsStale shows next comes from the step
            // alone.
            DrawOnce(*P);
            ASSERT_FALSE(IsStale(*P));
            Step.Set();
            EXPECT_EQ(IsStale(*P), Repaint && Step.Repaints);
        }
    }
    // With repainting off the values are stored all the same.
    EXPECT_EQ(I, 6);
    EXPECT_EQ(C, clBlue);
    EXPECT_EQ(P->MarginTop(), 9);
}

namespace {

// Logs each event as name and kind; an event that is not a mouse event is logged as "3d", the only
// other kind this test raises. A cancelling recorder sets MouseCancelled on a mouse down.
class TRecorder : public IChEventListener {
public:
    TRecorder(TCustomChPanel* APanel, std::vector<std::string>& ALog, std::string AName, bool ACancels)
        : Panel(APanel), Log(ALog), Name(std::move(AName)), Cancels(ACancels)
    {
    }
    void ReceiveEvent(TChEvent* Event) override
    {
        EXPECT_EQ(Event->Sender, Panel);
        std::string Kind = "3d";
        if (auto* M = dynamic_cast<TChMouseEvent*>(Event))
            Kind = M->Kind == meDown ? "down" : M->Kind == meUp ? "up" : "move";
        Log.push_back(Name + ":" + Kind);
        if (Cancels && Kind == "down")
            Panel->MouseCancelled = true;
    }
    TCustomChPanel* Panel;
    std::vector<std::string>& Log;
    std::string Name;
    bool Cancels;
};

}  // namespace

// Add answers the listener's index; adding A again answers 0 without a second entry, since A is
// logged once per event. A cancels the mouse down, so B is skipped, yet the OnMouseDown handler
// still runs once. The first SetView3D(false) changes the view and tells both listeners; the
// second changes nothing and tells no one.
TEST(ChartPanel, ListenersHearEventsInOrderUntilAMouseDownIsCancelled)
{
    auto P = NewPanel();
    std::vector<std::string> Log;
    TRecorder A(P.get(), Log, "A", true), B(P.get(), Log, "B", false);
    EXPECT_EQ(P->Listeners.Add(&A), 0);
    EXPECT_EQ(P->Listeners.Add(&B), 1);
    EXPECT_EQ(P->Listeners.Add(&A), 0);

    int Handler = 0;
    P->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Handler; };
    P->WidgetMouseDown(mbLeft, {}, 10, 10, false);
    // The flag left set by the mouse down also stops the mouse up after A.
    P->WidgetMouseUp(mbLeft, {}, 10, 10);
    // A move resets it.
    P->WidgetMouseMove({}, 11, 11);
    P->SetView3D(false);
    P->SetView3D(false);
    EXPECT_EQ(Handler, 1);
    EXPECT_EQ(Log, (std::vector<std::string>{"A:down", "A:up", "A:move", "B:move", "A:3d", "B:3d"}));

    // Remove answers the index the listener had, or -1 when it is not there.
    EXPECT_EQ(P->Listeners.Remove(&A), 0);
    EXPECT_EQ(P->Listeners.Remove(&A), -1);
    Log.clear();
    P->WidgetMouseDown(mbLeft, {}, 10, 10, false);
    EXPECT_EQ(Log, (std::vector<std::string>{"B:down"}));
}

// Only "bsSingle" shows the border; "bsNone" and an empty identifier hide it, and BorderStyle
// follows the border's visibility. bsSingle comes again after bsNone to check that it turns the
// border back on.
TEST(ChartPanel, StoredBorderStyleShowsTheBorderOnlyForSingle)
{
    auto P = NewPanel();
    for (const auto& [Ident, Visible] :
         std::vector<std::pair<std::string, bool>>{{"bsSingle", true}, {"bsNone", false}, {"bsSingle", true},
                                                   {"", false}}) {
        P->ReadBorderStyle(Ident);
        EXPECT_EQ(P->Border()->Visible(), Visible) << Ident;
        EXPECT_EQ(P->BorderStyle(), Visible ? bsSingle : bsNone);
    }
}

TEST(ChartPanel, BorderAndBevelFrameTheColouredBackground)
{
    auto P = NewPanel();
    P->SetColor(clYellow);
    P->Border()->SetVisible(true);
    P->Border()->SetColor(clRed);
    TBitmap B(400, 250);
    P->NonBufferDraw(B.Canvas(), {0, 0, 400, 250});
    // The one-pixel border takes the outermost ring, so both far corners are red.
    EXPECT_EQ(PixelOf(B, 0, 0), clRed);
    EXPECT_EQ(PixelOf(B, 399, 249), clRed);
    // The raised bevel inside the border: highlight on top, shadow at the bottom.
    EXPECT_EQ(PixelOf(B, 5, 1), ColorToRGB(clBtnHighlight));
    // System colours go through ColorToRGB before they can be compared with a pixel.
    EXPECT_EQ(PixelOf(B, 5, 248), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelOf(B, 200, 125), clYellow);
}

TEST(ExtendedPanel, BackImageIsStretchedTiledCentredOrPlaced)
{
    struct TCase {
        const char* Name;
        TChBackImageMode Mode;
        std::vector<TPoint> Corners;   // where the picture's marked pixel lands
        std::vector<TPoint> Background;
    };
    // The panel has no bevel; the picture is 100 x 60.
    const TCase Cases[] = {
        {"tile", pbmTile, {{0, 0}, {100, 0}, {200, 0}, {0, 60}, {200, 120}}, {}},
        {"centre", pbmCenter, {{75, 35}}, {{74, 35}, {75, 34}, {175, 35}, {75, 95}}},
        {"custom", pbmCustom, {{10, 20}}, {{9, 20}, {110, 20}, {10, 80}}},
        {"stretch", pbmStretch, {{0, 0}, {1, 1}}, {}},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        auto P = NewPanel();
        P->SetBevelOuter(bvNone);
        P->SetColor(clWhite);
        const auto Pic = Picture(100, 60, clBlue, clRed);
        P->BackImage()->Assign(Pic.get());
        P->SetBackImageMode(K.Mode);
        // Left and Top are set in every case, but only the custom placement uses them: tile and
        // stretch start at 0 and centre at 75.
        P->BackImage()->SetLeft(10);
        P->BackImage()->SetTop(20);
        TBitmap B(250, 130);
        P->NonBufferDraw(B.Canvas(), {0, 0, 250, 130});
        for (const TPoint& C : K.Corners)
            EXPECT_EQ(PixelOf(B, C.X, C.Y), clRed) << C.X << "," << C.Y;
        for (const TPoint& C : K.Background)
            EXPECT_EQ(PixelOf(B, C.X, C.Y), clWhite) << C.X << "," << C.Y;
        // Tiles and the stretched picture reach the far corner.
        if (K.Mode == pbmTile || K.Mode == pbmStretch) {
            // For tile, 249,129 falls 49,9 into the copy at 200,120, clear of its marked pixel.
            EXPECT_EQ(PixelOf(B, 249, 129), clBlue);
        }
    }
}

TEST(ExtendedPanel, EmptyBackImagePaintsOnlyTheColour)
{
    auto P = NewPanel();
    EXPECT_FALSE(P->HasBackImage());
    // Asking for the mode creates an empty picture object.
    P->SetBackImageMode(pbmTile);
    EXPECT_EQ(P->BackImageMode(), pbmTile);
    // With an empty picture, Inside and Transp read false even after being set true.
    P->SetBackImageInside(true);
    EXPECT_FALSE(P->BackImageInside());
    EXPECT_FALSE(P->BackImageTransp());
    P->SetBackImageTransp(true);
    EXPECT_FALSE(P->BackImageTransp());
    P->SetBevelOuter(bvNone);
    P->SetColor(clLime);
    TBitmap B(60, 40);
    P->NonBufferDraw(B.Canvas(), {0, 0, 60, 40});
    EXPECT_EQ(PixelOf(B, 0, 0), clLime);
    EXPECT_EQ(PixelOf(B, 59, 39), clLime);

    const auto Pic = Picture(10, 10, clBlue, clBlue);
    P->SetBackImage(P->BackImage());   // itself: nothing changes
    P->BackImage()->Assign(Pic.get());
    EXPECT_TRUE(P->HasBackImage());
    // Passing nullptr drops the picture, so HasBackImage is false again.
    P->SetBackImage(nullptr);
    EXPECT_FALSE(P->HasBackImage());
}

// Printing reads false again after the call. The print leaves out the panel colour and the bevel,
// so the page stays white, but it still paints a visible gradient and the back image; the 20 x 20
// picture at 100,100 covers 105,105.
TEST(ExtendedPanel, PrintedPanelLeavesOutColourAndBevelsButKeepsGradientAndImage)
{
    for (const bool Gradient : {false, true}) {
        SCOPED_TRACE(Gradient ? "gradient" : "colour");
        auto P = NewPanel();
        P->SetColor(clYellow);
        if (Gradient) {
            P->Gradient()->SetVisible(true);
            P->Gradient()->SetStartColor(clRed);
            P->Gradient()->SetEndColor(clRed);
        }
        const auto Pic = Picture(20, 20, clBlue, clBlue);
        P->BackImage()->Assign(Pic.get());
        P->SetBackImageMode(pbmCustom);
        P->BackImage()->SetLeft(100);
        P->BackImage()->SetTop(100);
        P->SetPrintProportional(false);
        TBitmap Page(400, 250);
        P->PrintPartialCanvas(Page.Canvas(), {0, 0, 400, 250});
        EXPECT_FALSE(P->Printing);
        EXPECT_EQ(PixelOf(Page, 0, 0), Gradient ? clRed : clWhite);   // no bevel
        EXPECT_EQ(PixelOf(Page, 50, 50), Gradient ? clRed : clWhite);
        EXPECT_EQ(PixelOf(Page, 105, 105), clBlue);
    }
}

// Assign copies Allow, the animation steps, the direction and the pen. It drops the target's brush
// because the source has none, but keeps the target's MinimumPixels of 7 and its UpLeftZooms of
// false.
TEST(ExtendedPanel, ZoomAssignKeepsTheTargetsThresholdAndUpLeftSetting)
{
    TChZoom Source, Target;
    Source.SetAllow(false);
    Source.SetAnimatedSteps(3);
    Source.SetDirection(tzdVertical);
    Source.SetMinimumPixels(40);
    Source.SetUpLeftZooms(true);
    Source.Pen()->SetColor(clRed);
    // Asking for the brush creates one, so the test can see Assign remove it.
    Target.Brush();
    Target.SetMinimumPixels(7);
    Target.Assign(&Source);
    EXPECT_FALSE(Target.Allow());
    EXPECT_EQ(Target.AnimatedSteps(), 3);
    EXPECT_EQ(Target.Direction(), tzdVertical);
    EXPECT_EQ(Target.Pen()->Color(), clRed);
    EXPECT_TRUE(Target.Pen()->IsColorStored());
    EXPECT_FALSE(Target.HasBrush());   // the source had none
    EXPECT_EQ(Target.MinimumPixels(), 7);
    EXPECT_FALSE(Target.UpLeftZooms());

    TZoomPanning Z;
    Z.Activate(30, 40);
    Z.EndX = 10;
    Z.EndY = 50;
    // Check orders the corners: start 30 and end 10 are swapped to 10 .. 30, while 40 .. 50 is
    // already in order. The panning stays active.
    Z.Check();
    EXPECT_TRUE(Z.Active);
    EXPECT_EQ((TRect{Z.StartX, Z.StartY, Z.EndX, Z.EndY}), (TRect{10, 40, 30, 50}));
}

// Drawing the band a second time over the same place restores each pixel, so repeating the draw
// erases the band. The snapshot includes the area's edges, so the band's outline at 50,40 ..
// 180,140 lies inside it.
TEST(ExtendedPanel, ZoomRectangleDrawnTwiceRestoresEveryPixel)
{
    auto P = NewPanel();
    P->SetColor(clTeal);
    P->Draw();
    TCanvas* W = P->WindowCanvas();
    const TRect Area{40, 30, 200, 150};
    const auto Snapshot = [&] {
        std::vector<TColor> Pixels;
        for (int Y = Area.Top; Y <= Area.Bottom; ++Y)
            for (int X = Area.Left; X <= Area.Right; ++X)
                Pixels.push_back(W->Pixels(X, Y));
        return Pixels;
    };
    const auto Before = Snapshot();
    ASSERT_EQ(Before.front(), clTeal);
    P->Zoom()->Activate(50, 40);
    P->Zoom()->EndX = 180;
    P->Zoom()->EndY = 140;
    P->Zoom()->Brush()->SetStyle(bsClear);
    P->DrawZoomRectangle();
    EXPECT_NE(Snapshot(), Before);
    EXPECT_EQ(W->Pixels(100, 100), clTeal);   // a clear band keeps the inside
    P->DrawZoomRectangle();
    EXPECT_EQ(Snapshot(), Before);
}

// UndoZoom calls OnUndoZoom with the panel as sender, and Zoomed reads false afterwards.
TEST(ExtendedPanel, UndoZoomCallsItsEventAndClearsZoomed)
{
    auto P = NewPanel();
    int Calls = 0;
    P->OnUndoZoom = [&](TObject* Sender) {
        EXPECT_EQ(Sender, P.get());
        ++Calls;
    };
    P->Zoomed = true;
    P->UndoZoom();
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(P->Zoomed);
}

// Assign copies margins, view, colour, print margins with their stored flag, panning, gradient and
// zoom permission. The empty picture that BackImage() creates on B is gone after the copy because
// A has none.
TEST(ExtendedPanel, AssignCopiesPanelSettings)
{
    auto A = NewPanel();
    auto B = NewPanel();
    A->SetMarginLeft(10);
    A->SetMarginUnits(muPixels);
    A->SetView3D(false);
    A->SetColor(clAqua);
    A->SetPrintMargins({1, 2, 3, 4});
    A->SetAllowPanning(pmVertical);
    A->Gradient()->SetVisible(true);
    A->Zoom()->SetAllow(false);
    B->BackImage();
    B->Assign(A.get());
    EXPECT_EQ(B->MarginLeft(), 10);
    EXPECT_EQ(B->MarginUnits(), muPixels);
    EXPECT_FALSE(B->View3D());
    EXPECT_EQ(B->Color(), clAqua);
    EXPECT_EQ(B->PrintMargins(), (TRect{1, 2, 3, 4}));
    EXPECT_TRUE(B->IsPrintMarginsStored());
    EXPECT_EQ(B->AllowPanning(), pmVertical);
    EXPECT_TRUE(B->Gradient()->Visible());
    EXPECT_FALSE(B->AllowZoom());
    EXPECT_FALSE(B->HasBackImage());
}

namespace {

// Changes one of its own values in every pass, as an axis does when it
// computes its range.
class TBusyPanel : public TTestPanel {
public:
    using TTestPanel::TTestPanel;
    void InternalDraw(const TRect& UserRect) override
    {
        TTestPanel::InternalDraw(UserRect);
        // Value + 1 always differs, so each pass goes through the setter's repaint path; the
        // window test checks that this causes no further pass.
        SetIntegerProperty(Value, Value + 1);
    }
    int Value = 0;
};

void ProcessMessagesFor(int Times)
{
    for (int i = 0; i < Times; ++i)
        Application->ProcessMessages();
}

}  // namespace

TEST(ChartPanel, WindowPaintsOnlyAfterAnInvalidateAndKeepsDrawingDoneOutsideIt)
{
    EnsureApplication();
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 450, 300);
    auto* P = new TBusyPanel(&Form);
    P->SetParent(&Form);
    P->SetColor(clWhite);
    Form.Show();
    ProcessMessagesFor(10);
    ASSERT_GE(P->Passes, 1);
    // A pass that changes values does not ask for another pass.
    const int Passes = P->Passes;
    // Showing the form may take one or two passes, but further pumping adds none even though every
    // pass changes Value.
    EXPECT_LE(Passes, 2);
    ProcessMessagesFor(10);
    EXPECT_EQ(P->Passes, Passes);
    // Same rectangle as the percent case of the layout test on 400 x 250.
    EXPECT_EQ(P->ChartRect, (TRect{13, 11, 387, 239}));

    // A segment drawn at once stays until the next full pass.
    TCanvas* W = P->WindowCanvas();
    W->Pen()->SetColor(clRed);
    W->MoveTo(100, 100);
    W->LineTo(150, 100);
    // Update handles pending paints now. Nothing was invalidated, so no pass runs and the red
    // segment stays.
    P->Update();
    ProcessMessagesFor(5);
    EXPECT_EQ(P->Passes, Passes);
    EXPECT_EQ(W->Pixels(120, 100), clRed);

    // Invalidate asks for one full pass, which paints the white background over the segment.
    P->Invalidate();
    ProcessMessagesFor(5);
    EXPECT_EQ(P->Passes, Passes + 1);
    EXPECT_EQ(W->Pixels(120, 100), clWhite);

    // A new size draws afresh at that size.
    P->SetBounds(0, 0, 300, 200);
    ProcessMessagesFor(5);
    EXPECT_EQ(P->Passes, Passes + 2);
    // The rectangle matches margins of 3% across and 4% down plus the one-pixel bevel: 9 + 1 = 10,
    // 8 + 1 = 9, 300 - 9 - 1 = 290 and 200 - 8 - 1 = 191.
    EXPECT_EQ(P->ChartRect, (TRect{10, 9, 290, 191}));
}

// Passing nullptr keeps the current canvas. A new canvas takes over Monochrome and gets the window
// canvas as ReferenceCanvas, and RepaintOnChange stays on.
TEST(ChartPanel, NewCanvasTakesTheOldCanvasSettings)
{
    auto P = NewPanel();
    P->SetMonochrome(true);
    TCanvas3D* Old = P->ChartCanvas();
    P->SetInternalCanvas(nullptr);
    EXPECT_EQ(P->ChartCanvas(), Old);
    P->SetInternalCanvas(std::make_unique<TChCanvas3D>());
    EXPECT_NE(P->ChartCanvas(), Old);
    EXPECT_TRUE(P->Monochrome());
    EXPECT_EQ(P->ChartCanvas()->ReferenceCanvas, P->WindowCanvas());
    EXPECT_TRUE(P->RepaintOnChange);
}

TEST(ChartPanel, CheckBoxShowsItsMarkOnlyWhenChecked)
{
    EnsureApplication();
    for (const bool IsCheckBox : {true, false}) {
        TBitmap Off(20, 20), On(20, 20);
        ChDrawCheckBox(2, 2, Off.Canvas(), false, clWhite, IsCheckBox);
        ChDrawCheckBox(2, 2, On.Canvas(), true, clWhite, IsCheckBox);
        // The box starts at 2,2 and is 13 pixels wide, so 8,8 is inside it. The inside shows
        // clWindow when unchecked and clWindowText when checked, for both styles. 16,16 lies past
        // 2 + 13 - 1 = 14, outside the box.
        EXPECT_EQ(PixelOf(Off, 8, 8), ColorToRGB(clWindow)) << IsCheckBox;
        EXPECT_EQ(PixelOf(On, 8, 8), ColorToRGB(clWindowText)) << IsCheckBox;
        EXPECT_EQ(PixelOf(On, 16, 16), clWhite);   // nothing outside 13 x 13
    }
}

// With BorderRound above 0 a panel on a parent is a rounded window: its
// corners are cut from the window's region, which follows the panel's size
// and goes when BorderRound does; a panel read from a form gets it once read.
TEST(ChartPanel, RoundedBorderShapesTheWindow)
{
    EnsureApplication();
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 500, 400);
    auto* P = new TTestPanel(&Form);
    P->SetBounds(10, 10, 200, 100);
    TTestPanel Loose;
    Loose.SetBorderRound(20);
    EXPECT_TRUE(Loose.WindowRegion().IsEmpty()) << "no parent, no shape";
    P->SetParent(&Form);
    // On a parent but with BorderRound still 0, there is no region either.
    EXPECT_TRUE(P->WindowRegion().IsEmpty());
    P->SetBorderRound(20);
    TRegion R = P->WindowRegion();
    // Rounding by 20 cuts the corners 0,0 and 199,99, while the middles of the edges stay in the
    // region.
    EXPECT_FALSE(R.Contains(0, 0));
    EXPECT_FALSE(R.Contains(199, 99));
    EXPECT_TRUE(R.Contains(100, 50));
    EXPECT_TRUE(R.Contains(0, 50));
    EXPECT_TRUE(R.Contains(100, 0));
    // The region is rebuilt for the new size: bounds 300 x 150, with the far corner cut.
    P->SetBounds(10, 10, 300, 150);
    R = P->WindowRegion();
    EXPECT_TRUE(R.Contains(250, 75));
    EXPECT_FALSE(R.Contains(299, 149));
    EXPECT_EQ(R.BoundsRect(), (TRect{0, 0, 300, 150}));
    P->SetBorderRound(0);
    EXPECT_TRUE(P->WindowRegion().IsEmpty());

    delete P;
    // A chart read from a form is shaped once it is read (on its parent).
    auto* Chart = new TChart(&Form);
    Chart->SetName("Chart1");
    Chart->SetParent(&Form);
    Chart->SetBounds(0, 200, 200, 100);
    Chart->SetBorderRound(12);
    TMemoryStream Stream;
    {
        // Each filer lives in its own block, so it is destroyed before the stream is rewound and
        // used again.
        TWriter W(&Stream);
        W.WriteRootComponent(&Form);
    }
    TForm Back(nullptr);
    Stream.SetPosition(0);
    {
        TReader Rd(&Stream);
        Rd.ReadRootComponent(&Back);
    }
    auto* Read = dynamic_cast<TChart*>(Back.FindComponent("Chart1"));
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->BorderRound(), 12);
    // The region exists once reading ends, with the corner cut and the middle kept.
    EXPECT_FALSE(Read->WindowRegion().IsEmpty());
    EXPECT_FALSE(Read->WindowRegion().Contains(0, 0));
    EXPECT_TRUE(Read->WindowRegion().Contains(100, 50));
}
