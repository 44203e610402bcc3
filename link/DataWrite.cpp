#include "link/DataWrite.h"

#include <algorithm>

#include "link/BufferAccess.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "link/FrameLayer.h"

namespace quenby {
namespace {

// Bytes 6..7 count everything after them: the address, the length word, two zero bytes and the
// data.
constexpr std::uint16_t kPidLengthWordBase = 8;

static_assert(kPidHeaderLen + kPidMaxData + kCheckWordLen <= kTxFrameBufSize);

}  // namespace

bool SendPidCommand(std::span<const std::uint8_t> data, std::uint32_t address, std::uint16_t len, int channel) {
    if (channel < 0 || channel >= kChannelCountMax) return false;
    if (len == 0 || len > kPidMaxData || data.size() < len) return false;
    std::uint8_t *p = gTxFrameBuf[channel].data();
    p[0] = cmdWriteData;
    std::copy(std::begin(kPidMarker), std::end(kPidMarker), p + 1);
    p[4] = gChipSeries;
    p[5] = gChipSubType;
    PutLe16(p + 6, static_cast<std::uint16_t>(len + kPidLengthWordBase));
    PutLe32(p + 8, address);
    PutLe16(p + 12, len);
    PutLe16(p + 14, 0);
    // The block behind the data reads as erased flash, never as what the last packet left there.
    std::fill_n(p + kPidHeaderLen, kPidMaxData, std::uint8_t{0xFF});
    std::copy_n(data.begin(), len, p + kPidHeaderLen);
    return SendChannelFrame(static_cast<std::uint16_t>(kPidHeaderLen + len), channel);
}

}  // namespace quenby
