/*
 * Keeps a settings file in memory and in step with the disk. Refresh parses it into FPreamble and
 * FSections, but only when the file's device, inode, size or nanosecond modification time differ
 * from what was last seen. Each write edits that copy and calls Store, which rebuilds the text in
 * the file's own encoding and line ends, replaces the file with WriteFileAtomic, and records the
 * new identity. BeginUpdate raises FUpdateCount, so Store only sets FHeldWrites, and Refresh keeps
 * the held copy over the disk's. A failed read sets FReadFailed, which makes Store throw until
 * KeepUnreadableAside moves the file away. ProgramDataPaths picks where the file and the signals
 * folder live.
 */
#include "platform/application/IniFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Shared by every TIniFile and handed to WriteFileAtomic on each store.
std::function<bool(const std::string& TempName)> TIniFile::BeforeRename;

namespace {

// A line break inside a name or value would start a new line of the file.
std::string oneLine(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c == '\r' || c == '\n')
            c = ' ';
    return r;
}

// Values keep surrounding blanks and quotes by being written in quotes.
std::string quoteValue(const std::string& v)
{
    const std::string t = oneLine(v);
    if (t.empty())
        return t;
    // Any byte up to the space, control characters included, counts as blank, so " a" is written
    // as "\" a\"" and keeps its leading space when read back.
    const bool blankEdge = static_cast<unsigned char>(t.front()) <= ' ' ||
                           static_cast<unsigned char>(t.back()) <= ' ';
    // A value that is already wrapped in quotes gets a second pair: "\"x\"" is written as
    // "\"\"x\"\"", and unquoteValue strips only the outer pair, giving back "\"x\"".
    const bool quoted = t.size() >= 2 && t.front() == '"' && t.back() == '"';
    return blankEdge || quoted ? '"' + t + '"' : t;
}

// UTF-16 (without its mark) to UTF-8; false for an odd length or a lone
// surrogate.
bool utf16ToUtf8(const std::string& in, bool bigEndian, std::string& out)
{
    // Each UTF-16 unit takes two bytes, so an odd count cannot decode.
    if (in.size() % 2 != 0)
        return false;
    const auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(in[i]), b = static_cast<unsigned char>(in[i + 1]);
        return static_cast<uint32_t>(bigEndian ? a << 8 | b : b << 8 | a);
    };
    out.clear();
    for (size_t i = 0; i < in.size(); i += 2) {
        uint32_t c = unit(i);
        // A low surrogate is only valid straight after a high one, and that case is handled below,
        // so one seen here stands alone.
        if (c >= 0xDC00 && c <= 0xDFFF)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // The high surrogate needs a second unit, whose two bytes must exist and hold a low
            // surrogate. For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (i + 3 >= in.size() || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            // Together with the loop's step, this skips both units of the pair.
            i += 2;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

// UTF-8 to UTF-16 (without its mark); a byte that is no UTF-8 stands for
// itself.
std::string utf8ToUtf16(const std::string& in, bool bigEndian)
{
    std::string out;
    const auto put = [&](uint32_t u) {
        out += static_cast<char>(bigEndian ? u >> 8 : u & 0xFF);
        out += static_cast<char>(bigEndian ? u & 0xFF : u >> 8);
    };
    for (size_t i = 0; i < in.size();) {
        const auto b = static_cast<unsigned char>(in[i]);
        // The lead byte gives the number of continuation bytes: 0xC3 is followed by 1, 0xE2 by 2,
        // 0xF0 by 3. ASCII and stray continuation bytes give 0.
        const int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        uint32_t c = b;
        // The last continuation byte, at i + more, must lie inside the input. ASCII bytes also
        // fail this test and are copied through the !ok path below.
        bool ok = more > 0 && i + static_cast<size_t>(more) < in.size();
        if (ok) {
            // This masks off the length bits of the lead byte: 0x3F >> 1 = 0x1F for 0xC3, 0x0F for
            // 0xE2 and 0x07 for 0xF0.
            c = b & (0x3F >> more);
            for (int k = 1; k <= more; ++k) {
                const auto n = static_cast<unsigned char>(in[i + static_cast<size_t>(k)]);
                ok = ok && (n & 0xC0) == 0x80;
                c = c << 6 | (n & 0x3F);
            }
        }
        if (!ok) {
            put(b);
            ++i;
            continue;
        }
        i += static_cast<size_t>(more) + 1;
        // A code point beyond the 16-bit range becomes a surrogate pair; 0x1F600 gives D83D DE00.
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

std::string unquoteValue(const std::string& v)
{
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

// Nothing is read here; the first read or write loads the file through Refresh.
TIniFile::TIniFile(const std::string& FileName) : FFileName(FileName)
{
}

TIniFile::TIniFile(const std::string& FileName, const std::string& StartingFile)
    : FFileName(FileName), FStartingFile(StartingFile)
{
}

TIniFile::~TIniFile()
{
    // Only writes held by an unfinished update are stored here. Clearing FUpdateCount first makes
    // Store write them instead of holding them again.
    if (!FHeldWrites)
        return;
    try {
        FUpdateCount = 0;
        Store();
    } catch (...) {
        // nobody left to tell
    }
}

void TIniFile::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored. Only the outermost one stores, and
    // only when something changed.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FHeldWrites)
        Store();
}

// Loads the file again when it is not the one held (first use, or another
// writer replaced or changed it); held writes are kept over the disk's.
void TIniFile::Refresh()
{
    // While writes are held, the in-memory copy wins: reloading here would drop them.
    if (FHeldWrites)
        return;
    struct stat st {};
    // Our own file once it exists; until then the one we start from.
    std::string source = FFileName;
    bool found = ::stat(source.c_str(), &st) == 0;
    if (!found && !FStartingFile.empty()) {
        source = FStartingFile;
        found = ::stat(source.c_str(), &st) == 0;
    }
    // With no file, FSize and FMTimeNs become -1, which no real file matches, so a file that
    // appears later is loaded on the next call.
    if (!found) {
        // no file (yet): nothing to read
        FPreamble.clear();
        FSections.clear();
        FLoaded = true;
        FReadFailed = false;
        FReadError.clear();
        FLineEnd = "\n";
        FDev = 0;
        FIno = 0;
        FSize = -1;
        FMTimeNs = -1;
        return;
    }
    // For example, 1 s and 5 ns gives 1000000005.
    const int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // Same identity as the last load or store: the copy held is current. A failed read is always
    // retried.
    if (FLoaded && !FReadFailed && st.st_dev == FDev && st.st_ino == FIno && st.st_size == FSize &&
        mtime == FMTimeNs)
        return;
    // Identity is recorded before the read, so a file that fails the same way is only retried once
    // it changes (FReadFailed aside).
    FPreamble.clear();
    FSections.clear();
    FLoaded = true;
    FDev = st.st_dev;
    FIno = st.st_ino;
    FSize = st.st_size;
    FMTimeNs = mtime;
    std::string text;
    // A starting file that cannot be read is left as it is: writes go to
    // the file of our own.
    FReadFailed = !ReadWholeFile(source, text, FReadError, MaxIniFileSize) && source == FFileName;
    FUnreadableText = false;
    FEncoding = TEncoding::Plain;
    FLineEnd = "\n";
    // A failed read returns with the content emptied, so reads give their defaults.
    if (!FReadError.empty())
        return;
    // A byte-order mark, as some editors save a settings file: the text
    // after it is read, and written back the same way.
    std::string decoded;
    // rfind with position 0 only tests for the prefix.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        FEncoding = TEncoding::Utf8Mark;
        text.erase(0, 3);
    } else if (text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0) {
        const bool bigEndian = text[0] == '\xFE';
        FEncoding = bigEndian ? TEncoding::Utf16Be : TEncoding::Utf16Le;
        if (!utf16ToUtf8(text.substr(2), bigEndian, decoded)) {
            FReadError = "Cannot read file \"" + source + "\": its UTF-16 text is broken";
        }
        // On a decode failure this swaps in partial text, but the error check below returns before
        // it is parsed.
        text.swap(decoded);
    }
    // The NUL test runs on the decoded text, so UTF-16, which holds NUL bytes for ASCII, passes
    // once decoded.
    if (FReadError.empty() && text.find('\0') != std::string::npos)
        FReadError = "Cannot read file \"" + source + "\": it is not text (it holds NUL bytes)";
    if (!FReadError.empty()) {
        // Never written over: the program's settings go to it only once
        // the file is kept aside (KeepUnreadableAside).
        FReadFailed = source == FFileName;
        FUnreadableText = true;
        FEncoding = TEncoding::Plain;
        return;
    }
    // Lines end in LF, CR LF or a lone CR (as old Mac editors save them);
    // the file is written back with the line end it came with.
    const size_t firstEnd = text.find_first_of("\r\n");
    // Only the first line end decides: "a\r\nb\n" is written back with CR LF throughout.
    FLineEnd = firstEnd == std::string::npos || text[firstEnd] == '\n' ? "\n"
               : text.compare(firstEnd, 2, "\r\n") == 0 ? "\r\n"
                                                         : "\r";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find_first_of("\r\n", pos);
        if (eol == std::string::npos)
            eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        // A CR LF pair counts as one end. At the last line eol equals the size, and pos passes it,
        // which ends the loop.
        pos = eol + (text.compare(eol, 2, "\r\n") == 0 ? 2 : 1);
        const std::string t = Trim(line);
        // Blank lines are dropped, so Store writes its own layout of blank lines.
        if (t.empty())
            continue;
        // Lines before the first section header go to the preamble.
        std::vector<TEntry>& entries = FSections.empty() ? FPreamble : FSections.back().Entries;
        if (t[0] == ';' || t[0] == '#') {
            entries.push_back({std::string(), line});
        } else if (t[0] == '[' && t.find(']') != std::string::npos) {
            // The name lies between '[' and the last ']', trimmed: "[ Main ]" gives "Main". Text
            // after that ']' is lost. A line with '[' but no ']' is parsed as a key line.
            FSections.push_back({Trim(t.substr(1, t.rfind(']') - 1)), {}});
        } else {
            const size_t eq = t.find('=');
            // A line without '=', or with an empty key, is kept as a key-less entry and written
            // back exactly as read.
            if (eq == std::string::npos || eq == 0) {
                entries.push_back({std::string(), line});   // kept as it stands
            } else {
                // The key is already trimmed on the left by t. The value is trimmed and then loses
                // one pair of quotes: k = " x " reads as " x ".
                entries.push_back({TrimRight(t.substr(0, eq)), unquoteValue(Trim(t.substr(eq + 1)))});
            }
        }
    }
}

std::string TIniFile::ReadError()
{
    Refresh();
    return FReadError;
}

bool TIniFile::WritesRefused()
{
    Refresh();
    return FReadFailed;
}

bool TIniFile::UnreadableText()
{
    Refresh();
    // Both flags are needed: an unreadable starting file sets only FUnreadableText, and that file
    // is never written.
    return FUnreadableText && FReadFailed;
}

bool TIniFile::KeepUnreadableAside(std::string& KeptName, std::string& Error)
{
    if (!UnreadableText()) {
        Error = FFileName + " is not a settings file that cannot be read.";
        return false;
    }
    struct stat st {};
    KeptName = FFileName + ".unreadable";
    // Probes ".unreadable", then ".unreadable.2", ".unreadable.3" and so on, until a name is free.
    // lstat also counts a dangling link as taken.
    for (int n = 2; ::lstat(KeptName.c_str(), &st) == 0; ++n)
        KeptName = FFileName + ".unreadable." + std::to_string(n);
    // A name taken between the look and the rename is not replaced; a
    // folder without hard links gets a plain rename.
    bool kept = ::link(FFileName.c_str(), KeptName.c_str()) == 0;
    if (kept) {
        kept = ::unlink(FFileName.c_str()) == 0;
    } else if (errno != EEXIST) {
        kept = ::rename(FFileName.c_str(), KeptName.c_str()) == 0;
    }
    if (!kept) {
        Error = "Unable to rename " + FFileName + " to " + KeptName + ": " + std::strerror(errno);
        return false;
    }
    // The file is gone now, so Refresh loads the starting file, or finds none, as on a first
    // start.
    FLoaded = false;
    FReadFailed = false;
    FUnreadableText = false;
    FReadError.clear();
    Refresh();
    return true;
}

void TIniFile::Store()
{
    // Inside an update the write only marks itself held; EndUpdate or the destructor stores it
    // later.
    if (FUpdateCount > 0) {
        FHeldWrites = true;
        return;
    }
    FHeldWrites = false;
    if (FReadFailed) {
        // Clearing FLoaded makes the next Refresh reload from disk, dropping the changes that
        // could not be stored.
        FLoaded = false;
        throw EIniFileException("Unable to write to " + FFileName + ": the file cannot be read. " + FReadError);
    }
    std::string text;
    for (const TEntry& e : FPreamble)
        text += (e.Key.empty() ? e.Value : e.Key + '=' + quoteValue(e.Value)) + FLineEnd;
    for (size_t s = 0; s < FSections.size(); ++s) {
        // Sections are separated by one blank line, with none before the first unless a preamble
        // precedes it.
        if (s > 0 || !FPreamble.empty())
            text += FLineEnd;
        text += '[' + FSections[s].Name + ']' + FLineEnd;
        for (const TEntry& e : FSections[s].Entries)
            text += (e.Key.empty() ? e.Value : e.Key + '=' + quoteValue(e.Value)) + FLineEnd;
    }

    // The text is turned back into the encoding it was read in. utf8ToUtf16 carries bytes that are
    // not UTF-8 over as single units.
    if (FEncoding == TEncoding::Utf8Mark)
        text.insert(0, "\xEF\xBB\xBF");
    else if (FEncoding != TEncoding::Plain)
        text = (FEncoding == TEncoding::Utf16Le ? std::string("\xFF\xFE") : std::string("\xFE\xFF")) +
               utf8ToUtf16(text, FEncoding == TEncoding::Utf16Be);

    // What is written must read back: a file past the limit would be
    // refused from the next start on, and every later write with it.
    if (text.size() > MaxIniFileSize) {
        FLoaded = false;   // what is held is dropped; the file's own content counts
        throw EIniFileException("Unable to write to " + FFileName + ": the settings would be larger than " +
                                SizeLimitText(MaxIniFileSize) +
                                ", the most a settings file may hold. The file keeps what it had; make it "
                                "smaller (it is a text file) by removing what does not belong in it.");
    }
    std::string error;
    // Only a file kept in the user's folder may lack its folder; one beside the program is written
    // where it already is.
    if (!FStartingFile.empty())
        ForceDirectories(ExtractFilePath(FFileName));
    if (!WriteFileAtomic(FFileName, text, error, BeforeRename)) {
        FLoaded = false;   // what is held may differ from the disk now
        throw EIniFileException("Unable to write to " + FFileName + ": " + error);
    }
    // Recording the written file's identity keeps the next Refresh from re-reading our own write.
    // If stat fails, FLoaded is cleared so the next Refresh reloads.
    struct stat st {};
    if (::stat(FFileName.c_str(), &st) == 0) {
        FDev = st.st_dev;
        FIno = st.st_ino;
        FSize = st.st_size;
        FMTimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    } else {
        FLoaded = false;
    }
}

TIniFile::TSection* TIniFile::FindSection(const std::string& Section)
{
    // Names are flattened and trimmed as WriteString stores them. The first case-insensitive match
    // wins when a section name repeats.
    const std::string name = Trim(oneLine(Section));
    for (TSection& s : FSections)
        if (SameText(s.Name, name))
            return &s;
    return nullptr;
}

TIniFile::TEntry* TIniFile::FindEntry(const std::string& Section, const std::string& Ident)
{
    TSection* s = FindSection(Section);
    if (!s)
        return nullptr;
    const std::string key = Trim(oneLine(Ident));
    for (TEntry& e : s->Entries)
        if (!e.Key.empty() && SameText(e.Key, key))
            return &e;
    return nullptr;
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default)
{
    Refresh();
    const TEntry* e = FindEntry(Section, Ident);
    return e ? e->Value : Default;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value)
{
    Refresh();
    if (TEntry* e = FindEntry(Section, Ident)) {
        // An existing key keeps its place and its spelling; only the value changes.
        e->Value = oneLine(Value);
    } else {
        TSection* s = FindSection(Section);
        if (!s) {
            // A new section is appended at the end of the file, and a new key at the end of its
            // section.
            FSections.push_back({Trim(oneLine(Section)), {}});
            s = &FSections.back();
        }
        s->Entries.push_back({Trim(oneLine(Ident)), oneLine(Value)});
    }
    Store();
}

int TIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default)
{
    return StrToIntDef(ReadString(Section, Ident, std::string()), Default);
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value)
{
    WriteString(Section, Ident, IntToStr(Value));
}

double TIniFile::ReadFloat(const std::string& Section, const std::string& Ident, double Default)
{
    return StrToFloatDef(ReadString(Section, Ident, std::string()), Default);
}

void TIniFile::WriteFloat(const std::string& Section, const std::string& Ident, double Value)
{
    WriteString(Section, Ident, FloatToStr(Value));
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default)
{
    // The default passes through as 1 or 0. "2" reads as true, and text that is not a number gives
    // Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& Section)
{
    Refresh();
    return FindSection(Section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident)
{
    Refresh();
    return FindEntry(Section, Ident) != nullptr;
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident)
{
    Refresh();
    TSection* s = FindSection(Section);
    // FindEntry searches the same first matching section that FindSection returned, so e points
    // into s->Entries.
    const TEntry* e = FindEntry(Section, Ident);
    // A missing key stores nothing.
    if (!s || !e)
        return;
    s->Entries.erase(s->Entries.begin() + (e - s->Entries.data()));
    Store();
}

void TIniFile::EraseSection(const std::string& Section)
{
    Refresh();
    bool erased = false;
    const std::string name = Trim(oneLine(Section));
    // Walking backwards keeps erase from shifting indices not yet visited. Every section with the
    // name is removed, duplicates included.
    for (size_t i = FSections.size(); i-- > 0;) {
        if (SameText(FSections[i].Name, name)) {
            FSections.erase(FSections.begin() + static_cast<std::ptrdiff_t>(i));
            erased = true;
        }
    }
    if (erased)
        Store();
}

std::vector<std::string> TIniFile::ReadSections()
{
    Refresh();
    std::vector<std::string> names;
    for (const TSection& s : FSections)
        names.push_back(s.Name);
    return names;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& Section)
{
    Refresh();
    std::vector<std::string> keys;
    if (const TSection* s = FindSection(Section))
        for (const TEntry& e : s->Entries)
            if (!e.Key.empty())
                keys.push_back(e.Key);
    return keys;
}

// ------------------------------------------------------------ data paths

namespace {

std::string xdgDir(const char* variable, const char* fallbackBelowHome)
{
    const char* v = std::getenv(variable);
    // An absolute value is used as it stands. Otherwise the home folder comes from HOME, then the
    // password database, then /tmp. For example, HOME=/home/u gives "/home/u/.config".
    if (v && v[0] == '/')   // relative values are to be ignored
        return v;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0])
        home = h;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    else
        home = "/tmp";
    return IncludeTrailingPathDelimiter(home) + fallbackBelowHome;
}

}  // namespace

std::string PortableMarkerName(const std::string& ExeName)
{
    return ChangeFileExt(ExeName, ".portable");
}

TProgramDataPaths ProgramDataPaths(const std::string& ExeName,
                                   const std::function<bool(const std::string& Dir)>& IsWritable)
{
    std::string dir = ExtractFilePath(ExeName);
    // An ExeName without a folder leaves dir empty, so the current folder is used.
    if (dir.empty())
        dir = "./";
    const std::string iniName = ExtractFileName(ChangeFileExt(ExeName, ".INI"));
    struct stat marker {};
    // Only a regular file counts as the marker; a folder of that name does not.
    const bool portable = ::stat(PortableMarkerName(ExeName).c_str(), &marker) == 0 && S_ISREG(marker.st_mode);
    // The folder must allow both writing and entering, since the file is replaced through a
    // temporary file beside it.
    if (portable && (IsWritable ? IsWritable(dir) : ::access(dir.c_str(), W_OK | X_OK) == 0))
        return {dir + iniName, std::string(), dir + "Signals/"};
    std::string program = ChangeFileExt(ExtractFileName(ExeName), "");
    // A fixed name is used when ExeName gives none.
    if (program.empty())
        program = "ozezudo";
    // For example, "/opt/x/prog" gives "~/.config/prog/prog.INI", read first from
    // "/opt/x/prog.INI".
    return {IncludeTrailingPathDelimiter(xdgDir("XDG_CONFIG_HOME", ".config")) + program + '/' + iniName,
            dir + iniName,
            IncludeTrailingPathDelimiter(xdgDir("XDG_DATA_HOME", ".local/share")) + program + "/Signals/"};
}
