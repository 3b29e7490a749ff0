// The note beside a field whose value the analyzer never reported: the field
// stands blank, and OK waits for a number typed.
#pragma once

inline constexpr const char* NotReportedNote = "Not reported by the analyzer: type a value.";
