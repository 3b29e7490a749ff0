/*
 * Simulates typing a string into a control by sending a key press and a key release for each
 * character straight to its Qt widget. Each character is mapped to the Qt key and Shift state that
 * type it.
 */
#include "platform/controls/KeyStrokes.h"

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
    // For example, 'a' gives Key_A with no modifier, 'A' gives Key_A with Shift, and '5' gives the
    // key code of '5'.
    const auto U = static_cast<unsigned char>(C);
    // Other control characters and anything beyond ASCII get Key 0, and TypeKeys skips them.
    if (U < 0x20 || U > 0x7E)
        return {};
    // Qt names the printable keys by their ASCII codes, letters upper-case.
    return {std::toupper(U), std::isupper(U) ? Qt::ShiftModifier : Qt::NoModifier};
}

}  // namespace

void TypeKeys(TWinControl* Target, const std::string& Keys)
{
    if (!Target || !Target->Handle())
        return;
    // The QPointer goes null if a handler deletes the widget. A press that deletes it ends typing
    // without sending the release.
    QPointer<QWidget> Widget(Target->Handle());
    for (const char C : Keys) {
        const TTypedKey K = typedKey(C);
        if (K.Key == 0 || !Widget)
            continue;
        const QString Text(QChar::fromLatin1(C));
        QKeyEvent Press(QEvent::KeyPress, K.Key, K.Modifiers, Text);
        QApplication::sendEvent(Widget.data(), &Press);
        if (!Widget)
            return;
        QKeyEvent Release(QEvent::KeyRelease, K.Key, K.Modifiers, Text);
        QApplication::sendEvent(Widget.data(), &Release);
    }
}
