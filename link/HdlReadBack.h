#pragma once
// Read-back of chip contents: the replies of the flash, NVM, chip ID, chip information and
// address-range reads copy what the box read into the image or option-area buffer, write dumps
// into the log memo, ask the main window to redraw its views and read on block by block. The
// starters begin those reads on one idle channel. UI thread only.

#include <cstddef>
#include <cstdint>

namespace quenby {

// Reply handlers, called by the dispatcher for a success status with the decoded reply length
// `len` (check word included). A reply that carries fewer data bytes than the handler reads
// fails the operation with 0x2A and leaves every buffer as it was.
// Read flash (step 16): one 4096-byte block into the image, then the next block, the NVM read
// or the end.
void HandleReadFlashReply(std::uint8_t status, std::uint16_t len, int channel);
// Read NVM/OTP data (step 32): 1024 bytes into the image at the NVM start, then the end.
void HandleReadNvmReply(std::uint8_t status, std::uint16_t len, int channel);
// Read chip ID (step 19): logs the ID by family and series, then the end.
void HandleChipIdReply(std::uint8_t status, std::uint16_t len, int channel);
// Read chip information memory (step 21): the dump and copy of the chip's family, then the end.
void HandleChipInfoReply(std::uint8_t status, std::uint16_t len, int channel);
// Read an address range (step 77): the end, then one dump row per 16 bytes of the range.
void HandleReadAddressReply(std::uint8_t status, std::uint16_t len, int channel);

// Data bytes the chip-information reply must carry for the selected chip.
std::size_t ChipInfoBytesNeeded();

// Dump routines of the chip-information reply in the channel's packet buffer; the caller has
// checked that the reply carries ChipInfoBytesNeeded() data bytes.
// TI parts: data 0..511 into the option area, 128 rows of data 0..2047.
void DumpChipInfo(int channel);
// CC26xx/CC13xx and CC23xx: the 4096-byte CCFG page into the option area, then its view.
void ShowReturnedCcfg(int channel);
// nRF51/nRF52 and series 0x34: factory and user rows (and nRF52832's extra UICR row).
void DumpUicrInfoSmall(int channel);
// Other Nordic-type parts: factory rows, and user rows when the chip has a UICR.
void DumpUicrInfo(int channel);
// MXDxx parts: NVR data into the option area, chip rows below sub-type 32, then the NVR view.
void DumpMxdChipInfo(int channel);
// nRF5340: factory and user rows of the application and network cores.
void DumpNrf53Info(int channel);

// Step starters of the reads. Each refuses (false, nothing changed) a channel out of range or
// busy; otherwise it empties the channel's receive buffer, sets the step, clears the Auto flag,
// arms the channel, sends the first packet and returns true. The caller logs its own line first.
// Read Chip Memory: 0x9B block 0, gauge maximum the flash size in KB. Also refused, with a log
// line, when the flash range would reach past the image buffer.
bool StartReadFlash(int channel);
// Read NVM data: 0x9C, gauge maximum 300.
bool StartReadNvm(int channel);
// Read Chip ID: 0x93 / 0x35, gauge maximum 200.
bool StartReadChipId(int channel);
// Read Chip Info Memory: 0x93 / 0x33, gauge maximum 200.
bool StartReadChipInfo(int channel);
// Read Special Address: 0x93 / 0x25 with gReadAddrStart and gReadAddrLen, gauge maximum 500 at
// half way.
bool StartReadAddress(int channel);

}  // namespace quenby
