/*
 * Tests the packet builders, which write a header, an optional 64-byte settings block, data from
 * the image or config buffer and a 16-bit frame check into the channel's packet buffer, then
 * SLIP-encode it into the channel's SLIP buffer. The header holds the command at byte 0, a
 * little-endian parameter at 1..2, the chip bytes at 3..5 and the data length at 6..7, so a packet
 * is its data length plus 10. The fixture fills the image with offset-derived bytes and the config
 * with their complement, so any copied slice shows where it came from. It seeds the random source
 * so the settings block's random bytes can be predicted. Sends return false with no serial
 * component bound, but both buffers are still filled, and WirePacket decodes the SLIP buffer back
 * for comparison.
 */
#include "link/CmdPackets.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "link/EngineEdition.h"
#include "link/FrameLayer.h"
#include "link/RandomSource.h"
#include "tests/common/ModelFixture.h"

namespace quenby {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every test builds on this channel and reads its slots of the per-channel buffers.
constexpr int kCh = 2;

// A hand-set chip and an image whose every byte tells its offset.
class CmdPacketsTest : public test::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // These chip bytes appear in every header at offsets 3..5 and in the settings block at
        // 1..3.
        gChipFamily = '$';
        gChipSeries = 0x30;
        gChipSubType = 0x05;
        for (std::size_t i = 0; i < gImageBuf.size(); ++i) gImageBuf[i] = Pattern(i);
        // The complement keeps config slices apart from image slices at the same offset.
        for (std::size_t i = 0; i < gConfigBuf.size(); ++i)
            gConfigBuf[i] = static_cast<std::uint8_t>(~Pattern(i));
        // A fixed seed makes the settings block's random bytes the same on every run.
        SeedRandom(7);
    }

    // Without the high-byte term, offsets 256 apart would hold equal bytes: 256*7 = 0x700 has a
    // low byte of 0. With it, offset 0 gives 0x00 and offset 256 gives 0x01, so a copy off by a
    // whole 256-byte step is caught.
    static std::uint8_t Pattern(std::size_t i) { return static_cast<std::uint8_t>((i >> 8) ^ (i * 7)); }

    // The packet as it would reach the box: the SLIP buffer decoded again.
    static Bytes WirePacket(int ch) {
        Bytes frame(gTxSlipBuf[ch].begin(), gTxSlipBuf[ch].end());
        Bytes out(kTxFrameBufSize);
        std::uint16_t outLen = 0;
        std::uint16_t frameLen = static_cast<std::uint16_t>(frame.size());
        // Anything but a complete decoded frame gives an empty result, so the size assertions fail
        // instead of comparing leftovers.
        if (SlipDecode(frame, out, outLen, frameLen) != kSlipReady) return {};
        out.resize(outLen);
        return out;
    }

    static Bytes PacketBytes(int ch, std::size_t from, std::size_t count) {
        // Reads the unencoded packet buffer directly, with no bounds check, so from + count must
        // stay inside it.
        return Bytes(gTxFrameBuf[ch].begin() + from, gTxFrameBuf[ch].begin() + from + count);
    }

    // The three random bytes the next settings block will carry, by re-seeding.
    static std::array<std::uint8_t, 3> RandomBytesAfterSeed(std::uint32_t seed) {
        SeedRandom(seed);
        std::array<std::uint8_t, 3> r{RandomByte(), RandomByte(), RandomByte()};
        // Re-seeding with the same value means the next MakeSettingsBlock draws these same three
        // bytes.
        SeedRandom(seed);
        return r;
    }
};

TEST_F(CmdPacketsTest, SettingsBlockAfterStartUp) {
    // The reset clears the chip bytes set in SetUp, so settings bytes 0..3 are zero here.
    ResetDataModel();
    ApplyStartupDefaults();
    const auto rnd = RandomBytesAfterSeed(99);
    const TSettingsBlock s = MakeSettingsBlock();
    Bytes expected(64, 0);
    expected[4] = rnd[0];
    // The auto-detect default of 15.
    expected[5] = 0x0F;
    expected[6] = rnd[1];
    expected[7] = rnd[2];
    // The page size of 1024 is 0x0400, stored little-endian in 14..15, so only byte 15 is set.
    expected[15] = 0x04;
    // 20..21 hold the lock word 0xFFFF, 22..23 the two reset-pin bytes, 24 the lock word's low
    // byte again, and 25 the NFC-pin byte.
    for (int i : {20, 21, 22, 23, 24, 25}) expected[i] = 0xFF;
    // Byte 26 holds the page count of 8, byte 56 the power-stable time of 5, and byte 60 the
    // family parameter of 2.
    expected[26] = 0x08;
    expected[56] = 0x05;
    expected[60] = 0x02;
    EXPECT_EQ(Bytes(s.begin(), s.end()), expected);
}

TEST_F(CmdPacketsTest, SettingsBlockCarriesEveryField) {
    // Every field gets a distinct value, so its position in the 64 bytes can be read straight off
    // the expected table.
    gSettingsMode = 0x35;
    gAutoDetect = 0;
    gFlashSizeKB = 0x0102;
    gNvmSize = 0x0304;
    gFlashPageSize = 0x0506;
    gControlFlags = 0x11;
    gWriteAreaFlags = 0x12;
    gOpFlags = 0x13;
    gPowerFlags = 0x14;
    gLockWord = 0x1234;
    gUicrPselReset0 = 0x15;
    gUicrPselReset1 = 0x16;
    gUicrNfcPins = 0x17;
    gPageCount = 0x0708;
    gNvmStart = 0x090A;
    gFlashStart = 0x00018000;
    gFlashCrc = 0x2122;
    gFlashAcc = 0x2324;
    gCfgCrc = 0x2526;
    gCfgAcc = 0x2728;
    gDataCrc32Lo = 0x292A;
    gDataCrc32Hi = 0x2B2C;
    gAuxCrc = 0x2D2E;
    gAuxAcc = 0x2F30;
    gSettingsByte48 = 0x31;
    gSettingsByte49 = 0x32;
    gCcfgCrc32 = 0x44332211;
    gChipInTime = 0x36;
    gChipOffTime = 0x37;
    gPowerStableTime = 0x38;
    gSclkCode = 0x39;
    gUicrOptFlags = 0x3A;
    gUicrRegOut0 = 0x3B;
    gFamilyParam = 0x3C3D;
    const TSettingsBlock s = MakeSettingsBlock();
    // Multi-byte fields are little-endian. Only the low 16 bits of the flash start 0x18000 are
    // carried (00 80 at 30..31). The 32-bit CCFG check 0x44332211 is split, with its low half at
    // 52..53 and its high half at 62..63.
    const Bytes expected = {
        0x35, '$',  0x30, 0x05, s[4], 0x00, s[6], s[7], 0x00, 0x00, 0x02, 0x01, 0x04, 0x03, 0x06, 0x05,
        0x11, 0x12, 0x13, 0x14, 0x34, 0x12, 0x15, 0x16, 0x34, 0x17, 0x08, 0x07, 0x0A, 0x09, 0x00, 0x80,
        0x22, 0x21, 0x24, 0x23, 0x26, 0x25, 0x28, 0x27, 0x2A, 0x29, 0x2C, 0x2B, 0x2E, 0x2D, 0x30, 0x2F,
        0x31, 0x32, 0x00, 0x00, 0x11, 0x22, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3D, 0x3C, 0x33, 0x44,
    };
    EXPECT_EQ(Bytes(s.begin(), s.end()), expected);
}

TEST_F(CmdPacketsTest, SettingsModeByteComesFromTheEdition) {
    class TFixedModeEdition final : public IEngineEdition {
    public:
        std::uint8_t SettingsModeByte() const override { return 0xA1; }
        bool ClearRxOnBegin() const override { return true; }
        bool WriteUicrAfterProgram() const override { return false; }
        void OnChannelOpEnded(int) override {}
    } edition;
    gSettingsMode = 0x33;
    // With no edition set, byte 0 comes from gSettingsMode. Once an edition is set, its
    // SettingsModeByte replaces it.
    EXPECT_EQ(MakeSettingsBlock()[0], 0x33);
    SetEdition(&edition);
    EXPECT_EQ(MakeSettingsBlock()[0], 0xA1);
    // The edition is global, so it is cleared to keep later tests on the default path.
    SetEdition(nullptr);
}

// Over 3000 blocks, only offsets 4, 6 and 7 may change, none of them may ever be 0xFF, and at
// least one must actually vary.
TEST_F(CmdPacketsTest, ConsecutiveBlocksDifferOnlyInRandomBytesWhichAreNeverFF) {
    const TSettingsBlock first = MakeSettingsBlock();
    bool sawDifference = false;
    for (int i = 0; i < 3000; ++i) {
        const TSettingsBlock next = MakeSettingsBlock();
        for (std::size_t b = 0; b < next.size(); ++b) {
            if (b == 4 || b == 6 || b == 7) {
                ASSERT_NE(next[b], 0xFF);
                sawDifference |= next[b] != first[b];
            } else {
                ASSERT_EQ(next[b], first[b]) << "byte " << b;
            }
        }
    }
    EXPECT_TRUE(sawDifference);
}

TEST_F(CmdPacketsTest, RestartPacketsAreFixedWhateverTheChip) {
    // The chip bytes set in SetUp do not show in either frame. The 0xFF bytes after the closing
    // 0xC0 delimiter check that nothing is written past the frame.
    const std::pair<std::uint8_t, Bytes> cases[] = {
        {cmdBoxRestart,
         {0xC0, 0x8A, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00, 0x00, 0xCD, 0x02, 0xC0, 0xFF, 0xFF,
          0xFF, 0xFF, 0xFF}},
        {cmdJobRestart,
         {0xC0, 0x86, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00, 0x00, 0xD2, 0x1E, 0xC0, 0xFF, 0xFF,
          0xFF, 0xFF, 0xFF}},
    };
    for (const auto &[cmd, wire] : cases) {
        EXPECT_FALSE(SendRestartCmd(cmd, kCh));  // no serial component bound
        EXPECT_EQ(Bytes(gTxSlipBuf[kCh].begin(), gTxSlipBuf[kCh].begin() + wire.size()), wire);
        EXPECT_EQ(WirePacket(kCh).size(), kRestartPacketLen);
    }
}

// This frame is encoded straight into the SLIP buffer, so the packet buffer is filled with 0x5A to
// show that it is left alone.
TEST_F(CmdPacketsTest, LinkCheckFrameGoesStraightToTheSlipBuffer) {
    gTxFrameBuf[kCh].fill(0x5A);
    EXPECT_FALSE(SendLinkCheckFrame(kCh));
    const Bytes wire = {0xC0, 0xA3, 0xA5, 0x35, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(gTxSlipBuf[kCh].begin(), gTxSlipBuf[kCh].begin() + 10), wire);
    EXPECT_EQ(gTxFrameBuf[kCh][0], 0x5A);  // the packet buffer is not used
}

TEST_F(CmdPacketsTest, ProgramBlockBytes) {
    gFlashStart = 0x00018000;
    const auto rnd = RandomBytesAfterSeed(1234);
    // Index 4 and start 0x1800F aligned to 0x18000 give data from 0x18000 + 4*1024 = 0x19000. The
    // length bytes 0x40 0x10 make 0x1040 = 4160, the 64-byte settings block plus 4096 data bytes,
    // and 4160 + 10 = 4170.
    EXPECT_FALSE(SendProgramBlock(cmdProgramBlock, 4, 0x0001800F, kCh));  // start aligned down to 16
    const Bytes packet = WirePacket(kCh);
    ASSERT_EQ(packet.size(), 4170u);
    EXPECT_EQ(Bytes(packet.begin(), packet.begin() + 8),
              (Bytes{0x95, 0x04, 0x00, '$', 0x30, 0x05, 0x40, 0x10}));
    // Re-seeding to 1234 makes this block draw the same random bytes that the sent packet carried.
    SeedRandom(1234);
    const TSettingsBlock s = MakeSettingsBlock();
    EXPECT_EQ(Bytes(packet.begin() + 8, packet.begin() + 72), Bytes(s.begin(), s.end()));
    EXPECT_EQ(packet[8 + 4], rnd[0]);
    EXPECT_EQ(packet[8 + 30], 0x00);
    EXPECT_EQ(packet[8 + 31], 0x80);
    EXPECT_EQ(Bytes(packet.begin() + 72, packet.begin() + 4168),
              Bytes(gImageBuf.begin() + 0x19000, gImageBuf.begin() + 0x19000 + 4096));
    // The check covers bytes 0..4167 and sits little-endian in the last two bytes.
    EXPECT_EQ(GetLe16(&packet[4168]), CalcFrameCrc16(packet, 0, 4167));
}

// With index 4104 and start 0, the data comes from 8*1024, so only the index modulo 4096 places
// the data, while the header keeps the full 4104.
TEST_F(CmdPacketsTest, ProgramBlockIndexWrapsAt4096KB) {
    SendProgramBlock(cmdProgramBlock, 4096 + 8, 0, kCh);
    EXPECT_EQ(GetLe16(&gTxFrameBuf[kCh][1]), 4096 + 8);  // the parameter keeps the index
    EXPECT_EQ(PacketBytes(kCh, 72, 16),
              Bytes(gImageBuf.begin() + 8 * 1024, gImageBuf.begin() + 8 * 1024 + 16));
}

struct BuilderCase {
    const char *Name;
    std::function<bool()> Send;
    std::uint8_t Cmd;
    std::uint16_t Param;
    // Value of header bytes 6..7. The decoded packet must be this plus 10 bytes long.
    std::uint16_t DataLen;
    // When true, a 64-byte settings block sits at offset 8 and the data moves to 72.
    bool Settings;
    const std::uint8_t *Data;  // expected bytes behind the header (and settings block)
    std::size_t DataCount;
};

TEST_F(CmdPacketsTest, EveryBuilderHeaderDataAndCheck) {
    // The NVM start 0x7F08 is read from 0x7F00, aligned down. The block total 0x0120 shows up as
    // the ccx config parameter. The read address and length are expected at packet offsets 40..45.
    gFlashStart = 0x2010;
    gNvmStart = 0x7F08;
    gChannelBlockTotal[kCh] = 0x0120;
    gReadAddrStart = 0x10001000;
    gReadAddrLen = 1024;
    const std::uint8_t *img = gImageBuf.data();
    const std::uint8_t *cfg = gConfigBuf.data();
    const BuilderCase cases[] = {
        {"image", [] { return SendImageBlock(cmdDownloadImage, 8, 0x2010, kCh); }, 0x55, 8, 4096, false,
         img + 0x2010 + 8 * 1024, 4096},
        {"nvm download", [] { return SendNvmDownloadBlock(kCh); }, 0x5A, 0, 4096, false, img + 0x7F00, 4096},
        {"config download", [] { return SendConfigDownloadBlock(cmdDownloadNvm, 0, kCh); }, 0x5A, 0, 4096,
         false, cfg, 4096},
        {"ccx config", [] { return SendCcxConfigBlock(kCh); }, 0x55, 0x0120, 4096, false, cfg, 4096},
        {"blank check", [] { return SendCmdWithSettings(cmdOperation, opBlankCheck, kCh); }, 0x93, 5, 64,
         true, nullptr, 0},
        {"read flash", [] { return SendCmdWithSettings(cmdReadFlashBlock, 12, kCh); }, 0x9B, 12, 64, true,
         nullptr, 0},
        {"uicr", [] { return SendUicrWrite(kCh); }, 0x99, 0, 2112, true, cfg, 2048},
        {"ccfg", [] { return SendCcfgWrite(kCh); }, 0x93, 0x53, 4160, true, cfg, 4096},
        {"nvm write", [] { return SendNvmWrite(kCh); }, 0x96, 0, 2112, true, img + 0x7F00, 2048},
        {"read address", [] { return SendReadAddressCmd(cmdOperation, opReadAddress, kCh); }, 0x93, 0x25, 64,
         true, nullptr, 0},
    };
    for (const BuilderCase &c : cases) {
        // Cleared so that bytes of an earlier, longer frame cannot sit behind this one.
        gTxSlipBuf[kCh].fill(0);
        EXPECT_FALSE(c.Send()) << c.Name;  // no serial component bound
        const Bytes packet = WirePacket(kCh);
        ASSERT_EQ(packet.size(), c.DataLen + 10u) << c.Name;
        // The decoded wire bytes must equal the packet buffer, so the SLIP encoding round-trips.
        EXPECT_EQ(packet, PacketBytes(kCh, 0, packet.size())) << c.Name;
        EXPECT_EQ(packet[0], c.Cmd) << c.Name;
        EXPECT_EQ(GetLe16(&packet[1]), c.Param) << c.Name;
        EXPECT_EQ(Bytes(packet.begin() + 3, packet.begin() + 6), (Bytes{'$', 0x30, 0x05})) << c.Name;
        EXPECT_EQ(GetLe16(&packet[6]), c.DataLen) << c.Name;
        const std::size_t dataAt = c.Settings ? 72 : 8;
        if (c.Settings) {
            EXPECT_EQ(packet[8 + 1], '$') << c.Name;
        }
        EXPECT_EQ(Bytes(packet.begin() + dataAt, packet.begin() + dataAt + c.DataCount),
                  Bytes(c.Data, c.Data + c.DataCount))
            << c.Name;
        // The frame check covers every byte before its own two.
        EXPECT_EQ(GetLe16(&packet[packet.size() - 2]), CalcFrameCrc16(packet, 0, packet.size() - 3u))
            << c.Name;
    }
    // the read-address packet was the last one built
    EXPECT_EQ(PacketBytes(kCh, 40, 6), (Bytes{0x00, 0x10, 0x00, 0x10, 0x00, 0x04}));
}

TEST_F(CmdPacketsTest, MxdNvrWriteSizeFollowsTheSubType) {
    struct Case {
        std::uint8_t SubType;
        std::size_t PacketLen;
        std::size_t From;
        std::size_t Count;
    };
    // Sub-type 31 sends 16 config bytes from 0x800 (10 + 64 + 16 = 90). Sub-type 32 sends 2048
    // bytes from 0 (10 + 64 + 2048 = 2122).
    for (const Case &c : {Case{31, 90, 0x800, 16}, Case{32, 2122, 0, 2048}}) {
        gChipSubType = c.SubType;
        SendMxdNvrWrite(kCh);
        const Bytes packet = WirePacket(kCh);
        ASSERT_EQ(packet.size(), c.PacketLen);
        EXPECT_EQ(packet[0], 0x99);
        EXPECT_EQ(GetLe16(&packet[6]), c.PacketLen - 10);
        EXPECT_EQ(Bytes(packet.begin() + 72, packet.begin() + 72 + c.Count),
                  Bytes(gConfigBuf.begin() + c.From, gConfigBuf.begin() + c.From + c.Count));
    }
}

TEST_F(CmdPacketsTest, DownloadPacketFollowsThePhase) {
    gFlashStart = 0x1000;
    gNvmStart = 0x4000;
    gChannelBlockIndex[kCh] = 12;
    struct Case {
        std::uint8_t Phase;
        std::uint8_t Cmd;
        std::uint16_t DataLen;
    };
    for (const Case &c :
         {Case{0, 0x53, 1536}, Case{1, 0x55, 4096}, Case{2, 0x5A, 4096}, Case{7, 0x5A, 4096}}) {
        gChannelDownloadPhase[kCh] = c.Phase;
        SendNextDownloadPacket(kCh);
        EXPECT_EQ(gTxFrameBuf[kCh][0], c.Cmd);
        EXPECT_EQ(GetLe16(&gTxFrameBuf[kCh][6]), c.DataLen);
    }
    gChannelDownloadPhase[kCh] = 1;
    SendNextDownloadPacket(kCh);
    // In phase 1 the header parameter is the channel's block index, and the data starts at the
    // flash start plus index*1024.
    EXPECT_EQ(GetLe16(&gTxFrameBuf[kCh][1]), 12);
    EXPECT_EQ(PacketBytes(kCh, 8, 16),
              Bytes(gImageBuf.begin() + 0x1000 + 12 * 1024, gImageBuf.begin() + 0x1000 + 12 * 1024 + 16));
}

TEST_F(CmdPacketsTest, ImageRangeOutsideTheBufferIsRefused) {
    const std::uint32_t lastBlockStart = static_cast<std::uint32_t>(kImageBufSize - 4096);
    // Starting 4096 bytes before the end with index 0 fits exactly, so a full 4106-byte packet is
    // built and nothing is logged.
    SendImageBlock(cmdDownloadImage, 0, lastBlockStart, kCh);  // ends on the buffer's last byte
    EXPECT_EQ(WirePacket(kCh).size(), 4106u);
    EXPECT_TRUE(log.Lines().isEmpty());

    // Each case runs past the image buffer. Index 1 from the last block overshoots by 1024. Index
    // 0xFFFF from 0xFFFFFFF0 would pass 32 bits. 0x100000 + 4095*1024 and 0x1FF800 + 4096 both
    // exceed the 2,097,168 bytes.
    const std::function<bool()> refused[] = {
        [&] { return SendImageBlock(cmdDownloadImage, 1, lastBlockStart, kCh); },
        [] { return SendImageBlock(cmdDownloadImage, 0xFFFF, 0xFFFFFFF0, kCh); },
        [] { return SendProgramBlock(cmdProgramBlock, 4095, 0x00100000, kCh); },
        [] { return SendProgramBlock(cmdProgramBlock, 0, 0x001FF800, kCh); },
    };
    int expectedLines = 0;
    for (const auto &send : refused) {
        // Both buffers are pre-filled so the checks below prove that a refused send writes neither
        // of them.
        gTxFrameBuf[kCh].fill(0xEE);
        gTxSlipBuf[kCh].fill(0xEE);
        EXPECT_FALSE(send());
        EXPECT_TRUE(
            std::all_of(gTxFrameBuf[kCh].begin(), gTxFrameBuf[kCh].end(), [](auto b) { return b == 0xEE; }));
        EXPECT_TRUE(
            std::all_of(gTxSlipBuf[kCh].begin(), gTxSlipBuf[kCh].end(), [](auto b) { return b == 0xEE; }));
        // Each refusal adds exactly one line. Channel index 2 is shown as C3 in the text.
        ASSERT_EQ(log.Lines().size(), ++expectedLines);
        EXPECT_TRUE(log.Lines().back().endsWith(" C3: Image address is out of buffer!"))
            << log.Lines().back().toStdString();
    }
}

TEST_F(CmdPacketsTest, BadChannelOrOversizedBlockSendsNothing) {
    gTxSlipBuf[0].fill(0xEE);
    EXPECT_FALSE(SendCmdWithSettings(cmdOperation, opErase, 12));
    EXPECT_FALSE(SendRestartCmd(cmdBoxRestart, -1));
    EXPECT_FALSE(SendLinkCheckFrame(12));
    // Only 63 bytes remain, one short of the settings block, so nothing is written.
    EXPECT_FALSE(FillSettingsBlock(kTxFrameBufSize - 63, kCh));
    EXPECT_FALSE(SendProgramBlock(cmdProgramBlock, 0, 0, kCh, 6071));  // would not fit the packet buffer
    // No frame was started on this channel's SLIP buffer.
    EXPECT_EQ(gTxSlipBuf[kCh][0], 0);
}

TEST_F(CmdPacketsTest, TextFields) {
    struct Case {
        const char *Name;
        QString Text;
        std::size_t Width;
        Bytes Expected;
    };
    // Text is cut or zero-padded to the width and stops at the first zero character. A field left
    // empty, or starting with a zero, gets '?'. The é is not written and leaves a 0 in its place.
    const Case cases[] = {
        {"empty", QString(), 4, {'?', 0, 0, 0}},
        {"shorter", QStringLiteral("ab"), 4, {'a', 'b', 0, 0}},
        {"exactly the width", QStringLiteral("abcd"), 4, {'a', 'b', 'c', 'd'}},
        {"longer", QStringLiteral("abcdef"), 4, {'a', 'b', 'c', 'd'}},
        {"stops at a zero", QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), 4, {'a', 'b', 0, 0}},
        {"starts with a zero", QString(QChar(0)) + QStringLiteral("cd"), 3, {'?', 0, 0}},
        {"no split character", QStringLiteral("ab\u00e9"), 3, {'a', 'b', 0}},
    };
    for (const Case &c : cases) {
        gTxFrameBuf[kCh].fill(0xEE);
        ASSERT_TRUE(PutPacketText(c.Text, 100, c.Width, kCh)) << c.Name;
        EXPECT_EQ(PacketBytes(kCh, 100, c.Width), c.Expected) << c.Name;
        // The byte just past the field keeps its fill, so the width is never exceeded.
        EXPECT_EQ(gTxFrameBuf[kCh][100 + c.Width], 0xEE) << c.Name;
    }
    // A 4-byte field starting 3 bytes before the buffer end would cross it, so the text is
    // refused.
    EXPECT_FALSE(PutPacketText(QStringLiteral("x"), kTxFrameBufSize - 3, 4, kCh));
}

}  // namespace
}  // namespace quenby
