// Playback: a data file replayed through the paths the live stream takes,
// paced by its timer at most 10 records a tick, with the transport controls,
// continuous play and the speed bar of the side bar's "File Controls" page.
// The window decides when a file opens and closes (a running recording, the
// analyzer's output and the handheld's records are its). What the played
// records say of the file goes to the file's lines (workbench/
// PlayedLines.h), the device kind they name to the connection
// (TAnalyzerState) while the file plays; the window's view (workbench/
// PlaybackView.h) asks for a file when Play finds none open.
#pragma once

#include "analyzer/Types.h"
#include "workbench/AnalyzerState.h"
#include "workbench/DataFilePlayback.h"
#include "workbench/DataFileReader.h"
#include "workbench/PlayedLines.h"
#include "workbench/PlaybackView.h"
#include "workbench/StatisticsShown.h"

#include <cstdint>
#include <memory>
#include <string>

class TAction;
class TActionList;
class TComponent;
class TGroupBox;
class TImageList;
class TLabel;
class TLiveData;
class TScrollBar;
class TSpeedButton;
class TTimer;
class TToolBar;
class TWinControl;
class TZEBBSerialProtocol;

class TPlayback : private TPlaybackLink {
public:
    // Continuous play tells Statistics when it starts the file over.
    TPlayback(TPlaybackView& View, TLiveData& LiveData, TPlayedLines& Lines, TAnalyzerState& Analyzer,
              TStatisticsShown& Statistics);
    ~TPlayback() override;
    TPlayback(const TPlayback&) = delete;
    TPlayback& operator=(const TPlayback&) = delete;

    // Makes the transport actions and actnUpdateLoopBack (in List, pictured
    // from Images), the "Playback Controls" group on Page and the timer, all
    // owned by Owner.
    void Create(TComponent& Owner, TActionList& List, TImageList* Images, TWinControl& Page);
    // What decodes the played status frames.
    void SetProtocol(TZEBBSerialProtocol& Protocol) { FProtocol = &Protocol; }

    // ---------------------------------------------------------- state
    // A data file is open for playback.
    bool FileOpen() const { return FPlaybackFile != nullptr; }
    bool PlaybackPaused() const { return FPlaybackPaused; }
    // The record played next (0 when no file is open).
    int64_t Position() const;
    // Continuous play: the file starts again at its end.
    bool LoopPlayback() const { return FLoopPlayback; }
    void SetLoopPlayback(bool Value) { FLoopPlayback = Value; }

    // -------------------------------------------------- open and close
    // Opens FileName and plays it; false, after saying why, when it cannot
    // be read (nothing is open then).
    bool Open(const std::string& FileName);
    // Stops the timer and closes a played file; the device kind is the one
    // it had when the file opened.
    void Close();

    // -------------------------------------------------------- transport
    void Play();
    void Pause();
    void Stop();
    void SkipForward();
    void SkipBack();
    void ToEnd();
    void ToStart();
    // Either continuous-play button: continuous play on or off.
    void btnLoopPlayBlackClick();
    // The continuous-play button that matches LoopPlayback() shows (the window
    // runs it when the settings were read).
    void actnUpdateLoopBackExecute();
    void scrollSpeedChange();
    // Plays up to 10 records, unless a dialog hides the plots.
    void tmrPlaybackTimer();

private:
    // One record as it is dispatched by its type byte.
    bool PlaybackStarted() const override { return FPlaybackStarted; }
    TDeviceKind PlaybackDeviceKind() const override { return FAnalyzer.DeviceKind(); }
    void SetPlaybackDeviceKind(TDeviceKind Kind) override { FAnalyzer.SetDeviceKind(Kind); }
    void PlayWaveformSample(const TWaveformSample& Sample) override;
    void PlayParameters(const TParameterStruct& Params) override;
    void PlayBenchStatus(const uint8_t* Frame) override;
    void PlayHandheldStatus(const uint8_t* Frame) override;

    // Plays the file from the start with everything live data built
    // cleared (continuous play at the end of the file).
    void Restart();

    TPlaybackView& FView;
    TLiveData& FLiveData;
    TPlayedLines& FLines;
    TAnalyzerState& FAnalyzer;
    TStatisticsShown& FStatistics;
    TZEBBSerialProtocol* FProtocol = nullptr;
    std::unique_ptr<TDataFileReader> FPlaybackFile;
    // The device kind when the file was opened.
    TDeviceKind FLiveDeviceKind = dkAnalyzer;
    bool FLoopPlayback = false;
    bool FPlaybackPaused = false;
    bool FPlaybackStarted = false;

    TTimer* tmrPlayback = nullptr;
    TAction* actnPlay = nullptr;
    TAction* actnPause = nullptr;
    TAction* actnStop = nullptr;
    TAction* actnSkipFwd = nullptr;
    TAction* actnSkipBack = nullptr;
    TAction* actnAllForward = nullptr;
    TAction* actnAllBackward = nullptr;
    TAction* actnUpdateLoopBack = nullptr;
    TGroupBox* gbPlayback = nullptr;
    TToolBar* tbPlayback = nullptr;   // the transport buttons
    TSpeedButton* btnLoopPlayBlack = nullptr;
    TSpeedButton* btnLoopPlayRed = nullptr;
    TScrollBar* scrollSpeed = nullptr;
    TLabel* lblSpeed = nullptr;
};
