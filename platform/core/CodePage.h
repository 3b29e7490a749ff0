// Texts in the Windows-1252 code page, the single-byte texts of the files
// and the analyzer the program shares with older ones; the program's own
// texts are UTF-8.
#pragma once

#include <cstddef>
#include <string>

// UTF-8 to Windows-1252 ('?' for a character the code page lacks or a byte
// that is not UTF-8), at most MaxChars characters; and back.
std::string Utf8ToWindows1252(const std::string& Text, size_t MaxChars = std::string::npos);
std::string Windows1252ToUtf8(const char* Text, size_t Length);
// The character of a Windows-1252 byte; 0 for the five bytes the code page
// leaves without one.
char32_t Windows1252CodePoint(unsigned char Byte);
// Appends the UTF-8 bytes of the character C.
void AppendUtf8(std::string& Out, char32_t C);
