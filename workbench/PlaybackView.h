// What the playback (workbench/Playback.h) asks of the window that runs it;
// the main window implements it.
#pragma once

#include "analyzer/Types.h"

#include <string>

class TPlaybackView {
public:
    virtual ~TPlaybackView() = default;
    // A played record's event (0 to 4) and file-information (0 to 9) lines.
    virtual void SetEventLine(int Line, const std::string& Text) = 0;
    virtual void SetFileInfoLine(int Line, const std::string& Text) = 0;
    // The lines as they are set now are shown.
    virtual void UpdateEvents() = 0;
    virtual void UpdateFileInfo() = 0;
    // The lines are emptied and shown so (the file-information lines 0 to
    // 7).
    virtual void ClearEvents() = 0;
    virtual void ClearFileInfo() = 0;
    // Play with no file open: the user chooses a file to open, as File >
    // Open File asks.
    virtual void OpenFile() = 0;
    // Continuous play started the file over with every statistic restarted:
    // the pages that show them follow.
    virtual void StatisticsRestarted() = 0;
};
