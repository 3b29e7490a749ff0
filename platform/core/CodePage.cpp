/*
 * Converts text between UTF-8 and the Windows-1252 single-byte code page. Going from Windows-1252,
 * bytes 0x80 to 0x9F are looked up in the table and every other byte keeps its value as the code
 * point. Going to Windows-1252, each UTF-8 character is split off with Utf8CharSize, decoded, and
 * written as exactly one byte, with '?' for anything the code page cannot hold.
 */
#include "platform/core/CodePage.h"

#include "platform/core/SysUtils.h"

#include <algorithm>

namespace {

// Code points of Windows-1252 bytes 0x80 to 0x9F; 0 where the code page
// has no character.
constexpr char32_t Windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The code point of the well-formed UTF-8 sequence of Size bytes at S, or
// a value past Unicode when it is not one.
char32_t Utf8CodePoint(const unsigned char* S, size_t Size)
{
    switch (Size) {
    // A lone byte of 0x80 or more counts as a character of its own; the value past Unicode makes
    // ToWindows1252 write '?'.
    case 1: return S[0] < 0x80 ? S[0] : 0x110000;
    case 2: return (char32_t(S[0] & 0x1F) << 6) | (S[1] & 0x3F);
    case 3: return (char32_t(S[0] & 0x0F) << 12) | (char32_t(S[1] & 0x3F) << 6) | (S[2] & 0x3F);
    case 4:
        return (char32_t(S[0] & 0x07) << 18) | (char32_t(S[1] & 0x3F) << 12) | (char32_t(S[2] & 0x3F) << 6) |
               (S[3] & 0x3F);
    default: return 0x110000;
    }
}

char ToWindows1252(char32_t C)
{
    if (C == 0)
        return '?';   // a NUL would end the text early
    // ASCII and U+00A0 to U+00FF keep their value as the byte. U+0080 to U+009F match no table
    // entry and fall through to '?'.
    if (C < 0x80 || (C >= 0xA0 && C <= 0xFF))
        return static_cast<char>(C);
    // Linear search of the table: U+20AC is found at index 0 and becomes byte 0x80.
    for (int i = 0; i < 32; ++i)
        if (Windows1252High[i] != 0 && Windows1252High[i] == C)
            return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

char32_t Windows1252CodePoint(unsigned char Byte)
{
    return Byte >= 0x80 && Byte < 0xA0 ? Windows1252High[Byte - 0x80] : Byte;
}

void AppendUtf8(std::string& Out, char32_t C)
{
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        // U+20AC gives 0xE2 0x82 0xAC.
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

std::string Utf8ToWindows1252(const std::string& Text, size_t MaxChars)
{
    std::string Out;
    // Each character becomes exactly one byte, so MaxChars also bounds the size of the output.
    Out.reserve(std::min(Text.size(), MaxChars == std::string::npos ? Text.size() : MaxChars));
    size_t Pos = 0;
    // Out.size() is the number of characters written, so the loop stops after MaxChars of them and
    // the rest of Text is never read.
    while (Pos < Text.size() && Out.size() < MaxChars) {
        const size_t Size = Utf8CharSize(Text, Pos);
        Out += ToWindows1252(Utf8CodePoint(reinterpret_cast<const unsigned char*>(Text.data()) + Pos, Size));
        Pos += Size;
    }
    return Out;
}

std::string Windows1252ToUtf8(const char* Text, size_t Length)
{
    std::string Out;
    Out.reserve(Length);
    for (size_t i = 0; i < Length; ++i) {
        const char32_t C = Windows1252CodePoint(static_cast<unsigned char>(Text[i]));
        // The five undefined bytes map to 0 and become '?'. A real NUL byte also maps to 0 but is
        // copied as NUL, since Length, not a terminator, ends the text.
        AppendUtf8(Out, C != 0 || Text[i] == 0 ? C : U'?');
    }
    return Out;
}
