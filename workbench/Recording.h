// A recording: the analyzer's stream written into a data file while the
// user watches it, with the header of the "Record File" dialog,
// annotations, time marks and timed breaks; and the recordings a killed
// program left behind, offered back. It is the analyzer link's frame
// recorder. It opens no form of its own: the main window's actions run the
// dialogs and hand it what the user entered; message boxes go through the
// platform's dialog hook.
//
// A recording never loses an acknowledged frame: the link hands each frame
// to RecordMessage before it sends the ACK, and the record is written at
// once with one write (no buffer of ours), also while the Annotate dialog
// is open. The file is "<name>.zrp.<random>.part" until Close renames it
// onto its name, so a file of that name stays whole until the new one is
// complete, and a killed program leaves every record in the ".part" file.
//
// An annotation's records ('!', 'T' with the time the dialog opened, 'H')
// follow the frames that arrived while it was typed.
//
// A file that fails stops the recording; what the user must hear is kept
// until the view, told through TRecordingView::TellLater, asks for it
// outside the receive path (TellReport).
#pragma once

#include "analyzer/Framerecorder.h"
#include "platform/core/SysUtils.h"
#include "workbench/Filefunctions.h"
#include "workbench/RecordingView.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

class TRecording : public TFrameRecorder {
public:
    // The four lines of notes of the Record File and Annotate dialogs.
    using TNotes = std::array<std::string, 4>;

    TRecording() = default;
    TRecording(const TRecording&) = delete;
    TRecording& operator=(const TRecording&) = delete;

    // Told when a stopped recording has something to say; may be null.
    void SetView(TRecordingView* View) { FView = View; }

    // ------------------------------------------------------- the stream
    // A timed break when one is due, then the frame into the file while a
    // recording runs and is not suspended.
    void RecordMessage(int RecordType, uint8_t Length, const uint8_t* Frame) override;
    // Where samples were lost, while a recording runs and is not suspended:
    // '!', 'T' with the time of day and 'C' "Analyzer data lost: about N
    // samples", which playback shows among the events and the signal
    // export beside the next sample.
    void RecordDataLost(int32_t Samples) override;

    // A data file is open for recording.
    bool Active() const { return FRecordFile != nullptr; }
    // Records written into it so far (0 when none runs).
    int64_t RecordCount() const { return FRecordFile ? FRecordFile->RecordCount() : 0; }

    // Records into File (made by TRecordFile::Create), which gets the
    // header first: '!', 'T' TimeText, 'S' Subject, 'I' Investigator,
    // 'H' Notes. False when the header could not be written: the recording
    // stopped and its report waits.
    bool Start(std::unique_ptr<TRecordFile> File, const std::string& TimeText, const std::string& Subject,
               const std::string& Investigator, const TNotes& Notes);
    // '!', 'T' TimeText and 'H' Notes after what was recorded so far.
    void Annotate(const std::string& TimeText, const TNotes& Notes);
    // '!' and 'T' with the time of day, which it returns (written only
    // while a recording runs).
    std::string MarkTime();
    // Puts the file in place; a failure stops the recording and its report
    // waits. Nothing while none runs.
    void Close();

    // ---------------------------------------------------- timed breaks
    // The interval of automatic time marks, as the settings file holds it
    // (0, or anything not positive: none).
    TDateTime TimedInterval() const { return FTimedInterval; }
    bool HasTimedBreaks() const;
    // From the settings file: the next break stays where it was.
    void SetTimedInterval(TDateTime Interval) { FTimedInterval = Interval; }
    // True: the next timed break is due one interval from now; false:
    // writes the break when one is due and a recording runs.
    void CheckTimedBreak(bool Reschedule);

    // ------------------------------------------------------ failures
    // What the user must be told about the recording that stopped last; ""
    // when nothing.
    const std::string& Report() const { return FRecordReport; }
    // Shows that report once (an error box) and forgets it.
    void TellReport();

    // ----------------------------------------- interrupted recordings
    // Tells of the recordings a killed program left in Folder and offers to
    // keep them as data files, none under the name Recording (the one about
    // to be recorded); each is asked about once in the object's life.
    void OfferInterruptedRecordings(const std::string& Folder, const std::string& Recording);

private:
    void RecordWrite(const TDataFileRecord& Record);
    void WriteTimeMark(const std::string& TimeText);
    // Stops a recording whose file failed.
    void CheckRecordFile();
    void RecordFailed(TRecordCloseResult Result);

    TRecordingView* FView = nullptr;
    std::unique_ptr<TRecordFile> FRecordFile;
    // Received frames are not written while set.
    bool FRecordSuspended = true;
    TDateTime FTimedInterval = 0;
    TDateTime FNextTimedBreak = 0;
    std::string FRecordReport;
    // The interrupted recordings asked about already (full names).
    std::set<std::string> FOfferedRecordings;
};
