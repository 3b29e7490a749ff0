// What one waveform frame costs programs that are not ours, on the same
// stream as the frame benchmark's (bench/FrameStream.h): the analyzer
// simulator's pseudo-terminal, a waveform frame every 20 ms and a breath
// record every 5 s, read through Qt's own serial port in a Qt event loop.
//
// - BM_FramePeerProgram: a plain Qt program written for the job: a window
//   (run with QT_QPA_PLATFORM=offscreen) with three plots of the peer
//   plotting library, flow, volume and airway pressure sweeping over 30 s,
//   each replotted with every frame, and a label with each one's value.
// - BM_FrameBareLoop: the least any program on the stream does: read,
//   acknowledge and decode each frame (with the analyzer's own decoders),
//   and nothing shown.
//
// Printed per frame: the process's CPU time (the simulator's threads left
// out), repaints and heap allocations, as by the frame benchmark; the
// instructions a frame of either and of our program are counted by
// scripts/frame-instructions.
#include "analyzer/Serialfunctions.h"
#include "bench/AllocationCount.h"
#include "bench/BenchMain.h"
#include "bench/FrameStream.h"
#include "bench/PaintCount.h"
#include "platform/application/Application.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QSerialPort>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <qcustomplot.h>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr char Ack = 0x06;
constexpr char Nak = 0x15;
constexpr double SweepSeconds = 30;

// The serial side both programs share: the port on the simulator's line
// at the analyzer's rate, its bytes split into frames (':' type length
// payload checksum CR, the length counting the whole frame), each good one
// acknowledged and decoded. OnSample gets each waveform sample.
class TStreamReader {
public:
    std::function<void(const TWaveformSample&)> OnSample;
    long Samples = 0;
    TParameterStruct LastParameters;

    bool Open(const std::string& Path)
    {
        FPort.setPortName(QString::fromStdString(Path));
        FPort.setBaudRate(38400);
        FPort.setDataBits(QSerialPort::Data8);
        FPort.setParity(QSerialPort::NoParity);
        FPort.setStopBits(QSerialPort::OneStop);
        FPort.setFlowControl(QSerialPort::NoFlowControl);
        if (!FPort.open(QIODevice::ReadWrite))
            return false;
        QObject::connect(&FPort, &QSerialPort::readyRead, [this] { Read(); });
        return true;
    }
    void Close() { FPort.close(); }

private:
    void Read()
    {
        FBuffer.append(FPort.readAll());
        qsizetype Head = 0;
        while (Head < FBuffer.size()) {
            if (FBuffer[Head] != ':') {
                ++Head;
                continue;
            }
            if (FBuffer.size() - Head < 3)
                break;
            const auto* F = reinterpret_cast<const uint8_t*>(FBuffer.constData() + Head);
            const int Length = F[2];
            if (Length < 5) {
                ++Head;
                continue;
            }
            if (FBuffer.size() - Head < Length)
                break;
            uint8_t Sum = 0;
            for (int i = 0; i < Length - 2; ++i)
                Sum = static_cast<uint8_t>(Sum + F[i]);
            const bool Good = Sum == F[Length - 2] && F[Length - 1] == '\r';
            FPort.write(Good ? &Ack : &Nak, 1);
            if (Good)
                Decode(F);
            Head += Good ? Length : 1;
        }
        FBuffer.remove(0, Head);
    }
    void Decode(const uint8_t* Frame)
    {
        if (Frame[1] == '?') {
            const TWaveformSample S = TZEBBSerialProtocol::DecodeWaveformSample(Frame);
            ++Samples;
            if (OnSample)
                OnSample(S);
        } else if (Frame[1] == 'P') {
            LastParameters = TZEBBSerialProtocol::DecodeParameters(Frame, false);
        }
    }

    QSerialPort FPort;
    QByteArray FBuffer;
};

// The plain program's window: three sweeping plots and their value labels.
class TPeerWindow {
public:
    TPeerWindow()
    {
        FWindow.resize(1000, 700);
        auto* Layout = new QVBoxLayout(&FWindow);
        const std::array<const char*, 3> Names = {"Flow (L/min)", "Volume (mL)", "Airway Pressure (cmH2O)"};
        const std::array<std::pair<double, double>, 3> Ranges = {{{-120, 120}, {-100, 1000}, {-10, 60}}};
        for (size_t i = 0; i < 3; ++i) {
            auto* Plot = new QCustomPlot(&FWindow);
            Plot->addGraph();
            Plot->xAxis->setRange(0, SweepSeconds);
            Plot->yAxis->setRange(Ranges[i].first, Ranges[i].second);
            Plot->yAxis->setLabel(Names[i]);
            Layout->addWidget(Plot, 1);
            FPlots[i] = Plot;
            FLabels[i] = new QLabel(&FWindow);
            Layout->addWidget(FLabels[i]);
        }
        FWindow.show();
    }
    void Add(const TWaveformSample& S)
    {
        FX += FramePeriodMs / 1000.0;
        const bool Wrapped = FX > SweepSeconds;
        if (Wrapped)
            FX = 0;
        const std::array<float, 3> Values = {S.Flow, S.Volume, S.AirwayPressure};
        for (size_t i = 0; i < 3; ++i) {
            QCPGraph* Graph = FPlots[i]->graph(0);
            if (Wrapped)
                Graph->data()->clear();
            Graph->addData(FX, Values[i]);
            FPlots[i]->replot();
            FLabels[i]->setText(QString::number(Values[i], 'f', 1));
        }
    }

private:
    QWidget FWindow;
    std::array<QCustomPlot*, 3> FPlots{};
    std::array<QLabel*, 3> FLabels{};
    double FX = 0;
};

// One period: the event loop runs until frame N is read, on time when that
// was before the next frame was due. Kept out of line, as in the frame
// benchmark, so that the instruction count charges each period its cost.
[[gnu::noinline]] TFramePeriod RunPeriod(const TStreamReader& Reader, uint16_t N, const TFrameSender& Sender)
{
    const auto GiveUp = Sender.Due(N) + std::chrono::seconds(1);
    while (Reader.Samples <= N && TFrameSender::Clock::now() < GiveUp)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (Reader.Samples <= N)
        return TFramePeriod::Missed;
    return TFrameSender::Clock::now() <= Sender.Due(N + 1) ? TFramePeriod::OnTime : TFramePeriod::Late;
}

// A period measured (scripts/frame-instructions counts the measured periods
// of every thread: TInstructionWindow).
[[gnu::noinline]] TFramePeriod MeasuredPeriod(const TStreamReader& Reader, uint16_t N, const TFrameSender& Sender)
{
    return RunPeriod(Reader, N, Sender);
}

// Streams into Reader as the frame benchmark streams into our program: a
// breath left out, then the frames measured.
void Measure(benchmark::State& State, TStreamSim& Stream, TStreamReader& Reader)
{
    // Counts the repaints until the measure is done.
    std::optional<TPaintCount> Counter(std::in_place);
    // Wakes a loop waiting for a frame that never comes.
    QTimer Watchdog;
    Watchdog.start(1000);
    long Late = 0;
    long Missed = 0;
    {
        TFrameSender Sender(Stream);
        uint16_t N = 0;
        for (int i = 0; i < FramesPerBreathRecord; ++i)
            RunPeriod(Reader, N++, Sender);

        const long PaintsBefore = Counter->Paints();
        const long AllocationsBefore = AllocationCount();
        const double CpuBefore = Stream.CpuNs();
        {
            const TInstructionWindow Counted;
            for (auto _ : State) {
                const TFramePeriod Took = MeasuredPeriod(Reader, N++, Sender);
                Late += Took == TFramePeriod::Late;
                Missed += Took == TFramePeriod::Missed;
            }
        }
        const double Frames = static_cast<double>(State.iterations());
        State.counters["cpu_us_per_frame"] = (Stream.CpuNs() - CpuBefore) / 1e3 / Frames;
        State.counters["paints_per_frame"] = static_cast<double>(Counter->Paints() - PaintsBefore) / Frames;
        State.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - AllocationsBefore) / Frames;
        State.counters["late_frames"] = static_cast<double>(Late);
    }
    Counter.reset();
    if (Missed > 0)
        State.SkipWithError("a frame was not read within a second of its time");
}

// The line to the simulator opened, Attach gives the reader its work, and
// the stream is measured.
void MeasureOnTheStream(benchmark::State& State, const std::function<void(TStreamReader&)>& Attach)
{
    EnsureApplication();
    TStreamSim Stream;
    TStreamReader Reader;
    if (!Stream.Start() || !Reader.Open(Stream.Sim.SlavePath())) {
        State.SkipWithError("no line to the simulator");
        return;
    }
    Attach(Reader);
    Measure(State, Stream, Reader);
    Reader.Close();
    Stream.Sim.Stop();
}

void BM_FramePeerProgram(benchmark::State& State)
{
    std::unique_ptr<TPeerWindow> Window;
    MeasureOnTheStream(State, [&Window](TStreamReader& Reader) {
        Window = std::make_unique<TPeerWindow>();
        Reader.OnSample = [W = Window.get()](const TWaveformSample& S) { W->Add(S); };
    });
}
BENCHMARK(BM_FramePeerProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(MeasuredFrames());

void BM_FrameBareLoop(benchmark::State& State)
{
    float Sum = 0;
    MeasureOnTheStream(State, [&Sum](TStreamReader& Reader) {
        Reader.OnSample = [&Sum](const TWaveformSample& S) { Sum += S.Flow; };
    });
    benchmark::DoNotOptimize(Sum);
}
BENCHMARK(BM_FrameBareLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(MeasuredFrames());

}  // namespace
