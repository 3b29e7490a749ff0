// The tokens of a form's text (platform/streaming/Filer.h gives the grammar): names,
// numbers, strings, symbols and, after a '{', the hexadecimal digits of a
// binary value. The lexer holds the whole text, counts its lines and remembers
// where the last token taken ends; what the tokens mean is the form reader's
// business (platform/streaming/FormReader.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TStream;

class TFormLexer {
public:
    enum class TKind { Eof, Ident, Integer, Float, String, Symbol };

    struct TToken {
        TKind Kind = TKind::Eof;
        std::string Text;   // identifier, number or the string's bytes
        char Symbol = 0;
        int Line = 1;
    };

    // Where the lexer's faults go: Fail raises the error, naming the place
    // being read and the line.
    class TFaults {
    public:
        [[noreturn]] virtual void Fail(const std::string& Message, int Line) const = 0;

    protected:
        ~TFaults() = default;
    };

    explicit TFormLexer(const TFaults& Faults) : FFaults(Faults) {}

    // The text from the stream's position to its end (at most FormMaxSize
    // bytes); a UTF-8 byte-order mark at its start is passed over.
    void Load(TStream* Stream);

    // The token ahead, left where it is; Next takes it.
    const TToken& Peek();
    TToken Next();
    bool PeekSymbol(char S);
    bool PeekWord(std::string_view W);   // an identifier, in any case

    // The bytes of a binary value after its '{', up to and with its '}';
    // Out nil only checks them.
    void ReadHex(std::vector<uint8_t>* Out);

    // The line of the token ahead or last taken; the reader sets it back
    // when it reports a fault found after the text was read.
    int Line() const { return FTokLine; }
    void SetLine(int Line) { FTokLine = Line; }
    // Just after the last token taken.
    size_t Consumed() const { return FConsumed; }
    // After the form's last "end": blanks and one line break belong to it.
    void SkipLineEnd();

    // The whole reading position, to look ahead and come back.
    struct TMark {
        size_t Pos = 0;
        size_t Consumed = 0;
        size_t PeekEnd = 0;
        int Line = 1;
        int TokLine = 1;
        bool HasPeek = false;
        TToken Peek;
    };
    TMark Mark() const;
    void Restore(const TMark& M);

    // The token as a fault names it ("'end'", "the number 12", ...).
    static std::string Describe(const TToken& T);

    // Names: compared without regard to case; an identifier begins with a
    // letter or '_' and goes on with letters, digits and '_'.
    static bool SameWord(std::string_view A, std::string_view B);
    static bool IsIdentStart(char C);
    static bool IsIdentChar(char C);
    static bool IsSimpleIdent(std::string_view S);   // one identifier, no dots

private:
    [[noreturn]] void Fail(const std::string& Message, int Line) const;
    [[noreturn]] void ScanFail(const std::string& Message) const { Fail(Message, FLine); }
    void Scan(TToken& T);
    void ScanIdent(TToken& T);
    void ScanNumber(TToken& T);
    void ScanString(TToken& T);

    const TFaults& FFaults;
    std::string FText;
    size_t FPos = 0;
    int FLine = 1;
    size_t FConsumed = 0;   // just after the last token taken
    bool FHasPeek = false;
    TToken FPeek;
    size_t FPeekEnd = 0;
    int FTokLine = 1;
};
