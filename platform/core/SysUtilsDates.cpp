// Dates and times: TDateTime, its encoding and decoding, FormatDateTime and
// the locale's date and time patterns, the wall clock and the monotonic clock.
#include "platform/core/SysUtils.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <mutex>
#include <string>

namespace {

// Days from 1 Jan 0001 to 30 Dec 1899.
constexpr int64_t DateDelta = 693594;
// Integer twin of MSecsPerDay, so whole milliseconds split into days and time of day by integer
// division and remainder.
constexpr int64_t MSecsPerDayInt = 86400000;

// Row 0 is for common years and row 1 for leap years, picked with IsLeapYear. Encoding and
// decoding both walk a row month by month.
const uint16_t DaysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Guards only gNowOverride. Now copies the function out under this lock and calls the copy after
// unlocking, so a clock that calls SetNowOverride or Now does not deadlock.
std::mutex gNowMutex;
std::function<TDateTime()> gNowOverride;
// Added to every MonotonicMs reading, held or not, so it shifts the clock without stopping it.
std::atomic<int64_t> gMonotonicOffset{0};
// The smallest int64_t marks a running clock. Any other value in gMonotonicHeldAt is the steady
// reading at which the clock was frozen.
constexpr int64_t NotHeld = std::numeric_limits<int64_t>::min();
std::atomic<int64_t> gMonotonicHeldAt{NotHeld};

// A date-time as whole days since 1 Jan 0001 (day 1) and ms of the day,
// rounded to the millisecond first so 23:59:59.9999 becomes the next day.
struct TTimeStamp {
    // Day 1 is 1 Jan 0001 and DateDelta is 30 Dec 1899, which is TDateTime 0. DecodeDate rejects
    // counts outside 1 to 3652059.
    int64_t Date;
    // Milliseconds into the day, from 0 to 86399999, and never negative, even for negative
    // TDateTime values.
    int64_t Time;
};

// Both parts come from one rounded millisecond count, so the date and the time always agree on
// which side of midnight a value falls.
TTimeStamp toTimeStamp(TDateTime DateTime)
{
    // NaN and the infinities decode as TDateTime 0, which is midnight on 30 Dec 1899.
    if (!std::isfinite(DateTime))
        return {DateDelta, 0};
    const double total = std::round(DateTime * MSecsPerDay);
    // Clamp far outside the valid range instead of overflowing.
    const double limit = 3.0e15;
    // The clamp keeps the double within int64_t before the cast. 3.0e15 ms is about 95,000 years,
    // so a clamped value still decodes as out of range.
    const int64_t ms = static_cast<int64_t>(std::clamp(total, -limit, limit));
    // The division truncates toward zero and the time takes the absolute remainder. For example,
    // -1.25 gives -108000000 ms: the date is DateDelta - 1 (29 Dec 1899) and the time is 21600000
    // ms, which is 06:00.
    return {DateDelta + ms / MSecsPerDayInt, (ms < 0 ? -ms : ms) % MSecsPerDayInt};
}

TDateTime localNow()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    // The milliseconds come from the same reading as the seconds, so the sub-second part matches
    // the calendar fields.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    // localtime_r fills the caller's own tm, so callers on different threads share no static
    // buffer. The result follows the process time zone and daylight saving.
    localtime_r(&secs, &tm);
    TDateTime d = 0, t = 0;
    // The return values are ignored, and a failed encode leaves its part at 0.
    TryEncodeDate(static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
                  static_cast<uint16_t>(tm.tm_mday), d);
    // tm_sec can be 60 in a leap second, which TryEncodeTime rejects, so it is held at 59.
    TryEncodeTime(static_cast<uint16_t>(tm.tm_hour), static_cast<uint16_t>(tm.tm_min),
                  static_cast<uint16_t>(std::min(tm.tm_sec, 59)), static_cast<uint16_t>(ms % 1000), t);
    return d + t;
}

}  // namespace

// An empty function restores the real clock. The override also reaches Date, Time and every other
// caller of Now.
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
        clock = gNowOverride;
    }
    return clock ? clock() : localNow();
}

TDateTime Date()
{
    return std::floor(Now());
}

// Now is read once for both the floor and the fraction, so both come from the same moment. The
// result lies in [0, 1).
TDateTime Time()
{
    const TDateTime n = Now();
    return n - std::floor(n);
}

// Gregorian rule: 1900 is not a leap year, 2000 is, and 2024 is.
bool IsLeapYear(uint16_t Year)
{
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

// Result is written only on success. On false it keeps whatever the caller put there.
bool TryEncodeDate(uint16_t Year, uint16_t Month, uint16_t Day, TDateTime& Result)
{
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1)
        return false;
    const uint16_t* days = DaysInMonth[IsLeapYear(Year) ? 1 : 0];
    if (Day > days[Month - 1])
        return false;
    int64_t d = Day;
    // Adds the lengths of the earlier months. For 1 March in a leap year this is 31 + 29, which
    // makes it day 61 of the year.
    for (int m = 0; m < Month - 1; ++m)
        d += days[m];
    const int64_t y = Year - 1;
    // Counts the days in the years before Year. For 1 Jan 1900, y is 1899, so 693135 + 474 - 18 +
    // 4 = 693595, and adding Day 1 gives 693596.
    d += y * 365 + y / 4 - y / 100 + y / 400;
    // Shifts the count so that 30 Dec 1899 is 0: 693596 - DateDelta gives 2.0 for 1 Jan 1900.
    Result = static_cast<double>(d - DateDelta);
    return true;
}

bool TryEncodeTime(uint16_t Hour, uint16_t Min, uint16_t Sec, uint16_t MSec, TDateTime& Result)
{
    if (Hour > 23 || Min > 59 || Sec > 59 || MSec > 999)
        return false;
    // Whole milliseconds of the day, at most 86399999, then divided by the length of a day. Noon
    // is 43200000 ms, which gives 0.5.
    const int64_t ms = ((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec;
    Result = static_cast<double>(ms) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(uint16_t Year, uint16_t Month, uint16_t Day)
{
    TDateTime r = 0;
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

// Inverse of TryEncodeDate. Year, Month and Day are all set to 0 outside 1 Jan 0001 to 31 Dec
// 9999.
void DecodeDate(TDateTime DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day)
{
    // Day counts of one year, four years, a century and 400 years: 365, 1461, 36524 and 146097.
    constexpr int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    int64_t t = toTimeStamp(DateTime).Date;
    if (t <= 0 || t > 3652059) {   // before 1 Jan 0001 or after 31 Dec 9999
        Year = Month = Day = 0;
        return;
    }
    // Makes the count zero-based, so 1 Jan 0001 is day 0 of the first 400-year cycle.
    --t;
    int64_t y = 1;
    y += (t / D400) * 400;
    t %= D400;
    int64_t i = t / D100;
    int64_t d = t % D100;
    // Day 146096, the last day of a 400-year cycle, would give a fifth century. It is 31 Dec of
    // the fourth century's leap year instead.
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
    // The same correction one level down: day 1460 of a four-year group belongs to its fourth
    // year, the leap year.
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    Year = static_cast<uint16_t>(y);
    const uint16_t* days = DaysInMonth[IsLeapYear(Year) ? 1 : 0];
    int m = 0;
    // Subtracts month lengths until d fits. TDateTime 0 reaches 1899 with d = 363; after eleven
    // months 29 is left, which gives 30 December.
    while (d >= days[m]) {
        d -= days[m];
        ++m;
    }
    Month = static_cast<uint16_t>(m + 1);
    Day = static_cast<uint16_t>(d + 1);
}

void DecodeTime(TDateTime DateTime, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec)
{
    int64_t t = toTimeStamp(DateTime).Time;
    MSec = static_cast<uint16_t>(t % 1000);
    t /= 1000;
    Sec = static_cast<uint16_t>(t % 60);
    t /= 60;
    Min = static_cast<uint16_t>(t % 60);
    Hour = static_cast<uint16_t>(t / 60);
}

// Returns 1 for Sunday through 7 for Saturday. The day count of TDateTime 0 is 693594, and 693594
// % 7 = 6, which gives 7, a Saturday.
int DayOfWeek(TDateTime DateTime)
{
    const int64_t d = toTimeStamp(DateTime).Date;
    // Adding 7 and taking % 7 again keeps negative counts in range, because the C++ remainder of a
    // negative number is negative.
    return static_cast<int>(((d % 7) + 7) % 7) + 1;
}

// ---------------------------------------------------------- FormatDateTime

namespace {

// These tables are English only, whatever the locale. Month names are indexed by month - 1 and day
// names by DayOfWeek - 1.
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
        if (c == '\'') {
            const size_t e = s.find('\'', i + 1);
            const size_t end = e == std::string::npos ? s.size() : e;
            out += '"' + s.substr(i + 1, end - i - 1) + '"';
            i = end;
        } else if (c == 'M') {
            // Here lower-case 'm' means month and 'n' means minutes, so Qt's "d/M/yy h:mm" becomes
            // "d/m/yy h:nn".
            out += 'm';
        } else if (c == 'm') {
            out += 'n';
        } else if (c == 'A' || c == 'a') {
            // The case of the first letter picks "AM/PM" or "am/pm". A lone A without a P is also
            // taken as the marker.
            const bool upper = c == 'A';
            if (i + 1 < s.size() && (s[i + 1] == 'P' || s[i + 1] == 'p'))
                ++i;
            out += upper ? "AM/PM" : "am/pm";
        } else if (c == 't' || c == 'H') {
            if (c == 'H')
                out += 'h';
            // time zone names are left out
        } else {
            out += c;
        }
    }
    // Trim runs last, after letters such as 't' have been dropped.
    return Trim(out);
}

const std::string& shortDateFormat()
{
    // Built on the first call and kept afterwards, so a later change of locale is not seen. C++11
    // makes this one-time setup thread-safe.
    static const std::string f = [] {
        const std::string s = fromQtPattern(QLocale::system().dateFormat(QLocale::ShortFormat));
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
        // Adds seconds after the first "nn", so "h:nn AM/PM" becomes "h:nn:ss AM/PM". A pattern
        // without "nn" gets no seconds.
        const size_t n = r.find("nn");
        if (n != std::string::npos && r.find('s') == std::string::npos)
            r.insert(n + 2, ":ss");
        return r;
    }();
    return f;
}

const std::string& shortTimeFormat()
{
    static const std::string f = [] {
        const std::string s = fromQtPattern(QLocale::system().timeFormat(QLocale::ShortFormat));
        return s.empty() ? std::string("hh:nn") : s;
    }();
    return f;
}

// digits is a minimum width filled with zeros: 7 gives "07" at width 2 and "7" at width 1. Longer
// values keep all their digits.
void appendNumber(std::string& out, unsigned value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*u", digits, value);
    out += buf;
}

// Only s is lowered, so what must already be in lower case. Returns false when fewer than
// strlen(what) characters remain.
bool startsWithNoCase(const std::string& s, size_t pos, const char* what)
{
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
    // Quoted runs are skipped, so a marker inside literal text does not turn on the 12-hour clock.
    // An unclosed quote makes the result false.
    for (size_t i = pos; i < f.size(); ++i) {
        const char c = f[i];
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

// Walks the format once, consuming each run of a letter. depth counts nested expansions of 'c',
// 't' and 'ddddd' into locale patterns and stops them after two levels.
void formatDateTimeInto(std::string& out, const std::string& f, TDateTime dt, int depth)
{
    uint16_t year, month, day, hour, min, sec, msec;
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
    // Characters that are not letters, such as ':', leave this unchanged, so in "h:m" the m still
    // means minutes.
    char lastToken = ' ';
    bool use12Hour = false;
    bool use12Known = false;
    size_t i = 0;
    // Consumes a run of one letter, ignoring case, and leaves i on the next different character.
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
            // In "hh:mm" the m's become minutes, while in "mm/dd" they stay the month.
            if (token == 'M' && lastToken == 'H')
                token = 'N';   // minutes right after the hour
            lastToken = token;
        }
        switch (token) {
        case 'Y': {
            const size_t n = count('Y');
            // One or two 'y' give two digits, so 2024 prints as "24". Three or more give four
            // digits.
            if (n <= 2)
                appendNumber(out, year % 100, 2);
            else
                appendNumber(out, year, 4);
            break;
        }
        case 'M': {
            const size_t n = count('M');
            // An out-of-range date prints no month, because month 0 would index the name tables at
            // -1.
            if (month == 0)
                break;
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
            if (!use12Known) {
                // Looks only from this hour onward, so a marker placed before the hour is not
                // seen. The choice then holds for the rest of the call.
                use12Hour = hasAmPmFrom(f, i);
                use12Known = true;
            }
            const size_t n = count('H');
            unsigned h = hour;
            // 13 becomes 1, and 0 and 12 both become 12.
            if (use12Hour) {
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            appendNumber(out, h, n >= 2 ? 2 : 1);
            break;
        }
        case 'N': {
            // The run started by 'n', or by an 'm' read as minutes, continues over both letters.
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
            const size_t n = count('Z');
            // "z" and "zz" print the milliseconds without padding; three or more z's pad to three
            // digits, so 7 ms prints as "7" or "007".
            appendNumber(out, msec, n >= 3 ? 3 : 1);
            break;
        }
        case 'T': {
            const size_t n = count('T');
            if (depth < 2)
                formatDateTimeInto(out, n == 1 ? shortTimeFormat() : longTimeFormat(), dt, depth + 1);
            break;
        }
        case 'C': {
            // Only one 'c' is consumed per pass, so "cc" prints the date-time twice.
            ++i;
            if (depth < 2) {
                formatDateTimeInto(out, shortDateFormat(), dt, depth + 1);
                // Exact midnight prints the date alone; any other time adds a space and the long
                // time.
                if (hour != 0 || min != 0 || sec != 0 || msec != 0) {
                    out += ' ';
                    formatDateTimeInto(out, longTimeFormat(), dt, depth + 1);
                }
            }
            break;
        }
        case 'A': {
            const bool pm = hour >= 12;
            if (startsWithNoCase(f, i, "am/pm")) {
                // Copies the format's own letters: at 15:00, "am/pm" gives "pm" and "AM/PM" gives
                // "PM".
                const std::string word = f.substr(i + (pm ? 3 : 0), 2);
                out += word;
                i += 5;
            } else if (startsWithNoCase(f, i, "a/p")) {
                // "a/p" prints the format's first letter before noon and its third letter from
                // noon on.
                out += f[i + (pm ? 2 : 0)];
                i += 3;
            } else if (startsWithNoCase(f, i, "ampm")) {
                out += pm ? "PM" : "AM";
                i += 4;
            } else {
                out += raw;
                ++i;
            }
            break;
        }
        case '\'':
        case '"': {
            // Quoted text is copied without its quotes and must close with the same quote mark. An
            // unclosed quote runs to the end of the format.
            const size_t e = f.find(raw, i + 1);
            const size_t end = e == std::string::npos ? f.size() : e;
            out.append(f, i + 1, end - i - 1);
            i = end == f.size() ? end : end + 1;
            break;
        }
        default:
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
    // An empty format behaves like "c": the short date, plus the long time unless it is midnight.
    formatDateTimeInto(out, Format.empty() ? std::string("c") : Format, DateTime, 0);
    return out;
}

std::string DateTimeToStr(TDateTime DateTime)
{
    return FormatDateTime("c", DateTime);
}

std::string DateToStr(TDateTime DateTime)
{
    // "ddddd" is the locale's short date, and TimeToStr's "tt" is the long time with seconds.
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
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

int64_t MonotonicMs()
{
    const int64_t Held = gMonotonicHeldAt.load();
    // While held, the frozen reading is returned each time. The offset is added in both cases.
    return (Held == NotHeld ? SteadyMs() : Held) + gMonotonicOffset.load();
}

void SetMonotonicHeld(bool Held)
{
    // Holding again freezes the clock at the current reading. Releasing jumps to the real steady
    // time instead of continuing from the held value.
    gMonotonicHeldAt.store(Held ? SteadyMs() : NotHeld);
}

uint32_t GetTickCount()
{
    // Keeps the low 32 bits, so the value wraps every 2^32 ms, which is about 49.7 days.
    return static_cast<uint32_t>(MonotonicMs());
}

// Replaces the offset rather than adding to it.
void SetMonotonicOffsetMs(int64_t OffsetMs)
{
    gMonotonicOffset.store(OffsetMs);
}

int64_t MonotonicOffsetMs()
{
    return gMonotonicOffset.load();
}
