/*
 * Drives TStringList through its public methods and checks the resulting lines with LinesOf. Each
 * test builds its own list, so no state carries between tests. The cases cover splitting and
 * joining text, comma quoting, name=value lines, sorted lists and their duplicate modes, objects
 * that move with their strings, change events batched by BeginUpdate, index checks, and loading
 * and saving files.
 */
#include "platform/core/Classes.h"
#include "tests/support/StringLines.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

TEST(StringList, TextSplitsEveryLineBreakKind)
{
    struct C {
        const char* Text;
        std::vector<std::string> Lines;
    };
    // A final line break adds no empty line, while a blank line between breaks does:
    // "a\n\nb\r\n\r\n" gives "a", "", "b" and "". Each of "\r\n", "\n" and "\r" counts as one
    // break.
    const C cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\nb\r\n\r\n", {"a", "", "b", ""}},
    };
    TStringList L;
    for (const C& c : cases) {
        L.SetText(c.Text);
        EXPECT_EQ(LinesOf(L), c.Lines) << c.Text;
    }
    // Text() writes "\n" after every line, the last one included, so "x\r\ny" comes back as
    // "x\ny\n".
    L.SetText("x\r\ny");
    EXPECT_EQ(L.Text(), "x\ny\n");
}

TEST(StringList, CommaTextQuotesWhatNeedsIt)
{
    TStringList L;
    for (const char* s : {"a", "b c", "", "q\"x", ","})
        L.Add(s);
    // An item is quoted when it holds a space, a quote or a comma, or is empty, and an inner quote
    // is doubled. A plain item like "a" stays bare.
    EXPECT_EQ(L.CommaText(), "a,\"b c\",\"\",\"q\"\"x\",\",\"");
    TStringList M;
    M.SetCommaText(L.CommaText());
    EXPECT_EQ(LinesOf(M), LinesOf(L));
    // Outside quotes, spaces split items as commas do and are trimmed, so "b c" gives two items.
    // The trailing comma yields an empty last item.
    M.SetCommaText(" a , b c,\"d e\",");
    EXPECT_EQ(LinesOf(M), (std::vector<std::string>{"a", "b", "c", "d e", ""}));
}

TEST(StringList, NamesAndValues)
{
    TStringList L;
    L.SetValues("Port", "COM3");
    L.SetValues("Baud", "38400");
    L.Add("plain line");
    // Setting a name that already exists rewrites that line in place, so "Port" stays first.
    L.SetValues("Port", "COM4");
    EXPECT_EQ(LinesOf(L), (std::vector<std::string>{"Port=COM4", "Baud=38400", "plain line"}));
    // Names are matched without regard to case, and a line with no '=' has no value.
    EXPECT_EQ(L.Values("BAUD"), "38400");
    EXPECT_EQ(L.Values("plain line"), "");
    EXPECT_EQ(L.Names(1), "Baud");
    EXPECT_EQ(L.ValueFromIndex(0), "COM4");
    // An empty value removes the line, so the count drops from 3 to 2.
    L.SetValues("Port", "");
    EXPECT_EQ(L.IndexOfName("Port"), -1);
    EXPECT_EQ(L.Count(), 2);
}

TEST(StringList, SortedListsKeepOrderAndHonourDuplicates)
{
    TStringList L;
    for (const char* s : {"pear", "Apple", "fig", "apple"})
        L.Add(s);
    L.SetSorted(true);
    EXPECT_EQ(LinesOf(L), (std::vector<std::string>{"Apple", "apple", "fig", "pear"}));
    EXPECT_EQ(L.Add("banana"), 2);
    EXPECT_EQ(L.Add("FIG"), 3);   // dupIgnore: the index of the one there
    EXPECT_EQ(L.Count(), 5);
    int at = -1;
    EXPECT_TRUE(L.Find("PEAR", at));
    EXPECT_EQ(at, 4);
    // A failed Find still sets the insertion point: "cherry" belongs after "banana" at 2, so at
    // becomes 3.
    EXPECT_FALSE(L.Find("cherry", at));
    EXPECT_EQ(at, 3);
    EXPECT_EQ(L.IndexOf("Banana"), 2);
    // A sorted list refuses any call that places a string at a chosen index.
    EXPECT_THROW(L.Insert(0, "x"), EStringListError);
    EXPECT_THROW(L.SetStrings(0, "x"), EStringListError);

    L.SetDuplicates(dupError);
    EXPECT_THROW(L.Add("fig"), EStringListError);
    L.SetDuplicates(dupAccept);
    EXPECT_EQ(L.Add("fig"), 4);
    EXPECT_EQ(L.Count(), 6);

    L.SetCaseSensitive(true);
    EXPECT_EQ(L.IndexOf("FIG"), -1);
    EXPECT_EQ(L.Strings(0), "Apple");   // upper case sorts first
}

TEST(StringList, ObjectsTravelWithTheirStrings)
{
    TObject a, b, c;
    TStringList L;
    L.AddObject("c", &c);
    L.AddObject("a", &a);
    L.AddObject("b", &b);
    L.Sort();
    EXPECT_EQ(L.Objects(0), &a);
    EXPECT_EQ(L.Objects(2), &c);
    // Move takes "a" out of slot 0 and puts it back at slot 2, turning a,b,c into b,c,a, and its
    // object goes with it.
    L.Move(0, 2);
    EXPECT_EQ(LinesOf(L), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(L.Objects(2), &a);
    L.Exchange(0, 1);
    EXPECT_EQ(L.Objects(0), &c);
    EXPECT_EQ(L.Objects(1), &b);
    EXPECT_EQ(L.IndexOfObject(&b), 1);

    TStringList copy;
    copy.Assign(&L);
    EXPECT_EQ(LinesOf(copy), LinesOf(L));
    EXPECT_EQ(copy.Objects(2), &a);
    copy.AddStrings(&copy);   // adding a list to itself doubles it once
    EXPECT_EQ(copy.Count(), 6);

    TComponent comp(nullptr);
    // Assigning from something that is not a string list raises EConvertError.
    EXPECT_THROW(copy.Assign(&comp), EConvertError);
}

TEST(StringList, ChangesAreReportedOncePerBatch)
{
    TStringList L;
    int changing = 0, changed = 0;
    L.OnChanging = [&](TObject*) { ++changing; };
    L.OnChange = [&](TObject*) { ++changed; };
    L.Add("a");
    L.Add("b");
    EXPECT_EQ(changed, 2);
    // SetText fires each event once for the whole text, not once per line, so both counters rise
    // by one to 3.
    L.SetText("x\ny\nz");
    EXPECT_EQ(changing, 3);
    EXPECT_EQ(changed, 3);
    // Updates nest: the inner EndUpdate reports nothing, and only the outer one fires OnChange,
    // once for both the Delete and the Clear.
    L.BeginUpdate();
    L.Delete(0);
    L.BeginUpdate();
    L.Clear();
    L.EndUpdate();
    EXPECT_EQ(changed, 3);
    L.EndUpdate();
    EXPECT_EQ(changed, 4);
}

TEST(StringList, BadIndexesRaise)
{
    TStringList L;
    L.Add("a");
    EXPECT_THROW(L.Strings(1), EStringListError);
    EXPECT_THROW(L.Strings(-1), EStringListError);
    EXPECT_THROW(L.Delete(1), EStringListError);
    // Insert takes indexes up to Count; with one item, 2 is past that.
    EXPECT_THROW(L.Insert(2, "x"), EStringListError);
    EXPECT_THROW(L.Objects(5), EStringListError);
    L.Insert(1, "b");   // one past the end appends
    EXPECT_EQ(L.Count(), 2);
}

TEST(StringList, FilesRoundTripAndMissingFileRaises)
{
    const TTempDir Folder("oz-sl");
    const std::string& dir = Folder.Path();
    const std::string name = dir + "/lines.txt";
    // The file starts with a UTF-8 byte order mark and uses CRLF breaks; loading strips both.
    std::ofstream(name, std::ios::binary) << "\xEF\xBB\xBF" "first\r\nsecond °C\r\n";
    TStringList L;
    L.LoadFromFile(name);
    EXPECT_EQ(LinesOf(L), (std::vector<std::string>{"first", "second °C"}));
    L.Add("third");
    L.SaveToFile(name);
    TStringList M;
    M.LoadFromFile(name);
    EXPECT_EQ(LinesOf(M), LinesOf(L));
    EXPECT_THROW(M.LoadFromFile(dir + "/none.txt"), EFileError);
    EXPECT_THROW(M.SaveToFile(dir + "/no/such/folder.txt"), EFileError);
    EXPECT_EQ(LinesOf(M), LinesOf(L));   // a failed load leaves the list alone
}

}  // namespace
