/*
 * Implements the writers, painting and settings-file binding of the settings objects declared in
 * the header. Setters that take an owned pen or font go through CopyQuietly, so the owner reports
 * exactly one Change rather than the sub-object's own. Range-checked setters drop rejected values
 * silently and pass accepted ones to IcStoreChanged. Each AssignTo copies into a destination of
 * its own type and then calls that destination's Change, handing other types to the base class.
 * TIniSettings::Handle checks the file and section names, then opens the file and exposes it
 * through FIni only while OnHandleIniEvent runs.
 */
#include "widgets/_IcClassSettings.h"

#include "platform/application/Application.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"

#include <memory>

namespace {

// Copies Value into the owned Target, reporting one change of Owner
// instead of the copy's own.
template <class T>
void CopyQuietly(TIcPersistent& Owner, T& Target, T* Value)
{
    // A null source, self-copy or value that SameAs judges equal returns without any Change.
    if (!Value || Value == &Target || Target.SameAs(*Value))
        return;
    {
        // OnChange is cleared for this block and restored when Quiet leaves scope, so Assign
        // raises no ChangeObject of its own.
        TValueRollback<TNotifyEvent> Quiet(Target.OnChange, nullptr);
        Target.Assign(Value);
    }
    Owner.Change();
}

}  // namespace

void IcPaintGradFrames(TCanvas* Canvas, TRect& R, int Width, TColor HighFrom, TColor HighTo, TColor ShadowFrom,
                       TColor ShadowTo, bool Raised, bool Fill, TColor Color)
{
    if (Fill) {
        Canvas->Pen()->SetWidth(1);
        Canvas->Pen()->SetColor(Color);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(Color);
        Canvas->FillRect(R);
    }
    // Each Frame3D call draws one ring and shrinks R by one pixel, so s=1 is the outermost ring.
    // Width 2 gives two rings and leaves R two pixels smaller on every side. A Width of 0 or less
    // draws none.
    for (int s = 1; s <= Width; ++s) {
        // When lowered, each gradient runs backwards and the two sides swap roles.
        const TColor TopLeft = Raised ? IcCalcColor(HighFrom, HighTo, Width, s) : IcCalcColor(ShadowTo, ShadowFrom, Width, s);
        const TColor BottomRight =
            Raised ? IcCalcColor(ShadowFrom, ShadowTo, Width, s) : IcCalcColor(HighTo, HighFrom, Width, s);
        Frame3D(Canvas, R, TopLeft, BottomRight, 1);
    }
}

// --------------------------------------------------------- TIcLineSettings

TIcLineSettings::TIcLineSettings()
{
    IcBindChange(FPen, *this);
}

void TIcLineSettings::SetPen(TPen* Value)
{
    CopyQuietly(*this, FPen, Value);
}

// ---------------------------------------------------------- TIcCustomScale

TIcCustomScale::TIcCustomScale()
{
    FStepLines.Pen()->SetColor(clWhite);
    FStepLines.Pen()->SetWidth(2);
    FSubStepLines.Pen()->SetColor(RGB(192, 192, 192));
    IcBindChange(FFont, *this);
    IcBindChange(FStepLines, *this);
    IcBindChange(FSubStepLines, *this);
}

void TIcCustomScale::SetFont(TFont* Value)
{
    CopyQuietly(*this, FFont, Value);
}

// ------------------------------------------------------------ TIcFlexScale

void TIcFlexScale::SetSubStepAt(float Value)
{
    if (Value > 0.0f)
        IcStoreChanged(*this, FSubStepAt, Value);
}

void TIcFlexScale::SetStepMulti(int Value)
{
    if (Value > 0)
        IcStoreChanged(*this, FStepMulti, Value);
}

void TIcFlexScale::SetSubStepsVis(int Value)
{
    if (Value > 0)
        IcStoreChanged(*this, FSubStepsVis, Value);
}

// ----------------------------------------------------------------- TIcText

TIcText::TIcText()
{
    IcBindChange(FFont, *this);
}

void TIcText::SetFont(TFont* Value)
{
    // There is no CopyQuietly here, so the change arrives through FFont's OnChange, which the
    // constructor binds, with FFont as sender.
    if (Value && Value != &FFont)
        FFont.Assign(Value);
}

// -------------------------------------------------------- TIcBevelSettings

void TIcBevelSettings::SwapColors()
{
    // Both colours change before the single Change, instead of two through the setters.
    std::swap(FColorFrom, FColorTo);
    Change();
}

// --------------------------------------------------------------- TIcOffset

void TIcOffset::Write(int ATop, int ALeft, int ARight, int ABottom)
{
    // Bypasses IcStoreChanged so that AssignTo can set all four and report once.
    FTop = ATop;
    FLeft = ALeft;
    FRight = ARight;
    FBottom = ABottom;
}

TRect TIcOffset::SetOffset(const TRect& R) const
{
    TRect Result = R;
    IcMultiBorder(Result, FLeft, FTop, FRight, FBottom);
    return Result;
}

void TIcOffset::AssignTo(TPersistent* Dest)
{
    auto* D = dynamic_cast<TIcOffset*>(Dest);
    if (!D) {
        TIcPersistent::AssignTo(Dest);
        return;
    }
    D->Write(FTop, FLeft, FRight, FBottom);
    D->Change();
}

// ------------------------------------------------------------- TIcBtnBevel

void TIcBtnBevel::SetWidth(int Value)
{
    if (Value >= 0)
        IcStoreChanged(*this, FWidth, Value);
}

void TIcBtnBevel::PaintBevel(TCanvas* Canvas, TRect& Rect, bool Raised, bool Fill, TColor Color)
{
    IcPaintGradFrames(Canvas, Rect, FWidth, FHighlightColFrom, FHighlightColTo, FShadowColFrom, FShadowColTo, Raised,
                      Fill, Color);
}

void TIcBtnBevel::AssignTo(TPersistent* Dest)
{
    auto* D = dynamic_cast<TIcBtnBevel*>(Dest);
    if (!D) {
        TIcPersistent::AssignTo(Dest);
        return;
    }
    static_cast<TIcBtnBevelFields&>(*D) = *this;
    D->Change();
}

// ---------------------------------------------------------- TArrowSettings

void TArrowSettings::AssignTo(TPersistent* Dest)
{
    auto* D = dynamic_cast<TArrowSettings*>(Dest);
    if (!D) {
        TIcPersistent::AssignTo(Dest);
        return;
    }
    static_cast<TArrowSettingsFields&>(*D) = *this;
    D->Change();
}

// -------------------------------------------------------------------- TLED

void TLED::SetWidth(int Value)
{
    // The range is inclusive: 3 or 41 leaves FWidth unchanged and raises no Change.
    if (Value >= 4 && Value <= 40)
        IcStoreChanged(*this, FWidth, Value);
}

void TLED::SetHeight(int Value)
{
    if (Value >= 4 && Value <= 40)
        IcStoreChanged(*this, FHeight, Value);
}

void TLED::Draw(TCanvas* Canvas, bool On)
{
    // FDrawRect must already have been placed by the owner through SetDrawRect.
    IcDrawLED(Canvas, FDrawRect, FShape, clBtnShadow, On ? FColorOn : FColorOff);
}

// --------------------------------------------------------- TIcGradSettings

void TIcGradSettings::AssignTo(TPersistent* Dest)
{
    auto* D = dynamic_cast<TIcGradSettings*>(Dest);
    if (!D) {
        TIcPersistent::AssignTo(Dest);
        return;
    }
    // Each setter raises its own Change on D when the value differs. Two differing fields
    // therefore give three Changes, counting the final one.
    D->SetColorFrom(FColorFrom);
    D->SetColorTo(FColorTo);
    D->SetVisible(FVisible);
    D->SetStyle(FStyle);
    D->Change();
}

// ------------------------------------------------------------ TIniSettings

std::string TIniSettings::Path() const
{
    if (!FUseAppDir)
        return FFileName;
    // Only the file name of FFileName is kept and joined to the folder of the program's settings
    // file.
    const std::string Folder = ExtractFilePath(ProgramDataPaths(Application->ExeName()).IniFileName);
    return Folder + ExtractFileName(FFileName);
}

void TIniSettings::Handle(bool Read)
{
    FError = false;
    FErrorText.clear();
    // A name that is only folders names no file either.
    if (FFileName.empty() || ExtractFileName(FFileName).empty()) {
        FError = true;
        FErrorText = "Invalid FileName";
    }
    if (FSection.empty()) {
        FError = true;
        FErrorText = "Invalid SectionName";
    }
    if (FError)
        return;
    const std::string File = Path();
    // Only writing creates missing folders for the file.
    if (!Read)
        ForceDirectories(ExtractFilePath(File));
    const auto Ini = std::make_unique<TIniFile>(File);
    // Open is destroyed before Ini, so FIni returns to nullptr before the file is freed, even if
    // the handler throws.
    TValueRollback<TIniFile*> Open(FIni, Ini.get());
    if (OnHandleIniEvent)
        OnHandleIniEvent(Ini.get(), Read);
}

void TIniSettings::AutoHandle(bool Read)
{
    // When FAutoLoadSave is off, nothing happens and FError keeps its previous value.
    if (FAutoLoadSave)
        Handle(Read);
}
