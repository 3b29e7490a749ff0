// What the recording (workbench/Recording.h) asks of the window that runs
// it; the main window implements it.
#pragma once

class TRecordingView {
public:
    virtual ~TRecordingView() = default;
    // The recording stopped on a failure of its file (possibly inside the
    // receive path): its report waits in TRecording::TellReport, to be
    // shown once no frame is being handled.
    virtual void TellLater() = 0;
};
