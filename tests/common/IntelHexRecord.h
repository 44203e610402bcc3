#pragma once
// Intel HEX records written by hand for tests that load small files through the window.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quenby::test {

// One Intel HEX line (without its line end) with its checksum made right, then changed by `delta`.
inline std::string HexRecord(std::uint16_t address, std::uint8_t type, const std::vector<std::uint8_t> &data,
                             int delta = 0) {
    std::uint32_t sum = static_cast<std::uint32_t>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    char buf[16];
    std::snprintf(buf, sizeof buf, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    std::string line = buf;
    for (std::uint8_t b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
        sum += b;
    }
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>((0x100 - (sum & 0xFF) + delta) & 0xFF));
    return line + buf;
}

}  // namespace quenby::test
