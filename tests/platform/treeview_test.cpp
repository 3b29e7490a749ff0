// The tree view: nodes, tree order, removal and the selection.
#include "platform/controls/TreeView.h"

#include <gtest/gtest.h>

#include <string>

TEST(TreeView, NodesKeepTreeOrderLevelsAndIndexes)
{
    TTreeView View(nullptr);
    TTreeNodes* Items = View.Items();
    // AddChild appends the node as the last child of its parent; a null parent puts it at the root
    // level.
    TTreeNode* A = Items->AddChild(nullptr, "A");
    TTreeNode* B = Items->AddChild(A, "B");
    Items->AddChild(B, "C");
    // D becomes A's second child, so in tree order it comes after B's whole subtree, including C.
    TTreeNode* D = Items->Add(B, "D");   // after B's last sibling
    TTreeNode* E = Items->Add(nullptr, "E");
    ASSERT_EQ(Items->Count(), 5);
    std::string Order;
    // Item(I) counts nodes in depth-first order, giving A(0) B(1) C(2) D(1) E(0); an index past
    // the end gives null.
    for (int I = 0; I < Items->Count(); ++I)
        Order += Items->Item(I)->Text() + std::to_string(Items->Item(I)->Level());
    EXPECT_EQ(Order, "A0B1C2D1E0");
    EXPECT_EQ(Items->Item(5), nullptr);
    // Index counts position among siblings: D is A's second child and E is the second root.
    EXPECT_EQ(D->Index(), 1);
    EXPECT_EQ(D->Parent(), A);
    EXPECT_EQ(E->Index(), 1);
    EXPECT_EQ(A->GetLastChild(), D);

    int Changes = 0;
    TTreeNode* Last = nullptr;
    View.OnChange = [&](TObject* Sender, TTreeNode* Node) {
        EXPECT_EQ(Sender, &View);
        ++Changes;
        Last = Node;
    };
    View.SetSelected(B);
    EXPECT_EQ(View.Selected(), B);
    EXPECT_EQ(Last, B);
    // Selecting the node that is already selected must not fire OnChange again.
    View.SetSelected(B);
    EXPECT_EQ(Changes, 1) << "the same node again changes nothing";
    // Removing the selected branch clears the selection quietly.
    Items->Delete(B);
    EXPECT_EQ(View.Selected(), nullptr);
    EXPECT_EQ(Changes, 1);
    // Deleting B removes its child C as well, leaving A, D and E, so D moves to index 1.
    EXPECT_EQ(Items->Count(), 3);
    EXPECT_EQ(Items->Item(1), D);
    Items->Clear();
    EXPECT_EQ(Items->Count(), 0);
    EXPECT_EQ(Items->GetFirstNode(), nullptr);
}
