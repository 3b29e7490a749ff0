// The published properties of the chart classes (what a stored form holds
// of pens, brushes, fonts, gradients, shadows, shapes, titles, walls, the
// legend, axes, marks, series, tools and the chart itself), the values they
// store besides ("BorderStyle", the older zoom names, "PrintMargins",
// "ShadowColor", "ShadowSize", "BackColor", "ColorPaletteIndex", "Multiplier",
// "AxisID", the marks' "Items"), the stored children of a chart, and the
// registration of the classes a stored chart form creates.
//
// Defaults are those the classes construct with; where an owner gives a part
// another value the part keeps that default beside it (the Default... fields
// and Is...Stored rules), so a new chart writes nothing but its bounds.
#include "chart/axes/ChAxesList.h"
#include "chart/axes/ChAxisGridPen.h"
#include "chart/axes/ChAxisItems.h"
#include "chart/axes/ChAxisTitle.h"
#include "chart/axes/ChCustomAxes.h"
#include "chart/axes/ChDepthAxis.h"
#include "chart/db/DBChart.h"
#include "chart/engine/ChFunctions.h"
#include "chart/engine/ChMarks.h"
#include "chart/panel/ChLegend.h"
#include "chart/panel/Chart.h"
#include "chart/series/ChartRegistry.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesArea.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesLine.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/ChCustomToolAxis.h"
#include "chart/tools/ChCustomToolSeries.h"
#include "chart/tools/ChToolList.h"
#include "platform/core/ScopeGuard.h"
#include "platform/streaming/Filer.h"
#include "platform/streaming/PublishedProps.h"
#include "platform/streaming/Streams.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Names written in place of the pen's end-style values. Like every map in this group, it is a
// function-local static, so it is built once on the first call and every later call returns the
// same object.
const TIdentMap& PenEndStyleIdents()
{
    static const TIdentMap M = TIdentMap::Names({"esRound", "esSquare", "esFlat"});
    return M;
}

const TIdentMap& GradientDirectionIdents()
{
    // Ten names for gradient directions. Gradients default to gdTopBottom, while the marks and
    // legend gradients redeclare their default as gdRightLeft.
    static const TIdentMap M =
        TIdentMap::Names({"gdTopBottom", "gdBottomTop", "gdLeftRight", "gdRightLeft", "gdFromCenter",
                          "gdFromTopLeft", "gdFromBottomLeft", "gdRadial", "gdDiagonalUp", "gdDiagonalDown"});
    return M;
}

// Names for the zoom direction. TChZoom::Publish defaults it to tzdBoth.
const TIdentMap& ZoomDirectionIdents()
{
    static const TIdentMap M = TIdentMap::Names({"tzdHorizontal", "tzdVertical", "tzdBoth"});
    return M;
}

// Shared by the zoom's MouseButton (default mbLeft) and the chart's ScrollMouseButton (default
// mbRight).
const TIdentMap& MouseButtonIdents()
{
    static const TIdentMap M = TIdentMap::Names({"mbLeft", "mbRight", "mbMiddle"});
    return M;
}

const TIdentMap& BackImageModeIdents()
{
    static const TIdentMap M = TIdentMap::Names({"pbmStretch", "pbmTile", "pbmCenter", "pbmCustom"});
    return M;
}

const TIdentMap& PanningModeIdents()
{
    static const TIdentMap M = TIdentMap::Names({"pmNone", "pmHorizontal", "pmVertical", "pmBoth"});
    return M;
}

// Shared by the panel's MarginUnits and the axis's PositionUnits; both default to muPercent.
const TIdentMap& UnitsIdents()
{
    static const TIdentMap M = TIdentMap::Names({"muPercent", "muPixels"});
    return M;
}

// Shared by the panel's BevelInner and BevelOuter and by the shape's Bevel, each with its own
// default.
const TIdentMap& BevelIdents()
{
    static const TIdentMap M = TIdentMap::Names({"bvNone", "bvLowered", "bvRaised", "bvSpace"});
    return M;
}

const TIdentMap& ObjectShapeStyleIdents()
{
    static const TIdentMap M = TIdentMap::Names({"fosRectangle", "fosRoundRectangle"});
    return M;
}

// Shared by the chart title's Alignment (default taCenter) and the legend title's TextAlignment
// (default taLeftJustify).
const TIdentMap& AlignmentIdents()
{
    static const TIdentMap M = TIdentMap::Names({"taLeftJustify", "taRightJustify", "taCenter"});
    return M;
}

const TIdentMap& LegendAlignmentIdents()
{
    static const TIdentMap M = TIdentMap::Names({"laLeft", "laRight", "laTop", "laBottom"});
    return M;
}

const TIdentMap& LegendStyleIdents()
{
    static const TIdentMap M = TIdentMap::Names({"lsAuto", "lsSeries", "lsValues", "lsLastValues"});
    return M;
}

const TIdentMap& CheckBoxesStyleIdents()
{
    static const TIdentMap M = TIdentMap::Names({"cbsCheck", "cbsRadio"});
    return M;
}

const TIdentMap& LegendTextStyleIdents()
{
    static const TIdentMap M =
        TIdentMap::Names({"ltsPlain", "ltsLeftValue", "ltsRightValue", "ltsLeftPercent", "ltsRightPercent",
                          "ltsXValue", "ltsValue", "ltsPercent", "ltsXAndValue", "ltsXAndPercent"});
    return M;
}

const TIdentMap& SymbolPositionIdents()
{
    static const TIdentMap M = TIdentMap::Names({"spLeft", "spRight"});
    return M;
}

const TIdentMap& SymbolSizeIdents()
{
    static const TIdentMap M = TIdentMap::Names({"lcsPercent", "lcsPixels"});
    return M;
}

// Names for the marks' Style. TSeriesMarks::Publish defaults it to smsLabel.
const TIdentMap& MarksStyleIdents()
{
    static const TIdentMap M =
        TIdentMap::Names({"smsValue", "smsPercent", "smsLabel", "smsLabelPercent", "smsLabelValue", "smsLegend",
                          "smsPercentTotal", "smsLabelPercentTotal", "smsXValue", "smsXY"});
    return M;
}

const TIdentMap& ListOrderIdents()
{
    static const TIdentMap M = TIdentMap::Names({"loNone", "loAscending", "loDescending"});
    return M;
}

// Names for a series' HorizAxis, default aBottomAxis. VertAxisIdents below plays the same part for
// VertAxis, default aLeftAxis.
const TIdentMap& HorizAxisIdents()
{
    static const TIdentMap M = TIdentMap::Names({"aTopAxis", "aBottomAxis", "aBothHorizAxis", "aCustomHorizAxis"});
    return M;
}

const TIdentMap& VertAxisIdents()
{
    static const TIdentMap M = TIdentMap::Names({"aLeftAxis", "aRightAxis", "aBothVertAxis", "aCustomVertAxis"});
    return M;
}

const TIdentMap& AxisLabelStyleIdents()
{
    static const TIdentMap M = TIdentMap::Names({"talAuto", "talNone", "talValue", "talMark", "talText"});
    return M;
}

const TIdentMap& AxisLabelAlignIdents()
{
    static const TIdentMap M = TIdentMap::Names({"alDefault", "alOpposite"});
    return M;
}

// A colour stored as a name (clRed) or a number.
TColor ReadColorValue(TReader* R)
{
    // An identifier must be a known colour name. Any other value is read as a 64-bit integer, so
    // its range can be checked before it is narrowed to TColor.
    if (R->NextValue() == vaIdent) {
        const std::string Name = R->ReadIdent();
        TColor C = clBlack;
        // C starts as clBlack and is replaced only when IdentToColor finds the name; an unknown
        // name goes to the reader's Error.
        if (!IdentToColor(Name, C))
            R->Error("\"" + Name + "\" names no colour");
        return C;
    }
    const int64_t V = R->ReadInt64();
    // Worked example: 2147483647 passes and is cast unchanged, while 2147483648 or -2147483649
    // fails this check.
    if (V < INT32_MIN || V > INT32_MAX)
        R->Error("colour " + std::to_string(V) + " out of range");
    return static_cast<TColor>(V);
}

// A plain wrapper, so each of the older zoom readers below reads its single Boolean through the
// same call.
bool ReadBooleanOf(TReader* R)
{
    return R->ReadBoolean();
}

void StoredDataSource(TChartSeries& Series, TComponent* Value)
{
    // Used as the DataSource setter while reading. Null always clears the source. A non-null
    // component is set only when the series' TakesStoredDataSource accepts it; otherwise the
    // stored value is dropped without an error.
    if (Value == nullptr || Series.TakesStoredDataSource(Value))
        Series.SetDataSource(Value);
}

}  // namespace

// ------------------------------------------------------------------ pens, brushes, fonts

void TChartPen::Publish(TPublisher<TChartPen>& P)
{
    // The pen's four values have no fixed default. Each is written only when the pen's own
    // Is...Stored rule returns true.
    P.Enumeration("EndStyle", &TChartPen::EndStyle, &TChartPen::SetEndStyle, PenEndStyleIdents())
        .Stored(&TChartPen::IsEndStyleStored);
    // Width is redeclared without a default, so the IsWidthStored rule alone decides whether it is
    // written.
    P.Redeclare("Width").NoDefault().Stored(&TChartPen::IsWidthStored);
    P.Boolean("SmallDots", &TChartPen::SmallDots, &TChartPen::SetSmallDots).Stored(&TChartPen::IsSmallDotsStored);
    P.Boolean("Visible", &TChartPen::Visible, &TChartPen::SetVisible).Stored(&TChartPen::IsVisibleStored);
}

// Adds nothing to what its base publishes.
void TChartHiddenPen::Publish(TPublisher<TChartHiddenPen>&) {}

// Only the defaults change: this pen writes Color only when it is not clGray, and Style only when
// it is not psDot.
void TDottedGrayPen::Publish(TPublisher<TDottedGrayPen>& P)
{
    P.Redeclare("Color").Default(clGray);
    P.Redeclare("Style").Default(psDot);
}

void TDarkGrayPen::Publish(TPublisher<TDarkGrayPen>& P)
{
    P.Redeclare("Color").Default(clGray);
}

void TWhitePen::Publish(TPublisher<TWhitePen>& P)
{
    P.Redeclare("Color").Default(clWhite);
}

// An untouched chart brush keeps clSeriesDefault and so writes no Color.
void TChartBrush::Publish(TPublisher<TChartBrush>& P)
{
    P.Redeclare("Color").Default(clSeriesDefault);
}

void TChZoomPen::Publish(TPublisher<TChZoomPen>& P)
{
    // The zoom pen's colour has no fixed default; IsColorStored alone decides whether it is
    // written.
    P.Redeclare("Color").NoDefault().Stored(&TChZoomPen::IsColorStored);
}

void TChZoomBrush::Publish(TPublisher<TChZoomBrush>& P)
{
    P.Redeclare("Color").Default(clWhite);
    P.Redeclare("Style").Default(bsClear);
}

// The four inherited font values lose their defaults and follow the font's own rules. The
// Gradient, OutLine and Shadow parts are written only when the font reports having them.
void TChFont::Publish(TPublisher<TChFont>& P)
{
    P.Redeclare("Color").NoDefault().Stored(&TChFont::IsColorStored);
    P.Redeclare("Height").NoDefault().Stored(&TChFont::IsHeightStored);
    P.Redeclare("Name").NoDefault().Stored(&TChFont::IsNameStored);
    P.Redeclare("Style").NoDefault().Stored(&TChFont::IsStyleStored);
    P.Object("Gradient", &TChFont::Gradient).Stored(&TChFont::HasGradient);
    // InterCharSize is the only plain font value here with a fixed default, which is 0.
    P.Integer("InterCharSize", &TChFont::InterCharSize, &TChFont::SetInterCharSize).Default(0);
    P.Object("OutLine", &TChFont::OutLine).Stored(&TChFont::HasOutLine);
    P.Object("Shadow", &TChFont::Shadow).Stored(&TChFont::HasShadow);
}

// Each 3D option has a fixed default. Worked example: a view with Elevation 345, Rotation 345,
// Zoom 100 and Tilt 0 writes none of these four.
void TView3DOptions::Publish(TPublisher<TView3DOptions>& P)
{
    using V = TView3DOptions;
    P.Integer("Elevation", &V::Elevation, &V::SetElevation).Default(345);
    P.Integer("FontZoom", &V::FontZoom, &V::SetFontZoom).Default(100);
    P.Integer("HorizOffset", &V::HorizOffset, &V::SetHorizOffset).Default(0);
    P.Integer("OrthoAngle", &V::OrthoAngle, &V::SetOrthoAngle).Default(45);
    P.Boolean("Orthogonal", &V::Orthogonal, &V::SetOrthogonal).Default(true);
    P.Integer("Perspective", &V::Perspective, &V::SetPerspective).Default(15);
    P.Integer("Rotation", &V::Rotation, &V::SetRotation).Default(345);
    P.Integer("Tilt", &V::Tilt, &V::SetTilt).Default(0);
    P.Integer("VertOffset", &V::VertOffset, &V::SetVertOffset).Default(0);
    P.Integer("Zoom", &V::Zoom, &V::SetZoom).Default(100);
    P.Boolean("ZoomText", &V::ZoomText, &V::SetZoomText).Default(true);
}

void TCustomChGradient::Publish(TPublisher<TCustomChGradient>& P)
{
    using G = TCustomChGradient;
    // Balance defaults to 50. A new gradient is invisible and runs from clWhite to clYellow, with
    // no middle colour (clNone).
    P.Integer("Balance", &G::Balance, &G::SetBalance).Default(50);
    P.Enumeration("Direction", &G::Direction, &G::SetDirection, GradientDirectionIdents()).Default(gdTopBottom);
    // The colour values carry ColorIdents, so a colour can be written as a name or as a number,
    // matching what ReadColorValue accepts.
    P.Integer("EndColor", &G::EndColor, &G::SetEndColor).Idents(ColorIdents()).Default(clYellow);
    P.Integer("MidColor", &G::MidColor, &G::SetMidColor).Idents(ColorIdents()).Default(clNone);
    P.Integer("RadialX", &G::RadialX, &G::SetRadialX).Default(0);
    P.Integer("RadialY", &G::RadialY, &G::SetRadialY).Default(0);
    P.Integer("StartColor", &G::StartColor, &G::SetStartColor).Idents(ColorIdents()).Default(clWhite);
    P.Boolean("Visible", &G::Visible, &G::SetVisible).Default(false);
}

void TChFontGradient::Publish(TPublisher<TChFontGradient>& P)
{
    // Outline defaults to false and is written only when set.
    P.Boolean("Outline", &TChFontGradient::Outline, &TChFontGradient::SetOutline).Default(false);
}

void TSeriesMarksGradient::Publish(TPublisher<TSeriesMarksGradient>& P)
{
    // Marks gradients start from gdRightLeft and run clSilver to clWhite, so an untouched marks
    // gradient writes none of these three values.
    P.Redeclare("Direction").Default(gdRightLeft);
    P.Redeclare("EndColor").Default(clWhite);
    P.Redeclare("StartColor").Default(clSilver);
}

void TChartLegendGradient::Publish(TPublisher<TChartLegendGradient>& P)
{
    // The legend gradient uses the same three defaults as the marks gradient above.
    P.Redeclare("Direction").Default(gdRightLeft);
    P.Redeclare("EndColor").Default(clWhite);
    P.Redeclare("StartColor").Default(clSilver);
}

void TChShadow::Publish(TPublisher<TChShadow>& P)
{
    using S = TChShadow;
    // Color, HorizSize and VertSize follow the shadow's own stored rules, while Smooth (true) and
    // Transparency (0) compare with fixed defaults.
    P.Integer("Color", &S::Color, &S::SetColor).Idents(ColorIdents()).Stored(&S::IsColorStored);
    P.Integer("HorizSize", &S::HorizSize, &S::SetHorizSize).Stored(&S::IsHorizStored);
    P.Boolean("Smooth", &S::Smooth, &S::SetSmooth).Default(true);
    P.Integer("Transparency", &S::Transparency, &S::SetTransparency).Default(0);
    P.Integer("VertSize", &S::VertSize, &S::SetVertSize).Stored(&S::IsVertStored);
}

// ------------------------------------------------------------------ zoom and back image

void TChPicture::DefineProperties(TFiler* Filer)
{
    // The base properties are defined first, so this class only adds its own.
    TPersistent::DefineProperties(Filer);
    // The picture's bitmap is kept as raw bytes under "Data". It is written only when a bitmap
    // exists and holds an image.
    Filer->DefineBinaryProperty(
        "Data",
        [this](TStream* S) {
            // Reading goes through Bitmap() and then calls Changed() so that users of the picture
            // hear of the new image. The writer can use FBitmap directly because it runs only when
            // the stored flag, which needs a non-null, non-empty FBitmap, is true.
            Bitmap()->LoadFromStream(S);
            Changed();
        },
        [this](TStream* S) { FBitmap->SaveToStream(S); },
        FBitmap != nullptr && !FBitmap->Empty());
}

void TChZoom::Publish(TPublisher<TChZoom>& P)
{
    using Z = TChZoom;
    // Zooming is allowed by default, without animation. AnimatedSteps defaults to 8 and
    // MinimumPixels to 16.
    P.Boolean("Allow", &Z::Allow, &Z::SetAllow).Default(true);
    P.Boolean("Animated", &Z::Animated, &Z::SetAnimated).Default(false);
    P.Integer("AnimatedSteps", &Z::AnimatedSteps, &Z::SetAnimatedSteps).Default(8);
    // Brush and Pen are written only when the zoom reports having them (HasBrush, HasPen).
    P.Object("Brush", &Z::Brush).Stored(&Z::HasBrush);
    P.Enumeration("Direction", &Z::Direction, &Z::SetDirection, ZoomDirectionIdents()).Default(tzdBoth);
    P.Integer("MinimumPixels", &Z::MinimumPixels, &Z::SetMinimumPixels).Default(16);
    P.Enumeration("MouseButton", &Z::MouseButton, &Z::SetMouseButton, MouseButtonIdents()).Default(mbLeft);
    P.Object("Pen", &Z::Pen).Stored(&Z::HasPen);
    P.Boolean("UpLeftZooms", &Z::UpLeftZooms, &Z::SetUpLeftZooms).Default(false);
}

void TBackImage::Publish(TPublisher<TBackImage>& P)
{
    using B = TBackImage;
    // Inside defaults to false, the offsets to 0 and the mode to pbmStretch.
    P.Boolean("Inside", &B::Inside, &B::SetInside).Default(false);
    P.Integer("Left", &B::Left, &B::SetLeft).Default(0);
    P.Integer("Top", &B::Top, &B::SetTop).Default(0);
    P.Enumeration("Mode", &B::Mode, &B::SetMode, BackImageModeIdents()).Default(pbmStretch);
}

// ------------------------------------------------------------------ the panel

void TCustomChPanel::Publish(TPublisher<TCustomChPanel>& P)
{
    using C = TCustomChPanel;
    // The panel's own bevels and the control properties a chart shows (the
    // platform's panel publishes none of them). Docking, the panel's
    // AutoSize and Locked are not kept by the platform's panel.
    P.Enumeration("BevelInner", &C::BevelInner, &C::SetBevelInner, BevelIdents()).Default(bvNone);
    // The outer bevel defaults to bvRaised, with a width of 1 and a border width of 0.
    P.Enumeration("BevelOuter", &C::BevelOuter, &C::SetBevelOuter, BevelIdents()).Default(bvRaised);
    P.Integer("BevelWidth", &C::BevelWidth, &C::SetBevelWidth).Default(1);
    P.Integer("BorderWidth", &C::BorderWidth, &C::SetBorderWidth).Default(0);
    // These helpers publish the control properties that a chart shows, next to the panel's own
    // values.
    PublishDragCursor(P);
    PublishDragMode(P);
    PublishParentShowHint(P);
    PublishPopupMenu(P);
    PublishTabOrder(P);
    P.Boolean("TabStop", &C::TabStop, &C::SetTabStop).Default(false);
    // AutoSize goes through TCustomPanel's accessors rather than the chart panel's.
    P.Boolean("AutoSize", &TCustomPanel::AutoSize, &TCustomPanel::SetAutoSize).Default(false);
    PublishAnchors(P);
    PublishConstraints(P);
    PublishDragKind(P);
    P.Object("Border", &C::Border);
    P.Integer("BorderRound", &C::BorderRound, &C::SetBorderRound).Default(0);
    // The margins default to 4 at top and bottom and 3 at left and right, measured in MarginUnits,
    // which default to muPercent.
    P.Integer("MarginBottom", &C::MarginBottom, &C::SetMarginBottom).Default(4);
    P.Integer("MarginLeft", &C::MarginLeft, &C::SetMarginLeft).Default(3);
    P.Integer("MarginRight", &C::MarginRight, &C::SetMarginRight).Default(3);
    P.Integer("MarginTop", &C::MarginTop, &C::SetMarginTop).Default(4);
    P.Enumeration("MarginUnits", &C::MarginUnits, &C::SetMarginUnits, UnitsIdents()).Default(muPercent);
    P.Boolean("Monochrome", &C::Monochrome, &C::SetMonochrome).Default(false);
    // Printing is proportional by default, and the panel is drawn in 3D with the View3DOptions
    // part.
    P.Boolean("PrintProportional", &C::PrintProportional, &C::SetPrintProportional).Default(true);
    P.Object("Shadow", &C::Shadow);
    P.Boolean("View3D", &C::View3D, &C::SetView3D).Default(true);
    P.Object("View3DOptions", &C::View3DOptions);
}

// "BorderStyle" of older forms: read, never written.
void TCustomChPanel::DefineProperties(TFiler* Filer)
{
    // Base properties first, then the older name.
    TCustomPanelNoCaption::DefineProperties(Filer);
    // The writer is null and the stored flag is false, so "BorderStyle" is only ever read. The
    // identifier is passed to ReadBorderStyle.
    Filer->DefineProperty(
        "BorderStyle", [this](TReader* R) { ReadBorderStyle(R->ReadIdent()); }, nullptr, false);
}

void TCustomChPanelExtended::Publish(TPublisher<TCustomChPanelExtended>& P)
{
    using C = TCustomChPanelExtended;
    // Panning defaults to pmBoth. BackImage and Gradient are written only when the panel reports
    // having them.
    P.Enumeration("AllowPanning", &C::AllowPanning, &C::SetAllowPanning, PanningModeIdents()).Default(pmBoth);
    P.Object("BackImage", &C::BackImage).Stored(&C::HasBackImage);
    P.Object("Gradient", &C::Gradient).Stored(&C::HasGradient);
    P.Object("Zoom", &C::Zoom);
}

// The print margins, and the zoom settings of older forms (read only).
void TCustomChPanelExtended::DefineProperties(TFiler* Filer)
{
    // The base chain also defines "BorderStyle", so an extended panel accepts that name as well.
    TCustomChPanel::DefineProperties(Filer);
    // Each of the three older zoom names is read only (null writer, false stored flag) and passed
    // to its Set... call.
    Filer->DefineProperty(
        "AllowZoom", [this](TReader* R) { SetAllowZoom(ReadBooleanOf(R)); }, nullptr, false);
    Filer->DefineProperty(
        "AnimatedZoom", [this](TReader* R) { SetAnimatedZoom(ReadBooleanOf(R)); }, nullptr, false);
    Filer->DefineProperty(
        "AnimatedZoomSteps", [this](TReader* R) { SetAnimatedZoomSteps(R->ReadInteger()); }, nullptr, false);
    // The margins are a list of exactly four integers, written only when IsPrintMarginsStored() is
    // true.
    Filer->DefineProperty(
        "PrintMargins",
        [this](TReader* R) {
            // Worked example: the list (10, 20, 30, 40) fills V in order and becomes Left 10, Top
            // 20, Right 30, Bottom 40.
            R->ReadListBegin();
            int V[4];
            for (int& X : V)
                X = R->ReadInteger();
            R->ReadListEnd();
            SetPrintMargins(TRect{V[0], V[1], V[2], V[3]});
        },
        [this](TWriter* W) {
            // The writer uses the same order, Left, Top, Right, Bottom, that the reader expects.
            W->WriteListBegin();
            W->WriteInteger(PrintMargins().Left);
            W->WriteInteger(PrintMargins().Top);
            W->WriteInteger(PrintMargins().Right);
            W->WriteInteger(PrintMargins().Bottom);
            W->WriteListEnd();
        },
        IsPrintMarginsStored());
}

// ------------------------------------------------------------------ shapes

void TChCustomShapeBrushPen::Publish(TPublisher<TChCustomShapeBrushPen>& P)
{
    using S = TChCustomShapeBrushPen;
    // Brush and Pen are parts of the shape. Visible defaults to true.
    P.Object("Brush", &S::Brush);
    P.Object("Pen", &S::Pen);
    P.Boolean("Visible", &S::Visible, &S::SetVisible).Default(true);
}

void TChCustomShape::Publish(TPublisher<TChCustomShape>& P)
{
    using S = TChCustomShape;
    // A shape starts with no bevel (bevel width 2), a clWhite colour, the rectangle style and no
    // transparency.
    P.Enumeration("Bevel", &S::Bevel, &S::SetBevel, BevelIdents()).Default(bvNone);
    P.Integer("BevelWidth", &S::BevelWidth, &S::SetBevelWidth).Default(2);
    P.Integer("Color", &S::Color, &S::SetColor).Idents(ColorIdents()).Default(clWhite);
    P.Object("Font", &S::Font);
    // Gradient and Shadow are written only when the shape reports having them.
    P.Object("Gradient", &S::Gradient).Stored(&S::HasGradient);
    P.Object("Shadow", &S::Shadow).Stored(&S::HasShadow);
    P.Enumeration("ShapeStyle", &S::ShapeStyle, &S::SetShapeStyle, ObjectShapeStyleIdents()).Default(fosRectangle);
    // Transparent has no fixed default; IsTransparentStored decides whether it is written.
    P.Boolean("Transparent", &S::Transparent, &S::SetTransparent).Stored(&S::IsTransparentStored);
    P.Integer("Transparency", &S::Transparency, &S::SetTransparency).Default(0);
}

// "ShadowColor" and "ShadowSize" of older forms: read into the shadow, never written.
void TChCustomShape::DefineProperties(TFiler* Filer)
{
    TChCustomShapeBrushPen::DefineProperties(Filer);
    // ShadowColor accepts a colour name or a number through ReadColorValue. ShadowSize is read as
    // an integer.
    Filer->DefineProperty(
        "ShadowColor", [this](TReader* R) { SetShadowColor(ReadColorValue(R)); }, nullptr, false);
    Filer->DefineProperty(
        "ShadowSize", [this](TReader* R) { SetShadowSize(R->ReadInteger()); }, nullptr, false);
}

void TChCustomShapePosition::Publish(TPublisher<TChCustomShapePosition>& P)
{
    using S = TChCustomShapePosition;
    // CustomPosition defaults to false.
    P.Boolean("CustomPosition", &S::CustomPosition, &S::SetCustomPosition).Default(false);
    // Left and Top are written only while CustomPosition is true; otherwise the shape's position
    // is not kept in the form.
    P.Integer("Left", &S::Left, &S::SetLeft).Stored(&S::CustomPosition);
    P.Integer("Top", &S::Top, &S::SetTop).Stored(&S::CustomPosition);
}

// ------------------------------------------------------------------ titles, walls, legend

void TChartTitle::Publish(TPublisher<TChartTitle>& P)
{
    using T = TChartTitle;
    // A title adjusts its frame and is centred by default.
    P.Boolean("AdjustFrame", &T::AdjustFrame, &T::SetAdjustFrame).Default(true);
    P.Enumeration("Alignment", &T::Alignment, &T::SetAlignment, AlignmentIdents()).Default(taCenter);
    P.Object("Text", &T::Text);
    // An alias, so a form's "Frame" value is applied to the title's Pen.
    P.Alias("Frame", "Pen");
}

void TCustomChartWall::Publish(TPublisher<TCustomChartWall>& P)
{
    using W = TCustomChartWall;
    P.Boolean("AutoHide", &W::AutoHide, &W::SetAutoHide).Default(false);
    // The wall colour has no fixed default; IsColorStored decides whether it is written.
    P.Redeclare("Color").NoDefault().Stored(&W::IsColorStored);
    // Dark3D defaults to true, AutoHide to false and Size to 0.
    P.Boolean("Dark3D", &W::Dark3D, &W::SetDark3D).Default(true);
    P.Integer("Size", &W::Size, &W::SetSize).Default(0);
}

void TChartBackWall::Publish(TPublisher<TChartBackWall>&) {}

void TChartRightWall::Publish(TPublisher<TChartRightWall>& P)
{
    // The right wall is hidden by default, so only a visible right wall writes Visible.
    P.Redeclare("Visible").Default(false);
}

void TLegendSymbol::Publish(TPublisher<TLegendSymbol>& P)
{
    using S = TLegendSymbol;
    // The legend symbol starts visible and not squared, on the left side, 20 wide in lcsPercent
    // units, using the default pen.
    P.Boolean("Continuous", &S::Continuous, &S::SetContinuous).Default(false);
    P.Boolean("DefaultPen", &S::DefaultPen, &S::SetDefaultPen).Default(true);
    P.Object("Pen", &S::Pen);
    P.Enumeration("Position", &S::Position, &S::SetPosition, SymbolPositionIdents()).Default(spLeft);
    P.Boolean("Squared", &S::Squared, &S::SetSquared).Default(false);
    P.Boolean("Visible", &S::Visible, &S::SetVisible).Default(true);
    P.Integer("Width", &S::Width, &S::SetWidth).Default(20);
    P.Enumeration("WidthUnits", &S::WidthUnits, &S::SetWidthUnits, SymbolSizeIdents()).Default(lcsPercent);
}

void TLegendTitle::Publish(TPublisher<TLegendTitle>& P)
{
    // TextAlignment defaults to taLeftJustify, unlike the chart title's taCenter.
    P.Object("Text", &TLegendTitle::Text);
    P.Enumeration("TextAlignment", &TLegendTitle::TextAlignment, &TLegendTitle::SetTextAlignment, AlignmentIdents())
        .Default(taLeftJustify);
}

void TCustomChartLegend::Publish(TPublisher<TCustomChartLegend>& P)
{
    using L = TCustomChartLegend;
    // The legend sits at laRight by default, shows up to 10 rows, starts at TopPos 10 and uses the
    // ltsLeftValue text style.
    P.Enumeration("Alignment", &L::Alignment, &L::SetAlignment, LegendAlignmentIdents()).Default(laRight);
    P.Boolean("CheckBoxes", &L::CheckBoxes, &L::SetCheckBoxes).Default(false);
    P.Enumeration("CheckBoxesStyle", &L::CheckBoxesStyle, &L::SetCheckBoxesStyle, CheckBoxesStyleIdents())
        .Default(cbsCheck);
    P.Boolean("CurrentPage", &L::CurrentPage, &L::SetCurrentPage).Default(true);
    P.Object("DividingLines", &L::DividingLines);
    P.Integer("FirstValue", &L::FirstValue, &L::SetFirstValue).Default(0);
    P.Boolean("FontSeriesColor", &L::FontSeriesColor, &L::SetFontSeriesColor).Default(false);
    P.Integer("HorizMargin", &L::HorizMargin, &L::SetHorizMargin).Default(0);
    P.Boolean("Inverted", &L::Inverted, &L::SetInverted).Default(false);
    P.Enumeration("LegendStyle", &L::LegendStyle, &L::SetLegendStyle, LegendStyleIdents()).Default(lsAuto);
    P.Integer("MaxNumRows", &L::MaxNumRows, &L::SetMaxNumRows).Default(10);
    P.Boolean("ResizeChart", &L::ResizeChart, &L::SetResizeChart).Default(true);
    // Series is published as a component property, not as an owned part.
    P.Component("Series", &L::Series, &L::SetSeries);
    P.Object("Symbol", &L::Symbol);
    P.Enumeration("TextStyle", &L::TextStyle, &L::SetTextStyle, LegendTextStyleIdents()).Default(ltsLeftValue);
    P.Object("Title", &L::Title);
    P.Integer("TopPos", &L::TopPos, &L::SetTopPos).Default(10);
    P.Integer("VertMargin", &L::VertMargin, &L::SetVertMargin).Default(0);
    P.Integer("VertSpacing", &L::VertSpacing, &L::SetVertSpacing).Default(0);
    // The older names "ColorWidth" and "Frame" are applied to Symbol.Width and Pen.
    P.Alias("ColorWidth", "Symbol.Width");
    P.Alias("Frame", "Pen");
}

// ------------------------------------------------------------------ marks

void TSeriesMarks::Publish(TPublisher<TSeriesMarks>& P)
{
    using M = TSeriesMarks;
    // Marks default to no angle, no clipping, a single line and drawing every point (DrawEvery 1).
    P.Integer("Angle", &M::Angle, &M::SetAngle).Default(0);
    // Callout and Symbol are written only when the marks report having them.
    P.Object("Callout", &M::Callout).Stored(&M::HasCallout);
    P.Boolean("Clip", &M::Clip, &M::SetClip).Default(false);
    P.Integer("DrawEvery", &M::DrawEvery, &M::SetDrawEvery).Default(1);
    P.Boolean("MultiLine", &M::MultiLine, &M::SetMultiLine).Default(false);
    P.Enumeration("Style", &M::Style, &M::SetStyle, MarksStyleIdents()).Default(smsLabel);
    P.Object("Symbol", &M::Symbol).Stored(&M::HasSymbol);
    // Marks default to clInfoBk instead of the shape's clWhite.
    P.Redeclare("Color").Default(clInfoBk);
    // Visible is compared with the marks' own DefaultVisible field rather than with a fixed
    // default.
    P.Redeclare("Visible").NoDefault().Stored([](M& X) { return X.Visible() != X.DefaultVisible; });
    // The older names "Arrow" and "ArrowLength" are applied to the callout's Arrow and Length.
    P.Alias("Arrow", "Callout.Arrow");
    P.Alias("ArrowLength", "Callout.Length");
}

void TMarksItem::Publish(TPublisher<TMarksItem>& P)
{
    // A single mark item also defaults to clInfoBk, so an item writes Color only when it differs
    // from that.
    P.Redeclare("Color").Default(clInfoBk);
}

namespace {

// The "Items" bytes: a 4-byte little-endian count, then per slot the item's
// stored values between a list-begin byte (1) and an end byte (0): each value
// a name (length byte and bytes) followed by a typed value. Kinds: 2 integer
// (8 bytes), 3 float (8), 4 string (4-byte length and bytes), 5 False,
// 6 True. Only values that differ from their default are written; an empty
// slot is an empty list.
enum : uint8_t { itEnd = 0, itList = 1, itInteger = 2, itFloat = 3, itString = 4, itFalse = 5, itTrue = 6 };
// Upper bound on the item count accepted from a form. Larger counts are rejected before any item
// is read.
constexpr int MaxMarkItems = 1 << 20;
// Upper bound on the number of custom axes accepted from a form.
constexpr int MaxCustomAxes = 1024;

// Appends the "Items" layout to a string that the caller owns. The same layout is used for the
// chart's "CustomAxes".
class TItemWriter {
public:
    // Keeps a reference, so Out must outlive the writer.
    explicit TItemWriter(std::string& Out) : FOut(Out) {}
    void U8(uint8_t V) { FOut.push_back(static_cast<char>(V)); }
    // Little-endian byte order. Worked example: U32(258) appends the bytes 2, 1, 0, 0.
    void U32(uint32_t V)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(V >> (8 * i)));
    }
    void U64(uint64_t V)
    {
        for (int i = 0; i < 8; ++i)
            U8(static_cast<uint8_t>(V >> (8 * i)));
    }
    // A name is one length byte followed by its characters, with no terminator.
    void Name(const std::string& N)
    {
        U8(static_cast<uint8_t>(N.size()));
        FOut += N;
    }
    // Walks the object's published properties. Each written value gets the dotted path from the
    // item down, so a font's colour is written as "Font.Color".
    void Values(TPersistent* Obj, const std::string& Prefix)
    {
        for (const TPropInfo* P : Obj->ClassType()->Properties()) {
            // Aliases are skipped so that a value is never written twice under two names. A
            // property whose stored rule is false is also skipped.
            if (P->IsAlias() || !P->IsStored(Obj))
                continue;
            const std::string Path = Prefix + P->Name();
            if (P->Kind() == tkClass) {
                // Class-kind properties write no value of their own; their stored values are
                // written under the longer path. Recursion stops once a path reaches 200
                // characters.
                if (TPersistent* Sub = P->GetObject(Obj); Sub != nullptr && Path.size() < 200)
                    Values(Sub, Path + ".");
                continue;
            }
            // Component references are not written, and neither are values equal to their default.
            if (P->Kind() == tkComponent || P->IsDefault(Obj))
                continue;
            Name(Path);
            switch (P->Kind()) {
            // A float is written as the 8 raw bytes of the double, little-endian, so it reads back
            // bit for bit.
            case tkFloat: {
                const double D = P->GetFloat(Obj);
                uint64_t Bits;
                std::memcpy(&Bits, &D, sizeof Bits);
                U8(itFloat);
                U64(Bits);
                break;
            }
            case tkString: {
                const std::string S = P->GetString(Obj);
                U8(itString);
                U32(static_cast<uint32_t>(S.size()));
                FOut += S;
                break;
            }
            case tkEnumeration:
                // Booleans are recognised by their ident map's address and written as a single
                // kind byte with no payload.
                if (P->Idents() == &BooleanIdentMap()) {
                    U8(P->GetOrd(Obj) ? itTrue : itFalse);
                    break;
                }
                [[fallthrough]];
            // Integers, other enumerations and sets are all written as an 8-byte ordinal.
            default:
                U8(itInteger);
                U64(static_cast<uint64_t>(P->GetOrd(Obj)));
            }
        }
    }

private:
    std::string& FOut;
};

// Parses bytes in the writer's layout and applies them to live objects. Every error throws
// EReadError naming the source and the byte offset.
class TItemReader {
public:
    // Keeps a reference to Bytes, so the string must outlive the reader.
    TItemReader(const std::string& Bytes, std::string Where) : FBytes(Bytes), FWhere(std::move(Where)) {}
    [[noreturn]] void Fail(const std::string& What) const
    {
        throw EReadError(FWhere + ": " + What + " (byte " + std::to_string(FPos) + ")");
    }
    // FPos never passes the string's size, so this subtraction cannot wrap.
    void Need(size_t N) const
    {
        if (FBytes.size() - FPos < N)
            Fail("cut short");
    }
    uint8_t U8()
    {
        Need(1);
        return static_cast<uint8_t>(FBytes[FPos++]);
    }
    uint32_t U32()
    {
        Need(4);
        uint32_t V = 0;
        for (int i = 0; i < 4; ++i)
            V |= static_cast<uint32_t>(static_cast<uint8_t>(FBytes[FPos++])) << (8 * i);
        return V;
    }
    uint64_t U64()
    {
        Need(8);
        uint64_t V = 0;
        for (int i = 0; i < 8; ++i)
            V |= static_cast<uint64_t>(static_cast<uint8_t>(FBytes[FPos++])) << (8 * i);
        return V;
    }
    // Copies N bytes and moves past them. The check in Need comes first, so a short read throws
    // instead of copying less.
    std::string Text(size_t N)
    {
        Need(N);
        std::string S = FBytes.substr(FPos, N);
        FPos += N;
        return S;
    }
    size_t Remaining() const { return FBytes.size() - FPos; }
    // Skips an empty list; false (nothing read) when the next list holds values.
    bool SkipEmptyList()
    {
        // Looks at the next two bytes without consuming them unless they are a list byte followed
        // by an end byte.
        if (Remaining() < 2 || FBytes[FPos] != itList || FBytes[FPos + 1] != itEnd)
            return false;
        FPos += 2;
        return true;
    }

    // One item's values up to its end byte.
    void Values(TPersistent* Item)
    {
        // Each item must open with the list byte.
        if (U8() != itList)
            Fail("item list expected");
        for (;;) {
            // The end byte doubles as a zero name length, so a zero length ends the item. A name
            // can therefore never be empty.
            const uint8_t Len = U8();
            if (Len == itEnd)
                return;
            const std::string Path = Text(Len);
            const TPropInfo* P = nullptr;
            // The path is resolved before the kind byte is read, so an unknown name fails at once.
            TPersistent* Obj = Find(Item, Path, P);
            const uint8_t Kind = U8();
            Set(Obj, P, Path, Kind);
        }
    }

private:
    // Follows a dotted path one segment at a time. It returns the object that holds the last
    // segment and sets Found to that segment's property. Worked example: "Font.Color" steps into
    // the item's Font and returns it, with Found set to Color.
    TPersistent* Find(TPersistent* Obj, const std::string& Path, const TPropInfo*& Found)
    {
        size_t Start = 0;
        for (int Depth = 0; Depth < 16; ++Depth) {
            const size_t Dot = Path.find('.', Start);
            const std::string Name = Path.substr(Start, Dot == std::string::npos ? std::string::npos : Dot - Start);
            const TPropInfo* P = GetPropInfo(Obj, Name);
            // An alias or an unknown name fails; aliases are never written, so they are never
            // expected here.
            if (P == nullptr || P->IsAlias())
                Fail("unknown property " + Path);
            if (Dot == std::string::npos) {
                Found = P;
                return Obj;
            }
            // Every segment before the last must be a class-kind property whose part exists.
            if (P->Kind() != tkClass || P->GetObject(Obj) == nullptr)
                Fail(Path + " names no part");
            Obj = P->GetObject(Obj);
            Start = Dot + 1;
        }
        // Reached only when a path has more than 16 segments.
        Fail("path too deep: " + Path);
    }

    // Checks the value kind against the property's kind before any payload is read. A mismatch
    // fails with the path and leaves the object unchanged.
    void Set(TPersistent* Obj, const TPropInfo* P, const std::string& Path, uint8_t Kind)
    {
        switch (Kind) {
        case itFalse:
        case itTrue:
            if (P->Kind() != tkEnumeration || P->Idents() != &BooleanIdentMap())
                Fail(Path + " is not a Boolean");
            // Booleans carry no payload; the kind byte itself is the value.
            P->SetOrd(Obj, Kind == itTrue);
            return;
        case itFloat: {
            if (P->Kind() != tkFloat)
                Fail(Path + " is not a number");
            const uint64_t Bits = U64();
            double D;
            std::memcpy(&D, &Bits, sizeof D);
            P->SetFloat(Obj, D);
            return;
        }
        case itString: {
            if (P->Kind() != tkString)
                Fail(Path + " is not a text");
            // The length is checked here so that the error names the path; Text would also refuse
            // a short read.
            const uint32_t N = U32();
            if (N > Remaining())
                Fail(Path + " cut short");
            P->SetString(Obj, Text(N));
            return;
        }
        case itInteger: {
            // The 8 bytes are read before the property kind is checked, so a failure below is
            // reported after the payload.
            const auto V = static_cast<int64_t>(U64());
            switch (P->Kind()) {
            case tkInteger:
                // Integers must lie within the property's own MinValue to MaxValue range.
                if (V < P->MinValue() || V > P->MaxValue())
                    Fail(Path + " out of range");
                break;
            case tkEnumeration:
                // An enumeration value must have a name in the property's map.
                if (P->Idents()->ToIdent(V) == nullptr)
                    Fail(Path + " holds no value of its kind");
                break;
            case tkSet:
                // Every set bit must name an element. Worked example: 5 sets bits 0 and 2, so both
                // must have names.
                for (int B = 0; B < 64; ++B)
                    if ((static_cast<uint64_t>(V) >> B & 1u) && P->Idents()->ToIdent(B) == nullptr)
                        Fail(Path + " holds an unknown element");
                break;
            default:
                Fail(Path + " is not a number");
            }
            P->SetOrd(Obj, V);
            return;
        }
        default:
            Fail("unknown value kind " + std::to_string(Kind) + " of " + Path);
        }
    }

    // A reference to the caller's bytes, the label used in errors, and the read offset.
    const std::string& FBytes;
    std::string FWhere;
    size_t FPos = 0;
};

}  // namespace

// "Items": the marks of single points styled apart.
void TSeriesMarks::DefineProperties(TFiler* Filer)
{
    TChCustomShape::DefineProperties(Filer);
    // Used is one past the highest slot that holds an item. Worked example: items in slots 0 and 3
    // give 4, so slots 1 and 2 are written as empty lists.
    int Used = 0;
    for (int i = 0; i < FItems.Count(); ++i)
        if (FItems.Has(i))
            Used = i + 1;
    // Nothing is written when no slot holds an item. Used is captured by value here, when the
    // properties are defined.
    Filer->DefineBinaryProperty(
        "Items",
        [this](TStream* S) {
            // The reader takes every byte left in the stream as the property's data.
            const int64_t Left = S->Size() - S->Position();
            std::string Bytes(static_cast<size_t>(std::max<int64_t>(Left, 0)), '\0');
            if (!Bytes.empty() && S->Read(Bytes.data(), Left) != Left)
                throw EReadError("Marks.Items: stream read failed");
            TItemReader R(Bytes, "Marks.Items");
            // The unsigned count is taken as an int32, so a count with its high bit set is
            // negative and is handled like zero below.
            const auto Count = static_cast<int32_t>(R.U32());
            // The items are cleared before the count is checked, so a form with a zero count ends
            // with no items.
            FItems.Clear();
            // LoadingCustom stays false when no items follow. It is set true only after the count
            // passes its checks.
            FItems.LoadingCustom = false;
            if (Count < 1)
                return;
            // Every slot takes at least its two list bytes.
            if (Count > MaxMarkItems || static_cast<uint64_t>(Count) * 2 > R.Remaining())
                R.Fail(std::to_string(Count) + " items do not fit");
            // Worked example for the check above: 3 slots with only 5 bytes left fail, since 3 × 2
            // = 6 > 5.
            FItems.LoadingCustom = true;
            // Empty slots are skipped without calling FItems.Get, so only styled slots are filled.
            for (int i = 0; i < Count; ++i)
                if (!R.SkipEmptyList())
                    R.Values(FItems.Get(i));
        },
        [this, Used](TStream* S) {
            std::string Out;
            TItemWriter W(Out);
            // The count comes first, then Used lists in slot order.
            W.U32(static_cast<uint32_t>(Used));
            for (int i = 0; i < Used; ++i) {
                W.U8(itList);
                // A slot without an item is written as a bare list byte and end byte, which
                // SkipEmptyList consumes when the form is read.
                if (FItems.Has(i))
                    W.Values(FItems.Get(i), "");
                W.U8(itEnd);
            }
            S->WriteBuffer(Out.data(), static_cast<int64_t>(Out.size()));
        },
        Used > 0);
}

// ------------------------------------------------------------------ value lists, series

void TChartValueList::Publish(TPublisher<TChartValueList>& P)
{
    using L = TChartValueList;
    // DateTime has no fixed default; IsDateTimeStored decides whether it is written.
    P.Boolean("DateTime", &L::DateTime, &L::SetDateTime).Stored(&L::IsDateTimeStored);
    // The positions are kept in order unless the form says otherwise.
    P.Enumeration("Order", &L::Order, &L::SetOrder, ListOrderIdents()).Stored([](L& X) {
        // The positions list is the one the host series returns from NotMandatoryValueList. Its
        // default order is loAscending; every other list, or a list with no host, defaults to
        // loNone. Worked example: a positions list kept at loAscending writes no Order.
        const bool Positions = X.HostSeries() != nullptr && X.HostSeries()->NotMandatoryValueList() == &X;
        return X.Order() != (Positions ? loAscending : loNone);
    });
    P.String("ValueSource", &L::ValueSource, &L::SetValueSource).Default("");
}

// "Multiplier" of older forms: read and discarded (with a word to the developer).
void TChartValueList::DefineProperties(TFiler* Filer)
{
    // Base properties first, then the older name.
    TPersistent::DefineProperties(Filer);
    // The float is passed to ReadMultiplier. The null writer and false stored flag mean it is
    // never written back.
    Filer->DefineProperty(
        "Multiplier", [this](TReader* R) { ReadMultiplier(R->ReadFloat()); }, nullptr, false);
}

void TCustomChartElement::Publish(TPublisher<TCustomChartElement>& P)
{
    // Elements are active by default, so only an inactive one writes Active.
    P.Boolean("Active", &TCustomChartElement::Active, &TCustomChartElement::SetActive).Default(true);
}

void TCustomChartSeries::Publish(TPublisher<TCustomChartSeries>& P)
{
    using S = TCustomChartSeries;
    // Series appear in the legend by default and have an empty title.
    P.Boolean("ShowInLegend", &S::ShowInLegend, &S::SetShowInLegend).Default(true);
    P.String("Title", &S::Title, &S::SetTitle).Default("");
}

void TChartSeries::Publish(TPublisher<TChartSeries>& P)
{
    using S = TChartSeries;
    P.Boolean("ColorEachPoint", &S::ColorEachPoint, &S::SetColorEachPoint).Default(false);
    P.String("ColorSource", &S::ColorSource, &S::SetColorSource).Default("");
    // Cursor is a plain field, reached through lambdas. Its value is written with CursorIdents and
    // defaults to crDefault.
    P.Integer("Cursor", [](S& X) { return X.Cursor; }, [](S& X, TCursor V) { X.Cursor = V; })
        .Idents(CursorIdents())
        .Default(crDefault);
    // DataSource is written only when the series has exactly one data source. With none, or with
    // two or more, it is left out. StoredDataSource decides what is accepted on reading.
    P.Component("DataSource", &S::DataSource, &StoredDataSource).Stored([](S& X) {
        return X.DataSources().Count() == 1;
    });
    // Depth is read from its field and set through SetDepth. The default -1 keeps an untouched
    // depth out of the form.
    P.Integer("Depth", [](S& X) { return X.Depth; }, &S::SetDepth).Default(-1);
    P.Enumeration("HorizAxis", &S::HorizAxis, &S::SetHorizAxis, HorizAxisIdents()).Default(aBottomAxis);
    P.Object("Marks", &S::Marks);
    // Both format strings are compared with the library's message defaults
    // (ChMsg_DefPercentFormat, ChMsg_DefValueFormat) rather than with a fixed literal.
    P.String("PercentFormat", &S::PercentFormat, &S::SetPercentFormat)
        .Stored([](S& X) { return X.PercentFormat() != ChMsg_DefPercentFormat; });
    // The series colour is written as a name or a number, only when IsColorStored allows it.
    P.Integer("SeriesColor", &S::SeriesColor, &S::SetSeriesColor)
        .Idents(ColorIdents())
        .Stored(&S::IsColorStored);
    P.String("ValueFormat", &S::ValueFormat, &S::SetValueFormat)
        .Stored([](S& X) { return X.ValueFormat() != ChMsg_DefValueFormat; });
    P.Enumeration("VertAxis", &S::VertAxis, &S::SetVertAxis, VertAxisIdents()).Default(aLeftAxis);
    P.String("XLabelsSource", &S::XLabelsSource, &S::SetXLabelsSource).Default("");
    // The X and Y value lists are parts of the series, each following the Order and DateTime rules
    // above.
    P.Object("XValues", &S::XValues);
    P.Object("YValues", &S::YValues);
}

void TFastLineSeries::Publish(TPublisher<TFastLineSeries>& P)
{
    using S = TFastLineSeries;
    // A fast line repaints automatically, draws every point and ignores nulls by default. Stairs
    // and InvertedStairs are off.
    P.Boolean("AutoRepaint", &S::AutoRepaint, &S::SetAutoRepaint).Default(true);
    P.Boolean("DrawAllPoints", &S::DrawAllPoints, &S::SetDrawAllPoints).Default(true);
    P.Boolean("FastPen", &S::FastPen, &S::SetFastPen).Default(false);
    P.Boolean("IgnoreNulls", &S::IgnoreNulls, &S::SetIgnoreNulls).Default(true);
    P.Boolean("InvertedStairs", &S::InvertedStairs, &S::SetInvertedStairs).Default(false);
    P.Object("LinePen", &S::LinePen);
    P.Boolean("Stairs", &S::Stairs, &S::SetStairs).Default(false);
}

// ------------------------------------------------------------------ axes

void TChartAxisTitle::Publish(TPublisher<TChartAxisTitle>& P)
{
    using T = TChartAxisTitle;
    // The axis title angle is compared with its own DefaultAngle field, not with a fixed number.
    P.Integer("Angle", &T::Angle, &T::SetAngle).Stored([](T& X) { return X.Angle() != X.DefaultAngle; });
    P.String("Caption", &T::Caption, &T::SetCaption).Default("");
}

void TChartAxis::Publish(TPublisher<TChartAxis>& P)
{
    using A = TChartAxis;
    // An axis scales itself by default; both automatic limits are on.
    P.Boolean("Automatic", &A::Automatic, &A::SetAutomatic).Default(true);
    P.Boolean("AutomaticMaximum", &A::AutomaticMaximum, &A::SetAutomaticMaximum).Default(true);
    P.Boolean("AutomaticMinimum", &A::AutomaticMinimum, &A::SetAutomaticMinimum).Default(true);
    P.Object("Axis", &A::Axis);
    P.String("AxisValuesFormat", &A::AxisValuesFormat, &A::SetAxisValuesFormat)
        .Stored(&A::IsAxisValuesFormatStored);
    P.String("DateTimeFormat", &A::DateTimeFormat, &A::SetDateTimeFormat).Default("");
    // The float limits and positions (EndPosition, StartPosition, Maximum, Minimum,
    // LogarithmicBase, PositionPercent, ZPosition) each follow their own stored rule.
    P.Float("EndPosition", &A::EndPosition, &A::SetEndPosition).Stored(&A::IsEndStored);
    P.Boolean("ExactDateTime", &A::ExactDateTime, &A::SetExactDateTime).Default(true);
    P.Object("Grid", &A::Grid);
    P.Boolean("GridCentered", &A::GridCentered, &A::SetGridCentered).Default(false);
    // Horizontal and OtherSide are written only for custom axes, which the IsCustom rule selects.
    P.Boolean("Horizontal", &A::Horizontal, &A::SetHorizontal).Stored(&A::IsCustom);
    P.Float("Increment", &A::Increment, &A::SetIncrement).Default(0);
    P.Boolean("Inverted", &A::Inverted, &A::SetInverted).Default(false);
    P.Boolean("Labels", &A::Labels, &A::SetLabels).Default(true);
    P.Enumeration("LabelsAlign", &A::LabelsAlign, &A::SetLabelsAlign, AxisLabelAlignIdents()).Default(alDefault);
    P.Boolean("LabelsAlternate", &A::LabelsAlternate, &A::SetLabelsAlternate).Default(false);
    P.Integer("LabelsAngle", &A::LabelsAngle, &A::SetLabelsAngle).Default(0);
    P.Boolean("LabelsExponent", &A::LabelsExponent, &A::SetLabelsExponent).Default(false);
    P.Object("LabelsFont", &A::LabelsFont);
    P.Boolean("LabelsMultiLine", &A::LabelsMultiLine, &A::SetLabelsMultiLine).Default(false);
    P.Boolean("LabelsOnAxis", &A::LabelsOnAxis, &A::SetLabelsOnAxis).Default(true);
    // Labels are 10 apart by default. Ticks are 4 long, minor ticks 2, and there are 3 minor ticks
    // per interval.
    P.Integer("LabelsSeparation", &A::LabelsSeparation, &A::SetLabelsSeparation).Default(10);
    P.Integer("LabelsSize", &A::LabelsSize, &A::SetLabelsSize).Default(0);
    P.Enumeration("LabelStyle", &A::LabelStyle, &A::SetLabelStyle, AxisLabelStyleIdents()).Default(talAuto);
    P.Boolean("Logarithmic", &A::Logarithmic, &A::SetLogarithmic).Default(false);
    P.Float("LogarithmicBase", &A::LogarithmicBase, &A::SetLogarithmicBase).Stored(&A::IsLogBaseStored);
    P.Float("Maximum", &A::Maximum, &A::SetMaximum).Stored(&A::IsMaxStored);
    P.Integer("MaximumOffset", &A::MaximumOffset, &A::SetMaximumOffset).Default(0);
    P.Float("Minimum", &A::Minimum, &A::SetMinimum).Stored(&A::IsMinStored);
    P.Integer("MinimumOffset", &A::MinimumOffset, &A::SetMinimumOffset).Default(0);
    P.Object("MinorGrid", &A::MinorGrid);
    P.Integer("MinorTickCount", &A::MinorTickCount, &A::SetMinorTickCount).Default(3);
    P.Integer("MinorTickLength", &A::MinorTickLength, &A::SetMinorTickLength).Default(2);
    P.Object("MinorTicks", &A::MinorTicks);
    P.Boolean("OtherSide", &A::OtherSide, &A::SetOtherSide).Stored(&A::IsCustom);
    P.Float("PositionPercent", &A::PositionPercent, &A::SetPositionPercent).Stored(&A::IsPosStored);
    P.Enumeration("PositionUnits", &A::PositionUnits, &A::SetPosUnits, UnitsIdents()).Default(muPercent);
    P.Boolean("RoundFirstLabel", &A::RoundFirstLabel, &A::SetRoundFirstLabel).Default(true);
    P.Float("StartPosition", &A::StartPosition, &A::SetStartPosition).Stored(&A::IsStartStored);
    P.Integer("TickInnerLength", &A::TickInnerLength, &A::SetTickInnerLength).Default(0);
    P.Integer("TickLength", &A::TickLength, &A::SetTickLength).Default(4);
    P.Boolean("TickOnLabelsOnly", &A::TickOnLabelsOnly, &A::SetTickOnLabelsOnly).Default(true);
    P.Object("Ticks", &A::Ticks);
    P.Object("TicksInner", &A::TicksInner);
    P.Object("Title", &A::Title);
    P.Integer("TitleSize", &A::TitleSize, &A::SetTitleSize).Default(0);
    P.Boolean("Visible", &A::Visible, &A::SetVisible).Default(true);
    P.Float("ZPosition", &A::ZPosition, &A::SetZPosition).Stored(&A::IsZStored);
}

// The depth axes are hidden until asked for.
void TChartDepthAxis::Publish(TPublisher<TChartDepthAxis>& P)
{
    P.Redeclare("Visible").Default(false);
}

// ------------------------------------------------------------------ tools

void TChCustomToolSeries::Publish(TPublisher<TChCustomToolSeries>& P)
{
    // Series is a component property; it names the series that the tool works on.
    P.Component("Series", &TChCustomToolSeries::Series, &TChCustomToolSeries::SetSeries);
}

// "AxisID": the axis's place in its chart's axes list.
void TChCustomToolAxis::DefineProperties(TFiler* Filer)
{
    // Base properties first, then the axis index.
    TChCustomTool::DefineProperties(Filer);
    Filer->DefineProperty(
        "AxisID",
        [this](TReader* R) {
            // The index is checked against the parent chart's axes list before ReadAxisID sees it.
            // A tool without FParent, or an index outside 0 to Count - 1, goes to the reader's
            // Error.
            const int Index = R->ReadInteger();
            if (FParent == nullptr || Index < 0 || Index >= FParent->AxesList().Count())
                R->Error("AxisID " + std::to_string(Index) + " names no axis of the chart");
            // Worked example: a chart with 5 axes in its list accepts AxisID 0 to 4 and rejects 5
            // or -1.
            ReadAxisID(Index);
        },
        [this](TWriter* W) { W->WriteInteger(AxisID()); }, IsAxisIDStored() && AxisID() >= 0);
}

// ------------------------------------------------------------------ the chart

void TCustomAxisPanel::Publish(TPublisher<TCustomAxisPanel>& P)
{
    using C = TCustomAxisPanel;
    // Axes are drawn behind the series and shown by default. The 3D depth is 15 percent and the
    // chart starts on page 1.
    P.Boolean("AxisBehind", &C::AxisBehind, &C::SetAxisBehind).Default(true);
    P.Boolean("AxisVisible", &C::AxisVisible, &C::SetAxisVisible).Default(true);
    P.Object("BottomAxis", &C::BottomAxis);
    P.Integer("Chart3DPercent", &C::Chart3DPercent, &C::Set3DPercent).Default(15);
    P.Boolean("ClipPoints", &C::ClipPoints, &C::SetClipPoints).Default(true);
    P.Object("DepthAxis", &C::DepthAxis);
    P.Object("DepthTopAxis", &C::DepthTopAxis);
    P.Object("LeftAxis", &C::LeftAxis);
    // MaxPointsPerPage defaults to 0, and ScaleLastPage to true.
    P.Integer("MaxPointsPerPage", &C::MaxPointsPerPage, &C::SetMaxPointsPerPage).Default(0);
    P.Integer("Page", &C::Page, &C::SetPage).Default(1);
    P.Object("RightAxis", &C::RightAxis);
    P.Boolean("ScaleLastPage", &C::ScaleLastPage, &C::SetScaleLastPage).Default(true);
    P.Object("TopAxis", &C::TopAxis);
    P.Boolean("View3DWalls", &C::View3DWalls, &C::SetView3DWalls).Default(true);
}

void TCustomChart::Publish(TPublisher<TCustomChart>& P)
{
    using C = TCustomChart;
    // The walls, titles and legend are parts of the chart, each with the defaults its own class
    // publishes.
    P.Object("BackWall", &C::BackWall);
    P.Object("BottomWall", &C::BottomWall);
    P.Object("Foot", &C::Foot);
    P.Object("LeftWall", &C::LeftWall);
    P.Object("Legend", &C::Legend);
    P.Object("RightWall", &C::RightWall);
    // ScrollMouseButton is a plain field reached through lambdas. It defaults to mbRight so that
    // it does not clash with the zoom's default mbLeft.
    P.Enumeration("ScrollMouseButton", [](C& X) { return X.ScrollMouseButton; },
                  [](C& X, TMouseButton V) { X.ScrollMouseButton = V; }, MouseButtonIdents())
        .Default(mbRight);
    P.Object("SubFoot", &C::SubFoot);
    P.Object("SubTitle", &C::SubTitle);
    P.Object("Title", &C::Title);
    // "Frame" on a chart is applied to the back wall's pen.
    P.Alias("Frame", "BackWall.Pen");
}

// "BackColor" of older forms (read only) and "ColorPaletteIndex".
void TCustomChart::DefineProperties(TFiler* Filer)
{
    // Base properties first, then the chart's extra names.
    TCustomAxisPanel::DefineProperties(Filer);
    // BackColor is read only, accepts a name or a number, and goes to SetBackColor.
    Filer->DefineProperty(
        "BackColor", [this](TReader* R) { SetBackColor(ReadColorValue(R)); }, nullptr, false);
    Filer->DefineProperty(
        "ColorPaletteIndex",
        [this](TReader* R) {
            // The index is stored as read. A palette is applied only for a value above 0, and only
            // a value above 0 is written back.
            ColorPaletteIndex = R->ReadInteger();
            if (ColorPaletteIndex > 0)
                TColorPalettes::ApplyPalette(this, ColorPaletteIndex);
        },
        [this](TWriter* W) { W->WriteInteger(ColorPaletteIndex); }, ColorPaletteIndex > 0);
    // The user's axes, in the layout of the marks' "Items" (one list of
    // stored values per axis), read before the series that name them.
    Filer->DefineBinaryProperty(
        "CustomAxes",
        [this](TStream* S) {
            // As with the marks' items, every byte left in the stream is taken as this property's
            // data.
            const int64_t Left = S->Size() - S->Position();
            std::string Bytes(static_cast<size_t>(std::max<int64_t>(Left, 0)), '\0');
            if (!Bytes.empty() && S->Read(Bytes.data(), Left) != Left)
                throw EReadError("CustomAxes: stream read failed");
            TItemReader R(Bytes, "CustomAxes");
            const auto Count = static_cast<int32_t>(R.U32());
            // Unlike the marks' items, a negative count fails instead of being treated as empty,
            // and the axes are cleared only after this check passes.
            if (Count < 0 || Count > MaxCustomAxes || static_cast<uint64_t>(Count) * 2 > R.Remaining())
                R.Fail(std::to_string(Count) + " axes do not fit");
            CustomAxes().Clear();
            // Each axis must have a list. Values accepts a list byte followed at once by the end
            // byte, which gives an axis with nothing changed from its construction.
            for (int i = 0; i < Count; ++i)
                R.Values(CustomAxes().Add());
        },
        [this](TStream* S) {
            std::string Out;
            TItemWriter W(Out);
            // Every custom axis is written, in list order, so Add on reading rebuilds them in the
            // same order.
            W.U32(static_cast<uint32_t>(CustomAxes().Count()));
            for (int i = 0; i < CustomAxes().Count(); ++i) {
                W.U8(itList);
                W.Values(CustomAxes().Get(i), "");
                W.U8(itEnd);
            }
            S->WriteBuffer(Out.data(), static_cast<int64_t>(Out.size()));
        },
        CustomAxes().Count() > 0);
}

// Any control placed on the chart, then every series of the chart and
// every tool, whoever owns them (a report chart's series may belong to its
// printable); read back, they belong to the chart's child owner.
void TCustomChart::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    // Controls placed on the chart are passed first.
    GetChildControls(Proc, Root);
    // Series are passed after the controls and before any tool, so in a written form every series
    // comes ahead of every tool.
    for (int i = 0; i < SeriesCount(); ++i)
        Proc(Series(i));
    // Tools come last, in the order of the chart's tool list.
    for (int i = 0; i < Tools().Count(); ++i)
        Proc(Tools()[i]);
}

// Registers the classes that a stored chart form may create by name. The parts (axis titles, axes,
// depth axes, marks) are registered in the first call, and the chart, the series kinds, the
// functions and the tools in the second.
void RegisterChartClasses()
{
    RegisterClasses({TChartAxisTitle::StaticClass(), TChartAxis::StaticClass(), TChartDepthAxis::StaticClass(),
                     TSeriesMarks::StaticClass()});
    // TDBChart and every series, function and tool class named here can be created from a form.
    RegisterClasses({TChart::StaticClass(), TDBChart::StaticClass(), TChartSeries::StaticClass(),
                     TFastLineSeries::StaticClass(), TLineSeries::StaticClass(), THorizLineSeries::StaticClass(),
                     TPointSeries::StaticClass(), TAreaSeries::StaticClass(), THorizAreaSeries::StaticClass(),
                     TBarSeries::StaticClass(), THorizBarSeries::StaticClass(), TPieSeries::StaticClass(),
                     TChFunction::StaticClass(), TChMovingFunction::StaticClass(), TChCustomTool::StaticClass(),
                     TChCustomToolSeries::StaticClass(), TChCustomToolAxis::StaticClass()});
}

namespace {

// The library's start-up: its classes are registered before the program
// reads any form. Every chart and series class refers to its property
// table in this unit (TCustomAxisPanel::Publish, TChartSeries::Publish), so
// a program that holds a chart or a series links this unit, and with it
// this registration, even from a static library.
const bool ChartClassesRegistered = (RegisterChartClasses(), true);

}  // namespace
