// Bands: band printing with continuation, space checks, stretching, child
// and linked bands, and the report's standard bands.
#include "report/RpReport.h"

#include "platform/core/ScopeGuard.h"
#include "report/Rp4const.h"
#include "report/RpCtrls.h"
#include "report/RpExportFilter.h"

#include <algorithm>
#include <cmath>

namespace {

// Screen pixels (96 per inch) per 0.1 mm.
constexpr long double PixelsPerNative = 0.37795L;

// The type a child band is placed and judged by: that of the first band up
// its chain that is not a child band.
TRpBandType EffectiveType(const TRpCustomBand* Band)
{
    // The guard caps the walk at 1000 steps, so a loop of parent bands cannot hang it, and the
    // answer is then rbChild. A chain that ends at a child band without a parent also gives
    // rbChild.
    for (int Guard = 0; Band && Guard < 1000; ++Guard) {
        const auto* Child = dynamic_cast<const TRpChildBand*>(Band);
        // A band of type rbChild that is not a TRpChildBand answers its own type, rbChild.
        if (!Child || Band->BandType() != rbChild)
            return Band->BandType();
        // Climbs one step: B -> A for a child B of a detail band A, which then answers rbDetail.
        Band = Child->ParentBand();
    }
    return rbChild;
}

}  // namespace

// ----------------------------------------------------------------- the band

TRpCustomBand::TRpCustomBand(TComponent* AOwner) : TRpBasePanel(AOwner), FSize(std::make_unique<TRpBandSize>(this))
{
    // A new band starts as a white, borderless, captionless panel 40 pixels high that the report
    // places itself, since alignment is off.
    SetAlign(alNone);
    SetCaption("");
    SetColor(clWhite);
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetHeight(40);
}

TRpCustomBand::~TRpCustomBand()
{
    // The report is told of the removal only when it is not being torn down itself.
    if (FReport && !FReport->ReportDestroying())
        FReport->RemoveBand(this);
}

void TRpCustomBand::BandTypeName(std::string& Text) const
{
    // The array is read at index FBandType, so its order follows the TRpBandType values and
    // FBandType must stay below 11.
    static constexpr const TRpResString* Names[] = {&SRpTitle,        &SRpPageHeader,  &SRpDetail,
                                                    &SRpPageFooter,   &SRpSummary,     &SRpGroupHeader,
                                                    &SRpGroupFooter,  &SRpSubDetail,   &SRpColumnHeader,
                                                    &SRpOverlay,      &SRpChild};
    // The text is loaded on each call, so a translation loaded later shows at once.
    Text = LoadResString(*Names[FBandType]);
}

void TRpCustomBand::BandComponentName(std::string& Text) const
{
    static constexpr const TRpResString* Names[] = {
        &SRpTitleBandName,       &SRpPageHeaderBandName,  &SRpDetailBandName,    &SRpPageFooterBandName,
        &SRpSummaryBandName,     &SRpGroupHeaderBandName, &SRpGroupFooterBandName, &SRpSubDetailBandName,
        &SRpColumnHeaderBandName, &SRpOverlayBandName,    &SRpChildBandName};
    // Indexed like the names above: same order, same limit of 11.
    Text = LoadResString(*Names[FBandType]);
}

void TRpCustomBand::SetEnabled(bool Value)
{
    TRpBasePanel::SetEnabled(Value);
    Invalidate();
}

void TRpCustomBand::SetParent(TWinControl* AParent)
{
    // A band dropped on another band goes to that band's parent, so bands sit side by side under
    // the report and are never nested.
    if (auto* Band = dynamic_cast<TRpCustomBand*>(AParent))
        AParent = Band->Parent();
    // The old report drops the band from its list before the band moves, so no report keeps a band
    // that it no longer parents.
    if (Parent() && Parent() != AParent)
        if (auto* Old = dynamic_cast<TCustomRpReport*>(Parent()))
            Old->RemoveBand(this);
    TRpBasePanel::SetParent(AParent);
    if (auto* Report = dynamic_cast<TCustomRpReport*>(AParent)) {
        // The report is set and the band registered before units and zoom are taken from it, so
        // the size object works against the report that now holds the band.
        SetParentReport(Report);
        Report->AddBand(this);
        FSize->SetUnitReport(Report);
        SetZoom(Report->Zoom());
    }
}

void TRpCustomBand::SetBandType(TRpBandType Value)
{
    FBandType = Value;
    if (FReport) {
        // Lists and band values depend on the type, so both are rebuilt at once.
        FReport->RebuildBandList();
        FReport->SetBandValues();
    }
}

// Gives Native when there is no size object.
TRpUnit TRpCustomBand::GetUnits() const { return FSize ? FSize->Units() : TRpUnit::Native; }

void TRpCustomBand::SetUnits(TRpUnit Value)
{
    FSize->SetUnits(Value);
    Invalidate();
    // Each printable on the band takes the same unit, so the band and its contents always show one
    // unit.
    for (int I = 0; I < ControlCount(); ++I)
        if (auto* P = dynamic_cast<TRpPrintable*>(Controls(I)))
            P->Size()->SetUnits(Value);
}

void TRpCustomBand::SetZoom(int Value)
{
    TRpBasePanel::SetZoom(Value);
    FSize->SetZoom(Zoom());
    FSize->FixZoom();
}

void TRpCustomBand::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Before the band belongs to a report, or while the report places it, the bounds are taken as
    // given.
    if (!FSize || !FReport || FPlacing) {
        TRpBasePanel::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // The size object is applying computed pixel bounds, so they are taken as given and the band
    // values are recomputed.
    if (FSize->PushingSizes()) {
        TRpBasePanel::SetBounds(ALeft, ATop, AWidth, AHeight);
        if (!FPlacing)
            FReport->SetBandValues();
        const std::vector<TRpPrintable*>& List = Printables();
        const uint64_t Changes = FControlsChanges;
        // Stops early if a notification adds or removes controls: FControlsChanges moves, and List
        // may have been rebuilt under the loop.
        for (size_t I = 0; I < List.size() && FControlsChanges == Changes; ++I)
            if (List[I]->AlignToBand())
                List[I]->RpNotification(this, rpBandSizeChange);
        return;
    }
    // The user resized or moved the band.
    FSize->SetPixels();
    if (FSize->Height() != AHeight)
        FSize->SetHeight(AHeight);
    if (ATop != Top() || ALeft != Left()) {
        // Keeps the current width and height, since the height was already stored through FSize
        // above.
        TRpBasePanel::SetBounds(ALeft, ATop, Width(), Height());
        FReport->SetBandValues();
    }
    FSize->RestoreUnit();
    FReport->Modify();
}

void TRpCustomBand::Notification(TComponent* AComponent, TOperation Operation)
{
    TRpBasePanel::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLinkBand)
        FLinkBand = nullptr;
}

bool TRpCustomBand::SetLinkBand(TRpCustomBand* Value)
{
    // Follows the link chain from Value and refuses any chain that leads back here. If A links to
    // B, then B->SetLinkBand(A) meets B and fails. Null is always accepted.
    for (TRpCustomBand* B = Value; B; B = B->LinkBand())
        if (B == this)
            return false;   // "Circular linking not allowed"
    ReplaceReference(FLinkBand, Value);
    return true;
}

TRpCustomBand* TRpCustomBand::GetChild() const
{
    // Scans the report's band list and gives the first child band whose parent is this band.
    if (!FReport)
        return nullptr;
    for (TRpCustomBand* B : FReport->BandList()) {
        if (B->BandType() != rbChild)
            continue;
        if (auto* C = dynamic_cast<TRpChildBand*>(B); C && C->ParentBand() == this)
            return C;
    }
    return nullptr;
}

void TRpCustomBand::SetHasChild(bool Value)
{
    TRpCustomBand* Child = GetChild();
    if (Value && !Child) {
        // The new child gets the same owner and parent as this band, so it prints and is saved
        // with it.
        auto* C = new TRpChildBand(Owner());
        C->SetParent(Parent());
        C->SetParentBand(this);
    } else if (!Value && Child) {
        // The grandchild is passed to this band before its parent goes. With A -> C1 -> C2,
        // removing C1 leaves C2 as A's child.
        if (auto* Grand = dynamic_cast<TRpChildBand*>(Child->GetChild()))
            Grand->SetParentBand(this);
        delete Child;
    }
}

void TRpCustomBand::ControlsChanged()
{
    TRpBasePanel::ControlsChanged();
    // Empties the cache and bumps the counter that loops over printables watch to notice a change.
    FPrintablesOf.clear();
    ++FControlsChanges;
}

const std::vector<TRpPrintable*>& TRpCustomBand::Printables()
{
    const int N = ControlCount();
    // The cache holds only while the cached controls equal the current ones, one by one, in order.
    // Any difference rebuilds both lists.
    bool Same = FPrintablesOf.size() == static_cast<size_t>(N);
    for (int I = 0; Same && I < N; ++I)
        Same = FPrintablesOf[static_cast<size_t>(I)] == Controls(I);
    if (!Same) {
        FPrintablesOf.clear();
        FPrintables.clear();
        for (int I = 0; I < N; ++I) {
            FPrintablesOf.push_back(Controls(I));
            if (auto* P = dynamic_cast<TRpPrintable*>(Controls(I)))
                FPrintables.push_back(P);
        }
    }
    // The reference stays valid until the next rebuild, which any change of the controls can
    // cause.
    return FPrintables;
}

void TRpCustomBand::PlaceNewPrintable(TRpPrintable* P)
{
    // A new printable goes 10 pixels right of the rightmost one, or at left 1 on an empty band.
    // With a printable at Left 20, Width 50, the new one goes to 80.
    int Right = -1;
    for (int I = 0; I < ControlCount(); ++I)
        if (auto* Other = dynamic_cast<TRpPrintable*>(Controls(I)))
            Right = std::max(Right, Other->Left() + Other->Width());
    P->SetParent(this);
    P->SetLeft(Right < 0 ? 1 : Right + 10);
}

long double TRpCustomBand::StretchHeight(bool WithLinks)
{
    long double H = FSize->Height();
    // Adds the stretch of the linked band, with its own links, plus its height. The recursion ends
    // because SetLinkBand refuses loops.
    if (WithLinks && FLinkBand)
        H += FLinkBand->StretchHeight(true) + FLinkBand->Height();
    return H;
}

void TRpCustomBand::ExpandedHeight(long double& Value)
{
    FExpandTop = FSize->Height();
    long double Gap = 0;
    for (int I = 0; I < ControlCount(); ++I) {
        auto* P = dynamic_cast<TRpPrintable*>(Controls(I));
        if (!P || !P->IsEnabled())
            continue;
        // Printables that grow answer their height; the others leave it.
        long double E = -1;
        P->GetExpandedHeight(E);
        if (E < 0)
            continue;
        const long double Bottom = (P->Top() + E) / PixelsPerNative;
        if (Bottom > FExpandTop) {
            FExpandTop = Bottom;
            Gap = (Height() + 1 - P->Top() - P->Height()) / PixelsPerNative;
        }
    }
    Value = FExpandTop + std::max<long double>(Gap, 0);
}

bool TRpCustomBand::CanExpand(long double Value)
{
    // Compares the rounded total of height, growth so far and Value with the space left on the
    // page.
    return FReport && FReport->AvailableSpace() >= RpRound(FSize->Height() + FExpanded + Value);
}

bool TRpCustomBand::ExpandBand(long double Value, long double& NewExpanded, bool& Expanded)
{
    if (!CanExpand(Value))
        return false;
    // On the first expansion of a pass, a request smaller than the growth already reached changes
    // nothing and answers true. Every other call that fits adds Value and answers false.
    if (!Expanded && Value < FExpanded) {
        NewExpanded = FExpanded;
        Expanded = true;
        return true;
    }
    FExpanded += Value;
    NewExpanded = FExpanded;
    Expanded = true;
    return false;
}

void TRpCustomBand::MakeSpace()
{
    TRpPage* Page = FReport->Page();
    // Pages with several columns printed other than column by column skip the space check here.
    if (Page->PrintOrder() != TRpPrintOrder::ColByCol && Page->Columns() > 1)
        return;
    const int Needed = RpRound(StretchHeight(true));
    // A page footer always fits. So does a band taller than the page's printable length, which a
    // new column could not hold either.
    const bool Fits = FBandType == rbPageFooter || FReport->AvailableSpace() >= Needed ||
                      Needed > Page->Length() - Page->TopMargin() - Page->BottomMargin();
    // On page 0 no page exists yet, so NewColumn runs even when the band fits.
    if (Fits && FReport->PageNo() > 0) {
        if (FBandType == rbDetail)
            FReport->SetBreakInProgress(false);
    } else {
        // Only a detail band marks the break in progress, which tells a forced new page of a later
        // band not to add a second break.
        FReport->SetBreakInProgress(FBandType == rbDetail);
        FReport->NewColumn();
    }
}

void TRpCustomBand::AdvancePaper()
{
    // The paper moves down by the height and the growth, rounded together once.
    FReport->SetCurrentY(FReport->CurrentY() + RpRound(FSize->Height() + FExpanded));
}

void TRpCustomBand::PaintBackground()
{
    TRpPrinter* P = FReport->RunPrinter();
    long double H = FSize->Height();
    // With the height worked out in advance, the background covers the grown band and not just its
    // stored height.
    if (FPreCaluculateBandHeight)
        ExpandedHeight(H);
    const int32_t X = FReport->CurrentX(), Y = FReport->CurrentY();
    FPrintRect = Rect(P->XPos(X), P->YPos(Y), P->XPos(X + FSize->Width()), P->YPos(Y + H));
    if (FReport->Exporting() && FReport->ExportFilter()) {
        // The shape lives only until the filter has taken it.
        const std::unique_ptr<TRpShape> Back = RpExportShape(rpsRectangle, X, Y, FSize->Width(), H, Color());
        FReport->ExportFilter()->AcceptGraphic(FPrintRect.Left, FPrintRect.Top, Back.get());
    }
}

void TRpCustomBand::PrintBody()
{
    TRpPrinter* P = FReport->RunPrinter();
    // A solid fill is painted only on the finished document, never while exporting, and never for
    // a transparent band.
    if (FReport->FinishDoc() && !FReport->Exporting() && !FTransparentBand) {
        TCanvas* C = P->GetCanvas();
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Color());
        C->FillRect(FPrintRect);
    }
    FExpanded = 0;
    const long double SavedHeight = FSize->Height();
    bool FirstPass = true;
    // Each pass prints the printables. Any that are not yet complete go on printing in a new
    // column, with the band's height set back.
    for (;;) {
        // What the printables draw in this pass (a continuation that draws
        // nothing on a fresh column would start columns without end).
        int Drawn = 0;
        TCanvas* C = P->GetCanvas();
        const TNotifyEvent Before = C->OnChange;
        // Each canvas change counts as a drawing. The previous handler is still called, and
        // GiveBack puts it back even if printing throws.
        C->OnChange = [&Drawn, Before](TObject* Sender) {
            ++Drawn;
            if (Before)
                Before(Sender);
        };
        bool AllDone = true;
        {
            TScopeExit GiveBack([C, &Before] { C->OnChange = Before; });
            // A printable that adds or removes controls of the band ends
            // the pass (the list walked no longer holds).
            const std::vector<TRpPrintable*>& List = Printables();
            const uint64_t Changes = FControlsChanges;
            for (size_t I = 0; I < List.size() && FControlsChanges == Changes; ++I) {
                TRpPrintable* Printable = List[I];
                if (!Printable->IsEnabled())
                    continue;
                // A continuation pass prints only the printables left unfinished, so finished ones
                // are not drawn twice.
                if (FirstPass || !Printable->PrintComplete())
                    Printable->Print(FReport->CurrentX(), FReport->CurrentY());
                AllDone = AllDone && Printable->PrintComplete();
            }
        }
        if ((FReport->FinishDoc() || FReport->Exporting()) && Frame()->AnyFrame()) {
            const int32_t X = FReport->CurrentX(), Y = FReport->CurrentY();
            FPrintRect = Rect(P->XPos(X), P->YPos(Y), P->XPos(X + FSize->Width()),
                              P->YPos(Y + FSize->Height() + FExpanded + 1));
            Frame()->PaintIt(P->GetCanvas(), FPrintRect, P->XFactor(), P->YFactor());
        }
        // Stops when all are done, when a continuation drew nothing, or when the report is
        // cancelled.
        if (AllDone || (!FirstPass && Drawn == 0) || FReport->Cancelled())
            break;
        // The break flag is raised only around this new column, so the column change is seen as a
        // band continuing.
        FReport->SetBreakInProgress(true);
        FReport->NewColumn();
        FReport->SetBreakInProgress(false);
        FSize->SetHeight(SavedHeight);
        FExpanded = 0;
        FirstPass = false;
    }
    // The paper moves once, by the growth of the last pass.
    AdvancePaper();
    FSize->SetHeight(SavedHeight);
}

void TRpCustomBand::Print()
{
    // BeforePrint may change PrintIt to keep the band from printing.
    bool PrintIt = Enabled();
    if (PrintIt && BeforePrint)
        BeforePrint(this, PrintIt);
    if (PrintIt) {
        const int32_t StartX = FReport->CurrentX(), StartY = FReport->CurrentY();
        // Title, page header, page footer and overlay bands ignore the forced breaks.
        const bool Exempt = FBandType == rbTitle || FBandType == rbPageHeader || FBandType == rbPageFooter ||
                            FBandType == rbOverlay;
        // A forced new page is skipped when a break is already under way, and on page 0.
        if (!Exempt && FForceNewPage && !FReport->BreakInProgress() && FReport->PageNo() > 0) {
            FReport->ForceNewPage();
            FReport->SetBreakInProgress(false);
        } else if (!Exempt && FForceNewColumn && FReport->PageNo() > 0) {
            FReport->ForceNewColumn();
        } else {
            MakeSpace();
        }
        if (FNotifyController)
            FNotifyController->NotifyClients(rpMasterDataAdvance);
        // A band kept on one page that would not fit starts a new column before anything is
        // painted.
        if (FKeepOnOnePage) {
            long double H = 0;
            ExpandedHeight(H);
            if (H > FReport->AvailableSpace())
                FReport->NewColumn();
        }
        if (!FTransparentBand && Enabled())
            PaintBackground();
        // A band of height 0 paints no body, but it is still passed to the export filter.
        if (FSize->Height() != 0 && Enabled())
            PrintBody();
        if (FReport->Exporting() && FReport->ExportFilter())
            FReport->ExportFilter()->AcceptBand(this, static_cast<double>(FExpanded), StartX, StartY);
    } else if (FNotifyController && !Enabled()) {
        FNotifyController->NotifyClients(rpMasterDataAdvance);
    }
    if (AfterPrint)
        AfterPrint(this, PrintIt);
    if (TRpCustomBand* Child = GetChild()) {
        // A page footer's child prints as a page footer. Back restores rbChild even if printing
        // throws.
        if (FBandType == rbPageFooter) {
            Child->FBandType = rbPageFooter;
            TScopeExit Back([Child] { Child->FBandType = rbChild; });
            FReport->PrintBand(Child);
        } else {
            FReport->PrintBand(Child);
        }
    }
    // Cleared after the band and its child, so a break never carries over to the next band.
    FReport->SetBreakInProgress(false);
}

// ----------------------------------------------------------------- child band

TRpChildBand::TRpChildBand(TComponent* AOwner) : TRpCustomBand(AOwner) { SetBandType(rbChild); }

bool TRpChildBand::SetParentBand(TRpCustomBand* Value)
{
    // Refuses a parent chain that leads back to this band, so EffectiveType and GetChild never
    // meet a loop from here.
    for (TRpCustomBand* B = Value; B;) {
        if (B == this)
            return false;   // "Circular linking not allowed"
        auto* C = dynamic_cast<TRpChildBand*>(B);
        B = C ? C->ParentBand() : nullptr;
    }
    if (!Report())
        return true;
    ReplaceReference(FParentBand, Value);
    if (!Report()->ReportDestroying()) {
        // Skipped while the report is being destroyed, when its band list is going away.
        Report()->RebuildBandList();
        Report()->SetBandValues();
    }
    return true;
}

void TRpChildBand::Notification(TComponent* AComponent, TOperation Operation)
{
    TRpCustomBand::Notification(AComponent, Operation);
    // Losing the parent detaches the child instead of leaving a dangling pointer.
    if (Operation == opRemove && AComponent == FParentBand)
        SetParentBand(nullptr);
}

// -------------------------------------------------------- the standard bands

namespace {

// Indices 1..4 and 6 name bands. Any other index, 0 or 7 for example, gives rbSummary, and 5 is
// caught by the callers.
TRpBandType BandTypeOfIndex(int Index)
{
    switch (Index) {
    case 1: return rbTitle;
    case 2: return rbPageHeader;
    case 3: return rbColumnHeader;
    case 4: return rbDetail;
    case 6: return rbPageFooter;
    default: return rbSummary;
    }
}

}  // namespace

TRpCustomBand* TRpReportBands::GetBand(int Index) const
{
    // Gives the first band of that type in the report's list.
    if (Index == 5 || !FReport)
        return nullptr;   // there is no column-footer band
    const TRpBandType Type = BandTypeOfIndex(Index);
    for (TRpCustomBand* B : FReport->BandList())
        if (B->BandType() == Type)
            return B;
    return nullptr;
}

void TRpReportBands::SetHasBand(int Index, bool Value)
{
    // Does nothing when the band's presence already matches Value.
    if (Index == 5 || Value == GetHasBand(Index))
        return;
    if (Value)
        FReport->CreateBand(BandTypeOfIndex(Index));
    else
        delete GetBand(Index);
}

std::string UniqueName(TComponent* Owner, const std::string& Base)
{
    // Tries Base1, Base2 and so on. With DetailBand1 taken, it gives DetailBand2. Without an owner
    // it always gives Base1.
    for (int N = 1;; ++N) {
        const std::string Name = Base + std::to_string(N);
        if (!Owner || !Owner->FindComponent(Name))
            return Name;
    }
}

// Makes EffectiveType, which is private to this file, available to other code.
TRpBandType RpEffectiveBandType(const TRpCustomBand* Band) { return EffectiveType(Band); }
