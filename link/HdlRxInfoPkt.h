#pragma once
// Packets a box sends of its own accord: status packets (0xFD) that move the gauge, log the steps
// of a job and report its result, and data-info packets (0xFB) with a serial number or a chip ID.
// They count whatever the channel's step, also in stand-alone and bar-code work.

#include <QString>
#include <cstdint>

namespace quenby {

inline constexpr std::uint8_t kInfoPacketTag = 0xFD;
inline constexpr std::uint8_t kDataInfoPacketTag = 0xFB;
// A status packet: tag, step, aux, Word1, Word2 (little-endian), check byte.
inline constexpr int kInfoPacketSize = 8;
// The memo is saved to a file after this many reported results.
inline constexpr std::int32_t kResultsPerLogSave = 500;

// Status packet steps that carry a job result or a device event.
inline constexpr std::uint8_t kInfoStepCompleted = 0xF0;
inline constexpr std::uint8_t kInfoStepDeviceEvent = 0xFA;

// The fields of a status packet after its tag.
struct TInfoPacket {
    std::uint8_t Step = 0;
    std::uint8_t Aux = 0;
    std::uint16_t Word1 = 0;
    std::uint16_t Word2 = 0;
};

// Reads the status packet at the start of the channel's packet buffer; false when its eight
// bytes do not sum to 0 (byte 0 is not examined).
bool ReadInfoPacket(int channel, TInfoPacket &packet);
// Acts on the step of a status packet: its log line, gauge, result or event; an unknown step
// does nothing.
void HandleInfoStep(const TInfoPacket &packet, int channel);
// Reports a finished job: counts it as OK or NG (NG turns the gauge red), logs "Progrmming
// Completed : " + resultText, fills the gauge, logs the channel's counts and saves the totals.
void ReportJobCompletion(bool ok, const QString &resultText, int channel);

// Handles the status packet at the start of the channel's packet buffer; a packet whose eight
// bytes do not sum to 0 is ignored. Byte 0 is not examined.
void HandleInfoPacket(int channel);
// Handles the data-info packet of `len` decoded bytes at the start of the channel's packet
// buffer; a bad check byte, or fewer bytes than the packet claims, logs an error line.
void HandleDataInfoPacket(std::uint16_t len, int channel);

// Logs a device event (chip in or out, key, socket, power-on self-check) of a status packet.
void HandleDeviceEvent(std::uint8_t aux, std::uint16_t word1, std::uint16_t word2, int channel);
// Logs the key-programming operation `aux` of a status packet.
void ReportKeyProgramming(std::uint8_t aux, int channel);
// Logs the key-checking operation `aux` of a status packet.
void ReportKeyChecking(std::uint8_t aux, int channel);
// Counts one reported result, logs the totals, and every kResultsPerLogSave results saves the memo
// to a time-stamped file in the program folder, beside any log already of that name (a failed
// save adds one error line and goes on).
void SaveTotalsAndAutoLog();

}  // namespace quenby
