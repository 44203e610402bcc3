#pragma once
// The image builder of the object-file loaders: result codes, the address windows that place a
// record's bytes into gImageBuf or gConfigBuf, the file's address range and byte sum, and the
// line loop with its OK/Abort prompts that the text formats share.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace quenby {

// Result of one record.
enum TParseResult : std::uint8_t {
    prOk = 0,             // accepted, or nothing to store
    prNoStartChar = 1,    // no ':' or 'S' at the start
    prBadS19Type = 2,     // S4, S6 or a type that is not a digit
    prBadExtAddress = 3,  // HEX type 2 or 4 with a non-zero address field
    prChecksumError = 4,  // wrong record checksum, or a line too short for its fields
    prBadHexType = 5,     // HEX type 6 or above
    prBelowWindow = 6,    // MXD layout A below its lowest window
    prOutOfChip = 21,     // no window takes the record, or its bytes do not fit the buffer
};

// What a load stored in the chip's windows: how many bytes, and which 16-byte rows of the
// buffer the caller passed took any of them (bytes that went to gConfigBuf are only counted).
class TStoredData {
public:
    // Notes `count` bytes stored from `offset` of the caller's buffer on.
    void AddToBuffer(std::uint32_t offset, std::size_t count);
    // Notes `count` bytes stored in gConfigBuf.
    void AddToConfig(std::size_t count) { bytes_ += count; }
    // Bytes stored altogether; 0 for a file that holds no data for this chip.
    std::uint64_t Bytes() const { return bytes_; }
    // True when a byte was stored in a row of the caller's buffer that lies in first..last.
    bool InRows(std::uint32_t first, std::uint32_t last) const;

private:
    std::uint64_t bytes_ = 0;
    std::vector<bool> rows_;  // by 16-byte row of the caller's buffer, grown as rows are stored
};

// How a file load ended. Only Done counts as loaded: read to its end (or its end line) and
// not aborted; errors answered with OK still count.
enum class TFileStatus : std::uint8_t { Done, Aborted, FileError };
struct TFileResult {
    TFileResult() = default;
    TFileResult(TFileStatus status, QString errorText) : Status(status), ErrorText(std::move(errorText)) {}

    TFileStatus Status = TFileStatus::Done;
    QString ErrorText;  // the file system's reason when Status is FileError
    TStoredData Stored;  // what the file stored, as far as it was read
    bool Done() const { return Status == TFileStatus::Done; }
};

// What a loader carries from one line of a file to the next.
struct TRecordParseState {
    std::uint32_t LinearBase = 0;     // HEX type-4 value shifted left 16
    std::uint32_t SegmentBase = 0;    // HEX type-2 value shifted left 4
    std::uint32_t RecordAddress = 0;  // S-record: address of the last data record
    std::uint32_t Lowest = 0xFFFFFFFF;
    std::uint32_t Highest = 0;
    TStoredData Stored;
};

// Where a window sends its bytes.
enum class TWindowDest : std::uint8_t { ConfigBuf, CallerBuf };

// One row of TargetAddressMap: addresses First..Last (inclusive) go to Dest at
// Base + (address - First).
struct TAddressWindow {
    std::uint32_t First;
    std::uint32_t Last;
    TWindowDest Dest;
    std::uint32_t Base;
    bool Active;
};

// The six windows in lookup order, with the flash and NVM rows taken from the chip descriptor.
std::array<TAddressWindow, 6> TargetAddressMap();

// A record's first address placed: the buffer it goes to and the offset there.
struct TWindowHit {
    TWindowDest Dest;
    std::uint32_t Offset;
};
// The first window holding `address`, or nothing.
std::optional<TWindowHit> FindTargetWindow(std::uint32_t address);

// What happened to a data record's bytes.
enum class TPlacement : std::uint8_t { BelowBound, Stored, PassedOver, OutOfChip };

// Widens the range by a record of `count` bytes at `address` (the lowest address, and the last
// byte when there is one).
void WidenRange(TRecordParseState &state, std::uint32_t address, std::size_t count);

// Places a data record: below lowerBound nothing happens; in a window where all bytes fit they
// are stored, summed and noted in `stored` (when given); outside every window a '$' series 0x30
// part passes it over; otherwise (no window, or bytes that do not fit) it is out of chip: summed,
// not stored.
TPlacement PlaceRecordData(std::uint32_t address, std::span<const std::uint8_t> data,
                           std::uint32_t lowerBound, std::span<std::uint8_t> buf, std::uint32_t &fileSum,
                           TStoredData *stored = nullptr);

// The parts of a text format that the shared line loop calls.
struct TRecordFileFormat {
    std::function<bool(std::string_view)> IsEndLine;      // a line that ends the load
    std::function<TParseResult(std::string_view)> Parse;  // one line of three or more characters
    std::function<void()> LineDone;                       // after each parsed line not aborted
};

// Reads a text object file line by line: lines shorter than 3 characters are skipped, an end
// line stops, each non-zero result asks OK/Abort with its message, Abort stops.
TFileResult LoadRecordFile(const QString &fileName, const TRecordFileFormat &format);

// One line of a format that tracks the file's address range.
using TRangedRecordParser = std::function<TParseResult(std::string_view, TRecordParseState &)>;
// LoadRecordFile for such a format, from a fresh parse state: `endLine` (when not empty) ends
// the load; lowest and highest are set from the running values after every parsed line that was
// not aborted, so a file with no parsed line leaves them as they were. The result tells what the
// parser noted in the state's Stored.
TFileResult LoadRangedRecordFile(const QString &fileName, std::string_view endLine,
                                 const TRangedRecordParser &parse, std::uint32_t &lowest,
                                 std::uint32_t &highest);

}  // namespace quenby
