// Byte streams: memory, files, temporary files and files replaced whole.
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/streaming/Streams.h"
#include "platform/core/SysUtils.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

TEST(Streams, MemoryAndFileStreamsReadWriteSeekAlike)
{
    TTempDir Dir("streams");
    TMemoryStream Mem;
    TFileStream File(Dir / "data.bin", fmCreate);
    for (TStream* S : {static_cast<TStream*>(&Mem), static_cast<TStream*>(&File)}) {
        S->WriteInt32(-2);
        S->WriteBuffer("abcdef", 6);
        EXPECT_EQ(S->Size(), 10);
        S->Seek(-3, soEnd);
        char C[3];
        S->ReadBuffer(C, 3);
        EXPECT_EQ(std::string(C, 3), "def");
        EXPECT_EQ(S->Read(C, 3), 0) << "nothing past the end";
        EXPECT_THROW(S->ReadBuffer(C, 1), EReadError);
        S->SetPosition(0);
        EXPECT_EQ(S->ReadInt32(), -2);
        EXPECT_THROW(S->Seek(-1, soBeginning), EStreamError);
        S->SetSize(4);
        EXPECT_EQ(S->Size(), 4);
        EXPECT_EQ(S->Position(), 4);
    }
    EXPECT_EQ(FileText(Dir / "data.bin"), std::string("\xFE\xFF\xFF\xFF", 4));
    try {
        TFileStream Missing(Dir / "missing.bin", fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError& E) {
        EXPECT_NE(std::string(E.what()).find("missing.bin"), std::string::npos);
        EXPECT_EQ(E.ErrorCode(), ENOENT);
    }
}

TEST(Streams, ATemporaryFileIsMadeExclusivelyAndGoesWithItsStream)
{
    TTempDir Dir("streams");
    const char* Old = std::getenv("TMPDIR");
    const std::string Saved = Old ? Old : "";
    ::setenv("TMPDIR", (Dir / "").c_str(), 1);
    std::string A, B;
    {
        auto T1 = TFileStream::CreateTemporary("RPF");
        auto T2 = TFileStream::CreateTemporary("RPF");
        A = T1->FileName();
        B = T2->FileName();
        EXPECT_NE(A, B);
        EXPECT_EQ(ExtractFileName(A).substr(0, 3), "RPF");
        EXPECT_TRUE(FileExists(A));
        T1->WriteBuffer("x", 1);
        EXPECT_EQ(T1->Size(), 1);
        // A picture read by its file name: the file made is the one named.
        auto Png = TFileStream::CreateTemporary("chpicture", ".png");
        const std::string Name = ExtractFileName(Png->FileName());
        EXPECT_EQ(Name.substr(0, 9), "chpicture");
        EXPECT_EQ(ExtractFileExt(Name), ".png");
        EXPECT_EQ(Png->Size(), 0);
        struct stat St {};
        ASSERT_EQ(::stat(Png->FileName().c_str(), &St), 0);
        EXPECT_EQ(St.st_mode & 0777, 0600u) << "for its owner only";
    }
    EXPECT_FALSE(FileExists(A));
    EXPECT_FALSE(FileExists(B));
    EXPECT_TRUE(Dir.Entries().empty());
    if (Old)
        ::setenv("TMPDIR", Saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(Streams, AFileWrittenWholeReplacesItsTargetOnlyOnCommit)
{
    TTempDir Dir("streams");
    const std::string Name = Dir / "kept.txt";
    { std::ofstream(Name) << "old"; }
    ::chmod(Name.c_str(), 0640);
    TFileStream Reader(Name, fmOpenRead);
    {
        TAtomicFileStream Out(Name);
        Out.WriteBuffer("new!", 4);
        EXPECT_EQ(FileText(Name), "old");
    }   // not committed
    EXPECT_EQ(FileText(Name), "old");
    EXPECT_EQ(Dir.Entries().size(), 1u);
    {
        TAtomicFileStream Out(Name);
        Out.WriteBuffer("new!", 4);
        Out.Commit();
    }
    EXPECT_EQ(FileText(Name), "new!");
    struct stat St {};
    ::stat(Name.c_str(), &St);
    EXPECT_EQ(St.st_mode & 0777, 0640u);
    char Old[3];
    Reader.ReadBuffer(Old, 3);
    EXPECT_EQ(std::string(Old, 3), "old") << "an open reader keeps the former bytes";
    // A rename that cannot happen leaves no temporary file.
    std::filesystem::create_directory(Dir / "folder");
    TAtomicFileStream Out(Dir / "folder");
    Out.WriteBuffer("x", 1);
    EXPECT_THROW(Out.Commit(), EWriteError);
    EXPECT_EQ(Dir.Entries().size(), 2u);
    EXPECT_THROW(TAtomicFileStream(Dir / "no/such.txt"), EFCreateError);
}

// A file made beside a target, to be renamed onto it, keeps within the
// limit of one name whatever the target's length: the part taken from the
// target's name is shortened, on a character boundary.
TEST(Streams, FilesMadeBesideATargetFitTheNameLimitWhateverItsLength)
{
    TTempDir Dir("streams");
    std::string Accents = "x";
    for (int i = 0; i < 127; ++i)
        Accents += "\xC3\xA9";   // two bytes, one character
    struct Case {
        const char* Name;
        std::string Target;
    };
    const Case Cases[] = {
        {"short", "run.zrp"},
        {"246 bytes", std::string(242, 'a') + ".zrp"},
        {"250 bytes", std::string(246, 'b') + ".zrp"},
        {"252 bytes", std::string(248, 'c') + ".zrp"},
        {"255 bytes", std::string(251, 'd') + ".zrp"},
        {"255 bytes of two-byte characters", Accents},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        const std::string Target = Dir / K.Target;
        ASSERT_LE(K.Target.size(), 255u);
        for (const char* Suffix : {".part", ".tmp"}) {
            const auto File = TFileStream::CreateBeside(Target, Suffix);
            const std::string Made = File->FileName();
            EXPECT_EQ(ExtractFilePath(Made), ExtractFilePath(Target));
            const std::string Name = ExtractFileName(Made);
            EXPECT_LE(Name.size(), 255u) << Name;
            ASSERT_GT(Name.size(), std::strlen(Suffix));
            EXPECT_EQ(Name.substr(Name.size() - std::strlen(Suffix)), Suffix);
            // It starts with the target's name, or as much of it as fits
            // ending on a whole character; the rest is plain ASCII.
            const std::string Stem = K.Target + ".";
            const size_t Kept = static_cast<size_t>(
                std::mismatch(Name.begin(), Name.end(), Stem.begin(), Stem.end()).first - Name.begin());
            EXPECT_GE(Kept, std::min<size_t>(Stem.size(), 200)) << Name;
            if (Kept < Stem.size()) {
                EXPECT_NE(static_cast<unsigned char>(Stem[Kept]) & 0xC0, 0x80) << Name;
            }
            EXPECT_TRUE(std::all_of(Name.begin() + static_cast<std::ptrdiff_t>(Kept), Name.end(),
                                    [](char C) { return static_cast<unsigned char>(C) < 0x80; }))
                << Name;
            EXPECT_EQ(FileText(Made), "");
            ::unlink(Made.c_str());
        }
        // The writers that put a whole file in place through such a file.
        {
            TAtomicFileStream Out(Target);
            Out.WriteBuffer("stream", 6);
            Out.Commit();
        }
        EXPECT_EQ(FileText(Target), "stream");
        std::string Error;
        EXPECT_TRUE(WriteFileAtomic(Target, "whole", Error)) << Error;
        EXPECT_EQ(FileText(Target), "whole");
        EXPECT_EQ(Dir.Entries(), std::vector<std::string>{K.Target});
        ::unlink(Target.c_str());
    }
}

// Every reader of whole files refuses what is not a regular file before it
// reads or even waits (a FIFO nobody writes, a link to a device that never
// ends) and a file larger than its limit, naming the file and the fault.
TEST(Streams, WhatIsNoRegularFileIsRefusedUnread)
{
    TTempDir Dir("streams");
    TestFifo Fifo(Dir / "fifo");
    ::symlink("/dev/zero", (Dir / "zero").c_str());
    std::filesystem::create_directory(Dir / "folder");
    { std::ofstream(Dir / "big") << std::string(TStrings::MaxFileSize + 1, 'x'); }
    std::string Data, Error;
    const std::pair<const char*, std::function<void(const std::string&)>> Readers[] = {
        {"ReadWholeFile",
         [&](const std::string& Name) {
             if (!ReadWholeFile(Name, Data, Error, TStrings::MaxFileSize))
                 throw Exception(Error);
         }},
        {"TFileStream", [](const std::string& Name) { TFileStream(Name, fmOpenRead); }},
        {"TStrings", [](const std::string& Name) { TStringList().LoadFromFile(Name); }},
        {"TPicture", [](const std::string& Name) { TPicture().LoadFromFile(Name); }},
        {"TMetafile", [](const std::string& Name) { TMetafile().LoadFromFile(Name); }},
    };
    const std::pair<std::string, std::string> Files[] = {
        {"fifo", "Cannot open file \"" + (Dir / "fifo") + "\": it is a FIFO (named pipe), not a regular file"},
        {"zero", "Cannot open file \"" + (Dir / "zero") + "\": it is a device, not a regular file"},
        {"folder", "Cannot open file \"" + (Dir / "folder") + "\": it is a folder"},
        {"missing", "Cannot open file \"" + (Dir / "missing") + "\": No such file or directory"},
    };
    for (const auto& [Reader, Read] : Readers) {
        for (const auto& [File, Told] : Files) {
            SCOPED_TRACE(std::string(Reader) + " of " + File);
            const auto Start = std::chrono::steady_clock::now();
            try {
                Read(Dir / File);
                ADD_FAILURE() << "read";
            } catch (const std::exception& E) {
                EXPECT_EQ(std::string(E.what()), Told);
            }
            EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
        }
    }
    EXPECT_FALSE(Fifo.ReaderWaited());
    const std::string TooLarge = "Cannot read file \"" + (Dir / "big") + "\": it is larger than 16 MB";
    EXPECT_FALSE(ReadWholeFile(Dir / "big", Data, Error, TStrings::MaxFileSize));
    EXPECT_EQ(Error, TooLarge);
    EXPECT_TRUE(Data.empty());
    try {
        TStringList().LoadFromFile(Dir / "big");
        ADD_FAILURE() << "loaded";
    } catch (const EFileError& E) {
        EXPECT_EQ(std::string(E.what()), TooLarge);
    }
    ASSERT_TRUE(ReadWholeFile(Dir / "big", Data, Error, TStrings::MaxFileSize + 1)) << Error;
    EXPECT_EQ(Data.size(), TStrings::MaxFileSize + 1);
}

// What a killed writer left beside a file (its temporary file) goes when
// the file is next written whole. Only that goes: a temporary file a writer
// still has open, and every file of the user's that looks like one, stay.
TEST(Streams, OnlyTheLeftoversOfAKilledWriterAreRemovedByTheNextOne)
{
    TTempDir Dir("streams");
    const std::string Target = Dir / "run.sig";
    // What a killed writer leaves: a temporary file that nobody holds.
    const auto Leftover = [&](const std::string& Stem, const std::string& Suffix) {
        std::string Name;
        const int Fd = CreateUniqueFile(Dir / "", Stem, Suffix, 0666, Name);
        EXPECT_GE(Fd, 0);
        EXPECT_EQ(::write(Fd, "left", 4), 4);
        ::close(Fd);
        return ExtractFileName(Name);
    };
    const std::string Ours = Leftover("run.sig.", ".tmp");
    ASSERT_TRUE(IsUniqueFileName(Ours, ".tmp"));
    // The same name with one letter of its random part changed: its check
    // no longer holds.
    std::string Altered = Leftover("run.sig.", ".tmp");
    const size_t Random = std::strlen("run.sig.~oz");
    Altered[Random] = Altered[Random] == 'a' ? 'b' : 'a';
    std::filesystem::rename(Dir / Leftover("run.sig.", ".tmp"), Dir / Altered);
    EXPECT_FALSE(IsUniqueFileName(Altered, ".tmp"));

    std::vector<std::string> Kept = {
        "run.sig",
        "run.sig.Monday01.tmp",   // the user's own files, named as a person would
        "run.sig.2026dec1.tmp",
        "run.sig.Xq3f9TbA.tmp",   // named as temporary files were before
        "run.sig.~ozXq3f9TbA2kRw7cZp.tmp",
        Altered,
        Leftover("run.par.", ".tmp"),    // another file's
        Leftover("run.sig.", ".part"),   // a recording's: offered back, never removed
    };
    for (const std::string& Name : {Kept[1], Kept[2], Kept[3], Kept[4]})
        std::ofstream(Dir / Name) << "the user's";
    // A link named as a leftover, to a file of the user's; a leftover that
    // is a second name of a user's file; a folder named as one.
    const std::string LinkName = Leftover("run.sig.", ".tmp");
    std::filesystem::rename(Dir / LinkName, Dir / "notes.txt");
    std::filesystem::create_symlink(Dir / "notes.txt", Dir / LinkName);
    const std::string HardName = Leftover("run.sig.", ".tmp");
    std::filesystem::create_hard_link(Dir / HardName, Dir / "diary.txt");
    const std::string FolderName = Leftover("run.sig.", ".tmp");
    std::filesystem::remove(Dir / FolderName);
    std::filesystem::create_directory(Dir / FolderName);
    for (const std::string& Name : {LinkName, std::string("notes.txt"), HardName, std::string("diary.txt"), FolderName})
        Kept.push_back(Name);
    {
        std::string Error;
        ASSERT_TRUE(WriteFileAtomic(Target, "older", Error)) << Error;
    }
    const auto Sorted = [](std::vector<std::string> Names) {
        std::sort(Names.begin(), Names.end());
        return Names;
    };
    EXPECT_EQ(Sorted(Dir.Entries()), Sorted(Kept));

    // Both writers that put a whole file in place; a writer still at work
    // keeps its temporary file.
    const std::pair<const char*, std::function<void()>> Writers[] = {
        {"TAtomicFileStream",
         [&] {
             TAtomicFileStream Out(Target);
             Out.WriteBuffer("new", 3);
             Out.Commit();
         }},
        {"WriteFileAtomic",
         [&] {
             std::string Error;
             ASSERT_TRUE(WriteFileAtomic(Target, "new", Error)) << Error;
         }},
    };
    for (const auto& [Writer, Write] : Writers) {
        SCOPED_TRACE(Writer);
        Leftover("run.sig.", ".tmp");
        TAtomicFileStream Running(Target);
        Write();
        EXPECT_EQ(FileText(Target), "new");
        std::vector<std::string> Expected = Kept;
        Expected.push_back(ExtractFileName(Running.TempName()));
        EXPECT_EQ(Sorted(Dir.Entries()), Sorted(Expected));
    }
    EXPECT_EQ(FileText(Dir / "notes.txt"), "left");
    EXPECT_EQ(FileText(Dir / "diary.txt"), "left");
}
