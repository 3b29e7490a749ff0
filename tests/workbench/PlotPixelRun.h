// The main window's live plots fed a smooth breathing signal a sample at a
// time, the window's events handled after each, and a page of its charts
// compared with a full redraw of them as the signal goes on: the check that
// the running sweeps and loops show what one whole pass of their points
// shows, on the kind of signal a patient gives.
//
//   const TPlotPixelRun Run{"tsMonitor", {"chartMonitor1"}, 1000, 1, std::nullopt, 1750, 10};
//   const TPlotPixelResult R = RunPlotPixels(Run);
//   EXPECT_EQ(R.Differing, std::vector<std::string>());
#pragma once

#include "platform/application/Timer.h"
#include "platform/controls/ComCtrls.h"
#include "tests/support/ChartPixels.h"
#include "tests/support/WaveformSamples.h"
#include "tests/workbench/MainRig.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

// The sanitized build takes seconds for what takes a fraction of one
// otherwise: tables of such runs keep to their first rows there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizedBuild = true;
#else
constexpr bool SanitizedBuild = false;
#endif
#else
constexpr bool SanitizedBuild = false;
#endif

// Sample I of the signal, counter Counter: flow a sine of 200 samples,
// 40 L/min, with a ripple turning 0.9 rad a sample, absent 3 samples in
// every 150 and 900 L/min at sample Spike (far beyond any axis it had);
// volume 0 .. 500 mL and airway pressure 4 .. 20 cmH2O on the same breath
// and ripple, the pressure absent once in 150; a breath marker every 200.
inline TWaveformSample SmoothBreathingSample(int I, int32_t Counter, int Spike)
{
    const double Breath = I * 2 * 3.14159265358979 / 200, Ripple = std::sin(0.9 * I);
    const bool FlowGap = I % 150 >= 50 && I % 150 < 53;
    const float Flow = FlowGap ? NoValue : I == Spike ? 900.0f : static_cast<float>(40 * std::sin(Breath) + 6 * Ripple);
    const float Volume = static_cast<float>(250 * (1 - std::cos(Breath)) + 12 * Ripple);
    const float Pressure = I % 150 == 100 ? NoValue : static_cast<float>(12 + 7 * std::sin(Breath) + Ripple);
    return WaveformSample(Counter, Flow, Volume, Pressure, I % 200 == 0 && I > 0);
}

struct TPlotPixelRun {
    const char* Page;                  // the tab sheet shown
    std::vector<std::string> Charts;   // its charts compared
    int FormWidth;
    int CounterStep;                   // the sample counter's rise per sample
    std::optional<TChartGridStyle> Grid;   // none: the program's own grid
    int Samples;
    int CheckEvery;                    // samples between comparisons
};

struct TPlotPixelResult {
    std::vector<std::string> Differing;   // "chartMonitor1 after 1490", a chart's pixels apart
    int Checks = 0;
    int Traced = 0;   // charts whose traces all show at the last comparison
};

// The signal's spike comes shortly after the first wrap of a 30 s sweep, on
// the new sweep's range.
inline int SpikeSample(int CounterStep) { return 1500 / CounterStep + 200 / CounterStep; }

inline TPlotPixelResult RunPlotPixels(const TPlotPixelRun& Run)
{
    MainRig M;
    M.Build();
    TMainForm& F = *M.Form;
    F.SetBounds(0, 0, Run.FormWidth, 700);
    F.Show();
    Find<TPageControl>(&F, "PageControl")->SetActivePage(Find<TTabSheet>(&F, Run.Page));
    std::vector<TChart*> Charts;
    for (const std::string& Name : Run.Charts) {
        Charts.push_back(Find<TChart>(&F, Name));
        if (Run.Grid)
            Run.Grid->ApplyTo(*Charts.back());
    }
    const auto Drawn = [&] { return std::none_of(Charts.begin(), Charts.end(), [](TChart* C) { return IsStale(*C); }); };
    // The plots laid out for the window's settled size, and drawn.
    const TTimer* Relayout = Find<TTimer>(&F, "tmrRelayout");
    EXPECT_TRUE(ProcessUntil([&] { return !Relayout->Enabled() && Drawn(); }, 5000));

    TPlotPixelResult Result;
    const int Spike = SpikeSample(Run.CounterStep);
    for (int I = 0; I < Run.Samples; ++I) {
        F.Measurements().NewWaveformSample(SmoothBreathingSample(I, I * Run.CounterStep, Spike));
        Application->ProcessMessages();
        if ((I + 1) % Run.CheckEvery != 0)
            continue;
        // A chart drawn again in full (a wrap, a widened axis, a new loop)
        // shows that pass first.
        ProcessUntil(Drawn, 2000);
        const bool Last = I + Run.CheckEvery >= Run.Samples;
        for (size_t C = 0; C < Charts.size(); ++C) {
            std::vector<TColor> Redrawn;
            ++Result.Checks;
            if (PixelsApartFromAFullRedraw(*Charts[C], Last ? &Redrawn : nullptr) != 0)
                Result.Differing.push_back(Run.Charts[C] + " after " + std::to_string(I + 1));
            if (!Last)
                continue;
            bool Shown = true;
            for (int S = 0; S < Charts[C]->SeriesCount(); ++S) {
                const TChartSeries* Series = Charts[C]->Series(S);
                if (Series->Active() && Series->Count() > 20)
                    Shown = Shown && std::count(Redrawn.begin(), Redrawn.end(), Series->SeriesColor()) > 20;
            }
            Result.Traced += Shown;
        }
    }
    return Result;
}
