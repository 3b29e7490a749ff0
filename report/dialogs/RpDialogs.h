// The report library's windows, made known to its engine: the preview
// window Preview opens, the progress window a print shows, the print
// dialog of a report's printer setup and the printables' editors. A program that shows reports calls
// RegisterReportDialogs once at start-up; without it a report runs and
// prints without any window. The preview and progress windows open at
// Position: the screen's centre, as the library places its windows, unless
// the program asks for another (poMainFormCenter: over its main window).
#pragma once

#include "platform/controls/Forms.h"

void RegisterReportDialogs(TPosition Position = poScreenCenter);
