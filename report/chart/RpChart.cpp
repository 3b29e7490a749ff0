/*
 * Registers the chart printable classes, and implements TRpDBChart, the chart that holds the data,
 * and TRpChart, the printable that shows and prints it. TRpDBChart lays itself out at the
 * printable's client size divided by the report zoom, and draws only onto its TRpChart's design
 * canvas, when TRpChart::Paint calls it. TRpChart::Print refreshes the chart's data, lets OnPrint
 * adjust both rectangles, and stretches a bitmap or metafile of the chart over the paper
 * rectangle. GetChart finds the chart as the first child control; ReadState and SetChart replace
 * the chart or its contents.
 */
#include "report/chart/RpChart.h"

#include "chart/series/ChartRegistry.h"
#include "chart/tools/ChToolList.h"
#include "platform/streaming/Filer.h"
#include "platform/graphics/Metafile.h"

#include <cmath>
#include <memory>

namespace {

// The report a printable is placed on: up its parents, or the one it
// prints for.
TCustomRpReport* ReportOf(const TRpPrintable* Printable)
{
    // Walks from the direct parent upward to the first report control. A printable on no report
    // falls back to HostReport.
    for (TWinControl* P = Printable->Parent(); P; P = P->Parent())
        if (auto* R = dynamic_cast<TCustomRpReport*>(P))
            return R;
    return Printable->HostReport();
}

// Runs the registration while this unit's statics are initialised; the bool itself is not read
// here.
const bool Registered = (RegisterRpChartClasses(), true);

const TIdentMap& QuickMethodIdents()
{
    // The names follow the order in which TChQuickMethod declares its values, for streaming
    // ChPrintMethod by name.
    static const TIdentMap M = TIdentMap::Names({"qtmBitmap", "qtmMetafile"});
    return M;
}

}  // namespace

void RegisterRpChartClasses()
{
    RegisterClasses({TRpDBChart::StaticClass(), TRpChart::StaticClass()});
}

// ------------------------------------------------------------- TRpDBChart

TRpDBChart::TRpDBChart(TComponent* AOwner) : TCustomDBChart(AOwner)
{
    SetColor(clWhite);
    SetBevelOuter(bvNone);
    SetBufferedDisplay(false);
    // Placed at -1, -1 with a size of 1 and hidden, since only its parent draws it.
    SetBounds(-1, -1, 1, 1);
    SetVisible(false);
}

TRpChart* TRpDBChart::ParentRpChart() const
{
    return dynamic_cast<TRpChart*>(Parent());
}

TRect TRpDBChart::GetRectangle()
{
    const TWinControl* P = Parent();
    if (!P)
        return ClientRect();
    double Factor = 1;
    // For example, a printable 350 pixels wide at zoom 200 gives a 175-pixel rectangle, so the
    // chart is laid out as at 100 % and then stretched.
    if (const TRpChart* Owner = ParentRpChart())
        Factor = 100.0 / Owner->ReportZoom();
    const TRect Client = P->ClientRect();
    return Rect(0, 0, static_cast<int>(std::lround((Client.Right - Client.Left) * Factor)),
                static_cast<int>(std::lround((Client.Bottom - Client.Top) * Factor)));
}

void TRpDBChart::Invalidate()
{
    if (TWinControl* P = Parent())
        P->Invalidate();
}

void TRpDBChart::Paint()
{
    TRpChart* Owner = ParentRpChart();
    TCanvas* Target = Owner ? Owner->DesignCanvas() : nullptr;
    // Outside a paint of the printable there is no canvas, so nothing is drawn.
    if (!Target)
        return;
    const TRect R = GetRectangle();
    TRect Dest = Owner->ClientRect();
    Dest.Right += 2;
    Dest.Bottom += 2;
    if (Owner->ChPrintMethod() == qtmBitmap) {
        const std::unique_ptr<TBitmap> Picture = ChCreateBitmap(clWhite, R, pfDevice);
        Target->StretchDraw(Dest, Picture.get());
    } else {
        const std::unique_ptr<TMetafile> Picture = ChCreateMetafile(true, R);
        Target->StretchDraw(Dest, Picture.get());
    }
}

// --------------------------------------------------------------- TRpChart

TRpChart::TRpChart(TComponent* AOwner) : TRpPrintable(AOwner)
{
    // The embedded chart comes from the form (or from whoever builds the
    // report in code). The chart fills the whole printable, so the design
    // view draws no white over it before the corners and the frame.
    SetTransparent(true);
    SetWidth(350);
    SetHeight(200);
    // A component made on a form open in the designer is designed too.
    TComponent* Form = Owner();
    // A form being read brings its own chart from the stream, and a form built in code makes its
    // chart itself, so a chart is only created here.
    if (Form == nullptr || !Form->ComponentState().Contains(csDesigning) ||
        Form->ComponentState().Contains(csLoading))
        return;
    auto* Inner = new TRpDBChart(Form);
    // Owned by the form but parented to the printable, so GetChart finds it as the first child.
    Inner->SetParent(this);
    Inner->SetName(ChGetUniqueName(Form, "RpDBChart"));
    Inner->Title()->Text()->Clear();
    Inner->Title()->Text()->Add("TRpChart");
}

void TRpChart::ReadState(TReader* Reader)
{
    // (Forms here have no inheritance, so only a chart being read stays.)
    if (TRpDBChart* Old = GetChart(); Old && !Old->ComponentState().Contains(csLoading))
        delete Old;
    // Without the delete above, the stream's chart would come after the old one, and GetChart,
    // which looks only at the first child, would keep returning the old one.
    TRpPrintable::ReadState(Reader);
}

TRpDBChart* TRpChart::GetChart() const
{
    if (ControlCount() == 0)
        return nullptr;
    // Only the first child counts. If it is not a TRpDBChart, the result is nullptr.
    return dynamic_cast<TRpDBChart*>(Controls(0));
}

void TRpChart::SetChart(TCustomChart* Source)
{
    TRpDBChart* Target = GetChart();
    if (!Target || !Source)
        return;
    // The old series are freed first, so only Source's series remain once the clones are added.
    Target->FreeAllSeries();
    Target->Assign(Source);
    for (int i = 0; i < Source->SeriesCount(); ++i)
        CloneChartSeries(Source->Series(i), Target);
    for (int i = 0; i < Source->Tools().Count(); ++i) {
        TChCustomTool* Tool = Source->Tools()[i];
        // Each tool is made from its own class and owned by the printable's owner. A class whose
        // instance is not a tool is skipped.
        auto* Copy = dynamic_cast<TChCustomTool*>(Tool->ClassType()->Create(Owner()));
        if (!Copy)
            continue;
        Copy->Assign(Tool);
        Copy->SetParentChart(Target);
    }
}

void TRpChart::Publish(TPublisher<TRpChart>& P)
{
    // The default equals FPrintMethod's initial value, qtmMetafile.
    P.Enumeration("ChPrintMethod", &TRpChart::ChPrintMethod, &TRpChart::SetPrintMethod, QuickMethodIdents())
        .Default(qtmMetafile);
}

void TRpChart::SetPrintMethod(TChQuickMethod Value)
{
    if (Value == FPrintMethod)
        return;
    FPrintMethod = Value;
    Invalidate();
}

int TRpChart::ReportZoom() const
{
    const TCustomRpReport* Report = ReportOf(this);
    const int Zoom = Report ? Report->Zoom() : 100;
    // A zoom of 0 or less would make GetRectangle divide by zero, so it counts as 100.
    return Zoom > 0 ? Zoom : 100;
}

void TRpChart::Print(int OfsX, int OfsY)
{
    TRpDBChart* C = GetChart();
    TRpPrinter* P = ActivePrinter();
    TCanvas* Page = P ? P->GetCanvas() : nullptr;
    if (C && Page) {
        // The data is refreshed before the rectangles are taken and the picture is made.
        C->RefreshData();
        TRect PaperRect = PrintRect(OfsX, OfsY);
        TRect ChartRect = C->GetRectangle();
        // The handler may change both rectangles by reference before they are used.
        if (OnPrint)
            OnPrint(this, PaperRect, ChartRect);
        if (FPrintMethod == qtmBitmap) {
            const std::unique_ptr<TBitmap> Picture = C->ChCreateBitmap(clWhite, ChartRect, pfDevice);
            Page->StretchDraw(PaperRect, Picture.get());
        } else {
            const std::unique_ptr<TMetafile> Picture = C->ChCreateMetafile(true, ChartRect);
            Page->StretchDraw(PaperRect, Picture.get());
        }
    }
    // The printable's own printing runs whether or not the chart was drawn.
    TRpPrintable::Print(OfsX, OfsY);
}

void TRpChart::Paint()
{
    if (TRpDBChart* C = GetChart())
        C->Paint();
    // The chart is drawn first, so the printable's own look is painted over it.
    TRpPrintable::Paint();
}
