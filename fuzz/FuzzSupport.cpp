/*
 * Sets up a single process-wide harness for the fuzz targets: a Qt core application, a temporary
 * program folder, a memory log, gauges, a silent beep and prompts that always answer Ok. Each
 * target calls ResetModel, or ReadUnderEveryChip, which resets the model itself, so every input
 * starts from the same model bound to these objects. The file readers take input through one file
 * that is rewritten for each input. The chip table and ApplyChipSetup let one file be read under
 * several descriptors in turn.
 */
#include "fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "link/DefinVQX4.h"
#include "link/Prompts.h"
#include "link/RandomSource.h"

namespace quenby::fuzz {
namespace {

class TSilentBeep final : public IBeep {
public:
    void Beep() override {}
};

// The readers show a message for many outcomes; nobody reads them here, and writing one line
// per input would cost more than the read itself.
class TQuietPrompts final : public IPrompts {
public:
    TPromptAnswer Ask(TPromptKind, const QString &, const QString &) override { return TPromptAnswer::Ok; }
    QString OpenFileName(const TFileDialog &) override { return {}; }
    QString SaveFileName(const TFileDialog &) override { return {}; }
};

// Lives as long as the process: libFuzzer never returns from its loop, so nothing here needs
// tearing down in order.
struct TFuzzProcess {
    // An invalid temporary folder aborts, since every file read below would need it. Answering
    // every prompt with Ok and no file name lets the readers run without a user.
    TFuzzProcess() : app(argc, argv) {
        if (!folder.isValid()) {
            std::fprintf(stderr, "fuzz: no temporary folder: %s\n", qPrintable(folder.errorString()));
            std::abort();
        }
        SetPrompts(&prompts);
    }
    // These members are declared before `app` so they are built first; QCoreApplication keeps
    // referring to argc and argv, so they must live as long as it does.
    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app;
    QTemporaryDir folder;
    TMemoryLog log;
    TSilentBeep beep;
    TQuietPrompts prompts;
    std::array<TGaugeModel, kChannelCountMax> gauges;
};

TFuzzProcess &Process() {
    // Built on the first call, so the Qt objects exist only once a target first runs.
    static TFuzzProcess *process = new TFuzzProcess;
    return *process;
}

// Fields in order: name, family, series, flash start, flash size in KB, NVM start, NVM size; only
// the OTP part has an NVM window.
constexpr TChipSetup kFileChips[] = {
    {"Nordic flash", '$', 0x20, 0, 256, 0, 0},
    {"Nordic OTP with NVM", '$', 0x30, 0, 16, 0x4000, 0x800},
    {"TI flash from 0x8000", '#', 0x70, 0x8000, 128, 0, 0},
};

}  // namespace

void ResetModel() {
    TFuzzProcess &process = Process();
    ResetDataModel();
    ApplyStartupDefaults();
    SeedRandom(1);
    process.log.Clear();
    gLogMemo = &process.log;
    gBeepHook = &process.beep;
    // Fresh gauges for each input keep progress left by the previous input from reaching the next
    // one.
    for (int ch = 0; ch < kChannelCountMax; ++ch) {
        process.gauges[ch] = TGaugeModel();
        gChannelGauge[ch] = &process.gauges[ch];
    }
    // The trailing slash lets the model append file names directly.
    gAppDir = process.folder.path() + u'/';
}

const TMemoryLog &Log() { return Process().log; }

QString WriteInputFile(std::span<const std::uint8_t> input) {
    const QString path = Process().folder.filePath(QStringLiteral("input"));
    // A fresh file each time: cutting the old one to nothing and writing it again makes the file
    // system flush it to disk on every close.
    QFile::remove(path);
    QFile file(path);
    const auto size = static_cast<qint64>(input.size());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(input.data()), size) != size) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

std::span<const TChipSetup> FileChipSetups() { return kFileChips; }

void ApplyChipSetup(const TChipSetup &chip) {
    gChipFamily = chip.Family;
    gChipSeries = chip.Series;
    gFlashSizeKB = chip.FlashSizeKB;
    gChipFlashSizeKB = chip.FlashSizeKB;
    gFlashStart = chip.FlashStart;
    // For the TI entry: 0x8000 + 128 * 1024 - 1 = 0x27FFF.
    gFlashEnd = chip.FlashStart + chip.FlashSizeKB * 1024u - 1;
    gNvmStart = chip.NvmStart;
    gNvmSize = chip.NvmSize;
}

std::uint32_t OptionAreaLowerBound(const TChipSetup &chip) {
    const bool flashAddressed = chip.Family == '$' && (chip.Series == 0x20 || chip.Series == 0x30);
    return flashAddressed ? 0 : 0x10001000;
}

void ReadUnderEveryChip(std::span<const std::uint8_t> input,
                        const std::function<void(const QString &file, const TChipSetup &chip)> &read) {
    const QString file = WriteInputFile(input);
    // The model is reset only once, so each later chip reads with the buffers the earlier reads
    // left; only the descriptor changes between chips.
    ResetModel();
    for (const TChipSetup &chip : kFileChips) {
        ApplyChipSetup(chip);
        read(file, chip);
    }
}

void LoadAsObjectAndOptionFile(TTextFileLoader load, const QString &file, const TChipSetup &chip) {
    load(file, 0, gImageBuf, gFileStartAddr, gFileEndAddr, gFileAcc32);
    std::uint32_t lowest = 0, highest = 0, sum = 0;
    // The option-area range and sum go to locals and are discarded, so this second read changes
    // only gConfigBuf.
    load(file, OptionAreaLowerBound(chip), gConfigBuf, lowest, highest, sum);
}

void Fail(const std::string &why) {
    std::fprintf(stderr, "fuzz: %s\n", why.c_str());
    std::abort();
}

}  // namespace quenby::fuzz
