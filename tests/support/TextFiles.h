// Text files for tests: a file's whole text, a file written with a text, and
// a temporary file holding a text, removed again when the test is done with it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// The bytes of FileName; "" when it cannot be read.
inline std::string FileText(const std::string& FileName)
{
    std::ifstream In(FileName, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// FileName made to hold exactly Text.
inline void WriteFileText(const std::string& FileName, const std::string& Text)
{
    std::ofstream(FileName, std::ios::binary | std::ios::trunc) << Text;
}

// A new file in the temporary folder holding Text; removed with this object.
class TTempTextFile {
public:
    explicit TTempTextFile(const std::string& Text)
    {
        char Name[] = "/tmp/oztext-XXXXXX";
        const int Fd = ::mkstemp(Name);
        if (Fd >= 0)
            ::close(Fd);
        FName = Name;
        std::ofstream(FName, std::ios::binary | std::ios::trunc) << Text;
    }
    ~TTempTextFile() { std::remove(FName.c_str()); }
    TTempTextFile(const TTempTextFile&) = delete;
    TTempTextFile& operator=(const TTempTextFile&) = delete;

    const std::string& Name() const { return FName; }

private:
    std::string FName;
};
