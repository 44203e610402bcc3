/*
 * Turns each operator command into the first step on one programmer channel. Most commands are a
 * TChannelStart descriptor run by Start, which checks that the channel is present and idle and,
 * for steps that read the image, that the flash blocks fit the image buffer. It then empties the
 * receive count, sets the step and Auto flag, logs, arms the channel with the descriptor's gauge
 * maximum and sends the first packet. Write and read commands hand their step to state-machine
 * starters through StartWrite and StartRead. All state lives in the shared per-channel arrays,
 * indexed by channel.
 */
#include "link/ChannelCommands.h"

#include <cstdint>

#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/HdlReadBack.h"
#include "link/LogLines.h"
#include "link/OpStateMachine.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

constexpr std::uint8_t kSeriesCc85xx = 0x70;

constexpr char kImageRangeRefused[] = "Image address is out of buffer!";

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCountMax; }

// How the Auto flag of a started channel is left.
enum class TAutoFlag : std::uint8_t { Keep, Clear, Set };

// One command's first step on a channel.
struct TChannelStart {
    TChannelStep Step;
    // Called at start time rather than stored as a value, so the flash-based maxima follow the
    // gFlashSizeKB current when the command starts.
    std::uint16_t (*GaugeMax)();
    TAutoFlag Auto;
    const char *LogFormat;  // %d: the channel as the operator counts it
    bool (*Send)(int channel);
    bool ReadsImage;  // sends image blocks: the flash must lie within the image buffer
};

std::uint16_t FlashKB() { return gFlashSizeKB; }
std::uint16_t FlashKBPlus2() { return static_cast<std::uint16_t>(gFlashSizeKB + 2); }
template <std::uint16_t N>
std::uint16_t Fixed() {
    return N;
}

bool SendBlankCheck(int ch) { return SendCmdWithSettings(cmdOperation, opBlankCheck, ch); }
bool SendErase(int ch) { return SendCmdWithSettings(cmdOperation, opErase, ch); }
bool SendVerify(int ch) { return SendCmdWithSettings(cmdOperation, opVerify, ch); }
bool SendFirstProgramBlock(int ch) {
    return SendProgramBlock(cmdProgramBlock, 0, gFlashStart, ch, kDataBlockLen);
}

constexpr TChannelStart kDownload{stDownload,
                                  FlashKBPlus2,
                                  TAutoFlag::Keep,
                                  "Channel %d : Start to download data......",
                                  SendNextDownloadPacket,
                                  true};
constexpr TChannelStart kBlankCheck{stBlankCheck,     Fixed<1000>,
                                    TAutoFlag::Clear, "Chip %d : Do chip blank checking......",
                                    SendBlankCheck,   false};
constexpr TChannelStart kErase{stErase,   Fixed<500>, TAutoFlag::Clear, "Channel %d : Do chip erasing......",
                               SendErase, false};
constexpr TChannelStart kProgram{
    stProgram, FlashKB, TAutoFlag::Clear, "Channel %d : Do chip programming......", SendFirstProgramBlock,
    true};
constexpr TChannelStart kVerify{
    stVerify, Fixed<2000>, TAutoFlag::Clear, "Channel %d : Do chip verification......", SendVerify, false};
// Auto reads the image in its programming step whichever step it starts with.
constexpr TChannelStart kAutoProgram{stProgram,
                                     FlashKB,
                                     TAutoFlag::Set,
                                     "Channel %d : Start Auto-Programming, do Programming......",
                                     SendFirstProgramBlock,
                                     true};
// Auto reads the image later in its programming step, so unlike kErase this descriptor checks the
// image range before starting.
constexpr TChannelStart kAutoErase{
    stErase,   Fixed<500>, TAutoFlag::Set, "Channel %d : Start Auto-Programming, do chip erasing......",
    SendErase, true};
constexpr TChannelStart kAutoBlankCheck{
    stBlankCheck,   Fixed<1000>,
    TAutoFlag::Set, "Channel %d : Start Auto-Programming, do chip blank checking......",
    SendBlankCheck, true};

// The image offset one past the last byte the block senders take for the chip's flash.
std::uint64_t FlashBlocksEnd() {
    // A flash size of 0 is treated as 1 KB, so the last block index below is 0 instead of wrapping
    // around.
    const std::uint32_t total = gFlashSizeKB != 0 ? gFlashSizeKB : 1;
    // Rounds the last KB down to a block boundary; e.g. 512 KB with a 4 KB step gives 508, so the
    // end is the 16-byte-aligned start plus 508 KB plus one 4096-byte block.
    const std::uint32_t lastBlockKB = (total - 1) / kBlockStepKB * kBlockStepKB;
    // The sum is done in 64 bits, so a large start address cannot wrap before the comparison with
    // kImageBufSize.
    return std::uint64_t{gFlashStart & ~std::uint32_t{15}} + lastBlockKB * 1024ull + kDataBlockLen;
}

bool ImageRangeFits(int channel) {
    if (FlashBlocksEnd() <= kImageBufSize) return true;
    LogChannelLine(QString::fromLatin1(kImageRangeRefused), channel);
    return false;
}

// Every refusal happens before any channel state changes; once armed, it returns true whatever the
// first send returns.
bool Start(const TChannelStart &start, int channel) {
    if (!ChannelPresentIdle(channel)) return false;
    if (start.ReadsImage && !ImageRangeFits(channel)) return false;
    gRxAccumLen[channel] = 0;
    gChannelStep[channel] = start.Step;
    // Keep leaves gChannelAuto untouched; Clear writes 0 and Set writes 1.
    if (start.Auto != TAutoFlag::Keep) gChannelAuto[channel] = start.Auto == TAutoFlag::Set ? 1 : 0;
    // Logged as channel + 1, so channel 0 appears as 1.
    LogLine(FormatText(start.LogFormat, channel + 1));
    BeginChannelOp(start.GaugeMax(), channel);
    start.Send(channel);
    return true;
}

const TChannelStart &AutoFirstStep() {
    // One-time-programmable parts are neither blank-checked nor erased.
    if (gChipIsOtp == 1) return kAutoProgram;
    // Series 0x70 of the TI family skips the blank check and starts Auto with erase.
    if (gChipFamily == kFamilyTi && gChipSeries == kSeriesCc85xx) return kAutoErase;
    return kAutoBlankCheck;
}

// The write starters of the state machine set the step, arm and send; the command empties the
// receive count and clears the Auto flag of the channel it starts first.
bool StartWrite(void (*starter)(int channel), int channel) {
    if (!ChannelPresentIdle(channel)) return false;
    gRxAccumLen[channel] = 0;
    gChannelAuto[channel] = 0;
    starter(channel);
    return true;
}

// The read starters arm the channel and send; the command logs its line first.
bool StartRead(const char *logFormat, bool (*starter)(int channel), int channel) {
    if (!ChannelPresentIdle(channel)) return false;
    LogLine(FormatText(logFormat, channel + 1));
    // Unlike Start and StartWrite, this leaves the receive count and the Auto flag alone and
    // passes on the starter's result.
    return starter(channel);
}

}  // namespace

bool ChannelPresentIdle(int channel) {
    // The range is checked first so the per-channel arrays are never indexed out of bounds.
    return IsChannel(channel) && gChannelPresent[channel] == 1 && gChannelBusy[channel] == 0;
}

bool StartChannelDownload(int channel) { return Start(kDownload, channel); }
bool StartChannelAuto(int channel) { return Start(AutoFirstStep(), channel); }
bool StartChannelBlankCheck(int channel) { return Start(kBlankCheck, channel); }
bool StartChannelErase(int channel) { return Start(kErase, channel); }
bool StartChannelProgram(int channel) { return Start(kProgram, channel); }
bool StartChannelVerify(int channel) { return Start(kVerify, channel); }

bool StartChannelReadChipId(int channel) {
    return StartRead("Channel %d : Read Chip ID data......", StartReadChipId, channel);
}

bool StartChannelReadChipInfo(int channel) {
    return StartRead("Channel %d : Read Chip Info Memory......", StartReadChipInfo, channel);
}

bool StartChannelWriteUicr(int channel) {
    // The Nordic family gets the UICR write; every other family gets the MXD NVR write.
    return StartWrite(gChipFamily == kFamilyNordic ? StartWriteUicr : StartWriteMxdNvr, channel);
}

bool StartChannelWriteProtection(int channel) { return StartWrite(StartWriteProtectedData, channel); }
bool StartChannelWriteNvm(int channel) { return StartWrite(StartWriteNvm, channel); }

int StartPresentIdleChannels(bool (*starter)(int channel), int channelCount) {
    int count = 0;
    // Each present idle channel is counted before its starter runs, and the starter's result is
    // ignored, so a channel the starter refuses still counts.
    for (int ch = 0; ch < channelCount; ++ch) {
        if (!ChannelPresentIdle(ch)) continue;
        ++count;
        starter(ch);
    }
    return count;
}

}  // namespace quenby
