/*
 * Builds command packets into a channel's packet buffer and sends them. Most senders describe
 * their packet as a TPacketPlan: command, parameter, whether a settings block comes first, and a
 * slice of the image or config buffer. SendPlannedPacket builds the plan with BuildPlannedPacket
 * and hands the length to SendChannelFrame. Each build calls MakeSettingsBlock, so every packet
 * carries the current data model and new random bytes. The link-check frame and the restart packet
 * are written by hand instead.
 */
#include "link/CmdPackets.h"

#include <QByteArray>
#include <algorithm>

#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "link/EngineEdition.h"
#include "link/LogLines.h"
#include "link/ProjectBlock.h"
#include "link/RandomSource.h"
#include "link/SPCOMMA.h"

namespace quenby {
namespace {

constexpr char kImageRangeRefused[] = "Image address is out of buffer!";
// Copied after the command byte, so the hand-built restart packet holds 10 bytes.
constexpr std::array<std::uint8_t, 9> kRestartBody = {'R', 'E', 'S', 'T', 0xA8, 0x02, 0x00, 0x00, 0x00};
constexpr std::uint32_t kRowAlignMask = ~std::uint32_t{15};  // image data goes in 16-byte rows
constexpr std::uint16_t kBlockKBWrap = 4096;                 // program blocks wrap at 4 MB

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCountMax; }

// What one packet carries: header fields, whether the settings block comes first, and the
// bytes src[srcOffset .. srcOffset + count) after it.
struct TPacketPlan {
    std::uint8_t Cmd = 0;
    std::uint16_t Param = 0;
    bool Settings = false;
    std::span<const std::uint8_t> Src;
    std::uint64_t SrcOffset = 0;
    std::size_t Count = 0;
};

// Builds the planned packet in the channel's packet buffer; its length before the check word,
// or 0 (nothing written) when it cannot be built. A source range that leaves its buffer is
// logged on the channel.
std::uint16_t BuildPlannedPacket(const TPacketPlan &plan, int channel) {
    if (!IsChannel(channel)) return 0;
    // DataLen counts the settings block too; e.g. a settings-only command gives 64 data bytes in a
    // 72-byte packet, and a program block gives 4160 and 4168.
    const std::size_t dataLen = (plan.Settings ? kSettingsBlockLen : 0) + plan.Count;
    const std::size_t packetLen = kCmdHeaderLen + dataLen;
    // The frame size is checked before the source range, so an oversized packet is refused without
    // a log line; neither refusal writes anything.
    if (packetLen + kCmdCheckLen > kTxFrameBufSize) return 0;
    if (!RangeFits(plan.Src.size(), plan.SrcOffset, plan.Count)) {
        LogChannelLine(QString::fromLatin1(kImageRangeRefused), channel);
        return 0;
    }
    PutCmdHeader(plan.Cmd, plan.Param, static_cast<std::uint16_t>(dataLen), channel);
    std::size_t at = kCmdHeaderLen;
    if (plan.Settings) {
        FillSettingsBlock(at, channel);
        at += kSettingsBlockLen;
    }
    // The result is not checked because the source range and the frame size were both checked
    // above.
    CopyToBuffer(gTxFrameBuf[channel], at, plan.Src.subspan(plan.SrcOffset, plan.Count));
    return static_cast<std::uint16_t>(packetLen);
}

bool SendPlannedPacket(const TPacketPlan &plan, int channel) {
    const std::uint16_t len = BuildPlannedPacket(plan, channel);
    return len != 0 && SendChannelFrame(len, channel);
}

std::span<const std::uint8_t> ImageBytes() { return gImageBuf; }
std::span<const std::uint8_t> ConfigBytes() { return gConfigBuf; }

std::uint64_t ImageOffset(std::uint32_t flashStart, std::uint32_t blockKB) {
    // Aligns the start down to a 16-byte row and adds whole KB; e.g. flashStart 0x1234 with
    // blockKB 2 gives 0x1230 + 2048 = 0x1A30. The sum is done in 64 bits so it cannot wrap before
    // RangeFits sees it.
    return std::uint64_t{flashStart & kRowAlignMask} + std::uint64_t{blockKB} * 1024u;
}

// Cuts a UTF-8 text to at most `width` bytes without splitting a character.
QByteArray FieldBytes(const QString &text, std::size_t width) {
    QByteArray bytes = text.toUtf8();
    // Everything from the first NUL on is dropped, so an embedded 0 ends the field.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    if (static_cast<std::size_t>(bytes.size()) <= width) return bytes;
    qsizetype cut = static_cast<qsizetype>(width);
    while (cut > 0 && (static_cast<std::uint8_t>(bytes[cut]) & 0xC0) == 0x80) --cut;
    bytes.truncate(cut);
    return bytes;
}

}  // namespace

TSettingsBlock MakeSettingsBlock() {
    // Bytes 8-9 and 50-51 are never set, so they stay 0 from the value-initialised array.
    TSettingsBlock s{};
    std::uint8_t *p = s.data();
    p[0] = Edition().SettingsModeByte();
    p[1] = gChipFamily;
    p[2] = gChipSeries;
    p[3] = gChipSubType;
    p[4] = RandomByte();
    p[5] = gAutoDetect;
    p[6] = RandomByte();
    p[7] = RandomByte();
    PutLe16(p + 10, gFlashSizeKB);
    PutLe16(p + 12, gNvmSize);
    PutLe16(p + 14, gFlashPageSize);
    p[16] = gControlFlags;
    p[17] = gWriteAreaFlags;
    p[18] = gOpFlags;
    p[19] = gPowerFlags;
    PutLe16(p + 20, gLockWord);
    p[22] = gUicrPselReset0;
    p[23] = gUicrPselReset1;
    // The low byte of gLockWord appears a second time here, after the full word at bytes 20-21.
    p[24] = static_cast<std::uint8_t>(gLockWord);
    p[25] = gUicrNfcPins;
    PutLe16(p + 26, gPageCount);
    PutLe16(p + 28, gNvmStart);
    PutLe16(p + 30, static_cast<std::uint16_t>(gFlashStart));
    PutLe16(p + 32, gFlashCrc);
    PutLe16(p + 34, gFlashAcc);
    PutLe16(p + 36, gCfgCrc);
    PutLe16(p + 38, gCfgAcc);
    PutLe16(p + 40, gDataCrc32Lo);
    PutLe16(p + 42, gDataCrc32Hi);
    PutLe16(p + 44, gAuxCrc);
    PutLe16(p + 46, gAuxAcc);
    p[48] = gSettingsByte48;
    p[49] = gSettingsByte49;
    // gCcfgCrc32 is split: its low half goes to bytes 52-53 and its high half to bytes 62-63.
    PutLe16(p + 52, static_cast<std::uint16_t>(gCcfgCrc32));
    p[54] = gChipInTime;
    p[55] = gChipOffTime;
    p[56] = gPowerStableTime;
    p[57] = gSclkCode;
    p[58] = gUicrOptFlags;
    p[59] = gUicrRegOut0;
    PutLe16(p + 60, gFamilyParam);
    PutLe16(p + 62, static_cast<std::uint16_t>(gCcfgCrc32 >> 16));
    return s;
}

bool FillSettingsBlock(std::size_t offset, int channel) {
    if (!IsChannel(channel)) return false;
    const TSettingsBlock s = MakeSettingsBlock();
    // The block is built in a local first, so a refused offset leaves the packet buffer unchanged.
    return CopyToBuffer(gTxFrameBuf[channel], offset, s);
}

bool PutTextField(std::span<std::uint8_t> dst, const QString &text, std::size_t width) {
    if (dst.size() < width) return false;
    QByteArray bytes = FieldBytes(text, width);
    // An empty field, from an empty text or one that starts with NUL, is sent as a single '?'.
    if (bytes.isEmpty()) bytes = "?";
    // The whole field is zeroed before the copy, so every byte after the text is 0.
    std::fill_n(dst.begin(), width, std::uint8_t{0});
    std::copy_n(bytes.constData(), std::min<std::size_t>(bytes.size(), width), dst.begin());
    return true;
}

bool PutPacketText(const QString &text, std::size_t offset, std::size_t width, int channel) {
    // This range check keeps the subspan inside the buffer and lets PutTextField's size check
    // pass.
    if (!IsChannel(channel) || !RangeFits(kTxFrameBufSize, offset, width)) return false;
    return PutTextField(std::span<std::uint8_t>(gTxFrameBuf[channel]).subspan(offset, width), text, width);
}

bool PutCmdHeader(std::uint8_t cmd, std::uint16_t param, std::uint16_t dataLen, int channel) {
    if (!IsChannel(channel)) return false;
    std::uint8_t *p = gTxFrameBuf[channel].data();
    p[0] = cmd;
    PutLe16(p + 1, param);
    p[3] = gChipFamily;
    p[4] = gChipSeries;
    p[5] = gChipSubType;
    PutLe16(p + 6, dataLen);
    return true;
}

bool SendLinkCheckFrame(int channel) {
    if (!IsChannel(channel)) return false;
    TTxSlipBuf &slip = gTxSlipBuf[channel];
    // The frame already carries its SLIP delimiters, so it skips the packet buffer, the check word
    // and the encoding.
    std::copy(kLinkCheckFrame.begin(), kLinkCheckFrame.end(), slip.begin());
    TComm *comm = gChannelComm[channel];
    return comm != nullptr && comm->SendData(slip.data(), static_cast<std::uint16_t>(kLinkCheckFrame.size()));
}

bool SendNextDownloadPacket(int channel) {
    if (!IsChannel(channel)) return false;
    // Phase 0 sends the project block with a random parameter, phase 1 sends the image block at
    // the channel's current block index, and any higher phase sends the NVM block.
    switch (gChannelDownloadPhase[channel]) {
        case 0:
            return SendProjectBlock(cmdDownloadProject, RandomParam(), channel);
        case 1:
            return SendImageBlock(cmdDownloadImage, gChannelBlockIndex[channel], gFlashStart, channel);
        default:
            return SendNvmDownloadBlock(channel);
    }
}

bool SendImageBlock(std::uint8_t cmd, std::uint16_t blockKB, std::uint32_t flashStart, int channel) {
    return SendPlannedPacket(
        {cmd, blockKB, false, ImageBytes(), ImageOffset(flashStart, blockKB), kDataBlockLen}, channel);
}

bool SendNvmDownloadBlock(int channel) {
    return SendPlannedPacket(
        {cmdDownloadNvm, 0, false, ImageBytes(), ImageOffset(gNvmStart, 0), kDataBlockLen}, channel);
}

bool SendConfigDownloadBlock(std::uint8_t cmd, std::uint16_t param, int channel) {
    return SendPlannedPacket({cmd, param, false, ConfigBytes(), 0, kDataBlockLen}, channel);
}

bool SendCcxConfigBlock(int channel) {
    if (!IsChannel(channel)) return false;
    // The parameter is the channel's block total, sent with the download-image command.
    return SendPlannedPacket(
        {cmdDownloadImage, gChannelBlockTotal[channel], false, ConfigBytes(), 0, kDataBlockLen}, channel);
}

bool SendCmdWithSettings(std::uint8_t cmd, std::uint16_t param, int channel) {
    return SendPlannedPacket({cmd, param, true, {}, 0, 0}, channel);
}

bool SendRestartCmd(std::uint8_t cmd, int channel) {
    if (!IsChannel(channel)) return false;
    TTxFrameBuf &packet = gTxFrameBuf[channel];
    packet[0] = cmd;
    // Written by hand with no family fields or DataLen, unlike packets headed by PutCmdHeader.
    std::copy(kRestartBody.begin(), kRestartBody.end(), packet.begin() + 1);
    return SendChannelFrame(static_cast<std::uint16_t>(kRestartPacketLen - kCmdCheckLen), channel);
}

bool SendProgramBlock(std::uint8_t cmd, std::uint16_t blockKB, std::uint32_t flashStart, int channel,
                      std::uint16_t n) {
    // Only the image offset wraps: blockKB 4100 reads from 4 KB past the aligned start, while the
    // header still carries 4100.
    const std::uint64_t offset = ImageOffset(flashStart, blockKB % kBlockKBWrap);
    return SendPlannedPacket({cmd, blockKB, true, ImageBytes(), offset, n}, channel);
}

bool SendUicrWrite(int channel) {
    return SendPlannedPacket({cmdWriteUicr, 0, true, ConfigBytes(), 0, kWriteBlockLen}, channel);
}

bool SendCcfgWrite(int channel) {
    return SendPlannedPacket({cmdOperation, opWriteProtected, true, ConfigBytes(), 0, kDataBlockLen},
                             channel);
}

bool SendMxdNvrWrite(int channel) {
    const bool longNvr = gChipSubType >= kMxdLongNvrSubType;
    // Sub-type 32 and up sends 2048 config bytes from 0; lower sub-types send the 16 bytes at
    // 0x800.
    const std::size_t from = longNvr ? 0 : kMxdNvrShortStart;
    const std::size_t count = longNvr ? kWriteBlockLen : kMxdNvrShortLen;
    return SendPlannedPacket({cmdWriteUicr, 0, true, ConfigBytes(), from, count}, channel);
}

bool SendNvmWrite(int channel) {
    return SendPlannedPacket({cmdWriteNvm, 0, true, ImageBytes(), ImageOffset(gNvmStart, 0), kWriteBlockLen},
                             channel);
}

bool SendReadAddressCmd(std::uint8_t cmd, std::uint16_t op, int channel) {
    const std::uint16_t len = BuildPlannedPacket({cmd, op, true, {}, 0, 0}, channel);
    if (len == 0) return false;
    // Patched after the build so the read address and length replace settings bytes 32-37, which
    // MakeSettingsBlock filled with gFlashCrc, gFlashAcc and gCfgCrc, before the frame goes out.
    std::uint8_t *settings = gTxFrameBuf[channel].data() + kSettingsOffset;
    PutLe32(settings + kSetReadAddrStart, gReadAddrStart);
    PutLe16(settings + kSetReadAddrLen, gReadAddrLen);
    return SendChannelFrame(len, channel);
}

}  // namespace quenby
