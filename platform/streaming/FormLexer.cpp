/*
 * Turns a form's text into tokens. Load pulls the rest of the stream into memory. Scan skips
 * blanks while counting lines and sends the first byte to the name, number or string scanner, or
 * takes it as a one-byte symbol. Peek and Next keep one token of lookahead plus the offset where
 * it ends. ReadHex reads a binary body straight from the text, without the token scanner. Mark and
 * Restore save and reinstate every position field, so a caller can look ahead and come back. Each
 * fault goes to the TFaults given at construction.
 */
#include "platform/streaming/FormLexer.h"

#include "platform/streaming/Filer.h"
#include "platform/streaming/Streams.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

void TFormLexer::Fail(const std::string& Message, int Line) const
{
    // The sink raises, so control leaves by exception and the abort below only keeps the noreturn
    // promise.
    FFaults.Fail(Message, Line);
    std::abort();   // Fail raises: never reached
}

void TFormLexer::Load(TStream* Stream)
{
    // The reservation is a hint capped at FormMaxSize. The limit itself is enforced per block in
    // the loop below.
    const int64_t Left = Stream->Size() - Stream->Position();
    if (Left > 0)
        FText.reserve(static_cast<size_t>(std::min<int64_t>(Left, FormMaxSize)));
    char Block[65536];
    for (;;) {
        const int64_t N = Stream->Read(Block, sizeof Block);
        if (N <= 0)
            break;
        if (static_cast<int64_t>(FText.size()) + N > FormMaxSize)
            Fail("the form is larger than " + std::to_string(FormMaxSize) + " bytes", 1);
        FText.append(Block, static_cast<size_t>(N));
    }
    // compare clips to the text's length, so text shorter than three bytes is fine. Only FPos
    // moves; FConsumed stays 0 and FLine stays 1.
    if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0)
        FPos = 3;
}

const TFormLexer::TToken& TFormLexer::Peek()
{
    // Scan runs once per token; repeated Peeks return the cached token. FPeekEnd is the offset
    // just after it, not after any blanks that follow.
    if (!FHasPeek) {
        Scan(FPeek);
        FHasPeek = true;
        FPeekEnd = FPos;
    }
    // The line is refreshed on every Peek, so a fault about the token ahead names that token's
    // line.
    FTokLine = FPeek.Line;
    return FPeek;
}

TFormLexer::TToken TFormLexer::Next()
{
    Peek();
    // FPeek is left moved-from, but FHasPeek is false, so the next Peek rescans into it, and Scan
    // clears its text first.
    FHasPeek = false;
    FConsumed = FPeekEnd;
    return std::move(FPeek);
}

bool TFormLexer::PeekSymbol(char S)
{
    return Peek().Kind == TKind::Symbol && FPeek.Symbol == S;
}

bool TFormLexer::PeekWord(std::string_view W)
{
    return Peek().Kind == TKind::Ident && SameWord(FPeek.Text, W);
}

void TFormLexer::ReadHex(std::vector<uint8_t>* Out)
{
    // High holds the first digit of a pending pair, or -1. Blanks and line breaks may fall even
    // inside a pair: "0 D}" gives the one byte 0x0D.
    int High = -1;
    for (;;) {
        if (FPos >= FText.size())
            Fail("the form ends inside a binary value", FLine);
        const char C = FText[FPos++];
        if (C == '}')
            break;
        if (C == '\n') {
            ++FLine;
            continue;
        }
        if (C == ' ' || C == '\t' || C == '\r')
            continue;
        const int V = HexDigitValue(C);
        if (V < 0)
            Fail("'" + std::string(1, C) + "' in a binary value", FLine);
        if (High < 0) {
            High = V;
        } else {
            // With Out nil, only the digits and their even count are checked.
            if (Out)
                Out->push_back(static_cast<uint8_t>(High << 4 | V));
            High = -1;
        }
    }
    if (High >= 0)
        Fail("an odd number of hexadecimal digits", FLine);
    // Scanning starts at FPos, which must sit just after the '{' with no token peeked past it;
    // both callers take the '{' with Next first.
    FConsumed = FPos;
    FTokLine = FLine;
}

void TFormLexer::SkipLineEnd()
{
    // This starts from FConsumed, not FPos, because FPos may already be past a peeked token. In
    // "end \r\nX" the position moves past the LF; if anything but blanks comes before a line
    // break, it stays put.
    size_t P = FConsumed;
    while (P < FText.size() && (FText[P] == ' ' || FText[P] == '\t' || FText[P] == '\r'))
        ++P;
    if (P < FText.size() && FText[P] == '\n')
        FConsumed = P + 1;
}

TFormLexer::TMark TFormLexer::Mark() const
{
    // The peeked token is copied too, so Restore brings back the lookahead exactly.
    return TMark{FPos, FConsumed, FPeekEnd, FLine, FTokLine, FHasPeek, FPeek};
}

void TFormLexer::Restore(const TMark& M)
{
    FPos = M.Pos;
    FConsumed = M.Consumed;
    FPeekEnd = M.PeekEnd;
    FLine = M.Line;
    FTokLine = M.TokLine;
    FHasPeek = M.HasPeek;
    FPeek = M.Peek;
}

std::string TFormLexer::Describe(const TToken& T)
{
    // Strings are named by kind only; their bytes never go into a fault message.
    switch (T.Kind) {
    case TKind::Eof: return "the end of the form";
    case TKind::Ident: return "'" + T.Text + "'";
    case TKind::Integer:
    case TKind::Float: return "the number " + T.Text;
    case TKind::String: return "a string";
    case TKind::Symbol: return std::string("'") + T.Symbol + "'";
    }
    return std::string();
}

bool TFormLexer::SameWord(std::string_view A, std::string_view B)
{
    // Lengths are compared first, then each byte with std::tolower: "END" matches "end".
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
           });
}

bool TFormLexer::IsIdentStart(char C)
{
    return std::isalpha(static_cast<unsigned char>(C)) || C == '_';
}

bool TFormLexer::IsIdentChar(char C)
{
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
}

bool TFormLexer::IsSimpleIdent(std::string_view S)
{
    // A dot fails IsIdentChar, so "A.B" is not simple, though the scanner gives it as one token.
    return !S.empty() && IsIdentStart(S[0]) && std::all_of(S.begin(), S.end(), IsIdentChar);
}

// ---------------------------------------------------------------- scanning

void TFormLexer::Scan(TToken& T)
{
    // T is reused (FPeek), so text and symbol from an earlier token are cleared.
    T.Text.clear();
    T.Symbol = 0;
    for (;;) {
        if (FPos >= FText.size()) {
            T.Kind = TKind::Eof;
            T.Line = FLine;
            return;
        }
        const char C = FText[FPos];
        if (C == '\n')
            ++FLine;
        else if (C != ' ' && C != '\t' && C != '\r')
            break;
        ++FPos;
    }
    // The line is taken after the blanks, so a token's line is the line of its first byte.
    T.Line = FLine;
    const char C = FText[FPos];
    // Past the end N is '\0', which is neither a letter nor a digit.
    const char N = FPos + 1 < FText.size() ? FText[FPos + 1] : '\0';
    // A '-' followed by a letter makes one identifier, so "-INF" is a single token. A '-' followed
    // by a digit starts a number, and a lone '-' falls to the unexpected-character fault.
    if (IsIdentStart(C) || (C == '-' && IsIdentStart(N))) {
        ScanIdent(T);
    } else if (std::isdigit(static_cast<unsigned char>(C)) ||
               (C == '-' && std::isdigit(static_cast<unsigned char>(N)))) {
        ScanNumber(T);
    } else if (C == '"') {
        ScanString(T);
    } else if (std::string_view("=:[](),<>{}").find(C) != std::string_view::npos) {
        T.Kind = TKind::Symbol;
        T.Symbol = C;
        ++FPos;
    } else if (static_cast<unsigned char>(C) > ' ' && static_cast<unsigned char>(C) < 0x7F) {
        ScanFail(std::string("unexpected character '") + C + "'");
    } else {
        ScanFail("unexpected byte 0x" + IntToHex(static_cast<unsigned char>(C), 2));
    }
}

void TFormLexer::ScanIdent(TToken& T)
{
    T.Kind = TKind::Ident;
    const size_t Start = FPos;
    if (FText[FPos] == '-')
        ++FPos;
    for (;;) {
        while (FPos < FText.size() && IsIdentChar(FText[FPos]))
            ++FPos;
        // A dot joins the name only when a letter or '_' follows: "Title.Font" is one token, while
        // in "A.1" the name stops before the dot.
        if (FPos + 1 < FText.size() && FText[FPos] == '.' && IsIdentStart(FText[FPos + 1]))
            ++FPos;
        else
            break;
        // Scanning stops once past the limit, which covers the whole dotted path and any leading
        // '-'.
        if (FPos - Start > FormMaxIdentLength)
            break;
    }
    if (FPos - Start > FormMaxIdentLength)
        ScanFail("a name longer than " + std::to_string(FormMaxIdentLength) + " bytes");
    T.Text.assign(FText, Start, FPos - Start);
}

void TFormLexer::ScanNumber(TToken& T)
{
    const size_t Start = FPos;
    auto Digits = [&] {
        const size_t From = FPos;
        // Digits runs up to one byte past the limit, so the length check below sees the overflow.
        // It returns whether at least one digit was taken.
        while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos])) &&
               FPos - Start <= FormMaxIdentLength)
            ++FPos;
        return FPos > From;
    };
    if (FText[FPos] == '-')
        ++FPos;
    Digits();
    T.Kind = TKind::Integer;
    // "1." fails, "1.5" and "1e3" are Float, "-0" is Integer.
    if (FPos < FText.size() && FText[FPos] == '.') {
        ++FPos;
        if (!Digits())
            ScanFail("digits expected after the decimal point");
        T.Kind = TKind::Float;
    }
    if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
        ++FPos;
        if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-'))
            ++FPos;
        if (!Digits())
            ScanFail("digits expected in the exponent");
        T.Kind = TKind::Float;
    }
    if (FPos - Start > FormMaxIdentLength)
        ScanFail("a number longer than " + std::to_string(FormMaxIdentLength) + " bytes");
    // A number may not run into a letter, digit, '_' or '.': "12px" and "1.2.3" fail here.
    if (FPos < FText.size() && (IsIdentChar(FText[FPos]) || FText[FPos] == '.'))
        ScanFail("a malformed number");
    T.Text.assign(FText, Start, FPos - Start);
}

void TFormLexer::ScanString(TToken& T)
{
    T.Kind = TKind::String;
    ++FPos;   // "
    for (;;) {
        if (FPos >= FText.size())
            ScanFail("the form ends inside a string");
        // The limit applies to the decoded bytes and is checked before the closing quote. A string
        // of exactly FormMaxStringLength bytes passes; one byte more fails on the next pass.
        if (T.Text.size() > FormMaxStringLength)
            ScanFail("a string longer than " + std::to_string(FormMaxStringLength) + " bytes");
        const auto C = static_cast<unsigned char>(FText[FPos]);
        if (C == '"') {
            ++FPos;
            return;
        }
        if (C == '\\') {
            if (FPos + 1 >= FText.size())
                ScanFail("the form ends inside a string");
            const char E = FText[FPos + 1];
            FPos += 2;
            switch (E) {
            case '"': T.Text += '"'; break;
            case '\\': T.Text += '\\'; break;
            case 'n': T.Text += '\n'; break;
            case 'r': T.Text += '\r'; break;
            case 't': T.Text += '\t'; break;
            case 'x': {
                // "\x41" gives the byte 0x41. Any byte can be written this way, including 0 and
                // bytes that are not UTF-8, which raw text refuses.
                const int H = FPos < FText.size() ? HexDigitValue(FText[FPos]) : -1;
                const int L = FPos + 1 < FText.size() ? HexDigitValue(FText[FPos + 1]) : -1;
                if (H < 0 || L < 0)
                    ScanFail("\\x takes two hexadecimal digits");
                T.Text += static_cast<char>(H << 4 | L);
                FPos += 2;
                break;
            }
            default:
                ScanFail(std::string("unknown escape \\") + (E >= ' ' && E < 0x7F ? std::string(1, E) : "?"));
            }
            continue;
        }
        // Raw control characters and DEL are refused, so tabs and line breaks inside a string must
        // be written as escapes.
        if (C < 0x20 || C == 0x7F)
            ScanFail(C == '\n' ? "a line break inside a string" : "a control character inside a string");
        if (C >= 0x80) {
            // A lead byte whose sequence Utf8CharSize does not measure at two bytes or more is
            // refused. Otherwise the whole sequence is copied unchanged.
            const size_t N = Utf8CharSize(FText, FPos);
            if (N < 2)
                ScanFail("a string that is not UTF-8");
            T.Text.append(FText, FPos, N);
            FPos += N;
            continue;
        }
        T.Text += static_cast<char>(C);
        ++FPos;
    }
}
