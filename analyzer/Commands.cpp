// The commands that change the analyzer's settings and probe for it.
#include "analyzer/Serialfunctions.h"

#include "analyzer/Gasfunctions.h"

#include <cmath>

namespace {

// A 16-bit field holds -32,768..65,535 (the low 16 bits go out); anything
// else would arrive as a different number.
bool FitsWord(int64_t Value)
{
    // Example: 65,535 and -1 both go out as the bytes FF FF, while 65,536 would go out as 00 00
    // and is refused.
    return Value >= -32768 && Value <= 65535;
}

// trunc(X + 0.5) when that fits a 16-bit field.
bool RoundToWord(double X, int32_t& Value)
{
    // Rounds half up for positive values: 2.5 gives 3 and 2.4 gives 2. For negatives, trunc moves
    // toward zero, so -2.7 gives trunc(-2.2) = -2.
    const double R = std::trunc(X + 0.5);
    // NaN and infinities fail isfinite and are refused with Value untouched, because casting an
    // out-of-range double to an integer is undefined.
    if (!std::isfinite(R) || R < -32768.0 || R > 65535.0)
        return false;
    Value = static_cast<int32_t>(R);
    return true;
}

}  // namespace

// Sends the 'G' frame with no data. Returns whether the connect-reply flag was set, either during
// SendFrame or during the extra wait.
bool TZEBBSerialProtocol::ProbeConnection()
{
    // Cleared first so that a reply from an earlier probe is not taken for this one.
    FConnectReply = false;
    SendFrame('G', 0, nullptr);
    // The connect reply follows the acknowledgement; on a slow or noisy line
    // it comes in a later read.
    if (FAcked && !FConnectReply)
        WaitForFlag(FReplyTimeoutMs, FConnectReply, true);
    return FConnectReply;
}

// Code is the single data byte. The result is the acknowledgement flag that SendFrame leaves in
// FAcked.
bool TZEBBSerialProtocol::SendByteCommand(char Command, char Code)
{
    const uint8_t Data[1] = {static_cast<uint8_t>(Code)};
    SendFrame(static_cast<uint8_t>(Command), 1, Data);
    return FAcked;
}

bool TZEBBSerialProtocol::SendSerialMode(char Mode)
{
    // FStreamLoss is restarted before the mode command goes out, even if the command is then not
    // acknowledged.
    FStreamLoss.Restart();
    return SendByteCommand('M', Mode);
}

bool TZEBBSerialProtocol::SendFlowPort(char Port)
{
    return SendByteCommand('S', Port);
}

bool TZEBBSerialProtocol::SendZero(char Code)
{
    return SendByteCommand('Z', Code);
}

bool TZEBBSerialProtocol::SendBreathDetectMode(char Mode)
{
    return SendByteCommand('B', Mode);
}

bool TZEBBSerialProtocol::SendBreathThreshold(int32_t Hundredths)
{
    // Refused before sending: a negative value, or one over MaxBreathThreshold, sends nothing and
    // returns false.
    if (Hundredths < 0 || Hundredths > MaxBreathThreshold)
        return false;
    // High byte first: 1234 hundredths goes out as 0x04, 0xD2.
    const uint8_t Data[2] = {static_cast<uint8_t>(Hundredths >> 8), static_cast<uint8_t>(Hundredths)};
    SendFrame('H', 2, Data);
    return FAcked;
}

bool TZEBBSerialProtocol::SendCorrectionLetter(char Letter)
{
    // The letter is followed by two zero bytes, so this frame always carries three data bytes.
    const uint8_t Data[3] = {static_cast<uint8_t>(Letter), 0, 0};
    SendFrame('O', 3, Data);
    return FAcked;
}

char TZEBBSerialProtocol::CorrectionLetter(int32_t Index)
{
    // Index 1 to 3 picks B, S and T. Zero, negatives and anything above 3 fall back to 'A'.
    switch (Index) {
    case 1: return 'B';
    case 2: return 'S';
    case 3: return 'T';
    default: return 'A';
    }
}

bool TZEBBSerialProtocol::SendCorrectionMode(int32_t Index)
{
    return SendCorrectionLetter(CorrectionLetter(Index));
}

bool TZEBBSerialProtocol::SendGasLetter(char Letter)
{
    const uint8_t Data[1] = {static_cast<uint8_t>(Letter)};
    SendFrame('Y', 1, Data);
    return FAcked;
}

char TZEBBSerialProtocol::GasTypeLetter(TGasType Gas)
{
    static const char Letters[10] = {'A', 'O', 'h', 'n', 'H', 'N', 'U', 'C', 'M', 'm'};
    // A value outside 0..9 sends 'A', the same letter as index 0.
    return Gas >= 0 && Gas < 10 ? Letters[Gas] : 'A';
}

bool TZEBBSerialProtocol::SendGasType(TGasType Gas)
{
    return SendGasLetter(GasTypeLetter(Gas));
}

namespace {

// A gas property frame: the channel and a 16-bit value; refused before
// anything is sent when the value does not fit.
bool SendChannelWord(TZEBBSerialProtocol& Protocol, uint8_t Type, uint8_t Channel, int32_t Value)
{
    // Example: Value 300 goes out as Channel, 0x01, 0x2C.
    if (!FitsWord(Value))
        return false;
    const uint8_t Data[3] = {Channel, static_cast<uint8_t>(Value >> 8), static_cast<uint8_t>(Value)};
    Protocol.SendFrame(Type, 3, Data);
    return Protocol.Acked();
}

}  // namespace

bool TZEBBSerialProtocol::SendGasTemperature(uint8_t Channel, int32_t Kelvin)
{
    return SendChannelWord(*this, 'T', Channel, Kelvin);
}

bool TZEBBSerialProtocol::SendGasHumidity(uint8_t Channel, int32_t Percent)
{
    return SendChannelWord(*this, 'U', Channel, Percent);
}

bool TZEBBSerialProtocol::SendGasViscosity(uint8_t Channel, int32_t Viscosity)
{
    return SendChannelWord(*this, 'V', Channel, Viscosity);
}

bool TZEBBSerialProtocol::SendGasMolWeight(uint8_t Channel, int32_t Hundredths)
{
    return SendChannelWord(*this, 'D', Channel, Hundredths);
}

bool TZEBBSerialProtocol::SendGasProperties(uint8_t Channel, double Temperature, double RelHumidity,
                                            double Viscosity, double MolWeight)
{
    // The four frames go out in order and stop at the first value that does not round into a word
    // or is not acknowledged. Frames already sent stay sent.
    int32_t Value = 0;
    if (!RoundToWord(Temperature, Value) || !SendGasTemperature(Channel, Value))
        return false;
    if (!RoundToWord(RelHumidity, Value) || !SendGasHumidity(Channel, Value))
        return false;
    if (!RoundToWord(Viscosity, Value) || !SendGasViscosity(Channel, Value))
        return false;
    // The molar weight is scaled by MolWeightCounts before rounding, so only the scaled count has
    // to fit a 16-bit field.
    return RoundToWord(MolWeight * MolWeightCounts, Value) && SendGasMolWeight(Channel, Value);
}

bool TZEBBSerialProtocol::SendCalibration(char Code, int32_t Value)
{
    // Only codes 'F' and 'B' carry a 16-bit value. Every other code sends the code byte alone and
    // ignores Value.
    if (Code == 'F' || Code == 'B') {
        if (!FitsWord(Value))
            return false;
        const uint8_t Data[3] = {static_cast<uint8_t>(Code), static_cast<uint8_t>(Value >> 8),
                                 static_cast<uint8_t>(Value)};
        SendFrame('C', 3, Data);
    } else {
        const uint8_t Data[1] = {static_cast<uint8_t>(Code)};
        SendFrame('C', 1, Data);
    }
    return FAcked;
}
