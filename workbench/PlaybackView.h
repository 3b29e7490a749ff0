// What the playback (workbench/Playback.h) asks of the window that runs it;
// the main window implements it.
#pragma once

class TPlaybackView {
public:
    virtual ~TPlaybackView() = default;
    // Play with no file open: the user chooses a file to open, as File >
    // Open File asks.
    virtual void OpenFile() = 0;
};
