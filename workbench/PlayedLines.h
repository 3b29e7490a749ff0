// The data file's lines a played file fills: what the file says of itself
// (its name, time, subject, investigator and notes) and its latest event
// (the time stamp and the comments). The playback (workbench/Playback.h)
// and its record dispatch (workbench/DataFilePlayback.h) write them; the
// side bar's file lines (workbench/FileInfoLines.h) show them.
#pragma once

#include <string>

class TPlayedLines {
public:
    static constexpr int FileInfoLineCount = 10;
    static constexpr int EventLineCount = 5;

    virtual ~TPlayedLines() = default;
    // Event lines 0 to 4, file-information lines 0 to 9; set, they show
    // after the update calls.
    virtual void SetEventLine(int Line, const std::string& Text) = 0;
    virtual void SetFileInfoLine(int Line, const std::string& Text) = 0;
    virtual void UpdateEvents() = 0;
    virtual void UpdateFileInfo() = 0;
    // The lines are emptied and shown so (the file-information lines 0 to
    // 7).
    virtual void ClearEvents() = 0;
    virtual void ClearFileInfo() = 0;
};
