// Field, expression and merged-memo printables.
#include "report/RpCtrlsData.h"

#include "platform/data/DB.h"
#include "platform/graphics/Picture.h"
#include "platform/core/SysUtils.h"
#include "report/Rp4const.h"
#include "report/RpControllerBands.h"
#include "report/RpExtra.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>

// ------------------------------------------------------------ field text

TRpDBText::TRpDBText(TComponent* AOwner) : TRpCustomLabel(AOwner) {}

void TRpDBText::SetDataSet(TDataSet* Value)
{
    ReplaceReference(FDataSet, Value);
}

void TRpDBText::SetDataField(const std::string& Value)
{
    FDataField = Value;
    SetCaption(Value);
}

void TRpDBText::Notification(TComponent* AComponent, TOperation Operation)
{
    TRpCustomLabel::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet)
        FDataSet = nullptr;
}

// Resets the per-run state before looking up the field. Without a data set or a field of that
// name, FFound stays false, so CurrentField returns null and the label prints empty text. For a
// blob field the output text is cleared and FIsBlob is set.
void TRpDBText::Prepare()
{
    TRpCustomLabel::Prepare();
    FFound = false;
    FIsBlob = false;
    FFieldIndex = -1;
    TField* F = FDataSet ? FDataSet->FindField(FDataField) : nullptr;
    if (!F)
        return;
    // Caches the field's index as a fast path for CurrentField, which checks the index again on
    // each use.
    FFieldIndex = F->Index();
    FFound = true;
    if (F->IsBlob()) {
        SetOutputText("");
        FIsBlob = true;
    }
}

// Puts the designer caption back after the run: the field name, or the component name when no
// field is set.
void TRpDBText::UnPrepare()
{
    TRpCustomLabel::UnPrepare();
    FFound = false;
    SetCaption(FDataField.empty() ? Name() : FDataField);
}

// Only bdRightToLeft mirrors. Without a current field (not prepared, or data set closed) the label
// mirrors like a plain label. With a field, only text-like types mirror: unknown, string and
// boolean types, and types after ftDateTime other than AutoInc and Largeint.
bool TRpDBText::UseRightToLeftAlignment() const
{
    if (BiDiMode() != bdRightToLeft)
        return false;
    const TField* Field = CurrentField();
    if (!Field)
        return true;
    const TFieldType Type = Field->DataType();
    // Numbers and dates keep their side: the integers after ftDateTime too.
    return Type == ftUnknown || Type == ftString || Type == ftBoolean ||
           (Type > ftDateTime && Type != ftAutoInc && Type != ftLargeint);
}

// Uses the cached index only while that slot still holds a field whose name matches FDataField,
// ignoring case. Otherwise, for example after the data set reopens with its fields in another
// order, it falls back to a lookup by name.
TField* TRpDBText::CurrentField() const
{
    if (!FFound || !FDataSet || !FDataSet->Active())
        return nullptr;
    const TFields& Fields = FDataSet->Fields();
    if (FFieldIndex >= 0 && FFieldIndex < Fields.Count() && SameText(Fields[FFieldIndex]->FieldName(), FDataField))
        return Fields[FFieldIndex];
    return FDataSet->FindField(FDataField);
}

// Picks the text by field kind. A blob's text goes into Lines and the result is empty. With no
// mask, or for a string field, the result is DisplayText. Null values under a mask give empty
// text. Integer, float/BCD and date-time fields go through the mask. Any other field type falls
// back to DisplayText.
std::string TRpDBText::FieldText(const TField* F)
{
    if (!F)
        return {};
    try {
        if (F->IsBlob()) {
            Lines()->SetText(F->AsString());
            return {};
        }
        if (FMask.empty() || dynamic_cast<const TStringField*>(F))
            return F->DisplayText();
        if (F->IsNull())
            return {};
        if (dynamic_cast<const TIntegerField*>(F))
            return FormatFloat(FMask, static_cast<double>(F->AsLargeInt()));
        if (dynamic_cast<const TFloatField*>(F) || dynamic_cast<const TBCDField*>(F))
            return FormatFloat(FMask, F->AsFloat());
        if (dynamic_cast<const TDateTimeField*>(F))
            return FormatDateTime(FMask, F->AsDateTime());
        return F->DisplayText();
    } catch (const std::exception&) {
        // A value that does not convert prints nothing this time.
        return {};
    }
}

// A disabled label leaves Value as the caller passed it.
void TRpDBText::GetFieldString(std::string& Value)
{
    if (IsEnabled())
        Value = FieldText(CurrentField());
}

// Formats the current field text to count the lines it needs, and leaves OutputText and
// OutputLines set as a side effect. For example, 3 output lines at a line height of 15 px give a
// NewHeight of 45.
void TRpDBText::GetExpandedHeight(long double& NewHeight)
{
    SetOutputText(FieldText(CurrentField()));
    FormatLines();
    NewHeight = OutputLines()->Count() * static_cast<long double>(MeasureLineHeight());
}

// The text is fetched and formatted again for each occurrence, before the base Print writes the
// lines. A disabled label returns without reaching the base Print.
void TRpDBText::Print(int OfsX, int OfsY)
{
    if (!IsEnabled())
        return;
    SetOutputText(FieldText(CurrentField()));
    FormatLines();
    TRpCustomLabel::Print(OfsX, OfsY);
}

// ------------------------------------------------------------ expression

TRpExpr::TRpExpr(TComponent* AOwner) : TRpCustomLabel(AOwner), FEvaluator(std::make_unique<TRpEvaluator>())
{
    // An empty expression makes the caption the SRpNone resource string in parentheses.
    SetExpression({});
}

// Detaches from the master so that it does not notify a freed object.
TRpExpr::~TRpExpr()
{
    if (FMaster)
        FMaster->RemoveFreeNotification(this);
}

void TRpExpr::SetExpression(const std::string& Value)
{
    FExpression = Value;
    SetCaption(Value.empty() ? "(" + LoadResString(SRpNone) + ")" : Value);
}

// Sets the expression again, which resets the caption and reformats the label. The mask itself is
// only read in Print.
void TRpExpr::SetMask(const std::string& Value)
{
    FMask = Value;
    SetExpression(FExpression);
}

void TRpExpr::SetMaster(TComponent* Value)
{
    ReplaceReference(FMaster, Value);
}

void TRpExpr::Notification(TComponent* AComponent, TOperation Operation)
{
    TRpCustomLabel::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMaster)
        FMaster = nullptr;
}

// The evaluator receives the host's run data sets and functions before Prepare(FExpression) parses
// the expression. A master report or sub-detail is registered for notifications. With no master,
// the host is registered only for an aggregate expression. A master of any other class registers
// nothing. Reset then starts the aggregates from scratch.
void TRpExpr::Prepare()
{
    TRpCustomLabel::Prepare();
    TCustomRpReport* Host = HostReport();
    if (Host) {
        FEvaluator->SetDatasets(Host->RunDatasetsLookup());
        FEvaluator->SetEnvironment(Host->Functions());
    }
    FEvaluator->Prepare(FExpression);
    if (auto* Report = dynamic_cast<TCustomRpReport*>(FMaster))
        Report->AddNotifyClient(this);
    else if (auto* Sub = dynamic_cast<TRpSubDetail*>(FMaster))
        Sub->AddNotifyClient(this);
    else if (!FMaster && Host && FEvaluator->GetIsAggreg())
        Host->AddNotifyClient(this);
    Reset();
}

// Printing replaced the output text, so the caption is rebuilt from the expression after the
// evaluator is released.
void TRpExpr::UnPrepare()
{
    FEvaluator->SetDatasets(nullptr);
    FEvaluator->UnPrepare();
    TRpCustomLabel::UnPrepare();
    SetExpression(FExpression);
}

void TRpExpr::Reset()
{
    if (FEvaluator->Prepared())
        FEvaluator->Reset();
}

// An unprepared evaluator yields an error result; Print then prints its message text.
TRpEvResult TRpExpr::GetValue()
{
    return FEvaluator->Prepared() ? FEvaluator->Value() : TRpEvResult::Error("Evaluator not prepared");
}

// Each rpMasterDataAdvance adds the current record to the aggregate once.
void TRpExpr::RpNotification(TObject* Sender, TRpNotifyOperation Operation)
{
    TRpCustomLabel::RpNotification(Sender, Operation);
    if (Operation == rpMasterDataAdvance && FEvaluator->Prepared())
        FEvaluator->DoAggregate();
}

// Converts the value by kind. Integers use IntToStr without a mask and FormatFloat with one.
// Doubles always go through FormatFloat, even with an empty mask. Booleans print "True" or
// "False". Strings and errors print their text.
void TRpExpr::Print(int OfsX, int OfsY)
{
    if (!IsEnabled())
        return;
    const TRpEvResult V = GetValue();
    std::string Text;
    switch (V.Kind()) {
    case resInt:
        Text = FMask.empty() ? IntToStr(V.IntValue()) : FormatFloat(FMask, static_cast<double>(V.IntValue()));
        break;
    case resDouble:
        Text = FormatFloat(FMask, V.DoubleValue());
        break;
    case resBool:
        Text = V.BoolValue() ? "True" : "False";
        break;
    case resString:
    case resError:
        Text = std::string(V.Text());
        break;
    }
    SetOutputText(Text);
    FormatLines();
    TRpCustomLabel::Print(OfsX, OfsY);
    // Resetting after printing lets the next group total again from zero.
    if (FResetAfterPrint)
        Reset();
}

// ------------------------------------------------------------- aggregate

TRpDBCalc::TRpDBCalc(TComponent* AOwner) : TRpExpr(AOwner) { ApplyOperation(); }

void TRpDBCalc::SetDataField(const std::string& Value)
{
    FDataField = Value;
    ApplyOperation();
}

void TRpDBCalc::SetOperation(TRpCalcOperation Value)
{
    FOperation = Value;
    ApplyOperation();
}

void TRpDBCalc::SetDataSource(TDataSource* Value)
{
    ReplaceReference(FDataSource, Value);
}

void TRpDBCalc::SetResetBand(TRpBand* Value)
{
    ReplaceReference(FResetBand, Value);
}

void TRpDBCalc::Notification(TComponent* AComponent, TOperation Operation)
{
    TRpExpr::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FDataSource)
        FDataSource = nullptr;
    if (AComponent == FResetBand)
        FResetBand = nullptr;
}

// Builds the aggregate expression from the operation. For example, rpcSum with field "Amount"
// gives "Sum(Amount)", while rpcCount ignores the field. SetExpression also replaces the caption.
void TRpDBCalc::ApplyOperation()
{
    switch (FOperation) {
    case rpcSum: SetExpression("Sum(" + FDataField + ")"); break;
    case rpcCount: SetExpression("Count"); break;
    case rpcMax: SetExpression("Max(" + FDataField + ")"); break;
    case rpcMin: SetExpression("Min(" + FDataField + ")"); break;
    case rpcAverage: SetExpression("Average(" + FDataField + ")"); break;
    }
}

// ---------------------------------------------------------------- merger

TRpMerger::TRpMerger() : FOrgLines(std::make_unique<TStringList>()) {}

TRpMerger::~TRpMerger() { Unprepare(); }

void TRpMerger::Prepare()
{
    if (FPrepared)
        Unprepare();
    FMemoExpressions.clear();
    FMergedLines = std::make_unique<TStringList>();
    if (FOrgLines->Count() == 0)
        return;
    FBareLines = std::make_unique<TStringList>();
    for (int I = 0; I < FOrgLines->Count(); ++I) {
        std::string Line = FOrgLines->Strings(I);
        size_t From = 0;
        for (;;) {
            const size_t Open = Line.find('{', From);
            if (Open == std::string::npos)
                break;
            const size_t Close = Line.find('}', Open + 1);
            if (Close == std::string::npos)
                break;   // an unmatched "{" stays as text
            if (Close == Open + 1) {
                From = Close + 1;   // "{}" stays as text
                continue;
            }
            auto E = std::make_unique<TMemoEvaluator>();
            E->SetDatasets(FMergeDataSets);
            E->Prepare(Line.substr(Open + 1, Close - Open - 1));
            E->SetPlace(I, static_cast<int32_t>(Open));
            FMemoExpressions.push_back(std::move(E));
            // The search restarts at Open, because the erase moved the following text there. With
            // "{A}{B}", both evaluators get position 0.
            Line.erase(Open, Close - Open + 1);
            From = Open;
        }
        FBareLines->Add(Line);
    }
    FPrepared = true;
}

// Evaluators are applied in reverse, so the positions of earlier evaluators in the same line stay
// valid. For "{A}{B}", B is inserted at 0 first and then A at 0, giving "AB". Without expressions,
// the original lines are copied only on the first merge.
void TRpMerger::Merge()
{
    if (!FMergedLines)
        FMergedLines = std::make_unique<TStringList>();
    if (!FMemoExpressions.empty()) {
        FMergedLines->Assign(FBareLines.get());
        for (auto It = FMemoExpressions.rbegin(); It != FMemoExpressions.rend(); ++It) {
            const TRpEvResult V = (*It)->Value();
            std::string Text;
            switch (V.Kind()) {
            case resInt: Text = IntToStr(V.IntValue()); break;
            case resDouble: Text = FloatToStr(V.DoubleValue()); break;
            case resString: Text = std::string(V.Text()); break;
            case resBool: Text = V.BoolValue() ? "True" : "False"; break;
            // An error result inserts nothing at its place.
            case resError: break;
            }
            std::string Line = FMergedLines->Strings((*It)->LineIndex());
            // A position past the end of the line is clamped, so the text is appended.
            Line.insert(std::min<size_t>(static_cast<size_t>((*It)->InsertPos()), Line.size()), Text);
            FMergedLines->SetStrings((*It)->LineIndex(), Line);
        }
    } else if (!FMerged) {
        FMergedLines->Assign(FOrgLines.get());
    }
    FMerged = true;
}

// Expressions and merged lines are always dropped; bare lines and the merged flag are cleared only
// when the merger was prepared.
void TRpMerger::Unprepare()
{
    if (FPrepared) {
        FBareLines.reset();
        FPrepared = false;
        FMerged = false;
    }
    FMemoExpressions.clear();
    FMergedLines.reset();
}

// ----------------------------------------------------------- merged memo

TRpExprMemo::TRpExprMemo(TComponent* AOwner) : TRpCustomLabel(AOwner) {}

TRpExprMemo::~TRpExprMemo() = default;

// Each run gets a new merger built from the design-time Lines, with the host's data sets in place
// before the merger's Prepare. The base Prepare runs after the merger is ready.
void TRpExprMemo::Prepare()
{
    FMerger = std::make_unique<TRpMerger>();
    FMerger->OrgLines()->Assign(Lines());
    if (TCustomRpReport* Host = HostReport())
        FMerger->SetMergeDataSets(Host->RunDatasetsLookup());
    FMerger->Prepare();
    TRpCustomLabel::Prepare();
}

// Print overwrote Lines with merged text, so the original lines are restored from the merger
// before it is freed.
void TRpExprMemo::UnPrepare()
{
    if (FMerger) {
        Lines()->Assign(FMerger->OrgLines());
        FMerger->SetMergeDataSets(nullptr);
        FMerger.reset();
    }
    TRpCustomLabel::UnPrepare();
}

// The caption is emptied so the memo prints Lines, and it is set back to the name afterwards. When
// the merger is unprepared (no lines), Lines is left as it is.
void TRpExprMemo::Print(int OfsX, int OfsY)
{
    SetCaption("");
    if (FMerger) {
        FMerger->Merge();
        if (FMerger->Prepared()) {
            TStrings* Merged = FMerger->MergedLines();
            // Deleting from the back keeps the indexes of the lines still to check from shifting.
            if (FRemoveBlankLines)
                for (int I = Merged->Count() - 1; I >= 0; --I)
                    if (Merged->Strings(I).empty())
                        Merged->Delete(I);
            Lines()->Assign(Merged);
        }
    }
    TRpCustomLabel::Print(OfsX, OfsY);
    SetCaption(Name());
}

void TRpExprMemo::Paint()
{
    // With lines present the designer shows them instead of the name caption.
    if (Lines()->Count() > 0 && !Caption().empty())
        SetCaption("");
    TRpCustomLabel::Paint();
}

// ------------------------------------------------------------ data image

TRpDBImage::TRpDBImage(TComponent* AOwner) : TRpPrintable(AOwner), FPicture(std::make_unique<TPicture>())
{
    SetBounds(Left(), Top(), 105, 105);
    // Any change to FPicture marks it as loaded; LoadPicture then returns without replacing it.
    FPicture->OnChange = [this](TObject*) {
        FPictureLoaded = true;
        Invalidate();
    };
}

// Clears the callback so that a change raised while the picture is destroyed does not call into
// this object.
TRpDBImage::~TRpDBImage() { FPicture->OnChange = nullptr; }

void TRpDBImage::SetDataSet(TDataSet* Value)
{
    ReplaceReference(FDataSet, Value);
}

void TRpDBImage::SetStretch(bool Value)
{
    if (Value == FStretch)
        return;
    FStretch = Value;
    Invalidate();
}

void TRpDBImage::SetCenter(bool Value)
{
    if (Value == FCenter)
        return;
    FCenter = Value;
    Invalidate();
}

void TRpDBImage::Notification(TComponent* AComponent, TOperation Operation)
{
    TRpPrintable::Notification(AComponent, Operation);
    // FField belongs to the removed data set, so it is cleared as well.
    if (Operation == opRemove && AComponent == FDataSet) {
        FDataSet = nullptr;
        FField = nullptr;
    }
}

void TRpDBImage::Prepare()
{
    TRpPrintable::Prepare();
    FField = FDataSet ? FDataSet->FindField(FDataField) : nullptr;
}

void TRpDBImage::UnPrepare()
{
    FField = nullptr;
    TRpPrintable::UnPrepare();
}

// Returns false without an active data set, or when the field is missing, not a blob, null or has
// no bytes. The load is given a context naming the field and the record number. The result is true
// only when the loaded picture is not empty.
bool TRpDBImage::FieldPicture(TPicture& Picture) const
{
    // The field is looked up again: a reopened data set has new fields.
    const TField* F = FDataSet && FDataSet->Active() ? FDataSet->FindField(FDataField) : nullptr;
    if (!F || !F->IsBlob() || F->IsNull())
        return false;
    const std::string Bytes = F->AsString();
    if (Bytes.empty())
        return false;
    Picture.LoadFromBytes(Bytes, "in the field \"" + FDataField + "\" of record " + std::to_string(FDataSet->RecNo()));
    return !Picture.Empty();
}

void TRpDBImage::LoadPicture()
{
    if (FPictureLoaded)
        return;
    TPicture Loaded;
    if (FieldPicture(Loaded))
        FPicture->Assign(&Loaded);
}

// Uses the field picture's own height, and keeps the control's height when there is no picture.
void TRpDBImage::GetExpandedHeight(long double& NewHeight)
{
    NewHeight = Height();
    TPicture Loaded;
    if (FieldPicture(Loaded))
        NewHeight = Loaded.Height();
}

// Nothing is drawn unless there is a canvas, the report's FinishDoc holds and the field is a blob.
// The base Print still runs whenever the early return is passed.
void TRpDBImage::Print(int OfsX, int OfsY)
{
    TCustomRpReport* Report = HostReport();
    TRpPrinter* P = ActivePrinter();
    if (!Report || !P || !IsEnabled())
        return;
    TCanvas* C = P->GetCanvas();
    const bool IsBlob = FDataSet && FDataSet->Active() && FDataSet->FindField(FDataField) &&
                        FDataSet->FindField(FDataField)->IsBlob();
    if (C && Report->FinishDoc() && IsBlob) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Color());
        TPicture Loaded;
        const bool Has = FieldPicture(Loaded);
        TRect R = PrintRect(OfsX, OfsY);
        // R is sized from the control's stored size through the printer's XSize/YSize.
        R.Right = R.Left + P->XSize(Size()->Width());
        R.Bottom = R.Top + P->YSize(Size()->Height());
        if (FStretch) {
            // When stretching with no picture in the field, R is filled with the control's colour.
            if (Has)
                C->StretchDraw(R, Loaded.Graphic());
            else
                C->FillRect(R);
        } else if (Has) {
            const long double PPI = Size()->ScreenPPI();
            // Converts pixels to 0.1 mm and then to device units. For example, 96 px at 96 PPI is
            // 254 tenths of a millimetre, which is then multiplied by XFactor.
            const int W = static_cast<int>(std::lround(Loaded.Width() / PPI * 254 * P->XFactor()));
            const int H = static_cast<int>(std::lround(Loaded.Height() / PPI * 254 * P->YFactor()));
            TRect Target = Rect(R.Left, R.Top, R.Left + W, R.Top + H);
            if (FCenter) {
                // The offsets are negative when the picture is larger than R; the clip below keeps
                // the picture inside R.
                const int DX = (R.Width() - W) / 2, DY = (R.Height() - H) / 2;
                Target = Rect(Target.Left + DX, Target.Top + DY, Target.Right + DX, Target.Bottom + DY);
            }
            // The clip is restored so that it does not restrict later printables on the same
            // canvas.
            const TCanvas::TClipState Saved = C->SaveClip();
            C->IntersectClipRect(R);
            C->StretchDraw(Target, Loaded.Graphic());
            C->RestoreClip(Saved);
        }
    }
    TRpPrintable::Print(OfsX, OfsY);
}
