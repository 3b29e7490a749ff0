// The built-in functions of report expressions, the aggregates across
// records and the function registry.
#include "tests/report/ExprRig.h"

#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <limits>

using namespace exprtest;

namespace {

// The error result expected by rows where the call must fail, such as an argument of the wrong
// kind (FRAC('x')) or one outside the function's domain (ARCCOS(2)).
const TRpEvResult NoMessage = E("");

}  // namespace

// IF evaluates only the branch its condition picks, so the 1/0 in the untaken branch gives no
// error, and the two branches may differ in kind; the condition must be boolean and both branches
// must be present. COPY counts from 1: COPY('report', 3, 2) starts at the third character and
// takes two, giving "po". A start of 0 acts as 1, a count past the end stops there, a start past
// the end or a negative count gives empty text, and a float start fails.
TEST(Functions, ScalarFunctions)
{
    // DIV rounds each operand to an integer, halves to even, then divides with truncation toward
    // zero: DIV(2.5, 1) is 2 / 1 = 2, DIV(7.5, 2) is 8 / 2 = 4, DIV(-7, 2) is -3, and DIV(1, 0.4)
    // divides by the 0 that 0.4 rounds to. INT also truncates toward zero (-7.9 gives -7), and
    // FRAC keeps the sign (-2.75 gives -0.75). TYPEOF reports an error operand as the kind ERROR
    // instead of failing, and FORMATNUMERIC refuses a value overflowed to infinity by 1E308*10.
    CheckTable({
        {"IF(3 > 2, 'a', 1/0)", S("a")},
        {"IF(1 = 1, 'a', 'b')", S("a")},
        {"IF(1 = 2, 'a', 2.5)", F(2.5)},
        {"IF(1, 2, 3)", E("Wrong arguments for IF")},
        {"IF(TRUE, 2)", E("Wrong arguments for IF")},
        {"STR(3)", S("3")},
        {"STR(-2147483647-1)", S("-2147483648")},
        {"STR(2.5)", S("2.5")},
        {"STR(TRUE)", S("True")},
        {"STR('x')", E("Conversion error")},
        {"STR(1, 2)", E("Conversion error")},
        {"COPY('report', 3, 2)", S("po")},
        {"COPY('abcdef', 2, 3)", S("bcd")},
        {"COPY('abc', 0, 2)", S("ab")},
        {"COPY('abc', 2, 99)", S("bc")},
        {"COPY('abc', 5, 2)", S("")},
        {"COPY('abc', 2, -1)", S("")},
        {"COPY('abc', 2.0, 1)", NoMessage},
        {"COPY('h\xC3\xA9llo', 2, 3)", S("\xC3\xA9ll")},   // characters, not bytes
        {"TRUE", B(true)},
        {"TRUE()", B(true)},
        {"FALSE", B(false)},
        {"TRUE(1)", E("Too many arguments")},
        {"INT(-7.9)", I(-7)},
        {"INT(-2.7)", I(-2)},
        {"INT(5)", I(5)},
        {"INT('5')", E("Wrong arguments for INT")},
        {"FRAC(2.5)", F(0.5)},
        {"FRAC(-2.75)", F(-0.75)},
        {"FRAC(3)", F(0)},
        {"FRAC('x')", NoMessage},
        {"SQRT(16)", F(4)},
        {"SQRT(-1)", E("Invalid argument to SQRT function")},
        {"DIV(9, 4)", I(2)},
        {"DIV(2.5, 1)", I(2)},   // halves to even
        {"DIV(7, 2)", I(3)},
        {"DIV(-7, 2)", I(-3)},
        {"DIV(7.5, 2)", I(4)},
        {"DIV(1, 0)", E("Division by Zero")},
        {"DIV(1, 0.4)", E("Division by Zero")},
        {"DIV('a', 1)", E("Wrong arguments for DIV")},
        {"TYPEOF('x')", S("STRING")},
        {"TYPEOF(1)", S("INTEGER")},
        {"TYPEOF(1/2)", S("FLOAT")},
        {"TYPEOF(1 < 2)", S("BOOLEAN")},
        {"TYPEOF(1/0)", S("ERROR")},
        {"TYPEOF()", E("Wrong arguments for TypeOf")},
        {"FORMATNUMERIC('0.0', 2.25)", S("2.3")},
        {"FORMATNUMERIC('0.00', 3.14159)", S("3.14")},
        {"FORMATNUMERIC('#,##0', 1234567)", S("1,234,567")},
        {"FORMATNUMERIC('0', 1E308*10)", E("Invalid format or value specified")},
        {"FORMATNUMERIC(1, 2)", NoMessage},
        {"ARCCOS(1)", F(0)},
        {"ARCCOS(2)", NoMessage},
        {"COS(0)", F(1)},
        {"SIN(0)", F(0)},
        {"TAN(0)", F(0)},
        {"COTAN(1)", F(1 / std::tan(1.0))},
        {"COTAN(0)", NoMessage},
        {"COS('x')", NoMessage},
    });
}

// PRETTY raises the first character and lowers all the rest, so 'hELLO wORLD' gives 'Hello world'
// rather than a capital for each word, and empty text stays empty. A non-string argument fails,
// and a wrong argument count reports a missing argument even when there are too many (LOWER with
// two). An error argument passes its own message through, as PRETTY(1/0) shows.
TEST(Functions, TextFunctionsChangeCharacters)
{
    CheckTable({
        {"UPPER('stra\xC3\x9F" "e')", S("STRASSE")},
        {"LOWER('\xC3\x89T\xC3\x89')", S("\xC3\xA9t\xC3\xA9")},
        {"PRETTY('hELLO wORLD')", S("Hello world")},
        {"PRETTY('\xC3\xA9LAN')", S("\xC3\x89lan")},
        {"PRETTY('')", S("")},
        {"UPPER(1)", NoMessage},
        {"UPPER()", E("Missing argument for UPPER")},
        {"LOWER('a', 'b')", E("Missing argument for LOWER")},
        {"PRETTY(1/0)", E("Cannot divide by 0")},
    });
}

TEST(Functions, TimeAndDateReadTheClock)
{
    const TDateTime Fixed = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    // The clock returns Fixed from here on, so the expected texts come from the same TimeToStr and
    // DateToStr formatting of that moment; TIME takes no arguments.
    SetNowOverride([Fixed] { return Fixed; });
    CheckTable({
        {"TIME", S(TimeToStr(Fixed))},
        {"DATE", S(DateToStr(Fixed))},
        {"TIME(1)", NoMessage},
    });
    // Clears the override set above before the test returns.
    SetNowOverride({});
}

// ----------------------------------------------------------------- aggregates

namespace {

// An aggregate expression over the environment constant X, fed one record at
// a time: X takes the value, then one aggregation pass.
class TAggregateRig {
public:
    // X is defined and the environment prepared before the evaluator is bound to it and parses
    // Expression, which names X; Reset then puts the totals at their start before the first pass.
    explicit TAggregateRig(const std::string& Expression)
    {
        Env.AddFunction("X", "0");
        Env.Prepare();
        Eval.SetEnvironment(&Env);
        Eval.Prepare(Expression);
        Eval.Reset();
    }
    // Runs before the members are destroyed, and Eval goes before Env because it is declared after
    // it.
    ~TAggregateRig() { Env.Unprepare(); }

    // Each value becomes X for one aggregation pass, in order, and Value then reads the
    // accumulated result without a pass of its own. For SUM(X) over 10, 20 and 30 the passes add
    // up to 60; with no values the result is whatever Reset left.
    TRpEvResult Over(std::initializer_list<TRpEvResult> Values)
    {
        for (const TRpEvResult& V : Values) {
            Env.UpdateConstant("X", V);
            Eval.DoAggregate();
        }
        return Eval.Value();
    }

    // Holds the constant X that Over sets before each pass; the constructor binds Eval to it.
    TRpEvEnvironment Env;
    TRpEvaluator Eval;
};

}  // namespace

TEST(Aggregates, TotalsAcrossRecords)
{
    struct Case {
        const char* Expression;
        // The X of each record, in the order the passes take them.
        std::initializer_list<TRpEvResult> Values;
        TRpEvResult Expected;
    };
    // SUM skips booleans and errors (1, TRUE, an error and 2 give 3) but fails on text. The total
    // is kept in 64 bits, so 2147483647 + 1 stays an integer; past the 64-bit maximum it goes on
    // as a float, so adding -4096 afterwards gives 2^63 - 4096, and three times 4e18 gives 1.2e19,
    // whose AVERAGE is 4e18. MAX and MIN compare mixed integers and floats, texts and booleans.
    // MAX over nothing gives integer 0, AVERAGE over nothing float 0, and COUNT counts passes
    // whatever X holds.
    const Case Cases[] = {
        {"SUM(X)", {I(10), I(20), I(30)}, I(60)},
        {"SUM(X)", {I(1), I(2), I(3)}, I(6)},
        {"SUM(X)", {}, I(0)},
        {"SUM(X)", {I(1), F(2.5)}, F(3.5)},   // integers and floats mix as in the operators
        {"SUM(X)", {F(0.5), I(2)}, F(2.5)},
        {"SUM(X)", {I(1), B(true), E("skipped"), I(2)}, I(3)},
        {"SUM(X)", {I(1), S("x"), I(2)}, NoMessage},
        {"SUM(X)", {S("x")}, NoMessage},
        {"SUM(X)", {I(2147483647), I(1)}, I(2147483648)},
        // Past 64 bits the total goes on as a float, as the database's does.
        {"SUM(X)", {I(std::numeric_limits<int64_t>::max()), I(1)}, F(9223372036854775808.0)},
        {"SUM(X)", {I(std::numeric_limits<int64_t>::max()), I(1), I(-4096)}, F(9223372036854771712.0)},
        {"SUM(X)", {I(4000000000000000000), I(4000000000000000000), I(4000000000000000000)}, F(1.2e19)},
        {"AVERAGE(X)", {I(4000000000000000000), I(4000000000000000000), I(4000000000000000000)}, F(4e18)},
        {"AVERAGE(X)", {I(10), I(20), I(30)}, F(20)},
        {"AVERAGE(X)", {I(1), I(2), I(3)}, F(2)},
        {"AVERAGE(X)", {}, F(0)},
        {"AVERAGE(X)", {I(1), S("x")}, NoMessage},
        {"MAX(X)", {I(3), I(8), I(5)}, I(8)},
        {"MAX(X)", {S("b"), S("a"), S("c")}, S("c")},
        {"MAX(X)", {I(3), F(8.5), I(5)}, F(8.5)},
        {"MAX(X)", {F(1.5), I(1)}, F(1.5)},
        {"MAX(X)", {B(false), B(true)}, B(true)},
        {"MAX(X)", {}, I(0)},
        {"MIN(X)", {S("kiwi"), S("fig")}, S("fig")},
        {"MIN(X)", {I(3), I(1), I(2)}, I(1)},
        {"MIN(X)", {B(true), B(false)}, B(false)},
        {"MIN(X)", {I(2), E("skipped"), I(1)}, I(1)},
        {"COUNT", {I(0), I(0)}, I(2)},
        {"SUM(X) + COUNT", {I(5), I(7)}, I(14)},
    };
    for (const Case& C : Cases) {
        // A fresh rig per case, so no total carries over from one case to the next.
        TAggregateRig Rig(C.Expression);
        EXPECT_TRUE(Rig.Eval.GetIsAggreg()) << C.Expression;
        // Lists the fed values for the failure message, each followed by "; ".
        std::string Fed;
        for (const TRpEvResult& V : C.Values)
            Fed += Describe(V) + "; ";
        EXPECT_TRUE(SameValue(Rig.Over(C.Values), C.Expected)) << C.Expression << " over " << Fed;
    }
}

TEST(Aggregates, ValueReportsTheTotalAndResetStartsAgain)
{
    TAggregateRig Rig("COUNT");
    // Value can be read again and again without changing the count; Reset brings it back to 0, and
    // the passes after it count from there.
    Rig.Over({I(0), I(0)});
    EXPECT_TRUE(SameValue(Rig.Eval.Value(), I(2)));   // a plain pass does not count
    EXPECT_TRUE(SameValue(Rig.Eval.Value(), I(2)));
    Rig.Eval.Reset();
    EXPECT_TRUE(SameValue(Rig.Eval.Value(), I(0)));
    EXPECT_TRUE(SameValue(Rig.Over({I(0), I(0), I(0)}), I(3)));

    TAggregateRig Sum("SUM(X)");
    EXPECT_TRUE(SameValue(Sum.Over({I(4), I(5)}), I(9)));
    // Changing X without a pass leaves the SUM at 9.
    Sum.Env.UpdateConstant("X", I(100));
    EXPECT_TRUE(SameValue(Sum.Eval.Value(), I(9)));
    Sum.Eval.Reset();
    EXPECT_TRUE(SameValue(Sum.Over({I(1)}), I(1)));
    // Preparing again starts from the constructor's state.
    Sum.Eval.Prepare("AVERAGE(X)");
    EXPECT_TRUE(SameValue(Sum.Eval.Value(), F(0)));

    // COUNT takes no argument, so COUNT(1) fails.
    CheckTable({
        {"COUNT(1)", E("COUNT - Too many arguments")},
        {"SUM(1, 2)", I(0)},   // no aggregation pass yet
    });
    // An aggregate given an extra argument still gives 0 after a pass over 1, for SUM and MAX
    // alike, and MAX's evaluator then reports GetAggregate as false.
    TAggregateRig Wrong("SUM(X, 1)");
    EXPECT_TRUE(SameValue(Wrong.Over({I(1)}), I(0)));
    TAggregateRig WrongMax("MAX(X, 1)");
    EXPECT_TRUE(SameValue(WrongMax.Over({I(1)}), I(0)));
    EXPECT_FALSE(WrongMax.Eval.GetAggregate());
}

// ------------------------------------------------------------------- registry

TEST(FunctionLibrary, RegistersTheBuiltInsInOrder)
{
    // Pairs each built-in's name with its argument codes in registration order; the codes are
    // compared as text.
    struct Entry {
        const char* Name;
        const char* Codes;
    };
    const Entry Expected[] = {
        {"IF", "5BVV"},  {"STR", "7N"},     {"UPPER", "7S"},  {"LOWER", "7S"},   {"PRETTY", "7S"},
        {"TIME", "1"},   {"DATE", "1"},     {"COPY", "7SNN"}, {"SUM", "3N"},     {"COUNT", "3"},
        {"MAX", "3V"},   {"MIN", "3N"},     {"AVERAGE", "3N"}, {"TRUE", "5"},    {"FALSE", "5"},
        {"INT", "2N"},   {"FRAC", "2N"},    {"SQRT", "2N"},   {"DIV", "2NN"},    {"TYPEOF", "6N"},
        {"FORMATNUMERIC", "7SN"}, {"ARCCOS", "2N"}, {"COS", "2N"}, {"SIN", "2N"}, {"TAN", "2N"},
        {"COTAN", "2N"},
    };
    const TRpFunctionLibrary* Library = RpFunctionLibrary();
    // Count may exceed 26 once other functions are registered, as
    // RegisteredFunctionsJoinTheLanguage does with TWICE, so the loop checks only the first 26
    // entries.
    ASSERT_GE(Library->Count(), 26);
    for (int i = 0; i < 26; ++i) {
        const TRpLibraryEntry* Entry = Library->GetEntry(i);
        ASSERT_NE(Entry, nullptr);
        EXPECT_EQ(Entry->Name(), Expected[i].Name) << i;
        EXPECT_EQ(Entry->ArgumentCodes(), Expected[i].Codes) << Entry->Name();
        // Each built-in entry reports the vendor name from the resource string.
        EXPECT_EQ(Entry->Vendor(), LoadResString(SRpVendorName));
        // Every class's instances report what it was registered with.
        const std::unique_ptr<TRpEvElement> Made = Library->GetFunction(Expected[i].Name);
        const auto* Function = dynamic_cast<const TRpEvElementFunction*>(Made.get());
        ASSERT_NE(Function, nullptr) << Entry->Name();
        EXPECT_EQ(Function->FunctionName(), Entry->Name());
        EXPECT_EQ(Function->FunctionDescription(), Entry->Description());
    }
    // Entries 0, 11 and 18 are IF, MIN and DIV in the table above; their descriptions are checked
    // word for word, spacing included.
    EXPECT_EQ(Library->GetEntry(0)->Description(),
              "IF(<Exp>, <X>, <Y>)|Returns <X> or <Y> depending on the boolean expression <Exp>");
    EXPECT_EQ(Library->GetEntry(11)->Description(), "MIN( <V>) | Returns the lowest <X>");
    EXPECT_EQ(Library->GetEntry(18)->Description(), "DIV(<X>, <Y>) | Integer division of <X> by <Y>");
    // An index below 0 gives null, and names are found regardless of case, so "formatnumeric"
    // finds entry 20.
    EXPECT_EQ(Library->GetEntry(-1), nullptr);
    EXPECT_EQ(Library->IndexOf("formatnumeric"), 20);
    // An unknown name gives an error element rather than null, and its message names the function
    // asked for.
    const std::unique_ptr<TRpEvElement> Unknown = Library->GetFunction("NOSUCH");
    ASSERT_NE(dynamic_cast<TRpEvElementError*>(Unknown.get()), nullptr);
    EXPECT_EQ(static_cast<TRpEvElementError*>(Unknown.get())->Message(), "Unknown function : NOSUCH");
}

namespace {

// A function of the program's own: twice its numeric argument.
class TTwiceFunction : public TRpEvElementFunction {
public:
    void Calculate(TRpEvResult& Result) override
    {
        // Doubles a single integer argument; any other argument count or kind sets an error
        // result.
        if (ArgumentCount() == 1 && Arg(0).Kind() == resInt)
            Result.SetInt(2 * Arg(0).IntValue());
        else
            Result.SetError({});
    }
    std::string FunctionName() const override { return "TWICE"; }
    std::string FunctionArguments() const override { return "7N"; }
};

}  // namespace

TEST(FunctionLibrary, RegisteredFunctionsJoinTheLanguage)
{
    // Adds TWICE to the library that RpFunctionLibrary returns, where IndexOf then finds it.
    RegisterRpFunctionEx(RpFunctionClass<TTwiceFunction>);
    const TRpFunctionLibrary* Library = RpFunctionLibrary();
    const TRpLibraryEntry* Entry = Library->GetEntry(Library->IndexOf("TWICE"));
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Description(), "TWICE");   // FunctionDescription defaults to the name
    EXPECT_EQ(Entry->ArgumentCodes(), "7N");
    // The name is matched regardless of case, and one call can take another's result:
    // TWICE(TWICE(2)) + 1 is 2 * (2 * 2) + 1 = 9.
    CheckTable({
        {"twice(21)", I(42)},
        {"TWICE(TWICE(2)) + 1", I(9)},
    });
}
