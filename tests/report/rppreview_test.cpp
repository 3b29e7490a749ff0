// The preview control and the "Print Preview" window: zoom and its fitting,
// page keys, thumbnails, the wheel and the tool bar, the status bar, go to
// page, find, save and load, the metafile text search behind find, and the
// control's drag events on its page.
#include "report/dialogs/RpPreview.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "report/RpExtra.h"
#include "report/dialogs/RpPreviewDlg.h"
#include "tests/report/PreviewRig.h"
#include "tests/support/Components.h"
#include "tests/support/DragMouse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace prevrig;

namespace {

// Adds nothing to the PDF printing rig; it only gathers the control's own tests under one name.
class PreviewBox : public prnrig::PdfPrinting {};

// A window on a recorded run of Pages pages.
class PreviewWindow : public Answering {
protected:
    // Builds the printer first, records Pages pages on it, then opens the window on P.get(), so P
    // must outlive W. Words gives text keyed by page number, which the find and save tests search
    // for.
    void Open(int Pages, const std::map<int, std::string>& Words = {})
    {
        P = std::make_unique<TRpPrinter>(nullptr);
        RunWords(*P, Pages, Words);
        W = std::make_unique<TRpStandardPreview>(nullptr, P.get());
        W->Show();
    }
    // The window goes before the printer it was built on, so that printer still exists while the
    // window is destroyed.
    void TearDown() override
    {
        W.reset();
        P.reset();
        Answering::TearDown();
    }
    // Every lookup goes by component name, so renaming "RpPreview" in the window breaks these
    // helpers.
    int Page() const { return Find<TRpPreview>(W.get(), "RpPreview")->PageNumber(); }
    void Key(uint16_t K, TShiftState Shift = {})
    {
        // The key reaches the focused control; the window sees it first.
        Find<TRpPreview>(W.get(), "RpPreview")->WidgetKeyDown(K, Shift);
    }
    // Panel 0 shows progress, 1 the page and its count, and 2 the loaded file name, as the tests
    // below read them.
    std::string Panel(int I) const { return Find<TStatusBar>(W.get(), "StatusBar")->Panels()->Items(I)->Text(); }
    // A press and release on C (tool buttons take the click their widget
    // reports: Click).
    void ClickControl(TControl* C, int X = 3, int Y = 3)
    {
        // No move comes between press and release, so the point given is the one the widget sees
        // for both.
        C->WidgetMouseDown(mbLeft, {}, X, Y, false);
        C->WidgetMouseUp(mbLeft, {}, X, Y);
    }

    // P is declared before W, so even without TearDown the window would be destroyed first.
    std::unique_ptr<TRpPrinter> P;
    std::unique_ptr<TRpStandardPreview> W;
};

}  // namespace

TEST_F(PreviewBox, ZoomSizesTheImageAndFitsPageOrWidth)
{
    TRpPrinter P(nullptr);
    RunWords(P, 1);
    TRpPreview Box(nullptr);
    Box.SetRpPrinter(&P);
    // Attaching marks the printer as previewing and makes the box its client; setting nullptr at
    // the end undoes both.
    EXPECT_TRUE(P.ShowingPreview());
    EXPECT_EQ(P.Client(), &Box);
    Box.SetZoom(100);
    EXPECT_EQ(Box.PreviewImage()->Width(), 798);
    EXPECT_EQ(Box.PreviewImage()->Height(), 1127);
    // The sizes are pinned exactly at each zoom; 50 gives 401×565, not an exact half of 100's
    // 798×1127.
    Box.SetZoom(50);
    EXPECT_EQ(Box.PreviewImage()->Width(), 401);
    EXPECT_EQ(Box.PreviewImage()->Height(), 565);
    EXPECT_TRUE(Box.PreviewImage()->ImageOK());

    Box.SetBounds(0, 0, 800, 600);
    // Fitting an 800×600 box chooses zoom 51 and remembers the fit state, so later resizes refit.
    Box.ZoomToFit();
    EXPECT_EQ(Box.Zoom(), 51);
    EXPECT_EQ(Box.ZoomState(), rpZoomToFit);
    // Centred across; from the top when taller than the box.
    EXPECT_EQ(Box.PreviewImage()->Left(), (800 - Box.PreviewImage()->Width()) / 2);
    // Still in the fit state, a box half as high refits: 51 becomes 25.
    Box.SetBounds(0, 0, 800, 300);
    EXPECT_EQ(Box.Zoom(), 25);
    Box.SetBounds(0, 0, 800, 600);
    Box.ZoomToWidth();
    // Width fitting gives 91 at 800 wide; at 400 wide it refits to 45 and keeps the width state.
    EXPECT_EQ(Box.Zoom(), 91);
    Box.SetBounds(0, 0, 400, 600);
    EXPECT_EQ(Box.Zoom(), 45);
    EXPECT_EQ(Box.ZoomState(), rpZoomToWidth);
    // An explicit zoom drops the fit state to rpZoomOther, so the resize to 900×700 leaves 100
    // alone.
    Box.SetZoom(100);
    Box.SetBounds(0, 0, 900, 700);
    EXPECT_EQ(Box.Zoom(), 100);
    EXPECT_EQ(Box.ZoomState(), rpZoomOther);
    // Out of 2..2000 is ignored.
    Box.SetZoom(1);
    Box.SetZoom(2001);
    // Both out-of-range calls left the 100 set before them.
    EXPECT_EQ(Box.Zoom(), 100);
    Box.SetRpPrinter(nullptr);
    EXPECT_FALSE(P.ShowingPreview());
    EXPECT_EQ(P.Client(), nullptr);
}

// The control's drag events are the page image's too, so that a drop on
// the page, or a drag begun from it, reaches the control's handlers.
TEST_F(PreviewBox, DragEventsOnThePageAreTheControls)
{
    TRpPrinter P(nullptr);
    RunWords(P, 1);
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 520, 360);
    auto* Box = new TRpPreview(&Form);
    Box->SetParent(&Form);
    Box->SetBounds(0, 0, 400, 300);
    auto* Other = new TPanel(&Form);
    Other->SetParent(&Form);
    Other->SetBounds(420, 10, 60, 60);
    std::vector<std::string> Log;
    TRpPreviewImage* Image = nullptr;
    // Handlers are set on Box, yet the expected log says "image", so the page image calls them
    // with itself as Sender; Whom tells a drag from the other panel, from the image, or from
    // neither.
    auto Said = [&](const std::string& What, TObject* Sender, TObject* About, int X, int Y) {
        const char* Whom = About == Other ? " other " : About == Image ? " itself " : " none ";
        Log.push_back(std::string(Sender == Image ? "image " : "? ") + What + Whom + std::to_string(X) + "," +
                      std::to_string(Y));
    };
    Box->OnDragOver = [&](TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool&) {
        // Only moves are logged, so entering and leaving the page add no lines.
        if (State == dsDragMove)
            Said("over", Sender, Source, X, Y);
    };
    Box->OnDragDrop = [&](TObject* Sender, TObject* Source, int X, int Y) { Said("takes", Sender, Source, X, Y); };
    Box->OnEndDrag = [&](TObject* Sender, TObject* Target, int X, int Y) { Said("ends on", Sender, Target, X, Y); };
    // A press on the page begins a drag of it.
    Box->OnMouseDown = [](TObject* Sender, TMouseButton, TShiftState, int, int) {
        static_cast<TControl*>(Sender)->BeginDrag(true);
    };
    Box->SetRpPrinter(&P);
    Box->SetZoom(50);
    // Image is read only now, after the printer and zoom are set; until then Said compares against
    // nullptr and would log "?" and "none".
    Image = Box->PreviewImage();
    Form.Show();

    Other->SetDragMode(dmAutomatic);
    // A drag of the panel dropped at 30,40 on the page gives the first two log lines.
    DragAndDrop(Other, {5, 5}, Image, 30, 40);
    // Giving the panel a drag-over handler lets it take the drop, so the end of the next drag
    // names it as the target.
    Other->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool&) {};
    DragAndDrop(Image, {60, 70}, Other, 8, 9);
    // Begun at once, the drag is first over the page it came from.
    EXPECT_EQ(Log, (std::vector<std::string>{"image over other 30,40", "image takes other 30,40",
                                             "image over itself 60,70", "image ends on other 8,9"}));
    // Detaching clears the printer's client before the form destroys the box; P is declared first,
    // so it outlives the form.
    Box->SetRpPrinter(nullptr);
}

TEST_F(PreviewBox, FittingWithoutSizeKeepsTheZoom)
{
    TRpPrinter P(nullptr);
    RunWords(P, 1);
    TRpPreview Box(nullptr);
    Box.SetRpPrinter(&P);
    Box.SetZoom(80);
    // A box of no size: the zoom computed is out of range.
    Box.SetBounds(0, 0, 0, 0);
    Box.ZoomToFit();
    // Both fits give up and leave the 80 set before.
    EXPECT_EQ(Box.Zoom(), 80);
    Box.ZoomToWidth();
    EXPECT_EQ(Box.Zoom(), 80);
    // A page of no size: nothing to divide by.
    Box.SetBounds(0, 0, 800, 600);
    // A custom paper of zero width and length gives a page of no size.
    P.SetPaperSize(TRpPaperSize::Custom);
    P.SetPaperWidth(0);
    P.SetPaperLength(0);
    // Setting 80 again makes the second half start from a known zoom, whatever the resize to
    // 800×600 did.
    Box.SetZoom(80);
    Box.ZoomToFit();
    EXPECT_EQ(Box.Zoom(), 80);
    Box.ZoomToWidth();
    EXPECT_EQ(Box.Zoom(), 80);
    Box.SetRpPrinter(nullptr);
}

TEST_F(PreviewBox, WithoutPrinterTheImageIsLetterAtOnePixelPerMillimetre)
{
    TRpPreview Box(nullptr);
    Box.SetZoom(100);
    // With no printer the image still gets a page size rather than staying empty.
    EXPECT_EQ(Box.PreviewImage()->Width(), 220);
    EXPECT_EQ(Box.PreviewImage()->Height(), 283);
    // No page to show.
    Box.SetPageNumber(2);
    // The request for page 2 is dropped and page 1 stays.
    EXPECT_EQ(Box.PageNumber(), 1);
}

TEST_F(PreviewBox, PageAvailableLoadsThePageShownOnceRecorded)
{
    TRpPrinter P(nullptr);
    TRpPreview Box(nullptr);
    std::vector<int> Announced;
    Box.OnPageAvailable = [&](TObject*, int N) { Announced.push_back(N); };
    Box.SetRpPrinter(&P);
    // Attached before anything is recorded, the box has no picture yet.
    EXPECT_FALSE(Box.PreviewImage()->ImageOK());
    RunWords(P, 2);
    // Pages are announced through the message loop, so the test pumps it until both arrive; they
    // come once each, in page order.
    ProcessUntil([&] { return Announced.size() == 2; });
    EXPECT_EQ(Announced, (std::vector<int>{1, 2}));
    EXPECT_TRUE(Box.PreviewImage()->ImageOK());
    // The printer going lets the box drop its picture.
    Box.SetRpPrinter(nullptr);
}

TEST_F(PreviewWindow, TheReportsStyleAndInitialStateShapeTheWindow)
{
    const struct {
        bool Report;
        TFormStyle Style;
        TWindowState State;
    } Cases[] = {
        {true, fsNormal, wsNormal},   // the defaults
        {true, fsStayOnTop, wsMaximized},
        {true, fsNormal, wsMinimized},
        {false, fsNormal, wsMaximized},   // pages without a report
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Style) + "/" + std::to_string(C.State));
        TRpReport R(nullptr);
        EXPECT_EQ(R.PrevFormStyle(), fsNormal);
        EXPECT_EQ(R.PreviewInitialState(), wsNormal);
        if (C.Style != fsNormal)
            R.SetPrevFormStyle(C.Style);
        if (C.State != wsNormal)
            R.SetPreviewInitialState(C.State);
        // C.Report decides whether the printer has a report as owner, and so whether its style and
        // state can reach the window.
        TRpPrinter Printer(C.Report ? &R : nullptr);
        RunWords(Printer, 1);
        TRpStandardPreview Window(nullptr, &Printer);
        EXPECT_EQ(Window.FormStyle(), C.Style);
        EXPECT_EQ(Window.WindowState(), C.State);
    }
}

TEST_F(PreviewWindow, KeysMoveThroughThePagesAndTheStatusBarFollows)
{
    Open(12);
    EXPECT_EQ(W->Caption(), "Print Preview");
    EXPECT_EQ(Panel(1), "Page 1 of 12");
    struct {
        uint16_t Key;
        TShiftState Shift;
        int Page;
    } const Cases[] = {
        {VK_NEXT, {}, 2},           {VK_NEXT, {}, 3},        {VK_PRIOR, {}, 2},
        {VK_NEXT, {ssCtrl}, 12},    {VK_NEXT, {}, 12},       {VK_PRIOR, {ssCtrl, ssShift}, 11},
        {VK_PRIOR, {ssCtrl}, 1},    {VK_PRIOR, {}, 1},       {VK_END, {}, 12},
        {VK_HOME, {}, 1},
    };
    for (const auto& C : Cases) {
        Key(C.Key, C.Shift);
        EXPECT_EQ(Page(), C.Page) << C.Key;
        // The thumbnail grid follows with a zero-based row: page 12 is row 11.
        EXPECT_EQ(Find<TResizeGrid>(W.get(), "ThumbGrid")->Row(), C.Page - 1);
    }
    Key(VK_NEXT);
    // The status bar follows the key: page 1 to 2 gives "Page 2 of 12".
    EXPECT_EQ(Panel(1), "Page 2 of 12");
}

TEST_F(PreviewWindow, ThumbnailClickWheelAndToolBar)
{
    Open(6);
    W->SetBounds(0, 0, 800, 639);
    const int RowHeight = Find<TResizeGrid>(W.get(), "ThumbGrid")->DefaultRowHeight();
    // Rows must be tall enough that y = 3 × RowHeight + 5 falls inside the fourth row.
    ASSERT_GT(RowHeight, 20);
    // With row 0 at the top, the click lands on row 3, which is page 4.
    Find<TResizeGrid>(W.get(), "ThumbGrid")->SetTopRow(0);
    ClickControl(Find<TResizeGrid>(W.get(), "ThumbGrid"), 10, 3 * RowHeight + 5);
    EXPECT_EQ(Page(), 4);
    EXPECT_EQ(Panel(1), "Page 4 of 6");

    Find<TRpPreview>(W.get(), "RpPreview")->SetZoom(200);
    // At 200 the page is taller than the box, so there is something to scroll.
    ASSERT_GT(Find<TRpPreview>(W.get(), "RpPreview")->VertScrollBar()->Range(), 0);
    // A wheel delta of -120 scrolls down, moving the bar off 0.
    Find<TRpPreview>(W.get(), "RpPreview")->WidgetMouseWheel({}, -120, {10, 10});
    EXPECT_GT(Find<TRpPreview>(W.get(), "RpPreview")->VertScrollBar()->Position(), 0);

    Find<TToolButton>(W.get(), "ZoomToWidth")->Click();
    EXPECT_EQ(Find<TRpPreview>(W.get(), "RpPreview")->ZoomState(), rpZoomToWidth);
    Find<TToolButton>(W.get(), "Zoom100")->Click();
    EXPECT_EQ(Find<TRpPreview>(W.get(), "RpPreview")->Zoom(), 100);
    Find<TToolButton>(W.get(), "LastPage")->Click();
    EXPECT_EQ(Page(), 6);
}

TEST_F(PreviewWindow, ProgressIsWrittenEveryFivePercentAndEmptiedAtTheEnd)
{
    Open(2);
    std::vector<std::string> Shown;
    // Progress is shown only when it is at least five above the last shown value: 12 is shown, 13
    // is not, 17 is, 18 is not, 50 is, and 100 clears the panel.
    for (int Percent : {12, 13, 17, 18, 50, 100}) {
        SendMessage(Find<TRpPreview>(W.get(), "RpPreview"), CM_RPPROGRESSUPDATE, Percent);
        Shown.push_back(Panel(0));
    }
    EXPECT_EQ(Shown, (std::vector<std::string>{"12%", "12%", "17%", "17%", "50%", ""}));
}

TEST_F(PreviewWindow, GoToPageReadsTheAnswerAsTheLibraryReadsNumbers)
{
    Open(12);
    struct {
        const char* Answer;
        int Page;
    } const Cases[] = {{"$A", 10}, {"0x3", 3}, {" 7x", 7}, {"-2", 1}, {"99", 1}, {"abc", 1}, {"+5", 5}};
    std::vector<TDialogRequest> Asked;
    std::string Reply;
    // Returning false passes other dialog kinds on to the other answers.
    Answer([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != TDialogKind::InputBox)
            return false;
        Asked.push_back(R);
        A.ModalResult = mrOk;
        A.Text = Reply;
        return true;
    });
    for (const auto& C : Cases) {
        W->SelectPage(2);
        Reply = C.Answer;
        Find<TToolButton>(W.get(), "GotoPageButton")->Click();
        EXPECT_EQ(Page(), C.Page) << C.Answer;
    }
    ASSERT_FALSE(Asked.empty());
    EXPECT_EQ(Asked.front().Caption, "Select a page from 1 to 12");
    EXPECT_EQ(Asked.front().Name, "Go to page >>");
    // The prompt offers the page shown at the time it opens.
    EXPECT_EQ(Asked.front().Text, "2");

    // Cancelling leaves the page where it was.
    Answer([](const TDialogRequest& R, TDialogAnswer& A) {
        A.ModalResult = mrCancel;
        return R.Kind == TDialogKind::InputBox;
    });
    W->SelectPage(4);
    Find<TToolButton>(W.get(), "GotoPageButton")->Click();
    EXPECT_EQ(Page(), 4);
}

TEST_F(PreviewWindow, FindListsThePagesHoldingTheText)
{
    // Page 6 holds only "Fl", a part of the searched word, so it must not match.
    Open(6, {{2, "Quarterly Flow"}, {5, "flow rate"}, {6, "Fl"}});
    // Without case, "Flow" matches "Quarterly Flow" on page 2 and "flow rate" on page 5.
    AnswerSearch("Flow", false);
    Find<TToolButton>(W.get(), "FindButton")->Click();
    std::vector<std::string> Lines;
    for (int I = 0; I < Find<TListBox>(W.get(), "SearchResultBox")->Items()->Count(); ++I)
        Lines.push_back(Find<TListBox>(W.get(), "SearchResultBox")->Items()->Strings(I));
    EXPECT_EQ(Lines, (std::vector<std::string>{"Page 2", "Page 5"}));
    EXPECT_TRUE(Find<TListBox>(W.get(), "SearchResultBox")->Enabled());
    EXPECT_EQ(Find<TLabel>(W.get(), "SearchTextLabel")->Caption(), "Flow");

    // With case only page 2 matches, since page 5 has lower-case "flow".
    AnswerSearch("Flow", true);
    Find<TToolButton>(W.get(), "FindButton")->Click();
    EXPECT_EQ(Find<TListBox>(W.get(), "SearchResultBox")->Items()->Count(), 1);
    EXPECT_EQ(Find<TListBox>(W.get(), "SearchResultBox")->Items()->Strings(0), "Page 2");

    AnswerSearch("absent", false);
    Find<TToolButton>(W.get(), "FindButton")->Click();
    EXPECT_EQ(Find<TListBox>(W.get(), "SearchResultBox")->Items()->Count(), 1);
    // No match leaves one line of text and disables the list, so it cannot be chosen as a page.
    EXPECT_EQ(Find<TListBox>(W.get(), "SearchResultBox")->Items()->Strings(0), "No matching text");
    EXPECT_FALSE(Find<TListBox>(W.get(), "SearchResultBox")->Enabled());

    // Cancelled: the list stays.
    AnswerSearch("Flow", false, true);
    Find<TToolButton>(W.get(), "FindButton")->Click();
    EXPECT_EQ(Find<TListBox>(W.get(), "SearchResultBox")->Items()->Strings(0), "No matching text");
}

TEST(PrinterSetupFromPreview, PaperSourceCodesBecomeTheFirstBinWithThatCode)
{
    struct {
        int32_t Code;
        bool Known;
        TRpBin Bin;
    } const Cases[] = {
        {1, true, TRpBin::First},    {2, true, TRpBin::Lower}, {7, true, TRpBin::Auto},
        {14, true, TRpBin::Cassette}, {0, false, {}},           {12, false, {}},
        {13, false, {}},              {260, false, {}},         {-1, false, {}},
    };
    for (const auto& C : Cases) {
        // Tractor is preset so that an unknown code can be seen to leave the bin untouched.
        TRpBin Bin = TRpBin::Tractor;
        EXPECT_EQ(RpBinOfSourceCode(C.Code, Bin), C.Known) << C.Code;
        EXPECT_EQ(Bin, C.Known ? C.Bin : TRpBin::Tractor) << C.Code;
    }
}

TEST(StrInMetafile, EachTextOnItsOwnAndCaseFolded)
{
    TMetafile M;
    M.SetWidth(200);
    M.SetHeight(200);
    {
        TMetafileCanvas C(&M, nullptr);
        C.TextOut(0, 0, "Gas flow");
        C.TextOut(50, 0, "rate");
        C.TextOut(0, 40, "Straße");
    }
    struct {
        const char* Text;
        bool Case;
        bool Found;
    } const Cases[] = {
        {"flow", true, true}, {"FLOW", true, false}, {"FLOW", false, true}, {"flowrate", false, false},
        {"flow rate", false, false}, {"straße", false, true}, {"", false, true},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(StrInMetafile(C.Text, &M, C.Case), C.Found) << C.Text << ' ' << C.Case;
    // With no metafile the search finds nothing.
    EXPECT_FALSE(StrInMetafile("flow", nullptr, false));
}

TEST_F(PreviewWindow, SaveAndLoadShowTheSamePagesAndADamagedFileKeepsThem)
{
    Open(5, {{3, "Three"}});
    const std::string File = Dir / "run.rpf";
    // The run has ended, so saving and printing are offered.
    EXPECT_TRUE(Find<TToolButton>(W.get(), "SaveReport")->Enabled());
    EXPECT_TRUE(Find<TToolButton>(W.get(), "Print")->Enabled());
    std::vector<TDialogRequest> Files;
    // One answer serves both the save and the open dialog, giving both the same file.
    Answer([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != TDialogKind::SaveFile && R.Kind != TDialogKind::OpenFile)
            return false;
        Files.push_back(R);
        A.ModalResult = mrOk;
        A.FileName = File;
        return true;
    });
    Find<TToolButton>(W.get(), "SaveReport")->Click();
    ASSERT_TRUE(std::filesystem::exists(File));

    auto Other = std::make_unique<TRpPrinter>(nullptr);
    RunWords(*Other, 2);
    TRpStandardPreview Second(nullptr, Other.get());
    Second.Show();
    Find<TToolButton>(&Second, "LoadReport")->Click();
    // Loading replaces the second printer's 2 pages with the 5 saved ones.
    ASSERT_EQ(Other->PageCount(), 5);
    for (int N = 1; N <= 5; ++N)
        EXPECT_EQ(Other->Page(N)->SaveToBytes(), P->Page(N)->SaveToBytes()) << N;
    EXPECT_EQ(Find<TStatusBar>(&Second, "StatusBar")->Panels()->Items(2)->Text(), File);
    ASSERT_EQ(Files.size(), 2u);
    EXPECT_EQ(Files[0].Caption, "Save report");
    // The save filter must begin with the RPF entry; more entries may follow.
    EXPECT_EQ(Files[0].Filter.rfind("Report file(*.RPF)|*.RPF", 0), 0u) << Files[0].Filter;
    EXPECT_EQ(Files[1].Caption, "Load report");
    EXPECT_EQ(Files[1].Filter, "Report file (*.RPF)|*.RPF");
    EXPECT_EQ(Find<TStatusBar>(&Second, "StatusBar")->Panels()->Items(1)->Text(), "Page 1 of 5");
    // After a load, printer setup is not offered but printing is.
    EXPECT_FALSE(Find<TToolButton>(&Second, "PrintSetup")->Enabled());
    EXPECT_TRUE(Find<TToolButton>(&Second, "Print")->Enabled());

    // A damaged file: the reader's error, the pages stay.
    rprig::Bytes B = rprig::ReadFile(File);
    // Half a file is enough for the reader to fail.
    B.resize(B.size() / 2);
    const std::string Damaged = Dir / "damaged.rpf";
    rprig::WriteFile(Damaged, B);
    std::string Shown;
    Answer([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind == TDialogKind::OpenFile) {
            A.ModalResult = mrOk;
            A.FileName = Damaged;
            return true;
        }
        if (R.Kind == TDialogKind::MessageBox) {
            Shown = R.Text;
            A.ModalResult = mrOk;
            return true;
        }
        return false;
    });
    Find<TToolButton>(&Second, "LoadReport")->Click();
    // The reader's error is shown and must mention the damage.
    EXPECT_NE(Shown.find("damaged"), std::string::npos) << Shown;
    // The failed load keeps the 5 pages and the picture already shown.
    EXPECT_EQ(Other->PageCount(), 5);
    EXPECT_NE(Other->Page(5), nullptr);
    EXPECT_TRUE(Find<TRpPreview>(&Second, "RpPreview")->PreviewImage()->ImageOK());

    // A name that does not exist.
    Answer([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind == TDialogKind::OpenFile) {
            A.ModalResult = mrOk;
            A.FileName = Dir / "none.rpf";
            return true;
        }
        if (R.Kind == TDialogKind::MessageBox) {
            Shown = R.Text;
            A.ModalResult = mrOk;
            return true;
        }
        return false;
    });
    Find<TToolButton>(&Second, "LoadReport")->Click();
    // A missing name gives its own message.
    EXPECT_EQ(Shown, "File does not exist");
}

TEST_F(PreviewWindow, SaveWaitsForTheEndOfTheRun)
{
    P = std::make_unique<TRpPrinter>(nullptr);
    P->SetDestination(rpdMetafile);
    // The document is begun and a page added, but the run is not ended.
    P->BeginDoc();
    P->NewPage();
    W = std::make_unique<TRpStandardPreview>(nullptr, P.get());
    W->Show();
    // While the run is open, neither saving nor printing is offered.
    EXPECT_FALSE(Find<TToolButton>(W.get(), "SaveReport")->Enabled());
    EXPECT_FALSE(Find<TToolButton>(W.get(), "Print")->Enabled());
    P->EndDoc();
    // The buttons come on only through the message loop after EndDoc.
    ProcessUntil([&] { return Find<TToolButton>(W.get(), "SaveReport")->Enabled(); });
    EXPECT_TRUE(Find<TToolButton>(W.get(), "SaveReport")->Enabled());
    EXPECT_TRUE(Find<TToolButton>(W.get(), "Print")->Enabled());
}
