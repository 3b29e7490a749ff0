/*
 * Implements the platform's date-time, number, string, file and random-number helpers on top of
 * POSIX, the C++ library and Qt. A date-time is a double of days from 30 Dec 1899 whose fraction
 * is the time of day; toTimeStamp splits it into a day number and milliseconds for the decode and
 * format routines. Now reads an optional replacement clock under a mutex, and the monotonic clock
 * can be frozen and offset. Numbers are formatted from their shortest decimal digits, rounded half
 * away from zero and written into ';'-separated pattern sections, with a faster path for plain
 * "0.00" patterns. File writes go through a locked unique temporary file beside the target, which
 * is renamed over it, and later writers clear the temporaries that no one holds.
 */
#include "platform/SysUtils.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <random>
#include <vector>

#include <cerrno>
#include <clocale>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

// ================================================================ date-time

namespace {

// Days from 1 Jan 0001 to 30 Dec 1899.
constexpr int64_t DateDelta = 693594;
// Milliseconds per day as an integer, for the day/ms split.
constexpr int64_t MSecsPerDayInt = 86400000;

// Month lengths; row 1 is for leap years and is picked with IsLeapYear's answer.
const uint16_t DaysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Guards gNowOverride; Now copies it under the lock and calls the copy afterwards.
std::mutex gNowMutex;
std::function<TDateTime()> gNowOverride;
// Added to every MonotonicMs reading, frozen or not.
std::atomic<int64_t> gMonotonicOffset{0};
constexpr int64_t NotHeld = std::numeric_limits<int64_t>::min();
// The steady-clock reading returned while frozen; NotHeld, the smallest int64, means the live
// clock is read.
std::atomic<int64_t> gMonotonicHeldAt{NotHeld};

// A date-time as whole days since 1 Jan 0001 (day 1) and ms of the day,
// rounded to the millisecond first so 23:59:59.9999 becomes the next day.
struct TTimeStamp {
    // Day number; DateDelta here is TDateTime's day 0.
    int64_t Date;
    // Milliseconds into the day, 0 to 86399999, never negative.
    int64_t Time;
};

TTimeStamp toTimeStamp(TDateTime DateTime)
{
    // NaN and infinities give day 0 at midnight.
    if (!std::isfinite(DateTime))
        return {DateDelta, 0};
    const double total = std::round(DateTime * MSecsPerDay);
    // Clamp far outside the valid range instead of overflowing.
    const double limit = 3.0e15;
    // 3e15 ms is about 95,000 years either way, far past the year 9999 that DecodeDate accepts and
    // well inside int64.
    const int64_t ms = static_cast<int64_t>(std::clamp(total, -limit, limit));
    // The division truncates toward zero and the time uses |ms|, so a negative value keeps its
    // fraction as a time of day: -1.25 gives ms -108000000, Date DateDelta - 1 (29 Dec 1899) and
    // Time 21600000 (06:00).
    return {DateDelta + ms / MSecsPerDayInt, (ms < 0 ? -ms : ms) % MSecsPerDayInt};
}

TDateTime localNow()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // Local wall time through localtime_r; ms % 1000 gives back the milliseconds that time_t
    // drops.
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&secs, &tm);
    TDateTime d = 0, t = 0;
    TryEncodeDate(static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
                  static_cast<uint16_t>(tm.tm_mday), d);
    // A leap second (tm_sec 60) is read as 59, which TryEncodeTime accepts; an encode that fails
    // leaves its part 0.
    TryEncodeTime(static_cast<uint16_t>(tm.tm_hour), static_cast<uint16_t>(tm.tm_min),
                  static_cast<uint16_t>(std::min(tm.tm_sec, 59)), static_cast<uint16_t>(ms % 1000), t);
    return d + t;
}

}  // namespace

// An empty function makes Now read the system clock again.
void SetNowOverride(std::function<TDateTime()> Clock)
{
    std::lock_guard<std::mutex> lock(gNowMutex);
    gNowOverride = std::move(Clock);
}

TDateTime Now()
{
    std::function<TDateTime()> clock;
    {
        std::lock_guard<std::mutex> lock(gNowMutex);
        // Called after the lock is released, so a clock that calls SetNowOverride itself cannot
        // deadlock, and a concurrent SetNowOverride cannot destroy the function while it runs.
        clock = gNowOverride;
    }
    return clock ? clock() : localNow();
}

TDateTime Date()
{
    // The day at midnight: 45000.75 gives 45000.
    return std::floor(Now());
}

TDateTime Time()
{
    const TDateTime n = Now();
    // Only the time of day: 45000.75 gives 0.75 (18:00).
    return n - std::floor(n);
}

bool IsLeapYear(uint16_t Year)
{
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

bool TryEncodeDate(uint16_t Year, uint16_t Month, uint16_t Day, TDateTime& Result)
{
    // Year 0, month 0 and day 0 are rejected here; the day's upper bound is checked against the
    // month's length below.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1)
        return false;
    const uint16_t* days = DaysInMonth[IsLeapYear(Year) ? 1 : 0];
    if (Day > days[Month - 1])
        return false;
    // Counts days with 1 Jan 0001 as day 1: Day, the full months before it this year, then 365 for
    // each earlier year plus their leap days.
    int64_t d = Day;
    for (int m = 0; m < Month - 1; ++m)
        d += days[m];
    const int64_t y = Year - 1;
    d += y * 365 + y / 4 - y / 100 + y / 400;
    // Worked example: 30 Dec 1899 gives 30 + 334 + 1898*365 + 474 - 18 + 4 = 693594 = DateDelta,
    // so 0.0; 1 Jan 1900 gives 2.0.
    Result = static_cast<double>(d - DateDelta);
    return true;
}

bool TryEncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec, TDateTime& Result)
{
    // Hour 24 and a leap second 60 are rejected.
    if (Hour > 23 || Min > 59 || Sec > 59 || MSec > 999)
        return false;
    // Int arithmetic is enough, as the largest value is 86399999 ms. 12:00:00.000 gives 43200000
    // ms, 0.5 of a day.
    const int64_t ms = ((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec;
    Result = static_cast<double>(ms) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(uint16_t Year, uint16_t Month, uint16_t Day)
{
    TDateTime r = 0;
    // Throws for any argument the Try form rejects.
    if (!TryEncodeDate(Year, Month, Day, r))
        throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec)
{
    TDateTime r = 0;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, r))
        throw EConvertError("Invalid argument to time encode");
    return r;
}

void DecodeDate(TDateTime DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day)
{
    // The day counts of 1, 4, 100 and 400 Gregorian years: 365, 1461, 36524, 146097.
    constexpr int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    int64_t t = toTimeStamp(DateTime).Date;
    if (t <= 0 || t > 3652059) {   // before 1 Jan 0001 or after 31 Dec 9999
        // Out of range gives all zeros; FormatDateTime then writes no month for 'm'.
        Year = Month = Day = 0;
        return;
    }
    // Zero-based day count for the cycle arithmetic.
    --t;
    int64_t y = 1;
    y += (t / D400) * 400;
    t %= D400;
    int64_t i = t / D100;
    int64_t d = t % D100;
    // i is 4 only on the last day of a 400-year cycle (31 Dec of a year divisible by 400), which
    // belongs to the fourth century, not a fifth.
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    i = d / D4;
    d %= D4;
    y += i * 4;
    i = d / D1;
    d %= D1;
    // Likewise for the last day of a leap year. Worked example: 31 Dec 0400 is t = 146096; i 4
    // becomes 3 with d 36524 and y 301; 24 four-year blocks leave d 1460 and y 397; i 4 becomes 3
    // with d 365, so y is 400 and the month walk ends at Dec 31.
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    Year = static_cast<uint16_t>(y);
    const uint16_t* days = DaysInMonth[IsLeapYear(Year) ? 1 : 0];
    int m = 0;
    // d is the zero-based day of the year; subtracting month lengths finds the month.
    while (d >= days[m]) {
        d -= days[m];
        ++m;
    }
    Month = static_cast<uint16_t>(m + 1);
    Day = static_cast<uint16_t>(d + 1);
}

void DecodeTime(TDateTime DateTime, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec)
{
    // The time is 0 to 86399999 ms, so Hour stays within 0 to 23.
    int64_t t = toTimeStamp(DateTime).Time;
    MSec = static_cast<uint16_t>(t % 1000);
    t /= 1000;
    Sec = static_cast<uint16_t>(t % 60);
    t /= 60;
    Min = static_cast<uint16_t>(t % 60);
    Hour = static_cast<uint16_t>(t / 60);
}

int DayOfWeek(TDateTime DateTime)
{
    const int64_t d = toTimeStamp(DateTime).Date;
    // Day 1 (1 Jan 0001) is a Monday, so the result runs 1 = Sunday to 7 = Saturday; the + 7 keeps
    // negative day numbers in range. Worked example: 30 Dec 1899 is d 693594, 693594 % 7 is 6,
    // giving 7 (Saturday).
    return static_cast<int>(((d % 7) + 7) % 7) + 1;
}

// ---------------------------------------------------------- FormatDateTime

namespace {

// Fixed English names, indexed by month - 1 and DayOfWeek - 1; they do not follow the locale.
const char* const ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const LongMonthNames[12] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};
const char* const ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const LongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// Qt's date/time pattern letters turned into ours ('M' month, 'm' minute,
// 'AP' the marker).
std::string fromQtPattern(const QString& qt)
{
    std::string out;
    const std::string s = qt.toStdString();
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // A Qt quoted literal becomes a double-quoted one; an unclosed quote runs to the end.
        if (c == '\'') {
            const size_t e = s.find('\'', i + 1);
            const size_t end = e == std::string::npos ? s.size() : e;
            out += '"' + s.substr(i + 1, end - i - 1) + '"';
            i = end;
        } else if (c == 'M') {
            // Qt 'M' (month) is our 'm', and Qt 'm' (minute) our 'n'.
            out += 'm';
        } else if (c == 'm') {
            out += 'n';
        } else if (c == 'A' || c == 'a') {
            // 'AP' or 'ap', or a lone 'A' or 'a', becomes the am/pm marker in the case of its
            // first letter.
            const bool upper = c == 'A';
            if (i + 1 < s.size() && (s[i + 1] == 'P' || s[i + 1] == 'p'))
                ++i;
            out += upper ? "AM/PM" : "am/pm";
        } else if (c == 't' || c == 'H') {
            // Qt 'H' (24-hour) becomes 'h'; whether the hour is shown on a 12-hour clock is
            // decided later by the marker.
            if (c == 'H')
                out += 'h';
            // time zone names are left out
        } else {
            // 'd', 'y', 's' and 'z' mean the same in both and pass through.
            out += c;
        }
    }
    // Trimmed because a dropped zone letter leaves its space behind: "h:mm:ss t" becomes
    // "h:nn:ss".
    return Trim(out);
}

const std::string& shortDateFormat()
{
    // Built from the system locale on the first call and kept for the life of the process; later
    // locale changes are not seen.
    static const std::string f = [] {
        const std::string s = fromQtPattern(QLocale::system().dateFormat(QLocale::ShortFormat));
        // The fallback when the locale gives nothing.
        return s.empty() ? std::string("dd/mm/yyyy") : s;
    }();
    return f;
}

const std::string& longDateFormat()
{
    static const std::string f = [] {
        const std::string s = fromQtPattern(QLocale::system().dateFormat(QLocale::LongFormat));
        return s.empty() ? std::string("dddd, mmmm d, yyyy") : s;
    }();
    return f;
}

const std::string& longTimeFormat()
{
    static const std::string f = [] {
        const std::string s = fromQtPattern(QLocale::system().timeFormat(QLocale::ShortFormat));
        // the short Qt form lacks seconds; add them after the minutes
        std::string r = s.empty() ? std::string("hh:nn") : s;
        const size_t n = r.find("nn");
        // Seconds are added only when there are minutes and no 's' anywhere: "hh:nn" becomes
        // "hh:nn:ss".
        if (n != std::string::npos && r.find('s') == std::string::npos)
            r.insert(n + 2, ":ss");
        return r;
    }();
    return f;
}

const std::string& shortTimeFormat()
{
    static const std::string f = [] {
        // The same locale pattern as longTimeFormat, without the added seconds.
        const std::string s = fromQtPattern(QLocale::system().timeFormat(QLocale::ShortFormat));
        return s.empty() ? std::string("hh:nn") : s;
    }();
    return f;
}

void appendNumber(std::string& out, unsigned value, int digits)
{
    char buf[16];
    // Zero-padded to at least digits: (7, 2) gives "07" and (7, 1) gives "7"; wider values are
    // never cut.
    std::snprintf(buf, sizeof buf, "%0*u", digits, value);
    out += buf;
}

bool startsWithNoCase(const std::string& s, size_t pos, const char* what)
{
    // what must already be lower case; only s is folded.
    const size_t n = std::strlen(what);
    if (pos + n > s.size())
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[pos + i])) != what[i])
            return false;
    return true;
}

// Is an am/pm marker in Format at or after pos (outside quoted text)?
bool hasAmPmFrom(const std::string& f, size_t pos)
{
    for (size_t i = pos; i < f.size(); ++i) {
        const char c = f[i];
        // Quoted text is skipped; an unclosed quote ends the search with false.
        if (c == '\'' || c == '"') {
            const size_t e = f.find(c, i + 1);
            if (e == std::string::npos)
                return false;
            i = e;
        } else if (startsWithNoCase(f, i, "am/pm") || startsWithNoCase(f, i, "a/p") ||
                   startsWithNoCase(f, i, "ampm")) {
            return true;
        }
    }
    return false;
}

void formatDateTimeInto(std::string& out, const std::string& f, TDateTime dt, int depth)
{
    // Decoded once; an out-of-range date leaves year, month and day 0.
    uint16_t year, month, day, hour, min, sec, msec;
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
    // The last letter seen, so that an 'm' right after an hour letter means minutes.
    char lastToken = ' ';
    bool use12Hour = false;
    bool use12Known = false;
    size_t i = 0;
    // Consumes the run of the letter at i, in either case, and returns its length.
    auto count = [&](char upper) {
        size_t n = 0;
        while (i < f.size() && std::toupper(static_cast<unsigned char>(f[i])) == upper) {
            ++n;
            ++i;
        }
        return n;
    };
    while (i < f.size()) {
        const char raw = f[i];
        char token = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        if (token >= 'A' && token <= 'Z') {
            // Only letters update lastToken, so in "hh:mm" the ':' does not stop the 'm' from
            // following 'H'.
            if (token == 'M' && lastToken == 'H')
                token = 'N';   // minutes right after the hour
            lastToken = token;
        }
        switch (token) {
        case 'Y': {
            const size_t n = count('Y');
            // 'y' and 'yy' give two digits of year % 100; three or more give four digits.
            if (n <= 2)
                appendNumber(out, year % 100, 2);
            else
                appendNumber(out, year, 4);
            break;
        }
        case 'M': {
            const size_t n = count('M');
            // Month 0 comes from an undecodable date; nothing is written.
            if (month == 0)
                break;
            // 'm' unpadded, 'mm' padded, 'mmm' the short name, four or more the long name.
            if (n <= 2)
                appendNumber(out, month, static_cast<int>(n));
            else if (n == 3)
                out += ShortMonthNames[month - 1];
            else
                out += LongMonthNames[month - 1];
            break;
        }
        case 'D': {
            const size_t n = count('D');
            const int wd = DayOfWeek(dt) - 1;
            // 'd' or 'dd' the day, 'ddd' or 'dddd' the weekday name, 'ddddd' the short date
            // format, six or more the long one.
            if (n <= 2)
                appendNumber(out, day, static_cast<int>(n));
            else if (n == 3)
                out += ShortDayNames[wd];
            else if (n == 4)
                out += LongDayNames[wd];
            else if (depth < 2)
                formatDateTimeInto(out, n == 5 ? shortDateFormat() : longDateFormat(), dt, depth + 1);
            break;
        }
        case 'H': {
            // Decided at the first hour letter from a marker at or after it, and kept for later
            // hours; a marker before the hour is not seen.
            if (!use12Known) {
                use12Hour = hasAmPmFrom(f, i);
                use12Known = true;
            }
            const size_t n = count('H');
            unsigned h = hour;
            // 12-hour clock: hours 0 and 12 both show as 12, 13 as 1.
            if (use12Hour) {
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            appendNumber(out, h, n >= 2 ? 2 : 1);
            break;
        }
        case 'N': {
            // An 'n' and all the 'm's or 'n's after it form one run; two or more letters pad.
            ++i;
            size_t n = 1;
            while (i < f.size() && (std::toupper(static_cast<unsigned char>(f[i])) == 'N' ||
                                    std::toupper(static_cast<unsigned char>(f[i])) == 'M')) {
                ++n;
                ++i;
            }
            appendNumber(out, min, n >= 2 ? 2 : 1);
            break;
        }
        case 'S': {
            const size_t n = count('S');
            appendNumber(out, sec, n >= 2 ? 2 : 1);
            break;
        }
        case 'Z': {
            // 'z' gives unpadded ms, and so does 'zz'; three or more give three digits.
            const size_t n = count('Z');
            appendNumber(out, msec, n >= 3 ? 3 : 1);
            break;
        }
        case 'T': {
            // 't' gives the short time format, 'tt' or more the long one with seconds.
            const size_t n = count('T');
            if (depth < 2)
                formatDateTimeInto(out, n == 1 ? shortTimeFormat() : longTimeFormat(), dt, depth + 1);
            break;
        }
        case 'C': {
            // One 'c' at a time: the short date, then the long time only when it is not midnight.
            // With the fallback formats 0.5 gives "30/12/1899 12:00:00" and 0.0 gives
            // "30/12/1899".
            ++i;
            if (depth < 2) {
                formatDateTimeInto(out, shortDateFormat(), dt, depth + 1);
                if (hour != 0 || min != 0 || sec != 0 || msec != 0) {
                    out += ' ';
                    formatDateTimeInto(out, longTimeFormat(), dt, depth + 1);
                }
            }
            break;
        }
        case 'A': {
            const bool pm = hour >= 12;
            // The marker's own letters are copied, so at 13:00 "am/pm" gives "pm" and "AM/PM"
            // gives "PM"; "a/p" gives one letter, and "ampm" is always upper case.
            if (startsWithNoCase(f, i, "am/pm")) {
                const std::string word = f.substr(i + (pm ? 3 : 0), 2);
                out += word;
                i += 5;
            } else if (startsWithNoCase(f, i, "a/p")) {
                out += f[i + (pm ? 2 : 0)];
                i += 3;
            } else if (startsWithNoCase(f, i, "ampm")) {
                out += pm ? "PM" : "AM";
                i += 4;
            } else {
                // An 'a' that starts no marker is copied as written.
                out += raw;
                ++i;
            }
            break;
        }
        case '\'':
        case '"': {
            // Text in single or double quotes is copied without the quotes; an unclosed quote runs
            // to the end.
            const size_t e = f.find(raw, i + 1);
            const size_t end = e == std::string::npos ? f.size() : e;
            out.append(f, i + 1, end - i - 1);
            i = end == f.size() ? end : end + 1;
            break;
        }
        default:
            // Any other character, including a letter with no meaning here, is copied.
            out += raw;
            ++i;
            break;
        }
    }
}

}  // namespace

std::string FormatDateTime(const std::string& Format, TDateTime DateTime)
{
    std::string out;
    // An empty format means "c".
    formatDateTimeInto(out, Format.empty() ? std::string("c") : Format, DateTime, 0);
    return out;
}

std::string DateTimeToStr(TDateTime DateTime)
{
    return FormatDateTime("c", DateTime);
}

std::string DateToStr(TDateTime DateTime)
{
    // The locale's short date; TimeToStr below gives the long time.
    return FormatDateTime("ddddd", DateTime);
}

std::string TimeToStr(TDateTime DateTime)
{
    return FormatDateTime("tt", DateTime);
}

// --------------------------------------------------------------- monotonic

namespace {
int64_t SteadyMs()
{
    using namespace std::chrono;
    // The steady clock never goes back when the wall clock is set.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

int64_t MonotonicMs()
{
    const int64_t Held = gMonotonicHeldAt.load();
    // Frozen at 5000 with an offset of 200, every call returns 5200 until released.
    return (Held == NotHeld ? SteadyMs() : Held) + gMonotonicOffset.load();
}

void SetMonotonicHeld(bool Held)
{
    // Freezing again re-reads the clock; on release the readings jump forward by the time spent
    // frozen.
    gMonotonicHeldAt.store(Held ? SteadyMs() : NotHeld);
}

uint32_t GetTickCount()
{
    // Only the low 32 bits, so it wraps about every 49.7 days.
    return static_cast<uint32_t>(MonotonicMs());
}

void SetMonotonicOffsetMs(int64_t OffsetMs)
{
    gMonotonicOffset.store(OffsetMs);
}

int64_t MonotonicOffsetMs()
{
    return gMonotonicOffset.load();
}

// ================================================================== numbers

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
    // Zero of either sign has no digits; Negative still keeps the sign bit.
    if (Value == 0)
        return d;
    char buf[64];
    // With no precision, to_chars gives the shortest digits that read back as the same double.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific);
    const std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.Digits += s[i];
    // 0.125 comes out as "1.25e-01", giving Digits "125" and Exponent -1 + 1 = 0; 1234.5 gives
    // "12345" and 4.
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
    // The cut lies before the first digit, so the value is under a tenth of the last kept place
    // and rounds to zero.
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    // Judged on the first dropped digit alone: 0.125 kept to 2 digits becomes "13", that is 0.13.
    const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') {
            d.Digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        // A carry past the first digit: "995" kept to 2 becomes "100" with Exponent one higher,
        // then "1", so 0.995 at two places is 1.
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
        // Quoted text counts for nothing here; renderPattern copies it.
        if (c == '\'' || c == '"') {
            const size_t e = s.find(c, i + 1);
            i = e == std::string::npos ? s.size() : e;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                ++fracIndex;
                ++p.FracPlaces;
                // FracMin is the position of the last '0': "0.0#0#" gives FracPlaces 4 and FracMin
                // 3.
                if (c == '0')
                    p.FracMin = fracIndex;
            } else {
                ++p.IntPlaces;
                // IntMin starts at the first '0' and counts every placeholder after it: "#,##0"
                // gives 1, "#0#" gives 2.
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
            // A comma after the point has no effect.
            if (!afterPoint)
                p.Thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') &&
                   !p.Scientific) {
            // An exponent is 'E' or 'e', then '+' or '-', then zeros or any further text; "E+" at
            // the very end stays literal, and only the first exponent counts.
            size_t j = i + 2;
            int digits = 0;
            while (j < s.size() && s[j] == '0') {
                ++digits;
                ++j;
            }
            if (digits > 0 || j < s.size()) {
                p.Scientific = true;
                p.ExpPlus = s[i + 1] == '+';
                // At most four exponent digits; zero digits just means no padding.
                p.ExpDigits = std::min(digits, 4);
                p.ExpChar = c;
                p.ExpPos = i;
                p.ExpEnd = j;
                // Nothing after the exponent's zeros is parsed, so no placeholder there is
                // counted.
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
    // Scientific patterns put max(IntPlaces, 1) digits before the point; others use the decimal
    // exponent. 1200 ("12", 4) gives intDigits "1200"; 0.05 ("5", -1) gives none, and fracDigits
    // "05".
    const int pointAt = p.Scientific ? std::max(p.IntPlaces, 1) : d.Exponent;
    for (int k = 0; k < std::max(pointAt, 0); ++k)
        intDigits += k < n ? d.Digits[static_cast<size_t>(k)] : '0';
    for (int k = pointAt; k < n; ++k)
        fracDigits += k < 0 ? '0' : d.Digits[static_cast<size_t>(k)];
    while (!intDigits.empty() && intDigits[0] == '0')
        intDigits.erase(0, 1);
    // Padded to IntMin: 5 in "000" gives "005", while 0.5 in "#.0" keeps no integer digit and
    // shows ".5".
    if (static_cast<int>(intDigits.size()) < p.IntMin)
        intDigits.insert(0, static_cast<size_t>(p.IntMin) - intDigits.size(), '0');
    // After rounding there are at most FracPlaces fraction digits; zeros are added up to FracMin,
    // and trailing zeros past it are dropped.
    while (static_cast<int>(fracDigits.size()) < p.FracMin)
        fracDigits += '0';
    while (static_cast<int>(fracDigits.size()) > p.FracMin && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();

    std::string out;
    // The sign goes before any literal text of the section.
    if (minus)
        out += '-';
    const std::string& s = p.Text;
    const size_t end = p.Scientific ? p.ExpPos : s.size();
    const int intLen = static_cast<int>(intDigits.size());
    int intPlace = 0;   // integer placeholders met so far
    int fracPlace = 0;
    bool afterPoint = false;
    // After each digit that leaves a multiple of three digits to its right, a comma when the
    // pattern asked for thousands.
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
                // Worked example: 12345 in "#,##0" has intLen 5, IntPlaces 4 and shift 1; the
                // first placeholder writes "12", the others "3", "4", "5", and the commas give
                // "12,345". With a negative shift (5 in "##0") the first placeholders write
                // nothing.
                if (intPlace == 0 && shift > 0)
                    emitInt(0, shift + 1);
                else if (intPlace + shift >= 0)
                    emitInt(intPlace + shift, intPlace + shift + 1);
                ++intPlace;
            } else {
                // '#' places past fracDigits write nothing; the '0' places were already filled by
                // the FracMin padding.
                if (fracPlace < static_cast<int>(fracDigits.size()))
                    out += fracDigits[static_cast<size_t>(fracPlace)];
                ++fracPlace;
            }
        } else if (c == '.') {
            if (!afterPoint) {
                afterPoint = true;
                // With no integer placeholders (".00") all the integer digits go out at the point.
                if (p.IntPlaces == 0)
                    emitInt(0, intLen);
                // No point without fraction digits: 3 in "0.##" gives "3".
                if (!fracDigits.empty())
                    out += '.';
            }
        } else if (c == ',') {
            // thousands separators come from the digits
        } else {
            // All other characters are copied, such as a section's own brackets or '-'.
            out += c;
        }
    }
    if (p.Scientific) {
        out += p.ExpChar;
        // '-' for a negative exponent, '+' only for "E+", then digits padded to ExpDigits: 1234.5
        // in "0.00E+00" gives "1.23E+03".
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
        // Keeps the integer and fraction digits and takes the exponent from where the point lands:
        // 1234.5 in "0.00E+00" keeps "123" with Exponent 4, so expValue is 3.
        const int intDigits = std::max(p.IntPlaces, 1);
        roundDigits(d, intDigits + p.FracPlaces);
        if (d.Digits.empty())
            return false;
        expValue = d.Exponent - intDigits;
        return true;
    }
    // Keeps the digits up to FracPlaces after the point; if none are left, the value shows as
    // zero.
    roundDigits(d, d.Exponent + p.FracPlaces);
    return !d.Digits.empty();
}

std::vector<std::string> splitSections(const std::string& f)
{
    // At most three sections, so a ';' after the second stays in the third's text. Quoted text is
    // copied whole with its quotes, so a ';' inside it does not split.
    std::vector<std::string> sections(1);
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\'' || c == '"') {
            const size_t e = f.find(c, i + 1);
            // An unclosed quote takes the rest of the format.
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
    // "0" gives 0 and "0.00" gives 2; "0.", "00" and "#.0" give -1.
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
    // A double has at most 17 shortest digits, so 32 bytes hold them and the '1' that a carry puts
    // in front.
    char d[32];
    if (Value != 0) {
        const auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(Value), std::chars_format::scientific);
        const char* e = std::find(sci, r.ptr, 'e');
        for (const char* c = sci; c < e; ++c)
            if (*c != '.')
                d[digits++] = *c;
        int expo = 0;
        // from_chars takes no '+', so it is skipped.
        std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, expo);
        exponent = expo + 1;
        while (digits > 0 && d[digits - 1] == '0')
            --digits;
    }
    // Round half away from zero so no digit is left past the last place.
    const int keep = exponent + Places;
    if (keep < digits) {
        if (keep < 0) {
            // The first digit lies more than one place past the last kept one, so the value rounds
            // to zero.
            digits = 0;
        } else {
            const bool up = d[keep] >= '5';
            digits = keep;
            if (up) {
                int i = keep - 1;
                while (i >= 0 && d[i] == '9')
                    d[i--] = '0';
                // Worked example: 0.05 at 1 place has Digits "5", exponent -1 and keep 0; the 5
                // rounds up with no digit left, so a '1' goes in front and exponent becomes 0,
                // giving "0.1".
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
    // A value that rounds to nothing prints plain zeros with no sign: -0.004 at 2 places gives
    // "0.00".
    if (digits == 0) {
        out = "0";
        if (Places > 0) {
            out += '.';
            out.append(static_cast<size_t>(Places), '0');
        }
        return out;
    }
    // Room for the sign, the integer digits (at least the 0), the point and Places.
    out.reserve(static_cast<size_t>(std::max(exponent, 1) + Places + 2));
    if (Value < 0)
        out += '-';
    // A value below 1 shows one leading 0.
    if (exponent <= 0)
        out += '0';
    // Integer places past the significant digits are zeros: "12" with exponent 4 gives "1200".
    for (int k = 0; k < exponent; ++k)
        out += k < digits ? d[k] : '0';
    if (Places > 0) {
        out += '.';
        // Places before the first digit (k < 0) or after the last one are zeros.
        for (int k = exponent; k < exponent + Places; ++k)
            out += k >= 0 && k < digits ? d[k] : '0';
    }
    return out;
}

}  // namespace

std::string FormatFloat(const std::string& Format, double Value)
{
    // NaN and infinities print as text whatever the format.
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value > 0 ? "INF" : "-INF";
    // Formats "0" to "0." followed by eighteen zeros take the fast path.
    if (const int places = plainFixedPlaces(Format); places >= 0 && places <= 18)
        return formatFixed(Value, places);
    const std::vector<std::string> sections = splitSections(Format);
    const bool negative = Value < 0;
    const std::string& positive = sections[0];
    // A negative value uses the second section only when it is not empty.
    const bool ownNegative = negative && sections.size() > 1 && !sections[1].empty();
    const std::string& chosen = ownNegative ? sections[1] : positive;
    // An empty chosen section, the empty Format included, falls back to FloatToStr, except an
    // exact zero with a non-empty third section, which goes on to print that section.
    if (chosen.empty() && !(sections.size() > 2 && !sections[2].empty() && Value == 0))
        return FloatToStr(Value == 0 ? 0.0 : Value);

    TNumberPattern p = parsePattern(chosen);
    TDecimal d;
    int expValue = 0;
    // Nothing left after rounding: "0.0;(0.0);none" with -0.01 prints "none".
    if (!roundForPattern(p, Value, d, expValue)) {
        // Shown as zero: the zero section when there is one, never a sign.
        if (sections.size() > 2 && !sections[2].empty())
            p = parsePattern(sections[2]);
        else
            p = parsePattern(positive);
        // An empty positive section with nothing else to show gives "0".
        if (p.Text.empty())
            return "0";
        return renderPattern(p, TDecimal{}, false, 0);
    }
    // A negative section of its own gets no extra sign: -5 in "0;(0)" gives "(5)".
    return renderPattern(p, d, negative && !ownNegative, expValue);
}

std::string IntToStr(int64_t Value)
{
    return std::to_string(Value);
}

std::string IntToHex(int64_t Value, int Digits)
{
    char buf[32];
    // Digits is a minimum width clamped to 0 to 16; a negative value prints as its 64-bit pattern,
    // so -1 gives sixteen F's.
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
    // Scientific from 1E15 up and below 0.0001: 1e15 has Exponent 16 and prints "1E15", 0.00001
    // prints "1E-5", and 0.0001 stays "0.0001".
    if (d.Exponent > 15 || d.Exponent < -3) {
        out += d.Digits[0];
        if (n > 1)
            out += '.' + d.Digits.substr(1);
        out += 'E' + std::to_string(d.Exponent - 1);
        return out;
    }
    if (d.Exponent <= 0) {
        // Below 1: "0.", then the zeros, then the digits; 0.0012 ("12", -2) gives "0.0012".
        out += "0." + std::string(static_cast<size_t>(-d.Exponent), '0') + d.Digits;
    } else if (d.Exponent >= n) {
        // 1200 ("12", 4) gives "1200".
        out += d.Digits + std::string(static_cast<size_t>(d.Exponent - n), '0');
    } else {
        // 1234.5 ("12345", 4) gives "1234.5".
        out += d.Digits.substr(0, static_cast<size_t>(d.Exponent)) + '.' +
               d.Digits.substr(static_cast<size_t>(d.Exponent));
    }
    return out;
}

bool TryStrToInt(const std::string& S, int& Value)
{
    // Blanks around the text are ignored; a blank inside it makes the parse fail.
    const std::string t = Trim(S);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    int base = 10;
    // '$' or "0x" means hex; a prefix with no digits after it fails.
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
    // The parse is unsigned, so a second sign as in "--5" fails, and everything after the prefix
    // must be digits of the base.
    const auto r = std::from_chars(t.data() + i, t.data() + t.size(), v, base);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return false;
    int64_t result;
    if (base == 16) {
        // Hex texts cover the 32-bit pattern: $FFFFFFFF is -1.
        if (v > 0xFFFFFFFFull)
            return false;
        result = static_cast<int32_t>(static_cast<uint32_t>(v));
        // "-$FFFFFFFF" gives 1, and "-$80000000" fails because negating -2147483648 gives
        // 2147483648.
        if (negative)
            result = -result;
        if (result > std::numeric_limits<int>::max())
            return false;
    } else {
        // A negative value may be one larger: "-2147483648" is accepted, "2147483648" is not.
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
    // from_chars takes no leading '+', so it is skipped here; "+-1" fails.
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
    // Text out of the double's range, such as "1e400", makes from_chars report an error, so it
    // fails; from_chars always reads '.' as the point.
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
    // The first vsnprintf only measures, and it uses up the va_list it gets, hence the copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, Fmt, copy);
    va_end(copy);
    std::string out;
    // A format that fails (negative n) or prints nothing gives an empty string.
    if (n > 0) {
        // One more byte for vsnprintf's terminator, cut off afterwards.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), Fmt, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    uselocale(previous);
    return out;
}

// ================================================================== strings

namespace {
bool isBlank(char c)
{
    // Every byte up to the space counts, control characters included; bytes 0x80 and above never
    // do.
    return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

std::string Trim(const std::string& S)
{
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
    // ASCII letters only; the bytes of UTF-8 characters are untouched (AnsiUpperCase maps them).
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
    for (size_t i = 0; i < n; ++i) {
        // Bytes are compared unsigned after ASCII letters are folded, and only the sign of the
        // result counts: "abc" against "ABD" gives -1, and a prefix sorts first.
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

size_t Utf8CharSize(std::string_view S, size_t Pos)
{
    // 0 only past the end; inside S the answer is at least 1.
    if (Pos >= S.size())
        return 0;
    // Bytes past the end read as 0 and never count as continuations.
    const auto Byte = [&](size_t i) { return Pos + i < S.size() ? static_cast<uint8_t>(S[Pos + i]) : 0; };
    const auto Cont = [&](size_t i, uint8_t Lo = 0x80, uint8_t Hi = 0xBF) {
        const uint8_t b = Byte(i);
        return Pos + i < S.size() && b >= Lo && b <= Hi;
    };
    const uint8_t b0 = Byte(0);
    // Lead bytes outside the ranges below, and leads with wrong or cut-off continuations, give 1:
    // a single damaged byte, so the next call starts at the byte after it.
    if (b0 < 0x80)
        return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return Cont(1) ? 2 : 1;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const uint8_t Lo = b0 == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        const uint8_t Hi = b0 == 0xED ? 0x9F : 0xBF;   // no surrogates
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
    // Each damaged byte counts as one character.
    for (size_t i = 0; i < S.size(); i += Utf8CharSize(S, i))
        ++Count;
    return Count;
}

size_t Utf8PrefixBytes(std::string_view S, size_t Count)
{
    size_t i = 0;
    // Stops at the end of S when Count is more than its characters; Count 0 gives 0.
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
            // The run takes well-formed multi-byte characters up to the next ASCII or damaged
            // byte, and is mapped in one Qt call; the result can differ from S in byte length.
            while (End < S.size() && static_cast<uint8_t>(S[End]) >= 0x80 && Utf8CharSize(S, End) > 1)
                End += Utf8CharSize(S, End);
            const QString Run = QString::fromUtf8(S.data() + i, static_cast<qsizetype>(End - i));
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

// ==================================================================== files

std::string ExtractFilePath(const std::string& FileName)
{
    const size_t p = FileName.rfind('/');
    // Up to and including the last '/': "/a/b.txt" gives "/a/", and a name with no '/' gives an
    // empty path.
    return p == std::string::npos ? std::string() : FileName.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& FileName)
{
    const size_t p = FileName.rfind('/');
    return p == std::string::npos ? FileName : FileName.substr(p + 1);
}

std::string ExtractFileExt(const std::string& FileName)
{
    const size_t slash = FileName.rfind('/');
    const size_t dot = FileName.rfind('.');
    // Only a dot after the last '/': "a/b.tar.gz" gives ".gz", "a.b/c" gives nothing; the result
    // keeps its dot.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return FileName.substr(dot);
}

std::string ChangeFileExt(const std::string& FileName, const std::string& Ext)
{
    const std::string ext = ExtractFileExt(FileName);
    // "a/b.txt" with ".csv" gives "a/b.csv"; with no extension Ext is appended.
    return FileName.substr(0, FileName.size() - ext.size()) + Ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& Path)
{
    if (!Path.empty() && Path.back() == '/')
        return Path;
    // An empty Path gives "/".
    return Path + '/';
}

bool FileExists(const std::string& FileName)
{
    struct stat st {};
    // stat follows links; anything there but a folder counts, devices and pipes included.
    return !FileName.empty() && ::stat(FileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& Directory)
{
    struct stat st {};
    return !Directory.empty() && ::stat(Directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& Directory)
{
    if (Directory.empty())
        return false;
    std::string path = Directory;
    // Trailing slashes are dropped, but a lone "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (DirectoryExists(path))
        return true;
    const size_t p = path.rfind('/');
    // Parents are made first by recursion; p > 0 stops "/a" from recursing on an empty path.
    if (p != std::string::npos && p > 0 && !ForceDirectories(path.substr(0, p)))
        return false;
    // A failed mkdir still counts when the folder exists by now, for example made at the same
    // moment elsewhere.
    return ::mkdir(path.c_str(), 0777) == 0 || DirectoryExists(path);
}

bool DeleteFile(const std::string& FileName)
{
    // unlink removes the name only; a folder fails.
    return ::unlink(FileName.c_str()) == 0;
}

bool RenameFile(const std::string& OldName, const std::string& NewName)
{
    // On POSIX an existing NewName is replaced.
    return std::rename(OldName.c_str(), NewName.c_str()) == 0;
}

bool FileSetDate(const std::string& FileName, TDateTime DateTime)
{
    // The negated test also turns NaN away.
    if (!(DateTime >= 25569.0 && DateTime < 2958466.0))   // 1 Jan 1970 .. 31 Dec 9999
        return false;
    uint16_t year, month, day, hour, min, sec, msec;
    DecodeDate(DateTime, year, month, day);
    DecodeTime(DateTime, hour, min, sec, msec);
    std::tm tm{};
    // The fields are read as local time by mktime; the milliseconds are dropped.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = min;
    tm.tm_sec = sec;
    tm.tm_isdst = -1;   // whatever daylight saving the zone has on that day
    const std::time_t secs = std::mktime(&tm);
    if (secs == static_cast<std::time_t>(-1))
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time alone; only the modification time is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = secs;
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, FileName.c_str(), times, 0) == 0;
}

bool FileAge(const std::string& FileName, TDateTime& DateTime)
{
    struct stat st {};
    if (::stat(FileName.c_str(), &st) != 0)
        return false;
    // The modification time in whole seconds, turned into local time.
    const std::time_t secs = st.st_mtim.tv_sec;
    std::tm tm{};
    if (!localtime_r(&secs, &tm))
        return false;
    TDateTime d = 0, t = 0;
    // Years outside 1 to 9999 fail the encode; a leap second is read as 59.
    if (!TryEncodeDate(static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
                       static_cast<uint16_t>(tm.tm_mday), d) ||
        !TryEncodeTime(static_cast<uint16_t>(tm.tm_hour), static_cast<uint16_t>(tm.tm_min),
                       static_cast<uint16_t>(std::min(tm.tm_sec, 59)), 0, t))
        return false;
    DateTime = d + t;
    return true;
}

namespace {

// Why a file that is there is not a regular one.
std::string NotRegularReason(mode_t Mode)
{
    if (S_ISDIR(Mode))
        return "it is a folder";
    if (S_ISFIFO(Mode))
        return "it is a FIFO (named pipe), not a regular file";
    if (S_ISCHR(Mode) || S_ISBLK(Mode))
        return "it is a device, not a regular file";
    if (S_ISSOCK(Mode))
        return "it is a socket, not a regular file";
    return "it is not a regular file";
}

}  // namespace

std::string SizeLimitText(size_t Bytes)
{
    // Only exact multiples get a unit: 2097152 gives "2 MB", 3072 "3 KB", and 1536 "1536 bytes".
    if (Bytes >= (1u << 20) && Bytes % (1u << 20) == 0)
        return std::to_string(Bytes >> 20) + " MB";
    if (Bytes >= 1024 && Bytes % 1024 == 0)
        return std::to_string(Bytes >> 10) + " KB";
    return std::to_string(Bytes) + " bytes";
}

int OpenRegularFile(const std::string& FileName, std::string& Error)
{
    // Sets Error and errno for the caller and returns -1.
    const auto Refuse = [&](const std::string& Why, int Err) {
        Error = "Cannot open file \"" + FileName + "\": " + Why;
        errno = Err;
        return -1;
    };
    // Looked at before the open: opening some devices already does something.
    struct stat St {};
    if (::stat(FileName.c_str(), &St) != 0)
        return Refuse(std::strerror(errno), errno);
    if (!S_ISREG(St.st_mode))
        return Refuse(NotRegularReason(St.st_mode), S_ISDIR(St.st_mode) ? EISDIR : EINVAL);
    // O_NONBLOCK keeps the open from waiting on a FIFO put there after the stat; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0)
        return Refuse(std::strerror(errno), errno);
    // Another file may have taken the name in between.
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
        const int Err = errno;
        ::close(Fd);
        return Refuse(S_ISREG(St.st_mode) ? std::strerror(Err) : NotRegularReason(St.st_mode),
                      S_ISDIR(St.st_mode) ? EISDIR : EINVAL);
    }
    ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
    Error.clear();
    // The caller owns the descriptor and must close it.
    return Fd;
}

bool ReadWholeFile(const std::string& FileName, std::string& Data, std::string& Error, size_t Limit)
{
    const int Fd = OpenRegularFile(FileName, Error);
    if (Fd < 0)
        return false;
    // Each failure after the open closes it and leaves Data empty.
    const auto Fail = [&](const std::string& Why) {
        ::close(Fd);
        Data.clear();
        Error = "Cannot read file \"" + FileName + "\": " + Why;
        return false;
    };
    const std::string TooLarge = "it is larger than " + SizeLimitText(Limit);
    struct stat St {};
    if (::fstat(Fd, &St) != 0)
        return Fail(std::strerror(errno));
    // Checked before any read, so an oversized file is not read at all.
    if (static_cast<uintmax_t>(St.st_size) > Limit)
        return Fail(TooLarge);
    Data.clear();
    // st_size is only a size hint; the loop reads until end of file whatever it said.
    Data.reserve(static_cast<size_t>(St.st_size));
    char Buffer[16384];
    for (;;) {
        const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
        // An interrupted read is tried again.
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            return Fail(std::strerror(errno));
        if (N == 0)
            break;
        // The file may have grown since it was measured.
        if (static_cast<size_t>(N) > Limit - Data.size())
            return Fail(TooLarge);
        // Data never grows past Limit, so Limit - Data.size() above cannot wrap.
        Data.append(Buffer, static_cast<size_t>(N));
    }
    ::close(Fd);
    Error.clear();
    return true;
}

bool ReadWholeFile(const std::string& FileName, std::string& Data)
{
    std::string Ignored;
    // No size limit, and the error text is dropped.
    return ReadWholeFile(FileName, Data, Ignored, std::numeric_limits<size_t>::max());
}

namespace {

constexpr size_t UniqueFileRandomLength = 8;

// Stem as CreateUniqueFile uses it: cut (on a character boundary) so the
// name stays within the folder's limit for one name.
std::string UniqueFileStem(const std::string& Directory, const std::string& Stem, const std::string& Suffix)
{
    // The folder's limit for one name, or 255 when it cannot be read.
    long Limit = ::pathconf(Directory.empty() ? "." : Directory.c_str(), _PC_NAME_MAX);
    if (Limit <= 0)
        Limit = 255;
    // Room for the stem after the 8 random letters and Suffix: 243 bytes for 255 and ".tmp"; 0
    // when even those do not fit.
    const size_t Room = static_cast<size_t>(Limit) > UniqueFileRandomLength + Suffix.size()
                            ? static_cast<size_t>(Limit) - UniqueFileRandomLength - Suffix.size()
                            : 0;
    if (Stem.size() <= Room)
        return Stem;
    size_t Cut = Room;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls before a character's
    // first byte; Stem[Cut] exists because Stem is longer than Room.
    while (Cut > 0 && (static_cast<unsigned char>(Stem[Cut]) & 0xC0) == 0x80)
        --Cut;   // not inside a character
    return Stem.substr(0, Cut);
}

}  // namespace

int CreateUniqueFile(const std::string& Directory, const std::string& Stem, const std::string& Suffix,
                     unsigned Mode, std::string& Name)
{
    // 62 letters and digits; sizeof also counts the closing NUL, hence - 2 for the top index.
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string Kept = UniqueFileStem(Directory, Stem, Suffix);
    // One generator per thread, seeded once from random_device.
    thread_local std::mt19937_64 Generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> Pick(0, sizeof Letters - 2);
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        // Directory is used as a prefix, so it must be empty or end in '/', as ExtractFilePath
        // gives it.
        std::string Candidate = Directory;
        Candidate.append(Kept);
        for (size_t i = 0; i < UniqueFileRandomLength; ++i)
            Candidate += Letters[Pick(Generator)];
        Candidate += Suffix;
        // With O_EXCL the open fails when the name exists, so the file is always new; Mode is
        // reduced by the umask.
        const int Fd = ::open(Candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        if (Fd >= 0) {
            // Taken for a leftover between the open and the lock (it is
            // being removed, or is gone), the name is given up for another.
            struct stat St {};
            // The lock lasts while Fd is open and marks the file as in use for
            // RemoveLeftoverFiles.
            if (::flock(Fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(Fd, &St) != 0 || St.st_nlink == 0) {
                ::close(Fd);
                continue;
            }
            Name = std::move(Candidate);
            return Fd;
        }
        // Any error but a name clash ends the attempts at once, with open's errno.
        if (errno != EEXIST)
            return -1;
    }
    // 100 clashes in a row.
    errno = EEXIST;
    return -1;
}

void RemoveLeftoverFiles(const std::string& Directory, const std::string& Stem, const std::string& Suffix)
{
    const std::string Folder = Directory.empty() ? "." : Directory;
    DIR* Dir = ::opendir(Folder.c_str());
    if (!Dir)
        return;
    // Cut the same way as CreateUniqueFile's stem, so the names it makes match here.
    const std::string Kept = UniqueFileStem(Folder, Stem, Suffix);
    std::vector<std::string> Names;
    while (const dirent* E = ::readdir(Dir)) {
        const std::string_view Name = E->d_name;
        // Exactly the stem, 8 random letters and Suffix.
        if (Name.size() != Kept.size() + UniqueFileRandomLength + Suffix.size() ||
            Name.substr(0, Kept.size()) != Kept || Name.substr(Name.size() - Suffix.size()) != Suffix)
            continue;
        const std::string_view Random = Name.substr(Kept.size(), UniqueFileRandomLength);
        const auto Letter = [](char C) { return std::isalnum(static_cast<unsigned char>(C)) != 0; };
        // The names are collected first and handled after the listing is closed.
        if (std::all_of(Random.begin(), Random.end(), Letter))
            Names.emplace_back(Name);
    }
    ::closedir(Dir);
    for (const std::string& Name : Names) {
        const std::string Path = IncludeTrailingPathDelimiter(Folder) + Name;
        // O_NOFOLLOW: a link with a matching name is not followed, so the open fails and it is
        // skipped.
        const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (Fd < 0)
            continue;
        struct stat St {};
        // Unlocked, no writer has it open; removed while locked, no new
        // writer can be handed it (CreateUniqueFile looks after the lock).
        if (::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_nlink > 0 && ::flock(Fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(Path.c_str());
        ::close(Fd);
    }
}

namespace {

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure and is not retried.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

bool WriteFileAtomic(const std::string& FileName, const std::string& Data, std::string& Error,
                     const std::function<bool(const std::string& TempName)>& BeforeRename)
{
    std::string temp;
    // errno is taken first, before unlink and close change it; every failure removes the temporary
    // file.
    auto fail = [&](const char* what, int fd) {
        const int err = errno;
        ::unlink(temp.c_str());
        if (fd >= 0)
            ::close(fd);
        Error = what;
        // The reason is added only when errno was set; the resets to 0 above keep a stale one out.
        if (err)
            Error += std::string(" (") + std::strerror(err) + ")";
        return false;
    };
    // Clears the temporaries of earlier writes to this name that no writer holds any more.
    RemoveLeftoverFiles(ExtractFilePath(FileName), ExtractFileName(FileName) + ".", ".tmp");
    errno = 0;
    // The temporary sits beside FileName, named FileName + "." + 8 letters + ".tmp", so the rename
    // stays within one file system.
    const int fd = CreateUniqueFile(ExtractFilePath(FileName), ExtractFileName(FileName) + ".", ".tmp", 0666, temp);
    if (fd < 0)
        return fail("cannot create a temporary file", -1);
    struct stat old {};
    if (::stat(FileName.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    if (!writeAll(fd, Data))
        return fail("write failed", fd);
    // The data is on the disk before the name points at it.
    if (::fsync(fd) != 0)
        return fail("flush failed", fd);
    errno = 0;
    // BeforeRename can veto the replacement; FileName is then left untouched.
    if (BeforeRename && !BeforeRename(temp))
        return fail("interrupted", fd);
    // Renamed while still open, and so locked: never taken for a leftover.
    if (::rename(temp.c_str(), FileName.c_str()) != 0)
        return fail("rename failed", fd);
    ::close(fd);   // what it held is on the disk already (fsync)
    // Make the rename itself durable.
    std::string dir = ExtractFilePath(FileName);
    if (dir.empty())
        dir = ".";
    // A folder that cannot be opened skips this step without failing the write.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    Error.clear();
    return true;
}

// ------------------------------------------------------------------ random numbers

namespace {

std::mt19937& RandomGenerator()
{
    // Fixed seed 5489, so each run gives the same sequence until Randomize or SetRandSeed.
    static std::mt19937 G(5489u);
    return G;
}

}  // namespace

void Randomize()
{
    const auto Ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // The tick count's two 32-bit halves folded together into the seed.
    RandomGenerator().seed(static_cast<uint32_t>(Ticks ^ (Ticks >> 32)));
}

void SetRandSeed(uint32_t Seed)
{
    RandomGenerator().seed(Seed);
}

int Random(int Range)
{
    // Range 0 or less gives 0; otherwise a uniform value from 0 to Range - 1.
    if (Range <= 0)
        return 0;
    std::uniform_int_distribution<int> D(0, Range - 1);
    return D(RandomGenerator());
}

bool LocaleMeasuresInInches()
{
    // Only the US system counts; the UK imperial system gives false.
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
}
