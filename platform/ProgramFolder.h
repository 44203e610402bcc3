#pragma once
// Where the program's own files live (port list, firmware file, Log folder). Defaults to the
// executable's folder; tests point it at a temporary folder.

#include <QString>

namespace quenby::platform {

// The executable's folder with a trailing '/'; empty when it cannot be found.
QString ExecutableFolder();

}  // namespace quenby::platform
