/*
 * Draws the chart's own parts around the series: top and foot titles, the four 3D walls, and the
 * legend as placed by the chart. DrawTitlesAndLegend runs twice per paint. With BeforeSeries true
 * it draws the legend and titles that are not custom-positioned, and each of them shrinks
 * FChartRect so that the next part and the series get what is left. With BeforeSeries false it
 * draws the custom-positioned legend and titles over the series, then any right wall, left wall,
 * back wall and axes that the 3D culling places in front. DrawWalls draws the walls that must lie
 * behind the series, so CalcWallsRect and the culling helpers must agree on one ChartRect and
 * DepthWidth.
 */
#include "chart/panel/Chart.h"

#include "chart/axes/ChAxisTitle.h"
#include "chart/axes/ChDepthAxis.h"

#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>


// ------------------------------------------------------------------ titles

TChartTitle::TChartTitle(TCustomChPanel* Panel) : TChCustomShapePosition(Panel)
{
    FText = std::make_unique<TStringList>();
    // Any change to the lines asks the owning panel to redraw; a title with no parent yet just
    // changes its text.
    FText->OnChange = [this](TObject* Sender) {
        if (this->Parent() != nullptr)
            this->Parent()->CanvasChanged(Sender);
    };
    SetTransparent(true);
    OwnerDefaultTransparent = true;
    Font()->SetColor(clBlue);
    Font()->DefaultColor = clBlue;
}

TChartTitle::~TChartTitle() = default;

void TChartTitle::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TChartTitle*>(Source)) {
        FAdjustFrame = S->FAdjustFrame;
        FAlignment = S->FAlignment;
        // SetText copies through Assign, so the list's OnChange fires and the title repaints.
        SetText(S->FText.get());
    }
    TChCustomShapePosition::Assign(Source);
}

void TChartTitle::SetAdjustFrame(bool Value)
{
    // With a parent the change goes through the panel's SetBooleanProperty; a detached title just
    // stores the flag.
    if (Parent() != nullptr)
        Parent()->SetBooleanProperty(FAdjustFrame, Value);
    else
        FAdjustFrame = Value;
}

void TChartTitle::SetAlignment(TAlignment Value)
{
    if (Value != FAlignment) {
        FAlignment = Value;
        Repaint();
    }
}

void TChartTitle::SetText(TStrings* Value)
{
    FText->Assign(Value);
    Repaint();
}

bool TChartTitle::Clicked(int X, int Y) const
{
    // The edges count as inside, and a hidden title is never hit, whatever its last bounds.
    return Visible() && X >= ShapeBounds.Left && X <= ShapeBounds.Right && Y >= ShapeBounds.Top &&
           Y <= ShapeBounds.Bottom;
}

void TChartTitle::DrawTitle()
{
    // A title with no lines draws nothing and leaves ChartRect as it was.
    if (!Visible() || FText->Count() == 0)
        return;
    auto* Chart = static_cast<TCustomAxisPanel*>(Parent());
    TCanvas3D* C = Chart->ChartCanvas();
    const int F = ShapeFrameWidth(this, true);
    // An automatic title starts from the current chart rectangle, which earlier titles and the
    // legend may already have shrunk; a top title starts F pixels lower so its frame fits.
    if (!CustomPosition()) {
        ShapeBounds = Chart->ChartRect;
        if (FOnTop)
            ShapeBounds.Top += F;
    }
    C->AssignFont(Font());
    C->SetTextAlign(0);
    const int FH = C->GetFontHeight();
    const int N = FText->Count();
    // The box is N font heights tall. A top title grows down from Top and a foot title grows up
    // from Bottom. Example: FH 12 and N 2 on a chart rectangle whose Top is 10, with F 1, give Top
    // 11 and Bottom 35, which the inflation below turns into 10..36.
    if (FOnTop || CustomPosition())
        ShapeBounds.Bottom = ShapeBounds.Top + N * FH;
    else
        ShapeBounds.Top = ShapeBounds.Bottom - N * FH;
    if (!CustomPosition()) {
        ShapeBounds.Left -= F;
        ShapeBounds.Top -= F;
        ShapeBounds.Right += F;
        ShapeBounds.Bottom += F;
    }
    const int Wd = C->TextWidth("W");
    // The frame shrinks to the widest line plus one "W" and the frame width. Left-justified text
    // keeps the left edge, right-justified text keeps the right edge, and centred text keeps the
    // centre. A custom centred title first sets its right edge from Left, so its centre ends M/2
    // right of Left.
    if (FAdjustFrame) {
        int M = 0;
        for (int k = 0; k < N; ++k)
            M = std::max(M, C->TextWidth(FText->Get(k)));
        M += Wd + F;
        if (FAlignment == taLeftJustify) {
            ShapeBounds.Right = ShapeBounds.Left + M;
        } else if (FAlignment == taRightJustify) {
            ShapeBounds.Left = ShapeBounds.Right - M;
        } else {
            if (CustomPosition())
                ShapeBounds.Right = ShapeBounds.Left + M;
            const int Centre = (ShapeBounds.Left + ShapeBounds.Right) / 2, Half = M / 2;
            ShapeBounds.Left = Centre - Half;
            ShapeBounds.Right = Centre + Half;
        }
    }
    Draw();
    C->AssignFont(Font());
    C->SetTextAlign(0);
    C->SetBackMode(cbmTransparent);
    for (int k = 0; k < N; ++k) {
        const std::string Line = FText->Get(k);
        const int Y = k * FH + F;
        const int TY = FOnTop ? ShapeBounds.Top + Y : ShapeBounds.Bottom - FH - Y;
        int TX = ShapeBounds.Left + Wd / 2;
        if (FAlignment == taRightJustify)
            TX = ShapeBounds.Right - C->TextWidth(Line) - Wd / 2;
        else if (FAlignment == taCenter)
            TX = (ShapeBounds.Left + ShapeBounds.Right) / 2 - C->TextWidth(Line) / 2;
        C->TextOut(TX, TY, Line);
    }
    // Only automatic titles take room from the chart: the gap is the title distance plus the
    // frame, plus the shadow's height when the title is opaque. In the example above the chart's
    // Top becomes 36 + G.
    if (!CustomPosition()) {
        int G = ChTitleFootDistance + F;
        if (!Transparent())
            G += Shadow()->VertSize();
        if (FOnTop)
            Chart->FChartRect.Top = ShapeBounds.Bottom + G;
        else
            Chart->FChartRect.Bottom = ShapeBounds.Bottom - G - N * FH;
        // The chart rectangle has moved, so the width and height that depend on it are brought
        // back in step.
        Chart->ReCalcWidthHeight();
    }
}

TChartFootTitle::TChartFootTitle(TCustomChPanel* Panel) : TChartTitle(Panel)
{
    FOnTop = false;
    Font()->SetColor(clRed);
    Font()->DefaultColor = clRed;
    Font()->SetStyle(TFontStyles{fsItalic});
    Font()->DefaultStyle = TFontStyles{fsItalic};
}

// ------------------------------------------------------------------ walls

TCustomChartWall::TCustomChartWall(TCustomChPanel* Panel) : TChCustomShape(Panel)
{
    InitColor(clDefault);
}

void TCustomChartWall::InitColor(TColor Value)
{
    SetColor(Value);
    DefaultColor = Value;
}

void TCustomChartWall::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TCustomChartWall*>(Source)) {
        // Copies every wall field in one assignment of the fields struct, then the shape's own
        // properties through the base Assign.
        TCustomChartWallFields::operator=(*S);
    }
    TChCustomShape::Assign(Source);
}

void TCustomChartWall::SetAutoHide(bool Value)
{
    if (Parent() != nullptr)
        Parent()->SetBooleanProperty(FAutoHide, Value);
    else
        FAutoHide = Value;
}

void TCustomChartWall::SetDark3D(bool Value)
{
    if (Parent() != nullptr)
        Parent()->SetBooleanProperty(FDark3D, Value);
    else
        FDark3D = Value;
}

void TCustomChartWall::SetSize(int Value)
{
    if (Parent() != nullptr)
        Parent()->SetIntegerProperty(FSize, Value);
    else
        FSize = Value;
}

bool TCustomChartWall::ApplyDark3D() const
{
    // Dark shading of the wall cube applies only to a brush that paints a plain fill: a clear
    // brush or an image brush turns it off.
    return Brush()->Style() != bsClear && Brush()->Image() == nullptr && FDark3D;
}

bool TCustomChartWall::WallHasGradient() { return HasGradient() && Gradient()->Visible(); }

bool TCustomChartWall::ShouldDraw() const
{
    auto* Chart = dynamic_cast<TCustomAxisPanel*>(Parent());
    // A wall owned by a panel that is not an axis panel never draws. An auto-hidden wall is
    // skipped here, but DrawBottomWall still checks AutoHide on its own for the left wall.
    return Chart != nullptr && Chart->View3DWalls() && Visible() && !FAutoHide;
}

TChartBackWall::TChartBackWall(TCustomChPanel* Panel) : TChartWall(Panel)
{
    InitColor(clSilver);
    SetTransparent(true);
    OwnerDefaultTransparent = true;
}

TChartWalls::TChartWalls(TCustomChart* Chart) : FChart(Chart)
{
    FBack = std::make_unique<TChartBackWall>(Chart);
    FLeft = std::make_unique<TChartWall>(Chart);
    // Each side wall gets its own starting colour, and InitColor also records it as the default.
    FLeft->InitColor(static_cast<TColor>(0x80FFFF));
    FBottom = std::make_unique<TChartWall>(Chart);
    FBottom->InitColor(clWhite);
    FRight = std::make_unique<TChartRightWall>(Chart);
    // The right wall starts hidden, unlike the other three.
    FRight->SetVisible(false);
    FRight->InitColor(clSilver);
}

TChartWalls::~TChartWalls()
{
    FBack.reset();
    FBottom.reset();
    FLeft.reset();
    FRight.reset();
}

void TChartWalls::Assign(TPersistent* Source)
{
    auto* S = dynamic_cast<TChartWalls*>(Source);
    if (S == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    FBack->Assign(S->FBack.get());
    FBottom->Assign(S->FBottom.get());
    FLeft->Assign(S->FLeft.get());
    FRight->Assign(S->FRight.get());
}

// Wall visibility is not stored here: it reads and writes the chart's View3DWalls flag.
bool TChartWalls::Visible() const { return FChart->View3DWalls(); }
void TChartWalls::SetVisible(bool Value) { FChart->SetView3DWalls(Value); }

// One size is given to all four walls; each wall passes it through its panel's SetIntegerProperty.
void TChartWalls::SetSize(int Value)
{
    FLeft->SetSize(Value);
    FRight->SetSize(Value);
    FBack->SetSize(Value);
    FBottom->SetSize(Value);
}

// ------------------------------------------------------------------ the chart

TCustomChart::TCustomChart(TComponent* AOwner) : TCustomAxisPanel(AOwner)
{
    // Change-driven repaints stay off while the titles, walls and legend are created, and come
    // back on only once all of them exist.
    RepaintOnChange = false;
    FTitle = std::make_unique<TChartTitle>(this);
    FSubTitle = std::make_unique<TChartTitle>(this);
    FFoot = std::make_unique<TChartFootTitle>(this);
    FSubFoot = std::make_unique<TChartFootTitle>(this);
    FWalls = std::make_unique<TChartWalls>(this);
    FLegend = std::make_unique<TChartLegend>(this);
    RepaintOnChange = true;
}

TCustomChart::~TCustomChart()
{
    // Repaints are turned off first, so releasing one part cannot make the chart draw with parts
    // already gone.
    RepaintOnChange = false;
    FSubTitle.reset();
    FTitle.reset();
    FSubFoot.reset();
    FFoot.reset();
    FWalls.reset();
    FLegend.reset();
}

void TCustomChart::Assign(TPersistent* Source)
{
    // The chart's parts are copied into the existing objects, which keep their ownership, before
    // the axis panel copies its own state.
    if (auto* S = dynamic_cast<TCustomChart*>(Source)) {
        ColorPaletteIndex = S->ColorPaletteIndex;
        ScrollMouseButton = S->ScrollMouseButton;
        FFoot->Assign(S->FFoot.get());
        FLegend->Assign(S->FLegend.get());
        FSubFoot->Assign(S->FSubFoot.get());
        FSubTitle->Assign(S->FSubTitle.get());
        FTitle->Assign(S->FTitle.get());
        FWalls->Assign(S->FWalls.get());
    }
    TCustomAxisPanel::Assign(Source);
}

void TCustomChart::SetFrame(TChartPen* Value)
{
    if (TChartPen* P = Frame())
        P->Assign(Value);
}

TColor TCustomChart::GetBackColor()
{
    // With a transparent back wall the chart's own colour shows through, so that colour is
    // reported instead of the wall's.
    return FWalls->Back()->Transparent() ? Color() : FWalls->Back()->Color();
}

void TCustomChart::SetBackColor(TColor Value)
{
    FWalls->Back()->SetColor(Value);
    // Outside of loading, setting a colour also makes the wall's brush solid so the colour shows.
    // While loading, the stored brush style is left untouched.
    if (Parent() != nullptr && !Loading)
        FWalls->Back()->Brush()->SetStyle(bsSolid);
}

std::string TCustomChart::InternalFormattedLegend(TCustomChartLegend* ALegend, int Index)
{
    std::string Text = ALegend->FormattedLegend(Index);
    // The handler may rewrite the text and is told the style the legend resolved to, not the style
    // it was set to.
    if (OnGetLegendText)
        OnGetLegendText(this, ALegend->ResolvedStyle, Index, Text);
    return Text;
}

std::string TCustomChart::FormattedValueLegend(TChartSeries* ASeries, int ValueIndex)
{
    if (ASeries == nullptr)
        return {};
    // A series' own legend, when one is set, formats the value in place of the chart's legend.
    TCustomChartLegend* L = SeriesOwnLegend != nullptr ? SeriesOwnLegend : FLegend.get();
    return L->FormattedValue(ASeries, ValueIndex);
}

bool TCustomChart::IsFreeSeriesColor(TColor AColor, bool CheckBackground, TChartSeries* ASeries)
{
    // The series being coloured is skipped, so it never clashes with itself. The background check
    // compares against both the chart colour and the back wall colour.
    for (int i = 0; i < SeriesCount(); ++i)
        if (Series(i) != ASeries && Series(i)->SeriesColor() == AColor)
            return false;
    if (CheckBackground && (AColor == Color() || AColor == FWalls->Back()->Color()))
        return false;
    return true;
}

bool TCustomChart::ActiveSeriesUseAxis() const
{
    bool AnyActive = false;
    for (int i = 0; i < SeriesCount(); ++i) {
        TChartSeries* S = Series(i);
        if (!S->Active())
            continue;
        AnyActive = true;
        if (S->UseAxis())
            return true;
    }
    // A chart with no active series counts as using axes, so its axes and walls still draw.
    return !AnyActive;
}

TChartSeries* TCustomChart::GetASeries() const
{
    for (int i = 0; i < SeriesCount(); ++i)
        if (Series(i)->Active())
            return Series(i);
    return nullptr;
}

void TCustomChart::SeriesUp(TChartSeries* ASeries)
{
    const int i = SeriesList().IndexOf(ASeries);
    // The first series cannot move up and an unknown series (index -1) is ignored; SeriesDown
    // likewise refuses the last series.
    if (i > 0)
        ExchangeSeries(i, i - 1);
}

void TCustomChart::SeriesDown(TChartSeries* ASeries)
{
    const int i = SeriesList().IndexOf(ASeries);
    if (i >= 0 && i < SeriesCount() - 1)
        ExchangeSeries(i, i + 1);
}

void TCustomChart::NextPage()
{
    // Paging applies only when MaxPointsPerPage is above zero, and pages run from 1 to NumPages.
    if (MaxPointsPerPage() > 0 && Page() < NumPages())
        SetPage(Page() + 1);
}

void TCustomChart::PreviousPage()
{
    if (MaxPointsPerPage() > 0 && Page() > 1)
        SetPage(Page() - 1);
}

void TCustomChart::RemoveAllSeries()
{
    // Removing series 0 shifts the rest down, so this loops until the list is empty.
    while (SeriesCount() > 0)
        RemoveSeries(Series(0));
}

std::string TCustomChart::AxisTitleOrName(TChartAxis* Axis) const
{
    if (!Axis->Title()->Caption().empty())
        return Axis->Title()->Caption();
    if (Axis == DepthAxis())
        return ChMsg_DepthAxis;
    if (Axis == DepthTopAxis())
        return ChMsg_DepthTopAxis;
    if (Axis->Horizontal())
        return Axis->OtherSide() ? ChMsg_TopAxis : ChMsg_BottomAxis;
    return Axis->OtherSide() ? ChMsg_RightAxis : ChMsg_LeftAxis;
}

// ------------------------------------------------------------------ drawing: titles and legend

void TCustomChart::DrawTitles(bool Custom)
{
    // Titles draw in this order: title, subtitle, foot, subfoot. Each automatic one shrinks the
    // rectangle used by the next.
    for (TChartTitle* T : {static_cast<TChartTitle*>(FTitle.get()), FSubTitle.get(),
                           static_cast<TChartTitle*>(FFoot.get()), static_cast<TChartTitle*>(FSubFoot.get())})
        if (T->CustomPosition() == Custom)
            T->DrawTitle();
}

void TCustomChart::DrawTitlesAndLegend(bool BeforeSeries)
{
    TCanvas3D* C = ChartCanvas();
    C->FrontPlaneBegin();
    // A vertical legend is laid out before the titles, so it takes its side strip from the full
    // height. A horizontal legend goes after the titles, so it sits between them and the plot.
    if (BeforeSeries) {
        if (FLegend->CustomPosition() || !FLegend->ShouldDraw()) {
            DrawTitles(false);
        } else if (FLegend->Vertical()) {
            FLegend->DrawLegend();
            DrawTitles(false);
        } else {
            DrawTitles(false);
            FLegend->DrawLegend();
        }
    } else {
        // After the series only custom-positioned parts are drawn, so they lie on top of the
        // plotted data.
        if (FLegend->CustomPosition() && FLegend->ShouldDraw())
            FLegend->DrawLegend();
        DrawTitles(true);
    }
    C->FrontPlaneEnd();
    // The rest redraws the walls and axes that face the viewer in a 3D chart, after the series so
    // they overlap it.
    if (BeforeSeries || !ActiveSeriesUseAxis() || !View3D())
        return;
    if (DrawRightWallAfter()) {
        if (FWalls->Right()->ShouldDraw())
            DrawRightWall();
        DrawAxisWithoutBackGrid(RightAxis());
    }
    if (DrawLeftWallFirst()) {
        if (FWalls->Left()->ShouldDraw())
            DrawLeftWall();
        DrawAxisWithoutBackGrid(LeftAxis());
    }
    if (DrawBackWallAfter(DepthWidth)) {
        DrawGridsWithoutSideGrid(TopAxis());
        DrawGridsWithoutSideGrid(BottomAxis());
        if (FWalls->Back()->ShouldDraw())
            DrawBackWall();
    }
}

void TCustomChart::DrawAxisWithoutBackGrid(TChartAxis* Axis)
{
    if (!IsAxisVisible(Axis))
        return;
    // The rollback sets the skip flag for this one draw and restores its previous value when the
    // scope ends, even if Draw throws.
    TValueRollback<bool> Skip(Axis->FSkipBackGrid, true);
    Axis->Draw(false);
}

void TCustomChart::DrawGridsWithoutSideGrid(TChartAxis* Axis)
{
    if (!IsAxisVisible(Axis))
        return;
    TValueRollback<bool> Skip(Axis->FSkipSideGrid, true);
    Axis->DrawGrids(static_cast<int>(Axis->TickPixels().size()));
}

// ------------------------------------------------------------------ drawing: walls

void TCustomChart::CalcWallsRect()
{
    CalcSize3DWalls();
    // In an orthogonal 3D view, depth pushes the plot sideways. Above 90 degrees it takes room on
    // the left, otherwise on the right. Example: DepthWidth 15, back wall 4 and a visible left
    // wall of 8 at 100 degrees give Left += 19 and then += 9.
    if (View3D() && View3DOptions()->Orthogonal()) {
        // The back wall's thickness is counted only when active series use axes, because no walls
        // are drawn otherwise.
        const int S = ActiveSeriesUseAxis() ? FWalls->Back()->Size() : 0;
        if (View3DOptions()->OrthoAngle() > 90) {
            FChartRect.Left += std::abs(DepthWidth) + S;
            if (FWalls->Left()->Visible())
                FChartRect.Left += FWalls->Left()->Size() + 1;
        } else {
            FChartRect.Right -= std::abs(DepthWidth) + S;
            if (FWalls->Right()->Visible())
                FChartRect.Right -= FWalls->Right()->Size() + 1;
        }
        FChartRect.Top += S + std::abs(DepthHeight);
    }
    ReCalcWidthHeight();
}

int TCustomChart::CalcWallSize(TChartAxis* Axis)
{
    if (!View3D() || !View3DWalls())
        return 0;
    // Any axis other than left, bottom or right, such as the top or depth axes, takes its size
    // from the back wall.
    TCustomChartWall* W = FWalls->Back();
    if (Axis == LeftAxis())
        W = FWalls->Left();
    else if (Axis == BottomAxis())
        W = FWalls->Bottom();
    else if (Axis == RightAxis())
        W = FWalls->Right();
    return W->Visible() ? W->Size() : 0;
}

bool TCustomChart::DrawWallFirst(int X)
{
    TCanvas3D* C = ChartCanvas();
    const int B = ChartRect.Bottom + CalcWallSize(BottomAxis());
    // Projects three corners of the wall plane at X and lets ChCull judge which way it faces. The
    // culled result decides whether the wall is drawn before the series.
    return ChCull(C->Calculate3DPosition(X, ChartRect.Top, 0), C->Calculate3DPosition(X, B, 0),
                  C->Calculate3DPosition(X, B, FWalls->Back()->Size() + DepthWidth));
}

bool TCustomChart::DrawLeftWallFirst() { return DrawWallFirst(ChartRect.Left); }
// The right wall is drawn after the series exactly when the same test made at the right edge
// fails.
bool TCustomChart::DrawRightWallAfter() { return !DrawWallFirst(ChartRect.Right); }

void TCustomChart::PrepareWallCanvas(TCustomChartWall* Wall)
{
    TCanvas3D* C = ChartCanvas();
    C->AssignVisiblePen(Wall->Pen());
    // A transparent wall keeps its pen but paints no fill.
    if (Wall->Transparent())
        C->Brush->SetStyle(bsClear);
    else
        SetBrushCanvas(Wall->Color(), Wall->Brush(), Wall->Brush()->Color());
}

void TCustomChart::DrawWalls()
{
    if (!ActiveSeriesUseAxis())
        return;
    // Before the series, the right wall and back wall draw only when the culling would not draw
    // them afterwards; DrawTitlesAndLegend draws them otherwise.
    if (View3D() && View3DWalls() && FWalls->Right()->Visible() && !DrawRightWallAfter())
        DrawRightWall();
    if (View3DWalls() && FWalls->Back()->Visible() && !DrawBackWallAfter(DepthWidth))
        DrawBackWall();
    if (!View3D() || !View3DWalls())
        return;
    if (FWalls->Left()->Visible() && !DrawLeftWallFirst())
        DrawLeftWall();
    if (FWalls->Bottom()->Visible())
        DrawBottomWall();
    // With the back wall in front, the top and bottom axes are drawn now with their back-grid pass
    // (Draw(true)).
    if (DrawBackWallAfter(0)) {
        if (IsAxisVisible(TopAxis()))
            TopAxis()->Draw(true);
        if (IsAxisVisible(BottomAxis()))
            BottomAxis()->Draw(true);
    }
}

void TCustomChart::DrawBackWall()
{
    TChartBackWall* Wall = FWalls->Back();
    TCanvas3D* C = ChartCanvas();
    PrepareWallCanvas(Wall);
    const int W = DepthWidth;
    TChBlend* Blend = nullptr;
    if (!View3D()) {
        // In 2D the rectangle is one pixel wider and taller than ChartRect. The blending region
        // uses the same rectangle placed at depth W.
        const TRect R{ChartRect.Left, ChartRect.Top, ChartRect.Right + 1, ChartRect.Bottom + 1};
        if (Wall->Transparency() > 0)
            Blend = C->BeginBlending(C->RectFromRectZ(R, W), Wall->Transparency());
        // The gradient fills the area, and the brush is then cleared so the rectangle adds only
        // the frame over it.
        if (Wall->WallHasGradient() && !Wall->Transparent()) {
            Wall->Gradient()->Draw(C, R);
            C->Brush->SetStyle(bsClear);
        }
        C->Rectangle(R);
    } else if (View3DWalls()) {
        int Z = Wall->Size();
        // The cube grows away from the plot: with a negative depth the thickness is negated too,
        // so it spans W to W - Size.
        if (W < 0)
            Z = -Z;
        // A sized back wall extends left and down by the left and bottom wall sizes so its corners
        // meet those walls.
        const TRect R = Wall->Size() < 1 ? ChartRect
                                         : TRect{ChartRect.Left - CalcWallSize(LeftAxis()), ChartRect.Top,
                                                 ChartRect.Right, ChartRect.Bottom + CalcWallSize(BottomAxis())};
        if (Wall->Transparency() > 0)
            Blend = C->BeginBlending(C->RectFromRectZ(R, W), Wall->Transparency());
        if (Wall->Size() < 1)
            C->RectangleWithZ(R, W);
        else
            C->Cube(R, W, W + Z, Wall->ApplyDark3D());
    }
    if (HasBackImage() && BackImageInside()) {
        TRect R = ChartRect;
        // With a visible frame the image starts one pixel in, so it does not cover the frame's top
        // and left lines.
        if (Wall->Pen()->Visible()) {
            ++R.Left;
            ++R.Top;
        }
        DrawBitmap(R, W);
    }
    if (Blend != nullptr)
        C->EndBlending(Blend);
}

void TCustomChart::DrawLeftWall()
{
    TChartWall* Wall = FWalls->Left();
    TCanvas3D* C = ChartCanvas();
    PrepareWallCanvas(Wall);
    const int B = ChartRect.Bottom + CalcWallSize(BottomAxis());
    // The left wall is a cube of its own thickness outside ChartRect.Left, running from depth 0 to
    // DepthWidth and down past the bottom wall's size.
    if (Wall->Size() > 0)
        C->Cube(ChartRect.Left - Wall->Size(), ChartRect.Left, ChartRect.Top, B, 0, DepthWidth, Wall->ApplyDark3D());
    else
        C->RectangleZ(ChartRect.Left, ChartRect.Top, B, 0, DepthWidth);
}

void TCustomChart::DrawRightWall()
{
    TChartRightWall* Wall = FWalls->Right();
    if (!Wall->Visible() || !ActiveSeriesUseAxis())
        return;
    TCanvas3D* C = ChartCanvas();
    PrepareWallCanvas(Wall);
    const int B = ChartRect.Bottom + CalcWallSize(BottomAxis());
    if (Wall->Size() > 0) {
        // When the back wall is visible, the right wall reaches through its thickness as well, so
        // the two walls meet at the back corner.
        const int S = FWalls->Back()->Visible() ? FWalls->Back()->Size() : 0;
        C->Cube(ChartRect.Right, ChartRect.Right + Wall->Size(), ChartRect.Top, B, 0, DepthWidth + S,
                Wall->ApplyDark3D());
    } else {
        C->RectangleZ(ChartRect.Right, ChartRect.Top, B, 0, DepthWidth + 1);
    }
}

void TCustomChart::DrawBottomWall()
{
    TChartWall* Wall = FWalls->Bottom();
    TCanvas3D* C = ChartCanvas();
    PrepareWallCanvas(Wall);
    int Y = ChartRect.Bottom;
    // Only a transparent bottom wall on a fully rotating canvas sits one pixel lower; an opaque
    // wall is put back on ChartRect.Bottom just below.
    if (C->SupportsFullRotation())
        ++Y;
    int X0 = ChartRect.Left;
    // The floor reaches under the left wall when that wall is visible and either always shown or
    // drawn before the series.
    if (FWalls->Left()->Visible() && (!FWalls->Left()->AutoHide() || DrawLeftWallFirst()))
        X0 -= CalcWallSize(LeftAxis());
    if (!Wall->Transparent())
        Y = ChartRect.Bottom;
    if (Wall->Size() < 1)
        C->RectangleY(X0, Y, ChartRect.Right, 0, DepthWidth);
    else
        C->Cube(X0, ChartRect.Right, Y, Y + Wall->Size(), 0, DepthWidth, Wall->ApplyDark3D());
}
