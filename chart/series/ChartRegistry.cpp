// Registries of series, function and tool kinds; the named palettes; making,
// cloning and retyping series; legend symbols on any canvas.
#include "chart/series/ChartRegistry.h"

#include "chart/engine/ChConst.h"
#include "chart/panel/ChLegend.h"
#include "chart/tools/ChCustomToolSeries.h"
#include "chart/tools/ChToolList.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"

#include <algorithm>

TClass ChPageNumToolClass = nullptr;
std::function<void(TCustomChart* Chart)> ChNewChartHook;
TChThemeSelectorProc ChThemeSelectorHook;

// Colours as stored: 0xBBGGRR, red in the low byte.
const TColorArray ExcelPalette = {
    0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC, 0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC, 0x800000, 0xFF00FF, 0x00FFFF,
    0xFFFF00, 0x800080, 0x000080, 0x808000, 0xFF0000, 0xFFCC00, 0xFFFFCC, 0xCCFFCC, 0x00FFFF, 0xFFCC99, 0xCC99FF};
const TColorArray VictorianPalette = {0xA1A55D, 0x3153C4, 0x0996E7, 0x4AE8F6, 0xA7A2B1, 0x84A7C9,
                                      0x51798C, 0xB7CDD8, 0x536508, 0x7BD8F7, 0x846401};
const TColorArray PastelsPalette = {0xFFFFCC, 0xCCFFFF, 0xFFCCCC, 0xCCCC00, 0xCCCCCC, 0x999900, 0x999999,
                                    0xCCCCFF, 0x66CCFF, 0xFFCCCC, 0x9999FF, 0x99FFFF, 0xFFCC99, 0xCCFFCC};
const TColorArray SolidPalette = {0xFF0000, 0x0000FF, 0x00FF00, 0x00CCFF, 0x404040, 0x00FFFF, 0xC000FF, 0xFFFFFF};
const TColorArray ClassicPalette = {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
                                    0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080};
const TColorArray WebPalette = {0x00A5FF, 0xCE0000, 0x00CE00, 0x40FFFF, 0xFFFF40, 0xFF40FF, 0x0040FF, 0xA58080, 0x408080};
const TColorArray ModernPalette = {0x6699FF, 0x6666FF, 0xFFCC99, 0x669966, 0x99CCCC, 0xCC6699, 0x6666CC,
                                   0x99CCFF, 0xFF6699, 0xCCCCCC, 0xCCFF66, 0xFF9966, 0x996699, 0xFFCCCC};
const TColorArray RainbowPalette = {0x000099, 0x0000C3, 0x0000EE, 0x001AFF, 0x0046FF, 0x0073FF, 0x009FFF,
                                    0x00CBFF, 0x00F7FF, 0x08F4E3, 0x11E7C3, 0x1BDAA3, 0x25CD83, 0x2EC063,
                                    0x38B342, 0x42A622, 0x4B9A02, 0x6A870C, 0x8A751A, 0xAA6328, 0xCB5036,
                                    0xEB3E44, 0xFF2A61, 0xFF1596, 0xFF00CC};
const TColorArray WindowsXPPalette = {0xFE9B82, 0x24D1FC, 0x0DBC7C, 0x2F85FD, 0xFCFEFD, 0x214EE2, 0xD63829,
                                      0x0094B7, 0x00865A, 0x0046D2, 0xFAE5D3, 0xD8D8D8, 0x7B715F};

namespace {

// What the unit makes at start-up, made on first use.
struct TChartUnitState {
    // Runs once, on the first call to UnitState, so the palette names exist before any registry or
    // palette list is read.
    TChartUnitState()
    {
        Randomize();
        for (const char* Name :
             {"Default", "Excel", "Victorian", "Pastels", "Solid", "Classic", "Web", "Modern", "Rainbow", "Win. XP"})
            Palettes.Add(Name);
    }
    TChSeriesTypes SeriesTypes;
    TChToolTypes ToolTypes;
    // Holds names only; the colours for an index come from PaletteTable.
    TColorPalettes Palettes;
};

// A function-local static is built on first call (thread-safe in standard C++) and destroyed at
// program exit, so units that register kinds during their own static start-up never reach an
// unbuilt registry.
TChartUnitState& UnitState()
{
    static TChartUnitState State;
    return State;
}

const TColorArray* PaletteTable(int Index)
{
    // The order of these tables matters: palette number N maps to entry N-1, and the names added
    // in TChartUnitState line up the same way after "Default".
    static const TColorArray* const Tables[] = {&ExcelPalette,   &VictorianPalette, &PastelsPalette,
                                                &SolidPalette,   &ClassicPalette,   &WebPalette,
                                                &ModernPalette,  &RainbowPalette,   &WindowsXPPalette};
    // Example: Index 1 gives &ExcelPalette and Index 9 gives &WindowsXPPalette; 0, 10 or a
    // negative index gives nullptr, which ApplyPalette turns into an empty table.
    return Index >= 1 && Index <= 9 ? Tables[Index - 1] : nullptr;
}

// Field picks which class member is compared, so one walk serves both series and function
// unregistration. It walks backwards so that Delete, which shifts later entries down, never skips
// an unvisited one, and every entry of a class goes, not just the first.
void UnRegisterEntries(std::initializer_list<TClass> Classes, TClass TChSeriesType::*Field)
{
    TChSeriesTypes& Types = ChSeriesTypes();
    for (TClass C : Classes)
        for (int i = Types.Count() - 1; i >= 0; --i)
            if (Types[i]->*Field == C)
                Types.Delete(i);
}

}  // namespace

// All three accessors go through UnitState, so a call to any one of them builds all three.
TChSeriesTypes& ChSeriesTypes() { return UnitState().SeriesTypes; }
TChToolTypes& ChToolTypes() { return UnitState().ToolTypes; }
TColorPalettes& ColorPalettes() { return UnitState().Palettes; }

// ------------------------------------------------------------------ registries

TChSeriesType* TChSeriesTypes::Find(TClass SeriesClass) const
{
    // Entries that pair this series class with a function are skipped, so only a plain series
    // entry supplies a description.
    for (const auto& T : FItems)
        if (T->SeriesClass == SeriesClass && T->FunctionClass == nullptr)
            return T.get();
    return nullptr;
}

void RegisterChSeriesFunction(TClass SeriesClass, TClass FunctionClass, const std::string* Description,
                              const std::string* GalleryPage, int NumGallerySeries)
{
    // Classes reach the class registry before the duplicate check, so a repeated call still
    // registers them.
    if (SeriesClass != nullptr)
        RegisterClass(SeriesClass);
    if (FunctionClass != nullptr)
        RegisterClass(FunctionClass);
    TChSeriesTypes& Types = ChSeriesTypes();
    // An entry is identified by the pair, so one series class may appear several times, each time
    // with a different function (or none).
    for (int i = 0; i < Types.Count(); ++i)
        if (Types[i]->SeriesClass == SeriesClass && Types[i]->FunctionClass == FunctionClass)
            return;
    auto T = std::make_unique<TChSeriesType>();
    T->SeriesClass = SeriesClass;
    T->FunctionClass = FunctionClass;
    T->Description = Description;
    T->GalleryPage = GalleryPage;
    T->NumGallerySeries = NumGallerySeries;
    Types.Add(std::move(T));
}

void RegisterChSeries(TClass SeriesClass, const std::string* Description, const std::string* GalleryPage,
                      int NumGallerySeries)
{
    RegisterChSeriesFunction(SeriesClass, nullptr, Description, GalleryPage, NumGallerySeries);
}

void RegisterChSeries(TClass SeriesClass, const std::string* Description)
{
    RegisterChSeries(SeriesClass, Description, &ChMsg_GalleryStandard, 2);
}

void RegisterChFunction(TClass FunctionClass, const std::string* Description, const std::string* GalleryPage,
                        int NumGallerySeries)
{
    RegisterChSeriesFunction(nullptr, FunctionClass, Description, GalleryPage, NumGallerySeries);
}

void RegisterChBasicFunction(TClass FunctionClass, const std::string* Description)
{
    RegisterChFunction(FunctionClass, Description, &ChMsg_GalleryStandard, 2);
}

void UnRegisterChSeries(std::initializer_list<TClass> Classes)
{
    UnRegisterEntries(Classes, &TChSeriesType::SeriesClass);
}

void UnRegisterChFunctions(std::initializer_list<TClass> Classes)
{
    UnRegisterEntries(Classes, &TChSeriesType::FunctionClass);
}

std::string GetGallerySeriesName(TChartSeries* Series)
{
    // When there is no plain entry or it has no description, the class name is used instead.
    const TChSeriesType* T = ChSeriesTypes().Find(Series->ClassType());
    if (T != nullptr && T->Description != nullptr)
        return *T->Description;
    return Series->ClassName();
}

void RegisterChTools(std::initializer_list<TClass> Classes)
{
    TChToolTypes& Tools = ChToolTypes();
    // The linear search keeps each class listed once, in first-registration order, and
    // RegisterClass runs only when the class is first added.
    for (TClass C : Classes)
        if (std::find(Tools.begin(), Tools.end(), C) == Tools.end()) {
            RegisterClass(C);
            Tools.push_back(C);
        }
}

void UnRegisterChTools(std::initializer_list<TClass> Classes)
{
    TChToolTypes& Tools = ChToolTypes();
    for (TClass C : Classes)
        Tools.erase(std::remove(Tools.begin(), Tools.end(), C), Tools.end());
}

// ------------------------------------------------------------------ palettes

void TColorPalettes::ApplyPalette(TCustomChart* Chart, int Index)
{
    const TColorArray* Table = PaletteTable(Index);
    ApplyPalette(Chart, Table != nullptr ? *Table : TColorArray{});
    // The index is stored even when it named no table, and Invalidate comes last so the repaint
    // uses the palette just set.
    Chart->ColorPaletteIndex = Index;
    Chart->Invalidate();
}

void TColorPalettes::ApplyPalette(TCustomAxisPanel* Chart, const TColorArray& Colors)
{
    Chart->CustomPalette = Colors;
    // This is called after the assignment, so it sees the new colours.
    Chart->ColorPaletteChanged();
}

// ------------------------------------------------------------------ making series

std::string GetNewSeriesName(TComponent* Owner)
{
    return ChGetUniqueName(Owner, ChMsg_Series);
}

TChFunction* CreateNewChFunction(TChartSeries* Series, TClass FunctionClass)
{
    // The unique_ptr frees the object if the type check throws; release happens only after the
    // cast succeeds, and the object is then left to its component owner.
    std::unique_ptr<TComponent> Made(FunctionClass->Create(Series->Owner()));
    auto* F = dynamic_cast<TChFunction*>(Made.get());
    if (F == nullptr)
        throw ChartException(FunctionClass->ClassName() + " is not a series function");
    Made.release();
    F->SetParentSeries(Series);
    // The name is made unique among the owner's components, using the "ChFunction" prefix.
    F->SetName(ChGetUniqueName(Series->Owner(), "ChFunction"));
    return F;
}

TChartSeries* CreateNewSeries(TComponent* Owner, TCustomAxisPanel* Chart, TClass SeriesClass, TClass FunctionClass)
{
    // Example: Owner is a form and Chart already holds a series owned by Chart, so TheOwner
    // becomes Chart. With Owner and Chart both null, TheOwner is null.
    TComponent* TheOwner = Owner != nullptr ? Owner : Chart;
    if (Chart != nullptr)
        for (int i = 0; i < Chart->SeriesCount(); ++i)
            if (Chart->Series(i)->Owner() == Chart) {
                TheOwner = Chart;
                break;
            }
    std::unique_ptr<TComponent> Made(SeriesClass->Create(TheOwner));
    auto* S = dynamic_cast<TChartSeries*>(Made.get());
    if (S == nullptr)
        throw ChartException(SeriesClass->ClassName() + " is not a series class");
    Made.release();
    // The name is taken against TheOwner, so it is unique among that owner's components.
    S->SetName(GetNewSeriesName(TheOwner));
    if (Chart != nullptr)
        S->SetParentChart(Chart);
    if (FunctionClass != nullptr)
        CreateNewChFunction(S, FunctionClass);
    return S;
}

TChartSeries* CloneChartSeries(TChartSeries* Series)
{
    return CloneChartSeries(Series, Series->ParentChart());
}

TChartSeries* CloneChartSeries(TChartSeries* Series, TCustomAxisPanel* Chart)
{
    return CloneChartSeries(Series, Series->Owner(), Chart);
}

// The copy's function takes the original's settings before the copy takes
// the sources, so that it computes once, with them.
TChartSeries* CloneChartSeries(TChartSeries* Series, TComponent* Owner, TCustomAxisPanel* Chart)
{
    TChFunction* F = Series->AttachedFunction();
    TChartSeries* Copy = CreateNewSeries(Owner, Chart, Series->ClassType(), F != nullptr ? F->ClassType() : nullptr);
    // Copy->AttachedFunction() is non-null here because CreateNewSeries was given F's class.
    if (F != nullptr)
        Copy->AttachedFunction()->Assign(F);
    Copy->Assign(Series);
    return Copy;
}

void ChangeSeriesType(TChartSeries*& Series, TClass NewClass)
{
    // When the class already matches, nothing is made and Series keeps pointing at the same
    // object.
    if (Series->ClassType() == NewClass)
        return;
    TChartSeries* NewSeries = CreateNewSeries(Series->Owner(), Series->ParentChart(), NewClass, nullptr);
    AssignSeries(Series, NewSeries);
    // AssignSeries has freed the old object and nulled its own parameter; Series is redirected
    // only now.
    Series = NewSeries;
}

void ChangeAllSeriesType(TCustomAxisPanel* Chart, TClass NewClass)
{
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        TChartSeries* S = Chart->Series(i);
        // S is a local copy, so each slot is read afresh from the chart, which AssignSeries keeps
        // current by exchanging the two series.
        ChangeSeriesType(S, NewClass);
    }
}

void AssignSeries(TChartSeries*& OldSeries, TChartSeries*& NewSeries)
{
    // Same object: returning here keeps the delete below from freeing the series being kept.
    if (OldSeries == NewSeries)
        return;
    NewSeries->Assign(OldSeries);
    NewSeries->AfterDrawValues = OldSeries->AfterDrawValues;
    NewSeries->BeforeDrawValues = OldSeries->BeforeDrawValues;
    NewSeries->OnAfterAdd = OldSeries->OnAfterAdd;
    NewSeries->OnBeforeAdd = OldSeries->OnBeforeAdd;
    NewSeries->OnClearValues = OldSeries->OnClearValues;
    NewSeries->OnClick = OldSeries->OnClick;
    NewSeries->OnDblClick = OldSeries->OnDblClick;
    NewSeries->OnGetMarkText = OldSeries->OnGetMarkText;
    // The name is saved because OldSeries is deleted before NewSeries is renamed; the new series
    // takes the name only once the old one is gone.
    const std::string Name = OldSeries->Name();

    // The series fed by the old one are fed by the new one, in the same place.
    std::vector<TChartSeries*> Followers;
    // The followers are copied first because RemoveLinkedSeries below changes OldSeries' list
    // while it is being walked.
    for (int i = 0; i < OldSeries->LinkedSeries().Count(); ++i)
        Followers.push_back(OldSeries->LinkedSeries()[i]);
    for (TChartSeries* L : Followers) {
        TDataSourcesList& Sources = L->DataSources();
        const int At = Sources.IndexOf(OldSeries);
        // Example: sources [A, Old, B] become [A, New, B]; [New, Old] become [New], so the new
        // series is never listed twice. A follower that lacked Old gets New appended.
        if (Sources.IndexOf(NewSeries) < 0) {
            if (At >= 0)
                Sources.InheritedPut(At, NewSeries);
            else
                Sources.InheritedAdd(NewSeries);
            NewSeries->FreeNotification(L);
        } else if (At >= 0) {
            Sources.InheritedRemove(OldSeries);
        }
        // Each follower stops hearing about the old series and is linked to the new one whatever
        // branch ran above.
        OldSeries->RemoveFreeNotification(L);
        OldSeries->RemoveLinkedSeries(L);
        NewSeries->AddLinkedSeries(L);
    }

    TCustomAxisPanel* Chart = OldSeries->ParentChart();
    if (Chart != nullptr) {
        // Tools that pointed at the old series are retargeted before it is deleted.
        for (int i = 0; i < Chart->Tools().Count(); ++i)
            if (auto* T = dynamic_cast<TChCustomToolSeries*>(Chart->Tools()[i]); T != nullptr && T->Series() == OldSeries)
                T->SetSeries(NewSeries);
        // Only when both series share the chart does the new one take the old one's place in the
        // series order.
        if (NewSeries->ParentChart() == Chart)
            Chart->ExchangeSeries(OldSeries, NewSeries);
    }
    // This runs after every link, tool and slot has moved, so nothing still refers to the freed
    // object.
    delete OldSeries;
    OldSeries = nullptr;
    NewSeries->SetName(Name);
    if (NewSeries->ParentChart() != nullptr)
        NewSeries->ParentChart()->BroadcastSeriesEvent(NewSeries, seChangeTitle);
    // This is done last, so the new series reads its sources only once all the links are in place.
    NewSeries->CheckDataSource();
}

// ------------------------------------------------------------------ legend symbols

void PaintSeriesLegend(TChartSeries* Series, TCanvas* Canvas, const TRect& Rect, TCustomChart* ReferenceChart)
{
    // Temporary is declared first, so it is destroyed last, after GiveBack has detached the series
    // from it.
    std::unique_ptr<TCustomChart> Temporary;
    TCustomAxisPanel* Chart = Series->ParentChart();
    const bool Lent = Chart == nullptr;
    if (Lent) {
        if (ReferenceChart == nullptr) {
            Temporary = std::make_unique<TCustomChart>(nullptr);
            ReferenceChart = Temporary.get();
        }
        Series->SetParentChart(ReferenceChart);
        Chart = ReferenceChart;
    }
    // The scope guard runs on every exit, including the early return for rotating canvases and an
    // exception from DrawLegend.
    TScopeExit GiveBack([&] {
        if (Lent)
            Series->SetParentChart(nullptr);
    });
    TColor Back = clWhite;
    TChartPen* SymbolPen = nullptr;
    // Only a TCustomChart has a legend to take colours from; other panels draw on white with a
    // null pen.
    if (auto* C = dynamic_cast<TCustomChart*>(Chart)) {
        Back = C->Legend()->Color();
        TLegendSymbol* Symbol = C->Legend()->Symbol();
        SymbolPen = Symbol->DefaultPen() ? nullptr : Symbol->Pen();
    }
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Back);
    Chart->LegendColor = Back;
    Chart->LegendPen = SymbolPen;
    TCanvas3D* ChartCanvas = Chart->ChartCanvas();
    // Canvases that support full rotation draw nothing here.
    if (ChartCanvas->SupportsFullRotation())
        return;
    TCanvas* Own = ChartCanvas->ReferenceCanvas;
    // This restores the chart canvas's own target and clears LegendPen even if DrawLegend throws,
    // so the chart does not keep drawing into the caller's canvas.
    TScopeExit PointBack([&] {
        ChartCanvas->SetCanvas(Own);
        Chart->LegendPen = nullptr;
    });
    ChartCanvas->SetCanvas(Canvas);
    Series->DrawLegend(-1, Rect);
}
