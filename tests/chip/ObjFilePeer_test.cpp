// Our loaders against an independent peer: the test writes random data as Intel HEX and as
// S-records with srec_cat, loads each file, and compares the buffer byte for byte with the
// binary srec_cat makes of the same file.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <random>

#include "link/DefinVQX4.h"
#include "chip/IntelHexParser.h"
#include "chip/SRecordParser.h"
#include "tests/chip/ObjFileFixture.h"

namespace quenby::test {
namespace {

// Selects both srec_cat's -intel or -motorola format and which loader is called.
enum class TFormat { Hex, S19 };

// One round trip: Length random bytes placed at chip Address, plus where the loader is expected to
// put them.
struct TPeerCase {
    const char *Name;
    TFormat Format;
    std::uint32_t Address;
    std::size_t Length;
    QStringList Extra;  // srec_cat output options
    // Whether the bytes should land in gConfigBuf rather than gImageBuf.
    bool ToConfig;
    // Index in that buffer for Address: 0x01000800 gives 0x100800, and 0x10001100 gives config
    // offset 0x100.
    std::size_t DestOffset;
};

class ObjFilePeer : public ObjFileFixture {
protected:
    // Without srec_cat, every case is skipped rather than failed.
    void SetUp() override {
        ObjFileFixture::SetUp();
        tool_ = QStandardPaths::findExecutable("srec_cat");
        if (tool_.isEmpty())
            GTEST_SKIP() << "srec_cat not found (Debian package srecord): peer comparison skipped";
    }

    // Waits up to 60 s. A timeout or a non-zero exit code fails fatally, and the exit-code failure
    // quotes srec_cat's stderr.
    void RunSrecCat(const QStringList &args) {
        QProcess p;
        p.start(tool_, args);
        ASSERT_TRUE(p.waitForFinished(60000)) << "srec_cat did not finish";
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // srec_cat first turns the binary into a record file at Address using the case's options. It
    // then reads that file back, crops [Address, Address + Length), shifts the data to 0 and
    // writes peer.bin, which must be exactly Length bytes.
    void Compare(const TPeerCase &c, std::mt19937 &rng) {
        SCOPED_TRACE(c.Name);
        TBytes data(c.Length);
        // Only the low byte of each random word is kept.
        for (auto &b : data) b = static_cast<std::uint8_t>(rng());
        const bool hex = c.Format == TFormat::Hex;
        const QString fmt = hex ? "-intel" : "-motorola";
        const QString in = WriteBinaryFile("in.bin", data);
        const QString obj = gAppDir + (hex ? "out.hex" : "out.s19");
        const QString peer = gAppDir + "peer.bin";
        const QString start = QString::number(c.Address), end = QString::number(c.Address + c.Length);
        ASSERT_NO_FATAL_FAILURE(
            RunSrecCat(QStringList{in, "-binary", "-offset", start, "-o", obj, fmt} + c.Extra));
        ASSERT_NO_FATAL_FAILURE(
            RunSrecCat({obj, fmt, "-crop", start, end, "-offset", "-" + start, "-o", peer, "-binary"}));
        QFile pf(peer);
        ASSERT_TRUE(pf.open(QIODevice::ReadOnly));
        const QByteArray expected = pf.readAll();
        ASSERT_EQ(static_cast<std::size_t>(expected.size()), c.Length);

        // Both buffers start blank, so any byte written outside the expected range shows as
        // something other than 0xFF.
        gImageBuf.fill(0xFF);
        gConfigBuf.fill(0xFF);
        std::uint32_t lowest = 0, highest = 0, sum = 0;
        const TFileResult r = hex ? LoadHexFile(obj, 0, gImageBuf, lowest, highest, sum)
                                  : LoadS19File(obj, 0, gImageBuf, lowest, highest, sum);
        ASSERT_TRUE(r.Done());
        EXPECT_TRUE(prompts.Recorded().empty());
        const std::span<const std::uint8_t> dest =
            c.ToConfig ? std::span<const std::uint8_t>(gConfigBuf) : gImageBuf;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dest.begin() + c.DestOffset,
                               [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
        const auto blank = [](std::uint8_t b) { return b == 0xFF; };
        const std::span<const std::uint8_t> other =
            c.ToConfig ? std::span<const std::uint8_t>(gImageBuf) : gConfigBuf;
        // The buffer that was not chosen must stay untouched.
        EXPECT_TRUE(std::all_of(other.begin(), other.end(), blank));
        EXPECT_TRUE(std::all_of(dest.begin(), dest.begin() + c.DestOffset, blank));
        EXPECT_TRUE(std::all_of(dest.begin() + c.DestOffset + c.Length, dest.end(), blank));
        // lowest and highest are chip addresses, not buffer offsets, and sum is the plain byte sum
        // of the data.
        EXPECT_EQ(lowest, c.Address);
        EXPECT_EQ(highest, c.Address + c.Length - 1);
        EXPECT_EQ(sum, ByteSum(data));
    }

private:
    QString tool_;
};

TEST_F(ObjFilePeer, LoadedImageMatchesThePeersBinary) {
    // -address-length picks S1, S2 or S3 records, and -obs sets how many bytes each record holds.
    const QStringList a2{"-address-length=2"}, a3{"-address-length=3", "-obs=250"}, a4{"-address-length=4"};
    // HexAcross64KWithLongRecords spans 0xFFF0..0x2115F, so its file needs new upper-address
    // records at 0x10000 and 0x20000.
    const TPeerCase cases[] = {
        {"HexFlash", TFormat::Hex, 0x0, 5000, {}, false, 0x0},
        {"HexAcross64KWithLongRecords", TFormat::Hex, 0xFFF0, 70000, {"-obs=255"}, false, 0xFFF0},
        {"HexNetCore", TFormat::Hex, 0x01000800, 3001, {}, false, 0x100800},
        {"HexUicr", TFormat::Hex, 0x10001000, 0x1000, {}, true, 0x0},
        {"S1Flash", TFormat::S19, 0x100, 4003, a2, false, 0x100},
        {"S2FlashLongRecords", TFormat::S19, 0x23456, 50000, a3, false, 0x23456},
        {"S3NetCore", TFormat::S19, 0x01002000, 9000, a4, false, 0x102000},
        {"S3Uicr", TFormat::S19, 0x10001100, 0x800, a4, true, 0x100},
    };
    // A fixed seed makes the data repeatable. The cases share one generator, so each case's bytes
    // depend on the cases run before it.
    std::mt19937 rng(2101);
    for (const TPeerCase &c : cases) Compare(c, rng);
}

}  // namespace
}  // namespace quenby::test
