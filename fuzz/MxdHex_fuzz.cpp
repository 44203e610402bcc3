// MXD HEX files: the load, and for a layout-A file the image header with its length and CRC, as
// the loading of an MXD2657 part runs them.

#include "chip/ParsHexMxDx.h"
#include "fuzz/FuzzSupport.h"
#include "link/DefinVQX4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace quenby;
    const QString file = fuzz::WriteInputFile({data, size});
    fuzz::ResetModel();
    gChipFamily = '#';
    gChipSeries = 0x90;
    gChipSubType = 32;
    if (LoadMxdHexFile(file).Done() && gMxdHexVersionB == 0) BuildMxdImageHeader();
    return 0;
}
