// The band loop of a report: header, detail once per record, footer.
#include "report/RpReport.h"

#include "platform/data/DBTables.h"
#include "report/RpControllerBands.h"
#include "report/RpExtra.h"

// FLoopSelf starts as the controller itself, so BuildTree looks for children in FLoopOwner rather
// than in FLoopSelf's owner.
TRpCustomController::TRpCustomController(TComponent* LoopOwner)
    : TComponent(nullptr), FLoopOwner(LoopOwner), FLoopSelf(this)
{
}

TRpCustomController::~TRpCustomController() = default;

void TRpCustomController::SetMaster(TComponent* Value)
{
    // Self, the current master, and any component that is not a report, controller or controller
    // band are ignored.
    if (Value == this || Value == FMasterComp)
        return;
    if (Value && !dynamic_cast<TCustomRpReport*>(Value) && !dynamic_cast<TRpCustomController*>(Value) &&
        !dynamic_cast<TRpControllerBand*>(Value))
        return;
    ReplaceReference(FMasterComp, Value);
}

void TRpCustomController::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FMasterComp)
        FMasterComp = nullptr;
    // A removed group is dropped from the group list; std::erase does nothing when it is not
    // there.
    std::erase(FGroupList, AComponent);
}

void TRpCustomController::BuildTree()
{
    if (Destroying())
        return;
    FBeforeList.clear();
    FAfterList.clear();
    FGroupList.clear();
    // A controller band stands for its controller. Nested controllers whose master is FLoopSelf go
    // to the before or after list according to BeforeMaster, and each builds its own tree; each
    // group with that master that is not being destroyed is added once and asks for a removal
    // notice.
    const auto Visit = [this](TComponent* Holder) {
        if (!Holder)
            return;
        for (int I = 0; I < Holder->ComponentCount(); ++I) {
            TComponent* C = Holder->Components(I);
            if (auto* Band = dynamic_cast<TRpControllerBand*>(C); Band && !Band->Destroying())
                C = Band->BandController();
            if (auto* Nested = dynamic_cast<TRpCustomController*>(C); Nested && Nested != this &&
                                                                     Nested->Master() == FLoopSelf) {
                Nested->SetReport(FReport);
                (Nested->BeforeMaster() ? FBeforeList : FAfterList).push_back(Nested);
                Nested->BuildTree();
            } else if (auto* Group = dynamic_cast<TRpGroup*>(C);
                       Group && Group->Master() == FLoopSelf && !Group->Destroying() &&
                       std::find(FGroupList.begin(), FGroupList.end(), Group) == FGroupList.end()) {
                FGroupList.push_back(Group);
                Group->SetParentReport(FReport);
                Group->FreeNotification(this);
            }
        }
    };
    // Children are searched in FLoopOwner when the controller is its own loop; otherwise they are
    // searched in FLoopSelf's owner and then in FLoopSelf itself.
    TComponent* Outer = FLoopSelf == this ? FLoopOwner : (FLoopSelf ? FLoopSelf->Owner() : nullptr);
    Visit(Outer);
    if (FLoopSelf != this)
        Visit(FLoopSelf);
    RegisterDatasets();
}

void TRpCustomController::Execute()
{
    if (FPrintWhenEmpty)
        PrintEmptyController();
}

void TRpCustomController::Prepare()
{
    FNotifyList.clear();
    for (TRpCustomController* C : FBeforeList)
        C->Prepare();
    for (TRpCustomController* C : FAfterList)
        C->Prepare();
    for (TRpGroup* G : FGroupList)
        G->Prepare();
    // The loop variable is the report constant named after the upper-cased loop owner name; an
    // owner without a name has none.
    FLocalVar = FReport && FLoopOwner && !FLoopOwner->Name().empty()
                    ? FReport->Functions()->GetConstant(AnsiUpperCase(FLoopOwner->Name()))
                    : nullptr;
}

void TRpCustomController::UpdateLocalVar()
{
    // Does nothing without a loop variable, that is, when Prepare found none.
    if (!FLocalVar || !FReport)
        return;
    TRpEvResult Value;
    LocalVarValue(Value);
    FReport->Functions()->SetConstant(FLocalVar, Value);
}

void TRpCustomController::Unprepare()
{
    for (TRpCustomController* C : FBeforeList)
        C->Unprepare();
    for (TRpCustomController* C : FAfterList)
        C->Unprepare();
    for (TRpGroup* G : FGroupList)
        G->Unprepare();
}

bool TRpCustomController::CheckGroups()
{
    // Groups are checked in list order and the first change wins: if Country changes from A to B,
    // the City group after it takes its current value and is marked changed even when the city is
    // the same, so both headers print. Groups after the changed one are not checked.
    for (size_t I = 0; I < FGroupList.size(); ++I) {
        if (!FGroupList[I]->Check())
            continue;
        for (size_t J = I + 1; J < FGroupList.size(); ++J) {
            FGroupList[J]->TakeValue();
            FGroupList[J]->SetValueChanged(true);
            FGroupList[J]->SetHasValue(true);
        }
        return true;
    }
    return false;
}

void TRpCustomController::PrintGroupHeaders()
{
    for (TRpGroup* G : FGroupList)
        if (G->ValueChanged())
            G->PrintGroupHeader();
}

void TRpCustomController::PrintGroupFooters()
{
    // Footers close from the innermost group outward, City before Country, which is the reverse of
    // the headers.
    for (auto It = FGroupList.rbegin(); It != FGroupList.rend(); ++It)
        if ((*It)->ValueChanged())
            (*It)->PrintGroupFooter();
}

void TRpCustomController::CheckLastGroupFooters()
{
    // Flipping the flags gives each group not marked by the last check its closing footer; groups
    // that check marked have just printed theirs at the end of the loop and are skipped.
    for (TRpGroup* G : FGroupList)
        G->SetValueChanged(!G->ValueChanged());
}

void TRpCustomController::PrintBeforeControllers()
{
    for (TRpCustomController* C : FBeforeList)
        C->Execute();
}

void TRpCustomController::PrintAfterControllers()
{
    for (TRpCustomController* C : FAfterList)
        C->Execute();
}

void TRpCustomController::PrintEmptyController()
{
    PrintBeforeControllers();
    PrintAfterControllers();
}

void TRpCustomController::NotifyClients(TRpNotifyOperation Operation)
{
    for (TRpPrintable* P : FNotifyList)
        P->RpNotification(this, Operation);
}

void TRpCustomController::NewPageCheckGroups()
{
    // While any group change is pending, its headers will print anyway, so no reprint is checked.
    for (TRpGroup* G : FGroupList)
        if (G->ValueChanged())
            return;   // a group change is being printed
    for (TRpCustomController* C : FBeforeList)
        C->NewPageCheckGroups();
    // The first group due for a reprint on the new page marks every group after it as changed, and
    // all their headers print again in order.
    for (size_t I = 0; I < FGroupList.size(); ++I) {
        if (!FGroupList[I]->NewPageCheck())
            continue;
        for (size_t J = I + 1; J < FGroupList.size(); ++J) {
            FGroupList[J]->TakeValue();
            FGroupList[J]->SetValueChanged(true);
            FGroupList[J]->SetHasValue(true);
        }
        PrintGroupHeaders();
        break;
    }
    for (TRpCustomController* C : FAfterList)
        C->NewPageCheckGroups();
}

// ------------------------------------------------------------ the controller

void TRpController::SetDataSet(TDataSet* Value)
{
    ReplaceReference(FDataSetLink, Value);
}

void TRpController::Notification(TComponent* AComponent, TOperation Operation)
{
    TRpCustomController::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FLoopHeader)
        FLoopHeader = nullptr;
    if (AComponent == FLoopDetail)
        FLoopDetail = nullptr;
    if (AComponent == FLoopFooter)
        FLoopFooter = nullptr;
    if (AComponent == FDataSetLink)
        FDataSetLink = nullptr;
}

void TRpController::RegisterDatasets()
{
    if (FReport && FDataSetLink && FDataSetLink->Active())
        FReport->AddRunDataSet(FDataSetLink);
}

void TRpController::Prepare()
{
    TRpCustomController::Prepare();
    FUpdateSQLParams = false;
    auto* Query = dynamic_cast<TQuery*>(FDataSetLink);
    if (!Query || !FReport)
        return;
    // Parameters are refreshed before each run only when some query parameter name, upper-cased,
    // matches an entry of the report's functions; the loop stops at the first match.
    for (int I = 0; I < Query->ParamCount() && !FUpdateSQLParams; ++I)
        FUpdateSQLParams = FReport->Functions()->IndexOf(AnsiUpperCase(Query->Params()[I]->Name())) >= 0;
}


void TRpController::RegisterBands()
{
    if (!FReport)
        return;
    FReport->RegisterBand(FLoopHeader);
    for (TRpGroup* G : FGroupList)
        FReport->RegisterBand(G);
    for (TRpCustomController* C : FBeforeList)
        C->RegisterBands();
    FReport->RegisterBand(FLoopDetail);
    for (TRpCustomController* C : FAfterList)
        C->RegisterBands();
    for (auto It = FGroupList.rbegin(); It != FGroupList.rend(); ++It)
        FReport->RegisterBand((*It)->FooterBand());
    FReport->RegisterBand(FLoopFooter);
}

void TRpController::PrintEmptyController()
{
    // Without data the bands still print once, with the nested controllers in their usual places.
    FReport->PrintBand(FLoopHeader);
    PrintBeforeControllers();
    FReport->PrintBand(FLoopDetail);
    PrintAfterControllers();
    FReport->PrintBand(FLoopFooter);
}

void TRpController::Execute()
{
    int32_t RecordCount = 1;
    // Clearing HasValue makes the first check report a change, so every group header prints with
    // the first record.
    for (TRpGroup* G : FGroupList)
        G->SetHasValue(false);
    TDataSet* Data = FDataSetLink && FDataSetLink->Active() ? FDataSetLink : nullptr;
    // With neither an active data set nor an FNeedData callback, only the empty form can print.
    if ((!Data && !FNeedData) || !FReport) {
        if (FPrintWhenEmpty && FReport)
            PrintEmptyController();
        return;
    }
    bool MoreData = true;
    if (Data) {
        // The query is reopened with new parameters before First positions it.
        if (FUpdateSQLParams)
            PerformSQLParamsUpdate(dynamic_cast<TQuery*>(Data), FReport->Functions());
        Data->First();
        MoreData = !Data->Eof();
        // Only a TRpReport reads the record count, which feeds the progress figure.
        if (dynamic_cast<TRpReport*>(FReport))
            RecordCount = Data->RecordCount();
        // An empty data set prints the empty form here, and the method then leaves at the MoreData
        // test below.
        if (!MoreData && FPrintWhenEmpty)
            PrintEmptyController();
    } else {
        // FNeedData says whether a first record exists by setting MoreData.
        FNeedData(FLoopSelf, MoreData);
    }
    FRecordNo = 0;
    if (FLoopDetail)
        FLoopDetail->SetNotifyController(this);
    if (!MoreData)
        return;
    FMessages.Poll();
    if (FReport->Cancelled())
        return;
    // OwnLoop is true for the report's main loop, which alone marks fresh pages and reports
    // progress.
    const bool OwnLoop = FLoopSelf == FReport;
    FReport->PrintBand(FLoopHeader);
    if (OwnLoop)
        FReport->SetFreshPage(true);
    TRpCustomBand* ColumnHeader = FReport->Bands()->GetBand(3);
    // Band 3 of the report's band list, when present and enabled, prints after the loop header
    // while the report is on page 1 or has no page yet.
    if (FReport->PageNo() <= 1 && OwnLoop && ColumnHeader && ColumnHeader->Enabled()) {
        FReport->PrintBand(ColumnHeader);
        FReport->SetFreshPage(true);
    }
    // This first check records every group's value and marks them all as changed.
    CheckGroups();
    while (MoreData) {
        FMessages.Poll();
        const TRpPrinter* P = FReport->RunPrinter();
        // A cancel, or passing page 1 in a first-page-only report, ends the loop at once without
        // any footers.
        if ((P && P->Cancelled()) || FReport->Cancelled() || (FReport->FirstPageOnly() && FReport->PageNo() > 1))
            return;
        ++FRecordNo;
        PrintGroupHeaders();
        PrintBeforeControllers();
        FReport->PrintBand(FLoopDetail);
        PrintAfterControllers();
        if (Data) {
            Data->Next();
            MoreData = !Data->Eof();
        } else {
            // The callback must set MoreData again; if it leaves it false, the loop ends.
            MoreData = false;
            FNeedData(FLoopSelf, MoreData);
        }
        // The value of the next record decides; the footers print with the
        // last record of the ended group current. At the end the data set
        // keeps its last record, which changes nothing.
        if (CheckGroups()) {
            if (Data)
                Data->Prior();
            PrintGroupFooters();
            if (Data)
                Data->Next();
        }
        // Progress is a whole percentage: record 25 of 200 gives 25*100/200 = 12; a zero record
        // count skips it.
        if (Data && OwnLoop && RecordCount != 0 && dynamic_cast<TRpReport*>(FReport))
            if (TRpPrinter* Progress = FReport->RunPrinter())
                Progress->SetProgress(FRecordNo * 100 / RecordCount);
    }
    CheckLastGroupFooters();
    PrintGroupFooters();
    if (FLoopFooter) {
        // A footer with no page started yet opens a page first, and a footer taller than the
        // remaining space moves to a new column.
        if (FReport->PageNo() == 0)
            FReport->NewPage();
        if (FLoopFooter->Size()->Height() > FReport->AvailableSpace())
            FReport->NewColumn();
        FReport->PrintBand(FLoopFooter);
    }
}

// ------------------------------------------------------------------ groups

TRpGroup::TRpGroup(TComponent* AOwner) : TRpCustomBand(AOwner), FEvaluator(std::make_unique<TRpEvaluator>())
{
    SetBandType(rbGroupHeader);
}

TRpGroup::~TRpGroup() = default;

void TRpGroup::SetFooterBand(TRpCustomBand* Value)
{
    // A newly set footer band is marked as a group footer.
    if (ReplaceReference(FFooterBand, Value) && Value)
        Value->SetBandType(rbGroupFooter);
}

void TRpGroup::SetMaster(TComponent* Value)
{
    if (Value == FMaster)
        return;
    // Only a report or a controller band can be master; after a change the report rebuilds its
    // band list unless it is being destroyed.
    if (Value && !dynamic_cast<TCustomRpReport*>(Value) && !dynamic_cast<TRpControllerBand*>(Value))
        return;
    ReplaceReference(FMaster, Value);
    if (Report() && !Report()->ReportDestroying()) {
        Report()->RebuildBandList();
        Report()->SetBandValues();
    }
}

void TRpGroup::SetParent(TWinControl* AParent)
{
    TRpCustomBand::SetParent(AParent);
    // A group placed on a report without a master takes that report as its master.
    if (!FMaster)
        if (auto* R = dynamic_cast<TCustomRpReport*>(AParent))
            SetMaster(R);
}

void TRpGroup::Notification(TComponent* AComponent, TOperation Operation)
{
    TRpCustomBand::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FFooterBand)
        FFooterBand = nullptr;
    if (AComponent == FMaster)
        FMaster = nullptr;
}

void TRpGroup::Prepare()
{
    if (Report()) {
        FEvaluator->SetDatasets(Report()->RunDatasetsLookup());
        FEvaluator->SetEnvironment(Report()->Functions());
    }
    FEvaluator->Prepare(FExpression);
    // Clearing HasValue makes the first Check count as a change; the header page starts at 1.
    FHasValue = false;
    FHeaderPage = 1;
}

void TRpGroup::Unprepare() { FEvaluator->UnPrepare(); }

void TRpGroup::TakeValue() { FLastValue = FEvaluator->Value(); }

bool TRpGroup::Check()
{
    FValueChanged = false;
    const TRpEvResult Now = FEvaluator->Value();
    if (!FHasValue) {
        FLastValue = Now;
        FValueChanged = true;
        FHasValue = true;
        return true;
    }
    // A change of kind counts as a change, so integer 5 followed by double 5.0 differs. Two error
    // results never count as changed.
    bool Changed = Now.Kind() != FLastValue.Kind();
    if (!Changed) {
        switch (Now.Kind()) {
        case resInt: Changed = Now.IntValue() != FLastValue.IntValue(); break;
        case resDouble: Changed = Now.DoubleValue() != FLastValue.DoubleValue(); break;
        case resString: Changed = Now.Text() != FLastValue.Text(); break;
        case resBool: Changed = Now.BoolValue() != FLastValue.BoolValue(); break;
        case resError: break;
        }
    }
    if (Changed) {
        FLastValue = Now;
        FValueChanged = true;
    }
    return Changed;
}

bool TRpGroup::NewPageCheck()
{
    FValueChanged = false;
    // A reprint is due only when it is enabled, while the header is printed and its footer is not,
    // and on a page other than the header's.
    if (FReprintOnNewPage && FHeaderPrinted && Report() && FHeaderPage != Report()->PageNo()) {
        FValueChanged = true;
        FHeaderPage = Report()->PageNo();
    }
    return FValueChanged;
}

void TRpGroup::PrintGroupHeader()
{
    if (!Report())
        return;
    Report()->PrintBand(this);
    FHeaderPrinted = true;
    FHeaderPage = Report()->PageNo();
}

void TRpGroup::PrintGroupFooter()
{
    if (Report())
        Report()->PrintBand(FFooterBand);
    // Clearing the flag stops reprints of this header on later pages until it prints again.
    FHeaderPrinted = false;
}

// ------------------------------------------------------- query parameters

void PerformSQLParamsUpdate(TQuery* Query, TRpEvEnvironment* Environment)
{
    // The query is closed, each parameter whose upper-cased name is in the environment is set, and
    // the query is reopened; a value of the wrong kind for the declared type leaves that parameter
    // unchanged.
    if (!Query || !Environment)
        return;
    Query->Close();
    for (int I = 0; I < Query->ParamCount(); ++I) {
        TParam* P = Query->Params()[I];
        const std::string Name = AnsiUpperCase(P->Name());
        if (Environment->IndexOf(Name) < 0)
            continue;
        const TRpEvResult V = Environment->Value(Name);
        const auto AsDate = [&V](TDateTime& Value) {
            // Dates come only from text in ISO form; other text or other kinds leave the parameter
            // as it was.
            return V.Kind() == resString && TryISOTextToDateTime(std::string(V.Text()), Value);
        };
        // An integer beyond 32 bits as the database's 64-bit one.
        const auto SetInteger = [&V, P] {
            // For example, 3000000000 exceeds INT32_MAX and is set as a large integer, while 42 is
            // set as a plain integer.
            if (V.IntValue() >= INT32_MIN && V.IntValue() <= INT32_MAX)
                P->SetAsInteger(static_cast<int>(V.IntValue()));
            else
                P->SetAsLargeInt(V.IntValue());
        };
        TDateTime When = 0;
        switch (P->DataType()) {
        case ftString: case ftFixedChar: case ftWideString: case ftMemo:
            if (V.Kind() == resString) P->SetAsString(std::string(V.Text()));
            break;
        case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc:
            if (V.Kind() == resInt) SetInteger();
            break;
        case ftBoolean:
            if (V.Kind() == resBool) P->SetAsBoolean(V.BoolValue());
            break;
        case ftFloat: case ftCurrency: case ftBCD:
            if (V.Kind() == resDouble) P->SetAsFloat(V.DoubleValue());
            break;
        case ftDate:
            if (AsDate(When)) P->SetAsDate(When);
            break;
        case ftTime:
            if (AsDate(When)) P->SetAsTime(When);
            break;
        case ftDateTime:
            if (AsDate(When)) P->SetAsDateTime(When);
            break;
        default:
            // A parameter without a declared type takes the value as it is.
            if (V.Kind() == resString) P->SetAsString(std::string(V.Text()));
            else if (V.Kind() == resInt) SetInteger();
            else if (V.Kind() == resDouble) P->SetAsFloat(V.DoubleValue());
            else if (V.Kind() == resBool) P->SetAsBoolean(V.BoolValue());
            break;
        }
    }
    Query->Open();
}
