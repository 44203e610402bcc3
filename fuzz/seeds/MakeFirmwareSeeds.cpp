// Writes the seed firmware files of the FirmwareFile target into the folder given as argument,
// made by the tests' firmware file builder with the masks and key table a program folder without
// a keys file reads (all zero). make-corpus.sh builds and runs it.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/FirmwareFileBuilder.h"

namespace {

void Write(const std::string &path, const std::vector<std::uint8_t> &bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    using namespace quenby::test;
    const std::string dir = std::string(argv[1]) + "/";
    TFirmwareFileRecipe recipe;
    recipe.image = FirmwarePattern(3 * 2048);
    Write(dir + "three-blocks.qfr", BuildFirmwareFile(recipe));
    recipe.image = FirmwarePattern(1000);  // not a whole number of 16-byte groups
    recipe.endAddr = 8192 + 500;
    recipe.version = "V9.99-long-version-txt";
    Write(dir + "short-payload.qfr", BuildFirmwareFile(recipe));
    // The longest payload a 64 KB file holds, and the highest end address whose last block still
    // starts inside it; past the key area's end, so keys 3240.. count as 0.
    recipe.image = FirmwarePattern(61344);
    recipe.endAddr = 8192 + 30 * 1024;
    Write(dir + "highest-end.qfr", BuildFirmwareFile(recipe));
    std::vector<std::uint8_t> badSum = BuildFirmwareFile(recipe);
    badSum[FirmwareSumOffset(recipe.image.size())] ^= 1;
    Write(dir + "sum-off.qfr", badSum);
    return 0;
}
