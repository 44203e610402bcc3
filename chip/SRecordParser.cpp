/*
 * Reads Motorola S-record lines into a chip image. ParseS19Record checks the start character and
 * type digit and looks up the address length in kAddressBytesByType. Data records go to
 * ParseS19Data, which decodes the count, address and data, sums them for the checksum and places
 * the bytes through PlaceRecordData. LoadS19File binds lowerBound, buf and fileSum into a per-line
 * lambda and lets LoadRangedRecordFile walk the file, carrying TRecordParseState from line to line
 * and reporting lowest and highest.
 */
#include "chip/SRecordParser.h"

#include <array>

#include "chip/ObjFileLexer.h"

namespace quenby {
namespace {

// Character positions in the line: the count's hex pair follows "S" and the type digit, and the
// address follows the count.
constexpr std::size_t kCountPos = 2;
constexpr std::size_t kAddressPos = 4;

// What each type digit means: the address length of a data record, 0 for a record that is
// accepted unread, -1 for a refused type.
constexpr std::array<int, 10> kAddressBytesByType = {0, 2, 3, 4, -1, 0, -1, 0, 0, 0};

TParseResult ParseS19Data(const TRecordText &text, std::size_t addrBytes, std::uint32_t lowerBound,
                          std::span<std::uint8_t> buf, TRecordParseState &state, std::uint32_t &fileSum) {
    if (!text.Has(kAddressPos)) return prChecksumError;
    const std::uint8_t count = text.ByteAt(kCountPos);
    // The count covers the address, data and checksum bytes, so it must be at least addrBytes + 1,
    // and the line must hold that many hex pairs after it. Example: an S1 record with count 0x13
    // has 2 address bytes, 16 data bytes and 1 checksum byte.
    if (count < addrBytes + 1 || !text.Has(kAddressPos + 2 * std::size_t{count})) return prChecksumError;
    const std::uint32_t address = text.BigEndianAt(kAddressPos, addrBytes);
    const std::size_t dataPos = kAddressPos + 2 * addrBytes;
    std::array<std::uint8_t, 255> data{};
    const std::span<std::uint8_t> bytes(data.data(), count - addrBytes - 1);
    // The address bytes are decoded into the scratch array only for their sum; the next line
    // overwrites them with the data.
    std::uint32_t sum = count + text.BytesAt(kAddressPos, {data.data(), addrBytes});
    sum += text.BytesAt(dataPos, bytes) + text.ByteAt(dataPos + 2 * bytes.size());
    state.RecordAddress = address;
    WidenRange(state, address, bytes.size());
    const TPlacement placed = PlaceRecordData(address, bytes, lowerBound, buf, fileSum, &state.Stored);
    // The low byte of count + address + data + checksum must be 0xFF. Example: count 03, address
    // 0000, checksum FC gives 0x03 + 0xFC = 0xFF.
    if ((sum & 0xFF) != 0xFF) return prChecksumError;
    return placed == TPlacement::OutOfChip ? prOutOfChip : prOk;
}

}  // namespace

TParseResult ParseS19Record(std::string_view line, std::uint32_t lowerBound, std::span<std::uint8_t> buf,
                            TRecordParseState &state, std::uint32_t &fileSum) {
    const TRecordText text(line);
    if (!text.Has(1) || line[0] != 'S') return prNoStartChar;
    if (!text.Has(2)) return prChecksumError;
    // A character other than a digit gives a value outside 0..9, which the next line refuses.
    const int type = line[1] - '0';
    if (type < 0 || type > 9 || kAddressBytesByType[type] < 0) return prBadS19Type;
    // S0, S5, S7, S8 and S9 are accepted without reading.
    if (kAddressBytesByType[type] == 0) return prOk;
    return ParseS19Data(text, static_cast<std::size_t>(kAddressBytesByType[type]), lowerBound, buf, state,
                        fileSum);
}

TFileResult LoadS19File(const QString &fileName, std::uint32_t lowerBound, std::span<std::uint8_t> buf,
                        std::uint32_t &lowest, std::uint32_t &highest, std::uint32_t &fileSum) {
    const auto parse = [&](std::string_view line, TRecordParseState &state) {
        return ParseS19Record(line, lowerBound, buf, state, fileSum);
    };
    return LoadRangedRecordFile(fileName, {}, parse, lowest, highest);
}

}  // namespace quenby
