// What every series has besides its points: title, legend entry, style,
// identifier.
#include "chart/engine/ChCustomSeries.h"

#include "chart/engine/ChAxisPanel.h"
#include "chart/engine/ChSeries.h"
#include "platform/streaming/Filer.h"

TCustomChartSeries::TCustomChartSeries(TComponent* AOwner) : TCustomChartElement(AOwner) {}

void TCustomChartSeries::Assign(TPersistent* Source)
{
    // The four members of TCustomChartSeriesFields (legend flag, title, identifier, style) are
    // copied directly rather than through their setters, so nothing is broadcast or repainted for
    // them; the base then copies active flag, brush, pen and tag.
    if (auto* S = dynamic_cast<TCustomChartSeries*>(Source)) {
        TCustomChartSeriesFields::operator=(*S);
    }
    TCustomChartElement::Assign(Source);
}

void TCustomChartSeries::SetActive(bool Value)
{
    TCustomChartElement::SetActive(Value);
    // The broadcast and designer repaint happen even when Value equals the current state, because
    // only the base setter's repaint depends on a change; for an element that is not a
    // TChartSeries the dynamic_cast passes null.
    if (FParent != nullptr)
        FParent->BroadcastSeriesEvent(dynamic_cast<TChartSeries*>(this), seChangeActive);
    RepaintDesigner();
}

void TCustomChartSeries::SetTitle(const std::string& Value)
{
    // As in SetActive, seChangeTitle is sent and the designer repainted even when the title did
    // not change.
    SetStringProperty(FTitle, Value);
    if (FParent != nullptr)
        FParent->BroadcastSeriesEvent(dynamic_cast<TChartSeries*>(this), seChangeTitle);
    RepaintDesigner();
}

void TCustomChartSeries::CalcHorizMargins(int& LeftMargin, int& RightMargin)
{
    // A plain series asks for no room beside the plot; kinds that need some override these two
    // methods.
    LeftMargin = 0;
    RightMargin = 0;
}

void TCustomChartSeries::CalcVerticalMargins(int& TopMargin, int& BottomMargin)
{
    TopMargin = 0;
    BottomMargin = 0;
}

void TCustomChartSeries::GalleryChanged3D(bool Is3D)
{
    if (FParent != nullptr)
        FParent->SetView3D(Is3D);
}

void TCustomChartSeries::RepaintDesigner()
{
    // Only a chart with a designer hook is repainted this way; at run time this usually does
    // nothing.
    if (FParent != nullptr && FParent->DesignerHook() != nullptr)
        FParent->DesignerHook()->Repaint();
}

bool TCustomChartSeries::SameClass(const TCustomChartSeries* Series) const
{
    // The test runs both ways, so a base class and its descendant match in either order, while two
    // sibling classes sharing only a base do not; Series must not be null.
    return ClassType()->InheritsFrom(Series->ClassType()) || Series->ClassType()->InheritsFrom(ClassType());
}

void TCustomChartSeries::DefineProperties(TFiler* Filer)
{
    TCustomChartElement::DefineProperties(Filer);
    Filer->DefineProperty(
        "Identifier", [this](TReader* R) { FIdentifier = R->ReadString(); },
        [this](TWriter* W) { W->WriteString(FIdentifier); }, IsIdentifierStored());
    // Masking with ChSeriesStyleMask keeps only the six bits of TChartSeriesStyleItem, so a stored
    // 0xFF reads back as 0x3F.
    Filer->DefineProperty(
        "Style", [this](TReader* R) { SetStyle(static_cast<TChartSeriesStyle>(R->ReadInteger() & ChSeriesStyleMask)); },
        [this](TWriter* W) { W->WriteInteger(FStyle); }, IsStyleStored());
}
