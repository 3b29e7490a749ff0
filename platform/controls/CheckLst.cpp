/*
 * A list box with a check box on each line, built on QListWidget. Lines added or replaced through
 * the item strings are made checkable. The FSetting counter marks edits made by this code, so the
 * widget's itemChanged signal is acted on only for the user's own check clicks. Such a click goes
 * to WidgetCheckChanged, which selects the row and then calls ClickCheck and OnClickCheck.
 */
#include "platform/controls/CheckLst.h"

#include "platform/private/ControlsQt.h"

#include <QListWidget>

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner)
{
    auto* l = static_cast<QListWidget*>(Handle());
    QObject::connect(l, &QListWidget::itemChanged, [this, l](QListWidgetItem* Item) {
        // A non-zero FSetting means this code changed the item, not the user.
        if (FSetting == 0)
            WidgetCheckChanged(l->row(Item));
    });
}

void TCheckListBox::MakeCheckable(int Index)
{
    QListWidgetItem* i = static_cast<QListWidget*>(Handle())->item(Index);
    if (!i)
        return;
    i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
    // A line that already has a check state keeps it; only a new line starts unchecked.
    if (!(i->data(Qt::CheckStateRole).isValid()))
        i->setCheckState(Qt::Unchecked);
}

void TCheckListBox::ItemsChanged(TItemStrings::TChange Kind, int Index)
{
    // A counter rather than a flag, so that nested edits stay balanced.
    ++FSetting;
    // Keep the checks of the lines that stay.
    std::vector<bool> checks;
    auto* l = static_cast<QListWidget*>(Handle());
    if (Kind == TItemStrings::icPut)
        checks.push_back(Checked(Index));
    TCustomListBox::ItemsChanged(Kind, Index);
    if (Kind == TItemStrings::icInsert || Kind == TItemStrings::icPut) {
        MakeCheckable(Index);
        if (!checks.empty())
            l->item(Index)->setCheckState(checks[0] ? Qt::Checked : Qt::Unchecked);
    } else if (Kind == TItemStrings::icReset || Kind == TItemStrings::icClear) {
        // After a reset or clear, every line is made checkable again.
        for (int i = 0; i < l->count(); ++i)
            MakeCheckable(i);
    }
    --FSetting;
}

bool TCheckListBox::Checked(int Index) const
{
    const QListWidgetItem* i = static_cast<QListWidget*>(Handle())->item(Index);
    // An index out of range reads as unchecked.
    return i && i->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int Index, bool Value)
{
    QListWidgetItem* i = static_cast<QListWidget*>(Handle())->item(Index);
    if (!i)
        return;
    ++FSetting;
    i->setCheckState(Value ? Qt::Checked : Qt::Unchecked);
    --FSetting;
}

bool TCheckListBox::ItemEnabled(int Index) const
{
    const QListWidgetItem* i = static_cast<QListWidget*>(Handle())->item(Index);
    return i && (i->flags() & Qt::ItemIsEnabled);
}

void TCheckListBox::SetItemEnabled(int Index, bool Value)
{
    QListWidgetItem* i = static_cast<QListWidget*>(Handle())->item(Index);
    if (!i)
        return;
    ++FSetting;
    // Changing the flags also fires itemChanged; the counter keeps that from counting as a check
    // click.
    i->setFlags(Value ? (i->flags() | Qt::ItemIsEnabled) : (i->flags() & ~Qt::ItemIsEnabled));
    --FSetting;
}

void TCheckListBox::WidgetCheckChanged(int Index)
{
    // row gives -1 for an item not in the list.
    if (Index < 0)
        return;
    // The clicked line is selected before OnClickCheck runs.
    SetItemIndex(Index);
    InvokeGuarded([this] { ClickCheck(); });
}

void TCheckListBox::ClickCheck()
{
    if (OnClickCheck)
        OnClickCheck(this);
}
