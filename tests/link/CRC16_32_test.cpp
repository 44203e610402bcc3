/*
 * Tests three CRC-32 forms and the per-byte step against small bit-by-bit references that use no
 * tables. CalcCrc32Mpeg2 and CalcCrc32 take an inclusive first and last index that is clamped to
 * the buffer, while CalcCrc32NoXor takes a length. The MSB-first form matches its reference as is.
 * The reflected form is compared with the complement of its reference, and the no-xor form is
 * compared with the reference directly.
 */
#include "link/CRC16_32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace quenby {
namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes Bytes(std::string_view text) { return TBytes(text.begin(), text.end()); }

// Bit-by-bit references written from the published parameters, without tables.
std::uint32_t RefMsbFirst(const TBytes &data) {
    // Both references start from all ones and never complement the result at the end, so an empty
    // input returns 0xFFFFFFFF unchanged.
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t b : data) {
        // Each byte enters the top eight bits and is shifted out to the left against the
        // polynomial 0x04C11DB7.
        crc ^= std::uint32_t{b} << 24;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}
std::uint32_t RefLsbFirst(const TBytes &data) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t b : data) {
        // Each byte enters the low bits and is shifted out to the right against the reversed
        // polynomial 0xEDB88320.
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return crc;
}

// Gives the inclusive last index that the range forms expect. It is only called with data of
// length 1 or more.
std::uint32_t Last(const TBytes &d) { return static_cast<std::uint32_t>(d.size() - 1); }

TEST(Crc32, CheckValuesOverTheNineDigits) {
    const TBytes digits = Bytes("123456789");
    EXPECT_EQ(CalcCrc32Mpeg2(digits, 0, 8), 0x0376E6E7u);
    EXPECT_EQ(CalcCrc32(digits, 0, 8), 0xCBF43926u);
    // The no-xor form takes a count rather than a last index, so 9 covers all nine digits.
    EXPECT_EQ(CalcCrc32NoXor(digits, 9), 0x340BC6D9u);
}

TEST(Crc32, ByteStepGivesTheReflectedTableEntries) {
    struct {
        std::uint8_t In;
        std::uint32_t Out;
    } const cases[] = {{0x00, 0x00000000}, {0x01, 0x77073096}, {0x80, 0xEDB88320}, {0xFF, 0x2D02EF8D}};
    for (const auto &c : cases) EXPECT_EQ(Crc32ByteStep(c.In), c.Out) << int(c.In);
}

TEST(Crc32, RangesAreInclusiveClampedAndEmptyRangesGiveTheirOwnValue) {
    const TBytes data = Bytes("xAy");
    const TBytes a = Bytes("A");
    struct {
        const char *Name;
        std::uint32_t First, Last;
        std::uint32_t Mpeg2, Reflected;
    } const cases[] = {
        {"OneByte", 1, 1, RefMsbFirst(a), ~RefLsbFirst(a)},
        {"LastBeforeFirst", 2, 1, 0xFFFFFFFF, 0},
        {"FirstPastTheEnd", 3, 9, 0xFFFFFFFF, 0},
        {"EndClampedToTheBuffer", 0, 0xFFFFFFFF, RefMsbFirst(data), ~RefLsbFirst(data)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CalcCrc32Mpeg2(data, c.First, c.Last), c.Mpeg2);
        EXPECT_EQ(CalcCrc32(data, c.First, c.Last), c.Reflected);
    }
    // A length of 0 leaves the start value untouched.
    EXPECT_EQ(CalcCrc32NoXor(data, 0), 0xFFFFFFFFu);
    EXPECT_EQ(CalcCrc32NoXor(data, 500), RefLsbFirst(data));  // cut to the buffer
}

TEST(Crc32, AllFormsAgreeWithBitwiseReferencesOnRandomData) {
    // A fixed seed keeps the random data the same on every run.
    std::mt19937 rng(124);
    for (const std::size_t len : {1u, 2u, 7u, 64u, 1000u, 65535u}) {
        TBytes data(len);
        for (auto &b : data) b = static_cast<std::uint8_t>(rng());
        SCOPED_TRACE(len);
        EXPECT_EQ(CalcCrc32Mpeg2(data, 0, Last(data)), RefMsbFirst(data));
        EXPECT_EQ(CalcCrc32(data, 0, Last(data)), ~RefLsbFirst(data));
        // The length is cast to 16 bits. The largest case, 65535, still fits, so every case checks
        // the whole buffer.
        EXPECT_EQ(CalcCrc32NoXor(data, static_cast<std::uint16_t>(len)), RefLsbFirst(data));
    }
}

}  // namespace
}  // namespace quenby
