#include "chip/ObjFileLexer.h"

#include <array>
#include <cstring>

namespace quenby {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;

// The value of each character as a hexadecimal digit, with the loose rule for anything else.
constexpr std::array<std::uint8_t, 256> MakeDigitTable() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        int v = c - '0';
        if (c >= 'A' && c <= 'Z') v = c - 55;
        if (c >= 'a' && c <= 'z') v = c - 87;
        t[c] = static_cast<std::uint8_t>(v);
    }
    return t;
}
constexpr auto kDigit = MakeDigitTable();

}  // namespace

std::uint8_t HexPairToByte(char high, char low) {
    return static_cast<std::uint8_t>(kDigit[static_cast<unsigned char>(high)] * 16 +
                                     kDigit[static_cast<unsigned char>(low)]);
}

std::uint32_t TRecordText::BigEndianAt(std::size_t pos, std::size_t count) const {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < count; ++i) v = (v << 8) | ByteAt(pos + 2 * i);
    return v;
}

std::uint32_t TRecordText::BytesAt(std::size_t pos, std::span<std::uint8_t> out) const {
    std::uint32_t sum = 0;
    const char *p = line_.data() + pos;
    for (auto &b : out) {
        b = HexPairToByte(p[0], p[1]);
        sum += b;
        p += 2;
    }
    return sum;
}

bool TTextLineReader::Open(const QString &fileName) {
    file_.setFileName(fileName);
    chunk_.resize(kChunkSize);
    pos_ = end_ = 0;
    eof_ = failed_ = false;
    carry_.clear();
    return file_.open(QIODevice::ReadOnly);
}

bool TTextLineReader::Refill() {
    if (eof_) return false;
    const qint64 got = file_.read(chunk_.data(), static_cast<qint64>(chunk_.size()));
    if (got < 0) failed_ = true;
    if (got <= 0) {
        eof_ = true;
        return false;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
}

bool TTextLineReader::Next(std::string_view &line) {
    carry_.clear();
    bool any = false;
    for (;;) {
        if (pos_ == end_ && !Refill()) {
            if (failed_ || !any) return false;
            line = carry_;  // a last line without a line end
            break;
        }
        any = true;
        const char *start = chunk_.data() + pos_;
        const auto *nl = static_cast<const char *>(std::memchr(start, '\n', end_ - pos_));
        if (!nl) {
            carry_.append(start, end_ - pos_);
            pos_ = end_;
            continue;
        }
        const std::size_t len = static_cast<std::size_t>(nl - start);
        pos_ += len + 1;
        if (carry_.empty()) {
            line = std::string_view(start, len);
        } else {
            carry_.append(start, len);
            line = carry_;
        }
        break;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

}  // namespace quenby
