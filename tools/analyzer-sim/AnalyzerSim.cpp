/*
 * Simulates an analyzer at the far end of a pseudo-terminal. Start opens the pty in raw mode and
 * runs two threads. The reader polls the line and an eventfd. It passes incoming bytes to the boot
 * loader or the frame reader and answers each frame with one write: an ACK followed by its
 * handler's replies. Between reads it emits the waveform, parameter and status frames that are
 * due. Handlers hand slower work to the worker thread through Post. FDeviceMu (through DeviceLock)
 * guards the device, FRecvMu the observation lists and FWriteMu the line descriptors.
 */
#include "tools/analyzer-sim/AnalyzerSim.h"

#include "tools/analyzer-sim/SimEncode.h"
#include "tools/analyzer-sim/SimStream.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

// Steady-clock milliseconds, unaffected by wall-clock changes. Every deadline in this file uses
// it.
int64_t SimNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// Translates termios speed constants to bits per second; any other speed gives 0.
int SpeedToBaud(speed_t S)
{
    switch (S) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

// Writes all of Data to a non-blocking descriptor; what the other side
// does not take within a moment is lost, as on a real line.
void WriteAll(int Fd, const uint8_t* Data, size_t Count)
{
    // The 500 ms limit covers all retries together, not each one.
    const int64_t GiveUp = SimNowMs() + 500;
    while (Count > 0) {
        ssize_t N = ::write(Fd, Data, Count);
        if (N > 0) {
            Data += N;
            Count -= static_cast<size_t>(N);
            continue;
        }
        // EAGAIN and EINTR are retried, as is a zero-byte write. Any other error abandons the rest
        // of the data.
        if (N < 0 && errno != EAGAIN && errno != EINTR)
            return;
        if (SimNowMs() >= GiveUp)
            return;
        // Waits at most 5 ms for room on the line before trying again.
        pollfd P{Fd, POLLOUT, 0};
        ::poll(&P, 1, 5);
    }
}

}  // namespace

// The device mutex is held for the lifetime of this object.
DeviceLock::DeviceLock(AnalyzerSim& Sim) : FSim(Sim), FLock(Sim.FDeviceMu) {}

DeviceLock::~DeviceLock()
{
    // The mutex is released before the reader is woken, so the reader can take it at once. The
    // reader is not woken for its own changes, since it reaches TickStreams anyway.
    FLock.unlock();
    if (std::this_thread::get_id() != FSim.FReaderId.load())
        FSim.WakeReader();
}

// The eventfd is non-blocking, so a saturated counter or an empty read fails at once instead of
// blocking.
AnalyzerSim::AnalyzerSim() : FWakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    InstallStandardCommands(*this);
}

AnalyzerSim::~AnalyzerSim()
{
    // Stop joins the reader before the eventfd it polls is closed.
    Stop();
    if (FWakeFd >= 0)
        ::close(FWakeFd);
}

void AnalyzerSim::WakeReader()
{
    const uint64_t One = 1;
    // Each write adds 1 to the eventfd counter, which makes it readable for the reader's poll.
    if (::write(FWakeFd, &One, sizeof One) < 0) {
        // The counter is already raised (or there is none): the reader
        // still wakes within its longest sleep.
    }
}

bool AnalyzerSim::Start()
{
    // Calling Start again first tears down any previous line and threads.
    Stop();
    int M = -1, S = -1;
    if (::openpty(&M, &S, nullptr, nullptr, nullptr) != 0)
        return false;
    termios T{};
    ::tcgetattr(S, &T);
    ::cfmakeraw(&T);
    // Not the connect rate: the program has to set it before it is understood.
    ::cfsetispeed(&T, B9600);
    ::cfsetospeed(&T, B9600);
    ::tcsetattr(S, TCSANOW, &T);
    ::fcntl(M, F_SETFL, ::fcntl(M, F_GETFL) | O_NONBLOCK);
    // The slave's path is the one the program opens; it is empty when ttyname fails.
    const char* Name = ::ttyname(S);
    FSlavePath = Name ? Name : "";
    FMaster = M;
    FSlave = S;
    // A fresh frame reader drops any half-read frame from the last session. Stream deadlines set
    // to now make the first frames go out at once.
    FReaderState = FrameReader();
    FBootLoader.Restart();
    FStop = false;
    FHangUpRequest = false;
    FNextWaveformMs = FNextParametersMs = FNextStatusMs = SimNowMs();
    // The threads start only after all the state they read has been set.
    FReader = std::thread([this] { ReaderLoop(); });
    FWorker = std::thread([this] { WorkerLoop(); });
    return true;
}

// Wakes all three kinds of waiter: the worker on FWorkCv, the reader through the eventfd and
// SendFrameAcked on FAnswerCv.
void AnalyzerSim::Stop()
{
    // Each flag is raised under the mutex its waiter checks it under: set
    // between the worker's check and its wait, the wake-up would be lost
    // and the join below would wait for ever.
    {
        std::lock_guard<std::mutex> L(FWorkMu);
        FStop = true;
    }
    FWorkCv.notify_all();
    WakeReader();
    {
        // Notifying under FRecvMu closes the gap between SendFrameAcked's FStop check and its
        // wait.
        std::lock_guard<std::mutex> L(FRecvMu);
        FAnswerCv.notify_all();
    }
    if (FReader.joinable())
        FReader.join();
    if (FWorker.joinable())
        FWorker.join();
    // The line is closed only after both threads have joined, so no thread is still using it.
    CloseLine();
    std::lock_guard<std::mutex> L(FWorkMu);
    // Queued tasks are dropped without running, and the in-flight count returns to zero.
    FWork.clear();
    FPosted = 0;
}

void AnalyzerSim::CloseLine()
{
    // Taking FWriteMu lets a Write in progress finish before the descriptors close. The value -1
    // marks the line closed for Write, CurrentBaud and the reader.
    std::lock_guard<std::mutex> L(FWriteMu);
    if (FMaster >= 0)
        ::close(FMaster);
    if (FSlave >= 0)
        ::close(FSlave);
    FMaster = FSlave = -1;
}

void AnalyzerSim::HangUp()
{
    // The reader itself closes the line and clears the flag. HangUp waits up to one second for
    // that.
    FHangUpRequest = true;
    WakeReader();
    WaitFor([this] { return !FHangUpRequest; }, 1000);
}

void AnalyzerSim::OnCommand(uint8_t Type, CommandHandler Handler)
{
    // One handler per type byte; registering again replaces the earlier handler.
    FHandlers[Type] = std::move(Handler);
}

std::vector<int> AnalyzerSim::RatesHeard() const
{
    std::lock_guard<std::mutex> L(FRecvMu);
    return FRatesHeard;
}

void AnalyzerSim::ClearRatesHeard()
{
    std::lock_guard<std::mutex> L(FRecvMu);
    FRatesHeard.clear();
}

int AnalyzerSim::CurrentBaud() const
{
    // FWriteMu is a non-const member, hence the const_cast in this const method.
    auto* Self = const_cast<AnalyzerSim*>(this);
    std::lock_guard<std::mutex> L(Self->FWriteMu);
    if (FSlave < 0)
        return 0;
    termios T{};
    if (::tcgetattr(FSlave, &T) != 0)
        return 0;
    // Reports the output speed the program set on its end of the line. It returns 0 when the line
    // is closed or tcgetattr fails.
    return SpeedToBaud(::cfgetospeed(&T));
}

// ------------------------------------------------------------------ sending

Bytes AnalyzerSim::Framed(uint8_t Type, const Bytes& Payload)
{
    // FBadChecksums counts frames still to spoil. The compare-exchange loop takes one only while
    // the count is positive, so concurrent senders never spoil more frames than were asked for.
    Bytes F = BuildFrame(Type, Payload);
    int Bad = FBadChecksums.load();
    while (Bad > 0 && !FBadChecksums.compare_exchange_weak(Bad, Bad - 1)) {
    }
    if (Bad > 0)
        F[F.size() - 2] = static_cast<uint8_t>(F[F.size() - 2] + 1);
    if (FGarbage) {
        static const uint8_t Junk[] = {0x00, 0xFF, 'x', 0x0D, 0x0A, 0x7E};
        F.insert(F.begin(), std::begin(Junk), std::end(Junk));
    }
    ++FFramesSent;
    if (FKeepSent) {
        std::lock_guard<std::mutex> L(FRecvMu);
        // FSent keeps the clean frame, without the spoiled byte or the junk prefix.
        FSent.push_back(BuildFrame(Type, Payload));
    }
    return F;
}

void AnalyzerSim::SetKeepSent(bool On)
{
    std::lock_guard<std::mutex> L(FRecvMu);
    FKeepSent = On;
    // Switching on clears both logs, so they cover only what follows.
    if (On) {
        FSent.clear();
        FCarried.clear();
    }
}

std::vector<Bytes> AnalyzerSim::Sent() const
{
    std::lock_guard<std::mutex> L(FRecvMu);
    return FSent;
}

bool AnalyzerSim::Write(const Bytes& Data)
{
    std::lock_guard<std::mutex> L(FWriteMu);
    if (FMaster < 0)
        return false;
    // What the program has not read yet, as its end of the line counts it.
    int Unread = 0;
    // Rejects the whole write if it would overfill the program's unread input. With Holds 64 and
    // 60 bytes unread, an 8-byte frame gives 68 > 64 and is dropped.
    if (const int Holds = FLineHolds; Holds > 0 && FSlave >= 0 && ::ioctl(FSlave, FIONREAD, &Unread) == 0 &&
                                      Unread + static_cast<int>(Data.size()) > Holds)
        return false;
    if (!FSplit) {
        WriteAll(FMaster, Data.data(), Data.size());
        return true;
    }
    // Split mode writes 3-byte pieces 2 ms apart, so the program receives each frame in parts.
    constexpr size_t Chunk = 3;
    for (size_t i = 0; i < Data.size(); i += Chunk) {
        WriteAll(FMaster, Data.data() + i, std::min(Chunk, Data.size() - i));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void AnalyzerSim::SendFrame(uint8_t Type, const Bytes& Payload)
{
    // Carried records only frames that Write accepted, whereas Sent records every frame built.
    if (Write(Framed(Type, Payload)))
        KeepCarried({BuildFrame(Type, Payload)});
}

void AnalyzerSim::KeepCarried(std::vector<Bytes> Frames)
{
    if (!FKeepSent || Frames.empty())
        return;
    std::lock_guard<std::mutex> L(FRecvMu);
    for (Bytes& F : Frames)
        FCarried.push_back(std::move(F));
}

std::vector<Bytes> AnalyzerSim::Carried() const
{
    std::lock_guard<std::mutex> L(FRecvMu);
    return FCarried;
}

void AnalyzerSim::SendRaw(const Bytes& Data)
{
    Write(Data);
}

void AnalyzerSim::Reply(uint8_t Type, const Bytes& Payload)
{
    // A reply made on the reader thread during a handler joins the burst after the ACK. Otherwise
    // it goes out as a frame of its own.
    if (std::this_thread::get_id() == FReaderId.load() && FBurst) {
        Bytes F = Framed(Type, Payload);
        FBurst->insert(FBurst->end(), F.begin(), F.end());
        FBurstFrames.push_back(BuildFrame(Type, Payload));
    } else {
        SendFrame(Type, Payload);
    }
}

bool AnalyzerSim::SendFrameAcked(uint8_t Type, const Bytes& Payload, int TimeoutMs, int Attempts)
{
    for (int a = 0; a < Attempts && !FStop; ++a) {
        // The counters are read before sending, so any later change belongs to this attempt. A NAK
        // or a timeout leads to the next attempt, and only an ACK returns true. With three
        // attempts, NAK, NAK, ACK returns true on the third.
        const int Acks = FAcksReceived, Naks = FNaksReceived;
        SendFrame(Type, Payload);
        std::unique_lock<std::mutex> L(FRecvMu);
        FAnswerCv.wait_for(L, std::chrono::milliseconds(TimeoutMs), [&] {
            return FStop || FAcksReceived != Acks || FNaksReceived != Naks;
        });
        if (FAcksReceived != Acks)
            return true;
    }
    return false;
}

void AnalyzerSim::Post(std::function<void()> Task)
{
    // Tasks posted by a handler wait until the burst has been written. FPosted counts tasks queued
    // or running.
    if (std::this_thread::get_id() == FReaderId.load() && FBurst) {
        FDeferred.push_back(std::move(Task));  // after the ACK has gone out
        return;
    }
    {
        std::lock_guard<std::mutex> L(FWorkMu);
        FWork.push_back(std::move(Task));
        ++FPosted;
    }
    FWorkCv.notify_one();
}

void AnalyzerSim::SendStatus()
{
    uint8_t Type;
    Bytes Payload;
    {
        // The payload is built under the device lock, and the frame is sent after the lock is
        // released.
        auto L = Lock();
        Type = FDevice.Kind == DeviceKind::Handheld ? 0xF2 : 'r';
        Payload = StatusPayload(FDevice.Status, FDevice.SerialMode);
    }
    SendFrame(Type, Payload);
}

// ------------------------------------------------------------- observations

std::vector<Frame> AnalyzerSim::Received() const
{
    std::lock_guard<std::mutex> L(FRecvMu);
    return FReceived;
}

void AnalyzerSim::ClearReceived()
{
    std::lock_guard<std::mutex> L(FRecvMu);
    FReceived.clear();
}

bool AnalyzerSim::HeardAll() const
{
    // The reader marks itself busy before it reads, so bytes are either
    // still on the line or in its hands until they are handled.
    const int Master = FMaster;
    int Pending = 0;
    if (Master < 0 || ::ioctl(Master, FIONREAD, &Pending) != 0)
        return !FHandling;
    return Pending == 0 && !FHandling;
}

bool AnalyzerSim::WaitFor(const std::function<bool()>& Pred, int TimeoutMs)
{
    const int64_t End = SimNowMs() + TimeoutMs;
    for (;;) {
        // The predicate is tried before the deadline, so even a timeout of 0 checks it once.
        if (Pred())
            return true;
        if (SimNowMs() >= End)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// ------------------------------------------------------------------ threads

void AnalyzerSim::ReaderLoop()
{
    // The recorded id tells Reply, Post and DeviceLock whether they run on the reader thread.
    FReaderId = std::this_thread::get_id();
    uint8_t Buf[512];
    int SleepMs = 0;
    // Sleeps until the program writes, a stream frame is due or another
    // thread wakes it (a change of the device, a hang-up, the stop).
    const auto Sleep = [this](int Fd, int Ms) {
        // The eventfd is always polled; the line only while it is open.
        pollfd P[2]{{FWakeFd, POLLIN, 0}, {Fd, POLLIN, 0}};
        const int Count = Fd >= 0 ? 2 : 1;
        if (::poll(P, static_cast<nfds_t>(Count), Ms) <= 0)
            return false;
        if (P[0].revents & POLLIN) {
            uint64_t Wakes;
            if (::read(FWakeFd, &Wakes, sizeof Wakes) < 0) {
                // Already drained: the wake-up it stood for is this one.
            }
        }
        // Returns true only when the line has data. A wake-up or a timeout gives false.
        return Count == 2 && (P[1].revents & POLLIN) != 0;
    };
    while (!FStop) {
        if (FHangUpRequest) {
            // The hang-up runs on this thread, so the line is never closed beneath its own read.
            CloseLine();
            FHangUpRequest = false;
        }
        if (FMaster < 0) {
            // With no line, sleeps until any wake-up, then rechecks FStop.
            Sleep(-1, -1);  // until the stop
            continue;
        }
        if (Sleep(FMaster, SleepMs)) {
            // Marked busy before the read, so HeardAll cannot see an empty line while bytes are
            // still in hand.
            FHandling = true;
            ssize_t N = ::read(FMaster, Buf, sizeof Buf);
            int Want;
            {
                auto L = Lock();
                Want = FDevice.ConnectBaud;
            }
            const int Baud = CurrentBaud();
            if (N > 0) {
                std::lock_guard<std::mutex> L(FRecvMu);
                // A rate is logged only when it differs from the last one: reads at 9600, 9600 and
                // 115200 log [9600, 115200].
                if (FRatesHeard.empty() || FRatesHeard.back() != Baud)
                    FRatesHeard.push_back(Baud);
            }
            Bytes Answer;
            // At another rate than its own the analyzer hears only noise,
            // unless its boot loader listens there.
            if (N > 0 && FBootLoader.Feed(Baud, Want, Buf, static_cast<size_t>(N), Answer)) {
                if (!Answer.empty() && !FSilent) {
                    Write(Answer);
                } else if (Baud != Want && FNakOtherRates && !FSilent && !FBootLoader.Active()) {
                    for (ssize_t i = 0; i < N; ++i)   // one NAK for each frame begun
                        if (Buf[i] == kStart)
                            Write(Bytes{kNak});
                }
            } else if (N > 0 && Baud == Want) {
                FReaderState.Feed(Buf, static_cast<size_t>(N),
                                  [this](FrameReader::Event E, const Frame& F) { HandleEvent(E, F); });
            }
            FHandling = false;
        }
        // The next poll timeout comes from the stream deadlines.
        SleepMs = TickStreams();
    }
}

void AnalyzerSim::HandleEvent(FrameReader::Event E, const Frame& F)
{
    // An ACK or NAK bumps its counter and wakes SendFrameAcked. Garbage is ignored. Bad checksums
    // and lengths are counted and, unless the device is silent, answered with a NAK.
    switch (E) {
    case FrameReader::Event::Ack:
    case FrameReader::Event::Nak: {
        std::lock_guard<std::mutex> L(FRecvMu);
        ++(E == FrameReader::Event::Ack ? FAcksReceived : FNaksReceived);
        FAnswerCv.notify_all();
        return;
    }
    case FrameReader::Event::Garbage:
        return;
    case FrameReader::Event::BadChecksum:
    case FrameReader::Event::BadLength:
        ++FBadReceived;
        if (!FSilent)
            Write(Bytes{kNak});
        return;
    case FrameReader::Event::Frame:
        break;
    }
    {
        std::lock_guard<std::mutex> L(FRecvMu);
        // A frame is recorded even when the device is silent.
        FReceived.push_back(F);
    }
    if (FSilent)
        return;
    // While FNakFrames is positive, each frame takes one from it and gets a NAK instead of its
    // handler.
    int Nak = FNakFrames.load();
    while (Nak > 0 && !FNakFrames.compare_exchange_weak(Nak, Nak - 1)) {
    }
    if (Nak > 0) {
        Write(Bytes{kNak});
        return;
    }
    // The burst opens with the ACK, and Reply appends handler frames to it. Clearing FBurst
    // afterwards sends later replies directly.
    Bytes Burst{kAck};
    auto H = FHandlers.find(F.Type);
    if (H != FHandlers.end()) {
        FBurst = &Burst;
        H->second(*this, F);
        FBurst = nullptr;
    }
    // Burst frames count as carried only if the single write went through; the list is cleared
    // either way.
    if (Write(Burst))
        KeepCarried(std::move(FBurstFrames));
    FBurstFrames.clear();
    // With FBurst now null, these tasks reach the worker queue.
    for (auto& Task : FDeferred)
        Post(std::move(Task));
    FDeferred.clear();
}

int AnalyzerSim::TickStreams()
{
    // Nothing streams: the reader wakes for the line and for other threads,
    // and now and then for a fault switched off or a rate set back.
    constexpr int IdleMs = 50;
    // The returned sleep lies between 1 and 50 ms.
    if (FSilent || FMaster < 0 || FBootLoader.Active())
        return IdleMs;
    const int64_t Now = SimNowMs();
    int64_t Next = Now + IdleMs;
    std::vector<std::pair<uint8_t, Bytes>> Out;
    bool Status = false;
    {
        auto L = Lock();
        SimDevice& D = FDevice;
        // At a rate other than the connect rate nothing streams, and the deadlines are left
        // unchanged.
        if (CurrentBaud() != D.ConnectBaud)
            return IdleMs;
        // Waveforms stream in modes '1' and '3', parameter records in '2' and '3'.
        const bool Params = D.SerialMode == '2' || D.SerialMode == '3';
        if ((D.SerialMode != '1' && D.SerialMode != '3') || D.WaveformPeriodMs <= 0) {
            FNextWaveformMs = Now;
        } else {
            // Catch up a few samples at most; a long stall is not replayed.
            for (int k = 0; Now >= FNextWaveformMs && k < 4; ++k) {
                SimSample S;
                std::optional<SimParameters> Stroke;
                if (!NextWaveform(D, S, Stroke))
                    break;  // the script is done
                Out.emplace_back('?', WaveformPayload(S, D.SampleCounter++, D.ExtendedFrames));
                if (Stroke && Params)
                    Out.emplace_back('P', ParametersPayload(*Stroke, D.ExtendedFrames, D.OldFirmwareScaling));
                FNextWaveformMs += D.WaveformPeriodMs;
            }
            if (Now - FNextWaveformMs > 100)
                FNextWaveformMs = Now;
            Next = std::min(Next, FNextWaveformMs);
        }
        // Syringe strokes bring their own records.
        if (!Params || D.ParameterPeriodMs <= 0 || D.Syringe.Active) {
            // Moving the deadline along while parameters are off makes the first record after
            // resuming wait one full period.
            FNextParametersMs = Now + D.ParameterPeriodMs;
        } else {
            if (Now >= FNextParametersMs) {
                SimParameters P;
                if (NextParameters(D, P))
                    Out.emplace_back('P', ParametersPayload(P, D.ExtendedFrames, D.OldFirmwareScaling));
                FNextParametersMs = Now + D.ParameterPeriodMs;
            }
            Next = std::min(Next, FNextParametersMs);
        }
        if (D.StatusPeriodMs <= 0) {
            FNextStatusMs = Now + D.StatusPeriodMs;
        } else {
            if (Now >= FNextStatusMs) {
                Status = true;
                FNextStatusMs = Now + D.StatusPeriodMs;
            }
            Next = std::min(Next, FNextStatusMs);
        }
    }
    // Frames are sent after the device lock is released.
    for (auto& [Type, Payload] : Out)
        SendFrame(Type, Payload);
    if (Status)
        SendStatus();
    // At least a millisecond: a frame that could not be made (a script
    // done) is not retried in a busy loop.
    return static_cast<int>(std::clamp<int64_t>(Next - SimNowMs(), 1, IdleMs));
}

void AnalyzerSim::WorkerLoop()
{
    for (;;) {
        std::function<void()> Task;
        {
            std::unique_lock<std::mutex> L(FWorkMu);
            // FStop is checked before the queue, so tasks still queued after Stop never run.
            FWorkCv.wait(L, [this] { return FStop || !FWork.empty(); });
            if (FStop)
                return;
            Task = std::move(FWork.front());
            FWork.pop_front();
        }
        Task();
        // Decremented only after the task has run, so FPosted includes the task in progress.
        --FPosted;
    }
}

void InstallStandardCommands(AnalyzerSim& Sim)
{
    // Each group registers its handlers through OnCommand; a later group replaces an earlier
    // group's handler for the same type.
    InstallLinkCommands(Sim);
    InstallHandheldCommands(Sim);
    InstallMemoryCommands(Sim);
    InstallSettingsCommands(Sim);
    InstallCalibrationCommands(Sim);
}

}  // namespace sim
