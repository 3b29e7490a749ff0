// Playing a data file back: the transport, its timer and the records it
// dispatches.
#include "workbench/Playback.h"

#include "analyzer/Serialfunctions.h"
#include "platform/application/Application.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Controlbuilder.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/application/Timer.h"
#include "workbench/DataFileExport.h"
#include "workbench/LiveData.h"
#include "workbench/PartAction.h"

#include <algorithm>

namespace {

constexpr int RecordsPerTick = 10;

// The timer interval of a speed bar position: 390 - 20 * position ms for 1
// to 19, 1 ms for 20.
unsigned PlaybackInterval(int Position)
{
    return Position >= 20 ? 1u : static_cast<unsigned>(390 - 20 * std::clamp(Position, 1, 19));
}

}  // namespace

TPlayback::TPlayback(TPlaybackView& View, TLiveData& LiveData, TPlayedLines& Lines, TAnalyzerState& Analyzer,
                     TStatisticsShown& Statistics)
    : FView(View), FLiveData(LiveData), FLines(Lines), FAnalyzer(Analyzer), FStatistics(Statistics)
{
}

TPlayback::~TPlayback() = default;

void TPlayback::Create(TComponent& Owner, TActionList& List, TImageList* Images, TWinControl& Page)
{
    tmrPlayback = new TTimer(&Owner);
    tmrPlayback->SetName("tmrPlayback");
    tmrPlayback->SetEnabled(false);
    tmrPlayback->SetInterval(190);
    tmrPlayback->OnTimer = [this](TObject*) { tmrPlaybackTimer(); };

    struct {
        TAction*& Field;
        const char* Name;
        const char* Hint;   // also the caption, which the picture stands for
        int ImageIndex;
        void (TPlayback::*Handler)();
    } const Transport[] = {
        {actnPlay, "actnPlay", "Play", 13, &TPlayback::Play},
        {actnPause, "actnPause", "Pause", 14, &TPlayback::Pause},
        {actnStop, "actnStop", "Stop", 15, &TPlayback::Stop},
        {actnAllBackward, "actnAllBackward", "Start", 16, &TPlayback::ToStart},
        {actnSkipBack, "actnSkipBack", "Rewind", 17, &TPlayback::SkipBack},
        {actnSkipFwd, "actnSkipFwd", "Fast Forward", 18, &TPlayback::SkipForward},
        {actnAllForward, "actnAllForward", "End", 19, &TPlayback::ToEnd},
    };
    for (const auto& T : Transport) {
        T.Field = new TAction(&Owner);
        T.Field->SetName(T.Name);
        T.Field->SetCaption(T.Hint);
        T.Field->SetActionList(&List);
        const auto Handler = T.Handler;
        T.Field->OnExecute = [this, Handler](TObject*) { (this->*Handler)(); };
        T.Field->SetHint(T.Hint);
        T.Field->SetImageIndex(T.ImageIndex);
    }

    actnUpdateLoopBack = NewPartAction(Owner, List, "actnUpdateLoopBack", "Update Loop Back",
                                       [this] { actnUpdateLoopBackExecute(); });

    // "Playback Controls" below the record button: the transport as a row
    // of pictures, then continuous play, the speed bar and the interval.
    gbPlayback = NewControl<TGroupBox>(&Owner, &Page, "gbPlayback", "Playback Controls");
    gbPlayback->SetBounds(0, 10000, 160, 76);   // below what stands at the top
    gbPlayback->SetAlign(alTop);
    tbPlayback = NewControl<TToolBar>(&Owner, gbPlayback, "tbPlayback");
    tbPlayback->SetAlign(alNone);
    tbPlayback->SetImages(Images);
    tbPlayback->SetButtonWidth(20);
    tbPlayback->SetButtonHeight(22);
    tbPlayback->SetBounds(6, 18, 7 * 20 + 2, 24);
    for (const auto& T : Transport) {
        auto* B = NewControl<TToolButton>(&Owner, tbPlayback, std::string("btn") + (T.Name + 4));
        B->SetAction(T.Field);
        B->SetShowHint(true);
    }
    tbPlayback->ArrangeButtons();
    auto LoopButton = [this, &Owner](TSpeedButton*& Field, const char* Name, const char* Hint) {
        Field = NewControl<TSpeedButton>(&Owner, gbPlayback, Name, "Loop", 6, 46, 40, 22);
        Field->SetHint(Hint);
        Field->SetShowHint(true);
        Field->OnClick = [this](TObject*) { btnLoopPlayBlackClick(); };
    };
    LoopButton(btnLoopPlayBlack, "btnLoopPlayBlack", "Continuous Play Off");
    LoopButton(btnLoopPlayRed, "btnLoopPlayRed", "Continuous Play On");
    btnLoopPlayRed->Font()->SetColor(clRed);
    scrollSpeed = NewControl<TScrollBar>(&Owner, gbPlayback, "scrollSpeed", "", 50, 48, 74, 17);
    scrollSpeed->SetMin(1);
    scrollSpeed->SetMax(20);
    scrollSpeed->SetPosition(10);
    scrollSpeed->SetSmallChange(5);
    scrollSpeed->SetLargeChange(20);
    scrollSpeed->SetHint("Speed Controls");
    scrollSpeed->SetShowHint(true);
    scrollSpeed->OnChange = [this](TObject*) { scrollSpeedChange(); };
    lblSpeed = NewControl<TLabel>(&Owner, gbPlayback, "lblSpeed", "190", 128, 50, 26, 15);
    actnUpdateLoopBackExecute();
}

int64_t TPlayback::Position() const
{
    return FPlaybackFile ? FPlaybackFile->Position() : 0;
}

// ------------------------------------------------------------ open, close

bool TPlayback::Open(const std::string& FileName)
{
    std::string Error;
    FPlaybackFile = TDataFileReader::Open(FileName, Error);
    if (!FPlaybackFile) {
        MessageDlg("The data file \"" + FileName + "\" could not be opened.\n" + Error, mtError,
                   TMsgDlgButtons{mbOK});
        return false;
    }
    // What was lost is said; the whole records play.
    if (const int64_t Part = FPlaybackFile->PartRecordBytes(); Part > 0)
        MessageDlg(PartRecordLeftOutText(FileName, Part, FPlaybackFile->RecordCount(), "play"), mtWarning,
                   TMsgDlgButtons{mbOK});
    FLiveDeviceKind = FAnalyzer.DeviceKind();
    FPlaybackPaused = false;
    tmrPlayback->SetEnabled(true);
    FPlaybackStarted = true;
    FLines.SetFileInfoLine(0, ExtractFileName(FileName));
    FLines.UpdateFileInfo();
    return true;
}

void TPlayback::Close()
{
    tmrPlayback->SetEnabled(false);
    if (!FPlaybackFile)
        return;
    FPlaybackFile.reset();
    FPlaybackPaused = false;
    // What the file's records said about the device ends with the file.
    FAnalyzer.SetDeviceKind(FLiveDeviceKind);
}

// ------------------------------------------------------------ the timer

void TPlayback::tmrPlaybackTimer()
{
    // While a dialog hides or interrupts it (a question, a file or print
    // dialog) or a report prints, the plots take no points: the replay
    // holds where it stands and goes on from there afterwards. The
    // program's own dialogs (the trend test's shows the current value)
    // go on receiving it.
    if (StandardDialogShown() || FLiveData.Printing())
        return;
    FPlaybackPaused = false;
    for (int Step = 0; Step < RecordsPerTick; ++Step) {
        if (!FPlaybackFile)
            continue;
        if (FPlaybackFile->AtEnd()) {
            if (!FLoopPlayback)
                return;
            Restart();
            if (FPlaybackFile->AtEnd())
                return;   // nothing to play
        }
        TDataFileRecord Record;
        if (!FPlaybackFile->ReadRecord(Record)) {
            if (!FPlaybackFile->ErrorText().empty()) {
                tmrPlayback->SetEnabled(false);
                MessageDlg("The data file \"" + FPlaybackFile->FileName() + "\" could not be read.\n" + FPlaybackFile->ErrorText(),
                           mtError, TMsgDlgButtons{mbOK});
                return;
            }
            continue;
        }
        PlayDataRecord(Record, FLines, *this);
    }
}

void TPlayback::Restart()
{
    FPlaybackFile->SeekStart();
    FPlaybackStarted = true;
    FLiveData.ClearStatistics();
    FLiveData.ClearPlots();
    FStatistics.StatisticsRestarted();
    FLines.ClearEvents();
}

// --------------------------------------------------- what records play into

void TPlayback::PlayWaveformSample(const TWaveformSample& Sample)
{
    FLiveData.NewWaveformSample(Sample);
}

void TPlayback::PlayParameters(const TParameterStruct& Params)
{
    FLiveData.NewParameters(Params);
}

void TPlayback::PlayBenchStatus(const uint8_t* Frame)
{
    FProtocol->DecodeBenchStatus(Frame);
}

void TPlayback::PlayHandheldStatus(const uint8_t* Frame)
{
    FProtocol->DecodeHandheldStatus(Frame);
}

// ------------------------------------------------------------ transport

void TPlayback::Play()
{
    if (!FPlaybackFile) {
        FView.OpenFile();
        return;
    }
    if (FPlaybackPaused) {
        tmrPlayback->SetEnabled(true);
        return;
    }
    tmrPlayback->SetEnabled(true);
    FPlaybackStarted = true;
    FLines.ClearEvents();
    FLines.ClearFileInfo();
}

void TPlayback::Pause()
{
    tmrPlayback->SetEnabled(!tmrPlayback->Enabled());
    FPlaybackPaused = !tmrPlayback->Enabled();
}

void TPlayback::Stop()
{
    tmrPlayback->SetEnabled(false);
    FPlaybackPaused = false;
    if (FPlaybackFile)
        FPlaybackFile->SeekStart();
    FPlaybackStarted = true;
    FLines.ClearEvents();
    FLines.ClearFileInfo();
    FLiveData.ClearPlots();
}

void TPlayback::SkipForward()
{
    if (!FPlaybackFile)
        return;
    FPlaybackFile->SkipForward();
    FLiveData.BreakTraces();
}

void TPlayback::SkipBack()
{
    if (!FPlaybackFile)
        return;
    FPlaybackFile->SkipBack();
    FLiveData.BreakTraces();
}

void TPlayback::ToEnd()
{
    if (!FPlaybackFile)
        return;
    FPlaybackFile->SeekEnd();
    FLiveData.BreakTraces();
}

void TPlayback::ToStart()
{
    if (!FPlaybackFile)
        return;
    FPlaybackFile->SeekStart();
    FLiveData.BreakTraces();
}

void TPlayback::btnLoopPlayBlackClick()
{
    FLoopPlayback = !FLoopPlayback;
    actnUpdateLoopBackExecute();
}

void TPlayback::actnUpdateLoopBackExecute()
{
    if (!btnLoopPlayRed)
        return;
    btnLoopPlayRed->SetVisible(FLoopPlayback);
    btnLoopPlayBlack->SetVisible(!FLoopPlayback);
}

void TPlayback::scrollSpeedChange()
{
    const unsigned Interval = PlaybackInterval(scrollSpeed->Position());
    tmrPlayback->SetInterval(Interval);
    lblSpeed->SetCaption(std::to_string(Interval));
}
