// The statistics actions and the reset of every live display.
#include "workbench/Main.h"

// --------------------------------------------------------------- statistics

// Each clear asks the statistics for a restart at their next value; until
// then their texts show "-----". A signal's clear leaves the parameter
// statistics fed from the same signal alone.

void TMainForm::actnClearAllExecute(TObject* Sender)
{
    FLiveData.ClearStatistics();
}

void TMainForm::actnClearSignalStatsExecute(TObject* Sender)
{
    if (const auto* Action = dynamic_cast<const TComponent*>(Sender))
        FLiveData.ResetSignalStats(static_cast<int>(Action->Tag()));
}

void TMainForm::actnResetEverytingExecute(TObject* Sender)
{
    actnClearAll->Execute();
    FLiveData.ClearPlots();
    // What the plots showed (a file's ranges) is gone with it: each starts
    // again on what its signal usually spans.
    for (int p = 0; p < 3; ++p)
        FLiveData.SetStartRange(p);
    FLiveData.ShowMonitorStatistics();
    FFullTest.actnUpdateFullTestExecute();
}
