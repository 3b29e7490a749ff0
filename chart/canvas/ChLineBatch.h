#pragma once
// Lines a series pass draws one after another in one pen, gathered and
// handed to the canvas together (TCanvas3D::Lines): the canvas prepares its
// pen once for all of them instead of once a line.

#include "chart/canvas/ChCanvas.h"

#include <vector>

class TChLineBatch {
public:
    // Lines go to Canvas from now on, in its current pen.
    void Begin(TCanvas3D* Canvas)
    {
        FCanvas = Canvas;
        FEnds.clear();
        FMoved = false;
    }
    void MoveTo(int X, int Y)
    {
        FPen = {X, Y};
        FMoved = true;
    }
    void LineTo(int X, int Y)
    {
        if (FEnds.size() >= MaxEnds)
            Draw();
        FEnds.push_back(FPen);
        FPen = {X, Y};
        FEnds.push_back(FPen);
        FMoved = false;
    }
    void Line(int X0, int Y0, int X1, int Y1)
    {
        MoveTo(X0, Y0);
        LineTo(X1, Y1);
    }
    // Draws what is gathered and leaves the canvas's pen where MoveTo and
    // LineTo would have left it; call before the pen changes.
    void End()
    {
        Draw();
        if (FMoved)
            FCanvas->MoveTo(FPen.X, FPen.Y);
        FMoved = false;
    }

private:
    // Lines held at most before they are drawn.
    static constexpr size_t MaxEnds = 8192;
    void Draw()
    {
        if (!FEnds.empty())
            FCanvas->Lines(FEnds.data(), static_cast<int>(FEnds.size()));
        FEnds.clear();
    }

    TCanvas3D* FCanvas = nullptr;
    std::vector<TPoint> FEnds;   // kept between passes: a pass allocates nothing
    TPoint FPen;
    bool FMoved = false;
};
