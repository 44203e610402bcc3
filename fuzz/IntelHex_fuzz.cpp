// Intel HEX files as the object-file loading and the option-area loading read them, under each
// chip descriptor of FileChipSetups.

#include "chip/IntelHexParser.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace quenby::fuzz;
    ReadUnderEveryChip({data, size}, [](const QString &file, const TChipSetup &chip) {
        LoadAsObjectAndOptionFile(quenby::LoadHexFile, file, chip);
    });
    return 0;
}
