#pragma once
// The box's side of the wire: its check word, its SLIP framing, a frame cutter for what the
// host sends, and makers for the packets a box sends. Written apart from the host's frame layer
// on purpose; nothing here knows about ptys or threads.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quenby::boxsim {

// The 16-bit check word: start 0; per byte b: m = 0x4A12 when bit 0 is set, else 0;
// c = m ^ (c >> 1) ^ b.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes);
// The 16-bit byte sum (mod 0x10000).
std::uint16_t Sum16(std::span<const std::uint8_t> bytes);

// Appends the check word (low byte first) over everything before it.
void AppendCheckWord(std::vector<std::uint8_t> &packet);
// True when the last two bytes are the check word of the bytes before them.
bool CheckWordOk(std::span<const std::uint8_t> packet);

// Appends one box frame for `packet` to `out`: 0xC0, the escaped body, 0xC0 (no trailer).
void AppendSlipFrame(std::span<const std::uint8_t> packet, std::vector<std::uint8_t> &out);

// Cuts frames out of a byte stream as it arrives in pieces. Bytes outside a frame (the host's
// 0xFF trailer, junk) are skipped; 0xC0 0xC0 opens one frame; a frame that holds a bad escape
// or grows past `maxPacket` decoded bytes is dropped (counted) and the cutter waits for the next
// 0xC0.
class TFrameCutter {
public:
    explicit TFrameCutter(std::size_t maxPacket = 16384) : maxPacket_(maxPacket) {}

    // Feeds bytes; calls onPacket(std::span<const uint8_t>) for each decoded non-empty frame.
    template <class F>
    void Feed(std::span<const std::uint8_t> bytes, F &&onPacket) {
        for (std::uint8_t b : bytes) {
            if (Step(b)) onPacket(std::span<const std::uint8_t>(packet_));
        }
    }
    // Frames dropped so far.
    std::size_t Dropped() const { return dropped_; }

private:
    bool Step(std::uint8_t b);  // true when b closed a frame now held in packet_

    enum class TMode { Outside, Inside, Escape, Discard };
    TMode mode_ = TMode::Outside;
    std::vector<std::uint8_t> packet_;
    std::size_t maxPacket_;
    std::size_t dropped_ = 0;
};

// A status packet: FD step aux w1-lo w1-hi w2-lo w2-hi check (bytes 0..7 sum to 0 mod 256).
std::vector<std::uint8_t> MakeStatusPacket(std::uint8_t step, std::uint8_t aux, std::uint16_t word1,
                                           std::uint16_t word2);
// A data-info packet: FB kind n data check (bytes 1..3+n sum to 0 mod 256); zero bytes follow
// the check byte up to 8 bytes in all, since the host drops shorter frames. At most 255 bytes.
std::vector<std::uint8_t> MakeDataInfoPacket(std::uint8_t kind, std::span<const std::uint8_t> data);
// The identification reply: A3 A5 35 n, ten zero bytes, extraText (10 characters, blank-padded)
// at 14..23, the model text at 24 followed by one 0 byte; n = the text's length (at most 255).
// No check word.
std::vector<std::uint8_t> MakeIdentReply(const std::string &modelText, const std::string &extraText);
// A status reply to `command`: its bytes 0..5, data length 2, status, 0, check word.
std::vector<std::uint8_t> MakeStatusReply(std::span<const std::uint8_t> command, std::uint8_t status);
// A data reply to `command`: its bytes 0..5, data length, the data, check word.
std::vector<std::uint8_t> MakeDataReply(std::span<const std::uint8_t> command,
                                        std::span<const std::uint8_t> data);

}  // namespace quenby::boxsim
