// Host turnaround under load: every block waits for the box's reply, so the time from a reply's
// last byte leaving the box to the next packet's first byte reaching it adds to each chip's
// programming time. Twelve simulated boxes on pseudo-terminals (COM1..COM12 in a temporary device
// folder) are found by the real main window (shown on the offscreen platform, start-up run with a
// port list of the twelve ports, its gauges, log memo and data views live), then run Download and
// Auto Program of a 1 MB image. Prints the turnarounds over all boxes (p50, p99, max) next to the
// wire time of one 4 KB block, and the lateness of a 1 ms precise timer on the UI thread over the
// same run. Target: turnaround p99 below 1 ms.
//
// The boxes run at 1,000,000 baud (8N2, 11 bits a byte) both ways, as a real line carries the
// bytes: that is the figure to hold against the target. The same run on unpaced boxes, whose
// replies come about a hundred times faster than any line brings them, is the "stress" figure:
// it shows how the host copes with far more traffic than it will ever see.
//
// A turnaround includes the box thread's own wake-up and the pseudo-terminal's hand-over in the
// kernel, so it bounds the host's share from above; other processes on the machine lengthen every
// figure, so the load average is printed with them. The boxes' threads ask for a real-time
// priority (granted to a privileged user) so that a busy machine delays the boxes less.
//
// Where the time goes: the host's trip stamps (link/TripStamps.h) are lined up with the box's
// own stamps of each turnaround and printed stage by stage; the host's part is the time from the
// read that brought the reply's end to the end of the write of the next packet (target p99 below
// 0.45 ms). The box's own share, how late its thread handles a packet once the line has carried
// it and writes an answer's last piece, is printed apart: it is not the host's. Last, the
// Download + Auto round is held against the line's minimum for the same frames: every byte both
// ways at 11 bits a byte, plus the time the box itself takes to handle the packets (target: the
// minimum is at least 98 % of the wall time).

#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchOps.h"
#include "bench/TripRecorder.h"
#include "frontend/MainVQX4.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/Prompts.h"
#include "link/RandomSource.h"
#include "tests/boxsim/BoxSim.h"
#include "tests/boxsim/LineClock.h"

namespace {

using namespace quenby;
using namespace quenby::bench;
using std::chrono::nanoseconds;

constexpr std::uint16_t kFlashKB = 1024;
constexpr int kLineBaud = 1000000;
// A program block: 8 header bytes, 64 settings bytes, 4096 data bytes and the check word, at
// 11 bits a byte (start, 8 data, 2 stop) and 1,000,000 baud; escapes only add to it.
constexpr double kBlockWireMs = (8 + 64 + 4096 + 2) * boxsim::kBitsPerByte * 1000.0 / kLineBaud;
constexpr double kTurnaroundTargetMs = 1.0;
constexpr double kHostPartTargetMs = 0.45;
constexpr double kLineUseTargetPercent = 98.0;
constexpr auto kLagInterval = std::chrono::milliseconds(1);
constexpr auto kDeadline = std::chrono::seconds(120);
// Packets each box receives: the link check; Download (project block, image blocks, restart);
// Auto Program (blank check, program blocks, verify, restart).
constexpr std::size_t kAfterIdent = 1;
constexpr std::size_t kAfterDownload = kAfterIdent + 1 + kFlashKB / 4 + 1;
constexpr std::size_t kAfterAuto = kAfterDownload + 1 + kFlashKB / 4 + 1 + 1;

double Ms(nanoseconds d) { return static_cast<double>(d.count()) * 1e-6; }

std::string LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return "?";
    return f.readLine().trimmed().toStdString();
}

// Nearest-rank percentile of sorted values (p in 0..100).
nanoseconds Percentile(const std::vector<nanoseconds> &sorted, double p) {
    if (sorted.empty()) return nanoseconds{0};
    const auto rank =
        static_cast<std::size_t>(std::max(1.0, std::ceil(p / 100.0 * static_cast<double>(sorted.size()))));
    return sorted[std::min(rank, sorted.size()) - 1];
}

// Ticks every millisecond on the UI thread, records how late each tick came, and ends the loop it
// runs once the condition holds (checked on every tick).
class TLagProbe final {
public:
    TLagProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    // Runs the event loop until `done()` holds; false at the deadline. Lateness is recorded
    // only while `record` is set.
    bool RunUntil(std::function<bool()> done, bool record) {
        done_ = std::move(done);
        record_ = record;
        deadline_ = std::chrono::steady_clock::now() + kDeadline;
        last_ = std::chrono::steady_clock::now();
        timer_.start(kLagInterval);
        const bool ok = done_() || loop_.exec() == 0;
        timer_.stop();
        return ok;
    }
    const std::vector<nanoseconds> &Lateness() const { return lateness_; }

private:
    void Tick() {
        const auto now = std::chrono::steady_clock::now();
        if (record_) lateness_.push_back(std::max(nanoseconds{0}, now - last_ - nanoseconds(kLagInterval)));
        last_ = now;
        if (done_()) {
            loop_.exit(0);
        } else if (now >= deadline_) {
            loop_.exit(1);
        }
    }

    QTimer timer_;
    QEventLoop loop_;
    std::function<bool()> done_;
    bool record_ = false;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::steady_clock::time_point last_;
    std::vector<nanoseconds> lateness_;
};

// Simulated boxes on COM1.. at `lineBaud` (0: unpaced), and the main window started up with a
// port list that names them.
class TWindowRig {
public:
    TWindowRig(int channels, double lineBaud) : channels_(channels) {
        ResetDataModel();
        qputenv("QUENBY_DEV_DIR", devDir_.path().toLocal8Bit());
        QByteArray ini = "; box ports\n[Connection]\nTOTDEV=" + QByteArray::number(channels) + "\n";
        boxsim::TBoxConfig config;
        config.lineBaud = lineBaud;
        config.realtimeThread = true;
        for (int ch = 0; ch < channels; ++ch) {
            boxes_.push_back(std::make_unique<boxsim::TBoxSim>(config));
            boxes_.back()->LinkAs(devDir_.path().toStdString(), "COM" + std::to_string(ch + 1));
            ini += "DEV" + QByteArray::number(ch + 1) + "=COM" + QByteArray::number(ch + 1) + "\n";
        }
        const QString appDir = appDir_.path() + u'/';
        filesWritten_ =
            WriteFile(appDir + "ConfigQbg.ini", ini) && WriteFile(appDir + "QuenbyVQX.QFR", "QB2xFmWr");
        SetPrompts(&prompts_);
        window_ = std::make_unique<TProgrammerVQx>();
        window_->SetAppDir(appDir);
        window_->SetArguments({});
    }
    ~TWindowRig() {
        window_->SpdBtnExitClick();
        window_.reset();
        SetPrompts(nullptr);
        ResetDataModel();
    }

    // Shows the window and runs start-up from the event loop, as the program does; true once its
    // own search has identified every box.
    bool StartUp(TLagProbe &probe) {
        if (!filesWritten_) return false;
        window_->show();
        QTimer::singleShot(0, window_.get(), &TProgrammerVQx::FormShow);
        return probe.RunUntil([this] { return gFoundCount == channels_; }, false) && prompts_.Texts.isEmpty();
    }
    // A 1 MB chip with an image of random bytes, shown in the data views.
    void LoadImage() {
        SetChipAndImage(kFlashKB);
        window_->RefreshDataViews();
    }
    bool BoxesReceived(std::size_t packets) const {
        return std::all_of(boxes_.begin(), boxes_.end(),
                           [&](const auto &b) { return b->ReceivedCount() >= packets; });
    }
    bool FlashMatches() const {
        const std::vector<std::uint8_t> image(gImageBuf.begin(), gImageBuf.begin() + kFlashKB * 1024);
        return std::all_of(boxes_.begin(), boxes_.end(), [&](const auto &b) {
            return b->Read(boxsim::TArea::Flash, 0, image.size()) == image;
        });
    }
    int Channels() const { return channels_; }
    // Call just before an operation starts: its first packet answers no reply (it follows the
    // bench's own set-up or the restart, which is not answered), so its gap is no turnaround.
    void MarkOperationStart() {
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            opStarts_[i].push_back(boxes_[i]->Turnarounds().size());
        opMark_ = TOpMark{std::chrono::steady_clock::now(), LineBytes(), BoxHandling()};
    }
    // Once the operation marked last has ended: its wall time, from the start to the box that
    // handled its last packet last, and the line's minimum for it, the channel that needs most.
    void NoteOperationEnd(double lineBaud) {
        auto end = opMark_.start;
        for (const auto &b : boxes_) end = std::max(end, b->BoxTimes().lastHandled);
        const std::vector<std::uint64_t> bytes = LineBytes();
        const std::vector<nanoseconds> handling = BoxHandling();
        nanoseconds least{0};
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            const double wireNs = static_cast<double>(bytes[i] - opMark_.bytes[i]) * boxsim::kBitsPerByte * 1e9 / lineBaud;
            least = std::max(least, nanoseconds(std::llround(wireNs)) + handling[i] - opMark_.handling[i]);
        }
        opWall_ += end - opMark_.start;
        opLeast_ += least;
    }
    nanoseconds OperationsWall() const { return opWall_; }
    nanoseconds OperationsLeast() const { return opLeast_; }
    // How late each box handled packets and wrote answers' last pieces, over the whole run.
    void BoxLateness(std::vector<nanoseconds> &packetLate, std::vector<nanoseconds> &answerLate) const {
        for (const auto &b : boxes_) {
            const boxsim::TBoxTimes t = b->BoxTimes();
            packetLate.insert(packetLate.end(), t.packetLate.begin(), t.packetLate.end());
            answerLate.insert(answerLate.end(), t.answerLate.begin(), t.answerLate.end());
        }
    }
    // Clears the boxes' turnarounds and times; call before the measured round.
    void ClearBoxRecords() {
        for (const auto &b : boxes_) b->ClearTurnarounds();
    }
    // A box's turnarounds since the first MarkOperationStart, without the operations' first packets.
    std::vector<boxsim::TTurnStamp> TurnStamps(int ch) const {
        std::vector<boxsim::TTurnStamp> kept;
        const std::vector<boxsim::TTurnStamp> t = boxes_[ch]->TurnStamps();
        const std::vector<std::size_t> &starts = opStarts_[ch];
        for (std::size_t k = starts.empty() ? t.size() : starts.front(); k < t.size(); ++k) {
            if (std::find(starts.begin(), starts.end(), k) == starts.end()) kept.push_back(t[k]);
        }
        return kept;
    }
    const QStringList &PromptTexts() const { return prompts_.Texts; }

private:
    struct TOpMark {
        std::chrono::steady_clock::time_point start;
        std::vector<std::uint64_t> bytes;
        std::vector<nanoseconds> handling;
    };
    std::vector<std::uint64_t> LineBytes() const {
        std::vector<std::uint64_t> bytes;
        for (const auto &b : boxes_) bytes.push_back(b->BytesIn() + b->BytesOut());
        return bytes;
    }
    std::vector<nanoseconds> BoxHandling() const {
        std::vector<nanoseconds> handling;
        for (const auto &b : boxes_) handling.push_back(b->BoxTimes().handling);
        return handling;
    }

    QTemporaryDir appDir_;
    QTemporaryDir devDir_;
    std::vector<std::unique_ptr<boxsim::TBoxSim>> boxes_;
    TCountingPrompts prompts_;
    std::unique_ptr<TProgrammerVQx> window_;
    std::array<std::vector<std::size_t>, kChannelCountMax> opStarts_;
    int channels_;
    bool filesWritten_ = false;
    TOpMark opMark_;
    nanoseconds opWall_{0};
    nanoseconds opLeast_{0};
};

// One Download and Auto Program round on every channel; false unless every chip was programmed
// with the image and nothing prompted.
bool RunDownloadThenAuto(TWindowRig &rig, TLagProbe &probe, double lineBaud) {
    rig.MarkOperationStart();
    for (int ch = 0; ch < rig.Channels(); ++ch) StartDownload(ch);
    if (!probe.RunUntil([&] { return AllIdle() && rig.BoxesReceived(kAfterDownload); }, true)) return false;
    if (lineBaud > 0) rig.NoteOperationEnd(lineBaud);
    rig.MarkOperationStart();
    for (int ch = 0; ch < rig.Channels(); ++ch) StartAuto(ch);
    if (!probe.RunUntil([&] { return AllIdle() && rig.BoxesReceived(kAfterAuto); }, true)) return false;
    if (lineBaud > 0) rig.NoteOperationEnd(lineBaud);
    return gOnlineCounter == rig.Channels() && rig.FlashMatches() && rig.PromptTexts().isEmpty();
}

// Set when a benchmark could not complete its run; the program then exits with 1.
bool gRunFailed = false;

void Fail(benchmark::State &state, const char *why) {
    gRunFailed = true;
    state.SkipWithError(why);
}

// What the measured rounds of one benchmark gave, pooled.
struct TFigures {
    std::vector<nanoseconds> Turn;
    std::vector<nanoseconds> Host;  // reply read -> next packet written
    std::array<std::vector<nanoseconds>, static_cast<std::size_t>(TLeg::Count)> Legs;
    std::size_t Unmatched = 0;       // turnarounds the host's stamps did not line up with
    std::vector<nanoseconds> Handler;  // UI time of each receive event
    std::vector<nanoseconds> PacketLate, AnswerLate;  // the box's own lateness
    std::vector<nanoseconds> Lag;
    nanoseconds UiCpu{0};  // the UI thread's CPU time
    nanoseconds Wall{0};
    nanoseconds OpWall{0}, OpLeast{0};  // Download + Auto against the line's minimum
};

// Adds one round's turnarounds, split into their stages, to the figures.
void AddTrips(const TWindowRig &rig, const TTripRecorder &rec, TFigures &f) {
    for (int ch = 0; ch < rig.Channels(); ++ch) {
        const TChannelTrips trips = TakeTrips(rec, ch);
        const auto &starts = trips.Of(TTripStage::HandlerStarted), &ends = trips.Of(TTripStage::HandlerEnded);
        for (std::size_t k = 0; k < std::min(starts.size(), ends.size()); ++k) f.Handler.push_back(ends[k] - starts[k]);
        for (const boxsim::TTurnStamp &turn : rig.TurnStamps(ch)) {
            f.Turn.push_back(turn.frameRead - turn.lastWriteDone);
            const std::optional<TLegTimes> legs = LegsOf(trips, turn);
            if (!legs) {
                ++f.Unmatched;
                continue;
            }
            nanoseconds host{0};
            for (std::size_t i = 0; i < legs->size(); ++i) {
                f.Legs[i].push_back((*legs)[i]);
                const auto leg = static_cast<TLeg>(i);
                if (leg != TLeg::BoxToRead && leg != TLeg::WriteToBox) host += (*legs)[i];
            }
            f.Host.push_back(host);
        }
    }
}

// What a run's boxes are: a real line's pace, or the unpaced stress run.
std::string LineLabel(int lineBaud) {
    return lineBaud > 0 ? "paced at " + std::to_string(lineBaud) + " baud" : "stress: unpaced boxes";
}

// "p50 x ms, p99 y ms, max z ms" of samples, which it sorts.
std::string Spread(std::vector<nanoseconds> &v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return "no samples";
    char text[96];
    std::snprintf(text, sizeof text, "p50 %.3f ms, p99 %.3f ms, max %.3f ms", Ms(Percentile(v, 50)),
                  Ms(Percentile(v, 99)), Ms(v.back()));
    return text;
}

const char *Verdict(bool met) { return met ? "met" : "MISSED"; }

void PrintStages(TFigures &f) {
    std::printf("  stages of %zu turnarounds (%zu did not line up with the host's stamps):\n", f.Legs[0].size(),
                f.Unmatched);
    for (std::size_t i = 0; i < f.Legs.size(); ++i)
        std::printf("    %-32s %s\n", kLegNames[i], Spread(f.Legs[i]).c_str());
    std::printf("  the box's own share (not in the host's part): a packet handled after its last byte was\n"
                "    through: %s;\n    an answer's last piece written after the line had carried it: %s\n",
                Spread(f.PacketLate).c_str(), Spread(f.AnswerLate).c_str());
}

void PrintLineUse(const TFigures &f) {
    if (f.OpWall.count() == 0) return;
    const double percent = 100.0 * Ms(f.OpLeast) / Ms(f.OpWall);
    std::printf("  Download + Auto: wall %.3f s, the line's minimum %.3f s (every byte both ways at 11 bits, plus the\n"
                "    box's own handling): %.2f %% (target at least %.0f %%: %s)\n",
                Ms(f.OpWall) * 1e-3, Ms(f.OpLeast) * 1e-3, percent, kLineUseTargetPercent,
                Verdict(percent >= kLineUseTargetPercent));
}

// Sorts the samples and prints them with the load the machine was under.
void PrintFigures(int channels, int lineBaud, TFigures &f, const std::string &loadBefore) {
    std::sort(f.Turn.begin(), f.Turn.end());
    std::sort(f.Host.begin(), f.Host.end());
    const double p99 = Ms(Percentile(f.Turn, 99)), hostP99 = Ms(Percentile(f.Host, 99));
    std::printf("%d channel(s), %s; load average before: %s, after: %s\n", channels,
                LineLabel(lineBaud).c_str(), loadBefore.c_str(), LoadAverage().c_str());
    std::printf("  turnaround over %zu replies: %s (target p99 below %.1f ms: %s)\n", f.Turn.size(),
                Spread(f.Turn).c_str(), kTurnaroundTargetMs, Verdict(p99 < kTurnaroundTargetMs));
    std::printf("  host's part, reply read -> next packet written: %s (target p99 below %.2f ms: %s)\n",
                Spread(f.Host).c_str(), kHostPartTargetMs, Verdict(hostP99 < kHostPartTargetMs));
    PrintStages(f);
    PrintLineUse(f);
    std::printf("  one 4 KB program block on the wire: %.1f ms; p99 turnaround = %.2f %% of it\n",
                kBlockWireMs, 100.0 * p99 / kBlockWireMs);
    std::printf("  UI loop lateness of a 1 ms precise timer over %zu ticks: %s\n", f.Lag.size(),
                Spread(f.Lag).c_str());
    const double replies = static_cast<double>(std::max<std::size_t>(f.Turn.size(), 1));
    std::printf("  UI thread busy %.0f %% of the run, %.1f us CPU per reply; receive handler: %s\n",
                100.0 * Ms(f.UiCpu) / Ms(f.Wall), Ms(f.UiCpu) * 1e3 / replies, Spread(f.Handler).c_str());
}

// One measured round on a fresh window and boxes; false (and the benchmark failed) when it did
// not complete.
bool MeasureRound(benchmark::State &state, int channels, int lineBaud, TFigures &figures) {
    TWindowRig rig(channels, lineBaud);
    TLagProbe probe;
    if (!rig.StartUp(probe)) {
        Fail(state, "the window did not find every box");
        return false;
    }
    rig.LoadImage();
    rig.ClearBoxRecords();
    const TTripRecorder recorder;
    const nanoseconds cpuBefore = ThreadCpuTime();
    const auto wallBefore = std::chrono::steady_clock::now();
    state.ResumeTiming();
    const bool ok = RunDownloadThenAuto(rig, probe, lineBaud);
    state.PauseTiming();
    figures.UiCpu += ThreadCpuTime() - cpuBefore;
    figures.Wall += std::chrono::steady_clock::now() - wallBefore;
    if (!ok) {
        for (const QString &text : rig.PromptTexts()) std::fprintf(stderr, "prompt: %s\n", qPrintable(text));
        Fail(state, "the run did not complete on every channel");
        return false;
    }
    AddTrips(rig, recorder, figures);
    rig.BoxLateness(figures.PacketLate, figures.AnswerLate);
    figures.OpWall += rig.OperationsWall();
    figures.OpLeast += rig.OperationsLeast();
    figures.Lag.insert(figures.Lag.end(), probe.Lateness().begin(), probe.Lateness().end());
    return true;
}

void BM_TurnaroundThroughMainWindow(benchmark::State &state) {
    const std::string loadBefore = LoadAverage();
    const int channels = static_cast<int>(state.range(0));
    const int lineBaud = static_cast<int>(state.range(1));
    state.SetLabel(LineLabel(lineBaud));
    TFigures figures;
    for (auto _ : state) {
        state.PauseTiming();
        if (!MeasureRound(state, channels, lineBaud, figures)) return;
        state.ResumeTiming();
    }
    if (figures.Turn.empty() || figures.Lag.empty()) return;
    PrintFigures(channels, lineBaud, figures, loadBefore);
    state.counters["turnaround_p99_ms"] = Ms(Percentile(figures.Turn, 99));
    state.counters["host_p99_ms"] = Ms(Percentile(figures.Host, 99));
    state.counters["turnaround_max_ms"] = Ms(figures.Turn.back());
    state.counters["ui_lag_p99_ms"] = Ms(Percentile(figures.Lag, 99));
}

// Twelve channels as in production; one channel as the reference without the others' traffic.
// Arguments: channels, line rate (0: unpaced). A paced round takes about half a minute of wire
// time, so it runs once.
BENCHMARK(BM_TurnaroundThroughMainWindow)
    ->Args({12, kLineBaud})
    ->Args({1, kLineBaud})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TurnaroundThroughMainWindow)
    ->Args({12, 0})
    ->Args({1, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return gRunFailed ? 1 : 0;
}
