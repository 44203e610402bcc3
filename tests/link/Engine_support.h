#pragma once
// A rig for engine scenarios: channels whose serial components talk over pseudo-terminals to
// simulated boxes, a recording main window, and the few things the front end does to start an
// operation or to time one out. Each test builds what it needs from these pieces.

#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "link/EngineWindow.h"
#include "link/SPCOMMA.h"
#include "tests/boxsim/BoxSim.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {

// The parameter of a restart packet: 'R' 'E'.
inline constexpr std::uint16_t kRestartParam = 0x4552;

// Commands as the box records them.
inline constexpr boxsim::TCommand kBlankCheck{0x93, 0x05};
inline constexpr boxsim::TCommand kErase{0x93, 0x03};
inline constexpr boxsim::TCommand kVerify{0x93, 0x55};
inline constexpr boxsim::TCommand kWriteProtected{0x93, 0x53};
inline constexpr boxsim::TCommand kWriteUicr{0x99, 0};
inline constexpr boxsim::TCommand kWriteNvm{0x96, 0};
inline constexpr boxsim::TCommand kJobRestart{0x86, kRestartParam};
inline constexpr boxsim::TCommand kBoxRestart{0x8A, kRestartParam};

// A fault that answers `status` to the command `cmd` with `param`.
boxsim::TFault StatusOn(int cmd, int param, std::uint8_t status);

// Image bytes [offset, offset + len).
std::vector<std::uint8_t> ImageBytes(std::size_t offset, std::size_t len);
// The image of the chip's whole flash, from its flash start.
std::vector<std::uint8_t> FlashImage();
// The first len bytes of the option area.
std::vector<std::uint8_t> ConfigBytes(std::size_t len);

// The messages logged on `channel` ("> HH:mm:ss Cn: " taken off), oldest first.
QStringList ChannelMessages(const ILogSink &log, int channel);
// Lines of the log that carry no channel mark, as they stand.
QStringList PlainLines(const ILogSink &log);

// Stands in front of a channel's gauge and keeps every position and maximum the engine set, in
// order ("p5" for a position of 5, "m18" for a maximum of 18); the gauge behind it holds the
// values.
class TGaugeTrail final : public IGauge {
public:
    void Attach(IGauge *gauge) { gauge_ = gauge; }
    int Progress() const override { return gauge_->Progress(); }
    void SetProgress(int value) override;
    int MaxValue() const override { return gauge_->MaxValue(); }
    void SetMaxValue(int value) override;
    std::uint32_t ForeColor() const override { return gauge_->ForeColor(); }
    void SetForeColor(std::uint32_t colour) override { gauge_->SetForeColor(colour); }
    // The settings since the last ClearTrail(), blank-separated.
    QString Trail() const { return trail_.join(u' '); }
    void ClearTrail() { trail_.clear(); }

private:
    IGauge *gauge_ = nullptr;
    QStringList trail_;
};

// A main window that remembers what the engine asked of it.
class TRecordingWindow final : public IEngineWindow {
public:
    void StepOnlineSerialNumber() override { ++SerialSteps; }
    void ShowOnlineCounter(const QString &text) override { OnlineCounterText = text; }
    void ShowInfoPanel(const QString &caption) override { InfoPanel = caption; }
    void EnableGauge(int channel) override { EnabledGauges.push_back(channel); }
    bool WriteUicrBoxChecked() const override { return UicrBoxChecked; }
    void ShowFirstViewPage() override { ++FirstPageShown; }

    int SerialSteps = 0;
    int FirstPageShown = 0;
    QString OnlineCounterText;
    QString InfoPanel;
    std::vector<int> EnabledGauges;
    bool UicrBoxChecked = false;
};

// Puts `channel` in the middle of an Auto sequence's programming with a reply half received:
// busy, Auto, step 7, time-out 321, block 40, 77 bytes received, a program block last built.
void MakeBusyInAuto(int channel);
// Expects `channel` exactly as MakeBusyInAuto left it.
void ExpectBusyInAutoUntouched(int channel);

// What the chip in a box's socket is like.
enum class TChipState { Blank, NotBlank, Protected };

// The chip the scenarios run on, set by hand as the chip choice would.
struct TTestChip {
    std::uint8_t Family = '$';
    std::uint8_t Series = 0x30;
    std::uint8_t SubType = 0;
    std::uint16_t FlashKB = 16;
    bool Otp = false;
};

// Sets the chip descriptor with the chip's own flash start (0x8000 for '#' series 0x70, else 0)
// and fills the image over the chip's flash and the option area with patterns that hold every
// byte value (0xC0 and 0xDB included).
void LoadTestChip(const TTestChip &chip);

// The program block commands of a whole flash of `kb` KB.
std::vector<boxsim::TCommand> ProgramBlocks(std::uint16_t kb, int cmd = 0x95);
// Concatenates command lists.
std::vector<boxsim::TCommand> Join(std::initializer_list<std::vector<boxsim::TCommand>> parts);

class EngineRig : public ModelFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens channels 0..n-1, each to a box of its own with `config`; gChannelCount := n.
    void OpenChannels(int n, const boxsim::TBoxConfig &config = {});
    // Opens n channels with boxes of `config` and identifies them; the log, the gauge trails and
    // the boxes' records start empty afterwards.
    void ReadyChannels(int n, const boxsim::TBoxConfig &config = {});
    // Puts a chip of `state` into the socket of box `channel`.
    void SetChipState(int channel, TChipState state);
    // The box's record once it holds `expected` packets (a failed expectation at the deadline).
    std::vector<boxsim::TCommand> CommandsOf(int channel, std::size_t expected);
    // Expects the box's flash to hold the chip's image: the box keeps block n at n KB of its
    // flash, the image at the flash start + n KB.
    void ExpectFlashProgrammed(int channel);
    // Sends the link check on every open channel and waits until each box is present.
    bool IdentifyAll();
    // Runs the event loop until no channel is busy.
    bool WaitIdle(std::chrono::milliseconds deadline = std::chrono::seconds(30));
    // Runs the event loop until box `channel` has received at least `count` packets.
    bool WaitBoxReceived(int channel, std::size_t count,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Has box `channel` send a status packet and waits until the host has logged it, so that
    // everything the box sent before has been handled.
    bool SyncWithBox(int channel);

    // The Download command's start of one present idle channel.
    void StartDownload(int channel);
    // Auto Program's first step on one present idle channel (chosen by the chip).
    void StartAuto(int channel);
    // A single operation: step, arm, then `send`.
    void StartSingle(std::uint8_t step, std::uint16_t gaugeMax, int channel, bool (*send)(int));

    boxsim::TBoxSim &Box(int channel) { return *boxes_[static_cast<std::size_t>(channel)]; }
    TComm &Comm(int channel) { return *comms_[static_cast<std::size_t>(channel)]; }
    // Hang-ups the serial component of `channel` reported.
    int Hangups(int channel) const { return hangups_[static_cast<std::size_t>(channel)]; }
    // The gauge of `channel`, with its trail.
    TGaugeTrail &Gauge(int channel) { return trails_[static_cast<std::size_t>(channel)]; }

    TRecordingWindow window;

private:
    QTemporaryDir devDir_;
    QByteArray previousDevDir_;
    bool hadDevDir_ = false;
    std::vector<std::unique_ptr<boxsim::TBoxSim>> boxes_;
    std::vector<std::unique_ptr<TComm>> comms_;
    std::array<int, kChannelCountMax> hangups_{};
    std::array<TGaugeTrail, kChannelCountMax> trails_;
};

}  // namespace quenby::test
