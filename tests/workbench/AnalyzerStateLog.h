// What the connection would know of the analyzer, for a part tested without
// one: set as the test needs it, with what the part told it kept.
#pragma once

#include "workbench/AnalyzerState.h"

#include <string>
#include <vector>

struct AnalyzerStateLog : TAnalyzerState {
    bool IsConnected = true;
    TDeviceKind Kind = dkAnalyzer;
    // Every kind the part set, in order.
    std::vector<TDeviceKind> KindsSet;
    int Restarts = 0;
    int Lost = 0;
    // What each offer of a search said.
    std::vector<std::string> Offers;

    bool Connected() const override { return IsConnected; }
    TDeviceKind DeviceKind() const override { return Kind; }
    void SetDeviceKind(TDeviceKind K) override
    {
        Kind = K;
        KindsSet.push_back(K);
    }
    void AnalyzerRestarts() override { ++Restarts; }
    void FirmwareLost() override { ++Lost; }
    bool FirmwareIsLost() const override { return Lost > 0; }
    bool OfferSearch(const std::string& What) override
    {
        Offers.push_back(What);
        return false;
    }
};
