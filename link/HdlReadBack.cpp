#include "link/HdlReadBack.h"

#include <QString>
#include <array>
#include <span>

#include "link/BufferAccess.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/EngineWindow.h"
#include "link/LogLines.h"
#include "link/OpStateMachine.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

// The engine's own status for a reply too short for what its handler reads.
constexpr std::uint8_t kStatusDataPacketError = 0x2A;
constexpr char kImageRangeRefused[] = "Image address is out of buffer!";

constexpr std::size_t kDumpRowLen = 16;
constexpr std::uint32_t kRowAlignMask = ~std::uint32_t{15};
constexpr std::size_t kNvmReadLen = 1024;

// Gauge maxima of the reads.
constexpr std::uint16_t kNvmReadGauge = 300;
constexpr std::uint16_t kChipReadGauge = 200;
constexpr std::uint16_t kAddressReadGauge = 500;

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCountMax; }

bool IsTi() { return gChipFamily == kFamilyTi; }

void Log(const char *text, int channel) { LogChannelLine(QString::fromLatin1(text), channel); }

void AddMemoLine(const QString &line) {
    if (gLogMemo) gLogMemo->AddLine(line);
}

void End(int channel) { EndChannelOp(false, channel); }

void RefreshView(TEngineView view) { EngineWindow().RefreshView(view); }

// The data bytes of the reply in the channel's packet buffer (data byte k is packet byte 8 + k).
std::span<const std::uint8_t> ReplyData(int channel) {
    return std::span<const std::uint8_t>(gTxFrameBuf[channel]).subspan(kCmdHeaderLen);
}

// True when the len-byte reply carries `need` data bytes before its check word; otherwise the
// operation fails as a damaged packet and the caller must touch nothing.
bool ReplyCarries(std::uint16_t len, std::size_t need, int channel) {
    if (std::size_t{len} >= kCmdHeaderLen + need + kCmdCheckLen) return true;
    EndChannelOp(true, channel);
    ReportResultCode(kStatusDataPacketError, channel);
    return false;
}

// Copies data bytes [from, from + count) of the reply into dst at `at`; false when either range
// leaves its buffer (nothing copied).
bool CopyReplyData(std::span<std::uint8_t> dst, std::size_t at, std::size_t from, std::size_t count,
                   int channel) {
    const auto src = BufferSlice(ReplyData(channel), from, count);
    return !src.empty() && CopyToBuffer(dst, at, src);
}

// ---- Dump rows ---------------------------------------------------------------------------------

// A prefix and 16 bytes as "xx " each, lower case, added to the memo without a time prefix.
void AddDumpRow(const QString &prefix, std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    QString line = prefix;
    line.reserve(prefix.size() + 3 * kDumpRowLen);
    for (const std::uint8_t b : bytes) {
        line += QLatin1Char(kDigits[b >> 4]);
        line += QLatin1Char(kDigits[b & 0x0F]);
        line += u' ';
    }
    AddMemoLine(line);
}

// `rows` rows of the reply's data from data byte `from`, each with the prefix " ".
void DumpRows(std::size_t from, std::size_t rows, int channel) {
    const QString prefix = QStringLiteral(" ");
    for (std::size_t r = 0; r < rows; ++r) {
        AddDumpRow(prefix, BufferSlice(ReplyData(channel), from + r * kDumpRowLen, kDumpRowLen));
    }
}

// `rows` rows from data byte `from`, each prefixed by `pattern` with base + 16 x row.
void DumpAddressRows(const char *pattern, std::uint32_t base, std::size_t from, std::size_t rows,
                     int channel) {
    for (std::size_t r = 0; r < rows; ++r) {
        const auto address = static_cast<std::uint32_t>(base + r * kDumpRowLen);
        AddDumpRow(FormatTextLower(pattern, address),
                   BufferSlice(ReplyData(channel), from + r * kDumpRowLen, kDumpRowLen));
    }
}

// A heading on the channel, then `rows` rows from data byte `from`.
void DumpSection(const char *heading, std::size_t from, std::size_t rows, int channel) {
    Log(heading, channel);
    DumpRows(from, rows, channel);
}

// ---- Chip ID -----------------------------------------------------------------------------------

void LogTiChipId(int channel) {
    const auto d = ReplyData(channel);
    LogChannelLine(FormatText("Chip ID = 0x%0.2x, 0x%0.2x.", d[0], d[1]), channel);
}

void LogNordicChipIdWords(int channel) {
    const std::uint8_t *d = ReplyData(channel).data();
    LogChannelLine(FormatText("Chip ID =0x%0.4x,ID2=0x%0.4x.", GetLe16(d), GetLe16(d + 2)), channel);
    QString uid = QStringLiteral("> Chip 1 UID : ");
    for (std::size_t at = 4; at < 12; at += 2) uid += FormatText("0x%0.4x ", GetLe16(d + at));
    AddMemoLine(uid);
}

void LogNordicChipIdBytes(int channel) {
    const auto d = ReplyData(channel);
    QString line = QStringLiteral("Chip ID = ");
    for (std::size_t at = 11; at <= 16; ++at) line += FormatText("0x%0.2x ", d[at]);
    LogChannelLine(line, channel);
}

// ---- Chip information of Nordic-type parts ----------------------------------------------------

// nRF51/nRF52 (series below 0x20) and series 0x34 keep their UICR from data byte 1024.
void ShowUicrInfoSmall(int channel) {
    CopyReplyData(gConfigBuf, 0, 1024, gChipSeries == 0x34 ? 2048 : 1024, channel);
    DumpUicrInfoSmall(channel);
    RefreshView(TEngineView::UicrGrid);
}

// The other Nordic-type parts keep their user data from data byte 256.
void ShowUicrInfo(int channel) {
    CopyReplyData(gConfigBuf, 0, 256, 1024, channel);
    DumpUicrInfo(channel);
    RefreshView(TEngineView::UicrGrid);
}

// ---- Reply layouts by chip ---------------------------------------------------------------------

// One way a reply is read: when it applies, the data bytes it needs and what shows it.
struct TReplyLayout {
    bool (*Applies)();
    std::size_t Need;
    void (*Show)(int channel);
};

constexpr bool Always() { return true; }

constexpr std::array<TReplyLayout, 3> kChipIdLayouts{{
    {IsTi, 2, LogTiChipId},
    {[] { return gChipSeries < 0x20; }, 12, LogNordicChipIdWords},
    {Always, 17, LogNordicChipIdBytes},
}};

constexpr std::array<TReplyLayout, 8> kChipInfoLayouts{{
    // MXDxx parts below sub-type 32 also dump data 3072..4095.
    {[] { return IsTi() && gChipSeries == 0x90 && gChipSubType < 32; }, 4096, DumpMxdChipInfo},
    {[] { return IsTi() && gChipSeries == 0x90; }, 3584, DumpMxdChipInfo},
    {[] { return IsTi() && (gChipSeries == 0x60 || gChipSeries == 0x64); }, 4096, ShowReturnedCcfg},
    {IsTi, 2048, DumpChipInfo},
    {[] { return gChipSeries == 0x40; }, 3328, DumpNrf53Info},
    {[] { return gChipSeries == 0x34; }, 3072, ShowUicrInfoSmall},
    {[] { return gChipSeries < 0x20; }, 2048, ShowUicrInfoSmall},
    {Always, 1280, ShowUicrInfo},
}};

template <std::size_t N>
const TReplyLayout &LayoutFor(const std::array<TReplyLayout, N> &layouts) {
    for (const TReplyLayout &layout : layouts) {
        if (layout.Applies()) return layout;
    }
    return layouts.back();
}

// Reads the reply by the layout that applies, then ends the operation.
template <std::size_t N>
void ShowReplyAndEnd(const std::array<TReplyLayout, N> &layouts, std::uint16_t len, int channel) {
    const TReplyLayout &layout = LayoutFor(layouts);
    if (!ReplyCarries(len, layout.Need, channel)) return;
    layout.Show(channel);
    End(channel);
}

// ---- Flash read --------------------------------------------------------------------------------

std::uint64_t FlashBlockOffset(std::uint16_t blockKB) {
    return std::uint64_t{gFlashStart & kRowAlignMask} + std::uint64_t{blockKB} * 1024u;
}

// Whether every block of a read of blockTotal KB lands inside the image buffer.
bool FlashReadFits(std::uint16_t blockTotal) {
    const auto lastBlock = static_cast<std::uint16_t>((blockTotal - 1) / kBlockStepKB * kBlockStepKB);
    const std::uint64_t end = FlashBlockOffset(lastBlock) + kDataBlockLen;
    return end <= kImageBufSize;
}

// The NVM read that follows the flash read of a chip with NVM.
void ChainNvmRead(int channel) {
    gChannelStep[channel] = stReadNvm;
    gChannelAuto[channel] = 0;
    Log("Read Chip NVM/OTP Data......", channel);
    BeginChannelOp(kNvmReadGauge, channel);
    SendCmdWithSettings(cmdReadNvm, 0, channel);
}

void FinishFlashRead(int channel) {
    if (gFileLoaded == 0) {
        gFileStartAddr = gFlashStart;
        gFileEndAddr = gFlashEnd;
    }
    gFileLoaded = 1;
    Log("Main Flash Data has bee read out!", channel);
    if (gChipHasNvm == 1) {
        ChainNvmRead(channel);
    } else {
        End(channel);
    }
    RefreshView(TEngineView::DataViews);
}

// ---- Starters ----------------------------------------------------------------------------------

// Empties the receive buffer, sets the step, clears the Auto flag and arms an idle channel;
// false when the channel is out of range or busy.
bool ArmRead(TChannelStep step, std::uint16_t gaugeMax, int channel) {
    if (!IsChannel(channel) || gChannelBusy[channel] != 0) return false;
    gRxAccumLen[channel] = 0;
    gChannelStep[channel] = step;
    gChannelAuto[channel] = 0;
    BeginChannelOp(gaugeMax, channel);
    return true;
}

}  // namespace

void HandleReadFlashReply(std::uint8_t, std::uint16_t len, int channel) {
    if (!IsChannel(channel) || !ReplyCarries(len, kDataBlockLen, channel)) return;
    gChannelTimeout[channel] = kBlockRearmTicks;
    const auto offset = static_cast<std::size_t>(FlashBlockOffset(gChannelBlockIndex[channel]));
    if (!CopyReplyData(gImageBuf, offset, 0, kDataBlockLen, channel)) {
        Log(kImageRangeRefused, channel);
        EndChannelOp(true, channel);
        return;
    }
    gChannelBlockIndex[channel] = static_cast<std::uint16_t>(gChannelBlockIndex[channel] + kBlockStepKB);
    if (IGauge *gauge = gChannelGauge[channel]) gauge->SetProgress(gChannelBlockIndex[channel]);
    if (gChannelBlockIndex[channel] < gChannelBlockTotal[channel]) {
        SendCmdWithSettings(cmdReadFlashBlock, gChannelBlockIndex[channel], channel);
        return;
    }
    FinishFlashRead(channel);
}

void HandleReadNvmReply(std::uint8_t, std::uint16_t len, int channel) {
    if (!IsChannel(channel) || !ReplyCarries(len, kNvmReadLen, channel)) return;
    CopyReplyData(gImageBuf, gNvmStart & kRowAlignMask, 0, kNvmReadLen, channel);
    Log("Read Out NVM/OTP Data!", channel);
    End(channel);
    RefreshView(TEngineView::NvmGrid);
}

void HandleChipIdReply(std::uint8_t, std::uint16_t len, int channel) {
    if (!IsChannel(channel)) return;
    ShowReplyAndEnd(kChipIdLayouts, len, channel);
}

void HandleChipInfoReply(std::uint8_t, std::uint16_t len, int channel) {
    if (!IsChannel(channel)) return;
    ShowReplyAndEnd(kChipInfoLayouts, len, channel);
}

void HandleReadAddressReply(std::uint8_t, std::uint16_t len, int channel) {
    if (!IsChannel(channel)) return;
    const std::size_t rows = gReadAddrLen / kDumpRowLen;
    if (!ReplyCarries(len, rows * kDumpRowLen, channel)) return;
    End(channel);
    AddMemoLine(QStringLiteral("Read Specific Address Data As Below: "));
    DumpAddressRows("0x%0.8x : ", gReadAddrStart, 0, rows, channel);
}

void DumpChipInfo(int channel) {
    if (!IsChannel(channel)) return;
    CopyReplyData(gConfigBuf, 0, 0, 512, channel);
    DumpSection("------------Chip Info--------------", 0, 128, channel);
    Log("--------------------------------------", channel);
}

void ShowReturnedCcfg(int channel) {
    if (!IsChannel(channel)) return;
    CopyReplyData(gConfigBuf, 0, 0, kDataBlockLen, channel);
    RefreshView(TEngineView::CcfgGrid);
}

void DumpUicrInfoSmall(int channel) {
    if (!IsChannel(channel)) return;
    DumpSection("---------Factory Information---------", 0, 16, channel);
    DumpSection("----------User Information----------", 1024, gChipSeries == 0x34 ? 128 : 16, channel);
    Log("---------------------------------------", channel);
    if (gChipSeries == 0x10) {
        DumpSection("--For NRF52832 UCIR 0x10001200 Block---", 1536, 1, channel);
        Log("------------------------------------", channel);
    }
}

void DumpUicrInfo(int channel) {
    if (!IsChannel(channel)) return;
    DumpSection("---------Factory Information----------", 0, 3, channel);
    if (gChipHasUicr == 1) {
        DumpSection("-----------User Information-----------", 256, 16, channel);
        Log("---------------------------------------", channel);
    }
}

void DumpMxdChipInfo(int channel) {
    if (!IsChannel(channel)) return;
    CopyReplyData(gConfigBuf, 0, 0, 512, channel);
    CopyReplyData(gConfigBuf, 512, 2048, 1536, channel);
    if (gChipSubType < 32) {
        Log("------------Chip 1 Info--------------", channel);
        DumpAddressRows("0x%0.4x : ", 0x0C00, 3072, 64, channel);
        Log("--------------------------------------", channel);
    }
    RefreshView(TEngineView::NvrGrid);
}

void DumpNrf53Info(int channel) {
    if (!IsChannel(channel)) return;
    DumpSection("---------APP Factory Information---------", 0, 8, channel);
    DumpSection("----------APP User Information----------", 1024, 16, channel);
    DumpSection("---------NET Factory Information---------", 2048, 8, channel);
    DumpSection("----------NET User Information----------", 3072, 16, channel);
}

bool StartReadFlash(int channel) {
    if (!IsChannel(channel) || gChannelBusy[channel] != 0) return false;
    if (!FlashReadFits(gFlashSizeKB != 0 ? gFlashSizeKB : 1)) {
        Log(kImageRangeRefused, channel);
        return false;
    }
    ArmRead(stReadFlash, gFlashSizeKB, channel);
    SendCmdWithSettings(cmdReadFlashBlock, 0, channel);
    return true;
}

bool StartReadNvm(int channel) {
    if (!ArmRead(stReadNvm, kNvmReadGauge, channel)) return false;
    SendCmdWithSettings(cmdReadNvm, 0, channel);
    return true;
}

bool StartReadChipId(int channel) {
    if (!ArmRead(stReadChipId, kChipReadGauge, channel)) return false;
    SendCmdWithSettings(cmdOperation, opReadChipId, channel);
    return true;
}

bool StartReadChipInfo(int channel) {
    if (!ArmRead(stReadChipInfo, kChipReadGauge, channel)) return false;
    SendCmdWithSettings(cmdOperation, opReadChipInfo, channel);
    return true;
}

bool StartReadAddress(int channel) {
    if (!ArmRead(stReadAddress, kAddressReadGauge, channel)) return false;
    if (IGauge *gauge = gChannelGauge[channel]) gauge->SetProgress(kAddressReadGauge / 2);
    SendReadAddressCmd(cmdOperation, opReadAddress, channel);
    return true;
}

}  // namespace quenby
