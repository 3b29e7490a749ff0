// What series and tools share as elements of a chart: pen, brush, activity
// and their parent chart.
#include "chart/engine/ChElement.h"

#include "chart/engine/ChAxisPanel.h"

TCustomChartElement::TCustomChartElement(TComponent* AOwner) : TComponent(AOwner)
{
    // Brush and pen changes route through the virtual CanvasChanged, which by default invalidates
    // the parent chart.
    FBrush = std::make_unique<TChartBrush>([this](TObject* Sender) { CanvasChanged(Sender); });
    FPen = CreateChartPen();
}

// A series or tool leaves its chart in its own destructor, where the
// override of SetParentChart still runs.
TCustomChartElement::~TCustomChartElement()
{
    FPen.reset();
    FBrush.reset();
    // FParent is cleared directly, not through the virtual SetParentChart, which no longer
    // dispatches to a descendant here.
    FParent = nullptr;
}

std::unique_ptr<TChartPen> TCustomChartElement::CreateChartPen()
{
    // Each call makes a new pen tied to this element's CanvasChanged; the caller owns it.
    return std::make_unique<TChartPen>([this](TObject* Sender) { CanvasChanged(Sender); });
}

void TCustomChartElement::Assign(TPersistent* Source)
{
    // FActive is copied without SetActive, so neither a repaint nor a series broadcast happens,
    // while the pen goes through the virtual SetPen so descendants see it; TComponent::Assign is
    // reached only for sources that are not elements.
    if (auto* S = dynamic_cast<TCustomChartElement*>(Source)) {
        FActive = S->FActive;
        FBrush->Assign(S->FBrush.get());
        SetPen(S->FPen.get());
        SetTag(S->Tag());
        return;
    }
    TComponent::Assign(Source);
}

void TCustomChartElement::SetActive(bool Value)
{
    SetBooleanProperty(FActive, Value);
}

void TCustomChartElement::Repaint()
{
    // Without a parent chart nothing is invalidated.
    if (FParent != nullptr)
        FParent->Invalidate();
}

void TCustomChartElement::SetBooleanProperty(bool& Variable, bool Value)
{
    if (Variable != Value) {
        Variable = Value;
        Repaint();
    }
}

void TCustomChartElement::SetColorProperty(TColor& Variable, TColor Value)
{
    if (Variable != Value) {
        Variable = Value;
        Repaint();
    }
}

void TCustomChartElement::SetIntegerProperty(int& Variable, int Value)
{
    if (Variable != Value) {
        Variable = Value;
        Repaint();
    }
}

void TCustomChartElement::SetDoubleProperty(double& Variable, double Value)
{
    // The exact != test means a NaN always counts as changed, so storing NaN repaints every time.
    if (Variable != Value) {
        Variable = Value;
        Repaint();
    }
}

void TCustomChartElement::SetStringProperty(std::string& Variable, const std::string& Value)
{
    if (Variable != Value) {
        Variable = Value;
        Repaint();
    }
}

void TCustomChartElement::SetParentComponent(TComponent* Value)
{
    if (auto* Chart = dynamic_cast<TCustomAxisPanel*>(Value))
        SetParentChart(Chart);
}

TComponent* TCustomChartElement::GetParentComponent() const
{
    return FParent;
}

void ChDrawBitmapEditor(TCanvas* Canvas, TCustomChartElement* Element, int Left, int Top)
{
    TBitmap Picture;
    // The picture is filled by ChGetBitmapEditor and drawn at its own size; it is freed on return.
    ChGetBitmapEditor(Element, Picture);
    Canvas->Draw(Left, Top, &Picture);
}
