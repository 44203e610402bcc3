#pragma once
// The command packets the host sends to a programmer box. Each builder writes its packet into the
// channel's packet buffer (8-byte header, data, check word), SLIP-encodes it into the channel's
// SLIP buffer and hands it to the channel's serial component; the result is that of the send.
// A null serial component makes the send false but leaves the built bytes in the buffers.

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/FrameLayer.h"

namespace quenby {

// Command codes (packet byte 0).
enum TCmdCode : std::uint8_t {
    cmdDownloadProject = 0x53,
    cmdDownloadImage = 0x55,
    cmdDownloadNvm = 0x5A,
    cmdJobRestart = 0x86,
    cmdBoxRestart = 0x8A,
    cmdOperation = 0x93,
    cmdProgramBlock = 0x95,
    cmdWriteNvm = 0x96,
    cmdWriteUicr = 0x99,
    cmdReadFlashBlock = 0x9B,
    cmdReadNvm = 0x9C,
    cmdFirmwareBlock = 0xB7,
    cmdWriteData = 0xDA,
};

// Operations: the parameter of cmdOperation.
enum TOpCode : std::uint16_t {
    opErase = 3,
    opBlankCheck = 5,
    opReadAddress = 0x25,
    opReadChipInfo = 0x33,
    opReadChipId = 0x35,
    opWriteProtected = 0x53,
    opVerify = 0x55,
};

// Packet layout.
inline constexpr std::size_t kCmdHeaderLen = 8;             // Cmd, Param, family, series, sub-type, DataLen
inline constexpr std::size_t kCmdCheckLen = kCheckWordLen;  // check word after the data
inline constexpr std::size_t kSettingsBlockLen = 64;
inline constexpr std::size_t kSettingsOffset = kCmdHeaderLen;  // settings block in a command packet
inline constexpr std::size_t kDataBlockLen = 4096;             // image and option-area blocks
inline constexpr std::size_t kWriteBlockLen = 2048;            // UICR, NVR and NVM writes
inline constexpr std::size_t kMxdNvrShortLen = 16;             // NVR bytes of MXD parts below sub-type 32
inline constexpr std::size_t kMxdNvrShortStart = 0x800;
inline constexpr std::uint8_t kMxdLongNvrSubType = 32;
inline constexpr std::size_t kRestartPacketLen = 12;
// The raw link-check frame, sent without a check word.
inline constexpr std::array<std::uint8_t, 10> kLinkCheckFrame = {0xC0, 0xA3, 0xA5, 0x35, 0xC0,
                                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Settings-block offsets that callers overwrite.
inline constexpr std::size_t kSetReadAddrStart = 32;  // read start address (32-bit)
inline constexpr std::size_t kSetReadAddrLen = 36;    // read length (16-bit)

// The 64-byte settings block.
using TSettingsBlock = std::array<std::uint8_t, kSettingsBlockLen>;

// A settings block from the current data model, with three new random bytes (4, 6, 7).
TSettingsBlock MakeSettingsBlock();
// Writes a new settings block at packet offset `offset` of the channel's packet buffer; false
// (nothing written) when the channel or the offset is out of range.
bool FillSettingsBlock(std::size_t offset, int channel);

// Writes `text` as a field of `width` bytes into dst: its characters up to the first 0 (UTF-8,
// never a split character), "?" for an empty text, the rest 0; false when dst is too short.
bool PutTextField(std::span<std::uint8_t> dst, const QString &text, std::size_t width);
// PutTextField at packet offset `offset` of the channel's packet buffer.
bool PutPacketText(const QString &text, std::size_t offset, std::size_t width, int channel);

// Writes the 8-byte header at the start of the channel's packet buffer: cmd, param, the chip's
// family, series and sub-type, dataLen; false when the channel is out of range.
bool PutCmdHeader(std::uint8_t cmd, std::uint16_t param, std::uint16_t dataLen, int channel);

// The fixed link-check frame, written straight into the SLIP buffer.
bool SendLinkCheckFrame(int channel);
// The Download packet of the channel's download phase: project block, image block, NVM block.
bool SendNextDownloadPacket(int channel);
// Cmd / blockKB, 4096 image bytes from (flashStart aligned down to 16) + blockKB KB.
bool SendImageBlock(std::uint8_t cmd, std::uint16_t blockKB, std::uint32_t flashStart, int channel);
// 0x5A / 0, 4096 image bytes from gNvmStart aligned down to 16.
bool SendNvmDownloadBlock(int channel);
// Cmd / param, gConfigBuf bytes 0-4095.
bool SendConfigDownloadBlock(std::uint8_t cmd, std::uint16_t param, int channel);
// 0x55 / the channel's block total, gConfigBuf bytes 0-4095.
bool SendCcxConfigBlock(int channel);
// Cmd / param with the settings block as its only data.
bool SendCmdWithSettings(std::uint8_t cmd, std::uint16_t param, int channel);
// The 12-byte restart packet (Cmd, "REST", A8 02 00 00 00, check word).
bool SendRestartCmd(std::uint8_t cmd, int channel);
// Cmd / blockKB, settings then n image bytes from (flashStart aligned down to 16) +
// (blockKB mod 4096) KB.
bool SendProgramBlock(std::uint8_t cmd, std::uint16_t blockKB, std::uint32_t flashStart, int channel,
                      std::uint16_t n = kDataBlockLen);
// 0x99 / 0, settings then gConfigBuf bytes 0-2047.
bool SendUicrWrite(int channel);
// 0x93 / 0x53, settings then gConfigBuf bytes 0-4095.
bool SendCcfgWrite(int channel);
// 0x99 / 0, settings then gConfigBuf 0-2047 (sub-type 32 and up) or gConfigBuf 0x800-0x80F.
bool SendMxdNvrWrite(int channel);
// 0x96 / 0, settings then 2048 image bytes from gNvmStart aligned down to 16.
bool SendNvmWrite(int channel);
// Cmd / op, settings with the read start address at 32-35 and the read length at 36-37.
bool SendReadAddressCmd(std::uint8_t cmd, std::uint16_t op, int channel);

}  // namespace quenby
