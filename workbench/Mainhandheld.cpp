// The main window's side of the handheld unit: the download dialog and the
// import of a handheld file through the live-data callbacks.
#include "workbench/Main.h"

#include "platform/controls/Dialogs.h"
#include "workbench/DataFileExport.h"
#include "workbench/FileDownload.h"
#include "workbench/Zrmobilefilerecord.h"

void TMainForm::actnDownloadFilesExecute(TObject* Sender)
{
    if (!dlgFileDownload)
        return;
    // The directory of a running download stays as it is.
    if (dlgFileDownload->Downloading()) {
        dlgFileDownload->Show();
        dlgFileDownload->BringToFront();
        return;
    }
    TDeviceCommandLock Lock(*this);
    dlgFileDownload->Execute();
}

bool TMainForm::ImportHandheldFile(const std::string& FileName)
{
    auto Record = std::make_unique<TZRMobSavedRecord>();
    const TZrmReadResult Result = Record->LoadFromFile(FileName);
    if (Result != zrRead) {
        MessageDlg("The handheld file '" + FileName + "' could not be imported. " +
                       ZrmReadResultText(Result, Record->ReadReason()),
                   mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    if (!Record->ReadNotice().empty())
        MessageDlg(HandheldLeftOutText(FileName, Record->ReadNotice()), mtWarning, TMsgDlgButtons{mbOK});
    FShownRecord = std::move(Record);
    ShowHandheldRecord(*FShownRecord);
    return true;
}

void TMainForm::ShowHandheldRecord(const TZRMobSavedRecord& Record)
{
    FLiveData.ClearPlots();
    FLiveData.ClearStatistics();
    FPlotLayout.ShowHeldPressure(Record.PressureSignal(), Record.HoldsHighPressure());

    // The sample index is the counter: one sweep step per sample.
    for (int k = 0; k < Record.SampleCount(); ++k)
        FLiveData.NewWaveformSample(Record.GetSample(k));
    FLiveData.NewParameters(Record.Parameters());

    // A statistic the handheld did not store (or stored as absent) keeps
    // what the record's samples and last breath gave it (the tidal volume
    // the page shows, the hold times): taken over, its absent minimum and
    // mean would stay in every value that follows. One they gave nothing
    // waits for its next value.
    auto Stored = [](const TSignalStats& S) {
        return S.Min() != NoValue || S.Max() != NoValue || S.Mean() != NoValue;
    };
    for (int i = 0; i < MaxSignals; ++i)
        if (Stored(Record.SignalStats(i)))
            FLiveData.RestoreSignalStats(i, Record.SignalStats(i));
    for (int Id = 0; Id < ParameterCount; ++Id)
        if (Stored(Record.ParamStats(Id)))
            FLiveData.RestoreParamStats(Id, Record.ParamStats(Id));

    // The plots rescale when a sweep wraps or a loop comes round, which a
    // record may never do: they are fitted to the record now (a plot scaled
    // by hand stays as it is).
    for (int p = 0; p < 3; ++p)
        FLiveData.AutoScaleMonitorPlot(p);
    FLiveData.AutoScaleFlowVolumeLoop();
    FLiveData.AutoScaleVolumePressureLoop();

    // The current and average labels change every 25th sample; the stored
    // statistics are shown now, on the Full Test page's list as in its
    // detailed view.
    FLiveData.RefreshMonitorLabels();
    FFullTest.actnUpdateFullTestExecute();
}
