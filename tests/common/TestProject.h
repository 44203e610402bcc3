#pragma once
// A project file as the program itself saves it, for tests that open one as a station does.

#include <QByteArray>
#include <QString>
#include <algorithm>

#include "chip/ChipCatalogue.h"
#include "chip/HdlPrjRdWtRT.h"
#include "link/DefinVQX4.h"

namespace quenby::test {

// 128 KB of flash.
inline constexpr char kTestProjectChip[] = "NRF51822xxABxx";

// Writes a project for kTestProjectChip with a patterned image to `path` with the program's own
// writer and returns that image (empty when it could not be written). The data model is reset
// before and after.
inline QByteArray WriteTestProject(const QString &path) {
    ResetDataModel();
    const TChipMenuRow *entry = FindChipEntry(QString::fromLatin1(kTestProjectChip));
    if (!entry) return {};
    ApplyChipEntry(entry->Param);
    gChipName = QString::fromLatin1(kTestProjectChip);
    gChipFlashSizeKB = gFlashSizeKB;
    gFlashEnd = gFlashSizeKB * 1024u - 1;
    QByteArray image(gFlashSizeKB * 1024, '\0');
    for (int i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13 + (i >> 10));
    std::copy(image.begin(), image.end(), gImageBuf.begin());
    const bool saved = SaveProjectFile(path, gChipFamily);
    ResetDataModel();
    return saved ? image : QByteArray();
}

}  // namespace quenby::test
