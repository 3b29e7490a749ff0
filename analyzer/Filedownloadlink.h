// What the protocol object needs of the handheld download dialog: its
// directory of the handheld's files. The dialog implements it.
#pragma once

#include "analyzer/Types.h"

class TFileDownloadLink {
public:
    virtual ~TFileDownloadLink() = default;
    // Entry Index (0 to HandheldDirectorySize - 1) of the directory.
    virtual TZRMobFileInfo FileInfo(int Index) const = 0;
    virtual void SetFileInfo(int Index, const TZRMobFileInfo& Info) = 0;
    // Rebuilds the visible list from the directory.
    virtual void UpdateFileList() = 0;
};
