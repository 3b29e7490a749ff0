// The numeric edit and the numeric spin edit: a one-line field for a single
// number shown in one of four bases, checked while it is typed, with SI
// multiplier suffixes, one-entry base prefixes, optional limits and steps.
#pragma once

#include "platform/controls/StdCtrls.h"
#include "widgets/_IcClass.h"
#include "widgets/_IcInfo.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

class TCustomForm;

enum TEditBase : uint8_t { ebBin, ebHex, ebFloat, ebInt };
enum TNumEditOption { eoLimitMax, eoLimitMin, eoMultiply };
enum TNumEditState { esNormal, esEditing, esError };

// A set of TNumEditOption (bits 0, 1, 2 of one byte).
class TNumEditOptions {
public:
    constexpr TNumEditOptions() = default;
    constexpr TNumEditOptions(std::initializer_list<TNumEditOption> Items)
    {
        for (TNumEditOption I : Items)
            FBits = static_cast<uint8_t>(FBits | Bit(I));
    }
    constexpr bool Contains(TNumEditOption I) const { return (FBits & Bit(I)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr uint8_t Bits() const { return FBits; }
    static constexpr TNumEditOptions FromBits(uint8_t Bits)
    {
        TNumEditOptions S;
        S.FBits = static_cast<uint8_t>(Bits & 7u);
        return S;
    }
    constexpr bool operator==(const TNumEditOptions&) const = default;

private:
    static constexpr uint8_t Bit(TNumEditOption I) { return static_cast<uint8_t>(1u << static_cast<unsigned>(I)); }
    uint8_t FBits = 0;
};

// How one edit base reads its text.
struct TBaseProperties {
    std::string ValidChars;
    bool AllowExp = false;
    bool AllowMultiplier = false;
    std::string Signs;
    long double Min = 0;
    long double Max = 0;
};

// The program's number format: '.' decimal, ',' thousands, in every locale.
constexpr char IcDecimalSeparator = '.';
constexpr char IcThousandSeparator = ',';

inline constexpr const char* ValidFirstChar = "$%&!";
inline constexpr const char* ExpChars = "Ee";
inline constexpr const char* ValidMultipChars = "EPTGMkmunpfa";
extern const float Factors[12];

const TBaseProperties& EBase(TEditBase Base);

// The outcome of reading a text.
struct TNumCheck {
    bool Empty = false;        // no text at all
    bool Good = false;         // every character fits and the number converts
    int MarkStart = 0;         // bad text: first and last marked character (1-based)
    int MarkEnd = 0;
    long double Result = 0;    // good text: the number, multiplier applied
    // Bad text because of a ',' that groups no thousands ("2,5", "1,0000",
    // "0,250"), or of any ',' where the system writes decimal commas: the
    // number could be meant as another magnitude. The mark covers the commas.
    bool CommaRefused = false;
    // Refused for its commas, which digits typed on at its end could still
    // make thousands groups ("2," on its way to "2,000").
    bool CommaUnfinished = false;
    // Good text with no digit in its number ("-", "+", ".", "-."), read as 0
    // by the default rule.
    bool NoDigit = false;
};

// Reads Text as a number typed into a field whose base is EditBase (Text
// may choose another base for itself with a ValidFirstChar prefix). A ','
// is read only as a thousands separator between groups of three digits of
// the whole part, the first group not beginning with 0 ("1,000.5"), and
// nowhere when the system locale writes decimal commas
// (LocaleUsesDecimalComma).
TNumCheck IcCheckNumText(const std::string& Text, TEditBase EditBase);

// What the user is told about Text refused for its commas (CommaRefused).
std::string IcCommaRefusal(const std::string& Text);
// What the user is told about Text that is not one number; Marked is the
// part of it marked as bad.
std::string IcNumberRefusal(const std::string& Text, const std::string& Marked);
// What the user is told about Text whose number lies past the field's
// limits; Limits names them ("from 0 to 100").
std::string IcLimitRefusal(const std::string& Text, const std::string& Limits);
// What the user is told about Text a field's own check refused for Why.
std::string IcCheckRefusal(const std::string& Text, const std::string& Why);
// What the user is told about a blank entry, or one with no digit, which a
// field that holds its entries (HoldsEntries) refuses.
std::string IcBlankRefusal();
// How every refusal ends: the field keeps the text, marked.
inline constexpr const char* IcRefusalEnd = "Correct it where it is marked: nothing is taken until then.";

// What the user's entry in a field (Return, leaving the field, OK) came to.
enum TNumEntry {
    neTaken,     // the number typed is the value
    neRefused,   // not one number, or one past the field's limits: the
                 // value stays, the text stays as typed with its bad part
                 // (past the limits: all of it) marked
};

// ------------------------------------------------------------ the controls

// The beep at bad input, at a limit and at a refused keystroke; counted too,
// so tests can tell it happened.
void IcBeep();
// Number of beeps so far (tests read it).
int IcBeepCount();

// A field's own check of the number typed, beyond its limits: the reason it
// is refused ("the analyzer reads it as no value"), "" when it is taken.
using TNumEntryCheck = std::function<std::string(double Value)>;

class TIcNumEdit : public TCustomEdit {
    OZ_CLASS(TIcNumEdit, TCustomEdit);

public:
    explicit TIcNumEdit(TComponent* AOwner);

    // Stored: the limits, options, format, colours and the text, from which
    // the value comes back (Value and its other forms are never stored);
    // widgets/IcStream.cpp.
    static void Publish(TPublisher<TIcNumEdit>& P);
    // The stored text is committed once the form is read.
    void Loaded() override;

    using TCustomEdit::SetText;

    TIcInfo* IcInfo() const { return FIcInfo; }
    TColor ColorDefault() const { return FColorDefault; }
    void SetColorDefault(TColor Value);
    TColor ColorError() const { return FColorError; }
    void SetColorError(TColor Value) { FColorError = Value; }
    TColor ColorEditing() const { return FColorEditing; }
    void SetColorEditing(TColor Value) { FColorEditing = Value; }
    int DigitsBool() const { return FDigitsBool; }
    void SetDigitsBool(int Value) { FDigitsBool = Value; }
    int DigitsHex() const { return FDigitsHex; }
    void SetDigitsHex(int Value) { FDigitsHex = Value; }
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }
    TEditBase EditBase() const { return FEditBase; }
    void SetEditBase(TEditBase Value);
    const std::string& FormatStr() const { return FFormatStr; }
    void SetFormatStr(const std::string& Value);
    float Increment() const { return FIncrement; }
    void SetIncrement(float Value) { FIncrement = Value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double Value);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double Value);
    TNumEditOptions Options() const { return FOptions; }
    void SetOptions(TNumEditOptions Value);
    TNumEditState State() const { return FState; }

    double Value() const { return FValue; }
    void SetValue(double Value);
    const std::string& ValueAsBool() const { return FValueAsBool; }
    void SetValueAsBool(const std::string& Value);
    const std::string& ValueAsHex() const { return FValueAsHex; }
    void SetValueAsHex(const std::string& Value);
    float ValueAsSingle() const { return FValueAsSingle; }
    void SetValueAsSingle(float Value);
    int32_t ValueAsInt() const { return FValueAsInt; }
    void SetValueAsInt(int32_t Value);

    // Checked on every entry the user makes, after the limits; a refusal
    // is told and marked as one past the limits.
    const TNumEntryCheck& EntryCheck() const { return FEntryCheck; }
    void SetEntryCheck(TNumEntryCheck Value) { FEntryCheck = std::move(Value); }

    // The field holds the user's entry until it can take it as typed (off,
    // the default, it keeps the rules above). On: a blank is no entry: left
    // blank the field stays blank instead of showing "0", and OK or Return
    // on it refuses it as it refuses a number past the limits; a field left
    // while out of the user's reach (its page turned away) keeps an entry it
    // cannot take as typed, refused, and tells nothing until OK, instead of
    // taking the limit in its place. IcCommitNumEdits reaches such a field
    // on a page turned away as well. An entry with no digit ("-", ".") is no
    // entry either, refused as a blank is, where the rules above read it as 0.
    bool HoldsEntries() const { return FHoldsEntries; }
    void SetHoldsEntries(bool Value) { FHoldsEntries = Value; }
    // Shows the field blank, holding no value (one nobody reported): Esc and
    // RestoreValue bring the blank back, not the value before; the next
    // value committed (typed, spun or set by code, SetValue of any value
    // included) ends it.
    void ClearValue();
    bool HasValue() const { return !FNoValue; }
    // What a field that holds its entries tells when it refuses a blank
    // while it holds no value; "" for IcBlankRefusal.
    void SetNoValueRefusal(std::string Value) { FNoValueRefusal = std::move(Value); }

    // The value stands at a limit (kept while the limit's option is set).
    bool LimitUp() const { return FLimitUp; }
    bool LimitLo() const { return FLimitLo; }

    TNotifyEvent OnValueChanged;
    TNotifyEvent OnLimit;

    // Checks the text, sets the state and, with Commit and a good text,
    // commits it. False when the text is bad.
    bool CheckEdit(bool Commit);
    // Commits the text as the user's entry: a text that is not one number,
    // has a comma that groups no thousands, or whose number lies past the
    // enabled limits is refused: the text stays as typed, marked, and the
    // value stays. A refusal is said in a message, once for one entry (a
    // refusal repeated beeps).
    TNumEntry CommitEntry();
    // Marks again what the entry refused, with the focus on the field;
    // says nothing.
    void MarkRefused();
    // Checks the text as the user's entry and refuses it as CommitEntry
    // does, but says nothing and leaves the focus: the user hears of one
    // refusal at a time.
    TNumEntry HoldEntry();
    // The text of the committed value again, as Esc brings it back, and no
    // refusal remembered: a dialog left without OK opens next time with its
    // values, not with what it refused.
    void RestoreValue();
    // x within the enabled limits; updates the limit flags.
    long double CheckValue(double x);
    // Commits x: the value, its other forms and the text.
    void SetText(long double x);

    // One step up or down from the committed value.
    virtual void UpClick(TObject* Sender);
    virtual void DownClick(TObject* Sender);

    bool WantsKey(uint16_t Key) const override;

protected:
    virtual void SetState(TNumEditState Value);
    virtual void Limit();
    void SetLimitUp(bool Value);
    void SetLimitLo(bool Value);

    // A text change checks the text; while a form is read it waits for
    // Loaded.
    void Change() override;
    // With ParentColor set, the parent's colour becomes ColorDefault.
    void ColorChanged() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoEnter() override;
    void DoExit() override;

    // The value in the control's base, as the commit writes it.
    std::string Rendering() const;

    std::string FLastText;
    bool FSuppressValueChanged = true;
    bool FSkipChange = false;
    bool FLimitUp = false;
    bool FLimitLo = false;

private:
    // Holds FSkipChange for one text change made by code.
    class TSkipChange;
    // A text being typed, committed by code, committed as the user's
    // entry, an entry refused marked again, or an entry checked as the
    // user's out of the user's reach (refused without a word).
    enum class TCheck { Typing, Commit, Entry, Mark, Hold };
    TNumEntry CheckText(TCheck How);
    // No entry in a field that holds its entries: a blank, or no digit.
    static bool NoEntry(const TNumCheck& Check) { return Check.Empty || Check.NoDigit; }
    // Refuses the entry: error state, the focus, characters MarkStart to
    // MarkEnd (1-based) selected, and with How an entry, Message told.
    void Refuse(TCheck How, int MarkStart, int MarkEnd, const std::string& Message);
    // Shows Message about Entry unless the user was told about Entry last;
    // true when it showed.
    bool Tell(const std::string& Entry, const std::string& Message);
    // The enabled limits, as the messages name them ("from 0 to 100").
    std::string LimitsText() const;
    void UpdateLimitFlags();
    void WriteText(const std::string& S);
    // One step up or down, shared by UpClick and DownClick.
    void Step(bool Up);

    TIcInfo* FIcInfo = nullptr;
    TNumEntryCheck FEntryCheck;
    // The last entry the user was told about, so one entry is not refused
    // in two messages; none while nothing was told.
    std::optional<std::string> FToldFor;
    bool FHoldsEntries = false;
    bool FNoValue = false;
    std::string FNoValueRefusal;
    TEditBase FEditBase = ebFloat;
    bool FEditorEnabled = true;
    double FMinValue = 0;
    double FMaxValue = 0;
    float FIncrement = 1.0f;
    double FValue = 0;
    std::string FValueAsBool;
    std::string FValueAsHex;
    float FValueAsSingle = 0;
    int32_t FValueAsInt = 0;
    TNumEditOptions FOptions;
    std::string FFormatStr;
    TNumEditState FState = esNormal;
    TColor FColorDefault = clWindow;
    TColor FColorError = clRed;
    TColor FColorEditing = clLime;
    int FDigitsBool = 0;
    int FDigitsHex = 0;
};

// The numeric edit with its spin buttons glued to the right edge.
class TIcNumSpin : public TIcNumEdit {
    OZ_CLASS(TIcNumSpin, TIcNumEdit);

public:
    explicit TIcNumSpin(TComponent* AOwner);
    ~TIcNumSpin() override;

    // Interval and StartDelay, always stored; the buttons are part of the
    // spin edit and not stored themselves.
    static void Publish(TPublisher<TIcNumSpin>& P);

    TIcSpinButton* Button() const { return FButton; }
    int Interval() const { return FButton->Interval(); }
    void SetInterval(int Value) { FButton->SetInterval(Value); }
    int StartDelay() const { return static_cast<int>(FButton->StartDelay()); }
    void SetStartDelay(int Value) { FButton->SetStartDelay(static_cast<uint32_t>(Value)); }

    void SetEnabled(bool Value) override;
    int GetMinHeight();
    // The edit's formatting rectangle ends two pixels left of the buttons,
    // so the text and the caret never run under them.
    void SetEditRect();

protected:
    void SetState(TNumEditState Value) override;
    void Limit() override;
    void Resize() override;

private:
    void UpdateButtons();

    TIcSpinButton* FButton = nullptr;
};

// Commits every numeric field on Parent (and below) that holds typed text,
// so a dialog closed with OK loses no value being typed. A field that
// refuses its text (not one number, or past its limits) keeps its value and
// the text as typed. False when a field the user can reach (shown and
// enabled) refused its text: the first such field has the focus, the
// refused part marked. A field that holds its entries (HoldsEntries) is in
// the user's reach on a page of a page control turned away from it as well
// (its tab shown): the page is turned to it to refuse and mark it.
bool IcCommitNumEdits(TWinControl* Parent);

// Every numeric field on Parent (and below) holds its entries
// (SetHoldsEntries).
void IcHoldNumEdits(TWinControl* Parent);

// Every numeric field on Parent (and below) shows its committed value again
// (RestoreValue): what a dialog left without OK held typed is gone.
void IcRestoreNumEdits(TWinControl* Parent);

// OK on Form commits its numeric fields before it closes: a field that
// refuses its text keeps the form open; closed any other way, every field
// shows its committed value again (RestoreValue)
// (IcCommitNumEdits), so what the form reads after OK is what the user
// typed or was told of. Chains the form's OnCloseQuery.
void IcCommitNumEditsOnOk(TCustomForm* Form);
