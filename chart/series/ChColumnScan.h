#pragma once
// Points whose X values ascend, taken a pixel column at a time without
// working out every point's pixels.

#include "chart/engine/ChAxis.h"
#include "chart/canvas/ChCanvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

// Points a pixel column must hold on average for a scan to pay: a column
// turns up to four values and its edges into pixels, where a point at a
// time turns its own two.
constexpr int ChScanMinPointsPerColumn = 4;

// Whether ChScanColumns may take the points Start..Stop, and gains by it:
// both axes map their values linearly, the X values ascend (no NaN among
// them) and the points are dense enough.
inline bool ChCanScanColumns(TChartAxis* Horiz, TChartAxis* Vert, const double* Xs, int Start, int Stop)
{
    double Edge;
    if (Start > Stop || !Horiz->PixelEdge(true, 0, Edge) || !Vert->PixelEdge(false, 0, Edge) || std::isnan(Xs[Start]) ||
        std::isnan(Xs[Stop]))
        return false;
    const long long Columns = std::llabs(static_cast<long long>(Horiz->HorizPosValue(Xs[Stop])) - Horiz->HorizPosValue(Xs[Start])) + 1;
    if (static_cast<long long>(Stop - Start + 1) < ChScanMinPointsPerColumn * Columns)
        return false;
    bool Ascending = true;
    for (int k = Start + 1; k <= Stop; ++k)
        Ascending &= Xs[k] >= Xs[k - 1];
    return Ascending;
}

// For each pixel column the points Start..Stop fall into, in order, calls
// Column(X, First, Last, YFirst, YLast, Lo, Hi): the column, its points,
// the pixel rows of the first and last of them, and the rows a one-pixel
// path through them paints (each segment without its end; Lo > Hi for
// none). Only each column's edges, its lowest, highest, first and last Y
// value, and where the last one's row is the lowest or the highest the
// values near it are turned into pixels. For points ChCanScanColumns takes.
template <class TColumn>
void ChScanColumns(TChartAxis* Horiz, TChartAxis* Vert, const double* Xs, const double* Ys, int Start, int Stop,
                   std::vector<int>& Scratch, TColumn&& Column)
{
    double Edge = 0;
    // The values one pixel row spans.
    double Row0 = 0, Row1 = 0;
    Vert->PixelEdge(false, 0, Row0);
    Vert->PixelEdge(false, 1, Row1);
    const double RowSpan = std::fabs(Row1 - Row0);
    int First = Start;
    while (First <= Stop) {
        // The pixels of ascending values run one way: the column ends where
        // the first value past it lies, found near its edge value.
        const int X = Horiz->HorizPosValue(Xs[First]);
        Horiz->PixelEdge(true, X, Edge);
        int End = First + 1;
        while (End <= Stop && Xs[End] < Edge)
            ++End;
        while (End <= Stop && Horiz->HorizPosValue(Xs[End]) == X)
            ++End;
        while (End - 1 > First && Horiz->HorizPosValue(Xs[End - 1]) != X)
            --End;
        const int Last = End - 1;
        double YMin = Ys[First], YMax = Ys[First];
        bool NaN = std::isnan(YMin);
        for (int k = First + 1; k <= Last; ++k) {
            const double Y = Ys[k];
            YMin = Y < YMin ? Y : YMin;
            YMax = Y > YMax ? Y : YMax;
            NaN |= Y != Y;
        }
        int Lo = Vert->VertPosValue(YMin), Hi = Vert->VertPosValue(YMax);
        if (Lo > Hi)
            std::swap(Lo, Hi);
        int YFirst = Vert->VertPosValue(Ys[First]);
        int YLast = Vert->VertPosValue(Ys[Last]);
        // The path covers every row from the lowest to the highest but maybe
        // the last point's: that one is covered when a row beyond it is
        // visited. Else, as that row is the lowest or the highest, it is
        // covered when a point before the run of points that ends the path
        // in it lies in it too (a segment leaves from there). Only values
        // within two rows of the last one's (with room for the rounding of
        // large values) may lie in its row, unless the row is the limit
        // far values are all drawn at.
        const bool EndsOnEdgeRow = Lo < Hi && (YLast == Lo || YLast == Hi);
        if (!NaN && EndsOnEdgeRow && std::abs(YLast) < CoordinateLimit) {
            const double V = Ys[Last], Near = 2 * RowSpan + 1e-12 * std::fabs(V);
            bool Ending = true, Covered = false;
            for (int k = Last - 1; k >= First && !Covered; --k) {
                const bool InRow = std::fabs(Ys[k] - V) <= Near && Vert->VertPosValue(Ys[k]) == YLast;
                Covered = InRow && !Ending;
                Ending = Ending && InRow;
            }
            if (!Covered && YLast == Lo)
                ++Lo;
            else if (!Covered)
                --Hi;
        } else if (NaN || EndsOnEdgeRow) {
            const int N = Last - First + 1;
            Scratch.resize(static_cast<size_t>(N));
            Vert->PosValues(false, Ys + First, N, Scratch.data());
            YFirst = Scratch[0];
            YLast = Scratch[N - 1];
            Lo = INT_MAX;
            Hi = INT_MIN;
            for (int k = 1; k < N; ++k) {
                int A, B;
                ChColumnSegmentRows(Scratch[k - 1], Scratch[k], A, B);
                if (A <= B) {
                    Lo = std::min(Lo, A);
                    Hi = std::max(Hi, B);
                }
            }
        } else if (Lo == Hi) {
            Lo = INT_MAX;
            Hi = INT_MIN;
        }
        Column(X, First, Last, YFirst, YLast, Lo, Hi);
        First = End;
    }
}
