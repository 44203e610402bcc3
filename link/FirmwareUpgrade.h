#pragma once
// The programmer boxes' own firmware: the firmware file read and unscrambled once at start-up,
// and the upgrade of one channel's box, one 1 KB block of firmware address space per reply,
// ended by the box restart. The file layout and the keys are shared with the box firmware.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quenby {

// The text the firmware file's magic unmasks to.
inline constexpr char kFirmwareMagic[] = "QB2xFmWr";
// Firmware file layout (byte offsets and lengths).
inline constexpr std::size_t kFwMagicLen = 8;
inline constexpr std::size_t kFwVersionOffset = 10;
inline constexpr std::size_t kFwVersionLen = 22;
inline constexpr std::size_t kFwKeyWordOffset = 32;  // K, then end, two unused words, length, all XOR K
inline constexpr std::size_t kFwKeyWordCount = 5;
inline constexpr std::size_t kFwDescOffset = 42;
inline constexpr std::size_t kFwDescLen = 64;
inline constexpr std::size_t kFwKeyAreaOffset = 106;
inline constexpr std::size_t kFwKeyAreaLen = 3240;
inline constexpr std::size_t kFwPayloadOffset = 3346;
inline constexpr std::size_t kFwTailLen = 838;
inline constexpr std::size_t kFwSumLen = 4;
// Key bytes the payload groups cycle through (4 per group).
inline constexpr std::size_t kFwKeyCycle = 4096;
// The firmware address of the first block, and the highest end address a file may give: the
// blocks' image source (two bytes per address unit) must stay inside the 64 KB buffer.
inline constexpr std::uint16_t kFwStartAddr = 8192;
inline constexpr std::uint32_t kFwEndAddrMax = 40960;
// Firmware address units per block, and the block's data bytes.
inline constexpr std::uint16_t kFwBlockAddrUnits = 1024;
inline constexpr std::size_t kFwBlockDataLen = 2048;
inline constexpr std::size_t kFwBlockHeaderLen = 8;
// Reply time-out of a started upgrade, in 10 ms ticks.
inline constexpr std::uint16_t kFwUpgradeTimeout = 500;

// The payload bytes a file of payload length `payloadLen` carries (whole groups of 16).
constexpr std::size_t FirmwarePayloadBytes(std::uint16_t payloadLen) {
    return (payloadLen + 15u) / 16u * 16u;
}
// The shortest file with that payload length: header, key area, payload, tail and sum.
constexpr std::size_t FirmwareFileMinSize(std::uint16_t payloadLen) {
    return kFwPayloadOffset + FirmwarePayloadBytes(payloadLen) + kFwTailLen + kFwSumLen;
}
// The blocks an upgrade to end address `endAddr` sends: one per 1024 address units below it.
constexpr std::size_t FirmwareBlocksSent(std::uint16_t endAddr) {
    return endAddr <= kFwStartAddr ? 0
                                   : (endAddr - kFwStartAddr + kFwBlockAddrUnits - 1u) / kFwBlockAddrUnits;
}
// Whether every block of an upgrade to `endAddr` takes bytes of a payload of length `payloadLen`:
// block n sends the 2048 image bytes from n * 2048.
constexpr bool FirmwareBlocksInPayload(std::uint16_t endAddr, std::uint16_t payloadLen) {
    const std::size_t blocks = FirmwareBlocksSent(endAddr);
    return blocks > 0 && (blocks - 1) * kFwBlockDataLen < FirmwarePayloadBytes(payloadLen);
}

// Who started an upgrade: only one started by identification counts its box as found at the end.
enum class TFwUpgradeOrigin { Command, Identification };

// Reads the firmware file `fileName` and checks it (LoadFirmwareBytesGen1); gFwFileValid is 0
// when it cannot be read.
void LoadFirmwareFileGen1(const QString &fileName);
// Checks the firmware file held in `file` and unscrambles its image into gFirmwareFileBuf;
// sets gFwFileValid, and on a good magic gFwVersion, gFwStartAddr, gFwEndAddr and gFwPayloadLen.
void LoadFirmwareBytesGen1(std::span<const std::uint8_t> file);

// Starts the upgrade of channel `channel` (0..11): present, busy, step 160, first block sent.
// Does nothing without a valid firmware file.
void StartFirmwareUpgradeGen1(int channel, TFwUpgradeOrigin origin = TFwUpgradeOrigin::Command);
// One successful reply of the upgrade on `channel`: the next block, or after the last one the
// box restart and the successful end.
void AdvanceFirmwareUpgradeGen1(std::uint8_t status, int channel);
// Builds the block at firmware address `address` in the channel's packet buffer and sends it;
// false when the send is refused.
bool SendFirmwareBlockGen1(std::uint16_t address, int channel);

// File readers; each adds the bytes it reads to `sum` (a 32-bit byte sum).
// The little-endian word at buf[0..1] (0 when buf holds fewer than 2 bytes).
std::uint16_t ReadWordSum(std::span<const std::uint8_t> buf, std::uint32_t &sum);
// The first `len` bytes of buf as text into `text`, each non-zero byte XORed with `mask`.
void ReadMaskedText(std::span<const std::uint8_t> buf, std::uint32_t &sum, std::size_t len, QByteArray &text,
                    std::uint8_t mask);
// Adds the first `n` bytes of buf.
void SumFileBytes(std::span<const std::uint8_t> buf, std::uint32_t &sum, std::size_t n);
// Clears gFwVersion and copies the first `n` bytes of src into it (at most 31).
void CopyVersionSum(std::span<const std::uint8_t> src, std::uint32_t &sum, std::size_t n);

}  // namespace quenby
