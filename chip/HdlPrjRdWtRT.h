#pragma once
// Project files (".TQP"): one scrambled file with the chip choice, every setting, the object-file
// facts and check values, the main-flash image and the 4 KB option area. Everything runs on the
// user-interface thread, one file at a time.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quenby {

// Outcome of LoadProjectFile; each has its message, logged and shown by the reader itself.
enum TPrjFileStatus : std::uint8_t {
    psOk = 0,          // "Project File Open Success!"
    psBadMagic = 5,    // "Not Valid Torvel Project File!"
    psBadCfgTag = 10,  // "Project File Data Has Been Corrupted!"
    psBadMfmTag = 13,
    psBadUicrTag = 15,
    psBadSum = 16,
    psBadValues = 17,  // read cleanly, but a count or range does not fit the buffers
    psIoError = 18,    // the file could not be opened or read
};

// Writes the whole project file for the current data model through a temporary file that then
// replaces `fileName`. `family` is the chip family code (gChipFamily). Reports the outcome with a
// message box and a log line; returns false, leaving an existing file untouched, on any failure.
bool SaveProjectFile(const QString &fileName, std::uint8_t family);

// Reads `fileName` into staging and, only when the read is clean and its values fit, commits the
// header variables, gPrjBlockBuf, gImageBuf and gConfigBuf; image and option bytes the file does
// not carry become 0xFF. Logs and then shows its message.
TPrjFileStatus LoadProjectFile(const QString &fileName);

// LoadProjectFile for the file's bytes already in memory: reads, checks, commits on success, and
// logs and shows the message as LoadProjectFile does.
TPrjFileStatus LoadProjectData(std::span<const std::uint8_t> bytes);

// The most bytes of a project file the reader can reach (a 1 MB image and the largest option-area
// count the file can give); bytes past it are never read.
inline constexpr std::size_t kPrjFileSizeMax = 3435 + 1025 * 1024 + 7 + 65535 + 65535 / 1024 + 4;

// True when the chip's NVM area (gNvmStart, gNvmSize) is not wholly inside the flash image a
// project file stores: its NVM data then stays behind when the project is saved.
bool NvmOutsideProjectImage();

// Unpacks gPrjBlockBuf (the block of the last good read) into the shared variables; may be run
// any number of times with the same result.
void DecodeProjectBlock();

}  // namespace quenby
