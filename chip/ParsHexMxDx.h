#pragma once
// The MXD2657 HEX loader: two file layouts told apart by the first data record, each placed
// into the first megabyte of gImageBuf by its own map, and the 16-byte image header of layout A
// with its copy, data length and CRC-32 in gConfigBuf.

#include <QString>
#include <cstdint>
#include <string_view>

#include "chip/ObjFileLexer.h"
#include "chip/ObjFileLoader.h"

namespace quenby {

// The first data address that marks a layout-B file.
inline constexpr std::uint32_t kMxdLayoutBStart = 0x18800;
// Where the image header sits in the image, and where the CRC'd data begins.
inline constexpr std::uint32_t kMxdHeaderOffset = 0x38000;
inline constexpr std::uint32_t kMxdCrcDataOffset = 0x38400;
// Counted bytes in front of the CRC'd data (the header's kilobyte).
inline constexpr std::uint16_t kMxdHeaderBlock = 1024;

// The same conversion as HexPairToByte.
inline std::uint8_t MxdHexPairToByte(char high, char low) { return HexPairToByte(high, low); }

// One HEX line of an MXD file: codes 0, 1, 3, 4, 5 or 6. Sets the layout on the first data
// record, stores by the layout's map and adds every stored byte to gFileAcc32.
TParseResult ParseMxdHexRecord(std::string_view line, std::uint32_t &linearBase, std::uint32_t &segmentBase);

// A whole MXD HEX file into gImageBuf. ":00000001FF" and ":00FFFF0101" end it; gMxdLen starts
// from 0 on every load.
TFileResult LoadMxdHexFile(const QString &fileName);

// Completes the layout-A image header and writes its copy, the data length and the data CRC
// into gConfigBuf. False (a message, nothing written) when fewer than 1024 bytes were counted.
bool BuildMxdImageHeader();

}  // namespace quenby
