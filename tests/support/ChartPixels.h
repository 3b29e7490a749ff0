// A chart's pixels as it shows them, set against a full redraw of it: the
// check that what a chart drew bit by bit (a running sweep, a loop) is what
// one whole pass draws, under each way its grid may stand.
//
//   for (const TChartGridStyle& Grid : ChartGridStyles()) {
//       Grid.ApplyTo(*Chart);
//       ... points drawn one by one ...
//       EXPECT_EQ(PixelsApartFromAFullRedraw(*Chart), 0) << Grid.Name;
//   }
#pragma once

#include "chart/axes/ChAxisGridPen.h"
#include "chart/canvas/ChCanvas.h"
#include "chart/engine/ChProcs.h"
#include "chart/panel/Chart.h"
#include "platform/graphics/Graphics.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

// Whether the panel's buffer must be drawn again before it is shown.
inline bool IsStale(TCustomChPanel& P)
{
    return static_cast<TChCanvas3D*>(P.ChartCanvas())->BufferStale();
}

// What the chart shows now: a copy of its client rectangle, into Copy
// (sized to it; a copy of the same size takes no new image).
inline void CopyShownPixels(TChart& Chart, TBitmap& Copy)
{
    const TRect R = Chart.ClientRect();
    Copy.SetSize(R.Right - R.Left, R.Bottom - R.Top);
    Copy.Canvas()->CopyRect({0, 0, Copy.Width(), Copy.Height()}, Chart.Canvas(), R);
}

// How many pixels of what the chart shows now differ from a full redraw of
// it (which then is what it shows, in Redrawn when asked for, row by row):
// 0 when what it drew bit by bit is what a whole pass draws. The two copies
// are kept from one call to the next, so that a check after every tenth
// sample costs the redraw and two copies, and no new image.
inline int PixelsApartFromAFullRedraw(TChart& Chart, std::vector<TColor>* Redrawn = nullptr)
{
    static TBitmap Shown, Again;
    CopyShownPixels(Chart, Shown);
    Chart.Draw();
    CopyShownPixels(Chart, Again);
    const int Width = Shown.Width();
    int Apart = 0;
    for (int Y = 0; Y < Shown.Height(); ++Y) {
        const uint32_t* A = Shown.ScanLine(Y);
        const uint32_t* B = Again.ScanLine(Y);
        if (Redrawn)
            for (int X = 0; X < Width; ++X)
                Redrawn->push_back(RGB((B[X] >> 16) & 0xFF, (B[X] >> 8) & 0xFF, B[X] & 0xFF));
        if (std::memcmp(A, B, static_cast<size_t>(Width) * sizeof(uint32_t)) == 0)
            continue;
        for (int X = 0; X < Width; ++X)
            Apart += (A[X] & 0xFFFFFF) != (B[X] & 0xFFFFFF);
    }
    return Apart;
}

// Where the axes and their grid stand against the series: behind them (as
// the program's plots have them), or in front, where a pass draws the grid
// over the series, in pens whose dots fall differently.
struct TChartGridStyle {
    const char* Name;
    bool AxesBehind;
    TPenStyle Style;
    int Width;
    void ApplyTo(TChart& Chart) const
    {
        Chart.SetAxisBehind(AxesBehind);
        for (TChartAxis* Axis : {Chart.LeftAxis(), Chart.BottomAxis()}) {
            Axis->Grid()->SetStyle(Style);
            Axis->Grid()->SetWidth(Width);
        }
    }
};

inline std::vector<TChartGridStyle> ChartGridStyles()
{
    return {
        {"dotted grid behind the series", true, psDot, 1},
        {"dotted grid in front", false, psDot, 1},
        {"dashed grid in front", false, psDash, 1},
        {"solid grid two pixels wide in front", false, psSolid, 2},
    };
}
