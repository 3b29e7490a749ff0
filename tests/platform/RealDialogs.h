// Reaching the real (unanswered) modal dialogs of the platform from a test.
#pragma once

#include "platform/testing/DialogAnswerer.h"

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs Show with no answerer; the modal dialog it opens is handed to Read
// and then closed (rejected) unless Read closed it. False when Show opened
// none.
inline bool ReadRealDialog(const std::function<void()>& Show, const std::function<void(QDialog*)>& Read)
{
    SetDialogAnswerer(nullptr);
    bool Seen = false;
    QTimer Poll;
    Poll.setInterval(10);
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!Dialog)
            return;
        Seen = true;
        Read(Dialog);
        if (Dialog->isVisible())
            Dialog->reject();
    });
    Poll.start();
    Show();
    return Seen;
}
