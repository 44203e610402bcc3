#pragma once
// What the object-file formats share below their grammar: reading a text file line by line
// (lines end at LF, CR LF or a lone CR; a last line without a line end included) and decoding
// hexadecimal pairs at character positions of one line.

#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenby {

// The byte of two hexadecimal characters. No validation: 'A'-'Z' count from 10, 'a'-'z' from
// 10, anything else as c - '0'; a bad character is caught by the record checksum.
std::uint8_t HexPairToByte(char high, char low);

// The characters of one record line and its hexadecimal fields.
class TRecordText {
public:
    explicit TRecordText(std::string_view line) : line_(line) {}
    // True when the line holds at least `chars` characters.
    bool Has(std::size_t chars) const { return line_.size() >= chars; }
    // The byte of the pair at characters pos and pos + 1 (the caller has checked the length).
    std::uint8_t ByteAt(std::size_t pos) const { return HexPairToByte(line_[pos], line_[pos + 1]); }
    // `count` bytes from character pos on, high byte first (count at most 4).
    std::uint32_t BigEndianAt(std::size_t pos, std::size_t count) const;
    // Decodes out.size() bytes from character pos on into out; returns their byte sum.
    std::uint32_t BytesAt(std::size_t pos, std::span<std::uint8_t> out) const;
    std::string_view Line() const { return line_; }

private:
    std::string_view line_;
};

// Reads a text file line by line through a fixed chunk buffer.
class TTextLineReader {
public:
    // Opens the file; false when it cannot be opened (ErrorText() tells why).
    bool Open(const QString &fileName);
    // The next line without its line end; false at the end of the file or on a read error.
    bool Next(std::string_view &line);
    // True when reading stopped on a read error rather than at the end of the file.
    bool Failed() const { return failed_; }
    QString ErrorText() const { return file_.errorString(); }

private:
    bool Refill();

    QFile file_;
    std::vector<char> chunk_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    bool afterCr_ = false;  // the last line ended at a CR: an LF right behind it belongs to it
    std::string carry_;     // a line that runs across chunks
};

}  // namespace quenby
