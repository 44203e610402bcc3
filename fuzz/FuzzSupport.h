#pragma once
// What every fuzz target shares: a process set up once (Qt core application, a memory log,
// gauges, a beep, a temporary program folder), a data model put back to its start-up state for
// each input, the input written to a file for the file readers, a few chip descriptors to read
// object files under, and the report of a fault a target's own check finds.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "chip/ObjFileLoader.h"
#include "link/EngineHooks.h"

namespace quenby::fuzz {

// Restores the start-up data model with the log, gauges and beep bound, the log emptied and the
// random source seeded the same way, so an input always meets the same state.
void ResetModel();
// The log the model writes to while a target runs.
const TMemoryLog &Log();

// Writes the input to the target's own temporary file and returns its path.
QString WriteInputFile(std::span<const std::uint8_t> input);

// A chip descriptor as far as the object-file readers use it.
struct TChipSetup {
    const char *Name;
    std::uint8_t Family;
    std::uint8_t Series;
    std::uint32_t FlashStart;
    std::uint16_t FlashSizeKB;
    std::uint16_t NvmStart;
    std::uint16_t NvmSize;
};
// A few descriptors that between them open every address window of the readers.
std::span<const TChipSetup> FileChipSetups();
// Puts `chip` into the descriptor: family, series, flash range and NVM window.
void ApplyChipSetup(const TChipSetup &chip);
// The lowest address an option-area file is read from for `chip` (0 for the '$' series 0x20
// and 0x30 parts, whose option-area files carry flash addresses).
std::uint32_t OptionAreaLowerBound(const TChipSetup &chip);

// Writes the input to a file, restores the model once, then calls `read` with the file under
// each chip descriptor of FileChipSetups in turn.
void ReadUnderEveryChip(std::span<const std::uint8_t> input,
                        const std::function<void(const QString &file, const TChipSetup &chip)> &read);

// A whole-file loader of a text object format (LoadHexFile, LoadS19File).
using TTextFileLoader = TFileResult (*)(const QString &fileName, std::uint32_t lowerBound,
                                        std::span<std::uint8_t> buf, std::uint32_t &lowest,
                                        std::uint32_t &highest, std::uint32_t &fileSum);
// Loads `file` as the object-file loading does (into the image, range and sum into the file
// variables) and as the option-area loading does (into gConfigBuf from its lower bound).
void LoadAsObjectAndOptionFile(TTextFileLoader load, const QString &file, const TChipSetup &chip);

// Reports a fault that a target's own check found and aborts, so that libFuzzer keeps the input
// (fuzz/run-all.sh prints it in hex).
[[noreturn]] void Fail(const std::string &why);

}  // namespace quenby::fuzz
