// The programmer firmware file as start-up reads it: any bytes go to the loader, and a file it
// accepts is then sent block by block to a channel without a port, as an upgrade would send it.
// An accepted file must give an end address the blocks can reach inside the image, every block
// must start inside its payload, and its upgrade must end after a bounded number of blocks.

#include "fuzz/FuzzSupport.h"
#include "link/DefinVQX4.h"
#include "link/FirmwareUpgrade.h"

namespace {

constexpr int kChannel = 0;
// More replies than any accepted end address needs: (40960 - 8192) / 1024 blocks.
constexpr int kMaxReplies = 40;

void RunUpgrade() {
    using namespace quenby;
    StartFirmwareUpgradeGen1(kChannel);
    if (gChannelStep[kChannel] != stFirmwareUpgrade) fuzz::Fail("a valid file started no upgrade");
    for (int reply = 0; reply < kMaxReplies && gChannelStep[kChannel] == stFirmwareUpgrade; ++reply) {
        AdvanceFirmwareUpgradeGen1(0, kChannel);
    }
    if (gChannelStep[kChannel] == stFirmwareUpgrade) fuzz::Fail("the upgrade does not end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace quenby;
    fuzz::ResetModel();
    LoadFirmwareBytesGen1({data, size});
    if (gFwFileValid != 1) return 0;
    if (size > kFirmwareFileBufSize || size < FirmwareFileMinSize(gFwPayloadLen)) {
        fuzz::Fail("a file of the wrong size was accepted");
    }
    if (gFwEndAddr <= kFwStartAddr || gFwEndAddr > kFwEndAddrMax)
        fuzz::Fail("the end address leaves the image");
    // The last block sends the plain bytes from (blocks - 1) * 2048 on.
    const unsigned blocks = (gFwEndAddr - kFwStartAddr + 1023u) / 1024u;
    if ((blocks - 1) * 2048u >= (gFwPayloadLen + 15u) / 16u * 16u)
        fuzz::Fail("a block starts past the payload");
    RunUpgrade();
    return 0;
}
