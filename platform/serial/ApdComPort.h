// The serial-port component: one serial device, its line settings, an input
// buffer of its own and the events that tell the program about received
// bytes and a closed port. While the port is open a thread of its own reads
// the device into the input buffer, so the line is emptied even while the
// GUI thread is busy for seconds; everything else runs on the GUI thread:
// the events fire while the application processes messages, and
// ProcessCommunications delivers them at once, also from inside an event
// handler.
//
// Ports are chosen by number (see platform/serial/SerialPorts.h for the devices
// behind the numbers).
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"
#include "platform/serial/SerialLocks.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

enum TParity { pNone, pOdd, pEven, pMark, pSpace };

// Software (XON/XOFF) flow control; the device does it in both directions or
// not at all, so swfReceive and swfTransmit act as swfBoth.
enum TSWFlowOptions { swfNone, swfReceive, swfTransmit, swfBoth };

// Hardware flow control: any of these switches RTS/CTS handshaking on.
enum THWFlowOption { hwfUseDTR, hwfUseRTS, hwfRequireDSR, hwfRequireCTS };
using THWFlowOptions = std::set<THWFlowOption>;

using TTriggerAvailEvent = std::function<void(TObject* CP, uint16_t Count)>;

// Errors the component raises.
class EAPDException : public Exception {
public:
    using Exception::Exception;
};
// The device is in use by another program.
class EAlreadyOpen : public EAPDException {
public:
    using EAPDException::EAPDException;
};
// A lock file left by a program that has ended holds the device: another
// user's, which this user may not remove (platform/serial/SerialLocks.h).
// Nothing has the device open.
class EStaleLock : public EAPDException {
public:
    EStaleLock(const std::string& Message, TStaleLock Lock) : EAPDException(Message), FLock(std::move(Lock)) {}
    const TStaleLock& Lock() const { return FLock; }

private:
    TStaleLock FLock;
};
// The device exists but cannot be opened or set up.
class EHardware : public EAPDException {
public:
    using EAPDException::EAPDException;
};
// The device exists but the user may not open it (its permissions leave the
// user out: on Linux, a user not in the device's group, usually dialout).
class EAccessDenied : public EHardware {
public:
    using EHardware::EHardware;
};
// The port number stands for no device, or the device is not there.
class EBadId : public EAPDException {
public:
    using EAPDException::EAPDException;
};
// Bytes were queued on a closed port.
class EPortNotOpen : public EAPDException {
public:
    using EAPDException::EAPDException;
};
// GetChar found the input buffer empty.
class EBufferIsEmpty : public EAPDException {
public:
    using EAPDException::EAPDException;
};

class TApdComPort : public TComponent {
public:
    // Size of the input buffer: several seconds of a line at 38,400 baud
    // (3,840 bytes a second), so a window busy for a moment (a long print,
    // a large file opened, a loaded machine) finds what came meanwhile: the
    // reading thread fills it while the window cannot take anything.
    // Bytes beyond it wait in the device until there is room.
    static constexpr uint16_t InBuffSize = 32768;

    explicit TApdComPort(TComponent* AOwner);
    ~TApdComPort() override;

    // Opening raises EBadId, EAlreadyOpen, EStaleLock, EAccessDenied, EHardware or, for
    // anything else, EAPDException; the port then stays closed. Closing fires OnPortClose
    // (queued output gets up to a second to leave first). Settings apply at
    // once to an open port and are kept for the next open of a closed one.
    bool Open() const { return FOpen; }
    void SetOpen(bool Value);

    int ComNumber() const { return FComNumber; }
    void SetComNumber(int Value);   // takes effect at the next open
    int Baud() const { return FBaud; }
    // On an open port, bytes already queued leave at the old rate first.
    void SetBaud(int Value);
    int DataBits() const { return FDataBits; }
    void SetDataBits(int Value);    // 5 to 8
    int StopBits() const { return FStopBits; }
    void SetStopBits(int Value);    // 1 or 2
    TParity Parity() const { return FParity; }
    void SetParity(TParity Value);
    TSWFlowOptions SWFlowOptions() const { return FSWFlowOptions; }
    void SetSWFlowOptions(TSWFlowOptions Value);
    const THWFlowOptions& HWFlowOptions() const { return FHWFlowOptions; }
    void SetHWFlowOptions(const THWFlowOptions& Value);
    // A device without an RTS line (a pseudo-terminal) ignores it.
    bool RTS() const { return FRTS; }
    void SetRTS(bool Value);

    // Kept for the program's use; the port never opens by itself.
    bool AutoOpen() const { return FAutoOpen; }
    void SetAutoOpen(bool Value) { FAutoOpen = Value; }
    // Kept for the program's use (it marks a closed port with it); the
    // component never prompts.
    bool PromptForPort() const { return FPromptForPort; }
    void SetPromptForPort(bool Value) { FPromptForPort = Value; }

    // Output. Raise EPortNotOpen on a closed port.
    void PutBlock(const void* Block, size_t Len);
    void PutChar(uint8_t C);
    void PutString(const std::string& S);
    // Bytes queued and not yet handed to the device.
    size_t OutBuffUsed() const;
    void FlushOutBuffer();

    // Input. GetChar takes the oldest byte of the input buffer and raises
    // EBufferIsEmpty when there is none; GetBlock takes the oldest bytes,
    // up to Len, at once and says how many it took (0 when there are none).
    uint8_t GetChar();
    size_t GetBlock(void* Into, size_t Len);
    uint16_t InBuffUsed() const;
    uint16_t InBuffFree() const { return static_cast<uint16_t>(InBuffSize - InBuffUsed()); }
    // Discards the input buffer and whatever the device still holds.
    void FlushInBuffer();

    // Sends what is queued and fires OnTriggerAvail when there are bytes to
    // take (whatever the reading thread has stored by now); notices a device
    // that has gone. Safe to call from inside the handlers.
    void ProcessCommunications();

    // Bytes are waiting in the input buffer; Count is InBuffUsed. Fires
    // when bytes arrive and, while a handler keeps taking bytes, again for
    // those it left; inside a handler only after bytes came or went.
    TTriggerAvailEvent OnTriggerAvail;
    // The port was closed: by SetOpen(false) or because the device went away.
    // When the device went away, what the input buffer still held was
    // offered to OnTriggerAvail first (writes go nowhere by then).
    TNotifyEvent OnPortClose;
    // The last close was the device going away (unplugged, the other end
    // hung up, the system reported the device lost), not SetOpen(false);
    // false again once the port opens.
    bool DeviceWentAway() const { return FDeviceWentAway; }

private:
    class TImpl;

    void OpenDevice();
    void CloseDevice(bool Notify);
    void ApplySettings();
    void WaitForOutputToLeave(int MaxMs = -1);
    void DeliverInput();
    void FireTriggerAvail();
    void PostDelivery();
    void DeviceLost();
    // Fires OnTriggerAvail while the input buffer holds bytes and the
    // handler takes some.
    void DeliverRemaining();
    // Empties the input buffer; WithDevice: what the open device holds too.
    void ResetInBuffer(bool WithDevice = false);
    // The reading thread: started once the device is open (a failure closes
    // it and raises EHardware), stopped and joined before it closes.
    void StartReading(const std::string& Device);
    void StopReading();
    void ReadDevice();
    // Every byte stored or taken; the reading thread stores too.
    uint64_t Progress() const;

    std::unique_ptr<TImpl> FImpl;
    bool FOpen = false;
    int FComNumber = 0;
    int FBaud = 19200;
    int FDataBits = 8;
    int FStopBits = 1;
    TParity FParity = pNone;
    TSWFlowOptions FSWFlowOptions = swfNone;
    THWFlowOptions FHWFlowOptions;
    bool FRTS = true;
    bool FAutoOpen = false;
    bool FPromptForPort = false;

    // Delivery bookkeeping: every byte stored or taken moves the input
    // buffer's progress, so a nested delivery fires only when something
    // changed since the handler around it started.
    uint64_t FFireStamp = 0;
    int FFireDepth = 0;
    bool FDeviceGone = false;
    bool FDeliveringRemaining = false;
    bool FDeviceWentAway = false;
};

// The protocol code names the port by its base class.
using TApdCustomComPort = TApdComPort;
