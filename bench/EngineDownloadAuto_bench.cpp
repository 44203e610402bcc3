// Download and then Auto Program of a 1 MB image on twelve channels at once, each a serial
// component talking over a pseudo-terminal to a simulated box. Prints the host's CPU time per
// channel (the UI thread and the serial components' threads, not the boxes') next to the time
// the same bytes would take on a real line at 1,000,000 baud with 8N2 framing (11 bits a byte).
// Target: host CPU below 2 % of the wire time.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchOps.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/EngineHooks.h"
#include "link/LogLines.h"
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
// Packets each box receives: the link check; Download (project block, image blocks, restart);
// Auto Program (blank check, program blocks, verify, restart).
constexpr std::size_t kIdentPackets = 1;
// With kFlashKB / 4 image blocks, a 1 MB chip gives 1 + 256 + 1 = 258 Download packets; Auto
// Program below adds the verify packet, 259 in all.
constexpr std::size_t kDownloadPackets = 1 + kFlashKB / 4 + 1;
constexpr std::size_t kAutoPackets = 1 + kFlashKB / 4 + 1 + 1;

// Twelve boxes, twelve serial components, a 1 MB chip.
class TRig {
public:
    // The boxes are built before the thread snapshot and the ports are opened after it, so the
    // snapshot's difference holds the serial components' threads and not the boxes'.
    TRig() {
        ResetDataModel();
        ApplyStartupDefaults();
        SeedRandom(1);
        gLogMemo = &log_;
        gAppDir = appDir_.path() + u'/';
        qputenv("QUENBY_DEV_DIR", devDir_.path().toLocal8Bit());
        gChipFamily = '$';
        gChipSeries = 0x30;
        gFlashSizeKB = gChipFlashSizeKB = kFlashKB;
        gFlashEnd = kFlashKB * 1024u - 1;
        for (std::size_t i = 0; i < kFlashKB * 1024u; ++i)
            gImageBuf[i] = static_cast<std::uint8_t>(RandomByte() + i);
        for (int ch = 0; ch < kChannels; ++ch) {
            boxes_.push_back(std::make_unique<boxsim::TBoxSim>());
            boxes_.back()->LinkAs(devDir_.path().toStdString(), "COM" + std::to_string(ch + 1));
        }
        const std::set<pid_t> beforeComms = ProcessThreads();
        for (int ch = 0; ch < kChannels; ++ch) OpenChannel(ch);
        hostThreads_ = NewThreads(beforeComms);
        // The calling thread runs the event loop and the receive path, so its CPU time counts as
        // host time too.
        hostThreads_.insert(static_cast<pid_t>(gettid()));
    }
    // Ports close before ResetDataModel, while gChannelComm still points at live components.
    ~TRig() {
        for (auto &comm : comms_) comm->ClosePort();
        ResetDataModel();
    }

    // One link-check frame per channel; true once all twelve boxes are found, false after
    // RunUntil's default 120 s deadline.
    bool Identify() {
        for (int ch = 0; ch < kChannels; ++ch) SendLinkCheckFrame(ch);
        return RunUntil([] { return gFoundCount == kChannels; });
    }
    double HostCpuSeconds() const { return CpuSeconds(hostThreads_); }
    // Counted at the boxes, in both directions: what the line would carry.
    std::uint64_t WireBytes() const {
        std::uint64_t sum = 0;
        for (const auto &box : boxes_) sum += box->BytesIn() + box->BytesOut();
        return sum;
    }
    // `packets` is a running total since each box was built, so callers add kIdentPackets for the
    // link check.
    bool WaitBoxes(std::size_t packets) {
        return RunUntil([&] {
            return std::all_of(boxes_.begin(), boxes_.end(),
                               [&](const auto &b) { return b->ReceivedCount() >= packets; });
        });
    }
    // Every box must hold the first 1 MB of gImageBuf in both its flash and its stored image.
    bool FlashMatches() const {
        const std::vector<std::uint8_t> image(gImageBuf.begin(), gImageBuf.begin() + kFlashKB * 1024);
        return std::all_of(boxes_.begin(), boxes_.end(), [&](const auto &b) {
            return b->Read(boxsim::TArea::Flash, 0, image.size()) == image &&
                   b->Read(boxsim::TArea::StoredImage, 0, image.size()) == image;
        });
    }

private:
    // The globals get raw pointers; comms_ and gauges_ own the objects, so the pointers hold only
    // while the rig lives.
    void OpenChannel(int ch) {
        auto comm = bench::OpenBenchChannel(ch);
        gChannelComm[ch] = comm.get();
        gChannelGauge[ch] = &gauges_[static_cast<std::size_t>(ch)];
        comms_.push_back(std::move(comm));
    }

    TMemoryLog log_;
    std::array<TGaugeModel, kChannels> gauges_;
    QTemporaryDir appDir_;
    QTemporaryDir devDir_;
    std::vector<std::unique_ptr<boxsim::TBoxSim>> boxes_;
    std::vector<std::unique_ptr<TComm>> comms_;
    std::set<pid_t> hostThreads_;
};

void BM_DownloadThenAutoOnTwelveChannels(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        TRig rig;
        if (!rig.Identify()) {
            state.SkipWithError("boxes not identified");
            return;
        }
        // Baselines are taken after Identify so that the link check's bytes and CPU time stay out
        // of the figures.
        const std::uint64_t wireBefore = rig.WireBytes();
        const double cpuBefore = rig.HostCpuSeconds();
        state.ResumeTiming();

        for (int ch = 0; ch < kChannels; ++ch) StartDownload(ch);
        // Idle channels alone are not enough: each box must also have taken every packet, or the
        // next step could start while bytes are still on the way.
        const bool downloaded = RunUntil(AllIdle) && rig.WaitBoxes(kIdentPackets + kDownloadPackets);
        for (int ch = 0; ch < kChannels; ++ch) StartAuto(ch);
        const bool programmed =
            downloaded && RunUntil(AllIdle) && rig.WaitBoxes(kIdentPackets + kDownloadPackets + kAutoPackets);

        state.PauseTiming();
        // Host CPU and wire bytes are averaged over the twelve channels.
        const double hostCpu = (rig.HostCpuSeconds() - cpuBefore) / kChannels;
        const double wireBytes = static_cast<double>(rig.WireBytes() - wireBefore) / kChannels;
        // The online counter must reach exactly twelve, one per programmed channel.
        if (!programmed || gOnlineCounter != kChannels || !rig.FlashMatches()) {
            state.SkipWithError("the run did not complete on every channel");
            return;
        }
        // Example: 1,100,000 wire bytes at 11 bits a byte and 1,000,000 baud take 12.1 s.
        const double wireTime = wireBytes * boxsim::kBitsPerByte / kBaud;
        state.counters["host_cpu_ms_per_channel"] = hostCpu * 1e3;
        state.counters["wire_ms_per_channel"] = wireTime * 1e3;
        state.counters["cpu_percent_of_wire"] = 100.0 * hostCpu / wireTime;
        std::printf(
            "per channel: %.0f wire bytes, wire time %.1f ms, host CPU %.1f ms = %.2f %% of wire time "
            "(target below 2 %%)\n",
            wireBytes, wireTime * 1e3, hostCpu * 1e3, 100.0 * hostCpu / wireTime);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DownloadThenAutoOnTwelveChannels)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
