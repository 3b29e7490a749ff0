// Strings: trimming, ASCII and Unicode case, UTF-8 characters, hexadecimal
// digits, and the locale's measurement system.
#include "platform/core/SysUtils.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {
bool isBlank(char c)
{
    // Control bytes and the space are blank; bytes from 0x80 up, which make up multi-byte UTF-8
    // characters, never are, since the unsigned cast keeps them above ' '.
    return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

std::string Trim(const std::string& S)
{
    // Scans inward from both ends; an all-blank string leaves b equal to e and gives an empty
    // result.
    size_t b = 0, e = S.size();
    while (b < e && isBlank(S[b]))
        ++b;
    while (e > b && isBlank(S[e - 1]))
        --e;
    return S.substr(b, e - b);
}

std::string TrimLeft(const std::string& S)
{
    size_t b = 0;
    while (b < S.size() && isBlank(S[b]))
        ++b;
    return S.substr(b);
}

std::string TrimRight(const std::string& S)
{
    size_t e = S.size();
    while (e > 0 && isBlank(S[e - 1]))
        --e;
    return S.substr(0, e);
}

std::string UpperCase(const std::string& S)
{
    std::string r = S;
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters pass through
    // untouched; AnsiUpperCase maps those.
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string LowerCase(const std::string& S)
{
    std::string r = S;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

int CompareText(const std::string& A, const std::string& B)
{
    const size_t n = std::min(A.size(), B.size());
    // Folds ASCII upper case to lower and compares bytes as unsigned values; on a shared prefix
    // the length difference decides, so "ab" against "ABC" gives 2 - 3 = -1.
    for (size_t i = 0; i < n; ++i) {
        int a = static_cast<unsigned char>(A[i]);
        int b = static_cast<unsigned char>(B[i]);
        if (a >= 'A' && a <= 'Z')
            a += 'a' - 'A';
        if (b >= 'A' && b <= 'Z')
            b += 'a' - 'A';
        if (a != b)
            return a - b;
    }
    return static_cast<int>(A.size()) - static_cast<int>(B.size());
}

bool SameText(const std::string& A, const std::string& B)
{
    // The size test settles unequal lengths before any byte is compared.
    return A.size() == B.size() && CompareText(A, B) == 0;
}

int HexDigitValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

size_t Utf8CharSize(std::string_view S, size_t Pos)
{
    // Returns 0 past the end, the byte length of a well-formed sequence at Pos, or 1 for a
    // malformed or cut-off lead byte, so callers always advance and each damaged byte counts as
    // one character.
    if (Pos >= S.size())
        return 0;
    const auto Byte = [&](size_t i) { return Pos + i < S.size() ? static_cast<uint8_t>(S[Pos + i]) : 0; };
    const auto Cont = [&](size_t i, uint8_t Lo = 0x80, uint8_t Hi = 0xBF) {
        const uint8_t b = Byte(i);
        return Pos + i < S.size() && b >= Lo && b <= Hi;
    };
    const uint8_t b0 = Byte(0);
    if (b0 < 0x80)
        return 1;
    // C0 and C1 could only start overlong two-byte forms, so they fall through to the final return
    // of 1.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return Cont(1) ? 2 : 1;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const uint8_t Lo = b0 == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        const uint8_t Hi = b0 == 0xED ? 0x9F : 0xBF;   // no surrogates
        // E2 82 AC gives 3, while E0 80 80, an overlong form, fails the 0xA0 lower bound and gives
        // 1.
        return Cont(1, Lo, Hi) && Cont(2) ? 3 : 1;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const uint8_t Lo = b0 == 0xF0 ? 0x90 : 0x80;
        const uint8_t Hi = b0 == 0xF4 ? 0x8F : 0xBF;   // nothing past U+10FFFF
        return Cont(1, Lo, Hi) && Cont(2) && Cont(3) ? 4 : 1;
    }
    return 1;
}

size_t Utf8Length(std::string_view S)
{
    size_t Count = 0;
    for (size_t i = 0; i < S.size(); i += Utf8CharSize(S, i))
        ++Count;
    return Count;
}

size_t Utf8PrefixBytes(std::string_view S, size_t Count)
{
    size_t i = 0;
    // Stops at the end of S, so a Count larger than the character count yields S.size().
    for (; Count > 0 && i < S.size(); --Count)
        i += Utf8CharSize(S, i);
    return i;
}

namespace {

// Maps the case of the well-formed runs of S with Qt's Unicode tables; ASCII
// takes the short road and damaged bytes are copied as they stand.
std::string mapCase(const std::string& S, bool Upper)
{
    std::string r;
    r.reserve(S.size());
    size_t i = 0;
    while (i < S.size()) {
        const size_t Size = Utf8CharSize(S, i);
        const uint8_t b = static_cast<uint8_t>(S[i]);
        if (b < 0x80) {
            char c = S[i];
            if (Upper && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            else if (!Upper && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            r += c;
            ++i;
        } else if (Size == 1) {
            r += S[i];
            ++i;
        } else {
            size_t End = i;
            // Collects consecutive well-formed multi-byte characters into one run, ending at an
            // ASCII or damaged byte, so Qt converts the whole run in a single call.
            while (End < S.size() && static_cast<uint8_t>(S[End]) >= 0x80 && Utf8CharSize(S, End) > 1)
                End += Utf8CharSize(S, End);
            const QString Run = QString::fromUtf8(S.data() + i, static_cast<qsizetype>(End - i));
            // The mapped run can differ in byte length from the input, so the reserve above is
            // only a starting size.
            r += (Upper ? Run.toUpper() : Run.toLower()).toStdString();
            i = End;
        }
    }
    return r;
}

}  // namespace

std::string AnsiUpperCase(const std::string& S)
{
    return mapCase(S, true);
}

std::string AnsiLowerCase(const std::string& S)
{
    return mapCase(S, false);
}

bool LocaleMeasuresInInches()
{
    // Only the US imperial system counts; QLocale's UK imperial system gives false.
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
}

bool LocaleUsesDecimalComma()
{
    return QLocale::system().decimalPoint() == QLatin1String(",");
}
