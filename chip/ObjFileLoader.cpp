/*
 * Builds a chip image from text object-file records by looking up each record's first address in a
 * table of address windows and copying its bytes into gConfigBuf or the caller's buffer at that
 * window's offset. TStoredData counts the stored bytes and marks which 16-byte rows of the
 * caller's buffer were written, so a caller can later ask whether a range was touched.
 * LoadRecordFile runs the shared line loop, and a format supplies its end-line test, parser and
 * per-line hook. LoadRangedRecordFile wraps that loop around a fresh TRecordParseState, copies the
 * running address range out after each line and moves the stored summary into the result.
 */
#include "chip/ObjFileLoader.h"

#include <algorithm>
#include <utility>

#include "chip/ObjFileBufferOps.h"
#include "chip/ObjFileLexer.h"
#include "chip/ObjFileTexts.h"
#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "link/Prompts.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

constexpr std::uint8_t kSeriesOtp = 0x30;

// True only for the Nordic family at series kSeriesOtp; it turns on the NVM window and makes
// records outside every window pass over silently.
bool IsNordicOtp() { return gChipFamily == kFamilyNordic && gChipSeries == kSeriesOtp; }

// ConfigBuf always resolves to gConfigBuf, whatever buffer the caller passed.
std::span<std::uint8_t> DestBuffer(TWindowDest dest, std::span<std::uint8_t> callerBuf) {
    return dest == TWindowDest::ConfigBuf ? std::span<std::uint8_t>(gConfigBuf) : callerBuf;
}

constexpr std::uint32_t kRowBytes = 16;

}  // namespace

// Example: offset 30 with count 5 covers bytes 30..34, so rows 1 and 2 are marked. The 64-bit sum
// keeps an offset near the top of the 32-bit range from wrapping.
void TStoredData::AddToBuffer(std::uint32_t offset, std::size_t count) {
    // With a count of 0, offset + count - 1 would fall one below offset, or wrap to a huge row at
    // offset 0, so an empty record returns first.
    if (count == 0) return;
    bytes_ += count;
    const std::uint64_t firstRow = offset / kRowBytes;
    const std::uint64_t lastRow = (std::uint64_t{offset} + count - 1) / kRowBytes;
    // rows_ only ever grows, and resize fills the new rows with false.
    if (rows_.size() <= lastRow) rows_.resize(static_cast<std::size_t>(lastRow + 1));
    for (std::uint64_t row = firstRow; row <= lastRow; ++row) rows_[static_cast<std::size_t>(row)] = true;
}

// Scans from the row of `first` to the row of `last`, stopping at the end of rows_, so rows never
// stored count as empty. For example, 0x20..0x2F checks row 2 only, and first > last checks
// nothing and returns false.
bool TStoredData::InRows(std::uint32_t first, std::uint32_t last) const {
    for (std::uint64_t row = first / kRowBytes; row <= last / kRowBytes && row < rows_.size(); ++row) {
        if (rows_[static_cast<std::size_t>(row)]) return true;
    }
    return false;
}

// Rebuilt from the current chip globals on every call, so a chip change needs no reset. When
// gNvmSize is 0, nvmEnd - 1 lies below gNvmStart or wraps to 0xFFFFFFFF, and only the Active flag
// keeps that row out of lookups.
std::array<TAddressWindow, 6> TargetAddressMap() {
    const std::uint32_t nvmEnd = std::uint32_t{gNvmStart} + gNvmSize;  // exclusive
    return {{
        {0x10001000, 0x10002FFF, TWindowDest::ConfigBuf, 0x0000, true},
        {0x01FF8000, 0x01FF9FFF, TWindowDest::ConfigBuf, 0x1000, true},
        {0x01000000, 0x010FFFFF, TWindowDest::CallerBuf, 0x100000, true},
        {0x00FF8000, 0x00FF9FFF, TWindowDest::ConfigBuf, 0x0000, true},
        {gFlashStart, gFlashEnd, TWindowDest::CallerBuf, gFlashStart, true},
        {gNvmStart, nvmEnd - 1, TWindowDest::CallerBuf, gNvmStart, IsNordicOtp() && gNvmSize != 0},
    }};
}

// Only the record's first address is tested, and the first matching active row wins. Example:
// 0x10001010 hits the first row and gives ConfigBuf offset 0x10.
std::optional<TWindowHit> FindTargetWindow(std::uint32_t address) {
    for (const TAddressWindow &w : TargetAddressMap()) {
        if (w.Active && address >= w.First && address <= w.Last)
            return TWindowHit{w.Dest, w.Base + (address - w.First)};
    }
    return std::nullopt;
}

// Lowest moves even for an empty record. Highest is clamped, so 0xFFFFFFF0 with 32 bytes gives
// 0xFFFFFFFF.
void WidenRange(TRecordParseState &state, std::uint32_t address, std::size_t count) {
    state.Lowest = std::min(state.Lowest, address);
    if (count == 0) return;
    const std::uint64_t last = std::uint64_t{address} + count - 1;
    if (last > state.Highest)
        state.Highest = static_cast<std::uint32_t>(std::min<std::uint64_t>(last, 0xFFFFFFFF));
}

// The order decides what is summed. Records below the bound and passed-over Nordic OTP records add
// nothing to fileSum, while out-of-chip records are summed but not stored.
TPlacement PlaceRecordData(std::uint32_t address, std::span<const std::uint8_t> data,
                           std::uint32_t lowerBound, std::span<std::uint8_t> buf, std::uint32_t &fileSum,
                           TStoredData *stored) {
    if (address < lowerBound) return TPlacement::BelowBound;
    const std::optional<TWindowHit> hit = FindTargetWindow(address);
    if (!hit && IsNordicOtp()) return TPlacement::PassedOver;
    fileSum += SumBufferBytes(data, 0, kWholeBuffer);
    // A record that runs past the end of its buffer is refused whole, like one with no window.
    if (!hit || !CopyToBuffer(DestBuffer(hit->Dest, buf), hit->Offset, data)) return TPlacement::OutOfChip;
    // Config bytes are only counted, because rows_ describes the caller's buffer alone.
    if (stored && hit->Dest == TWindowDest::ConfigBuf) stored->AddToConfig(data.size());
    if (stored && hit->Dest == TWindowDest::CallerBuf) stored->AddToBuffer(hit->Offset, data.size());
    return TPlacement::Stored;
}

TFileResult LoadRecordFile(const QString &fileName, const TRecordFileFormat &format) {
    TTextLineReader reader;
    if (!reader.Open(fileName)) return {TFileStatus::FileError, reader.ErrorText()};
    // Every physical line is counted, skipped ones included, so the line numbers in prompts match
    // the file.
    std::uint32_t lineNo = 0;
    std::string_view line;
    while (reader.Next(line)) {
        ++lineNo;
        // Lines under 3 characters are skipped before the end-line test, so a shorter end line
        // never ends the load.
        if (line.size() < 3) continue;
        if (format.IsEndLine && format.IsEndLine(line)) return {};
        const TParseResult r = format.Parse(line);
        if (r != prOk) {
            const int shownLine = static_cast<int>(lineNo);
            // Clipped: a box quoting a line of megabytes would hold the window for seconds.
            const QString text =
                r == prOutOfChip
                    ? FormatText(
                          kTxtLineOutOfChip, shownLine,
                          OutsideText(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()))))
                    : FormatText(kTxtLineDataError, shownLine, static_cast<int>(r));
            // Abort stops at once, without LineDone and without reading further. OK goes on to
            // LineDone as if the line had parsed.
            if (!AskOkAbort(text)) return {TFileStatus::Aborted, {}};
        }
        if (format.LineDone) format.LineDone();
    }
    // A read failure turns the result into FileError even though the earlier records are already
    // in the buffers.
    if (reader.Failed()) return {TFileStatus::FileError, reader.ErrorText()};
    // An empty file, or one with no end line, still ends as Done.
    return {};
}

TFileResult LoadRangedRecordFile(const QString &fileName, std::string_view endLine,
                                 const TRangedRecordParser &parse, std::uint32_t &lowest,
                                 std::uint32_t &highest) {
    // The lambdas capture state and the out-parameters by reference. They are used only inside
    // LoadRecordFile within this call.
    TRecordParseState state;
    const TRecordFileFormat format{
        [endLine](std::string_view line) { return !endLine.empty() && line == endLine; },
        [&](std::string_view line) { return parse(line, state); },
        [&] {
            // Written after each line that was not aborted, so a file whose lines were all skipped
            // leaves the caller's values untouched.
            lowest = state.Lowest;
            highest = state.Highest;
        },
    };
    TFileResult result = LoadRecordFile(fileName, format);
    // Moved out whatever the status, so after Aborted or FileError the caller still sees what was
    // stored.
    result.Stored = std::move(state.Stored);
    return result;
}

}  // namespace quenby
