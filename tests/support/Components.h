// Reaching a form's controls by name, as the user's actions would, and
// checking that what a window shows fits where it stands.
#pragma once

#include "platform/core/Classes.h"
#include "platform/controls/StdCtrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The component Owner owns under Name, as a T; a failed expectation when
// there is none of that type.
template <class T>
T* Find(TComponent* Owner, const std::string& Name)
{
    auto* C = dynamic_cast<T*>(Owner->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
}

// What the user's pick in a combo does.
inline void Pick(TComboBox* Combo, int Index)
{
    Combo->SetItemIndex(Index);
    Combo->WidgetChanged();
}

// Every shown control of Parent (and of its children) stands inside its
// parent's client area, and no two shown siblings overlap.
inline void ExpectLaidOutWithin(const TWinControl* Parent, const std::string& Where)
{
    std::vector<const TControl*> Shown;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        const TControl* C = Parent->Controls(i);
        if (!C->Visible())
            continue;
        const TRect R = C->BoundsRect();
        const std::string Name = Where + "/" + (C->Name().empty() ? "(" + C->Caption() + ")" : C->Name());
        EXPECT_GE(R.Left, 0) << Name;
        EXPECT_GE(R.Top, 0) << Name;
        EXPECT_LE(R.Right, Parent->ClientWidth()) << Name << " is cut off on the right";
        EXPECT_LE(R.Bottom, Parent->ClientHeight()) << Name << " is cut off at the bottom";
        for (const TControl* O : Shown) {
            const TRect Q = O->BoundsRect();
            EXPECT_TRUE(R.Right <= Q.Left || Q.Right <= R.Left || R.Bottom <= Q.Top || Q.Bottom <= R.Top)
                << Name << " overlaps " << (O->Name().empty() ? "(" + O->Caption() + ")" : O->Name());
        }
        Shown.push_back(C);
        if (const auto* W = dynamic_cast<const TWinControl*>(C))
            ExpectLaidOutWithin(W, Name);
    }
}
