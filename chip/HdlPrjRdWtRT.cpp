#include "chip/HdlPrjRdWtRT.h"

namespace quenby {

bool SaveProjectFile(const QString &, std::uint8_t) { return false; }

TPrjFileStatus LoadProjectFile(const QString &) { return psIoError; }

void DecodeProjectBlock() {}

}  // namespace quenby
