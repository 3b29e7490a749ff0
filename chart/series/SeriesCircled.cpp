/*
 * Lays out the elliptical plotting area used by round chart series, and saves and restores the
 * chart's 3-D view options while such a series is attached. DoBeforeDrawValues starts from the
 * chart rectangle. It either shrinks that rectangle to fit the marks or copies the rectangle of a
 * related series, optionally makes it a true circle for the device, and then lets CalcRadius
 * derive the centre and radii that AngleToPos and PointToAngle use. The Circled and custom-radius
 * setters push their values to other circled series on the same chart whose class is this one's or
 * an ancestor. SetParentChart, SetActive, Removed and the destructor go through
 * SetParentProperties, which saves the chart's 3-D options once and puts them back when the series
 * leaves or turns inactive.
 */
#include "chart/series/SeriesCircled.h"

#include "chart/engine/ChMarks.h"
#include "chart/panel/Chart.h"
#include "platform/controls/Controls.h"
#include "platform/streaming/PublishedProps.h"

#include <algorithm>
#include <cmath>

namespace {

// The series of the chart whose class is A's or one of its ancestors.
bool KindOrAncestor(const TChartSeries* A, const TChartSeries* B)
{
    // B must be a circled series so that callers can static_cast it, and A's class must inherit
    // from B's. A derived series therefore updates its base-class peers, but not the reverse.
    return dynamic_cast<const TCircledSeries*>(B) != nullptr && A->ClassType()->InheritsFrom(B->ClassType());
}

// The true-circle ratio of the device Canvas draws on; without a surface,
// of the screen.
double DeviceCircleRatio(TCanvas* Canvas)
{
    constexpr double MmPerInch = 25.4;
    const TSize Size = Canvas != nullptr ? Canvas->SurfaceSize() : TSize{};
    // A zero-sized surface falls back to the screen. For example, 1000x500 px over 250x100 mm
    // gives 2 / 2.5 = 0.8.
    if (Size.cx > 0 && Size.cy > 0)
        return TrueCircleRatio(Size.cx, Size.cy, Size.cx * MmPerInch / std::max(1, Canvas->PixelsPerInchX()),
                               Size.cy * MmPerInch / std::max(1, Canvas->PixelsPerInchY()));
    const int W = Screen->Width(), H = Screen->Height();
    // Clamping to 1 keeps a reported DPI of 0 from dividing by zero.
    const double PerInch = std::max(1, Screen->PixelsPerInch());
    return TrueCircleRatio(W, H, W * MmPerInch / PerInch, H * MmPerInch / PerInch);
}

} // namespace

// Pixel aspect divided by physical aspect, so 1.0 means pixels are square. Zero heights skip their
// division, and a non-positive result falls back to 1.0.
double TrueCircleRatio(int PixelsWide, int PixelsHigh, double MmWide, double MmHigh)
{
    double R = PixelsHigh != 0 ? static_cast<double>(PixelsWide) / PixelsHigh : 1.0;
    if (MmHigh != 0) {
        const double Mm = MmWide / MmHigh;
        if (Mm != 0)
            R /= Mm;
    }
    return R > 0 ? R : 1.0;
}

TCircledSeries::TCircledSeries(TComponent* AOwner) : TChartSeries(AOwner)
{
    CalcVisibleRange = false;
    XValues()->SetName(ChMsg_ValuesAngle);
    // Any change to the gradient is reported through CanvasChanged.
    FGradient = std::make_unique<TChGradient>([this](TObject* Sender) { CanvasChanged(Sender); });
}

TCircledSeries::~TCircledSeries()
{
    // Puts the chart's 3-D options back before the saved copy is dropped.
    if (FSaved3DOptions != nullptr)
        SetParentProperties(true);
    FSaved3DOptions.reset();
}

void TCircledSeries::Publish(TPublisher<TCircledSeries>& P)
{
    using S = TCircledSeries;
    P.Boolean("Circled", &S::Circled, &S::SetCircled).Default(false);
    P.Integer("CustomXRadius", &S::CustomXRadius, &S::SetCustomXRadius).Default(0);
    P.Integer("CustomYRadius", &S::CustomYRadius, &S::SetCustomYRadius).Default(0);
}

void TCircledSeries::Assign(TPersistent* Source)
{
    if (auto* S = dynamic_cast<TCircledSeries*>(Source)) {
        // Plain fields are copied directly, but the rotation goes through its setter so
        // FRotationRad is recomputed.
        TCircledSeriesFields::operator=(*S);
        SetRotationAngle(S->FRotationAngle);
        FGradient->Assign(S->FGradient.get());
    }
    TChartSeries::Assign(Source);
}

// ------------------------------------------------------------------ settings

void TCircledSeries::SetRotationAngle(int Value)
{
    // The C++ remainder keeps the sign, so 450 becomes 90 and -30 stays -30.
    SetIntegerProperty(FRotationAngle, Value % 360);
    FRotationRad = FRotationAngle * PiDegree;
}

void TCircledSeries::SetCircled(bool Value)
{
    SetBooleanProperty(FCircled, Value);
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart == nullptr)
        return;
    // Peers get their fields written directly, not through setters, so nothing recurses. Their
    // custom radii are cleared unless they are loading, which keeps streamed values.
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartSeries* S = Chart->Series(i);
        if (S == this || !KindOrAncestor(this, S))
            continue;
        auto* C = static_cast<TCircledSeries*>(S);
        C->FCircled = Value;
        if (!C->Loading) {
            C->FCustomXRadius = 0;
            C->FCustomYRadius = 0;
        }
    }
}

void TCircledSeries::SetOtherCustomRadius(bool IsX, int Value)
{
    // This follows the same pattern as SetCircled, but the chosen radius is copied to peers
    // without any loading check.
    SetIntegerProperty(IsX ? FCustomXRadius : FCustomYRadius, Value);
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart == nullptr)
        return;
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartSeries* S = Chart->Series(i);
        if (S != this && KindOrAncestor(this, S))
            (IsX ? static_cast<TCircledSeries*>(S)->FCustomXRadius : static_cast<TCircledSeries*>(S)->FCustomYRadius) =
                Value;
    }
}

// ------------------------------------------------------------------ angles

void TCircledSeries::AngleToPos(double Angle, double AXRadius, double AYRadius, int& X, int& Y) const
{
    // Y is subtracted because screen Y grows downward, so angles run counter-clockwise from the
    // right.
    X = FCircleCentre.X + ChRound(std::cos(Angle + FRotationRad) * AXRadius);
    Y = FCircleCentre.Y - ChRound(std::sin(Angle + FRotationRad) * AYRadius);
}

// Inverse of AngleToPos: dividing by the radii maps the ellipse onto a unit circle. A point
// straight below the centre gives -pi/2, which the wrap turns into 3*pi/2.
double TCircledSeries::PointToAngle(int X, int Y) const
{
    double Result;
    if (X == FCircleCentre.X)
        Result = Y > FCircleCentre.Y ? -std::numbers::pi / 2 : std::numbers::pi / 2;
    else if (FRadiusX == 0 || FRadiusY == 0)
        Result = 0;
    else
        Result = std::atan2(static_cast<double>(FCircleCentre.Y - Y) / FRadiusY,
                            static_cast<double>(X - FCircleCentre.X) / FRadiusX);
    if (Result < 0)
        Result += 2 * std::numbers::pi;
    // Removing the rotation can go negative again, for example pi/2 - pi = -pi/2 becomes 3*pi/2,
    // so a second wrap is needed.
    Result -= FRotationRad;
    if (Result < 0)
        Result += 2 * std::numbers::pi;
    return Result;
}

// ------------------------------------------------------------------ the circle

void TCircledSeries::AdjustCircleRect()
{
    // Even sizes keep the centre and the half-sizes whole (101 px wide becomes 100), and each side
    // is at least 4 px.
    TRect& R = FCircleRect;
    if ((R.Right - R.Left) % 2 != 0)
        --R.Right;
    if ((R.Bottom - R.Top) % 2 != 0)
        --R.Bottom;
    if (R.Right - R.Left < 4)
        R.Right = R.Left + 4;
    if (R.Bottom - R.Top < 4)
        R.Bottom = R.Top + 4;
    FCircleWidth = R.Right - R.Left;
    FCircleHeight = R.Bottom - R.Top;
    RectCenter(R, FCircleCentre.X, FCircleCentre.Y);
}

void TCircledSeries::SetCircleRect(const TRect& R)
{
    FCircleRect = R;
    AdjustCircleRect();
}

void TCircledSeries::CalcRadius()
{
    // A custom radius overrides the computed one and also rewrites the width or height. The
    // rectangle is then rebuilt around the unchanged centre.
    if (FCustomXRadius != 0) {
        FRadiusX = FCustomXRadius;
        FCircleWidth = 2 * FRadiusX;
    } else
        FRadiusX = FCircleWidth / 2;
    if (FCustomYRadius != 0) {
        FRadiusY = FCustomYRadius;
        FCircleHeight = 2 * FRadiusY;
    } else
        FRadiusY = FCircleHeight / 2;
    FCircleRect = {FCircleCentre.X - FRadiusX, FCircleCentre.Y - FRadiusY, FCircleCentre.X + FRadiusX,
                   FCircleCentre.Y + FRadiusY};
}

// A series without visible marks takes the rectangle of the first active, mark-showing series
// related by class in either direction, so all of them share one circle.
void TCircledSeries::CheckOtherSeriesMarks()
{
    TCustomAxisPanel* Chart = ParentChart();
    const int Me = Chart->SeriesList().IndexOf(this);
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        auto* S = dynamic_cast<TCircledSeries*>(Chart->Series(i));
        if (S == nullptr || S == this || !S->Active() || !S->Marks()->Visible() ||
            !(ClassType()->InheritsFrom(S->ClassType()) || S->ClassType()->InheritsFrom(ClassType())))
            continue;
        // A series later in the list has not laid out its rectangle yet in this pass, so it is
        // made to do so first.
        if (i > Me)
            S->DoBeforeDrawValues();
        FCircleRect = S->FCircleRect;
        AdjustCircleRect();
        CalcRadius();
        return;
    }
}

void TCircledSeries::DoBeforeDrawValues()
{
    TChartSeries::DoBeforeDrawValues();
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart == nullptr)
        return;
    FCircleRect = Chart->ChartRect;
    AdjustCircleRect();
    // Shrinks by callout length plus pen width plus font height at top and bottom, and by the
    // width of a "W" plus the widest mark plus the callout at each side.
    if (Marks()->Visible()) {
        TCanvas3D* C = Chart->ChartCanvas();
        C->AssignFont(Marks()->Font());
        int L = Marks()->Callout()->Length();
        if (Marks()->Pen()->Visible())
            L += 2 * Marks()->Pen()->Width();
        const int H = C->GetFontHeight();
        InflateRect(FCircleRect, 0, -(L + H));
        const int W = C->TextWidth("W") + Chart->MaxMarkWidth() + L;
        InflateRect(FCircleRect, -W, 0);
        AdjustCircleRect();
    } else
        CheckOtherSeriesMarks();
    // With a ratio of 1 and radii of 200x100, C = 100 < 200, so each side shrinks by 100 and the
    // width becomes 200, matching the height.
    if (FCircled) {
        CalcRadius();
        const double Ratio = DeviceCircleRatio(Chart->ChartCanvas()->ReferenceCanvas);
        const int C = ChRound(FRadiusY * Ratio);
        if (C < FRadiusX)
            InflateRect(FCircleRect, -(FRadiusX - C), 0);
        else
            InflateRect(FCircleRect, 0, -(FRadiusY - ChRound(FRadiusX / Ratio)));
        AdjustCircleRect();
    }
    // Radii are recomputed after the final rectangle, with custom radii still taking precedence.
    CalcRadius();
}

TColor TCircledSeries::CalcCircleBackColor()
{
    // An explicit colour wins. Otherwise printing gives white, then an opaque back wall gives its
    // colour, and the panel colour is the last fallback.
    if (FCircleBackColor != clSeriesDefault)
        return FCircleBackColor;
    TCustomAxisPanel* Chart = ParentChart();
    if (Chart == nullptr)
        return clWhite;
    if (Chart->Printing)
        return clWhite;
    if (auto* C = dynamic_cast<TCustomChart*>(Chart); C != nullptr && !C->BackWall()->Transparent())
        return C->BackWall()->Color();
    return Chart->Color();
}

void TCircledSeries::PrepareLegendCanvas(int ValueIndex, TColor& BackColor, TBrushStyle& BrushStyle)
{
    // Only the back colour is set, and BrushStyle is left as it came in.
    BackColor = CalcCircleBackColor();
}

void TCircledSeries::DrawCircleGradient()
{
    TCustomAxisPanel* Chart = ParentChart();
    const bool Is3D = Chart->View3D();
    // The gradient is skipped when the 3-D view is not orthogonal. In orthogonal 3-D the rectangle
    // is projected at EndZ before clipping to the ellipse.
    if (Is3D && !Chart->View3DOptions()->Orthogonal())
        return;
    TCanvas3D* C = Chart->ChartCanvas();
    const int Left = FCircleCentre.X + 1 - FCircleWidth / 2;
    const int Top = FCircleCentre.Y + 1 - FCircleHeight / 2;
    TRect R{Left, Top, Left + FCircleWidth, Top + FCircleHeight};
    if (Is3D)
        R = C->CalcRect3D(R, EndZ);
    C->ClipEllipse(R);
    FGradient->Draw(C, R);
    C->UnClipRectangle();
}

// ------------------------------------------------------------------ the chart's 3-D options

void TCircledSeries::SetBackupProperties()
{
    TCustomAxisPanel* Chart = ParentChart();
    // Restores the chart's options from the saved copy, and always discards the copy afterwards.
    if (FSaved3DOptions != nullptr && Chart != nullptr && Chart->View3DOptions() != nullptr)
        Chart->View3DOptions()->Assign(FSaved3DOptions.get());
    FSaved3DOptions.reset();
}

void TCircledSeries::SetParentProperties(bool EnableParentProps)
{
    TCustomAxisPanel* Chart = ParentChart();
    // Nothing is saved or restored when there is no chart, the chart is destroying, the canvas
    // supports full rotation, or there are no options.
    if (Chart == nullptr || Chart->Destroying() || Chart->ChartCanvas()->SupportsFullRotation() ||
        Chart->View3DOptions() == nullptr)
        return;
    // The options are saved only once. This happens when parent props are being disabled, or when
    // the series is still active and alive, and the series then applies its own 3-D setup.
    // Otherwise an enable request restores the saved options.
    if ((!EnableParentProps || (Active() && !Destroying())) && FSaved3DOptions == nullptr) {
        FSaved3DOptions = std::make_unique<TView3DOptions>(nullptr);
        FSaved3DOptions->Assign(Chart->View3DOptions());
        InitCustom3DOptions();
    } else if (EnableParentProps)
        SetBackupProperties();
}

void TCircledSeries::SetParentChart(TCustomAxisPanel* Value)
{
    if (Value == ParentChart())
        return;
    // Restoring must happen before detaching, because after detaching ParentChart no longer
    // reaches the chart.
    if (Value == nullptr)
        SetParentProperties(true);
    TChartSeries::SetParentChart(Value);
    // The chart's options are saved only once the new chart is attached.
    if (Value != nullptr)
        SetParentProperties(false);
}

void TCircledSeries::Removed()
{
    if (FSaved3DOptions != nullptr)
        SetParentProperties(true);
    TChartSeries::Removed();
}

void TCircledSeries::SetActive(bool Value)
{
    TChartSeries::SetActive(Value);
    // Becoming inactive restores the chart's options, and becoming active saves them.
    SetParentProperties(!Active());
}
