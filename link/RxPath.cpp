#include "link/RxPath.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "link/BufferAccess.h"
#include "link/DefinVQX4.h"
#include "link/EngineEdition.h"
#include "link/EngineWindow.h"
#include "link/FirmwareUpgrade.h"
#include "link/FrameLayer.h"
#include "link/HdlRxInfoPkt.h"
#include "link/LogLines.h"
#include "link/OpStateMachine.h"
#include "link/TextFormat.h"

namespace quenby {
namespace {

constexpr char kFoundDeviceFormat[] = "Found Device : %s %s!";

bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCountMax; }

void ReportOverflow(int channel) { LogChannelLine(QString::fromLatin1(kRxOverflowText), channel); }

// A box that reported an older version is upgraded first; it counts as found once the upgrade
// has ended well.
void StartUpgradeFromIdentification(int channel) {
    StartFirmwareUpgradeGen1(channel, TFwUpgradeOrigin::Identification);
}

// The ten characters shown after the model text. A zero byte among them would cut the log line
// short while the info panel shows all ten, so it is shown as a blank in both.
QString IdentExtraText(int channel) {
    const auto *bytes = reinterpret_cast<const char *>(gTxFrameBuf[channel].data() + kIdentExtraOffset);
    QString extra = QString::fromLatin1(bytes, kIdentExtraLen);
    extra.replace(QChar(u'\0'), QChar(u' '));
    return extra;
}

void RegisterBox(const QString &boxText, int channel) {
    Edition().CountFoundBox();
    gChannelPresent[channel] = 1;
    gChannelStep[channel] = stIdle;
    gChannelTimeout[channel] = kRxRearmTicks;
    EngineWindow().EnableGauge(channel);
    const QString extra = Edition().IdentExtraPrefix() + IdentExtraText(channel);
    EngineWindow().ShowInfoPanel(boxText + extra);
    LogChannelLine(FormatText(kFoundDeviceFormat, OutsideText(boxText), extra), channel);
}

void DispatchPacket(std::uint16_t len, int channel) {
    const std::uint8_t tag = gTxFrameBuf[channel][0];
    if (tag == kInfoPacketTag) {
        HandleInfoPacket(channel);
    } else if (tag == kDataInfoPacketTag) {
        HandleDataInfoPacket(len, channel);
    } else if (gChannelPresent[channel] == 1) {
        HandleReplyPacket(len, channel);
    } else {
        HandleIdentReply(len, channel);
    }
}

// Moves the bytes from `keepFrom` on to the front of the receive buffer.
void KeepTail(std::uint16_t keepFrom, int channel) {
    auto &buf = gRxAccumBuf[channel];
    const std::uint16_t held = gRxAccumLen[channel];
    if (keepFrom >= held) {
        gRxAccumLen[channel] = 0;
        return;
    }
    const std::uint16_t remaining = held - keepFrom;
    std::memmove(buf.data(), buf.data() + keepFrom, remaining);
    gRxAccumLen[channel] = remaining;
}

// Cuts and handles every whole frame held by the channel, then keeps only an unfinished frame.
void HandleHeldBytes(int channel) {
    std::uint16_t pos = 0;
    for (;;) {
        std::uint16_t frameLen = 0;
        const TRxCut cut = CutRxFrame(pos, frameLen, channel);
        if (cut == TRxCut::NeedMore) break;
        if (cut == TRxCut::Frame) {
            const std::uint16_t held = gRxAccumLen[channel];
            Edition().HandleRxFrame(frameLen, channel);
            // A handler that started a new operation emptied the buffer: what the chunk held
            // behind this frame belonged to the old one.
            if (gRxAccumLen[channel] != held) return;
        } else {
            // The next cut skips the rest of this frame and starts again at the next flag.
            ReportOverflow(channel);
        }
    }
    KeepTail(pos, channel);
}

// Appends one slice of at most one chunk and handles it. What stays held is at most one
// unfinished frame that fits the frame buffer, so a chunk always fits behind it.
void TakeSlice(const std::uint8_t *data, std::uint16_t count, int channel) {
    if (!CopyToBuffer(gRxAccumBuf[channel], gRxAccumLen[channel], {data, count})) {
        ReportOverflow(channel);
        gRxAccumLen[channel] = 0;
        if (!CopyToBuffer(gRxAccumBuf[channel], 0, {data, count})) return;
    }
    gRxAccumLen[channel] = static_cast<std::uint16_t>(gRxAccumLen[channel] + count);
    HandleHeldBytes(channel);
}

}  // namespace

bool DecodeRxFrame(std::uint16_t frameLen, int channel, std::uint16_t &outLen) {
    outLen = 0;
    if (!IsChannel(channel)) return false;
    const TSlipStatus status = SlipDecodeFrame(gRxFrameBuf[channel], gTxFrameBuf[channel], outLen, frameLen);
    if (status == TSlipStatus::TooLong) ReportOverflow(channel);
    return status == TSlipStatus::Ready;
}

void DecodeAndDispatch(std::uint16_t frameLen, int channel) {
    std::uint16_t outLen = 0;
    if (DecodeRxFrame(frameLen, channel, outLen)) DispatchPacket(outLen, channel);
}

void HandleChannelRxData(const std::uint8_t *buffer, std::uint16_t count, int channel) {
    if (!IsChannel(channel) || buffer == nullptr) return;
    gChannelTimeout[channel] = Edition().RxRearmTicks();
    while (count > 0) {
        const auto slice = static_cast<std::uint16_t>(std::min<std::size_t>(count, kRxChunkMax));
        TakeSlice(buffer, slice, channel);
        buffer += slice;
        count = static_cast<std::uint16_t>(count - slice);
    }
}

TRxCut CutRxFrame(std::uint16_t &pos, std::uint16_t &frameLen, int channel) {
    frameLen = 0;
    if (!IsChannel(channel)) return TRxCut::NeedMore;
    const auto &held = gRxAccumBuf[channel];
    auto &frame = gRxFrameBuf[channel];
    const std::uint16_t len = gRxAccumLen[channel];
    while (pos < len) {
        if (held[pos] != kSlipEnd) {
            ++pos;
            continue;
        }
        const std::uint16_t opening = pos;
        frame[0] = kSlipEnd;
        frameLen = 1;
        ++pos;
        if (pos < len && held[pos] == kSlipEnd) {
            frameLen = 0;  // a doubled flag: the second one opens the frame
            continue;
        }
        while (pos < len) {
            if (frameLen >= frame.size()) return TRxCut::Overflow;
            const std::uint8_t b = held[pos++];
            frame[frameLen++] = b;
            if (b == kSlipEnd) return TRxCut::Frame;
        }
        // The frame ends in a later chunk: it is kept from its opening flag, the junk before not.
        pos = opening;
        return TRxCut::NeedMore;
    }
    return TRxCut::NeedMore;
}

void HandleIdentReply(std::uint16_t len, int channel) {
    if (!IsChannel(channel)) return;
    const auto &packet = gTxFrameBuf[channel];
    const std::span<const std::uint8_t> reply(packet.data(), std::min<std::size_t>(len, packet.size()));
    TNameBuf name{};
    std::memcpy(name.data(), kBoxModelName, sizeof kBoxModelName);
    // A reply that is too short for its text, or names another model, is ignored.
    if (CheckNameReply(reply, name, kIdentTextOffset) != 0) return;
    const QString boxText = QString::fromLatin1(name.data());
    // Without a valid firmware file no box counts as older: it is registered like a current one.
    if (gFwFileValid == 1 && CompareFirmwareVersion(boxText) == kBoxFirmwareOlder) {
        StartUpgradeFromIdentification(channel);
        return;
    }
    RegisterBox(boxText, channel);
}

std::uint8_t CompareFirmwareVersion(const QString &boxText) {
    const qsizetype at = boxText.indexOf(QStringLiteral(" V"));
    if (at < 0) return 0;
    const QByteArray version = boxText.mid(at + 1).toLatin1().left(static_cast<qsizetype>(gFwVersion.size()) - 1);
    for (qsizetype i = 0; i < version.size(); ++i) {
        const auto box = static_cast<std::uint8_t>(version[i]);
        const auto file = static_cast<std::uint8_t>(gFwVersion[static_cast<std::size_t>(i)]);
        if (box != file) return box < file ? kBoxFirmwareOlder : 0;
        if (box == 0) return 0;
    }
    return 0;
}

}  // namespace quenby
