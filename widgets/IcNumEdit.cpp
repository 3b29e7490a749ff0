#include "widgets/IcNumEdit.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/core/SysUtils.h"
#include "widgets/_icproc.h"

#include <algorithm>

#include <charconv>
#include <cctype>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

const float Factors[12] = {1e18f, 1e15f, 1e12f, 1e9f, 1e6f, 1e3f,
                           1e-3f, 1e-6f, 1e-9f, 1e-12f, 1e-15f, 1e-18f};

const TBaseProperties& EBase(TEditBase Base)
{
    static const TBaseProperties Table[4] = {
        {"01", false, false, "", -2147483647.0L, 2147483647.0L},
        {"0123456789abcdefABCDEF", false, false, "", -2147483647.0L, 2147483647.0L},
        {std::string("0123456789") + IcDecimalSeparator + IcThousandSeparator, true, true, "+-",
         -1.7e308L, 1.7e308L},
        {std::string("0123456789") + IcThousandSeparator, false, true, "+-", -2147483647.0L,
         2147483647.0L},
    };
    return Table[Base <= ebInt ? Base : ebFloat];
}

namespace {

bool isIn(char C, const std::string& Set) { return Set.find(C) != std::string::npos; }
bool isIn(char C, const char* Set) { return C != '\0' && std::string(Set).find(C) != std::string::npos; }

// Optional sign, digits with at most one decimal separator (a digit or the
// separator must be there), then optionally an exponent letter with an
// optional sign and digits (none counts as 0).
bool convertFloat(const std::string& S, long double& Result)
{
    size_t i = 0;
    std::string norm;
    if (i < S.size() && (S[i] == '+' || S[i] == '-'))
        norm += S[i++];
    bool digits = false;
    bool separator = false;
    for (; i < S.size(); ++i) {
        const char c = S[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            norm += c;
        } else if (c == IcDecimalSeparator && !separator) {
            separator = true;
            norm += '.';
        } else {
            break;
        }
    }
    if (!digits && !separator)
        return false;
    if (!digits)
        norm += '0';
    if (i < S.size() && (S[i] == 'e' || S[i] == 'E')) {
        ++i;
        std::string exp;
        if (i < S.size() && (S[i] == '+' || S[i] == '-'))
            exp += S[i++];
        bool expDigits = false;
        for (; i < S.size() && S[i] >= '0' && S[i] <= '9'; ++i) {
            exp += S[i];
            expDigits = true;
        }
        if (expDigits) {
            norm += 'e';
            norm += exp;
        }
    }
    if (i != S.size())
        return false;
    long double v = 0;
    const char* first = norm.data();
    if (*first == '+')
        ++first;
    const auto r = std::from_chars(first, norm.data() + norm.size(), v);
    if (r.ec != std::errc() || r.ptr != norm.data() + norm.size() || !std::isfinite(v))
        return false;
    Result = v;
    return true;
}

// Optional sign and decimal digits within 32 bits, or "$" and at most eight
// significant hexadecimal digits (taken as the 32-bit pattern).
bool convertInt(const std::string& S, long double& Result)
{
    if (!S.empty() && S[0] == '$') {
        uint64_t v = 0;
        if (S.size() == 1)
            return false;
        for (size_t i = 1; i < S.size(); ++i) {
            const int d = HexDigitValue(S[i]);
            if (d < 0)
                return false;
            v = v * 16 + static_cast<uint64_t>(d);
            if (v > 0xFFFFFFFFull)
                return false;
        }
        Result = static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    }
    size_t i = 0;
    bool negative = false;
    if (i < S.size() && (S[i] == '+' || S[i] == '-'))
        negative = S[i++] == '-';
    if (i == S.size())
        return false;
    int64_t v = 0;
    for (; i < S.size(); ++i) {
        if (S[i] < '0' || S[i] > '9')
            return false;
        v = v * 10 + (S[i] - '0');
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return false;
    Result = static_cast<long double>(v);
    return true;
}

// Binary digits within 32 bits (leading zeros do not count).
bool convertBin(const std::string& S, long double& Result)
{
    const size_t first = S.find('1');
    if (first != std::string::npos && S.size() - first > 32)
        return false;
    Result = IcBinToInt(S);
    return true;
}

// Where the commas of Text[Start..End] (1-based) stand when any of them
// groups no thousands: First and Last are the first and last ',', and
// Unfinished says more digits typed at the end of Text would make them
// thousands groups after all ("2,", "12,34", "1,000,5"). First is 0 when the
// commas are well placed or there are none.
struct TStrayCommas {
    int First = 0;
    int Last = 0;
    bool Unfinished = false;
};

// Every ',' is stray when AnyComma; else any ',' outside the whole part
// (after the decimal point, in the exponent) or in a whole part that is not
// 1 to 3 digits followed by groups of ',' and 3 digits. A first group that
// begins with 0 ("0,250", "00,500", "-0,001") is a decimal comma, never
// thousands.
TStrayCommas strayCommas(const std::string& Text, int Start, int End, bool AnyComma)
{
    auto at = [&](int Pos) { return Text[static_cast<size_t>(Pos - 1)]; };
    TStrayCommas stray;
    for (int k = Start; k <= End; ++k) {
        if (at(k) == IcThousandSeparator) {
            stray.First = stray.First ? stray.First : k;
            stray.Last = k;
        }
    }
    if (!stray.First || AnyComma)
        return stray;
    int i = Start;
    if (i <= End && (at(i) == '+' || at(i) == '-'))
        ++i;
    const int whole = i;
    int group = 0;          // digits in the group being read
    bool grouped = false;   // a ',' came before it
    for (; i <= End && (std::isdigit(static_cast<unsigned char>(at(i))) || at(i) == IcThousandSeparator); ++i) {
        if (at(i) != IcThousandSeparator) {
            ++group;
            continue;
        }
        if (group == 0 || group > 3 || (grouped && group != 3) || (!grouped && at(whole) == '0'))
            return stray;
        grouped = true;
        group = 0;
    }
    if (group == 3 && stray.Last < i)
        return {};
    // The groups end the text, the last one short of three digits.
    stray.Unfinished = grouped && group < 3 && i > End && End == static_cast<int>(Text.size());
    return stray;
}

}  // namespace

std::string IcCommaRefusal(const std::string& Text)
{
    const std::string Why = LocaleUsesDecimalComma()
                                ? "'.' is the decimal point in this program (2.5), also where the system "
                                  "writes decimal commas; write thousands without ',' (1000)."
                                : "'.' is the decimal point (2.5); a ',' only separates thousands (1,000).";
    return "\"" + Text + "\" was not taken: " + Why + "\n" + IcRefusalEnd;
}

std::string IcNumberRefusal(const std::string& Text, const std::string& Marked)
{
    return "\"" + Text + "\" was not taken: it is not one number the field can hold (the marked \"" + Marked +
           "\" does not fit).\n" + IcRefusalEnd;
}

std::string IcLimitRefusal(const std::string& Text, const std::string& Limits)
{
    return "\"" + Text + "\" is past this field's limits: it takes values " + Limits + ".\n" + IcRefusalEnd;
}

std::string IcCheckRefusal(const std::string& Text, const std::string& Why)
{
    return "\"" + Text + "\" was not taken: " + Why + "\n" + IcRefusalEnd;
}

std::string IcBlankRefusal()
{
    return "No number was typed: this field takes a number.\nType one where it is marked: nothing is taken "
           "until then.";
}

TNumCheck IcCheckNumText(const std::string& Text, TEditBase EditBase)
{
    // Blanks around the number are no part of it; the marks still count in
    // the text as typed.
    const size_t first = Text.find_first_not_of(" \t");
    const size_t last = Text.find_last_not_of(" \t");
    if (!Text.empty() && (first != 0 || last + 1 != Text.size())) {
        TNumCheck check = IcCheckNumText(first == std::string::npos ? std::string()
                                                                    : Text.substr(first, last - first + 1),
                                         EditBase);
        if (check.MarkStart) {
            check.MarkStart += static_cast<int>(first);
            check.MarkEnd += static_cast<int>(first);
        }
        return check;
    }
    TNumCheck check;
    if (Text.empty()) {
        check.Empty = true;
        check.Good = true;
        return check;
    }
    const int len = static_cast<int>(Text.size());
    auto at = [&](int Pos) { return Text[static_cast<size_t>(Pos - 1)]; };

    int Start = 1;
    int End = len;
    long double factor = 1.0L;
    TEditBase entry = EditBase;
    switch (Text[0]) {
    case '!': entry = ebFloat; Start = 2; break;
    case '$': entry = ebHex; Start = 2; break;
    case '%': entry = ebInt; Start = 2; break;
    case '&': entry = ebBin; Start = 2; break;
    default: break;
    }
    const TBaseProperties& row = EBase(entry);

    // A multiplier suffix; outside the float base only the ones above 1.
    if (row.AllowMultiplier) {
        const size_t m = std::string(ValidMultipChars).find(Text.back());
        if (m != std::string::npos) {
            factor = Factors[m];
            if (entry == ebFloat || factor > 1.0L)
                --End;
            else
                factor = 1.0L;
        }
    }

    int firstBad = 0;
    int lastBad = 0;
    if (End >= Start) {
        // Mantissa, then the exponent.
        int i = Start;
        if (isIn(at(i), row.Signs))
            ++i;
        int expPos = 0;
        for (; i <= End; ++i) {
            const char c = at(i);
            if (row.AllowExp && isIn(c, ExpChars)) {
                expPos = i;
                break;
            }
            if (!isIn(c, row.ValidChars)) {
                if (!firstBad)
                    firstBad = i;
                lastBad = i;
            }
        }
        if (expPos) {
            int j = expPos + 1;
            if (j <= End && isIn(at(j), row.Signs))
                ++j;
            for (; j <= End; ++j) {
                if (!isIn(at(j), row.ValidChars)) {
                    if (!firstBad)
                        firstBad = j;
                    lastBad = j;
                }
            }
        }
        // Every decimal separator after the first is bad.
        int firstSurplus = 0;
        bool seen = false;
        for (int k = Start; k <= End; ++k) {
            if (at(k) != IcDecimalSeparator)
                continue;
            if (!seen) {
                seen = true;
                continue;
            }
            if (!firstSurplus)
                firstSurplus = k;
            if (k > lastBad)
                lastBad = k;
        }
        if (!firstBad)
            firstBad = firstSurplus;
    }
    if (firstBad) {
        check.MarkStart = firstBad;
        check.MarkEnd = lastBad;
        return check;
    }
    // A comma that groups no thousands could mean a decimal comma: "2,5"
    // is never read as 25.
    if (isIn(IcThousandSeparator, row.ValidChars)) {
        const TStrayCommas stray = strayCommas(Text, Start, End, LocaleUsesDecimalComma());
        if (stray.First) {
            check.MarkStart = stray.First;
            check.MarkEnd = stray.Last;
            check.CommaRefused = true;
            check.CommaUnfinished = stray.Unfinished;
            return check;
        }
    }

    std::string number = End >= Start ? Text.substr(static_cast<size_t>(Start - 1),
                                                     static_cast<size_t>(End - Start + 1))
                                      : std::string();
    const bool digitless = std::none_of(number.begin(), number.end(), [entry](char c) {
        return entry == ebHex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                              : std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    if (number.size() == 1 && isIn(number[0], row.Signs))
        number += '0';
    if (row.AllowExp && !number.empty() && isIn(number[0], ExpChars))
        number.insert(number.begin(), '1');
    if (row.AllowMultiplier && factor != 1.0L && number.empty())
        number = "1";
    number = IcRemoveSign(number, IcThousandSeparator);

    long double result = 0;
    bool converted = true;
    if (!number.empty()) {
        switch (entry) {
        case ebBin: converted = convertBin(number, result); break;
        case ebHex: converted = convertInt("$" + number, result); break;
        case ebFloat: converted = convertFloat(number, result); break;
        case ebInt: converted = convertInt(number, result); break;
        }
    }
    if (converted && factor != 1.0L)
        result *= factor;
    // What does not convert, or does not fit a double, is bad input like a
    // bad character: the whole number is marked.
    if (!converted || !std::isfinite(result) ||
        std::fabs(result) > static_cast<long double>(std::numeric_limits<double>::max())) {
        check.MarkStart = Start;
        check.MarkEnd = End >= Start ? End : len;
        return check;
    }
    check.Good = true;
    check.Result = result;
    check.NoDigit = digitless;
    return check;
}

// ------------------------------------------------------------ the controls

namespace {

int gBeeps = 0;

std::string hexDigits(int32_t Value, int Digits)
{
    static const char* hex = "0123456789ABCDEF";
    uint32_t v = static_cast<uint32_t>(Value);
    std::string s;
    do {
        s.insert(s.begin(), hex[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    if (Digits > 8)
        Digits = 8;
    if (static_cast<int>(s.size()) < Digits)
        s.insert(0, static_cast<size_t>(Digits) - s.size(), '0');
    return s;
}

// The binary rendering: DigitsBool is a minimum width, set bits are never
// dropped.
std::string binDigits(int32_t Value, int Digits)
{
    std::string s = IcIntToBin(Value, 0);
    const size_t width = IcIntToBin(Value, Digits).size();
    if (s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

}  // namespace

void IcBeep()
{
    ++gBeeps;
    Beep();
}

int IcBeepCount()
{
    return gBeeps;
}

class TIcNumEdit::TSkipChange {
public:
    explicit TSkipChange(TIcNumEdit* Edit) : FEdit(Edit), FOld(Edit->FSkipChange) { Edit->FSkipChange = true; }
    ~TSkipChange() { FEdit->FSkipChange = FOld; }
    TSkipChange(const TSkipChange&) = delete;
    TSkipChange& operator=(const TSkipChange&) = delete;

private:
    TIcNumEdit* FEdit;
    bool FOld;
};

TIcNumEdit::TIcNumEdit(TComponent* AOwner) : TCustomEdit(AOwner)
{
    FSuppressValueChanged = true;
    FIcInfo = LoadIcInfo();
    SetWidth(65);
    FEditBase = ebFloat;
    FDigitsBool = 0;
    FDigitsHex = 0;
    FFormatStr = "#0.#";
    SetText(std::string("0"));   // the first commit: value 0, no event
    if (FValueAsBool.empty())
        CheckEdit(true);
    FLastText.clear();
    SetColorDefault(clWindow);
    FColorError = clRed;
    FColorEditing = clLime;
    FIncrement = 1.0f;
    FEditorEnabled = true;
}

void TIcNumEdit::WriteText(const std::string& S)
{
    TCustomEdit::SetText(S);
}

std::string TIcNumEdit::Rendering() const
{
    if (FNoValue)
        return std::string();
    switch (FEditBase) {
    case ebBin: return FValueAsBool;
    case ebHex: return FValueAsHex;
    case ebInt: return IntToStr(FValueAsInt);
    case ebFloat: break;
    }
    return FormatFloat(FFormatStr, FValue);
}

bool TIcNumEdit::WantsKey(uint16_t Key) const
{
    // Enter commits and Esc restores the field instead of closing the dialog.
    return Key == VK_RETURN || Key == VK_ESCAPE;
}

void TIcNumEdit::SetState(TNumEditState Value)
{
    if (Value == FState)
        return;
    FState = Value;
    switch (FState) {
    case esNormal: SetColor(FColorDefault); break;
    case esEditing: SetColor(FColorEditing); break;
    case esError:
        SetColor(FColorError);
        Repaint();
        IcBeep();
        break;
    }
}

void TIcNumEdit::Limit()
{
    if (OnLimit)
        OnLimit(this);
}

void TIcNumEdit::SetLimitUp(bool Value)
{
    if (Value != FLimitUp) {
        FLimitUp = Value;
        Limit();
    }
}

void TIcNumEdit::SetLimitLo(bool Value)
{
    if (Value != FLimitLo) {
        FLimitLo = Value;
        Limit();
    }
}

void TIcNumEdit::UpdateLimitFlags()
{
    SetLimitUp(FOptions.Contains(eoLimitMax) && FValue >= FMaxValue);
    SetLimitLo(FOptions.Contains(eoLimitMin) && FValue <= FMinValue);
}

bool TIcNumEdit::CheckEdit(bool Commit)
{
    return CheckText(Commit ? TCheck::Commit : TCheck::Typing) != neRefused;
}

TNumEntry TIcNumEdit::CommitEntry()
{
    return CheckText(TCheck::Entry);
}

void TIcNumEdit::MarkRefused()
{
    CheckText(TCheck::Mark);
}

TNumEntry TIcNumEdit::HoldEntry()
{
    return CheckText(TCheck::Hold);
}

void TIcNumEdit::RestoreValue()
{
    FToldFor.reset();
    if (FState == esNormal)
        return;
    {
        TSkipChange skip(this);
        WriteText(Rendering());
    }
    // A blank is being edited, as ever.
    SetState(FNoValue ? esEditing : esNormal);
}

void TIcNumEdit::ClearValue()
{
    FNoValue = true;
    FToldFor.reset();
    WriteText(std::string());
    SetState(esEditing);
}

TNumEntry TIcNumEdit::CheckText(TCheck How)
{
    const std::string text = Text();
    const TNumCheck check = IcCheckNumText(text, FEditBase);
    // A field that holds its entries takes blanks alone, or a sign or a
    // point with no digit, for no entry: an entry of nothing is refused,
    // not taken as 0.
    if (text.empty() || (FHoldsEntries && NoEntry(check))) {
        if (FHoldsEntries && (How == TCheck::Entry || How == TCheck::Mark)) {
            Refuse(How, 1, static_cast<int>(text.size()),
                   FNoValue && !FNoValueRefusal.empty() ? FNoValueRefusal : IcBlankRefusal());
            return neRefused;
        }
        SetState(esEditing);
        return neTaken;
    }
    // While typing, bad text is shown but never selected: the next key
    // would replace the selection, and "2,5" would become 25 or "2.5.1"
    // 2.51 behind the user's back. Commas that digits to come may still
    // make thousands are no error yet.
    if (!check.Good && How == TCheck::Typing) {
        SetState(check.CommaUnfinished ? esEditing : esError);
        return neRefused;
    }
    if (!check.Good) {
        const std::string Marked = text.substr(static_cast<size_t>(check.MarkStart - 1),
                                               static_cast<size_t>(check.MarkEnd - check.MarkStart + 1));
        Refuse(How, check.MarkStart, check.MarkEnd,
               check.CommaRefused ? IcCommaRefusal(text) : IcNumberRefusal(text, Marked));
        return neRefused;
    }
    // The user's number past the limits is refused as it stands: the limit
    // in its place would be a value nobody typed.
    const auto Entered = static_cast<double>(check.Result);
    const bool Past = (FOptions.Contains(eoLimitMin) && Entered < FMinValue) ||
                      (FOptions.Contains(eoLimitMax) && Entered > FMaxValue);
    if (How == TCheck::Entry || How == TCheck::Mark || How == TCheck::Hold) {
        const std::string Why = Past || !FEntryCheck ? std::string() : FEntryCheck(Entered);
        if (Past || !Why.empty()) {
            Refuse(How, 1, static_cast<int>(text.size()),
                   Past ? IcLimitRefusal(text, LimitsText()) : IcCheckRefusal(text, Why));
            return neRefused;
        }
    }
    FToldFor.reset();
    if (How == TCheck::Mark)
        return neTaken;
    SetState(text == FLastText || How != TCheck::Typing ? esNormal : esEditing);
    if (How == TCheck::Typing)
        return neTaken;
    SetText(CheckValue(Entered));
    return neTaken;
}

void TIcNumEdit::Refuse(TCheck How, int MarkStart, int MarkEnd, const std::string& Message)
{
    SetState(esError);
    if (How != TCheck::Hold && Enabled() && Visible() && CanFocus() && !Focused())
        SetFocus();
    SetSelStart(MarkStart - 1);
    SetSelLength(MarkEnd - MarkStart + 1);
    // Typing goes on in red; an entry that was to be taken is refused with
    // the reason, once; refused again it beeps.
    if (How == TCheck::Entry && !Tell(Text(), Message))
        IcBeep();
}

bool TIcNumEdit::Tell(const std::string& Entry, const std::string& Message)
{
    if (FToldFor == Entry)
        return false;
    FToldFor = Entry;
    MessageDlg(Message, mtError, TMsgDlgButtons{mbOK});
    return true;
}

std::string TIcNumEdit::LimitsText() const
{
    auto Shown = [this](double x) {
        switch (FEditBase) {
        case ebBin: return binDigits(IcRound(x), FDigitsBool);
        case ebHex: return hexDigits(IcRound(x), FDigitsHex);
        case ebInt: return IntToStr(IcRound(x));
        case ebFloat: break;
        }
        return FloatToStr(x);
    };
    const bool Low = FOptions.Contains(eoLimitMin);
    const bool High = FOptions.Contains(eoLimitMax);
    if (Low && High)
        return "from " + Shown(FMinValue) + " to " + Shown(FMaxValue);
    return Low ? "from " + Shown(FMinValue) + " up" : "up to " + Shown(FMaxValue);
}

long double TIcNumEdit::CheckValue(double x)
{
    long double r = x;
    if (FOptions.Contains(eoLimitMin)) {
        SetLimitLo(x <= FMinValue);
        if (x <= FMinValue)
            r = FMinValue;
    }
    if (FOptions.Contains(eoLimitMax)) {
        SetLimitUp(x >= FMaxValue);
        if (x >= FMaxValue)
            r = FMaxValue;
    }
    return r;
}

void TIcNumEdit::SetText(long double x)
{
    FNoValue = false;
    const TBaseProperties& row = EBase(FEditBase);
    if (std::isnan(x))
        x = 0;
    x = std::clamp(x, row.Min, row.Max);
    FValue = static_cast<double>(x);
    FValueAsSingle = static_cast<float>(std::clamp(x, -3.4e38L, 3.4e38L));
    FValueAsInt = IcRound(std::clamp(x, -2147483647.0L, 2147483647.0L));
    FValueAsHex = hexDigits(FValueAsInt, FDigitsHex);
    FValueAsBool = binDigits(FValueAsInt, FDigitsBool);
    const std::string text = Rendering();
    if (text != Text())
        WriteText(text);
    SetState(esNormal);
    if (FSuppressValueChanged)
        FSuppressValueChanged = false;
    else if (OnValueChanged && Text() != FLastText)
        OnValueChanged(this);
    FLastText = Text();
}

void TIcNumEdit::SetValue(double Value)
{
    if (Value == FValue && !FNoValue)
        return;
    SetText(CheckValue(Value));
}

void TIcNumEdit::SetMaxValue(double Value)
{
    if (Value != FMaxValue)
        FMaxValue = Value;
    if (FValue > Value && FOptions.Contains(eoLimitMax))
        SetValue(Value);
    UpdateLimitFlags();
}

void TIcNumEdit::SetMinValue(double Value)
{
    if (Value != FMinValue)
        FMinValue = Value;
    if (FValue < Value && FOptions.Contains(eoLimitMin))
        SetValue(Value);
    UpdateLimitFlags();
}

void TIcNumEdit::SetOptions(TNumEditOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    CheckEdit(true);
    UpdateLimitFlags();
}

void TIcNumEdit::SetFormatStr(const std::string& Value)
{
    if (Value == FFormatStr)
        return;
    FFormatStr = Value;
    if (FEditBase == ebFloat && !FNoValue)
        WriteText(FormatFloat(FFormatStr, FValue));
    CheckEdit(true);
}

void TIcNumEdit::SetEditBase(TEditBase Value)
{
    if (Value == FEditBase)
        return;
    FEditBase = Value;
    {
        TSkipChange skip(this);
        WriteText(Rendering());
    }
    FLastText = Text();
    SetState(esNormal);
}

void TIcNumEdit::SetColorDefault(TColor Value)
{
    FColorDefault = Value;
    SetColor(Value);
}

void TIcNumEdit::SetValueAsBool(const std::string& Value)
{
    if (Value == Text())
        return;
    WriteText(FEditBase == ebBin ? Value : "&" + Value);
    CheckEdit(true);
}

void TIcNumEdit::SetValueAsHex(const std::string& Value)
{
    if (Value == Text())
        return;
    WriteText(FEditBase == ebHex ? Value : "$" + Value);
    CheckEdit(true);
}

// Both go through the limits like SetValue, so a limit flag never goes stale.
void TIcNumEdit::SetValueAsInt(int32_t Value)
{
    if (IntToStr(Value) != Text())
        SetText(CheckValue(Value));
}

void TIcNumEdit::SetValueAsSingle(float Value)
{
    if (FormatFloat(FFormatStr, Value) != Text())
        SetText(CheckValue(Value));
}

void TIcNumEdit::UpClick(TObject* Sender)
{
    Step(true);
}

void TIcNumEdit::DownClick(TObject* Sender)
{
    Step(false);
}

// With eoMultiply a float steps by factor (times up, divided down).
void TIcNumEdit::Step(bool Up)
{
    if (ReadOnly() || (Up ? FLimitUp : FLimitLo)) {
        IcBeep();
        return;
    }
    {
        TSkipChange skip(this);
        const double inc = FIncrement;
        double v;
        if (FOptions.Contains(eoMultiply) && FEditBase == ebFloat && FIncrement != 0 && FValue != 0)
            v = Up ? FValue * inc : FValue / inc;
        else
            v = Up ? FValue + inc : FValue - inc;
        SetValue(static_cast<double>(CheckValue(v)));
    }
    if (OnChange)
        OnChange(this);
}

void TIcNumEdit::Change()
{
    if (FSkipChange || ComponentState().Contains(csLoading))
        return;
    CheckEdit(FValueAsBool.empty());
}

void TIcNumEdit::Loaded()
{
    TCustomEdit::Loaded();
    CheckEdit(true);
}

void TIcNumEdit::ColorChanged()
{
    TCustomEdit::ColorChanged();
    if (ParentColor())
        FColorDefault = Color();
}

void TIcNumEdit::KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (Key == VK_UP && !FLimitUp) {
        UpClick(this);
    } else if (Key == VK_DOWN && !FLimitLo) {
        DownClick(this);
    } else {
        if (FState != esNormal && Key == VK_ESCAPE)
            WriteText(Rendering());
        if (OnChange)
            OnChange(this);
    }
    TCustomEdit::KeyDown(Key, Shift);
}

void TIcNumEdit::KeyPress(char& Key)
{
    if (!FEditorEnabled) {
        Key = 0;
        IcBeep();
        return;
    }
    if (Key == '\r') {
        Key = 0;
        if (Text().empty() && !FHoldsEntries)
            WriteText("0");
        CommitEntry();
    }
    TCustomEdit::KeyPress(Key);
}

void TIcNumEdit::DoEnter()
{
    if (AutoSelect())
        SelectAll();
    TCustomEdit::DoEnter();
}

void TIcNumEdit::DoExit()
{
    TCustomEdit::DoExit();
    if (FHoldsEntries) {
        // Left blank (or with no digit) it stays so: no entry made. Left out of the user's
        // reach (its page turned away), what it cannot take as typed stays
        // refused, told of at OK.
        if (!NoEntry(IcCheckNumText(Text(), FEditBase)))
            CheckText(CanFocus() ? TCheck::Entry : TCheck::Hold);
        return;
    }
    if (Text().empty())
        WriteText("0");
    // Hidden or greyed on the way out (its form closing), the field says
    // nothing of what it cannot take.
    if (CanFocus())
        CommitEntry();
    else
        CheckEdit(true);
}

namespace {

// The pages to turn to, outermost first, for the user to reach Control: it
// and its parents enabled, and shown but for pages of a page control whose
// tab shows. False when no page turned shows it.
bool pagesShowing(const TControl* Control, std::vector<TTabSheet*>& Pages)
{
    for (const TControl* c = Control; c; c = c->Parent()) {
        if (!c->Enabled())
            return false;
        if (c->Visible())
            continue;
        const auto* page = dynamic_cast<const TTabSheet*>(c);
        if (!page || !page->PageControl() || !page->TabVisible())
            return false;
        Pages.insert(Pages.begin(), const_cast<TTabSheet*>(page));
    }
    return true;
}

void turnTo(const std::vector<TTabSheet*>& Pages)
{
    for (TTabSheet* page : Pages)
        page->PageControl()->SetActivePage(page);
}

// Do on every numeric field on Parent and below, in the controls' order.
template <class TDo>
void forEachNumEdit(TWinControl* Parent, const TDo& Do)
{
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* c = Parent->Controls(i);
        if (auto* edit = dynamic_cast<TIcNumEdit*>(c))
            Do(edit);
        if (auto* win = dynamic_cast<TWinControl*>(c))
            forEachNumEdit(win, Do);
    }
}

}  // namespace

bool IcCommitNumEdits(TWinControl* Parent)
{
    // Held becomes the first field the user can reach that refused its text.
    TIcNumEdit* Held = nullptr;
    if (Parent) {
        forEachNumEdit(Parent, [&Held](TIcNumEdit* edit) {
            if (edit->State() == esNormal)
                return;
            if (!edit->HoldsEntries() && edit->Text().empty())
                edit->SetText(std::string("0"));
            // A field out of the user's reach commits what it can and says
            // nothing of it. One that holds its entries is in reach on a
            // page turned away as well, which is turned to it.
            std::vector<TTabSheet*> pages;
            if (edit->HoldsEntries() ? !pagesShowing(edit, pages) : !edit->CanFocus()) {
                edit->CheckEdit(true);
                return;
            }
            // Past the first refusal the user is told of, later fields
            // refuse without a word: one message at a time.
            if (Held) {
                edit->HoldEntry();
                return;
            }
            turnTo(pages);
            if (edit->CommitEntry() != neTaken)
                Held = edit;
        });
    }
    if (!Held)
        return true;
    // The first such field takes the focus back from any later one, on its
    // page, its refused text marked again (the user was told once already).
    std::vector<TTabSheet*> pages;
    if (pagesShowing(Held, pages))
        turnTo(pages);
    Held->MarkRefused();
    return false;
}

void IcHoldNumEdits(TWinControl* Parent)
{
    forEachNumEdit(Parent, [](TIcNumEdit* edit) { edit->SetHoldsEntries(true); });
}

void IcRestoreNumEdits(TWinControl* Parent)
{
    forEachNumEdit(Parent, [](TIcNumEdit* edit) { edit->RestoreValue(); });
}

void IcCommitNumEditsOnOk(TCustomForm* Form)
{
    Form->OnCloseQuery = [Form, Before = std::move(Form->OnCloseQuery)](TObject* Sender, bool& CanClose) {
        const bool Ok = Form->ModalResult() == mrOk;
        if (Ok && !IcCommitNumEdits(Form)) {
            CanClose = false;
            return;
        }
        if (Before)
            Before(Sender, CanClose);
        if (!Ok && CanClose)
            IcRestoreNumEdits(Form);
    };
}

// -------------------------------------------------------------- TIcNumSpin

TIcNumSpin::TIcNumSpin(TComponent* AOwner) : TIcNumEdit(AOwner)
{
    FButton = new TIcSpinButton(this);
    FButton->SetSubComponent(true);
    FButton->SetBounds(Width() - 11, 0, 16, Height() - 4);
    FButton->SetParent(this);
    FButton->SetVisible(true);
    FButton->SetFocusControl(this);
    FButton->OnUpClick = [this](TObject* Sender) { UpClick(Sender); };
    FButton->OnDownClick = [this](TObject* Sender) { DownClick(Sender); };
    FButton->SetInterval(100);
    FButton->SetStartDelay(500);
    Resize();
}

TIcNumSpin::~TIcNumSpin()
{
    delete FButton;
    FButton = nullptr;
}

void TIcNumSpin::UpdateButtons()
{
    if (!FButton)
        return;
    const bool on = FButton->Enabled() && State() == esNormal;
    FButton->UpButton()->SetEnabled(on && !FLimitUp);
    FButton->DownButton()->SetEnabled(on && !FLimitLo);
}

void TIcNumSpin::Limit()
{
    UpdateButtons();
    TIcNumEdit::Limit();
}

void TIcNumSpin::SetEnabled(bool Value)
{
    TIcNumEdit::SetEnabled(Value);
    if (!FButton)
        return;
    FButton->SetEnabled(Value);
    UpdateButtons();
}

void TIcNumSpin::SetState(TNumEditState Value)
{
    if (!FButton || Value == State()) {
        TIcNumEdit::SetState(Value);
        return;
    }
    TIcNumEdit::SetState(Value);
    UpdateButtons();
}

int TIcNumSpin::GetMinHeight()
{
    TBitmap probe(1, 1);
    TCanvas* c = probe.Canvas();
    const int systemHeight = c->TextHeight("Wg");
    c->SetFont(Font());
    const int fontHeight = c->TextHeight("Wg");
    const int m = std::min(systemHeight, fontHeight);
    return fontHeight + m / 4 + 4 * 1 + 2;
}

void TIcNumSpin::Resize()
{
    TIcNumEdit::Resize();
    if (!FButton)
        return;
    const int minHeight = GetMinHeight();
    if (Height() < minHeight) {
        SetHeight(minHeight);
        return;
    }
    const int bw = FButton->Width();
    FButton->SetBounds(Width() - bw - 4, 0, bw - 1, Height() - 4);
    SetEditRect();
}

// The formatting rectangle runs from the client area's left edge to two
// pixels short of the buttons, over the whole height (the edit centres its
// line itself).
void TIcNumSpin::SetEditRect()
{
    const int right = ClientWidth() - FButton->Width() - 2;
    SetTextMargins(0, 0, ClientWidth() - right, 0);
}
