#pragma once
// The nRF52 UICR customer registers composed from the option variables.

namespace quenby {

// Sets gConfigBuf 0x200..0x3FF to 0xFF and, for nRF52 parts, writes PSELRESET, APPROTECT, NFCPINS,
// DEBUGCTRL, EXTSUPPLY and REGOUT0 from the option variables.
void ComposeUICRWords();

}  // namespace quenby
