/*
 * Paces Application->ProcessMessages with the timer in FHost. Poll acts only on the main thread,
 * and only once Interval ms have passed since the last HandleNow.
 */
#include "platform/application/MessagePacer.h"

#include "platform/application/Application.h"

#include <QElapsedTimer>

// The Qt clock behind a pacer: invalid until the messages were first
// handled.
class TMessagePacerHost : public QElapsedTimer {};

TMessagePacer::TMessagePacer(unsigned Interval) : FInterval(Interval), FHost(std::make_unique<TMessagePacerHost>()) {}

TMessagePacer::~TMessagePacer() = default;

void TMessagePacer::SetInterval(unsigned Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
}

bool TMessagePacer::Poll()
{
    if (!IsMainThread())
        return false;
    // The timer stays invalid until the first HandleNow, so the first Poll handles at once.
    if (FHost->isValid() && FHost->elapsed() < static_cast<qint64>(FInterval))
        return false;
    HandleNow();
    return true;
}

void TMessagePacer::HandleNow()
{
    if (!IsMainThread())
        return;
    Application->ProcessMessages();
    // Restarting after processing counts the interval from the end of handling.
    FHost->start();
}
