/*
 * Reads handheld records saved as text: whitespace-separated whole numbers, one per byte of a
 * fixed-size image. LoadFromFile checks the path and reads the text. ParseZrmText turns the first
 * ZrmImageSize numbers into bytes. LoadFromImage clears the record and decodes the header, name,
 * time stamp, statistics blocks, last-breath parameters and samples at fixed offsets. Multi-byte
 * values are little-endian and scaled by a per-field divisor, and a mark raw value reads as
 * NoValue. ZrmFileText writes an image in the same text form, and ZrmReadResultText turns a read
 * result into a message.
 */
#include "workbench/Zrmobilefilerecord.h"

#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// ------------------------------------------------------------- image values
// Every reader is given a whole image (ZrmImageSize bytes, checked by
// LoadFromImage) and an offset from the layout, so the bounds below always
// hold; they stay as a guard against a wrong table entry.

uint16_t Word(const uint8_t* Image, size_t At)
{
    if (At + 2 > ZrmImageSize)
        return 0;
    // Little-endian: bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(Image[At] | Image[At + 1] << 8);
}

uint32_t Long(const uint8_t* Image, size_t At)
{
    if (At + 4 > ZrmImageSize)
        return 0;
    // Four bytes, lowest first: 0x78, 0x56, 0x34, 0x12 give 0x12345678.
    return static_cast<uint32_t>(Image[At]) | static_cast<uint32_t>(Image[At + 1]) << 8 |
           static_cast<uint32_t>(Image[At + 2]) << 16 | static_cast<uint32_t>(Image[At + 3]) << 24;
}

// A raw value equal to its mark means the field holds no value, and the readers return NoValue for
// it.
constexpr uint16_t WordMark = 0x7FFF;
constexpr uint32_t LongMark = 0x7FFFFFFF;

float SignedWord(const uint8_t* Image, size_t At, float Divisor)
{
    const uint16_t Raw = Word(Image, At);
    // The raw bits are read as two's complement before scaling: raw 0xFFF6 is -10, which gives
    // -1.0 with divisor 10.
    return Raw == WordMark ? NoValue : static_cast<float>(static_cast<int16_t>(Raw)) / Divisor;
}

float UnsignedWord(const uint8_t* Image, size_t At, float Divisor)
{
    const uint16_t Raw = Word(Image, At);
    // The same raw 0xFFF6 read unsigned is 65526, which gives 6552.6 with divisor 10.
    return Raw == WordMark ? NoValue : static_cast<float>(Raw) / Divisor;
}

float SignedLong(const uint8_t* Image, size_t At, float Divisor)
{
    const uint32_t Raw = Long(Image, At);
    return Raw == LongMark ? NoValue : static_cast<float>(static_cast<int32_t>(Raw)) / Divisor;
}

constexpr size_t PressureModeAt = 5;
constexpr size_t NameLengthAt = 10;
constexpr size_t NameAt = 11;
constexpr size_t TimeAt = 40;
constexpr size_t SampleCountAt = 990;
constexpr size_t AuxCountAt = 992;
constexpr size_t SamplesAt = 1000;
constexpr size_t SampleSize = 10;
constexpr int LowPressureMode = 3;

// Statistics blocks: where, the divisor, and whose statistics they are. The
// pressure block (sigAirwayPressure here) is the statistics of the pressure
// the record holds: airway or low pressure, as its pressure mode says.
struct TStatsPlace {
    size_t Offset;
    float Divisor;
    bool Signal;   // a signal id, else a parameter id
    int Id;
};

// The divisor scales the raw count: raw 1234 in the flow block, with divisor 100, reads 12.34.
constexpr TStatsPlace StatsPlaces[] = {
    {100, 100, true, sigFlow},
    {134, 10, true, sigAirwayPressure},
    {168, 100, true, sigHighPressure},
    {202, 10, true, sigVolume},
    {236, 10, true, sigTemperature},
    {270, 10, true, sigRelHumidity},
    {304, 100, true, sigOxygen},
    {350, 10, false, parTidalVolume1},
    {384, 1000, false, parMinuteVolume},
    {418, 100, false, parPeakInspFlow},
    {452, 100, false, parPeakExpFlow},
    {486, 10, false, parPIP},
    {520, 10, false, parPEEP},
    {554, 10, false, parMeanAirwayPressure},
    {588, 10, false, parInspPausePressure},
    {622, 10, false, parRespiratoryRate},
    {656, 100, false, parInspTime},
    {690, 100, false, parExpTime},
};

// The last breath's parameters, all signed with mark.
struct TBreathPlace {
    size_t Offset;
    int Width;
    float Divisor;
    int Id;
};

// Width 2 is read as a signed word and width 4 as a signed long.
constexpr TBreathPlace BreathPlaces[] = {
    {754, 2, 10, parRespiratoryRate},    {756, 2, 100, parInspTime},
    {758, 2, 100, parExpTime},           {760, 2, 100, parInspHoldTime},
    {762, 2, 100, parExpHoldTime},       {764, 4, 1000, parMinuteVolume},
    {768, 4, 10, parTidalVolume2},       {772, 4, 10, parTidalVolume1},
    {776, 2, 100, parPeakInspFlow},      {778, 2, 100, parPeakExpFlow},
    {782, 2, 10, parMeanAirwayPressure}, {784, 2, 10, parPIP},
    {788, 2, 10, parPEEP},               {790, 2, 10, parInspPausePressure},
};

// ------------------------------------------------------------ file numbers

bool IsBlank(char C)
{
    // Cast to unsigned char first, because std::isspace on a negative char is undefined.
    return std::isspace(static_cast<unsigned char>(C)) != 0;
}

// One token as "%i" reads it: optional sign, then "0x" and hexadecimal
// digits, a leading 0 and octal digits, or decimal digits; the whole token
// must be the number, and it must fit 32 bits.
bool ParseIntToken(std::string_view T, int64_t& Value)
{
    size_t i = 0;
    bool Negative = false;
    if (i < T.size() && (T[i] == '+' || T[i] == '-')) {
        Negative = T[i] == '-';
        ++i;
    }
    int Base = 10;
    // For example, "0x1F" is 31 and "017" is 15. "0" is read as octal and gives 0, and "018" fails
    // on the 8.
    if (i + 1 < T.size() && T[i] == '0' && (T[i + 1] == 'x' || T[i + 1] == 'X')) {
        Base = 16;
        i += 2;
    } else if (i < T.size() && T[i] == '0') {
        Base = 8;
    }
    // A bare sign or a bare "0x" has no digits and is rejected.
    if (i >= T.size())
        return false;
    // The magnitude may reach 0xFFFFFFFF, so unsigned 32-bit values pass; a negative value may go
    // no lower than -0x80000000.
    constexpr int64_t Largest = 0xFFFFFFFFLL;
    int64_t V = 0;
    for (; i < T.size(); ++i) {
        // A character that is no digit of the base, such as 'g', or '9' in octal, rejects the
        // whole token.
        const int D = HexDigitValue(T[i]);
        if (D < 0 || D >= Base)
            return false;
        V = V * Base + D;
        if (V > Largest)
            return false;
    }
    if (Negative) {
        V = -V;
        if (V < -0x80000000LL)
            return false;
    }
    Value = V;
    return true;
}

// Where a handheld file's text stops making sense: the token, the how-many-
// th number it stood for and its first character's place (both from 1).
std::string BadTokenPlace(std::string_view Token, size_t Number, size_t Character)
{
    constexpr size_t Shown = 20;
    std::string Text;
    // At most 20 characters are quoted, and anything not a visible ASCII character is shown as
    // '?'.
    for (size_t k = 0; k < Token.size() && k < Shown; ++k) {
        const auto C = static_cast<unsigned char>(Token[k]);
        Text += C > 0x20 && C < 0x7F ? static_cast<char>(C) : '?';
    }
    if (Token.size() > Shown)
        Text += "...";
    return "its number " + std::to_string(Number) + " of " + std::to_string(ZrmImageSize) + ", at character " +
           std::to_string(Character) + ", reads \"" + Text + "\" where a byte value 0x00 to 0xFF (or another " +
           "whole number) belongs";
}

}  // namespace

bool IsHandheldFileName(const std::string& FileName)
{
    // The extension is compared upper-cased, so "a.zrm" and "A.ZRM" both match.
    return UpperCase(ExtractFileExt(FileName)) == ".ZRM";
}

std::string ZrmReadResultText(TZrmReadResult Result, const std::string& Reason)
{
    switch (Result) {
    case zrRead:
        return "";
    case zrMissing:
        return "The file does not exist.";
    case zrUnreadable:
        return Reason.empty() ? "The file cannot be read." : "The file cannot be read: " + Reason + ".";
    case zrBadNumber:
        return "It is not a handheld record" + (Reason.empty() ? std::string(".") : ": " + Reason + ".");
    case zrTooFewNumbers:
        return "The file is too short for a handheld record.";
    case zrNotAFile:
        // A reason is shown with its first letter capitalised and a full stop added.
        if (!Reason.empty())
            return static_cast<char>(std::toupper(static_cast<unsigned char>(Reason[0]))) + Reason.substr(1) + ".";
        return "It is a FIFO, a device or a socket, not a regular file.";
    case zrTooLarge:
        return "The file is too large for a handheld record.";
    }
    return "";
}

std::string ZrmFileText(const std::vector<uint8_t>& Image)
{
    std::string Text;
    Text.reserve(ZrmFileSize);
    char Token[8];
    for (size_t i = 0; i < ZrmImageSize; ++i) {
        // Each byte becomes "0xHH " (six chars with the terminator, within Token's eight). An
        // image shorter than ZrmImageSize is padded with 0x00, and bytes past that size are not
        // written.
        std::snprintf(Token, sizeof Token, "0x%02X ", i < Image.size() ? Image[i] : 0);
        Text += Token;
    }
    return Text;
}

TZrmReadResult ParseZrmText(std::string_view Text, std::vector<uint8_t>& Image, std::string* Where, size_t* End)
{
    std::vector<uint8_t> Bytes;
    Bytes.reserve(ZrmImageSize);
    size_t i = 0;
    // Exactly ZrmImageSize numbers are read. If the text runs out first, the result is
    // zrTooFewNumbers, and Image is replaced only on success.
    while (Bytes.size() < ZrmImageSize) {
        while (i < Text.size() && IsBlank(Text[i]))
            ++i;
        if (i >= Text.size())
            return zrTooFewNumbers;
        const size_t Start = i;
        while (i < Text.size() && !IsBlank(Text[i]))
            ++i;
        int64_t Value = 0;
        const std::string_view Token = Text.substr(Start, i - Start);
        if (!ParseIntToken(Token, Value)) {
            if (Where)
                *Where = BadTokenPlace(Token, Bytes.size() + 1, Start + 1);
            return zrBadNumber;
        }
        // Only the low eight bits are kept: "0x1FF" and "-1" both become 0xFF.
        Bytes.push_back(static_cast<uint8_t>(Value & 0xFF));
    }
    // End is the position just after the last number read; LoadFromFile starts counting extra
    // words there.
    if (End)
        *End = i;
    Image = std::move(Bytes);
    return zrRead;
}

// -------------------------------------------------------------- the record

TZRMobSavedRecord::TZRMobSavedRecord()
{
    Clear();
}

void TZRMobSavedRecord::Clear()
{
    std::fill(std::begin(FHeaderFlags), std::end(FHeaderFlags), 0);
    // -1 matches no pressure mode, so PressureSignal reports airway pressure until an image sets a
    // mode.
    FPressureMode = -1;
    FName.clear();
    // A record that was never loaded carries the current time; LoadFromImage overwrites it, with 0
    // for an invalid stamp.
    FDateTime = Now();
    FAuxValue1 = 0;
    FAuxValue2 = 0;
    FParameters.Clear();
    for (int Id = 0; Id < ParameterCount; ++Id) {
        const TUnitCode Unit = TParameterStruct::GetUnitCode(Id);
        FParamStats[Id] = TSignalStats();
        FParamStats[Id].Setup(TParameterStruct::NameText(Id), TParameterStruct::ShortNameText(Id), Unit, Unit,
                              TParameterStruct::GetDecimals(Id), -1.0f);
        FParamStats[Id].Reset();
    }
    FParamStats[parIERatio].SetIsRatio(true);
    for (int i = 0; i < MaxSignals; ++i) {
        FSignalStats[i] = TSignalStats();
        // Slots past SignalCount are only reset, with no names or units set up.
        if (i < SignalCount)
            SetupSignalStats(FSignalStats[i], i);
        FSignalStats[i].Reset();
    }
    FSampleCount = 0;
    FAuxCount = 0;
    FSamples.fill(TSample{});
}

TZrmReadResult TZRMobSavedRecord::LoadFromFile(const std::string& FileName)
{
    FReadReason.clear();
    FReadNotice.clear();
    std::error_code Ec;
    const auto Status = std::filesystem::status(FileName, Ec);
    // The checks run in order, each with its own result: missing, not examinable, not a regular
    // file, too large, unreadable.
    if (Ec == std::errc::no_such_file_or_directory)
        return zrMissing;
    if (Ec) {   // a folder on the way that may not be looked into, a link loop ...
        FReadReason = Ec.message();
        return zrUnreadable;
    }
    if (!std::filesystem::is_regular_file(Status)) {
        FReadReason = NotRegularFileReason(FileName);
        return zrNotAFile;
    }
    // If the size query fails, the size check is skipped and the read is tried anyway.
    if (const auto Size = std::filesystem::file_size(FileName, Ec); !Ec && Size > ZrmMaxFileSize)
        return zrTooLarge;
    std::string Text, Error;
    if (!ReadWholeFile(FileName, Text, Error, ZrmMaxFileSize)) {
        // The system's words, after the name the message gives already.
        for (const char* Verb : {"Cannot open file \"", "Cannot read file \""}) {
            const std::string Prefix = Verb + FileName + "\": ";
            // When neither prefix matches, FReadReason stays empty and the message falls back to
            // its general wording.
            if (Error.rfind(Prefix, 0) == 0)
                FReadReason = Error.substr(Prefix.size());
        }
        return zrUnreadable;
    }
    std::vector<uint8_t> Image;
    size_t End = 0;
    const TZrmReadResult Result = ParseZrmText(Text, Image, &FReadReason, &End);
    if (Result != zrRead)
        return Result;
    // ParseZrmText returns zrRead only with ZrmImageSize bytes, so the length check in
    // LoadFromImage passes.
    LoadFromImage(Image.data(), Image.size());
    // A file holds one record; words after it (a second image appended)
    // are counted and said.
    size_t More = 0;
    // Trailing words are only counted, not parsed, so they never change the result.
    for (size_t i = End; i < Text.size();) {
        while (i < Text.size() && IsBlank(Text[i]))
            ++i;
        if (i >= Text.size())
            break;
        ++More;
        while (i < Text.size() && !IsBlank(Text[i]))
            ++i;
    }
    // ZrmImageSize or more extra words are taken as a second record appended.
    if (More > 0)
        FReadNotice = "The file holds " + std::to_string(More) + " more numbers after its record" +
                      (More >= ZrmImageSize ? " (a second record appended)" : "") +
                      "; only the first record is read.";
    return zrRead;
}

TSignalStats TZRMobSavedRecord::ReadStatsBlock(const uint8_t* Image, size_t Offset, float Divisor)
{
    TSignalStats S;
    // Minimum, maximum and mean sit at +0, +4 and +8 and the current value at +24; the bytes
    // between are not read.
    S.SetMin(SignedLong(Image, Offset, Divisor));
    S.SetMax(SignedLong(Image, Offset + 4, Divisor));
    S.SetMean(SignedLong(Image, Offset + 8, Divisor));
    S.SetCurrent(SignedLong(Image, Offset + 24, Divisor));
    return S;
}

bool TZRMobSavedRecord::LoadFromImage(const uint8_t* Image, size_t Length)
{
    // A null or short image changes nothing, because the record is cleared only after the length
    // is known to be enough.
    if (!Image || Length < ZrmImageSize)
        return false;
    Clear();
    // Bytes 0 to 4 are copied as they are, except bytes 0 and 4, which become 1 for any nonzero
    // value.
    for (int i = 0; i < 5; ++i)
        FHeaderFlags[i] = Image[i];
    FHeaderFlags[0] = Image[0] != 0;
    FHeaderFlags[4] = Image[4] != 0;
    FPressureMode = Image[PressureModeAt];

    // The name length is one byte, so the name ends inside the image.
    const size_t NameLength = Image[NameLengthAt];
    // Only visible ASCII characters are kept, so spaces drop out: the bytes of "AB C" give "ABC".
    for (size_t i = 0; i < NameLength; ++i) {
        const uint8_t C = Image[NameAt + i];
        if (C > 0x20 && C < 0x7F)
            FName += static_cast<char>(C);
    }

    const uint8_t* When = Image + TimeAt;
    TDateTime T = 0, D = 0;
    // The six bytes are hour, minute, second, day, month and years after 2000; any invalid part
    // makes the time stamp 0.
    if (TryEncodeTime(When[0], When[1], When[2], 0, T) &&
        TryEncodeDate(static_cast<uint16_t>(2000 + When[5]), When[4], When[3], D))
        FDateTime = D + T;
    else
        FDateTime = 0;

    FAuxValue1 = UnsignedWord(Image, 75, 10);
    FAuxValue2 = SignedWord(Image, 77, 10);

    // Statistics of a pressure the record does not hold would be shown
    // beside a plot that stays empty.
    for (const TStatsPlace& P : StatsPlaces) {
        // In low pressure mode the pressure block goes to the low-pressure statistics instead.
        const int Id = P.Signal && P.Id == sigAirwayPressure ? PressureSignal() : P.Id;
        TSignalStats& S = P.Signal ? FSignalStats[Id] : FParamStats[Id];
        S = ReadStatsBlock(Image, P.Offset, P.Divisor);
    }

    FParameters.Clear();
    for (const TBreathPlace& P : BreathPlaces) {
        const float V = P.Width == 4 ? SignedLong(Image, P.Offset, P.Divisor)
                                     : SignedWord(Image, P.Offset, P.Divisor);
        // Slots are filled by parameter id through SlotOf; a mark value leaves NoValue there.
        FParameters.SetSlot(TParameterStruct::SlotOf(P.Id), V);
    }
    const float Ti = FParameters.GetValue(parInspTime);
    const float Te = FParameters.GetValue(parExpTime);
    // The I:E ratio is derived only when both times are present and nonzero: Ti 2, Te 1 gives 2;
    // Ti 1, Te 2 gives -2; equal times give -1.
    if (Ti != NoValue && Te != NoValue && Ti != 0 && Te != 0)
        FParameters.SetSlot(TParameterStruct::SlotOf(parIERatio), Ti > Te ? Ti / Te : -(Te / Ti));

    // The image has room for 1,500 samples; a larger count is not believed.
    FSampleCount = std::min<int>(Word(Image, SampleCountAt), ZrmSampleRoom);
    FAuxCount = Word(Image, AuxCountAt);
    // Sample k starts at SamplesAt + 10k and holds flow (word, /100), volume (long, /10), pressure
    // (word, /10) and high pressure (word, /100).
    for (int k = 0; k < FSampleCount; ++k) {
        const size_t At = SamplesAt + SampleSize * static_cast<size_t>(k);
        TSample& S = FSamples[static_cast<size_t>(k)];
        S.Flow = SignedWord(Image, At, 100);
        S.Volume = SignedLong(Image, At + 2, 10);
        S.Pressure = SignedWord(Image, At + 6, 10);
        S.HighPressure = SignedWord(Image, At + 8, 100);
    }
    return true;
}

int TZRMobSavedRecord::PressureSignal() const
{
    // Any mode but 3 counts as airway pressure, including the -1 of a cleared record.
    return FPressureMode == LowPressureMode ? sigLowPressure : sigAirwayPressure;
}

bool TZRMobSavedRecord::HoldsHighPressure() const
{
    for (int k = 0; k < FSampleCount; ++k) {
        const float High = FSamples[static_cast<size_t>(k)].HighPressure;
        // One sample with high pressure present and nonzero is enough; samples that are all zero
        // or all missing count as none.
        if (High != NoValue && High != 0)
            return true;
    }
    return false;
}

TWaveformSample TZRMobSavedRecord::GetSample(int K) const
{
    TWaveformSample W;
    // An index outside the loaded samples returns a default sample.
    if (K < 0 || K >= FSampleCount)
        return W;
    const TSample& S = FSamples[static_cast<size_t>(K)];
    W.Flow = S.Flow;
    W.Volume = S.Volume;
    W.HighPressure = S.HighPressure;
    // The one stored pressure goes to the field the pressure mode names, and the other pressure
    // field stays as a default sample has it.
    if (FPressureMode == LowPressureMode)
        W.LowPressure = S.Pressure;
    else
        W.AirwayPressure = S.Pressure;
    W.SampleCounter = K;
    W.Flags[2] = 1;
    return W;
}
