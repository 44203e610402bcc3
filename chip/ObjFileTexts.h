#pragma once
// The operator's texts of the object-file loaders, as the operator has always seen them.

namespace quenby {

inline constexpr char kTxtLineOutOfChip[] = "Line %d:\"%s\" Error: Address Out of chip!";
inline constexpr char kTxtLineDataError[] = "Line %d Data Error : %d.";
inline constexpr char kTxtBinOutOfChip[] = "File Address is out of Chip : 0x%0.8x!";
inline constexpr char kTxtMxdTooShort[] = "MXD2657xx HEX image is too short: no image header built!";

}  // namespace quenby
