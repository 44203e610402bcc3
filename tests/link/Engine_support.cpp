/*
 * Implements the rig's helpers. ChannelMessages and PlainLines split the shared log by its "Cn: "
 * channel mark, and TGaugeTrail forwards each setting to the real gauge while recording it.
 * LoadTestChip writes the chip descriptor and image globals the engine reads. EngineRig::SetUp
 * points QUENBY_DEV_DIR at a temporary directory, seeds the random source and puts a trail in
 * front of each channel's gauge. OpenChannels then links one simulated box per channel there and
 * routes each serial component's data into HandleChannelRxData. ReadyChannels adds identification
 * and clears every record, so a test starts from present, idle channels with empty logs. TearDown
 * closes the ports before dropping the boxes and restores the environment variable.
 */
#include "tests/link/Engine_support.h"

#include <QRegularExpression>
#include <algorithm>

#include "link/ChannelCommands.h"
#include "link/CmdPackets.h"
#include "link/EngineEdition.h"
#include "link/LogLines.h"
#include "link/RandomSource.h"
#include "link/RxPath.h"
#include "link/TextFormat.h"
#include "tests/common/EventLoopWait.h"

namespace quenby::test {

using boxsim::TCommand;

namespace {

// Saved in SetUp and restored, or unset again, in TearDown.
constexpr char kDevDirVariable[] = "QUENBY_DEV_DIR";
// A status packet step that only logs a line: the sync marker.
constexpr std::uint8_t kMarkerStep = 0x59;

// Built once and shared. Group 1 captures the channel number the log prints, which counts from 1.
const QRegularExpression &ChannelLinePattern() {
    static const QRegularExpression pattern(QStringLiteral("^> \\d\\d:\\d\\d:\\d\\d C(\\d+): "));
    return pattern;
}

}  // namespace

// Example: "> 12:00:01 C1: Chip Blank Checking...." is kept for channel 0 as "Chip Blank
// Checking....". Lines without the mark are skipped.
QStringList ChannelMessages(const ILogSink &log, int channel) {
    QStringList out;
    for (const QString &line : log.Lines()) {
        const auto m = ChannelLinePattern().match(line);
        if (m.hasMatch() && m.captured(1).toInt() == channel + 1) out.append(line.mid(m.capturedLength()));
    }
    return out;
}

QStringList PlainLines(const ILogSink &log) {
    QStringList out;
    for (const QString &line : log.Lines()) {
        if (!ChannelLinePattern().match(line).hasMatch()) out.append(line);
    }
    return out;
}

// Forwards the setting before recording it; Attach must have been called, since the gauge pointer
// starts null.
void TGaugeTrail::SetProgress(int value) {
    gauge_->SetProgress(value);
    trail_.append(QStringLiteral("p%1").arg(value));
}

void TGaugeTrail::SetMaxValue(int value) {
    gauge_->SetMaxValue(value);
    trail_.append(QStringLiteral("m%1").arg(value));
}

void LoadTestChip(const TTestChip &chip) {
    gChipFamily = chip.Family;
    gChipSeries = chip.Series;
    gChipSubType = chip.SubType;
    gFlashSizeKB = gChipFlashSizeKB = chip.FlashKB;
    // The range a load sets: '#' series 0x70 parts have their flash at 0x8000.
    gFlashStart = chip.Family == '#' && chip.Series == 0x70 ? 0x8000 : 0;
    // Example: a '#' series 0x70 chip of 16 KB covers 0x8000 to 0xBFFF, and a 16 KB '$' chip
    // covers 0 to 0x3FFF.
    gFlashEnd = gFlashStart + chip.FlashKB * 1024u - 1;
    gChipIsOtp = chip.Otp ? 1 : 0;
    gChipSelected = gFileLoaded = 1;
    for (std::size_t i = 0; i < chip.FlashKB * 1024u; ++i) {
        // Because 7 is odd, i*7 alone walks through all 256 byte values every 256 bytes. The i/251
        // term shifts the sequence so that it does not repeat with a period of 256.
        gImageBuf[gFlashStart + i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    // Since 13 is odd, every run of 256 bytes holds each value, starting at 0xC0.
    for (std::size_t i = 0; i < 4096; ++i) gConfigBuf[i] = static_cast<std::uint8_t>(0xC0 + i * 13);
}

// These values must match those ExpectBusyInAutoUntouched checks.
void MakeBusyInAuto(int channel) {
    gChannelBusy[channel] = 1;
    gChannelAuto[channel] = 1;
    gChannelStep[channel] = stProgram;
    gChannelTimeout[channel] = 321;
    gChannelBlockIndex[channel] = 40;
    gRxAccumLen[channel] = 77;
    gTxFrameBuf[channel][0] = cmdProgramBlock;
}

void ExpectBusyInAutoUntouched(int channel) {
    EXPECT_EQ(gChannelBusy[channel], 1) << "channel " << channel;
    EXPECT_EQ(gChannelAuto[channel], 1) << "channel " << channel;
    EXPECT_EQ(gChannelStep[channel], stProgram) << "channel " << channel;
    EXPECT_EQ(gChannelTimeout[channel], 321) << "channel " << channel;
    EXPECT_EQ(gChannelBlockIndex[channel], 40) << "channel " << channel;
    EXPECT_EQ(gRxAccumLen[channel], 77) << "channel " << channel;
    EXPECT_EQ(gTxFrameBuf[channel][0], cmdProgramBlock) << "channel " << channel;
}

boxsim::TFault StatusOn(int cmd, int param, std::uint8_t status) {
    return boxsim::TFault{.kind = boxsim::TFaultKind::Status, .cmd = cmd, .param = param, .status = status};
}

std::vector<std::uint8_t> ImageBytes(std::size_t offset, std::size_t len) {
    return {gImageBuf.begin() + static_cast<std::ptrdiff_t>(offset),
            gImageBuf.begin() + static_cast<std::ptrdiff_t>(offset + len)};
}

std::vector<std::uint8_t> FlashImage() { return ImageBytes(gFlashStart, gFlashSizeKB * 1024u); }

std::vector<std::uint8_t> ConfigBytes(std::size_t len) {
    return {gConfigBuf.begin(), gConfigBuf.begin() + static_cast<std::ptrdiff_t>(len)};
}

// One command per 4 KB block, with its KB index as parameter: 16 KB gives indices 0, 4, 8 and 12.
std::vector<TCommand> ProgramBlocks(std::uint16_t kb, int cmd) {
    std::vector<TCommand> out;
    for (std::uint16_t index = 0; index < kb; index = static_cast<std::uint16_t>(index + 4)) {
        out.push_back(TCommand{cmd, index});
    }
    return out;
}

std::vector<TCommand> Join(std::initializer_list<std::vector<TCommand>> parts) {
    std::vector<TCommand> out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The variable is set before any channel opens. The random seed makes runs repeatable, and each
// channel's gauge pointer is set to its trail, so engine settings are recorded while the fixture's
// gauge keeps the values.
void EngineRig::SetUp() {
    ModelFixture::SetUp();
    ASSERT_TRUE(devDir_.isValid());
    hadDevDir_ = qEnvironmentVariableIsSet(kDevDirVariable);
    previousDevDir_ = qgetenv(kDevDirVariable);
    qputenv(kDevDirVariable, devDir_.path().toLocal8Bit());
    SeedRandom(7);
    SetEngineWindow(&window);
    for (int ch = 0; ch < kChannelCountMax; ++ch) {
        Gauge(ch).Attach(&gauges[static_cast<std::size_t>(ch)]);
        gChannelGauge[ch] = &Gauge(ch);
    }
}

// Ports are closed before the boxes they talk to are destroyed.
void EngineRig::TearDown() {
    for (auto &comm : comms_) comm->ClosePort();
    comms_.clear();
    boxes_.clear();
    SetEngineWindow(nullptr);
    SetEdition(nullptr);
    if (hadDevDir_) {
        qputenv(kDevDirVariable, previousDevDir_);
    } else {
        qunsetenv(kDevDirVariable);
    }
    ModelFixture::TearDown();
}

// Box ch is linked in the rig's directory as "COM<ch+1>". Each receive callback captures its
// channel index, and the channel count is set only after every port is open.
void EngineRig::OpenChannels(int n, const boxsim::TBoxConfig &config) {
    for (int ch = 0; ch < n; ++ch) {
        const std::string name = "COM" + std::to_string(ch + 1);
        auto box = std::make_unique<boxsim::TBoxSim>(config);
        box->LinkAs(devDir_.path().toStdString(), name);
        auto comm = std::make_unique<TComm>();
        comm->SetCommName(QString::fromStdString(name));
        comm->SetBaudRate(1000000);
        comm->OnReceiveData = [ch](TComm *, const std::uint8_t *data, std::uint16_t len) {
            HandleChannelRxData(data, len, ch);
        };
        // Only counted: what the main window then does is its own business.
        comm->OnRequestHangup = [this, ch](TComm *) { ++hangups_[static_cast<std::size_t>(ch)]; };
        comm->OpenPort();
        gChannelComm[ch] = comm.get();
        boxes_.push_back(std::move(box));
        comms_.push_back(std::move(comm));
    }
    gChannelCount = static_cast<std::uint8_t>(n);
}

// Each box must have received at least one packet, the link check. The boxes' records, the trails
// and the log are then cleared so a test sees only its own traffic.
void EngineRig::ReadyChannels(int n, const boxsim::TBoxConfig &config) {
    OpenChannels(n, config);
    ASSERT_TRUE(IdentifyAll());
    for (int ch = 0; ch < n; ++ch) ASSERT_TRUE(WaitBoxReceived(ch, 1));
    for (int ch = 0; ch < n; ++ch) {
        Box(ch).ClearReceived();
        Gauge(ch).ClearTrail();
    }
    log.Clear();
}

void EngineRig::SetChipState(int channel, TChipState state) {
    // Blank needs no action. NotBlank writes a single 0x00 at flash offset 0.
    if (state == TChipState::NotBlank) Box(channel).Write(boxsim::TArea::Flash, 0, std::vector<std::uint8_t>{0x00});
    if (state == TChipState::Protected) Box(channel).SetChipProtected(true);
}

std::vector<TCommand> EngineRig::CommandsOf(int channel, std::size_t expected) {
    // Uses EXPECT, not ASSERT, so the record is returned even after a timeout.
    EXPECT_TRUE(WaitBoxReceived(channel, expected));
    return Box(channel).Commands();
}

void EngineRig::ExpectFlashProgrammed(int channel) {
    EXPECT_EQ(Box(channel).Read(boxsim::TArea::Flash, 0, gFlashSizeKB * 1024u), FlashImage())
        << "channel " << channel;
}

bool EngineRig::IdentifyAll() {
    // Every opened channel gets the link check before the loop waits, up to 10 s, for every
    // channel to be marked present.
    for (std::size_t ch = 0; ch < comms_.size(); ++ch) SendLinkCheckFrame(static_cast<int>(ch));
    return WaitUntil(
        [this] {
            for (std::size_t ch = 0; ch < comms_.size(); ++ch) {
                if (gChannelPresent[ch] != 1) return false;
            }
            return true;
        },
        std::chrono::seconds(10));
}

bool EngineRig::WaitIdle(std::chrono::milliseconds deadline) {
    return WaitUntil(
        [] { return std::none_of(gChannelBusy.begin(), gChannelBusy.end(), [](std::uint8_t b) { return b != 0; }); },
        deadline);
}

bool EngineRig::WaitBoxReceived(int channel, std::size_t count, std::chrono::milliseconds deadline) {
    return WaitUntil([&] { return Box(channel).ReceivedCount() >= count; }, deadline);
}

bool EngineRig::SyncWithBox(int channel) {
    // Static, so each call in the process expects a marker no earlier call used; a line left from
    // an earlier sync cannot satisfy the wait.
    static std::uint16_t marker = 0;
    ++marker;
    Box(channel).SendPacket(boxsim::MakeStatusPacket(kMarkerStep, 0, marker, 0));
    // The marker step logs this line with the packet's third field as the first number.
    const QString expected = FormatText("Current EEP Data CRC/ACC Sum : 0x%0.4x/0x%0.4x.", marker, 0);
    return WaitUntil([&] { return ChannelMessages(log, channel).contains(expected); }, std::chrono::seconds(10));
}

void EngineRig::StartDownload(int channel) {
    EXPECT_TRUE(StartChannelDownload(channel)) << "channel " << channel;
}

void EngineRig::StartAuto(int channel) { EXPECT_TRUE(StartChannelAuto(channel)) << "channel " << channel; }

void EngineRig::StartSingle(std::uint8_t step, std::uint16_t gaugeMax, int channel, bool (*send)(int)) {
    // The held bytes, Auto flag and step are reset before the send so that the reply is cut fresh
    // and handled under the chosen step.
    gRxAccumLen[channel] = 0;
    gChannelAuto[channel] = 0;
    gChannelStep[channel] = step;
    BeginChannelOp(gaugeMax, channel);
    send(channel);
}

}  // namespace quenby::test
