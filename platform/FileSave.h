#pragma once
// Saving a whole file so that a failure at any step (a full disk, a file-size limit, a folder that
// has gone) leaves what was there before, byte for byte: the bytes go to a temporary file beside
// the target, every write, the sync and the close are checked, and only then is the file moved
// into place.

#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace quenby::platform {

// What a save does with a file already at the name.
enum class SaveMode : std::uint8_t {
    Replace,      // the name is the caller's choice: the old file gives way to the complete new one
    KeepExisting  // never replaces a file: the first free of name, name_2, name_3, ... is taken
};

// Outcome of a save: the errno of the step that failed, and the name the bytes are stored under.
struct SaveResult {
    int sysErrno = 0;
    QString savedPath;
    // True when every byte is stored under savedPath.
    bool Ok() const { return sysErrno == 0; }
    // The system's text for sysErrno; empty when the save was done.
    QString ErrorText() const;
};

// Stores `bytes` as the file `path` (a symbolic link: as the file it points to). On failure no
// file is created or changed and no temporary file is left.
SaveResult SaveFileBytes(const QString &path, QByteArrayView bytes, SaveMode mode);

// `path` with "_<n>" added before the extension of its file name ("Log/VQ_1.log", 2 gives
// "Log/VQ_1_2.log"); a name without an extension gets it at the end.
QString NumberedFileName(const QString &path, int n);

}  // namespace quenby::platform
