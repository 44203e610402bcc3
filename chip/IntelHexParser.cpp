/*
 * Parses Intel HEX text one line at a time. DecodeHexRecord turns a line into a THexRecord with
 * its checksum verdict. ParseHexRecord sends data records to placement and address records to the
 * bases in TRecordParseState, which carry over from line to line. LoadHexFile hands ParseHexRecord
 * to LoadRangedRecordFile, which drives the lines.
 */
#include "chip/IntelHexParser.h"

#include "chip/ObjFileLexer.h"

namespace quenby {
namespace {

constexpr std::size_t kHeaderChars = 9;       // ':', count, address, type
constexpr std::size_t kExtAddressChars = 15;  // header, 16-bit value, checksum
constexpr std::string_view kHexEndLine = ":00FFFF0101";

// Characters the record's fields need, by type.
std::size_t NeededChars(const THexRecord &rec) {
    // A data record with Count 16 needs 9 + 32 + 2 = 43 characters: the header, two per data byte,
    // and the checksum pair.
    if (rec.Type == kHexData) return kHeaderChars + 2 * std::size_t{rec.Count} + 2;
    if (IsHexExtAddressType(rec.Type)) return kExtAddressChars;
    return kHeaderChars;
}

TParseResult ParseHexData(const THexRecord &rec, std::uint32_t lowerBound, std::span<std::uint8_t> buf,
                          TRecordParseState &state, std::uint32_t &fileSum) {
    // Example: linear base 0x10000 and offset 0x0100 give address 0x10100. The range is widened
    // before placement, whatever the placement outcome.
    const std::uint32_t address = state.LinearBase + state.SegmentBase + rec.Offset;
    WidenRange(state, address, rec.Count);
    switch (PlaceRecordData(address, rec.Bytes(), lowerBound, buf, fileSum, &state.Stored)) {
        case TPlacement::BelowBound:
        case TPlacement::Stored:
            return rec.ChecksumOk ? prOk : prChecksumError;
        // A record that is passed over is accepted without looking at its checksum.
        case TPlacement::PassedOver:
            return prOk;
        case TPlacement::OutOfChip:
            break;
    }
    return prOutOfChip;
}

}  // namespace

TParseResult DecodeHexRecord(std::string_view line, THexRecord &rec) {
    const TRecordText text(line);
    if (!text.Has(1) || line[0] != ':') return prNoStartChar;
    // The count pair sits at characters 1 and 2, so reading it needs at least three characters.
    if (!text.Has(3)) return prChecksumError;
    rec.Count = text.ByteAt(1);
    // A zero count ends decoding before the offset and type are read, and ParseHexRecord then
    // ignores the line.
    if (rec.Count == 0) return prOk;
    if (!text.Has(kHeaderChars)) return prChecksumError;
    rec.Offset = static_cast<std::uint16_t>(text.BigEndianAt(3, 2));
    rec.Type = text.ByteAt(7);
    if (rec.Type >= kHexFirstBadType) return prBadHexType;
    if (!text.Has(NeededChars(rec))) return prChecksumError;
    // The sum starts with the header bytes, with the offset split into its two bytes. For types 1,
    // 3 and 5 only these bytes are summed.
    std::uint32_t sum = rec.Count + (rec.Offset >> 8) + (rec.Offset & 0xFF) + rec.Type;
    if (rec.Type == kHexData) {
        sum += text.BytesAt(kHeaderChars, {rec.Data.data(), rec.Count});
        sum += text.ByteAt(kHeaderChars + 2 * std::size_t{rec.Count});
    } else if (IsHexExtAddressType(rec.Type)) {
        sum += text.BytesAt(kHeaderChars, {rec.Data.data(), 3});  // value and checksum byte
    }
    rec.ChecksumOk = (sum & 0xFF) == 0;
    return prOk;
}

TParseResult ApplyHexExtAddress(const THexRecord &rec, std::uint32_t &linearBase,
                                std::uint32_t &segmentBase) {
    if (rec.Offset != 0) return prBadExtAddress;
    const std::uint32_t value = (std::uint32_t{rec.Data[0]} << 8) | rec.Data[1];
    // A segment value of 0x1000 gives base 0x10000, and a linear value of 0x0001 also gives
    // 0x10000. The base is set before the checksum is checked, so a record with a bad checksum
    // still moves it.
    if (rec.Type == kHexSegmentAddress)
        segmentBase = value << 4;
    else
        linearBase = value << 16;
    return rec.ChecksumOk ? prOk : prChecksumError;
}

TParseResult ParseHexRecord(std::string_view line, std::uint32_t lowerBound, std::span<std::uint8_t> buf,
                            TRecordParseState &state, std::uint32_t &fileSum) {
    THexRecord rec;
    const TParseResult decoded = DecodeHexRecord(line, rec);
    if (decoded != prOk || rec.Count == 0) return decoded;
    if (rec.Type == kHexData) return ParseHexData(rec, lowerBound, buf, state, fileSum);
    if (IsHexExtAddressType(rec.Type)) return ApplyHexExtAddress(rec, state.LinearBase, state.SegmentBase);
    return prOk;  // types 1, 3 and 5
}

TFileResult LoadHexFile(const QString &fileName, std::uint32_t lowerBound, std::span<std::uint8_t> buf,
                        std::uint32_t &lowest, std::uint32_t &highest, std::uint32_t &fileSum) {
    const auto parse = [&](std::string_view line, TRecordParseState &state) {
        return ParseHexRecord(line, lowerBound, buf, state, fileSum);
    };
    return LoadRangedRecordFile(fileName, kHexEndLine, parse, lowest, highest);
}

}  // namespace quenby
