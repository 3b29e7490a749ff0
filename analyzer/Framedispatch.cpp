// What happens to each frame the parser accepted.
#include "analyzer/Serialfunctions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Zero-pads for the clock log: 5 gives "05", while 12 stays "12".
std::string TwoDigits(int Value)
{
    char Buf[16];
    std::snprintf(Buf, sizeof Buf, "%02d", Value);
    return Buf;
}

}  // namespace

// Only waveform frames carry the sample counter, read big-endian from bytes 21 and 22. A jump
// reported by the loss tracker notifies the device link. Any missing count is also passed to the
// recorder.
void TZEBBSerialProtocol::WatchStream(const uint8_t* Frame)
{
    if (Frame[1] != '?')
        return;
    const uint16_t Counter = static_cast<uint16_t>(Frame[21] << 8 | Frame[22]);
    if (FStreamLoss.Sample(Counter) && FDevice)
        FDevice->AnalyzerDataLost();
    if (FStreamLoss.Missing() > 0 && FRecorder)
        FRecorder->RecordDataLost(FStreamLoss.Missing());
}

void TZEBBSerialProtocol::RecordFrame(const uint8_t* Frame)
{
    if (!FRecorder)
        return;
    switch (Frame[1]) {
    case '?': FRecorder->RecordMessage('W', Frame[2], Frame); break;
    case 'P':
        // A recording keeps which scaling its breath records need: those of
        // an analyzer with old firmware are stored as 'P', which every
        // reader decodes with the old scaling whatever is connected then.
        FRecorder->RecordMessage(OldFirmware() ? 'P' : 'p', Frame[2], Frame);
        break;
    case 0xF2: FRecorder->RecordMessage(0xF2, Frame[2], Frame); break;
    default: break;
    }
}

// Returns false when no device is attached, so frames then decode with the newer scaling.
bool TZEBBSerialProtocol::OldFirmware() const
{
    return FDevice && FDevice->DeviceKind() == dkAnalyzerOldFirmware;
}

void TZEBBSerialProtocol::DispatchFrame(const uint8_t* Frame)
{
    const uint8_t Type = Frame[1];
    const uint8_t L = Frame[2];
    const uint8_t* P = Frame + 3;  // payload
    switch (Type) {
    case '?': {
        const TWaveformSample Sample = DecodeWaveformSample(Frame);
        if (FMeasurements)
            FMeasurements->NewWaveformSample(Sample);
        break;
    }
    case 'P':
        if (FMeasurements)
            FMeasurements->NewParameters(DecodeParameters(Frame, OldFirmware()));
        break;
    case 0xF2:
        FStreamLoss.ReportedMode(Frame[5]);
        DecodeHandheldStatus(Frame);
        break;
    // An 'r' frame longer than 30 bytes is a bench status. A shorter one is a reply carrying a
    // 3-byte big-endian address, a count byte and the data; for example, address bytes 01 02 03
    // give 66051.
    case 'r':
        if (L > 30) {
            FStreamLoss.ReportedMode(Frame[5]);
            DecodeBenchStatus(Frame);
        } else {
            FReplyAddress = P[0] * 65536 + P[1] * 256 + P[2];
            // The reply slot holds 25 bytes whatever the count byte claims.
            const int Count = std::min<int>(P[3], ReplyDataSize);
            for (int k = 0; k < Count; ++k)
                FReplyData[k] = P[4 + k];
            FReplyReceived = true;
        }
        break;
    case 'e':
        // Here the address is only 2 bytes, followed by exactly two data bytes.
        FReplyAddress = P[0] * 256 + P[1];
        FReplyData[0] = P[2];
        FReplyData[1] = P[3];
        FReplyReceived = true;
        break;
    case 'V': {
        char Text[32];
        // For example, bytes 2, 5 and 7 give "2.05.07".
        std::snprintf(Text, sizeof Text, "%d.%02d.%02d", P[0], P[1], P[2]);
        FReplyText = Text;
        Log("Version:  " + FReplyText);
        FReplyReceived = true;
        break;
    }
    case 'j':
        // Takes at most 8 bytes, stopping at the first zero byte.
        FReplyText.assign(reinterpret_cast<const char*>(P), strnlen(reinterpret_cast<const char*>(P), 8));
        FReplyReceived = true;
        break;
    // A connect reply restarts loss tracking and then asks for the version text. A length of 9 or
    // more makes the kind 2; anything shorter makes it 1.
    case 'g': {
        FConnectReply = true;
        FStreamLoss.Restart();
        const int Kind = L >= 9 ? 2 : 1;
        const std::string Version = QueryDeviceVersion();
        if (FDevice)
            FDevice->ConfigureForDevice(Kind, Version);
        break;
    }
    case 'I':
        HandleFileReply(P);
        break;
    case 'i': {
        uint16_t Year, Month, Day, Hour, Min, Sec, MSec;
        const TDateTime Stamp = Now();
        DecodeDate(Stamp, Year, Month, Day);
        DecodeTime(Stamp, Hour, Min, Sec, MSec);
        Log("Comp Time:  " + IntToStr(Month) + "/" + IntToStr(Day) + "/" + IntToStr(Year) + "  " + IntToStr(Hour) +
            ":" + TwoDigits(Min) + ":" + TwoDigits(Sec));
        // The device's bytes are printed in the computer line's month/day/year and
        // hour:minute:second order.
        Log("Dev Time:   " + IntToStr(P[1]) + "/" + IntToStr(P[0]) + "/" + IntToStr(2000 + P[2]) + "  " +
            IntToStr(P[5]) + ":" + TwoDigits(P[4]) + ":" + TwoDigits(P[3]));
        break;
    }
    case 'f':
        break;
    default:
        Log("String Recieved " + IntToStr(Type));
        break;
    }
}

std::string TZEBBSerialProtocol::QueryDeviceVersion()
{
    // The flag is cleared before the request so that an earlier reply cannot pass for this one. On
    // timeout the empty string is returned.
    FReplyReceived = false;
    SendFrame('J', 0, nullptr);
    if (WaitForFlag(FReplyTimeoutMs, FReplyReceived, true))
        return FReplyText;
    return "";
}
