// The largest printout: a trend report of 1,000 stored incidents (about
// 14,000 lines over 200 pages) built and printed to a PDF file, the printer
// set-up dialog answered. It must take well under 5 s; the live plots wait
// for it (the main window's Printing flag) and resume at once after it.
// Its file is set against QPainter on a QPdfWriter drawing the same pages:
// the report's pages, recorded, are played onto a canvas that draws every
// text in the same font at the same place with QPainter, and what else is
// drawn but a white fill (which shows nothing on paper); "size_ratio" is
// our file's size over that one's.
#include "bench/AllocationCount.h"
#include "platform/application/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Printers.h"
#include "report/RpReport.h"
#include "report/dialogs/RpDialogs.h"
#include "reports/BasicTextReport.h"
#include "tests/support/DialogAnswers.h"
#include "workbench/Trendtestfunctions.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

QColor PeerColor(TColor C)
{
    if (C < 0 || C > 0xFFFFFF)
        return Qt::black;   // a system colour: the texts are black
    return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

// Draws what a recorded page shows with plain QPainter calls.
class TPeerCanvas : public TCanvas {
public:
    explicit TPeerCanvas(QPainter& P) : FP(P) {}
    int Unhandled = 0;

    void Perform(const TCanvasOp& Op) override
    {
        const TCanvasTransform& T = Transform();
        auto X = [&](double V) { return V * T.ScaleX + T.DX; };
        auto Y = [&](double V) { return V * T.ScaleY + T.DY; };
        switch (Op.Kind) {
        case TCanvasOp::opTextOut: {
            if (Op.Pts.empty() || Op.Text.empty())
                return;
            QFont F(QString::fromStdString(ResolveFontFamily(Font()->Name())));
            F.setPointSize(Font()->Size());
            F.setBold(Font()->Style().Contains(fsBold));
            F.setItalic(Font()->Style().Contains(fsItalic));
            FP.setFont(F);
            FP.setPen(PeerColor(Font()->Color()));
            const QFontMetricsF M(F, FP.device());
            const QString Text = QString::fromStdString(Op.Text);
            double Left = X(Op.Pts[0].X);
            if ((TextAlign() & TA_CENTER) == TA_CENTER)
                Left -= M.horizontalAdvance(Text) / 2;
            else if (TextAlign() & TA_RIGHT)
                Left -= M.horizontalAdvance(Text);
            double Base = Y(Op.Pts[0].Y);
            if ((TextAlign() & TA_BASELINE) != TA_BASELINE)
                Base += (TextAlign() & TA_BOTTOM) ? -M.descent() : M.ascent();
            FP.drawText(QPointF(Left, Base), Text);
            return;
        }
        case TCanvasOp::opFillRect: {
            if (Brush()->Style() == bsSolid && Brush()->Color() == clWhite)
                return;
            FP.fillRect(QRectF(QPointF(X(Op.R.Left), Y(Op.R.Top)), QPointF(X(Op.R.Right), Y(Op.R.Bottom))),
                        PeerColor(Brush()->Color()));
            return;
        }
        case TCanvasOp::opLine:
            if (Op.Pts.size() == 2) {
                FP.setPen(QPen(PeerColor(Pen()->Color()), std::max(1.0, Pen()->Width() * T.ScaleX)));
                FP.drawLine(QPointF(X(Op.Pts[0].X), Y(Op.Pts[0].Y)), QPointF(X(Op.Pts[1].X), Y(Op.Pts[1].Y)));
            }
            return;
        case TCanvasOp::opClipNone:   // the labels lift their clip after printing
            return;
        default:
            ++Unhandled;
            return;
        }
    }

private:
    QPainter& FP;
};

// Recorded pages drawn by the peer into File; false when a page holds what
// the peer does not draw.
bool PeerPrint(TRpPrinter& Pages, const std::string& File)
{
    QPdfWriter W(QString::fromStdString(File));
    W.setResolution(600);
    W.setPageMargins(QMarginsF(0, 0, 0, 0));
    std::unique_ptr<QPainter> P;
    int Unhandled = 0;
    for (int I = 1; I <= Pages.PageCount(); ++I) {
        const std::unique_ptr<TMetafile> Page = Pages.Page(I);
        if (!Page)
            return false;
        if (!P) {
            W.setPageSize(QPageSize(QSizeF(Page->MMWidth() / 100.0, Page->MMHeight() / 100.0), QPageSize::Millimeter));
            P = std::make_unique<QPainter>(&W);
        } else {
            W.newPage();
        }
        TPeerCanvas C(*P);
        const double Scale = 600.0 / Page->PixelsPerInch();
        Page->Draw(&C, Rect(0, 0, static_cast<int>(std::lround(Page->Width() * Scale)),
                            static_cast<int>(std::lround(Page->Height() * Scale))));
        Unhandled += C.Unhandled;
    }
    return Unhandled == 0;
}

void BM_TrendReportThousandIncidents(benchmark::State& State)
{
    EnsureApplication();
    // The report library's windows, as the program registers them at start-up.
    RegisterReportDialogs();
    TTrendTest T;
    TParameterStruct P;
    P.SetSlot(TParameterStruct::SlotOf(parPIP), 15);
    T.Start(parPIP, 10, 20, P);
    for (int i = 0; i < 1000; ++i) {
        P.SetSlot(TParameterStruct::SlotOf(parPIP), static_cast<float>(100 + i));
        T.AddParameters(P);
    }
    T.Stop();
    if (!rptBasicText)
        rptBasicText = new TrptBasicText(Application);
    const std::string Pdf = (std::filesystem::temp_directory_path() / "oz-trend-bench.pdf").string();
    Printer()->SetFileName(Pdf);
    {
        DialogAnswers Answers;
        Answers.PrintToFile(Pdf);
        for (auto _ : State)
            rptBasicText->PrintTrendReport(false, "Trend bench", "123456", T);
    }
    Printer()->SetFileName("");
    const auto OurBytes = std::filesystem::file_size(Pdf);
    State.counters["pdf_bytes"] = static_cast<double>(OurBytes);
    std::remove(Pdf.c_str());
    // The peer draws the pages of the same report recorded for a preview
    // (handed to nobody): the report has its data only while it runs, so
    // preparing it again afterwards gives an empty page.
    const std::string PeerPdf = (std::filesystem::temp_directory_path() / "oz-trend-bench-peer.pdf").string();
    TRpReport& Report = *rptBasicText->Report();
    Report.OnPreview = [](TObject*) {};
    rptBasicText->PrintTrendReport(true, "Trend bench", "123456", T);
    Report.OnPreview = nullptr;
    if (!Report.RunPrinter() || !PeerPrint(*Report.RunPrinter(), PeerPdf)) {
        State.SkipWithError("a recorded page holds what the peer does not draw");
        return;
    }
    const auto TheirBytes = std::filesystem::file_size(PeerPdf);
    State.counters["qpdf_bytes"] = static_cast<double>(TheirBytes);
    State.counters["size_ratio"] = static_cast<double>(OurBytes) / static_cast<double>(TheirBytes);
    std::remove(PeerPdf.c_str());
}
BENCHMARK(BM_TrendReportThousandIncidents)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
