#pragma once
// The services every handler shares: the two log-line writers, the messages of the boxes' result
// codes, and the start and end of an operation on one channel.

#include <QString>
#include <array>
#include <cstdint>

#include "platform/FileSave.h"

namespace quenby {

// A result code: the status byte of a box reply, or 0x20/0x23 from the frame checks.
using TResultCode = std::uint8_t;

struct TResultCodeText {
    TResultCode Code;
    const char *Message;
};

// Every code with a message of its own; any other code gets kOtherResultCodeFormat.
inline constexpr std::array<TResultCodeText, 16> kResultCodeTexts{{
    {0x00, "Operation Success!"},
    {0x06, "Operation Success!"},
    {0x07, "No response!"},
    {0x10, "Chip read protected!"},
    {0x13, "Chip read protected"},
    {0x20, "Data error!"},
    {0x23, "Packet checksum error!"},
    {0x25, "Unknow command!"},
    {0x2A, "Data packet error"},
    {0x2C, "Flash Memory Error!"},
    {0x31, "Data verify error!"},
    {0x34, "Chip checksum error!"},
    {0x36, "Chip type error!"},
    {0x38, "Manufacturing Code error!"},
    {0x40, "Execute time out!"},
    {0x60, "Interfact Error!"},
}};
// Formatted with the code twice: hexadecimal, then decimal.
inline constexpr char kOtherResultCodeFormat[] = "Operation error! Error Code = 0x%0.2x/0%d";

// True for the two success codes, 0 and 6.
constexpr bool IsSuccessCode(TResultCode code) { return code == 0x00 || code == 0x06; }

// Appends "> HH:mm:ss " + msg to the log memo (nothing when no memo is bound).
void LogLine(const QString &msg);
// Appends "> HH:mm:ss Cn: " + msg, n = channel + 1, to the log memo.
void LogChannelLine(const QString &msg, int channel);

// The operator's message for `code`.
QString ResultCodeMessage(TResultCode code);
// Logs the message of `code` on `channel`, beeping first for a success code. Changes no state.
void ReportResultCode(TResultCode code, int channel);

// Starts an operation on `channel` in its current step (set by the caller first): busy, reply
// time-out in 10 ms ticks by the step, block total from the flash size, gauge reset to gaugeMax.
void BeginChannelOp(std::uint16_t gaugeMax, int channel);
// Ends the operation on `channel`: idle, gauge full, red when `failed`, else blue. Ending the
// bar-code data write on channel 0 also marks the bar-code job done.
void EndChannelOp(bool failed, int channel);

// Writes every line of the log memo to `path` as `mode` says; a file at that name is replaced
// only by a complete one, or kept. False when no memo is bound or the file could not be written
// whole (nothing is then changed on the disk).
bool SaveLogMemo(const QString &path, platform::SaveMode mode);

}  // namespace quenby
