// The chart's answer to the mouse: hit test, click events, zooming by a
// dragged rectangle, panning by dragging, the wheel, and the saved scales.
#include "chart/panel/Chart.h"

#include "chart/axes/ChAxesList.h"
#include "chart/tools/ChToolList.h"

#include <cmath>

// With the value 3, each animation step moves a bound a third of its remaining distance: a minimum
// going from 0 towards 30 becomes 10, then 16.67, and so on, until DoZoom sets the exact target.
double AnimatedZoomFactor = 3.0;
// Left as constructed; whenever this set holds none of the keys, ContainsAll passes for any Shift
// and a drag with ScrollMouseButton pans with no key held.
TShiftState ChScrollKeyShift;
bool ChUseMouseWheel = true;

namespace {

// True when every key of Keys between ssShift and ssDouble is also down in Shift; extra keys held
// in Shift do not matter.
bool ContainsAll(TShiftState Shift, TShiftState Keys)
{
    for (int i = ssShift; i <= ssDouble; ++i) {
        const auto Item = static_cast<TShiftStateItem>(i);
        if (Keys.Contains(Item) && !Shift.Contains(Item))
            return false;
    }
    return true;
}

bool InRect(const TRect& R, int X, int Y)
{
    // Both edges are inclusive, so a point on the Right or Bottom edge counts as inside.
    return X >= R.Left && X <= R.Right && Y >= R.Top && Y <= R.Bottom;
}

} // namespace

// ------------------------------------------------------------------ hit test

TChartClickedPart TCustomChart::CalcNeedClickedPart(const TPoint& P, bool OnlyIfEvents)
{
    // Parts are tried in a fixed order, and the first hit wins: legend at a custom position,
    // series, axes, docked legend, titles, then the chart rectangle; if nothing matches, Part is
    // returned as constructed.
    TChartClickedPart Part;
    TChartLegend* L = FLegend.get();
    if (L->Visible() && L->CustomPosition()) {
        const int Index = L->Clicked(P.X, P.Y);
        if (Index != -1) {
            Part.PartStyle = cpLegend;
            Part.PartIndex = Index;
            return Part;
        }
    }
    // Series are tried from the last index down, so where series overlap the highest index takes
    // the click.
    for (int i = SeriesCount() - 1; i >= 0; --i) {
        TChartSeries* S = Series(i);
        if (!S->Active())
            continue;
        // Skipping series that nobody listens to lets such a click fall through to the axes,
        // legend, titles or background.
        if (OnlyIfEvents && !S->OnClick && !S->OnDblClick && !OnClickSeries)
            continue;
        const int Index = S->Clicked(P.X, P.Y);
        if (Index != -1) {
            Part.PartStyle = cpSeries;
            Part.PartIndex = Index;
            Part.PartSeries = S;
            return Part;
        }
    }
    for (int i = 0; i < AxesList().Count(); ++i) {
        TChartAxis* A = AxesList()[i];
        if (A->Clicked(P.X, P.Y)) {
            Part.PartStyle = cpAxis;
            Part.PartAxis = A;
            return Part;
        }
    }
    if (L->Visible() && !L->CustomPosition()) {
        const int Index = L->Clicked(P.X, P.Y);
        if (Index != -1) {
            Part.PartStyle = cpLegend;
            Part.PartIndex = Index;
            return Part;
        }
    }
    const std::pair<TChartTitle*, TChartClickedPartStyle> Titles[] = {
        {FTitle.get(), cpTitle}, {FSubTitle.get(), cpSubTitle}, {FFoot.get(), cpFoot}, {FSubFoot.get(), cpSubFoot}};
    for (const auto& [T, Style] : Titles)
        if (T->Clicked(P.X, P.Y)) {
            Part.PartStyle = Style;
            return Part;
        }
    // The plot area only counts as clicked while at least one series is active.
    if (InRect(ChartRect, P.X, P.Y) && CountActiveSeries() > 0)
        Part.PartStyle = cpChartRect;
    return Part;
}

void TCustomChart::BroadcastMouseEvent(TChartMouseEvent Kind, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Tools are called in list order; a tool that sets MouseCancelled keeps the later tools from
    // seeing the event.
    for (int i = 0; i < Tools().Count(); ++i) {
        TChCustomTool* T = Tools()[i];
        if (!T->Active())
            continue;
        T->ChartMouseEvent(Kind, Button, Shift, X, Y);
        if (MouseCancelled)
            break;
    }
}

// ------------------------------------------------------------------ mouse messages

void TCustomChart::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomAxisPanel::MouseDown(Button, Shift, X, Y);
    // Nothing new starts while the base class cancelled the press or a zoom band or a pan is
    // already running.
    if (MouseCancelled || Zoom()->Active || Panning.Active)
        return;
    // Cleared before the broadcast, so that only a tool that cancels this very event stops the
    // click handling below.
    MouseCancelled = false;
    BroadcastMouseEvent(cmeDown, Button, Shift, X, Y);
    if (MouseCancelled)
        return;

    // OnlyIfEvents is true here, so series without handlers never swallow a press meant to start a
    // zoom or pan.
    const TChartClickedPart Part = CalcNeedClickedPart({X, Y}, true);
    bool Handled = false;
    // A handler claims the click unless it sets MouseCancelled back to false.
    const auto Call = [&](const auto& Handler) {
        MouseCancelled = true;
        Handler();
        Handled = MouseCancelled;
    };
    switch (Part.PartStyle) {
    case cpLegend:
        // The legend's own answer sets Handled first; if OnClickLegend exists, Call overwrites it.
        // A legend click never starts zooming or panning.
        Handled = FLegend->DoMouseDown(X, Y);
        if (OnClickLegend)
            Call([&] { OnClickLegend(this, Button, Shift, X, Y); });
        break;
    case cpAxis:
        if (OnClickAxis)
            Call([&] { OnClickAxis(this, Part.PartAxis, Button, Shift, X, Y); });
        if (!Handled)
            TryZoomOrPanning(Button, Shift, X, Y);
        break;
    case cpSeries: {
        TChartSeries* S = Part.PartSeries;
        // Unlike Call, a series' own handler starts from false, so it claims the click only by
        // setting MouseCancelled to true.
        MouseCancelled = false;
        if (Shift.Contains(ssDouble)) {
            if (S->OnDblClick)
                S->OnDblClick(S, Part.PartIndex, Button, Shift, X, Y);
        } else if (S->OnClick)
            S->OnClick(S, Part.PartIndex, Button, Shift, X, Y);
        Handled = MouseCancelled;
        // OnClickSeries runs even when the series' handler claimed the click, and its answer
        // replaces Handled.
        if (OnClickSeries)
            Call([&] { OnClickSeries(this, S, Part.PartIndex, Button, Shift, X, Y); });
        if (!Handled)
            TryZoomOrPanning(Button, Shift, X, Y);
        break;
    }
    case cpTitle:
    case cpSubTitle:
    case cpFoot:
    case cpSubFoot: {
        // Feet are stored as TChartFootTitle, so they are cast to the common title type that
        // OnClickTitle receives.
        TChartTitle* T = Part.PartStyle == cpTitle      ? FTitle.get()
                         : Part.PartStyle == cpSubTitle ? FSubTitle.get()
                         : Part.PartStyle == cpFoot     ? static_cast<TChartTitle*>(FFoot.get())
                                                        : static_cast<TChartTitle*>(FSubFoot.get());
        if (OnClickTitle)
            Call([&] { OnClickTitle(this, T, Button, Shift, X, Y); });
        if (!Handled)
            TryZoomOrPanning(Button, Shift, X, Y);
        break;
    }
    case cpChartRect:
        if (OnClickBackground)
            Call([&] { OnClickBackground(this, Button, Shift, X, Y); });
        if (!Handled)
            TryZoomOrPanning(Button, Shift, X, Y);
        break;
    // Marks and empty space do nothing here; the check after the switch may still report them as a
    // background click.
    case cpSeriesMarks:
    case cpNone:
        break;
    }
    // Any other unclaimed click, even on empty space, also reaches OnClickBackground; the plot
    // area was already offered it in its own case.
    if (Part.PartStyle != cpChartRect && !Handled && OnClickBackground)
        Call([&] { OnClickBackground(this, Button, Shift, X, Y); });
    // Reset so that the next mouse message starts uncancelled.
    MouseCancelled = false;
}

bool TCustomChart::TryZoomOrPanning(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Zooming and panning need an active series drawn on the axes; otherwise the press starts
    // nothing.
    if (!ActiveSeriesUseAxis())
        return false;
    bool Started = false;
    TChZoom* Z = Zoom();
    // A vertical zoom pins the start to the left edge and a horizontal one to the top, so the band
    // spans the whole plot in the fixed direction.
    if (Z->Allow() && Button == Z->MouseButton() && ContainsAll(Shift, Z->KeyShift())) {
        if (Z->Direction() == tzdVertical)
            X = ChartRect.Left;
        else if (Z->Direction() == tzdHorizontal)
            Y = ChartRect.Top;
        Z->Activate(X, Y);
        if (Z->Direction() == tzdVertical)
            Z->EndX = ChartRect.Right;
        else if (Z->Direction() == tzdHorizontal)
            Z->EndY = ChartRect.Bottom;
        DrawZoomRectangle();
        Started = true;
    }
    // If both buttons and key sets match, one press starts a zoom band and a pan together.
    if (AllowPanning() != pmNone && Button == ScrollMouseButton && ContainsAll(Shift, ChScrollKeyShift)) {
        Panning.Activate(X, Y);
        Started = true;
    }
    if (Started)
        SetCursor(SavedCursor);
    return Started;
}

void TCustomChart::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomAxisPanel::MouseMove(Shift, X, Y);
    // A move carries no button, so the tools are told mbLeft.
    BroadcastMouseEvent(cmeMove, mbLeft, Shift, X, Y);
    if (MouseCancelled)
        return;

    TChZoom* Z = Zoom();
    if (Z->Active) {
        if (Z->Direction() == tzdVertical)
            X = ChartRect.Right;
        else if (Z->Direction() == tzdHorizontal)
            Y = ChartRect.Bottom;
        // The first call at the old end removes the previous band, the second draws it at the new
        // end; when the end has not moved, both are skipped.
        if (X != Z->EndX || Y != Z->EndY) {
            DrawZoomRectangle();
            Z->EndX = X;
            Z->EndY = Y;
            DrawZoomRectangle();
        }
        return;
    }
    if (Panning.Active) {
        // Leaving the plot area ends the pan for good, not just for this move.
        if (!InRect(ChartRect, X, Y)) {
            Panning.Active = false;
            return;
        }
        if (X == Panning.EndX && Y == Panning.EndY)
            return;
        bool Moved = false;
        Panning.Check();
        // Scales are saved only before the first pan or zoom, so UndoZoom goes back to the state
        // before all of them.
        if (ScalesRestored) {
            SaveScales(SavedScales);
            ScalesRestored = false;
        }
        // Both directions are offered; PanningStep ignores the ones the panning mode does not
        // allow.
        PanningStep(true, X, Panning.EndX, Moved);
        PanningStep(false, Y, Panning.EndY, Moved);
        Panning.EndX = X;
        Panning.EndY = Y;
        if (Moved) {
            if (OnScroll)
                OnScroll(this);
            Invalidate();
        }
        return;
    }
    if (!CheckMouseSeries(X, Y))
        SetCursor(SavedCursor);
}

void TCustomChart::PanningStep(bool Horizontal, int New, int Old, bool& Moved)
{
    if (New == Old)
        return;
    const TPanningMode Mode = AllowPanning();
    if (!(Mode == pmBoth || (Horizontal && Mode == pmHorizontal) || (!Horizontal && Mode == pmVertical)))
        return;
    for (int i = 0; i < AxesList().Count(); ++i) {
        TChartAxis* A = AxesList()[i];
        if (A->IsDepth || A->Horizontal() != Horizontal)
            continue;
        // D is the value under the old pixel minus the value under the new one. On a horizontal
        // axis from 0 to 100 across 500 pixels, dragging from 200 to 250 gives 40 − 50 = −10, so
        // the axis becomes −10 to 90 and the data follows the pointer.
        const double D = A->CalcPosPoint(Old) - A->CalcPosPoint(New);
        double AMin = A->Minimum() + D;
        double AMax = A->Maximum() + D;
        bool AllowScroll = true;
        // The handler may change AMin and AMax, or set AllowScroll to false to leave this axis
        // where it is.
        if (OnAllowScroll)
            OnAllowScroll(A, AMin, AMax, AllowScroll);
        if (AllowScroll)
            A->SetMinMax(AMin, AMax);
    }
    // Set once the mode allows this direction, whatever the handlers decided.
    Moved = true;
}

void TCustomChart::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    MouseCancelled = false;
    TCustomAxisPanel::MouseUp(Button, Shift, X, Y);
    TChZoom* Z = Zoom();
    if (Z->Active && Button == Z->MouseButton()) {
        Z->Active = false;
        // The band is drawn once more, at the end it was last drawn at, to remove it before the
        // pen goes back to pmCopy.
        DrawZoomRectangle();
        ChartCanvas()->Pen->SetMode(pmCopy);
        // The fixed coordinate is placed just past the minimum so the size check passes: with
        // MinimumPixels 16 and StartY 100, Y becomes 117, and 117 − 100 = 17 > 16.
        if (Z->Direction() == tzdVertical)
            X = Z->StartX + Z->MinimumPixels() + 1;
        else if (Z->Direction() == tzdHorizontal)
            Y = Z->StartY + Z->MinimumPixels() + 1;
        Z->EndX = X;
        Z->EndY = Y;
        if (std::abs(Z->EndX - Z->StartX) > Z->MinimumPixels() && std::abs(Z->EndY - Z->StartY) > Z->MinimumPixels()) {
            // A band dragged to the right zooms; one dragged to the left zooms only with
            // UpLeftZooms and otherwise undoes the zoom. A band no larger than MinimumPixels does
            // neither.
            if (Z->UpLeftZooms() || Z->EndX > Z->StartX) {
                // A one-way zoom leaves the other axes at their full range
                // instead of the forced minimal extent of the check above.
                if (Z->Direction() == tzdVertical) {
                    Z->StartX = ChartRect.Left;
                    Z->EndX = ChartRect.Right;
                } else if (Z->Direction() == tzdHorizontal) {
                    Z->StartY = ChartRect.Top;
                    Z->EndY = ChartRect.Bottom;
                }
                CalcZoomPoints();
            }
            else
                UndoZoom();
            Invalidate();
        }
    }
    // Any button release ends panning, not only ScrollMouseButton.
    Panning.Active = false;
    BroadcastMouseEvent(cmeUp, Button, Shift, X, Y);
}

// ------------------------------------------------------------------ wheel

bool TCustomChart::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    // A negative delta means the wheel turned down; zero is left to the base class alone.
    if (WheelDelta < 0)
        return DoMouseWheelDown(Shift, MousePos);
    if (WheelDelta > 0)
        return DoMouseWheelUp(Shift, MousePos);
    return TCustomAxisPanel::DoMouseWheel(Shift, WheelDelta, MousePos);
}

bool TCustomChart::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    // The base class always gets the standard delta of 120, whatever the real delta was.
    const bool Result = TCustomAxisPanel::DoMouseWheel(Shift, -120, MousePos);
    if (ChUseMouseWheel)
        ScrollVerticalAxes(true);
    return Result;
}

bool TCustomChart::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    const bool Result = TCustomAxisPanel::DoMouseWheel(Shift, 120, MousePos);
    if (ChUseMouseWheel)
        ScrollVerticalAxes(false);
    return Result;
}

void TCustomChart::ScrollVerticalAxes(bool Up)
{
    for (int i = 0; i < AxesList().Count(); ++i) {
        TChartAxis* A = AxesList()[i];
        if (A->Horizontal())
            continue;
        // 3 % of the span: an axis from 0 to 200 moves by 6, and by −6 when Up is false.
        double Offset = (A->Maximum() - A->Minimum()) * 3 * 0.01;
        if (!Up)
            Offset = -Offset;
        A->Scroll(Offset, false);
    }
}

// ------------------------------------------------------------------ zoom

void TCustomChart::DoZoom(double TopMin, double TopMax, double BottomMin, double BottomMax, double LeftMin,
                          double LeftMax, double RightMin, double RightMax)
{
    // Later zooms keep the scales saved before the first zoom or pan, so one UndoZoom undoes them
    // all.
    if (ScalesRestored) {
        SaveScales(SavedScales);
        ScalesRestored = false;
    }
    if (Zoom()->Animated()) {
        const auto Step = [](TChartAxis* A, double NewMin, double NewMax) {
            A->SetMinMax(A->Minimum() + (NewMin - A->Minimum()) / AnimatedZoomFactor,
                         A->Maximum() - (A->Maximum() - NewMax) / AnimatedZoomFactor);
        };
        // The loop runs AnimatedSteps − 1 times, each step drawn by Refresh; the exact ranges are
        // set after it.
        for (int i = 1; i < Zoom()->AnimatedSteps(); ++i) {
            Step(LeftAxis(), LeftMin, LeftMax);
            Step(RightAxis(), RightMin, RightMax);
            Step(TopAxis(), TopMin, TopMax);
            Step(BottomAxis(), BottomMin, BottomMax);
            Refresh();
        }
    }
    LeftAxis()->SetMinMax(LeftMin, LeftMax);
    RightAxis()->SetMinMax(RightMin, RightMax);
    TopAxis()->SetMinMax(TopMin, TopMax);
    BottomAxis()->SetMinMax(BottomMin, BottomMax);
    Zoomed = true;
    if (OnZoom)
        OnZoom(this);
}

void TCustomChart::ZoomRect(const TRect& Rect)
{
    TChZoom* Z = Zoom();
    Z->StartX = Rect.Left;
    Z->StartY = Rect.Top;
    Z->EndX = Rect.Right;
    Z->EndY = Rect.Bottom;
    CalcZoomPoints();
}

void TCustomChart::CalcZoomPoints()
{
    TChZoom* Z = Zoom();
    Z->Check();
    // Vertical axes take their minimum from EndY and their maximum from StartY, because screen Y
    // grows downward while values grow upward.
    DoZoom(TopAxis()->CalcPosPoint(Z->StartX), TopAxis()->CalcPosPoint(Z->EndX),
           BottomAxis()->CalcPosPoint(Z->StartX), BottomAxis()->CalcPosPoint(Z->EndX),
           LeftAxis()->CalcPosPoint(Z->EndY), LeftAxis()->CalcPosPoint(Z->StartY),
           RightAxis()->CalcPosPoint(Z->EndY), RightAxis()->CalcPosPoint(Z->StartY));
}

void TCustomChart::ZoomPercent(double Percent)
{
    double R[4][2];
    TChartAxis* const Axes[4] = {LeftAxis(), RightAxis(), TopAxis(), BottomAxis()};
    for (int i = 0; i < 4; ++i) {
        // CalcMinMax answers only the automatic ends.
        double Min = Axes[i]->Minimum(), Max = Axes[i]->Maximum();
        Axes[i]->CalcMinMax(Min, Max);
        // With Percent 90 on an axis from 0 to 100, D is −10 and the range becomes −10 to 110.
        const double D = (Max - Min) * (Percent - 100) * 0.01;
        R[i][0] = Min + D;
        R[i][1] = Max - D;
    }
    // R holds left, right, top and bottom, in the order of Axes, but DoZoom takes top, bottom,
    // left, right, hence the shuffled indices.
    DoZoom(R[2][0], R[2][1], R[3][0], R[3][1], R[0][0], R[0][1], R[1][0], R[1][1]);
    Invalidate();
}

void TCustomChart::UndoZoom()
{
    // Scales are restored only if a zoom or pan saved them; the base class's undo then runs in
    // either case.
    if (!ScalesRestored) {
        RestoreScales(SavedScales);
        ScalesRestored = true;
    }
    TCustomAxisPanel::UndoZoom();
}

void TCustomChart::SaveScales(TAllAxisSavedScales& Scales)
{
    // One default entry per axis keeps the indices in step with AxesList; depth axes keep the
    // defaults.
    Scales.assign(static_cast<size_t>(AxesList().Count()), TAxisSavedScales{});
    for (int i = 0; i < AxesList().Count(); ++i) {
        TChartAxis* A = AxesList()[i];
        if (A->IsDepth)
            continue;
        TAxisSavedScales& S = Scales[static_cast<size_t>(i)];
        S.Auto = A->Automatic();
        S.AutoMin = A->AutomaticMinimum();
        S.AutoMax = A->AutomaticMaximum();
        S.Min = A->Minimum();
        S.Max = A->Maximum();
    }
}

void TCustomChart::RestoreScales(TAllAxisSavedScales& Scales)
{
    // Taking the smaller count means an axis added after saving is never read past the end of
    // Scales.
    const int N = std::min(AxesList().Count(), static_cast<int>(Scales.size()));
    for (int i = 0; i < N; ++i) {
        TChartAxis* A = AxesList()[i];
        if (A->IsDepth)
            continue;
        const TAxisSavedScales& S = Scales[static_cast<size_t>(i)];
        A->SetAutomatic(S.Auto);
        A->SetAutomaticMinimum(S.AutoMin);
        A->SetAutomaticMaximum(S.AutoMax);
        A->InternalSetMinimum(S.Min);
        A->InternalSetMaximum(S.Max);
    }
    // Emptied so that the next save starts afresh.
    Scales.clear();
}
