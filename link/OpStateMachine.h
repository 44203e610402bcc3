#pragma once
// The operation state machine of every channel: each reply of an identified box is checked and
// handed, by the channel's step, to the handler that sends the next packet, starts the next step
// of an Auto sequence, or ends the operation. All of it runs on the UI thread, per channel.

#include <cstdint>

namespace quenby {

// Download phases of a channel.
enum TDownloadPhase : std::uint8_t { dpProjectBlock = 0, dpImageBlocks = 1, dpOptionBlock = 2 };

// Reply time-out re-armed by every acknowledged block, in 10 ms ticks.
inline constexpr std::uint16_t kBlockRearmTicks = 500;
// KB covered by one 4096-byte block.
inline constexpr std::uint16_t kBlockStepKB = 4;

// Handles the `len`-byte reply in the channel's packet buffer: an error status fails the
// operation (the blank-check and protected-write steps judge it themselves); a success goes to
// the handler of the channel's step.
void HandleReplyPacket(std::uint16_t len, int channel);

// Reply handlers of the steps, each called with the reply's status.
// Download (step 0): the project block, then the image blocks, then at most one option block.
void HandleDownloadReply(std::uint8_t status, int channel);
// Blank check (step 3), for every status: blank, protected, not blank or failed.
void HandleBlankCheckReply(std::uint8_t status, int channel);
// Erase (step 5).
void HandleEraseReply(std::uint8_t status, int channel);
// Main flash programming (step 7), one 4 KB block per reply.
void HandleProgramReply(std::uint8_t status, int channel);
// Verification (step 9); `len` bounds the check values a failed verification reports.
void HandleVerifyReply(std::uint8_t status, std::uint16_t len, int channel);
// UICR or CCFG page write (step 11).
void HandleUicrWriteReply(std::uint8_t status, int channel);
// Protected-data write (step 13), for every status.
void HandleProtectedWriteReply(std::uint8_t status, int channel);
// MXDxx NVR write (step 14).
void HandleMxdNvrWriteReply(std::uint8_t status, int channel);
// NVM write (step 23).
void HandleNvmWriteReply(std::uint8_t status, int channel);

// Step starters: each sets its step, arms the channel, logs and sends one packet.
// Verification (0x93 / 0x55), time-out 2000 ticks plus the flash size in KB.
void StartVerify(int channel);
// NVM write (0x96).
void StartWriteNvm(int channel);
// UICR write (0x99).
void StartWriteUicr(int channel);
// Protected-data write (0x93 / 0x53, settings only).
void StartWriteProtectedData(int channel);
// Protected UICR write of TI parts (0x99).
void StartWriteProtectedUicr(int channel);
// MXDxx NVR write (0x99).
void StartWriteMxdNvr(int channel);
// CCFG page write (0x93 / 0x53 with the 4096-byte page).
void StartWriteCcfg(int channel);

}  // namespace quenby
