// The receive side: a byte stream from a box as the frame layer decodes and checks it, and as
// the receive path of one channel takes it, with the channel in the state the input's first
// byte picks. The stream goes through the receive path twice, in one call and in pieces whose
// sizes come from the stream itself; the two runs must leave the same log, channel state,
// counters, held bytes and buffers, since how the line happens to cut the bytes must not matter.

#include <QStringList>
#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "link/DefinVQX4.h"
#include "link/FrameLayer.h"
#include "link/LogLines.h"
#include "link/RxPath.h"

namespace quenby::fuzz {
namespace {

constexpr int kChannel = 0;

// The channel states a stream may meet: no box yet, an idle box, or a box in one of the steps
// whose replies the state machine reads.
constexpr std::uint8_t kNoBox = 0xFF;
constexpr std::array<std::uint8_t, 16> kSteps = {
    kNoBox,       stIdle,         stDownload, stBlankCheck,   stErase,    stProgram,
    stVerify,     stUicrWrite,    stProtectedWrite, stMxdNvrWrite, stReadFlash, stReadChipId,
    stReadChipInfo, stReadNvm,    stReadAddress, stBarcodeWrite,
};

void EnterState(std::uint8_t selector) {
    const std::uint8_t step = kSteps[selector % kSteps.size()];
    gChipFamily = '$';
    gChipSeries = 0x20;
    gFlashSizeKB = 256;
    gFlashEnd = 256 * 1024 - 1;
    gReadAddrLen = 256;
    if (step == kNoBox) return;
    gChannelPresent[kChannel] = 1;
    gChannelStep[kChannel] = step;
    gChannelAuto[kChannel] = (selector & 0x80) != 0 ? 1 : 0;
    if (step != stIdle) BeginChannelOp(100, kChannel);
}

// Frame layer alone: every frame of the stream decoded, and each packet checked as a reply and
// as an identification reply.
void DecodeStream(std::span<const std::uint8_t> stream) {
    std::vector<std::uint8_t> frame(stream.begin(), stream.end());
    std::uint16_t frameLen = static_cast<std::uint16_t>(std::min<std::size_t>(frame.size(), 0xFFFF));
    std::array<std::uint8_t, kTxFrameBufSize> packet{};
    while (frameLen > 0) {
        const std::uint16_t before = frameLen;
        std::uint16_t outLen = 0;
        if (SlipDecode(frame, packet, outLen, frameLen) == kSlipReady) {
            CheckReplyFrame(packet, outLen);
            TNameBuf name{};
            std::copy(std::begin(kBoxModelName), std::end(kBoxModelName), name.begin());
            CheckNameReply(std::span<const std::uint8_t>(packet.data(), outLen), name, kIdentTextOffset);
        }
        if (frameLen == before) break;  // no closing flag: nothing more to take
    }
}

// What a run leaves behind. Log lines lose their time stamp, which may tick between runs. The
// reply time-out is left out: every chunk re-arms it, so it rightly depends on where the
// stream was cut.
struct TRunResult {
    QStringList Lines;
    std::vector<std::int64_t> Values;
    std::vector<std::uint8_t> Held;
    std::size_t ImageHash = 0;
    std::size_t ConfigHash = 0;
    bool operator==(const TRunResult &) const = default;
};

QString WithoutTime(const QString &line) {
    const bool stamped = line.size() >= 11 && line.startsWith(QStringLiteral("> ")) && line[4] == u':' &&
                         line[7] == u':';
    return stamped ? line.mid(11) : line;
}

template <std::size_t N>
std::size_t HashOf(const std::array<std::uint8_t, N> &buf) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char *>(buf.data()), N));
}

TRunResult Snapshot() {
    TRunResult r;
    for (const QString &line : Log().Lines()) r.Lines.append(WithoutTime(line));
    const IGauge &gauge = *gChannelGauge[kChannel];
    r.Values = {gChannelStep[kChannel],     gChannelPresent[kChannel],    gChannelBusy[kChannel],
                gChannelAuto[kChannel],     gChannelDownloadPhase[kChannel],
                gChannelBlockIndex[kChannel], gChannelBlockTotal[kChannel], gChannelOkCount[kChannel],
                gChannelNgCount[kChannel],  gFoundCount,                  gTotalOk,
                gTotalNg,                   gResultsSinceLogSave,         gOnlineCounter,
                gBarcodeJobState,           gauge.Progress(),             gauge.MaxValue(),
                gauge.ForeColor()};
    r.Held.assign(gRxAccumBuf[kChannel].begin(), gRxAccumBuf[kChannel].begin() + gRxAccumLen[kChannel]);
    r.ImageHash = HashOf(gImageBuf);
    r.ConfigHash = HashOf(gConfigBuf);
    return r;
}

// Feeds the stream in pieces of `pieceSize(position)` bytes (0 meaning all that is left).
template <class PieceSize>
TRunResult Run(std::uint8_t selector, std::span<const std::uint8_t> stream, PieceSize pieceSize) {
    ResetModel();
    EnterState(selector);
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t want = pieceSize(at);
        const std::size_t n = std::min<std::size_t>({want == 0 ? stream.size() - at : want, stream.size() - at,
                                                     0xFFFF});
        HandleChannelRxData(stream.data() + at, static_cast<std::uint16_t>(n), kChannel);
        at += n;
    }
    TRunResult result = Snapshot();
    // The receive path keeps its resynchronising mark outside the data model; a lone flag ends
    // it, so the next run starts clean.
    const std::uint8_t flag = kSlipEnd;
    HandleChannelRxData(&flag, 1, kChannel);
    return result;
}

void Compare(const TRunResult &whole, const TRunResult &pieces) {
    if (whole == pieces) return;
    std::string why = "the receive path ended differently when the same stream came in pieces";
    why += "\nwhole:  " + whole.Lines.join(u'|').toStdString();
    why += "\npieces: " + pieces.Lines.join(u'|').toStdString();
    for (std::size_t i = 0; i < std::min(whole.Values.size(), pieces.Values.size()); ++i) {
        if (whole.Values[i] != pieces.Values[i]) {
            why += "\nvalue " + std::to_string(i) + ": " + std::to_string(whole.Values[i]) + " against " +
                   std::to_string(pieces.Values[i]);
        }
    }
    why += "\nheld " + std::to_string(whole.Held.size()) + " against " + std::to_string(pieces.Held.size()) +
           " bytes; buffers " + (whole.ImageHash == pieces.ImageHash && whole.ConfigHash == pieces.ConfigHash
                                     ? "equal"
                                     : "differ");
    Fail(why);
}

}  // namespace
}  // namespace quenby::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace quenby::fuzz;
    if (size == 0) return 0;
    const std::span<const std::uint8_t> input(data, size);
    const std::uint8_t selector = data[0];
    const std::span<const std::uint8_t> stream = input.subspan(1);
    DecodeStream(stream);
    const TRunResult whole = Run(selector, stream, [](std::size_t) { return std::size_t{0}; });
    const TRunResult pieces = Run(selector, stream, [&](std::size_t at) { return std::size_t{1} + stream[at] % 64; });
    Compare(whole, pieces);
    return 0;
}
