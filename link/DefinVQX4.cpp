/*
 * Returns the shared data model to its start state. ResetDataModel runs six helpers; each one
 * zeroes one group of globals, empties its strings and clears every per-channel table and buffer.
 * ApplyStartupDefaults then writes start-up values over a few of those fields. It sets only the
 * fields it lists, so the full start state needs the reset first, and a reset run afterwards wipes
 * the defaults again.
 */
#include "link/DefinVQX4.h"

#include <algorithm>

namespace quenby {
namespace {

// Assigns a value-initialized element to every slot of a 13-slot table, including the unused slot
// 12. Pointer slots become nullptr and integer slots become 0.
template <class Table>
void ZeroTable(Table &table) {
    for (auto &slot : table) slot = {};
}

// The chip's description goes back to zero and gChipName becomes empty. Nothing is left that names
// a selected chip.
void ResetChipDesc() {
    gChipFamily = gChipSeries = gChipSubType = 0;
    gChipName.clear();
    gFlashSizeKB = gChipFlashSizeKB = gFlashPageSize = gPageCount = 0;
    gFlashStart = gFlashEnd = 0;
    gUicrSize = gNvmSize = gNvmStart = gNetFlashSizeKB = gNetUicrSize = 0;
    gNetFlashStart = gNetFlashEnd = gExtraRangeStart = gExtraRangeEnd = 0;
    gChipIsOtp = gChipHasNvm = gChipHasUicr = gChipHasNfc = gChipIsNrf5340 = 0;
    gFamilyParam = 0;
}

void ResetOptionSettings() {
    gSettingsMode = gControlFlags = gWriteAreaFlags = gOpFlags = gPowerFlags = 0;
    gAutoDetect = gChipInTime = gChipOffTime = gPowerStableTime = gSclkCode = 0;
    gSettingsByte48 = gSettingsByte49 = 0;
    gUicrPselReset0 = gUicrPselReset1 = gUicrNfcPins = gUicrOptFlags = gUicrRegOut0 = 0;
    gLockWord = 0;
    gNumCtrlOn = 0;
    gNumCtrlLimit = 0;
    gOptWriteUicr = gOptWriteProtected = gOptNvmData = 0;
    gPrjOptFlagsA = gPrjOptFlagsB = 0;
}

void ResetSnAndChecks() {
    gSnMode = gSnLength = 0;
    gSnStep = gSnAdvance = 0;
    gSnValue = gSnAddress = gSnMax = 0;
    gFlashCrc = gFlashAcc = gCfgCrc = gCfgAcc = gNvmCrc = gNvmAcc = 0;
    gDataCrc32Lo = gDataCrc32Hi = gAuxCrc = gAuxAcc = 0;
    gCcfgCrc32 = gFileAcc32 = 0;
}

void ResetLoadedData() {
    gDataRangeStart = gDataRangeEnd = gFileStartAddr = gFileEndAddr = 0;
    gLoadedFileName.clear();
    gMxdHexVersionB = gMxdFirstRecordSeen = 0;
    gMxdLen = 0;
    gFileLoaded = gChipSelected = gUicrViewDirty = gNetUicrHasData = 0;
}

// Pointer tables are only set to nullptr here, so any objects they pointed to are not deleted.
// gRxAccumLen is zeroed together with the buffers, which keeps the stored length and the buffer
// contents in step.
void ResetChannels() {
    ZeroTable(gChannelComm);
    ZeroTable(gChannelGauge);
    ZeroTable(gChannelStep);
    ZeroTable(gChannelTimeout);
    ZeroTable(gChannelDownloadPhase);
    ZeroTable(gChannelBlockTotal);
    ZeroTable(gChannelBlockIndex);
    ZeroTable(gChannelPresent);
    ZeroTable(gChannelAuto);
    ZeroTable(gChannelBusy);
    ZeroTable(gChannelOkCount);
    ZeroTable(gChannelNgCount);
    ZeroTable(gRxAccumLen);
    for (auto &b : gRxAccumBuf) b.fill(0);
    for (auto &b : gRxFrameBuf) b.fill(0);
    for (auto &b : gTxFrameBuf) b.fill(0);
    for (auto &b : gTxSlipBuf) b.fill(0);
}

void ResetCountersAndBuffers() {
    gChannelCount = gFoundCount = 0;
    gTotalOk = gTotalNg = gResultsSinceLogSave = gOnlineCounter = 0;
    gReadAddrStart = 0;
    gReadAddrLen = 0;
    // Unbinds the log and beep hooks without deleting them.
    gLogMemo = nullptr;
    gBeepHook = nullptr;
    gAppDir.clear();
    gCmdLineMode = 0;
    gCmdLineProject.clear();
    gFirstSearch = 0;
    gBarcodeJobState = 0;
    gImageBuf.fill(0);
    gConfigBuf.fill(0);
    gPrjBlockBuf.fill(0);
    gFirmwareFileBuf.fill(0);
    gFwVersion.fill(0);
    gFwFileValid = 0;
    gFwPayloadLen = gFwStartAddr = gFwEndAddr = 0;
}

}  // namespace

// The six helpers clear different groups, so none undoes another's work.
void ResetDataModel() {
    ResetChipDesc();
    ResetOptionSettings();
    ResetSnAndChecks();
    ResetLoadedData();
    ResetChannels();
    ResetCountersAndBuffers();
}

// Any field not listed here keeps whatever value it already had. The pin bytes 0xFF and the lock
// word 0xFFFF are written as all-ones values.
void ApplyStartupDefaults() {
    gFlashPageSize = 1024;
    gPageCount = 8;
    gFamilyParam = 2;
    gAutoDetect = 15;
    gPowerStableTime = 5;
    gUicrPselReset0 = 0xFF;
    gUicrPselReset1 = 0xFF;
    gUicrNfcPins = 0xFF;
    gLockWord = 0xFFFF;
    gFirstSearch = 1;
    // The fill covers the whole image buffer of 2 * 1024 * 1024 + 16 = 2097168 bytes, and the next
    // line fills all 8192 bytes of the configuration buffer.
    gImageBuf.fill(0xFF);
    gConfigBuf.fill(0xFF);
}

}  // namespace quenby
