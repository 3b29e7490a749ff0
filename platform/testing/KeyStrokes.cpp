#include "platform/testing/KeyStrokes.h"

#include "platform/controls/Controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <cctype>

namespace {

struct TTypedKey {
    int Key = 0;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};

// The Qt key that types C; Key 0 for a character no key types here.
TTypedKey typedKey(char C)
{
    switch (C) {
    case '\r': return {Qt::Key_Return};
    case '\x1b': return {Qt::Key_Escape};
    case '\b': return {Qt::Key_Backspace};
    case '\t': return {Qt::Key_Tab};
    default: break;
    }
    const auto U = static_cast<unsigned char>(C);
    if (U < 0x20 || U > 0x7E)
        return {};
    // Qt names the printable keys by their ASCII codes, letters upper-case.
    return {std::toupper(U), std::isupper(U) ? Qt::ShiftModifier : Qt::NoModifier};
}

// C pressed and released on Widget; false when the widget went with it.
bool pressKey(QWidget* Target, char C)
{
    const TTypedKey K = typedKey(C);
    QPointer<QWidget> Widget(Target);
    if (K.Key == 0 || !Widget)
        return true;
    const QString Text(QChar::fromLatin1(C));
    QKeyEvent Press(QEvent::KeyPress, K.Key, K.Modifiers, Text);
    QApplication::sendEvent(Widget.data(), &Press);
    if (!Widget)
        return false;
    QKeyEvent Release(QEvent::KeyRelease, K.Key, K.Modifiers, Text);
    QApplication::sendEvent(Widget.data(), &Release);
    return Widget;
}

}  // namespace

void TypeKeysWhereFocused(const std::string& Keys)
{
    for (const char C : Keys) {
        QApplication::processEvents();
        QWidget* Target = QApplication::focusWidget();
        if (!Target)
            Target = QApplication::activeWindow();
        if (Target)
            pressKey(Target, C);
    }
    QApplication::processEvents();
}

void TypeKeys(TWinControl* Target, const std::string& Keys)
{
    if (!Target || !Target->Handle())
        return;
    QPointer<QWidget> Widget(Target->Handle());
    for (const char C : Keys)
        if (!Widget || !pressKey(Widget.data(), C))
            return;
}
