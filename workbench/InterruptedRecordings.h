// A program killed while recording leaves its ".part" file: the records it
// wrote, whole, under "<name>.zrp.<random part>.part". Found again, it is
// offered to the user, who may keep it as a data file; it is never removed.
// One killed before its first record (the Record dialog open) leaves an
// empty one, which holds nothing to offer.
#pragma once

#include <string>
#include <vector>

// The interrupted recordings in Folder (full names): ".part" files named so,
// that nobody holds (a recording at work holds its file), that begin with a
// whole marker record as every recording does. The empty ones of our own
// naming that nobody holds are removed on the way.
std::vector<std::string> FindInterruptedRecordings(const std::string& Folder);
// Gives the interrupted recording PartName a data file's name of its own:
// the recording's name ("run.zrp") when no file has it, else the first of
// "run (2).zrp", "run (3).zrp" ... that none has, and never Reserved (a
// name about to be recorded); nothing is replaced. False, with the reason
// naming the files in Error, when it stays as it is.
bool KeepInterruptedRecording(const std::string& PartName, const std::string& Reserved, std::string& KeptName,
                              std::string& Error);
