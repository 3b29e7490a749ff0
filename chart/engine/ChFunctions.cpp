// Series functions: periods by point count or X range, where each result
// lands, several sources combined point by point, and the moving window.
#include "chart/engine/ChFunctions.h"

#include "chart/engine/ChAxis.h"
#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChConst.h"
#include "chart/engine/ChDataSourcesList.h"
#include "chart/engine/ChProcs.h"
#include "chart/engine/ChSeries.h"
#include "chart/engine/ChValueList.h"

#include <algorithm>
#include <cmath>

namespace {

// Round to nearest, ties to even, as the library rounds everywhere.
int RoundPeriod(double Value)
{
    // std::nearbyint follows the current rounding mode, ties to even by default: 2.5 gives 2, 3.5
    // gives 4; results beyond int range are clamped, e.g. 1e10 gives 2147483647 and -1e10 gives
    // -2147483647.
    const double R = std::nearbyint(Value);
    if (R >= 2147483647.0)
        return 2147483647;
    if (R <= -2147483647.0)
        return -2147483647;
    return static_cast<int>(R);
}

}  // namespace

const TIdentMap& FunctionPeriodStyleIdents()
{
    static const TIdentMap M = TIdentMap::Names({"psNumPoints", "psRange"});
    return M;
}

const TIdentMap& FunctionPeriodAlignIdents()
{
    static const TIdentMap M = TIdentMap::Names({"paFirst", "paCenter", "paLast"});
    return M;
}

// ------------------------------------------------------------------ TChFunction

TChFunction::TChFunction(TComponent* AOwner) : TComponent(AOwner) {}

// The parent series forgets its function (its free notice tells it too).
TChFunction::~TChFunction()
{
    // The series' pointer is cleared only if it still points at this function.
    if (FParentSeries != nullptr && FParentSeries->FFunction == this)
        FParentSeries->FFunction = nullptr;
    FParentSeries = nullptr;
}

void TChFunction::Publish(TPublisher<TChFunction>& P)
{
    P.Float("Period", &TChFunction::Period, &TChFunction::SetPeriod).NoDefault();
    P.Enumeration("PeriodAlign", &TChFunction::PeriodAlign, &TChFunction::SetPeriodAlign,
                  FunctionPeriodAlignIdents())
        .Default(paCenter);
    P.Enumeration("PeriodStyle", &TChFunction::PeriodStyle, &TChFunction::SetPeriodStyle,
                  FunctionPeriodStyleIdents())
        .Default(psNumPoints);
}

void TChFunction::Assign(TPersistent* Source)
{
    if (auto* F = dynamic_cast<TChFunction*>(Source)) {
        // Fields are copied without ReCalculate, and the TComponent base Assign is not called.
        TChFunctionFields::operator=(*F);
    }
}

void TChFunction::SetPeriod(double Value)
{
    // A negative period is refused before anything changes; zero is allowed and means one result
    // over all points.
    if (Value < 0)
        throw ChartException(ChMsg_FunctionPeriod);
    if (FPeriod != Value) {
        FPeriod = Value;
        ReCalculate();
    }
}

void TChFunction::SetPeriodStyle(TFunctionPeriodStyle Value)
{
    if (FPeriodStyle != Value) {
        FPeriodStyle = Value;
        ReCalculate();
    }
}

void TChFunction::SetPeriodAlign(TFunctionPeriodAlign Value)
{
    if (FPeriodAlign != Value) {
        FPeriodAlign = Value;
        ReCalculate();
    }
}

void TChFunction::SetParentSeries(TChartSeries* Value)
{
    if (Value == FParentSeries)
        return;
    // Detaching only clears FParentSeries here; attaching to Value is left to Value->SetFunction.
    if (FParentSeries != nullptr && FParentSeries->FFunction == this) {
        FParentSeries->FFunction = nullptr;
        FParentSeries->RemoveFreeNotification(this);
    }
    FParentSeries = nullptr;
    if (Value != nullptr)
        Value->SetFunction(this);
}

void TChFunction::SetParentComponent(TComponent* Value)
{
    if (auto* S = dynamic_cast<TChartSeries*>(Value))
        SetParentSeries(S);
}

void TChFunction::EndUpdate()
{
    if (FUpdateSuspended) {
        FUpdateSuspended = false;
        ReCalculate();
    }
}

void TChFunction::ReCalculate()
{
    // Recalculation goes through the parent series' CheckDataSource; it does nothing while
    // suspended or unattached.
    if (!FUpdateSuspended && FParentSeries != nullptr)
        FParentSeries->CheckDataSource();
}

TChartValueList* TChFunction::ValueList(TChartSeries* Source)
{
    // A ValueSource name picks that Y list of the source; empty falls back to the source's
    // mandatory list. FParentSeries must be set.
    const std::string& Name = FParentSeries->MandatoryValueList()->ValueSource();
    if (!Name.empty())
        return Source->GetYValueList(Name);
    return Source->MandatoryValueList();
}

void TChFunction::AddFunctionXY(bool SourceIsVertical, double A, double B)
{
    // For a vertical source A is X and B is Y; otherwise they swap, e.g. position 5 and value 2
    // from a horizontal source give AddXY(2, 5).
    if (SourceIsVertical)
        FParentSeries->AddXY(A, B);
    else
        FParentSeries->AddXY(B, A);
}

void TChFunction::PrepareForGallery(TCustomAxisPanel* Chart)
{
    for (int i = 0; i < Chart->SeriesCount(); ++i)
        Chart->Series(i)->PrepareForGallery(true);
}

// ------------------------------------------------------------------ calculation

void TChFunction::AddPoints(TChartSeries* Source)
{
    if (FUpdateSuspended || Source == nullptr || FParentSeries == nullptr)
        return;
    const TDataSourcesList& Sources = FParentSeries->DataSources();
    // With several sources, the series with the most points drives the result: sources of 3 and 5
    // points give 5 results, CalculateMany combining every source at index t, with X and label
    // taken from that series; non-series sources are never chosen.
    if (Sources.Count() > 1) {
        TChartSeries* Reference = Source;
        for (int i = 0; i < Sources.Count(); ++i)
            if (auto* S = dynamic_cast<TChartSeries*>(Sources[i]); S != nullptr && S->Count() > Reference->Count())
                Reference = S;
        TChartValueList* List = Reference->NotMandatoryValueList();
        if (List == nullptr)
            return;
        for (int t = 0; t < Reference->Count(); ++t) {
            double X = List->Value(t);
            double Y = CalculateMany(Sources, t);
            if (!Reference->YMandatory())
                std::swap(X, Y);
            FParentSeries->AddXY(X, Y, Reference->XLabel(t));
        }
    } else if (Source->Count() > 0) {
        // A single empty source adds nothing.
        DoCalculation(Source, Source->NotMandatoryValueList());
    }
}

void TChFunction::DoCalculation(TChartSeries* Source, TChartValueList* NotMandatoryList)
{
    if (FPeriod != 0)
        CalculateByPeriod(Source, NotMandatoryList);
    else
        CalculateAllPoints(Source, NotMandatoryList);
}

void TChFunction::CalculateAllPoints(TChartSeries* Source, TChartValueList* List)
{
    // Indexes -1, -1 ask Calculate for all points; without a centre point the value is added at
    // the list's minimum and maximum, drawing a flat line across the data.
    const double V = Calculate(Source, -1, -1);
    const bool Vertical = Source->YMandatory();
    if (!FParentSeries->FunctionCentrePoint) {
        AddFunctionXY(Vertical, List->MinValue(), V);
        AddFunctionXY(Vertical, List->MaxValue(), V);
        return;
    }
    // E.g. values from 2 to 10: Range 8 gives Middle 6.
    const double Middle = List->Range() * 0.5 + List->MinValue();
    // The first two branches both add (Middle, V), so only the parent's orientation decides: a
    // vertical parent gets (Middle, V), any other gets (V, Middle).
    if (!Vertical && FParentSeries->YMandatory())
        FParentSeries->AddXY(Middle, V);
    else if (FParentSeries->YMandatory())
        AddFunctionXY(Vertical, Middle, V);
    else
        FParentSeries->AddXY(V, Middle);
}

void TChFunction::CalculatePeriod(TChartSeries* Source, double Position, int FirstIndex, int LastIndex)
{
    AddFunctionXY(Source->YMandatory(), Position, Calculate(Source, FirstIndex, LastIndex));
}

// A point-count period below one point is taken as one point; an X-range
// period too small to move the range on ends the calculation.
void TChFunction::CalculateByPeriod(TChartSeries* Source, TChartValueList* List)
{
    const int n = Source->Count();
    if (n == 0)
        return;
    const bool Vertical = Source->YMandatory();
    const bool ByPoints = FPeriodStyle == psNumPoints;
    // E.g. Period 0.4 rounds to 0 and becomes 1 point; 2.5 rounds to 2.
    const int Points = std::max(1, RoundPeriod(FPeriod));
    const TDateTimeStep Step = FindDateTimeStep(FPeriod);
    TChartAxis* Axis = FParentSeries->GetHorizAxis();
    int t = 0;
    double X = List->Value(0);
    while (t <= n - 1) {
        int Last;
        double FirstPos;
        double LastPos;
        if (ByPoints) {
            // A final window that runs past the data is skipped: n 5 and 2 points give windows 0–1
            // and 2–3, then Last 5 is not below n, so point 4 adds nothing and t becomes 6, ending
            // the loop.
            Last = t + Points - 1;
            FirstPos = List->Value(t);
            LastPos = Last < n ? List->Value(Last) : 0;
        } else {
            Last = t;
            FirstPos = X;
            double Next = X;
            // With a horizontal axis the step may be a date-time increment, so the window end is
            // not always X + FPeriod.
            if (Axis != nullptr)
                Axis->IncDecDateTime(true, Next, FPeriod, Step);
            else
                Next = X + FPeriod;
            if (!(Next > X))
                break;
            X = Next;
            // The window's last position sits just inside its end; the inner loop then takes every
            // following point whose value is below the new X.
            LastPos = X - FPeriod * 0.001;
            while (Last < n - 1 && List->Value(Last + 1) < X)
                ++Last;
        }
        // In range style an empty window adds a zero at its position and keeps t, so the same
        // point is tested against the next window: values 0 and 10 with period 3 give a result for
        // 0, zeros for 3–6 and 6–9, then a result for 10.
        const bool HasPoints = ByPoints || List->Value(t) < X;
        if (Last < n) {
            double Position;
            switch (FPeriodAlign) {
            case paFirst: Position = FirstPos; break;
            case paLast: Position = LastPos; break;
            // paCenter and any other value take the window's midpoint.
            default: Position = (FirstPos + LastPos) * 0.5; break;
            }
            if (HasPoints)
                CalculatePeriod(Source, Position, t, Last);
            else
                AddFunctionXY(Vertical, Position, 0);
        }
        if (HasPoints)
            t = Last + 1;
    }
}

// ------------------------------------------------------------------ TChMovingFunction

TChMovingFunction::TChMovingFunction(TComponent* AOwner) : TChFunction(AOwner)
{
    InternalSetPeriod(1);
}

void TChMovingFunction::Publish(TPublisher<TChMovingFunction>& P)
{
    P.Redeclare("Period").NoDefault();
}

// A window below one point is taken as one point.
void TChMovingFunction::DoCalculation(TChartSeries* Source, TChartValueList* List)
{
    // Each result covers the last p points ending at t and sits at t's X: n 5 and p 3 give results
    // at points 2, 3 and 4; fewer than p points give none. PeriodStyle and PeriodAlign are not
    // read here.
    const int p = std::max(1, RoundPeriod(Period()));
    const int n = Source->Count();
    const bool Vertical = Source->YMandatory();
    for (int t = p - 1; t <= n - 1; ++t)
        AddFunctionXY(Vertical, List->Value(t), Calculate(Source, t - p + 1, t));
}
