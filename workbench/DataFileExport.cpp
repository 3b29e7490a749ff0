/*
 * Turns a recorded data file or a handheld file into a tab-separated text table of signal samples
 * or breath parameters, beside the source with a .sig or .par extension. ExportDataFile checks the
 * target with the user, shows a progress window for big sources and calls WriteExportTable, which
 * reads records a block at a time and hands each matching row to a TExportTable. Time-stamp and
 * comment records make no rows of their own: they are held and attached to the next row written.
 * The table builds in a TAtomicFileStream and is put in place only by its Commit.
 */
#include "workbench/DataFileExport.h"

#include "analyzer/Serialfunctions.h"
#include "analyzer/Units.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/core/SysUtils.h"
#include "platform/streaming/Streams.h"
#include "workbench/DataFileReader.h"
#include "workbench/DataFileRecord.h"
#include "workbench/ExportProgress.h"
#include "workbench/Zrmobilefilerecord.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

// The nine sample columns in SignalSampleLine's order, then Time; ExportHeaderLine cuts each %%
// here to a single %.
constexpr const char* SignalHeader =
    "Flow (lpm)\tVolume (ml)\tAirway Pressure (cmH2O)\tLow Pressure (cmH2O)\tHigh Pressure (psi)\t"
    "Barometric Pressure (mmHg)\tOxygen(%%)\tTemperature (C)\tRelative Humidity (%%)\tTime";
// The columns of a parameter table in their order: the parameter each
// shows and its heading. The time of the record is the last column.
struct TParameterColumn {
    int32_t Id;
    const char* Heading;
};
// ParameterLine and ExportHeaderLine both walk this array, so a column added here appears in the
// heading and in every row at the same place.
constexpr TParameterColumn ParameterColumns[] = {
    {parMinuteVolume, "Minute Volume (lpm)"},
    {parTidalVolume1, "Tidal Volume (ml)"},
    {parBaseFlow, "Base Flow (lpm)"},
    {parPeakInspFlow, "PIF (lpm)"},
    {parPeakExpFlow, "PEF (lpm)"},
    {parPIP, "PIP (cmH2O)"},
    {parPEEP, "PEEP (cmH2O)"},
    {parInspPausePressure, "IPP (cmH2O)"},
    {parMeanAirwayPressure, "MAP (cmH2O)"},
    {parRespiratoryRate, "Breath Rate"},
    {parInspHoldTime, "In. Hold (sec)"},
    {parExpHoldTime, "Ex. Hold (sec)"},
    {parInspTime, "In. Time (sec)"},
    {parExpTime, "Ex. Time (sec)"},
    {parIERatio, "I:E Ratio"},
    {parCompliance, "Compliance (ml/cmH2O)"},
    {parMinAirwayPressure, "Min Airway Press"},
    {parAssistPressure, "Assist Press"},
};
constexpr const char* TimeHeading = "Time";

// Lines end in a carriage return and a line feed on every platform.
constexpr const char* LineEnd = "\r\n";

float CelsiusOf(float Kelvin)
{
    // NoValue passes through unconverted, so a missing temperature stays marked missing instead of
    // becoming a shifted number.
    return Kelvin == NoValue ? NoValue : KelvinToCelsius(Kelvin);
}

}  // namespace

std::string SignalSampleLine(const TWaveformSample& Sample)
{
    // Each pair is the decimal places and the value; flow takes 3 places when Flags[1] is set,
    // else 2, and high pressure takes 2 when Flags[2] is set, else 1.
    const std::pair<int, float> Columns[] = {
        {Sample.Flags[1] ? 3 : 2, Sample.Flow},
        {1, Sample.Volume},
        {1, Sample.AirwayPressure},
        {1, Sample.LowPressure},
        {Sample.Flags[2] ? 2 : 1, Sample.HighPressure},
        {1, Sample.BaroPressure},
        {1, Sample.Oxygen},
        {1, CelsiusOf(Sample.Temperature)},
        {1, Sample.RelHumidity},
    };
    std::string Line;
    // Tabs go only between cells; the Time cell is appended by TExportTable::Add.
    for (const auto& [Decimals, Value] : Columns) {
        if (!Line.empty())
            Line += '\t';
        Line += FormatNumber(Decimals, Value);
    }
    return Line;
}

std::string ParameterLine(const TParameterStruct& Params)
{
    std::string Line;
    for (const TParameterColumn& Column : ParameterColumns) {
        if (!Line.empty())
            Line += '\t';
        Line += Params.ValueText(Column.Id, false);
    }
    return Line;
}

std::string ExportHeaderLine(int Kind)
{
    // A tab follows each parameter heading, so Time lands after the last one.
    if (Kind == ekParameters) {
        std::string Header;
        for (const TParameterColumn& Column : ParameterColumns)
            Header.append(Column.Heading).append("\t");
        return Header + TimeHeading;
    }
    // Any kind other than signals or parameters gets an empty heading.
    std::string Header = Kind == ekSignals ? SignalHeader : "";
    // Each search resumes one past the erased character, so "%%" becomes "%": "Oxygen(%%)" is
    // written as "Oxygen(%)".
    for (size_t Pos = Header.find("%%"); Pos != std::string::npos; Pos = Header.find("%%", Pos + 1))
        Header.erase(Pos, 1);
    return Header;
}

std::string ExportFileName(const std::string& SourceName, int Kind)
{
    // Only the extension changes, so "run.dat" exports in the same folder as "run.sig" or
    // "run.par".
    return ChangeFileExt(SourceName, Kind == ekSignals ? ".sig" : ".par");
}

namespace {

// The lines of an export table after its heading, gathered and written to
// the target a block at a time; a line's Time column holds the pending
// time text, which it uses up.
// A comments record's fields as one cell of a table: the fields not empty,
// a space between, tabs as spaces.
std::string CommentText(const TDataFileRecord& Record)
{
    std::string Text;
    // Four fields are read; an empty one adds neither text nor a separating space.
    for (int i = 0; i < 4; ++i) {
        const std::string Field = GetRecordField(Record.Payload, i);
        if (Field.empty())
            continue;
        if (!Text.empty())
            Text += ' ';
        Text += Field;
    }
    // A tab inside a comment would split its cell, so tabs become spaces.
    std::replace(Text.begin(), Text.end(), '\t', ' ');
    return Text;
}

class TExportTable {
public:
    // The heading starts the buffer, so it is written even when no row follows.
    TExportTable(TAtomicFileStream& Target, int Kind) : FTarget(Target), FOut(ExportHeaderLine(Kind) + LineEnd) {}
    void SetPendingTime(std::string Time)
    {
        // A later time replaces an earlier one that no row has used yet.
        FPendingTime = std::move(Time);
        FTimePending = true;
    }
    // A comments record (such as where the recording lost data) goes
    // beside the next line, in a column after the time's.
    void SetPendingComment(std::string Comment)
    {
        // Comments gathered before the next row are joined with "; " into one cell.
        if (!FPendingComment.empty())
            FPendingComment += "; ";
        FPendingComment += Comment;
    }
    void Add(const std::string& Line)
    {
        FOut += Line;
        // A comment without a pending time still gets this tab, leaving Time empty so the comment
        // keeps its column: time "10:05" with comment "gap" ends a row "\t10:05\tgap", the comment
        // alone ends it "\t\tgap".
        if (FTimePending || !FPendingComment.empty()) {
            FOut += '\t';
            if (FTimePending)
                FOut += FPendingTime;
            // The time is used up; the rows after it carry no Time cell until the next time stamp.
            FTimePending = false;
        }
        if (!FPendingComment.empty()) {
            FOut += '\t';
            FOut += FPendingComment;
            FPendingComment.clear();
        }
        FOut += LineEnd;
        ++FLines;
        // The buffer is written out once it reaches 65,536 bytes, so a big export never holds the
        // whole table in memory.
        if (FOut.size() >= 1 << 16) {
            FTarget.WriteBuffer(FOut.data(), static_cast<int64_t>(FOut.size()));
            FOut.clear();
        }
    }
    // Writes what is left and puts the table in place: exported, or empty
    // when it holds its heading alone.
    TExportResult Commit()
    {
        FTarget.WriteBuffer(FOut.data(), static_cast<int64_t>(FOut.size()));
        FTarget.Commit();
        // FLines counts rows only; a table with its heading alone is still committed but reports
        // erEmpty.
        return FLines > 0 ? TExportResult::erExported : TExportResult::erEmpty;
    }

private:
    TAtomicFileStream& FTarget;
    std::string FOut;
    std::string FPendingTime;
    bool FTimePending = false;
    std::string FPendingComment;
    int64_t FLines = 0;
};

// A handheld file holds one record: its samples for a signal table, its
// breath parameters for a parameter table, the first line with the
// record's date and time.
TExportResult WriteHandheldTable(const std::string& SourceName, const std::string& TargetName, int Kind,
                                 std::string& Error, std::string* LeftOut)
{
    TZRMobSavedRecord Record;
    const TZrmReadResult Read = Record.LoadFromFile(SourceName);
    // An unreadable handheld file reports the reader's reason in Error and writes no target.
    if (Read != zrRead) {
        Error = ZrmReadResultText(Read, Record.ReadReason());
        return TExportResult::erFailed;
    }
    // The reader's notice is passed on only when the caller asked for it; the export goes ahead
    // either way.
    if (LeftOut && !Record.ReadNotice().empty())
        *LeftOut = HandheldLeftOutText(SourceName, Record.ReadNotice());
    TAtomicFileStream Target(TargetName);
    TExportTable Table(Target, Kind);
    // The record's date and time go beside the first row only.
    Table.SetPendingTime(DateTimeToStr(Record.DateTime()));
    if (Kind == ekSignals) {
        for (int k = 0; k < Record.SampleCount(); ++k)
            Table.Add(SignalSampleLine(Record.GetSample(k)));
    } else {
        Table.Add(ParameterLine(Record.Parameters()));
    }
    return Table.Commit();
}

}  // namespace

std::string PartRecordLeftOutText(const std::string& FileName, int64_t PartBytes, int64_t WholeRecords,
                                  const std::string& Done)
{
    return "The data file \"" + FileName + "\" ends in a record cut short (" + std::to_string(PartBytes) +
           " of its " + std::to_string(TDataFileRecord::Size) +
           " bytes), as a recording that was interrupted leaves it. That part record is left out; the " +
           std::to_string(WholeRecords) + " whole records before it " + Done + ".";
}

std::string HandheldLeftOutText(const std::string& FileName, const std::string& Notice)
{
    return "The handheld file '" + FileName + "' holds more than its record. " + Notice;
}

TExportResult WriteExportTable(const std::string& SourceName, const std::string& TargetName, int Kind,
                               std::string& Error, const TExportProgress& Progress, std::string* LeftOut)
{
    // LeftOut starts empty, so a notice from an earlier export is never reported again.
    if (LeftOut)
        LeftOut->clear();
    // An unknown kind or a missing source writes nothing, and ExportDataFile stays silent on
    // erNoSource.
    if ((Kind != ekSignals && Kind != ekParameters) || !FileExists(SourceName))
        return TExportResult::erNoSource;
    try {
        if (IsHandheldFileName(SourceName))
            return WriteHandheldTable(SourceName, TargetName, Kind, Error, LeftOut);
        std::unique_ptr<TDataFileReader> Source = TDataFileReader::Open(SourceName, Error);
        if (!Source)
            return TExportResult::erFailed;
        TAtomicFileStream Target(TargetName);
        TExportTable Table(Target, Kind);
        const int64_t Total = Source->RecordCount();
        // One buffer of RecordsPerBlock records is reused for every read; the loop ends when a
        // read returns zero.
        std::vector<TDataFileRecord> Records(TDataFileReader::RecordsPerBlock);
        while (const size_t Got = Source->ReadRecords(Records.data(), Records.size())) {
            for (size_t i = 0; i < Got; ++i) {
                const TDataFileRecord& Record = Records[i];
                switch (Record.RecordType) {
                case drtTimeStamp:
                    Table.SetPendingTime(GetRecordField(Record.Payload, 0));
                    break;
                case drtComments:
                    Table.SetPendingComment(CommentText(Record));
                    break;
                case drtWaveform:
                    if (Kind == ekSignals)
                        Table.Add(SignalSampleLine(TZEBBSerialProtocol::DecodeWaveformSample(Record.Payload)));
                    break;
                case drtParameters:
                // Both parameter record types decode alike, the old one flagged to the decoder.
                case drtParametersOld:
                    if (Kind == ekParameters)
                        Table.Add(ParameterLine(TZEBBSerialProtocol::DecodeParameters(
                            Record.Payload, Record.RecordType == drtParametersOld)));
                    break;
                default:
                    break;
                }
            }
            // Progress is asked once per block with the reader's position and record count; false
            // from it stops the export.
            if (Progress && !Progress(Source->Position(), Total))
                return TExportResult::erCancelled;   // the temporary file goes with Target
        }
        // Once reading stops, any error text from the reader fails the export before the table is
        // committed.
        if (!Source->ErrorText().empty()) {
            Error = Source->ErrorText();
            return TExportResult::erFailed;   // the temporary file goes with Target
        }
        // A part record at the end does not fail the export; it is only reported through LeftOut,
        // with the count of whole records.
        if (const int64_t Part = Source->PartRecordBytes(); LeftOut && Part > 0)
            *LeftOut = PartRecordLeftOutText(SourceName, Part, Source->RecordCount(), "are extracted");
        return Table.Commit();
    } catch (const EStreamError& E) {
        Error = E.what();
        return TExportResult::erFailed;
    }
}

namespace {

// Whether two names lead to one file (a link or another spelling of the
// same path among them).
bool SameFile(const std::string& A, const std::string& B)
{
    std::error_code Ec;
    // equivalent sets Ec and gives false when either path does not exist, as with a target not yet
    // made; the canonical paths are then compared instead.
    if (std::filesystem::equivalent(A, B, Ec))
        return true;
    return std::filesystem::weakly_canonical(A, Ec) == std::filesystem::weakly_canonical(B, Ec);
}

}  // namespace

bool ExportDataFile(const std::string& SourceName, int Kind, std::string* LeftOut)
{
    if ((Kind != ekSignals && Kind != ekParameters) || !FileExists(SourceName))
        return false;
    const std::string TargetName = ExportFileName(SourceName, Kind);
    // What the export comes to stands over the main window.
    if (SameFile(SourceName, TargetName)) {
        MessageDlg(ApplicationMainForm(), "\"" + ExtractFileName(SourceName) + "\" cannot be exported onto itself.",
                   mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    // Any answer but Yes leaves the existing target untouched.
    if (FileExists(TargetName) &&
        MessageDlg(ApplicationMainForm(), "File \"" + ExtractFileName(TargetName) + "\" already exists.  Overwrite?",
                   mtConfirmation, mbYesNo) != mrYes)
        return false;
    std::string Error;
    // A big source keeps the program painting and can be stopped.
    std::unique_ptr<TdlgExportProgress> Window;
    TExportProgress Progress;
    std::error_code Ec;
    // The window is made only when the size can be read and reaches ExportProgressFromBytes;
    // otherwise Progress stays empty and is never called.
    if (const auto Bytes = std::filesystem::file_size(SourceName, Ec);
        !Ec && Bytes >= static_cast<uintmax_t>(ExportProgressFromBytes)) {
        Window = std::make_unique<TdlgExportProgress>(nullptr, SourceName);
        // The lambda holds Window by reference, which stays valid because Window outlives
        // WriteExportTable's call.
        Progress = [&Window](int64_t Done, int64_t Total) { return Window->Step(Done, Total); };
    }
    const TExportResult Result = WriteExportTable(SourceName, TargetName, Kind, Error, Progress, LeftOut);
    // The progress window closes before any result box is shown.
    Window.reset();
    switch (Result) {
    case TExportResult::erExported:
        return true;
    // An empty table is still written, so the user is told the target holds its heading line
    // alone.
    case TExportResult::erEmpty:
        MessageDlg(ApplicationMainForm(), "\"" + ExtractFileName(SourceName) + "\" holds no " +
                       (Kind == ekSignals ? "signal samples" : "breath parameters") + ": \"" +
                       ExtractFileName(TargetName) + "\" has its heading line alone.",
                   mtWarning, TMsgDlgButtons{mbOK});
        return false;
    case TExportResult::erNoSource:
    // A missing source and a cancel by the user end silently.
    case TExportResult::erCancelled:
        return false;
    case TExportResult::erFailed:
        MessageDlg(ApplicationMainForm(), "The data file \"" + SourceName + "\" could not be exported.\n" + Error,
                   mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    return false;
}
