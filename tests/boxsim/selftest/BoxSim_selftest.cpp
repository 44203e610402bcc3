// The box simulator driven over its pty with plain reads and writes, as a host would drive it.
// The host side here frames and unframes on its own, so the box's framing is checked against
// an independent reading.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/boxsim/BoxSim.h"
#include "tests/boxsim/LineClock.h"

namespace quenby::boxsim {
namespace {

using TBytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::uint8_t kSuccess = 0x06;

struct TRxFrame {
    TBytes bytes;
    bool badEscape = false;
};

// The host's end of the line: writes host frames, reads and unframes what the box sends.
class THostEnd {
public:
    explicit THostEnd(const std::string &path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~THostEnd() { Close(); }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool IsOpen() const { return fd_ >= 0; }

    void SendRaw(const TBytes &bytes) {
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // C0, body with C0 -> DB DC and DB -> DB DD, C0, five FF; returns the bytes written.
    std::size_t Send(const TBytes &packet) {
        TBytes wire{0xC0};
        for (std::uint8_t b : packet) {
            if (b == 0xC0 || b == 0xDB) {
                wire.push_back(0xDB);
                wire.push_back(b == 0xC0 ? 0xDC : 0xDD);
            } else {
                wire.push_back(b);
            }
        }
        wire.insert(wire.end(), {0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        SendRaw(wire);
        return wire.size();
    }
    // Reads until `count` frames have come in (or 2 s passed) and returns them.
    std::vector<TRxFrame> Frames(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (Parse().size() < count && std::chrono::steady_clock::now() < deadline && ReadSome()) {
        }
        auto frames = Parse();
        const auto first = std::find(raw_.begin(), raw_.end(), std::uint8_t{0xC0});
        leading_.assign(raw_.begin(), frames.empty() ? raw_.begin() : first);
        raw_.erase(raw_.begin(), raw_.begin() + static_cast<std::ptrdiff_t>(consumed_));
        return frames;
    }
    TRxFrame Frame() {
        auto frames = Frames(1);
        return frames.empty() ? TRxFrame{} : frames.front();
    }
    // The bytes ahead of the first frame the last Frames() call took.
    const TBytes &Leading() const { return leading_; }
    int Reads() const { return reads_; }
    // Poll result after a hang-up: revents and the read() result.
    std::pair<short, ssize_t> HangUpSeen() {
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, 2000);
        std::uint8_t b[16];
        return {p.revents, ::read(fd_, b, sizeof b)};
    }

private:
    bool ReadSome() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) return true;
        std::uint8_t b[8192];
        const ssize_t n = ::read(fd_, b, sizeof b);
        if (n <= 0) return false;
        ++reads_;
        raw_.insert(raw_.end(), b, b + n);
        return true;
    }
    // Frames in raw_ (bytes outside frames skipped); consumed_ = bytes up to the last frame's end.
    std::vector<TRxFrame> Parse() {
        std::vector<TRxFrame> frames;
        consumed_ = 0;
        std::size_t i = 0;
        while (i < raw_.size()) {
            while (i < raw_.size() && raw_[i] != 0xC0) ++i;
            while (i + 1 < raw_.size() && raw_[i + 1] == 0xC0) ++i;
            std::size_t j = i + 1;
            while (j < raw_.size() && raw_[j] != 0xC0) ++j;
            if (j >= raw_.size()) break;
            TRxFrame f;
            for (std::size_t k = i + 1; k < j; ++k) {
                if (raw_[k] != 0xDB) {
                    f.bytes.push_back(raw_[k]);
                } else if (k + 1 < j && (raw_[k + 1] == 0xDC || raw_[k + 1] == 0xDD)) {
                    f.bytes.push_back(raw_[++k] == 0xDC ? 0xC0 : 0xDB);
                } else {
                    f.badEscape = true;
                }
            }
            frames.push_back(f);
            consumed_ = j + 1;
            i = j + 1;
        }
        return frames;
    }

    int fd_;
    TBytes raw_, leading_;
    std::size_t consumed_ = 0;
    int reads_ = 0;
};

std::uint16_t Le16(const TBytes &b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// A settings block for a '$' part of `kb` KB.
TBytes Settings(std::uint16_t kb) {
    TBytes s(64, 0);
    s[1] = '$';
    s[2] = 0x10;
    s[10] = static_cast<std::uint8_t>(kb & 0xFF);
    s[11] = static_cast<std::uint8_t>(kb >> 8);
    return s;
}

// A host command: header (family '$', series 0x10), data, check word.
TBytes Command(std::uint8_t cmd, std::uint16_t param, const TBytes &data = {}) {
    TBytes p{cmd,
             static_cast<std::uint8_t>(param & 0xFF),
             static_cast<std::uint8_t>(param >> 8),
             '$',
             0x10,
             0,
             static_cast<std::uint8_t>(data.size() & 0xFF),
             static_cast<std::uint8_t>(data.size() >> 8)};
    p.insert(p.end(), data.begin(), data.end());
    AppendCheckWord(p);
    return p;
}

TBytes Operation(std::uint16_t op, std::uint16_t kb = 4) { return Command(0x93, op, Settings(kb)); }

TBytes ProgramBlock(std::uint16_t kbIndex, const TBytes &image) {
    TBytes data = Settings(4);
    data.insert(data.end(), image.begin(), image.end());
    return Command(0x95, kbIndex, data);
}

// Status byte of a status reply, or -1 when the frame is not one with a good check word.
int StatusOf(const TRxFrame &f) {
    if (f.badEscape || f.bytes.size() != 12 || !CheckWordOk(f.bytes) || Le16(f.bytes, 6) != 2) return -1;
    return f.bytes[8];
}

// 4096 bytes full of the two bytes SLIP must escape.
TBytes EscapeHeavyBlock() {
    TBytes b(4096);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = (i % 3 == 0) ? 0xC0 : (i % 3 == 1) ? 0xDB : std::uint8_t(i);
    return b;
}

TEST(BoxWire, CheckWordAndFramingFollowTheVectors) {
    const std::string abc = "abc", digits = "123456789";
    TBytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = std::uint8_t(i);
    EXPECT_EQ(Crc16(TBytes(abc.begin(), abc.end())), 0x2543);
    EXPECT_EQ(Crc16(TBytes(digits.begin(), digits.end())), 0x1D8F);
    EXPECT_EQ(Crc16(all), 0x321F);
    EXPECT_EQ(Crc16(TBytes{0x01, 0x00}), 0x4A12);
    TBytes restart{0x8A, 'R', 'E', 'S', 'T', 0xA8, 0x02, 0x00, 0x00, 0x00};
    AppendCheckWord(restart);
    EXPECT_EQ(restart[10], 0xCD);
    EXPECT_EQ(restart[11], 0x02);

    TBytes frame;
    AppendSlipFrame(TBytes{0xC0, 0xDB, 0x01}, frame);
    EXPECT_EQ(frame, (TBytes{0xC0, 0xDB, 0xDC, 0xDB, 0xDD, 0x01, 0xC0}));
    const TBytes status = MakeStatusPacket(0xF0, 6, 0x1234, 0xABCD);
    EXPECT_EQ(status, (TBytes{0xFD, 0xF0, 6, 0x34, 0x12, 0xCD, 0xAB, 0x4F}));  // sum 0x400
    const TBytes info = MakeDataInfoPacket(0x48, TBytes{'1', '2'});
    EXPECT_EQ(info, (TBytes{0xFB, 0x48, 2, '1', '2', 0x53, 0, 0}));  // 48+02+31+32+53 = 0x100
}

TEST(BoxWire, CutterSkipsOutsideBytesAndDropsBadFrames) {
    struct TCase {
        TBytes stream;
        std::vector<TBytes> packets;
        std::size_t dropped;
    } cases[] = {
        {{0xFF, 0xFF, 0xC0, 0x01, 0x02, 0xC0, 0xFF, 0xFF}, {{0x01, 0x02}}, 0},
        {{0xC0, 0xC0, 0x01, 0xC0, 0xC0, 0x02, 0xDB, 0xDC, 0xC0}, {{0x01}, {0x02, 0xC0}}, 0},
        {{0xC0, 0x01, 0xDB, 0x41, 0x02, 0xC0, 0xC0, 0x03, 0xC0}, {{0x03}}, 1},
        {{0xC0, 0x01, 0x02, 0x03, 0x04, 0x05, 0xC0, 0xC0, 0x06, 0xC0}, {{0x06}}, 1},  // over 4 bytes
    };
    for (const auto &c : cases) {
        TFrameCutter cutter(4);
        std::vector<TBytes> got;
        for (std::uint8_t b : c.stream) {  // one byte at a time: frames may arrive in any pieces
            cutter.Feed(std::span<const std::uint8_t>(&b, 1),
                        [&](std::span<const std::uint8_t> p) { got.emplace_back(p.begin(), p.end()); });
        }
        EXPECT_EQ(got, c.packets);
        EXPECT_EQ(cutter.Dropped(), c.dropped);
    }
}

TEST(BoxSim, AnswersTheLinkCheckWithItsIdentification) {
    TBoxSim box;
    THostEnd host(box.SlavePath());
    ASSERT_TRUE(host.IsOpen());
    host.SendRaw({0xC0, 0xA3, 0xA5, 0x35, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const TBytes reply = host.Frame().bytes;
    const std::string text = "Quenby310VQ V2.0";
    ASSERT_EQ(reply.size(), 24 + text.size() + 1);
    EXPECT_EQ(TBytes(reply.begin(), reply.begin() + 4),
              (TBytes{0xA3, 0xA5, 0x35, std::uint8_t(text.size())}));
    EXPECT_EQ(std::string(reply.begin() + 14, reply.begin() + 24), "BOX0000001");
    EXPECT_EQ(std::string(reply.begin() + 24, reply.end() - 1), text);
    EXPECT_EQ(reply.back(), 0);

    TBoxConfig config = box.Config();
    config.firmwareVersion = "V1.0";
    box.SetConfig(config);
    host.SendRaw({0xC0, 0xC0, 0xA3, 0xA5, 0x35, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const TBytes second = host.Frame().bytes;
    EXPECT_EQ(std::string(second.begin() + 24, second.end() - 1), "Quenby310VQ V1.0");
    EXPECT_EQ(box.Commands(), (std::vector<TCommand>{{kLinkCheck, 0}, {kLinkCheck, 0}}));
}

TEST(BoxSim, ProgramsReadsBackErasesAndRecordsEachPacket) {
    TBoxSim box;
    THostEnd host(box.SlavePath());
    const TBytes image = EscapeHeavyBlock();
    struct TStep {
        TBytes packet;
        int status;  // -1: a data reply
    } steps[] = {
        {Operation(5), kSuccess}, {ProgramBlock(0, image), kSuccess},
        {Operation(5), 0x15},     {Command(0x9B, 0, Settings(4)), -1},
        {Operation(3), kSuccess}, {Operation(5), kSuccess},
    };
    TBytes readBack;
    for (const auto &s : steps) {
        host.Send(s.packet);
        const TRxFrame reply = host.Frame();
        if (s.status >= 0) {
            EXPECT_EQ(StatusOf(reply), s.status) << "command " << int(s.packet[0]);
        } else {
            ASSERT_TRUE(CheckWordOk(reply.bytes));
            EXPECT_EQ(Le16(reply.bytes, 6), 4096);
            readBack.assign(reply.bytes.begin() + 8, reply.bytes.end() - 2);
        }
    }
    EXPECT_EQ(readBack, image);
    EXPECT_EQ(box.Read(TArea::Flash, 0, 4), TBytes(4, 0xFF));  // erased
    EXPECT_EQ(box.Commands(),
              (std::vector<TCommand>{{0x93, 5}, {0x95, 0}, {0x93, 5}, {0x9B, 0}, {0x93, 3}, {0x93, 5}}));
    const std::vector<TPacket> packets = box.Received();
    EXPECT_TRUE(packets[1].checkOk);
    EXPECT_EQ(packets[1].Settings().size(), 64u);
    EXPECT_EQ(TBytes(packets[1].Data().begin() + 64, packets[1].Data().end()), image);
    EXPECT_EQ(packets[3].Settings().size(), 64u);
}

TEST(BoxSim, InjectedFaultsShapeTheAnswer) {
    struct TCase {
        const char *name;
        TFault fault;
        TBytes packet;
        std::function<void(THostEnd &)> check;
    } cases[] = {
        {"status",
         {.kind = TFaultKind::Status, .cmd = 0x93, .param = 5, .status = 0x2C},
         Operation(5),
         [](THostEnd &h) { EXPECT_EQ(StatusOf(h.Frame()), 0x2C); }},
        {"bad check",
         {.kind = TFaultKind::BadCheck},
         Operation(5),
         [](THostEnd &h) { EXPECT_FALSE(CheckWordOk(h.Frame().bytes)); }},
        {"bad escape",
         {.kind = TFaultKind::BadEscape},
         Operation(5),
         [](THostEnd &h) { EXPECT_TRUE(h.Frame().badEscape); }},
        {"short packet",
         {.kind = TFaultKind::ShortPacket, .count = 5},
         Operation(5),
         [](THostEnd &h) { EXPECT_EQ(h.Frame().bytes.size(), 5u); }},
        {"short reply",
         {.kind = TFaultKind::ShortReply, .count = 108},
         Command(0x9B, 4, Settings(8)),
         [](THostEnd &h) {
             const TBytes r = h.Frame().bytes;
             EXPECT_EQ(r.size(), 110u);
             EXPECT_TRUE(CheckWordOk(r));
             EXPECT_EQ(Le16(r, 6), 4096);
         }},
        {"coalesce",
         {.kind = TFaultKind::Coalesce},
         Operation(5),
         [](THostEnd &h) {
             const auto frames = h.Frames(2);
             ASSERT_EQ(frames.size(), 2u);
             EXPECT_EQ(StatusOf(frames[0]), kSuccess);
             EXPECT_EQ(frames[1].bytes, MakeStatusPacket(0xFA, 0, 0x4350, 0x494E));
         }},
        {"split",
         {.kind = TFaultKind::Split, .count = 3},
         Operation(5),
         [](THostEnd &h) {
             EXPECT_EQ(StatusOf(h.Frame()), kSuccess);
             EXPECT_GE(h.Reads(), 2);  // pieces wait for the reader, so they come in apart
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBoxSim box;
        THostEnd host(box.SlavePath());
        box.InjectFault(c.fault);
        host.Send(c.packet);
        c.check(host);
        EXPECT_EQ(box.PendingFaults(), 0u);
    }
}

TEST(BoxSim, JunkGoesAheadOfTheFrameAndFaultsCountMatches) {
    TBoxSim box;
    THostEnd host(box.SlavePath());
    box.InjectFault({.kind = TFaultKind::Junk, .cmd = 0x93, .nth = 2});
    box.InjectFault({.kind = TFaultKind::Silence, .cmd = 0x93, .param = 3});
    host.Send(Operation(5));
    EXPECT_EQ(StatusOf(host.Frame()), kSuccess);
    EXPECT_TRUE(host.Leading().empty());
    host.Send(Operation(5));  // the second 0x93: junk first
    EXPECT_EQ(StatusOf(host.Frame()), kSuccess);
    EXPECT_EQ(host.Leading(), (TBytes{0x00, 0x11, 0xFF, 0x7E, 0x33}));
    host.Send(Operation(3));  // silenced: the next frame answers the blank check behind it
    host.Send(Operation(5));
    const TRxFrame next = host.Frame();
    EXPECT_EQ(next.bytes[1], 5);
    EXPECT_EQ(box.ReceivedCount(), 4u);
}

TEST(BoxSim, ChecksProjectAndFirmwareBlocksAndSwitchesVersionAfterUpgrade) {
    const std::string ini = ::testing::TempDir() + "boxsim_keys_" + std::to_string(::getpid()) + ".ini";
    std::ofstream(ini) << "[Other]\r\nProjectBlockWireMask=1\r\n[Keys]\r\nProjectBlockWireMask = 0xA55A\r\n";
    TBoxConfig config;
    ASSERT_TRUE(ReadKeysFile(ini, config));
    std::remove(ini.c_str());
    EXPECT_EQ(config.projectMask, 0xA55A);
    config.upgradeVersion = "V2.1";
    for (std::size_t i = 0; i < config.fwKeys.size(); ++i) config.fwKeys[i] = std::uint8_t(i * 7 + 1);
    TBoxSim box(config);
    THostEnd host(box.SlavePath());

    TBytes block(1536);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = std::uint8_t(i);
    block[0] = 'V', block[1] = 'R', block[2] = 'T', block[3] = 'K';
    const auto putWord = [&](std::size_t at, std::uint16_t w) {
        block[at] = w & 0xFF, block[at + 1] = w >> 8;
    };
    putWord(252, Crc16(std::span(block).first(252)));
    putWord(254, Sum16(std::span(block).first(254)));
    putWord(508, Crc16(std::span(block).first(508)));
    putWord(510, Sum16(std::span(block).first(510)));
    const std::uint16_t r = 0x1234, key = r ^ 0xA55A;
    TBytes masked = block;
    for (std::size_t i = 0; i < masked.size(); ++i) masked[i] ^= (i & 1) ? key >> 8 : key & 0xFF;
    host.Send(Command(0x53, r, masked));
    EXPECT_EQ(StatusOf(host.Frame()), kSuccess);
    EXPECT_EQ(box.Read(TArea::ProjectBlock, 0, 1536), block);
    masked[300] ^= 1;
    host.Send(Command(0x53, r, masked));
    EXPECT_EQ(StatusOf(host.Frame()), 0x20);

    // Firmware block 0 of 1 at 8192: groups (b0^k0, b1^k1, b2^k0, k1) with k0, k1 = keys 0, 1.
    const std::uint8_t k0 = config.fwKeys[0], k1 = config.fwKeys[1];
    TBytes groups;
    for (int g = 0; g < 512; ++g)
        groups.insert(groups.end(), {std::uint8_t(g ^ k0), std::uint8_t(7 ^ k1), k0, k1});
    TBytes fw{0xB7, 0x00, 0x20, 0, 1, 0x0F, 0x00, 0x08};
    fw.insert(fw.end(), groups.begin(), groups.end());
    AppendCheckWord(fw);
    host.Send(fw);
    EXPECT_EQ(StatusOf(host.Frame()), kSuccess);
    EXPECT_EQ(box.Read(TArea::Firmware, 4, 4), (TBytes{1, 7, 0, 0xFF}));
    host.Send(Command(0x8A, 0x4552, {0, 0}));  // no reply to a restart
    host.SendRaw({0xC0, 0xA3, 0xA5, 0x35, 0xC0});
    const TBytes ident = host.Frame().bytes;
    EXPECT_EQ(std::string(ident.begin() + 24, ident.end() - 1), "Quenby310VQ V2.1");
}

TEST(BoxSim, ReportsJobsWithStatusAndDataInfoPackets) {
    TBoxConfig config;
    config.statusPackets = true;
    config.dataInfoOnWrite = true;
    TBoxSim box(config);
    THostEnd host(box.SlavePath());
    host.Send(ProgramBlock(4, TBytes(4096, 0x5A)));
    auto frames = host.Frames(2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes, MakeStatusPacket(0x40, 0, 4, 4));
    EXPECT_EQ(StatusOf(frames[1]), kSuccess);
    EXPECT_EQ(box.JobReports(), 0u);  // progress is no job report

    const std::string text = "SN-0001";
    TBytes pid{0xDA,
               'P',
               'I',
               'D',
               0x10,
               0x20,
               std::uint8_t(text.size() + 8),
               0,
               0x00,
               0x10,
               0,
               0,
               std::uint8_t(text.size()),
               0,
               0,
               0};
    pid.insert(pid.end(), text.begin(), text.end());
    AppendCheckWord(pid);
    host.Send(pid);
    frames = host.Frames(4);
    ASSERT_EQ(frames.size(), 4u);
    const TBytes textBytes(text.begin(), text.end());
    EXPECT_EQ(StatusOf(frames[0]), kSuccess);
    EXPECT_EQ(frames[1].bytes, MakeStatusPacket(0x40, 0, 0, 100));
    EXPECT_EQ(frames[2].bytes, MakeDataInfoPacket(0x48, textBytes));
    EXPECT_EQ(frames[3].bytes, MakeStatusPacket(0xF0, 6, Crc16(textBytes), Sum16(textBytes)));
    EXPECT_EQ(box.Read(TArea::Flash, 0x1000, text.size()), textBytes);
    EXPECT_EQ(box.JobReports(), 1u);
    box.ClearReceived();
    EXPECT_EQ(box.JobReports(), 0u);
}

TEST(BoxSim, OutlivesTheHostsClosesAndHangsUpOnRequest) {
    TBoxSim box;
    for (int round = 0; round < 2; ++round) {
        THostEnd host(box.SlavePath());
        host.Send(Operation(5));
        EXPECT_EQ(StatusOf(host.Frame()), kSuccess) << "round " << round;
    }
    THostEnd host(box.SlavePath());
    box.HangUp();
    EXPECT_TRUE(box.IsHungUp());
    const auto [revents, got] = host.HangUpSeen();
    EXPECT_TRUE(revents & POLLHUP);
    EXPECT_EQ(got, 0);
}

}  // namespace
}  // namespace quenby::boxsim

namespace quenby::boxsim {
namespace {

TEST(BoxSim, TimesEachTurnaroundFromItsLastReplyByteToTheNextFrame) {
    TBoxSim box;
    THostEnd host(box.SlavePath());
    ASSERT_TRUE(host.IsOpen());
    const TBytes linkCheck{0xC0, 0xA3, 0xA5, 0x35, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto sent = std::chrono::steady_clock::now();  // the reply goes out after this
    host.SendRaw(linkCheck);
    ASSERT_FALSE(host.Frame().bytes.empty());
    EXPECT_TRUE(box.Turnarounds().empty());  // nothing had gone out before the first frame

    host.SendRaw({0xFF, 0xFF});  // a late trailer ends no turnaround
    host.SendRaw(linkCheck);
    ASSERT_FALSE(host.Frame().bytes.empty());
    const auto bound = std::chrono::steady_clock::now() - sent;
    const auto gaps = box.Turnarounds();
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_GT(gaps[0].count(), 0);
    EXPECT_LE(gaps[0], bound);

    box.ClearTurnarounds();
    EXPECT_TRUE(box.Turnarounds().empty());
}

constexpr double kLineBaud = 1000000;

// Bytes on the wire for a frame the host took in.
std::size_t WireSize(const TRxFrame &f) {
    TBytes frame;
    AppendSlipFrame(f.bytes, frame);
    return frame.size();
}

TBoxSim PacedBox() {
    TBoxConfig config;
    config.lineBaud = kLineBaud;
    return TBoxSim(config);
}

// Request and answer each cross the line at its rate: the answer is complete no sooner than both
// have had their wire time, whichever of them is the 4 KB one, and the bytes come through whole.
TEST(BoxSim, PacedLineCarriesEachWayAtItsRate) {
    const TBytes block = EscapeHeavyBlock();
    struct TCase {
        const char *name;
        TBytes packet;
        std::function<void(const TRxFrame &, TBoxSim &)> check;
    } cases[] = {
        {"4 KB answer", Command(0x9B, 0, Settings(4)),
         [&](const TRxFrame &f, TBoxSim &) {
             ASSERT_TRUE(CheckWordOk(f.bytes));
             EXPECT_EQ(TBytes(f.bytes.begin() + 8, f.bytes.end() - 2), block);
         }},
        {"4 KB request", ProgramBlock(4, block),
         [&](const TRxFrame &f, TBoxSim &box) {
             EXPECT_EQ(StatusOf(f), kSuccess);
             EXPECT_EQ(box.Read(TArea::Flash, 4096, 4096), block);
         }},
    };
    const TLineClock line(kLineBaud);
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBoxSim box = PacedBox();
        box.Write(TArea::Flash, 0, block);
        THostEnd host(box.SlavePath());
        const auto start = std::chrono::steady_clock::now();
        const std::size_t sent = host.Send(c.packet);
        const TRxFrame reply = host.Frame();
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(reply.bytes.empty());
        EXPECT_GE(took, line.WireTime(sent + WireSize(reply)));
        c.check(reply, box);
    }
}

// The box's own wait for the line is no host time: a turnaround runs from the answer's last
// piece, which cannot go out before request and answer have had their wire time.
TEST(BoxSim, PacedTurnaroundStartsAtTheAnswersLastPiece) {
    TBoxSim box = PacedBox();
    THostEnd host(box.SlavePath());
    const TLineClock line(kLineBaud);
    const auto start = std::chrono::steady_clock::now();
    const std::size_t sent = host.Send(Command(0x9B, 0, Settings(4)));
    const TRxFrame reply = host.Frame();
    ASSERT_EQ(reply.bytes.size(), 4106u);
    host.SendRaw({0xC0, 0xA3, 0xA5, 0x35, 0xC0});
    ASSERT_FALSE(host.Frame().bytes.empty());
    const auto bound = std::chrono::steady_clock::now() - start - line.WireTime(sent + WireSize(reply));
    const auto gaps = box.Turnarounds();
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_LE(gaps[0], bound);
}

// Bytes still on the line stop nothing: the box reads on, takes each packet once it has arrived
// and answers it while the next one is still coming.
TEST(BoxSim, PacedBoxReadsOnAndAnswersEachPacketOnceItHasArrived) {
    TBoxConfig config;
    config.lineBaud = 2000;  // 5.5 ms a byte: about 0.45 s a packet, 77 ms an answer
    TBoxSim box(config);
    THostEnd host(box.SlavePath());
    const auto start = std::chrono::steady_clock::now();
    const std::size_t sent = host.Send(Operation(5)) + host.Send(Operation(3));
    while (box.BytesIn() < sent && std::chrono::steady_clock::now() - start < 2s) std::this_thread::yield();
    ASSERT_EQ(box.BytesIn(), sent);
    EXPECT_EQ(box.ReceivedCount(), 0u);  // all read, none arrived yet
    EXPECT_EQ(StatusOf(host.Frame()), kSuccess);
    EXPECT_EQ(box.ReceivedCount(), 1u);  // the second packet is still on the line
    const TRxFrame second = host.Frame();
    EXPECT_EQ(StatusOf(second), kSuccess);
    EXPECT_EQ(second.bytes[1], 3);
    EXPECT_GE(std::chrono::steady_clock::now() - start, TLineClock(config.lineBaud).WireTime(sent));
}

// Quiet only once nothing is on its way: not while an answer waits unread or still goes out on a
// paced line, and at once for a packet answered with silence or after a hang-up.
TEST(BoxSim, IsQuietOnlyOnceItsAnswerHasBeenRead) {
    const auto quietSoon = [](const TBoxSim &box) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (!box.Quiet() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        return box.Quiet();
    };
    {
        SCOPED_TRACE("unread answer");
        TBoxSim box;
        THostEnd host(box.SlavePath());
        EXPECT_TRUE(box.Quiet());
        host.Send(Operation(5));
        ASSERT_TRUE(box.WaitReceived(1, 2000ms));
        EXPECT_FALSE(box.Quiet());
        EXPECT_EQ(StatusOf(host.Frame()), kSuccess);
        EXPECT_TRUE(quietSoon(box));
    }
    {
        SCOPED_TRACE("answer on a paced line");
        TBoxSim box = PacedBox();
        THostEnd host(box.SlavePath());
        host.Send(Command(0x9B, 0, Settings(4)));
        ASSERT_TRUE(box.WaitReceived(1, 2000ms));
        EXPECT_FALSE(box.Quiet());  // 4 KB take tens of milliseconds at the line's rate
        ASSERT_TRUE(CheckWordOk(host.Frame().bytes));
        EXPECT_TRUE(quietSoon(box));
    }
    {
        SCOPED_TRACE("silence, then a hang-up");
        TBoxSim box;
        THostEnd host(box.SlavePath());
        box.InjectFault({.kind = TFaultKind::Silence});
        host.Send(Operation(5));
        ASSERT_TRUE(box.WaitReceived(1, 2000ms));
        EXPECT_TRUE(quietSoon(box));
        host.Send(Operation(5));
        box.HangUp();
        EXPECT_TRUE(box.Quiet());
    }
}

}  // namespace
}  // namespace quenby::boxsim
