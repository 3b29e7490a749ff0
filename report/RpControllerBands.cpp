// Sub-detail, loop and strings bands and their loops.
#include "report/RpControllerBands.h"

#include "platform/core/SysUtils.h"

// ------------------------------------------------------- controller band

TRpControllerBand::TRpControllerBand(TComponent* AOwner) : TRpCustomBand(AOwner)
{
    // UseController runs first so that FBandController exists; the cast then reaches
    // SetLoopDetail, which only TRpController has, and ties this band to the controller as its
    // detail.
    UseController(std::make_unique<TRpController>(this));
    if (auto* C = dynamic_cast<TRpController*>(FBandController.get()))
        C->SetLoopDetail(this);
}

TRpControllerBand::~TRpControllerBand()
{
    // Stops the master from sending this band notifications after the band is gone.
    if (FMaster)
        FMaster->RemoveFreeNotification(this);
}

void TRpControllerBand::UseController(std::unique_ptr<TRpCustomController> Controller)
{
    // Carries the print-before and print-when-empty settings over from the old controller. On the
    // first call, from the constructor, there is no old controller, so they start as false and
    // true.
    const bool Before = FBandController && FBandController->BeforeMaster();
    const bool WhenEmpty = !FBandController || FBandController->PrintWhenEmpty();
    FBandController = std::move(Controller);
    FBandController->SetLoopSelf(this);
    FBandController->SetBeforeMaster(Before);
    FBandController->SetPrintWhenEmpty(WhenEmpty);
    // The new controller is given the band's current master, so swapping controllers keeps the
    // link.
    FBandController->SetMaster(FMaster);
}

void TRpControllerBand::SetPrintBefore(bool Value)
{
    // An unchanged value returns early and spares a rebuild of the band list.
    if (Value == PrintBefore())
        return;
    FBandController->SetBeforeMaster(Value);
    // The band list is rebuilt and the band values set again only while the report is alive, not
    // while it is being destroyed.
    if (Report() && !Report()->ReportDestroying()) {
        Report()->RebuildBandList();
        Report()->SetBandValues();
    }
}

bool TRpControllerBand::SetMaster(TComponent* Value)
{
    // Linking to itself is accepted and changes nothing.
    if (Value == this)
        return true;
    // Walks the master chain upward from Value and refuses the link if it reaches this band.
    // Example: A's master is B; B.SetMaster(A) visits A, then A's master B, which is this, so it
    // returns false. The walk stops at the first master that is not a controller band, such as the
    // report.
    for (TComponent* M = Value; M;) {
        if (M == this)
            return false;   // "Circular linking not allowed"
        auto* Band = dynamic_cast<TRpControllerBand*>(M);
        M = Band ? Band->Master() : nullptr;
    }
    ReplaceReference(FMaster, Value);
    FBandController->SetMaster(Value);
    if (Report() && !Report()->ReportDestroying()) {
        Report()->RebuildBandList();
        Report()->SetBandValues();
    }
    return true;
}

void TRpControllerBand::Notification(TComponent* AComponent, TOperation Operation)
{
    TRpCustomBand::Notification(AComponent, Operation);
    // When the master is freed, both the band's pointer and the controller's copy are cleared, so
    // neither is left pointing at it.
    if (Operation == opRemove && AComponent == FMaster) {
        FMaster = nullptr;
        FBandController->SetMaster(nullptr);
    }
}

void TRpControllerBand::SetParent(TWinControl* AParent)
{
    TRpCustomBand::SetParent(AParent);
    // A band placed directly on a report with no master yet takes that report as its master.
    if (!FMaster)
        if (auto* R = dynamic_cast<TCustomRpReport*>(AParent))
            SetMaster(R);
}

void TRpControllerBand::SetParentReport(TCustomRpReport* Value)
{
    TRpCustomBand::SetParentReport(Value);
    // The local variable is made once, when the band first gets a report.
    if (Value && !FLocalVarMade)
        CreateLocalVar();
}

void TRpControllerBand::SetName(const std::string& Value)
{
    // The function is removed under the old name before the rename and added again under the new
    // one, so the function list never keeps a stale name.
    if (FLocalVarMade)
        RemoveLocalVar();
    TRpCustomBand::SetName(Value);
    if (Report())
        CreateLocalVar();
}

void TRpControllerBand::CreateLocalVar()
{
    std::string Text;
    LocalVarExpression(Text);
    // The function is added only with a non-empty expression, a report and a name. FLocalVarMade
    // is set even when nothing was added, so SetParentReport does not try again.
    if (!Text.empty() && Report() && !Name().empty())
        Report()->Functions()->AddFunction(Name(), Text);
    FLocalVarMade = true;
}

void TRpControllerBand::RemoveLocalVar()
{
    // Deletes by the current name, which is why SetName calls this before the name changes.
    if (Report() && !Name().empty())
        Report()->Functions()->DeleteFunction(Name());
    FLocalVarMade = false;
}

void TRpControllerBand::RegisterBands()
{
    if (Report())
        Report()->RegisterBand(this);
}

// ------------------------------------------------------------ sub-detail

TRpSubDetail::TRpSubDetail(TComponent* AOwner)
    : TRpControllerBand(AOwner), FBands(std::make_unique<TRpSubDetailGroupBands>(this))
{
    SetBandType(rbSubDetail);
}

TRpSubDetail::~TRpSubDetail() = default;

bool TRpSubDetailGroupBands::HasHeader() const { return FSubDetail->HeaderBand() != nullptr; }
bool TRpSubDetailGroupBands::HasFooter() const { return FSubDetail->FooterBand() != nullptr; }

void TRpSubDetailGroupBands::SetHasHeader(bool Value)
{
    // Without a report, no band can be created, so nothing happens.
    if (Value == HasHeader() || !FSubDetail->Report())
        return;
    if (Value) {
        FSubDetail->SetHeaderBand(FSubDetail->Report()->CreateBand(rbGroupHeader));
    } else {
        TRpCustomBand* Band = FSubDetail->HeaderBand();
        // The controller lets go of the header before it is deleted, so it never holds a deleted
        // band.
        FSubDetail->SetHeaderBand(nullptr);
        delete Band;
    }
}

void TRpSubDetailGroupBands::SetHasFooter(bool Value)
{
    if (Value == HasFooter() || !FSubDetail->Report())
        return;
    if (Value) {
        FSubDetail->SetFooterBand(FSubDetail->Report()->CreateBand(rbGroupFooter));
    } else {
        TRpCustomBand* Band = FSubDetail->FooterBand();
        // As with the header: the footer is detached from the controller first, then deleted.
        FSubDetail->SetFooterBand(nullptr);
        delete Band;
    }
}

TRpController* TRpSubDetail::Controller() const { return static_cast<TRpController*>(BandController()); }

void TRpSubDetail::SetHeaderBand(TRpCustomBand* Value)
{
    // The old header stops notifying this sub-detail before the controller takes the new one.
    if (HeaderBand())
        HeaderBand()->RemoveFreeNotification(this);
    Controller()->SetLoopHeader(Value);
    if (Value) {
        // Whatever band is given becomes a group header, and its freeing is reported here so the
        // controller can drop it.
        Value->SetBandType(rbGroupHeader);
        Value->FreeNotification(this);
    }
}

void TRpSubDetail::SetFooterBand(TRpCustomBand* Value)
{
    if (FooterBand())
        FooterBand()->RemoveFreeNotification(this);
    Controller()->SetLoopFooter(Value);
    if (Value) {
        Value->SetBandType(rbGroupFooter);
        Value->FreeNotification(this);
    }
}

void TRpSubDetail::Notification(TComponent* AComponent, TOperation Operation)
{
    TRpControllerBand::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // A freed header or footer is cleared from the controller.
    if (AComponent == HeaderBand())
        Controller()->SetLoopHeader(nullptr);
    if (AComponent == FooterBand())
        Controller()->SetLoopFooter(nullptr);
}

void TRpSubDetail::RegisterBands()
{
    // Registers header, self and footer in that order. A missing header or footer is passed as
    // null. Nothing is registered while the sub-detail is being destroyed.
    if (!Report() || Destroying())
        return;
    Report()->RegisterBand(HeaderBand());
    Report()->RegisterBand(this);
    Report()->RegisterBand(FooterBand());
}

// ------------------------------------------------------- loop and strings

TRpBandLoopController::TRpBandLoopController(TComponent* LoopOwner, TRpCustomBand* LoopBand, int32_t IdleIndex)
    : TRpCustomController(LoopOwner), FLoopBand(LoopBand), FIdleIndex(IdleIndex), FPassIndex(IdleIndex)
{
}

// Each pass sets the index, refreshes the local variable and prints the before controllers, the
// band and then the after controllers. Afterwards the index returns to the idle value. With
// PassCount 0 nothing prints.
void TRpBandLoopController::Execute()
{
    for (int32_t I = 0; I < PassCount(); ++I) {
        FPassIndex = I;
        UpdateLocalVar();
        PrintBeforeControllers();
        if (FReport)
            FReport->PrintBand(FLoopBand);
        PrintAfterControllers();
    }
    FPassIndex = FIdleIndex;
}

// Uses the same order as Execute, so the order of registered bands matches the order of printing.
void TRpBandLoopController::RegisterBands()
{
    for (TRpCustomController* C : FBeforeList)
        C->RegisterBands();
    if (FReport)
        FReport->RegisterBand(FLoopBand);
    for (TRpCustomController* C : FAfterList)
        C->RegisterBands();
}

// ------------------------------------------------------------ loop band

TRpLoopController::TRpLoopController(TComponent* LoopOwner, TRpCustomBand* LoopBand)
    : TRpBandLoopController(LoopOwner, LoopBand, 0)
{
}

// The local variable's value is the loop index as an integer.
void TRpLoopController::LocalVarValue(TRpEvResult& Result) { Result = TRpEvResult::Int(LoopIndex()); }

TRpLoopBand::TRpLoopBand(TComponent* AOwner) : TRpControllerBand(AOwner)
{
    SetBandType(rbSubDetail);
    UseController(std::make_unique<TRpLoopController>(this, this));
}

TRpLoopController* TRpLoopBand::Loop() const { return static_cast<TRpLoopController*>(BandController()); }

// Outside a pass the loop index is the idle value 0, so the expression is "0".
void TRpLoopBand::LocalVarExpression(std::string& Text) const { Text = IntToStr(Loop()->LoopIndex()); }

// --------------------------------------------------------- strings band

TRpStringsController::TRpStringsController(TComponent* LoopOwner, TRpCustomBand* LoopBand)
    : TRpBandLoopController(LoopOwner, LoopBand, -1), FLineList(std::make_unique<TStringList>())
{
}

void TRpStringsController::LocalVarValue(TRpEvResult& Result)
{
    // Outside a pass the line index is -1 and the value is an empty string. During a pass it is
    // that line, cut to its first 255 bytes.
    Result = TRpEvResult::String(LineIndex() >= 0 ? FLineList->Strings(LineIndex()).substr(0, 255) : std::string());
}

TRpStringsBand::TRpStringsBand(TComponent* AOwner) : TRpControllerBand(AOwner)
{
    SetBandType(rbSubDetail);
    UseController(std::make_unique<TRpStringsController>(this, this));
}

TRpStringsController* TRpStringsBand::Strings() const
{
    return static_cast<TRpStringsController*>(BandController());
}

std::string TRpStringsBand::Item() const
{
    // The index is -1 outside a pass, which gives an empty item.
    return Index() >= 0 ? Items()->Strings(Index()) : std::string();
}
