// What shows the live data's statistics (the Full Test page,
// workbench/FullTestPage.h), told when a played file starts over with every
// statistic restarted (workbench/Playback.h).
#pragma once

class TStatisticsShown {
public:
    virtual ~TStatisticsShown() = default;
    // The statistics restarted: they are shown again at once (a clear by the
    // user waits for the next refresh).
    virtual void StatisticsRestarted() = 0;
};
