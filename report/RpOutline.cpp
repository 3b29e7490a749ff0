/*
 * Holds a report's outline as a flat list of entries, each with a title, level, area and page. It
 * can mirror that list into an optional tree-view node collection, where each entry becomes a
 * child of the nearest earlier entry with a shallower level. Levels are clamped to
 * 0..RpOutlineMaxLevel only when the tree is built; the stored level stays as given. The list is
 * saved and loaded as a 32-bit count followed by fixed records of RpOutlineNodeSize bytes.
 */
#include "report/RpOutline.h"

#include "platform/core/ScopeGuard.h"
#include "platform/streaming/Streams.h"
#include "platform/controls/TreeView.h"
#include "report/Rp4const.h"
#include "report/RpBytes.h"

#include <algorithm>
#include <cstring>

namespace {

int TreeLevel(int Level)
{
    return std::clamp(Level, 0, RpOutlineMaxLevel);
}

}  // namespace

// Returns at most MaxBytes bytes, cut on a UTF-8 character boundary. Example: "aé" is 61 C3 A9;
// with MaxBytes 2, Text[2] is the continuation byte A9, so Cut backs off to 1 and only "a" is
// returned.
std::string RpCutUtf8(const std::string& Text, size_t MaxBytes)
{
    if (Text.size() <= MaxBytes)
        return Text;
    size_t Cut = MaxBytes;
    // Back off continuation bytes (10xxxxxx) so the cut falls before a
    // character's first byte.
    while (Cut > 0 && (static_cast<uint8_t>(Text[Cut]) & 0xC0) == 0x80)
        --Cut;
    return Text.substr(0, Cut);
}

TRpOutline::~TRpOutline() = default;

void TRpOutline::AddNode(const std::string& Title, int Level, const TRect& Area, int Page)
{
    auto Node = std::make_unique<TRpOutlineNode>();
    // The title is cut to RpOutlineTitleMax bytes without splitting a character; LoadFromStream
    // caps the stored length by the same limit.
    Node->Title = RpCutUtf8(Title, RpOutlineTitleMax);
    Node->Level = Level;
    Node->Area = Area;
    Node->Page = Page;
    FNodeList.push_back(std::move(Node));
    // With a tree attached, each new entry is placed at once through ParentIndex; LoadFromStream
    // detaches the tree first to avoid this per-entry work.
    if (FTreeNodes)
        AddTreeNode(Count() - 1);
}

void TRpOutline::Clear()
{
    FNodeList.clear();
    if (FTreeNodes)
        FTreeNodes->Clear();
}

// Scans back to the nearest earlier entry with a lower clamped level; -1 makes the entry a root.
// Example: for levels 0,1,1,0,2, the entry at index 4 gets parent 3.
int TRpOutline::ParentIndex(int Index) const
{
    const int Level = TreeLevel(FNodeList[static_cast<size_t>(Index)]->Level);
    for (int I = Index - 1; I >= 0; --I)
        if (TreeLevel(FNodeList[static_cast<size_t>(I)]->Level) < Level)
            return I;
    return -1;
}

void TRpOutline::AddTreeNode(int Index)
{
    TRpOutlineNode* Node = FNodeList[static_cast<size_t>(Index)].get();
    const int Parent = ParentIndex(Index);
    TTreeNode* ParentNode = Parent >= 0 ? FNodeList[static_cast<size_t>(Parent)]->TreeNode : nullptr;
    Node->TreeNode = FTreeNodes->AddChild(ParentNode, Node->Title);
    Node->TreeNode->SetData(Node);
}

void TRpOutline::SetTreeNodes(TTreeNodes* Value)
{
    // Every entry's TreeNode is cleared before switching, so no entry keeps a node from the old
    // collection; a null Value just detaches.
    if (Value == FTreeNodes)
        return;
    for (auto& Node : FNodeList)
        Node->TreeNode = nullptr;
    FTreeNodes = Value;
    if (FTreeNodes)
        UpdateTreeNodes();
}

// Nearest shallower entry as parent: a stack of the open entries by level.
void TRpOutline::UpdateTreeNodes()
{
    if (!FTreeNodes)
        return;
    // The guard batches the clear and the rebuild, and ends the batch at scope exit.
    TUpdateGuard<TTreeNodes> Batch(*FTreeNodes);
    FTreeNodes->Clear();
    std::vector<TRpOutlineNode*> Open;
    for (auto& Node : FNodeList) {
        const int Level = TreeLevel(Node->Level);
        // Pops entries at the same or a deeper level, leaving the nearest shallower one on top.
        // This gives the same parent as ParentIndex in one pass.
        while (!Open.empty() && TreeLevel(Open.back()->Level) >= Level)
            Open.pop_back();
        Node->TreeNode = FTreeNodes->AddChild(Open.empty() ? nullptr : Open.back()->TreeNode, Node->Title);
        Node->TreeNode->SetData(Node.get());
        Open.push_back(Node.get());
    }
}

bool TRpOutline::FindPosition(const TTreeNode* Node, TRect& Area, int& Page) const
{
    for (const auto& Entry : FNodeList) {
        // A null Node never matches; when nothing matches, Area and Page are reset to an empty
        // rectangle and 0.
        if (Node && Entry->TreeNode == Node) {
            Area = Entry->Area;
            Page = Entry->Page;
            return true;
        }
    }
    Area = TRect();
    Page = 0;
    return false;
}

void TRpOutline::SaveToStream(TStream* Stream) const
{
    Stream->WriteInt32(Count());
    for (const auto& Node : FNodeList) {
        // The record holds byte 0 as the title length and the title from byte 1. It then holds
        // 32-bit values at offsets 52 to 72: level, the area's left, top, right and bottom, and
        // page. Unused bytes stay zero.
        uint8_t B[RpOutlineNodeSize] = {};
        B[0] = static_cast<uint8_t>(Node->Title.size());
        std::memcpy(B + 1, Node->Title.data(), Node->Title.size());
        RpPutI32(B + 52, Node->Level);
        RpPutI32(B + 56, Node->Area.Left);
        RpPutI32(B + 60, Node->Area.Top);
        RpPutI32(B + 64, Node->Area.Right);
        RpPutI32(B + 68, Node->Area.Bottom);
        RpPutI32(B + 72, Node->Page);
        Stream->WriteBuffer(B, RpOutlineNodeSize);
    }
}

void TRpOutline::LoadFromStream(TStream* Stream)
{
    const int32_t N = Stream->ReadInt32();
    const int64_t Left = Stream->Size() - Stream->Position();
    // Negative counts, and counts whose records would run past the remaining bytes, are rejected
    // before anything is allocated.
    if (N < 0 || static_cast<int64_t>(N) * RpOutlineNodeSize > Left)
        throw ERpError(LoadResString(SRpErrorLoading));
    std::vector<uint8_t> Bytes(static_cast<size_t>(N) * RpOutlineNodeSize);
    // All records are read before the list is cleared, so a failing read leaves the current
    // outline unchanged.
    Stream->ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));

    // Detaching the tree keeps AddNode from placing nodes one by one; reattaching it afterwards
    // rebuilds it through UpdateTreeNodes.
    TTreeNodes* Tree = FTreeNodes;
    SetTreeNodes(nullptr);
    FNodeList.clear();
    for (int32_t I = 0; I < N; ++I) {
        const uint8_t* B = Bytes.data() + static_cast<size_t>(I) * RpOutlineNodeSize;
        // The stored length byte is capped again, so a larger value in the record cannot make a
        // title longer than AddNode would accept.
        const size_t Length = std::min<size_t>(B[0], RpOutlineTitleMax);
        const TRect Area{RpGetI32(B + 56), RpGetI32(B + 60), RpGetI32(B + 64), RpGetI32(B + 68)};
        AddNode(std::string(reinterpret_cast<const char*>(B + 1), Length), RpGetI32(B + 52), Area, RpGetI32(B + 72));
    }
    SetTreeNodes(Tree);   // one rebuild
}
