/*
 * Builds a print-preview window entirely in code: a tool bar, a status bar and a tab area with
 * thumbnails and search results, all placed around one TRpPreview that shows the printer's pages.
 * The constructor takes the window's options from the printer's parent report when that is a
 * TCustomRpReport, and uses fixed defaults otherwise. Page moves go through SelectPage, which sets
 * the preview's page, refreshes the status bar and moves the thumbnail row while SelectingThumb
 * keeps ThumbGridSelectCell from acting a second time. Print and save are enabled once the
 * printer's status is mpFinished, checked in the constructor and on every page-available message.
 * After a file is loaded, FLoaded makes Report() return null, so printing and setup work on the
 * printer's pages alone.
 */
#include "report/dialogs/RpPreviewDlg.h"

#include "platform/application/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"
#include "platform/controls/TreeView.h"
#include "report/Rp4const.h"
#include "report/RpExportFilter.h"
#include "report/RpExtra.h"
#include "report/dialogs/RpPrgres.h"
#include "report/dialogs/RpSearchDlg.h"

#include <filesystem>

// Text for the third status panel: the report title from the constructor, or the loaded file's
// name from LoadClick. Being global, it is shared by every preview window.
std::string PreviewStatusText;
// True only while code moves the thumbnail row itself, so ThumbGridSelectCell ignores that
// selection instead of setting the page again.
bool SelectingThumb = false;

namespace {

// The pictures of the tool bar, in image-index order: zoom to fit, 100 %,
// zoom to width, first, previous, next, last page, printer setup, print,
// load, save, search, go to page, spacer.
const char* const ToolImages[] = {
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect x="3" y="1" width="10" height="14" fill="white" stroke="black"/><path d="M1 8h14M8 1v14" stroke="blue"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><text x="0" y="12" font-size="9" font-family="sans-serif">1:1</text></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect x="1" y="3" width="14" height="12" fill="white" stroke="black"/><path d="M2 8h12M2 8l3-3M2 8l3 3M14 8l-3-3M14 8l-3 3" stroke="blue"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M3 2v12M13 2l-8 6 8 6z" fill="black" stroke="black"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M12 2l-8 6 8 6z" fill="black"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M4 2l8 6-8 6z" fill="black"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M13 2v12M3 2l8 6-8 6z" fill="black" stroke="black"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect x="2" y="6" width="12" height="6" fill="gray"/><circle cx="12" cy="4" r="2" fill="black"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect x="4" y="1" width="8" height="5" fill="white" stroke="black"/><rect x="1" y="6" width="14" height="6" fill="gray"/><rect x="4" y="10" width="8" height="5" fill="white" stroke="black"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M1 4h5l2 2h7v8H1z" fill="gold" stroke="black"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect x="2" y="2" width="12" height="12" fill="navy"/><rect x="4" y="2" width="8" height="5" fill="white"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><circle cx="6" cy="6" r="4" fill="none" stroke="black" stroke-width="2"/><path d="M9 9l5 5" stroke="black" stroke-width="2"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect x="3" y="1" width="10" height="14" fill="white" stroke="black"/><path d="M5 8h6M9 6l2 2-2 2" stroke="black"/></svg>)",
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"></svg>)",
};

}  // namespace

// Linear scan of the first RpBinCount entries of cRpBinTranslate; the first entry equal to Code
// gives the bin. On no match, Bin is left untouched and false is returned.
bool RpBinOfSourceCode(int32_t Code, TRpBin& Bin)
{
    for (int B = 0; B < RpBinCount; ++B)
        if (cRpBinTranslate[B] == Code) {
            Bin = static_cast<TRpBin>(B);
            return true;
        }
    return false;
}

// Reads an optional run of spaces, one sign, an optional '$' or "0x"/"0X" prefix for base 16, then
// digits until a character whose HexDigitValue is negative or not below the base. Empty or
// non-numeric input yields 0.
int ReadLeadingInteger(const std::string& S)
{
    size_t I = 0;
    while (I < S.size() && S[I] == ' ')
        ++I;
    bool Negative = false;
    // Only one sign character is taken; '+' is consumed and leaves the value positive.
    if (I < S.size() && (S[I] == '-' || S[I] == '+'))
        Negative = S[I++] == '-';
    int Base = 10;
    // '$' is tested first; "0x" needs both characters present, so a lone "0" stays decimal and
    // parses as zero.
    if (I < S.size() && S[I] == '$') {
        Base = 16;
        ++I;
    } else if (I + 1 < S.size() && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
        Base = 16;
        I += 2;
    }
    long long Value = 0;
    for (; I < S.size(); ++I) {
        const int Digit = HexDigitValue(S[I]);
        if (Digit < 0 || Digit >= Base)
            break;
        Value = Value * Base + Digit;
        // Beyond any page: no need to read on.
        if (Value > 0x7FFFFFFF)
            break;
    }
    // The loop can stop one digit past 0x7FFFFFFF, so the value is clamped here; the negated
    // result is then at least -0x7FFFFFFF and the int cast cannot overflow.
    Value = std::min<long long>(Value, 0x7FFFFFFF);
    return static_cast<int>(Negative ? -Value : Value);
}

// ------------------------------------------------------------------ the window

TRpStandardPreview::TRpStandardPreview(TComponent* AOwner, TRpPrinter* P) : TForm(AOwner)
{
    // Must come first: every setting below acts on controls that BuildForm creates.
    BuildForm();
    // FShowThumbs, FShowSearch, FInitialZoom and the window size come from the report only when
    // the printer's parent is a TCustomRpReport; FLandscape is set only in this branch.
    if (auto* R = dynamic_cast<TCustomRpReport*>(P ? P->ParentReport() : nullptr)) {
        SetFormStyle(R->PrevFormStyle());
        SetBounds(Left(), Top(), R->PreviewWidth(), R->PreviewHeight());
        SetWindowState(R->PreviewInitialState());
        FShowThumbs = R->PrevShowThumbs();
        FShowSearch = R->PrevShowSearch();
        FInitialZoom = R->PrevInitialZoom();
        PreviewStatusText = R->ReportTitle();
        FLandscape = R->Page()->Orientation() == poLandscape;
    } else {
        SetWindowState(wsMaximized);
        FShowThumbs = true;
        FShowSearch = true;
        FInitialZoom = rpZoomToFit;
    }
    RpPreview->SetRpPrinter(P);
    ResizeThumb(ThumbGrid);
    if (P && !P->Title().empty())
        SetCaption(P->Title());
    FLastProgress = 0;
    // One grid row per page already recorded; RpPreviewPageAvailable grows the count as more pages
    // arrive.
    ThumbGrid->SetRowCount(P ? P->PageCount() : 0);
    // The tab area and its splitter are hidden only when both thumbnails and search are turned
    // off.
    Tabs->SetVisible(FShowThumbs || FShowSearch);
    Splitter2->SetVisible(FShowThumbs || FShowSearch);
    TabThumbs->SetTabVisible(FShowThumbs);
    if (!FShowSearch) {
        TabSearchResult->SetTabVisible(false);
        FindButton->SetVisible(false);
    }
    // Fit and width zooms keep following the control's size afterwards; any other initial zoom
    // state falls back to a fixed 100 percent. The matching grouped button is shown pressed.
    switch (FInitialZoom) {
    case rpZoomToFit:
        RpPreview->ZoomToFit();
        ZoomFit->SetDown(true);
        break;
    case rpZoomToWidth:
        RpPreview->ZoomToWidth();
        ZoomToWidth->SetDown(true);
        break;
    default:
        RpPreview->SetZoom(100);
        RpPreview->UpdateZoom();
        Zoom100->SetDown(true);
        break;
    }
    // A printer that has already finished enables printing and saving at once; otherwise
    // RpPreviewPageAvailable enables them when the run ends.
    if (P && P->Status() == mpFinished) {
        Print->SetEnabled(true);
        SaveReport->SetEnabled(true);
    }
}

TRpStandardPreview::~TRpStandardPreview()
{
    // The preview lets its printer go while the window's controls exist.
    RpPreview->SetRpPrinter(nullptr);
}

void TRpStandardPreview::MakeImages()
{
    // Images are added in ToolImages order, so their indices match the image numbers passed to
    // AddButton in BuildForm.
    Images = new TImageList(this);
    Images->SetName("Images");
    for (const char* Svg : ToolImages)
        Images->AddSvg(Svg);
}

TToolButton* TRpStandardPreview::AddButton(const std::string& Name, const std::string& Hint, int Image,
                                           TToolButtonStyle Style)
{
    // The button is owned by the form and parented to ToolBar1, so ToolBar1 must exist before the
    // first call.
    auto* B = new TToolButton(this);
    B->SetName(Name);
    B->SetHint(Hint);
    B->SetImageIndex(Image);
    B->SetStyle(Style);
    B->SetParent(ToolBar1);
    return B;
}

void TRpStandardPreview::BuildForm()
{
    // Every control is created with the form as its owner, so the form frees them all. The event
    // handlers are hooked at the end, once all the controls they touch exist.
    SetName("RpStandardPreview");
    SetCaption("Print Preview");
    SetBounds(0, 0, 800, 639);
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetShowHint(true);
    MakeImages();

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName("ToolBar1");
    ToolBar1->SetFlat(true);
    ToolBar1->SetImages(Images);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetParent(this);
    ToolButton1 = AddButton("ToolButton1", "", 12, tbsDivider);
    ZoomFit = AddButton("ZoomFit", "Zoom to fit", 0, tbsCheck);
    ZoomToWidth = AddButton("ZoomToWidth", "Zoom to width", 2, tbsCheck);
    Zoom100 = AddButton("Zoom100", "100%", 1, tbsCheck);
    // Grouped check buttons act as one choice: pressing one releases the others.
    for (TToolButton* B : {ZoomFit, ZoomToWidth, Zoom100})
        B->SetGrouped(true);
    Spacer3 = AddButton("Spacer3", "", 13, tbsButton);
    FirstPage = AddButton("FirstPage", "First page", 3, tbsButton);
    PreviousPage = AddButton("PreviousPage", "Previous page", 4, tbsButton);
    ToolButton2 = AddButton("ToolButton2", "Next page", 5, tbsButton);
    LastPage = AddButton("LastPage", "Last page", 6, tbsButton);
    Spacer2 = AddButton("Spacer2", "", 13, tbsButton);
    GotoPageButton = AddButton("GotoPageButton", "Go to page", 12, tbsButton);
    FindButton = AddButton("FindButton", "Search for text", 11, tbsButton);
    Spacer1 = AddButton("Spacer1", "", 13, tbsButton);
    PrintSetup = AddButton("PrintSetup", "Printer setup", 7, tbsButton);
    Print = AddButton("Print", "Print", 8, tbsButton);
    Spacer4 = AddButton("Spacer4", "", 13, tbsButton);
    SaveReport = AddButton("SaveReport", "Save Report", 10, tbsButton);
    LoadReport = AddButton("LoadReport", "Load Report", 9, tbsButton);
    Spacer5 = AddButton("Spacer5", "", 13, tbsButton);
    // The spacers use the blank image 13 and are disabled, so clicking them does nothing.
    for (TToolButton* B : {Spacer1, Spacer2, Spacer3, Spacer4, Spacer5})
        B->SetEnabled(false);
    // A run's pages are printed and saved once it has finished.
    PrintSetup->SetEnabled(false);
    Print->SetEnabled(false);
    SaveReport->SetEnabled(false);
    ExitButton = new TSpeedButton(this);
    ExitButton->SetName("ExitButton");
    ExitButton->SetHint("Close preview");
    ExitButton->SetCaption("&Close");
    ExitButton->SetFlat(true);
    ExitButton->SetParent(ToolBar1);
    // After the last tool button.
    ToolBar1->ArrangeButtons();
    // ArrangeButtons gives the buttons their positions first, so Spacer5's left edge and width are
    // final when the close button is placed after it.
    ExitButton->SetBounds(Spacer5->Left() + Spacer5->Width(), 0, 40, 22);

    ZoomFit->OnClick = [this](TObject* S) { ZoomToFitClick(S); };
    ZoomToWidth->OnClick = [this](TObject* S) { ZoomToWidthClick(S); };
    Zoom100->OnClick = [this](TObject* S) { ZoomTo100Click(S); };
    FirstPage->OnClick = [this](TObject* S) { FirstPageClick(S); };
    PreviousPage->OnClick = [this](TObject* S) { PrevPageClick(S); };
    // ToolButton2 is the next-page button.
    ToolButton2->OnClick = [this](TObject* S) { NextPageClick(S); };
    LastPage->OnClick = [this](TObject* S) { LastPageClick(S); };
    GotoPageButton->OnClick = [this](TObject* S) { GotoPageButtonClick(S); };
    FindButton->OnClick = [this](TObject* S) { FindButtonClick(S); };
    PrintSetup->OnClick = [this](TObject* S) { PrintSetupClick(S); };
    Print->OnClick = [this](TObject* S) { PrintClick(S); };
    SaveReport->OnClick = [this](TObject* S) { SaveClick(S); };
    LoadReport->OnClick = [this](TObject* S) { LoadClick(S); };
    ExitButton->OnClick = [this](TObject* S) { ExitClick(S); };

    StatusBar = new TStatusBar(this);
    StatusBar->SetName("StatusBar");
    StatusBar->SetAlign(alBottom);
    StatusBar->SetParent(this);
    // Panel 0 shows progress percent, panel 1 shows "page N of M" from UpdateInfo, and panel 2
    // shows PreviewStatusText or a hovered link.
    TStatusPanel* P0 = StatusBar->Panels()->Add();
    P0->SetAlignment(taRightJustify);
    P0->SetWidth(40);
    P0->SetText("0%");
    TStatusPanel* P1 = StatusBar->Panels()->Add();
    P1->SetWidth(120);
    P1->SetText(LoadResString(SRpPage));
    StatusBar->Panels()->Add()->SetWidth(50);

    Splitter1 = new TSplitter(this);
    Splitter1->SetName("Splitter1");
    Splitter1->SetAlign(alBottom);
    Splitter1->SetHeight(3);
    Splitter1->SetCursor(crVSplit);
    Splitter1->SetParent(this);

    Tabs = new TPageControl(this);
    Tabs->SetName("Tabs");
    Tabs->SetAlign(alLeft);
    Tabs->SetWidth(193);
    Tabs->SetParent(this);
    TabThumbs = new TTabSheet(this);
    TabThumbs->SetName("TabThumbs");
    TabThumbs->SetCaption("Thumbnails");
    TabThumbs->SetPageControl(Tabs);
    // A single column with one row per page; cells are painted by ThumbGridDrawCell, and a user's
    // selection calls ThumbGridSelectCell.
    ThumbGrid = new TResizeGrid(this);
    ThumbGrid->SetName("ThumbGrid");
    ThumbGrid->SetColCount(1);
    ThumbGrid->SetColor(clBtnFace);
    ThumbGrid->SetAlign(alClient);
    ThumbGrid->SetParent(TabThumbs);
    ThumbGrid->OnDrawCell = [this](TObject* S, int C, int R, TRect Rc, TGridDrawState St) {
        ThumbGridDrawCell(S, C, R, Rc, St);
    };
    ThumbGrid->OnSelectCell = [this](TObject* S, int C, int R, bool& Can) { ThumbGridSelectCell(S, C, R, Can); };
    TabSearchResult = new TTabSheet(this);
    TabSearchResult->SetName("TabSearchResult");
    TabSearchResult->SetCaption("Search result");
    TabSearchResult->SetPageControl(Tabs);
    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetName("GroupBox1");
    GroupBox1->SetCaption("Search text");
    GroupBox1->SetAlign(alTop);
    GroupBox1->SetHeight(41);
    GroupBox1->SetParent(TabSearchResult);
    SearchTextLabel = new TLabel(this);
    SearchTextLabel->SetName("SearchTextLabel");
    SearchTextLabel->SetCaption("");
    SearchTextLabel->SetBounds(8, 18, 170, 13);
    SearchTextLabel->SetParent(GroupBox1);
    SearchResultBox = new TListBox(this);
    SearchResultBox->SetName("SearchResultBox");
    SearchResultBox->SetAlign(alClient);
    // Stays disabled until a search finds at least one page.
    SearchResultBox->SetEnabled(false);
    SearchResultBox->SetParent(TabSearchResult);
    Tabs->SetActivePage(TabThumbs);

    Splitter2 = new TSplitter(this);
    Splitter2->SetName("Splitter2");
    Splitter2->SetAlign(alLeft);
    Splitter2->SetLeft(Tabs->Width());
    Splitter2->SetParent(this);

    RpPreview = new TRpPreview(this);
    RpPreview->SetName("RpPreview");
    RpPreview->SetAlign(alClient);
    RpPreview->SetParent(this);
    // This zoom is replaced by the constructor's initial zoom once the printer is set.
    RpPreview->SetZoom(70);
    // The preview raises these from the printer's page-available and progress messages, so the
    // form learns of new pages through them.
    RpPreview->OnPageAvailable = [this](TObject* S, int N) { RpPreviewPageAvailable(S, N); };
    RpPreview->OnProgressUpdate = [this](TObject* S, int N) { RpPreviewProgressUpdate(S, N); };

    OnClose = [this](TObject* S, TCloseAction& A) { FormClose(S, A); };
    OnKeyDown = [this](TObject* S, uint16_t& K, TShiftState Sh) { FormKeyDown(S, K, Sh); };
    OnResize = [this](TObject* S) { FormResize(S); };
    OnCreate = [this](TObject* S) { FormCreate(S); };
    // Fires OnCreate, so FormCreate runs only after the thumbnail grid exists.
    DoCreate();
}

void TRpStandardPreview::FormCreate(TObject* Sender)
{
    // The resize hook is set only here, after the grid has been built; ResizeThumb then sizes the
    // thumbnails once.
    ThumbGrid->OnResize = [this](TObject* S) { ResizeThumb(S); };
    ResizeThumb(ThumbGrid);
}

TCustomRpReport* TRpStandardPreview::Report() const
{
    // Null once a file is loaded, because the pages no longer belong to the report. It is also
    // null without a printer, or when the parent is not a TCustomRpReport.
    if (FLoaded || !RpPrinter())
        return nullptr;
    return dynamic_cast<TCustomRpReport*>(RpPrinter()->ParentReport());
}

void TRpStandardPreview::Show()
{
    TForm::Show();
    // Fills the status bar once the window is visible.
    UpdateInfo();
}

void TRpStandardPreview::UpdateInfo()
{
    // With page 3 shown of 12 recorded, panel 1 reads the SRpPage text, 3, the SRpOf text and 12,
    // separated by spaces.
    const int Count = RpPrinter() ? RpPrinter()->PageCount() : 0;
    StatusBar->Panels()->Items(1)->SetText(LoadResString(SRpPage) + " " + IntToStr(RpPreview->PageNumber()) + " " +
                                           LoadResString(SRpOf) + " " + IntToStr(Count));
    StatusBar->Panels()->Items(2)->SetText(PreviewStatusText);
}

void TRpStandardPreview::SelectPage(int N)
{
    // The preview ignores pages out of range, so after a bad N the status bar still shows the page
    // that was kept. The thumbnail row moves only for a valid N, and TValueRollback restores
    // SelectingThumb when the block ends.
    RpPreview->SetPageNumber(N);
    UpdateInfo();
    if (RpPrinter() && N >= 1 && N <= RpPrinter()->PageCount()) {
        TValueRollback<bool> Selecting(SelectingThumb, true);
        ThumbGrid->SetRow(N - 1);
    }
}

void TRpStandardPreview::FirstPageClick(TObject* Sender) { SelectPage(1); }
// On page 1 this asks for page 0, and past the last page for one beyond it; in both cases the
// preview ignores the request.
void TRpStandardPreview::PrevPageClick(TObject* Sender) { SelectPage(RpPreview->PageNumber() - 1); }
void TRpStandardPreview::NextPageClick(TObject* Sender) { SelectPage(RpPreview->PageNumber() + 1); }

void TRpStandardPreview::LastPageClick(TObject* Sender)
{
    if (RpPrinter())
        SelectPage(RpPrinter()->PageCount());
}

void TRpStandardPreview::ThumbGridSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect)
{
    if (SelectingThumb)
        return;
    // Row R holds page R + 1; CanSelect is left as it is, so the grid's selection proceeds.
    RpPreview->SetPageNumber(ARow + 1);
    UpdateInfo();
}

void TRpStandardPreview::ZoomToFitClick(TObject* Sender)
{
    // Pending messages are handled before the zoom is computed.
    Application->ProcessMessages();
    RpPreview->ZoomToFit();
}

void TRpStandardPreview::ZoomToWidthClick(TObject* Sender)
{
    Application->ProcessMessages();
    RpPreview->ZoomToWidth();
}

void TRpStandardPreview::ZoomTo100Click(TObject* Sender)
{
    Application->ProcessMessages();
    RpPreview->SetZoom(100);
    RpPreview->UpdateZoom();
}

void TRpStandardPreview::FormResize(TObject* Sender)
{
    // Re-centres the image for the new window size at the current zoom state.
    if (RpPreview)
        RpPreview->UpdateZoom();
}

void TRpStandardPreview::FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift)
{
    // Ctrl counts only when Shift and Alt are both up. Esc closes the window, PgUp and PgDn move
    // one page (with Ctrl, to the first or last), and Home and End go to the first or last page.
    const bool OnlyCtrl = Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt);
    switch (Key) {
    case VK_ESCAPE:
        ExitClick(this);
        break;
    case VK_PRIOR:
        if (OnlyCtrl)
            FirstPageClick(this);
        else
            PrevPageClick(this);
        break;
    case VK_NEXT:
        if (OnlyCtrl)
            LastPageClick(this);
        else
            NextPageClick(this);
        break;
    case VK_HOME:
        FirstPageClick(this);
        break;
    case VK_END:
        LastPageClick(this);
        break;
    default:
        // Unhandled keys return with Key unchanged, so they pass on.
        return;
    }
    // A handled key is zeroed so it is not processed further.
    Key = 0;
}

void TRpStandardPreview::ExitClick(TObject* Sender)
{
    Close();
}

void TRpStandardPreview::FormClose(TObject* Sender, TCloseAction& Action)
{
    // The report ends a run still going or frees the printer; the preview
    // then shows nothing.
    if (TRpPrinter* P = RpPrinter())
        P->ClosePreview(this);
    RpPreview->SetRpPrinter(nullptr);
    // caFree frees the form once it closes, which runs the destructor.
    Action = caFree;
}

void TRpStandardPreview::ResizeThumb(TObject* Sender)
{
    // The bitmap exists only to measure the height of the grid font's text.
    TBitmap Probe;
    Probe.Canvas()->SetFont(ThumbGrid->Font());
    FThumbTextHeight = Probe.Canvas()->TextHeight("P");
    ThumbGrid->SetDefaultColWidth(ThumbGrid->Width() - 4);
    FThumbWidth = ThumbGrid->DefaultColWidth() - 20;
    // Without a printer, a 2159 by 2794 paper ratio is used.
    const long double PW = RpPrinter() ? RpPrinter()->PaperWidth() : 2159;
    const long double PL = RpPrinter() ? RpPrinter()->PaperLength() : 2794;
    int H = 0;
    // Height is the thumbnail width times the paper's length over its width (swapped for
    // landscape), minus one text line. For example, grid width 193 gives column width 189 and
    // thumbnail width 169; 169 / 2159 * 2794 ≈ 218.7, minus a text height of 13 ≈ 205.7, so 206. A
    // zero-sized paper leaves 0, raised to 1.
    if (PW > 0 && PL > 0)
        H = FLandscape ? RpRound(FThumbWidth / PL * PW - FThumbTextHeight)
                       : RpRound(FThumbWidth / PW * PL - FThumbTextHeight);
    FThumbHeight = std::max(H, 1);
    ThumbGrid->SetDefaultRowHeight(FThumbHeight);
    // (189 - 169) / 2 = 10 in the example; FThumbTop comes out 0 because the row height is the
    // thumbnail height.
    FThumbLeft = RpRound((ThumbGrid->DefaultColWidth() - FThumbWidth) / 2.0L);
    FThumbTop = RpRound((ThumbGrid->DefaultRowHeight() - FThumbHeight) / 2.0L);
}

void TRpStandardPreview::ThumbGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)
{
    if (!RpPrinter())
        return;
    TCanvas* C = ThumbGrid->Canvas();
    // The page is fetched from the printer for each paint. When the printer returns no picture,
    // only the page number is drawn. The picture is inset by FThumbLeft on the left, 10 at the top
    // and bottom, and 30 on the right.
    if (std::unique_ptr<TMetafile> Page = RpPrinter()->Page(ARow + 1))
        PaintPageToCanvas(Page.get(), C,
                          ::Rect(Rect.Left + FThumbLeft, Rect.Top + 10, Rect.Right - 30, Rect.Bottom - 10), true);
    // The number is drawn at the cell's top-left corner on a button-face background.
    C->Brush()->SetColor(clBtnFace);
    C->Brush()->SetStyle(bsSolid);
    C->Font()->SetColor(clBlack);
    C->TextOut(Rect.Left, Rect.Top, IntToStr(ARow + 1));
}

void TRpStandardPreview::RpPreviewPageAvailable(TObject* Sender, int PageNum)
{
    UpdateInfo();
    // Grid rows follow the printer's page count, and repainting refreshes the thumbnails. Once the
    // run has finished, printing and saving are enabled, and printer setup is enabled only when
    // the pages were not loaded from a file.
    ThumbGrid->SetRowCount(RpPrinter() ? RpPrinter()->PageCount() : 0);
    ThumbGrid->Invalidate();
    if (RpPrinter() && RpPrinter()->Status() == mpFinished) {
        PrintSetup->SetEnabled(!FLoaded);
        Print->SetEnabled(true);
        SaveReport->SetEnabled(true);
    }
}

void TRpStandardPreview::RpPreviewProgressUpdate(TObject* Sender, int Progress)
{
    // The panel changes only after a rise of at least 5 over the last value shown: 3 is skipped, 5
    // shows "5%", 8 is skipped and 10 shows. Progress 0 and 100 then clear the text.
    if (Progress >= FLastProgress + 5) {
        StatusBar->Panels()->Items(0)->SetText(IntToStr(Progress) + "%");
        FLastProgress = Progress;
    }
    if (Progress == 0 || Progress == 100)
        StatusBar->Panels()->Items(0)->SetText("");
}

void TRpStandardPreview::PrintClick(TObject* Sender)
{
    if (!RpPrinter() || RpPrinter()->Status() != mpFinished)
        return;
    // The report runs again to the printer; a composite (its printer's
    // master is not the report) or a loaded file prints the pages shown.
    TCustomRpReport* R = Report();
    if (R && RpPrinter()->Master() == R) {
        R->Print();
        return;
    }
    // The progress form lives on the stack for the length of the print call.
    TRpProgressForm Progress(this);
    RpPrinter()->Print(&Progress);
}

void TRpStandardPreview::PrintSetupClick(TObject* Sender)
{
    if (!RpPrinter())
        return;
    // The printer's own setup dialog runs first. When CompositePrinterIndex holds anything other
    // than -999, only that index is applied and the report's settings are skipped.
    RpPrinter()->PrintSetup();
    if (CompositePrinterIndex != -999) {
        RpPrinter()->SetPrinterIndex(CompositePrinterIndex);
        return;
    }
    TCustomRpReport* Rep = Report();
    if (!Rep)
        return;
    const TRpReportPrinterSettings& R = *Rep->PrinterSettings();
    const TRpReportPrinterSettings& D = *Rep->DialogSettings();
    // The printer index, custom-bin switch and page range come from PrinterSettings; the other
    // options come from DialogSettings.
    RpPrinter()->SetPrinterIndex(R.PrinterIndex());
    // The dialog's paper source is a device code, not a bin.
    if (TRpBin Bin; RpBinOfSourceCode(D.CustomBinCode(), Bin))
        RpPrinter()->SetBin(Bin);
    RpPrinter()->SetCollate(D.Collate());
    RpPrinter()->SetColorOption(D.ColorOption());
    RpPrinter()->SetPrintQuality(D.PrintQuality());
    RpPrinter()->SetCopies(D.Copies());
    RpPrinter()->SetCustomBinCode(D.CustomBinCode());
    RpPrinter()->SetUseCustomBinCode(R.UseCustomBinCode());
    RpPrinter()->SetLastPage(R.LastPage());
    RpPrinter()->SetFirstPage(R.FirstPage());
    RpPrinter()->SetDuplex(D.Duplex());
}

void TRpStandardPreview::SaveClick(TObject* Sender)
{
    if (!RpPrinter() || RpPrinter()->Status() != mpFinished)
        return;
    TSaveDialog Dialog(Application);
    Dialog.SetTitle(LoadResString(SRpSaveReport));
    Dialog.SetFilter(RpExportFilterLibrary().GetSaveDialogFilter());
    Dialog.SetDefaultExt("RPF");
    if (!Dialog.Execute())
        return;
    // Filter index 1 (or below) saves in the native format. An index n of 2 or more selects export
    // entry n - 2, so index 3 uses entry 1. An index beyond the library's entries does nothing.
    // The filter is freed after the export.
    const int Index = Dialog.FilterIndex();
    if (Index <= 1) {
        RpPrinter()->Save(Dialog.FileName());
        return;
    }
    if (Index - 2 >= RpExportFilterLibrary().Count())
        return;
    const std::unique_ptr<TRpExportFilter> Filter =
        RpExportFilterLibrary().Entries(Index - 2).ExportFilterClass.Create(Dialog.FileName());
    RpPrinter()->ExportToFilter(Filter.get());
}

void TRpStandardPreview::LoadClick(TObject* Sender)
{
    // Not while a run writes the pages.
    if (!RpPrinter() || RpPrinter()->Status() == mpBusy)
        return;
    TOpenDialog Dialog(Application);
    Dialog.SetTitle(LoadResString(SRpLoadReport));
    Dialog.SetFilter(LoadResString(SRpFile) + " (*." + "RPF" + ")|*." + "RPF");
    if (!Dialog.Execute())
        return;
    const std::string Name = Dialog.FileName();
    std::error_code Error;
    // The error_code form of exists does not throw; a failed check counts as a missing file.
    if (!std::filesystem::exists(Name, Error)) {
        MessageDlg(this, LoadResString(SRpFileNotExist), mtError, {mbOK});
        return;
    }
    try {
        RpPrinter()->Load(Name);
    } catch (const std::exception& E) {
        // The pages shown before stay.
        Application->HandleException(E);
        return;
    }
    // FLoaded makes Report() return null from now on. The image's page is set directly as well,
    // because the preview ignores a request for the page it already shows, and only the image call
    // reloads page 1 from the new file. RpPreviewPageAvailable then refreshes the grid and the
    // buttons.
    FLoaded = true;
    PreviewStatusText = Name;
    RpPreview->SetPageNumber(1);
    RpPreview->PreviewImage()->SetPageNumber(1);
    RpPreview->UpdateZoom();
    RpPreviewPageAvailable(this, 1);
    {
        TValueRollback<bool> Selecting(SelectingThumb, true);
        ThumbGrid->SetRow(0);
    }
    PrintSetup->SetEnabled(false);
    Print->SetEnabled(true);
}

bool TRpStandardPreview::GetTextSearch(bool& CaseSensitive, std::string& Text)
{
    // Text is cleared first so it is empty on cancel; CaseSensitive keeps its value on cancel.
    Text.clear();
    TSearchDlg Dialog(this);
    Dialog.ShowModal();
    if (Dialog.Cancelled())
        return false;
    Text = Dialog.GetText();
    CaseSensitive = Dialog.GetCase();
    return true;
}

void TRpStandardPreview::FindButtonClick(TObject* Sender)
{
    bool CaseSensitive = false;
    std::string Text;
    if (!GetTextSearch(CaseSensitive, Text) || !RpPrinter())
        return;
    SearchResultBox->SetEnabled(true);
    SearchTextLabel->SetCaption(Text);
    SearchResultBox->Items()->Clear();
    // Pages are searched from 1 to the page count; a page the printer returns no picture for is
    // skipped.
    for (int I = 1; I <= RpPrinter()->PageCount(); ++I)
        if (std::unique_ptr<TMetafile> Page = RpPrinter()->Page(I); Page && StrInMetafile(Text, Page.get(), CaseSensitive))
            SearchResultBox->Items()->Add("Page " + IntToStr(I));
    // When nothing matches, a placeholder line is shown and the list is disabled again.
    if (SearchResultBox->Items()->Count() == 0) {
        SearchResultBox->Items()->Add("No matching text");
        SearchResultBox->SetEnabled(false);
    }
}

void TRpStandardPreview::GotoPageButtonClick(TObject* Sender)
{
    if (!RpPrinter())
        return;
    const int Count = RpPrinter()->PageCount();
    // The box starts with the current page. Input that parses to a number outside 1..Count goes to
    // page 1.
    std::string Value = IntToStr(RpPreview->PageNumber());
    if (!InputQuery(FormatResString(SRpGotoPage, Count), "Go to page >>", Value))
        return;
    int N = ReadLeadingInteger(Value);
    if (N < 1 || N > Count)
        N = 1;
    SelectPage(N);
}

void TRpStandardPreview::RpPreviewHyperlink(TObject* Sender, TRpHyperlinkEventType EventType, const std::string& Link,
                                            bool& Handled)
{
    // Every event type shows the link in panel 2; Handled is left unchanged.
    StatusBar->Panels()->Items(2)->SetText(Link);
}

void TRpStandardPreview::OutlineViewChange(TObject* Sender, TTreeNode* Node)
{
    if (!RpPrinter() || !Node)
        return;
    TRect Area;
    int Page = 0;
    // The outline maps the node to a page; the area it finds is not used. A node with no position,
    // or page 0 or below, changes nothing.
    if (RpPrinter()->PageList()->Outline()->FindPosition(Node, Area, Page) && Page > 0) {
        RpPreview->SetPageNumber(Page);
        UpdateInfo();
    }
}

// ---------------------------------------------------------- the preview class

namespace {

// Position given to every window created by Show and ShowModal; set by RegisterStandardPreview.
TPosition gPreviewPosition = poScreenCenter;

}  // namespace

TForm* TRpStandardPreviewInterface::Show(TRpPrinter* APrinter)
{
    // A modeless window owned by Application; FormClose's caFree frees it when it closes.
    auto* Window = new TRpStandardPreview(Application, APrinter);
    Window->SetPosition(gPreviewPosition);
    Window->Show();
    return Window;
}

TForm* TRpStandardPreviewInterface::ShowModal(TRpPrinter* APrinter)
{
    auto* Window = new TRpStandardPreview(Application, APrinter);
    Window->SetPosition(gPreviewPosition);
    // Fills the status bar before the modal loop starts, because this path calls TForm::ShowModal
    // directly.
    Window->UpdateInfo();
    Window->TForm::ShowModal();
    return Window;
}

void RegisterStandardPreview(TPosition Position)
{
    // The position is stored before the class is registered, so windows created afterwards use it.
    gPreviewPosition = Position;
    RegisterPreviewClass(TRpPreviewInterfaceClass::Of<TRpStandardPreviewInterface>("TRpStandardPreviewInterface"));
}
