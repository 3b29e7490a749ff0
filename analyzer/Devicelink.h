// What the analyzer link says about the device it talks to: its identity,
// its status and modes, the version the user asked for (the raw frames for
// a recording go to a TFrameRecorder, analyzer/Framerecorder.h). The
// main window implements it (the names are its own members'). Behaviour
// only: the state stays with the implementer.
#pragma once

#include "analyzer/Types.h"

#include <cstdint>
#include <string>

class TDeviceLink {
public:
    virtual ~TDeviceLink() = default;

    // Read for every parameter frame (as ConfigureForDevice and
    // SetDeviceKind last set it): dkAnalyzerOldFirmware
    // selects the old scaling.
    virtual TDeviceKind DeviceKind() const = 0;

    // On the connect reply. Kind 1 bench analyzer, 2 handheld.
    virtual void ConfigureForDevice(int Kind, const std::string& Version) = 0;

    // Status setters, called in the order the status decoders give.
    virtual void SetDeviceKind(uint8_t Kind) = 0;
    virtual void SetCorrectionMode(int Mode) = 0;
    virtual void SetInspGas(TGasProperties Gas) = 0;
    virtual void SetExpGas(TGasProperties Gas) = 0;
    virtual void SetAmbientTemp(float Kelvin) = 0;
    virtual void SetGasType(int GasType) = 0;
    virtual void SetBreathThreshold(float Threshold) = 0;
    virtual void ShowBreathDetectMode(int Mode) = 0;
    virtual void ShowZeroMode(int Mode) = 0;
    virtual void ShowSerialMode(int Mode) = 0;
    virtual void ShowFlowPort(int Port) = 0;
    virtual void StatusReceived(uint8_t Extra) = 0;
    // The analyzer's firmware version, asked for by the user, to be shown.
    virtual void ShowDeviceVersion(const std::string& Version) = 0;
    // Frames the analyzer sent (and never sends again) were lost: the
    // program fell seconds behind the link and what the port held was
    // discarded, or the waveform sample counter jumped ahead. Told once for
    // a spell of loss.
    virtual void AnalyzerDataLost() = 0;
};
