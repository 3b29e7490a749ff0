// The three sides of the analyzer link (measurements, device and frame
// recorder) in one object that takes every callback and does nothing with
// it, but keep the device kind it is told: tests, fuzz targets and
// benchmarks derive from it and override the callbacks they watch, and hand
// it to the protocol as all three links. A new callback of the link is added here, once.
#pragma once

#include "analyzer/Devicelink.h"
#include "analyzer/Framerecorder.h"
#include "analyzer/Measurementlink.h"

#include <cstdint>
#include <string>

class NullMainWindow : public TMeasurementLink, public TDeviceLink, public TFrameRecorder {
public:
    // What DeviceKind reports; SetDeviceKind sets it.
    TDeviceKind Kind = dkAnalyzer;

    TDeviceKind DeviceKind() const override { return Kind; }
    void RecordMessage(int, uint8_t, const uint8_t*) override {}
    void RecordDataLost(int32_t) override {}
    void NewWaveformSample(TWaveformSample) override {}
    void NewParameters(TParameterStruct) override {}
    void ConfigureForDevice(int, const std::string&) override {}
    void SetDeviceKind(uint8_t K) override { Kind = static_cast<TDeviceKind>(K); }
    void SetCorrectionMode(int) override {}
    void SetInspGas(TGasProperties) override {}
    void SetExpGas(TGasProperties) override {}
    void SetAmbientTemp(float) override {}
    void SetGasType(int) override {}
    void SetBreathThreshold(float) override {}
    void ShowBreathDetectMode(int) override {}
    void ShowZeroMode(int) override {}
    void ShowSerialMode(int) override {}
    void ShowFlowPort(int) override {}
    void StatusReceived(uint8_t) override {}
    void ShowDeviceVersion(const std::string&) override {}
    void AnalyzerDataLost() override {}
};
