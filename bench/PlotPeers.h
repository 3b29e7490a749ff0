// The two sides of the benchmarks that set our chart's repaint against the
// peer plotting library's: our chart on a form, and the peer's plot of the
// same size, both flat, without antialiasing, legend or title, and drawn
// again in full on each call. The benchmark adds the series and axes.
#pragma once

#include "chart/panel/ChLegend.h"
#include "chart/engine/ChProcs.h"
#include "chart/panel/Chart.h"
#include "platform/application/Application.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"

#include <QRect>
#include <qcustomplot.h>

#include <memory>

// Our chart, Width x Height, at the top left of a form 20 pixels larger.
struct TOurChart {
    TOurChart(int Width, int Height)
    {
        EnsureApplication();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, Width + 20, Height + 20);
        Chart = new TChart(Form.get());
        Chart->SetParent(Form.get());
        Chart->SetBounds(0, 0, Width, Height);
        Chart->SetView3D(false);
        Chart->Legend()->SetVisible(false);
        Chart->Title()->SetVisible(false);
    }
    void Repaint()
    {
        Chart->Invalidate();
        Chart->Draw();
    }
    std::unique_ptr<TForm> Form;
    TChart* Chart = nullptr;
};

// The peer's plot, Width x Height.
struct TPeerPlot {
    TPeerPlot(int Width, int Height)
    {
        EnsureApplication();
        Plot.resize(Width, Height);
        Plot.setViewport(QRect(0, 0, Width, Height));
        Plot.setNotAntialiasedElements(QCP::aeAll);
    }
    // Every layer drawn again into the plot's pixmap buffers.
    void Replot() { Plot.replot(QCustomPlot::rpImmediateRefresh); }
    QCustomPlot Plot;
};
