/*
 * Finds the executable's folder by reading the /proc/self/exe link.
 */
#include "platform/ProgramFolder.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

namespace quenby::platform {

QString ExecutableFolder() {
    char path[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return {};
    path[n] = '\0';
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    QString s = QString::fromStdString(dir.string());
    if (!s.endsWith(u'/')) s += u'/';
    return s;
}

}  // namespace quenby::platform
