// Unit data and routines of the canvas unit, the pen, brush, picture and 3-D
// view setting objects, and the members every canvas shares.
#include "chart/canvas/ChCanvas.h"

#include "platform/core/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <stdexcept>
#include <typeinfo>

// ------------------------------------------------------------------ unit data

double ChPiStep = M_PI / 180.0;
int ChDefaultConePercent = 0;
uint8_t DarkerColorQuantity = 128;
uint8_t DarkColorQuantity = 64;
bool IsWindowsNT = true;
// These start with built-in fallbacks; ChCanvasStartUp replaces them once with the message values.
int GetDefaultFontSize = 8;
std::string GetDefaultFontName = "Arial";
uint8_t ChFontAntiAlias = 4;
int ChNumCylinderSides = 16;

namespace {

// Returns the colour the canvas had before, so the caller can put it back after drawing.
TColor SetCanvasBrushColor(TCanvas* DC, TColor Color)
{
    const TColor Old = DC->Brush()->Color();
    DC->Brush()->SetColor(Color);
    return Old;
}

TColor SetCanvasPenColor(TCanvas* DC, TColor Color)
{
    const TColor Old = DC->Pen()->Color();
    DC->Pen()->SetColor(Color);
    return Old;
}

} // namespace

const TChSetDCColor ChSetDCBrushColor = SetCanvasBrushColor;
const TChSetDCColor ChSetDCPenColor = SetCanvasPenColor;

void ChCanvasStartUp()
{
    // The body runs only once per process. TChCanvas's constructor calls it, so the font defaults
    // are set before the first ResetState. StrToIntDef falls back to 8 when the message is not an
    // integer.
    static bool Done = false;
    if (Done)
        return;
    Done = true;
    GetDefaultFontSize = StrToIntDef(ChMsg_DefaultFontSize, 8);
    GetDefaultFontName = ChMsg_DefaultFontName;
}

int ChRound(double Value)
{
    // NaN is the only value that is not equal to itself; it maps to 0.
    if (!(Value == Value))
        return 0;
    // Out-of-range values are clamped, so the cast below never sees a value that int cannot hold.
    if (Value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (Value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // nearbyint uses the current rounding mode, which by default rounds halves to even: 2.5 gives
    // 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(Value));
}

// ------------------------------------------------------------------ value helpers

bool PointInRect(const TRect& R, int X, int Y)
{
    // All four edges count as inside, so a point on Right or Bottom is a hit.
    return X >= R.Left && X <= R.Right && Y >= R.Top && Y <= R.Bottom;
}

// Puts Left at or below Right and Top at or below Bottom. For example, {10,5,2,8} becomes
// {2,5,10,8}.
TRect OrientRectangle(const TRect& R)
{
    TRect Result = R;
    if (Result.Left > Result.Right)
        std::swap(Result.Left, Result.Right);
    if (Result.Top > Result.Bottom)
        std::swap(Result.Top, Result.Bottom);
    return Result;
}

void RectSize(const TRect& R, int& Width, int& Height)
{
    // The results are negative when the rectangle is not oriented; OrientRectangle first avoids
    // that.
    Width = R.Right - R.Left;
    Height = R.Bottom - R.Top;
}

void RectCenter(const TRect& R, int& X, int& Y)
{
    // Integer division truncates, so the centre of {0,0,5,5} is (2,2).
    X = (R.Left + R.Right) / 2;
    Y = (R.Top + R.Bottom) / 2;
}

// An empty array gives an all-zero rectangle. The bounds are inclusive, unlike RectFromPolygon,
// which adds one to Right and Bottom.
TRect PolygonBounds(const TPointArray& Points)
{
    if (Points.empty())
        return {};
    TRect Result{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
    for (const TPoint& P : Points) {
        if (P.X < Result.Left)
            Result.Left = P.X;
        else if (P.X > Result.Right)
            Result.Right = P.X;
        if (P.Y < Result.Top)
            Result.Top = P.Y;
        else if (P.Y > Result.Bottom)
            Result.Bottom = P.Y;
    }
    return Result;
}

// Computes the sign of the cross product of P0−P1 and P2−P1, and culls only a negative result. For
// P1=(0,0), P0=(1,0), P2=(0,1) the result is 1, so the face is kept. Collinear points give 0 and
// are also kept.
bool ChCull(const TPoint& P0, const TPoint& P1, const TPoint& P2)
{
    // 64-bit, so far-off (clamped) coordinates cannot overflow the product.
    const int64_t A = static_cast<int64_t>(P0.X - static_cast<int64_t>(P1.X)) * (static_cast<int64_t>(P2.Y) - P1.Y);
    const int64_t B = static_cast<int64_t>(P2.X - static_cast<int64_t>(P1.X)) * (static_cast<int64_t>(P0.Y) - P1.Y);
    return A - B < 0;
}

namespace {

// This is the same cross product, of Prev−P and Next−P. ConvexHull keeps P only when the result is
// negative.
int64_t CrossAt(const TPoint& Prev, const TPoint& P, const TPoint& Next)
{
    return (static_cast<int64_t>(Prev.X) - P.X) * (static_cast<int64_t>(Next.Y) - P.Y)
         - (static_cast<int64_t>(Next.X) - P.X) * (static_cast<int64_t>(Prev.Y) - P.Y);
}

// A Hoare-style quicksort of Keys in ascending order over the inclusive range L..R. Each swap
// moves Points the same way, so every point keeps its key. Both halves are sorted by recursion.
void SortByKey(TPointArray& Points, std::vector<float>& Keys, int L, int R)
{
    int I = L;
    int J = R;
    const float Middle = Keys[static_cast<size_t>((L + R) / 2)];
    do {
        while (Keys[static_cast<size_t>(I)] < Middle)
            ++I;
        while (Keys[static_cast<size_t>(J)] > Middle)
            --J;
        if (I <= J) {
            std::swap(Keys[static_cast<size_t>(I)], Keys[static_cast<size_t>(J)]);
            std::swap(Points[static_cast<size_t>(I)], Points[static_cast<size_t>(J)]);
            ++I;
            --J;
        }
    } while (I <= J);
    if (L < J)
        SortByKey(Points, Keys, L, J);
    if (I < R)
        SortByKey(Points, Keys, I, R);
}

} // namespace

bool ConvexHull(TPointArray& Points)
{
    // Exactly three points are accepted as they are, even when collinear. Fewer than three fail
    // and leave the array untouched.
    if (Points.size() == 3)
        return true;
    if (Points.size() < 3)
        return false;

    // The pivot is the point with the lowest Y; among equal Y, it is the one with the highest X.
    size_t PivotIndex = 0;
    for (size_t I = 1; I < Points.size(); ++I) {
        const TPoint& P = Points[I];
        const TPoint& Best = Points[PivotIndex];
        if (P.Y < Best.Y || (P.Y == Best.Y && P.X > Best.X))
            PivotIndex = I;
    }
    const TPoint Pivot = Points[PivotIndex];
    // The pivot is removed by moving the last point into its slot. The order of the input changes,
    // which the sort below makes irrelevant.
    Points[PivotIndex] = Points.back();
    Points.pop_back();

    std::vector<float> Keys(Points.size());
    // Each key is (Pivot.X − X) divided by the distance to the pivot. With the pivot at (4,0), the
    // point (8,3) gets −0.8, (4,3) gets 0 and (0,3) gets 0.8, and they sort in that order. A point
    // that coincides with the pivot gets key 0.
    for (size_t I = 0; I < Points.size(); ++I) {
        const double DX = static_cast<double>(Pivot.X) - Points[I].X;
        const double D = std::hypot(DX, static_cast<double>(Pivot.Y) - Points[I].Y);
        Keys[I] = D == 0 ? 0.0f : static_cast<float>(DX / D);
    }
    SortByKey(Points, Keys, 0, static_cast<int>(Points.size()) - 1);

    size_t I = 1;
    while (Points.size() >= 2 && I < Points.size() - 1) {
        if (CrossAt(Points[I - 1], Points[I], Points[I + 1]) < 0)
            ++I;
        else {
            Points.erase(Points.begin() + static_cast<std::ptrdiff_t>(I));
            if (I > 1)
                --I;
        }
    }
    // The last point, checked against the pivot that closes the hull.
    while (Points.size() >= 2 && CrossAt(Points[Points.size() - 2], Points.back(), Pivot) >= 0)
        Points.pop_back();
    // The pivot goes last, so the hull ends at the point it started from.
    Points.push_back(Pivot);
    return true;
}

void CalcPieAngles(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4,
                   double& StartAngle, double& EndAngle)
{
    // The centre is the middle of the bounding box; the halving truncates.
    const int CX = X1 + (X2 - X1) / 2;
    const int CY = Y1 + (Y2 - Y1) / 2;
    auto Angle = [&](int X, int Y) {
        // Y is flipped (CY − Y), so angles grow counter-clockwise on screen. They are in degrees
        // in [0, 360). In the box 0,0,100,100, the point (50,0) gives 90.
        double A = std::atan2(static_cast<double>(CY - Y), static_cast<double>(X - CX));
        if (A < 0)
            A += 2 * M_PI;
        return A * 180.0 / M_PI;
    };
    StartAngle = Angle(X3, Y3);
    EndAngle = Angle(X4, Y4);
    // An end angle of 0 becomes 360, so a sweep that ends on the positive X axis is not empty.
    if (EndAngle == 0)
        EndAngle = 360;
}

// ------------------------------------------------------------------ colours

TRGBValue RGBValue(TColor Color)
{
    TRGBValue Result;
    // The colour is split as given, with no ColorToRGB as in ApplyDark and ApplyBright.
    Result.Red = static_cast<uint8_t>(GetRValue(Color));
    Result.Green = static_cast<uint8_t>(GetGValue(Color));
    Result.Blue = static_cast<uint8_t>(GetBValue(Color));
    return Result;
}

TColor ApplyDark(TColor Color, uint8_t Quantity)
{
    const TColor C = ColorToRGB(Color);
    // Each component loses Quantity and stops at 0: (200,100,30) darkened by 64 gives (136,36,0).
    auto Dark = [Quantity](int V) { return V > Quantity ? V - Quantity : 0; };
    return RGB(Dark(GetRValue(C)), Dark(GetGValue(C)), Dark(GetBValue(C)));
}

TColor ApplyBright(TColor Color, uint8_t Quantity)
{
    const TColor C = ColorToRGB(Color);
    // Each component gains Quantity and stops at 255: (200,100,30) brightened by 64 gives
    // (255,164,94).
    auto Bright = [Quantity](int V) { return V + Quantity >= 256 ? 255 : V + Quantity; };
    return RGB(Bright(GetRValue(C)), Bright(GetGValue(C)), Bright(GetBValue(C)));
}

void ChGrayScale(TBitmap* Bitmap, bool Inverted, int Mode)
{
    if (Bitmap == nullptr)
        return;
    for (int Row = 0; Row < Bitmap->Height(); ++Row) {
        uint32_t* Line = Bitmap->ScanLine(Row);
        for (int Col = 0; Col < Bitmap->Width(); ++Col) {
            // Pixels are read as 32-bit values with red in bits 16–23.
            const int R = (Line[Col] >> 16) & 0xFF;
            const int G = (Line[Col] >> 8) & 0xFF;
            const int B = Line[Col] & 0xFF;
            // Mode 0 is the plain average; any other mode uses weights of 0.3, 0.59 and 0.11. Pure
            // red gives 85 in mode 0 and ChRound(76.5) = 76 otherwise.
            int Gray = Mode == 0 ? (R + G + B) / 3 : ChRound(0.3 * R + 0.59 * G + 0.11 * B);
            if (Inverted)
                Gray = 255 - Gray;
            const uint32_t V = static_cast<uint32_t>(Gray);
            // Alpha is always written as opaque, whatever the pixel held.
            Line[Col] = 0xFF000000u | (V << 16) | (V << 8) | V;
        }
    }
}

// ------------------------------------------------------------------ pens

namespace {

// What To->Assign(&From) leaves in To, field by field: no pen of a canvas
// listens to its changes, and a series sets its line pen once a segment,
// where the casts of Assign cost more than the segment's pixels.
void CopyPen(TPen* To, const TPen& From)
{
    To->SetColor(From.Color());
    To->SetWidth(From.Width());
    To->SetStyle(From.Style());
    To->SetMode(From.Mode());
    To->SetEndCap(From.EndCap());
    To->SetJoinStyle(From.JoinStyle());
}

// The pen as a chart pen, or nullptr; the common case without the cast.
TChartPen* AsChartPen(TPen* APen)
{
    // APen must not be null, because typeid on a dereferenced null polymorphic pointer throws
    // std::bad_typeid. An exact TChartPen skips dynamic_cast; subclasses still go through it.
    return typeid(*APen) == typeid(TChartPen) ? static_cast<TChartPen*>(APen) : dynamic_cast<TChartPen*>(APen);
}

}  // namespace

void ChCreatePenSmallDots(TPen* APen, TColor Color)
{
    // The style, a width of 1 and the colour are all forced, whatever the pen held before.
    APen->SetStyle(psAlternate);
    APen->SetWidth(1);
    APen->SetColor(ColorToRGB(Color));
}

void ChSetChPen(TPen* APen, TChartPen* ChartPen, TColor Color, TCanvas* DC)
{
    // A small-dots pen keeps only its mode. Its style, width and end style are ignored.
    if (ChartPen->SmallDots()) {
        ChCreatePenSmallDots(APen, Color);
        APen->SetMode(ChartPen->Mode());
        return;
    }
    CopyPen(APen, *ChartPen);
    if (APen->Color() != Color)
        APen->SetColor(Color);
    // Pens thinner than 2 pixels keep the cap and join copied from ChartPen.
    if (ChartPen->Width() < 2)
        return;
    // Round maps to a round cap and join, square to a square cap with a bevel join, and flat to a
    // flat cap with a mitre join.
    switch (ChartPen->EndStyle()) {
    case esRound:
        APen->SetEndCap(pecRound);
        APen->SetJoinStyle(pjsRound);
        break;
    case esSquare:
        APen->SetEndCap(pecSquare);
        APen->SetJoinStyle(pjsBevel);
        break;
    case esFlat:
        APen->SetEndCap(pecFlat);
        APen->SetJoinStyle(pjsMiter);
        break;
    }
}

bool ChThinSolidPen(TPen* Pen)
{
    // True for pens that draw nothing (a clear style or clNone) and for one-pixel solid pens in
    // copy mode.
    return Pen->Style() == psClear || Pen->Color() == clNone ||
           (Pen->Style() == psSolid && Pen->Width() <= 1 && Pen->Mode() == pmCopy);
}

void ChColumnSegmentRows(int A, int B, int& Lo, int& Hi)
{
    // The rows run from A towards B, including A but not B. A=2, B=5 gives 2..4, and A=5, B=2
    // gives 3..5. A==B gives Lo=1, Hi=0, an empty range, since Lo > Hi.
    if (A == B) {
        Lo = 1;
        Hi = 0;
    } else if (B > A) {
        Lo = A;
        Hi = B - 1;
    } else {
        Lo = B + 1;
        Hi = A;
    }
}

// ------------------------------------------------------------------ clipping

namespace {

// The clip a canvas had before its last clip call. HasClip false means the canvas had no clip
// region.
struct TSavedClip {
    TRegion Region;
    bool HasClip = false;
};

std::map<const TCanvas*, TSavedClip>& SavedClips()
{
    // Never destroyed, so canvases that outlive the statics still clean up.
    static auto* Clips = new std::map<const TCanvas*, TSavedClip>;
    return *Clips;
}

void SaveClipOf(TCanvas* Canvas)
{
    // Each canvas has one entry. A second clip before UnClipCanvas overwrites it with the already
    // clipped region, so one UnClipCanvas then goes back to the first clip, not to the unclipped
    // state.
    TSavedClip& Saved = SavedClips()[Canvas];
    Saved.HasClip = Canvas->GetClipRegion(Saved.Region);
}

} // namespace

void ClipCanvas(TCanvas* Canvas, const TRect& R)
{
    SaveClipOf(Canvas);
    // RGN_AND intersects with the current clip, so clipping can only narrow the visible area.
    Canvas->SelectClipRect(R, RGN_AND);
}

void UnClipCanvas(TCanvas* Canvas)
{
    // Restores the saved region, or selects a null region when nothing was saved or the canvas had
    // no clip. The entry is then removed, so a second UnClipCanvas selects a null region.
    auto It = SavedClips().find(Canvas);
    if (It != SavedClips().end() && It->second.HasClip)
        Canvas->SelectClipRegion(&It->second.Region);
    else
        Canvas->SelectClipRegion(nullptr);
    if (It != SavedClips().end())
        SavedClips().erase(It);
}

void ChForgetSavedClip(TCanvas* Canvas)
{
    // The TChCanvas destructor calls this, so no stale entry remains under a freed address that a
    // later canvas could be given.
    SavedClips().erase(Canvas);
}

void ClipEllipse(TChCanvas* Canvas, const TRect& R)
{
    Canvas->ClipEllipse(R, false);
}

void ClipRoundRectangle(TChCanvas* Canvas, const TRect& R, int RoundSize)
{
    // The same RoundSize is used for both the width and the height of the corners.
    Canvas->ClipRectangle(R, RoundSize);
}

void ClipPolygon(TChCanvas* Canvas, const TPoint* Points, int NumPoints)
{
    Canvas->ClipPolygon(Points, NumPoints);
}

// ------------------------------------------------------------------ geometry

TRect RectFromPolygon(const TPoint* Points, int NumPoints)
{
    // A count of zero or below gives an all-zero rectangle.
    if (NumPoints <= 0)
        return {};
    TRect Result{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
    for (int I = 1; I < NumPoints; ++I) {
        Result.Left = std::min(Result.Left, Points[I].X);
        Result.Right = std::max(Result.Right, Points[I].X);
        Result.Top = std::min(Result.Top, Points[I].Y);
        Result.Bottom = std::max(Result.Bottom, Points[I].Y);
    }
    // Right and Bottom end one past the largest coordinate: the points (1,2) and (4,7) give
    // {1,2,5,8}.
    ++Result.Right;
    ++Result.Bottom;
    return Result;
}

TRect RectFromTriangle(const std::array<TPoint, 3>& Points)
{
    return RectFromPolygon(Points.data(), 3);
}

// Walks back from P1 towards P0 by Distance. With P0=(0,0) and P1=(10,0) the result is
// (10−Distance, 0), and a negative Distance goes beyond P1.
TPoint PointAtDistance(const TPoint& P0, const TPoint& P1, int Distance)
{
    TPoint Result = P1;
    // A vertical line is handled without trigonometry. When P0 equals P1, Y simply drops by
    // Distance.
    if (P0.X == P1.X) {
        if (P1.Y < P0.Y)
            Result.Y += Distance;
        else
            Result.Y -= Distance;
    } else {
        const double A = std::atan2(static_cast<double>(P1.Y - P0.Y), static_cast<double>(P1.X - P0.X));
        Result.X -= ChRound(Distance * std::cos(A));
        Result.Y -= ChRound(Distance * std::sin(A));
    }
    return Result;
}

double ChDistance(int X, int Y)
{
    // Squaring is done in double, so large coordinates cannot overflow as int.
    return std::sqrt(static_cast<double>(X) * X + static_cast<double>(Y) * Y);
}

void SwapInteger(int& A, int& B) { std::swap(A, B); }
void SwapDouble(double& A, double& B) { std::swap(A, B); }

// ------------------------------------------------------------------ smooth stretch

namespace {

// Weight is in thousandths, so the weights of one output pixel add up to about 1000.
struct TContributor {
    int Pixel;
    int Weight;
};

float LanczosFilter(float X)
{
    if (X == 0.0f)
        return 1.0f;
    if (std::fabs(X) >= 3.0f)
        return 0.0f;
    const float T = static_cast<float>(M_PI) * X;
    return (std::sin(T) / T) * (std::sin(T / 3.0f) / (T / 3.0f));
}

float TriangleFilter(float X)
{
    // A linear tent with a support of 1 pixel.
    X = std::fabs(X);
    return X < 1.0f ? 1.0f - X : 0.0f;
}

std::vector<std::vector<TContributor>> Contributors(int SourceSize, int DestSize, TSmoothStretchOption Option)
{
    // The best-quality option uses the Lanczos filter with a reach of 3 source pixels; every other
    // option uses the tent with a reach of 1.
    const double Support = Option == ssBestQuality ? 3.0 : 1.0;
    auto Filter = [Option](double X) {
        return Option == ssBestQuality ? LanczosFilter(static_cast<float>(X)) : TriangleFilter(static_cast<float>(X));
    };
    double Scale;
    if (DestSize == 1)
        Scale = 1.0 / SourceSize;   // one pixel: the average around the source's middle
    else if (SourceSize == 1)
        Scale = DestSize;
    else
        Scale = static_cast<double>(DestSize - 1) / (SourceSize - 1);

    // Taps past the edges are reflected: −1 reads pixel 1, SourceSize reads SourceSize−1, and the
    // clamp catches anything still out of range.
    auto Mirror = [SourceSize](int J) {
        if (J < 0)
            J = -J;
        else if (J >= SourceSize)
            J = 2 * SourceSize - J - 1;
        return std::clamp(J, 0, SourceSize - 1);
    };

    std::vector<std::vector<TContributor>> Result(static_cast<size_t>(DestSize));
    for (int I = 0; I < DestSize; ++I) {
        const double Centre = DestSize == 1 ? (SourceSize - 1) / 2.0 : I / Scale;
        std::vector<TContributor>& List = Result[static_cast<size_t>(I)];
        // When enlarging, the filter runs in source pixels.
        if (Scale >= 1) {
            for (int J = static_cast<int>(std::floor(Centre - Support)); J <= static_cast<int>(std::ceil(Centre + Support)); ++J) {
                const int W = ChRound(Filter(Centre - J) * 1000.0);
                if (W != 0)
                    List.push_back({Mirror(J), W});
            }
        } else {
            // When shrinking, the window widens to Support/Scale and the weights are multiplied by
            // Scale, so their sum stays near 1000.
            const double Width = Support / Scale;
            for (int J = static_cast<int>(std::floor(Centre - Width)); J <= static_cast<int>(std::ceil(Centre + Width)); ++J) {
                const int W = ChRound(Filter((Centre - J) * Scale) * Scale * 1000.0);
                if (W != 0)
                    List.push_back({Mirror(J), W});
            }
        }
    }
    return Result;
}

uint8_t ClampComponent(int64_t Sum)
{
    // Lanczos weights can be negative, so sums may fall below 0 or go above 255000; both are
    // clamped. Division truncates, so 127999 gives 127.
    if (Sum > 255000)
        return 255;
    if (Sum < 0)
        return 0;
    return static_cast<uint8_t>(Sum / 1000);
}

// Pixels are fetched through PixelAt, so the same code weighs a row of the source and a column of
// the work bitmap.
uint32_t WeightedPixel(const std::vector<TContributor>& List, const std::function<uint32_t(int)>& PixelAt)
{
    int64_t R = 0, G = 0, B = 0;
    for (const TContributor& C : List) {
        const uint32_t P = PixelAt(C.Pixel);
        R += static_cast<int64_t>((P >> 16) & 0xFF) * C.Weight;
        G += static_cast<int64_t>((P >> 8) & 0xFF) * C.Weight;
        B += static_cast<int64_t>(P & 0xFF) * C.Weight;
    }
    return 0xFF000000u | (static_cast<uint32_t>(ClampComponent(R)) << 16)
         | (static_cast<uint32_t>(ClampComponent(G)) << 8) | ClampComponent(B);
}

} // namespace

void SmoothStretch(TBitmap* Source, TBitmap* Dest, TSmoothStretchOption Option)
{
    // Null bitmaps return silently, while a bitmap with no pixels throws.
    if (Source == nullptr || Dest == nullptr)
        return;
    if (Source->Width() <= 0 || Source->Height() <= 0)
        throw Exception("SmoothStretch: Source bitmap too small");
    if (Dest->Width() <= 0 || Dest->Height() <= 0)
        throw Exception("SmoothStretch: Destination bitmap too small");

    const int SW = Source->Width(), SH = Source->Height();
    const int DW = Dest->Width(), DH = Dest->Height();
    // The work bitmap is Dest wide and Source high: the first pass stretches each row, and the
    // second stretches each column of that result into Dest. Dest keeps its size, which sets the
    // output size.
    TBitmap Work(DW, SH);

    const auto Across = Contributors(SW, DW, Option);
    for (int Row = 0; Row < SH; ++Row) {
        const uint32_t* In = Source->ScanLine(Row);
        uint32_t* Out = Work.ScanLine(Row);
        for (int X = 0; X < DW; ++X)
            Out[X] = WeightedPixel(Across[static_cast<size_t>(X)], [In](int J) { return In[J]; });
    }
    const auto Down = Contributors(SH, DH, Option);
    for (int Col = 0; Col < DW; ++Col) {
        for (int Y = 0; Y < DH; ++Y)
            Dest->ScanLine(Y)[Col] =
                WeightedPixel(Down[static_cast<size_t>(Y)], [&Work, Col](int J) { return Work.ScanLine(J)[Col]; });
    }
}

// ------------------------------------------------------------------ picture

TChPicture::TChPicture() = default;
TChPicture::~TChPicture() = default;

TBitmap* TChPicture::Bitmap()
{
    // Created empty on first use. Width and Height report 0 without creating it.
    if (!FBitmap)
        FBitmap = std::make_unique<TBitmap>();
    return FBitmap.get();
}

int TChPicture::Width() const { return FBitmap ? FBitmap->Width() : 0; }
int TChPicture::Height() const { return FBitmap ? FBitmap->Height() : 0; }

void TChPicture::Assign(TPersistent* Source)
{
    // Self-assignment returns early, without firing Changed.
    if (Source == this)
        return;
    TGraphic* Graphic = nullptr;
    if (auto* Picture = dynamic_cast<TChPicture*>(Source))
        Graphic = Picture->Graphic();
    else if (auto* AGraphic = dynamic_cast<TGraphic*>(Source))
        Graphic = AGraphic;
    else if (Source != nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // A null source, or a picture with no graphic, drops the bitmap. Changed fires whether or not
    // anything actually differed.
    if (Graphic == nullptr)
        FBitmap.reset();
    else
        Bitmap()->Assign(Graphic);
    Changed();
}

void TChPicture::Changed()
{
    if (OnChange)
        OnChange(this);
}

// ------------------------------------------------------------------ pens

TChartPen::TChartPen(TNotifyEvent AOnChange)
{
    OnChange = std::move(AOnChange);
}

void TChartPen::Assign(TPersistent* Source)
{
    if (auto* Other = dynamic_cast<TChartPen*>(Source)) {
        // The chart-only fields are copied first; TPen::Assign then copies the base pen.
        TChartPenFields::operator=(*Other);
    }
    TPen::Assign(Source);
}

void TChartPen::SetEndStyle(TPenEndStyle Value)
{
    // Each setter calls Changed only when the value really changes.
    if (FEndStyle != Value) {
        FEndStyle = Value;
        Changed();
    }
}

void TChartPen::SetSmallDots(bool Value)
{
    if (FSmallDots != Value) {
        FSmallDots = Value;
        Changed();
    }
}

void TChartPen::SetVisible(bool Value)
{
    if (FVisible != Value) {
        FVisible = Value;
        Changed();
    }
}

// The kinds below take their own defaults before the owner's handler is
// installed, so an owner is never called back from its own constructor.
TChartHiddenPen::TChartHiddenPen(TNotifyEvent AOnChange)
{
    // DefaultVisible records the hidden default, which is set before OnChange exists.
    DefaultVisible = false;
    SetVisible(false);
    OnChange = std::move(AOnChange);
}

TDottedGrayPen::TDottedGrayPen(TNotifyEvent AOnChange)
{
    SetColor(clGray);
    SetStyle(psDot);
    OnChange = std::move(AOnChange);
}

TDarkGrayPen::TDarkGrayPen(TNotifyEvent AOnChange)
{
    SetColor(clGray);
    OnChange = std::move(AOnChange);
}

TWhitePen::TWhitePen(TNotifyEvent AOnChange)
{
    SetColor(clWhite);
    OnChange = std::move(AOnChange);
}

// ------------------------------------------------------------------ brushes

TChartBrush::TChartBrush(TNotifyEvent AOnChange)
{
    SetColor(clSeriesDefault);
    OnChange = std::move(AOnChange);
}

TChartBrush::~TChartBrush() = default;

void TChartBrush::Assign(TPersistent* Source)
{
    // The image is copied only from another chart brush. Image() creates this brush's picture even
    // when the source has none, and assigning a missing image then drops its bitmap.
    if (auto* Other = dynamic_cast<TChartBrush*>(Source))
        if (Other != this)
            Image()->Assign(Other->FImage.get());
    TBrush::Assign(Source);
}

void TChartBrush::Clear()
{
    const bool HadImage = FImage != nullptr;
    FImage.reset();
    // When the style is not clear yet, SetStyle takes care of it. Changed is called directly only
    // when the style was already clear and an image was dropped.
    if (Style() != bsClear)
        SetStyle(bsClear);
    else if (HadImage)
        Changed();
}

TChPicture* TChartBrush::Image()
{
    if (!FImage) {
        FImage = std::make_unique<TChPicture>();
        // Any change to the picture is reported as a change of the brush. The brush owns the
        // picture, so the captured this never outlives it.
        FImage->OnChange = [this](TObject*) { Changed(); };
    }
    return FImage.get();
}

void TChartBrush::SetImage(TChPicture* Value)
{
    // The picture is copied, not adopted; the caller keeps Value. Null drops the image.
    if (Value != nullptr)
        Image()->Assign(Value);
    else
        FImage.reset();
    Changed();
}

bool TChartBrush::HasImage() const
{
    // True only when a picture exists and holds a non-empty graphic. It does not call Image(), so
    // it never creates one.
    return FImage && FImage->Graphic() != nullptr && !FImage->Graphic()->Empty();
}

// ------------------------------------------------------------------ 3-D view options

TView3DOptions::TView3DOptions(TControl* AOwnerControl) : FOwnerControl(AOwnerControl) {}

void TView3DOptions::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TView3DOptions*>(Source);
    // A source of any other type is ignored. Every field is copied at once, with no Repaint.
    if (Other == nullptr)
        return;
    TView3DOptionsFields::operator=(*Other);
}

void TView3DOptions::Repaint()
{
    if (FOwnerControl != nullptr)
        FOwnerControl->Invalidate();
}

double TView3DOptions::CalcOrthoRatio() const
{
    if (!FOrthogonal)
        return 1.0;
    // Angles above 90 fold to 180−A, so 135 gives tan 45° = 1 and 60 gives about 1.732. Of the
    // whole angles, only 90 trips the cosine test below.
    const int A = FOrthoAngle > 90 ? 180 - FOrthoAngle : FOrthoAngle;
    // Straight up the tangent has no finite value; the projection uses 1 there.
    if (std::cos(A * ChPiStep) < 0.01)
        return 1.0;
    return std::tan(A * ChPiStep);
}

// Shared by the integer setters: it repaints only when the value changes.
void TView3DOptions::SetAndRepaint(int& Field, int Value)
{
    if (Field != Value) {
        Field = Value;
        Repaint();
    }
}

void TView3DOptions::SetElevation(int Value) { SetAndRepaint(FElevation, Value); }
void TView3DOptions::SetFontZoom(int Value) { SetAndRepaint(FFontZoom, Value); }
void TView3DOptions::SetOrthoAngle(int Value) { SetAndRepaint(FOrthoAngle, Value); }
void TView3DOptions::SetPerspective(int Value) { SetAndRepaint(FPerspective, Value); }
void TView3DOptions::SetRotation(int Value) { SetAndRepaint(FRotation, Value); }
void TView3DOptions::SetTilt(int Value) { SetAndRepaint(FTilt, Value); }

void TView3DOptions::SetOrthogonal(bool Value)
{
    if (FOrthogonal != Value) {
        FOrthogonal = Value;
        Repaint();
    }
}

void TView3DOptions::SetZoomText(bool Value)
{
    if (FZoomText != Value) {
        FZoomText = Value;
        Repaint();
    }
}

void TView3DOptions::SetHorizOffset(int Value)
{
    if (FHorizOffset != Value) {
        FHorizOffset = Value;
        Repaint();
        // The flag is true for the horizontal offset and false for the vertical one, and it is
        // raised after the repaint.
        if (OnOffsetChanged)
            OnOffsetChanged(true);
    }
}

void TView3DOptions::SetVertOffset(int Value)
{
    if (FVertOffset != Value) {
        FVertOffset = Value;
        Repaint();
        if (OnOffsetChanged)
            OnOffsetChanged(false);
    }
}

void TView3DOptions::SetZoom(int Value)
{
    if (FZoom != Value) {
        // The handler gets the new value while FZoom still holds the old one.
        if (OnZoomChanging)
            OnZoomChanging(Value);
        FZoom = Value;
        Repaint();
    }
}

// ------------------------------------------------------------------ TChCanvas

namespace {

// Every canvas alive, so that a font that goes away can be taken from the
// canvases that still hold it as their current font.
std::vector<TChCanvas*>& LiveCanvases()
{
    // Never destroyed, so canvases that outlive the statics still unregister.
    static auto* Canvases = new std::vector<TChCanvas*>;
    return *Canvases;
}

} // namespace

TChCanvas::TChCanvas()
{
    // The unit's defaults are read before any state uses them. Binding to nullptr points Pen, Font
    // and Brush at the canvas's own unbound canvas, so they are never null.
    ChCanvasStartUp();
    SetCanvas(nullptr);
    LiveCanvases().push_back(this);
}

TChCanvas::~TChCanvas()
{
    auto& Canvases = LiveCanvases();
    // Unregisters the canvas, so ForgetFont never touches a destroyed canvas.
    Canvases.erase(std::remove(Canvases.begin(), Canvases.end(), this), Canvases.end());
    ChForgetSavedClip(&FUnbound);
}

void TChCanvas::ForgetFont(TChFont* AFont)
{
    // Clears the font from every live canvas, not only this one. Call it before a font is freed,
    // so that no canvas keeps a dangling CurrentFont.
    for (TChCanvas* Canvas : LiveCanvases())
        if (Canvas->CurrentFont == AFont)
            Canvas->CurrentFont = nullptr;
}

void TChCanvas::SetCanvas(TCanvas* Canvas)
{
    // Pen, Font and Brush point into the bound canvas's own objects, so they are read again on
    // every switch. Null falls back to FUnbound.
    ReferenceCanvas = Canvas != nullptr ? Canvas : &FUnbound;
    Pen = ReferenceCanvas->Pen();
    Font = ReferenceCanvas->Font();
    Brush = ReferenceCanvas->Brush();
}

void TChCanvas::ResetState()
{
    Pen->SetColor(clBlack);
    Pen->SetWidth(1);
    Pen->SetStyle(psSolid);
    Brush->SetColor(clWhite);
    Brush->SetStyle(bsSolid);
    Font->SetColor(clBlack);
    Font->SetStyle(TFontStyles{});
    Font->SetCharset(DEFAULT_CHARSET);
    // Uses the font defaults that ChCanvasStartUp set.
    Font->SetName(GetDefaultFontName);
    Font->SetSize(GetDefaultFontSize);
    BlendTransparency = 0;
    CurrentFont = nullptr;
    SetBackColor(clWhite);
    SetBackMode(cbmTransparent);
    SetTextAlign(0);
}

void TChCanvas::AssignVisiblePenColor(TPen* APen, TColor Color)
{
    // A monochrome canvas always draws pens in black.
    if (Monochrome())
        Color = clBlack;
    if (auto* ChartPen = AsChartPen(APen)) {
        if (!ChartPen->Visible()) {
            // A hidden chart pen clears this canvas's pen, so lines draw nothing.
            Pen->SetStyle(psClear);
            return;
        }
        if (IsWindowsNT && !SupportsFullRotation()) {
            ChSetChPen(Pen, ChartPen, Color, Handle());
            return;
        }
    }
    // Plain pens, and chart pens not taken by the branch above, are copied as they are, with Color
    // replacing their own colour.
    CopyPen(Pen, *APen);
    Pen->SetColor(Color);
}

void TChCanvas::AssignBrush(TBrush* ABrush, TColor Color)
{
    // The brush's own colour becomes the background, and Color becomes the fill.
    AssignBrushColor(ABrush, Color, ABrush->Color());
}

void TChCanvas::AssignBrushColor(TBrush* ABrush, TColor Color, TColor ABackColor)
{
    // A monochrome canvas always fills in white.
    if (Monochrome())
        Color = clWhite;
    auto* ChartBrush = dynamic_cast<TChartBrush*>(ABrush);
    // An image brush paints its bitmap on an opaque background of ABackColor; Color and the
    // brush's style are not used.
    if (ChartBrush != nullptr && ChartBrush->HasImage()) {
        Brush->SetBitmap(ChartBrush->Image()->Bitmap());
        Brush->SetStyle(bsSolid);
        SetBackMode(cbmOpaque);
        SetBackColor(ABackColor);
        return;
    }
    if (Brush->Bitmap() != nullptr)
        Brush->SetBitmap(nullptr);
    // Each property is set only when it differs from the canvas's current one.
    if (Brush->Color() != Color)
        Brush->SetColor(Color);
    if (Brush->Style() != ABrush->Style())
        Brush->SetStyle(ABrush->Style());
    // A background of clNone makes hatch gaps transparent; any other colour fills them.
    if (ABackColor == clNone)
        SetBackMode(cbmTransparent);
    else {
        SetBackMode(cbmOpaque);
        SetBackColor(ABackColor);
    }
}

void TChCanvas::InternalDark(TColor Color, uint8_t Quantity)
{
    const TColor Dark = ApplyDark(Color, Quantity);
    // With a non-solid brush, the background behind the pattern is darkened instead of the brush
    // colour.
    if (Brush->Style() != bsSolid)
        SetBackColor(Dark);
    else
        Brush->SetColor(Dark);
}

// Draws Width nested bevels, with TopColor on the top-left edges and BottomColor on the
// bottom-right. R shrinks by one each round and is left as the area inside the frame: {0,0,10,10}
// with Width 2 becomes {2,2,8,8}.
void TChCanvas::Frame3D(TRect& R, TColor TopColor, TColor BottomColor, int Width)
{
    Pen->SetWidth(1);
    Pen->SetStyle(psSolid);
    // Right and Bottom are pulled in by one while the lines are drawn and put back at the end.
    --R.Right;
    --R.Bottom;
    for (int I = 0; I < Width; ++I) {
        Pen->SetColor(TopColor);
        const TPoint Top[3] = {{R.Left, R.Bottom}, {R.Left, R.Top}, {R.Right, R.Top}};
        Polyline(Top, 3);
        Pen->SetColor(BottomColor);
        const TPoint Bottom[3] = {{R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left - 1, R.Bottom}};
        Polyline(Bottom, 3);
        InflateRect(R, -1, -1);
    }
    ++R.Right;
    ++R.Bottom;
}

int TChCanvas::TextWidth(const std::string& Text)
{
    int Result = ReferenceCanvas->TextWidth(Text);
    // A font with a shadow widens the text by the size of the shadow's horizontal offset,
    // whichever way it points.
    if (CurrentFont != nullptr && CurrentFont->HasShadow())
        Result += std::abs(CurrentFont->Shadow()->HorizSize());
    return Result;
}

int TChCanvas::TextHeight(const std::string& Text)
{
    int Result = ReferenceCanvas->TextHeight(Text);
    if (CurrentFont != nullptr && CurrentFont->HasShadow())
        Result += std::abs(CurrentFont->Shadow()->VertSize());
    return Result;
}

void TChCanvas::ClipRectangle(const TRect& R, int RoundSize)
{
    // The previous clip is saved first, so UnClipCanvas on ReferenceCanvas restores it.
    SaveClipOf(ReferenceCanvas);
    ReferenceCanvas->SelectClipRoundRect(R, RoundSize, RoundSize, RGN_AND);
}

void TChCanvas::ClipEllipse(const TRect& R, bool Inverted)
{
    // An inverted ellipse is XORed into the current clip without saving it. It relies on the save
    // made by an earlier clip call on this canvas.
    if (Inverted) {
        ReferenceCanvas->SelectClipEllipse(R, RGN_XOR);
        return;
    }
    SaveClipOf(ReferenceCanvas);
    ReferenceCanvas->SelectClipEllipse(R, RGN_AND);
}

void TChCanvas::ClipPolygon(const TPoint* Points, int NumPoints)
{
    // A copy: the caller's points stay as they are.
    const std::vector<TPoint> Device(Points, Points + std::max(NumPoints, 0));
    // A negative count gives an empty polygon.
    SaveClipOf(ReferenceCanvas);
    ReferenceCanvas->SelectClipPolygon(Device, RGN_AND);
}

TChBlend* TChCanvas::BeginBlending(const TRect& R, int Transparency)
{
    // Transparency is clamped to 0..100, so 150 becomes 100. The caller owns the returned blend
    // until it passes it to EndBlending.
    BlendTransparency = std::clamp(Transparency, 0, 100);
    auto* Blend = new TChBlend(this, R);
    Blend->Transparency = BlendTransparency;
    return Blend;
}

void TChCanvas::EndBlending(TChBlend* Blend)
{
    if (Blend == nullptr)
        return;
    // Blends at the level stored when blending began, then deletes the blend. A null blend is
    // ignored.
    Blend->DoBlend(Blend->Transparency);
    delete Blend;
}

void TChCanvas::Lines(const TPoint* Ends, int Count)
{
    // Ends are taken in pairs, and an odd last point is ignored: a Count of 5 draws 2 lines.
    for (int K = 0; K + 1 < Count; K += 2)
        Line(Ends[K].X, Ends[K].Y, Ends[K + 1].X, Ends[K + 1].Y);
}

void TChCanvas::Rectangles(const TRect* Rects, int Count)
{
    for (int K = 0; K < Count; ++K)
        Rectangle(Rects[K]);
}

// ------------------------------------------------------------------ TCanvas3D

void TCanvas3D::Assign(TCanvas3D* Source)
{
    // Only the monochrome setting is copied.
    if (Source != nullptr)
        SetMonochrome(Source->Monochrome());
}

void TCanvas3D::FrontPlaneBegin()
{
    // Calls are counted, so nested pairs disable rotation once. Rotation comes back only when the
    // outermost FrontPlaneEnd runs, so every Begin needs a matching End.
    if (RotationLockCount == 0)
        DisableRotation();
    ++RotationLockCount;
}

void TCanvas3D::FrontPlaneEnd()
{
    --RotationLockCount;
    if (RotationLockCount == 0)
        EnableRotation();
}

TRect TCanvas3D::CalcRect3D(const TRect& R, int Z)
{
    // Only two corners are projected. Under rotation this may not bound the projected rectangle;
    // RectFromRectZ projects all four corners.
    const TPoint A = Calculate3DPosition(R.Left, R.Top, Z);
    const TPoint B = Calculate3DPosition(R.Right, R.Bottom, Z);
    return {A.X, A.Y, B.X, B.Y};
}

TFourPoints TCanvas3D::FourPointsFromRect(const TRect& R, int Z)
{
    return {Calculate3DPosition(R.Left, R.Top, Z), Calculate3DPosition(R.Right, R.Top, Z),
            Calculate3DPosition(R.Right, R.Bottom, Z), Calculate3DPosition(R.Left, R.Bottom, Z)};
}

TRect TCanvas3D::RectFromRectZ(const TRect& R, int Z)
{
    const TFourPoints P = FourPointsFromRect(R, Z);
    // The bounds of the four projected corners, with Right and Bottom one past the largest
    // coordinate, as RectFromPolygon gives.
    return RectFromPolygon(P.data(), 4);
}
