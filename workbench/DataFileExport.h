// A data file, or a handheld file, as a tab-separated table: its signal
// samples or its breath parameters.
#pragma once

#include "analyzer/Parameterstruct.h"
#include "analyzer/Types.h"

#include <cstdint>
#include <functional>
#include <string>

// What a table export is: waveform samples or breath parameters.
enum TExportKind { ekSignals = 0, ekParameters = 1 };

// The nine signal values of a sample, tab-separated, temperature in degrees
// Celsius; "-----" for an absent value.
std::string SignalSampleLine(const TWaveformSample& Sample);
// The 18 parameter values of a record, tab-separated.
std::string ParameterLine(const TParameterStruct& Params);
// The heading line of an export ("%%" shown as "%").
std::string ExportHeaderLine(int Kind);
// The table name of an export: the source with ".sig" or ".par".
std::string ExportFileName(const std::string& SourceName, int Kind);

enum class TExportResult {
    erExported,   // the table is complete under its name
    erEmpty,      // the table is in place, but the source held nothing of its kind: its heading alone
    erNoSource,   // the source does not exist, or the kind is none of the two
    erFailed,     // the source could not be read or the table written (Error); an older table stays
    erCancelled,  // the progress said stop; nothing was written, an older table stays
};

// Told the records of the source read so far and the source's records at
// the start, after every block of them; false stops the export.
using TExportProgress = std::function<bool(int64_t RecordsDone, int64_t RecordsTotal)>;

// What File > Open and the extracts say a source leaves out: a data file's
// record cut short at its end (PartBytes of a record, as a recording that
// was interrupted leaves it), after which its WholeRecords records do what
// Done says ("play", "are extracted"); a handheld file's words after its
// record (Notice, as the record read them).
std::string PartRecordLeftOutText(const std::string& FileName, int64_t PartBytes, int64_t WholeRecords,
                                  const std::string& Done);
std::string HandheldLeftOutText(const std::string& FileName, const std::string& Notice);

// Writes the table of the source into Target: a temporary file beside it,
// renamed onto it once complete. Lines end with CR LF. A handheld file
// (IsHandheldFileName) gives the samples or the breath parameters of its
// record. LeftOut, when given, learns what of the source the table leaves
// out ("" when nothing).
TExportResult WriteExportTable(const std::string& SourceName, const std::string& TargetName, int Kind,
                               std::string& Error, const TExportProgress& Progress = {},
                               std::string* LeftOut = nullptr);

// A source of this many bytes or more is exported under a progress window
// with a Cancel button (TdlgExportProgress).
constexpr int64_t ExportProgressFromBytes = 8 << 20;

// Exports a data file as a signal (kind 0) or parameter table (kind 1)
// beside it. Asks before overwriting an existing table; refuses a table
// that would be the source itself; tells the user, with the reason, when
// the export fails. A big source shows its progress and may be cancelled,
// which leaves no table (an older one stays). True when the table was
// written whole with at least one line after its heading; a source with
// nothing of the kind leaves its heading alone in the table, and the user
// is told so. LeftOut, when given, learns what of the source the table
// leaves out, for the caller to say ("" when nothing).
bool ExportDataFile(const std::string& SourceName, int Kind, std::string* LeftOut = nullptr);
