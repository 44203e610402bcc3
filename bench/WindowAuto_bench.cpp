// What the main window adds to Auto Program: a 1 MB image on twelve channels, each a simulated box
// on a pseudo-terminal (unpaced), run twice in one program: started from the window's Auto Program
// command (the window shown on the offscreen platform, its boxes found by its own start-up, its
// gauges, log memo and data views live), and started straight on the engine (BenchOps StartAuto,
// bare serial components, gauge models and a memory log). For each it prints the host's CPU time
// per channel (every thread of the process but the boxes') as a share of the time the same bytes
// take on a real line at 1,000,000 baud 8N2 (11 bits a byte), and the wall time of the run.
// Target: the window adds less than 0.1 percentage point to the engine's share.
//
// The two kinds of run alternate, so that a change in the machine's load hits both alike; the
// load average is printed with the figures.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchOps.h"
#include "frontend/MainVQX4.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/EngineHooks.h"
#include "link/LogLines.h"
#include "link/Prompts.h"
#include "link/RandomSource.h"
#include "link/RxPath.h"
#include "link/SPCOMMA.h"
#include "tests/boxsim/BoxSim.h"
#include "tests/boxsim/LineClock.h"

namespace {

using namespace quenby;
using namespace quenby::bench;

constexpr int kChannels = 12;
constexpr std::uint16_t kFlashKB = 1024;
constexpr double kBaud = 1000000.0;
constexpr double kTargetPoints = 0.1;
// Packets of one Auto Program: blank check, program blocks, verify, restart.
constexpr std::size_t kAutoPackets = 1 + kFlashKB / 4 + 1 + 1;

// ---- The boxes ----------------------------------------------------------------------------------

// Twelve unpaced boxes on COM1..COM12 of a device folder of their own; their threads are known so
// that the host's CPU leaves them out.
class TBoxes {
public:
    TBoxes() {
        qputenv("QUENBY_DEV_DIR", devDir_.path().toLocal8Bit());
        const std::set<pid_t> before = ProcessThreads();
        for (int ch = 0; ch < kChannels; ++ch) {
            boxes_.push_back(std::make_unique<boxsim::TBoxSim>());
            boxes_.back()->LinkAs(devDir_.path().toStdString(), "COM" + std::to_string(ch + 1));
        }
        threads_ = NewThreads(before);
    }
    const std::set<pid_t> &Threads() const { return threads_; }
    std::uint64_t WireBytes() const {
        std::uint64_t sum = 0;
        for (const auto &box : boxes_) sum += box->BytesIn() + box->BytesOut();
        return sum;
    }
    // Blank chips and fresh records for the next run.
    void Blank() {
        const std::vector<std::uint8_t> erased(kFlashKB * 1024u, 0xFF);
        for (auto &box : boxes_) {
            box->Write(boxsim::TArea::Flash, 0, erased);
            box->ClearReceived();
        }
    }
    // After a host closed the ports: lets the next host open them (a non-root open of a port the
    // box still holds fails while the last open's exclusive flag stands).
    void ReleasePorts() {
        for (auto &box : boxes_) box->ClearExclusive();
    }
    bool Received(std::size_t packets) const {
        return std::all_of(boxes_.begin(), boxes_.end(),
                           [&](const auto &b) { return b->ReceivedCount() >= packets; });
    }
    bool FlashMatches() const {
        const std::vector<std::uint8_t> image(gImageBuf.begin(), gImageBuf.begin() + kFlashKB * 1024);
        return std::all_of(boxes_.begin(), boxes_.end(), [&](const auto &b) {
            return b->Read(boxsim::TArea::Flash, 0, image.size()) == image;
        });
    }

private:
    QTemporaryDir devDir_;
    std::vector<std::unique_ptr<boxsim::TBoxSim>> boxes_;
    std::set<pid_t> threads_;
};

// ---- The two hosts ------------------------------------------------------------------------------

// The engine alone: bare serial components, gauge models and a memory log.
class TEngineHost {
public:
    TEngineHost() {
        ResetDataModel();
        ApplyStartupDefaults();
        gLogMemo = &log_;
        gAppDir = appDir_.path() + u'/';
        for (int ch = 0; ch < kChannels; ++ch) {
            auto comm = bench::OpenBenchChannel(ch);
            gChannelComm[ch] = comm.get();
            gChannelGauge[ch] = &gauges_[static_cast<std::size_t>(ch)];
            comms_.push_back(std::move(comm));
        }
        gChannelCount = kChannels;
        for (int ch = 0; ch < kChannels; ++ch) SendLinkCheckFrame(ch);
        ready_ = RunUntil([] { return gFoundCount == kChannels; });
        SetChipAndImage(kFlashKB);
    }
    ~TEngineHost() {
        for (auto &comm : comms_) comm->ClosePort();
        ResetDataModel();
    }
    bool Ready() const { return ready_; }
    void StartAll() {
        for (int ch = 0; ch < kChannels; ++ch) StartAuto(ch);
    }
    bool Clean() const { return true; }

private:
    TMemoryLog log_;
    std::array<TGaugeModel, kChannels> gauges_;
    QTemporaryDir appDir_;
    std::vector<std::unique_ptr<TComm>> comms_;
    bool ready_ = false;
};

// The main window, started up with a port list of the twelve ports; Auto Program from its command.
class TWindowHost {
public:
    TWindowHost() {
        ResetDataModel();
        QByteArray ini = "; box ports\n[Connection]\nTOTDEV=" + QByteArray::number(kChannels) + "\n";
        for (int ch = 0; ch < kChannels; ++ch)
            ini += "DEV" + QByteArray::number(ch + 1) + "=COM" + QByteArray::number(ch + 1) + "\n";
        const QString dir = appDir_.path() + u'/';
        const bool written =
            WriteFile(dir + "ConfigQbg.ini", ini) && WriteFile(dir + "QuenbyVQX.QFR", "QB2xFmWr");
        SetPrompts(&prompts_);
        window_ = std::make_unique<TProgrammerVQx>();
        window_->SetAppDir(dir);
        window_->SetArguments({});
        window_->show();
        QTimer::singleShot(0, window_.get(), &TProgrammerVQx::FormShow);
        ready_ = written && RunUntil([] { return gFoundCount == kChannels; });
        SetChipAndImage(kFlashKB);
        window_->RefreshDataViews();
    }
    ~TWindowHost() {
        window_->SpdBtnExitClick();
        window_.reset();
        SetPrompts(nullptr);
        ResetDataModel();
    }
    bool Ready() const { return ready_; }
    void StartAll() { window_->Form().AutoProgram1->trigger(); }
    bool Clean() const { return prompts_.Texts.isEmpty(); }

private:
    QTemporaryDir appDir_;
    TCountingPrompts prompts_;
    std::unique_ptr<TProgrammerVQx> window_;
    bool ready_ = false;
};

// ---- One run ----------------------------------------------------------------------------------

struct TRunFigures {
    double CpuShare = 0;  // host CPU per channel / wire time per channel, in percent
    double CpuMs = 0;     // host CPU per channel
    double WireMs = 0;    // wire time per channel
    double WallMs = 0;
};

// One Auto Program on every channel of `host`; false unless every chip holds the image.
template <class THost>
bool RunAuto(TBoxes &boxes, THost &host, TRunFigures &out) {
    boxes.Blank();
    const int counterBefore = gOnlineCounter;
    const std::uint64_t wireBefore = boxes.WireBytes();
    const auto cpuBefore = CpuByThread(boxes.Threads());
    const auto wallBefore = std::chrono::steady_clock::now();
    host.StartAll();
    const bool done = RunUntil([&] { return AllIdle() && boxes.Received(kAutoPackets); });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = CpuSince(cpuBefore, boxes.Threads()) / kChannels;
    const double wire =
        static_cast<double>(boxes.WireBytes() - wireBefore) / kChannels * boxsim::kBitsPerByte / kBaud;
    out = {100.0 * cpu / wire, cpu * 1e3, wire * 1e3, wall * 1e3};
    return done && gOnlineCounter - counterBefore == kChannels && boxes.FlashMatches() && host.Clean();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toStdString() : "?";
}

bool gRunFailed = false;

struct TPooled {
    std::vector<double> Share, Cpu, Wire, Wall;
    void Add(const TRunFigures &f) {
        Share.push_back(f.CpuShare);
        Cpu.push_back(f.CpuMs);
        Wire.push_back(f.WireMs);
        Wall.push_back(f.WallMs);
    }
    void Print(const char *name) const {
        std::printf(
            "  %-7s per channel: wire %.1f ms, host CPU %.2f ms = %.3f %% of wire time; wall %.0f ms\n", name,
            Median(Wire), Median(Cpu), Median(Share), Median(Wall));
    }
};

// One run on a fresh `THost`, pooled into `pooled`; false (the benchmark marked failed) unless
// every chip holds the image. The ports are left for the next host.
template <class THost>
bool RunOnFreshHost(TBoxes &boxes, TPooled &pooled, benchmark::State &state, const char *failure) {
    TRunFigures f;
    bool ok = false;
    {
        THost host;
        ok = host.Ready() && RunAuto(boxes, host, f);
    }
    boxes.ReleasePorts();
    if (!ok) {
        gRunFailed = true;
        state.SkipWithError(failure);
        return false;
    }
    pooled.Add(f);
    return true;
}

void BM_AutoFromWindowAndEngine(benchmark::State &state) {
    const std::string loadBefore = LoadAverage();
    TBoxes boxes;
    TPooled engine, window;
    for (auto _ : state) {
        if (!RunOnFreshHost<TEngineHost>(boxes, engine, state,
                                         "the engine-only run did not complete on every channel") ||
            !RunOnFreshHost<TWindowHost>(boxes, window, state,
                                         "the window's run did not complete on every channel"))
            return;
    }
    const double added = Median(window.Share) - Median(engine.Share);
    std::printf(
        "Auto Program of a 1 MB image, %d unpaced channels, median of %zu runs each; load average "
        "before: %s, after: %s\n",
        kChannels, engine.Share.size(), loadBefore.c_str(), LoadAverage().c_str());
    engine.Print("engine");
    window.Print("window");
    std::printf("  the window adds %.3f percentage point(s) (target below %.1f: %s), wall time x%.2f\n",
                added, kTargetPoints, added < kTargetPoints ? "met" : "MISSED",
                Median(window.Wall) / Median(engine.Wall));
    state.counters["engine_cpu_percent_of_wire"] = Median(engine.Share);
    state.counters["window_cpu_percent_of_wire"] = Median(window.Share);
    state.counters["window_added_points"] = added;
}
BENCHMARK(BM_AutoFromWindowAndEngine)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return gRunFailed ? 1 : 0;
}
