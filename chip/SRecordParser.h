#pragma once
// Motorola S-records: the S1/S2/S3 data records placed through TargetAddressMap, the other
// types accepted or refused by their type digit.

#include <QString>
#include <cstdint>
#include <span>
#include <string_view>

#include "chip/ObjFileLoader.h"

namespace quenby {

// One S-record line into buf (or gConfigBuf, by window); updates the record address, range and
// file sum. The checksum of every data record is checked, and its error outranks prOutOfChip.
TParseResult ParseS19Record(std::string_view line, std::uint32_t lowerBound, std::span<std::uint8_t> buf,
                            TRecordParseState &state, std::uint32_t &fileSum);

// A whole S-record file (no record type ends it); lowest, highest and fileSum as for HEX files.
TFileResult LoadS19File(const QString &fileName, std::uint32_t lowerBound, std::span<std::uint8_t> buf,
                        std::uint32_t &lowest, std::uint32_t &highest, std::uint32_t &fileSum);

}  // namespace quenby
