// Project files as the project reader takes them: any bytes either load cleanly, with values the
// later steps can use, or change nothing of the data model.

#include <QString>
#include <algorithm>
#include <vector>

#include "chip/HdlPrjRdWtRT.h"
#include "fuzz/FuzzSupport.h"
#include "link/DefinVQX4.h"

namespace {

using namespace quenby;

// Everything a project read may change; the defaulted == compares all fields, buffers byte by
// byte.
struct TModelView {
    QString ChipName, LoadedFileName;
    std::uint32_t FlashStart, FileAcc32;
    std::uint16_t FlashSizeKB, NvmStart;
    std::vector<std::uint8_t> Block, Image, Config;
    bool operator==(const TModelView &) const = default;
};

// The buffers are copied into vectors, so a later read cannot change a snapshot already taken.
TModelView View() {
    return {gChipName,
            gLoadedFileName,
            gFlashStart,
            gFileAcc32,
            gFlashSizeKB,
            gNvmStart,
            {gPrjBlockBuf.begin(), gPrjBlockBuf.end()},
            {gImageBuf.begin(), gImageBuf.end()},
            {gConfigBuf.begin(), gConfigBuf.end()}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace quenby::fuzz;
    ResetModel();
    const TModelView before = View();
    const TPrjFileStatus status = LoadProjectData({data, size});
    if (status != psOk) {
        // A read that fails must leave the model equal to the reset state taken just before it.
        if (!(View() == before)) Fail("a failed project read changed the data model");
        return 0;
    }
    // Decoded only after psOk, since the block holds no usable values otherwise.
    DecodeProjectBlock();
    if (gFlashPageSize == 0) Fail("a project read passed with page size 0");
    // Computed in 64 bits so a large start cannot wrap past the limit; start 0 with 1024 KB
    // reaches exactly 0x100000 and passes.
    if (std::uint64_t{gFlashStart} + std::uint64_t{gFlashSizeKB} * 1024 > 0x100000)
        Fail("a project read passed with a flash range outside the first MB");
    return 0;
}
