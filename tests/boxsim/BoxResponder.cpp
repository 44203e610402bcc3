/*
 * Plays the box's side of the link for tests. Answer checks each parsed packet, picks the handler
 * for its command from kCommands, and command 0x93 is dispatched a second time by its parameter
 * through kOperations. Every handler writes into one TBoxAnswer: the reply, plus optional status
 * packets sent before or after it. The simulated memory lives in byte vectors that persist across
 * calls, as do flashKB_, the protected_ flag and the firmware-block tracking. BoxRestart clears
 * that tracking and can change config.firmwareVersion. Tests can inspect or preload any area
 * through Read and Write.
 */
#include "tests/boxsim/BoxResponder.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quenby::boxsim {
namespace {

// Status codes the box answers on its own.
constexpr std::uint8_t kDataError = 0x20;
constexpr std::uint8_t kChecksumError = 0x23;
constexpr std::uint8_t kUnknownCommand = 0x25;
constexpr std::uint8_t kPacketError = 0x2A;
constexpr std::uint8_t kFlashError = 0x2C;
constexpr std::uint8_t kProtected = 0x13;
constexpr std::uint8_t kNotBlank = 0x15;
constexpr std::uint8_t kChipChecksum = 0x34;

// A settings prefix of this length comes before the block data in several commands, so handlers
// skip it with subspan(kSettingsLen). Its bytes 10, 32 and 36 carry the flash size in KB, a start
// address and a length.
constexpr std::size_t kSettingsLen = 64;
constexpr std::size_t kBlockLen = 4096;
constexpr std::uint32_t kUicrBase = 0x10001000;
constexpr std::uint16_t kFirmwareBase = 8192;

// Little-endian: the bytes 0x34 then 0x12 give 0x1234.
std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Built from two Le16 reads: the bytes 78 56 34 12 give 0x12345678.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(Le16(b, at)) | (static_cast<std::uint32_t>(Le16(b, at + 2)) << 16);
}

// Copies src into dst at offset, dropping what does not fit.
void CopyInto(std::vector<std::uint8_t> &dst, std::size_t offset, std::span<const std::uint8_t> src) {
    // An offset at or past the end copies nothing. For a 4096-byte dst at offset 4000, only 96 of
    // a 200-byte src land.
    if (offset >= dst.size()) return;
    const std::size_t n = std::min(src.size(), dst.size() - offset);
    std::copy_n(src.begin(), n, dst.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Clamped to the vector's end, so reads near the end come back short rather than failing, and an
// offset past the end gives an empty span.
std::span<const std::uint8_t> Slice(const std::vector<std::uint8_t> &v, std::size_t offset, std::size_t len) {
    if (offset >= v.size()) return {};
    return std::span<const std::uint8_t>(v).subspan(offset, std::min(len, v.size() - offset));
}

// The 1536-byte project block holds "VRTK" and two check-word pairs (check word and byte sum).
bool ProjectBlockOk(std::span<const std::uint8_t> b) {
    // Only the first 512 bytes are checked. Each little-endian word sits right after the prefix it
    // covers: Crc16 over 252 bytes and Sum16 over 254, then Crc16 over 508 and Sum16 over 510.
    const bool magic = b[0] == 'V' && b[1] == 'R' && b[2] == 'T' && b[3] == 'K';
    return magic && Crc16(b.first(252)) == Le16(b, 252) && Sum16(b.first(254)) == Le16(b, 254) &&
           Crc16(b.first(508)) == Le16(b, 508) && Sum16(b.first(510)) == Le16(b, 510);
}

}  // namespace

// Answer searches this table linearly by packet.cmd. A code not listed is answered with
// kUnknownCommand.
const TBoxResponder::TEntry TBoxResponder::kCommands[] = {
    {0x53, &TBoxResponder::DownloadProject}, {0x55, &TBoxResponder::DownloadImage},
    {0x5A, &TBoxResponder::DownloadOption},  {0x86, &TBoxResponder::JobRestart},
    {0x8A, &TBoxResponder::BoxRestart},      {0x93, &TBoxResponder::Operation},
    {0x95, &TBoxResponder::ProgramBlock},    {0x96, &TBoxResponder::WriteNvm},
    {0x99, &TBoxResponder::WriteUicr},       {0x9B, &TBoxResponder::ReadFlashBlock},
    {0x9C, &TBoxResponder::ReadNvm},         {0xB7, &TBoxResponder::FirmwareBlock},
    {0xDA, &TBoxResponder::WriteData},
};

// The operations of command 0x93, by parameter.
const TBoxResponder::TEntry TBoxResponder::kOperations[] = {
    {0x05, &TBoxResponder::BlankCheck},  {0x03, &TBoxResponder::Erase},
    {0x55, &TBoxResponder::Verify},      {0x53, &TBoxResponder::WriteProtected},
    {0x35, &TBoxResponder::ReadChipId},  {0x33, &TBoxResponder::ReadChipInfo},
    {0x25, &TBoxResponder::ReadAddress},
};

// Every area starts at 0xFF except project_, which starts at zeros, and chipId_, which holds 0xA0,
// 0xA1 and so on. fwSeen_ has 256 flags because it is indexed by the one-byte block number in
// packet byte 3.
TBoxResponder::TBoxResponder()
    : flash_(kFlashSize, 0xFF),
      option_(kOptionSize, 0xFF),
      nvm_(kNvmSize, 0xFF),
      chipId_(kChipIdSize),
      storedImage_(kStoredImageSize, 0xFF),
      storedOption_(kStoredOptionSize, 0xFF),
      project_(kProjectBlockSize, 0),
      firmware_(kFirmwareSize, 0xFF),
      fwSeen_(256, false) {
    for (std::size_t i = 0; i < chipId_.size(); ++i) chipId_[i] = static_cast<std::uint8_t>(0xA0 + i);
}

std::vector<std::uint8_t> &TBoxResponder::Area(TArea area) {
    // Shares the lookup with the const overload. Casting the const away is valid here because
    // *this is non-const in this overload.
    return const_cast<std::vector<std::uint8_t> &>(std::as_const(*this).Area(area));
}

const std::vector<std::uint8_t> &TBoxResponder::Area(TArea area) const {
    switch (area) {
        case TArea::Flash:
            return flash_;
        case TArea::Option:
            return option_;
        case TArea::Nvm:
            return nvm_;
        case TArea::ChipId:
            return chipId_;
        case TArea::StoredImage:
            return storedImage_;
        case TArea::StoredOption:
            return storedOption_;
        case TArea::ProjectBlock:
            return project_;
        case TArea::Firmware:
            // Firmware breaks out to the return after the switch, so every path returns a
            // reference.
            break;
    }
    return firmware_;
}

std::vector<std::uint8_t> TBoxResponder::Read(TArea area, std::size_t offset, std::size_t len) const {
    const auto s = Slice(Area(area), offset, len);
    return {s.begin(), s.end()};
}

void TBoxResponder::Write(TArea area, std::size_t offset, std::span<const std::uint8_t> bytes) {
    CopyInto(Area(area), offset, bytes);
}

// The order of checks sets which status wins: checksum first, then framing length, then a forced
// status, then an unknown command.
TBoxAnswer TBoxResponder::Answer(const TPacket &packet, TBoxConfig &config,
                                 std::optional<std::uint8_t> forcedStatus) {
    TBoxAnswer answer;
    TCtx ctx{packet, config, answer};
    // The link check is answered before any size or checksum test. Model "X" with version "1.2"
    // gives "X 1.2", and an empty version gives just "X".
    if (packet.cmd == kLinkCheck) {
        std::string text = config.modelName;
        if (!config.firmwareVersion.empty()) text += " " + config.firmwareVersion;
        answer.reply = MakeIdentReply(text, config.extraText);
        return answer;
    }
    // Too short to echo, so the answer is left as constructed and no reply is set.
    if (packet.bytes.size() < 10) return answer;  // nothing a box could read
    const auto *entry = std::find_if(std::begin(kCommands), std::end(kCommands),
                                     [&](const TEntry &e) { return e.code == packet.cmd; });
    if (!packet.checkOk) {
        Fail(ctx, kChecksumError);
    } else if (packet.dataLen + std::size_t{10} != packet.bytes.size()) {
        Fail(ctx, kPacketError);
    } else {
        // Any packet that passes the checks and carries settings updates flashKB_, forced answers
        // included. The value persists for later FlashRange use.
        if (const auto settings = packet.Settings(); !settings.empty()) flashKB_ = Le16(settings, 10);
        // A forced status replaces the handler, even for a command code the table lacks.
        if (forcedStatus) {
            AnswerForced(ctx, *forcedStatus);
        } else if (entry == std::end(kCommands)) {
            Fail(ctx, kUnknownCommand);
        } else {
            (this->*entry->handler)(ctx);
        }
    }
    return answer;
}

void TBoxResponder::Ok(TCtx &ctx) const {
    ctx.answer.reply = MakeStatusReply(ctx.packet.bytes, ctx.config.successStatus);
}

void TBoxResponder::Fail(TCtx &ctx, std::uint8_t status) const {
    ctx.answer.reply = MakeStatusReply(ctx.packet.bytes, status);
}

// The failure reply is already set on a false return, so callers just return.
bool TBoxResponder::NeedData(TCtx &ctx, std::size_t len) const {
    if (ctx.packet.dataLen == len) return true;
    Fail(ctx, kPacketError);
    return false;
}

void TBoxResponder::Progress(TCtx &ctx, std::uint8_t step, std::uint16_t word1, std::uint16_t word2) const {
    // Progress packets go out ahead of the reply, and only when config.statusPackets is on.
    if (ctx.config.statusPackets) ctx.answer.before.push_back(MakeStatusPacket(step, 0, word1, word2));
}

// With flashKB_ at 64 this is the first 65536 bytes, or all of flash_ if it is smaller.
std::span<const std::uint8_t> TBoxResponder::FlashRange() const { return Slice(flash_, 0, flashKB_ * 1024); }

void TBoxResponder::AnswerForced(TCtx &ctx, std::uint8_t status) {
    // A forced kChipChecksum on a verify answers with data: the status, a zero, then the Crc16 and
    // Sum16 of the flash range, low byte first. Any other forced status is a plain status reply.
    const bool isVerify = ctx.packet.cmd == 0x93 && ctx.packet.param == 0x55;
    if (isVerify && status == kChipChecksum) {
        const auto range = FlashRange();
        const std::uint16_t crc = Crc16(range), sum = Sum16(range);
        const std::array<std::uint8_t, 6> data{status,
                                               0,
                                               static_cast<std::uint8_t>(crc & 0xFF),
                                               static_cast<std::uint8_t>(crc >> 8),
                                               static_cast<std::uint8_t>(sum & 0xFF),
                                               static_cast<std::uint8_t>(sum >> 8)};
        ctx.answer.reply = MakeDataReply(ctx.packet.bytes, data);
    } else {
        Fail(ctx, status);
    }
    // A closing 0xF0 packet repeats the forced status. Command 0xDA always gets it, other commands
    // only with statusPackets on.
    if (ctx.config.statusPackets || ctx.packet.cmd == 0xDA) {
        ctx.answer.after.push_back(MakeStatusPacket(0xF0, status, 0, 0));
    }
}

void TBoxResponder::DownloadProject(TCtx &ctx) {
    if (!NeedData(ctx, kProjectBlockSize)) return;
    const auto data = ctx.packet.Data();
    // Even bytes are XORed with the key's low byte and odd bytes with its high byte. With key
    // 0x1234, byte 0 is XORed with 0x34 and byte 1 with 0x12. project_ keeps the decoded bytes
    // even when the check fails.
    const std::uint16_t key = ctx.packet.param ^ ctx.config.projectMask;
    for (std::size_t i = 0; i < kProjectBlockSize; ++i) {
        project_[i] = static_cast<std::uint8_t>(data[i] ^ ((i & 1) ? (key >> 8) : (key & 0xFF)));
    }
    if (ProjectBlockOk(project_)) {
        Ok(ctx);
    } else {
        Fail(ctx, kDataError);
    }
}

void TBoxResponder::DownloadImage(TCtx &ctx) {
    if (!NeedData(ctx, kBlockLen)) return;
    // The parameter counts kilobytes, but each block is 4096 bytes long, so param 4 writes offsets
    // 4096 to 8191. The whole block must fit, or the reply is kFlashError.
    const std::size_t offset = std::size_t{ctx.packet.param} * 1024;
    if (offset + kBlockLen > storedImage_.size()) return Fail(ctx, kFlashError);
    CopyInto(storedImage_, offset, ctx.packet.Data());
    Ok(ctx);
}

void TBoxResponder::DownloadOption(TCtx &ctx) {
    if (!NeedData(ctx, kBlockLen)) return;
    CopyInto(storedOption_, 0, ctx.packet.Data());
    Ok(ctx);
}

void TBoxResponder::Operation(TCtx &ctx) {
    // Each operation needs at least the settings prefix. Extra data is allowed here and is checked
    // by the operation itself.
    if (ctx.packet.dataLen < kSettingsLen) return Fail(ctx, kPacketError);
    const auto *entry = std::find_if(std::begin(kOperations), std::end(kOperations),
                                     [&](const TEntry &e) { return e.code == ctx.packet.param; });
    if (entry == std::end(kOperations)) return Fail(ctx, kUnknownCommand);
    (this->*entry->handler)(ctx);
}

void TBoxResponder::BlankCheck(TCtx &ctx) {
    Progress(ctx, 0x20, 0, 0);
    // The progress packet is emitted before the protection test, so a protected chip still reports
    // step 0x20.
    if (protected_) return Fail(ctx, kProtected);
    const auto range = FlashRange();
    const bool blank = std::all_of(range.begin(), range.end(), [](std::uint8_t b) { return b == 0xFF; });
    if (blank) {
        Ok(ctx);
    } else {
        Fail(ctx, kNotBlank);
    }
}

void TBoxResponder::Erase(TCtx &ctx) {
    Progress(ctx, 0x30, 0, 0);
    // Only flash, option and NVM are erased. The stored image, stored option, project block and
    // firmware stay as they were.
    std::fill(flash_.begin(), flash_.end(), 0xFF);
    std::fill(option_.begin(), option_.end(), 0xFF);
    std::fill(nvm_.begin(), nvm_.end(), 0xFF);
    protected_ = false;
    Ok(ctx);
}

void TBoxResponder::Verify(TCtx &ctx) {
    Progress(ctx, 0x70, 0, 0);
    Ok(ctx);
}

void TBoxResponder::WriteProtected(TCtx &ctx) {
    // Settings plus a full block replace the start of option_. Settings alone succeed without
    // writing anything, and any other length fails in NeedData.
    if (ctx.packet.dataLen == kSettingsLen + kBlockLen) {
        CopyInto(option_, 0, ctx.packet.Data().subspan(kSettingsLen));
    } else if (!NeedData(ctx, kSettingsLen)) {
        return;
    }
    Progress(ctx, 0x50, 0, 100);
    Ok(ctx);
}

void TBoxResponder::ReadChipId(TCtx &ctx) { ctx.answer.reply = MakeDataReply(ctx.packet.bytes, chipId_); }

void TBoxResponder::ReadChipInfo(TCtx &ctx) {
    std::vector<std::uint8_t> info(kBlockLen);
    // The filler is i ^ (i >> 8) truncated to a byte, so offset 0x123 holds 0x22. Option bytes are
    // then laid over it according to packet bytes 3 and 4.
    for (std::size_t i = 0; i < info.size(); ++i) info[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    const std::uint8_t family = ctx.packet.bytes[3], series = ctx.packet.bytes[4];
    const auto put = [&](std::size_t at, std::size_t from, std::size_t len) {
        CopyInto(info, at, Slice(option_, from, len));
    };
    if (family == '$') {
        if (series == 0x40) {
            // For series 0x40, option bytes 0 to 1023 go to offset 1024 and option bytes 4096 to
            // 5119 go to offset 3072. Slice clamps the second copy if option_ is shorter.
            put(1024, 0, 1024);
            put(3072, 4096, 1024);
        } else if (series == 0x34 || series < 0x20) {
            put(1024, 0, 2048);
        } else {
            put(256, 0, 1024);
        }
    } else if (series == 0x60 || series == 0x64) {
        put(0, 0, kBlockLen);
    } else {
        put(0, 0, 512);
        if (series == 0x90) put(2048, 512, 1536);
    }
    ctx.answer.reply = MakeDataReply(ctx.packet.bytes, info);
}

std::span<std::uint8_t> TBoxResponder::AddressBytes(std::uint32_t address, std::size_t len) {
    // Addresses from kUicrBase up to 0x2000 bytes past it map into option_, so 0x10001010 with
    // length 16 gives option_[0x10..0x1F]. Other addresses are taken as flash offsets, and a range
    // that fits neither gives an empty span.
    if (address >= kUicrBase && std::size_t{address - kUicrBase} + len <= 0x2000) {
        return std::span<std::uint8_t>(option_).subspan(address - kUicrBase, len);
    }
    if (std::size_t{address} + len <= flash_.size())
        return std::span<std::uint8_t>(flash_).subspan(address, len);
    return {};
}

void TBoxResponder::ReadAddress(TCtx &ctx) {
    const auto settings = ctx.packet.Settings();
    const std::uint32_t start = Le32(settings, 32);
    const std::size_t len = std::min<std::size_t>(Le16(settings, 36), kBlockLen);
    // A length under 3 gives a plain OK status with no data.
    if (len < 3) return Ok(ctx);
    // Bytes the address does not map to read back as 0xFF.
    std::vector<std::uint8_t> data(len, 0xFF);
    if (const auto bytes = AddressBytes(start, len); !bytes.empty())
        std::copy(bytes.begin(), bytes.end(), data.begin());
    ctx.answer.reply = MakeDataReply(ctx.packet.bytes, data);
}

void TBoxResponder::ProgramBlock(TCtx &ctx) {
    if (!NeedData(ctx, kSettingsLen + kBlockLen)) return;
    const std::size_t offset = std::size_t{ctx.packet.param} * 1024;
    if (offset + kBlockLen > flash_.size()) return Fail(ctx, kFlashError);
    // The progress words carry the block parameter and the flash size in KB.
    Progress(ctx, 0x40, ctx.packet.param, static_cast<std::uint16_t>(flashKB_));
    CopyInto(flash_, offset, ctx.packet.Data().subspan(kSettingsLen));
    Ok(ctx);
}

void TBoxResponder::WriteNvm(TCtx &ctx) {
    if (!NeedData(ctx, kSettingsLen + 2048)) return;
    Progress(ctx, 0x50, 0, 100);
    CopyInto(nvm_, 0, ctx.packet.Data().subspan(kSettingsLen));
    Ok(ctx);
}

void TBoxResponder::WriteUicr(TCtx &ctx) {
    const auto data = ctx.packet.Data();
    // A 2048-byte payload fills option_ from offset 0, while a 16-byte payload lands at offset
    // 0x800.
    if (ctx.packet.dataLen == kSettingsLen + 2048) {
        CopyInto(option_, 0, data.subspan(kSettingsLen));
    } else if (ctx.packet.dataLen == kSettingsLen + 16) {
        CopyInto(option_, 0x800, data.subspan(kSettingsLen));
    } else {
        return Fail(ctx, kPacketError);
    }
    Progress(ctx, 0x50, 0, 100);
    Ok(ctx);
}

void TBoxResponder::ReadFlashBlock(TCtx &ctx) {
    // There is no data-length check here; only the block's range in flash_ is tested.
    const std::size_t offset = std::size_t{ctx.packet.param} * 1024;
    if (offset + kBlockLen > flash_.size()) return Fail(ctx, kFlashError);
    ctx.answer.reply = MakeDataReply(ctx.packet.bytes, Slice(flash_, offset, kBlockLen));
}

void TBoxResponder::ReadNvm(TCtx &ctx) {
    ctx.answer.reply = MakeDataReply(ctx.packet.bytes, Slice(nvm_, 0, 1024));
}

void TBoxResponder::FirmwareBlock(TCtx &ctx) {
    if (!NeedData(ctx, 2048)) return;
    const auto &p = ctx.packet.bytes;
    const std::uint16_t address = ctx.packet.param;
    const unsigned n = p[3];
    // The block number in byte 3 must equal the parameter's distance above 8192 in KB, for example
    // parameter 11264 with block 3. Byte 5 must be 0x0F.
    if (address < kFirmwareBase || static_cast<unsigned>(address - kFirmwareBase) / 1024 != n ||
        p[5] != 0x0F) {
        return Fail(ctx, kDataError);
    }
    const auto key = [&](std::size_t i) { return i < ctx.config.fwKeys.size() ? ctx.config.fwKeys[i] : 0; };
    // Keys come in pairs starting at the even index at or below n, so block 3 uses fwKeys[2] and
    // fwKeys[3]. A missing key counts as 0.
    const std::uint8_t k0 = key(n & 0xFE), k1 = key((n & 0xFE) + 1);
    const auto data = ctx.packet.Data();
    // The fourth byte of every 4-byte group must equal k1 before anything is stored.
    for (std::size_t g = 0; g < 512; ++g) {
        if (data[4 * g + 3] != k1) return Fail(ctx, kDataError);
    }
    // Only the first three bytes of each group are stored, XORed with k0, k1 and k0. They are
    // written from twice the block's address offset and wrap modulo the firmware size.
    const std::size_t source = (std::size_t{address} - kFirmwareBase) * 2;
    for (std::size_t g = 0; g < 512; ++g) {
        const std::uint8_t keys[3] = {k0, k1, k0};
        for (std::size_t j = 0; j < 3; ++j) {
            firmware_[(source + 4 * g + j) % firmware_.size()] =
                static_cast<std::uint8_t>(data[4 * g + j] ^ keys[j]);
        }
    }
    // Each block overwrites the announced total, so the last block received decides it.
    fwTotal_ = p[4];
    fwSeen_[n] = true;
    Ok(ctx);
}

void TBoxResponder::BoxRestart(TCtx &ctx) {
    // The announced total counts one block past the last one sent when the end address is a
    // whole number of blocks, so the last block of the total may be missing.
    const bool complete = fwTotal_ > 0 && fwSeen_[0] &&
                          std::all_of(fwSeen_.begin(), fwSeen_.begin() + (fwTotal_ - 1), [](bool seen) { return seen; });
    if (complete && !ctx.config.upgradeVersion.empty())
        ctx.config.firmwareVersion = ctx.config.upgradeVersion;
    // Tracking is cleared whether or not the upgrade completed. No reply is set here.
    fwTotal_ = 0;
    std::fill(fwSeen_.begin(), fwSeen_.end(), false);
}

void TBoxResponder::JobRestart(TCtx &ctx) {
    // No reply is set. With status packets on, only the flash range's Crc16 and Sum16 follow.
    if (!ctx.config.statusPackets) return;
    const auto range = FlashRange();
    ctx.answer.after.push_back(MakeStatusPacket(0xF0, 6, Crc16(range), Sum16(range)));
}

void TBoxResponder::WriteData(TCtx &ctx) {
    const auto &p = ctx.packet.bytes;
    const auto data = ctx.packet.Data();
    // Packet bytes 1 to 3 must be 'P', 'I', 'D'. The data holds a 4-byte address and a 2-byte
    // length at offsets 0 and 4, with the text from offset 8.
    if (p[1] != 'P' || p[2] != 'I' || p[3] != 'D' || data.size() < 8) return Fail(ctx, kPacketError);
    const std::uint32_t address = Le32(data, 0);
    const std::size_t len = Le16(data, 4);
    // The text length must be 1 to 4096 and must fill the rest of the data exactly.
    if (len < 1 || len > kBlockLen || data.size() != len + 8) return Fail(ctx, kPacketError);
    const auto text = data.subspan(8, len);
    if (const auto bytes = AddressBytes(address, len); !bytes.empty())
        std::copy(text.begin(), text.end(), bytes.begin());
    Ok(ctx);
    ctx.answer.after.push_back(MakeStatusPacket(0x40, 0, 0, 100));
    if (ctx.config.dataInfoOnWrite) ctx.answer.after.push_back(MakeDataInfoPacket(0x48, text));
    // The closing packet carries the Crc16 and Sum16 of the text just written.
    ctx.answer.after.push_back(MakeStatusPacket(0xF0, 6, Crc16(text), Sum16(text)));
}

}  // namespace quenby::boxsim
