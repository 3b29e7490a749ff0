/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls of the program's handler on the GUI thread through a
 * pipe. SetTerminationSignalHandler stores the handler in gHandler, opens the non-blocking pipe
 * and its QSocketNotifier once, and installs OnTerminationSignal. That handler only writes the
 * signal number as one byte. ReadSignals then drains the pipe on the GUI thread, calls gHandler
 * once per byte, and leaves the event loop when the application is terminated.
 */
#include "platform/application/Signals.h"

#include "platform/application/Application.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int WatchedSignals[] = {SIGTERM, SIGINT, SIGHUP};

int gSignalPipe[2] = {-1, -1};
TTerminationSignalEvent gHandler;
QSocketNotifier* gNotifier = nullptr;

extern "C" void OnTerminationSignal(int Signal)
{
    // errno is restored because write may change it under the code the signal interrupted.
    const int Saved = errno;
    const unsigned char Byte = static_cast<unsigned char>(Signal);
    // A full pipe drops the byte: a signal is already waiting to be handled.
    [[maybe_unused]] const ssize_t N = ::write(gSignalPipe[1], &Byte, 1);
    errno = Saved;
}

void ReadSignals()
{
    unsigned char Bytes[16];
    for (;;) {
        // The pipe is non-blocking, so once it is drained read returns -1 and the loop ends
        // instead of waiting.
        const ssize_t N = ::read(gSignalPipe[0], Bytes, sizeof Bytes);
        if (N <= 0)
            return;
        for (ssize_t i = 0; i < N; ++i) {
            if (gHandler)
                InvokeGuarded([Signal = Bytes[i]] { gHandler(Signal); });
        }
        if (Application->Terminated())
            QCoreApplication::exit(0);   // ends nested dialog loops too
    }
}

bool OpenPipe()
{
    // The pipe and notifier are made once; later calls with a new handler reuse them.
    if (gSignalPipe[0] >= 0)
        return true;
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Both ends go back to -1 so that a later call tries pipe2 again.
        gSignalPipe[0] = gSignalPipe[1] = -1;
        return false;
    }
    EnsureApplication();
    gNotifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(gNotifier, &QSocketNotifier::activated, [] { ReadSignals(); });
    return true;
}

}  // namespace

void SetTerminationSignalHandler(TTerminationSignalEvent Handler)
{
    gHandler = std::move(Handler);
    struct sigaction Action {};
    sigemptyset(&Action.sa_mask);
    // Without a pipe the handler could never be reached, so the signals keep their default action
    // even though gHandler is stored.
    if (gHandler && OpenPipe()) {
        Action.sa_handler = OnTerminationSignal;
        // SA_RESTART resumes system calls these signals interrupt, so they do not fail with EINTR.
        Action.sa_flags = SA_RESTART;
    } else {
        Action.sa_handler = SIG_DFL;
    }
    for (int Signal : WatchedSignals)
        ::sigaction(Signal, &Action, nullptr);
}
