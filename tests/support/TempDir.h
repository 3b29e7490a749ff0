// A folder of its own for a test (or a benchmark) in the temporary folder
// ($TMPDIR, else /tmp), removed with everything in it when this object ends.
//
//   TTempDir Dir("ozexp");                       // /tmp/ozexp-XXXXXX
//   const std::string File = Dir / "run.zrp";
//   Dir.Write("told", "yes");                    // a file in it holding a text
//   EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"run.zrp", "told"});
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

class TTempDir {
public:
    // Named Prefix-XXXXXX in Parent, the temporary folder when Parent is
    // empty (a short Parent such as "/tmp" where a socket's path in it has a
    // limit). Throws when the folder cannot be made.
    explicit TTempDir(const std::string& Prefix = "oztest", const std::string& Parent = {})
    {
        std::string Template =
            (Parent.empty() ? std::filesystem::temp_directory_path().string() : Parent) + "/" + Prefix + "-XXXXXX";
        if (!::mkdtemp(Template.data()))
            throw std::system_error(errno, std::generic_category(), "cannot make a folder " + Template);
        FPath = Template;
    }
    ~TTempDir()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return FPath; }
    // The path of Name in the folder.
    std::string operator/(const std::string& Name) const { return FPath + "/" + Name; }
    // Writes Text into the file Name in the folder; its path.
    std::string Write(const std::string& Name, const std::string& Text) const
    {
        const std::string File = *this / Name;
        std::ofstream(File, std::ios::binary | std::ios::trunc) << Text;
        return File;
    }
    // The names in the folder, sorted.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> Names;
        for (const auto& E : std::filesystem::directory_iterator(FPath))
            Names.push_back(E.path().filename().string());
        std::sort(Names.begin(), Names.end());
        return Names;
    }

private:
    std::string FPath;
};
