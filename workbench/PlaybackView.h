// What the playback (workbench/Playback.h) asks of the window that runs it;
// the main window implements it.
#pragma once

#include "analyzer/Types.h"

class TPlaybackView {
public:
    virtual ~TPlaybackView() = default;
    virtual TDeviceKind DeviceKind() const = 0;
    // 'P' and 's' records change the device kind while the file plays.
    virtual void SetPlayedDeviceKind(TDeviceKind Kind) = 0;
    // Play with no file open: the user chooses a file to open, as File >
    // Open File asks.
    virtual void OpenFile() = 0;
    // Continuous play started the file over with every statistic restarted:
    // the pages that show them follow.
    virtual void StatisticsRestarted() = 0;
};
