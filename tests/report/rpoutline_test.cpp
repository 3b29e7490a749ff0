// The report outline and its tree view, following links, and the export
// filter base with the save dialog's filter.
#include "platform/controls/Forms.h"
#include "platform/streaming/Streams.h"
#include "platform/controls/TreeView.h"
#include "report/RpExportFilter.h"
#include "report/RpHyperlink.h"
#include "report/RpOutline.h"
#include "report/RpPageList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// "A(B(C),D),E" for the nodes of Tree.
std::string Shape(const TTreeNode* Node)
{
    // Renders a node as its text, then its children in parentheses separated by commas. A leaf is
    // just its text, so C without children gives "C".
    std::string S = Node->Text();
    if (Node->Count() > 0) {
        S += "(";
        for (int I = 0; I < Node->Count(); ++I)
            S += (I ? "," : "") + Shape(Node->Item(I));
        S += ")";
    }
    return S;
}

// Joins the top-level shapes with commas. An empty tree gives an empty string.
std::string Shape(const TTreeNodes* Tree)
{
    std::string S;
    for (int I = 0; I < Tree->TopCount(); ++I)
        S += (I ? "," : "") + Shape(Tree->Top(I));
    return S;
}

// Entries named A, B, C... with the given levels.
void Fill(TRpOutline& O, const std::vector<int>& Levels)
{
    for (size_t I = 0; I < Levels.size(); ++I)
        O.AddNode(std::string(1, static_cast<char>('A' + I)), Levels[I], Rect(0, 0, 10, 10), static_cast<int>(I) + 1);
}

class RpOutlineTree : public ::testing::Test {
protected:
    // Each test gets a fresh tree view. An outline binds to its Items() through SetTreeNodes.
    std::unique_ptr<TTreeView> View = std::make_unique<TTreeView>(nullptr);
};

}  // namespace

TEST_F(RpOutlineTree, LevelsBuildTheTreeWhetherBoundBeforeOrAfter)
{
    struct Case {
        std::vector<int> Levels;
        const char* Tree;
    };
    // Trace of the last case: -3 is taken as 0 and 40 as 31. That makes A and B roots, and C and
    // D, both at 31, hang under B.
    const Case Cases[] = {
        {{0, 1, 2, 1, 0}, "A(B(C),D),E"},
        {{0, 1, 1, 0, 1}, "A(B,C),D(E)"},
        // A level that skips one hangs under the nearest shallower entry,
        // never under an entry of another branch.
        {{0, 2, 2}, "A(B,C)"},
        {{0, 1, 0, 2}, "A(B),C(D)"},
        {{1, 0, 1}, "A,B(C)"},
        // Levels outside 0..31 are taken as 0 and 31.
        {{-3, 0, 40, 31}, "A,B(C,D)"},
    };
    // Each case is built twice: once filled before binding to the tree, and once bound first and
    // filled entry by entry. Both builds must give the same shape.
    for (const Case& C : Cases) {
        TRpOutline Later;
        Fill(Later, C.Levels);
        Later.SetTreeNodes(View->Items());
        EXPECT_EQ(Shape(View->Items()), C.Tree);
        // Each outline is unbound before it leaves scope, and the view is cleared, so the next
        // build starts from an empty tree.
        Later.SetTreeNodes(nullptr);

        View->Items()->Clear();
        TRpOutline Bound;
        Bound.SetTreeNodes(View->Items());
        Fill(Bound, C.Levels);
        EXPECT_EQ(Shape(View->Items()), C.Tree) << "added one by one";
        Bound.SetTreeNodes(nullptr);
        View->Items()->Clear();
    }
}

TEST_F(RpOutlineTree, ASelectedNodeTellsItsPageAndArea)
{
    TRpPageList List;
    List.AddOutline(0, "Summary", Rect(1, 2, 3, 4), 1);
    List.AddOutline(1, "Signals", Rect(5, 6, 7, 8), 3);
    List.Outline()->SetTreeNodes(View->Items());
    TTreeNode* Chosen = nullptr;
    View->OnChange = [&](TObject*, TTreeNode* Node) { Chosen = Node; };
    // Selecting the second item fires OnChange before SetSelected returns, so Chosen is already
    // set for the assert below.
    View->SetSelected(View->Items()->Item(1));
    ASSERT_NE(Chosen, nullptr);
    EXPECT_EQ(Chosen->Text(), "Signals");
    TRect Area;
    int Page = -1;
    // FindPosition maps a node back to the page and area that were given to AddOutline for its
    // entry.
    EXPECT_TRUE(List.Outline()->FindPosition(Chosen, Area, Page));
    EXPECT_EQ(Page, 3);
    EXPECT_EQ(Area, Rect(5, 6, 7, 8));
    TTreeView Other(nullptr);
    TTreeNode* Stranger = Other.Items()->AddChild(nullptr, "x");
    // A node from another view is not found. The outputs are reset to page 0 and an empty
    // rectangle rather than left at the previous hit.
    EXPECT_FALSE(List.Outline()->FindPosition(Stranger, Area, Page));
    EXPECT_EQ(Page, 0);
    EXPECT_EQ(Area, TRect());
    // Clearing drops the selection without calling back into freed nodes.
    List.Outline()->Clear();
    EXPECT_EQ(View->Selected(), nullptr);
    EXPECT_EQ(View->Items()->Count(), 0);
    List.Outline()->SetTreeNodes(nullptr);
}

TEST_F(RpOutlineTree, TitlesAreCutTo50BytesAtACharacterBoundary)
{
    TRpOutline O;
    // A 55-byte ASCII title is cut to 50 bytes. A two-byte character that would straddle byte 50
    // is dropped whole, leaving 49 bytes, while one that ends exactly at byte 50 is kept.
    O.AddNode(std::string(55, 'x'), 0, TRect(), 1);
    O.AddNode(std::string(49, 'y') + "\xC3\xA9" "z", 0, TRect(), 1);   // e-acute across byte 50
    O.AddNode(std::string(48, 'w') + "\xC3\xA9", 0, TRect(), 1);        // ends exactly at 50
    EXPECT_EQ(O.Nodes(0).Title, std::string(50, 'x'));
    EXPECT_EQ(O.Nodes(1).Title, std::string(49, 'y'));
    EXPECT_EQ(O.Nodes(2).Title, std::string(48, 'w') + "\xC3\xA9");
}

TEST_F(RpOutlineTree, TheStreamFormRebuildsTheSameTree)
{
    TRpOutline O;
    Fill(O, {0, 1, 2, 1, 0});
    TMemoryStream S;
    O.SaveToStream(&S);
    // The stream holds a 4-byte count followed by a fixed 80-byte record per entry, so five
    // entries take 4 + 400 bytes.
    ASSERT_EQ(S.Size(), 4 + 80 * 5);
    // Offsets are relative to a record start of 4 + 80 times the index. Within a record, byte 0
    // holds the title length and the title follows it, byte 52 holds the level and byte 72 the
    // page.
    EXPECT_EQ(S.Memory()[4], 1);   // title length
    EXPECT_EQ(S.Memory()[5], 'A');
    EXPECT_EQ(S.Memory()[4 + 80 + 52], 1);   // level of B
    EXPECT_EQ(S.Memory()[4 + 80 * 2 + 72], 3);   // page of C

    TRpOutline Back;
    Back.SetTreeNodes(View->Items());
    // Back is bound and already holds two entries. Loading replaces them, and the bound tree is
    // rebuilt to match the stream.
    Fill(Back, {0, 0});
    S.SetPosition(0);
    Back.LoadFromStream(&S);
    EXPECT_EQ(Shape(View->Items()), "A(B(C),D),E");
    ASSERT_EQ(Back.Count(), 5);
    // D, the fourth entry, was given page 4 by Fill.
    EXPECT_EQ(Back.Nodes(3).Page, 4);
    EXPECT_EQ(Back.Nodes(3).Area, Rect(0, 0, 10, 10));

    // A count the stream cannot hold changes nothing.
    TMemoryStream Short;
    // The count claims three entries but only one 80-byte record follows. The load throws, and the
    // entries and the tree keep their earlier state.
    Short.WriteInt32(3);
    Short.WriteBuffer(S.Memory() + 4, 80);
    Short.SetPosition(0);
    EXPECT_THROW(Back.LoadFromStream(&Short), ERpError);
    EXPECT_EQ(Back.Count(), 5);
    EXPECT_EQ(Shape(View->Items()), "A(B(C),D),E");
    Back.SetTreeNodes(nullptr);
}

TEST(RpHyperlink, LinksGoToTheDesktopOrToTheirSource)
{
    std::vector<std::string> Opened;
    // The shell hook records each target instead of opening it. The previous hook is restored at
    // the end.
    const TShellOpenHook Old = SetShellOpenHook([&](const std::string& F) {
        Opened.push_back(F);
        return true;
    });
    std::vector<std::string> Help, Any;
    // Sources are registered by name: "help:" twice, plus an empty name that acts as the
    // catch-all. While both "help:" entries exist, help links reach only the first one.
    RegisterHyperlinkSource("help:", [&](TObject*, const std::string& P) { Help.push_back(P); });
    RegisterHyperlinkSource("", [&](TObject*, const std::string& P) { Any.push_back("any:" + P); });
    RegisterHyperlinkSource("help:", [&](TObject*, const std::string& P) { Help.push_back("second " + P); });

    struct Case {
        const char* Link;
        std::vector<std::string> Shell, Help, Any;
    };
    // An ext: prefix, in any letter case, sends the rest to the shell, even when the rest is
    // empty. An int: prefix in any case is stripped, and the rest goes to the source whose name
    // prefixes it, or else to the catch-all. A bare link is matched against source names
    // case-sensitively.
    const Case Cases[] = {
        {"ext:https://example.org/a", {"https://example.org/a"}, {}, {}},
        {"EXT:report.pdf", {"report.pdf"}, {}, {}},
        {"eXt:", {""}, {}, {}},
        {"help:topic", {}, {"topic"}, {}},
        {"INT:help:index", {}, {"index"}, {}},
        {"int:elsewhere", {}, {}, {"any:elsewhere"}},
        {"Help:topic", {}, {}, {"any:Help:topic"}},   // names are case-sensitive
    };
    for (const Case& C : Cases) {
        Opened.clear();
        Help.clear();
        Any.clear();
        PerformHyperlink(nullptr, C.Link);
        EXPECT_EQ(Opened, C.Shell) << C.Link;
        EXPECT_EQ(Help, C.Help) << C.Link;
        EXPECT_EQ(Any, C.Any) << C.Link;
    }

    // Without the catch-all source, a link no source takes goes to the desktop;
    // an internal one goes nowhere.
    UnregisterHyperlinkSource("");
    Opened.clear();
    PerformHyperlink(nullptr, "mailto:lab@example.org");
    PerformHyperlink(nullptr, "INT:nothing");
    // With the catch-all gone, the mailto link reaches the shell while INT:nothing is dropped.
    EXPECT_EQ(Opened, std::vector<std::string>{"mailto:lab@example.org"});
    // Unregistering "help:" removes the first registration, so the remaining one, which adds
    // "second ", now takes help links. A second unregister empties the source list.
    UnregisterHyperlinkSource("help:");
    Help.clear();
    PerformHyperlink(nullptr, "help:x");
    EXPECT_EQ(Help, std::vector<std::string>{"second x"});
    UnregisterHyperlinkSource("help:");
    EXPECT_TRUE(RpHyperlinkSources().empty());
    SetShellOpenHook(Old);
}

namespace {

// A minimal filter that only names itself and its extension, which is enough for it to appear in
// the save dialog filter.
class TTextFilter : public TRpExportFilter {
public:
    using TRpExportFilter::TRpExportFilter;
    std::string GetFilterName() override { return "Plain text"; }
    std::string GetExtension() override { return "TXT"; }
};

}  // namespace

TEST(RpExportFilter, TheSaveDialogOffersTheReportFileThenEachFilterOnce)
{
    TRpExportFilterLibrary& Library = RpExportFilterLibrary();
    // With no filters added, the dialog offers only the report file.
    EXPECT_EQ(Library.GetSaveDialogFilter(), "Report file(*.RPF)|*.RPF");
    const auto Text = TRpExportFilterClass::Of<TTextFilter>("TTextFilter");
    Library.AddFilter(Text);
    // Adding the same filter class twice keeps a single entry, both in the dialog string and in
    // Count.
    Library.AddFilter(Text);
    EXPECT_EQ(Library.GetSaveDialogFilter(), "Report file(*.RPF)|*.RPF|Plain text (*.TXT)|*.TXT");
    ASSERT_EQ(Library.Count(), 1);
    EXPECT_EQ(Library.Entries(0).Name, "Plain text");
    // The stored class builds a filter bound to the given file name.
    const std::unique_ptr<TRpExportFilter> Made = Library.Entries(0).ExportFilterClass.Create("out.txt");
    EXPECT_EQ(Made->FileName(), "out.txt");
    Library.RemoveFilter(Text);
    EXPECT_EQ(Library.Count(), 0);
}

TEST(RpExportFilter, TheBaseNamesItselfAndIsActiveFromStartToFinish)
{
    TRpExportFilter F("x.out");
    EXPECT_EQ(F.GetFilterName(), "Abstract filter");
    EXPECT_EQ(F.GetDescription(), "Abstract non-working export filter");
    EXPECT_EQ(F.GetExtension(), "");
    EXPECT_FALSE(F.GetVendorName().empty());
    EXPECT_FALSE(F.GetStreaming());
    EXPECT_FALSE(F.Active());
    TFont Font;
    // Start makes the filter active and Finish makes it inactive again. The page and text calls in
    // between are accepted by the base without error.
    F.Start(2100, 2970, &Font);
    EXPECT_TRUE(F.Active());
    F.NewPage();
    F.TextOut(10, 20, &Font, clWhite, taLeftJustify, "x");
    F.EndPage();
    F.Finish();
    EXPECT_FALSE(F.Active());
}
