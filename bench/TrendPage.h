// One page of a trend-report-sized run as the report engine records it: a
// heading, a table of 40 readings with a rule under each, and a 200-point
// trend curve. Page N differs from the others in its numbers.
#pragma once

#include "platform/graphics/Graphics.h"
#include "report/RpPrntr.h"

#include <string>
#include <vector>

inline void DrawTrendPage(TRpPrinter& R, int N)
{
    TCanvas* C = R.GetCanvas();
    C->Font()->SetName("Arial");
    C->Font()->SetSize(14);
    C->TextOut(R.XPos(200), R.YPos(150), "Trend test - page " + std::to_string(N));
    C->Font()->SetSize(9);
    for (int Row = 0; Row < 40; ++Row) {
        const int Y = R.YPos(300 + Row * 45);
        C->TextOut(R.XPos(200), Y, "2026-12-" + std::to_string(1 + Row % 28) + " 10:" + std::to_string(Row));
        C->TextOut(R.XPos(800), Y, std::to_string(20.5 + (N * Row % 17) * 0.25) + " ppm");
        C->TextOut(R.XPos(1300), Y, std::to_string(1013 + (N + Row) % 9) + " hPa");
        C->MoveTo(R.XPos(200), Y + 14);
        C->LineTo(R.XPos(1900), Y + 14);
    }
    std::vector<TPoint> Curve;
    for (int K = 0; K < 200; ++K)
        Curve.push_back({R.XPos(200 + K * 8), R.YPos(2300 + ((K * 37 + N) % 300))});
    C->Polyline(Curve);
}
