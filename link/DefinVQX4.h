#pragma once
// The process-wide data model shared by every unit. All of it is read and written on the UI
// thread only; the serial threads hand their data over as events and never touch it.

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

#include "link/EngineHooks.h"

namespace quenby {

class TComm;

inline constexpr int kChannelSlots = 13;  // channels 0..11; slot 12 is never bound or used
inline constexpr int kChannelCountMax = 12;

template <class T>
using PerChannel = std::array<T, kChannelSlots>;

// Buffer sizes. The packet buffer holds the largest decoded reply; the SLIP output buffer the
// worst-case encoding (2N + 7) of the largest packet; the raw frame buffer the worst-case escaped
// frame of the largest reply; the accumulation buffer one such frame plus one received chunk.
inline constexpr std::size_t kTxFrameBufSize = 6144;
inline constexpr std::size_t kTxSlipBufSize = 2 * kTxFrameBufSize + 7;
inline constexpr std::size_t kRxFrameBufSize = 8704;
inline constexpr std::size_t kRxChunkMax = 2048;
inline constexpr std::size_t kRxAccumBufSize = kRxFrameBufSize + kRxChunkMax;
inline constexpr std::size_t kImageBufSize = 2 * 1024 * 1024 + 16;
inline constexpr std::size_t kConfigBufSize = 8192;
inline constexpr std::size_t kPrjBlockBufSize = 4096;
inline constexpr std::size_t kFirmwareFileBufSize = 65536;

using TTxFrameBuf = std::array<std::uint8_t, kTxFrameBufSize>;
using TTxSlipBuf = std::array<std::uint8_t, kTxSlipBufSize>;
using TRxFrameBuf = std::array<std::uint8_t, kRxFrameBufSize>;
using TRxAccumBuf = std::array<std::uint8_t, kRxAccumBufSize>;

// Operation steps of a channel.
enum TChannelStep : std::uint8_t {
    stDownload = 0,
    stBlankCheck = 3,
    stErase = 5,
    stProgram = 7,
    stVerify = 9,
    stUicrWrite = 11,
    stProtectedWrite = 13,
    stMxdNvrWrite = 14,
    stReadFlash = 16,
    stReadChipId = 19,
    stReadChipInfo = 21,
    stNvmWrite = 23,
    stReadNvm = 32,
    stReadAddress = 77,
    stBarcodeWrite = 85,
    stFirmwareUpgrade = 160,
    stIdle = 240,
};

// ---- TChipDescRec: the selected chip --------------------------------------------------------
inline std::uint8_t gChipFamily = 0;  // '$' Nordic-type parts, '#' all others
// The two values of gChipFamily.
inline constexpr std::uint8_t kFamilyNordic = '$';
inline constexpr std::uint8_t kFamilyTi = '#';
inline std::uint8_t gChipSeries = 0;
inline std::uint8_t gChipSubType = 0;
inline QString gChipName;  // catalogue caption, up to 23 characters
inline std::uint16_t gFlashSizeKB = 0;
inline std::uint16_t gChipFlashSizeKB = 0;
inline std::uint16_t gFlashPageSize = 0;
inline std::uint16_t gPageCount = 0;
inline std::uint32_t gFlashStart = 0;
inline std::uint32_t gFlashEnd = 0;  // inclusive
inline std::uint16_t gUicrSize = 0;
inline std::uint16_t gNvmSize = 0;
inline std::uint16_t gNvmStart = 0;
inline std::uint16_t gNetFlashSizeKB = 0;
inline std::uint16_t gNetUicrSize = 0;
inline std::uint32_t gNetFlashStart = 0;
inline std::uint32_t gNetFlashEnd = 0;
inline std::uint32_t gExtraRangeStart = 0;
inline std::uint32_t gExtraRangeEnd = 0;
inline std::uint8_t gChipIsOtp = 0;
inline std::uint8_t gChipHasNvm = 0;
inline std::uint8_t gChipHasUicr = 0;
inline std::uint8_t gChipHasNfc = 0;
inline std::uint8_t gChipIsNrf5340 = 0;
inline std::uint16_t gFamilyParam = 0;

// ---- TOptionSettingsRec: option and control settings ------------------------------------------
inline std::uint8_t gSettingsMode = 0;  // 0 normal, 0x33 bar-code, 0x35 serial-number constant
inline std::uint8_t gControlFlags = 0;
inline std::uint8_t gWriteAreaFlags = 0;
inline std::uint8_t gOpFlags = 0;
inline std::uint8_t gPowerFlags = 0;
inline std::uint8_t gAutoDetect = 0;
inline std::uint8_t gChipInTime = 0;
inline std::uint8_t gChipOffTime = 0;
inline std::uint8_t gPowerStableTime = 0;
inline std::uint8_t gSclkCode = 0;
inline std::uint8_t gSettingsByte48 = 0;
inline std::uint8_t gSettingsByte49 = 0;
inline std::uint8_t gUicrPselReset0 = 0;
inline std::uint8_t gUicrPselReset1 = 0;
inline std::uint8_t gUicrNfcPins = 0;
inline std::uint8_t gUicrOptFlags = 0;
inline std::uint8_t gUicrRegOut0 = 0;
inline std::uint16_t gLockWord = 0;
inline std::uint8_t gNumCtrlOn = 0;
inline std::int32_t gNumCtrlLimit = 0;
inline std::uint8_t gOptWriteUicr = 0;
inline std::uint8_t gOptWriteProtected = 0;
inline std::uint8_t gOptNvmData = 0;
inline std::uint8_t gPrjOptFlagsA = 0;
inline std::uint8_t gPrjOptFlagsB = 0;

// ---- TSnSettingsRec: serial numbers -----------------------------------------------------------
inline std::uint8_t gSnMode = 0;  // 0xA5 decimal text, 0xA3 decimal display, 0x0F binary, 0 off
inline std::uint8_t gSnLength = 0;
inline std::uint16_t gSnStep = 0;
inline std::uint16_t gSnAdvance = 0;
inline std::uint32_t gSnValue = 0;
inline std::uint32_t gSnAddress = 0;
inline std::uint32_t gSnMax = 0;

// ---- TCheckValuesRec: check values of the loaded data -----------------------------------------
inline std::uint16_t gFlashCrc = 0;
inline std::uint16_t gFlashAcc = 0;
inline std::uint16_t gCfgCrc = 0;
inline std::uint16_t gCfgAcc = 0;
inline std::uint16_t gNvmCrc = 0;
inline std::uint16_t gNvmAcc = 0;
inline std::uint16_t gDataCrc32Lo = 0;
inline std::uint16_t gDataCrc32Hi = 0;
inline std::uint16_t gAuxCrc = 0;
inline std::uint16_t gAuxAcc = 0;
inline std::uint32_t gCcfgCrc32 = 0;
inline std::uint32_t gFileAcc32 = 0;

// ---- Loaded-data facts ------------------------------------------------------------------------
inline std::uint32_t gDataRangeStart = 0;
inline std::uint32_t gDataRangeEnd = 0;  // inclusive
inline std::uint32_t gFileStartAddr = 0;
inline std::uint32_t gFileEndAddr = 0;
inline QString gLoadedFileName;
inline std::uint8_t gMxdHexVersionB = 0;
inline std::uint8_t gMxdFirstRecordSeen = 0;
inline std::uint16_t gMxdLen = 0;
inline std::uint8_t gFileLoaded = 0;
inline std::uint8_t gChipSelected = 0;
inline std::uint8_t gUicrViewDirty = 0;
inline std::uint8_t gNetUicrHasData = 0;

// ---- TChannelStateRec: one table of 13 slots per field ----------------------------------------
inline PerChannel<TComm *> gChannelComm{};
inline PerChannel<IGauge *> gChannelGauge{};
inline PerChannel<std::uint8_t> gChannelStep{};  // TChannelStep
inline PerChannel<std::uint16_t> gChannelTimeout{};  // 10 ms ticks
inline PerChannel<std::uint8_t> gChannelDownloadPhase{};
inline PerChannel<std::uint16_t> gChannelBlockTotal{};
inline PerChannel<std::uint16_t> gChannelBlockIndex{};
inline PerChannel<std::uint8_t> gChannelPresent{};
inline PerChannel<std::uint8_t> gChannelAuto{};
inline PerChannel<std::uint8_t> gChannelBusy{};
inline PerChannel<std::int32_t> gChannelOkCount{};
inline PerChannel<std::int32_t> gChannelNgCount{};
inline PerChannel<std::uint16_t> gRxAccumLen{};
inline PerChannel<TRxAccumBuf> gRxAccumBuf{};
inline PerChannel<TRxFrameBuf> gRxFrameBuf{};
inline PerChannel<TTxFrameBuf> gTxFrameBuf{};
inline PerChannel<TTxSlipBuf> gTxSlipBuf{};

// ---- Counters and process state ---------------------------------------------------------------
inline std::uint8_t gChannelCount = 0;
inline std::uint8_t gFoundCount = 0;
inline std::int32_t gTotalOk = 0;
inline std::int32_t gTotalNg = 0;
inline std::int32_t gResultsSinceLogSave = 0;
inline std::int32_t gOnlineCounter = 0;
inline std::uint32_t gReadAddrStart = 0;
inline std::uint16_t gReadAddrLen = 0;
inline ILogSink *gLogMemo = nullptr;
inline IBeep *gBeepHook = nullptr;
inline QString gAppDir;  // program folder, with a trailing '/'
inline std::uint8_t gCmdLineMode = 0;
inline QString gCmdLineProject;
inline std::uint8_t gFirstSearch = 0;
inline std::uint8_t gBarcodeJobState = 0;  // 0 idle, 2 sent, 3 done

// ---- Buffers and programmer-firmware state ----------------------------------------------------
inline std::array<std::uint8_t, kImageBufSize> gImageBuf{};
inline std::array<std::uint8_t, kConfigBufSize> gConfigBuf{};
inline std::array<std::uint8_t, kPrjBlockBufSize> gPrjBlockBuf{};
inline std::array<std::uint8_t, kFirmwareFileBufSize> gFirmwareFileBuf{};
inline std::array<char, 32> gFwVersion{};
inline std::uint8_t gFwFileValid = 0;
inline std::uint16_t gFwPayloadLen = 0;
inline std::uint16_t gFwStartAddr = 0;
inline std::uint16_t gFwEndAddr = 0;

// Restores the process-start state: every variable zero, every string empty, every hook unbound.
void ResetDataModel();
// Applies the main window's start-up values: the listed defaults and both data buffers at 0xFF.
void ApplyStartupDefaults();

}  // namespace quenby
