// Binary files: object files read into the image under each chip descriptor of FileChipSetups
// (from offset 0x8000 for series 0x70, as the loading does), and a file read into the firmware
// buffer with and without a byte limit.

#include "chip/RawImage.h"
#include "fuzz/FuzzSupport.h"
#include "link/DefinVQX4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace quenby;
    fuzz::ReadUnderEveryChip({data, size}, [](const QString &file, const fuzz::TChipSetup &chip) {
        const std::span<std::uint8_t> image(gImageBuf);
        LoadBinImage(file, chip.Series == 0x70 ? image.subspan(0x8000) : image, gFileEndAddr, gFileAcc32);
        for (const std::uint32_t limit : {0u, 100u}) {
            std::uint32_t last = limit;
            LoadBinFile(file, gFirmwareFileBuf, last);
        }
    });
    return 0;
}
