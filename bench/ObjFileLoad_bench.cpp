// Times our parse and load of a 1 MB image written as Intel HEX and as S-records against
// srec_cat turning the same files into a binary. Prints the figures; the goal is our load at
// least five times faster than the peer's conversion.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "link/DefinVQX4.h"
#include "chip/IntelHexParser.h"
#include "chip/SRecordParser.h"

namespace {

using namespace quenby;
using TClock = std::chrono::steady_clock;

constexpr std::size_t kImageBytes = 1024 * 1024;
// Odd run counts put the median in a single middle element: 21 runs give index 10.
constexpr int kOurRuns = 21;
constexpr int kPeerRuns = 7;

// Median wall time of `runs` calls, in milliseconds.
double MedianMs(int runs, const std::function<bool()> &work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = TClock::now();
        if (!work()) return -1;
        ms.push_back(std::chrono::duration<double, std::milli>(TClock::now() - t0).count());
    }
    // nth_element sorts only enough to put the middle value at runs / 2.
    std::nth_element(ms.begin(), ms.begin() + runs / 2, ms.end());
    return ms[runs / 2];
}

// False on a 120 s time-out, a crash, or a non-zero exit code.
bool RunTool(const QString &tool, const QStringList &args) {
    QProcess p;
    p.start(tool, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The 1 MB flash range must match kImageBytes, or loads would be checked against a different
// range.
void ChooseOneMegabyteChip() {
    ResetDataModel();
    ApplyStartupDefaults();
    gChipFamily = '$';
    gChipSeries = 0x10;
    gFlashSizeKB = gChipFlashSizeKB = 1024;
    gFlashStart = 0;
    gFlashEnd = kImageBytes - 1;
}

struct TFormatRun {
    const char *Name;
    const char *Ext;
    const char *PeerFormat;
    std::function<TFileResult(const QString &, std::uint32_t &, std::uint32_t &, std::uint32_t &)> Load;
};

// srec_cat first turns the binary into the object file; then our load and srec_cat's conversion
// back to binary are timed on that same file.
int Measure(const QString &tool, const QString &dir, const QString &bin, const std::vector<char> &data,
            const TFormatRun &f) {
    const QString obj = dir + "/image." + f.Ext;
    const QString out = dir + "/peer.bin";
    if (!RunTool(tool, {bin, "-binary", "-o", obj, f.PeerFormat})) {
        std::printf("srec_cat could not write the %s file\n", f.Name);
        return 1;
    }
    std::uint32_t lowest = 0, highest = 0, sum = 0;
    // The image check below uses gImageBuf as the last of the 21 loads left it.
    const double ours = MedianMs(kOurRuns, [&] { return f.Load(obj, lowest, highest, sum).Done(); });
    const bool same = std::equal(data.begin(), data.end(), gImageBuf.begin(),
                                 [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    const double peer = MedianMs(kPeerRuns, [&] {
        return RunTool(tool, {obj, f.PeerFormat, "-o", out, "-binary"});
    });
    // The ratio is printed only; the return value checks the image and that both timings
    // succeeded, not the fivefold goal.
    std::printf("%-10s file %8lld bytes  our load %7.2f ms  srec_cat %7.2f ms  ratio %5.1fx  image %s\n",
                f.Name, static_cast<long long>(QFile(obj).size()), ours, peer, peer / ours,
                same ? "identical" : "DIFFERENT");
    return same && ours > 0 && peer > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString tool = QStandardPaths::findExecutable("srec_cat");
    if (tool.isEmpty()) {
        std::printf("srec_cat not found (Debian package srecord): nothing to compare with\n");
        return 1;
    }
    QTemporaryDir dir;
    std::vector<char> data(kImageBytes);
    std::mt19937 rng(1024);
    for (auto &b : data) b = static_cast<char>(rng());
    const QString bin = dir.path() + "/image.bin";
    QFile f(bin);
    if (!f.open(QIODevice::WriteOnly) || f.write(data.data(), static_cast<qint64>(data.size())) != f.size())
        return 1;
    f.close();

    ChooseOneMegabyteChip();
    const TFormatRun formats[] = {
        {"Intel HEX", "hex", "-intel",
         [](const QString &p, std::uint32_t &lo, std::uint32_t &hi, std::uint32_t &s) {
             return LoadHexFile(p, 0, gImageBuf, lo, hi, s);
         }},
        {"S-record", "s19", "-motorola",
         [](const QString &p, std::uint32_t &lo, std::uint32_t &hi, std::uint32_t &s) {
             return LoadS19File(p, 0, gImageBuf, lo, hi, s);
         }},
    };
    std::printf("1 MB of random data; medians of %d loads and %d srec_cat runs\n", kOurRuns, kPeerRuns);
    int failed = 0;
    for (const TFormatRun &run : formats) {
        // Filling with 0xFF before each format makes a load that skips bytes show up as DIFFERENT
        // rather than keep the previous format's bytes.
        gImageBuf.fill(0xFF);
        failed += Measure(tool, dir.path(), bin, data, run);
    }
    // The exit code is the number of formats that failed, 0 to 2.
    return failed;
}
