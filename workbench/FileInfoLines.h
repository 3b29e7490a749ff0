// The side bar's file lines: the data file's information and its latest
// event as a played file fills them (workbench/PlayedLines.h), shown in two
// read-only memos on the "File Controls" page, "File Information" (the
// file's name, time, subject and investigator, then the four notes on one
// line) and "Events" (the time stamp, then the four comments on one line).
// The part makes and runs its own actions to show and to clear them; the
// window places the page's other controls around its group boxes.
#pragma once

#include "workbench/PlayedLines.h"

#include <string>

class TActionList;
class TComponent;
class TGroupBox;
class TMemo;
class TWinControl;

class TFileInfoLines : public TPlayedLines {
public:
    TFileInfoLines() = default;
    TFileInfoLines(const TFileInfoLines&) = delete;
    TFileInfoLines& operator=(const TFileInfoLines&) = delete;

    // Makes the actions that show the lines as they are set now and that
    // clear them (actnUpdateFileInfo, actnUpdateEvents, actnClearFileInfo,
    // actnClearEvents) in List, owned by Owner.
    void CreateActions(TComponent& Owner, TActionList& List);
    // Builds the "Events" group at the bottom of Page and the "File
    // Information" group in the room left, owned by Owner.
    void Create(TComponent& Owner, TWinControl& Page);
    // The "Events" group, where the window puts the recording's event
    // buttons above the lines.
    TGroupBox* EventsGroup() const { return gbComments; }

    // What the lines hold now; they show it after the update calls.
    const std::string& FileInfoLine(int Line) const { return FFileInfo[Line]; }
    const std::string& EventLine(int Line) const { return FEvents[Line]; }

    // The actions' handlers: the lines as they are set now shown, or
    // emptied and shown so (the file-information lines 0 to 7).
    void actnUpdateFileInfoExecute();
    void actnUpdateEventsExecute();
    void actnClearFileInfoExecute();
    void actnClearEventsExecute();

    void SetEventLine(int Line, const std::string& Text) override { FEvents[Line] = Text; }
    void SetFileInfoLine(int Line, const std::string& Text) override { FFileInfo[Line] = Text; }
    void UpdateEvents() override { actnUpdateEventsExecute(); }
    void UpdateFileInfo() override { actnUpdateFileInfoExecute(); }
    void ClearEvents() override { actnClearEventsExecute(); }
    void ClearFileInfo() override { actnClearFileInfoExecute(); }

private:
    std::string FFileInfo[FileInfoLineCount];
    std::string FEvents[EventLineCount];
    TGroupBox* gbFileInfo = nullptr;
    TMemo* pnlFileInfo = nullptr;
    TGroupBox* gbComments = nullptr;
    TMemo* CommentMemo = nullptr;
};
