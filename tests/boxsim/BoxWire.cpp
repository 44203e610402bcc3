/*
 * Builds and parses the box's side of the wire: SLIP framing and unframing, the check word and
 * byte sum, and the packets the box sends. Status and data replies start with ReplyHeader (command
 * bytes 0..5 and a length word) and end with AppendCheckWord, so CheckWordOk holds on them.
 * TFrameCutter is fed one byte at a time and reports a decoded frame when its closing flag
 * arrives. Status and data-info packets carry a one-byte sum instead, and the identification reply
 * carries neither.
 */
#include "tests/boxsim/BoxWire.h"

#include <algorithm>

namespace quenby::boxsim {
namespace {

constexpr std::uint8_t kEnd = 0xC0;
constexpr std::uint8_t kEsc = 0xDB;
constexpr std::uint8_t kEscEnd = 0xDC;
constexpr std::uint8_t kEscEsc = 0xDD;

// Little-endian, low byte first, the order CheckWordOk reads the stored word back in.
void PutWord(std::vector<std::uint8_t> &out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
}

// The header of a reply: the command's bytes 0..5 (zeros where it is shorter), then the length.
std::vector<std::uint8_t> ReplyHeader(std::span<const std::uint8_t> command, std::size_t dataLen) {
    std::vector<std::uint8_t> out(6, 0);
    std::copy_n(command.begin(), std::min<std::size_t>(6, command.size()), out.begin());
    PutWord(out, static_cast<std::uint16_t>(dataLen));
    return out;
}

}  // namespace

// Shifts right one bit per byte, folding in 0x4A12 when the bit shifted out was 1, then xors the
// whole byte in; e.g. bytes 01 00 give 0x0001, then 0x4A12.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t c = 0;
    for (std::uint8_t b : bytes) {
        const std::uint16_t m = (c & 1) ? 0x4A12 : 0;
        c = static_cast<std::uint16_t>(m ^ (c >> 1) ^ b);
    }
    return c;
}

// Adds in 32 bits and keeps the low 16, so the sum wraps.
std::uint16_t Sum16(std::span<const std::uint8_t> bytes) {
    std::uint32_t s = 0;
    for (std::uint8_t b : bytes) s += b;
    return static_cast<std::uint16_t>(s);
}

void AppendCheckWord(std::vector<std::uint8_t> &packet) { PutWord(packet, Crc16(packet)); }

bool CheckWordOk(std::span<const std::uint8_t> packet) {
    // Too short to hold a check word (the empty packet included), so never valid.
    if (packet.size() < 2) return false;
    const std::size_t n = packet.size() - 2;
    const std::uint16_t stored = static_cast<std::uint16_t>(packet[n] | (packet[n + 1] << 8));
    return Crc16(packet.first(n)) == stored;
}

void AppendSlipFrame(std::span<const std::uint8_t> packet, std::vector<std::uint8_t> &out) {
    // Reserves room for about one escaped byte in eight; more escapes just grow the vector.
    out.reserve(out.size() + packet.size() + packet.size() / 8 + 2);
    out.push_back(kEnd);
    for (std::uint8_t b : packet) {
        if (b == kEnd) {
            out.push_back(kEsc);
            out.push_back(kEscEnd);
        } else if (b == kEsc) {
            out.push_back(kEsc);
            out.push_back(kEscEsc);
        } else {
            out.push_back(b);
        }
    }
    out.push_back(kEnd);
}

// Returns true only on the flag that closes a non-empty frame; the decoded bytes then stay in
// packet_ until the next flag opens a frame and clears them.
bool TFrameCutter::Step(std::uint8_t b) {
    switch (mode_) {
        case TMode::Outside:
            if (b == kEnd) {
                packet_.clear();
                mode_ = TMode::Inside;
            }
            return false;
        case TMode::Discard:
            if (b == kEnd) {
                packet_.clear();
                mode_ = TMode::Inside;  // the flag that ends the junk may open the next frame
            }
            return false;
        case TMode::Escape:
            // A DB followed by anything but DC or DD spoils the frame and counts as dropped; a C0
            // there opens the next frame at once, any other byte discards up to the next flag.
            if (b != kEscEnd && b != kEscEsc) {
                ++dropped_;
                mode_ = b == kEnd ? TMode::Inside : TMode::Discard;
                packet_.clear();
                return false;
            }
            mode_ = TMode::Inside;
            b = b == kEscEnd ? kEnd : kEsc;
            break;
        case TMode::Inside:
            if (b == kEnd) {
                if (packet_.empty()) return false;  // C0 C0: the second flag opens the frame
                mode_ = TMode::Outside;
                return true;
            }
            if (b == kEsc) {
                mode_ = TMode::Escape;
                return false;
            }
            break;
    }
    // The limit counts decoded bytes, so an escaped pair counts once; an oversized frame is
    // dropped and the rest skipped up to the next flag.
    if (packet_.size() >= maxPacket_) {
        ++dropped_;
        packet_.clear();
        mode_ = TMode::Discard;
        return false;
    }
    packet_.push_back(b);
    return false;
}

std::vector<std::uint8_t> MakeStatusPacket(std::uint8_t step, std::uint8_t aux, std::uint16_t word1,
                                           std::uint16_t word2) {
    std::vector<std::uint8_t> p{0xFD, step, aux};
    PutWord(p, word1);
    PutWord(p, word2);
    std::uint8_t sum = 0;
    for (std::uint8_t b : p) sum = static_cast<std::uint8_t>(sum + b);
    // Makes all bytes, 0xFD included, sum to 0 mod 256; e.g. step 0x20 with the rest zero:
    // 0xFD+0x20 gives 0x1D, so 0xE3.
    p.push_back(static_cast<std::uint8_t>(0x100 - sum));
    return p;
}

std::vector<std::uint8_t> MakeDataInfoPacket(std::uint8_t kind, std::span<const std::uint8_t> data) {
    const std::size_t n = std::min<std::size_t>(data.size(), 255);
    std::vector<std::uint8_t> p{0xFB, kind, static_cast<std::uint8_t>(n)};
    p.insert(p.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    std::uint8_t sum = 0;
    // Unlike the status packet, the sum starts at the kind byte and leaves out 0xFB; e.g. kind
    // 0x48 with no data gives FB 48 00 B8, padded with zeros to 8 bytes.
    for (std::size_t i = 1; i < p.size(); ++i) sum = static_cast<std::uint8_t>(sum + p[i]);
    p.push_back(static_cast<std::uint8_t>(0x100 - sum));
    if (p.size() < 8) p.resize(8, 0);
    return p;
}

std::vector<std::uint8_t> MakeIdentReply(const std::string &modelText, const std::string &extraText) {
    // The length byte and the copied model text are both cut at 255 bytes; no check word is added.
    const std::size_t n = std::min<std::size_t>(modelText.size(), 255);
    std::vector<std::uint8_t> p{0xA3, 0xA5, 0x35, static_cast<std::uint8_t>(n)};
    // Bytes 4..13 stay zero; the extra text fills 14..23 and the model text starts at 24, followed
    // by a zero.
    p.resize(14, 0);
    std::string extra = extraText.substr(0, 10);
    extra.resize(10, ' ');
    p.insert(p.end(), extra.begin(), extra.end());
    p.insert(p.end(), modelText.begin(), modelText.begin() + static_cast<std::ptrdiff_t>(n));
    p.push_back(0);
    return p;
}

std::vector<std::uint8_t> MakeStatusReply(std::span<const std::uint8_t> command, std::uint8_t status) {
    // A length word of 2 covers status and 00, giving a 12-byte reply with its check word.
    std::vector<std::uint8_t> p = ReplyHeader(command, 2);
    p.push_back(status);
    p.push_back(0);
    AppendCheckWord(p);
    return p;
}

std::vector<std::uint8_t> MakeDataReply(std::span<const std::uint8_t> command,
                                        std::span<const std::uint8_t> data) {
    // The data starts at byte 8; the check word covers header and data.
    std::vector<std::uint8_t> p = ReplyHeader(command, data.size());
    p.insert(p.end(), data.begin(), data.end());
    AppendCheckWord(p);
    return p;
}

}  // namespace quenby::boxsim
