#include "platform/serial/ApdComPort.h"

#include "platform/application/Application.h"
#include "platform/core/ScopeGuard.h"
#include "platform/serial/SerialPorts.h"

#include <QMetaObject>
#include <QSerialPort>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The input buffer: a ring the reading thread fills from the device and the
// window's thread empties, with the lock that guards it. Every byte stored
// or taken, and every reset, moves Progress.
class TInputRing {
public:
    static constexpr size_t Size = TApdComPort::InBuffSize;

    uint16_t Used() const
    {
        const std::lock_guard<std::mutex> Hold(FLock);
        return FCount;
    }
    uint64_t Progress() const
    {
        const std::lock_guard<std::mutex> Hold(FLock);
        return FProgress;
    }
    // Takes the oldest bytes, up to Len, into Into; how many it took.
    // WakeReader: the reading thread waits for room and must be woken.
    size_t Take(uint8_t* Into, size_t Len, bool& WakeReader)
    {
        const std::lock_guard<std::mutex> Hold(FLock);
        const size_t Count = std::min<size_t>(Len, FCount);
        const size_t First = std::min(Count, Size - FHead);
        std::memcpy(Into, FBuff + FHead, First);
        std::memcpy(Into + First, FBuff, Count - First);
        FHead = static_cast<uint16_t>((FHead + Count) % Size);
        FCount = static_cast<uint16_t>(FCount - Count);
        FProgress += Count;
        WakeReader = Count > 0 && std::exchange(FReaderWaitsForRoom, false);
        return Count;
    }
    // Empties the ring; AlsoUnderLock runs under its lock, so that what the
    // reading thread read before falls wholly before it and what it reads
    // after wholly after. True when the reading thread must be woken.
    template <typename F>
    bool Reset(F AlsoUnderLock)
    {
        const std::lock_guard<std::mutex> Hold(FLock);
        FHead = 0;
        FCount = 0;
        ++FProgress;
        AlsoUnderLock();
        return std::exchange(FReaderWaitsForRoom, false);
    }
    // On the reading thread: whether the ring is full, noted so that the
    // next take wakes the thread.
    bool FullForReader()
    {
        const std::lock_guard<std::mutex> Hold(FLock);
        FReaderWaitsForRoom = FCount == Size;
        return FReaderWaitsForRoom;
    }
    // On the reading thread: moves what the device holds into the ring, as
    // far as it has room. False when the device failed.
    bool Store(int Fd, bool& Stored)
    {
        const std::lock_guard<std::mutex> Hold(FLock);
        size_t Count = 0;
        bool Readable = true;
        while (FCount < Size) {
            const size_t Tail = (FHead + FCount) % Size;
            const size_t Room = std::min(Size - FCount, Size - Tail);
            const ssize_t n = ::read(Fd, FBuff + Tail, Room);
            if (n > 0) {
                FCount = static_cast<uint16_t>(FCount + n);
                Count += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // A raw line without a minimum reads 0 when it holds nothing.
            Readable = n == 0 || errno == EAGAIN || errno == EWOULDBLOCK;
            break;
        }
        FProgress += Count;
        Stored = Count > 0;
        return Readable;
    }

private:
    mutable std::mutex FLock;
    uint8_t FBuff[Size] = {};
    uint16_t FHead = 0;   // the oldest byte
    uint16_t FCount = 0;  // Size fits: the count never passes it
    bool FReaderWaitsForRoom = false;
    uint64_t FProgress = 0;
};
static_assert(TInputRing::Size <= 0xFFFF, "the ring's count is 16 bits");

}  // namespace

class TApdComPort::TImpl {
public:
    QSerialPort Port;
    // A second descriptor of the open device, closed only after Qt has
    // closed its own and removed its lock file. Qt closes the device before
    // it removes the lock, so without this a pseudo-terminal whose other end
    // is already gone could be handed to another program while the lock file
    // still names it, and that program's open would fail. The reading
    // thread reads the device through it.
    int HeldFd = -1;

    // The input buffer, and the reading thread that fills it.
    TInputRing In;
    std::thread Reader;
    std::atomic<bool> StopReader{false};
    // The thread found the device gone (hung up, unplugged, failing) and
    // ended.
    std::atomic<bool> LineLost{false};
    // Wakes the thread: to stop, or because the full ring has room again.
    int WakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The thread's word to the GUI thread (bytes stored, or the line lost),
    // heard by ArrivalNotifier in the GUI thread's event loop; a delivery
    // the component wants again later rings it too.
    int ArrivedFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Why either could not be had (0 when both are there).
    int EventError = WakeFd < 0 || ArrivedFd < 0 ? errno : 0;
    std::unique_ptr<QSocketNotifier> ArrivalNotifier;

    ~TImpl()
    {
        ArrivalNotifier.reset();
        for (int Fd : {WakeFd, ArrivedFd})
            if (Fd >= 0)
                ::close(Fd);
    }

    void ReleaseHeldFd()
    {
        if (HeldFd >= 0)
            ::close(HeldFd);
        HeldFd = -1;
    }

    static void Ring(int Fd)
    {
        const uint64_t One = 1;
        if (::write(Fd, &One, sizeof One) < 0) {
            // The counter is at its limit: it rings already.
        }
    }
    static void Silence(int Fd)
    {
        uint64_t Count;
        if (::read(Fd, &Count, sizeof Count) < 0) {
            // Nothing rang.
        }
    }
};

namespace {

QSerialPort::Parity ToQtParity(TParity Value)
{
    switch (Value) {
    case pOdd: return QSerialPort::OddParity;
    case pEven: return QSerialPort::EvenParity;
    case pMark: return QSerialPort::MarkParity;
    case pSpace: return QSerialPort::SpaceParity;
    case pNone: break;
    }
    return QSerialPort::NoParity;
}

// The other end hung up or the device went away: a tty in that state
// reports POLLHUP (and reads return nothing).
bool LineHungUp(int Fd)
{
    if (Fd < 0)
        return false;
    pollfd p{Fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// The reading thread reads the device; Qt must not read it as well, or the
// bytes would be split between the two. Qt reads on its read notifier, which
// stays off as long as nothing calls the port's own read functions (read,
// waitForReadyRead, waitForBytesWritten, setReadBufferSize); this component
// calls none of them. False when the port has no such notifier.
bool StopQtReading(QSerialPort& Port)
{
    bool Found = false;
    for (QSocketNotifier* N : Port.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
        if (N->type() == QSocketNotifier::Read) {
            N->setEnabled(false);
            Found = true;
        }
    }
    return Found;
}

// Bytes the driver holds that have not gone out on the line yet.
int DriverOutputQueued(int Fd)
{
    int queued = 0;
    if (Fd < 0 || ::ioctl(Fd, TIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}

}  // namespace

TApdComPort::TApdComPort(TComponent* AOwner) : TComponent(AOwner), FImpl(std::make_unique<TImpl>())
{
    EnsureApplication();
    QSerialPort& port = FImpl->Port;
    if (FImpl->ArrivedFd >= 0) {
        FImpl->ArrivalNotifier = std::make_unique<QSocketNotifier>(FImpl->ArrivedFd, QSocketNotifier::Read);
        QSocketNotifier* Notifier = FImpl->ArrivalNotifier.get();
        QObject::connect(Notifier, &QSocketNotifier::activated, Notifier, [this] {
            TImpl::Silence(FImpl->ArrivedFd);
            DeliverInput();
        });
    }
    QObject::connect(&port, &QSerialPort::errorOccurred, &port,
                     [this](QSerialPort::SerialPortError Error) {
        // Read and write failures of an open device mean it is gone (unplugged,
        // or the other end of a pseudo-terminal hung up). Everything else
        // (a refused RTS, a poll that timed out) is no concern of ours.
        if (!FOpen || FDeviceGone)
            return;
        const bool lost = Error == QSerialPort::ResourceError ||
                          Error == QSerialPort::DeviceNotFoundError ||
                          ((Error == QSerialPort::ReadError || Error == QSerialPort::WriteError) &&
                           LineHungUp(static_cast<int>(FImpl->Port.handle())));
        if (!lost)
            return;
        FDeviceGone = true;
        QMetaObject::invokeMethod(&FImpl->Port, [this] { DeviceLost(); }, Qt::QueuedConnection);
    });
}

TApdComPort::~TApdComPort()
{
    StopReading();
    QObject::disconnect(&FImpl->Port, nullptr, nullptr, nullptr);
    if (FOpen)
        FImpl->Port.close();
    FImpl->ReleaseHeldFd();
    FOpen = false;
}

// ------------------------------------------------------------ open and close

void TApdComPort::SetOpen(bool Value)
{
    if (Value == FOpen)
        return;
    if (Value)
        OpenDevice();
    else
        CloseDevice(true);
}

void TApdComPort::OpenDevice()
{
    const std::string device = PortNumberToDevice(FComNumber);
    if (device.empty())
        throw EBadId("No serial port with the number " + std::to_string(FComNumber));
    // Checked here, before Qt takes its lock file, so that programs looking
    // for the same missing device at once do not see each other's locks.
    if (::access(device.c_str(), F_OK) != 0)
        throw EBadId(device + ": no such device");
    if (FImpl->EventError != 0)
        throw EHardware(device + ": " + std::strerror(FImpl->EventError));
    // The serial library would take such a lock for the device in use.
    if (std::optional<TStaleLock> Stale = UnremovableStaleLock(device))
        throw EStaleLock(device + ": the lock file " + Stale->File + " of the ended process " +
                             std::to_string(Stale->Pid) + " belongs to " + Stale->Owner,
                         std::move(*Stale));

    QSerialPort& port = FImpl->Port;
    port.setPortName(QString::fromStdString(device));
    ApplySettings();
    ResetInBuffer();
    FDeviceGone = false;
    if (!port.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = port.error();
        const std::string what = device + ": " + port.errorString().toStdString();
        port.clearError();
        switch (error) {
        case QSerialPort::DeviceNotFoundError:
            throw EBadId(what);
        case QSerialPort::PermissionError:
            // Qt reports a device another program holds and a device we may
            // not use alike; only the first is "in use".
            if (::access(device.c_str(), R_OK | W_OK) != 0)
                throw EAccessDenied(what);
            throw EAlreadyOpen(what);
        case QSerialPort::UnknownError:
            throw EAPDException(what);
        default:
            throw EHardware(what);
        }
    }
    FOpen = true;
    FDeviceWentAway = false;
    FImpl->HeldFd = ::fcntl(static_cast<int>(port.handle()), F_DUPFD_CLOEXEC, 0);
    const int heldError = errno;
    ApplySettings();   // RTS needs the open device
    if (FImpl->HeldFd < 0) {
        CloseDevice(false);
        throw EHardware(device + ": " + std::strerror(heldError));
    }
    StartReading(device);
}

void TApdComPort::StartReading(const std::string& Device)
{
    std::string Failure = "its input cannot be taken over";
    if (StopQtReading(FImpl->Port)) {
        FImpl->StopReader = false;
        FImpl->LineLost = false;
        TImpl::Silence(FImpl->WakeFd);
        TImpl::Silence(FImpl->ArrivedFd);
        try {
            FImpl->Reader = std::thread([this] { ReadDevice(); });
            return;
        } catch (const std::system_error& E) {
            Failure = E.what();
        }
    }
    CloseDevice(false);
    throw EHardware(Device + ": " + Failure);
}

void TApdComPort::StopReading()
{
    if (!FImpl->Reader.joinable())
        return;
    FImpl->StopReader = true;
    TImpl::Ring(FImpl->WakeFd);
    FImpl->Reader.join();
}

void TApdComPort::CloseDevice(bool Notify)
{
    if (!FOpen)
        return;
    // Queued bytes get a moment to go out, but a stalled line never holds
    // the program up for long.
    if (!FDeviceGone)
        WaitForOutputToLeave(1000);
    StopReading();
    FOpen = false;
    FDeviceGone = false;
    FImpl->Port.close();
    FImpl->Port.clearError();
    FImpl->ReleaseHeldFd();
    ResetInBuffer();
    if (Notify && OnPortClose) {
        const TNotifyEvent handler = OnPortClose;
        InvokeGuarded([&] { handler(this); });
    }
}

void TApdComPort::DeviceLost()
{
    if (!FDeviceGone || FDeliveringRemaining)
        return;   // handled already (the port may be open again by now), or being handled
    if (!FOpen) {
        FDeviceGone = false;
        return;
    }
    FDeviceWentAway = true;
    // What the reading thread took from the line before it went away is
    // data like any other: the program gets it before the port closes.
    DeliverRemaining();
    if (FOpen)
        CloseDevice(true);
}

void TApdComPort::DeliverRemaining()
{
    const TValueRollback<bool> Delivering(FDeliveringRemaining, true);
    while (FOpen && OnTriggerAvail && InBuffUsed() > 0) {
        const uint64_t Before = Progress();
        FireTriggerAvail();
        if (Progress() == Before)
            break;
    }
}

// ------------------------------------------------------------ line settings

void TApdComPort::SetComNumber(int Value)
{
    FComNumber = Value;
}

void TApdComPort::SetBaud(int Value)
{
    if (Value <= 0)
        throw EAPDException("Invalid baud rate " + std::to_string(Value));
    if (FOpen)
        WaitForOutputToLeave();
    FBaud = Value;
    ApplySettings();
}

void TApdComPort::SetDataBits(int Value)
{
    if (Value < 5 || Value > 8)
        throw EAPDException("Invalid number of data bits " + std::to_string(Value));
    FDataBits = Value;
    ApplySettings();
}

void TApdComPort::SetStopBits(int Value)
{
    if (Value != 1 && Value != 2)
        throw EAPDException("Invalid number of stop bits " + std::to_string(Value));
    FStopBits = Value;
    ApplySettings();
}

void TApdComPort::SetParity(TParity Value)
{
    FParity = Value;
    ApplySettings();
}

void TApdComPort::SetSWFlowOptions(TSWFlowOptions Value)
{
    FSWFlowOptions = Value;
    ApplySettings();
}

void TApdComPort::SetHWFlowOptions(const THWFlowOptions& Value)
{
    FHWFlowOptions = Value;
    ApplySettings();
}

void TApdComPort::SetRTS(bool Value)
{
    FRTS = Value;
    ApplySettings();
}

// Hands the settings to the device object: a closed one keeps them for the
// open, an open one applies them at once.
void TApdComPort::ApplySettings()
{
    QSerialPort& port = FImpl->Port;
    port.setBaudRate(FBaud);
    port.setDataBits(static_cast<QSerialPort::DataBits>(FDataBits));
    port.setStopBits(FStopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port.setParity(ToQtParity(FParity));
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (FSWFlowOptions != swfNone)
        flow = QSerialPort::SoftwareControl;
    else if (!FHWFlowOptions.empty())
        flow = QSerialPort::HardwareControl;
    port.setFlowControl(flow);
    // With handshaking the driver drives RTS; a pseudo-terminal has no RTS
    // line and refuses, which is fine.
    if (FOpen && flow != QSerialPort::HardwareControl)
        port.setRequestToSend(FRTS);
    port.clearError();
}

// Waits (for as long as the queued bytes need on the line, and a little;
// never longer than MaxMs when that is not negative) until what was written
// has left, so a new line setting does not apply to bytes written before it.
void TApdComPort::WaitForOutputToLeave(int MaxMs)
{
    QSerialPort& port = FImpl->Port;
    const int fd = static_cast<int>(port.handle());
    const size_t queued = static_cast<size_t>(port.bytesToWrite()) +
                          static_cast<size_t>(DriverOutputQueued(fd));
    if (queued == 0)
        return;
    using Clock = std::chrono::steady_clock;
    long long waitMs = static_cast<long long>(queued) * 10 * 1000 / std::max(FBaud, 1) + 500;
    if (MaxMs >= 0)
        waitMs = std::min<long long>(waitMs, MaxMs);
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    const auto remainingMs = [&] {
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    // Not waitForBytesWritten: it reads the device too, behind the reading
    // thread's back.
    while (port.bytesToWrite() > 0 && remainingMs() > 0 && !FDeviceGone) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, remainingMs()) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            break;
        port.flush();
    }
    while (DriverOutputQueued(fd) > 0 && remainingMs() > 0 && !FDeviceGone)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    port.clearError();
}

// ------------------------------------------------------------------ output

void TApdComPort::PutBlock(const void* Block, size_t Len)
{
    if (!FOpen)
        throw EPortNotOpen("Port not open");
    // A device that went away takes nothing (the port closes once what it
    // read is delivered).
    if (Len == 0 || FDeviceGone)
        return;
    QSerialPort& port = FImpl->Port;
    port.write(static_cast<const char*>(Block), static_cast<qint64>(Len));
    port.flush();   // hand to the driver now, not at the next event
    // All of it went: end the write here too, or the port keeps watching
    // for room in the driver and the event loop wakes once more to learn
    // that nothing is left to send.
    if (port.bytesToWrite() == 0)
        port.flush();
}

void TApdComPort::PutChar(uint8_t C)
{
    PutBlock(&C, 1);
}

void TApdComPort::PutString(const std::string& S)
{
    PutBlock(S.data(), S.size());
}

size_t TApdComPort::OutBuffUsed() const
{
    return FOpen ? static_cast<size_t>(FImpl->Port.bytesToWrite()) : 0;
}

void TApdComPort::FlushOutBuffer()
{
    if (!FOpen)
        return;
    FImpl->Port.clear(QSerialPort::Output);
}

// ------------------------------------------------------------------- input

uint8_t TApdComPort::GetChar()
{
    uint8_t C = 0;
    if (GetBlock(&C, 1) == 0)
        throw EBufferIsEmpty("Input buffer is empty");
    return C;
}

size_t TApdComPort::GetBlock(void* Into, size_t Len)
{
    bool WakeReader = false;
    const size_t Taken = FImpl->In.Take(static_cast<uint8_t*>(Into), Len, WakeReader);
    if (WakeReader)
        TImpl::Ring(FImpl->WakeFd);
    return Taken;
}

uint16_t TApdComPort::InBuffUsed() const
{
    return FImpl->In.Used();
}

uint64_t TApdComPort::Progress() const
{
    return FImpl->In.Progress();
}

void TApdComPort::FlushInBuffer()
{
    ResetInBuffer(FOpen);
}

void TApdComPort::ResetInBuffer(bool WithDevice)
{
    const int Fd = FImpl->HeldFd;
    if (FImpl->In.Reset([&] {
            if (WithDevice)
                ::tcflush(Fd, TCIFLUSH);
        }))
        TImpl::Ring(FImpl->WakeFd);
}

void TApdComPort::ProcessCommunications()
{
    DeliverInput();
}

// ---------------------------------------------------------- reading thread

void TApdComPort::ReadDevice()
{
    const int Fd = FImpl->HeldFd;
    for (;;) {
        // A full ring leaves the bytes in the device: then only a wake-up
        // (room again, or the stop) or the device going away ends the wait.
        const bool Full = FImpl->In.FullForReader();
        pollfd P[2] = {{FImpl->WakeFd, POLLIN, 0}, {Fd, static_cast<short>(Full ? 0 : POLLIN), 0}};
        if (::poll(P, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (P[0].revents & POLLIN)
            TImpl::Silence(FImpl->WakeFd);
        if (FImpl->StopReader)
            return;
        const bool HungUp = P[1].revents & (POLLHUP | POLLERR | POLLNVAL);
        // What came before the line went away is taken all the same.
        if (P[1].revents & POLLIN || (HungUp && !Full)) {
            bool Stored = false;
            const bool Readable = FImpl->In.Store(Fd, Stored);
            if (Stored)
                TImpl::Ring(FImpl->ArrivedFd);
            if (!Readable)
                break;
        }
        // The other end hung up or the device went away.
        if (HungUp)
            break;
    }
    FImpl->LineLost = true;
    TImpl::Ring(FImpl->ArrivedFd);
}

// ---------------------------------------------------------------- delivery

void TApdComPort::DeliverInput()
{
    if (!FOpen)
        return;
    QSerialPort& port = FImpl->Port;
    if (port.bytesToWrite() > 0)
        port.flush();
    port.clearError();
    // The reading thread watches for the line going away and says so here.
    if (FImpl->LineLost)
        FDeviceGone = true;
    if (FDeviceGone) {
        DeviceLost();
        return;
    }
    if (!OnTriggerAvail || InBuffUsed() == 0)
        return;
    // Inside a handler, fire again only when bytes arrived or were taken
    // since that handler started; otherwise a handler that pumps without
    // reading would recurse without end.
    if (FFireDepth > 0 && Progress() == FFireStamp)
        return;
    FireTriggerAvail();
}

void TApdComPort::FireTriggerAvail()
{
    const TTriggerAvailEvent handler = OnTriggerAvail;
    const uint64_t outerStamp = FFireStamp;
    FFireStamp = Progress();
    ++FFireDepth;
    InvokeGuarded([&] { handler(this, InBuffUsed()); });
    --FFireDepth;
    const bool progressed = Progress() != FFireStamp;
    FFireStamp = outerStamp;
    // Bytes left behind (the handler had no room for all) are offered again
    // from the event loop while the handler keeps taking some; bytes that
    // wait in the device for room come with the arrival the reading thread
    // rings once it could store them.
    if (FFireDepth == 0 && progressed && FOpen && InBuffUsed() > 0)
        PostDelivery();
}

void TApdComPort::PostDelivery()
{
    TImpl::Ring(FImpl->ArrivedFd);
}
