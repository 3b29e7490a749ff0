// The analyzer's side of the serial link on a pseudo-terminal.
//
// Start() opens a pseudo-terminal; the program under test opens SlavePath()
// like any serial device. A reader thread answers every frame with ACK (or
// NAK for a bad one), hands good frames to the command handler registered
// for their type and streams waveform, parameter and status frames as the
// device's serial mode asks. Work that has to wait for the program's ACK
// (a download) runs on a second thread through Post().
//
// Bytes at another rate than the analyzer's own, or while its boot loader
// runs, go to the boot loader (BootLoader.h) instead.
//
// New commands are added in files of their own: a function that calls
// OnCommand() for its frame types, listed in InstallStandardCommands().
#pragma once

#include "tools/analyzer-sim/BootLoader.h"
#include "tools/analyzer-sim/SimDevice.h"
#include "tools/analyzer-sim/SimFrame.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class AnalyzerSim;
using CommandHandler = std::function<void(AnalyzerSim&, const Frame&)>;

// The device state's lock. A change made under it on any thread but the
// reader's wakes the reader when the lock is let go, so that a stream the
// change starts, stops or re-times is served at once.
class DeviceLock {
public:
    explicit DeviceLock(AnalyzerSim& Sim);
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    AnalyzerSim& FSim;
    std::unique_lock<std::mutex> FLock;
};

class AnalyzerSim {
public:
    AnalyzerSim();  // with the standard command set installed
    ~AnalyzerSim();
    AnalyzerSim(const AnalyzerSim&) = delete;
    AnalyzerSim& operator=(const AnalyzerSim&) = delete;

    // Opens the pseudo-terminal and starts the threads; false when no
    // pseudo-terminal could be had.
    bool Start();
    void Stop();
    const std::string& SlavePath() const { return FSlavePath; }

    // The device state; hold the lock while reading or changing it.
    DeviceLock Lock() { return DeviceLock(*this); }
    SimDevice& Device() { return FDevice; }

    // The boot loader that takes over the line for a firmware load.
    SimBootLoader& BootLoader() { return FBootLoader; }

    // Before Start(): the reader thread reads the table without a lock.
    void OnCommand(uint8_t Type, CommandHandler Handler);

    // ------------------------------------------------------------ sending
    // Any thread. Faults set below apply.
    void SendFrame(uint8_t Type, const Bytes& Payload);
    void SendRaw(const Bytes& Data);
    // Inside a command handler: the frame goes out in the same write as the
    // ACK of the command.
    void Reply(uint8_t Type, const Bytes& Payload);
    // Sends and waits for the program's ACK, resending on NAK or time-out.
    // Never call it on the reader thread (from a handler); use Post().
    bool SendFrameAcked(uint8_t Type, const Bytes& Payload, int TimeoutMs = 1000, int Attempts = 3);
    // Runs Task on the worker thread.
    void Post(std::function<void()> Task);

    // The status frame of the device's kind, from its current settings.
    void SendStatus();

    // ------------------------------------------------------------- faults
    void SetBadChecksums(int Count) { FBadChecksums = Count; }  // next frames sent
    void SetNakFrames(int Count) { FNakFrames = Count; }        // next frames received
    void SetSilent(bool On) { FSilent = On; }                   // answer nothing
    void SetGarbage(bool On) { FGarbage = On; }                 // junk before each frame
    void SetSplitWrites(bool On) { FSplit = On; }               // frames in small chunks
    // The line holds at most Bytes the program has not read yet, as a serial
    // port's driver holds some 4 KB (up to 4,095: what the program's end of
    // the pseudo-terminal counts as waiting); a write that does not fit is
    // lost on the way, as on a real line, where the analyzer never waits.
    // 0 (at start): as much as the pseudo-terminal holds, some 20 KB.
    void SetLineHolds(int Bytes) { FLineHolds = Bytes; }
    // A frame sent at another rate than the analyzer's is answered with a
    // NAK, as by a line that garbles it (off: it is not heard at all).
    void SetNakOtherRates(bool On) { FNakOtherRates = On; }
    // Closes the line as an unplugged device does; the simulator stays
    // stopped until Start() is called again.
    void HangUp();

    // ------------------------------------------------------- observations
    std::vector<Frame> Received() const;  // every complete frame, good ones
    void ClearReceived();
    // True once every byte the program wrote has been read and handled: a
    // test waits for it before it clears what was received, so that a
    // frame still on the line is not taken for one sent after.
    bool HeardAll() const;
    // True while work posted to the worker thread (a directory or a
    // download, sent block by block) waits or runs. Once HeardAll() holds
    // and the simulator is not busy, everything it sent is on the line: a
    // test waits for that rather than for a pause in what arrives.
    bool Busy() const { return FPosted > 0; }
    int AcksReceived() const { return FAcksReceived; }
    int NaksReceived() const { return FNaksReceived; }
    int BadFramesReceived() const { return FBadReceived; }
    int FramesSent() const { return FFramesSent; }
    // Keeps every frame sent from now on (off at start): Sent() lists them
    // in the order they went out, whole as they went (':' to CR).
    // Carried() lists those of them the line took (all but what a line that
    // holds a limit lost on the way).
    void SetKeepSent(bool On);
    std::vector<Bytes> Sent() const;
    std::vector<Bytes> Carried() const;
    // The baud rate the program set on its side of the line.
    int CurrentBaud() const;
    // The rates at which bytes arrived, each change of rate once, in order
    // (taken when the bytes are read, so no rate the program tried is missed).
    std::vector<int> RatesHeard() const;
    void ClearRatesHeard();
    // Polls Pred every millisecond until it holds or TimeoutMs passed.
    static bool WaitFor(const std::function<bool()>& Pred, int TimeoutMs);

private:
    friend class DeviceLock;

    void ReaderLoop();
    void WorkerLoop();
    void HandleEvent(FrameReader::Event E, const Frame& F);
    // Sends the stream frames that are due; returns how long the reader may
    // sleep before the next one is.
    int TickStreams();
    void WakeReader();  // any thread
    // Applies the split fault; false when the line lost it (SetLineHolds).
    bool Write(const Bytes& Data);
    void KeepCarried(std::vector<Bytes> Frames);
    Bytes Framed(uint8_t Type, const Bytes& Payload);  // applies checksum and garbage faults
    void CloseLine();

    std::string FSlavePath;
    int FMaster = -1;
    int FSlave = -1;  // kept open so the line stays up while the program reopens it
    std::thread FReader;
    std::atomic<std::thread::id> FReaderId{};
    std::atomic<bool> FHandling{false};  // the reader holds bytes it has not handled yet
    std::thread FWorker;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FHangUpRequest{false};
    int FWakeFd = -1;  // an event the reader sleeps on beside the line

    std::mutex FWriteMu;
    mutable std::mutex FDeviceMu;
    SimDevice FDevice;
    std::map<uint8_t, CommandHandler> FHandlers;

    FrameReader FReaderState;
    SimBootLoader FBootLoader;
    Bytes* FBurst = nullptr;  // the ACK write a handler's Reply joins
    std::vector<std::function<void()>> FDeferred;  // posted by a handler

    std::mutex FWorkMu;
    std::condition_variable FWorkCv;
    std::deque<std::function<void()>> FWork;
    std::atomic<int> FPosted{0};   // tasks in FWork or running

    mutable std::mutex FRecvMu;
    std::condition_variable FAnswerCv;
    std::vector<Frame> FReceived;
    std::vector<int> FRatesHeard;
    std::atomic<int> FAcksReceived{0};
    std::atomic<int> FNaksReceived{0};
    std::atomic<int> FBadReceived{0};
    std::atomic<int> FFramesSent{0};
    std::atomic<bool> FKeepSent{false};
    std::vector<Bytes> FSent;   // under FRecvMu
    std::vector<Bytes> FCarried;   // under FRecvMu
    std::vector<Bytes> FBurstFrames;  // the frames in the burst being built

    std::atomic<int> FBadChecksums{0};
    std::atomic<int> FNakFrames{0};
    std::atomic<bool> FSilent{false};
    std::atomic<bool> FGarbage{false};
    std::atomic<bool> FSplit{false};
    std::atomic<int> FLineHolds{0};
    std::atomic<bool> FNakOtherRates{false};

    int64_t FNextWaveformMs = 0;
    int64_t FNextParametersMs = 0;
    int64_t FNextStatusMs = 0;
};

// Connect reply, version queries, serial mode and the streams.
void InstallLinkCommands(AnalyzerSim& Sim);
// Handheld directory and download.
void InstallHandheldCommands(AnalyzerSim& Sim);
// Registers and memory.
void InstallMemoryCommands(AnalyzerSim& Sim);
// Flow port, breath detection, gas and correction settings (after the link
// commands: it also answers the version query 'V').
void InstallSettingsCommands(AnalyzerSim& Sim);
// Zeroing ('Z': the mode and the sensors' zero offsets) and calibration
// ('C': barometric pressure, syringe strokes and their correction).
void InstallCalibrationCommands(AnalyzerSim& Sim);
// Every command set above; the constructor calls it.
void InstallStandardCommands(AnalyzerSim& Sim);

int64_t SimNowMs();  // monotonic

}  // namespace sim
