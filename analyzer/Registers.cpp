// Registers, memory, version, serial numbers and the printout header.
#include "analyzer/Serialfunctions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The serial number is split across two 16-bit registers: the high half first, then the low half.
constexpr uint16_t SerialHighRegister = 84;
constexpr uint16_t SerialLowRegister = 85;
// The header's 40 characters are packed two per register into 20 registers starting at this one.
constexpr uint16_t HeaderFirstRegister = 49;
constexpr int HeaderLength = 40;
constexpr uint32_t HandheldSerialAddress = 9550;
constexpr int HandheldSerialLength = 15;

}  // namespace

// An empty string means no reply came within the reply timeout; the version is shown only on
// request and when a device view is set.
std::string TZEBBSerialProtocol::QueryVersion(bool Show)
{
    FReplyReceived = false;
    const uint8_t Data[1] = {'P'};
    SendFrame('V', 1, Data);
    if (!WaitForFlag(FReplyTimeoutMs, FReplyReceived, true))
        return "";
    const std::string Text = FReplyText;
    if (Show && FDevice)
        FDevice->ShowDeviceVersion(Text);
    return Text;
}

// The register goes out high byte first, and the reply's two data bytes are read the same way, so
// 0x01, 0x2C gives 300. Missing or mismatched replies give 0xFFFF.
uint16_t TZEBBSerialProtocol::ReadRegister(uint16_t Register)
{
    ClearReply();
    const uint8_t Data[2] = {static_cast<uint8_t>(Register >> 8), static_cast<uint8_t>(Register)};
    SendFrame('E', 2, Data);
    WaitForFlag(FReplyTimeoutMs, FReplyReceived, true);
    // The address slot starts at 0, so only a reply that came counts.
    if (FReplyReceived && FReplyAddress == Register)
        return static_cast<uint16_t>(FReplyData[0] * 256 + FReplyData[1]);
    return 0xFFFF;
}

bool TZEBBSerialProtocol::WriteRegister(uint16_t Register, uint16_t Value)
{
    const uint8_t Data[4] = {static_cast<uint8_t>(Register >> 8), static_cast<uint8_t>(Register),
                             static_cast<uint8_t>(Value >> 8), static_cast<uint8_t>(Value)};
    SendFrame('W', 4, Data);
    // The result is whether the last of SendFrame's attempts was acknowledged.
    return FAcked;
}

TMemoryReadResult TZEBBSerialProtocol::ReadMemory(uint32_t Address, int Count, uint8_t* Destination)
{
    if (Count == 0)
        return rmRead;
    // The reply carries the address in three bytes and the data in one
    // short frame; anything more cannot come back.
    if (Count < 0 || Count > MaxMemoryRead || Address > 0xFFFFFF || !Destination)
        return rmFailed;
    // A failed attempt waits one second and resets the receive state before asking again; closing
    // the port ends the loop at once.
    for (int Attempt = 0; Attempt < FMaxReadAttempts; ++Attempt) {
        ClearReply();
        const uint8_t Data[5] = {static_cast<uint8_t>(Address >> 16), static_cast<uint8_t>(Address >> 8),
                                 static_cast<uint8_t>(Address), static_cast<uint8_t>(Count), 'P'};
        SendFrame('r', 5, Data);
        WaitForFlag(FReplyTimeoutMs, FReplyReceived, true);
        if (FClosing)
            return rmFailed;
        if (FReplyReceived && FReplyAddress == static_cast<int32_t>(Address)) {
            std::memcpy(Destination, FReplyData, static_cast<size_t>(Count));
            return rmRead;
        }
        Delay(1000);
        if (FClosing)
            return rmFailed;
        Reset();
        Log("ERROR Reading Address:  " + IntToStr(Address));
    }
    return rmFailed;
}

std::string TZEBBSerialProtocol::ReadSerialNumber()
{
    const uint32_t High = ReadRegister(SerialHighRegister);
    const uint32_t Low = ReadRegister(SerialLowRegister);
    char Text[16];
    // High 1 and low 2 give 65538. A register that gave no reply counts as 0xFFFF in its half.
    std::snprintf(Text, sizeof Text, "%d", static_cast<int32_t>(High * 65536u + Low));
    return Text;
}

std::string TZEBBSerialProtocol::ReadHandheldSerial()
{
    // The zeroed area means a failed read yields an empty string, and the loop stops at the first
    // byte below 32.
    uint8_t Area[30] = {};
    ReadMemory(HandheldSerialAddress, HandheldSerialLength, Area);
    std::string Text;
    for (int i = 0; i < HandheldSerialLength && Area[i] >= 32; ++i)
        Text += static_cast<char>(Area[i]);
    return Text;
}

void TZEBBSerialProtocol::WriteHeaderText(const std::string& Text)
{
    // Longer text is cut at 40 characters and shorter text is zero-padded. "AB" puts 'B'*256+'A'
    // into register 49, with the second character in the high byte.
    uint8_t Chars[HeaderLength] = {};
    std::memcpy(Chars, Text.data(), std::min<size_t>(Text.size(), HeaderLength));
    for (int i = 0; i < HeaderLength / 2; ++i)
        WriteRegister(static_cast<uint16_t>(HeaderFirstRegister + i),
                      static_cast<uint16_t>(Chars[2 * i + 1] * 256 + Chars[2 * i]));
}
