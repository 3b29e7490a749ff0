/*
 * Keeps an ordered list of items that the collection owns through raw pointers. An item joins or
 * leaves only through SetCollection, which calls the friend methods InsertItem and RemoveItem.
 * Those keep FItems and each item's FCollection in step and hand out IDs. Deleting an item takes
 * it off the list through its destructor, which Delete, Clear and the collection's destructor rely
 * on. Changes reach the virtual Update unless BeginUpdate calls are outstanding; EndUpdate reports
 * them once.
 */
#include "platform/core/Collections.h"

#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <string>

// ----------------------------------------------------------- TCollectionItem

TCollectionItem::TCollectionItem(TCollection* Collection)
{
    SetCollection(Collection);
}

TCollectionItem::~TCollectionItem()
{
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* Value)
{
    if (Value == FCollection)
        return;
    // Leaving the old collection first keeps the item in at most one list. InsertItem then sets
    // FCollection and gives the item a fresh ID.
    if (FCollection)
        FCollection->RemoveItem(this);
    if (Value)
        Value->InsertItem(this);
}

int TCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    const auto& Items = FCollection->FItems;
    // InsertItem and RemoveItem keep FCollection and FItems in step, so an item with a collection
    // is found in its list.
    return static_cast<int>(std::find(Items.begin(), Items.end(), this) - Items.begin());
}

void TCollectionItem::SetIndex(int Value)
{
    const int Cur = Index();
    if (Cur < 0 || Value < 0 || Value == Cur)
        return;
    auto& Items = FCollection->FItems;
    // Too large a place means the end. With 3 items, SetIndex(10) becomes 2; erasing first leaves
    // 2 items, and inserting at 2 appends.
    Value = std::min(Value, static_cast<int>(Items.size()) - 1);
    Items.erase(Items.begin() + Cur);
    Items.insert(Items.begin() + Value, this);
    Changed(true);
}

void TCollectionItem::Changed(bool AllItems)
{
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(AllItems ? nullptr : this);
}

// --------------------------------------------------------------- TCollection

TCollection::TCollection(TPersistent* AOwner, TCollectionItemMaker Maker) : FOwner(AOwner), FMaker(Maker)
{
}

TCollection::~TCollection()
{
    // Clear's own BeginUpdate and EndUpdate then only bring the count back to 1, so no Update call
    // is made while the items go.
    FUpdateCount = 1;   // no reports while going
    Clear();
}

TCollectionItem* TCollection::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::Add()
{
    // If the item's constructor already joined this collection, nothing is left to do; otherwise
    // the item joins here, at the end.
    TCollectionItem* Item = FMaker(this);
    if (Item->FCollection != this)
        Item->SetCollection(this);
    return Item;
}

TCollectionItem* TCollection::Insert(int Index)
{
    TCollectionItem* Item = Add();
    // A negative Index leaves the new item at the end.
    Item->SetIndex(Index);
    return Item;
}

void TCollection::Delete(int Index)
{
    // The item's destructor takes it off the list.
    delete Items(Index);
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    TScopeExit Done([this] { EndUpdate(); });
    while (!FItems.empty())
        delete FItems.back();
}

TCollectionItem* TCollection::FindItemID(int ID) const
{
    for (TCollectionItem* Item : FItems)
        if (Item->FID == ID)
            return Item;
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TCollection::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored instead of making the count negative.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::Assign(TPersistent* Source)
{
    if (auto* Src = dynamic_cast<TCollection*>(Source)) {
        // Assigning a collection to itself would clear the very items about to be copied.
        if (Src == this)
            return;
        BeginUpdate();
        TScopeExit Done([this] { EndUpdate(); });
        Clear();
        for (TCollectionItem* Item : Src->FItems)
            Add()->Assign(Item);
        return;
    }
    TPersistent::Assign(Source);
}

void TCollection::InsertItem(TCollectionItem* Item)
{
    FItems.push_back(Item);
    Item->FCollection = this;
    // FNextID only grows, so the ID of a deleted item is never given out again. Items copied by
    // Assign get new IDs.
    Item->FID = FNextID++;
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item)
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
    Item->FCollection = nullptr;
    Changed();
}
