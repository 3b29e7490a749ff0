// The labels list of a series.
#include "chart/engine/ChLabelsList.h"

#include "chart/engine/ChEngineBase.h"
#include "chart/engine/ChSeries.h"

std::string TLabelsList::GetLabel(int Index) const
{
    // An index past the list, or a slot that was never given text, reads as the empty string.
    if (Index < 0 || Index >= Count() || !FItems[static_cast<size_t>(Index)])
        return {};
    return *FItems[static_cast<size_t>(Index)];
}

void TLabelsList::SetLabel(int Index, const std::string& Text)
{
    if (Index < 0)
        return;
    // Non-empty text grows the list up to Index; empty text only clears an existing slot.
    // SetLabel(5, "a") on an empty list gives six slots, five of them empty.
    if (!Text.empty()) {
        if (Index >= Count())
            FItems.resize(static_cast<size_t>(Index) + 1);
        FItems[static_cast<size_t>(Index)] = std::make_unique<std::string>(Text);
    } else if (Index < Count()) {
        FItems[static_cast<size_t>(Index)].reset();
    }
    // The series repaints for any index that is not negative, even when nothing changed.
    if (Series != nullptr)
        Series->Repaint();
}

void TLabelsList::InsertLabel(int Index, const std::string& Text)
{
    if (Index < 0)
        return;
    // An empty label inserted into an empty list adds nothing, since a missing slot reads the
    // same.
    if (Text.empty() && FItems.empty())
        return;
    // Inserting past the end pads first: InsertLabel(3, "x") on one slot gives four slots, with
    // "x" last.
    if (Count() < Index)
        FItems.resize(static_cast<size_t>(Index));
    FItems.insert(FItems.begin() + Index, Text.empty() ? nullptr : std::make_unique<std::string>(Text));
}

void TLabelsList::DeleteLabel(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError(Format("List index out of bounds (%d)", Index));
    FItems.erase(FItems.begin() + Index);
}

int TLabelsList::IndexOfLabel(const std::string& Text, bool CaseSensitive) const
{
    // A case-insensitive search compares upper-cased copies, and empty slots match empty Text.
    const std::string Wanted = CaseSensitive ? Text : UpperCase(Text);
    for (int i = 0; i < Count(); ++i) {
        const std::string S = GetLabel(i);
        if ((CaseSensitive ? S : UpperCase(S)) == Wanted)
            return i;
    }
    return -1;
}

void TLabelsList::Assign(const TLabelsList& Source)
{
    if (&Source == this)
        return;
    Clear();
    // Leading empty labels are skipped while the list is still empty, but a later label at i pads
    // the list up to i, so each label reads back at its source index.
    for (int i = 0; i < Source.Count(); ++i)
        InsertLabel(i, Source.GetLabel(i));
}

void TLabelsList::Exchange(int Index1, int Index2)
{
    if (GetLabel(Index1).empty() && GetLabel(Index2).empty())
        return;
    const int Needed = std::max(Index1, Index2) + 1;
    if (Count() < Needed)
        FItems.resize(static_cast<size_t>(Needed));
    std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}
