#pragma once
// Binary object files: read a file into a buffer from its first byte, and write a range of a
// buffer to a file.

#include <QString>
#include <cstdint>
#include <span>

#include "chip/ObjFileLoader.h"

namespace quenby {

// Reads a binary file into buf from offset 0, adding every byte read to fileSum. It reads at
// most the chip's flash plus NVM size (gFlashSizeKB * 1024 + gNvmSize), never more than buf
// holds; a longer file shows "File Address is out of Chip" and only that much is read. `limit`
// is set to the file's last offset (size - 1); its incoming value is not used.
TFileResult LoadBinImage(const QString &fileName, std::span<std::uint8_t> buf, std::uint32_t &limit,
                         std::uint32_t &fileSum);

// Reads a binary file into buf from offset 0: at most `limit` bytes, or gFlashSizeKB * 1024 when
// limit is 0, never more than buf holds; a longer file shows the same message. `limit` is set
// to the file's last offset (size - 1).
TFileResult LoadBinFile(const QString &fileName, std::span<std::uint8_t> buf, std::uint32_t &limit);

// Writes buf[first..last] (inclusive, the end clamped to the buffer) as a binary file; an empty
// range gives an empty file. The file is replaced only once it is written whole.
TFileResult SaveBinFile(const QString &fileName, std::span<const std::uint8_t> buf, std::uint32_t first,
                        std::uint32_t last);

}  // namespace quenby
