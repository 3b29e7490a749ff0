#include "platform/application/IniFiles.h"
#include "platform/core/ScopeGuard.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

// A settings file that could not be read gives the default, and refuses
// a write rather than be replaced: what the refusal says.
std::string UnreadFileRefusesAWrite(const std::string& Name)
{
    TIniFile ini(Name);
    EXPECT_EQ(ini.ReadInteger("Settings", "Stacked Test", 5), 5);
    try {
        ini.WriteInteger("Settings", "Stacked Test", 6);
    } catch (const EIniFileException& E) {
        return E.what();
    }
    return "written";
}

class IniFileTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TIniFile::BeforeRename = nullptr;
        ::chmod(Dir.c_str(), 0700);   // a test may have taken the folder's rights away
    }
    void Put(const std::string& text) const { WriteFileText(Name, text); }
    TTempDir Folder{"oz-ini"};
    std::string Dir = Folder.Path();
    std::string Name = Folder / "ozezudo.INI";
};

TEST_F(IniFileTest, RoundTripKeepsNamesOrderAndTypes)
{
    {
        TIniFile ini(Name);
        ini.WriteInteger("Window Settings", "Height", 480);
        ini.WriteBool("Window Settings", "Maximized", true);
        ini.WriteBool("File Settings", "Loop Playback", false);
        ini.WriteFloat("Settings", "Timed Interval", 0.0416666666666667);
        ini.WriteString("Settings", "Print Header", "Ward 3 - bed 12");
        ini.WriteInteger("Communications", "Comm", -5);
        // an existing key is replaced in place, whatever the case used
        ini.WriteInteger("WINDOW SETTINGS", "height", 600);
    }
    EXPECT_EQ(FileText(Name),
              "[Window Settings]\nHeight=600\nMaximized=1\n\n"
              "[File Settings]\nLoop Playback=0\n\n"
              "[Settings]\nTimed Interval=0.0416666666666667\nPrint Header=Ward 3 - bed 12\n\n"
              "[Communications]\nComm=-5\n");

    TIniFile ini(Name);
    EXPECT_EQ(ini.ReadInteger("window settings", "HEIGHT", 1), 600);
    EXPECT_TRUE(ini.ReadBool("Window Settings", "Maximized", false));
    EXPECT_FALSE(ini.ReadBool("File Settings", "Loop Playback", true));
    EXPECT_EQ(ini.ReadFloat("Settings", "Timed Interval", 9), 0.0416666666666667);
    EXPECT_EQ(ini.ReadString("Settings", "Print Header", "x"), "Ward 3 - bed 12");
    EXPECT_EQ(ini.ReadInteger("Communications", "Comm", 0), -5);
    EXPECT_EQ(ini.ReadSections(),
              (std::vector<std::string>{"Window Settings", "File Settings", "Settings", "Communications"}));
    EXPECT_EQ(ini.ReadSection("window settings"), (std::vector<std::string>{"Height", "Maximized"}));
}

TEST_F(IniFileTest, MissingFileOrKeyGivesDefaultsAndCreatesNothing)
{
    TIniFile ini(Name);
    EXPECT_EQ(ini.ReadInteger("Window Settings", "Height", 480), 480);
    EXPECT_EQ(ini.ReadString("Settings", "Print Header", "none"), "none");
    EXPECT_EQ(ini.ReadFloat("Settings", "Timed Interval", 0.5), 0.5);
    EXPECT_TRUE(ini.ReadBool("Settings", "Monitor Shadow Series", true));
    EXPECT_FALSE(ini.SectionExists("Settings"));
    EXPECT_FALSE(ini.ValueExists("Settings", "Stacked Test"));
    ini.DeleteKey("Settings", "Stacked Test");
    ini.EraseSection("Settings");
    EXPECT_TRUE(Folder.Entries().empty());
}

TEST_F(IniFileTest, ReadsHandEditedFilesAndKeepsTheirComments)
{
    Put("; settings of the workbench\r\n"
        "[ Settings ]\r\n"
        "Stacked Test = 40\r\n"
        "Flow Unit=$0A\r\n"
        "Volume Unit=0x11\r\n"
        "Timed Interval=abc\r\n"
        "Maximized=2\r\n"
        "# a remark\r\n"
        "Print Header=\"  padded  \"\r\n");
    TIniFile ini(Name);
    EXPECT_EQ(ini.ReadInteger("Settings", "Stacked Test", 5), 40);
    EXPECT_EQ(ini.ReadInteger("Settings", "Flow Unit", 0), 10);
    EXPECT_EQ(ini.ReadInteger("Settings", "Volume Unit", 0), 17);
    EXPECT_EQ(ini.ReadFloat("Settings", "Timed Interval", 0.25), 0.25);   // not a number
    EXPECT_EQ(ini.ReadInteger("Settings", "Timed Interval", 7), 7);
    EXPECT_TRUE(ini.ReadBool("Settings", "Maximized", false));
    EXPECT_EQ(ini.ReadString("Settings", "Print Header", ""), "  padded  ");

    ini.WriteInteger("Settings", "Stacked Test", 5);
    const std::string text = FileText(Name);
    EXPECT_NE(text.find("; settings of the workbench\r\n"), std::string::npos);
    EXPECT_NE(text.find("# a remark\r\n"), std::string::npos);
    EXPECT_NE(text.find("Stacked Test=5\r\n"), std::string::npos);
    EXPECT_NE(text.find("Print Header=\"  padded  \"\r\n"), std::string::npos);
}

// Lines may end in LF, CR LF or a lone CR (as old Mac editors save them):
// each is read as a line, and a write keeps every key, the user's own
// section after the program's too, with the file's own line ends.
TEST_F(IniFileTest, LinesEndingInCrLfOrALoneCrAreReadAndKept)
{
    for (const std::string End : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(End == "\n" ? "LF" : End == "\r\n" ? "CR LF" : "CR");
        const auto File = [&End](const std::string& Stacked) {
            std::string Text;
            for (const std::string& Line : std::vector<std::string>{"; hand edited", "", "[Settings]",
                                                                    "Stacked Test=" + Stacked, "", "[Ward]",
                                                                    "Bed=12 east"})
                Text += Line + End;
            return Text;
        };
        Put(File("40"));
        TIniFile ini(Name);
        EXPECT_EQ(ini.ReadInteger("Settings", "Stacked Test", 5), 40);
        EXPECT_EQ(ini.ReadString("Ward", "Bed", ""), "12 east");
        ini.WriteInteger("Settings", "Stacked Test", 6);
        EXPECT_EQ(FileText(Name), File("6"));
    }
}

TEST_F(IniFileTest, AwkwardValuesComeBackAsWrittenAndCannotAddLines)
{
    TIniFile ini(Name);
    const std::string values[] = {"", " lead", "trail ", "\"quoted\"", "a=b;c", "ünïcödé °C", "[x]"};
    for (size_t i = 0; i < std::size(values); ++i)
        ini.WriteString("Values", "Key " + std::to_string(i), values[i]);
    ini.WriteString("Values", "Injected", "x\n[Communications]\nComm=7");
    TIniFile other(Name);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(other.ReadString("Values", "Key " + std::to_string(i), "?"), values[i]) << i;
    EXPECT_FALSE(other.SectionExists("Communications"));
    EXPECT_EQ(other.ReadString("Values", "Injected", ""), "x [Communications] Comm=7");
}

TEST_F(IniFileTest, TwoObjectsOnOneFileDoNotLoseEachOthersWrites)
{
    TIniFile a(Name);
    TIniFile b(Name);
    EXPECT_EQ(a.ReadInteger("Settings", "Stacked Test", 5), 5);   // a holds the empty file
    b.WriteString("Settings", "Print Header", "from b");
    a.WriteInteger("Settings", "Stacked Test", 9);
    TIniFile c(Name);
    EXPECT_EQ(c.ReadString("Settings", "Print Header", ""), "from b");
    EXPECT_EQ(c.ReadInteger("Settings", "Stacked Test", 0), 9);
    EXPECT_EQ(b.ReadInteger("Settings", "Stacked Test", 0), 9);
}

TEST_F(IniFileTest, InterruptedWriteLeavesTheOldFileIntact)
{
    TIniFile ini(Name);
    ini.WriteInteger("Window Settings", "Height", 480);
    ini.WriteString("Settings", "Print Header", "old");
    ::chmod(Name.c_str(), 0640);
    const std::string before = FileText(Name);

    std::string tempSeen;
    TIniFile::BeforeRename = [&](const std::string& temp) {
        // the new content is complete in the temporary file at this point
        if (tempSeen.empty()) {
            EXPECT_NE(FileText(temp).find("Print Header=new"), std::string::npos);
        }
        tempSeen = temp;
        return false;   // the machine goes down here
    };
    EXPECT_THROW(ini.WriteString("Settings", "Print Header", "new"), EIniFileException);
    EXPECT_THROW(ini.EraseSection("Window Settings"), EIniFileException);
    TIniFile::BeforeRename = nullptr;

    EXPECT_EQ(ExtractFilePath(tempSeen), ExtractFilePath(Name));   // same folder, so rename is atomic
    EXPECT_EQ(FileText(Name), before);
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"ozezudo.INI"});   // no temporary left behind
    // neither this object nor a new one reports the lost value
    EXPECT_EQ(ini.ReadString("Settings", "Print Header", ""), "old");
    EXPECT_TRUE(ini.SectionExists("Window Settings"));
    EXPECT_EQ(TIniFile(Name).ReadString("Settings", "Print Header", ""), "old");

    ini.WriteString("Settings", "Print Header", "new");
    EXPECT_EQ(TIniFile(Name).ReadString("Settings", "Print Header", ""), "new");
    struct stat st {};
    ASSERT_EQ(::stat(Name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);   // permissions survive the replacement
}

TEST_F(IniFileTest, WriteThatCannotBeStoredRaises)
{
    TIniFile nowhere(Dir + "/missing/folder/x.INI");
    EXPECT_THROW(nowhere.WriteInteger("Settings", "Stacked Test", 5), EIniFileException);

    Put("[Settings]\nStacked Test=40\nFlow Unit=10\n");
    ::chmod(Name.c_str(), 0200);   // exists but cannot be read
    {
        // Root reads everything: the file is read as another user, who may
        // write the folder but not read root's file.
        const bool Root = ::geteuid() == 0;
        if (Root) {
            ASSERT_EQ(::chown(Dir.c_str(), Nobody, Nobody), 0);
            ASSERT_EQ(::setegid(Nobody), 0);
            ASSERT_EQ(::seteuid(Nobody), 0);
        }
        TScopeExit Back([Root] {
            if (Root && (::seteuid(0) != 0 || ::setegid(0) != 0))
                std::abort();
        });
        // writing must not replace the unreadable file by one holding only this key
        const std::string Why = UnreadFileRefusesAWrite(Name);
        EXPECT_NE(Why.find("Permission denied"), std::string::npos) << Why;
    }
    ::chmod(Name.c_str(), 0600);
    EXPECT_EQ(FileText(Name), "[Settings]\nStacked Test=40\nFlow Unit=10\n");
}

// What is not a settings file is not loaded, whatever it takes: a FIFO is
// not waited on, a device not read for ever, a file of megabytes refused.
// Reads give their defaults; a write says why and leaves the thing alone.
TEST_F(IniFileTest, WhatIsNoSettingsFileIsRefusedUnread)
{
    const std::string Big = "[Settings]\nStacked Test=40\nNotes=" + std::string(MaxIniFileSize, 'x') + "\n";
    std::unique_ptr<TestFifo> Fifo;
    const struct {
        const char* What;
        std::function<void()> Make;
        const char* Reason;
    } Cases[] = {
        {"a FIFO", [&] { Fifo = std::make_unique<TestFifo>(Name); }, "FIFO"},
        {"a link to /dev/zero", [&] { ::symlink("/dev/zero", Name.c_str()); }, "device"},
        {"a file of megabytes", [&] { Put(Big); }, "larger than 2 MB"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        ::unlink(Name.c_str());
        C.Make();
        const auto Start = std::chrono::steady_clock::now();
        const std::string Why = UnreadFileRefusesAWrite(Name);
        EXPECT_NE(Why.find(C.Reason), std::string::npos) << Why;
        EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
        EXPECT_FALSE(Fifo && Fifo->ReaderWaited());
        Fifo.reset();
    }
    struct stat st {};
    ASSERT_EQ(::stat(Name.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(Big.size()));
}

// What is written can be read back: a write that would take the file past
// the size a settings file may have is refused, saying so, and the file
// keeps what it had (readable, so the next start and a smaller write work).
// A file an editor saved with a byte-order mark (UTF-8, or UTF-16 either
// way round) reads as text and is written back in its own encoding; one
// that holds no text is refused, and kept aside whole before the settings
// are written anew.
TEST_F(IniFileTest, MarkedTextReadsAndAFileOfNoTextIsKeptAside)
{
    const std::string Text = "[Settings]\nPrint Header=Caf\xC3\xA9 \xF0\x9F\x98\x80\n";
    const auto Utf16 = [](const std::string& Ascii, bool BigEndian) {
        std::string Out = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char C : Ascii)
            Out += BigEndian ? std::string{'\0', C} : std::string{C, '\0'};
        return Out;
    };
    // "Café 😀" in UTF-16: the é, and the face as a surrogate pair.
    const std::string Le = Utf16("[Settings]\nPrint Header=Caf", false) + std::string("\xE9\0 \0\x3D\xD8\x00\xDE\n\0", 10);
    const std::string Be = Utf16("[Settings]\nPrint Header=Caf", true) + std::string("\0\xE9\0 \xD8\x3D\xDE\x00\0\n", 10);
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Mark;
    } Cases[] = {{"UTF-8 with its mark", "\xEF\xBB\xBF" + Text, "\xEF\xBB\xBF"},
                 {"UTF-16 little-endian", Le, "\xFF\xFE"},
                 {"UTF-16 big-endian", Be, "\xFE\xFF"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Put(C.Bytes);
        TIniFile ini(Name);
        EXPECT_EQ(ini.ReadError(), "");
        EXPECT_EQ(ini.ReadString("Settings", "Print Header", ""), "Caf\xC3\xA9 \xF0\x9F\x98\x80");
        ini.WriteInteger("Settings", "Stacked Test", 6);
        const std::string Written = FileText(Name);
        EXPECT_EQ(Written.substr(0, C.Mark.size()), C.Mark);
        EXPECT_EQ(Written.find(C.Bytes.substr(C.Mark.size())), C.Mark.size()) << "the old lines stand as they were";
        EXPECT_EQ(TIniFile(Name).ReadInteger("Settings", "Stacked Test", 0), 6);
        EXPECT_EQ(TIniFile(Name).ReadString("Settings", "Print Header", ""), "Caf\xC3\xA9 \xF0\x9F\x98\x80");
    }

    for (const std::string& NoText : {Utf16("[Settings]\n", false).substr(2), std::string("\xFF\xFE[\0S", 5)}) {
        Put(NoText);
        TIniFile ini(Name);
        EXPECT_TRUE(ini.UnreadableText());
        EXPECT_NE(ini.ReadError(), "");
        EXPECT_NE(UnreadFileRefusesAWrite(Name), "written");
        EXPECT_EQ(FileText(Name), NoText);
        std::string Kept, Error;
        ASSERT_TRUE(ini.KeepUnreadableAside(Kept, Error)) << Error;
        ini.WriteInteger("Settings", "Stacked Test", 6);
        EXPECT_EQ(FileText(Kept), NoText);
        EXPECT_EQ(TIniFile(Name).ReadInteger("Settings", "Stacked Test", 0), 6);
        std::filesystem::remove(Kept);
    }
    // A second file kept aside takes a name of its own.
    Put(std::string("\0\0", 2));
    WriteFileText(Name + ".unreadable", "older");
    std::string Kept, Error;
    ASSERT_TRUE(TIniFile(Name).KeepUnreadableAside(Kept, Error)) << Error;
    EXPECT_EQ(Kept, Name + ".unreadable.2");
    EXPECT_EQ(FileText(Name + ".unreadable"), "older");
}

TEST_F(IniFileTest, AWriteNeverTakesTheFilePastTheSizeItIsReadBackAt)
{
    const std::string Start = "[Settings]\nStacked Test=40\n[Notes]\nLong=";
    const std::string Text = Start + std::string(MaxIniFileSize - Start.size() - 10, 'x') + "\n";
    Put(Text);
    TIniFile ini(Name);
    EXPECT_EQ(ini.ReadInteger("Settings", "Stacked Test", 5), 40);
    ini.WriteInteger("Settings", "Stacked Test", 41);   // the same size: fits
    for (const bool Held : {false, true}) {
        SCOPED_TRACE(Held ? "in an update" : "alone");
        try {
            if (Held)
                ini.BeginUpdate();
            ini.WriteString("Window", "Maximized", "0");
            ini.WriteString("Window", "Height", "480");
            if (Held)
                ini.EndUpdate();
            ADD_FAILURE() << "written";
        } catch (const EIniFileException& E) {
            const std::string Why = E.what();
            EXPECT_NE(Why.find(Name), std::string::npos) << Why;
            EXPECT_NE(Why.find("larger than 2 MB"), std::string::npos) << Why;
        }
        EXPECT_LE(FileText(Name).size(), MaxIniFileSize);
        EXPECT_EQ(ini.ReadString("Window", "Maximized", "none"), "none");
        TIniFile Next(Name);
        EXPECT_EQ(Next.ReadInteger("Settings", "Stacked Test", 5), 41);
    }
    ini.DeleteKey("Notes", "Long");
    ini.WriteString("Window", "Maximized", "0");
    EXPECT_EQ(FileText(Name), "[Settings]\nStacked Test=41\n\n[Notes]\n\n[Window]\nMaximized=0\n");
}

// Settings in the user's folder start from the file beside the program:
// it is read until the user's own file exists, never written; the first
// write makes the user's file and its folders.
TEST_F(IniFileTest, SettingsStartFromTheFileBesideTheProgram)
{
    Put("; came with the program\n[Settings]\nStacked Test=40\nFlow Unit=10\n");
    const std::string Own = Dir + "/home/.config/ozezudo/ozezudo.INI";
    TIniFile ini(Own, Name);
    EXPECT_EQ(ini.ReadInteger("Settings", "Stacked Test", 5), 40);
    EXPECT_FALSE(FileExists(Own));
    ini.WriteInteger("Settings", "Stacked Test", 7);
    EXPECT_EQ(FileText(Own), "; came with the program\n\n[Settings]\nStacked Test=7\nFlow Unit=10\n");
    EXPECT_EQ(FileText(Name), "; came with the program\n[Settings]\nStacked Test=40\nFlow Unit=10\n");

    // From now on the user's file counts, whatever becomes of the other.
    Put("[Settings]\nStacked Test=99\nFlow Unit=12\n");
    TIniFile again(Own, Name);
    EXPECT_EQ(again.ReadInteger("Settings", "Stacked Test", 5), 7);
    EXPECT_EQ(again.ReadInteger("Settings", "Flow Unit", 0), 10);

    // No file beside the program either: the defaults.
    TIniFile fresh(Dir + "/other/ozezudo.INI", Dir + "/none.INI");
    EXPECT_EQ(fresh.ReadInteger("Settings", "Stacked Test", 5), 5);
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    TIniFile ini(Name);
    ini.WriteInteger("Window Settings", "Top", 10);
    ini.WriteInteger("Window Settings", "Left", 10);
    ini.WriteInteger("Settings", "Stacked Test", 5);
    ini.DeleteKey("window settings", "TOP");
    EXPECT_FALSE(ini.ValueExists("Window Settings", "Top"));
    EXPECT_TRUE(ini.ValueExists("Window Settings", "Left"));
    ini.EraseSection("SETTINGS");
    EXPECT_FALSE(ini.SectionExists("Settings"));
    EXPECT_EQ(FileText(Name), "[Window Settings]\nLeft=10\n");
}

// A save of many keys (and a file with a long line in it) replaces the file
// once, at the end of the update, not once per key.
TEST_F(IniFileTest, AnUpdateReplacesTheFileOnceForAllItsKeys)
{
    const std::string longLine(1 << 20, 'x');
    std::string text = "; kept\n[Notes]\nLong=" + longLine + "\n[Old]\nGone=1\n[Settings]\n";
    for (int i = 0; i < 200; ++i)
        text += "Key " + std::to_string(i) + "=old\n";
    Put(text);
    int replaced = 0;
    TIniFile::BeforeRename = [&](const std::string&) {
        ++replaced;
        return true;
    };

    TIniFile ini(Name);
    ini.BeginUpdate();
    ini.BeginUpdate();   // nested: only the outermost end stores
    for (int i = 0; i < 200; ++i)
        ini.WriteInteger("Settings", "Key " + std::to_string(i), i * 7);
    ini.WriteString("Window Settings", "Height", "600");
    ini.DeleteKey("Settings", "Key 199");
    ini.EraseSection("Old");
    // held, and seen by reads of this object only
    EXPECT_EQ(ini.ReadInteger("Settings", "Key 3", 0), 21);
    EXPECT_FALSE(ini.SectionExists("Old"));
    EXPECT_EQ(TIniFile(Name).ReadString("Settings", "Key 3", ""), "old");
    ini.EndUpdate();
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(FileText(Name), text);
    ini.EndUpdate();
    EXPECT_EQ(replaced, 1);

    TIniFile again(Name);
    for (int i = 0; i < 199; ++i)
        EXPECT_EQ(again.ReadInteger("Settings", "Key " + std::to_string(i), -1), i * 7) << i;
    EXPECT_FALSE(again.ValueExists("Settings", "Key 199"));
    EXPECT_FALSE(again.SectionExists("Old"));
    EXPECT_EQ(again.ReadString("Notes", "Long", ""), longLine);
    EXPECT_EQ(again.ReadInteger("Window Settings", "Height", 0), 600);
    EXPECT_EQ(FileText(Name).rfind("; kept\n", 0), 0u);
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"ozezudo.INI"});

    // outside an update every write is on disk at once again
    ini.WriteInteger("Settings", "Key 0", 1);
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(TIniFile(Name).ReadInteger("Settings", "Key 0", -1), 1);
}

// The end of an update that cannot be stored raises once and holds nothing
// back for later; an update left open is stored when the object goes.
TEST_F(IniFileTest, AFailedUpdateRaisesAndAnOpenOneIsStoredAtTheEnd)
{
    Put("[Settings]\nStacked Test=7\n");
    {
        TIniFile ini(Name);
        ini.BeginUpdate();
        ini.WriteInteger("Settings", "Stacked Test", 9);
        ini.WriteInteger("Window Settings", "Height", 600);
        TIniFile::BeforeRename = [](const std::string&) { return false; };
        EXPECT_THROW(ini.EndUpdate(), EIniFileException);
        TIniFile::BeforeRename = nullptr;
        EXPECT_EQ(ini.ReadInteger("Settings", "Stacked Test", 0), 7);   // the disk's again
        EXPECT_FALSE(ini.ValueExists("Window Settings", "Height"));
    }
    EXPECT_EQ(FileText(Name), "[Settings]\nStacked Test=7\n");
    EXPECT_EQ(Folder.Entries(), std::vector<std::string>{"ozezudo.INI"});

    {
        TIniFile ini(Name);
        ini.BeginUpdate();
        ini.WriteInteger("Settings", "Stacked Test", 9);
    }
    EXPECT_EQ(FileText(Name), "[Settings]\nStacked Test=9\n");
}

// A program marked portable (the build's own, or a copy the user marks)
// keeps its settings and signals beside itself while its folder is
// writable; any other, an installed program whatever its prefix, keeps them
// in the user's folders, its settings starting from the file beside it.
TEST(ProgramDataPaths, BesideAPortableProgramElseInTheUsersFolders)
{
    const TTempDir Folder("oz-paths");
    const std::string Dir = Folder.Path() + "/";
    const std::string Exe = Dir + "ozezudo";
    setenv("XDG_CONFIG_HOME", "/home/u/cfg", 1);
    setenv("XDG_DATA_HOME", "/home/u/data", 1);
    std::string Probed;
    bool Writable = true;
    const auto IsWritable = [&](const std::string& D) {
        Probed = D;
        return Writable;
    };
    const auto Expect = [&](const TProgramDataPaths& P, const std::string& Ini, const std::string& Starting,
                            const std::string& Signals) {
        EXPECT_EQ(P.IniFileName, Ini);
        EXPECT_EQ(P.StartingIniFileName, Starting);
        EXPECT_EQ(P.SignalsDir, Signals);
    };

    // Unmarked in a writable folder, as in ~/.local/bin.
    Expect(ProgramDataPaths(Exe, IsWritable), "/home/u/cfg/ozezudo/ozezudo.INI", Dir + "ozezudo.INI",
           "/home/u/data/ozezudo/Signals/");
    Folder.Write("ozezudo.portable", "");
    EXPECT_EQ(PortableMarkerName(Exe), Dir + "ozezudo.portable");
    Expect(ProgramDataPaths(Exe, IsWritable), Dir + "ozezudo.INI", "", Dir + "Signals/");
    EXPECT_EQ(Probed, Dir);
    Writable = false;
    Expect(ProgramDataPaths(Exe, IsWritable), "/home/u/cfg/ozezudo/ozezudo.INI", Dir + "ozezudo.INI",
           "/home/u/data/ozezudo/Signals/");
    // A folder of that name marks nothing.
    Writable = true;
    std::filesystem::create_directory(Dir + "other.portable");
    Expect(ProgramDataPaths(Dir + "other", IsWritable), "/home/u/cfg/other/other.INI", Dir + "other.INI",
           "/home/u/data/other/Signals/");

    // Relative XDG values are ignored in favour of the home folder.
    setenv("XDG_CONFIG_HOME", "cfg", 1);
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/v", 1);
    Expect(ProgramDataPaths("/usr/bin/ozezudo.bin", IsWritable), "/home/v/.config/ozezudo/ozezudo.INI",
           "/usr/bin/ozezudo.INI", "/home/v/.local/share/ozezudo/Signals/");
}

TEST(ProgramDataPaths, ReadOnlyProgramFolderIsDetected)
{
    const TTempDir Folder("oz-ro");
    const std::string& dir = Folder.Path();
    Folder.Write("ozezudo.portable", "");
    setenv("XDG_CONFIG_HOME", "/home/u/cfg", 1);
    TProgramDataPaths p = ProgramDataPaths(dir + "/ozezudo");
    EXPECT_EQ(p.IniFileName, dir + "/ozezudo.INI");
    EXPECT_EQ(p.StartingIniFileName, "");
    {
        ReadOnlyFolder ReadOnly(dir);   // read-only for root too
        if (!ReadOnly.Unavailable().empty())
            GTEST_SKIP() << ReadOnly.Unavailable();
        p = ProgramDataPaths(dir + "/ozezudo");
    }
    EXPECT_EQ(p.IniFileName, "/home/u/cfg/ozezudo/ozezudo.INI");
    EXPECT_EQ(p.StartingIniFileName, dir + "/ozezudo.INI");
}

}  // namespace
