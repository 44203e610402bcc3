#include "link/FrameLayer.h"

#include <algorithm>
#include <cstring>

#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "link/SPCOMMA.h"
#include "link/TripStamps.h"

namespace quenby {
namespace {

// Indexes above this are treated as no range at all, as the boxes' own tools do.
constexpr std::uint32_t kMaxIndex = 0xFFFFFF;
constexpr std::uint16_t kCrcFeedback = 0x4A12;
constexpr std::array<std::uint8_t, 3> kIdentMarker = {0xA3, 0xA5, 0x35};

// One step of the check word: the register shifts right, the feedback entering where bit 0 left.
constexpr std::uint16_t CrcShift(std::uint16_t c) {
    return static_cast<std::uint16_t>((c >> 1) ^ (kCrcFeedback & (0u - (c & 1u))));
}

// The step is linear, so eight of them at once are table look-ups: kCrcTables[0] and [1] give
// eight shifts of the register's low and high byte, kCrcTables[1 + k] k shifts of a byte (k = 1..7).
constexpr std::array<std::array<std::uint16_t, 256>, 9> MakeCrcTables() {
    std::array<std::array<std::uint16_t, 256>, 9> t{};
    for (unsigned v = 0; v < 256; ++v) {
        std::uint16_t lo = static_cast<std::uint16_t>(v), hi = static_cast<std::uint16_t>(v << 8);
        std::uint16_t b = static_cast<std::uint16_t>(v);
        for (int k = 1; k <= 8; ++k) {
            lo = CrcShift(lo);
            hi = CrcShift(hi);
            b = CrcShift(b);
            if (k < 8) t[1 + k][v] = b;
        }
        t[0][v] = lo;
        t[1][v] = hi;
    }
    return t;
}
constexpr auto kCrcTables = MakeCrcTables();

// Eight bytes of the check word: what eight single steps of `c` over p[0..7] give.
std::uint16_t CrcEightBytes(std::uint16_t c, const std::uint8_t *p) {
    const auto &t = kCrcTables;
    return static_cast<std::uint16_t>(t[0][c & 0xFF] ^ t[1][c >> 8] ^ t[8][p[0]] ^ t[7][p[1]] ^ t[6][p[2]] ^
                                      t[5][p[3]] ^ t[4][p[4]] ^ t[3][p[5]] ^ t[2][p[6]] ^ p[7]);
}

bool IsSlipSpecial(std::uint8_t b) { return b == kSlipEnd || b == kSlipEsc; }

// The eight bytes at p as one word.
std::uint64_t LoadWord(const std::uint8_t *p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// True when a byte of the word is a flag or an escape byte. The borrow trick may point at the
// wrong byte, but never errs on whether there is one; a block's bytes are mostly neither, so the
// encoder looks at eight at a time.
bool HasSlipSpecial(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    const std::uint64_t f = w ^ (kOnes * kSlipEnd), e = w ^ (kOnes * kSlipEsc);
    return ((((f - kOnes) & ~f) | ((e - kOnes) & ~e)) & kHighs) != 0;
}

// Bytes the SLIP encoding of src takes, trailer included.
std::size_t SlipEncodedSize(std::span<const std::uint8_t> src) {
    std::size_t n = 2 + kSlipTrailerLen + src.size();
    std::size_t i = 0;
    for (; i + 8 <= src.size(); i += 8) {
        if (!HasSlipSpecial(LoadWord(&src[i]))) continue;
        for (std::size_t k = i; k < i + 8; ++k) n += IsSlipSpecial(src[k]) ? 1 : 0;
    }
    for (; i < src.size(); ++i) n += IsSlipSpecial(src[i]) ? 1 : 0;
    return n;
}

// Drops frame[0..consumed) and moves the rest to the front.
void ConsumeFrameBytes(std::span<std::uint8_t> frame, std::size_t consumed, std::uint16_t &frameLen) {
    const std::size_t held = std::min<std::size_t>(frameLen, frame.size());
    const std::size_t rest = held - consumed;
    std::copy(frame.begin() + static_cast<std::ptrdiff_t>(consumed),
              frame.begin() + static_cast<std::ptrdiff_t>(held), frame.begin());
    frameLen = static_cast<std::uint16_t>(rest);
}

}  // namespace

std::uint16_t CalcFrameCrc16(std::span<const std::uint8_t> buf, std::uint32_t first, std::uint32_t last) {
    if (first > kMaxIndex || last > kMaxIndex) return 0;
    const TClampedRange r = ClampRange(buf.size(), first, last);
    if (r.Empty) return 0;
    // A block's check word is computed on the UI thread for every packet, so it goes eight bytes
    // a step; the single steps mask the feedback in, as a branch on it mispredicts half the time.
    std::uint16_t c = 0;
    std::size_t i = r.First;
    for (; r.Last + 1 - i >= 8; i += 8) c = CrcEightBytes(c, &buf[i]);
    for (; i <= r.Last; ++i) c = static_cast<std::uint16_t>(CrcShift(c) ^ buf[i]);
    return c;
}

std::uint32_t CalcSum16Neg(std::span<const std::uint8_t> buf, std::uint32_t first, std::uint32_t last) {
    if (first > kMaxIndex || last > kMaxIndex) return 0;
    const TClampedRange r = ClampRange(buf.size(), first, last);
    if (r.Empty) return 0x10000;
    std::uint16_t s = 0;
    for (std::size_t i = r.First; i <= r.Last; ++i) s = static_cast<std::uint16_t>(s + buf[i]);
    return 0x10000u - s;
}

std::uint16_t SlipEncode(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) {
    const std::size_t total = SlipEncodedSize(src);
    if (src.empty() || total > dst.size() || total > 0xFFFF) return 0;
    std::size_t p = 0;
    dst[p++] = kSlipEnd;
    for (std::size_t i = 0; i < src.size();) {
        if (i + 8 <= src.size() && !HasSlipSpecial(LoadWord(&src[i]))) {
            std::memcpy(&dst[p], &src[i], 8);
            p += 8;
            i += 8;
            continue;
        }
        const std::uint8_t b = src[i++];
        if (IsSlipSpecial(b)) {
            dst[p++] = kSlipEsc;
            dst[p++] = (b == kSlipEnd) ? kSlipEscEnd : kSlipEscEsc;
        } else {
            dst[p++] = b;
        }
    }
    dst[p++] = kSlipEnd;
    std::fill_n(dst.begin() + static_cast<std::ptrdiff_t>(p), kSlipTrailerLen, kSlipTrailerByte);
    return static_cast<std::uint16_t>(total);
}

TSlipStatus SlipDecodeFrame(std::span<std::uint8_t> frame, std::span<std::uint8_t> out, std::uint16_t &outLen,
                            std::uint16_t &frameLen) {
    const std::size_t held = std::min<std::size_t>(frameLen, frame.size());
    outLen = 0;
    const auto open = std::find(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(held), kSlipEnd);
    std::size_t i = static_cast<std::size_t>(open - frame.begin()) + 1;
    if (i > held) return TSlipStatus::NoEnd;
    if (i < held && frame[i] == kSlipEnd) ++i;  // a doubled flag opens the frame once

    std::size_t k = 0;
    bool escaped = false;
    bool overflow = false;  // the body outgrew `out`: read on to its end and drop it
    while (i < held) {
        std::uint8_t b = frame[i++];
        if (b == kSlipEnd) {
            ConsumeFrameBytes(frame, i, frameLen);
            if (overflow) return TSlipStatus::TooLong;
            outLen = static_cast<std::uint16_t>(k);
            return k >= kMinDecodedPacket ? TSlipStatus::Ready : TSlipStatus::Short;
        }
        if (escaped) {
            if (b != kSlipEscEnd && b != kSlipEscEsc) {
                ConsumeFrameBytes(frame, i, frameLen);
                return TSlipStatus::BadEscape;
            }
            b = (b == kSlipEscEnd) ? kSlipEnd : kSlipEsc;
            escaped = false;
        } else if (b == kSlipEsc) {
            escaped = true;
            continue;
        }
        if (k < out.size() && k < 0xFFFF) {
            out[k++] = b;
        } else {
            overflow = true;
        }
    }
    return TSlipStatus::NoEnd;  // nothing consumed
}

std::uint8_t SlipDecode(std::span<std::uint8_t> frame, std::span<std::uint8_t> out, std::uint16_t &outLen,
                        std::uint16_t &frameLen) {
    return SlipDecodeFrame(frame, out, outLen, frameLen) == TSlipStatus::Ready ? kSlipReady : kSlipRejected;
}

std::uint8_t CheckReplyFrame(std::span<const std::uint8_t> packet, std::uint16_t len) {
    if (len > packet.size() || len < kMinReplyBody + 2) return kReplyChecksumError;
    const std::uint16_t c = CalcFrameCrc16(packet, 0, len - 3u);
    if (c != GetLe16(&packet[len - 2u])) return kReplyChecksumError;
    if (GetLe16(&packet[6]) > 2) return 0;
    return packet[8];
}

int CheckNameReply(std::span<const std::uint8_t> reply, TNameBuf &name, std::uint8_t offset) {
    if (reply.size() < 4 || !std::equal(kIdentMarker.begin(), kIdentMarker.end(), reply.begin()) ||
        reply[3] == 0) {
        return kNameNotIdentReply;
    }
    const std::size_t textLen = static_cast<std::size_t>(reply[3]) + 1;
    if (!RangeFits(reply.size(), offset, textLen)) return kNameNotIdentReply;

    std::array<char, 258> text{};  // at most 256 text bytes and a terminator
    for (std::size_t i = 0; i < textLen; ++i) {
        const std::uint8_t b = reply[offset + i];
        text[i] = (b < 0x20 || b >= 0x80) ? '\0' : static_cast<char>(b);
    }
    const std::size_t wanted = strnlen(name.data(), name.size());
    const int cmp = std::strncmp(text.data(), name.data(), wanted);
    if (cmp != 0) return cmp < 0 ? -1 : 1;  // never confused with "not an identification reply"

    name.fill('\0');
    const std::size_t got = std::min(strnlen(text.data(), text.size()), name.size() - 1);
    std::copy_n(text.begin(), got, name.begin());
    return 0;
}

bool SendChannelFrame(std::uint16_t len, int channel) {
    if (channel < 0 || channel >= kChannelCountMax) return false;
    if (len == 0 || len + kCheckWordLen > kTxFrameBufSize) return false;
    StampTrip(gChannelComm[channel], TTripStage::PacketBuilt);
    TTxFrameBuf &packet = gTxFrameBuf[channel];
    PutLe16(&packet[len], CalcFrameCrc16(packet, 0, len - 1u));
    TTxSlipBuf &slip = gTxSlipBuf[channel];
    const std::uint16_t n =
        SlipEncode(std::span<const std::uint8_t>(packet.data(), len + kCheckWordLen), slip);
    if (n == 0) return false;
    TComm *comm = gChannelComm[channel];
    return comm != nullptr && comm->SendData(slip.data(), n);
}

}  // namespace quenby
