// A home of the process's own for the tests and the benchmarks: what the
// program and the libraries under it keep in the user's folders (settings,
// "Signals", Qt's own settings file, font caches, temporary files) goes
// there, never into the real home or loose in /tmp.
//
// PointHomeAt(Folder) points HOME and the desktop's folders
// (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and
// XDG_RUNTIME_DIR, the last one the user's alone as a login makes it) at
// folders in Folder. A TPrivateHome makes such a folder, TMPDIR inside it
// too, and removes it with all that is left in it when it ends; a child
// process started by a test makes one of its own inside its parent's
// TMPDIR. A test run as root that sets itself to another user hands the
// home over first (GiveHomeTo).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

// The folder of the process's TPrivateHome; "" without one.
inline std::string& PrivateHomeFolder()
{
    static std::string Folder;
    return Folder;
}

inline void PointHomeAt(const std::string& Folder)
{
    const struct {
        const char* Var;
        const char* Sub;
    } Places[] = {{"HOME", "/home"},
                  {"XDG_CONFIG_HOME", "/home/.config"},
                  {"XDG_DATA_HOME", "/home/.local/share"},
                  {"XDG_CACHE_HOME", "/home/.cache"},
                  {"XDG_STATE_HOME", "/home/.local/state"},
                  {"XDG_RUNTIME_DIR", "/run"}};
    for (const auto& P : Places) {
        const std::string Path = Folder + P.Sub;
        std::error_code Ignored;
        std::filesystem::create_directories(Path, Ignored);
        ::chmod(Path.c_str(), 0700);
        ::setenv(P.Var, Path.c_str(), 1);
    }
}

class TPrivateHome {
public:
    TPrivateHome()
    {
        const char* Tmp = std::getenv("TMPDIR");
        std::string Template = std::string(Tmp && *Tmp ? Tmp : "/tmp") + "/oztest-XXXXXX";
        if (!::mkdtemp(Template.data())) {
            std::perror(("cannot make a folder " + Template).c_str());
            std::exit(1);
        }
        FFolder = Template;
        PrivateHomeFolder() = FFolder;
        // Open to a child that becomes another user, as /tmp is; the
        // folders of the home are the user's alone.
        ::chmod(FFolder.c_str(), 0755);
        PointHomeAt(FFolder);
        ::mkdir((FFolder + "/tmp").c_str(), 01777);
        ::chmod((FFolder + "/tmp").c_str(), 01777);
        ::setenv("TMPDIR", (FFolder + "/tmp").c_str(), 1);
    }
    ~TPrivateHome()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(FFolder, Ignored);
    }
    TPrivateHome(const TPrivateHome&) = delete;
    TPrivateHome& operator=(const TPrivateHome&) = delete;

    const std::string& Folder() const { return FFolder; }

private:
    std::string FFolder;
};

// Hands the process's home, with all in it, to the user User of the group
// Group; false when it cannot (only root can).
inline bool GiveHomeTo(uid_t User, gid_t Group)
{
    const std::string& Folder = PrivateHomeFolder();
    if (Folder.empty() || ::chown(Folder.c_str(), User, Group) != 0)
        return false;
    std::error_code Error;
    for (auto I = std::filesystem::recursive_directory_iterator(Folder, Error);
         !Error && I != std::filesystem::recursive_directory_iterator(); I.increment(Error))
        if (::lchown(I->path().c_str(), User, Group) != 0)
            return false;
    return !Error;
}
