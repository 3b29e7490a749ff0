// The statistics actions and the reset of every live display.
#include "workbench/Main.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "workbench/StackSetup.h"

#include <utility>
#include <vector>

// --------------------------------------------------------------- statistics

// Each clear asks the statistics for a restart at their next value; until
// then their texts show "-----". A signal's clear leaves the parameter
// statistics fed from the same signal alone.

void TMainForm::actnClearAllExecute(TObject* Sender)
{
    FLiveData.ClearStatistics();
}

void TMainForm::actnClearFlowStatsExecute(TObject* Sender)
{
    FLiveData.ResetSignalStats(sigFlow);
}

void TMainForm::actnClearVolumeStatsExecute(TObject* Sender)
{
    FLiveData.ResetSignalStats(sigVolume);
}

void TMainForm::actnClearAPressStatsExecute(TObject* Sender)
{
    FLiveData.ResetSignalStats(sigAirwayPressure);
}

void TMainForm::actnClearLPressStatsExecute(TObject* Sender)
{
    FLiveData.ResetSignalStats(sigLowPressure);
}

void TMainForm::actnClearHPressStatsExecute(TObject* Sender)
{
    FLiveData.ResetSignalStats(sigHighPressure);
}

void TMainForm::actnClearOxygenStatsExecute(TObject* Sender)
{
    FLiveData.ResetSignalStats(sigOxygen);
}

void TMainForm::actnClearTemperatureStatsExecute(TObject* Sender)
{
    FLiveData.ResetSignalStats(sigTemperature);
}

void TMainForm::actnClearRelHumStatsExecute(TObject* Sender)
{
    FLiveData.ResetSignalStats(sigRelHumidity);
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
    actnUpdateFullTest->Execute();
}
