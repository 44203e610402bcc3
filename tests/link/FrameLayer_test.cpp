/*
 * Tests the frame layer's pure functions: the 16-bit check word, the negated sum, the SLIP encoder
 * and decoder, the reply status check and the identification name check, plus one channel send.
 * Table-driven cases pin known values and edge rules, and several checks rebuild the expected
 * result byte by byte beside the call. Decode passes the held frame in place and reads back what
 * the decoder leaves at its front. The sending test writes global channel buffers, so it resets
 * the data model before and after.
 */
#include "link/FrameLayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "link/DefinVQX4.h"

namespace quenby {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Each of the 256 byte values once, in order, so a check or an encoder meets every value.
Bytes AllByteValues() {
    Bytes b(256);
    for (int i = 0; i < 256; ++i) b[i] = static_cast<std::uint8_t>(i);
    return b;
}

// ---- 16-bit frame check and negated sum -------------------------------------------------------

// Byte i = i x 7 + i / 256: every byte value, in no short cycle.
Bytes Ramp(std::size_t n) {
    Bytes b(n);
    // The i / 256 term shifts each 256-byte run by one: i = 256 gives 1792 + 1 = 1793, low byte 1,
    // where a plain i x 7 would repeat 0.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return b;
}

TEST(FrameLayer, FrameCheckMatchesKnownValues) {
    struct Case {
        const char *Name;
        Bytes Data;
        std::uint16_t Expected;
    };
    // Small cases follow the definition traced at the reference loop below: {0x01} from 0 gives 0
    // ^ 0 ^ 1 = 0x0001, and a following 0x00 takes the odd word to 0x4A12 ^ 0 ^ 0 = 0x4A12. All
    // zeros leave the word at 0.
    const Case cases[] = {
        {"abc", Text("abc"), 0x2543},
        {"digits", Text("123456789"), 0x1D8F},
        {"all byte values", AllByteValues(), 0x321F},
        {"one", {0x01}, 0x0001},
        {"one then zero", {0x01, 0x00}, 0x4A12},
        {"zeros", Bytes(100, 0), 0x0000},
        {"a program block's length", Ramp(4171), 0x4464},
    };
    for (const Case &c : cases) {
        // Both indices are inclusive, so the last one is size - 1.
        EXPECT_EQ(CalcFrameCrc16(c.Data, 0, static_cast<std::uint32_t>(c.Data.size() - 1)), c.Expected)
            << c.Name;
    }
}

TEST(FrameLayer, FrameCheckRangeRules) {
    const Bytes abc = Text("xabcx");
    EXPECT_EQ(CalcFrameCrc16(abc, 1, 3), 0x2543);     // a sub-range
    // Sub-ranges of every length up to a few steps of eight, at every start, match a byte-wise
    // run of the check word's definition.
    const Bytes ramp = Ramp(40);
    // Starts 0 to 8 cover every offset inside an eight-byte word, and ends reach 39, so every
    // alignment of head and tail meets the reference.
    for (std::uint32_t first = 0; first < 9; ++first) {
        for (std::uint32_t last = first; last < ramp.size(); ++last) {
            std::uint16_t c = 0;
            for (std::uint32_t i = first; i <= last; ++i)
                c = static_cast<std::uint16_t>(((c & 1) ? 0x4A12 : 0) ^ (c >> 1) ^ ramp[i]);
            EXPECT_EQ(CalcFrameCrc16(ramp, first, last), c) << first << ".." << last;
        }
    }
    // A range whose end is before its start, or which starts past the data, gives 0, and any index
    // above 0xFFFFFF gives 0 however short the data. An end at or below that limit but past the
    // data is cut to the last byte.
    EXPECT_EQ(CalcFrameCrc16(abc, 2, 1), 0);          // empty
    EXPECT_EQ(CalcFrameCrc16(abc, 5, 9), 0);          // starts past the end
    EXPECT_EQ(CalcFrameCrc16(abc, 0x1000000, 2), 0);  // index above 0xFFFFFF
    EXPECT_EQ(CalcFrameCrc16(abc, 0, 0x1000000), 0);
    EXPECT_EQ(CalcFrameCrc16(Text("abc"), 0, 0xFFFFFF), 0x2543);  // end clamped to the last byte
    EXPECT_EQ(CalcFrameCrc16({}, 0, 0), 0);
}

TEST(FrameLayer, NegatedSumAndItsEmptyValue) {
    const Bytes abc = Text("abc");
    // "abc" sums to 0x61 + 0x62 + 0x63 = 0x126, and 0x10000 - 0x126 = 0xFEDA.
    EXPECT_EQ(CalcSum16Neg(abc, 0, 2), 0xFEDAu);
    // The result is 0x10000 minus the sum, so an empty range or a zero sum gives 0x10000, not 0.
    // Only an index above 0xFFFFFF gives 0.
    EXPECT_EQ(CalcSum16Neg(abc, 2, 1), 0x10000u);          // empty range
    EXPECT_EQ(CalcSum16Neg(abc, 3, 10), 0x10000u);         // nothing of it inside
    EXPECT_EQ(CalcSum16Neg(Bytes(4, 0), 0, 3), 0x10000u);  // sum 0
    EXPECT_EQ(CalcSum16Neg(abc, 0, 0x2000000), 0u);        // index above 0xFFFFFF
    EXPECT_EQ(CalcSum16Neg(abc, 0, 0xFFFFFF), 0xFEDAu);    // end clamped
    // The sum wraps at 16 bits: 0x102 x 0xFF = 0x100FE keeps 0xFE, giving 0xFF02.
    EXPECT_EQ(CalcSum16Neg(Bytes(0x102, 0xFF), 0, 0x101), 0x10000u - ((0x102u * 0xFF) & 0xFFFF));
}

// ---- SLIP encoding ----------------------------------------------------------------------------

TEST(FrameLayer, EncodeEscapesFlagAndEscapeBytes) {
    Bytes dst(64, 0xEE);
    const Bytes src = {0xC0, 0xDB, 0x01};
    const std::uint16_t n = SlipEncode(src, dst);
    // Opening flag, 0xC0 as DB DC, 0xDB as DB DD, the plain byte, closing flag, then five 0xFF
    // bytes.
    const Bytes expected = {0xC0, 0xDB, 0xDC, 0xDB, 0xDD, 0x01, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(n, expected.size());
    EXPECT_EQ(Bytes(dst.begin(), dst.begin() + n), expected);
    // The 0xEE fill shows the encoder writes exactly n bytes and nothing behind them.
    EXPECT_EQ(dst[n], 0xEE);
}

// The encoder looks at eight bytes at a time: a flag or escape byte at any place of a word, next
// to bytes a bit away from them, and runs of them, encode as byte by byte, in a buffer just big
// enough and not in one a byte short.
TEST(FrameLayer, EncodeFindsSpecialBytesAtEveryPlaceOfAWord) {
    // Fillers sit close to the special values in their bits, so a match made on words that is too
    // loose would take one of them for a flag or escape.
    const Bytes fillers = {0x00, 0x40, 0xC1, 0xDA, 0x80, 0x5B, 0xFF};
    for (const std::uint8_t special : {std::uint8_t{0xC0}, std::uint8_t{0xDB}}) {
        for (std::size_t at = 0; at < 24; ++at) {
            Bytes src(23 + at % 5);
            for (std::size_t i = 0; i < src.size(); ++i) src[i] = fillers[(i + at) % fillers.size()];
            // A step of 9 moves each repeat one place along the next eight-byte word.
            for (std::size_t i = at; i < src.size(); i += 9) src[i] = special;
            // 0xC0 + 0xDB - special is the other special byte, so the two stand side by side as a
            // run.
            if (at > 2) src[at - 1] = static_cast<std::uint8_t>(0xC0 + 0xDB - special);
            Bytes expected = {0xC0};
            for (const std::uint8_t b : src) {
                if (b == 0xC0 || b == 0xDB) {
                    expected.push_back(0xDB);
                    expected.push_back(b == 0xC0 ? 0xDC : 0xDD);
                } else {
                    expected.push_back(b);
                }
            }
            expected.insert(expected.end(), {0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
            Bytes dst(expected.size());
            ASSERT_EQ(SlipEncode(src, dst), expected.size()) << int{special} << " at " << at;
            EXPECT_EQ(dst, expected) << int{special} << " at " << at;
            // One byte fewer than the encoding needs must give 0.
            Bytes shortDst(expected.size() - 1);
            EXPECT_EQ(SlipEncode(src, shortDst), 0) << int{special} << " at " << at;
        }
    }
}

TEST(FrameLayer, EncodeWithoutSpecialBytesAddsSeven) {
    Bytes dst(64);
    // Without special bytes the output is the input plus two flags and five trailer bytes.
    EXPECT_EQ(SlipEncode(Text("0123456789ab"), dst), 12 + 7);
}

TEST(FrameLayer, EncodeRefusesEmptyInputAndShortOutput) {
    Bytes dst(11, 0xEE);
    EXPECT_EQ(SlipEncode({}, dst), 0);
    // Three bytes, two of them escaped, need 3 + 2 + 7 = 12; the refusal must leave all eleven
    // 0xEE bytes unchanged.
    EXPECT_EQ(SlipEncode(Bytes{0xC0, 0xDB, 0x01}, dst), 0);  // needs 12 bytes
    EXPECT_EQ(dst, Bytes(11, 0xEE));
}

// ---- SLIP decoding ----------------------------------------------------------------------------

struct DecodeResult {
    std::uint8_t Status;
    Bytes Out;
    std::uint16_t OutLen;
    // Bytes the decoder leaves at the front of the frame buffer, frameLen long after the call.
    Bytes Rest;  // what is left in the frame buffer
};

DecodeResult Decode(const Bytes &frame, std::size_t outCapacity = kTxFrameBufSize) {
    Bytes work = frame;
    // The 0xEE bytes behind the frame would show up in Out or Rest if the decoder read past
    // frameLen.
    work.resize(frame.size() + 4, 0xEE);  // room behind the held bytes must not be read
    Bytes out(outCapacity, 0);
    // A value no case expects, so an outLen the decoder leaves unset fails the test.
    std::uint16_t outLen = 0xBEEF;
    std::uint16_t frameLen = static_cast<std::uint16_t>(frame.size());
    DecodeResult r;
    r.Status = SlipDecode(work, out, outLen, frameLen);
    r.OutLen = outLen;
    // Clamped to the buffer, since outLen is copied out whatever the status.
    r.Out.assign(out.begin(), out.begin() + std::min<std::size_t>(outLen, out.size()));
    r.Rest.assign(work.begin(), work.begin() + frameLen);
    return r;
}

Bytes Framed(const Bytes &body) {
    // Each byte escaped plus seven is the largest possible encoding, so the buffer always
    // suffices.
    Bytes wire(2 * body.size() + 7);
    wire.resize(SlipEncode(body, wire));
    // Without the trailer the frame ends at its closing flag, which the decoder consumes, so an
    // encoded body decodes to an empty Rest.
    wire.resize(wire.size() - kSlipTrailerLen);
    return wire;
}

TEST(FrameLayer, RoundTripOfPacketsFullOfSpecialBytes) {
    Bytes dense(4170);
    for (std::size_t i = 0; i < dense.size(); ++i)
        dense[i] = (i % 3 == 0) ? 0xC0 : (i % 3 == 1) ? 0xDB : 0xDC;
    for (const Bytes &body : {dense, AllByteValues(), Bytes(4170, 0xC0)}) {
        const Bytes wire = Framed(body);
        const DecodeResult r = Decode(wire);
        ASSERT_EQ(r.Status, kSlipReady);
        EXPECT_EQ(r.Out, body);
        EXPECT_TRUE(r.Rest.empty());
    }
    Bytes worst(2 * 4170 + 7);
    // 4170 escape bytes give the longest encoding, 8347 bytes, which the channel's SLIP buffer
    // must hold.
    EXPECT_EQ(SlipEncode(Bytes(4170, 0xDB), worst), 2 * 4170 + 7);
    EXPECT_LE(worst.size(), kTxSlipBufSize);
}

TEST(FrameLayer, DecodeCases) {
    const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char *Name;
        Bytes Frame;
        std::uint8_t Status;
        Bytes Out;
        Bytes Rest;
    };
    // Bytes before the first flag and repeated opening flags are skipped. A body under eight bytes
    // is rejected though its bytes stay in the output. An escape followed by anything but its two
    // codes rejects the frame and drops it up to that point. An escape just before the closing
    // flag is dropped. Without a closing flag everything stays held for more input.
    const Case cases[] = {
        {"doubled opening flag", {0xC0, 0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0xC0}, kSlipReady, eight, {}},
        {"junk before the flag", {0x55, 0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0xC0}, kSlipReady, eight, {}},
        {"second frame kept", {0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0xC0, 0xC0, 9}, kSlipReady, eight, {0xC0, 9}},
        {"seven bytes",
         {0xC0, 1, 2, 3, 4, 5, 6, 7, 0xC0, 0x77},
         kSlipRejected,
         {1, 2, 3, 4, 5, 6, 7},
         {0x77}},
        {"bad escape",
         {0xC0, 1, 0xDB, 0x05, 2, 3, 4, 5, 6, 7, 8, 0xC0},
         kSlipRejected,
         {},
         {2, 3, 4, 5, 6, 7, 8, 0xC0}},
        {"escape then flag ends the frame",
         {0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0xDB, 0xC0},
         kSlipReady,
         eight,
         {}},
        {"no closing flag",
         {0xC0, 1, 2, 3, 4, 5, 6, 7, 8},
         kSlipRejected,
         {},
         {0xC0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"no flag at all", {1, 2, 3}, kSlipRejected, {}, {1, 2, 3}},
        {"nothing held", {}, kSlipRejected, {}, {}},
    };
    for (const Case &c : cases) {
        const DecodeResult r = Decode(c.Frame);
        EXPECT_EQ(r.Status, c.Status) << c.Name;
        EXPECT_EQ(r.OutLen, c.Out.size()) << c.Name;
        EXPECT_EQ(r.Out, c.Out) << c.Name;
        EXPECT_EQ(r.Rest, c.Rest) << c.Name;
    }
}

TEST(FrameLayer, DecodeRefusesAFrameLongerThanThePacketBuffer) {
    const Bytes fits(kTxFrameBufSize, 0x5A);
    // A body of exactly kTxFrameBufSize bytes is accepted.
    EXPECT_EQ(Decode(Framed(fits)).Status, kSlipReady);

    Bytes tooLong(kTxFrameBufSize + 1, 0xC0);  // escaped, so the frame itself is twice as long
    Bytes wire = Framed(tooLong);
    wire.push_back(0x42);
    const DecodeResult r = Decode(wire);
    EXPECT_EQ(r.Status, kSlipRejected);
    EXPECT_EQ(r.OutLen, 0);
    // The escaped oversize frame is dropped whole with output length 0, and only the byte after it
    // stays.
    EXPECT_EQ(r.Rest, Bytes{0x42});  // the whole frame was dropped

    // An output capacity below the body's 20 bytes gives a rejection too.
    const DecodeResult small = Decode(Framed(Bytes(20, 1)), 16);
    EXPECT_EQ(small.Status, kSlipRejected);
    EXPECT_EQ(small.OutLen, 0);
}

// ---- Reply status -----------------------------------------------------------------------------

Bytes WithCheck(Bytes body) {
    const std::uint16_t c = CalcFrameCrc16(body, 0, static_cast<std::uint32_t>(body.size() - 1));
    body.push_back(static_cast<std::uint8_t>(c));
    // The check word goes on low byte first.
    body.push_back(static_cast<std::uint8_t>(c >> 8));
    return body;
}

TEST(FrameLayer, ReplyStatusCases) {
    // Byte 8, 0x06, is the status; the length word in bytes 6 and 7 is 1.
    const Bytes statusReply = {0x93, 0x05, 0x00, 0x24, 0x00, 0x00, 0x01, 0x00, 0x06, 0xFD, 0x7B};
    Bytes badCheck = statusReply;
    badCheck[10] ^= 1;
    // With length words 1 and 2 the status is byte 8; with 3 or 0x1000 it is 0. Eight bytes before
    // the check word, or fewer, fail as a checksum error.
    Bytes twoDataBytes = WithCheck({0x93, 0, 0, 0x24, 0, 0, 0x02, 0x00, 0x31, 0x00});
    Bytes threeDataBytes = WithCheck({0x9B, 0, 0, 0x24, 0, 0, 0x03, 0x00, 0x31, 0x01, 0x02});
    Bytes dataLenAboveLen = WithCheck({0x9B, 0, 0, 0x24, 0, 0, 0x00, 0x10, 0x44});
    Bytes eightBodyBytes = WithCheck({0x93, 0, 0, 0x24, 0, 0, 0x00, 0x00});
    struct Case {
        const char *Name;
        Bytes Packet;
        std::uint8_t Status;
    };
    const Case cases[] = {
        {"status reply", statusReply, 6},
        {"wrong check word", badCheck, kReplyChecksumError},
        {"length word 2 gives byte 8", twoDataBytes, 0x31},
        {"length word 3 gives 0", threeDataBytes, 0},
        {"length word is not compared with the length", dataLenAboveLen, 0},
        {"eight bytes before the check", eightBodyBytes, kReplyChecksumError},
        {"two bytes", {0x00, 0x00}, kReplyChecksumError},
        {"nothing", {}, kReplyChecksumError},
    };
    for (const Case &c : cases) {
        Bytes buf = c.Packet;
        // Padding with the status value 0x06 makes a read past the given length show as a wrong
        // status.
        buf.resize(64, 0x06);  // stale bytes behind the reply must not count
        EXPECT_EQ(CheckReplyFrame(buf, static_cast<std::uint16_t>(c.Packet.size())), c.Status) << c.Name;
    }
    // A length larger than the data fails rather than reading past it.
    EXPECT_EQ(CheckReplyFrame(statusReply, 12), kReplyChecksumError);  // length past the span
}

// ---- Identification name check ----------------------------------------------------------------

Bytes IdentReply(const Bytes &text, std::uint8_t n) {
    // A 24-byte header of spaces with its first three bytes fixed and byte 3 holding n; the name
    // text starts at 24.
    Bytes r(24 + text.size(), 0x20);
    r[0] = 0xA3;
    r[1] = 0xA5;
    r[2] = 0x35;
    r[3] = n;
    std::copy(text.begin(), text.end(), r.begin() + 24);
    return r;
}

Bytes IdentReply(std::string_view text) {
    // n is one less than the text length, so the reply holds n + 1 text bytes.
    return IdentReply(Text(text), static_cast<std::uint8_t>(text.size() - 1));
}

TNameBuf ModelName() {
    TNameBuf name{};
    // The model name CheckNameReply compares the reply's text with; on a match it is overwritten
    // by the whole text.
    std::strcpy(name.data(), "Quenby310VQ");
    return name;
}

TEST(FrameLayer, NameCheckMatchesAndTakesTheWholeText) {
    TNameBuf name = ModelName();
    EXPECT_EQ(CheckNameReply(IdentReply("Quenby310VQ V1.2"), name, 24), 0);
    EXPECT_STREQ(name.data(), "Quenby310VQ V1.2");

    Bytes cut = Text("Quenby310VQ V2.0");
    // The name is cut at the first control byte, and at 0x80 in the next case.
    cut[14] = 0x1F;  // a control byte ends the text
    name = ModelName();
    EXPECT_EQ(CheckNameReply(IdentReply(cut, 15), name, 24), 0);
    EXPECT_STREQ(name.data(), "Quenby310VQ V2");

    cut[14] = 0x80;
    name = ModelName();
    EXPECT_EQ(CheckNameReply(IdentReply(cut, 15), name, 24), 0);
    EXPECT_STREQ(name.data(), "Quenby310VQ V2");

    Bytes longText(300, 'Z');
    std::memcpy(longText.data(), "Quenby310VQ", 11);
    name = ModelName();
    EXPECT_EQ(CheckNameReply(IdentReply(longText, 255), name, 24), 0);
    // n = 255 offers 256 bytes, but the name keeps 255.
    EXPECT_EQ(std::strlen(name.data()), 255u);
}

TEST(FrameLayer, NameCheckRefusals) {
    Bytes wrongHeader = IdentReply("Quenby310VQ V1.2");
    wrongHeader[2] = 0x36;
    Bytes shortText = IdentReply("Quenby310VQ V1.2");
    shortText.pop_back();  // n + 1 bytes no longer present
    struct Case {
        const char *Name;
        Bytes Reply;
        bool NotIdent;  // 15, else another non-zero value
    };
    // The first four cases fail before any name is compared and give kNameNotIdentReply; the
    // others reach the comparison and give some other non-zero value.
    const Case cases[] = {
        {"n is zero", IdentReply(Text("Quenby310VQ V1.2"), 0), true},
        {"wrong header", wrongHeader, true},
        {"text shorter than n + 1", shortText, true},
        {"three bytes", {0xA3, 0xA5, 0x35}, true},
        {"shorter model name", IdentReply("Quenby310V"), false},
        {"lower case", IdentReply("quenby310VQ V1.2"), false},
        {"other model", IdentReply("Quenby311VQ V1.2"), false},
        {"name cut by a control byte",
         IdentReply(Text("Quenby\x01"
                         "10VQ V1"),
                    13),
         false},
    };
    for (const Case &c : cases) {
        TNameBuf name = ModelName();
        const int r = CheckNameReply(c.Reply, name, 24);
        if (c.NotIdent) {
            EXPECT_EQ(r, kNameNotIdentReply) << c.Name;
        } else {
            EXPECT_NE(r, 0) << c.Name;
            EXPECT_NE(r, kNameNotIdentReply) << c.Name;
        }
        // No refusal may touch the name buffer.
        EXPECT_STREQ(name.data(), "Quenby310VQ") << c.Name;
    }
}

// ---- Sending ----------------------------------------------------------------------------------

TEST(FrameLayer, SendChannelFrameChecksEncodesAndRefusesWithoutAComponent) {
    ResetDataModel();
    const Bytes packet = {0x8A, 'R', 'E', 'S', 'T', 0xA8, 0x02, 0x00, 0x00, 0x00};
    std::copy(packet.begin(), packet.end(), gTxFrameBuf[3].begin());
    // The frame is still checked and encoded into the channel's SLIP buffer though no serial
    // component is there to send it.
    EXPECT_FALSE(SendChannelFrame(static_cast<std::uint16_t>(packet.size()), 3));  // no serial component
    // The packet, its check word low byte first (0xCD, 0x02), the closing flag and the five 0xFF
    // bytes.
    const Bytes wire = {0xC0, 0x8A, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00,
                        0x00, 0xCD, 0x02, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(gTxSlipBuf[3].begin(), gTxSlipBuf[3].begin() + wire.size()), wire);

    // Zero length, a length leaving no room for the check word, and channels 12 and -1 are
    // refused.
    EXPECT_FALSE(SendChannelFrame(0, 3));
    EXPECT_FALSE(SendChannelFrame(kTxFrameBufSize - 1, 3));  // no room for the check word
    EXPECT_FALSE(SendChannelFrame(10, 12));
    EXPECT_FALSE(SendChannelFrame(10, -1));
    // Clears what this test wrote to the global buffers so later tests start from the reset model.
    ResetDataModel();
}

}  // namespace
}  // namespace quenby
