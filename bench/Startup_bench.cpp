// Start-up of the main window against the floor of any Qt Widgets program: the time from process
// start until start-up is done and the event loop has gone idle once, and the resident set size
// then. Run without arguments, the program spawns itself alternately as "--child ours" (the
// sequence main() runs: application object, main window, chip form, prompts, show, FormShow from
// the event loop) and "--child floor" (an empty QMainWindow shown), each on the offscreen platform
// with a fresh program folder, and prints the medians side by side.
// Targets: start-up within 1.5x the floor, RSS within the floor + 25 MB.
//
// The children draw on one offscreen screen of 1920x1080 (the platform's own default is 800x600,
// narrower than the window's smallest width, so the window would be laid out and painted twice
// there as on no station's screen); `Startup_bench [runs] [WxH]` measures on another size.
//
// Process start is the parent's CLOCK_MONOTONIC stamp taken just before posix_spawn, so the time
// includes loading and relocating the libraries. Both children are this same executable, so the
// floor carries the same libraries and static data as ours: the difference is what the window's
// code does at run time.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchOps.h"
#include "chip/ChipSeltVQ.h"
#include "frontend/MainVQX4.h"
#include "frontend/QtPrompts.h"
#include "frontend/SignalClose.h"
#include "link/Prompts.h"

extern char **environ;

namespace {

using quenby::bench::WriteFile;

constexpr int kDefaultRuns = 5;
constexpr QSize kDefaultScreen(1920, 1080);
constexpr double kTimeRatioTarget = 1.5;
constexpr double kRssMarginTargetMB = 25.0;

std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// VmRSS of this process in kB, 0 when /proc cannot be read.
long ResidentKB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

std::string LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return "?";
    return f.readLine().trimmed().toStdString();
}

// ---- the child -------------------------------------------------------------------------------

// Calls `done` once the event loop, after `Arm()`, has handed out every posted event and is about
// to wait for more. A low-priority event is delivered only after every normal one posted before
// it is reached (the paint, layout and show events of start-up), and aboutToBlock then marks the
// first wait.
class TIdleProbe final : public QObject {
public:
    explicit TIdleProbe(std::function<void()> done) : done_(std::move(done)) {}
    void Arm() { QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority); }

protected:
    void customEvent(QEvent *) override {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TIdleProbe::Fire,
                Qt::SingleShotConnection);
    }

private:
    void Fire() { done_(); }
    std::function<void()> done_;
};

// Milestones of a child run, in ms since the spawn stamp.
struct TMilestones {
    explicit TMilestones(std::int64_t spawnedAtNs) : SpawnedAtNs(spawnedAtNs) { Mark(Main); }
    enum { Main, App, Window, Shown, Ready, Idle, Count };
    void Mark(int which) { Ms[which] = static_cast<double>(MonotonicNs() - SpawnedAtNs) * 1e-6; }
    std::int64_t SpawnedAtNs;
    double Ms[Count] = {};
};

// One line: the milestones (main entered, application object, window built, shown, start-up
// done, idle) and VmRSS in kB.
void ReportAndQuit(TMilestones &m) {
    m.Mark(TMilestones::Idle);
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %ld\n", m.Ms[0], m.Ms[1], m.Ms[2], m.Ms[3], m.Ms[4], m.Ms[5],
                ResidentKB());
    std::fflush(stdout);
    QCoreApplication::quit();
}

int RunOurs(int argc, char **argv, const QString &appDir, TMilestones &m) {
    QApplication app(argc, argv);
    m.Mark(TMilestones::App);

    quenby::TProgrammerVQx programmerVQx;
    programmerVQx.SetAppDir(appDir);
    programmerVQx.SetArguments({});  // the child's own arguments are no project name
    quenby::TChipSeltForm chipSeltForm(&programmerVQx);
    quenby::TQtPrompts prompts(&programmerVQx);
    quenby::SetPrompts(&prompts);
    quenby::TSignalClose signalClose([&programmerVQx] { programmerVQx.SpdBtnExitClick(); });
    m.Mark(TMilestones::Window);

    TIdleProbe idle([&m] { ReportAndQuit(m); });
    programmerVQx.show();
    m.Mark(TMilestones::Shown);
    QTimer::singleShot(0, &programmerVQx, [&] {
        programmerVQx.FormShow();
        m.Mark(TMilestones::Ready);
        idle.Arm();
    });
    const int rc = app.exec();
    quenby::SetPrompts(nullptr);
    return rc;
}

int RunFloor(int argc, char **argv, TMilestones &m) {
    QApplication app(argc, argv);
    m.Mark(TMilestones::App);
    QMainWindow window;
    m.Mark(TMilestones::Window);
    TIdleProbe idle([&m] { ReportAndQuit(m); });
    window.show();
    m.Mark(TMilestones::Shown);
    QTimer::singleShot(0, &window, [&] {
        m.Mark(TMilestones::Ready);
        idle.Arm();
    });
    return app.exec();
}

// ---- the parent ------------------------------------------------------------------------------

struct TSample {
    double Ms[TMilestones::Count] = {};
    double RssMB = 0;
};

// A program folder with a firmware file (so no message box waits) and a port list of no ports
// (so the search finds nothing to open and the system's ports are not probed).
// Beside them, the offscreen platform's screen of `screen` pixels.
bool PrepareProgramFolder(const QString &dir, QSize screen) {
    const QByteArray screens =
        QStringLiteral(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": %1, )"
                       R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
            .arg(screen.width())
            .arg(screen.height())
            .toLatin1();
    return WriteFile(dir + QStringLiteral("/QuenbyVQX.QFR"), "QB2xFmWr") &&
           WriteFile(dir + QStringLiteral("/ConfigQbg.ini"), "; no box ports\n[Connection]\nTOTDEV=0\n") &&
           WriteFile(dir + QStringLiteral("/screen.json"), screens);
}

std::vector<char *> ChildEnvironment(const std::string &folder, std::vector<std::string> &storage) {
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) storage.emplace_back(*e);
    }
    storage.emplace_back("QT_QPA_PLATFORM=offscreen:configfile=" + folder + "screen.json");
    std::vector<char *> env;
    for (std::string &s : storage) env.push_back(s.data());
    env.push_back(nullptr);
    return env;
}

std::string ReadAll(int fd) {
    std::string text;
    char buf[512];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            return text;
        }
    }
}

bool ParseSample(const std::string &line, TSample &sample) {
    long rssKB = 0;
    double *m = sample.Ms;
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %ld", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5],
                    &rssKB) != 7) {
        return false;
    }
    sample.RssMB = static_cast<double>(rssKB) / 1024.0;
    return true;
}

// Runs this program as `--child <kind>` in a fresh program folder and reads its line of figures;
// false, with the child's error output shown, on failure.
bool RunChild(const char *self, const char *kind, QSize screen, TSample &sample) {
    QTemporaryDir dir;
    int out[2];
    if (!dir.isValid() || !PrepareProgramFolder(dir.path(), screen) || pipe2(out, O_CLOEXEC) != 0)
        return false;
    const std::string folder = (dir.path() + u'/').toStdString();
    const std::string errFile = folder + "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> envStorage;
    std::vector<char *> env = ChildEnvironment(folder, envStorage);
    std::string stamp = std::to_string(MonotonicNs());
    std::vector<char *> args{const_cast<char *>(self),
                             const_cast<char *>("--child"),
                             const_cast<char *>(kind),
                             const_cast<char *>(folder.c_str()),
                             stamp.data(),
                             nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    const std::string text = spawned == 0 ? ReadAll(out[0]) : std::string();
    close(out[0]);
    int status = 0;
    const bool exited =
        spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (exited && ParseSample(text, sample)) return true;
    QFile err(QString::fromStdString(errFile));
    std::fprintf(stderr, "child '%s' failed:\n%s\n", kind,
                 err.open(QIODevice::ReadOnly) ? err.readAll().constData() : "");
    return false;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median sample, milestone by milestone.
TSample MedianOf(const std::vector<TSample> &samples) {
    TSample median;
    for (int i = 0; i < TMilestones::Count; ++i) {
        std::vector<double> v;
        for (const TSample &s : samples) v.push_back(s.Ms[i]);
        median.Ms[i] = Median(v);
    }
    std::vector<double> rss;
    for (const TSample &s : samples) rss.push_back(s.RssMB);
    median.RssMB = Median(rss);
    return median;
}

void PrintTable(int runs, const TSample &ours, const TSample &floor) {
    static constexpr const char *kMilestoneNames[TMilestones::Count] = {
        "main() entered", "application object", "window built", "window shown", "start-up done", "loop idle"};
    std::printf("\nmedians of %d runs each, ms from spawn   ours     floor\n", runs);
    for (int i = 0; i < TMilestones::Count; ++i) {
        std::printf("  %-36s %8.1f  %8.1f\n", kMilestoneNames[i], ours.Ms[i], floor.Ms[i]);
    }
    const double ms = ours.Ms[TMilestones::Idle], fms = floor.Ms[TMilestones::Idle];
    std::printf("\n                         ours     floor    ratio    difference   target\n");
    std::printf("start-up (ms)        %8.1f  %8.1f  %6.2fx  %+9.1f ms   <= %.1fx   %s\n", ms, fms, ms / fms,
                ms - fms, kTimeRatioTarget, ms <= kTimeRatioTarget * fms ? "met" : "MISSED");
    std::printf("resident set (MB)    %8.1f  %8.1f  %6.2fx  %+9.1f MB   <= +%.0f MB  %s\n", ours.RssMB,
                floor.RssMB, ours.RssMB / floor.RssMB, ours.RssMB - floor.RssMB, kRssMarginTargetMB,
                ours.RssMB - floor.RssMB <= kRssMarginTargetMB ? "met" : "MISSED");
}

int RunParent(const char *self, int runs, QSize screen) {
    std::printf("screen %dx%d, load average before: %s\n", screen.width(), screen.height(),
                LoadAverage().c_str());
    TSample sample;
    // One unmeasured run of each first, so both start from a warm page cache.
    if (!RunChild(self, "ours", screen, sample) || !RunChild(self, "floor", screen, sample)) return 1;
    std::vector<TSample> ours, floor;
    for (int i = 0; i < runs; ++i) {
        if (!RunChild(self, "ours", screen, sample)) return 1;
        ours.push_back(sample);
        if (!RunChild(self, "floor", screen, sample)) return 1;
        floor.push_back(sample);
        std::printf("run %d: ours %.1f ms %.1f MB, floor %.1f ms %.1f MB\n", i + 1,
                    ours.back().Ms[TMilestones::Idle], ours.back().RssMB, floor.back().Ms[TMilestones::Idle],
                    floor.back().RssMB);
    }
    PrintTable(runs, MedianOf(ours), MedianOf(floor));
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    // Child: --child ours|floor <program folder> <spawn stamp, CLOCK_MONOTONIC ns>
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        TMilestones m(std::strtoll(argv[4], nullptr, 10));
        if (std::strcmp(argv[2], "ours") == 0) return RunOurs(argc, argv, QString::fromLocal8Bit(argv[3]), m);
        if (std::strcmp(argv[2], "floor") == 0) return RunFloor(argc, argv, m);
        return 2;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    QSize screen = kDefaultScreen;
    if (argc > 2 &&
        (std::sscanf(argv[2], "%dx%d", &screen.rwidth(), &screen.rheight()) != 2 || screen.isEmpty()))
        return std::fprintf(stderr, "usage: %s [runs] [WIDTHxHEIGHT]\n", argv[0]), 2;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return std::fprintf(stderr, "cannot find this program's path\n"), 1;
    self[n] = '\0';
    return RunParent(self, runs, screen);
}
