#pragma once
// Shared set-up for the object-file tests: a chosen chip, scripted prompts, record builders
// that compute their own checksums, and files written into the temporary program folder.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {

using TBytes = std::vector<std::uint8_t>;

// An Intel HEX line: count, address, type, data and a checksum made right, then changed by
// `checksumDelta` (so 1 gives a wrong one).
std::string HexLine(std::uint16_t address, std::uint8_t type, const TBytes &data, int checksumDelta = 0);
// An S-record line of type 1, 2 or 3 with a right checksum changed by `checksumDelta`.
std::string SRecLine(int type, std::uint32_t address, const TBytes &data, int checksumDelta = 0);
// `count` bytes counting up from `first`.
TBytes Ramp(std::size_t count, std::uint8_t first = 1);
std::uint32_t ByteSum(const TBytes &data);

class ObjFileFixture : public ModelFixture {
protected:
    void SetUp() override;
    // A chip with flash from 0 and an NVM window.
    static void ChooseChip(std::uint8_t family, std::uint8_t series, std::uint16_t flashKB,
                           std::uint16_t nvmStart, std::uint16_t nvmSize);
    // A '#' chip with flash 0..256 KB - 1 (the start-up range for most tests).
    static void ChooseTiChip();
    // A '$' series 0x30 part: flash 0..16 KB - 1 and 1 KB of NVM at 0x4000.
    static void ChooseNordicOtp();
    // Writes `lines` (each followed by `eol`) into a file of the program folder; returns its path.
    QString WriteTextFile(const QString &name, const std::vector<std::string> &lines, const char *eol = "\n");
    QString WriteBinaryFile(const QString &name, const TBytes &data);
    bool ImageIsBlankOutside(std::size_t first, std::size_t count) const;

    TScriptedPrompts prompts;
};

}  // namespace quenby::test
