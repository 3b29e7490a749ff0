// Fontconfig files of a test's own, each knowing one font folder a desktop
// commonly has, for a child process to draw "Arial" in that folder's face.
#pragma once

#include <fstream>
#include <string>

// A font folder of a Debian package, and the family it gives "Arial".
struct TFontCase {
    const char* Family;
    const char* Folder;
    const char* Package;
};

inline const TFontCase FontCases[] = {
    {"Liberation Sans", "/usr/share/fonts/truetype/liberation", "fonts-liberation"},
    {"Liberation Sans", "/usr/share/fonts/truetype/liberation2", "fonts-liberation2"},
    {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu", "fonts-dejavu-core"},
    {"Nimbus Sans", "/usr/share/fonts/opentype/urw-base35", "fonts-urw-base35"},
    {"Noto Sans", "/usr/share/fonts/truetype/noto", "fonts-noto-core"},
};

// A fontconfig file that knows Folder's fonts alone, Family standing in for
// every family the program names that the folder lacks (the names forms
// carry and the faces of their metrics), hinted lightly as desktops hint
// them.
inline void WriteFontConfig(const std::string& File, const std::string& Cache, const TFontCase& F)
{
    std::ofstream Out(File);
    Out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "  <dir>" << F.Folder << "</dir>\n  <cachedir>" << Cache << "</cachedir>\n";
    for (const char* Name : {"Arial", "Courier New", "Times New Roman", "Liberation Sans", "Liberation Serif",
                             "Liberation Mono", "sans-serif", "serif", "monospace"})
        Out << "  <alias><family>" << Name << "</family><default><family>" << F.Family
            << "</family></default></alias>\n";
    Out << "  <match target=\"font\"><edit name=\"hintstyle\" mode=\"assign\"><const>hintslight</const>"
           "</edit></match>\n</fontconfig>\n";
}
