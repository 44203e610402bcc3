// Intel HEX files as the object-file loading and the option-area loading read them, under each
// chip descriptor of FileChipSetups.

#include "chip/IntelHexParser.h"
#include "fuzz/FuzzSupport.h"
#include "link/DefinVQX4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace quenby;
    const QString file = fuzz::WriteInputFile({data, size});
    fuzz::ResetModel();
    for (const fuzz::TChipSetup &chip : fuzz::FileChipSetups()) {
        fuzz::ApplyChipSetup(chip);
        LoadHexFile(file, 0, gImageBuf, gFileStartAddr, gFileEndAddr, gFileAcc32);
        std::uint32_t lowest = 0, highest = 0, sum = 0;
        LoadHexFile(file, fuzz::OptionAreaLowerBound(chip), gConfigBuf, lowest, highest, sum);
    }
    return 0;
}
