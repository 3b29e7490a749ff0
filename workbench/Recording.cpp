/*
 * Writes the analyzer's frame stream and the recording's own marker, time, header and note records
 * into a TRecordFile, and inserts a time mark whenever a timed break falls due. FRecordSuspended
 * gates only received frames and data-loss notes; the header, annotations and time marks are
 * written regardless. Every path that sees a failed write closes the file and turns the outcome
 * into a report held in FRecordReport. The view is asked to show that report later through
 * TellReport, not here. A separate path offers back the ".part" recordings a killed program left,
 * asking about each name once.
 */
#include "workbench/Recording.h"

#include "platform/controls/Dialogs.h"
#include "platform/core/ScopeGuard.h"

#include <cmath>
#include <vector>

// ------------------------------------------------------------ the stream

void TRecording::RecordMessage(int RecordType, uint8_t Length, const uint8_t* Frame)
{
    // The break is checked first so that its time mark lands before the frame that found it due.
    // It is checked even while suspended, but it writes nothing without a file.
    CheckTimedBreak(false);
    if (FRecordFile && !FRecordSuspended)
        RecordWrite(MakeDataRecord(static_cast<uint8_t>(RecordType), Length, Frame, 0));
}

void TRecording::RecordDataLost(int32_t Samples)
{
    if (!FRecordFile || FRecordSuspended)
        return;
    WriteTimeMark(TimeToStr(Now()));
    // The time mark goes first so a reader can place the loss. Both writes go through RecordWrite,
    // so a failure stops the recording at once.
    RecordWrite(MakeFieldsRecord(drtComments, "Analyzer data lost: about " + std::to_string(Samples) + " samples", "", "", "", 0));
}

void TRecording::RecordWrite(const TDataFileRecord& Record)
{
    if (!FRecordFile)
        return;
    // After a failure Write refuses everything, so stopping at the first false ends the recording
    // and queues its report.
    if (!FRecordFile->Write(Record))
        CheckRecordFile();
}

bool TRecording::Start(std::unique_ptr<TRecordFile> File, const std::string& TimeText, const std::string& Subject,
                       const std::string& Investigator, const TNotes& Notes)
{
    // Frames that arrive while the header is written are not recorded, so the header records come
    // first.
    FRecordSuspended = true;
    FRecordFile = std::move(File);
    WriteMarkerRecord(0, FRecordFile.get());
    WriteTextRecord(drtTimeStamp, TimeText, 0, FRecordFile.get());
    WriteTextRecord(drtSubject, "Subject:       " + Subject, 0, FRecordFile.get());
    WriteTextRecord(drtInvestigator, "Investigator:  " + Investigator, 0, FRecordFile.get());
    WriteFieldsRecord(drtNotes, Notes[0], Notes[1], Notes[2], Notes[3], 0, FRecordFile.get());
    // One check covers all five header writes, because after a failure every later Write is
    // refused and the first failure is the one reported.
    CheckRecordFile();
    // CheckRecordFile drops the file on failure; that is how a failed header shows here.
    if (!FRecordFile)
        return false;
    FRecordSuspended = false;
    // The first timed break falls due one interval after the header.
    CheckTimedBreak(true);
    return true;
}

void TRecording::Annotate(const std::string& TimeText, const TNotes& Notes)
{
    // Written whether or not frames are suspended, after every frame already in the file.
    if (!FRecordFile)
        return;
    WriteMarkerRecord(0, FRecordFile.get());
    WriteTextRecord(drtTimeStamp, TimeText, 0, FRecordFile.get());
    WriteFieldsRecord(drtNotes, Notes[0], Notes[1], Notes[2], Notes[3], 0, FRecordFile.get());
    CheckRecordFile();
}

void TRecording::WriteTimeMark(const std::string& TimeText)
{
    RecordWrite(MakeMarkerRecord(0));
    RecordWrite(MakeTextRecord(drtTimeStamp, TimeText, 0));
}

std::string TRecording::MarkTime()
{
    // Taken before writing so the returned text matches the record. It is returned even when no
    // recording runs and nothing is written.
    const std::string TimeText = TimeToStr(Now());
    const TValueRollback<bool> Suspended(FRecordSuspended, true);
    WriteTimeMark(TimeText);
    return TimeText;
}

// ------------------------------------------------------------ timed breaks

// A timed interval that means breaks: a positive number (the settings file
// may hold anything).
bool TRecording::HasTimedBreaks() const
{
    // isfinite rejects NaN and infinities read from settings; 0 or -1 both mean no breaks.
    return std::isfinite(FTimedInterval) && FTimedInterval > 0;
}

void TRecording::CheckTimedBreak(bool Reschedule)
{
    if (Reschedule) {
        FNextTimedBreak = Now() + FTimedInterval;
        return;
    }
    if (!HasTimedBreaks() || !FRecordFile || Now() < FNextTimedBreak)
        return;
    const std::string TimeText = TimeToStr(Now());
    // Frames are held suspended while the mark is written, as in MarkTime.
    const TValueRollback<bool> Suspended(FRecordSuspended, true);
    WriteTimeMark(TimeText);
    // The next break is measured from now, not from the due time that was missed, so a late check
    // writes one mark and never a burst of overdue ones.
    CheckTimedBreak(true);
}

// ------------------------------------------------------------ failures

void TRecording::CheckRecordFile()
{
    // Close on a failed file returns rcCutShort or rcKeptAsPart, never rcSaved, so from here
    // RecordFailed always stops the recording.
    if (FRecordFile && FRecordFile->Failed())
        RecordFailed(FRecordFile->Close());
}

void TRecording::RecordFailed(TRecordCloseResult Result)
{
    // Read before the file is dropped below, like SavedName and FileName in the messages.
    const std::string Reason = FRecordFile->ErrorText();
    std::string Where;
    switch (Result) {
    case TRecordCloseResult::rcSaved:
        // rcSaved has nothing to report and leaves the file as it is.
        return;
    case TRecordCloseResult::rcCutShort:
        Where = "The data recorded until then is in \"" + FRecordFile->SavedName() + "\".";
        break;
    case TRecordCloseResult::rcKeptAsPart:
        Where = "The data recorded until then is in \"" + FRecordFile->SavedName() + "\"; \"" +
                FRecordFile->FileName() + "\" was left as it was.";
        break;
    case TRecordCloseResult::rcFailed:
        Where = "The data recorded is in \"" + FRecordFile->SavedName() + "\".";
        break;
    }
    // Dropping the file makes Active() false and every later write a no-op.
    FRecordFile.reset();
    FRecordSuspended = true;
    FRecordReport = "The recording has stopped.\n" + Reason + "\n" + Where;
    // Told once, and never from inside the receive path.
    if (FView)
        FView->TellLater();
}

void TRecording::TellReport()
{
    // Moved out and then cleared, so each report is shown once; a moved-from string is not
    // guaranteed to be empty.
    const std::string Text = std::move(FRecordReport);
    FRecordReport.clear();
    if (!Text.empty())
        MessageDlg(Text, mtError, TMsgDlgButtons{mbOK});
}

void TRecording::Close()
{
    if (!FRecordFile)
        return;
    const TRecordCloseResult Result = FRecordFile->Close();
    // A clean close just drops the file; any other result takes the same report path as a failure
    // during recording.
    if (Result == TRecordCloseResult::rcSaved)
        FRecordFile.reset();
    else
        RecordFailed(Result);
    FRecordSuspended = true;
}

// ------------------------------------------------ interrupted recordings

void TRecording::OfferInterruptedRecordings(const std::string& Folder, const std::string& Recording)
{
    std::vector<std::string> Found;
    for (std::string& Name : FindInterruptedRecordings(Folder))
        if (FOfferedRecordings.insert(Name).second)
            Found.push_back(std::move(Name));
    if (Found.empty())
        return;
    constexpr size_t Listed = 10;
    std::string Names;
    for (size_t i = 0; i < Found.size() && i < Listed; ++i)
        Names += "\n" + ExtractFileName(Found[i]);
    // For example, 13 found gives ten names and then "... and 3 more".
    if (Found.size() > Listed)
        Names += "\n... and " + std::to_string(Found.size() - Listed) + " more";
    const bool One = Found.size() == 1;
    const std::string Question =
        (One ? std::string("An interrupted recording was found") : std::to_string(Found.size()) +
                                                                      " interrupted recordings were found") +
        " in \"" + Folder + "\":" + Names + "\n" + (One ? "It holds" : "Each holds") +
        " what was recorded until the program ended without closing it.\n\n" +
        (One ? "Keep it as a data file" : "Keep them as data files") +
        " (named after the recording, with a number added where that name is taken, so that no file is "
        "replaced)?\nNo leaves " + (One ? "it" : "them") + " as " + (One ? "it is" : "they are") +
        ", to be offered again at the next start.";
    if (MessageDlg(Question, mtConfirmation, mbYesNo) != mrYes)
        return;
    std::string Kept, Failed;
    for (const std::string& Part : Found) {
        std::string Name, Error;
        // Each file is kept or fails on its own; one failure does not stop the rest.
        if (KeepInterruptedRecording(Part, Recording, Name, Error))
            Kept += "\n\"" + ExtractFileName(Part) + "\" as \"" + ExtractFileName(Name) + "\"";
        else
            Failed += "\n" + Error;
    }
    // If any file failed, the error box still lists those that were kept.
    if (Failed.empty())
        MessageDlg(std::string(One ? "The interrupted recording was kept" : "The interrupted recordings were kept") +
                       " in \"" + Folder + "\":" + Kept,
                   mtInformation, TMsgDlgButtons{mbOK});
    else
        MessageDlg((Kept.empty() ? std::string() : "Kept in \"" + Folder + "\":" + Kept + "\n\n") +
                       "Not kept (the files stay as they are):" + Failed,
                   mtError, TMsgDlgButtons{mbOK});
}
