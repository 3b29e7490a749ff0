// Numbers as text and back: FormatFloat's patterns, IntToStr, FloatToStr,
// StrToInt and StrToFloat, and Format, with '.' as the separator in every locale.
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <clocale>
#include <locale.h>

namespace {

// A finite value as decimal digits: value = 0.D1D2D3... x 10^Exponent,
// without leading or trailing zeros; no digits for zero.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

// The shortest decimal form that reads back as Value, so rounding sees
// 0.125 and not the binary neighbour below it.
TDecimal toDecimal(double Value)
{
    TDecimal d;
    d.Negative = std::signbit(Value);
    if (Value == 0)
        return d;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific);
    const std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.Digits += s[i];
    d.Exponent = std::atoi(s.c_str() + e + 1) + 1;
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    return d;
}

// Rounds half away from zero so that no digit is left at or after the
// position `keep` (counted from the first digit; may be <= 0).
void roundDigits(TDecimal& d, int keep)
{
    if (keep >= static_cast<int>(d.Digits.size()))
        return;
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') {
            d.Digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        } else {
            ++d.Digits[static_cast<size_t>(i)];
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
}

// One ';'-separated section of a number pattern, taken apart.
struct TNumberPattern {
    std::string Text;        // the section as written
    int IntPlaces = 0;       // '0'/'#' before the point
    int IntMin = 0;          // from the first '0' before the point
    int FracPlaces = 0;      // '0'/'#' after the point
    int FracMin = 0;         // up to the last '0' after the point
    bool Thousands = false;
    bool Scientific = false;
    bool ExpPlus = false;    // "E+": sign always
    int ExpDigits = 0;
    char ExpChar = 'E';
    size_t ExpPos = 0;       // where the exponent part starts in Text
    size_t ExpEnd = 0;
};

TNumberPattern parsePattern(const std::string& s)
{
    TNumberPattern p;
    p.Text = s;
    bool afterPoint = false;
    bool seenIntZero = false;
    int fracIndex = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            const size_t e = s.find(c, i + 1);
            i = e == std::string::npos ? s.size() : e;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                ++fracIndex;
                ++p.FracPlaces;
                if (c == '0')
                    p.FracMin = fracIndex;
            } else {
                ++p.IntPlaces;
                if (c == '0' && !seenIntZero) {
                    seenIntZero = true;
                    p.IntMin = 0;
                }
                if (seenIntZero)
                    ++p.IntMin;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            if (!afterPoint)
                p.Thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') &&
                   !p.Scientific) {
            size_t j = i + 2;
            int digits = 0;
            while (j < s.size() && s[j] == '0') {
                ++digits;
                ++j;
            }
            if (digits > 0 || j < s.size()) {
                p.Scientific = true;
                p.ExpPlus = s[i + 1] == '+';
                p.ExpDigits = std::min(digits, 4);
                p.ExpChar = c;
                p.ExpPos = i;
                p.ExpEnd = j;
                break;
            }
        }
    }
    return p;
}

// Writes the value d (already rounded to the pattern) into the pattern.
// expValue is used for scientific patterns.
std::string renderPattern(const TNumberPattern& p, const TDecimal& d, bool minus, int expValue)
{
    // Integer and fraction digits of the rounded value.
    std::string intDigits, fracDigits;
    const int n = static_cast<int>(d.Digits.size());
    const int pointAt = p.Scientific ? std::max(p.IntPlaces, 1) : d.Exponent;
    for (int k = 0; k < std::max(pointAt, 0); ++k)
        intDigits += k < n ? d.Digits[static_cast<size_t>(k)] : '0';
    for (int k = pointAt; k < n; ++k)
        fracDigits += k < 0 ? '0' : d.Digits[static_cast<size_t>(k)];
    while (!intDigits.empty() && intDigits[0] == '0')
        intDigits.erase(0, 1);
    if (static_cast<int>(intDigits.size()) < p.IntMin)
        intDigits.insert(0, static_cast<size_t>(p.IntMin) - intDigits.size(), '0');
    while (static_cast<int>(fracDigits.size()) < p.FracMin)
        fracDigits += '0';
    while (static_cast<int>(fracDigits.size()) > p.FracMin && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();

    std::string out;
    if (minus)
        out += '-';
    const std::string& s = p.Text;
    const size_t end = p.Scientific ? p.ExpPos : s.size();
    const int intLen = static_cast<int>(intDigits.size());
    int intPlace = 0;   // integer placeholders met so far
    int fracPlace = 0;
    bool afterPoint = false;
    auto emitInt = [&](int from, int to) {   // digits [from, to) of intDigits
        for (int k = from; k < to; ++k) {
            out += intDigits[static_cast<size_t>(k)];
            const int left = intLen - k - 1;
            if (p.Thousands && left > 0 && left % 3 == 0)
                out += ',';
        }
    };
    for (size_t i = 0; i < end; ++i) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            const size_t e = s.find(c, i + 1);
            const size_t stop = e == std::string::npos ? s.size() : e;
            out.append(s, i + 1, stop - i - 1);
            i = stop;
        } else if (c == '0' || c == '#') {
            if (!afterPoint) {
                // digit k of intDigits belongs to placeholder k - (intLen - IntPlaces);
                // the surplus of a long number goes out at the first one.
                const int shift = intLen - p.IntPlaces;
                if (intPlace == 0 && shift > 0)
                    emitInt(0, shift + 1);
                else if (intPlace + shift >= 0)
                    emitInt(intPlace + shift, intPlace + shift + 1);
                ++intPlace;
            } else {
                if (fracPlace < static_cast<int>(fracDigits.size()))
                    out += fracDigits[static_cast<size_t>(fracPlace)];
                ++fracPlace;
            }
        } else if (c == '.') {
            if (!afterPoint) {
                afterPoint = true;
                if (p.IntPlaces == 0)
                    emitInt(0, intLen);
                if (!fracDigits.empty())
                    out += '.';
            }
        } else if (c == ',') {
            // thousands separators come from the digits
        } else {
            out += c;
        }
    }
    if (p.Scientific) {
        out += p.ExpChar;
        if (expValue < 0)
            out += '-';
        else if (p.ExpPlus)
            out += '+';
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*d", p.ExpDigits, std::abs(expValue));
        out += buf;
        // text after the exponent digits
        for (size_t i = p.ExpEnd; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '\'' || c == '"') {
                const size_t e = s.find(c, i + 1);
                const size_t stop = e == std::string::npos ? s.size() : e;
                out.append(s, i + 1, stop - i - 1);
                i = stop;
            } else {
                out += c;
            }
        }
    }
    return out;
}

// Rounds |Value| as the pattern shows it; returns false when nothing but
// zeros would be shown.
bool roundForPattern(const TNumberPattern& p, double Value, TDecimal& d, int& expValue)
{
    d = toDecimal(Value);
    expValue = 0;
    if (p.Scientific) {
        const int intDigits = std::max(p.IntPlaces, 1);
        roundDigits(d, intDigits + p.FracPlaces);
        if (d.Digits.empty())
            return false;
        expValue = d.Exponent - intDigits;
        return true;
    }
    roundDigits(d, d.Exponent + p.FracPlaces);
    return !d.Digits.empty();
}

std::vector<std::string> splitSections(const std::string& f)
{
    std::vector<std::string> sections(1);
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\'' || c == '"') {
            const size_t e = f.find(c, i + 1);
            const size_t stop = e == std::string::npos ? f.size() - 1 : e;
            sections.back().append(f, i, stop - i + 1);
            i = stop;
        } else if (c == ';' && sections.size() < 3) {
            sections.emplace_back();
        } else {
            sections.back() += c;
        }
    }
    return sections;
}

// The decimal places of a plain fixed format ("0", "0.0", "0.00", ...), or
// -1 for any other format.
int plainFixedPlaces(const std::string& Format)
{
    if (Format.empty() || Format[0] != '0')
        return -1;
    if (Format.size() == 1)
        return 0;
    if (Format[1] != '.' || Format.size() == 2)
        return -1;
    for (size_t i = 2; i < Format.size(); ++i)
        if (Format[i] != '0')
            return -1;
    return static_cast<int>(Format.size()) - 2;
}

// A finite Value in a plain fixed format with Places decimals: the same
// digits as the general pattern path (shortest decimal form, rounded half
// away from zero, no sign on what rounds to zero), without its parsing and
// allocations, as the live displays and the text exports print numbers
// this way all the time.
std::string formatFixed(double Value, int Places)
{
    char sci[40];
    int digits = 0;
    int exponent = 0;   // value = 0.D1D2... x 10^exponent
    char d[32];
    if (Value != 0) {
        const auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(Value), std::chars_format::scientific);
        const char* e = std::find(sci, r.ptr, 'e');
        for (const char* c = sci; c < e; ++c)
            if (*c != '.')
                d[digits++] = *c;
        int expo = 0;
        std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, expo);
        exponent = expo + 1;
        while (digits > 0 && d[digits - 1] == '0')
            --digits;
    }
    // Round half away from zero so no digit is left past the last place.
    const int keep = exponent + Places;
    if (keep < digits) {
        if (keep < 0) {
            digits = 0;
        } else {
            const bool up = d[keep] >= '5';
            digits = keep;
            if (up) {
                int i = keep - 1;
                while (i >= 0 && d[i] == '9')
                    d[i--] = '0';
                if (i < 0) {
                    std::memmove(d + 1, d, static_cast<size_t>(digits));
                    d[0] = '1';
                    ++digits;
                    ++exponent;
                } else {
                    ++d[i];
                }
            }
            while (digits > 0 && d[digits - 1] == '0')
                --digits;
        }
    }
    std::string out;
    if (digits == 0) {
        out = "0";
        if (Places > 0) {
            out += '.';
            out.append(static_cast<size_t>(Places), '0');
        }
        return out;
    }
    out.reserve(static_cast<size_t>(std::max(exponent, 1) + Places + 2));
    if (Value < 0)
        out += '-';
    if (exponent <= 0)
        out += '0';
    for (int k = 0; k < exponent; ++k)
        out += k < digits ? d[k] : '0';
    if (Places > 0) {
        out += '.';
        for (int k = exponent; k < exponent + Places; ++k)
            out += k >= 0 && k < digits ? d[k] : '0';
    }
    return out;
}

}  // namespace

std::string FormatFloat(const std::string& Format, double Value)
{
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value > 0 ? "INF" : "-INF";
    if (const int places = plainFixedPlaces(Format); places >= 0 && places <= 18)
        return formatFixed(Value, places);
    const std::vector<std::string> sections = splitSections(Format);
    const bool negative = Value < 0;
    const std::string& positive = sections[0];
    const bool ownNegative = negative && sections.size() > 1 && !sections[1].empty();
    const std::string& chosen = ownNegative ? sections[1] : positive;
    if (chosen.empty() && !(sections.size() > 2 && !sections[2].empty() && Value == 0))
        return FloatToStr(Value == 0 ? 0.0 : Value);

    TNumberPattern p = parsePattern(chosen);
    TDecimal d;
    int expValue = 0;
    if (!roundForPattern(p, Value, d, expValue)) {
        // Shown as zero: the zero section when there is one, never a sign.
        if (sections.size() > 2 && !sections[2].empty())
            p = parsePattern(sections[2]);
        else
            p = parsePattern(positive);
        if (p.Text.empty())
            return "0";
        return renderPattern(p, TDecimal{}, false, 0);
    }
    return renderPattern(p, d, negative && !ownNegative, expValue);
}

std::string IntToStr(int64_t Value)
{
    return std::to_string(Value);
}

std::string IntToHex(int64_t Value, int Digits)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llX", std::clamp(Digits, 0, 16),
                  static_cast<unsigned long long>(Value));
    return buf;
}

std::string FloatToStr(double Value)
{
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value > 0 ? "INF" : "-INF";
    if (Value == 0)
        return "0";
    const TDecimal d = toDecimal(Value);
    std::string out = d.Negative ? "-" : "";
    const int n = static_cast<int>(d.Digits.size());
    if (d.Exponent > 15 || d.Exponent < -3) {
        out += d.Digits[0];
        if (n > 1)
            out += '.' + d.Digits.substr(1);
        out += 'E' + std::to_string(d.Exponent - 1);
        return out;
    }
    if (d.Exponent <= 0) {
        out += "0." + std::string(static_cast<size_t>(-d.Exponent), '0') + d.Digits;
    } else if (d.Exponent >= n) {
        out += d.Digits + std::string(static_cast<size_t>(d.Exponent - n), '0');
    } else {
        out += d.Digits.substr(0, static_cast<size_t>(d.Exponent)) + '.' +
               d.Digits.substr(static_cast<size_t>(d.Exponent));
    }
    return out;
}

bool TryStrToInt(const std::string& S, int& Value)
{
    const std::string t = Trim(S);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return false;
    uint64_t v = 0;
    const auto r = std::from_chars(t.data() + i, t.data() + t.size(), v, base);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return false;
    int64_t result;
    if (base == 16) {
        // Hex texts cover the 32-bit pattern: $FFFFFFFF is -1.
        if (v > 0xFFFFFFFFull)
            return false;
        result = static_cast<int32_t>(static_cast<uint32_t>(v));
        if (negative)
            result = -result;
        if (result > std::numeric_limits<int>::max())
            return false;
    } else {
        if (v > static_cast<uint64_t>(std::numeric_limits<int>::max()) + (negative ? 1u : 0u))
            return false;
        result = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    }
    Value = static_cast<int>(result);
    return true;
}

int StrToInt(const std::string& S)
{
    int v = 0;
    if (!TryStrToInt(S, v))
        throw EConvertError("'" + S + "' is not a valid integer value");
    return v;
}

int StrToIntDef(const std::string& S, int Default)
{
    int v = 0;
    return TryStrToInt(S, v) ? v : Default;
}

bool TryStrToFloat(const std::string& S, double& Value)
{
    const std::string t = Trim(S);
    size_t i = 0;
    if (i < t.size() && t[i] == '+')
        ++i;
    if (i >= t.size() || (i > 0 && t[i] == '-'))
        return false;
    // Plain decimal numbers only: no hex, no inf/nan.
    for (size_t k = i; k < t.size(); ++k) {
        const char c = t[k];
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' ||
              c == '-' || c == '+'))
            return false;
    }
    double v = 0;
    const auto r = std::from_chars(t.data() + i, t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return false;
    Value = v;
    return true;
}

double StrToFloat(const std::string& S)
{
    double v = 0;
    if (!TryStrToFloat(S, v))
        throw EConvertError("'" + S + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(const std::string& S, double Default)
{
    double v = 0;
    return TryStrToFloat(S, v) ? v : Default;
}

std::string Format(const char* Fmt, ...)
{
    // The C locale for this thread only, so '.' is the separator whatever
    // the user's locale says.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(cLocale);
    va_list args;
    va_start(args, Fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, Fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), Fmt, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    uselocale(previous);
    return out;
}
