/*
 * Implements the fixture's helpers: Intel HEX and S-record line builders that compute their own
 * checksums, byte ramps and sums, chip selection by writing the chip globals, and file writing
 * under gAppDir. Tests build lines, write them with WriteTextFile, pass the returned path to a
 * loader, and then check the buffers, for example with ImageIsBlankOutside.
 */
#include "tests/chip/ObjFileFixture.h"

#include <QFile>
#include <algorithm>
#include <cstdio>

#include "link/DefinVQX4.h"

namespace quenby::test {
namespace {

std::string HexByte(std::uint32_t v) {
    char text[3];
    // Only the low byte is printed, so checksum values pushed below 0 or past 0xFF by
    // checksumDelta wrap: 0x100 prints as "00".
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(v & 0xFF));
    return text;
}

}  // namespace

std::string HexLine(std::uint16_t address, std::uint8_t type, const TBytes &data, int checksumDelta) {
    // The count byte is data.size() cut to 8 bits, and the address is written high byte first.
    TBytes bytes{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                 static_cast<std::uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::string line = ":";
    for (const auto b : bytes) line += HexByte(b);
    // Two's-complement checksum. For ":0100100001" the bytes sum to 0x12, giving 0x100 - 0x12 =
    // 0xEE; a sum whose low byte is 0 gives 0x100, which prints as "00".
    return line + HexByte(0x100 - (ByteSum(bytes) & 0xFF) + checksumDelta);
}

std::string SRecLine(int type, std::uint32_t address, const TBytes &data, int checksumDelta) {
    // Type 1, 2 or 3 gives 2, 3 or 4 address bytes. The count byte covers the address, the data
    // and the checksum byte.
    const int addrBytes = type + 1;
    TBytes bytes{static_cast<std::uint8_t>(addrBytes + data.size() + 1)};
    for (int i = addrBytes - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::string line = "S" + std::to_string(type);
    for (const auto b : bytes) line += HexByte(b);
    // One's-complement checksum over the count, address and data bytes: a sum of 0x12 gives 0xED.
    return line + HexByte(0xFF - (ByteSum(bytes) & 0xFF) + checksumDelta);
}

TBytes Ramp(std::size_t count, std::uint8_t first) {
    TBytes out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(first + i);
    return out;
}

std::uint32_t ByteSum(const TBytes &data) {
    std::uint32_t sum = 0;
    for (const auto b : data) sum += b;
    return sum;
}

void ObjFileFixture::SetUp() {
    ModelFixture::SetUp();
    ChooseTiChip();
}

void ObjFileFixture::ChooseChip(std::uint8_t family, std::uint8_t series, std::uint16_t flashKB,
                                std::uint16_t nvmStart, std::uint16_t nvmSize) {
    gChipFamily = family;
    gChipSeries = series;
    gFlashSizeKB = gChipFlashSizeKB = flashKB;
    gFlashStart = 0;
    // For example, 256 KB gives 0x3FFFF, the last address the flash window accepts.
    gFlashEnd = flashKB * 1024u - 1;
    gNvmStart = nvmStart;
    gNvmSize = nvmSize;
}

void ObjFileFixture::ChooseTiChip() { ChooseChip('#', 0x10, 256, 0, 0); }

void ObjFileFixture::ChooseNordicOtp() { ChooseChip('$', 0x30, 16, 0x4000, 1024); }

QString ObjFileFixture::WriteTextFile(const QString &name, const std::vector<std::string> &lines,
                                      const char *eol) {
    std::string text;
    for (const auto &l : lines) text += l + eol;
    return WriteBinaryFile(name, TBytes(text.begin(), text.end()));
}

QString ObjFileFixture::WriteBinaryFile(const QString &name, const TBytes &data) {
    const QString path = gAppDir + name;
    QFile f(path);
    // A failed open is reported as a test failure, but the path is still returned.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char *>(data.data()), static_cast<qint64>(data.size()));
    return path;
}

bool ObjFileFixture::ImageIsBlankOutside(std::size_t first, std::size_t count) const {
    const auto isFF = [](std::uint8_t b) { return b == 0xFF; };
    // Bytes inside [first, first + count) are not checked; everything before and after them must
    // be 0xFF.
    return std::all_of(gImageBuf.begin(), gImageBuf.begin() + first, isFF) &&
           std::all_of(gImageBuf.begin() + first + count, gImageBuf.end(), isFF);
}

}  // namespace quenby::test
