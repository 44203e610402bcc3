/*
 * Routes each checked reply of a channel to the handler of the channel's current step, which
 * either sends the next packet, starts the next step of an Auto sequence, or ends the operation.
 * All per-channel state is kept in global arrays indexed by the channel: step, block index,
 * download phase, time-out and gauge. Step changes are driven by tables. TStepStarter rows set
 * gChannelStep, arm the channel, log and send one packet. TOptionBlock and TFollowOn rows pick the
 * first action that applies, and kStepHandlers maps a step to its reply handler. Each starter sets
 * gChannelStep before it sends, because the reply is dispatched by that value.
 */
#include "link/OpStateMachine.h"

#include <algorithm>
#include <array>

#include "link/BufferAccess.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/EngineEdition.h"
#include "link/EngineWindow.h"
#include "link/FirmwareUpgrade.h"
#include "link/FrameLayer.h"
#include "link/HdlReadBack.h"
#include "link/HdlRxInfoPkt.h"
#include "link/LogLines.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {


// Box statuses the handlers tell apart.
constexpr std::uint8_t kStatusReadProtected = 0x10;
// Either read-protected status turns an Auto blank check into an erase, but only this one also
// counts as success for a protected write.
constexpr std::uint8_t kStatusReadProtected2 = 0x13;
constexpr std::uint8_t kStatusNotBlank = 0x15;
// Verification reports this when the chip's check values differ from the buffer's, and the reply
// may then carry the chip's values.
constexpr std::uint8_t kStatusChipChecksum = 0x34;

// A failed verification's data reply: the result, a word not used, the chip's check value and
// the chip's byte sum.
constexpr std::size_t kVerifyChipCrcData = 2;
constexpr std::size_t kVerifyChipSumData = 4;
// The byte sum at offset 4 ends at byte 6, so a reply needs the header, 6 data bytes and the check
// to hold both values.
constexpr std::size_t kVerifyMismatchDataLen = 6;

// Guards the per-channel array indexing that every entry point below does.
bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCountMax; }

QString Text(const char *text) { return QString::fromUtf8(text); }

void Log(const char *text, int channel) { LogChannelLine(Text(text), channel); }

// A channel may have no gauge, in which case the progress is skipped.
void SetGaugeProgress(int value, int channel) {
    if (IGauge *gauge = gChannelGauge[channel]) gauge->SetProgress(value);
}

// Ends with the error flag cleared and reports no code, unlike Fail, which ends flagged and then
// reports the status.
void End(int channel) { EndChannelOp(false, channel); }

void Fail(std::uint8_t status, int channel) {
    EndChannelOp(true, channel);
    ReportResultCode(status, channel);
}

// Only the value 1 counts as Auto; any other value takes the single-step branches.
bool IsAuto(int channel) { return gChannelAuto[channel] == 1; }

// Shared by the option-block table and the TI follow-ons, so both pick the same two series.
bool SeriesIsCcx() { return gChipSeries == 0x60 || gChipSeries == 0x64; }

// Sends the job restart before ending the operation. It is the last TI and other follow-on, and it
// also ends a protected write.
void RestartJobAndEnd(int channel) {
    SendRestartCmd(cmdJobRestart, channel);
    End(channel);
}

// Sends the block at gChannelBlockIndex as it stands; HandleProgramReply advances that index by
// kBlockStepKB per acknowledged block.
bool SendNextProgramBlock(int channel) {
    return SendProgramBlock(cmdProgramBlock, gChannelBlockIndex[channel], gFlashStart, channel, kDataBlockLen);
}

// ---- Step starters ----------------------------------------------------------------------------

struct TStepStarter {
    TChannelStep Step;
    std::uint16_t GaugeMax;
    const char *Text;
    // When true, the text is logged before BeginChannelOp, otherwise after; only the two
    // protected-write starters set it.
    bool LogBeforeArm;
    bool (*Send)(int channel);
};

constexpr TStepStarter kVerifyStarter{stVerify, 2000, "Programming success,do data verification......", false,
                                      [](int ch) { return SendCmdWithSettings(cmdOperation, opVerify, ch); }};
constexpr TStepStarter kNvmStarter{stNvmWrite, 300, "Write chip NVM Data ......", false, SendNvmWrite};
constexpr TStepStarter kUicrStarter{stUicrWrite, 300, "Write chip UICR data......", false, SendUicrWrite};
// Both protected starters share stProtectedWrite, so either reply is judged by
// HandleProtectedWriteReply, but this one sends the settings operation while the other sends a
// UICR write.
constexpr TStepStarter kProtectedDataStarter{
    stProtectedWrite, 500, "Write chip protected data......", true,
    [](int ch) { return SendCmdWithSettings(cmdOperation, opWriteProtected, ch); }};
constexpr TStepStarter kProtectedUicrStarter{stProtectedWrite, 500, "Write chip protected data......", true,
                                             SendUicrWrite};
constexpr TStepStarter kMxdNvrStarter{stMxdNvrWrite, 300, "Write MXDxx NVR Data......", false, SendMxdNvrWrite};
// Reuses stUicrWrite, so the CCFG reply goes to HandleUicrWriteReply and logs its UICR text.
constexpr TStepStarter kCcfgStarter{stUicrWrite, 300, "Write CC26x Configuration Page Data......", false,
                                    SendCcfgWrite};

// Order: the step is set first, then the channel is armed with GaugeMax, the text is logged on the
// side chosen by LogBeforeArm, and one packet is sent.
void RunStarter(const TStepStarter &starter, int channel) {
    if (!IsChannel(channel)) return;
    gChannelStep[channel] = starter.Step;
    if (starter.LogBeforeArm) Log(starter.Text, channel);
    BeginChannelOp(starter.GaugeMax, channel);
    if (!starter.LogBeforeArm) Log(starter.Text, channel);
    starter.Send(channel);
}

// Erase after a blank check in an Auto sequence.
void StartAutoErase(const char *text, int channel) {
    // The erase reply goes to HandleEraseReply, which in Auto continues with main flash
    // programming.
    Log(text, channel);
    gChannelStep[channel] = stErase;
    BeginChannelOp(500, channel);
    SendCmdWithSettings(cmdOperation, opErase, channel);
}

// Main flash programming from block 0 in an Auto sequence.
void StartAutoProgram(const char *text, int channel) {
    gChannelStep[channel] = stProgram;
    // The gauge maximum is the flash size in KB, matching the block index, which counts KB.
    BeginChannelOp(gFlashSizeKB, channel);
    Log(text, channel);
    SendNextProgramBlock(channel);
}

// ---- Download ---------------------------------------------------------------------------------

// The option-area block that follows the image, first that applies.
struct TOptionBlock {
    bool (*Applies)();
    const char *Text;
    bool (*Send)(int channel);
};

// Row order matters: the first row that applies wins, so at most one option block follows the
// image. NVM data comes before the TI CCx page, which comes before the Nordic UICR/OTP block.
constexpr std::array<TOptionBlock, 3> kOptionBlocks{{
    {[] { return gOptNvmData == 1; }, "Download NVM Data......", SendNextDownloadPacket},
    {[] { return gChipFamily == kFamilyTi && SeriesIsCcx(); }, "Download CCx Configuration Data......",
     SendCcxConfigBlock},
    {[] { return gChipFamily == kFamilyNordic && gChipSeries != 0x30; }, "Download UICR/OTP Data......",
     [](int ch) { return SendConfigDownloadBlock(cmdDownloadNvm, 0, ch); }},
}};

// Ends the operation before asking the box to restart.
void FinishDownload(int channel) {
    End(channel);
    Log("Download Success!", channel);
    SendRestartCmd(cmdBoxRestart, channel);
}

// Setting dpOptionBlock makes the next download reply take the default branch of
// HandleDownloadReply and finish. For example, a Nordic chip of series 0x20 with gOptNvmData 0
// sends the UICR/OTP block, and its acknowledgement then ends the download.
void AfterImageBlocks(int channel) {
    for (const TOptionBlock &block : kOptionBlocks) {
        if (!block.Applies()) continue;
        gChannelDownloadPhase[channel] = dpOptionBlock;
        Log(block.Text, channel);
        block.Send(channel);
        return;
    }
    FinishDownload(channel);
}

// ---- Verification follow-on writes ------------------------------------------------------------

struct TFollowOn {
    bool (*Applies)();
    void (*Start)(int channel);
};

// The last row always applies, so one Start runs for every TI chip. Series 0x64 gets the CCFG
// write, 0x10 the protected UICR write, and 0x30 only the job restart.
constexpr std::array<TFollowOn, 4> kTiFollowOns{{
    {[] { return gChipSeries == 0x90; }, StartWriteMxdNvr},
    {SeriesIsCcx, StartWriteCcfg},
    {[] { return gChipSeries < 0x30; }, StartWriteProtectedUicr},
    {[] { return true; }, RestartJobAndEnd},
}};

// The first row follows the main window's UICR check box. A UICR write started here may itself
// chain the protected write when gOptWriteProtected is 1, whatever the series.
constexpr std::array<TFollowOn, 3> kOtherFollowOns{{
    {[] { return EngineWindow().WriteUicrBoxChecked(); }, StartWriteUicr},
    {[] { return gChipSeries >= 0x20 && gOptWriteProtected == 1; }, StartWriteProtectedData},
    {[] { return true; }, RestartJobAndEnd},
}};

template <std::size_t N>
void RunFirstFollowOn(const std::array<TFollowOn, N> &rows, int channel) {
    for (const TFollowOn &row : rows) {
        if (row.Applies()) {
            row.Start(channel);
            return;
        }
    }
}

void AfterAutoVerify(int channel) {
    // Counts every successful Auto verification and shows the count before the follow-on write
    // starts.
    ++gOnlineCounter;
    EngineWindow().ShowOnlineCounter(FormatText("OnLine Counter: %d", gOnlineCounter));
    if (gChipFamily == kFamilyTi) {
        RunFirstFollowOn(kTiFollowOns, channel);
    } else {
        RunFirstFollowOn(kOtherFollowOns, channel);
    }
}

// The box's check values of a failed verification next to the buffer's; a reply too short to
// carry them fails as a damaged packet.
void ReportChecksumMismatch(std::uint16_t len, int channel) {
    // A reply too short to reach the sum word fails as a damaged packet rather than reading past
    // the data.
    if (len < kCmdHeaderLen + kVerifyMismatchDataLen + kCmdCheckLen) {
        Fail(kReplyChecksumError, channel);
        return;
    }
    if (IGauge *gauge = gChannelGauge[channel]) gauge->SetForeColor(kGaugeRed);
    const std::uint8_t *data = gTxFrameBuf[channel].data() + kCmdHeaderLen;
    // The box sends the sum negated, so negating it back gives the plain sum to compare with
    // gFlashAcc. For example, a word of 0xFF00 becomes 0x0100.
    const auto chipSum = static_cast<std::uint16_t>(-GetLe16(data + kVerifyChipSumData));
    LogChannelLine(FormatText("Current Buffer Checksum is: 0x%0.4x, 0x%0.4x.", gFlashAcc, gFlashCrc), channel);
    LogChannelLine(
        FormatText("Read out Chip Checksum is : 0x%0.4x, 0x%0.4x.", chipSum, GetLe16(data + kVerifyChipCrcData)),
        channel);
    // The check values are logged before the operation ends with the mismatch status.
    Fail(kStatusChipChecksum, channel);
}

// ---- Dispatch ---------------------------------------------------------------------------------

// Replies during a box firmware upgrade (step 160) belong to the upgrade unit.
void DispatchFirmwareUpgradeReply(std::uint8_t status, std::uint16_t, int channel) {
    AdvanceFirmwareUpgradeGen1(status, channel);
}

// The bar-code data write (step 85) ends on the box's completion status packet, not on a reply.
void IgnoreBarcodeWriteReply(std::uint8_t, std::uint16_t, int) {}

struct TStepHandler {
    std::uint8_t Step;
    void (*Handle)(std::uint8_t status, std::uint16_t len, int channel);
};

// Handlers that need no length are wrapped to drop it. The stIdle row is null, so idle replies,
// like those of any unlisted step, fall through to the status-packet handling.
constexpr std::array<TStepHandler, 17> kStepHandlers{{
    {stDownload, [](std::uint8_t s, std::uint16_t, int ch) { HandleDownloadReply(s, ch); }},
    {stBlankCheck, [](std::uint8_t s, std::uint16_t, int ch) { HandleBlankCheckReply(s, ch); }},
    {stErase, [](std::uint8_t s, std::uint16_t, int ch) { HandleEraseReply(s, ch); }},
    {stProgram, [](std::uint8_t s, std::uint16_t, int ch) { HandleProgramReply(s, ch); }},
    {stVerify, HandleVerifyReply},
    {stUicrWrite, [](std::uint8_t s, std::uint16_t, int ch) { HandleUicrWriteReply(s, ch); }},
    {stProtectedWrite, [](std::uint8_t s, std::uint16_t, int ch) { HandleProtectedWriteReply(s, ch); }},
    {stMxdNvrWrite, [](std::uint8_t s, std::uint16_t, int ch) { HandleMxdNvrWriteReply(s, ch); }},
    {stNvmWrite, [](std::uint8_t s, std::uint16_t, int ch) { HandleNvmWriteReply(s, ch); }},
    {stReadFlash, HandleReadFlashReply},
    {stReadChipId, HandleChipIdReply},
    {stReadChipInfo, HandleChipInfoReply},
    {stReadNvm, HandleReadNvmReply},
    {stReadAddress, HandleReadAddressReply},
    {stBarcodeWrite, IgnoreBarcodeWriteReply},
    {stFirmwareUpgrade, DispatchFirmwareUpgradeReply},
    {stIdle, nullptr},
}};

}  // namespace

void HandleReplyPacket(std::uint16_t len, int channel) {
    if (!IsChannel(channel)) return;
    const auto &packet = gTxFrameBuf[channel];
    // Clamping the reported length keeps CheckReplyFrame within the buffer.
    len = static_cast<std::uint16_t>(std::min<std::size_t>(len, packet.size()));
    const std::uint8_t status = CheckReplyFrame(packet, len);
    const std::uint8_t step = gChannelStep[channel];
    // Only the blank-check and protected-write handlers ever see an error status; every other step
    // ends on it.
    if (!IsSuccessCode(status)) {
        if (step == stBlankCheck) {
            HandleBlankCheckReply(status, channel);
        } else if (step == stProtectedWrite) {
            HandleProtectedWriteReply(status, channel);
        } else {
            Fail(status, channel);
        }
        return;
    }
    const auto row = std::find_if(kStepHandlers.begin(), kStepHandlers.end(),
                                  [step](const TStepHandler &h) { return h.Step == step; });
    if (row == kStepHandlers.end() || row->Handle == nullptr) {
        // A reply in no running step may still be a status packet.
        Edition().HandleInfoPacket(channel);
        return;
    }
    row->Handle(status, len, channel);
}

// The status is not read, since HandleReplyPacket only passes success here.
void HandleDownloadReply(std::uint8_t, int channel) {
    if (!IsChannel(channel)) return;
    // Each acknowledged block re-arms the reply time-out.
    gChannelTimeout[channel] = kBlockRearmTicks;
    switch (gChannelDownloadPhase[channel]) {
        case dpProjectBlock:
            gChannelBlockIndex[channel] = 0;
            gChannelDownloadPhase[channel] = dpImageBlocks;
            SendNextDownloadPacket(channel);
            SetGaugeProgress(1, channel);
            return;
        case dpImageBlocks:
            // The index counts KB, at 4 per block. With a total of 16, the acknowledgements move
            // it 0, 4, 8, 12, 16, and at 16 the option blocks follow. The gauge shows index + 1.
            gChannelBlockIndex[channel] = static_cast<std::uint16_t>(gChannelBlockIndex[channel] + kBlockStepKB);
            SetGaugeProgress(gChannelBlockIndex[channel] + 1, channel);
            if (gChannelBlockIndex[channel] < gChannelBlockTotal[channel]) {
                SendNextDownloadPacket(channel);
            } else {
                AfterImageBlocks(channel);
            }
            return;
        // The reply to the option block, or to any phase other than the first two, finishes the
        // download.
        default:
            FinishDownload(channel);
            return;
    }
}

// Called for every status, both from the dispatch table and for error statuses.
void HandleBlankCheckReply(std::uint8_t status, int channel) {
    if (!IsChannel(channel)) return;
    const bool autoRun = IsAuto(channel);
    if (IsSuccessCode(status)) {
        if (autoRun) {
            StartAutoProgram("Chip is blank, starting programming......", channel);
        } else {
            Log("Current Chip is blank!", channel);
            End(channel);
        }
    } else if (status == kStatusReadProtected || status == kStatusReadProtected2) {
        if (autoRun) {
            StartAutoErase("Chip is Protected, Do Erasing......", channel);
        } else {
            Fail(status, channel);
        }
    } else if (status == kStatusNotBlank) {
        if (autoRun) {
            StartAutoErase("Chip is not blank, Do Erasing......", channel);
        } else {
            Log("Current Chip is not blank!", channel);
            // In a manual blank check, a not-blank chip ends the operation flagged as an error but
            // reports no result code.
            EndChannelOp(true, channel);
        }
    } else {
        Fail(status, channel);
    }
}

// A manual erase ends here; in Auto the erase moves straight on to programming, in the same way as
// StartAutoProgram.
void HandleEraseReply(std::uint8_t, int channel) {
    if (!IsChannel(channel)) return;
    Log("Chip has been erased!", channel);
    if (!IsAuto(channel)) {
        End(channel);
        return;
    }
    Log("Starting Data programming......", channel);
    gChannelStep[channel] = stProgram;
    BeginChannelOp(gFlashSizeKB, channel);
    SendNextProgramBlock(channel);
}

void HandleProgramReply(std::uint8_t, int channel) {
    if (!IsChannel(channel)) return;
    gChannelTimeout[channel] = kBlockRearmTicks;
    gChannelBlockIndex[channel] = static_cast<std::uint16_t>(gChannelBlockIndex[channel] + kBlockStepKB);
    // Unlike the download, the gauge shows the index itself. With a total of 8, the first reply
    // gives 4 and sends again, and the second gives 8 and finishes.
    SetGaugeProgress(gChannelBlockIndex[channel], channel);
    if (gChannelBlockIndex[channel] < gChannelBlockTotal[channel]) {
        SendNextProgramBlock(channel);
        return;
    }
    Log("Main Flash Programming Success!", channel);
    // The serial number steps once per finished programming, before any follow-on write.
    EngineWindow().StepOnlineSerialNumber();
    // NVM is written first, and its Auto reply leads on to verification. The UICR branch then
    // needs the edition's consent and ends in a protected write or an end, not in verification.
    if (gOptNvmData == 1) {
        StartWriteNvm(channel);
    } else if (gOptWriteUicr == 1 && Edition().WriteUicrAfterProgram()) {
        StartWriteUicr(channel);
    } else if (IsAuto(channel)) {
        StartVerify(channel);
    } else {
        End(channel);
    }
}

void HandleVerifyReply(std::uint8_t, std::uint16_t len, int channel) {
    if (!IsChannel(channel)) return;
    // The gauge is filled before the result is judged, so it ends full on success and on failure
    // alike.
    if (IGauge *gauge = gChannelGauge[channel]) gauge->SetProgress(gauge->MaxValue());
    // The result stands at data byte 0 in a status reply and in a data reply alike.
    const std::uint8_t result = gTxFrameBuf[channel][kCmdHeaderLen];
    if (IsSuccessCode(result)) {
        Log("Data verify success!", channel);
        if (IsAuto(channel)) {
            AfterAutoVerify(channel);
        } else {
            End(channel);
        }
    } else if (result == kStatusChipChecksum) {
        ReportChecksumMismatch(len, channel);
    } else {
        Fail(result, channel);
    }
}

// Also handles the CCFG page write, which shares this step. Without the protected option, the
// operation ends and the success status is reported.
void HandleUicrWriteReply(std::uint8_t status, int channel) {
    if (!IsChannel(channel)) return;
    Log("UICR Data write success!", channel);
    if (gOptWriteProtected == 1) {
        StartWriteProtectedData(channel);
        return;
    }
    End(channel);
    ReportResultCode(status, channel);
}

void HandleProtectedWriteReply(std::uint8_t status, int channel) {
    if (!IsChannel(channel)) return;
    // kStatusReadProtected2 counts as success here, and any other failure ends the operation.
    if (!IsSuccessCode(status) && status != kStatusReadProtected2) {
        Fail(status, channel);
        return;
    }
    Log("Protected data has been programmed!", channel);
    RestartJobAndEnd(channel);
}

// Ends the operation, then reports the reply's status.
void HandleMxdNvrWriteReply(std::uint8_t status, int channel) {
    if (!IsChannel(channel)) return;
    Log("MXDxx NVR Data write success!", channel);
    End(channel);
    ReportResultCode(status, channel);
}

void HandleNvmWriteReply(std::uint8_t, int channel) {
    if (!IsChannel(channel)) return;
    Log("NVM Data write success!", channel);
    if (IsAuto(channel)) {
        StartVerify(channel);
    } else {
        End(channel);
    }
}

// The starters need no channel check of their own, because RunStarter rejects bad channels.
void StartVerify(int channel) { RunStarter(kVerifyStarter, channel); }
void StartWriteNvm(int channel) { RunStarter(kNvmStarter, channel); }
void StartWriteUicr(int channel) { RunStarter(kUicrStarter, channel); }
void StartWriteProtectedData(int channel) { RunStarter(kProtectedDataStarter, channel); }
void StartWriteProtectedUicr(int channel) { RunStarter(kProtectedUicrStarter, channel); }
void StartWriteMxdNvr(int channel) { RunStarter(kMxdNvrStarter, channel); }
void StartWriteCcfg(int channel) { RunStarter(kCcfgStarter, channel); }

}  // namespace quenby
