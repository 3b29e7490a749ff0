// What the live data (workbench/LiveData.h) asks of the window that shows
// it; the main window implements it.
#pragma once

#include "analyzer/Parameterstruct.h"
#include "analyzer/Types.h"

class TLiveDataView {
public:
    virtual ~TLiveDataView() = default;
    // True when the sample (the record) goes elsewhere and the live data
    // keeps nothing of it (the syringe calibration takes them while it runs).
    virtual bool TakesSample(const TWaveformSample& Sample) = 0;
    virtual bool TakesParameters(const TParameterStruct& Params) = 0;
    // A sample is in the statistics and on the plots: the pages and tests
    // that show it follow.
    virtual void SampleAdded() = 0;
    // A record is in the statistics and is the last one.
    virtual void ParametersAdded(const TParameterStruct& Params) = 0;
    // The monitor plots' titles and units were set again: the window lays
    // them out.
    virtual void MonitorTitlesChanged() = 0;
};
