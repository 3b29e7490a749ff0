/*
 * Speed buttons built on a QToolButton. Every state change ends in UpdateButton, which rebuilds
 * the widget from the fields. It sets auto-raise from Flat and makes the button checkable when it
 * has a group. The glyph is cut into NumGlyphs cells, and the colour of its bottom-left pixel
 * becomes transparent. Click moves group state before the base Click runs. TToolSpeedButton draws
 * a small glyph and hands it to SetGlyph.
 */
#include "platform/controls/Buttons.h"

#include "platform/private/ControlsQt.h"
#include "platform/controls/Menus.h"

#include <QIcon>
#include <QToolButton>

#include <algorithm>

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner, NewWidget<TBridged<QToolButton>>(), false), FGlyph(std::make_unique<TBitmap>())
{
    auto* b = static_cast<QToolButton*>(Handle());
    b->setFocusPolicy(Qt::NoFocus);
    // A click of the widget goes through Click, so group handling and OnClick both run.
    QObject::connect(b, &QToolButton::clicked, [this](bool) { InvokeGuarded([this] { Click(); }); });
    // Edits made straight to the glyph bitmap also refresh the widget.
    FGlyph->OnChange = [this](TObject*) { UpdateButton(); };
    SetBounds(0, 0, 23, 22);
    UpdateButton();
}

TSpeedButton::~TSpeedButton()
{
    // Once destruction begins, the glyph no longer calls UpdateButton on this button.
    FGlyph->OnChange = nullptr;
}

void TSpeedButton::SetGlyph(TBitmap* Value)
{
    FGlyph->Assign(Value);
    UpdateButton();
}

void TSpeedButton::SetNumGlyphs(int Value)
{
    // Example: 0 becomes 1, and 7 becomes 4.
    FNumGlyphs = std::clamp(Value, 1, 4);
    UpdateButton();
}

void TSpeedButton::SetDown(bool Value)
{
    // A button without a group never stays down.
    if (FGroupIndex == 0)
        Value = false;
    if (FDown == Value)
        return;
    FDown = Value;
    // Buttons of the same group on the same parent are released; their SetDown(false) does not go
    // on to further buttons.
    if (Value && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* s = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
                s && s != this && s->FGroupIndex == FGroupIndex)
                s->SetDown(false);
    UpdateButton();
}

void TSpeedButton::SetFlat(bool Value)
{
    FFlat = Value;
    UpdateButton();
}

void TSpeedButton::Click()
{
    // Without AllowAllUp, clicking a button that is already down keeps it down; with it, the click
    // toggles.
    if (FGroupIndex > 0)
        SetDown(FAllowAllUp ? !FDown : true);
    // A checkable QToolButton has already toggled its own check state on click, so it is set back
    // to FDown here.
    UpdateButton();
    TGraphicControl::Click();
}

void TSpeedButton::TextChanged()
{
    UpdateButton();
}

void TSpeedButton::EnabledChanged()
{
    TGraphicControl::EnabledChanged();
    UpdateButton();
}

void TSpeedButton::UpdateButton()
{
    auto* b = static_cast<QToolButton*>(Handle());
    if (!b)
        return;
    b->setAutoRaise(FFlat);
    b->setCheckable(FGroupIndex > 0);
    b->setChecked(FDown);
    b->setText(QString::fromStdString(StripHotkey(Caption())));
    QIcon icon;
    if (!FGlyph->Empty()) {
        FGlyph->Data()->Flush();
        QImage all = FGlyph->Data()->Image.convertToFormat(QImage::Format_ARGB32);
        // The key ignores alpha. Every pixel with the same RGB as the bottom-left pixel becomes
        // fully transparent.
        const QRgb key = all.pixel(0, all.height() - 1) & 0xFFFFFFu;
        for (int y = 0; y < all.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(all.scanLine(y));
            for (int x = 0; x < all.width(); ++x)
                if ((line[x] & 0xFFFFFFu) == key)
                    line[x] = 0;
        }
        // Example: a glyph 40 wide with NumGlyphs 2 gives w 20: cell 0 is the normal icon and cell
        // 1 the disabled one. Cells 2 and 3 are never used.
        const int w = all.width() / FNumGlyphs;
        icon.addPixmap(QPixmap::fromImage(all.copy(0, 0, w, all.height())), QIcon::Normal);
        if (FNumGlyphs >= 2)
            icon.addPixmap(QPixmap::fromImage(all.copy(w, 0, w, all.height())), QIcon::Disabled);
        b->setIconSize(QSize(w, all.height()));
    }
    b->setIcon(icon);
    // No caption means icon only. A caption without a glyph means text only. Otherwise the text
    // goes beside the icon.
    b->setToolButtonStyle(Caption().empty() ? Qt::ToolButtonIconOnly
                                            : icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
}

void TToolSpeedButton::SetToolType(TToolType Value)
{
    if (FToolType == Value)
        return;
    FToolType = Value;
    // A 10 x 10 glyph drawn in black on the transparent key colour (the
    // bottom-left pixel).
    TBitmap Glyph(10, 10);
    TCanvas* C = Glyph.Canvas();
    // The olive fill stays in the bottom-left pixel, so it becomes the transparent key colour.
    C->Brush()->SetColor(clOlive);
    C->FillRect(TRect{0, 0, 10, 10});
    C->Pen()->SetColor(clBlack);
    switch (Value) {
    case ttClose:
        // Two passes one pixel apart make each stroke of the cross two pixels wide.
        for (int d = 0; d < 2; ++d) {
            C->MoveTo(1 + d, 1);
            C->LineTo(9 + d, 9);
            C->MoveTo(8 + d, 1);
            C->LineTo(0 + d, 9);
        }
        break;
    case ttMaximize:
        C->Brush()->SetColor(clBlack);
        C->FrameRect(TRect{0, 0, 10, 9});
        C->FillRect(TRect{0, 0, 10, 2});
        break;
    case ttNone:
        // An empty glyph gives the button no icon.
        Glyph.SetSize(0, 0);
        break;
    }
    SetGlyph(&Glyph);
}
