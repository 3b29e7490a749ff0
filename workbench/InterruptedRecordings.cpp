/*
 * Finds recordings that were cut off while being written, left as ".part" files, and renames each
 * back to a recording name. FindInterruptedRecordings first removes empty leftovers, then collects
 * the files no one holds whose names match the current or older part-name form, keeps only those
 * that begin with a full marker record, and sorts them. KeepInterruptedRecording derives the
 * recording's name from the part name and renames the file to the first free name it can find.
 */
#include "workbench/InterruptedRecordings.h"

#include "platform/core/SysUtils.h"
#include "platform/streaming/Streams.h"
#include "workbench/DataFileRecord.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace {

const char* const PartSuffix = ".part";

// "<name>.zrp.<8 letters or digits>.part": a recording's file as an older
// version of the program named it.
bool IsOlderPartName(const std::string& Name)
{
    static const std::string Middle = ".zrp.";
    constexpr size_t RandomLength = 8;
    const size_t Tail = Middle.size() + RandomLength + std::strlen(PartSuffix);
    // For example, "run.zrp.ab12CD34.part" has 21 characters against a tail of 5+8+5 = 18; ".zrp."
    // sits at index 3, and the random part runs from index 8. The "<=" test requires at least one
    // character before ".zrp.".
    if (Name.size() <= Tail || !Name.ends_with(PartSuffix) ||
        Name.compare(Name.size() - Tail, Middle.size(), Middle) != 0)
        return false;
    const size_t Random = Name.size() - Tail + Middle.size();
    return std::all_of(Name.begin() + static_cast<std::ptrdiff_t>(Random),
                       Name.begin() + static_cast<std::ptrdiff_t>(Random + RandomLength),
                       [](char C) { return std::isalnum(static_cast<unsigned char>(C)) != 0; });
}

// The recording's own name, "run.zrp", of its ".part" file PartName.
std::string RecordingNameOf(const std::string& PartName)
{
    const std::string Name = ExtractFileName(PartName);
    // The stem is the recording's name and '.'.
    std::string Recording;
    if (!IsUniqueFileName(Name, PartSuffix, &Recording))
        Recording = Name.substr(0, Name.size() - std::strlen(".12345678.part"));   // an older name
    if (Recording.ends_with('.'))
        Recording.pop_back();
    if (!Recording.ends_with(".zrp"))
        Recording += ".zrp";   // its name was cut to fit beside the random part
    return ExtractFilePath(PartName) + Recording;
}

// The file begins with a whole marker record: '!' and 131 zeros.
bool BeginsWithMarker(const std::string& FileName)
{
    try {
        TFileStream File(FileName, fmOpenRead);
        uint8_t Bytes[TDataFileRecord::Size];
        // A file shorter than one record cannot begin with a marker.
        if (File.Read(Bytes, sizeof Bytes) != static_cast<int64_t>(sizeof Bytes))
            return false;
        // A file that cannot be opened or read counts as not beginning with a marker.
        return Bytes[0] == drtMarker && std::all_of(Bytes + 1, std::end(Bytes), [](uint8_t B) { return B == 0; });
    } catch (const EStreamError&) {
        return false;
    }
}

}  // namespace

std::vector<std::string> FindInterruptedRecordings(const std::string& Folder)
{
    RemoveEmptyLeftoverFiles(Folder, PartSuffix);
    std::vector<std::string> Found = FindUnheldFiles(Folder, [](const std::string& Name) {
        return IsUniqueFileName(Name, PartSuffix) || IsOlderPartName(Name);
    });
    Found.erase(std::remove_if(Found.begin(), Found.end(), [](const std::string& F) { return !BeginsWithMarker(F); }),
                Found.end());
    std::sort(Found.begin(), Found.end());
    return Found;
}

bool KeepInterruptedRecording(const std::string& PartName, const std::string& Reserved, std::string& KeptName,
                              std::string& Error)
{
    const std::string Recording = RecordingNameOf(PartName);
    const std::string Base = ChangeFileExt(Recording, "");
    for (int N = 1; N < 1000; ++N) {
        // N=1 tries the name itself, then "run (2).zrp" up to "run (999).zrp"; Reserved is
        // skipped.
        const std::string Candidate = N == 1 ? Recording : Base + " (" + std::to_string(N) + ").zrp";
        if (Candidate == Reserved || FileExists(Candidate) || DirectoryExists(Candidate))
            continue;
        if (RenameFileNoReplace(PartName, Candidate, Error)) {
            KeptName = Candidate;
            return true;
        }
        // If the rename failed and the name is still free, the failure had another cause, so Error
        // from the rename is returned. If the name was taken in the meantime, the next number is
        // tried.
        if (!FileExists(Candidate) && !DirectoryExists(Candidate))
            return false;   // not for want of a free name
    }
    Error = "Cannot rename \"" + PartName + "\": every name from \"" + Recording + "\" to \"" + Base +
            " (999).zrp\" is taken";
    return false;
}
