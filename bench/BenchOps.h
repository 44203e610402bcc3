#pragma once
// What the benchmarks share: the operations they start on a channel through the commands' own
// channel starters (so that a benchmark needs no window) and the check that they have all ended;
// an event-loop wait; per-thread CPU time; prompts that never wait; the chip and image set-up.

#include <sys/types.h>
#include <time.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "link/ChannelCommands.h"
#include "link/DefinVQX4.h"
#include "link/Prompts.h"
#include "link/RandomSource.h"
#include "link/RxPath.h"
#include "link/SPCOMMA.h"

namespace quenby::bench {

// What the Download command does for one present, idle channel: the project block, then the image.
inline void StartDownload(int ch) {
    gRxAccumLen[ch] = 0;
    StartChannelDownload(ch);
}

// What Auto Program does for one present, idle channel; its first step follows the chip.
inline void StartAuto(int ch) {
    gRxAccumLen[ch] = 0;
    StartChannelAuto(ch);
}

// True when no channel is busy.
inline bool AllIdle() {
    return std::none_of(gChannelBusy.begin(), gChannelBusy.end(), [](std::uint8_t b) { return b != 0; });
}

// ---- Event loop ---------------------------------------------------------------------------------

// Runs the event loop until `done()` holds or `deadline` passed; `onWake` runs on every wake-up.
// The 5 ms timer wakes the loop so the deadline is seen even when nothing else happens.
inline bool RunUntil(const std::function<bool()> &done,
                     std::chrono::milliseconds deadline = std::chrono::seconds(120),
                     const std::function<void()> &onWake = {}) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    QTimer wake;
    wake.start(std::chrono::milliseconds(5));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (onWake) onWake();
    }
    return true;
}

// ---- Thread CPU time ----------------------------------------------------------------------------

// The threads of this process, by kernel id.
inline std::set<pid_t> ProcessThreads() {
    std::set<pid_t> tids;
    for (const QString &name :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        tids.insert(name.toInt());
    return tids;
}

// The threads started since `before` was taken.
inline std::set<pid_t> NewThreads(const std::set<pid_t> &before) {
    std::set<pid_t> added;
    for (pid_t tid : ProcessThreads()) {
        if (!before.count(tid)) added.insert(tid);
    }
    return added;
}

// CPU time of thread `tid` of this process, in seconds (the kernel's per-thread CPU clock).
inline double ThreadCpuSeconds(pid_t tid) {
    const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6u);
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU time of the calling thread.
inline std::chrono::nanoseconds ThreadCpuTime() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Summed CPU time of `tids`, in seconds.
inline double CpuSeconds(const std::set<pid_t> &tids) {
    double sum = 0;
    for (pid_t tid : tids) sum += ThreadCpuSeconds(tid);
    return sum;
}

// CPU time of every thread of the process but `excluded`, by thread, so that threads started
// in between count from zero.
inline std::map<pid_t, double> CpuByThread(const std::set<pid_t> &excluded) {
    std::map<pid_t, double> out;
    for (pid_t tid : ProcessThreads()) {
        if (!excluded.count(tid)) out[tid] = ThreadCpuSeconds(tid);
    }
    return out;
}

// CPU seconds the threads but `excluded` spent since `before` was taken with CpuByThread.
inline double CpuSince(const std::map<pid_t, double> &before, const std::set<pid_t> &excluded) {
    double sum = 0;
    for (const auto &[tid, cpu] : CpuByThread(excluded)) {
        const auto it = before.find(tid);
        sum += cpu - (it == before.end() ? 0.0 : it->second);
    }
    return sum;
}

// ---- Set-up -------------------------------------------------------------------------------------

// Nothing may wait for an operator during a run: every prompt is answered at once and counted,
// and a run that prompted does not count.
class TCountingPrompts final : public IPrompts {
public:
    TPromptAnswer Ask(TPromptKind, const QString &, const QString &text) override {
        Texts.append(text);
        return TPromptAnswer::Ok;
    }
    QString OpenFileName(const TFileDialog &) override { return {}; }
    QString SaveFileName(const TFileDialog &) override { return {}; }
    QStringList Texts;
};

inline bool WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A chip of `flashKB` whose sequence starts with the blank check, and an image of seeded random
// bytes, so that every run programs the same image.
inline void SetChipAndImage(std::uint16_t flashKB) {
    SeedRandom(1);
    gChipFamily = '$';
    gChipSeries = 0x30;
    gFlashSizeKB = gChipFlashSizeKB = flashKB;
    gFlashStart = gDataRangeStart = 0;
    gFlashEnd = gDataRangeEnd = flashKB * 1024u - 1;
    for (std::size_t i = 0; i < flashKB * 1024u; ++i)
        gImageBuf[i] = static_cast<std::uint8_t>(RandomByte() + i);
    gFileLoaded = gChipSelected = 1;
}

// Opens COM<ch+1> at the boxes' rate with its received bytes going to the channel's receive path.
inline std::unique_ptr<TComm> OpenBenchChannel(int ch) {
    auto comm = std::make_unique<TComm>();
    comm->SetCommName(QStringLiteral("COM%1").arg(ch + 1));
    comm->SetBaudRate(1000000);
    comm->OnReceiveData = [ch](TComm *, const std::uint8_t *data, std::uint16_t len) {
        HandleChannelRxData(data, len, ch);
    };
    comm->OpenPort();
    return comm;
}

}  // namespace quenby::bench
