// The main window's private state, which the window shows the user only
// through its plots, labels and pages: the tests (and the benchmarks) read
// it through this probe, and write none of it; a case reaches its starting
// point as the user would, or through the live data's own operations.
// TMainForm names it its friend.
#pragma once

#include "workbench/Main.h"

#include <cstdint>
#include <string>

struct TMainFormProbe {
    TMainForm& F;

    // ------------------------------------------------------- live data
    int32_t SampleTime() const { return F.FLiveData.SampleTime(); }
    uint8_t SampleMarker() const { return F.FLiveData.SampleMarker(); }
    const TSignalStats& ParamStats(int Id) const { return F.FLiveData.ParamStats(Id); }
    // What the reports read.
    TReportSource& ReportSource() { return F.FLiveData; }
    const TFullTestInfo& FullTestInfo(int Id) const { return F.FFullTest.Info(Id); }
    int32_t SelectedParam() const { return F.FFullTest.SelectedParam(); }
    int32_t BreathsToStack() const { return F.FFullTest.BreathsToStack(); }
    // While the syringe dialog runs, samples and records go only to it.
    bool SyringeCalActive() const { return F.FSyringeCalActive; }

    // ----------------------------------------------------------- plots
    const TMonitorPlotInfo& MonitorPlot(int Plot) const { return F.FLiveData.MonitorPlot(Plot); }
    const TLoopPlotInfo& LoopPlot(int Loop) const { return F.FLiveData.LoopPlot(Loop); }
    TPlotScale SignalScale(int Id) const { return F.FLiveData.SignalScale(Id); }
    TPlotScale LoopScale(int Loop) const { return F.FLiveData.LoopScale(Loop); }
    bool PlotMaximized() const { return F.FPlotLayout.PlotMaximized(); }
    bool LeakPlotShown() const { return F.FPlotLayout.LeakPlotShown(); }
    // The settings file's shadow flag; the plots keep their own copy.
    bool ShowPrevious() const { return F.FShowPrevious; }
    bool Printing() const { return F.FLiveData.Printing(); }

    // ----------------------------------------- connection, device status
    bool Connected() const { return F.FConnection.Connected(); }
    TCorrectionMode CorrectionMode() const { return F.FCommands.Settings().FCorrectionMode; }
    TGasType GasType() const { return F.FCommands.Settings().FGasType; }
    TGasProperties InspGas() const { return F.FCommands.Settings().FInspGas; }
    const TDeviceCommands& Commands() const { return F.FCommands; }
    // The device-command lock the window holds while a command runs.
    TDeviceCommandGate& DeviceCommandGate() { return F; }
    float AmbientTemp() const { return F.FCommands.Settings().FAmbientTemp; }
    int32_t FlowPort() const { return F.FCommands.Settings().FFlowPort; }
    float BreathThreshold() const { return F.FCommands.Settings().FBreathThreshold; }
    int32_t BreathDetectMode() const { return F.FBreathDetectMode; }
    const std::string& SignalsDir() const { return F.FSignalsDir; }

    // ------------------------------------------- recording and playback
    bool Recording() const { return F.FRecording.Active(); }
    // Records written into the recording's file so far (0 when none runs).
    int64_t RecordedCount() const { return F.FRecording.RecordCount(); }
    TDateTime TimedInterval() const { return F.FRecording.TimedInterval(); }
    const std::string& DataFileName() const { return F.FDataFileName; }
    bool PlayingFile() const { return F.FPlayback.FileOpen(); }
    bool PlaybackPaused() const { return F.FPlayback.PlaybackPaused(); }
    // The record played next (0 when no file is open).
    int64_t PlaybackPosition() const { return F.FPlayback.Position(); }
    bool LoopPlayback() const { return F.FPlayback.LoopPlayback(); }

    // The data file's information lines (0-7 shown) and event lines (0-4);
    // the side bar shows them after actnUpdateFileInfo / actnUpdateEvents.
    const std::string& FileInfo(int Line) const { return F.FFileLines.FileInfoLine(Line); }
    const std::string& Event(int Line) const { return F.FFileLines.EventLine(Line); }

    // ------------------------------------------------ leak and trend tests
    const TLeakTest& LeakTest() const { return F.FLeakPage.Test(); }
    const TTrendTest& TrendTest() const { return F.FTrendPage.Test(); }
};

inline TMainFormProbe Probe(TMainForm& Form)
{
    return {Form};
}
