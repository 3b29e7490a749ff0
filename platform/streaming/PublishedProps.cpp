/*
 * Builds the name tables that turn property values into identifiers and back (colors, pen, brush
 * and font settings, charsets, alignment, cursors, anchors, drag modes), and states in each
 * class's Publish which properties are streamed, through which getter and setter, with which
 * default and under what stored condition. The two color helpers wrap ColorIdents with a success
 * flag instead of a null name. The menu classes are registered while static objects are
 * initialised, before any form is read. TWinControl::GetChildren and GetChildControls decide which
 * block a control is written in: the block of its parent control when that parent is in the form,
 * and otherwise the block of its owner.
 */
#include "platform/streaming/PublishedProps.h"

const TIdentMap& ColorIdents()
{
    // A function-local static is built once, on the first call, and returned by reference, so
    // every caller and every Publish table shares the same map.
    static const TIdentMap M{
        {clBlack, "clBlack"},
        {clMaroon, "clMaroon"},
        {clGreen, "clGreen"},
        {clOlive, "clOlive"},
        {clNavy, "clNavy"},
        {clPurple, "clPurple"},
        {clTeal, "clTeal"},
        {clGray, "clGray"},
        {clSilver, "clSilver"},
        {clRed, "clRed"},
        {clLime, "clLime"},
        {clYellow, "clYellow"},
        {clBlue, "clBlue"},
        {clFuchsia, "clFuchsia"},
        {clAqua, "clAqua"},
        {clWhite, "clWhite"},
        {clMoneyGreen, "clMoneyGreen"},
        {clSkyBlue, "clSkyBlue"},
        {clCream, "clCream"},
        {clMedGray, "clMedGray"},
        {clLtGray, "clLtGray"},
        {clDkGray, "clDkGray"},
        {clScrollBar, "clScrollBar"},
        {clBackground, "clBackground"},
        {clActiveCaption, "clActiveCaption"},
        {clInactiveCaption, "clInactiveCaption"},
        {clMenu, "clMenu"},
        {clWindow, "clWindow"},
        {clWindowFrame, "clWindowFrame"},
        {clMenuText, "clMenuText"},
        {clWindowText, "clWindowText"},
        {clCaptionText, "clCaptionText"},
        {clActiveBorder, "clActiveBorder"},
        {clInactiveBorder, "clInactiveBorder"},
        {clAppWorkSpace, "clAppWorkSpace"},
        {clHighlight, "clHighlight"},
        {clHighlightText, "clHighlightText"},
        {clBtnFace, "clBtnFace"},
        {clBtnShadow, "clBtnShadow"},
        {clGrayText, "clGrayText"},
        {clBtnText, "clBtnText"},
        {clInactiveCaptionText, "clInactiveCaptionText"},
        {clBtnHighlight, "clBtnHighlight"},
        {cl3DDkShadow, "cl3DDkShadow"},
        {cl3DLight, "cl3DLight"},
        {clInfoText, "clInfoText"},
        {clInfoBk, "clInfoBk"},
        {clHotLight, "clHotLight"},
        {clGradientActiveCaption, "clGradientActiveCaption"},
        {clGradientInactiveCaption, "clGradientInactiveCaption"},
        {clMenuHighlight, "clMenuHighlight"},
        {clMenuBar, "clMenuBar"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
    };
    return M;
}

// Returns false for any color with no entry here, such as a plain RGB value, and then leaves Ident
// as it was, so the caller must write a number instead.
bool ColorToIdent(TColor Color, std::string& Ident)
{
    const char* Name = ColorIdents().ToIdent(Color);
    if (!Name)
        return false;
    Ident = Name;
    return true;
}

// Color is written only when the name is found. The int64_t value is narrowed to TColor.
bool IdentToColor(const std::string& Ident, TColor& Color)
{
    int64_t V = 0;
    if (!ColorIdents().ToValue(Ident, V))
        return false;
    Color = static_cast<TColor>(V);
    return true;
}

// The names are given without values, so TIdentMap::Names derives the values from the list itself.
// Inserting or reordering entries can change which stored name reads back as which value.
const TIdentMap& PenStyleIdents()
{
    static const TIdentMap M = TIdentMap::Names(
        {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame", "psAlternate"});
    return M;
}

const TIdentMap& PenModeIdents()
{
    static const TIdentMap M =
        TIdentMap::Names({"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                          "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask",
                          "pmNotMask", "pmXor", "pmNotXor"});
    return M;
}

const TIdentMap& PenEndCapIdents()
{
    static const TIdentMap M = TIdentMap::Names({"pecRound", "pecSquare", "pecFlat"});
    return M;
}

const TIdentMap& PenJoinStyleIdents()
{
    static const TIdentMap M = TIdentMap::Names({"pjsRound", "pjsBevel", "pjsMiter"});
    return M;
}

const TIdentMap& BrushStyleIdents()
{
    static const TIdentMap M = TIdentMap::Names(
        {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"});
    return M;
}

const TIdentMap& FontStyleIdents()
{
    static const TIdentMap M = TIdentMap::Names({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return M;
}

const TIdentMap& FontPitchIdents()
{
    static const TIdentMap M = TIdentMap::Names({"fpDefault", "fpVariable", "fpFixed"});
    return M;
}

// Only these four charset constants have names. Any other charset has no identifier in this table.
const TIdentMap& CharsetIdents()
{
    static const TIdentMap M{
        {ANSI_CHARSET, "ANSI_CHARSET"},
        {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
        {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
        {OEM_CHARSET, "OEM_CHARSET"},
    };
    return M;
}

const TIdentMap& AlignIdents()
{
    static const TIdentMap M = TIdentMap::Names({"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"});
    return M;
}

// Each cursor is paired with its own constant, as in ColorIdents, so the values do not depend on
// the order of the entries.
const TIdentMap& CursorIdents()
{
    static const TIdentMap M{
        {crDefault, "crDefault"},   {crNone, "crNone"},         {crArrow, "crArrow"},
        {crCross, "crCross"},       {crIBeam, "crIBeam"},       {crSizeNESW, "crSizeNESW"},
        {crSizeNS, "crSizeNS"},     {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
        {crUpArrow, "crUpArrow"},   {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
        {crNoDrop, "crNoDrop"},     {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},
        {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"}, {crNo, "crNo"},
        {crAppStart, "crAppStart"}, {crHelp, "crHelp"},         {crHandPoint, "crHandPoint"},
        {crSizeAll, "crSizeAll"},
    };
    return M;
}

const TIdentMap& AnchorIdents()
{
    static const TIdentMap M = TIdentMap::Names({"akLeft", "akTop", "akRight", "akBottom"});
    return M;
}

const TIdentMap& DragModeIdents()
{
    static const TIdentMap M = TIdentMap::Names({"dmManual", "dmAutomatic"});
    return M;
}

const TIdentMap& DragKindIdents()
{
    static const TIdentMap M = TIdentMap::Names({"dkDrag", "dkDock"});
    return M;
}

namespace {

// Kept file-local because only TPopupMenu::Publish uses it.
const TIdentMap& PopupAlignmentIdents()
{
    static const TIdentMap M = TIdentMap::Names({"paLeft", "paRight", "paCenter"});
    return M;
}

// A form that holds menus reads them back.
const bool MenuClassesRegistered =
    (RegisterClasses({TMainMenu::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass()}), true);

}  // namespace

// ------------------------------------------------------------------ tables

void TPen::Publish(TPublisher<TPen>& P)
{
    // Color is an Integer property that also carries ColorIdents, while Mode, Style, EndCap and
    // JoinStyle are enumerations bound to their own tables.
    P.Integer("Color", &TPen::Color, &TPen::SetColor).Default(clBlack).Idents(ColorIdents());
    P.Enumeration("Mode", &TPen::Mode, &TPen::SetMode, PenModeIdents()).Default(pmCopy);
    P.Enumeration("Style", &TPen::Style, &TPen::SetStyle, PenStyleIdents()).Default(psSolid);
    P.Integer("Width", &TPen::Width, &TPen::SetWidth).Default(1);
    P.Enumeration("EndCap", &TPen::EndCap, &TPen::SetEndCap, PenEndCapIdents()).Default(pecRound);
    P.Enumeration("JoinStyle", &TPen::JoinStyle, &TPen::SetJoinStyle, PenJoinStyleIdents()).Default(pjsRound);
}

void TBrush::Publish(TPublisher<TBrush>& P)
{
    // The brush's Color default is clWhite, where the pen's is clBlack.
    P.Integer("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite).Idents(ColorIdents());
    P.Enumeration("Style", &TBrush::Style, &TBrush::SetStyle, BrushStyleIdents()).Default(bsSolid);
}

// Height is stored; Size is read (it sets Height) and never written. The
// defaults are the font's own (TFont::Defaults).
void TFont::Publish(TPublisher<TFont>& P)
{
    using F = TFont;
    // DefaultOf takes a function of the font, so the default is computed from that font's own
    // Defaults() each time rather than fixed when the table is built.
    P.Integer("Charset", &F::Charset, &F::SetCharset)
        .DefaultOf([](F& Font) { return Font.Defaults().Charset; })
        .Idents(CharsetIdents());
    P.Integer("Color", &F::Color, &F::SetColor)
        .DefaultOf([](F& Font) { return Font.Defaults().Color; })
        .Idents(ColorIdents());
    P.Integer("Height", &F::Height, &F::SetHeight).DefaultOf([](F& Font) { return Font.Defaults().Height; });
    P.String("Name", &F::Name, &F::SetName).DefaultOf([](F& Font) { return Font.Defaults().Name; });
    P.Integer("Orientation", &F::Orientation, &F::SetOrientation)
        .DefaultOf([](F& Font) { return Font.Defaults().Orientation; });
    P.Enumeration("Pitch", &F::Pitch, &F::SetPitch, FontPitchIdents())
        .DefaultOf([](F& Font) { return Font.Defaults().Pitch; });
    P.Integer("Size", &F::Size, &F::SetSize).Stored(false);
    P.Set("Style", &F::Style, &F::SetStyle, FontStyleIdents()).DefaultOf([](F& Font) { return Font.Defaults().Style; });
}

void TSizeConstraints::Publish(TPublisher<TSizeConstraints>& P)
{
    using C = TSizeConstraints;
    // All four limits default to zero.
    P.Integer("MaxHeight", &C::MaxHeight, &C::SetMaxHeight).Default(0);
    P.Integer("MaxWidth", &C::MaxWidth, &C::SetMaxWidth).Default(0);
    P.Integer("MinHeight", &C::MinHeight, &C::SetMinHeight).Default(0);
    P.Integer("MinWidth", &C::MinWidth, &C::SetMinWidth).Default(0);
}

// Color, Font and ShowHint are stored only while the control has its own.
void TControl::Publish(TPublisher<TControl>& P)
{
    P.Integer("Left", &TControl::Left, &TControl::SetLeft);
    P.Integer("Top", &TControl::Top, &TControl::SetTop);
    P.Integer("Width", &TControl::Width, &TControl::SetWidth);
    P.Integer("Height", &TControl::Height, &TControl::SetHeight);
    P.Enumeration("Align", &TControl::Align, &TControl::SetAlign, AlignIdents()).Default(alNone);
    P.Boolean("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    P.Boolean("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    // No Default is given for Color. Whether it is stored depends only on the control's
    // ParentColor.
    P.Integer("Color", &TControl::Color, &TControl::SetColor)
        .Idents(ColorIdents())
        .Stored([](TControl& C) { return !C.ParentColor(); });
    P.Boolean("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
    // Only a getter is given, so Font is published as an object reached through StoredFont rather
    // than set as a value.
    P.Object("Font", &TControl::StoredFont).Stored([](TControl& C) { return !C.ParentFont(); });
    P.String("Hint", &TControl::Hint, &TControl::SetHint).Default("");
    P.Boolean("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
        .Default(false)
        .Stored([](TControl& C) { return !C.ParentShowHint(); });
    P.Integer("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault).Idents(CursorIdents());
}

// Only a TWinControl can become the parent. Any other Value, including null, leaves the current
// parent unchanged.
void TControl::SetParentComponent(TComponent* Value)
{
    if (auto* W = dynamic_cast<TWinControl*>(Value))
        SetParent(W);
}

namespace {

// Root or one of the components it owns, however deep.
bool OfForm(const TComponent* C, const TComponent* Root)
{
    // The walk starts at C itself, so OfForm(Root, Root) is true. A null C, or an owner chain that
    // ends without reaching Root, gives false.
    for (; C; C = C->Owner())
        if (C == Root)
            return true;
    return false;
}

// Stored inside its parent's block (TWinControl::GetChildren).
bool StoredUnderParent(const TComponent* C, const TComponent* Root)
{
    // All four conditions must hold: C is a TControl, it has a parent, that parent lies in the
    // form, and C lies in the form too.
    const auto* Control = dynamic_cast<const TControl*>(C);
    return Control && Control->Parent() && OfForm(Control->Parent(), Root) && OfForm(Control, Root);
}

}  // namespace

// For example, form F owns panel P and button B, and B's parent is P. F.GetChildren passes P (its
// parent is F) but skips B, because B is stored under a parent other than F. P.GetChildren then
// reaches B through GetChildControls, so B is written once, inside P's block.
void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    for (int I = 0; I < ComponentCount(); ++I) {
        TComponent* C = Components(I);
        // Sub-components, and components that report HasParent, are never passed from this loop.
        if (C->ComponentState().Contains(csSubComponent) || C->HasParent())
            continue;
        // The cast holds because this branch is reached only when StoredUnderParent has found C to
        // be a TControl.
        if (!StoredUnderParent(C, Root) || static_cast<TControl*>(C)->Parent() == this)
            Proc(C);
    }
    // Runs after the owned components, so controls parented here but owned elsewhere come last.
    GetChildControls(Proc, Root);
}

void TWinControl::GetChildControls(const TGetChildProc& Proc, TComponent* Root)
{
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        // Controls owned by this were already handled by the first loop. Skipping them here keeps
        // any control from being passed twice.
        if (C->Owner() != this && !C->ComponentState().Contains(csSubComponent) && !C->HasParent() &&
            StoredUnderParent(C, Root))
            Proc(C);
    }
}

void TMenuItem::Publish(TPublisher<TMenuItem>& P)
{
    using I = TMenuItem;
    // The menu item defaults mirror an empty, enabled, visible, unchecked item. ImageIndex
    // defaults to -1 and ShortCut to scNone.
    P.String("Caption", &I::Caption, &I::SetCaption).Default("");
    P.Boolean("Checked", &I::Checked, &I::SetChecked).Default(false);
    P.Boolean("Enabled", &I::Enabled, &I::SetEnabled).Default(true);
    P.Integer("GroupIndex", &I::GroupIndex, &I::SetGroupIndex).Default(0);
    P.String("Hint", &I::Hint, &I::SetHint).Default("");
    P.Integer("ImageIndex", &I::ImageIndex, &I::SetImageIndex).Default(-1);
    P.Boolean("RadioItem", &I::RadioItem, &I::SetRadioItem).Default(false);
    P.Integer("ShortCut", &I::ShortCut, &I::SetShortCut).Default(scNone);
    P.Boolean("Visible", &I::Visible, &I::SetVisible).Default(true);
}

void TPopupMenu::Publish(TPublisher<TPopupMenu>& P)
{
    using M = TPopupMenu;
    // The default is named through TPopupAlignment, the type whose values PopupAlignmentIdents
    // names.
    P.Enumeration("Alignment", &M::Alignment, &M::SetAlignment, PopupAlignmentIdents())
        .Default(TPopupAlignment::paLeft);
    P.Boolean("AutoPopup", &M::AutoPopup, &M::SetAutoPopup).Default(true);
}
