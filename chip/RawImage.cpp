/*
 * Reads a raw binary file into a caller's buffer in 1 KB chunks, noting the stored rows and
 * optionally summing the bytes, and writes a clamped range of a buffer back to a file.
 * LoadBinImage caps the read at flash plus NVM and sums the bytes. LoadBinFile caps it at the
 * passed limit, or at flash size when that limit is 0. Both report the file's last offset through
 * `limit`.
 */
#include "chip/RawImage.h"

#include <QFile>
#include <algorithm>
#include <array>

#include "chip/ObjFileBufferOps.h"
#include "chip/ObjFileTexts.h"
#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "link/Prompts.h"
#include "link/TextFormat.h"
#include "platform/FileSave.h"

namespace quenby {
namespace {

constexpr qint64 kReadChunk = 1024;

// Reads up to byteLimit bytes (cut to the buffer) into buf; sums them when sum is given.
TFileResult ReadBinary(const QString &fileName, std::span<std::uint8_t> buf, std::uint64_t byteLimit,
                       std::uint32_t &limit, std::uint32_t *sum) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {TFileStatus::FileError, file.errorString()};
    const qint64 size = file.size();
    // This is the file's last offset, so an empty file gives size - 1 = -1, which becomes
    // 0xFFFFFFFF.
    limit = static_cast<std::uint32_t>(size - 1);
    // The smallest of the cap, the buffer and the file decides how much is read.
    const std::uint64_t toRead =
        std::min<std::uint64_t>({byteLimit, buf.size(), static_cast<std::uint64_t>(size)});
    // The message only warns: the load goes on and stores the first toRead bytes.
    if (static_cast<std::uint64_t>(size) > toRead) ShowMessage(FormatText(kTxtBinOutOfChip, limit));
    std::array<std::uint8_t, kReadChunk> chunk{};
    TFileResult result;
    std::uint64_t done = 0;
    while (done < toRead) {
        const qint64 want = static_cast<qint64>(std::min<std::uint64_t>(kReadChunk, toRead - done));
        const qint64 got = file.read(reinterpret_cast<char *>(chunk.data()), want);
        // A short or failed read ends with FileError, and the chunks already copied stay in the
        // buffer.
        if (got <= 0) return {TFileStatus::FileError, file.errorString()};
        const std::span<const std::uint8_t> part(chunk.data(), static_cast<std::size_t>(got));
        CopyToBuffer(buf, static_cast<std::size_t>(done), part);
        result.Stored.AddToBuffer(static_cast<std::uint32_t>(done), part.size());
        if (sum) *sum += SumBufferBytes(part, 0, kWholeBuffer);
        done += static_cast<std::uint64_t>(got);
    }
    return result;
}

}  // namespace

TFileResult LoadBinImage(const QString &fileName, std::span<std::uint8_t> buf, std::uint32_t &limit,
                         std::uint32_t &fileSum) {
    const std::uint64_t chipBytes = std::uint64_t{gFlashSizeKB} * 1024 + gNvmSize;
    return ReadBinary(fileName, buf, chipBytes, limit, &fileSum);
}

TFileResult LoadBinFile(const QString &fileName, std::span<std::uint8_t> buf, std::uint32_t &limit) {
    // `limit` is both input and output: a non-zero value caps the read, 0 means flash size, and
    // ReadBinary then overwrites it with the file's last offset.
    const std::uint64_t byteLimit = limit != 0 ? limit : std::uint64_t{gFlashSizeKB} * 1024;
    return ReadBinary(fileName, buf, byteLimit, limit, nullptr);
}

TFileResult SaveBinFile(const QString &fileName, std::span<const std::uint8_t> buf, std::uint32_t first,
                        std::uint32_t last) {
    const TClampedRange r = ClampRange(buf.size(), first, last);
    QByteArrayView bytes;
    // An empty clamped range leaves the view empty, so zero bytes are passed to the save in
    // Replace mode.
    if (!r.Empty) bytes = QByteArrayView(buf.data() + r.First, static_cast<qsizetype>(r.Last - r.First + 1));
    const platform::SaveResult saved = platform::SaveFileBytes(fileName, bytes, platform::SaveMode::Replace);
    if (!saved.Ok()) return {TFileStatus::FileError, saved.ErrorText()};
    return {};
}

}  // namespace quenby
