// Soak: Auto Program of a small image, round after round, on twelve simulated boxes found by the
// main window's own start-up, each round started from the window's Auto Program command, with
// faults injected at random into the boxes' answers (an error status at any step, a bad check
// word, a bad escape, cut packets and replies, split and coalesced frames, junk, silence), some
// of them two on one packet (an error status whose reply is also cut short, say). Every 20th
// round one box is pulled once it has taken its third packet, or once its channel has ended if
// a fault ended it sooner, and plugged in again after the round.
//
// A round ends when no channel is busy and the host has counted every job report the boxes put
// out for the round's packets (a verified channel's restart included), so each result belongs
// to the round whose packets caused it. Then, for every channel:
// - a false OK: the channel reported success (its verify success, or a job report "Successed!")
//   while its box's flash differs from the image;
// - a lost result: the channel ended with neither a success nor a failure it logged, or a count
//   (the online counter, the OK/NG counts) moved without its log line, or a log line came
//   without its count, or a job report the box sent was never counted;
// and the heap in use (after handing free memory back) and the resident memory (VmRSS) are
// sampled. The log memo is emptied after each round's check, so that what the memo rightly
// keeps does not hide a leak. The heap in use decides about growth: the resident size also
// moves when the allocator moves large blocks, and is printed beside it.
//
// Prints the rounds, the faults by kind, the results and the memory; exits 1 on a false OK, a
// lost result, a round that did not end, or a heap in use that grows from round to round.
//
// Usage: Soak_bench [rounds] [seed]   (default 200 rounds, seed 1)

#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchOps.h"
#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "link/EngineHooks.h"
#include "link/Prompts.h"
#include "tests/boxsim/BoxSim.h"

namespace {

using namespace quenby;
using namespace quenby::bench;
using boxsim::TFault;
using boxsim::TFaultKind;

constexpr int kChannels = 12;
constexpr std::uint16_t kFlashKB = 16;
constexpr std::size_t kImageLen = kFlashKB * 1024u;
constexpr auto kRoundDeadline = std::chrono::seconds(60);
// A busy channel whose box has seen and sent nothing for this long, and has nothing on its way,
// waits for its time-out: the window's reply clock is then ticked by hand instead of waiting
// seconds of 10 ms ticks.
constexpr auto kStallBeforeTicking = std::chrono::milliseconds(150);
// How long the job reports may take after the last channel ended: only a report the host never
// counts waits this long.
constexpr auto kReportWait = std::chrono::seconds(10);
// Rounds before memory is taken as settled, and the growth of the heap in use allowed after them.
constexpr int kWarmUpRounds = 20;
constexpr long kHeapSlackKB = 1024;
// The pulled box goes once it has taken this many packets (blank check and two program blocks).
constexpr std::size_t kPullAfterPackets = 3;

// ---- Small helpers -------------------------------------------------------------------------------

long VmRssKB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = f.readLine(); !line.isEmpty(); line = f.readLine()) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}

// Heap in use, in kB, once free memory has been handed back: the main arena's allocated bytes
// and the blocks mapped on their own.
long HeapInUseKB() {
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

bool AnyBusy() {
    return std::any_of(gChannelBusy.begin(), gChannelBusy.begin() + kChannels,
                       [](std::uint8_t b) { return b != 0; });
}

// ---- Faults --------------------------------------------------------------------------------------

// The error statuses a box may answer instead of its own answer.
constexpr std::array<std::uint8_t, 6> kErrorStatuses{0x13, 0x15, 0x20, 0x23, 0x2C, 0x34};

struct TFaultKindRow {
    TFaultKind Kind;
    const char *Name;
};
constexpr std::array<TFaultKindRow, 9> kFaultKinds{{
    {TFaultKind::Status, "error status"},
    {TFaultKind::BadCheck, "bad check word"},
    {TFaultKind::BadEscape, "bad escape"},
    {TFaultKind::ShortPacket, "short packet"},
    {TFaultKind::ShortReply, "short reply"},
    {TFaultKind::Split, "split frames"},
    {TFaultKind::Coalesce, "coalesced frames"},
    {TFaultKind::Junk, "junk"},
    {TFaultKind::Silence, "silence"},
}};

std::size_t KindRow(TFaultKind kind) {
    return static_cast<std::size_t>(std::find_if(kFaultKinds.begin(), kFaultKinds.end(),
                                                 [kind](const TFaultKindRow &r) { return r.Kind == kind; }) -
                                    kFaultKinds.begin());
}

// The packets of the Auto sequence: blank check, the four program blocks, verify, restart.
constexpr unsigned kAutoPackets = 7;
constexpr unsigned kVerifyPacket = 6;

// A fault of `kind` on packet `nth` of the Auto sequence, with a random status and count.
TFault MakeFault(std::mt19937 &random, TFaultKind kind, unsigned nth) {
    TFault f;
    f.kind = kind;
    f.nth = nth;
    f.status = kErrorStatuses[random() % kErrorStatuses.size()];
    if (f.kind == TFaultKind::ShortPacket) f.count = 1 + random() % 7;
    if (f.kind == TFaultKind::ShortReply) f.count = 8 + random() % 16;
    if (f.kind == TFaultKind::Split) f.count = 1 + random() % 64;
    return f;
}

// What one faulty box gets in a round.
enum class TPlan { Single, TwoOnOnePacket, VerifyMismatchCut };
struct TPlanRow {
    TPlan Plan;
    unsigned Weight;
    const char *Name;
};
constexpr std::array<TPlanRow, 3> kPlans{{
    {TPlan::Single, 6, "one fault"},
    {TPlan::TwoOnOnePacket, 1, "two faults on one packet"},
    {TPlan::VerifyMismatchCut, 1, "verify 0x34 answer cut short"},
}};

struct TFaultPlan {
    std::size_t PlanIndex = 0;
    std::vector<TFault> Faults;
    std::vector<std::size_t> Kinds;  // rows of kFaultKinds, one per fault
};

// Two different kinds for one packet.
void AddTwoOnOnePacket(std::mt19937 &random, TFaultPlan &plan) {
    const unsigned nth = 1 + random() % kAutoPackets;
    const std::size_t first = random() % kFaultKinds.size();
    const std::size_t second = (first + 1 + random() % (kFaultKinds.size() - 1)) % kFaultKinds.size();
    for (const std::size_t k : {first, second}) {
        plan.Faults.push_back(MakeFault(random, kFaultKinds[k].Kind, nth));
        plan.Kinds.push_back(k);
    }
}

// The verify answer "chip check values differ", cut below a header or kept to its first bytes
// (a short-reply count of 14 or more keeps the whole answer).
void AddVerifyMismatchCut(std::mt19937 &random, TFaultPlan &plan) {
    TFault status = MakeFault(random, TFaultKind::Status, kVerifyPacket);
    status.status = 0x34;
    const TFaultKind cut = random() % 2 ? TFaultKind::ShortPacket : TFaultKind::ShortReply;
    plan.Faults = {status, MakeFault(random, cut, kVerifyPacket)};
    plan.Kinds = {KindRow(TFaultKind::Status), KindRow(cut)};
}

TFaultPlan RandomFaultPlan(std::mt19937 &random) {
    unsigned total = 0;
    for (const TPlanRow &row : kPlans) total += row.Weight;
    unsigned pick = static_cast<unsigned>(random() % total);
    TFaultPlan plan;
    while (pick >= kPlans[plan.PlanIndex].Weight) pick -= kPlans[plan.PlanIndex++].Weight;
    switch (kPlans[plan.PlanIndex].Plan) {
        case TPlan::Single: {
            const std::size_t k = random() % kFaultKinds.size();
            plan.Faults.push_back(MakeFault(random, kFaultKinds[k].Kind, 1 + random() % kAutoPackets));
            plan.Kinds.push_back(k);
            break;
        }
        case TPlan::TwoOnOnePacket:
            AddTwoOnOnePacket(random, plan);
            break;
        case TPlan::VerifyMismatchCut:
            AddVerifyMismatchCut(random, plan);
            break;
    }
    return plan;
}

// ---- The rig -------------------------------------------------------------------------------------

class TSoakRig {
public:
    TSoakRig() {
        ResetDataModel();
        qputenv("QUENBY_DEV_DIR", devDir_.path().toLocal8Bit());
        boxsim::TBoxConfig config;
        config.statusPackets = true;  // the job reports behind the OK/NG counts
        QByteArray ini = "; box ports\n[Connection]\nTOTDEV=" + QByteArray::number(kChannels) + "\n";
        for (int ch = 0; ch < kChannels; ++ch) {
            boxes_.push_back(std::make_unique<boxsim::TBoxSim>(config));
            boxes_.back()->LinkAs(devDir_.path().toStdString(), "COM" + std::to_string(ch + 1));
            ini += "DEV" + QByteArray::number(ch + 1) + "=COM" + QByteArray::number(ch + 1) + "\n";
        }
        const QString dir = appDir_.path() + u'/';
        filesWritten_ = WriteFile(dir + "ConfigQbg.ini", ini) && WriteFile(dir + "QuenbyVQX.QFR", "QB2xFmWr");
        SetPrompts(&prompts_);
        window_ = std::make_unique<TProgrammerVQx>();
        window_->SetAppDir(dir);
        window_->SetArguments({});
    }
    ~TSoakRig() {
        window_->SpdBtnExitClick();
        window_.reset();
        SetPrompts(nullptr);
        ResetDataModel();
    }

    bool StartUp() {
        if (!filesWritten_) return false;
        window_->show();
        QTimer::singleShot(0, window_.get(), &TProgrammerVQx::FormShow);
        if (!RunUntil([] { return gFoundCount == kChannels; }, std::chrono::seconds(30))) return false;
        CountHostInput();
        return true;
    }
    // A 16 KB chip whose sequence starts with the blank check, and an image of random bytes.
    void LoadImage(std::mt19937 &random) {
        gChipFamily = '$';
        gChipSeries = 0x30;
        gFlashSizeKB = gChipFlashSizeKB = kFlashKB;
        gFlashStart = gDataRangeStart = 0;
        gFlashEnd = gDataRangeEnd = kImageLen - 1;
        for (std::size_t i = 0; i < kImageLen; ++i) gImageBuf[i] = static_cast<std::uint8_t>(random());
        gFileLoaded = gChipSelected = 1;
        window_->RefreshDataViews();
        image_.assign(gImageBuf.begin(), gImageBuf.begin() + kImageLen);
    }
    boxsim::TBoxSim &Box(int ch) { return *boxes_[static_cast<std::size_t>(ch)]; }
    // Blank chips, no faults left over, fresh records.
    void PrepareBoxes() {
        const std::vector<std::uint8_t> erased(kImageLen, 0xFF);
        for (auto &box : boxes_) {
            box->ClearFaults();
            box->Write(boxsim::TArea::Flash, 0, erased);
            box->ClearReceived();
            box->ClearTurnarounds();
        }
        for (int ch = 0; ch < kChannels; ++ch) {
            hostInBase_[ch] = hostIn_[ch];
            boxOutBase_[ch] = Box(ch).BytesOut();
        }
    }
    // A new box on the pulled box's port, and Find Device as the operator clicks it; true once
    // every box is found again.
    bool Replug(int ch) {
        boxsim::TBoxConfig config = Box(ch).Config();
        boxes_[static_cast<std::size_t>(ch)] = std::make_unique<boxsim::TBoxSim>(config);
        Box(ch).LinkAs(devDir_.path().toStdString(), "COM" + std::to_string(ch + 1));
        window_->BitBtnFindCOMClick();
        return RunUntil([] { return gFoundCount == kChannels; }, std::chrono::seconds(30));
    }
    bool FlashMatches(int ch) { return Box(ch).Read(boxsim::TArea::Flash, 0, kImageLen) == image_; }
    void StartAuto() { window_->Form().AutoProgram1->trigger(); }
    // Waits until no channel is busy, ticking the reply clock by hand while only silent boxes
    // hold channels. Box `pulled` (none when negative) is pulled on the way, once it has taken
    // kPullAfterPackets packets or once its channel has ended, whichever comes first; `early`
    // tells which.
    bool WaitIdle(int pulled, bool &early) {
        std::uint64_t traffic = Traffic();
        auto lastChange = std::chrono::steady_clock::now();
        bool pulledOut = pulled < 0;
        return RunUntil([&] { return pulledOut && !AnyBusy(); }, kRoundDeadline,
                        [&] {
                            if (!pulledOut) pulledOut = PullWhenDue(pulled, early);
                            const std::uint64_t now = Traffic();
                            if (now != traffic) {
                                traffic = now;
                                lastChange = std::chrono::steady_clock::now();
                            } else if (std::chrono::steady_clock::now() - lastChange > kStallBeforeTicking &&
                                       OnlyTimeOutsLeft()) {
                                for (int i = 0; i < 100; ++i) window_->Timer1Timer();
                                ++clockRuns_;
                            }
                        });
    }
    int ClockRuns() const { return clockRuns_; }
    const QStringList &PromptTexts() const { return prompts_.Texts; }

private:
    // Counts the bytes the host takes from each port, behind the window's own receiver.
    void CountHostInput() {
        for (int ch = 0; ch < kChannels; ++ch) {
            TComm *comm = gChannelComm[ch];
            comm->OnReceiveData = [this, ch, inner = comm->OnReceiveData](
                                      TComm *sender, const std::uint8_t *bytes, std::uint16_t len) {
                hostIn_[static_cast<std::size_t>(ch)] += len;
                inner(sender, bytes, len);
            };
        }
    }
    // The packet the host's step of channel `ch` waits on (Auto Program of the rig's chip).
    static boxsim::TCommand AwaitedCommand(int ch) {
        switch (gChannelStep[ch]) {
            case stBlankCheck:
                return {0x93, 0x05};
            case stErase:
                return {0x93, 0x03};
            case stProgram:
                return {0x95, gChannelBlockIndex[ch]};
            case stVerify:
                return {0x93, 0x55};
            default:
                return {-1, 0};
        }
    }
    // Only a channel that can get nothing more may be timed out: its box has answered every
    // packet it took (or is gone), the host has taken every byte the box wrote, and the box's last
    // packet is the one the host waits on. A slow line, a box or host thread waiting for the
    // processor, or bytes the kernel has yet to carry would otherwise answer into the next round.
    bool WaitsForTimeOut(int ch) const {
        const boxsim::TBoxSim &box = *boxes_[static_cast<std::size_t>(ch)];
        if (box.IsHungUp()) return true;
        const std::size_t i = static_cast<std::size_t>(ch);
        if (!box.Quiet() || hostIn_[i] - hostInBase_[i] != box.BytesOut() - boxOutBase_[i]) return false;
        const std::vector<boxsim::TCommand> taken = box.Commands();
        return !taken.empty() && taken.back() == AwaitedCommand(ch);
    }
    bool OnlyTimeOutsLeft() const {
        for (int ch = 0; ch < kChannels; ++ch) {
            if (gChannelBusy[ch] && !WaitsForTimeOut(ch)) return false;
        }
        return true;
    }
    bool PullWhenDue(int ch, bool &early) {
        const bool taken = Box(ch).ReceivedCount() >= kPullAfterPackets;
        if (!taken && gChannelBusy[ch]) return false;
        early = !taken;
        Box(ch).HangUp();
        return true;
    }
    std::uint64_t Traffic() const {
        std::uint64_t sum = 0;
        for (const auto &box : boxes_) sum += box->BytesIn() + box->BytesOut();
        return sum;
    }

    QTemporaryDir appDir_;
    QTemporaryDir devDir_;
    std::vector<std::unique_ptr<boxsim::TBoxSim>> boxes_;
    TCountingPrompts prompts_;
    std::unique_ptr<TProgrammerVQx> window_;
    std::vector<std::uint8_t> image_;
    bool filesWritten_ = false;
    int clockRuns_ = 0;
    std::array<std::uint64_t, kChannels> hostIn_{}, hostInBase_{}, boxOutBase_{};
};

// ---- One channel's result ------------------------------------------------------------------------

// What a channel's log lines of one round say.
struct TChannelLines {
    int Verified = 0;      // "Data verify success!"
    int Successed = 0;     // "Progrmming Completed : Successed!..."
    int ReportFailed = 0;  // "Progrmming Completed : Failed! ..."
    int Counts = 0;        // "OK=n, NG=m."
    int Other = 0;         // any other line: a failure's reason, or progress
};

const QStringList kProgressLines{
    QStringLiteral("Main Flash Programming Success!"),
};

std::array<TChannelLines, kChannels> SplitLines(const QStringList &lines) {
    static const QRegularExpression mark(QStringLiteral("^> \\d\\d:\\d\\d:\\d\\d C(\\d+): (.*)$"));
    std::array<TChannelLines, kChannels> out{};
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = mark.match(line);
        if (!m.hasMatch()) continue;
        const int ch = m.captured(1).toInt() - 1;
        if (ch < 0 || ch >= kChannels) continue;
        const QString text = m.captured(2);
        TChannelLines &c = out[static_cast<std::size_t>(ch)];
        if (text == QStringLiteral("Data verify success!")) {
            ++c.Verified;
        } else if (text.startsWith(QStringLiteral("Progrmming Completed : Successed!"))) {
            ++c.Successed;
        } else if (text.startsWith(QStringLiteral("Progrmming Completed : Failed!"))) {
            ++c.ReportFailed;
        } else if (text.startsWith(QStringLiteral("OK="))) {
            ++c.Counts;
        } else if (!kProgressLines.contains(text)) {
            ++c.Other;
        }
    }
    return out;
}

struct TTotals {
    long Rounds = 0, Faults = 0, Ok = 0, Failed = 0, ReportsOk = 0, ReportsNg = 0, NoReport = 0;
    long FalseOk = 0, Lost = 0, Unfinished = 0, HangUps = 0, HangUpsAfterEnd = 0;
    std::array<long, kFaultKinds.size()> ByKind{};
    std::array<long, kPlans.size()> ByPlan{};
};

// The counts each channel had when the round started.
struct TCountsBefore {
    std::array<std::int32_t, kChannels> Ok{}, Ng{};
    int Online = 0;
    void Take() {
        std::copy_n(gChannelOkCount.begin(), kChannels, Ok.begin());
        std::copy_n(gChannelNgCount.begin(), kChannels, Ng.begin());
        Online = gOnlineCounter;
    }
};

// Names the fault and prints the channel's lines of the round.
// The log lines of the round before, kept for the complaints.
QStringList gLastRoundLines;

void PrintChannelLines(const QStringList &lines, int ch) {
    const QString mark = QStringLiteral(" C%1: ").arg(ch + 1);
    for (const QString &line : lines) {
        if (line.contains(mark)) std::fprintf(stderr, "    %s\n", qPrintable(line));
    }
}

void Complain(int round, int ch, const char *what) {
    std::fprintf(stderr, "round %d, channel %d: %s\n", round, ch + 1, what);
    PrintChannelLines(gLogMemo->Lines(), ch);
    std::fprintf(stderr, "  the round before:\n");
    PrintChannelLines(gLastRoundLines, ch);
}

// Checks one channel's round; counts into `t`. `verifiedCount` adds up the host's successes.
void CheckChannel(TSoakRig &rig, int round, int ch, const TChannelLines &c, const TCountsBefore &before,
                  TTotals &t) {
    const int okDelta = gChannelOkCount[ch] - before.Ok[ch];
    const int ngDelta = gChannelNgCount[ch] - before.Ng[ch];
    const bool red = gChannelGauge[ch] && gChannelGauge[ch]->ForeColor() == kGaugeRed;
    const bool saidOk = c.Verified > 0 || okDelta > 0 || c.Successed > 0;
    if (saidOk && !rig.FlashMatches(ch)) {
        ++t.FalseOk;
        Complain(round, ch, "success reported for a chip that does not hold the image");
        std::fprintf(stderr, "  the box took:");
        for (const boxsim::TCommand &c : rig.Box(ch).Commands())
            std::fprintf(stderr, " %02X/%X", c.cmd, c.param);
        std::fprintf(stderr, "\n");
    }
    if (okDelta != c.Successed || ngDelta != c.ReportFailed || okDelta + ngDelta != c.Counts) {
        ++t.Lost;
        Complain(round, ch, "a job report's count and its log lines disagree");
    }
    // A verified chip turns red only when the box's own job report says it failed.
    if (c.Verified > 1 || (c.Verified == 1 && red && c.ReportFailed == 0)) {
        ++t.Lost;
        Complain(round, ch, "a verify success next to a failure");
    }
    if (c.Verified == 1) {
        ++t.Ok;
    } else if (red && c.Other > 0) {
        ++t.Failed;
    } else {
        ++t.Lost;
        Complain(round, ch, "ended with neither a success nor a logged failure");
    }
    t.ReportsOk += okDelta;
    t.ReportsNg += ngDelta;
    if (c.Verified == 1 && okDelta + ngDelta == 0) ++t.NoReport;
}

// Every this many rounds one box is pulled in the middle of its Auto Program and plugged in again.
constexpr int kHangUpEvery = 20;

// Arms about a third of the boxes with a random fault plan.
void InjectFaults(TSoakRig &rig, std::mt19937 &random, TTotals &t) {
    for (int ch = 0; ch < kChannels; ++ch) {
        if (random() % 3 != 0) continue;
        const TFaultPlan plan = RandomFaultPlan(random);
        for (const TFault &f : plan.Faults) rig.Box(ch).InjectFault(f);
        for (const std::size_t k : plan.Kinds) ++t.ByKind[k];
        ++t.ByPlan[plan.PlanIndex];
        ++t.Faults;
    }
}

// Job reports the host counted on `ch` this round.
int CountedReports(int ch, const TCountsBefore &before) {
    return gChannelOkCount[ch] - before.Ok[ch] + gChannelNgCount[ch] - before.Ng[ch];
}

bool RestartReached(TSoakRig &rig, int ch) {
    const std::vector<boxsim::TCommand> commands = rig.Box(ch).Commands();
    return std::any_of(commands.begin(), commands.end(),
                       [](const boxsim::TCommand &c) { return c.cmd == 0x86; });
}

// True when every box but `pulled` has had the job reports of this round's packets counted by
// the host, the report of a verified channel's restart included.
bool ReportsIn(TSoakRig &rig, const TCountsBefore &before, int pulled) {
    const std::array<TChannelLines, kChannels> lines = SplitLines(gLogMemo->Lines());
    for (int ch = 0; ch < kChannels; ++ch) {
        if (ch == pulled) continue;
        if (lines[static_cast<std::size_t>(ch)].Verified && !RestartReached(rig, ch)) return false;
        if (static_cast<std::size_t>(CountedReports(ch, before)) != rig.Box(ch).JobReports()) return false;
    }
    return true;
}

// Names every box whose reports the host did not count, or whose verified chip's restart never
// came.
void ComplainReports(TSoakRig &rig, int round, const TCountsBefore &before, int pulled, TTotals &t) {
    const std::array<TChannelLines, kChannels> lines = SplitLines(gLogMemo->Lines());
    for (int ch = 0; ch < kChannels; ++ch) {
        if (ch != pulled && lines[static_cast<std::size_t>(ch)].Verified && !RestartReached(rig, ch)) {
            ++t.Lost;
            Complain(round, ch, "a verified chip's restart never reached its box");
        }
        const std::size_t sent = rig.Box(ch).JobReports();
        if (ch == pulled || static_cast<std::size_t>(CountedReports(ch, before)) == sent) continue;
        ++t.Lost;
        const std::string what = "the box sent " + std::to_string(sent) +
                                 " job report(s), the host counted " +
                                 std::to_string(CountedReports(ch, before));
        Complain(round, ch, what.c_str());
    }
}

// Checks every channel's round and the online counter.
void CheckRound(TSoakRig &rig, int round, const TCountsBefore &before, TTotals &t) {
    const std::array<TChannelLines, kChannels> lines = SplitLines(gLogMemo->Lines());
    int verified = 0;
    for (int ch = 0; ch < kChannels; ++ch) {
        CheckChannel(rig, round, ch, lines[static_cast<std::size_t>(ch)], before, t);
        verified += lines[static_cast<std::size_t>(ch)].Verified;
    }
    if (gOnlineCounter - before.Online != verified) {
        ++t.Lost;
        std::fprintf(stderr, "round %d: the online counter moved by %d for %d verified chips\n", round,
                     gOnlineCounter - before.Online, verified);
    }
}

// One round; false when it did not end.
bool RunRound(TSoakRig &rig, int round, std::mt19937 &random, TTotals &t) {
    const int pulled = round % kHangUpEvery == kHangUpEvery / 2 ? static_cast<int>(random() % kChannels) : -1;
    rig.PrepareBoxes();
    InjectFaults(rig, random, t);
    TCountsBefore before;
    before.Take();
    rig.StartAuto();
    bool pulledEarly = false;
    if (!rig.WaitIdle(pulled, pulledEarly)) {
        ++t.Unfinished;
        std::fprintf(stderr, "round %d did not end\n", round);
        return false;
    }
    if (!RunUntil([&] { return ReportsIn(rig, before, pulled); }, kReportWait))
        ComplainReports(rig, round, before, pulled, t);
    CheckRound(rig, round, before, t);
    gLastRoundLines = gLogMemo->Lines();
    gLogMemo->Clear();
    ++t.Rounds;
    if (pulled < 0) return true;
    ++t.HangUps;
    t.HangUpsAfterEnd += pulledEarly ? 1 : 0;
    const bool found = rig.Replug(pulled);
    if (!found) {
        std::fprintf(stderr, "round %d: box %d not found again after its re-plug; boxes found: %d\n", round,
                     pulled + 1, static_cast<int>(gFoundCount));
        for (const QString &line : gLogMemo->Lines()) std::fprintf(stderr, "    %s\n", qPrintable(line));
    }
    gLogMemo->Clear();
    return found;
}

// Heap in use and resident size after each round.
struct TMemory {
    std::vector<long> HeapKB, RssKB;
    void Sample() {
        HeapKB.push_back(HeapInUseKB());
        RssKB.push_back(VmRssKB());
    }
    // Growth of the heap in use from the end of the warm-up to the last round beyond the slack.
    bool Grows() const {
        return static_cast<int>(HeapKB.size()) > kWarmUpRounds &&
               HeapKB.back() - HeapKB[kWarmUpRounds - 1] > kHeapSlackKB;
    }
};

void PrintMemory(const char *what, const std::vector<long> &kb) {
    if (static_cast<int>(kb.size()) <= kWarmUpRounds) return;
    std::printf("  %s: %.1f MB after round 1, %.1f MB after round %d, %.1f MB at the end, peak %.1f MB\n",
                what, kb.front() / 1024.0, kb[kWarmUpRounds - 1] / 1024.0, kWarmUpRounds, kb.back() / 1024.0,
                *std::max_element(kb.begin() + kWarmUpRounds, kb.end()) / 1024.0);
}

void PrintReport(unsigned seed, double seconds, const TSoakRig &rig, const TTotals &t,
                 const TMemory &memory) {
    std::printf(
        "soak: seed %u, %ld round(s) of Auto Program on %d channels, %.0f s, reply clock ticked by hand %d "
        "time(s)\n",
        seed, t.Rounds, kChannels, seconds, rig.ClockRuns());
    std::printf(
        "  faulty boxes: %ld, and %ld box(es) pulled mid-run and plugged in again (%ld once their channel "
        "had "
        "ended)\n",
        t.Faults, t.HangUps, t.HangUpsAfterEnd);
    for (std::size_t p = 0; p < kPlans.size(); ++p)
        std::printf("    %-29s %ld\n", kPlans[p].Name, t.ByPlan[p]);
    std::printf("  faults by kind:\n");
    for (std::size_t k = 0; k < kFaultKinds.size(); ++k)
        std::printf("    %-29s %ld\n", kFaultKinds[k].Name, t.ByKind[k]);
    std::printf(
        "  results: %ld OK (verified), %ld failed; job reports %ld OK, %ld NG, %ld verified without one\n",
        t.Ok, t.Failed, t.ReportsOk, t.ReportsNg, t.NoReport);
    std::printf("  false OK: %ld, lost results: %ld, rounds not ended: %ld, prompts: %lld\n", t.FalseOk,
                t.Lost, t.Unfinished, static_cast<long long>(rig.PromptTexts().size()));
    PrintMemory("heap in use", memory.HeapKB);
    PrintMemory("VmRSS", memory.RssKB);
    if (!memory.HeapKB.empty()) {
        std::printf(
            "  summary: seed %u, %ld rounds, %ld OK / %ld failed, reports %ld OK / %ld NG, false OK %ld, "
            "lost %ld, "
            "heap %.1f -> %.1f MB (%s), RSS %.1f -> %.1f MB, %.0f s\n",
            seed, t.Rounds, t.Ok, t.Failed, t.ReportsOk, t.ReportsNg, t.FalseOk, t.Lost,
            memory.HeapKB.front() / 1024.0, memory.HeapKB.back() / 1024.0, memory.Grows() ? "GROWS" : "flat",
            memory.RssKB.front() / 1024.0, memory.RssKB.back() / 1024.0, seconds);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1u;
    std::mt19937 random(seed);

    TSoakRig rig;
    if (!rig.StartUp()) {
        std::fprintf(stderr, "the window did not find every box\n");
        return 1;
    }
    rig.LoadImage(random);
    TTotals t;
    TMemory memory;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 1; round <= rounds; ++round) {
        if (!RunRound(rig, round, random, t)) break;
        memory.Sample();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PrintReport(seed, seconds, rig, t, memory);
    const bool failed = t.FalseOk > 0 || t.Lost > 0 || t.Unfinished > 0 || memory.Grows() ||
                        t.Rounds < rounds || !rig.PromptTexts().isEmpty();
    return failed ? 1 : 0;
}
