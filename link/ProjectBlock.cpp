/*
 * Builds the 1536-byte project block sent at the start of a download, masks it and sends it behind
 * a command header. Fixed offsets hold a magic, the settings, chip bytes, serial-number and
 * number-control fields, the flash check values, random filler, the chip and file names and two
 * areas of gConfigBuf. Two check-word pairs guard the block. The build order matters: each pair is
 * written after every byte it covers, the second pair covers the first, and the second pair
 * overwrites the tail of the copied config head.
 */
#include "link/ProjectBlock.h"

#include <algorithm>
#include <span>

#include "link/BufferAccess.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/FrameLayer.h"
#include "link/KeysSettings.h"
#include "link/RandomSource.h"

namespace quenby {
namespace {

// Block layout (little-endian fields).
constexpr std::size_t kMagicAt = 0;
constexpr std::size_t kSettingsAt = 4;
constexpr std::size_t kChipBytesAt = 68;  // MXD NVR copy or random filler
constexpr std::size_t kChipBytesLen = 16;
constexpr std::size_t kSnModeAt = 84;
constexpr std::size_t kSnLengthAt = 85;
constexpr std::size_t kSnStepAt = 86;
constexpr std::size_t kSnAddressAt = 88;
constexpr std::size_t kSnValueAt = 92;
constexpr std::size_t kSnMaxAt = 96;
constexpr std::size_t kNumCtrlOnAt = 100;
constexpr std::size_t kNumCtrlLimitAt = 102;
constexpr std::size_t kFlashCrcAt = 106;
constexpr std::size_t kFlashAccAt = 108;
constexpr std::size_t kFillerAt = 110;
constexpr std::size_t kFillerLen = 128;
constexpr std::size_t kCheck1At = 252;  // covers 0..251, then the sum covers 0..253
constexpr std::size_t kChipNameAt = 256;
constexpr std::size_t kChipNameWidth = 16;
constexpr std::size_t kFileNameAt = 272;
constexpr std::size_t kFileNameWidth = 48;
constexpr std::size_t kCfgHeadAt = 320;  // gConfigBuf 0x200..0x2BF; the check words overwrite its end
constexpr std::size_t kCfgHeadSrc = 0x200;
constexpr std::size_t kCfgHeadLen = 192;
constexpr std::size_t kCheck2At = 508;  // covers 0..507, then the sum covers 0..509
constexpr std::size_t kCfgAt = 512;     // gConfigBuf 0..1023
constexpr std::size_t kCfgLen = 1024;
// The block ends exactly with the config copy: 512 + 1024 bytes make up the whole block.
static_assert(kCfgAt + kCfgLen == kProjectBlockSize);

// MXD parts carry their NVR bytes where other chips get random filler.
constexpr std::uint8_t kMxdSeries = 0x90;
constexpr std::size_t kMxdLongNvrSrc = 0x100;
constexpr std::uint8_t kMagic[] = {'V', 'R', 'T', 'K'};

void PutBytes(TProjectBlock &block, std::size_t at, std::span<const std::uint8_t> src) {
    std::copy(src.begin(), src.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
}

void PutRandom(TProjectBlock &block, std::size_t at, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) block[at + i] = RandomByte();
}

// Only family '#' of series 0x90 copies 16 bytes of gConfigBuf; the sub-type picks offset 0x100 or
// kMxdNvrShortStart, and every other chip gets 16 random bytes.
void PutChipBytes(TProjectBlock &block) {
    if (gChipFamily != '#' || gChipSeries != kMxdSeries) {
        PutRandom(block, kChipBytesAt, kChipBytesLen);
        return;
    }
    const std::size_t src = gChipSubType >= kMxdLongNvrSubType ? kMxdLongNvrSrc : kMxdNvrShortStart;
    PutBytes(block, kChipBytesAt, std::span(gConfigBuf).subspan(src, kChipBytesLen));
}

void PutSnAndChecks(TProjectBlock &block) {
    block[kSnModeAt] = gSnMode;
    block[kSnLengthAt] = gSnLength;
    PutLe16(&block[kSnStepAt], gSnStep);
    PutLe32(&block[kSnAddressAt], gSnAddress);
    PutLe32(&block[kSnValueAt], gSnValue);
    PutLe32(&block[kSnMaxAt], gSnMax);
    block[kNumCtrlOnAt] = gNumCtrlOn;
    // The signed limit is stored as its 32-bit two's-complement pattern.
    PutLe32(&block[kNumCtrlLimitAt], static_cast<std::uint32_t>(gNumCtrlLimit));
    PutLe16(&block[kFlashCrcAt], gFlashCrc);
    PutLe16(&block[kFlashAccAt], gFlashAcc);
}

// A check-word pair at `at`: the frame check of the bytes before it, then the plain 16-bit byte
// sum of everything before the sum (the negated sum negated back).
void PutCheckPair(TProjectBlock &block, std::size_t at) {
    PutLe16(&block[at], CalcFrameCrc16(block, 0, static_cast<std::uint32_t>(at - 1)));
    const std::uint32_t negated = CalcSum16Neg(block, 0, static_cast<std::uint32_t>(at + 1));
    PutLe16(&block[at + 2], static_cast<std::uint16_t>(0u - negated));
}

void PutText(TProjectBlock &block, std::size_t at, std::size_t width, const QString &text) {
    PutTextField(std::span(block).subspan(at, width), text, width);
}

}  // namespace

TProjectBlock BuildProjectBlock() {
    TProjectBlock block{};  // the reserved bytes 238..251 stay 0
    PutBytes(block, kMagicAt, kMagic);
    PutBytes(block, kSettingsAt, MakeSettingsBlock());
    PutChipBytes(block);
    PutSnAndChecks(block);
    PutRandom(block, kFillerAt, kFillerLen);
    // Written after every byte of 0..251 is in place, and before the second pair, whose check and
    // sum cover it.
    PutCheckPair(block, kCheck1At);
    PutText(block, kChipNameAt, kChipNameWidth, gChipName);
    PutText(block, kFileNameAt, kFileNameWidth, gLoadedFileName);
    PutBytes(block, kCfgHeadAt, std::span(gConfigBuf).subspan(kCfgHeadSrc, kCfgHeadLen));
    // The copied head spans 320..511, so this pair replaces its last four bytes.
    PutCheckPair(block, kCheck2At);
    PutBytes(block, kCfgAt, std::span(gConfigBuf).first(kCfgLen));
    return block;
}

// XORs every even byte with the key's low byte and every odd byte with its high byte, so applying
// it twice restores the block. For example, param 0x1234 and mask 0x00FF give key 0x12CB: even
// bytes are XORed with 0xCB and odd bytes with 0x12. The even block size keeps i + 1 in range.
void MaskProjectBlock(TProjectBlock &block, std::uint16_t param, std::uint16_t mask) {
    const std::uint16_t key = param ^ mask;
    const auto low = static_cast<std::uint8_t>(key);
    const auto high = static_cast<std::uint8_t>(key >> 8);
    for (std::size_t i = 0; i < block.size(); i += 2) {
        block[i] ^= low;
        block[i + 1] ^= high;
    }
}

// The header is written first, so an invalid header sends nothing. Each call builds a fresh block,
// so the random bytes differ from send to send, and the masked block is copied behind the header
// before header plus block go out.
bool SendProjectBlock(std::uint8_t cmd, std::uint16_t param, int channel) {
    if (channel < 0 || channel >= kChannelCountMax) return false;
    if (!PutCmdHeader(cmd, param, kProjectBlockSize, channel)) return false;
    TProjectBlock block = BuildProjectBlock();
    MaskProjectBlock(block, param, ProjectBlockWireMask());
    if (!CopyToBuffer(gTxFrameBuf[channel], kCmdHeaderLen, block)) return false;
    return SendChannelFrame(kCmdHeaderLen + kProjectBlockSize, channel);
}

}  // namespace quenby
