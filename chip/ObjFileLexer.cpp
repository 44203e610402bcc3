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

// The first LF or CR in [from, to), or nullptr. The CR is looked for only up to the LF, so a long
// run of LF lines is not scanned again for every line.
const char *LineEnd(const char *from, const char *to) {
    const auto *lf = static_cast<const char *>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
    const char *crTo = lf ? lf : to;
    const auto *cr =
        static_cast<const char *>(std::memchr(from, '\r', static_cast<std::size_t>(crTo - from)));
    return cr ? cr : lf;
}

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
    eof_ = failed_ = afterCr_ = false;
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
            return true;
        }
        // The LF of a CR LF whose CR ended the line before, in this chunk or the next.
        if (afterCr_) {
            afterCr_ = false;
            if (chunk_[pos_] == '\n') {
                ++pos_;
                continue;
            }
        }
        any = true;
        const char *start = chunk_.data() + pos_;
        const char *stop = LineEnd(start, chunk_.data() + end_);
        if (stop == nullptr) {
            carry_.append(start, end_ - pos_);
            pos_ = end_;
            continue;
        }
        afterCr_ = *stop == '\r';
        const std::size_t len = static_cast<std::size_t>(stop - start);
        pos_ += len + 1;
        if (carry_.empty()) {
            line = std::string_view(start, len);
        } else {
            carry_.append(start, len);
            line = carry_;
        }
        return true;
    }
}

}  // namespace quenby
