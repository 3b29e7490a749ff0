// The built-in functions of report expressions. Every wrong use gives an
// error value; nothing here raises.
#include "report/RpExpr.h"

#include "platform/core/SysUtils.h"
#include "report/RpNumberMaps.h"

#include <cmath>
#include <limits>

namespace {

// The call syntax with its bar, then the explanation.
std::string Described(const char* Syntax, const TRpResString& Explanation)
{
    // Syntax is a plain C string, so the result is built on the std::string that LoadResString
    // returns: e.g. "SUM(<X>)|" followed by the loaded explanation.
    return Syntax + LoadResString(Explanation);
}

void SetWrongArguments(TRpEvResult& Result, const char* Name)
{
    // Each caller passes its own function's name, so the message says which call was wrong, e.g.
    // "DIV" for a DIV with a text argument.
    Result.SetError(FormatResString(SRpExpWrongArguments, Name));
}

void SetOverflow(TRpEvResult& Result)
{
    Result.SetError(LoadResString(SRpExpIntegerOverflow));
}

// A whole number: an integer where it fits 64 bits, past them a float, as
// the database gives it; infinity and NaN are no whole number.
void SetWhole(TRpEvResult& Result, double Whole)
{
    int64_t Value = 0;
    // For 3.0 the integer 3 is set; for 1e30, finite but past 64 bits, the double stays; for an
    // infinity or NaN the integer-overflow message is set instead.
    if (RpRoundToInt64(Whole, Value))
        Result.SetInt(Value);
    else if (std::isfinite(Whole))
        Result.SetDouble(Whole);
    else
        SetOverflow(Result);
}

// UPPER, LOWER and PRETTY: one string; an error passes through.
bool CheckStringArgument(const TRpEvElementFunction& Function, TRpEvResult& Result, const char* Name)
{
    // Too few and too many arguments both give the missing-argument message with the function's
    // name.
    if (Function.ArgumentCount() != 1) {
        Result.SetError(FormatResString(SRpMissingArgument, Name));
        return false;
    }
    // Result takes the argument before its kind is checked, so an error argument comes back
    // unchanged with its own message; on success the callers read the text from Result.
    Result = Function.Argument(0);
    if (Result.Kind() == resString)
        return true;
    if (!Result.IsError())
        Result.SetError({});
    return false;
}

// Ordering of two values for MAX and MIN, aligned as the operators align
// them: an integer with a double as doubles, other mixed kinds as texts.
// Returns the sign of Candidate - Kept; both come back aligned.
int CompareForExtreme(TRpEvResult& Kept, TRpEvResult& Candidate)
{
    // Only mixed kinds are converted: Kept 3 (integer) and Candidate 2.5 both become doubles and
    // -1 is returned, while Kept 10 and Candidate "9" both become texts and, since "10" sorts
    // before "9", 1 is returned.
    if (Kept.Kind() != Candidate.Kind()) {
        if (Kept.IsNumber() && Candidate.IsNumber()) {
            Kept.SetDouble(Kept.Number());
            Candidate.SetDouble(Candidate.Number());
        } else {
            Kept.ConvertToString();
            Candidate.ConvertToString();
        }
    }
    switch (Kept.Kind()) {
    case resInt:
        return Candidate.IntValue() < Kept.IntValue() ? -1 : (Candidate.IntValue() > Kept.IntValue() ? 1 : 0);
    case resDouble:
        return Candidate.DoubleValue() < Kept.DoubleValue() ? -1
                                                            : (Candidate.DoubleValue() > Kept.DoubleValue() ? 1 : 0);
    case resString: {
        // A character-by-character comparison as std::string compare does it, with no locale.
        const int C = Candidate.Text().compare(Kept.Text());
        return C < 0 ? -1 : (C > 0 ? 1 : 0);
    }
    case resBool:
        // false orders below true, so the difference is -1, 0 or 1.
        return static_cast<int>(Candidate.BoolValue()) - static_cast<int>(Kept.BoolValue());
    case resError:
        break;
    }
    // TakeExtreme returns before comparing when either value is an error, so it never reaches the
    // error case.
    return 0;
}

// MAX (Sign 1) and MIN (Sign -1) take one value in.
void TakeExtreme(TRpEvResult& Extreme, bool& Assigned, const TRpEvElementFunction& Function, int Sign)
{
    // The early return leaves Assigned as it was, so before any valid pass Calculate still gives 0
    // and the next valid value replaces this error.
    if (Function.ArgumentCount() != 1) {
        Extreme.SetError({});
        return;
    }
    TRpEvResult Candidate = Function.Argument(0);
    if (!Assigned) {
        // The first value is kept whatever its kind, an error included.
        Extreme = Candidate;
        Assigned = true;
        return;
    }
    // Once the kept value is an error it stays; an error candidate is skipped.
    if (Extreme.IsError() || Candidate.IsError())
        return;
    // Replacement needs a strict win, so on ties the earlier value stays; because
    // CompareForExtreme aligns both values, the kept one may still change kind: MAX of 3 then 2.5
    // yields 3.0 as a double.
    if (CompareForExtreme(Extreme, Candidate) == Sign)
        Extreme = Candidate;
}

}  // namespace

// ---------------------------------------------------------------- IF, STR

void TRpEvIfFunction::Calculate(TRpEvResult& Result)
{
    // The condition must already be a boolean; a number such as 1 is rejected, not taken as true.
    if (ArgumentCount() != 3 || Arg(0).Kind() != resBool) {
        SetWrongArguments(Result, "IF");
        return;
    }
    // The chosen branch is copied whole, kind included, so with a true condition, an integer 1 as
    // X and a text as Y, the result is the integer 1.
    Result = Arg(0).BoolValue() ? Arg(1) : Arg(2);
}

std::string TRpEvIfFunction::FunctionDescription() const
{
    return Described("IF(<Exp>, <X>, <Y>)|", SRpIfDesc);
}

void TRpEvStrFunction::Calculate(TRpEvResult& Result)
{
    // Numbers and booleans are converted by ConvertToString; a text argument gives the conversion
    // error even though it is already a string.
    if (ArgumentCount() == 1 && (Arg(0).IsNumber() || Arg(0).Kind() == resBool)) {
        Result = Arg(0);
        Result.ConvertToString();
        return;
    }
    Result.SetError(LoadResString(SRpConversionError));
}

std::string TRpEvStrFunction::FunctionDescription() const
{
    return Described("STR(<X>)|", SRpStrDesc);
}

// ------------------------------------------------------ UPPER, LOWER, PRETTY

void TRpEvUpperFunction::Calculate(TRpEvResult& Result)
{
    // On failure Result already holds the error set by CheckStringArgument.
    if (CheckStringArgument(*this, Result, "UPPER"))
        Result.SetString(AnsiUpperCase(std::string(Result.Text())));
}

std::string TRpEvUpperFunction::FunctionDescription() const
{
    return Described("UPPER(<X>)|", SRpUpperDesc);
}

void TRpEvLowerFunction::Calculate(TRpEvResult& Result)
{
    if (CheckStringArgument(*this, Result, "LOWER"))
        Result.SetString(AnsiLowerCase(std::string(Result.Text())));
}

std::string TRpEvLowerFunction::FunctionDescription() const
{
    return Described("LOWER(<X>)|", SRpLowerDesc);
}

void TRpEvPrettyFunction::Calculate(TRpEvResult& Result)
{
    if (!CheckStringArgument(*this, Result, "PRETTY"))
        return;
    const std::string Text(Result.Text());
    // Utf8CharSize gives the byte size of the first character, so a multi-byte first letter is
    // upper-cased whole; e.g. "hELLO" becomes "Hello".
    const size_t First = Utf8CharSize(Text, 0);
    Result.SetString(AnsiUpperCase(Text.substr(0, First)) + AnsiLowerCase(Text.substr(First)));
}

std::string TRpEvPrettyFunction::FunctionDescription() const
{
    return Described("PRETTY(<X>)|", SRpPrettyDesc);
}

// ------------------------------------------------------------- TIME, DATE

void TRpEvTimeFunction::Calculate(TRpEvResult& Result)
{
    // Any argument yields an error with an empty message instead of the time.
    if (ArgumentCount() == 0)
        Result.SetString(TimeToStr(Now()));
    else
        Result.SetError({});
}

std::string TRpEvTimeFunction::FunctionDescription() const
{
    return Described("TIME|", SRpTimeDesc);
}

void TRpEvDateFunction::Calculate(TRpEvResult& Result)
{
    if (ArgumentCount() == 0)
        Result.SetString(DateToStr(Date()));
    else
        Result.SetError({});
}

std::string TRpEvDateFunction::FunctionDescription() const
{
    return Described("DATE|", SRpDateDesc);
}

// -------------------------------------------------------------------- COPY

void TRpEvCopyFunction::Calculate(TRpEvResult& Result)
{
    // Start and length must be integers; a double such as 2.0 fails here.
    if (ArgumentCount() != 3 || Arg(0).Kind() != resString || Arg(1).Kind() != resInt || Arg(2).Kind() != resInt) {
        Result.SetError({});
        return;
    }
    // Counted in characters.
    const std::string_view Text = Arg(0).Text();
    // A start below 1 counts from the first character, so a start of 0 or -5 acts as 1.
    const int64_t Start = std::max<int64_t>(Arg(1).IntValue(), 1);
    const int64_t Count = Arg(2).IntValue();
    const size_t Length = Utf8Length(Text);
    // A negative count, or a start past the last character, gives an empty text; e.g. for "héllo"
    // (5 characters) a start of 6 does.
    if (Count < 0 || Start > static_cast<int64_t>(Length)) {
        Result.SetString({});
        return;
    }
    // Utf8PrefixBytes turns a character count into a byte offset: for "héllo", start 2 and count
    // 3, one character is skipped and three are kept, giving "éll"; the count is capped at
    // RpMaxTextChars first.
    const std::string_view Rest = Text.substr(Utf8PrefixBytes(Text, static_cast<size_t>(Start - 1)));
    Result.SetString(Rest.substr(0, Utf8PrefixBytes(Rest, static_cast<size_t>(std::min<int64_t>(Count, RpMaxTextChars)))));
}

std::string TRpEvCopyFunction::FunctionDescription() const
{
    return Described("COPY(<X>, <St>,<Len>)|", SRpCopyDesc);
}

// -------------------------------------------------------------- aggregates

TRpEvSumFunction::TRpEvSumFunction()
{
    // SUM, COUNT, MAX and MIN set the aggregate flag in their constructors; AVERAGE sets it in
    // Reset.
    SetIsAggregate(true);
}

void TRpEvSumFunction::Reset()
{
    // Only the flag is cleared; FTotal keeps its old value until the first Aggregate replaces it.
    FAssigned = false;
}

void TRpEvSumFunction::Aggregate()
{
    // The early return skips setting FAssigned, so before any valid pass Calculate still gives 0
    // and the next valid value replaces this error.
    if (ArgumentCount() != 1) {
        FTotal.SetError({});
        return;
    }
    const TRpEvResult& Value = Arg(0);
    // The first value decides the start: a number is taken, an error is kept with its message, and
    // a text or boolean makes the total an error.
    if (!FAssigned) {
        if (Value.IsNumber())
            FTotal = Value;
        else if (Value.IsError())
            FTotal = Value;
        else
            FTotal.SetError({});
    } else if (FTotal.IsError()) {
        // An error total stays.
    } else if (Value.Kind() == resString) {
        // A text after the first value turns the total into an error that then stays.
        FTotal.SetError({});
    } else if (Value.Kind() == resInt && FTotal.Kind() == resInt) {
        // Past 64 bits the total goes on as a float, as the database's does.
        int64_t Sum = 0;
        // E.g. INT64_MAX plus 1 overflows, so the total becomes about 9.22e18 as a double, and
        // later integers are added as doubles.
        if (__builtin_add_overflow(FTotal.IntValue(), Value.IntValue(), &Sum))
            FTotal.SetDouble(FTotal.Number() + Value.Number());
        else
            FTotal.SetInt(Sum);
    } else if (Value.IsNumber()) {
        // Integers and doubles mix as in the operators: a double total.
        FTotal.SetDouble(FTotal.Number() + Value.Number());
    }
    // Booleans and errors are skipped.
    FAssigned = true;
}

void TRpEvSumFunction::Calculate(TRpEvResult& Result)
{
    // Before any valid pass the sum is the integer 0.
    if (FAssigned)
        Result = FTotal;
    else
        Result.SetInt(0);
}

std::string TRpEvSumFunction::FunctionDescription() const
{
    return Described("SUM(<X>)|", SRpSumDesc);
}

TRpEvCountFunction::TRpEvCountFunction()
{
    SetIsAggregate(true);
}

// Counts the aggregation passes of a call without arguments.
void TRpEvCountFunction::Aggregate()
{
    // A COUNT with arguments never counts, and the count stops at the largest 32-bit integer.
    if (ArgumentCount() == 0 && FCount < std::numeric_limits<int32_t>::max())
        ++FCount;
}

void TRpEvCountFunction::Calculate(TRpEvResult& Result)
{
    // With arguments the result is an error naming COUNT, whatever was counted.
    if (ArgumentCount() > 0)
        Result.SetError("COUNT - " + LoadResString(SRpExpTooManyArgs));
    else
        Result.SetInt(FCount);
}

void TRpEvCountFunction::Reset()
{
    FCount = 0;
}

std::string TRpEvCountFunction::FunctionDescription() const
{
    return Described("COUNT|", SRpCountDesc);
}

TRpEvMaxFunction::TRpEvMaxFunction()
{
    SetIsAggregate(true);
}

void TRpEvMaxFunction::Reset()
{
    FAssigned = false;
}

void TRpEvMaxFunction::Aggregate()
{
    // With Sign 1 a candidate replaces FMax only when it compares greater.
    TakeExtreme(FMax, FAssigned, *this, 1);
}

void TRpEvMaxFunction::Calculate(TRpEvResult& Result)
{
    // Before any value, or after only wrong-count passes, the result is the integer 0.
    if (FAssigned)
        Result = FMax;
    else
        Result.SetInt(0);
}

std::string TRpEvMaxFunction::FunctionDescription() const
{
    return Described("MAX(<X>)|", SRpMaxDesc);
}

TRpEvMinFunction::TRpEvMinFunction()
{
    SetIsAggregate(true);
}

void TRpEvMinFunction::Reset()
{
    FAssigned = false;
}

void TRpEvMinFunction::Aggregate()
{
    // With Sign -1 a candidate replaces FMin only when it compares smaller.
    TakeExtreme(FMin, FAssigned, *this, -1);
}

void TRpEvMinFunction::Calculate(TRpEvResult& Result)
{
    if (FAssigned)
        Result = FMin;
    else
        Result.SetInt(0);
}

std::string TRpEvMinFunction::FunctionDescription() const
{
    return Described("MIN( <V>) | ", SRpMinDesc);
}

void TRpEvAverageFunction::Reset()
{
    // Clears the inherited sum, so Reset must run before the first Aggregate for the average to
    // start from zero.
    TRpEvSumFunction::Reset();
    FAverage.SetDouble(0);
    FCount = 0;
    SetIsAggregate(true);
}

void TRpEvAverageFunction::Aggregate()
{
    // The inherited Aggregate adds the value first, and the average is then rebuilt from the
    // running sum on every pass.
    TRpEvSumFunction::Aggregate();
    // FCount counts every pass, booleans and wrong-count passes included, so the values 2, TRUE, 4
    // average as 6 / 3 = 2.0.
    if (FCount < std::numeric_limits<int32_t>::max())
        ++FCount;
    TRpEvResult Sum;
    TRpEvSumFunction::Calculate(Sum);
    // The quotient is a double even for an integer sum: a sum of 5 over 2 passes gives 2.5.
    if (Sum.IsNumber())
        FAverage.SetDouble(Sum.Number() / FCount);
    else if (Sum.IsError())
        FAverage = Sum;
    else
        FAverage.SetError({});
}

void TRpEvAverageFunction::Calculate(TRpEvResult& Result)
{
    // Only reads what the last Aggregate stored; right after Reset that is 0.0.
    Result = FAverage;
}

std::string TRpEvAverageFunction::FunctionDescription() const
{
    return Described("AVERAGE(<X>)|", SRpAverageDesc);
}

// ------------------------------------------------------------ TRUE, FALSE

void TRpEvTrue::Calculate(TRpEvResult& Result)
{
    // An argument gives the too-many-arguments message without the function's name, unlike COUNT.
    if (ArgumentCount() == 0)
        Result.SetBool(true);
    else
        Result.SetError(LoadResString(SRpExpTooManyArgs));
}

std::string TRpEvTrue::FunctionDescription() const
{
    return Described("TRUE|", SRpBoolDesc);
}

void TRpEvFalse::Calculate(TRpEvResult& Result)
{
    if (ArgumentCount() == 0)
        Result.SetBool(false);
    else
        Result.SetError(LoadResString(SRpExpTooManyArgs));
}

std::string TRpEvFalse::FunctionDescription() const
{
    return Described("FALSE|", SRpBoolDesc);
}

// ------------------------------------------------------ INT, FRAC, SQRT, DIV

void TRpEvIntFunction::Calculate(TRpEvResult& Result)
{
    if (ArgumentCount() != 1 || !Arg(0).IsNumber()) {
        SetWrongArguments(Result, "INT");
        return;
    }
    // An integer comes back unchanged; a double is truncated toward zero, so -2.7 gives -2 and 2.7
    // gives 2.
    if (Arg(0).Kind() == resInt) {
        Result = Arg(0);
        return;
    }
    SetWhole(Result, std::trunc(Arg(0).DoubleValue()));
}

std::string TRpEvIntFunction::FunctionDescription() const
{
    return Described("INT(<X>)|", SRpIntDesc);
}

void TRpEvFracFunction::Calculate(TRpEvResult& Result)
{
    if (ArgumentCount() != 1 || !Arg(0).IsNumber()) {
        Result.SetError({});
        return;
    }
    double Whole = 0;
    // An integer has no fraction and gives 0.0; otherwise modf keeps the sign, so -2.75 gives
    // -0.75, and the result is a double either way.
    Result.SetDouble(Arg(0).Kind() == resInt ? 0.0 : std::modf(Arg(0).DoubleValue(), &Whole));
}

std::string TRpEvFracFunction::FunctionDescription() const
{
    return Described("FRAC(<X>)|", SRpFracDesc);
}

void TRpEvSQRTFunction::Calculate(TRpEvResult& Result)
{
    // A NaN fails the >= 0 test too, so it gets the same message as a negative number.
    if (ArgumentCount() == 1 && Arg(0).IsNumber() && Arg(0).Number() >= 0)
        Result.SetDouble(std::sqrt(Arg(0).Number()));
    else
        Result.SetError(LoadResString(SRpSQRTInvalid));
}

// A negative number (or NaN) is the error with its message: left to Calculate.
TRpEvElementFunction::TNumberMap TRpEvSQRTFunction::NumberMap() const
{
    return &RpSqrtOf;
}

std::string TRpEvSQRTFunction::FunctionDescription() const
{
    return Described("SQRT(<X>)|", SRpSqrtDesc);
}

void TRpEvDivFunction::Calculate(TRpEvResult& Result)
{
    if (ArgumentCount() != 2 || !Arg(0).IsNumber() || !Arg(1).IsNumber()) {
        SetWrongArguments(Result, "DIV");
        return;
    }
    // Both operands are rounded to whole numbers in the current rounding mode before dividing, so
    // with the default mode DIV(7.6, 2) divides 8 by 2 and gives 4.
    const double A = std::nearbyint(Arg(0).Number()), B = std::nearbyint(Arg(1).Number());
    if (!std::isfinite(A) || !std::isfinite(B)) {
        SetOverflow(Result);
        return;
    }
    // Tested on the rounded divisor, so DIV(5, 0.4) is a division by zero.
    if (B == 0) {
        Result.SetError(LoadResString(SRpDivisionByZero));
        return;
    }
    // X and Y start as the integer values; for a double argument RpRoundToInt64 is relied on to
    // fill them from the rounded value when it returns true.
    int64_t X = Arg(0).IntValue();
    int64_t Y = Arg(1).IntValue();
    // INT64_MIN divided by -1 goes to the float path because its quotient does not fit 64 bits;
    // the integer quotient truncates toward zero, so DIV(-7, 2) gives -3.
    if ((Arg(0).Kind() == resInt || RpRoundToInt64(A, X)) && (Arg(1).Kind() == resInt || RpRoundToInt64(B, Y)) &&
        !(X == std::numeric_limits<int64_t>::min() && Y == -1))
        Result.SetInt(X / Y);
    else
        // Past 64 bits, in the arguments or the quotient: a float.
        SetWhole(Result, std::trunc(A / B));
}

std::string TRpEvDivFunction::FunctionDescription() const
{
    return Described("DIV(<X>, <Y>) | ", SRpDivDesc);
}

// ------------------------------------------------------ TYPEOF, FORMATNUMERIC

void TRpEvTypeOfFunction::Calculate(TRpEvResult& Result)
{
    if (ArgumentCount() != 1) {
        SetWrongArguments(Result, "TypeOf");
        return;
    }
    static const char* const Names[] = {"INTEGER", "FLOAT", "STRING", "BOOLEAN", "ERROR"};
    // Names is indexed by the result's kind, so its order has to follow that of the kinds:
    // integer, double, string, boolean, error.
    Result.SetString(Names[Arg(0).Kind()]);
}

std::string TRpEvTypeOfFunction::FunctionDescription() const
{
    return Described("TYPEOF(<Exp>)|", SRpTypeofDesc);
}

void TRpEvFormatNumericFunction::Calculate(TRpEvResult& Result)
{
    if (ArgumentCount() != 2 || Arg(0).Kind() != resString || !Arg(1).IsNumber()) {
        Result.SetError({});
        return;
    }
    const double Number = Arg(1).Number();
    // Infinity and NaN get the format error message; a finite number goes to FormatFloat with the
    // text as its format.
    if (!std::isfinite(Number))
        Result.SetError(LoadResString(SRpInvalidFormatnumeric));
    else
        Result.SetString(FormatFloat(std::string(Arg(0).Text()), Number));
}

std::string TRpEvFormatNumericFunction::FunctionDescription() const
{
    return Described("FORMATNUMERIC(<F>,<N>)|", SRpFormatNumericDesc);
}

// ------------------------------------------------------------ trigonometry

namespace {

// One numeric argument into F; an error without a message otherwise, and
// where F gives no number.
template <class F>
void Trigonometric(const TRpEvElementFunction& Function, TRpEvResult& Result, F Compute)
{
    double Value = 0;
    // Compute fills Value and returns false where it has no result, which becomes an error with an
    // empty message.
    if (Function.ArgumentCount() == 1 && Function.Argument(0).IsNumber() &&
        Compute(Function.Argument(0).Number(), Value))
        Result.SetDouble(Value);
    else
        Result.SetError({});
}

}  // namespace

void TRpEvArcCosFunction::Calculate(TRpEvResult& Result)
{
    Trigonometric(*this, Result, [](double X, double& Y) {
        // A negated range test, so a NaN, which fails both comparisons, is rejected too.
        if (!(X >= -1 && X <= 1))
            return false;
        Y = std::acos(X);
        return true;
    });
}

std::string TRpEvArcCosFunction::FunctionDescription() const
{
    return Described("ARCCOS(<X>)|", SRpArcCosDesc);
}

void TRpEvCosFunction::Calculate(TRpEvResult& Result)
{
    // The map from NumberMap serves as the computation, so Calculate and NumberMap use the same
    // function.
    Trigonometric(*this, Result, NumberMap());
}

TRpEvElementFunction::TNumberMap TRpEvCosFunction::NumberMap() const
{
    return &RpCosOf;
}

std::string TRpEvCosFunction::FunctionDescription() const
{
    return Described("COS(<X>)|", SRpCosDesc);
}

void TRpEvSinFunction::Calculate(TRpEvResult& Result)
{
    // As for COS, Calculate runs the same map that NumberMap returns.
    Trigonometric(*this, Result, NumberMap());
}

TRpEvElementFunction::TNumberMap TRpEvSinFunction::NumberMap() const
{
    return &RpSinOf;
}

std::string TRpEvSinFunction::FunctionDescription() const
{
    return Described("SIN(<X>)|", SRpSinDesc);
}

void TRpEvTanFunction::Calculate(TRpEvResult& Result)
{
    Trigonometric(*this, Result, [](double X, double& Y) {
        // No domain check: every numeric argument is passed to std::tan.
        Y = std::tan(X);
        return true;
    });
}

std::string TRpEvTanFunction::FunctionDescription() const
{
    return Described("TAN(<X>)|", SRpTanDesc);
}

void TRpEvCoTanFunction::Calculate(TRpEvResult& Result)
{
    Trigonometric(*this, Result, [](double X, double& Y) {
        const double Tangent = std::tan(X);
        // Only an exact zero tangent is refused; at X = 0 the tangent is 0, so an error is given.
        if (Tangent == 0)
            return false;
        Y = 1 / Tangent;
        return true;
    });
}

std::string TRpEvCoTanFunction::FunctionDescription() const
{
    return Described("COTAN(<X>)|", SRpCoTanDesc);
}
