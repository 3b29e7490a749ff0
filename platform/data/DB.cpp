/*
 * Implements the database layer: typed cell values, text, number and date conversions, field
 * objects, query parameters, a scanner for SQL parameter names, and TDataSet with its data sources
 * and links. A data set opens through InternalOpen, which fills a TFetchResult; CreateFields
 * builds one TField per column and TakeFirstRows adopts the rows read so far. Later rows arrive
 * through FetchRow and InternalFetch, either into the first-rows store or into a sliding window.
 * Fields read the current row and write into the data set's edit buffer through StoreValue, and
 * Post hands that buffer to InternalPost. Events flow from the data set's DataEvent to each
 * TDataSource and then to its TDataLinks, and shared alive flags stop a loop whose owner a handler
 * destroyed.
 */
#include "platform/data/DB.h"

#include "platform/application/Application.h"
#include "platform/streaming/Streams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

// ================================================================= values

TDBValue TDBValue::Integer(int64_t V)
{
    TDBValue r;
    r.Kind = vkInteger;
    r.Int = V;
    return r;
}

TDBValue TDBValue::Real(double V)
{
    TDBValue r;
    r.Kind = vkFloat;
    r.Float = V;
    return r;
}

TDBValue TDBValue::FromText(std::string V)
{
    TDBValue r;
    r.Kind = vkText;
    r.Text = std::move(V);
    return r;
}

// Bytes share the Text member with text values; only Kind tells a blob from text.
TDBValue TDBValue::Blob(std::string Bytes)
{
    TDBValue r;
    r.Kind = vkBlob;
    r.Text = std::move(Bytes);
    return r;
}

// Kinds must match, so Integer(1) differs from Real(1.0). Text and blob values compare their
// bytes, and NaN floats are unequal even to themselves.
bool TDBValue::operator==(const TDBValue& Other) const
{
    if (Kind != Other.Kind)
        return false;
    switch (Kind) {
    case vkNull: return true;
    case vkInteger: return Int == Other.Int;
    case vkFloat: return Float == Other.Float;
    default: return Text == Other.Text;
    }
}

namespace {

// A null that outlives every call, returned by reference when there is no row or no value to show.
const TDBValue NullValue;

// Fifteen significant digits, as a float field shows itself.
std::string floatText(double V)
{
    // For example, 0.1 gives "0.1" and 1e20 gives "1e+20"; the same form is used for display, text
    // storage and error messages.
    return Format("%.15g", V);
}

bool tryTextToInt64(const std::string& S, int64_t& Value)
{
    // Blanks around the digits are allowed, as is one leading '+'. The whole rest must parse, so
    // "42abc", "+" and the empty string fail, and a number beyond int64 fails through from_chars'
    // range error.
    const std::string t = Trim(S);
    const char* b = t.data();
    const char* e = b + t.size();
    if (b != e && *b == '+')
        ++b;
    const auto r = std::from_chars(b, e, Value);
    return r.ec == std::errc() && r.ptr == e && b != e;
}

bool tryTextToBool(const std::string& S, bool& Value)
{
    // Case-insensitive after trimming, so " YES " is true and "0" is false; any other word fails
    // and leaves Value untouched.
    const std::string t = LowerCase(Trim(S));
    if (t == "true" || t == "t" || t == "yes" || t == "y" || t == "1") {
        Value = true;
        return true;
    }
    if (t == "false" || t == "f" || t == "no" || t == "n" || t == "0") {
        Value = false;
        return true;
    }
    return false;
}

bool inInt64Range(double V)
{
    // Both bounds are exact doubles (-2^63 and 2^63), so a value that passes converts to int64
    // without overflow; NaN and infinities fail.
    return std::isfinite(V) && V >= -9223372036854775808.0 && V < 9223372036854775808.0;
}

// Reads up to Count digits at Pos; false unless exactly Count were there.
bool readDigits(const std::string& S, size_t& Pos, int Count, int& Value)
{
    // Pos moves past each digit read and stops at the first bad one, so a caller can test what
    // follows; "2024-" with Count 4 gives 2024 with Pos on the '-'.
    Value = 0;
    for (int i = 0; i < Count; ++i, ++Pos) {
        if (Pos >= S.size() || S[Pos] < '0' || S[Pos] > '9')
            return false;
        Value = Value * 10 + (S[Pos] - '0');
    }
    return true;
}

bool readTime(const std::string& S, size_t& Pos, TDateTime& Value)
{
    // Hours and minutes need exactly two digits each ("9:30" fails); seconds and a fraction are
    // optional, and TryEncodeTime rejects out-of-range parts such as 25:00.
    int h = 0, n = 0, sec = 0, ms = 0;
    if (!readDigits(S, Pos, 2, h) || Pos >= S.size() || S[Pos++] != ':' || !readDigits(S, Pos, 2, n))
        return false;
    if (Pos < S.size() && S[Pos] == ':') {
        ++Pos;
        if (!readDigits(S, Pos, 2, sec))
            return false;
        if (Pos < S.size() && S[Pos] == '.') {
            ++Pos;
            // milliseconds from up to 9 fraction digits
            int digits = 0;
            double frac = 0, scale = 0.1;
            // Digits past the ninth are left unread, so the caller's end-of-text check then fails.
            while (Pos < S.size() && S[Pos] >= '0' && S[Pos] <= '9' && digits < 9) {
                frac += (S[Pos] - '0') * scale;
                scale /= 10;
                ++Pos;
                ++digits;
            }
            if (digits == 0)
                return false;
            // ".5" gives 500 ms; ".9996" rounds to 1000 and is held at 999 so the time never
            // passes into the next second.
            ms = std::min(999, static_cast<int>(std::lround(frac * 1000)));
        }
    }
    return TryEncodeTime(static_cast<uint16_t>(h), static_cast<uint16_t>(n), static_cast<uint16_t>(sec),
                         static_cast<uint16_t>(ms), Value);
}

// A zone after the time: 'Z' or an offset "+HH:MM" / "-HH:MM" from UTC,
// blanks before it allowed; its minutes east of UTC.
bool readZone(const std::string& S, size_t& Pos, int& Minutes)
{
    // "+05:30" gives 330 and "-08:00" gives -480; hours above 23 or minutes above 59 fail, and the
    // colon is required.
    while (Pos < S.size() && S[Pos] == ' ')
        ++Pos;
    if (Pos >= S.size())
        return false;
    if (S[Pos] == 'Z' || S[Pos] == 'z') {
        ++Pos;
        Minutes = 0;
        return true;
    }
    if (S[Pos] != '+' && S[Pos] != '-')
        return false;
    const int Sign = S[Pos++] == '-' ? -1 : 1;
    int h = 0, n = 0;
    if (!readDigits(S, Pos, 2, h) || Pos >= S.size() || S[Pos++] != ':' || !readDigits(S, Pos, 2, n) || h > 23 ||
        n > 59)
        return false;
    Minutes = Sign * (h * 60 + n);
    return true;
}

// 1 Jan 0001 and 31 Dec 9999, the days a four-digit year can name.
constexpr double FirstDay = -693593;
constexpr double LastDay = 2958465;

// A day number, with the time as its fraction, on those days.
bool isDateTimeInRange(TDateTime Value)
{
    // The time fraction counts away from zero on negative days, so 1 Jan 0001 06:00 is -693593.25,
    // still above FirstDay - 1; 9999-12-31 23:59 stays below LastDay + 1.
    return std::isfinite(Value) && Value > FirstDay - 1 && Value < LastDay + 1;
}

TDateTime checkedDateTime(TDateTime Value)
{
    // Returns the value unchanged when in range; otherwise the message gives both day bounds with
    // their dates.
    if (!isDateTimeInRange(Value))
        throw EConvertError("'" + floatText(Value) + "' is not a valid date and time: day numbers run from " +
                            floatText(FirstDay) + " (0001-01-01) to " + floatText(LastDay) + " (9999-12-31)");
    return Value;
}

}  // namespace

bool TryISOTextToDateTime(const std::string& S, TDateTime& Value)
{
    // Accepts a time alone ("hh:nn[:ss[.f]]") or "yyyy-mm-dd", optionally followed by a space or
    // 'T', a time and a zone. Value is changed only on success.
    const std::string t = Trim(S);
    size_t pos = 0;
    // "12:30" has its colon at index 2, where a date has a digit; a time alone yields just a
    // fraction of day 0.
    if (t.size() >= 3 && t[2] == ':') {   // a time alone
        TDateTime tm = 0;
        if (!readTime(t, pos, tm) || pos != t.size())
            return false;
        Value = tm;
        return true;
    }
    int y = 0, m = 0, d = 0;
    if (!readDigits(t, pos, 4, y) || pos >= t.size() || t[pos++] != '-' || !readDigits(t, pos, 2, m) ||
        pos >= t.size() || t[pos++] != '-' || !readDigits(t, pos, 2, d))
        return false;
    TDateTime date = 0;
    if (!TryEncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d), date))
        return false;
    TDateTime time = 0;
    int zone = 0;
    if (pos < t.size()) {
        if (t[pos] != ' ' && t[pos] != 'T')
            return false;
        ++pos;
        // After the time comes either the end of the text or a zone that must reach the end;
        // "10:00 junk" fails.
        if (!readTime(t, pos, time) || (pos != t.size() && (!readZone(t, pos, zone) || pos != t.size())))
            return false;
    }
    // A time with a zone is taken to UTC, as the database's own date
    // functions take it.
    const double days = date + time - zone / 1440.0;
    // With no zone, date and time keep their parts. With one, they are split anew:
    // "2024-01-01T01:00+02:00" gives date - 1/24, so the date moves back a day and the time
    // becomes 23/24.
    if (zone != 0) {
        date = std::floor(days);
        time = days - date;
    }
    // Before 30 Dec 1899 the fraction still counts forward from midnight.
    const TDateTime result = date >= 0 ? date + time : date - time;
    if (!isDateTimeInRange(result))
        return false;
    Value = result;
    return true;
}

std::string DateTimeToISOText(TDateTime Value, TFieldType DataType)
{
    // Milliseconds are written only when nonzero, as in "12:00:00" or "12:00:00.250"; ftDate gives
    // the date alone, ftTime the time alone, any other type both with a space.
    uint16_t h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(Value, h, n, s, ms);
    const std::string time = ms ? FormatDateTime("hh:nn:ss.zzz", Value) : FormatDateTime("hh:nn:ss", Value);
    if (DataType == ftDate)
        return FormatDateTime("yyyy-mm-dd", Value);
    if (DataType == ftTime)
        return time;
    return FormatDateTime("yyyy-mm-dd", Value) + " " + time;
}

// ============================================================ field defs

TFieldDef::TFieldDef(std::string Name, TFieldType DataType, int Size, int FieldNo)
    : FName(std::move(Name)), FDataType(DataType), FSize(Size), FFieldNo(FieldNo)
{
}

int TFieldDefs::IndexOf(const std::string& Name) const
{
    // Case-insensitive, returning the first match; -1 when none.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (SameText(FItems[i].Name(), Name))
            return static_cast<int>(i);
    return -1;
}

void TFieldDefs::Update()
{
    // Only while closed; the defs are built in a fresh vector first, so a throw from
    // InternalInitFieldDefs leaves the old ones in place.
    if (FDataSet->Active())
        return;
    std::vector<TFieldDef> defs;
    FDataSet->InternalInitFieldDefs(defs);
    FItems = std::move(defs);
}

// ================================================================ fields

TField::TField(TDataSet* DataSet, const TFieldDef& Def, int Index)
    : TComponent(nullptr), FDataSet(DataSet), FFieldName(Def.Name()), FDataType(Def.DataType()),
      FSize(Def.Size()), FIndex(Index)
{
}

bool TField::CanModify() const
{
    // The field's own read-only flag and the data set's both have to allow it.
    return !FReadOnly && FDataSet->CanModify();
}

int TField::AsInteger() const
{
    // The value passes through the virtual 64-bit reader and is then checked against int, so
    // 3000000000 raises EConvertError.
    const int64_t v = GetAsLargeInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EConvertError("'" + IntToStr(v) + "' is not a valid integer value");
    return static_cast<int>(v);
}

std::string TField::DisplayText() const
{
    return IsNull() ? std::string() : AsString();
}

void TField::ConvertError(const std::string& TypeName) const
{
    // Always throws, which is why the switch defaults that call it need no return.
    throw EConvertError("Cannot access field '" + FFieldName + "' as type " + TypeName);
}

std::string TField::GetAsString() const
{
    // Null reads as empty text, integers as decimal and floats through floatText; text and blob
    // values return their bytes.
    const TDBValue& v = Value();
    switch (v.Kind) {
    case TDBValue::vkNull: return std::string();
    case TDBValue::vkInteger: return IntToStr(v.Int);
    case TDBValue::vkFloat: return floatText(v.Float);
    default: return v.Text;
    }
}

int64_t TField::GetAsLargeInt() const
{
    const TDBValue& v = Value();
    switch (v.Kind) {
    case TDBValue::vkNull: return 0;
    case TDBValue::vkInteger: return v.Int;
    // Floats round half away from zero: 2.5 gives 3 and -2.5 gives -3; NaN and out-of-range values
    // raise.
    case TDBValue::vkFloat:
        if (!inInt64Range(v.Float))
            throw EConvertError("'" + floatText(v.Float) + "' is not a valid integer value");
        return std::llround(v.Float);
    case TDBValue::vkText: {
        int64_t r = 0;
        // Text must hold a whole number, so "2.5" raises rather than rounding.
        if (tryTextToInt64(v.Text, r))
            return r;
        throw EConvertError("'" + v.Text + "' is not a valid integer value");
    }
    default: ConvertError("Integer");
    }
}

double TField::GetAsFloat() const
{
    const TDBValue& v = Value();
    switch (v.Kind) {
    case TDBValue::vkNull: return 0;
    case TDBValue::vkInteger: return static_cast<double>(v.Int);
    case TDBValue::vkFloat: return v.Float;
    case TDBValue::vkText: {
        double r = 0;
        // The text is trimmed before parsing, so " 1.5 " reads as 1.5.
        if (TryStrToFloat(Trim(v.Text), r))
            return r;
        throw EConvertError("'" + v.Text + "' is not a valid floating point value");
    }
    default: ConvertError("Float");
    }
}

bool TField::GetAsBoolean() const
{
    const TDBValue& v = Value();
    switch (v.Kind) {
    case TDBValue::vkNull: return false;
    // Any nonzero number is true; text must be one of tryTextToBool's words.
    case TDBValue::vkInteger: return v.Int != 0;
    case TDBValue::vkFloat: return v.Float != 0;
    case TDBValue::vkText: {
        bool r = false;
        if (tryTextToBool(v.Text, r))
            return r;
        throw EConvertError("'" + v.Text + "' is not a valid boolean value");
    }
    default: ConvertError("Boolean");
    }
}

TDateTime TField::GetAsDateTime() const
{
    const TDBValue& v = Value();
    switch (v.Kind) {
    case TDBValue::vkNull: return 0;
    // The base reader takes numbers as TDateTime day numbers and checks them against years 1 to
    // 9999; TDateTimeField overrides this to read Julian days.
    case TDBValue::vkInteger: return checkedDateTime(static_cast<double>(v.Int));
    case TDBValue::vkFloat: return checkedDateTime(v.Float);
    case TDBValue::vkText: {
        TDateTime r = 0;
        if (TryISOTextToDateTime(v.Text, r))
            return r;
        throw EConvertError("'" + v.Text + "' is not a valid date and time");
    }
    default: ConvertError("DateTime");
    }
}

// The base writers are those of a text field: every value becomes text.
void TField::SetFromString(const std::string& Value)
{
    // Every writer funnels into StoreValue; typed subclasses override these writers to store
    // numbers instead of text.
    StoreValue(TDBValue::FromText(Value));
}

void TField::SetFromLargeInt(int64_t Value)
{
    StoreValue(TDBValue::FromText(IntToStr(Value)));
}

void TField::SetFromFloat(double Value)
{
    StoreValue(TDBValue::FromText(floatText(Value)));
}

void TField::SetFromBoolean(bool Value)
{
    StoreValue(TDBValue::FromText(Value ? "True" : "False"));
}

void TField::SetFromDateTime(TDateTime Value)
{
    // The date and time are written in full, whatever the field's type.
    StoreValue(TDBValue::FromText(DateTimeToISOText(checkedDateTime(Value), ftDateTime)));
}

void TField::StoreValue(TDBValue Value)
{
    // SetFieldValue raises unless the data set is editing or inserting and the field is writable.
    FDataSet->SetFieldValue(FIndex, std::move(Value));
}

TStringField::TStringField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TField(DataSet, Def, Index)
{
    // The defined size when positive, else 20 characters.
    SetDisplayWidth(Def.Size() > 0 ? Def.Size() : 20);
}

TNumericField::TNumericField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TField(DataSet, Def, Index)
{
    SetAlignment(taRightJustify);
}

// ---------------------------------------------------------------- integers

TIntegerField::TIntegerField(TDataSet* DataSet, const TFieldDef& Def, int Index)
    : TNumericField(DataSet, Def, Index), FMinValue(std::numeric_limits<int>::min()),
      FMaxValue(std::numeric_limits<int>::max())
{
    // 11 characters fit the widest int, "-2147483648".
    SetDisplayWidth(11);
}

void TIntegerField::SetRange(int64_t Min, int64_t Max)
{
    FMinValue = Min;
    FMaxValue = Max;
}

std::string TIntegerField::GetAsString() const
{
    const TDBValue& v = Value();
    // A float held in an integer column shows rounded, so 2.6 reads as "3".
    return v.Kind == TDBValue::vkFloat ? IntToStr(GetAsLargeInt()) : TField::GetAsString();
}

void TIntegerField::SetFromString(const std::string& Value)
{
    // Blank text clears to null instead of storing 0; "12.0" is not an integer and raises.
    if (Trim(Value).empty()) {
        Clear();
        return;
    }
    int64_t v = 0;
    if (!tryTextToInt64(Value, v))
        throw EConvertError("'" + Value + "' is not a valid integer value");
    SetFromLargeInt(v);
}

void TIntegerField::SetFromLargeInt(int64_t Value)
{
    // Out-of-range values raise EDatabaseError, not EConvertError; a TWordField given 70000 raises
    // with "0 to 65535".
    if (Value < FMinValue || Value > FMaxValue)
        throw EDatabaseError(IntToStr(Value) + " is not a valid value for field '" + FieldName() +
                             "'. The allowed range is " + IntToStr(FMinValue) + " to " + IntToStr(FMaxValue));
    StoreValue(TDBValue::Integer(Value));
}

void TIntegerField::SetFromFloat(double Value)
{
    // Rounds half away from zero and then range-checks, so 2.5 is stored as 3; NaN raises before
    // any range check.
    if (!inInt64Range(Value))
        throw EConvertError("'" + floatText(Value) + "' is not a valid integer value");
    SetFromLargeInt(std::llround(Value));
}

void TIntegerField::SetFromBoolean(bool Value)
{
    SetFromLargeInt(Value ? 1 : 0);
}

TSmallintField::TSmallintField(TDataSet* DataSet, const TFieldDef& Def, int Index)
    : TIntegerField(DataSet, Def, Index)
{
    // Six characters fit "-32768".
    SetRange(-32768, 32767);
    SetDisplayWidth(6);
}

TWordField::TWordField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TIntegerField(DataSet, Def, Index)
{
    // Five characters fit "65535".
    SetRange(0, 65535);
    SetDisplayWidth(5);
}

TLargeintField::TLargeintField(TDataSet* DataSet, const TFieldDef& Def, int Index)
    : TIntegerField(DataSet, Def, Index)
{
    // The full int64 range, so SetFromLargeInt's check never refuses a value.
    SetRange(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    SetDisplayWidth(15);
}

// ------------------------------------------------------------------ floats

TRealField::TRealField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TNumericField(DataSet, Def, Index)
{
}

std::string TRealField::GetAsString() const
{
    return Value().Kind == TDBValue::vkFloat ? floatText(Value().Float) : TField::GetAsString();
}

void TRealField::SetFromString(const std::string& Value)
{
    // Blank text clears to null; otherwise the trimmed text must be a float.
    if (Trim(Value).empty()) {
        Clear();
        return;
    }
    double v = 0;
    if (!TryStrToFloat(Trim(Value), v))
        throw EConvertError("'" + Value + "' is not a valid floating point value");
    SetFromFloat(v);
}

void TRealField::SetFromLargeInt(int64_t Value)
{
    // Past 2^53 the conversion loses precision: 9007199254740993 is stored as 9007199254740992.
    SetFromFloat(static_cast<double>(Value));
}

void TRealField::SetFromFloat(double Value)
{
    StoreValue(TDBValue::Real(Value));
}

TFloatField::TFloatField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TRealField(DataSet, Def, Index)
{
}

void TFloatField::SetFromBoolean(bool Value)
{
    SetFromFloat(Value ? 1 : 0);
}

TCurrencyField::TCurrencyField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TFloatField(DataSet, Def, Index)
{
}

// Two decimal places, so 3.456 shows as "3.46"; null shows empty.
std::string TCurrencyField::DisplayText() const
{
    return IsNull() ? std::string() : FormatFloat("0.00", AsFloat());
}

TBCDField::TBCDField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TRealField(DataSet, Def, Index)
{
}

// ---------------------------------------------------------------- booleans

TBooleanField::TBooleanField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TField(DataSet, Def, Index)
{
    // Five characters fit "False".
    SetDisplayWidth(5);
}

std::string TBooleanField::GetAsString() const
{
    return IsNull() ? std::string() : (AsBoolean() ? "True" : "False");
}

void TBooleanField::SetFromString(const std::string& Value)
{
    // Blank text clears; otherwise any word tryTextToBool knows, in any case.
    if (Trim(Value).empty()) {
        Clear();
        return;
    }
    bool v = false;
    if (!tryTextToBool(Value, v))
        throw EConvertError("'" + Value + "' is not a valid boolean value");
    SetFromBoolean(v);
}

void TBooleanField::SetFromLargeInt(int64_t Value)
{
    SetFromBoolean(Value != 0);
}

void TBooleanField::SetFromFloat(double Value)
{
    SetFromBoolean(Value != 0);
}

void TBooleanField::SetFromBoolean(bool Value)
{
    // Booleans are stored as integers 1 and 0, which GetAsBoolean reads back as nonzero.
    StoreValue(TDBValue::Integer(Value ? 1 : 0));
}

// -------------------------------------------------------------- date-times

TDateTimeField::TDateTimeField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TField(DataSet, Def, Index)
{
    // This namespace converts between stored Julian days and TDateTime on date-time fields.
    SetDisplayWidth(18);
}

namespace {

// The engine's Julian day of day 0 (30 Dec 1899, midnight). A Julian day
// counts on through midnight: its fraction is the time since the day's
// midnight also before day 0, where a TDateTime's fraction counts forward
// from the day's midnight with the sign of the day (-1.25 is 29 Dec 1899,
// 06:00, Julian day 2415017.75).
constexpr double JulianDayOfDay0 = 2415018.5;

TDateTime julianDayToDateTime(double JulianDay)
{
    // Julian 2415017.75 gives Days -0.75 and Day -1, so the result is -1 - 0.25 = -1.25. Julian
    // 2415020.0 gives 1.5, which is 31 Dec 1899 at noon.
    const double Days = JulianDay - JulianDayOfDay0;
    const double Day = std::floor(Days);
    const TDateTime Value = Day >= 0 ? Days : Day - (Days - Day);
    if (!isDateTimeInRange(Value))
        throw EConvertError("'" + floatText(JulianDay) + "' is not a valid date and time: Julian days run from " +
                            floatText(FirstDay + JulianDayOfDay0) + " (0001-01-01) to the end of 9999-12-31 (" +
                            floatText(LastDay + 1 + JulianDayOfDay0) + ")");
    return Value;
}

double dateTimeToJulianDay(TDateTime Value)
{
    // The reverse of julianDayToDateTime: -1.25 has Day -1 and fraction 0.25, so -1 + 0.25 +
    // 2415018.5 gives 2415017.75.
    const double Day = std::trunc(Value);
    return (Value >= 0 ? Value : Day + std::fabs(Value - Day)) + JulianDayOfDay0;
}

}  // namespace

bool TDateTimeField::IsNull() const
{
    const TDBValue& v = Value();
    // Blank text also counts as null, so an empty string stored in a date column reads as no
    // value.
    return v.IsNull() || (v.Kind == TDBValue::vkText && Trim(v.Text).empty());
}

std::string TDateTimeField::GetAsString() const
{
    return IsNull() ? std::string() : DateTimeToStr(AsDateTime());
}

TDateTime TDateTimeField::GetAsDateTime() const
{
    // Numbers stored in a date-time column are Julian days, unlike the base reader's day numbers;
    // text is read as ISO by the base.
    if (IsNull())
        return 0;
    const TDBValue& v = Value();
    switch (v.Kind) {
    case TDBValue::vkInteger: return julianDayToDateTime(static_cast<double>(v.Int));
    case TDBValue::vkFloat: return julianDayToDateTime(v.Float);
    default: return TField::GetAsDateTime();
    }
}

double TDateTimeField::GetAsFloat() const
{
    // Returns the TDateTime day number, not the stored Julian value.
    return GetAsDateTime();
}

int64_t TDateTimeField::GetAsLargeInt() const
{
    const double v = GetAsDateTime();
    // Truncates toward zero, so -1.25 (29 Dec 1899) gives -1.
    return static_cast<int64_t>(std::trunc(v));
}

void TDateTimeField::SetFromString(const std::string& Value)
{
    if (Trim(Value).empty()) {
        Clear();
        return;
    }
    TDateTime v = 0;
    if (!TryISOTextToDateTime(Value, v))
        throw EConvertError("'" + Value + "' is not a valid date and time");
    SetFromDateTime(v);
}

void TDateTimeField::SetFromLargeInt(int64_t Value)
{
    // Numbers written to a date-time field are TDateTime day numbers and are converted to Julian
    // days only if the column stores numbers.
    SetFromDateTime(static_cast<double>(Value));
}

void TDateTimeField::SetFromFloat(double Value)
{
    SetFromDateTime(Value);
}

void TDateTimeField::SetFromDateTime(TDateTime Value)
{
    // Keeps the stored form: a column already holding a number gets a Julian day, so writing 1.5
    // stores 2415020.0. Anything else, null included, gets ISO text in the field's own type, so a
    // TDateField drops the time.
    const TDBValue::TKind Stored = this->Value().Kind;
    if (Stored == TDBValue::vkInteger || Stored == TDBValue::vkFloat)
        StoreValue(TDBValue::Real(dateTimeToJulianDay(checkedDateTime(Value))));
    else
        StoreValue(TDBValue::FromText(DateTimeToISOText(checkedDateTime(Value), DataType())));
}

TDateField::TDateField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TDateTimeField(DataSet, Def, Index)
{
    // Ten characters fit "yyyy-mm-dd".
    SetDisplayWidth(10);
}

std::string TDateField::GetAsString() const
{
    return IsNull() ? std::string() : DateToStr(AsDateTime());
}

TTimeField::TTimeField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TDateTimeField(DataSet, Def, Index)
{
    SetDisplayWidth(10);
}

std::string TTimeField::GetAsString() const
{
    return IsNull() ? std::string() : TimeToStr(AsDateTime());
}

// ------------------------------------------------------------------- blobs

TBlobField::TBlobField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TField(DataSet, Def, Index)
{
}

std::string TBlobField::DisplayText() const
{
    // Lowercase marks a null value and uppercase marks one with data; the bytes themselves are
    // never shown.
    return IsNull() ? "(Blob)" : "(BLOB)";
}

std::vector<uint8_t> TBlobField::AsBytes() const
{
    const TDBValue& v = Value();
    // Null and numeric values give no bytes; text and blobs give their raw bytes.
    if (v.Kind != TDBValue::vkText && v.Kind != TDBValue::vkBlob)
        return {};
    return std::vector<uint8_t>(v.Text.begin(), v.Text.end());
}

void TBlobField::SetAsBytes(const std::vector<uint8_t>& Value)
{
    StoreValue(TDBValue::Blob(std::string(Value.begin(), Value.end())));
}

void TBlobField::SaveToStream(TStream* Stream) const
{
    const std::vector<uint8_t> bytes = AsBytes();
    // Writes at the stream's current position; an empty or null value writes nothing.
    if (!bytes.empty())
        Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TBlobField::LoadFromStream(TStream* Stream)
{
    std::string bytes;
    char buf[65536];
    // Reads from the current position to the end in 64 KiB chunks; a read of zero or less ends the
    // loop.
    for (;;) {
        const int64_t n = Stream->Read(buf, sizeof buf);
        if (n <= 0)
            break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    StoreValue(TDBValue::Blob(std::move(bytes)));
}

void TBlobField::SetFromString(const std::string& Value)
{
    // A blob field stores text as blob bytes, and a memo field (below) stores it as text.
    StoreValue(TDBValue::Blob(Value));
}

TMemoField::TMemoField(TDataSet* DataSet, const TFieldDef& Def, int Index) : TBlobField(DataSet, Def, Index)
{
}

std::string TMemoField::DisplayText() const
{
    return IsNull() ? "(Memo)" : "(MEMO)";
}

void TMemoField::SetFromString(const std::string& Value)
{
    StoreValue(TDBValue::FromText(Value));
}

// --------------------------------------------------------------- TFields

TField* TFields::FindField(const std::string& FieldName) const
{
    // Case-insensitive, returning the first match; nullptr when none.
    for (const auto& f : FItems)
        if (SameText(f->FieldName(), FieldName))
            return f.get();
    return nullptr;
}

int TFields::IndexOf(const TField* Field) const
{
    // Compares by identity, not by name.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Field)
            return static_cast<int>(i);
    return -1;
}

// ============================================================= parameters

void TParam::Set(TFieldType DataType, TDBValue Value)
{
    FDataType = DataType;
    FValue = std::move(Value);
    // Marks the parameter bound; BindValue refuses any parameter never set or cleared.
    FBound = true;
}

void TParam::Clear()
{
    // Null but bound, so it binds as an SQL null; the data type stays as it was.
    FValue = TDBValue::Null();
    FBound = true;
}

void TParam::SetAsString(const std::string& Value) { Set(ftString, TDBValue::FromText(Value)); }
void TParam::SetAsMemo(const std::string& Value) { Set(ftMemo, TDBValue::FromText(Value)); }
void TParam::SetAsInteger(int Value) { Set(ftInteger, TDBValue::Integer(Value)); }
void TParam::SetAsSmallInt(int Value) { Set(ftSmallint, TDBValue::Integer(Value)); }
void TParam::SetAsWord(int Value) { Set(ftWord, TDBValue::Integer(Value)); }
void TParam::SetAsLargeInt(int64_t Value) { Set(ftLargeint, TDBValue::Integer(Value)); }
void TParam::SetAsFloat(double Value) { Set(ftFloat, TDBValue::Real(Value)); }
void TParam::SetAsCurrency(double Value) { Set(ftCurrency, TDBValue::Real(Value)); }
void TParam::SetAsBCD(double Value) { Set(ftBCD, TDBValue::Real(Value)); }
// Booleans are held as 1 or 0; AsString shows them as True or False because the type is ftBoolean.
void TParam::SetAsBoolean(bool Value) { Set(ftBoolean, TDBValue::Integer(Value ? 1 : 0)); }
// Date and time values are held as real day numbers and turned into ISO text by AsString and
// BindValue.
void TParam::SetAsDate(TDateTime Value) { Set(ftDate, TDBValue::Real(Value)); }
void TParam::SetAsTime(TDateTime Value) { Set(ftTime, TDBValue::Real(Value)); }
void TParam::SetAsDateTime(TDateTime Value) { Set(ftDateTime, TDBValue::Real(Value)); }
void TParam::SetAsBlob(const std::string& Bytes) { Set(ftBlob, TDBValue::Blob(Bytes)); }

std::string TParam::AsString() const
{
    switch (FValue.Kind) {
    case TDBValue::vkNull: return std::string();
    case TDBValue::vkInteger: return FDataType == ftBoolean ? (FValue.Int ? "True" : "False") : IntToStr(FValue.Int);
    case TDBValue::vkFloat:
        // SetAsDate(1.5) reads back as "1899-12-31", only the date since the type is ftDate.
        if (FDataType == ftDate || FDataType == ftTime || FDataType == ftDateTime)
            return DateTimeToISOText(FValue.Float, FDataType);
        return floatText(FValue.Float);
    default: return FValue.Text;
    }
}

int TParam::AsInteger() const
{
    switch (FValue.Kind) {
    case TDBValue::vkInteger: return static_cast<int>(FValue.Int);
    // Floats round to the nearest int and null or blob values give 0; text goes through StrToInt.
    case TDBValue::vkFloat: return static_cast<int>(std::lround(FValue.Float));
    case TDBValue::vkText: return StrToInt(FValue.Text);
    default: return 0;
    }
}

double TParam::AsFloat() const
{
    switch (FValue.Kind) {
    case TDBValue::vkInteger: return static_cast<double>(FValue.Int);
    case TDBValue::vkFloat: return FValue.Float;
    case TDBValue::vkText: return StrToFloat(FValue.Text);
    default: return 0;
    }
}

bool TParam::AsBoolean() const
{
    switch (FValue.Kind) {
    case TDBValue::vkInteger: return FValue.Int != 0;
    case TDBValue::vkFloat: return FValue.Float != 0;
    case TDBValue::vkText: {
        bool r = false;
        if (!tryTextToBool(FValue.Text, r))
            throw EConvertError("'" + FValue.Text + "' is not a valid boolean value");
        return r;
    }
    default: return false;
    }
}

TDateTime TParam::AsDateTime() const
{
    // Text is parsed as ISO; every other kind is read as a day number through AsFloat, so null
    // gives 0.
    if (FValue.Kind == TDBValue::vkText) {
        TDateTime r = 0;
        if (!TryISOTextToDateTime(FValue.Text, r))
            throw EConvertError("'" + FValue.Text + "' is not a valid date and time");
        return r;
    }
    return AsFloat();
}

TDBValue TParam::BindValue() const
{
    // The stored value is converted to the declared type for binding: ftInteger with text "42"
    // binds Integer(42), ftBoolean with "yes" binds 1, and date types bind ISO text.
    if (!FBound)
        throw EDatabaseError("No value for parameter '" + FName + "'");
    // Nulls bind as null whatever the declared type.
    if (FValue.IsNull())
        return FValue;
    switch (FDataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo: return TDBValue::FromText(AsString());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        if (FValue.Kind == TDBValue::vkInteger)
            return FValue;
        if (FValue.Kind == TDBValue::vkFloat) {
            if (!inInt64Range(FValue.Float))
                throw EConvertError("'" + floatText(FValue.Float) + "' is not a valid integer value");
            return TDBValue::Integer(std::llround(FValue.Float));
        }
        {
            // Text or blob bytes must hold a whole number.
            int64_t v = 0;
            if (!tryTextToInt64(FValue.Text, v))
                throw EConvertError("'" + FValue.Text + "' is not a valid integer value");
            return TDBValue::Integer(v);
        }
    case ftFloat:
    case ftCurrency:
    case ftBCD: return TDBValue::Real(AsFloat());
    case ftBoolean: return TDBValue::Integer(AsBoolean() ? 1 : 0);
    case ftDate:
    case ftTime:
    case ftDateTime: return TDBValue::FromText(DateTimeToISOText(AsDateTime(), FDataType));
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
        // Text becomes a blob with the same bytes; numbers bind unchanged.
        return FValue.Kind == TDBValue::vkText || FValue.Kind == TDBValue::vkBlob ? TDBValue::Blob(FValue.Text)
                                                                                   : FValue;
    default: return FValue;
    }
}

TParam* TParams::FindParam(const std::string& Name) const
{
    for (const auto& p : FItems)
        if (SameText(p->Name(), Name))
            return p.get();
    return nullptr;
}

// As FindParam, but raises EDatabaseError naming the parameter instead of returning nullptr.
TParam* TParams::ParamByName(const std::string& Name) const
{
    TParam* p = FindParam(Name);
    if (!p)
        throw EDatabaseError("Parameter '" + Name + "' not found");
    return p;
}

TParam* TParams::CreateParam(TFieldType DataType, const std::string& Name)
{
    // Appends without checking for an existing parameter of the same name.
    FItems.push_back(std::make_unique<TParam>(Name, DataType));
    return FItems.back().get();
}

void TParams::Rebuild(const std::vector<std::string>& Names)
{
    // Builds the new list in the order of Names. A parameter already present under a name, in any
    // case, is moved over with its value and binding; other names get new unbound ftUnknown
    // parameters, and unmatched old ones are destroyed.
    std::vector<std::unique_ptr<TParam>> items;
    for (const std::string& n : Names) {
        auto it = std::find_if(FItems.begin(), FItems.end(),
                               [&](const std::unique_ptr<TParam>& p) { return p && SameText(p->Name(), n); });
        if (it != FItems.end())
            items.push_back(std::move(*it));
        else
            items.push_back(std::make_unique<TParam>(n, ftUnknown));
    }
    FItems = std::move(items);
}

// ------------------------------------------------------------ SQL text

TSQLScanner::TToken TSQLScanner::Next()
{
    // Skips quoted strings and identifiers and both comment styles, then returns one word, number,
    // parameter or single other character; an unclosed quote or comment runs to the end of the
    // text.
    const size_t n = FText.size();
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    auto nameChar = [&](char c) { return letter(c) || digit(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80; };
    while (FPos < n) {
        const size_t start = FPos;
        const char c = FText[FPos];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const size_t close = FText.find(c == '[' ? ']' : c, start + 1);
            // "'it''s'" is skipped as two quoted runs, 0 to 3 and 4 to 6, so a doubled quote needs
            // no special case.
            FPos = close == std::string_view::npos ? n : close + 1;
            continue;
        }
        if (c == '-' && start + 1 < n && FText[start + 1] == '-') {
            const size_t eol = FText.find('\n', start + 2);
            FPos = eol == std::string_view::npos ? n : eol + 1;
            continue;
        }
        if (c == '/' && start + 1 < n && FText[start + 1] == '*') {
            const size_t close = FText.find("*/", start + 2);
            FPos = close == std::string_view::npos ? n : close + 2;
            continue;
        }
        TKind kind = skOther;
        ++FPos;
        if (letter(c) || c == '_') {
            kind = skWord;
            while (FPos < n && (letter(FText[FPos]) || digit(FText[FPos]) || FText[FPos] == '_' || FText[FPos] == '$'))
                ++FPos;
        } else if (digit(c)) {
            kind = skNumber;
            // Numbers absorb letters and dots but not signs: "1e-3" scans as "1e", "-", "3".
            while (FPos < n && (letter(FText[FPos]) || digit(FText[FPos]) || FText[FPos] == '.'))
                ++FPos;
        } else if (c == ':' && FPos < n && nameChar(FText[FPos]) && (start == 0 || FText[start - 1] != ':')) {
            kind = skParameter;
            while (FPos < n && nameChar(FText[FPos]))
                ++FPos;
        }
        return {kind, start, FPos};
    }
    return {skEnd, n, n};
}

std::vector<std::string> ParseSQLParamNames(const std::string& SQL)
{
    // Names come without the colon, in order of first appearance, with case-insensitive repeats
    // dropped: ":Id or :id" gives {"Id"}.
    std::vector<std::string> names;
    TSQLScanner scanner(SQL);
    for (TSQLScanner::TToken t = scanner.Next(); t.Kind != TSQLScanner::skEnd; t = scanner.Next()) {
        if (t.Kind != TSQLScanner::skParameter)
            continue;
        std::string name(scanner.Text(t).substr(1));
        if (std::none_of(names.begin(), names.end(), [&](const std::string& s) { return SameText(s, name); }))
            names.push_back(std::move(name));
    }
    return names;
}

// ============================================================== TDataSet

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner)
{
}

// Watchers hear the close and lose the data set while it is still whole; the
// destruction notice of TComponent follows.
TDataSet::~TDataSet()
{
    *FAlive = false;
    // With controls no longer disabled, the close and detach events reach the sources rather than
    // being held as pending.
    FDisableCount = 0;
    if (Active())
        InvokeGuarded([this] { CloseCursor(); });
    while (!FDataSources.empty()) {
        // Taken from the back each time because SetDataSet(nullptr) normally removes the source
        // from the list itself.
        TDataSource* s = FDataSources.back();
        InvokeGuarded([s] { s->SetDataSet(nullptr); });
        RemoveDataSource(s);   // in case the handler raised before it let go
    }
}

void TDataSet::DatabaseError(const std::string& Message) const
{
    // Prefixes the component's name when it has one, as in "Query1: Record not found".
    throw EDatabaseError(Name().empty() ? Message : Name() + ": " + Message);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const
{
    if (Active())
        DatabaseError("Cannot perform this operation on an open dataset");
}

void TDataSet::SetActive(bool Value)
{
    if (Value == Active())
        return;
    if (Value)
        OpenCursor();
    else
        CloseCursor();
}

// ------------------------------------------------------------- rows held

void TDataSet::TRowStore::Reset(int Columns, int Slots, int First)
{
    // Every change to a store raises FChanges; LookUpFieldValue compares it to learn that a cached
    // pointer into the values may be stale.
    ++FChanges;
    const size_t room = static_cast<size_t>(std::max(Slots, 1));
    // Storage is kept for reuse when the column count is the same and it is no larger than the new
    // slot count; otherwise it is freed.
    if (Columns != FColumns || FKeys.size() > room) {   // other rows, or a store that grew unbounded
        std::vector<TDBValue>().swap(FValues);
        std::vector<int64_t>().swap(FKeys);
    }
    FColumns = Columns;
    FSlots = room;
    FFirst = First;
    FCount = 0;
    FStart = 0;
}

void TDataSet::TRowStore::SetUnbounded()
{
    ++FChanges;
    // With 4 slots and FStart 2, rows 10 to 13 lie as [12, 13, 10, 11]; rotating by FStart gives
    // [10, 11, 12, 13].
    if (FStart != 0) {   // put the rows in order: slot i holds row First + i
        const size_t cols = static_cast<size_t>(FColumns);
        std::rotate(FValues.begin(), FValues.begin() + static_cast<std::ptrdiff_t>(FStart * cols), FValues.end());
        std::rotate(FKeys.begin(), FKeys.begin() + static_cast<std::ptrdiff_t>(FStart), FKeys.end());
        FStart = 0;
    }
    // An unbounded store is never full, so PushRows only appends and never evicts rows.
    FSlots = std::numeric_limits<size_t>::max();
}

int TDataSet::TRowStore::PushRows(int Count)
{
    ++FChanges;
    const size_t slot = Slot(End());
    // Rows are limited to the slots before the ring's physical end so that they lie next to one
    // another: from slot 100 of 128, at most 28 fit.
    size_t rows = std::min(static_cast<size_t>(std::max(Count, 0)), FSlots - slot);   // up to the ring's end
    if (!Full()) {
        rows = std::min(rows, FSlots - static_cast<size_t>(FCount));   // free slots first
    } else {   // the oldest rows make room; they lie from slot on
        // A full ring gives up its oldest rows: FFirst moves on by the rows pushed and FStart
        // wraps past the last slot.
        FFirst += static_cast<int>(rows);
        FCount -= static_cast<int>(rows);
        FStart = FStart + rows < FSlots ? FStart + rows : FStart + rows - FSlots;
    }
    const size_t cols = static_cast<size_t>(FColumns);
    // Once the ring has reached its size, slots are reused and nothing is allocated.
    if (FKeys.size() < slot + rows) {   // still growing to its size: slots follow one another
        FValues.resize((slot + rows) * cols);
        FKeys.resize(slot + rows);
    }
    FCount += static_cast<int>(rows);
    // May be fewer than Count, or zero; FetchRow reads only as many rows as this returns.
    return static_cast<int>(rows);
}

void TDataSet::TRowStore::Adopt(std::vector<TDBValue>& Values, std::vector<int64_t>& Keys, int Rows)
{
    // Swaps rather than copies, so the caller's vectors come back holding the store's old
    // contents. FFirst is kept, so a Reset must come first.
    ++FChanges;
    FValues.swap(Values);
    FKeys.swap(Keys);
    FCount = Rows;
    FStart = 0;
}

void TDataSet::TRowStore::Erase(int Row)
{
    // Erases physically, shifting later rows down one; the data set calls it only on the unbounded
    // first rows, whose slots are in order.
    ++FChanges;
    const size_t slot = Slot(Row);
    const size_t cols = static_cast<size_t>(FColumns);
    const auto first = FValues.begin() + static_cast<std::ptrdiff_t>(slot * cols);
    FValues.erase(first, first + static_cast<std::ptrdiff_t>(cols));
    FKeys.erase(FKeys.begin() + static_cast<std::ptrdiff_t>(slot));
    --FCount;
}

namespace {

// Rows a data set holds from the start of its result (a result of up to this
// many rows is read whole on open), and rows of the window that follows the
// current one: a step back within it reads nothing again. A small window
// stays in the processor's cache as it slides.
constexpr int HeldRows = 1024;
// With 128 and 32, at least 96 rows behind the current one stay held.
constexpr int WindowRows = 128;
// Rows read at a time beyond those held: the window keeps at least
// WindowRows - ReadAheadRows rows behind the current one.
constexpr int ReadAheadRows = 32;

}  // namespace

TDataSet::TRowStore* TDataSet::StoreOf(int Row)
{
    // Rows held in both stores are served from the first rows.
    if (FFirstRows.Holds(Row))
        return &FFirstRows;
    if (FWindow.Holds(Row))
        return &FWindow;
    return nullptr;
}

int64_t TDataSet::KeyOf(int Row)
{
    TRowStore* store = StoreOf(Row);
    if (!store && Seek(Row))
        store = StoreOf(Row);
    return store ? store->Key(Row) : Row + 1;
}

bool TDataSet::HoldsAllRows() const
{
    // All rows must lie in the first rows; rows that reached only the window do not count.
    return FCursorDone && FCountKnown && FFirstRows.Count() == FRowCount;
}

// Reads the cursor's next rows into the first rows while they have room,
// else into the window, which slides: a few rows at a time, ahead of the
// current one, so that a walk reads its rows in one tight loop. False when
// the result had no more rows.
bool TDataSet::FetchRow()
{
    if (FCursorDone)
        return false;
    TRowStore* store = &FFirstRows;
    // The first rows take rows only while the cursor sits right at their end and they have room;
    // otherwise the window does.
    if (FCursorRow != FFirstRows.End() || FFirstRows.Full()) {
        store = &FWindow;
        // The window starts over at the cursor unless it already ends there with rows in it, which
        // keeps its rows consecutive.
        if (FWindow.End() != FCursorRow || FWindow.Count() == 0)
            FWindow.Reset(FieldCount(), WindowRows, FCursorRow);
    }
    const int room = store->PushRows(ReadAheadRows);
    // The rows made room for lie in slots that follow one another.
    TDBValue* values = store->Values(FCursorRow);
    int64_t* keys = &store->Key(FCursorRow);
    const size_t columns = static_cast<size_t>(store->Columns());
    int read = 0;
    try {
        for (; read < room; ++read, values += columns) {
            keys[read] = FCursorRow + 1;   // the position stands in for a key
            if (!InternalFetch(values, keys[read]))
                break;
            ++FCursorRow;
        }
    } catch (const EDatabaseError&) {
        // On a database error the unused slots are dropped. If some rows were read they are kept
        // and true returned; the next read meets the error at its row.
        store->DropLast(room - read);
        if (read == 0)
            throw;
        return true;   // the rows before the error first: a next read meets it at its row
    } catch (...) {
        store->DropLast(room - read);
        throw;
    }
    // Fewer rows than room means the result ended, so the count becomes known. A result ending
    // exactly at room is found out by the next call.
    if (read < room) {
        store->DropLast(room - read);
        FCursorDone = true;
        FRowCount = FCursorRow;
        FCountKnown = true;
    }
    return read > 0;
}

bool TDataSet::Seek(int Row)
{
    // Makes Row held, reading rows as needed; false when the result has no such row.
    if (Row < 0)
        return false;
    if (StoreOf(Row))
        return true;
    // Past a known end, nothing is read again.
    if (Row >= FCursorRow && FCursorDone && FCountKnown && Row >= FRowCount)
        return false;
    if (Row < FCursorRow || FCursorDone) {
        // Behind the cursor: read again, holding the rows up to Row so that
        // going on back finds them.
        const int from = std::max(FFirstRows.End(), Row - (WindowRows - 1));
        FCursorDone = false;
        try {
            FCursorRow = InternalRestart(from);
        } catch (...) {
            FCursorRow = 0;   // the query begins again at the next read
            throw;
        }
        FWindow.Reset(FieldCount(), WindowRows, FCursorRow);
        // A restart that stops short of from means the result has shrunk, so the count is fixed at
        // where it stopped.
        if (FCursorRow < from) {
            FCursorDone = true;
            FRowCount = FCursorRow;
            FCountKnown = true;
            return false;
        }
    }
    // Reads until Row is behind the cursor, or until the result ends.
    while (FCursorRow <= Row)
        if (!FetchRow())
            return false;
    return true;
}

void TDataSet::HoldAllRows()
{
    // When every row is already held, only the first rows' bound is lifted, so Post can append.
    if (HoldsAllRows()) {
        FFirstRows.SetUnbounded();
        return;
    }
    FCursorDone = false;
    // Otherwise the result is read again from the start into unbounded first rows, which FetchRow
    // keeps choosing because they are never full.
    FCursorRow = InternalRestart(0);
    FFirstRows.Reset(FieldCount(), HeldRows, 0);
    FFirstRows.SetUnbounded();
    FWindow.Reset(FieldCount(), WindowRows, 0);
    while (FetchRow()) {
    }
    // With no rows this gives -1, since the minimum with -1 wins.
    FRow = std::min(std::max(FRow, 0), FRowCount - 1);   // the result may have changed meanwhile
}

void TDataSet::TakeFirstRows(TFetchResult& Result)
{
    const int columns = static_cast<int>(Result.Defs.size());
    // A result with no columns has no rows; otherwise the rows are the whole rows among the
    // values.
    const int rows = columns ? static_cast<int>(Result.Values.size() / static_cast<size_t>(columns)) : 0;
    FFirstRows.Reset(columns, HeldRows, 0);
    FWindow.Reset(columns, WindowRows, rows);
    if (Result.Keys.size() != static_cast<size_t>(rows)) {   // the position stands in for a key
        Result.Keys.resize(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r)
            Result.Keys[static_cast<size_t>(r)] = r + 1;
    }
    // Drops any partial row left over past the last whole one.
    Result.Values.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    FFirstRows.Adopt(Result.Values, Result.Keys, rows);
    // Drops the previous store's values that the swap handed back.
    Result.Values.clear();
    FCursorRow = rows;
    FCursorDone = Result.Complete;
    FCountKnown = Result.Complete;
    // An incomplete result leaves the count unknown; RecordCount asks InternalRecordCount when it
    // is first needed.
    FRowCount = Result.Complete ? rows : 0;
    FCanModify = Result.CanModify;
}

// ---------------------------------------------------------- open, close

void TDataSet::OpenCursor()
{
    // Fields are made before rows are taken, and the state changes last so listeners see a
    // complete data set.
    TFetchResult r;
    r.MaxRows = HeldRows;
    InternalOpen(r);   // raises with nothing changed
    CreateFields(r);
    TakeFirstRows(r);
    FRow = FFirstRows.Count() ? 0 : -1;
    FBof = true;
    FEof = FRow < 0;
    SetState(dsBrowse);
}

void TDataSet::CloseCursor()
{
    // The edit buffer goes first, and the state becomes inactive before the cursor is closed so
    // links see the close while fields still exist.
    FEditValues.clear();
    FChanged.clear();
    FModified = false;
    SetState(dsInactive);
    InternalCloseCursor();
    FFields.FItems.clear();
    FFirstRows.Reset(0, HeldRows, 0);
    FWindow.Reset(0, WindowRows, 0);
    FCursorRow = 0;
    // A finished cursor makes FetchRow return false until the next open.
    FCursorDone = true;
    FRowCount = 0;
    FCountKnown = false;
    FRow = -1;
    FBof = FEof = true;
    FCanModify = false;
}

void TDataSet::CreateFields(const TFetchResult& Result)
{
    FFields.FItems.clear();
    FFieldDefs.FItems = Result.Defs;
    for (size_t i = 0; i < Result.Defs.size(); ++i) {
        const TFieldDef& d = Result.Defs[i];
        const int index = static_cast<int>(i);
        std::unique_ptr<TField> f;
        // Integer kinds with their range, floats, dates, blobs and memo each get their own class;
        // any other type gets a string field.
        switch (d.DataType()) {
        case ftSmallint: f = std::make_unique<TSmallintField>(this, d, index); break;
        case ftInteger:
        case ftAutoInc: f = std::make_unique<TIntegerField>(this, d, index); break;
        case ftWord: f = std::make_unique<TWordField>(this, d, index); break;
        case ftLargeint: f = std::make_unique<TLargeintField>(this, d, index); break;
        case ftBoolean: f = std::make_unique<TBooleanField>(this, d, index); break;
        case ftFloat: f = std::make_unique<TFloatField>(this, d, index); break;
        case ftCurrency: f = std::make_unique<TCurrencyField>(this, d, index); break;
        case ftBCD: f = std::make_unique<TBCDField>(this, d, index); break;
        case ftDate: f = std::make_unique<TDateField>(this, d, index); break;
        case ftTime: f = std::make_unique<TTimeField>(this, d, index); break;
        case ftDateTime: f = std::make_unique<TDateTimeField>(this, d, index); break;
        case ftBlob:
        case ftBytes:
        case ftVarBytes: f = std::make_unique<TBlobField>(this, d, index); break;
        case ftMemo: f = std::make_unique<TMemoField>(this, d, index); break;
        default: f = std::make_unique<TStringField>(this, d, index); break;
        }
        // Read-only when the data set cannot modify or the column's flag says so; a missing flag
        // leaves the column writable.
        f->FReadOnly = !Result.CanModify || (i < Result.ReadOnly.size() && Result.ReadOnly[i]);
        FFields.FItems.push_back(std::move(f));
    }
}

TField* TDataSet::FieldByName(const std::string& FieldName) const
{
    // As FindField, but raises through DatabaseError when no field has that name.
    TField* f = FFields.FindField(FieldName);
    if (!f)
        DatabaseError("Field '" + FieldName + "' not found");
    return f;
}

bool TDataSet::IsEmpty() const
{
    // The first rows fill from row 0, so any row in the result makes them non-empty.
    return FFirstRows.Count() == 0;
}

int TDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    // Counting caches the answer and is never less than the rows already read, even if
    // InternalRecordCount reports fewer.
    if (!FCountKnown) {
        // Counting changes nothing the data set shows.
        auto* self = const_cast<TDataSet*>(this);
        self->FRowCount = std::max(self->InternalRecordCount(), FCursorRow);
        self->FCountKnown = true;
    }
    return FRowCount;
}

int TDataSet::RecNo() const
{
    // While inserting, the new record counts as one past the last; with no current row this gives
    // 0.
    if (FState == dsInsert)
        return RecordCount() + 1;
    return FRow + 1;
}

const TDBValue& TDataSet::LookUpFieldValue(int Index) const
{
    const size_t i = static_cast<size_t>(Index);
    if (FState == dsBrowse && i < FFields.FItems.size()) {
        // The pointer to the current row's values is reused until the row, the store or that
        // store's change count differs. Any push, reset or erase may move the storage.
        if (FRow != FReadRow || !FReadStore || FReadStore->Changes() != FReadChanges) {
            // A walk reads its rows in the window, the start of a result in
            // the first rows.
            const TRowStore* Store = FWindow.Holds(FRow) ? &FWindow : FFirstRows.Holds(FRow) ? &FFirstRows : nullptr;
            // Browsing never reads here: a row that is not held shows as null.
            if (!Store)
                return NullValue;
            FReadStore = Store;
            FReadChanges = Store->Changes();
            FReadRow = FRow;
            FReadValues = Store->Values(FRow);
        }
        return FReadValues[i];
    }
    if (FState == dsEdit || FState == dsInsert)
        return i < FEditValues.size() ? FEditValues[i] : NullValue;
    if (FState == dsInactive || FRow < 0 || i >= FFields.FItems.size())
        return NullValue;
    auto* self = const_cast<TDataSet*>(this);
    TRowStore* store = self->StoreOf(FRow);
    return store ? store->Values(FRow)[i] : NullValue;
}

void TDataSet::SetFieldValue(int Index, TDBValue Value)
{
    if (FState != dsEdit && FState != dsInsert)
        DatabaseError("Dataset not in edit or insert mode");
    TField* f = FFields.Fields(Index);
    if (f->ReadOnly())
        DatabaseError("Field '" + f->FieldName() + "' cannot be modified");
    const size_t i = static_cast<size_t>(Index);
    FEditValues[i] = std::move(Value);
    FChanged[i] = true;
    FModified = true;
    // The field's address travels as Info; TDataSource casts it back for OnDataChange and links.
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(f));
}

// ------------------------------------------------------------- navigation

void TDataSet::MoveTo(int Row, bool NewBof, bool NewEof)
{
    const int old = FRow;
    FRow = Row;
    FBof = NewBof;
    FEof = NewEof;
    // Info is the distance moved, so going from row 3 to row 4 sends 1. With controls disabled the
    // event is still raised so that it is remembered as pending.
    if (Row != old && (FDisableCount > 0 || !FDataSources.empty()))   // nobody to tell otherwise
        DataEvent(deDataSetScroll, Row - old);
}

void TDataSet::First()
{
    // Posts or cancels a pending edit first; an empty result leaves no current row and sets Eof.
    CheckActive();
    CheckBrowseMode();
    const bool any = Seek(0);
    MoveTo(any ? 0 : -1, true, !any);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    // Reads the rest of the result, through the sliding window, to learn the count.
    while (FetchRow()) {
    }
    const int last = FRowCount - 1;
    // The last row is normally in the window already; if Seek cannot reach it the result shrank,
    // so the rest is read again for the new count.
    if (last >= 0 && !Seek(last)) {   // the result changed under a running query
        while (FetchRow()) {
        }
    }
    MoveTo(FRowCount - 1, FRowCount == 0, true);
}

void TDataSet::Next()
{
    CheckActive();
    CheckBrowseMode();
    if (FEof)
        return;
    // At the last row, Eof is set and the row stays current.
    const int next = FRow + 1;
    // A walk mostly finds the next row held already.
    if (FRow >= 0 && (FWindow.Holds(next) || FFirstRows.Holds(next) || Seek(next)))
        MoveTo(next, false, false);
    else {
        FBof = false;   // the last record stays current
        FEof = true;
    }
}

void TDataSet::Prior()
{
    CheckActive();
    CheckBrowseMode();
    if (FBof)
        return;
    // Seek may read the result again to go back past the window.
    if (FRow > 0 && Seek(FRow - 1))
        MoveTo(FRow - 1, false, false);
    else {
        FEof = false;
        FBof = true;
    }
}

// A data set that edits finds its keys (row ids) among the rows held, then
// by reading the result again; for the others a key is a position.
int TDataSet::FindKey(int64_t Key, int Hint)
{
    // The hint is tried first. For data sets that cannot edit, the key is a position, so only the
    // hint can match.
    if (Hint >= 0 && Seek(Hint) && KeyOf(Hint) == Key)
        return Hint;
    if (!FCanModify)
        return -1;
    for (TRowStore* store : {&FFirstRows, &FWindow})
        for (int r = store->First(); r < store->End(); ++r)
            if (store->Key(r) == Key)
                return r;
    if (HoldsAllRows())
        return -1;
    // Reads on past the first rows until the key turns up or the result ends.
    for (int r = FFirstRows.End(); Seek(r); ++r)
        if (KeyOf(r) == Key)
            return r;
    return -1;
}

TBookmark TDataSet::GetBookmark() const
{
    TBookmark b;
    // Invalid when closed, with no current row, or while inserting.
    if (!Active() || FRow < 0 || FState == dsInsert)
        return b;
    b.FKey = const_cast<TDataSet*>(this)->KeyOf(FRow);
    b.FHint = FRow;
    b.FValid = true;
    return b;
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const
{
    if (!Active() || !Bookmark.FValid)
        return false;
    auto* self = const_cast<TDataSet*>(this);   // looking may read rows; the current one stays held
    const bool found = self->FindKey(Bookmark.FKey, Bookmark.FHint) >= 0;
    // FindKey may slide the window away from the current row; Seek brings it back so
    // LookUpFieldValue still finds it.
    if (FRow >= 0)
        self->Seek(FRow);
    return found;
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark)
{
    CheckActive();
    // An invalid bookmark is ignored silently; a valid one first posts or cancels any pending
    // edit.
    if (!Bookmark.FValid)
        return;
    CheckBrowseMode();
    const int row = FindKey(Bookmark.FKey, Bookmark.FHint);
    if (row < 0) {
        // The current row is held again before raising, so the data set still shows it.
        if (FRow >= 0)
            Seek(FRow);
        DatabaseError("Record not found");
    }
    MoveTo(row, false, false);
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    TFetchResult r;
    r.MaxRows = HeldRows;
    InternalOpen(r);
    // Columns match when names agree without regard to case and types agree; matching columns keep
    // their field objects, and only read-only flags are renewed.
    bool sameColumns = r.Defs.size() == FFieldDefs.FItems.size();
    for (size_t i = 0; sameColumns && i < r.Defs.size(); ++i)
        sameColumns = SameText(r.Defs[i].Name(), FFieldDefs.FItems[i].Name()) &&
                      r.Defs[i].DataType() == FFieldDefs.FItems[i].DataType();
    const int oldRow = FRow;
    // The key is taken before TakeFirstRows replaces the stores; a row no longer held gives 0.
    const int64_t oldKey = FRow >= 0 && StoreOf(FRow) ? KeyOf(FRow) : 0;

    if (!sameColumns) {
        CreateFields(r);
    } else {
        for (size_t i = 0; i < FFields.FItems.size(); ++i)
            FFields.FItems[i]->FReadOnly = !r.CanModify || (i < r.ReadOnly.size() && r.ReadOnly[i]);
    }
    TakeFirstRows(r);
    int row = oldRow >= 0 ? FindKey(oldKey, oldRow) : -1;
    // If the old record is gone, the same position is used, or the last record if the result is
    // now shorter, or else the first.
    if (row < 0 && oldRow >= 0) {   // the record is gone: the same place, or the last record
        row = oldRow;
        if (!Seek(row)) {
            while (FetchRow()) {
            }
            row = FRowCount - 1;
            if (row >= 0 && !Seek(row))
                row = -1;
        }
    }
    if (row < 0 && FFirstRows.Count() > 0)
        row = 0;
    FRow = row;
    FBof = FEof = FRow < 0;
    // Changed columns send deLayoutChange so links rebuild for the new fields.
    DataEvent(sameColumns ? deDataSetChange : deLayoutChange, 0);
}

// ------------------------------------------------------------------ edits

void TDataSet::Edit()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        return;
    if (!FCanModify)
        DatabaseError("Cannot modify a read-only dataset");
    // All rows are held first so the edited row keeps a fixed index in the first rows for Post to
    // write to; an empty result turns into Append.
    HoldAllRows();
    if (FRowCount == 0) {
        Append();
        return;
    }
    const TDBValue* first = FFirstRows.Values(FRow);
    FEditValues.assign(first, first + FFields.FItems.size());
    FChanged.assign(FFields.FItems.size(), false);
    FModified = false;
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
}

void TDataSet::Append()
{
    CheckActive();
    CheckBrowseMode();
    if (!FCanModify)
        DatabaseError("Cannot modify a read-only dataset");
    // Posts any pending edit first, then remembers the current row so Cancel can return to it.
    HoldAllRows();
    const size_t n = FFields.FItems.size();
    FRowBeforeInsert = FRow;
    FEditValues.assign(n, TDBValue());
    FChanged.assign(n, false);
    FModified = false;
    FBof = FEof = false;
    SetState(dsInsert);
    DataEvent(deDataSetChange, 0);
}

void TDataSet::Post()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        DatabaseError("Dataset not in edit or insert mode");
    // Sent first so links write their controls' values into the buffer before it is posted.
    DataEvent(deUpdateRecord, 0);   // links write what they hold
    const bool inserting = FState == dsInsert;
    const size_t n = FFields.FItems.size();
    int64_t key = inserting ? 0 : FFirstRows.Key(FRow);
    std::vector<TDBValue> reread;
    if (inserting || FModified)
        key = InternalPost(inserting, key, FEditValues, FChanged, reread);   // raises in edit state
    // A row read back from the database replaces the buffer only when it has one value per field.
    std::vector<TDBValue>& row = reread.size() == n ? reread : FEditValues;
    if (inserting) {
        // The store is unbounded here, so the new row goes to position FRowCount and becomes
        // current.
        FFirstRows.PushRows(1);   // the rows are all held, unbounded
        std::move(row.begin(), row.end(), FFirstRows.Values(FRowCount));
        FFirstRows.Key(FRowCount) = key;
        ++FRowCount;
        FCursorRow = FRowCount;
        FRow = FRowCount - 1;
    } else if (FModified) {
        std::move(row.begin(), row.end(), FFirstRows.Values(FRow));
        FFirstRows.Key(FRow) = key;   // a new INTEGER PRIMARY KEY is a new row id
    }
    FBof = FEof = false;
    FEditValues.clear();
    FChanged.clear();
    FModified = false;
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
}

void TDataSet::Cancel()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    if (FState == dsInsert) {
        // An insert that is cancelled returns to the row that was current before Append.
        FRow = FRowBeforeInsert;
        FBof = FEof = FRow < 0;
    }
    FEditValues.clear();
    FChanged.clear();
    FModified = false;
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
}

void TDataSet::Delete()
{
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    // Unposted edits to the current row are discarded, not posted, before deleting.
    Cancel();
    if (FRow < 0)
        DatabaseError("Cannot perform this operation on an empty dataset");
    if (!FCanModify)
        DatabaseError("Cannot modify a read-only dataset");
    HoldAllRows();
    // HoldAllRows may have clamped FRow after finding the result shorter, so the check is made
    // again.
    if (FRow < 0)
        DatabaseError("Cannot perform this operation on an empty dataset");
    InternalDelete(FFirstRows.Key(FRow));
    FFirstRows.Erase(FRow);
    --FRowCount;
    FCursorRow = FRowCount;
    // The next record moves into the deleted one's place. With 5 rows, deleting row 4 leaves 4
    // rows and makes row 3 current with Eof.
    const bool wasLast = FRow >= FRowCount;
    if (wasLast)
        FRow = FRowCount - 1;
    FBof = FRowCount == 0;
    FEof = wasLast;
    DataEvent(deDataSetChange, 0);
}

void TDataSet::CheckBrowseMode()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    // Modified records are posted. Otherwise deUpdateRecord lets links write a last value; if one
    // does, the record is posted, else the edit is cancelled.
    if (FModified) {
        Post();
        return;
    }
    DataEvent(deUpdateRecord, 0);   // a link may still have a value to write
    if (FModified)
        Post();
    else
        Cancel();
}

// ----------------------------------------------------------------- events

void TDataSet::SetState(TDataSetState Value)
{
    if (FState == Value)
        return;
    // Listeners hear only real changes of state.
    FState = Value;
    DataEvent(deUpdateState, 0);
}

void TDataSet::DisableControls()
{
    // Calls nest; the first remembers the state and clears any pending change.
    if (FDisableCount++ == 0) {
        FDisableState = FState;
        FEventPending = false;
    }
}

void TDataSet::EnableControls()
{
    // Unmatched calls are ignored; only the outermost does anything.
    if (FDisableCount == 0 || --FDisableCount > 0)
        return;
    if (FDisableState != FState)
        DataEvent(deUpdateState, 0);
    // Changes held back while disabled come out as one deDataSetChange, and only if the data set
    // is still open.
    if (FEventPending && Active()) {
        FEventPending = false;
        DataEvent(deDataSetChange, 0);
    }
}

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info)
{
    if (FDisableCount > 0) {
        // State changes are not remembered here; EnableControls compares the states itself.
        if (Event != deUpdateState)
            FEventPending = true;
        return;
    }
    if (FDataSources.empty())
        return;
    const std::shared_ptr<bool> alive = FAlive;
    // Iterates a copy. It stops if a handler destroyed the data set and skips sources removed
    // meanwhile.
    const auto sources = FDataSources;
    for (TDataSource* s : sources) {
        if (!*alive)
            return;
        if (std::find(FDataSources.begin(), FDataSources.end(), s) != FDataSources.end())
            s->DataEvent(Event, Info);
    }
}

void TDataSet::AddDataSource(TDataSource* Source)
{
    // A source is listed at most once.
    if (std::find(FDataSources.begin(), FDataSources.end(), Source) == FDataSources.end())
        FDataSources.push_back(Source);
}

void TDataSet::RemoveDataSource(TDataSource* Source)
{
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), Source), FDataSources.end());
}

// ============================================================ TDataSource

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner)
{
}

TDataSource::~TDataSource()
{
    *FAlive = false;
    // Links are cut off directly, without ActiveChanged or other calls.
    for (TDataLink* l : FLinks) {
        l->FDataSource = nullptr;
        l->FActive = l->FEditing = false;
    }
    FLinks.clear();
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
}

void TDataSource::SetDataSet(TDataSet* Value)
{
    if (Value == FDataSet)
        return;
    TDataSet* old = FDataSet;
    // FreeNotification on the new data set makes Notification clear the pointer when it is
    // destroyed.
    if (old) {
        old->RemoveDataSource(this);
        RemoveFreeNotification(old);
    }
    FDataSet = Value;
    if (Value) {
        Value->AddDataSource(this);
        Value->FreeNotification(this);
    }
    const TDataSetState state = Value ? Value->State() : dsInactive;
    // A new data set in the same active state still means other records, so a change event is
    // sent.
    if (state != FState)
        SetState(state);
    else if (state != dsInactive)
        DataEvent(deDataSetChange, 0);   // other records under the same state
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Clears the pointer without calling RemoveDataSource, since the data set's destructor already
    // removed this source.
    if (Operation == opRemove && AComponent == FDataSet) {
        FDataSet = nullptr;   // it is past telling; the data set let go of us already
        SetState(dsInactive);
    }
}

void TDataSource::SetState(TDataSetState Value)
{
    if (FState == Value)
        return;
    const TDataSetState prior = FState;
    FState = Value;
    const std::shared_ptr<bool> alive = FAlive;
    // Links hear the change first, then OnStateChange. OnDataChange follows only when leaving the
    // inactive state, with no field.
    NotifyLinks(deUpdateState, 0);
    if (!*alive || Destroying())
        return;
    if (OnStateChange) {
        // Copied before the call, so a handler may reassign its own event.
        const TNotifyEvent handler = OnStateChange;
        handler(this);
        if (!*alive)
            return;
    }
    if (prior == dsInactive && OnDataChange) {
        const auto handler = OnDataChange;
        handler(this, nullptr);
    }
}

void TDataSource::DataEvent(TDataEvent Event, intptr_t Info)
{
    if (Event == deUpdateState) {
        // The state is read from the data set, not carried by the event.
        SetState(FDataSet ? FDataSet->State() : dsInactive);
        return;
    }
    const std::shared_ptr<bool> alive = FAlive;
    NotifyLinks(Event, Info);
    if (!*alive)
        return;
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange) {
            const auto handler = OnDataChange;
            // Only field changes pass a field; every other change passes nullptr.
            handler(this, Event == deFieldChange ? reinterpret_cast<TField*>(Info) : nullptr);
        }
        break;
    case deUpdateRecord:
        if (OnUpdateData) {
            const TNotifyEvent handler = OnUpdateData;
            handler(this);
        }
        break;
    default: break;
    }
}

void TDataSource::NotifyLinks(TDataEvent Event, intptr_t Info)
{
    const std::shared_ptr<bool> alive = FAlive;
    // Iterates a copy; links removed by a handler are skipped, and the loop stops if the source
    // was destroyed.
    const auto links = FLinks;
    for (TDataLink* l : links) {
        if (!*alive)
            return;
        if (std::find(FLinks.begin(), FLinks.end(), l) != FLinks.end())
            l->DataEvent(Event, Info);
    }
}

// ============================================================== TDataLink

TDataLink::~TDataLink()
{
    if (FDataSource) {
        auto& links = FDataSource->FLinks;
        // Leaves the source's list so the source never calls a destroyed link.
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
}

TDataSet* TDataLink::DataSet() const
{
    // nullptr without a source.
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDataLink::SetDataSource(TDataSource* Value)
{
    if (Value == FDataSource)
        return;
    if (FDataSource) {
        auto& links = FDataSource->FLinks;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    FDataSource = Value;
    if (Value)
        Value->FLinks.push_back(this);
    // UpdateState tells the link whether the new source's data set is active or editing.
    UpdateState();
}

void TDataLink::UpdateState()
{
    const TDataSet* ds = DataSet();
    const bool active = ds && ds->Active();
    const bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert);
    // When activity and editing both change, only ActiveChanged is called; FEditing is updated
    // without EditingChanged.
    if (active != FActive) {
        FActive = active;
        FEditing = editing;
        ActiveChanged();
    } else if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent Event, intptr_t Info)
{
    // Change and scroll events reach only active links, while record, field and update-record
    // events are passed on regardless.
    switch (Event) {
    case deUpdateState: UpdateState(); break;
    case deDataSetChange:
    case deLayoutChange:
        if (FActive)
            DataSetChanged();
        break;
    case deDataSetScroll:
        if (FActive)
            DataSetScrolled(static_cast<int>(Info));
        break;
    case deRecordChange: RecordChanged(nullptr); break;
    case deFieldChange: RecordChanged(reinterpret_cast<TField*>(Info)); break;
    case deUpdateRecord: UpdateData(); break;
    }
}
