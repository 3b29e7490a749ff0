// Bar drawing: one bar in its style in 2-D and 3-D, its gradient, bevel,
// transparency and tick lines; the marks beside bars, the hit test, the
// legend symbol and the gallery entries.
#include "chart/series/SeriesBar.h"

#include "chart/canvas/ChCanvas.h"
#include "chart/engine/ChAxis.h"
#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChMarks.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Box styles are the ones whose tick lines span the bar's whole width and, in 3-D, also get a
// depth line; DrawTickLine skips every other style except the arrow.
bool IsBoxStyle(TBarStyle Style)
{
    return Style == bsRectangle || Style == bsRectGradient || Style == bsBevel;
}

// One channel of a relative gradient's end colour, kept in 0 .. 255.
int Channel(int Start, int Bar, double Fraction)
{
    // The fraction can leave 0 .. 1 when a value lies below YOrigin or the low end, so the result
    // is clamped. For example, with Start 100, Bar 200 and F 0.5 the channel is 150; with F 2 it
    // is 300, kept at 255.
    return std::clamp(Start + ChRound(Fraction * (Bar - Start)), 0, 255);
}

// A bar in its own terms, placed on the screen by the series' orientation:
// positions along the value axis and across the bar's width. Upright bars
// run along y, bars lying across along x.
struct TBarFrame {
    bool Upright;
    // With Upright true, At(50, 10) is the point (10, 50), because along is y. With Upright false
    // the same call gives (50, 10).
    TPoint At(int Along, int Across) const { return Upright ? TPoint{Across, Along} : TPoint{Along, Across}; }
    // The box from Along0 to Along1 and from Across0 to Across1.
    TRect Box(int Along0, int Along1, int Across0, int Across1) const
    {
        // The corners are not reordered, so a box whose Along0 is greater than Along1 has its top
        // below its bottom, or its left right of its right.
        return Upright ? TRect{Across0, Along0, Across1, Along1} : TRect{Along0, Across0, Along1, Across1};
    }
};

} // namespace

// ------------------------------------------------------------------ common parts

void TCustomBarSeries::SetPenBrushBar(TColor Color)
{
    TCustomAxisPanel* Chart = ParentChart();
    Chart->ChartCanvas()->AssignVisiblePen(BarPen());
    // A brush left at clSeriesDefault takes the chart's colour as the background of hatched or
    // patterned fills.
    const TColor Back = BarBrush()->Color() == clSeriesDefault ? Chart->Color() : BarBrush()->Color();
    Chart->SetBrushCanvas(Color, BarBrush(), Back);
}

void TCustomBarSeries::BarRectangle(TColor Color, int Left, int Top, int Right, int Bottom)
{
    TCanvas3D* C = ParentChart()->ChartCanvas();
    // Only solid brushes are adjusted; with any other brush style the rectangle is drawn as set
    // up.
    if (C->Brush->Style() == bsSolid) {
        const auto PenInBrushColour = [&] {
            C->Pen->SetColor(C->Brush->Color());
            if (C->Pen->Style() == psClear)
                C->Pen->SetStyle(psSolid);
        };
        // For a box of no width or height, a line in the brush colour is drawn. The pen is forced
        // to solid so that a cleared pen still shows it.
        if (Right == Left || Top == Bottom) {
            PenInBrushColour();
            C->Line(Left, Top, Right, Bottom);
        } else if (std::abs(Right - Left) < C->Pen->Width() || std::abs(Bottom - Top) < C->Pen->Width()) {
            PenInBrushColour();
            C->Brush->SetStyle(bsClear);
        }
    }
    // The rectangle is drawn in every case, including after the line of a flat box.
    C->Rectangle(Left, Top, Right, Bottom);
}

TColor TCustomBarSeries::CalcGradientColor(int ValueIndex)
{
    if (!FGradient->Relative())
        return FBarColor;
    TChartValueList* Values = MandatoryValueList();
    // Low is YOrigin when UseYOrigin is set, otherwise the smallest value.
    const double Low = FUseYOrigin ? FYOrigin : Values->MinValue();
    const double High = Values->MaxValue();
    // Values that do not spread have no share to show: the full colour.
    if (High == Low)
        return FBarColor;
    // For example, with YOrigin 0, a largest value of 100 and a value of 25, F is 0.25. A start of
    // black and a bar colour of RGB(200,100,0) then give RGB(50,25,0). A value of -50 gives F
    // -0.5, so each channel clamps to 0.
    const double F = (Values->Value(ValueIndex) - Low) / (High - Low);
    const TColor Start = ColorToRGB(FGradient->StartColor());
    const TColor Bar = ColorToRGB(FBarColor);
    return RGB(Channel(GetRValue(Start), GetRValue(Bar), F), Channel(GetGValue(Start), GetGValue(Bar), F),
               Channel(GetBValue(Start), GetBValue(Bar), F));
}

void TCustomBarSeries::BarGradient(int ValueIndex, TRect R)
{
    TCustomAxisPanel* Chart = ParentChart();
    TCanvas3D* C = Chart->ChartCanvas();
    {
        // Taking the bar's colour is part of drawing, not a change.
        TValueRollback<bool> Quiet(Chart->RepaintOnChange, false);
        FGradient->SetEndColor(CalcGradientColor(ValueIndex));
    }
    const bool PenShown = BarPen()->Visible();
    // W is 0 when the pen is hidden, so no inset applies then.
    const int W = PenShown ? BarPen()->Width() : 0;
    if (!Chart->View3D()) {
        // In flat 2-D the gradient is shrunk inside the outline. For example, R (10,20,30,80) with
        // a pen 2 wide becomes (11,21,28,78).
        if (PenShown) {
            R.Left += 1;
            R.Top += 1;
            R.Right -= W;
            R.Bottom -= W;
        }
        FGradient->Draw(C, R);
    } else if (!Chart->View3DOptions()->Orthogonal()) {
        // In perspective 3-D every side moves in by the pen width before the rectangle is
        // projected at the front plane StartZ.
        if (PenShown)
            InflateRect(R, -W, -W);
        FGradient->Draw(C, C->FourPointsFromRect(R, StartZ));
    } else {
        // In orthogonal 3-D the right and bottom shrink by one pixel less than the pen width, so a
        // pen 1 wide leaves them where they are.
        if (PenShown) {
            R.Left += 1;
            R.Top += 1;
            R.Right -= W - 1;
            R.Bottom -= W - 1;
        }
        FGradient->Draw(C, C->CalcRect3D(R, StartZ));
    }
}

void TCustomBarSeries::DrawBevel()
{
    TCustomAxisPanel* Chart = ParentChart();
    const bool Is3D = Chart->View3D();
    // In perspective 3-D no bevel is drawn.
    if (Is3D && !Chart->View3DOptions()->Orthogonal())
        return;
    TRect R = OrientRectangle(FBarRect);
    if (BarPen()->Visible()) {
        const int W = BarPen()->Width();
        // The frame sits inside the pen's outline. In 3-D its right and bottom edges are given
        // back one pixel.
        InflateRect(R, -W, -W);
        if (Is3D) {
            R.Right += 1;
            R.Bottom += 1;
        }
    }
    // The bright and dark shades both come from the bar's colour, and FBevelSize sets the frame's
    // thickness.
    Chart->ChartCanvas()->Frame3D(R, ApplyBright(FBarColor, DarkerColorQuantity), ApplyDark(FBarColor, DarkColorQuantity),
                                  FBevelSize);
}

void TCustomBarSeries::DrawTickLines(int StartPos, int EndPos, TBarStyle Style)
{
    if (!FTickLines->Visible())
        return;
    // The tick-line pen is set once for all the ticks of this bar. The canvas keeps it afterwards,
    // which is why DrawBar sets the bar's pen and brush again on each call.
    ParentChart()->ChartCanvas()->AssignVisiblePen(FTickLines.get());
    // The comparisons are strict, so a tick exactly at the bar's start or end pixel is not drawn
    // over its edge.
    for (int T : MandatoryAxis()->TickPixels())
        if (StartPos < T && T < EndPos)
            DrawTickLine(T, Style);
}

// Both orientations draw here. Pyramids, cones and arrows point up on an
// upright bar and to the right on one lying across; the diamond and the
// depth lines of the ticks go round the bar clockwise from its start end.
void TCustomBarSeries::DrawBar(int ValueIndex, int StartPos, int EndPos)
{
    TCustomAxisPanel* Chart = ParentChart();
    TCanvas3D* C = Chart->ChartCanvas();
    // The pen and brush are set for every bar, because the tick lines and BarRectangle of the
    // previous bar may have changed them.
    SetPenBrushBar(FBarColor);
    const TBarStyle Style = GetBarStyle(ValueIndex);
    // YMandatory is true for upright bars, whose values run along y.
    const bool Upright = YMandatory();
    const TBarFrame F{Upright};
    const int Edge0 = Upright ? FBarRect.Left : FBarRect.Top;
    const int Edge1 = Upright ? FBarRect.Right : FBarRect.Bottom;
    const int Mid = (Edge0 + Edge1) / 2;
    // For an upright bar the apex is at StartPos, the smaller y and so the upper pixel; for a bar
    // lying across it is at EndPos, the right end. For example, an upright bar from 40 to 200 has
    // its apex at y 40 and its foot at 200, whichever way the value points.
    const int Apex = Upright ? StartPos : EndPos;
    const int Foot = Upright ? EndPos : StartPos;
    // Clockwise0 and Clockwise1 swap the edges by orientation, so the diamond's points and the
    // tick depth lines go round the bar in the same turn either way.
    const int Clockwise0 = Upright ? Edge1 : Edge0;
    const int Clockwise1 = Upright ? Edge0 : Edge1;
    const TRect R = F.Box(StartPos, EndPos, Edge0, Edge1);
    const bool Is3D = Chart->View3D();
    // Box stands for the plain rectangle in both views: a cube between StartZ and EndZ in 3-D,
    // otherwise BarRectangle with its line and hollow cases.
    const auto Box = [&] {
        if (Is3D)
            C->Cube(R.Left, R.Right, R.Top, R.Bottom, StartZ, EndZ, Dark3D());
        else
            BarRectangle(FBarColor, R.Left, R.Top, R.Right, R.Bottom);
    };
    const auto Triangle = [&](TPoint A, TPoint B, TPoint D) {
        const TPoint P[3] = {A, B, D};
        C->Polygon(P, 3);
    };
    switch (Style) {
    case bsRectangle:
        Box();
        break;
    case bsPyramid:
        if (Is3D)
            C->Pyramid(Upright, R.Left, R.Top, R.Right, R.Bottom, StartZ, EndZ, Dark3D());
        else
            Triangle(F.At(Foot, Edge0), F.At(Apex, Mid), F.At(Foot, Edge1));
        break;
    case bsInvPyramid:
        if (Is3D) {
            // The 3-D inverted pyramid passes the along ends swapped, so Pyramid receives the box
            // with its start and end reversed.
            const TRect Inv = F.Box(EndPos, StartPos, Edge0, Edge1);
            C->Pyramid(Upright, Inv.Left, Inv.Top, Inv.Right, Inv.Bottom, StartZ, EndZ, Dark3D());
        } else
            Triangle(F.At(Apex, Edge0), F.At(Foot, Mid), F.At(Apex, Edge1));
        break;
    case bsCilinder:
        if (Is3D)
            C->Cylinder(Upright, R.Left, R.Top, R.Right, R.Bottom, StartZ, EndZ, Dark3D());
        else
            BarRectangle(FBarColor, R.Left, R.Top, R.Right, R.Bottom);
        break;
    case bsEllipse:
        // Flat shapes without depth (ellipse, arrow, diamond) are drawn at MiddleZ in 3-D, halfway
        // through the series' depth.
        if (Is3D)
            C->EllipseWithZ(R.Left, R.Top, R.Right, R.Bottom, MiddleZ);
        else
            C->Ellipse(R.Left, R.Top, R.Right, R.Bottom);
        break;
    case bsArrow:
        // The arrow runs from the foot to the apex along the bar's middle line and is given the
        // bar's width and half of it.
        C->Arrow(true, F.At(Foot, Mid), F.At(Apex, Mid), Edge1 - Edge0, (Edge1 - Edge0) / 2, MiddleZ);
        break;
    case bsRectGradient:
        Box();
        // The gradient is painted over the box just drawn, inset by the pen so the outline stays
        // visible.
        BarGradient(ValueIndex, R);
        break;
    case bsCone:
        if (Is3D)
            C->Cone(Upright, R.Left, R.Top, R.Right, R.Bottom, StartZ, EndZ, Dark3D(), ConePercent());
        else
            Triangle(F.At(Foot, Edge0), F.At(Apex, Mid), F.At(Foot, Edge1));
        break;
    case bsBevel:
        Box();
        DrawBevel();
        break;
    case bsSlantCube:
        if (Is3D) {
            // A slant cube is a cylinder of four sides. The rollback restores ChNumCylinderSides
            // when this block ends.
            TValueRollback<int> Sides(ChNumCylinderSides, 4);
            C->Cylinder(Upright, R.Left, R.Top, R.Right, R.Bottom, StartZ, EndZ, Dark3D());
        } else {
            BarRectangle(FBarColor, R.Left, R.Top, R.Right, R.Bottom);
            // In 2-D the slant shows as a line along the middle of the rectangle.
            if (Upright)
                C->DoVertLine(Mid, StartPos, EndPos);
            else
                C->DoHorizLine(StartPos, EndPos, Mid);
        }
        break;
    case bsDiamond: {
        // The diamond's side points sit halfway between the start and the end. For example,
        // StartPos 40 and EndPos 200 put them at 120.
        const int Half = (StartPos + EndPos) / 2;
        const TPoint P[4] = {F.At(StartPos, Mid), F.At(Half, Clockwise0), F.At(EndPos, Mid), F.At(Half, Clockwise1)};
        if (Is3D)
            C->PolygonWithZ(P, 4, MiddleZ);
        else
            C->Polygon(P, 4);
        break;
    }
    }
    // Tick lines are drawn after the shape for every style, so they lie on top of it; DrawTickLine
    // decides which styles get them.
    DrawTickLines(StartPos, EndPos, Style);
}

void TCustomBarSeries::DrawTickLine(int Pos, TBarStyle Style)
{
    TCustomAxisPanel* Chart = ParentChart();
    TCanvas3D* C = Chart->ChartCanvas();
    const bool Upright = YMandatory();
    const TBarFrame F{Upright};
    const int Edge0 = Upright ? FBarRect.Left : FBarRect.Top;
    const int Edge1 = Upright ? FBarRect.Right : FBarRect.Bottom;
    const auto AcrossLine = [&](int From, int To, int Z) {
        if (Upright)
            C->HorizLine3D(From, To, Pos, Z);
        else
            C->VertLine3D(Pos, From, To, Z);
    };
    if (Style == bsArrow) {
        // For example, with edges at 10 and 50, Q is 10 and the arrow's tick runs from 20 to 40 at
        // MiddleZ.
        const int Q = (Edge1 - Edge0) / 4;
        AcrossLine(Edge0 + Q, Edge1 - Q, MiddleZ);
        return;
    }
    if (!IsBoxStyle(Style))
        return;
    // The front tick is drawn at StartZ. In 2-D it is the only one.
    AcrossLine(Edge0, Edge1, StartZ);
    if (!Chart->View3D())
        return;
    const int Along0 = Upright ? FBarRect.Top : FBarRect.Left;
    const int Along1 = Upright ? FBarRect.Bottom : FBarRect.Right;
    // First and Last are the bar's along ends in ascending order; the side test projects three
    // corners of one side's plane through them.
    const int First = std::min(Along0, Along1), Last = std::max(Along0, Along1);
    const int Clockwise0 = Upright ? Edge1 : Edge0;
    const int Clockwise1 = Upright ? Edge0 : Edge1;
    // The side whose face is turned to the viewer carries the depth line.
    const auto Faces = [&](int Side) {
        const auto At = [&](int Along, int Z) {
            const TPoint P = F.At(Along, Side);
            return C->Calculate3DPosition(P.X, P.Y, Z);
        };
        return ChCull(At(First, StartZ), At(First, EndZ), At(Last, EndZ));
    };
    const auto DepthLine = [&](int Side) {
        const TPoint P = F.At(Pos, Side);
        C->ZLine3D(P.X, P.Y, StartZ, EndZ);
    };
    // The depth line goes on Clockwise0 when Faces is false for it, otherwise on Clockwise1 when
    // Faces is true for that side; when neither holds, no depth line is drawn.
    if (!Faces(Clockwise0))
        DepthLine(Clockwise0);
    else if (Faces(Clockwise1))
        DepthLine(Clockwise1);
}

void TCustomBarSeries::DrawBarBlended(int ValueIndex, int StartPos, int EndPos)
{
    TCanvas3D* C = ParentChart()->ChartCanvas();
    TChBlend* Blend = nullptr;
    // At transparency 0 no blending section is opened and the bar is drawn straight.
    if (FTransparency != 0) {
        TRect R = OrientRectangle(FBarRect);
        // In 3-D the blended area is the union of the bar's projected front and back, so the depth
        // faces are inside it.
        if (ParentChart()->View3D()) {
            const TRect Front = OrientRectangle(C->RectFromRectZ(R, StartZ));
            const TRect Back = OrientRectangle(C->RectFromRectZ(R, EndZ));
            UnionRect(R, Front, Back);
        }
        Blend = C->BeginBlending(R, FTransparency);
    }
    // Finish ends the blending section when the function leaves, only when one was opened.
    TScopeExit Finish([&] {
        if (Blend != nullptr)
            C->EndBlending(Blend);
    });
    DrawBar(ValueIndex, StartPos, EndPos);
}

void TCustomBarSeries::DrawValue(int ValueIndex)
{
    // FBarColor and FBarRect are stored here because DrawBar, BarGradient, DrawBevel and
    // DrawTickLine read them instead of taking parameters.
    FBarColor = GetValueColor(ValueIndex);
    if (FBarColor == clNone)
        return;
    FBarRect = CalcBarBounds(ValueIndex);
    const TRect& R = FBarRect;
    // StartPos is always the smaller pixel along the value axis, whichever way the bar points from
    // its origin.
    if (YMandatory())
        DrawBarBlended(ValueIndex, std::min(R.Top, R.Bottom), std::max(R.Top, R.Bottom));
    else
        DrawBarBlended(ValueIndex, std::min(R.Left, R.Right), std::max(R.Left, R.Right));
}

// ------------------------------------------------------------------ many bars at once

void TCustomBarSeries::DrawAllValues()
{
    // Drawing together is tried only when more than one point is visible.
    if (LastVisibleIndex > FirstVisibleIndex && CanDrawBarsTogether())
        DrawBarsTogether();
    else
        TChartSeries::DrawAllValues();
}

// Flat rectangles of one colour, solid, without tick lines: each bar would
// set the canvas up alike and draw one box (or, a box of no width or height
// or thinner than the pen, a line or an outline).
bool TCustomBarSeries::CanDrawBarsTogether()
{
    TCustomAxisPanel* Chart = ParentChart();
    TCanvas3D* C = Chart->ChartCanvas();
    // Any per-bar difference rules out drawing together: 3-D, transparency, a style other than a
    // plain rectangle, tick lines, per-point colours, or an OnGetBarStyle handler.
    if (C->DrawEveryPoint || C->Metafiling || Chart->View3D() || FTransparency != 0 || OnGetBarStyle ||
        FBarStyle != bsRectangle || FTickLines->Visible() || HasValueColors() || ColorEachPoint())
        return false;
    // With per-point colours ruled out, the first visible bar's colour is used as the colour of
    // all of them; clNone means nothing is drawn together.
    const TColor Color = GetValueColor(FirstVisibleIndex);
    if (Color == clNone)
        return false;
    // This leaves the canvas set up for the bars, which DrawBarsTogether relies on.
    SetPenBrushBar(Color);
    // A box's outline and fill then cover every pixel of it but for the
    // last column and row that the fill alone leaves.
    return C->Pen->Mode() == pmCopy && ChThinSolidPen(C->Pen) && C->Brush->Style() == bsSolid &&
           C->Brush->Bitmap() == nullptr && C->Brush->Color() != clNone;
}

void TCustomBarSeries::DrawBarsTogether()
{
    TCanvas3D* C = ParentChart()->ChartCanvas();
    const TColor Color = GetValueColor(FirstVisibleIndex);
    const bool Upright = YMandatory();
    const bool Outline = C->Pen->Style() != psClear && C->Pen->Color() != clNone;
    // OneColour holds when there is no visible outline or the outline matches the fill; only then
    // may DropCoveredBars join touching boxes.
    const bool OneColour = !Outline || C->Pen->Color() == C->Brush->Color();
    const int PenWidth = C->Pen->Width();
    // Ready records whether the canvas still holds the bars' pen and brush; after a bar drawn
    // singly it does not.
    bool Ready = true;
    const auto Flush = [&] {
        if (FBarBoxes.empty())
            return;
        if (!Ready)
            SetPenBrushBar(Color);
        Ready = true;
        // Short is 1 with an outline and 2 without.
        DropCoveredBars(Upright, OneColour, Outline ? 1 : 2);
        C->Rectangles(FBarBoxes.data(), static_cast<int>(FBarBoxes.size()));
        FBarBoxes.clear();
    };
    // Leftover boxes from an earlier pass are cleared so none is drawn twice.
    FBarBoxes.clear();
    TRect Last{};
    const auto Bar = [&](int ValueIndex) {
        const TRect B = CalcBarBounds(ValueIndex);
        Last = B;
        // DrawBar's box: from the bar's start to its end along, between its
        // edges across.
        const int Across0 = Upright ? B.Left : B.Top, Across1 = Upright ? B.Right : B.Bottom;
        const int Along0 = Upright ? B.Top : B.Left, Along1 = Upright ? B.Bottom : B.Right;
        const int Start = std::min(Along0, Along1), End = std::max(Along0, Along1);
        const int Wide = std::abs(Across1 - Across0), Long = End - Start;
        // Boxes without width or length, or thinner than the pen, are drawn singly so that
        // BarRectangle's line and hollow cases apply. The gathered boxes are flushed first to keep
        // the painting order.
        if (Wide == 0 || Long == 0 || Wide < PenWidth || Long < PenWidth) {
            // Drawn as one bar draws it, in its turn.
            Flush();
            FBarColor = Color;
            FBarRect = B;
            DrawBar(ValueIndex, Start, End);
            Ready = false;
            return;
        }
        const int Lo = std::min(Across0, Across1), Hi = std::max(Across0, Across1);
        // Each stored box has its corners in ascending order in both directions.
        FBarBoxes.push_back(Upright ? TRect{Lo, Start, Hi, End} : TRect{Start, Lo, End, Hi});
    };
    // The walk follows the series' drawing order, so later boxes paint over earlier ones just as
    // they would when drawn one at a time.
    if (DrawValuesForward())
        for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i)
            Bar(i);
    else
        for (int i = LastVisibleIndex; i >= FirstVisibleIndex; --i)
            Bar(i);
    Flush();
    // After the pass, FBarColor and FBarRect hold the last bar's colour and bounds, as they would
    // after DrawValue.
    FBarColor = Color;
    FBarRect = Last;
}

// Boxes across the same columns one after the other form a run. Walking
// back, what the boxes after a box in its run paint along the bars (kept
// as one stretch) covers it whole or not at all; a box covered whole is
// dropped. With one colour the stretch is one box, the run's last kept one
// grown over it.
void TCustomBarSeries::DropCoveredBars(bool Upright, bool OneColour, int Short)
{
    std::vector<TRect>& V = FBarBoxes;
    // Kept boxes are packed at the end of V, from index Out up; the front is erased at the end.
    int Out = static_cast<int>(V.size());
    // The starting run of 0 .. -1 can match no box that passes the thinness test, so Grown is
    // always set before it is read.
    int Across0 = 0, Across1 = -1;   // the run's columns (rows, lying)
    int Lo = 0, Hi = -1;             // what its later boxes paint along
    int Grown = -1;                  // the box grown over the stretch
    const auto Along = [&](TRect& R) -> std::pair<int&, int&> {
        return Upright ? std::pair<int&, int&>(R.Top, R.Bottom) : std::pair<int&, int&>(R.Left, R.Right);
    };
    for (int k = Out - 1; k >= 0; --k) {
        TRect R = V[static_cast<size_t>(k)];
        const int A0 = Upright ? R.Left : R.Top, A1 = Upright ? R.Right : R.Bottom;
        const auto [Start, End] = Along(R);
        // Final is the last pixel along that the box's fill paints.
        const int First = Start, Final = End - Short;
        // A box too thin for the fill alone paints nothing.
        if (A1 - Short < A0 || Final < First)
            continue;
        const bool SameRun = A0 == Across0 && A1 == Across1;
        // For example, if later boxes in the run paint 25 .. 49, a box whose First and Final are
        // 30 .. 44 is covered whole and dropped.
        if (SameRun && Lo <= First && Final <= Hi)
            continue;
        // The stretch also grows over boxes that only touch it. For example, a box painting 10 ..
        // 29 against a stretch of 25 .. 49 makes the stretch 10 .. 49. With OneColour, the grown
        // box then spans 10 .. 50 and the earlier box is dropped.
        if (SameRun && First <= Hi + 1 && Lo <= Final + 1) {
            Lo = std::min(Lo, First);
            Hi = std::max(Hi, Final);
            if (OneColour) {
                auto [GrownStart, GrownEnd] = Along(V[static_cast<size_t>(Grown)]);
                GrownStart = Lo;
                GrownEnd = Hi + Short;
                continue;
            }
        } else {
            Across0 = A0;
            Across1 = A1;
            Lo = First;
            Hi = Final;
        }
        Grown = --Out;
        V[static_cast<size_t>(Out)] = R;
    }
    V.erase(V.begin(), V.begin() + Out);
}

// ------------------------------------------------------------------ hit test, legend, gallery

int TCustomBarSeries::Clicked(int X, int Y)
{
    // Without a visible range there is nothing to hit.
    if (FirstVisibleIndex < 0 || LastVisibleIndex < 0)
        return -1;
    // The range is capped at the last point, so InternalClicked never gets an index past Count.
    const int Last = std::min(LastVisibleIndex, Count() - 1);
    for (int i = FirstVisibleIndex; i <= Last; ++i)
        if (InternalClicked(i, {X, Y}))
            return i;
    return -1;
}

void TCustomBarSeries::PrepareLegendCanvas(int ValueIndex, TColor& BackColor, TBrushStyle& BrushStyle)
{
    ParentChart()->ChartCanvas()->AssignVisiblePen(BarPen());
    BrushStyle = BarBrush()->Style();
    // The background follows the same rule as SetPenBrushBar, with clSeriesDefault meaning the
    // chart's colour.
    BackColor = BarBrush()->Color() == clSeriesDefault ? ParentChart()->Color() : BarBrush()->Color();
}

void TCustomBarSeries::DrawLegendShape(int ValueIndex, const TRect& Rect)
{
    TCanvas3D* C = ParentChart()->ChartCanvas();
    if (BarBrush()->HasImage())
        C->AssignBrushColor(BarBrush(), C->Brush->Color(), C->Brush->Color());
    TChartSeries::DrawLegendShape(ValueIndex, Rect);
}

void TCustomBarSeries::CreateSubGallery(const TChartSubGalleryProc& AddSubChart)
{
    // The base class adds entry 0. The entries here follow as 1 .. 5, then 6 .. 8 when stacking is
    // offered, then the two side entries.
    TChartSeries::CreateSubGallery(AddSubChart);
    for (const std::string* Text : {&ChMsg_Colors, &ChMsg_Pyramid, &ChMsg_Ellipse, &ChMsg_InvPyramid, &ChMsg_Gradient})
        AddSubChart(*Text);
    if (SubGalleryStack())
        for (const std::string* Text : {&ChMsg_Stack, &ChMsg_Stack100, &ChMsg_SelfStack})
            AddSubChart(*Text);
    AddSubChart(ChMsg_Sides);
    AddSubChart(ChMsg_SideAll);
}

void TCustomBarSeries::PrepareForGallery(bool IsEnabled)
{
    TChartSeries::PrepareForGallery(IsEnabled);
    // Gallery bars are wider, gradient-filled and not side by side. SetMultiBar also passes the
    // mode to the chart's other bar series of this kind.
    SetBarWidthPercent(85);
    SetBarStyle(bsRectGradient);
    FGradient->SetVisible(true);
    SetMultiBar(mbNone);
}

// The entries from "Stack" on show two series; the second one of a
// gallery chart is made by the gallery (the series registry).
void TCustomBarSeries::SetSubGallery(int Index)
{
    switch (Index) {
    case 1: SetColorEachPoint(true); return;
    case 2: SetBarStyle(bsPyramid); return;
    case 3: SetBarStyle(bsEllipse); return;
    case 4: SetBarStyle(bsInvPyramid); return;
    case 5: SetBarStyle(bsRectGradient); return;
    default: break;
    }
    // Without the three stack entries the side entries sit at 6 and 7. For example, 6 becomes 9,
    // which is mbSide.
    if (!SubGalleryStack())
        Index += 3;
    switch (Index) {
    case 6: SetMultiBar(mbStacked); break;
    case 7: SetMultiBar(mbStacked100); break;
    case 8: SetMultiBar(mbSelfStack); break;
    case 9: SetMultiBar(mbSide); break;
    case 10: SetMultiBar(mbSideAll); break;
    default: break;
    }
}

// ------------------------------------------------------------------ TBarSeries

TRect TBarSeries::CalcBarBounds(int ValueIndex)
{
    const int Left = CalcXPos(ValueIndex);
    // One pixel is added past the bar's pixel width as its right edge.
    int Right = Left + BarPixels() + 1;
    // At 100 % width with no fixed width, a bar reaches the next category's x so that neighbours
    // touch. With an inverted axis, that neighbour is the point before. The last bar keeps its own
    // width.
    if (BarWidthPercent() == 100 && CustomBarWidth() == 0) {
        const int Next = GetHorizAxis()->Inverted() ? ValueIndex - 1 : ValueIndex + 1;
        if (Next >= 0 && Next < Count())
            Right = CalcXPos(Next);
    }
    int Top = CalcYPos(ValueIndex);
    int Bottom = GetOriginPos(ValueIndex);
    if (!BarPen()->Visible()) {
        (Top > Bottom ? Top : Bottom) += 1;
        Right += 1;
    }
    return {Left, Top, Right, Bottom};
}

void TBarSeries::DrawMark(int ValueIndex, const std::string& Text, TSeriesMarkPosition* Position)
{
    TMarksCallout* Callout = Marks()->Callout();
    int L = Callout->Length() + Callout->Distance();
    // H moves the mark and arrow to the middle of the bar across.
    const int H = BarPixels() / 2;
    if (GetOriginPos(ValueIndex) < Position->ArrowStart.Y) {
        // The bar hangs down: the mark goes below it.
        Position->ArrowStart.Y += Callout->Distance();
        // For example, with a callout length of 10, a distance of 5 and a box 12 high, L is -27
        // and the box moves 27 pixels down. A standing bar instead gets L 15 and its box moves up
        // by 15.
        L = -L - Position->BoxHeight;
    } else
        Position->ArrowStart.Y -= Callout->Distance();
    Position->BoxTopLeft.X += H;
    Position->BoxTopLeft.Y -= L;
    Position->ArrowEnd.X += H;
    Position->ArrowEnd.Y -= L;
    Position->ArrowStart.X += H;
    if (AutoMarkPosition())
        Marks()->AntiOverlap(FirstVisibleIndex, ValueIndex, Position);
    TCustomBarSeries::DrawMark(ValueIndex, Text, Position);
}

bool TBarSeries::InternalClicked(int ValueIndex, const TPoint& P)
{
    TCustomAxisPanel* Chart = ParentChart();
    TCanvas3D* C = Chart->ChartCanvas();
    const bool Is3D = Chart->View3D();
    const int X = CalcXPos(ValueIndex), W = BarPixels();
    // In 2-D, a point outside the bar's columns (edges included) misses at once. In 3-D the test
    // waits until the point has been mapped back.
    if (!Is3D && (P.X < X || P.X > X + W))
        return false;
    int Y = CalcYPos(ValueIndex), O = GetOriginPos(ValueIndex);
    // After the swap Y is the upper pixel and O the lower, whichever way the bar points.
    if (O < Y)
        std::swap(Y, O);
    const auto InTriangle = [&](int Base, int Apex) {
        if (!Is3D)
            return PointInTriangle(P, X, X + W, Base, Apex);
        // In 3-D the triangle's base corners are projected at the front plane StartZ and its apex
        // at MiddleZ.
        return PointInPolygon(P, {C->Calculate3DPosition(X, Base, StartZ), C->Calculate3DPosition(X + W / 2, Apex, MiddleZ),
                                  C->Calculate3DPosition(X + W, Base, StartZ)});
    };
    switch (GetBarStyle(ValueIndex)) {
    case bsPyramid:
    case bsCone:
        return InTriangle(O, Y);
    case bsInvPyramid:
        return InTriangle(Y, O);
    default:
        break;
    }
    TPoint Q = P;
    if (Is3D) {
        // The point is mapped back onto the front plane StartZ before the rectangle or ellipse
        // test.
        C->Calculate2DPosition(Q.X, Q.Y, StartZ);
        if (Q.X < X || Q.X > X + W)
            return false;
    }
    if (GetBarStyle(ValueIndex) == bsEllipse)
        return PointInEllipse(Q, X, Y, X + W, O);
    // Every other style, arrow and diamond included, is hit anywhere in its full box.
    return Y <= Q.Y && Q.Y <= O;
}

// ------------------------------------------------------------------ THorizBarSeries

TRect THorizBarSeries::CalcBarBounds(int ValueIndex)
{
    const int Top = CalcYPos(ValueIndex);
    // One pixel is added past the bar's pixel width as its bottom edge.
    int Bottom = Top + BarPixels() + 1;
    if (BarWidthPercent() == 100 && CustomBarWidth() == 0) {
        // At 100 % width the bar reaches the neighbour's y. Here the neighbour is the point before
        // unless the vertical axis is inverted.
        const int Next = GetVertAxis()->Inverted() ? ValueIndex + 1 : ValueIndex - 1;
        if (Next >= 0 && Next < Count())
            Bottom = CalcYPos(Next);
    }
    int Right = CalcXPos(ValueIndex);
    int Left = GetOriginPos(ValueIndex);
    if (!BarPen()->Visible()) {
        // When the origin is at or right of the value, the bar reaches left: its origin side grows
        // by one and its value end moves one pixel further left. Otherwise the right end grows by
        // one.
        if (Left >= Right) {
            ++Left;
            --Right;
        } else
            ++Right;
        ++Bottom;
    }
    return {Left, Top, Right, Bottom};
}

void THorizBarSeries::DrawMark(int ValueIndex, const std::string& Text, TSeriesMarkPosition* Position)
{
    TMarksCallout* Callout = Marks()->Callout();
    int L = Callout->Length() + Callout->Distance();
    const int H = BarPixels() / 2;
    const bool LeftOfOrigin = Position->ArrowStart.X < GetOriginPos(ValueIndex);
    // For a bar reaching left, L becomes negative and also skips the box's width, so the mark
    // lands on the left side.
    if (LeftOfOrigin)
        L = -L - Position->BoxWidth;
    Position->BoxTopLeft.X += L + Position->BoxWidth / 2;
    Position->BoxTopLeft.Y += H + Position->BoxHeight / 2;
    Position->ArrowEnd.X += L;
    Position->ArrowEnd.Y += H;
    Position->ArrowStart.Y += H;
    // The arrow starts the callout distance away from the bar's end, on the side the bar points
    // to.
    Position->ArrowStart.X += LeftOfOrigin ? -Callout->Distance() : Callout->Distance();
    TCustomBarSeries::DrawMark(ValueIndex, Text, Position);
}

bool THorizBarSeries::InternalClicked(int ValueIndex, const TPoint& P)
{
    TCustomAxisPanel* Chart = ParentChart();
    TCanvas3D* C = Chart->ChartCanvas();
    const bool Is3D = Chart->View3D();
    const int Y = CalcYPos(ValueIndex), W = BarPixels();
    if (!Is3D && (P.Y < Y || P.Y > Y + W))
        return false;
    int X = CalcXPos(ValueIndex), O = GetOriginPos(ValueIndex);
    // After the swap X is the right end and O the left, whichever way the bar points.
    if (X < O)
        std::swap(X, O);
    const auto InTriangle = [&](int Base, int Apex) {
        if (!Is3D)
            return PointInHorizTriangle(P, Y, Y + W, Base, Apex);
        return PointInPolygon(P, {C->Calculate3DPosition(Base, Y, StartZ), C->Calculate3DPosition(Apex, Y + W / 2, MiddleZ),
                                  C->Calculate3DPosition(Base, Y + W, StartZ)});
    };
    switch (GetBarStyle(ValueIndex)) {
    case bsPyramid:
    case bsCone:
        return InTriangle(O, X);
    case bsInvPyramid:
        // An inverted pyramid has its base at the bar's value end and its apex at the origin.
        return InTriangle(X, O);
    default:
        break;
    }
    TPoint Q = P;
    if (Is3D) {
        C->Calculate2DPosition(Q.X, Q.Y, StartZ);
        if (Q.Y < Y || Q.Y > Y + W)
            return false;
    }
    if (GetBarStyle(ValueIndex) == bsEllipse)
        return PointInEllipse(Q, O, Y, X, Y + W);
    // All other styles are hit anywhere between the origin and the value, within the bar's rows.
    return O <= Q.X && Q.X <= X;
}
