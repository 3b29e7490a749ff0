// Series sources: components that fill a series with points.
#include "chart/engine/ChDataSources.h"

#include "chart/engine/ChDataSourcesList.h"
#include "chart/engine/ChSeries.h"

bool ChRandomAtRunTime = false;

std::vector<TClass>& ChSources()
{
    // A function-local static is built on first call, so a registration made from another file's
    // static initialiser still finds the list constructed.
    static std::vector<TClass> List;
    return List;
}

TChSeriesSource::TChSeriesSource(TComponent* AOwner) : TComponent(AOwner) {}

// Freed while open, the source leaves the series' points as they are.
TChSeriesSource::~TChSeriesSource()
{
    // With FDestroying set first, Close skips SetActive(false), which is what leaves the points in
    // place.
    FDestroying = true;
    Close();
}

void TChSeriesSource::Publish(TPublisher<TChSeriesSource>& P)
{
    P.Boolean("Active", &TChSeriesSource::Active, &TChSeriesSource::SetActive).Default(false);
    P.Component("Series", &TChSeriesSource::Series, &TChSeriesSource::SetSeries);
}

void TChSeriesSource::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    if (FSeries != nullptr) {
        if (Value) {
            // While a form is loading, Load is deferred; FActive still becomes true below, so
            // Loaded's Refresh does the load afterwards.
            if (!ComponentState().Contains(csLoading))
                Load();
        } else if (!FDestroying && !Destroying() && !FSeries->IsDestroying()) {
            FSeries->Clear();
        }
    }
    // The flag is set even with no series, and only after Load has run.
    FActive = Value;
}

bool TChSeriesSource::HasSeries(TChartSeries* ASeries)
{
    TComponent* Source = ASeries->DataSource();
    // Classes are compared by name, so any source of this exact class matches, not just this
    // instance; a descendant class does not match its base.
    return Source != nullptr && Source->ClassType()->ClassName() == ClassType()->ClassName();
}

void TChSeriesSource::Close()
{
    if (!ComponentState().Contains(csLoading) && !FDestroying && !Destroying())
        SetActive(false);
}

void TChSeriesSource::Refresh()
{
    if (FActive && !ComponentState().Contains(csLoading))
        Load();
}

void TChSeriesSource::Loaded()
{
    TComponent::Loaded();
    // The base Loaded runs first, then any load deferred during reading happens here.
    Refresh();
}

// The new series is checked before anything changes.
void TChSeriesSource::SetSeries(TChartSeries* Value)
{
    if (Value == FSeries)
        return;
    if (Value != nullptr)
        Value->CheckNewDataSource(this);
    // Close runs while FSeries is still the old series, so that series is the one cleared, and
    // FActive ends false, so the new series is not loaded until the source is activated again.
    Close();
    TChartSeries* Old = FSeries;
    FSeries = Value;
    if (Old != nullptr) {
        Old->RemoveFreeNotification(this);
        // The old series may already have dropped this source from its list, so it is removed only
        // when still present.
        if (Old->DataSources().IndexOf(this) >= 0)
            Old->RemoveDataSource(this);
    }
    if (Value != nullptr) {
        // The free notification lets Notification forget the series if it is freed before this
        // source.
        Value->FreeNotification(this);
        Value->SetDataSource(this);
    }
}

// A freed series is only forgotten: it can no longer be asked anything.
void TChSeriesSource::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FSeries)
        FSeries = nullptr;
}
