#pragma once
// Intel HEX records: the record grammar shared with the MXD loader, and the generic parser and
// file loader that place data through TargetAddressMap.

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "chip/ObjFileLoader.h"

namespace quenby {

// Record types with a meaning of their own.
inline constexpr std::uint8_t kHexData = 0;
inline constexpr std::uint8_t kHexSegmentAddress = 2;
inline constexpr std::uint8_t kHexLinearAddress = 4;
inline constexpr std::uint8_t kHexFirstBadType = 6;

// True for the two record types that set an address base.
constexpr bool IsHexExtAddressType(std::uint8_t type) {
    return type == kHexSegmentAddress || type == kHexLinearAddress;
}

// One HEX line decoded, without any decision on where its bytes go.
struct THexRecord {
    std::uint8_t Count = 0;
    std::uint16_t Offset = 0;
    std::uint8_t Type = 0;
    std::array<std::uint8_t, 255> Data{};
    bool ChecksumOk = false;  // all record bytes, checksum included, sum to 0 modulo 256
    std::span<const std::uint8_t> Bytes() const { return {Data.data(), Count}; }
};

// Decodes one line. prOk with the record filled, or the code that ends the record at once:
// prNoStartChar, prOk for a count of 0 (Count is then 0), prChecksumError for a line too short
// for its fields, prBadHexType for types 6-255. Types 1, 3 and 5 come back as decoded.
TParseResult DecodeHexRecord(std::string_view line, THexRecord &rec);

// A type-2 or type-4 record: checks the address field, sets the base, checks the checksum.
TParseResult ApplyHexExtAddress(const THexRecord &rec, std::uint32_t &linearBase, std::uint32_t &segmentBase);

// One Intel HEX line into buf (or gConfigBuf, by window); updates bases, range and file sum.
TParseResult ParseHexRecord(std::string_view line, std::uint32_t lowerBound, std::span<std::uint8_t> buf,
                            TRecordParseState &state, std::uint32_t &fileSum);

// A whole Intel HEX file. The line ":00FFFF0101" ends it; lowest and highest are set from the
// running values after every parsed line that was not aborted; fileSum grows by the bytes read.
TFileResult LoadHexFile(const QString &fileName, std::uint32_t lowerBound, std::span<std::uint8_t> buf,
                        std::uint32_t &lowest, std::uint32_t &highest, std::uint32_t &fileSum);

}  // namespace quenby
