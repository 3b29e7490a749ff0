/*
 * Builds the progress bar, page control, tab control, status bar and tool bar on Qt widgets. Both
 * tab classes use the same guard: a counter is raised while code moves the Qt tab bar, so its
 * currentChanged handler ignores those moves. A user's click is first undone on the bar and then
 * passed to WidgetTabClicked, which asks OnChanging before it commits the change. Tool buttons
 * copy their fields into the Qt widget in UpdateButton. The tool bar lays them out in
 * ArrangeButtons and moves the ones that do not fit into a chevron menu, which is filled each time
 * it opens. The status bar paints its panels itself.
 */
#include "platform/controls/ComCtrls.h"

#include "platform/controls/ActnList.h"
#include "platform/private/ControlsQt.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Menus.h"

#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOption>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

namespace {

// A tool button's widget: a separator draws the style's divider line.
class TToolButtonWidget : public TBridged<QToolButton> {
public:
    // Set by TToolButton::UpdateButton for separator and divider styles; when it is set, the
    // button draws only the divider line.
    bool Separator = false;

protected:
    void paintEvent(QPaintEvent* E) override
    {
        if (!Separator) {
            TBridged<QToolButton>::paintEvent(E);
            return;
        }
        QPainter p(this);
        QStyleOption opt;
        opt.initFrom(this);
        opt.state |= QStyle::State_Horizontal;
        // The divider is inset 2 pixels at the top and bottom; the max keeps the height from going
        // negative on a bar under 4 pixels tall.
        opt.rect = QRect(0, 2, width(), std::max(0, height() - 4));
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &opt, &p, this);
    }
};

}  // namespace

// ------------------------------------------------------------------ TProgressBar

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner, NewWidget<TBridged<QProgressBar>>())
{
    static_cast<QProgressBar*>(Handle())->setTextVisible(false);
    SetBounds(0, 0, 150, 16);
    // Pushes the default range and position to the widget.
    Apply();
}

void TProgressBar::Apply()
{
    auto* p = static_cast<QProgressBar*>(Handle());
    // An upper bound below Min collapses the range to Min; for example, Min 50 and Max 20 give the
    // range 50..50 rather than an inverted one.
    p->setRange(FMin, std::max(FMin, FMax));
    p->setValue(FPosition);
}

void TProgressBar::SetMin(int Value)
{
    FMin = Value;
    // Re-clamps the position into the new range; for example, Position 10 with Min raised to 30
    // becomes 30.
    FPosition = std::clamp(FPosition, FMin, std::max(FMin, FMax));
    Apply();
}

void TProgressBar::SetMax(int Value)
{
    FMax = Value;
    FPosition = std::clamp(FPosition, FMin, std::max(FMin, FMax));
    Apply();
}

void TProgressBar::SetPosition(int Value)
{
    // With Min 0 and Max 100, a value of 130 becomes 100 and a value of -5 becomes 0.
    FPosition = std::clamp(Value, FMin, std::max(FMin, FMax));
    Apply();
}

// ------------------------------------------------------------------ TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner)
{
    // Starts hidden; the page control shows only its active page.
    SetVisible(false);
}

TTabSheet::~TTabSheet()
{
    // Detaching runs RemovePage, so the page control drops this pointer and chooses another active
    // page.
    SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* Value)
{
    if (FPageControl == Value)
        return;
    // The old control drops the page first so it can choose a successor, then the page is
    // reparented and added to the new control.
    if (FPageControl)
        FPageControl->RemovePage(this);
    SetParent(Value);
    if (Value)
        Value->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool Value)
{
    if (FTabVisible == Value)
        return;
    FTabVisible = Value;
    if (FPageControl)
        FPageControl->UpdateTabs();
}

int TTabSheet::PageIndex() const
{
    if (!FPageControl)
        return -1;
    const auto& v = FPageControl->FPages;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

int TTabSheet::TabIndex() const
{
    if (!FPageControl || !FTabVisible)
        return -1;
    // Only visible tabs before this page are counted; for example, with pages A (hidden), B and C,
    // page C has TabIndex 1 and PageIndex 2.
    int n = 0;
    for (TTabSheet* p : FPageControl->FPages) {
        if (p == this)
            return n;
        if (p->FTabVisible)
            ++n;
    }
    return -1;
}

void TTabSheet::TextChanged()
{
    if (FPageControl)
        FPageControl->UpdateTabs();
}

// ------------------------------------------------------------------ TPageControl

struct TPageControl::TData {
    QTabBar* Bar = nullptr;
    int Setting = 0;
};

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner), FData(std::make_unique<TData>())
{
    // The bar is a child of the control's own widget; pages get the area below it through
    // AdjustClientRect.
    FData->Bar = new QTabBar(Handle());
    FData->Bar->setDrawBase(true);
    FData->Bar->show();
    // Qt has already switched the bar when this runs. The handler moves it back to the active page
    // and lets WidgetTabClicked decide, so a refusal from OnChanging leaves the bar unchanged.
    // Setting stops the reset from re-entering this handler.
    QObject::connect(FData->Bar, &QTabBar::currentChanged, [this](int Index) {
        if (FData->Setting)
            return;
        // Back to the page in force until the control decides.
        ++FData->Setting;
        FData->Bar->setCurrentIndex(ActivePageIndex());
        --FData->Setting;
        InvokeGuarded([this, Index] { WidgetTabClicked(Index); });
    });
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl()
{
    // Deleting a sheet runs its destructor, which calls RemovePage and erases the sheet from
    // FPages, so this loop always ends.
    while (!FPages.empty())
        delete FPages.back();
}

int TPageControl::TabBarHeight() const
{
    const QSize hint = FData->Bar->sizeHint();
    // Uses the larger of the bar's size hint and the font height plus 8 pixels.
    return std::max(hint.height(), QFontMetrics(Handle()->font()).height() + 8);
}

void TPageControl::AdjustClientRect(TRect& Rect) const
{
    TWinControl::AdjustClientRect(Rect);
    // For example, a rect of 0,0,289,193 with a 24-pixel bar becomes 2,26,287,191 after the
    // 2-pixel inset.
    Rect.Top += TabBarHeight();
    InflateRect(Rect, -2, -2);
}

void TPageControl::AlignControls(TControl* AControl, TRect& Rect)
{
    // Every page gets the same bounds, not only the active one, so switching pages needs no new
    // layout.
    for (TTabSheet* p : FPages)
        p->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    TWinControl::AlignControls(AControl, Rect);
}

void TPageControl::BoundsChanged(bool SizeChanged)
{
    // The bar spans the full width at the top and is resized on every bounds change.
    FData->Bar->setGeometry(0, 0, Width(), TabBarHeight());
    TWinControl::BoundsChanged(SizeChanged);
}

void TPageControl::InsertPage(TTabSheet* Page)
{
    FPages.push_back(Page);
    Page->FPageControl = this;
    // Tabs are rebuilt before activating, so the bar already has a tab at the index that
    // SetActivePage selects.
    UpdateTabs();
    Realign();
    // The first page becomes active; later pages start hidden.
    if (!FActivePage)
        SetActivePage(Page);
    else
        Page->SetVisible(false);
}

void TPageControl::RemovePage(TTabSheet* Page)
{
    auto it = std::find(FPages.begin(), FPages.end(), Page);
    if (it == FPages.end())
        return;
    // The index is captured before the erase; afterwards it points at the page that followed the
    // removed one.
    const int index = static_cast<int>(it - FPages.begin());
    FPages.erase(it);
    Page->FPageControl = nullptr;
    if (FActivePage == Page) {
        FActivePage = nullptr;
        // The next page with a visible tab takes its place.
        TTabSheet* next = nullptr;
        // The search wraps around. For example, if active page B at index 1 is removed from A, B,
        // C, D, the candidates are C, then D, then A. If no tab is visible, no page stays active.
        for (int i = 0; i < PageCount() && !next; ++i) {
            TTabSheet* p = FPages[static_cast<size_t>((index + i) % PageCount())];
            if (p->TabVisible())
                next = p;
        }
        if (next)
            SetActivePage(next);
    }
    UpdateTabs();
}

void TPageControl::UpdateTabs()
{
    QTabBar* bar = FData->Bar;
    // Raised so that the add, remove and setCurrentIndex calls below do not reach the click
    // handler.
    ++FData->Setting;
    while (bar->count() > PageCount())
        bar->removeTab(bar->count() - 1);
    while (bar->count() < PageCount())
        bar->addTab(QString());
    // Every tab's text and visibility is rewritten, because tab i always stands for FPages[i].
    for (int i = 0; i < PageCount(); ++i) {
        TTabSheet* p = FPages[static_cast<size_t>(i)];
        bar->setTabText(i, qs(p->Caption()));
        bar->setTabVisible(i, p->TabVisible());
    }
    bar->setCurrentIndex(ActivePageIndex());
    --FData->Setting;
}

void TPageControl::SetActivePage(TTabSheet* Value)
{
    // A page that belongs to another control is ignored.
    if (Value && Value->FPageControl != this)
        return;
    if (FActivePage == Value)
        return;
    TTabSheet* old = FActivePage;
    FActivePage = Value;
    if (FActivePage) {
        FActivePage->SetVisible(true);
        FActivePage->Handle()->raise();
    }
    if (old)
        old->SetVisible(false);
    ++FData->Setting;
    FData->Bar->setCurrentIndex(ActivePageIndex());
    --FData->Setting;
    // OnShow fires for changes made by code and by the user, after the bar already shows the new
    // tab.
    if (FActivePage && FActivePage->OnShow)
        FActivePage->OnShow(FActivePage);
}

void TPageControl::SetActivePageIndex(int Value)
{
    // An out-of-range index passes nullptr, which hides the old page and leaves none active.
    SetActivePage(Value >= 0 && Value < PageCount() ? FPages[static_cast<size_t>(Value)] : nullptr);
}

void TPageControl::WidgetTabClicked(int Index)
{
    // Clicking the tab that is already active fires no events.
    if (Index < 0 || Index >= PageCount() || FPages[static_cast<size_t>(Index)] == FActivePage)
        return;
    // OnChanging can set allow to false to keep the current page; OnChange fires only after the
    // switch.
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return;
    SetActivePage(FPages[static_cast<size_t>(Index)]);
    if (OnChange)
        OnChange(this);
}

// ------------------------------------------------------------------ TTabControl

TTabControl::TTabControl(TComponent* AOwner) : TWinControl(AOwner, NewWidget<TBridged<QTabBar>>())
{
    // Here the control's widget is the tab bar itself, and FTabs reports each edit to TabsChanged.
    auto* bar = static_cast<QTabBar*>(Handle());
    bar->setDrawBase(true);
    bar->setExpanding(false);
    FTabs = std::make_unique<TItemStrings>([this](TItemStrings::TChange K, int I) { TabsChanged(K, I); });
    // The same revert-then-decide pattern as TPageControl, with the bar reset to FTabIndex.
    QObject::connect(bar, &QTabBar::currentChanged, [this, bar](int Index) {
        if (FSetting)
            return;
        ++FSetting;
        bar->setCurrentIndex(FTabIndex);
        --FSetting;
        InvokeGuarded([this, Index] { WidgetTabClicked(Index); });
    });
    SetTabStop(true);
    SetBounds(0, 0, 289, 24);
}

TTabControl::~TTabControl() = default;

void TTabControl::TabsChanged(TItemStrings::TChange Kind, int Index)
{
    auto* bar = static_cast<QTabBar*>(Handle());
    ++FSetting;
    switch (Kind) {
    case TItemStrings::icInsert:
        bar->insertTab(Index, qs(FTabs->Strings(Index)));
        // FVisible stays parallel to the tabs, and each new tab starts visible.
        FVisible.insert(FVisible.begin() + Index, true);
        break;
    case TItemStrings::icDelete:
        bar->removeTab(Index);
        FVisible.erase(FVisible.begin() + Index);
        break;
    case TItemStrings::icPut:
        bar->setTabText(Index, qs(FTabs->Strings(Index)));
        break;
    default:
        // Any other kind of change rebuilds the whole bar and makes every tab visible again.
        while (bar->count() > 0)
            bar->removeTab(0);
        FVisible.assign(static_cast<size_t>(FTabs->Count()), true);
        for (int i = 0; i < FTabs->Count(); ++i)
            bar->addTab(qs(FTabs->Strings(i)));
        break;
    }
    // Keeps the index in range. For example, with 3 tabs and index 2, deleting tab 2 moves the
    // index to 1. An empty list gives -1, and -1 becomes 0 once a tab exists.
    if (FTabIndex >= FTabs->Count())
        FTabIndex = FTabs->Count() - 1;
    if (FTabIndex < 0 && FTabs->Count() > 0)
        FTabIndex = 0;
    bar->setCurrentIndex(FTabIndex);
    --FSetting;
}

void TTabControl::SetTabIndex(int Value)
{
    // -1 is accepted and means no tab; any other out-of-range value is ignored.
    if (Value < -1 || Value >= FTabs->Count())
        return;
    FTabIndex = Value;
    ++FSetting;
    static_cast<QTabBar*>(Handle())->setCurrentIndex(Value);
    --FSetting;
}

bool TTabControl::TabVisible(int Index) const
{
    return Index >= 0 && Index < static_cast<int>(FVisible.size()) && FVisible[static_cast<size_t>(Index)];
}

void TTabControl::SetTabVisible(int Index, bool Value)
{
    if (Index < 0 || Index >= static_cast<int>(FVisible.size()))
        return;
    FVisible[static_cast<size_t>(Index)] = Value;
    ++FSetting;
    static_cast<QTabBar*>(Handle())->setTabVisible(Index, Value);
    // The current index is set again from FTabIndex, so after the visibility change the bar shows
    // the control's own choice.
    static_cast<QTabBar*>(Handle())->setCurrentIndex(FTabIndex);
    --FSetting;
}

void TTabControl::WidgetTabClicked(int Index)
{
    // A hidden tab cannot be chosen.
    if (Index < 0 || Index >= FTabs->Count() || Index == FTabIndex || !TabVisible(Index))
        return;
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return;
    SetTabIndex(Index);
    if (OnChange)
        OnChange(this);
}

// ------------------------------------------------------------------ TStatusBar

void TStatusPanel::SetText(const std::string& Value)
{
    if (FText == Value)
        return;
    FText = Value;
    FOwner->Invalidate();
}

void TStatusPanel::SetWidth(int Value)
{
    // Negative widths are stored as 0.
    FWidth = std::max(Value, 0);
    FOwner->Invalidate();
}

void TStatusPanel::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    FOwner->Invalidate();
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value)
{
    FBevel = Value;
    FOwner->Invalidate();
}

void TStatusPanel::SetElideMiddle(bool Value)
{
    FElideMiddle = Value;
    FOwner->Invalidate();
}

int TStatusPanel::Index() const
{
    const TStatusPanels* p = FOwner->Panels();
    for (int i = 0; i < p->Count(); ++i)
        if (p->Items(i) == this)
            return i;
    return -1;
}

TStatusPanel* TStatusPanels::Add()
{
    // The vector owns each panel; Delete and Clear destroy them, which invalidates pointers
    // returned by Add.
    FItems.push_back(std::make_unique<TStatusPanel>(FOwner));
    FOwner->Invalidate();
    return FItems.back().get();
}

void TStatusPanels::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    FItems.erase(FItems.begin() + Index);
    FOwner->Invalidate();
}

void TStatusPanels::Clear()
{
    FItems.clear();
    FOwner->Invalidate();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this))
{
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool Value)
{
    FSimplePanel = Value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& Value)
{
    FSimpleText = Value;
    Invalidate();
}

TRect TStatusBar::PanelRect(int Index) const
{
    const TRect client = ClientRect();
    // left sums the widths of the earlier panels. For example, with widths 50 and 80, PanelRect(1)
    // spans 50..130. An out-of-range index gives an empty rect at the panels' end, such as
    // 130..130.
    int left = 0;
    for (int i = 0; i < Index && i < FPanels->Count(); ++i)
        left += FPanels->Items(i)->Width();
    if (Index < 0 || Index >= FPanels->Count())
        return Rect(left, 0, left, client.Bottom);
    return Rect(left, 0, left + FPanels->Items(Index)->Width(), client.Bottom);
}

void TStatusBar::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    c->SetFont(Font());
    auto panel = [c](TRect r, const std::string& Text, TAlignment Alignment, TStatusPanelBevel Bevel,
                     bool ElideMiddle) {
        // Lowered and raised bevels swap the two frame colours.
        if (Bevel != pbNone)
            Frame3D(c, r, Bevel == pbLowered ? clBtnShadow : clBtnHighlight,
                    Bevel == pbLowered ? clBtnHighlight : clBtnShadow, 1);
        // Adds 2 pixels of padding on each side of the text.
        InflateRect(r, -2, 0);
        // A clear brush draws the text without a background; the solid brush is restored
        // afterwards for the next fill.
        c->Brush()->SetStyle(bsClear);
        unsigned format = tfSingleLine | tfVerticalCenter | (ElideMiddle ? tfPathEllipsis : 0);
        format |= Alignment == taCenter ? tfCenter : Alignment == taRightJustify ? tfRight : tfLeft;
        c->TextRect(r, Text, format);
        c->Brush()->SetStyle(bsSolid);
    };
    // In simple mode, one lowered, left-aligned panel replaces all the others.
    if (FSimplePanel) {
        panel(ClientRect(), FSimpleText, taLeftJustify, pbLowered, false);
        return;
    }
    for (int i = 0; i < FPanels->Count(); ++i) {
        const TStatusPanel* p = FPanels->Items(i);
        TRect r = PanelRect(i);
        r.Right -= 2;   // a gap between panels
        panel(r, p->Text(), p->Alignment(), p->Bevel(), p->ElideMiddle());
    }
}

// ------------------------------------------------------------------ TToolButton

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner, NewWidget<TToolButtonWidget>(), false)
{
    auto* b = static_cast<QToolButton*>(Handle());
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A click on the widget reaches Click, and through it the action or OnClick.
    QObject::connect(b, &QToolButton::clicked, [this](bool) { InvokeGuarded([this] { Click(); }); });
    SetBounds(0, 0, 23, 22);
}

TToolButton::~TToolButton()
{
    // Passing nullptr also removes the menu from the widget through UpdateButton.
    SetDropdownMenu(nullptr);
}

TToolBar* TToolButton::ToolBar() const
{
    // Gives nullptr when the parent is not a TToolBar.
    return dynamic_cast<TToolBar*>(Parent());
}

void TToolButton::SetParent(TWinControl* AParent)
{
    TGraphicControl::SetParent(AParent);
    // Updating after reparenting picks up the new bar's images and caption setting.
    UpdateButton();
}

void TToolButton::SetStyle(TToolButtonStyle Value)
{
    if (FStyle == Value)
        return;
    FStyle = Value;
    // Separators get a fixed width of 8, which ArrangeButtons then uses as their width.
    if (Value == tbsSeparator || Value == tbsDivider)
        SetWidth(8);
    UpdateButton();
    if (TToolBar* bar = ToolBar())
        bar->ArrangeButtons();
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value)
{
    if (FDropdownMenu == Value)
        return;
    FDropdownMenu = Value;
    // FreeNotification lets Notification clear the pointer when the menu is destroyed.
    if (FDropdownMenu)
        FreeNotification(FDropdownMenu);
    UpdateButton();
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDropdownMenu) {
        FDropdownMenu = nullptr;
        UpdateButton();
    }
}

void TToolButton::SetVisible(bool Value)
{
    // An unchanged visibility skips the rearrangement.
    if (Value == Visible())
        return;
    TGraphicControl::SetVisible(Value);
    if (TToolBar* bar = ToolBar())
        bar->ArrangeButtons();
}

void TToolButton::UpdateWidgetVisible()
{
    if (Handle())
        Handle()->setVisible(Visible() && Parent() != nullptr && !FInOverflow);
}

void TToolButton::SetInOverflow(bool Value)
{
    if (FInOverflow == Value)
        return;
    FInOverflow = Value;
    UpdateWidgetVisible();
}

void TToolButton::SetImageIndex(int Value)
{
    FImageIndex = Value;
    UpdateButton();
}

void TToolButton::SetDown(bool Value)
{
    FDown = Value;
    UpdateButton();
}

void TToolButton::TextChanged()
{
    UpdateButton();
}

void TToolButton::UpdateButton()
{
    auto* b = static_cast<QToolButton*>(Handle());
    if (!b)
        return;
    const bool separator = FStyle == tbsSeparator || FStyle == tbsDivider;
    static_cast<TToolButtonWidget*>(b)->Separator = separator;
    TToolBar* bar = ToolBar();
    b->setText(separator ? QString() : qs(StripHotkey(Caption())));
    QPixmap pm;
    if (!separator && bar && bar->Images())
        pm = ImageListPixmap(bar->Images(), FImageIndex);
    b->setIcon(QIcon(pm));
    if (!pm.isNull())
        b->setIconSize(pm.size());
    const bool captions = bar && bar->ShowCaptions();
    // With captions on, the text goes under the icon. Without them, a button that has no picture
    // shows its text, and one with a picture shows only the icon.
    b->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : pm.isNull() ? Qt::ToolButtonTextOnly
                                                                               : Qt::ToolButtonIconOnly);
    // Separators are always disabled, so they cannot be pressed.
    b->setEnabled(Enabled() && !separator);
    // A button shows its action's check mark pressed, whatever its style.
    b->setCheckable(FStyle == tbsCheck || FDown);
    b->setChecked(FDown);
    b->update();
    // A separate arrow and menu appear only for the drop-down style with a menu set; otherwise any
    // menu is removed.
    if (FStyle == tbsDropDown && FDropdownMenu) {
        b->setMenu(FDropdownMenu->Handle());
        b->setPopupMode(QToolButton::MenuButtonPopup);
    } else {
        b->setMenu(nullptr);
        b->setPopupMode(QToolButton::DelayedPopup);
    }
}

void TToolButton::ActionChange(TBasicAction* Sender)
{
    TGraphicControl::ActionChange(Sender);
    // Takes the image index and the checked state from a TCustomAction; other actions leave both
    // fields as they are.
    if (auto* a = dynamic_cast<TCustomAction*>(Sender)) {
        FImageIndex = a->ImageIndex();
        FDown = a->Checked();
    }
    UpdateButton();
}

void TToolButton::Click()
{
    if (FStyle == tbsSeparator || FStyle == tbsDivider)
        return;
    // A check button without an action toggles itself. Otherwise UpdateButton writes FDown back to
    // the widget after Qt's own click handling, and for a button with an action, FDown follows the
    // action through ActionChange.
    if (FStyle == tbsCheck && !Action())
        SetDown(!FDown);
    else
        UpdateButton();
    TGraphicControl::Click();
}

// ------------------------------------------------------------------ TToolBar

struct TToolBar::TData {
    // The chevron at the right end that lists the buttons that do not fit.
    QToolButton* Overflow = nullptr;
    std::unique_ptr<QMenu> OverflowMenu;
};

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner), FData(std::make_unique<TData>())
{
    // The menu is owned by FData, while the chevron is a child of the bar's widget and starts
    // hidden until ArrangeButtons finds an overflow.
    FData->OverflowMenu = std::make_unique<QMenu>();
    FData->Overflow = new QToolButton(Handle());
    FData->Overflow->setObjectName("ToolBarOverflow");
    FData->Overflow->setAutoRaise(true);
    FData->Overflow->setArrowType(Qt::NoArrow);
    FData->Overflow->setText(QString::fromUtf8("\u00bb"));
    FData->Overflow->setToolTip("More buttons");
    FData->Overflow->setMenu(FData->OverflowMenu.get());
    FData->Overflow->setPopupMode(QToolButton::InstantPopup);
    FData->Overflow->setStyleSheet("QToolButton::menu-indicator { image: none; }");
    FData->Overflow->hide();
    // The menu is rebuilt just before it opens, so it reflects the buttons' current state.
    QObject::connect(FData->OverflowMenu.get(), &QMenu::aboutToShow, [this] { InvokeGuarded([this] { FillOverflowMenu(); }); });
    SetBounds(0, 0, 150, 26);
    SetAlign(alTop);
}

TToolBar::~TToolBar()
{
    // Releases the image list and refreshes every button.
    SetImages(nullptr);
    // The menu holds the drop-down menus of buttons; they go on their own.
    for (QAction* a : FData->OverflowMenu->actions())
        FData->OverflowMenu->removeAction(a);
}

bool TToolBar::OverflowShown() const
{
    return !FData->Overflow->isHidden();
}

void TToolBar::FillOverflowMenu()
{
    QMenu* m = FData->OverflowMenu.get();
    m->setFont(Handle()->font());
    // Only actions whose parent is this menu are deleted; the menu action of a button's drop-down
    // menu belongs to that menu, so the drop-down survives.
    for (QAction* a : m->actions()) {
        m->removeAction(a);
        if (a->parent() == m)
            delete a;
    }
    // Starts as true, so leading separators are dropped and runs of separators collapse; for
    // example, button, separator, separator, button gives one line.
    bool lastWasLine = true;
    for (int i = 0; i < ButtonCount(); ++i) {
        TToolButton* b = Buttons(i);
        if (!b->InOverflow() || !b->Visible())
            continue;
        // Action buttons update before the menu shows them, as menu items do.
        if (b->Action())
            b->Action()->Update();
        if (b->Style() == tbsSeparator || b->Style() == tbsDivider) {
            if (!lastWasLine)
                m->addSeparator();
            lastWasLine = true;
            continue;
        }
        lastWasLine = false;
        const QString text = qs(StripHotkey(b->Caption()));
        // Every item shows its button's picture.
        QIcon icon;
        if (Images()) {
            const QPixmap pm = ImageListPixmap(Images(), b->ImageIndex());
            if (!pm.isNull())
                icon = QIcon(pm);
        }
        if (b->Style() == tbsDropDown && b->DropdownMenu()) {
            // The drop-down menu as a submenu: it opens as from the arrow.
            QMenu* sub = b->DropdownMenu()->Handle();
            sub->setTitle(text);
            QAction* a = m->addMenu(sub);
            a->setIcon(icon);
            a->setEnabled(b->Enabled());
            continue;
        }
        QAction* a = new QAction(text, m);
        a->setEnabled(b->Enabled());
        // The item is checkable only while the button is down, so it shows a check mark just then.
        a->setCheckable(b->Down());
        a->setChecked(b->Down());
        a->setIcon(icon);
        TToolButton* target = b;
        // The button is looked up again when the item is triggered, so a button removed after the
        // menu was filled is not clicked.
        QObject::connect(a, &QAction::triggered, [this, target] {
            InvokeGuarded([this, target] {
                for (int j = 0; j < ButtonCount(); ++j)
                    if (Buttons(j) == target)
                        target->Click();
            });
        });
        m->addAction(a);
    }
}

void TToolBar::BoundsChanged(bool SizeChanged)
{
    TWinControl::BoundsChanged(SizeChanged);
    // Only size changes rearrange the buttons.
    if (SizeChanged)
        ArrangeButtons();
}

int TToolBar::ButtonCount() const
{
    int n = 0;
    // Counts only TToolButton children; other controls on the bar are skipped.
    for (int i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TToolButton*>(Controls(i)))
            ++n;
    return n;
}

TToolButton* TToolBar::Buttons(int Index) const
{
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(Controls(i)))
            if (Index-- == 0)
                return b;
    return nullptr;
}

void TToolBar::SetImages(TCustomImageList* Value)
{
    if (FImages == Value)
        return;
    FImages = Value;
    if (FImages)
        FreeNotification(FImages);
    for (int i = 0; i < ButtonCount(); ++i)
        Buttons(i)->UpdateButton();
    ArrangeButtons();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    // Drops the destroyed image list and refreshes the buttons, without rearranging them.
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        for (int i = 0; i < ButtonCount(); ++i)
            Buttons(i)->UpdateButton();
    }
}

void TToolBar::SetButtonWidth(int Value)
{
    FButtonWidth = Value;
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int Value)
{
    FButtonHeight = Value;
    ArrangeButtons();
}

void TToolBar::SetShowCaptions(bool Value)
{
    FShowCaptions = Value;
    for (int i = 0; i < ButtonCount(); ++i)
        Buttons(i)->UpdateButton();
    ArrangeButtons();
}

void TToolBar::ControlsChanged()
{
    ArrangeButtons();
}

void TToolBar::ArrangeButtons()
{
    // Any nested call made while a pass runs returns at once.
    if (FArranging)
        return;
    FArranging = true;
    // Buttons that would pass the right edge go to the overflow menu behind
    // a chevron, which then takes the end of the bar.
    const int chevron = 16;
    std::vector<std::pair<TToolButton*, int>> shown;
    int total = 0;
    for (int i = 0; i < ButtonCount(); ++i) {
        TToolButton* b = Buttons(i);
        if (!b->Visible())
            continue;
        // Buttons get ButtonWidth, drop-downs 14 more for the arrow, and separators their own
        // width. With captions, a wider size hint wins.
        int w = FButtonWidth;
        if (b->Style() == tbsSeparator || b->Style() == tbsDivider)
            w = b->Width();
        else if (b->Style() == tbsDropDown)
            w += 14;
        if (FShowCaptions && b->Style() != tbsSeparator && b->Style() != tbsDivider)
            w = std::max(w, b->Handle()->sizeHint().width());
        shown.emplace_back(b, w);
        total += w;
    }
    const int room = ClientWidth();
    // A bar with no width yet never overflows.
    const bool overflow = room > 0 && total > room;
    const int limit = overflow ? room - chevron : room;
    int x = 0;
    bool full = false;
    // For example, with room 100 and five 23-pixel buttons (115 in total), the limit is 84.
    // Buttons at x 0, 23 and 46 fit, but the fourth would end at 92, so it and the fifth go to the
    // menu. Once full is set it stays set, so the menu keeps the buttons' order.
    for (auto [b, w] : shown) {
        full = full || (overflow && x + w > limit);
        b->SetInOverflow(full);
        if (!full) {
            b->SetBounds(x, 2, w, FButtonHeight);
            x += w;
        }
    }
    // The chevron takes the last 16 pixels and is raised above any button under it.
    FData->Overflow->setGeometry(std::max(0, room - chevron), 2, chevron, FButtonHeight);
    FData->Overflow->setVisible(overflow);
    if (overflow)
        FData->Overflow->raise();
    FArranging = false;
}
