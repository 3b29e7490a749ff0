// Firmware loading through the analyzer's boot loader.
#include "analyzer/FlashFileQueue.h"
#include "analyzer/Serialfunctions.h"

#include <memory>

namespace {

// Boot-loader strings, sent raw.
const std::string WakeUpString = "~8 \n\r";
const std::string EraseString = "~8~1~3 \n\r";
const std::string EndString = "~2 \n\r";

// The wake-up string goes out at WakeUpBaud before the port switches to LoadBaud. The erase wait
// is EraseSeconds steps of one second each.
constexpr int WakeUpBaud = 2400;
constexpr int LoadBaud = 19200;
constexpr int EraseSeconds = 50;

// Lets FlashLoad and SendHexFile always report to a reference, dropping the reports when no
// monitor is given.
class TNoMonitor : public TFlashLoadMonitor {
public:
    void ShowStatus(const std::string&) override {}
    void ShowProgress(int, int) override {}
    void ShowCounts(int32_t, int32_t, int32_t) override {}
    void LoadFailed(const std::string&) override {}
};

}  // namespace

void TZEBBSerialProtocol::SendRawString(const std::string& Text)
{
    // Does nothing once the port is gone, so the raw sends in FlashLoad need no check of their
    // own.
    if (PortGone())
        return;
    FPort->PutBlock(Text.data(), Text.size());
}

TFlashLoadResult TZEBBSerialProtocol::FlashLoad(const std::string& TextFile, const std::string& CodeFile,
                                                TFlashLoadMonitor* Monitor)
{
    TNoMonitor Quiet;
    TFlashLoadMonitor& Show = Monitor ? *Monitor : Quiet;
    // 20 after wake-up plus 50 erase steps of 2 gives 120, so the progress bar reaches its end
    // when the erase wait finishes.
    constexpr int EraseMax = 120;
    int Position = 0;
    Show.ShowStatus("Erasing Flash");
    Show.ShowProgress(Position, EraseMax);

    // An erased analyzer needs a complete firmware: both files are read and
    // checked before anything is sent to it.
    auto TextQueue = std::make_unique<TFlashFileQueue>();
    auto CodeQueue = std::make_unique<TFlashFileQueue>();
    for (TFlashFileQueue* Queue : {TextQueue.get(), CodeQueue.get()}) {
        // The text file is loaded first, so when both files are bad, the text file's error is the
        // one reported.
        const std::string& Name = Queue == TextQueue.get() ? TextFile : CodeFile;
        if (Queue->LoadFromFile(Name) == 0) {
            Show.LoadFailed(Queue->ErrorText());
            return flNothingSent;
        }
    }

    // The 'X' serial mode goes out twice. Its acknowledgement is not checked, only whether the
    // port is still there afterwards.
    SendSerialMode('X');
    SendSerialMode('X');
    if (PortGone()) {
        Show.LoadFailed("The analyzer is not connected; no firmware was loaded.");
        return flNothingSent;
    }

    // Said when the port goes away: what had reached the analyzer.
    auto PortGoneText = [this](const std::string& When) {
        // The message says "closed" only when FClosing is set and the port still reports itself
        // open; otherwise it says the port went away.
        return std::string(FClosing && FPort && FPort->Open() ? "The analyzer's port was closed"
                                                               : "The analyzer's port went away") +
               " during the firmware load, " + When + ". The firmware load was stopped.";
    };
    FPort->SetBaud(WakeUpBaud);
    Delay(500);
    SendRawString(WakeUpString);
    Delay(1000);
    // The baud rate is changed only on a port that is still there. The check after the delay
    // catches a loss either way.
    if (!PortGone())
        FPort->SetBaud(LoadBaud);
    Delay(2000);
    if (PortGone()) {
        Show.LoadFailed(PortGoneText("before its flash was erased: no record was sent"));
        return flPortGoneBeforeErase;
    }
    Position = 20;
    Show.ShowProgress(Position, EraseMax);
    SendRawString(EraseString);
    // The wait ends early if the port goes, and the check after the loop reports that.
    for (int i = 0; i < EraseSeconds && !PortGone(); ++i) {
        Delay(1000);
        Position += 2;
        Show.ShowProgress(Position, EraseMax);
    }
    if (PortGone()) {
        Show.LoadFailed(PortGoneText("while its flash was being erased: no record was sent"));
        return flPortGone;
    }

    int32_t Acked = 0;
    int32_t Naks = 0;
    int32_t Sent = 0;
    // Echoes counted during the load are compared with this value to tell a loop-back device from
    // an analyzer that stays silent.
    const int32_t EchoesBefore = FEchoedFrames;
    const struct {
        const char* Status;
        TFlashFileQueue* Queue;
    } Files[] = {{"Flashing Text File", TextQueue.get()}, {"Flashing Code File", CodeQueue.get()}};
    for (const auto& File : Files) {
        Show.ShowStatus(File.Status);
        // Sent counts across both files, so SentBefore numbers the failed record within this file.
        // Example: 300 text records, then the code file's 5th record fails, gives Sent 305 and
        // record 5.
        const int32_t SentBefore = Sent;
        const TFlashLoadResult Result = SendHexFile(*File.Queue, Acked, Naks, Sent, &Show);
        if (Result == flLoaded)
            continue;
        // Acked and Naks are totals over both files, so this holds only when nothing was ever
        // answered.
        if (Acked == 0 && Naks == 0 && FEchoedFrames > EchoesBefore) {
            // Only our own records came back: whatever is on the line
            // took nothing, and no analyzer's flash was reached.
            Show.LoadFailed("Flash File " + File.Queue->FileName() +
                            ": record 1 came back exactly as it was sent, and nothing answered it. The device "
                            "on the port returns what it hears (a loop-back plug, an adapter or a modem): it "
                            "is no analyzer. The firmware load was stopped.");
            return flNoAnswer;
        }
        if (Result == flPortGone) {
            // The counts are those the monitor shows last.
            Show.LoadFailed(PortGoneText("while Flash File " + File.Queue->FileName() + " was being sent: " +
                                         IntToStr(Acked) + " of " + IntToStr(Sent) +
                                         " records sent were acknowledged"));
            return flPortGone;
        }
        // The flash now holds part of the firmware: going on would only
        // hide that, so the load stops and says which record failed.
        Show.LoadFailed("Flash File " + File.Queue->FileName() + ": record " + IntToStr(Sent - SentBefore) +
                        " was not acknowledged. " + "The firmware load was stopped.");
        return flFailed;
    }
    // The end string goes out only after every record of both files was acknowledged.
    SendRawString(EndString);
    Delay(500);
    return flLoaded;
}

TFlashLoadResult TZEBBSerialProtocol::SendHexFile(TFlashFileQueue& Queue, int32_t& Acked, int32_t& Naks,
                                                  int32_t& Sent, TFlashLoadMonitor* Monitor)
{
    TNoMonitor Quiet;
    TFlashLoadMonitor& Show = Monitor ? *Monitor : Quiet;
    const int32_t Count = Queue.GetRecordCount();
    Show.ShowProgress(0, Count);
    uint8_t Record[TFlashFileQueue::SlotSize];
    for (int32_t i = 0; i < Count; ++i) {
        if (!Queue.GetRecord(Record))
            break;
        const size_t Length = static_cast<size_t>(Record[1]) + 6;
        bool Accepted = false;
        bool WentOut = false;
        // Each record is tried up to FlashRecordTries times, and both a NAK and a timeout lead to
        // another try.
        for (int Try = 0; Try < FlashRecordTries && !Accepted; ++Try) {
            if (PortGone())
                break;
            WentOut = true;
            // Both flags are cleared before each send, so the result of WaitForAckLong belongs to
            // this try.
            FAcked = false;
            FNacked = false;
            // Registered before the send, so an echo that arrives at once is still recognised as
            // ours.
            FEchoes.Expect(Record, Length);
            FPort->PutBlock(Record, Length);
            WaitForAckLong();
            if (FAcked) {
                ++Acked;
                Accepted = true;
            } else if (FNacked) {
                ++Naks;
            }
        }
        // The port was already gone before the first try, so this record never went out and is not
        // counted.
        if (!WentOut)
            return flPortGone;
        // A record that failed still advances the queue and counts as sent, so the monitor and the
        // failure message both include it.
        Queue.Next();
        ++Sent;
        Show.ShowProgress(i + 1, Count);
        Show.ShowCounts(Naks, Acked, Sent);
        if (!Accepted)
            return PortGone() ? flPortGone : flFailed;
    }
    return flLoaded;
}
