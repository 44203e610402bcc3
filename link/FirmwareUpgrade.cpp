#include "link/FirmwareUpgrade.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>

#include "link/BufferAccess.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/EngineEdition.h"
#include "link/FrameLayer.h"
#include "link/KeysSettings.h"
#include "link/LogLines.h"

namespace quenby {
namespace {

constexpr char kUpgradeStartText[] = "开始升级编程器固件......";
constexpr char kUpgradeDoneText[] = "Firmware Upgrade Completed!";
constexpr std::uint8_t kFwBlockFlags = 0x0F;

// Whether the upgrade running on a channel was started by the box's identification.
std::array<bool, kChannelCountMax> gUpgradeFromIdent{};

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCountMax; }

// The five header words after the version: K, then end address, two unused words and payload
// length, each stored XOR K. Returns false when the file cannot hold the payload it announces,
// the end address would take the blocks outside the image, or a block would start past the
// payload and send whatever the buffer holds there.
bool ReadHeaderWords(std::span<const std::uint8_t> file, std::uint32_t &sum) {
    const auto words = file.subspan(kFwKeyWordOffset);
    const std::uint16_t key = ReadWordSum(words, sum);
    gFwEndAddr = static_cast<std::uint16_t>(ReadWordSum(words.subspan(2), sum) ^ key);
    ReadWordSum(words.subspan(4), sum);
    ReadWordSum(words.subspan(6), sum);
    gFwPayloadLen = static_cast<std::uint16_t>(ReadWordSum(words.subspan(8), sum) ^ key);
    return file.size() >= FirmwareFileMinSize(gFwPayloadLen) && gFwEndAddr <= kFwEndAddrMax &&
           FirmwareBlocksInPayload(gFwEndAddr, gFwPayloadLen);
}

// Sums the scrambled payload, then writes its plain bytes from the buffer's start. Every group
// is read before it can be overwritten: the plain bytes trail the scrambled ones by the header.
void UnscramblePayload(std::span<const std::uint8_t> file, std::uint32_t &sum) {
    std::array<std::uint8_t, kFwKeyCycle> keys{};
    std::copy_n(file.begin() + kFwKeyAreaOffset, kFwKeyAreaLen, keys.begin());
    const std::size_t payload = FirmwarePayloadBytes(gFwPayloadLen);
    SumFileBytes(file.subspan(kFwPayloadOffset), sum, payload);
    for (std::size_t at = 0; at < payload; at += 4) {
        const std::size_t p = at % kFwKeyCycle;
        const std::uint8_t k[4] = {keys[p], keys[p + 1], keys[p], keys[p + 1]};
        for (std::size_t j = 0; j < 4; ++j) {
            gFirmwareFileBuf[at + j] =
                static_cast<std::uint8_t>(gFirmwareFileBuf[kFwPayloadOffset + at + j] ^ k[j]);
        }
    }
}

void SetGauge(int progress, int maxValue, int channel) {
    IGauge *gauge = gChannelGauge[channel];
    if (gauge == nullptr) return;
    gauge->SetMaxValue(maxValue);
    gauge->SetProgress(progress);
    gauge->SetForeColor(kGaugeBlue);
}

}  // namespace

void LoadFirmwareFileGen1(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        gFwFileValid = 0;
        return;
    }
    // One byte more than the buffer holds tells a file that is too long.
    const QByteArray bytes = file.read(static_cast<qint64>(kFirmwareFileBufSize) + 1);
    LoadFirmwareBytesGen1(
        {reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
}

void LoadFirmwareBytesGen1(std::span<const std::uint8_t> file) {
    // A file that does not fit the buffer, or cannot hold even an empty payload, is refused
    // before any field is read.
    if (file.size() > gFirmwareFileBuf.size() || file.size() < FirmwareFileMinSize(0)) {
        gFwFileValid = 0;
        return;
    }
    std::copy(file.begin(), file.end(), gFirmwareFileBuf.begin());
    const std::span<const std::uint8_t> held(gFirmwareFileBuf.data(), file.size());
    std::uint32_t sum = 0;
    QByteArray text;
    ReadMaskedText(held, sum, kFwMagicLen, text, FirmwareMagicMask());
    if (text != QByteArray(kFirmwareMagic)) {
        gFwFileValid = 0;
        return;
    }
    gFwFileValid = 1;
    gFwStartAddr = kFwStartAddr;
    CopyVersionSum(held.subspan(kFwVersionOffset), sum, kFwVersionLen);
    if (!ReadHeaderWords(held, sum)) {
        gFwFileValid = 0;
        return;
    }
    ReadMaskedText(held.subspan(kFwDescOffset), sum, kFwDescLen, text, FirmwareDescMask());
    SumFileBytes(held.subspan(kFwKeyAreaOffset), sum, kFwKeyAreaLen);
    UnscramblePayload(held, sum);
    const std::size_t tail = kFwPayloadOffset + FirmwarePayloadBytes(gFwPayloadLen);
    SumFileBytes(held.subspan(tail), sum, kFwTailLen);
    gFwFileValid = GetLe32(held.data() + tail + kFwTailLen) == sum ? 1 : 0;
}

void StartFirmwareUpgradeGen1(int channel, TFwUpgradeOrigin origin) {
    if (!IsChannel(channel) || gFwFileValid != 1) return;
    gUpgradeFromIdent[channel] = origin == TFwUpgradeOrigin::Identification;
    gChannelPresent[channel] = 1;
    gChannelStep[channel] = stFirmwareUpgrade;
    gChannelBusy[channel] = 1;
    gChannelTimeout[channel] = kFwUpgradeTimeout;
    gChannelBlockIndex[channel] = gFwStartAddr;
    gChannelBlockTotal[channel] =
        static_cast<std::uint16_t>((gFwEndAddr - gFwStartAddr) / kFwBlockAddrUnits + 1);
    SetGauge(2, gChannelBlockTotal[channel], channel);
    LogChannelLine(QString::fromUtf8(kUpgradeStartText), channel);
    SendFirmwareBlockGen1(gChannelBlockIndex[channel], channel);
}

void AdvanceFirmwareUpgradeGen1(std::uint8_t, int channel) {
    if (!IsChannel(channel)) return;
    if (IGauge *gauge = gChannelGauge[channel]) gauge->SetProgress(gauge->Progress() + 1);
    gChannelBlockIndex[channel] = static_cast<std::uint16_t>(gChannelBlockIndex[channel] + kFwBlockAddrUnits);
    if (gChannelBlockIndex[channel] < gFwEndAddr) {
        SendFirmwareBlockGen1(gChannelBlockIndex[channel], channel);
        return;
    }
    SendRestartCmd(cmdBoxRestart, channel);
    LogChannelLine(QString::fromLatin1(kUpgradeDoneText), channel);
    EndChannelOp(false, channel);
    // A box upgraded on identification was not counted then; it counts now, without a line.
    if (gUpgradeFromIdent[channel]) Edition().CountFoundBox();
    gUpgradeFromIdent[channel] = false;
}

bool SendFirmwareBlockGen1(std::uint16_t address, int channel) {
    if (!IsChannel(channel)) return false;
    auto &packet = gTxFrameBuf[channel];
    const auto offset = static_cast<std::uint16_t>(address - gFwStartAddr);
    const auto block = static_cast<std::uint8_t>(offset / kFwBlockAddrUnits);
    packet[0] = cmdFirmwareBlock;
    PutLe16(&packet[1], address);
    packet[3] = block;
    packet[4] = static_cast<std::uint8_t>(gChannelBlockTotal[channel]);
    packet[5] = kFwBlockFlags;
    PutLe16(&packet[6], static_cast<std::uint16_t>(kFwBlockDataLen));
    const TFirmwareKeyTable table = FirmwareKeyTable();
    const std::uint8_t k0 = table[block & 0xFE];
    const std::uint8_t k1 = table[(block & 0xFE) + 1];
    // Two image bytes per address unit; the source wraps inside the 64 KB image like the address.
    const std::uint32_t source = (std::uint32_t{offset} * 2) % kFirmwareFileBufSize;
    const auto image = [source](std::size_t i) {
        return gFirmwareFileBuf[(source + i) % kFirmwareFileBufSize];
    };
    std::uint8_t *data = packet.data() + kFwBlockHeaderLen;
    for (std::size_t i = 0; i < kFwBlockDataLen; i += 4) {
        data[i] = static_cast<std::uint8_t>(image(i) ^ k0);
        data[i + 1] = static_cast<std::uint8_t>(image(i + 1) ^ k1);
        data[i + 2] = static_cast<std::uint8_t>(image(i + 2) ^ k0);
        data[i + 3] = k1;
    }
    return SendChannelFrame(static_cast<std::uint16_t>(kFwBlockHeaderLen + kFwBlockDataLen), channel);
}

std::uint16_t ReadWordSum(std::span<const std::uint8_t> buf, std::uint32_t &sum) {
    if (buf.size() < 2) return 0;
    sum += buf[0] + buf[1];
    return GetLe16(buf.data());
}

void ReadMaskedText(std::span<const std::uint8_t> buf, std::uint32_t &sum, std::size_t len, QByteArray &text,
                    std::uint8_t mask) {
    len = std::min(len, buf.size());
    text.resize(static_cast<qsizetype>(len));
    for (std::size_t i = 0; i < len; ++i) {
        sum += buf[i];
        // A zero byte is stored as it stands, so a text shorter than its field keeps its end.
        text[static_cast<qsizetype>(i)] = static_cast<char>(buf[i] == 0 ? 0 : buf[i] ^ mask);
    }
}

void SumFileBytes(std::span<const std::uint8_t> buf, std::uint32_t &sum, std::size_t n) {
    n = std::min(n, buf.size());
    for (std::size_t i = 0; i < n; ++i) sum += buf[i];
}

void CopyVersionSum(std::span<const std::uint8_t> src, std::uint32_t &sum, std::size_t n) {
    gFwVersion.fill(0);
    n = std::min(n, src.size());
    SumFileBytes(src, sum, n);
    // The last character stays zero so the version always ends.
    std::memcpy(gFwVersion.data(), src.data(), std::min(n, gFwVersion.size() - 1));
}

}  // namespace quenby
