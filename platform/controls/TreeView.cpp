/*
 * Mirrors a tree of owned TTreeNode objects onto a QTreeWidget. Each node owns its children
 * through unique_ptr and keeps a pointer to its Qt item, and each item stores its node's address
 * in its UserRole data so widget events map back to nodes. TTreeNodes creates and removes node and
 * item together, blocking the widget's signals meanwhile. Before a removal it tells the view, so
 * the selection leaves the doomed nodes first. The view turns Qt's current-item changes into
 * FSelected and the OnChange event.
 */
#include "platform/controls/TreeView.h"

#include "platform/private/ControlsQt.h"

#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

namespace {

TTreeNode* NodeOf(const QTreeWidgetItem* Item)
{
    // A null item, such as "no current item" from the widget, maps to a null node.
    return Item ? static_cast<TTreeNode*>(Item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

int SubtreeSize(const TTreeNode* Node)
{
    // Counts the node itself plus every descendant: a node with two leaf children gives 3.
    int N = 1;
    for (int i = 0; i < Node->Count(); ++i)
        N += SubtreeSize(Node->Item(i));
    return N;
}

bool Contains(const TTreeNode* Root, const TTreeNode* Node)
{
    // Walks up from Node through its parents, so a node counts as inside itself and inside each of
    // its ancestors.
    for (; Node; Node = Node->Parent())
        if (Node == Root)
            return true;
    return false;
}

}  // namespace

// ------------------------------------------------------------------ TTreeNode

TTreeNode::TTreeNode(TTreeNodes* AOwner, TTreeNode* AParent, const std::string& AText)
    : FOwner(AOwner), FParent(AParent), FText(AText)
{
}

// The Qt items are removed by TTreeNodes before the nodes go.
TTreeNode::~TTreeNode() = default;

void TTreeNode::SetText(const std::string& Value)
{
    // An unchanged text leaves the Qt item untouched.
    if (Value == FText)
        return;
    FText = Value;
    if (FItem)
        FItem->setText(0, qs(Value));
}

int TTreeNode::Level() const
{
    int L = 0;
    // Counts ancestors: a top-level node gives 0, a child of one gives 1.
    for (const TTreeNode* P = FParent; P; P = P->FParent)
        ++L;
    return L;
}

int TTreeNode::Index() const
{
    // The sibling list is the parent's children, or the owner's top-level list for a root; -1 only
    // if the node is in neither.
    const auto& Siblings = FParent ? FParent->FChildren : FOwner->FRoots;
    for (size_t i = 0; i < Siblings.size(); ++i)
        if (Siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

bool TTreeNode::Expanded() const
{
    // A node without a Qt item reports false.
    return FItem && FItem->isExpanded();
}

void TTreeNode::SetExpanded(bool Value)
{
    if (FItem)
        FItem->setExpanded(Value);
}

// ----------------------------------------------------------------- TTreeNodes

TTreeNodes::TTreeNodes(TTreeView* AOwner) : FOwner(AOwner) {}

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::Item(int Index) const
{
    if (Index < 0 || Index >= FCount)
        return nullptr;
    // Tree order: walk down, skipping whole subtrees before Index.
    const std::vector<std::unique_ptr<TTreeNode>>* Level = &FRoots;
    // Example with roots A (children A1, A2) and B: for Index 2, A's subtree (3) covers it, so
    // Index becomes 1 and the walk enters A's children. A1 (size 1) is skipped, leaving 0, which
    // lands on A2.
    for (bool Descended = true; Descended;) {
        Descended = false;
        for (const auto& N : *Level) {
            const int Size = SubtreeSize(N.get());
            if (Index >= Size) {
                Index -= Size;
                continue;
            }
            if (Index == 0)
                return N.get();
            --Index;
            Level = &N->FChildren;
            Descended = true;
            break;
        }
    }
    return nullptr;
}

TTreeNode* TTreeNodes::Insert(TTreeNode* Parent, const std::string& S)
{
    auto Node = std::unique_ptr<TTreeNode>(new TTreeNode(this, Parent, S));
    auto* Item = new QTreeWidgetItem(QStringList(qs(S)));
    Item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(Node.get())));
    // Parent must be a node of this tree whose Qt item exists, since its FItem is dereferenced.
    auto* Tree = static_cast<QTreeWidget*>(FOwner->Handle());
    {
        // Signals are held while the item is attached, so no currentItemChanged reaches the view
        // mid-insert.
        const QSignalBlocker Quiet(Tree);
        if (Parent) {
            Parent->FItem->addChild(Item);
            Parent->FItem->setExpanded(true);
        } else {
            Tree->addTopLevelItem(Item);
        }
    }
    // Every new node is appended last among its siblings, matching the Qt item's position.
    Node->FItem = Item;
    TTreeNode* Result = Node.get();
    (Parent ? Parent->FChildren : FRoots).push_back(std::move(Node));
    ++FCount;
    return Result;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S)
{
    // Uses Sibling's parent, so the new node ends up after Sibling's last sibling.
    return Insert(Sibling ? Sibling->FParent : nullptr, S);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& S)
{
    return Insert(Parent, S);
}

void TTreeNodes::Delete(TTreeNode* Node)
{
    if (!Node || Node->FOwner != this)
        return;
    // The selection is cleared while Node is still linked to its parents, which Contains needs.
    FOwner->NodeRemoving(Node);
    {
        const QSignalBlocker Quiet(FOwner->Handle());
        delete Node->FItem;   // with the items of its children
    }
    // The count is reduced before the erase, because the erase destroys the whole subtree that
    // SubtreeSize walks.
    FCount -= SubtreeSize(Node);
    auto& Siblings = Node->FParent ? Node->FParent->FChildren : FRoots;
    Siblings.erase(std::find_if(Siblings.begin(), Siblings.end(), [Node](const auto& P) { return P.get() == Node; }));
}

void TTreeNodes::Clear()
{
    if (FRoots.empty())
        return;
    // A null node means every node is going, so any selection is cleared.
    FOwner->NodeRemoving(nullptr);
    {
        const QSignalBlocker Quiet(FOwner->Handle());
        static_cast<QTreeWidget*>(FOwner->Handle())->clear();
    }
    FRoots.clear();
    FCount = 0;
}

void TTreeNodes::BeginUpdate()
{
    // Nested calls only count; the widget stops repainting at the outermost BeginUpdate and
    // resumes at the matching EndUpdate. An unmatched EndUpdate is ignored.
    if (FUpdateCount++ == 0)
        FOwner->Handle()->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        FOwner->Handle()->setUpdatesEnabled(true);
}

// ------------------------------------------------------------------ TTreeView

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner, NewWidget<TBridged<QTreeWidget>>())
{
    auto* Tree = static_cast<QTreeWidget*>(Handle());
    Tree->setHeaderHidden(true);
    Tree->setColumnCount(1);
    // FItems exists before the signal is connected, so a current-item change can always reach the
    // nodes.
    FItems = std::make_unique<TTreeNodes>(this);
    QObject::connect(Tree, &QTreeWidget::currentItemChanged,
                     [this](QTreeWidgetItem* Current, QTreeWidgetItem*) { WidgetCurrentChanged(Current); });
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView()
{
    // The widget goes after this; leave it without items that point here.
    FItems->Clear();
}

void TTreeView::SetSelected(TTreeNode* Value)
{
    if (Value == FSelected || (Value && Value->Owner() != FItems.get()))
        return;
    // FSelected is not set here. The widget's currentItemChanged reaches WidgetCurrentChanged,
    // which updates it and calls OnChange.
    static_cast<QTreeWidget*>(Handle())->setCurrentItem(Value ? Value->FItem : nullptr);
}

void TTreeView::FullExpand()
{
    static_cast<QTreeWidget*>(Handle())->expandAll();
}

void TTreeView::WidgetCurrentChanged(QTreeWidgetItem* Item)
{
    TTreeNode* Node = NodeOf(Item);
    // A repeat of the current node does not raise OnChange.
    if (Node == FSelected)
        return;
    FSelected = Node;
    if (!OnChange)
        return;
    const TTVChangedEvent Handler = OnChange;   // the handler may replace OnChange or free this view
    InvokeGuarded([&] { Handler(this, Node); });
}

// Node (nullptr: every node) is about to go; the selection does not stay on it.
void TTreeView::NodeRemoving(TTreeNode* Node)
{
    // Clears only when the selected node is Node or lies inside its subtree. The blocked signals
    // mean OnChange is not called for this change.
    if (FSelected && (!Node || Contains(Node, FSelected))) {
        const QSignalBlocker Quiet(Handle());
        static_cast<QTreeWidget*>(Handle())->setCurrentItem(nullptr);
        FSelected = nullptr;
    }
}
