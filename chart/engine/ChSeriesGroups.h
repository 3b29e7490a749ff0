// The series list of a chart and its named groups of series, shown or
// hidden together.
#pragma once

#include "chart/engine/ChSeriesList.h"

#include <memory>
#include <string>
#include <vector>

class TChartSeries;
class TCustomAxisPanel;

// gaSome means some but not all members are active, and is only ever read, never applied.
enum TSeriesGroupActive { gaYes, gaNo, gaSome };

class TSeriesGroup {
public:
    explicit TSeriesGroup(TCustomAxisPanel* Chart) : FSeries(Chart) {}
    int Add(TChartSeries* Series) { return FSeries.Add(Series); }
    TSeriesGroupActive Active() const;
    void SetActive(TSeriesGroupActive Value);
    // Show and Hide go through SetActive, so neither does anything when the group is already in
    // that state.
    void Show() { SetActive(gaYes); }
    void Hide() { SetActive(gaNo); }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TCustomSeriesList& Series() { return FSeries; }
    void SetSeries(const TCustomSeriesList& Value);

private:
    std::string FName;
    TCustomSeriesList FSeries;
};

class TSeriesGroups {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // at() throws std::out_of_range for an index outside 0..Count()-1.
    TSeriesGroup* Get(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    TSeriesGroup* Add(TCustomAxisPanel* Chart);
    int Contains(const TChartSeries* Series) const;
    // Forgets Series in every group.
    void RemoveSeries(const TChartSeries* Series);

private:
    // Groups are held by unique_ptr, so pointers handed out by Add and Get stay put as more groups
    // are added.
    std::vector<std::unique_ptr<TSeriesGroup>> FItems;
};

class TChartSeriesList : public TCustomSeriesList {
public:
    explicit TChartSeriesList(TCustomAxisPanel* AOwner) : TCustomSeriesList(AOwner) {}
    TSeriesGroup* AddGroup(const std::string& Name);
    bool AllActive() const;
    void SetAllActive(bool Value);
    TSeriesGroups& SeriesGroups() { return FGroups; }

private:
    // The groups live inside the series list and are reached through SeriesGroups().
    TSeriesGroups FGroups;
};
